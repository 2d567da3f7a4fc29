#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest suites that build windows: one QApplication for all of them.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

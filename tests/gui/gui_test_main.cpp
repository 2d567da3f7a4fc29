#include "gui_test_registry.h"

#include <QApplication>
#include <QTest>

std::vector<GuiTestFactory>& guiTests() {
    static std::vector<GuiTestFactory> tests;
    return tests;
}

// Runs every registered test class; arguments are QtTest's (for example a test function name).
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int failures = 0;
    for (const GuiTestFactory& make : guiTests()) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "text_case.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

TEST(TextCase, UpperCaseKeepsLength) {
    const QString text = QString::fromUtf8("straße décembre ЯНВ");
    const QString upper = upperKeepLength(text);
    EXPECT_EQ(upper.size(), text.size());
    EXPECT_EQ(upper, QString::fromUtf8("STRAßE DÉCEMBRE ЯНВ"));
    const QString loneSurrogate = QString(QChar(0xD800)) + u'a';
    EXPECT_EQ(upperKeepLength(loneSurrogate), QString(QChar(0xD800)) + u'A');
}

TEST(TextCase, AsciiUpperLeavesOtherLetters) {
    EXPECT_EQ(asciiUpper(QString::fromUtf8("abc é z{")), QString::fromUtf8("ABC é Z{"));
}

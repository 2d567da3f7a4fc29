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

// Written into a text that held something longer, or that shares its buffer with another text:
// the result is the upper-case form alone, and the other text keeps its value.
TEST(TextCase, UpperCaseIntoAnotherText) {
    QString out = QStringLiteral("<previous, longer tag>");
    const QString shared = out;
    upperKeepLengthInto(u"<stmttrn>", out);
    EXPECT_EQ(out, QStringLiteral("<STMTTRN>"));
    EXPECT_EQ(shared, QStringLiteral("<previous, longer tag>"));
    upperKeepLengthInto(QString::fromUtf8("straße"), out);
    EXPECT_EQ(out, QString::fromUtf8("STRAßE"));
    upperKeepLengthInto(QStringView(), out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(TextCase, AsciiUpperLeavesOtherLetters) {
    EXPECT_EQ(asciiUpper(QString::fromUtf8("abc é z{")), QString::fromUtf8("ABC é Z{"));
}

#include "text_hash.h"

#include <QString>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace kelvrik;

namespace {

// Every byte of a text counts, whatever its length: texts that differ only in their last
// character, or only in length, hash apart (the tail shorter than eight bytes is mixed in too).
TEST(TextHash, EveryCharacterAndTheLengthCount) {
    for (int length = 1; length <= 40; ++length) {
        const QString base(length, u'a');
        QString changedLast = base;
        changedLast[length - 1] = u'b';
        EXPECT_NE(textHash(base), textHash(changedLast)) << length;
        EXPECT_NE(textHash(base), textHash(base.left(length - 1))) << length;
        // "a" then a null character is not "a".
        EXPECT_NE(textHash(base), textHash(base + QChar(u'\0'))) << length;
    }
}

TEST(TextHash, EqualTextsHashAlikeWhereverTheyLie) {
    const QString whole = QStringLiteral("OPENING BALANCE 1,234.56");
    const QString copy = QString(whole.constData(), whole.size());
    EXPECT_EQ(textHash(whole), textHash(copy));
    EXPECT_EQ(textHash(QStringView(whole).sliced(8, 7)), textHash(u"BALANCE"));
    EXPECT_EQ(textHash(QString()), textHash(u""));
}

// A table keyed by QString is asked with a view of a longer text, without a copy.
TEST(TextHash, TablesFindAViewOfAText) {
    const std::unordered_set<QString, TextHash, TextEqual> captions{QStringLiteral("DATE"),
                                                                    QStringLiteral("AMOUNT")};
    const QString line = QStringLiteral("DATE AMOUNT");
    EXPECT_TRUE(captions.contains(QStringView(line).first(4)));
    EXPECT_TRUE(captions.contains(QStringView(line).sliced(5)));
    EXPECT_FALSE(captions.contains(QStringView(line)));
}

} // namespace

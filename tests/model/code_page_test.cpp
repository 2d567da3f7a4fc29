#include "code_page.h"

#include "model_fixture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

struct EncodeRow {
    const char* name;
    const char* text; // UTF-8
    const char* codePage;
    QByteArray expected;
};

class EncodeToCodePage : public ::testing::TestWithParam<EncodeRow> {};

// The tests run in the C locale, where glibc alone would turn "ł" into "?": a similar letter
// shows that the conversion brings its own transliteration locale.
TEST_P(EncodeToCodePage, SubstitutesWhatTheCodePageLacks) {
    const EncodeRow& row = GetParam();
    const std::optional<QByteArray> bytes =
        encodeToCodePage(QString::fromUtf8(row.text), QString::fromUtf8(row.codePage));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->toHex(' '), row.expected.toHex(' '));
}

const EncodeRow kEncodeRows[] = {
    {"ascii", "Shop 12", "WINDOWS-1252", "Shop 12"},
    {"e_acute", "Caf\u00e9", "WINDOWS-1252", "Caf\xe9"},
    {"euro", "\u20ac5", "WINDOWS-1252",
     "\x80"
     "5"},
    {"l_stroke_similar_letter", "\u0142\u00f3d\u017a", "WINDOWS-1252",
     "l\xf3"
     "dz"},
    {"omega_question_mark", "\u03a9x", "WINDOWS-1252", "?x"},
    {"cjk_question_mark", "\u4e2d\u6587", "WINDOWS-1252", "??"},
    {"emoji_one_question_mark", "a\U0001F600b", "WINDOWS-1252", "a?b"},
    {"lower_case_code_page_name", "\u00e9", "windows-1252", "\xe9"},
    {"utf8_unchanged", "\u0142\u20ac\U0001F600", "UTF-8", "\xc5\x82\xe2\x82\xac\xf0\x9f\x98\x80"},
    {"empty", "", "WINDOWS-1252", ""},
};

INSTANTIATE_TEST_SUITE_P(Model, EncodeToCodePage, ::testing::ValuesIn(kEncodeRows),
                         rowName<EncodeRow>);

TEST(EncodeToCodePage, UnknownCodePageFails) {
    EXPECT_FALSE(encodeToCodePage(QStringLiteral("x"), QStringLiteral("NO-SUCH-PAGE")).has_value());
}

TEST(EncodeToCodePage, LongTextGrowsTheBuffer) {
    const QString text = QString::fromUtf8("\u0142\u20ac").repeated(5000);
    const std::optional<QByteArray> bytes = encodeToCodePage(text, QStringLiteral("WINDOWS-1252"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, QByteArray("l\x80").repeated(5000));
}

// The writer encodes a long text a piece at a time: the pieces must give the bytes of the whole,
// also in a code page whose shift state runs on from one piece into the next.
TEST(CodePageEncoder, PiecesGiveTheBytesOfTheWhole) {
    const QStringList lines{QString::fromUtf8("Caf\u00e9 \u65e5\u672c"), QStringLiteral("plain"),
                            QString::fromUtf8("\u672c\u0142\u03a9"), QString::fromUtf8("\u20ac 5")};
    for (const char* codePage : {"WINDOWS-1252", "UTF-8", "ISO-2022-JP", "IBM437", "US-ASCII"}) {
        const QString name = QString::fromLatin1(codePage);
        const std::optional<QByteArray> whole = encodeToCodePage(lines.join(QString()), name);
        ASSERT_TRUE(whole.has_value()) << codePage;
        CodePageEncoder encoder(name);
        ASSERT_TRUE(encoder.isOpen()) << codePage;
        QByteArray pieces;
        for (const QString& line : lines)
            ASSERT_TRUE(encoder.append(line, pieces)) << codePage;
        ASSERT_TRUE(encoder.finish(pieces)) << codePage;
        EXPECT_EQ(pieces.toHex(' '), whole->toHex(' ')) << codePage;
    }
    CodePageEncoder unknown(QStringLiteral("NO-SUCH-PAGE"));
    QByteArray bytes;
    EXPECT_FALSE(unknown.isOpen());
    EXPECT_FALSE(unknown.append(QStringLiteral("x"), bytes));
}

} // namespace

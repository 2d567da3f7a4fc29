/*
 * Checks the basic text operations: reading integers, trimming, replacing, searching, splitting,
 * and a character set that can rule out a search beforehand. Besides fixed expectations, several
 * tests compare two ways to the same answer: find with Qt's indexOf, the in-place replacements
 * with the copying ones, and the removal of a phrase list with a loop of single removals. Such a
 * comparison shows agreement, not correctness, so the copying forms and the list removal also have
 * fixed examples. The character set is tied to find as well: what find locates may not be ruled
 * out.
 */
#include "recognition_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using namespace RecognitionText;

template <class Case> std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

struct IntegerCase {
    const char* name;
    const char16_t* text;
    // Empty means the text was refused, which keeps a failure apart from a number that happens to
    // be 0.
    std::optional<int> expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(ReadInteger, AcceptsOnlyDecimalIntegers) {
    EXPECT_EQ(toInteger(QString::fromUtf16(GetParam().text)), GetParam().expected);
}

// The smallest int is written as a subtraction because 2147483648 does not fit an int and the
// minus sign would be applied to it afterwards. One past the largest value is refused instead of
// wrapping round. Spaces are accepted in front but not behind, and a tab is refused even in front.
const IntegerCase kIntegerCases[] = {
    {"Plain", u"1234", 1234},
    {"LeadingZeros", u"000123", 123},
    {"LeadingSpaces", u"  42", 42},
    {"Plus", u"+7", 7},
    {"Minus", u"-7", -7},
    {"Largest", u"2147483647", 2147483647},
    {"Smallest", u"-2147483648", -2147483647 - 1},
    {"Overflow", u"2147483648", std::nullopt},
    {"TrailingSpace", u"12 ", std::nullopt},
    {"Empty", u"", std::nullopt},
    {"SignOnly", u"-", std::nullopt},
    {"Letters", u"12a", std::nullopt},
    {"Hexadecimal", u"$1F", std::nullopt},
    {"ArabicIndicDigits", u"\u0661\u0662", std::nullopt},
    {"LeadingTab", u"\t1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Texts, ReadInteger, testing::ValuesIn(kIntegerCases),
                         caseName<IntegerCase>);

// QString::trimmed can't stand in for this function: it would strip the no-break spaces and stop
// at the control character \x01.
TEST(TrimBlanks, DropsControlCharactersButNotNoBreakSpaces) {
    EXPECT_EQ(trimBlanks(u"\t\r\n x \x01"), QStringLiteral("x"));
    EXPECT_EQ(trimBlanks(u"\u00a0x\u00a0"), QStringLiteral("\u00a0x\u00a0"));
    EXPECT_EQ(trimBlanks(u"   "), QString());
}

TEST(ReplaceIgnoringCase, KeepsTheCaseOfTheRestAndDoesNotRereadReplacements) {
    // The first occurrence is found despite its different case, and the second is left exactly as
    // written.
    EXPECT_EQ(replaceFirstIgnoringCase(QStringLiteral("Bill payment to Bill Payment To"),
                                       QStringLiteral("BILL PAYMENT TO"), QStringLiteral("-")),
              QStringLiteral("- Bill Payment To"));
    // Each of the four letters becomes two, giving eight. A search that went back over its own
    // output would not end, since the replacement contains the pattern.
    EXPECT_EQ(
        replaceAllIgnoringCase(QStringLiteral("aAaA"), QStringLiteral("a"), QStringLiteral("aa")),
        QStringLiteral("aaaaaaaa"));
    EXPECT_EQ(replaceAllIgnoringCase(QStringLiteral("d\u00e9c D\u00c9C"),
                                     QStringLiteral("D\u00e9c"), QStringLiteral("Dec")),
              QStringLiteral("Dec Dec"));
    // "ß" keeps its length when upper-cased, so later positions stay right.
    EXPECT_EQ(replaceAllIgnoringCase(QStringLiteral("stra\u00dfe mai"), QStringLiteral("MAI"),
                                     QStringLiteral("May")),
              QStringLiteral("stra\u00dfe May"));
    // An empty pattern leaves the text alone, whereas QString::replace would insert the
    // replacement around each character.
    EXPECT_EQ(replaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")),
              QStringLiteral("abc"));
    EXPECT_EQ(replaceFirst(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("/")),
              QStringLiteral("a/b-c"));
}

// The plain search answers as Qt's does, at the edges too.
TEST(Find, AnswersAsQtDoes) {
    // Searching "ABAB" for "AB" from 1 gives 2, and from 3 gives nothing. An empty needle is found
    // at the start position itself, even at the end of the text. The emoji takes two UTF-16 units,
    // so positions count units, not visible characters.
    const struct {
        const char16_t* text;
        const char16_t* needle;
        qsizetype from;
    } rows[] = {{u"CARD PURCHASE", u"PURCHASE", 0},
                {u"CARD PURCHASE", u"purchase", 0},
                {u"ABAB", u"AB", 1},
                {u"ABAB", u"AB", 3},
                {u"ABAB", u"", 4},
                {u"ABAB", u"", 2},
                {u"", u"", 0},
                {u"", u"A", 0},
                {u"AB", u"ABC", 0},
                {u"x\U0001F600y", u"\U0001F600", 0},
                {u"\u00e9t\u00e9", u"t\u00e9", 0}};
    for (const auto& row : rows) {
        const QStringView text(row.text);
        const QStringView needle(row.needle);
        EXPECT_EQ(RecognitionText::find(text, needle, row.from), text.indexOf(needle, row.from))
            << text.toString().toStdString() << " / " << needle.toString().toStdString();
    }
    // For an empty needle the end of the text is the last valid start: 2 would still be found in
    // "AB", 3 is beyond it.
    EXPECT_EQ(RecognitionText::find(u"AB", u"", 3), -1);
}

// A set may only rule a needle out when the needle really is absent; it says "absent" for
// needles with a character the text lacks, whatever the character.
TEST(CharacterSet, RulesOutOnlyWhatCannotBeFound) {
    const struct {
        const char16_t* text;
        const char16_t* needle;
        // The two answers differ in weight: false is certain, true merely means that a real search
        // is still needed.
        bool mayHold;
    } rows[] = {{u"CARD PURCHASE 1000", u"PURCHASE", true},
                {u"CARD PURCHASE 1000", u"CASH", true}, // letters held, word absent
                {u"CARD PURCHASE 1000", u"JAN", false},
                {u"CARD PURCHASE 1000", u"card", false}, // case counts
                {u"99,999.00", u"EST", false},
                {u"99,999.00", u"9.0", true},
                {u"99,999.00", u"$", true}, // all other characters count as one
                {u"12 MAR", u"MAR 12", true},
                {u"12MAR", u" ", false},
                {u"MÄRZ", u"Ä", true},
                {u"MARZ", u"MÄRZ", false},
                {u" ", u"€", true},
                {u"", u"", true},
                {u"", u"A", false}};
    for (const auto& row : rows) {
        const QStringView text(row.text);
        const QStringView needle(row.needle);
        // Sets know neither order nor repetition, which is why "12 MAR" may hold "MAR 12".
        const bool mayHold = CharacterSet::of(text).mayHold(CharacterSet::of(needle));
        EXPECT_EQ(mayHold, row.mayHold)
            << text.toString().toStdString() << " / " << needle.toString().toStdString();
        // Checks the one rule callers depend on separately from the table: a wrong "absent" would
        // make them skip a needle that is there.
        if (find(text, needle) >= 0) {
            EXPECT_TRUE(mayHold) << "found, yet ruled out: " << needle.toString().toStdString();
        }
    }
    CharacterSet grown = CharacterSet::of(u"12 MAR");
    // The dash has a place of its own in the set. If it shared one with the space, as "€" does in
    // the rows above, this would be true.
    EXPECT_FALSE(grown.mayHold(CharacterSet::of(u"-")));
    // Adding extends the existing set, so after this step the digits, the letters and the dash are
    // all covered.
    grown.add(u"-");
    EXPECT_TRUE(grown.mayHold(CharacterSet::of(u"12-MAR")));
}

// The in-place replacements change the text as the copying ones do.
TEST(ReplaceInPlace, AnswersAsTheCopyingFormsDo) {
    // Replacing "aa" in "aaa" takes the first two letters and leaves the third, as matches don't
    // overlap. The other rows cover an empty pattern, a pattern that is absent, an empty text and
    // a replacement shorter than the pattern.
    const struct {
        const char* text;
        const char* from;
        const char* to;
    } rows[] = {{"a-b-c", "-", "/"}, {"aaa", "aa", "b"}, {"abc", "", "x"},
                {"abc", "z", "y"},   {"", "a", "b"},     {"1 - 2", " - ", "/"}};
    for (const auto& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const QString from = QString::fromUtf8(row.from);
        const QString to = QString::fromUtf8(row.to);
        QString first = text;
        replaceFirstIn(first, from, to);
        EXPECT_EQ(first, replaceFirst(text, from, to)) << row.text << " / " << row.from;
        // Starts from the original again, because the call above has already changed its own copy.
        QString all = text;
        replaceAllIn(all, from, to);
        EXPECT_EQ(all, replaceAll(text, from, to)) << row.text << " / " << row.from;
    }
}

// Removing a list of phrases at once gives what removing them one after the other gives, a
// phrase that only appears once an earlier one is gone included.
TEST(ReplaceIgnoringCase, RemovingAListIsRemovingEachInTurn) {
    // Order matters: "abxyc" holds ABC only after XY is gone. The empty phrase in between must
    // change nothing.
    const QString phrases[] = {QStringLiteral("XY"), QString(), QStringLiteral("ABC"),
                               QStringLiteral("\u00c9T\u00c9")};
    for (const QString& text : {QStringLiteral("abxyc Abc"), QStringLiteral("nothing here"),
                                QStringLiteral("\u00e9t\u00e9 xY \u00c9t\u00e9"), QString()}) {
        QString oneByOne = text;
        for (const QString& phrase : phrases)
            oneByOne = replaceAllIgnoringCase(oneByOne, phrase, QString());
        EXPECT_EQ(removeAllIgnoringCase(text, phrases), oneByOne) << text.toStdString();
    }
    // A fixed result guards against both ways being wrong alike: without XY the text is "abc Abc",
    // and without both ABCs just the space remains.
    EXPECT_EQ(removeAllIgnoringCase(QStringLiteral("abxyc Abc"), phrases), QStringLiteral(" "));
}

TEST(SplitDelimitedText, SpaceDelimitedPartsCollapseBlanksAndHonourQuotes) {
    // Blanks at the ends or in a row make no empty parts.
    EXPECT_EQ(splitDelimitedText(u"  15  MAR   17 MAR ", u' '),
              (QStringList{"15", "MAR", "17", "MAR"}));
    EXPECT_EQ(splitDelimitedText(u"\"15 MAR\" 17", u' '), (QStringList{"15 MAR", "17"}));
    // A NUL ends the reading, so "C" and "D" are not returned although the string is longer.
    const QString withNul = QStringLiteral("A,B") + QChar(u'\0') + QStringLiteral("C,D");
    EXPECT_EQ(splitDelimitedText(withNul, u','), (QStringList{"A", "B"}));
}

} // namespace

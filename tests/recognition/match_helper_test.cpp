/*
 * Checks how a value or column title is compared with a comma-separated keyword list. Three stages
 * are covered: one value against one list, the splitting of the list text into entries, and the
 * search through a row of titles. The first two are table driven: a row's name becomes part of the
 * test name, and its UTF-16 literals are turned into QString just before the call. The remaining
 * tests call MatchHelper several times in a fixed order, because earlier calls matter there:
 * parsed lists are kept between calls, and the list of taken titles decides which title a later
 * call may return.
 */
#include "match_helper.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// GoogleTest accepts only ASCII letters, digits and underscores here, and names must be unique
// within one instantiation, so a new row needs its own name without spaces or dashes.
template <class Case> std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

// Reads up to the terminating zero, so a row can't carry a text with an embedded NUL.
QString text(const char16_t* value) {
    return QString::fromUtf16(value);
}

// Folds the two flags of match into one choice: Contains leaves both false, the other two set one
// flag each, so no row can ask for both at once.
enum class Mode { Contains, StartsWith, Exact };

struct MatchCase {
    const char* name;
    const char16_t* value;
    const char16_t* keywords;
    Mode mode;
    // Acts as one more keyword and is upper-cased like the value: "x" with the extra value "x" is
    // an exact hit although the list holds just DATE.
    const char16_t* extraValue;
    bool expected;
};

// GoogleTest finds this overload through the namespace of MatchCase, so the two must stay in the
// same namespace; without it a failing row is shown as raw bytes. The inner calls pass a QString
// and so pick another overload instead of recursing.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.value), os);
    *os << " against ";
    PrintTo(text(c.keywords), os);
}

class MatchValue : public testing::TestWithParam<MatchCase> {};

// The exact flag goes before the starts-with flag. Both are plain bools, so swapping them would
// still compile.
TEST_P(MatchValue, AnswersLikeTheKeywordList) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchHelper::match(text(c.value), text(c.keywords), c.mode == Mode::Exact,
                                 c.mode == Mode::StartsWith, text(c.extraValue)),
              c.expected);
}

// Matching works on cleaned text: "Post. Date" loses dot and space, is upper-cased and equals
// POSTDATE. The two sides are not cleaned alike, which is why "E-mail" misses the entry E-MAIL
// although both spell the same word. "Payment status" is an exception to dropping spaces: it
// equals PAYMENT_STATUS, whereas PAYMENTSTATUS would wrongly contain PAYMENTS. An empty value
// equals the empty entry left by a trailing comma in exact mode, but contains nothing in Contains
// mode.
const MatchCase kMatchCases[] = {
    {"TransDateContainsDate", u"Trans. Date", u"\"DATE\"", Mode::Contains, u"", true},
    {"TransDateIsNotExactlyDate", u"Trans. Date", u"\"DATE\"", Mode::Exact, u"", false},
    {"DateIsExactlyDate", u"Date", u"\"DATE\"", Mode::Exact, u"", true},
    {"ColonAndSpacesGo", u"Transaction Date:", u"\"TRANSACTIONDATE\"", Mode::Exact, u"", true},
    {"DotsAndSpacesGoFromTheValue", u"Post. Date", u"\"POSTDATE\"", Mode::Exact, u"", true},
    {"DebitAmountDoesNotStartWithAmount", u"Debit Amount", u"\"AMOUNT\"", Mode::StartsWith, u"",
     false},
    {"DebitAmountContainsAmount", u"Debit Amount", u"\"AMOUNT\"", Mode::Contains, u"", true},
    {"DatePostedStartsWithDate", u"Date posted", u"\"DATE\"", Mode::StartsWith, u"", true},
    {"ExtraValueIsOneMoreEntry", u"x", u"\"DATE\"", Mode::Contains, u"X", true},
    {"ExtraValueIsUpperCased", u"x", u"\"DATE\"", Mode::Exact, u"x", true},
    {"WithoutExtraValueNoHit", u"x", u"\"DATE\"", Mode::Contains, u"", false},
    {"EmptyValueNeverContainsAnEntry", u"", u"\"DATE\",\"AMOUNT\",\"\"", Mode::Contains, u"",
     false},
    {"EmptyValueEqualsAnEmptyEntry", u"", u"\"DATE\",", Mode::Exact, u"", true},
    {"EntryWithSlashNeverMatches", u"Cheque/Debit", u"\"CHEQUE/DEBIT\"", Mode::Contains, u"",
     false},
    {"EntryWithApostropheNeverMatches", u"Payee's name", u"\"PAYEE'S\"", Mode::Contains, u"",
     false},
    {"EntryWithDashNeverMatches", u"E-mail", u"\"E-MAIL\"", Mode::Exact, u"", false},
    {"DotsAndSpacesGoOnBothSides", u"NR DOC", u"\"Nr. Doc.\"", Mode::Exact, u"", true},
    {"SpacesGoFromEntries", u"Post date", u"\"POST DATE\"", Mode::Exact, u"", true},
    {"CurrencySignsGo", u"Amount (\u20ac)", u"\"AMOUNT\"", Mode::Exact, u"", true},
    {"SymbolsGo", u"#Ref*=|\\&`\u2122\u00ae\u00c2", u"\"REF\"", Mode::Exact, u"", true},
    {"CommaStaysInTheValue", u"Date, Posted", u"\"DATEPOSTED\"", Mode::Exact, u"", false},
    {"UnderscoreStaysInTheValue", u"Post_Date", u"\"POST_DATE\"", Mode::Exact, u"", true},
    {"PaymentStatusIsNotPayments", u"Payment status", u"\"PAYMENTS\"", Mode::Contains, u"", false},
    {"PaymentStatusKeepsItsUnderscore", u"Payment status", u"\"PAYMENT_STATUS\"", Mode::Exact, u"",
     true},
    {"PaymentsStillMatches", u"Payments", u"\"PAYMENTS\"", Mode::Exact, u"", true},
    {"AccentedLettersAreUpperCased", u"Fecha de operaci\u00f3n", u"\"OPERACI\u00d3N\"",
     Mode::Contains, u"", true},
    {"SharpSKeepsItsPlace", u"Stra\u00dfe", u"\"STRA\u00dfE\"", Mode::Exact, u"", true},
    {"CyrillicEntries",
     u"\u0414\u0430\u0442\u0430 \u043e\u043f\u0435\u0440\u0430\u0446\u0438\u0438",
     u"\"\u0414\u0410\u0422\u0410\"", Mode::StartsWith, u"", true},
    {"UnquotedEntries", u"Amount", u"date,amount", Mode::Exact, u"", true},
    {"DoubledQuoteInsideAnEntry", u"O\"Brien", u"\"O\"\"BRIEN\"", Mode::Exact, u"", true},
    {"LaterEntryHits", u"Valuta", u"\"DATE\",\"DATUM\",\"VALUTA\"", Mode::Exact, u"", true},
    {"NoEntryHits", u"Memo", u"\"DATE\",\"DATUM\",\"VALUTA\"", Mode::Contains, u"", false},
};

// Full names read like Keywords/MatchValue.AnswersLikeTheKeywordList/NoEntryHits, which is the
// form a test filter needs.
INSTANTIATE_TEST_SUITE_P(Keywords, MatchValue, testing::ValuesIn(kMatchCases), caseName<MatchCase>);

struct KeywordListCase {
    const char* name;
    const char16_t* keywords;
    // Compared as a whole, so order and empty entries count; the texts are the cleaned,
    // upper-cased ones.
    QStringList expected;
};

void PrintTo(const KeywordListCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.keywords), os);
}

class KeywordList : public testing::TestWithParam<KeywordListCase> {};

// Looks at the split alone, so a parsing error shows up as a difference between two lists and not
// just as a missed match.
TEST_P(KeywordList, IsReadAsCommaText) {
    EXPECT_EQ(MatchHelper::parseKeywordList(text(GetParam().keywords)), GetParam().expected);
}

// A closing quote ends an entry even without a comma, so "AB"CD,EF gives three entries. Inside
// quotes a doubled quote stands for one quote and a comma is plain text; an unterminated quote
// therefore swallows the comma in "A,B. Empty text gives no entries at all, while a comma at the
// end adds an empty one.
const KeywordListCase kKeywordListCases[] = {
    {"QuotedEntries", u"\"DATE\",\"DATUM\",\"POST\"", {"DATE", "DATUM", "POST"}},
    {"UpperCasedWithoutSpacesAndDots", u"\"Post date\", \"Nr. Doc.\"", {"POSTDATE", "NRDOC"}},
    {"UnquotedEntries", u"date,amount", {"DATE", "AMOUNT"}},
    {"DoubledQuote", u"\"A\"\"B\"", {"A\"B"}},
    {"TrailingCommaGivesAnEmptyEntry", u"\"A\",", {"A", ""}},
    {"TwoCommasGiveAnEmptyEntry", u"A,,B", {"A", "", "B"}},
    {"TextAfterAClosingQuoteIsAnotherEntry", u"\"AB\"CD,EF", {"AB", "CD", "EF"}},
    {"UnterminatedQuoteRunsToTheEnd", u"\"A,B", {"A,B"}},
    {"TabSeparatesUnquotedEntries", u"A\tB", {"A", "B"}},
    {"CommaInsideQuotes", u"\"A,B\",C", {"A,B", "C"}},
    {"EmptyText", u"", {}},
};

INSTANTIATE_TEST_SUITE_P(CommaText, KeywordList, testing::ValuesIn(kKeywordListCases),
                         caseName<KeywordListCase>);

// Parsed lists are kept by their text; a long list, lists that differ only in their text and
// a cache that has been emptied must all answer as the first, uncached call did.
TEST(MatchCache, KeepsResultsOfEveryListApart) {
    QStringList entries;
    // The entries run from WORD0 to WORD399, so word399 is a hit only if the list was read to its
    // end.
    for (int i = 0; i < 400; ++i)
        entries << QStringLiteral("\"WORD%1\"").arg(i);
    const QString longList = entries.join(u',');
    const QString dateList = QStringLiteral("\"DATE\"");
    const QString amountList = QStringLiteral("\"AMOUNT\"");

    // The second round asks the same five questions after 1200 other lists have gone through, so
    // an answer that depends on what the cache still holds would differ between rounds.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(MatchHelper::match(QStringLiteral("word399"), longList, true, false));
        // Exact mode matters here: in Contains mode WORD400 would hit the entries WORD4 and
        // WORD40.
        EXPECT_FALSE(MatchHelper::match(QStringLiteral("word400"), longList, true, false));
        EXPECT_TRUE(MatchHelper::match(QStringLiteral("Date"), dateList, true, false));
        // Same value, other list: a result remembered by value alone would repeat the true of the
        // call before.
        EXPECT_FALSE(MatchHelper::match(QStringLiteral("Date"), amountList, true, false));
        EXPECT_TRUE(MatchHelper::match(QStringLiteral("Amount"), amountList, true, false));
        // Many other lists push the first ones out of the cache.
        for (int i = 0; i < 1200; ++i)
            MatchHelper::match(QStringLiteral("x"), QStringLiteral("\"L%1\"").arg(i), false, false);
    }
}

// The calls build on each other through taken. The first returns 0 and records DATE; the second
// passes over that title and finds DATE inside "Posting Date" at 1; the third has just "Amount"
// left and returns -1.
TEST(MatchList, GivesEachTitleOneRole) {
    const QStringList titles = {QStringLiteral("Date"), QStringLiteral("Posting Date"),
                                QStringLiteral("Amount")};
    QStringList taken;
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"DATE\""), false, false, {}, &taken),
              0);
    EXPECT_EQ(taken, QStringList{QStringLiteral("DATE")});
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"DATE\""), false, false, {}, &taken),
              1);
    // Titles are recorded upper-cased but with their space, unlike the form used for matching,
    // which drops it.
    EXPECT_EQ(taken, (QStringList{QStringLiteral("DATE"), QStringLiteral("POSTING DATE")}));
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"DATE\""), false, false, {}, &taken),
              -1);
    // A miss must leave the list as it was.
    EXPECT_EQ(taken.size(), 2);
}

// Position in the title row decides, not the quality of the match: "Posting Date" wins in Contains
// mode although "Date" fits better. A null taken pointer is accepted, and then nothing is
// recorded.
TEST(MatchList, FirstMatchingTitleWins) {
    const QStringList titles = {QStringLiteral("Posting Date"), QStringLiteral("Date")};
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"DATE\""), false, false, {}, nullptr),
              0);
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"DATE\""), true, false, {}, nullptr),
              1);
}

// Recording the number keeps titles of the same name apart: "Amount#2" is compared as AMOUNT, but
// what counts as used is AMOUNT#2.
TEST(MatchList, NumberedTitleIsMatchedByItsNameAndTakenWithItsNumber) {
    const QStringList titles = {QStringLiteral("Date"), QStringLiteral("Amount#2")};
    QStringList taken;
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"AMOUNT\""), true, false, {}, &taken),
              1);
    EXPECT_EQ(taken, QStringList{QStringLiteral("AMOUNT#2")});

    // A space before "#" is trimmed; a non-number after "#" keeps the whole title as its name.
    EXPECT_EQ(MatchHelper::matchList({QStringLiteral("Amount #3")}, QStringLiteral("\"AMOUNT\""),
                                     true, false, {}, nullptr),
              0);
    EXPECT_EQ(MatchHelper::matchList({QStringLiteral("Amount#x")}, QStringLiteral("\"AMOUNT\""),
                                     true, false, {}, nullptr),
              -1);
}

// With the last argument true the index is still returned, but the title stays free for a later
// call.
TEST(MatchList, DryCallOnlyLooks) {
    QStringList taken;
    EXPECT_EQ(MatchHelper::matchList({QStringLiteral("Date")}, QStringLiteral("\"DATE\""), false,
                                     false, {}, &taken, {}, false, true),
              0);
    EXPECT_TRUE(taken.isEmpty());
}

// The caller's lower-case "date" blocks "Date" at 0, so the hit moves on to "Value Date" at 1.
TEST(MatchList, TakenTitlesAreComparedWithoutCase) {
    QStringList taken = {QStringLiteral("date")};
    EXPECT_EQ(MatchHelper::matchList({QStringLiteral("Date"), QStringLiteral("Value Date")},
                                     QStringLiteral("\"DATE\""), false, false, {}, &taken),
              1);
}

// A title that hits the negative list is passed over even if it matches the keywords: the first
// title holds AMOUNT but also BALANCE, so the answer is 1. The flag after the negative list limits
// that test to the start of the title.
TEST(MatchList, NegativeMatchSkipsTitles) {
    const QStringList titles = {QStringLiteral("Running Balance Amount"), QStringLiteral("Amount")};
    const QString balance = QStringLiteral("\"BALANCE\"");
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"AMOUNT\""), false, false, {},
                                     nullptr, balance, false),
              1);
    // Tested from the start only, "RUNNING BALANCE AMOUNT" is not a balance column.
    EXPECT_EQ(MatchHelper::matchList(titles, QStringLiteral("\"AMOUNT\""), false, false, {},
                                     nullptr, balance, true),
              0);
}

// The extra value joins the list as in match: "Betrag" equals it once both are upper-cased, while
// "Memo" equals neither entry.
TEST(MatchList, ExtraValueTakesPart) {
    EXPECT_EQ(MatchHelper::matchList({QStringLiteral("Memo"), QStringLiteral("Betrag")},
                                     QStringLiteral("\"AMOUNT\""), true, false,
                                     QStringLiteral("betrag"), nullptr),
              1);
}

} // namespace

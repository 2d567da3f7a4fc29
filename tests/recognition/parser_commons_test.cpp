/*
 * Checks the clean-up of statement memos: cutting a memo down to a payee, dropping payment
 * phrases, and finding or tidying a check number, plus two character-level helpers. The
 * table-driven suites share one row type, holding input and expected text, with one printer and
 * one naming function. Payee and phrase suites run on a fixture with US regional settings and a
 * fixed year, because their steps have to recognise dates. The check number suites take no date
 * state and do without the fixture.
 */
#include "parser_commons.h"

#include "conversion_context.h"
#include "date_helper.h"
#include "qt_printers.h"
#include "regional.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

template <class Case> std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

// The unnamed namespace keeps this helper and caseName local, so other test sources can define the
// same names.
QString text(const char16_t* value) {
    return QString::fromUtf16(value);
}

// Payee and phrase clean-up ask the date module whether words are dates.
class WithUsDates : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so both settings are made again before every
    // row. The fixed year keeps the results independent of the day the tests run.
    WithUsDates() {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(2020);
    }
    // Keeps the year 2020 from carrying over into tests that run later in the same process.
    ~WithUsDates() override { DateHelper::setTodayYearForTesting(0); }

    // The date state of a fresh start, the test's own.
    ConversionContext m_context;
};

struct TextCase {
    const char* name;
    const char16_t* input;
    const char16_t* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.input), os);
}

// WithParamInterface adds just the row access. TestWithParam would bring in a second testing::Test
// base next to the one from WithUsDates.
class ExtractPayee : public WithUsDates, public testing::WithParamInterface<TextCase> {};

TEST_P(ExtractPayee, LeavesAShortPayeeName) {
    EXPECT_EQ(ParserCommons::extractPayee(m_context.dates, text(GetParam().input)),
              text(GetParam().expected));
}

// Runs that begin and end with a digit are dropped by length and place: 12X34 goes, the 12 in
// "ACME 12 STORE" stays, a 7 at the very end goes, and the first word keeps its digits, as in
// 7-ELEVEN. If nothing would be left, an earlier stage of the text is used: "DEBIT CARD PURCHASE"
// comes back whole, and "POS PURCHASE 1234 DEBIT CARD" gives "DEBIT CARD". A memo of three blanks
// is returned unchanged.
const TextCase kPayeeCases[] = {
    {"PosPurchase", u"POS PURCHASE 1234 CORNER MARKET 5678", u"CORNER MARKET"},
    {"CheckCard", u"CHECKCARD 0315 BLUE CAFE 12345 SEATTLE WA", u"BLUE CAFE SEATTLE WA"},
    {"DebitCardPurchaseAut", u"DEBIT CARD PURCHASE, AUT 031518 VISA DDA PUR BOOK SHOP ONLINE",
     u"BOOK SHOP ONLINE"},
    {"BillPayment", u"BILL PAYMENT TO CITY GAS", u"CITY GAS"},
    {"AchDebit", u"ACH DEBIT CABLE CO 1234567", u"CABLE CO"},
    {"DatesAndNumberRun", u"03/15/2018 FUEL STOP 57444 03/16/2018", u"FUEL STOP"},
    {"CheckNumber", u"CHECK NO. 567 RENT", u"CHECK RENT"},
    {"CodeWithNothingToSkipStays", u"DEPOSIT", u"DEPOSIT"},
    {"LoanPayment", u"LOAN PAYMENT NO 12345", u"NO"},
    {"OnlyChannelWordsFallBack", u"DEBIT CARD PURCHASE", u"DEBIT CARD PURCHASE"},
    {"TimeAfterCode", u"VISA DEBIT PURCHASE 10:30A 0315 COFFEE HOUSE", u"COFFEE HOUSE"},
    {"LetterCodeAfterCode", u"POS PURCHASE 0315 C1234 MARKET", u"MARKET"},
    {"AtAfterCode", u"POS PURCHASE 0315 AT CORNER STORE", u"CORNER STORE"},
    {"LeadingAt", u"AT CORNER STORE", u"CORNER STORE"},
    {"Purchase", u"AMAZON PURCHASE", u"AMAZON"},
    {"PurchasesStay", u"AMAZON PURCHASES", u"AMAZON PURCHASES"},
    {"RunWithLettersInside", u"ACME 12X34 STORE", u"ACME STORE"},
    {"ShortRunStays", u"ACME 12 STORE", u"ACME 12 STORE"},
    {"SpaceEndsAShortRun", u"ACME 1 CAFE 23", u"ACME 1 CAFE"},
    {"RunAtTheEndGoesWhateverItsLength", u"ACME STORE 7", u"ACME STORE"},
    {"FirstWordKeepsItsDigits", u"7-ELEVEN 1234", u"7-ELEVEN"},
    {"CommasBecomeSpaces", u"ACME, INC", u"ACME INC"},
    {"BulletsNormalised", u"ACME\u2022STORE", u"ACME-STORE"},
    {"FallBackToTextWithoutCodes", u"POS PURCHASE 1234 DEBIT CARD", u"DEBIT CARD"},
    {"FallBackToTextWithoutChannelWords", u"- CARD", u"-"},
    {"BlankMemoStaysAsIs", u"   ", u"   "},
    {"Empty", u"", u""},
};

INSTANTIATE_TEST_SUITE_P(Memos, ExtractPayee, testing::ValuesIn(kPayeeCases), caseName<TextCase>);

class StripPaymentPhrases : public WithUsDates, public testing::WithParamInterface<TextCase> {};

TEST_P(StripPaymentPhrases, DropsPhrasesAndDates) {
    EXPECT_EQ(ParserCommons::stripPaymentPhrases(m_context.dates, text(GetParam().input)),
              text(GetParam().expected));
}

// A date word needs at least eight characters: 01/03/18 goes, 1/03/18 with seven stays. At the end
// it must also follow a space, and a text that is nothing but a date is kept. Removing a phrase
// leaves the blanks on both sides of it, hence the two spaces in "A  B"; just the ends are
// trimmed.
const TextCase kStripCases[] = {
    {"Phrase", u"BILL PAYMENT TO CITY GAS", u"CITY GAS"},
    {"PhraseInAnyCase", u"bill payment to city gas", u"city gas"},
    {"EveryOccurrence", u"Direct Debit to A Direct Debit to B", u"A  B"},
    {"HashBecomesSpace", u"Debit Card Purchase at ACME#123", u"ACME 123"},
    {"LeadingAndTrailingDates", u"03/15/2018 FUEL STOP 03/16/2018", u"FUEL STOP"},
    {"DateWordOfEightCharacters", u"01/03/18 FUEL", u"FUEL"},
    {"DateWordOfSevenCharactersStays", u"1/03/18 FUEL", u"1/03/18 FUEL"},
    {"TrailingDateNeedsASpace", u"FUEL-03/16/2018", u"FUEL-03/16/2018"},
    {"ShortTrailingDateStays", u"FUEL 3/16/18", u"FUEL 3/16/18"},
    {"OnlyADate", u"03/16/2018", u"03/16/2018"},
    {"Caret", u"^ACME^", u"ACME"},
};

INSTANTIATE_TEST_SUITE_P(Memos, StripPaymentPhrases, testing::ValuesIn(kStripCases),
                         caseName<TextCase>);

class FindCheckNumber : public testing::TestWithParam<TextCase> {};

// The number is returned as text, not as an integer, so leading zeros survive.
TEST_P(FindCheckNumber, ReadsTheNumberAfterACheckWord) {
    EXPECT_EQ(ParserCommons::findCheckNumber(text(GetParam().input)), text(GetParam().expected));
}

// The search moves forward through the text: in "CHECK CHK 77" no number follows CHECK, so the
// rest is searched and CHK gives 77. In "CHK 55 CHECK 0" the part before CHECK is not looked at
// again, and zero is no check number, so the result is empty.
const TextCase kCheckCases[] = {
    {"Hash", u"CHECK # 1234", u"1234"},
    {"ChequeKeepsLeadingZeros", u"Cheque 000123", u"000123"},
    {"ChkAttached", u"CHK#1001", u"1001"},
    {"ForCheck", u"PAYMENT FOR CHECK 55", u""},
    {"CheckCard", u"CHECKCARD PURCHASE 1234", u""},
    {"Number", u"Check Number 00123", u"00123"},
    {"ChqNo", u"CHQ NO. 555", u"555"},
    {"NextWordSearchedInTheRest", u"CHECK CHK 77", u"77"},
    {"EarlierWordsAreGone", u"CHK 55 CHECK 0", u""},
    {"Zero", u"Check 0", u""},
    {"NoCheckWord", u"DEPOSIT 1234", u""},
};

INSTANTIATE_TEST_SUITE_P(Memos, FindCheckNumber, testing::ValuesIn(kCheckCases),
                         caseName<TextCase>);

// The input here is already a number cell, so characters are removed and no check word is looked
// for.
class CleanCheckNumber : public testing::TestWithParam<TextCase> {};

TEST_P(CleanCheckNumber, DropsDecoration) {
    EXPECT_EQ(ParserCommons::cleanCheckNumber(text(GetParam().input)), text(GetParam().expected));
}

// Space plus T goes wherever it stands, not just at the end: "12 TX" becomes "12X".
const TextCase kCleanCases[] = {
    {"Blanks", u"  1234 \t", u"1234"},   {"Stars", u"*12*34*", u"1234"},
    {"SpaceT", u"1234 T", u"1234"},      {"SpaceLowerT", u"1234 t", u"1234"},
    {"SpaceTInside", u"12 TX", u"12X"},  {"Brackets", u"<1234>", u"1234"},
    {"Marks", u"|^1234\u2022", u"1234"},
};

INSTANTIATE_TEST_SUITE_P(Cells, CleanCheckNumber, testing::ValuesIn(kCleanCases),
                         caseName<TextCase>);

TEST(RemoveDigitsAndSeparators, LeavesTheWords) {
    EXPECT_EQ(ParserCommons::removeDigitsAndSeparators(
                  QStringLiteral("Page 2 of 3, 01/03/2018 - Statement.")),
              QStringLiteral("PageofStatement"));
    // Only ASCII digits are removed: the Arabic-Indic digit one stays, and the underscore does not
    // count as a separator.
    EXPECT_EQ(ParserCommons::removeDigitsAndSeparators(QString::fromUtf16(u"\u0661 A_B")),
              QString::fromUtf16(u"\u0661A_B"));
}

TEST(NormalizeText, IsTheModelsCharacterNormaliser) {
    // Every character is replaced by exactly one other, so the length stays the same and positions
    // remain valid.
    EXPECT_EQ(ParserCommons::normalizeText(QString::fromUtf16(u"A\u2022B\u00b7C\u2018D\u2022")),
              QStringLiteral("A-B-C'D-"));
}

} // namespace

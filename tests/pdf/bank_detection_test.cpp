/*
 * Checks how the bank and the kind of statement are read from a PDF's texts. determineBank and
 * determineType are first tried on single texts, then determineBank on the name taken from a file
 * path. Last, scanFirstPage runs over pages built from a table row; it leaves its results in the
 * context's run state, in the parser's webPrinted flag and in page 1's own list of texts, which it
 * may join or shorten. Codes and types use 0 for unknown, and what is already known limits what a
 * later text may change.
 */
#include "pdf_statement_parser.h"
#include "statement_run_state.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;
using PdfTest::valuesOf;

// ---------------------------------------------------------------------------------------------
// determineBank

struct BankCase {
    const char* name;
    const char16_t* text;
    // The code known before the call, 0 for none. It matters because some texts only raise a
    // certain code: "RBC Rewards" turns 1 into 15 but leaves 2 alone.
    int currentCode;
    int expectedCode;
};

// gtest finds this overload through the argument's namespace and prints the row's name in a
// failure instead of the struct's bytes.
void PrintTo(const BankCase& c, std::ostream* os) {
    *os << c.name;
}

class DetermineBankRows : public RegionalStateWithParam<BankCase> {};

TEST_P(DetermineBankRows, GivesTheCodeOfTheFirstFittingRow) {
    const BankCase& c = GetParam();
    EXPECT_EQ(PDFStatementParser::determineBank(m_context.trace, text(c.text), c.currentCode),
              c.expectedCode);
}

// Rows cover a bank found from nothing, a code raised to a related one (1 to 15, 2 to 3, 26 to 30)
// and a code that is kept. They also pin how a keyword has to match: "Chase" only at the start,
// "NAB" only as the whole text, "HSBC" anywhere. With two banks in one text the earlier table row
// decides, so "HSBC and PNC" gives 4. The number for code 8 matches with its dashes, but not
// inside a longer text.
const BankCase kBankCases[] = {
    {"RbcRewardsFromNothing", u"RBC Rewards Visa Preferred", 0, 15},
    {"RbcRewardsRaisesRbc", u"RBC Rewards", 1, 15},
    {"RbcRewardsLeavesOtherBanks", u"RBC Rewards", 2, 2},
    {"RoyalBankWithSpaces", u"Royal Bank of Canada", 0, 1},
    {"RbcAloneIsNotRaisedAgain", u"RBC", 1, 1},
    {"TdCanadaTrustIsTheEarlierRow", u"TD Canada Trust", 0, 3},
    {"TdCanadaDoesNotChangeTdBank", u"TD CANADA", 2, 2},
    {"TdBank", u"TD Bank, N.A.", 0, 2},
    {"EmeraldRaisesTdBank", u"Emerald Card", 2, 3},
    {"TdPhoneNumberWithDashes", u"1-800-983-8472", 0, 3},
    {"BmoHarrisBeforeBmo", u"BMO Harris Bank N.A.", 0, 30},
    {"HarrisRaisesBmo", u"Harris Bank", 26, 30},
    {"BankOfMontreal", u"Bank of Montreal", 0, 26},
    {"FnbWebAddress", u"www.fnb.co.za", 0, 20},
    {"FnbBusiness", u"FNB Business Account", 0, 20},
    {"ChaseAtTheStart", u"Chase Total Business Checking", 0, 6},
    {"ChaseInsideIsNotChase", u"Payment to Chase card", 0, 0},
    {"CapitalOne", u"Capital One, N.A.", 0, 5},
    {"NabAlone", u"NAB", 0, 7},
    {"NabInALongerTextIsNotNab", u"NAB Business", 0, 0},
    {"PhoneNumberEqualsWithDashes", u"1-866-222-3456", 0, 8},
    {"PhoneNumberInsideATextIsNotEqual", u"Call 1-866-222-3456", 0, 0},
    {"AmericanExpress", u"American Express Business Gold", 0, 10},
    {"BankOfAmericaIgnoresCase", u"Bank of America, N.A.", 0, 17},
    {"EarlierRowWinsInOneText", u"HSBC and PNC", 0, 4},
    {"Guilford", u"Guilford Savings Bank", 0, 34},
    {"KnownBankIsKept", u"HSBC", 16, 16},
    {"NothingKnownKeepsTheCode", u"Statement of account", 4, 4},
    {"NothingKnownFromNothing", u"Statement of account", 0, 0},
    {"EmptyText", u"", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(DetermineBank, DetermineBankRows, testing::ValuesIn(kBankCases),
                         caseName<BankCase>);

class DetermineBankTrace : public RegionalState {};

TEST_F(DetermineBankTrace, WritesTheCodeWheneverOneIsKnown) {
    QStringList lines;
    // The sink keeps a reference to lines, so both have to be in scope while determineBank runs.
    m_context.trace = [&lines](const QString& line) { lines.append(line); };
    PDFStatementParser::determineBank(m_context.trace, QStringLiteral("HSBC"), 0);
    PDFStatementParser::determineBank(m_context.trace, QStringLiteral("Statement"), 16);
    PDFStatementParser::determineBank(m_context.trace, QStringLiteral("Statement"), 0);
    // Three calls give two lines: HSBC is found as 4, a known 16 is reported although the text
    // says nothing, and the third call stays at 0 and writes nothing.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("bank:4"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("bank:16"))) << lines[1].toStdString();
}

// ---------------------------------------------------------------------------------------------
// The file name step: only the file's own name may name the bank

struct FileNameCase {
    const char* name;
    const char16_t* path;
    int expectedCode;
};

void PrintTo(const FileNameCase& c, std::ostream* os) {
    *os << c.name;
}

class BankFromFileName : public RegionalStateWithParam<FileNameCase> {};

TEST_P(BankFromFileName, LooksAtTheFilesOwnNameOnly) {
    const FileNameCase& c = GetParam();
    // bankNameOfFile cuts the path down to the name, which determineBank then reads like any other
    // text, starting with no bank known.
    EXPECT_EQ(PDFStatementParser::determineBank(
                  m_context.trace, PDFStatementParser::bankNameOfFile(text(c.path)), 0),
              c.expectedCode);
}

// Three rows put a bank's letters into the folders and expect 0. The RBC rows show that an
// underscore and a year after the keyword do no harm.
const FileNameCase kFileNameCases[] = {
    // "/tmp/nc/x" read as one text holds "PNC".
    {"FolderWhoseLettersSpellABank", u"/tmp/nc/x/statement.pdf", 0},
    {"FolderNamedLikeABank", u"/home/ann/BMO statements/statement.pdf", 0},
    {"ClientFolderNamedLikeABank", u"/home/ann/Documents/TD/March.pdf", 0},
    {"FileNamedLikeABank", u"/home/ann/RBC_2020.pdf", 1},
    {"FileNamedLikeABankWithoutFolder", u"RBC_2020.pdf", 1},
    // A whole-text keyword matches the name without its extension.
    {"ExtensionIsDropped", u"/home/ann/NAB.pdf", 7},
    {"NameWithoutKeyword", u"/home/ann/statement.pdf", 0},
};

INSTANTIATE_TEST_SUITE_P(FileName, BankFromFileName, testing::ValuesIn(kFileNameCases),
                         caseName<FileNameCase>);

// ---------------------------------------------------------------------------------------------
// determineType

struct TypeCase {
    const char* name;
    const char16_t* text;
    // Type 1 is a bank account and 2 a card. With a type already known the result is 0 and not
    // that type, as the last two rows show, so a caller must not store the result over a known
    // type.
    int currentType;
    int expectedType;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class DetermineTypeWords : public RegionalStateWithParam<TypeCase> {};

TEST_P(DetermineTypeWords, ReadsTheStatementKind) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(PDFStatementParser::determineType(text(c.text), c.currentType), c.expectedType);
}

// Some words veto the card reading: "Minimum Payment Due" gives 2, but "New Minimum Payment" gives
// 0. A veto stops only the card words: "Visa Debit on Checking" is still read for bank words and
// gives 1.
const TypeCase kTypeCases[] = {
    {"MinimumPaymentDue", u"Minimum Payment Due", 0, 2},
    {"NewMinimumPaymentIsVetoed", u"New Minimum Payment", 0, 0},
    {"CreditLimit", u"CREDIT LIMIT", 0, 2},
    {"CreditCardPaymentIsVetoed", u"Credit Card Payment", 0, 0},
    {"VetoedCardWordsStillReadBankWords", u"Visa Debit on Checking", 0, 1},
    {"BusinessChecking", u"Business Checking", 0, 1},
    {"SavingsAccountWithoutSpace", u"Savings Account", 0, 1},
    {"CzechCardWords", u"Výpis platebních karet", 0, 2},
    {"SpanishCreditLimit", u"Límite de crédito", 0, 2},
    {"NeitherKind", u"Page 1 of 3", 0, 0},
    {"KnownTypeGivesUnknown", u"Minimum Payment Due", 2, 0},
    {"KnownBankTypeGivesUnknown", u"Business Checking", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(DetermineType, DetermineTypeWords, testing::ValuesIn(kTypeCases),
                         caseName<TypeCase>);

// ---------------------------------------------------------------------------------------------
// The page-1 scan

constexpr int kPageHeight = 3300;
// Any top well inside the upper half would do.
constexpr int kTopHalf = 200;
// 3300 / 2 = 1650 is the first row the scan no longer reads: a text at 1650 is ignored, one at
// 1649 counts.
constexpr int kLowerHalf = kPageHeight / 2;

// The defaults put a text in the upper half of page 1, so most rows name only the text. Pages
// count from 1 and must not go past the row's pageCount, because the test uses them as an index.
struct ScanPiece {
    const char16_t* text;
    int top = kTopHalf;
    int page = 1;
};

struct ScanCase {
    const char* name;
    const char16_t* fileName;
    std::vector<ScanPiece> pieces;
    // More pages matter only while the type is still unknown after page 1: then the last three
    // pages are searched for the bank. Of 5 pages these are 3 to 5, so a bank on page 2 is missed.
    // There the lower half counts too: KeyBank is found at top 3000.
    int pageCount = 1;
    // From here on the fields are expected results. The defaults are what a scan leaves when it
    // recognises nothing, so a row names only what differs.
    int bankCode = 0;
    // The first type found stands: "Minimum Payment Due" followed by "Business Checking" stays 2.
    // A bank can settle the type without any type words, as "FNB Business" does with 1.
    int statementType = 0;
    // Cleared when Chase or BB&T is found on page 1. Chase found on the last pages gives the code
    // 6 but leaves this and checksOnly as they were.
    bool keepHeader = true;
    bool checksOnly = false;
    // Set only when the web address is the page's first text; the same address after another text
    // does not count.
    bool webPrinted = false;
    // Page 1's texts after the scan; not checked when empty.
    std::vector<const char16_t*> pageOneTexts = {};
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

// The dates stand at tops 200 to 560 and the last text at 600. That is far above the middle at
// 1650, so the number of dates decides and not the position.
std::vector<ScanPiece> tenDatesThen(const char16_t* last) {
    std::vector<ScanPiece> pieces;
    for (int k = 0; k < 10; ++k)
        pieces.push_back({u"01/05/2019", kTopHalf + k * 40});
    pieces.push_back({last, kTopHalf + 400});
    return pieces;
}

// Drops the first date and leaves the rest in place. The two lists thus differ in one date and pin
// the limit: HSBC is still read after nine dates and no longer after ten.
std::vector<ScanPiece> nineDatesThen(const char16_t* last) {
    std::vector<ScanPiece> pieces = tenDatesThen(last);
    pieces.erase(pieces.begin());
    return pieces;
}

class FirstPageScan : public RegionalStateWithParam<ScanCase> {};

TEST_P(FirstPageScan, SettlesBankAndTypeAndRepairsPageOne) {
    const ScanCase& c = GetParam();
    std::vector<std::unique_ptr<Page>> pages;
    for (int p = 1; p <= c.pageCount; ++p) {
        pages.push_back(std::make_unique<Page>());
        pages.back()->number = p;
        pages.back()->height = kPageHeight;
        // With the height of 3300 this is a Letter page at 300 pixels per inch: 8.5 by 11 inches.
        pages.back()->width = 2550;
    }
    // Only the first page carries the file name, and the scan takes it from there.
    pages.front()->fileName = text(c.fileName);
    // Moves on by 10 per piece, so that pieces with the same top still have left edges in the
    // order of the row.
    int left = 100;
    for (const ScanPiece& piece : c.pieces) {
        addText(*pages[piece.page - 1], text(piece.text), piece.top, left, 30, 200);
        left += 10;
    }

    PDFStatementParser parser(m_context);
    // Gets the whole list besides page 1, because the search may go on to the last pages.
    parser.scanFirstPage(*pages.front(), pages);

    const StatementRunState& run = m_context.run;
    EXPECT_EQ(run.bankCode, c.bankCode);
    EXPECT_EQ(run.statementType, c.statementType);
    EXPECT_EQ(run.keepHeader, c.keepHeader);
    EXPECT_EQ(run.checksOnly, c.checksOnly);
    EXPECT_EQ(parser.webPrinted, c.webPrinted);
    // Compares the list in its order, so joined texts ("TD" and "CANADA" become "TD CANADA") and
    // removed ones both show.
    if (!c.pageOneTexts.empty()) {
        QStringList expected;
        for (const char16_t* t : c.pageOneTexts)
            expected.append(text(t));
        EXPECT_EQ(valuesOf(pages.front()->texts), expected);
    }
}

// In RbcFileNameThenRbcRewards the file name gives 1 first; the text on page 1 then raises it to
// 15 and the type becomes 2. A code found is otherwise kept: Bank of America after HSBC leaves 4.
// Texts are joined only where the pair means something: "CREDIT" and "LIMIT $5,000" become one,
// "CREDIT" and "UNION" stay two. The long report code is taken out and the text after it is still
// read, while the short one stays in the list.
const ScanCase kScanCases[] = {
    {.name = "FileNameIsReadFirst",
     .fileName = u"/home/ann/statements/RBC 2019-01.pdf",
     .pieces = {},
     .bankCode = 1},
    {.name = "RbcFileNameThenRbcRewards",
     .fileName = u"/home/ann/statements/RBC 2019-01.pdf",
     .pieces = {{u"RBC Rewards"}},
     .bankCode = 15,
     .statementType = 2},
    {.name = "TdCanadaTrust",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"TD Canada Trust"}},
     .bankCode = 3,
     .statementType = 2},
    {.name = "TdBank", .fileName = u"/tmp/statement.pdf", .pieces = {{u"TD Bank"}}, .bankCode = 2},
    {.name = "TdAndCanadaAreJoined",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"TD"}, {u"CANADA"}, {u"Statement"}},
     .bankCode = 3,
     .statementType = 2,
     .pageOneTexts = {u"TD CANADA", u"Statement"}},
    {.name = "TdAndCanadaInMixedCaseAreJoined",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Td"}, {u"Canada"}},
     .bankCode = 3,
     .statementType = 2,
     .pageOneTexts = {u"Td Canada"}},
    {.name = "NineDatesStillAllowTheBank",
     .fileName = u"/tmp/statement.pdf",
     .pieces = nineDatesThen(u"HSBC"),
     .bankCode = 4},
    {.name = "TenDatesEndTheBankSearch",
     .fileName = u"/tmp/statement.pdf",
     .pieces = tenDatesThen(u"HSBC")},
    {.name = "LowerHalfIsIgnored",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"HSBC", kLowerHalf}}},
    {.name = "JustAboveTheMiddleCounts",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"HSBC", kLowerHalf - 1}},
     .bankCode = 4},
    {.name = "KnownBankIsNotReplaced",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"HSBC"}, {u"Bank of America"}},
     .bankCode = 4},
    {.name = "TdBankMayStillBecomeEmerald",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"TD Bank"}, {u"Emerald Card"}},
     .bankCode = 3,
     .statementType = 2},
    {.name = "CreditAndLimitAreJoined",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"CREDIT"}, {u"LIMIT $5,000"}},
     .statementType = 2,
     .pageOneTexts = {u"CREDIT LIMIT $5,000"}},
    {.name = "CreditAloneIsNoCard",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"CREDIT"}, {u"UNION"}},
     .pageOneTexts = {u"CREDIT", u"UNION"}},
    {.name = "LongReportCodeIsRemovedAndItsFollowerRead",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"RBPDA0000000000000000001"}, {u"HSBC"}},
     .bankCode = 4,
     .pageOneTexts = {u"HSBC"}},
    {.name = "ShortReportCodeStays",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"RBPDA01"}, {u"Statement"}},
     .pageOneTexts = {u"RBPDA01", u"Statement"}},
    {.name = "WebAddressFirstMeansWebPrinted",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"https://online.bank.example/statement"}, {u"Statement"}},
     .webPrinted = true},
    {.name = "WebAddressLaterIsNotWebPrinted",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Statement"}, {u"https://online.bank.example/statement"}}},
    {.name = "FolderSpellingABankDoesNotHideThePageOneBank",
     .fileName = u"/tmp/nc/main/statement.pdf",
     .pieces = {{u"Chase Business Complete Checking"}},
     .bankCode = 6,
     .statementType = 1,
     .keepHeader = false,
     .checksOnly = true},
    {.name = "ChaseDropsKeptHeadersAndReadsOnlyCheckHeaders",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Chase Business Complete Checking"}},
     .bankCode = 6,
     .statementType = 1,
     .keepHeader = false,
     .checksOnly = true},
    {.name = "BbtDropsKeptHeaders",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"BB&T"}},
     .bankCode = 13,
     .keepHeader = false},
    {.name = "FnbIsABankAccount",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"FNB Business"}},
     .bankCode = 20,
     .statementType = 1},
    {.name = "FirstTypeFoundStandsForCapitalOne",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Capital One"}, {u"Business Checking"}, {u"Page 1"}, {u"Credit Card"}},
     .bankCode = 5,
     .statementType = 1},
    {.name = "FirstTypeFoundStandsForOtherBanks",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Minimum Payment Due"}, {u"Business Checking"}},
     .statementType = 2},
    {.name = "UnknownTypeReadsTheLastPagesForTheBank",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Statement"}, {u"KeyBank", 3000, 3}},
     .pageCount = 3,
     .bankCode = 16},
    {.name = "OnlyTheLastThreePagesAreRead",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Statement"}, {u"KeyBank", kTopHalf, 2}},
     .pageCount = 5},
    {.name = "PageOneIsNotReadAgain",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Statement"}, {u"KeyBank", kLowerHalf}},
     .pageCount = 2},
    {.name = "LastPagesReadOnlyTexts",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Statement"}, {u"18662223456", kTopHalf, 2}},
     .pageCount = 2},
    {.name = "KnownTypeLeavesTheLastPagesUnread",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Business Checking"}, {u"KeyBank", kTopHalf, 2}},
     .pageCount = 2,
     .statementType = 1},
    {.name = "LastPagesDoNotChangeTheHeaderFlags",
     .fileName = u"/tmp/statement.pdf",
     .pieces = {{u"Statement"}, {u"Chase", kTopHalf, 2}},
     .pageCount = 2,
     .bankCode = 6},
};

INSTANTIATE_TEST_SUITE_P(FirstPageScan, FirstPageScan, testing::ValuesIn(kScanCases),
                         caseName<ScanCase>);

} // namespace

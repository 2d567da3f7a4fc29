/*
 * Tests how PDFStatementParser recognises the header row of a table and turns it into a list of
 * normalised captions. The small checks come first: which texts are captions, which one can start
 * a header, and which column code CompleteTable gives a caption. The findHeader tests then lay out
 * a page from Word lists, mostly a caption row with one data row below, and search it. The search
 * edits page and table in place and moves ifirst on, so results are read after the call, while the
 * sizes of words that get merged or removed are saved before it.
 */
#include "pdf_test_support.h"

#include "complete_table.h"
#include "pdf_statement_parser.h"
#include "statement_run_state.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::RegionalState;
using PdfTest::RegionalStateWithParam;

// Height in pixels of an element unless a test gives another.
constexpr int kHeight = 20;
// Columns of a row made with row(): one every kColumnStep pixels from kFirstLeft.
constexpr int kFirstLeft = 10;
// A text of 21 characters or more is wider than this step and overlaps the next word:
// PAYMENTTYPEANDDETAILS starts at 210, is 210 wide and ends at 420, while the word after it starts
// at 410.
constexpr int kColumnStep = 200;
constexpr int kHeaderTop = 100;
// With a height of 20 the header row ends at 120, so 40 pixels lie between it and the data row.
constexpr int kDataTop = 160;

// One page element as a test lays it out.
struct Word {
    const char16_t* text;
    int top;
    int left;
    // Width stands before height here, the reverse of the TextElement constructor, so addWords has
    // to swap the two.
    int width;
    int height = kHeight;
};

int widthOf(const char16_t* text) {
    // Counts UTF-16 units up to the terminator, so "Date" is 40 wide and "Description" 110.
    return 10 * int(std::char_traits<char16_t>::length(text));
}

Word word(const char16_t* text, int top, int left, int height = kHeight) {
    return Word{text, top, left, widthOf(text), height};
}

// Words on one row, one column apart, each 10 pixels per character wide.
std::vector<Word> row(int top, std::initializer_list<const char16_t*> texts,
                      int firstLeft = kFirstLeft) {
    std::vector<Word> words;
    int left = firstLeft;
    for (const char16_t* text : texts) {
        words.push_back(word(text, top, left));
        // Moves by the fixed step and not by the word's width, so the columns line up with those
        // of a row below.
        left += kColumnStep;
    }
    return words;
}

// A transaction row under the header: date, description, amount.
std::vector<Word> dataRow(int top = kDataTop) {
    // Ends the header, since none of its texts is a caption. It also keeps the last caption from
    // being the last element of the page, which findHeader does not take.
    return row(top, {u"01/02", u"Coffee", u"4.50"});
}

// Keeps the order of the parts. That order decides the index of each element on the page, which
// the expected ifirst values count.
std::vector<Word> concat(std::initializer_list<std::vector<Word>> parts) {
    std::vector<Word> all;
    for (const std::vector<Word>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

QStringList texts(std::initializer_list<const char16_t*> values) {
    QStringList list;
    for (const char16_t* value : values)
        list.append(QString::fromUtf16(value));
    return list;
}

// Adds the words in the order given; nothing here sorts them by position, so a test lists them in
// the order in which the parser should meet them.
void addWords(DateState& dates, Page& page, const std::vector<Word>& words) {
    for (const Word& w : words)
        page.texts.push_back(std::make_unique<TextElement>(dates, QString::fromUtf16(w.text), w.top,
                                                           w.left, w.height, w.width));
}

// Gives the texts in the order in which the header holds them, so the expected lists check order
// as well as wording.
QStringList captionsOf(const CompleteTable& table) {
    QStringList captions;
    for (const TextElement* caption : table.header.texts)
        captions.append(caption->value());
    return captions;
}

// A missing column gives an empty string, which matches the default of the expected column texts.
QString textOf(const TextElement* element) {
    return element != nullptr ? element->value() : QString();
}

// Runs findHeader from the element at `ifirst`.
bool findHeaderAt(Page& page, CompleteTable& table, int& ifirst) {
    // The index must lie on the page, since the element is looked up in the next line; the test
    // for an index outside the page calls findHeader itself. A fresh parser is used for each call,
    // so no state carries over from one search to the next.
    PDFStatementParser parser(table.context());
    return parser.findHeader(page, table, page.texts[std::size_t(ifirst)].get(), ifirst);
}

class HeaderState : public RegionalState {};

template <class Case> class HeaderStateWithParam : public RegionalStateWithParam<Case> {};

// GoogleTest prints a case by its name.
template <class Case>
concept NamedCase = requires(const Case& c) {
    // Types with no name member do not match the PrintTo below and keep GoogleTest's own printing.
    c.name;
};

template <NamedCase Case> void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// ---- headerMatch ----

struct HeaderMatchCase {
    std::string name;
    QString text;
    bool expected;
};

class HeaderMatchCases : public HeaderStateWithParam<HeaderMatchCase> {};

TEST_P(HeaderMatchCases, TellsCaptionsFromOtherTexts) {
    EXPECT_EQ(PDFStatementParser::headerMatch(GetParam().text), GetParam().expected);
}

// A caption inside a longer text is enough, as in "Posting date (local)", up to a length limit:
// DATE with 41 more characters is 45 long and still matches, one more makes 46 and fails. AMOUNTS
// is refused although it starts with AMOUNT.
INSTANTIATE_TEST_SUITE_P(
    HeaderMatch, HeaderMatchCases,
    testing::Values(
        HeaderMatchCase{"DateCaption", QStringLiteral("Date"), true},
        HeaderMatchCase{"CaptionInsideLongerText", QStringLiteral("Posting date (local)"), true},
        HeaderMatchCase{"BalanceCaption", QStringLiteral("Balance"), true},
        HeaderMatchCase{"Credits", QStringLiteral("CREDITS"), true},
        HeaderMatchCase{"Debits", QStringLiteral("DEBITS"), true},
        HeaderMatchCase{"AmountsIsNoCaption", QStringLiteral("AMOUNTS"), false},
        HeaderMatchCase{"TransferIsNoCaption", QStringLiteral("Transfer"), false},
        HeaderMatchCase{"TransfersHoldsTrans", QStringLiteral("TRANSFERS"), true},
        HeaderMatchCase{"PlainWords", QStringLiteral("Thank you"), false},
        HeaderMatchCase{"FortyFiveCharacters", QStringLiteral("DATE") + QString(41, u'z'), true},
        HeaderMatchCase{"FortySixCharacters", QStringLiteral("DATE") + QString(42, u'z'), false}),
    PdfTest::caseName<HeaderMatchCase>);

// ---- headerMatchSure ----

struct HeaderMatchSureCase {
    std::string name;
    const char16_t* text;
    const char16_t* next; // nullptr: no next element
    // Title of the section before, which decides whether a check caption can start a header.
    const char16_t* lastHeader;
    // The cases use 11 for the bank where a balance can start a header, and 0 elsewhere.
    int bank;
    bool expected;
};

class HeaderMatchSureCases : public HeaderStateWithParam<HeaderMatchSureCase> {};

TEST_P(HeaderMatchSureCases, DecidesWhetherAHeaderRowStarts) {
    const HeaderMatchSureCase& c = GetParam();
    const TextElement t(m_context.dates, QString::fromUtf16(c.text), kHeaderTop, kFirstLeft,
                        kHeight, 100);
    // Built for each case, but its address is passed on just when the case has a next text.
    // Otherwise the function gets a null pointer, as at the end of a page.
    const TextElement next(m_context.dates, QString::fromUtf16(c.next ? c.next : u""), kHeaderTop,
                           300, kHeight, 100);
    EXPECT_EQ(PDFStatementParser::headerMatchSure(&t, c.next ? &next : nullptr, c.bank,
                                                  QString::fromUtf16(c.lastHeader)),
              c.expected);
}

// A date caption counts unless a date follows it. CHECK needs a fitting section title before it:
// CHECKS PAID, DEPOSITS and ACCOUNT ACTIVITY will do, an empty one will not. DEBITS and CREDITS
// count when they stand next to each other, in either order, and ITEM when a caption follows.
// "Date of the transaction as posted" has 33 characters and is too long.
INSTANTIATE_TEST_SUITE_P(
    HeaderMatchSure, HeaderMatchSureCases,
    testing::Values(
        HeaderMatchSureCase{"DateBeforeCaption", u"Date", u"Description", u"", 0, true},
        HeaderMatchSureCase{"DateAtTheEnd", u"Date", nullptr, u"", 0, true},
        HeaderMatchSureCase{"DateBeforeADate", u"Date", u"01/02/2020", u"", 0, false},
        HeaderMatchSureCase{"LongerThanThirty", u"Date of the transaction as posted", u"Amount",
                            u"", 0, false},
        HeaderMatchSureCase{"StartsWithNotHeaderWord", u"AMOUNTS DUE", u"Date", u"", 0, false},
        HeaderMatchSureCase{"CheckInCheckSection", u"CHECK", u"Date", u"CHECKS PAID", 0, true},
        HeaderMatchSureCase{"CheckInDepositSection", u"Check", u"Date", u"DEPOSITS", 0, true},
        HeaderMatchSureCase{"CheckInActivitySection", u"Check", u"Date", u"ACCOUNT ACTIVITY", 0,
                            true},
        HeaderMatchSureCase{"CheckWithoutSection", u"Check", u"Date", u"", 0, false},
        HeaderMatchSureCase{"BalanceAtBank11", u"Balance", u"Date", u"", 11, true},
        HeaderMatchSureCase{"BalanceElsewhere", u"Balance", u"Date", u"", 0, false},
        HeaderMatchSureCase{"SectionTitleAlone", u"TRANSACTIONS", u"Date", u"", 0, false},
        HeaderMatchSureCase{"DebitsBeforeCredits", u"DEBITS", u"CREDITS", u"", 0, true},
        HeaderMatchSureCase{"CreditsBeforeDebits", u"CREDITS", u"DEBITS", u"", 0, true},
        HeaderMatchSureCase{"DebitsBeforeOtherCaption", u"DEBITS", u"Date", u"", 0, false},
        HeaderMatchSureCase{"DebitsAtTheEnd", u"DEBITS", nullptr, u"", 0, false},
        HeaderMatchSureCase{"ExtraBeforeCaption", u"ITEM", u"Date", u"", 0, true},
        HeaderMatchSureCase{"ExtraBeforeText", u"ITEM", u"Coffee", u"", 0, false},
        HeaderMatchSureCase{"PaymentDueDateBeforeItsDate", u"PAYMENT DUE DATE", u"01/15/2020", u"",
                            0, false}),
    PdfTest::caseName<HeaderMatchSureCase>);

class HeaderMatchSureEdges : public HeaderState {};

TEST_F(HeaderMatchSureEdges, WithoutElementIsFalse) {
    EXPECT_FALSE(PDFStatementParser::headerMatchSure(nullptr, nullptr, 0, QString()));
}

// ---- Caption roles ----

struct HeaderTextMapCase {
    std::string name;
    QString text;
    // Bits that are combined over a header: 16 date, 8 text, 4 credit, 2 debit, 1 balance. An
    // amount is 6, as 4 + 2, and a description word is 24, as 16 + 8.
    int code;
};

class HeaderTextMapCases : public HeaderStateWithParam<HeaderTextMapCase> {};

TEST_P(HeaderTextMapCases, GivesTheColumnCode) {
    EXPECT_EQ(CompleteTable::headerTextMap(GetParam().text), GetParam().code);
}

// Memo, check number and type share the code 8, while Description and DETAILS get 24. A text that
// holds no caption gives 0.
INSTANTIATE_TEST_SUITE_P(
    HeaderTextMap, HeaderTextMapCases,
    testing::Values(HeaderTextMapCase{"Date", QStringLiteral("Date"), 16},
                    HeaderTextMapCase{"PostingDate", QStringLiteral("POSTING DATE"), 16},
                    HeaderTextMapCase{"DescriptionWord", QStringLiteral("Description"), 24},
                    HeaderTextMapCase{"DetailsWord", QStringLiteral("DETAILS"), 24},
                    HeaderTextMapCase{"Memo", QStringLiteral("Memo"), 8},
                    HeaderTextMapCase{"Withdrawals", QStringLiteral("Withdrawals"), 2},
                    HeaderTextMapCase{"DebitAmount", QStringLiteral("Debit Amount"), 2},
                    HeaderTextMapCase{"Deposits", QStringLiteral("Deposits"), 4},
                    HeaderTextMapCase{"Amount", QStringLiteral("Amount"), 6},
                    HeaderTextMapCase{"Balance", QStringLiteral("Balance"), 1},
                    HeaderTextMapCase{"CheckNumber", QStringLiteral("Check No."), 8},
                    HeaderTextMapCase{"Type", QStringLiteral("Type"), 8},
                    // The starts-with pass reads TRANS before the contains pass sees DETAILS.
                    HeaderTextMapCase{"TransactionDetails", QStringLiteral("Transaction Details"),
                                      16},
                    HeaderTextMapCase{"DateInsideText", QStringLiteral("Value of date"), 16},
                    HeaderTextMapCase{"NoCaption", QStringLiteral("Coffee"), 0}),
    PdfTest::caseName<HeaderTextMapCase>);

struct HeaderTextMapPreciseCase {
    std::string name;
    QString text;
    // True compares with the full date captions. If it is false, the next flag chooses between the
    // short date captions at the start of the text and the exact ones anywhere in it.
    bool fullMatch;
    bool start;
    int code;
};

class HeaderTextMapPreciseCases : public HeaderStateWithParam<HeaderTextMapPreciseCase> {};

TEST_P(HeaderTextMapPreciseCases, UsesTheListOfItsMode) {
    const HeaderTextMapPreciseCase& c = GetParam();
    EXPECT_EQ(CompleteTable::headerTextMapPrecise(c.text, c.fullMatch, c.start), c.code);
}

// "Eff" is a date with false and true, and in neither of the other modes tried. "Value date" is
// found with false and false, as the date stands inside the text, and missed when the start has to
// fit. "Details" gives 8 here, where headerTextMap gives 24 for DETAILS.
INSTANTIATE_TEST_SUITE_P(
    HeaderTextMapPrecise, HeaderTextMapPreciseCases,
    testing::Values(
        HeaderTextMapPreciseCase{"EqualsDateCaption", QStringLiteral("Date of"), true, true, 16},
        HeaderTextMapPreciseCase{"ShortDateOnlyAtTheStart", QStringLiteral("Eff"), false, true, 16},
        HeaderTextMapPreciseCase{"ShortDateIsNoFullCaption", QStringLiteral("Eff"), true, false, 0},
        HeaderTextMapPreciseCase{"ShortDateIsNoExactCaption", QStringLiteral("Eff"), false, false,
                                 0},
        HeaderTextMapPreciseCase{"ExactDateInside", QStringLiteral("Value date"), false, false, 16},
        HeaderTextMapPreciseCase{"ExactDateNotAtTheStart", QStringLiteral("Value date"), false,
                                 true, 0},
        HeaderTextMapPreciseCase{"DescriptionWordOnlyWhenEqual", QStringLiteral("Details"), false,
                                 true, 8}),
    PdfTest::caseName<HeaderTextMapPreciseCase>);

struct HeaderColumnCase {
    std::string name;
    QString text;
    // Both flags can be false, as for a check number, but no case has both set.
    bool isDate;
    bool isAmount;
};

class HeaderColumnCases : public HeaderStateWithParam<HeaderColumnCase> {};

TEST_P(HeaderColumnCases, TellsDateAndMoneyColumns) {
    const HeaderColumnCase& c = GetParam();
    EXPECT_EQ(CompleteTable::isDateColumn(c.text), c.isDate);
    EXPECT_EQ(CompleteTable::isAmountColumn(c.text), c.isAmount);
}

// A second word can overrule the first: "Debit Date" is a date and no money column, "Deposit
// Description" is neither, and "Reference Date" and "Date Description" are no date columns.
INSTANTIATE_TEST_SUITE_P(
    HeaderColumn, HeaderColumnCases,
    testing::Values(
        HeaderColumnCase{"Date", QStringLiteral("Date"), true, false},
        HeaderColumnCase{"PostingDate", QStringLiteral("Posting Date"), true, false},
        HeaderColumnCase{"ShortDateStart", QStringLiteral("Trans"), true, false},
        HeaderColumnCase{"ReferenceDate", QStringLiteral("Reference Date"), false, false},
        HeaderColumnCase{"DateDescription", QStringLiteral("Date Description"), false, false},
        HeaderColumnCase{"Withdrawals", QStringLiteral("Withdrawals"), false, true},
        HeaderColumnCase{"Balance", QStringLiteral("Balance"), false, true},
        HeaderColumnCase{"Amount", QStringLiteral("Amount"), false, true},
        HeaderColumnCase{"DebitDateIsADate", QStringLiteral("Debit Date"), true, false},
        HeaderColumnCase{"DepositDescription", QStringLiteral("Deposit Description"), false, false},
        HeaderColumnCase{"CheckNumber", QStringLiteral("Check No"), false, false}),
    PdfTest::caseName<HeaderColumnCase>);

class HeaderColumnMemo : public HeaderState {};

TEST_F(HeaderColumnMemo, IsTheFirstDescriptionCaption) {
    CompleteTable table(m_context);
    TextElement date(m_context.dates, QStringLiteral("Date"), kHeaderTop, 10, kHeight, 40);
    // headerTextMap gives this text the code 16, yet memoColumn takes it as a description.
    TextElement memo(m_context.dates, QStringLiteral("Transaction Details"), kHeaderTop, 210,
                     kHeight, 190);
    TextElement details(m_context.dates, QStringLiteral("Memo"), kHeaderTop, 410, kHeight, 40);
    TextElement amount(m_context.dates, QStringLiteral("Amount"), kHeaderTop, 610, kHeight, 60);
    table.header.addText(&date);
    table.header.addText(&amount);
    // With just a date and an amount there is no description column to return.
    EXPECT_EQ(table.memoColumn(), nullptr);
    table.header.addText(&memo);
    table.header.addText(&details);
    // Memo, added after it, would fit as well; the first one wins.
    EXPECT_EQ(table.memoColumn(), &memo);
}

// ---- findHeader ----

struct FindHeaderCase {
    std::string name;
    // Elements in page order. ifirst is an index into this list, and ifirstAfter counts what is
    // left of it after words were joined.
    std::vector<Word> page;
    // Captions after renaming, as the table's header holds them; empty if no header is found.
    QStringList captions;
    // Where the walk goes on.
    int ifirstAfter;
    // The codes of the captions combined bit by bit: Date 16, DESCRIPTION 24, Withdrawals 2,
    // Deposits 4 and Balance 1 give 31.
    int map;
    bool found = true;
    int ifirst = 0;
    int bank = 0;
    // With true, a header that lacks a description gets one added instead of being refused.
    bool skipBefore = false;
    // Can become true through the header itself, as a due date caption marks the table to be
    // skipped.
    bool skipAfter = false;
    // Text of the debit column, and below it of the credit column; empty means that the table's
    // pointer stays null.
    QString debitColumn = {};
    QString creditColumn = {};
};

class FindHeaderCases : public HeaderStateWithParam<FindHeaderCase> {};

TEST_P(FindHeaderCases, CollectsAndNormalisesTheCaptions) {
    const FindHeaderCase& c = GetParam();
    // findHeader has rules for single banks, so the code is set before the call.
    m_context.run.bankCode = c.bank;
    Page page;
    addWords(m_context.dates, page, c.page);
    CompleteTable table(m_context);
    table.skip = c.skipBefore;
    int ifirst = c.ifirst;

    // Called first, as it fills the table and moves ifirst, which the lines below check. In the
    // cases where nothing is found, the header stays empty and ifirst keeps its value.
    EXPECT_EQ(findHeaderAt(page, table, ifirst), c.found);
    EXPECT_EQ(captionsOf(table), c.captions);
    EXPECT_EQ(ifirst, c.ifirstAfter);
    EXPECT_EQ(table.headerMap(), c.map);
    EXPECT_EQ(table.skip, c.skipAfter);
    EXPECT_EQ(textOf(table.debitColumn), c.debitColumn);
    EXPECT_EQ(textOf(table.creditColumn), c.creditColumn);
}

// The balance closes a row: a Memo to its right is left out and the index stops at 5, but a second
// date is still taken and numbered. Coffee below the captions is stepped over because Withdrawal
// follows, while a lone CHECKS title ends the search before a money column is found. EFFECTIVE
// ends at 105 + 12 = 117, 5 pixels above the DATE row at 122, and joins it; placed at 60, it ends
// 50 pixels above and is ignored.
const FindHeaderCase kCollectionCases[] = {
    {.name = "FiveCaptionsEndAtTheBalance",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"Withdrawals", u"Deposits", u"Balance"}),
          dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"Withdrawals", u"Deposits", u"Balance"}),
     .ifirstAfter = 5,
     .map = 31},
    {.name = "CollectionEndsAtTheFirstRowBelow",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Balance", u"Description", u"Withdrawals", u"Deposits"}),
          dataRow()}),
     .captions = texts({u"Date", u"Balance", u"DESCRIPTION", u"Withdrawals", u"Deposits"}),
     .ifirstAfter = 5,
     .map = 31},
    {.name = "BalanceEndsTheRow",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Withdrawals", u"Deposits",
                                      u"Balance", u"Memo"}),
                     dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"Withdrawals", u"Deposits", u"Balance"}),
     .ifirstAfter = 5,
     .map = 31},
    {.name = "DateAfterBalanceGoesOn",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Withdrawals", u"Deposits",
                                      u"Balance", u"Date"}),
                     dataRow()}),
     .captions =
         texts({u"Date", u"DESCRIPTION", u"Withdrawals", u"Deposits", u"Balance", u"Date #5"}),
     .ifirstAfter = 6,
     .map = 31},
    {.name = "LoneSectionTitleEndsTheHeader",
     .page = concat({row(kHeaderTop, {u"Date", u"Description"}),
                     {word(u"CHECKS", 140, 10)},
                     {word(u"Withdrawals", 180, 410)},
                     dataRow(220)}),
     .captions = {},
     .ifirstAfter = 0,
     .map = 0,
     .found = false},
    {.name = "TextBelowBeforeACaptionIsSteppedOver",
     .page = concat({row(kHeaderTop, {u"Date", u"Description"}),
                     {word(u"Coffee", 140, 10)},
                     {word(u"Withdrawal", 180, 410)},
                     dataRow(220)}),
     .captions = texts({u"Date", u"DESCRIPTION", u"Withdrawal"}),
     .ifirstAfter = 4,
     .map = 26},
    {.name = "NotHeaderWordGivesNoHeader",
     .page = concat({row(kHeaderTop, {u"AMOUNTS"}), dataRow()}),
     .captions = {},
     .ifirstAfter = 0,
     .map = 0,
     .found = false},
    {.name = "AccentedTailIsSwallowed",
     .page = concat({{word(u"Date", kHeaderTop, 10), word(u"Descripci", kHeaderTop, 210),
                      word(u"\u00f3n", kHeaderTop, 300), word(u"Amount", kHeaderTop, 410)},
                     dataRow()}),
     .captions = texts({u"Date", u"Descripci", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "DuplicateCaptionIsLeftOut",
     .page = concat({{word(u"Date", kHeaderTop, 10)},
                     row(kHeaderTop, {u"Date", u"Description", u"Amount"}),
                     dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "DateWordAboveCompletesTheCaption",
     .page = concat({{word(u"EFFECTIVE", 105, 10, 12)},
                     row(122, {u"DATE", u"Description", u"Amount"}),
                     dataRow(180)}),
     .captions = texts({u"EFFECTIVE DATE", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30,
     .ifirst = 1},
    {.name = "DateWordFarAboveIsIgnored",
     .page = concat({{word(u"EFFECTIVE", 60, 10, 12)},
                     row(122, {u"DATE", u"Description", u"Amount"}),
                     dataRow(180)}),
     .captions = texts({u"DATE", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30,
     .ifirst = 1},
    {.name = "DateWordAboveNoCaptionIsAdded",
     .page = concat({{word(u"EFFECTIVE", 105, 810, 12)},
                     row(122, {u"DATE", u"Description", u"Amount"}),
                     dataRow(180)}),
     .captions = texts({u"DATE", u"DESCRIPTION", u"AMOUNT", u"EFFECTIVE"}),
     .ifirstAfter = 4,
     .map = 30,
     .ifirst = 1},
    {.name = "MoneyOnlyHeaderOverADateGetsDetails",
     .page = concat({row(kHeaderTop, {u"01/02", u"Check No", u"Amount"}), dataRow()}),
     .captions = texts({u"DETAILS", u"Check No", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30,
     .ifirst = 1},
};

// GoogleTest needs a different prefix for each instantiation of one suite, so the case tables of
// FindHeaderCases each get their own.
INSTANTIATE_TEST_SUITE_P(FindHeader, FindHeaderCases, testing::ValuesIn(kCollectionCases),
                         PdfTest::caseName<FindHeaderCase>);

// The index shows how words were joined. MONEY, OUT, MONEY and IN count as two elements
// afterwards, so seven words leave it at 5; POST above DATE keeps an emptied element on the page,
// so three captions leave it at 4. NO lies one pixel lower than CHECK and is passed over, which
// leaves CHECK alone, whereas DATE and POSTED still join with 3 pixels between their tops. Due and
// Date also mark the table to be skipped.
const FindHeaderCase kJoinCases[] = {
    {.name = "MoneyOutMoneyInAsFourWords",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"MONEY", u"OUT", u"MONEY", u"IN", u"Balance"}),
          dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY OUT", u"MONEY IN", u"Balance"}),
     .ifirstAfter = 5,
     .map = 31},
    {.name = "FromAndToYourAccount",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"FROM", u"YOUR", u"ACCOUNT", u"TO",
                                      u"YOUR", u"ACCOUNT"}),
                     dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY OUT", u"MONEY IN"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "CheckAndNumberSignOnOneRow",
     .page =
         concat({row(kHeaderTop, {u"Date", u"CHECK", u"#", u"Description", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"CHECK #", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "CheckAndNumberOnDifferentRows",
     .page = concat({{word(u"Date", kHeaderTop, 10), word(u"CHECK", kHeaderTop, 210),
                      word(u"NO", kHeaderTop + 1, 270), word(u"Description", kHeaderTop, 410),
                      word(u"Amount", kHeaderTop, 610)},
                     dataRow()}),
     .captions = texts({u"Date", u"CHECK", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 5,
     .map = 30},
    {.name = "AndJoinsTheWordBefore",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"PAYMENTS", u"AND", u"CREDITS"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"PAYMENTS AND", u"CREDITS"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "GluedPaymentsAndCredits",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"PAYMENTS", u"ANDCREDITS"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"PAYMENTS ANDCREDITS"}),
     .ifirstAfter = 3,
     .map = 26},
    {.name = "PaymentTypeAndThenDetails",
     .page =
         concat({row(kHeaderTop, {u"Date", u"PAYMENTTYPEAND", u"DETAILS", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "GluedPaymentTypeAndDetailsTakesNoMoreWords",
     .page = concat({row(kHeaderTop, {u"Date", u"PAYMENTTYPEANDDETAILS", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "PaymentTypeAndDetailsAfterDate",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"PAYMENT", u"TYPE AND DETAILS", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "DebitAmountAndCreditAmount",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"DEBIT", u"AMOUNT", u"CREDIT", u"AMOUNT"}),
          dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY OUT", u"MONEY IN"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "TranAndDate",
     .page = concat({row(kHeaderTop, {u"TRAN", u"DATE", u"Description", u"Amount"}), dataRow()}),
     .captions = texts({u"TRAN DATE", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "DueAndDateMakeAPaymentBox",
     .page = concat({row(kHeaderTop, {u"Due", u"Date", u"Description", u"Amount"}), dataRow()}),
     .captions = texts({u"Due Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30,
     .skipAfter = true},
    {.name = "PostAboveDate",
     .page = concat({{word(u"POST", kHeaderTop, 10)},
                     row(122, {u"DATE", u"Description", u"Amount"}),
                     dataRow(180)}),
     .captions = texts({u"POST DATE", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "DateAndPostedSlightlyLower",
     .page = concat({{word(u"DATE", kHeaderTop, 10), word(u"POSTED", kHeaderTop + 3, 210)},
                     row(kHeaderTop, {u"Description", u"Amount"}, 410),
                     dataRow()}),
     .captions = texts({u"DATE POSTED", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "DateThenPostingDate",
     .page = concat(
         {row(kHeaderTop, {u"DATE", u"POSTING DATE", u"DESCRIPTION", u"AMOUNT"}), dataRow()}),
     .captions = texts({u"DATE POSTINGDATE", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "NeighbouringDescriptionsMerge",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Memo", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
};

INSTANTIATE_TEST_SUITE_P(FindHeaderJoins, FindHeaderCases, testing::ValuesIn(kJoinCases),
                         PdfTest::caseName<FindHeaderCase>);

// Money captions are renamed by meaning and not by place: Credit before Debit gives MONEY IN, then
// MONEY OUT. Credits beside Amount turn into NOISE unless Debits stand there too. CHARGES before
// DEBITS becomes FEE, and the map stays at 26, which is 16 + 8 + 2. DATE after POSTING DATE, at
// index 1, becomes DATE #1. The description added to a skipped table is no element of the page, so
// four captions leave the index at 3.
const FindHeaderCase kRenameCases[] = {
    {.name = "PaymentsAndReceipts",
     .page =
         concat({row(kHeaderTop, {u"Date", u"Description", u"PAYMENTS", u"RECEIPTS", u"Balance"}),
                 dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY OUT", u"MONEY IN", u"Balance"}),
     .ifirstAfter = 5,
     .map = 31},
    {.name = "DebitsAndCredits",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"DEBITS", u"CREDITS", u"Balance"}),
                     dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY OUT", u"MONEY IN", u"Balance"}),
     .ifirstAfter = 5,
     .map = 31},
    {.name = "CreditThenDebit",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Credit", u"Debit"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY IN", u"MONEY OUT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "ChargesBeforeDebits",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"CHARGES", u"DEBITS"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"FEE", u"DEBITS"}),
     .ifirstAfter = 4,
     .map = 26},
    {.name = "TransactionAfterDateIsTheDescription",
     .page = concat({row(kHeaderTop, {u"Date", u"TRANSACTION", u"Withdrawals"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"Withdrawals"}),
     .ifirstAfter = 3,
     .map = 26},
    {.name = "TransactionAndAmountAreOneCaption",
     .page =
         concat({row(kHeaderTop, {u"Date", u"Description", u"TRANSACTION", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "CreditsBesideAmountAreNoise",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Credits", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"NOISE", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "CreditsWithDebitsAndAmountStay",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"Debits", u"Credits", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"MONEY OUT", u"MONEY IN", u"AMOUNT"}),
     .ifirstAfter = 5,
     .map = 30},
    {.name = "CombinedMoneyCaptionIsTheAmount",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"MoneyIn/MoneyOut", u"Balance"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT", u"Balance"}),
     .ifirstAfter = 4,
     .map = 31},
    {.name = "DateGluedToMemoIsNumbered",
     .page = concat({row(kHeaderTop, {u"DateMemo", u"Type", u"Amount"}), dataRow()}),
     .captions = texts({u"DATE #10", u"Type", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "DateAfterPostingDateIsNumbered",
     .page = concat(
         {row(kHeaderTop, {u"POSTING DATE", u"DATE", u"DESCRIPTION", u"AMOUNT"}), dataRow()}),
     .captions = texts({u"POSTINGDATE", u"DATE #1", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "PostingDateAfterDateKeepsItsName",
     .page = concat(
         {row(kHeaderTop, {u"DATE", u"DESCRIPTION", u"POSTING DATE", u"AMOUNT"}), dataRow()}),
     .captions = texts({u"DATE", u"DESCRIPTION", u"POSTINGDATE", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "SkippedTableGetsADescription",
     .page = concat({row(kHeaderTop, {u"Date", u"Amount", u"Balance"}), dataRow()}),
     .captions = texts({u"Date", u"Description", u"AMOUNT", u"Balance"}),
     .ifirstAfter = 3,
     .map = 31,
     .skipBefore = true,
     .skipAfter = true},
};

INSTANTIATE_TEST_SUITE_P(FindHeaderRenames, FindHeaderCases, testing::ValuesIn(kRenameCases),
                         PdfTest::caseName<FindHeaderCase>);

// Date, Amount and Balance lack a description, so the table gets no header. Money columns seen on
// the way are kept even then, but the last caption is not considered: Withdrawals, Deposits,
// Balance sets both columns, while Balance, Withdrawals, Deposits sets just the debit column.
const FindHeaderCase kIncompleteCases[] = {
    {.name = "DateAmountBalanceIsIncomplete",
     .page = concat({row(kHeaderTop, {u"Date", u"Amount", u"Balance"}), dataRow()}),
     .captions = {},
     .ifirstAfter = 0,
     .map = 0,
     .found = false},
    {.name = "MoneyColumnsAreKept",
     .page = concat({row(kHeaderTop, {u"Withdrawals", u"Deposits", u"Balance"}), dataRow()}),
     .captions = {},
     .ifirstAfter = 0,
     .map = 0,
     .found = false,
     .debitColumn = QStringLiteral("Withdrawals"),
     .creditColumn = QStringLiteral("Deposits")},
    {.name = "LastCaptionIsNoMoneyColumn",
     .page = concat({row(kHeaderTop, {u"Balance", u"Withdrawals", u"Deposits"}), dataRow()}),
     .captions = {},
     .ifirstAfter = 0,
     .map = 0,
     .found = false,
     .debitColumn = QStringLiteral("Withdrawals")},
    {.name = "PaymentDueDateBox",
     .page = {word(u"PAYMENT DUE DATE", kHeaderTop, 10), word(u"01/15/2020", kHeaderTop, 210),
              word(u"25.00", kHeaderTop, 410)},
     .captions = {},
     .ifirstAfter = 0,
     .map = 0,
     .found = false},
};

INSTANTIATE_TEST_SUITE_P(FindHeaderIncomplete, FindHeaderCases, testing::ValuesIn(kIncompleteCases),
                         PdfTest::caseName<FindHeaderCase>);

// The rules of banks 3 and 15 are paired with the same page under bank 0. Bank 3 reads ACTIVITY as
// the description and takes nothing right of Amount, so the index ends at 3 and not at 4. Bank 15
// leaves out Points Value but steps over it: three captions, index 4. The VALEUR cases need no
// bank: alone it becomes DATE POSTED, after Date the two merge into one caption.
const FindHeaderCase kBankCases[] = {
    {.name = "Bank3ActivityBeforeAmount",
     .page = concat({row(kHeaderTop, {u"Date", u"ACTIVITY", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30,
     .bank = 3},
    {.name = "OtherBankActivityStays",
     .page = concat({row(kHeaderTop, {u"Date", u"ACTIVITY", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"ACTIVITY", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "Bank3NothingRightOfTheAmount",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Amount", u"Balance"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30,
     .bank = 3},
    {.name = "OtherBankBalanceRightOfTheAmount",
     .page = concat({row(kHeaderTop, {u"Date", u"Description", u"Amount", u"Balance"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT", u"Balance"}),
     .ifirstAfter = 4,
     .map = 31},
    {.name = "Bank15SkipsPoints",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"Points Value", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30,
     .bank = 15},
    {.name = "OtherBankKeepsPoints",
     .page = concat(
         {row(kHeaderTop, {u"Date", u"Description", u"Points Value", u"Amount"}), dataRow()}),
     .captions = texts({u"Date", u"DESCRIPTION", u"Points Value", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
    {.name = "ValeurAloneIsTheDatePosted",
     .page = concat({row(kHeaderTop, {u"VALEUR", u"Description", u"Amount"}), dataRow()}),
     .captions = texts({u"DATE POSTED", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 3,
     .map = 30},
    {.name = "ValeurAfterDateIsPosted",
     .page = concat({row(kHeaderTop, {u"Date", u"VALEUR", u"Description", u"Amount"}), dataRow()}),
     .captions = texts({u"Date POSTED", u"DESCRIPTION", u"AMOUNT"}),
     .ifirstAfter = 4,
     .map = 30},
};

INSTANTIATE_TEST_SUITE_P(FindHeaderBanks, FindHeaderCases, testing::ValuesIn(kBankCases),
                         PdfTest::caseName<FindHeaderCase>);

// ---- findHeader: boxes and page elements ----

class FindHeader : public HeaderState {};

TEST_F(FindHeader, StackedCaptionTakesBothLinesAndEmptiesTheLowerWord) {
    Page page;
    addWords(m_context.dates, page,
             concat({{word(u"POST", kHeaderTop, 10)},
                     row(122, {u"DATE", u"Description", u"Amount"}),
                     dataRow(180)}));
    // The table's header points to elements of the page, so it is declared after the page and
    // destroyed before it.
    CompleteTable table(m_context);
    int ifirst = 0;
    ASSERT_TRUE(findHeaderAt(page, table, ifirst));
    const TextElement* caption = table.header.texts.front();
    // The upper word itself becomes the caption; no new element is made.
    EXPECT_EQ(caption, page.texts[0].get());
    // From the top of POST at 100 to the last pixel row of DATE: 122 + 20 - 1 - 100 = 41.
    EXPECT_EQ(caption->height, 122 + kHeight - 1 - kHeaderTop);
    // DATE is emptied and not removed, so the elements after it keep their indices.
    EXPECT_TRUE(page.texts[1]->value().isEmpty());
}

TEST_F(FindHeader, JoinedCaptionSpansBothWords) {
    Page page;
    addWords(m_context.dates, page,
             concat({{word(u"DATE", kHeaderTop, 10), word(u"POSTED", kHeaderTop + 3, 210)},
                     row(kHeaderTop, {u"Description", u"Amount"}, 410),
                     dataRow()}));
    // Saved before the call, since joining the words may change or empty this one.
    const int postedRight = page.texts[1]->right();
    const int postedBottom = page.texts[1]->bottom();
    CompleteTable table(m_context);
    int ifirst = 0;
    ASSERT_TRUE(findHeaderAt(page, table, ifirst));
    const TextElement* caption = table.header.texts.front();
    // Both sizes are measured from the corner of DATE, at left 10 and top 100.
    EXPECT_EQ(caption->width, postedRight - 10);
    // POSTED lies 3 pixels lower, so its bottom edge and not that of DATE sets the height.
    EXPECT_EQ(caption->height, postedBottom - kHeaderTop);
}

TEST_F(FindHeader, MergedDescriptionEmptiesTheSecondWord) {
    Page page;
    addWords(m_context.dates, page,
             concat({row(kHeaderTop, {u"Date", u"Description", u"Memo", u"Amount"}), dataRow()}));
    CompleteTable table(m_context);
    int ifirst = 0;
    ASSERT_TRUE(findHeaderAt(page, table, ifirst));
    // Description keeps its element. Memo is emptied but stays on the page, so Amount is still at
    // index 3.
    EXPECT_EQ(table.header.texts[1], page.texts[1].get());
    EXPECT_TRUE(page.texts[2]->value().isEmpty());
    // The new name shows on the page as well, because header and page share the element.
    EXPECT_EQ(page.texts[3]->value(), QStringLiteral("AMOUNT"));
}

TEST_F(FindHeader, AccentedTailWidensTheWordAndLeavesThePage) {
    Page page;
    // "Descripci" has 9 characters and covers 210 to 300, and the tail starts right there, so the
    // two touch.
    addWords(m_context.dates, page,
             concat({{word(u"Date", kHeaderTop, 10), word(u"Descripci", kHeaderTop, 210),
                      word(u"\u00f3n", kHeaderTop, 300), word(u"Amount", kHeaderTop, 410)},
                     dataRow()}));
    // Saved now, because the tail is gone from the page after the call and index 2 is then another
    // element.
    const int tailRight = page.texts[2]->right();
    const std::size_t count = page.texts.size();
    CompleteTable table(m_context);
    int ifirst = 0;
    ASSERT_TRUE(findHeaderAt(page, table, ifirst));
    EXPECT_EQ(page.texts.size(), count - 1);
    // The tail is not added to the text; just the box of the word grows to the tail's right edge.
    EXPECT_EQ(page.texts[1]->value(), QStringLiteral("Descripci"));
    EXPECT_EQ(page.texts[1]->width, tailRight - 210);
}

TEST_F(FindHeader, AddedDescriptionStandsRightOfTheFirstCaption) {
    Page page;
    addWords(m_context.dates, page,
             concat({row(kHeaderTop, {u"Date", u"Amount", u"Balance"}), dataRow()}));
    CompleteTable table(m_context);
    // Without this flag the same three captions give no header, as DateAmountBalanceIsIncomplete
    // shows.
    table.skip = true;
    int ifirst = 0;
    ASSERT_TRUE(findHeaderAt(page, table, ifirst));
    // The three captions of the page and the added one.
    ASSERT_EQ(table.header.texts.size(), 4U);
    const TextElement& date = *table.header.texts[0];
    const TextElement& description = *table.header.texts[1];
    EXPECT_EQ(description.value(), QStringLiteral("Description"));
    // The added caption has no printed word behind it, so it takes its place and size from Date:
    // the same top, width and height, one pixel past its right edge.
    EXPECT_EQ(description.left, date.right() + 1);
    EXPECT_EQ(description.top, date.top);
    EXPECT_EQ(description.width, date.width);
    EXPECT_EQ(description.height, date.height);
    // The added caption is held apart from the page, so a walk over the page's elements does not
    // meet it.
    for (const auto& element : page.texts)
        EXPECT_NE(element.get(), &description);
}

TEST_F(FindHeader, EarlierMoneyColumnsStayWhenTheHeaderIsComplete) {
    Page page;
    addWords(m_context.dates, page,
             concat({row(kHeaderTop, {u"Date", u"Description", u"Amount"}), dataRow()}));
    CompleteTable table(m_context);
    // Stands for a money column kept from an earlier search; it is no element of this page.
    TextElement debit(m_context.dates, QStringLiteral("Withdrawals"), 50, 10, kHeight, 110);
    table.debitColumn = &debit;
    int ifirst = 0;
    ASSERT_TRUE(findHeaderAt(page, table, ifirst));
    // The new header has an Amount but no debit caption of its own, and the earlier column is not
    // cleared.
    EXPECT_EQ(table.debitColumn, &debit);
    EXPECT_EQ(table.creditColumn, nullptr);
}

TEST_F(FindHeader, StartOutsideThePageFindsNothing) {
    Page page;
    addWords(m_context.dates, page, row(kHeaderTop, {u"Date", u"Description", u"Amount"}));
    CompleteTable table(m_context);
    // The page has the indices 0 to 2. The test calls findHeader directly and passes no element,
    // because findHeaderAt would read past the end of the page.
    int ifirst = 5;
    PDFStatementParser parser(m_context);
    EXPECT_FALSE(parser.findHeader(page, table, nullptr, ifirst));
    EXPECT_EQ(ifirst, 5);
    EXPECT_TRUE(table.header.texts.empty());
}

TEST_F(FindHeader, LastElementOfThePageIsNeverACaption) {
    Page page;
    // No data row follows here, so Amount is the last element and is left out; Date and
    // Description alone make no header.
    addWords(m_context.dates, page, row(kHeaderTop, {u"Date", u"Description", u"Amount"}));
    CompleteTable table(m_context);
    int ifirst = 0;
    EXPECT_FALSE(findHeaderAt(page, table, ifirst));
    EXPECT_TRUE(table.header.texts.empty());
    // A failed search leaves the index alone, so the caller still stands at the element it started
    // from.
    EXPECT_EQ(ifirst, 0);
}

} // namespace

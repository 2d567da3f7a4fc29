/*
 * Pins the tab-separated text that IIFParser writes, from single fields up to whole saved files.
 * Builder functions create transactions in the fixture's account registry, tables pair them with a
 * target and the exact lines expected, and the golden rows compare saved files byte for byte with
 * stored ones. The target number decides the column layout, the default type and the signs. The
 * last file tests treat saving as one step that either replaces the output completely or reports
 * failure and leaves what was there.
 */
#include "iif_writer.h"

#include "file_size_limit.h"
#include "model_fixture.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "qt_printers.h"
#include "transaction_ptr.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace kelvrik;

namespace {

// Counts from 1899-12-30, so 31 January 2018 gives 43131. It uses QDate alone, so the dates the
// tests set do not depend on DayNumber.
double day(int year, int month, int dayOfMonth) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, dayOfMonth)));
}

// An empty table gives an empty list, which is how a row says that nothing is written.
QStringList toLines(const std::vector<const char*>& lines) {
    QStringList result;
    for (const char* line : lines)
        result.append(QString::fromUtf8(line));
    return result;
}

// --- small operations ------------------------------------------------------------------------

TEST(IIFWriter, TargetsInTheirIndexOrder) {
    // The position in this list is the target number that the other functions take, so reordering
    // it would give an entry the layout of another.
    EXPECT_EQ(IIFParser::getIIFTargets(),
              (QStringList{QStringLiteral("Transactions"), QStringLiteral("Donations"),
                           QStringLiteral("Bills")}));
    EXPECT_EQ(IIFParser::getIIFTargets().indexOf(QStringLiteral("Donations")),
              IIFParser::kTargetDonations);
    EXPECT_EQ(IIFParser::getIIFTargets().indexOf(QStringLiteral("Bills")), IIFParser::kTargetBills);
}

// Quotes inside the text are neither doubled nor escaped, and a null text still gives a pair of
// quotes instead of an empty field.
TEST(IIFWriter, QuoteAddsQuotesAndEscapesNothing) {
    EXPECT_EQ(IIFParser::quoteIIF(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(IIFParser::quoteIIF(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"hi\"\""));
}

// Each square bracket becomes one dash, so the length stays the same, while round and curly
// brackets pass through.
TEST(IIFWriter, BracketsBecomeDashes) {
    EXPECT_EQ(IIFParser::replaceBrackets(QStringLiteral("[a]b[[")), QStringLiteral("-a-b--"));
    EXPECT_EQ(IIFParser::replaceBrackets(QStringLiteral("(x){y}")), QStringLiteral("(x){y}"));
}

struct JoinRow {
    const char* name;
    std::vector<const char*> fields;
    const char* expected;
};

class JoinFields : public ::testing::TestWithParam<JoinRow> {};

TEST_P(JoinFields, KeepsEveryFieldOnOneLine) {
    // The line put in first shows that joinIIFFields appends to the list. The size check also
    // shows that a row without fields still adds one line, an empty one.
    QStringList lines{QStringLiteral("before")};
    IIFParser::joinIIFFields(toLines(GetParam().fields), lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QString::fromUtf8(GetParam().expected));
}

// A tab or line break inside a field would split it in the file, so tabs are dropped and breaks
// become spaces. CR LF counts as one break, but LF CR counts as two and leaves two spaces. A field
// that holds just a tab becomes empty and keeps its separator: "x\ty" and "\t" join to "xy\t".
const JoinRow kJoinRows[] = {
    {"tabs_between_fields", {"a", "b", "c"}, "a\tb\tc"},
    {"tab_inside_dropped", {"x\ty", "\t"}, "xy\t"},
    {"crlf_one_space", {"two\r\nlines"}, "two lines"},
    {"lone_cr_and_lf", {"a\rb\nc"}, "a b c"},
    {"lf_cr_two_spaces", {"a\n\rb"}, "a  b"},
    {"empty_fields_kept", {"", "", ""}, "\t\t"},
    {"no_fields", {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Model, JoinFields, ::testing::ValuesIn(kJoinRows), rowName<JoinRow>);

struct AmountTextRow {
    const char* name;
    double value;
    char16_t separator;
    const char* expected;
};

class AmountText : public ::testing::TestWithParam<AmountTextRow> {};

TEST_P(AmountText, TwoDecimalsAndASignOnlyWhenNotZero) {
    const AmountTextRow& row = GetParam();
    EXPECT_EQ(IIFParser::formatIIFAmount(row.value, QChar(row.separator)),
              QString::fromUtf8(row.expected));
}

// Amounts a rounding error away from whole cents, as sums and products leave them, give those
// cents, across the sizes where the short reading and the full one meet.
TEST(AmountText, NearlyWholeCentsGiveThoseCents) {
    // Builds the expected text from whole cents with integer arithmetic, so it brings in no
    // rounding of its own. The sign is taken off first because -4550 % 100 is -50, which would put
    // a second minus after the separator. With a comma, -4550 gives the sign, 45, the comma and
    // 50; 7 cents are padded to 0,07.
    const auto expected = [](std::int64_t cents, QChar separator) {
        const std::int64_t size = cents < 0 ? -cents : cents;
        return QStringLiteral("%1%2%3%4")
            .arg(cents < 0 ? QStringLiteral("-") : QString())
            .arg(size / 100)
            .arg(separator)
            .arg(size % 100, 2, 10, QChar(u'0'));
    };
    for (const std::int64_t cents :
         {std::int64_t(1), std::int64_t(7), std::int64_t(99), std::int64_t(12345),
          std::int64_t(99999999), std::int64_t(99999999999), std::int64_t(100000000000),
          std::int64_t(123456789012), std::int64_t(-1), std::int64_t(-4550),
          std::int64_t(-99999999999)}) {
        const double exact = double(cents) / 100;
        // The noise stays far below half a cent, so the nearest cent is still the one the loop
        // started from. Near 1000000000 neighbouring doubles are about 1e-7 apart, so there the
        // noise is lost in the addition and the plain quotient is tested.
        for (const double noise : {0.0, 1e-12, -1e-12, 4e-9, -4e-9}) {
            const double value = exact + noise;
            EXPECT_EQ(IIFParser::formatIIFAmount(value, QChar(u',')), expected(cents, u','))
                << cents << " + " << noise;
        }
    }
    // Here the rounding error comes from a real sum. Each amount is split into a third and the
    // rest: -100000 cents become -333.33 and -666.67, and their sum must still read -1000.00.
    for (int cents = -100000; cents <= 100000; cents += 37) {
        const double sum = double(cents / 3) / 100 + double(cents - cents / 3) / 100;
        EXPECT_EQ(IIFParser::formatIIFAmount(sum, QChar(u'.')), expected(cents, u'.')) << cents;
    }
}

// Rounding follows the decimal text of a number and not its binary value: 1.005 is stored slightly
// below that, yet gives 1.01. Halves go away from zero, so -0.005 gives -0.01. The sign depends on
// the rounded cents, so -0.0049 gives 0.00 without a minus. A value that is not a number is
// written as 0.00.
const AmountTextRow kAmountTextRows[] = {
    {"zero", 0.0, u'.', "0.00"},
    {"negative_zero", -0.0, u'.', "0.00"},
    {"negative", -25.5, u'.', "-25.50"},
    {"positive", 25.5, u'.', "25.50"},
    {"tiny_negative_is_zero", -0.001, u'.', "0.00"},
    {"just_below_half_cent", -0.0049, u'.', "0.00"},
    {"half_cent_away_from_zero", -0.005, u'.', "-0.01"},
    {"positive_half_cent", 0.005, u'.', "0.01"},
    {"reads_as_written", 1.005, u'.', "1.01"},
    {"another_binary_tie", 2.675, u'.', "2.68"},
    {"sum_noise", 0.1 + 0.2, u'.', "0.30"},
    {"no_thousands_separator", 1234567.891, u'.', "1234567.89"},
    {"below_one", 0.07, u'.', "0.07"},
    {"decimal_comma", -25.5, u',', "-25,50"},
    {"large", 1e20, u'.', "100000000000000000000.00"},
    {"not_a_number", std::numeric_limits<double>::quiet_NaN(), u'.', "0.00"},
};

INSTANTIATE_TEST_SUITE_P(Model, AmountText, ::testing::ValuesIn(kAmountTextRows),
                         rowName<AmountTextRow>);

// Formatting 0 writes 1899-12-30, unlike DayNumber::toDate, which gives an invalid date for 0.
TEST_F(ModelTest, DateUsesThePatternOfTheSettings) {
    // The added 0.5 is noon: the time of day is dropped, and the date must not round up to 1
    // February.
    EXPECT_EQ(IIFParser::formatIIFDate(m_context.iif, day(2018, 1, 31) + 0.5),
              QStringLiteral("01/31/2018"));
    m_context.iif.dateFormat = QStringLiteral("YYYY\"-\"MM\"-\"DD");
    EXPECT_EQ(IIFParser::formatIIFDate(m_context.iif, day(2018, 1, 31)),
              QStringLiteral("2018-01-31"));
    // No date is the first day of the day numbers.
    EXPECT_EQ(IIFParser::formatIIFDate(m_context.iif, 0), QStringLiteral("1899-12-30"));
}

// --- headers ---------------------------------------------------------------------------------

struct HeaderRow {
    const char* name;
    // A plain int, because rows also pass numbers that name no target.
    int target;
    std::vector<const char*> expected;
};

class Header : public ::testing::TestWithParam<HeaderRow> {};

TEST_P(Header, MatchesTheTarget) {
    QStringList lines;
    IIFParser::addIIFHeader(lines, GetParam().target);
    EXPECT_EQ(lines, toLines(GetParam().expected));
}

// Transactions and bills share these two lines, and the header-only file test uses them again.
// They differ in one column besides the tag: TRNS has NAME where SPL has CLASS. The column names
// give the order in which the fields of the transaction lines are expected.
const char* const kShortTrns = "!TRNS\tDATE\tTRNSTYPE\tACCNT\tDOCNUM\tNAME\tAMOUNT\tMEMO";
const char* const kShortSpl = "!SPL\tDATE\tTRNSTYPE\tACCNT\tDOCNUM\tCLASS\tAMOUNT\tMEMO";

// Donations has longer lines of its own, with the type before the date. A number outside 0 to 2
// adds no header at all, not even !ENDTRNS, whereas transactionToIIF still writes ENDTRNS for such
// a number.
const HeaderRow kHeaderRows[] = {
    {"transactions", 0, {kShortTrns, kShortSpl, "!ENDTRNS"}},
    {"donations",
     1,
     {"!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\tTOPRINT\tADDR1\t"
      "ADDR2\tADDR3\tADDR4\tDUEDATE\tTERMS\tPAID\tPAYMETH\tSHIPDATE\tPONUM\tNAMEISTAXABLE",
      "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\tPRICE\tINVITEM\t"
      "PAYMETH\tTAXABLE\tEXTRA",
      "!ENDTRNS"}},
    {"bills", 2, {kShortTrns, kShortSpl, "!ENDTRNS"}},
    {"unknown_target", 3, {}},
    {"negative_target", -1, {}},
};

INSTANTIATE_TEST_SUITE_P(Model, Header, ::testing::ValuesIn(kHeaderRows), rowName<HeaderRow>);

// --- transaction lines -----------------------------------------------------------------------

// -25.5 on 31 January 2018, payee mapped to "Shell [Main]", check 101, memo "Fuel", in an
// account without a name.
ParsedTransaction* fuelPurchase(AccountRegistry& accounts) {
    // The account gets no name, so the rows built on this transaction expect Bank in the account
    // column.
    ParsedTransaction* t = ParsedTransaction::create(ParsedAccount::create(accounts));
    t->setDate(day(2018, 1, 31));
    t->setAmount(-25.5);
    t->setPayee(QStringLiteral("Shell"));
    // This is the name the lines carry, as Shell -Main- once the brackets are replaced. The plain
    // payee set above must not be written.
    t->setMappedPayee(QStringLiteral("Shell [Main]"));
    t->setCheckNum(QStringLiteral("101"));
    t->setMemo(QStringLiteral("Fuel"));
    return t;
}

// Builds a split parent of -25.50 with parts of -10 and -15.50 that add up to it. Parts are
// transactions in the same account, marked as split parts and listed in the parent's split(),
// whose order is the order of the SPL lines. The second part has no category or class, so its line
// shows the fallback to Expenses and an empty class.
ParsedTransaction* splitPurchase(AccountRegistry& accounts) {
    ParsedAccount* account = ParsedAccount::create(accounts);
    ParsedTransaction* parent = ParsedTransaction::create(account);
    parent->setDate(day(2018, 2, 3));
    parent->setAmount(-25.5);
    parent->setCheckNum(QStringLiteral("102"));
    parent->setMappedPayee(QStringLiteral("Hardware"));
    parent->setMemo(QStringLiteral("Store run"));
    // Donations writes a single SPL line from the parent itself, and there this category does
    // appear. For the other targets the categories of the parts are written instead.
    parent->setMappedCategory(QStringLiteral("Ignored for parts"));
    // For transactions and bills this flag makes the SPL lines come from the parts, so a parent
    // flagged this way but without parts gets a TRNS line and ENDTRNS with nothing between them.
    parent->setSplitParent(true);
    const struct {
        double amount;
        const char* category;
        const char* rawClass;
        const char* memo;
    } parts[] = {{-10, "Supplies", "Ops", "Nails"}, {-15.5, "", "", "Paint"}};
    for (const auto& partRow : parts) {
        ParsedTransaction* part = ParsedTransaction::create(account);
        part->setSplitPart(true);
        part->setDate(day(2019, 5, 5)); // not written: lines take the parent's date
        part->setCheckNum(QStringLiteral("999"));
        // No plain amount is set on a part, so the 10.00 expected for the first one has to come
        // from this split amount with its sign turned.
        part->setSplitAmount(partRow.amount);
        part->setMappedCategory(QString::fromUtf8(partRow.category));
        part->setRawClass(QString::fromUtf8(partRow.rawClass));
        part->setMemo(QString::fromUtf8(partRow.memo));
        parent->split().append(part);
    }
    return parent;
}

// One row is a transaction builder, a target and the lines expected. The table is filled before a
// fixture exists, so it holds functions that get the registry of the running test, not ready-made
// transactions. Lambdas fit these pointers as long as they capture nothing. A null adjustSettings
// leaves the fixture's settings as they are.
struct LinesRow {
    const char* name;
    ParsedTransaction* (*build)(AccountRegistry& accounts);
    int target;
    void (*adjustSettings)(IIFParser::Settings&);
    std::vector<const char*> expected;
};

class TransactionLines : public ModelTestWithParam<LinesRow> {};

TEST_P(TransactionLines, FollowTheTargetLayout) {
    const LinesRow& row = GetParam();
    if (row.adjustSettings)
        row.adjustSettings(m_context.iif);
    const ParsedTransaction* t = row.build(m_context.accounts);
    // The line already present must stay first, because transactionToIIF appends. For a split part
    // it must remain the only line, without even an ENDTRNS.
    QStringList lines{QStringLiteral("kept")};
    IIFParser::transactionToIIF(m_context.iif, lines, *t, row.target);
    QStringList expected = toLines(row.expected);
    expected.prepend(QStringLiteral("kept"));
    EXPECT_EQ(lines, expected);
}

// For target 0 the TRNS line carries the amount as it is and the SPL line carries it with the
// opposite sign. Target 2 turns both, so -25.50 becomes 25.50 on TRNS and -25.50 on SPL. Amounts
// stand without quotes, while texts and dates in these two layouts have them.
const LinesRow kLinesRows[] = {
    {"transactions_example",
     fuelPurchase,
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t-25.50\t"
      "\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Expenses\"\t\"101\"\t\"\"\t25.50\t\"Fuel\"",
      "ENDTRNS"}},
    {"bills_turn_the_signs",
     fuelPurchase,
     2,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"BILL\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t25.50\t\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"BILL\"\t\"Expenses\"\t\"101\"\t\"\"\t-25.50\t\"Fuel\"", "ENDTRNS"}},
    {"explicit_type_transactions",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // An explicit type replaces GENERAL LEDGER on the TRNS line alone; the type on the SPL
         // line becomes empty instead of repeating it.
         t->setIIFType(QStringLiteral("CHECK"));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"CHECK\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t-25.50\t\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"\"\t\"Expenses\"\t\"101\"\t\"\"\t25.50\t\"Fuel\"", "ENDTRNS"}},
    {"explicit_type_bills",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // The signs follow the target and not the type, so a CHECK written as a bill still shows
         // 25.50 on TRNS.
         t->setIIFType(QStringLiteral("CHECK"));
         return t;
     },
     2,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"CHECK\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t25.50\t\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"\"\t\"Expenses\"\t\"101\"\t\"\"\t-25.50\t\"Fuel\"", "ENDTRNS"}},
    {"split_parent_writes_its_parts",
     splitPurchase,
     0,
     nullptr,
     {"TRNS\t\"02/03/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"102\"\t\"Hardware\"\t-25.50\t"
      "\"Store run\"",
      "SPL\t\"02/03/2018\"\t\"GENERAL LEDGER\"\t\"Supplies\"\t\"102\"\t\"Ops\"\t10.00\t\"Nails\"",
      "SPL\t\"02/03/2018\"\t\"GENERAL LEDGER\"\t\"Expenses\"\t\"102\"\t\"\"\t15.50\t\"Paint\"",
      "ENDTRNS"}},
    {"split_part_writes_nothing",
     [](AccountRegistry& accounts) { return splitPurchase(accounts)->split().first(); },
     0,
     nullptr,
     {}},
    {"split_part_writes_nothing_for_donations",
     [](AccountRegistry& accounts) { return splitPurchase(accounts)->split().first(); },
     1,
     nullptr,
     {}},
    {"part_with_own_type_and_tag",
     [](AccountRegistry& accounts) {
         ParsedTransaction* parent = splitPurchase(accounts);
         // A type on one part empties the type of that part's SPL line. The TRNS line and the
         // other part keep BILL.
         parent->split().first()->setIIFType(QStringLiteral("CHECK"));
         // This part has no class, so its tag fills the class column, and the comma and space
         // become a space and a slash: Home /Garden.
         parent->split().last()->setRawTag(QStringLiteral("Home, Garden"));
         return parent;
     },
     2,
     nullptr,
     {"TRNS\t\"02/03/2018\"\t\"BILL\"\t\"Bank\"\t\"102\"\t\"Hardware\"\t25.50\t\"Store run\"",
      "SPL\t\"02/03/2018\"\t\"\"\t\"Supplies\"\t\"102\"\t\"Ops\"\t-10.00\t\"Nails\"",
      "SPL\t\"02/03/2018\"\t\"BILL\"\t\"Expenses\"\t\"102\"\t\"Home /Garden\"\t-15.50\t\"Paint\"",
      "ENDTRNS"}},
    {"split_parent_without_parts",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         t->setSplitParent(true);
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t-25.50\t"
      "\"Fuel\"",
      "ENDTRNS"}},
    {"blank_mapped_category_counts_as_none",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // Blanks alone count as no category, so the line falls back to Expenses, as the amount is
         // negative.
         t->setMappedCategory(QStringLiteral("   "));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t-25.50\t"
      "\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Expenses\"\t\"101\"\t\"\"\t25.50\t\"Fuel\"",
      "ENDTRNS"}},
    {"mapped_category_untrimmed_without_brackets",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // Blanks matter for deciding whether there is a category, but they are not cut off: the
         // outer spaces stay in the output and just the brackets change.
         t->setMappedCategory(QStringLiteral(" Auto [Fuel] "));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t-25.50\t"
      "\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\" Auto -Fuel- \"\t\"101\"\t\"\"\t25.50\t\"Fuel\"",
      "ENDTRNS"}},
    {"positive_amount_goes_to_income",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // Without a category the sign picks the account: an amount above zero goes to Income,
         // zero and below to Expenses.
         t->setAmount(40);
         // The class goes through the same bracket replacement as the payee and the category.
         t->setRawClass(QStringLiteral("[Sales]"));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t40.00\t"
      "\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Income\"\t\"101\"\t\"-Sales-\"\t-40.00\t\"Fuel\"",
      "ENDTRNS"}},
    {"zero_amount_goes_to_expenses",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // Turning the sign of zero gives a negative zero in floating point, yet both lines must
         // read 0.00 without a minus.
         t->setAmount(0);
         return t;
     },
     2,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"BILL\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t0.00\t\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"BILL\"\t\"Expenses\"\t\"101\"\t\"\"\t0.00\t\"Fuel\"", "ENDTRNS"}},
    {"tab_dropped_and_quote_kept",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // The inner quotes stay as they are, so the payee field ends in two quotes: its own and
         // the closing one of the field.
         t->setMappedPayee(QStringLiteral("Joe's \"Best\""));
         // Left in place, this tab would start a new column, so it is dropped and the memo reads
         // Fuel.
         t->setMemo(QStringLiteral("Fu\tel"));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Joe's \"Best\"\"\t-25.50\t"
      "\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Expenses\"\t\"101\"\t\"\"\t25.50\t\"Fuel\"",
      "ENDTRNS"}},
    {"line_break_in_memo",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // A line break would cut the record in two. CR LF becomes one space, on TRNS and on SPL,
         // as both lines carry the memo.
         t->setMemo(QStringLiteral("Fuel\r\nand snacks"));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Bank\"\t\"101\"\t\"Shell -Main-\"\t-25.50\t"
      "\"Fuel and snacks\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Expenses\"\t\"101\"\t\"\"\t25.50\t"
      "\"Fuel and snacks\"",
      "ENDTRNS"}},
    {"account_final_name",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         t->account()->setAccountName(QStringLiteral("Visa"));
         // When both names are set, the target account name is the one written, so Visa must not
         // appear.
         t->account()->setTargetAccountName(QStringLiteral("Company Visa"));
         return t;
     },
     0,
     nullptr,
     {"TRNS\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Company Visa\"\t\"101\"\t\"Shell -Main-\"\t"
      "-25.50\t\"Fuel\"",
      "SPL\t\"01/31/2018\"\t\"GENERAL LEDGER\"\t\"Expenses\"\t\"101\"\t\"\"\t25.50\t\"Fuel\"",
      "ENDTRNS"}},
    {"no_account_and_other_settings",
     [](AccountRegistry& accounts) {
         // Created from the registry without a ParsedAccount, so the account column takes
         // defaultBankAccount from the settings and the text Default does not show up. The check
         // number, payee and memo are left unset and come out as empty quotes.
         ParsedTransaction* t =
             ParsedTransaction::create(accounts, QStringLiteral("Default"), QString());
         t->setDate(day(2018, 1, 31));
         t->setAmount(1234.5);
         return t;
     },
     0,
     [](IIFParser::Settings& s) {
         s.dateFormat = QStringLiteral("MM\"/\"DD\"'\"YYYY");
         // The separator reaches both amounts, 1234,50 and -1234,50, and the thousands stay
         // ungrouped.
         s.decimalSeparator = u',';
         s.defaultBankAccount = QStringLiteral("Checking");
         // The blank at the end is expected in the output, as this account name is not trimmed.
         s.incomeAccount = QStringLiteral("Other Income ");
     },
     {"TRNS\t\"01/31'2018\"\t\"GENERAL LEDGER\"\t\"Checking\"\t\"\"\t\"\"\t1234,50\t\"\"",
      "SPL\t\"01/31'2018\"\t\"GENERAL LEDGER\"\t\"Other Income \"\t\"\"\t\"\"\t-1234,50\t\"\"",
      "ENDTRNS"}},
    {"donations_example",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         t->setRawClass(QStringLiteral("Outreach"));
         // The donations SPL line differs from TRNS in more than its tag. Its date has no quotes,
         // and the PRICE column repeats the amount with its original sign, -25.50, while AMOUNT
         // holds the turned 25.50. The item follows in INVITEM. On TRNS the one date fills three
         // columns: DATE, DUEDATE and SHIPDATE.
         t->setInvItem(QStringLiteral("Gift"));
         return t;
     },
     1,
     nullptr,
     {"TRNS\t\"CASH SALE\"\t\"01/31/2018\"\t\"Bank\"\t\"Shell -Main-\"\t\"Outreach\"\t-25.50\t"
      "\"101\"\t\"Fuel\"\tN\tN\t\"\"\t\"\"\t\"\"\t\"\"\t\"01/31/2018\"\t\"\"\t\"\"\t\"\"\t"
      "\"01/31/2018\"\t\"\"\tN",
      "SPL\t\"CASH SALE\"\t01/31/2018\t\"Expenses\"\t\"Shell -Main-\"\t\"Outreach\"\t25.50\t"
      "\"101\"\t\"Fuel\"\tN\t-25.50\t\"Gift\"\t\"\"\t\"N\"\t\"\"",
      "ENDTRNS"}},
    {"donations_split_parent_one_spl_line",
     splitPurchase,
     1,
     nullptr,
     {"TRNS\t\"CASH SALE\"\t\"02/03/2018\"\t\"Bank\"\t\"Hardware\"\t\"\"\t-25.50\t\"102\"\t"
      "\"Store run\"\tN\tN\t\"\"\t\"\"\t\"\"\t\"\"\t\"02/03/2018\"\t\"\"\t\"\"\t\"\"\t"
      "\"02/03/2018\"\t\"\"\tN",
      "SPL\t\"CASH SALE\"\t02/03/2018\t\"Ignored for parts\"\t\"Hardware\"\t\"\"\t25.50\t\"102\"\t"
      "\"Store run\"\tN\t-25.50\t\"\"\t\"\"\t\"N\"\t\"\"",
      "ENDTRNS"}},
    {"donations_explicit_type_on_both_lines",
     [](AccountRegistry& accounts) {
         ParsedTransaction* t = fuelPurchase(accounts);
         // In this layout the explicit type stands on the SPL line too, where the other two
         // targets leave it empty.
         t->setIIFType(QStringLiteral("CHECK"));
         // Above zero, so SPL goes to Income with -10.00, while PRICE keeps 10.00.
         t->setAmount(10);
         return t;
     },
     1,
     nullptr,
     {"TRNS\t\"CHECK\"\t\"01/31/2018\"\t\"Bank\"\t\"Shell -Main-\"\t\"\"\t10.00\t\"101\"\t"
      "\"Fuel\"\tN\tN\t\"\"\t\"\"\t\"\"\t\"\"\t\"01/31/2018\"\t\"\"\t\"\"\t\"\"\t\"01/31/2018\"\t"
      "\"\"\tN",
      "SPL\t\"CHECK\"\t01/31/2018\t\"Income\"\t\"Shell -Main-\"\t\"\"\t-10.00\t\"101\"\t"
      "\"Fuel\"\tN\t10.00\t\"\"\t\"\"\t\"N\"\t\"\"",
      "ENDTRNS"}},
    {"unknown_target_only_end_line", fuelPurchase, 3, nullptr, {"ENDTRNS"}},
    {"negative_target_only_end_line", fuelPurchase, -1, nullptr, {"ENDTRNS"}},
};

INSTANTIATE_TEST_SUITE_P(Model, TransactionLines, ::testing::ValuesIn(kLinesRows),
                         rowName<LinesRow>);

// --- whole files -----------------------------------------------------------------------------

QByteArray readFile(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened gives a text with its name, so a missing golden file fails the
    // comparison with a readable reason and is not taken for an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(cannot read ") + fileName.toUtf8() + ')';
    // Opened without QIODevice::Text, so line endings arrive unchanged and CR LF can be told from
    // LF.
    return file.readAll();
}

// The transactions of the golden files, in preview order; split parts come along as the
// preview lists them and write nothing of their own.
QList<ParsedTransaction*> goldenTransactions(AccountRegistry& accounts) {
    // The stored files hold the text of this list for three targets, so changing a value that gets
    // written means changing those files as well.
    QList<ParsedTransaction*> list;
    list.append(fuelPurchase(accounts));

    ParsedAccount* checking = ParsedAccount::create(accounts, QStringLiteral("statement.qfx"));
    // With both names set, this account complements the nameless one of fuelPurchase.
    checking->setAccountName(QStringLiteral("Checking"));
    checking->setTargetAccountName(QStringLiteral("Business Checking"));

    ParsedTransaction* deposit = ParsedTransaction::create(checking);
    deposit->setDate(day(2018, 2, 1));
    deposit->setAmount(1200);
    // The bytes of the accented letters and the euro sign come from the code page in the settings,
    // so the golden files depend on that setting too.
    deposit->setPayee(QString::fromUtf8("Caf\u00e9 \u00dcn\u00efon \u20ac"));
    deposit->setMemo(QStringLiteral("Deposit\tweekly"));
    deposit->setRawClass(QStringLiteral("Sales"));
    deposit->setInvItem(QStringLiteral("Gift"));
    list.append(deposit);

    ParsedTransaction* parent = ParsedTransaction::create(checking);
    parent->setDate(day(2018, 2, 3));
    parent->setAmount(-25.5);
    parent->setCheckNum(QStringLiteral("102"));
    parent->setPayee(QStringLiteral("Hardware"));
    parent->setMemo(QStringLiteral("Store run"));
    parent->setSplitParent(true);
    list.append(parent);
    ParsedTransaction* nails = ParsedTransaction::create(checking);
    // The parts here get no date or check number, since their lines take both from the parent.
    nails->setSplitPart(true);
    nails->setSplitAmount(-10);
    nails->setMappedCategory(QStringLiteral("Supplies [Office]"));
    nails->setRawClass(QStringLiteral("Ops"));
    nails->setMemo(QStringLiteral("Nails"));
    ParsedTransaction* paint = ParsedTransaction::create(checking);
    paint->setSplitPart(true);
    paint->setSplitAmount(-15.5);
    paint->setRawTag(QStringLiteral("Home, Garden"));
    paint->setMemo(QStringLiteral("Paint"));
    // This links the parts to their parent, which is what gives them SPL lines. Adding them to the
    // list as well, just below, makes saveIIFFile meet each part a second time, and that must add
    // no lines.
    parent->split() = {nails, paint};
    list.append(nails);
    list.append(paint);

    ParsedTransaction* check = ParsedTransaction::create(checking);
    check->setDate(day(2018, 2, 4));
    // A fraction of a cent, which is rounded to 3.33 in the file.
    check->setAmount(-3.333);
    check->setIIFType(QStringLiteral("CHECK"));
    check->setCheckNum(QStringLiteral("103"));
    check->setPayee(QStringLiteral("Corner [Shop]\r\nLtd"));
    check->setMappedCategory(QStringLiteral("  "));
    list.append(check);
    return list;
}

struct GoldenRow {
    const char* name;
    int target;
    const char* goldenFile;
};

class GoldenFile : public ModelTestWithParam<GoldenRow> {};

TEST_P(GoldenFile, SavedFileMatchesByteForByte) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString output = folder.filePath(QStringLiteral("out.iif"));
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output,
                                       goldenTransactions(m_context.accounts), GetParam().target));
    // KELVRIK_TEST_DATA_DIR has to be defined as a string literal, because it is joined with
    // "/iif/" at compile time.
    const QByteArray expected =
        readFile(QStringLiteral(KELVRIK_TEST_DATA_DIR "/iif/") + GetParam().goldenFile);
    const QByteArray written = readFile(output);
    EXPECT_EQ(written, expected) << "written:\n" << written.toStdString();
}

const GoldenRow kGoldenRows[] = {
    {"transactions", IIFParser::kTargetTransactions, "transactions.iif"},
    {"donations", IIFParser::kTargetDonations, "donations.iif"},
    {"bills", IIFParser::kTargetBills, "bills.iif"},
};

INSTANTIATE_TEST_SUITE_P(Model, GoldenFile, ::testing::ValuesIn(kGoldenRows), rowName<GoldenRow>);

using SaveIIFFile = ModelTest;

TEST_F(SaveIIFFile, WithoutTransactionsWritesTheHeaderOnly) {
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("empty.iif"));
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {}, IIFParser::kTargetBills));
    // The last line ends in CR LF as well, and nothing follows it.
    EXPECT_EQ(readFile(output), QByteArray(kShortTrns) + "\r\n" + kShortSpl + "\r\n!ENDTRNS\r\n");

    // 7 names no target, yet the save succeeds: it replaces the header written above with an empty
    // file.
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {}, 7));
    EXPECT_EQ(readFile(output), QByteArray());
}

TEST_F(SaveIIFFile, Utf8CodePageWritesUtf8WithoutMark) {
    m_context.iif.codePage = QStringLiteral("UTF-8");
    ParsedTransaction* t = fuelPurchase(m_context.accounts);
    t->setMappedPayee(QString::fromUtf8("\u0141\u00f3d\u017a \u20ac"));
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("utf8.iif"));
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {t}, IIFParser::kTargetTransactions));
    const QByteArray written = readFile(output);
    // A file that starts right at !TRNS has no byte order mark.
    EXPECT_TRUE(written.startsWith("!TRNS\t"));
    // The literal is cut before the d because that letter is a hex digit and would otherwise be
    // read as part of the escape \xb3.
    EXPECT_TRUE(written.contains("\t\"\xc5\x81\xc3\xb3"
                                 "d\xc5\xba \xe2\x82\xac\"\t"));
}

TEST_F(SaveIIFFile, ReplacesAnExistingFile) {
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out.iif"));
    {
        // The inner block closes this file, and so flushes it, before saveIIFFile works on the
        // same path.
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the new header, so old bytes left past the new end would show up as x, a
        // letter the header does not contain.
        old.write(QByteArray(5000, 'x'));
    }
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {}, IIFParser::kTargetTransactions));
    EXPECT_TRUE(readFile(output).startsWith("!TRNS"));
    EXPECT_FALSE(readFile(output).contains('x'));
}

TEST_F(SaveIIFFile, FolderThatIsAFileFails) {
    const QTemporaryDir folder;
    const QString notAFolder = folder.filePath(QStringLiteral("plain.txt"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The path runs through a plain file where a folder would have to be, so the output cannot be
    // created there.
    EXPECT_FALSE(IIFParser::saveIIFFile(m_context.iif, notAFolder + QStringLiteral("/out.iif"),
                                        {fuelPurchase(m_context.accounts)},
                                        IIFParser::kTargetTransactions));
    EXPECT_EQ(readFile(notAFolder), QByteArray("keep"));
    // Hidden files are listed too, so a temporary file left by the failed save would be found
    // under a dotted name as well.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plain.txt")});
    EXPECT_STREQ(IIFParser::kCannotSaveMessage, "Cannot save to this file");
}

TEST_F(SaveIIFFile, FailureLeavesTheExistingFileUntouched) {
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out.iif"));
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {fuelPurchase(m_context.accounts)},
                                       IIFParser::kTargetTransactions));
    const QByteArray before = readFile(output);

    // The path can be written, as the first save showed, so the failure has to come from the code
    // page. It must come even with an empty list, when there is just the header to encode.
    m_context.iif.codePage = QStringLiteral("NO-SUCH-CODE-PAGE");
    EXPECT_FALSE(IIFParser::saveIIFFile(m_context.iif, output, {}, IIFParser::kTargetTransactions));
    EXPECT_EQ(readFile(output), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.iif")});
}

// A long list is written in many pieces: the file is the one transaction's lines over and over,
// and a write that stops part-way (here a file size limit) leaves the old file as it was.
TEST_F(SaveIIFFile, LongListIsWholeOrNotWrittenAtAll) {
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out.iif"));
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {}, IIFParser::kTargetTransactions));
    // Taking the size of the header off a file with one transaction leaves exactly the lines of
    // that transaction, which the long file must then repeat.
    const QByteArray header = readFile(output);
    ASSERT_TRUE(IIFParser::saveIIFFile(m_context.iif, output, {fuelPurchase(m_context.accounts)},
                                       IIFParser::kTargetTransactions));
    const QByteArray one = readFile(output).mid(header.size());
    ASSERT_FALSE(one.isEmpty());

    constexpr int kCount = 5000; // several of the writer's pieces
    QList<ParsedTransaction*> many;
    for (int i = 0; i < kCount; ++i)
        many.append(fuelPurchase(m_context.accounts));
    ASSERT_TRUE(
        IIFParser::saveIIFFile(m_context.iif, output, many, IIFParser::kTargetTransactions));
    const QByteArray whole = readFile(output);
    // A header repeated between two pieces, or a piece lost or written twice, would change this
    // size.
    ASSERT_EQ(whole.size(), header.size() + kCount * one.size());
    EXPECT_EQ(whole, header + one.repeated(kCount));

    {
        // Half the full size lets the write begin and then stop in the middle. The limit object
        // lives in this inner block, so it is gone before the checks below.
        const FileSizeLimit limit(static_cast<rlim_t>(whole.size() / 2));
        // Without a limit in force the save could succeed, so the test stops here instead of
        // blaming the writer.
        ASSERT_TRUE(limit.active());
        // One transaction fewer makes the new content differ from the old, so a file rewritten by
        // this call could not pass for the untouched one.
        many.removeLast();
        EXPECT_FALSE(
            IIFParser::saveIIFFile(m_context.iif, output, many, IIFParser::kTargetTransactions));
    }
    EXPECT_EQ(readFile(output), whole);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.iif")});
}

TEST_F(SaveIIFFile, TargetThatIsAFolderFailsAndLeavesNoTemporaryFile) {
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("taken.iif"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.iif")));
    // With something inside, the folder cannot simply be replaced by a rename or a plain remove,
    // and the entry shows afterwards whether the folder was kept.
    ASSERT_TRUE(QDir(output).mkdir(QStringLiteral("inside")));
    EXPECT_FALSE(IIFParser::saveIIFFile(m_context.iif, output, {fuelPurchase(m_context.accounts)},
                                        IIFParser::kTargetTransactions));
    EXPECT_TRUE(QDir(output).exists(QStringLiteral("inside")));
    // QDir::Files leaves out the folder taken.iif itself, so the list is empty unless a temporary
    // file stayed behind.
    EXPECT_TRUE(
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// --- output file names -----------------------------------------------------------------------

struct ProposeRow {
    const char* name;
    const char* input;
    // When true, the input is a prompt and not a file name, so it is ignored and the result is
    // file1.iif, the same as for an empty input.
    bool placeholder;
    const char* expected;
};

class ProposeOutputName : public ::testing::TestWithParam<ProposeRow> {};

TEST_P(ProposeOutputName, ReplacesTheExtensionInTheInputFolder) {
    const ProposeRow& row = GetParam();
    EXPECT_EQ(IIFParser::proposeOutputFileName(QString::fromUtf8(row.input), row.placeholder),
              QString::fromUtf8(row.expected));
}

// The extension starts at the last dot of the file name itself, so jan.2018.pdf keeps jan.2018,
// and the dot in the folder data.v2 is passed over. An input that already ends in .iif, in upper
// or lower case, would be proposed as its own output, so -new is added: Report.IIF gives
// Report-new.iif.
const ProposeRow kProposeRows[] = {
    {"statement", "/home/ann/Downloads/statement.qfx", false, "/home/ann/Downloads/statement.iif"},
    {"same_name_gets_new", "/data/report.iif", false, "/data/report-new.iif"},
    {"same_name_other_case", "/data/Report.IIF", false, "/data/Report-new.iif"},
    {"last_dot_only", "/data/jan.2018.pdf", false, "/data/jan.2018.iif"},
    {"dot_in_folder_only", "/data.v2/statement", false, "/data.v2/statement.iif"},
    {"no_folder", "statement.pdf", false, "statement.iif"},
    {"placeholder", "Select a file", true, "file1.iif"},
    {"empty_input", "", false, "file1.iif"},
};

INSTANTIATE_TEST_SUITE_P(Model, ProposeOutputName, ::testing::ValuesIn(kProposeRows),
                         rowName<ProposeRow>);

struct ForceRow {
    const char* name;
    const char* chosen;
    const char* expected;
};

class ForceExtension : public ::testing::TestWithParam<ForceRow> {};

TEST_P(ForceExtension, EndsInIif) {
    EXPECT_EQ(IIFParser::forceIIFExtension(QString::fromUtf8(GetParam().chosen)),
              QString::fromUtf8(GetParam().expected));
}

const ForceRow kForceRows[] = {
    {"already_iif", "/tmp/out.iif", "/tmp/out.iif"},
    {"upper_case_extension", "/tmp/out.IIF", "/tmp/out.iif"},
    {"other_extension", "/tmp/out.txt", "/tmp/out.iif"},
    {"no_extension", "/tmp/out", "/tmp/out.iif"},
    {"dot_in_folder_only", "/tmp/a.b/out", "/tmp/a.b/out.iif"},
    {"two_dots", "out.2018.csv", "out.2018.iif"},
};

INSTANTIATE_TEST_SUITE_P(Model, ForceExtension, ::testing::ValuesIn(kForceRows), rowName<ForceRow>);

} // namespace

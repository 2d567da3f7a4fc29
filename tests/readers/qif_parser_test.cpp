/*
 * Feeds small QIF texts and whole sample files to QIFParser and compares what comes back with
 * literal values. The fixture pins the region and the year, and its readQIF wraps parseStrings in
 * callbacks that record transactions, categories and load calls into a ReadResult. Tables of rows
 * cover cases that differ only in input and expected value, while longer texts trace accounts,
 * splits, lists, stopping and exceptions. A ReadResult holds plain pointers to transactions that
 * live with the ConversionContext, so the context must outlive the result. Accounts and securities
 * collect in the context too, so a test that reads a second, unrelated text gives it a context of
 * its own.
 */
#include "qif_parser.h"

#include "account_registry.h"
#include "conversion_context.h"
#include "date_helper.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_category.h"
#include "parsed_transaction.h"
#include "qt_printers.h"
#include "regional.h"
#include "security_registry.h"
#include "short_lived_lines.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

using namespace kelvrik;

namespace {

// ---------------------------------------------------------------------------------------------
// Reading helpers

QStringList linesOf(const char* text) {
    // split keeps empty parts, so a text ending in a newline would give one more, empty line. The
    // texts here therefore stop right after their last character, and a "\n\n" inside them is a
    // deliberate empty line.
    return QString::fromUtf8(text).split(u'\n');
}

struct ReadOptions {
    // A full path on purpose: accounts are expected to carry only its last part, "export.qif".
    QString fileName = QStringLiteral("/home/user/statements/export.qif");
    // Empty passes no order, and dates are then read month first under the US settings: 01/02/2020
    // is January 2.
    QString dateFormat;
    QString currency;
    // False passes a default-constructed, empty callback instead of one that ignores its entries,
    // so the reader has to cope with having nobody to call.
    bool categoryCallback = true;
    bool memorizedCallback = true;
    // The progress call before this line (1-based) answers false; 0: never.
    int stopAtLine = 0;
    // The view callback throws when it receives this transaction (1-based); 0: never.
    int throwAtTransaction = 0;
    // Called at every progress call with the number of lines read so far.
    std::function<void(int)> onProgress;
};

// Everything one read handed over, in order.
struct ReadResult {
    // The return value of parseStrings. It counts completed records, memorized ones included, but
    // neither split parts nor category entries, and it doesn't depend on whether a callback was
    // there to receive them.
    int count = 0;
    // Not owned: the transactions belong to the context of the reading and are gone when it is.
    QList<ParsedTransaction*> viewed;
    QList<ParsedTransaction*> memorized;
    // Copies, since the callback gets each entry by reference; the list stays usable whatever
    // happens to the reader's own entry after the call.
    QList<ParsedCategory> categories;
    // The lines read so far (progress calls made) when each category arrived.
    QList<int> categoryArrivals;
    // Mode and progress of each load call as received, the start and end calls included, so tests
    // can check the order as well as the numbers.
    QList<std::pair<int, int>> loadCalls;
};

// A type of its own lets EXPECT_THROW tell the exception thrown by a test's callback from some
// other runtime_error raised during the reading.
struct ViewFailure : std::runtime_error {
    ViewFailure() : std::runtime_error("view failed") {}
};

// date() is a day number whose fraction is the time of day. Comparing calendar days leaves that
// fraction out, and DateLines checks it separately.
QDate dayOf(const ParsedTransaction* transaction) {
    return DayNumber::toDate(transaction->date());
}

// The lists are compared with exact double equality, so an expected literal has to be the very
// double that reading the same digits gives. It must not be the result of a sum.
QList<double> amountsOf(const QList<ParsedTransaction*>& transactions) {
    QList<double> amounts;
    for (const ParsedTransaction* transaction : transactions)
        amounts.append(transaction->amount());
    return amounts;
}

// Reads splitAmount() of the parts, not amount(), in the order in which the parts were started.
QList<double> splitAmountsOf(const ParsedTransaction* transaction) {
    QList<double> amounts;
    for (const ParsedTransaction* part : transaction->split())
        amounts.append(part->splitAmount());
    return amounts;
}

// One line per handed-over transaction with the values the record lines fill.
QStringList summaries(const QList<ParsedTransaction*>& transactions) {
    // Text is compared because two readings create different objects, so their pointers could
    // never match. The row number is part of the line, which makes a lost or extra record show up
    // in the records after it as well.
    QStringList lines;
    for (const ParsedTransaction* t : transactions) {
        // Each arg call fills the lowest markers still open, so the order of the calls has to
        // follow %1 to %7. The record D1/2/2020, PShop, T-5 gives
        // "1|1/2/2020|2020-01-02|-5|Shop||", with memo and cleared empty at the end.
        lines.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(t->row())
                         .arg(t->rawDate(), DayNumber::toDate(t->date()).toString(Qt::ISODate))
                         .arg(t->amount())
                         .arg(t->payee(), t->memo(), t->cleared()));
    }
    return lines;
}

// US English regional settings, the clock in 2024 and a conversion context of the test's own:
// no accounts and no securities at the start, and what the reader made goes with the context.
class QIFParserTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so the shared settings are set again before
    // each one, whatever the test before it left behind.
    QIFParserTest() {
        Regional::setCurrent(Regional::usEnglish());
        // Pins the year only. A date that can't be read still becomes the real current day, which
        // is why DateLines compares with QDate::currentDate().
        DateHelper::setTodayYearForTesting(2024);
    }
    // The settings outlive the fixture, so they are put back here for tests of other fixtures that
    // run later in the same process.
    ~QIFParserTest() override {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(0);
    }

    // Reads into the fixture's own context. A second call in the same test adds to what the first
    // one left there, so unrelated texts go through the overload that takes a context.
    ReadResult readQIF(const QStringList& lines, const ReadOptions& options = {}) {
        return readQIF(m_context, lines, options);
    }

    // The callbacks capture locals of this call by reference, so they are valid only while
    // parseStrings runs. An exception from a callback leaves this method before the result is
    // returned; tests that need the record of a failed reading set up their own callbacks instead.
    ReadResult readQIF(ConversionContext& context, const QStringList& lines,
                       const ReadOptions& options) {
        ReadResult result;
        int progressCalls = 0;
        const LoadCallback load = [&](int mode, int progress) {
            result.loadCalls.append({mode, progress});
            // The start and end calls are recorded but not counted, so progressCalls equals the
            // number of lines the reader has asked about.
            if (mode != kLoadProgress)
                return true;
            ++progressCalls;
            // The call comes before its line is processed: at the first call no line has been
            // read, hence the minus one.
            if (options.onProgress)
                options.onProgress(progressCalls - 1);
            // progressCalls is at least 1 here, so a stopAtLine of 0 never matches. With 7 the
            // seventh call answers false and the seventh line is not applied to the record.
            return progressCalls != options.stopAtLine;
        };
        const ImportItemCallback view = [&](ParsedTransaction* transaction) {
            result.viewed.append(transaction);
            if (result.viewed.size() == options.throwAtTransaction)
                throw ViewFailure();
        };
        ImportCategoryItemCallback category;
        if (options.categoryCallback) {
            category = [&](const ParsedCategory& entry) {
                result.categories.append(entry);
                // A progress call precedes the line it announces, so arrival number n means that
                // the entry was handed over while line n, counted from 1, was being processed.
                result.categoryArrivals.append(progressCalls);
            };
        }
        ImportMemorizedItemCallback memorized;
        if (options.memorizedCallback)
            memorized = [&](ParsedTransaction* transaction) {
                result.memorized.append(transaction);
            };
        // Assigned only when parseStrings returns normally. The lists in result have been filled
        // by the callbacks by then.
        result.count =
            QIFParser::parseStrings(context, lines, options.fileName, load, view, category,
                                    memorized, {}, options.dateFormat, options.currency);
        return result;
    }

    ReadResult readQIF(const char* text, const ReadOptions& options = {}) {
        return readQIF(linesOf(text), options);
    }

    QStringList accountNames() const { return accountNames(m_context); }

    // Static, so that a context made inside a test can be listed too. The names come in the order
    // of the registry, and an account without a name gives an empty string instead of being left
    // out.
    static QStringList accountNames(const ConversionContext& context) {
        QStringList names;
        for (const ParsedAccount* account : context.accounts.accounts())
            names.append(account->accountName());
        return names;
    }

    // Owns what the readings of one test made. As a member it outlives the locals of the test
    // body, so the pointers in a ReadResult stay valid up to the end of the test.
    ConversionContext m_context;
};

// QIFParserTest already derives from testing::Test, so only the parameter interface is added.
// testing::TestWithParam would bring in a second Test base.
template <typename Row>
class QIFParserTestWithParam : public QIFParserTest, public testing::WithParamInterface<Row> {};

// googletest takes only letters, digits and underscores in the name of a parameter row, so other
// characters become "_": "Oth A" would turn into "Oth_A". Names that differ only in such
// characters would collide, and duplicates are rejected.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // isalnum is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// ---------------------------------------------------------------------------------------------
// Splitting one line

struct LineRow {
    const char* name;
    const char* line;
    const char* tag;
    // The text before the first colon. In the table only "!" and "M" lines have one; with other
    // tags a colon belongs to the value, as in "LFood:Groceries".
    const char* subTag;
    const char* value;
    // What follows the tag before the split at the colon. It lets a memo be restored: "MRent:
    // March: late" gives "Rent" and "March: late" but the full value "Rent: March: late".
    const char* fullValue;
};

// parseQIFLine is a static function of one string, so these rows need neither a context nor the
// fixture's settings.
class ParseQIFLine : public testing::TestWithParam<LineRow> {};

TEST_P(ParseQIFLine, SplitsTagAndValue) {
    const LineRow& row = GetParam();
    const TagValue field = QIFParser::parseQIFLine(QString::fromUtf8(row.line));
    // QString compares a null and an empty string as equal, so the empty columns of the table
    // don't say which of the two a part is.
    EXPECT_EQ(field.tag, QString::fromUtf8(row.tag));
    EXPECT_EQ(field.subTag, QString::fromUtf8(row.subTag));
    EXPECT_EQ(field.value, QString::fromUtf8(row.value));
    EXPECT_EQ(field.fullValue, QString::fromUtf8(row.fullValue));
}

// Blanks are cut from the line before the tag is taken, so "P  QFC" keeps the two blanks after the
// tag. K and X take a second letter into the tag when there is one, and a lone "K" stays as it is.
// A quote goes at the start, and at the end only if the line also began with one. The price line
// loses its outer quotes and is then split like a field, which makes "I" its tag.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseQIFLine,
    testing::Values(LineRow{"Field", "D01/02/2020", "D", "", "01/02/2020", "01/02/2020"},
                    LineRow{"LineIsTrimmed", " \tPShop  ", "P", "", "Shop", "Shop"},
                    LineRow{"ValueKeepsBlanksAfterTheTag", "P  QFC", "P", "", "  QFC", "  QFC"},
                    LineRow{"OtherTagsKeepTheirColons", "LFood:Groceries", "L", "",
                            "Food:Groceries", "Food:Groceries"},
                    LineRow{"HeaderSplitAtColon", "!Type : Bank", "!", "Type", "Bank",
                            "Type : Bank"},
                    LineRow{"HeaderWithoutColon", "!Account", "!", "", "Account", "Account"},
                    LineRow{"MemoSplitAtFirstColon", "MRent: March: late", "M", "Rent",
                            "March: late", "Rent: March: late"},
                    LineRow{"TwoLetterK", "KC", "KC", "", "", ""},
                    LineRow{"TwoLetterX", "XASuite 5", "XA", "", "Suite 5", "Suite 5"},
                    LineRow{"LoneK", "K", "K", "", "", ""},
                    LineRow{"QuotedLine", "\"PShop\"", "P", "", "Shop", "Shop"},
                    LineRow{"OpeningQuoteOnly", "\"PShop", "P", "", "Shop", "Shop"},
                    LineRow{"ClosingQuoteOnlyStays", "PShop\"", "P", "", "Shop\"", "Shop\""},
                    LineRow{"PriceLine", "\"INTU\",55.4,\"12/12/05\"", "I", "",
                            "NTU\",55.4,\"12/12/05", "NTU\",55.4,\"12/12/05"},
                    LineRow{"LowerCaseTagAsWritten", "pShop", "p", "", "Shop", "Shop"},
                    LineRow{"RecordEnd", "^", "^", "", "", ""},
                    LineRow{"Empty", "", "", "", "", ""},
                    LineRow{"BlanksOnly", "   ", "", "", "", ""}),
    rowName<LineRow>);

// ---------------------------------------------------------------------------------------------
// Accounts

struct TypeHeaderRow {
    const char* name;
    const char* header;
    // The type as written in the header: "bank" stays in lower case although it is recognised as
    // type 1.
    const char* rawType;
    // The value expected from accountType(); a type name that isn't recognised gives 0 but still
    // makes an account.
    int type;
};

using TypeHeader = QIFParserTestWithParam<TypeHeaderRow>;

TEST_P(TypeHeader, NamesTheAccountAfterItsType) {
    const TypeHeaderRow& row = GetParam();
    // A record has to follow the header, because an account without transactions is destroyed and
    // nothing would be left to look at.
    const ReadResult result =
        readQIF(QStringList{QString::fromUtf8(row.header), "D1/2/2020", "T5", "^"});
    // An assertion that ends the test, since front() on an empty list is undefined. The other
    // ASSERT checks on list sizes guard the accesses after them in the same way.
    ASSERT_EQ(m_context.accounts.count(), 1);
    const ParsedAccount* account = m_context.accounts.accounts().front();
    EXPECT_EQ(account->accountRawType(), QString::fromUtf8(row.rawType));
    EXPECT_EQ(account->accountType(), row.type);
    EXPECT_EQ(account->accountName(), QString::fromUtf8(row.rawType));
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->account(), account);
}

INSTANTIATE_TEST_SUITE_P(
    Types, TypeHeader,
    testing::Values(TypeHeaderRow{"Bank", "!Type:Bank", "Bank", 1},
                    TypeHeaderRow{"CCard", "!Type:CCard", "CCard", 2},
                    TypeHeaderRow{"Cash", "!Type:Cash", "Cash", 3},
                    TypeHeaderRow{"Invst", "!Type:Invst", "Invst", 4},
                    TypeHeaderRow{"OthA", "!Type:Oth A", "Oth A", 5},
                    TypeHeaderRow{"OthL", "!Type:Oth L", "Oth L", 6},
                    TypeHeaderRow{"LowerCase", "!type:bank", "bank", 1},
                    TypeHeaderRow{"BlanksAroundColon", "!Type : CCard ", "CCard", 2},
                    TypeHeaderRow{"UnknownType", "!Type:Invoice", "Invoice", 0}),
    rowName<TypeHeaderRow>);

// With no header at all the first field line still needs an account. One without name and type is
// made, and the second record joins it instead of getting another.
TEST_F(QIFParserTest, RecordsWithoutHeaderFormOneAccountOfTheFile) {
    ReadOptions options;
    options.currency = QStringLiteral("EUR");
    const ReadResult result = readQIF("D1/2/2020\nT5\n^\nD1/3/2020\nT6\n^", options);
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(m_context.accounts.count(), 1);
    const ParsedAccount* account = m_context.accounts.accounts().front();
    EXPECT_EQ(account->accountType(), 0);
    EXPECT_EQ(account->accountName(), QString());
    EXPECT_EQ(account->fileName(), QStringLiteral("export.qif"));
    EXPECT_EQ(account->currency(), QStringLiteral("EUR"));
    // Compares pointers: the callback got the very objects that the account lists, in the same
    // order.
    EXPECT_EQ(account->transactions(), result.viewed);
}

// A block whose T line is a known type settles name and type. The "!Type:CCard" that follows only
// says that records come next, so the account stays "Everyday Visa" of type 1.
TEST_F(QIFParserTest, AccountBlockKeepsItsNameAndTypeUnderALaterTypeHeader) {
    const ReadResult result = readQIF("!Account\nNEveryday Visa\nTBank\nB105.20\n^\n"
                                      "!Type:CCard\nD1/2/2020\nT-5\n^");
    ASSERT_EQ(m_context.accounts.count(), 1);
    const ParsedAccount* account = m_context.accounts.accounts().front();
    EXPECT_EQ(account->accountName(), QStringLiteral("Everyday Visa"));
    EXPECT_EQ(account->accountRawType(), QStringLiteral("Bank"));
    EXPECT_EQ(account->accountType(), 1);
    EXPECT_EQ(result.viewed.size(), 1);
}

// "Port" is not a known type, so the block settles nothing. The type header then replaces the name
// along with the type, and "Brokerage" is gone.
TEST_F(QIFParserTest, AccountBlockWithoutKnownTypeIsNamedByTheTypeHeader) {
    readQIF("!Account\nNBrokerage\nTPort\n^\n!Type:Bank\nD1/2/2020\nT5\n^");
    ASSERT_EQ(m_context.accounts.count(), 1);
    const ParsedAccount* account = m_context.accounts.accounts().front();
    EXPECT_EQ(account->accountName(), QStringLiteral("Bank"));
    EXPECT_EQ(account->accountRawType(), QStringLiteral("Bank"));
    EXPECT_EQ(account->accountType(), 1);
}

// With no !Account between them, the second header makes no new account and doesn't change the
// type: both records lie in one account of type 1.
TEST_F(QIFParserTest, SecondTypeHeaderContinuesTheAccount) {
    const ReadResult result =
        readQIF("!Type:Bank\nD1/2/2020\nT5\n^\n!Type:CCard\nD1/3/2020\nT6\n^");
    ASSERT_EQ(m_context.accounts.count(), 1);
    EXPECT_EQ(m_context.accounts.accounts().front()->accountType(), 1);
    EXPECT_EQ(m_context.accounts.accounts().front()->transactions(), result.viewed);
    EXPECT_EQ(result.viewed.size(), 2);
}

TEST_F(QIFParserTest, AutoSwitchListCreatesOnlyItsFirstAccountUntilTheNextAccountHeader) {
    const QStringList lines = linesOf("!Option:AutoSwitch\n!Account\nNFirst\nTBank\n^\n"
                                      "NSecond\nTCCard\n^\nNThird\nTCash\n^\n"
                                      "!Clear:AutoSwitch\n"
                                      "!Account\nNChecking\nTBank\n^\n"
                                      "!Type:Bank\nD1/2/2020\nT5\n^");
    // The position is also the number of lines read before this line. It is 11 here, so entry 11
    // is the registry before "!Clear", entry 12 the one after it and entry 13 the one after the
    // following "!Account".
    const qsizetype clearLine = lines.indexOf(QStringLiteral("!Clear:AutoSwitch"));
    QList<QStringList> registryByLine;
    ReadOptions options;
    // One snapshot is stored for each number of lines read. The comparison with the list's size
    // keeps the index equal to that number.
    options.onProgress = [&](int linesRead) {
        if (linesRead == registryByLine.size())
            registryByLine.append(accountNames());
    };
    readQIF(lines, options);
    ASSERT_GT(registryByLine.size(), clearLine + 1);
    EXPECT_EQ(registryByLine[clearLine], QStringList{"First"});
    EXPECT_EQ(registryByLine[clearLine + 1], QStringList{"First"});
    EXPECT_EQ(registryByLine[clearLine + 2], QStringList{QString()})
        << "the next !Account destroys the empty first account";
    // The account made unnamed at the header has its name from the N line by now, and the record
    // below "!Type:Bank" has kept it alive.
    EXPECT_EQ(accountNames(), QStringList{"Checking"});
}

TEST_F(QIFParserTest, AccountLeftWithoutTransactionsIsDestroyed) {
    // The header creates a bank account, but "%unknown" is no field, so the "^" has no record to
    // complete. The class list adds none either, and the empty account goes at the end.
    const ReadResult result = readQIF("!Type:Bank\n%unknown\n^\n!Type:Class\nNTeam\n^");
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(m_context.accounts.count(), 0);
}

// The empty first line and the option lines must not open a record, or it would turn up as a
// second transaction in "Checking". The name occurs in two blocks, and only the account with the
// record is left.
TEST_F(QIFParserTest, LinesWithoutFieldCarryNoRecordIntoTheNextAccount) {
    const ReadResult result =
        readQIF("\n!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\n!Clear:AutoSwitch\n"
                "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/2/2020\nT5\n^");
    ASSERT_EQ(m_context.accounts.count(), 1);
    const ParsedAccount* account = m_context.accounts.accounts().front();
    EXPECT_EQ(account->accountName(), QStringLiteral("Checking"));
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->account(), account);
    EXPECT_EQ(account->transactions().size(), 1);
}

TEST_F(QIFParserTest, FinishedAccountsGetBalancesFromTheStartAndTheLastKeepsRunningOnes) {
    const ReadResult result = readQIF("!Account\nNFirst\nTBank\n^\n!Type:Bank\nT10\n^\nT-4\n^\n"
                                      "!Account\nNSecond\nTBank\n^\n!Type:Bank\nT3\n^\nT2\n^");
    ASSERT_EQ(result.viewed.size(), 4);
    // The first account ran to 6 and was then balanced again from that value.
    EXPECT_EQ(result.viewed[0]->account()->balance(), 6);
    // 10 - 4 = 6 is the value the account ran to, and the first record now shows it. The second
    // adds the first record's amount to it: 6 + 10 = 16.
    EXPECT_EQ(result.viewed[0]->balance(), 6);
    EXPECT_EQ(result.viewed[1]->balance(), 16);
    // The last one only has the running balances of its records.
    EXPECT_EQ(result.viewed[2]->balance(), 3);
    // Running balance from zero: 3, then 3 + 2 = 5. No further !Account follows, so no second pass
    // changes it.
    EXPECT_EQ(result.viewed[3]->balance(), 5);
    EXPECT_EQ(result.viewed[3]->account()->balance(), 5);
}

// "$" is the statement balance of an account block ("/" its date), "B" the account's balance:
// both are closing balances, and the running balances end at them.
struct ClosingBalanceRow {
    const char* name;
    const char* text;
    // The balance as text, just as the file writes it, and empty if the account block has neither
    // a "$" nor a "B" line.
    QString rawBalance;
    // One value for each transaction handed over, in file order, even where the text holds two
    // accounts.
    QList<double> balances;
};

class ClosingBalance : public QIFParserTestWithParam<ClosingBalanceRow> {};

TEST_P(ClosingBalance, IsKeptAndEndsTheRunningBalances) {
    const ClosingBalanceRow& row = GetParam();
    const ReadResult result = readQIF(row.text);
    // Checked before the values so that a missing record ends the test here, before front() is
    // called.
    ASSERT_EQ(result.viewed.size(), row.balances.size());
    EXPECT_EQ(result.viewed.front()->account()->rawBalance(), row.rawBalance);
    QList<double> balances;
    for (const ParsedTransaction* t : result.viewed)
        balances.append(t->balance());
    EXPECT_EQ(balances, row.balances);
}

// The last record ends at the closing balance and the one before it is found backwards. With
// 1234.56 and amounts of 100 and -20 the first balance is 1234.56 + 20 = 1254.56; with 50 and -4
// it is 54. The 3 in the second row belongs to the next account, which has no closing balance and
// starts from zero. The third row shows the same for a single account: 100, then 80.
INSTANTIATE_TEST_SUITE_P(
    Accounts, ClosingBalance,
    testing::Values(ClosingBalanceRow{"StatementBalanceOfTheLastAccount",
                                      "!Account\nNChecking\nTBank\n$1234.56\n/12/31/2025\n^\n"
                                      "!Type:Bank\nT100\n^\nT-20\n^",
                                      QStringLiteral("1234.56"),
                                      {1254.56, 1234.56}},
                    ClosingBalanceRow{
                        "BalanceOfAFinishedAccount",
                        "!Account\nNFirst\nTBank\nB50\n^\n!Type:Bank\nT10\n^\nT-4\n^\n"
                        "!Account\nNSecond\nTBank\n^\n!Type:Bank\nT3\n^",
                        QStringLiteral("50"),
                        {54, 50, 3}},
                    ClosingBalanceRow{"WithoutBalanceTheyRunFromZero",
                                      "!Account\nNChecking\nTBank\n^\n!Type:Bank\nT100\n^\nT-20\n^",
                                      QString(),
                                      {100, 80}}),
    rowName<ClosingBalanceRow>);

// ---------------------------------------------------------------------------------------------
// Preparing lines

struct EquivalentFilesRow {
    const char* name;
    const char* text;
    // The plainly written text that the other one has to read like. It is read first and gives the
    // expected summaries.
    const char* sameAs;
};

using EquivalentFiles = QIFParserTestWithParam<EquivalentFilesRow>;

TEST_P(EquivalentFiles, ReadAlike) {
    const EquivalentFilesRow& row = GetParam();
    // The reference goes into the fixture's context, while the two readings of the other text get
    // their own. Otherwise they would join accounts left over from the reference.
    const QStringList expected = summaries(readQIF(row.sameAs).viewed);
    {
        // The second text is read afresh.
        ConversionContext second;
        const ReadResult result = readQIF(second, linesOf(row.text), {});
        EXPECT_EQ(summaries(result.viewed), expected);
    }
    {
        // And line by line, each line's text gone once the one after the next is read.
        ConversionContext third;
        // Each record spans several lines, so a reader that kept hold of an earlier line without
        // copying its text would end up with other values in the summaries.
        ShortLivedLines lines(linesOf(row.text));
        QList<ParsedTransaction*> viewed;
        // Calls parseLines directly because the readQIF helpers only take a complete list. Just
        // the view callback is given; the load, category and memorized ones are empty.
        QIFParser::parseLines(
            third, lines, QStringLiteral("export.qif"), {},
            [&viewed](ParsedTransaction* t) { viewed.append(t); }, {}, {}, {}, QString(),
            QString());
        EXPECT_EQ(summaries(viewed), expected);
    }
    // Two empty lists would also be equal, so without this check a reader that produced nothing
    // would pass both comparisons.
    EXPECT_FALSE(expected.isEmpty());
}

// Text glued to a "^" counts as the next line: "^^ D1/3/2020" stands for "^", "^" and "D1/3/2020".
// An empty line ends a record only if the next line with text is a cleared line, here "CX" even
// when indented; before "PShop" it is passed over. An option header in the middle of a record
// doesn't cut it in two, so the T line after it still counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, EquivalentFiles,
    testing::Values(
        EquivalentFilesRow{"CaretGluedToNextRecord",
                           "!Type:Bank\nD1/2/2020\nPShop\nT-5\n^D1/3/2020\nPSalary\nT100\n^",
                           "!Type:Bank\nD1/2/2020\nPShop\nT-5\n^\nD1/3/2020\nPSalary\nT100\n^"},
        EquivalentFilesRow{"CaretGluedToLastLine", "!Type:Bank\nD1/2/2020\nT-5\n^PLast",
                           "!Type:Bank\nD1/2/2020\nT-5\n^\nPLast"},
        EquivalentFilesRow{"CaretsGluedTogether", "!Type:Bank\nD1/2/2020\nT-5\n^^ D1/3/2020\nT7",
                           "!Type:Bank\nD1/2/2020\nT-5\n^\n^\nD1/3/2020\nT7"},
        EquivalentFilesRow{"EmptyLineBeforeClearedLineEndsRecord",
                           "!Type:Bank\nD1/2/2020\nT-5\n\n  CX\nPNext\n^",
                           "!Type:Bank\nD1/2/2020\nT-5\n^\nCX\nPNext\n^"},
        EquivalentFilesRow{"EmptyLineBeforeOtherLineKeepsRecord",
                           "!Type:Bank\nD1/2/2020\nT-5\n\nPShop\n^",
                           "!Type:Bank\nD1/2/2020\nT-5\nPShop\n^"},
        EquivalentFilesRow{"EmptyLinesBetweenRecords", "!Type:Bank\nD1/2/2020\n^\n\n\nCX\n^",
                           "!Type:Bank\nD1/2/2020\n^\nCX\n^"},
        EquivalentFilesRow{"CarriageReturnsTrimmed", "!Type:Bank\r\nD1/2/2020\r\nT-5\r\n^\r",
                           "!Type:Bank\nD1/2/2020\nT-5\n^"},
        EquivalentFilesRow{"UnknownHeaderInsideRecord",
                           "!Type:Bank\nD1/2/2020\n!Option:MDY\nT-5\n^",
                           "!Type:Bank\nD1/2/2020\nT-5\n^"}),
    rowName<EquivalentFilesRow>);

// The end of the input completes the open record as a "^" would, so the last transaction is
// neither lost nor left out of the count.
TEST_F(QIFParserTest, LastRecordWithoutCaretIsCompleted) {
    const ReadResult result = readQIF("!Type:Bank\nD1/2/2020\nT5\n^\nD1/3/2020\nPLast\nT6");
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(result.viewed.size(), 2);
    EXPECT_EQ(result.viewed[1]->payee(), QStringLiteral("Last"));
    EXPECT_EQ(result.viewed[1]->row(), 2);
}

// Two bare "^" lines and the two unknown fields come first. They use up no row number, so the one
// real record is still row 1.
TEST_F(QIFParserTest, CaretWithoutRecordAndUnknownFieldsCreateNothing) {
    const ReadResult result = readQIF("!Type:Bank\n^\n^\n%1\nZz\n^\nD1/2/2020\n^");
    EXPECT_EQ(result.count, 1);
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->row(), 1);
    EXPECT_EQ(result.viewed.front()->account()->transactions(), result.viewed);
}

// ---------------------------------------------------------------------------------------------
// Transaction fields

using TransactionText = QString (*)(const ParsedTransaction&);

struct FieldRow {
    const char* name;
    const char* lines;
    // A plain function pointer. The lambdas in the table convert to it only because they capture
    // nothing.
    TransactionText read;
    const char* expected;
};

using TransactionField = QIFParserTestWithParam<FieldRow>;

// The text has no closing "^", so these rows also rely on the end of the input completing the
// record. The D line before the row's lines keeps them in one open record.
TEST_P(TransactionField, FillsTheTransaction) {
    const FieldRow& row = GetParam();
    // The whole text is joined first and split afterwards because a row may hold several lines,
    // such as "XAFloor 2\nXASuite 5".
    const ReadResult result = readQIF(
        (QStringLiteral("!Type:Bank\nD1/2/2020\n") + QString::fromUtf8(row.lines)).split(u'\n'));
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(row.read(*result.viewed.front()), QString::fromUtf8(row.expected));
}

QString number(double value) {
    return QString::number(value);
}

// Memo and payee are read twice, as the shown and the raw value, joined by "|". The bullet in the
// payee has become "-" in both. Address lines are joined by one blank, and the empty "A" line adds
// none. A K line with another second letter, like a tag in lower case, leaves its field empty.
INSTANTIATE_TEST_SUITE_P(
    Fields, TransactionField,
    testing::Values(
        FieldRow{
            "MemoKeepsColons", "MRent: March",
            [](const ParsedTransaction& record) { return record.memo() + u'|' + record.rawMemo(); },
            "Rent: March|Rent: March"},
        FieldRow{"Payee", "PShop\u2022Mart",
                 [](const ParsedTransaction& record) {
                     return record.payee() + u'|' + record.rawName();
                 },
                 "Shop-Mart|Shop-Mart"},
        FieldRow{"CheckNumber", "N1005",
                 [](const ParsedTransaction& record) { return record.checkNum(); }, "1005"},
        FieldRow{"AddressLinesAccumulate", "A1 Main St\nA\nASpringfield",
                 [](const ParsedTransaction& record) { return record.address(); },
                 "1 Main St Springfield"},
        FieldRow{"SecondAddressLinesAccumulate", "XAFloor 2\nXASuite 5",
                 [](const ParsedTransaction& record) { return record.address2(); },
                 "Floor 2 Suite 5"},
        FieldRow{"Category", "LFood:Groceries",
                 [](const ParsedTransaction& record) { return record.rawJustCategory(); },
                 "Food:Groceries"},
        FieldRow{"Cleared", "C*", [](const ParsedTransaction& record) { return record.cleared(); },
                 "*"},
        FieldRow{"Reimbursed", "F1",
                 [](const ParsedTransaction& record) { return record.reimbursed(); }, "1"},
        FieldRow{"SecurityName", "YAcme",
                 [](const ParsedTransaction& record) { return record.securityName(); }, "Acme"},
        FieldRow{"Price", "I11.260",
                 [](const ParsedTransaction& record) { return number(record.price()); }, "11.26"},
        FieldRow{"Quantity", "Q1,088.5",
                 [](const ParsedTransaction& record) { return number(record.quantity()); },
                 "1088.5"},
        FieldRow{"Commission", "O9.95",
                 [](const ParsedTransaction& record) { return number(record.commission()); },
                 "9.95"},
        FieldRow{"CheckTransaction", "KC",
                 [](const ParsedTransaction& record) { return record.transType(); },
                 "Check transaction"},
        FieldRow{"DepositTransaction", "KD",
                 [](const ParsedTransaction& record) { return record.transType(); },
                 "Deposit transaction"},
        FieldRow{"PaymentTransaction", "KP",
                 [](const ParsedTransaction& record) { return record.transType(); },
                 "Payment transaction"},
        FieldRow{"InvestmentTransaction", "KI",
                 [](const ParsedTransaction& record) { return record.transType(); },
                 "Investment transaction"},
        FieldRow{"ElectronicPayeeTransaction", "KE",
                 [](const ParsedTransaction& record) { return record.transType(); },
                 "Electronic payee transaction"},
        FieldRow{"OtherKLinesIgnored", "KX",
                 [](const ParsedTransaction& record) { return record.transType(); }, ""},
        FieldRow{"LowerCaseTagIgnored", "pShop",
                 [](const ParsedTransaction& record) { return record.payee(); }, ""}),
    rowName<FieldRow>);

struct AmountRow {
    const char* name;
    const char* lines;
    double amountIn;
    // Written as a positive number: "T-45.20" is 0 in and 45.20 out.
    double amountOut;
};

using AmountLines = QIFParserTestWithParam<AmountRow>;

TEST_P(AmountLines, SetTheAmount) {
    const AmountRow& row = GetParam();
    const ReadResult result = readQIF((QStringLiteral("!Type:Bank\nD1/2/2020\n") +
                                       QString::fromUtf8(row.lines) + QStringLiteral("\n^"))
                                          .split(u'\n'));
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->amountIn(), row.amountIn);
    EXPECT_EQ(result.viewed.front()->amountOut(), row.amountOut);
    // Negating a zero amount gives -0.0, which equals 0 and so passes the check above, but would
    // be printed with a minus sign.
    EXPECT_FALSE(std::signbit(result.viewed.front()->amountOut()));
}

// T is the amount and U only fills in while the amount is still zero: "T-5" then "U-7" stays 5
// out, "T0" then "U8" gives 8 in. T replaces whatever is there, whether it came from U or from an
// earlier T. Text without a number counts as 0, and the record is still handed over.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountLines,
    testing::Values(AmountRow{"Deposit", "T1,250.00", 1250, 0},
                    AmountRow{"Payment", "T-45.20", 0, 45.20}, AmountRow{"Zero", "T0.00", 0, 0},
                    AmountRow{"NoNumber", "Tabc", 0, 0},
                    AmountRow{"TThenUKeepsT", "T-5\nU-7", 0, 5}, AmountRow{"UAlone", "U-7", 0, 7},
                    AmountRow{"UThenT", "U-7\nT-5", 0, 5}, AmountRow{"UAfterZeroT", "T0\nU8", 8, 0},
                    AmountRow{"LaterTReplaces", "T5\nT-3", 0, 3}),
    rowName<AmountRow>);

struct DateRow {
    const char* name;
    const char* line;
    // The order of the parts, such as "d/m/y"; the empty string stands for no order given.
    const char* dateFormat;
    QDate expected; // invalid: today
};

using DateLines = QIFParserTestWithParam<DateRow>;

TEST_P(DateLines, ReadTheDate) {
    const DateRow& row = GetParam();
    ReadOptions options;
    options.dateFormat = QString::fromUtf8(row.dateFormat);
    // The day is taken before and after the reading, so that a run that passes midnight accepts
    // either day.
    const double todayBefore = DayNumber::fromDate(QDate::currentDate());
    const ReadResult result =
        readQIF(QStringList{"!Type:Bank", QString::fromUtf8(row.line), "^"}, options);
    const double todayAfter = DayNumber::fromDate(QDate::currentDate());
    ASSERT_EQ(result.viewed.size(), 1);
    const ParsedTransaction* transaction = result.viewed.front();
    // mid(1) drops the tag. The raw date keeps what the file wrote, inner blanks and rubbish
    // included, even where the date itself is read differently.
    EXPECT_EQ(transaction->rawDate(), QString::fromUtf8(row.line).mid(1));
    if (row.expected.isValid()) {
        EXPECT_EQ(dayOf(transaction), row.expected);
        // A date that was read lies at 13/24 of its day, which is 13:00. The tolerance is there
        // because the fraction is what remains after taking off a large whole number; 1e-6 of a
        // day is less than a tenth of a second.
        EXPECT_NEAR(transaction->date() - std::floor(transaction->date()), 13.0 / 24.0, 1e-6);
    } else {
        // The fallback to today is a whole day number without the 13:00 fraction, so exact
        // equality is right here.
        EXPECT_TRUE(transaction->date() == todayBefore || transaction->date() == todayAfter)
            << transaction->date() << " is not today's whole day " << todayBefore;
    }
}

// 01/02/2020 is January 2 by default and February 1 with "d/m/y". In "22.01.2007" the first number
// can't be a month, so it is taken as the day without any format. Two-digit years land in this
// century: "1/ 1/10" is 2010.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateLines,
    testing::Values(DateRow{"MonthFirstByDefault", "D01/02/2020", "", QDate(2020, 1, 2)},
                    DateRow{"DayFirstFormat", "D01/02/2020", "d/m/y", QDate(2020, 2, 1)},
                    DateRow{"YearFirstFormat", "D13/08/12", "y/m/d", QDate(2013, 8, 12)},
                    DateRow{"BlanksRemoved", "D1/ 1/10", "", QDate(2010, 1, 1)},
                    DateRow{"ApostropheYear", "D2/14'2020", "", QDate(2020, 2, 14)},
                    DateRow{"DayAboveTwelveFirst", "D22.01.2007", "", QDate(2007, 1, 22)},
                    DateRow{"Unreadable", "DSome rubbish", "", QDate()},
                    DateRow{"Empty", "D", "", QDate()}),
    rowName<DateRow>);

// Row numbers run on from the bank account into the card account instead of starting again at 1,
// so the last row equals the returned count.
TEST_F(QIFParserTest, RowsCountAcrossAccountsAndTheResultIsTheCount) {
    const ReadResult result = readQIF("!Type:Bank\nT1\n^\nT2\n^\n!Account\nNCard\nTCCard\n^\n"
                                      "!Type:CCard\nT3\n^");
    EXPECT_EQ(result.count, 3);
    ASSERT_EQ(result.viewed.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result.viewed[i]->row(), i + 1);
    EXPECT_EQ(result.viewed[2]->accountName(), QStringLiteral("Card"));
}

struct NumberRow {
    const char* name;
    const char* header;
    const char* action;
    const char* checkNumber;
};

using NumberLine = QIFParserTestWithParam<NumberRow>;

TEST_P(NumberLine, IsAnActionOnlyInInvestmentAccounts) {
    const NumberRow& row = GetParam();
    // For the row without header the first line is the empty string, which opens nothing; the N
    // line is then read in an account of unknown type.
    const ReadResult result = readQIF(QStringList{QString::fromUtf8(row.header), "NBuyX", "^"});
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->investmentAction(), QString::fromUtf8(row.action));
    // Outside investment accounts the raw action has to stay empty as well, since the same text is
    // kept as the check number there.
    EXPECT_EQ(result.viewed.front()->rawInvestmentAction(), QString::fromUtf8(row.action));
    EXPECT_EQ(result.viewed.front()->checkNum(), QString::fromUtf8(row.checkNumber));
}

INSTANTIATE_TEST_SUITE_P(Accounts, NumberLine,
                         testing::Values(NumberRow{"Investment", "!Type:Invst", "BuyX", ""},
                                         NumberRow{"Bank", "!Type:Bank", "", "BuyX"},
                                         NumberRow{"Asset", "!Type:Oth A", "", "BuyX"},
                                         NumberRow{"NoHeader", "", "", "BuyX"}),
                         rowName<NumberRow>);

// ---------------------------------------------------------------------------------------------
// Splits

TEST_F(QIFParserTest, SplitLinesGiveOnePartEach) {
    // S starts a part, E gives it a memo and $ its amount; the next S starts the next part. The L
    // line before them belongs to the parent.
    const ReadResult result =
        readQIF("!Type:Bank\nD1/2/2020\nPGrocer\nT-5\nLFood\nSFood\nEfruit\n$-3\nSHousehold\n"
                "$-2\n^");
    ASSERT_EQ(result.viewed.size(), 1);
    const ParsedTransaction* parent = result.viewed.front();
    EXPECT_TRUE(parent->splitParent());
    ASSERT_EQ(parent->split().size(), 2);
    EXPECT_EQ(splitAmountsOf(parent), (QList<double>{-3, -2}));
    const ParsedTransaction* first = parent->split()[0];
    const ParsedTransaction* second = parent->split()[1];
    EXPECT_EQ(first->rawJustCategory(), QStringLiteral("Food"));
    EXPECT_EQ(first->memo(), QStringLiteral("fruit"));
    EXPECT_EQ(second->rawJustCategory(), QStringLiteral("Household"));
    EXPECT_FALSE(second->hasMemo());
    // A part is a transaction of its own and takes date, raw date, payee and account from its
    // parent, although the file states them only once.
    for (const ParsedTransaction* part : parent->split()) {
        EXPECT_TRUE(part->splitPart());
        EXPECT_EQ(dayOf(part), QDate(2020, 1, 2));
        EXPECT_EQ(part->rawDate(), QStringLiteral("1/2/2020"));
        EXPECT_EQ(part->payee(), QStringLiteral("Grocer"));
        EXPECT_EQ(part->account(), parent->account());
    }
    // The parts stand in the account's list right behind their parent. The const_cast is needed
    // only because the local pointers are const while the list holds plain ones; nothing is
    // changed through them.
    EXPECT_EQ(parent->account()->transactions(),
              (QList<ParsedTransaction*>{const_cast<ParsedTransaction*>(parent),
                                         const_cast<ParsedTransaction*>(first),
                                         const_cast<ParsedTransaction*>(second)}));
    EXPECT_EQ(result.count, 1) << "parts are not counted";
}

TEST_F(QIFParserTest, MemoLineStartsAPartAndTheCategoryJoinsIt) {
    // "Efirst" opens a part, and "SFood" joins it because that part has no category yet. "Esecond"
    // finds a part that already has a memo and opens another, as does "Ethird". The "$-2" goes to
    // the part opened last, which leaves the second one at 0.
    const ReadResult result =
        readQIF("!Type:Bank\nT-5\nEfirst\nSFood\n$-3\nEsecond\nEthird\n$-2\n^");
    ASSERT_EQ(result.viewed.size(), 1);
    const ParsedTransaction* parent = result.viewed.front();
    ASSERT_EQ(parent->split().size(), 3);
    EXPECT_EQ(parent->split()[0]->memo(), QStringLiteral("first"));
    EXPECT_EQ(parent->split()[0]->rawJustCategory(), QStringLiteral("Food"));
    EXPECT_EQ(parent->split()[1]->memo(), QStringLiteral("second"));
    EXPECT_EQ(parent->split()[2]->memo(), QStringLiteral("third"));
    EXPECT_EQ(splitAmountsOf(parent), (QList<double>{-3, 0, -2}));
}

TEST_F(QIFParserTest, PartsTakeDateAndPayeeAsTheyAreWhenThePartStarts) {
    // The S line comes before D and P, so the part copies a date of 0 and no payee. The later
    // lines fill the parent and don't reach back to the part.
    const ReadResult result = readQIF("!Type:Bank\nSFood\n$-3\nD1/2/2020\nPLate\n^");
    ASSERT_EQ(result.viewed.size(), 1);
    ASSERT_EQ(result.viewed.front()->split().size(), 1);
    const ParsedTransaction* part = result.viewed.front()->split().front();
    EXPECT_EQ(part->date(), 0);
    EXPECT_EQ(part->payee(), QString());
    EXPECT_EQ(result.viewed.front()->payee(), QStringLiteral("Late"));
}

TEST_F(QIFParserTest, SplitWithoutAmountsIsUndoneAndItsPartsAreDestroyed) {
    // Both parts have amount 0, so the split carries no information and the parent becomes an
    // ordinary transaction. The second record shows that reading goes on normally afterwards.
    const ReadResult result = readQIF("!Type:Bank\nD1/2/2020\nT-5\nSFood\n$0.00\nSFees\n$0\n^\n"
                                      "D1/3/2020\nT7\n^");
    ASSERT_EQ(result.viewed.size(), 2);
    const ParsedTransaction* parent = result.viewed.front();
    EXPECT_FALSE(parent->splitParent());
    EXPECT_TRUE(parent->split().isEmpty());
    EXPECT_EQ(parent->account()->transactions(), result.viewed)
        << "no stray parts remain in the account";
    EXPECT_EQ(result.count, 2);
}

TEST_F(QIFParserTest, AmountLineWithoutPartSetsTheAmountThenTheAmountTransferred) {
    // With no part open, "$" belongs to the transaction itself. The first line gives the amount
    // 100, the second the amount transferred, and no split comes about.
    const ReadResult result = readQIF("!Type:Invst\nNBuyX\n$100.00\n$-40\n^");
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->amount(), 100);
    EXPECT_EQ(result.viewed.front()->amountTransferred(), -40);
    EXPECT_FALSE(result.viewed.front()->splitParent());
}

// ---------------------------------------------------------------------------------------------
// Lists: memorized transactions, categories, securities, ignored lists

TEST_F(QIFParserTest, MemorizedRecordsGoToTheirOwnCallback) {
    // The memorized header has no account of its own, so its record goes into the bank account and
    // takes the next row, 2. Only the callback that receives it differs.
    const char* file = "!Type:Bank\nD1/2/2020\nT5\n^\n!Type:Memorized\nKC\nT-50\nPSafeway\n^";
    const ReadResult result = readQIF(file);
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(result.viewed.size(), 1);
    ASSERT_EQ(result.memorized.size(), 1);
    EXPECT_EQ(result.memorized.front()->payee(), QStringLiteral("Safeway"));
    EXPECT_EQ(result.memorized.front()->transType(), QStringLiteral("Check transaction"));
    EXPECT_EQ(result.memorized.front()->row(), 2);
    EXPECT_EQ(result.memorized.front()->account(), result.viewed.front()->account());
}

TEST_F(QIFParserTest, MemorizedRecordsWithoutCallbackOnlyStayInTheirAccount) {
    ReadOptions options;
    options.memorizedCallback = false;
    // The memorized record isn't passed to the view callback as a substitute. It is still counted
    // and kept behind the bank record.
    const ReadResult result =
        readQIF("!Type:Bank\nD1/2/2020\nT5\n^\n!Type:Memorized\nT-50\nPSafeway\n^", options);
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(result.viewed.size(), 1);
    const ParsedAccount* account = result.viewed.front()->account();
    ASSERT_EQ(account->transactions().size(), 2);
    EXPECT_EQ(account->transactions()[1]->payee(), QStringLiteral("Safeway"));
}

TEST_F(QIFParserTest, MemorizedListWithoutAccountCreatesAnInternalOne) {
    // No account is open when the list starts, so one is made for it. Its file name sets it apart
    // from accounts of the file that was read.
    const ReadResult result = readQIF("!Type:Memorized\nT-50\n^");
    ASSERT_EQ(result.memorized.size(), 1);
    EXPECT_TRUE(result.viewed.isEmpty());
    EXPECT_EQ(result.memorized.front()->fileName(), QStringLiteral("Memorized(Internal)"));
}

TEST_F(QIFParserTest, CategoryEntriesAreFilledAndHandedOverAtTheirCaret) {
    const QStringList lines =
        linesOf("!Type:Cat\nNFood\nDGroceries and meals\nE\nB250.00\n^\nNSalary\nI\nT\nRW-2\n^\n"
                "!Type:Bank\nD1/2/2020\nT5\n^");
    const ReadResult result = readQIF(lines);
    ASSERT_EQ(result.categories.size(), 3);
    const ParsedCategory& food = result.categories[0];
    EXPECT_EQ(food.row(), 1);
    EXPECT_EQ(food.name(), QStringLiteral("Food"));
    EXPECT_EQ(food.description(), QStringLiteral("Groceries and meals"));
    EXPECT_EQ(food.categoryType(), QStringLiteral("E"));
    EXPECT_EQ(food.budget(), 250);
    EXPECT_FALSE(food.tax());
    const ParsedCategory& salary = result.categories[1];
    EXPECT_EQ(salary.row(), 2);
    EXPECT_EQ(salary.categoryType(), QStringLiteral("I"));
    EXPECT_TRUE(salary.tax());
    EXPECT_EQ(salary.taxSchedule(), QStringLiteral("W-2"));
    // The record that the last "^" opened goes when a line of another section is read: not at
    // the !Type: header, at the first line after it.
    const ParsedCategory& opened = result.categories[2];
    EXPECT_EQ(opened.row(), 3);
    EXPECT_EQ(opened.name(), QString());
    EXPECT_EQ(result.categoryArrivals,
              (QList<int>{int(lines.indexOf("^")) + 1, int(lines.indexOf("RW-2")) + 2,
                          int(lines.indexOf("D1/2/2020")) + 1}));
    EXPECT_EQ(result.viewed.size(), 1);
}

TEST_F(QIFParserTest, AccountHeaderHandsOverTheOpenCategory) {
    const QStringList lines = linesOf("!Type:Cat\nNFood\n^\n!Account\nNChecking\n^");
    const ReadResult result = readQIF(lines);
    ASSERT_EQ(result.categories.size(), 2);
    EXPECT_EQ(result.categoryArrivals.back(), lines.indexOf("!Account") + 1);
}

TEST_F(QIFParserTest, CategoryListsRunOnOverTypeHeadersAndEndWithTheFile) {
    // The entry opened by a "^" stays open over the repeated header and is then filled by the next
    // N line. That is why there are three entries and no empty ones between them. "Tax" has no "^"
    // and is handed over at the end of the input.
    const ReadResult result = readQIF("!Type:Cat\nNFood\n^\n!Type:Cat\nNRent\n^\n!Type:Cat\nNTax");
    ASSERT_EQ(result.categories.size(), 3);
    EXPECT_EQ(result.categories[0].name(), QStringLiteral("Food"));
    EXPECT_EQ(result.categories[1].name(), QStringLiteral("Rent"));
    EXPECT_EQ(result.categories[2].name(), QStringLiteral("Tax"));
    EXPECT_EQ(result.categories[2].row(), 3);
    EXPECT_EQ(m_context.accounts.count(), 0);
}

// The entries are neither kept elsewhere nor counted: the 1 is the bank record.
TEST_F(QIFParserTest, CategoriesWithoutCallbackAreDropped) {
    ReadOptions options;
    options.categoryCallback = false;
    const ReadResult result = readQIF("!Type:Cat\nNFood\n^\n!Type:Bank\nT5\n^", options);
    EXPECT_EQ(result.count, 1);
    EXPECT_TRUE(result.categories.isEmpty());
}

TEST_F(QIFParserTest, SecuritiesNeedANameAndASymbol) {
    // Only the first entry has both N and S. The second lacks the symbol and the third the name,
    // and neither may leave anything behind for the entry after it.
    const ReadResult result =
        readQIF("!Type:Security\nNAcme Corp\nSACME\nTStock\n^\nNNo Symbol Inc\nTBond\n^\n"
                "SXYZ\n^\n!Type:Invst\nD1/2/2020\nNBuy\nYacme corp \n^");
    ASSERT_EQ(m_context.securities.count(), 1);
    // The lookup is made with the name in upper case. The Y line "acme corp " in lower case with a
    // blank at its end finds the same security, and the transaction takes symbol, number and type
    // from it.
    const Security* acme = m_context.securities.find(QStringLiteral("ACME CORP"));
    ASSERT_NE(acme, nullptr);
    EXPECT_EQ(acme->ticker, QStringLiteral("ACME"));
    EXPECT_EQ(acme->typeID, QStringLiteral("Stock"));
    EXPECT_EQ(m_context.securities.find(QStringLiteral("NO SYMBOL INC")), nullptr);
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed.front()->ticker(), QStringLiteral("ACME"));
    EXPECT_EQ(result.viewed.front()->securityID(), QStringLiteral("1"));
    EXPECT_EQ(result.viewed.front()->securityType(), QStringLiteral("Stock"));
}

TEST_F(QIFParserTest, IgnoredListsCreateNothing) {
    const ReadResult result =
        readQIF("!Type:Payee\nPSafeway\nA0Safeway Address\nCCity\nN3333333333\n#123\n^\n"
                "!Type:Class\nNTeam\nDTeam "
                "class\n^\n!Type:Tag\nNx\n^\n!Type:Prices\n\"ACME\",1.5,\"1/2/20\"\n"
                "^\n!Type:Budget\nNFood\nB10\n^\n!Type:Invitem\nNItem\n^\n!Type:Template\nT5\n^\n"
                "!Option:AutoSwitch\nT5\n^\n!Clear:AutoSwitch\nT6\n^");
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(result.categories.isEmpty());
    EXPECT_EQ(m_context.accounts.count(), 0);
    EXPECT_EQ(m_context.securities.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Progress, stopping and failures

TEST_F(QIFParserTest, LoadCallbackSeesStartEveryLineAndEnd) {
    const ReadResult result = readQIF("!Type:Bank\nT5\n^\nT6\n^D1/3/2020\n^");
    QList<std::pair<int, int>> expected{{kLoadStarted, 0}};
    // Seven lines are read: the glued "^D1/3/2020" pushes one line down.
    for (const int completed : {0, 0, 0, 1, 1, 2, 2})
        expected.append({kLoadProgress, completed});
    // The last "^" completes the third record after the last progress call, so only the end call
    // reports 3.
    expected.append({kLoadFinished, 3});
    EXPECT_EQ(result.loadCalls, expected);
}

TEST_F(QIFParserTest, StoppedReadingStillCompletesThePendingRecord) {
    ReadOptions options;
    // The seventh call answers false before "T7" is applied. The second record has its date and
    // payee by then and is still handed over, with amount 0; the third record is never reached.
    options.stopAtLine = 7; // "T7"
    const ReadResult result = readQIF(
        "!Type:Bank\nD1/2/2020\nT5\n^\nD1/3/2020\nPSecond\nT7\n^\nD1/4/2020\nT9\n^", options);
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(result.viewed.size(), 2);
    EXPECT_EQ(result.viewed[1]->payee(), QStringLiteral("Second"));
    EXPECT_EQ(result.viewed[1]->amount(), 0);
    EXPECT_EQ(result.loadCalls.back(), std::make_pair(kLoadFinished, 2));
    // One start call, seven progress calls and the end call: after the false answer no further
    // line is asked about.
    EXPECT_EQ(result.loadCalls.size(), 1 + 7 + 1);
}

TEST_F(QIFParserTest, ThrowingViewCallbackPropagatesAfterTheEndIsReported) {
    // The lists live outside the readQIF helper because its result would be lost when the
    // exception passes through it.
    QList<std::pair<int, int>> loadCalls;
    QList<ParsedTransaction*> viewed;
    const LoadCallback load = [&](int mode, int progress) {
        loadCalls.append({mode, progress});
        return true;
    };
    const ImportItemCallback view = [&](ParsedTransaction* transaction) {
        viewed.append(transaction);
        if (viewed.size() == 2)
            throw ViewFailure();
    };
    // The second record has a split whose only part is 0, so that part has just been dropped when
    // the callback throws. "T7" comes after the failure and is not read.
    EXPECT_THROW(QIFParser::parseStrings(m_context,
                                         linesOf("!Type:Bank\nT5\n^\nSFood\n$0\nT6\n^\nT7\n^"),
                                         QStringLiteral("a.qif"), load, view, {}, {}, {}, {}, {}),
                 ViewFailure);
    EXPECT_EQ(viewed.size(), 2);
    // The end is reported although the reading failed, and the record whose callback threw is
    // counted.
    EXPECT_EQ(loadCalls.back(), std::make_pair(kLoadFinished, 2));
    ASSERT_EQ(m_context.accounts.count(), 1);
    EXPECT_EQ(m_context.accounts.accounts().front()->transactions(), viewed)
        << "the dropped split part is destroyed on the way out";
}

TEST_F(QIFParserTest, ThrowingCallbackLeavesNoEmptyAccount) {
    QList<std::pair<int, int>> loadCalls;
    const LoadCallback load = [&](int mode, int progress) {
        loadCalls.append({mode, progress});
        return true;
    };
    const ImportCategoryItemCallback category = [](const ParsedCategory&) { throw ViewFailure(); };
    // The bank header makes an account, and the callback throws at the first "^" of the category
    // list, before any record exists. The account without records has to go on this way out too.
    EXPECT_THROW(QIFParser::parseStrings(m_context, linesOf("!Type:Bank\n!Type:Cat\nNFood\n^"),
                                         QStringLiteral("a.qif"), load, {}, category, {}, {}, {},
                                         {}),
                 ViewFailure);
    EXPECT_EQ(m_context.accounts.count(), 0);
    EXPECT_EQ(loadCalls.back(), std::make_pair(kLoadFinished, 0));
}

TEST_F(QIFParserTest, NoCallbacksAtAll) {
    // The load callback is missing here as well. Records are completed, counted and kept in their
    // account without anybody being told.
    const int count =
        QIFParser::parseStrings(m_context, linesOf("!Type:Bank\nT5\n^\n!Type:Memorized\nT1\n^"),
                                QStringLiteral("a.qif"), {}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(count, 2);
    ASSERT_EQ(m_context.accounts.count(), 1);
    EXPECT_EQ(m_context.accounts.accounts().front()->transactions().size(), 2);
}

// ---------------------------------------------------------------------------------------------
// A whole file

QStringList readLinesOfFile(const QString& path) {
    QFile file(path);
    // A file that can't be opened gives the same empty list as an empty file, so a caller has to
    // check the list or the results itself.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The decoder object remembers whether it met invalid bytes, which the plain conversion
    // functions don't report.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Latin-1 gives every byte a character, so this second decoding can't fail. It starts again
    // from the bytes and not from the partly decoded text.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Comes after the "\r\n" replacement: done first, it would turn each pair into two line ends
    // and put an empty line after each line.
    text.replace(u'\r', u'\n');
    // Drops one final line end, which closes the last line and doesn't start another.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Splitting an empty text would give a list with one empty line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

TEST_F(QIFParserTest, HouseholdFileWithListsAndAccounts) {
    const QString path = QStringLiteral(KELVRIK_TEST_DATA_DIR "/qif/household.qif");
    const QStringList lines = readLinesOfFile(path);
    ASSERT_FALSE(lines.isEmpty()) << path.toStdString();
    ReadOptions options;
    options.fileName = path;
    options.currency = QStringLiteral("USD");
    const ReadResult result = readQIF(lines, options);

    // Three records handed to the view callback and one memorized; the two parts of the salary
    // don't count.
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(accountNames(), (QStringList{"Everyday", "Broker"}));
    ASSERT_EQ(result.viewed.size(), 3);
    ASSERT_EQ(result.memorized.size(), 1);

    const ParsedTransaction* shop = result.viewed[0];
    EXPECT_EQ(dayOf(shop), QDate(2024, 3, 1));
    EXPECT_EQ(shop->memo(), QStringLiteral("Weekly shop: fruit"));
    EXPECT_EQ(shop->amount(), -45.20);
    // The whole path was passed in, and only the last part is kept.
    EXPECT_EQ(shop->fileName(), QStringLiteral("household.qif"));
    EXPECT_EQ(shop->currency(), QStringLiteral("USD"));

    // The amounts -45.20 and 2500 run to 2454.80. The second pass starts from that value and adds
    // the first record's amount, so the salary shows 2409.60. Its parts 3000 and -500 add up to
    // its amount.
    const ParsedTransaction* salary = result.viewed[1];
    EXPECT_EQ(salary->amount(), 2500);
    EXPECT_EQ(splitAmountsOf(salary), (QList<double>{3000, -500}));
    EXPECT_EQ(salary->split()[1]->memo(), QStringLiteral("Withheld"));
    // Balanced again from the start when the next !Account finished the account.
    EXPECT_DOUBLE_EQ(salary->balance(), 2454.80 - 45.20);

    const ParsedTransaction* buy = result.viewed[2];
    EXPECT_EQ(buy->accountType(), 4);
    EXPECT_EQ(buy->investmentAction(), QStringLiteral("Buy"));
    EXPECT_EQ(buy->ticker(), QStringLiteral("ACME"));
    EXPECT_EQ(buy->quantity(), 10);
    EXPECT_EQ(buy->commission(), 4.95);

    EXPECT_EQ(result.memorized.front()->transType(), QStringLiteral("Payment transaction"));
    // The memorized list follows without an account of its own, so its record lies in the account
    // that was open last.
    EXPECT_EQ(result.memorized.front()->account(), buy->account());

    ASSERT_EQ(result.categories.size(), 3);
    EXPECT_EQ(result.categories[0].name(), QStringLiteral("Groceries"));
    EXPECT_EQ(result.categories[1].name(), QStringLiteral("Salary"));
    EXPECT_EQ(result.categories[1].categoryType(), QStringLiteral("I"));
}

// ---------------------------------------------------------------------------------------------
// Real files

QString corpusFolder() {
    return QStringLiteral(KELVRIK_CORPUS_DIR "/qif");
}

// These tests depend on a folder that may be absent. They check a few facts of each file and state
// where the reader's result differs from that of another program.
class QIFCorpus : public QIFParserTest {
protected:
    void SetUp() override {
        QIFParserTest::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so without the
        // folder the tests are skipped and don't fail.
        if (!QFileInfo(corpusFolder()).isDir())
            GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    }

    ReadResult readCorpusFile(const char* name, const QString& dateFormat = {}) {
        return readCorpusFile(m_context, name, dateFormat);
    }

    // Takes a bare file name and builds the path. A missing file isn't reported here; it reads as
    // no lines and shows up in the caller's checks.
    ReadResult readCorpusFile(ConversionContext& context, const char* name,
                              const QString& dateFormat) {
        const QString path = corpusFolder() + u'/' + QString::fromUtf8(name);
        ReadOptions options;
        options.fileName = path;
        options.dateFormat = dateFormat;
        return readQIF(context, readLinesOfFile(path), options);
    }
};

TEST_F(QIFCorpus, EveryFileReadsIntoConsistentAccounts) {
    const QStringList files =
        QDir(corpusFolder()).entryList({QStringLiteral("*.qif")}, QDir::Files, QDir::Name);
    // Without this an empty folder would make the loop check nothing and still pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Each file is read as a conversion of its own.
        ConversionContext context;
        const ReadResult result = readCorpusFile(context, file.toUtf8().constData(), QString());
        EXPECT_EQ(result.count, result.viewed.size() + result.memorized.size());
        // Rows are numbered over ordinary and memorized records together, so the two lists have to
        // be joined and sorted before the numbers can be checked for gaps and duplicates.
        QList<ParsedTransaction*> handedOver = result.viewed + result.memorized;
        std::sort(handedOver.begin(), handedOver.end(),
                  [](const ParsedTransaction* a, const ParsedTransaction* b) {
                      return a->row() < b->row();
                  });
        for (int i = 0; i < handedOver.size(); ++i) {
            EXPECT_EQ(handedOver[i]->row(), i + 1);
            // The account of a transaction must still be in the registry. Since accounts without
            // transactions are destroyed during reading, this would reveal a record left pointing
            // to one of them.
            EXPECT_TRUE(context.accounts.accounts().contains(handedOver[i]->account()));
        }
        for (const ParsedAccount* account : context.accounts.accounts()) {
            EXPECT_TRUE(account->hasTransactions());
            EXPECT_EQ(account->fileName(), file);
        }
        // Holds for each file whatever its contents: the end call comes last and carries the
        // returned count.
        EXPECT_EQ(result.loadCalls.back(), std::make_pair(kLoadFinished, result.count));
    }
}

TEST_F(QIFCorpus, DottedDayFirstDate) {
    // Read without a date format: a first number of 22 can only be the day.
    const ReadResult result = readCorpusFile("moneyguru_ddmmyyyy_with_dots.qif");
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2007, 1, 22));
    EXPECT_EQ(result.viewed[0]->amount(), 42.32);
    EXPECT_EQ(result.viewed[0]->accountName(), QStringLiteral("Account"));
}

// The source project imports this account as a liability; here the !Account block's "TBank"
// decides and the later !Type:CCard header does not change it.
TEST_F(QIFCorpus, CreditCardFileKeepsTheAccountBlockType) {
    const ReadResult result = readCorpusFile("moneyguru_credit_card.qif");
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed[0]->accountType(), 1);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2007, 1, 22));
    EXPECT_EQ(result.viewed[0]->cleared(), QStringLiteral("*"));
}

// The source project also counts an account made up from the transfer category; here there is
// one account.
TEST_F(QIFCorpus, CarriageReturnLineEnds) {
    // readLinesOfFile has turned single "\r" characters into line ends before the reader sees the
    // lines.
    const ReadResult result = readCorpusFile("moneyguru_chr13_line_sep.qif");
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2007, 2, 27));
    EXPECT_EQ(result.viewed[0]->amount(), 17036.59);
    // Brackets and braces stay in the raw category, and no account is made from the name inside
    // them.
    EXPECT_EQ(result.viewed[0]->rawJustCategory(), QStringLiteral("[IF Cash ISA {G}]"));
    EXPECT_EQ(accountNames(), QStringList{"Suspense Account"});
}

TEST_F(QIFCorpus, FlagGluedToAmounts) {
    const ReadResult result = readCorpusFile("moneyguru_missing_line_sep.qif");
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed[0]->amount(), 42.32);
    // A single part carrying the whole amount is still a split; only parts that are all zero undo
    // it.
    EXPECT_EQ(splitAmountsOf(result.viewed[0]), QList<double>{42.32});
}

// The source project merges the transfer into a third split ("Checking -1000"); here the file's
// two S lines give two parts, and the [Home] record after the account block's "^" lies in the
// skipped account list.
TEST_F(QIFCorpus, QuickenSplitDuplicate) {
    const ReadResult result = readCorpusFile("moneyguru_quicken_split_duplicate.qif");
    ASSERT_EQ(result.viewed.size(), 1);
    const ParsedTransaction* transaction = result.viewed[0];
    EXPECT_EQ(transaction->amount(), -1000);
    EXPECT_EQ(transaction->accountName(), QStringLiteral("Checking"));
    EXPECT_EQ(splitAmountsOf(transaction), (QList<double>{-500, -500}));
    // getSplitCategory ends the category with " /", while rawJustCategory gives the text without
    // it.
    EXPECT_EQ(transaction->getSplitCategory(0), QStringLiteral("Interest /"));
    EXPECT_EQ(transaction->getSplitCategory(1), QStringLiteral("[Home] /"));
    EXPECT_EQ(transaction->split()[1]->memo(), QStringLiteral("principal"));
    EXPECT_EQ(accountNames(), QStringList{"Checking"});
}

// The source project counts three splits per record; the files have two S lines each.
TEST_F(QIFCorpus, AccountlessWithSplits) {
    const ReadResult result = readCorpusFile("moneyguru_accountless_with_splits.qif");
    ASSERT_EQ(result.viewed.size(), 2);
    const ParsedTransaction* first = result.viewed[0];
    EXPECT_EQ(dayOf(first), QDate(2008, 8, 28));
    EXPECT_EQ(first->memo(), QStringLiteral("You've got a payment"));
    EXPECT_EQ(first->payee(), QStringLiteral("Virgil Dupras"));
    // The part of 0 stays because the other one has an amount.
    EXPECT_EQ(splitAmountsOf(first), (QList<double>{-1000, 0}));
    EXPECT_EQ(splitAmountsOf(result.viewed[1]), (QList<double>{19.95, -1}));
    EXPECT_EQ(accountNames(), QStringList{"Cash"});
    EXPECT_EQ(result.viewed[0]->accountType(), 3);
}

TEST_F(QIFCorpus, AutoSwitchExport) {
    const ReadResult result = readCorpusFile("moneyguru_autoswitch.qif");
    EXPECT_EQ(result.count, 37);
    EXPECT_EQ(accountNames(), QStringList{"dp Amazon Visa @ Chase"});
    ASSERT_FALSE(result.viewed.isEmpty());
    EXPECT_EQ(result.viewed[0]->accountType(), 2);
    EXPECT_EQ(result.viewed[0]->amount(), -28.98);
    // -19.99 and -8.99 add up to the record's -28.98.
    EXPECT_EQ(splitAmountsOf(result.viewed[0]), (QList<double>{-19.99, -8.99}));
}

// The source project keeps three of these records; here every record follows an account
// block's "^" without a !Type: header, so all of them lie in skipped account lists.
TEST_F(QIFCorpus, RecordsAfterAccountBlocksAreSkipped) {
    const ReadResult result = readCorpusFile("moneyguru_missing_fields.qif");
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(m_context.accounts.count(), 0);
}

// The source project ignores the second, unreadable D line; here the later line wins and an
// unreadable date is today's.
TEST_F(QIFCorpus, GarbageDateLineGivesToday) {
    // The whole day is fixed here, not just the year as in the fixture, so the expected date
    // doesn't depend on when the test runs.
    const QDate today(2026, 3, 9);
    DateHelper::setTodayForTesting(today);
    const ReadResult result = readCorpusFile("moneyguru_extra_dline.qif");
    // Reset straight after the reading and before the assertions: a failing ASSERT leaves the test
    // at once, and the fixture's destructor only resets the year.
    DateHelper::setTodayForTesting(QDate());
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(result.viewed[0]->rawDate(), QStringLiteral("Some Rubbish That ain't a date at all"));
    EXPECT_EQ(result.viewed[0]->date(), DayNumber::fromDate(today));
    EXPECT_EQ(result.viewed[0]->amount(), 42.42);
}

// The source project merges each transfer into one transaction; here every side is its own.
TEST_F(QIFCorpus, TransfersStayOnBothSides) {
    const ReadResult spaced = readCorpusFile("moneyguru_transfer_space_in_account_names.qif");
    EXPECT_EQ(amountsOf(spaced.viewed), (QList<double>{5, -5}));
    ASSERT_EQ(spaced.viewed.size(), 2);
    // The category keeps the blank before the bracket, while the account's name is "Savings"
    // without one.
    EXPECT_EQ(spaced.viewed[0]->rawJustCategory(), QStringLiteral("[Savings ]"));
    EXPECT_EQ(accountNames(), (QStringList{"Checking", "Savings"}));

    {
        // The second file is read afresh.
        ConversionContext second;
        const ReadResult splits =
            readCorpusFile(second, "moneyguru_transfer_splits.qif", QString());
        ASSERT_EQ(splits.viewed.size(), 3);
        EXPECT_EQ(accountNames(second), (QStringList{"Checking", "Savings", "SomeOtherAccount"}));
        EXPECT_EQ(splitAmountsOf(splits.viewed[0]), (QList<double>{-5, -5}));
        EXPECT_EQ(splits.viewed[0]->accountName(), QStringLiteral("Checking"));
        EXPECT_EQ(splitAmountsOf(splits.viewed[2]), (QList<double>{10, -5}));
    }
}

// The source project keeps the listed account; here an account without records goes.
TEST_F(QIFCorpus, AccountListsOnly) {
    for (const char* file :
         {"quiffen_test_clear_autoswitch.qif", "quiffen_test_option_autoswitch.qif"}) {
        SCOPED_TRACE(file);
        // Each file is read as a conversion of its own.
        ConversionContext context;
        EXPECT_EQ(readCorpusFile(context, file, QString()).count, 0);
        EXPECT_EQ(context.accounts.count(), 0);
    }
}

TEST_F(QIFCorpus, GermanExportWithMemorizedList) {
    const ReadResult result = readCorpusFile("quiffen_test_FMQifTest2023-10-18.qif");
    EXPECT_EQ(accountNames(), QStringList{"KD-Bank Berlin"});
    ASSERT_EQ(result.viewed.size(), 2);
    // fromUtf8 is used for the name because it contains a letter outside ASCII.
    EXPECT_EQ(result.viewed[0]->payee(), QString::fromUtf8("Er\u00f6ffnungssaldo"));
    EXPECT_EQ(dayOf(result.viewed[1]), QDate(2023, 10, 18));
    EXPECT_EQ(result.viewed[1]->amount(), 200);
    EXPECT_TRUE(result.viewed[1]->splitParent());
    EXPECT_EQ(splitAmountsOf(result.viewed[1]), (QList<double>{200, 0}));
    ASSERT_EQ(result.memorized.size(), 1);
    EXPECT_EQ(result.memorized[0]->transType(), QStringLiteral("Deposit transaction"));
    // Searches the whole list, since only the presence of the entry matters and not its position.
    bool donation = false;
    for (const ParsedCategory& category : result.categories)
        donation = donation || category.name() == QStringLiteral("Donation");
    EXPECT_TRUE(donation);
}

TEST_F(QIFCorpus, AssetAccountFromTypeHeader) {
    const ReadResult result = readCorpusFile("quiffen_test_oth_a.qif");
    ASSERT_FALSE(result.viewed.isEmpty());
    EXPECT_EQ(result.viewed[0]->accountRawType(), QStringLiteral("Oth A"));
    EXPECT_EQ(result.viewed[0]->accountType(), 5);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2020, 2, 10));
    EXPECT_EQ(result.viewed[1]->amount(), 67.50);
    // -15 and 82.50 add up to the record's 67.50, so parts may have signs opposite to each other.
    EXPECT_EQ(splitAmountsOf(result.viewed[1]), (QList<double>{-15, 82.50}));
}

TEST_F(QIFCorpus, RecordsBeforeAnyAccount) {
    const ReadResult result =
        readCorpusFile("quiffen_test_transaction_before_account_definition_2.qif");
    ASSERT_EQ(result.viewed.size(), 2);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2022, 9, 23));
    EXPECT_EQ(dayOf(result.viewed[1]), QDate(2022, 9, 8));
    EXPECT_EQ(amountsOf(result.viewed), (QList<double>{-184.8, -13.16}));
}

TEST_F(QIFCorpus, YearFirstDatesWithTheirFormat) {
    // The order has to be passed in, because a date such as 13/08/12 can mean day 13 of 2012 or
    // the year 2013.
    const ReadResult result = readCorpusFile("oca_test_qif_ymd.qif", QStringLiteral("y/m/d"));
    ASSERT_FALSE(result.viewed.isEmpty());
    EXPECT_EQ(result.viewed[0]->payee(), QStringLiteral("Delta PC"));
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2013, 8, 12));
    EXPECT_EQ(result.viewed[0]->amount(), -1000);
}

TEST_F(QIFCorpus, ThousandsSeparators) {
    const ReadResult result = readCorpusFile("rubyqif_3_records_separator.qif");
    // The comma groups thousands and isn't a decimal sign, so the second amount is thirty thousand
    // and twenty.
    EXPECT_EQ(amountsOf(result.viewed), (QList<double>{-1010, -30020, 30}));
}

TEST_F(QIFCorpus, SpacePaddedDates) {
    const ReadResult result = readCorpusFile("rubyqif_3_records_spaced.qif");
    ASSERT_EQ(result.viewed.size(), 3);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2010, 1, 1));
    EXPECT_EQ(dayOf(result.viewed[1]), QDate(2010, 6, 1));
    EXPECT_EQ(dayOf(result.viewed[2]), QDate(2010, 12, 29));
}

// The source project refuses investment files; here they read as investment records.
TEST_F(QIFCorpus, InvestmentAccount) {
    const ReadResult result = readCorpusFile("rubyqif_quicken_investment_account.qif");
    ASSERT_EQ(result.viewed.size(), 2);
    EXPECT_EQ(result.viewed[0]->accountType(), 4);
    EXPECT_EQ(result.viewed[0]->investmentAction(), QStringLiteral("ShrsIn"));
    EXPECT_EQ(result.viewed[0]->securityName(), QStringLiteral("ibm4"));
    EXPECT_EQ(result.viewed[0]->quantity(), 88.81);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(1993, 8, 25));
    EXPECT_EQ(result.viewed[1]->investmentAction(), QStringLiteral("BuyX"));
    // Amount and amount transferred are separate fields that happen to hold the same value in this
    // record.
    EXPECT_EQ(result.viewed[1]->amount(), 100);
    EXPECT_EQ(result.viewed[1]->amountTransferred(), 100);
}

TEST_F(QIFCorpus, BankAccountWithSplitsAndAddress) {
    const ReadResult result = readCorpusFile("rubyqif_quicken_non_investement_account.qif");
    ASSERT_EQ(result.viewed.size(), 3);
    EXPECT_EQ(result.viewed[0]->checkNum(), QStringLiteral("1005"));
    EXPECT_EQ(splitAmountsOf(result.viewed[0]), (QList<double>{-253.64, 746.36}));
    EXPECT_EQ(result.viewed[0]->split()[0]->memo(), QStringLiteral("Cash"));
    // The address lines of the record are joined with single blanks, as in the field table.
    EXPECT_EQ(result.viewed[2]->address(), QStringLiteral("P.O. Box 27027 Tucson, AZ 85726"));
}

// Facts of the bank records. The payee list is no transaction section.
TEST_F(QIFCorpus, ComprehensiveSampleBankRecords) {
    const ReadResult result = readCorpusFile("financeqif_test.qif");
    QList<ParsedTransaction*> bank;
    for (ParsedTransaction* transaction : result.viewed) {
        // The file has records of other accounts too, so those of "Bank" are picked out by account
        // name before they are counted.
        if (transaction->accountName() == QStringLiteral("Bank"))
            bank.append(transaction);
    }
    ASSERT_EQ(bank.size(), 6);
    EXPECT_EQ(amountsOf(bank), (QList<double>{0, 1690, -100, -125, -100, -100}));
    EXPECT_EQ(bank[0]->payee(), QStringLiteral("Opening Balance"));
    EXPECT_EQ(bank[0]->cleared(), QStringLiteral("X"));
    EXPECT_EQ(bank[0]->rawJustCategory(), QStringLiteral("[Bank]"));
    EXPECT_EQ(dayOf(bank[0]), QDate(2006, 1, 10));
    // 2000 - 250 - 50 - 10 = 1690, the amount of the second record above.
    EXPECT_EQ(splitAmountsOf(bank[1]), (QList<double>{2000, -250, -50, -10}));
    EXPECT_EQ(bank[1]->getSplitCategory(1), QStringLiteral("Payroll Taxes, Self:Federal /"));
    EXPECT_EQ(dayOf(bank[2]), QDate(2006, 1, 17));
    EXPECT_EQ(bank[3]->checkNum(), QStringLiteral(">>>>>"));
    EXPECT_EQ(splitAmountsOf(bank[3]), (QList<double>{-100, -25}));
    // Trimmed here because a payee keeps the blanks that follow its tag.
    EXPECT_EQ(bank[5]->payee().trimmed(), QStringLiteral("QFC"));
    EXPECT_FALSE(result.memorized.isEmpty());
    EXPECT_EQ(result.count, result.viewed.size() + result.memorized.size());
    // The payee list's entries have no date.
    for (const ParsedTransaction* transaction : result.viewed)
        EXPECT_FALSE(transaction->rawDate().isEmpty()) << transaction->payee().toStdString();
}

// Read with the day-first order the source project's test uses. The closing balance is the
// account block's "$" line.
TEST_F(QIFCorpus, AccountBlockAfterTypeHeader) {
    const ReadResult result = readCorpusFile("kmymoney_bug-337405.qif", QStringLiteral("d/m/y"));
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2025, 12, 30));
    EXPECT_EQ(result.viewed[0]->amount(), 100);
    EXPECT_EQ(accountNames(), QStringList{"Test account"});
    EXPECT_EQ(result.viewed[0]->account()->rawBalance(), QStringLiteral("1234.56"));
    // The only record ends at the closing balance of 1234.56, not at its own amount of 100.
    EXPECT_EQ(result.viewed[0]->balance(), 1234.56);
}

TEST_F(QIFCorpus, SmallBankFiles) {
    // Not const, because the blocks below reuse it. Its pointers end with the context of the block
    // that filled it, so each block assigns a new result before looking at one.
    ReadResult result = readCorpusFile("gnucash_test-1-bank-txn.qif");
    ASSERT_EQ(result.viewed.size(), 1);
    EXPECT_EQ(dayOf(result.viewed[0]), QDate(2003, 1, 27));
    EXPECT_EQ(result.viewed[0]->amount(), 123.45);
    EXPECT_EQ(result.viewed[0]->payee(), QStringLiteral("Test Payee"));

    // Each further file is read afresh.
    {
        ConversionContext second;
        result = readCorpusFile(second, "gnucash_ymd-apostrophe.qif", QString());
        ASSERT_EQ(result.viewed.size(), 1);
        EXPECT_EQ(dayOf(result.viewed[0]), QDate(2024, 1, 2));
    }
    {
        ConversionContext third;
        result = readCorpusFile(third, "gnucash_mixed-price-ymd-transaction-mdy.qif", QString());
        ASSERT_EQ(result.viewed.size(), 1);
        EXPECT_EQ(dayOf(result.viewed[0]), QDate(2024, 2, 3));
        // Looked up in the context of this reading, where the file's security list was stored; the
        // fixture's context knows nothing of it.
        const Security* security = third.securities.find(QStringLiteral("QIF DATE TEST"));
        ASSERT_NE(security, nullptr);
        EXPECT_EQ(security->ticker, QStringLiteral("ABC"));
    }
}

} // namespace

/*
 * Drives a ConversionSession through its work: filling payee, memo and category from raw texts,
 * loading statement files, naming accounts and writing rows while a history records them. Tests
 * either build accounts and transactions by hand in their own context or write a small statement
 * to a temporary directory and load it through the session. Loads add to the rows already there,
 * so a test that reads rows by index after a second load calls clear() first. Options, remembered
 * names and the keeping of source lines are set before the call that uses them, since results are
 * worked out during that call.
 */
#include "conversion_session.h"

#include "conversion_context.h"

#include "account_registry.h"
#include "date_helper.h"
#include "day_number.h"
#include "element_dump.h"
#include "mini_pdf.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "pdf_extractor.h"
#include "qt_printers.h"
#include "regional.h"
#include "statement_pdf.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace kelvrik;

namespace {

// US English regional settings; what a test makes outside the session (accounts, transactions)
// lives in a conversion context of the test's own and goes with it, after the session.
class SessionTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the setting is made again every time. The
    // members below are constructed before this body runs, so the session already exists when the
    // regional settings change.
    SessionTest() { Regional::setCurrent(Regional::usEnglish()); }

    // Returns the full path of a file in the temporary directory; a second call with the same name
    // replaces the content. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value. The local QFile closes on return, which flushes the bytes before a
    // caller loads the path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Declaration order matters: members are destroyed in reverse, so the session goes first, then
    // the directory with its files, and this context last. Moving it below the session would
    // destroy hand-made accounts while the session may still list them.
    ConversionContext m_context;
    QTemporaryDir m_dir;
    ConversionSession m_session;
};

// --- payee and memo of a row -------------------------------------------------------------

struct FillRow {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters and digits.
    const char* name;
    const char* rawName;
    const char* rawMemo;
    // Used as the memo, with "Reference " in front, when the memo would otherwise be empty.
    const char* reference2;
    // Swaps the raw texts before the fallbacks apply: an empty name with memo "SHOP" gives payee
    // "SHOP", and the memo, now empty, comes from the second reference.
    bool switchPayeeMemo;
    // Lets an empty payee be taken from the memo; when it is off, the payee stays empty.
    bool duplicatePayeeMemo;
    // The expected results; the fields above are the input.
    const char* payee;
    const char* memo;
};

// Joins the session fixture with the table rows, so each row runs against a new session and
// context.
class FillTest : public SessionTest, public testing::WithParamInterface<FillRow> {};

TEST_P(FillTest, DerivesPayeeAndMemoFromTheRawTexts) {
    const FillRow& row = GetParam();
    m_session.options().switchPayeeMemo = row.switchPayeeMemo;
    m_session.options().duplicatePayeeMemo = row.duplicatePayeeMemo;
    // The account lives in the test's context and is never added to the session: fillTransaction
    // works on a row the session did not load.
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* t = ParsedTransaction::create(account);
    t->setRawName(QString::fromUtf8(row.rawName));
    t->setRawMemo(QString::fromUtf8(row.rawMemo));
    t->setReference2(QString::fromUtf8(row.reference2));
    // Options and raw texts must be in place by now, because this call derives the payee and memo
    // from them.
    m_session.fillTransaction(*t);
    EXPECT_EQ(t->payee(), QString::fromUtf8(row.payee));
    EXPECT_EQ(t->memo(), QString::fromUtf8(row.memo));
    EXPECT_EQ(t->mappedPayee(), t->payee()) << "no rules: the payee is its own mapping";
}

// Each row isolates one path. For example, "POS PURCHASE 1234 CORNER MARKET 5678" with no name
// yields the payee "CORNER MARKET", without the leading words and the numbers, while the memo
// keeps the whole text.
INSTANTIATE_TEST_SUITE_P(
    Rows, FillTest,
    testing::Values(
        FillRow{"NameAndMemo", "ACME", "Invoice 12", "", false, true, "ACME", "Invoice 12"},
        FillRow{"Switched", "ACME", "Invoice 12", "", true, true, "Invoice 12", "ACME"},
        FillRow{"MemoFromSecondReference", "ACME", "", "R-1", false, true, "ACME", "Reference R-1"},
        FillRow{"SwitchedEmptyMemoUsesReference", "", "SHOP", "R-2", true, true, "SHOP",
                "Reference R-2"},
        FillRow{"PayeeExtractedFromMemo", "", "POS PURCHASE 1234 CORNER MARKET 5678", "", false,
                true, "CORNER MARKET", "POS PURCHASE 1234 CORNER MARKET 5678"},
        FillRow{"NoPayeeWithoutDuplication", "", "POS PURCHASE 1234 CORNER MARKET", "", false,
                false, "", "POS PURCHASE 1234 CORNER MARKET"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(SessionTest, CategoryRulesOverridePayeeRulesAndReachSplitParts) {
    // A rule reads pattern=target, with * standing for any text. "SHELL 0042" fits SHELL* and
    // becomes "Shell"; having no category of its own, it gets Auto:Fuel from the payee category
    // rule.
    m_session.options().payeeMapping = {"SHELL*=Shell"};
    m_session.options().payeeCategoryMapping = {"*SHELL*=Auto:Fuel"};
    // A pattern without * has to fit the whole category, but letter case does not count: "Fuel"
    // meets FUEL and becomes "Car Expenses".
    m_session.options().categoryMapping = {"FUEL=Car Expenses", "*FOOD*=Meals"};
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);

    ParsedTransaction* noCategory = ParsedTransaction::create(account);
    noCategory->setRawName(QStringLiteral("SHELL 0042"));
    ParsedTransaction* fuel = ParsedTransaction::create(account);
    fuel->setRawName(QStringLiteral("BP STATION"));
    fuel->setRawCategory(QStringLiteral("Fuel"));

    ParsedTransaction* parent = ParsedTransaction::create(account);
    parent->setRawName(QStringLiteral("MARKET"));
    parent->setSplitParent(true);
    ParsedTransaction* food = ParsedTransaction::create(account);
    food->setSplitPart(true);
    food->setRawCategory(QStringLiteral("Food"));
    ParsedTransaction* other = ParsedTransaction::create(account);
    other->setSplitPart(true);
    other->setRawCategory(QStringLiteral("Household"));
    // The flags alone do not connect the rows; the parent reaches its parts through this list.
    parent->split() = {food, other};

    // The two parts are deliberately not passed in: their categories can only be mapped by way of
    // the parent.
    for (ParsedTransaction* t : {noCategory, fuel, parent})
        m_session.fillTransaction(*t);
    EXPECT_EQ(noCategory->mappedPayee(), QStringLiteral("Shell"));
    EXPECT_EQ(noCategory->mappedCategory(), QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(fuel->mappedCategory(), QStringLiteral("Car Expenses"));
    EXPECT_EQ(food->mappedCategory(), QStringLiteral("Meals"));
    // No rule fits "Household", so the raw category stands as the mapped one.
    EXPECT_EQ(other->mappedCategory(), QStringLiteral("Household"));
}

// --- loading -----------------------------------------------------------------------------

TEST_F(SessionTest, ADayFirstDateRereadsTheWholeFile) {
    // The first date is valid in either order and would be March 5 in US order. The second cannot
    // be month first, as there is no month 15, so it settles the order for the file and the first
    // date has to come out as May 3.
    const QString path = writeFile(QStringLiteral("uk.qif"), "!Type:Bank\n"
                                                             "D03/05/2018\nT-1\nPA\n^\n"
                                                             "D15/03/2018\nT-2\nPB\n^\n");
    ASSERT_EQ(m_session.loadInputFile(path), 2);
    const QList<ParsedTransaction*>& loaded = m_session.transactions();
    EXPECT_EQ(DayNumber::toDate(loaded[0]->date()), QDate(2018, 5, 3));
    EXPECT_EQ(DayNumber::toDate(loaded[1]->date()), QDate(2018, 3, 15));
    // One type line and two records of four lines make 9; the newline at the end adds no empty
    // line.
    EXPECT_EQ(m_session.sourceLines().size(), 9);
    // Source lines keep the text as it stands in the file, not the date as understood.
    EXPECT_EQ(m_session.sourceLines()[1], u"D03/05/2018");

    // Without showing them, the lines are let go once read; the reading is the same.
    m_session.clear();
    // Has to precede the load, which is when the lines are kept or dropped.
    m_session.setKeepSourceLines(false);
    ASSERT_EQ(m_session.loadInputFile(path), 2);
    EXPECT_EQ(DayNumber::toDate(m_session.transactions()[0]->date()), QDate(2018, 5, 3));
    EXPECT_TRUE(m_session.sourceLines().isEmpty());
}

TEST_F(SessionTest, AmbiguousDatesFollowTheChosenInputOrder) {
    // A single date that fits both orders gives the file no evidence of its own, so the option
    // alone decides.
    const QString path =
        writeFile(QStringLiteral("a.qif"), "!Type:Bank\nD03/05/2018\nT-1\nPA\n^\n");
    for (const auto& [order, expected] :
         {std::pair{"M/D/Y", QDate(2018, 3, 5)}, std::pair{"D/M/Y", QDate(2018, 5, 3)}}) {
        // Without this the second pass would find two rows, and index 0 would still be the row
        // read in the first order.
        m_session.clear();
        m_session.options().inputDateFormat = QString::fromUtf8(order);
        ASSERT_EQ(m_session.loadInputFile(path), 1);
        EXPECT_EQ(DayNumber::toDate(m_session.transactions()[0]->date()), expected) << order;
    }
}

TEST_F(SessionTest, ANewYearMovesEveryDateAndTurnsTheLeapDayIntoTheLastOfFebruary) {
    const QString path = writeFile(QStringLiteral("leap.qif"), "!Type:Bank\n"
                                                               "D02/29/2016\nT-1\nPA\n^\n"
                                                               "D12/31/2016\nT-2\nPB\n^\n");
    ASSERT_EQ(m_session.loadInputFile(path), 2);
    // February 29 does not exist in 2017, so the first row falls back to February 28; the other
    // keeps its month and day.
    m_session.setYear(2017);
    const QList<ParsedTransaction*>& loaded = m_session.transactions();
    EXPECT_EQ(DayNumber::toDate(loaded[0]->date()), QDate(2017, 2, 28));
    EXPECT_EQ(DayNumber::toDate(loaded[1]->date()), QDate(2017, 12, 31));
    m_session.setYear(2020);
    // The change starts from the current date, not the one in the file: 2020 is a leap year, yet
    // the day stays at 28 because the 29th was given up in the step before.
    EXPECT_EQ(DayNumber::toDate(loaded[0]->date()), QDate(2020, 2, 28));
    // Dates the session reads from now on without a year get the chosen one.
    EXPECT_EQ(DateHelper::defaultYear(m_session.context().dates), 2020);
    EXPECT_EQ(DateHelper::currentYear(m_session.context().dates), 2020);
}

TEST_F(SessionTest, UnknownExtensionsLoadNothing) {
    // The content is the same valid QIF record under each name, so only the extension can account
    // for the zero.
    for (const char* name : {"report.csv", "notes.txt", "data.ofc", "list.qmtf"}) {
        const QString path = writeFile(QString::fromUtf8(name), "!Type:Bank\nD1/2/18\nT1\n^\n");
        EXPECT_EQ(m_session.loadInputFile(path), 0) << name;
    }
    EXPECT_TRUE(m_session.transactions().isEmpty());
}

TEST_F(SessionTest, LoadingOffersNewPayeesAndCategoriesAsEmptyRules) {
    // The first rule has a target and survives the load. The second has none and no loaded payee
    // matches it, so it is dropped from the list.
    m_session.options().payeeMapping = {"acme=ACME Corp", "stale="};
    const QString path = writeFile(QStringLiteral("a.qif"), "!Type:Bank\n"
                                                            "D1/2/18\nT-1\nPZeta\nLFood\n^\n"
                                                            "D1/3/18\nT-1\nPACME\n^\n"
                                                            "D1/4/18\nT-1\nPalpha\nLFood\n^\n"
                                                            "D1/5/18\nT-1\nPZETA\nLfood\n^\n"
                                                            "D1/6/18\nT-1\nPZeta\n^\n");
    // The first of each name in any letter case is offered.
    ASSERT_EQ(m_session.loadInputFile(path), 5);
    // "ACME" is already covered by the acme rule, letter case aside, so it adds nothing. "Zeta"
    // and "ZETA" share one entry in the spelling met first, and the list is sorted without regard
    // to case.
    EXPECT_EQ(m_session.options().payeeMapping, (QStringList{"acme=ACME Corp", "alpha=", "Zeta="}));
    // The offered name is the payee as read, "ACME", not its mapped form "ACME Corp".
    EXPECT_EQ(m_session.options().payeeCategoryMapping, (QStringList{"ACME=", "alpha=", "Zeta="}));
    EXPECT_EQ(m_session.options().categoryMapping, QStringList{"Food="});
}

TEST_F(SessionTest, ClearDestroysTheLoadAndItsSplitParts) {
    const QString path = writeFile(QStringLiteral("s.qif"), "!Type:Bank\n"
                                                            "D1/2/18\nT-3\nPA\n"
                                                            "SX\n$-1\nSY\n$-2\n^\n"
                                                            "D1/3/18\nT-1\nPB\n^\n");
    ASSERT_EQ(m_session.loadInputFile(path), 2);
    // Taken before clear() because the rows are gone afterwards; the account itself outlives them,
    // which is why the pointer may still be used below.
    ParsedAccount* account = m_session.transactions().front()->account();
    ASSERT_NE(account, nullptr);
    // Split parts belong to the account but are not listed among the session's transactions, hence
    // 4 here against 2 loaded.
    EXPECT_EQ(account->transactions().size(), 4) << "two transactions and two split parts";
    m_session.clear();
    EXPECT_TRUE(m_session.transactions().isEmpty());
    EXPECT_TRUE(m_session.mappedAccounts().isEmpty());
    EXPECT_FALSE(account->hasTransactions());
    EXPECT_EQ(m_session.context().accounts.count(), 1) << "accounts stay for later loads";
}

// --- the account panel -------------------------------------------------------------------

TEST_F(SessionTest, AccountsGetDefaultNamesKeysAndRememberedNames) {
    // The first entry names the account in place 2. The second has an empty name, which counts as
    // nothing remembered, so that account gets its default.
    m_session.memorizedAccountMapping() = {"ACREDITCARD2=Visa Gold", "AUNKNOWN0="};
    QList<ParsedAccount*> accounts;
    // The last type is 4 although its place is 3, so that the keys below show which of the two
    // numbers they end with.
    for (int type : {0, 1, 2, 4}) {
        ParsedAccount* account = ParsedAccount::create(m_context.accounts);
        account->setAccountType(static_cast<std::uint8_t>(type));
        accounts.append(account);
        m_session.addAccountMapping(account);
    }
    ParsedAccount* named = ParsedAccount::create(m_context.accounts);
    named->setAccountName(QStringLiteral("Joint"));
    m_session.addAccountMapping(named);
    // Adding an account twice must not create a second place, or the places and keys of later ones
    // would shift.
    m_session.addAccountMapping(accounts[0]); // already in the panel

    ASSERT_EQ(m_session.mappedAccounts().size(), 5);
    const QStringList keys{m_session.accountKey(0), m_session.accountKey(1),
                           m_session.accountKey(2), m_session.accountKey(3)};
    // A key is made of the account's type and its place in the panel, counted from 0: type 4 in
    // place 3 gives AINVESTMENT3.
    EXPECT_EQ(keys, (QStringList{"AUNKNOWN0", "ACHEQUING1", "ACREDITCARD2", "AINVESTMENT3"}));
    // The default name carries the place as a suffix except in place 0: "Checking" for the first
    // account, "Checking1" for the second.
    EXPECT_EQ(accounts[0]->targetAccountName(), QStringLiteral("Checking"));
    EXPECT_EQ(accounts[1]->targetAccountName(), QStringLiteral("Checking1"));
    EXPECT_EQ(accounts[2]->targetAccountName(), QStringLiteral("Visa Gold"));
    EXPECT_EQ(accounts[3]->targetAccountName(), QStringLiteral("Investments3"));
    EXPECT_EQ(named->targetAccountName(), QStringLiteral("Joint"));
    EXPECT_EQ(accounts[3]->orderID(), 3);

    // Spaces around the typed name are trimmed, both for the account and for the remembered entry.
    m_session.mappingAccountChange(1, QStringLiteral("  Chase Checking "));
    EXPECT_EQ(accounts[1]->targetAccountName(), QStringLiteral("Chase Checking"));
    EXPECT_TRUE(m_session.memorizedAccountMapping().contains("ACHEQUING1=Chase Checking"));
    // An empty name forgets the entry. The check searches the joined list, so it would also notice
    // an entry left behind with an empty name.
    m_session.mappingAccountChange(2, QString());
    EXPECT_FALSE(m_session.memorizedAccountMapping().join(u'|').contains("ACREDITCARD2"));
}

// Names are kept per account number; a name kept for the panel place is offered until one is
// kept for the number.
TEST_F(SessionTest, AccountsWithANumberAreRememberedByIt) {
    m_session.memorizedAccountMapping() = {"ACHEQUING0=Old name", "ACHEQUING#5678=Savings"};
    ParsedAccount* checking = ParsedAccount::create(m_context.accounts);
    checking->setAccountType(1);
    checking->setAccountID(QStringLiteral("XXXX1234"));
    ParsedAccount* savings = ParsedAccount::create(m_context.accounts);
    savings->setAccountType(1);
    savings->setAccountID(QStringLiteral("000045678"));
    m_session.addAccountMapping(checking);
    m_session.addAccountMapping(savings);

    // The key takes the last four characters of the number in place of the panel position, so the
    // masked XXXX1234 gives #1234 and 000045678 gives #5678.
    EXPECT_EQ(m_session.accountKey(0), QStringLiteral("ACHEQUING#1234"));
    EXPECT_EQ(m_session.accountKey(1), QStringLiteral("ACHEQUING#5678"));
    // Nothing is kept under ACHEQUING#1234, so the name kept for place 0 is used. The savings
    // account has its own entry and needs no such fallback.
    EXPECT_EQ(checking->targetAccountName(), QStringLiteral("Old name"));
    EXPECT_EQ(savings->targetAccountName(), QStringLiteral("Savings"));

    m_session.mappingAccountChange(0, QStringLiteral("Operating"));
    EXPECT_TRUE(m_session.memorizedAccountMapping().contains("ACHEQUING#1234=Operating"));
    // The new name goes under the number only; the entry for the place is left as it was.
    EXPECT_TRUE(m_session.memorizedAccountMapping().contains("ACHEQUING0=Old name"));
}

TEST_F(SessionTest, RememberedNamesAreMostRecentFirstAndAtMostTen) {
    m_session.memorizedAccounts() = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    account->setAccountName(QStringLiteral("Same"));
    m_session.addAccountMapping(account);
    // The name in use is still the account's own "Same", which is not worth remembering, so the
    // full list does not change.
    m_session.memorizeAccountMapping();
    EXPECT_EQ(m_session.memorizedAccounts().size(), 10) << "a name equal to the account's own";

    m_session.mappingAccountChange(0, QStringLiteral("E"));
    m_session.memorizeAccountMapping();
    // "E" equals "e" apart from letter case, so it moves to the front in its new spelling instead
    // of being added, and nothing falls off the end.
    EXPECT_EQ(m_session.memorizedAccounts(),
              (QStringList{"E", "a", "b", "c", "d", "f", "g", "h", "i", "j"}));
    m_session.mappingAccountChange(0, QStringLiteral("New"));
    m_session.memorizeAccountMapping();
    EXPECT_EQ(m_session.memorizedAccounts().front(), QStringLiteral("New"));
    EXPECT_EQ(m_session.memorizedAccounts().size(), 10);
    // "New" is a real addition to a full list, so the oldest name, "j", makes room for it.
    EXPECT_FALSE(m_session.memorizedAccounts().contains("j"));
}

TEST_F(SessionTest, AccountsWithTheSameLabelAreMerged) {
    const QString a = writeFile(QStringLiteral("a.qif"), "!Type:Bank\nD1/2/18\nT-1\nPA\n^\n");
    const QString b = writeFile(QStringLiteral("b.qif"), "!Type:Bank\nD1/3/18\nT-2\nPB\n^\n");
    // There is no clear() between the two loads: the second has to add its row to the first and
    // find the account already there.
    m_session.loadInputFile(a);
    m_session.loadInputFile(b);
    ASSERT_EQ(m_session.transactions().size(), 2);
    EXPECT_EQ(m_session.mappedAccounts().size(), 1) << "both files' accounts are labelled Bank";
    // The row from the second file is moved to the account of the first, so both pointers are
    // equal.
    EXPECT_EQ(m_session.transactions()[0]->account(), m_session.transactions()[1]->account());
}

TEST_F(SessionTest, PrepareKeepsCheckedRowsInOrder) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    QList<ParsedTransaction*> rows;
    for (int i = 0; i < 4; ++i)
        rows.append(ParsedTransaction::create(account));
    // The rows are passed out of creation order so that keeping the given order can be told apart
    // from sorting; the filter then drops only rows[2].
    const QList<ParsedTransaction*> checked = ConversionSession::prepareTransactionList(
        {rows[3], rows[0], rows[2], rows[1]},
        [&](const ParsedTransaction* t) { return t != rows[2]; });
    EXPECT_EQ(checked, (QList<ParsedTransaction*>{rows[3], rows[0], rows[1]}));
}

// --- what the history records ------------------------------------------------------------

// A history that holds nothing and keeps what a conversion stages.
class RecordingHistory final : public ConversionHistory {
public:
    // Reports no earlier conversions, so no row counts as already converted.
    std::vector<ConvertedTransaction> convertedIn(const std::vector<QString>&) override {
        return {};
    }
    // Asks the source for each record by index while the call lasts and keeps copies. Clearing
    // first means that staged describes the latest write only. The null result leaves the session
    // with no pending entry to finish.
    std::unique_ptr<Pending> stage(std::size_t count, const RecordSource& record) override {
        staged.clear();
        for (std::size_t i = 0; i < count; ++i)
            staged.push_back(record(i));
        return nullptr;
    }
    int forget(const std::vector<QString>&) override { return 0; }

    std::vector<ConvertedTransaction> staged;
};

// Rows of one day and amount differ by payee alone: whatever order a list of them is written in
// (the window sorts), each is recorded with its own fingerprint.
TEST_F(SessionTest, EveryRowWrittenIsRecordedWithItsOwnFingerprint) {
    QByteArray qif = "!Type:Bank\n";
    // Gives 20 payees, "SHOP A" to "SHOP T", of equal length, so none is the ending of another and
    // a swapped fingerprint cannot pass by chance.
    for (int i = 0; i < 20; ++i)
        qif += "D01/15/2024\nT-4.50\nPSHOP " + QByteArray(1, char('A' + i)) + "\n^\n";
    RecordingHistory history;
    m_session.setHistory(&history);
    m_session.setKeepSourceLines(false);
    ASSERT_EQ(m_session.loadInputFile(writeFile(QStringLiteral("day.qif"), qif)), 20);
    m_session.findConverted();
    // A copy of the list, as the orders below are built from it; the rows themselves stay owned by
    // the session.
    const QList<ParsedTransaction*> loaded = m_session.transactions();
    QList<ParsedTransaction*> reversed(loaded.crbegin(), loaded.crend());
    QList<ParsedTransaction*> someLeftOut;
    // Takes indexes 0, 1, 2, 3 and 14: steps of 1 up to 3, then 11, and 25 is past the end. The
    // gap makes a row's place in the written list differ from its place in the load.
    for (qsizetype i = 0; i < loaded.size(); i += i < 3 ? 1 : 11)
        someLeftOut.append(loaded[i]);
    for (const QList<ParsedTransaction*>& written : {loaded, reversed, someLeftOut}) {
        m_session.writeIIF(m_dir.filePath(QStringLiteral("out.iif")), written, {});
        // Must stop the test on a mismatch, because the loop below indexes staged by the position
        // of the written row.
        ASSERT_EQ(history.staged.size(), std::size_t(written.size()));
        for (qsizetype i = 0; i < written.size(); ++i) {
            // Fingerprints end with the payee in lower case, the one part in which these rows
            // differ.
            const QString payee = written[i]->payee().toLower();
            EXPECT_TRUE(history.staged[std::size_t(i)].fingerprint.endsWith(payee))
                << history.staged[std::size_t(i)].fingerprint.toStdString() << " for "
                << payee.toStdString();
        }
    }
}

// --- where the rows were read --------------------------------------------------------------

std::vector<std::vector<SourceBox>> boxesOf(const QList<ParsedTransaction*>& rows) {
    // Holds copies of the boxes, so the result can still be compared after clear() has destroyed
    // the rows.
    std::vector<std::vector<SourceBox>> boxes;
    for (const ParsedTransaction* t : rows)
        boxes.push_back(t->sourceBoxes());
    return boxes;
}

// An element dump of a statement, read back, gives the rows the same boxes as the PDF, and the
// statement the same marks: a reading problem reported with a dump shows as it did.
TEST_F(SessionTest, AnElementDumpKeepsTheBoxesOfThePdf) {
    const QString pdf =
        writeFile(QStringLiteral("statement.pdf"), StatementPdf::checking("1,545.90"));
    // Both engines go through the same round trip, and the dump is made with the engine that read
    // the PDF, so that the boxes are comparable.
    for (const int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        m_session.options().pdfLibrary = engine;
        ASSERT_EQ(m_session.loadInputFile(pdf), 2);
        const std::vector<std::vector<SourceBox>> fromPdf = boxesOf(m_session.transactions());
        // Copied out of the session for the same reason as the boxes: clear() comes before the
        // comparison.
        const StatementMarks marks = m_session.statementChecks().value(0).marks;
        for (const std::vector<SourceBox>& row : fromPdf) {
            // Exactly one amount box per row also rules out a comparison of empty box lists, which
            // would match without proving anything.
            EXPECT_EQ(
                std::count_if(row.begin(), row.end(),
                              [](const SourceBox& b) { return b.part == SourceBox::Part::Amount; }),
                1);
        }

        // Extracts the elements afresh in the test's own context, independent of the session, and
        // stores them as JSON; that extension leads the session to read the file as a dump.
        const QString dump =
            writeFile(QStringLiteral("statement.json"),
                      dumpElements(pdf, PDFExtractor(engine).process(m_context, pdf, [] {
                          return std::optional<QString>();
                      })));
        // The PDF's rows must go first, or the dump's rows would be added behind them and the
        // lists would differ in length.
        m_session.clear();
        ASSERT_EQ(m_session.loadInputFile(dump), 2);
        EXPECT_EQ(boxesOf(m_session.transactions()), fromPdf);
        const StatementMarks again = m_session.statementChecks().value(0).marks;
        EXPECT_EQ(again.captions, marks.captions);
        EXPECT_EQ(again.checkFigures, marks.checkFigures);
        // Page sizes are compared by number only, while captions and check figures must be equal
        // in content.
        EXPECT_EQ(again.pageSizes.size(), marks.pageSizes.size());
        // Leaves the session empty for the second engine, whose rows are expected to start at
        // index 0.
        m_session.clear();
    }
}

} // namespace

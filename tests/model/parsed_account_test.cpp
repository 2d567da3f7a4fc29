/*
 * Checks how accounts derive labels, ids and type codes from text, run a stated balance through
 * their transactions, keep a date range and own what is in their list. Table-driven suites feed
 * rows of literals to one test body, while the other tests build a small scene by hand. Accounts
 * are created in the registry of a conversion context and transactions join an account, so a test
 * frees something itself just where destruction is the subject. A transaction sits in one
 * account's list at a time; the ownership tests check that moving it keeps the lists, the date
 * ranges and its account pointer in step.
 */
#include "parsed_account.h"

#include "account_registry.h"
#include "model_fixture.h"
#include "parsed_transaction.h"
#include "qt_printers.h"
#include "transaction_ptr.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvrik;

namespace {

// --- labels, ids and types -------------------------------------------------------------------

struct LabelRow {
    const char* name;
    const char* accountName;
    const char* accountId;
    const char* rawType;
    const char* expected;
};

// Uses the fixture with a context because the test also creates an account, which has to live in a
// registry.
class AccountLabel : public ModelTestWithParam<LabelRow> {};

TEST_P(AccountLabel, PrefersNameAndNumber) {
    const LabelRow& row = GetParam();
    EXPECT_EQ(ParsedAccount::getAccountLabel(QString::fromUtf8(row.accountName),
                                             QString::fromUtf8(row.accountId),
                                             QString::fromUtf8(row.rawType)),
              QString::fromUtf8(row.expected));
    // The same three values set on an account must give the same label, which keeps the static
    // function and accountLabel() from drifting apart.
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    account->setAccountName(QString::fromUtf8(row.accountName));
    account->setAccountID(QString::fromUtf8(row.accountId));
    account->setAccountRawType(QString::fromUtf8(row.rawType));
    EXPECT_EQ(account->accountLabel(), QString::fromUtf8(row.expected));
}

// Name and number are joined with a colon, and either one stands alone if the other is empty. The
// raw type counts when both are empty. With nothing set the label is Default, the label that
// TransactionsMadeByLabelShareTheDefaultAccount looks up further down.
const LabelRow kLabelRows[] = {
    {"name_and_number", "Visa", "1234", "CREDITCARD", "Visa:1234"},
    {"number_only", "", "1234", "CREDITCARD", "1234"},
    {"name_only", "Visa", "", "CREDITCARD", "Visa"},
    {"type_only", "", "", "CREDITCARD", "CREDITCARD"},
    {"nothing", "", "", "", "Default"},
};

// rowName makes the row's name the end of the test name, as in
// Model/AccountLabel.PrefersNameAndNumber/name_only. Names must therefore differ within a table
// even after other characters have become underscores, since GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Model, AccountLabel, ::testing::ValuesIn(kLabelRows), rowName<LabelRow>);

struct AccountIdRow {
    const char* name;
    const char* accountId;
    const char* subAccountId;
    const char* expected;
};

class AccountId : public ModelTestWithParam<AccountIdRow> {};

TEST_P(AccountId, JoinsDifferingSubAccount) {
    const AccountIdRow& row = GetParam();
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    account->setAccountID(QString::fromUtf8(row.accountId));
    account->setSubAccountID(QString::fromUtf8(row.subAccountId));
    EXPECT_EQ(account->getAccountID(), QString::fromUtf8(row.expected));
}

// The sub-account follows a hyphen when it differs from the account: 100 and 200 give 100-200,
// while 100 and 100 give plain 100. If one of them is empty, the other stands alone without a
// hyphen.
const AccountIdRow kAccountIdRows[] = {
    {"same_numbers", "100", "100", "100"},
    {"differing_numbers", "100", "200", "100-200"},
    {"sub_account_only", "", "200", "200"},
    {"account_only", "100", "", "100"},
    {"none", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Model, AccountId, ::testing::ValuesIn(kAccountIdRows),
                         rowName<AccountIdRow>);

struct AccountTypeRow {
    const char* name;
    const char* text;
    // Type code; kRawTypeRows below pairs the codes with their names.
    int expected;
};

class AccountTypeFromText : public ::testing::TestWithParam<AccountTypeRow> {};

TEST_P(AccountTypeFromText, FirstMatchingRuleWins) {
    EXPECT_EQ(ParsedAccount::getAccountType(QString::fromUtf8(GetParam().text)),
              GetParam().expected);
}

// Texts that fit several rules pin the order of the rules. Savings Bank and Bank Credit Card both
// give 1, so bank wins over savings and over credit card; Cash Savings gives 3, so cash wins over
// savings, which alone gives 8. Letter case makes no difference. A blank can: CREDITLINE gives 7,
// but Credit Line gives 0.
const AccountTypeRow kAccountTypeRows[] = {
    {"credit_line_words_apart", "Credit Line", 0},
    {"creditline", "CREDITLINE", 7},
    {"savings_bank", "Savings Bank", 1},
    {"bank_credit_card", "Bank Credit Card", 1},
    {"debit", "debit", 1},
    {"credit_union", "CreditUnion", 1},
    {"checking", "Checking", 1},
    {"chequing", "CHEQUING", 1},
    {"cash_before_saving", "Cash Savings", 3},
    {"savings", "savings", 8},
    {"investment", "Investment", 4},
    {"invst", "INVSTMT", 4},
    {"visa", "visa gold", 2},
    {"mastercard", "MasterCard", 2},
    {"american_express", "American Express", 2},
    {"creditcard", "CREDITCARD", 2},
    {"credit_card", "credit card", 2},
    {"ccard", "CCARD", 2},
    {"asset_never_from_text", "ASSET", 0},
    {"liability_never_from_text", "LIABILITY", 0},
    {"empty", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Model, AccountTypeFromText, ::testing::ValuesIn(kAccountTypeRows),
                         rowName<AccountTypeRow>);

struct RawTypeRow {
    const char* name;
    int code;
    const char* expected;
};

class AccountRawTypeText : public ::testing::TestWithParam<RawTypeRow> {};

TEST_P(AccountRawTypeText, NamesTheCode) {
    EXPECT_EQ(ParsedAccount::getAccountRawType(GetParam().code),
              QString::fromUtf8(GetParam().expected));
}

// Codes below 0 or above 8 read UNKNOWN, the same as 0. The mapping does not run both ways: code 5
// gives ASSET, but the text ASSET gives 0 in the table above.
const RawTypeRow kRawTypeRows[] = {
    {"unknown", 0, "UNKNOWN"},     {"chequing", 1, "CHEQUING"},     {"creditcard", 2, "CREDITCARD"},
    {"cash", 3, "CASH"},           {"investment", 4, "INVESTMENT"}, {"asset", 5, "ASSET"},
    {"liability", 6, "LIABILITY"}, {"creditline", 7, "CREDITLINE"}, {"saving", 8, "SAVING"},
    {"nine", 9, "UNKNOWN"},        {"negative", -1, "UNKNOWN"},     {"byte_max", 255, "UNKNOWN"},
};

INSTANTIATE_TEST_SUITE_P(Model, AccountRawTypeText, ::testing::ValuesIn(kRawTypeRows),
                         rowName<RawTypeRow>);

// Without a target the final values are the parsed ones. Once target values are set they win,
// though the parsed fields are not cleared by the test.
TEST_F(ModelTest, FinalValuesPreferTheMappedTarget) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    account->setAccountName(QStringLiteral("Visa"));
    account->setAccountRawType(QStringLiteral("CREDITCARD"));
    account->setAccountType(2);
    EXPECT_EQ(account->finalAccountName(), QStringLiteral("Visa"));
    EXPECT_EQ(account->finalAccountRawType(), QStringLiteral("CREDITCARD"));
    EXPECT_EQ(account->finalAccountType(), 2);

    account->setTargetAccountName(QStringLiteral("Business Visa"));
    // No type code is set for the target. The final type 8 comes from the text Savings, as in the
    // type table above, and beats the stored 2.
    account->setTargetAccountRawType(QStringLiteral("Savings"));
    EXPECT_EQ(account->finalAccountName(), QStringLiteral("Business Visa"));
    EXPECT_EQ(account->finalAccountRawType(), QStringLiteral("Savings"));
    EXPECT_EQ(account->finalAccountType(), 8);
}

// --- applyBalance ----------------------------------------------------------------------------

struct BalanceRow {
    const char* name;
    // Balance as text; applyBalance has to read it as a number before it can use it.
    const char* rawBalance;
    double startingBalance; // the account's balance before the call
    std::vector<double> amounts;
    // May be shorter than amounts; the transactions left over keep the rate 1 they start with.
    std::vector<double> rates;
    // True gives the stated balance to the first transaction and works down the list; false gives
    // it to the last and works up.
    bool fromBeginning;
    // Reverses the sign with which the amounts enter the running balance.
    bool backwards;
    std::vector<double> expectedBalances; // in list order
    // The stated balance if its text can be read, otherwise the starting balance. The running
    // values stay in the transactions and do not end up here.
    double expectedAccountBalance;
};

class ApplyBalance : public ModelTestWithParam<BalanceRow> {};

TEST_P(ApplyBalance, RunsTheBalanceThroughTheList) {
    const BalanceRow& row = GetParam();
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    account->setRawBalance(QString::fromUtf8(row.rawBalance));
    // A starting balance other than the stated one shows which of the two was used: readable text
    // replaces it, unreadable text leaves it in place.
    account->setBalance(row.startingBalance);
    for (std::size_t i = 0; i < row.amounts.size(); ++i) {
        ParsedTransaction* t = ParsedTransaction::create(account);
        t->setAmount(row.amounts[i]);
        if (i < row.rates.size())
            t->setRate(row.rates[i]);
    }
    account->applyBalance(row.fromBeginning, row.backwards);
    // An ASSERT, because a list of another length would let the loop below index past its end.
    ASSERT_EQ(account->transactions().size(), static_cast<qsizetype>(row.expectedBalances.size()));
    for (std::size_t i = 0; i < row.expectedBalances.size(); ++i)
        EXPECT_DOUBLE_EQ(account->transactions()[static_cast<qsizetype>(i)]->balance(),
                         row.expectedBalances[i])
            << "transaction " << i;
    EXPECT_DOUBLE_EQ(account->balance(), row.expectedAccountBalance);
}

// With amounts 10 and -5 and a stated 100, forward gives 100, then 100 + 10 = 110, or 100 - 10 =
// 90 backwards. From the end the last is 100 and the first 100 - (-5) = 105, or 100 + (-5) = 95
// backwards. Rates 2 and 3 count forward: 100 + 10 * 2 = 120, then 120 - 5 * 3 = 105; from the end
// they change nothing. The amount at the far end of the walk is not used. With empty text the
// starting 7 is the base: 7 - 2 = 5.
const BalanceRow kBalanceRows[] = {
    {"forward", "100", 0, {10, -5}, {}, true, false, {100, 110}, 100},
    {"from_the_end", "100", 0, {10, -5}, {}, false, false, {105, 100}, 100},
    {"forward_backwards", "100", 0, {10, -5}, {}, true, true, {100, 90}, 100},
    {"from_the_end_backwards", "100", 0, {10, -5}, {}, false, true, {95, 100}, 100},
    {"forward_applies_rates", "100", 0, {10, -5, 1}, {2, 3}, true, false, {100, 120, 105}, 100},
    {"from_the_end_ignores_rates", "100", 0, {10, -5}, {2, 3}, false, false, {105, 100}, 100},
    {"blanks_around_balance", " -20.5 ", 0, {1}, {}, true, false, {-20.5}, -20.5},
    {"unreadable_balance_keeps_balance", "n/a", 7, {1}, {}, true, false, {7}, 7},
    {"empty_balance_keeps_balance", "", 7, {1, 2}, {}, false, false, {5, 7}, 7},
    {"thousands_separator_is_unreadable", "1,000.50", 3, {1}, {}, true, false, {3}, 3},
    // Readers store the balance with the user's decimal mark, which may be a comma.
    {"decimal_comma_reads", "12,5", 3, {1}, {}, true, false, {12.5}, 12.5},
    {"two_commas_are_unreadable", "1,000,5", 3, {1}, {}, true, false, {3}, 3},
    {"no_transactions", "42", 0, {}, {}, true, false, {}, 42},
};

INSTANTIATE_TEST_SUITE_P(Model, ApplyBalance, ::testing::ValuesIn(kBalanceRows),
                         rowName<BalanceRow>);

// --- date range ------------------------------------------------------------------------------

TEST_F(ModelTest, DateRangeFollowsAddedAndChangedTransactions) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    // Both ends read 0 while the account has no dated transaction.
    EXPECT_EQ(account->minDate(), 0);
    EXPECT_EQ(account->maxDate(), 0);

    ParsedTransaction* middle = ParsedTransaction::create(account);
    middle->setDate(43105);
    // Its date stays 0, which has to be left out of the range; otherwise the minimum would drop to
    // 0.
    ParsedTransaction* undated = ParsedTransaction::create(account);
    static_cast<void>(undated);
    EXPECT_EQ(account->minDate(), 43105);
    EXPECT_EQ(account->maxDate(), 43105);

    ParsedTransaction* early = ParsedTransaction::create(account);
    early->setDate(43100);
    ParsedTransaction* late = ParsedTransaction::create(account);
    late->setDate(43110);
    EXPECT_EQ(account->minDate(), 43100);
    EXPECT_EQ(account->maxDate(), 43110);

    // A transaction that comes in with its date widens the range too.
    ParsedTransaction* outside = ParsedTransaction::create();
    // Dated before it belongs to an account, so the range can't follow from setDate here;
    // addTransaction has to take the date into account itself.
    outside->setDate(43090);
    account->addTransaction(outside);
    EXPECT_EQ(account->minDate(), 43090);
}

TEST_F(ModelTest, DestroyingATransactionRecomputesTheDates) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* first = ParsedTransaction::create(account);
    first->setDate(43100);
    ParsedTransaction* second = ParsedTransaction::create(account);
    second->setDate(43105);
    ParsedTransaction* third = ParsedTransaction::create(account);
    third->setDate(43110);

    // This one held the minimum, so the range has to be found again from the rest: 43105 to 43110.
    // Destroying it also takes it off the account's list.
    ParsedTransaction::destroy(first);
    EXPECT_EQ(account->transactions(), (QList<ParsedTransaction*>{second, third}));
    EXPECT_EQ(account->minDate(), 43105);
    EXPECT_EQ(account->maxDate(), 43110);

    // Now the holder of the maximum goes, and the one transaction left sets both ends.
    ParsedTransaction::destroy(third);
    EXPECT_EQ(account->minDate(), 43105);
    EXPECT_EQ(account->maxDate(), 43105);

    // With the last one gone the old range stays.
    ParsedTransaction::destroy(second);
    EXPECT_FALSE(account->hasTransactions());
    EXPECT_EQ(account->minDate(), 43105);
    EXPECT_EQ(account->maxDate(), 43105);
}

TEST_F(ModelTest, DestroyingManyTransactionsAtOnceKeepsTheRest) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedAccount* other = ParsedAccount::create(m_context.accounts);
    QList<ParsedTransaction*> all;
    // Dates run from 43100 to 43104, so the first and the last entry hold the two ends of the
    // range.
    for (int day = 0; day < 5; ++day) {
        all.append(ParsedTransaction::create(account));
        all.back()->setDate(43100 + day);
    }
    ParsedTransaction* elsewhere = ParsedTransaction::create(other);

    // The first, the last and a transaction of another account: only this account's go.
    account->destroyTransactions({all[0], all[4], elsewhere});
    // The pointers all[0] and all[4] dangle from here on; the three in the middle are still valid
    // and keep their order.
    EXPECT_EQ(account->transactions(), (QList<ParsedTransaction*>{all[1], all[2], all[3]}));
    // The ends now come from all[1] and all[3]: 43100 + 1 and 43100 + 3.
    EXPECT_EQ(account->minDate(), 43101);
    EXPECT_EQ(account->maxDate(), 43103);
    EXPECT_EQ(other->transactions(), QList<ParsedTransaction*>{elsewhere});

    // A transaction added again after a bulk destroy is listed once.
    account->addTransaction(all[1]);
    EXPECT_EQ(account->transactions().size(), 3);
}

// --- ownership and registry ------------------------------------------------------------------

TEST_F(ModelTest, DestroyingAnAccountDestroysItsTransactionsLastFirst) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* parent = ParsedTransaction::create(account);
    parent->setSplitParent(true);
    // A part is listed twice, in the account, which owns it, and in the parent's split list, which
    // just refers to it.
    for (int i = 0; i < 2; ++i) {
        ParsedTransaction* part = ParsedTransaction::create(account);
        part->setSplitPart(true);
        parent->split().append(part);
    }
    ParsedTransaction::create(account);
    // One parent, two parts and one plain transaction: split parts count as entries of the account
    // like others.
    ASSERT_EQ(account->transactions().size(), 4);

    QList<ParsedAccount*> told;
    // The listener writes to told through a reference, so told has to be declared where it
    // outlives the account.
    account->addDestroyListener([&told](ParsedAccount* gone) { told.append(gone); });
    ParsedAccount::destroy(account);
    // Every transaction was freed exactly once: the sanitizer build reports leaks and double
    // frees, and the split list freed none of its parts.
    EXPECT_EQ(told, QList<ParsedAccount*>{account});
    EXPECT_EQ(m_context.accounts.count(), 0);
}

TEST_F(ModelTest, RegistryListsAccountsInCreationOrderUntilDestroyed) {
    ParsedAccount* first = ParsedAccount::create(m_context.accounts, QStringLiteral("a.qfx"));
    ParsedAccount* second = ParsedAccount::create(m_context.accounts, QStringLiteral("b.qfx"));
    ParsedAccount* third = ParsedAccount::create(m_context.accounts, QStringLiteral("c.qfx"));
    EXPECT_EQ(m_context.accounts.accounts(), (QList<ParsedAccount*>{first, second, third}));
    ParsedAccount::destroy(second);
    EXPECT_EQ(m_context.accounts.accounts(), (QList<ParsedAccount*>{first, third}));

    // Captures the first of the two numbers in the list id; the second must be there but its value
    // is not checked.
    const QRegularExpression listId(QStringLiteral("^A(\\d+)-\\d+$"));
    EXPECT_EQ(listId.match(first->listID()).captured(1), QStringLiteral("1"));
    // Taking second out of the registry does not renumber the accounts after it.
    EXPECT_EQ(listId.match(third->listID()).captured(1), QStringLiteral("3"));
    // First and third are left, so this one gets 3 as well, the number third already has. The
    // first number alone does not identify an account.
    ParsedAccount* fourth = ParsedAccount::create(m_context.accounts);
    // Counts the accounts listed now, this one included.
    EXPECT_EQ(listId.match(fourth->listID()).captured(1), QStringLiteral("3"));
    EXPECT_EQ(first->fileName(), QStringLiteral("a.qfx"));
}

TEST_F(ModelTest, AssignAccountReusesAnAccountWithTheSameLabel) {
    ParsedAccount* visa = ParsedAccount::create(m_context.accounts, QStringLiteral("visa.qfx"));
    // Name and number together make the label Visa:1234, by which the account is looked up below.
    visa->setAccountName(QStringLiteral("Visa"));
    visa->setAccountID(QStringLiteral("1234"));

    // Without an account yet; from the assignment on the account owns it.
    ParsedTransaction* t = ParsedTransaction::create();
    // The match is by label; the different file name does not keep the account from being reused.
    EXPECT_EQ(t->assignAccount(m_context.accounts, QStringLiteral("Visa:1234"),
                               QStringLiteral("other.qfx")),
              visa);
    EXPECT_EQ(t->account(), visa);
    EXPECT_TRUE(t->isTouched());
    EXPECT_EQ(visa->transactions(), QList<ParsedTransaction*>{t});
    EXPECT_EQ(m_context.accounts.count(), 1);

    // Letter case counts: a new account of the given file, without the label.
    ParsedAccount* other =
        t->assignAccount(m_context.accounts, QStringLiteral("visa:1234"), QStringLiteral("x.qfx"));
    ASSERT_NE(other, visa);
    EXPECT_EQ(m_context.accounts.count(), 2);
    EXPECT_EQ(other->fileName(), QStringLiteral("x.qfx"));
    // The label searched for is not stored in the new account. It reads Default for as long as no
    // name, number or raw type is set.
    EXPECT_EQ(other->accountLabel(), QStringLiteral("Default"));
    EXPECT_EQ(t->account(), other);
    // Assigning an account to a transaction that already has one moves it, so the old list loses
    // it.
    EXPECT_FALSE(visa->hasTransactions());
    EXPECT_EQ(other->transactions(), QList<ParsedTransaction*>{t});
}

TEST_F(ModelTest, TransactionsMadeByLabelShareTheDefaultAccount) {
    // The first call finds no account and makes one. Having no name, number or type, that account
    // is itself labelled Default, so the second call finds it.
    ParsedTransaction* first =
        ParsedTransaction::create(m_context.accounts, QStringLiteral("Default"), QString());
    ParsedTransaction* second =
        ParsedTransaction::create(m_context.accounts, QStringLiteral("Default"), QString());
    // Stops the test here on null, as the last check reads the list through this pointer.
    ASSERT_NE(first->account(), nullptr);
    EXPECT_EQ(first->account(), second->account());
    EXPECT_EQ(m_context.accounts.count(), 1);
    EXPECT_EQ(first->account()->transactions(), (QList<ParsedTransaction*>{first, second}));
}

TEST_F(ModelTest, SwitchAccountMovesTheTransaction) {
    ParsedAccount* from = ParsedAccount::create(m_context.accounts);
    ParsedAccount* to = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* t = ParsedTransaction::create(from);
    t->setDate(43100);
    ParsedTransaction* stays = ParsedTransaction::create(from);
    stays->setDate(43200);
    // The setDate call set the flag; clearing it lets the checks below see what switchAccount does
    // on its own.
    t->setNotTouched();

    // A null target is refused: the call returns null and leaves both the account and the flag as
    // they were.
    EXPECT_EQ(t->switchAccount(nullptr), nullptr);
    EXPECT_EQ(t->account(), from);
    EXPECT_FALSE(t->isTouched());

    EXPECT_EQ(t->switchAccount(to), to);
    EXPECT_TRUE(t->isTouched());
    EXPECT_EQ(t->account(), to);
    EXPECT_EQ(from->transactions(), QList<ParsedTransaction*>{stays});
    // The old account drops the date 43100 that left with the transaction, and the new one takes
    // it over.
    EXPECT_EQ(from->minDate(), 43200);
    EXPECT_EQ(to->transactions(), QList<ParsedTransaction*>{t});
    EXPECT_EQ(to->minDate(), 43100);

    // Switching to the account it is in changes nothing but the flag.
    t->setNotTouched();
    EXPECT_EQ(t->switchAccount(to), to);
    EXPECT_EQ(to->transactions(), QList<ParsedTransaction*>{t});
    EXPECT_TRUE(t->isTouched());
}

TEST_F(ModelTest, AddingToAnotherAccountTakesTheTransactionOutOfTheFirst) {
    ParsedAccount* first = ParsedAccount::create(m_context.accounts);
    ParsedAccount* second = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* t = ParsedTransaction::create(first);
    second->addTransaction(t);
    // Adding it a second time to the account it is in must not list it twice.
    second->addTransaction(t);
    EXPECT_FALSE(first->hasTransactions());
    EXPECT_EQ(second->transactions(), QList<ParsedTransaction*>{t});
    // Destroying the first account must not free the transaction a second time.
    ParsedAccount::destroy(first);
    // Reads the transaction after the first account is gone, which works only if that account no
    // longer owned it.
    EXPECT_EQ(t->account(), second);
}

TEST_F(ModelTest, NewTransactionInAnAccountIsNotTouched) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    const ParsedTransaction* t = ParsedTransaction::create(account);
    // Creating a transaction in an account leaves the flag off, unlike assignAccount and
    // switchAccount, which set it.
    EXPECT_FALSE(t->isTouched());
    EXPECT_EQ(t->account(), account);
}

// The accounts still listed when their conversion's context ends are destroyed, last first.
TEST(AccountRegistryAtContextEnd, DestroysRemainingAccountsLastFirst) {
    // The statement runs in a child process, and the order is checked through what the listeners
    // write to stderr, matched against the pattern. The inner braces matter: std::exit does not
    // destroy local objects, so the context has to end before it is called.
    EXPECT_EXIT(
        {
            {
                ConversionContext context;
                for (const char* name : {"first", "second"}) {
                    ParsedAccount* account = ParsedAccount::create(context.accounts);
                    ParsedTransaction::create(account);
                    // The name is captured by value because the listener runs after the loop
                    // variable is gone.
                    account->addDestroyListener(
                        [name](ParsedAccount*) { std::fprintf(stderr, "destroyed %s\n", name); });
                }
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroyed second\ndestroyed first");
}

} // namespace

/*
 * Keeps the transactions of one account and destroys them together with it. The list and each
 * transaction's m_account pointer are one piece of state: adding, removing and destroying change
 * both sides, and a transaction must never point to an account that no longer lists it. Adding can
 * only widen the date range, so taking transactions out means recounting it from those that
 * remain. The other methods derive names and types from the stored fields, where a target value
 * goes before the account's own, or walk the list to set running balances and security details.
 */
#include "parsed_account.h"

#include "account_registry.h"
#include "parsed_transaction.h"
#include "security_registry.h"
#include "text_case.h"

#include <QLocale>
#include <QStringView>

#include <array>
#include <chrono>
#include <cmath>

namespace kelvrik {

namespace {

// Tested in this order; the first rule with a word contained in the upper-cased text wins.
struct AccountTypeRule {
    std::array<QStringView, 6> words; // unused entries stay empty
    int code;
};

// Order decides when a text holds several words: "Bank Visa" gives 1, because BANK is tested
// before VISA. The codes are indexes into kAccountRawTypes, so the two tables must change
// together.
constexpr std::array<AccountTypeRule, 7> kAccountTypeRules{{
    {{u"DEBIT", u"BANK", u"CREDITUNION"}, 1},
    {{u"CHECKING", u"CHEQUING"}, 1},
    {{u"CASH"}, 3},
    {{u"CREDITLINE"}, 7},
    {{u"SAVING"}, 8},
    {{u"INVESTMENT", u"INVST"}, 4},
    {{u"VISA", u"MASTER", u"AMERICAN EXPRESS", u"CREDITCARD", u"CREDIT CARD", u"CCARD"}, 2},
}};

constexpr std::array<QStringView, 9> kAccountRawTypes{
    u"UNKNOWN", u"CHEQUING",  u"CREDITCARD", u"CASH",   u"INVESTMENT",
    u"ASSET",   u"LIABILITY", u"CREDITLINE", u"SAVING",
};

// A steady clock counts from an unspecified start, so the value helps to tell list ids apart but
// cannot be turned into a date.
qint64 tickCountMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ParsedAccount* ParsedAccount::create(AccountRegistry& registry, const QString& fileName) {
    return new ParsedAccount(registry, fileName);
}

void ParsedAccount::destroy(ParsedAccount* account) {
    delete account;
}

ParsedAccount::ParsedAccount(AccountRegistry& registry, const QString& fileName)
    : m_fileName(fileName), m_registry(&registry) {
    // Registering comes first, so that the count in the list id includes this account.
    registry.add(this);
    m_listID = QStringLiteral("A%1-%2").arg(registry.count()).arg(tickCountMilliseconds());
}

ParsedAccount::~ParsedAccount() {
    // Set before the list is emptied: from here on addTransaction() refuses, so nothing can enter
    // a list that is being torn down.
    m_destroying = true;
    while (!m_transactions.isEmpty()) {
        ParsedTransaction* transaction = m_transactions.takeLast();
        // Already out of the list: its destructor must not look for it there again.
        transaction->m_account = nullptr;
        ParsedTransaction::destroy(transaction);
    }
    m_registry->remove(this);
    // Listeners run last and see an account without transactions that has left the registry; the
    // pointer must not be kept after the call. Empty functions are skipped because calling one
    // throws, which would end the program inside a destructor.
    for (const DestroyListener& listener : std::as_const(m_notifiers)) {
        if (listener)
            listener(this);
    }
}

void ParsedAccount::addDestroyListener(DestroyListener listener) {
    m_notifiers.append(std::move(listener));
}

void ParsedAccount::addTransaction(ParsedTransaction* transaction) {
    // A transaction's account pointer is set exactly while it is in that account's list, so the
    // pointer answers "already listed" without a search.
    if (!transaction || m_destroying || transaction->m_account == this)
        return;
    // A transaction is in one account's list at most, so a dangling entry can never remain.
    if (transaction->m_account && transaction->m_account != this)
        transaction->m_account->removeTransaction(transaction);
    m_transactions.append(transaction);
    transaction->m_account = this;
    updateMinMaxDateForTransaction(*transaction);
}

void ParsedAccount::removeTransaction(ParsedTransaction* transaction) {
    // The search starts at the end, so recently added entries are found quickly. The transaction
    // is only unlisted, not destroyed, and this account will no longer destroy it.
    const qsizetype index = m_transactions.lastIndexOf(transaction);
    if (index < 0)
        return;
    m_transactions.removeAt(index);
    if (transaction->m_account == this)
        transaction->m_account = nullptr;
    if (!m_transactions.isEmpty() && !m_destroying)
        refreshMinMaxDate();
}

void ParsedAccount::destroyTransactions(const QSet<ParsedTransaction*>& which) {
    QList<ParsedTransaction*> doomed;
    // Destroying waits until this pass is over, since a destructor reaching back into the list
    // would change it under removeIf(). Members of `which` that this account does not list are
    // left alone.
    m_transactions.removeIf([&](ParsedTransaction* transaction) {
        if (!which.contains(transaction))
            return false;
        doomed.append(transaction);
        return true;
    });
    for (ParsedTransaction* transaction : std::as_const(doomed)) {
        transaction->m_account = nullptr;
        ParsedTransaction::destroy(transaction);
    }
    if (!doomed.isEmpty() && !m_transactions.isEmpty())
        refreshMinMaxDate();
}

void ParsedAccount::updateMinMaxDateForTransaction(const ParsedTransaction& transaction) {
    const double date = transaction.date();
    // Zero means "no date" here and "not set yet" in both limits. Dates of 45000, 0 and 44990
    // therefore give a range from 44990 to 45000.
    if (date == 0.0)
        return;
    if (m_minDate == 0.0 || m_minDate > date)
        m_minDate = date;
    if (date > m_maxDate)
        m_maxDate = date;
}

void ParsedAccount::refreshMinMaxDate() {
    // Both limits are unset first, because the update below can widen the range but not narrow it.
    m_minDate = 0.0;
    m_maxDate = 0.0;
    for (const ParsedTransaction* transaction : std::as_const(m_transactions))
        updateMinMaxDateForTransaction(*transaction);
}

QString ParsedAccount::accountLabel() const {
    return getAccountLabel(m_accountName, m_accountID, m_accountRawType);
}

QString ParsedAccount::getAccountLabel(const QString& name, const QString& id,
                                       const QString& rawType) {
    if (!name.isEmpty() && !id.isEmpty())
        return name + u':' + id;
    if (!id.isEmpty())
        return id;
    if (!name.isEmpty())
        return name;
    if (!rawType.isEmpty())
        return rawType;
    return QStringLiteral("Default");
}

QString ParsedAccount::getAccountID() const {
    if (m_accountID.isEmpty())
        return m_subAccountID;
    // Account 123 with sub-account 77 gives "123-77"; equal numbers are written once.
    if (!m_subAccountID.isEmpty() && m_subAccountID != m_accountID)
        return m_accountID + u'-' + m_subAccountID;
    return m_accountID;
}

QString ParsedAccount::finalAccountName() const {
    return m_targetAccountName.isEmpty() ? m_accountName : m_targetAccountName;
}

QString ParsedAccount::finalAccountRawType() const {
    return m_targetAccountRawType.isEmpty() ? m_accountRawType : m_targetAccountRawType;
}

int ParsedAccount::finalAccountType() const {
    // Derived from the target's text whenever there is one, so the code matches what
    // finalAccountRawType() returns.
    return m_targetAccountRawType.isEmpty() ? m_accountType
                                            : getAccountType(m_targetAccountRawType);
}

int ParsedAccount::getAccountType(const QString& typeText) {
    const QString upper = upperKeepLength(typeText);
    for (const AccountTypeRule& rule : kAccountTypeRules) {
        for (const QStringView word : rule.words) {
            // Every text contains the empty string, so without the isEmpty() test the unused
            // places of the first rule would match any input.
            if (!word.isEmpty() && upper.contains(word))
                return rule.code;
        }
    }
    return 0;
}

QString ParsedAccount::getAccountRawType(int accountType) {
    if (accountType < 0 || accountType >= static_cast<int>(kAccountRawTypes.size()))
        accountType = 0;
    return kAccountRawTypes[static_cast<std::size_t>(accountType)].toString();
}

void ParsedAccount::applyBalance(bool fromBeginning, bool backwards) {
    // The closing balance is a plain decimal number whose decimal mark is "." as files write it,
    // or "," where the reader stored it in the user's regional form; anything else leaves the
    // balance as it was.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    QString balanceText = m_rawBalance.trimmed();
    if (!balanceText.contains(u'.') && balanceText.count(u',') == 1)
        balanceText.replace(u',', u'.');
    bool ok = false;
    const double closing = c.toDouble(balanceText, &ok);
    if (ok && std::isfinite(closing))
        m_balance = closing;

    // Each transaction receives the running value before its own amount moves it, so the first one
    // visited shows the closing balance. With a closing balance of 100 and amounts of 20 and then
    // 30, the walk from the end sets 100 on the last and 70 on the first; with `backwards` the
    // first gets 130.
    double running = m_balance;
    if (fromBeginning) {
        for (ParsedTransaction* transaction : std::as_const(m_transactions)) {
            if (!transaction)
                continue;
            transaction->setBalance(running);
            const double change = transaction->amount() * transaction->rate();
            running = backwards ? running - change : running + change;
        }
    } else {
        for (auto it = m_transactions.crbegin(); it != m_transactions.crend(); ++it) {
            ParsedTransaction* transaction = *it;
            if (!transaction)
                continue;
            transaction->setBalance(running);
            running = backwards ? running + transaction->amount() : running - transaction->amount();
        }
    }
}

void ParsedAccount::populateSecurities(const SecurityRegistry& securities) {
    if (!securities.exists())
        return;
    for (ParsedTransaction* transaction : std::as_const(m_transactions)) {
        if (transaction)
            transaction->populateSecurityById(securities);
    }
}

} // namespace kelvrik

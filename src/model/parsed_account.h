#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

namespace kelvrik {

class AccountRegistry;
class ParsedTransaction;
class SecurityRegistry;

// One account found in an input, with the transactions that belong to it.
//
// Ownership. Accounts and transactions are plain heap objects whose lifetimes follow these
// rules, which is why create()/destroy() use new/delete directly instead of smart pointers:
// - every account ever created stays in its conversion's AccountRegistry until it is destroyed;
//   the conversion's context destroys the accounts still in it, last first, when it ends;
// - an account destroys the transactions still in its list, last first, when it is destroyed;
// - a transaction destroyed earlier (the host clearing its preview) leaves its account's list;
// - a transaction is in at most one account's list; a split parent's list of parts owns nothing.
// Nothing else in the model allocates or frees these objects.
class ParsedAccount {
public:
    using DestroyListener = std::function<void(ParsedAccount* account)>;

    // A new account of `fileName`, appended to the conversion's `registry`.
    static ParsedAccount* create(AccountRegistry& registry, const QString& fileName = QString());
    // Destroys the account's transactions and the account. Does nothing for nullptr.
    static void destroy(ParsedAccount* account);

    ParsedAccount(const ParsedAccount&) = delete;
    ParsedAccount& operator=(const ParsedAccount&) = delete;

    // Earliest and latest transaction date; 0 while there is none.
    double minDate() const { return m_minDate; }
    double maxDate() const { return m_maxDate; }
    const QString& accountName() const { return m_accountName; }
    void setAccountName(const QString& value) { m_accountName = value; }
    const QString& bankID() const { return m_bankID; }
    void setBankID(const QString& value) { m_bankID = value; }
    const QString& branchID() const { return m_branchID; }
    void setBranchID(const QString& value) { m_branchID = value; }
    const QString& accountID() const { return m_accountID; }
    void setAccountID(const QString& value) { m_accountID = value; }
    const QString& subAccountID() const { return m_subAccountID; }
    void setSubAccountID(const QString& value) { m_subAccountID = value; }
    const QString& accountRawType() const { return m_accountRawType; }
    void setAccountRawType(const QString& value) { m_accountRawType = value; }
    // A code of getAccountRawType().
    std::uint8_t accountType() const { return m_accountType; }
    void setAccountType(std::uint8_t value) { m_accountType = value; }
    const QString& currency() const { return m_currency; }
    void setCurrency(const QString& value) { m_currency = value; }
    const QString& rawBalance() const { return m_rawBalance; }
    void setRawBalance(const QString& value) { m_rawBalance = value; }
    double balance() const { return m_balance; }
    void setBalance(double value) { m_balance = value; }
    // The days the statement says it covers (day numbers); 0 when it does not say.
    double periodFrom() const { return m_periodFrom; }
    double periodTo() const { return m_periodTo; }
    void setPeriodFrom(double day) { m_periodFrom = day; }
    void setPeriodTo(double day) { m_periodTo = day; }
    // In the order they were added.
    const QList<ParsedTransaction*>& transactions() const { return m_transactions; }
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& value) { m_fileName = value; }
    const QString& intuBID() const { return m_intuBID; }
    void setIntuBID(const QString& value) { m_intuBID = value; }
    const QString& financialOrganization() const { return m_financialOrganization; }
    void setFinancialOrganization(const QString& value) { m_financialOrganization = value; }
    const QString& financialOrganizationID() const { return m_financialOrganizationID; }
    void setFinancialOrganizationID(const QString& value) { m_financialOrganizationID = value; }
    const QString& targetAccountName() const { return m_targetAccountName; }
    void setTargetAccountName(const QString& value) { m_targetAccountName = value; }
    const QString& targetAccountID() const { return m_targetAccountID; }
    void setTargetAccountID(const QString& value) { m_targetAccountID = value; }
    const QString& targetAccountRawType() const { return m_targetAccountRawType; }
    void setTargetAccountRawType(const QString& value) { m_targetAccountRawType = value; }
    // "A", the number of registered accounts at creation (this one included), "-", and the
    // clock's milliseconds at creation.
    const QString& listID() const { return m_listID; }
    int orderID() const { return m_orderID; }
    void setOrderID(int value) { m_orderID = value; }
    ParsedAccount* parentAccount() const { return m_parentAccount; }
    void setParentAccount(ParsedAccount* value) { m_parentAccount = value; }
    // Called with the account when it is destroyed.
    void addDestroyListener(DestroyListener listener);

    // Appends `transaction` unless it is already listed; it leaves the account it was in.
    void addTransaction(ParsedTransaction* transaction);
    // Takes `transaction` out of the list and recomputes the date range from those that remain.
    void removeTransaction(ParsedTransaction* transaction);
    // Destroys those of `which` that are in this account, recomputing the date range once: the
    // way to drop thousands of transactions without a search and a recount for each.
    void destroyTransactions(const QSet<ParsedTransaction*>& which);
    // Widens the date range to include the transaction's date; an undated one changes nothing.
    void updateMinMaxDateForTransaction(const ParsedTransaction& transaction);
    void refreshMinMaxDate();
    bool hasTransactions() const { return !m_transactions.isEmpty(); }

    QString accountLabel() const;
    // Name ":" id when both are given; else the id, the name, the raw type, or "Default".
    static QString getAccountLabel(const QString& name, const QString& id, const QString& rawType);
    // The account number, the sub-account number, or both joined by "-" when they differ.
    QString getAccountID() const;
    QString finalAccountName() const;
    QString finalAccountRawType() const;
    int finalAccountType() const;
    // The type code that the words of `typeText` point to; 0 when none does.
    static int getAccountType(const QString& typeText);
    // "UNKNOWN" for codes outside 1–8.
    static QString getAccountRawType(int accountType);

    // Gives every transaction a running balance, starting at the closing balance. With
    // `fromBeginning` the walk goes first to last adding amount × rate; otherwise last to first
    // subtracting the amount. `backwards` turns the sign round.
    void applyBalance(bool fromBeginning, bool backwards);
    // Fills security names and tickers of every transaction from the conversion's securities.
    void populateSecurities(const SecurityRegistry& securities);

private:
    ParsedAccount(AccountRegistry& registry, const QString& fileName);
    ~ParsedAccount();

    double m_minDate = 0.0;
    double m_maxDate = 0.0;
    QString m_accountName;
    QString m_bankID;
    QString m_branchID;
    QString m_accountID;
    QString m_subAccountID;
    QString m_accountRawType;
    std::uint8_t m_accountType = 0;
    QString m_currency;
    QString m_rawBalance;
    double m_balance = 0.0;
    double m_periodFrom = 0.0;
    double m_periodTo = 0.0;
    QList<ParsedTransaction*> m_transactions;
    QString m_fileName;
    QString m_intuBID;
    QString m_financialOrganization;
    QString m_financialOrganizationID;
    QString m_targetAccountName;
    QString m_targetAccountID;
    QString m_targetAccountRawType;
    QList<DestroyListener> m_notifiers;
    QString m_listID;
    // The registry of the conversion that made the account.
    AccountRegistry* m_registry = nullptr;
    int m_orderID = 0;
    ParsedAccount* m_parentAccount = nullptr;
    bool m_destroying = false;
};

} // namespace kelvrik

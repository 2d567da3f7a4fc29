#pragma once

#include "source_box.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace kelvrik {

class AccountRegistry;
class ParsedAccount;
class SecurityRegistry;

// Why a row is left out at first: it was converted before (on `day`, to the file `file`) or it
// is loaded twice (also in the input `file`). The preview words it in the window's language.
struct ConvertedNote {
    enum class Kind { None, ConvertedBefore, AlsoLoaded };
    Kind kind = Kind::None;
    QDate day;
    QString file;

    bool isEmpty() const { return kind == Kind::None; }
};

// One statement line as a reader found it, plus what the host made of it (mapped payee and
// category, preview row). Readers fill it through the setters: every setter except
// setRawInvestmentAction() marks the transaction touched, and the text setters listed in the
// class store their value through normalizeText().
//
// Transactions live on the heap and are made and destroyed only through create()/destroy();
// ParsedAccount explains who destroys them.
class ParsedTransaction {
public:
    // A transaction without an account; the caller destroys it unless it joins an account.
    static ParsedTransaction* create();
    // A transaction in `account` (none: as create()); the account destroys it with itself.
    static ParsedTransaction* create(ParsedAccount* account);
    // A transaction in the first account of `registry` whose label is `accountLabel`, or in a
    // new account of `fileName` there (see assignAccount()).
    static ParsedTransaction* create(AccountRegistry& registry, const QString& accountLabel,
                                     const QString& fileName);
    // Takes the transaction out of its account and frees it. Does nothing for nullptr.
    static void destroy(ParsedTransaction* transaction);

    ParsedTransaction(const ParsedTransaction&) = delete;
    ParsedTransaction& operator=(const ParsedTransaction&) = delete;

    // --- stored properties -------------------------------------------------------------------
    int row() const { return m_row; }
    void setRow(int value);
    int id() const { return m_id; }
    void setId(int value);
    const QString& rawDate() const { return m_rawDate; }
    void setRawDate(const QString& value);
    double date() const { return m_date; }
    // Also fills an unset initiated date and widens the account's date range.
    void setDate(double value);
    double settleDate() const { return m_settleDate; }
    void setSettleDate(double value);
    double tradeDate() const { return m_tradeDate; }
    void setTradeDate(double value);
    double initiatedDate() const { return m_initiatedDate; }
    void setInitiatedDate(double value);
    // 0 unknown, 1 debit, 2 credit.
    int transactionType() const { return m_transactionType; }
    void setTransactionType(int value);
    double amountIn() const { return m_amountIn; }
    void setAmountIn(double value);
    double amountOut() const { return m_amountOut; }
    void setAmountOut(double value);
    int category() const { return m_category; }
    void setCategory(int value);
    double rate() const { return m_rate; }
    void setRate(double value);
    const QString& rawClass() const { return details().rawClass; }
    void setRawClass(const QString& value);
    const QString& parentClass() const { return details().parentClass; }
    void setParentClass(const QString& value);
    const QString& iifType() const { return details().iifType; }
    void setIIFType(const QString& value);
    // The category without tags; written through setRawCategory().
    const QString& rawJustCategory() const { return m_rawJustCategory; }
    const QString& rawTag() const { return details().rawTag; }
    // Normalised, then the commas of the list become " /" (blanks around them dropped).
    void setRawTag(const QString& value);
    const QString& rawMemo() const { return m_rawMemo; }
    void setRawMemo(const QString& value);
    const QString& memo() const { return m_memo; }
    void setMemo(const QString& value);
    const QString& payee() const { return m_payee; }
    // Also replaces the mapped payee: a new payee discards an earlier mapping result.
    void setPayee(const QString& value);
    const QString& rawName() const { return m_rawName; }
    void setRawName(const QString& value);
    const QString& nameType() const { return details().nameType; }
    void setNameType(const QString& value);
    const QString& reference() const { return m_reference; }
    void setReference(const QString& value);
    const QString& reference2() const { return details().reference2; }
    void setReference2(const QString& value);
    const QString& checkNum() const { return m_checkNum; }
    void setCheckNum(const QString& value);
    const QString& transType() const { return m_transType; }
    void setTransType(const QString& value);
    int alreadyAdded() const { return m_alreadyAdded; }
    void setAlreadyAdded(int value);
    ParsedAccount* account() const { return m_account; }
    double balance() const { return m_balance; }
    void setBalance(double value);
    const QString& address() const { return details().address; }
    void setAddress(const QString& value);
    const QString& address2() const { return details().address2; }
    void setAddress2(const QString& value);
    const QString& cleared() const { return m_cleared; }
    void setCleared(const QString& value);
    const QString& reimbursed() const { return details().reimbursed; }
    void setReimbursed(const QString& value);
    const QString& investmentAction() const { return details().investmentAction; }
    void setInvestmentAction(const QString& value);
    const QString& rawInvestmentAction() const { return details().rawInvestmentAction; }
    // Only stores: the one setter that leaves the touched flag alone.
    void setRawInvestmentAction(const QString& value);
    const QString& securityName() const { return details().securityName; }
    void setSecurityName(const QString& value);
    const QString& securityID() const { return details().securityID; }
    void setSecurityID(const QString& value);
    const QString& ticker() const { return details().ticker; }
    void setTicker(const QString& value);
    const QString& securityType() const { return details().securityType; }
    void setSecurityType(const QString& value);
    void setPrice(double value);
    double quantity() const { return details().quantity; }
    void setQuantity(double value);
    double commission() const { return details().commission; }
    void setCommission(double value);
    double amountTransferred() const { return details().amountTransferred; }
    void setAmountTransferred(double value);
    // Dated outside the period its statement covers (its account's period). Only stores.
    bool outsidePeriod() const { return m_outsidePeriod; }
    void setOutsidePeriod(bool value) { m_outsidePeriod = value; }
    // The boxes of the statement's texts the row was read from; empty for files without pages.
    // Only stores.
    const std::vector<SourceBox>& sourceBoxes() const { return m_sourceBoxes; }
    void addSourceBox(const SourceBox& box) { m_sourceBoxes.push_back(box); }
    // Why the row is left out at first; empty for a new row. Only stores.
    const ConvertedNote& convertedNote() const { return details().convertedNote; }
    void setConvertedNote(const ConvertedNote& value);
    bool isTouched() const { return m_touched; }
    void setTouched() { m_touched = true; }
    void setNotTouched() { m_touched = false; }
    // The parts of a split parent. The list does not own them: they are ordinary transactions
    // of the same account.
    QList<ParsedTransaction*>& split() { return m_split; }
    const QList<ParsedTransaction*>& split() const { return m_split; }
    bool splitPart() const { return m_splitPart; }
    void setSplitPart(bool value);
    bool splitParent() const { return m_splitParent; }
    void setSplitParent(bool value);
    void setSplitAmount(double value);
    double fees() const { return details().fees; }
    void setFees(double value);
    double markup() const { return details().markup; }
    void setMarkup(double value);
    const QString& optionSellType() const { return details().optionSellType; }
    void setOptionSellType(const QString& value);
    const QString& optionBuyType() const { return details().optionBuyType; }
    void setOptionBuyType(const QString& value);
    bool isAdjustment() const { return m_isAdjustment; }
    void setIsAdjustment(bool value);
    const QString& entry() const { return details().entry; }
    void setEntry(const QString& value);
    bool billable() const { return m_billable; }
    void setBillable(bool value);
    bool hasCategory() const { return m_hasCategory; }
    bool hasMemo() const { return m_hasMemo; }
    bool hasAmount() const { return m_hasAmount; }
    const QString& mappedPayee() const { return m_mappedPayee; }
    void setMappedPayee(const QString& value);
    const QString& invItem() const { return details().invItem; }
    void setInvItem(const QString& value);
    // The own currency, else the account's.
    QString currency() const;
    void setCurrency(const QString& value);
    const QString& mappedCategory() const { return m_mappedCategory; }
    void setMappedCategory(const QString& value);

    // --- derived properties ------------------------------------------------------------------
    double amount() const { return m_amountIn - m_amountOut; }
    // Positive values go to amountIn, the others to amountOut (as a positive number).
    void setAmount(double value);
    // The category, " /", and the trimmed tag list; the " /" is always there.
    QString rawCategory() const;
    void setRawCategory(const QString& value);
    QString classTag() const;
    QString notes() const;
    QString description() const;
    // The stored price, or one derived from amount, commission and quantity when none is stored.
    double price() const;
    // 0 for a split parent, the stored part amount for a split part, amount() otherwise.
    double splitAmount() const;
    double outputAmount() const;
    bool hasCategoryOrMemo() const { return m_hasCategory || m_hasMemo; }

    // The account's values, empty or 0 without an account (or without a parent account).
    QString accountName() const;
    QString accountID() const;
    QString bankID() const;
    QString branchID() const;
    QString accountRawType() const;
    int accountType() const;
    QString fileName() const;
    QString intuBID() const;
    QString financialOrganization() const;
    QString financialOrganizationID() const;
    double accountBalance() const;
    int accountOrderId() const;
    QString parentAccountName() const;
    QString parentAccountID() const;
    int parentAccountType() const;

    // --- operations --------------------------------------------------------------------------
    // Moves the transaction into the first account of `registry` labelled `accountLabel` (letter
    // case counts), or into a new account of `fileName` there when there is none.
    ParsedAccount* assignAccount(AccountRegistry& registry, const QString& accountLabel,
                                 const QString& fileName);
    // Moves the transaction into `account`; nullptr changes nothing and answers nullptr.
    ParsedAccount* switchAccount(ParsedAccount* account);
    // Part number `part` (0-based) of the split; 0 or empty when there is no such part.
    double getSplitAmounts(int part) const;
    QString getSplitCategory(int part) const;
    // Fill security id, type and ticker from the security registered under this name.
    void populateSecurityByName(const SecurityRegistry& securities);
    // Fill security name and ticker from the security registered under type and id.
    void populateSecurityById(const SecurityRegistry& securities);

private:
    friend class ParsedAccount;

    ParsedTransaction() = default;
    ~ParsedTransaction();

    // What only some rows have (investment and bill fields, classes and tags, addresses, the note
    // on an earlier conversion), kept apart so that a plain bank row stays small. Reading a field
    // of a row without details gives the field's empty value; setting an empty value creates
    // nothing.
    struct Details {
        QString rawClass;
        QString iifType;
        QString rawTag;
        QString parentClass;
        QString nameType;
        QString reference2;
        QString address;
        QString address2;
        QString reimbursed;
        QString investmentAction;
        QString rawInvestmentAction;
        QString securityName;
        QString securityID;
        QString ticker;
        QString securityType;
        QString optionSellType;
        QString optionBuyType;
        QString entry;
        QString invItem;
        double price = 0.0;
        double quantity = 0.0;
        double commission = 0.0;
        double amountTransferred = 0.0;
        double fees = 0.0;
        double markup = 0.0;
        ConvertedNote convertedNote;
    };

    const Details& details() const { return m_details ? *m_details : kNoDetails; }
    Details& writableDetails();
    template <typename T> void setDetail(T Details::*field, const T& value);

    static const Details kNoDetails;

    void touch() { m_touched = true; }
    void moveTo(ParsedAccount* account);

    int m_row = 0;
    int m_id = 0;
    QString m_rawDate;
    double m_date = 0.0;
    double m_settleDate = 0.0;
    double m_tradeDate = 0.0;
    double m_initiatedDate = 0.0;
    int m_transactionType = 0;
    double m_amountIn = 0.0;
    double m_amountOut = 0.0;
    int m_category = 0;
    double m_rate = 1.0;
    QString m_rawJustCategory;
    QString m_rawMemo;
    QString m_memo;
    QString m_payee;
    QString m_rawName;
    QString m_reference;
    QString m_checkNum;
    QString m_transType;
    int m_alreadyAdded = 0;
    ParsedAccount* m_account = nullptr;
    double m_balance = 0.0;
    QString m_cleared;
    bool m_touched = false;
    bool m_outsidePeriod = false;
    std::vector<SourceBox> m_sourceBoxes;
    QList<ParsedTransaction*> m_split;
    bool m_splitPart = false;
    bool m_splitParent = false;
    double m_splitAmount = 0.0;
    bool m_isAdjustment = false;
    bool m_billable = false;
    bool m_hasCategory = false;
    bool m_hasMemo = false;
    bool m_hasAmount = false;
    QString m_mappedPayee;
    QString m_currency;
    QString m_mappedCategory;
    std::unique_ptr<Details> m_details;
};

} // namespace kelvrik

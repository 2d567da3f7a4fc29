/*
 * Implements the life cycle, setters, derived values and account links of a parsed statement row.
 * Fields that a plain bank row rarely has go through setDetail() into a Details block allocated on
 * first need, while reads fall back to one shared empty block. Account values are not copied here:
 * the getters ask the linked ParsedAccount on every call. The link itself changes through that
 * account's addTransaction() and removeTransaction(), which moveTo() and the destructor call.
 * Readers should store name, type or id before calling the populateSecurity methods, because these
 * look up what is stored at that moment.
 */
#include "parsed_transaction.h"

#include "account_registry.h"
#include "normalize_text.h"
#include "parsed_account.h"
#include "security_registry.h"
#include "text_case.h"

#include <cmath>
#include <type_traits>

namespace kelvrik {

ParsedTransaction* ParsedTransaction::create() {
    return new ParsedTransaction();
}

ParsedTransaction* ParsedTransaction::create(ParsedAccount* account) {
    auto* transaction = new ParsedTransaction();
    // Without an account the row stays free-standing. The code here does not assign m_account
    // itself; ParsedAccount, as a friend class, has the access to do so.
    if (account)
        account->addTransaction(transaction);
    return transaction;
}

ParsedTransaction* ParsedTransaction::create(AccountRegistry& registry, const QString& accountLabel,
                                             const QString& fileName) {
    auto* transaction = new ParsedTransaction();
    // assignAccount() ends in touch(), so a row made this way starts out touched.
    transaction->assignAccount(registry, accountLabel, fileName);
    return transaction;
}

void ParsedTransaction::destroy(ParsedTransaction* transaction) {
    delete transaction;
}

ParsedTransaction::~ParsedTransaction() {
    // The account holds a raw pointer to this row, so the row must leave it before its memory
    // goes. The parts in m_split are not destroyed with their parent, since that list does not own
    // them.
    if (m_account)
        m_account->removeTransaction(this);
}

// Shared by every row that has no block of its own. It lets details() return a reference in both
// cases, so the getters can hand out const references without allocating.
const ParsedTransaction::Details ParsedTransaction::kNoDetails;

ParsedTransaction::Details& ParsedTransaction::writableDetails() {
    // Once created, the block stays until the row dies; clearing fields does not release it.
    if (!m_details)
        m_details = std::make_unique<Details>();
    return *m_details;
}

// Stores one optional field and avoids the allocation when it would record nothing. On a plain row
// setFees(0.0) creates no block, but after setTicker("X") and setFees(5.0) the same call must
// overwrite the 5.0 with 0.0.
template <typename T> void ParsedTransaction::setDetail(T Details::*field, const T& value) {
    bool empty = false;
    // The choice has to be made at compile time, because double has no isEmpty(). A plain
    // comparison cannot see the sign of zero, as -0.0 == 0.0 is true, hence the signbit test.
    if constexpr (std::is_same_v<T, double>)
        empty = value == 0.0 && !std::signbit(value); // -0.0 is kept as it is
    else
        empty = value.isEmpty();
    // The test for an existing block is what makes clearing work: without it an empty value would
    // be dropped and the old one would remain.
    if (m_details || !empty)
        writableDetails().*field = value;
}

// Follows the same rule as setDetail(), so Kind::None on a plain row allocates nothing. The
// touched flag stays as it was.
void ParsedTransaction::setConvertedNote(const ConvertedNote& value) {
    if (m_details || !value.isEmpty())
        writableDetails().convertedNote = value;
}

// --- setters that only store -----------------------------------------------------------------

void ParsedTransaction::setRow(int value) {
    m_row = value;
    touch();
}

void ParsedTransaction::setId(int value) {
    m_id = value;
    touch();
}

void ParsedTransaction::setRawDate(const QString& value) {
    m_rawDate = value;
    touch();
}

void ParsedTransaction::setSettleDate(double value) {
    m_settleDate = value;
    touch();
}

void ParsedTransaction::setTradeDate(double value) {
    m_tradeDate = value;
    touch();
}

void ParsedTransaction::setInitiatedDate(double value) {
    m_initiatedDate = value;
    touch();
}

void ParsedTransaction::setTransactionType(int value) {
    m_transactionType = value;
    touch();
}

void ParsedTransaction::setCategory(int value) {
    m_category = value;
    touch();
}

void ParsedTransaction::setRate(double value) {
    m_rate = value;
    touch();
}

void ParsedTransaction::setRawClass(const QString& value) {
    setDetail(&Details::rawClass, value);
    touch();
}

void ParsedTransaction::setParentClass(const QString& value) {
    setDetail(&Details::parentClass, value);
    touch();
}

void ParsedTransaction::setIIFType(const QString& value) {
    setDetail(&Details::iifType, value);
    touch();
}

void ParsedTransaction::setTransType(const QString& value) {
    m_transType = value;
    touch();
}

void ParsedTransaction::setAlreadyAdded(int value) {
    m_alreadyAdded = value;
    touch();
}

void ParsedTransaction::setBalance(double value) {
    m_balance = value;
    touch();
}

void ParsedTransaction::setCleared(const QString& value) {
    m_cleared = value;
    touch();
}

void ParsedTransaction::setReimbursed(const QString& value) {
    setDetail(&Details::reimbursed, value);
    touch();
}

void ParsedTransaction::setInvestmentAction(const QString& value) {
    setDetail(&Details::investmentAction, value);
    touch();
}

void ParsedTransaction::setRawInvestmentAction(const QString& value) {
    setDetail(&Details::rawInvestmentAction, value);
}

void ParsedTransaction::setSecurityName(const QString& value) {
    setDetail(&Details::securityName, value);
    touch();
}

void ParsedTransaction::setSecurityID(const QString& value) {
    setDetail(&Details::securityID, value);
    touch();
}

void ParsedTransaction::setTicker(const QString& value) {
    setDetail(&Details::ticker, value);
    touch();
}

void ParsedTransaction::setSecurityType(const QString& value) {
    setDetail(&Details::securityType, value);
    touch();
}

void ParsedTransaction::setPrice(double value) {
    setDetail(&Details::price, value);
    touch();
}

void ParsedTransaction::setQuantity(double value) {
    setDetail(&Details::quantity, value);
    touch();
}

void ParsedTransaction::setCommission(double value) {
    setDetail(&Details::commission, value);
    touch();
}

void ParsedTransaction::setAmountTransferred(double value) {
    setDetail(&Details::amountTransferred, value);
    touch();
}

void ParsedTransaction::setSplitPart(bool value) {
    m_splitPart = value;
    touch();
}

void ParsedTransaction::setSplitParent(bool value) {
    m_splitParent = value;
    touch();
}

void ParsedTransaction::setSplitAmount(double value) {
    m_splitAmount = value;
    touch();
}

void ParsedTransaction::setFees(double value) {
    setDetail(&Details::fees, value);
    touch();
}

void ParsedTransaction::setMarkup(double value) {
    setDetail(&Details::markup, value);
    touch();
}

void ParsedTransaction::setOptionSellType(const QString& value) {
    setDetail(&Details::optionSellType, value);
    touch();
}

void ParsedTransaction::setOptionBuyType(const QString& value) {
    setDetail(&Details::optionBuyType, value);
    touch();
}

void ParsedTransaction::setIsAdjustment(bool value) {
    m_isAdjustment = value;
    touch();
}

void ParsedTransaction::setEntry(const QString& value) {
    setDetail(&Details::entry, value);
    touch();
}

void ParsedTransaction::setBillable(bool value) {
    m_billable = value;
    touch();
}

void ParsedTransaction::setInvItem(const QString& value) {
    setDetail(&Details::invItem, value);
    touch();
}

void ParsedTransaction::setMappedCategory(const QString& value) {
    m_mappedCategory = value;
    touch();
}

// --- setters that normalise ------------------------------------------------------------------

void ParsedTransaction::setRawMemo(const QString& value) {
    m_rawMemo = normalizeText(value);
    touch();
}

void ParsedTransaction::setRawName(const QString& value) {
    m_rawName = normalizeText(value);
    touch();
}

void ParsedTransaction::setNameType(const QString& value) {
    // The emptiness test in setDetail() sees the normalised text, so input that normalises to
    // nothing does not create a block.
    setDetail(&Details::nameType, normalizeText(value));
    touch();
}

void ParsedTransaction::setReference(const QString& value) {
    m_reference = normalizeText(value);
    touch();
}

void ParsedTransaction::setReference2(const QString& value) {
    setDetail(&Details::reference2, normalizeText(value));
    touch();
}

void ParsedTransaction::setCheckNum(const QString& value) {
    m_checkNum = normalizeText(value);
    touch();
}

void ParsedTransaction::setAddress(const QString& value) {
    setDetail(&Details::address, normalizeText(value));
    touch();
}

void ParsedTransaction::setAddress2(const QString& value) {
    setDetail(&Details::address2, normalizeText(value));
    touch();
}

void ParsedTransaction::setMappedPayee(const QString& value) {
    m_mappedPayee = normalizeText(value);
    touch();
}

void ParsedTransaction::setCurrency(const QString& value) {
    m_currency = normalizeText(value);
    touch();
}

// --- setters with more behaviour -------------------------------------------------------------

void ParsedTransaction::setDate(double value) {
    // Stored before the account is called, because the account receives this row and may read its
    // date.
    m_date = value;
    // 0.0 means unset here, so the first date sticks: setDate(45000) followed by setDate(45010)
    // leaves the initiated date at 45000.
    if (m_initiatedDate == 0.0)
        m_initiatedDate = value;
    if (m_account)
        m_account->updateMinMaxDateForTransaction(*this);
    touch();
}

void ParsedTransaction::setAmount(double value) {
    m_amountIn = 0.0;
    m_amountOut = 0.0;
    if (value > 0.0)
        m_amountIn = value;
    else
        m_amountOut = -value;
    m_hasAmount = true;
    touch();
}

// Leaves amountOut alone, so both sides can be filled; with 100 in and 30 out amount() is 70.
void ParsedTransaction::setAmountIn(double value) {
    m_amountIn = value;
    m_hasAmount = true;
    touch();
}

void ParsedTransaction::setAmountOut(double value) {
    m_amountOut = value;
    m_hasAmount = true;
    touch();
}

void ParsedTransaction::setMemo(const QString& value) {
    m_memo = normalizeText(value);
    // Records that a memo was supplied, even an empty one. No setter turns the flag off again.
    m_hasMemo = true;
    touch();
}

void ParsedTransaction::setPayee(const QString& value) {
    m_payee = normalizeText(value);
    // Because of this, setMappedPayee() has to come after setPayee() or its result is lost.
    m_mappedPayee = m_payee;
    touch();
}

void ParsedTransaction::setRawCategory(const QString& value) {
    // The setter and rawCategory() are not mirror images: only the bare category is stored, and
    // the getter adds the " /" and the tags. Copy a category between rows with rawJustCategory().
    m_rawJustCategory = normalizeText(value);
    m_hasCategory = true;
    touch();
}

void ParsedTransaction::setRawTag(const QString& value) {
    QString tags = normalizeText(value);
    // The blanks go first, since these passes search for the commas that the last one replaces. "a
    // , b, c" becomes "a,b, c", then "a,b,c", then "a /b /c". The first tag gets no slash because
    // rawCategory() puts one before it.
    tags.replace(QStringLiteral(" , "), QStringLiteral(","));
    tags.replace(QStringLiteral(", "), QStringLiteral(","));
    tags.replace(QStringLiteral(" ,"), QStringLiteral(","));
    tags.replace(QStringLiteral(","), QStringLiteral(" /"));
    setDetail(&Details::rawTag, tags);
    touch();
}

// --- derived properties ----------------------------------------------------------------------

QString ParsedTransaction::currency() const {
    if (!m_currency.isEmpty())
        return m_currency;
    return m_account ? m_account->currency() : QString();
}

QString ParsedTransaction::rawCategory() const {
    // Category "Food" with tags "a /b" gives "Food /a /b"; without tags it gives "Food /".
    return m_rawJustCategory + QStringLiteral(" /") + details().rawTag.trimmed();
}

QString ParsedTransaction::classTag() const {
    const Details& d = details();
    return d.rawClass.isEmpty() ? d.rawTag : d.rawClass;
}

QString ParsedTransaction::notes() const {
    // Trimming after the join removes the separating blank when either text is empty.
    return (m_memo + u' ' + details().reference2).trimmed();
}

QString ParsedTransaction::description() const {
    return m_payee.isEmpty() ? m_memo : m_payee;
}

double ParsedTransaction::price() const {
    const double value = amount();
    const Details& d = details();
    // A stored 0.0 counts as no price. The quantity test also prevents a division by zero, and a
    // row with no amount has nothing to derive from, so both cases return 0.
    if (d.price != 0.0 || d.quantity == 0.0 || value == 0.0)
        return d.price;
    // Absolute values make the price independent of the direction of the money. Amount -1009.95,
    // commission 9.95 and quantity 30 give 1000 / 30, rounded to 33.3333.
    const double derived = (std::fabs(value) - std::fabs(d.commission)) / std::fabs(d.quantity);
    // Four decimals, ties to even (the default floating-point rounding mode).
    return std::nearbyint(derived * 10000.0) / 10000.0;
}

double ParsedTransaction::splitAmount() const {
    // Keeps a sum over parent and parts from counting the money twice: a parent of 100 with parts
    // of 60 and 40 adds up as 0 + 60 + 40. This test comes first, so a row with both flags also
    // yields 0.
    if (m_splitParent)
        return 0.0;
    if (m_splitPart)
        return m_splitAmount;
    return amount();
}

double ParsedTransaction::outputAmount() const {
    // Differs from splitAmount() for a split parent, which reports its full amount() here instead
    // of 0.
    return m_splitPart ? splitAmount() : amount();
}

QString ParsedTransaction::accountName() const {
    return m_account ? m_account->accountName() : QString();
}

QString ParsedTransaction::accountID() const {
    return m_account ? m_account->getAccountID() : QString();
}

QString ParsedTransaction::bankID() const {
    return m_account ? m_account->bankID() : QString();
}

QString ParsedTransaction::branchID() const {
    return m_account ? m_account->branchID() : QString();
}

QString ParsedTransaction::accountRawType() const {
    return m_account ? m_account->accountRawType() : QString();
}

int ParsedTransaction::accountType() const {
    return m_account ? m_account->accountType() : 0;
}

QString ParsedTransaction::fileName() const {
    return m_account ? m_account->fileName() : QString();
}

QString ParsedTransaction::intuBID() const {
    return m_account ? m_account->intuBID() : QString();
}

QString ParsedTransaction::financialOrganization() const {
    return m_account ? m_account->financialOrganization() : QString();
}

QString ParsedTransaction::financialOrganizationID() const {
    return m_account ? m_account->financialOrganizationID() : QString();
}

double ParsedTransaction::accountBalance() const {
    return m_account ? m_account->balance() : 0.0;
}

int ParsedTransaction::accountOrderId() const {
    return m_account ? m_account->orderID() : 0;
}

QString ParsedTransaction::parentAccountName() const {
    const ParsedAccount* parent = m_account ? m_account->parentAccount() : nullptr;
    return parent ? parent->accountName() : QString();
}

QString ParsedTransaction::parentAccountID() const {
    const ParsedAccount* parent = m_account ? m_account->parentAccount() : nullptr;
    return parent ? parent->getAccountID() : QString();
}

int ParsedTransaction::parentAccountType() const {
    const ParsedAccount* parent = m_account ? m_account->parentAccount() : nullptr;
    return parent ? parent->accountType() : 0;
}

// --- operations ------------------------------------------------------------------------------

void ParsedTransaction::moveTo(ParsedAccount* account) {
    // Staying in the same account must not remove and add the row again. Beyond this point account
    // is dereferenced, so callers must not pass nullptr; switchAccount() filters it out.
    if (account == m_account)
        return;
    // Leaving the old account first keeps the row out of two accounts at once, where each would
    // destroy it.
    if (m_account)
        m_account->removeTransaction(this);
    account->addTransaction(this);
}

ParsedAccount* ParsedTransaction::assignAccount(AccountRegistry& registry,
                                                const QString& accountLabel,
                                                const QString& fileName) {
    // The label serves only for this lookup and is not written to a newly created account here.
    ParsedAccount* account = registry.findByLabel(accountLabel);
    if (!account)
        account = ParsedAccount::create(registry, fileName);
    moveTo(account);
    touch();
    return account;
}

ParsedAccount* ParsedTransaction::switchAccount(ParsedAccount* account) {
    // Returns before touch(), so a refused switch leaves the touched flag alone, while a switch to
    // the current account still sets it.
    if (!account)
        return nullptr;
    moveTo(account);
    touch();
    return account;
}

double ParsedTransaction::getSplitAmounts(int part) const {
    if (part < 0 || part >= m_split.size() || !m_split[part])
        return 0.0;
    // The part applies its own flags: if it is not marked as a split part, its whole amount()
    // comes back.
    return m_split[part]->splitAmount();
}

QString ParsedTransaction::getSplitCategory(int part) const {
    if (part < 0 || part >= m_split.size() || !m_split[part])
        return {};
    // An existing part without category and tags yields " /", so an empty result means that the
    // part is missing.
    return m_split[part]->rawCategory();
}

void ParsedTransaction::populateSecurityByName(const SecurityRegistry& securities) {
    if (!securities.exists())
        return;
    // A row without a security name loses its id and type, but keeps its ticker. Clearing through
    // setDetail() avoids creating a block on a plain row.
    if (securityName().isEmpty()) {
        setDetail(&Details::securityID, QString());
        setDetail(&Details::securityType, QString());
        return;
    }
    // Only the lookup key is changed by upperKeepLength() and trimmed; the stored name stays as
    // read. When nothing matches, the earlier id, type and ticker remain. Neither populate method
    // sets the touched flag.
    if (const Security* security = securities.find(upperKeepLength(securityName()).trimmed())) {
        Details& d = writableDetails();
        d.securityID = security->id;
        d.securityType = security->typeID;
        d.ticker = security->ticker;
    }
}

void ParsedTransaction::populateSecurityById(const SecurityRegistry& securities) {
    if (!securities.exists() || securityID().isEmpty())
        return;
    // The key joins type and id with a colon, so type "T" and id "123" look up "T:123". It is used
    // exactly as stored, without the case change and trimming of the name lookup, and an empty
    // type leaves ":123".
    if (const Security* security = securities.find(securityType() + u':' + securityID())) {
        Details& d = writableDetails();
        d.securityName = security->name;
        d.ticker = security->ticker;
    }
}

} // namespace kelvrik

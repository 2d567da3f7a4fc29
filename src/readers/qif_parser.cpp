/*
 * Turns QIF text into accounts, transactions, categories and securities, one line at a time. Each
 * line is split into a tag and a value; a known "!" header switches the section, and any other
 * line goes to the field reader of the current section, which looks the tag up in a table. A "^"
 * line closes a record, and a closed transaction or category goes to its callback at once. One
 * ReadState per call carries the open account, record, split part and category from line to line.
 * The closing steps at the end of reading rely on their order, because completing the last record
 * can still change what has to be cleaned up.
 */
#include "qif_parser.h"

#include "amount_helper.h"
#include "conversion_context.h"
#include "date_helper.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_category.h"
#include "parsed_transaction.h"
#include "security_registry.h"
#include "text_case.h"
#include "text_lines.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace kelvrik {

namespace {

// What the lines after a header are.
enum class Section {
    Transactions,
    // The lines of one !Account entry up to its "^", after which the section becomes Ignored.
    AccountBlock,
    CategoryList,
    MemorizedTransactions,
    SecurityList,
    // Lines are skipped until a known header opens another section.
    Ignored,
};

// ---------------------------------------------------------------------------------------------
// Vocabulary

// Known headers, tested in this order against the upper-cased sub-tag and value of a "!" line.
// A header that matches none of them is read as a field line of the current section.
struct HeaderRule {
    QStringView subTag;
    QStringView value;
    bool anyValue; // the rule holds for every value
    Section section;
};

// The first match wins, so the catch-all TYPE row has to stay last: "!Type:Cat" stops at the CAT
// row, while "!Type:Bank" matches no named row and falls through to Transactions. "!Account" has
// no colon, so its sub-tag is empty and the whole text is the value.
constexpr std::array<HeaderRule, 14> kHeaderRules{{
    {u"OPTION", u"AUTOSWITCH", false, Section::Ignored},
    {u"CLEAR", u"AUTOSWITCH", false, Section::Ignored},
    {u"", u"ACCOUNT", false, Section::AccountBlock},
    {u"TYPE", u"CAT", false, Section::CategoryList},
    {u"TYPE", u"MEMORIZED", false, Section::MemorizedTransactions},
    {u"TYPE", u"CLASS", false, Section::Ignored},
    {u"TYPE", u"TAG", false, Section::Ignored},
    {u"TYPE", u"PRICES", false, Section::Ignored},
    {u"TYPE", u"BUDGET", false, Section::Ignored},
    {u"TYPE", u"INVITEM", false, Section::Ignored},
    {u"TYPE", u"TEMPLATE", false, Section::Ignored},
    {u"TYPE", u"PAYEE", false, Section::Ignored},
    {u"TYPE", u"SECURITY", false, Section::SecurityList},
    {u"TYPE", {}, true, Section::Transactions},
}};

// Account type codes of the upper-cased type texts; any other text leaves the code as it is.
struct AccountTypeCode {
    QStringView typeText;
    std::uint8_t code;
};

// The texts are compared with an upper-cased value, so entries must be in upper case: "Oth A" in
// the file becomes "OTH A" and gives 5.
constexpr std::array<AccountTypeCode, 6> kAccountTypeCodes{{
    {u"BANK", 1},
    {u"CCARD", 2},
    {u"CASH", 3},
    {u"INVST", 4},
    {u"OTH A", 5},
    {u"OTH L", 6},
}};

// Has to equal the code of the INVST entry above, as readNumber() uses it to tell what an N line
// means.
constexpr std::uint8_t kInvestmentAccountType = 4;

// The file name of the account that a memorized-transaction list creates when it needs one.
constexpr QStringView kMemorizedFileName = u"Memorized(Internal)";

// ---------------------------------------------------------------------------------------------
// The state of one call

struct ReadState {
    // The call's arguments.
    ConversionContext& context;
    QString fileName; // without folder
    const LoadCallback& loadCallback;
    const ImportItemCallback& viewCallback;
    const ImportCategoryItemCallback& viewCategoryCallback;
    const ImportMemorizedItemCallback& viewMemorizedCallback;
    const QString& dateFormat;
    const QString& currency;

    // A file that starts without any header is read as transactions.
    Section section = Section::Transactions;
    // Null until a header or a transaction line needs an account, and again once finishAccount()
    // is done with one. The account itself is created in the conversion's accounts.
    ParsedAccount* account = nullptr;
    // The record being read and, inside it, the split part that S, E and $ lines fill.
    ParsedTransaction* pending = nullptr;
    // Belongs to the pending record, so it is reset whenever that record is completed or a new one
    // is created.
    ParsedTransaction* splitPart = nullptr;
    // Holds a value from the first line of a category list until the category is handed over.
    std::optional<ParsedCategory> category{};
    int categoryNumber = 0;
    QString securityName{};
    QString securitySymbol{};
    QString securityType{};
    // Transactions completed so far.
    int count = 0;
    // Set before kLoadFinished is sent, so that it goes out at most once per call, even when the
    // callback throws.
    bool finishReported = false;
    // Parts dropped from a parent that turned out not to be split. They are destroyed together
    // when their account is finished: one at a time, each would recount the account's dates.
    QHash<ParsedAccount*, QSet<ParsedTransaction*>> droppedParts{};
};

// Tags are compared exactly, including their case, so "d" does not find the "D" row. The result is
// null for an unknown tag, which the callers skip, and otherwise points into the constant table.
template <typename Rule, std::size_t N>
const Rule* findRule(const std::array<Rule, N>& rules, const QString& tag) {
    for (const Rule& rule : rules) {
        if (rule.tag == tag)
            return &rule;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Transaction fields

// The whole day, as the date of a record whose date cannot be read.
double todaysDate() {
    return DayNumber::fromDate(DateHelper::today());
}

// Positive amounts go in, all others out.
void setAmountFromText(ParsedTransaction& transaction, const QString& text) {
    // Both sides are written each time, so a later amount line leaves nothing of an earlier one:
    // "-12.50" gives 12.5 out and 0 in.
    const double amount = AmountHelper::strToAmount(text);
    if (amount > 0) {
        transaction.setAmountIn(amount);
        transaction.setAmountOut(0);
    } else {
        // A zero amount is written as a plain 0.0, because negating it would store a negative
        // zero.
        transaction.setAmountOut(amount < 0 ? -amount : 0.0);
        transaction.setAmountIn(0);
    }
}

// Address lines accumulate, one blank between them.
QString appendLine(const QString& lines, const QString& line) {
    // Trimming removes the joining blank when either side is empty, so the first line is stored
    // without a leading blank and an empty line adds nothing.
    return (lines + u' ' + line).trimmed();
}

// The raw date keeps the text as it stands in the file, whether or not it can be converted.
void readDate(ReadState& state, ParsedTransaction& transaction, const TagValue& field) {
    transaction.setRawDate(field.value);
    QString compact = field.value;
    // Dates can be padded with blanks inside: "1/ 5/2004" is converted as "1/5/2004".
    compact.removeIf([](QChar c) { return c.isSpace(); });
    double date = 0;
    if (!DateHelper::convertDate(state.context.dates, compact, date, state.dateFormat, 0))
        date = todaysDate();
    transaction.setDate(date);
}

// Investment accounts name the action in N lines, all others the check number.
void readNumber(ReadState& state, ParsedTransaction& transaction, const TagValue& field) {
    // The decision uses the type known at this moment, so the account's T line or !Type header
    // must come before the record. Without a known type the text is taken as a check number.
    if (state.account && state.account->accountType() == kInvestmentAccountType) {
        transaction.setInvestmentAction(field.value);
        transaction.setRawInvestmentAction(field.value);
    } else {
        transaction.setCheckNum(field.value);
    }
}

// The pending transaction becomes a split parent with one part more; the part takes the
// parent's date and payee as they are now.
void startSplitPart(ReadState& state) {
    // Needs a pending record; the field rules that call this run after readTransactionField() has
    // created one. D and P lines that follow the split lines change the parent but not the parts
    // already made.
    ParsedTransaction& parent = *state.pending;
    parent.setSplitParent(true);
    ParsedTransaction* part = ParsedTransaction::create(parent.account());
    part->setDate(parent.date());
    part->setRawDate(parent.rawDate());
    part->setPayee(parent.payee());
    part->setSplitPart(true);
    parent.split().append(part);
    state.splitPart = part;
}

void readSplitCategory(ReadState& state, ParsedTransaction& transaction, const TagValue& field) {
    // A part takes one category, so the next S line opens another part. "SFood", "$-10", "SFuel",
    // "$-5" give two parts, with -10 and -5.
    if (!state.splitPart || state.splitPart->hasCategory())
        startSplitPart(state);
    state.splitPart->setRawCategory(field.value);
    // The text went to the part, so the parent is marked here; completeRecord() destroys a record
    // that is not touched.
    transaction.setTouched();
}

void readSplitMemo(ReadState& state, ParsedTransaction&, const TagValue& field) {
    // A memo may come before its category: the E line opens the part, and the S line that follows
    // fills the same one as long as it has no category.
    if (!state.splitPart || state.splitPart->hasMemo())
        startSplitPart(state);
    state.splitPart->setRawMemo(field.value);
    state.splitPart->setMemo(field.value);
}

// Without a split part, a "$" line is the amount, or the amount transferred once there is one.
void readSplitAmount(ReadState& state, ParsedTransaction& transaction, const TagValue& field) {
    const double amount = AmountHelper::strToAmount(field.value);
    if (state.splitPart)
        state.splitPart->setSplitAmount(amount);
    else if (transaction.amount() == 0)
        transaction.setAmount(amount);
    else
        transaction.setAmountTransferred(amount);
}

using TransactionFieldRule = void (*)(ReadState&, ParsedTransaction&, const TagValue&);

// Pairs a tag with the function that stores its value. The lambdas in the table capture nothing,
// which lets them convert to plain function pointers; a rule that needs more than the record
// reaches it through ReadState.
struct TransactionField {
    QStringView tag;
    TransactionFieldRule apply;
};

// The fields of transaction and memorized-transaction records; other tags are ignored. "^"
// completes the record (completeRecord()).
constexpr std::array<TransactionField, 23> kTransactionFields{{
    {u"D", readDate},
    {u"M",
     [](ReadState&, ParsedTransaction& t, const TagValue& f) {
         // parseQIFLine() splits M lines at the first colon, so for "MRef: 12" the value is just
         // "12" while the full value is still "Ref: 12".
         t.setRawMemo(f.fullValue); // colons and all
         t.setMemo(f.fullValue);
     }},
    {u"P",
     [](ReadState&, ParsedTransaction& t, const TagValue& f) {
         t.setRawName(f.value);
         t.setPayee(f.value);
     }},
    {u"N", readNumber},
    {u"T",
     [](ReadState&, ParsedTransaction& t, const TagValue& f) { setAmountFromText(t, f.value); }},
    {u"U",
     [](ReadState&, ParsedTransaction& t, const TagValue& f) {
         // Takes effect only while the amount is zero, whereas a T line is applied whatever is
         // there already.
         if (t.amount() == 0)
             setAmountFromText(t, f.value);
     }},
    {u"A", [](ReadState&, ParsedTransaction& t,
              const TagValue& f) { t.setAddress(appendLine(t.address(), f.value)); }},
    {u"XA", [](ReadState&, ParsedTransaction& t,
               const TagValue& f) { t.setAddress2(appendLine(t.address2(), f.value)); }},
    {u"L", [](ReadState&, ParsedTransaction& t, const TagValue& f) { t.setRawCategory(f.value); }},
    {u"C", [](ReadState&, ParsedTransaction& t, const TagValue& f) { t.setCleared(f.value); }},
    {u"F", [](ReadState&, ParsedTransaction& t, const TagValue& f) { t.setReimbursed(f.value); }},
    {u"Y", [](ReadState&, ParsedTransaction& t, const TagValue& f) { t.setSecurityName(f.value); }},
    {u"I", [](ReadState&, ParsedTransaction& t,
              const TagValue& f) { t.setPrice(AmountHelper::strToAmount(f.value)); }},
    {u"Q", [](ReadState&, ParsedTransaction& t,
              const TagValue& f) { t.setQuantity(AmountHelper::strToAmount(f.value)); }},
    {u"O", [](ReadState&, ParsedTransaction& t,
              const TagValue& f) { t.setCommission(AmountHelper::strToAmount(f.value)); }},
    {u"S", readSplitCategory},
    {u"E", readSplitMemo},
    {u"$", readSplitAmount},
    {u"KC", [](ReadState&, ParsedTransaction& t,
               const TagValue&) { t.setTransType(QStringLiteral("Check transaction")); }},
    {u"KD", [](ReadState&, ParsedTransaction& t,
               const TagValue&) { t.setTransType(QStringLiteral("Deposit transaction")); }},
    {u"KP", [](ReadState&, ParsedTransaction& t,
               const TagValue&) { t.setTransType(QStringLiteral("Payment transaction")); }},
    {u"KI", [](ReadState&, ParsedTransaction& t,
               const TagValue&) { t.setTransType(QStringLiteral("Investment transaction")); }},
    {u"KE",
     [](ReadState&, ParsedTransaction& t, const TagValue&) {
         t.setTransType(QStringLiteral("Electronic payee transaction"));
     }},
}};

// ---------------------------------------------------------------------------------------------
// Category and security fields

using CategoryFieldRule = void (*)(ParsedCategory&, const TagValue&);

// Category lines have a table of their own because the same letters mean other things there: E
// marks a category type here but holds a split memo in a transaction.
struct CategoryField {
    QStringView tag;
    CategoryFieldRule apply;
};

constexpr std::array<CategoryField, 7> kCategoryFields{{
    {u"N", [](ParsedCategory& c, const TagValue& f) { c.setName(f.value); }},
    {u"D", [](ParsedCategory& c, const TagValue& f) { c.setDescription(f.value); }},
    {u"I", [](ParsedCategory& c, const TagValue&) { c.setCategoryType(QStringLiteral("I")); }},
    {u"E", [](ParsedCategory& c, const TagValue&) { c.setCategoryType(QStringLiteral("E")); }},
    {u"B",
     [](ParsedCategory& c, const TagValue& f) { c.setBudget(AmountHelper::strToAmount(f.value)); }},
    {u"T", [](ParsedCategory& c, const TagValue&) { c.setTax(true); }},
    {u"R", [](ParsedCategory& c, const TagValue& f) { c.setTaxSchedule(f.value); }},
}};

// Names the ReadState string that a tag fills. The strings collect one security until its "^"
// line.
struct SecurityField {
    QStringView tag;
    QString ReadState::*text;
};

constexpr std::array<SecurityField, 3> kSecurityFields{{
    {u"N", &ReadState::securityName},
    {u"S", &ReadState::securitySymbol},
    {u"T", &ReadState::securityType},
}};

// ---------------------------------------------------------------------------------------------
// Accounts

ParsedAccount* createAccount(const ReadState& state, const QString& fileName) {
    // Every account of the call is created here, so each one gets the currency passed by the
    // caller.
    ParsedAccount* account = ParsedAccount::create(state.context.accounts, fileName);
    account->setCurrency(state.currency);
    return account;
}

void setAccountTypeFromText(ParsedAccount& account, const QString& typeText) {
    // An unknown text leaves the loop without a match, and the code the account had before stays.
    const QString upper = upperKeepLength(typeText);
    for (const AccountTypeCode& entry : kAccountTypeCodes) {
        if (upper == entry.typeText) {
            account.setAccountType(entry.code);
            return;
        }
    }
}

void destroyDroppedParts(ReadState& state, ParsedAccount* account) {
    const auto found = state.droppedParts.constFind(account);
    if (found == state.droppedParts.constEnd())
        return;
    // The set is copied out because erasing the entry ends the iterator's validity. With the entry
    // gone, a second call for the same account finds nothing to destroy.
    const QSet<ParsedTransaction*> parts = found.value();
    state.droppedParts.erase(found);
    account->destroyTransactions(parts);
}

void destroyAllDroppedParts(ReadState& state) {
    // Each pass removes the entry it handles, so the loop ends, and it starts from a fresh
    // iterator because the last one is no longer valid.
    while (!state.droppedParts.isEmpty())
        destroyDroppedParts(state, state.droppedParts.constBegin().key());
}

void destroyAccountWithoutTransactions(ReadState& state) {
    if (state.account && !state.account->hasTransactions()) {
        ParsedAccount::destroy(state.account);
        // Cleared so that a later clean-up, such as the one after an exception, does not destroy
        // the same account twice.
        state.account = nullptr;
    }
}

bool hasClosingBalance(const ParsedAccount& account) {
    // Judged by the text and not by its amount, so a printed "0.00" counts as a closing balance
    // too.
    return !account.rawBalance().isEmpty();
}

// An account whose closing balance is printed runs its balances back from it; the others run
// forward from zero.
void applyRunningBalances(ParsedAccount& account) {
    const bool fromClosing = hasClosingBalance(account);
    account.applyBalance(!fromClosing, false);
}

// An account with transactions gets its running balances; an empty one goes.
void finishAccount(ReadState& state) {
    if (!state.account)
        return;
    // Dropped parts have to go first, so that the running balances are worked out without them.
    destroyDroppedParts(state, state.account);
    if (state.account->hasTransactions()) {
        applyRunningBalances(*state.account);
        // The account stays in the conversion; only the reader lets go of it, so that the next
        // header or record gets a new one.
        state.account = nullptr;
    } else {
        destroyAccountWithoutTransactions(state);
    }
}

// ---------------------------------------------------------------------------------------------
// Completing a record

// A split whose parts carry no amount is no split.
void unsplitWithoutAmounts(ReadState& state, ParsedTransaction& transaction) {
    if (!transaction.splitParent())
        return;
    // One part with an amount keeps the whole split: parts of 0 and -5 both stay, while two parts
    // of 0 are dropped.
    for (const ParsedTransaction* part : std::as_const(transaction.split())) {
        if (part->splitAmount() != 0)
            return;
    }
    transaction.setSplitParent(false);
    for (ParsedTransaction* part : std::as_const(transaction.split()))
        state.droppedParts[part->account()].insert(part);
    // Empties the parent's list only. The parts live on in droppedParts until
    // destroyDroppedParts() runs for their account.
    transaction.split().clear();
}

void addToRunningBalance(ParsedTransaction& transaction) {
    ParsedAccount* account = transaction.account();
    if (!account)
        return;
    // Records are added in file order, and each keeps the balance reached after it: 100 with 30
    // going out gives 70. For a last account without a closing balance these figures stand, as
    // finishReading() does not run the balances again.
    account->setBalance(account->balance() + transaction.amountIn() - transaction.amountOut());
    transaction.setBalance(account->balance());
}

void handOver(const ReadState& state, ParsedTransaction* transaction) {
    // The section at the time of completion decides. A memorized record does not go to
    // viewCallback, even when no callback for memorized records is set.
    if (state.section == Section::MemorizedTransactions) {
        if (state.viewMemorizedCallback)
            state.viewMemorizedCallback(transaction);
    } else if (state.viewCallback) {
        state.viewCallback(transaction);
    }
}

void completeRecord(ReadState& state) {
    // Taken out of the state first, so a second "^" in a row, or the call from finishReading(),
    // finds no record and does nothing.
    ParsedTransaction* transaction = std::exchange(state.pending, nullptr);
    state.splitPart = nullptr;
    if (!transaction)
        return;
    if (!transaction->isTouched()) {
        ParsedTransaction::destroy(transaction);
        return;
    }
    // Rows count from 1 across all accounts of the file, and memorized records share the same
    // count. Untouched records have left above and use up no number.
    transaction->setRow(++state.count);
    unsplitWithoutAmounts(state, *transaction);
    addToRunningBalance(*transaction);
    transaction->populateSecurityByName(state.context.securities);
    // Comes last, so that the callback gets the record with its row, split state, balance and
    // security settled.
    handOver(state, transaction);
}

// ---------------------------------------------------------------------------------------------
// Sections

void readTransactionField(ReadState& state, const TagValue& field) {
    // Even a "^" or an unknown tag gets an account here; one that stays empty is destroyed at the
    // next !Account header or at the end. A memorized list uses its internal file name only if no
    // account is open, otherwise its records join the open one.
    if (!state.account) {
        state.account = createAccount(state, state.section == Section::MemorizedTransactions
                                                 ? kMemorizedFileName.toString()
                                                 : state.fileName);
    }
    if (field.tag == u"^") {
        completeRecord(state);
        return;
    }
    // Looked up before a record is created, so blank lines and unknown tags do not open one.
    const TransactionField* rule = findRule(kTransactionFields, field.tag);
    if (!rule)
        return;
    if (!state.pending) {
        state.pending = ParsedTransaction::create(state.account);
        state.splitPart = nullptr;
    }
    rule->apply(state, *state.pending, field);
}

// Relies on an open account: the AccountBlock section is entered through startAccountBlock(),
// which creates it.
void readAccountField(ReadState& state, const TagValue& field) {
    if (field.tag == u"N") {
        state.account->setAccountName(field.value);
    } else if (field.tag == u"$" || field.tag == u"B") {
        // The statement balance ("$", dated by "/") or the account's balance: a closing one.
        state.account->setRawBalance(field.value);
    } else if (field.tag == u"T") {
        state.account->setAccountRawType(field.value);
        setAccountTypeFromText(*state.account, field.value);
    } else if (field.tag == u"^") {
        // Further entries of an account list describe accounts that get no records here.
        state.section = Section::Ignored;
    }
}

void openCategory(ReadState& state) {
    // Replaces any earlier category with a blank one, numbered from 1 through the whole file.
    state.category.emplace();
    state.category->setRow(++state.categoryNumber);
}

void handOverCategory(ReadState& state) {
    if (!state.category)
        return;
    // The state is emptied before the callback runs, so a category cannot be handed over twice.
    // The local copy lasts just until the callback returns.
    const ParsedCategory category = std::move(*state.category);
    state.category.reset();
    if (state.viewCategoryCallback)
        state.viewCategoryCallback(category);
}

// A record starts with the first line of the list and again at every "^".
void readCategoryField(ReadState& state, const TagValue& field) {
    if (!state.category)
        openCategory(state);
    if (field.tag == u"^") {
        handOverCategory(state);
        openCategory(state);
        return;
    }
    if (const CategoryField* rule = findRule(kCategoryFields, field.tag))
        rule->apply(*state.category, field);
}

void registerSecurity(ReadState& state) {
    // Name and symbol are both required, while the type may be empty.
    if (!state.securityName.isEmpty() && !state.securitySymbol.isEmpty())
        registerNamedSecurity(state.context.securities, state.securityName, state.securitySymbol,
                              state.securityType);
    // Cleared even if nothing was registered, so that a line missing from the next entry does not
    // pick up the value of this one.
    state.securityName.clear();
    state.securitySymbol.clear();
    state.securityType.clear();
}

void readSecurityField(ReadState& state, const TagValue& field) {
    if (field.tag == u"^") {
        registerSecurity(state);
        return;
    }
    if (const SecurityField* rule = findRule(kSecurityFields, field.tag))
        state.*(rule->text) = field.value;
}

// ---------------------------------------------------------------------------------------------
// Headers

void startAccountBlock(ReadState& state) {
    handOverCategory(state); // an account block ends a category list
    // Must come before the new account is created, because it works on the open account and then
    // lets go of it.
    finishAccount(state);
    state.account = createAccount(state, state.fileName);
    state.section = Section::AccountBlock;
}

// The first !Type: header names an account that has no type yet; a later one continues it.
void startTransactionSection(ReadState& state, const QString& typeText) {
    state.section = Section::Transactions;
    if (!state.account)
        state.account = createAccount(state, state.fileName);
    // A code of 0 means no type yet. In a file that begins with "!Type:Bank" the account gets code
    // 1 and the name "Bank"; a following "!Type:CCard" stops here and its records join the same
    // account. A type recognised in an !Account block likewise keeps that block's name.
    if (state.account->accountType() != 0)
        return;
    state.account->setAccountRawType(typeText);
    setAccountTypeFromText(*state.account, typeText);
    state.account->setAccountName(typeText);
}

void enterSection(ReadState& state, Section section, const TagValue& header) {
    switch (section) {
    case Section::AccountBlock:
        startAccountBlock(state);
        return;
    case Section::Transactions:
        startTransactionSection(state, header.value);
        return;
    // The other sections need no preparation, and the open account stays open across them.
    default:
        state.section = section;
    }
}

// True when the header is one of the known ones.
bool readHeader(ReadState& state, const TagValue& header) {
    const QString subTag = upperKeepLength(header.subTag);
    const QString value = upperKeepLength(header.value);
    for (const HeaderRule& rule : kHeaderRules) {
        if (subTag == rule.subTag && (rule.anyValue || value == rule.value)) {
            // The header is passed on as written, not upper-cased, because its value can become
            // the account's name.
            enterSection(state, rule.section, header);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Lines

void readFieldLine(ReadState& state, const TagValue& field) {
    // A header that leaves a category list just changes the section, so the last category is
    // handed over here, at the first field line that follows.
    if (state.section != Section::CategoryList)
        handOverCategory(state);
    switch (state.section) {
    // Both sections use the same fields; they differ in the file name of a newly created account
    // and in the callback that gets the record.
    case Section::Transactions:
    case Section::MemorizedTransactions:
        readTransactionField(state, field);
        break;
    case Section::AccountBlock:
        readAccountField(state, field);
        break;
    case Section::CategoryList:
        readCategoryField(state, field);
        break;
    case Section::SecurityList:
        readSecurityField(state, field);
        break;
    case Section::Ignored:
        break;
    }
}

void readLine(ReadState& state, const QString& line) {
    const TagValue field = QIFParser::parseQIFLine(line);
    // An unknown header goes on as a field line, but no field table has a "!" row, so it sets no
    // field.
    if (field.tag == u"!" && readHeader(state, field))
        return;
    readFieldLine(state, field);
}

// An empty line between a touched record and a line starting with "C" ends that record.
bool endsRecordBeforeClearedLine(const ReadState& state,
                                 const std::optional<QStringView> nextLine) {
    return state.pending && state.pending->isTouched() && nextLine &&
           QIFParser::parseQIFLine(nextLine->toString()).tag == u"C";
}

bool continueReading(const ReadState& state) {
    // Asked once per line, including the rest pushed down behind a "^". Without a callback reading
    // goes on to the end.
    return !state.loadCallback || state.loadCallback(kLoadProgress, state.count);
}

// A line "^" with more text behind it ends the record and leaves the rest as the next line.
void readLines(ReadState& state, LineCursor& lines) {
    // "^D1/5/2004" is read as "^" and then "D1/5/2004". The rest is shorter each time, so a line
    // such as "^^^" ends after three passes.
    std::optional<QString> pushedDown;
    while (pushedDown || lines.linesRemain()) {
        QString line;
        if (pushedDown) {
            line = std::move(*pushedDown);
            pushedDown.reset();
        } else {
            line = lines.take().trimmed().toString();
        }
        // On a stop the line just taken is dropped, but parseLines() still calls finishReading(),
        // which completes the open record.
        if (!continueReading(state))
            return;
        // Text pushed down can begin with a blank, as in "^ D1/5/2004", and the tag has to be the
        // first character.
        line = std::move(line).trimmed();
        if (line.size() > 1 && line.startsWith(u'^')) {
            pushedDown = line.mid(1);
            line = QStringLiteral("^");
        } else if (line.isEmpty()) {
            // The next line is only looked at, not taken. After a payee line, a blank line before
            // "CX" becomes "^", so the cleared mark starts a new record instead of changing the
            // finished one.
            const std::optional<QStringView> nextLine =
                lines.linesRemain() ? std::optional(lines.peek()) : std::nullopt;
            if (endsRecordBeforeClearedLine(state, nextLine))
                line = QStringLiteral("^");
        }
        readLine(state, line);
    }
}

void reportFinished(ReadState& state) {
    if (std::exchange(state.finishReported, true))
        return;
    if (state.loadCallback)
        state.loadCallback(kLoadFinished, state.count);
}

// The last account gets no running balances from the start: only an !Account header does that.
// One with a closing balance gets them back from it.
void finishReading(ReadState& state) {
    // The order matters: completing the record may drop split parts, which must be destroyed next,
    // and only then is it clear whether the account is empty. The finish is reported once the
    // model is settled.
    handOverCategory(state);
    completeRecord(state);
    destroyAllDroppedParts(state);
    destroyAccountWithoutTransactions(state);
    if (state.account && hasClosingBalance(*state.account))
        state.account->applyBalance(false, false);
    reportFinished(state);
}

} // namespace

int QIFParser::parseStrings(ConversionContext& context, const SourceLines& lines,
                            const QString& fileName, const LoadCallback& loadCallback,
                            const ImportItemCallback& viewCallback,
                            const ImportCategoryItemCallback& viewCategoryCallback,
                            const ImportMemorizedItemCallback& viewMemorizedCallback,
                            const ImportResetCallback& resetCallback, const QString& dateFormat,
                            const QString& currency) {
    // Wraps the list as a line source, so that both entry points share one reader.
    SourceLinesFeed feed(lines);
    return parseLines(context, feed, fileName, loadCallback, viewCallback, viewCategoryCallback,
                      viewMemorizedCallback, resetCallback, dateFormat, currency);
}

int QIFParser::parseLines(ConversionContext& context, LineSource& lines, const QString& fileName,
                          const LoadCallback& loadCallback, const ImportItemCallback& viewCallback,
                          const ImportCategoryItemCallback& viewCategoryCallback,
                          const ImportMemorizedItemCallback& viewMemorizedCallback,
                          [[maybe_unused]] const ImportResetCallback& resetCallback,
                          const QString& dateFormat, const QString& currency) {
    LineCursor cursor(lines);
    // The state keeps references to the arguments and so must not outlive this call.
    // "/in/bank.qif" is reduced to "bank.qif"; members not listed start with their defaults.
    ReadState state{
        .context = context,
        .fileName = QFileInfo(fileName).fileName(),
        .loadCallback = loadCallback,
        .viewCallback = viewCallback,
        .viewCategoryCallback = viewCategoryCallback,
        .viewMemorizedCallback = viewMemorizedCallback,
        .dateFormat = dateFormat,
        .currency = currency,
    };
    // kLoadStarted is sent inside the block, so kLoadFinished follows even when that first
    // callback throws.
    try {
        // Set before the first line is read, so that it is in place when readDate() converts
        // dates.
        DateHelper::setPreferredDateFormat(context.dates, dateFormat);
        if (loadCallback)
            loadCallback(kLoadStarted, 0);
        readLines(state, cursor);
        finishReading(state);
    } catch (...) {
        // What was handed over stays with the caller; an account that got nothing goes.
        destroyAllDroppedParts(state);
        // The pending record is not completed here, so no further record reaches a callback after
        // the exception.
        destroyAccountWithoutTransactions(state);
        reportFinished(state);
        throw;
    }
    // Counts the completed records, memorized ones included; categories and securities are not
    // part of it.
    return state.count;
}

// Splits one line without looking at the section. An empty line gives an empty tag and empty
// values.
TagValue QIFParser::parseQIFLine(const QString& line) {
    QString text = line.trimmed();
    if (text.startsWith(u'"')) {
        text.remove(0, 1);
        // A closing quote is removed only if there was an opening one, so a quote that ends an
        // ordinary memo stays.
        if (text.endsWith(u'"'))
            text.chop(1);
    }
    TagValue field;
    // Tags starting with K or X have two letters: "XA12 Main St" gives the tag "XA" and the value
    // "12 Main St". A lone "X" is shorter than that and gives the tag "X".
    const bool twoLetterTag = text.startsWith(u'K') || text.startsWith(u'X');
    field.tag = text.left(twoLetterTag ? 2 : 1);
    field.fullValue = text.mid(field.tag.size());
    field.value = field.fullValue;
    // Other tags keep their colons, so "LFood:Lunch" has the value "Food:Lunch". Here the first
    // colon splits: "!Type:Bank" gives the sub-tag "Type" and the value "Bank", and without a
    // colon the sub-tag stays empty.
    if (field.tag == u"!" || field.tag == u"M") {
        const qsizetype colon = field.fullValue.indexOf(u':');
        if (colon >= 0) {
            field.subTag = field.fullValue.left(colon).trimmed();
            field.value = field.fullValue.mid(colon + 1).trimmed();
        }
    }
    return field;
}

} // namespace kelvrik

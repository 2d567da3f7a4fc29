#include "ofx_parser.h"

#include "amount_helper.h"
#include "conversion_context.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "recent_answers.h"
#include "recognition_text.h"
#include "regional.h"
#include "security_registry.h"
#include "text_case.h"
#include "text_lines.h"

#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QStringView>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelvrik {

namespace {

// --- vocabulary ----------------------------------------------------------------------------

// The body starts after the first of these; "<OFX>" is looked for first on every line.
constexpr std::array<QStringView, 2> kBodyMarkers{u"<OFX>", u"<OFC>"};

// The investment aggregates that hold one transaction each. Tag names are tested as substrings
// of this whole text, so a part of a name (such as "BUY") counts as well.
constexpr QStringView kInvestmentAggregates =
    u"BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
    u"MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER";

constexpr QStringView kBankTransaction = u"<STMTTRN>";
constexpr QStringView kBankTransactionEnd = u"</STMTTRN>";

// Consumed text is dropped from the buffer once this much of it has piled up and it is at least
// as long as the text still unread, so every character is moved a bounded number of times.
constexpr qsizetype kCompactAfter = 64 * 1024;

constexpr double kMillisecondsPerDay = 86400000.0;

// --- state of one call ---------------------------------------------------------------------

using RecognitionText::trimmedBlanks;

// The body text not yet consumed: a view of the line being read while that line holds all of
// it, a text of its own once a tag or value runs on into the next line. Reading moves a cursor
// instead of cutting the text, and a search that found nothing continues after what it already
// searched once more text arrives.
class BodyBuffer {
public:
    // Starts with the text of `line` from `from` on. A line handed in must stay valid until the
    // next one is appended, not longer: what is left of it is copied then.
    void start(QStringView line, qsizetype from) {
        readInPlace(line);
        consumeTo(from);
    }

    void append(QStringView line) {
        if (atEnd()) {
            readInPlace(line);
            return;
        }
        if (!m_ownsText) {
            m_owned.resize(0);
            m_owned.append(m_text.sliced(m_cursor));
            dropConsumed();
            m_ownsText = true;
        } else if (m_cursor >= kCompactAfter && m_cursor >= m_text.size() - m_cursor) {
            m_owned.remove(0, m_cursor);
            dropConsumed();
        }
        m_owned.append(line);
        m_text = m_owned;
    }

    bool atEnd() const { return m_cursor >= m_text.size(); }
    qsizetype cursor() const { return m_cursor; }
    qsizetype size() const { return m_text.size(); }
    QStringView view(qsizetype from, qsizetype to) const { return m_text.sliced(from, to - from); }

    // Position of the first `c` at or after the cursor, or -1.
    qsizetype find(QChar c) {
        if (c != m_searchedFor) {
            m_searchedFor = c;
            m_searched = m_cursor;
        }
        const qsizetype at = indexOf(c, std::max(m_cursor, m_searched), m_text.size());
        m_searched = at < 0 ? m_text.size() : at;
        return at;
    }

    // Position of the first `text` at or after `from`, or -1.
    qsizetype find(QStringView text, qsizetype from) const { return m_text.indexOf(text, from); }

    // Position of the first `c` between the cursor and `before`, or -1.
    qsizetype findBefore(QChar c, qsizetype before) const { return indexOf(c, m_cursor, before); }

    void consumeTo(qsizetype position) {
        m_cursor = position;
        m_searched = position;
    }

private:
    // Position of the first `c` from `from` up to `to`, or -1. Tags and values are short: the
    // first characters are compared one by one before the library's search, made for long
    // texts, takes over.
    qsizetype indexOf(QChar c, qsizetype from, qsizetype to) const {
        const qsizetype near = std::min(to, from + kNearCharacters);
        for (qsizetype i = from; i < near; ++i) {
            if (m_text[i] == c)
                return i;
        }
        if (near >= to)
            return -1;
        const qsizetype at = m_text.sliced(near, to - near).indexOf(c);
        return at < 0 ? -1 : near + at;
    }

    static constexpr qsizetype kNearCharacters = 32;

    // Nothing is left unread: the next line is read where it lies, without a copy.
    void readInPlace(QStringView line) {
        m_text = line;
        m_ownsText = false;
        m_cursor = 0;
        m_searched = 0;
    }

    // The own text now starts at the cursor.
    void dropConsumed() {
        m_searched = std::max<qsizetype>(0, m_searched - m_cursor);
        m_cursor = 0;
    }

    QStringView m_text;
    QString m_owned; // m_text's characters while m_ownsText
    bool m_ownsText = false;
    qsizetype m_cursor = 0;
    qsizetype m_searched = 0; // text between the cursor and here holds no m_searchedFor
    QChar m_searchedFor;
};

// The element texts of the transaction being read, and its investment action.
struct PendingTransaction {
    QString transType;
    QString posted;
    QString user;
    QString settle;
    QString trade;
    QString amount;
    QString fitId;
    QString name;
    QString memo;
    QString checkNum;
    QString refNum;
    QString currencyRate;
    QString currencySymbol;
    QString uniqueId;
    QString uniqueIdType;
    QString units;
    QString unitPrice;
    QString markup;
    QString commission;
    QString optionSellType;
    QString optionBuyType;
    QString fees;
    QString investmentAction;
};

// The pending texts read as dates and numbers, never kept as they are: each transaction's are
// written over the last one's.
constexpr std::array<QString PendingTransaction::*, 11> kFigureTexts{
    &PendingTransaction::posted, &PendingTransaction::user,
    &PendingTransaction::settle, &PendingTransaction::trade,
    &PendingTransaction::amount, &PendingTransaction::currencyRate,
    &PendingTransaction::units,  &PendingTransaction::unitPrice,
    &PendingTransaction::markup, &PendingTransaction::commission,
    &PendingTransaction::fees};

bool isFigureText(QString PendingTransaction::*text) {
    return std::find(kFigureTexts.begin(), kFigureTexts.end(), text) != kFigureTexts.end();
}

// Empties the pending texts; those of figures keep their room.
void clearPending(PendingTransaction& p) {
    std::array<QString, kFigureTexts.size()> room;
    for (std::size_t i = 0; i < kFigureTexts.size(); ++i)
        room[i] = std::move(p.*kFigureTexts[i]);
    p = {};
    for (std::size_t i = 0; i < kFigureTexts.size(); ++i) {
        QString& text = p.*kFigureTexts[i];
        text = std::move(room[i]);
        if (text.isDetached())
            text.resize(0);
        else
            text = QString();
    }
}

// The texts of the security being read in the security list.
struct PendingSecurity {
    QString id;
    QString idType;
    QString name;
    QString ticker;
};

struct SecurityListRule;
struct SecurityText;
struct StatementKind;
struct AccountElementRule;
struct TransactionElement;

// What a tag means to the reader, worked out once for each distinct tag: the row of each rule
// table it names (null for none) and whether it opens or closes a transaction.
struct TagMeaning {
    const SecurityListRule* securityListRule = nullptr;
    const SecurityText* securityText = nullptr;
    const StatementKind* opensStatement = nullptr;
    bool closesStatement = false;
    const AccountElementRule* accountRule = nullptr;
    bool startsTransaction = false;
    bool endsTransaction = false;
    const TransactionElement* transactionElement = nullptr;
};

// A statement names a few dozen distinct tags; the bound only matters for a file that is not one.
constexpr qsizetype kRememberedTags = 256;

struct ReadState {
    ReadState(ConversionContext& conversion, LineSource& fileLines, const QString& name,
              const LoadCallback& onLoad, const ImportItemCallback& onItem)
        : context(conversion), lines(fileLines), fileName(name), load(onLoad), view(onItem) {}

    bool linesRemain() const { return lines.linesRemain(); }
    bool tagIs(QStringView name) const { return QStringView(tag) == name; }

    ConversionContext& context;
    LineCursor lines;
    const QString fileName;
    const LoadCallback& load;
    const ImportItemCallback& view;

    BodyBuffer buffer;
    QString tag;        // upper-cased, brackets and slash included
    TagMeaning meaning; // of `tag`
    RecentAnswers<TagMeaning> meanings{kRememberedTags};
    QStringView value; // into the buffer, which stays as it is until the pair is handled
    bool hasTag = false;
    bool hasValue = false;
    bool redispatch = false; // handle the current pair once more

    bool inStatement = false;
    bool inTransaction = false;
    bool inLedgerBalance = false;
    bool inTransferTarget = false;
    bool inSecurityList = false;
    bool securityComplete = false;

    ParsedAccount* current = nullptr;
    QList<ParsedAccount*> accounts; // made by this call, in creation order; owns nothing
    PendingTransaction pending;
    PendingSecurity security;
    int count = 0; // transactions added, over all accounts
};

bool reportProgress(const ReadState& s, int progress) {
    return !s.load || s.load(kLoadProgress, progress);
}

void notify(const ReadState& s, int loadMode) {
    if (s.load)
        s.load(loadMode, 0);
}

ParsedAccount* openAccount(ReadState& s) {
    ParsedAccount* account = ParsedAccount::create(s.context.accounts, s.fileName);
    s.accounts.append(account);
    s.current = account;
    return account;
}

void discardAccount(ReadState& s, ParsedAccount* account) {
    s.accounts.removeOne(account);
    if (s.current == account)
        s.current = nullptr;
    ParsedAccount::destroy(account);
}

struct TransactionDeleter {
    void operator()(ParsedTransaction* transaction) const {
        ParsedTransaction::destroy(transaction);
    }
};
using TransactionPtr = std::unique_ptr<ParsedTransaction, TransactionDeleter>;

// --- completing a transaction --------------------------------------------------------------

// The first of `texts` that is not empty; the last one when all are.
const QString& firstNonEmpty(std::initializer_list<const QString*> texts) {
    const QString* found = nullptr;
    for (const QString* text : texts) {
        found = text;
        if (!text->isEmpty())
            break;
    }
    return *found;
}

double dateOr(const QString& text, double fallback) {
    return text.isEmpty() ? fallback : OFXParser::ofxStrToDate(text);
}

void applyDates(ParsedTransaction& t, const PendingTransaction& p) {
    const QString& date = firstNonEmpty({&p.posted, &p.user, &p.settle, &p.trade});
    if (!date.isEmpty())
        t.setDate(OFXParser::ofxStrToDate(date));
}

void applyRelatedDates(ParsedTransaction& t, const PendingTransaction& p) {
    t.setInitiatedDate(dateOr(p.user, t.date()));
    t.setSettleDate(dateOr(p.settle, t.date()));
    t.setTradeDate(dateOr(p.trade, t.date()));
}

struct TextStep {
    QString PendingTransaction::*text;
    void (ParsedTransaction::*set)(const QString&);
};

void applyTexts(ParsedTransaction& t, const PendingTransaction& p,
                std::initializer_list<TextStep> steps) {
    for (const TextStep& step : steps) {
        if (!(p.*step.text).isEmpty())
            (t.*step.set)(p.*step.text);
    }
}

void applyOptionTypes(ParsedTransaction& t, const PendingTransaction& p) {
    applyTexts(t, p,
               {{&PendingTransaction::optionSellType, &ParsedTransaction::setOptionSellType},
                {&PendingTransaction::optionBuyType, &ParsedTransaction::setOptionBuyType}});
}

void applyAmount(ParsedTransaction& t, const PendingTransaction& p) {
    if (!p.amount.isEmpty())
        t.setAmount(AmountHelper::strToAmount(p.amount));
}

void applyCurrency(ParsedTransaction& t, const PendingTransaction& p) {
    applyTexts(t, p, {{&PendingTransaction::currencySymbol, &ParsedTransaction::setCurrency}});
}

// A rate of 0 or below would wipe out the amounts a balance runs over: the default stays.
void applyRate(ParsedTransaction& t, const PendingTransaction& p) {
    if (p.currencyRate.isEmpty())
        return;
    const double rate = AmountHelper::strToAmount(p.currencyRate);
    if (rate > 0)
        t.setRate(rate);
}

void applyMemoAndName(ParsedTransaction& t, const PendingTransaction& p) {
    applyTexts(t, p,
               {{&PendingTransaction::memo, &ParsedTransaction::setRawMemo},
                {&PendingTransaction::memo, &ParsedTransaction::setMemo},
                {&PendingTransaction::name, &ParsedTransaction::setRawName},
                {&PendingTransaction::name, &ParsedTransaction::setPayee}});
}

void applyReferences(ParsedTransaction& t, const PendingTransaction& p) {
    applyTexts(t, p,
               {{&PendingTransaction::checkNum, &ParsedTransaction::setCheckNum},
                {&PendingTransaction::refNum, &ParsedTransaction::setReference2},
                {&PendingTransaction::fitId, &ParsedTransaction::setReference}});
}

void applyActionAndType(ParsedTransaction& t, const PendingTransaction& p) {
    applyTexts(t, p,
               {{&PendingTransaction::investmentAction, &ParsedTransaction::setInvestmentAction},
                {&PendingTransaction::transType, &ParsedTransaction::setTransType}});
}

void applySecurity(ParsedTransaction& t, const PendingTransaction& p) {
    if (p.uniqueId.isEmpty())
        return;
    applyTexts(t, p,
               {{&PendingTransaction::uniqueId, &ParsedTransaction::setSecurityID},
                {&PendingTransaction::uniqueIdType, &ParsedTransaction::setSecurityType}});
}

struct FigureStep {
    QString PendingTransaction::*text;
    void (ParsedTransaction::*set)(double);
};

constexpr std::array<FigureStep, 5> kFigureSteps{{
    {&PendingTransaction::unitPrice, &ParsedTransaction::setPrice},
    {&PendingTransaction::commission, &ParsedTransaction::setCommission},
    {&PendingTransaction::units, &ParsedTransaction::setQuantity},
    {&PendingTransaction::fees, &ParsedTransaction::setFees},
    {&PendingTransaction::markup, &ParsedTransaction::setMarkup},
}};

void applyFigures(ParsedTransaction& t, const PendingTransaction& p) {
    for (const FigureStep& step : kFigureSteps) {
        if (!(p.*step.text).isEmpty())
            (t.*step.set)(AmountHelper::strToAmount(p.*step.text));
    }
}

void fillTransaction(ParsedTransaction& t, const PendingTransaction& p) {
    applyDates(t, p);
    applyRelatedDates(t, p);
    applyOptionTypes(t, p);
    applyAmount(t, p);
    applyCurrency(t, p);
    applyRate(t, p);
    applyMemoAndName(t, p);
    applyReferences(t, p);
    applyActionAndType(t, p);
    applySecurity(t, p);
    applyFigures(t, p);
}

// Makes the transaction of the pending texts and adds it to the current account.
void completeTransaction(ReadState& s) {
    s.inTransaction = false;
    TransactionPtr transaction(ParsedTransaction::create());
    fillTransaction(*transaction, s.pending);
    clearPending(s.pending);
    if (!transaction->isTouched() || !s.current)
        return;
    ++s.count;
    transaction->setRow(s.count);
    s.current->addTransaction(transaction.release());
}

// --- security list -------------------------------------------------------------------------

struct SecurityListRule {
    QStringView tag;
    void (*apply)(ReadState& s);
};

constexpr std::array<SecurityListRule, 4> kSecurityListRules{{
    {u"<SECLIST>",
     [](ReadState& s) {
         s.inSecurityList = true;
         s.security = {};
     }},
    {u"<SECINFO>", [](ReadState& s) { s.securityComplete = false; }},
    {u"</SECINFO>", [](ReadState& s) { s.securityComplete = true; }},
    {u"</SECLIST>",
     [](ReadState& s) {
         s.inSecurityList = false;
         s.securityComplete = true;
     }},
}};

struct SecurityText {
    QStringView tag;
    QString PendingSecurity::*text;
};

constexpr std::array<SecurityText, 4> kSecurityTexts{{
    {u"<UNIQUEID>", &PendingSecurity::id},
    {u"<UNIQUEIDTYPE>", &PendingSecurity::idType},
    {u"<SECNAME>", &PendingSecurity::name},
    {u"<TICKER>", &PendingSecurity::ticker},
}};

void registerCompleteSecurity(ReadState& s) {
    if (!s.security.id.isEmpty())
        registerSecurityById(s.context.securities, s.security.id, s.security.idType,
                             s.security.name, s.security.ticker);
    s.security = {};
}

void handleSecurityList(ReadState& s) {
    if (const SecurityListRule* rule = s.meaning.securityListRule)
        rule->apply(s);
    else if (s.inSecurityList && s.meaning.securityText)
        s.security.*s.meaning.securityText->text = s.value.toString();
    if (s.securityComplete)
        registerCompleteSecurity(s);
}

// --- statement aggregates ------------------------------------------------------------------

struct StatementKind {
    QStringView openTag;
    QStringView closeTag; // empty: the opening tag starts a statement of its own only
    std::uint8_t accountType;
    QStringView accountRawType;
};

// A transaction list outside any statement opens a checking statement of its own.
constexpr std::array<StatementKind, 4> kStatementKinds{{
    {u"<STMTRS>", u"</STMTRS>", 1, u"CHECKING"},
    {u"<CCSTMTRS>", u"</CCSTMTRS>", 2, u"CREDITCARD"},
    {u"<INVSTMTRS>", u"</INVSTMTRS>", 4, u"INVESTMENT"},
    {u"<BANKTRANLIST>", u"", 1, u"CHECKING"},
}};

const StatementKind* openedStatement(const ReadState& s) {
    const StatementKind* kind = s.meaning.opensStatement;
    return kind && (!kind->closeTag.isEmpty() || !s.inStatement) ? kind : nullptr;
}

void openStatement(ReadState& s, const StatementKind& kind) {
    ParsedAccount* account = openAccount(s);
    account->setAccountType(kind.accountType);
    account->setAccountRawType(kind.accountRawType.toString());
    s.inStatement = true;
}

void endStatement(ReadState& s) {
    if (s.inTransaction)
        completeTransaction(s);
    if (s.current && !s.current->hasTransactions())
        discardAccount(s, s.current);
    s.inStatement = false;
    s.inTransaction = false;
    s.inTransferTarget = false;
    s.inLedgerBalance = false;
}

// True when the pair opened or closed a statement.
bool handleStatementAggregate(ReadState& s) {
    if (const StatementKind* kind = openedStatement(s)) {
        s.inLedgerBalance = false;
        if (s.inStatement) {
            // The previous statement was never closed: end it, then open this one.
            endStatement(s);
            s.redispatch = true;
        } else {
            openStatement(s, *kind);
        }
        return true;
    }
    if (s.meaning.closesStatement) {
        s.inLedgerBalance = false;
        if (s.inStatement)
            endStatement(s);
        return true;
    }
    return false;
}

// --- account elements ----------------------------------------------------------------------

// A transfer target names a sub-account of the card. Another sub-account than the one the
// current account already has starts a new account for the transactions that follow.
void takeSubAccount(ReadState& s) {
    const ParsedAccount& previous = *s.current;
    if (previous.subAccountID().isEmpty()) {
        s.current->setSubAccountID(s.value.toString());
        return;
    }
    if (previous.subAccountID() == s.value)
        return;
    ParsedAccount* account = openAccount(s);
    account->setAccountID(previous.accountID());
    account->setAccountName(previous.accountName());
    account->setAccountRawType(previous.accountRawType());
    account->setAccountType(previous.accountType());
    account->setCurrency(previous.currency());
    account->setBankID(previous.bankID());
    account->setBranchID(previous.branchID());
    account->setIntuBID(previous.intuBID());
    account->setSubAccountID(s.value.toString());
}

void takeAccountID(ReadState& s) {
    if (s.inTransferTarget)
        takeSubAccount(s);
    else
        s.current->setAccountID(s.value.toString());
}

void takeAccountType(ReadState& s) {
    s.current->setAccountName(QString());
    const QString type = s.value.toString();
    s.current->setAccountRawType(type);
    s.current->setAccountType(static_cast<std::uint8_t>(ParsedAccount::getAccountType(type)));
}

// The balance text is kept as written, but with the user's decimal separator.
void takeLedgerBalance(ReadState& s) {
    QString balance = s.value.toString();
    const QChar separator = Regional::current().decimalSeparator;
    const qsizetype dot = balance.indexOf(u'.');
    if (separator != u'.' && dot >= 0)
        balance[dot] = separator;
    s.current->setRawBalance(balance);
}

struct AccountElementRule {
    QStringView tag;
    bool onlyInLedgerBalance;
    void (*apply)(ReadState& s);
};

// Tested in this order; the first rule that matches takes the pair.
constexpr std::array<AccountElementRule, 16> kAccountElementRules{{
    {u"<ACCTID>", false, takeAccountID},
    {u"<CCACCTTO>", false, [](ReadState& s) { s.inTransferTarget = true; }},
    {u"</CCACCTTO>", false, [](ReadState& s) { s.inTransferTarget = false; }},
    {u"<BANKID>", false, [](ReadState& s) { s.current->setBankID(s.value.toString()); }},
    {u"<BRANCHID>", false, [](ReadState& s) { s.current->setBranchID(s.value.toString()); }},
    {u"<INTU.BID>", false, [](ReadState& s) { s.current->setIntuBID(s.value.toString()); }},
    {u"<ORG>", false,
     [](ReadState& s) { s.current->setFinancialOrganization(s.value.toString()); }},
    {u"<FID>", false,
     [](ReadState& s) { s.current->setFinancialOrganizationID(s.value.toString()); }},
    {u"<ACCTTYPE>", false, takeAccountType},
    {u"<DTSTART>", false,
     [](ReadState& s) {
         s.current->setPeriodFrom(std::floor(OFXParser::ofxStrToDate(s.value.toString())));
     }},
    {u"<DTEND>", false,
     [](ReadState& s) {
         s.current->setPeriodTo(std::floor(OFXParser::ofxStrToDate(s.value.toString())));
     }},
    {u"<CURDEF>", false, [](ReadState& s) { s.current->setCurrency(s.value.toString()); }},
    {u"<LEDGERBAL>", false, [](ReadState& s) { s.inLedgerBalance = true; }},
    {u"<AVAILBAL>", false, [](ReadState& s) { s.inLedgerBalance = false; }},
    {u"</LEDGERBAL>", false, [](ReadState& s) { s.inLedgerBalance = false; }},
    {u"<BALAMT>", true, takeLedgerBalance},
}};

// True when a rule took the pair.
bool handleAccountElement(ReadState& s) {
    const AccountElementRule* rule = s.meaning.accountRule;
    if (!rule || (rule->onlyInLedgerBalance && !s.inLedgerBalance))
        return false;
    rule->apply(s);
    return true;
}

// --- transactions --------------------------------------------------------------------------

// Where each ASCII character occurs in the aggregate list. The substring test runs for nearly
// every tag of a statement, so it only compares at the places where the text's first character
// stands.
class AggregateListIndex {
public:
    AggregateListIndex() {
        for (qsizetype i = 0; i < kInvestmentAggregates.size(); ++i)
            m_positions[kInvestmentAggregates[i].unicode()].push_back(i);
    }

    bool contains(QStringView text) const {
        const char16_t first = text.front().unicode();
        if (first >= m_positions.size())
            return false;
        return std::any_of(
            m_positions[first].begin(), m_positions[first].end(),
            [text](qsizetype at) { return kInvestmentAggregates.sliced(at).startsWith(text); });
    }

private:
    std::array<std::vector<qsizetype>, 128> m_positions;
};

// Every short part of the aggregate list, for the tags most statements are made of: one hash
// lookup instead of a comparison at each place where the text's first character stands.
class ShortAggregateParts {
public:
    static constexpr qsizetype kLongest = 8;

    ShortAggregateParts() {
        for (qsizetype at = 0; at < kInvestmentAggregates.size(); ++at) {
            for (qsizetype length = 1;
                 length <= kLongest && at + length <= kInvestmentAggregates.size(); ++length)
                m_parts.insert(view(kInvestmentAggregates.sliced(at, length)));
        }
    }

    bool contains(QStringView text) const { return m_parts.contains(view(text)); }

private:
    static std::u16string_view view(QStringView text) {
        return {text.utf16(), static_cast<std::size_t>(text.size())};
    }

    std::unordered_set<std::u16string_view> m_parts;
};

bool isInvestmentAggregatePart(QStringView text) {
    if (text.isEmpty())
        return false;
    if (text.size() <= ShortAggregateParts::kLongest) {
        static const ShortAggregateParts parts;
        return parts.contains(text);
    }
    static const AggregateListIndex index;
    return index.contains(text);
}

// The text between the angle brackets.
QStringView tagName(QStringView tag) {
    return tag.sliced(1, tag.size() - 2);
}

bool startsTransaction(QStringView tag) {
    return tag == kBankTransaction || isInvestmentAggregatePart(tagName(tag));
}

// Closing tags of the investment aggregates: "</" + name + ">".
bool endsTransaction(QStringView tag) {
    return tag == kBankTransactionEnd ||
           (tag.size() > 3 && isInvestmentAggregatePart(tag.sliced(2, tag.size() - 3)));
}

struct TransactionElement {
    QStringView tag;
    QString PendingTransaction::*text;
    bool decodesAmpersand; // "&amp;" in any letter case becomes "&"
};

constexpr std::array<TransactionElement, 23> kTransactionElements{{
    {u"<TRNTYPE>", &PendingTransaction::transType, false},
    {u"<DTPOSTED>", &PendingTransaction::posted, false},
    {u"<DTUSER>", &PendingTransaction::user, false},
    {u"<DTSETTLE>", &PendingTransaction::settle, false},
    {u"<DTTRADE>", &PendingTransaction::trade, false},
    {u"<TRNAMT>", &PendingTransaction::amount, false},
    {u"<TOTAL>", &PendingTransaction::amount, false},
    {u"<FITID>", &PendingTransaction::fitId, false},
    {u"<NAME>", &PendingTransaction::name, true},
    {u"<MEMO>", &PendingTransaction::memo, true},
    {u"<CHECKNUM>", &PendingTransaction::checkNum, false},
    {u"<REFNUM>", &PendingTransaction::refNum, false},
    {u"<CURRATE>", &PendingTransaction::currencyRate, false},
    {u"<CURSYM>", &PendingTransaction::currencySymbol, false},
    {u"<UNIQUEID>", &PendingTransaction::uniqueId, false},
    {u"<UNIQUEIDTYPE>", &PendingTransaction::uniqueIdType, false},
    {u"<UNITS>", &PendingTransaction::units, false},
    {u"<UNITPRICE>", &PendingTransaction::unitPrice, false},
    {u"<MARKUP>", &PendingTransaction::markup, false},
    {u"<COMMISSION>", &PendingTransaction::commission, false},
    {u"<OPTSELLTYPE>", &PendingTransaction::optionSellType, false},
    {u"<OPTBUYTYPE>", &PendingTransaction::optionBuyType, false},
    {u"<FEES>", &PendingTransaction::fees, false},
}};

// Each "&amp;" in any letter case, from left to right, becomes "&".
QString decodeAmpersands(QStringView text) {
    QString decoded(text.size(), Qt::Uninitialized);
    QChar* const start = decoded.data();
    QChar* out = start;
    const auto isEntityAt = [text](qsizetype at) {
        return text.size() - at >= 5 && (text[at + 1].unicode() | 0x20) == u'a' &&
               (text[at + 2].unicode() | 0x20) == u'm' && (text[at + 3].unicode() | 0x20) == u'p' &&
               text[at + 4] == u';';
    };
    for (qsizetype at = 0; at < text.size();) {
        *out++ = text[at];
        at += text[at] == u'&' && isEntityAt(at) ? 5 : 1;
    }
    decoded.truncate(out - start);
    return decoded;
}

void takeTransactionElement(ReadState& s) {
    const TransactionElement* const element = s.meaning.transactionElement;
    if (!element)
        return;
    QString& text = s.pending.*element->text;
    if (element->decodesAmpersand) {
        text = decodeAmpersands(s.value);
    } else if (text.isDetached() && isFigureText(element->text)) {
        text.resize(0);
        text.append(s.value);
    } else {
        text = s.value.toString();
    }
}

void startTransaction(ReadState& s) {
    if (s.inTransaction) {
        // The open transaction was never closed: complete it, then start this one.
        completeTransaction(s);
        s.redispatch = true;
        return;
    }
    s.inTransaction = true;
    clearPending(s.pending);
    if (!s.tagIs(kBankTransaction))
        s.pending.investmentAction = tagName(s.tag).toString();
}

void handleTransaction(ReadState& s) {
    if (s.meaning.startsTransaction)
        startTransaction(s);
    else if (s.meaning.endsTransaction) {
        if (s.inTransaction)
            completeTransaction(s);
    } else if (s.inTransaction)
        takeTransactionElement(s);
}

// --- tag meanings --------------------------------------------------------------------------

// The row of `table` whose tag is `tag`; the tags of a table differ, so there is one at most.
template <typename Row, std::size_t N>
const Row* rowOf(const std::array<Row, N>& table, QStringView Row::*tagOf, QStringView tag) {
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const Row& candidate) { return candidate.*tagOf == tag; });
    return row == table.end() ? nullptr : &*row;
}

TagMeaning meaningOf(QStringView tag) {
    TagMeaning meaning;
    meaning.securityListRule = rowOf(kSecurityListRules, &SecurityListRule::tag, tag);
    meaning.securityText = rowOf(kSecurityTexts, &SecurityText::tag, tag);
    meaning.opensStatement = rowOf(kStatementKinds, &StatementKind::openTag, tag);
    meaning.closesStatement =
        !tag.isEmpty() && rowOf(kStatementKinds, &StatementKind::closeTag, tag);
    meaning.accountRule = rowOf(kAccountElementRules, &AccountElementRule::tag, tag);
    meaning.startsTransaction = startsTransaction(tag);
    meaning.endsTransaction = endsTransaction(tag);
    meaning.transactionElement = rowOf(kTransactionElements, &TransactionElement::tag, tag);
    return meaning;
}

void takeMeaning(ReadState& s) {
    if (const TagMeaning* known = s.meanings.find(s.tag))
        s.meaning = *known;
    else
        s.meaning = s.meanings.keep(s.tag, meaningOf(s.tag));
}

// --- tokeniser -----------------------------------------------------------------------------

void handlePair(ReadState& s) {
    handleSecurityList(s);
    if (handleStatementAggregate(s))
        return;
    if (!s.inStatement || !s.current)
        return; // the sign-on block and the status aggregates are skipped
    if (handleAccountElement(s))
        return;
    handleTransaction(s);
}

// The first tag of the buffer. Text before a ">" that no "<" precedes belongs to no tag and is
// dropped. False when the buffer holds no complete tag (yet).
bool takeTag(ReadState& s) {
    for (;;) {
        const qsizetype close = s.buffer.find(u'>');
        if (close < 0) {
            if (!s.linesRemain())
                s.buffer.consumeTo(s.buffer.size()); // no complete tag will follow
            return false;
        }
        const qsizetype open = s.buffer.findBefore(u'<', close);
        if (open >= 0) {
            upperKeepLengthInto(s.buffer.view(open, close + 1), s.tag);
            takeMeaning(s);
            s.hasTag = true;
            s.buffer.consumeTo(close + 1);
            return true;
        }
        s.buffer.consumeTo(close + 1);
    }
}

constexpr QStringView kCDataStart = u"<![CDATA[";
constexpr QStringView kCDataEnd = u"]]>";

// Where the text of a CDATA section that opens the unread text begins (blanks before it
// aside), or -1.
qsizetype cdataTextStart(const ReadState& s) {
    qsizetype at = s.buffer.cursor();
    while (at < s.buffer.size() && s.buffer.view(at, at + 1).front().isSpace())
        ++at;
    // Values start with anything but "<!" but for the sections: only those are compared.
    const QStringView rest = s.buffer.view(at, s.buffer.size());
    if (rest.size() < kCDataStart.size() || rest[0] != u'<' || rest[1] != u'!' ||
        rest.first(kCDataStart.size()) != kCDataStart)
        return -1;
    return at + kCDataStart.size();
}

// A CDATA section's trimmed text, marks and all; its end stays unread until it has arrived.
bool takeCDataValue(ReadState& s, qsizetype textStart) {
    qsizetype end = s.buffer.find(kCDataEnd, textStart);
    qsizetype after = end + kCDataEnd.size();
    if (end < 0) {
        if (s.linesRemain())
            return false;
        end = after = s.buffer.size();
    }
    s.value = trimmedBlanks(s.buffer.view(textStart, end));
    s.hasValue = true;
    s.buffer.consumeTo(after);
    return true;
}

// True when the unread text, which holds no "<", is all of a value: the next line starts with
// the "<" that ends it, and the value holds more than blanks, so no CDATA section can open it.
bool valueEndsWithLine(const ReadState& s) {
    const QStringView rest = s.buffer.view(s.buffer.cursor(), s.buffer.size());
    return trimmedBlanks(s.lines.peek()).startsWith(u'<') &&
           !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); });
}

// The trimmed text up to the next "<", which stays in the buffer; after the last line, the rest
// of the buffer. A value wrapped in a CDATA section is the section's text. False when the buffer
// holds no value (yet).
bool takeValue(ReadState& s) {
    if (const qsizetype cdata = cdataTextStart(s); cdata >= 0)
        return takeCDataValue(s, cdata);
    qsizetype end = s.buffer.find(u'<');
    if (end < 0) {
        if (s.buffer.atEnd() || (s.linesRemain() && !valueEndsWithLine(s)))
            return false;
        end = s.buffer.size();
    }
    s.value = trimmedBlanks(s.buffer.view(s.buffer.cursor(), end));
    s.hasValue = true;
    s.buffer.consumeTo(end);
    return true;
}

bool takeTagOrValue(ReadState& s) {
    return s.hasTag ? takeValue(s) : takeTag(s);
}

void appendNextLine(ReadState& s) {
    s.buffer.append(trimmedBlanks(s.lines.take()));
}

void handleCurrentPair(ReadState& s) {
    s.redispatch = false;
    handlePair(s);
    if (!s.redispatch) {
        s.hasTag = false;
        s.hasValue = false;
    }
}

// One reading cycle; false once reading has ended.
bool readCycle(ReadState& s) {
    if (!reportProgress(s, s.count))
        return false;
    if (s.redispatch) {
        handleCurrentPair(s);
        return true;
    }
    if (!s.linesRemain() && s.buffer.atEnd())
        return false;
    if (!takeTagOrValue(s) && s.linesRemain()) {
        appendNextLine(s);
        takeTagOrValue(s);
    }
    if (s.hasTag && s.hasValue)
        handleCurrentPair(s);
    return true;
}

// Skips the lines before the body; the body starts after the marker.
bool findBody(ReadState& s) {
    while (s.linesRemain()) {
        const QStringView line = s.lines.take();
        for (const QStringView marker : kBodyMarkers) {
            const qsizetype at = line.indexOf(marker);
            if (at >= 0) {
                s.buffer.start(line, at + marker.size());
                return true;
            }
        }
    }
    return false;
}

// --- finishing and hand-over ---------------------------------------------------------------

// A file that lists the newest transaction first runs its balance from the first transaction
// backwards; otherwise from the last one.
void applyBalance(ParsedAccount& account) {
    const QList<ParsedTransaction*>& transactions = account.transactions();
    const bool newestFirst =
        transactions.size() >= 2 && transactions.first()->date() > transactions.last()->date();
    account.applyBalance(newestFirst, newestFirst);
}

void handOverTransactions(const ReadState& s, const ParsedAccount& account) {
    // A copy, so that a host taking transactions out of the account doesn't disturb the walk.
    const QList<ParsedTransaction*> transactions = account.transactions();
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        if (s.view)
            s.view(transactions[i]);
        if (!reportProgress(s, static_cast<int>(i)))
            break;
    }
}

void discardCurrentIfEmpty(ReadState& s) {
    if (s.current && !s.current->hasTransactions())
        discardAccount(s, s.current);
}

void handOver(ReadState& s) {
    for (ParsedAccount* account : std::as_const(s.accounts)) {
        applyBalance(*account);
        account->populateSecurities(s.context.securities);
        handOverTransactions(s, *account);
    }
    discardCurrentIfEmpty(s);
}

// After a failure only the account being read is finished; the others are left as they are.
void finishAfterFailure(ReadState& s) {
    if (s.current && s.current->hasTransactions()) {
        applyBalance(*s.current);
        s.current->populateSecurities(s.context.securities);
    }
    discardCurrentIfEmpty(s);
    try {
        notify(s, kLoadFinished);
    } catch (...) {
        // The failure that brought us here is the one the caller hears of.
    }
}

// --- dates ---------------------------------------------------------------------------------

// The number of `length` characters from `from`, fewer when the text ends earlier; 0 when that
// part is missing or holds anything but digits.
int numberAt(QStringView text, qsizetype from, qsizetype length) {
    const QStringView part = text.mid(from, length);
    if (part.isEmpty())
        return 0;
    int number = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return 0;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

// Decimal digits of a second (after the "."), truncated to milliseconds; 0 unless all are digits.
int millisecondsOf(QStringView fraction) {
    if (!std::all_of(fraction.begin(), fraction.end(),
                     [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    int milliseconds = 0;
    for (qsizetype i = 0; i < 3; ++i)
        milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    return milliseconds;
}

} // namespace

double OFXParser::ofxStrToDate(const QString& text) {
    QStringView rest(text);
    if (const qsizetype bracket = rest.indexOf(u'['); bracket >= 0)
        rest = rest.first(bracket);
    int milliseconds = 0;
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0) {
        milliseconds = millisecondsOf(rest.sliced(dot + 1));
        rest = rest.first(dot);
    }
    const QDate date(numberAt(rest, 0, 4), numberAt(rest, 4, 2), numberAt(rest, 6, 2));
    const int hour = numberAt(rest, 8, 2);
    const int minute = numberAt(rest, 10, 2);
    const int second = numberAt(rest, 12, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, milliseconds))
        return DayNumber::kNoDate;
    const QTime time(hour, minute, second, milliseconds);
    return DayNumber::fromDate(date) + time.msecsSinceStartOfDay() / kMillisecondsPerDay;
}

int OFXParser::parseStrings(ConversionContext& context, const SourceLines& lines,
                            const QString& fileName, const LoadCallback& loadCallback,
                            const ImportItemCallback& viewCallback) {
    SourceLinesFeed feed(lines);
    return parseLines(context, feed, fileName, loadCallback, viewCallback);
}

int OFXParser::parseLines(ConversionContext& context, LineSource& lines, const QString& fileName,
                          const LoadCallback& loadCallback,
                          const ImportItemCallback& viewCallback) {
    ReadState s(context, lines, QFileInfo(fileName).fileName(), loadCallback, viewCallback);
    try {
        notify(s, kLoadStarted);
        if (findBody(s)) {
            while (readCycle(s)) {
            }
        }
        handOver(s);
    } catch (...) {
        finishAfterFailure(s);
        throw;
    }
    notify(s, kLoadFinished);
    return s.count;
}

} // namespace kelvrik

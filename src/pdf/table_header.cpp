/*
 * Finds the header row of a transaction table on a statement page and reduces its captions to a
 * small set of column names. PDFStatementParser::findHeader drives the work: it collects captions
 * from the page elements, adds date words printed above the row, checks that enough columns are
 * named, then joins, renames and numbers the captions. The stages share the page, the table's
 * header line and an element index, and they change captions in place through pointers, so a later
 * stage sees the texts left by an earlier one. CompleteTable's lookups turn a caption text into a
 * column code and remember the answers per thread. The order of the stages matters: joining works
 * on captions sorted by column, and duplicate names are numbered last.
 */
#include "pdf_statement_parser.h"

#include "diagnostic_trace.h"
#include "element_comparers.h"
#include "match_helper.h"
#include "recent_answers.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "statement_vocabulary.h"
#include "text_case.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

namespace kelvrik {

namespace {

using namespace StatementRules;

using namespace StatementVocabulary;

// A longer text is a sentence, not a caption.
constexpr qsizetype kMaxCaptionLength = 45;
// A longer text never starts a header row.
constexpr qsizetype kMaxHeaderStartLength = 30;
// An element whose first character lies above this code is the accented tail of the word
// before it, cut off by the engine.
constexpr char16_t kAccentedTailCode = 200;
// Neighbours whose tops differ by less than this stand on one row.
constexpr int kSameRowTolerance = 2;

// Compares whole strings, case included, so callers pass text that is already upper-cased.
bool isOneOf(const QString& s, std::initializer_list<QStringView> words) {
    return std::find(words.begin(), words.end(), QStringView(s)) != words.end();
}

// Takes its argument by value and edits that copy, so the caller's text stays as it was. Just the
// plain space character is removed; tabs and non-breaking spaces remain.
QString withoutSpaces(QString s) {
    s.remove(u' ');
    return s;
}

// Builds one comma-separated list that the matching helpers can read like any single vocabulary
// list. The comma is added once something has been collected, so an empty first list leaves no
// leading comma.
QString joinLists(std::initializer_list<const QString*> lists) {
    QString joined;
    for (const QString* list : lists) {
        if (!joined.isEmpty())
            joined += u',';
        joined += *list;
    }
    return joined;
}

// Captions of the columns that may follow a description column.
const QString& captionsAfterDescription() {
    // Built on the first call and kept for the life of the program, which makes the returned
    // reference lasting. C++ guarantees that this initialisation runs once even when several
    // threads arrive together.
    static const QString list =
        joinLists({&dateCaptions(), &debitCaptions(), &creditCaptions(), &amountCaptions(),
                   &referenceCaptions(), &balanceCaptions()});
    return list;
}

// Words that keep two description captions side by side from being merged.
const QString& notMergedDescriptionWords() {
    static const QString list = joinLists({&exactDateCaptions(), &amountCaptions(), &typeCaptions(),
                                           &debitCaptions(), &creditCaptions()});
    return list;
}

// Answers nullptr outside the list, at both ends, so callers can ask for the neighbour one or two
// places on without checking the size first.
TextElement* elementAt(const Page& page, int index) {
    if (index < 0 || index >= int(page.texts.size()))
        return nullptr;
    return page.texts[std::size_t(index)].get();
}

// Swaps one character for one, so "DATE.POSTED" becomes "DATE POSTED" at the same length.
void dotsToSpaces(TextElement& e) {
    QString value = e.value();
    value.replace(u'.', u' ');
    e.setValue(value);
}

// ---- Header row starts ----

bool qualifiesDirectly(const QString& s, int statement, const QString& lastHeader) {
    // A check caption is too common to start a header by itself. It counts when the last header
    // text begins with a check, credit or activity section title. A balance caption qualifies for
    // statement code 11 alone.
    const bool checkCaption = equals(s, checkCaptions());
    return startsWith(s, headerCaptions()) ||
           (checkCaption && (startsWith(lastHeader, checkSectionTitles()) ||
                             startsWith(lastHeader, creditSectionTitles()))) ||
           (checkCaption && startsWith(lastHeader, activitySectionTitles())) ||
           (equals(s, balanceCaptions()) && statement == 11);
}

// Covers captions that are too weak alone: an extra caption needs a header caption right after it,
// and a debit or credit caption needs its counterpart as the direct neighbour, in either order.
bool qualifiesAsPair(const QString& s, const TextElement& next) {
    const QString& n = next.value();
    return (equals(s, extraCaptions()) && startsWith(n, headerCaptions())) ||
           (equals(s, debitCaptions()) && equals(n, creditCaptions())) ||
           (equals(s, creditCaptions()) && equals(n, debitCaptions()));
}

// ---- Join tables ----

// Two neighbouring texts as the join rules read them: upper-cased, and without spaces (NS).
struct JoinPair {
    QString cur;
    QString curNS;
    QString nxt;
    QString nxtNS;
    int curTop = 0;
    int nxtTop = 0;
};

// Copies the texts and tops, so the pair stays valid after the elements are joined or renamed. The
// rules therefore judge the state before the join.
JoinPair joinPairOf(const TextElement& e, const TextElement& n) {
    JoinPair pair;
    pair.cur = upperKeepLength(e.value().trimmed());
    pair.curNS = withoutSpaces(pair.cur);
    pair.nxt = upperKeepLength(n.value().trimmed());
    pair.nxtNS = withoutSpaces(pair.nxt);
    pair.curTop = e.top;
    pair.nxtTop = n.top;
    return pair;
}

using JoinRule = bool (*)(const JoinPair&);

// First link of a chain: "FROM" takes "YOUR", and yourAccount then adds the account word on the
// next round, because a join re-examines the same position.
bool fromOrToYour(const JoinPair& p) {
    return isOneOf(p.cur, {u"FROM", u"TO"}) && p.nxt == u"YOUR";
}

// Reads the left side without spaces, so it matches whether the earlier join gave "FROM YOUR" or
// "FROMYOUR".
bool yourAccount(const JoinPair& p) {
    return isOneOf(p.curNS, {u"FROMYOUR", u"TOYOUR"}) && p.nxt.startsWith(u"ACCOUNT");
}

// The tops must be exactly equal here, with no tolerance. That keeps a "CHECK" caption from taking
// a number caption that belongs to another line.
bool checkNumberOnRow(const JoinPair& p) {
    return p.cur == u"CHECK" &&
           (p.nxt.contains(u'#') || p.nxt.contains(u"NUM") || p.nxt.contains(u"NO")) &&
           p.nxtTop == p.curTop;
}

bool paymentTypeAndDetails(const JoinPair& p) {
    return p.cur == u"PAYMENT" && p.nxtNS == u"TYPEANDDETAILS";
}

bool checkTransactions(const JoinPair& p) {
    return p.cur == u"CHECK" && p.nxt == u"TRANSACTIONS";
}

bool dateProcessed(const JoinPair& p) {
    return p.cur == u"DATE" && p.nxt == u"PROCESSED";
}

bool tranDate(const JoinPair& p) {
    return p.cur == u"TRAN" && p.nxt == u"DATE";
}

bool checkingAccount(const JoinPair& p) {
    return p.cur == u"CHECKING" && p.nxt == u"ACCOUNT";
}

bool checkingAccountTransactions(const JoinPair& p) {
    return p.curNS == u"CHECKINGACCOUNT" && p.nxt == u"TRANSACTIONS";
}

// Looks at the end of the combined text, so the split may fall anywhere: "DATE OF" with
// "TRANSACTION" matches, and so does "DATE" with "OF TRANSACTION". A left text that is itself an
// extra caption is left alone.
bool endsOfTransaction(const JoinPair& p) {
    return (p.curNS + p.nxtNS).endsWith(u"OFTRANSACTION") && !equals(p.curNS, extraCaptions());
}

// Has no exclusion for extra captions, unlike endsOfTransaction, so "DATE OF" and "TRANSACTION"
// join whatever that vocabulary holds.
bool dateOfTransactionOrReferenceNumber(const JoinPair& p) {
    return isOneOf(p.curNS + p.nxtNS, {u"DATEOFTRANSACTION", u"REFNUMBER", u"REFERENCENUMBER"});
}

bool transactionDescriptionOrDetail(const JoinPair& p) {
    return p.cur == u"TRANSACTION" && isOneOf(p.nxt, {u"DESCRIPTION", u"DETAIL"});
}

bool merchantNameOrDescription(const JoinPair& p) {
    return p.curNS == u"MERCHANTNAMEOR" && p.nxtNS == u"TRANSACTIONDESCRIPTION";
}

bool balanceBroughtForward(const JoinPair& p) {
    return p.cur == u"BALANCE" && isOneOf(p.nxt, {u"BROUGHT", u"FORWARD"});
}

bool moneyOutOrIn(const JoinPair& p) {
    return p.cur == u"MONEY" && isOneOf(p.nxt, {u"OUT", u"IN"});
}

bool debitOrCreditAmount(const JoinPair& p) {
    return isOneOf(p.cur, {u"DEBIT", u"CREDIT"}) && p.nxt == u"AMOUNT";
}

bool serialNumberSign(const JoinPair& p) {
    return p.cur == u"SERIAL" && p.nxt == u"#";
}

bool eskrivning(const JoinPair& p) {
    return p.cur == u"ESKRIV" && p.nxt == u"NING";
}

bool amountIn(const JoinPair& p) {
    return p.cur == u"AMOUNT" && p.nxt == u"IN";
}

// Tests the text with its spaces, so "AMOUNTIN" matches and "AMOUNT IN" does not. The caption
// table uses amountInGbp, which accepts both.
bool gluedAmountInGbp(const JoinPair& p) {
    return p.cur == u"AMOUNTIN" && p.nxt == u"GBP";
}

// joinCaptionPair puts a space between the parts, so amountIn leaves "AMOUNT IN" behind. Comparing
// without spaces lets the chain go on to "AMOUNT IN GBP".
bool amountInGbp(const JoinPair& p) {
    return p.curNS == u"AMOUNTIN" && p.nxt == u"GBP";
}

bool bookedBalance(const JoinPair& p) {
    return p.cur == u"BOOKED" && p.nxt == u"BALANCE";
}

// The caption table has no general rule for "AND", so "BOOKED" names it here. On page elements
// beforeAnd does that job.
bool bookedBalanceOrAnd(const JoinPair& p) {
    return p.cur == u"BOOKED" && isOneOf(p.nxt, {u"BALANCE", u"AND"});
}

bool transactionTypeItem(const JoinPair& p) {
    return p.cur == u"TRANSACTIONTYPE" && p.nxt == u"ITEM";
}

bool foreignSpend(const JoinPair& p) {
    return p.cur == u"FOREIGN" && p.nxt == u"SPEND";
}

// Ignores the left text altogether: whatever stands before a lone "AND" takes it in, so the phrase
// can then grow with the word after it.
bool beforeAnd(const JoinPair& p) {
    return p.nxt == u"AND";
}

bool bookedBalanceIn(const JoinPair& p) {
    return p.curNS == u"BOOKEDBALANCE" && p.nxt == u"IN";
}

// Needs "BOOKEDBALANCE" written without a space. A "BOOKED BALANCE" put together by
// joinCaptionPair does not match, unlike with bookedBalanceIn.
bool gluedBookedBalanceIn(const JoinPair& p) {
    return p.cur == u"BOOKEDBALANCE" && p.nxt == u"IN";
}

// A caption that already reads "PAYMENTTYPEANDDETAILS" is complete: without the first test every
// word after it on the row would start the same text and be joined in.
bool togetherPaymentTypeAndDetails(const JoinPair& p) {
    // The pair has to reach the end of the phrase: "PAYMENTTYPE" with "ANDDETAILS" joins, while
    // "PAYMENT" with "TYPE" stops short of it and does not.
    const QStringView phrase = u"PAYMENTTYPEANDDETAILS";
    return !p.cur.startsWith(phrase) && (p.cur + p.nxt).startsWith(phrase);
}

// Both texts keep their inner spaces, so "PAYMENTSAND" with "CREDITS" matches and "PAYMENTS AND"
// with "CREDITS" does not.
bool togetherPaymentsAndCredits(const JoinPair& p) {
    return p.cur + p.nxt == u"PAYMENTSANDCREDITS";
}

// Starts a chain of three rules. "PAYMENT" and "TYPE" give "PAYMENT TYPE", paymentTypeThenAnd adds
// "AND", and paymentTypeThenDetails adds "DETAILS". The later rules test only how the left side
// begins, so they still match once it has grown.
bool paymentThenType(const JoinPair& p) {
    return p.curNS == u"PAYMENT" && p.nxtNS.startsWith(u"TYPE");
}

bool paymentTypeThenAnd(const JoinPair& p) {
    return p.curNS.startsWith(u"PAYMENTTYPE") && p.nxtNS.startsWith(u"AND");
}

bool paymentTypeThenDetails(const JoinPair& p) {
    return p.curNS.startsWith(u"PAYMENTTYPE") && p.nxt.startsWith(u"DETAILS");
}

bool transactionDescription(const JoinPair& p) {
    return p.cur == u"TRANSACTION" && p.nxt == u"DESCRIPTION";
}

bool dateOfTransaction(const JoinPair& p) {
    return p.curNS == u"DATEOF" && p.nxt == u"TRANSACTION";
}

// A prefix test, so "POST", "POSTED" and "POSTING" are all taken in.
bool dateThenPosted(const JoinPair& p) {
    return p.cur == u"DATE" && p.nxt.startsWith(u"POST");
}

bool detailsAndReferenceNumber(const JoinPair& p) {
    return p.curNS == u"DETAILSANDREFERENCE" && p.nxt == u"NUMBER";
}

// Page elements joined while the header row is collected.
constexpr std::array<JoinRule, 27> kElementJoinRules{
    fromOrToYour,                       // 1
    yourAccount,                        // 2
    checkNumberOnRow,                   // 3
    paymentTypeAndDetails,              // 4
    checkTransactions,                  // 5
    dateProcessed,                      // 6
    tranDate,                           // 7
    checkingAccount,                    // 8
    checkingAccountTransactions,        // 9
    endsOfTransaction,                  // 10
    dateOfTransactionOrReferenceNumber, // 11
    transactionDescriptionOrDetail,     // 12
    merchantNameOrDescription,          // 13
    balanceBroughtForward,              // 14
    moneyOutOrIn,                       // 15
    debitOrCreditAmount,                // 16
    serialNumberSign,                   // 17
    eskrivning,                         // 18
    amountIn,                           // 19
    gluedAmountInGbp,                   // 20
    bookedBalance,                      // 21
    transactionTypeItem,                // 22
    foreignSpend,                       // 23
    beforeAnd,                          // 24
    bookedBalanceIn,                    // 25
    togetherPaymentTypeAndDetails,      // 26
    togetherPaymentsAndCredits,         // 27
};

// Neighbouring captions joined once the header is complete and sorted.
constexpr std::array<JoinRule, 24> kCaptionJoinRules{
    fromOrToYour,                // 1
    yourAccount,                 // 2
    checkNumberOnRow,            // 3
    paymentThenType,             // 4
    paymentTypeThenAnd,          // 5
    paymentTypeThenDetails,      // 6
    checkTransactions,           // 7
    checkingAccount,             // 8
    checkingAccountTransactions, // 9
    transactionDescription,      // 10
    dateOfTransaction,           // 11
    dateThenPosted,              // 12
    merchantNameOrDescription,   // 13
    balanceBroughtForward,       // 14
    moneyOutOrIn,                // 15
    debitOrCreditAmount,         // 16
    serialNumberSign,            // 17
    eskrivning,                  // 18
    amountIn,                    // 19
    amountInGbp,                 // 20
    bookedBalanceOrAnd,          // 21
    transactionTypeItem,         // 22
    detailsAndReferenceNumber,   // 23
    gluedBookedBalanceIn,        // 24
};

// The rules are plain tests that lead to one and the same action, so their order in a table does
// not change the result. The declared array size has to equal the number of entries: a larger size
// would fill up with null pointers, and this loop would call them.
template <std::size_t N>
bool anyRuleHolds(const std::array<JoinRule, N>& rules, const JoinPair& pair) {
    return std::any_of(rules.begin(), rules.end(), [&pair](JoinRule rule) { return rule(pair); });
}

// ---- Caption renames shared by the collection and the normalisation ----

void renameGluedDescription(TextElement& e) {
    if (equals(e.value(), QStringLiteral(R"("TRANSACTIONDETAIL","TRANSACTIONTYPEITEM")")))
        e.setValue(QStringLiteral("DESCRIPTION"));
}

// An amount caption that names no direction of money (and no tax).
bool isPlainAmountCaption(const QString& s) {
    // The '#' test leaves captions that carry a number, such as "AMOUNT #2", untouched. Shortening
    // them would bring back the equal names that the number keeps apart.
    return contains(s, QStringLiteral(R"("AMOUNT")")) && !contains(s, QStringLiteral(R"("TAX")")) &&
           !s.contains(u'#') && !contains(s, debitCaptions()) && !contains(s, creditCaptions());
}

// The arguments go by meaning, not by position on the row. A caller that finds credits on the left
// passes the right caption first.
void setMoneyOutAndIn(TextElement& moneyOut, TextElement& moneyIn) {
    moneyOut.setValue(QStringLiteral("MONEY OUT"));
    moneyIn.setValue(QStringLiteral("MONEY IN"));
}

// ---- Collecting the header row ----

struct Collection {
    Page& page;
    CompleteTable& table;
    // May be null. It is compared by address, so it marks one element and not a text.
    const TextElement* first;
    // Index of the element examined.
    int a;
    // Text of the latest join. breakUnlessJustJoined compares with it so that a caption just put
    // together is not handed to breakHeader on the next round.
    QString lastJoined;
    // Captions must start left of this (0: no limit).
    int leftLimit;
    // Index one past the last element taken as a caption, duplicates included. It starts at the
    // first element's index, and findHeader hands it back to its caller.
    int lastAccepted;

    const ConversionContext& context() const { return table.context(); }
    const StatementRunState& run() const { return table.context().run; }
};

// Advance moves to the next element. Again looks at the same index once more, which lets a joined
// text join further. Stop ends the collection with whatever the header holds by then.
enum class Step { Advance, Again, Stop };

// Needs a valid index. The loop in collectCaptions provides it, and the steps take elements out
// behind the current one, not before it.
TextElement& current(const Collection& c) {
    return *c.page.texts[std::size_t(c.a)];
}

TextElement* following(const Collection& c) {
    return elementAt(c.page, c.a + 1);
}

// Runs once before the loop. Dots become spaces before breakHeader reads the text, so the order of
// the two steps matters. A null first element is simply skipped.
void prepareFirst(Page& page, TextElement* first, int ifirst) {
    if (first == nullptr)
        return;
    if (contains(first->value(), headerCaptions()))
        dotsToSpaces(*first);
    Page::breakHeader(first, ifirst, page);
}

// A section title standing alone on its row ends the header.
bool endsAtSectionTitle(const Collection& c) {
    // Without an element before it there is nothing to compare the position with, so the page's
    // first element cannot end the header.
    if (c.a == 0)
        return false;
    const TextElement& e = current(c);
    const TextElement& before = *c.page.texts[std::size_t(c.a - 1)];
    const TextElement* n = following(c);
    const QString& s = e.value();
    // Tops grow down the page. A title is a candidate when the element before it ends above its
    // top, or when its whole text is a section title. Debit and credit words are exempt from the
    // second case, because they may equally head a column of this row.
    const bool stopCandidate = startsWith(s, sectionTitles()) &&
                               (before.bottom() < e.top ||
                                (equals(s, sectionTitles()) && !startsWith(s, debitCaptions()) &&
                                 !startsWith(s, creditCaptions())));
    if (!stopCandidate || n == nullptr)
        return false;
    // With a title whose bottom is at 110, a next element with top 125 lies wholly below, so the
    // title stands alone. A next element with top 102 shares the row and leads to the "CONTINUED"
    // test.
    if (n->top > e.bottom())
        return true;
    // A title followed by "CONTINUED" still counts as standing alone if the element after that
    // word is below the row.
    const TextElement* afterNext = elementAt(c.page, c.a + 2);
    return contains(n->value(), QStringLiteral(R"("CONTINUED")")) && afterNext != nullptr &&
           afterNext->top > e.bottom();
}

void breakUnlessJustJoined(Collection& c) {
    TextElement& e = current(c);
    // The comparison is by text, so any element that reads exactly like the last joined caption is
    // left whole too.
    if (e.value() == c.lastJoined)
        return;
    // Digits block the change, which keeps amounts and dates such as "1.50" intact.
    if (e.isText() && e.value().contains(u'.') && !hasDigit(e.value()))
        dotsToSpaces(e);
    Page::breakHeader(&e, c.a, c.page);
}

// Widens e over an accented tail that the engine split off. False when no element follows e.
bool swallowAccentedTail(Collection& c) {
    TextElement& e = current(c);
    const TextElement* n = following(c);
    // The tail must reach further right than the element itself; otherwise the new width would
    // shrink it.
    if (n != nullptr && !n->value().isEmpty() && n->value().front().unicode() > kAccentedTailCode &&
        n->right() > e.right()) {
        // Just the width is carried over; the tail's characters are dropped. With left 100, width
        // 40 and a tail ending at 155, the width becomes 55.
        e.width = n->right() - e.left;
        c.page.removeText(c.a + 1);
    }
    // Asks again because the removal may have taken the last neighbour. The join steps dereference
    // the following element without a check and rely on this answer.
    return following(c) != nullptr;
}

bool joinByTable(Collection& c) {
    TextElement& e = current(c);
    const TextElement& n = *following(c);
    if (!anyRuleHolds(kElementJoinRules, joinPairOf(e, n)))
        return false;
    // Read before the join, because n refers to the element that joinNext takes in and must not be
    // used afterwards.
    const int nextBottom = n.bottom();
    c.page.joinNext(c.a);
    // Stretches the box over both parts, which may stand on different lines: top 100 and a next
    // bottom of 125 give a height of 25.
    e.height = nextBottom - e.top;
    c.lastJoined = e.value();
    return true;
}

// Two words on one row that together make a caption ("POST" "DATE").
bool joinIntoCaption(Collection& c) {
    TextElement& e = current(c);
    const TextElement& n = *following(c);
    // The two texts are put together without a space before the lookup. Tops 100 and 101 count as
    // one row, while 100 and 102 do not, since the difference has to stay below 2. The subtraction
    // is done in long long so it cannot overflow int.
    const JoinPair pair = joinPairOf(e, n);
    if (!equals(pair.cur + pair.nxt, headerCaptions()) ||
        std::abs(static_cast<long long>(e.top) - n.top) >= kSameRowTolerance)
        return false;
    c.page.joinNext(c.a);
    c.lastJoined = e.value();
    return true;
}

// Such texts are stepped over: they neither become captions nor get the chance to end the row.
bool skipsPointText(const Collection& c) {
    return c.run().bankCode == 15 && contains(current(c).value(), QStringLiteral(R"("point")"));
}

void joinActivityDescription(Collection& c) {
    TextElement& e = current(c);
    if (c.run().bankCode != 3 || upperKeepLength(e.value()) != u"ACTIVITY")
        return;
    // Followed by "DESCRIPTION", the word is the first half of that caption. Followed directly by
    // an amount caption, it is the description column itself and takes that name. With no
    // neighbour the text is empty and nothing changes.
    const TextElement* n = following(c);
    const QString nxt = n != nullptr ? upperKeepLength(n->value()) : QString();
    if (nxt == u"DESCRIPTION")
        c.page.joinNext(c.a);
    else if (nxt.contains(u"AMOUNT"))
        e.setValue(QStringLiteral("DESCRIPTION"));
}

// The new name depends on the captions accepted so far: with "DATE" already in the header this
// becomes "POSTED", otherwise "DATE POSTED", so that a row without another date still gets one.
void renameValeur(const Collection& c, TextElement& e) {
    if (upperKeepLength(e.value()) != u"VALEUR")
        return;
    e.setValue(c.table.header.hasText(QStringLiteral("DATE"), -1) ? QStringLiteral("POSTED")
                                                                  : QStringLiteral("DATE POSTED"));
}

void renameGluedCaption(TextElement& e) {
    renameGluedDescription(e);
    // One column that holds both directions is named as an amount, so it is not taken for a debit
    // or a credit column alone.
    if (equals(e.value(), QStringLiteral(R"("DEBITCREDIT")")))
        e.setValue(QStringLiteral("Amount"));
}

// Decides whether an element may be treated as part of the row; acceptCaption still has to
// recognise its text. An element refused here can end the collection through endsBelowRow, while
// one let through cannot.
bool isCandidate(const Collection& c, const TextElement& e, const TextElement* n) {
    if (!e.isText())
        return false;
    const bool isFirst = &e == c.first;
    return isFirst || e.fitsLineHorizontally(c.table.header) ||
           (n != nullptr &&
            PDFStatementParser::headerMatchSure(&e, n, c.run().bankCode, c.table.headerText)) ||
           (!isFirst &&
            equals(e.value(), QStringLiteral(R"("INTEREST","GBP","USD","CAD","EUR")"))) ||
           (!isFirst &&
            (startsWith(e.value(), debitCaptions()) || startsWith(e.value(), creditCaptions())));
}

// Some banks print further columns right of the amount that are no transaction columns.
void updateLeftLimit(Collection& c, const TextElement& e) {
    if (!bankIs(c.run(), {3, 15}))
        return;
    // The limit is the right edge, because this runs before acceptCaption tests the same element.
    // For an amount caption from 400 to 450, its own left of 400 passes and a caption at 470 is
    // refused.
    if (startsWith(e.value(), amountCaptions()))
        c.leftLimit = e.right();
    // Until a limit exists, the first text that is no caption sets one at its left edge. An amount
    // caption found later replaces it, so the amount column is still accepted.
    if (c.leftLimit == 0 && !PDFStatementParser::headerMatch(e.value()))
        c.leftLimit = e.left;
}

// The same caption already stands at this place (an engine that delivered it twice).
bool isDuplicateCaption(const Line& header, const TextElement& e) {
    // The position matters as much as the text. An accepted "DATE" at 50 makes a second one
    // spanning 48 to 80 a duplicate, while one spanning 300 to 330 is a column of its own and gets
    // a number later.
    return std::any_of(header.texts.begin(), header.texts.end(), [&e](const TextElement* caption) {
        return caption->value() == e.value() && caption->left >= e.left &&
               caption->left <= e.right();
    });
}

void acceptCaption(Collection& c, TextElement& e) {
    if (!PDFStatementParser::headerMatch(e.value()) || (c.leftLimit != 0 && e.left >= c.leftLimit))
        return;
    trace(c.context(), QStringLiteral("header ") + e.value() + QStringLiteral(" is found"));
    // Renamed before the duplicate test, so two spellings of a plain amount caption at one place
    // compare as equal.
    if (isPlainAmountCaption(e.value()))
        e.setValue(QStringLiteral("AMOUNT"));
    if (isDuplicateCaption(c.table.header, e))
        trace(c.context(), QStringLiteral("DUPLICATE ") + e.value());
    else
        c.table.header.addText(&e);
    // Moves past duplicates as well, so the caller does not meet the second copy again as table
    // content.
    c.lastAccepted = c.a + 1;
}

// Every column is named once the balance caption is reached.
bool rowIsComplete(const Collection& c, const TextElement& e, const TextElement* n) {
    // The map must equal 31 exactly; a further bit makes it unequal. Bank codes 8 and 3 finish
    // without a balance caption. A short date caption straight ahead keeps the collection going,
    // since the row has another column to give.
    return c.table.headerMap() == 31 &&
           (bankIs(c.run(), {8, 3}) || equals(e.value(), balanceCaptions())) &&
           !(n != nullptr && startsWith(n->value(), shortDateCaptions()));
}

bool endsBelowRow(const Collection& c, const TextElement& e, const TextElement* n) {
    const bool below = c.table.header.bottom < e.top;
    const bool captionAhead = startsWith(e.value(), headerCaptions()) ||
                              (n != nullptr && startsWith(n->value(), headerCaptions()));
    // A caption here or next holds the row open, even for an element below it or one that is no
    // text. A date below the row ends the header regardless, because it belongs to the first
    // transaction.
    return ((below || !e.isText()) && !captionAhead) || (below && e.isDate());
}

// The renames come first, since the candidate test and the column map read the new text. The
// neighbour is fetched after joinActivityDescription, which may have taken in the previous one.
Step examineElement(Collection& c) {
    joinActivityDescription(c);
    TextElement& e = current(c);
    renameValeur(c, e);
    renameGluedCaption(e);
    const TextElement* n = following(c);
    if (!isCandidate(c, e, n))
        return endsBelowRow(c, e, n) ? Step::Stop : Step::Advance;
    updateLeftLimit(c, e);
    acceptCaption(c, e);
    return rowIsComplete(c, e, n) ? Step::Stop : Step::Advance;
}

// The section title test sees the element before anything changes it. Splitting comes before
// joining, and the element is judged as a caption once no join applies any more, so partial words
// are not accepted.
Step collectStep(Collection& c) {
    if (endsAtSectionTitle(c))
        return Step::Stop;
    breakUnlessJustJoined(c);
    if (!swallowAccentedTail(c))
        return Step::Stop;
    if (joinByTable(c) || joinIntoCaption(c))
        return Step::Again;
    if (skipsPointText(c))
        return Step::Advance;
    return examineElement(c);
}

void collectCaptions(Collection& c) {
    // The size is read anew on each round because joins shorten the list. The cast to int makes an
    // empty list give -1 and not a huge unsigned number. The last element is used as a neighbour,
    // not as a current element.
    while (c.a < int(c.page.texts.size()) - 1) {
        const Step step = collectStep(c);
        if (step == Step::Stop)
            return;
        if (step == Step::Advance)
            ++c.a;
    }
}

// Date words printed above the row ("EFFECTIVE" over "DATE") complete the caption below them.
// Returns the last element looked at, or nullptr.
const TextElement* addCaptionWordsAbove(Page& page, Line& header, int ifirst) {
    const TextElement* lookedAt = nullptr;
    // Walks backwards from the element before the row. The start is clamped because joins may have
    // left the list shorter than the index.
    for (int j = std::min(ifirst, int(page.texts.size())) - 1; j >= 0; --j) {
        TextElement* word = page.texts[std::size_t(j)].get();
        // Set before the stop test, so the element that ends the walk is the one returned.
        // headerIsUsable asks whether that element is a date.
        lookedAt = word;
        // A word counts as long as its gap to the header is smaller than its own height. With the
        // header top at 100 and a height of 10, a bottom of 96 is near enough and a bottom of 88
        // ends the walk.
        if (word->bottom() >= header.top || header.top - word->bottom() >= word->height ||
            startsWith(word->value(), sectionTitles()))
            break;
        if (!equals(word->value(), dateWordCaptions()))
            continue;
        const auto below = std::find_if(
            header.texts.begin(), header.texts.end(),
            [word](const TextElement* caption) { return caption->fitsElementVertically(*word); });
        // The word goes in front of the first caption it lines up with, giving "EFFECTIVE DATE".
        // With no caption below it, the word becomes a column caption itself.
        if (below != header.texts.end())
            (*below)->setValue(word->value() + u' ' + (*below)->value());
        else
            header.addText(word);
    }
    return lookedAt;
}

// Whether the header names enough columns to read rows with; a money-only header over a date
// gets a made-up description caption in the date's place.
bool headerIsUsable(CompleteTable& table, const TextElement* lookedAt) {
    if (table.headerComplete())
        return true;
    if (table.headerMap() == 14 && lookedAt != nullptr && lookedAt->isDate()) {
        // The new caption takes its top from the header row and its left, height and width from
        // the date, so it covers the column in which the date stands. The header cannot be empty
        // here, as findHeader has already returned in that case.
        table.header.addText(table.makeElement(QStringLiteral("DETAILS"),
                                               table.header.texts.back()->top, lookedAt->left,
                                               lookedAt->height, lookedAt->width));
        if (table.headerComplete())
            return true;
    }
    // A table already marked to be skipped is content with an incomplete header, as long as it has
    // at least one caption.
    return table.skip && !table.header.texts.empty();
}

// Remembers the money columns of an incomplete header for a header made up later.
void keepMoneyColumns(CompleteTable& table) {
    const std::vector<TextElement*>& captions = table.header.texts;
    // A later caption replaces an earlier one of the same kind until both kinds are known. Columns
    // kept from an earlier header stay in place when this one offers nothing.
    for (std::size_t k = 0; k + 1 < captions.size(); ++k) {
        TextElement* caption = captions[k];
        if (startsWith(caption->value(), creditCaptions()))
            table.creditColumn = caption;
        else if (startsWith(caption->value(), debitCaptions()))
            table.debitColumn = caption;
        if (table.creditColumn != nullptr && table.debitColumn != nullptr)
            break;
    }
}

// ---- Normalising the captions of a complete header ----

bool joinCaptionPair(std::vector<TextElement*>& captions, std::size_t i) {
    // Needs a caption at i + 1. The right caption leaves the list but its element lives on, so its
    // box can be read up to the erase.
    TextElement& q = *captions[i];
    const TextElement& r = *captions[i + 1];
    if (!anyRuleHolds(kCaptionJoinRules, joinPairOf(q, r)))
        return false;
    q.setValue(q.value() + u' ' + r.value());
    // The joined box runs from the left edge of the first part to the right edge of the second:
    // 100 and 180 give a width of 80.
    q.width = r.right() - q.left;
    q.height = r.bottom() - q.top;
    captions.erase(captions.begin() + std::ptrdiff_t(i) + 1);
    renameGluedDescription(q);
    return true;
}

using CaptionRename = void (*)(const TextElement* p, TextElement& q, TextElement& r);

// Wants evidence from both sides: a short date caption before it and a known column caption after
// it. For the first caption p is null and nothing is renamed.
void describeTransactionAfterDate(const TextElement* p, TextElement& q, TextElement& r) {
    if (p != nullptr && startsWith(p->value(), shortDateCaptions()) &&
        (equals(q.value(), QStringLiteral(R"("TRANSACTION","TRANSACTION DETAILS")")) ||
         startsWith(q.value(), QStringLiteral(R"("PAYMENTTYPE")"))) &&
        startsWith(r.value(), captionsAfterDescription()))
        q.setValue(QStringLiteral("DESCRIPTION"));
}

// Renamed as a pair or not at all, since one of these words alone does not show which way the
// money goes.
void paymentsAndReceipts(const TextElement*, TextElement& q, TextElement& r) {
    if (equals(q.value(), QStringLiteral(R"("PAYMENTS","DEBITS")")) &&
        equals(r.value(), QStringLiteral(R"("RECEIPTS","CREDITS")")))
        setMoneyOutAndIn(q, r);
}

void shortenDescription(const TextElement*, TextElement& q, TextElement&) {
    if (contains(q.value(), QStringLiteral(R"("DESCRIPTION")")) && !q.value().contains(u'#'))
        q.setValue(QStringLiteral("DESCRIPTION"));
}

void shortenAmount(const TextElement*, TextElement& q, TextElement&) {
    if (isPlainAmountCaption(q.value()))
        q.setValue(QStringLiteral("AMOUNT"));
}

bool isAccountDebits(const TextElement& e) {
    return equals(e.value(),
                  QStringLiteral(R"("CHEQUESDEBITS","CHECKSDEBITS","FROMYOURACCOUNT","DEBITS")"));
}

bool isAccountCredits(const TextElement& e) {
    return equals(e.value(), QStringLiteral(R"("DEPOSITSCREDITS","TOYOURACCOUNT","CREDITS")"));
}

bool containsDebit(const TextElement& e) {
    return contains(e.value(), QStringLiteral(R"("DEBIT")"));
}

bool containsCredit(const TextElement& e) {
    return contains(e.value(), QStringLiteral(R"("CREDIT")"));
}

// After this rename neither text contains "DEBIT" or "CREDIT" any more, so the pair rules that
// follow in the table leave it alone.
void accountDebitsThenCredits(const TextElement*, TextElement& q, TextElement& r) {
    if (isAccountDebits(q) && isAccountCredits(r))
        setMoneyOutAndIn(q, r);
}

void debitThenCredit(const TextElement*, TextElement& q, TextElement& r) {
    if (containsDebit(q) && containsCredit(r))
        setMoneyOutAndIn(q, r);
}

// Credits stand on the left here, so the arguments are swapped to give the right caption the
// money-out name.
void accountCreditsThenDebits(const TextElement*, TextElement& q, TextElement& r) {
    if (isAccountDebits(r) && isAccountCredits(q))
        setMoneyOutAndIn(r, q);
}

void creditThenDebit(const TextElement*, TextElement& q, TextElement& r) {
    if (containsDebit(r) && containsCredit(q))
        setMoneyOutAndIn(r, q);
}

// Depends on the pairs being handled from left to right. In "CHARGE", "DEBIT", "CREDIT" the first
// pair turns "CHARGE" into "FEE" while "DEBIT" still has its name; the second pair then becomes
// "MONEY OUT" and "MONEY IN".
void chargeBeforeDebit(const TextElement*, TextElement& q, TextElement& r) {
    if (contains(q.value(), QStringLiteral(R"("CHARGE")")) && containsDebit(r))
        q.setValue(QStringLiteral("FEE"));
}

constexpr std::array<CaptionRename, 9> kCaptionRenames{
    describeTransactionAfterDate,
    paymentsAndReceipts,
    shortenDescription,
    shortenAmount,
    accountDebitsThenCredits,
    debitThenCredit,
    accountCreditsThenDebits,
    creditThenDebit,
    chargeBeforeDebit,
};

// Holds when the middle of one box lies inside the other, or when left or right edges coincide. A
// box from 100 with width 40 has its middle at 120 and so overlaps one from 110 to 160.
bool overlapHorizontally(const TextElement& q, const TextElement& r) {
    const int qMiddle = q.left + q.width / 2;
    const int rMiddle = r.left + r.width / 2;
    return (r.left < qMiddle && qMiddle < r.right()) || (q.left < rMiddle && rMiddle < q.right()) ||
           q.left == r.left || q.right() == r.right();
}

// One caption written on two lines.
bool areStacked(const TextElement& q, const TextElement& r) {
    // With a height of 10, tops 6 apart are two lines and tops 5 apart are still one.
    return overlapHorizontally(q, r) &&
           std::abs(static_cast<long long>(q.top) - r.top) > q.height / 2;
}

// Two description captions side by side name one description column.
bool areNeighbouringDescriptions(const TextElement& q, const TextElement& r) {
    const auto isDescriptionOnly = [](const TextElement& e) {
        return startsWith(e.value(), descriptionCaptions()) &&
               !contains(e.value(), notMergedDescriptionWords());
    };
    // The first caption must end before the second begins; the columns are not merged if they
    // touch or overlap.
    return isDescriptionOnly(q) && isDescriptionOnly(r) && q.right() < r.left;
}

bool mergeCaptionParts(std::vector<TextElement*>& captions, std::size_t i) {
    TextElement& q = *captions[i];
    TextElement& r = *captions[i + 1];
    if (!areStacked(q, r) && !areNeighbouringDescriptions(q, r))
        return false;
    q.setValue(q.value() + u' ' + r.value());
    q.height = r.bottom() - q.top;
    // The element stays in existence after it leaves the caption list. Emptying it stops its
    // words, now part of q, from being read a second time.
    r.setValue(QString());
    captions.erase(captions.begin() + std::ptrdiff_t(i) + 1);
    return true;
}

// Sorting comes first because each rule compares direct neighbours. After a join or merge the
// index stays put, so the grown caption meets its next neighbour and earlier links of a chain can
// lead to later ones. Each such round shortens the list by one, which ends the loop.
void normalizeCaptions(std::vector<TextElement*>& captions) {
    sortElements(captions, textElementColumnComparer);
    std::size_t i = 0;
    while (i + 1 < captions.size()) {
        if (joinCaptionPair(captions, i))
            continue;
        const TextElement* p = i > 0 ? captions[i - 1] : nullptr;
        // Unlike the join rules, the renames all run, in table order, and each sees the text left
        // by the one before it.
        for (const CaptionRename rename : kCaptionRenames)
            rename(p, *captions[i], *captions[i + 1]);
        if (mergeCaptionParts(captions, i))
            continue;
        ++i;
    }
}

void addMissingDescription(CompleteTable& table) {
    // A single caption is not enough to place a description column beside, so such a header is
    // left as it is.
    if ((table.headerMap() & CompleteTable::kDescriptionColumn) != 0 ||
        table.header.texts.size() <= 1)
        return;
    const TextElement& firstCaption = *table.header.texts.front();
    // The made-up column starts one unit right of the first caption and copies its size: a first
    // caption from 50 to 80 puts it at 81, with width 30. The sort afterwards brings it into its
    // place among the other captions.
    table.header.addText(table.makeElement(QStringLiteral("Description"), firstCaption.top,
                                           firstCaption.right() + 1, firstCaption.height,
                                           firstCaption.width));
    sortElements(table.header.texts, textElementColumnComparer);
}

// The first money-in, money-out and amount captions of the header.
struct MoneyCaptions {
    TextElement* moneyIn = nullptr;
    TextElement* moneyOut = nullptr;
    TextElement* amount = nullptr;
};

void renameCombinedMoneyCaption(TextElement& caption) {
    if (equals(caption.value(), QStringLiteral(R"("MONEYINMONEYOUT","MONEYOUTMONEYIN")")))
        caption.setValue(QStringLiteral("AMOUNT"));
}

void splitChequesAndDeposits(TextElement& caption, TextElement& next) {
    if (equals(caption.value(), QStringLiteral(R"("CHEQUESDEBITS","CHECKSDEBITS")")) &&
        equals(next.value(), QStringLiteral(R"("DEPOSITSCREDITS")")))
        setMoneyOutAndIn(caption, next);
}

// A date caption glued to a description word keeps its column apart by its position.
void numberGluedDateCaption(TextElement& caption) {
    // A caption at left 72 becomes "DATE #72".
    if (startsWith(caption.value(), exactDateCaptions()) &&
        contains(caption.value(), descriptionCaptions()))
        caption.setValue(QStringLiteral("DATE #") + QString::number(caption.left));
}

// The first caption of each kind is kept and later ones are ignored. Credits are tested before
// debits and amounts, so a text that fits several lists counts as the earliest kind.
void noteMoneyCaption(MoneyCaptions& money, TextElement& caption) {
    const QString& s = caption.value();
    if (startsWith(s, creditCaptions())) {
        if (money.moneyIn == nullptr)
            money.moneyIn = &caption;
    } else if (startsWith(s, debitCaptions())) {
        if (money.moneyOut == nullptr)
            money.moneyOut = &caption;
    } else if (startsWith(s, amountCaptions())) {
        if (money.amount == nullptr)
            money.amount = &caption;
    }
}

MoneyCaptions finalPass(const ConversionContext& context,
                        const std::vector<TextElement*>& captions) {
    trace(context, QStringLiteral("final header"));
    MoneyCaptions money;
    for (std::size_t k = 0; k < captions.size(); ++k) {
        TextElement& caption = *captions[k];
        // Both renames come before noteMoneyCaption, so the money columns are noted under their
        // final names. A neighbour renamed here is noted on the next round.
        if (k + 1 < captions.size()) {
            renameCombinedMoneyCaption(caption);
            splitChequesAndDeposits(caption, *captions[k + 1]);
        }
        numberGluedDateCaption(caption);
        noteMoneyCaption(money, caption);
        trace(context, caption.value());
    }
    return money;
}

// A money-in column beside a signed amount column and without a money-out column would take
// the amounts away from the amount column.
void excludeLoneMoneyIn(const ConversionContext& context, const MoneyCaptions& money) {
    if (money.moneyIn == nullptr || money.amount == nullptr || money.moneyOut != nullptr)
        return;
    trace(context, money.moneyIn->value() + QStringLiteral(" excluded"));
    // The caption is renamed and not removed, so its column keeps its place between its
    // neighbours.
    money.moneyIn->setValue(QStringLiteral("NOISE"));
}

// "DATE" after "POST DATE" becomes "DATE #1", so that every caption names one column.
void numberSameNamedCaptions(const ConversionContext& context, Line& header) {
    trace(context, QStringLiteral("final header end"));
    // Runs from right to left so that each caption is compared with names still unchanged. With
    // "AMOUNT" at indexes 1, 2 and 3, the last becomes "AMOUNT #3", the middle one "AMOUNT #2",
    // and the first keeps its name.
    for (int k = int(header.texts.size()) - 1; k >= 1; --k) {
        TextElement& caption = *header.texts[std::size_t(k)];
        if (header.hasText(caption.value(), k - 1))
            caption.setValue(caption.value() + QStringLiteral(" #") + QString::number(k));
    }
}

} // namespace

// The two flags select one of three tests: whole text, start of text, or anywhere in it; start has
// no effect on a full match. The first list that matches decides, so the order of the tests ranks
// the columns and one text gets one code, or 0 for none.
int CompleteTable::headerTextMapPrecise(const QString& s, bool fullMatch, bool start) {
    const auto matches = [&](const QString& list) {
        return MatchHelper::match(s, list, fullMatch, !fullMatch && start);
    };
    if (fullMatch && matches(descriptionWords()) && !contains(s, exactDateCaptions()))
        return kDescriptionWordColumn;
    // The date list changes with the kind of match: the full list for whole texts, the short one
    // for beginnings and the exact one for a match anywhere.
    if ((fullMatch && matches(dateCaptions())) ||
        (start && !fullMatch && matches(shortDateCaptions())) ||
        (!fullMatch && !start && matches(exactDateCaptions())))
        return kDateColumn;
    if (matches(debitCaptions()))
        return kMoneyOutColumn;
    if (matches(creditCaptions()))
        return kMoneyInColumn;
    if (matches(amountCaptions()))
        return kAmountColumn;
    if (matches(balanceCaptions()))
        return kBalanceColumn;
    if (matches(descriptionCaptions()) || matches(checkCaptions()) || matches(typeCaptions()))
        return kDescriptionColumn;
    return 0;
}

namespace {

// What a caption text names never changes, and rows ask it of the same few captions again and
// again: the answers are kept per text (a statement has few distinct captions; the bound only
// keeps odd input from growing the store without end).
constexpr qsizetype kRememberedCaptions = 4096;

// Suits only tests that depend on the text alone, since an answer is reused without asking again.
// The result is returned by value, so it does not depend on how long the store keeps its entry.
template <typename Answer, typename Test>
Answer rememberedAnswer(RecentAnswers<Answer>& answers, const QString& s, Test test) {
    if (const Answer* known = answers.find(s))
        return *known;
    return answers.keep(s, test(s));
}

} // namespace

int CompleteTable::headerTextMap(const QString& s) {
    // Each thread keeps its own answers: conversions may run side by side.
    thread_local RecentAnswers<int> answers(kRememberedCaptions);
    return rememberedAnswer(answers, s, [](const QString& caption) {
        // Goes from strict to loose: whole text, then beginning, then anywhere. A loose match in
        // one list therefore cannot override an exact match in another. A result of 0 is
        // remembered as well.
        for (const auto& [fullMatch, start] :
             {std::pair{true, true}, {false, true}, {false, false}}) {
            if (const int code = headerTextMapPrecise(caption, fullMatch, start))
                return code;
        }
        return 0;
    });
}

int CompleteTable::headerMap() const {
    // Worked out afresh on each call, because captions are renamed and added between calls. Codes
    // are combined as bits, so two captions for the same column count once.
    int map = 0;
    for (const TextElement* caption : header.texts)
        map |= headerTextMap(caption->value());
    return map;
}

namespace {

// Reference and description words rule a date out, so a caption that mixes them with a date is not
// read as a date column.
bool namesDateColumn(const QString& s) {
    return (equals(s, dateCaptions()) || startsWith(s, shortDateCaptions()) ||
            contains(s, exactDateCaptions())) &&
           !contains(s, referenceCaptions()) && !contains(s, descriptionCaptions());
}

// Date columns are excluded through isDateColumn, which keeps its answers in a store of its own,
// so the nested lookup does not touch the one being filled here.
bool namesAmountColumn(const QString& s) {
    return (contains(s, debitCaptions()) || contains(s, creditCaptions()) ||
            contains(s, amountCaptions()) || contains(s, balanceCaptions())) &&
           !contains(s, descriptionCaptions()) && !contains(s, referenceCaptions()) &&
           !CompleteTable::isDateColumn(s);
}

} // namespace

bool CompleteTable::isDateColumn(const QString& s) {
    // Each thread keeps its own answers: conversions may run side by side.
    thread_local RecentAnswers<bool> answers(kRememberedCaptions);
    return rememberedAnswer(answers, s, namesDateColumn);
}

bool CompleteTable::isAmountColumn(const QString& s) {
    // Each thread keeps its own answers: conversions may run side by side.
    thread_local RecentAnswers<bool> answers(kRememberedCaptions);
    return rememberedAnswer(answers, s, namesAmountColumn);
}

// Returns the first description caption in header order, which is the leftmost once the captions
// are sorted, or nullptr if there is none.
TextElement* CompleteTable::memoColumn() const {
    for (TextElement* caption : header.texts) {
        if (startsWith(caption->value(), descriptionCaptions()))
            return caption;
    }
    return nullptr;
}

// Balance captions count as well: the caption list of a header row holds no balance entry, yet
// a running-balance column has to stay a column of the header.
bool PDFStatementParser::headerMatch(const QString& s) {
    // A text of 45 characters still passes and one of 46 does not. The excluded words must match
    // the whole text, so a longer caption that contains one of them is kept.
    return s.size() <= kMaxCaptionLength &&
           (contains(s, allCaptions()) || contains(s, balanceCaptions())) &&
           !equals(s, notHeaderWords());
}

// Stricter than headerMatch, as it judges whether a text may open a header row or stand outside
// the current one. A missing next element is allowed, but then the text has to qualify by itself.
bool PDFStatementParser::headerMatchSure(const TextElement* t, const TextElement* tnext,
                                         int statement, const QString& lastHeader) {
    if (t == nullptr)
        return false;
    const QString& s = t->value();
    if (s.size() > kMaxHeaderStartLength || startsWith(s, notHeaderWords()))
        return false;
    // A caption with a date right after it is a label with its value, such as a statement date,
    // and not a column heading.
    const bool nextIsDate = tnext != nullptr && tnext->isDate();
    if (qualifiesDirectly(s, statement, lastHeader) && !startsWith(s, sectionTitles()))
        return !nextIsDate;
    return tnext != nullptr && qualifiesAsPair(s, *tnext) && !nextIsDate;
}

namespace {

// A header of dates and balances only (daily balances, often in several column groups side by
// side) heads no transactions.
bool headsBalancesOnly(const Line& header) {
    // "DATE", "BALANCE", "DATE", "BALANCE" gives true. Dates alone give false, as does an empty
    // header, and one caption of another kind settles it as false at once.
    bool balance = false;
    for (const TextElement* caption : header.texts) {
        if (!caption)
            continue;
        const QString s = caption->value().trimmed();
        if (startsWith(s, balanceCaptions()))
            balance = true;
        else if (!startsWith(s, dateCaptions()))
            return false;
    }
    return balance;
}

} // namespace

// On success ifirst moves to the element after the last caption. On failure it keeps its value and
// the header is left empty, though captions on the page may already have been split, joined or
// renamed.
bool PDFStatementParser::findHeader(Page& page, CompleteTable& table, TextElement* first,
                                    int& ifirst) {
    table.header.clear();
    if (ifirst < 0 || ifirst >= int(page.texts.size()))
        return false;
    // Filled by position, so the order must follow the fields: the 0 is the left limit, meaning
    // none, and the last ifirst is the fallback for lastAccepted.
    Collection collection{page, table, first, ifirst, QString(), 0, ifirst};
    prepareFirst(page, first, ifirst);
    collectCaptions(collection);
    trace(m_context, QStringLiteral("header collected"));
    if (table.header.texts.empty())
        return false;

    const TextElement* lookedAt = addCaptionWordsAbove(page, table.header, ifirst);
    if (!headerIsUsable(table, lookedAt)) {
        // The flag is set after headerIsUsable has given its answer, so it does not rescue this
        // header. It does let a later incomplete header of the same table pass.
        if (headsBalancesOnly(table.header))
            table.skip = true;
        // Has to come before the clear, which empties the caption list it reads.
        keepMoneyColumns(table);
        table.header.clear();
        return false;
    }

    normalizeCaptions(table.header.texts);
    // Asked before addMissingDescription, because the made-up description caption would make a
    // header of dates and balances look like one of transactions.
    const bool balancesOnly = headsBalancesOnly(table.header);
    addMissingDescription(table);
    // finalPass runs first as the argument and returns the money captions under their final names;
    // only then can a lone money-in column be recognised.
    excludeLoneMoneyIn(m_context, finalPass(m_context, table.header.texts));
    // Comes last because the earlier renames can give several captions the same name, such as two
    // that were both shortened to "AMOUNT".
    numberSameNamedCaptions(m_context, table.header);

    ifirst = collection.lastAccepted;
    // The header still counts as found, so the caller gets its position, but the table is marked
    // to be skipped.
    if (table.header.hasText(QStringLiteral("DUE DATE"), -1) || balancesOnly)
        table.skip = true;
    return true;
}

} // namespace kelvrik

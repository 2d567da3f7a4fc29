/*
 * Works out which bank a statement comes from and whether it is a credit card or a bank account,
 * and records both in the run state of the conversion. The file name is asked first, then the
 * texts of page 1 in list order, and the last pages only when the type is still unknown. Each
 * lookup hands the code found so far to determineBank, which keeps it, sets it or refines it. The
 * page-1 scan also changes the page, joining split captions and removing report tags, so whatever
 * reads the page afterwards sees the changed list.
 */
#include "pdf_statement_parser.h"

#include "diagnostic_trace.h"
#include "match_helper.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "text_case.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kelvrik {

namespace {

using namespace StatementRules;

enum class MatchMode { Contains, StartsWith, Equals };

// One row of the bank table: the code it gives, the codes the run may hold for the row to be
// tried, and the keywords that must match in the given mode.
struct BankRule {
    int code;
    // A row with {0, 0} is tried only while no bank is known; a second code lets the row refine a
    // bank already found, as {0, 2} does for 3.
    std::array<int, 2> fromCodes;
    MatchMode mode;
    QString keywords;
};

// Tried in this order; the first row whose current code and keywords fit decides. Rows with an
// empty keyword list (banks known only by a web address we do not have) never match: the
// matcher finds nothing in an empty list.
const std::vector<BankRule>& bankRules() {
    using enum MatchMode;
    // Narrow rows must stay above the broad ones they overlap. "RBC Rewards" also contains "RBC",
    // so with code 0 it gives 15 only because that row comes before the one for 1; likewise
    // "BMOHARRIS" contains "BMO", so 30 stands before 26.
    static const std::vector<BankRule> rules = {
        {15,
         {0, 1},
         Contains,
         QStringLiteral(R"("VISA Business Platinum Avion","ESSO VISA CLASSIC",)"
                        R"("RBC REWARDS VISA","RBC BUISNESS CASH BACK MASTERCARD",)"
                        R"("RBC Rewards","VISA PLATINUM")")},
        {1, {0, 0}, Contains, QStringLiteral(R"("RBC","ROYALBANKOFCANADA")")},
        {3, {0, 2}, Contains, QStringLiteral(R"("EMERALD")")},
        {3, {0, 0}, Contains, QStringLiteral(R"("TDCANADA","18009838472","TDSTM")")},
        {2, {0, 0}, Contains, QStringLiteral(R"("TDBANK","TDCANADA")")},
        {30, {0, 26}, Contains, QStringLiteral(R"("BMOHARRIS","HARRISBANK")")},
        {26, {0, 0}, Contains, QStringLiteral(R"("BMO","Bank of Montreal")")},
        {4, {0, 0}, Contains, QStringLiteral(R"("HSBC")")},
        {20, {0, 0}, Contains, QStringLiteral(R"("fnbcoza","FNBBusiness")")},
        {6, {0, 0}, StartsWith, QStringLiteral(R"("CHASE","JPMorgan Chase")")},
        {5, {0, 0}, Contains, QStringLiteral(R"("CAPITALONE")")},
        {7, {0, 0}, Equals, QStringLiteral(R"("NAB")")},
        {8, {0, 0}, Equals, QStringLiteral(R"("18662223456")")},
        {9, {0, 0}, Contains, QString()},
        {10, {0, 0}, Contains, QStringLiteral(R"("American Express")")},
        {21, {0, 0}, Contains, QStringLiteral(R"("PNC")")},
        {11, {0, 0}, Contains, QStringLiteral(R"("NCB")")},
        {12, {0, 0}, Contains, QString()},
        {13, {0, 0}, Contains, QStringLiteral(R"("BBT")")},
        {16, {0, 0}, Contains, QStringLiteral(R"("KEYBANK")")},
        {17, {0, 0}, Contains, QStringLiteral(R"("bank of america")")},
        {18, {0, 0}, Contains, QString()},
        {19, {0, 0}, Contains, QStringLiteral(R"("CITIZENS")")},
        {22, {0, 0}, Contains, QStringLiteral(R"("SMILE CURRENT ACCOUNT")")},
        {24, {0, 0}, Contains, QStringLiteral(R"("AAdvantage")")},
        {27, {0, 0}, Contains, QStringLiteral(R"("ABSA")")},
        {25, {0, 0}, Contains, QStringLiteral(R"("achievacu")")},
        {23, {0, 0}, Contains, QStringLiteral(R"("santander")")},
        {14, {0, 0}, Contains, QString()},
        {29, {0, 0}, Contains, QStringLiteral(R"("discover")")},
        {31, {0, 0}, Contains, QStringLiteral(R"("BARCLAYS")")},
        {32, {0, 0}, Contains, QStringLiteral(R"("TRUEEARNINGS")")},
        {33, {0, 0}, Contains, QString()},
        {34, {0, 0}, Contains, QStringLiteral(R"("Guilford")")},
    };
    return rules;
}

// Captions that mark a credit card, unless a veto word is found in the same text. "CREDIT LIMIT"
// may arrive as two elements, which joinCreditLimit puts together beforehand.
const QString& creditCardWords() {
    static const QString list = QStringLiteral(
        R"("Platinum Card","Total Credit Limit","Credit Card","MINIMUM PAYMENT",)"
        R"("PAYMENT INFORMATION","PAYMENT DUE DATE","CARD SERVICES","CREDIT LIMIT","VISA",)"
        R"("SPARKBUSINESS","SPARK REWARDS","MASTERCARD","AMERICAN EXPRESS","SKYMILES","EMERALD",)"
        R"("CARDHOLDER","PLATEBNÍCH KARET","Límite de crédito","Estado de Cuenta Platinum",)"
        R"("VISA Business Platinum Avion","ESSO VISA CLASSIC","RBC REWARDS VISA",)"
        R"("RBC BUISNESS CASH BACK MASTERCARD","RBC Rewards","VISA PLATINUM",)"
        R"("your statements for interest charge information")");
    return list;
}

// Words that cancel a card caption in the same text: "VISA" alone means a card, "VISA DEBIT" does
// not.
const QString& creditCardVetoWords() {
    static const QString list = QStringLiteral(R"("TERMINAL","NEW","CREDITCARDPAYMENT","DEBIT")");
    return list;
}

const QString& bankAccountWords() {
    static const QString list = QStringLiteral(
        R"("CHECKING","CHEQUING","Convenience Plus","CCD DEPOSIT","ELECTRONIC DEPOSITS",)"
        R"("Cheque Acc","Gold Business Account","Bank Charges","SAVINGSACCOUNT","DOCUMENTO",)"
        R"("PLATIMUN BUSINESS CHECKING")");
    return list;
}

// Contains has no flag of its own: it is what the matcher does when both flags are false.
bool matches(const QString& s, const BankRule& rule) {
    return MatchHelper::match(s, rule.keywords, rule.mode == MatchMode::Equals,
                              rule.mode == MatchMode::StartsWith);
}

bool codeIn(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// ---- Page-1 scan: one function per step, applied to the element at index k ----

// Pages to look at for the bank when page 1 left the statement type open: the last three,
// from the end, never page 1.
constexpr int kLastPagesScanned = 3;
// Bank keywords count only until this many dates have been seen on page 1.
constexpr int kDatesBeforeBody = 10;
// Page-1 texts starting with "RBPDA" and longer than this carry no statement text.
constexpr int kMaxReportTagLength = 20;

bool isReportTag(const TextElement& e) {
    return e.value().startsWith(QStringLiteral("RBPDA")) && e.value().size() > kMaxReportTagLength;
}

// The last element has no neighbour and gives nullptr, on which both joins do nothing.
TextElement* nextOf(Page& page, std::size_t k) {
    return k + 1 < page.texts.size() ? page.texts[k + 1].get() : nullptr;
}

void markWebPrinted(const TextElement& e, std::size_t k, bool& webPrinted) {
    if (k == 0 && e.value().startsWith(QStringLiteral("https://")))
        webPrinted = true;
}

// Acts only when the two whole texts are "TD" and "CANADA" in any case. The bank keywords are
// matched against one element at a time, so the halves would not give "TDCANADA" separately.
void joinTdCanada(Page& page, std::size_t k) {
    TextElement& e = *page.texts[k];
    const TextElement* next = nextOf(page, k);
    if (next && upperKeepLength(e.value()) == QStringLiteral("TD") &&
        upperKeepLength(next->value()) == QStringLiteral("CANADA")) {
        e.setValue(e.value() + u' ' + next->value());
        page.removeText(int(k) + 1);
    }
}

// The first text must equal "CREDIT" but the second need only start with "LIMIT", so an amount
// printed after the word comes along into the joined text.
void joinCreditLimit(Page& page, std::size_t k) {
    TextElement& e = *page.texts[k];
    const TextElement* next = nextOf(page, k);
    if (next && MatchHelper::match(e.value(), QStringLiteral(R"("CREDIT")"), true, false) &&
        MatchHelper::match(next->value(), QStringLiteral(R"("LIMIT")"), false, true)) {
        e.setValue(e.value() + u' ' + next->value());
        page.removeText(int(k) + 1);
    }
}

void detectBankFromTopOfPage(ConversionContext& context, const Page& page, const TextElement& e,
                             int datesSeen) {
    StatementRunState& run = context.run;
    // The current element is already counted, so the tenth date itself is past the limit. Codes 1
    // and 2 stay open because rows refine them, 1 to 15 and 2 to 3; other non-zero codes end the
    // bank search on page 1.
    if (datesSeen >= kDatesBeforeBody || e.top >= page.height / 2 ||
        !codeIn(run.bankCode, {0, 1, 2}))
        return;
    run.bankCode = PDFStatementParser::determineBank(context.trace, e.value(), run.bankCode);
    // These settings follow a bank found on page 1; a code that comes from the file name or the
    // last pages does not set them.
    if (codeIn(run.bankCode, {6, 13, 16}))
        run.keepHeader = false;
    if (run.bankCode == 6)
        run.checksOnly = true;
    // Overwrites a type that an earlier element gave, unlike detectType, which only fills in an
    // unknown one.
    if (codeIn(run.bankCode, {3, 15}))
        run.statementType = StatementRun::kCreditCard;
    if (run.bankCode == 20)
        run.statementType = StatementRun::kBankAccount;
}

// The first type found stands, for every bank: asking again with a known type would only
// reset it to unknown.
void detectType(StatementRunState& run, const TextElement& e) {
    if (run.statementType == StatementRun::kUnknownType)
        run.statementType = PDFStatementParser::determineType(e.value(), run.statementType);
}

// The order of steps matters: dates are counted and captions joined before the bank and type are
// looked up, so both lookups see the joined text.
void scanPageOneElements(ConversionContext& context, Page& page, bool& webPrinted) {
    int datesSeen = 0;
    std::size_t k = 0;
    while (k < page.texts.size()) {
        const TextElement& e = *page.texts[k];
        if (e.isDate())
            ++datesSeen;
        markWebPrinted(e, k, webPrinted);
        joinTdCanada(page, k);
        if (isReportTag(e)) {
            // The next element moves to index k, so k stays as it is. The reference e must not be
            // used after the removal, hence the jump to the next round.
            page.removeText(int(k));
            continue;
        }
        joinCreditLimit(page, k);
        detectBankFromTopOfPage(context, page, e, datesSeen);
        detectType(context.run, e);
        ++k;
    }
}

void detectBankFromLastPages(ConversionContext& context, const Page& firstPage,
                             const std::vector<std::unique_ptr<Page>>& pages) {
    StatementRunState& run = context.run;
    const int last = int(pages.size()) - 1;
    // With five pages this visits indexes 4, 3 and 2; with two pages only index 1; with one page
    // or none the loop does not run.
    for (int p = last; p >= 1 && p > last - kLastPagesScanned; --p) {
        if (pages[p].get() == &firstPage)
            continue;
        for (const std::unique_ptr<TextElement>& e : pages[p]->texts) {
            // The scan goes on after a hit, so a later text can still refine the code, for
            // instance 26 to 30.
            if (e->isText())
                run.bankCode =
                    PDFStatementParser::determineBank(context.trace, e->value(), run.bankCode);
        }
    }
}

} // namespace

// Returns currentOption unchanged when no row fits, so callers can assign the result straight
// back. With code 2, a text with "EMERALD" gives 3, while "HSBC" leaves 2, because its row accepts
// only 0.
int PDFStatementParser::determineBank(const DiagnosticTrace::Sink& trace, const QString& s,
                                      int currentOption) {
    int result = currentOption;
    for (const BankRule& rule : bankRules()) {
        if (codeIn(currentOption, {rule.fromCodes[0], rule.fromCodes[1]}) && matches(s, rule)) {
            result = rule.code;
            break;
        }
    }
    // Written for a code that was merely kept as well, so a trace line does not prove that this
    // text matched.
    if (result > 0)
        DiagnosticTrace::write(trace, QStringLiteral("bank:") + QString::number(result));
    return result;
}

int PDFStatementParser::determineType(const QString& s, int currentType) {
    if (currentType != StatementRun::kUnknownType)
        return StatementRun::kUnknownType;
    if (contains(s, creditCardWords()) && !contains(s, creditCardVetoWords()))
        return StatementRun::kCreditCard;
    // A text whose card caption was vetoed still gets here and can count as a bank account.
    if (contains(s, bankAccountWords()))
        return StatementRun::kBankAccount;
    return StatementRun::kUnknownType;
}

// Drops the folder and the last suffix only: "RBC.May.pdf" gives "RBC.May". Folder names therefore
// cannot decide the bank.
QString PDFStatementParser::bankNameOfFile(const QString& fileName) {
    return QFileInfo(fileName).completeBaseName();
}

// Fills the run's bank code and statement type, and may remove or join elements of firstPage.
void PDFStatementParser::scanFirstPage(Page& firstPage,
                                       const std::vector<std::unique_ptr<Page>>& pages) {
    StatementRunState& run = m_context.run;
    // The file name takes precedence: if it gives a code other than 0, 1 or 2, page 1 is no longer
    // searched for the bank, though its type still is.
    run.bankCode = determineBank(m_context.trace, bankNameOfFile(firstPage.fileName), run.bankCode);
    scanPageOneElements(m_context, firstPage, webPrinted);
    // This fallback looks for the bank alone; the statement type stays unknown after it.
    if (run.statementType == StatementRun::kUnknownType)
        detectBankFromLastPages(m_context, firstPage, pages);
}

} // namespace kelvrik

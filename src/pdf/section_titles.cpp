/*
 * Recognises section titles as the walk reaches them and closes, starts and flags tables to match.
 * applySectionTitles first repairs titles split into pieces and flushes at a second header row,
 * then tests whether the element can be a title, and finally tries the rules of kTitleRules in
 * order until one returns the index to go on at. The rules work on the parser's current table,
 * which flushTable replaces, so flags are set after the flush and anything needed from the old
 * table is read before it. An empty result hands the element to the row dispatch, even if a table
 * was flushed on the way.
 */
#include "pdf_statement_parser.h"

#include "match_helper.h"
#include "parser_commons.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "statement_vocabulary.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace kelvrik {

namespace {

using namespace StatementRules;

using namespace StatementVocabulary;

// Glued pieces and section titles longer than this are sentences, not titles.
constexpr qsizetype kMaxTitleLength = 40;

// Looked for anywhere in the text, together with stopPhrases(), and acted on only while the table
// has rows.
const QString& tableStopPhrases() {
    static const QString list = QStringLiteral(
        R"("NEW BALANCE","MINIMUM PAYMENT","PAYMENT DUE DATE","AMOUNT PAID","TOTAL DUES")");
    return list;
}

const QString& statementInformationTitles() {
    static const QString list =
        QStringLiteral(R"("STATEMENT DATE","AVERAGE COLLECTED","AVERAGE LENDER","ACCOUNT NUMBER",)"
                       R"("CHEQUE ACCOUNT NUMBER","CLASSIC BUSINESS ACC","STATEMENT OF ACCOUNT",)"
                       R"("DETAILED STATEMENT")");
    return list;
}

// "STATEMENT OF ACCOUNT" is also a statement information title, and that rule runs earlier; the
// text can get as far as hardBrake when that rule declines, as it does for bank 22.
const QString& hardBrakeTitles() {
    static const QString list =
        QStringLiteral(R"("CARDHOLDER SUMMARY","SUMMARY THIS PERIOD","STATEMENT OF ACCOUNT")");
    return list;
}

const QString& checkImagesTitle() {
    static const QString list =
        QStringLiteral(R"("IMAGES FOR YOUR PLATINUM BUSINESS CHECKING ACCOUNT")");
    return list;
}

// Veto shared by several rules: a text holding either word is not taken as their title, even when
// it begins like one.
bool hasNoRatesOrTransit(const QString& s) {
    return !contains(s, QStringLiteral(R"("RATES","TRANSIT")"));
}

// The element at index i of the walk and its neighbours.
struct TitleStep {
    // References, so that helpers given a const TitleStep can still change the parser and the
    // page.
    PDFStatementParser& parser;
    Page& page;
    int i;

    // Looked up at every call, because joins and removals change page.texts; a neighbour fetched
    // before a join has to be fetched again after it.
    TextElement& f() const { return *page.texts[i]; }
    const QString& text() const { return f().value(); }
    // Gives nullptr beyond either end of the page, so the rules can look around the first and last
    // elements without bounds checks of their own.
    TextElement* at(int index) const {
        return index >= 0 && std::size_t(index) < page.texts.size() ? page.texts[index].get()
                                                                    : nullptr;
    }
    TextElement* next() const { return at(i + 1); }
    TextElement* afterNext() const { return at(i + 2); }
    TextElement* previous() const { return at(i - 1); }
    // Follows currentTable at every call: after flushTable this is the new table, while a
    // reference taken earlier still means the closed one.
    CompleteTable& table() const { return *parser.currentTable; }
    ConversionContext& context() const { return parser.context(); }
    StatementRunState& run() const { return parser.context().run; }
    bool headerMatchSure(const TextElement* t, const TextElement* tnext,
                         const QString& lastHeader) const {
        return PDFStatementParser::headerMatchSure(t, tnext, run().bankCode, lastHeader);
    }
    // Nothing on the title's row after it: no next element, a text next, or the next one lower.
    bool below() const {
        // With the title at top 300, an amount next to it at 300 gives false, since the line then
        // carries a figure; an amount at 312 gives true.
        const TextElement* l = next();
        return !l || l->isText() || f().top < l->top;
    }
    int endsStep() const { return i + 1; }
};

void traceTitle(const TitleStep& step, const char* what, const QString& title) {
    trace(step.context(), QString::fromLatin1(what) + u' ' + title);
}

bool startsSectionOf(const TextElement* e, const QString& firstList, const QString& secondList) {
    return e && (startsWith(e->value(), firstList) || startsWith(e->value(), secondList));
}

// ---- Before the title test ----

// "Total", "Deposits and", "Additions" on one row become one total title.
void joinGluedTotalTitle(const TitleStep& step) {
    TextElement& f = step.f();
    const TextElement* l = step.next();
    if (!f.isText() || !l || !l->isText() || l->top != f.top)
        return;
    // A caption on either side keeps the pieces apart, so that a header row is not glued into one
    // title.
    const QString headerText = step.table().headerText;
    if (step.headerMatchSure(&f, l, headerText) || step.headerMatchSure(l, nullptr, headerText))
        return;
    // Glued without a space just for the tests; the page itself changes in joinNext, once every
    // test has passed.
    QString s = f.value() + l->value();
    if (s.size() >= kMaxTitleLength)
        return;
    // The third piece counts only if the whole stays under the limit; otherwise the test goes on
    // with two.
    const TextElement* n = step.afterNext();
    if (n && n->isText() && n->top == f.top && !step.headerMatchSure(n, nullptr, headerText) &&
        s.size() + n->value().size() < kMaxTitleLength)
        s += n->value();
    // A text naming both money directions cannot be the total of one section, so it stays as it
    // is.
    if (!contains(s, totalTitles()) ||
        (contains(s, creditSectionTitles()) && contains(s, debitSectionTitles())))
        return;
    step.page.joinNext(step.i);
    // After the first join the third piece is the next element, so it is looked up again and
    // joined at the same index.
    const TextElement* newNext = step.next();
    if (newNext && newNext->isText() && newNext->top == f.top)
        step.page.joinNext(step.i);
}

// The row reader breaks every text it looks ahead at into words, so a title printed right under
// a table's last row reaches the title rules one word at a time ("Summary", "of", "checks",
// "written"). When the words that follow on the same line, close by, complete a summary title,
// they are joined again so that the section's table is still skipped.
void rejoinBrokenSummaryTitle(const TitleStep& step) {
    const TextElement& f = step.f();
    if (!f.isText() || startsWith(f.value(), summarySectionTitles()))
        return;
    // A title's first word: not the end of a phrase begun on its left.
    const TextElement* left = step.previous();
    // With a height of 10, a left neighbour ending 15 before this word is part of the same phrase
    // (15 <= 20); one ending 30 before it is not.
    if (left && left->top == f.top && f.left - left->right() <= 2 * f.height)
        return;
    QString phrase = f.value();
    const TextElement* before = &f;
    for (int joined = 1; const TextElement* word = step.at(step.i + joined); ++joined) {
        // Another row, a number or date, a wide gap or a phrase over the limit gives up, and the
        // page is still unchanged because joining waits for a match.
        if (!word->isText() || word->top != f.top || word->left - before->right() > 2 * f.height ||
            phrase.size() + 1 + word->value().size() > kMaxTitleLength)
            return;
        phrase += u' ' + word->value();
        before = word;
        if (startsWith(phrase, summarySectionTitles()) && hasNoRatesOrTransit(phrase)) {
            // Each join draws the following word into element i, so the index stays put: a phrase
            // completed by two more words takes two joins.
            for (int k = 0; k < joined; ++k)
                step.page.joinNext(step.i);
            return;
        }
    }
}

// A header row under a found header starts a new table with the same section.
void flushAtSecondHeader(const TitleStep& step) {
    const CompleteTable& table = step.table();
    const TextElement* l = step.next();
    // Without a header found so far, this row may be the table's first header and must not flush
    // it.
    if (!table.headerFound() || bankIs(step.run(), {3}) || !l)
        return;
    // Copied before the flush, which replaces the table it comes from. The section name is carried
    // over, the old header is not.
    const QString headerText = table.headerText;
    // Two captions in a row are required, as a single caption-like word may just be part of a row.
    if (!step.headerMatchSure(&step.f(), l, headerText) ||
        !step.headerMatchSure(l, nullptr, headerText))
        return;
    step.parser.flushTable(false, headerText, false);
    trace(step.context(), QStringLiteral("non td new header found flush"));
}

// Looser than the equal tops the joins ask for: heights 8 and 12 with tops 400 and 410 are one
// row, since 10 < 12. A missing neighbour is on no row.
bool onSameRow(const TextElement& a, const TextElement* b) {
    return b && std::abs(a.top - b->top) < std::max(a.height, b->height);
}

// Two section titles printed side by side (DEPOSITS | WITHDRAWALS) are column titles. A title
// under a total line of the section before it is a title of its own.
bool standsBesideAnotherTitle(const TitleStep& step) {
    if (step.i <= 0 || !step.next())
        return false;
    const TextElement& f = step.f();
    // The first half sees the pair from DEPOSITS looking right, the second from WITHDRAWALS
    // looking left, so neither of the two starts a section.
    return (onSameRow(f, step.next()) &&
            startsSectionOf(step.next(), debitSectionTitles(), checkSectionTitles()) &&
            startsSectionOf(&f, creditSectionTitles(), checkSectionTitles())) ||
           (onSameRow(f, step.previous()) &&
            startsSectionOf(&f, debitSectionTitles(), checkSectionTitles()) &&
            startsSectionOf(step.previous(), creditSectionTitles(), checkSectionTitles()));
}

bool mayBeSectionTitle(const TitleStep& step) {
    const TextElement& f = step.f();
    // A right edge of 0 means no header has been read, and any position will do. Otherwise the
    // title must not begin beyond the header: with the edge at 500, a text at 520 is refused.
    const int headerRight = step.table().header.right;
    return f.isText() && (headerRight == 0 || headerRight >= f.left) &&
           !bankIs(step.run(), {3, 15}) && Page::textOnlyOnLine(&step.f(), step.i, step.page) &&
           !standsBesideAnotherTitle(step);
}

// ---- The title rules, in order. Each returns where the walk goes on when it ends the step ----

using TitleRule = std::optional<int> (*)(const TitleStep&);

// Closes the table at a total line without a figure beside it. With an amount on the same row,
// below() fails and the element is left to the later rules and the row dispatch.
std::optional<int> endTableAtTotal(const TitleStep& step) {
    if (!contains(step.text(), totalTitles()) || bankIs(step.run(), {6, 10}) || !step.below())
        return std::nullopt;
    const QString title = step.text();
    step.parser.flushTable(false, title, false);
    traceTitle(step, "totals", title);
    return step.endsStep();
}

// Needs rows in the table: a phrase printed before the first row closes nothing and is still tried
// by the later rules.
std::optional<int> stopTableAtStopPhrase(const TitleStep& step) {
    const QString& s = step.text();
    if (!(contains(s, stopPhrases()) || contains(s, tableStopPhrases())) ||
        !hasNoRatesOrTransit(s) || step.table().lines.empty())
        return std::nullopt;
    const QString title = s;
    step.parser.flushTable(false, title, false);
    traceTitle(step, "tablestop", title);
    return step.endsStep();
}

// A title far below the table's last row starts a new table under the same header; the title
// itself is still tried by the later rules.
std::optional<int> flushAfterWideGap(const TitleStep& step) {
    // Has to come after stopTableAtStopPhrase, which looks for rows in the table that this flush
    // closes.
    const CompleteTable& table = step.table();
    if (table.lines.empty() || table.lines.back()->texts.empty())
        return std::nullopt;
    const Line& row = *table.lines.back();
    const int elementHeight = row.texts.back()->height;
    const TextElement& f = step.f();
    // With a row height of 10 and the row's bottom at 300, a title at 320 stays with the table (20
    // >= 20), while one at 321 flushes it.
    if (elementHeight * 2 >= f.top - row.bottom)
        return std::nullopt;
    trace(step.context(), QStringLiteral("flush:") + f.value() + u':' + QString::number(f.top) +
                              u';' + QString::number(row.bottom) + u';' +
                              QString::number(elementHeight));
    step.parser.flushTable(true, QString(), false);
    return std::nullopt;
}

std::optional<int> startSummarySection(const TitleStep& step) {
    const QString title = step.text();
    if (!startsWith(title, summarySectionTitles()) || !hasNoRatesOrTransit(title))
        return std::nullopt;
    step.parser.flushTable(false, title, false);
    // Fetched after the flush, so that the flags mark the new section and not the table just
    // closed.
    CompleteTable& table = step.table();
    table.skip = true;
    table.debits = true;
    table.credits = true;
    // The rows that follow belong to a skipped section, so no earlier table stays marked as the
    // last good one.
    step.parser.lastGoodTable = nullptr;
    traceTitle(step, "non transactions", title);
    return step.endsStep();
}

std::optional<int> startStatementInformation(const TitleStep& step) {
    const QString& s = step.text();
    if (!startsWith(s, statementInformationTitles()) || bankIs(step.run(), {22}) ||
        !hasNoRatesOrTransit(s))
        return std::nullopt;
    // Keeps the section name but drops the header and the money direction. Unlike
    // clearSectionFlags, the lines below leave skip and alltransactions as flushTable set them.
    step.parser.flushTable(false, step.table().headerText, false);
    CompleteTable& table = step.table();
    table.debits = false;
    table.credits = false;
    table.checks = false;
    return step.endsStep();
}

// Gives the new table neutral flags, whatever flushTable left in it; the calling rule then sets
// the ones of its own section.
void clearSectionFlags(CompleteTable& table) {
    table.skip = false;
    table.debits = false;
    table.credits = false;
    table.checks = false;
    table.alltransactions = false;
}

std::optional<int> startActivitySection(const TitleStep& step) {
    const QString title = step.text();
    // Measured without digits and separators so that dates do not count: "Account activity
    // 01/02/2023 - 01/31/2023" is 40 characters long and would otherwise fail the limit.
    if (!startsWith(title, activitySectionTitles()) ||
        ParserCommons::removeDigitsAndSeparators(title).size() >= kMaxTitleLength ||
        !step.below() || !hasNoRatesOrTransit(title))
        return std::nullopt;
    // The header is kept just for titles beginning with "STATEMENT"; other activity titles wait
    // for a new header row.
    step.parser.flushTable(startsWith(title, QStringLiteral(R"("STATEMENT")")), title, false);
    clearSectionFlags(step.table());
    traceTitle(step, "transactions", title);
    return step.endsStep();
}

std::optional<int> startTransferSection(const TitleStep& step) {
    const QString title = step.text();
    // Compares the whole title after its section number is dropped: "2 TRANSFERS" passes,
    // "TRANSFERS IN" does not.
    if (!equals(PDFStatementParser::sectionCleanUp(title), QStringLiteral(R"("TRANSFERS")")) ||
        !step.below() || !hasNoRatesOrTransit(title))
        return std::nullopt;
    // Must be read before the flush, which replaces the table. A section without the debits flag
    // counts as money in below, even if it had no direction at all.
    const bool debitsBefore = step.table().debits;
    step.parser.flushTable(step.run().keepHeader, title, false);
    CompleteTable& table = step.table();
    clearSectionFlags(table);
    // This bank's transfers continue the money direction of the section before them.
    if (bankIs(step.run(), {16})) {
        if (debitsBefore)
            table.debits = true;
        else
            table.credits = true;
    }
    traceTitle(step, "transfers", title);
    return step.endsStep();
}

std::optional<int> startMoneyOutSection(const TitleStep& step) {
    const QString title = step.text();
    const TextElement* l = step.next();
    // "PAYMENTS" depends on the statement type: money out here, but money in on a credit card,
    // where startMoneyInSection takes it.
    const bool isTitle =
        startsWith(PDFStatementParser::sectionCleanUp(title), debitSectionTitles()) ||
        (startsWith(title, QStringLiteral(R"("PAYMENTS")")) &&
         step.run().statementType != StatementRun::kCreditCard);
    if (!isTitle || bankIs(step.run(), {3, 5, 10}) || hasDigit(title) ||
        (l && !l->isText() && step.f().top >= l->top) || !hasNoRatesOrTransit(title))
        return std::nullopt;
    const TextElement* n = step.afterNext();
    // Captions right after the title mean the section brings its own header, so the old one is
    // dropped. The listed banks drop it in any case; otherwise the run's keepHeader decides.
    const bool freshHeader = (l && n && step.headerMatchSure(l, n, QString())) ||
                             bankIs(step.run(), {6, 10, 13, 17, 19, 23});
    step.parser.flushTable(freshHeader ? false : step.run().keepHeader, title, false);
    CompleteTable& table = step.table();
    clearSectionFlags(table);
    table.debits = true;
    // Must follow clearSectionFlags, which would reset the skip mark this call may set.
    step.parser.checkBalanceTable();
    traceTitle(step, "withdrawals", title);
    return step.endsStep();
}

// Cuts off the section before it: the rows below start in a table with no header, direction or
// skip mark.
std::optional<int> hardBrake(const TitleStep& step) {
    const QString title = step.text();
    if (!startsWith(title, hardBrakeTitles()))
        return std::nullopt;
    step.parser.flushTable(false, title, false);
    clearSectionFlags(step.table());
    traceTitle(step, "hard brake", title);
    return step.endsStep();
}

// Pieces of the check title's row join the title ("CHECKS PAID" "(continued)"); pieces a little
// off the row are stepped over. Returns where the walk goes on.
int completeCheckTitle(const TitleStep& step) {
    TextElement& f = step.f();
    Page& page = step.page;
    int j = step.i + 1;
    while (j < int(page.texts.size()) - 1) {
        const TextElement& e = *page.texts[j];
        // The removed piece makes room for the next one at the same index, so j does not advance.
        if (e.top == f.top) {
            f.setValue(f.value() + u' ' + e.value());
            f.width = e.right() - f.left;
            page.removeText(j);
            continue;
        }
        // For a title from 200 to 210, a piece at 204 is stepped over unless it is a caption, and
        // one at 215 ends the row. The caption test keeps a header printed close under the title
        // from being skipped.
        if (e.top > f.bottom() || (e.top > f.top && step.headerMatchSure(&e, nullptr, QString())))
            return j;
        ++j;
    }
    // No lower element turned up, so the walk resumes right after the title and still reads the
    // pieces stepped over.
    return step.endsStep();
}

bool isCheckTitle(const TitleStep& step) {
    const QString& s = step.text();
    if (!startsWith(PDFStatementParser::sectionCleanUp(s), checkSectionTitles()))
        return false;
    // As in startActivitySection, digits do not count towards the length; a text beginning with
    // "CONTINUED" may be longer.
    if (ParserCommons::removeDigitsAndSeparators(s).size() >= kMaxTitleLength &&
        !startsWith(s, QStringLiteral(R"("CONTINUED")")))
        return false;
    // Lines about an ending or a balance, such as "Checks and ending balance", summarise the
    // account and open no check section.
    if (contains(s, QStringLiteral(R"("ENDING")")) || contains(s, QStringLiteral(R"("BALANCE")")))
        return false;
    // A check title holding a digit counts only on statements printed from a web browser.
    return hasDigit(s) ? step.parser.webPrinted : step.below() || step.parser.webPrinted;
}

std::optional<int> startCheckSection(const TitleStep& step) {
    if (!isCheckTitle(step))
        return std::nullopt;
    const QString title = step.text();
    StatementRunState& run = step.run();
    if (bankIs(run, {2, 6, 10, 13, 17, 19, 21, 23})) {
        step.parser.flushTable(false, title, false);
    } else {
        // A check section with its own header row means sections bring their own headers.
        const TextElement* l = step.next();
        // The change outlasts this section: later transfer, money-out and money-in titles pass the
        // same run flag to flushTable, and no rule here sets it back.
        if (l && step.headerMatchSure(l, step.afterNext(), title))
            run.keepHeader = false;
        step.parser.flushTable(run.keepHeader, title, false);
    }
    CompleteTable& table = step.table();
    clearSectionFlags(table);
    // Checks are money out as well, so both flags are set.
    table.debits = true;
    table.checks = true;
    step.parser.checkBalanceTable();
    traceTitle(step, "checks", title);
    // Comes last because it removes pieces after the title, which the header test above still has
    // to see.
    return completeCheckTitle(step);
}

std::optional<int> startMoneyInSection(const TitleStep& step) {
    const QString title = step.text();
    const bool isTitle =
        startsWith(PDFStatementParser::sectionCleanUp(title), creditSectionTitles()) ||
        (startsWith(title, QStringLiteral(R"("PAYMENTS")")) &&
         step.run().statementType == StatementRun::kCreditCard);
    // A title that also names a debit section, such as "Deposits and withdrawals", has no single
    // direction and is refused.
    if (!isTitle || contains(title, debitSectionTitles()) || !hasNoRatesOrTransit(title) ||
        bankIs(step.run(), {5, 10}) || hasDigit(title) || !step.below())
        return std::nullopt;
    const bool freshHeader = bankIs(step.run(), {2, 6, 13, 17, 19, 23});
    step.parser.flushTable(freshHeader ? false : step.run().keepHeader, title, false);
    CompleteTable& table = step.table();
    clearSectionFlags(table);
    table.credits = true;
    traceTitle(step, "deposits", title);
    return step.endsStep();
}

std::optional<int> skipCheckImagePage(const TitleStep& step) {
    if (!startsWith(step.text(), checkImagesTitle()))
        return std::nullopt;
    // Ends the page without flushing, so the current table stays open.
    step.parser.stopPage = true;
    trace(step.context(), QStringLiteral("IMAGES FOR CHECKS - SKIPPING PAGE"));
    return step.endsStep();
}

// The order decides when several rules fit: "Total deposits" ends a table before
// startMoneyInSection could open one. flushAfterWideGap returns nothing even when it flushes, so
// the rules after it see an empty table.
constexpr TitleRule kTitleRules[] = {
    endTableAtTotal,      stopTableAtStopPhrase,     flushAfterWideGap,
    startSummarySection,  startStatementInformation, startActivitySection,
    startTransferSection, startMoneyOutSection,      hardBrake,
    startCheckSection,    startMoneyInSection,       skipCheckImagePage,
};

} // namespace

std::optional<int> PDFStatementParser::applySectionTitles(Page& page, int i) {
    // The walk starts a table before it reads the first element.
    if (!currentTable || i < 0 || std::size_t(i) >= page.texts.size())
        return std::nullopt;
    const TitleStep step{*this, page, i};
    // These three steps run before the title test, so that it sees whole titles and the table they
    // belong to. The joins take in elements after i, which keeps i valid; their effects remain
    // even if the element then proves to be no title.
    joinGluedTotalTitle(step);
    rejoinBrokenSummaryTitle(step);
    flushAtSecondHeader(step);
    if (!mayBeSectionTitle(step))
        return std::nullopt;
    for (const TitleRule rule : kTitleRules) {
        if (const std::optional<int> next = rule(step))
            return next;
    }
    return std::nullopt;
}

} // namespace kelvrik

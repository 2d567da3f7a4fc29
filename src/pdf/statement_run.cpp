/*
 * Reads a whole statement: it cleans the text elements of each page, walks them in list order and
 * gathers rows into tables, from which the transactions are written and checked against the
 * printed balances. A step of the walk repairs and joins the element at an index with its
 * neighbours, then offers it to the year rules, the section titles and finally the row dispatch,
 * which returns the index to go on at. Control hangs on the parser's currentTable: flushTable
 * closes it and opens the next, passing on title, flags and captions as its arguments and the bank
 * code decide. The statement period and the printed balances must be read before clean-up, because
 * clean-up uses the former and changes the texts.
 */
#include "pdf_statement_parser.h"

#include "conversion_context.h"
#include "date_helper.h"
#include "element_comparers.h"
#include "match_helper.h"
#include "ocr_slips.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "statement_accounts.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "statement_vocabulary.h"
#include "text_case.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace kelvrik {

namespace {

// Every element learns its page, so that the rows read from it can say where they stand.
void stampPage(Page& page) {
    for (const std::unique_ptr<TextElement>& e : page.texts) {
        // Page 0 means not stamped yet. run() stamps twice, before the walk and after it, because
        // the walk's breaks can add elements; those stamped earlier keep their number.
        if (e->page == 0)
            e->page = page.number;
    }
}

using namespace StatementRules;

using namespace StatementVocabulary;

// A date more than this many days after another one makes the two a period, not two rows.
constexpr double kPeriodDays = 20;

// The keyword list of one literal word.
QString quoted(const QString& word) {
    // The matcher takes lists of entries in double quotes, so a bare word has to be wrapped before
    // it can serve as a list.
    return u'"' + word + u'"';
}

// Compares the whole text, so "MAR" passes and "MAR 15" does not. Long names count only when
// longNamesToo is set; MAY stands in both lists and passes either way.
bool isMonthName(const QString& text, bool longNamesToo) {
    static const std::array<QString, 12> shortNames{
        QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
        QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
        QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    static const std::array<QString, 12> longNames{
        QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),
        QStringLiteral("APRIL"),   QStringLiteral("MAY"),      QStringLiteral("JUNE"),
        QStringLiteral("JULY"),    QStringLiteral("AUGUST"),   QStringLiteral("SEPTEMBER"),
        QStringLiteral("OCTOBER"), QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")};
    const QString upper = upperKeepLength(text);
    if (std::find(shortNames.begin(), shortNames.end(), upper) != shortNames.end())
        return true;
    return longNamesToo && std::find(longNames.begin(), longNames.end(), upper) != longNames.end();
}

// A text of at most two characters whose integer value is a day of a month.
bool isDayNumber(const QString& text) {
    bool ok = false;
    const int day = text.toInt(&ok);
    // The length limit turns away zero-padded numbers such as "007", which toInt would read as 7;
    // "07" passes, "0" and "32" do not.
    return text.size() <= 2 && ok && day >= 1 && day <= 31;
}

// True for an empty text as well, since there is no character to fail the test.
bool onlyDots(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'.'; });
}

// The element of the page at index, or nullptr outside the list.
TextElement* at(Page& page, int index) {
    // Lets the joins look one or two elements ahead without checking the list's end first; they
    // test the returned pointer instead.
    if (index < 0 || index >= int(page.texts.size()))
        return nullptr;
    return page.texts[index].get();
}

void setText(TextElement& e, const QString& text) {
    e.setValue(text);
}

// Appends the next element's text to the element at index; the element's box stays.
void appendNextKeepingBox(Page& page, int index) {
    // The caller must have checked that index + 1 exists. The neighbour's text is read before the
    // neighbour is removed, and the width is not extended over it.
    TextElement& f = *page.texts[index];
    setText(f, f.value() + u' ' + page.texts[index + 1]->value());
    page.removeText(index + 1);
}

} // namespace

// ---- Page clean-up ----

namespace {

// The length test keeps short texts that merely begin with the same letters; a text of exactly 20
// characters stays.
bool isPrintedBanner(const TextElement& e) {
    return e.value().startsWith(QStringLiteral("RBPDA")) && e.value().size() > 20;
}

bool isDotRule(const TextElement& e) {
    QString rest = e.value();
    // Dots go in pairs, so "...." leaves nothing and counts as a rule, while "....." leaves one
    // dot and stays on the page, where isPassedOver steps over it later. An empty text counts as a
    // rule too.
    rest.remove(QStringLiteral(".."));
    return rest.isEmpty();
}

// On pages after the first: print banners and dotted rules go; a page that starts with a web
// address was printed from a browser.
void dropPageNoise(PDFStatementParser& parser, Page& page) {
    int j = 0;
    while (j < int(page.texts.size())) {
        const TextElement& e = *page.texts[j];
        if (isPrintedBanner(e) || isDotRule(e)) {
            // The index stays put, because the next element has moved into this place.
            page.removeText(j);
            continue;
        }
        // Noise ahead of the address has been removed by now, so index 0 is the first element that
        // remains. Finding the address ends the noise removal for this page, and startPageTable
        // later reads the flag to decide whether captions are kept.
        if (j == 0 && e.value().startsWith(QStringLiteral("https://"))) {
            parser.webPrinted = true;
            return;
        }
        ++j;
    }
}

// "_" and "|" are drawn rules, not text. False when nothing is left of the element.
bool clearRules(TextElement& f) {
    // The rule is replaced by a space rather than deleted, so that words on either side of it do
    // not run together: "A|B" is set as "A B".
    for (const QChar rule : {QChar(u'_'), QChar(u'|')}) {
        if (f.value().contains(rule))
            setText(f, QString(f.value()).replace(rule, u' '));
    }
    return !f.value().isEmpty();
}

void breakCaptionsAndDates(Page& page, int i) {
    TextElement* f = page.texts[i].get();
    // Total titles are exempt even when they begin like a caption, so a total's text stays in one
    // piece.
    if (startsWith(f->value(), headerCaptions()) && !startsWith(f->value(), totalTitles()))
        Page::breakIt(f, i, page);
    if (f->isText() && f->startsWithDate())
        Page::breakIt(f, i, page);
}

// "15 MAR 17 MAR" becomes two elements. True when the element was split.
bool splitTwoDates(Page& page, int i) {
    TextElement& f = *page.texts[i];
    QString d1;
    QString d2;
    if (!DateHelper::twoDatesTogether(f.dates(), f.value(), d1, d2))
        return false;
    // The width is halved before the second element is built, because its left edge and width are
    // taken from the result: a box at 100 with width 80 becomes one from 100 to 140 and one from
    // 140 to 180.
    f.width = f.width / 2;
    setText(f, d1);
    page.insertText(i + 1, std::make_unique<TextElement>(f.dates(), d2, f.top, f.left + f.width,
                                                         f.height, f.width));
    return true;
}

// Tops one or two pixels off their neighbours' line up with them.
void alignTops(TextElement& f, TextElement& l, TextElement& n) {
    // A difference of 0 is not "nearly", so elements already level are left alone. Two equal tops
    // outvote the third: 100, 101, 100 becomes 100, 100, 100. When all three differ, nothing
    // moves.
    const auto nearly = [](int a, int b) {
        const int d = std::abs(a - b);
        return d == 1 || d == 2;
    };
    if (f.top == n.top && nearly(l.top, f.top))
        l.top = f.top;
    else if (l.top == n.top && nearly(f.top, l.top))
        f.top = l.top;
    else if (f.top == l.top && nearly(n.top, f.top))
        n.top = f.top;
}

// An amount whose box swallows the date beside it starts after the date.
void unswallowDate(TextElement& f, const TextElement& l) {
    // The date's box must lie strictly inside the amount's box on the same top. With an amount
    // from 100 to 300 and a date from 120 to 170, the amount's left edge moves to 172; its width
    // field is not touched.
    if (f.top == l.top && f.isAmount() && l.isDate() && f.left < l.left && l.right() < f.right())
        f.left = l.right() + 2;
}

// "------- DAILY BALANCE -------": a title drawn into a rule line loses the rule.
void dropRuleAroundTitle(TextElement& f) {
    // Takes off a run of three or more rule characters at either end, together with the blanks
    // next to it. Shorter runs and those in the middle stay, so "PRE-PAID" is unharmed.
    static const QRegularExpression rule(
        QStringLiteral(R"(^[-_*=\x{2014}]{3,}\s*|\s*[-_*=\x{2014}]{3,}$)"));
    const QString& v = f.value();
    // A text without a letter is not a title. This leaves pure rule lines and signed numbers as
    // they are.
    if (v.size() < 4 || !std::any_of(v.begin(), v.end(), [](QChar c) { return c.isLetter(); }))
        return;
    const QString title = QString(v).remove(rule);
    if (title != v)
        setText(f, title.trimmed());
}

// A row starts with its date: the element is first on its line and no date follows it there.
bool startsRow(const Page& page, int i) {
    const TextElement& f = *page.texts[i];
    // Relies on the elements of one line standing next to each other in the list, so one look back
    // and one look ahead are enough.
    if (i > 0 && page.texts[i - 1]->lineNumber == f.lineNumber)
        return false;
    const TextElement* next =
        std::size_t(i) + 1 < page.texts.size() ? page.texts[std::size_t(i) + 1].get() : nullptr;
    return !next || next->lineNumber != f.lineNumber || !next->isDate();
}

void repairOcrSlip(const PDFStatementParser& parser, Page& page, int i) {
    TextElement& f = *page.texts[i];
    // A text that already reads as a date needs no repair and must not be turned into another one.
    if (f.isDate())
        return;
    // The statement period goes into the repair, which is why run() finds the period before any
    // page is cleaned.
    if (const std::optional<QString> text = OcrSlips::repaired(
            parser.context().dates, f.value(), parser.statementPeriod, startsRow(page, i))) {
        // Traced before the text is set, as the message shows both the new reading and the old
        // text.
        trace(parser.context(),
              QStringLiteral("read as ") + *text + QStringLiteral(": ") + f.value());
        setText(f, *text);
    }
}

void cleanUpPage(PDFStatementParser& parser, Page& page, bool firstPage) {
    if (!firstPage)
        dropPageNoise(parser, page);
    int i = 0;
    // The size is asked again on every round because the steps below insert and remove elements.
    // The last two elements are never the current one here, but they can still be changed as
    // neighbours in the alignment at the end of the loop.
    while (i < int(page.texts.size()) - 2) {
        TextElement* f = page.texts[i].get();
        // An element that prints the statement period is removed, so its dates can no longer start
        // a row in the walk. The index stays, as the next element has moved up.
        if (!clearRules(*f) || parser.printsStatementPeriod(*f)) {
            page.removeText(i);
            continue;
        }
        dropRuleAroundTitle(*f);
        repairOcrSlip(parser, page, i);
        // Two dates in one element are split before the element is broken into words: the
        // word break would glue the second day to the first date as its year.
        if (splitTwoDates(page, i))
            continue;
        breakCaptionsAndDates(page, i);
        // Fetched again by index, since breaking may have put another element in this place.
        f = page.texts[i].get();
        parser.applyDateCaptionYear(*f);
        // The loop condition was tested before the steps above changed the list, so the two
        // neighbours are checked for again.
        if (i + 2 < int(page.texts.size())) {
            alignTops(*f, *page.texts[i + 1], *page.texts[i + 2]);
            unswallowDate(*f, *page.texts[i + 1]);
        }
        ++i;
    }
}

} // namespace

// ---- Table at the start of a page ----

namespace {

void startPageTable(PDFStatementParser& parser, Page& page, bool firstPage) {
    // The first call opens the table that the walk works on. The later steps use currentTable
    // without testing it, so this must run before walkPage.
    if (!parser.currentTable) {
        parser.flushTable(false, QString(), false);
        trace(parser.context(), QStringLiteral("flush for new page"));
        return;
    }
    if (firstPage)
        return;
    // Without repeated captions nothing is flushed, and the open table goes on across the page
    // break with its title and columns.
    const StatementRunState& run = parser.context().run;
    // A page that repeats the column captions at its top starts a fresh table.
    for (int j = 0; j + 2 < int(page.texts.size()); ++j) {
        TextElement* f = page.texts[j].get();
        if (PDFStatementParser::headerMatchSure(f, page.texts[j + 1].get(), run.bankCode,
                                                QString()) &&
            Page::textOnlyOnLine(f, j, page)) {
            // Here the old captions and title carry over. In the other case the new table starts
            // with neither, and the walk finds the captions again when it reaches them.
            if (parser.webPrinted || run.bankCode == 31)
                parser.flushTable(true, parser.currentTable->headerText, false);
            else
                parser.flushTable(false, QString(), false);
            return;
        }
    }
}

} // namespace

// ---- The element walk: repairs before the rules ----

namespace {

bool isPassedOver(Page& page, int i) {
    const TextElement& f = *page.texts[i];
    if (f.value().isEmpty() || onlyDots(f.value()))
        return true;
    const TextElement* l = at(page, i + 1);
    // A lone dash is stepped over when the next element is level with it or lower. The minus of an
    // amount does not get this far, because joinTrailingMinus takes it in while the walk stands on
    // the number.
    return f.value() == u"-" && l && l->top >= f.top;
}

void breakGluedCaptions(PDFStatementParser& parser, Page& page, int i) {
    TextElement* f = page.texts[i].get();
    const QString& title = parser.currentTable->headerText;
    // Check captions are split only inside a credit or check section; elsewhere the same words may
    // belong to a description.
    const bool checkSection =
        startsWith(title, creditSectionTitles()) || startsWith(title, checkSectionTitles());
    if ((startsWith(f->value(), headerCaptions()) ||
         (startsWith(f->value(), checkCaptions()) && checkSection)) &&
        !startsWith(f->value(), totalTitles()))
        Page::breakIt(f, i, page);
    if (f->isText() && f->startsWithDate())
        Page::breakIt(f, i, page);
}

void undotCaptions(Page& page, int i) {
    TextElement* f = page.texts[i].get();
    // The digit test protects amounts and dates, whose dots carry meaning.
    if (!f->isText() || !f->value().contains(u'.') || hasDigit(f->value()))
        return;
    if (!contains(f->value(), headerCaptions()) && !contains(f->value(), checkCaptions()))
        return;
    setText(*f, QString(f->value()).replace(u'.', u' '));
    // The break is decided on the text without dots, and only for short date captions and check
    // captions; others keep their words together.
    if (startsWith(f->value(), shortDateCaptions()) || startsWith(f->value(), checkCaptions()))
        Page::breakHeader(f, i, page);
}

// "01/03 01/31 THROUGH" read out of order becomes "01/03 THROUGH 01/31".
void orderPeriodWords(PDFStatementParser& parser, Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    TextElement* n = at(page, i + 2);
    if (!l || !n || !f->isDate() || !l->isDate() ||
        !equals(n->value(), QStringLiteral("\"THROUGH\",\"TO\"")))
        return;
    const QString word = n->value();
    // Only the texts change places, the boxes stay. The third element also takes the second one's
    // top, so that the range stands on one line and joinDateRange can join it later in the same
    // step.
    setText(*n, l->value());
    setText(*l, word);
    n->top = l->top;
    // A table without rows is started afresh, with no title, once a date range is met; a table
    // that has rows stays open.
    if (parser.currentTable->lines.empty())
        parser.flushTable(false, QString(), false);
}

void dropEqualSigns(TextElement& f) {
    // Runs before the joins, so they compare texts without the sign. An element made of nothing
    // but "=" ends up empty, which walkStep tests for after the joins.
    if (f.value().contains(u'='))
        setText(f, QString(f.value()).remove(u'='));
}

void repairBankTexts(const ConversionContext& context, Page& page, int i) {
    TextElement& f = *page.texts[i];
    if (context.run.bankCode == 1) {
        const QString& v = f.value();
        // A text of 12 characters whose first two equal its last two is cut to its first six:
        // "ABCDEFGHIJAB" becomes "ABCDEF".
        if (v.size() == 12 && v.left(2) == v.right(2))
            setText(f, v.left(6));
    } else if (context.run.bankCode == 14) {
        // The next element is treated along with this one, because the joins and the row dispatch
        // look at it before the walk gets there. "03.15" becomes "03/15".
        for (TextElement* e : {at(page, i), at(page, i + 1)}) {
            if (e && e->value().size() == 5 && e->value()[2] == u'.') {
                setText(*e, QString(e->value()).replace(u'.', u'/'));
                trace(context, e->value());
            }
        }
    }
}

} // namespace

// ---- The element walk: joins ----

namespace {

// "15" "MAR" ["2018"] becomes "15 MAR 2018".
void joinDayMonthYear(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    if (!l || f->elementType() != TextElementType::Number || !isDayNumber(f->value()) ||
        l->top != f->top || !isMonthName(l->value(), true))
        return;
    appendNextKeepingBox(page, i);
    // The month has been removed from the list, so the element after the day is now the possible
    // year. Only 2001 to 2099 are accepted, which keeps a check number such as 1204 out of the
    // date.
    const TextElement* year = at(page, i + 1);
    if (year && year->isWholeNumber() && year->amountValue() > 2000 && year->amountValue() < 2100)
        appendNextKeepingBox(page, i);
}

// "MAR" "15" becomes "MAR 15".
void joinMonthDay(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    // Only short month names join here; a long name before a number can still be joined by
    // joinMonthAndNumber at the end of the joins.
    if (l && f->isText() && l->top == f->top && isDayNumber(l->value()) &&
        isMonthName(f->value(), false))
        appendNextKeepingBox(page, i);
}

// "12.50" "-" becomes "-12.50".
void joinTrailingMinus(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    if (!l || f->elementType() != TextElementType::Number || l->value() != u"-")
        return;
    setText(*f, u'-' + f->value());
    // The box grows to the right edge of the minus, measured before the minus is removed. A number
    // starting at 200 with its minus ending at 260 gets width 60, so it still reaches the edge of
    // its column.
    f->width = l->right() - f->left;
    page.removeText(i + 1);
}

// Plain character pointers let the table below be constexpr; quotedPair turns them into lists for
// the matcher at run time.
struct WordPair {
    const char16_t* first;
    const char16_t* second;
};

// Words a title or caption is often split into.
constexpr std::array kWordPairs{
    WordPair{u"Daily", u"Balance"},         WordPair{u"Statement", u"Date"},
    WordPair{u"Summary of", u"Checks"},     WordPair{u"Other", u"Debits"},
    WordPair{u"Cardholder", u"Summary"},    WordPair{u"YOUR TRANSACTION", u"DETAILS"},
    WordPair{u"DAILY", u"ENDING"},          WordPair{u"DAILY", u"ACCOUNT"},
    WordPair{u"DAILYACCOUNT", u"ACTIVITY"}, WordPair{u"HERES", u"WHAT"},
    WordPair{u"HERESWHAT", u"HAPPENED"},
};

// A pair as the matcher's one-entry lists, made once: the matcher keeps the lists it has seen
// by the address of their text, so a list made afresh for every comparison is parsed again.
struct QuotedPair {
    QString first;
    QString second;
};

QuotedPair quotedPair(const WordPair& pair) {
    return {quoted(QString::fromUtf16(pair.first)), quoted(QString::fromUtf16(pair.second))};
}

bool isPair(const TextElement& f, const TextElement& l, const QuotedPair& pair) {
    // Both texts must equal their entry as a whole, so a longer text that merely contains the word
    // is not joined.
    return equals(f.value(), pair.first) && equals(l.value(), pair.second);
}

void joinWordPairs(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    if (!l)
        return;
    // The matcher drops "#", so the number sign is compared as it stands.
    if (l->value() == u"#" && equals(f->value(), QStringLiteral("\"Serial\",\"Check\""))) {
        page.joinNext(i);
        return;
    }
    // Built on the first call and kept for the life of the program, so each list keeps its address
    // between calls, as the matcher's cache needs.
    static const auto pairs = [] {
        std::array<QuotedPair, kWordPairs.size()> made;
        for (std::size_t p = 0; p < made.size(); ++p)
            made[p] = quotedPair(kWordPairs[p]);
        return made;
    }();
    for (const QuotedPair& pair : pairs) {
        if (isPair(*f, *l, pair)) {
            // At most one pair is joined per call; the joined element is not compared with the
            // next one here.
            page.joinNext(i);
            return;
        }
    }
}

void joinSplitSectionTitle(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    if (!l || std::abs(f->top - l->top) >= 2)
        return;
    // The texts are tried with a space between them and without a leading count: "3" and "CHECKS
    // PAID" are tried as "CHECKS PAID". The clean-up serves the test alone; joinNext works on the
    // elements themselves.
    const QString title = PDFStatementParser::sectionCleanUp(f->value() + u' ' + l->value());
    if (startsWith(title, debitSectionTitles()) || startsWith(title, creditSectionTitles()) ||
        startsWith(title, activitySectionTitles()))
        page.joinNext(i);
}

void joinSplitCaption(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    // Unlike the section titles, the halves are put together without a space, for a word cut in
    // two: "Descri" and "ption" are tried as "Description". The result must be a whole caption,
    // not just begin with one.
    if (l && std::abs(f->top - l->top) < 2 && equals(f->value() + l->value(), headerCaptions()))
        page.joinNext(i);
}

// "Transaction" "details" opens a fresh activity table. True when it did.
bool joinTransactionDetails(PDFStatementParser& parser, Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    static const QuotedPair transactionDetails = quotedPair({u"Transaction", u"details"});
    if (!l || !isPair(*f, *l, transactionDetails))
        return false;
    page.joinNext(i);
    parser.flushTable(false, f->value(), false);
    CompleteTable& table = *parser.currentTable;
    table.headerText = f->value();
    // Given a title, flushTable lets the old table's flags pass to the new one. Credits and checks
    // are therefore cleared by hand, or the new activity table would be read as the section before
    // it.
    table.skip = false;
    table.credits = false;
    table.checks = false;
    trace(parser.context(), QStringLiteral("special Transaction details flush"));
    return true;
}

void joinPhrases(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    static const std::array phrases{quotedPair({u"Balance", u"forward"}),
                                    quotedPair({u"Transactions by", u"date"}),
                                    quotedPair({u"Your Transaction", u"details"})};
    // These joins leave the table alone, unlike the one for transaction details, which opens a new
    // table.
    if (l && std::any_of(phrases.begin(), phrases.end(),
                         [&](const QuotedPair& pair) { return isPair(*f, *l, pair); }))
        page.joinNext(i);
}

// "01/03/2018" "through" "01/31/2018" becomes one element.
void joinDateRange(PDFStatementParser& parser, Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    TextElement* second = at(page, i + 2);
    if (!l || !second || !f->isDate() || !second->isDate() ||
        !equals(l->value(), QStringLiteral("\"through\",\"to\"")))
        return;
    // The first call takes in the word, which moves the second date up to i + 1, and the second
    // call takes in that date. The pointers to the neighbours must not be used after this.
    page.joinNext(i);
    page.joinNext(i);
    trace(parser.context(), f->value());
    // As in orderPeriodWords, the table is replaced only while it has no rows, so rows already
    // read keep theirs.
    if (parser.currentTable->lines.empty())
        parser.flushTable(false, QString(), false);
}

// "March" "2018" becomes "March 2018".
void joinMonthAndNumber(Page& page, int i) {
    TextElement* f = at(page, i);
    TextElement* l = at(page, i + 1);
    if (!l || !f->isText() || !DateHelper::hasMonth(f->value()) || !l->isWholeNumber())
        return;
    // Measured while the number is still in the list, so the joined box reaches from the month's
    // left edge to the number's right edge.
    const int width = l->right() - f->left;
    setText(*f, f->value().trimmed() + u' ' + l->value().trimmed());
    f->width = width;
    page.removeText(i + 1);
}

// The joins in their order. False when the element is to be examined again from the start.
bool applyJoins(PDFStatementParser& parser, Page& page, int i) {
    // Each join fetches its elements anew by index, because the one before may have removed the
    // neighbour.
    joinDayMonthYear(page, i);
    joinMonthDay(page, i);
    joinTrailingMinus(page, i);
    joinWordPairs(page, i);
    joinSplitSectionTitle(page, i);
    joinSplitCaption(page, i);
    // The table has just been replaced, so walkStep runs its repairs again on the joined element
    // with the new table's title in force.
    if (joinTransactionDetails(parser, page, i))
        return false;
    joinPhrases(page, i);
    joinDateRange(parser, page, i);
    joinMonthAndNumber(page, i);
    return true;
}

} // namespace

// ---- Row dispatch ----

namespace {

// Takes over the title and the three section flags. The skip and alltransactions flags and the
// dates stay the table's own.
void inheritSectionFlags(CompleteTable& table, const CompleteTable& from) {
    table.headerText = from.headerText;
    table.debits = from.debits;
    table.credits = from.credits;
    table.checks = from.checks;
}

// Dates printed left of their caption widen the date column.
void widenDateColumn(CompleteTable& table, const TextElement& f) {
    if (!f.isDate() || table.header.texts.empty() || f.right() >= table.header.left)
        return;
    // With a header starting at 100 and a date from 40 to 80, the first caption and the header
    // both start at 40 afterwards, provided that caption is a date caption.
    TextElement& caption = *table.header.texts.front();
    if (contains(caption.value(), shortDateCaptions())) {
        caption.left = f.left;
        table.header.left = f.left;
    }
}

int dispatchUnderHeader(PDFStatementParser& parser, Page& page, int i) {
    CompleteTable& table = *parser.currentTable;
    TextElement* f = page.texts[i].get();
    // Comes before underLine, so that the test sees the widened header and dates printed left of
    // it are not lost.
    widenDateColumn(table, *f);
    // An element already taken into a row is not allowed to start another one.
    if (!f->underLine(table.header) || table.inLines(f))
        return i + 1;
    if (f->isDate())
        table.lastDate = f->value();
    // For this bank only a date can start a row, so other elements are stepped over before
    // findLine is tried.
    if (parser.context().run.bankCode == 3 && !f->isDate())
        return i + 1;
    int next = i;
    Line* row = table.findLine(page, f, next);
    if (!row)
        return i + 1;
    table.lines.push_back(row);
    if (!table.skip) {
        // A table with a title becomes the model for later ones; a table without one borrows title
        // and flags from the last model. Skipped tables do neither.
        if (!table.headerText.isEmpty())
            parser.lastGoodTable = &table;
        else if (parser.lastGoodTable)
            inheritSectionFlags(table, *parser.lastGoodTable);
    }
    // findLine may move next past the elements it used. The maximum ensures that the walk advances
    // by at least one and cannot stand still.
    return std::max(next, i + 1);
}

void undotHeaderlessCaption(Page& page, int i) {
    TextElement* f = page.texts[i].get();
    const TextElement* l = at(page, i + 1);
    if (contains(f->value(), QStringLiteral("\"SERIAL SEQUENCE\"")))
        return;
    // Followed by an amount on the same top, the text belongs to a row and is neither undotted nor
    // broken.
    if (l && l->isAmount() && l->top == f->top)
        return;
    if (f->isText() && f->value().contains(u'.') && !hasDigit(f->value()) &&
        contains(f->value(), headerCaptions()))
        setText(*f, QString(f->value()).replace(u'.', u' '));
    if (!l || !l->isAmount())
        Page::breakHeader(f, i, page);
}

// After a header is found: a balance column makes an all-activity table; other tables may
// repeat an earlier all-activity table.
void classifyFoundHeader(PDFStatementParser& parser) {
    CompleteTable& table = *parser.currentTable;
    const bool balance = table.header.hasText(QStringLiteral("BALANCE"), -1);
    if (!table.alltransactions && !table.checks && balance)
        table.alltransactions = true;
    // A table without a balance column may be a partial list of what an all-activity table already
    // holds; checkBalanceTable then marks it to be skipped, so its rows do not count twice.
    if (!table.alltransactions && !balance)
        parser.checkBalanceTable();
}

bool isLaterDate(const TextElement* l, const TextElement& f) {
    // 01/03 followed by 01/31 is 28 days apart and reads as a period, while 01/03 followed by
    // 01/05 can be the two dates of one row. Exactly 20 days still counts as a row.
    return l && l->isDate() && f.isDate() && l->dateValue() - f.dateValue() > kPeriodDays;
}

Line* findHeaderlessRow(CompleteTable& table, Page& page, int& next) {
    const int i = next;
    TextElement* f = page.texts[i].get();
    const TextElement* l = at(page, i + 1);
    // In a check table any element may open a row; elsewhere it takes a date, or a whole number
    // such as a check number directly before a date.
    const bool dateOrNumberBeforeDate = f->isDate() || f->startsWithDate() || table.checks ||
                                        (f->isWholeNumber() && l && l->isDate());
    if (dateOrNumberBeforeDate && !table.inLines(f) && table.firstInLine(page, f, i)) {
        if (isLaterDate(l, *f))
            return nullptr;
        return table.findLine(page, f, next);
    }
    // Adds the case the first test leaves out: a whole number followed by a text that only begins
    // with a date, such as "1204" and "03/15 CHECK".
    if (f->isWholeNumber() && !table.inLines(f) && l && (l->isDate() || l->startsWithDate()) &&
        table.firstInLine(page, f, i))
        return table.findLine(page, f, next);
    return nullptr;
}

int dispatchWithoutHeader(PDFStatementParser& parser, Page& page, int i) {
    undotHeaderlessCaption(page, i);
    CompleteTable& table = *parser.currentTable;
    // Fetched after the caption repair, which may have broken the element at i in two.
    TextElement* f = page.texts[i].get();
    TextElement* l = at(page, i + 1);
    const StatementRunState& run = parser.context().run;
    // In a run that reads checks only, just a check table may look for captions. Bank code 32
    // never gets a header here, so its rows take the headerless path below.
    if ((!run.checksOnly || table.checks) && l &&
        PDFStatementParser::headerMatchSure(f, l, run.bankCode, table.headerText) &&
        run.bankCode != 32) {
        int next = i;
        parser.findHeader(page, table, f, next);
        if (!table.headerFound())
            return i + 1;
        classifyFoundHeader(parser);
        // From here on headerFound() is true, so the following elements go to dispatchUnderHeader
        // until the table is flushed.
        return std::max(next, i + 1);
    }

    int next = i;
    Line* row = findHeaderlessRow(table, page, next);
    if (!row)
        return i + 1;
    table.lines.push_back(row);
    if (!table.headerText.isEmpty())
        parser.lastGoodTable = &table;
    else if (parser.lastGoodTable && !parser.lastGoodTable->skip)
        inheritSectionFlags(table, *parser.lastGoodTable);
    // Each headerless row forms a table of its own, with a header made from the row.
    table.artificialHeader(*row);
    // Asked again for each row, because the flush below gives the next table a cleared skip flag.
    parser.checkBalanceTable();
    // The elements are put in column order before the row is fitted to the header that was made
    // from it.
    sortElements(row->texts, textElementColumnComparer);
    table.adjustLineToHeader(*row);
    // The title is passed on but not the header, so the next headerless row stays in the same
    // section and builds its own columns.
    parser.flushTable(false, table.headerText, true);
    return std::max(next, i + 1);
}

} // namespace

// ---- The walk ----

namespace {

QSet<int> linesWithDatesOrAmounts(const Page& page) {
    QSet<int> lines;
    for (const std::unique_ptr<TextElement>& e : page.texts) {
        if (e->isDate() || e->isAmount())
            lines.insert(e->lineNumber);
    }
    return lines;
}

// One step of the walk for the element at index i; the index to go on at.
int walkStep(PDFStatementParser& parser, Page& page, int i) {
    // Comes first, so that a number printed above this element has already switched the table when
    // the element is read into a row.
    parser.reachAccountNumbers(page.texts[i]->top);
    // Runs a second time only when applyJoins has opened a new table; otherwise it ends after one
    // pass.
    while (true) {
        if (isPassedOver(page, i))
            return i + 1;
        breakGluedCaptions(parser, page, i);
        undotCaptions(page, i);
        orderPeriodWords(parser, page, i);
        dropEqualSigns(*page.texts[i]);
        repairBankTexts(parser.context(), page, i);
        if (applyJoins(parser, page, i))
            break;
    }
    if (parser.applyYearRules(page, i))
        return i + 1;
    // Repairs such as dropEqualSigns can leave nothing of an element, so this is asked again after
    // isPassedOver.
    if (page.texts[i]->value().isEmpty())
        return i + 1;
    // Titles are tried before rows, since a title can change the table that the element would be
    // put into. A value means the element has been dealt with and says where to go on.
    if (const std::optional<int> next = parser.applySectionTitles(page, i))
        return *next;
    if (parser.currentTable->headerFound())
        return dispatchUnderHeader(parser, page, i);
    return dispatchWithoutHeader(parser, page, i);
}

void walkPage(PDFStatementParser& parser, Page& page) {
    int i = 0;
    // The size is asked anew at each step because joins and breaks change it. The last element is
    // never a starting point; it is read as a neighbour or as part of a row.
    while (i < int(page.texts.size()) - 1 && !parser.stopPage)
        i = walkStep(parser, page, i);
}

} // namespace

void PDFStatementParser::run(std::vector<std::unique_ptr<Page>>& pages,
                             QList<ParsedTransaction*>& transactions) {
    DateHelper::considerDotAsSeparator(m_context.dates, true);
    // Bank code and statement type from an earlier run must not steer this one.
    m_context.run = StatementRunState{};
    pagesHaveText = std::any_of(pages.begin(), pages.end(), [](const std::unique_ptr<Page>& p) {
        return std::any_of(
            p->texts.begin(), p->texts.end(),
            [](const std::unique_ptr<TextElement>& e) { return !e->value().trimmed().isEmpty(); });
    });
    // Needed before the first cleanUpPage, which uses the period to repair dates and to drop the
    // elements that print it.
    findStatementPeriod(pages);
    // Taken from the pages as they came, before clean-up and the walk split, join and remove
    // elements.
    printedBalances = StatementCheck::printedBalances(pages);
    traceBalances();
    // The caller's list may already hold rows. The check, the period marks and the preview marks
    // work on the rows added after this count.
    const qsizetype rowsBefore = transactions.size();
    const QString rule(77, u'=');
    for (std::size_t p = 0; p < pages.size(); ++p) {
        Page& page = *pages[p];
        const bool firstPage = p == 0;
        trace(m_context, rule);
        trace(m_context, rule);
        trace(m_context, QStringLiteral("processing page:%1").arg(page.number));
        stopPage = false;
        dateCaptionSeen = false;
        if (firstPage)
            scanFirstPage(page, pages);
        cleanUpPage(*this, page, firstPage);
        stampPage(page);
        startPageTable(*this, page, firstPage);
        // Follows the clean-up, because the numbers are placed by the tops that the clean-up
        // aligns.
        collectAccountNumbers(page);
        walkPage(*this, page);
        stampPage(page);
    }
    // Waits for the last page, as the first number may be printed late, and comes before the rows
    // are written from the tables.
    completeAccountNumbers();
    writeTransactions(transactions);
    checkResult = StatementCheck::check(printedBalances, transactions.mid(rowsBefore),
                                        m_context.run.statementType == StatementRun::kCreditCard,
                                        statementPeriod);
    trace(m_context, checkResult.line());
    markRowsOutsidePeriod(transactions.mid(rowsBefore));
    marks = StatementMarking::mark(pages, completeTables, printedBalances,
                                   transactions.mid(rowsBefore));
    for (const StatementCheck::SideTotals& side : checkResult.totals)
        trace(m_context, QStringLiteral("totals: ") + side.comparison());
    // Tests the whole list, so the captions are traced only when the caller's list held no rows
    // either.
    if (transactions.isEmpty())
        traceCaptionsSeen();
}

// Each account learns the statement's period; a row dated outside it (late postings allowed) is
// marked for the preview.
void PDFStatementParser::markRowsOutsidePeriod(const QList<ParsedTransaction*>& rows) const {
    if (!statementPeriod.known())
        return;
    for (ParsedTransaction* t : rows) {
        if (ParsedAccount* account = t->account()) {
            account->setPeriodFrom(statementPeriod.from);
            account->setPeriodTo(statementPeriod.to);
        }
        // For a period from January 14 to February 10, a row of February 15 falls within the
        // late-posting days and one of February 20 is marked. With an unknown period the function
        // has returned above, and the rows keep the mark they had.
        t->setOutsidePeriod(!statementPeriod.holds(t->date()));
    }
}

// The balances found for the statement check, with their page and place.
void PDFStatementParser::traceBalances() const {
    // Asked first, so that the messages are not put together when nobody listens.
    if (!tracing(m_context))
        return;
    for (const auto& [name, balance] :
         {std::pair{QStringLiteral("opening"), printedBalances.opening},
          std::pair{QStringLiteral("closing"), printedBalances.closing}}) {
        if (balance)
            trace(m_context, QStringLiteral("%1 balance %2 on page %3 at %4,%5: %6")
                                 .arg(name)
                                 .arg(balance->amount, 0, 'f', 2)
                                 .arg(balance->page)
                                 .arg(balance->left)
                                 .arg(balance->top)
                                 .arg(balance->caption));
    }
    // A negative count means that no number of items is known and leaves the end of the message
    // empty; a count of 12 adds " (12 items)".
    for (const StatementCheck::PrintedTotal& total : printedBalances.totals)
        trace(
            m_context,
            QStringLiteral("total %1 on page %2 at %3,%4: %5%6")
                .arg(total.amount, 0, 'f', 2)
                .arg(total.page)
                .arg(total.left)
                .arg(total.top)
                .arg(total.caption)
                .arg(total.count < 0 ? QString() : QStringLiteral(" (%1 items)").arg(total.count)));
    if (printedBalances.totalsDisagree)
        trace(m_context,
              QStringLiteral("totals of one kind printed with different amounts: totals left out"));
}

// Why a statement with text gave nothing: the column captions the reader found, table by table.
void PDFStatementParser::traceCaptionsSeen() const {
    if (!tracing(m_context))
        return;
    for (const std::unique_ptr<CompleteTable>& table : completeTables) {
        QStringList captions;
        // The captions can be elements of the pages, so this has to run while the pages still
        // exist.
        for (const TextElement* caption : table->header.texts) {
            if (caption)
                captions << caption->value();
        }
        if (!captions.isEmpty())
            trace(m_context, QStringLiteral("no transactions under the captions: ") +
                                 captions.join(QStringLiteral(" | ")));
    }
}

void PDFStatementParser::collectAccountNumbers(const Page& page) {
    // Long numbers within transaction rows could look like account numbers, so lines that hold a
    // date or an amount are left out as a whole.
    const QSet<int> rowLines = linesWithDatesOrAmounts(page);
    accountNumbers.clear();
    nextAccountNumber = 0;
    for (const std::unique_ptr<TextElement>& e : page.texts) {
        if (!e->isText() || rowLines.contains(e->lineNumber))
            continue;
        const QString number = StatementAccounts::numberIn(e->value());
        if (!number.isEmpty())
            accountNumbers.emplace_back(e->top, number);
    }
    // reachAccountNumbers moves through the list from top to bottom and stops at the first number
    // further down, so it must be sorted. Numbers with equal tops keep their order on the page.
    std::stable_sort(accountNumbers.begin(), accountNumbers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void PDFStatementParser::reachAccountNumbers(int top) {
    // With numbers at 100 and 400, an element at 90 reaches none, one at 120 the first, and one at
    // 400 the second. The index only moves forward, so an element higher up that comes later does
    // not bring back the earlier account.
    while (nextAccountNumber < accountNumbers.size() &&
           accountNumbers[nextAccountNumber].first <= top) {
        const QString& number = accountNumbers[nextAccountNumber++].second;
        if (number == currentAccountNumber)
            continue;
        currentAccountNumber = number;
        trace(m_context, QStringLiteral("account:") + number);
        // Rows already read stay with the old account. The new table asks to keep title, captions
        // and skip flag, since the same kind of list may go on; a table without rows is simply
        // relabelled below.
        if (currentTable && !currentTable->lines.empty())
            flushTable(true, currentTable->headerText, true);
        if (currentTable)
            currentTable->accountNumber = number;
    }
}

void PDFStatementParser::completeAccountNumbers() {
    QString first;
    for (const std::unique_ptr<CompleteTable>& table : completeTables) {
        if (!table->accountNumber.isEmpty()) {
            first = table->accountNumber;
            break;
        }
    }
    // Only the tables ahead of the first known number are filled: "", "", "A", "B" becomes "A",
    // "A", "A", "B". If no table has a number, they all stay empty.
    for (const std::unique_ptr<CompleteTable>& table : completeTables) {
        if (!table->accountNumber.isEmpty())
            break;
        table->accountNumber = first;
    }
}

void PDFStatementParser::flushTable(bool keepHeader, const QString& newHeaderText, bool keepSkip) {
    const StatementRunState& runState = m_context.run;
    // The caller's wish to keep the captions is overruled when a skipped table ends without a new
    // title, and for the listed banks, some of them only when there is no new title.
    if ((currentTable && currentTable->skip && newHeaderText.isEmpty()) ||
        bankIs(runState, {17, 30, 32, 33}) ||
        (newHeaderText.isEmpty() && bankIs(runState, {24, 25, 27})))
        keepHeader = false;

    CompleteTable* const old = currentTable;
    if (old) {
        // An all-activity table that got no rows loses the flag before the flags are copied, so
        // the new table does not inherit it.
        if (old->alltransactions && old->lines.empty())
            old->alltransactions = false;
        if (!old->lines.empty() && !old->skip)
            lastGoodTable = old;
    }

    // completeTables owns the tables and the old one stays in it. Growing the vector moves only
    // the owning pointers, so currentTable, lastGoodTable and a title passed by reference from the
    // old table remain valid.
    completeTables.push_back(std::make_unique<CompleteTable>(m_context));
    CompleteTable& table = *completeTables.back();
    currentTable = &table;
    table.lastDate = lastDate;
    table.accountNumber = currentAccountNumber;

    if (old) {
        table.debits = old->debits;
        table.credits = old->credits;
        table.checks = old->checks;
        table.alltransactions = old->alltransactions;
        table.fromDate = old->fromDate;
        table.toDate = old->toDate;
        // The skip flag survives only when both the captions and the flag are to be kept;
        // otherwise the new table is read until something marks it again.
        table.skip = keepHeader && keepSkip ? old->skip : false;
        if (keepHeader) {
            // The captions stay page elements; both headers point at them.
            for (TextElement* caption : old->header.texts) {
                // Top 0 puts the captions at the head of the page, above the rows to come. As both
                // headers share the elements, the old table's captions move as well.
                caption->top = 0;
                table.header.addText(caption);
            }
            if (!old->lines.empty() && bankIs(runState, {15, 20, 21})) {
                table.debits = false;
                table.credits = false;
            }
        }
        // With neither captions nor a title nothing is known about the new table, so no flag of
        // the old section may remain.
        if (!keepHeader && newHeaderText.isEmpty()) {
            table.debits = false;
            table.credits = false;
            table.alltransactions = false;
            table.checks = false;
            table.skip = false;
        }
        if (bankIs(runState, {24, 25, 26})) {
            table.debits = false;
            table.credits = false;
            table.checks = false;
        }
        // Has to come after the clearing above, because it overrides it: a last good table without
        // a title hands its flags on.
        if (lastGoodTable && lastGoodTable->headerText.isEmpty()) {
            table.debits = lastGoodTable->debits;
            table.credits = lastGoodTable->credits;
            table.checks = lastGoodTable->checks;
        }
    }
    table.headerText = newHeaderText;
    trace(m_context, QStringLiteral("flush table"));
}

QString PDFStatementParser::sectionCleanUp(const QString& s) {
    const qsizetype space = s.indexOf(u' ');
    if (space < 0)
        return s;
    bool isNumber = false;
    const int number = s.left(space).toInt(&isNumber);
    // "12 CHECKS PAID" becomes "CHECKS PAID". A text without a space, one starting with a word,
    // and one starting with 0 or a negative number come back unchanged, and only one leading
    // number is taken off.
    return isNumber && number > 0 ? s.mid(space + 1) : s;
}

void PDFStatementParser::checkBalanceTable() {
    for (const std::unique_ptr<CompleteTable>& table : completeTables) {
        // An all-activity table without rows has nothing that could be repeated, so it does not
        // cause a skip. The function only ever sets the flag; flushTable is where a new table
        // starts with it cleared.
        if (table->alltransactions && table->header.hasText(QStringLiteral("Balance"), -1) &&
            !table->lines.empty()) {
            if (currentTable)
                currentTable->skip = true;
            return;
        }
    }
}

} // namespace kelvrik

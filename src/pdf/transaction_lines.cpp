/*
 * Builds transaction rows from a page's text elements and shapes the table header they are read
 * against. CompleteTable::findLine opens a row with its first element, then passes the following
 * elements through an ordered list of rules that split, join, skip or add them until one ends the
 * row. The rules work directly on page.texts, so a piece cut off or a join made while one row is
 * read is what the next row starts from. A finished row is sorted, may lend the header a missing
 * date or amount caption, and is then fitted so that its elements are tied to captions. The row,
 * the header and the page elements are shared through pointers, so a change to one is seen by the
 * others at once.
 */
#include "complete_table.h"

#include "date_helper.h"
#include "diagnostic_trace.h"
#include "element_comparers.h"
#include "match_helper.h"
#include "page.h"
#include "recognition_text.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "statement_vocabulary.h"
#include "text_case.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace kelvrik {

namespace {

using namespace StatementRules;

using namespace StatementVocabulary;

// A cash-back amount printed apart from its purchase.
const QString& cashbackWord() {
    static const QString list = QStringLiteral("\"CASHBACK\"");
    return list;
}

const QString& totalWord() {
    static const QString list = QStringLiteral("\"TOTAL\"");
    return list;
}

// Signs printed after an amount.
const QString& trailingSignWords() {
    static const QString list = QStringLiteral("\"CR\",\"DB\"");
    return list;
}

// Transaction-type codes that open a new row on bank 4's statements.
const QString& typeCodesOfBank4() {
    static const QString list = QStringLiteral(R"("VIS","DD","BP","CR","ATM","TFR","SO","DR")");
    return list;
}

const QString& paymentContactlessMark() {
    static const QString mark = QStringLiteral(")))");
    return mark;
}

// Money columns: the union the far-right skip looks at.
const QString& moneyOrDateCaptions() {
    // The lists are joined with commas so that one contains() call covers each of these column
    // kinds. Being static, the joined text is built on the first call only.
    static const QString list = dateCaptions() + u',' + debitCaptions() + u',' + creditCaptions() +
                                u',' + amountCaptions() + u',' + referenceCaptions() + u',' +
                                balanceCaptions();
    return list;
}

bool isMonthAbbreviation(const TextElement& element) {
    // The comparison is exact and in capitals: "JAN" matches, while "Jan" and an already joined
    // "JAN 15" do not.
    static const std::array<QString, 12> months{
        QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
        QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
        QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    return element.isText() &&
           std::find(months.begin(), months.end(), element.value()) != months.end();
}

bool readsAsPositiveInteger(const TextElement& element) {
    // A text that is no integer gives an empty optional and so counts as false, as does 0.
    const std::optional<int> number =
        RecognitionText::toInteger(RecognitionText::trimmedBlanks(element.value()));
    return number && *number > 0;
}

bool isNumber(const TextElement& element) {
    // Wider than isAmount(), which also wants a digit and decimals: a nil-amount word is typed as
    // a number but is no amount.
    return element.elementType() == TextElementType::Number;
}

// The part of `width` that `partLength` characters of `wholeLength` take; 1 when either length
// is 0.
int widthShare(int width, qsizetype partLength, qsizetype wholeLength) {
    if (partLength == 0 || wholeLength == 0)
        return 1;
    // A width of 240 with 5 of 12 characters gives 240 * 5 / 12 = 100. The division comes last,
    // because dividing the lengths first would round the share down to 0.
    return int(width * partLength / wholeLength);
}

TextElement* elementAt(Page& page, int index) {
    // Lets callers look past either end of the page and test for nullptr. The page keeps
    // ownership, so the pointer must not be used once the element has been removed.
    if (index < 0 || index >= int(page.texts.size()))
        return nullptr;
    return page.texts[std::size_t(index)].get();
}

// n starts strictly inside q's span.
bool startsInside(const TextElement& n, const TextElement& q) {
    // Both comparisons are strict: an element with the same left edge as q does not start inside
    // it.
    return q.left < n.left && n.left < q.right();
}

bool overlapsHorizontally(const TextElement& a, const TextElement& b) {
    // Edges are inclusive, so boxes covering 1 to 100 and 100 to 150 overlap in one pixel column.
    return !(a.right() < b.left || b.right() < a.left);
}

void addToRow(DateState& dates, Line& row, TextElement* element) {
    // The year goes in before the row receives the element, so it is already in place when addText
    // runs.
    element->setYear(DateHelper::defaultYear(dates));
    row.addText(element);
}

// Puts a caption into the header's list; the header's box stays as it was.
void insertCaption(Line& header, std::size_t index, TextElement* caption) {
    header.texts.insert(header.texts.begin() + std::ptrdiff_t(index), caption);
}

// An amount caption at or before a description caption: such tables print the amount first,
// which relaxes several of the row-end rules.
bool amountBeforeDescription(const Line& header) {
    // The first amount caption is compared with the last description caption. With descriptions at
    // 0 and 2 and an amount at 1 the answer is true, since 1 <= 2.
    std::optional<std::size_t> firstAmount;
    std::optional<std::size_t> lastDescription;
    for (std::size_t i = 0; i < header.texts.size(); ++i) {
        const QString& caption = header.texts[i]->value();
        if (!firstAmount && equals(caption, amountCaptions()))
            firstAmount = i;
        if (equals(caption, descriptionCaptions()))
            lastDescription = i;
    }
    // Both kinds must be present. Equal positions count too, which covers a caption found in both
    // lists.
    return firstAmount && lastDescription && *firstAmount <= *lastDescription;
}

// ---------------------------------------------------------------------------------------------
// Building one row

enum class Step {
    nextRule, // the rule does not decide; the later rules see q
    skip,     // q is not part of the row; the walk goes on with the element after it
    endRow,   // the row ends before q
};

class RowBuilder {
public:
    RowBuilder(CompleteTable& table, Page& page, TextElement* first, int ifirst)
        : m_context(table.context()), m_table(table), m_page(page), m_header(table.header),
          m_row(*table.makeRow()), m_first(first), m_firstIndex(ifirst), m_p(ifirst),
          m_firstLeft(first->left) {}

    // Expects m_first to be the page element at the start index. Afterwards ifirst is the index of
    // the element that ended the row, or of the last element read when the page ran out, so it
    // does not by itself tell whether that element was used.
    Line* build(int& ifirst) {
        openRow();
        joinFirstMonthAndDay();
        // Worked out after openRow, which can insert a DATE caption and rename the description,
        // and before the walk, whose rules depend on it.
        m_amountFirst = amountBeforeDescription(m_header);
        walk();
        completeRow();
        markSectionFromAmount();
        ifirst = m_p;
        // m_row refers to the row obtained from the table, not to a part of the builder, so the
        // pointer outlives this object.
        return &m_row;
    }

private:
    // ---- Opening ----

    void openRow() {
        // Only one opening is used. The number form comes first for bank 5, so such a row never
        // reaches the glued-date test or the inherited date.
        if (isNumber(*m_first) && m_context.run.bankCode == 5)
            openWithNumber();
        else if (!openWithGluedDate())
            openWithOtherElement();
        m_first->setYear(DateHelper::defaultYear(m_context.dates));
        trace(m_context, QStringLiteral("first to line: ") + m_first->value());
    }

    // A number first, its date glued to the description after it.
    void openWithNumber() {
        addToRow(m_context.dates, m_row, m_first);
        // With fewer than two elements after the number, the row opens with the number alone.
        if (m_firstIndex + 2 >= int(m_page.texts.size()))
            return;
        TextElement& n = *m_page.texts[std::size_t(m_firstIndex) + 1];
        QString date;
        QString memo;
        if (!n.isText() || !n.extractDate(date, memo))
            return;
        // The date becomes an element of the table, one pixel wide, and enters the row directly.
        // The rest of the text stays on the page as n, where the walk meets it as its first
        // element.
        addToRow(m_context.dates, m_row, m_table.makeElement(date, n.top, n.left, n.height, 1));
        const int shift =
            memo.isEmpty() ? n.width - 1 : n.width * int(date.size() + 1) / int(memo.size());
        n.setValue(memo);
        // When the second caption is a date's, the rest of the text belongs under the third
        // caption and takes over that caption's box, whatever its printed position was.
        if (m_header.texts.size() > 2 &&
            contains(m_header.texts[1]->value(), exactDateCaptions())) {
            n.left = m_header.texts[2]->left;
            n.width = m_header.texts[2]->width;
        } else {
            n.left += shift;
            n.width -= shift;
        }
        n.setYear(DateHelper::defaultYear(m_context.dates));
    }

    // A text that starts with a date: the date stays, the rest becomes a page element of its own.
    bool openWithGluedDate() {
        QString date;
        QString memo;
        // Nothing has been changed when this fails, so openWithOtherElement starts from the
        // untouched element.
        if (!m_first->isText() || !m_first->extractDate(date, memo))
            return false;
        // Measured before setValue shortens the text. "03/07 COFFEE" has 12 characters; at a width
        // of 240 the date takes 240 * 5 / 12 = 100 pixels, and the rest starts 100 pixels further
        // right with a width of 139.
        const int shift = widthShare(m_first->width, date.size(), m_first->value().size());
        // Placed right behind the first element, so the walk reads the rest as its first q. The
        // width is kept at 1 or more, even where the date's share leaves nothing.
        m_page.insertText(m_firstIndex + 1,
                          std::make_unique<TextElement>(m_context.dates, memo, m_first->top,
                                                        m_first->left + shift, m_first->height,
                                                        std::max(m_first->width - shift - 1, 1)));
        m_first->setValue(date);
        m_first->width = shift;
        addToRow(m_context.dates, m_row, m_first);
        return true;
    }

    void openWithOtherElement() {
        // The inherited date is added before the first element, so the row holds its date ahead of
        // its description.
        if (inheritsLastDate())
            addInheritedDate();
        else if (m_first->isDate() && m_header.texts.size() >= 2 &&
                 equals(m_header.texts[0]->value(), descriptionWords()))
            addDateCaptionBeforeDescription();
        addToRow(m_context.dates, m_row, m_first);
    }

    // A second transaction of the same day prints no date under the date column.
    bool inheritsLastDate() {
        if (m_first->isDate() || m_header.texts.size() < 2)
            return false;
        const TextElement& caption = *m_header.texts[0];
        // The date caption must end left of the element: one that reaches under the caption may
        // stand in the date column itself. A date found elsewhere on the same line also rules out
        // inheriting one.
        return caption.right() < m_first->left &&
               startsWith(caption.value(), shortDateCaptions()) &&
               !Page::dateOnLine(m_first, m_firstIndex, m_page);
    }

    void addInheritedDate() {
        // Placed at the header's left edge with the date caption's width, so that the later
        // fitting finds it under that caption.
        TextElement* date = m_table.makeElement(m_table.lastDate, m_first->top, m_header.left,
                                                m_first->height, m_header.texts[0]->width);
        date->setIsArtificial(true);
        addToRow(m_context.dates, m_row, date);
    }

    // A header that starts with a description word over a date column lacks its date caption.
    void addDateCaptionBeforeDescription() {
        TextElement& description = *m_header.texts[0];
        // The new caption takes the description's old left edge and so must be made before that
        // edge moves. With left 100 and a date 80 wide, DATE covers 100 to 179 and the description
        // then starts at 181.
        TextElement* caption =
            m_table.makeElement(QStringLiteral("DATE"), description.top, description.left,
                                m_first->height, m_first->width);
        description.left += m_first->width + 1;
        description.setValue(QStringLiteral("MEMO"));
        insertCaption(m_header, 0, caption);
    }

    void joinFirstMonthAndDay() {
        // The element is already in the row by now. It is changed in place, so the row sees the
        // joined text through its pointer.
        if (isMonthAbbreviation(*m_first))
            joinDayInto(*m_first, m_firstIndex);
    }

    // "JAN" followed by "15" on the same top becomes "JAN 15".
    void joinDayInto(TextElement& month, int monthIndex) {
        const TextElement* day = elementAt(m_page, monthIndex + 1);
        // The tops must be equal to the pixel, and the day must be a positive integer; otherwise
        // the month stays as it is.
        if (day == nullptr || day->top != month.top || !readsAsPositiveInteger(*day))
            return;
        // setValue types the text anew. "JAN" alone holds no digit and cannot be a date, while
        // "JAN 15" has both a digit and a separator. The day is read before it is taken off the
        // page.
        month.setValue(month.value() + u' ' + day->value());
        m_page.removeText(monthIndex + 1);
    }

    // ---- The walk ----

    void walk() {
        using Rule = Step (RowBuilder::*)();
        // The order matters. Titles and captions are checked before q is counted or cut. Signs,
        // glued dates and split months are put right before the rules that end a row ask isDate()
        // or isAmount(). Adding comes last, so only an element that no earlier rule skipped or
        // ended at can enter the row.
        static constexpr auto rules = std::to_array<Rule>({
            &RowBuilder::endsAtSummaryLineBelow,
            &RowBuilder::breakText,
            &RowBuilder::endsAtDateAfterBalance,
            &RowBuilder::endsAtSummaryLine,
            &RowBuilder::endsAtTotalTitle,
            &RowBuilder::endsAtCaptionLine,
            &RowBuilder::skipsRightOfMoneyColumn,
            &RowBuilder::countKinds,
            &RowBuilder::setsYear,
            &RowBuilder::skipsFarRightOfHeader,
            &RowBuilder::followsDescriptionAfterDate,
            &RowBuilder::joinsSigns,
            &RowBuilder::splitsGluedDate,
            &RowBuilder::splitsGluedAmount,
            &RowBuilder::joinsMonthAndDay,
            &RowBuilder::endsAtNewRow,
            &RowBuilder::endsBelowRow,
            &RowBuilder::endsAtAmountForBank5,
            &RowBuilder::endsBelowMiddle,
            &RowBuilder::endsAfterAmount,
            &RowBuilder::skipsOutsideHeader,
            &RowBuilder::addsToRow,
        });
        // The size is read again on each pass because rules insert and remove page elements. Since
        // m_p is raised inside the loop, it rests on the last element read when the page runs out.
        while (m_p < int(m_page.texts.size()) - 1) {
            ++m_p;
            // Fetched anew on each pass: after a split, the element behind the piece is the
            // remaining text, which thus goes through the whole rule list itself.
            m_q = m_page.texts[std::size_t(m_p)].get();
            for (const Rule rule : rules) {
                const Step step = (this->*rule)();
                // Leaving without moving m_p hands the index of q to the caller, together with the
                // joins and splits already made on it.
                if (step == Step::endRow)
                    return;
                if (step == Step::skip)
                    break;
            }
        }
    }

    // Looked up on each call rather than kept, because a join removes the neighbour and another
    // element moves into its place.
    TextElement* nextOfQ() const { return elementAt(m_page, m_p + 1); }
    TextElement* lastCaption() const {
        return m_header.texts.empty() ? nullptr : m_header.texts.back();
    }
    TextElement* firstCaption() const {
        return m_header.texts.empty() ? nullptr : m_header.texts.front();
    }
    // A top equal to the row's bottom already counts as a new row.
    bool startsNewRow() const { return m_q->top >= m_row.bottom; }
    bool belowRowMiddle() const { return m_q->top > m_row.middle; }

    Step endRow(const QString& reason) {
        trace(m_context, reason);
        return Step::endRow;
    }

    // A summary line well below a row that already has its amount.
    Step endsAtSummaryLineBelow() {
        // Without an amount the row may still be waiting for one printed lower, so a summary title
        // does not end it here.
        if (!startsNewRow() || m_row.amountText == nullptr)
            return Step::nextRule;
        const bool summaryRow = startsWith(m_row.texts.front()->value(), summaryLineTitles());
        // The height test prevents a division by zero. The division drops the remainder: with a
        // height of 30 and a row bottom of 400, a top of 490 gives 3 and ends the row, while 489
        // gives 2 and does not.
        const bool summaryFarBelow = m_q->height >= 1 &&
                                     (m_q->top - m_row.bottom) / m_q->height >= 3 &&
                                     contains(m_q->value(), summaryLineTitles());
        return summaryRow || summaryFarBelow ? Step::endRow : Step::nextRule;
    }

    Step breakText() {
        if (!m_q->isText())
            return Step::nextRule;
        // Dots become spaces only in a text without spaces that contains a caption, and before
        // breakIt, which then receives separate words.
        if (m_q->value().contains(u'.') && !m_q->value().contains(u' ') &&
            contains(m_q->value(), headerCaptions())) {
            QString spaced = m_q->value();
            spaced.replace(u'.', u' ');
            m_q->setValue(spaced);
        }
        Page::breakIt(m_q, m_p, m_page);
        joinCashback();
        return Step::nextRule;
    }

    void joinCashback() {
        const TextElement* n = nextOfQ();
        const TextElement* afterN = elementAt(m_page, m_p + 2);
        // Two amounts must follow: the first is the cash-back, the second stays for the row.
        // "CASHBACK", "20.00", "65.00" becomes "CASHBACK20.00", "65.00", so 20.00 is not taken for
        // the row's amount.
        if (!startsWith(m_q->value(), cashbackWord()) || n == nullptr || afterN == nullptr ||
            !n->isAmount() || !afterN->isAmount())
            return;
        m_q->setValue(m_q->value() + n->value());
        m_page.removeText(m_p + 1);
    }

    // Guards the rules that read the row's first or last text or the last caption; front() and
    // back() on an empty list are undefined.
    bool rowAndHeaderFilled() const { return !m_row.texts.empty() && !m_header.texts.empty(); }

    // A balance followed by a new date.
    Step endsAtDateAfterBalance() {
        if (!rowAndHeaderFilled() || !m_q->isDate())
            return Step::nextRule;
        const TextElement& last = *m_row.texts.back();
        const TextElement& caption = *lastCaption();
        // A row ends here only if its last text is a number above q that reaches past the left
        // edge of a balance caption, that caption being the header's last.
        return last.bottom() < m_q->top && isNumber(last) &&
                       equals(caption.value(), balanceCaptions()) && caption.left < last.right()
                   ? Step::endRow
                   : Step::nextRule;
    }

    Step endsAtSummaryLine() {
        if (!rowAndHeaderFilled())
            return Step::nextRule;
        // The same words on the row's own line do not end it: the row's last text must lie wholly
        // above q.
        const bool summary = startsWith(m_q->value(), summaryLineTitles()) ||
                             startsWith(m_q->value(), stopPhrases());
        return summary && m_row.texts.back()->bottom() < m_q->top ? Step::endRow : Step::nextRule;
    }

    // A line below the row made only of column captions, among them a date's and an amount's,
    // is the next table's header: none of its words belong to the row.
    Step endsAtCaptionLine() {
        if (m_row.texts.empty() || !startsNewRow() || !m_q->isText())
            return Step::nextRule;
        int map = 0;
        for (const std::unique_ptr<TextElement>& e : m_page.texts) {
            if (e->lineNumber != m_q->lineNumber)
                continue;
            // One element that is no caption, or no text at all, settles that this is an ordinary
            // line. Otherwise the column kinds are collected as bits, and both a date and an
            // amount bit are needed, so a lone caption word in a description does not end the row.
            const int code = e->isText() ? CompleteTable::headerTextMap(e->value()) : 0;
            if (code == 0)
                return Step::nextRule;
            map |= code;
        }
        const bool dated = (map & CompleteTable::kDateColumn) != 0;
        const bool money = (map & CompleteTable::kAmountColumn) != 0;
        return dated && money ? endRow(QStringLiteral("break - a table's captions"))
                              : Step::nextRule;
    }

    Step endsAtTotalTitle() {
        if (!rowAndHeaderFilled() || !startsWith(m_q->value(), totalTitles()))
            return Step::nextRule;
        const TextElement& rowStart = *m_row.texts.front();
        // The title must start at or left of the row's first text. One printed further right, such
        // as inside the description column, is left to the later rules.
        return rowStart.bottom() < m_q->top && rowStart.left >= m_q->left ? Step::endRow
                                                                          : Step::nextRule;
    }

    Step skipsRightOfMoneyColumn() {
        if (!rowAndHeaderFilled() || m_row.amountText == nullptr)
            return Step::nextRule;
        const TextElement& caption = *lastCaption();
        const bool moneyColumn = contains(caption.value(), amountCaptions()) ||
                                 contains(caption.value(), balanceCaptions());
        // Skipped rather than ended at, so that text in the right margin does not cut off the
        // row's following lines. The element is then neither counted nor added.
        return moneyColumn && m_q->left > caption.right() ? Step::skip : Step::nextRule;
    }

    Step countKinds() {
        // Counting starts after the row's first element, so a leading date is not included: two
        // further dates are needed to set m_twoDates.
        if (m_q->isDate()) {
            if (m_dateSeen)
                m_twoDates = true;
            m_dateSeen = true;
        }
        if (m_q->isAmount()) {
            // Once two dates have been seen, a first amount is no longer noted. Nothing is lost by
            // that, since crowded() is already true. A second amount counts only if a date was met
            // among the walked elements.
            if (!m_amountSeen && !m_twoDates)
                m_amountSeen = true;
            else if (m_amountSeen && m_dateSeen)
                m_twoAmounts = true;
        }
        return Step::nextRule;
    }

    Step setsYear() {
        m_q->setYear(DateHelper::defaultYear(m_context.dates));
        return Step::nextRule;
    }

    // A crowded row holds so many dates or amounts that its own middle is no longer used to tell a
    // new line; endsAfterAmount then relies on the amount's middle alone.
    bool crowded() const { return m_twoDates || m_twoAmounts; }

    Step skipsFarRightOfHeader() {
        const TextElement* caption = lastCaption();
        if (caption == nullptr || m_amountFirst || m_row.amountText == nullptr ||
            !contains(caption->value(), moneyOrDateCaptions()))
            return Step::nextRule;
        // The margin is one width of the last caption. With a header ending at 2000 and a caption
        // 150 wide, a left edge of 2150 is still kept and 2151 is skipped; for the two stricter
        // banks skipping starts at 2001.
        const bool farRight = m_header.right + caption->width < m_q->left;
        const bool rightOfHeader = m_header.right < m_q->left;
        const bool strictBank = m_context.run.bankCode == 5 || m_context.run.bankCode == 15;
        return farRight || (strictBank && rightOfHeader) ? Step::skip : Step::nextRule;
    }

    Step followsDescriptionAfterDate() {
        // When only the date is in the row, the first text after it marks where descriptions
        // start. endsAtShiftedColumn compares later lines with this edge instead of the date's.
        if (m_q->isText() && m_row.texts.size() == 1 && m_first->isDate())
            m_firstLeft = m_q->left;
        return Step::nextRule;
    }

    Step joinsSigns() {
        // Each helper looks up q's neighbour afresh, because the one before may have removed it.
        // dropLeadingZero even replaces q, so joinLeadingMinus works on the number that took its
        // place.
        joinTrailingSign();
        joinDecimals();
        dropLeadingZero();
        joinLeadingMinus();
        return Step::nextRule;
    }

    // 45.10 followed by "CR" (or "-", "DB") on its row.
    void joinTrailingSign() {
        const TextElement* n = nextOfQ();
        if (n == nullptr || !isNumber(*m_q))
            return;
        // Each of the marks leads to a minus in front: "45.10" followed by "CR" becomes "-45.10".
        // The mark must share q's top or start inside q's box, so a sign on another line further
        // left or right is not taken.
        const bool sign = n->value() == u"-" || equals(n->value(), trailingSignWords());
        if (!sign || !(n->top == m_q->top || startsInside(*n, *m_q)))
            return;
        // The mark goes with the join, but the table still learns that it holds credits.
        m_creditMarkJoined = m_creditMarkJoined || upperKeepLength(n->value()) == u"CR";
        m_q->setValue(u'-' + m_q->value());
        m_page.removeText(m_p + 1);
    }

    // Decimals printed apart from their whole number.
    void joinDecimals() {
        const TextElement* n = nextOfQ();
        // q must not have a dot yet: "1,234" and ".56" become "1,234.56", while "12.50" followed
        // by ".56" stays as two elements.
        if (n == nullptr || !isNumber(*m_q) || !isNumber(*n) || !n->value().startsWith(u'.') ||
            m_q->value().contains(u'.'))
            return;
        if (!(n->top == m_q->top || startsInside(*n, *m_q)))
            return;
        m_q->setValue(m_q->value() + n->value());
        // n supplies the digits and the new width, so it is removed only afterwards.
        m_q->width = n->right() - m_q->left;
        m_page.removeText(m_p + 1);
    }

    // A "0" printed under a number in the same place.
    void dropLeadingZero() {
        const TextElement* n = nextOfQ();
        // Tops may differ by up to 2 pixels, and the number must start strictly inside the zero's
        // box, so a zero standing alone in its own column is kept.
        if (n == nullptr || m_q->value() != u"0" || !isNumber(*n) ||
            std::abs(m_q->top - n->top) >= 3 || !startsInside(*n, *m_q))
            return;
        m_page.removeText(m_p);
        // After the removal the number has moved to index m_p and becomes q. Its year is set here
        // because setsYear has already run for the dropped zero.
        m_q = m_page.texts[std::size_t(m_p)].get();
        m_q->setYear(DateHelper::defaultYear(m_context.dates));
    }

    void joinLeadingMinus() {
        const TextElement* n = nextOfQ();
        // Only an amount with decimals on exactly the same top is joined, so a dash before a word
        // stays a dash.
        if (n == nullptr || m_q->value() != u"-" || !n->isAmount() || n->top != m_q->top)
            return;
        m_q->setValue(u'-' + n->value());
        m_q->width += n->width;
        m_page.removeText(m_p + 1);
    }

    // Puts `prefix`, cut from the start of q's text, before q as an element of its own; it
    // becomes q for the later rules.
    void splitOffPrefix(const QString& prefix, const QString& rest) {
        // The share is taken while q still holds its full text. "12.50 COFFEE SHOP" has 17
        // characters; at a width of 340 the prefix gets 340 * 5 / 17 = 100 pixels and the rest
        // starts 100 further right.
        const int width = widthShare(m_q->width, prefix.size(), m_q->value().size());
        auto piece = std::make_unique<TextElement>(m_context.dates, prefix, m_q->top, m_q->left,
                                                   m_q->height, width);
        piece->setYear(DateHelper::defaultYear(m_context.dates));
        m_q->setValue(rest);
        m_q->left += width;
        // The piece takes index m_p and the rest moves to m_p + 1, where the walk reads it next.
        // If a later rule ends the row at the piece, the next row can open with it.
        m_q = m_page.insertText(m_p, std::move(piece));
    }

    Step splitsGluedDate() {
        QString date;
        QString memo;
        // Only while the row has no date. Later on, a date at the start of a text stays part of
        // it, and endsAtDateOnNewLine looks for it through startsWithDate().
        if (m_q->isText() && m_row.dateText == nullptr && m_q->extractDate(date, memo))
            splitOffPrefix(date, memo);
        return Step::nextRule;
    }

    Step splitsGluedAmount() {
        QString amount;
        QString memo;
        // Unlike the date split, this does not depend on what the row already holds. It also sees
        // the piece that splitsGluedDate just made, but acts on it only if that piece is a text.
        if (m_q->isText() && m_q->extractAmount(amount, memo))
            splitOffPrefix(amount, memo);
        return Step::nextRule;
    }

    Step joinsMonthAndDay() {
        // Done before the rules that end a row, so a month and day opening the next row can
        // already be one date when endsAtNewRow looks at them.
        if (isMonthAbbreviation(*m_q))
            joinDayInto(*m_q, m_p);
        return Step::nextRule;
    }

    Step endsAtNewRow() {
        if (!startsNewRow())
            return Step::nextRule;
        const TextElement* caption = firstCaption();
        // A date that starts before the right edge of the first caption opens the next row, even
        // if this row has no amount yet. A date further right may be a second date or part of a
        // description.
        if (m_q->isDate() && m_header.texts.size() >= 2 && m_q->left < caption->right())
            return Step::endRow;
        const TextElement* amount = m_row.amountText;
        // Something standing under the row's amount is the next amount, unless it also reaches
        // under the description caption: then it may be a wrapped description. Without such a
        // column fitsMemoColumn is false and the row ends.
        if (amount != nullptr && !m_amountFirst && m_q->fitsElementVertically(*amount) &&
            !m_q->fitsMemoColumn(m_table.memoColumn()))
            return Step::endRow;
        return Step::nextRule;
    }

    Step endsBelowRow() {
        if (m_row.bottom + m_row.lastLineHeight >= m_q->top)
            return Step::nextRule;
        // Where the amount comes first, text at or right of the last caption may follow after a
        // larger gap, so the distance alone does not end the row.
        if (m_amountFirst && m_q->left >= lastCaption()->left)
            return Step::nextRule;
        return endRow(QStringLiteral("break because lower"));
    }

    Step endsAtAmountForBank5() {
        // For this bank the amount closes the row: whatever gets this far after it starts
        // something new, even at the same height.
        if (m_context.run.bankCode == 5 && m_row.amountText != nullptr && !m_amountFirst)
            return endRow(QStringLiteral("capital one break"));
        return Step::nextRule;
    }

    Step endsBelowMiddle() {
        if (!belowRowMiddle())
            return Step::nextRule;
        if (startsWith(m_q->value(), totalTitles()))
            return endRow(QStringLiteral("break - lower balance line"));
        const TextElement& rowStart = *m_row.texts.front();
        // A row that opens with a text is exempt, since its wrapped lines may start further left
        // than its first word.
        if (m_q->left < rowStart.left && !rowStart.isText())
            return endRow(
                QStringLiteral("break - new line because it is lefter than the first in line"));
        return Step::nextRule;
    }

    // ---- Rows that already hold their amount ----

    Step endsAfterAmount() {
        const TextElement* amount = m_row.amountText;
        // There are two ways in: below the middle of a row that is not crowded, or below the
        // middle of the amount itself. Elements beside the amount skip these checks and can still
        // be added.
        if (amount == nullptr || !((belowRowMiddle() && !crowded()) || m_q->top > amount->middle()))
            return Step::nextRule;
        using Check = Step (RowBuilder::*)();
        // The first check that ends the row wins; a check that does not match leaves the decision
        // to the next.
        static constexpr auto checks = std::to_array<Check>({
            &RowBuilder::endsAtDateOnNewLine,
            &RowBuilder::endsAtTotalLine,
            &RowBuilder::endsAtShiftedColumn,
            &RowBuilder::endsAtLineWithAmount,
            &RowBuilder::endsAtTypeCodeOfBank4,
            &RowBuilder::endsBelowMiddleForBanks5And8,
            &RowBuilder::endsBeforeIndentedAmount,
        });
        for (const Check check : checks) {
            if ((this->*check)() == Step::endRow)
                return Step::endRow;
        }
        return Step::nextRule;
    }

    Step endsAtDateOnNewLine() {
        // The left edge must equal the row's exactly. startsWithDate() is asked too because a
        // glued date is not split off once the row has one.
        if ((m_q->isDate() || m_q->startsWithDate()) && m_q->left == m_row.left)
            return endRow(QStringLiteral("break - date on new line"));
        return Step::nextRule;
    }

    Step endsAtTotalLine() {
        if (startsWith(m_q->value(), totalWord()))
            return endRow(QStringLiteral("break total line"));
        return Step::nextRule;
    }

    Step endsAtShiftedColumn() {
        // A line that starts within one pixel of the row's first description is a new description.
        // With m_firstLeft at 300, left edges from 299 to 301 end the row.
        if (std::abs(m_q->left - m_firstLeft) < 2 && m_context.run.bankCode == 1)
            return endRow(QStringLiteral("break rbc shifter column"));
        return Step::nextRule;
    }

    Step endsAtLineWithAmount() {
        if (!Page::amountOnLine(m_q, m_p, m_page))
            return Step::nextRule;
        // When the amount comes first, an amount on this line does not prove a new row as long as
        // q starts no further left than the row's last text or the last caption.
        if (m_amountFirst &&
            (m_q->left >= m_row.texts.back()->left || m_q->left >= lastCaption()->left)) {
            trace(m_context, QStringLiteral("text continues on next line"));
            return Step::nextRule;
        }
        return endRow(QStringLiteral(
            "text on new line, but this line has amount, and amount is already found"));
    }

    Step endsAtTypeCodeOfBank4() {
        // The element's whole value must be the contactless mark; a description that merely
        // contains it does not end the row.
        if (m_context.run.bankCode == 4 &&
            (equals(m_q->value(), typeCodesOfBank4()) || m_q->value() == paymentContactlessMark()))
            return endRow(QStringLiteral("break for HSBC"));
        return Step::nextRule;
    }

    Step endsBelowMiddleForBanks5And8() {
        // For bank 5 this is reached only in tables that print the amount first, since
        // endsAtAmountForBank5 has ended the others. It also applies to crowded rows.
        if ((m_context.run.bankCode == 5 || m_context.run.bankCode == 8) && belowRowMiddle())
            return endRow(QStringLiteral("break for td or capitalone"));
        return Step::nextRule;
    }

    // An indented text whose row carries an amount of its own starts the next transaction.
    Step endsBeforeIndentedAmount() {
        if (!m_q->isText() || m_q->left <= m_row.left)
            return Step::nextRule;
        // The scan stops at the first element below q's middle and so relies on the page order
        // running downwards. For a top of 500 and a height of 30 the limit is 514.
        const int limit = m_q->middle();
        for (int j = m_p + 1; j < int(m_page.texts.size()); ++j) {
            const TextElement& e = *m_page.texts[std::size_t(j)];
            if (e.top > limit)
                break;
            // An amount that reaches the header's right edge or beyond is not counted, so a figure
            // in the margin does not end the row.
            if (e.isAmount() && (m_header.texts.empty() || e.right() < m_header.right))
                return endRow(QStringLiteral("break do break"));
        }
        return Step::nextRule;
    }

    // ---- Adding ----

    Step skipsOutsideHeader() {
        const TextElement* caption = firstCaption();
        // Both edges must be passed: an element left of the header but not left of the row's first
        // text goes on to addsToRow.
        if (caption != nullptr && m_q->right() < caption->left &&
            m_q->right() < m_row.texts.front()->left) {
            trace(
                m_context,
                m_q->value() +
                    QStringLiteral(" - skipping this because outside header and line boundaries"));
            return Step::skip;
        }
        return Step::nextRule;
    }

    Step addsToRow() {
        // With a known header, only an element that ends left of it is refused here, and the walk
        // then simply goes on. Without a header, or with the amount first, position is not
        // checked.
        if (!m_table.headerFound() || m_amountFirst || m_q->fitsLineVertically(m_header) ||
            m_header.right < m_q->left) {
            addToRow(m_context.dates, m_row, m_q);
            trace(m_context, QStringLiteral("added to line: ") + m_q->value());
        }
        return Step::nextRule;
    }

    // ---- Completion ----

    void completeRow() {
        trace(m_context, QStringLiteral("line complete"));
        // Must come first: addDateToHeader looks at the row's first element and addAmountToHeader
        // at its last.
        sortElements(m_row.texts, textElementColumnComparer);
        // Counted once, before a caption can be added, so both additions depend on the header as
        // it was found. The last test counts afresh: two captions plus an added date make 3, and
        // the row is then fitted.
        const std::size_t captions = m_header.texts.size();
        if (captions > 1 && (m_table.headerMap() & 48) == 0)
            m_table.addDateToHeader(m_row);
        if (captions > 1 && (m_table.headerMap() & 6) == 0)
            m_table.addAmountToHeader(m_row);
        if (m_header.texts.size() > 2)
            m_table.adjustLineToHeader(m_row);
    }

    void markSectionFromAmount() {
        if (m_row.amountText == nullptr)
            return;
        const QString amount = upperKeepLength(m_row.amountText->value());
        // CR wins over DR. A joined CR has vanished from the amount's text, which is why the
        // separate flag is needed. The table's flags are only raised here, never cleared.
        if (amount.contains(u"CR") || m_creditMarkJoined)
            m_table.credits = true;
        else if (amount.contains(u"DR"))
            m_table.debits = true;
    }

    ConversionContext& m_context;
    CompleteTable& m_table;
    Page& m_page;
    // A reference to the table's own header: captions added or moved while a row is opened stay
    // for the rows after it.
    Line& m_header;
    Line& m_row;
    TextElement* m_first;
    const int m_firstIndex;
    // Index of q in page.texts and, at the end, the result handed back through ifirst.
    int m_p;
    // Left edge of the row's first element, or of the first text after a leading date.
    int m_firstLeft;
    // Null until the walk has picked an element, so the rules must not be called before that.
    TextElement* m_q = nullptr;
    bool m_amountFirst = false;
    bool m_dateSeen = false;
    bool m_twoDates = false;
    bool m_amountSeen = false;
    bool m_twoAmounts = false;
    bool m_creditMarkJoined = false;
};

// ---------------------------------------------------------------------------------------------
// Fitting a row to the header's columns

class ColumnFit {
public:
    ColumnFit(CompleteTable& table, Line& line)
        : m_context(table.context()), m_table(table), m_line(line) {}

    void run() {
        // Captions are served from left to right, each starting behind what the one before took,
        // so the row must already be in column order.
        for (std::size_t i = 0; i < header().size(); ++i)
            assignColumn(i);
        // Runs before joinCells, which compares headerElement pointers: two neighbours without a
        // caption would otherwise count as one column and be merged.
        dropUnassigned();
        // Empty cells are inserted by index, not by position, and joining only looks at
        // neighbours. Sorting puts the elements of one column side by side.
        if (m_insertedEmpty || m_joinNeeded)
            sortElements(m_line.texts, textElementColumnComparer);
        if (m_joinNeeded)
            joinCells();
        // Comes last because a join shortens the row.
        padMissingCells();
    }

private:
    const std::vector<TextElement*>& header() const { return m_table.header.texts; }

    struct Column {
        TextElement* h;
        // Null for the first caption, as next is for the last one; the matching amount flags are
        // then false.
        TextElement* prev;
        TextElement* next;
        bool amount;
        bool date;
        bool prevAmount;
        bool nextAmount;
    };

    Column columnAt(std::size_t i) const {
        Column c{};
        c.h = header()[i];
        c.prev = i > 0 ? header()[i - 1] : nullptr;
        c.next = i + 1 < header().size() ? header()[i + 1] : nullptr;
        c.amount = CompleteTable::isAmountColumn(c.h->value());
        c.date = CompleteTable::isDateColumn(c.h->value());
        c.prevAmount = c.prev != nullptr && CompleteTable::isAmountColumn(c.prev->value());
        c.nextAmount = c.next != nullptr && CompleteTable::isAmountColumn(c.next->value());
        return c;
    }

    void assignColumn(std::size_t i) {
        const Column c = columnAt(i);
        int taken = 0;
        std::size_t j = m_start;
        while (j < m_line.texts.size()) {
            TextElement* e = m_line.texts[j];
            const TextElement* en = j + 1 < m_line.texts.size() ? m_line.texts[j + 1] : nullptr;
            m_maxHeight = std::max(m_maxHeight, e->height);
            // An element that starts at or right of the next caption is left to that caption. The
            // search can stop here because the elements are in column order.
            if (c.next != nullptr && e->left >= c.next->left)
                break;
            // If the column before is also an amount column, the element is not removed but goes
            // on to the ordinary test in takes().
            if (c.amount && !e->isAmount() && !c.prevAmount) {
                // After the erase the next element slides into index j, so j moves on only when
                // the element was kept.
                if (!handOverToPrevious(c, *e))
                    m_line.texts.erase(m_line.texts.begin() + std::ptrdiff_t(j));
                else
                    ++j;
                continue;
            }
            if (!takes(c, *e, en, taken > 0)) {
                // Passed over but still in the row. A later caption can take it as long as m_start
                // has not moved beyond it; otherwise dropUnassigned removes it.
                ++j;
                continue;
            }
            take(c, *e, j);
            if (++taken == 2)
                m_joinNeeded = true;
            if (stopsAfterTaking(c, *e))
                break;
            ++j;
        }
        // A caption that took nothing still gets a cell, so that the cells after it do not shift
        // into the wrong column.
        if (taken == 0)
            insertEmptyCell(*c.h);
    }

    // A text standing in a money column belongs to a description column before it.
    static bool handOverToPrevious(const Column& c, TextElement& e) {
        // Without a description column before it, the text has no place to go and the caller takes
        // it out of the row.
        if (c.prev == nullptr || CompleteTable::isAmountColumn(c.prev->value()) ||
            CompleteTable::isDateColumn(c.prev->value()))
            return false;
        e.headerElement = c.prev;
        return true;
    }

    static bool takes(const Column& c, const TextElement& e, const TextElement* en, bool hasOne) {
        // The last caption takes whatever remains, even a text that a date column further left
        // would refuse.
        if (c.next == nullptr)
            return true;
        if (passesOver(c, e, en, hasOne))
            return false;
        // A date column accepts dates and empty cells only.
        return !(c.date && !e.value().isEmpty() && !e.isDate());
    }

    // The element stands in the gap before the next column and is left to a later caption.
    static bool passesOver(const Column& c, const TextElement& e, const TextElement* en,
                           bool hasOne) {
        // Each of the six conditions below must hold for the element to be passed over; each turns
        // false for one situation in which this column keeps it.
        const TextElement& h = *c.h;
        const TextElement& next = *c.next;
        const bool overlapsH = overlapsHorizontally(e, h);
        const bool amountUnderNext = e.isAmount() && c.nextAmount;
        // False when the element overlaps the caption and its middle lies before the next caption.
        const bool outsideH = !overlapsH || e.hMiddle() >= next.left;
        // False for an element wholly in the gap after a caption that is not an amount's. With
        // this caption at 100 to 199 and the next at 600 to 699, a text at 220 to 500 is kept
        // here.
        const bool notBetween =
            h.right() >= e.left || e.left >= next.right() || e.right() >= next.left || c.amount;
        // False for a date that touches a date caption, even if most of it lies elsewhere.
        const bool notDateInDateColumn = !(overlapsH && c.date && e.isDate());
        // False for an element that starts past a description caption but has its middle before
        // the next one. A date, or an amount with a money column next, does not get this benefit.
        const bool notOwnKind = h.right() >= e.left || e.hMiddle() >= next.left || c.amount ||
                                amountUnderNext || c.date || e.isDate();
        // False for a long description followed by an amount when the next column is a money
        // column. With the next caption at 600, a text at 250 to 1000 has its middle at 624 but
        // stays here, because the amount behind it fills that column.
        const bool notBeforeNextAmount = h.right() >= e.left || en == nullptr || c.amount ||
                                         (e.isAmount() && e.right() >= next.left) ||
                                         !en->isAmount() || !c.nextAmount || c.date;
        // False in four cases: the element starts left of a caption that is not an amount's; it is
        // the first amount centred under an amount caption; it is an amount in the gap between two
        // money columns; or it shares the caption's left edge.
        const bool notInsideAmountColumn = (e.left >= h.left || c.amount) &&
                                           (!c.amount || !e.isAmount() || h.left >= e.hMiddle() ||
                                            e.hMiddle() >= h.right() || hasOne) &&
                                           (h.right() >= e.left || e.right() >= next.left ||
                                            !c.amount || !e.isAmount() || !c.nextAmount) &&
                                           e.left != h.left;
        return outsideH && notBetween && notDateInDateColumn && notOwnKind && notBeforeNextAmount &&
               notInsideAmountColumn;
    }

    void take(const Column& c, TextElement& e, std::size_t j) {
        e.headerElement = c.h;
        if (tracing(m_context))
            trace(m_context,
                  QStringLiteral("for ") + c.h->value() + QStringLiteral(" found ") + e.value());
        // Moves past the taken element and the ones passed over before it, so later captions
        // cannot take them.
        m_start = j + 1;
        // Dates and amounts are lined up with the top of the row; description pieces keep their
        // own height on the page.
        if (c.amount || c.date)
            e.top = m_line.top;
    }

    static bool stopsAfterTaking(const Column& c, const TextElement& e) {
        const bool goesOn = e.value() == u"0" && c.next != nullptr && isNumber(*c.next);
        // A money or date column is satisfied with its first element, while a description column
        // goes on collecting pieces up to the next caption.
        const bool stops =
            c.amount || c.date || (c.next != nullptr && !c.nextAmount && e.left > c.next->left);
        return stops && !goesOn;
    }

    TextElement* makeEmptyCell(TextElement& caption) {
        // The height is that of the tallest element met so far. The caption is attached at once,
        // so dropUnassigned keeps the cell if it is inserted before that step.
        TextElement* cell =
            m_table.makeElement(QString(), m_line.top, caption.left, m_maxHeight, 1);
        cell->headerElement = &caption;
        return cell;
    }

    void insertEmptyCell(TextElement& caption) {
        // The limit keeps the iterator inside the list when nothing is left behind m_start. The
        // next caption then starts after the new cell.
        const std::size_t at = std::min(m_start, m_line.texts.size());
        m_line.texts.insert(m_line.texts.begin() + std::ptrdiff_t(at), makeEmptyCell(caption));
        m_start = at + 1;
        m_insertedEmpty = true;
        trace(m_context, QStringLiteral("inserting empty for ") + caption.value());
    }

    void dropUnassigned() {
        std::erase_if(m_line.texts,
                      [](const TextElement* e) { return e->headerElement == nullptr; });
    }

    // Consecutive elements of one column become one cell.
    void joinCells() {
        std::size_t k = 0;
        while (k + 1 < m_line.texts.size()) {
            TextElement& a = *m_line.texts[k];
            TextElement& b = *m_line.texts[k + 1];
            if (a.headerElement != b.headerElement) {
                // k moves on only when the captions differ, so three or more pieces of one column
                // fold into the first.
                ++k;
                continue;
            }
            // Equal neighbours are written once: "FEE" and "FEE" stay "FEE", while "CARD" and
            // "FEE" become "CARD FEE".
            if (a.value() != b.value())
                a.setValue(a.value() + u' ' + b.value());
            if (b.bottom() > a.bottom()) {
                // Edges are inclusive, hence the + 1: a top of 100 and a lower piece ending at 159
                // give a height of 60.
                a.height = b.bottom() - a.top + 1;
                m_line.bottom = std::max(m_line.bottom, a.bottom());
            }
            // Erasing takes b out of the row but does not destroy it, so it is emptied and its
            // text stands in one place only.
            b.setValue(QString());
            m_line.texts.erase(m_line.texts.begin() + std::ptrdiff_t(k) + 1);
            trace(m_context, QStringLiteral("joined: ") + a.value());
        }
    }

    void padMissingCells() {
        // The row's size picks the caption: a row of 3 cells under 5 captions gets cells for
        // captions 3 and 4, counted from 0.
        while (m_line.texts.size() < header().size())
            m_line.texts.push_back(makeEmptyCell(*header()[m_line.texts.size()]));
    }

    ConversionContext& m_context;
    CompleteTable& m_table;
    Line& m_line;
    // First index in the row that the next caption may take.
    std::size_t m_start = 0;
    int m_maxHeight = 0;
    bool m_insertedEmpty = false;
    bool m_joinNeeded = false;
};

// ---------------------------------------------------------------------------------------------
// Making up a header from a data row

class HeaderInvention {
public:
    HeaderInvention(CompleteTable& table, const Line& line)
        : m_context(table.context()), m_table(table), m_line(line) {}

    void run() {
        // Must be read before clear(). Without a header to take the height from, the captions go 2
        // pixels above the row.
        const int top = m_table.header.texts.empty() ? m_line.top - 2 : m_table.header.top;
        m_table.header.clear();
        // Added first, so that isSkipped can leave out the elements already covered by these two
        // columns.
        addMoneyColumns(top);
        for (std::size_t i = 0; i < m_line.texts.size(); ++i) {
            const TextElement& e = *m_line.texts[i];
            if (isSkipped(e))
                continue;
            const QString caption = captionFor(i);
            if (!caption.isEmpty())
                m_table.header.addText(m_table.makeElement(caption, top, e.left, 1, widthFor(i)));
        }
        sortElements(m_table.header.texts, textElementColumnComparer);
        m_table.isHeaderArtificial = true;
    }

private:
    bool moneyColumnsKnown() const {
        // One known column is not enough; amounts are then named by amountCaption instead.
        return m_table.debitColumn != nullptr && m_table.creditColumn != nullptr;
    }

    void addMoneyColumns(int top) {
        if (!moneyColumnsKnown())
            return;
        for (const auto& [name, column] :
             {std::pair{QStringLiteral("Debit"), m_table.debitColumn},
              std::pair{QStringLiteral("Credit"), m_table.creditColumn}})
            m_table.header.addText(m_table.makeElement(name, top, column->left, 1, column->width));
    }

    bool isSkipped(const TextElement& e) const {
        // Such a lone mark takes up no column of its own.
        if (e.value() == u"^" || e.value() == u"*")
            return true;
        // Tested against the header as built so far, so an element under an earlier caption adds
        // no second one.
        return !m_table.header.texts.empty() && e.fitsLineVertically(m_table.header);
    }

    // The element's width, cut short where the next element starts inside it on its row.
    int widthFor(std::size_t i) const {
        const TextElement& e = *m_line.texts[i];
        int w = e.width;
        if (i + 1 < m_line.texts.size()) {
            const TextElement& next = *m_line.texts[i + 1];
            // With a left edge of 100, a width of 80 and the next element at 150, the width
            // becomes 49. Since the next left edge must be at least 3 pixels away, the result is
            // at least 2.
            if (next.left > e.left + 2 && next.left <= e.right() && next.top < e.bottom())
                w = next.left - e.left - 1;
        }
        // Limited to 100 pixels, so that a long text does not make a caption that covers its
        // neighbours.
        return std::min(w, 100);
    }

    const TextElement* at(std::size_t i) const {
        return i < m_line.texts.size() ? m_line.texts[i] : nullptr;
    }

    // The first rule that matches names the column; an empty name adds no caption.
    QString captionFor(std::size_t i) {
        using Rule = std::optional<QString> (HeaderInvention::*)(std::size_t);
        // The order goes from narrow to broad: memoCaption takes almost everything that is not a
        // date, so checks, row numbers and amounts must be tried before it. The rules count what
        // they name and so may run only once per element.
        static constexpr auto rules =
            std::to_array<Rule>({&HeaderInvention::checkCaption, &HeaderInvention::rowNumberCaption,
                                 &HeaderInvention::amountCaption, &HeaderInvention::memoCaption,
                                 &HeaderInvention::dateCaption});
        for (const Rule rule : rules) {
            if (const std::optional<QString> caption = (this->*rule)(i))
                return *caption;
        }
        return {};
    }

    std::optional<QString> checkCaption(std::size_t i) {
        const TextElement& e = *m_line.texts[i];
        // At most 6 characters, and not for bank 5 or credit cards.
        if (!e.isWholeNumber() || e.value().size() >= 7 || m_context.run.bankCode == 5 ||
            m_context.run.statementType == StatementRun::kCreditCard)
            return std::nullopt;
        const TextElement* next = at(i + 1);
        const TextElement* afterNext = at(i + 2);
        const bool dateAndAmountFollow =
            next != nullptr && next->isDate() && afterNext != nullptr && afterNext->isAmount();
        // Outside a section titled for checks, the neighbours must show it: "1042", a date and
        // "125.00" in sequence make the first one a check number.
        if (startsWith(m_table.headerText, checkSectionTitles()) || dateAndAmountFollow)
            return QStringLiteral("Check");
        return std::nullopt;
    }

    std::optional<QString> rowNumberCaption(std::size_t i) {
        const TextElement& e = *m_line.texts[i];
        // Only the row's first element, with at most 4 characters, and only if checkCaption has
        // refused it.
        if (i == 0 && e.isWholeNumber() && e.value().size() < 5)
            return QStringLiteral("Row #");
        return std::nullopt;
    }

    std::optional<QString> amountCaption(std::size_t i) {
        // If both money columns are known, an amount outside them is passed on and treated as
        // description by memoCaption.
        if (!m_line.texts[i]->isAmount() || moneyColumnsKnown())
            return std::nullopt;
        // The first is called "Amount", the next "Amount 2".
        return numbered(QStringLiteral("Amount"), ++m_amounts);
    }

    std::optional<QString> memoCaption(std::size_t i) {
        const TextElement& e = *m_line.texts[i];
        // For bank 6 only the first date gets a date column; later ones count as description.
        const bool laterDateAsMemo = m_context.run.bankCode == 6 && e.isDate() && m_dates > 0;
        if (e.isDate() && !laterDateAsMemo)
            return std::nullopt;
        // An empty name differs from no answer: it ends the search without adding a caption, so a
        // row gets one Memo column however many texts it has.
        if (m_memoAdded)
            return QString();
        m_memoAdded = true;
        return QStringLiteral("Memo");
    }

    std::optional<QString> dateCaption(std::size_t i) {
        if (!m_line.texts[i]->isDate())
            return std::nullopt;
        return numbered(QStringLiteral("Date"), ++m_dates);
    }

    static QString numbered(const QString& name, int count) {
        return count == 1 ? name : name + u' ' + QString::number(count);
    }

    ConversionContext& m_context;
    CompleteTable& m_table;
    const Line& m_line;
    int m_amounts = 0;
    int m_dates = 0;
    bool m_memoAdded = false;
};

// ---------------------------------------------------------------------------------------------
// Visual rows

// Whether `first` begins a visual row: the element before it (or the one before that, when the
// element before is a number) ends above it or lies right of it.
bool startsVisualRow(Page& page, const TextElement& first, int ifirst) {
    const TextElement* before = elementAt(page, ifirst - 1);
    if (before == nullptr)
        return true;
    // A number directly before is looked past, if something stands before it, and the element
    // further back decides.
    if (isNumber(*before) && elementAt(page, ifirst - 2) != nullptr)
        before = elementAt(page, ifirst - 2);
    // With a top of 100 and a height of 30 the middle is 114, so an element at 115 starts a new
    // row. At 114 it does so only if it ends left of the one before.
    return before->middle() < first.top || first.right() < before->left;
}

} // namespace

Line* CompleteTable::findLine(Page& page, TextElement* first, int& ifirst) {
    // A new builder for each row keeps the counters and flags from carrying over. ifirst goes in
    // as the start index and comes back as the place where reading stopped.
    return RowBuilder(*this, page, first, ifirst).build(ifirst);
}

bool CompleteTable::firstInLine(Page& page, TextElement* first, int ifirst) const {
    Line scratch;
    scratch.addText(first);
    // If first does not begin a visual row, the scratch line holds only first itself and the
    // answer is false.
    if (startsVisualRow(page, *first, ifirst)) {
        for (int j = ifirst + 1; j < int(page.texts.size()); ++j) {
            TextElement* element = page.texts[std::size_t(j)].get();
            // Collecting stops at the first element whose middle lies below the scratch line's
            // bottom.
            if (element->middle() > scratch.bottom)
                break;
            scratch.addText(element);
        }
    }
    sortElements(scratch.texts, textElementColumnComparer);
    const std::size_t count = scratch.texts.size();
    // Two elements are enough only when first is a date; otherwise three are needed. After
    // sorting, first must also be the leftmost, or the row starts with something else.
    return (count > 2 || (count == 2 && first->isDate())) && scratch.texts.front() == first;
}

// Compares pointers, not texts: another element with the same words does not count. Header
// captions count as well as rows.
bool CompleteTable::inLines(const TextElement* element) const {
    const auto holds = [element](const Line& line) {
        return std::find(line.texts.begin(), line.texts.end(), element) != line.texts.end();
    };
    return holds(header) ||
           std::any_of(lines.begin(), lines.end(), [&](const Line* row) { return holds(*row); });
}

void CompleteTable::adjustLineToHeader(Line& line) {
    // The row has to be in column order already, as completeRow leaves it.
    ColumnFit(*this, line).run();
}

void CompleteTable::artificialHeader(Line& line) {
    // A header that was already found is kept; one is made up only when the table has none.
    if (headerFound())
        return;
    HeaderInvention(*this, line).run();
}

void CompleteTable::addDateToHeader(Line& line) {
    // Needs a row sorted by column, with its date first and something after it.
    if (line.texts.size() < 2 || !line.texts.front()->isDate() || header.texts.empty())
        return;
    const TextElement& date = *line.texts.front();
    TextElement* caption = makeElement(QStringLiteral("Date"), header.top, header.left,
                                       header.texts.front()->height, date.width);
    insertCaption(header, 0, caption);
    // The former first caption is now at index 1. It moves to where the row's second element
    // starts, which leaves the space before it to the date.
    header.texts[1]->left = line.texts[1]->left;
}

void CompleteTable::addAmountToHeader(Line& line) {
    if (line.texts.size() < 2 || !line.texts.back()->isAmount() || header.texts.empty())
        return;
    const TextElement& amount = *line.texts.back();
    // The caption copies the amount's own left edge and width, so it stands exactly over the
    // amounts printed like this one.
    header.addText(makeElement(QStringLiteral("Amount"), header.top, amount.left,
                               header.texts.front()->height, amount.width));
}

} // namespace kelvrik

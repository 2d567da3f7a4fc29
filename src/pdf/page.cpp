/*
 * Edits a page's element list in place and answers what else stands on an element's row. Splitting
 * leaves the first word in the element and inserts the others right after it, so later indexes
 * move up; removing and joining move them down. The searches for an amount or a date split texts
 * as they walk, so they can change the page even when the answer is no. The row walks rely on the
 * list being in reading order, since they stop at the first element outside the row.
 */
#include "page.h"

#include "match_helper.h"
#include "statement_vocabulary.h"

#include <QStringList>

#include <algorithm>

namespace kelvrik {

namespace {

// How many elements after the first one amountOnLine and dateOnLine look at.
constexpr int kRowLookAhead = 21;
// How many neighbours on each side textOnlyOnLine looks at.
constexpr int kTextOnlyNeighbours = 4;

// Covers the space and the control characters below it; a no-break space (U+00A0) is not a blank
// here and keeps its neighbours in one word.
bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// The words of a text; runs of blanks separate them.
QStringList splitWords(const QString& text) {
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the end, which counts as a blank and so closes the last word.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || isBlank(text[i]);
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

bool validIndex(int index, const Page& page) {
    return index >= 0 && static_cast<std::size_t>(index) < page.texts.size();
}

void insertAfter(Page& page, int index, std::unique_ptr<TextElement> element) {
    page.texts.insert(page.texts.begin() + index + 1, std::move(element));
}

// Two neighbouring words stay one when together they read as a date or an amount.
void joinDateAndAmountWords(DateState& dates, QStringList& words) {
    qsizetype i = 0;
    while (i < words.size() - 1) {
        const QString joined = words[i] + u' ' + words[i + 1];
        if (TextElement::checkIfDate(dates, joined) || TextElement::checkIfAmount(joined)) {
            // i stays put after a join, so the joined text is also tried with the word after it
            // and three words can become one.
            words[i] = joined;
            words.removeAt(i + 1);
        } else {
            ++i;
        }
    }
}

bool isCaption(const QString& text) {
    return MatchHelper::match(text, StatementVocabulary::allCaptions(), true, false);
}

// Words that make one caption when written together ("POST" "DATE" is "POSTDATE") become one
// word without spaces.
void joinCaptionWords(QStringList& words) {
    qsizetype i = 0;
    while (i < words.size() - 1) {
        const QString pair = words[i] + words[i + 1];
        if (isCaption(pair)) {
            words[i] = pair;
            words.removeAt(i + 1);
            continue;
        }
        // Three words are tried only when the first two make no caption, and only while words[i +
        // 2] exists.
        if (words.size() - i >= 3) {
            const QString triple = pair + words[i + 2];
            if (isCaption(triple)) {
                words[i] = triple;
                words.remove(i + 1, 2);
                continue;
            }
        }
        ++i;
    }
}

bool contains(const QString& text, const QString& list) {
    return MatchHelper::match(text, list, false, false);
}

// Whether a text that is not a caption by itself holds at least two captions.
bool holdsSeveralCaptions(const QString& text) {
    using namespace StatementVocabulary;
    int hits = int(contains(text, shortDateCaptions())) +
               int(MatchHelper::match(text, transPostCaption(), true, false)) +
               int(contains(text, amountCaptions()));
    // The description list counts twice: a description caption and anything else is a header.
    for (const QString* list : {&debitCaptions(), &creditCaptions(), &descriptionCaptions(),
                                &descriptionCaptions(), &checkCaptions()}) {
        // Two hits settle the answer, so the remaining lists are not matched.
        if (hits >= 2)
            break;
        hits += int(contains(text, *list));
    }
    return hits >= 2;
}

bool mayBreakHeader(const QString& text) {
    if (text.isEmpty() ||
        MatchHelper::match(text, StatementVocabulary::unbreakableCaptionStarts(), false, true))
        return false;
    return MatchHelper::match(text, StatementVocabulary::headerCaptions(), true, false) ||
           holdsSeveralCaptions(text);
}

// Shared walk of amountOnLine and dateOnLine: texts are broken into words on the way, so the
// words are visited next.
template <class StopTest, class HitTest>
bool findOnRow(int tIndex, Page& page, StopTest stops, HitTest hits) {
    // The size is read anew on each pass because breakIt lengthens the list; the words it inserts
    // count towards the 21 elements.
    for (int j = std::max(tIndex + 1, 0);
         j <= tIndex + kRowLookAhead && static_cast<std::size_t>(j) < page.texts.size(); ++j) {
        TextElement* element = page.texts[j].get();
        // Breaking comes before the tests: element then holds its first word, and the other words
        // come up in the next passes. The pointer survives the insertion, since the vector moves
        // the unique_ptrs and not the elements.
        if (element->isText())
            Page::breakIt(element, j, page);
        if (stops(*element))
            return false;
        if (hits(*element))
            return true;
    }
    return false;
}

} // namespace

void Page::removeText(int index) {
    if (!validIndex(index, *this))
        return;
    // Moving the element out leaves a null slot, which must be erased at once because the row
    // walks dereference entries unchecked.
    removed.push_back(std::move(texts[index]));
    texts.erase(texts.begin() + index);
}

TextElement* Page::insertText(int index, std::unique_ptr<TextElement> element) {
    // A negative index inserts at the front, and one past the end appends.
    index = std::clamp(index, 0, int(texts.size()));
    return texts.insert(texts.begin() + index, std::move(element))->get();
}

void Page::joinNext(int index) {
    if (!validIndex(index, *this) || !validIndex(index + 1, *this))
        return;
    TextElement& target = *texts[index];
    const TextElement& next = *texts[index + 1];
    target.setValue(target.value() + u' ' + next.value());
    target.width = next.right() - target.left;
    removeText(index + 1);
}

void Page::breakIt(TextElement* t, int tIndex, Page& page) {
    if (t->value().isEmpty() || !validIndex(tIndex, page))
        return;
    QStringList words = splitWords(t->value());
    joinDateAndAmountWords(t->dates(), words);

    const int fullWidth = t->width;
    // Taken before the text is replaced, and never 0 because empty texts have already returned.
    const int fullLength = int(t->value().size());
    // Goes from last to first: each word is inserted right after tIndex and pushes the ones
    // already inserted along, which gives reading order.
    for (qsizetype k = words.size() - 1; k >= 1; --k) {
        // Blanks get no share of their own: "AB CD EF" with a width of 80 gives each word 20, with
        // CD and EF side by side at the right end and AB at the left, so the width of both blanks
        // lies after AB.
        const int w = fullWidth * int(words[k].size()) / fullLength;
        insertAfter(page, tIndex,
                    std::make_unique<TextElement>(t->dates(), words[k], t->top, t->right() - w,
                                                  t->height, w));
        t->width -= w;
    }
    if (!words.isEmpty()) {
        if (words.first() != t->value())
            t->setValue(words.first());
        t->width = int(words.first().size()) * fullWidth / fullLength;
    }
}

void Page::breakHeader(TextElement* t, int tIndex, Page& page) {
    // mayBreakHeader turns down an empty text, which keeps the divisor fullLength above 0.
    if (!validIndex(tIndex, page) || !mayBreakHeader(t->value()))
        return;
    QStringList words = splitWords(t->value());
    joinCaptionWords(words);

    const int fullWidth = t->width;
    const int fullLength = int(t->value().size());
    for (qsizetype k = words.size() - 1; k >= 1; --k) {
        const int wordLength = int(words[k].size());
        const int w = fullWidth * wordLength / fullLength;
        insertAfter(page, tIndex,
                    std::make_unique<TextElement>(t->dates(), words[k], t->top, t->right() - w,
                                                  t->height, w));
        // Measured from the unsplit text each time, not from the previous step.
        t->width = (fullLength - wordLength - 1) * fullWidth / fullLength;
    }
    if (!words.isEmpty()) {
        if (words.first() != t->value())
            t->setValue(words.first());
        t->width = int(words.first().size()) * fullWidth / fullLength;
    }
}

// The row ends at an element whose top reaches tFirst's bottom: with a bottom of 100, a top of 100
// stops the search here, while dateOnLine still looks at that element.
bool Page::amountOnLine(TextElement* tFirst, int tIndex, Page& page) {
    const int rowBottom = tFirst->bottom();
    return findOnRow(
        tIndex, page, [rowBottom](const TextElement& e) { return e.top >= rowBottom; },
        [](const TextElement& e) { return e.isAmount(); });
}

bool Page::dateOnLine(TextElement* tFirst, int tIndex, Page& page) {
    const int rowBottom = tFirst->bottom();
    return findOnRow(
        tIndex, page, [rowBottom](const TextElement& e) { return e.top > rowBottom; },
        [](const TextElement& e) { return e.isDate(); });
}

// Splits nothing, unlike the two searches above. An element without neighbours on its row gives
// true.
bool Page::textOnlyOnLine(TextElement* tFirst, int tIndex, Page& page) {
    const int rowBottom = tFirst->bottom();
    const int count = int(page.texts.size());
    for (int j = std::max(tIndex + 1, 0); j <= tIndex + kTextOnlyNeighbours && j < count; ++j) {
        const TextElement& element = *page.texts[j];
        if (element.top > rowBottom)
            break;
        if (!element.isText())
            return false;
    }
    for (int j = std::min(tIndex - 1, count - 1); j >= tIndex - kTextOnlyNeighbours && j >= 0;
         --j) {
        const TextElement& element = *page.texts[j];
        // Going back, an element ending above tFirst's bottom stops the walk: with rowBottom 100,
        // one ending at 99 is not tested.
        if (element.bottom() < rowBottom)
            break;
        if (!element.isText())
            return false;
    }
    return true;
}

} // namespace kelvrik

/*
 * Gathers elements into one row, keeping its bounding box, first date and first decimal amount
 * current as each arrives, and searches the row's texts for keywords.
 */
#include "line.h"

#include "text_case.h"
#include "text_element.h"

#include <QStringList>

#include <algorithm>

namespace kelvrik {

int Line::height() const {
    return std::max(bottom - top, 1);
}

void Line::addText(TextElement* element) {
    if (element->isDate() && dateText == nullptr)
        dateText = element;
    if (element->elementType() == TextElementType::Number && !element->isWholeNumber() &&
        amountText == nullptr)
        amountText = element;
    texts.push_back(element);
    // The first element sets the box outright, because min against the initial zeros would hold
    // top and left at 0.
    if (texts.size() == 1) {
        top = element->top;
        left = element->left;
        bottom = element->bottom();
        right = element->right();
    } else {
        top = std::min(top, element->top);
        left = std::min(left, element->left);
        bottom = std::max(bottom, element->bottom());
        right = std::max(right, element->right());
    }
    middle = bottom - element->height / 2;
    lastLineHeight = element->height;
}

void Line::clear() {
    texts.clear();
    top = 0;
    left = 0;
    bottom = 0;
    right = 0;
}

bool Line::hasText(const QString& words, int checkUntil) const {
    const QStringList upperWords = upperKeepLength(words).split(u',');
    // checkUntil is an index, so 0 looks at one element; the min keeps a larger value inside the
    // list.
    const std::size_t count =
        checkUntil < 0 ? texts.size() : std::min(texts.size(), std::size_t(checkUntil) + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const QString text = upperKeepLength(texts[i]->value());
        for (const QString& word : upperWords) {
            // Empty words, as from "A,,B", are skipped because every text contains the empty
            // string.
            if (!word.isEmpty() && text.contains(word))
                return true;
        }
    }
    return false;
}

} // namespace kelvrik

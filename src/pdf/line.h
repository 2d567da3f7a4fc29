#pragma once

#include <QString>

#include <vector>

namespace kelvrik {

class TextElement;

// A row of elements and its bounding box. A line never owns its elements: they belong to a page
// or to the table that made them up.
class Line {
public:
    // Max(bottom - top, 1).
    int height() const;

    // Appends an element and widens the box to include it; remembers the first date and the
    // first amount with decimals.
    void addText(TextElement* element);
    // Drops the elements and zeroes the box; middle, dateText and amountText stay.
    void clear();
    // Whether one of the comma-separated words occurs, ignoring case, inside the text of one of
    // the elements 0 to checkUntil (all elements when checkUntil is negative).
    bool hasText(const QString& words, int checkUntil) const;

    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    // bottom minus half the height of the element added last.
    int middle = 0;
    int lastLineHeight = 0;
    int averageElementHeight = 0;
    int lineNumber = 0;
    std::vector<TextElement*> texts;
    TextElement* dateText = nullptr;
    TextElement* amountText = nullptr;
};

} // namespace kelvrik

#pragma once

#include "line.h"
#include "text_element.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvrik {

// The text of one PDF page. The page owns its elements and lines; elements keep their address
// while they are in a list, so lines and tables may point at them.
class Page {
public:
    int number = 0;
    int width = 0;
    int height = 0;
    // The PDF file's path on the first page; empty on the others.
    QString fileName;
    // The joined elements in reading order: what the statement reader reads, and where split
    // pieces are inserted.
    std::vector<std::unique_ptr<TextElement>> texts;
    // Elements taken out of `texts` by the statement reader. They stay alive until the page
    // goes, so a header or a row that still points at one never dangles.
    std::vector<std::unique_ptr<TextElement>> removed;
    // The raw pieces as the engine delivered them.
    std::vector<std::unique_ptr<TextElement>> chars;
    // The visual lines of the raw pieces.
    std::vector<std::unique_ptr<Line>> lines;

    // Takes the element at `index` out of `texts` (into `removed`); the later ones move up.
    void removeText(int index);
    // Puts a new element into `texts` at `index` and returns it.
    TextElement* insertText(int index, std::unique_ptr<TextElement> element);
    // Joins the element at index + 1 into the one at `index`: the text gets a space and the
    // next text, the width reaches to the next element's right edge, and the next element is
    // removed. Nothing happens when either index is outside the list.
    void joinNext(int index);

    // The operations below work on the element t found at index tIndex of page.texts and may
    // insert elements after it; an index outside the list leaves the page unchanged.

    // Splits a text into its words, keeping two neighbouring words together when they form a
    // date or an amount. The words share t's box in proportion to their lengths.
    static void breakIt(TextElement* t, int tIndex, Page& page);
    // Splits a text that glues several column captions together into one element per caption.
    static void breakHeader(TextElement* t, int tIndex, Page& page);
    // Whether an amount follows tFirst on its row (within the next 21 elements); texts on the
    // way are broken into words first.
    static bool amountOnLine(TextElement* tFirst, int tIndex, Page& page);
    // Whether a date follows tFirst on its row, like amountOnLine.
    static bool dateOnLine(TextElement* tFirst, int tIndex, Page& page);
    // Whether the up to four neighbours on each side of tFirst on its row are all texts.
    static bool textOnlyOnLine(TextElement* tFirst, int tIndex, Page& page);
};

} // namespace kelvrik

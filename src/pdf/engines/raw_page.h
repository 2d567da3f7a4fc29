#pragma once

#include <QString>

#include <vector>

namespace kelvrik {

// A rectangle as an engine reports it, in PDF points measured from the page's top-left corner
// horizontally and from its bottom edge upwards: top is greater than bottom.
struct RawRect {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// One positioned piece of text as an engine read it, before lines and words are formed. The box
// is in page pixels (300 dots per inch, origin top left, y growing downwards).
struct RawPiece {
    QString text;
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    // The engine's own rectangle of the piece (zero when the engine has none).
    RawRect originalRect;
};

// The raw pieces of one page, in the order the engine leaves them. Sizes are in page pixels.
struct RawPage {
    int number = 0;
    int width = 0;
    int height = 0;
    // Set on the first page only.
    QString fileName;
    std::vector<RawPiece> chars;
};

} // namespace kelvrik

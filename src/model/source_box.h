#pragma once

#include <cstdint>

namespace kelvrik {

// A box on a statement's page, in the reader's page pixels (300 dots per inch, origin top left,
// y growing downwards).
struct PageBox {
    // From 1.
    int page = 0;
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PageBox&) const = default;
};

// Where a part of a transaction was read on its statement.
struct SourceBox {
    enum class Part : std::uint8_t { Date, Amount, Description };

    PageBox box;
    Part part = Part::Description;

    bool operator==(const SourceBox&) const = default;
};

} // namespace kelvrik

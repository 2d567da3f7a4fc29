#pragma once

#include "text_element.h"

#include <memory>
#include <vector>

namespace kelvrik {

// Orderings of elements. A comparer returns a negative number when a comes first, a positive
// one when b does, and 0 when either may.
using ElementComparer = int (*)(const TextElement* a, const TextElement* b);

// Top, then left: reading order of raw pieces.
int textElementCharComparer(const TextElement* a, const TextElement* b);
// Left only: the order within one row.
int textElementStrictLeftComparer(const TextElement* a, const TextElement* b);
// Column-aware order: elements of one column by row, stacked elements as one column, others by
// left then top. It is not a strict weak order (three elements in a staircase can form a cycle),
// so lists are sorted with sortElements, which stays safe with such a comparer.
int textElementColumnComparer(const TextElement* a, const TextElement* b);

// Sorts with a bottom-up merge sort that compares only elements inside the list and ends after
// n log n comparisons whatever the comparer answers. It is stable: elements the comparer calls
// equal keep their order.
void sortElements(std::vector<std::unique_ptr<TextElement>>& list, ElementComparer comparer);
void sortElements(std::vector<TextElement*>& list, ElementComparer comparer);

} // namespace kelvrik

/*
 * Orders text elements by position and sorts lists of them, whether the list owns its elements or
 * only points to them. Callers pass one of the comparers to sortElements, and both overloads run
 * the same merge sort. A comparer's 0 leaves two elements in their present order, so the order
 * before sorting matters.
 */
#include "element_comparers.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kelvrik {

namespace {

// This overload and the next let one merge template serve owning and plain lists.
const TextElement* elementOf(const std::unique_ptr<TextElement>& element) {
    return element.get();
}

const TextElement* elementOf(const TextElement* element) {
    return element;
}

// Merges the sorted runs [begin, middle) and [middle, end) of from into to. An element of the
// right run goes first only when it compares strictly before, which keeps the sort stable.
template <class T>
void mergeRuns(std::vector<T>& from, std::vector<T>& to, std::size_t begin, std::size_t middle,
               std::size_t end, ElementComparer comparer) {
    std::size_t left = begin;
    std::size_t right = middle;
    std::size_t out = begin;
    while (left < middle && right < end) {
        if (comparer(elementOf(from[right]), elementOf(from[left])) < 0)
            to[out++] = std::move(from[right++]);
        else
            to[out++] = std::move(from[left++]);
    }
    while (left < middle)
        to[out++] = std::move(from[left++]);
    while (right < end)
        to[out++] = std::move(from[right++]);
}

template <class T> void mergeSort(std::vector<T>& list, ElementComparer comparer) {
    const std::size_t n = list.size();
    if (n < 2)
        return;
    std::vector<T> buffer(n);
    // Run lengths double each pass. Five elements take three passes, with runs of 1, 2 and 4.
    for (std::size_t run = 1; run < n; run *= 2) {
        for (std::size_t begin = 0; begin < n; begin += 2 * run) {
            // Clamping handles the tail: a run without a partner gets middle equal to end and is
            // moved over unchanged.
            const std::size_t middle = std::min(begin + run, n);
            const std::size_t end = std::min(begin + 2 * run, n);
            mergeRuns(list, buffer, begin, middle, end, comparer);
        }
        // The pass has moved each element into buffer, so the swap is needed even when the order
        // did not change; list would otherwise keep emptied pointers.
        list.swap(buffer);
    }
}

// Positions are compared as 64-bit differences, so far-off coordinates cannot overflow.
long long difference(int a, int b) {
    return static_cast<long long>(a) - b;
}

// Reduces to -1, 0 or 1, since casting a large 64-bit difference to int could lose its sign.
int sign(long long value) {
    return (value > 0) - (value < 0);
}

} // namespace

int textElementCharComparer(const TextElement* a, const TextElement* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    if (a->top != b->top)
        return sign(difference(a->top, b->top));
    return sign(difference(a->left, b->left));
}

int textElementStrictLeftComparer(const TextElement* a, const TextElement* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    return sign(difference(a->left, b->left));
}

int textElementColumnComparer(const TextElement* a, const TextElement* b) {
    if (a == nullptr || b == nullptr || a == b)
        return 0;
    if (a->value() == b->value() && a->top == b->top && a->left == b->left)
        return 0;

    if (a->headerElement != nullptr && a->headerElement == b->headerElement) {
        long long rows = difference(a->top, b->top);
        const bool overlapVertically = a->bottom() > b->top && b->bottom() > a->top;
        // Slightly shifted cells count as one row: spans 100 to 110 and 108 to 118 overlap, so
        // left decides.
        if (rows != 0 && overlapVertically)
            rows = 0;
        return sign(rows != 0 ? rows : difference(a->left, b->left));
    }

    long long columns = difference(a->left, b->left);
    const long long rows = difference(a->top, b->top);
    const bool overlapHorizontally = a->right() > b->left && b->right() > a->left;
    // With a at top 100, height 10, and b at top 88, the gap 12 exceeds 5; if they overlap
    // sideways, b comes first even when a starts further left.
    if (columns != 0 && overlapHorizontally && std::abs(rows) > a->height / 2)
        columns = 0; // stacked in one column
    if (columns != 0)
        return sign(columns);
    // Tops one unit apart count as level.
    return std::abs(rows) > 1 ? sign(rows) : 0;
}

void sortElements(std::vector<std::unique_ptr<TextElement>>& list, ElementComparer comparer) {
    mergeSort(list, comparer);
}

void sortElements(std::vector<TextElement*>& list, ElementComparer comparer) {
    mergeSort(list, comparer);
}

} // namespace kelvrik

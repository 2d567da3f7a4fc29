/*
 * Creates elements and rows that the table owns; pointers handed out stay valid as the lists grow,
 * because each object has its own heap allocation.
 */
#include "complete_table.h"

#include "conversion_context.h"

namespace kelvrik {

TextElement* CompleteTable::makeElement(const QString& value, int top, int left, int height,
                                        int width) {
    m_madeUpElements.push_back(
        std::make_unique<TextElement>(m_context.dates, value, top, left, height, width));
    return m_madeUpElements.back().get();
}

Line* CompleteTable::makeRow() {
    m_rows.push_back(std::make_unique<Line>());
    return m_rows.back().get();
}

} // namespace kelvrik

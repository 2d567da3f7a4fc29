#pragma once

#include "conversion_context.h"
#include "date_helper.h"
#include "page.h"
#include "qt_printers.h"
#include "regional.h"
#include "text_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kelvrik;

namespace PdfTest {

// The year of the clock every test runs with, so that two-digit years read the same any day.
inline constexpr int kThisYear = 2020;

// US English regional settings, a fixed clock and a conversion context of the test's own, with
// the date state of a fresh start and dots read as separators. What the test made goes with the
// context.
class RegionalState : public testing::Test {
protected:
    RegionalState() {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(kThisYear);
        DateHelper::considerDotAsSeparator(m_context.dates, true);
    }
    ~RegionalState() override {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(0);
    }

    // An element of the page's joined texts, read with the test's date state.
    TextElement* addText(Page& page, const QString& value, int top, int left, int height,
                         int width) {
        page.texts.push_back(
            std::make_unique<TextElement>(m_context.dates, value, top, left, height, width));
        return page.texts.back().get();
    }

    // A raw piece as an engine delivers it.
    TextElement* addPiece(Page& page, const QString& value, int top, int left, int height,
                          int width) {
        page.chars.push_back(
            std::make_unique<TextElement>(m_context.dates, value, top, left, height, width));
        return page.chars.back().get();
    }

    ConversionContext m_context;
};

// The same for parameterised tests.
template <class Case>
class RegionalStateWithParam : public RegionalState, public testing::WithParamInterface<Case> {};

template <class Case> std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

inline QString text(const char16_t* value) {
    return value ? QString::fromUtf16(value) : QString();
}

inline QStringList valuesOf(const std::vector<std::unique_ptr<TextElement>>& elements) {
    QStringList values;
    for (const std::unique_ptr<TextElement>& element : elements)
        values.append(element->value());
    return values;
}

} // namespace PdfTest

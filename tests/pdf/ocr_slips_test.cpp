// Repairs of slips in a text layer made by OCR.

#include "day_number.h"
#include "ocr_slips.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// One reading of a text, with the repair expected for it.
struct SlipCase {
    const char* name;
    const char16_t* text;
    // A date whose slash was read as 1 is repaired only with this set, as 07107 could otherwise be
    // a plain number.
    bool startsRow;
    const char16_t* expected; // nullptr: left as it is
};

void PrintTo(const SlipCase& c, std::ostream* os) {
    *os << c.name;
}

class OcrSlipRepair : public PdfTest::RegionalStateWithParam<SlipCase> {};

TEST_P(OcrSlipRepair, RepairsOnlyWhereTheReadingIsSure) {
    const SlipCase& c = GetParam();
    // The period decides doubtful dates: 07107 becomes 07/07, which lies in July, while 12115
    // would be 12/15 and is left alone.
    const StatementPeriod july{DayNumber::fromDate(QDate(2021, 7, 1)),
                               DayNumber::fromDate(QDate(2021, 7, 31))};
    const std::optional<QString> repaired =
        OcrSlips::repaired(m_context.dates, PdfTest::text(c.text), july, c.startsRow);
    // No value means there is nothing to repair, so 105.00 yields nullopt and not a copy of
    // itself.
    if (c.expected)
        EXPECT_EQ(repaired, std::optional<QString>(PdfTest::text(c.expected)));
    else
        EXPECT_EQ(repaired, std::nullopt);
}

// 21 /07 is accepted day first although the regional settings are US English. Letters turn into
// digits only beside real ones: 1O5.00 is repaired, lO.OO has no digit and stays.
const SlipCase kSlipCases[] = {
    {"SlashReadAsOne", u"07107", true, u"07/07"},
    {"SlashReadAsOneOutsideThePeriod", u"12115", true, nullptr},
    {"SlashReadAsOneNotStartingARow", u"07107", false, nullptr},
    {"BlanksAroundTheSeparator", u"21 /07", true, u"21/07"},
    {"BlanksAroundADateOutsideThePeriod", u"03 /15", true, nullptr},
    {"BlanksAroundTheSeparatorMonthFirst", u"07 /21", true, u"07/21"},
    {"BlanksInAFullDate", u"07 / 21 / 2021", false, u"07/21/2021"},
    {"LetterOInAnAmount", u"1O5.00", false, u"105.00"},
    {"LetterLInAnAmountWithThousands", u"l,2O5.50", false, u"1,205.50"},
    {"ReadAmountStays", u"105.00", false, nullptr},
    {"WordStays", u"Oct", false, nullptr},
    {"LettersOnlyStay", u"lO.OO", false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Texts, OcrSlipRepair, testing::ValuesIn(kSlipCases),
                         PdfTest::caseName<SlipCase>);

} // namespace

/*
 * Pins the conversion between Qt dates and day numbers held as doubles, where the whole part
 * counts days and the fraction is the time of day. A table checks dates in both directions, and
 * two plain tests cover the missing date and a date with a time.
 */
#include "day_number.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

struct DayCase {
    const char* name;
    QDate date;
    double dayNumber;
};

class DayNumberTest : public testing::TestWithParam<DayCase> {};

TEST_P(DayNumberTest, ConvertsBothWays) {
    const DayCase& c = GetParam();
    EXPECT_EQ(DayNumber::fromDate(c.date), c.dayNumber);
    EXPECT_EQ(DayNumber::toDate(c.dayNumber), c.date);
    EXPECT_EQ(DayNumber::toDate(c.dayNumber + 0.5), c.date) << "the fraction is a time of day";
}

INSTANTIATE_TEST_SUITE_P(Days, DayNumberTest,
                         testing::Values(DayCase{"DayBeforeEpoch", QDate(1899, 12, 29), -1},
                                         DayCase{"Y2K", QDate(2000, 1, 1), 36526},
                                         DayCase{"LeapDay", QDate(2020, 2, 29), 43890},
                                         DayCase{"Jan2018", QDate(2018, 1, 31), 43131}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Day 0 would be 1899-12-30, the day after the -1 row, but toDate gives no valid date for it.
// 1e300 lies beyond what a QDate can hold.
TEST(DayNumber, NoDateIsZeroAndInvalid) {
    EXPECT_EQ(DayNumber::fromDate(QDate()), DayNumber::kNoDate);
    EXPECT_FALSE(DayNumber::toDate(0).isValid());
    EXPECT_FALSE(DayNumber::toDate(1e300).isValid());
}

TEST(DayNumber, TimeOfDayRoundTrips) {
    const QDateTime oneOClock(QDate(2018, 3, 15), QTime(13, 0));
    const double n = DayNumber::fromDateTime(oneOClock);
    EXPECT_DOUBLE_EQ(n, 43174 + 13.0 / 24.0);
    EXPECT_EQ(DayNumber::toDateTime(n), oneOClock);
}

} // namespace

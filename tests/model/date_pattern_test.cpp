/*
 * Checks formatDatePattern against a table of dates, patterns and expected texts. Each row becomes
 * one parameterized test named by its first field, so a new case needs only a new row. The rows
 * cover runs of letters, both kinds of quotes, characters copied as they stand, and edges such as
 * a quote left open, an empty pattern and a year below 1000.
 */
#include "date_pattern.h"

#include "model_fixture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

struct PatternRow {
    const char* name;
    QDate date;
    const char* pattern;
    const char* expected;
};

class DatePattern : public ::testing::TestWithParam<PatternRow> {};

TEST_P(DatePattern, FormatsRunsOfLettersAndCopiesLiterals) {
    const PatternRow& row = GetParam();
    EXPECT_EQ(formatDatePattern(row.date, QString::fromUtf8(row.pattern)),
              QString::fromUtf8(row.expected));
}

const QDate kJan31(2018, 1, 31); // a Wednesday
const QDate kMar5(2007, 3, 5);   // a Monday

// The length of a run picks the form: for 5 March 2007, M gives 3, MM gives 03, MMM gives Mar and
// MMMM gives March.
const PatternRow kPatternRows[] = {
    {"us_default", kJan31, R"(MM"/"DD"/"YYYY)", "01/31/2018"},
    {"apostrophe_literal", kJan31, R"(MM"/"DD"'"YYYY)", "01/31'2018"},
    {"iso", kJan31, R"(YYYY"-"MM"-"DD)", "2018-01-31"},
    {"padded_day_and_month", kMar5, R"(DD"/"MM"/"YYYY)", "05/03/2007"},
    {"single_letters_unpadded", kMar5, R"(D"."M"."YY)", "5.3.07"},
    {"lower_case_letters", kMar5, R"(dd"/"mm"/"yyyy)", "05/03/2007"},
    {"one_y_is_two_digits", kMar5, "Y", "07"},
    {"three_y_are_four_digits", kMar5, "YYY", "2007"},
    {"month_names", kMar5, R"(MMM" "MMMM)", "Mar March"},
    {"day_names", kJan31, R"(DDD" "DDDD)", "Wed Wednesday"},
    {"letters_inside_quotes", kMar5, R"("Day "D)", "Day 5"},
    {"single_quotes_are_quotes", kMar5, "'Y:'YYYY", "Y:2007"},
    {"unquoted_other_characters", kMar5, "DD/MM", "05/03"},
    {"unclosed_quote_runs_to_end", kMar5, R"(D"/M)", "5/M"},
    {"small_year_padded", QDate(33, 7, 4), "YYYY", "0033"},
    {"empty_pattern", kMar5, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Model, DatePattern, ::testing::ValuesIn(kPatternRows),
                         rowName<PatternRow>);

} // namespace

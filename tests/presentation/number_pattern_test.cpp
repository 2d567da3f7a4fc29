/*
 * Checks number formatting by pattern, mostly through a table of value, pattern, decimal separator
 * and expected text that one parameterized test runs through row by row. Those rows pass both
 * separators explicitly, so the regional setting plays no part in them. The last test leaves the
 * separators out of the call and switches the regional decimal separator instead, so the same
 * pattern has to follow the setting.
 */
#include "number_pattern.h"

#include "presentation_fixture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kelvrik;

namespace {

// The separator and the texts are UTF-16 literals, so the table stays plain constant data and
// QString objects are made only when a case runs or is printed.
struct PatternCase {
    const char* name;
    double value;
    const char16_t* pattern;
    char16_t decimalSeparator;
    const char16_t* expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The pattern
// becomes a QString first so that it is written as text through the QString printer.
void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << c.name << ": " << c.value << " with ";
    PrintTo(QString::fromUtf16(c.pattern), os);
}

class NumberPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(NumberPattern, WritesTheValueAsThePatternSays) {
    const PatternCase& c = GetParam();
    const QChar decimal(c.decimalSeparator);
    // A row names only the decimal separator. The thousands separator is derived from it, so a
    // comma row such as 1234567.5 groups with dots and gives 1.234.567,50.
    EXPECT_EQ(formatNumberPattern(c.value, QString::fromUtf16(c.pattern), decimal,
                                  thousandsSeparatorFor(decimal)),
              QString::fromUtf16(c.expected));
}

// Neither value has digits to print. The table expects both to come out as 0.00, and negative
// infinity without its sign.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const PatternCase kPatternCases[] = {
    // The view's amount pattern.
    {"grouped_thousands", 1234.5, u",0.00;-,0.00", u'.', u"1,234.50"},
    {"grouped_millions", 1234567.891, u",0.00;-,0.00", u'.', u"1,234,567.89"},
    {"negative_section", -1234.5, u",0.00;-,0.00", u'.', u"-1,234.50"},
    {"exactly_three_digits", 999, u",0.00;-,0.00", u'.', u"999.00"},
    {"zero", 0, u",0.00;-,0.00", u'.', u"0.00"},
    {"negative_zero", -0.0, u",0.00;-,0.00", u'.', u"0.00"},
    {"below_one_keeps_integer_digit", 0.5, u",0.00;-,0.00", u'.', u"0.50"},
    {"negative_rounding_to_zero_has_no_sign", -0.004, u",0.00;-,0.00", u'.', u"0.00"},
    {"half_cent_rounds_away_from_zero", -0.005, u",0.00;-,0.00", u'.', u"-0.01"},
    {"rounds_as_the_value_reads", 1.005, u",0.00;-,0.00", u'.', u"1.01"},
    {"rounds_as_the_value_reads_2", 2.675, u",0.00;-,0.00", u'.', u"2.68"},
    {"sum_with_binary_noise", 0.1 + 0.2, u",0.00;-,0.00", u'.', u"0.30"},
    {"carry_reaches_new_group", 999.995, u",0.00;-,0.00", u'.', u"1,000.00"},
    {"carry_reaches_new_digit", 9.995, u"0.00", u'.', u"10.00"},
    {"decimal_comma_groups_with_dots", 1234567.5, u",0.00;-,0.00", u',', u"1.234.567,50"},
    {"decimal_comma_negative", -20, u",0.00;-,0.00", u',', u"-20,00"},
    {"huge_value", 1e20, u",0.00;-,0.00", u'.', u"100,000,000,000,000,000,000.00"},
    {"tiny_value", 1e-20, u",0.00;-,0.00", u'.', u"0.00"},
    {"undefined_value", kNaN, u",0.00;-,0.00", u'.', u"0.00"},
    {"infinite_value", -kInfinity, u",0.00;-,0.00", u'.', u"0.00"},
    // The output's amount pattern: no grouping.
    {"output_amount", 1234.5, u"0.00;-0.00", u'.', u"1234.50"},
    {"output_amount_negative", -1234567.5, u"0.00;-0.00", u',', u"-1234567,50"},
    // Price and quantity patterns.
    {"six_decimals_grouped", 1234.5678901, u",0.000000;-,0.000000", u'.', u"1,234.567890"},
    {"six_decimals_rounded_up", 0.0000005, u"0.000000;-0.000000", u'.', u"0.000001"},
    {"six_decimals_negative", -12.25, u"0.000000;-0.000000", u'.', u"-12.250000"},
    // Other pattern forms.
    {"one_section_negative_gets_sign", -3, u"0.00", u'.', u"-3.00"},
    {"empty_negative_section_uses_first", -3, u"0.00;", u'.', u"-3.00"},
    {"negative_section_with_own_text", -3, u"0.00;(0.00)", u'.', u"(3.00)"},
    {"zero_section", 0.001, u"0.00;-0.00;\"nil\"", u'.', u"nil"},
    {"optional_decimals_dropped", 2, u"0.##", u'.', u"2"},
    {"optional_decimals_kept", 1.5, u"0.##", u'.', u"1.5"},
    {"no_integer_digit_required", 0.5, u"#.##", u'.', u".5"},
    {"padded_integer", 7, u"000", u'.', u"007"},
    {"no_decimals_rounds", 2.5, u"0", u'.', u"3"},
    {"hash_grouping", 1234, u"#,##0.00", u'.', u"1,234.00"},
    {"quoted_prefix", 5, u"\"$\"0.00", u'.', u"$5.00"},
    {"quoted_suffix", 5, u"0.00\" USD\"", u'.', u"5.00 USD"},
    {"quoted_semicolon_is_text", -5, u"0.00\";\"", u'.', u"-5.00;"},
    {"plain_text_around", 5, u"[0.00]", u'.', u"[5.00]"},
    {"empty_pattern_general_form", 1234.5, u"", u',', u"1234,5"},
};

// GoogleTest needs the generated names to be unique within the suite, so a new row needs a name of
// its own.
INSTANTIATE_TEST_SUITE_P(Presentation, NumberPattern, ::testing::ValuesIn(kPatternCases),
                         caseName<PatternCase>);

TEST(ThousandsSeparator, DiffersFromTheDecimalSeparator) {
    EXPECT_EQ(thousandsSeparatorFor(u'.'), QChar(u','));
    EXPECT_EQ(thousandsSeparatorFor(u','), QChar(u'.'));
}

class RegionalNumberPattern : public PresentationTest {};

// Both settings are tried in one test, so a separator remembered from the first call would make
// the second expectation fail.
TEST_F(RegionalNumberPattern, TakesTheSeparatorsFromTheRegionalSettings) {
    useDecimalSeparator(u',');
    EXPECT_EQ(formatNumberPattern(-1234.5, QStringLiteral(",0.00;-,0.00")),
              QStringLiteral("-1.234,50"));
    useDecimalSeparator(u'.');
    EXPECT_EQ(formatNumberPattern(-1234.5, QStringLiteral(",0.00;-,0.00")),
              QStringLiteral("-1,234.50"));
}

} // namespace

/*
 * Pins down how rows of the form "pattern=output" rewrite a text, and how a list of such rows is
 * tidied and extended. The table of MapRow values feeds one parameterised test that calls mapValue
 * with the text, the rules and a default. The two tests at the end change a list in place through
 * mappingCleanup and offerPatterns. Together they fix the life of a row: it is offered with an
 * empty output, has no effect while incomplete, and is dropped by the cleanup if it stays so.
 */
#include "mapping_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

struct MapRow {
    const char* name;
    QStringList rules;
    const char* text;
    const char* defaultValue; // nullptr: the text itself
    const char* expected;
};

class MapValueTest : public testing::TestWithParam<MapRow> {};

TEST_P(MapValueTest, AppliesTheFirstMatchingRule) {
    const MapRow& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    // A null pointer and an empty string differ here: null passes the text itself as the default,
    // while "" passes a default that is really empty, as in PositionsAppliedToTheDefault.
    const QString defaultValue = row.defaultValue ? QString::fromUtf8(row.defaultValue) : text;
    EXPECT_EQ(MappingRules::mapValue(text, row.rules, defaultValue),
              QString::fromUtf8(row.expected));
}

// A star widens the replaced part to that end of the text. "*PAYPAL" in "X PAYPAL Y" replaces "X
// PAYPAL" and leaves " Y", giving "PayPal Y". "AMAZON*" in "PAYPAL AMAZON MKTP" replaces from
// AMAZON to the end, giving "PAYPAL Amazon".
INSTANTIATE_TEST_SUITE_P(
    Forms, MapValueTest,
    testing::Values(
        MapRow{"StarAtEndKeepsTheStart", {"AMAZON*=Amazon"}, "AMAZON MKTP US", nullptr, "Amazon"},
        MapRow{"StarAtEndFoundInside",
               {"AMAZON*=Amazon"},
               "PAYPAL AMAZON MKTP",
               nullptr,
               "PAYPAL Amazon"},
        MapRow{"StarAtStartKeepsTheEnd",
               {"*PAYPAL=PayPal"},
               "PAYPAL *SHOP1",
               nullptr,
               "PayPal *SHOP1"},
        MapRow{"StarAtStartFoundInside", {"*PAYPAL=PayPal"}, "X PAYPAL Y", nullptr, "PayPal Y"},
        MapRow{"StarsOnBothSidesAnyCase",
               {"*SHELL*=Shell Oil"},
               "my shell station",
               nullptr,
               "Shell Oil"},
        MapRow{"PlainReplacesOnlyTheMatch",
               {"WALMART=Walmart Inc"},
               "WALMART #123",
               nullptr,
               "Walmart Inc #123"},
        MapRow{"PlainIgnoresCase", {"walmart=WM"}, "Walmart #1", nullptr, "WM #1"},
        MapRow{"StarAloneMatchesEverything", {"*=Anyone", "X=Never"}, "", nullptr, "Anyone"},
        MapRow{"UpperRowWins", {"SHELL*=First", "*SHELL*=Second"}, "SHELL 1", nullptr, "First"},
        MapRow{"IncompleteRulesAreSkipped",
               {"SHELL=", "=Output", "*SHELL*=Kept"},
               "SHELL",
               nullptr,
               "Kept"},
        MapRow{"PatternBlanksTrimmed", {" *SHELL* =Shell"}, "SHELL", nullptr, "Shell"},
        MapRow{"NoMatchGivesTheDefault", {"*SHELL*=Shell"}, "BP", "Fuel", "Fuel"},
        // Positions found in the text are applied to the default (payee → category rules).
        MapRow{"PositionsAppliedToTheDefault", {"SHELL*=Auto"}, "SHELL 1", "", "Auto"},
        MapRow{"BothStarsGiveTheOutputOverADefault",
               {"*SHELL*=Auto:Fuel"},
               "SHELL 1",
               "Groceries",
               "Auto:Fuel"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A row needs text on both sides of the equals sign. "  =E" goes because a pattern of blanks
// counts as empty, and "H" because it has no equals sign. The remaining rows keep their order.
TEST(MappingRules, CleanupDropsIncompleteRules) {
    QStringList rules{"A=B", "C=", "=D", "  =E", "F=G", "H"};
    MappingRules::mappingCleanup(rules);
    EXPECT_EQ(rules, (QStringList{"A=B", "F=G"}));
}

// "SHELL" is already there as "Shell", and "amazon" repeats "Amazon", whose spelling came first
// and stays. New rows are appended with nothing after the equals sign.
TEST(MappingRules, OfferedPatternsAreNewAndUniqueIgnoringCase) {
    QStringList rules{"Shell=Shell Oil"};
    MappingRules::offerPatterns(rules, {"SHELL", "Amazon", "amazon", "Bp"});
    EXPECT_EQ(rules, (QStringList{"Shell=Shell Oil", "Amazon=", "Bp="}));
}

} // namespace

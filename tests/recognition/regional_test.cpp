/*
 * Checks that separators and month names follow the locale they are read from, and that the
 * current settings can be replaced and reset.
 */
#include "regional.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

TEST(Regional, ReadsSeparatorsAndMonthsFromALocale) {
    const Regional german = Regional::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.decimalSeparator, u',');
    EXPECT_EQ(german.dateSeparator, u'.');
    // Stops the test before an index could run past a short list.
    ASSERT_EQ(german.longMonthNames.size(), 12);
    EXPECT_EQ(german.longMonthNames[2], QString::fromUtf8("März"));

    const Regional us = Regional::usEnglish();
    EXPECT_EQ(us.decimalSeparator, u'.');
    EXPECT_EQ(us.dateSeparator, u'/');
    EXPECT_TRUE(us.shortDatePattern.startsWith(u'M'));
    EXPECT_EQ(us.shortMonthNames[8], QStringLiteral("Sep"));
}

TEST(Regional, CurrentCanBeReplacedAndReset) {
    Regional custom = Regional::usEnglish();
    custom.decimalSeparator = u',';
    Regional::setCurrent(custom);
    EXPECT_EQ(Regional::current().decimalSeparator, u',');
    Regional::resetToSystem();
    // The names depend on the machine, so just their number is checked.
    EXPECT_EQ(Regional::current().longMonthNames.size(), 12);
}

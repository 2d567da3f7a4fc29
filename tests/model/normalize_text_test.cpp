/*
 * Checks that normalizeText turns bullets and middle dots into hyphens and a left quote into an
 * apostrophe, but keeps U+2019.
 */
#include "normalize_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

TEST(NormalizeText, ReplacesDotsBulletsAndLeftQuote) {
    EXPECT_EQ(normalizeText(QString::fromUtf8("Shop\u2022Mart \u00b7 \u2018x\u2019")),
              QString::fromUtf8("Shop-Mart - 'x\u2019"));
    EXPECT_EQ(normalizeText(QString()), QString());
    EXPECT_EQ(normalizeText(QStringLiteral("plain")), QStringLiteral("plain"));
}

/*
 * Feeds one list of awkward texts, from empty and very long ones to broken UTF-16, through the
 * matching, date and memo functions. Hardly any exact results are fixed; the checks ask for what
 * must hold whatever the text, such as an index within range, outputs cleared on failure or two
 * functions agreeing. Some calls merely have to return. A test uses one ConversionContext for its
 * whole loop, so date state set by one text is still there for the next.
 */
#include "conversion_context.h"
#include "date_helper.h"
#include "match_helper.h"
#include "parser_commons.h"

#include "day_number.h"
#include "qt_printers.h"
#include "regional.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvrik;

namespace {

// The piece must not be empty, or the loop would not end. The cut can fall inside a piece: "15 MAR
// " repeated to 10000 characters ends in "15 M".
QString repeated(const QString& piece, qsizetype length) {
    QString result;
    while (result.size() < length)
        result += piece;
    return result.left(length);
}

// The first character is a NUL, which QString keeps because it stores its length.
QString controlCharacters() {
    QString result;
    for (char16_t c = 0; c < 0x20; ++c)
        result += QChar(c);
    return result + QStringLiteral("15 MAR\x7f 2018");
}

// None of the three surrogates has its partner beside it, so the text is not valid UTF-16.
QString loneSurrogates() {
    return QString(QChar(0xD800)) + QStringLiteral("15/03/2018") + QChar(0xDFFF) +
           QStringLiteral(" CHECK ") + QChar(0xDC00) + QStringLiteral("12");
}

// Texts no statement should contain, and some that look almost like dates or memos.
QStringList awkwardTexts() {
    return {
        QString(),
        QStringLiteral(" "),
        QString(10000, QChar(u'A')),
        repeated(QStringLiteral("15 MAR "), 10000),
        repeated(QStringLiteral("12:34:56 "), 10000),
        repeated(QStringLiteral("1/"), 10000),
        repeated(QStringLiteral(", "), 10000),
        repeated(QStringLiteral("\"\","), 10000),
        repeated(QStringLiteral("POS PURCHASE 1-2/3 "), 10000),
        repeated(QStringLiteral("CHECK "), 10000),
        controlCharacters(),
        loneSurrogates(),
        QString::fromUtf16(
            u"\u0661\u0665/\u0660\u0663/\u0662\u0660\u0661\u0668 \u0634\u064a\u0643"),
        QString::fromUtf16(u"2018\u5e743\u670815\u65e5 \u652f\u6255"),
        QString::fromUtf16(u"15 \u043c\u0430\u0440\u0442\u0430 2018 \u0427\u0415\u041a 5"),
        QString::fromUtf16(u"\U0001F600 15/03/2018 \U0001F600"),
        QStringLiteral("\"unterminated, \"\"quote"),
        QStringLiteral("#$%^&*()_+:;<>?/.,'~`|\\"),
        QStringLiteral("FROM TO THROUGH THRU - AU"),
    };
}

class TextRobustness : public testing::Test {
protected:
    TextRobustness() {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(2020);
    }
    ~TextRobustness() override { DateHelper::setTodayYearForTesting(0); }

    // The date state of a fresh start, the test's own.
    ConversionContext m_context;
};

// The whole part of a date is the day and the fraction the time, so 13/24 is one in the afternoon.
// That fraction has no exact binary form, hence the tolerance. Zero or less means no date.
bool isNoDateOrOnePm(double date) {
    if (date <= 0)
        return true;
    return std::abs((date - std::floor(date)) - 13.0 / 24.0) < 1e-9;
}

TEST_F(TextRobustness, MatchHelperTakesAnyText) {
    for (const QString& value : awkwardTexts()) {
        // Names the text in a failure message, cut short because some texts have 10000 characters.
        SCOPED_TRACE(value.left(40).toStdString());
        // An exact match against a single entry must say the same as comparing the normalised
        // value by hand.
        EXPECT_EQ(MatchHelper::match(value, QStringLiteral("\"DATE\""), true, false),
                  MatchHelper::normalizeValue(value) == QStringLiteral("DATE"));
        MatchHelper::match(value, value, false, true, value);
        QStringList taken;
        // The text serves as both titles, as keywords, as extra value and as negative list, so -1,
        // 0 and 1 are all acceptable. The taken list must agree with the index: one entry after a
        // hit, none after a miss.
        const int index =
            MatchHelper::matchList({value, value}, value, false, false, value, &taken, value);
        EXPECT_GE(index, -1);
        EXPECT_LE(index, 1);
        EXPECT_EQ(taken.size(), index >= 0 ? 1 : 0);
    }
}

TEST_F(TextRobustness, DateHelperTakesAnyText) {
    for (const QString& value : awkwardTexts()) {
        SCOPED_TRACE(value.left(40).toStdString());
        // Starting at -1 shows whether a failed conversion really resets the output to 0.
        double date = -1;
        const bool converted = DateHelper::convertDate(m_context.dates, value, date, value, 0);
        EXPECT_TRUE(converted || date == 0.0);
        EXPECT_TRUE(isNoDateOrOnePm(date));
        // Both calls use the same date state, so their answers must agree.
        EXPECT_EQ(DateHelper::isDate(m_context.dates, value),
                  DateHelper::convertDate(m_context.dates, value, date, 0));

        // Again -1, so that outputs left untouched on failure are noticed.
        double d1 = -1;
        double d2 = -1;
        if (!DateHelper::findDateRange(m_context.dates, value, d1, d2)) {
            EXPECT_EQ(d1, 0.0);
            EXPECT_EQ(d2, 0.0);
        }
        DateHelper::findDate(m_context.dates, value, d1);
        EXPECT_TRUE(isNoDateOrOnePm(d1));

        QString first;
        QString second;
        if (!DateHelper::twoDatesTogether(m_context.dates, value, first, second)) {
            EXPECT_TRUE(first.isEmpty() && second.isEmpty());
        }

        // 0 stands for no month found.
        const int month = DateHelper::locateMonth(value);
        EXPECT_GE(month, 0);
        EXPECT_LE(month, 12);
        DateHelper::monthToEnglish(value);
        EXPECT_GE(DateHelper::getDateFormatIndex(m_context.dates, value), -1);
        EXPECT_FALSE(DateHelper::normalizeDateFormat(value).contains(QStringLiteral("\"\"\"")));
        // Whatever text is offered as a format, the preferred one must still be among the defaults
        // afterwards.
        DateHelper::setPreferredDateFormat(m_context.dates, value);
        EXPECT_TRUE(DateHelper::getDefaultDateFormats().contains(
            DateHelper::preferredDateFormat(m_context.dates)));
    }
}

TEST_F(TextRobustness, ParserCommonsTakesAnyText) {
    for (const QString& value : awkwardTexts()) {
        SCOPED_TRACE(value.left(40).toStdString());
        const QString payee = ParserCommons::extractPayee(m_context.dates, value);
        // Thanks to the fallbacks, a payee is empty only if the memo was.
        EXPECT_EQ(payee.isEmpty(), value.isEmpty());

        const QString stripped = ParserCommons::stripPaymentPhrases(m_context.dates, value);
        EXPECT_FALSE(stripped.contains(u'#'));

        const QString number = ParserCommons::findCheckNumber(value);
        if (!number.isEmpty()) {
            bool ok = false;
            // The conversion fills ok, so it has to run before ok is tested.
            EXPECT_NE(number.toInt(&ok), 0);
            EXPECT_TRUE(ok);
        }
        ParserCommons::cleanCheckNumber(value);

        const QString words = ParserCommons::removeDigitsAndSeparators(value);
        // QChar::isDigit also accepts digits of other scripts, which are kept, so the check is
        // limited to ASCII.
        for (const QChar c : words)
            EXPECT_FALSE(c.isDigit() && c.unicode() < 0x80);
        EXPECT_EQ(ParserCommons::normalizeText(value).size(), value.size());
    }
}

} // namespace

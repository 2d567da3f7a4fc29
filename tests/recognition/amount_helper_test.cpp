/*
 * Checks how amount texts become numbers, mostly through tables whose rows each become a test of
 * their own. A row passes through parseAmount, which fills in a value and reports success, or
 * through cleanAmountText, which shows the text after its marks and separators have been
 * normalised. The tests below the tables cover length limits, remembered answers and damaged
 * input. The decimal separator comes from the shared Regional settings, so a test must set it
 * before it reads a text, and the fixture puts US English back afterwards.
 */
#include "amount_helper.h"

#include "qt_printers.h"
#include "regional.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvrik;

namespace {

// Lenient reading skips words around the number, strict reading refuses them: "FEE 12.00" gives 12
// in the first mode and no amount in the second. Currency marks and credit or debit markers belong
// to the amount in both.
enum class Mode { Lenient, Strict };

// One amount text read with one decimal separator in one mode.
struct AmountCase {
    const char* name;
    const char16_t* text;
    char16_t separator;
    Mode mode;
    // When this is false, value is not looked at: the test then expects exactly 0 whatever the row
    // holds there.
    bool isAmount;
    double value; // expected when isAmount
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as AmountCase. The cast to char suits the separators of the table, a dot and a
// comma, which are both ASCII.
void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(QString::fromUtf16(c.text), os);
    *os << " with separator '" << static_cast<char>(c.separator) << "'"
        << (c.mode == Mode::Strict ? " strict" : " lenient");
}

// The row's name becomes part of the test's name. GoogleTest therefore needs it to be unique
// within its table and made of ASCII letters, digits and underscores only.
template <class Case> std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

// Starts from US English each time rather than from the current settings, so nothing but the
// separator can differ between two calls.
void useDecimalSeparator(QChar separator) {
    Regional regional = Regional::usEnglish();
    regional.decimalSeparator = separator;
    Regional::setCurrent(regional);
}

// Has no GoogleTest base, so that it can be combined with both TestWithParam and Test without a
// second testing::Test in the same class. The separator is a dot until a test chooses another one.
class RegionalFixture {
protected:
    RegionalFixture() { useDecimalSeparator(u'.'); }
    ~RegionalFixture() { Regional::setCurrent(Regional::usEnglish()); }
};

constexpr Mode L = Mode::Lenient;
constexpr Mode S = Mode::Strict;

// Three digits after a single comma are the doubtful case: "1,234" is 1234 where the dot is the
// decimal separator and 1.234 where the comma is. Any other number of digits makes the comma a
// decimal one, as in "12,5" or "1,2345". When both signs occur, the later one is the decimal sign
// under either setting. CR, DR, DB, D and OD all turn the amount negative, while a lone C keeps
// the sign. The upper limit lies between 999999999999.99, which passes, and 999999999999.991,
// which does not; negative amounts have no such limit.
const AmountCase amountCases[] = {
    // Grouping and decimal separators
    {"ThousandsCommaDecimalDot", u"1,234.56", u'.', L, true, 1234.56},
    {"ThousandsDotDecimalComma", u"1.234,56", u'.', L, true, 1234.56},
    {"ThousandsSpaceDecimalComma", u"1 234,56", u'.', L, true, 1234.56},
    {"ThousandsNoBreakSpaceDecimalComma", u"1\u00A0234,56", u'.', L, true, 1234.56},
    {"ThousandsApostrophe", u"1'234.50", u'.', L, true, 1234.5},
    {"OneDecimalAfterComma", u"12,5", u'.', L, true, 12.5},
    {"FourDecimalsAfterComma", u"1,2345", u'.', L, true, 1.2345},
    {"CommaThreeDigitsGroupsOnDotSystem", u"1,234", u'.', L, true, 1234},
    {"CommaThreeDigitsIsDecimalOnCommaSystem", u"1,234", u',', L, true, 1.234},
    {"TwoCommaGroupsOnDotSystem", u"1,234,567", u'.', L, true, 1234567},
    {"TwoCommaGroupsRefusedOnCommaSystem", u"1,234,567", u',', L, false, 0},
    {"ThousandsCommaDecimalDotOnCommaSystem", u"1,234.56", u',', L, true, 1234.56},
    {"ThousandsDotDecimalCommaOnCommaSystem", u"1.234,56", u',', L, true, 1234.56},
    {"OneDecimalAfterCommaOnCommaSystem", u"12,5", u',', L, true, 12.5},
    {"PlainDecimalOnCommaSystem", u"12.50", u',', S, true, 12.5},
    {"SpaceAfterCommaFallsToCommaRule", u"1,50 3", u'.', L, true, 1.503},
    {"SeveralDots", u"1.234.56", u'.', L, false, 0},
    {"SeveralDotsOnCommaSystem", u"1.234.56", u',', L, false, 0},

    // Currency marks
    {"EuroSign", u"\u20AC12,50", u'.', L, true, 12.5},
    {"EuroSignReadAsWindows1252", u"\u00E2\u201A\u00AC12,50", u'.', L, true, 12.5},
    {"CurrencyCodeBefore", u"USD 1,234.00", u'.', S, true, 1234},
    {"CurrencyCodeLowerCase", u"eur 7,25", u'.', S, true, 7.25},
    {"PoundSign", u"\u00A312.00", u'.', S, true, 12},
    {"DollarBeforeMinus", u"$-12.00", u'.', L, true, -12},
    {"PointOfSalePrefix", u"POS 12.00", u'.', L, true, 12},

    // Signs and debit/credit markers
    {"Brackets", u"(12.50)", u'.', L, true, -12.5},
    {"TrailingMinus", u"12.50-", u'.', L, true, -12.5},
    {"CreditWithSpace", u"12.50 CR", u'.', L, true, -12.5},
    {"CreditAttached", u"12.50CR", u'.', L, true, -12.5},
    {"CreditLowerCase", u"12.50 cr", u'.', S, true, -12.5},
    {"DebitWithSpace", u"12.50 DR", u'.', L, true, -12.5},
    {"DebitLetter", u"12.50D", u'.', L, true, -12.5},
    {"DebitLetterWithSpace", u"12.50 D", u'.', S, true, -12.5},
    {"DebitDB", u"12.50DB", u'.', L, true, -12.5},
    {"Overdrawn", u"12.00 OD", u'.', L, true, -12},
    {"CreditLetterKeepsSign", u"12.50C", u'.', L, true, 12.5},
    {"DoubleMinusRemoved", u"--5", u'.', L, true, 5},
    {"PlusRemoved", u"+5.25", u'.', S, true, 5.25},
    {"LatinOneEnDashIsMinus", u"\u009612.50", u'.', S, true, -12.5},
    {"LoneMinus", u"-", u'.', L, false, 0},
    {"LoneSeparator", u".", u'.', L, false, 0},
    {"NoDigitBeforeSeparator", u"-.5", u'.', S, true, -0.5},
    {"NoDigitAfterSeparator", u"5,", u',', S, true, 5},
    {"TwoSeparatorsOnCommaSystem", u"1,2,3", u',', S, false, 0},

    // Exponents, size limits
    {"ExponentRefused", u"1E5", u'.', L, false, 0},
    {"LowerCaseExponentRefused", u"1e5", u'.', S, false, 0},
    {"LargestAmount", u"999,999,999,999.99", u'.', S, true, 999999999999.99},
    {"JustAboveLargest", u"999999999999.991", u'.', S, false, 0},
    {"ThirteenDigitsTooLarge", u"1000000000000", u'.', L, false, 0},
    {"NegativeHasNoLowerBound", u"-1000000000000", u'.', L, true, -1000000000000.0},

    // Strict keeps what surrounds the number
    {"LetterPrefixLenient", u"ABC12", u'.', L, true, 12},
    {"LetterPrefixStrict", u"ABC12", u'.', S, false, 0},
    {"WordPrefixLenient", u"FEE 12.00", u'.', L, true, 12},
    {"WordPrefixStrict", u"FEE 12.00", u'.', S, false, 0},
    {"WordSuffixLenient", u"12.50 XYZ", u'.', L, true, 12.5},
    {"WordSuffixStrict", u"12.50 XYZ", u'.', S, false, 0},
    {"BlanksAroundStrict", u"\t 12.50 \r\n", u'.', S, true, 12.5},
    {"DateIsNoAmountStrict", u"12/31/2023", u'.', S, false, 0},
};

class ParseAmountTest : public RegionalFixture, public testing::TestWithParam<AmountCase> {};

TEST_P(ParseAmountTest, ReadsTheAmount) {
    const AmountCase& c = GetParam();
    // Must come after the fixture's constructor, which has set the dot, and before parseAmount,
    // which reads the current setting.
    useDecimalSeparator(c.separator);
    double value = 7; // must be overwritten either way
    const bool ok = AmountHelper::parseAmount(QString::fromUtf16(c.text), value, c.mode == S);
    EXPECT_EQ(ok, c.isAmount);
    if (c.isAmount) {
        EXPECT_DOUBLE_EQ(value, c.value);
    } else {
        // An exact comparison, because a refusal has to store 0 itself; a leftover 7 would mean
        // that the caller's old value had survived.
        EXPECT_EQ(value, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseAmountTest, testing::ValuesIn(amountCases),
                         caseName<AmountCase>);

// Pairs a raw text with its form after cleaning, which is still text: letters, blanks and signs
// can be checked here before any number is made of them.
struct CleanCase {
    const char* name;
    const char16_t* text;
    const char16_t* cleaned;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(QString::fromUtf16(c.text), os);
}

// Markers differ in the blank they take along. In "1 CR 2 CR" the first CR goes with its blank and
// the second without, which gives "1- 2 -", while each " DR" goes whole and gives "1- 2-". A comma
// followed by three digits is left in place, since cleaning alone does not settle whether it
// groups digits. "(1)(2)" becomes "-12": a single minus at the front, with every bracket gone.
const CleanCase cleanCases[] = {
    {"TrimsBlanksAndControls", u"\t\x01 12.50 \n", u"12.50"},
    {"UpperCasesAsciiOnly", u"abc \u00E9", u"ABC \u00E9"},
    {"BracketsBecomeLeadingMinus", u"(12.50)", u"-12.50"},
    {"OnlyFirstBracketPairRemoved", u"(1)(2)", u"-12"},
    {"DebitSuffixReplacedEverywhere", u"1 DR 2 DR", u"1- 2-"},
    {"OverdrawnLeavesTheBlank", u"12.00 OD", u"12.00 -"},
    {"DebitLetterMovesToFront", u"12.50D", u"-12.50"},
    {"CreditLetterDropped", u"12.50C", u"12.50"},
    {"CreditMarkersReplacedOnceEach", u"1 CR 2 CR", u"1- 2 -"},
    {"DebitMarkerAtEnd", u"12.50DB", u"12.50-"},
    {"LeftoverLettersRemoved", u"12KT R", u"12 "},
    {"DecimalCommaBecomesDot", u"1.234.567,89", u"1234567.89"},
    {"CommaWithThreeDigitsStays", u"1,234", u"1,234"},
    {"DoubleMinusBeforeCurrency", u"--$5", u"5"},
    {"MacronDollarIsMinus", u"\u00AF$5", u"-5"},
};

class CleanAmountTextTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanAmountTextTest, NormalisesTheText) {
    const CleanCase& c = GetParam();
    EXPECT_EQ(AmountHelper::cleanAmountText(QString::fromUtf16(c.text)),
              QString::fromUtf16(c.cleaned));
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanAmountTextTest, testing::ValuesIn(cleanCases),
                         caseName<CleanCase>);

class AmountHelperTest : public RegionalFixture, public testing::Test {};

TEST_F(AmountHelperTest, LengthLimitIsOneHundredTwentyCharacters) {
    // 115 zeros and the five characters of "12.50" make exactly 120. Leading zeros do not change
    // the value, so only the length can decide between success here and refusal of the text with
    // one more zero.
    const QString longest = QString(115, u'0') + QStringLiteral("12.50");
    ASSERT_EQ(longest.size(), 120);
    double value = 0;
    EXPECT_TRUE(AmountHelper::parseAmount(longest, value, true));
    EXPECT_DOUBLE_EQ(value, 12.5);

    const QString tooLong = u'0' + longest;
    value = 3;
    // Even the lenient mode refuses 121 characters, and all three entry points have to agree on
    // it.
    EXPECT_FALSE(AmountHelper::parseAmount(tooLong, value, false));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(AmountHelper::strToAmount(tooLong), 0.0);
    EXPECT_FALSE(AmountHelper::isAmount(tooLong));
}

TEST_F(AmountHelperTest, TrailingMinusOfLongestTextStaysAtTheEnd) {
    // The minus moves to the front only for texts under 120 characters.
    const QString shorter = QString(113, u'0') + QStringLiteral("12.50-");
    // 113 zeros and the six characters of "12.50-" make 119, the longest text whose minus is still
    // moved to the front.
    ASSERT_EQ(shorter.size(), 119);
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(shorter), -12.5);
    // One more zero makes 120 characters. That is within the length limit, but the minus now stays
    // behind the digits and the strict reading refuses the text.
    const QString longest = u'0' + shorter;
    EXPECT_FALSE(AmountHelper::isAmount(longest));
}

// The result 0 stands for "no amount" as well as for a real zero, so a caller who must tell them
// apart needs parseAmount or isAmount.
TEST_F(AmountHelperTest, StrToAmountIsLenientAndZeroForNoAmount) {
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(QStringLiteral("ABC12")), 12);
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(QStringLiteral("12.50 CR")), -12.5);
    EXPECT_EQ(AmountHelper::strToAmount(QStringLiteral("n/a")), 0.0);
    EXPECT_EQ(AmountHelper::strToAmount(QString()), 0.0);
}

TEST_F(AmountHelperTest, IsAmountIsStrictAndFalseForEmptyText) {
    EXPECT_FALSE(AmountHelper::isAmount(QString()));
    EXPECT_FALSE(AmountHelper::isAmount(QStringLiteral("ABC12")));
    EXPECT_TRUE(AmountHelper::isAmount(QStringLiteral("$1,234.56")));
    EXPECT_TRUE(AmountHelper::isAmount(QStringLiteral("12.50-")));
}

TEST_F(AmountHelperTest, ReadsTheSameWhateverTheProcessLocale) {
    // Only the Regional provider decides the separator; Qt's default locale has no say.
    const QLocale previous;
    // German writes a decimal comma, so a reading that followed Qt's default locale would not give
    // the values expected below. The default is shared by the whole process and is therefore put
    // back at the end of the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(QStringLiteral("1,234.56")), 1234.56);
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(QStringLiteral("0.5")), 0.5);
    QLocale::setDefault(previous);
}

// With a separator that is neither dot nor comma, the dot of "1,234.56" still marks the decimals,
// and the chosen character works as well: both spellings must be read in strict mode.
TEST_F(AmountHelperTest, OtherDecimalSeparatorReplacesTheDot) {
    useDecimalSeparator(u'\u066B'); // Arabic decimal separator
    double value = 0;
    EXPECT_TRUE(AmountHelper::parseAmount(QStringLiteral("1,234.56"), value, true));
    EXPECT_DOUBLE_EQ(value, 1234.56);
    EXPECT_TRUE(AmountHelper::parseAmount(QStringLiteral("12\u066B5"), value, true));
    EXPECT_DOUBLE_EQ(value, 12.5);
}

// Answers are remembered per text: a text read before must be read anew under another decimal
// separator, and the lenient and strict readings must not answer for each other.
TEST_F(AmountHelperTest, ARememberedTextFollowsTheSeparatorAndTheMode) {
    // Read under dot, comma and dot again. The third reading shows that the answer 1.234,
    // remembered under the comma, does not replace the earlier 1234.
    const QString text = QStringLiteral("1,234");
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(text), 1234.0);
    useDecimalSeparator(u',');
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(text), 1.234);
    useDecimalSeparator(u'.');
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(text), 1234.0);

    // The strict refusal is placed between two lenient readings, so that neither answer can be
    // handed out for the other mode.
    const QString withWords = QStringLiteral("Total 12.50");
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(withWords), 12.5);
    EXPECT_FALSE(AmountHelper::isAmount(withWords));
    EXPECT_DOUBLE_EQ(AmountHelper::strToAmount(withWords), 12.5);
}

// Inputs no statement should contain; none may crash, and a refused text always reads as 0.
TEST_F(AmountHelperTest, BadInputNeverCrashes) {
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    // Holds over-long texts, control characters, halves of surrogate pairs standing alone, digits
    // of other scripts and signs without digits. Each must be refused in both modes.
    const std::vector<QString> noAmounts = {
        QString(),
        QString(10000, u'9'),
        QString(10000, u'('),
        controls,
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)) + QChar(0xD83D),
        QStringLiteral("\u0661\u0662\u0663"),             // Arabic-Indic digits
        QStringLiteral("\uFF11\uFF12.\uFF15"),            // full-width digits
        QStringLiteral("\u5341\u4E8C\u5143"),             // CJK numerals
        QStringLiteral("\u0434\u0435\u0431\u0435\u0442"), // Cyrillic word
        QStringLiteral("--"),
        QStringLiteral("()"),
        QStringLiteral(",.,"),
    };
    for (const bool strict : {false, true}) {
        for (const QString& text : noAmounts) {
            double value = 1;
            EXPECT_FALSE(AmountHelper::parseAmount(text, value, strict)) << text.size();
            EXPECT_EQ(value, 0.0);
        }
    }
    // Digits next to broken text are still read leniently, and never beyond the limit.
    double value = 0;
    // A lone surrogate counts as surrounding text: the lenient mode skips it and reads 12, the
    // strict mode refuses.
    EXPECT_TRUE(
        AmountHelper::parseAmount(QString(QChar(0xD800)) + QStringLiteral("12"), value, false));
    EXPECT_DOUBLE_EQ(value, 12);
    EXPECT_FALSE(
        AmountHelper::parseAmount(QString(QChar(0xD800)) + QStringLiteral("12"), value, true));

    // Ten thousand nested brackets leave one minus, not one for each pair. The run of 10000 minus
    // signs below is even in length and leaves nothing, just as "--5" loses both of its signs.
    const QString huge = QString(10000, u'(') + QString(10000, u')');
    const QString cleaned = AmountHelper::cleanAmountText(huge);
    EXPECT_EQ(cleaned, QStringLiteral("-"));
    EXPECT_EQ(AmountHelper::cleanAmountText(QString(10000, u'-')), QString());
}

} // namespace

/*
 * Turns a date written in one of many ways into a day number, through small steps that a caller
 * runs one after another. The first steps edit the text in place: they take out times, weekdays
 * and decorations and bring the separators towards "/", and a step whose condition fails leaves
 * the text as it is. Then splitParts(), completeWithYear() and splitByLength() make day, month and
 * year fields of it, and tryFormat() reads those in one of the orders formatTrialOrder() gives.
 * Order matters: the join steps need the blanks that removeSpaces() deletes, and splitParts() sees
 * no separator but the slash.
 */
#include "date_conversion_steps.h"

#include "date_helper.h"
#include "day_number.h"
#include "match_helper.h"
#include "recognition_text.h"
#include "text_case.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace kelvrik {

namespace DateConversionSteps {

namespace {

using RecognitionText::replaceAllIn;
using RecognitionText::replaceFirstIn;
using RecognitionText::toInteger;

// Month abbreviations as the conversion compares them (exact matches).
const QString kMonthKeywords =
    QStringLiteral(R"("JAN","FEB","MAR","APR","MAY","JUN","JUL","AUG","SEP","OCT","NOV","DEC")");

// The full name stands before its short form: with "MON" cut first, "MONDAY" would leave "DAY"
// behind.
constexpr const char16_t* kWeekdayNames[][2] = {
    {u"MONDAY", u"MON"}, {u"TUESDAY", u"TUE"},  {u"WEDNESDAY", u"WED"}, {u"THURSDAY", u"THU"},
    {u"FRIDAY", u"FRI"}, {u"SATURDAY", u"SAT"}, {u"SUNDAY", u"SUN"},
};

constexpr const char16_t* kTimeZones[] = {
    u"AST",  u"EST",  u"EDT", u"CST",  u"CDT",  u"MST", u"MDT", u"PST",  u"PDT",
    u"AKST", u"AKDT", u"HST", u"HAST", u"HADT", u"SST", u"SDT", u"CHST",
};

// The characters of each name and zone, for skipping those a text cannot hold.
constexpr auto kWeekdayNameHolds = [] {
    std::array<std::array<RecognitionText::CharacterSet, 2>, std::size(kWeekdayNames)> holds{};
    for (std::size_t day = 0; day < holds.size(); ++day)
        holds[day] = RecognitionText::CharacterSet::ofEach(kWeekdayNames[day]);
    return holds;
}();
constexpr auto kTimeZoneHolds = RecognitionText::CharacterSet::ofEach(kTimeZones);

// Ordinal suffixes and "THURSDAY" leftovers, each removed once, in this order.
constexpr const char16_t* kThursdayAndTh[] = {u"THURSDAY", u"THUR", u"THU", u"TH"};

// Characters that, before any digit 1..9, show an amount rather than a date.
constexpr char16_t kMoneySigns[] = u"$+£¤¥\u0080";

constexpr int kOneInTheAfternoonMinutes = 13 * 60;
// A double, so that 780 / 1440 in atOneInTheAfternoon() gives 0.5417 and not the 0 of an integer
// division.
constexpr double kMinutesPerDay = 24 * 60;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isMonthAbbreviation(const QString& word) {
    // Month words hold no digit, and no step of the comparison takes digits out.
    if (std::any_of(word.begin(), word.end(), isAsciiDigit))
        return false;
    return MatchHelper::match(DateHelper::monthToEnglish(word), kMonthKeywords, true, false);
}

// There is no lower bound, so 0 passes as a month or day number here; readDay() and readMonth()
// refuse values below 1.
bool isNumberBelow(QStringView text, int limit) {
    const std::optional<int> number = toInteger(text);
    return number && *number < limit;
}

bool isMonthWordOrNumber(const QString& word) {
    return isMonthAbbreviation(word) || isNumberBelow(word, 13);
}

void removeFirst(QString& text, QStringView part) {
    replaceFirstIn(text, part, {});
}

bool isNonNegativeInteger(QStringView text) {
    const std::optional<int> number = toInteger(text);
    return number && *number >= 0;
}

// Gives -1 for an empty field, more than four characters or no number; isPlausibleYear() refuses
// it like any negative year.
int readRawYear(const QString& part) {
    const QStringView year = RecognitionText::trimmedBlanks(part);
    if (year.isEmpty() || year.size() > 4)
        return -1;
    return toInteger(year).value_or(-1);
}

// Two-digit years are tested with the pivot 70 here and converted with the pivot 50 below.
bool isPlausibleYear(int year, int currentYear) {
    if (year < 0 || year >= 9999)
        return false;
    // With currentYear 2024, 0 to 53 pass as 2000 to 2053, while 54 to 69 are refused. Of the
    // years written in full, 1902 is the first to pass.
    return year > 1901 || (year < 70 && year + 2000 < currentYear + 30) ||
           (year >= 70 && year + 1900 < currentYear + 30);
}

// 49 becomes 2049 and 50 becomes 1950; from 100 on, the year is taken as written.
int fullYear(int year) {
    if (year >= 100)
        return year;
    return year <= 49 ? year + 2000 : year + 1900;
}

// The length is the one upper limit here: "45" passes and is refused by encodeDate(), which knows
// how long the month is. A field that is missing from the parts arrives as an empty text and gives
// no day.
std::optional<int> readDay(const QString& part) {
    const QStringView day = RecognitionText::trimmedBlanks(part);
    if (day.size() > 2)
        return std::nullopt;
    const int value = toInteger(day).value_or(0);
    if (value < 1)
        return std::nullopt;
    return value;
}

// confirmsFormat() needs to know how the month was written: a month word cannot be mistaken for a
// day, so it proves nothing about the order of the numbers.
struct Month {
    int number = 0;
    bool named = false; // written as a word
};

std::optional<Month> readMonth(const QString& part) {
    const QString month = RecognitionText::trimBlanks(part);
    if (month.isEmpty())
        return std::nullopt;
    // A number is taken as it is, even 13 or more, and left for encodeDate() to refuse; only a
    // text that is no number is looked up as a month name.
    const std::optional<int> number = toInteger(month);
    const Month result =
        number ? Month{*number, false} : Month{DateHelper::locateMonth(month), true};
    if (result.number < 1)
        return std::nullopt;
    return result;
}

// A 29 February in a year without one is accepted as "no date".
std::optional<double> encodeDate(int year, int month, int day) {
    const QDate date(year, month, day);
    if (date.isValid())
        return DayNumber::fromDate(date);
    // 29 February 2023 gives an optional that holds kNoDate, so tryFormat() returns a result for
    // it; 30 February or month 13 gives an empty optional and the trial fails.
    if (month == 2 && day == 29)
        return DayNumber::kNoDate;
    return std::nullopt;
}

bool hasDateSeparator(const QString& text) {
    return text.contains(u'/') || text.contains(u'.') || text.contains(u'-');
}

// A day of 13 or more proves the order, unless the fields came from a length split, the month
// was a word, or the year does not look like a recent one.
bool confirmsFormat(int day, const Month& month, int rawYear, const QString& text,
                    const Context& context) {
    if (day < 13 || day > 31 || month.named || RecognitionText::isInteger(text))
        return false;
    // With thisYear 2024, a short year must lie in 20 to 24 to count as recent; 19 and 25 confirm
    // nothing. Years above 2000 skip this test.
    const int shortYear = context.thisYear % 100;
    if (rawYear <= 2000 && (rawYear < shortYear - 4 || rawYear > shortYear))
        return false;
    // Without a separator in the input as it first came, the fields are less certain, so only a
    // year written in full, after 2000 and less than a century ahead, confirms the order.
    if (!hasDateSeparator(context.untouchedInput))
        return rawYear > 2000 && rawYear < context.thisYear + 100;
    return true;
}

} // namespace

bool mentionsBalance(const QString& text) {
    return RecognitionText::find(text, u"BALANCE") >= 0;
}

// Cuts from the blank or "T" before the first colon to the end, if at most two characters stand
// between them: in "2024-01-05T10:30" the "T" is at 10 and the colon at 13, which leaves
// "2024-01-05". With no break, or one at the very start, the text is a bare time such as "10:30"
// and becomes empty.
void cutTimeOfDay(QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return;
    qsizetype lastBreak = colon - 1;
    while (lastBreak >= 0 && text[lastBreak] != u' ' && text[lastBreak] != u'T')
        --lastBreak;
    if (colon - lastBreak > 3)
        return;
    text = lastBreak > 0 ? text.left(lastBreak) : QString();
}

// The cut is made at the first blank, not at the parenthesis: "2024-01-05 10.30 (UTC)" keeps just
// "2024-01-05".
void cutUtcSuffix(QString& text) {
    const qsizetype space = text.indexOf(u' ');
    const qsizetype parenthesis = text.indexOf(u'(');
    const qsizetype utc = RecognitionText::find(text, u"UTC");
    if (space >= 0 && parenthesis > space && utc > parenthesis)
        text = text.left(space);
}

void removeWeekdays(QString& text) {
    // Each name once, letter case ignored: found in the upper-case form, cut from the text.
    QString upper = upperKeepLength(text);
    // Cutting a name leaves no character the text did not hold: the set stays good.
    const auto held = RecognitionText::CharacterSet::of(upper);
    for (std::size_t day = 0; day < std::size(kWeekdayNames); ++day) {
        for (std::size_t form = 0; form < 2; ++form) {
            const QStringView name = kWeekdayNames[day][form];
            if (!held.mayHold(kWeekdayNameHolds[day][form]))
                continue;
            const qsizetype at = RecognitionText::find(upper, name);
            if (at < 0)
                continue;
            // Both texts lose the same stretch, so that a position found in the upper-case form
            // stays right for the text itself.
            text.remove(at, name.size());
            upper.remove(at, name.size());
        }
    }
    text = RecognitionText::trimBlanks(text);
}

// Wants the second colon exactly three places after the first, as in "10:30:00", with a number in
// each of the three fields. Those eight characters become one blank, so the words around the time
// stay apart.
void removeClockTime(QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 2 || text.indexOf(u':', colon + 1) != colon + 3)
        return;
    // The view points into the text's own characters and must not be used after the replacement
    // below.
    const QStringView view(text);
    if (!isNonNegativeInteger(view.mid(colon - 2, 2)) ||
        !isNonNegativeInteger(view.mid(colon + 1, 2)) ||
        !isNonNegativeInteger(view.mid(colon + 4, 2)))
        return;
    const qsizetype start = colon - 2;
    // At the end of the text the seconds may have one digit, as in "10:30:5"; the stretch is then
    // seven characters long.
    text.replace(start, std::min<qsizetype>(8, text.size() - start), QStringLiteral(" "));
}

void removeTimeZones(QString& text) {
    auto held = RecognitionText::CharacterSet::of(text);
    for (std::size_t i = 0; i < std::size(kTimeZones); ++i) {
        const QStringView zone = kTimeZones[i];
        if (!held.mayHold(kTimeZoneHolds[i]))
            continue;
        if (const qsizetype at = RecognitionText::find(text, zone); at >= 0) {
            text.replace(at, zone.size(), QChar(u' '));
            // The blank put in for the zone may be new to the text, so the set has to learn it to
            // stay complete.
            held.add(u" ");
        }
    }
}

void removeHashes(QString& text) {
    text.remove(u'#');
}

// Each form is replaced once, the one with blanks first so that they go with the dash: "5 -
// JAN-2024" becomes "5/JAN/2024". In "5-1-2024" the second dash stays; unifySeparators() changes
// it when "-" is in its list.
void dashesToSlashes(QString& text) {
    replaceFirstIn(text, u" - ", u"/");
    replaceFirstIn(text, u"-", u"/");
    replaceFirstIn(text, u"/ ", u"/");
}

// "DE C" has to be joined to "DEC" before "DE " is removed, or a December split by a blank would
// shrink to "C". The Thursday forms go from longest to shortest, so that "TH" does not break up
// the longer ones.
void removeOrdinalsAndFillers(QString& text) {
    removeFirst(text, u"ST");
    replaceAllIn(text, u"DE C", u"DEC");
    removeFirst(text, u"DE ");
    removeFirst(text, u"ND");
    removeFirst(text, u"RD");
    for (const char16_t* part : kThursdayAndTh)
        removeFirst(text, part);
}

// An apostrophe with a blank goes first and takes the blank along: "5' 1'24" becomes "5/1'24" and
// then "5/1/24".
void apostrophesToSlashes(QString& text) {
    replaceFirstIn(text, u"' ", u"/");
    replaceFirstIn(text, u"'", u"/");
    replaceFirstIn(text, u"'", u"/");
}

// A no-break space is the bytes C2 A0 in UTF-8, which read as Windows-1252 give these first two
// characters. Nothing takes their place, so "5" and "JAN" around one become "5JAN", which
// splitLettersFromDigits() can part again.
void removeDecorations(QString& text) {
    text.remove(QChar(0x00C2));
    text.remove(QChar(0x00A0));
    text.remove(u'*');
    replaceAllIn(text, u", ", u",");
}

// "5.12" becomes "5/12" when dots are separators, since only "2" is looked at behind the skipped
// character; in "3.1415" that is "415", too large for a day, and the dots stay.
void dotsToSlashesAfterShortFirstField(QString& text, bool dotIsSeparator) {
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 1 || text.contains(u'/') || text.contains(u','))
        return;
    const QString first = text.left(dot);
    const std::optional<int> number = toInteger(first);
    // A number before the dot counts only where dots are separators, but a month word there, as in
    // "JAN.5", is enough by itself.
    const bool smallNumber = dotIsSeparator && number && *number <= 12;
    if (!smallNumber && !isMonthAbbreviation(first))
        return;
    // The character right after the dot is skipped: only a longer number behind it (an amount
    // such as "3.1415") keeps the dots.
    const QString after = RecognitionText::trimBlanks(QStringView(text).mid(dot + 2));
    const std::optional<int> afterNumber = toInteger(after);
    if (afterNumber && *afterNumber >= 32)
        return;
    text.replace(u'.', u'/');
}

void joinDayAndMonth(QString& text) {
    const qsizetype space = text.indexOf(u' ');
    if (space < 1 || text.contains(u'/') || text.contains(u','))
        return;
    // Everything after the first blank has to be the month, so "5 JAN" is joined and "5 JAN 2024"
    // is not; joinMonthFirstDate() takes three words.
    const QString rest = text.mid(space + 1);
    if (!isMonthWordOrNumber(rest))
        return;
    const std::optional<int> day = toInteger(QStringView(text).left(space));
    if (rest.indexOf(u' ') > 0 || (day && *day <= 31))
        text.replace(u' ', u'/');
}

// "JAN 5 2024" becomes "JAN/5/2024". A first word that is a number must be below 13, so "5 JAN
// 2024" is joined too and "15 JAN 2024" is not. The middle word is not checked, but the last must
// be a number above 0.
void joinMonthFirstDate(QString& text) {
    const qsizetype space = text.indexOf(u' ');
    if (space < 1 || !isMonthWordOrNumber(text.left(space)))
        return;
    const QString rest = text.mid(space + 1);
    const qsizetype restSpace = rest.indexOf(u' ');
    if (restSpace < 0)
        return;
    const std::optional<int> year = toInteger(QStringView(rest).mid(restSpace + 1));
    if (year && *year > 0)
        text.replace(u' ', u'/');
}

// Takes either order: "JAN 15" and "15 JAN" both get a slash, and of two numbers one must be below
// 13 and the other below 32.
void joinTwoWordDate(QString& text) {
    const qsizetype space = text.indexOf(u' ');
    if (space < 1)
        return;
    const QString first = text.left(space);
    const QString rest = text.mid(space + 1);
    if ((isMonthWordOrNumber(first) && isNumberBelow(rest, 32)) ||
        (isMonthWordOrNumber(rest) && isNumberBelow(first, 32)))
        text.replace(u' ', u'/');
}

void removeSpaces(QString& text) {
    text.remove(u' ');
}

// "JAN05/JAN06" keeps "JAN05". The slash at 4 to 6 leaves room for the three letters of the month
// and one to three more characters.
void cutRepeatedMonth(QString& text) {
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 4 || slash > 6)
        return;
    const QString month = text.left(3);
    if (text.mid(slash + 1, 3) == month && MatchHelper::match(month, kMonthKeywords, true, false))
        text = text.left(slash);
}

// Whichever comes first decides: "$5" is refused, "5$" passes. Zeros do not count as digits here,
// so "00/00/00" reaches the end and is refused.
bool passesMoneyGuard(const QString& text) {
    const QStringView moneySigns(kMoneySigns);
    for (const QChar c : text) {
        if (c >= u'1' && c <= u'9')
            return true;
        // Of ASCII, only "$" and "+" are money signs.
        if (c.unicode() < 0x80 ? c == u'$' || c == u'+' : moneySigns.contains(c))
            return false;
    }
    return false;
}

// "5JAN2024" becomes "5/JAN/2024". Blanks and separators are of kind None and already part their
// neighbours, so no slash is put beside them.
void splitLettersFromDigits(QString& text) {
    enum class Kind { None, Digit, Other };
    const auto kindOf = [](QChar c) {
        switch (c.unicode()) {
        case u' ':
        case u',':
        case u'-':
        case u'.':
        case u'/':
            return Kind::None;
        default:
            return isAsciiDigit(c) ? Kind::Digit : Kind::Other;
        }
    };
    // A "/" goes between a digit and another character that touch; most texts need none.
    qsizetype marks = 0;
    Kind previous = Kind::None;
    for (const QChar c : std::as_const(text)) {
        const Kind kind = kindOf(c);
        // Adds 1 for each place that needs a slash. The second pass must use the same test, as the
        // space reserved rests on this count.
        marks += previous != Kind::None && kind != Kind::None && previous != kind;
        previous = kind;
    }
    if (marks == 0)
        return;
    QString result;
    result.reserve(text.size() + marks);
    previous = Kind::None;
    for (const QChar c : std::as_const(text)) {
        const Kind kind = kindOf(c);
        if (previous != Kind::None && kind != Kind::None && previous != kind)
            result += u'/';
        result += c;
        previous = kind;
    }
    text = result;
}

// False means that a dot is left where dots are no separators, so the text is no date. Otherwise
// only the first dot may change, after a month name; the result is true even if dots remain.
bool resolveRemainingDots(QString& text, bool dotIsSeparator) {
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return true;
    if (!dotIsSeparator)
        return false;
    if (DateHelper::locateMonth(text.left(dot)) > 0)
        text[dot] = u'/';
    return true;
}

// The comma with a blank goes first, so that "JAN 5, 2024" gives "JAN 5/2024" with no blank after
// the slash.
void commasToSlashes(QString& text) {
    replaceAllIn(text, u", ", u"/");
    text.replace(u',', u'/');
}

void unifySeparators(QString& text, const QStringList& separators) {
    for (const QString& separator : separators) {
        if (separator != u'/')
            replaceAllIn(text, separator, u"/");
    }
}

// "20240105" becomes "2024/01/05". "05012024" starts with 0501, which is no year after 1900, and
// is left for splitByLength().
void splitCompactYearFirst(QString& text) {
    if (text.contains(u'/') || text.size() != 8)
        return;
    const std::optional<int> year = toInteger(QStringView(text).left(4));
    if (!year || *year <= 1900)
        return;
    text = text.left(4) + u'/' + text.mid(4, 2) + u'/' + text.mid(6);
}

QStringList splitParts(const QString& text) {
    // Empty fields are kept: "5//2024" gives three parts, and tryFormat() then refuses the empty
    // one.
    return text.split(u'/');
}

// Fails only when the year is the missing part and there is none to use. One part alone also gives
// true: it may be a date without separators, which splitByLength() cuts up.
bool completeWithYear(QStringList& parts, int yearToUse) {
    if (parts.size() != 2)
        return true;
    if (yearToUse < 1)
        return false;
    parts.append(QString::number(yearToUse));
    return true;
}

// Three parts stay as they are; otherwise the length of the text decides. Six characters give
// three pairs, and eight give the year four places, in front if dateFormat starts with an
// upper-case "Y", else at the end: "05012024" becomes 05, 01 and 2024.
bool splitByLength(QStringList& parts, const QString& text, const QString& dateFormat) {
    if (parts.size() == 3)
        return true;
    if (text.size() == 6) {
        parts = {text.mid(0, 2), text.mid(2, 2), text.mid(4, 2)};
        return true;
    }
    if (text.size() != 8)
        return false;
    if (dateFormat.startsWith(u'Y'))
        parts = {text.mid(0, 4), text.mid(4, 2), text.mid(6, 2)};
    else
        parts = {text.mid(0, 2), text.mid(2, 2), text.mid(4, 4)};
    return true;
}

// The matching format comes first and the others follow in a circle: a match at 1 gives 1, 2, 0. A
// format that is not in the list starts at 0.
std::array<int, 3> formatTrialOrder(const QString& dateFormat) {
    const QStringList& formats = DateHelper::getDefaultDateFormats();
    int first = 0;
    for (int i = 0; i < formats.size(); ++i) {
        if (formats[i].compare(dateFormat, Qt::CaseInsensitive) == 0) {
            first = i;
            break;
        }
    }
    return {first, (first + 1) % 3, (first + 2) % 3};
}

// The first field that cannot be read ends the trial with nothing, so that another order can be
// tried. "31/1/2024" fails as "m/d/y", since there is no month 31; as "d/m/y" it gives 31 January,
// and the day above 12 can confirm that order.
std::optional<TrialResult> tryFormat(const QStringList& parts, int formatIndex, const QString& text,
                                     const Context& context) {
    // Where the day, month and year stand in each default format ("m/d/y", ...).
    struct Fields {
        qsizetype day, month, year;
    };
    // Built once, on the first call, and kept. Its indexes must go on matching the list
    // formatTrialOrder() searches, so the default formats must not change while the program runs.
    static const std::vector<Fields> formats = [] {
        std::vector<Fields> list;
        for (const QString& format : DateHelper::getDefaultDateFormats()) {
            // A letter that a format lacks gets position -1, for which parts.value() gives an
            // empty text, so the trial fails without reading outside the list.
            const QStringList fields = format.split(u'/');
            list.push_back({fields.indexOf(QStringLiteral("d")),
                            fields.indexOf(QStringLiteral("m")),
                            fields.indexOf(QStringLiteral("y"))});
        }
        return list;
    }();
    // A format beyond the list has no fields, hence no day.
    const std::size_t format = std::size_t(std::max(formatIndex, 0));
    if (format >= formats.size())
        return std::nullopt;
    const Fields& fields = formats[format];
    const std::optional<int> day = readDay(parts.value(fields.day));
    if (!day)
        return std::nullopt;
    const int rawYear = readRawYear(parts.value(fields.year));
    if (!isPlausibleYear(rawYear, context.currentYear))
        return std::nullopt;
    const std::optional<Month> month = readMonth(parts.value(fields.month));
    if (!month)
        return std::nullopt;
    const std::optional<double> dayNumber = encodeDate(fullYear(rawYear), month->number, *day);
    if (!dayNumber)
        return std::nullopt;
    return TrialResult{*dayNumber, confirmsFormat(*day, *month, rawYear, text, context)};
}

// Day 45000 becomes about 45000.54. Zero and negative numbers are returned without a time.
double atOneInTheAfternoon(double dayNumber) {
    if (dayNumber <= 0)
        return dayNumber;
    return dayNumber + kOneInTheAfternoonMinutes / kMinutesPerDay;
}

} // namespace DateConversionSteps

} // namespace kelvrik

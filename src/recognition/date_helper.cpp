#include "date_helper.h"

#include "date_conversion_steps.h"
#include "match_helper.h"
#include "recent_answers.h"
#include "recognition_text.h"
#include "regional.h"
#include "text_case.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <optional>
#include <vector>

namespace kelvrik {

namespace {

using RecognitionText::trimBlanks;

const QString kInitialDateFormat = QStringLiteral("M/D/Y");

// Month abbreviations that may start the phrase findDate looks for (Spanish "DIC" included).
const QString kMonthKeywordsWithDic = QStringLiteral(
    R"("JAN","FEB","MAR","APR","MAY","JUN","JUL","AUG","SEP","OCT","NOV","DEC","DIC")");

constexpr const char16_t* kEnglishLongMonths[] = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December",
};
constexpr const char16_t* kEnglishShortMonths[] = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec",
};

// Foreign month words and their English replacements, applied in this order, each to its first
// occurrence only. Some entries apply only while the text lacks the English word they would
// otherwise grow into ("Januar" inside "January").
struct MonthWord {
    const char16_t* foreign;
    const char16_t* english;
    const char16_t* unlessPresent = nullptr;
};

constexpr MonthWord kMonthWords[] = {
    // Afrikaans and Dutch
    {u"Januarie", u"January"},
    {u"Februarie", u"February"},
    {u"Maart", u"March"},
    {u"Mei", u"May"},
    {u"Junie", u"June"},
    {u"Julie", u"July"},
    {u"Augustus", u"August"},
    {u"Desember", u"December"},
    // Portuguese
    {u"janeiro", u"January"},
    {u"fevereiro", u"February"},
    {u"março", u"March"},
    {u"abril", u"April"},
    {u"maio", u"May"},
    {u"junho", u"June"},
    {u"julho", u"July"},
    {u"agosto", u"August"},
    {u"setembro", u"September"},
    {u"outubro", u"October"},
    {u"novembro", u"November"},
    {u"dezembro", u"December"},
    // Spanish
    {u"enero", u"January"},
    {u"febrero", u"February"},
    {u"marzo", u"March"},
    {u"abril", u"April"},
    {u"mayo", u"May"},
    {u"junio", u"June"},
    {u"julio", u"July"},
    {u"agosto", u"August"},
    {u"septiembre", u"September"},
    {u"octubre", u"October"},
    {u"noviembre", u"November"},
    {u"diciembre", u"December"},
    // French
    {u"janvier", u"January"},
    {u"février", u"February"},
    {u"mars", u"March"},
    {u"avril", u"April"},
    {u"mai", u"May"},
    {u"juin", u"June"},
    {u"juillet", u"July"},
    {u"août", u"August"},
    {u"septembre", u"September"},
    {u"octobre", u"October"},
    {u"novembre", u"November"},
    {u"décembre", u"December"},
    // Abbreviations and forms broken by a wrong code page
    {u"fŽvr", u"Feb"},
    {u"fév", u"Feb"},
    {u"fev", u"Feb"},
    {u"avr", u"Apr"},
    {u"aoû", u"Aug"},
    {u"aožt", u"Aug"},
    {u"aou", u"Aug"},
    {u"ago", u"Aug"},
    {u"déc", u"Dec"},
    {u"dŽc", u"Dec"},
    {u"dic", u"Dec"},
    {u"juin", u"Jun"},
    {u"juil", u"Jul"},
    {u"abr", u"apr"},
    {u"marzo", u"mar"},
    // German
    {u"Januar", u"January", u"JANUARY"},
    {u"Februar", u"February", u"FEBRUARY"},
    {u"März", u"March"},
    {u"MYE", u"May"},
    {u"Juni", u"June"},
    {u"Juli", u"July"},
    {u"Oktober", u"October"},
    {u"Dezember", u"December"},
};

// A period phrase is split at the first occurrence of a word; the rules are tried in order.
struct RangeWord {
    const char16_t* word;
    qsizetype skippedAfter; // characters after the word that belong to neither date
    bool oneDateSuffices;   // the missing date is then copied from the found one
};

constexpr RangeWord kRangeWords[] = {
    {u"TO", 1, true}, {u"THROUGH", 1, false}, {u"THRU", 1, false},
    {u"-", 0, false}, {u"AU", 1, true},
};

int& todayYearOverride() {
    static int year = 0;
    return year;
}

QDate& todayOverride() {
    static QDate day;
    return day;
}

int formatIndexOf(QStringView format) {
    if (format.isEmpty())
        return -1;
    switch (format.front().toLower().unicode()) {
    case u'm':
        return 0;
    case u'd':
        return 1;
    case u'y':
        return 2;
    default:
        return -1;
    }
}

QString canonicalFormat(int index) {
    return DateHelper::getDateFormatByIndex(index);
}

DateState startupState() {
    DateState state;
    state.started = true;
    state.currentYear = DateHelper::todayYear();
    state.defaultYear = state.currentYear;
    const QString pattern = Regional::current().shortDatePattern;
    const bool yearFirst = pattern.startsWith(u'Y', Qt::CaseInsensitive);
    // An empty pattern stands for the format set so far, the initial "M/D/Y".
    const QString chosen = yearFirst || pattern.isEmpty() ? kInitialDateFormat : pattern;
    state.preferred = canonicalFormat(formatIndexOf(chosen));
    state.confirmed = state.preferred;
    return state;
}

// The conversion's date state, set up from the clock and the regional settings on first use.
DateState& started(DateState& dates) {
    if (!dates.started)
        dates = startupState();
    return dates;
}

DateConversionSteps::Context conversionContext(DateState& dates, const QString& s,
                                               const QString& dateFormat, int yearToUse) {
    const DateState& state = started(dates);
    DateConversionSteps::Context context;
    context.untouchedInput = s;
    context.thisYear = DateHelper::todayYear();
    context.yearToUse = yearToUse == 0 ? state.defaultYear : yearToUse;
    context.dateFormat = dateFormat.isEmpty() ? state.preferred : dateFormat;
    context.currentYear = state.currentYear;
    context.dotIsSeparator = state.dotIsSeparator;
    return context;
}

// Times, weekdays, time zones, ordinals and decoration go; dashes and apostrophes become "/".
void removeTimeAndDecorations(QString& text) {
    using namespace DateConversionSteps;
    cutTimeOfDay(text);
    cutUtcSuffix(text);
    removeWeekdays(text);
    removeClockTime(text);
    removeTimeZones(text);
    removeHashes(text);
    dashesToSlashes(text);
    removeOrdinalsAndFillers(text);
    apostrophesToSlashes(text);
    removeDecorations(text);
}

// Dots and spaces between the fields of a recognisable date become "/"; other spaces go.
void joinFields(QString& text, const DateConversionSteps::Context& context) {
    using namespace DateConversionSteps;
    dotsToSlashesAfterShortFirstField(text, context.dotIsSeparator);
    joinDayAndMonth(text);
    joinMonthFirstDate(text);
    joinTwoWordDate(text);
    removeSpaces(text);
    cutRepeatedMonth(text);
}

// The three fields of the date, or nothing when the text cannot hold one.
std::optional<QStringList> dateParts(DateState& dates, QString& text,
                                     const DateConversionSteps::Context& context) {
    using namespace DateConversionSteps;
    text = DateHelper::monthToEnglish(text);
    splitLettersFromDigits(text);
    if (!resolveRemainingDots(text, context.dotIsSeparator))
        return std::nullopt;
    commasToSlashes(text);
    unifySeparators(text, DateHelper::getDateSeparators(dates));
    splitCompactYearFirst(text);
    QStringList parts = splitParts(text);
    if (!completeWithYear(parts, context.yearToUse) ||
        !splitByLength(parts, text, context.dateFormat))
        return std::nullopt;
    return parts;
}

// Tries the formats from the given one on; the first that reads a valid date wins and, when the
// date is unambiguous, its format is the one the date proves (`confirms`).
bool readDateInFormatOrder(const QStringList& parts, const QString& text,
                           const DateConversionSteps::Context& context, double& date,
                           QString& confirms) {
    using namespace DateConversionSteps;
    for (const int format : formatTrialOrder(context.dateFormat)) {
        const std::optional<TrialResult> result = tryFormat(parts, format, text, context);
        if (!result)
            continue;
        if (result->confirmsFormat)
            confirms = canonicalFormat(format);
        date = atOneInTheAfternoon(result->dayNumber);
        return true;
    }
    return false;
}

// The steps of reading a date, from the text as written to its day number.
bool readDate(DateState& dates, const QString& s, const DateConversionSteps::Context& context,
              double& date, QString& confirms) {
    QString text = upperKeepLength(s);
    if (DateConversionSteps::mentionsBalance(text))
        return false;
    removeTimeAndDecorations(text);
    joinFields(text, context);
    if (!DateConversionSteps::passesMoneyGuard(text))
        return false;
    const std::optional<QStringList> parts = dateParts(dates, text, context);
    return parts && readDateInFormatOrder(*parts, text, context, date, confirms);
}

bool readWith(const DateState::Reading& reading, const DateConversionSteps::Context& context) {
    return reading.dateFormat == context.dateFormat && reading.yearToUse == context.yearToUse &&
           reading.thisYear == context.thisYear && reading.currentYear == context.currentYear &&
           reading.dotIsSeparator == context.dotIsSeparator;
}

bool startsWithAsciiDigit(const QString& word) {
    return !word.isEmpty() && word.front() >= u'0' && word.front() <= u'9';
}

} // namespace

namespace {

constexpr std::array<QStringView, 13> kWeekdayWords{
    u"MONDAY", u"TUESDAY", u"WEDNESDAY", u"THURSDAY", u"FRIDAY", u"SATURDAY", u"SUNDAY",
    u"TUES",   u"THUR",    u"THURS",     u"WEDS",     u"MON",    u"TUE"};
constexpr std::array<QStringView, 5> kShortWeekdayWords{u"WED", u"THU", u"FRI", u"SAT", u"SUN"};
constexpr std::array<QStringView, 4> kOrdinalSuffixes{u"ST", u"ND", u"RD", u"TH"};
constexpr std::array<QStringView, 38> kZoneWords{
    u"UTC",  u"GMT",  u"EST",  u"EDT", u"CST", u"CDT",  u"MST",  u"MDT",  u"PST",  u"PDT",
    u"AKST", u"AKDT", u"HST",  u"AST", u"ADT", u"NST",  u"NDT",  u"CET",  u"CEST", u"EET",
    u"EEST", u"WET",  u"WEST", u"BST", u"IST", u"AEST", u"AEDT", u"ACST", u"ACDT", u"AWST",
    u"NZST", u"NZDT", u"JST",  u"KST", u"SGT", u"HKT",  u"MSK",  u"SAST"};

bool isWeekday(const QString& upperWord) {
    const auto is = [&](QStringView w) { return upperWord == w; };
    return std::any_of(kWeekdayWords.begin(), kWeekdayWords.end(), is) ||
           std::any_of(kShortWeekdayWords.begin(), kShortWeekdayWords.end(), is);
}

// "Thursday, March 15": a weekday word before the date, with its comma.
bool dropLeadingWeekday(QString& t) {
    qsizetype end = 0;
    while (end < t.size() && t[end].isLetter())
        ++end;
    if (end == 0 || end == t.size() || !isWeekday(t.left(end).toUpper()))
        return false;
    qsizetype next = end;
    while (next < t.size() && (t[next] == u',' || t[next] == u'.' || t[next].isSpace()))
        ++next;
    if (next == end)
        return false;
    t.remove(0, next);
    return true;
}

// "Mar 15 2018 PDT": a time-zone word right after a four-digit year.
bool dropTrailingZone(QString& t) {
    qsizetype start = t.size();
    while (start > 0 && t[start - 1].isLetter())
        --start;
    if (start < 5 || !t[start - 1].isSpace() ||
        std::find(kZoneWords.begin(), kZoneWords.end(), QStringView(t).mid(start)) ==
            kZoneWords.end())
        return false;
    qsizetype before = start - 1;
    while (before > 0 && t[before - 1].isSpace())
        --before;
    if (before < 4 || !std::all_of(t.begin() + before - 4, t.begin() + before,
                                   [](QChar c) { return c.isDigit(); }))
        return false;
    t.truncate(before);
    return true;
}

// "1st", "22nd": the suffix right after the day's digits.
bool isOrdinalSuffixAt(const QString& t, qsizetype i) {
    if (!t[i].isDigit() || i + 2 >= t.size())
        return false;
    const QString suffix = t.mid(i + 1, 2).toUpper();
    const bool wordEnds = i + 3 == t.size() || !t[i + 3].isLetter();
    return wordEnds && std::find(kOrdinalSuffixes.begin(), kOrdinalSuffixes.end(),
                                 QStringView(suffix)) != kOrdinalSuffixes.end();
}

bool hasOrdinalSuffix(const QString& t) {
    for (qsizetype i = 0; i + 2 < t.size(); ++i) {
        if (t[i].isDigit() && t[i + 1].isLetter() && isOrdinalSuffixAt(t, i))
            return true;
    }
    return false;
}

bool dropOrdinalSuffixes(QString& t) {
    bool changed = false;
    for (qsizetype i = 0; i + 2 < t.size(); ++i) {
        if (isOrdinalSuffixAt(t, i)) {
            t.remove(i + 1, 2);
            changed = true;
        }
    }
    return changed;
}

bool holdsMonthWord(const QString& t) {
    static const QRegularExpression words(QStringLiteral(R"(\p{L}{3,})"));
    for (auto it = words.globalMatch(t); it.hasNext();) {
        if (DateHelper::hasMonth(it.next().captured(0)))
            return true;
    }
    return false;
}

// "03.07.": a day and month closed by the dot of the (omitted) year.
bool dropClosingDot(QString& t) {
    static const QRegularExpression dayMonth(QStringLiteral(R"(^\d{1,2}\.\d{1,2}\.$)"));
    if (!t.endsWith(u'.') || !dayMonth.match(t).hasMatch())
        return false;
    t.chop(1);
    return true;
}

// Long forms that the conversion steps leave unread: a day and month closed by a dot, an ordinal
// suffix right after the day ("August 1st, 2018", where the fillers rule cuts the first "ST" out
// of the month instead), a weekday with a comma before the date, a time-zone word after it. The
// text without them, or nothing when it holds none.
std::optional<QString> withoutLongFormWords(const QString& s) {
    QString t = trimBlanks(s);
    if (dropClosingDot(t))
        return t;
    // "2nd Ave 15" is an address: ordinals count only beside a month word.
    const bool ordinals = hasOrdinalSuffix(t) && holdsMonthWord(t) && dropOrdinalSuffixes(t);
    const bool weekday = dropLeadingWeekday(t);
    const bool zone = dropTrailingZone(t);
    if (!ordinals && !weekday && !zone)
        return std::nullopt;
    return t;
}

} // namespace

bool DateHelper::convertDate(DateState& dates, const QString& s, double& date,
                             const QString& dateFormat, int yearToUse) {
    if (convertDateAsWritten(dates, s, date, dateFormat, yearToUse))
        return true;
    const std::optional<QString> shorter = withoutLongFormWords(s);
    return shorter && convertDateAsWritten(dates, *shorter, date, dateFormat, yearToUse);
}

bool DateHelper::convertDateAsWritten(DateState& dates, const QString& s, double& date,
                                      const QString& dateFormat, int yearToUse) {
    date = 0;
    // Every written date has a day or a year in digits; most texts of a page have none.
    if (std::none_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const DateConversionSteps::Context context = conversionContext(dates, s, dateFormat, yearToUse);
    // The reading depends on the text and the context's values alone (the separators follow
    // the dot setting); a text read before under the same values is not read again.
    const DateState::Reading* known = dates.readings.find(s);
    if (!known || !readWith(*known, context)) {
        DateState::Reading reading;
        reading.dateFormat = context.dateFormat;
        reading.yearToUse = context.yearToUse;
        reading.thisYear = context.thisYear;
        reading.currentYear = context.currentYear;
        reading.dotIsSeparator = context.dotIsSeparator;
        reading.isDate = readDate(dates, s, context, reading.date, reading.confirms);
        known = &dates.readings.keep(s, std::move(reading));
    }
    if (!known->isDate)
        return false;
    if (!known->confirms.isEmpty())
        setConfirmedDateFormat(dates, known->confirms);
    date = known->date;
    return true;
}

bool DateHelper::convertDate(DateState& dates, const QString& s, double& date, int yearToUse) {
    return convertDate(dates, s, date, getCurrentDateFormat(dates), yearToUse);
}

bool DateHelper::isDate(DateState& dates, const QString& s, bool /*ignoreAlphas*/) {
    double date = 0;
    return convertDate(dates, s, date, 0);
}

bool DateHelper::findDate(DateState& dates, const QString& s, double& d1) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype space = s.indexOf(u' ', start);
        if (space < 0)
            break;
        const QString word = s.mid(start, space - start);
        if (startsWithAsciiDigit(word) ||
            MatchHelper::match(word, kMonthKeywordsWithDic, false, true))
            break;
        start = space + 1;
    }
    return convertDate(dates, s.mid(start), d1, -1);
}

bool DateHelper::findDateRange(DateState& dates, const QString& s, double& d1, double& d2) {
    QString text = asciiUpper(s);
    const qsizetype from = text.indexOf(QStringLiteral("FROM"));
    if (from >= 0)
        text = trimBlanks(QStringView(text).mid(from + 4));
    d1 = 0;
    d2 = 0;
    for (const RangeWord& rule : kRangeWords) {
        const QString word = QString::fromUtf16(rule.word);
        const qsizetype at = text.indexOf(word);
        if (at < 1)
            continue;
        const bool foundFirst = findDate(dates, text.left(at), d1);
        const bool foundSecond =
            findDate(dates, text.mid(at + word.size() + rule.skippedAfter), d2);
        if (foundFirst && foundSecond)
            return true;
        if (rule.oneDateSuffices && (foundFirst || foundSecond)) {
            if (foundFirst)
                d2 = d1;
            else
                d1 = d2;
            return true;
        }
    }
    d1 = 0;
    d2 = 0;
    return false;
}

bool DateHelper::twoDatesTogether(DateState& dates, const QString& s, QString& d1, QString& d2) {
    d1.clear();
    d2.clear();
    const QStringList parts = RecognitionText::splitDelimitedText(s, u' ');
    if (parts.size() != 4)
        return false;
    const std::optional<int> firstDay = RecognitionText::toInteger(parts[0]);
    const std::optional<int> secondDay = RecognitionText::toInteger(parts[2]);
    if (!firstDay || *firstDay < 1 || !secondDay || *secondDay < 1)
        return false;
    const QString first = parts[0] + u' ' + parts[1];
    const QString second = parts[2] + u' ' + parts[3];
    if (!isDate(dates, first) || !isDate(dates, second))
        return false;
    d1 = first;
    d2 = second;
    return true;
}

int DateHelper::locateMonth(const QString& s) {
    const QString month = upperKeepLength(trimBlanks(monthToEnglish(s)));
    if (month.size() < 3)
        return 0;
    static const std::array<QString, 24> englishNames = [] {
        std::array<QString, 24> names;
        for (int i = 0; i < 12; ++i) {
            names[2 * i] = upperKeepLength(QString::fromUtf16(kEnglishShortMonths[i]));
            names[2 * i + 1] = upperKeepLength(QString::fromUtf16(kEnglishLongMonths[i]));
        }
        return names;
    }();
    const Regional& regional = Regional::current();
    for (int n = 1; n <= 12; ++n) {
        if (englishNames[2 * (n - 1)].startsWith(month) ||
            englishNames[2 * (n - 1) + 1].startsWith(month) ||
            upperKeepLength(regional.shortMonthNames.value(n - 1)).startsWith(month) ||
            upperKeepLength(regional.longMonthNames.value(n - 1)).startsWith(month))
            return n;
    }
    return 0;
}

bool DateHelper::hasMonth(const QString& s) {
    const int month = locateMonth(s);
    return month >= 1 && month <= 12;
}

namespace {

QString withEnglishMonths(const QString& s) {
    using RecognitionText::CharacterSet;
    struct UpperWord {
        QString foreign;
        QString english;
        QString unlessPresent;
        CharacterSet foreignHolds;
        CharacterSet unlessHolds;
    };
    static const std::vector<UpperWord> words = [] {
        std::vector<UpperWord> list;
        for (const MonthWord& word : kMonthWords) {
            UpperWord upper{upperKeepLength(QString::fromUtf16(word.foreign)),
                            QString::fromUtf16(word.english),
                            word.unlessPresent ? QString::fromUtf16(word.unlessPresent) : QString(),
                            {},
                            {}};
            upper.foreignHolds = CharacterSet::of(upper.foreign);
            upper.unlessHolds = CharacterSet::of(upper.unlessPresent);
            list.push_back(std::move(upper));
        }
        return list;
    }();
    QString text = s;
    QString upper = upperKeepLength(text);
    CharacterSet held = CharacterSet::of(upper);
    for (const UpperWord& word : words) {
        if (!held.mayHold(word.foreignHolds))
            continue;
        if (!word.unlessPresent.isEmpty() && held.mayHold(word.unlessHolds) &&
            RecognitionText::find(upper, word.unlessPresent) >= 0)
            continue;
        const qsizetype at = RecognitionText::find(upper, word.foreign);
        if (at < 0)
            continue;
        text.replace(at, word.foreign.size(), word.english);
        upper = upperKeepLength(text);
        held = CharacterSet::of(upper);
    }
    return text;
}

// Texts remembered per thread, in each half of the memory.
constexpr qsizetype kRememberedMonthTexts = 1 << 14;

} // namespace

QString DateHelper::monthToEnglish(const QString& s) {
    // Every month word holds a letter: a text without one (most amounts and numeric dates) has
    // nothing to replace.
    if (std::none_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); }))
        return s;
    // The answer depends on the text alone, and a page's texts are asked about again at every
    // step of its reading, so answers are remembered (per thread: conversions run side by side).
    thread_local RecentAnswers<QString> answers(kRememberedMonthTexts);
    if (const QString* known = answers.find(s))
        return *known;
    return answers.keep(s, withEnglishMonths(s));
}

const QStringList& DateHelper::getDefaultDateFormats() {
    static const QStringList formats = QStringLiteral("m/d/y,d/m/y,y/m/d").split(u',');
    return formats;
}

const QStringList& DateHelper::getDateSeparators(DateState& dates) {
    DateState& current = started(dates);
    if (!current.separatorsBuilt) {
        QStringList separators;
        auto add = [&separators](const QString& separator) {
            if (!separators.contains(separator))
                separators.append(separator);
        };
        add(QString(Regional::current().dateSeparator));
        add(QStringLiteral("/"));
        add(QStringLiteral("-"));
        if (current.dotIsSeparator)
            add(QStringLiteral("."));
        add(QStringLiteral("'"));
        current.separators = separators;
        current.separatorsBuilt = true;
    }
    return current.separators;
}

int DateHelper::getDateFormatIndex(DateState& dates, const QString& shortDateFormat) {
    if (shortDateFormat.isEmpty())
        return formatIndexOf(trimBlanks(started(dates).preferred));
    return formatIndexOf(shortDateFormat);
}

QString DateHelper::getDateFormatByIndex(int i, const QStringList* list) {
    const QStringList& formats = list ? *list : getDefaultDateFormats();
    return formats.value(std::max(i, 0));
}

QString DateHelper::getCurrentDateFormat(DateState& dates) {
    return getDateFormatByIndex(getDateFormatIndex(dates, QString()));
}

void DateHelper::setPreferredDateFormat(DateState& dates, const QString& s) {
    DateState& state = started(dates);
    state.preferred = getDateFormatByIndex(getDateFormatIndex(state, s));
    state.confirmed = state.preferred;
}

QString DateHelper::preferredDateFormat(DateState& dates) {
    return started(dates).preferred;
}

QString DateHelper::confirmedDateFormat(DateState& dates) {
    return started(dates).confirmed;
}

void DateHelper::setConfirmedDateFormat(DateState& dates, const QString& s) {
    started(dates).confirmed = s;
}

bool DateHelper::rescanNeeded(DateState& dates) {
    const DateState& state = started(dates);
    return getDateFormatIndex(dates, state.preferred) != getDateFormatIndex(dates, state.confirmed);
}

void DateHelper::setConfirmedAsPreferredDateFormat(DateState& dates) {
    DateState& state = started(dates);
    state.preferred = state.confirmed;
}

void DateHelper::considerDotAsSeparator(DateState& dates, bool value) {
    DateState& state = started(dates);
    state.dotIsSeparator = value;
    state.separatorsBuilt = false;
}

bool DateHelper::isDotConsideredAsSeparator(DateState& dates) {
    return started(dates).dotIsSeparator;
}

int DateHelper::currentYear(DateState& dates) {
    return started(dates).currentYear;
}

void DateHelper::setCurrentYear(DateState& dates, int year) {
    started(dates).currentYear = year;
}

void DateHelper::initCurrentYear(DateState& dates) {
    started(dates).currentYear = todayYear();
}

int DateHelper::defaultYear(DateState& dates) {
    return started(dates).defaultYear;
}

void DateHelper::setDefaultYear(DateState& dates, int year) {
    started(dates).defaultYear = year;
}

QString DateHelper::normalizeDateFormat(const QString& s) {
    QString pattern = s;
    pattern.remove(u'"');
    QString result;
    for (const QChar c : pattern) {
        if (QStringView(u"DdMmYy").contains(c)) {
            result += c;
        } else {
            result += u'"';
            result += c;
            result += u'"';
        }
    }
    return result;
}

void DateHelper::resetState(DateState& dates) {
    dates = startupState();
}

void DateHelper::setTodayYearForTesting(int year) {
    todayYearOverride() = year;
}

void DateHelper::setTodayForTesting(QDate day) {
    todayOverride() = day;
}

QDate DateHelper::today() {
    const QDate day = todayOverride();
    return day.isValid() ? day : QDate::currentDate();
}

int DateHelper::todayYear() {
    const int year = todayYearOverride();
    if (year != 0)
        return year;
    // Asking the clock for the local date reads the time-zone data each time; conversions run
    // by the thousand, so the year is looked up again only once a minute.
    // Conversions on several threads share it.
    static std::atomic<std::time_t> checkedAt = 0;
    static std::atomic<int> clockYear = 0;
    const std::time_t now = std::time(nullptr);
    const std::time_t checked = checkedAt.load(std::memory_order_relaxed);
    int clock = clockYear.load(std::memory_order_relaxed);
    if (clock == 0 || now < checked || now - checked >= 60) {
        clock = QDate::currentDate().year();
        clockYear.store(clock, std::memory_order_relaxed);
        checkedAt.store(now, std::memory_order_relaxed);
    }
    return clock;
}

} // namespace kelvrik

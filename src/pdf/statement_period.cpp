/*
 * Works out which span of days a statement covers from the text elements on its pages. It first
 * settles whether numeric dates put the day or the month first, since the reading of "03/04/2024"
 * in every later step rests on that. Each element's dates are then paired into ranges or matched
 * with a nearby caption, giving scored candidates that are merged across pages. The best candidate
 * that reaches the least score becomes the period, with a missing start or end filled in from
 * another date or an assumed length. The resulting period can then test whether a day belongs to
 * it and choose the year for a date whose year is in doubt.
 */
#include "statement_period.h"

#include "date_helper.h"
#include "day_number.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace kelvrik {

namespace {

// ---- Vocabulary ---------------------------------------------------------------------------

// Words between the two dates of a period.
constexpr std::array<QStringView, 16> kRangeWords{
    u"-",     u"\u2013", u"\u2014", u"~",   u"to", u"through", u"thru",  u"till",
    u"until", u"and",    u"au",     u"bis", u"al", u"a",       u"hasta", u"tot"};

// Captions of a date that ends the statement period.
constexpr std::array<QStringView, 27> kClosingCaptions{
    u"statement date", u"closing date",      u"statement closing", u"statement ending",
    u"statement end",  u"ending date",       u"end date",          u"period ending",
    u"period end",     u"statement issued",  u"date issued",       u"issue date",
    u"as of",          u"date of statement", u"cycle date",        u"cycle ending",
    u"billing date",   u"ending balance",    u"closing balance",   u"new balance",
    u"balance on",     u"end of period",     u"statement through", u"date du relev",
    u"fecha de corte", u"auszugsdatum",      u"kontoauszug vom"};

// Captions of a date that starts it.
constexpr std::array<QStringView, 13> kOpeningCaptions{
    u"previous statement", u"last statement",  u"beginning balance", u"opening balance",
    u"previous balance",   u"balance forward", u"brought forward",   u"starting balance",
    u"beginning date",     u"start date",      u"period beginning",  u"statement start",
    u"opening date"};

// Captions of dates that are not the period's: they are passed over even when they hold one of
// the words above.
constexpr std::array<QStringView, 13> kOtherDateCaptions{
    u"due",   u"payment date", u"effective",    u"opened",   u"since",    u"expir", u"birth",
    u"dated", u"terms",        u"last payment", u"received", u"enrolled", u"valid"};

// Words of a text before a period that say it is the statement's.
constexpr std::array<QStringView, 6> kPeriodWords{u"period", u"statement", u"cycle",
                                                  u"for",    u"from",      u"billing"};

// ---- Weights ------------------------------------------------------------------------------

constexpr double kLongestPeriodDays = 100;
// Without a printed start, a statement date closes a period of about a month.
constexpr double kAssumedPeriodDays = 30;
constexpr int kEarliestYear = 1980;
// A text with more words than this before its date is prose, not a caption.
constexpr int kCaptionWords = 8;
// A date this high on the page (share of the page height) stands in its heading.
constexpr double kHeadingShare = 0.3;
// A caption stands at most this many of the date's heights left of it on its line, or above it.
constexpr double kCaptionBeside = 6;
constexpr double kCaptionAbove = 2.5;
// The second part of a period split over two elements starts this close below the first.
constexpr double kContinuationBelow = 4;
// Counts elements in the page's text order, not lines; the search ends sooner once an element lies
// too far below.
constexpr int kContinuationSearch = 6;

// The weights only have meaning against kLeastScore. A bare range on a later page has 50 and
// fails, but passes with a period word (90) or on the first page (80). A captioned date passes
// anywhere, while a lone heading date just reaches 60 on the first page.
constexpr int kRangeScore = 50;
constexpr int kCaptionedDateScore = 90;
constexpr int kHeadingDateScore = 40;
constexpr int kPeriodWordBonus = 40;
constexpr int kFirstPageBonus = 30;
constexpr int kHeadingFirstPageBonus = 20;
// On the first page a range deep in prose still passes with a period word (50 + 40 + 30 - 40 = 80)
// but not without one (40).
constexpr int kProsePenalty = 40;
constexpr int kRepeatBonus = 15;
constexpr int kMostRepeats = 3;
constexpr int kLeastScore = 60;

// ---- Dates in a text ----------------------------------------------------------------------

using StatementPeriodFinder::DateInText;

// Counts runs of letters and digits, so punctuation separates words and numbers count too: "Page
// 2-3" has three.
int wordCount(QStringView s) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : s) {
        const bool letter = c.isLetterOrNumber();
        words += letter && !inWord;
        inWord = letter;
    }
    return words;
}

bool hasLetter(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

// Returns 0 for an impossible date such as February 30. Callers treat 0 and below as "no date", so
// that value must not be used for a real one.
double dayOf(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() ? DayNumber::fromDate(date) : 0;
}

// "March 15, 2018", "Sept. 1 2024", "Thursday, March 15th, 2018" (the weekday is no month).
const QRegularExpression& monthFirst() {
    // Any word of three to nine letters matches here; wordDate drops those that are no month. The
    // (?!\d) after the day keeps "March 2018" from being read as March 20. Group 3 must stay the
    // year, as wordDate reads it by that number.
    static const QRegularExpression re(
        QStringLiteral(R"((?<![\p{L}\d])(\p{L}{3,9})\.?\s*(\d{1,2})(?:st|nd|rd|th)?(?!\d))"
                       R"((?:\s*,?\s*(\d{4})(?!\d))?)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "01 Jul 2019", "1st August, 2018", "15MAR".
const QRegularExpression& dayFirst() {
    // The lookbehind stops a match from starting inside a numeric date, and the letter lookahead
    // stops a longer word from being cut to nine letters. The year is group 3 here as well.
    static const QRegularExpression re(
        QStringLiteral(R"((?<![\d/.\-])(\d{1,2})(?:st|nd|rd|th)?\s*(\p{L}{3,9})(?![\p{L}]))"
                       R"(\.?(?:\s*,?\s*(\d{4})(?!\d))?)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "12/31/24", "11-29-2024", "31.12.2024", "2024-11-29": a numeric date with its year.
const QRegularExpression& numeric() {
    // The \2 demands the same separator twice, so "12/31-24" is no date. Three-digit first or last
    // parts do match and are refused later in numericDate.
    static const QRegularExpression re(
        QStringLiteral(R"((?<![\d/.\-])(\d{1,4})([/.\-])(\d{1,2})\2(\d{2,4})(?![\d/]))"));
    return re;
}

// The group numbers are passed in because the two word patterns hold day and month in opposite
// order. A word that is no month, or a day the month does not have, yields nothing.
std::optional<DateInText> wordDate(const QRegularExpressionMatch& m, int dayGroup, int monthGroup,
                                   int yearForYearless) {
    const int month = DateHelper::locateMonth(m.captured(monthGroup));
    if (month == 0)
        return std::nullopt;
    // The borrowed year is only there to make a valid day number; hasYear stays false so that
    // later steps can replace it or pass the date over.
    const bool hasYear = m.capturedLength(3) > 0;
    const int year = hasYear ? m.captured(3).toInt() : yearForYearless;
    const double day = dayOf(year, month, m.captured(dayGroup).toInt());
    if (day <= 0)
        return std::nullopt;
    return DateInText{m.capturedStart(0), m.capturedEnd(0), day, hasYear};
}

// Two-digit years are of this century unless that puts them after next year.
int fullYear(int year, int latestYear) {
    if (year >= 100)
        return year;
    // With a latest year of 2024, 25 becomes 2025 but 26 becomes 1926.
    return 2000 + year <= latestYear + 1 ? 2000 + year : 1900 + year;
}

std::optional<DateInText> numericDate(const QRegularExpressionMatch& m, bool dayFirst,
                                      int latestYear) {
    const int first = m.captured(1).toInt();
    const int second = m.captured(3).toInt();
    const int last = m.captured(4).toInt();
    double day = 0;
    // Four digits in front mean year, month, day, whatever order the statement uses elsewhere.
    if (m.capturedLength(1) == 4 && m.capturedLength(4) <= 2) {
        day = dayOf(first, second, last);
    } else if (m.capturedLength(1) <= 2 && m.capturedLength(4) != 3) {
        // The order the statement proved first; a date that only reads the other way reads so.
        const int year = fullYear(last, latestYear);
        // Both orders are tried, and an impossible one gives 0. "31.12.2024" therefore reads as
        // December 31 even when month first is preferred, while "03/04/2024" is valid both ways
        // and follows dayFirst.
        const double monthFirst = dayOf(year, first, second);
        const double dayFirstReading = dayOf(year, second, first);
        day = dayFirst ? (dayFirstReading > 0 ? dayFirstReading : monthFirst)
                       : (monthFirst > 0 ? monthFirst : dayFirstReading);
    }
    if (day <= 0)
        return std::nullopt;
    return DateInText{m.capturedStart(0), m.capturedEnd(0), day, true};
}

// The ranges are half-open, so two dates that merely touch do not overlap.
bool overlapsAny(const std::vector<DateInText>& found, const DateInText& d) {
    return std::any_of(found.begin(), found.end(), [&](const DateInText& other) {
        return d.start < other.end && other.start < d.end;
    });
}

// ---- Periods ------------------------------------------------------------------------------

QString between(const QString& text, const DateInText& a, const DateInText& b) {
    // Needs a to end before b starts, which the sorted, non-overlapping result of datesIn
    // provides. Only leading commas and brackets are stripped, so ", to" becomes "to".
    QString s = text.mid(a.end, b.start - a.end).trimmed().toLower();
    while (!s.isEmpty() && (s.front() == u',' || s.front() == u')' || s.front() == u'('))
        s = s.mid(1).trimmed();
    return s;
}

// The whole text between the dates has to be one of the words. Two dates with only a space between
// them, or with a longer phrase, are no range.
bool isRangeWord(const QString& s) {
    return std::find(kRangeWords.begin(), kRangeWords.end(), QStringView(s)) != kRangeWords.end();
}

// The first date takes the second's year, or the year before when it would come after it.
double withYearOf(double yearless, double dated) {
    // Only month and day are taken from the yearless date. For December 20 to January 19, 2024,
    // December 20, 2024 would come after the end, so 2023 is returned. The result is 0 if neither
    // year fits, as for February 29 without a leap year.
    const QDate a = DayNumber::toDate(yearless);
    const QDate b = DayNumber::toDate(dated);
    for (int year : {b.year(), b.year() - 1}) {
        const double day = dayOf(year, a.month(), a.day());
        if (day > 0 && day <= dated)
            return day;
    }
    return 0;
}

// The period two neighbouring dates of `text` print, if they print one.
std::optional<StatementPeriod> pairPeriod(const QString& text, const DateInText& a,
                                          const DateInText& b) {
    // The second date must print its year, because the first may have to borrow it.
    if (!b.hasYear || !isRangeWord(between(text, a, b)))
        return std::nullopt;
    const double from = a.hasYear ? a.day : withYearOf(a.day, b.day);
    // Equal dates and spans above 100 days are refused, as is a first date for which no year was
    // found.
    if (from <= 0 || b.day <= from || b.day - from > kLongestPeriodDays)
        return std::nullopt;
    return StatementPeriod{from, b.day};
}

// Matches anywhere in the text, which is what lets a stem such as "expir" catch both "expires" and
// "expiration". The text must already be lower case.
template <std::size_t N>
bool holdsAny(const QString& lowerText, const std::array<QStringView, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](QStringView w) { return lowerText.contains(w); });
}

// Whether a word of `words` stands in the text as a word of its own (short words like "for"
// must not match inside others).
template <std::size_t N>
bool holdsAnyWord(const QString& lowerText, const std::array<QStringView, N>& words) {
    // Splitting at everything but letters turns "for:" into "for". An entry of several words could
    // not match here, since each part is a single word.
    static const QRegularExpression wordBreak(QStringLiteral(R"([^\p{L}]+)"));
    const QStringList parts = lowerText.split(wordBreak, Qt::SkipEmptyParts);
    return std::any_of(words.begin(), words.end(),
                       [&](QStringView w) { return parts.contains(w.toString()); });
}

// The text before a date without the weekday that may lead it ("Thursday, ").
QString withoutWeekday(QString before) {
    // The $ ties the match to the end of the text, so "Statement date: Thursday, " loses its
    // weekday but one further forward stays.
    static const QRegularExpression weekday(
        QStringLiteral(R"(\b(mon|tue|wed|thu|fri|sat|sun)[a-z]*\.?,?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return before.remove(weekday);
}

// ---- Candidates ---------------------------------------------------------------------------

enum class Kind { Period, Closing, Opening };

// Opening and closing candidates carry their single date in both from and to, so that mergeRepeats
// can use the same key for all three kinds.
struct Candidate {
    Kind kind;
    double from;
    double to;
    int score;
    int page;
};

// The dates of one page element, with what surrounds it on the page.
class ElementReading {
public:
    // Keeps references to the page, the line set and the reading, so these must outlive the
    // object.
    ElementReading(const Page& page, std::size_t index, const QSet<int>& linesWithAmounts,
                   const StatementPeriodFinder::DateReading& reading)
        : m_page(page), m_index(index), m_e(*page.texts[index]), m_lines(linesWithAmounts),
          m_reading(reading), m_text(joinedText()) {}

    // Ranges are looked for first, so that their two dates are not offered again as single ones.
    void collect(std::vector<Candidate>& out) const {
        const int latestYear = m_reading.latestYear;
        const std::vector<DateInText> dates = StatementPeriodFinder::datesIn(m_text, m_reading);
        std::vector<bool> inPeriod(dates.size(), false);
        for (std::size_t k = 0; k + 1 < dates.size(); ++k) {
            if (const std::optional<Candidate> c = period(dates[k], dates[k + 1])) {
                // Only the end is checked for its year. A range that fails the check is not
                // offered, yet its dates are still marked as used.
                if (yearFits(c->to, latestYear))
                    out.push_back(*c);
                inPeriod[k] = inPeriod[k + 1] = true;
            }
        }
        // A date without a printed year counts only as part of a range.
        for (std::size_t k = 0; k < dates.size(); ++k) {
            if (inPeriod[k] || !dates[k].hasYear || !yearFits(dates[k].day, latestYear))
                continue;
            if (const std::optional<Candidate> c = single(dates[k], dates.size() == 1))
                out.push_back(*c);
        }
    }

private:
    // The lower bound is exclusive and the upper inclusive: with a latest year of 2024, 1981 to
    // 2024 pass. The one year ahead that fullYear allows is therefore dropped here.
    static bool yearFits(double day, int latestYear) {
        const int year = DayNumber::toDate(day).year();
        return year > kEarliestYear && year <= latestYear;
    }

    bool firstPage() const { return m_page.number <= 1; }

    // The element's text, with the rest of a period or a caption's date that goes on in a
    // following element ("Statement Period: August 01, 2022-" over "August 31, 2022").
    QString joinedText() const {
        // Runs while the object is being built, so it may use only the members declared before
        // m_text. Text that does not end in a hyphen, colon, "to" or "through" is taken as
        // complete.
        const QString text = m_e.value().trimmed();
        const bool open = text.endsWith(u'-') || text.endsWith(u':') ||
                          text.endsWith(QStringLiteral(" to"), Qt::CaseInsensitive) ||
                          text.endsWith(QStringLiteral(" through"), Qt::CaseInsensitive);
        if (!open)
            return text;
        const std::size_t last = std::min(m_page.texts.size(), m_index + 1 + kContinuationSearch);
        for (std::size_t j = m_index + 1; j < last; ++j) {
            const TextElement& next = *m_page.texts[j];
            // At a height of 10 the search ends at the first element more than 40 below; a height
            // of 0 counts as 1.
            if (next.top - m_e.top > kContinuationBelow * std::max(1, m_e.height))
                break;
            const std::vector<DateInText> dates =
                StatementPeriodFinder::datesIn(next.value(), m_reading);
            // Letters before the next element's first date mean it has a caption of its own, such
            // as "Due 08/31/2022". Such an element is passed over and the search goes on.
            if (!dates.empty() && !hasLetter(next.value().left(dates.front().start)))
                return text + u' ' + next.value().trimmed();
        }
        return text;
    }

    // The caption nearest to a date: the words before it in its own text, else the text left
    // of it on its line, else the text just above it.
    QString captionOf(const DateInText& d) const {
        // For a second date in the same text, these words include the first date and what precedes
        // it.
        const QString before = withoutWeekday(m_text.left(d.start)).trimmed();
        if (hasLetter(before))
            return before.toLower();
        // Only the element directly before this one in page order is tried. If it holds a date
        // itself, its words are taken to belong to that date.
        if (m_index > 0) {
            const TextElement& left = *m_page.texts[m_index - 1];
            if (left.lineNumber == m_e.lineNumber && left.right() <= m_e.left &&
                m_e.left - left.right() <= kCaptionBeside * std::max(1, m_e.height) &&
                hasLetter(left.value()) &&
                StatementPeriodFinder::datesIn(left.value(), m_reading).empty())
                return left.value().toLower();
        }
        const TextElement* above = nullptr;
        // Walks backwards through the page; testing before the decrement keeps the unsigned index
        // from wrapping at 0. The break relies on earlier elements standing higher up. A negative
        // gap means the element is level with the date or overlaps it, so it is skipped, and a
        // caption must also share some horizontal extent with the date.
        for (std::size_t j = m_index; j-- > 0;) {
            const TextElement& t = *m_page.texts[j];
            const int gap = m_e.top - t.bottom();
            if (gap > kCaptionAbove * std::max(1, m_e.height))
                break;
            if (gap >= 0 && t.left < m_e.right() && m_e.left < t.right() && hasLetter(t.value())) {
                above = &t;
                break;
            }
        }
        // An empty result means no caption was found, which single requires of a heading date.
        return above ? above->value().toLower() : QString();
    }

    // Nothing but the date (with its weekday, maybe a page number) in the element.
    bool isLoneDate(const DateInText& d) const {
        static const QRegularExpression pageNumber(QStringLiteral(R"(page\s*\d+(\s*of\s*\d+)?)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        // Only letters disqualify the rest, so further digits or punctuation are tolerated.
        QString rest = withoutWeekday(m_text.left(d.start)) + m_text.mid(d.end);
        rest.remove(pageNumber);
        return !hasLetter(rest);
    }

    std::optional<Candidate> period(const DateInText& a, const DateInText& b) const {
        const std::optional<StatementPeriod> p = pairPeriod(m_text, a, b);
        if (!p)
            return std::nullopt;
        const QString before = m_text.left(a.start).toLower();
        int score = kRangeScore;
        // captionOf may return words from a neighbouring element, so a range alone in its element
        // can still earn the bonus. The space keeps the two texts from fusing into one word.
        if (holdsAnyWord(before + u' ' + captionOf(a), kPeriodWords))
            score += kPeriodWordBonus;
        if (firstPage())
            score += kFirstPageBonus;
        if (wordCount(before) > kCaptionWords)
            score -= kProsePenalty;
        return Candidate{Kind::Period, p->from, p->to, score, m_page.number};
    }

    // The order of the tests decides. Other captions come first, so "statement due date" is
    // refused; opening comes before closing, so "previous statement date" is an opening date
    // although it contains "statement date".
    std::optional<Candidate> single(const DateInText& d, bool onlyDate) const {
        const QString caption = captionOf(d);
        if (wordCount(m_text.left(d.start)) > kCaptionWords ||
            holdsAny(caption, kOtherDateCaptions))
            return std::nullopt;
        const int pageBonus = firstPage() ? kFirstPageBonus : 0;
        if (holdsAny(caption, kOpeningCaptions))
            return Candidate{Kind::Opening, d.day, d.day, kCaptionedDateScore + pageBonus,
                             m_page.number};
        if (holdsAny(caption, kClosingCaptions))
            return Candidate{Kind::Closing, d.day, d.day, kCaptionedDateScore + pageBonus,
                             m_page.number};
        // Without a caption, position is the only evidence: the element's sole date, in the top
        // 30% of the page, on a line without amounts, so that the date of a transaction row is not
        // taken.
        if (onlyDate && caption.isEmpty() && isLoneDate(d) &&
            m_e.top < kHeadingShare * m_page.height && !m_lines.contains(m_e.lineNumber))
            return Candidate{Kind::Closing, d.day, d.day,
                             kHeadingDateScore + (firstPage() ? kHeadingFirstPageBonus : 0),
                             m_page.number};
        return std::nullopt;
    }

    const Page& m_page;
    std::size_t m_index;
    const TextElement& m_e;
    const QSet<int>& m_lines;
    const StatementPeriodFinder::DateReading& m_reading;
    // Must stay the last member: members are initialised in declaration order, and joinedText
    // reads the page, index, element and reading.
    QString m_text;
};

QSet<int> linesWithAmounts(const Page& page) {
    QSet<int> lines;
    for (const std::unique_ptr<TextElement>& e : page.texts) {
        // An element that tests as both amount and date does not count as an amount, so a date
        // cannot rule out its own line.
        if (e->isAmount() && !e->isDate())
            lines.insert(e->lineNumber);
    }
    return lines;
}

// The same period or date printed on several pages (a page heading) counts once, with a bonus
// for each further page.
std::vector<Candidate> mergeRepeats(const std::vector<Candidate>& all) {
    // The set holds distinct pages, so a repeat on the same page earns no bonus. The best score
    // among the repeats is kept, as one page may show a better caption than another.
    std::map<std::tuple<Kind, double, double>, std::pair<Candidate, QSet<int>>> merged;
    for (const Candidate& c : all) {
        auto [it, added] = merged.try_emplace({c.kind, c.from, c.to}, c, QSet<int>{c.page});
        if (!added) {
            it->second.first.score = std::max(it->second.first.score, c.score);
            it->second.second.insert(c.page);
        }
    }
    std::vector<Candidate> result;
    for (auto& [key, value] : merged) {
        Candidate c = value.first;
        // One page adds nothing, two add 15, and four or more add 45. A bare range on two later
        // pages thus reaches 65 and passes.
        c.score += kRepeatBonus * std::min(kMostRepeats, int(value.second.size()) - 1);
        result.push_back(c);
    }
    return result;
}

// Periods first, then closing dates, then opening ones, each by score.
bool ranksBefore(const Candidate& a, const Candidate& b) {
    // The score decides across kinds, so a closing date with 120 beats a period with 80. Only a
    // tie falls back on the order of the Kind enumerators.
    if (a.score != b.score)
        return a.score > b.score;
    return int(a.kind) < int(b.kind);
}

// A printed range is used as it stands, and an opening date alone gets an end 30 days later.
StatementPeriod periodAround(const Candidate& best, const std::vector<Candidate>& all) {
    if (best.kind == Kind::Period)
        return {best.from, best.to};
    if (best.kind == Kind::Opening)
        return {best.from, best.from + kAssumedPeriodDays};
    // The best opening date shortly before the closing date starts the period.
    const Candidate* opening = nullptr;
    // The opening date must lie before the closing one by at most 100 days. It need not reach
    // kLeastScore itself, since the closing date already did. Without one, the start is set 30
    // days back.
    for (const Candidate& c : all) {
        if (c.kind == Kind::Opening && c.from < best.to && best.to - c.from <= kLongestPeriodDays &&
            (!opening || ranksBefore(c, *opening)))
            opening = &c;
    }
    return {opening ? opening->from : best.to - kAssumedPeriodDays, best.to};
}

} // namespace

// Whole days are compared, so a time on the last day still counts. Both ends are widened by
// kLatePostingDays, and an unknown period holds nothing.
bool StatementPeriod::holds(double day) const {
    const double d = std::floor(day);
    return known() && d >= std::floor(from) - kLatePostingDays &&
           d <= std::floor(to) + kLatePostingDays;
}

// Keeps month, day and time but ignores the year given, choosing the one that brings the date
// nearest to the period. For December 20, 2023 to January 19, 2024, a December 28 lands in 2023,
// at distance 0, rather than in 2024, 344 days past the end. An unknown period or invalid date
// returns the input unchanged.
double StatementPeriod::place(double date) const {
    const QDate day = DayNumber::toDate(date);
    if (!known() || !day.isValid())
        return date;
    const double timeOfDay = date - std::floor(date);
    const int lastYear = DayNumber::toDate(to).year();
    double best = date;
    double bestDistance = -1;
    // Years run downwards and only a smaller distance replaces the best, so a tie goes to the
    // later year.
    for (int year = lastYear + 1; year >= lastYear - 2; --year) {
        // The first of the month always exists, so it can supply the month's length; February 29
        // then becomes February 28 in a common year.
        const QDate first(year, day.month(), 1);
        const double candidate =
            DayNumber::fromDate(QDate(year, day.month(), std::min(day.day(), first.daysInMonth())));
        const double distance = candidate < std::floor(from) ? std::floor(from) - candidate
                                : candidate > std::floor(to) ? candidate - std::floor(to)
                                                             : 0;
        if (bestDistance < 0 || distance < bestDistance) {
            best = candidate + timeOfDay;
            bestDistance = distance;
        }
    }
    return best;
}

// Returns dates in text order without overlaps, which is what callers need to treat neighbours as
// a possible range.
std::vector<DateInText> StatementPeriodFinder::datesIn(const QString& text,
                                                       const DateReading& reading) {
    std::vector<DateInText> found;
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return found;
    const int year = reading.yearForYearless;
    std::vector<DateInText> candidates;
    for (auto it = numeric().globalMatch(text); it.hasNext();) {
        if (const std::optional<DateInText> d =
                numericDate(it.next(), reading.dayFirst, reading.latestYear))
            candidates.push_back(*d);
    }
    for (auto it = monthFirst().globalMatch(text); it.hasNext();) {
        if (const std::optional<DateInText> d = wordDate(it.next(), 2, 1, year))
            candidates.push_back(*d);
    }
    for (auto it = dayFirst().globalMatch(text); it.hasNext();) {
        if (const std::optional<DateInText> d = wordDate(it.next(), 1, 2, year))
            candidates.push_back(*d);
    }
    // Longer readings first, so that "15 March 2018" wins over the "March 20" inside nothing.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const DateInText& a, const DateInText& b) { return a.end - a.start > b.end - b.start; });
    // Accepting the longest first settles conflicts: in "1 March 15, 2018" the reading "March 15,
    // 2018" displaces "1 March".
    for (const DateInText& d : candidates) {
        if (!overlapsAny(found, d))
            found.push_back(d);
    }
    std::sort(found.begin(), found.end(),
              [](const DateInText& a, const DateInText& b) { return a.start < b.start; });
    return found;
}

// The first range in text order wins; no captions, scores or limits on the year apply here.
std::optional<StatementPeriod> StatementPeriodFinder::periodIn(const QString& text,
                                                               const DateReading& reading) {
    const std::vector<DateInText> dates = datesIn(text, reading);
    for (std::size_t k = 0; k + 1 < dates.size(); ++k) {
        if (const std::optional<StatementPeriod> p = pairPeriod(text, dates[k], dates[k + 1]))
            return p;
    }
    return std::nullopt;
}

bool StatementPeriodFinder::provesDayFirst(DateState& dates,
                                           const std::vector<std::unique_ptr<Page>>& pages) {
    // Day and month of a date element, or of a numeric date with its year in any text.
    static const QRegularExpression pair(
        QStringLiteral(R"((?<![\d/.\-])(\d{1,2})[/.\-](\d{1,2})(?![\d]))"));
    // Outside date elements a year is required, so that something like "24/7" in a sentence does
    // not vote.
    static const QRegularExpression dated(
        QStringLiteral(R"((?<![\d/.\-])(\d{1,2})([/.\-])(\d{1,2})\2\d{2,4}(?![\d]))"));
    int dayFirst = 0;
    int monthFirst = 0;
    const auto count = [&](const QRegularExpressionMatch& m, int secondGroup) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(secondGroup).toInt();
        // Only a number above 12 proves anything: 31/12 votes for day first and 12/31 for month
        // first, while 03/04 votes for neither.
        dayFirst += first > 12 && second <= 12;
        monthFirst += second > 12 && first <= 12;
    };
    for (const std::unique_ptr<Page>& page : pages) {
        for (const std::unique_ptr<TextElement>& e : page->texts) {
            if (e->isDate()) {
                for (auto it = pair.globalMatch(e->value()); it.hasNext();)
                    count(it.next(), 2);
            } else {
                for (auto it = dated.globalMatch(e->value()); it.hasNext();)
                    count(it.next(), 3);
            }
        }
    }
    // The majority wins, so a few stray matches do not decide. A tie, including no votes at all,
    // is left to the preferred format.
    if (dayFirst != monthFirst)
        return dayFirst > monthFirst;
    return DateHelper::preferredDateFormat(dates).startsWith(u'd', Qt::CaseInsensitive);
}

StatementPeriod StatementPeriodFinder::find(DateState& dates,
                                            const std::vector<std::unique_ptr<Page>>& pages,
                                            int latestYear) {
    const DateReading reading{.yearForYearless = DateHelper::defaultYear(dates),
                              .dayFirst = provesDayFirst(dates, pages),
                              .latestYear = latestYear};
    std::vector<Candidate> all;
    for (const std::unique_ptr<Page>& page : pages) {
        // Gathered for the whole page first, because an amount may come later in the text order
        // than the date on its line.
        const QSet<int> amounts = linesWithAmounts(*page);
        for (std::size_t i = 0; i < page->texts.size(); ++i)
            ElementReading(*page, i, amounts, reading).collect(all);
    }
    const std::vector<Candidate> merged = mergeRepeats(all);
    // ranksBefore puts the better candidate first, so the minimum is the best one. Full ties go to
    // the earliest start, as merged is ordered by kind and dates.
    const auto best = std::min_element(merged.begin(), merged.end(), ranksBefore);
    if (best == merged.end() || best->score < kLeastScore)
        return {};
    // Passes the merged list, so that the choice of an opening date also counts repeats over
    // pages.
    return periodAround(*best, merged);
}

} // namespace kelvrik

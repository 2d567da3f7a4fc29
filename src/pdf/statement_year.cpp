#include "pdf_statement_parser.h"

#include "conversion_context.h"
#include "date_helper.h"
#include "day_number.h"
#include "match_helper.h"
#include "recognition_text.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "statement_vocabulary.h"

#include <cmath>
#include <optional>

namespace kelvrik {

namespace {

using namespace StatementRules;

// A dated row counts for the year only when its year lies this close before the clock's.
constexpr int kRecentYears = 5;
// A date followed within two elements by one more than this many days later reads as a period.
constexpr double kPeriodMinDays = 20;
constexpr int kFirstYearOfPeriod = 2000;
constexpr int kLastYearOfPeriod = 2100;

const QString& yearPhraseWords() {
    static const QString list = QStringLiteral(R"("as of","year","TO","THROUGH","TOTAL")");
    return list;
}

int yearOf(double day) {
    return day > 0 ? DayNumber::toDate(day).year() : 0;
}

// A year the statement may be from: a plausible calendar year, not after the current year, and
// one that changes the default year.
bool isNewStatementYear(DateState& dates, int y) {
    return y > kFirstYearOfPeriod && y < kLastYearOfPeriod && y <= DateHelper::currentYear(dates) &&
           y != DateHelper::defaultYear(dates);
}

void takeYear(ConversionContext& context, int y, const QString& traceLine) {
    DateHelper::setDefaultYear(context.dates, y);
    context.run.yearFound = true;
    trace(context, traceLine);
}

TextElement* elementAt(Page& page, int index) {
    return index >= 0 && std::size_t(index) < page.texts.size() ? page.texts[index].get() : nullptr;
}

// The state of one element's step through the year rules.
struct YearStep {
    ConversionContext& context;
    CompleteTable* table;
    TextElement& f;
    TextElement* next;
    TextElement* afterNext;
};

void recordPeriod(CompleteTable* table, double from, double to) {
    if (!table)
        return;
    table->fromDate = from;
    table->toDate = to;
}

// The period's dates as the year test reads them: a missing date takes the other's value and
// an end before the start moves the start to the end.
double correctedStart(double d1, double d2) {
    if (d1 == 0)
        d1 = d2;
    if (d2 == 0)
        d2 = d1;
    return d1 > d2 ? d2 : d1;
}

// A period across a new year is kept on the table; any other period only gives its year.
void periodStepA(const YearStep& step, double d1, double d2, const QString& traceLine) {
    if (d1 > 0 && d2 > 0) {
        if (yearOf(d1) + 1 == yearOf(d2)) {
            recordPeriod(step.table, d1, d2);
        } else {
            recordPeriod(step.table, 0, 0);
            DateHelper::setDefaultYear(step.context.dates, yearOf(d1));
        }
    }
    const double start = correctedStart(d1, d2);
    const int y = yearOf(start);
    if (start > 0 && isNewStatementYear(step.context.dates, y))
        takeYear(step.context, y, traceLine + QString::number(y));
}

// Returns true when the period's year ends the element's step.
bool periodStepB(const YearStep& step, double d1, double d2) {
    if (d1 > 0 && d2 > 0) {
        if (yearOf(d1) + 1 == yearOf(d2)) {
            recordPeriod(step.table, d1, d2);
        } else {
            recordPeriod(step.table, 0, 0);
            if (isNewStatementYear(step.context.dates, yearOf(d1)))
                takeYear(step.context, yearOf(d1), QStringLiteral("-----------------3-1"));
        }
    }
    const double start = correctedStart(d1, d2);
    const int y = yearOf(start);
    if (start > 0 && isNewStatementYear(step.context.dates, y)) {
        takeYear(step.context, y, QStringLiteral("--------3"));
        return true;
    }
    return false;
}

// Rule 2: a year printed left of the first column's caption edge.
bool yearBesideFirstColumn(const YearStep& step) {
    if (!step.table || step.f.elementType() != TextElementType::Number)
        return false;
    const Line& header = step.table->header;
    if (header.texts.size() < 2 || step.f.left >= header.texts.front()->right())
        return false;
    // Beside a check, money or reference column a number is a check number or an amount.
    if (!MatchHelper::match(header.texts.front()->value(), StatementVocabulary::dateCaptions(),
                            false, true))
        return false;
    const std::optional<int> y = RecognitionText::toInteger(step.f.value());
    if (!y || *y < kFirstYearOfPeriod || *y > kLastYearOfPeriod)
        return false;
    DateHelper::setDefaultYear(step.context.dates, *y);
    trace(step.context,
          step.table->headerFound() ? QStringLiteral("-------0") : QStringLiteral("------------2"));
    return true;
}

// Rule 3: "from ... to ..." phrases.
void fromToPhrase(const YearStep& step) {
    const QString& s = step.f.value();
    if (!step.f.isText() || !contains(s, QStringLiteral(R"("FROM")")) ||
        !contains(s, QStringLiteral(R"("TO")")))
        return;
    double d1 = 0;
    double d2 = 0;
    if (DateHelper::findDateRange(step.context.dates, s, d1, d2))
        periodStepA(step, d1, d2, QStringLiteral("--------1-1"));
}

// Rule 4: any text holding a period. True when it ends the element's step.
bool periodInText(const YearStep& step, bool yearBesideColumnApplied) {
    if ((step.f.isDate() && !step.context.run.yearFound) || yearBesideColumnApplied ||
        !step.f.isText())
        return false;
    double d1 = 0;
    double d2 = 0;
    return DateHelper::findDateRange(step.context.dates, step.f.value(), d1, d2) &&
           periodStepB(step, d1, d2);
}

bool isDateAfter(const TextElement* e, double day) {
    return e && e->isDate() && e->dateValue() - day > kPeriodMinDays;
}

// Rule 5: a date followed closely by a clearly later one.
void dateThenLaterDate(const YearStep& step) {
    if (!step.f.isDate() || step.context.run.yearFound)
        return;
    const double day = step.f.dateValue();
    QString s = step.f.value();
    if (isDateAfter(step.next, day))
        s += QStringLiteral(" - ") + step.next->value();
    else if (isDateAfter(step.afterNext, day))
        s += QStringLiteral(" - ") + step.afterNext->value();
    double d1 = 0;
    double d2 = 0;
    if (DateHelper::findDateRange(step.context.dates, s, d1, d2))
        periodStepA(step, d1, d2, QStringLiteral("--------1"));
}

// Rule 6: "as of ... 2018", "year 2018", "... to ... 2018".
void yearInPhrase(const YearStep& step) {
    if (step.context.run.yearFound)
        return;
    const QString& s = step.f.value();
    const qsizetype p = s.indexOf(QStringLiteral("20"));
    if (p < 0 || !contains(s, yearPhraseWords()))
        return;
    const std::optional<int> y = RecognitionText::toInteger(QStringView(s).mid(p, 4));
    if (y && isNewStatementYear(step.context.dates, *y))
        takeYear(step.context, *y, QStringLiteral("-----------------4"));
}

} // namespace

bool PDFStatementParser::printsStatementPeriod(const TextElement& f) const {
    if (!statementPeriod.known() || (!f.isText() && !f.isDate()))
        return false;
    const std::optional<StatementPeriod> printed = StatementPeriodFinder::periodIn(
        f.value(), {.yearForYearless = DateHelper::defaultYear(m_context.dates)});
    return printed && std::floor(printed->from) == std::floor(statementPeriod.from) &&
           std::floor(printed->to) == std::floor(statementPeriod.to);
}

void PDFStatementParser::findStatementPeriod(const std::vector<std::unique_ptr<Page>>& pages) {
    statementPeriod = StatementPeriodFinder::find(m_context.dates, pages,
                                                  DateHelper::currentYear(m_context.dates));
    if (!statementPeriod.known())
        return;
    DateHelper::setDefaultYear(m_context.dates, yearOf(statementPeriod.to));
    m_context.run.yearFound = true;
    if (tracing(m_context))
        trace(m_context, QStringLiteral("statement period:%1 - %2")
                             .arg(DayNumber::toDate(statementPeriod.from).toString(Qt::ISODate),
                                  DayNumber::toDate(statementPeriod.to).toString(Qt::ISODate)));
}

void PDFStatementParser::applyDateCaptionYear(const TextElement& f) {
    if (m_context.run.yearFound)
        return;
    if (MatchHelper::match(f.value(), StatementVocabulary::dateCaptions(), false, true))
        dateCaptionSeen = true;
    if (!dateCaptionSeen || !f.isDate())
        return;
    const int y = yearOf(f.dateValue());
    const int clockYear = DateHelper::todayYear();
    if (y != DateHelper::defaultYear(m_context.dates) && y > clockYear - kRecentYears &&
        y <= clockYear) {
        DateHelper::setDefaultYear(m_context.dates, y);
        dateCaptionSeen = false;
    }
}

bool PDFStatementParser::applyYearRules(Page& page, int i) {
    TextElement* f = elementAt(page, i);
    if (!f)
        return false;
    // The printed period settled the year before the walk.
    if (statementPeriod.known())
        return printsStatementPeriod(*f);
    const YearStep step{m_context, currentTable, *f, elementAt(page, i + 1),
                        elementAt(page, i + 2)};

    const bool yearBesideColumnApplied = yearBesideFirstColumn(step);
    if (currentTable && currentTable->headerFound())
        return false;
    fromToPhrase(step);
    if (periodInText(step, yearBesideColumnApplied))
        return true;
    dateThenLaterDate(step);
    yearInPhrase(step);
    return false;
}

} // namespace kelvrik

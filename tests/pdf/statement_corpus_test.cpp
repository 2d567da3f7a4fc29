// The statement reader on the real statements beside the project: for every PDF with a list of
// expected transactions, how many came out with the right date, amount and sign, how many were
// missed and how many extra ones appeared. Each statement is read as a user's download is: under
// a plain name ("statement.pdf" in a folder of its own) and without a year set. The figures with
// the year set by hand are printed beside them. The figures recorded below are floors (found)
// and ceilings (extra) of the plain reading: the test fails when the reader gets worse, never
// because it got better.

#include "conversion_context.h"
#include "date_helper.h"
#include "day_number.h"
#include "parsed_transaction.h"
#include "pdf_statement_parser.h"
#include "regional.h"
#include "statement_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace kelvrik;

namespace {

QString corpusPdfDir() {
    return QStringLiteral(KELVRIK_CORPUS_DIR "/pdf");
}

struct Expected {
    double date = 0;
    qint64 cents = 0;
};

qint64 toCents(double amount) {
    return std::llround(amount * 100);
}

// "date,amount,description" with ISO dates; the header line is skipped.
std::vector<Expected> readExpected(const QString& fileName) {
    std::vector<Expected> rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u',');
        if (fields.size() < 2)
            continue;
        const QDate date = QDate::fromString(fields[0], Qt::ISODate);
        rows.push_back({DayNumber::fromDate(date), toCents(fields[1].toDouble())});
    }
    return rows;
}

struct Score {
    int expected = 0;
    int found = 0;
    int missed = 0;
    int extra = 0;
    // What the statement check said of the reading.
    StatementCheck::Outcome check = StatementCheck::Outcome::CannotCheck;
};

Score score(const std::vector<Expected>& expected, const QList<ParsedTransaction*>& actual) {
    std::vector<bool> used(std::size_t(actual.size()), false);
    Score result;
    result.expected = int(expected.size());
    for (const Expected& row : expected) {
        bool matched = false;
        for (qsizetype i = 0; i < actual.size() && !matched; ++i) {
            if (!used[std::size_t(i)] && std::floor(actual[i]->date()) == row.date &&
                toCents(actual[i]->amount()) == row.cents) {
                used[std::size_t(i)] = true;
                matched = true;
            }
        }
        result.found += int(matched);
    }
    result.missed = result.expected - result.found;
    result.extra = int(actual.size()) - result.found;
    return result;
}

// The year a bookkeeper sets in "Set year if missing" for a statement: the year of its last
// transaction.
int statementYear(const std::vector<Expected>& expected) {
    double last = 0;
    for (const Expected& row : expected)
        last = std::max(last, row.date);
    return DayNumber::toDate(last).year();
}

// The clock's year when the figures were recorded. Fixed, so that the figures of statements
// whose year is not found do not move with the calendar.
constexpr int kTodayYear = 2026;

struct Floor {
    int found;
    int extra;
};

// Recorded figures of the plain reading per file and engine (index 0 Poppler, 1 MuPDF): found
// may only go up, extra only down.
const std::map<QString, std::array<Floor, 2>> kRecorded{
    {QStringLiteral("monopoly_example_ocbc_style_credit"), {{{52, 0}, {52, 0}}}},
    {QStringLiteral("sensible_bluevine_business_checking"), {{{102, 0}, {102, 0}}}},
    {QStringLiteral("sensible_bofa_adv_plus_checking"), {{{73, 0}, {73, 0}}}},
    {QStringLiteral("sensible_chase_premier_plus_consolidated"), {{{20, 0}, {20, 0}}}},
    {QStringLiteral("sensible_firstrepublic_business_checking"), {{{19, 0}, {19, 0}}}},
    {QStringLiteral("sensible_frost_business_checking"), {{{207, 0}, {207, 0}}}},
    {QStringLiteral("sensible_mt_business_checking"), {{{60, 0}, {60, 0}}}},
    {QStringLiteral("sensible_regions_business_checking"), {{{114, 0}, {114, 0}}}},
    {QStringLiteral("sensible_wellsfargo_essential_checking"), {{{100, 0}, {100, 0}}}},
    {QStringLiteral("td_visa_2014"), {{{21, 0}, {21, 0}}}},
    {QStringLiteral("td_visa_2016"), {{{33, 0}, {33, 0}}}},
    {QStringLiteral("transtractor_gravytoast_fake"), {{{61, 4}, {61, 4}}}},
    {QStringLiteral("usaa2qif_usaa_checking_2014_sample"), {{{7, 0}, {7, 0}}}},
};

const char* const kEngineNames[] = {"Poppler", "MuPDF"};

class StatementCorpus : public ::testing::TestWithParam<int> {
protected:
    StatementCorpus() { DateHelper::setTodayYearForTesting(kTodayYear); }
    ~StatementCorpus() override { DateHelper::setTodayYearForTesting(0); }
};

// Reads `pdf` with `engine` as a conversion of its own; `year` 0 leaves the year to the statement
// (and the clock).
Score read(int engine, const QString& pdf, int year, const std::vector<Expected>& expected) {
    ConversionContext context;
    if (year > 0) {
        DateHelper::setCurrentYear(context.dates, year);
        DateHelper::setDefaultYear(context.dates, year);
    }
    QList<ParsedTransaction*> found;
    PDFStatementParser parser(context, engine);
    parser.parse(pdf, found, [] { return std::optional<QString>(); });
    Score s = score(expected, found);
    s.check = parser.checkResult.outcome;
    return s;
}

const char* checkName(StatementCheck::Outcome outcome) {
    switch (outcome) {
    case StatementCheck::Outcome::Balanced:
        return "balanced";
    case StatementCheck::Outcome::Differs:
        return "differs";
    case StatementCheck::Outcome::CannotCheck:
        break;
    }
    return "cannot check";
}

void add(Score& total, const Score& s) {
    total.expected += s.expected;
    total.found += s.found;
    total.missed += s.missed;
    total.extra += s.extra;
}

TEST_P(StatementCorpus, FindsTheExpectedTransactions) {
    const int engine = GetParam();
    const QDir dir(corpusPdfDir());
    const QStringList lists =
        dir.entryList({QStringLiteral("*.expected.csv")}, QDir::Files, QDir::Name);
    if (!dir.exists() || lists.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpusPdfDir().toStdString();
    const QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    const QString plainName = downloads.filePath(QStringLiteral("statement.pdf"));

    Regional::setCurrent(Regional::usEnglish());
    Score total;
    Score totalWithYear;
    std::printf("\n%-8s %-42s %8s %6s %6s %6s   %s\n", kEngineNames[engine], "statement",
                "expected", "found", "missed", "extra", "found/extra with the year set, check");
    for (const QString& list : lists) {
        const QString base = list.chopped(int(QStringLiteral(".expected.csv").size()));
        SCOPED_TRACE(base.toStdString());
        const std::vector<Expected> expected = readExpected(dir.filePath(list));
        QFile::remove(plainName);
        ASSERT_TRUE(QFile::copy(dir.filePath(base + QStringLiteral(".pdf")), plainName));

        Score s;
        Score withYear;
        ASSERT_NO_THROW(s = read(engine, plainName, 0, expected));
        ASSERT_NO_THROW(withYear = read(engine, plainName, statementYear(expected), expected));

        std::printf("%-8s %-42s %8d %6d %6d %6d   %d/%d, %s\n", "", qPrintable(base), s.expected,
                    s.found, s.missed, s.extra, withYear.found, withYear.extra, checkName(s.check));
        add(total, s);
        add(totalWithYear, withYear);
        const auto recorded = kRecorded.find(base);
        EXPECT_TRUE(recorded != kRecorded.end()) << "no figures recorded";
        // A statement said to balance must be read exactly: the check may never vouch for a
        // reading that lost or invented a row.
        for (const Score& reading : {s, withYear}) {
            if (reading.check == StatementCheck::Outcome::Balanced) {
                EXPECT_EQ(reading.missed, 0) << "balanced, yet rows are missing";
                EXPECT_EQ(reading.extra, 0) << "balanced, yet rows are extra";
            }
        }
        if (recorded != kRecorded.end()) {
            EXPECT_GE(s.found, recorded->second[std::size_t(engine)].found);
            EXPECT_LE(s.extra, recorded->second[std::size_t(engine)].extra);
        }
    }
    std::printf("%-8s %-42s %8d %6d %6d %6d   %d/%d\n", "", "total", total.expected, total.found,
                total.missed, total.extra, totalWithYear.found, totalWithYear.extra);
}

std::string engineName(const ::testing::TestParamInfo<int>& row) {
    return kEngineNames[row.param];
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementCorpus, ::testing::Values(0, 1), engineName);

} // namespace

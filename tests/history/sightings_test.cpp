// Which transactions of a load were converted before, or are loaded twice.

#include "conversion_history.h"
#include "fingerprint.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

using Kind = Sighting::Kind;

LoadedTransaction loaded(const char* fitId, const QString& fingerprint, int input,
                         const char* account = "ACHECKING#6789") {
    return {QString::fromLatin1(account), QString::fromLatin1(fitId), fingerprint, input};
}

ConvertedTransaction earlier(const char* fitId, const QString& fingerprint,
                             const char* output = "march.iif",
                             const char* account = "ACHECKING#6789") {
    ConvertedTransaction t;
    t.accountKey = QString::fromLatin1(account);
    t.fitId = QString::fromLatin1(fitId);
    t.fingerprint = fingerprint;
    t.outputFile = QString::fromLatin1(output);
    t.convertedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    return t;
}

std::vector<Kind> kindsOf(const std::vector<Sighting>& sightings) {
    std::vector<Kind> kinds;
    for (const Sighting& s : sightings)
        kinds.push_back(s.kind);
    return kinds;
}

const QString kCoffee = Fingerprint::of(46000, -450, QStringLiteral("CORNER COFFEE"));
const QString kRent = Fingerprint::of(46001, -120000, QStringLiteral("RENT"));

TEST(Fingerprint, KnowsTheDayAndAmountItWasMadeFor) {
    EXPECT_TRUE(Fingerprint::isOf(kCoffee, 46000, -450));
    EXPECT_FALSE(Fingerprint::isOf(kCoffee, 46000, -45));
    EXPECT_FALSE(Fingerprint::isOf(kCoffee, 4600, -450));
    EXPECT_FALSE(Fingerprint::isOf(kCoffee, 46000, 450));
    EXPECT_TRUE(Fingerprint::isOf(Fingerprint::of(-5, 0, QString()), -5, 0));
    EXPECT_FALSE(Fingerprint::isOf(QString(), 0, 0));
}

TEST(Fingerprint, MakesBlanksDigitsAndCaseAlike) {
    EXPECT_EQ(Fingerprint::of(46000, -450, QStringLiteral("POS 1234  Corner   COFFEE ")),
              Fingerprint::of(46000, -450, QStringLiteral("pos 98 corner coffee")));
    EXPECT_NE(Fingerprint::of(46000, -450, QStringLiteral("Corner coffee")),
              Fingerprint::of(46000, -451, QStringLiteral("Corner coffee")));
    EXPECT_NE(Fingerprint::of(46000, -450, QStringLiteral("Corner coffee")),
              Fingerprint::of(46001, -450, QStringLiteral("Corner coffee")));
}

TEST(Sightings, AnIdFindsItsEarlierConversionWhateverThePayee) {
    const std::vector<Sighting> seen =
        sightingsOf({loaded("F1", kRent, 0), loaded("F2", kRent, 0)}, {earlier("F1", kCoffee)});
    EXPECT_EQ(kindsOf(seen), (std::vector{Kind::ConvertedBefore, Kind::New}));
    EXPECT_EQ(seen[0].earlier.outputFile, QStringLiteral("march.iif"));
    EXPECT_EQ(seen[0].earlier.convertedAt.date(), QDate(2026, 3, 2));
}

TEST(Sightings, WithoutAnIdTheFingerprintOfTheSameAccountCounts) {
    const std::vector<Sighting> seen = sightingsOf(
        {loaded("", kRent, 0), loaded("", kCoffee, 0), loaded("", kRent, 0, "ASAVINGS#1111")},
        {earlier("", kRent), earlier("OTHER", kRent, "april.iif", "ASAVINGS#2222")});
    EXPECT_EQ(kindsOf(seen), (std::vector{Kind::ConvertedBefore, Kind::New, Kind::New}));
}

// Two coffees of one day and price are two transactions: one converted before leaves the other
// new; two converted before cover both.
TEST(Sightings, TwoCoffeesAreTwoTransactions) {
    EXPECT_EQ(kindsOf(sightingsOf({loaded("", kCoffee, 0), loaded("", kCoffee, 0)}, {})),
              (std::vector{Kind::New, Kind::New}));
    EXPECT_EQ(kindsOf(sightingsOf({loaded("", kCoffee, 0), loaded("", kCoffee, 0)},
                                  {earlier("", kCoffee)})),
              (std::vector{Kind::ConvertedBefore, Kind::New}));
    EXPECT_EQ(kindsOf(sightingsOf({loaded("", kCoffee, 0), loaded("", kCoffee, 0)},
                                  {earlier("", kCoffee), earlier("", kCoffee)})),
              (std::vector{Kind::ConvertedBefore, Kind::ConvertedBefore}));
}

// Two overlapping inputs of one load: the second input's copies of what the first holds are
// marked, with the input they are also in; what only the second holds stays new, and so does
// the second coffee that only the second input has.
TEST(Sightings, OverlappingInputsOfOneLoad) {
    const std::vector<Sighting> seen =
        sightingsOf({loaded("", kCoffee, 0), loaded("F9", kRent, 0), loaded("", kCoffee, 1),
                     loaded("", kCoffee, 1), loaded("F9", kRent, 1), loaded("F10", kRent, 1)},
                    {});
    EXPECT_EQ(kindsOf(seen), (std::vector{Kind::New, Kind::New, Kind::AlsoLoaded, Kind::New,
                                          Kind::AlsoLoaded, Kind::New}));
    EXPECT_EQ(seen[2].alsoInInput, 0);
    EXPECT_EQ(seen[4].alsoInInput, 0);
}

// A statement without ids after the web-connect file of the same days: its rows are the file's.
TEST(Sightings, RowsWithoutIdsRepeatRowsWithIds) {
    const std::vector<Sighting> seen =
        sightingsOf({loaded("F1", kCoffee, 0), loaded("F2", kRent, 0), loaded("", kRent, 1),
                     loaded("", kCoffee, 1), loaded("", kCoffee, 1)},
                    {});
    EXPECT_EQ(kindsOf(seen),
              (std::vector{Kind::New, Kind::New, Kind::AlsoLoaded, Kind::AlsoLoaded, Kind::New}));
}

} // namespace

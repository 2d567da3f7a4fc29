/*
 * Checks the caption and title lists of StatementVocabulary after MatchHelper::parseKeywordList
 * has split them. One table pins the number of entries of each list, the MergedLists tests pin the
 * order in which longer lists are put together from shorter ones, and the last suite matches
 * single texts against a list. The positions in the merged tests are sums of the counts in the
 * table, so a change to a shorter list has to be followed through both.
 */
#include "statement_vocabulary.h"

#include "match_helper.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using namespace StatementVocabulary;

struct ListCase {
    const char* name;
    // The table holds the function and not its string, so the list is fetched inside the test.
    const QString& (*list)();
    qsizetype entries;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// A new entry in a shared list shows up in several counts: one more date caption turns 52 into 53
// here and also raises 196 and 276, where 52 is a term of the sum.
const ListCase kListCases[] = {
    {"DateCaptions", dateCaptions, 52},
    {"DateWordCaptions", dateWordCaptions, 19},
    {"ExactDateCaptions", exactDateCaptions, 16},
    {"ShortDateCaptions", shortDateCaptions, 17},
    {"DebitCaptions", debitCaptions, 39},
    {"CreditCaptions", creditCaptions, 37},
    {"AmountCaptions", amountCaptions, 19},
    {"BalanceCaptions", balanceCaptions, 9},
    {"CheckCaptions", checkCaptions, 21},
    {"DescriptionCaptions", descriptionCaptions, 67},
    {"DescriptionWords", descriptionWords, 7},
    {"TypeCaptions", typeCaptions, 3},
    {"ReferenceCaptions", referenceCaptions, 16},
    {"CurrencyCaptions", currencyCaptions, 5},
    {"ExtraCaptions", extraCaptions, 7},
    {"TotalTitles", totalTitles, 15},
    {"SummarySectionTitles", summarySectionTitles, 32},
    {"ActivitySectionTitles", activitySectionTitles, 24},
    {"CheckSectionTitles", checkSectionTitles, 9},
    {"CreditSectionTitles", creditSectionTitles, 17},
    {"DebitSectionTitles", debitSectionTitles, 39},
    {"SummaryLineTitles", summaryLineTitles, 64},
    {"StopPhrases", stopPhrases, 4},
    // 52 + 19 + 19 + 39 + 37 + 27 + 3
    {"HeaderCaptions", headerCaptions, 196},
    // 52 + 39 + 37 + 19 + 21 + 67 + 3 + 8 single captions + 16 + 2 + 5 + 7
    {"AllCaptions", allCaptions, 276},
    // 15 + 32 + 24 + 1 + 9 + 17 + 39 + 4
    {"SectionTitles", sectionTitles, 141},
    {"NotHeaderWords", notHeaderWords, 4},
    {"UnbreakableCaptionStarts", unbreakableCaptionStarts, 7},
    {"TransPostCaption", transPostCaption, 1},
    {"NilAmountWords", nilAmountWords, 1},
};

class VocabularyList : public testing::TestWithParam<ListCase> {};

TEST_P(VocabularyList, HasItsEntriesAndNoEmptyOne) {
    const QStringList entries = MatchHelper::parseKeywordList(GetParam().list());
    EXPECT_EQ(entries.size(), GetParam().entries);
    // A null QString equals an empty one in Qt, so this finds an entry of either kind.
    EXPECT_FALSE(entries.contains(QString()));
}

INSTANTIATE_TEST_SUITE_P(Lists, VocabularyList, testing::ValuesIn(kListCases), caseName<ListCase>);

QStringList entriesOf(const QString& list) {
    return MatchHelper::parseKeywordList(list);
}

TEST(MergedLists, HeaderCaptionsTakeTheDescriptionsFromTheSecondDetailsOn) {
    const QStringList header = entriesOf(headerCaptions());
    const QStringList description = entriesOf(descriptionCaptions());
    // The search starts at index 1, so a DETAILS at index 0 would not be found. The tail from 40
    // on has 67 - 40 = 27 entries.
    EXPECT_EQ(description.indexOf(QStringLiteral("DETAILS"), 1), 40);
    // 166, the entries before the description tail; the three type captions follow at 166 + 27 =
    // 193.
    const qsizetype start = 52 + 19 + 19 + 39 + 37;
    EXPECT_EQ(header.mid(start, 27), description.mid(40));
    EXPECT_EQ(header.mid(0, 52), entriesOf(dateCaptions()));
    EXPECT_EQ(header.mid(start + 27), entriesOf(typeCaptions()));
}

TEST(MergedLists, AllCaptionsPutTheSingleCaptionsBetweenTheLists) {
    const QStringList all = entriesOf(allCaptions());
    // This is 238. PAYMENTDUEDATE stands twice among the eight captions that follow, so splitting
    // a list does not remove repeats.
    const qsizetype afterTypes = 52 + 39 + 37 + 19 + 21 + 67 + 3;
    EXPECT_EQ(all.mid(afterTypes, 8),
              (QStringList{"PAYMENTDUEDATE", "STATEMENTCLOSINGDATE", "ACCOUNTNUMBER", "DEBITCARDNO",
                           "VREEMDEVALUTA", "INEURO'S", "PAYMENTMETHOD", "PAYMENTDUEDATE"}));
    EXPECT_EQ(all.mid(afterTypes + 8, 16), entriesOf(referenceCaptions()));
    // Past the 8 single and the 16 reference captions, at 262.
    EXPECT_EQ(all.mid(afterTypes + 24, 2), (QStringList{"APACCOUNT", "ACCOUNT"}));
    EXPECT_EQ(all.mid(all.size() - 7), entriesOf(extraCaptions()));
}

TEST(MergedLists, SummaryLinesEndWithTheTotalTitles) {
    const QStringList summary = entriesOf(summaryLineTitles());
    // Index 48 is the last entry before the total titles, whose 15 entries fill 49 to 63.
    EXPECT_EQ(summary.at(48), QStringLiteral("LESSTHAN"));
    EXPECT_EQ(summary.mid(49), entriesOf(totalTitles()));
}

TEST(MergedLists, SectionTitlesHoldTransfersBetweenActivityAndChecks) {
    const QStringList titles = entriesOf(sectionTitles());
    // Index 71, the first place after 15 + 32 + 24 earlier titles.
    EXPECT_EQ(titles.at(15 + 32 + 24), QStringLiteral("TRANSFERS"));
    EXPECT_EQ(titles.mid(titles.size() - 4), entriesOf(stopPhrases()));
}

struct MatchCase {
    const char* name;
    const char16_t* value;
    const QString& (*list)();
    bool expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

// Entries outside ASCII survive the source encoding and the matcher's upper-casing.
const MatchCase kMatchCases[] = {
    {"Cyrillic", u"Дата", dateCaptions, true},
    {"Japanese", u"日付", dateCaptions, true},
    {"AccentedLowerCase", u"débitos", debitCaptions, true},
    {"LigatureInEntry", u"Nœmero de Referencia", checkCaptions, true},
    {"LeadingSpaceEntry", u"Movimentazione depositi vincolati", summarySectionTitles, true},
    {"NotAnEntry", u"Datum der Buchung", exactDateCaptions, false},
};

class VocabularyMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(VocabularyMatch, EqualsAnEntry) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchHelper::match(PdfTest::text(c.value), c.list(), true, false), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, VocabularyMatch, testing::ValuesIn(kMatchCases),
                         caseName<MatchCase>);

} // namespace

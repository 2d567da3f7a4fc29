/*
 * Checks, from tables of cases, how descriptor bytes become version, description and signature,
 * and how an offered version is ranked against the program's own. Each table row becomes a
 * separate test through a parameterized suite, so one failing row does not hide the others. The
 * suites share no state, and a new case needs just a new row.
 */
#include "update_descriptor.h"

#include "qt_printers.h"
#include "row_name.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

struct DescriptorCase {
    const char* name;
    QByteArray bytes;
    QString version;
    QString description;
    QString signature;
};

class DescriptorParsing : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorParsing, ReadsTheThreeNames) {
    const DescriptorCase& c = GetParam();
    const UpdateDescriptor descriptor = UpdateDescriptor::parse(c.bytes);
    // QString compares null and empty as equal, so a missing name and an empty value both satisfy
    // an expected "".
    EXPECT_EQ(descriptor.version, c.version);
    EXPECT_EQ(descriptor.description, c.description);
    EXPECT_EQ(descriptor.signature, c.signature);
}

// A value runs from the first equals sign to the line end, so "version=1=2" gives "1=2". The name
// must match whole: "versioned=9" sets nothing. The UTF-8 literal is split before "e" because that
// letter is a hex digit and would otherwise extend the \x9F escape.
const DescriptorCase descriptorCases[] = {
    {"LfLines", "version=3.3.2.0\ndescription=Faster PDF reading\nsignature=c2ln\n", "3.3.2.0",
     "Faster PDF reading", "c2ln"},
    {"CrLfLines", "version=3.3.2.0\r\ndescription=Faster\r\nsignature=c2ln\r\n", "3.3.2.0",
     "Faster", "c2ln"},
    {"NamesIgnoreLetterCase", "VERSION=4.0\nDescription=New look\nSignAture=AAAA", "4.0",
     "New look", "AAAA"},
    {"EqualsSignInsideValue", "description=a=b, c==d\nsignature=YWJj==\nversion=1=2", "1=2",
     "a=b, c==d", "YWJj=="},
    {"MissingNamesReadEmpty", "description=only this\n", "", "only this", ""},
    {"OtherLinesIgnored", "[update]\nversioned=9\nurl=https://x/\n\nversion=2.0\n", "2.0", "", ""},
    {"FirstLineOfANameWins", "version=2.0\nversion=3.0\n", "2.0", "", ""},
    {"EmptyValue", "version=\ndescription=x", "", "x", ""},
    {"BlanksAroundNameNotTrimmed", " version=2.0\nversion =3.0\n", "", "", ""},
    {"ByteOrderMarkDropped", "\xEF\xBB\xBFversion=5.1\n", "5.1", "", ""},
    {"Utf8Description",
     "description=Schneller f\xC3\xBCr gro\xC3\x9F"
     "e Dateien\n",
     "", QString::fromUtf8("Schneller für große Dateien"), ""},
    {"Nothing", "", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Descriptor, DescriptorParsing, ::testing::ValuesIn(descriptorCases),
                         RowName());

struct VersionCase {
    const char* name;
    // Both texts have the same type, so swapping them still compiles but reverses the question
    // asked.
    QString offered;
    QString own;
    bool newer;
};

class VersionComparison : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionComparison, ComparesAsPlainText) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(isNewerVersion(c.offered, c.own), c.newer);
}

const VersionCase versionCases[] = {
    {"GreaterLastPart", "3.3.2.1", "3.3.2.0", true},
    {"LongerButSmallerText", "3.3.2.0", "3.3.3", false},
    {"ShorterButGreaterText", "3.3.3", "3.3.2.0", true},
    {"TenIsNotNewerThanNine", "10.0", "9.9", false},
    {"NineIsNewerThanTen", "9.9", "10.0", true},
    {"Equal", "3.3.2.0", "3.3.2.0", false},
    {"EqualWithOrigin", "3.3.2.0-web", "3.3.2.0-web", false},
    {"OriginMakesTextLonger", "3.3.2.0-web", "3.3.2.0", true},
    {"EmptyOfferNeverNewer", "", "3.3.2.0", false},
    {"EmptyOfferAgainstEmpty", "", "", false},
    {"AnyOfferAgainstEmpty", "0", "", true},
    {"LetterCaseCounts", "3.3.2.0-b", "3.3.2.0-B", true},
    {"CapitalSortsBeforeSmall", "3.3.2.0-B", "3.3.2.0-b", false},
};

INSTANTIATE_TEST_SUITE_P(Version, VersionComparison, ::testing::ValuesIn(versionCases), RowName());

} // namespace

/*
 * Guards the table of settings keys and the way stored choices are turned into list positions.
 * choiceIndex is tested alone with a table of cases, then together with Storage by writing a value
 * to an INI file and reading it back through a second object. The other tests walk the table `all`
 * or look entries up with find, checking names, default values and the moment at which a key is
 * read. A new key is thus covered by the table-wide checks without a test of its own.
 */
#include "settings_keys.h"
#include "storage.h"

#include "qt_printers.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using namespace SettingsKeys;

struct ChoiceCase {
    const char* name;
    std::span<const QStringView> items;
    const char16_t* stored;
    qsizetype index;
};

// GoogleTest finds this overload through the argument's type. Without it, a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

// Positions count from 0, and the comparison is exact: "Bills" gives 2 but "bills" and "Bill" give
// 0. An unknown value therefore cannot be told from the first item by the result.
const ChoiceCase choiceCases[] = {
    {"BillsIsTheThirdTarget", IIFTargets, u"Bills", 2},
    {"DonationsIsTheSecondTarget", IIFTargets, u"Donations", 1},
    {"BillWithoutSIsNoTarget", IIFTargets, u"Bill", 0},
    {"TargetInOtherCaseIsNoTarget", IIFTargets, u"bills", 0},
    {"EmptyTextSelectsFirstTarget", IIFTargets, u"", 0},
    {"DayMonthYearIsSecondOrder", InputDateFormats, u"D/M/Y", 1},
    {"YearMonthDayIsThirdOrder", InputDateFormats, u"Y/M/D", 2},
    {"DatePatternIsNoOrder", InputDateFormats, u"dd/MM/yyyy", 0},
    {"DottedShowDates", ShowDatesFormats, u"DD.MM.YYYY", 3},
    {"UnknownShowDates", ShowDatesFormats, u"MM-DD-YY", 0},
};

class ChoiceIndexTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceIndexTest, SelectsTheStoredItemOrTheFirst) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(choiceIndex(QStringView(c.stored), c.items), c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceIndexTest, testing::ValuesIn(choiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(SettingsKeys, StoredTargetSelectsItsItemAtTheNextStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Kelvrik.ini"));
    {
        // This object is gone at the end of the block, so the value has to come from the file when
        // the second one reads it, as at a program start.
        Storage store;
        store.assignFile(file);
        store.writeString(IIFTarget, IIFTargets[2].toString());
    }
    Storage store;
    store.assignFile(file);
    // Reads the store anew at each call, so the three checks below follow the changes made between
    // them.
    const auto selected = [&store] {
        return choiceIndex(store.readString(IIFTarget, IIFTargetDefault.toString()), IIFTargets);
    };
    EXPECT_EQ(selected(), 2);
    // Both remaining checks expect 0, but by different ways: here a stored text that is no item,
    // and after deleteValue the default handed to readString.
    store.writeString(IIFTarget, QStringLiteral("Bill"));
    EXPECT_EQ(selected(), 0);
    store.deleteValue(IIFTarget);
    EXPECT_EQ(selected(), 0);
}

// The INI file does not tell keys apart by case, so two names differing only in case would share
// one value.
TEST(SettingsKeys, NamesAreDistinctIgnoringCase) {
    QSet<QString> seen;
    for (const Key& key : all) {
        const QString folded = key.name.toString().toLower();
        EXPECT_FALSE(seen.contains(folded)) << folded.toStdString();
        seen.insert(folded);
    }
}

// std::monostate passes for texts, integers and booleans, so such keys may go without a default. A
// text list must have none. A kind that gets no case here ends at the final return and fails the
// test, which calls for a decision when one is added.
bool defaultFitsKind(const Key& key) {
    switch (key.kind) {
    case Kind::Text:
        return !std::holds_alternative<int>(key.defaultValue) &&
               !std::holds_alternative<bool>(key.defaultValue);
    case Kind::Integer:
        return !std::holds_alternative<QStringView>(key.defaultValue) &&
               !std::holds_alternative<bool>(key.defaultValue);
    case Kind::Boolean:
        return !std::holds_alternative<QStringView>(key.defaultValue) &&
               !std::holds_alternative<int>(key.defaultValue);
    case Kind::TextList:
        return std::holds_alternative<std::monostate>(key.defaultValue);
    }
    return false;
}

TEST(SettingsKeys, DefaultsHaveTheKeysKind) {
    for (const Key& key : all)
        EXPECT_TRUE(defaultFitsKind(key)) << key.name.toString().toStdString();
}

TEST(SettingsKeys, TextDefaultsOfChoicesAreItems) {
    // choiceIndex silently falls back to the first item, so a misspelt default would never be
    // noticed in use. This test is what finds it.
    const std::pair<QStringView, std::span<const QStringView>> choices[] = {
        {IIFTarget, IIFTargets},
        {InputDateFormat, InputDateFormats},
        {ShowDates, ShowDatesFormats}};
    for (const auto& [name, items] : choices) {
        const std::optional<Key> key = find(name);
        // Stops before the dereferences below if the key is missing or its default is no text.
        ASSERT_TRUE(key);
        ASSERT_TRUE(std::holds_alternative<QStringView>(key->defaultValue));
        const QStringView value = std::get<QStringView>(key->defaultValue);
        EXPECT_NE(std::find(items.begin(), items.end(), value), items.end());
    }
}

TEST(SettingsKeys, QuietConversionSkipsOnlyWindowKeys) {
    QStringList interactive;
    QStringList never;
    for (const Key& key : all) {
        if (key.readAt == ReadAt::InteractiveStart)
            interactive << key.name.toString();
        else if (key.readAt == ReadAt::Never)
            never << key.name.toString();
    }
    // The lists are compared in table order, so moving a key in `all` changes the result just as
    // adding one does.
    EXPECT_EQ(interactive, (QStringList{"formtop", "formleft", "formwidth", "formheight",
                                        "memorizedaccountnames", "AccountMapping"}));
    EXPECT_EQ(never, QStringList{"Maximized"});
}

TEST(SettingsKeys, FindsEntriesByExactName) {
    const std::optional<Key> height = find(u"PayeeMapping.height");
    ASSERT_TRUE(height);
    EXPECT_EQ(height->kind, Kind::Integer);
    // std::get throws when the default has another type, so this line checks the type along with
    // the value.
    EXPECT_EQ(std::get<int>(height->defaultValue), 135);
    const std::optional<Key> duplicate = find(PayeeMemoDuplicate);
    ASSERT_TRUE(duplicate);
    EXPECT_TRUE(std::get<bool>(duplicate->defaultValue));
    // Lookup in the table respects case, unlike the INI file: the same name in small letters is
    // not found.
    EXPECT_FALSE(find(u"payeemapping.height"));
    EXPECT_FALSE(find(u"unknown"));
}

} // namespace

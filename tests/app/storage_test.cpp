/*
 * Checks an INI-backed key and value store by comparing what its readers return and the exact
 * bytes of the file it writes. The fixture gives a test its own temporary folder, and the test
 * assigns a path in it to one or more stores. Plain keys go under [main]; a list keeps its count
 * there and its items, numbered from 0, in a section named main_ plus the key. Two parameterised
 * suites run tables of stored texts and written values through fixed steps. The last tests block
 * writing and check that the value stays in memory while the old file is left as it was.
 */
#include "storage.h"

#include "file_size_limit.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

// Prints file contents as text in failure messages.
static void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << QString::fromUtf8(bytes).toStdString() << '"';
}

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference check QFileInfo::exists or assert that the bytes are not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Replaces the whole file, since WriteOnly truncates. ASSERT_TRUE needs a void function and
// returns only from this helper, so after a failed open the calling test still goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile destructor flushes and closes, so the bytes are in the file before a store reads
    // it.
    file.write(bytes);
}

class StorageTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // One default name is enough, because GoogleTest builds a new fixture, and so a new folder,
    // for each test.
    QString path(const QString& name = QStringLiteral("Kelvrik.ini")) const {
        return m_dir.filePath(name);
    }

    // Removed with its contents when the fixture goes. Stores are locals of the test bodies, so
    // they are destroyed first and can still write to the folder.
    QTemporaryDir m_dir;
};

TEST_F(StorageTest, WritesTheIniLayoutByteForByte) {
    Storage store;
    store.assignFile(path());
    EXPECT_EQ(store.fileName(), path());
    EXPECT_FALSE(QFileInfo::exists(path())) << "assigning alone creates no file";

    // The bytes are compared right after the call, without flush, so a write has to reach the file
    // by itself.
    store.writeString(u"iiftarget", QStringLiteral("Bills"));
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\niiftarget=Bills\n"));

    store.writeInteger(u"formtop", -12);
    store.writeBoolean(u"OpenAfterSave", true);
    // The list puts its count, 2, beside the plain keys and its two items into their own section,
    // after two blank lines. The text is stored as UTF-8, so U+00E9 becomes the bytes C3 A9.
    store.writeStringList(u"payeemapping",
                          {QStringLiteral("AMAZON*=Amazon"), QStringLiteral("Caf\u00E9 \u20AC")});
    // Writing an existing key changes it in place: iiftarget stays the first line instead of
    // moving behind the newer keys.
    store.writeString(u"iiftarget", QStringLiteral("Donations"));
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\n"
                                            "iiftarget=Donations\n"
                                            "formtop=-12\n"
                                            "OpenAfterSave=1\n"
                                            "payeemapping=2\n"
                                            "\n\n"
                                            "[main_payeemapping]\n"
                                            "0=AMAZON*=Amazon\n"
                                            "1=Caf\xC3\xA9 \xE2\x82\xAC\n"));
}

// A shorter list must replace the longer one completely: the count drops from 2 to 1 and the line
// for item 1 disappears. The item text may hold "=", as only the first one on a line separates key
// from value.
TEST_F(StorageTest, ListOfTwoUsesCountAndNumberedSection) {
    Storage store;
    store.assignFile(path());
    store.writeStringList(u"payeemapping", {QStringLiteral("A=B"), QStringLiteral("C=D")});
    store.writeStringList(u"payeemapping", {QStringLiteral("E=F")});
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\npayeemapping=1\n\n\n[main_payeemapping]\n"
                                            "0=E=F\n"));
    EXPECT_EQ(store.readStringList(u"payeemapping"), QStringList{QStringLiteral("E=F")});
}

TEST_F(StorageTest, EmptyListRemovesKeyAndSection) {
    Storage store;
    store.assignFile(path());
    store.writeString(u"showdates", QStringLiteral("DD.MM.YYYY"));
    store.writeStringList(u"categorymapping", {QStringLiteral("X=Y"), QStringLiteral("Z=W")});
    // An empty list is stored as no key and no section, not as a count of 0, and the blank lines
    // before the section go with it. Reading the missing key then gives an empty list again.
    store.writeStringList(u"categorymapping", {});
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\nshowdates=DD.MM.YYYY\n"));
    EXPECT_TRUE(store.readStringList(u"categorymapping").isEmpty());
}

// The count limits which indexes are read. With a=4, items 0 to 3 qualify: 1 is empty, 2 is
// missing, 4 lies beyond the count and "03" does not stand for 3, which leaves "first" and
// "fourth".
TEST_F(StorageTest, ListReadingSkipsEmptyAndMissingItems) {
    writeBytes(path(), "[main]\n"
                       "a=4\n"
                       "damaged=2147483647\n"
                       "notanumber=x\n"
                       "negative=-2\n"
                       "[main_a]\n"
                       "0=first\n"
                       "1=\n"
                       "3=fourth\n"
                       "4=beyond the count\n"
                       "03=not an index\n"
                       "[main_damaged]\n"
                       "1=only\n"
                       "[main_notanumber]\n"
                       "0=ignored\n"
                       "[main_negative]\n"
                       "0=ignored\n");
    Storage store;
    store.assignFile(path());
    EXPECT_EQ(store.readStringList(u"a"), (QStringList{"first", "fourth"}));
    // The count here is the largest 32-bit signed integer while one item exists, so a count is an
    // upper bound and not a promise that the items are there.
    EXPECT_EQ(store.readStringList(u"damaged"), QStringList{"only"});
    // A count that is no number, is negative or is missing gives an empty list, even where the
    // section does hold an item 0.
    EXPECT_TRUE(store.readStringList(u"notanumber").isEmpty());
    EXPECT_TRUE(store.readStringList(u"negative").isEmpty());
    EXPECT_TRUE(store.readStringList(u"missing").isEmpty());

    // The empty item is counted when written, so "z" keeps index 2 and the count is 3. Reading
    // skips the empty one, so such a list comes back shorter than it went in.
    store.writeStringList(u"b", {"x", "", "z"});
    EXPECT_EQ(store.readInteger(u"b", 0), 3);
    EXPECT_EQ(store.readStringList(u"b"), (QStringList{"x", "z"}));
}

// How a stored text reads as each kind.
struct KindCase {
    // Becomes part of the test's name, so it must be unique and consist of letters and digits.
    const char* name;
    const char* line;  // the line under [main], or nullptr for a missing key
    int integer;       // readInteger with default 5
    bool boolean;      // readBoolean with default true
    bool falseDefault; // readBoolean with default false
};

// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// The whole trimmed text must be an integer that fits an int, otherwise the default is returned.
// Booleans follow the same parse, with any nonzero number as true. So "12px" gives 5 and not 12,
// 99999999999 exceeds 2147483647 and gives 5, and the word "true" counts as unreadable and gives
// whichever default was passed.
const KindCase kindCases[] = {
    {"Missing", nullptr, 5, true, false},
    {"Zero", "k=0", 0, false, false},
    {"One", "k=1", 1, true, true},
    {"OtherNonZero", "k=12", 12, true, true},
    {"Negative", "k=-3", -3, true, true},
    {"Empty", "k=", 5, true, false},
    {"Word", "k=true", 5, true, false},
    {"Fraction", "k=1.5", 5, true, false},
    {"TrailingLetters", "k=12px", 5, true, false},
    {"TooLargeForInteger", "k=99999999999", 5, true, false},
    {"BlanksAroundTrimmed", "k=  7  ", 7, true, true},
};

// The fixture comes from one base and the table row from the other, so each row runs in a fresh
// folder.
class StorageKindTest : public StorageTest, public testing::WithParamInterface<KindCase> {};

TEST_P(StorageKindTest, ReadsAsEachKind) {
    const KindCase& c = GetParam();
    // For the missing key the file still has its [main] header, so the key alone is absent and not
    // the section.
    writeBytes(path(), QByteArray("[main]\n") + (c.line ? QByteArray(c.line) + '\n' : ""));
    Storage store;
    store.assignFile(path());
    EXPECT_EQ(store.readInteger(u"k", 5), c.integer);
    // Both defaults are needed to tell a parsed value from a fallback: "k=true" gives true here
    // and false on the next check, so the default decided and not the text.
    EXPECT_EQ(store.readBoolean(u"k", true), c.boolean);
    EXPECT_EQ(store.readBoolean(u"k", false), c.falseDefault);
    // Adding 2 skips "k=", which works because the key is a single letter. Text reading trims as
    // well, so "k=  7  " gives "7", while "k=" gives an empty text and not the default.
    const QString expectedText =
        c.line ? QString::fromLatin1(c.line + 2).trimmed() : QStringLiteral("dflt");
    EXPECT_EQ(store.readString(u"k", QStringLiteral("dflt")), expectedText);
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageKindTest, testing::ValuesIn(kindCases),
                         [](const testing::TestParamInfo<KindCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(StorageTest, PresentEmptyTextIsNotTheDefault) {
    Storage store;
    store.assignFile(path());
    // A null string still creates the key with nothing after "=". Reading it gives an empty text,
    // which Qt treats as equal to QString(), and the default returns only once the key is deleted.
    // The [main] header stays even with no keys left.
    store.writeString(u"savepath", QString());
    EXPECT_EQ(store.readString(u"savepath", QStringLiteral("dflt")), QString());
    store.deleteValue(u"savepath");
    EXPECT_EQ(store.readString(u"savepath", QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\n"));
}

// Values must come back as they went in, and the file must stay readable for other programs.
struct ValueCase {
    const char* name;
    // Ends at the first zero code unit, because QString::fromUtf16 is called without a length.
    const char16_t* written;
    // Differs from the written text only where blanks around it are dropped or line breaks are
    // replaced.
    const char16_t* readBack;
    // Starts with "v=", which the test skips by adding 2 when it builds the expected list item.
    const char* line; // the file's line for the key
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

// Everything after the first "=" is taken literally, with no quoting or escaping, so quotes,
// backslashes, ";" and "[" survive unchanged. Each line break character becomes one blank, so
// "\r\n" between words leaves two, and a value of only "\r\n" becomes two blanks that are then
// trimmed to nothing.
const ValueCase valueCases[] = {
    {"EqualsInside", u"a=b=c", u"a=b=c", "v=a=b=c"},
    {"Quoted", u"\"DATE\",\"POST\"", u"\"DATE\",\"POST\"", "v=\"DATE\",\"POST\""},
    {"MultiLineMarker", u"<<<END", u"<<<END", "v=<<<END"},
    {"CommentCharacters", u";x #y", u";x #y", "v=;x #y"},
    {"SectionLook", u"[main_x]", u"[main_x]", "v=[main_x]"},
    {"Backslashes", u"C:\\Users\\n", u"C:\\Users\\n", "v=C:\\Users\\n"},
    {"NonLatin", u"\u00FC \u20AC \u4E2D \U0001F600", u"\u00FC \u20AC \u4E2D \U0001F600",
     "v=\xC3\xBC \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80"},
    {"InnerBlanksKept", u"a  \tb", u"a  \tb", "v=a  \tb"},
    {"SurroundingBlanksDropped", u"  padded\t ", u"padded", "v=padded"},
    {"LineBreaksBecomeBlanks", u"first\nsecond\r\nthird", u"first second  third",
     "v=first second  third"},
    {"OnlyLineBreaks", u"\r\n", u"", "v="},
};

class StorageValueTest : public StorageTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(StorageValueTest, RoundTripsThroughTheFile) {
    const ValueCase& c = GetParam();
    Storage writer;
    writer.assignFile(path());
    writer.writeString(u"v", QString::fromUtf16(c.written));
    // A later key and a list follow the tested value, so a value that upset the reading of its own
    // line would show up in these as well.
    writer.writeString(u"after", QStringLiteral("still here"));
    writer.writeStringList(u"list", {QString::fromUtf16(c.written), QStringLiteral("next")});

    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\n") + c.line + "\nafter=still here\n" +
                                     "list=2\n\n\n[main_list]\n0=" + (c.line + 2) + "\n1=next\n");
    // The store that wrote the value already returns the cleaned form, "padded" for "  padded\t ",
    // and so agrees with a store that parses the file afresh.
    EXPECT_EQ(writer.readString(u"v"), QString::fromUtf16(c.readBack));

    Storage reader;
    reader.assignFile(path());
    EXPECT_EQ(reader.readString(u"v"), QString::fromUtf16(c.readBack));
    EXPECT_EQ(reader.readString(u"after"), QStringLiteral("still here"));
    const QString item = QString::fromUtf16(c.readBack);
    // The value of only line breaks is stored as an empty item 0. Reading skips it, so just "next"
    // returns although the count is 2.
    EXPECT_EQ(reader.readStringList(u"list"),
              item.isEmpty() ? QStringList{"next"} : (QStringList{item, "next"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageValueTest, testing::ValuesIn(valueCases),
                         [](const testing::TestParamInfo<ValueCase>& row) {
                             return std::string(row.param.name);
                         });

// Lookups ignore the case of keys. The first write normalises the whole file: the byte-order mark
// is gone, line ends become LF, blanks around "=" disappear and two blank lines stand before each
// section that follows other text.
TEST_F(StorageTest, ReadsFilesMadeElsewhere) {
    // Byte-order mark, CR LF line ends, comments, blanks around "=", keys in another case.
    writeBytes(path(), "\xEF\xBB\xBF; settings\r\n[main]\r\nIIFTarget = Bills\r\n"
                       "other=1\r\n\r\n[main_payeemapping]\r\n0=A=B\r\n");
    Storage store;
    store.assignFile(path());
    EXPECT_EQ(store.readString(u"iiftarget"), QStringLiteral("Bills"));
    EXPECT_EQ(store.readString(u"missing", QStringLiteral("d")), QStringLiteral("d"));
    // The file has the list's section but no count. Writing a count by hand under the list's key
    // is enough to make the item readable.
    store.writeInteger(u"payeemapping", 1);
    EXPECT_EQ(store.readStringList(u"payeemapping"), QStringList{"A=B"});
    // The same key in another case is the same key; its first spelling stays.
    store.writeString(u"iiftarget", QStringLiteral("Donations"));
    // The rewritten file keeps the comment and the order of sections and keys.
    EXPECT_EQ(fileBytes(path()), QByteArray("; settings\n\n\n[main]\nIIFTarget=Donations\nother=1\n"
                                            "payeemapping=1\n\n\n[main_payeemapping]\n0=A=B\n"));
}

TEST_F(StorageTest, DoesNothingWithoutAFile) {
    Storage store;
    EXPECT_TRUE(store.fileName().isEmpty());
    store.writeString(u"a", QStringLiteral("x"));
    store.writeInteger(u"b", 3);
    store.writeBoolean(u"c", true);
    store.writeStringList(u"d", {"1"});
    store.deleteValue(u"a");
    // With no file assigned nothing is waiting to be saved, so this counts as success and not as a
    // failed write.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.readString(u"a", QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(store.readInteger(u"b", 9), 9);
    EXPECT_TRUE(store.readBoolean(u"c", true));
    EXPECT_FALSE(store.readBoolean(u"c", false));
    EXPECT_TRUE(store.readStringList(u"d").isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());

    // Dropping the file returns to the same state.
    store.assignFile(path());
    store.writeString(u"a", QStringLiteral("x"));
    store.assignFile(QString());
    EXPECT_EQ(store.readString(u"a", QStringLiteral("dflt")), QStringLiteral("dflt"));
    store.writeString(u"a", QStringLiteral("y"));
    // The value x was written before the file was dropped and must remain; y, written without a
    // file, must not reach the old path.
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\na=x\n"));
}

// Removing something absent is no change, so no write follows. This includes writing an empty
// list, which amounts to removing its key and section.
TEST_F(StorageTest, DeletingFromAMissingFileCreatesNothing) {
    Storage store;
    store.assignFile(path());
    store.deleteValue(u"CurrentProfile");
    store.writeStringList(u"payeemapping", {});
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// Both stores are assigned before the file exists, so neither may rely on what it saw at that
// moment: reads and writes alike have to take in what the other store has saved since.
TEST_F(StorageTest, EveryWriteIsSeenAtOnceByAnotherStore) {
    Storage first;
    Storage second;
    first.assignFile(path());
    second.assignFile(path());

    first.writeString(u"language", QStringLiteral("DE"));
    EXPECT_EQ(second.readString(u"language"), QStringLiteral("DE"));

    second.writeInteger(u"formwidth", 800);
    EXPECT_EQ(first.readInteger(u"formwidth", 0), 800);

    // A write through the first store keeps what the second one wrote.
    first.writeBoolean(u"Maximized", true);
    EXPECT_EQ(second.readInteger(u"formwidth", 0), 800);
    EXPECT_TRUE(second.readBoolean(u"Maximized", false));

    second.writeStringList(u"memorizedaccountnames", {"Checking", "Visa"});
    EXPECT_EQ(first.readStringList(u"memorizedaccountnames"), (QStringList{"Checking", "Visa"}));

    first.deleteValue(u"language");
    EXPECT_EQ(second.readString(u"language", QStringLiteral("none")), QStringLiteral("none"));

    // A file replaced by hand is picked up too.
    writeBytes(path(), "[main]\nlanguage=FR\n");
    EXPECT_EQ(first.readString(u"language"), QStringLiteral("FR"));
    // The replaced file has no formwidth, so the default returns and not the 800 that this store
    // read earlier.
    EXPECT_EQ(first.readInteger(u"formwidth", -1), -1);
}

TEST_F(StorageTest, TargetThatIsAFolderIsLeftAlone) {
    // A folder with the file's own name makes every attempt to write the file fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Kelvrik.ini")));
    Storage store;
    store.assignFile(path());
    store.writeString(u"iiftarget", QStringLiteral("Bills"));
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // The value lives on for this run, and nothing else was left in the folder.
    EXPECT_EQ(store.readString(u"iiftarget"), QStringLiteral("Bills"));
    // The listing would also reveal a temporary file left behind by the failed write.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"Kelvrik.ini"});
}

TEST_F(StorageTest, ParentThatIsAFileMakesWritesFailQuietly) {
    writeBytes(path(QStringLiteral("plain")), "not a folder");
    // A path below a plain file can be neither opened nor created.
    const QString inside = path(QStringLiteral("plain/Kelvrik.ini"));
    Storage store;
    store.assignFile(inside);
    // The write itself reports nothing; the failure shows only in what flush returns, and the
    // value is then served from memory.
    store.writeInteger(u"formtop", 4);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.readInteger(u"formtop", 0), 4);
    EXPECT_EQ(fileBytes(path(QStringLiteral("plain"))), QByteArray("not a folder"));
}

TEST_F(StorageTest, FailedWriteLeavesTheOldFileWhole) {
    Storage store;
    store.assignFile(path());
    store.writeString(u"loadpath", QStringLiteral("/home/user/statement.pdf"));
    store.writeStringList(u"payeemapping", {"A=B"});
    const QByteArray before = fileBytes(path());
    ASSERT_FALSE(before.isEmpty());

    {
        // Leaves room for the old contents and 16 bytes more, far too little for the 4000
        // characters written below. The inner block ends the limit's lifetime, and the flush after
        // it relies on that.
        const FileSizeLimit limit(static_cast<rlim_t>(before.size() + 16));
        // Without a working limit the write would succeed and the test would prove nothing about
        // failures.
        ASSERT_TRUE(limit.active());
        store.writeString(u"savepath", QString(4000, u'x'));
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"Kelvrik.ini"});

    // The change was kept and reaches the file once writing works again.
    EXPECT_EQ(store.readString(u"savepath").size(), 4000);
    // No new write is needed: flush tries the kept change again, and the file then holds the new
    // value as well as the older keys.
    EXPECT_TRUE(store.flush());
    Storage reader;
    reader.assignFile(path());
    EXPECT_EQ(reader.readString(u"savepath").size(), 4000);
    EXPECT_EQ(reader.readStringList(u"payeemapping"), QStringList{"A=B"});
}

TEST_F(StorageTest, DestroyingWritesOutUnsavedChanges) {
    {
        Storage store;
        store.assignFile(path());
        {
            // A limit of 0 lets no byte into a file, so the value stays pending. This block must
            // end before the store is destroyed, as the destructor is what writes the value once
            // the limit is gone.
            const FileSizeLimit limit(0);
            ASSERT_TRUE(limit.active());
            store.writeString(u"installed", QStringLiteral("45000"));
        }
        EXPECT_FALSE(QFileInfo::exists(path()));
    }
    EXPECT_EQ(fileBytes(path()), QByteArray("[main]\ninstalled=45000\n"));
}

} // namespace

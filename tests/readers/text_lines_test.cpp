#include "text_lines.h"

#include "qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// Writes `bytes` to the file `name` in `dir`, in place of what it held; its path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Five bytes a line over more than one piece of reading (256 KiB): byte 262143 is a CR, the next
// one its LF.
QByteArray crLfOverThePieceBorder() {
    QByteArray bytes;
    while (bytes.size() < 300 * 1024)
        bytes += "abc\r\n";
    return bytes;
}

struct DecodeRow {
    const char* name;
    QByteArray bytes;
    QString expected;
};

class DecodeTest : public testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeTest, PicksTheEncoding) {
    EXPECT_EQ(TextLines::decode(GetParam().bytes), GetParam().expected);
}

const QString kCafe = QString::fromUtf8("Caf\u00e9 \u20ac5");

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    testing::Values(
        DecodeRow{"PlainAscii", QByteArray("NAME:X"), QStringLiteral("NAME:X")},
        DecodeRow{"Utf8WithoutMark", kCafe.toUtf8(), kCafe},
        DecodeRow{"Utf8WithMark", QByteArray("\xEF\xBB\xBF") + kCafe.toUtf8(), kCafe},
        // 0xE9 alone is not UTF-8: the whole file is read as Windows-1252, euro sign included.
        DecodeRow{"Windows1252",
                  QByteArray("Caf\xE9 \x80"
                             "5"),
                  kCafe},
        DecodeRow{"Utf16LittleEndian",
                  QByteArray("\xFF\xFE", 2) +
                      QByteArray(reinterpret_cast<const char*>(kCafe.utf16()), kCafe.size() * 2),
                  kCafe},
        DecodeRow{"Utf16BigEndian", QByteArray("\xFE\xFF\x00\x41\x00\xE9", 6),
                  QString::fromUtf8("A\u00e9")},
        DecodeRow{"UndefinedCp1252BytesKeepTheirValue", QByteArray("\x81\x9D\xFF"),
                  QString::fromUtf8("\u0081\u009d\u00ff")},
        DecodeRow{"Empty", QByteArray(), QString()}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct SplitRow {
    const char* name;
    const char* text;
    QStringList expected;
};

class SplitTest : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitTest, BreaksAtEveryLineEndStyle) {
    EXPECT_EQ(TextLines::split(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, SplitTest,
                         testing::Values(SplitRow{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                         SplitRow{"Lf", "a\nb", {"a", "b"}},
                                         SplitRow{"LoneCr", "a\rb\r", {"a", "b"}},
                                         SplitRow{"Mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
                                         SplitRow{"EmptyLinesKept", "\n\n", {"", ""}},
                                         SplitRow{"NoText", "", {}}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(TextLinesFile, ReadsAndSplitsAFileAndRefusesAMissingOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.qif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!Type:Bank\r\nPCaf\xE9\r\n^\r\n");
    file.close();
    const std::optional<SourceLines> lines = TextLines::readFile(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->toStringList(),
              (QStringList{"!Type:Bank", QString::fromUtf8("PCaf\u00e9"), "^"}));
    EXPECT_FALSE(TextLines::readFile(dir.filePath(QStringLiteral("missing.qif"))).has_value());
    EXPECT_FALSE(TextLines::readFile(dir.path()).has_value()) << "a folder is not a text file";
}

// ASCII bytes handed over in pieces give the lines the whole text gives, wherever the pieces
// break: a CR LF split between two pieces is still one line break.
TEST(SourceLinesAsciiReader, GivesTheLinesOfTheWholeTextWhereverThePiecesBreak) {
    const QByteArray texts[] = {"a\r\nb\r\n", "a\nb",     "a\rb\r", "a\r\n\nb\rc",
                                "\r\r\n\n\r", "\n\n",     "",       "<OFX>\r\n<A>1\r\n</OFX>",
                                "\r\n",       "x\0y\tz\n"};
    for (const QByteArray& text : texts) {
        const QStringList expected = TextLines::split(TextLines::decode(text));
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            SourceLines::AsciiReader reader(text.size());
            ASSERT_TRUE(reader.add(QByteArrayView(text).first(cut)));
            ASSERT_TRUE(reader.add(QByteArrayView(text).sliced(cut)));
            EXPECT_EQ(std::move(reader).finish().toStringList(), expected)
                << text.toStdString() << " cut at " << cut;
        }
    }
}

TEST(SourceLinesAsciiReader, RefusesBytesBeyondAsciiAndBeyondItsCapacity) {
    SourceLines::AsciiReader notAscii(8);
    EXPECT_FALSE(notAscii.add("Caf\xC3\xA9"));
    SourceLines::AsciiReader full(3);
    EXPECT_TRUE(full.add("ab"));
    EXPECT_FALSE(full.add("cd"));
}

// Files longer than one piece of reading (256 KiB), with a CR LF across the pieces' border and a
// byte beyond ASCII only near the end, read as the decoded whole file splits.
TEST(TextLinesFile, ReadsLongFilesAsTheirDecodedTextSplits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray ascii = crLfOverThePieceBorder();
    for (int i = 0; i < 20000; ++i)
        ascii += "<TRNAMT>" + QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : "\n");
    const QByteArray contents[] = {
        ascii,
        QByteArray("\xEF\xBB\xBF") + ascii,
        ascii + "<NAME>Caf\xC3\xA9\r\n",
        ascii + "<NAME>Caf\xE9\r\n",
    };
    for (const QByteArray& bytes : contents) {
        const QString path = writeFile(dir, QStringLiteral("long.ofx"), bytes);
        const std::optional<SourceLines> lines = TextLines::readFile(path);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(lines->toStringList(), TextLines::split(TextLines::decode(bytes)));
    }
}

// The lines of a file read a piece at a time are those of the whole file, wherever the pieces
// (256 KiB) break, and a line stays as it was while the next one is read.
TEST(AsciiFileLines, GivesTheLinesOfTheWholeFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray loneCrAtTheBorder(262143, 'x'); // a lone CR ends the first piece
    loneCrAtTheBorder += "\ry\rz";
    const QByteArray longLine = QByteArray(700 * 1024, 'L') + "\nshort\n";
    const QByteArray contents[] = {
        "<OFX>\r\n<A>1\r\n</OFX>\r\n",
        "a\nb",
        "a\r\n\nb\rc\r",
        "\r\r\n\n\r",
        "",
        QByteArray("\xEF\xBB\xBF") + "<OFX>\n<B>2",
        crLfOverThePieceBorder(),
        loneCrAtTheBorder,
        longLine,
    };
    for (const QByteArray& bytes : contents) {
        const QString path = writeFile(dir, QStringLiteral("lines.ofx"), bytes);
        const QStringList expected = TextLines::readFile(path)->toStringList();
        const auto lines = TextLines::AsciiFileLines::open(path);
        ASSERT_TRUE(lines);
        QStringList got;
        std::optional<QStringView> previous;
        while (const std::optional<QStringView> line = lines->next()) {
            if (previous) {
                EXPECT_EQ(*previous, got.back()) << "the line before changed";
            }
            got.append(line->toString());
            previous = line;
        }
        EXPECT_FALSE(lines->next().has_value()) << "the end stays the end";
        EXPECT_FALSE(lines->failed());
        EXPECT_EQ(got, expected) << bytes.left(40).toStdString();
    }
}

TEST(AsciiFileLines, LeavesFilesBeyondAsciiToTheWholeFileReading) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("accents.ofx"),
                                   QByteArray(300 * 1024, 'a') + "\n<NAME>Caf\xC3\xA9\n");
    EXPECT_FALSE(TextLines::AsciiFileLines::open(path));
    EXPECT_FALSE(TextLines::AsciiFileLines::open(dir.filePath(QStringLiteral("missing.ofx"))));
}

// Lines handed over one by one stay exactly those lines, line-break characters inside included.
TEST(SourceLinesFromAList, KeepsEachLineAsGiven) {
    const QStringList given{"a\rb", "", "c\n", "d"};
    const SourceLines lines(given);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], u"a\rb");
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines.toStringList(), given);
    EXPECT_TRUE(SourceLines(QStringList()).isEmpty());
}

} // namespace

/*
 * Converts comma-separated text and workbooks into tab-separated .IIF files and compares the bytes
 * written. The .xlsx and .ods inputs are built on the spot from Sheet and Cell values by writeXlsx
 * and writeOds, so one layout can be tried in both formats; the .xls input is a stored fixture.
 * Tests that expect success go through convertedBytes, which converts, checks outcome and message,
 * and reads the file that targetName gives. The fixture's convert records overwrite questions in
 * m_questions. Each test has a fresh folder, so an older target exists only where the test itself
 * made one.
 */
#include "spreadsheet_to_iif.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

using namespace kelvrik;

namespace {

using SpreadsheetToIIF::Outcome;

// The legacy .xls fixture was written by tests/data/spreadsheet/make_iif_layout_xls.py with
// Debian's python3-xlwt; its first sheet holds an IIF layout, its second sheet must not be used.
const QString kXlsFixture = QStringLiteral(KELVRIK_TEST_DATA_DIR "/spreadsheet/iif_layout.xls");

const std::string kCannotOpen = SpreadsheetToIIF::kCannotOpenMessage;

// --- workbooks written by the tests ----------------------------------------------------------

struct NumberFormula {
    const char* formula;
    // Saved in the file beside the formula. The writing library calculates nothing, so a reader
    // that shows this number has taken the saved result.
    double result;
};
struct TextFormula {
    const char* formula;
    const char* result;
};
// A day number shown with a date format.
struct DateValue {
    // Counted as spreadsheets do in the 1900 date system: 45306 is 2024-01-15.
    double dayNumber;
};
using CellValue = std::variant<const char*, double, bool, NumberFormula, TextFormula, DateValue>;

struct Cell {
    // Rows and columns count from 0, so {1, 2, "x"} puts the text in C2.
    int row;
    int column;
    // The type of the initialiser picks the kind of cell. Numbers are written as 100.0 rather than
    // 100, because an int would have to be narrowed to fit the variant and does not compile.
    CellValue value;
};

struct Sheet {
    const char* name;
    // Within a row the cells must be listed by rising column: the ods writer fills gaps only
    // forwards and cannot go back.
    std::vector<Cell> cells;
};

// A failed assertion leaves this function but not the calling test, which then goes on to the
// conversion and fails there too.
void writeXlsx(const QString& path, const std::vector<Sheet>& sheets, int activeSheet) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(workbook, nullptr);
    // The number format is what makes a numeric cell a date in a workbook. The stored value
    // remains the plain day number.
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "mm/dd/yyyy");
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheets[i].name);
        for (const Cell& cell : sheets[i].cells) {
            const auto row = static_cast<lxw_row_t>(cell.row);
            const auto column = static_cast<lxw_col_t>(cell.column);
            if (const auto* text = std::get_if<const char*>(&cell.value))
                worksheet_write_string(sheet, row, column, *text, nullptr);
            else if (const auto* number = std::get_if<double>(&cell.value))
                worksheet_write_number(sheet, row, column, *number, nullptr);
            else if (const auto* flag = std::get_if<bool>(&cell.value))
                worksheet_write_boolean(sheet, row, column, *flag ? 1 : 0, nullptr);
            else if (const auto* f = std::get_if<NumberFormula>(&cell.value))
                worksheet_write_formula_num(sheet, row, column, f->formula, nullptr, f->result);
            else if (const auto* t = std::get_if<TextFormula>(&cell.value))
                worksheet_write_formula_str(sheet, row, column, t->formula, nullptr, t->result);
            else if (const auto* date = std::get_if<DateValue>(&cell.value))
                worksheet_write_number(sheet, row, column, date->dayNumber, dateFormat);
        }
        // activeSheet is a position in `sheets`, counted from 0. The active sheet need not be the
        // first, which the active sheet tests rely on.
        if (static_cast<int>(i) == activeSheet)
            worksheet_activate(sheet);
    }
    // The file is written only at this call, which also frees the workbook. Its result is
    // therefore the one place where a write error shows.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

std::string shortestNumber(double value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// content.xml of an ods file; only text and number cells are written.
QByteArray odsContent(const std::vector<Sheet>& sheets) {
    // Sheet names and cell texts are put into the XML unescaped, so test data for this writer must
    // not contain characters such as & or <.
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      R"(<office:document-content)"
                      R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                      R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                      R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
                      R"( office:version="1.2"><office:body><office:spreadsheet>)";
    for (const Sheet& sheet : sheets) {
        xml += std::string(R"(<table:table table:name=")") + sheet.name + R"(">)";
        // Stays -1 for a sheet without cells, and the row loop below then writes nothing.
        int lastRow = -1;
        for (const Cell& cell : sheet.cells)
            lastRow = std::max(lastRow, cell.row);
        // Rows without cells are written as well, since a row's place in the file is its row
        // number. Leaving one out would move the later rows up.
        for (int row = 0; row <= lastRow; ++row) {
            xml += "<table:table-row>";
            int column = 0;
            for (const Cell& cell : sheet.cells) {
                if (cell.row != row)
                    continue;
                // Position in the row is the column number, so skipped columns need empty cells.
                // For a cell in column 2, two empty ones come first, and `column` then stands at 2
                // for the text.
                for (; column < cell.column; ++column)
                    xml += "<table:table-cell/>";
                if (const auto* text = std::get_if<const char*>(&cell.value)) {
                    xml += std::string(R"(<table:table-cell office:value-type="string"><text:p>)") +
                           *text + "</text:p></table:table-cell>";
                } else if (const auto* number = std::get_if<double>(&cell.value)) {
                    const std::string value = shortestNumber(*number);
                    xml += R"(<table:table-cell office:value-type="float" office:value=")" + value +
                           R"("><text:p>)" + value + "</text:p></table:table-cell>";
                } else {
                    // Marks the test as failed but carries on, because this function returns a
                    // value and cannot use an assertion that leaves it.
                    ADD_FAILURE() << "the ods writer takes only text and numbers";
                }
                ++column;
            }
            // OpenDocument requires at least one cell in a table row, so an empty row gets one.
            if (column == 0)
                xml += "<table:table-cell/>";
            xml += "</table:table-row>";
        }
        xml += "</table:table>";
    }
    xml += "</office:spreadsheet></office:body></office:document-content>";
    return QByteArray::fromStdString(xml);
}

// settings.xml naming the sheet shown last, as office programs write it.
QByteArray odsSettings(const char* activeTable) {
    // The name is matched against the table names in content.xml. It may deliberately name no
    // table, as the "Gone" case does.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      R"(<office:document-settings)"
                      R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                      R"( xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0")"
                      R"( office:version="1.2"><office:settings>)"
                      R"(<config:config-item-set config:name="ooo:view-settings">)"
                      R"(<config:config-item-map-indexed config:name="Views">)"
                      R"(<config:config-item-map-entry>)"
                      R"(<config:config-item config:name="ViewId" config:type="string">)"
                      R"(view1</config:config-item>)"
                      R"(<config:config-item config:name="ActiveTable" config:type="string">)") +
           activeTable +
           QByteArray(R"(</config:config-item></config:config-item-map-entry>)"
                      R"(</config:config-item-map-indexed></config:config-item-set>)"
                      R"(</office:settings></office:document-settings>)");
}

// An ods file is a zip archive: the media type first and uncompressed, a manifest, the content
// and, when activeTable is given, the view settings.
void writeOds(const QString& path, const std::vector<Sheet>& sheets,
              const char* activeTable = nullptr) {
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")"
        R"( manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/")"
        R"( manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>)"
        R"(</manifest:manifest>)";
    // The order of this list is the order in the archive, so the media type has to stay in front.
    // The byte arrays must also live until zip_close, as the archive only refers to them.
    std::vector<std::pair<const char*, QByteArray>> entries{
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"META-INF/manifest.xml", manifest},
        {"content.xml", odsContent(sheets)}};
    if (activeTable)
        entries.emplace_back("settings.xml", odsSettings(activeTable));

    int error = 0;
    // An existing file of that name is emptied first, so entries from an earlier archive cannot
    // remain.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip error " << error;
    for (const auto& [name, data] : entries) {
        // The last argument 0 leaves the data with `entries`: libzip neither copies nor frees it.
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes over the source only when it succeeds. After a failure it still
        // belongs to the caller and must be freed here, before the assertion leaves the function.
        if (index < 0)
            zip_source_free(source);
        ASSERT_GE(index, 0) << name;
        if (std::string_view(name) == "mimetype") {
            ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                               ZIP_CM_STORE, 0),
                      0);
        }
    }
    // The entries are read and the archive is written at this point, so errors in the earlier
    // steps may show only now.
    ASSERT_EQ(zip_close(archive), 0);
}

// --- the fixture --------------------------------------------------------------------------

class SpreadsheetToIIFTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void writeBytes(const QString& fileName, const QByteArray& bytes) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Gives a marker instead of empty text when the file is missing, so that a missing target is
    // not mistaken for an empty one, which is the right result for an empty input.
    static std::string readBytes(const QString& fileName) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return "(unreadable)";
        return file.readAll().toStdString();
    }

    // Converts, answering every overwrite question with `answer` and recording the questions.
    SpreadsheetToIIF::Result convert(const QString& fileName, bool answer = true) {
        // The answer is copied into the callback. Questions add up over several conversions in one
        // test.
        return SpreadsheetToIIF::convert(fileName, [this, answer](const QString& question) {
            m_questions.append(question);
            return answer;
        });
    }

    // Converts a file that must succeed and returns the target's bytes.
    std::string convertedBytes(const QString& fileName) {
        const SpreadsheetToIIF::Result result = convert(fileName);
        const QString target = SpreadsheetToIIF::targetName(fileName);
        // These checks only record a failure, as the function has to return a string. After a
        // failed conversion the bytes read below are then usually wrong too, so one cause can give
        // several messages.
        EXPECT_EQ(result.outcome, Outcome::Created);
        EXPECT_EQ(result.message, target + QStringLiteral(" is created."));
        return readBytes(target);
    }

    QTemporaryDir m_dir;
    QStringList m_questions;
};

// --- target name ------------------------------------------------------------------------

struct TargetNameCase {
    const char* name;
    const char* fileName;
    const char* target;
};

class SpreadsheetToIIFTargetNameTest : public testing::TestWithParam<TargetNameCase> {};

TEST_P(SpreadsheetToIIFTargetNameTest, ReplacesTheExtensionByIIF) {
    EXPECT_EQ(SpreadsheetToIIF::targetName(QString::fromUtf8(GetParam().fileName)),
              QString::fromUtf8(GetParam().target));
}

// The new ending is in capitals, which matters where file names respect case. Only a dot in the
// last part of the path counts: "/home/ann.b/lines" gets ".IIF" added, while "/tmp/lines." has its
// bare dot replaced.
constexpr TargetNameCase kTargetNameCases[] = {
    {"Csv", "/home/ann/data.csv", "/home/ann/data.IIF"},
    {"Workbook", "/home/ann/Book1.xlsx", "/home/ann/Book1.IIF"},
    {"OnlyTheLastExtension", "/home/ann/2024.01.statement.xls", "/home/ann/2024.01.statement.IIF"},
    {"NoExtension", "/home/ann/lines", "/home/ann/lines.IIF"},
    {"DotInFolderOnly", "/home/ann.b/lines", "/home/ann.b/lines.IIF"},
    {"TrailingDot", "/tmp/lines.", "/tmp/lines.IIF"},
    {"NonAsciiName", "/tmp/Café.ods", "/tmp/Café.IIF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFTargetNameTest, testing::ValuesIn(kTargetNameCases),
                         [](const testing::TestParamInfo<TargetNameCase>& row) {
                             // GoogleTest builds test names from this text, so names in the table
                             // must be unique and made of letters, digits and underscores.
                             return std::string(row.param.name);
                         });

// --- comma-separated text ---------------------------------------------------------------

struct CsvCase {
    const char* name;
    const char* fileName;
    // Bytes, not characters: the cases mix UTF-8 and Windows-1252. A view made from a literal ends
    // at the first zero byte, so a case cannot contain one.
    std::string_view input;
    std::string_view output;
};

class SpreadsheetToIIFCsvTest : public SpreadsheetToIIFTest,
                                public testing::WithParamInterface<CsvCase> {};

// The replacement takes no notice of quotes: "Smith, John" is split by a tab and its quotation
// marks stay. Commas are not treated as part of a quoted field.
TEST_P(SpreadsheetToIIFCsvTest, TurnsEveryCommaIntoATab) {
    const CsvCase& row = GetParam();
    const QString source = path(QString::fromUtf8(row.fileName));
    // The length is passed because a string_view does not promise a terminating zero.
    writeBytes(source, QByteArray(row.input.data(), static_cast<qsizetype>(row.input.size())));
    EXPECT_EQ(convertedBytes(source), std::string(row.output));
    EXPECT_TRUE(m_questions.isEmpty()) << "no target existed";
}

// Output is Windows-1252 with CR LF after every line, even a last line that had no break. UTF-8
// input is converted, so the bytes C3 A9 become E9, while input that is not valid UTF-8 keeps its
// bytes. Letters absent from the code page lose their accent where they can, as in "L\xF3" "dz",
// or become a question mark. Literals are split after some hex escapes because a following digit
// or a letter from a to f would be read as part of the escape.
const CsvCase kCsvCases[] = {
    {"IIFHeaderLine", "data.csv", "!TRNS,DATE,AMOUNT\r\n", "!TRNS\tDATE\tAMOUNT\r\n"},
    {"CommaInsideQuotes", "data.csv", "TRNS,\"Smith, John\",10\r\n",
     "TRNS\t\"Smith\t John\"\t10\r\n"},
    {"ExtensionInAnyCase", "DATA.Csv", "A,B\r\n", "A\tB\r\n"},
    {"EmptyFieldsKept", "data.csv", ",,x,\r\n", "\t\tx\t\r\n"},
    {"LineFeedsBecomeCrLf", "data.csv", "A,B\nC,D\n", "A\tB\r\nC\tD\r\n"},
    {"LastLineWithoutBreak", "data.csv", "A,B\r\nC", "A\tB\r\nC\r\n"},
    {"EmptyLinesKept", "data.csv", "A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
    {"EmptyFile", "data.csv", "", ""},
    {"Utf8TextInWindows1252", "data.csv",
     "Caf\xC3\xA9,\xE2\x82\xAC"
     "5\n",
     "Caf\xE9\t\x80"
     "5\r\n"},
    {"Windows1252TextStays", "data.csv",
     "Caf\xE9,\x80"
     "5\r\n",
     "Caf\xE9\t\x80"
     "5\r\n"},
    {"Utf8ByteOrderMarkDropped", "data.csv", "\xEF\xBB\xBFMEMO,\xC3\xA9\r\n", "MEMO\t\xE9\r\n"},
    {"LettersMissingFromTheCodePage", "data.csv",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA,\xE4\xB8\xAD\n",
     "L\xF3"
     "dz\t?\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFCsvTest, testing::ValuesIn(kCsvCases),
                         [](const testing::TestParamInfo<CsvCase>& row) {
                             return std::string(row.param.name);
                         });

// --- workbook content -------------------------------------------------------------------

enum class Format { Csv, Xlsx, Ods };

// Text and numbers both formats hold: one row per line from A1, the cells of the used columns
// separated by TAB, empty cells included.
const std::vector<Sheet> kIIFLayout{
    {"Lines",
     {{0, 0, "!TRNS"},
      {0, 1, "TRNSTYPE"},
      {0, 2, "DATE"},
      {0, 3, "AMOUNT"},
      {0, 4, "MEMO"},
      {1, 0, "TRNS"},
      {1, 1, "CHECK"},
      {1, 2, "01/15/2024"},
      {1, 3, -12.5},
      {1, 4, "Caf\xC3\xA9 \xE2\x82\xAC"},
      {2, 0, "SPL"},
      {2, 1, "CHECK"},
      {2, 3, 12.5},
      {2, 4, 100.0},
      {3, 0, "ENDTRNS"}}},
};
// Every line is padded to the sheet's five columns, so ENDTRNS is followed by four tabs. The date
// left out in the SPL row appears as two tabs in a row, and 100.0 is shown as 100.
constexpr std::string_view kIIFLayoutText = "!TRNS\tTRNSTYPE\tDATE\tAMOUNT\tMEMO\r\n"
                                            "TRNS\tCHECK\t01/15/2024\t-12.5\tCaf\xE9 \x80\r\n"
                                            "SPL\tCHECK\t\t12.5\t100\r\n"
                                            "ENDTRNS\t\t\t\t\r\n";

struct LayoutCase {
    const char* name;
    Format format;
    std::vector<Sheet> sheets;
    std::string_view output;
};

class SpreadsheetToIIFLayoutTest : public SpreadsheetToIIFTest,
                                   public testing::WithParamInterface<LayoutCase> {};

TEST_P(SpreadsheetToIIFLayoutTest, WritesTheSheetAsTabSeparatedLines) {
    const LayoutCase& row = GetParam();
    // Workbooks are told apart by content, so the extension plays no part.
    const QString source = path(row.format == Format::Xlsx ? QStringLiteral("Book1.xlsx")
                                                           : QStringLiteral("Book1.ods"));
    if (row.format == Format::Xlsx)
        writeXlsx(source, row.sheets, 0);
    else
        writeOds(source, row.sheets);
    EXPECT_EQ(convertedBytes(source), std::string(row.output));
}

// For a single cell in C2 the output starts at A1: the empty first row gives two tabs, and the
// second has two tabs before the text. A sheet without cells still counts as created and gives a
// file of no bytes, not an empty line.
const LayoutCase kLayoutCases[] = {
    {"XlsxIIFLayout", Format::Xlsx, kIIFLayout, kIIFLayoutText},
    {"OdsIIFLayout", Format::Ods, kIIFLayout, kIIFLayoutText},
    {"XlsxKeepsCellPositions", Format::Xlsx, {{"S", {{1, 2, "x"}}}}, "\t\t\r\n\t\tx\r\n"},
    {"OdsKeepsCellPositions", Format::Ods, {{"S", {{1, 2, "x"}}}}, "\t\t\r\n\t\tx\r\n"},
    {"XlsxEmptySheet", Format::Xlsx, {{"S", {}}}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFLayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(SpreadsheetToIIFTest, XlsxFormulasShowTheirSavedResultsAndDatesTheirDayNumbers) {
    const QString source = path(QStringLiteral("formulas.xlsx"));
    writeXlsx(source,
              {{"S",
                {{0, 0, 2.5},
                 {0, 1, NumberFormula{"=A1*10", 25}},
                 {0, 2, TextFormula{"=\"a\"&\"b\"", "ab"}},
                 {0, 3, true},
                 {0, 4, false},
                 {0, 5, DateValue{45306}}}}},
              0);
    // The result 25 comes from the saved value, truth values appear as capital words, and the date
    // cell gives its day number although it carries a date format.
    EXPECT_EQ(convertedBytes(source), "2.5\t25\tab\tTRUE\tFALSE\t45306\r\n");
}

TEST_F(SpreadsheetToIIFTest, XlsTakesTheFirstWorksheet) {
    const QString source = path(QStringLiteral("iif_layout.xls"));
    // The target is written beside the source, so the fixture is copied first. Converting it in
    // place would put an .IIF file into the test data.
    ASSERT_TRUE(QFile::copy(kXlsFixture, source));
    // FreeXL renders date cells itself, as YYYY-MM-DD.
    EXPECT_EQ(convertedBytes(source), "!TRNS\tTRNSTYPE\tDATE\tACCNT\tAMOUNT\tMEMO\r\n"
                                      "TRNS\tCHECK\t2024-01-15\tChecking\t-12.5\tCaf\xE9 \x80\r\n"
                                      "SPL\tCHECK\t01/15/2024\tExpenses\t12.5\t100\r\n"
                                      "ENDTRNS\t\t\t\t\t\r\n");
}

// --- numbers ----------------------------------------------------------------------------

struct NumberCase {
    const char* name;
    double value;
    const char* text;
};

class SpreadsheetToIIFNumberTest : public SpreadsheetToIIFTest,
                                   public testing::WithParamInterface<NumberCase> {};

// The same value goes through both workbook readers, so the two formats cannot drift apart in how
// they show numbers. The texts after the expectations tell which one failed.
TEST_P(SpreadsheetToIIFNumberTest, ShowsPlainDecimals) {
    const NumberCase& row = GetParam();
    const std::vector<Sheet> sheets{{"S", {{0, 0, row.value}}}};
    const std::string expected = std::string(row.text) + "\r\n";
    writeXlsx(path(QStringLiteral("n.xlsx")), sheets, 0);
    EXPECT_EQ(convertedBytes(path(QStringLiteral("n.xlsx"))), expected) << "xlsx";
    // n.ods has the same target as n.xlsx, so this second conversion finds n.IIF in place. It
    // replaces it because convert answers yes by default.
    writeOds(path(QStringLiteral("n.ods")), sheets);
    EXPECT_EQ(convertedBytes(path(QStringLiteral("n.ods"))), expected) << "ods";
}

// Numbers are rounded to fifteen significant digits and written without an exponent. For
// 123456789012345678 the first fifteen digits round to 123456789012346, and three zeros keep its
// size. Negative zero loses its sign.
const NumberCase kNumberCases[] = {
    {"Whole", 100, "100"},
    {"Negative", -12.5, "-12.5"},
    {"Cents", 1234.56, "1234.56"},
    {"Zero", 0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"LargeWithoutExponent", 1e20, "100000000000000000000"},
    {"SmallWithoutExponent", 0.000001, "0.000001"},
    {"SixteenDigitsShowFifteen", 0.1234567890123456, "0.123456789012346"},
    {"BigWholeNumberRoundedToFifteenDigits", 123456789012345678.0, "123456789012346000"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFNumberTest, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(SpreadsheetToIIFTest, OdsSumWithBinaryNoiseShowsFifteenDigits) {
    // The writer keeps every digit of 0.1 + 0.2 (0.30000000000000004).
    const QString source = path(QStringLiteral("sum.ods"));
    writeOds(source, {{"S", {{0, 0, 0.1 + 0.2}}}});
    // Rounded to fifteen significant digits the value is 0.300000000000000, and the trailing zeros
    // are dropped.
    EXPECT_EQ(convertedBytes(source), "0.3\r\n");
}

// --- active sheet -----------------------------------------------------------------------

struct ActiveSheetCase {
    const char* name;
    Format format;
    // Used for .xlsx rows alone; the .ods rows leave it at 0 and steer by odsActive.
    int xlsxActive;           // index of the activated sheet
    const char* odsActive;    // the view settings' table name; nullptr writes no settings
    const char* expectedText; // the only cell of the chosen sheet
};

class SpreadsheetToIIFActiveSheetTest : public SpreadsheetToIIFTest,
                                        public testing::WithParamInterface<ActiveSheetCase> {};

TEST_P(SpreadsheetToIIFActiveSheetTest, WritesTheActiveSheetOnly) {
    const ActiveSheetCase& row = GetParam();
    const std::vector<Sheet> sheets{
        {"First", {{0, 0, "first"}}}, {"Second", {{0, 0, "second"}}}, {"Third", {{0, 0, "third"}}}};
    // Without an extension the converter has to recognise the format from the content, and the
    // target becomes Book.IIF.
    const QString source = path(QStringLiteral("Book"));
    if (row.format == Format::Xlsx)
        writeXlsx(source, sheets, row.xlsxActive);
    else
        writeOds(source, sheets, row.odsActive);
    EXPECT_EQ(convertedBytes(source), std::string(row.expectedText) + "\r\n");
}

// The .ods rows also cover the fallback: when no settings are present, or they name a table that
// is not there, the first sheet is taken.
const ActiveSheetCase kActiveSheetCases[] = {
    {"XlsxFirst", Format::Xlsx, 0, nullptr, "first"},
    {"XlsxSecond", Format::Xlsx, 1, nullptr, "second"},
    {"XlsxLast", Format::Xlsx, 2, nullptr, "third"},
    {"OdsSecond", Format::Ods, 0, "Second", "second"},
    {"OdsLast", Format::Ods, 0, "Third", "third"},
    {"OdsWithoutSettingsGivesFirst", Format::Ods, 0, nullptr, "first"},
    {"OdsUnknownNameGivesFirst", Format::Ods, 0, "Gone", "first"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFActiveSheetTest,
                         testing::ValuesIn(kActiveSheetCases),
                         [](const testing::TestParamInfo<ActiveSheetCase>& row) {
                             return std::string(row.param.name);
                         });

// --- an existing target -----------------------------------------------------------------

struct OverwriteCase {
    const char* name;
    Format format;
    bool targetExists;
    // In rows without an older target the answer is no, so a question asked needlessly would also
    // turn the outcome into Declined.
    bool answer;
    Outcome outcome;
    bool replaced;
};

class SpreadsheetToIIFOverwriteTest : public SpreadsheetToIIFTest,
                                      public testing::WithParamInterface<OverwriteCase> {};

TEST_P(SpreadsheetToIIFOverwriteTest, AsksBeforeReplacingTheTarget) {
    const OverwriteCase& row = GetParam();
    QString source;
    if (row.format == Format::Xlsx) {
        source = path(QStringLiteral("data.xlsx"));
        writeXlsx(source, {{"S", {{0, 0, "!TRNS"}, {0, 1, "DATE"}}}}, 0);
    } else {
        source = path(QStringLiteral("data.csv"));
        writeBytes(source, "!TRNS,DATE\r\n");
    }
    // Spelled out rather than taken from targetName, so the test does not depend on the function
    // that the converter's message is compared with elsewhere.
    const QString target = path(QStringLiteral("data.IIF"));
    const std::string old = "old content\r\n";
    if (row.targetExists)
        writeBytes(target, QByteArray::fromStdString(old));

    const SpreadsheetToIIF::Result result = convert(source, row.answer);

    EXPECT_EQ(result.outcome, row.outcome);
    // Comparing the whole list checks the wording and also that the question comes exactly once.
    if (row.targetExists)
        EXPECT_EQ(m_questions, QStringList{QStringLiteral("File ") + target +
                                           QStringLiteral(" exists. Overwrite?")});
    else
        EXPECT_TRUE(m_questions.isEmpty());
    if (row.replaced) {
        EXPECT_EQ(result.message, target + QStringLiteral(" is created."));
        EXPECT_EQ(readBytes(target), "!TRNS\tDATE\r\n");
    } else {
        EXPECT_TRUE(result.message.isEmpty()) << "declining shows no further message";
        EXPECT_EQ(readBytes(target), old);
    }
    // Source and target are both there in every row, since a missing target is created. A third
    // file would be a leftover of the writing.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2)
        << "no temporary file is left beside the target";
}

constexpr OverwriteCase kOverwriteCases[] = {
    {"CsvNoTargetAsksNothing", Format::Csv, false, false, Outcome::Created, true},
    {"CsvAnswerNoKeepsTheOldFile", Format::Csv, true, false, Outcome::Declined, false},
    {"CsvAnswerYesReplaces", Format::Csv, true, true, Outcome::Created, true},
    {"XlsxNoTargetAsksNothing", Format::Xlsx, false, false, Outcome::Created, true},
    {"XlsxAnswerNoKeepsTheOldFile", Format::Xlsx, true, false, Outcome::Declined, false},
    {"XlsxAnswerYesReplaces", Format::Xlsx, true, true, Outcome::Created, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFOverwriteTest, testing::ValuesIn(kOverwriteCases),
                         [](const testing::TestParamInfo<OverwriteCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(SpreadsheetToIIFTest, WithoutAQuestionAnExistingTargetIsKept) {
    const QString source = path(QStringLiteral("data.csv"));
    writeBytes(source, "A,B\r\n");
    writeBytes(path(QStringLiteral("data.IIF")), "old");
    // An empty callback means that nobody can be asked, and this counts as a no: existing data is
    // never replaced without consent.
    const SpreadsheetToIIF::Result result =
        SpreadsheetToIIF::convert(source, SpreadsheetToIIF::OverwriteQuestion());
    EXPECT_EQ(result.outcome, Outcome::Declined);
    EXPECT_EQ(readBytes(path(QStringLiteral("data.IIF"))), "old");
}

// --- failures ---------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    const char* fileName;
    // Lays out the input in the folder (nothing: the file is missing).
    void (*prepare)(const QDir& folder);
    // Must be false where prepare puts a folder in the target's place, as the old content could
    // not be written there.
    bool existingTarget; // an older target that must survive
};

class SpreadsheetToIIFFailureTest : public SpreadsheetToIIFTest,
                                    public testing::WithParamInterface<FailureCase> {};

TEST_P(SpreadsheetToIIFFailureTest, ShowsTheCannotOpenMessage) {
    const FailureCase& row = GetParam();
    const QDir folder(m_dir.path());
    if (row.prepare)
        row.prepare(folder);
    const QString source = path(QString::fromUtf8(row.fileName));
    const QString target = SpreadsheetToIIF::targetName(source);
    const std::string old = "old content\r\n";
    // The older target is written after prepare and before the conversion, so its survival shows
    // that a failing conversion leaves it untouched.
    if (row.existingTarget)
        writeBytes(target, QByteArray::fromStdString(old));

    const SpreadsheetToIIF::Result result = convert(source);

    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message.toStdString(), kCannotOpen);
    // Holds for rows with an older target too: an unreadable source must be noticed before the
    // user is asked about overwriting.
    EXPECT_TRUE(m_questions.isEmpty());
    // The last check asks for a file rather than for mere existence, because TargetCannotBeWritten
    // has a folder named data.IIF there.
    if (row.existingTarget)
        EXPECT_EQ(readBytes(target), old);
    else
        EXPECT_FALSE(QFileInfo(target).isFile()) << "no target file is written";
    // The pattern needs a further dot after .IIF, so the target itself does not match, but a name
    // such as data.IIF.abc would.
    EXPECT_TRUE(folder.entryList({QStringLiteral("*.IIF.*")}).isEmpty())
        << "no temporary file is left";
}

// A free function, because the lambdas in the table below stand outside the fixture and cannot
// reach its protected writeBytes.
void writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lambdas capture nothing, as they are stored as plain function pointers, and so receive the
// folder as a parameter. Where prepare is null, the source simply does not exist.
const FailureCase kFailureCases[] = {
    {"MissingCsv", "absent.csv", nullptr, false},
    {"MissingWorkbook", "absent.xlsx", nullptr, false},
    // Tests run as root, so a file without read permission stays readable; a folder in the
    // file's place is what cannot be opened.
    {"CsvCannotBeOpened", "locked.csv",
     [](const QDir& folder) { folder.mkdir(QStringLiteral("locked.csv")); }, false},
    {"WorkbookCannotBeOpened", "locked.xlsx",
     [](const QDir& folder) { folder.mkdir(QStringLiteral("locked.xlsx")); }, true},
    {"GarbageWorkbook", "broken.xlsx",
     [](const QDir& folder) {
         // Valid comma-separated text under a workbook name must still fail; it is not quietly
         // read as csv.
         writeFile(folder.filePath(QStringLiteral("broken.xlsx")), "!TRNS,DATE\r\nnot a workbook");
     },
     true},
    {"EmptyWorkbook", "empty.xlsx",
     [](const QDir& folder) { writeFile(folder.filePath(QStringLiteral("empty.xlsx")), {}); },
     false},
    {"TruncatedXlsx", "cut.xlsx",
     [](const QDir& folder) {
         // A zip archive keeps its directory at the end, so the first half of a good workbook
         // starts correctly but has no list of entries.
         const QString whole = folder.filePath(QStringLiteral("whole.xlsx"));
         writeXlsx(whole, {{"S", {{0, 0, "!TRNS"}}}}, 0);
         QFile file(whole);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         const QByteArray bytes = file.readAll();
         writeFile(folder.filePath(QStringLiteral("cut.xlsx")), bytes.left(bytes.size() / 2));
     },
     true},
    {"BrokenXls", "broken.xls",
     [](const QDir& folder) {
         writeFile(folder.filePath(QStringLiteral("broken.xls")),
                   QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
     },
     false},
    {"TruncatedXls", "cut.xls",
     [](const QDir& folder) {
         QFile file(kXlsFixture);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         // Keeps only the first 1024 bytes of a good file, so its beginning looks right and the
         // failure comes later in the reading.
         writeFile(folder.filePath(QStringLiteral("cut.xls")), file.read(1024));
     },
     true},
    {"TargetCannotBeWritten", "data.csv",
     [](const QDir& folder) {
         // The source is good here and only the writing fails, yet the user gets the same message
         // as for an unreadable source.
         writeFile(folder.filePath(QStringLiteral("data.csv")), "A,B\r\n");
         folder.mkdir(QStringLiteral("data.IIF"));
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpreadsheetToIIFFailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace

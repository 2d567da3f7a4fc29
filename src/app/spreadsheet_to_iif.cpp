#include "spreadsheet_to_iif.h"

#include "atomic_file.h"
#include "code_page.h"
#include "text_case.h"
#include "text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

#include <freexl.h>
#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/model_context.hpp>
#include <ixion/types.hpp>
#include <orcus/format_detection.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/view.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvrik {

namespace SpreadsheetToIIF {

namespace {

// The "ANSI" code page the converted file is written in.
const QString kAnsiCodePage = QStringLiteral("WINDOWS-1252");

// Excel's largest sheet; the model needs a size before it reads a file.
constexpr orcus::spreadsheet::range_size_t kSheetSize{1048576, 16384};

// Every legacy .xls workbook is an OLE2 compound file, which starts with these bytes.
constexpr std::array<unsigned char, 8> kCompoundFileSignature{0xD0, 0xCF, 0x11, 0xE0,
                                                              0xA1, 0xB1, 0x1A, 0xE1};

bool isCsvFile(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && upperKeepLength(name.mid(dot)) == u".CSV";
}

QString overwriteQuestion(const QString& target) {
    return QString::fromLatin1(kOverwriteQuestion).arg(target);
}

Result failed() {
    return {Outcome::Failed, QString::fromLatin1(kCannotOpenMessage)};
}

// --- numbers ------------------------------------------------------------------------------

// Plain decimal notation without an exponent and without a fraction for whole numbers. At most
// 15 significant digits, as spreadsheets show a value, so 0.1 + 0.2 reads "0.3".
QString formatNumber(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    std::array<char, 32> digits{};
    const std::to_chars_result rounded = std::to_chars(digits.data(), digits.data() + digits.size(),
                                                       value, std::chars_format::general, 15);
    double shown = value;
    if (rounded.ec == std::errc())
        std::from_chars(digits.data(), rounded.ptr, shown);
    if (shown == 0) // also -0
        return QStringLiteral("0");
    // The longest fixed form of a double is a little over 330 characters.
    std::array<char, 400> text{};
    const std::to_chars_result fixed =
        std::to_chars(text.data(), text.data() + text.size(), shown, std::chars_format::fixed);
    if (fixed.ec != std::errc())
        return QString::number(shown, 'g', 15);
    return QString::fromLatin1(text.data(), fixed.ptr - text.data());
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// --- xlsx and ods ---------------------------------------------------------------------------

QString cellText(const ixion::model_context& context, const ixion::abs_address_t& address) {
    try {
        const ixion::cell_access cell = context.get_cell_access(address);
        switch (cell.get_value_type()) {
        case ixion::cell_value_t::string:
            return fromUtf8(cell.get_string_value());
        case ixion::cell_value_t::numeric:
            return formatNumber(cell.get_numeric_value());
        case ixion::cell_value_t::boolean:
            return cell.get_boolean_value() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ixion::cell_value_t::error:
            return fromUtf8(ixion::get_formula_error_name(cell.get_error_value()));
        default:
            return {};
        }
    } catch (const std::exception&) {
        // A formula saved without its result reads as an empty cell.
        return {};
    }
}

// One line per row from A1 to the last used row and column, the cells separated by TAB.
QStringList sheetLines(const orcus::spreadsheet::document& document,
                       orcus::spreadsheet::sheet_t index) {
    QStringList lines;
    const orcus::spreadsheet::sheet* sheet = document.get_sheet(index);
    if (!sheet)
        return lines;
    const ixion::abs_range_t used = sheet->get_data_range();
    if (!used.valid())
        return lines;
    const ixion::model_context& context = document.get_model_context();
    for (ixion::row_t row = 0; row <= used.last.row; ++row) {
        QStringList cells;
        for (ixion::col_t column = 0; column <= used.last.column; ++column)
            cells.append(cellText(context, ixion::abs_address_t(index, row, column)));
        lines.append(cells.join(u'\t'));
    }
    return lines;
}

// An ods file keeps the sheet that was shown last in settings.xml, which the model does not
// read: the first view's "ActiveTable" names it.
QString odsActiveTableName(const QByteArray& bytes) {
    std::vector<unsigned char> settings;
    try {
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                              static_cast<std::size_t>(bytes.size()));
        orcus::zip_archive archive(&stream);
        archive.load();
        if (!archive.read_file_entry("settings.xml", settings))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    const QString configNamespace =
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
    QXmlStreamReader xml(QByteArray(reinterpret_cast<const char*>(settings.data()),
                                    static_cast<qsizetype>(settings.size())));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.namespaceUri() == configNamespace && xml.name() == u"config-item" &&
            xml.attributes().value(configNamespace, QStringLiteral("name")) == u"ActiveTable")
            return xml.readElementText();
    }
    return {};
}

// The sheet the workbook was saved with in front; the first one when it names none.
orcus::spreadsheet::sheet_t activeSheet(const orcus::spreadsheet::document& document,
                                        const orcus::spreadsheet::view& view,
                                        orcus::format_t format, const QByteArray& bytes) {
    const orcus::spreadsheet::sheet_t index =
        format == orcus::format_t::ods
            ? document.get_sheet_index(odsActiveTableName(bytes).toStdString())
            : view.get_active_sheet();
    if (index < 0 || static_cast<std::size_t>(index) >= document.get_sheet_count())
        return 0;
    return index;
}

std::optional<QStringList> readOrcusWorkbook(const QByteArray& bytes) {
    const std::string_view stream(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    try {
        const orcus::format_t format =
            orcus::detect(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
        if (format != orcus::format_t::xlsx && format != orcus::format_t::ods)
            return std::nullopt;
        orcus::spreadsheet::document document(kSheetSize);
        orcus::spreadsheet::view view(document);
        orcus::spreadsheet::import_factory factory(document, view);
        if (format == orcus::format_t::xlsx) {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(stream);
        } else {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(stream);
        }
        if (document.get_sheet_count() == 0)
            return std::nullopt;
        return sheetLines(document, activeSheet(document, view, format, bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// --- xls ------------------------------------------------------------------------------------

struct XlsCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using XlsHandle = std::unique_ptr<const void, XlsCloser>;

QString xlsCellText(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return formatNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:     // "YYYY-MM-DD"
    case FREEXL_CELL_DATETIME: // "YYYY-MM-DD HH:MM:SS"
    case FREEXL_CELL_TIME:     // "HH:MM:SS"
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    default:
        return {};
    }
}

// FreeXL does not tell which sheet was shown last (its "active worksheet" is only the one it
// reads from), so an xls workbook gives its first worksheet.
std::optional<QStringList> readXlsWorkbook(const QString& fileName) {
    const void* opened = nullptr;
    const int status = freexl_open(QFile::encodeName(fileName).constData(), &opened);
    const XlsHandle handle(opened);
    if (status != FREEXL_OK || !handle)
        return std::nullopt;
    unsigned int info = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK ||
        info == FREEXL_BIFF_OBFUSCATED)
        return std::nullopt;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return std::nullopt;
    if (freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK)
        return std::nullopt;
    // Despite the library's notes these are counts, not the last indexes.
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
        return std::nullopt;

    QStringList lines;
    for (unsigned int row = 0; row < rows; ++row) {
        QStringList cells;
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK)
                return std::nullopt;
            cells.append(xlsCellText(value));
        }
        lines.append(cells.join(u'\t'));
    }
    return lines;
}

// --- the steps ------------------------------------------------------------------------------

std::optional<QStringList> readCsvLines(const QString& fileName) {
    const std::optional<SourceLines> source = TextLines::readFile(fileName);
    if (!source)
        return std::nullopt;
    QStringList lines = source->toStringList();
    for (QString& line : lines)
        line.replace(u',', u'\t');
    return lines;
}

// The active sheet of a workbook of any format that is read here, told apart by content.
std::optional<QStringList> readWorkbookLines(const QString& fileName) {
    const std::optional<QByteArray> bytes = TextLines::readBytes(fileName);
    if (!bytes)
        return std::nullopt;
    const QByteArrayView signature(kCompoundFileSignature.data(), kCompoundFileSignature.size());
    if (bytes->startsWith(signature))
        return readXlsWorkbook(fileName);
    return readOrcusWorkbook(*bytes);
}

// True when nothing is in the way or the user agreed to replace the existing file.
bool mayWriteTarget(const QString& target, const OverwriteQuestion& confirmOverwrite) {
    const QFileInfo info(target);
    if (!info.exists() || info.isDir())
        return true;
    return confirmOverwrite && confirmOverwrite(overwriteQuestion(target));
}

bool writeLines(const QString& target, const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    const std::optional<QByteArray> bytes = encodeToCodePage(text, kAnsiCodePage);
    return bytes && writeFileAtomically(target, *bytes);
}

} // namespace

QString targetName(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".IIF");
}

Result convert(const QString& fileName, const OverwriteQuestion& confirmOverwrite) {
    const QString target = targetName(fileName);
    const std::optional<QStringList> lines =
        isCsvFile(fileName) ? readCsvLines(fileName) : readWorkbookLines(fileName);
    if (!lines)
        return failed();
    if (!mayWriteTarget(target, confirmOverwrite))
        return {Outcome::Declined, {}};
    if (!writeLines(target, *lines))
        return failed();
    return {Outcome::Created, QString::fromLatin1(kCreatedMessage).arg(target)};
}

} // namespace SpreadsheetToIIF

} // namespace kelvrik

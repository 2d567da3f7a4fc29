#include "poppler_engine.h"

#include "diagnostic_trace.h"
#include "raw_piece_builder.h"

#include <QFile>
#include <QFileInfo>

#include <poppler-document.h>
#include <poppler-page.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>

using namespace RawPieceBuilder;

namespace {

void engineMessage(const std::string& message, void*) {
    try {
        DiagnosticTrace::write(QStringLiteral("Poppler: ") + QString::fromStdString(message));
    } catch (...) {
        // Poppler calls this from its own code; nothing may unwind into it.
    }
}

QString toQString(const poppler::ustring& text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()),
                              static_cast<qsizetype>(text.size()));
}

// A page size in pixels; a size that comes out 0 counts as very large.
int pageSizeInPixels(double points) {
    const int pixels = roundToPixels(points);
    return pixels == 0 ? 10000 : pixels;
}

void unlock(poppler::document& document, const PasswordCallback& askPassword) {
    const std::optional<QString> password = askPassword ? askPassword() : std::nullopt;
    if (!password || password->isEmpty())
        throw PDFReadError(PDFReadError::Kind::PasswordRequired);
    const std::string utf8 = password->toStdString();
    const bool stillLocked = document.unlock(utf8, utf8);
    if (stillLocked)
        throw PDFReadError(PDFReadError::Kind::WrongPassword);
}

std::vector<WordBox> wordsOf(const poppler::page& page) {
    std::vector<WordBox> words;
    for (const poppler::text_box& box : page.text_list()) {
        const poppler::rectf r = box.bbox();
        words.push_back(WordBox{toQString(box.text()), r.left(), r.top(), r.right(), r.bottom(),
                                box.rotation(), box.has_space_after()});
    }
    return words;
}

// The corners of a phrase's box, turned from top-down into bottom-up page points.
BlockCorners cornersOf(const WordBox& phrase, double pageHeightPoints) {
    const double top = pageHeightPoints - phrase.top;
    const double bottom = pageHeightPoints - phrase.bottom;
    return {phrase.left, top, phrase.right, top, phrase.right, bottom, phrase.left, bottom};
}

void traceSkippedRotation(const QString& text) {
    if (DiagnosticTrace::isActive())
        DiagnosticTrace::write(text +
                               QStringLiteral(" - skipped, text orientation is not default"));
}

RawPage readPage(const poppler::page& page, int number) {
    const poppler::rectf box = page.page_rect();
    const bool turned = page.orientation() == poppler::page::landscape ||
                        page.orientation() == poppler::page::seascape;
    const double widthPoints = turned ? box.height() : box.width();
    const double heightPoints = turned ? box.width() : box.height();

    RawPage raw;
    raw.number = number;
    raw.height = pageSizeInPixels(heightPoints);
    raw.width = pageSizeInPixels(widthPoints);
    for (const WordBox& phrase : joinPhrases(wordsOf(page))) {
        std::optional<RawPiece> piece =
            pieceFromBlock(phrase.text, cornersOf(phrase, heightPoints), raw.width, raw.height);
        if (!piece)
            continue;
        if (phrase.rotation != 0) {
            traceSkippedRotation(piece->text);
            continue;
        }
        raw.chars.push_back(std::move(*piece));
    }
    return raw;
}

} // namespace

std::vector<RawPage> PopplerEngine::parse(const QString& fileName,
                                          const PasswordCallback& askPassword) {
    if (!QFileInfo::exists(fileName))
        return {};
    poppler::set_debug_error_function(engineMessage, nullptr);

    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(fileName).toStdString()));
    if (!document)
        throw PDFReadError(PDFReadError::Kind::CannotOpen);
    if (document->is_locked())
        unlock(*document, askPassword);

    std::vector<RawPage> pages;
    try {
        const int pageCount = document->pages();
        for (int number = 1; number <= pageCount; ++number) {
            const std::unique_ptr<poppler::page> page(document->create_page(number - 1));
            if (!page)
                continue;
            pages.push_back(readPage(*page, number));
            if (number == 1)
                pages.back().fileName = fileName;
        }
    } catch (const std::exception& error) {
        engineMessage(error.what(), nullptr);
        throw PDFReadError(PDFReadError::Kind::Damaged);
    }
    return pages;
}

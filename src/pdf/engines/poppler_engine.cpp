#include "poppler_engine.h"

#include "poppler_module.h"

#include "diagnostic_trace.h"
#include "page_renderer.h"
#include "raw_piece_builder.h"
#include "vector_registers.h"

#include <QFile>
#include <QFileInfo>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace kelvrik {

using namespace RawPieceBuilder;

namespace {

// Poppler reports its errors through one function for the whole process, without saying which
// document they are about; they come on the thread that called into Poppler. So the sink of the
// reading running on this thread is noted here while it runs, and the messages of a page drawn
// for the screen go nowhere.
thread_local const DiagnosticTrace::Sink* t_readingTrace = nullptr;

class ReadingTrace {
public:
    explicit ReadingTrace(const DiagnosticTrace::Sink& trace) : m_previous(t_readingTrace) {
        t_readingTrace = &trace;
    }
    ~ReadingTrace() { t_readingTrace = m_previous; }
    ReadingTrace(const ReadingTrace&) = delete;
    ReadingTrace& operator=(const ReadingTrace&) = delete;

private:
    const DiagnosticTrace::Sink* m_previous;
};

void engineMessage(const std::string& message, void*) {
    if (!t_readingTrace)
        return;
    try {
        DiagnosticTrace::write(*t_readingTrace,
                               QStringLiteral("Poppler: ") + QString::fromStdString(message));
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
    clearVectorRegisterMarks();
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

void traceSkippedRotation(const DiagnosticTrace::Sink& trace, const QString& text) {
    if (DiagnosticTrace::isActive(trace))
        DiagnosticTrace::write(
            trace, text + QStringLiteral(" - skipped, text orientation is not default"));
}

// The page's size in points after its /Rotate: its crop box, turned for a page shown turned a
// quarter.
QSizeF turnedSize(const poppler::page& page) {
    const poppler::rectf box = page.page_rect();
    const bool turned = page.orientation() == poppler::page::landscape ||
                        page.orientation() == poppler::page::seascape;
    return turned ? QSizeF(box.height(), box.width()) : QSizeF(box.width(), box.height());
}

RawPage readPage(const DiagnosticTrace::Sink& trace, const poppler::page& page, int number) {
    const QSizeF points = turnedSize(page);

    RawPage raw;
    raw.number = number;
    raw.height = pageSizeInPixels(points.height());
    raw.width = pageSizeInPixels(points.width());
    for (const WordBox& phrase : joinPhrases(wordsOf(page))) {
        std::optional<RawPiece> piece =
            pieceFromBlock(phrase.text, cornersOf(phrase, points.height()), raw.width, raw.height);
        if (!piece)
            continue;
        if (phrase.rotation != 0) {
            traceSkippedRotation(trace, piece->text);
            continue;
        }
        raw.chars.push_back(std::move(*piece));
    }
    return raw;
}

// Loads the file and unlocks it when it is encrypted.
std::unique_ptr<poppler::document> loadDocument(const QString& fileName,
                                                const PasswordCallback& askPassword) {
    poppler::set_debug_error_function(engineMessage, nullptr);
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(fileName).toStdString()));
    if (!document)
        throw PDFReadError(PDFReadError::Kind::CannotOpen);
    if (document->is_locked())
        unlock(*document, askPassword);
    return document;
}

class PopplerPageRenderer final : public PageRenderer {
public:
    PopplerPageRenderer(const QString& fileName, const PasswordCallback& askPassword)
        : m_document(loadDocument(fileName, askPassword)), m_pageCount(m_document->pages()) {
        m_renderer.set_paper_color(0xffffffff);
        m_renderer.set_image_format(poppler::image::format_argb32);
        // No glyph hinting: hinted glyphs move to the pixel grid, away from the places the
        // text reader reports.
        m_renderer.set_render_hints(poppler::page_renderer::antialiasing |
                                    poppler::page_renderer::text_antialiasing);
    }

    int pageCount() const override { return m_pageCount; }

    QSizeF pageSize(int pageIndex) const override {
        const std::unique_ptr<poppler::page> page = loadPage(pageIndex);
        return page ? turnedSize(*page) : QSizeF();
    }

private:
    std::unique_ptr<poppler::page> loadPage(int pageIndex) const {
        if (pageIndex < 0 || pageIndex >= m_pageCount)
            return nullptr;
        try {
            return std::unique_ptr<poppler::page>(m_document->create_page(pageIndex));
        } catch (const std::exception& error) {
            engineMessage(error.what(), nullptr);
            return nullptr;
        }
    }

    bool draw(int pageIndex, double dotsPerInch, PageImage& image) const override {
        const std::unique_ptr<poppler::page> page = loadPage(pageIndex);
        if (!page)
            return false;
        try {
            // The slice fixes the image size to the one asked for; its origin is the top-left
            // corner of the turned crop box, where the text boxes are measured from.
            const poppler::image drawn = m_renderer.render_page(
                page.get(), dotsPerInch, dotsPerInch, 0, 0, image.width, image.height);
            if (!drawn.is_valid() || drawn.format() != poppler::image::format_argb32 ||
                drawn.width() != image.width || drawn.height() != image.height ||
                drawn.bytes_per_row() < image.bytesPerLine)
                return false;
            // Poppler's ARGB32 holds blue, green, red and alpha bytes, as Splash writes them.
            const auto rowBytes = std::size_t(image.bytesPerLine);
            for (int row = 0; row < image.height; ++row) {
                std::memcpy(image.pixels.data() + qsizetype(row) * image.bytesPerLine,
                            drawn.const_data() + qsizetype(row) * drawn.bytes_per_row(), rowBytes);
            }
            return true;
        } catch (const std::exception& error) {
            engineMessage(error.what(), nullptr);
            return false;
        }
    }

    std::unique_ptr<poppler::document> m_document;
    int m_pageCount;
    poppler::page_renderer m_renderer;
};

class PopplerPageSource final : public PDFPageSource {
public:
    PopplerPageSource(const DiagnosticTrace::Sink& trace, const QString& fileName,
                      std::unique_ptr<poppler::document> document, int pageCount)
        : m_trace(trace), m_fileName(fileName), m_document(std::move(document)),
          m_pageCount(pageCount) {}

    int pageCount() const override { return m_pageCount; }

    std::optional<RawPage> read(int number) override {
        const ReadingTrace reading(m_trace);
        try {
            const std::unique_ptr<poppler::page> page(m_document->create_page(number - 1));
            if (!page)
                return std::nullopt;
            RawPage raw = readPage(m_trace, *page, number);
            if (number == 1)
                raw.fileName = m_fileName;
            return raw;
        } catch (const std::exception& error) {
            engineMessage(error.what(), nullptr);
            throw PDFReadError(PDFReadError::Kind::Damaged);
        }
    }

private:
    const DiagnosticTrace::Sink& m_trace;
    QString m_fileName;
    std::unique_ptr<poppler::document> m_document;
    int m_pageCount;
};

} // namespace

std::unique_ptr<PDFPageSource> PopplerEngine::open(const DiagnosticTrace::Sink& trace,
                                                   const QString& fileName,
                                                   const PasswordCallback& askPassword) {
    if (!QFileInfo::exists(fileName))
        return nullptr;
    const ReadingTrace reading(trace);
    std::unique_ptr<poppler::document> document = loadDocument(fileName, askPassword);
    int pageCount = 0;
    try {
        pageCount = document->pages();
    } catch (const std::exception& error) {
        engineMessage(error.what(), nullptr);
        throw PDFReadError(PDFReadError::Kind::Damaged);
    }
    return std::make_unique<PopplerPageSource>(trace, fileName, std::move(document), pageCount);
}

std::unique_ptr<PageRenderer> openPopplerPageRenderer(const QString& fileName,
                                                      const PasswordCallback& askPassword) {
    return std::make_unique<PopplerPageRenderer>(fileName, askPassword);
}

const PopplerModule& popplerFunctions() {
    static const PopplerModule functions{
        []() -> std::unique_ptr<PDFEngine> { return std::make_unique<PopplerEngine>(); },
        &openPopplerPageRenderer};
    return functions;
}

} // namespace kelvrik

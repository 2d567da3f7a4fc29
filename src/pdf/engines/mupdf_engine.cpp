#include "mupdf_engine.h"

#include "diagnostic_trace.h"
#include "page_renderer.h"
#include "raw_piece_builder.h"
#include "vector_registers.h"

#include <QFile>
#include <QFileInfo>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvrik {

using namespace RawPieceBuilder;

namespace {

// MuPDF's warning and error callback; `trace` is the reading's sink, or nullptr where nobody
// listens (a page drawn for the screen).
void engineMessage(void* trace, const char* message) noexcept {
    if (!trace)
        return;
    try {
        DiagnosticTrace::write(*static_cast<const DiagnosticTrace::Sink*>(trace),
                               QStringLiteral("MuPDF: ") + QString::fromUtf8(message));
    } catch (...) {
        // A failing trace must not unwind through MuPDF's C frames.
    }
}

struct ContextDeleter {
    void operator()(fz_context* ctx) const { fz_drop_context(ctx); }
};
using ContextPtr = std::unique_ptr<fz_context, ContextDeleter>;

template <typename T, void (*drop)(fz_context*, T*)> struct Dropper {
    fz_context* ctx;
    void operator()(T* object) const { drop(ctx, object); }
};
using DocumentPtr = std::unique_ptr<pdf_document, Dropper<pdf_document, pdf_drop_document>>;
using PagePtr = std::unique_ptr<fz_page, Dropper<fz_page, fz_drop_page>>;
using TextPagePtr = std::unique_ptr<fz_stext_page, Dropper<fz_stext_page, fz_drop_stext_page>>;
using PixmapPtr = std::unique_ptr<fz_pixmap, Dropper<fz_pixmap, fz_drop_pixmap>>;
using DevicePtr = std::unique_ptr<fz_device, Dropper<fz_device, fz_drop_device>>;

// Runs one MuPDF call and turns a MuPDF error into a PDFReadError of the given kind. MuPDF
// leaves a failing call with longjmp, so the call must not own anything that needs destroying.
template <typename Call> auto guarded(fz_context* ctx, PDFReadError::Kind kind, Call call) {
    decltype(call()) result{};
    fz_var(result);
    bool failed = false;
    fz_try(ctx) {
        result = call();
    }
    fz_catch(ctx) {
        failed = true;
    }
    if (failed)
        throw PDFReadError(kind);
    return result;
}

QString charText(int code) {
    if (code < 0 || code > 0x10FFFF)
        return {};
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

// Share of the type size above and below the baseline that a character's box covers.
constexpr float kAscent = 0.75f;
constexpr float kDescent = 0.2f;

// A character's box: its horizontal extent as MuPDF reports it, and vertically the type size
// around the baseline. MuPDF's own boxes reach from the font's ascender to its descender, some
// 1.4 times the type size, so the boxes of consecutive lines of a tightly set statement would
// overlap and the lines would read as one row.
// Some producers set a tiny type size and scale it up with the text matrix; MuPDF then reports
// the tiny size. Where the size is far below what the character's own box implies, the size is
// taken from the box.
constexpr float kBoxPerTypeSize = 1.4f;
constexpr float kLeastSizeShareOfBox = 0.5f;

fz_rect typeSizeBox(const fz_stext_char& c) {
    fz_rect box = fz_rect_from_quad(c.quad);
    if (c.size <= 0 || c.quad.ul.y != c.quad.ur.y)
        return box; // turned text keeps its box
    const float boxSize = (box.y1 - box.y0) / kBoxPerTypeSize;
    const float size = c.size < kLeastSizeShareOfBox * boxSize ? boxSize : c.size;
    box.y0 = c.origin.y - kAscent * size;
    box.y1 = c.origin.y + kDescent * size;
    return box;
}

// The lines of a structured-text page as runs, in points measured from the page's top-left
// corner horizontally and from its bottom edge upwards.
std::vector<TextRun> readRuns(const fz_stext_page& page, const fz_rect& bounds) {
    const auto toRect = [&](const fz_rect& r) {
        return RawRect{bounds.y1 - r.y0, r.x0 - bounds.x0, bounds.y1 - r.y1, r.x1 - bounds.x0};
    };
    std::vector<TextRun> runs;
    for (const fz_stext_block* block = page.first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            TextRun run;
            fz_rect lineBox = fz_empty_rect;
            for (const fz_stext_char* c = line->first_char; c; c = c->next) {
                const fz_rect box = typeSizeBox(*c);
                lineBox = fz_union_rect(lineBox, box);
                RunChar runChar{charText(c->c), toRect(box)};
                run.text += runChar.text;
                run.chars.push_back(std::move(runChar));
            }
            run.rect = toRect(fz_is_empty_rect(lineBox) ? line->bbox : lineBox);
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

// The pieces of one page: one per run, sorted by position, runs split at wide gaps.
std::vector<RawPiece> piecesOf(const std::vector<TextRun>& runs, int pageHeight) {
    std::vector<std::pair<RawPiece, const TextRun*>> found;
    for (const TextRun& run : runs) {
        if (std::optional<RawPiece> piece = pieceFromRun(run, pageHeight))
            found.emplace_back(std::move(*piece), &run);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const RawPiece& p = a.first;
        const RawPiece& q = b.first;
        return p.top != q.top ? p.top < q.top : p.left < q.left;
    });
    std::vector<RawPiece> pieces;
    for (const auto& [piece, run] : found) {
        for (RawPiece& split : splitAtWideGaps(piece, run->chars))
            pieces.push_back(std::move(split));
    }
    return pieces;
}

void authenticate(fz_context* ctx, fz_document* document, const PasswordCallback& askPassword) {
    const std::optional<QString> password = askPassword ? askPassword() : std::nullopt;
    if (!password || password->isEmpty())
        throw PDFReadError(PDFReadError::Kind::PasswordRequired);
    const QByteArray utf8 = password->toUtf8();
    const int accepted = guarded(ctx, PDFReadError::Kind::CannotOpen, [&] {
        return fz_authenticate_password(ctx, document, utf8.constData());
    });
    if (!accepted)
        throw PDFReadError(PDFReadError::Kind::WrongPassword);
}

RawPage readPage(fz_context* ctx, fz_document* document, int number) {
    constexpr auto damaged = PDFReadError::Kind::Damaged;
    clearVectorRegisterMarks();
    const PagePtr page(
        guarded(ctx, damaged, [&] { return fz_load_page(ctx, document, number - 1); }), {ctx});
    const fz_rect bounds = guarded(ctx, damaged, [&] { return fz_bound_page(ctx, page.get()); });
    RawPage raw;
    raw.number = number;
    raw.height = roundToPixels(bounds.y1 - bounds.y0);
    raw.width = roundToPixels(bounds.x1 - bounds.x0);

    fz_stext_options options{};
    const TextPagePtr text(
        guarded(ctx, damaged,
                [&] { return fz_new_stext_page_from_page(ctx, page.get(), &options); }),
        {ctx});
    raw.chars = piecesOf(readRuns(*text, bounds), raw.height);
    return raw;
}

// A context of its own for one file: MuPDF's contexts are not shared between threads. Its
// warnings and errors go to `trace` (none: nowhere), which must outlive the context.
ContextPtr newContext(const DiagnosticTrace::Sink* trace) {
    ContextPtr context(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
    if (!context)
        throw PDFReadError(PDFReadError::Kind::CannotOpen);
    void* user = const_cast<DiagnosticTrace::Sink*>(trace);
    fz_set_warning_callback(context.get(), engineMessage, user);
    fz_set_error_callback(context.get(), engineMessage, user);
    return context;
}

// Opens the file and unlocks it when it is encrypted.
DocumentPtr openDocument(fz_context* ctx, const QString& fileName,
                         const PasswordCallback& askPassword) {
    const QByteArray path = QFile::encodeName(fileName);
    DocumentPtr document(guarded(ctx, PDFReadError::Kind::CannotOpen,
                                 [&] { return pdf_open_document(ctx, path.constData()); }),
                         {ctx});
    fz_document* doc = &document->super;
    if (guarded(ctx, PDFReadError::Kind::CannotOpen, [&] { return fz_needs_password(ctx, doc); }))
        authenticate(ctx, doc, askPassword);
    return document;
}

int countPages(fz_context* ctx, fz_document* document) {
    return guarded(ctx, PDFReadError::Kind::Damaged, [&] { return fz_count_pages(ctx, document); });
}

class MuPDFPageRenderer final : public PageRenderer {
public:
    MuPDFPageRenderer(const QString& fileName, const PasswordCallback& askPassword)
        : m_context(newContext(nullptr)),
          m_document(openDocument(m_context.get(), fileName, askPassword)),
          m_pageCount(countPages(m_context.get(), document())) {}

    int pageCount() const override { return m_pageCount; }

    QSizeF pageSize(int pageIndex) const override {
        const std::optional<fz_rect> bounds = pageBounds(pageIndex);
        if (!bounds)
            return {};
        return {bounds->x1 - bounds->x0, bounds->y1 - bounds->y0};
    }

private:
    fz_document* document() const { return &m_document->super; }

    PagePtr loadPage(int pageIndex) const {
        fz_context* ctx = m_context.get();
        if (pageIndex < 0 || pageIndex >= m_pageCount)
            return PagePtr(nullptr, {ctx});
        return PagePtr(guarded(ctx, PDFReadError::Kind::Damaged,
                               [&] { return fz_load_page(ctx, document(), pageIndex); }),
                       {ctx});
    }

    // The page's box as the text reader bounds it; nothing when the page cannot be loaded.
    std::optional<fz_rect> pageBounds(int pageIndex) const {
        fz_context* ctx = m_context.get();
        try {
            const PagePtr page = loadPage(pageIndex);
            if (!page)
                return std::nullopt;
            return guarded(ctx, PDFReadError::Kind::Damaged,
                           [&] { return fz_bound_page(ctx, page.get()); });
        } catch (const PDFReadError&) {
            return std::nullopt;
        }
    }

    bool draw(int pageIndex, double dotsPerInch, PageImage& image) const override {
        fz_context* ctx = m_context.get();
        constexpr auto damaged = PDFReadError::Kind::Damaged;
        try {
            const PagePtr page = loadPage(pageIndex);
            if (!page)
                return false;
            const fz_rect bounds =
                guarded(ctx, damaged, [&] { return fz_bound_page(ctx, page.get()); });
            // The reader measures from the top-left corner of these bounds.
            const float scale = float(dotsPerInch / 72);
            const fz_matrix ctm =
                fz_concat(fz_translate(-bounds.x0, -bounds.y0), fz_scale(scale, scale));

            // Blue, green, red and alpha drawn straight into the image's bytes, on opaque white.
            const fz_irect area{0, 0, image.width, image.height};
            auto* samples = reinterpret_cast<unsigned char*>(image.pixels.data());
            const PixmapPtr pixmap(guarded(ctx, damaged,
                                           [&] {
                                               return fz_new_pixmap_with_bbox_and_data(
                                                   ctx, fz_device_bgr(ctx), area, nullptr, 1,
                                                   samples);
                                           }),
                                   {ctx});
            fz_pixmap* target = pixmap.get();
            guarded(ctx, damaged, [&] {
                fz_clear_pixmap_with_value(ctx, target, 0xff);
                return true;
            });
            const DevicePtr device(
                guarded(ctx, damaged, [&] { return fz_new_draw_device(ctx, fz_identity, target); }),
                {ctx});
            fz_device* drawing = device.get();
            guarded(ctx, damaged, [&] {
                fz_run_page(ctx, page.get(), drawing, ctm, nullptr);
                fz_close_device(ctx, drawing);
                return true;
            });
            return true;
        } catch (const PDFReadError&) {
            return false;
        }
    }

    ContextPtr m_context;
    DocumentPtr m_document;
    int m_pageCount;
};

// The file's context and document travel with the source: whichever thread reads uses them
// alone.
class MuPDFPageSource final : public PDFPageSource {
public:
    MuPDFPageSource(const DiagnosticTrace::Sink& trace, const QString& fileName,
                    const PasswordCallback& askPassword)
        : m_fileName(fileName), m_context(newContext(&trace)),
          m_document(openDocument(m_context.get(), fileName, askPassword)),
          m_pageCount(countPages(m_context.get(), &m_document->super)) {}

    int pageCount() const override { return m_pageCount; }

    std::optional<RawPage> read(int number) override {
        RawPage page = readPage(m_context.get(), &m_document->super, number);
        if (number == 1)
            page.fileName = m_fileName;
        return page;
    }

private:
    QString m_fileName;
    ContextPtr m_context;
    DocumentPtr m_document;
    int m_pageCount;
};

} // namespace

std::unique_ptr<PDFPageSource> MuPDFEngine::open(const DiagnosticTrace::Sink& trace,
                                                 const QString& fileName,
                                                 const PasswordCallback& askPassword) {
    if (!QFileInfo::exists(fileName))
        return nullptr;
    return std::make_unique<MuPDFPageSource>(trace, fileName, askPassword);
}

std::unique_ptr<PageRenderer> openMuPDFPageRenderer(const QString& fileName,
                                                    const PasswordCallback& askPassword) {
    return std::make_unique<MuPDFPageRenderer>(fileName, askPassword);
}

} // namespace kelvrik

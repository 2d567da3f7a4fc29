#pragma once

#include "pdf_engine.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>

namespace kelvrik {

// The pixels of one drawn page, top row first. Every pixel is one 32-bit value 0xAARRGGBB in the
// machine's byte order, what QImage::Format_ARGB32 expects, so a caller wraps the bytes without
// copying: QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height,
// bytesPerLine, QImage::Format_ARGB32). Every pixel is opaque, so Format_RGB32 and
// Format_ARGB32_Premultiplied read the same colours.
struct PageImage {
    int width = 0; // pixels
    int height = 0;
    int bytesPerLine = 0;
    QByteArray pixels;

    bool isNull() const { return pixels.isEmpty(); }
};

// A PDF file opened for drawing, kept open so that pages are drawn one at a time, when needed.
// Each renderer holds its own engine state; use one renderer from one thread at a time.
class PageRenderer {
public:
    virtual ~PageRenderer() = default;
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Opens the file with the engine PDFEngine::create(pdfLibrary) reads with: mupdfIndex()
    // selects MuPDF, every other value Poppler. An encrypted file asks askPassword once. Throws
    // PDFReadError as the text reading does, and CannotOpen for a missing file.
    static std::unique_ptr<PageRenderer> open(int pdfLibrary, const QString& fileName,
                                              const PasswordCallback& askPassword);

    virtual int pageCount() const = 0;

    // The size of page pageIndex (0-based) in PDF points after its /Rotate: the page the text
    // reader measures (its page pixels are points × 300 / 72). An invalid size when there is no
    // such page.
    virtual QSizeF pageSize(int pageIndex) const = 0;

    // Draws page pageIndex (0-based) on white at dotsPerInch. The image has the page's size in
    // points × dotsPerInch / 72, rounded, and its first pixel is the top-left corner of the page
    // the text reader measures: what the reader puts at pixel (x, y) of its 300 dpi page lies at
    // (x, y) × dotsPerInch / 300 here. A null image when the page does not exist, the
    // resolution is not positive, the image would be larger than kLargestImagePixels or the
    // engine fails.
    PageImage render(int pageIndex, double dotsPerInch) const;

    // Larger images come only from broken page sizes or absurd resolutions; refusing them keeps
    // such a request from taking all memory (Letter at 600 dpi is 34 million pixels).
    static constexpr qint64 kLargestImagePixels = qint64(1) << 26;

protected:
    PageRenderer() = default;

private:
    // Draws the page into image, whose size is set and whose pixels are allocated, with the
    // page's top-left corner at the first pixel. Each pixel is written as the bytes blue, green,
    // red, alpha (both engines draw so); render() puts them into the machine's byte order.
    // False when the engine fails.
    virtual bool draw(int pageIndex, double dotsPerInch, PageImage& image) const = 0;
};

} // namespace kelvrik

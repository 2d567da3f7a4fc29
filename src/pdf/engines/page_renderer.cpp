#include "page_renderer.h"

#include "mupdf_engine.h"
#include "poppler_module.h"

#include <QSize>
#include <QtEndian>

#include <cmath>
#include <new>
#include <optional>

namespace kelvrik {

namespace {

// The image size of a page of this many points at this resolution; nothing when the
// resolution is not positive or the image would be empty or too large.
std::optional<QSize> pixelSize(const QSizeF& points, double dotsPerInch) {
    if (!(dotsPerInch > 0) || !std::isfinite(dotsPerInch) || !points.isValid())
        return std::nullopt;
    const double width = std::round(points.width() * dotsPerInch / 72);
    const double height = std::round(points.height() * dotsPerInch / 72);
    if (!(width >= 1 && height >= 1) || width * height > double(PageRenderer::kLargestImagePixels))
        return std::nullopt;
    return QSize(int(width), int(height));
}

// The engines write blue, green, red, alpha bytes: on a little-endian machine that already is
// 0xAARRGGBB in memory order; elsewhere every pixel is turned round.
void toMachineByteOrder(PageImage& image) {
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        auto* pixel = reinterpret_cast<quint32*>(image.pixels.data());
        const qsizetype count = image.pixels.size() / qsizetype(sizeof(quint32));
        for (qsizetype i = 0; i < count; ++i)
            pixel[i] = qbswap(pixel[i]);
    }
}

} // namespace

std::unique_ptr<PageRenderer> PageRenderer::open(int pdfLibrary, const QString& fileName,
                                                 const PasswordCallback& askPassword) {
    if (pdfLibrary == PDFEngine::mupdfIndex())
        return openMuPDFPageRenderer(fileName, askPassword);
    const PopplerModule* poppler = popplerModule();
    if (!poppler)
        throw PDFReadError(PDFReadError::Kind::EngineMissing);
    return poppler->openRenderer(fileName, askPassword);
}

PageImage PageRenderer::render(int pageIndex, double dotsPerInch) const {
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::optional<QSize> size = pixelSize(pageSize(pageIndex), dotsPerInch);
    if (!size)
        return {};
    try {
        PageImage image;
        image.width = size->width();
        image.height = size->height();
        image.bytesPerLine = image.width * int(sizeof(quint32));
        image.pixels = QByteArray(qsizetype(image.bytesPerLine) * image.height, Qt::Uninitialized);
        if (!draw(pageIndex, dotsPerInch, image))
            return {};
        toMachineByteOrder(image);
        return image;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace kelvrik

/*
 * Paints translucent boxes over the pages of a statement and finds the row under a given point.
 * pagePicture and writePictures each open one renderer and hand it to pictureOf, which gets the
 * page from the engine, or a white one in its place, and lets paintMarks draw on top. Boxes are
 * kept in reader pixels and multiplied by dotsPerInch / 300 when they are drawn, while rowAt
 * compares in reader pixels directly. Pages count from 1 here, but the renderer and pageSizes are
 * indexed from 0.
 */
#include "statement_pictures.h"

#include "app_modules.h"

#include "page_renderer.h"
#include "parsed_transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPen>

#include <memory>

namespace kelvrik {

namespace {

using StatementPictures::Kind;

// The reader's page pixels are 300 dots per inch.
constexpr double kReaderDotsPerInch = 300;

// At 150 dots per inch the scale is 0.5, so a box 600 reader pixels from the left and 200 wide
// lands at 300 and is 100 wide.
QRectF rectOf(const PageBox& box, double scale) {
    return {box.left * scale, box.top * scale, box.width * scale, box.height * scale};
}

// A box a little larger than the text, so that the outline does not cross the letters.
QRectF padded(const QRectF& r, double by) {
    // Callers scale the box first, so the margin is in picture pixels and does not shrink with the
    // page: with 1.5, a width of 10 becomes 13.
    return r.adjusted(-by, -by, by, by);
}

void drawBox(QPainter& painter, const QRectF& r, const QColor& colour, int fillAlpha,
             Qt::PenStyle style, double width) {
    // Only this copy gets the alpha (0 to 255); the outline keeps the full colour, so a faint box
    // still has a clear edge.
    QColor fill = colour;
    fill.setAlpha(fillAlpha);
    QPen pen(colour, width, style);
    // A cosmetic pen keeps its width in device pixels whatever transform the caller's painter
    // carries.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRect(r);
}

void drawBoxes(QPainter& painter, const std::vector<PageBox>& boxes, int page, double scale,
               Kind kind, int fillAlpha, double width) {
    for (const PageBox& box : boxes) {
        if (box.page == page)
            drawBox(painter, padded(rectOf(box, scale), 1.5), StatementPictures::colourOf(kind),
                    fillAlpha, Qt::SolidLine, width);
    }
}

// A white page of the reader's size: an element dump has nothing to draw.
QImage blankPage(const ConversionSession::CheckedStatement& statement, int page, double scale) {
    // Page 0 wraps round to a huge index, so the single comparison below turns away pages under 1
    // as well as those past the end.
    const std::size_t index = std::size_t(page - 1);
    if (index >= statement.marks.pageSizes.size())
        return {};
    const auto& size = statement.marks.pageSizes[index];
    // Fractions are cut off: a page 2551 reader pixels wide at scale 0.5 gives 1275 pixels.
    QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

// Falls back to the white page both without a renderer and when the engine returns no picture for
// this page, so the boxes can still be shown.
QImage drawnPage(PageRenderer* renderer, const ConversionSession::CheckedStatement& statement,
                 int page, double dotsPerInch) {
    if (renderer) {
        QImage drawn = StatementPictures::imageOf(renderer->render(page - 1, dotsPerInch));
        if (!drawn.isNull())
            return drawn;
    }
    return blankPage(statement, page, dotsPerInch / kReaderDotsPerInch);
}

QImage pictureOf(PageRenderer* renderer, const ConversionSession::CheckedStatement& statement,
                 int page, double dotsPerInch, const StatementPictures::RowLook& look) {
    QImage image = drawnPage(renderer, statement, page, dotsPerInch);
    // A painter cannot work on a null image; the caller gets the null image and decides what it
    // means.
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    StatementPictures::paintMarks(painter, dotsPerInch / kReaderDotsPerInch, page, statement, look);
    return image;
}

} // namespace

// Null is an ordinary result here and leads to white pages. The callback supplies no text instead
// of asking the user, and a PDFReadError ends as null too; other exceptions reach the caller.
std::unique_ptr<PageRenderer>
StatementPictures::openRenderer(const ConversionSession::CheckedStatement& statement) {
    if (!statement.filePath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return nullptr;
    try {
        return PageRenderer::open(statement.engine, statement.filePath,
                                  [] { return std::optional<QString>(); });
    } catch (const PDFReadError&) {
        return nullptr;
    }
}

// The line length comes from the engine's own bytesPerLine, not from the width, so padding at the
// end of a line does not skew the picture.
QImage StatementPictures::imageOf(const PageImage& drawn) {
    if (drawn.isNull())
        return {};
    // The pixels are copied: the picture outlives the engine's buffer.
    return QImage(reinterpret_cast<const uchar*>(drawn.pixels.constData()), drawn.width,
                  drawn.height, drawn.bytesPerLine, QImage::Format_ARGB32)
        .convertToFormat(QImage::Format_RGB32);
}

QColor StatementPictures::colourOf(Kind kind) {
    switch (kind) {
    case Kind::Row:
        return {0x1e, 0x64, 0xc8};
    case Kind::Caption:
        return {0x8e, 0x44, 0xad};
    case Kind::CheckFigure:
        return {0x1a, 0x98, 0x50};
    case Kind::LikelyMiss:
        return {0xd7, 0x19, 0x1c};
    // Selected shares the final return, which also gives the function a result for a value outside
    // the enum.
    case Kind::Selected:
        break;
    }
    return {0xff, 0x8c, 0x00};
}

// The order of drawing decides what stays visible where boxes overlap: captions and check figures
// lie lowest, then the rows, then the likely misses, and the selected row on top.
void StatementPictures::paintMarks(QPainter& painter, double scale, int page,
                                   const ConversionSession::CheckedStatement& statement,
                                   const RowLook& look) {
    drawBoxes(painter, statement.marks.captions, page, scale, Kind::Caption, 40, 1.5);
    drawBoxes(painter, statement.marks.checkFigures, page, scale, Kind::CheckFigure, 40, 1.5);
    const ParsedTransaction* selected = nullptr;
    for (const ParsedTransaction* t : statement.rows) {
        // The selected row is held back and drawn last. A selected pointer that is not among the
        // statement's rows draws nothing.
        if (t == look.selected) {
            selected = t;
            continue;
        }
        // An empty isChecked means that every row counts as checked; calling an empty
        // std::function would throw.
        const bool checked = !look.isChecked || look.isChecked(t);
        for (const SourceBox& source : t->sourceBoxes()) {
            if (source.box.page == page)
                drawBox(painter, padded(rectOf(source.box, scale), 1.5), colourOf(Kind::Row),
                        checked ? 60 : 15, checked ? Qt::SolidLine : Qt::DotLine, 1.2);
        }
    }
    drawBoxes(painter, statement.marks.likelyMisses, page, scale, Kind::LikelyMiss, 70, 2.5);
    if (selected) {
        for (const SourceBox& source : selected->sourceBoxes()) {
            if (source.box.page == page)
                drawBox(painter, padded(rectOf(source.box, scale), 3), colourOf(Kind::Selected), 90,
                        Qt::SolidLine, 3);
        }
    }
}

// The right and bottom edges are exclusive: a box at left 100 with width 50 takes x from 100 to
// 149. The margin added in drawing does not count, and where boxes overlap the first row in the
// statement's order wins.
ParsedTransaction* StatementPictures::rowAt(const ConversionSession::CheckedStatement& statement,
                                            int page, int x, int y) {
    for (ParsedTransaction* t : statement.rows) {
        for (const SourceBox& source : t->sourceBoxes()) {
            const PageBox& b = source.box;
            if (b.page == page && x >= b.left && x < b.left + b.width && y >= b.top &&
                y < b.top + b.height)
                return t;
        }
    }
    return nullptr;
}

// The file is opened anew for each call and closed on return.
QImage StatementPictures::pagePicture(const ConversionSession::CheckedStatement& statement,
                                      int page, double dotsPerInch, const RowLook& look) {
    const std::unique_ptr<PageRenderer> renderer = StatementPictures::openRenderer(statement);
    return pictureOf(renderer.get(), statement, page, dotsPerInch, look);
}

// Stops at the first failure and leaves the pictures already written in the folder. error is set
// only on failure, and a statement without page sizes succeeds with no pictures.
bool StatementPictures::writePictures(const ConversionSession::CheckedStatement& statement,
                                      const QString& folder, QString& error) {
    constexpr double kPictureDotsPerInch = 100;
    if (!QDir().mkpath(folder)) {
        error = folder + QStringLiteral(": cannot create the folder");
        return false;
    }
    const std::unique_ptr<PageRenderer> renderer = StatementPictures::openRenderer(statement);
    // Only the last suffix is dropped: page 2 of "a.b.pdf" becomes "a.b-2.png".
    const QString name = QFileInfo(statement.fileName).completeBaseName();
    const int pages = int(statement.marks.pageSizes.size());
    for (int page = 1; page <= pages; ++page) {
        // The empty look draws all rows as checked and none as selected.
        const QImage picture = pictureOf(renderer.get(), statement, page, kPictureDotsPerInch, {});
        const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(page));
        if (picture.isNull() || !picture.save(file, "PNG")) {
            error = file + QStringLiteral(": cannot write the picture");
            return false;
        }
    }
    return true;
}

// The table is built on the first call and lives until the process ends, so callers may keep the
// reference.
const PicturesModule& picturesFunctions() {
    static const PicturesModule functions{&StatementPictures::writePictures};
    return functions;
}

} // namespace kelvrik

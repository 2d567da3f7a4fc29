#pragma once

#include "conversion_session.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace kelvrik {

class PageRenderer;
class ParsedTransaction;
struct PageImage;

// The boxes of what the reader used, drawn over a statement's pages: the rows' date, amount and
// description cells (checked rows solid, unchecked ones faint), the tables' column captions, the
// balances and totals of the statement check, and in red the amounts of a table's amount column
// that no row took.
namespace StatementPictures {

// The statement's file opened for drawing by the engine that read it; nothing for an element
// dump, or a file that cannot be opened without asking.
std::unique_ptr<PageRenderer> openRenderer(const ConversionSession::CheckedStatement& statement);
// A drawn page as an image (its pixels copied); null when nothing was drawn.
QImage imageOf(const PageImage& drawn);

// The colours, one per kind of box, for the drawing and its legend.
enum class Kind { Row, Caption, CheckFigure, LikelyMiss, Selected };
QColor colourOf(Kind kind);

// How a row is drawn: its check box in the preview, and whether it is the selected one.
struct RowLook {
    std::function<bool(const ParsedTransaction*)> isChecked;
    const ParsedTransaction* selected = nullptr;
};

// Draws the boxes of page `page` (from 1) with `painter`, whose device shows the page at
// `scale` device pixels per reader pixel.
void paintMarks(QPainter& painter, double scale, int page,
                const ConversionSession::CheckedStatement& statement, const RowLook& look);

// The row whose box holds the point (reader pixels) on page `page`, else nullptr.
ParsedTransaction* rowAt(const ConversionSession::CheckedStatement& statement, int page, int x,
                         int y);

// Page `page` drawn at `dotsPerInch` with its boxes over it: by the engine that read it, else
// (an element dump) on white.
QImage pagePicture(const ConversionSession::CheckedStatement& statement, int page,
                   double dotsPerInch, const RowLook& look);

// Writes "<statement name>-<page>.png" into `folder` for every page; false with the reason when
// a picture cannot be written.
bool writePictures(const ConversionSession::CheckedStatement& statement, const QString& folder,
                   QString& error);

} // namespace StatementPictures

} // namespace kelvrik

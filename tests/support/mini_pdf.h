#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// Writes small PDF files with text in the standard Helvetica font (WinAnsi encoding), for the
// engine tests.
namespace MiniPdf {

struct Page {
    // The media box.
    double left = 0;
    double bottom = 0;
    double width = 612;
    double height = 792;
    // The crop box, in points as the media box (x left, y bottom); none: the media box.
    std::optional<QRectF> cropBox = std::nullopt;
    // The page's /Rotate value.
    int rotate = 0;
    // The content stream, e.g. from text().
    QByteArray content;
};

// "BT /F1 <size> Tf <x> <y> Td (<text>) Tj ET": text in WinAnsi bytes with its baseline start at
// (x, y) points, y upwards.
QByteArray text(double x, double y, const QByteArray& winAnsiText, double size = 12);
// The same text turned a quarter to the left (reading upwards).
QByteArray rotatedText(double x, double y, const QByteArray& winAnsiText, double size = 12);

QByteArray document(const std::vector<Page>& pages);
// A one-page Letter document.
QByteArray document(const QByteArray& content);

// Writes bytes to a file; false when that fails.
bool writeFile(const QString& fileName, const QByteArray& bytes);

} // namespace MiniPdf

/*
 * Builds a PDF as bytes in memory, without a PDF library. The text functions return content stream
 * fragments that can be joined and set as a page's content; document() wraps them in numbered
 * objects and appends the cross-reference table and trailer. The fragments select the font by the
 * resource name /F1, which document() defines on each page, so the two must agree.
 */
#include "mini_pdf.h"

#include <QFile>

namespace MiniPdf {

namespace {

// Ten significant digits; 'g' turns to exponent form below 0.0001 and from 1e10 up, which PDF
// syntax does not allow.
QByteArray number(double value) {
    return QByteArray::number(value, 'g', 10);
}

// Parentheses delimit a PDF string and a backslash starts an escape, so "a(b)" becomes "a\(b\)".
QByteArray escaped(const QByteArray& text) {
    QByteArray out;
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A rectangle as a PDF array: left, bottom, right, top.
QByteArray box(double left, double bottom, double width, double height) {
    return '[' + number(left) + ' ' + number(bottom) + ' ' + number(left + width) + ' ' +
           number(bottom + height) + ']';
}

} // namespace

QByteArray text(double x, double y, const QByteArray& winAnsiText, double size) {
    return "BT /F1 " + number(size) + " Tf " + number(x) + ' ' + number(y) + " Td (" +
           escaped(winAnsiText) + ") Tj ET\n";
}

QByteArray rotatedText(double x, double y, const QByteArray& winAnsiText, double size) {
    // The matrix 0 1 -1 0 sends the text's x axis up the page; x and y are its translation.
    return "BT /F1 " + number(size) + " Tf 0 1 -1 0 " + number(x) + ' ' + number(y) + " Tm (" +
           escaped(winAnsiText) + ") Tj ET\n";
}

QByteArray document(const std::vector<Page>& pages) {
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
    std::vector<QByteArray> objects;
    QByteArray kids;
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * int(i)) + " 0 R ";
    // An object's number is its index here plus one, so the push order must match the references:
    // page 0 is object 4 with content 5, page 1 is 6 with 7.
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      QByteArray::number(qsizetype(pages.size())) + " >>");
    objects.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        const QByteArray contentRef = QByteArray::number(5 + 2 * int(i)) + " 0 R";
        const QByteArray cropBox =
            page.cropBox ? " /CropBox " + box(page.cropBox->x(), page.cropBox->y(),
                                              page.cropBox->width(), page.cropBox->height())
                         : QByteArray();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " +
                          box(page.left, page.bottom, page.width, page.height) + cropBox +
                          " /Rotate " + QByteArray::number(page.rotate) +
                          " /Resources << /Font << /F1 3 0 R >> >> /Contents " + contentRef +
                          " >>");
        objects.push_back("<< /Length " + QByteArray::number(page.content.size()) +
                          " >>\nstream\n" + page.content + "\nendstream");
    }

    QByteArray out = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at its "N 0 obj" line; the first is 9,
        // the header's length.
        offsets.push_back(out.size());
        out += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    const QByteArray count = QByteArray::number(qsizetype(objects.size() + 1));
    // Entry 0 heads the free list, hence the extra one in count. Each entry must be exactly 20
    // bytes, including the space before the newline.
    out += "xref\n0 " + count + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + count + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray document(const QByteArray& content) {
    Page page;
    page.content = content;
    return document(std::vector<Page>{page});
}

bool writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace MiniPdf

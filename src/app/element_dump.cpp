/*
 * Writes pages of text elements as JSON and rebuilds pages from it. The outer layers are put
 * together by hand so that each element gets its own line, while every string goes through Qt's
 * JSON writer, which does the escaping. Reading leaves the syntax to Qt's parser and looks values
 * up by the same key names, so a key changed on one side must change on the other. The element
 * type is written but not read back.
 */
#include "element_dump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelvrik {

namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray elementLine(const TextElement& e) {
    return compact({{QStringLiteral("text"), e.value()},
                    {QStringLiteral("type"), e.elementTypeAsString()},
                    {QStringLiteral("top"), e.top},
                    {QStringLiteral("left"), e.left},
                    {QStringLiteral("width"), e.width},
                    {QStringLiteral("height"), e.height},
                    {QStringLiteral("line"), e.lineNumber}});
}

} // namespace

QByteArray dumpElements(const QString& fileName, const std::vector<std::unique_ptr<Page>>& pages) {
    // A JSON string literal: the one element of a compact array, without the brackets.
    const QByteArray quotedName =
        QJsonDocument(QJsonArray{fileName}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    QByteArray out = "{\"file\":" + quotedName + ",\"pages\":[\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Page& page = *pages[p];
        out += "{\"number\":" + QByteArray::number(page.number) +
               ",\"width\":" + QByteArray::number(page.width) +
               ",\"height\":" + QByteArray::number(page.height) + ",\"elements\":[\n";
        for (std::size_t i = 0; i < page.texts.size(); ++i) {
            out += "  " + elementLine(*page.texts[i]);
            // JSON allows no comma after the last entry: of three elements, i = 0 and 1 end in a
            // comma and i = 2 in a bare line break. The pages below follow the same pattern.
            out += i + 1 < page.texts.size() ? ",\n" : "\n";
        }
        out += p + 1 < pages.size() ? "]},\n" : "]}\n";
    }
    out += "]}\n";
    return out;
}

std::optional<std::vector<std::unique_ptr<Page>>> readElementDump(DateState& dates,
                                                                  const QByteArray& dump) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(dump, &error);
    // An empty "pages" array passes this test and gives an empty list, which differs from the
    // nullopt of bytes that are no dump.
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document[QStringLiteral("pages")].isArray())
        return std::nullopt;
    std::vector<std::unique_ptr<Page>> pages;
    for (const QJsonValue& pageValue : document[QStringLiteral("pages")].toArray()) {
        auto page = std::make_unique<Page>();
        // A missing or non-numeric value reads as 0, here and in the elements, so it does not make
        // the read fail.
        page->number = pageValue[QStringLiteral("number")].toInt();
        page->width = pageValue[QStringLiteral("width")].toInt();
        page->height = pageValue[QStringLiteral("height")].toInt();
        // The list is empty only while the first page is being built, because a page is appended
        // at the end of its round.
        if (pages.empty())
            page->fileName = document[QStringLiteral("file")].toString();
        for (const QJsonValue& e : pageValue[QStringLiteral("elements")].toArray()) {
            // The box goes in as top, left, height, width, which is not the order in which
            // elementLine() writes it.
            auto element = std::make_unique<TextElement>(
                dates, e[QStringLiteral("text")].toString(), e[QStringLiteral("top")].toInt(),
                e[QStringLiteral("left")].toInt(), e[QStringLiteral("height")].toInt(),
                e[QStringLiteral("width")].toInt());
            element->lineNumber = e[QStringLiteral("line")].toInt();
            page->texts.push_back(std::move(element));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace kelvrik

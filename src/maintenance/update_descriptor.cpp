/*
 * Reads an update announcement and compares version texts. Bytes lose a leading byte-order mark
 * and become text, the text is cut into lines, and each field is then looked up in those lines on
 * its own, so the fields may come in any order.
 */
#include "update_descriptor.h"

#include <QStringList>

namespace kelvrik {

namespace {

// The first line naming `name` wins.
QString valueOf(const QStringList& lines, QStringView name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // The name is everything before the first "=", untrimmed, so "version =2" does not match,
        // while "Version=a=b" yields "a=b".
        if (QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace

UpdateDescriptor UpdateDescriptor::parse(const QString& text) {
    const QStringList lines = linesOf(text);
    UpdateDescriptor descriptor;
    descriptor.version = valueOf(lines, u"version");
    descriptor.description = valueOf(lines, u"description");
    descriptor.signature = valueOf(lines, u"signature");
    return descriptor;
}

UpdateDescriptor UpdateDescriptor::parse(const QByteArray& bytes) {
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    // sizeof also counts the closing zero byte, so 4 - 1 skips the three bytes of the mark.
    const QByteArrayView body = bytes.startsWith(kByteOrderMark)
                                    ? QByteArrayView(bytes).sliced(sizeof kByteOrderMark - 1)
                                    : QByteArrayView(bytes);
    return parse(QString::fromUtf8(body));
}

bool isNewerVersion(const QString& offered, const QString& own) {
    return QString::compare(offered, own, Qt::CaseSensitive) > 0;
}

} // namespace kelvrik

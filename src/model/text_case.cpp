#include "text_case.h"

#include <algorithm>

namespace kelvrik {

namespace {

// The upper-case form of one UTF-16 unit; ASCII without the Unicode tables, a surrogate as it is.
QChar upperOf(QChar c) {
    const char16_t unit = c.unicode();
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? QChar(char16_t(unit - (u'a' - u'A'))) : c;
    return c.isSurrogate() ? c : c.toUpper();
}

QChar asciiUpperOf(QChar c) {
    return c >= u'a' && c <= u'z' ? QChar(char16_t(c.unicode() - (u'a' - u'A'))) : c;
}

// The text with `convert` applied to every unit. Most texts are upper case already: those come
// back shared, without a copy.
template <typename Convert> QString converted(const QString& text, Convert convert) {
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    const QChar* first = std::find_if(begin, end, [&](QChar c) { return convert(c) != c; });
    if (first == end)
        return text;
    QString result = text;
    QChar* out = result.data();
    for (qsizetype i = first - begin; i < result.size(); ++i)
        out[i] = convert(out[i]);
    return result;
}

} // namespace

// Passed as lambdas, so that the conversion of each unit is inlined.
QString upperKeepLength(const QString& text) {
    return converted(text, [](QChar c) { return upperOf(c); });
}

void upperKeepLengthInto(QStringView text, QString& out) {
    out.resize(text.size());
    QChar* to = out.data();
    for (const QChar c : text)
        *to++ = upperOf(c);
}

QString asciiUpper(const QString& text) {
    return converted(text, [](QChar c) { return asciiUpperOf(c); });
}

} // namespace kelvrik

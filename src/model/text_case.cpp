#include "text_case.h"

namespace kelvrik {

QString upperKeepLength(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (!c.isSurrogate())
            c = c.toUpper();
    }
    return result;
}

QString asciiUpper(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

} // namespace kelvrik

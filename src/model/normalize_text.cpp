#include "normalize_text.h"

QString normalizeText(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        switch (c.unicode()) {
        case 0x00B7: // middle dot
        case 0x2022: // bullet
            c = u'-';
            break;
        case 0x2018: // left single quotation mark
            c = u'\'';
            break;
        default:
            break;
        }
    }
    return result;
}

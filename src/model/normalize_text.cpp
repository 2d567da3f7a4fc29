#include "normalize_text.h"

#include <algorithm>

namespace kelvrik {

QString normalizeText(const QString& text) {
    // Most texts hold none of the three characters: they are returned without a copy. Most are
    // ASCII too, which one pass over all characters (no early exit, so it runs many at a time)
    // shows before any character is compared.
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    if (bits < 0x80)
        return text;
    const bool needsChange = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() == 0x00B7 || c.unicode() == 0x2022 || c.unicode() == 0x2018;
    });
    if (!needsChange)
        return text;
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

} // namespace kelvrik

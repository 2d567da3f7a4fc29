/*
 * Searching, trimming, integer parsing, replacing and list splitting work on UTF-16 units here, by
 * position rather than by pattern. The replace functions that return a new text meet in
 * replaceOccurrences(), which searches one text and copies from another of equal length; the
 * case-ignoring ones hand it upper-cased forms, so a position found in one must be valid in the
 * other. Nothing is kept between calls. The replace functions turn an empty needle away before
 * they call find(), because find() itself would report a match for it.
 */
#include "recognition_text.h"

#include "text_case.h"

#include <limits>
#include <string_view>

namespace kelvrik {

namespace RecognitionText {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

qsizetype indexOfUpper(const QString& upperText, const QString& upperNeedle, qsizetype from) {
    // QString::indexOf() finds an empty needle at from, which would make containsIgnoringCase()
    // true for an empty keyword.
    if (upperNeedle.isEmpty())
        return -1;
    return upperText.indexOf(upperNeedle, from, Qt::CaseSensitive);
}

// Shared body of the replace functions: finds occurrences in search (the text itself or its
// upper-case form of the same length) and copies text around them.
QString replaceOccurrences(const QString& text, const QString& search, const QString& needle,
                           const QString& to, bool all) {
    if (needle.isEmpty())
        return text;
    qsizetype found = find(search, needle);
    if (found < 0)
        return text;
    QString result;
    result.reserve(text.size());
    // copied marks the end of the text already dealt with. Replacing X by -- in aXbXc finds 1,
    // appends a and --, sets copied to 2, finds 3, appends b and --, sets copied to 4, and the
    // tail c follows after the loop.
    qsizetype copied = 0;
    while (found >= 0) {
        result += QStringView(text).mid(copied, found - copied);
        result += to;
        copied = found + needle.size();
        found = all ? find(search, needle, copied) : -1;
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

qsizetype find(QStringView text, QStringView needle, qsizetype from) {
    // A start equal to the size is allowed, though only an empty needle can be found there;
    // anything beyond gives -1.
    if (from < 0 || from > text.size())
        return -1;
    const std::u16string_view haystack(text.utf16(), std::size_t(text.size()));
    const std::size_t at = haystack.find(
        std::u16string_view(needle.utf16(), std::size_t(needle.size())), std::size_t(from));
    return at == std::u16string_view::npos ? -1 : qsizetype(at);
}

QStringView trimmedBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimBlanks(QStringView text) {
    return trimmedBlanks(text).toString();
}

QString trimBlanks(const QString& text) {
    const QStringView trimmed = trimmedBlanks(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

std::optional<int> toInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    long long value = 0;
    // The negative range reaches one further, so -2147483648 is read while 2147483648 is not.
    // Checking after each digit keeps the long long from overflowing however many digits follow.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

bool isInteger(QStringView text) {
    return toInteger(text).has_value();
}

qsizetype indexOfIgnoringCase(const QString& text, const QString& needle, qsizetype from) {
    return indexOfUpper(upperKeepLength(text), upperKeepLength(needle), from);
}

bool containsIgnoringCase(const QString& text, const QString& needle) {
    return indexOfIgnoringCase(text, needle) >= 0;
}

QString replaceFirst(const QString& text, const QString& from, const QString& to) {
    return replaceOccurrences(text, text, from, to, false);
}

QString replaceAll(const QString& text, const QString& from, const QString& to) {
    return replaceOccurrences(text, text, from, to, true);
}

void replaceFirstIn(QString& text, QStringView from, QStringView to) {
    const qsizetype at = from.isEmpty() ? -1 : find(text, from);
    if (at >= 0)
        text.replace(at, from.size(), to.constData(), to.size());
}

void replaceAllIn(QString& text, QStringView from, QStringView to) {
    if (!from.isEmpty() && find(text, from) >= 0)
        text.replace(from.constData(), from.size(), to.constData(), to.size());
}

QString replaceFirstIgnoringCase(const QString& text, const QString& from, const QString& to) {
    return replaceOccurrences(text, upperKeepLength(text), upperKeepLength(from), to, false);
}

QString replaceAllIgnoringCase(const QString& text, const QString& from, const QString& to) {
    return replaceOccurrences(text, upperKeepLength(text), upperKeepLength(from), to, true);
}

QString removeAllIgnoringCase(const QString& text, std::span<const QString> upperPhrases) {
    // The text is upper-cased once, and again only after a phrase was found in it.
    QString result = text;
    QString search = upperKeepLength(result);
    for (const QString& phrase : upperPhrases) {
        if (phrase.isEmpty() || find(search, phrase) < 0)
            continue;
        // Positions in search are used on result, so the upper-case form is made anew after each
        // removal. The order of phrases matters: taking B out of ABC lets a later phrase AC match.
        result = replaceOccurrences(result, search, phrase, QString(), true);
        search = upperKeepLength(result);
    }
    return result;
}

QStringList splitDelimitedText(QStringView text, QChar delimiter) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.left(nul);
    const qsizetype n = text.size();
    QStringList entries;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote puts one quote into the entry and reading goes on; a single
                    // one closes it. Without a closing quote the entry runs to the end of the
                    // text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i];
                ++i;
            }
        } else {
            // When a delimiter stands here the entry is empty and i stays put; the delimiter is
            // consumed below, so each pass moves on.
            const qsizetype start = i;
            while (i < n && !isBlank(text[i]) && text[i] != delimiter)
                ++i;
            entry = text.mid(start, i - start).toString();
        }
        entries.append(entry);
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            // The loop ends after a final delimiter, so its empty entry is added here: "A," gives
            // A and an empty text.
            if (i + 1 == n)
                entries.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return entries;
}

} // namespace RecognitionText

} // namespace kelvrik

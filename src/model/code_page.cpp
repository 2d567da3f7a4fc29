#include "code_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <locale.h>

namespace kelvrik {

namespace {

bool isUtf8(const QString& codePage) {
    return codePage.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           codePage.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// glibc takes its transliteration table from the thread's LC_CTYPE. C.UTF-8 carries the
// letter table ("ł" → "l", "é" → "e"); plain C (the fallback when C.UTF-8 is missing) only a
// few symbols. Either way the process locale plays no part. The locale is made once for the
// process (conversions on several threads use it) and only switched to per thread.
locale_t transliterationLocale() {
    static const locale_t locale = [] {
        const locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return made ? made : newlocale(LC_CTYPE_MASK, "C", locale_t{});
    }();
    return locale;
}

class TransliterationLocale {
public:
    TransliterationLocale() {
        if (const locale_t locale = transliterationLocale())
            m_previous = uselocale(locale);
    }
    ~TransliterationLocale() {
        if (m_previous)
            uselocale(m_previous);
    }
    TransliterationLocale(const TransliterationLocale&) = delete;
    TransliterationLocale& operator=(const TransliterationLocale&) = delete;

private:
    locale_t m_previous{};
};

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

CodePageEncoder::CodePageEncoder(const QString& codePage) : m_utf8(isUtf8(codePage)) {
    if (m_utf8)
        return;
    {
        const TransliterationLocale transliteration;
        m_cd = iconv_open((codePage + QLatin1String("//TRANSLIT")).toLatin1().constData(), "UTF-8");
    }
    m_asciiAsItIs = m_cd != kClosed && keepsAsciiAsItIs(codePage);
}

// Single-byte code pages that write ASCII as it is and keep no state between characters: a
// piece of plain ASCII needs no conversion. The name only proposes; the code page must show it.
bool CodePageEncoder::keepsAsciiAsItIs(const QString& codePage) {
    static constexpr std::array<QLatin1StringView, 9> kFamilies{
        QLatin1StringView("WINDOWS-125"), QLatin1StringView("CP125"),
        QLatin1StringView("ISO-8859-"),   QLatin1StringView("ISO8859-"),
        QLatin1StringView("ISO_8859-"),   QLatin1StringView("LATIN"),
        QLatin1StringView("US-ASCII"),    QLatin1StringView("ASCII"),
        QLatin1StringView("IBM437")};
    if (std::none_of(kFamilies.begin(), kFamilies.end(), [&](QLatin1StringView family) {
            return codePage.startsWith(family, Qt::CaseInsensitive);
        }))
        return false;
    QByteArray ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    QByteArray converted;
    const bool same = convert(&ascii, converted) && converted == ascii;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    return same;
}

bool CodePageEncoder::isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

CodePageEncoder::~CodePageEncoder() {
    if (m_cd != kClosed)
        iconv_close(m_cd);
}

bool CodePageEncoder::isOpen() const {
    return m_utf8 || m_cd != kClosed;
}

// Runs iconv over the input (all of it; nullptr input writes the closing shift sequence of
// code pages that have one) onto the end of `out`.
bool CodePageEncoder::convert(const QByteArray* input, QByteArray& out) {
    const TransliterationLocale transliteration;
    char* in = input ? const_cast<char*>(input->constData()) : nullptr;
    std::size_t inLeft = input ? static_cast<std::size_t>(input->size()) : 0;
    std::size_t written = static_cast<std::size_t>(out.size());
    out.resize(out.size() + (input ? input->size() : 0) + 16);
    // One iconv call on the free tail of `out`.
    const auto step = [&](char** source, std::size_t* sourceLeft) {
        char* to = out.data() + written;
        std::size_t toLeft = static_cast<std::size_t>(out.size()) - written;
        const std::size_t result = iconv(m_cd, source, sourceLeft, &to, &toLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        written = static_cast<std::size_t>(to - out.data());
        if (error == E2BIG)
            out.resize(out.size() * 2);
        return error;
    };

    int error = 0;
    if (input) {
        while (inLeft > 0) {
            error = step(&in, &inLeft);
            if (error == 0 || error == E2BIG)
                continue;
            if (error != EILSEQ && error != EINVAL)
                return false;
            // A character without any substitute: one "?" for the whole character.
            if (static_cast<std::size_t>(out.size()) == written)
                out.resize(out.size() * 2);
            out[static_cast<qsizetype>(written++)] = '?';
            const std::size_t skip =
                std::min<std::size_t>(sequenceLength(static_cast<unsigned char>(*in)), inLeft);
            in += skip;
            inLeft -= skip;
        }
        error = 0;
    } else {
        while ((error = step(nullptr, nullptr)) == E2BIG) {
        }
    }
    out.truncate(static_cast<qsizetype>(written));
    return error == 0;
}

bool CodePageEncoder::append(QStringView text, QByteArray& out) {
    if (m_utf8) {
        out += text.toUtf8();
        return true;
    }
    if (m_cd == kClosed)
        return false;
    if (m_asciiAsItIs && isAscii(text)) {
        out += text.toLatin1();
        return true;
    }
    const QByteArray input = text.toUtf8();
    return convert(&input, out);
}

bool CodePageEncoder::finish(QByteArray& out) {
    if (m_utf8)
        return true;
    return m_cd != kClosed && convert(nullptr, out);
}

std::optional<QByteArray> encodeToCodePage(const QString& text, const QString& codePage) {
    CodePageEncoder encoder(codePage);
    QByteArray bytes;
    if (!encoder.append(text, bytes) || !encoder.finish(bytes))
        return std::nullopt;
    return bytes;
}

} // namespace kelvrik

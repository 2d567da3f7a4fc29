#include "code_page.h"

#include <algorithm>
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

class Converter {
public:
    explicit Converter(const QByteArray& target) : m_cd(iconv_open(target.constData(), "UTF-8")) {}
    ~Converter() {
        if (isOpen())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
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

std::optional<QByteArray> encodeToCodePage(const QString& text, const QString& codePage) {
    if (isUtf8(codePage))
        return text.toUtf8();

    const TransliterationLocale transliteration;
    const Converter converter((codePage + QLatin1String("//TRANSLIT")).toLatin1());
    if (!converter.isOpen())
        return std::nullopt;

    QByteArray input = text.toUtf8();
    char* in = input.data();
    std::size_t inLeft = static_cast<std::size_t>(input.size());

    QByteArray output(input.size() + 16, '\0');
    std::size_t written = 0;
    // Runs one iconv call on the free tail of `output`; nullptr input writes the closing shift
    // sequence of code pages that have one.
    const auto convert = [&](char** source, std::size_t* sourceLeft) {
        char* out = output.data() + written;
        std::size_t outLeft = static_cast<std::size_t>(output.size()) - written;
        const std::size_t result = iconv(converter.handle(), source, sourceLeft, &out, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        written = static_cast<std::size_t>(out - output.data());
        if (error == E2BIG)
            output.resize(output.size() * 2);
        return error;
    };

    while (inLeft > 0) {
        const int error = convert(&in, &inLeft);
        if (error == 0 || error == E2BIG)
            continue;
        if (error != EILSEQ && error != EINVAL)
            return std::nullopt;
        // A character without any substitute: one "?" for the whole character.
        if (static_cast<std::size_t>(output.size()) == written)
            output.resize(output.size() * 2);
        output[static_cast<qsizetype>(written++)] = '?';
        const std::size_t skip =
            std::min<std::size_t>(sequenceLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
    }
    int flushError = 0;
    while ((flushError = convert(nullptr, nullptr)) == E2BIG) {
    }
    if (flushError != 0)
        return std::nullopt;
    output.truncate(static_cast<qsizetype>(written));
    return output;
}

} // namespace kelvrik

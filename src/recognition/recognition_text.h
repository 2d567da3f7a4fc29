#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kelvrik {

// Small text primitives the recognisers share. They follow the rules the keyword lists and the
// recognisers were written for: "trim" drops control characters and blanks (everything up to
// U+0020) from both ends, integers are decimal with optional leading blanks and sign, and
// comparisons "ignoring case" compare length-keeping upper-case forms, so positions found in
// the upper-cased text are positions in the original.
namespace RecognitionText {

// Drops every character up to U+0020 from both ends (a no-break space stays).
QString trimBlanks(QStringView text);
// The same; a text with nothing to drop is shared, not copied.
QString trimBlanks(const QString& text);
// The same without a copy.
QStringView trimmedBlanks(QStringView text);

// Reads a 32-bit decimal integer: leading spaces, an optional "+" or "-", then digits only.
// Anything else, an empty text or an overflow gives nothing.
std::optional<int> toInteger(QStringView text);
bool isInteger(QStringView text);

// Position of the first occurrence of needle at or after from, comparing upper-case forms;
// -1 when absent or when needle is empty.
qsizetype indexOfIgnoringCase(const QString& text, const QString& needle, qsizetype from = 0);
bool containsIgnoringCase(const QString& text, const QString& needle);

// The position of the first `needle` in `text` at or after `from` (0 to the text's size), exact
// case, or -1; the same answer as QStringView::indexOf(), quicker on the short texts and words
// of a statement.
qsizetype find(QStringView text, QStringView needle, qsizetype from = 0);

// The characters a text holds, coarsely: each ASCII letter and digit, the space, and all other
// characters as one. A needle holding one the text lacks cannot be found in it, so a long word
// list is checked against a text without searching for most of its words.
class CharacterSet {
public:
    static constexpr CharacterSet of(QStringView text) {
        CharacterSet set;
        const char16_t* characters = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            set.m_bits |= bitOf(characters[i]);
        return set;
    }
    // The set of each of a list's texts.
    template <typename Text, std::size_t N>
    static constexpr std::array<CharacterSet, N> ofEach(const std::array<Text, N>& texts) {
        std::array<CharacterSet, N> sets{};
        for (std::size_t i = 0; i < N; ++i)
            sets[i] = of(texts[i]);
        return sets;
    }
    template <typename Text, std::size_t N>
    static constexpr std::array<CharacterSet, N> ofEach(const Text (&texts)[N]) {
        std::array<CharacterSet, N> sets{};
        for (std::size_t i = 0; i < N; ++i)
            sets[i] = of(texts[i]);
        return sets;
    }
    constexpr void add(QStringView text) { m_bits |= of(text).m_bits; }
    // False only when `needle` holds a character this set lacks.
    constexpr bool mayHold(const CharacterSet& needle) const {
        return (needle.m_bits & ~m_bits) == 0;
    }

private:
    static constexpr std::uint64_t bitOf(char16_t c) {
        if (c >= u'A' && c <= u'Z')
            return std::uint64_t(1) << (c - u'A');
        if (c >= u'a' && c <= u'z')
            return std::uint64_t(1) << (26 + c - u'a');
        if (c >= u'0' && c <= u'9')
            return std::uint64_t(1) << (52 + c - u'0');
        return std::uint64_t(1) << (c == u' ' ? 62 : 63);
    }

    std::uint64_t m_bits = 0;
};

// Replaces the first occurrence of from (exact case); an empty from changes nothing.
QString replaceFirst(const QString& text, const QString& from, const QString& to);
// Replaces every non-overlapping occurrence, left to right, without re-reading what was put in.
QString replaceAll(const QString& text, const QString& from, const QString& to);
// The same two, in place.
void replaceFirstIn(QString& text, QStringView from, QStringView to);
void replaceAllIn(QString& text, QStringView from, QStringView to);
QString replaceFirstIgnoringCase(const QString& text, const QString& from, const QString& to);
QString replaceAllIgnoringCase(const QString& text, const QString& from, const QString& to);
// `text` without any of `upperPhrases` (upper-cased as by upperKeepLength()), case ignored,
// removed in their order: replaceAllIgnoringCase(text, phrase, "") for each phrase in turn.
QString removeAllIgnoringCase(const QString& text, std::span<const QString> upperPhrases);

// Splits delimited text the way list texts such as "\"DATE\",\"DATUM\",POST" are written:
// entries may be enclosed in double quotes (a doubled quote inside stands for one quote) or
// unquoted (then blanks end them); blanks around entries are skipped; two delimiters in a row
// give an empty entry, and so does a delimiter at the very end. A NUL character ends the text.
QStringList splitDelimitedText(QStringView text, QChar delimiter);

} // namespace RecognitionText

} // namespace kelvrik

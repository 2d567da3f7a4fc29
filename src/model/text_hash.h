#pragma once

#include <QHashSeed>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>

namespace kelvrik {

// A hash of a text for the tables asked about for every text of a statement. Qt's own string
// hash switches between two kinds of vector instructions for short texts, which costs more on
// some processors than the lookup it serves; this one mixes the text eight bytes at a time in
// plain integer arithmetic. It starts from Qt's per-process seed, so that a file cannot be made
// to fill one bucket.
inline std::size_t textHash(QStringView text) {
    constexpr std::uint64_t kMultiplier = 0xbf58476d1ce4e5b9ULL;
    static const std::uint64_t seed = QHashSeed::globalSeed();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.utf16());
    std::size_t left = std::size_t(text.size()) * sizeof(char16_t);
    std::uint64_t hash = seed ^ (left * 0x9e3779b97f4a7c15ULL);
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 31;
    };
    for (; left >= 8; left -= 8, bytes += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        mix(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, left);
        mix(word);
    }
    hash ^= hash >> 29;
    hash *= kMultiplier;
    return std::size_t(hash ^ (hash >> 32));
}

// textHash() and text equality for standard hash tables keyed by QString; a QStringView can be
// looked up without making a QString.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const { return textHash(text); }
};

struct TextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

} // namespace kelvrik

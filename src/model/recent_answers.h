#pragma once

#include "text_hash.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvrik {

// Answers remembered for the texts met lately, for questions whose answer depends on the text
// alone (or says what else it depended on). They are kept in a newer and an older half: when the
// newer is full it becomes the older and the older is dropped, and an answer found in the older
// half is copied to the newer. A long statement, read in several passes, keeps the answers of
// the texts it keeps asking about, and the memory stays bounded.
template <typename Answer> class RecentAnswers {
public:
    // `half`: how many answers each half holds.
    explicit RecentAnswers(qsizetype half) : m_half(std::size_t(half)) {}

    // The answer kept for the text, or null; valid until the next call.
    const Answer* find(const QString& text) {
        const std::size_t hash = textHash(text);
        if (const Answer* found = m_newer.find(text, hash))
            return found;
        const Answer* older = m_older.find(text, hash);
        if (!older)
            return nullptr;
        // Copied before the halves may turn over. The older copy is left: the newer half is
        // asked first, and the older goes before the newer does.
        Answer answer = *older;
        return &insertNewer(text, hash, std::move(answer));
    }

    // Keeps the answer for the text, in place of any other; valid until the next call.
    const Answer& keep(const QString& text, Answer answer) {
        const std::size_t hash = textHash(text);
        if (Answer* found = m_newer.find(text, hash)) {
            *found = std::move(answer);
            return *found;
        }
        return insertNewer(text, hash, std::move(answer));
    }

private:
    // The texts and answers in the order kept, found through a table of small places probed in
    // line: a lookup reads one place, and reads a text only when part of its hash agrees.
    // Nothing is ever removed.
    class Half {
    public:
        std::size_t size() const { return m_entries.size(); }

        Answer* find(QStringView text, std::size_t hash) {
            if (m_places.empty())
                return nullptr;
            const std::size_t mask = m_places.size() - 1;
            const auto check = checkOf(hash);
            for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
                const Place place = m_places[i];
                if (place.entry == 0)
                    return nullptr;
                Entry& entry = m_entries[place.entry - 1];
                if (place.check == check && QStringView(entry.text) == text)
                    return &entry.answer;
            }
        }

        // The text must not be in the table yet.
        Answer& insert(const QString& text, std::size_t hash, Answer answer) {
            // At most seven places in ten taken, so that probes stay short.
            if ((m_entries.size() + 1) * 10 > m_places.size() * 7)
                grow();
            m_entries.push_back({text, hash, std::move(answer)});
            place(hash, std::uint32_t(m_entries.size()));
            return m_entries.back().answer;
        }

    private:
        struct Entry {
            QString text;
            std::size_t hash;
            Answer answer;
        };
        struct Place {
            std::uint32_t check = 0; // the hash's upper half
            std::uint32_t entry = 0; // 1 + the entry's index; 0 when free
        };

        static std::uint32_t checkOf(std::size_t hash) {
            return std::uint32_t(std::uint64_t(hash) >> 32);
        }

        void place(std::size_t hash, std::uint32_t entry) {
            const std::size_t mask = m_places.size() - 1;
            std::size_t i = hash & mask;
            while (m_places[i].entry != 0)
                i = (i + 1) & mask;
            m_places[i] = {checkOf(hash), entry};
        }

        void grow() {
            m_places.assign(std::max<std::size_t>(64, m_places.size() * 2), Place());
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                place(m_entries[i].hash, std::uint32_t(i + 1));
        }

        std::vector<Place> m_places; // a power of two in size, or empty
        std::vector<Entry> m_entries;
    };

    const Answer& insertNewer(const QString& text, std::size_t hash, Answer answer) {
        if (m_newer.size() >= m_half) {
            m_older = std::move(m_newer);
            m_newer = Half();
        }
        return m_newer.insert(text, hash, std::move(answer));
    }

    std::size_t m_half;
    Half m_newer;
    Half m_older;
};

} // namespace kelvrik

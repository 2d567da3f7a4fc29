#pragma once

#include "text_hash.h"

#include <QString>

#include <unordered_map>
#include <utility>

namespace kelvrik {

// Answers remembered for the texts met lately, for questions whose answer depends on the text
// alone (or says what else it depended on). They are kept in a newer and an older half: when the
// newer is full it becomes the older and the older is dropped, and an answer found in the older
// half moves to the newer. A long statement, read in several passes, keeps the answers of the
// texts it keeps asking about, and the memory stays bounded.
template <typename Answer> class RecentAnswers {
public:
    // `half`: how many answers each half holds.
    explicit RecentAnswers(qsizetype half) : m_half(std::size_t(half)) {}

    // The answer kept for the text, or null; valid until the next call.
    const Answer* find(const QString& text) {
        const QStringView key(text);
        if (const auto found = m_newer.find(key); found != m_newer.end())
            return &found->second;
        const auto older = m_older.find(key);
        if (older == m_older.end())
            return nullptr;
        auto moved = m_older.extract(older);
        makeRoom();
        return &m_newer.insert(std::move(moved)).position->second;
    }

    // Keeps the answer for the text, in place of any other; valid until the next call.
    const Answer& keep(const QString& text, Answer answer) {
        const QStringView key(text);
        if (const auto found = m_newer.find(key); found != m_newer.end()) {
            found->second = std::move(answer);
            return found->second;
        }
        if (const auto older = m_older.find(key); older != m_older.end())
            m_older.erase(older);
        return insertNewer(text, std::move(answer));
    }

private:
    using Half = std::unordered_map<QString, Answer, TextHash, TextEqual>;

    // A full newer half becomes the older one.
    void makeRoom() {
        if (m_newer.size() >= m_half) {
            m_older = std::move(m_newer);
            m_newer = Half();
        }
    }

    const Answer& insertNewer(const QString& text, Answer answer) {
        makeRoom();
        return m_newer.emplace(text, std::move(answer)).first->second;
    }

    std::size_t m_half;
    Half m_newer;
    Half m_older;
};

} // namespace kelvrik

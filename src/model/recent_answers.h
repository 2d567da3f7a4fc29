#pragma once

#include <QHash>
#include <QString>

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
    explicit RecentAnswers(qsizetype half) : m_half(half) {}

    // The answer kept for the text, or null; valid until the next call.
    const Answer* find(const QString& text) {
        if (const auto found = m_newer.constFind(text); found != m_newer.cend())
            return &*found;
        const auto older = m_older.find(text);
        if (older == m_older.end())
            return nullptr;
        Answer answer = std::move(*older);
        m_older.erase(older);
        return &keep(text, std::move(answer));
    }

    // Keeps the answer for the text, in place of any other; valid until the next call.
    const Answer& keep(const QString& text, Answer answer) {
        if (m_newer.size() >= m_half && !m_newer.contains(text)) {
            m_older = std::move(m_newer);
            m_newer = QHash<QString, Answer>();
        }
        m_older.remove(text);
        return *m_newer.insert(text, std::move(answer));
    }

private:
    qsizetype m_half;
    QHash<QString, Answer> m_newer;
    QHash<QString, Answer> m_older;
};

} // namespace kelvrik

#pragma once

#include "text_lines.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace kelvrik {

// Lines handed out as a file read a piece at a time hands them out: each line's text is kept only
// until the one after the next is read, and is then overwritten with "#".
class ShortLivedLines final : public LineSource {
public:
    explicit ShortLivedLines(QStringList lines) : m_lines(std::move(lines)) {}

    std::optional<QStringView> next() override {
        if (m_next >= m_lines.size())
            return std::nullopt;
        const QString& line = m_lines[m_next];
        // Written in place: a line's text is never shared, so overwriting it changes it.
        QString& text = m_texts[std::size_t(m_next % 3)];
        text.resize(line.size());
        std::copy(line.cbegin(), line.cend(), text.begin());
        m_texts[std::size_t((m_next + 1) % 3)].fill(u'#');
        ++m_next;
        return QStringView(text);
    }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
    std::array<QString, 3> m_texts;
};

} // namespace kelvrik

#pragma once

#include "text_lines.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace kelvrik {

// Lines as a file read a piece at a time hands them out, each in memory of its own that is freed
// once the line after the next is read: a reader that still used it reads freed memory, which
// the address sanitizer reports.
class FreedLines final : public LineSource {
public:
    explicit FreedLines(const QStringList& lines) : m_lines(lines) {}

    std::optional<QStringView> next() override {
        if (m_next >= m_lines.size())
            return std::nullopt;
        const QString& line = m_lines[m_next];
        std::unique_ptr<QChar[]>& text = m_texts[std::size_t(m_next % 2)];
        text = std::make_unique<QChar[]>(std::size_t(line.size()) + 1);
        std::copy(line.cbegin(), line.cend(), text.get());
        ++m_next;
        return QStringView(text.get(), line.size());
    }

private:
    const QStringList& m_lines;
    qsizetype m_next = 0;
    std::array<std::unique_ptr<QChar[]>, 2> m_texts;
};

} // namespace kelvrik

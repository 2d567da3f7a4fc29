#include "text_coverage.h"

#include "translator.h"

#include <QRegularExpression>

#include <algorithm>

using namespace kelvrik;

namespace {

// Placeholders nest a few levels deep at most: "file: check — side; outside".
constexpr int kDeepest = 4;

} // namespace

std::map<quint16, QString> languageTexts(const QString& language, const QString& section) {
    LanguageTranslator reader(QStringLiteral("Kelvrik"));
    std::map<quint16, QString> texts;
    for (const LanguageSection& found :
         LanguageTranslator::parseSections(reader.getLanguageFile(language))) {
        if (found.name != section)
            continue;
        for (const QString& line : found.lines)
            texts[LanguageTranslator::keyOf(line)] = LanguageTranslator::textOf(line);
    }
    return texts;
}

TextCoverage::TextCoverage(QStringList templates, QSet<QString> data) : m_data(std::move(data)) {
    static const QRegularExpression placeholder(QStringLiteral("%(\\d|s)"));
    for (const QString& text : templates) {
        // A template of placeholders alone would cover anything.
        if (!text.isEmpty() && !text.split(placeholder).join(QString()).isEmpty())
            m_templates.append({text.split(placeholder)});
    }
}

bool TextCoverage::isLetterless(QStringView text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

bool TextCoverage::covers(const QString& text) {
    // Tooltips put one note under another.
    const QStringList lines = text.split(u'\n');
    return std::all_of(lines.begin(), lines.end(),
                       [this](const QString& line) { return covered(line.trimmed(), 0); });
}

bool TextCoverage::covered(const QString& text, int depth) {
    if (isLetterless(text) || m_data.contains(text.trimmed()))
        return true;
    if (depth > kDeepest)
        return false;
    // Deeper down fewer placeholders may still be filled: the answer depends on the depth.
    const QString key = QString::number(depth) + u'|' + text;
    if (const auto known = m_known.constFind(key); known != m_known.cend())
        return *known;
    const bool found = std::any_of(m_templates.begin(), m_templates.end(), [&](const Template& t) {
        return matchesFrom(text, t, 0, 0, depth);
    });
    m_known.insert(key, found);
    return found;
}

// Literal `literal` of `t` found at or after `from`; what lies between `from` and it is the
// placeholder before it (or, for the first literal, data without letters).
bool TextCoverage::matchesFrom(const QString& text, const Template& t, qsizetype literal,
                               qsizetype from, int depth) {
    const QString& words = t.literals[literal];
    const bool first = literal == 0;
    const bool last = literal == t.literals.size() - 1;
    const auto before = [&](qsizetype at) {
        const QString part = text.mid(from, at - from);
        return first ? isLetterless(part) : !part.trimmed().isEmpty() && covered(part, depth + 1);
    };
    if (words.isEmpty()) {
        // The first placeholder starts the text; the last one takes the rest.
        if (first)
            return matchesFrom(text, t, 1, 0, depth);
        if (last)
            return before(text.size());
        // Two placeholders side by side: every split is tried.
        for (qsizetype at = from + 1; at < text.size(); ++at) {
            if (before(at) && matchesFrom(text, t, literal + 1, at, depth))
                return true;
        }
        return false;
    }
    for (qsizetype at = text.indexOf(words, from); at >= 0; at = text.indexOf(words, at + 1)) {
        if (!before(at))
            continue;
        const qsizetype next = at + words.size();
        if (last ? isLetterless(QStringView(text).mid(next))
                 : matchesFrom(text, t, literal + 1, next, depth))
            return true;
    }
    return false;
}

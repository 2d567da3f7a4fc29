#include "mapping_rules.h"

#include "text_case.h"

#include <QSet>

namespace MappingRules {

QString patternOf(const QString& rule) {
    const qsizetype eq = rule.indexOf(u'=');
    return eq < 0 ? rule : rule.left(eq);
}

QString outputOf(const QString& rule) {
    const qsizetype eq = rule.indexOf(u'=');
    return eq < 0 ? QString() : rule.mid(eq + 1);
}

QString mapValue(const QString& text, const QStringList& rules, const QString& defaultValue) {
    const QString upperText = upperKeepLength(text);
    for (const QString& rule : rules) {
        QString pattern = upperKeepLength(patternOf(rule)).trimmed();
        const QString output = outputOf(rule);
        if (pattern.isEmpty() || output.isEmpty())
            continue;
        const bool starAtStart = pattern.startsWith(u'*');
        if (starAtStart)
            pattern.remove(0, 1);
        const bool starAtEnd = pattern.endsWith(u'*');
        if (starAtEnd)
            pattern.chop(1);
        if (pattern.isEmpty())
            return output; // "*" or "**" matches everything, also an empty text
        const qsizetype at = upperText.indexOf(pattern);
        if (at < 0)
            continue;
        const qsizetype end = at + pattern.size();
        if (starAtStart && starAtEnd)
            return output;
        if (starAtStart)
            return output + defaultValue.mid(end);
        if (starAtEnd)
            return defaultValue.left(at) + output;
        QString result = text;
        return result.replace(at, pattern.size(), output);
    }
    return defaultValue;
}

void mappingCleanup(QStringList& rules) {
    rules.removeIf([](const QString& rule) {
        return patternOf(rule).trimmed().isEmpty() || outputOf(rule).isEmpty();
    });
}

void offerPatterns(QStringList& rules, const QStringList& values) {
    QSet<QString> known;
    for (const QString& rule : std::as_const(rules))
        known.insert(patternOf(rule).toCaseFolded());
    for (const QString& value : values) {
        const QString key = value.toCaseFolded();
        if (known.contains(key))
            continue;
        known.insert(key);
        rules.append(value + u'=');
    }
}

} // namespace MappingRules

/*
 * Rewrites a text by the first matching line of a "pattern=output" list. Lines are split at the
 * first "=" and compiled into upper-cased patterns with star flags, which the lookup searches for
 * in an upper-cased copy of the text. Other helpers edit the raw lines: one removes incomplete
 * rules, another adds values as rules still to be filled in.
 */
#include "mapping_rules.h"

#include "text_case.h"

#include <QSet>

namespace kelvrik {

namespace MappingRules {

QString patternOf(const QString& rule) {
    const qsizetype eq = rule.indexOf(u'=');
    return eq < 0 ? rule : rule.left(eq);
}

QString outputOf(const QString& rule) {
    const qsizetype eq = rule.indexOf(u'=');
    return eq < 0 ? QString() : rule.mid(eq + 1);
}

QList<Rule> compile(const QStringList& rules) {
    QList<Rule> compiled;
    for (const QString& line : rules) {
        Rule rule;
        rule.pattern = upperKeepLength(patternOf(line)).trimmed();
        rule.output = outputOf(line);
        if (rule.pattern.isEmpty() || rule.output.isEmpty())
            continue;
        rule.starAtStart = rule.pattern.startsWith(u'*');
        if (rule.starAtStart)
            rule.pattern.remove(0, 1);
        rule.starAtEnd = rule.pattern.endsWith(u'*');
        if (rule.starAtEnd)
            rule.pattern.chop(1);
        compiled.append(rule);
    }
    return compiled;
}

QString mapValue(const QString& text, const QList<Rule>& rules, const QString& defaultValue) {
    if (rules.isEmpty())
        return defaultValue;
    // The upper-cased copy must keep the length, since positions found in it are used to cut the
    // strings in their original case.
    const QString upperText = upperKeepLength(text);
    for (const Rule& rule : rules) {
        if (rule.pattern.isEmpty())
            return rule.output; // "*" or "**" matches everything, also an empty text
        // With text and default both "Card Shop Berlin", SHOP is found at 5 and ends at 9:
        // *Shop=Store gives "Store Berlin", Shop*=Store gives "Card Store" and Shop=Store gives
        // "Card Store Berlin".
        const qsizetype at = upperText.indexOf(rule.pattern);
        if (at < 0)
            continue;
        const qsizetype end = at + rule.pattern.size();
        if (rule.starAtStart && rule.starAtEnd)
            return rule.output;
        if (rule.starAtStart)
            return rule.output + defaultValue.mid(end);
        if (rule.starAtEnd)
            return defaultValue.left(at) + rule.output;
        QString result = text;
        return result.replace(at, rule.pattern.size(), rule.output);
    }
    return defaultValue;
}

QString mapValue(const QString& text, const QStringList& rules, const QString& defaultValue) {
    return mapValue(text, compile(rules), defaultValue);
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
        // Remembered here as well, so a value repeated in the list is offered once.
        known.insert(key);
        rules.append(value + u'=');
    }
}

} // namespace MappingRules

} // namespace kelvrik

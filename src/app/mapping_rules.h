#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvrik {

// Rules that rewrite payees and categories. A rule list holds "pattern=output" lines in order of
// precedence; a pattern may start and/or end with "*": Payee, Payee*, *Payee, *Payee*.
namespace MappingRules {

// One rule ready to match: its pattern upper-cased and trimmed, without its stars.
struct Rule {
    QString pattern;
    QString output;
    bool starAtStart = false;
    bool starAtEnd = false;
};

// The complete rules of a list, in order; incomplete ones (empty pattern or output) are left
// out, so a list full of offered, still empty rules costs nothing per lookup.
QList<Rule> compile(const QStringList& rules);

// The output of the first rule whose pattern occurs in `text` (ignoring case), applied to
// `defaultValue`; `defaultValue` itself when no rule matches.
QString mapValue(const QString& text, const QList<Rule>& rules, const QString& defaultValue);
QString mapValue(const QString& text, const QStringList& rules, const QString& defaultValue);

// The pattern (before the first "=") and the output (after it) of a rule line.
QString patternOf(const QString& rule);
QString outputOf(const QString& rule);

// Drops the rules whose pattern or output is empty.
void mappingCleanup(QStringList& rules);

// Appends "value=" for every value that is not yet a pattern of `rules` (ignoring case), in
// the order given.
void offerPatterns(QStringList& rules, const QStringList& values);

} // namespace MappingRules

} // namespace kelvrik

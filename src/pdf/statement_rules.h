#pragma once

#include "conversion_context.h"
#include "match_helper.h"
#include "statement_run_state.h"

#include <QString>

#include <algorithm>
#include <initializer_list>

namespace kelvrik {

// What every rule of the statement reader asks: a text against a keyword list in the matcher's
// three modes, the bank of the run it is handed, and the conversion's diagnostic trace.
namespace StatementRules {

// An entry of the list occurs anywhere in the text.
inline bool contains(const QString& s, const QString& list) {
    return MatchHelper::match(s, list, false, false);
}

// The text starts with an entry of the list.
inline bool startsWith(const QString& s, const QString& list) {
    return MatchHelper::match(s, list, false, true);
}

// The text is an entry of the list.
inline bool equals(const QString& s, const QString& list) {
    return MatchHelper::match(s, list, true, false);
}

inline bool bankIs(const StatementRunState& run, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), run.bankCode) != codes.end();
}

// A digit from 0 to 9.
inline bool hasDigit(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

inline void trace(const ConversionContext& context, const QString& message) {
    DiagnosticTrace::write(context.trace, message);
}

// Whether anyone listens: callers that build long messages ask first.
inline bool tracing(const ConversionContext& context) {
    return DiagnosticTrace::isActive(context.trace);
}

} // namespace StatementRules

} // namespace kelvrik

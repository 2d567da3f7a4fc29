#pragma once

#include <QString>

#include <functional>

namespace kelvrik {

// Where a conversion's diagnostic lines go: a sink the conversion's context holds (see
// ConversionContext). A context starts without one, and then write() does nothing; callers that
// build long messages ask isActive() first.
namespace DiagnosticTrace {

using Sink = std::function<void(const QString&)>;

inline bool isActive(const Sink& sink) {
    return static_cast<bool>(sink);
}
// Passes "hh:mm:ss.zzz:" followed by message to the sink, if there is one.
void write(const Sink& sink, const QString& message);

} // namespace DiagnosticTrace

} // namespace kelvrik

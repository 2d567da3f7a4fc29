#pragma once

#include <QString>

#include <functional>

// An optional sink for diagnostic lines, the current conversion's (see ConversionContext).
// Nothing is attached by default, and then write() does nothing; callers that build long
// messages ask isActive() first.
namespace DiagnosticTrace {

using Sink = std::function<void(const QString&)>;

// Attaches a sink (an empty function detaches it).
void setSink(Sink sink);
bool isActive();
// Passes "hh:mm:ss.zzz:" followed by message to the sink, if one is attached.
void write(const QString& message);

} // namespace DiagnosticTrace

#include "diagnostic_trace.h"

#include "conversion_context.h"

#include <QTime>

#include <utility>

namespace DiagnosticTrace {

namespace {

Sink& currentSink() {
    return ConversionContext::current().trace;
}

} // namespace

void setSink(Sink sink) {
    currentSink() = std::move(sink);
}

bool isActive() {
    return static_cast<bool>(currentSink());
}

void write(const QString& message) {
    const Sink& sink = currentSink();
    if (!sink)
        return;
    sink(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u':' + message);
}

} // namespace DiagnosticTrace

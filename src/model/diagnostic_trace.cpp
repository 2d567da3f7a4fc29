#include "diagnostic_trace.h"

#include "conversion_context.h"

#include <QTime>

namespace DiagnosticTrace {

void write(const Sink& sink, const QString& message) {
    if (!sink)
        return;
    sink(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u':' + message);
}

bool isActive() {
    return isActive(ConversionContext::current().trace);
}

void write(const QString& message) {
    write(ConversionContext::current().trace, message);
}

} // namespace DiagnosticTrace

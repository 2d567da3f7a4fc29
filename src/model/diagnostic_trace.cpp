/*
 * Puts the local time before a message and hands both to the sink as one string.
 */
#include "diagnostic_trace.h"

#include <QTime>

namespace kelvrik {

namespace DiagnosticTrace {

void write(const Sink& sink, const QString& message) {
    if (!sink)
        return;
    sink(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u':' + message);
}

} // namespace DiagnosticTrace

} // namespace kelvrik

#pragma once

#include "account_registry.h"
#include "date_state.h"
#include "diagnostic_trace.h"
#include "iif_writer.h"
#include "security_registry.h"
#include "statement_run_state.h"

namespace kelvrik {

// Everything one conversion changes while it reads and writes: the date orders and years it
// learned, the statement's bank and kind, the IIF settings, its trace, and the accounts and
// securities its readers made. Each conversion has its own, so that nothing of one steers the
// next and conversions on different threads stay apart.
//
// Nothing finds a context by itself: whoever runs a conversion makes one and hands it (or just
// the member that is needed) to every reader, rule and writer it calls, first among their
// parameters.
class ConversionContext {
public:
    ConversionContext() = default;
    ConversionContext(const ConversionContext&) = delete;
    ConversionContext& operator=(const ConversionContext&) = delete;

    DateState dates;
    StatementRunState run;
    IIFParser::Settings iif;
    // Where diagnostic lines go; none by default.
    DiagnosticTrace::Sink trace;
    // Every account the conversion made, in creation order (they list themselves); the accounts
    // still listed (and so their transactions) are destroyed with the context, last first.
    AccountRegistry accounts;
    SecurityRegistry securities;
};

} // namespace kelvrik

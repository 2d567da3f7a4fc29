#pragma once

#include "account_registry.h"
#include "date_state.h"
#include "diagnostic_trace.h"
#include "iif_writer.h"
#include "security_registry.h"
#include "statement_run_state.h"

// Everything one conversion changes while it reads and writes: the date orders and years it
// learned, the statement's bank and kind, the IIF settings, its trace, and the accounts and
// securities its readers made. Each conversion has its own, so that nothing of one steers the
// next and conversions on different threads stay apart.
//
// The code of a conversion finds its context as ConversionContext::current(): the one a Use
// installed on the calling thread, else one of the thread's own.
class ConversionContext {
public:
    ConversionContext() = default;
    // Destroys the accounts still listed (and so their transactions), last first.
    ~ConversionContext();
    ConversionContext(const ConversionContext&) = delete;
    ConversionContext& operator=(const ConversionContext&) = delete;

    DateState dates;
    StatementRunState run;
    IIFParser::Settings iif;
    // Where diagnostic lines go; none by default.
    DiagnosticTrace::Sink trace;
    // Every account the conversion made, in creation order (they list themselves).
    AccountRegistry accounts;
    SecurityRegistry securities;

    static ConversionContext& current();

    // Makes a context the calling thread's current one while it lives; the one before comes
    // back after.
    class Use {
    public:
        explicit Use(ConversionContext& context);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        ConversionContext* m_previous;
    };
};

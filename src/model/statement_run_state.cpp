/*
 * Reaches the current conversion's run values and sets them to their defaults.
 */
#include "statement_run_state.h"

#include "conversion_context.h"

namespace StatementRun {

StatementRunState& state() {
    return ConversionContext::current().run;
}

void reset() {
    state() = StatementRunState{};
}

} // namespace StatementRun

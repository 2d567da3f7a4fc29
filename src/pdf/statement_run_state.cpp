/*
 * Keeps one shared run state, built on first use; a reset overwrites it in place, so references
 * already held stay valid.
 */
#include "statement_run_state.h"

namespace StatementRun {

StatementRunState& state() {
    static StatementRunState current;
    return current;
}

void reset() {
    state() = StatementRunState{};
}

} // namespace StatementRun

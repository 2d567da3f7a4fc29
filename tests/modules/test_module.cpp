// A module for the loader's tests: it calls nothing of the program and tells its build identity
// and its answer.
#include "build_identity.h"
#include "module_loader.h"

namespace kelvrik {

namespace {

struct Answer {
    int value;
};

const Answer kAnswer{42};

} // namespace

extern "C" const ModuleEntry* kelvrikModule() {
    static const ModuleEntry entry{KELVRIK_TEST_MODULE_BUILD, &kAnswer};
    return &entry;
}

} // namespace kelvrik

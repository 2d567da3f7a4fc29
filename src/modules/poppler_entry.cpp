// The Poppler engine, as the kelvrik-poppler module.
#include "build_identity.h"
#include "module_loader.h"
#include "poppler_module.h"

namespace kelvrik {

extern "C" const ModuleEntry* kelvrikModule() {
    static const ModuleEntry entry{kBuildIdentity, &popplerFunctions()};
    return &entry;
}

} // namespace kelvrik

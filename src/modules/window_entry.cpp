// The window and everything only it uses, as the kelvrik-window module.
#include "app_modules.h"
#include "build_identity.h"
#include "module_loader.h"

namespace kelvrik {

extern "C" const ModuleEntry* kelvrikModule() {
    static const ModuleEntry entry{kBuildIdentity, &windowFunctions()};
    return &entry;
}

} // namespace kelvrik

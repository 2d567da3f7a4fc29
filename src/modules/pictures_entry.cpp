// The statement pictures of --overlay, as the kelvrik-pictures module.
#include "app_modules.h"
#include "build_identity.h"
#include "module_loader.h"

namespace kelvrik {

extern "C" const ModuleEntry* kelvrikModule() {
    static const ModuleEntry entry{kBuildIdentity, &picturesFunctions()};
    return &entry;
}

} // namespace kelvrik

// The modules' code linked into the program itself, as the tests and tools do.
#include "app_modules.h"
#include "poppler_module.h"

namespace kelvrik {

const PopplerModule* popplerModule() {
    return &popplerFunctions();
}

const WindowModule* windowModule() {
    return &windowFunctions();
}

const PicturesModule* picturesModule() {
    return &picturesFunctions();
}

} // namespace kelvrik

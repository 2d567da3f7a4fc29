// The program's modules, loaded from beside the program on first use.
#include "app_modules.h"
#include "module_loader.h"
#include "poppler_module.h"

namespace kelvrik {

// The static is set once, even when threads meet here, and a null from a failed load stays null.
// The cast itself checks nothing: it relies on the loader having matched the build identity, so
// that both sides share one table layout.
const PopplerModule* popplerModule() {
    static const auto* const functions = static_cast<const PopplerModule*>(
        ModuleLoader::functionsOf(QStringLiteral("kelvrik-poppler")));
    return functions;
}

const WindowModule* windowModule() {
    static const auto* const functions = static_cast<const WindowModule*>(
        ModuleLoader::functionsOf(QStringLiteral("kelvrik-window")));
    return functions;
}

const PicturesModule* picturesModule() {
    static const auto* const functions = static_cast<const PicturesModule*>(
        ModuleLoader::functionsOf(QStringLiteral("kelvrik-pictures")));
    return functions;
}

} // namespace kelvrik

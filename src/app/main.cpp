#include "app_modules.h"
#include "command_line.h"
#include "huge_pages.h"
#include "platform.h"
#include "self_updater.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace kelvrik {

namespace {

// Options and quiet conversions run without a window (and without a display).
bool wantsCommandLine(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(u'-'))
            return true;
    }
    return CommandLine::isQuietConversion(arguments);
}

bool displayAvailable() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
}

} // namespace

// The program: the last step of a self-update, a conversion or option without a window, or the
// window, which is loaded from its module only here.
int runProgram(int argc, char* argv[]) {
    keepFreedMemory();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // "setup" and a path: the last step of a self-update. This new program copies itself and its
    // modules over the installed ones and starts the installed program. Without its modules
    // beside it (an older updater took the program alone) nothing is replaced. When that fails
    // the program starts as usual, without the two arguments.
    if (arguments.size() == 2 && arguments[0] == u"setup") {
        {
            QCoreApplication setup(argc, argv);
            const QString me = Platform::programFilePath();
            if (SelfUpdater::hasModulesBeside(me) && SelfUpdater::copyMe(me, arguments[1]) &&
                SelfUpdater::startMe(arguments[1]))
                return 0;
        }
        arguments.clear();
    }

    if (wantsCommandLine(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kelvrik"));
        return CommandLine::run(QCoreApplication::arguments().mid(1));
    }
    if (!displayAvailable()) {
        std::fputs("kelvrik: no display for the window; to convert without one, give the input "
                   "files and, last, an output file ending in \".iif\" (see kelvrik --help)\n",
                   stderr);
        return CommandLine::kUsageError;
    }
    const WindowModule* window = windowModule();
    if (!window)
        return CommandLine::kNothingConverted;
    return window->runWindow(argc, argv, arguments);
}

} // namespace kelvrik

int main(int argc, char* argv[]) {
    return kelvrik::runProgram(argc, argv);
}

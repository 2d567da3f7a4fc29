#include "command_line.h"
#include "main_window.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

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

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvrik"));
    MainWindow window(QApplication::arguments().mid(1));
    window.show();
    return app.exec();
}

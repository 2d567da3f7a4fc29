#include "app_modules.h"
#include "main_window.h"
#include "usage_report.h"
#include "version_info.h"

#include <QApplication>
#include <QIcon>

namespace kelvrik {

namespace {

int runWindow(int& argc, char** argv, const QStringList& arguments) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvrik"));
    // The installed desktop entry and icon: Wayland finds both by the entry's name, X11 window
    // lists show the icon.
    QApplication::setDesktopFileName(QStringLiteral(KELVRIK_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KELVRIK_APP_ID)));
    MainWindow window(arguments);
    window.show();
    return app.exec();
}

} // namespace

const WindowModule& windowFunctions() {
    static const WindowModule functions{&runWindow, &UsageReport::reportInstallation};
    return functions;
}

} // namespace kelvrik

#include "platform.h"
#include "version.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void printLine(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stdout);
}

void printHelp() {
    printLine(QStringLiteral("Usage: kelvrik [--help] [--version]\n"
                             "Converts bank statements (PDF, OFX/QFX/QBO, QIF) into IIF files "
                             "for QuickBooks Desktop."));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvrik"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        printHelp();
        return 0;
    }
    printLine(QStringLiteral("Kelvrik ") + versionText(Platform::programFolder()));
    return 0;
}

#include "command_line.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvrik"));
    return CommandLine::run(QCoreApplication::arguments().mid(1));
}

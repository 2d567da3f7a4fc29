#pragma once

#include "conversion_session.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kelvrik {

// The window, with everything only it uses (workbooks, the update check, the network): loaded
// as the kelvrik-window module when the window opens or the first start is reported.
struct WindowModule {
    // Shows the main window for `arguments` and runs it until it closes; the exit status.
    int (*runWindow)(int& argc, char** argv, const QStringList& arguments);
    // See UsageReport::reportInstallation.
    void (*reportInstallation)(const QUrl& address, const QString& app, const QString& version);
};

// The statement's pages drawn with the reader's boxes (--overlay): loaded as the
// kelvrik-pictures module when pictures are asked for.
struct PicturesModule {
    // See StatementPictures::writePictures.
    bool (*writePictures)(const ConversionSession::CheckedStatement& statement,
                          const QString& folder, QString& error);
};

// This program's modules; nullptr when one cannot be loaded (the reason went to stderr). The
// program loads them on the first call; tests and tools link them in.
const WindowModule* windowModule();
const PicturesModule* picturesModule();

// The tables the modules' code fills in (gui/window_start.cpp, statement_pictures.cpp).
const WindowModule& windowFunctions();
const PicturesModule& picturesFunctions();

} // namespace kelvrik

#pragma once

#include <QDialog>

// Shown once, on the first start: what to set and do before converting, with a button that opens
// the online guide. Centred on the main window at 70 % of its width and 80 % of its height
// (300 × 200 pixels without one), titled with the window's caption.
class FirstRunNotice : public QDialog {
    Q_OBJECT

public:
    FirstRunNotice(QWidget* mainWindow, const QString& guideUrl);

    // The notice's body (rich text).
    static QString bodyText();
};

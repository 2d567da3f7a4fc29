#pragma once

#include <QDialog>
#include <QStringList>

namespace kelvrik {

// The notice's words: its lines, one under the other, and the two buttons.
struct FirstRunNoticeTexts {
    QStringList lines{QStringLiteral("IMPORTANT! Please read below."),
                      QStringLiteral("Before converting, make sure to set the following:"),
                      QStringLiteral("- Backup your Quickbooks company file before importing")};
    QString openGuide = QStringLiteral("Open guide");
    QString ok = QStringLiteral("Ok");
};

// Shown once, on the first start: what to set and do before converting, with a button that opens
// the online guide. Centred on the main window at 70 % of its width and 80 % of its height
// (300 × 200 pixels without one), titled with the window's caption.
class FirstRunNotice : public QDialog {
    Q_OBJECT

public:
    using Texts = FirstRunNoticeTexts;

    FirstRunNotice(QWidget* mainWindow, const QString& guideUrl, const Texts& texts = Texts());

    // The notice's body (rich text): the first line, an empty one, then the others.
    static QString bodyText(const Texts& texts = Texts());
};

} // namespace kelvrik

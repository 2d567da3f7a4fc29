#pragma once

#include <QDialog>
#include <QUrl>

namespace kelvrik {

// The About box's words; %1 in `version` is the version text.
struct AboutDialogTexts {
    QString title = QStringLiteral("About");
    QString version = QStringLiteral("Version %1");
    QString ok = QStringLiteral("OK");
};

// "About": the program's icon and name, "Version " and the version text, and a link to the
// product's page; the link opens the page with the campaign query of the About box.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    using Texts = AboutDialogTexts;

    AboutDialog(const QString& versionText, const QString& productPage, QWidget* parent = nullptr,
                const Texts& texts = Texts());

    // The address the link opens: productPage +
    // "?utm_source=app-win&utm_campaign=about&utm_medium=" + product name + "-" + version text.
    static QUrl linkTarget(const QString& productPage, const QString& versionText);
};

} // namespace kelvrik

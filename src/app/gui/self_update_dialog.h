#pragma once

#include "self_updater.h"
#include "translator.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kelvrik {

// "Auto Update": offers a newer version with its description and a link to the download page.
// "Update Now" runs the updater's download, check and start while the dialog stays responsive:
// the progress bar shows the download and "Later" stops it at the next block. The dialog ends
// Accepted when the new program was started, with kAborted when the update did not go through,
// and Rejected when "Later" was pressed before any download.
class SelfUpdateDialog : public QDialog, public ITranslatable {
    Q_OBJECT

public:
    static constexpr int kAborted = SelfUpdater::kOfferAborted;

    SelfUpdateDialog(const QString& version, const QString& description, SelfUpdater& updater,
                     QWidget* parent = nullptr);
    ~SelfUpdateDialog() override;

    // Shows the offer modally and answers how it ended (see the class comment).
    static int showUpdate(const QString& version, const QString& description, SelfUpdater& updater,
                          QWidget* parent = nullptr);

    // How the link opens the download page (default: the desktop's browser).
    void setOpenUrl(std::function<void(const QUrl&)> openUrl);

    void translate(quint16 key, const QString& value) override;
    QString getTranslateSectionName() const override;
    void postTranslate() override;

public slots:
    // "Later", Escape and the window's close button: during a download they stop it, otherwise
    // they close the dialog.
    void reject() override;

private:
    void updateNow();
    void progressStatus(int position);
    bool checkForCancel();
    void failure();

    SelfUpdater& m_updater;
    QString m_version;
    QString m_versionPattern = QStringLiteral("New version %s is available!");
    std::function<void(const QUrl&)> m_openUrl;
    bool m_downloading = false;
    bool m_cancelRequested = false;

    QLabel* m_versionLabel = nullptr;
    QLabel* m_detailsLabel = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_link = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_laterButton = nullptr;
};

} // namespace kelvrik

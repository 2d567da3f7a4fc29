#pragma once

#include "first_run_notice.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kelvrik {

// Everything the main window asks of the user or of the desktop through a modal box or another
// program. The window uses the standard dialogs; tests put their own answers in place.
struct WindowDialogs {
    enum class Icon { Information, Warning };

    // The open dialog (several files): folder and file name to start with; the chosen files, or
    // none when cancelled.
    std::function<QStringList(const QString& folder, const QString& fileName)> openFiles;
    // The save dialog: the confirmed name, or an empty text when cancelled. It asks before an
    // existing file is overwritten.
    std::function<QString(const QString& folder, const QString& fileName)> saveFile;
    // Any other save dialog: title, proposed file name (with folder) and filter; the confirmed
    // name, or an empty text when cancelled.
    std::function<QString(const QString& title, const QString& fileName, const QString& filter)>
        saveFileAs;
    // A message box with an OK button, captioned `caption`.
    std::function<void(const QString& caption, const QString& text, Icon icon)> message;
    // A Yes/No question; true only for Yes.
    std::function<bool(const QString& text)> question;
    // The password of a protected PDF; nothing when the user cancels.
    std::function<std::optional<QString>()> password;
    // Opens a file, a folder or a web page with the desktop's program for it.
    std::function<void(const QUrl& url)> openUrl;
    // The notice shown once, on the first start, over `window`.
    std::function<void(QWidget* window)> firstRunNotice;
};

// The translatable texts of the standard dialogs: the open and save dialogs, the buttons of the
// message boxes, the password prompt and the first-run notice.
struct DialogTexts {
    QString openTitle = QStringLiteral("Select a transaction file(s)");
    QString saveTitle = QStringLiteral("Save data to...");
    QString allFiles = QStringLiteral("All Files");
    QString ok = QStringLiteral("OK");
    QString yes = QStringLiteral("Yes");
    QString no = QStringLiteral("No");
    QString cancel = QStringLiteral("Cancel");
    QString password = QStringLiteral("PDF Password:");
    FirstRunNotice::Texts firstRun;
};

// The open-dialog filter: statement files first, then "All Files (*.*)" in the given words.
QString statementFileFilter(const QString& allFiles = QStringLiteral("All Files"));

// The platform's dialogs, as children of `parent`, with the texts `texts` holds when they open.
WindowDialogs standardDialogs(QWidget* parent, std::shared_ptr<const DialogTexts> texts);
// `dialogs` with every empty member taken from standardDialogs(parent, texts).
WindowDialogs completedDialogs(WindowDialogs dialogs, QWidget* parent,
                               std::shared_ptr<const DialogTexts> texts);

} // namespace kelvrik

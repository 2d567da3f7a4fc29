/*
 * Supplies the window's dialogs as a set of functions, so that a caller can replace single ones.
 * standardDialogs builds the full Qt set, and completedDialogs fills the empty members of a given
 * set from it. The functions that show translatable texts share one DialogTexts and read it each
 * time they run, so texts changed later through another owner show up in the next dialog.
 */
#include "window_dialogs.h"

#include "first_run_notice.h"
#include "web_addresses.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace kelvrik {

namespace {

// C:/in and a.iif give C:/in/a.iif; without a folder the name stands alone, which leaves the
// starting folder to the dialog.
QString startPath(const QString& folder, const QString& fileName) {
    if (folder.isEmpty())
        return fileName;
    return QDir(folder).filePath(fileName);
}

} // namespace

QString statementFileFilter(const QString& allFiles) {
    // Qt filters hold one "Name (patterns)" per line; the patterns are matched in any case.
    const QString statements = QStringLiteral(
        "(PDF, MS Money, Quicken, QuickBooks) "
        "(*.PDF *.QFX *.QBO *.OFX *.QIF *.OFC *.QBX *.ASO *.QMTF *.pdf *.qfx *.qbo *.ofx *.qif "
        "*.ofc *.qbx *.aso *.qmtf)");
    // The statement filter stands first because the file dialog starts with the first one. Only
    // the name of the second is translated: "Alle Dateien" gives "Alle Dateien (*.*)".
    return statements + u'\n' + QStringLiteral("%1 (*.*)").arg(allFiles);
}

WindowDialogs standardDialogs(QWidget* parent, std::shared_ptr<const DialogTexts> texts) {
    // parent is kept as a bare pointer in these functions, so it must outlive their use.
    WindowDialogs dialogs;
    dialogs.openFiles = [parent, texts](const QString& folder, const QString& fileName) {
        return QFileDialog::getOpenFileNames(parent, texts->openTitle, startPath(folder, fileName),
                                             statementFileFilter(texts->allFiles));
    };
    dialogs.saveFile = [parent, texts](const QString& folder, const QString& fileName) {
        return QFileDialog::getSaveFileName(parent, texts->saveTitle, startPath(folder, fileName),
                                            QStringLiteral("(*.iif) (*.iif)"));
    };
    dialogs.saveFileAs = [parent](const QString& title, const QString& fileName,
                                  const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, fileName, filter);
    };
    dialogs.message = [parent, texts](const QString& caption, const QString& text,
                                      WindowDialogs::Icon icon) {
        QMessageBox box(icon == WindowDialogs::Icon::Warning ? QMessageBox::Warning
                                                             : QMessageBox::Information,
                        caption, text, QMessageBox::Ok, parent);
        box.button(QMessageBox::Ok)->setText(texts->ok);
        box.exec();
    };
    dialogs.question = [parent, texts](const QString& text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kelvrik"), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(texts->yes);
        box.button(QMessageBox::No)->setText(texts->no);
        // Closing the box without an answer counts as No.
        return box.exec() == QMessageBox::Yes;
    };
    dialogs.password = [parent, texts]() -> std::optional<QString> {
        QInputDialog prompt(parent);
        prompt.setWindowTitle(QStringLiteral("Kelvrik"));
        prompt.setLabelText(texts->password);
        prompt.setTextEchoMode(QLineEdit::Password);
        prompt.setOkButtonText(texts->ok);
        prompt.setCancelButtonText(texts->cancel);
        // Cancelling gives nothing, while OK on an empty field gives an empty password; callers
        // can tell the two apart.
        if (prompt.exec() != QDialog::Accepted)
            return std::nullopt;
        return prompt.textValue();
    };
    dialogs.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    dialogs.firstRunNotice = [texts](QWidget* window) {
        FirstRunNotice notice(window, QString::fromUtf8(kGuidePage), texts->firstRun);
        notice.exec();
    };
    return dialogs;
}

WindowDialogs completedDialogs(WindowDialogs dialogs, QWidget* parent,
                               std::shared_ptr<const DialogTexts> texts) {
    const WindowDialogs standard = standardDialogs(parent, std::move(texts));
    // Generic because the members have different signatures. A member already set is left alone;
    // calling one left empty would throw std::bad_function_call.
    auto fill = [](auto& member, const auto& fallback) {
        if (!member)
            member = fallback;
    };
    // Each member of WindowDialogs needs its line here: a new one left out would stay empty.
    fill(dialogs.openFiles, standard.openFiles);
    fill(dialogs.saveFile, standard.saveFile);
    fill(dialogs.saveFileAs, standard.saveFileAs);
    fill(dialogs.message, standard.message);
    fill(dialogs.question, standard.question);
    fill(dialogs.password, standard.password);
    fill(dialogs.openUrl, standard.openUrl);
    fill(dialogs.firstRunNotice, standard.firstRunNotice);
    return dialogs;
}

} // namespace kelvrik

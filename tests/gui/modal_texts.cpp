/*
 * Polls every 10 ms for the application's active modal window, records the texts found in it under
 * the section that matches its class, and then dismisses it. The timer also fires inside a
 * dialog's nested event loop, so a blocking exec() can be read and ended from outside.
 */
#include "modal_texts.h"

#include "self_translate_dialog.h"
#include "self_update_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

using namespace kelvrik;

ModalTexts::ModalTexts() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalTexts::look);
    m_timer.start();
}

QString ModalTexts::sectionOf(const QWidget& window) {
    if (qobject_cast<const SelfTranslateDialog*>(&window))
        return QStringLiteral("TfmSelfTranslate");
    if (qobject_cast<const SelfUpdateDialog*>(&window))
        return QStringLiteral("TfmSelfUpdate");
    return QStringLiteral("TfmMain");
}

void ModalTexts::look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("kelvrikTextsRead").toBool())
        return;
    // Marked before reading and closing, so a later tick that finds the same window still open
    // neither files its texts twice nor gives it another number.
    modal->setProperty("kelvrikTextsRead", true);
    const QString section = sectionOf(*modal);
    const QString prefix = QStringLiteral("modal %1/").arg(m_count++);
    for (const ShownText& shown : shownTexts(*modal))
        m_texts.append({section, {prefix + shown.where, shown.text}});
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->escapeButton())
        box->escapeButton()->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

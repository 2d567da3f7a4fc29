#pragma once

#include "translator.h"
#include "window_dialogs.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kelvrik {

// "Add/Edit translation...": makes or edits a language file. In create mode the target is any
// language the system knows and the texts start from a language that has a translation
// ("Based on:"); in edit mode the target is a language that has one. The grid shows one row per
// line of the file: the based-on text beside the editable translation; section headers and
// lines without "=" are read-only. "Save" writes the file to the translator's first folder and
// offers to send it to the makers.
class SelfTranslateDialog : public QDialog, public ITranslatable {
    Q_OBJECT

public:
    struct Options {
        QString appInternalName; // "Kelvrik"
        QString appVersion;
        // The product's home address for sending; empty disables sending.
        QString urlHome;
        // Quoted in the message when sending fails.
        QString supportEmail;
    };

    SelfTranslateDialog(LanguageTranslator& translator, const QString& language, Options options,
                        WindowDialogs dialogs, QWidget* parent = nullptr);
    ~SelfTranslateDialog() override;

    // Shows the dialog modally; the language to switch to: the saved target when the dialog
    // ends with OK, otherwise `language`.
    static QString showSelfTranslate(LanguageTranslator& translator, const QString& language,
                                     const Options& options, const WindowDialogs& dialogs,
                                     QWidget* parent = nullptr);

    // The code of the language being made or edited.
    QString targetLanguage() const;
    // The grid as the lines of a language file.
    QStringList gridLines() const;
    // Fills the grid from the target's file, or from the based-on language when the target has
    // none (or an empty one).
    void loadGrid();
    // Writes the grid (see the class comment); true when a file was written.
    bool save();

    void translate(quint16 key, const QString& value) override;
    QString getTranslateSectionName() const override;
    void postTranslate() override;

private:
    // Built by the implementation.
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Sends `fileName` as the translation of `language` (see LanguageUpload) and tells the user the
// server's answer ("Received response:") or that sending failed; true when it went through.
bool sendLanguageFile(const QString& language, const QString& fileName,
                      const SelfTranslateDialog::Options& options, const WindowDialogs& dialogs);

} // namespace kelvrik

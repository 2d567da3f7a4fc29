/*
 * Edits a language file as a two-column grid, the original text beside its translation, and writes
 * and optionally sends the result. The constructor builds the widgets, fills the language lists,
 * picks the mode, loads the grid and only then lets the translator put in the dialog's own texts.
 * loadGrid() keeps on each row the key or the raw line it came from, and gridLines() turns the
 * rows back into lines for save(). Parts holds the state these share, above all whether a cell was
 * edited. sendLanguageFile() sends a file already on disk without opening the dialog.
 */
#include "self_translate_dialog.h"

#include "language_upload.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kelvrik {

namespace {

const QString kCaption = QStringLiteral("Kelvrik");
const QString kSectionName = QStringLiteral("TfmSelfTranslate");
const QString kFileExtension = QStringLiteral(".lng");

// Where a grid row keeps what gridLines() needs: the key of a "key=text" row (no value on other
// rows) and the line as it was read.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kLineRole = Qt::UserRole + 1;

// The texts the dialog shows in message boxes; a language file replaces them.
struct MessageTexts {
    QString saveFailed =
        QStringLiteral("Could not save the language file. Please select another location");
    QString received = QStringLiteral("Received response:");
    // sendWithTexts() puts the support address in place of %s; a translation without %s shows no
    // address.
    QString sendFailed = QStringLiteral("Unable to send the file. Please send it by e-mail to %s");
    QString sendQuestion = QStringLiteral(
        "Would you like to send the language file to us to be included on the official release?");
    QString saveAsTitle = QStringLiteral("Save the language file");
    QString languageFiles = QStringLiteral("Language files");
};

// The dialog's message texts in the current language of `translator`.
MessageTexts messageTextsOf(const LanguageTranslator& translator) {
    // Needed when a file is sent without the dialog open, as no translate() call has filled the
    // texts then. The keys are the same as in SelfTranslateDialog::translate(), so a changed key
    // has to be changed in both. A missing or empty entry leaves the English default.
    MessageTexts texts;
    const std::pair<quint16, QString MessageTexts::*> fields[] = {
        {32011, &MessageTexts::saveFailed},  {32012, &MessageTexts::received},
        {32013, &MessageTexts::sendFailed},  {32014, &MessageTexts::sendQuestion},
        {32017, &MessageTexts::saveAsTitle}, {32018, &MessageTexts::languageFiles},
    };
    for (const QString& line : translator.getTranslateStrings(kSectionName)) {
        const quint16 key = LanguageTranslator::keyOf(line);
        const QString text = LanguageTranslator::textOf(line);
        for (const auto& [known, field] : fields) {
            if (key == known && !text.isEmpty())
                texts.*field = text;
        }
    }
    return texts;
}

// One entry of a language list: what the user sees and the code it stands for.
struct LanguageItem {
    QString caption;
    QString code;
};

// "de - Deutsch" for "de", "de-at - Deutsch ( Österreich )" for "de-at"; the code itself when
// no locale matches it exactly.
QString captionOf(const QString& code) {
    // For "de-at" the dash is at 2, which gives the language "de" and the territory "at". For "de"
    // there is no dash, and left(-1) returns the whole string.
    const qsizetype dash = code.indexOf(u'-');
    const QLocale::Language language = QLocale::codeToLanguage(code.left(dash));
    if (language == QLocale::AnyLanguage)
        return code;
    MyLocaleInfo info;
    if (dash < 0) {
        info = LanguageTranslator::getMyLocaleInfo(QLocale(language), false);
    } else {
        const QLocale::Territory territory = QLocale::codeToTerritory(code.mid(dash + 1));
        if (territory == QLocale::AnyTerritory)
            return code;
        info = LanguageTranslator::getMyLocaleInfo(QLocale(language, territory), true);
    }
    // Qt's lookup also accepts other forms, such as "deu" for German. The description then carries
    // the code "de", which is not the code asked for, so the bare code is shown and the two
    // entries stay distinguishable.
    return info.countryLanguage == code ? info.caption : code;
}

// One item per code that can name a language file, sorted by caption.
QList<LanguageItem> languageItems(const QStringList& codes) {
    // Codes may repeat, for instance a built-in language that also has a file in a folder; the set
    // keeps the first. save() later builds a file name from the code, hence the check of its form.
    QList<LanguageItem> items;
    QSet<QString> seen;
    for (const QString& code : codes) {
        if (!LanguageTranslator::isPlainLanguageCode(code) || seen.contains(code))
            continue;
        seen.insert(code);
        items.append({captionOf(code), code});
    }
    std::sort(items.begin(), items.end(), [](const LanguageItem& a, const LanguageItem& b) {
        return a.caption.compare(b.caption, Qt::CaseInsensitive) < 0;
    });
    return items;
}

// The languages that have a translation: the built-in ones and every "<code>.lng" in the
// translator's folders.
QList<LanguageItem> existingLanguages(const LanguageTranslator& translator) {
    QStringList codes = LanguageTranslator::builtInLanguages();
    for (const QString& folder : translator.pathList()) {
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("*") + kFileExtension}, QDir::Files);
        for (const QString& name : names) {
            // The name filter ignores letter case, so "DE.LNG" gets through it too; this
            // case-sensitive check drops it. From "de-at.lng" the last four characters are cut,
            // which leaves "de-at".
            if (name.endsWith(kFileExtension))
                codes.append(name.chopped(kFileExtension.size()));
        }
    }
    return languageItems(codes);
}

// Every language the system knows, with and without its country.
QList<LanguageItem> allLanguages() {
    QStringList codes;
    for (const QLocale& locale : LanguageTranslator::installedLocales()) {
        codes.append(LanguageTranslator::getMyLocaleInfo(locale, true).countryLanguage);
        codes.append(LanguageTranslator::getMyLocaleInfo(locale, false).countryLanguage);
    }
    return languageItems(codes);
}

void fillCombo(QComboBox& combo, const QList<LanguageItem>& items, const QString& selected) {
    // Signals are held back while the list is rebuilt, or each step could reload the grid for a
    // selection that does not last. Whoever calls this after the handlers are connected has to
    // reload the grid itself.
    const QSignalBlocker blocker(combo);
    combo.clear();
    for (const LanguageItem& item : items)
        combo.addItem(item.caption, item.code);
    // findData() gives -1 for an unknown code, which max() turns into the first item. An empty
    // list stays without a selection, and its current data then reads as an empty code.
    combo.setCurrentIndex(std::max(0, combo.findData(selected)));
}

bool hasText(const QStringList& lines) {
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const QString& line) { return !line.trimmed().isEmpty(); });
}

bool isEntryLine(const QString& line) {
    return line.contains(u'=') && !line.contains(u'[');
}

// Call it for lines that pass isEntryLine(): without "=" the whole line would come back as the
// key. Blanks around the key are dropped, so " 10003 =Read" gives "10003".
QString keyText(const QString& line) {
    return line.left(line.indexOf(u'=')).trimmed();
}

// The texts of a language's "key=text" lines by key (the first line of a key wins).
QHash<QString, QString> textsByKey(const QStringList& lines) {
    QHash<QString, QString> texts;
    for (const QString& line : lines) {
        if (isEntryLine(line) && !texts.contains(keyText(line)))
            texts.insert(keyText(line), LanguageTranslator::textOf(line));
    }
    return texts;
}

// Writes through a temporary file renamed over `fileName`, so a failure leaves no half file.
bool writeFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Without a commit the temporary file is dropped.
    return file.write(bytes) == bytes.size() && file.commit();
}

// Returns true only when the upload succeeded. Without a urlHome, or after a failed upload, the
// user gets the message asking for an e-mail instead, so each path ends with one message.
bool sendWithTexts(const QString& language, const QString& fileName,
                   const SelfTranslateDialog::Options& options, const WindowDialogs& dialogs,
                   const MessageTexts& texts) {
    if (!options.urlHome.isEmpty()) {
        const LanguageUpload::Result result =
            LanguageUpload::send(LanguageUpload::uploadAddress(options.urlHome),
                                 options.appInternalName, options.appVersion, language, fileName);
        if (result.sent) {
            dialogs.message(kCaption, texts.received + u'\n' + result.reply,
                            WindowDialogs::Icon::Information);
            return true;
        }
    }
    QString failed = texts.sendFailed;
    failed.replace(QStringLiteral("%s"), options.supportEmail);
    dialogs.message(kCaption, failed, WindowDialogs::Icon::Information);
    return false;
}

} // namespace

// The state behind the dialog. The widget pointers stay null until the dialog's constructor has
// made them, so the methods here may run only after that. The widgets belong to the dialog through
// its layouts, not to this struct.
struct SelfTranslateDialog::Parts {
    Parts(LanguageTranslator& translator, const QString& language,
          SelfTranslateDialog::Options options, WindowDialogs dialogs)
        : m_translator(translator),
          m_language(language.isEmpty() ? translator.language() : language),
          m_options(std::move(options)), m_dialogs(std::move(dialogs)) {}

    // Kept by reference and used again in the dialog's destructor, so the translator must outlive
    // the dialog.
    LanguageTranslator& m_translator;
    // The language the program shows now.
    QString m_language;
    SelfTranslateDialog::Options m_options;
    WindowDialogs m_dialogs;
    MessageTexts m_texts;

    QList<LanguageItem> m_existingLanguages;
    QList<LanguageItem> m_allLanguages;
    // A cell was edited since the dialog opened: changing a list no longer reloads the grid.
    bool m_edited = false;

    QRadioButton* m_rbCreateNew = nullptr;
    QRadioButton* m_rbEditExisting = nullptr;
    QLabel* m_laTranslation = nullptr;
    QComboBox* m_cbLanguage = nullptr;
    QLabel* m_laBasedOn = nullptr;
    QComboBox* m_cbBasedOn = nullptr;
    QPushButton* m_btLoad = nullptr;
    QTableWidget* m_sgTranslation = nullptr;
    QPushButton* m_btSave = nullptr;
    QPushButton* m_btClose = nullptr;

    bool isCreateMode() const { return m_rbCreateNew->isChecked(); }

    // In edit mode the list is hidden: the English texts stand beside the ones being edited.
    QString basedOnLanguage() const {
        if (!isCreateMode() && m_translator.isTranslationAvailable(QStringLiteral("en")))
            return QStringLiteral("en");
        return m_cbBasedOn->currentData().toString();
    }

    QStringList languageFile(const QString& code) const {
        // An empty code would mean the translator's current language.
        return code.isEmpty() ? QStringList() : m_translator.getLanguageFile(code);
    }

    // The target list of the chosen mode; the "Based on:" controls only in create mode.
    void applyMode() {
        // fillCombo() sends no signal, so a change of mode loads no rows by itself; the handler in
        // the constructor does that next.
        if (isCreateMode())
            fillCombo(*m_cbLanguage, m_allLanguages, m_translator.getDefaultLanguage());
        else
            fillCombo(*m_cbLanguage, m_existingLanguages, m_language);
        m_laBasedOn->setVisible(isCreateMode());
        m_cbBasedOn->setVisible(isCreateMode());
    }

    // Only a valid key makes the translation cell editable. Key and line are kept on the item in
    // column 0, where gridLines() reads them; the table takes ownership of both items.
    void addRow(const QString& original, const QString& translation, const QVariant& key,
                const QString& line) {
        const int row = m_sgTranslation->rowCount();
        m_sgTranslation->insertRow(row);
        auto* originalItem = new QTableWidgetItem(original);
        originalItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        originalItem->setData(kKeyRole, key);
        originalItem->setData(kLineRole, line);
        auto* translationItem = new QTableWidgetItem(translation);
        translationItem->setFlags(key.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                      Qt::ItemIsEditable
                                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_sgTranslation->setItem(row, 0, originalItem);
        m_sgTranslation->setItem(row, 1, translationItem);
    }

    // Styles the row after addRow() has put it at the end. Each style change counts as an item
    // change, so this relies on the signals being blocked in loadGrid().
    void addHeaderRow(const QString& line) {
        addRow(line, QString(), QVariant(), line);
        const int row = m_sgTranslation->rowCount() - 1;
        const QBrush background = m_sgTranslation->palette().brush(QPalette::Button);
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_sgTranslation->item(row, column);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(background);
        }
    }

    // The rows follow the target's lines. With "10003=Read" in the base and "10003=Lire" in the
    // target, the row shows Read beside Lire; a key the base lacks shows the target's text in both
    // columns. A target without text starts as a copy of the base, ready to be overwritten.
    void loadGrid(const QString& target) {
        const QStringList basedOn = languageFile(basedOnLanguage());
        QStringList lines = languageFile(target);
        if (!hasText(lines))
            lines = basedOn;
        const QHash<QString, QString> originals = textsByKey(basedOn);

        // Filling the table emits itemChanged, which would set m_edited and stop the lists from
        // reloading the grid.
        const QSignalBlocker blocker(m_sgTranslation);
        m_sgTranslation->setRowCount(0);
        for (const QString& line : lines) {
            if (line.contains(u'[')) {
                addHeaderRow(line);
            } else if (isEntryLine(line)) {
                const QString key = keyText(line);
                const QString text = LanguageTranslator::textOf(line);
                addRow(originals.value(key, text), text, key, line);
            } else {
                addRow(line, QString(), QVariant(), line);
            }
        }
    }
};

SelfTranslateDialog::SelfTranslateDialog(LanguageTranslator& translator, const QString& language,
                                         Options options, WindowDialogs dialogs, QWidget* parent)
    : QDialog(parent),
      m_parts(std::make_unique<Parts>(
          translator, language, std::move(options),
          completedDialogs(std::move(dialogs), this, std::make_shared<DialogTexts>()))) {
    setObjectName(QStringLiteral("fmSelfTranslate"));
    setWindowTitle(QStringLiteral("Add/Edit Translation"));
    Parts& p = *m_parts;

    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    p.m_rbCreateNew =
        named(new QRadioButton(QStringLiteral("Create New Translation")), "rbCreateNew");
    p.m_rbEditExisting =
        named(new QRadioButton(QStringLiteral("Edit Existing Translation")), "rbEditExisting");
    p.m_laTranslation = named(new QLabel(QStringLiteral("Translation:")), "laTranslation");
    p.m_cbLanguage = named(new QComboBox, "cbLanguage");
    p.m_laBasedOn = named(new QLabel(QStringLiteral("Based on:")), "laBasedOn");
    p.m_cbBasedOn = named(new QComboBox, "cbBasedOn");
    p.m_btLoad = named(new QPushButton(QStringLiteral("Load")), "btLoad");
    p.m_sgTranslation = named(new QTableWidget(0, 2), "sgTranslation");
    p.m_btSave = named(new QPushButton(QStringLiteral("Save")), "btSave");
    p.m_btClose = named(new QPushButton(QStringLiteral("Close")), "btClose");

    // The lists hold hundreds of languages in many scripts: size them by a fixed width instead
    // of measuring every caption.
    for (QComboBox* combo : {p.m_cbLanguage, p.m_cbBasedOn}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(24);
    }
    p.m_laTranslation->setBuddy(p.m_cbLanguage);
    p.m_laBasedOn->setBuddy(p.m_cbBasedOn);
    // This creates the header items that translate() changes for keys 32008 and 32009; without it
    // horizontalHeaderItem() would return null.
    p.m_sgTranslation->setHorizontalHeaderLabels(
        {QStringLiteral("Original"), QStringLiteral("Translation")});
    p.m_sgTranslation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    p.m_sgTranslation->verticalHeader()->hide();
    p.m_sgTranslation->setSelectionMode(QAbstractItemView::SingleSelection);
    p.m_btSave->setDefault(true);

    auto* modes = new QHBoxLayout;
    modes->addWidget(p.m_rbCreateNew);
    modes->addWidget(p.m_rbEditExisting);
    modes->addStretch();
    auto* languages = new QHBoxLayout;
    languages->addWidget(p.m_laTranslation);
    languages->addWidget(p.m_cbLanguage, 1);
    languages->addWidget(p.m_laBasedOn);
    languages->addWidget(p.m_cbBasedOn, 1);
    languages->addWidget(p.m_btLoad);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(p.m_btSave);
    buttons->addWidget(p.m_btClose);
    auto* layout = new QVBoxLayout(this);
    // Adding the rows to the dialog's layout makes the dialog the parent of their widgets. The two
    // radio buttons exclude each other only once they share a parent, so this comes before one is
    // checked.
    layout->addLayout(modes);
    layout->addLayout(languages);
    layout->addWidget(p.m_sgTranslation, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    p.m_existingLanguages = existingLanguages(translator);
    p.m_allLanguages = allLanguages();
    fillCombo(*p.m_cbBasedOn, p.m_existingLanguages, p.m_language);
    // A program running in the translator's default language opens the dialog on a new
    // translation, otherwise on the one in use.
    const bool editing = p.m_language != translator.getDefaultLanguage();
    (editing ? p.m_rbEditExisting : p.m_rbCreateNew)->setChecked(true);
    p.applyMode();

    // Connected only after the first selections are made, so setting up the lists triggers none of
    // these handlers. Once a cell was edited, a change of list keeps the rows, and with them the
    // user's work.
    auto reloadUnlessEdited = [this] {
        if (!m_parts->m_edited)
            loadGrid();
    };
    // One button is enough: checking the other unchecks this one, so toggled fires in both
    // directions.
    connect(p.m_rbCreateNew, &QRadioButton::toggled, this, [this, reloadUnlessEdited] {
        m_parts->applyMode();
        reloadUnlessEdited();
    });
    connect(p.m_cbLanguage, &QComboBox::currentIndexChanged, this, reloadUnlessEdited);
    connect(p.m_cbBasedOn, &QComboBox::currentIndexChanged, this, reloadUnlessEdited);
    // The Load button reloads even after an edit and so discards the changes.
    connect(p.m_btLoad, &QPushButton::clicked, this, &SelfTranslateDialog::loadGrid);
    connect(p.m_sgTranslation, &QTableWidget::itemChanged, this,
            [this] { m_parts->m_edited = true; });
    connect(p.m_btSave, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(p.m_btClose, &QPushButton::clicked, this, &QDialog::reject);

    loadGrid();
    translator.translate(*this);
}

// The translator must not keep a form that is gone. m_parts is still alive in the destructor's
// body, so the reference can be used here.
SelfTranslateDialog::~SelfTranslateDialog() {
    m_parts->m_translator.removeForm(*this);
}

// Returns the code of the saved language, or the one passed in when the dialog was closed without
// saving, so a caller can compare the two. The result is read while the dialog and its list still
// exist.
QString SelfTranslateDialog::showSelfTranslate(LanguageTranslator& translator,
                                               const QString& language, const Options& options,
                                               const WindowDialogs& dialogs, QWidget* parent) {
    SelfTranslateDialog dialog(translator, language, options, dialogs, parent);
    if (dialog.exec() == QDialog::Accepted)
        return dialog.targetLanguage();
    return language;
}

QString SelfTranslateDialog::targetLanguage() const {
    return m_parts->m_cbLanguage->currentData().toString();
}

// The reverse of loadGrid(): rows without a key give back their line unchanged, rows with one are
// put together from the key and the translation column. The original column is only for reading.
// addRow() fills both columns, so neither item is null.
QStringList SelfTranslateDialog::gridLines() const {
    const QTableWidget& grid = *m_parts->m_sgTranslation;
    QStringList lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QTableWidgetItem* original = grid.item(row, 0);
        const QVariant key = original->data(kKeyRole);
        if (!key.isValid()) {
            lines.append(original->data(kLineRole).toString());
            continue;
        }
        // A line break would split the entry into two lines.
        QString translation = grid.item(row, 1)->text();
        translation.replace(u'\r', u' ').replace(u'\n', u' ');
        lines.append(key.toString() + u'=' + translation);
    }
    return lines;
}

void SelfTranslateDialog::loadGrid() {
    m_parts->loadGrid(targetLanguage());
}

bool SelfTranslateDialog::save() {
    Parts& p = *m_parts;
    const QString target = targetLanguage();
    const QByteArray bytes = (gridLines().join(u'\n') + u'\n').toUtf8();
    const QString folder = p.m_translator.getPathToWrite();
    // The parts are joined without a separator, so a folder has to end with one. An empty folder
    // leaves the name empty, which sends the loop straight to the question for a location.
    QString fileName = folder.isEmpty() ? QString() : folder + target + kFileExtension;
    // Repeats until a write succeeds or the user cancels. After a failed write the same path is
    // proposed again; with no folder it is a bare name such as "de.lng".
    while (fileName.isEmpty() || !writeFile(fileName, bytes)) {
        p.m_dialogs.message(kCaption, p.m_texts.saveFailed, WindowDialogs::Icon::Warning);
        const QString proposed = fileName.isEmpty() ? target + kFileExtension : fileName;
        fileName = p.m_dialogs.saveFileAs(
            p.m_texts.saveAsTitle, proposed,
            QStringLiteral("%1 (*%2)").arg(p.m_texts.languageFiles, kFileExtension));
        if (fileName.isEmpty())
            return false;
    }
    setResult(QDialog::Accepted);
    // The file is already saved, so a declined or failed sending does not change the result;
    // sendWithTexts() has told the user about a failure.
    if (!p.m_options.urlHome.isEmpty() && p.m_dialogs.question(p.m_texts.sendQuestion))
        sendWithTexts(target, fileName, p.m_options, p.m_dialogs, p.m_texts);
    return true;
}

// Widget texts change at once, message texts wait in m_texts until a box opens. 32004 and 32006,
// like other unlisted keys, are ignored.
void SelfTranslateDialog::translate(quint16 key, const QString& value) {
    Parts& p = *m_parts;
    switch (key) {
    case 32001:
        setWindowTitle(value);
        break;
    case 32002:
        p.m_rbCreateNew->setText(value);
        break;
    case 32003:
        p.m_rbEditExisting->setText(value);
        break;
    case 32005:
        p.m_laTranslation->setText(value);
        break;
    case 32007:
        p.m_btLoad->setText(value);
        break;
    case 32008:
        p.m_sgTranslation->horizontalHeaderItem(0)->setText(value);
        break;
    case 32009:
        p.m_sgTranslation->horizontalHeaderItem(1)->setText(value);
        break;
    case 32010:
        p.m_btSave->setText(value);
        break;
    case 32011:
        p.m_texts.saveFailed = value;
        break;
    case 32012:
        p.m_texts.received = value;
        break;
    case 32013:
        p.m_texts.sendFailed = value;
        break;
    case 32014:
        p.m_texts.sendQuestion = value;
        break;
    case 32015:
        p.m_laBasedOn->setText(value);
        break;
    case 32016:
        p.m_btClose->setText(value);
        break;
    case 32017:
        p.m_texts.saveAsTitle = value;
        break;
    case 32018:
        p.m_texts.languageFiles = value;
        break;
    default:
        break;
    }
}

QString SelfTranslateDialog::getTranslateSectionName() const {
    return kSectionName;
}

// Nothing is left to do, as translate() puts each text straight where it is used.
void SelfTranslateDialog::postTranslate() {}

bool sendLanguageFile(const QString& language, const QString& fileName,
                      const SelfTranslateDialog::Options& options, const WindowDialogs& dialogs) {
    return sendWithTexts(language, fileName, options, dialogs, messageTextsOf(translator()));
}

} // namespace kelvrik

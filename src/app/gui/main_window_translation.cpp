#include "main_window.h"

#include "hint_helper.h"
#include "parsed_transaction_view.h"
#include "self_translate_dialog.h"
#include "settings_keys.h"
#include "storage.h"
#include "web_addresses.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <map>

namespace {

const QString kSection = QStringLiteral("TfmMain");

} // namespace

// The language the settings keep wins over the one the system suggests.
void MainWindow::startTranslation() {
    setTranslatorAppName(QStringLiteral("Kelvrik"));
    LanguageTranslator& shared = translatorWithPath(sharedSettingsFolder());
    const Storage& store = productStore();
    const QString stored = store.readString(SettingsKeys::Language);
    if (!stored.isEmpty() && stored != shared.language())
        shared.setLanguage(stored);
    m_translationHome = store.readString(SettingsKeys::TranslationHome).trimmed();
}

QString MainWindow::getTranslateSectionName() const {
    return kSection;
}

void MainWindow::translate(quint16 key, const QString& value) {
    if (value.isEmpty())
        return;
    const auto tabCaption = [](QTabWidget* tabs, int index) {
        return [tabs, index](const QString& text) { tabs->setTabText(index, text); };
    };
    const auto actionText = [](QAction* action) {
        return [action](const QString& text) { action->setText(text); };
    };
    const auto menuTitle = [](QMenu* menu) {
        return [menu](const QString& text) { menu->setTitle(text); };
    };
    const std::map<quint16, std::function<void(const QString&)>> setters{
        {10029, menuTitle(mnFile)},
        {10030, actionText(mnLoad)},
        {10031, actionText(mnSave)},
        {10437, actionText(OpenMappingFolder1)},
        {10032, actionText(mnExit)},
        {10033, menuTitle(mnEdit)},
        {10036, menuTitle(mnLanguage)},
        {10037, actionText(mnAddEditTranslation)},
        {10048, actionText(Submitselectedtranslation1)},
        {10038,
         [this](const QString& text) {
             mnHelp->setTitle(text);
             btHint->setText(text);
         }},
        {10040, actionText(mnOnlineHelp)},
        {10046, actionText(mnCheckForUpdates)},
        {10039, actionText(mnAbout)},
        {10003, [this](const QString& text) { btReadFile->setText(text); }},
        {10015,
         [this](const QString& text) {
             m_texts.transactions = text;
             if (m_shownCount)
                 setTransactionCount(*m_shownCount);
             else
                 pcMain->setTabText(0, text);
         }},
        {10016, tabCaption(pcMain, 1)},
        {10100, tabCaption(pcSource, 0)},
        {10101, tabCaption(pcSource, 1)},
        {10411, tabCaption(pcMain, 3)},
        {10205, [this](const QString& text) { btChangeSign->setText(text); }},
        {10436, [this](const QString& text) { btSave->setText(text); }},
        {10422, [this](const QString& text) { laCSVDateFormat->setText(text); }},
        {10423, [this](const QString& text) { laDefaultYear->setText(text); }},
        {10434, [this](const QString& text) { DuplicatePayeeMemo->setText(text); }},
        {10084, [this](const QString& text) { ckOpenAfterSave->setText(text); }},
        {10043, [this](const QString& text) { m_dialogTexts->openTitle = text; }},
        {10044, [this](const QString& text) { m_dialogTexts->saveTitle = text; }},
        {10066, [this](const QString& text) { m_dialogTexts->allFiles = text; }},
        {10063, [this](const QString& text) { m_texts.cannotSave = text; }},
        {10211, [this](const QString& text) { edFileName->setPlaceholderText(text); }},
        {10461,
         [this](const QString& text) {
             const bool showingDefault = laHelpHint->text() == m_texts.defaultHelp;
             m_texts.defaultHelp = text;
             if (showingDefault)
                 laHelpHint->setText(text);
         }},
    };
    if (const auto setter = setters.find(key); setter != setters.end()) {
        setter->second(value);
        return;
    }
    // Column titles and hints keep their texts where they are used.
    if (ParsedTransactionView::setTitleTextForKey(key, value))
        return;
    HintHelper::setHintText(key, value);
}

QList<quint16> MainWindow::translationKeys() {
    QList<quint16> keys{10029, 10030, 10031, 10437, 10032, 10033, 10036, 10037, 10048, 10038, 10040,
                        10046, 10039, 10003, 10015, 10016, 10100, 10101, 10411, 10205, 10436, 10422,
                        10423, 10434, 10084, 10043, 10044, 10066, 10063, 10211, 10461,
                        // column titles
                        10017, 10019, 10022, 10424, 10425, 10076, 10426, 10073, 10062, 10018, 10428,
                        10429, 10430, 10431, 10068, 10080, 10081, 10082};
    // hints
    for (quint16 key = 10439; key <= 10460; ++key) {
        if (!HintHelper::hintText(key).isEmpty())
            keys.append(key);
    }
    return keys;
}

void MainWindow::postTranslate() {
    populateColumnHeader();
    fitOutputPanel();
}

// ---- The Language menu ----

void MainWindow::fillLanguageMenu() {
    LanguageTranslator& shared = translator();
    // Each caption once, sorted; a locale offers its language-country translation, else its
    // language's.
    std::map<QString, QString> byCaption;
    for (const QLocale& locale : LanguageTranslator::installedLocales()) {
        const QString withCountry = LanguageTranslator::getLanguageForLocale(locale, true);
        const QString language = LanguageTranslator::getLanguageForLocale(locale, false);
        if (shared.isTranslationAvailable(withCountry))
            byCaption.emplace(LanguageTranslator::getMyLocaleInfo(locale, true).caption,
                              withCountry);
        else if (shared.isTranslationAvailable(language))
            byCaption.emplace(LanguageTranslator::getMyLocaleInfo(locale, false).caption, language);
    }
    mnLanguage->clear();
    auto* group = new QActionGroup(mnLanguage);
    for (const auto& [caption, code] : byCaption) {
        QAction* item = mnLanguage->addAction(caption);
        item->setCheckable(true);
        item->setChecked(code == shared.language());
        item->setData(code);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, code = code] { chooseLanguage(code); });
    }
    mnLanguage->addSeparator();
    mnLanguage->addAction(mnAddEditTranslation);
    mnLanguage->addAction(Submitselectedtranslation1);
    // Only a translation made here (a file on disk) can be sent, and only where sending is set up.
    Submitselectedtranslation1->setEnabled(!m_translationHome.isEmpty() &&
                                           shared.getTranslationType() ==
                                               TranslationLanguageFileType::File);
}

void MainWindow::chooseLanguage(const QString& code) {
    LanguageTranslator& shared = translator();
    shared.setLanguage(code);
    if (shared.language() == code)
        productStore().writeString(SettingsKeys::Language, code);
}

void MainWindow::addEditTranslation() {
    LanguageTranslator& shared = translator();
    const SelfTranslateDialog::Options options{QStringLiteral("Kelvrik"), m_versionText,
                                               m_translationHome, QString::fromUtf8(kSupportEmail)};
    const QString chosen =
        SelfTranslateDialog::showSelfTranslate(shared, shared.language(), options, m_dialogs, this);
    if (chosen != shared.language())
        chooseLanguage(chosen);
}

void MainWindow::submitTranslation() {
    LanguageTranslator& shared = translator();
    if (shared.getTranslationType() != TranslationLanguageFileType::File)
        return;
    const SelfTranslateDialog::Options options{QStringLiteral("Kelvrik"), m_versionText,
                                               m_translationHome, QString::fromUtf8(kSupportEmail)};
    sendLanguageFile(shared.language(), shared.getFileName(), options, m_dialogs);
}

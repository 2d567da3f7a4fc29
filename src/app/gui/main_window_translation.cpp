/*
 * Gives the main window its texts in the chosen language and runs the Language menu.
 * startTranslation() settles the language from the settings; after that each text arrives in
 * translate() under a numeric key and goes to a widget, a kept string, the message table, a column
 * title or a hint. postTranslate() then hands the kept strings to the widgets that compose their
 * own texts, so it has to run after the last translate() of a round. The menu and the translation
 * dialog both change the language through chooseLanguage(), which also stores it.
 */
#include "main_window.h"

#include "account_panel.h"
#include "hint_helper.h"
#include "parsed_account.h"
#include "parsed_transaction_view.h"
#include "rule_grid.h"
#include "self_translate_dialog.h"
#include "settings_keys.h"
#include "storage.h"
#include "web_addresses.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <map>
#include <vector>

namespace kelvrik {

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
    // Trimmed, so that a setting of blanks only counts as empty; fillLanguageMenu() then leaves
    // the submit action disabled.
    m_translationHome = store.readString(SettingsKeys::TranslationHome).trimmed();
}

QString MainWindow::getTranslateSectionName() const {
    return kSection;
}

// Routes one text by its key. The lambdas below each turn a widget or string into a setter, the
// table pairs keys with setters, and a key the table lacks is offered in turn to the message
// wording, the column titles and the hints. The table is built again on each call from the current
// widget pointers, so the widgets must exist before the first text arrives.
void MainWindow::translate(quint16 key, const QString& value) {
    // An empty value changes nothing: the text now in place stays.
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
    const auto caption = [](auto* widget) {
        return [widget](const QString& text) { widget->setText(text); };
    };
    // The list is copied into a vector because the setter runs later than the statement that
    // builds the table, when the array behind an initializer_list is gone. The header items must
    // already exist, since horizontalHeaderItem() gives null for a column without one. Key 10471,
    // for example, sets column 1 of both PayeeCategoryMapping and CategoryMapping.
    const auto gridTitle = [](int column, std::initializer_list<RuleGrid*> grids) {
        return [column, grids = std::vector<RuleGrid*>(grids)](const QString& text) {
            for (RuleGrid* grid : grids)
                grid->horizontalHeaderItem(column)->setText(text);
        };
    };
    // Texts composed when shown, or shown by other widgets: kept here, passed on in
    // postTranslate().
    const auto keep = [](QString& target) {
        return [&target](const QString& text) { target = text; };
    };
    StatementCheck::Wording& check = m_texts.checks.lines.check;
    ConversionSession::CheckedStatement::Wording& lines = m_texts.checks.lines;
    DialogTexts& dialogs = *m_dialogTexts;
    const std::map<quint16, std::function<void(const QString&)>> setters{
        {10029, menuTitle(mnFile)},
        {10030, actionText(mnLoad)},
        {10031, actionText(mnSave)},
        {10437, actionText(OpenMappingFolder1)},
        {10483, actionText(ConvertExcel)},
        {10032, actionText(mnExit)},
        {10033, menuTitle(mnEdit)},
        {10484, actionText(mnRememberConverted)},
        {10485, actionText(mnForgetConverted)},
        {10486, keep(m_texts.forgetQuestion)},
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
        {10039,
         [this](const QString& text) {
             mnAbout->setText(text);
             m_texts.about.title = text;
         }},
        {10003, caption(btReadFile)},
        {10015,
         [this](const QString& text) {
             // The text is kept first because a tab caption with a count is made elsewhere, in
             // setTransactionCount(); only without a count does the text go on the tab as it is.
             m_texts.transactions = text;
             if (m_shownCount)
                 setTransactionCount(*m_shownCount);
             else
                 pcMain->setTabText(0, text);
         }},
        {10016, tabCaption(pcMain, 1)},
        {10100, tabCaption(pcSource, 0)},
        {10101, tabCaption(pcSource, 1)},
        {10468, tabCaption(pcMain, 2)},
        {10411, tabCaption(pcMain, 3)},
        {10464, caption(laSelected)},
        {10465, caption(btCheck)},
        {10466, caption(btUncheck)},
        {10205, caption(btChangeSign)},
        {10467, caption(laShowDates)},
        {10436, caption(btSave)},
        {10422, caption(laCSVDateFormat)},
        {10423, caption(laDefaultYear)},
        {10462, caption(laPDFLibrary)},
        {10463, caption(SwitchPayeeMemo)},
        {10469, gridTitle(0, {PayeeMapping, PayeeCategoryMapping})},
        {10470, gridTitle(1, {PayeeMapping})},
        {10471, gridTitle(1, {PayeeCategoryMapping, CategoryMapping})},
        {10472, gridTitle(0, {CategoryMapping})},
        {10473, caption(laMappingNote)},
        {10474, keep(m_texts.mapAccounts)},
        {10475, keep(m_texts.accountName)},
        {10563, keep(m_texts.defaultAccount)},
        {10476, caption(laIIFExpensesAccountName)},
        {10477, caption(laIIFIncomeAccountName)},
        {10478, caption(laIIFDateFormat)},
        {10479, [this](const QString& text) { rgIIFTarget->setTitle(text); }},
        {10480, caption(iifTargets->button(0))},
        {10481, caption(iifTargets->button(1))},
        {10482, caption(iifTargets->button(2))},
        {10434, caption(DuplicatePayeeMemo)},
        {10084, caption(ckOpenAfterSave)},
        {10487, keep(m_texts.reading)},
        {10043, keep(dialogs.openTitle)},
        {10044, keep(dialogs.saveTitle)},
        {10066, keep(dialogs.allFiles)},
        {10063, keep(m_texts.cannotSave)},
        {10211, [this](const QString& text) { edFileName->setPlaceholderText(text); }},
        {10461,
         [this](const QString& text) {
             // Compared before the default is replaced: afterwards the old default on the label
             // would no longer equal m_texts.defaultHelp and would stay in the former language. A
             // label showing some other help is left alone.
             const bool showingDefault = laHelpHint->text() == m_texts.defaultHelp;
             m_texts.defaultHelp = text;
             if (showingDefault)
                 laHelpHint->setText(text);
         }},
        // The Statement tab.
        {10506, keep(m_texts.statement.fitWidth)},
        {10507, keep(m_texts.statement.smaller)},
        {10508, keep(m_texts.statement.larger)},
        {10509, keep(m_texts.statement.rows)},
        {10510, keep(m_texts.statement.captions)},
        {10511, keep(m_texts.statement.checkFigures)},
        {10512, keep(m_texts.statement.likelyMisses)},
        {10513, keep(m_texts.statement.noStatement)},
        // The statement check's lines.
        {10514, keep(check.balanced)},
        {10515, keep(check.differsBy)},
        {10516, keep(check.differsInTotals)},
        {10517, keep(check.differsInBalance)},
        {10518, keep(check.cannotCheck)},
        {10519, keep(check.noBalances)},
        {10520, keep(check.severalAccounts)},
        {10521, keep(check.outsidePeriod)},
        {10522, keep(check.itemsDiffer)},
        {10523, keep(check.amountsDiffer)},
        {10524, keep(lines.statement)},
        {10525, keep(lines.otherEngine)},
        {10526, keep(lines.account)},
        {10527, keep(lines.closingBalance)},
        {10528, keep(lines.noClosingBalance)},
        {10529, keep(m_texts.checks.rowsMarked)},
        // The rows' notes.
        {10530, keep(m_texts.rows.convertedBefore)},
        {10531, keep(m_texts.rows.alsoLoaded)},
        {10532, keep(m_texts.rows.outsidePeriod)},
        {10533, keep(m_texts.rows.outsideDays)},
        // The dialogs.
        {10552, keep(dialogs.password)},
        {10553, keep(dialogs.firstRun.lines[0])},
        {10554, keep(dialogs.firstRun.lines[1])},
        {10555, keep(dialogs.firstRun.lines[2])},
        {10556, keep(dialogs.firstRun.openGuide)},
        {10557, keep(dialogs.firstRun.ok)},
        {10558, keep(m_texts.about.version)},
        {10559,
         [this](const QString& text) {
             m_texts.about.ok = text;
             m_dialogTexts->ok = text;
         }},
        {10560, keep(dialogs.yes)},
        {10561, keep(dialogs.no)},
        {10562, keep(dialogs.cancel)},
    };
    if (const auto setter = setters.find(key); setter != setters.end()) {
        setter->second(value);
        return;
    }
    if (m_texts.messages.setText(key, value))
        return;
    // Column titles and hints keep their texts where they are used.
    if (m_model->view().setTitleTextForKey(key, value))
        return;
    HintHelper::setHintText(key, value);
}

// Lists the keys whose texts the window takes, gathered from fixed numbers, from the hints that
// have a text and from the message table. Nothing ties the fixed numbers to the table in
// translate(), so the two are kept in step by hand.
QList<quint16> MainWindow::translationKeys() {
    QList<quint16> keys;
    // menus, captions, tabs, texts of the window and its dialogs
    for (const auto& [first, last] :
         {std::pair<quint16, quint16>{10462, 10487}, {10506, 10533}, {10552, 10563}})
        for (quint16 key = first; key <= last; ++key)
            keys.append(key);
    keys << 10029 << 10030 << 10031 << 10437 << 10032 << 10033 << 10036 << 10037 << 10048 << 10038
         << 10040 << 10046 << 10039 << 10003 << 10015 << 10016 << 10100 << 10101 << 10411 << 10205
         << 10436 << 10422 << 10423 << 10434 << 10084 << 10043 << 10044 << 10066 << 10063 << 10211
         << 10461;
    // column titles
    keys << 10017 << 10019 << 10022 << 10424 << 10425 << 10076 << 10426 << 10073 << 10062 << 10018
         << 10428 << 10429 << 10430 << 10431 << 10068 << 10080 << 10081 << 10082;
    for (quint16 key = 10488; key <= 10502; ++key)
        keys.append(key);
    // hints
    for (quint16 key = 10439; key <= 10505; ++key) {
        // The range also covers keys listed above, such as 10462 to 10487, so a number is added
        // only when a hint text stands under it.
        if (!HintHelper::hintText(key).isEmpty())
            keys.append(key);
    }
    // messages
    for (const MessageWording::Entry& entry : MessageWording::entries())
        keys.append(entry.key);
    return keys;
}

// Runs after the translate() calls and passes on what they only kept: the statement view, the
// check panel, the row notes and the account captions get their whole set at once rather than text
// by text.
void MainWindow::postTranslate() {
    populateColumnHeader();
    statementView->setTexts(m_texts.statement);
    checkPanel->setTexts(m_texts.checks);
    m_model->setWording(m_texts.rows);
    accountPanel->setCaptions(m_texts.mapAccounts, m_texts.accountName);
    const QList<ParsedAccount*>& accounts = m_session.mappedAccounts();
    // Stops at the shorter of the two, because the panel and the session's list of accounts need
    // not have the same length at this moment.
    for (int i = 0; i < accountPanel->count() && i < accounts.size(); ++i)
        accountPanel->setTitle(i, accountTitle(*accounts[i]));
    fitLeftPanel();
    fitOutputPanel();
}

// ---- The Language menu ----

void MainWindow::fillLanguageMenu() {
    LanguageTranslator& shared = translator();
    // Each caption once, sorted; a locale offers its language-country translation, else its
    // language's.
    std::map<QString, QString> byCaption;
    for (const QLocale& locale : LanguageTranslator::installedLocales()) {
        // For an Austrian German locale this tries "de-at" first and then "de". Locales that fall
        // back to the same caption give a single entry, as emplace() keeps the first and drops
        // later ones.
        const QString withCountry = LanguageTranslator::getLanguageForLocale(locale, true);
        const QString language = LanguageTranslator::getLanguageForLocale(locale, false);
        if (shared.isTranslationAvailable(withCountry))
            byCaption.emplace(LanguageTranslator::getMyLocaleInfo(locale, true).caption,
                              withCountry);
        else if (shared.isTranslationAvailable(language))
            byCaption.emplace(LanguageTranslator::getMyLocaleInfo(locale, false).caption, language);
    }
    // QMenu::clear() deletes actions the menu itself owns and no other widget shows. That disposes
    // of the former language entries; the two fixed actions added back below must have another
    // owner to survive.
    mnLanguage->clear();
    auto* group = new QActionGroup(mnLanguage);
    for (const auto& [caption, code] : byCaption) {
        QAction* item = mnLanguage->addAction(caption);
        item->setCheckable(true);
        item->setChecked(code == shared.language());
        item->setData(code);
        group->addAction(item);
        // The code is copied into the handler, since byCaption is gone by the time the user picks
        // an entry.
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
    // The translator is asked again because it may not have taken the code. A refused code leaves
    // the stored setting as it was, so startTranslation() does not try it next time.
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
    // The menu action is enabled by the state at the time fillLanguageMenu() ran; this covers a
    // language switched since then to one that is not a file on disk.
    if (shared.getTranslationType() != TranslationLanguageFileType::File)
        return;
    const SelfTranslateDialog::Options options{QStringLiteral("Kelvrik"), m_versionText,
                                               m_translationHome, QString::fromUtf8(kSupportEmail)};
    sendLanguageFile(shared.language(), shared.getFileName(), options, m_dialogs);
}

} // namespace kelvrik

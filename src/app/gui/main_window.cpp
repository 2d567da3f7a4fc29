/*
 * Connects the window's controls to a ConversionSession, which holds the transactions and options,
 * and to the list model that displays them. The handler of a conversion option stores the new
 * value in the session first and then has the rows rebuilt or the input read again, so that the
 * second step works from the new value. Converting takes the rules from the grids, collects the
 * checked rows, asks for a file name and hands the rows to the session for writing. Handlers that
 * would disturb a running load return early while m_loading is set.
 */
#include "main_window.h"

#include "about_dialog.h"
#include "account_panel.h"
#include "date_helper.h"
#include "hint_helper.h"
#include "hint_tooltips.h"
#include "iif_writer.h"
#include "parsed_transaction.h"
#include "parsed_transaction_view.h"
#include "platform.h"
#include "rule_grid.h"
#include "spreadsheet_to_iif.h"
#include "sqlite_history.h"
#include "statement_view.h"
#include "storage.h"
#include "transaction_list_model.h"
#include "update_check.h"
#include "version.h"
#include "web_addresses.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QUrl>

namespace kelvrik {

namespace {

const QString kProductName = QStringLiteral("Kelvrik");

} // namespace

// m_dialogTexts is declared before m_dialogs in the class, so it already exists when
// completedDialogs receives it. Swapping the two members would pass on an object that is not yet
// constructed.
MainWindow::MainWindow(const QStringList& arguments, WindowDialogs dialogs, QWidget* parent)
    : QMainWindow(parent), m_dialogs(completedDialogs(std::move(dialogs), this, m_dialogTexts)) {
    setObjectName(QStringLiteral("fmMain"));
    m_versionText = versionText(Platform::programFolder());
    setWindowTitle(kProductName + QStringLiteral(" (") + m_versionText + u')');
    // The controls have to exist before the steps below, which set and read them.
    buildLayout();

    // The reading thread asks through the window's thread.
    m_session.setMessageCallback(
        [this](const QString& text) { onWindowThread([this, &text] { showMessage(text); }); });
    // The lambda writes into a local variable by reference. That works because onWindowThread
    // returns only after the dialog has been answered; an empty optional means no password was
    // given.
    m_session.setPasswordCallback([this] {
        std::optional<QString> password;
        onWindowThread([this, &password] { password = m_dialogs.password(); });
        return password;
    });

    restorePaths();
    startTranslation();
    restoreSettings();
    const int thisYear = QDate::currentDate().year();
    // The range goes first because a spin box clamps its value to the current range.
    edYear->setRange(1900, thisYear + 100);
    edYear->setValue(thisYear);
    // yearChanged is connected only later, in connectControls, so the session's option is set by
    // hand here.
    m_session.options().year = thisYear;
    markFirstRun();
    translatorWithPath(sharedSettingsFolder()).translate(*this);
    pcMain->setCurrentIndex(0);
    pcSource->setCurrentIndex(0);

    m_profilesFolder = sharedSettingsFolder() + QStringLiteral("CSV Mappings") + QDir::separator();
    QDir().mkpath(m_profilesFolder);
    // A column-mapping profile counts only while its file is still there.
    if (!m_currentProfile.isEmpty() &&
        !QFileInfo::exists(m_profilesFolder + m_currentProfile + QStringLiteral(".csvmap")))
        m_currentProfile.clear();

    // Connected after the settings above are in place, so that restoring them does not reload the
    // input or rebuild rows. What runs after this line, such as restoreInteractiveSettings, does
    // reach the handlers.
    connectControls();
    m_hintTooltips =
        std::make_unique<HintTooltips>(this, [this](const QString& name) { return setHint(name); });
    qApp->installEventFilter(m_hintTooltips.get());

    loadFromCommandLine(arguments);
    restoreInteractiveSettings();
    sbOutput->verticalScrollBar()->setValue(0);
    setHint(QString());
    updateInputFieldStyle();
    // The first idle moment: the first-run notice, then the open dialog when nothing was given.
    QTimer::singleShot(0, this, &MainWindow::firstIdle);
}

MainWindow::~MainWindow() {
    // The constructor gave the translator a reference to this window, so the window is taken out
    // before its parts go away.
    translator().removeForm(*this);
    if (m_hintTooltips)
        qApp->removeEventFilter(m_hintTooltips.get());
    // The model is emptied before the session because its rows refer to the session's
    // transactions.
    m_model->clear();
    m_session.clear();
}

void MainWindow::connectControls() {
    connect(btReadFile, &QPushButton::clicked, this, &MainWindow::browse);
    connect(edFileName, &QLineEdit::returnPressed, this, &MainWindow::inputFieldEntered);
    connect(edFileName, &QLineEdit::textChanged, this, &MainWindow::updateInputFieldStyle);
    connect(cbInputDateFormat, &QComboBox::currentIndexChanged, this, [this] {
        // The format is stored before the reload, which reads the input again with it.
        m_session.options().inputDateFormat = cbInputDateFormat->currentText();
        reloadCurrentInput();
    });
    connect(PDFLibrary, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports index -1 when nothing is selected; that becomes 0, the first entry.
        m_session.options().pdfLibrary = std::max(index, 0);
        reloadCurrentInput();
    });
    connect(edYear, &QSpinBox::valueChanged, this, &MainWindow::yearChanged);
    connect(SwitchPayeeMemo, &QCheckBox::toggled, this, &MainWindow::payeeMemoOptionChanged);
    connect(DuplicatePayeeMemo, &QCheckBox::toggled, this, &MainWindow::payeeMemoOptionChanged);
    connect(btHint, &QPushButton::clicked, this, [this] { m_dialogs.openUrl(QUrl(m_helpLink)); });

    // A double click changes the sign of the clicked row alone, whatever else is selected;
    // btChangeSign works on the whole selection.
    connect(lvImport, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !m_loading)
            m_model->changeSign({index.row()});
    });
    connect(lvImport->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::updateSelectedPanel);
    // A selection model drops its selection on a model reset without emitting selectionChanged, so
    // the panel would stay visible if it did not listen to the reset too.
    connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindow::updateSelectedPanel);
    // The statement's pages follow the list's current row, and a click on a box selects its row.
    connect(lvImport->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                statementView->showRow(current.isValid() ? m_model->transactionAt(current.row())
                                                         : nullptr);
            });
    connect(m_model, &QAbstractItemModel::dataChanged, statementView, &StatementView::refresh);
    connect(statementView, &StatementView::rowClicked, this, [this](ParsedTransaction* t) {
        // A negative row means the clicked transaction is not in the list, and the selection stays
        // as it is.
        const int row = m_model->rowOf(t);
        if (row < 0)
            return;
        // Making the row current as well as selected emits currentRowChanged, which in turn has
        // the statement view show that row. When the row is already current, no signal follows and
        // the loop ends.
        lvImport->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        lvImport->scrollTo(m_model->index(row, 0));
    });
    connect(btCheck, &QPushButton::clicked, this, [this] { checkSelected(true); });
    connect(btUncheck, &QPushButton::clicked, this, [this] { checkSelected(false); });
    connect(btChangeSign, &QPushButton::clicked, this, &MainWindow::changeSignOfSelected);
    connect(ShowDates, &QComboBox::currentIndexChanged, this, &MainWindow::showDatesChanged);
    connect(btSave, &QPushButton::clicked, this, [this] { convert(); });

    for (RuleGrid* grid : {PayeeMapping, PayeeCategoryMapping, CategoryMapping})
        connect(grid, &RuleGrid::left, this, &MainWindow::rulesLeft);
    connect(accountPanel, &AccountPanel::nameChanged, this, [this](int index, const QString& name) {
        m_session.mappingAccountChange(index, name);
    });
}

// The text shown and the text returned can differ. For a control without a hint the help area
// shows the general text, but the result is empty, and HintTooltips then hides the tooltip. With
// asIs the text is shown unchanged, the button is hidden and m_helpLink keeps its last value.
QString MainWindow::setHint(const QString& s, bool asIs) {
    if (asIs) {
        laHelpHint->setText(s);
        btHint->hide();
        return s;
    }
    const HintPackage hint = HintHelper::getHint(s, kProductName);
    laHelpHint->setText(hint.hint.isEmpty() ? m_texts.defaultHelp : hint.hint);
    m_helpLink = hint.buttonURL;
    btHint->setVisible(!m_helpLink.isEmpty());
    return hint.hint;
}

void MainWindow::showMessage(const QString& text) {
    // The notice about a missing input file carries the window's title, like the title bar.
    const bool plainNotice = text == ConversionSession::kRenameMessage;
    m_dialogs.message(plainNotice ? windowTitle() : kProductName, m_texts.messages.translate(text),
                      WindowDialogs::Icon::Information);
}

// ---- The preview ----

QList<int> MainWindow::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : lvImport->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model does not promise row order, so the rows are sorted from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::updateSelectedPanel() {
    SelectedPanel->setVisible(lvImport->selectionModel()->hasSelection());
}

void MainWindow::checkSelected(bool checked) {
    m_model->setChecked(selectedRows(), checked);
}

void MainWindow::changeSignOfSelected() {
    m_model->changeSign(selectedRows());
}

// ---- Options ----

void MainWindow::showDatesChanged() {
    // Affects only how the list shows dates. The format written to the output file comes from
    // cbIIFDateFormat in outputOptions.
    m_model->view().setViewDateFormat(DateHelper::normalizeDateFormat(ShowDates->currentText()));
    m_model->refill();
}

void MainWindow::yearChanged(int year) {
    if (m_loading)
        return;
    m_session.setYear(year);
    updateTransactionsView();
}

void MainWindow::payeeMemoOptionChanged() {
    // Both check boxes share this handler, so both states are stored each time. They are stored
    // even during a load or with an empty list; only the rebuilding of the rows is skipped then.
    m_session.options().switchPayeeMemo = SwitchPayeeMemo->isChecked();
    m_session.options().duplicatePayeeMemo = DuplicatePayeeMemo->isChecked();
    if (!m_session.transactions().isEmpty() && !m_loading)
        updateTransactionsView();
}

// ---- Mapping rules ----

void MainWindow::takeRulesFromGrids() {
    // Copies all three grids into the session's options, replacing what was there;
    // showRulesInGrids goes the other way. Edits in a grid have no effect on the session until
    // this runs.
    ConversionOptions& options = m_session.options();
    options.payeeMapping = PayeeMapping->lines();
    options.payeeCategoryMapping = PayeeCategoryMapping->lines();
    options.categoryMapping = CategoryMapping->lines();
}

void MainWindow::showRulesInGrids() {
    const ConversionOptions& options = m_session.options();
    PayeeMapping->setLines(options.payeeMapping);
    PayeeCategoryMapping->setLines(options.payeeCategoryMapping);
    CategoryMapping->setLines(options.categoryMapping);
}

// Leaving a grid puts its rules to work at once.
void MainWindow::rulesLeft() {
    if (m_loading)
        return;
    takeRulesFromGrids();
    // The transactions are derived again with the new rules before the model refills its rows from
    // them; in the reverse order the list would show the old values.
    m_session.fillAllTransactions();
    m_model->refill();
}

// ---- Converting ----

IIFOutputOptions MainWindow::outputOptions() const {
    IIFOutputOptions output;
    // A button group returns -1 when no button is checked; target 0 is used then.
    output.target = std::max(iifTargets->checkedId(), 0);
    output.dateFormat = cbIIFDateFormat->currentText();
    output.expensesAccount = edIIFExpensesAccountName->text();
    output.incomeAccount = edIIFIncomeAccountName->text();
    return output;
}

bool MainWindow::convert() {
    if (m_loading)
        return false;
    // A rule typed just before pressing Convert counts.
    rulesLeft();
    // Collected after rulesLeft, so the transactions already carry the latest mapped values. With
    // nothing checked, no dialog opens.
    const QList<ParsedTransaction*> checked = m_model->checkedTransactions();
    if (checked.isEmpty())
        return false;
    const QString input = edFileName->text();
    const QString proposal = IIFParser::proposeOutputFileName(input, input.isEmpty());
    QString folder = m_saveFolder;
    // Until a save folder is known, the dialog starts in the folder of the proposed file.
    if (folder.isEmpty())
        folder = QFileInfo(proposal).absolutePath();
    const QString chosen = m_dialogs.saveFile(folder, QFileInfo(proposal).fileName());
    // An empty name means the dialog was cancelled; the remembered folder and name stay unchanged.
    if (chosen.isEmpty())
        return false;
    const QString fileName = IIFParser::forceIIFExtension(chosen);
    // Remembered before writing, so after a failed write the next dialog still starts in the
    // chosen folder.
    m_saveFolder = QFileInfo(fileName).absolutePath();
    m_saveName = fileName;
    if (!m_session.writeIIF(fileName, checked, outputOptions()).file) {
        m_dialogs.message(kProductName, m_texts.cannotSave, WindowDialogs::Icon::Warning);
        return false;
    }
    if (ckOpenAfterSave->isChecked())
        m_dialogs.openUrl(QUrl::fromLocalFile(fileName));
    return true;
}

// The history is opened when first needed and closed when the menu item is turned off; a file
// that cannot be used is said once, and the conversion goes on without it.
void MainWindow::useHistory() {
    if (!mnRememberConverted->isChecked()) {
        // The session holds a plain pointer to the history, so it has to let go before reset
        // destroys the object.
        m_session.setHistory(nullptr);
        m_history.reset();
        return;
    }
    if (!m_history) {
        QString notice;
        m_history = SqliteHistory::open(SqliteHistory::defaultPath(), notice);
        if (!notice.isEmpty())
            m_dialogs.message(kProductName, m_texts.messages.translate(notice),
                              WindowDialogs::Icon::Warning);
    }
    m_session.setHistory(m_history.get());
}

// Asks first; the rows left out because of the forgotten conversions are checked again.
void MainWindow::forgetConverted() {
    // Brings the history in line with the menu item first: with the item off, m_history is null
    // and nothing is forgotten.
    useHistory();
    if (!m_history || m_session.transactions().isEmpty())
        return;
    if (!m_dialogs.question(m_texts.forgetQuestion))
        return;
    m_session.forgetConverted();
    // Rows that carry a note are recorded before the search runs again, so that the rows losing
    // their note can be told apart from those that never had one. If rows 2, 5 and 7 had notes and
    // only 5 still has one afterwards, 2 and 7 are checked. Rows the user unchecked without a note
    // stay unchecked.
    QList<int> noted;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!m_model->transactionAt(row)->convertedNote().isEmpty())
            noted.append(row);
    }
    m_session.findConverted();
    QList<int> freed;
    for (const int row : std::as_const(noted)) {
        if (m_model->transactionAt(row)->convertedNote().isEmpty())
            freed.append(row);
    }
    m_model->setChecked(freed, true);
    m_model->refill();
}

void MainWindow::convertSpreadsheet() {
    if (m_loading)
        return;
    QString folder;
    QString name;
    startFolderForOpening(folder, name);
    const QStringList chosen = m_dialogs.openFiles(folder, name);
    if (chosen.isEmpty())
        return;
    // Only the first chosen file is converted, but its folder becomes the starting point for later
    // open dialogs.
    m_openFolder = QFileInfo(chosen.first()).absolutePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SpreadsheetToIIF::Result result =
        SpreadsheetToIIF::convert(chosen.first(), [this](const QString& question) {
            // Override cursors form a stack. The wait cursor is taken off while the question is
            // open and put back afterwards, so the single restore after the conversion still
            // matches.
            QApplication::restoreOverrideCursor();
            const bool yes = m_dialogs.question(m_texts.messages.translate(question));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return yes;
        });
    QApplication::restoreOverrideCursor();
    // A declined conversion ends without a message; every other outcome shows the result's text,
    // success or not.
    if (result.outcome != SpreadsheetToIIF::Outcome::Declined)
        m_dialogs.message(kProductName, m_texts.messages.translate(result.message),
                          WindowDialogs::Icon::Information);
}

// ---- Menus, dialogs, start and close ----

void MainWindow::openMappingFolder() {
    m_dialogs.openUrl(QUrl::fromLocalFile(m_profilesFolder));
}

void MainWindow::checkForUpdates() {
    if (m_loading)
        return;
    // Without a server there is nothing to ask; the check says so.
    const SelfUpdater::Settings settings =
        m_updateServer.isEmpty()
            ? SelfUpdater::Settings{}
            : SelfUpdater::settingsFor(QUrl(m_updateServer), kProductName, QUrl(m_downloadPage),
                                       m_updatePublicKey);
    runUpdateCheck(
        false, settings, m_versionText, Platform::programFilePath(),
        [this](const QString& text) {
            m_dialogs.message(kProductName, m_texts.messages.translate(text),
                              WindowDialogs::Icon::Information);
        },
        this);
}

void MainWindow::showAbout() {
    AboutDialog about(m_versionText, QString::fromUtf8(kProductPage), this, m_texts.about);
    about.exec();
}

void MainWindow::firstIdle() {
    // The notice comes first so that the open dialog does not appear over it. A file name already
    // in the field, for instance from the command line, suppresses the open dialog.
    if (m_firstTimeRun)
        m_dialogs.firstRunNotice(this);
    if (edFileName->text().isEmpty() && !m_loading)
        browse();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_loading) {
        // The reader finishes its file first; the window closes right after.
        m_closeWhenLoaded = true;
        // Ignoring the event keeps the window, and with it the session, alive while the reader
        // works.
        event->ignore();
        return;
    }
    // Rules typed in a grid that still has the focus have not reached the session yet, so they are
    // taken before the settings are written.
    takeRulesFromGrids();
    writeSettings();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the event. Otherwise, scrolling over the field would step the year
    // and rebuild the rows through yearChanged.
    if (watched == edYear && event->type() == QEvent::Wheel)
        return true; // the wheel never changes the year
    // The style is updated from the event loop, after the focus change has been handled; the event
    // itself goes on to the field.
    if (watched == edFileName &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, &MainWindow::updateInputFieldStyle);
    return QMainWindow::eventFilter(watched, event);
}

// The placeholder shows in grey italics while the field is empty and not focused; typed names
// are plain.
void MainWindow::updateInputFieldStyle() {
    QFont font = edFileName->font();
    const bool italic = edFileName->text().isEmpty() && !edFileName->hasFocus();
    // This runs on every text change, so the font is set only when the slant really differs.
    if (font.italic() != italic) {
        font.setItalic(italic);
        edFileName->setFont(font);
    }
}

} // namespace kelvrik

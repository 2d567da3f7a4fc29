/*
 * Builds the main window's widgets and menus and keeps the ones needed later in members, which the
 * loading and settings code then reads and changes. buildLayout drives the build: each helper
 * makes one region and returns its outermost widget, and adding that to a layout, splitter, tab or
 * scroll area gives it its Qt parent and so its owner. The menus come last. The two fit methods
 * derive widths from finished content, so they run at the end of their panel's build and again
 * when its texts or accounts change. populateColumnHeader works on the finished list and model.
 */
#include "main_window.h"

#include "account_panel.h"
#include "iif_writer.h"
#include "parsed_transaction_view.h"
#include "pdf_extractor.h"
#include "rule_grid.h"
#include "settings_keys.h"
#include "source_view.h"
#include "statement_check_panel.h"
#include "statement_view.h"
#include "transaction_list_model.h"
#include "web_addresses.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <span>

namespace kelvrik {

namespace {

// Text of the empty file name field; writeSettings also stores it as the load path when nothing
// was typed.
const QString kPlaceholder = QStringLiteral("Type a file name here or browse and load...");

// Returns the pointer it was given, with its own type, so that a widget can be created, named and
// assigned in one expression. The object name is what findChild and style sheets look for.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Copies the characters out of the views and keeps their order. The order matters: restoreSettings
// uses a position in the same key table as the index of the combo box filled from this list.
QStringList texts(std::span<const QStringView> items) {
    QStringList list;
    for (QStringView item : items)
        list.append(item.toString());
    return list;
}

// A caption above its control, as the left panel shows them.
QLabel* addCaptioned(QVBoxLayout* layout, const QString& caption, QWidget* control) {
    // The label has no parent yet; it gets one from the layout. It is returned so that the caller
    // can keep it and give it an object name.
    auto* label = new QLabel(caption);
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    layout->addSpacing(6);
    return label;
}

} // namespace

// Runs once, before any code that touches the controls. setCentralWidget hands the whole tree to
// the window, so nothing here is deleted by hand.
void MainWindow::buildLayout() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildTopBar());

    // Only the centre has a stretch factor, so it takes the extra width when the window grows. The
    // sizes add up to 1280, the width set at the end of this method; margins and handles take some
    // of that, so the splitter uses them as proportions within each panel's limits.
    auto* columns = named(new QSplitter(Qt::Horizontal), "spColumns");
    columns->addWidget(buildLeftPanel());
    columns->addWidget(buildCentre());
    columns->addWidget(buildRightPanel());
    columns->setStretchFactor(0, 0);
    columns->setStretchFactor(1, 1);
    columns->setStretchFactor(2, 0);
    // Without this a panel could be dragged shut; now a handle stops at the minimum widths set by
    // fitLeftPanel and fitOutputPanel.
    columns->setChildrenCollapsible(false);
    columns->setSizes({190, 800, 290});
    layout->addWidget(columns, 1);
    setCentralWidget(central);

    // Both widgets stay hidden until runInBackground shows them for the length of a load.
    loadStatus = new QLabel;
    loadProgress = new QProgressBar;
    // A range of 0 to 0 turns the bar into a busy indicator, as the number of transactions is not
    // known while a file is being read.
    loadProgress->setRange(0, 0);
    loadProgress->setMaximumWidth(200);
    statusBar()->addWidget(loadStatus, 1);
    statusBar()->addPermanentWidget(loadProgress);
    loadStatus->hide();
    loadProgress->hide();

    buildMenus();
    // This is the designed size; restoreInteractiveSettings falls back to it for each value the
    // settings do not hold.
    resize(1280, 760);
}

QWidget* MainWindow::buildTopBar() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    edFileName = named(new QLineEdit, "edFileName");
    edFileName->setPlaceholderText(kPlaceholder);
    // The window's eventFilter gets the events of this field before the field itself does.
    edFileName->installEventFilter(this);
    btReadFile = named(new QPushButton(QStringLiteral("Browse")), "btReadFile");
    layout->addWidget(edFileName, 1);
    layout->addWidget(btReadFile);
    return bar;
}

QWidget* MainWindow::buildLeftPanel() {
    // Kept as a member because fitLeftPanel measures and limits the panel as a whole.
    auto* panel = pnLeft = named(new QWidget, "pnLeft");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 6, 0);

    cbInputDateFormat = named(new QComboBox, "cbInputDateFormat");
    cbInputDateFormat->addItems(texts(SettingsKeys::InputDateFormats));
    laCSVDateFormat = addCaptioned(layout, QStringLiteral("Input Dates:"), cbInputDateFormat);
    laCSVDateFormat->setObjectName(QStringLiteral("laCSVDateFormat"));

    edYear = named(new QSpinBox, "edYear");
    edYear->setKeyboardTracking(false); // a year counts once it is typed in full
    edYear->installEventFilter(this);
    laDefaultYear = addCaptioned(layout, QStringLiteral("Set year if missing:"), edYear);
    laDefaultYear->setObjectName(QStringLiteral("laDefaultYear"));

    // The position of an item is what restoreSettings puts into options.pdfLibrary, so the names
    // must stay in the order PDFEngine gives them. The settings file holds the text instead.
    PDFLibrary = named(new QComboBox, "PDFLibrary");
    PDFLibrary->addItems(PDFEngine::libraryNames());
    laPDFLibrary = addCaptioned(layout, QStringLiteral("PDF Library:"), PDFLibrary);
    laPDFLibrary->setObjectName(QStringLiteral("laPDFLibrary"));

    SwitchPayeeMemo =
        named(new QCheckBox(QStringLiteral("Switch Payee and Memo")), "SwitchPayeeMemo");
    layout->addWidget(SwitchPayeeMemo);
    // The stretch takes the spare height and so keeps the options at the top and the hint at the
    // bottom.
    layout->addStretch(1);

    laHelpHint = named(new QLabel, "laHelpHint");
    // A long hint wraps and grows downwards; unwrapped, its full length would count in the width
    // that fitLeftPanel measures.
    laHelpHint->setWordWrap(true);
    laHelpHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    laHelpHint->setFrameShape(QFrame::StyledPanel);
    laHelpHint->setMargin(6);
    laHelpHint->setMinimumHeight(120);
    laHelpHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout->addWidget(laHelpHint);
    btHint = named(new QPushButton(QStringLiteral("Help")), "btHint");
    // A hidden button takes no room in the layout, so the hint reaches the bottom of the panel
    // until the button is shown.
    btHint->hide();
    layout->addWidget(btHint);

    // The minimum width comes from the layout, so this has to follow the last widget added.
    fitLeftPanel();
    return panel;
}

// The transactions page must stay the first tab: setTransactionCount writes the count into the
// title of tab 0.
QWidget* MainWindow::buildCentre() {
    pcMain = named(new QTabWidget, "pcMain");
    pcMain->addTab(buildTransactionsTab(), QStringLiteral("Transactions"));
    pcMain->addTab(buildSourceTab(), QStringLiteral("Source"));
    statementView = named(new StatementView, "tsStatement");
    pcMain->addTab(statementView, QStringLiteral("Statement"));
    pcMain->addTab(buildMappingTab(), QStringLiteral("Payee and Category Mapping"));
    return pcMain;
}

QWidget* MainWindow::buildTransactionsTab() {
    auto* page = named(new QWidget, "tsTransactions");
    auto* layout = new QVBoxLayout(page);

    // A view does not own its model, so the window is made the parent that deletes it.
    m_model = new TransactionListModel(this);
    lvImport = named(new QTableView, "lvImport");
    lvImport->setModel(m_model);
    lvImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvImport->setWordWrap(false);
    lvImport->setShowGrid(false);
    lvImport->setAlternatingRowColors(true);
    lvImport->verticalHeader()->hide();
    // Rows of one fixed height let the view scroll through 100,000 rows without measuring them.
    lvImport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the window's font: a font 15 pixels high gives rows of 21 pixels.
    lvImport->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    lvImport->horizontalHeader()->setSectionsMovable(false);
    lvImport->horizontalHeader()->setHighlightSections(false);
    // Turning sorting on sorts at once by the header's current indicator, so the model has to be
    // set before. From then on every change the header signals sorts the model, which is why code
    // that only resets the indicator blocks the header's signals.
    lvImport->setSortingEnabled(true);
    lvImport->setItemDelegate(new OutsidePeriodDelegate(lvImport));
    checkPanel = named(new StatementCheckPanel, "StatementCheckPanel");
    layout->addWidget(checkPanel);
    layout->addWidget(lvImport, 1);

    auto* bottom = new QHBoxLayout;
    // The label and its three buttons share one parent so that they are shown and hidden together.
    // The stretch after the panel keeps the controls on the right in place either way.
    SelectedPanel = named(new QWidget, "SelectedPanel");
    auto* selected = new QHBoxLayout(SelectedPanel);
    selected->setContentsMargins(0, 0, 0, 0);
    laSelected = named(new QLabel(QStringLiteral("Selected:")), "laSelected");
    selected->addWidget(laSelected);
    btCheck = named(new QPushButton(QStringLiteral("Check")), "btCheck");
    btUncheck = named(new QPushButton(QStringLiteral("Uncheck")), "btUncheck");
    btChangeSign = named(new QPushButton(QStringLiteral("Change + / -")), "btChangeSign");
    selected->addWidget(btCheck);
    selected->addWidget(btUncheck);
    selected->addWidget(btChangeSign);
    SelectedPanel->hide();
    bottom->addWidget(SelectedPanel);
    bottom->addStretch(1);

    // Sets how the list shows its dates and is separate from the input format that the reader
    // uses. restoreSettings selects an item by its position in ShowDatesFormats.
    ShowDates = named(new QComboBox, "ShowDates");
    ShowDates->addItems(texts(SettingsKeys::ShowDatesFormats));
    laShowDates = named(new QLabel(QStringLiteral("Show Dates:")), "laShowDates");
    laShowDates->setBuddy(ShowDates);
    bottom->addWidget(laShowDates);
    bottom->addWidget(ShowDates);
    bottom->addSpacing(12);
    btSave = named(new QPushButton(QStringLiteral("Convert")), "btSave");
    btSave->setDefault(true);
    bottom->addWidget(btSave);
    layout->addLayout(bottom);
    return page;
}

// Gives the source two views: a table that cannot be edited, and the raw lines, which showSource
// fills after each load.
QWidget* MainWindow::buildSourceTab() {
    pcSource = named(new QTabWidget, "pcSource");
    auto* tablePage = named(new QWidget, "tsSourceTableView");
    auto* tableLayout = new QVBoxLayout(tablePage);
    lvSource = named(new QTableWidget, "lvSource");
    lvSource->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableLayout->addWidget(lvSource);
    pcSource->addTab(tablePage, QStringLiteral("Table View"));

    auto* rawPage = named(new QWidget, "tsSourceRawView");
    auto* rawLayout = new QVBoxLayout(rawPage);
    meFileSource = named(new SourceView, "meFileSource");
    rawLayout->addWidget(meFileSource);
    pcSource->addTab(rawPage, QStringLiteral("Raw View"));
    return pcSource;
}

QWidget* MainWindow::buildMappingTab() {
    auto* page = named(new QWidget, "tsMapping");
    auto* layout = new QVBoxLayout(page);
    PayeeMapping = named(new RuleGrid, "PayeeMapping");
    PayeeMapping->setTitles(QStringLiteral("Input Payee"), QStringLiteral("Output Payee"));
    PayeeCategoryMapping = named(new RuleGrid, "PayeeCategoryMapping");
    PayeeCategoryMapping->setTitles(QStringLiteral("Input Payee"),
                                    QStringLiteral("Output Category"));
    CategoryMapping = named(new RuleGrid, "CategoryMapping");
    CategoryMapping->setTitles(QStringLiteral("Input Category"), QStringLiteral("Output Category"));

    // The order of the grids is fixed by the settings code, which saves the sizes at positions 0
    // and 2 as the heights of the outer grids. The middle one alone has a stretch factor, so a
    // resized window changes its height first.
    mappingSplitter = named(new QSplitter(Qt::Vertical), "spMapping");
    mappingSplitter->addWidget(PayeeMapping);
    mappingSplitter->addWidget(PayeeCategoryMapping);
    mappingSplitter->addWidget(CategoryMapping);
    mappingSplitter->setStretchFactor(0, 0);
    mappingSplitter->setStretchFactor(1, 1);
    mappingSplitter->setStretchFactor(2, 0);
    mappingSplitter->setChildrenCollapsible(false);
    layout->addWidget(mappingSplitter, 1);
    laMappingNote = named(
        new QLabel(QStringLiteral("Supported forms for \"Input\": Payee, Payee*, *Payee, *Payee*")),
        "laMappingNote");
    laMappingNote->setWordWrap(true);
    layout->addWidget(laMappingNote);
    return page;
}

// Puts the output options into a scroll area, so that a low window or many accounts do not squeeze
// them. The panel inside follows the width of the area.
QWidget* MainWindow::buildRightPanel() {
    auto* scroll = sbOutput = named(new QScrollArea, "sbOutput");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, whatever is too wide would be cut off and out of reach;
    // fitOutputPanel prevents this by its minimum width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = named(new QWidget, "pnOutput");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 0, 6, 0);

    // Starts without accounts; updateAccountPanel adds a group for each new account of a load and
    // then fits the width again.
    accountPanel = named(new AccountPanel, "pnAccountMapping");
    layout->addWidget(accountPanel);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    edIIFExpensesAccountName =
        named(new QLineEdit(QStringLiteral("Expenses")), "edIIFExpensesAccountName");
    edIIFIncomeAccountName =
        named(new QLineEdit(QStringLiteral("Income")), "edIIFIncomeAccountName");
    cbIIFDateFormat = named(new QComboBox, "cbIIFDateFormat");
    // Editable, so a date format outside the list can be typed in as well.
    cbIIFDateFormat->setEditable(true);
    cbIIFDateFormat->addItems({QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY"),
                               QStringLiteral("YYYY-MM-DD"), QStringLiteral("MM/DD'YYYY")});
    // QFormLayout can make the label itself from a string, but would not return it. Here the label
    // is made first, so that it can be named and kept in a member.
    const auto addRow = [form](const QString& caption, QWidget* control, const char* name) {
        auto* label = named(new QLabel(caption), name);
        label->setBuddy(control);
        form->addRow(label, control);
        return label;
    };
    laIIFExpensesAccountName = addRow(QStringLiteral("Expense Cat.:"), edIIFExpensesAccountName,
                                      "laIIFExpensesAccountName");
    laIIFIncomeAccountName =
        addRow(QStringLiteral("Income Cat.:"), edIIFIncomeAccountName, "laIIFIncomeAccountName");
    laIIFDateFormat = addRow(QStringLiteral("Date Format:"), cbIIFDateFormat, "laIIFDateFormat");
    layout->addLayout(form);

    rgIIFTarget = named(new QGroupBox(QStringLiteral("File Type")), "rgIIFTarget");
    auto* targets = new QGridLayout(rgIIFTarget);
    // The id of each button is its position in the list of targets. writeSettings uses the checked
    // id as an index into Keys::IIFTargets, and restoreSettings goes the other way, so both lists
    // must have the same order.
    iifTargets = new QButtonGroup(this);
    const QStringList targetNames = IIFParser::getIIFTargets();
    for (int i = 0; i < targetNames.size(); ++i) {
        auto* button = new QRadioButton(targetNames[i]);
        button->setObjectName(QStringLiteral("rgIIFTarget%1").arg(i));
        iifTargets->addButton(button, i);
        // Two buttons to a row: target 3 goes to row 1, column 1.
        targets->addWidget(button, i / 2, i % 2);
    }
    // Relies on getIIFTargets giving at least one name. In an exclusive group one button then
    // stays checked, and this choice holds when the stored target matches no button.
    iifTargets->button(0)->setChecked(true);
    layout->addWidget(rgIIFTarget);

    DuplicatePayeeMemo = named(new QCheckBox(QStringLiteral("Duplicate Name as Memo when missing")),
                               "DuplicatePayeeMemo");
    DuplicatePayeeMemo->setChecked(true);
    layout->addWidget(DuplicatePayeeMemo);
    ckOpenAfterSave = named(new QCheckBox(QStringLiteral("Open After Save")), "ckOpenAfterSave");
    layout->addWidget(ckOpenAfterSave);
    layout->addStretch(1);

    // The panel's layout has to be in place before setWidget, which also makes the scroll area its
    // owner. fitOutputPanel reads the panel back through widget(), so it can only follow.
    scroll->setWidget(panel);
    fitOutputPanel();
    return scroll;
}

// The left panel is 160 to 220 pixels wide, and wider when a caption needs more (check box
// texts do not wrap; in some languages they are long).
void MainWindow::fitLeftPanel() {
    // For a needed width of 120 the limits are 160 and 220, for 200 they are 200 and 220. For 240
    // both become 240, and the splitter can no longer change the width.
    const int needed = pnLeft->minimumSizeHint().width();
    pnLeft->setMinimumWidth(std::max(160, needed));
    pnLeft->setMaximumWidth(std::max(220, needed));
}

// The output panel is as wide as its widest caption (they grow with the language and the
// account names), with room for a vertical scroll bar; it scrolls only up and down.
void MainWindow::fitOutputPanel() {
    // Room for the scroll bar is counted even while none is shown, so captions are not covered
    // when one appears. A content width of 300 with a bar of 16 gives a minimum of 320 and a
    // maximum of 360; a content width of 400 gives 420 for both.
    const int width = sbOutput->widget()->minimumSizeHint().width() +
                      sbOutput->verticalScrollBar()->sizeHint().width() + 4;
    sbOutput->setMinimumWidth(width);
    sbOutput->setMaximumWidth(std::max(width, 360));
}

// Most actions are created by and belong to their menu. With the window as receiver, their
// connections end when it is destroyed.
void MainWindow::buildMenus() {
    mnFile = menuBar()->addMenu(QStringLiteral("File"));
    mnLoad =
        mnFile->addAction(QStringLiteral("Load..."), QKeySequence::Open, this, &MainWindow::browse);
    // The lambda calls convert without arguments, so the checked flag of the action's signal is
    // not passed on to it.
    mnSave = mnFile->addAction(QStringLiteral("Save..."), QKeySequence::Save, this,
                               [this] { convert(); });
    OpenMappingFolder1 = mnFile->addAction(QStringLiteral("Open Mapping Folder"), this,
                                           &MainWindow::openMappingFolder);
    ConvertExcel =
        mnFile->addAction(QStringLiteral("Convert Excel with IIF layout to IIF format..."), this,
                          &MainWindow::convertSpreadsheet);
    ConvertExcel->setObjectName(QStringLiteral("ConvertExcel"));
    mnFile->addSeparator();
    mnExit = mnFile->addAction(QStringLiteral("Exit"), QKeySequence::Quit, this, &QWidget::close);
    mnEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    mnRememberConverted = mnEdit->addAction(QStringLiteral("Remember Converted Transactions"));
    mnRememberConverted->setObjectName(QStringLiteral("mnRememberConverted"));
    mnRememberConverted->setCheckable(true);
    // Checked before the signal is connected, so building the menu does not call useHistory. Later
    // changes do, including one made by restoreSettings.
    mnRememberConverted->setChecked(true);
    connect(mnRememberConverted, &QAction::toggled, this, [this] { useHistory(); });
    mnForgetConverted = mnEdit->addAction(QStringLiteral("Forget Converted Transactions..."), this,
                                          &MainWindow::forgetConverted);
    mnForgetConverted->setObjectName(QStringLiteral("mnForgetConverted"));

    // The languages are listed afresh each time the menu opens; the two items stay below them.
    mnLanguage = menuBar()->addMenu(QStringLiteral("Language"));
    mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
    // Owned by the window and not by the menu: QMenu::clear deletes the actions a menu owns, and
    // these two have to outlive each new listing of the languages.
    mnAddEditTranslation = new QAction(QStringLiteral("Add/Edit translation..."), this);
    mnAddEditTranslation->setObjectName(QStringLiteral("mnAddEditTranslation"));
    connect(mnAddEditTranslation, &QAction::triggered, this, &MainWindow::addEditTranslation);
    Submitselectedtranslation1 = new QAction(QStringLiteral("Submit selected translation"), this);
    Submitselectedtranslation1->setObjectName(QStringLiteral("Submitselectedtranslation1"));
    connect(Submitselectedtranslation1, &QAction::triggered, this, &MainWindow::submitTranslation);
    connect(mnLanguage, &QMenu::aboutToShow, this, &MainWindow::fillLanguageMenu);
    // Filled once now so that the menu has entries before it is first opened; both window-owned
    // actions exist by this point.
    fillLanguageMenu();

    mnHelp = menuBar()->addMenu(QStringLiteral("Help"));
    mnOnlineHelp = mnHelp->addAction(QStringLiteral("Online Help"), this, [this] {
        m_dialogs.openUrl(QUrl(QString::fromUtf8(kSupportPage)));
    });
    mnCheckForUpdates = mnHelp->addAction(QStringLiteral("Check For Updates..."), this,
                                          &MainWindow::checkForUpdates);
    mnCheckForUpdates->setObjectName(QStringLiteral("mnCheckForUpdates"));
    mnAbout = mnHelp->addAction(QStringLiteral("About"), this, &MainWindow::showAbout);
    mnAbout->setObjectName(QStringLiteral("mnAbout"));
}

// Brings the titles, column widths and sort indicator up to date after the column texts have
// changed. retitle comes first because the widths are measured from the new titles.
void MainWindow::populateColumnHeader() {
    m_model->retitle();
    QHeaderView* header = lvImport->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const QStringList& titles = m_model->view().header();
    // A title 50 pixels wide gets a column of 70. These widths remain only while the list is
    // empty.
    for (int column = 0; column < titles.size(); ++column)
        header->resizeSection(column, metrics.horizontalAdvance(titles[column]) + 20);
    // The arrow is put on the first column without sorting: with signals on, the view would sort
    // the model at once. updateTransactionsView resets it in the same way.
    header->blockSignals(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->blockSignals(false);
    // With rows present they are filled again, and the columns are then sized by their contents
    // instead of the titles alone.
    if (m_model->rowCount() > 0) {
        m_model->refill();
        lvImport->resizeColumnsToContents();
    }
}

} // namespace kelvrik

/*
 * Drives the real main window from load to written IIF file, with mouse and keyboard events and
 * direct calls, and compares the preview, the settings file and the output with fixed
 * expectations. Each test starts with a new temporary home and a new dialog script. It may seed
 * the settings file there, builds a window whose dialogs are answered by the script, and then
 * looks up controls by object name. The script's answers can be changed while the window lives,
 * and its counters and message lists show what the user would have been asked or told. Settings
 * must be written before the window is built, since it takes its options from them at start.
 */
#include "dialog_script.h"
#include "gui_test_registry.h"
#include "loopback_http_server.h"
#include "window_test_support.h"

#include "account_panel.h"
#include "date_helper.h"
#include "day_number.h"
#include "hint_helper.h"
#include "main_window.h"
#include "mini_pdf.h"
#include "parsed_transaction.h"
#include "parsed_transaction_view.h"
#include "platform.h"
#include "regional.h"
#include "rule_grid.h"
#include "source_view.h"
#include "statement_pdf.h"
#include "statement_view.h"
#include "storage.h"
#include "transaction_list_model.h"
#include "version.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace kelvrik;

namespace {

// The trailing slash belongs to the value: file names are appended to it directly.
const QString kCliData = QStringLiteral(KELVRIK_TEST_DATA_DIR "/cli/");

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. The
// windows are locals of the tests, so they are gone before cleanup() removes the home they used.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the home directory on disk; destroying it deletes the directory with the settings and
    // output files in it.
    std::unique_ptr<QTemporaryDir> m_home;
    // Answers the dialogs of the window under test and records the calls. Answers set after the
    // window is built still count, so one test can change them between two steps.
    DialogScript m_script;

    QString homePath(const QString& name) const { return m_home->filePath(name); }
    // Tests write this file to prepare a start, and read it back through their own QSettings to
    // see what the window stored.
    QString settingsPath() const { return homePath(QStringLiteral("Halvane/Kelvrik.ini")); }

    std::unique_ptr<MainWindow> makeWindow(const QStringList& arguments = {}) {
        // The window gets the script's dialogs in place of real ones, which would block the test
        // waiting for a user.
        auto window = std::make_unique<MainWindow>(arguments, m_script.dialogs());
        // The first idle moment (first-run notice, open dialog) passes here.
        QCoreApplication::processEvents();
        return window;
    }

    // The row showing the transaction with this payee.
    static int rowOf(const TransactionListModel& model, const QString& payee) {
        // Compares the transaction's own payee, not the text in the cell. A row is therefore still
        // found by its old payee after a mapping rule has changed the name shown, but not after
        // payee and memo have been switched.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.transactionAt(row)->payee() == payee)
                return row;
        }
        // No such payee. Callers that cannot be sure of a match check for this before they use the
        // row.
        return -1;
    }

    // The title must match the header text exactly, including case; an unknown title gives -1.
    // Looking columns up by title keeps the tests independent of the column order.
    static int columnOf(const TransactionListModel& model, const QString& title) {
        return int(model.view().header().indexOf(title));
    }

    // Returns the text as displayed, after rules and the chosen date format have been applied,
    // which can differ from the transaction's own values.
    static QString cell(const TransactionListModel& model, int row, const QString& title) {
        return model.data(model.index(row, columnOf(model, title)), Qt::DisplayRole).toString();
    }

    // Types `text` into the cell as a user would and leaves the grid.
    static void typeIntoCell(RuleGrid* grid, int row, int column, const QString& text,
                             QWidget* focusAfter) {
        // The grid has to hold the focus first, so that the editor opened by editItem() takes it
        // over and can be found as the focus widget.
        grid->setFocus();
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        QWidget* editor = QApplication::focusWidget();
        // On failure this returns from the helper alone. The calling test goes on, so it has to
        // check currentTestFailed() itself.
        QVERIFY(editor && editor != grid);
        // Ctrl+A selects the old text, so the typed text replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        // Moving the focus out of the grid ends the edit and is also what makes the window apply
        // the rules. The event loop then gets a turn for whatever this has queued.
        focusAfter->setFocus();
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        // Must come first: the window state below is set up inside this directory.
        m_home = std::make_unique<QTemporaryDir>();
        // Clears answers, counters and recorded messages, so that a test can compare them with
        // absolute numbers.
        m_script = DialogScript();
        // Not a first start, unless a test says so.
        resetWindowState(m_home->path());
    }

    void cleanup() {
        // The storage is reset while the home directory still exists; only then is the directory
        // deleted.
        resetStorage();
        m_home.reset();
    }

    // Load, sort, uncheck, change a sign, edit a rule, rename the account, convert: the IIF
    // file holds exactly what the window shows.
    void reviewMapAndConvert() {
        auto window = makeWindow();
        window->show();
        // Clicks further down are aimed at coordinates of visible cells and headers, so the window
        // must really be on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TransactionListModel& model = window->previewModel();
        // Every change the window makes to the list keeps the model's contract.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        QCOMPARE(model.rowCount(), 3);
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcMain"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Transactions (3)"));
        // The raw view shows the file's lines as read.
        const QAbstractItemModel* source =
            window->findChild<SourceView*>(QStringLiteral("meFileSource"))->model();
        QCOMPARE(source->rowCount(), 22);
        QCOMPARE(source->index(0, 0).data().toString(), QStringLiteral("OFXHEADER:100"));

        // Sort by Amount with a click on its header.
        auto* list = window->findChild<QTableView*>(QStringLiteral("lvImport"));
        QHeaderView* header = list->horizontalHeader();
        const int amount = columnOf(model, QStringLiteral("Amount"));
        // The Amount column may lie outside the visible part of the table. Without scrolling, the
        // position computed for the click could miss the header's viewport.
        list->scrollTo(model.index(0, amount));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(amount) + 5, 5));
        QStringList payees;
        for (int row = 0; row < model.rowCount(); ++row)
            payees.append(model.transactionAt(row)->payee());
        // One click sorts upwards: the water bill has the lowest amount, the fuel purchase follows
        // with -25.50, and the payroll with 1500.00 comes last.
        QCOMPARE(payees,
                 (QStringList{QStringLiteral("CITY WATER"), QStringLiteral("SHELL OIL 5744"),
                              QStringLiteral("ACME PAYROLL")}));
        // Rows keep the numbers of the load.
        QCOMPARE(cell(model, 0, QStringLiteral("Row #")), QStringLiteral("2"));

        // Uncheck the water bill through the "Selected:" bar.
        auto* selectedBar = window->findChild<QWidget*>(QStringLiteral("SelectedPanel"));
        // The bar is shown just while rows are selected, so it is checked before the selection,
        // during it and after it is cleared.
        QVERIFY(!selectedBar->isVisible());
        list->selectRow(0);
        QVERIFY(selectedBar->isVisible());
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btUncheck")),
                          Qt::LeftButton);
        QVERIFY(!model.isChecked(0));
        list->clearSelection();
        QVERIFY(!selectedBar->isVisible());

        // A double-click turns the fuel purchase into a refund.
        const int shell = rowOf(model, QStringLiteral("SHELL OIL 5744"));
        // The click is aimed at the Memo cell of the row, so the sign must change although the
        // Amount cell itself is not hit.
        const QRect shellRect =
            list->visualRect(model.index(shell, columnOf(model, QStringLiteral("Memo"))));
        // A real double-click begins with a plain click; the test sends both so that the view sees
        // the same sequence.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, shellRect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, shellRect.center());
        // The amount goes from -25.50 to 25.50. That still sorts between the water bill and
        // 1500.00, so the row number stays right whether or not the list sorts again.
        QCOMPARE(model.transactionAt(shell)->amount(), 25.5);
        QCOMPARE(cell(model, shell, QStringLiteral("Amount")), QStringLiteral("25.50"));

        // The payroll payee gets a rule; leaving the grid applies it.
        tabs->setCurrentIndex(2);
        auto* payeeGrid = window->findChild<RuleGrid*>(QStringLiteral("PayeeMapping"));
        // The grid offers a line for the loaded payee with nothing after the "=", ready to be
        // completed.
        const QStringList offered = payeeGrid->lines();
        QVERIFY2(offered.contains(QStringLiteral("ACME PAYROLL=")), qPrintable(offered.join(u'|')));
        // The position in lines() serves as the grid row, which relies on one line per row
        // starting at row 0. Column 1 is the part after the "=".
        const int acmeRule = int(offered.indexOf(QStringLiteral("ACME PAYROLL=")));
        typeIntoCell(payeeGrid, acmeRule, 1, QStringLiteral("Acme Corp"),
                     window->findChild<QLineEdit*>(QStringLiteral("edIIFIncomeAccountName")));
        // A failed check inside typeIntoCell() does not stop this test by itself. Going on without
        // the rule would only add misleading failures.
        if (QTest::currentTestFailed())
            return;
        // The transaction is still found by its original payee, because the rule changes the
        // displayed name and not payee().
        const int acme = rowOf(model, QStringLiteral("ACME PAYROLL"));
        QCOMPARE(cell(model, acme, QStringLiteral("Name (Payee/r)")), QStringLiteral("Acme Corp"));

        // The account gets the name it has in the company file.
        auto* accounts = window->findChild<AccountPanel*>();
        QCOMPARE(accounts->count(), 1);
        QCOMPARE(accounts->nameAt(0), QStringLiteral("Checking"));
        QComboBox* nameBox = accounts->nameBox(0);
        // The name is typed as a user would do it, with the old text selected first so that it is
        // replaced.
        nameBox->setFocus();
        QTest::keyClick(nameBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nameBox, QStringLiteral("Chase Checking"));

        // Given without an extension on purpose: the file is expected as march.iif. The name
        // proposed in the dialog comes from the input, checking.qfx becoming checking.iif.
        m_script.saveAnswer = homePath(QStringLiteral("march"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btSave")),
                          Qt::LeftButton);
        QCOMPARE(m_script.lastSaveName, QStringLiteral("checking.iif"));
        QCOMPARE(m_script.messages, QStringList());
        // The unchecked water bill is missing. Each TRNS line is followed by an SPL line with the
        // opposite amount, 25.50 against -25.50, so that every block adds up to zero. Text fields
        // are quoted and amounts are not, and lines end with CR LF.
        const QByteArray expected =
            "!TRNS\tDATE\tTRNSTYPE\tACCNT\tDOCNUM\tNAME\tAMOUNT\tMEMO\r\n"
            "!SPL\tDATE\tTRNSTYPE\tACCNT\tDOCNUM\tCLASS\tAMOUNT\tMEMO\r\n"
            "!ENDTRNS\r\n"
            "TRNS\t\"03/05/2018\"\t\"GENERAL LEDGER\"\t\"Chase Checking\"\t\"\"\t\"SHELL OIL "
            "5744\"\t25.50\t\"Fuel & snacks\"\r\n"
            "SPL\t\"03/05/2018\"\t\"GENERAL LEDGER\"\t\"Income\"\t\"\"\t\"\"\t-25.50\t\"Fuel & "
            "snacks\"\r\n"
            "ENDTRNS\r\n"
            "TRNS\t\"03/15/2018\"\t\"GENERAL LEDGER\"\t\"Chase Checking\"\t\"\"\t\"Acme "
            "Corp\"\t1500.00\t\"Salary March\"\r\n"
            "SPL\t\"03/15/2018\"\t\"GENERAL LEDGER\"\t\"Income\"\t\"\"\t\"\"\t-1500.00\t\"Salary "
            "March\"\r\n"
            "ENDTRNS\r\n";
        QCOMPARE(readAll(homePath(QStringLiteral("march.iif"))), expected);

        // Closing keeps the options, the completed rule and the chosen name.
        QVERIFY(window->close());
        QSettings ini(settingsPath(), QSettings::IniFormat);
        // A list is stored as its length under "main" and its entries in a section of their own,
        // numbered from 0. The length is 1 because payees offered without a target name are not
        // stored.
        QCOMPARE(ini.value(QStringLiteral("main/payeemapping")).toString(), QStringLiteral("1"));
        QCOMPARE(ini.value(QStringLiteral("main_payeemapping/0")).toString(),
                 QStringLiteral("ACME PAYROLL=Acme Corp"));
        // The category grid holds no completed rule, so even its length is left out.
        QVERIFY(!ini.contains(QStringLiteral("main/categorymapping")));
        QCOMPARE(ini.value(QStringLiteral("main_memorizedaccountnames/0")).toString(),
                 QStringLiteral("Chase Checking"));
        QCOMPARE(ini.value(QStringLiteral("main_AccountMapping/0")).toString(),
                 QStringLiteral("ACHEQUING#6789=Chase Checking"));
        QCOMPARE(ini.value(QStringLiteral("main/savepath")).toString(),
                 homePath(QStringLiteral("march.iif")));
        QCOMPARE(ini.value(QStringLiteral("main/loadpath")).toString(),
                 QFileInfo(kCliData + QStringLiteral("checking.qfx")).absoluteFilePath());
        // For these keys the test asks just for their presence, and a failure names the missing
        // key.
        for (const char* key :
             {"OpenAfterSave", "payeememoduplicate", "iiftarget", "pdflib", "inputdateformat",
              "formtop", "formleft", "formwidth", "formheight", "Maximized", "nobodydetection",
              "creditcardswitch", "switchpayeedescription", "PayeeMapping.height",
              "CategoryMapping.height", "showdates", "installed"})
            QVERIFY2(ini.contains(QStringLiteral("main/") + QLatin1String(key)), key);
        QVERIFY(!ini.contains(QStringLiteral("main/CurrentProfile")));
        QVERIFY(!ini.contains(QStringLiteral("main/language")));
    }

    // The next start proposes the remembered name for the same kind of account.
    void rememberedAccountNameComesBack() {
        // Written before the window is built, since the names are read at start. An entry has two
        // equals signs: the first ends the key 0, and the rest, "ACHEQUING0=Chase Checking", is
        // the value. The two lengths of 1 announce one entry in each section.
        writeAll(settingsPath(), "[main]\ninstalled=46000\nmemorizedaccountnames=1\n"
                                 "AccountMapping=1\n[main_memorizedaccountnames]\n0=Chase "
                                 "Checking\n[main_AccountMapping]\n0=ACHEQUING0=Chase Checking\n");
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        auto* accounts = window->findChild<AccountPanel*>();
        QCOMPARE(accounts->count(), 1);
        QCOMPARE(accounts->nameAt(0), QStringLiteral("Chase Checking"));
        QCOMPARE(accounts->nameBox(0)->itemText(0), QStringLiteral("Chase Checking"));
    }

    // Above the list, a line per statement in the outcome's colour; an OFX file's line shows its
    // closing balance in grey, and its row dated after the days the file covers is marked, with
    // a tooltip saying why.
    void statementCheckLinesAndOutOfPeriodRows() {
        const QString balanced = homePath(QStringLiteral("statement.pdf"));
        const QString differs = homePath(QStringLiteral("short.pdf"));
        const QString qfx = homePath(QStringLiteral("march.qfx"));
        // The statement opens at 100.00 and has two rows, 1,500.00 and -54.10, which lead to
        // 1,545.90. The second file has the same rows but claims 1,645.90, so it is off by 100.00.
        QVERIFY(MiniPdf::writeFile(balanced, StatementPdf::checking("1,545.90")));
        QVERIFY(MiniPdf::writeFile(differs, StatementPdf::checking("1,645.90")));
        QVERIFY(MiniPdf::writeFile(qfx, kMarchWithAnAprilRow));
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        window->loadFiles({balanced, qfx});
        QList<QLabel*> lines = window->findChildren<QLabel*>(QStringLiteral("laStatementCheck"));
        // One line per file, in the order in which the files were passed.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0]->isVisible());
        QCOMPARE(lines[0]->property("tone").toString(), QStringLiteral("balanced"));
        QCOMPARE(lines[0]->text(),
                 QStringLiteral("statement.pdf: statement check: balanced \u2014 2 rows, 100.00 "
                                "\u2192 1,545.90"));
        QCOMPARE(lines[1]->property("tone").toString(), QStringLiteral("unchecked"));
        QCOMPARE(lines[1]->text(),
                 QStringLiteral("march.qfx, account 123456789: closing balance 2354.50; rows "
                                "dated outside the statement period: 1"));
        QVERIFY(lines[1]->toolTip().contains(QStringLiteral("marked in the list")));

        TransactionListModel& model = window->previewModel();
        // Two rows from the PDF and two from the OFX file, together in one list.
        QCOMPARE(model.rowCount(), 4);
        int marked = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 1);
            const bool outside = index.data(TransactionListModel::OutsidePeriodRole).toBool();
            // The expected mark is worked out from the date: the row of 15 April lies after the
            // period that ends on 31 March. The other rows must be unmarked and must not mention
            // the period in their tooltip.
            QCOMPARE(outside,
                     model.transactionAt(row)->date() == DayNumber::fromDate(QDate(2018, 4, 15)));
            QCOMPARE(index.data(Qt::ToolTipRole)
                         .toString()
                         .contains(QStringLiteral("2018-03-01 to 2018-03-31")),
                     outside);
            marked += outside ? 1 : 0;
        }
        // Without this count the loop would also pass if the April row had not been loaded at all.
        QCOMPARE(marked, 1);

        // A statement whose rows do not reach its closing balance: amber, by how much.
        window->loadFiles({differs});
        // Fetched again because a new load replaces the lines; the pointers from the first load
        // must not be used any more.
        lines = window->findChildren<QLabel*>(QStringLiteral("laStatementCheck"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0]->property("tone").toString(), QStringLiteral("differs"));
        QVERIFY(lines[0]->text().contains(QStringLiteral("differs by 100.00")));

        // A file with nothing to check hides the panel.
        window->loadFiles({kCliData + QStringLiteral("household.qif")});
        // findChildren() also finds hidden labels, so the old ones must be gone from the window by
        // now, not merely invisible.
        QVERIFY(window->findChildren<QLabel*>(QStringLiteral("laStatementCheck")).isEmpty());
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("StatementCheckPanel"))->isVisible());
    }

    // The statement's pages follow the list: the current row's boxes are highlighted, also after
    // a sort; a click on a row's box selects that row.
    void statementPagesAndListSelectEachOther() {
        const QString pdf = homePath(QStringLiteral("statement.pdf"));
        QVERIFY(MiniPdf::writeFile(pdf, StatementPdf::checking("1,545.90")));
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->loadFiles({pdf});
        TransactionListModel& model = window->previewModel();
        QCOMPARE(model.rowCount(), 2);
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcMain"));
        auto* view = window->findChild<StatementView*>(QStringLiteral("tsStatement"));
        QVERIFY(view);
        QCOMPARE(tabs->tabText(tabs->indexOf(view)), QStringLiteral("Statement"));
        // The page must be the visible one before boxes on it can be clicked.
        tabs->setCurrentWidget(view);
        auto* pages = window->findChild<StatementPages*>(QStringLiteral("StatementPages"));
        auto* list = window->findChild<QTableView*>(QStringLiteral("lvImport"));

        // Sorted by amount, the grocer's row comes first: the link follows the transaction.
        model.sort(columnOf(model, QStringLiteral("Amount")), Qt::AscendingOrder);
        ParsedTransaction* grocer = model.transactionAt(0);
        QCOMPARE(grocer->amount(), -54.10);
        // Sets the current row and selects all of it, as a click in the list would. The pages
        // follow this change.
        list->selectionModel()->setCurrentIndex(
            model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Both sides refer to the same transaction object, so comparing pointers is enough and
        // does not depend on row numbers.
        QCOMPARE(pages->selected(), grocer);

        ParsedTransaction* payroll = model.transactionAt(1);
        // Guards front() below, which must not be called on an empty list.
        QVERIFY(!payroll->sourceBoxes().empty());
        // Turns the box on the statement page into a rectangle in the widget's own coordinates,
        // where the click has to land.
        const QRect box = pages->boxRect(payroll->sourceBoxes().front().box);
        QTest::mouseClick(pages, Qt::LeftButton, {}, box.center());
        // Payroll is row 1 after the sort, so the list's current row has moved there from row 0.
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(pages->selected(), payroll);

        // A click beside every box changes nothing.
        QTest::mouseClick(pages, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(list->currentIndex().row(), 1);
    }

    // A file converted once comes back with its rows unchecked and a note saying where they
    // went; forgetting the accounts' conversions (after a question) checks them again.
    void convertedRowsComeBackUnchecked() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        TransactionListModel& model = window->previewModel();
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(model.isChecked(0) && model.isChecked(2));
        // The file name matters here: the note on the converted rows repeats it.
        m_script.saveAnswer = homePath(QStringLiteral("march.iif"));
        QVERIFY(window->convert());

        // The second load of the same file is where the remembered conversion shows.
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        QCOMPARE(model.rowCount(), 3);
        const QString note = QStringLiteral("converted on %1 to march.iif")
                                 .arg(QDate::currentDate().toString(Qt::ISODate));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!model.isChecked(row));
            QCOMPARE(model.index(row, 1).data(Qt::ToolTipRole).toString(), note);
            QVERIFY(model.index(row, 1).data(TransactionListModel::ConvertedRole).toBool());
        }
        // Nothing is checked: nothing is written again.
        m_script.saveAnswer = homePath(QStringLiteral("again.iif"));
        // The dialog would have an answer this time, so the refusal comes from the missing checks
        // and not from a cancelled dialog.
        QVERIFY(!window->convert());

        auto* forget = window->findChild<QAction*>(QStringLiteral("mnForgetConverted"));
        // Answering no must leave the rows as they are; answering yes must check them again at
        // once, without another load.
        m_script.questionAnswer = false;
        forget->trigger();
        QCOMPARE(m_script.questions.size(), 1);
        QVERIFY(!model.isChecked(0));
        m_script.questionAnswer = true;
        forget->trigger();
        for (int row = 0; row < 3; ++row) {
            QVERIFY(model.isChecked(row));
            // A cleared note means no tooltip at all, not an empty text.
            QVERIFY(model.index(row, 1).data(Qt::ToolTipRole).isNull());
        }

        // With the history turned off nothing is remembered.
        window->findChild<QAction*>(QStringLiteral("mnRememberConverted"))->setChecked(false);
        m_script.saveAnswer = homePath(QStringLiteral("april.iif"));
        QVERIFY(window->convert());
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        QVERIFY(model.isChecked(0) && model.isChecked(1) && model.isChecked(2));
    }

    void nothingCheckedConvertsNothing() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        TransactionListModel& model = window->previewModel();
        model.setChecked({0, 1, 2}, false);
        m_script.saveAnswer = homePath(QStringLiteral("out.iif"));
        QVERIFY(!window->convert());
        // The check comes before the save dialog: the user is not asked for a name when there is
        // nothing to write.
        QCOMPARE(m_script.saveCalls, 0);
        QVERIFY(!QFile::exists(homePath(QStringLiteral("out.iif"))));
    }

    void cancellingTheSaveDialogWritesNothing() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        // No answer was scripted, which counts as cancelling. The dialog is shown once, and
        // cancelling it is not reported as an error.
        QVERIFY(!window->convert());
        QCOMPARE(m_script.saveCalls, 1);
        QVERIFY(m_script.messages.isEmpty());
    }

    void openAfterSaveOpensTheWrittenFile() {
        auto window = makeWindow();
        window->findChild<QCheckBox*>(QStringLiteral("ckOpenAfterSave"))->setChecked(true);
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        // The .txt extension is replaced, so the file to be opened is out.iif and not the name the
        // dialog returned.
        m_script.saveAnswer = homePath(QStringLiteral("out.txt"));
        QVERIFY(window->convert());
        QCOMPARE(m_script.openedUrls,
                 QList<QUrl>{QUrl::fromLocalFile(homePath(QStringLiteral("out.iif")))});
    }

    void anUnwritableTargetIsReported() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        // The folder does not exist, so the file cannot be created. The user must be told, and
        // convert() must report failure.
        m_script.saveAnswer = homePath(QStringLiteral("no/such/folder/out.iif"));
        QVERIFY(!window->convert());
        QCOMPARE(m_script.messages, QStringList{QStringLiteral("Cannot save to this file")});
    }

    // Files chosen together end up in one preview; the input field names the last one.
    void severalFilesLoadIntoOnePreview() {
        auto window = makeWindow();
        // Set after the window is built: an empty start opens the dialog by itself, and the files
        // would already be loaded at that point.
        m_script.openAnswer = {kCliData + QStringLiteral("checking.qfx"),
                               kCliData + QStringLiteral("card.qbo")};
        window->browse();
        const int cardRows = 2; // the TRNS lines of card.expected.iif
        // Three rows from the first file plus two from the second make five; the second file must
        // not replace the first.
        QCOMPARE(window->previewModel().rowCount(), 3 + cardRows);
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("edFileName"))->text(),
                 QFileInfo(kCliData + QStringLiteral("card.qbo")).absoluteFilePath());
        QCOMPARE(window->findChild<AccountPanel*>()->count(), 2);
    }

    void unknownExtensionsLoadNothingQuietly() {
        const QString csv = homePath(QStringLiteral("report.csv"));
        QVERIFY(writeAll(csv, "Date,Amount\n01/02/2020,5.00\n"));
        auto window = makeWindow();
        window->loadFiles({csv});
        QCOMPARE(window->previewModel().rowCount(), 0);
        // A file of an unsupported type is passed over without rows and without a message.
        QVERIFY(m_script.messages.isEmpty());
    }

    // Enter on a name that is no file opens the dialog; on a file it loads it.
    void enterInTheInputField() {
        auto window = makeWindow();
        // The empty start has already opened the dialog once, so the test counts from here and not
        // from zero.
        const int openedAtStart = m_script.openCalls;
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("edFileName"));
        field->setText(homePath(QStringLiteral("missing.qfx")));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(m_script.openCalls, openedAtStart + 1);
        field->setText(kCliData + QStringLiteral("checking.qfx"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window->previewModel().rowCount(), 3);
        // Loading an existing file must not open the dialog as well.
        QCOMPARE(m_script.openCalls, openedAtStart + 1);
    }

    // The open dialog appears by itself after an empty start, and not when files were given.
    void theFirstIdleMomentOffersTheOpenDialog() {
        {
            // The inner scope destroys this window before the next one starts.
            auto window = makeWindow();
            QCOMPARE(m_script.openCalls, 1);
            QCOMPARE(m_script.noticeCalls, 0);
        }
        m_script.openCalls = 0;
        // One of the two files is missing. It is skipped, the other one still loads its three
        // rows, and the open dialog stays away because files were named.
        auto window = makeWindow(
            {kCliData + QStringLiteral("checking.qfx"), homePath(QStringLiteral("not-there.qfx"))});
        QCOMPARE(m_script.openCalls, 0);
        QCOMPARE(window->previewModel().rowCount(), 3);
    }

    void aFirstStartShowsTheNoticeOnceAndNotesTheDay() {
        // init() leaves settings that mark the program as installed; without the file this counts
        // as a first start.
        QFile::remove(settingsPath());
        {
            auto window = makeWindow();
            QCOMPARE(m_script.noticeCalls, 1);
            // Read while the window is still open, which shows that the day is noted at start and
            // not on closing.
            QSettings ini(settingsPath(), QSettings::IniFormat);
            bool isNumber = false;
            // toInt() returns 0 for text that is no number, so such a value would fail here as
            // well as in the check below.
            QVERIFY(ini.value(QStringLiteral("main/installed")).toString().toInt(&isNumber) >
                    40000);
            QVERIFY(isNumber);
            QVERIFY(!ini.contains(QStringLiteral("main/showdates"))); // only "installed" so far
        }
        auto again = makeWindow();
        QCOMPARE(m_script.noticeCalls, 1);
    }

    void optionsComeBackFromTheSettings() {
        // Each option gets a definite value that the checks below look for in its control. The
        // rule line holds two equals signs: the first ends the key 0, and the rest is the rule
        // itself.
        writeAll(settingsPath(),
                 "[main]\ninstalled=46000\niiftarget=Bills\nshowdates=DD.MM.YYYY\n"
                 "inputdateformat=D/M/Y\npdflib=MuPDF\nswitchpayeedescription=1\n"
                 "payeememoduplicate=0\nOpenAfterSave=1\nformleft=40\nformtop=30\n"
                 "formwidth=900\nformheight=600\npayeemapping=1\n[main_payeemapping]\n"
                 "0=SHELL*=Shell\n");
        auto window = makeWindow();
        QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("rgIIFTarget2"))->isChecked());
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("ShowDates"))->currentText(),
                 QStringLiteral("DD.MM.YYYY"));
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("cbInputDateFormat"))->currentText(),
                 QStringLiteral("D/M/Y"));
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("PDFLibrary"))->currentText(),
                 QStringLiteral("MuPDF"));
        QVERIFY(window->findChild<QCheckBox*>(QStringLiteral("SwitchPayeeMemo"))->isChecked());
        QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("DuplicatePayeeMemo"))->isChecked());
        QVERIFY(window->findChild<QCheckBox*>(QStringLiteral("ckOpenAfterSave"))->isChecked());
        // The size is compared without the window frame; the stored position is not checked.
        QCOMPARE(window->geometry().size(), QSize(900, 600));
        QCOMPARE(window->findChild<RuleGrid*>(QStringLiteral("PayeeMapping"))->lines(),
                 QStringList{QStringLiteral("SHELL*=Shell")});
        // The IIF panel always starts afresh.
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("cbIIFDateFormat"))->currentText(),
                 QStringLiteral("MM/DD/YYYY"));
    }

    void aStoredTargetThatIsNoItemSelectsTheFirst() {
        // "Bill" differs from the item "Bills" by one letter. The stored text must match an item
        // exactly, and a near match falls back to the first button.
        writeAll(settingsPath(), "[main]\ninstalled=46000\niiftarget=Bill\n");
        auto window = makeWindow();
        QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("rgIIFTarget0"))->isChecked());
    }

    void showDatesChangesThePreviewOnly() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        // Item 3 shows day, month and year with dots, so 5 March 2018 appears as 05.03.2018. The
        // written file must still have 03/05/2018.
        window->findChild<QComboBox*>(QStringLiteral("ShowDates"))->setCurrentIndex(3);
        TransactionListModel& model = window->previewModel();
        const int shell = rowOf(model, QStringLiteral("SHELL OIL 5744"));
        QCOMPARE(cell(model, shell, QStringLiteral("Date")), QStringLiteral("05.03.2018"));
        m_script.saveAnswer = homePath(QStringLiteral("out.iif"));
        QVERIFY(window->convert());
        QVERIFY(readAll(homePath(QStringLiteral("out.iif"))).contains("\"03/05/2018\""));
    }

    void theYearFieldMovesEveryDateAndIgnoresTheWheel() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        auto* year = window->findChild<QSpinBox*>(QStringLiteral("edYear"));
        // The field starts at the current year, although the loaded transactions are from 2018.
        QCOMPARE(year->value(), QDate::currentDate().year());
        // A vertical delta of 120 is one notch of the wheel, which would step an ordinary spin box
        // by one.
        QWheelEvent wheel(QPointF(5, 5), year->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(year, &wheel);
        QCOMPARE(year->value(), QDate::currentDate().year());
        // Only the year of the dates is replaced; day and month stay, so 03/05/2018 becomes
        // 03/05/2016.
        year->setValue(2016);
        TransactionListModel& model = window->previewModel();
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(DayNumber::toDate(model.transactionAt(row)->date()).year(), 2016);
        QCOMPARE(
            cell(model, rowOf(model, QStringLiteral("SHELL OIL 5744")), QStringLiteral("Date")),
            QStringLiteral("03/05/2016"));
    }

    void switchingPayeeAndMemoRebuildsThePreview() {
        auto window = makeWindow();
        window->loadFiles({kCliData + QStringLiteral("checking.qfx")});
        window->findChild<QCheckBox*>(QStringLiteral("SwitchPayeeMemo"))->setChecked(true);
        TransactionListModel& model = window->previewModel();
        // rowOf() searches by payee, so finding the former memo there shows that the transaction
        // itself was changed, not just the display.
        const int row = rowOf(model, QStringLiteral("Salary March"));
        QVERIFY(row >= 0);
        QCOMPARE(cell(model, row, QStringLiteral("Memo")), QStringLiteral("ACME PAYROLL"));
    }

    // Hints: the help area and the tooltip of a control come from its name.
    void hintsFollowTheControlNames() {
        auto window = makeWindow();
        auto* help = window->findChild<QLabel*>(QStringLiteral("laHelpHint"));
        QVERIFY(help->text().startsWith(QStringLiteral("Hover your mouse")));
        const QString dateHint = window->setHint(QStringLiteral("cbIIFDateFormat"));
        QVERIFY(dateHint.startsWith(QStringLiteral("Quickbooks expects MM/DD/YYYY")));
        QCOMPARE(help->text(), dateHint);
        // The button has no hint: the call returns an empty text, and the help area goes back to
        // its general message.
        QCOMPARE(window->setHint(QStringLiteral("btSave")), QString());
        QVERIFY(help->text().startsWith(QStringLiteral("Hover your mouse")));
        auto* target = window->findChild<QWidget*>(QStringLiteral("rgIIFTarget"));
        // The tooltip event is sent to the control itself, without calling setHint(), so the
        // window has to find the hint from the event's target.
        QHelpEvent tooltip(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &tooltip);
        QVERIFY(help->text().startsWith(QStringLiteral("Accounting software has different")));
    }

    void spreadsheetConversionAsksBeforeOverwriting() {
        const QString csv = homePath(QStringLiteral("data.csv"));
        QVERIFY(writeAll(csv, "!TRNS,DATE,AMOUNT\n"));
        auto window = makeWindow();
        // Answers the dialog of convertSpreadsheet(). It is set after the start, whose own open
        // dialog must not receive it.
        m_script.openAnswer = {csv};
        window->convertSpreadsheet();
        // The target lies beside the source, with the extension .IIF in capitals. Commas become
        // tabs and the line end becomes CR LF.
        const QString target = homePath(QStringLiteral("data.IIF"));
        QCOMPARE(readAll(target), QByteArray("!TRNS\tDATE\tAMOUNT\r\n"));
        QCOMPARE(m_script.messages, QStringList{target + QStringLiteral(" is created.")});

        // The source now has other content, so an overwrite in spite of the answer no would show
        // in the target.
        QVERIFY(writeAll(csv, "A,B\n"));
        m_script.questionAnswer = false;
        window->convertSpreadsheet();
        // The list holds exactly one question: the first run did not ask, because the target did
        // not exist yet.
        QCOMPARE(m_script.questions, QStringList{QStringLiteral("File ") + target +
                                                 QStringLiteral(" exists. Overwrite?")});
        QCOMPARE(m_script.messages.size(), 1);
        QCOMPARE(readAll(target), QByteArray("!TRNS\tDATE\tAMOUNT\r\n"));
    }

    // A long load keeps the window painting and counting, with its controls held off; closing
    // meanwhile waits for the reader.
    void aLongLoadKeepsTheWindowResponsive() {
        // 30000 short records keep the reader busy long enough for the 5 ms timer to fire during
        // the load.
        QByteArray text = "!Type:Bank\n";
        for (int i = 0; i < 30000; ++i)
            text += "D01/02/2020\nT-1.00\nPPAYEE " + QByteArray::number(i) + "\n^\n";
        const QString big = homePath(QStringLiteral("big.qif"));
        QVERIFY(writeAll(big, text));
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Both variables are changed by the timer's lambda, which holds references to them. They
        // are locals, and so is the timer, which is stopped before the checks.
        int ticksWhileLoading = 0;
        bool controlsHeldOff = true;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            // Ticks before or after the load do not count, and must not close the window.
            if (!window->isLoading())
                return;
            ++ticksWhileLoading;
            // Stays false once a single tick has found the controls enabled.
            controlsHeldOff = controlsHeldOff && !window->centralWidget()->isEnabled();
            // Asked for on each tick during the load. The request must neither break off the
            // reading nor get lost.
            window->close(); // waits for the reader
        });
        ticker.start(5);
        // Returns when the load is finished but lets events through meanwhile; that is how the
        // timer gets its turn.
        window->loadFiles({big});
        ticker.stop();
        // Without a tick the next check would pass untested, as controlsHeldOff starts as true.
        QVERIFY(ticksWhileLoading > 0);
        QVERIFY(controlsHeldOff);
        // All rows have arrived although closing was requested during the load.
        QCOMPARE(window->previewModel().rowCount(), 30000);
        QVERIFY(window->centralWidget()->isEnabled());
        // The postponed close may need another turn of the event loop, so the test waits for it
        // instead of checking once.
        QTRY_VERIFY(!window->isVisible());
    }

    // A protected PDF read on the reading thread asks for its password through the window.
    void aProtectedPdfAsksForItsPassword() {
        int asked = 0;
        // Takes the scripted dialogs and replaces one of them, so messages still end up in the
        // script. This is why the window is built here and not by makeWindow().
        WindowDialogs dialogs = m_script.dialogs();
        dialogs.password = [&asked] {
            ++asked;
            // No value means that the user gave no password. The window must then stop asking,
            // report the file and load nothing.
            return std::optional<QString>();
        };
        MainWindow window({}, dialogs);
        // Lets the first idle moment pass, as makeWindow() does.
        QCoreApplication::processEvents();
        window.loadFiles({QStringLiteral(KELVRIK_TEST_DATA_DIR "/pdf/encrypted_aes256.pdf")});
        QCOMPARE(asked, 1);
        QCOMPARE(m_script.messages.size(), 1);
        QVERIFY2(m_script.messages[0].contains(QStringLiteral("password")),
                 qPrintable(m_script.messages[0]));
        QCOMPARE(window.previewModel().rowCount(), 0);
    }

    // "Input Dates:" and "PDF Library:" read the current file again.
    void changingTheInputDateOrderReadsTheFileAgain() {
        const QString qif = homePath(QStringLiteral("ambiguous.qif"));
        // 03/05/2018 is valid in both orders: 5 March with the month first, 3 May with the day
        // first.
        QVERIFY(writeAll(qif, "!Type:Bank\nD03/05/2018\nT-1\nPA\n^\n"));
        auto window = makeWindow();
        window->loadFiles({qif});
        TransactionListModel& model = window->previewModel();
        QCOMPARE(DayNumber::toDate(model.transactionAt(0)->date()), QDate(2018, 3, 5));
        window->findChild<QComboBox*>(QStringLiteral("cbInputDateFormat"))->setCurrentIndex(1);
        // Still one row: reading again replaces the old content instead of adding to it.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(DayNumber::toDate(model.transactionAt(0)->date()), QDate(2018, 5, 3));
        // The current file is no PDF, yet it must survive the change unharmed: one row, one
        // account and no message.
        window->findChild<QComboBox*>(QStringLiteral("PDFLibrary"))->setCurrentIndex(1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(window->findChild<AccountPanel*>()->count(), 1);
        QVERIFY(m_script.messages.isEmpty());
    }

    // The first start reports the installation once; a second start sends nothing, and a first
    // start without a reachable server still notes the day and opens the window.
    void theFirstStartIsReportedOnce() {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.setReply("/report", ScriptedReply{});
        // The settings hold the report address but no "installed" entry, so the next window takes
        // this for a first start.
        const QByteArray settings =
            "[main]\nreporturl=" + server.url(QStringLiteral("/report")).toEncoded() + "\n";
        QVERIFY(writeAll(settingsPath(), settings));
        {
            auto window = makeWindow();
            QCOMPARE(m_script.noticeCalls, 1);
        }
        // The report has arrived by the time the first window is gone.
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& report = server.requests().first();
        QCOMPARE(report.method, QByteArray("POST"));
        // The expected text ends with "&" after the last field, and its os value ties this check
        // to a run on Linux. The version is worked out the same way as in the program, so a new
        // version does not break the test.
        QCOMPARE(report.body,
                 "app=Kelvrik&version=" + versionText(Platform::programFolder()).toUtf8() +
                     "&installed=1&os=linux&");
        // The first start has noted the day, so this one sends nothing and the count stays at 1.
        auto again = makeWindow();
        QCOMPARE(server.requests().size(), 1);

        // Overwriting the file removes the noted day, which makes the next start a first start
        // again, this time with an address where nothing answers.
        QVERIFY(writeAll(settingsPath(),
                         "[main]\nreporturl=" +
                             LoopbackHttpServer::closedPortUrl(QStringLiteral("/r")).toEncoded() +
                             "\n"));
        auto unreachable = makeWindow();
        QSettings ini(settingsPath(), QSettings::IniFormat);
        QVERIFY(!ini.value(QStringLiteral("main/installed")).toString().isEmpty());
        // One notice from the first start and one from this start; the start in between showed
        // none.
        QCOMPARE(m_script.noticeCalls, 2);
    }

    // "Check For Updates..." without an update server says so.
    void checkingForUpdatesWithoutAServerSaysSo() {
        auto window = makeWindow();
        auto* check = window->findChild<QAction*>(QStringLiteral("mnCheckForUpdates"));
        QVERIFY(check);
        check->trigger();
        // Exactly this one message is expected, from settings that hold no update address.
        QCOMPARE(m_script.messages, QStringList{QStringLiteral("No update address is set.")});
    }

    void theMappingFolderExistsAndOpens() {
        auto window = makeWindow();
        // The folder must exist as soon as the window does, without the user having done anything.
        QVERIFY(QFileInfo(window->profilesFolder()).isDir());
        // The path ends with a slash, and the address compared below is built from it unchanged.
        QVERIFY(window->profilesFolder().endsWith(QStringLiteral("Halvane/CSV Mappings/")));
        // Reached through the menu's action.
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Open Mapping Folder"))
                action->trigger();
        }
        QCOMPARE(m_script.openedUrls, QList<QUrl>{QUrl::fromLocalFile(window->profilesFolder())});
    }
};

// Registers a factory and not an object: creating this global does not require the test object to
// be built during static initialisation, before the application exists.
const RegisterGuiTest registration([] { return std::make_unique<MainWindowTest>(); });

} // namespace

#include "main_window_test.moc"

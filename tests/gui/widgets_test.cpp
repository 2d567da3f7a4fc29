/*
 * Checks small widgets one at a time: the rule grid, the account panel, the hint tooltips, the
 * About dialog and the first-run notice. The tests drive them with direct calls, typed keys,
 * clicks and hand-made events, then compare texts, layout and signal counts. Where a slot ending
 * in _data() exists, its test runs once per row of that table, and the names given to QFETCH must
 * match the column names. Tooltips and URL handlers belong to the whole application, so the tests
 * that touch them clear them again before they end.
 */
#include "about_dialog.h"
#include "account_panel.h"
#include "first_run_notice.h"
#include "gui_test_registry.h"
#include "hint_tooltips.h"
#include "rule_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QEnterEvent>
#include <QGroupBox>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace kelvrik;

// Collects what QDesktopServices::openUrl is asked to open for one URL scheme, so no browser
// starts during the tests.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // The handler method is looked up by its name at run time. It must therefore stay invokable,
    // take one QUrl and be called "open", or the string here has to change with it.
    explicit UrlCatcher(const QString& scheme) : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handler is registered for the whole application, so it must not stay in place once this
    // object is gone.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    // Keeps the addresses in the order they were asked for. A doubled request shows up as a second
    // entry.
    Q_INVOKABLE void open(const QUrl& url) { m_urls.append(url); }
    const QList<QUrl>& urls() const { return m_urls; }

private:
    // Kept so that the destructor releases the same scheme the constructor took.
    QString m_scheme;
    QList<QUrl> m_urls;
};

namespace {

QStringList numberedRules(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        // One arg() call fills both places, since they carry the same number: i = 7 gives
        // "rule7=out7". With a count of 1000 the last line is "rule999=out999".
        lines.append(QStringLiteral("rule%1=out%1").arg(i));
    }
    return lines;
}

// Edits a cell as a user does: opens its editor, deletes the text, types, presses Enter.
void typeIntoCell(RuleGrid& grid, int row, int column, const QString& text) {
    const QModelIndex index = grid.model()->index(row, column);
    grid.setCurrentIndex(index);
    grid.edit(index);
    // An open editor is the index widget of its cell, which gives access to it without knowing the
    // delegate. The result is null if no editor opened or if it is no line edit.
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(index));
    // A failing check leaves only this function, not the test that called it. The caller has to
    // ask QTest::currentTestFailed() afterwards.
    QVERIFY2(editor != nullptr, "no line editor opened on the cell");
    editor->selectAll();
    // Needed when `text` is empty: typing nothing over a selection would leave the old text in the
    // cell.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets pending events run before the check that the cell no longer has an editor.
    QCoreApplication::processEvents();
    QVERIFY2(grid.indexWidget(index) == nullptr, "the editor stayed open");
}

// A table cell that was never filled may have no item at all. It counts as blank here, so the
// tests need not tell the two cases apart.
QString cell(const RuleGrid& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item == nullptr ? QString() : item->text();
}

// Searches children at every depth and gives the first whose whole text matches, letter case
// included, or null.
QLabel* labelWithText(const QWidget& parent, const QString& text) {
    const QList<QLabel*> labels = parent.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

// Works like labelWithText(). As letter case counts, the "OK" of the About dialog and the "Ok" of
// the notice are different captions.
QPushButton* buttonWithText(const QWidget& parent, const QString& text) {
    const QList<QPushButton*> buttons = parent.findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

void waitUntilNoTooltip() {
    // Hiding may take effect only after a short delay, so the next line waits for it instead of
    // checking once.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

} // namespace

// QtTest finds the tests through these private slots and pairs a _data() slot with its test by
// name, so both have to be declared here.
class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void ruleGridLines_data();
    void ruleGridLines();
    void ruleGridKeepsOneRow();
    void ruleGridEdit_data();
    void ruleGridEdit();
    void ruleGridLeftCommitsOpenEdit();

    void accountPanelTitleComesWithFirstGroup();
    void accountPanelKeepsNamesAsGiven_data();
    void accountPanelKeepsNamesAsGiven();
    void accountPanelReportsUserChanges();
    void accountPanelClear();

    void hintControlName_data();
    void hintControlName();
    void hintTooltipEvent_data();
    void hintTooltipEvent();
    void hintTooltipLeavesOtherWindows();
    void hintTooltipTextWraps();

    void aboutLinkTarget();
    void aboutDialogContents();
    void firstRunNoticeGeometry_data();
    void firstRunNoticeGeometry();
    void firstRunNoticeBodyAndButtons();
};

void WidgetsTest::ruleGridLines_data() {
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("firstPattern");
    QTest::addColumn<QString>("firstOutput");
    // Counts the blank spare row at the end as well, so it is one more than the number of rules
    // held.
    QTest::addColumn<int>("rows");

    // The line is split at its first "=": pattern "a", output "b=c".
    QTest::newRow("output holding =") << QStringList{"a=b=c"} << QStringList{"a=b=c"} << "a"
                                      << "b=c" << 2;
    // Blank lines in the middle keep their rows, four and the spare row making 5, but lines()
    // gives back only the two that hold something.
    QTest::newRow("blank rows left out")
        << QStringList{"a=1", "", "=", "b=2"} << QStringList{"a=1", "b=2"} << "a"
        << "1" << 5;
    // One filled side is enough for a rule to be kept, whichever side it is.
    QTest::newRow("one-sided rows kept") << QStringList{"offered=", "=lonely output"}
                                         << QStringList{"offered=", "=lonely output"} << "offered"
                                         << "" << 3;
    // Without "=" the whole line is the pattern. It comes back with the sign added, so the lines
    // are not always returned letter for letter.
    QTest::newRow("line without =") << QStringList{"Amazon"} << QStringList{"Amazon="} << "Amazon"
                                    << "" << 2;
    // Neither side is trimmed, on the way in or out.
    QTest::newRow("blanks inside kept")
        << QStringList{" a b = c "} << QStringList{" a b = c "} << " a b "
        << " c " << 2;
    // The blank line at the end and the spare row are one and the same, which gives 2 rows and not
    // 3.
    QTest::newRow("blank last line is the spare row")
        << QStringList{"a=1", ""} << QStringList{"a=1"} << "a"
        << "1" << 2;
    // With no rules only the spare row is left, so row 0 is both the first row and the blank one.
    QTest::newRow("nothing") << QStringList{} << QStringList{} << ""
                             << "" << 1;
}

void WidgetsTest::ruleGridLines() {
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QFETCH(QString, firstPattern);
    QFETCH(QString, firstOutput);
    QFETCH(int, rows);

    RuleGrid grid;
    // Filled with three other rules first: setLines() must replace what is there, and shrink the
    // grid when the new list is shorter.
    grid.setLines({"old=rule", "another=one", "third=rule"});
    grid.setLines(input);

    QCOMPARE(grid.lines(), expected);
    QCOMPARE(cell(grid, 0, 0), firstPattern);
    QCOMPARE(cell(grid, 0, 1), firstOutput);
    QCOMPARE(grid.rowCount(), rows);
    // The spare row at the end is blank.
    QCOMPARE(cell(grid, rows - 1, 0), QString());
    QCOMPARE(cell(grid, rows - 1, 1), QString());
}

void WidgetsTest::ruleGridKeepsOneRow() {
    RuleGrid grid;
    // The spare row is there before any rule is set.
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.columnCount(), 2);

    grid.setLines({"a=1", "b=2"});
    // Taking away every row must still leave one blank row to type into.
    grid.setRowCount(0);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.lines(), QStringList{});

    grid.setLines({"a=1"});
    // Row 1 is the spare row and row 0 the rule. Removing both, the spare row first, must again
    // end with one row.
    grid.removeRow(1);
    grid.removeRow(0);
    QCOMPARE(grid.rowCount(), 1);
}

void WidgetsTest::ruleGridEdit_data() {
    QTest::addColumn<QStringList>("lines");
    // Rows and columns count from 0; column 0 holds the pattern and column 1 the output.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("rows");
    // How often rulesEdited is expected. An edit that is undone or changes nothing gives 0.
    QTest::addColumn<int>("edits");

    // In `one` the spare row is row 1, in `shop` it is row 2.
    const QStringList one{"a=1"};
    const QStringList shop{"Shop=1", "b=2"};
    // Filling the spare row turns it into a rule, and a new spare row appears below: 2 rows become
    // 3.
    QTest::newRow("pattern into the spare row")
        << one << 1 << 0 << "b" << QStringList{"a=1", "b="} << 3 << 1;
    QTest::newRow("output into the spare row")
        << one << 1 << 1 << "x" << QStringList{"a=1", "=x"} << 3 << 1;
    QTest::newRow("pattern changed") << one << 0 << 0 << "c" << QStringList{"c=1"} << 2 << 1;
    // The spare row has an empty pattern as well, yet clearing this one must not be taken for a
    // repeat and undone.
    QTest::newRow("pattern cleared is no repeat of the spare row")
        << one << 0 << 0 << "" << QStringList{"=1"} << 2 << 1;
    QTest::newRow("same text again is no edit") << one << 0 << 0 << "a" << one << 2 << 0;
    // "SHOP" equals the "Shop" of row 0 when letter case is ignored, so row 1 gets its "b" back
    // and no edit is reported.
    QTest::newRow("repeat in other letter case undone")
        << shop << 1 << 0 << "SHOP" << shop << 3 << 0;
    // Blanks at the ends are ignored when patterns are compared, although setLines() keeps them in
    // the stored text.
    QTest::newRow("repeat with blanks around undone")
        << shop << 1 << 0 << " shop " << shop << 3 << 0;
    // The undone text must not leave a new row behind: the count stays at 3.
    QTest::newRow("repeat typed into the spare row undone")
        << shop << 2 << 0 << "shop" << shop << 3 << 0;
    // A row is not compared with itself, so changing only the letter case of its own pattern is a
    // real edit.
    QTest::newRow("own pattern in other letter case kept")
        << shop << 0 << 0 << "SHOP" << QStringList{"SHOP=1", "b=2"} << 3 << 1;
    QTest::newRow("longer pattern is no repeat")
        << shop << 1 << 0 << "shops" << QStringList{"Shop=1", "shops=2"} << 3 << 1;
    // A line is split at its first "=", so a pattern holding one would be cut in the wrong place
    // when read again. Here "x=y=" becomes "xy".
    QTest::newRow("= dropped from a pattern")
        << one << 0 << 0 << "x=y=" << QStringList{"xy=1"} << 2 << 1;
    // An output may hold "=", because everything after the first one belongs to it.
    QTest::newRow("= kept in an output")
        << one << 0 << 1 << "p=q" << QStringList{"a=p=q"} << 2 << 1;
    // The "=" goes before the comparison: "a=b" becomes "ab", which row 0 already has.
    QTest::newRow("repeat once = is dropped undone")
        << QStringList{"ab=1", "c=2"} << 1 << 0 << "a=b" << QStringList{"ab=1", "c=2"} << 3 << 0;
    const QStringList many = numberedRules(1000);
    // The repeated pattern is in row 999, the last before the spare row, so the search must reach
    // the end of the list.
    QTest::newRow("repeat of the last of 1000 rules undone")
        << many << 0 << 0 << "RULE999" << many << 1001 << 0;
    QStringList renamed = many;
    // Only the pattern changes; the output "out500" must stay with its row.
    renamed[500] = QStringLiteral("new=out500");
    QTest::newRow("edit among 1000 rules") << many << 500 << 0 << "new" << renamed << 1001 << 1;
}

void WidgetsTest::ruleGridEdit() {
    QFETCH(QStringList, lines);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(int, rows);
    QFETCH(int, edits);

    RuleGrid grid;
    grid.setLines(lines);
    grid.show();
    // The grid must be on the screen before an editor is opened in it and keys are sent.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Starts after setLines(), so only signals caused by the typing are counted.
    QSignalSpy edited(&grid, &RuleGrid::rulesEdited);

    typeIntoCell(grid, row, column, typed);
    // A failed check in typeIntoCell() does not end this test by itself, and the comparisons below
    // would only add misleading failures.
    if (QTest::currentTestFailed()) {
        return;
    }

    QCOMPARE(grid.lines(), expected);
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(edited.count(), edits);
}

void WidgetsTest::ruleGridLeftCommitsOpenEdit() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new RuleGrid(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(other);
    grid->setLines({"a=1"});
    window.show();
    window.activateWindow();
    // Widgets get and lose keyboard focus only in an active window, and the whole test depends on
    // focus changes.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    int leftCount = 0;
    QStringList linesWhenLeft;
    connect(grid, &RuleGrid::left, grid, [&] {
        ++leftCount;
        // The lines are read inside the slot, which shows what a listener finds at that moment.
        // Reading them afterwards would not prove that the edit was stored before left() was sent.
        linesWhenLeft = grid->lines();
    });
    QSignalSpy edited(grid, &RuleGrid::rulesEdited);

    grid->setFocus();
    const QModelIndex output = grid->model()->index(0, 1);
    grid->setCurrentIndex(output);
    grid->edit(output);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(output));
    QVERIFY(editor != nullptr);
    QVERIFY(editor->hasFocus());
    QCOMPARE(leftCount, 0); // the grid's own editor is still the grid

    editor->selectAll();
    QTest::keyClicks(editor, "2");
    // The focus moves away without Enter being pressed, so the grid itself has to store the text
    // still open in the editor.
    other->setFocus();

    QCOMPARE(leftCount, 1);
    QCOMPARE(linesWhenLeft, QStringList{"a=2"});
    QCOMPARE(edited.count(), 1);

    // Leaving without an edit reports too; coming back does not.
    grid->setFocus();
    QCOMPARE(leftCount, 1);
    other->setFocus();
    QCOMPARE(leftCount, 2);
    QCOMPARE(edited.count(), 1);
}

void WidgetsTest::accountPanelTitleComesWithFirstGroup() {
    AccountPanel panel;
    // The layout starts empty: the title is added together with the first account, not by the
    // constructor.
    QCOMPARE(panel.layout()->count(), 0);
    QVERIFY(labelWithText(panel, "Map Accounts:") == nullptr);

    panel.addAccount("Default", "Checking", {});
    panel.addAccount("Visa", "CreditCard1", {});

    QCOMPARE(panel.count(), 2);
    // One title and two groups.
    QCOMPARE(panel.layout()->count(), 3);
    auto* title = qobject_cast<QLabel*>(panel.layout()->itemAt(0)->widget());
    QVERIFY(title != nullptr);
    QCOMPARE(title->text(), QString("Map Accounts:"));
    QVERIFY(title->font().bold());
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    // Counts over all children and not only the layout, so a second title outside the layout would
    // be found too.
    QCOMPARE(std::count_if(labels.begin(), labels.end(),
                           [](const QLabel* l) { return l->text() == "Map Accounts:"; }),
             1);

    QStringList titles;
    // Item 0 is the title, so the group at layout position i belongs to account i - 1.
    for (int i = 1; i < panel.layout()->count(); ++i) {
        auto* group = qobject_cast<QGroupBox*>(panel.layout()->itemAt(i)->widget());
        QVERIFY(group != nullptr);
        titles.append(group->title());
        QVERIFY(labelWithText(*group, "Account Name:") != nullptr);
        QVERIFY(group->isAncestorOf(panel.nameBox(i - 1)));
    }
    QCOMPARE(titles, (QStringList{"Default", "Visa"}));
}

void WidgetsTest::accountPanelKeepsNamesAsGiven_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("choices");

    // The name is neither trimmed nor required to be among the choices.
    QTest::newRow("blanks around") << "  Chase Checking " << QStringList{"Savings", "Checking"};
    QTest::newRow("empty") << "" << QStringList{"Savings"};
    // The name must not be swapped for the "Savings" of the list, although the two differ only in
    // letter case.
    QTest::newRow("choice in other letter case") << "savings" << QStringList{"Savings"};
    QTest::newRow("no choices") << "Checking1" << QStringList{};
}

void WidgetsTest::accountPanelKeepsNamesAsGiven() {
    QFETCH(QString, name);
    QFETCH(QStringList, choices);

    AccountPanel panel;
    // Connected before the accounts are added, so a signal sent while the boxes are being filled
    // would be counted.
    QSignalSpy changed(&panel, &AccountPanel::nameChanged);
    // Takes index 0, so that the account under test gets index 1. The last check shows that adding
    // the second account leaves this name alone.
    panel.addAccount("Other", "Cash", {"Cash"});
    panel.addAccount("Default", name, choices);

    QCOMPARE(panel.nameAt(1), name);
    QComboBox* box = panel.nameBox(1);
    QVERIFY(box != nullptr);
    QVERIFY(box->isEditable());
    QCOMPARE(box->lineEdit()->text(), name);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items.append(box->itemText(i));
    }
    // A name that is not among the choices is shown in the text field but not added to the list.
    QCOMPARE(items, choices);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(panel.nameAt(0), QString("Cash"));
}

void WidgetsTest::accountPanelReportsUserChanges() {
    AccountPanel panel;
    panel.addAccount("Default", "Checking", {"Savings", "Checking"});
    panel.addAccount("Cash box", "Cash", {"Savings", "Checking"});
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy changed(&panel, &AccountPanel::nameChanged);

    QTest::keyClicks(panel.nameBox(1)->lineEdit(), " Q");
    // One signal per key: the first reports "Cash " and the second, at(1), "Cash Q". The arguments
    // are the account's index and the full new name.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 1);
    QCOMPARE(changed.at(1).at(1).toString(), QString("Cash Q"));
    QCOMPARE(panel.nameAt(1), QString("Cash Q"));

    panel.nameBox(0)->setCurrentIndex(0); // picked from the list
    // Picking an entry changes both the current item and the text, but must be reported once.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(2).at(0).toInt(), 0);
    QCOMPARE(changed.at(2).at(1).toString(), QString("Savings"));
    QCOMPARE(panel.nameAt(0), QString("Savings"));
}

void WidgetsTest::accountPanelClear() {
    AccountPanel panel;
    panel.addAccount("Default", "Checking", {});
    panel.addAccount("Visa", "CreditCard1", {});
    QSignalSpy changed(&panel, &AccountPanel::nameChanged);
    // Turns null when the box is destroyed, which lets the test tell a group taken out of the
    // panel from one that is deleted.
    const QPointer<QComboBox> oldBox = panel.nameBox(1);

    panel.clear();

    QCOMPARE(panel.count(), 0);
    QCOMPARE(panel.layout()->count(), 0);
    QVERIFY(panel.nameBox(0) == nullptr);
    QCOMPARE(panel.nameAt(0), QString());
    // After clear() the old box is out of the panel's count and layout but still exists; its
    // deletion is only scheduled.
    QVERIFY(!oldBox.isNull());
    oldBox->setEditText("gone"); // a group on its way out reports nothing
    QCOMPARE(changed.count(), 0);

    panel.addAccount("Savings", "Checking", {});
    QCOMPARE(panel.count(), 1);
    QCOMPARE(panel.layout()->count(), 2);
    QVERIFY(qobject_cast<QLabel*>(panel.layout()->itemAt(0)->widget()) != nullptr);
    panel.nameBox(0)->setEditText("Main");
    // The count begins again at index 0. A total of 1 also shows that the old box still adds
    // nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);

    // Carries out the scheduled deletions now, as the test does not return to an event loop before
    // its last checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldBox.isNull());
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    // The old title must be gone with its groups, leaving only the one added by the new account.
    QCOMPARE(std::count_if(labels.begin(), labels.end(),
                           [](const QLabel* l) { return l->text() == "Map Accounts:"; }),
             1);
}

void WidgetsTest::hintControlName_data() {
    // A key into the table of widgets in hintControlName(); `expected` is the object name to be
    // found for that widget.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("expected");

    QTest::newRow("named control") << "combo"
                                   << "cbIIFDateFormat";
    QTest::newRow("combo box text field") << "combo text"
                                          << "cbIIFDateFormat";
    // The viewport is an inner part of the table, so the name of the table around it is the
    // answer.
    QTest::newRow("table viewport") << "viewport"
                                    << "PayeeMapping";
    QTest::newRow("spin box text field named qt_") << "spin text"
                                                   << "edYear";
    // The label has no name and its parent's begins with "qt_", so the search goes on to the group
    // box.
    QTest::newRow("qt_ parent skipped") << "label in qt_ box"
                                        << "gbOutput";
    QTest::newRow("window's own name") << "unnamed"
                                       << "fmMain";
    // The dialog is a child of the window but a window of its own. The search ends there with an
    // empty name and does not reach "fmMain".
    QTest::newRow("stops at a dialog") << "dialog button"
                                       << "";
}

void WidgetsTest::hintControlName() {
    QFETCH(QString, widget);
    QFETCH(QString, expected);

    QWidget window;
    window.setObjectName("fmMain");
    auto* combo = new QComboBox(&window);
    combo->setObjectName("cbIIFDateFormat");
    // Only an editable combo box has a line edit, which the "combo text" row needs.
    combo->setEditable(true);
    auto* table = new QTableWidget(2, 2, &window);
    table->setObjectName("PayeeMapping");
    auto* spin = new QSpinBox(&window);
    spin->setObjectName("edYear");
    auto* group = new QGroupBox(&window);
    group->setObjectName("gbOutput");
    auto* inner = new QWidget(group);
    inner->setObjectName("qt_inner");
    auto* label = new QLabel(inner);
    auto* unnamed = new QWidget(&window);
    auto* dialog = new QDialog(&window);
    auto* button = new QPushButton(dialog);

    auto* spinText = spin->findChild<QLineEdit*>();
    QVERIFY(spinText != nullptr);
    // Checks the naming that the "spin text" row relies on, so that the row really tests the
    // skipping of such names.
    QVERIFY(spinText->objectName().startsWith("qt_"));
    // Every row builds the same window and picks one widget from this table, so a key in the data
    // has to be spelled as it is here.
    const QHash<QString, QWidget*> widgets{{"combo", combo},
                                           {"combo text", combo->lineEdit()},
                                           {"viewport", table->viewport()},
                                           {"spin text", spinText},
                                           {"label in qt_ box", label},
                                           {"unnamed", unnamed},
                                           {"dialog button", button}};

    QCOMPARE(HintTooltips::controlName(widgets.value(widget)), expected);
}

void WidgetsTest::hintTooltipEvent_data() {
    // What the lookup function returns; an empty text means that the control has no hint.
    QTest::addColumn<QString>("hint");

    QTest::newRow("no hint") << "";
    QTest::newRow("hint") << "Try a different library if your PDF file is not parsed correctly.";
}

void WidgetsTest::hintTooltipEvent() {
    QFETCH(QString, hint);

    QWidget window;
    window.setObjectName("fmMain");
    window.resize(300, 200);
    auto* combo = new QComboBox(&window);
    combo->setObjectName("PDFLibrary");
    // Set so that the test notices if the control's own text is shown, with a hint or without one.
    combo->setToolTip("the control's own tooltip");
    QStringList asked;
    // Declared after the window and the variables it refers to, so it is destroyed before them.
    HintTooltips tooltips(&window, [&](const QString& name) {
        asked.append(name);
        return hint;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    waitUntilNoTooltip();

    const QPoint pos(5, 5);
    // The event is made by hand, so the test does not depend on the mouse pointer or the hover
    // delay. mapToGlobal() is called once the window is in place.
    QHelpEvent event(QEvent::ToolTip, pos, combo->mapToGlobal(pos));
    const bool handled = QCoreApplication::sendEvent(combo, &event);

    // True even for an empty hint: the event must be used up, or the control would go on to show
    // its own tooltip.
    QVERIFY(handled);
    QCOMPARE(asked, QStringList{"PDFLibrary"});
    if (hint.isEmpty()) {
        // Neither a hint nor the control's own tooltip.
        QVERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(QToolTip::isVisible());
        // Looks for the hint inside the tooltip instead of comparing the two, since the shown text
        // may carry markup around it.
        QVERIFY(QToolTip::text().contains(hint));
        QVERIFY(!QToolTip::text().contains("own tooltip"));
    }
    waitUntilNoTooltip();
}

void WidgetsTest::hintTooltipLeavesOtherWindows() {
    QWidget window;
    window.setObjectName("fmMain");
    QWidget elsewhere;
    elsewhere.setObjectName("fmOther");
    elsewhere.setToolTip("own tooltip");
    int calls = 0;
    // Watches `window`, while the event below goes to another top-level widget. The lookup must
    // not be asked, and that widget's own tooltip must appear.
    HintTooltips tooltips(&window, [&](const QString&) {
        ++calls;
        return QString("hint");
    });
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    waitUntilNoTooltip();

    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), elsewhere.mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(&elsewhere, &event);

    QCOMPARE(calls, 0);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("own tooltip"));
    waitUntilNoTooltip();
}

void WidgetsTest::hintTooltipTextWraps() {
    // Quotation marks, a tag and an ampersand are in the text to show that a hint is treated as
    // plain words, not as markup.
    const QString hint =
        "To set imported transactions as cleared, use the \"Mark transactions as cleared\" "
        "checkbox. <b>Not bold</b> & more words so that the text needs several lines.";
    const QString text = HintTooltips::tooltipText(hint);
    // Qt breaks the lines of a tooltip only if its text is rich text, so the hint has to be turned
    // into that.
    QVERIFY(Qt::mightBeRichText(text));

    // Laid out with plenty of room, the text still keeps to 200 pixels and wraps.
    QTextDocument document;
    document.setHtml(text);
    document.setTextWidth(1000);
    // Reading the laid-out text back gives the hint letter for letter. With an unescaped "<b>" the
    // tag would be missing here.
    QCOMPARE(document.toPlainText().trimmed(), hint);
    // The document adds its margin on the left and on the right, which is why twice the margin is
    // allowed on top of the 200 pixels.
    QVERIFY2(document.idealWidth() <= 200 + 2 * document.documentMargin(),
             qPrintable(QString::number(document.idealWidth())));
    QTextDocument oneLine;
    oneLine.setPlainText("x");
    // A document with a single letter gives the height of one line, margins included. More than
    // twice that means the hint was really broken into lines.
    QVERIFY(document.size().height() > 2 * oneLine.size().height());
}

void WidgetsTest::aboutLinkTarget() {
    // The query is added to the address as it stands, and the version becomes the end of the last
    // value: "0.1.0" gives "Kelvrik-0.1.0".
    QCOMPARE(AboutDialog::linkTarget("https://example.com/kelvrik", "0.1.0").toString(),
             QString("https://example.com/kelvrik"
                     "?utm_source=app-win&utm_campaign=about&utm_medium=Kelvrik-0.1.0"));
}

void WidgetsTest::aboutDialogContents() {
    // In place before the link is clicked, so the click is recorded here and no browser opens.
    UrlCatcher browser("https");
    AboutDialog about("0.1.0", "https://example.com/kelvrik");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    QCOMPARE(about.windowTitle(), QString("About"));
    QVERIFY(about.isModal());
    QLabel* name = labelWithText(about, "Kelvrik");
    QVERIFY(name != nullptr);
    QVERIFY(name->font().bold());
    QVERIFY(labelWithText(about, "Version 0.1.0") != nullptr);

    QLabel* link = labelWithText(about, "https://example.com/kelvrik");
    QVERIFY(link != nullptr);
    QVERIFY(!link->font().underline());
    // Sent directly to the label, so the underline can be checked wherever the real pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().underline());

    QTest::mouseClick(link, Qt::LeftButton);
    // Comparing the whole list also shows that one click asks for one address, and that it is the
    // extended one and not the plain text of the label.
    QCOMPARE(browser.urls(),
             QList<QUrl>{AboutDialog::linkTarget("https://example.com/kelvrik", "0.1.0")});

    QPushButton* ok = buttonWithText(about, "OK");
    QVERIFY(ok != nullptr);
    ok->click();
    QVERIFY(!about.isVisible());
    // The button must close the dialog as accepted; hiding it alone would not set this result.
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void WidgetsTest::firstRunNoticeGeometry_data() {
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("expected");

    // The size belongs to the main window of 1000 by 500 set up in firstRunNoticeGeometry();
    // change the two together.
    QTest::newRow("main window") << true << "Kelvrik - statement.pdf" << QSize(700, 400);
    // Without a main window the notice falls back to its own size and has no title.
    QTest::newRow("no main window") << false << "" << QSize(300, 200);
}

void WidgetsTest::firstRunNoticeGeometry() {
    QFETCH(bool, withWindow);
    QFETCH(QString, title);
    QFETCH(QSize, expected);

    QWidget mainWindow;
    mainWindow.setWindowTitle(title);
    // The window exists in both rows, but in the second it is neither shown nor passed to the
    // notice.
    mainWindow.setGeometry(120, 60, 1000, 500);
    if (withWindow) {
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    }

    FirstRunNotice notice(withWindow ? &mainWindow : nullptr, "https://example.com/guide");
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));

    QVERIFY(notice.isModal());
    // The notice takes over the title of the main window.
    QCOMPARE(notice.windowTitle(), title);
    QCOMPARE(notice.size(), expected);
    if (withWindow) {
        const QPoint offset = notice.geometry().center() - mainWindow.geometry().center();
        // The sum of the horizontal and vertical distance may be 2 pixels, which leaves room for
        // centres rounded to whole pixels.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QString("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    }
}

void WidgetsTest::firstRunNoticeBodyAndButtons() {
    UrlCatcher browser("https");
    FirstRunNotice notice(nullptr, "https://example.com/guide");
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));

    auto* body = notice.findChild<QTextBrowser*>();
    QVERIFY(body != nullptr);
    // Lets the text browser hand clicked links to the desktop instead of trying to load them
    // itself.
    QVERIFY(body->openExternalLinks());
    QString shown = body->toPlainText();
    // Brings both kinds of line break to a newline, so the expected text can be written with "\n"
    // throughout.
    shown.replace(QChar::LineSeparator, u'\n');
    QCOMPARE(shown, QString("IMPORTANT! Please read below.\n\n"
                            "Before converting, make sure to set the following:\n"
                            "- Backup your Quickbooks company file before importing"));

    QPushButton* guide = buttonWithText(notice, "Open guide");
    QPushButton* ok = buttonWithText(notice, "Ok");
    QVERIFY(guide != nullptr);
    QVERIFY(ok != nullptr);
    // The guide button must end before the other begins: it stands to the left, without overlap.
    QVERIFY(guide->geometry().right() < ok->geometry().left());
    // The default button is the one Enter presses, so Enter closes the notice and does not open
    // the guide.
    QVERIFY(ok->isDefault());
    QVERIFY(!guide->isDefault());

    guide->click();
    QCOMPARE(browser.urls(), QList<QUrl>{QUrl("https://example.com/guide")});
    // Opening the guide leaves the notice on the screen; only the other button closes it.
    QVERIFY(notice.isVisible());

    ok->click();
    QVERIFY(!notice.isVisible());
    QCOMPARE(notice.result(), int(QDialog::Accepted));
}

// Passes on a function that makes the test object, because this line runs during static
// initialisation, too early to create widgets.
static RegisterGuiTest reg([] { return std::make_unique<WidgetsTest>(); });

#include "widgets_test.moc"

/*
 * Starts the main window with different stored languages and compares what it shows with the
 * built-in language files, read back by builtInTexts() so that a reworded translation does not
 * break a test. Each test runs in a temporary home folder made by init(). Settings and language
 * files have to be written there before makeWindow() when the window is to start with them,
 * because the checks follow right after it is built. The language of translator() outlives a
 * single window, so init() and cleanup() both set it back to the default.
 */
#include "dialog_script.h"
#include "gui_test_registry.h"
#include "window_test_support.h"

#include "date_helper.h"
#include "hint_helper.h"
#include "main_window.h"
#include "parsed_transaction.h"
#include "regional.h"
#include "storage.h"
#include "transaction_list_model.h"
#include "translator.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace kelvrik;

namespace {

// The texts of one section of a built-in language, by key.
std::map<quint16, QString> builtInTexts(const QString& code, const QString& section) {
    // A reader of its own: looking up expected texts does not go through the translator() whose
    // language the tests check.
    LanguageTranslator reader(QStringLiteral("Kelvrik"));
    std::map<quint16, QString> texts;
    for (const LanguageSection& found :
         LanguageTranslator::parseSections(reader.getLanguageFile(code))) {
        // The comparison is exact, letter case included. A name that matches no section leaves the
        // map empty, and at() on it throws.
        if (found.name != section)
            continue;
        // Assigning overwrites, so a key that comes twice keeps its later text, and a section that
        // comes twice is merged into one map.
        for (const QString& line : found.lines)
            texts[LanguageTranslator::keyOf(line)] = LanguageTranslator::textOf(line);
    }
    return texts;
}

// QtTest finds init() and cleanup() by name and runs them around each test slot.
class TranslationTest : public QObject {
    Q_OBJECT

private:
    // Set from init() to cleanup(). Resetting it deletes the folder with the settings and language
    // files a test wrote.
    std::unique_ptr<QTemporaryDir> m_home;
    // Supplies the dialogs handed to each window. init() replaces it, so what one test leaves in
    // it does not reach the next.
    DialogScript m_script;

    // Needs m_home, so it can be called only between init() and cleanup().
    QString settingsPath() const { return m_home->filePath(QStringLiteral("Halvane/Kelvrik.ini")); }

    // The caller owns the window. The tests hold it in a local variable, so it is gone before
    // cleanup() resets the storage and deletes the folder. Events queued while it was built are
    // handled before it is returned.
    std::unique_ptr<MainWindow> makeWindow() {
        auto window = std::make_unique<MainWindow>(QStringList(), m_script.dialogs());
        QCoreApplication::processEvents();
        return window;
    }

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_script = DialogScript();
        // Comes after the new folder is made, because it is given that folder's path.
        resetWindowState(m_home->path());
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);
    }

    void cleanup() {
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);
        HintHelper::resetTexts();
        resetStorage();
        // The folder goes last, once the language, the hint texts and the storage have been reset.
        m_home.reset();
    }

    // Every built-in language has a text for every key the windows take from a file.
    void everyLanguageCoversTheWindowsKeys() {
        // These keys come from the window itself, so a key added there is checked here without a
        // change. The two lists below are written out by hand and have to be extended by hand.
        const QList<quint16> mainKeys = MainWindow::translationKeys();
        // The numbers have gaps: 32004 and 32006 are not among the keys checked.
        const QList<quint16> translateKeys{32001, 32002, 32003, 32005, 32007, 32008,
                                           32009, 32010, 32011, 32012, 32013, 32014};
        const QList<quint16> updateKeys{31001, 31002, 31003, 31004, 31005};
        // The table holds pointers, so the three lists must stay alive as long as the loops below
        // use it.
        const std::pair<const char*, const QList<quint16>*> sections[] = {
            {"TfmMain", &mainKeys},
            {"TfmSelfTranslate", &translateKeys},
            {"TfmSelfUpdate", &updateKeys}};
        for (const QString& code : LanguageTranslator::builtInLanguages()) {
            for (const auto& [section, keys] : sections) {
                const std::map<quint16, QString> texts =
                    builtInTexts(code, QString::fromLatin1(section));
                for (const quint16 key : *keys) {
                    const auto found = texts.find(key);
                    // An empty text counts as missing too. The macro leaves the test at the first
                    // failure, so one run names one gap, in the form "de [TfmMain] 10003 missing".
                    QVERIFY2(found != texts.end() && !found->second.isEmpty(),
                             qPrintable(QStringLiteral("%1 [%2] %3 missing")
                                            .arg(code, QLatin1String(section))
                                            .arg(key)));
                }
            }
        }
    }

    // The stored language translates the window at start: captions, column titles, hints and
    // the count on the tab.
    void theStoredLanguageTranslatesTheWindow() {
        // Has to be on disk before the window is built, since the test expects German captions
        // without any further call.
        writeAll(settingsPath(), "[main]\ninstalled=46000\nlanguage=de\n");
        const std::map<quint16, QString> german =
            builtInTexts(QStringLiteral("de"), QStringLiteral("TfmMain"));
        auto window = makeWindow();
        QCOMPARE(translator().language(), QStringLiteral("de"));
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btReadFile"))->text(),
                 german.at(10003));
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btSave"))->text(),
                 german.at(10436));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("laCSVDateFormat"))->text(),
                 german.at(10422));
        // The column titles come from the model and not from a widget's text, so they are checked
        // apart from the captions.
        const TransactionListModel& model = window->previewModel();
        QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), german.at(10022));
        QCOMPARE(window->setHint(QStringLiteral("cbIIFDateFormat")), german.at(10448));
        // A control without a hint gives an empty string, not its caption or its name.
        QCOMPARE(window->setHint(QStringLiteral("btSave")), QString());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("laHelpHint"))->text(),
                 german.at(10461));

        window->loadFiles({QStringLiteral(KELVRIK_TEST_DATA_DIR "/cli/checking.qfx")});
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcMain"));
        // The tab shows its translated title followed by the number of transactions loaded, three
        // from this file.
        QCOMPARE(tabs->tabText(0), german.at(10015) + QStringLiteral(" (3)"));
        // Numeric columns still sort as numbers under their translated titles.
        window->findChild<QTableView*>(QStringLiteral("lvImport"))
            ->sortByColumn(3, Qt::AscendingOrder);
        // Ascending order puts the negative amount first. Index 2 is the last of the three rows
        // and holds the largest amount.
        QCOMPARE(model.transactionAt(0)->amount(), -120.0);
        QCOMPARE(model.transactionAt(2)->amount(), 1500.0);
    }

    // A language file in the settings folder wins over the built-in one.
    void aFileOverridesTheBuiltInLanguage() {
        writeAll(settingsPath(), "[main]\ninstalled=46000\nlanguage=de\n");
        // The section name is in lower case on purpose of the check: the button must still find
        // its text. The file stands in for the whole built-in language, so German texts it lacks
        // are not filled in from there.
        writeAll(m_home->filePath(QStringLiteral("Halvane/de.lng")),
                 "[tfmmain]\n10003=Suchen...\n");
        auto window = makeWindow();
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btReadFile"))->text(),
                 QStringLiteral("Suchen..."));
        // Texts the file does not have keep their English captions.
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btSave"))->text(),
                 QStringLiteral("Convert"));
    }

    // The Language menu lists the translations once each, marks the current one, and a choice
    // switches the open window and is kept at once.
    void theLanguageMenuSwitchesAndKeepsTheChoice() {
        auto window = makeWindow();
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnLanguage"));
        QVERIFY(menu);
        // Stands for opening the menu without putting a popup on the screen. The entries are read
        // only after this signal.
        emit menu->aboutToShow();
        QStringList captions;
        QAction* russian = nullptr;
        QAction* submit = nullptr;
        // Language entries are told apart by the code in their data(), the submit entry by its
        // object name.
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            captions.append(item->text());
            if (item->data().toString() == u"ru")
                russian = item;
            if (item->objectName() == u"Submitselectedtranslation1")
                submit = item;
        }
        // On failure the message lists all captions found, joined by "|".
        QVERIFY2(captions.contains(QStringLiteral("de - Deutsch")),
                 qPrintable(captions.join(u'|')));
        // Either form of the language's name is accepted.
        QVERIFY(captions.contains(QStringLiteral("en-ca - Canadian English ( Canada )")) ||
                captions.contains(QStringLiteral("en-ca - English ( Canada )")));
        // The contains() check above would also pass with a doubled entry; the count rules that
        // out.
        QCOMPARE(captions.count(QStringLiteral("de - Deutsch")), 1);
        QVERIFY(russian);
        QVERIFY(submit && !submit->isEnabled()); // no address to send to
        // The slots run inside this call, so the window must already show Russian in the next
        // lines, with no events handled in between.
        russian->trigger();
        const std::map<quint16, QString> texts =
            builtInTexts(QStringLiteral("ru"), QStringLiteral("TfmMain"));
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btReadFile"))->text(),
                 texts.at(10003));
        QCOMPARE(window->previewModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 texts.at(10017));
        // Looked up while the window is still open, so the choice must have been stored when it
        // was made and not on closing.
        QSettings ini(settingsPath(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("main/language")).toString(), QStringLiteral("ru"));

        // The marks are read after the menu is opened a second time.
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            // Entries that cannot be checked are passed over. Among the others, the one with the
            // code "ru" must be marked and the rest must not.
            if (item->isCheckable())
                QCOMPARE(item->isChecked(), item->data().toString() == u"ru");
        }

        // "default" has no texts: the Russian ones stay until the window is made again.
        window->chooseLanguage(LanguageTranslator::kDefaultLanguage);
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btReadFile"))->text(),
                 texts.at(10003));
    }

    // Only a translation kept as a file can be sent, and only where an address is set.
    void submittingNeedsAFileAndAnAddress() {
        // The address only has to be set: the test asks whether the entry is enabled and does not
        // trigger it.
        writeAll(settingsPath(), "[main]\ninstalled=46000\ntranslationhome=http://127.0.0.1:1/\n"
                                 "language=pl\n");
        auto window = makeWindow();
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnLanguage"));
        // Opens the menu again on each call, because the state of the entry may change between
        // calls. Without such an entry the answer is false, so the second check below also proves
        // that the entry exists.
        const auto submitEnabled = [menu] {
            emit menu->aboutToShow();
            for (QAction* item : menu->actions()) {
                if (item->objectName() == u"Submitselectedtranslation1")
                    return item->isEnabled();
            }
            return false;
        };
        QVERIFY(!submitEnabled()); // built in
        // Written while the window is open: the entry must become enabled at the next opening of
        // the menu, without a restart.
        writeAll(m_home->filePath(QStringLiteral("Halvane/pl.lng")), "[TfmMain]\n10003=X\n");
        QVERIFY(submitEnabled());
    }

    // A language code from the settings never reaches a file name.
    void aStoredCodeThatIsNoLanguageIsIgnored() {
        // Used as part of a file name, this value would lead out of the settings folder. The
        // window must start in the default language, as if none were stored.
        writeAll(settingsPath(), "[main]\ninstalled=46000\nlanguage=../../de\n");
        auto window = makeWindow();
        QCOMPARE(translator().language(), LanguageTranslator::kDefaultLanguage);
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btReadFile"))->text(),
                 QStringLiteral("Browse"));
    }
};

// Constructed during static initialisation, so it passes on a function that makes the test object
// instead of the object itself.
const RegisterGuiTest registration([] { return std::make_unique<TranslationTest>(); });

} // namespace

#include "translation_test.moc"

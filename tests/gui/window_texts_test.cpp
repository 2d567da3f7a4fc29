// Every text the window and its dialogs show comes from the language file: in English each one
// is a text of en.lng (or is made of such texts and data), and with another language loaded no
// widget keeps its English text.

#include "modal_texts.h"
#include "shown_texts.h"
#include "text_coverage.h"
#include "window_test_support.h"

#include "main_window.h"
#include "mini_pdf.h"
#include "parsed_account.h"
#include "pdf_engine.h"
#include "qt_printers.h"
#include "self_translate_dialog.h"
#include "self_update_dialog.h"
#include "settings_keys.h"
#include "statement_pdf.h"
#include "translator.h"
#include "web_addresses.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kelvrik;

namespace {

const QString kCliData = QStringLiteral(KELVRIK_TEST_DATA_DIR "/cli/");

// Texts that are the same in a language as in English, each with the reason.
struct SameWord {
    const char* language;
    const char16_t* english;
    const char* reason;
};

constexpr SameWord kSameWords[] = {
    {"de", u"Memo", "German bookkeeping calls the memo field \"Memo\" too"},
    {"de", u"Version %1", "\"Version\" is the German word as well"},
    {"de", u"OK", "German buttons say \"OK\" as well"},
    {"de", u"Original", "\"Original\" is the German word as well"},
};

QStringList sameWords(const QString& language) {
    QStringList words;
    for (const SameWord& same : kSameWords) {
        if (QLatin1String(same.language) == language)
            words << QString::fromUtf16(same.english);
    }
    return words;
}

// The checking statement's table without any balance: it cannot be checked.
QByteArray statementWithoutBalances() {
    QByteArray content = MiniPdf::text(50, 750, "Checking account statement", 9);
    content += MiniPdf::text(50, 700, "DATE", 9) + MiniPdf::text(110, 700, "DESCRIPTION", 9) +
               MiniPdf::text(430, 700, "AMOUNT", 9);
    content += MiniPdf::text(50, 685, "03/02", 9) + MiniPdf::text(110, 685, "Payroll ACME", 9) +
               MiniPdf::text(430, 685, "1,500.00", 9);
    return MiniPdf::document(content);
}

// The texts a window showed, with the section of the language file each belongs to.
QList<SectionText> withSection(const QList<ShownText>& texts, const QString& section) {
    QList<SectionText> filed;
    for (const ShownText& shown : texts)
        filed.append({section, shown});
    return filed;
}

// The templates of a language a widget may show: in English all of them; in another language
// those that differ from the English text (a text of no letters differs in nothing that could be
// translated), and those said to be the same word.
QStringList templatesOf(const QString& language, const QString& section) {
    const std::map<quint16, QString> english = languageTexts(QStringLiteral("en"), section);
    const std::map<quint16, QString> texts = languageTexts(language, section);
    const QStringList same = sameWords(language);
    QStringList templates;
    for (const auto& [key, text] : texts) {
        const auto original = english.find(key);
        if (language == u"en" || original == english.end() || original->second != text ||
            same.contains(text) || TextCoverage::isLetterless(QString(text).remove(u'%')))
            templates << text;
    }
    return templates;
}

class WindowTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        resetWindowState(m_home.path());
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);
        writeFiles();
    }

    void TearDown() override { forgetWindowState(); }

    void forgetWindowState() {
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);
        HintHelper::resetTexts();
    }

    QString path(const QString& name) const { return m_home.filePath(name); }

    void writeFiles() {
        ASSERT_TRUE(MiniPdf::writeFile(path(QStringLiteral("balanced.pdf")),
                                       StatementPdf::checking("1,545.90", "1,500.00")));
        ASSERT_TRUE(MiniPdf::writeFile(path(QStringLiteral("totals.pdf")),
                                       StatementPdf::checking("1,645.90", "1,600.00")));
        ASSERT_TRUE(MiniPdf::writeFile(path(QStringLiteral("short.pdf")),
                                       StatementPdf::checking("1,645.90")));
        ASSERT_TRUE(
            MiniPdf::writeFile(path(QStringLiteral("unchecked.pdf")), statementWithoutBalances()));
        ASSERT_TRUE(writeAll(path(QStringLiteral("march.qfx")), kMarchWithAnAprilRow));
        ASSERT_TRUE(writeAll(path(QStringLiteral("broken.pdf")), "%PDF-1.4 nothing else"));
        for (const char* name : {"household.qif", "household-copy.qif"}) {
            ASSERT_TRUE(QFile::copy(kCliData + QStringLiteral("household.qif"),
                                    path(QString::fromLatin1(name))));
        }
        ASSERT_TRUE(writeAll(path(QStringLiteral("layout.csv")), "!TRNS,DATE,AMOUNT\n"));
    }

    // The next window starts for the first time (the notice shows) in `language`, with no
    // history of conversions and no spreadsheet converted.
    void startIn(const QString& language) {
        QDir(path(QStringLiteral("data"))).removeRecursively();
        QFile::remove(path(QStringLiteral("layout.IIF")));
        QByteArray ini = "[main]\n";
        if (!language.isEmpty())
            ini += "language=" + language.toLatin1() + "\n";
        ASSERT_TRUE(writeAll(path(QStringLiteral("Halvane/Kelvrik.ini")), ini));
    }

    std::unique_ptr<MainWindow> makeWindow() {
        WindowDialogs dialogs;
        dialogs.openFiles = [this](const QString&, const QString&) { return m_openAnswer; };
        dialogs.saveFile = [this](const QString&, const QString&) { return m_saveAnswer; };
        dialogs.saveFileAs = [this](const QString&, const QString&, const QString&) {
            return m_saveAnswer;
        };
        dialogs.openUrl = [](const QUrl&) {};
        // Messages, questions, the password prompt and the first-run notice are the real ones.
        m_openAnswer.clear();
        auto window = std::make_unique<MainWindow>(QStringList(), dialogs);
        QCoreApplication::processEvents();
        return window;
    }

    static void trigger(MainWindow& window, const char* name) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    // Everything the window shows and asks on a day of work: statements that balance, differ
    // and cannot be checked, a bank file with a row outside its period, rows converted before
    // and loaded twice, a damaged and a protected PDF, the Edit and Help menus' questions and
    // boxes, a spreadsheet converted twice, a file that cannot be written, the About box and
    // the translation dialog.
    void workWith(MainWindow& window) {
        m_saveAnswer = path(QStringLiteral("march.iif"));
        window.loadFiles({kCliData + QStringLiteral("checking.qfx")});
        ASSERT_TRUE(window.convert());

        QStringList inputs;
        for (const char* name : {"balanced.pdf", "totals.pdf", "short.pdf", "unchecked.pdf",
                                 "march.qfx", "household.qif", "household-copy.qif", "broken.pdf"})
            inputs << path(QString::fromLatin1(name));
        inputs << kCliData + QStringLiteral("checking.qfx")
               << QStringLiteral(KELVRIK_TEST_DATA_DIR "/pdf/encrypted_aes256.pdf");
        for (const QString& input : std::as_const(inputs))
            m_data << QFileInfo(input).fileName();
        window.loadFiles(inputs);
        auto* list = window.findChild<QTableView*>(QStringLiteral("lvImport"));
        list->selectionModel()->select(window.previewModel().index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);

        trigger(window, "mnForgetConverted");
        trigger(window, "mnCheckForUpdates");
        m_openAnswer = {path(QStringLiteral("layout.csv"))};
        trigger(window, "ConvertExcel");
        trigger(window, "ConvertExcel");
        m_saveAnswer = path(QStringLiteral("no such folder/out.iif"));
        window.convert();
        trigger(window, "mnAbout");
        trigger(window, "mnAddEditTranslation");
    }

    // The offer of a new version, as the update check would show it.
    static QList<SectionText> updateOfferTexts() {
        SelfUpdater::Settings settings;
        settings.downloadPage = QUrl(QStringLiteral("https://example.com/download"));
        SelfUpdater updater(settings);
        SelfUpdateDialog offer(QStringLiteral("9.1"), QStringLiteral("9.1 reads more banks"),
                               updater);
        return withSection(shownTexts(offer), ModalTexts::sectionOf(offer));
    }

    // A window's texts after a day of work, with the dialogs it opened.
    QList<SectionText> dayOfWork(std::unique_ptr<MainWindow>& window) {
        ModalTexts modals;
        window = makeWindow();
        workWith(*window);
        QList<SectionText> texts = modals.texts();
        texts += withSection(shownTexts(*window), ModalTexts::sectionOf(*window));
        texts += updateOfferTexts();
        m_data += dataTexts(*window);
        return texts;
    }

    // Texts that are data: names of files, accounts, languages and engines, captions printed
    // on the statements, addresses, the window's title.
    QSet<QString> dataTexts(MainWindow& window) const {
        QSet<QString> data{
            QStringLiteral("Kelvrik"), window.windowTitle(), QString::fromUtf8(kProductPage),
            QStringLiteral("https://example.com/download"), path(QStringLiteral("layout.IIF"))};
        for (const QString& name : QDir(m_home.path()).entryList(QDir::Files))
            data << name << path(name);
        for (const QString& name : PDFEngine::libraryNames())
            data << name;
        for (QStringView format : SettingsKeys::InputDateFormats)
            data << format.toString();
        for (QStringView format : SettingsKeys::ShowDatesFormats)
            data << format.toString();
        for (const QLocale& locale : LanguageTranslator::installedLocales()) {
            data << LanguageTranslator::getMyLocaleInfo(locale, true).caption
                 << LanguageTranslator::getMyLocaleInfo(locale, false).caption;
        }
        for (const QString& code : LanguageTranslator::builtInLanguages())
            data << code;
        ConversionSession& session = window.session();
        // A label the file gave; the default account's label is the window's word.
        for (const ParsedAccount* account : session.mappedAccounts()) {
            if (account->accountLabel() != ParsedAccount::getAccountLabel({}, {}, {}))
                data << account->accountLabel();
            data << account->targetAccountName();
        }
        for (const QString& name : session.memorizedAccounts())
            data << name;
        for (const ConversionSession::CheckedStatement& check : session.statementChecks()) {
            for (const StatementCheck::SideTotals& side : check.result.totals)
                data << side.caption;
        }
        return data;
    }

    // Whether each text is made of `language`'s templates (of its section) and data.
    void expectCovered(const QList<SectionText>& texts, const QString& language) {
        std::map<QString, TextCoverage> coverage;
        for (const SectionText& text : texts) {
            auto found = coverage.find(text.section);
            if (found == coverage.end())
                found = coverage
                            .emplace(text.section,
                                     TextCoverage(templatesOf(language, text.section), m_data))
                            .first;
            EXPECT_TRUE(found->second.covers(text.shown.text))
                << language.toStdString() << " [" << text.section.toStdString() << "] "
                << text.shown.where.toStdString() << ": \"" << text.shown.text.toStdString() << '"';
        }
    }

    QString m_saveAnswer;
    QStringList m_openAnswer;
    QSet<QString> m_data;
    QTemporaryDir m_home;
};

// The scenario reaches the widgets and dialogs whose texts are checked.
void expectScenarioRan(const QList<SectionText>& texts) {
    const auto shows = [&texts](const QString& part) {
        return std::any_of(texts.begin(), texts.end(), [&part](const SectionText& text) {
            return text.shown.where.contains(part);
        });
    };
    for (const char* part :
         {"laStatementCheck", "lvImport:row", "lvImport:header 28", "laNoStatement", "laLegendRows",
          "pnAccountMapping", "laMappingNote", "rgIIFTarget2", "fmSelfTranslate", "lblVersion",
          "QTextBrowser", "QMessageBox", "QInputDialog", "AboutDialog"})
        EXPECT_TRUE(shows(QString::fromLatin1(part))) << "nothing shown by " << part;
}

TEST_F(WindowTextsTest, EveryTextShownIsInTheEnglishFile) {
    startIn(QString());
    std::unique_ptr<MainWindow> window;
    const QList<SectionText> texts = dayOfWork(window);
    expectScenarioRan(texts);
    // The lines and notes composed at run time are among them.
    for (const char* words :
         {"statement check: balanced", "statement check: differs by 100.00 \u2014 Deposits",
          "printed, 1,545.90 read from 2 rows", "cannot check", "closing balance 2354.50",
          "rows dated outside the statement period: 1", "also in household", "converted on",
          "Dated outside the statement period, 2018-03-01 to 2018-03-31",
          "The PDF document is protected", "The file cannot be opened as a PDF",
          "PDF Password:", "No update address", "layout.IIF is created", "Overwrite?",
          "Cannot save to this file", "Forget the conversions", "Version ", "IMPORTANT!"}) {
        const QString part = QString::fromUtf8(words);
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(),
                        [&part](const SectionText& t) { return t.shown.text.contains(part); }))
            << "nothing says \"" << words << '"';
    }
    expectCovered(texts, QStringLiteral("en"));
}

class WindowTextsInLanguage : public WindowTextsTest,
                              public ::testing::WithParamInterface<const char*> {};

// Started in the language, and switched to it while open: every text is the language's own,
// and no widget shows the text it shows in English (but data and the same words).
TEST_P(WindowTextsInLanguage, NoWidgetKeepsItsEnglishText) {
    const QString language = QString::fromLatin1(GetParam());

    startIn(QString());
    std::unique_ptr<MainWindow> window;
    const QList<SectionText> english = dayOfWork(window);
    window->chooseLanguage(language);
    QCoreApplication::processEvents();
    const QList<SectionText> switched =
        withSection(shownTexts(*window), ModalTexts::sectionOf(*window));
    window.reset();
    forgetWindowState();
    resetWindowState(m_home.path());

    startIn(language);
    const QList<SectionText> started = dayOfWork(window);
    expectScenarioRan(started);

    expectCovered(switched, language);
    expectCovered(started, language);

    std::map<QString, QString> englishAt;
    for (const SectionText& text : english)
        englishAt[text.shown.where] = text.shown.text;
    const QStringList same = sameWords(language);
    std::map<QString, TextCoverage> sameCoverage;
    for (const QList<SectionText>* texts : {&switched, &started}) {
        for (const SectionText& text : *texts) {
            const auto original = englishAt.find(text.shown.where);
            if (original == englishAt.end() || original->second != text.shown.text)
                continue;
            auto coverage = sameCoverage.try_emplace(text.section, same, m_data).first;
            EXPECT_TRUE(coverage->second.covers(text.shown.text))
                << language.toStdString() << ' ' << text.shown.where.toStdString()
                << " still shows \"" << text.shown.text.toStdString() << '"';
        }
    }
    // Both windows went through the same day: every place with a text has one in both.
    EXPECT_EQ(started.size(), english.size());
}

INSTANTIATE_TEST_SUITE_P(Window, WindowTextsInLanguage, ::testing::Values("de", "ru"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param);
                         });

} // namespace

/*
 * Tests the self-translation dialog and the upload of a language file without a user or a remote
 * server. Each test gets a fresh temporary folder as the translator's only folder, writes .lng
 * files there, builds a dialog on that translator and compares lists, grid and saved bytes. The
 * dialog's save prompts, messages and questions go to a DialogScript, which replays prepared
 * answers and records what was asked. Uploads go to a LoopbackServer living in the same thread, so
 * it can receive and answer only while the code under test runs an event loop.
 */
#include "gui_test_registry.h"
#include "window_test_support.h"

#include "language_upload.h"
#include "self_translate_dialog.h"
#include "translator.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

using namespace kelvrik;

namespace {

const QString kEmail = QStringLiteral("help@example.com");
// The English text with kEmail already filled in; in a translated file the address takes the place
// of %s, as translatedMessages() shows.
const QString kSendFailed =
    QStringLiteral("Unable to send the file. Please send it by e-mail to help@example.com");
const QString kSaveFailed =
    QStringLiteral("Could not save the language file. Please select another location");
const QString kSendQuestion = QStringLiteral(
    "Would you like to send the language file to us to be included on the official release?");

// One message box as the user saw it.
struct ShownMessage {
    QString caption;
    QString text;
    WindowDialogs::Icon icon;
};

// The user's side of the dialogs: answers given in advance and a record of what was asked.
struct DialogScript {
    // Handed out front first, one per save prompt. Once the queue is empty a prompt gets an empty
    // string, the same answer as in the cancelled row of save_data().
    std::deque<QString> saveAsAnswers;
    bool questionAnswer = false;
    QList<ShownMessage> messages;
    QStringList questions;
    QStringList saveAsTitles;
    QStringList saveAsProposals;
    QStringList saveAsFilters;

    QStringList messageTexts() const {
        QStringList texts;
        for (const ShownMessage& message : messages)
            texts.append(message.text);
        return texts;
    }

    // The callbacks capture this, so the script has to outlive the returned WindowDialogs and
    // every copy of it. m_script meets that as a member of the test object: init() assigns new
    // contents to it but leaves it at the same address.
    WindowDialogs dialogs() {
        WindowDialogs d;
        d.saveFileAs = [this](const QString& title, const QString& name, const QString& filter) {
            saveAsTitles.append(title);
            saveAsProposals.append(name);
            saveAsFilters.append(filter);
            if (saveAsAnswers.empty())
                return QString();
            const QString answer = saveAsAnswers.front();
            saveAsAnswers.pop_front();
            return answer;
        };
        d.message = [this](const QString& caption, const QString& text, WindowDialogs::Icon icon) {
            messages.append({caption, text, icon});
        };
        d.question = [this](const QString& text) {
            questions.append(text);
            return questionAnswer;
        };
        return d;
    }
};

// One HTTP request as the loopback server received it.
struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// A minimal HTTP server on 127.0.0.1 for the upload: reads each whole request (Content-Length)
// and answers with the configured status and body, or keeps silent.
class LoopbackServer {
public:
    LoopbackServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    // Port 0 lets the system pick a free port, so home() gives a usable address only after this
    // has returned true.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString home() const {
        return QStringLiteral("http://127.0.0.1:%1/kelvrik/").arg(m_server.serverPort());
    }

    QByteArray statusLine = "200 OK";
    QByteArray answer = "thanks";
    // When set, a request is still read whole and recorded, but no reply is written and the
    // connection is left open, so the client has to run into its own timeout.
    bool silent = false;
    QList<ReceivedRequest> requests;

private:
    void accept() {
        // Several connections may be waiting by the time the signal is handled;
        // nextPendingConnection() returns null once none is left.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { readFrom(socket); });
            // Deletion is deferred because the signal comes from the socket itself, which must not
            // vanish while it is still emitting.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Gathers bytes per socket until one whole request is there; until then it returns early and
    // the next readyRead parses the buffer again from the start. With the blank line at offset 200
    // and a Content-Length of 500, nothing is recorded before 200 + 4 + 500 = 704 bytes have
    // arrived.
    void readFrom(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        ReceivedRequest request;
        const QList<QByteArray> headerLines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = headerLines.first().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < headerLines.size(); ++i) {
            const QByteArray& line = headerLines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        // A missing Content-Length converts to 0, so such a request counts as complete as soon as
        // its headers have ended.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // `buffer` is a reference to the entry removed here, so the body has to be copied out
        // first and the buffer must not be used below this point.
        m_buffers.remove(socket);
        requests.append(request);
        if (silent)
            return;
        socket->write("HTTP/1.1 " + statusLine + "\r\nContent-Type: text/plain; charset=utf-8\r\n" +
                      "Content-Length: " + QByteArray::number(answer.size()) +
                      "\r\nConnection: close\r\n\r\n" + answer);
        // Closes only after the bytes still waiting have been written, so the reply is not cut
        // short; the disconnected signal then schedules the socket's deletion.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A port on which nobody listens: bound once, then closed again.
quint16 refusingPort() {
    QTcpServer server;
    // 0 stands for a failed bind, and the caller has to check for it before building an address
    // from the port.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// One part of a multipart/form-data body.
struct FormPart {
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// Walks from delimiter to delimiter. After "--boundary" comes either "--", which ends the form, or
// a line break, the part's headers, a blank line and the body. With the boundary "b", the body
// "--b\r\nA: 1\r\n\r\nhi\r\n--b--" gives one part whose body is "hi".
QList<FormPart> formParts(const ReceivedRequest& request) {
    const QByteArray contentType = request.headers.value("content-type");
    const QByteArray marker = "boundary=";
    QByteArray boundary = contentType.mid(contentType.indexOf(marker) + marker.size());
    // The header may quote the boundary while the delimiters in the body carry it bare, so both
    // quotes go: of the 5 characters in "abc" with its quotes, mid(1, 3) keeps abc.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype start = request.body.indexOf(delimiter);
    while (start >= 0) {
        start += delimiter.size();
        if (request.body.mid(start, 2) == "--")
            break;
        start += 2; // the line break after the delimiter
        // The line break before a delimiter belongs to the delimiter and not to the body, so it is
        // part of the search text. Thus a file that ends in a line break of its own, as in
        // uploadRequest(), keeps it.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        // A part without a following delimiter is dropped; the parts found before it are still
        // returned.
        if (next < 0)
            break;
        const QByteArray part = request.body.mid(start, next - start);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        FormPart parsed;
        for (const QByteArray& line : part.left(headerEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                parsed.disposition = line.mid(colon + 1).trimmed();
            else if (name == "content-type")
                parsed.contentType = line.mid(colon + 1).trimmed();
        }
        parsed.body = part.mid(headerEnd + 4);
        parts.append(parsed);
        // Steps over the "\r\n" so that start stands on the "--" of the delimiter just found,
        // which is where the top of the loop expects it.
        start = next + 2;
    }
    return parts;
}

// Looks the control up by type and object name and returns null when either does not match, so
// renaming a control in the dialog breaks the tests that use its name.
template <typename Widget> Widget* child(const QWidget& dialog, const char* name) {
    return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

QComboBox* targetCombo(const QWidget& dialog) {
    return child<QComboBox>(dialog, "cbLanguage");
}
QComboBox* basedOnCombo(const QWidget& dialog) {
    return child<QComboBox>(dialog, "cbBasedOn");
}
QTableWidget* gridOf(const QWidget& dialog) {
    return child<QTableWidget>(dialog, "sgTranslation");
}

// Picks the item of `code` as the user does (a change of the current item).
bool choose(QComboBox* combo, const QString& code) {
    const int index = combo->findData(code);
    // findData() gives -1 for a code that is not in the list. Passed on to setCurrentIndex(), it
    // would clear the selection instead of reporting the failure.
    if (index < 0)
        return false;
    // Choosing the item that is already current emits no change signal, so the dialog does not
    // react to it.
    combo->setCurrentIndex(index);
    return true;
}

QStringList comboCodes(const QComboBox& combo) {
    QStringList codes;
    for (int i = 0; i < combo.count(); ++i)
        codes.append(combo.itemData(i).toString());
    return codes;
}

QStringList comboCaptions(const QComboBox& combo) {
    QStringList captions;
    for (int i = 0; i < combo.count(); ++i)
        captions.append(combo.itemText(i));
    return captions;
}

// Each row as "original | translation | editable" or "... | fixed".
QStringList gridRows(const QTableWidget& table) {
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        // An editable original is reported ahead of the translation's own state, so a grid that
        // lets the user change the left column fails the comparison with any of the expected rows.
        const bool originalEditable = table.item(row, 0)->flags().testFlag(Qt::ItemIsEditable);
        const bool editable = table.item(row, 1)->flags().testFlag(Qt::ItemIsEditable);
        rows.append(QStringLiteral("%1 | %2 | %3")
                        .arg(table.item(row, 0)->text(), table.item(row, 1)->text(),
                             originalEditable ? QStringLiteral("original editable")
                             : editable       ? QStringLiteral("editable")
                                              : QStringLiteral("fixed")));
    }
    return rows;
}

// The dialog that showSelfTranslate() has opened; a dialog left open is closed after a while so
// that a failing test cannot hang.
SelfTranslateDialog* shownDialog() {
    // Null when no modal window is open or when it is of another class, so callers check the
    // result before using it.
    auto* dialog = qobject_cast<SelfTranslateDialog*>(QApplication::activeModalWidget());
    // The dialog is the timer's context object: if it has been destroyed before the 10 seconds are
    // over, the pending reject() is dropped.
    if (dialog != nullptr)
        QTimer::singleShot(10000, dialog, &QDialog::reject);
    return dialog;
}

} // namespace

// Qt Test runs init() and cleanup() around every test and again for every row of a _data() slot,
// so no row sees the files, translator or recorded prompts of another. The helpers build dialogs
// on the shared m_translator, whose folders and language a test may change before or after
// creating a dialog.
class SelfTranslateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startMode_data();
    void startMode();
    void modeSwitchShowsTheOtherList();
    void existingLanguages();
    void allLanguages();

    void grid_data();
    void grid();
    void headerRowsStandOut();
    void gridLinesRoundTrip_data();
    void gridLinesRoundTrip();
    void listChangesReloadOnlyUntilEdited();

    void save_data();
    void save();
    void sendQuestion_data();
    void sendQuestion();
    void showSelfTranslateResult();

    void translatesItself_data();
    void translatesItself();
    void translatedMessages();
    void forgottenWhenDestroyed();

    void uploadAddress_data();
    void uploadAddress();
    void uploadRequest();
    void uploadFailures_data();
    void uploadFailures();
    void uploadWithoutAnswerTimesOut();
    void uploadOfMissingFile();

private:
    // A translator of its own whose only folder is a fresh temporary one; the user's locale is
    // German (Germany), so the default language is "de-de".
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LanguageTranslator> m_translator;
    DialogScript m_script;

    QString path(const QString& name) const { return m_folder->filePath(name); }
    // The file name without .lng is the language code under which the translator finds the file,
    // so the code given here decides how the dialog lists it.
    bool writeLanguage(const QString& code, const QByteArray& bytes) const {
        return writeAll(path(code + QStringLiteral(".lng")), bytes);
    }
    // An empty urlHome, the default, means that there is nowhere to send to: save() then finishes
    // without asking the send question.
    SelfTranslateDialog::Options options(const QString& urlHome = {}) const {
        return {QStringLiteral("Kelvrik"), QStringLiteral("1.2.3"), urlHome, kEmail};
    }
    // The current language is read at this point, so setLanguage() has to come first wherever a
    // test depends on the mode or the language in which the dialog starts.
    std::unique_ptr<SelfTranslateDialog> makeDialog(const QString& urlHome = {}) {
        return std::make_unique<SelfTranslateDialog>(*m_translator, m_translator->language(),
                                                     options(urlHome), m_script.dialogs());
    }
    // A dialog in create mode with `target` and `basedOn` chosen and the grid loaded.
    std::unique_ptr<SelfTranslateDialog>
    makeCreateDialog(const QString& target, const QString& basedOn, const QString& urlHome = {}) {
        // With the current language equal to the default one the dialog starts in create mode, as
        // startMode() checks. Only that mode offers targets that have no translation yet.
        m_translator->setLanguage(m_translator->getDefaultLanguage());
        auto dialog = makeDialog(urlHome);
        // A code missing from its list gives a null dialog, which is why the tests verify the
        // pointer before they use it.
        if (!choose(basedOnCombo(*dialog), basedOn) || !choose(targetCombo(*dialog), target))
            return nullptr;
        // Loaded explicitly, because a choice that was already current triggers no reload; after
        // this the grid fits both choices in either case.
        dialog->loadGrid();
        return dialog;
    }
};

// An English file that overrides the built-in one, so the texts are the test's own.
const QByteArray kEnglish = "[TfmSelfTranslate]\n32001=Add/Edit Translation\n32007=Load\n";

void SelfTranslateTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_translator = std::make_unique<LanguageTranslator>(QStringLiteral("Kelvrik"));
    // Replaces the whole list instead of adding to it, so language files installed on the machine
    // cannot get into a test.
    m_translator->pathList() = {m_folder->path()};
    // Pinned because the default language follows the locale; otherwise the start mode and the
    // preselected target would depend on the machine that runs the tests.
    m_translator->setCurrentLocale(QLocale(QLocale::German, QLocale::Germany));
    m_script = DialogScript();
    QVERIFY(writeLanguage(QStringLiteral("en"), kEnglish));
}

void SelfTranslateTest::cleanup() {
    // The translator goes first, while the folder it was told to search still exists; resetting
    // m_folder deletes that folder with the files in it.
    m_translator.reset();
    m_folder.reset();
}

// Rows differ in how the current language relates to the default de-de: the same code opens create
// mode, any other opens edit mode. The "default" row has no language to preselect, so its empty
// target skips that check.
void SelfTranslateTest::startMode_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<QString>("target");

    QTest::newRow("current is the default language") << "de-de" << true << "de-de";
    QTest::newRow("current differs from the default language") << "de" << false << "de";
    QTest::newRow("language with a file of its own") << "nl" << false << "nl";
    QTest::newRow("no translation wanted") << "default" << false << "";
}

void SelfTranslateTest::startMode() {
    QFETCH(QString, language);
    QFETCH(bool, createMode);
    QFETCH(QString, target);
    QVERIFY(writeLanguage(QStringLiteral("nl"), "[TfmSelfTranslate]\n32001=Vertaling\n"));
    m_translator->setLanguage(language);

    const auto dialog = makeDialog();
    QCOMPARE(child<QRadioButton>(*dialog, "rbCreateNew")->isChecked(), createMode);
    QCOMPARE(child<QRadioButton>(*dialog, "rbEditExisting")->isChecked(), !createMode);
    // The dialog is never shown here, so isVisible() would be false for every control. isHidden()
    // looks at the control's own state and works without a shown parent.
    QCOMPARE(basedOnCombo(*dialog)->isHidden(), !createMode);
    QCOMPARE(child<QLabel>(*dialog, "laBasedOn")->isHidden(), !createMode);
    if (!target.isEmpty()) {
        QCOMPARE(dialog->targetLanguage(), target);
        // The based-on list also starts on the current language when that has a translation.
        if (m_translator->isTranslationAvailable(language))
            QCOMPARE(basedOnCombo(*dialog)->currentData().toString(), language);
    }
    // No loadGrid() comes before this, so it also checks that the constructor fills the grid by
    // itself, even when no translation is wanted.
    QVERIFY(gridOf(*dialog)->rowCount() > 0);
}

// Switching the mode has to refill the target list and move the selection with it: create mode
// goes to the default language de-de, and going back restores the same list as before with the
// current language de selected.
void SelfTranslateTest::modeSwitchShowsTheOtherList() {
    m_translator->setLanguage(QStringLiteral("de"));
    const auto dialog = makeDialog();
    QComboBox* targets = targetCombo(*dialog);
    const QStringList existing = comboCodes(*targets);
    // de-de has no translation at this point, so its presence in the list tells the create list
    // from the list of existing languages.
    QVERIFY(!existing.contains(QStringLiteral("de-de")));

    child<QRadioButton>(*dialog, "rbCreateNew")->click();
    QVERIFY(!basedOnCombo(*dialog)->isHidden());
    QVERIFY(comboCodes(*targets).contains(QStringLiteral("de-de")));
    QCOMPARE(dialog->targetLanguage(), QStringLiteral("de-de"));

    child<QRadioButton>(*dialog, "rbEditExisting")->click();
    QVERIFY(basedOnCombo(*dialog)->isHidden());
    QCOMPARE(comboCodes(*targets), existing);
    QCOMPARE(dialog->targetLanguage(), QStringLiteral("de"));
}

// Both lists have to offer the built-in languages and the languages with a file in the folder. The
// files written here may add only nl and xq; Bad_Name.lng and fr.txt are there to be left out.
void SelfTranslateTest::existingLanguages() {
    QVERIFY(writeLanguage(QStringLiteral("nl"), "1=x\n"));
    QVERIFY(writeLanguage(QStringLiteral("xq"), "1=x\n"));       // no locale knows it
    QVERIFY(writeLanguage(QStringLiteral("Bad_Name"), "1=x\n")); // not a language code
    QVERIFY(writeAll(path(QStringLiteral("fr.txt")), "1=x\n"));
    m_translator->setLanguage(QStringLiteral("de"));

    const auto dialog = makeDialog();
    for (const QComboBox* combo : {targetCombo(*dialog), basedOnCombo(*dialog)}) {
        QStringList codes = comboCodes(*combo);
        QStringList expected = LanguageTranslator::builtInLanguages();
        expected << QStringLiteral("nl") << QStringLiteral("xq");
        // Keeps the expectation right should nl be among the built-in languages as well, since a
        // language is listed once even if it also has a file.
        expected.removeDuplicates();
        // Sorted on both sides because this comparison is about which codes are present; the order
        // shown to the user is checked on the captions below.
        codes.sort();
        expected.sort();
        QCOMPARE(codes, expected);

        const QStringList captions = comboCaptions(*combo);
        QStringList sorted = captions;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(captions, sorted);
        // Without a locale there is no language name to add, so the caption is the bare code.
        QCOMPARE(captions.count(QStringLiteral("xq")), 1);
        QVERIFY(captions.contains(QStringLiteral("de - Deutsch")));
        // Only the start of this caption is fixed in the test; the remainder is taken from
        // getMyLocaleInfo(). The item found by that caption must then carry the code en-ca, which
        // checks that text and data belong to the same language.
        const QString canada =
            LanguageTranslator::getMyLocaleInfo(QLocale(QLocale::English, QLocale::Canada), true)
                .caption;
        QVERIFY(canada.startsWith(QStringLiteral("en-ca - ")));
        QCOMPARE(combo->itemData(captions.indexOf(canada)).toString(), QStringLiteral("en-ca"));
    }
}

void SelfTranslateTest::allLanguages() {
    const auto dialog = makeCreateDialog(QStringLiteral("de-de"), QStringLiteral("en"));
    QVERIFY(dialog);
    const QComboBox& targets = *targetCombo(*dialog);
    const QStringList codes = comboCodes(targets);
    for (const QString& code : {QStringLiteral("de"), QStringLiteral("de-de"),
                                QStringLiteral("de-at"), QStringLiteral("fi-fi")})
        QVERIFY2(codes.contains(code), qPrintable(code));
    // Several locales share the language de, so its plain code must be added once and not once for
    // each country.
    QCOMPARE(codes.count(QStringLiteral("de")), 1);
    for (const QString& code : codes)
        QVERIFY2(LanguageTranslator::isPlainLanguageCode(code), qPrintable(code));

    const QStringList captions = comboCaptions(targets);
    // The set drops repeated captions, so equal sizes mean that the user never faces two entries
    // that look the same.
    QCOMPARE(QSet<QString>(captions.cbegin(), captions.cend()).size(), captions.size());
    QCOMPARE(targets.itemText(codes.indexOf(QStringLiteral("de"))), QStringLiteral("de - Deutsch"));
    QCOMPARE(targets.itemText(codes.indexOf(QStringLiteral("de-de"))),
             QStringLiteral("de-de - Deutsch ( Deutschland )"));
    for (qsizetype i = 1; i < captions.size(); ++i)
        QVERIFY2(captions[i - 1].compare(captions[i], Qt::CaseInsensitive) <= 0,
                 qPrintable(captions[i]));
}

// The left column shows the based-on text for a row's key and falls back to the target's own text
// when the based-on file lacks that key. In the first row 32001 finds "Add/Edit Translation",
// whereas 32099 is not in the English file and so shows "Nieuw" on both sides.
void SelfTranslateTest::grid_data() {
    QTest::addColumn<QByteArray>("targetFile"); // none when empty
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("target with its own file")
        << QByteArray("[TfmSelfTranslate]\n32001=Vertaling\n32099=Nieuw\n") << "nl"
        << QStringList{"[TfmSelfTranslate] |  | fixed",
                       "Add/Edit Translation | Vertaling | editable", "Nieuw | Nieuw | editable"};
    // fi has no file here, so the three lines of kEnglish become the starting point, and the
    // English texts stand in the translation column until they are replaced.
    QTest::newRow("target without a file starts from the based-on language")
        << QByteArray() << "fi"
        << QStringList{"[TfmSelfTranslate] |  | fixed",
                       "Add/Edit Translation | Add/Edit Translation | editable",
                       "Load | Load | editable"};
    // A file of nothing but line breaks counts as having no translation at all. A blank line among
    // other lines is different: it keeps a row of its own, as the next case shows.
    QTest::newRow("empty target file starts from the based-on language")
        << QByteArray("\r\n\n") << "nl"
        << QStringList{"[TfmSelfTranslate] |  | fixed",
                       "Add/Edit Translation | Add/Edit Translation | editable",
                       "Load | Load | editable"};
    // Blanks around key and text are dropped, so " 32007 = Laden " is found under 32007. It stands
    // below [credits] here but below [TfmSelfTranslate] in the English file, so the original is
    // looked up by number whatever the section.
    QTest::newRow("lines without = and blank lines are fixed rows")
        << QByteArray("a note\n\n[credits]\n 32007 = Laden \n") << "nl"
        << QStringList{"a note |  | fixed", " |  | fixed", "[credits] |  | fixed",
                       "Load | Laden | editable"};
    // The brackets have to be recognised before the line is split at the = sign; otherwise this
    // header would turn into an editable row with the key "[x".
    QTest::newRow("a header holding = stays a header")
        << QByteArray("[x=y]\n32001=Titel\n") << "nl"
        << QStringList{"[x=y] |  | fixed", "Add/Edit Translation | Titel | editable"};
}

void SelfTranslateTest::grid() {
    QFETCH(QByteArray, targetFile);
    QFETCH(QString, target);
    QFETCH(QStringList, rows);
    // An empty value means that no file is written at all, so the case of an empty file has to use
    // line breaks instead.
    if (!targetFile.isEmpty())
        QVERIFY(writeLanguage(target, targetFile));

    const auto dialog = makeCreateDialog(target, QStringLiteral("en"));
    QVERIFY(dialog);
    QCOMPARE(gridRows(*gridOf(*dialog)), rows);
}

void SelfTranslateTest::headerRowsStandOut() {
    QVERIFY(writeLanguage(QStringLiteral("nl"), "[TfmSelfTranslate]\n32001=Vertaling\n"));
    const auto dialog = makeCreateDialog(QStringLiteral("nl"), QStringLiteral("en"));
    QVERIFY(dialog);
    const QTableWidget& table = *gridOf(*dialog);
    // Row 0 is the section header and row 1 an ordinary key. Both are checked, because a style
    // applied to the whole table would satisfy the first line alone.
    QVERIFY(table.item(0, 0)->font().bold());
    QVERIFY(!table.item(1, 0)->font().bold());
    QVERIFY(table.item(0, 0)->background() != table.item(1, 0)->background());
}

void SelfTranslateTest::gridLinesRoundTrip_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");

    // Only the first = separates key and text, so the second one in "32002=x = y + 1" stays. 97537
    // comes back as written, even though the dialog treats it like 32001 when it translates
    // itself. The final line break adds no empty line at the end.
    QTest::newRow("file as written")
        << QByteArray("[credits]\n1=Name\n\n[TfmSelfTranslate]\n97537=Titel\n32002=x = y + "
                      "1\nfree text\n")
        << QStringList{"[credits]",   "1=Name",          "",         "[TfmSelfTranslate]",
                       "97537=Titel", "32002=x = y + 1", "free text"};
    // The carriage return goes together with the blanks, and a key with an empty text keeps its
    // line, so "32002=" is not lost.
    QTest::newRow("blanks around keys and texts dropped")
        << QByteArray(" 32001 =  Titel  \r\n32002=\n") << QStringList{"32001=Titel", "32002="};
    // Neither a key made of letters nor an empty key may make a line disappear, as saving would
    // then remove it from the user's file.
    QTest::newRow("a key that is no number kept")
        << QByteArray("abc=def\n=lonely\n") << QStringList{"abc=def", "=lonely"};
}

void SelfTranslateTest::gridLinesRoundTrip() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QVERIFY(writeLanguage(QStringLiteral("nl"), file));
    const auto dialog = makeCreateDialog(QStringLiteral("nl"), QStringLiteral("en"));
    QVERIFY(dialog);
    QCOMPARE(dialog->gridLines(), lines);
}

// The first edit changes how the dialog behaves from then on. Before it, choosing a language
// reloads the grid; after it only the Load button does, so a change in the lists cannot wipe out
// typed text.
void SelfTranslateTest::listChangesReloadOnlyUntilEdited() {
    QVERIFY(writeLanguage(QStringLiteral("nl"), "32001=Vertaling\n"));
    QVERIFY(writeLanguage(QStringLiteral("sv"), "32001=Översättning\n"));
    const auto dialog = makeCreateDialog(QStringLiteral("nl"), QStringLiteral("en"));
    QVERIFY(dialog);
    QTableWidget& table = *gridOf(*dialog);
    QCOMPARE(dialog->gridLines(), QStringList{"32001=Vertaling"});

    // Before any edit, a change of either list reloads.
    QVERIFY(choose(targetCombo(*dialog), QStringLiteral("sv")));
    QCOMPARE(dialog->gridLines(), QStringList{"32001=Översättning"});
    QVERIFY(choose(basedOnCombo(*dialog), QStringLiteral("sv")));
    // The based-on language is now sv as well, so the left column shows the Swedish text until en
    // is chosen again.
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("Översättning"));
    QVERIFY(choose(basedOnCombo(*dialog), QStringLiteral("en")));
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("Add/Edit Translation"));

    // Setting an item's text makes the table emit its change signal just as typing in the cell
    // does, so from here on the dialog regards the grid as edited.
    table.item(0, 1)->setText(QStringLiteral("Mijn tekst"));
    QVERIFY(choose(targetCombo(*dialog), QStringLiteral("nl")));
    QVERIFY(choose(basedOnCombo(*dialog), QStringLiteral("sv")));
    child<QRadioButton>(*dialog, "rbEditExisting")->click();
    // The mode switch refills the target list and may move its selection, so nl is chosen again to
    // give the Load button below a known target.
    QVERIFY(choose(targetCombo(*dialog), QStringLiteral("nl")));
    QCOMPARE(dialog->gridLines(), QStringList{"32001=Mijn tekst"});

    // Load is an explicit request, so it replaces the edited text with the contents of nl.lng.
    child<QPushButton>(*dialog, "btLoad")->click();
    QCOMPARE(dialog->gridLines(), QStringList{"32001=Vertaling"});
    // Editing an existing translation shows the English texts beside it.
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("Add/Edit Translation"));

    // The edit still counts: the lists no longer reload.
    QVERIFY(choose(targetCombo(*dialog), QStringLiteral("sv")));
    QCOMPARE(dialog->gridLines(), QStringList{"32001=Vertaling"});
}

// Answers are the names given to successive save prompts. Each failed write brings one message and
// one prompt, and failures counts them. In the third row the translator's folder is missing, then
// "missing/again.lng" lies in a folder that does not exist, and "third.lng" succeeds: two
// failures.
void SelfTranslateTest::save_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("answers"); // names inside the temporary folder
    QTest::addColumn<QString>("written");     // inside the temporary folder; none when empty
    QTest::addColumn<int>("failures");

    QTest::newRow("into the translator's folder") << true << QStringList{} << "ru.lng" << 0;
    QTest::newRow("folder missing, another name chosen")
        << false << QStringList{"other.lng"} << "other.lng" << 1;
    QTest::newRow("folder missing, chosen name fails too, then another")
        << false << QStringList{"missing/again.lng", "third.lng"} << "third.lng" << 2;
    QTest::newRow("folder missing, cancelled") << false << QStringList{""} << "" << 1;
}

void SelfTranslateTest::save() {
    QFETCH(bool, folderExists);
    QFETCH(QStringList, answers);
    QFETCH(QString, written);
    QFETCH(int, failures);
    QVERIFY(writeLanguage(QStringLiteral("ru"), "[TfmSelfTranslate]\r\n32001=Title\r\n"));
    const auto dialog = makeCreateDialog(QStringLiteral("ru"), QStringLiteral("en"));
    QVERIFY(dialog);
    // Row 0 holds the section header, so the line with key 32001 is row 1, and its translation is
    // in column 1.
    gridOf(*dialog)->item(1, 1)->setText(QStringLiteral("Добавить перевод"));
    QCOMPARE(dialog->result(), int(QDialog::Rejected));

    // This folder is never created. It replaces the list only after the dialog has loaded its
    // grid, so reading succeeds and just the write fails.
    const QString writeFolder = path(QStringLiteral("missing"));
    if (!folderExists)
        m_translator->pathList() = {writeFolder};
    // An empty answer is passed on unchanged. path() would turn it into the name of the temporary
    // folder, which is not empty and would no longer mean cancel.
    for (const QString& answer : answers)
        m_script.saveAsAnswers.push_back(answer.isEmpty() ? answer : path(answer));

    QCOMPARE(dialog->save(), !written.isEmpty());

    // Compared byte for byte: the file was read with \r\n line ends but is written with \n alone,
    // in UTF-8 with no byte order mark, and with a line break after the last line.
    const QByteArray expected = "[TfmSelfTranslate]\n32001=Добавить перевод\n";
    if (!written.isEmpty())
        QCOMPARE(readAll(path(written)), expected);
    QCOMPARE(dialog->result(), int(written.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
    QCOMPARE(m_script.messages.size(), failures);
    QCOMPARE(m_script.saveAsTitles.size(), failures);
    for (const ShownMessage& message : m_script.messages) {
        QCOMPARE(message.text, kSaveFailed);
        QCOMPARE(message.caption, QStringLiteral("Kelvrik"));
    }
    for (const QString& title : m_script.saveAsTitles)
        QCOMPARE(title, QStringLiteral("Save the language file"));
    for (const QString& filter : m_script.saveAsFilters)
        QCOMPARE(filter, QStringLiteral("Language files (*.lng)"));
    // The prompt proposes the path that has just failed: first ru.lng in the translator's folder
    // and, after a second failure, the name the user gave last.
    if (failures > 0)
        QCOMPARE(m_script.saveAsProposals.first(), writeFolder + QStringLiteral("/ru.lng"));
    if (failures > 1)
        QCOMPARE(m_script.saveAsProposals.at(1), path(answers.first()));
    // Without a home address nothing is offered for sending.
    QVERIFY(m_script.questions.isEmpty());
}

void SelfTranslateTest::sendQuestion_data() {
    QTest::addColumn<bool>("withHome");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("uploads");

    // The prepared answer is Yes although no question is expected, so the row shows that the
    // missing address alone prevents the upload.
    QTest::newRow("no home address: not asked") << false << true << false << 0;
    QTest::newRow("answered No") << true << false << true << 0;
    QTest::newRow("answered Yes") << true << true << true << 1;
}

void SelfTranslateTest::sendQuestion() {
    QFETCH(bool, withHome);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(int, uploads);
    // Listens in every row, so in the row answered No a request sent in spite of the answer would
    // be counted.
    LoopbackServer server;
    QVERIFY(server.listen());
    m_script.questionAnswer = yes;
    // fi has no file yet, so save() creates fi.lng from the English lines, and that new file is
    // the one uploaded.
    const auto dialog = makeCreateDialog(QStringLiteral("fi"), QStringLiteral("en"),
                                         withHome ? server.home() : QString());
    QVERIFY(dialog);

    QVERIFY(dialog->save());
    QCOMPARE(m_script.questions, asked ? QStringList{kSendQuestion} : QStringList{});
    QCOMPARE(server.requests.size(), uploads);
    if (uploads > 0) {
        const QList<FormPart> parts = formParts(server.requests.first());
        // The form holds type, version, language and file in that order, so index 2 is the
        // language code and index 3 the saved file.
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[2].body, QByteArray("fi"));
        QVERIFY(parts[3].disposition.contains("filename=\"fi.lng\""));
        QCOMPARE(parts[3].body, readAll(path(QStringLiteral("fi.lng"))));
        QCOMPARE(m_script.messageTexts(), QStringList{"Received response:\nthanks"});
    } else {
        QVERIFY(m_script.messages.isEmpty());
    }
}

// showSelfTranslate() returns only when its dialog has closed, so the clicks are queued
// beforehand. The zero timer fires once the dialog's event loop runs, finds the dialog as the
// active modal window and ends it. The return value is the language passed in, or the chosen
// target if the user saved.
void SelfTranslateTest::showSelfTranslateResult() {
    m_translator->setLanguage(QStringLiteral("de-de"));
    const WindowDialogs dialogs = m_script.dialogs();
    // Closed without saving: the language stays.
    QTimer::singleShot(0, [] {
        if (SelfTranslateDialog* dialog = shownDialog())
            child<QPushButton>(*dialog, "btClose")->click();
    });
    QCOMPARE(SelfTranslateDialog::showSelfTranslate(*m_translator, QStringLiteral("de-de"),
                                                    options(), dialogs),
             QStringLiteral("de-de"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("de-de.lng"))));

    // Saved: the dialog closes with the target as the language to switch to.
    QTimer::singleShot(0, [] {
        SelfTranslateDialog* dialog = shownDialog();
        if (dialog == nullptr)
            return;
        choose(targetCombo(*dialog), QStringLiteral("fi"));
        // Nothing was edited, yet saving still writes fi.lng and makes fi the language to switch
        // to.
        child<QPushButton>(*dialog, "btSave")->click();
    });
    QCOMPARE(SelfTranslateDialog::showSelfTranslate(*m_translator, QStringLiteral("de-de"),
                                                    options(), dialogs),
             QStringLiteral("fi"));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("fi.lng"))));
}

void SelfTranslateTest::translatesItself_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("control"); // an object name, "title" or "column N"
    QTest::addColumn<QString>("text");

    QTest::newRow("title") << QByteArray("32001=Titel") << "title"
                           << "Titel";
    // 97537 - 65536 = 32001, so this key must reach the same control as the plain key in the row
    // before.
    QTest::newRow("title through a key above 65535") << QByteArray("97537=Titel") << "title"
                                                     << "Titel";
    QTest::newRow("create") << QByteArray("32002=Neu") << "rbCreateNew"
                            << "Neu";
    QTest::newRow("edit") << QByteArray("32003=Bearbeiten") << "rbEditExisting"
                          << "Bearbeiten";
    QTest::newRow("translation label") << QByteArray("32005=Übersetzung:") << "laTranslation"
                                       << "Übersetzung:";
    QTest::newRow("load") << QByteArray("32007=Laden") << "btLoad"
                          << "Laden";
    QTest::newRow("first column") << QByteArray("32008=Vorlage") << "column 0"
                                  << "Vorlage";
    QTest::newRow("second column") << QByteArray("32009=Übersetzt") << "column 1"
                                   << "Übersetzt";
    QTest::newRow("save") << QByteArray("32010=Speichern") << "btSave"
                          << "Speichern";
    // With no line for 32001 in the file the title keeps its English text, which shows that 32004
    // has not been taken for it.
    QTest::newRow("unknown key ignored") << QByteArray("32004=Irgendwas") << "title"
                                         << "Add/Edit Translation";
    // The tested line opens a section of its own here, so its 32001 belongs to [TfmMain] and must
    // not become the title of this dialog.
    QTest::newRow("other section ignored") << QByteArray("[TfmMain]\n32001=Falsch") << "title"
                                           << "Add/Edit Translation";
}

void SelfTranslateTest::translatesItself() {
    QFETCH(QByteArray, line);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QVERIFY(writeLanguage(QStringLiteral("xq"),
                          "[TfmSelfTranslate]\n32099=Anders\n" + line + "\n[Other]\n1=x\n"));
    m_translator->setLanguage(QStringLiteral("xq"));

    const auto dialog = makeDialog();
    // Stays empty when no control matches, so a misspelt object name fails the comparison instead
    // of passing unnoticed. For "column 1" the last character gives the header's index.
    QString shown;
    if (control == QStringLiteral("title"))
        shown = dialog->windowTitle();
    else if (control.startsWith(QStringLiteral("column ")))
        shown = gridOf(*dialog)->horizontalHeaderItem(control.back().digitValue())->text();
    else if (auto* label = dialog->findChild<QLabel*>(control))
        shown = label->text();
    else if (auto* button = dialog->findChild<QAbstractButton*>(control))
        shown = button->text();
    QCOMPARE(shown, text);
}

void SelfTranslateTest::translatedMessages() {
    QVERIFY(writeLanguage(QStringLiteral("xq"), "[TfmSelfTranslate]\n"
                                                "32011=Nicht gespeichert\n"
                                                "32012=Antwort:\n"
                                                "32013=Nicht gesendet, bitte an %s\n"
                                                "32014=Senden?\n"));
    m_translator->setLanguage(QStringLiteral("xq"));
    LoopbackServer server;
    QVERIFY(server.listen());
    m_script.questionAnswer = true;
    // Two names, because save() is called twice below and each call first fails in the missing
    // folder and then asks for a place to save.
    m_script.saveAsAnswers = {path(QStringLiteral("saved.lng")), path(QStringLiteral("again.lng"))};

    auto dialog = makeDialog(server.home());
    // Leaves the missing folder as the only entry. The dialog already exists and the language is
    // already loaded, so the translated texts remain in use while every write to the translator's
    // folder fails.
    m_translator->pathList().append(path(QStringLiteral("missing")));
    m_translator->pathList().removeFirst();
    QVERIFY(dialog->save());
    QCOMPARE(m_script.messageTexts(), (QStringList{"Nicht gespeichert", "Antwort:\nthanks"}));
    QCOMPARE(m_script.questions, QStringList{"Senden?"});

    // Only the messages are cleared; the recorded questions go on growing and are not compared
    // again below.
    m_script.messages.clear();
    server.statusLine = "500 Internal Server Error";
    // The server now refuses the upload, but save() still returns true: its result tells whether
    // the file was written, not whether it was sent.
    QVERIFY(dialog->save());
    QCOMPARE(m_script.messageTexts(),
             (QStringList{"Nicht gespeichert", "Nicht gesendet, bitte an help@example.com"}));
}

// The translator retitles an open dialog when the language changes, so it keeps a link to the
// dialog that has to be cut on destruction. The change from "Eins" to "Zwei" proves that the link
// exists; without that step the last call would show nothing.
void SelfTranslateTest::forgottenWhenDestroyed() {
    QVERIFY(writeLanguage(QStringLiteral("xq"), "[TfmSelfTranslate]\n32001=Eins\n"));
    QVERIFY(writeLanguage(QStringLiteral("xr"), "[TfmSelfTranslate]\n32001=Zwei\n"));
    m_translator->setLanguage(QStringLiteral("xq"));
    auto dialog = makeDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Eins"));
    m_translator->setLanguage(QStringLiteral("xr"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Zwei"));
    dialog.reset();
    // A translator still holding the dialog would touch freed memory here.
    m_translator->setLanguage(QStringLiteral("xq"));
}

void SelfTranslateTest::uploadAddress_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("address");

    // Exactly one slash must stand between the home address and lib/translate.php. Plain URL
    // resolution would be wrong for a home without the final slash, because it would replace the
    // last segment "kelvrik" instead of adding to it.
    QTest::newRow("home with a slash") << "https://example.com/kelvrik/"
                                       << "https://example.com/kelvrik/lib/translate.php";
    QTest::newRow("home without a slash") << "https://example.com/kelvrik"
                                          << "https://example.com/kelvrik/lib/translate.php";
    QTest::newRow("bare host") << "http://127.0.0.1:8080"
                               << "http://127.0.0.1:8080/lib/translate.php";
}

void SelfTranslateTest::uploadAddress() {
    QFETCH(QString, home);
    QFETCH(QString, address);
    QCOMPARE(LanguageUpload::uploadAddress(home), QUrl(address));
}

void SelfTranslateTest::uploadRequest() {
    LoopbackServer server;
    QVERIFY(server.listen());
    // Chosen to expose any change on the way: mixed line ends, Cyrillic letters, a blank line and
    // a line that starts with two hyphens like a form delimiter. The uploaded part has to equal
    // these bytes exactly.
    const QByteArray bytes = "[credits]\r\n1=Имя\r\n[TfmSelfTranslate]\n32001=Заголовок\n\n--x--\n";
    const QString fileName = path(QStringLiteral("uk.lng"));
    QVERIFY(writeAll(fileName, bytes));

    QVERIFY(sendLanguageFile(QStringLiteral("uk"), fileName, options(server.home()),
                             m_script.dialogs()));

    QCOMPARE(server.requests.size(), 1);
    const ReceivedRequest& request = server.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/kelvrik/lib/translate.php"));
    QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(request.headers.value("content-length").toLongLong(), request.body.size());

    const QList<FormPart> parts = formParts(request);
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0].disposition, QByteArray("form-data; name=\"type\""));
    QCOMPARE(parts[0].body, QByteArray("Kelvrik"));
    QCOMPARE(parts[1].disposition, QByteArray("form-data; name=\"version\""));
    QCOMPARE(parts[1].body, QByteArray("1.2.3"));
    QCOMPARE(parts[2].disposition, QByteArray("form-data; name=\"language\""));
    QCOMPARE(parts[2].body, QByteArray("uk"));
    QCOMPARE(parts[3].disposition, QByteArray("form-data; name=\"file\"; filename=\"uk.lng\""));
    // The expected type is looked up by file extension alone and not written out, because the name
    // registered for .lng depends on the MIME database of the machine.
    QCOMPARE(
        parts[3].contentType,
        QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toUtf8());
    QCOMPARE(parts[3].body, bytes);

    QCOMPARE(m_script.messages.size(), 1);
    QCOMPARE(m_script.messages[0].caption, QStringLiteral("Kelvrik"));
    QCOMPARE(m_script.messages[0].text, QStringLiteral("Received response:\nthanks"));
    QVERIFY(m_script.messages[0].icon == WindowDialogs::Icon::Information);
}

// The request count tells how far an upload got: 0 when no connection to the test server is made,
// 1 when the server has received the form and answered with an error status. Every row must end in
// the same single message, so the user is told to use e-mail whatever the cause.
void SelfTranslateTest::uploadFailures_data() {
    QTest::addColumn<QString>("home"); // "server", "refused" or a literal address
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("requests");

    QTest::newRow("connection refused") << "refused" << QByteArray() << 0;
    QTest::newRow("HTTP 500") << "server" << QByteArray("500 Internal Server Error") << 1;
    QTest::newRow("HTTP 404") << "server" << QByteArray("404 Not Found") << 1;
    // save() does not offer sending without a home address, so this case can be reached only by
    // calling sendLanguageFile() directly, as the test does.
    QTest::newRow("no home address") << "" << QByteArray() << 0;
}

void SelfTranslateTest::uploadFailures() {
    QFETCH(QString, home);
    QFETCH(QByteArray, status);
    QFETCH(int, requests);
    LoopbackServer server;
    QVERIFY(server.listen());
    server.statusLine = status;
    QString address = home;
    if (home == QStringLiteral("server")) {
        address = server.home();
    } else if (home == QStringLiteral("refused")) {
        const quint16 port = refusingPort();
        QVERIFY(port != 0);
        address = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }
    const QString fileName = path(QStringLiteral("de.lng"));
    QVERIFY(writeAll(fileName, "32001=Titel\n"));

    QVERIFY(
        !sendLanguageFile(QStringLiteral("de"), fileName, options(address), m_script.dialogs()));
    QCOMPARE(server.requests.size(), requests);
    QCOMPARE(m_script.messages.size(), 1);
    QCOMPARE(m_script.messages[0].caption, QStringLiteral("Kelvrik"));
    QCOMPARE(m_script.messages[0].text, kSendFailed);
    // A failed upload is shown with the same icon as a successful one; only the text tells them
    // apart.
    QVERIFY(m_script.messages[0].icon == WindowDialogs::Icon::Information);
}

void SelfTranslateTest::uploadWithoutAnswerTimesOut() {
    LoopbackServer server;
    QVERIFY(server.listen());
    server.silent = true;
    const QString fileName = path(QStringLiteral("de.lng"));
    QVERIFY(writeAll(fileName, "32001=Titel\n"));

    QElapsedTimer clock;
    clock.start();
    const LanguageUpload::Result result = LanguageUpload::send(
        LanguageUpload::uploadAddress(server.home()), "Kelvrik", "1", "de", fileName, 300);
    // send() was given 300 ms. The bound is much wider so that a slow machine does not fail the
    // test, yet a wait that goes on without limit is still noticed.
    QVERIFY(clock.elapsed() < 5000);
    // The request did arrive whole, so the error comes from the missing reply and not from a
    // failed connection.
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(!result.sent);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(result.reply.isEmpty());
}

// A file that cannot be read has to end the upload before anything is sent: the server is
// listening and would record a request, but none may arrive.
void SelfTranslateTest::uploadOfMissingFile() {
    LoopbackServer server;
    QVERIFY(server.listen());
    const LanguageUpload::Result result =
        LanguageUpload::send(LanguageUpload::uploadAddress(server.home()), "Kelvrik", "1", "de",
                             path(QStringLiteral("none.lng")), 300);
    QVERIFY(!result.sent);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(server.requests.isEmpty());
}

// Runs during static initialisation, before main(), so it hands over a factory and not a finished
// test object, which is then built only when the factory is called.
static RegisterGuiTest reg([] { return std::make_unique<SelfTranslateTest>(); });

#include "self_translate_test.moc"

/*
 * Exercises the self-update dialog and the update check against a scripted HTTP server on the
 * loopback interface, so each test decides which descriptor and archive can be downloaded. init()
 * creates the server, temporary folder and key pair that settings() and serveSigned() share, which
 * is why both work only inside a running test. Replies must be scripted before the updater runs.
 * Dialog outcomes are tested through offer(), which shows the dialog and lets a lambda press its
 * buttons directly. The tests of runUpdateCheck have no such hook, so OfferAnswer must be polling
 * before that call opens its modal dialog.
 */
#include "gui_test_registry.h"
#include "window_test_support.h"

#include "loopback_http_server.h"
#include "module_loader.h"
#include "self_update_dialog.h"
#include "translator.h"
#include "update_archive.h"
#include "update_check.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace kelvrik;

namespace {

// Used both as the archive entry holding the program and as the entry name in the updater's
// settings; the two must agree for the updater to find the new program.
constexpr char kEntry[] = "kelvrik-next";
const QString kInstalled = QStringLiteral("/opt/kelvrik/kelvrik");
const QString kDownloadPage = QStringLiteral("https://example.com/kelvrik/");
const QByteArray kProgram = "#!/bin/sh\necho the new version\n";

// Finds a child by type and object name together, so the result is null when either differs. The
// object names in the dialog are therefore part of what these tests depend on.
template <typename Widget> Widget* part(const QWidget& dialog, const char* name) {
    return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

// What one offer showed and how it ended.
struct OfferSeen {
    // The defaults differ from what a passing test expects: 0 shown, a result that is neither
    // Rejected (0) nor Accepted (1), and a button counted as enabled. An offer that never ran
    // cannot look like a good one.
    int shown = 0;
    int result = -1;
    bool progressVisible = false;
    int progressValue = -1;
    bool updateEnabled = true;
    bool archiveExisted = false;
};

// Presses a button of the next update dialog shown modally.
class OfferAnswer {
public:
    explicit OfferAnswer(const char* buttonName) : m_buttonName(QString::fromLatin1(buttonName)) {
        // The timer is also the context object of the connection, so the lambda that captures this
        // is disconnected as soon as the timer member is destroyed.
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            auto* dialog = qobject_cast<SelfUpdateDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            // Polling ends at the first dialog found, so a dialog open for several ticks counts
            // once and dialogs() returns 0 or 1. A second dialog would need another OfferAnswer.
            m_poll.stop();
            ++m_dialogs;
            // Queued so that the press runs from the event loop after this timeout handler has
            // returned. Pressing "Update Now" can keep running for the whole download, which
            // should not happen inside the handler.
            if (auto* button = dialog->findChild<QPushButton*>(m_buttonName))
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        });
        // The ticks arrive only while an event loop runs; during runUpdateCheck that is the loop
        // of the modal dialog itself.
        m_poll.start(20);
    }

    int dialogs() const { return m_dialogs; }

private:
    QString m_buttonName;
    QTimer m_poll;
    int m_dialogs = 0;
};

} // namespace

class SelfUpdateTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    UpdateArchive::SigningKeys m_keys;
    // Written by the start step of recordingUpdater() and reset in init(), so a count of 1 belongs
    // to the current test alone.
    int m_starts = 0;
    QStringList m_startArguments;

    // Builds a new value on each call, so a test may change one field, as updateCheckMessages does
    // with the descriptor address, without touching the others.
    SelfUpdater::Settings settings() const {
        SelfUpdater::Settings settings;
        settings.descriptorUrl = m_server->url(QStringLiteral("/kelvrik.inf"));
        settings.archiveUrl = m_server->url(QStringLiteral("/kelvrik.zip"));
        settings.downloadPage = QUrl(kDownloadPage);
        settings.publicKey = m_keys.publicKey;
        settings.tempFolder = m_temp->path();
        settings.programEntryName = QString::fromLatin1(kEntry);
        // Far above the pauses of 40 and 150 ms scripted between archive parts, so a deliberately
        // slow reply does not count as a timeout.
        settings.readTimeoutMs = 3000;
        return settings;
    }

    // Where the download is expected on disk. The capital K differs from the served
    // "/kelvrik.zip", and on a case-sensitive file system the difference matters.
    QString archivePath() const { return m_temp->filePath(QStringLiteral("Kelvrik.zip")); }

    // Sets only the descriptor reply. A test that calls this without serveSigned() leaves the
    // archive address without a scripted reply, which is how the failing downloads are produced.
    void serveDescriptor(const QByteArray& text) {
        ScriptedReply descriptor;
        descriptor.body = text;
        m_server->setReply("/kelvrik.inf", descriptor);
    }

    // Offers version 9.0 of a signed archive holding `program` and the modules every release
    // carries.
    void serveSigned(const QByteArray& program, ScriptedReply archiveReply = {}) {
        const QByteArray archive = UpdateArchive::zipOf(
            QList<UpdateArchive::Entry>{{QString::fromLatin1(kEntry), program}} +
            UpdateArchive::moduleEntries(ModuleLoader::moduleFiles()));
        // The signature is taken over the finished archive bytes, so the archive has to exist
        // first and the very same bytes must be served below. Rebuilding it for the reply could
        // break the match.
        serveDescriptor(UpdateArchive::descriptorText(
            "9.0", "Reads more banks", UpdateArchive::signatureOf(archive, m_keys.secretKey)));
        archiveReply.body = archive;
        m_server->setReply("/kelvrik.zip", archiveReply);
    }

    // An updater whose start step only counts.
    std::unique_ptr<SelfUpdater> recordingUpdater() {
        auto updater = std::make_unique<SelfUpdater>(settings());
        updater->setStartProgram([this](const QString&, const QStringList& arguments) {
            ++m_starts;
            m_startArguments = arguments;
            // Reports a successful start although no process is launched; goodUpdateIsAccepted
            // relies on this to get Started.
            return true;
        });
        return updater;
    }

    // Runs doUpdate; the offer is a shown dialog on which `act` works before its outcome is
    // taken.
    SelfUpdater::Result offer(SelfUpdater& updater, OfferSeen& seen,
                              const std::function<void(SelfUpdateDialog&)>& act) {
        return updater.doUpdate(
            QStringLiteral("3.3.2.0"), SelfUpdater::setupArguments(kInstalled),
            [this, &seen, &act](const QString& version, const QString& description,
                                SelfUpdater& offered) {
                ++seen.shown;
                SelfUpdateDialog dialog(version, description, offered);
                // Shown without exec(), so control goes straight on to act. The result is read
                // right after it, which works because a click on "Update Now" returns only when
                // the download has ended.
                dialog.show();
                act(dialog);
                seen.result = dialog.result();
                const auto* progress = part<QProgressBar>(dialog, "ProgressBar");
                // Asks whether the bar would be visible if the dialog were. Plain isVisible()
                // would be false for every child once the dialog has closed, whatever the bar's
                // own state.
                seen.progressVisible = progress->isVisibleTo(&dialog);
                seen.progressValue = progress->value();
                seen.updateEnabled = part<QPushButton>(dialog, "btnUpdateNow")->isEnabled();
                seen.archiveExisted = QFileInfo::exists(archivePath());
                return seen.result;
            });
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so requests, replies
    // and downloaded files never carry over from one row to the next.
    void init() {
        m_server = std::make_unique<LoopbackHttpServer>();
        m_temp = std::make_unique<QTemporaryDir>();
        m_keys = UpdateArchive::makeKeys();
        m_starts = 0;
        m_startArguments.clear();
        QVERIFY(m_server->isListening());
        QVERIFY(m_temp->isValid());
        QCOMPARE(m_keys.publicKey.size(), 32);
        // The translator is shared by the whole test program, and the English texts compared below
        // need a known starting language.
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);
    }

    // Also runs after a failed check, so a test that stopped while German was set does not pass
    // that language on to the next one.
    void cleanup() {
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);
        m_server.reset();
        m_temp.reset();
    }

    // No button is pressed here, so no reply is scripted; the updater only supplies the settings
    // the dialog displays.
    void dialogTexts() {
        SelfUpdater updater(settings());
        SelfUpdateDialog dialog(QStringLiteral("3.4.0.0"),
                                QStringLiteral("Reads more banks.\nFaster PDF reading."), updater);
        dialog.show();
        // The dialog has to be laid out before the button positions are compared further down.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), QString("Auto Update"));
        QVERIFY(dialog.isModal());
        auto* version = part<QLabel>(dialog, "lblVersion");
        QVERIFY(version != nullptr);
        QCOMPARE(version->text(), QString("New version 3.4.0.0 is available!"));
        QVERIFY(version->font().bold());
        QVERIFY(version->font().pointSizeF() > dialog.font().pointSizeF());
        QCOMPARE(part<QLabel>(dialog, "lblDetails")->text(), QString("Additional details:"));

        auto* description = part<QPlainTextEdit>(dialog, "memDescription");
        QVERIFY(description != nullptr);
        QCOMPARE(description->toPlainText(), QString("Reads more banks.\nFaster PDF reading."));
        QVERIFY(description->isReadOnly());
        QCOMPARE(description->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        QCOMPARE(part<QLabel>(dialog, "lblDownloadPage")->text(), kDownloadPage);
        QVERIFY(!part<QProgressBar>(dialog, "ProgressBar")->isVisible());

        auto* updateNow = part<QPushButton>(dialog, "btnUpdateNow");
        auto* later = part<QPushButton>(dialog, "btnLater");
        QVERIFY(updateNow != nullptr);
        QVERIFY(later != nullptr);
        QCOMPARE(updateNow->text(), QString("Update Now"));
        QCOMPARE(later->text(), QString("Later"));
        QVERIFY(updateNow->isDefault());
        QVERIFY(!later->isDefault());
        // Both rectangles are in the coordinates of the parent widget, so the comparison proves
        // the left-to-right order only while the two buttons share a parent.
        QVERIFY(updateNow->geometry().right() < later->geometry().left());
        // The shield where the style has one (none on Linux styles).
        QCOMPARE(updateNow->icon().isNull(),
                 dialog.style()->standardIcon(QStyle::SP_VistaShield).isNull());
    }

    void linkBoldWhileHoveredAndOpensThePage() {
        SelfUpdater updater(settings());
        SelfUpdateDialog dialog(QStringLiteral("3.4"), QString(), updater);
        QList<QUrl> opened;
        // Replaces the step that opens the page, so the click is recorded in the list and no
        // browser starts.
        dialog.setOpenUrl([&opened](const QUrl& url) { opened.append(url); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        auto* link = part<QLabel>(dialog, "lblDownloadPage");
        QVERIFY(link->isVisible());
        QVERIFY(!link->font().bold());
        // Enter and leave events are sent straight to the label, which makes the hover check
        // independent of where the real mouse pointer is.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(link, &enter);
        QVERIFY(link->font().bold());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().bold());

        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{QUrl(kDownloadPage)});
    }

    void laterWithoutDownloadRejects() {
        // A complete, valid archive is on offer, so the single request counted below shows that
        // "Later" prevented the download, not that there was nothing to fetch.
        serveSigned(kProgram);
        const std::unique_ptr<SelfUpdater> updater = recordingUpdater();
        OfferSeen seen;
        const SelfUpdater::Result result = offer(*updater, seen, [](SelfUpdateDialog& dialog) {
            part<QPushButton>(dialog, "btnLater")->click();
        });
        QCOMPARE(seen.shown, 1);
        QCOMPARE(seen.result, int(QDialog::Rejected));
        QCOMPARE(result, SelfUpdater::NotChecked);
        QVERIFY(!seen.progressVisible);
        // Only the descriptor was fetched.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_starts, 0);
    }

    void laterDuringDownloadStopsIt() {
        ScriptedReply slow;
        // Six parts with five pauses of 150 ms between them take at least 750 ms in full; the time
        // limit at the end of the test is that same 5 * 150.
        slow.parts = 6;
        slow.pauseMs = 150;
        serveSigned(kProgram, slow);
        const std::unique_ptr<SelfUpdater> updater = recordingUpdater();
        // Null until the dialog exists and null again once it is destroyed, so a part sent outside
        // that span presses nothing.
        QPointer<QPushButton> later;
        // "Later" is pressed once the first part of the archive is on its way.
        m_server->onPartSent = [&later](int index) {
            // Queued so that the click is handled by the event loop that runs during the download,
            // not inside the server's own sending code.
            if (index == 0 && later)
                QMetaObject::invokeMethod(later, &QPushButton::click, Qt::QueuedConnection);
        };
        OfferSeen seen;
        QElapsedTimer clock;
        // Starts before the descriptor is fetched, so the limit covers that request as well as the
        // cut-off download.
        clock.start();
        const SelfUpdater::Result result =
            offer(*updater, seen, [&later](SelfUpdateDialog& dialog) {
                // Has to be set before the click on the next line, because that click runs the
                // download and the first part is sent before it returns.
                later = part<QPushButton>(dialog, "btnLater");
                part<QPushButton>(dialog, "btnUpdateNow")->click();
            });
        QCOMPARE(seen.result, SelfUpdateDialog::kAborted);
        QCOMPARE(result, SelfUpdater::Failed);
        QVERIFY(seen.progressVisible);
        // Strictly between the ends: some of the archive arrived before the stop, but not all of
        // it.
        QVERIFY2(seen.progressValue > 0 && seen.progressValue < 100,
                 qPrintable(QString::number(seen.progressValue)));
        QVERIFY(!seen.updateEnabled);
        QVERIFY(!seen.archiveExisted);
        QCOMPARE(m_starts, 0);
        // Stopped well before the last part was due.
        QVERIFY2(clock.elapsed() < 5 * 150, qPrintable(QString::number(clock.elapsed())));
    }

    void goodUpdateIsAccepted() {
        ScriptedReply inParts;
        // Several parts make the archive arrive over time, as a real download would, while the bar
        // must still finish at exactly 100.
        inParts.parts = 3;
        inParts.pauseMs = 40;
        serveSigned(kProgram, inParts);
        const std::unique_ptr<SelfUpdater> updater = recordingUpdater();
        OfferSeen seen;
        const SelfUpdater::Result result = offer(*updater, seen, [](SelfUpdateDialog& dialog) {
            part<QPushButton>(dialog, "btnUpdateNow")->click();
        });
        QCOMPARE(seen.result, int(QDialog::Accepted));
        QCOMPARE(result, SelfUpdater::Started);
        QVERIFY(seen.progressVisible);
        QCOMPARE(seen.progressValue, 100);
        // The archive is still on disk when the dialog closes with Accepted, since doUpdate goes
        // on only after the callback returns. After an abort it must already be gone.
        QVERIFY(seen.archiveExisted);
        QCOMPARE(m_starts, 1);
        QCOMPARE(m_startArguments, QStringList({"setup", kInstalled}));
    }

    void brokenDownloadEndsAborted() {
        // Offers 9.0 with no signature line and no archive behind it, so pressing "Update Now"
        // cannot succeed.
        serveDescriptor("version=9.0\n");
        const std::unique_ptr<SelfUpdater> updater = recordingUpdater();
        OfferSeen seen;
        const SelfUpdater::Result result = offer(*updater, seen, [](SelfUpdateDialog& dialog) {
            part<QPushButton>(dialog, "btnUpdateNow")->click();
        });
        QCOMPARE(seen.result, SelfUpdateDialog::kAborted);
        QCOMPARE(result, SelfUpdater::Failed);
        // Unlike a stop by "Later", which leaves the bar showing, this failure must end with the
        // bar hidden.
        QVERIFY(!seen.progressVisible);
        QCOMPARE(m_starts, 0);
    }

    void languageSwitchTranslatesTheDialog() {
        SelfUpdater updater(settings());
        {
            SelfUpdateDialog dialog(QStringLiteral("3.4"), QString(), updater);
            QCOMPARE(part<QPushButton>(dialog, "btnUpdateNow")->text(), QString("Update Now"));
            // No events are processed before the texts are compared, so an open dialog has to be
            // retranslated within setLanguage itself.
            translator().setLanguage(QStringLiteral("de"));
            QCOMPARE(part<QPushButton>(dialog, "btnUpdateNow")->text(),
                     QString("Jetzt aktualisieren"));
            QCOMPARE(part<QPushButton>(dialog, "btnLater")->text(), QString::fromUtf8("Später"));
            QCOMPARE(dialog.windowTitle(), QString("Automatische Aktualisierung"));
            QCOMPARE(part<QLabel>(dialog, "lblDetails")->text(), QString("Weitere Details:"));
            // The version number given to the constructor must survive the switch, so the dialog
            // has to fill it into the new text again.
            QCOMPARE(part<QLabel>(dialog, "lblVersion")->text(),
                     QString::fromUtf8("Neue Version 3.4 ist verfügbar!"));
        }
        // The translator forgot the closed dialog.
        translator().setLanguage(LanguageTranslator::kDefaultLanguage);

        // A dialog opened later starts in the current language, and key 31004 alone names the
        // button.
        translator().setLanguage(QStringLiteral("de"));
        SelfUpdateDialog later(QStringLiteral("3.4"), QString(), updater);
        QCOMPARE(part<QPushButton>(later, "btnUpdateNow")->text(), QString("Jetzt aktualisieren"));
        later.translate(31004, QStringLiteral("Now!"));
        QCOMPARE(part<QPushButton>(later, "btnUpdateNow")->text(), QString("Now!"));
        QCOMPARE(part<QPushButton>(later, "btnLater")->text(), QString::fromUtf8("Später"));
    }

    // Each row streams its values in the order of the columns added here. The last two are the
    // expected outcome: how many dialogs opened and which messages were shown, in order.
    void updateCheckMessages_data() {
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("descriptorAddress"); // "server", "closed" or ""
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QByteArray>("button"); // pressed in the offer
        QTest::addColumn<int>("offers");
        QTest::addColumn<QStringList>("messages");

        const QStringList upToDate{"The application is up to date"};
        const QStringList notAvailable{"Updates are not available at this moment"};
        QTest::newRow("same version") << false << "server" << QByteArray("version=3.3.2.0\n")
                                      << QByteArray("btnLater") << 0 << upToDate;
        QTest::newRow("same version, quiet") << true << "server" << QByteArray("version=3.3.2.0\n")
                                             << QByteArray("btnLater") << 0 << QStringList();
        // A descriptor that names no version counts as up to date, not as an error.
        QTest::newRow("no version line") << false << "server" << QByteArray("description=x\n")
                                         << QByteArray("btnLater") << 0 << upToDate;
        // An unreachable server stays silent even when quiet is false, whereas an empty address is
        // reported.
        QTest::newRow("server unreachable")
            << false << "closed" << QByteArray() << QByteArray("btnLater") << 0 << QStringList();
        QTest::newRow("no address") << false << "" << QByteArray() << QByteArray("btnLater") << 0
                                    << QStringList{"No update address is set."};
        QTest::newRow("later") << false << "server" << QByteArray("version=9.0\n")
                               << QByteArray("btnLater") << 1 << QStringList();
        // Only the descriptor is served, so the offer appears, the download fails and one message
        // follows. The quiet row after it takes the same path and expects none.
        QTest::newRow("download fails") << false << "server" << QByteArray("version=9.0\n")
                                        << QByteArray("btnUpdateNow") << 1 << notAvailable;
        QTest::newRow("download fails, quiet") << true << "server" << QByteArray("version=9.0\n")
                                               << QByteArray("btnUpdateNow") << 1 << QStringList();
    }

    void updateCheckMessages() {
        QFETCH(bool, quiet);
        QFETCH(QString, descriptorAddress);
        QFETCH(QByteArray, descriptor);
        QFETCH(QByteArray, button);
        QFETCH(int, offers);
        QFETCH(QStringList, messages);

        // Served for every row; those with a closed or empty address simply never reach it.
        serveDescriptor(descriptor);
        SelfUpdater::Settings s = settings();
        if (descriptorAddress == "closed")
            s.descriptorUrl = LoopbackHttpServer::closedPortUrl(QStringLiteral("/kelvrik.inf"));
        else if (descriptorAddress.isEmpty())
            s.descriptorUrl = QUrl();

        // Must exist before the call below, which does not return while an offer is open. In rows
        // without an offer it finds no dialog and dialogs() stays 0.
        OfferAnswer answer(button.constData());
        QStringList shown;
        runUpdateCheck(
            quiet, s, QStringLiteral("3.3.2.0"), kInstalled,
            [&shown](const QString& message) { shown.append(message); }, nullptr);
        QCOMPARE(shown, messages);
        QCOMPARE(answer.dialogs(), offers);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The whole way: offer, download, check, extraction and the start of the new program with
    // the setup arguments.
    void updateCheckStartsTheNewProgram() {
        // Otherwise the start would go through pkexec and ask for a password.
        if (!SelfUpdater::mayReplace(QCoreApplication::applicationFilePath()))
            QSKIP("this test program's file is not writable for this user");
        const QString marker = m_temp->filePath(QStringLiteral("started.txt"));
        serveSigned(UpdateArchive::markerScript(marker));
        OfferAnswer answer("btnUpdateNow");
        QStringList shown;
        // Takes settings instead of an updater, so the counting start step is not in play and a
        // real process is launched.
        runUpdateCheck(
            false, settings(), QStringLiteral("3.3.2.0"), kInstalled,
            [&shown](const QString& message) { shown.append(message); }, nullptr);
        QCOMPARE(answer.dialogs(), 1);
        QCOMPARE(shown, QStringList());
        const QByteArray expected = "setup\n" + kInstalled.toUtf8() + "\n";
        // The new program runs as a separate process and may write its file after the call has
        // returned, so the content is retried for up to five seconds. Waiting here also keeps the
        // temporary folder alive until the script has written to it.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(marker), expected, 5000);
    }
};

// Registered during static initialisation, before main(); the test object itself is created only
// when the registry calls the factory.
static RegisterGuiTest reg([] { return std::make_unique<SelfUpdateTest>(); });

#include "self_update_test.moc"

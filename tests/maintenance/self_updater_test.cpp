/*
 * Runs SelfUpdater through whole updates against a loopback server and checks what it downloads,
 * keeps, deletes and starts. The fixture owns the server, a temporary folder and a fresh key pair;
 * a test scripts a descriptor and mostly a signed archive, then calls doUpdate. The offer callback
 * stands in for the user: it either returns a code at once or calls proceed on the updater it is
 * handed, which downloads, verifies, extracts and starts. Most of these runs replace the start
 * step with a recorder, so no process is launched. The last part checks the static helpers for
 * extraction, percentages, settings and setup arguments on their own.
 */
#include "self_updater.h"

#include "loopback_http_server.h"
#include "maintenance_defaults.h"
#include "module_loader.h"
#include "update_archive.h"

#include "qt_printers.h"
#include "row_name.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kelvrik;

namespace {

using UpdateArchive::Entry;

// Mostly compared as bytes only; the test that really starts a program packs a marker script in
// its place.
const QByteArray kProgram = "#!/bin/sh\necho the new version\n";
constexpr char kEntry[] = "kelvrik-next";
// Only handed on as the program to replace; the tests do not touch a file at this path.
const QString kInstalled = QStringLiteral("/opt/kelvrik/kelvrik");
// Lower than the 9.0 that `serve` offers, so those descriptors lead to an offer.
const QString kOwnVersion = QStringLiteral("3.3.2.0");

// A file that is missing or cannot be opened reads as empty, so callers that must tell the two
// apart also check that it exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly empties an existing file first, and the QFile closes on return, so the
// bytes are in place when the updater looks at them.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Waits for a program started on its own to write `expected` into `path`.
bool waitForContent(const QString& path, const QByteArray& expected, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (readAll(path) != expected && clock.elapsed() < timeoutMs)
        QThread::msleep(20);
    // Read once more after the loop, so content completed just as the time ran out still counts. A
    // missing or half-written file merely differs from `expected` and keeps the loop going.
    return readAll(path) == expected;
}

bool ownerMayExecute(const QString& path) {
    return QFile::permissions(path).testFlag(QFileDevice::ExeOwner);
}

// What the replaced start step was asked to do. `executable` and `content` are taken during that
// call, so they show the file as it was at the moment of starting.
struct StartRecord {
    int calls = 0;
    QString program;
    QStringList arguments;
    bool executable = false;
    QByteArray content;
};

// Filled by the three callbacks that `updateNow` gives to proceed. `failures` also counts the call
// that proceed makes once at its end, so a run without any trouble leaves 1 and not 0.
struct ProceedRecord {
    QList<int> progress;
    int failures = 0;
    int cancelQuestions = 0;
    bool result = false;
};

struct OfferRecord {
    int calls = 0;
    QString version;
    QString description;
};

// Each test gets its own server, folder and keys, so neither files nor recorded requests carry
// over from one test to the next.
class SelfUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.isListening());
        ASSERT_TRUE(m_temp.isValid());
        // A fresh pair per test: the secret key signs the archive and the public key goes into the
        // settings, so a signature is accepted only when both come from this pair.
        m_keys = UpdateArchive::makeKeys();
        ASSERT_EQ(m_keys.publicKey.size(), 32);
    }

    // Returns a new copy each time, so a test can change one field before it builds its updater.
    // The archive name is left at its default, and `archivePath` counts on that being Kelvrik.zip.
    SelfUpdater::Settings settings() const {
        SelfUpdater::Settings settings;
        settings.descriptorUrl = m_server.url(QStringLiteral("/kelvrik.inf"));
        settings.archiveUrl = m_server.url(QStringLiteral("/kelvrik.zip"));
        settings.downloadPage = QUrl(QStringLiteral("https://example.com/kelvrik/"));
        settings.publicKey = m_keys.publicKey;
        settings.tempFolder = m_temp.path();
        settings.programEntryName = QString::fromLatin1(kEntry);
        settings.readTimeoutMs = 3000;
        return settings;
    }

    void serveDescriptor(const QByteArray& text) {
        ScriptedReply descriptor;
        descriptor.body = text;
        m_server.setReply("/kelvrik.inf", descriptor);
    }

    // Offers version 9.0 with `signature` for `archive`.
    void serve(const QByteArray& archive, const QByteArray& signature,
               ScriptedReply archiveReply = {}) {
        // The signature travels in the descriptor, not in the archive, so the two replies must be
        // scripted together.
        serveDescriptor(UpdateArchive::descriptorText("9.0", "Faster", signature));
        // The body is overwritten here, so callers use `archiveReply` only for the way of sending:
        // parts, pauses, length.
        archiveReply.body = archive;
        m_server.setReply("/kelvrik.zip", archiveReply);
    }

    // Serves a signed archive of `entries` and of the modules every release carries; answers
    // its bytes.
    QByteArray serveSigned(const QList<Entry>& entries, const ScriptedReply& archiveReply = {}) {
        // The modules are added because an archive that lacks one starts nothing. Tests that use
        // this helper therefore fail or succeed for their own reason and not for a missing module.
        const QByteArray archive = UpdateArchive::zipOf(
            entries + UpdateArchive::moduleEntries(ModuleLoader::moduleFiles()));
        serve(archive, UpdateArchive::signatureOf(archive, m_keys.secretKey), archiveReply);
        return archive;
    }

    // An updater whose start step only records what it was asked to start.
    std::unique_ptr<SelfUpdater> recordingUpdater(const SelfUpdater::Settings& settings) {
        auto updater = std::make_unique<SelfUpdater>(settings);
        // The callback writes into this fixture through `this`, so the updater must not be used
        // after the test ends. Answering true makes the updater treat the program as started.
        updater->setStartProgram([this](const QString& program, const QStringList& arguments) {
            ++m_started.calls;
            m_started.program = program;
            m_started.arguments = arguments;
            m_started.executable = ownerMayExecute(program);
            m_started.content = readAll(program);
            return true;
        });
        return updater;
    }

    // doUpdate whose offer presses "Update Now" at once; the cancel question answers "stop" the
    // `stopAt`-th time it is asked (from 1; 0 never).
    SelfUpdater::Result updateNow(SelfUpdater& updater, int stopAt = 0) {
        // The calls are nested: doUpdate reads the descriptor and calls the offer, and the offer
        // runs the whole proceed before it returns. The outcome of proceed is then turned into the
        // code from which doUpdate forms its own result.
        return updater.doUpdate(
            kOwnVersion, SelfUpdater::setupArguments(kInstalled),
            [this, stopAt](const QString&, const QString&, SelfUpdater& offered) {
                ProceedRecord& run = m_run;
                run.result =
                    offered.proceed([&run](int percent) { run.progress.append(percent); },
                                    [&run, stopAt] { return ++run.cancelQuestions == stopAt; },
                                    [&run] { ++run.failures; });
                return run.result ? SelfUpdater::kOfferAccepted : SelfUpdater::kOfferAborted;
            });
    }

    // These two paths hold only while `tempFolder` is set; without it the updater chooses a folder
    // of its own.
    QString archivePath() const { return m_temp.filePath(QStringLiteral("Kelvrik.zip")); }
    QString programPath() const { return m_temp.filePath(QString::fromLatin1(kEntry)); }

    LoopbackHttpServer m_server;
    // Deletes the folder with all its content when the fixture goes, including whatever an update
    // left there.
    QTemporaryDir m_temp;
    UpdateArchive::SigningKeys m_keys;
    StartRecord m_started;
    ProceedRecord m_run;
};

// ---- The descriptor decides whether an offer is made ----

struct DescriptorCase {
    const char* name;
    QByteArray descriptor;
    QString ownVersion;
    SelfUpdater::Result result;
    // Needed beside `result`, because a declined offer and a failed check both end as NotChecked.
    bool offered;
};

class DescriptorDecides : public SelfUpdaterTest,
                          public ::testing::WithParamInterface<DescriptorCase> {};

TEST_P(DescriptorDecides, OfferOnlyForNewerVersion) {
    const DescriptorCase& c = GetParam();
    // Only the descriptor is scripted: the offer is declined, so the archive is never asked for.
    serveDescriptor(c.descriptor);
    SelfUpdater updater(settings());
    OfferRecord offer;
    const SelfUpdater::Result result = updater.doUpdate(
        c.ownVersion, SelfUpdater::setupArguments(kInstalled),
        [&offer](const QString& version, const QString& description, SelfUpdater&) {
            ++offer.calls;
            offer.version = version;
            offer.description = description;
            return 0; // "Later"
        });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(offer.calls, c.offered ? 1 : 0);
    // The descriptor is the one request of the run. A second one would mean that something was
    // fetched without the user's consent.
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests().front().method, QByteArray("GET"));
}

const DescriptorCase descriptorCases[] = {
    {"EqualVersionIsUpToDate", "version=3.3.2.0\r\n", "3.3.2.0", SelfUpdater::UpToDate, false},
    {"TenIsNotNewerThanNine", "version=10.0\n", "9.9", SelfUpdater::UpToDate, false},
    {"NoVersionLineIsUpToDate", "description=Faster\n", "3.3.2.0", SelfUpdater::UpToDate, false},
    {"EmptyDescriptorIsUpToDate", "", "3.3.2.0", SelfUpdater::UpToDate, false},
    {"NewerVersionOffered", "version=3.3.3\n", "3.3.2.0", SelfUpdater::NotChecked, true},
    {"OriginTextCounts", "version=3.3.2.0\n", "3.3.2", SelfUpdater::NotChecked, true},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, DescriptorDecides, ::testing::ValuesIn(descriptorCases),
                         RowName());

TEST_F(SelfUpdaterTest, OfferShowsVersionAndDescription) {
    // Capital letters in the keys and CRLF line ends are both accepted; neither may leak into the
    // values.
    serveDescriptor("Version=3.4.0.0\r\nDescription=Reads more banks\r\nsignature=c2ln\r\n");
    SelfUpdater updater(settings());
    OfferRecord offer;
    SelfUpdater* offeredUpdater = nullptr;
    // The setup arguments are empty because the offer is declined and nothing gets as far as
    // starting.
    updater.doUpdate(kOwnVersion, {},
                     [&](const QString& version, const QString& description, SelfUpdater& u) {
                         ++offer.calls;
                         offer.version = version;
                         offer.description = description;
                         offeredUpdater = &u;
                         return 0;
                     });
    EXPECT_EQ(offer.calls, 1);
    EXPECT_EQ(offer.version, QStringLiteral("3.4.0.0"));
    EXPECT_EQ(offer.description, QStringLiteral("Reads more banks"));
    // The callback receives the same object that runs doUpdate, which is what lets an offer call
    // proceed on it.
    EXPECT_EQ(offeredUpdater, &updater);
    // The signature stays in its text form and can still be read after doUpdate has returned.
    EXPECT_EQ(updater.descriptor().signature, QStringLiteral("c2ln"));
}

struct OfferOutcomeCase {
    const char* name;
    int offerOutcome;
    SelfUpdater::Result result;
};

class OfferOutcome : public SelfUpdaterTest,
                     public ::testing::WithParamInterface<OfferOutcomeCase> {};

// The offer returns its code without calling proceed, so nothing is downloaded or started.
// "Started" here shows that doUpdate takes the offer's word and does not look for itself.
TEST_P(OfferOutcome, GivesTheResult) {
    serveDescriptor("version=9.0\n");
    SelfUpdater updater(settings());
    const int outcome = GetParam().offerOutcome;
    EXPECT_EQ(updater.doUpdate(
                  kOwnVersion, {},
                  [outcome](const QString&, const QString&, SelfUpdater&) { return outcome; }),
              GetParam().result);
}

// Two codes have a meaning; 0 and 2 stand for the rest, which leave the version unchecked.
const OfferOutcomeCase offerOutcomeCases[] = {
    {"Accepted", SelfUpdater::kOfferAccepted, SelfUpdater::Started},
    {"Aborted", SelfUpdater::kOfferAborted, SelfUpdater::Failed},
    {"Rejected", 0, SelfUpdater::NotChecked},
    {"AnyOtherCode", 2, SelfUpdater::NotChecked},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, OfferOutcome, ::testing::ValuesIn(offerOutcomeCases),
                         RowName());

// The ways in which no usable descriptor arrives. They share one outcome, because a failed check
// must not disturb the user with an offer.
enum class DescriptorFailure { Refused, NotFound, ServerError, Silent, NoAddress };

struct FailureCase {
    const char* name;
    DescriptorFailure failure;
};

class DescriptorUnavailable : public SelfUpdaterTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DescriptorUnavailable, IsNotChecked) {
    SelfUpdater::Settings s = settings();
    // Short enough for the silent case to end well inside the 3000 ms checked below.
    s.readTimeoutMs = 300;
    ScriptedReply reply;
    // The body names a newer version on purpose: if the updater read the body of a 500 answer, an
    // offer would follow and the test would fail.
    reply.body = "version=9.0\n";
    switch (GetParam().failure) {
    case DescriptorFailure::Refused:
        s.descriptorUrl = LoopbackHttpServer::closedPortUrl(QStringLiteral("/kelvrik.inf"));
        break;
    case DescriptorFailure::NotFound:
        // This path has no script, so the server answers 404.
        s.descriptorUrl = m_server.url(QStringLiteral("/other.inf"));
        break;
    case DescriptorFailure::ServerError:
        reply.status = 500;
        break;
    case DescriptorFailure::Silent:
        reply.silent = true;
        break;
    case DescriptorFailure::NoAddress:
        s.descriptorUrl = QUrl();
        break;
    }
    // Set after the switch, because the server stores its own copy and would miss later changes to
    // `reply`. Where the address was changed above, this script simply goes unused.
    m_server.setReply("/kelvrik.inf", reply);

    SelfUpdater updater(s);
    int offers = 0;
    QElapsedTimer clock;
    clock.start();
    const SelfUpdater::Result result =
        updater.doUpdate(kOwnVersion, {}, [&offers](const QString&, const QString&, SelfUpdater&) {
            ++offers;
            // Accepting makes an unwanted offer show twice: in the counter, and in a result of
            // Started.
            return SelfUpdater::kOfferAccepted;
        });
    EXPECT_EQ(result, SelfUpdater::NotChecked);
    EXPECT_EQ(offers, 0);
    EXPECT_LT(clock.elapsed(), 3000);
}

const FailureCase failureCases[] = {
    {"ConnectionRefused", DescriptorFailure::Refused},
    {"NotFound", DescriptorFailure::NotFound},
    {"ServerError", DescriptorFailure::ServerError},
    {"NoAnswerInTime", DescriptorFailure::Silent},
    {"NoAddress", DescriptorFailure::NoAddress},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, DescriptorUnavailable, ::testing::ValuesIn(failureCases),
                         RowName());

// ---- Download, verification, extraction, start ----

TEST_F(SelfUpdaterTest, SignedArchiveIsExtractedAndStarted) {
    // Leftovers of an earlier update are replaced.
    ASSERT_TRUE(writeAll(archivePath(), "stale archive"));
    ASSERT_TRUE(writeAll(programPath(), "stale program"));
    ScriptedReply inParts;
    // Several parts give several progress reports, so the order check below has something to
    // compare.
    inParts.parts = 3;
    inParts.pauseMs = 40;
    const QByteArray archive =
        serveSigned({{QString::fromLatin1(kEntry), kProgram}, {"readme.txt", "notes"}}, inParts);
    ASSERT_FALSE(archive.isEmpty());

    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Started);

    EXPECT_TRUE(m_run.result);
    EXPECT_EQ(m_started.calls, 1);
    EXPECT_EQ(m_started.program, programPath());
    EXPECT_EQ(m_started.arguments, QStringList({"setup", kInstalled}));
    EXPECT_EQ(m_started.content, kProgram);
    EXPECT_TRUE(m_started.executable);
    // After a successful start the archive stays in the folder, byte for byte as served.
    EXPECT_EQ(readAll(archivePath()), archive);
    ASSERT_FALSE(m_run.progress.isEmpty());
    EXPECT_EQ(m_run.progress.back(), 100);
    // Equal neighbours are allowed: two blocks may round to the same percentage.
    EXPECT_TRUE(std::is_sorted(m_run.progress.begin(), m_run.progress.end()));
    // Called once at the end, as always.
    EXPECT_EQ(m_run.failures, 1);
    // The cancel question is asked once per report, so a stop can take effect at each block.
    EXPECT_EQ(m_run.cancelQuestions, m_run.progress.size());
}

// States of the signature in the descriptor. Apart from `Good`, each must lead to refusal.
enum class Signature { Good, OfOtherBytes, Missing, NotBase64, Truncated };
enum class Key { Right, None, Other, Truncated };

struct RejectedCase {
    const char* name;
    Signature signature;
    Key key;
};

class RejectedArchive : public SelfUpdaterTest,
                        public ::testing::WithParamInterface<RejectedCase> {};

// One side is spoiled per row, the signature or the key, while the other stays right. The archive
// itself is sound, and it must still vanish from the folder.
TEST_P(RejectedArchive, IsDeletedAndNothingRuns) {
    const RejectedCase& c = GetParam();
    const QByteArray archive = UpdateArchive::zipOf({{QString::fromLatin1(kEntry), kProgram}});
    ASSERT_FALSE(archive.isEmpty());
    const QByteArray good = UpdateArchive::signatureOf(archive, m_keys.secretKey);
    QByteArray signature;
    switch (c.signature) {
    case Signature::Good:
        signature = good;
        break;
    case Signature::OfOtherBytes:
        // Made with the right key but for a text one byte longer, so the signature is well formed
        // and simply does not match.
        signature = UpdateArchive::signatureOf(archive + "x", m_keys.secretKey);
        break;
    case Signature::Missing:
        break;
    case Signature::NotBase64:
        signature = "not*base64!";
        break;
    case Signature::Truncated:
        // Cut after decoding and then encoded again, so the text stays proper Base64 and only the
        // length is wrong.
        signature = QByteArray::fromBase64(good).left(63).toBase64();
        break;
    }
    serve(archive, signature);

    SelfUpdater::Settings s = settings();
    switch (c.key) {
    case Key::Right:
        break;
    case Key::None:
        // Having no key means refusal, not an update without verification.
        s.publicKey.clear();
        break;
    case Key::Other:
        // The key has the right length but comes from a second pair, so only the comparison itself
        // can fail.
        s.publicKey = UpdateArchive::makeKeys().publicKey;
        break;
    case Key::Truncated:
        // One byte less: 31 in place of 32.
        s.publicKey.chop(1);
        break;
    }

    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(s);
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Failed);
    EXPECT_FALSE(m_run.result);
    // The whole archive arrived before it was refused.
    ASSERT_FALSE(m_run.progress.isEmpty());
    // A last report of 100 rules out a broken download as the cause of the failure.
    EXPECT_EQ(m_run.progress.back(), 100);
    EXPECT_FALSE(QFileInfo::exists(archivePath()));
    // Extraction comes after verification, so a refused archive leaves no program file behind.
    EXPECT_FALSE(QFileInfo::exists(programPath()));
    EXPECT_EQ(m_started.calls, 0);
    EXPECT_EQ(m_run.failures, 1);
}

const RejectedCase rejectedCases[] = {
    {"SignatureOfOtherBytes", Signature::OfOtherBytes, Key::Right},
    {"NoSignature", Signature::Missing, Key::Right},
    {"SignatureNotBase64", Signature::NotBase64, Key::Right},
    {"SignatureTooShort", Signature::Truncated, Key::Right},
    {"NoKeySet", Signature::Good, Key::None},
    {"SignedWithAnotherKey", Signature::Good, Key::Other},
    {"KeyTooShort", Signature::Good, Key::Truncated},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, RejectedArchive, ::testing::ValuesIn(rejectedCases),
                         RowName());

// The new program is started only with all its modules beside it, never with older ones.
struct ModulesCase {
    const char* name;
    QString missing; // the module the archive lacks; empty: none
    SelfUpdater::Result result;
};

class UpdateModules : public SelfUpdaterTest, public ::testing::WithParamInterface<ModulesCase> {};

// Builds the archive by hand, since `serveSigned` would put the missing module back.
TEST_P(UpdateModules, AreTakenOutBesideTheProgramOrNothingStarts) {
    const ModulesCase& c = GetParam();
    QList<Entry> entries{{QString::fromLatin1(kEntry), kProgram}};
    for (const Entry& module : UpdateArchive::moduleEntries(ModuleLoader::moduleFiles())) {
        if (module.first != c.missing)
            entries.append(module);
    }
    const QByteArray archive = UpdateArchive::zipOf(entries);
    // The signature covers the incomplete archive, so it is valid and the refusal can only come
    // from the missing module.
    serve(archive, UpdateArchive::signatureOf(archive, m_keys.secretKey));
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), c.result);
    EXPECT_EQ(m_started.calls, c.result == SelfUpdater::Started ? 1 : 0);
    // What a refused update leaves of its modules is not checked; only that nothing was started.
    if (c.result != SelfUpdater::Started)
        return;
    // The modules must land in the same folder as the program, each with the content that was
    // packed for it.
    for (const QString& module : ModuleLoader::moduleFiles())
        EXPECT_EQ(readAll(m_temp.filePath(module)), "module " + module.toUtf8())
            << module.toStdString();
}

// A name here must match an entry of ModuleLoader::moduleFiles(). With a name that is not in that
// list nothing would be left out, and the row would end as Started.
const ModulesCase modulesCases[] = {
    {"AllModules", QString(), SelfUpdater::Started},
    {"WithoutTheWindow", QStringLiteral("kelvrik-window.so"), SelfUpdater::Failed},
    {"WithoutPoppler", QStringLiteral("kelvrik-poppler.so"), SelfUpdater::Failed},
    {"WithoutThePictures", QStringLiteral("kelvrik-pictures.so"), SelfUpdater::Failed},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, UpdateModules, ::testing::ValuesIn(modulesCases), RowName());

// Signature and modules are in order; only the entry named in the settings is missing. Another
// executable in the archive must not be taken in its place.
TEST_F(SelfUpdaterTest, ArchiveWithoutTheProgramStartsNothing) {
    serveSigned({{"kelvrik-other", kProgram}, {"readme.txt", "notes"}});
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Failed);
    EXPECT_FALSE(m_run.result);
    EXPECT_EQ(m_started.calls, 0);
    EXPECT_FALSE(QFileInfo::exists(programPath()));
    // Just the closing call: the download itself succeeded.
    EXPECT_EQ(m_run.failures, 1);
}

TEST_F(SelfUpdaterTest, WithoutContentLengthFirstReportIsHundred) {
    ScriptedReply noLength;
    // The total is then unknown and reported as -1, for which percentOf gives 100. So each block
    // reports 100, the first one included.
    noLength.contentLength = false;
    noLength.parts = 3;
    noLength.pauseMs = 60;
    serveSigned({{QString::fromLatin1(kEntry), kProgram}}, noLength);
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Started);
    ASSERT_FALSE(m_run.progress.isEmpty());
    EXPECT_EQ(m_run.progress.front(), 100);
    EXPECT_EQ(m_run.progress.count(100), m_run.progress.size());
}

TEST_F(SelfUpdaterTest, WithContentLengthPercentagesRise) {
    ScriptedReply inParts;
    // A quarter of the archive comes first, so the first report lies near 25. Blocks may run
    // together on the way, which is why only two reports are demanded and not four.
    inParts.parts = 4;
    inParts.pauseMs = 80;
    serveSigned({{QString::fromLatin1(kEntry), kProgram}}, inParts);
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Started);
    ASSERT_GE(m_run.progress.size(), 2);
    EXPECT_LT(m_run.progress.front(), 100);
    EXPECT_GT(m_run.progress.front(), 0);
    EXPECT_EQ(m_run.progress.back(), 100);
}

TEST_F(SelfUpdaterTest, CancelledDownloadDeletesThePartialArchive) {
    ScriptedReply slow;
    slow.parts = 4;
    // Long enough for the first question to be asked while three quarters of the archive are still
    // to come.
    slow.pauseMs = 150;
    serveSigned({{QString::fromLatin1(kEntry), kProgram}}, slow);
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater, 1), SelfUpdater::Failed);
    EXPECT_FALSE(m_run.result);
    // Once the answer is "stop", no further question and no further report may follow.
    EXPECT_EQ(m_run.cancelQuestions, 1);
    ASSERT_EQ(m_run.progress.size(), 1);
    EXPECT_LT(m_run.progress.front(), 100);
    // The part already written is removed, so no cut-off archive is left lying in the folder.
    EXPECT_FALSE(QFileInfo::exists(archivePath()));
    EXPECT_FALSE(QFileInfo::exists(programPath()));
    EXPECT_EQ(m_started.calls, 0);
    // A stop is no failure of its own: only the closing call.
    EXPECT_EQ(m_run.failures, 1);
}

TEST_F(SelfUpdaterTest, MissingArchiveReportsFailure) {
    // Only the descriptor is scripted, so the archive's address gives 404. The missing signature
    // plays no part, because the run ends before verification.
    serveDescriptor("version=9.0\n");
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Failed);
    // The text of the 404 answer must not count as progress.
    EXPECT_TRUE(m_run.progress.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(archivePath()));
    EXPECT_EQ(m_started.calls, 0);
    // The broken download, then the closing call.
    EXPECT_EQ(m_run.failures, 2);
}

TEST_F(SelfUpdaterTest, TargetThatCannotBeRemovedReportsFailure) {
    // A folder that is not empty stands where the archive should go. It can be neither removed as
    // a file nor opened for writing, so both steps fail.
    ASSERT_TRUE(QDir(m_temp.path()).mkpath(QStringLiteral("Kelvrik.zip/inside")));
    serveSigned({{QString::fromLatin1(kEntry), kProgram}});
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(settings());
    EXPECT_EQ(updateNow(*updater), SelfUpdater::Failed);
    // Not removable, not writable, and the closing call.
    EXPECT_EQ(m_run.failures, 3);
    EXPECT_EQ(m_started.calls, 0);
    // The obstacle is left as it was, not cleared away with its content.
    EXPECT_TRUE(QFileInfo(archivePath()).isDir());
}

// Sets an environment variable for as long as it lives.
class ScopedEnvironment {
public:
    // The old state is read in the initialisers, which run before the body overwrites the
    // variable.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // An unset variable and an empty one differ for the programs that read it, so the former
        // is removed again and not set to nothing.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, perhaps after someone else had changed it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST_F(SelfUpdaterTest, WithoutTempFolderTheFilesGoToAPrivateFolder) {
    serveSigned({{QString::fromLatin1(kEntry), kProgram}});
    SelfUpdater::Settings s = settings();
    // Makes the updater create a folder of its own below the system's temporary folder.
    s.tempFolder.clear();
    const std::unique_ptr<SelfUpdater> updater = recordingUpdater(s);
    {
        // Points the system's temporary folder at the fixture's, so the new folder is deleted with
        // it. The variable is needed only during the update and is restored before the checks.
        const ScopedEnvironment temp("TMPDIR", QFile::encodeName(m_temp.path()));
        EXPECT_EQ(updateNow(*updater), SelfUpdater::Started);
    }
    ASSERT_EQ(m_started.calls, 1);
    // The folder's name is not known beforehand, so the paths come from the recorded start.
    const QFileInfo program(m_started.program);
    const QFileInfo folder(program.absolutePath());
    EXPECT_EQ(program.fileName(), QString::fromLatin1(kEntry));
    // Compared in canonical form, because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(folder.absolutePath()).canonicalFilePath(),
              QFileInfo(m_temp.path()).canonicalFilePath());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("kelvrik-update-")))
        << folder.fileName().toStdString();
    const QFileDevice::Permissions others = QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // No other user may read or write there; otherwise the program could be exchanged between
    // verification and start.
    EXPECT_EQ(folder.permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.filePath()).filePath(QStringLiteral("Kelvrik.zip"))));
}

TEST_F(SelfUpdaterTest, DefaultStartRunsTheProgramWithSetupArguments) {
    // Otherwise the start would go through pkexec and ask for a password.
    if (!SelfUpdater::mayReplace(QCoreApplication::applicationFilePath()))
        GTEST_SKIP() << "this test program's file is not writable for this user";
    const QString marker = m_temp.filePath(QStringLiteral("started.txt"));
    serveSigned({{QString::fromLatin1(kEntry), UpdateArchive::markerScript(marker)}});
    // Built directly and not with `recordingUpdater`, so the updater's own start step launches a
    // real process.
    SelfUpdater updater(settings());
    EXPECT_EQ(updateNow(updater), SelfUpdater::Started);
    // The program runs on its own after doUpdate returns, so its output may come later. The
    // expected text has one argument per line: the mode, then the installed program.
    EXPECT_TRUE(waitForContent(marker, "setup\n" + kInstalled.toUtf8() + "\n"))
        << readAll(marker).toStdString();
}

// ---- Pieces ----

struct ExtractCase {
    const char* name;
    QList<Entry> entries; // none: the archive file is not a zip archive
    QString entryName;
    QByteArray expected; // empty: nothing comes out
};

class ExtractSetup : public ::testing::TestWithParam<ExtractCase> {};

// Calls the static helper directly, with no server or signature involved. The output name is the
// entry's file name, beside the archive.
TEST_P(ExtractSetup, CopiesOnlyTheNamedEntry) {
    const ExtractCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString archive = folder.filePath(QStringLiteral("Kelvrik.zip"));
    ASSERT_TRUE(writeAll(archive, c.entries.isEmpty() ? QByteArray("PK not really")
                                                      : UpdateArchive::zipOf(c.entries)));
    // An older extracted program never survives.
    const QString output = folder.filePath(QFileInfo(c.entryName).fileName());
    // Written for every row, so where nothing is expected the check also shows that the old file
    // was removed.
    ASSERT_TRUE(writeAll(output, "older program"));

    const QString extracted = SelfUpdater::extractSetupFromArchive(archive, c.entryName);
    if (c.expected.isEmpty()) {
        EXPECT_EQ(extracted, QString());
        EXPECT_FALSE(QFileInfo::exists(output));
    } else {
        EXPECT_EQ(extracted, output);
        EXPECT_EQ(readAll(output), c.expected);
        EXPECT_TRUE(ownerMayExecute(output));
    }
}

// The entry name must match in full: other letter case or a leading folder makes it another name.
// An empty entry counts as a failure, so no program of zero bytes is left to start.
const ExtractCase extractCases[] = {
    {"EntryCopied", {{"kelvrik", kProgram}, {"readme.txt", "notes"}}, "kelvrik", kProgram},
    {"WindowsName", {{"Kelvrik.exe", "MZ program"}}, "Kelvrik.exe", "MZ program"},
    {"EntryMissing", {{"readme.txt", "notes"}}, "kelvrik", ""},
    {"LetterCaseCounts", {{"Kelvrik", kProgram}}, "kelvrik", ""},
    {"EntryInFolderIsAnotherName", {{"bin/kelvrik", kProgram}}, "kelvrik", ""},
    {"EmptyEntry", {{"kelvrik", ""}}, "kelvrik", ""},
    {"NotAnArchive", {}, "kelvrik", ""},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, ExtractSetup, ::testing::ValuesIn(extractCases), RowName());

TEST(SelfUpdater, ExtractFromMissingArchiveGivesNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(SelfUpdater::extractSetupFromArchive(folder.filePath("none.zip"), "kelvrik"),
              QString());
    // No empty output file may be created when the archive cannot be opened.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("kelvrik")));
}

struct PercentCase {
    const char* name;
    qint64 received;
    qint64 total;
    int percent;
};

class Percent : public ::testing::TestWithParam<PercentCase> {};

// The helper needs no updater, so the arithmetic can be checked without a download.
TEST_P(Percent, OfAnnouncedLength) {
    EXPECT_EQ(SelfUpdater::percentOf(GetParam().received, GetParam().total), GetParam().percent);
}

// Rounds to the nearest whole number: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and gives 67.
// More than announced is held at 100, and a total of 0 or -1 gives 100 without a division. The
// last row needs 64-bit values, since 3,000,000,000 does not fit into a signed 32-bit integer.
const PercentCase percentCases[] = {
    {"NothingYet", 0, 100, 0},
    {"Quarter", 50, 200, 25},
    {"RoundedDown", 1, 3, 33},
    {"RoundedUp", 2, 3, 67},
    {"JustBelowTheEnd", 994, 1000, 99},
    {"Complete", 200, 200, 100},
    {"MoreThanAnnounced", 300, 200, 100},
    {"NoLengthAnnounced", 5, -1, 100},
    {"ZeroLengthAnnounced", 5, 0, 100},
    {"BeyondFourGigabytes", 3'000'000'000LL, 6'000'000'000LL, 50},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, Percent, ::testing::ValuesIn(percentCases), RowName());

struct SettingsCase {
    const char* name;
    QString server;
    QString descriptor;
    QString archive;
};

class ServerSettings : public ::testing::TestWithParam<SettingsCase> {};

// The product name is put in lower case for the files on the server but kept as given for the
// local archive.
TEST_P(ServerSettings, NameFilesAfterTheProduct) {
    const SelfUpdater::Settings s =
        SelfUpdater::settingsFor(QUrl(GetParam().server), QStringLiteral("Kelvrik"),
                                 QUrl(QStringLiteral("https://example.com/kelvrik/")), "key");
    EXPECT_EQ(s.descriptorUrl.toString(), GetParam().descriptor);
    EXPECT_EQ(s.archiveUrl.toString(), GetParam().archive);
    EXPECT_EQ(s.archiveName, QStringLiteral("Kelvrik.zip"));
    EXPECT_EQ(s.downloadPage.toString(), QStringLiteral("https://example.com/kelvrik/"));
    // The key is passed through as it is; its length is not checked at this point.
    EXPECT_EQ(s.publicKey, QByteArray("key"));
}

// The first two rows must give the same addresses: a missing slash at the end is added, so the
// last folder is not replaced by the file name. An address without a path gets one too.
const SettingsCase settingsCases[] = {
    {"FolderWithSlash", "https://example.com/update/", "https://example.com/update/kelvrik.inf",
     "https://example.com/update/kelvrik.zip"},
    {"FolderWithoutSlash", "https://example.com/update", "https://example.com/update/kelvrik.inf",
     "https://example.com/update/kelvrik.zip"},
    {"ServerRoot", "http://127.0.0.1:8080", "http://127.0.0.1:8080/kelvrik.inf",
     "http://127.0.0.1:8080/kelvrik.zip"},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, ServerSettings, ::testing::ValuesIn(settingsCases),
                         RowName());

// A mistyped build option would otherwise only show when an update is refused. Empty addresses
// are allowed: they leave the update check and the report off.
TEST(SelfUpdater, BuildDefaultsAreUsable) {
    // fromBase64 skips characters it does not know, so a mistyped key is noticed by its length.
    const QByteArray key = QByteArray::fromBase64(kUpdatePublicKey);
    EXPECT_TRUE(key.isEmpty() || key.size() == 32) << kUpdatePublicKey;
    if (*kUpdateServer) {
        const SelfUpdater::Settings s = SelfUpdater::settingsFor(
            QUrl(QString::fromUtf8(kUpdateServer)), QStringLiteral("Kelvrik"), QUrl(), key);
        // An address without a scheme, such as "example.com/update", is valid to QUrl but
        // relative, so both questions are needed.
        EXPECT_TRUE(s.descriptorUrl.isValid() && !s.descriptorUrl.isRelative()) << kUpdateServer;
        EXPECT_TRUE(s.descriptorUrl.toString().endsWith(QStringLiteral("/kelvrik.inf")));
    }
    if (*kInstallReportAddress) {
        const QUrl report(QString::fromUtf8(kInstallReportAddress));
        EXPECT_TRUE(report.isValid() && !report.isRelative()) << kInstallReportAddress;
    }
}

TEST(SelfUpdater, SetupArgumentsAreTheModeAndTheProgram) {
    // The path contains a space and must stay one argument, without quotes or splitting.
    EXPECT_EQ(SelfUpdater::setupArguments(QStringLiteral("/home/me/Kelvrik Apps/kelvrik")),
              QStringList({"setup", "/home/me/Kelvrik Apps/kelvrik"}));
}

} // namespace

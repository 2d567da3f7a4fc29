/*
 * Checks a server for a newer version and, when the offer is accepted, downloads, verifies,
 * unpacks and starts it. doUpdate() stores the setup arguments and the descriptor before it shows
 * the offer, because proceed(), called from within the offer, needs both: the descriptor's
 * signature to check the archive and the arguments to start the program. fetchAndStart() runs the
 * steps in a fixed order and gives up at the first of download, signature, extraction or start
 * that fails. The files of an update lie together in one folder, the program and its modules
 * beside the archive.
 */
#include "self_updater.h"

#include "http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sodium.h>
#include <zip.h>

#include <memory>
#include <utility>

namespace kelvrik {

namespace {

constexpr qint64 kCopyBlockSize = 64 * 1024;

// Callers may leave the callback out; calling an empty std::function would throw.
void call(const SelfUpdater::Failure& failure) {
    if (failure)
        failure();
}

// The archive is only read, so there are no changes to save and discarding it is enough to free
// it.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipEntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// Copies the entry into `out`; false when the archive, the entry or a block could not be read.
bool copyEntry(const QString& archivePath, const QString& entryName, QIODevice& out) {
    // On false, part of the entry may already be in `out`, so the caller has to throw that away.
    int error = 0;
    const std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    // The entry is declared after the archive so that it is closed first.
    const std::unique_ptr<zip_file_t, ZipEntryCloser> entry(
        zip_fopen(archive.get(), entryName.toUtf8().constData(), 0));
    if (!entry)
        return false;
    QByteArray block(kCopyBlockSize, Qt::Uninitialized);
    for (;;) {
        // zip_fread() gives the number of bytes read, 0 at the end of the entry and a negative
        // value on an error. Only the bytes read are written, as the rest of the block is
        // uninitialized.
        const zip_int64_t read =
            zip_fread(entry.get(), block.data(), static_cast<zip_uint64_t>(block.size()));
        if (read == 0)
            return true;
        if (read < 0 || out.write(block.constData(), read) != read)
            return false;
    }
}

// resolved() replaces whatever follows the last slash. With the path "/updates", "kelvrik.inf"
// would become "/kelvrik.inf"; with "/updates/" it becomes "/updates/kelvrik.inf".
QUrl folderUrl(const QUrl& server) {
    QUrl folder = server;
    if (!folder.path().endsWith(u'/'))
        folder.setPath(folder.path() + u'/');
    return folder;
}

} // namespace

SelfUpdater::Settings SelfUpdater::settingsFor(const QUrl& server, const QString& productName,
                                               const QUrl& downloadPage,
                                               const QByteArray& publicKey) {
    const QUrl folder = folderUrl(server);
    const QString name = productName.toLower();
    Settings settings;
    settings.descriptorUrl = folder.resolved(QUrl(name + QStringLiteral(".inf")));
    settings.archiveUrl = folder.resolved(QUrl(name + QStringLiteral(".zip")));
    settings.downloadPage = downloadPage;
    settings.publicKey = publicKey;
    return settings;
}

// The path of the running program is looked up when the new one is started, not when the updater
// is made.
SelfUpdater::SelfUpdater(Settings settings)
    : m_settings(std::move(settings)),
      m_startProgram([](const QString& program, const QStringList& arguments) {
          return startElevatedIfNeeded(program, arguments, QCoreApplication::applicationFilePath());
      }) {}

// With an empty function, proceed() still downloads and checks the archive but then returns false.
void SelfUpdater::setStartProgram(StartProgram startProgram) {
    m_startProgram = std::move(startProgram);
}

// A configured folder is used as it stands. Otherwise each call makes another folder, so proceed()
// asks once and passes the path on. "Kelvrik.zip" leads to a name like "kelvrik-update-" followed
// by six random characters.
QString SelfUpdater::workFolder() const {
    if (!m_settings.tempFolder.isEmpty())
        return m_settings.tempFolder;
    // The update's files stay for the new program to run from.
    QTemporaryDir folder(
        QDir(QDir::tempPath())
            .filePath(QFileInfo(m_settings.archiveName).completeBaseName().toLower() +
                      QStringLiteral("-update-XXXXXX")));
    folder.setAutoRemove(false);
    return folder.isValid() ? folder.path() : QString();
}

// By default the archive must hold an entry named like the running file, so a renamed program
// needs the setting.
QString SelfUpdater::programEntryName() const {
    if (!m_settings.programEntryName.isEmpty())
        return m_settings.programEntryName;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

SelfUpdater::Result SelfUpdater::doUpdate(const QString& ownVersion,
                                          const QStringList& setupArguments,
                                          const ShowOffer& showOffer) {
    m_setupArguments = setupArguments;
    // Cleared first, so that a failed check does not leave the descriptor of an earlier one
    // behind.
    m_descriptor = UpdateDescriptor();
    const HttpClient::Reply reply =
        HttpClient::get(m_settings.descriptorUrl, m_settings.readTimeoutMs);
    if (!reply.success)
        return NotChecked;
    m_descriptor = UpdateDescriptor::parse(reply.body);
    if (!isNewerVersion(m_descriptor.version, ownVersion))
        return UpToDate;
    if (!showOffer)
        return NotChecked;
    // The result follows the code the offer ended with; what proceed() returned is not looked at
    // here, so the offer has to translate it.
    switch (showOffer(m_descriptor.version, m_descriptor.description, *this)) {
    case kOfferAccepted:
        return Started;
    case kOfferAborted:
        return Failed;
    default:
        return NotChecked;
    }
}

// A broken download calls `failure` in downloadArchive() and again at the end, while a cancelled
// download or a wrong signature adds no call of its own to the last one.
bool SelfUpdater::proceed(const Progress& progress, const Cancel& cancel, const Failure& failure) {
    const QString folder = workFolder();
    bool started = false;
    if (folder.isEmpty())
        call(failure);
    else
        started =
            fetchAndStart(QDir(folder).filePath(m_settings.archiveName), progress, cancel, failure);
    // Always the last call: the caller tells success from the result.
    call(failure);
    return started;
}

bool SelfUpdater::fetchAndStart(const QString& target, const Progress& progress,
                                const Cancel& cancel, const Failure& failure) {
    if (QFileInfo::exists(target) && !QFile::remove(target))
        call(failure);
    if (!downloadArchive(target, progress, cancel, failure))
        return false;
    // Comes before anything is unpacked, so no entry of an unsigned archive reaches the disk as a
    // file of its own.
    if (!verifyArchive(target)) {
        // Never run what the maker did not sign.
        QFile::remove(target);
        return false;
    }
    const QString program = extractSetupFromArchive(target, programEntryName());
    if (program.isEmpty() || !QFileInfo::exists(program) || !m_startProgram)
        return false;
    // The new program must not meet the old modules: without all of its own it is not started.
    for (const QString& module : m_settings.moduleEntryNames) {
        // An empty module counts as missing too, since extraction returns a path only for a file
        // with content.
        if (extractSetupFromArchive(target, module).isEmpty())
            return false;
    }
    return m_startProgram(program, m_setupArguments);
}

bool SelfUpdater::downloadArchive(const QString& target, const Progress& progress,
                                  const Cancel& cancel, const Failure& failure) const {
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        call(failure);
        return false;
    }
    const HttpClient::Download download = HttpClient::getToDevice(
        m_settings.archiveUrl, file,
        [&progress](qint64 received, qint64 total) {
            if (progress)
                progress(percentOf(received, total));
        },
        [&cancel] { return cancel && cancel(); }, m_settings.readTimeoutMs);
    // QFile buffers its writes, so a full disk may show only here, after each block seemed to be
    // written.
    const bool flushed = file.flush();
    file.close();

    if (download.end == HttpClient::DownloadEnd::Completed && flushed)
        return true;
    // Stopping was the user's own wish and is not reported as a failure; the partial file goes in
    // both cases.
    if (download.end != HttpClient::DownloadEnd::Stopped)
        call(failure);
    file.remove();
    return false;
}

bool SelfUpdater::verifyArchive(const QString& target) const {
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The signature covers the archive as a whole, so all of it is read into memory.
    return hasValidSignature(file.readAll(), m_descriptor.signature, m_settings.publicKey);
}

bool SelfUpdater::hasValidSignature(const QByteArray& bytes, const QString& signatureBase64,
                                    const QByteArray& publicKey) {
    // sodium_init() returns 1 when it has already run, so only a negative value is a failure. The
    // lengths of key and signature must be checked here, because libsodium gets bare pointers and
    // reads a fixed number of bytes from each.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // Blanks and line ends around the text are allowed, but a foreign character within it makes
    // decoding fail instead of being skipped.
    const QByteArray::FromBase64Result signature = QByteArray::fromBase64Encoding(
        signatureBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
               reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long long>(bytes.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

// Adding `total` before dividing by twice `total` adds the half needed for rounding: 1 of 8 gives
// 208 / 16 = 13, and 1 of 3 gives 203 / 6 = 33. 199 of 200 already gives 100, so 100 does not
// prove that the download is complete.
int SelfUpdater::percentOf(qint64 received, qint64 total) {
    if (total <= 0 || received >= total)
        return 100;
    // Rounded to the nearest whole percent, halves up.
    return static_cast<int>((received * 200 + total) / (2 * total));
}

QString SelfUpdater::extractSetupFromArchive(const QString& archive, const QString& entryName) {
    // Folders within the archive are dropped: "bin/tool" is looked up under its full name but
    // written as "tool" beside the archive. A name ending in a slash leaves nothing and is
    // refused.
    const QString name = QFileInfo(entryName).fileName();
    if (name.isEmpty())
        return {};
    const QString output = QFileInfo(archive).absolutePath() + u'/' + name;
    QFile::remove(output);
    QFile out(output);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A half-read program must never run: an entry that breaks off leaves nothing.
        if (!copyEntry(archive, entryName, out))
            out.resize(0);
        out.close();
    }
    QFile::setPermissions(output, QFile::permissions(output) | QFileDevice::ReadOwner |
                                      QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The size decides the result: an entry that is missing, broken off or empty leaves a file of
    // 0 bytes, which is removed.
    if (QFileInfo(output).size() > 0)
        return output;
    QFile::remove(output);
    return {};
}

} // namespace kelvrik

#pragma once

#include "module_loader.h"
#include "update_descriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kelvrik {

// Replaces the program with a newer version. doUpdate() fetches the descriptor and, when it
// offers a newer version, lets the caller show the offer; the offer's "Update Now" runs
// proceed(): the archive is downloaded into the temporary folder, its signature checked, the new
// program taken out of it and started in "setup" mode. That program then calls copyMe() to copy
// itself over the installed file and startMe() to start the installed file.
class SelfUpdater {
public:
    struct Settings {
        QUrl descriptorUrl;
        QUrl archiveUrl;
        QString archiveName = QStringLiteral("Kelvrik.zip");
        QUrl downloadPage;
        // The raw 32-byte Ed25519 key whose signature the archive must carry.
        QByteArray publicKey;
        // Where the archive and the new program go. Empty: a new folder that only this user may
        // write, inside the user's temporary folder, so that nobody can swap the archive or the
        // program between the signature check and the start.
        QString tempFolder;
        // The archive entry holding the new program; empty: the running program's file name.
        QString programEntryName;
        // The archive entries holding the new program's modules, all required; they are taken
        // out beside the program.
        QStringList moduleEntryNames = ModuleLoader::moduleFiles();
        int readTimeoutMs = 15000;
    };

    // "<server>/<product in lower case>.inf" and ".zip"; the other fields keep their defaults.
    static Settings settingsFor(const QUrl& server, const QString& productName,
                                const QUrl& downloadPage, const QByteArray& publicKey);

    enum Result : quint16 { UpToDate = 0, Started = 1, Failed = 2, NotChecked = 3 };

    // What an offer may end with (the first is the value of QDialog::Accepted); anything else
    // counts as "Later".
    static constexpr int kOfferAccepted = 1;
    static constexpr int kOfferAborted = 11;

    // Shows the offer of `version` and answers how it ended.
    using ShowOffer = std::function<int(const QString& version, const QString& description,
                                        SelfUpdater& updater)>;
    using Progress = std::function<void(int percent)>;
    // True stops the running download.
    using Cancel = std::function<bool()>;
    using Failure = std::function<void()>;
    // Starts the new program with the setup arguments; true when it runs.
    using StartProgram = std::function<bool(const QString& program, const QStringList& arguments)>;
    using CopyFile = std::function<bool(const QString& from, const QString& to)>;

    explicit SelfUpdater(Settings settings);

    const Settings& settings() const { return m_settings; }
    // The descriptor of the last doUpdate().
    const UpdateDescriptor& descriptor() const { return m_descriptor; }
    // Replaces the start of the new program (default: startElevatedIfNeeded() for the running
    // program).
    void setStartProgram(StartProgram startProgram);

    Result doUpdate(const QString& ownVersion, const QStringList& setupArguments,
                    const ShowOffer& showOffer);

    // Downloads, verifies, extracts and starts the new program; true when it was started. The
    // failure callback is called when the download breaks, and always once at the end.
    bool proceed(const Progress& progress, const Cancel& cancel, const Failure& failure);

    // Whether `signatureBase64` is a valid Ed25519 signature of `bytes` under `publicKey`.
    static bool hasValidSignature(const QByteArray& bytes, const QString& signatureBase64,
                                  const QByteArray& publicKey);

    // The download's percentage: received × 100 / total, rounded; 100 without a length or when
    // more than announced arrived.
    static int percentOf(qint64 received, qint64 total);

    // Copies the entry `entryName` of `archive` into the archive's folder under the same name
    // (replacing an older file) and makes it executable for its owner. The path when a non-empty
    // file came out, else empty.
    static QString extractSetupFromArchive(const QString& archive, const QString& entryName);

    // "kelvrik" → "kelvrik_previous", "Kelvrik.exe" → "Kelvrik_previous.exe".
    static QString previousName(const QString& path);
    // Whether this process may replace `path`: the file exists and both it and its folder are
    // writable.
    static bool mayReplace(const QString& path);
    // Copies `from` over `to` through a temporary file beside `to` that is then renamed over it,
    // so a running program can be replaced; the copy is executable when either file was.
    static bool copyReplacing(const QString& from, const QString& to);
    // Copies `source` over the installed `dest`, keeping the old file as its "_previous" copy;
    // the modules beside `source` go first, likewise, where the installed program finds its
    // modules (ModuleLoader::moduleFolder). False at once when this process may not replace
    // dest; otherwise up to `attempts` tries, each after `pauseMs`, until one succeeds. A failed
    // try puts back the previous copies of what it replaced.
    static bool copyMe(const QString& source, const QString& dest, int attempts = 4,
                       int pauseMs = 1000, const CopyFile& copyFile = &SelfUpdater::copyReplacing);
    // Whether every module lies beside `program`. An updater of a version without modules takes
    // only the program out of the archive: installing that program alone would leave one that
    // cannot open its window, so the last step of the update is not taken then.
    static bool hasModulesBeside(const QString& program);
    // After `pauseMs`, starts `location` on its own when the file exists; true when it started.
    static bool startMe(const QString& location, int pauseMs = 500);
    // The command that starts `program`: itself when this process may replace the installed
    // program, otherwise through pkexec, which asks for the right to.
    static QStringList startCommand(const QString& program, const QStringList& arguments,
                                    bool mayReplaceInstalled);
    // Starts startCommand(...) for `installedProgram` detached; true when it started.
    static bool startElevatedIfNeeded(const QString& program, const QStringList& arguments,
                                      const QString& installedProgram);
    // The arguments of the new program: "setup" and the installed program's path.
    static QStringList setupArguments(const QString& runningProgram);

private:
    bool fetchAndStart(const QString& target, const Progress& progress, const Cancel& cancel,
                       const Failure& failure);
    bool downloadArchive(const QString& target, const Progress& progress, const Cancel& cancel,
                         const Failure& failure) const;
    bool verifyArchive(const QString& target) const;
    // The folder for this update's files; empty when no private folder could be made.
    QString workFolder() const;
    QString programEntryName() const;

    Settings m_settings;
    UpdateDescriptor m_descriptor;
    QStringList m_setupArguments;
    StartProgram m_startProgram;
};

} // namespace kelvrik

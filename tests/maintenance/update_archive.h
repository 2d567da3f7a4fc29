#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <sodium.h>
#include <zip.h>

// What the update tests serve: zip archives holding a program, signed like a real release.
namespace UpdateArchive {

struct SigningKeys {
    QByteArray publicKey;
    QByteArray secretKey;
};

inline SigningKeys makeKeys() {
    if (sodium_init() < 0)
        return {};
    SigningKeys keys;
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char*>(keys.secretKey.data()));
    return keys;
}

// Base64 of the detached signature of `bytes`.
inline QByteArray signatureOf(const QByteArray& bytes, const QByteArray& secretKey) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature.toBase64();
}

using Entry = QPair<QString, QByteArray>;

// The bytes of a zip archive holding `entries` (deflated); empty when libzip failed.
inline QByteArray zipOf(const QList<Entry>& entries) {
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(QStringLiteral("made.zip"));
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return {};
    for (const Entry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.second.constData(),
                                                 static_cast<zip_uint64_t>(entry.second.size()), 0);
        if (source == nullptr ||
            zip_file_add(archive, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    // The sources read the entries' bytes while the archive is written, here.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile made(path);
    return made.open(QIODevice::ReadOnly) ? made.readAll() : QByteArray();
}

// One entry per module of the program, each holding "module " and its name: what a release's
// archive carries beside the program.
inline QList<Entry> moduleEntries(const QStringList& moduleFiles) {
    QList<Entry> entries;
    for (const QString& module : moduleFiles)
        entries.append({module, "module " + module.toUtf8()});
    return entries;
}

// A shell script that writes its arguments, one a line, into `marker`.
inline QByteArray markerScript(const QString& marker) {
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(marker) + "'\n";
}

// A descriptor with the three names the program reads.
inline QByteArray descriptorText(const QByteArray& version, const QByteArray& description,
                                 const QByteArray& signature) {
    return "version=" + version + "\r\ndescription=" + description + "\r\nsignature=" + signature +
           "\r\n";
}

} // namespace UpdateArchive

#pragma once

#include <QByteArray>
#include <QString>

namespace kelvrik {

// The small text file on the update server that announces the newest version: "name=value"
// lines (CR LF or LF). Names are compared without regard to letter case and the value is
// everything after the first "="; other names are ignored and a missing name reads as empty.
struct UpdateDescriptor {
    QString version;
    QString description;
    // Base64 of the detached Ed25519 signature of the archive's bytes.
    QString signature;

    static UpdateDescriptor parse(const QString& text);
    // The server's bytes as UTF-8 text (a byte-order mark is dropped).
    static UpdateDescriptor parse(const QByteArray& bytes);
};

// Whether the offered version text is greater than the program's own, compared as plain text
// by UTF-16 code unit: "10.0" is not newer than "9.9", and an empty offer is never newer.
bool isNewerVersion(const QString& offered, const QString& own);

} // namespace kelvrik

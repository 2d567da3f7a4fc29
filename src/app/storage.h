#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace kelvrik {

// One INI settings file. Single values are keys of the section [main]; a list of texts keeps its
// item count under its key in [main] and the items as keys 0, 1, 2 ... of the section
// [main_<key>]. The file is UTF-8 text, values are written as they are (no quoting or escaping),
// and every write reaches the disk at once, through a temporary file renamed over the old one, so
// a failed write leaves the previous file whole.
//
// The file on disk is the reference: each operation first picks up changes that another writer
// made, so two stores on one file see each other's writes at once.
//
// Keys are matched without regard to ASCII case, like every INI reader does.
//
// While no file is assigned, writes do nothing and reads return their default.
class Storage {
public:
    Storage();
    ~Storage(); // writes out what a failed write left unsaved
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Writes out the file in use, then reads fileName (which need not exist yet: the first write
    // creates it). An empty name leaves the store without a file.
    void assignFile(const QString& fileName);
    QString fileName() const { return m_fileName; }

    QString readString(QStringView key, const QString& defaultValue = {}) const;
    // Line breaks become blanks and surrounding blanks are dropped: an INI line holds one value,
    // and the INI reader trims what surrounds it.
    void writeString(QStringView key, const QString& value);
    // The default when the key is missing or holds no decimal integer.
    int readInteger(QStringView key, int defaultValue) const;
    void writeInteger(QStringView key, int value);
    // Any non-zero integer reads as true; the default when missing or no integer.
    bool readBoolean(QStringView key, bool defaultValue) const;
    void writeBoolean(QStringView key, bool value);
    // The items 0 to count - 1 in order, leaving out those that read as empty; empty when the
    // key is missing.
    QStringList readStringList(QStringView key) const;
    // An empty list removes the key and its section.
    void writeStringList(QStringView key, const QStringList& value);
    void deleteValue(QStringView key);
    // Writes out changes that a failed write left behind. False when they could not be written.
    bool flush();

private:
    struct Ini;

    void refresh() const;
    void writeOut();
    bool save();

    QString m_fileName;
    mutable std::unique_ptr<Ini> m_ini;
    // The file's bytes as last read or written here, to notice another writer's changes.
    mutable QByteArray m_diskBytes;
    mutable bool m_unsaved = false;
};

// The two settings files of the process: the product's own "Kelvrik.ini" and the maker's shared
// "halvane.ini", whose folder also holds the mapping profiles and language files. Each is placed
// once: directly in the application-data folder when a file of that name is already there (an
// older layout), otherwise in its sub-folder "Halvane", which is made when missing.
void setupStorage(const QString& appDataFolder);
// Places the stores in Platform::appDataFolder().
void setupStorage();
// Set up on first use with Platform::appDataFolder() when setupStorage has not run.
Storage& productStore();
Storage& sharedStore();
// The shared store's folder, with a trailing separator.
QString sharedSettingsFolder();
// Writes out and closes both stores; the next use places them again.
void resetStorage();

} // namespace kelvrik

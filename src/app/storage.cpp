#include "storage.h"

#include "atomic_file.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <string>

// Only the narrow-character INI class is needed; it keeps UTF-8 text as it is, so the library's
// optional character-set converters stay out.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace kelvrik {

struct Storage::Ini {
    CSimpleIniA data;

    Ini() {
        data.SetUnicode(true);
        data.SetSpaces(false);    // key=value, no blanks around "="
        data.SetQuotes(false);    // a value in quotes keeps them
        data.SetMultiLine(false); // "<<<" starts no block
        data.SetMultiKey(false);
    }
};

namespace {

constexpr char mainSection[] = "main";

std::string utf8(QStringView text) {
    return text.toUtf8().toStdString();
}

std::string listSection(QStringView key) {
    return std::string(mainSection) + '_' + utf8(key);
}

bool isIniBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The value as the INI reader gives it back: a line break would end the line and start a new
// key, and blanks around a value are not kept.
QString storedForm(const QString& value) {
    QString result = value;
    result.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype begin = 0;
    qsizetype end = result.size();
    while (begin < end && isIniBlank(result[begin]))
        ++begin;
    while (end > begin && isIniBlank(result[end - 1]))
        --end;
    return result.mid(begin, end - begin);
}

// The file's bytes; empty when it does not exist. False when it exists but cannot be read.
bool readFileBytes(const QString& fileName, QByteArray& bytes) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        bytes.clear();
        return true;
    }
    QFile file(fileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

Storage::Storage() : m_ini(std::make_unique<Ini>()) {}

Storage::~Storage() {
    flush();
}

void Storage::assignFile(const QString& fileName) {
    flush();
    m_fileName = fileName;
    m_ini = std::make_unique<Ini>();
    m_diskBytes.clear();
    m_unsaved = false;
    refresh();
}

void Storage::refresh() const {
    if (m_fileName.isEmpty())
        return;
    QByteArray bytes;
    if (!readFileBytes(m_fileName, bytes) || bytes == m_diskBytes)
        return;
    auto ini = std::make_unique<Ini>();
    if (ini->data.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
        ini = std::make_unique<Ini>();
    m_ini = std::move(ini);
    m_diskBytes = bytes;
    m_unsaved = false; // another writer's file replaces what could not be written here
}

QString Storage::readString(QStringView key, const QString& defaultValue) const {
    if (m_fileName.isEmpty())
        return defaultValue;
    refresh();
    const char* value = m_ini->data.GetValue(mainSection, utf8(key).c_str(), nullptr);
    return value ? QString::fromUtf8(value) : defaultValue;
}

void Storage::writeString(QStringView key, const QString& value) {
    if (m_fileName.isEmpty())
        return;
    refresh();
    m_ini->data.SetValue(mainSection, utf8(key).c_str(), utf8(storedForm(value)).c_str());
    writeOut();
}

int Storage::readInteger(QStringView key, int defaultValue) const {
    if (m_fileName.isEmpty())
        return defaultValue;
    refresh();
    const char* value = m_ini->data.GetValue(mainSection, utf8(key).c_str(), nullptr);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = QByteArray(value).toInt(&ok, 10);
    return ok ? number : defaultValue;
}

void Storage::writeInteger(QStringView key, int value) {
    writeString(key, QString::number(value));
}

bool Storage::readBoolean(QStringView key, bool defaultValue) const {
    return readInteger(key, defaultValue ? 1 : 0) != 0;
}

void Storage::writeBoolean(QStringView key, bool value) {
    writeInteger(key, value ? 1 : 0);
}

QStringList Storage::readStringList(QStringView key) const {
    const int count = readInteger(key, 0);
    if (count <= 0)
        return {};
    const CSimpleIniA::TKeyVal* section = m_ini->data.GetSection(listSection(key).c_str());
    if (!section)
        return {};
    // Walk the section's keys rather than 0 .. count - 1, so a damaged count costs nothing.
    std::map<int, QString> items;
    for (const auto& [itemKey, itemValue] : *section) {
        const QByteArray name(itemKey.pItem);
        bool ok = false;
        const int index = name.toInt(&ok, 10);
        if (!ok || index < 0 || index >= count || QByteArray::number(index) != name)
            continue;
        QString text = QString::fromUtf8(itemValue);
        if (!text.isEmpty())
            items[index] = std::move(text);
    }
    QStringList result;
    result.reserve(static_cast<qsizetype>(items.size()));
    for (auto& [index, text] : items)
        result.append(std::move(text));
    return result;
}

void Storage::writeStringList(QStringView key, const QStringList& value) {
    if (m_fileName.isEmpty())
        return;
    refresh();
    const std::string keyName = utf8(key);
    const std::string section = listSection(key);
    if (value.isEmpty())
        m_ini->data.Delete(mainSection, keyName.c_str());
    else
        m_ini->data.SetValue(mainSection, keyName.c_str(), std::to_string(value.size()).c_str());
    m_ini->data.Delete(section.c_str(), nullptr);
    for (qsizetype i = 0; i < value.size(); ++i) {
        m_ini->data.SetValue(section.c_str(), std::to_string(i).c_str(),
                             utf8(storedForm(value[i])).c_str());
    }
    writeOut();
}

void Storage::deleteValue(QStringView key) {
    if (m_fileName.isEmpty())
        return;
    refresh();
    m_ini->data.Delete(mainSection, utf8(key).c_str());
    writeOut();
}

bool Storage::flush() {
    if (m_fileName.isEmpty() || !m_unsaved)
        return true;
    return save();
}

void Storage::writeOut() {
    m_unsaved = true;
    save();
}

// The whole file is made in memory and replaces the old one in one rename; on any failure the old
// file stays as it was and the change is kept here for the next write or flush.
bool Storage::save() {
    std::string text;
    if (m_ini->data.Save(text, false) < 0)
        return false;
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    if (bytes == m_diskBytes) {
        m_unsaved = false;
        return true;
    }
    if (!writeFileAtomically(m_fileName, bytes))
        return false;
    m_diskBytes = bytes;
    m_unsaved = false;
    return true;
}

// --- The process's two stores ---

namespace {

const QString productFileName = QStringLiteral("Kelvrik.ini");
const QString sharedFileName = QStringLiteral("halvane.ini");
const QString makerFolderName = QStringLiteral("Halvane");

struct Stores {
    std::unique_ptr<Storage> product;
    std::unique_ptr<Storage> shared;
};

Stores& stores() {
    static Stores instance;
    return instance;
}

// An existing file of the older layout directly in the folder wins; otherwise the file lives in
// the maker's sub-folder.
QString settingsFilePath(const QString& appDataFolder, const QString& fileName) {
    const QString folder = appDataFolder.endsWith(u'/') ? appDataFolder : appDataFolder + u'/';
    const QString legacy = folder + fileName;
    if (QFileInfo::exists(legacy))
        return legacy;
    const QString makerFolder = folder + makerFolderName + u'/';
    QDir().mkpath(makerFolder);
    return makerFolder + fileName;
}

std::unique_ptr<Storage> openStore(const QString& fileName) {
    auto store = std::make_unique<Storage>();
    store->assignFile(fileName);
    return store;
}

} // namespace

void setupStorage(const QString& appDataFolder) {
    Stores& s = stores();
    if (!s.product)
        s.product = openStore(settingsFilePath(appDataFolder, productFileName));
    if (!s.shared)
        s.shared = openStore(settingsFilePath(appDataFolder, sharedFileName));
}

void setupStorage() {
    setupStorage(Platform::appDataFolder());
}

Storage& productStore() {
    if (!stores().product)
        setupStorage();
    return *stores().product;
}

Storage& sharedStore() {
    if (!stores().shared)
        setupStorage();
    return *stores().shared;
}

QString sharedSettingsFolder() {
    return QFileInfo(sharedStore().fileName()).absolutePath() + u'/';
}

void resetStorage() {
    Stores& s = stores();
    s.product.reset();
    s.shared.reset();
}

} // namespace kelvrik

/*
 * Picks a UI language, finds its text file and feeds the texts to the forms. A language code is
 * first matched to a file in the search folders or to a built-in resource. Its bytes are then
 * split into lines and grouped into sections, and a form gets the lines of its own section or of
 * the default one. Nothing is cached, so each translation reads the source again. Translated forms
 * are remembered by address, so a language switch can reach them, and they must be removed before
 * they are destroyed. The free functions at the end manage one shared instance, created on first
 * use.
 */
#include "translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace kelvrik {

namespace {

const QString kResourceFolder = QStringLiteral(":/languages/");
const QString kFileExtension = QStringLiteral(".lng");

std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString withSeparator(const QString& folder) {
    // An empty folder stays empty: adding "/" would turn a relative name into one at the file
    // system root.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace

LanguageTranslator::LanguageTranslator(const QString& appName) : m_appName(appName) {}

// ---- Language files ----

QStringList LanguageTranslator::splitLines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    // A mark left in place would stick to the first key, and keyOf() would then return 0 for that
    // line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A final line break leaves one empty piece: "1=A\n" splits into "1=A" and "". Only that piece
    // goes, so further blank lines at the end survive. Empty input also splits into one empty
    // piece and thus ends as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<LanguageSection> LanguageTranslator::parseSections(const QStringList& lines) {
    QList<LanguageSection> sections;
    QString current = kDefaultSection;
    // Points into `sections`, whose elements may move when it grows. It is therefore cleared at
    // each header and set again right after the append, so no append happens while it is in use.
    LanguageSection* open = nullptr;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype bracket = line.indexOf(u'[');
        if (bracket >= 0) {
            const qsizetype close = line.indexOf(u']', bracket + 1);
            // For "[TfmMain]" the brackets are at 0 and 8, so 7 characters are taken. Without a
            // closing bracket the rest of the line is the name.
            current =
                close < 0 ? line.mid(bracket + 1) : line.mid(bracket + 1, close - bracket - 1);
            open = nullptr;
            continue;
        }
        // A section comes into being with its first line.
        if (!open) {
            sections.append({current, {}});
            open = &sections.last();
        }
        open->lines.append(line);
    }
    return sections;
}

quint16 LanguageTranslator::keyOf(const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return 0;
    bool isNumber = false;
    // "70000=x" gives 70000 & 0xFFFF = 4464. A negative number does not parse as unsigned and
    // gives 0.
    const qulonglong key = line.left(equals).trimmed().toULongLong(&isNumber);
    return isNumber ? static_cast<quint16>(key & 0xFFFF) : 0;
}

QString LanguageTranslator::textOf(const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    // Only the first "=" separates, so "5=a=b" yields "a=b".
    return equals < 0 ? QString() : line.mid(equals + 1).trimmed();
}

QString LanguageTranslator::codeOrCurrent(const QString& language) const {
    // The result is not empty even for an empty argument, because setLanguage() refuses an empty
    // code.
    return language.isEmpty() ? m_language : language;
}

bool LanguageTranslator::isPlainLanguageCode(const QString& code) {
    // There is no room for "/" or "." in the pattern, so a code cannot lead into another folder.
    // The word "default" matches too and is looked up like any other code.
    static const QRegularExpression plain(QStringLiteral("^[a-z]+(-[a-z]+)?$"));
    return plain.match(code).hasMatch();
}

QString LanguageTranslator::getResourceLanguageName(const QString& language) const {
    QString name = codeOrCurrent(language).toUpper();
    const qsizetype dash = name.indexOf(u'-');
    if (dash >= 0)
        name[dash] = u'_';
    return name;
}

QString LanguageTranslator::getResourceLanguageFileName(const QString& language) const {
    return QStringLiteral("LNG_") + getResourceLanguageName(language);
}

bool LanguageTranslator::isResourceLanguageFileAvailable(const QString& language) const {
    const QString code = codeOrCurrent(language);
    return isPlainLanguageCode(code) &&
           QFile::exists(kResourceFolder + getResourceLanguageFileName(code));
}

QString LanguageTranslator::getFileName(const QString& language, const QString& path) const {
    const QString code = codeOrCurrent(language);
    if (!isPlainLanguageCode(code))
        return {};
    const QString name = code + kFileExtension;
    if (!path.isEmpty())
        return withSeparator(path) + name;
    for (const QString& folder : m_pathList) {
        const QString candidate = withSeparator(folder) + name;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // No folder holds the file, so the returned path may lead nowhere. Callers that want to read
    // must test it, as getTranslationType() does.
    return m_pathList.isEmpty() ? name : withSeparator(m_pathList.last()) + name;
}

QString LanguageTranslator::getPathToWrite() const {
    return m_pathList.isEmpty() ? QString() : withSeparator(m_pathList.first());
}

TranslationLanguageFileType LanguageTranslator::getTranslationType(const QString& language) const {
    const QString code = codeOrCurrent(language);
    if (!isPlainLanguageCode(code))
        return TranslationLanguageFileType::NotAvailable;
    // Checked before the resource, which is what lets a file on disk override a built-in language.
    if (QFileInfo(getFileName(code)).isFile())
        return TranslationLanguageFileType::File;
    if (isResourceLanguageFileAvailable(code))
        return TranslationLanguageFileType::Resource;
    return TranslationLanguageFileType::NotAvailable;
}

bool LanguageTranslator::isTranslationAvailable(const QString& language) const {
    return getTranslationType(language) != TranslationLanguageFileType::NotAvailable;
}

// A file that exists but cannot be opened gives an empty list; the resource is not tried in its
// place.
QStringList LanguageTranslator::getLanguageFile(const QString& language) const {
    const QString code = codeOrCurrent(language);
    std::optional<QByteArray> bytes;
    switch (getTranslationType(code)) {
    case TranslationLanguageFileType::File:
        bytes = readBytes(getFileName(code));
        break;
    case TranslationLanguageFileType::Resource:
        bytes = readBytes(kResourceFolder + getResourceLanguageFileName(code));
        break;
    case TranslationLanguageFileType::NotAvailable:
        break;
    }
    return bytes ? splitLines(*bytes) : QStringList();
}

QList<LanguageSection> LanguageTranslator::loadLanguageFile() const {
    return parseSections(getLanguageFile());
}

QStringList LanguageTranslator::getTranslateStrings(const QString& name) const {
    const QList<LanguageSection> sections = loadLanguageFile();
    // The whole list is searched for `name` before the default section gets its turn, so the order
    // of sections in the file does not matter. If a name occurs twice, the first section wins.
    for (const QString& wanted : {name, kDefaultSection}) {
        for (const LanguageSection& section : sections) {
            if (section.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return section.lines;
        }
    }
    return {};
}

// ---- Forms ----

bool LanguageTranslator::translate(ITranslatable& form) {
    const QStringList lines = getTranslateStrings(form.getTranslateSectionName());
    for (const QString& line : lines)
        form.translate(keyOf(line), textOf(line));
    // Runs even when no lines were found, so a form can rely on it in every pass.
    form.postTranslate();
    // Keeps each form in the list once, so a language switch translates it once. The list does not
    // own the forms.
    if (!m_translatedForms.contains(&form))
        m_translatedForms.append(&form);
    return true;
}

void LanguageTranslator::removeForm(ITranslatable& form) {
    m_translatedForms.removeAll(&form);
}

void LanguageTranslator::setLanguage(const QString& value) {
    if (value != kDefaultLanguage && !isPlainLanguageCode(value))
        return;
    // Must be set before the loop, because translate() loads the texts of m_language. Setting the
    // same language again is not skipped and reloads the texts.
    m_language = value;
    // A form may go away while another one is being translated: work on a copy.
    const QList<ITranslatable*> forms = m_translatedForms;
    for (ITranslatable* form : forms) {
        // The copy may hold the address of a form destroyed during this loop. The address is only
        // compared with the live list, and used only if it is still there.
        if (m_translatedForms.contains(form))
            translate(*form);
    }
}

// ---- Locales ----

QLocale LanguageTranslator::getInstallerLocale() const {
    return m_currentLocale;
}

QString LanguageTranslator::getLanguageForLocale(const QLocale& locale, bool addCountry) {
    const QString language = QLocale::languageToCode(locale.language()).toLower();
    if (!addCountry)
        return language;
    // A locale without a territory gives "de-", which is not a plain code, so
    // getDefaultAvailableLanguage() moves on to "de".
    return language + u'-' + QLocale::territoryToCode(locale.territory()).toLower();
}

QString LanguageTranslator::getDefaultLanguage() const {
    return getLanguageForLocale(m_currentLocale, true);
}

QString LanguageTranslator::getDefaultCountry() const {
    return QLocale::territoryToCode(m_currentLocale.territory()).toLower();
}

QString LanguageTranslator::getDefaultAvailableLanguage() const {
    for (const QLocale& locale : {getInstallerLocale(), m_currentLocale}) {
        // The more specific code goes first: an Austrian German locale tries "de-at", then "de".
        for (const bool withCountry : {true, false}) {
            const QString code = getLanguageForLocale(locale, withCountry);
            if (isTranslationAvailable(code))
                return code;
        }
    }
    return kDefaultLanguage;
}

MyLocaleInfo LanguageTranslator::getMyLocaleInfo(const QLocale& locale, bool captionCountry) {
    MyLocaleInfo info;
    info.language = getLanguageForLocale(locale, false);
    info.country = QLocale::territoryToCode(locale.territory()).toLower();
    // Without the country the language's own name serves ("Deutsch", not "Österreichisches
    // Deutsch").
    QString nativeLanguage = captionCountry ? locale.nativeLanguageName()
                                            : QLocale(locale.language()).nativeLanguageName();
    // Qt may have no native name for a locale; the code then stands in, so the caption has no gap.
    if (nativeLanguage.isEmpty())
        nativeLanguage = info.language;
    if (captionCountry) {
        QString nativeCountry = locale.nativeTerritoryName();
        if (nativeCountry.isEmpty())
            nativeCountry = info.country;
        info.countryLanguage = info.language + u'-' + info.country;
        // Austrian German gives "de-at - Österreichisches Deutsch ( Österreich )". Passing all
        // texts in one arg() call keeps a "%" sequence inside a name from being replaced.
        info.caption = QStringLiteral("%1 - %2 ( %3 )")
                           .arg(info.countryLanguage, nativeLanguage, nativeCountry);
    } else {
        info.countryLanguage = info.language;
        info.caption = QStringLiteral("%1 - %2").arg(info.language, nativeLanguage);
    }
    return info;
}

QList<QLocale> LanguageTranslator::installedLocales() {
    QList<QLocale> locales;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        // Drops the "C" locale and those without a territory, so a language-country code can be
        // formed for the rest.
        if (locale.language() != QLocale::C && locale.territory() != QLocale::AnyTerritory)
            locales.append(locale);
    }
    return locales;
}

QStringList LanguageTranslator::builtInLanguages() {
    QStringList codes;
    const QStringList names =
        QDir(kResourceFolder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // Reverses getResourceLanguageFileName(): "LNG_EN_CA" loses four characters and becomes
        // "en-ca".
        if (name.startsWith(QStringLiteral("LNG_")))
            codes.append(name.mid(4).toLower().replace(u'_', u'-'));
    }
    return codes;
}

// ---- The shared translator ----

namespace {

QString& appName() {
    // A local static is built on first call, so the name can be set even while other globals are
    // being initialised.
    static QString name;
    return name;
}

} // namespace

void setTranslatorAppName(const QString& name) {
    // The shared translator copies the name when it is made; a later change does not reach it.
    appName() = name;
}

LanguageTranslator& translator() {
    static const std::unique_ptr<LanguageTranslator> shared = [] {
        auto made = std::make_unique<LanguageTranslator>(appName());
        // The folder has to be in the list before the default language is chosen, since that
        // choice searches the list. The application object must already exist for its folder to be
        // known.
        made->pathList().append(QCoreApplication::applicationDirPath());
        made->setLanguage(made->getDefaultAvailableLanguage());
        return made;
    }();
    return *shared;
}

LanguageTranslator& translatorWithPath(const QString& folder) {
    LanguageTranslator& shared = translator();
    // Cleaning both sides makes "/x/lang/" and "/x/lang" count as the same folder.
    const QString cleaned = QDir::cleanPath(folder);
    const bool known =
        std::any_of(shared.pathList().cbegin(), shared.pathList().cend(),
                    [&cleaned](const QString& path) { return QDir::cleanPath(path) == cleaned; });
    // A new folder also becomes the one getPathToWrite() returns, for all users of the shared
    // translator. The current language is not chosen again and forms already shown keep their
    // texts until the next setLanguage().
    if (!known)
        shared.pathList().prepend(cleaned);
    return shared;
}

} // namespace kelvrik

#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace kelvrik {

// A window or dialog that can show another language. The translator pushes the texts of the
// current language into it one numbered key at a time, then calls postTranslate().
class ITranslatable {
public:
    virtual ~ITranslatable() = default;

    // Sets the caption, menu item, column title or message that `key` names; keys the form does
    // not know are ignored.
    virtual void translate(quint16 key, const QString& value) = 0;
    // The form's section in a language file ("TfmMain", "TfmSelfTranslate", ...).
    virtual QString getTranslateSectionName() const = 0;
    // Called once after every text of a pass was applied.
    virtual void postTranslate() = 0;
};

// Where the texts of a language come from: a file on disk wins over the built-in resource.
enum class TranslationLanguageFileType { File, Resource, NotAvailable };

// A locale as the language menus show it.
struct MyLocaleInfo {
    QString language;        // ISO 639, lower case: "de"
    QString country;         // ISO 3166, lower case: "at"
    QString countryLanguage; // "de-at", or "de" without the country
    QString caption;         // "de - Deutsch ( Österreich )" or "de - Deutsch"
};

// One section of a language file: its name and its "key=text" lines in file order.
struct LanguageSection {
    QString name;
    QStringList lines;
};

// Translates the program's windows from language files. A language file is UTF-8 text in
// sections ("[TfmMain]") of "key=text" lines; lines before the first section belong to
// "---default---", which serves every form without a section of its own. Ten languages are built
// in; a file "<code>.lng" in one of the search folders overrides the built-in one.
//
// Language codes are a lower-case ISO 639 language, optionally followed by "-" and a lower-case
// ISO 3166 country: "de", "en-ca". Only such plain codes ever become file names.
class LanguageTranslator {
public:
    static inline const QString kDefaultLanguage = QStringLiteral("default");
    static inline const QString kDefaultSection = QStringLiteral("---default---");

    explicit LanguageTranslator(const QString& appName);

    // Applies the current language's texts to `form` and remembers it for later switches.
    bool translate(ITranslatable& form);
    // Forgets a form (it is being destroyed).
    void removeForm(ITranslatable& form);

    QString language() const { return m_language; }
    // Makes `value` current and translates every remembered form again. A code that is not a
    // plain language code (nor "default") is refused and changes nothing.
    void setLanguage(const QString& value);

    // The folders searched for "<code>.lng", in order; new files are written to the first.
    QStringList& pathList() { return m_pathList; }
    const QStringList& pathList() const { return m_pathList; }

    // The locale used when nothing better is known (the user's locale).
    QLocale currentLocale() const { return m_currentLocale; }
    void setCurrentLocale(const QLocale& locale) { m_currentLocale = locale; }

    // The current language's sections, read afresh (file first, then the built-in resource).
    QList<LanguageSection> loadLanguageFile() const;
    // The lines of section `name` (letter case ignored), else of "---default---", else none.
    QStringList getTranslateStrings(const QString& name) const;
    // The raw lines of a language's file or resource; empty when there is neither. An empty
    // code means the current language.
    QStringList getLanguageFile(const QString& language = {}) const;

    bool isTranslationAvailable(const QString& language = {}) const;
    TranslationLanguageFileType getTranslationType(const QString& language = {}) const;
    bool isResourceLanguageFileAvailable(const QString& language = {}) const;
    // "LNG_EN_CA" for "en-ca".
    QString getResourceLanguageFileName(const QString& language = {}) const;
    // "EN_CA" for "en-ca".
    QString getResourceLanguageName(const QString& language = {}) const;
    // `path` + code + ".lng" with a folder given; otherwise the first search folder holding such
    // a file, or the name in the last folder. Empty for a code that is not plain.
    QString getFileName(const QString& language = {}, const QString& path = {}) const;
    // The folder new language files are written to (the first search folder).
    QString getPathToWrite() const;

    // The locale the installer chose; there is none on this platform, so the current locale.
    QLocale getInstallerLocale() const;
    static QString getLanguageForLocale(const QLocale& locale, bool addCountry);
    QString getDefaultLanguage() const;
    QString getDefaultCountry() const;
    // The first available of: the installer locale's language-country and language, then the
    // current locale's; "default" when none is available.
    QString getDefaultAvailableLanguage() const;
    static MyLocaleInfo getMyLocaleInfo(const QLocale& locale, bool captionCountry);

    // Every locale the system knows (one per language and country).
    static QList<QLocale> installedLocales();
    // The codes of the built-in languages.
    static QStringList builtInLanguages();
    // A lower-case language code of letters, with at most one "-" between letters.
    static bool isPlainLanguageCode(const QString& code);

    // Splits a language file's lines into sections (empty lines skipped; a line holding "[" is
    // a header; a header without lines makes no section).
    static QList<LanguageSection> parseSections(const QStringList& lines);
    // The key of a "key=text" line: the text before the first "=", trimmed, as a decimal number
    // taken modulo 65536; 0 when it is none.
    static quint16 keyOf(const QString& line);
    // The text after the first "=", trimmed; empty without one.
    static QString textOf(const QString& line);
    // A language file's bytes as lines (UTF-8, with or without a byte-order mark; CR LF or LF).
    static QStringList splitLines(const QByteArray& bytes);

private:
    QString codeOrCurrent(const QString& language) const;

    QString m_appName;
    QString m_language = kDefaultLanguage;
    QLocale m_currentLocale = QLocale::system();
    QList<ITranslatable*> m_translatedForms;
    QStringList m_pathList;
};

// Names the application before the shared translator is first used.
void setTranslatorAppName(const QString& name);
// The shared translator: made on first use with the program's folder as its search folder and
// the default available language.
LanguageTranslator& translator();
// translator() with `folder` put first among the search folders (unless it is there already).
LanguageTranslator& translatorWithPath(const QString& folder);

} // namespace kelvrik

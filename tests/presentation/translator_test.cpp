/*
 * Checks the language translator at three levels: the parsing of language file text, the search
 * for a language in folders and among the built-in ones, and the sending of texts to forms. The
 * fixture adds a temporary folder to the translator's path list, so a file written there during a
 * test changes what the next lookup finds. RecordingForm keeps what it is sent; translate(form)
 * enrols it, and from then on setLanguage reaches it until removeForm. The closing test holds each
 * built-in language against the English one, key by key.
 */
#include "translator.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace kelvrik;

namespace {

// A form that records what the translator tells it.
class RecordingForm : public ITranslatable {
public:
    // The section name decides which bracketed part of a language file feeds this form.
    explicit RecordingForm(QString section) : m_section(std::move(section)) {}

    // A key that is not sent again keeps its earlier text, which the test of the language switch
    // relies on.
    void translate(quint16 key, const QString& value) override { texts[key] = value; }
    QString getTranslateSectionName() const override { return m_section; }
    void postTranslate() override { ++postTranslateCalls; }

    std::map<quint16, QString> texts;
    // Goes up once per translation run, not per text, and also for a run that brings no texts.
    int postTranslateCalls = 0;

private:
    QString m_section;
};

// Each test gets its own folder and translator, so files written by one test are not found by
// another.
class TranslatorTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(m_folder.isValid());
        m_translator.pathList().append(m_folder.path());
        // A fixed locale keeps the results independent of the machine's own settings.
        m_translator.setCurrentLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Opening for writing empties an existing file, so a second call for the same code replaces
    // its text. The file is closed on return, and the translator then sees all of it.
    void writeLanguage(const QString& code, const QByteArray& bytes) {
        QFile file(QDir(m_folder.path()).filePath(code + QStringLiteral(".lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declared before the translator and so destroyed after it; the folder and its files are
    // deleted at that point.
    QTemporaryDir m_folder;
    LanguageTranslator m_translator{QStringLiteral("Kelvrik")};
};

// --- the file format -------------------------------------------------------------------------

TEST(LanguageFileFormat, SectionsLinesAndTheDefaultSection) {
    // The byte order mark is a literal of its own because a hex escape takes all hex digits that
    // follow: "\xBF1" would be one escape, too big for a char. The lines mix both kinds of line
    // end.
    const QStringList lines = LanguageTranslator::splitLines("\xEF\xBB\xBF"
                                                             "1=before any header\r\n"
                                                             "\r\n"
                                                             "[TfmMain]\r\n"
                                                             "10003=Durchsuchen\n"
                                                             "x [Empty] y\n"
                                                             "[Unclosed\n"
                                                             "5=five\n");
    const QList<LanguageSection> sections = LanguageTranslator::parseSections(lines);
    ASSERT_EQ(sections.size(), 3); // [Empty] has no lines and makes no section
    // Lines ahead of the first header go to a section with this fixed name. The text check also
    // shows that the byte order mark is gone, as it would otherwise stand before the "1".
    EXPECT_EQ(sections[0].name, QStringLiteral("---default---"));
    EXPECT_EQ(sections[0].lines, QStringList{QStringLiteral("1=before any header")});
    EXPECT_EQ(sections[1].name, QStringLiteral("TfmMain"));
    EXPECT_EQ(sections[1].lines, QStringList{QStringLiteral("10003=Durchsuchen")});
    // A header without its closing bracket still starts a section, named by the rest of the line.
    EXPECT_EQ(sections[2].name, QStringLiteral("Unclosed"));
    EXPECT_EQ(sections[2].lines, QStringList{QStringLiteral("5=five")});
}

struct LineCase {
    const char* name;
    const char* line;
    quint16 key;
    const char* text;
};

class LanguageFileLine : public testing::TestWithParam<LineCase> {};

// Key and text are read independently: "caption=Text" has no number and gives key 0, yet its text
// is still "Text".
TEST_P(LanguageFileLine, KeyAndText) {
    const LineCase& c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(LanguageTranslator::keyOf(line), c.key);
    EXPECT_EQ(LanguageTranslator::textOf(line), QString::fromUtf8(c.text));
}

// Keys keep their low sixteen bits, so 97537 becomes 97537 - 65536 = 32001. The line is split at
// the first equals sign, which leaves "1 + 1 = 2" whole, and blanks around both parts are dropped.
INSTANTIATE_TEST_SUITE_P(Lines, LanguageFileLine,
                         testing::Values(LineCase{"Plain", "10003=Browse", 10003, "Browse"},
                                         LineCase{"Blanks", "  10003 =  Browse  ", 10003, "Browse"},
                                         LineCase{"EqualsInText", "10063=1 + 1 = 2", 10063,
                                                  "1 + 1 = 2"},
                                         LineCase{"SixteenBits", "97537=Caption", 32001, "Caption"},
                                         LineCase{"NoNumber", "caption=Text", 0, "Text"},
                                         LineCase{"NoEquals", "just text", 0, ""},
                                         LineCase{"EmptyText", "10003=", 10003, ""}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct CodeCase {
    const char* code;
    bool plain;
};

class LanguageCode : public testing::TestWithParam<CodeCase> {};

// A plain code gets a file name whether or not the file exists; a refused code gets an empty one.
TEST_P(LanguageCode, OnlyPlainCodesBecomeFileNames) {
    const CodeCase& c = GetParam();
    const QString code = QString::fromUtf8(c.code);
    EXPECT_EQ(LanguageTranslator::isPlainLanguageCode(code), c.plain) << c.code;
    LanguageTranslator translator(QStringLiteral("Kelvrik"));
    // With a folder in the list, an empty file name points to the code being refused and not to a
    // lack of folders.
    translator.pathList().append(QStringLiteral("/tmp"));
    EXPECT_EQ(translator.getFileName(code).isEmpty(), !c.plain) << c.code;
    if (!c.plain) {
        EXPECT_EQ(translator.getTranslationType(code), TranslationLanguageFileType::NotAvailable);
    }
}

// Accepted are lower-case letters with at most one hyphen between two parts. Dots and slashes are
// refused because the code becomes part of a path, and "../de" would lead out of the folder.
INSTANTIATE_TEST_SUITE_P(Codes, LanguageCode,
                         testing::Values(CodeCase{"de", true}, CodeCase{"en-ca", true},
                                         CodeCase{"DE", false}, CodeCase{"de-", false},
                                         CodeCase{"-de", false}, CodeCase{"a-b-c", false},
                                         CodeCase{"../de", false}, CodeCase{"de/x", false},
                                         CodeCase{"de.lng", false}));

// --- finding languages -----------------------------------------------------------------------

TEST_F(TranslatorTest, AFileOnDiskOverridesTheBuiltInLanguage) {
    // Nothing has been written to the folder yet, so the built-in language answers.
    EXPECT_EQ(m_translator.getTranslationType(QStringLiteral("de")),
              TranslationLanguageFileType::Resource);
    // Written after the first query: the lookup has to go to the disk again and may not remember
    // its earlier answer.
    writeLanguage(QStringLiteral("de"), "[TfmMain]\n10003=Suchen\n");
    EXPECT_EQ(m_translator.getTranslationType(QStringLiteral("de")),
              TranslationLanguageFileType::File);
    m_translator.setLanguage(QStringLiteral("de"));
    EXPECT_EQ(m_translator.getTranslateStrings(QStringLiteral("TfmMain")),
              QStringList{QStringLiteral("10003=Suchen")});
    EXPECT_EQ(m_translator.getTranslationType(QStringLiteral("xx")),
              TranslationLanguageFileType::NotAvailable);
    // The resource name is the code in upper case with its hyphen turned into an underscore, after
    // a fixed prefix.
    EXPECT_EQ(m_translator.getResourceLanguageFileName(QStringLiteral("en-ca")),
              QStringLiteral("LNG_EN_CA"));
}

TEST_F(TranslatorTest, TheFirstFolderHoldingTheFileWinsOtherwiseTheLastFolder) {
    QTemporaryDir second;
    m_translator.pathList().append(second.path());
    const QString inSecond = QDir(second.path()).filePath(QStringLiteral("fr.lng"));
    // Neither folder holds the file yet, so the path in the last folder is returned although
    // nothing is there.
    EXPECT_EQ(m_translator.getFileName(QStringLiteral("fr")), inSecond);
    writeLanguage(QStringLiteral("fr"), "1=x\n");
    EXPECT_EQ(m_translator.getFileName(QStringLiteral("fr")),
              QDir(m_folder.path()).filePath(QStringLiteral("fr.lng")));
    // The folder for writing is the first one, given with a trailing slash; adding a second folder
    // does not change it.
    EXPECT_EQ(m_translator.getPathToWrite(), m_folder.path() + u'/');
}

TEST_F(TranslatorTest, SectionsMatchIgnoringCaseAndFallBackToTheDefaultSection) {
    writeLanguage(QStringLiteral("xx"), "0=ignored\n1=shared\n[tfmmain]\n10003=Main\n");
    m_translator.setLanguage(QStringLiteral("xx"));
    // The file spells the section "tfmmain"; the request still finds it.
    EXPECT_EQ(m_translator.getTranslateStrings(QStringLiteral("TfmMain")),
              QStringList{QStringLiteral("10003=Main")});
    // No such section exists, so the lines before the first header are returned as written, the
    // one with key 0 included.
    EXPECT_EQ(m_translator.getTranslateStrings(QStringLiteral("TfmSelfUpdate")),
              (QStringList{QStringLiteral("0=ignored"), QStringLiteral("1=shared")}));
    // Replaces the file without a new setLanguage call, so the lookup must read it afresh. With no
    // lines before the first header there is no section to fall back to.
    writeLanguage(QStringLiteral("xx"), "[TfmMain]\n10003=Main\n");
    EXPECT_TRUE(m_translator.getTranslateStrings(QStringLiteral("TfmSelfUpdate")).isEmpty());
}

// --- translating forms -----------------------------------------------------------------------

TEST_F(TranslatorTest, FormsGetTheirSectionsTextsAndAreTranslatedAgainOnASwitch) {
    writeLanguage(QStringLiteral("xx"), "[TfmSelfTranslate]\n97537=Titel\n32007=Laden\n");
    writeLanguage(QStringLiteral("yy"), "[TfmSelfTranslate]\n32001=Title Y\n");
    RecordingForm form(QStringLiteral("TfmSelfTranslate"));
    m_translator.setLanguage(QStringLiteral("xx"));
    // This first call must follow setLanguage to have texts to send; it also enrols the form for
    // later switches.
    m_translator.translate(form);
    // The file's key 97537 arrives as 32001, the number the second language uses directly.
    EXPECT_EQ(form.texts[32001], QStringLiteral("Titel"));
    EXPECT_EQ(form.texts[32007], QStringLiteral("Laden"));
    EXPECT_EQ(form.postTranslateCalls, 1);

    // The switch alone translates the enrolled form again.
    m_translator.setLanguage(QStringLiteral("yy"));
    EXPECT_EQ(form.texts[32001], QStringLiteral("Title Y"));
    EXPECT_EQ(form.texts[32007], QStringLiteral("Laden")); // no text for it: kept
    EXPECT_EQ(form.postTranslateCalls, 2);

    // "default" has no texts: the form keeps what it shows.
    m_translator.setLanguage(QStringLiteral("default"));
    EXPECT_EQ(m_translator.language(), QStringLiteral("default"));
    EXPECT_EQ(form.texts[32001], QStringLiteral("Title Y"));

    m_translator.removeForm(form);
    m_translator.setLanguage(QStringLiteral("xx"));
    // After its removal the form misses the switch: its title stays, and the count of 3 comes from
    // the two languages and "default".
    EXPECT_EQ(form.texts[32001], QStringLiteral("Title Y"));
    EXPECT_EQ(form.postTranslateCalls, 3);
}

// The refusal is silent, with no exception, and the language set before stays in force.
TEST_F(TranslatorTest, ACodeThatIsNoLanguageIsRefused) {
    m_translator.setLanguage(QStringLiteral("de"));
    m_translator.setLanguage(QStringLiteral("../../etc/passwd"));
    EXPECT_EQ(m_translator.language(), QStringLiteral("de"));
}

// --- locales ---------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* expected;
};

// Takes the translator and folder from the fixture and the locale from the row; the test then
// replaces the locale set in SetUp.
class StartingLanguage : public TranslatorTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartingLanguage, LanguageCountryThenLanguageThenDefault) {
    const StartCase& c = GetParam();
    m_translator.setCurrentLocale(QLocale(c.language, c.territory));
    EXPECT_EQ(m_translator.getDefaultAvailableLanguage(), QString::fromUtf8(c.expected));
}

// British English has no "en-gb" among the built-in languages and falls back to "en"; Japanese has
// neither form and ends at "default".
INSTANTIATE_TEST_SUITE_P(
    Locales, StartingLanguage,
    testing::Values(StartCase{"German", QLocale::German, QLocale::Germany, "de"},
                    StartCase{"CanadianEnglish", QLocale::English, QLocale::Canada, "en-ca"},
                    StartCase{"BritishEnglish", QLocale::English, QLocale::UnitedKingdom, "en"},
                    StartCase{"Ukrainian", QLocale::Ukrainian, QLocale::Ukraine, "uk"},
                    StartCase{"Japanese", QLocale::Japanese, QLocale::Japan, "default"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(LocaleInfo, CaptionsWithAndWithoutTheCountry) {
    const QLocale austria(QLocale::German, QLocale::Austria);
    const MyLocaleInfo withCountry = LanguageTranslator::getMyLocaleInfo(austria, true);
    EXPECT_EQ(withCountry.countryLanguage, QStringLiteral("de-at"));
    // The caption is the code, then the language and the country under their native names. Leaving
    // out the country shortens the code and changes the language name as well.
    EXPECT_EQ(withCountry.caption,
              QStringLiteral("de-at - Österreichisches Deutsch ( Österreich )"));
    const MyLocaleInfo languageOnly = LanguageTranslator::getMyLocaleInfo(austria, false);
    EXPECT_EQ(languageOnly.countryLanguage, QStringLiteral("de"));
    EXPECT_EQ(languageOnly.caption, QStringLiteral("de - Deutsch"));
}

// --- the built-in languages ------------------------------------------------------------------

TEST(BuiltInLanguages, TenLanguagesEachWithEveryEnglishKeyAndNoEmptyText) {
    const QStringList codes = LanguageTranslator::builtInLanguages();
    // The comparison includes the order of the codes.
    EXPECT_EQ(codes, (QStringList{"de", "en", "en-ca", "es", "fr", "it", "pl", "pt", "ru", "uk"}));
    LanguageTranslator translator(QStringLiteral("Kelvrik"));
    const QList<LanguageSection> english =
        LanguageTranslator::parseSections(translator.getLanguageFile(QStringLiteral("en")));
    // With no English sections the loops below would compare nothing and the test would pass.
    ASSERT_FALSE(english.isEmpty());
    for (const QString& code : codes) {
        const QList<LanguageSection> sections =
            LanguageTranslator::parseSections(translator.getLanguageFile(code));
        // Must hold before sections[s] is read below, as the index runs over the English sections.
        ASSERT_EQ(sections.size(), english.size()) << code.toStdString();
        for (qsizetype s = 0; s < english.size(); ++s) {
            EXPECT_EQ(sections[s].name, english[s].name) << code.toStdString();
            std::vector<quint16> keys;
            std::vector<quint16> englishKeys;
            for (const QString& line : sections[s].lines) {
                keys.push_back(LanguageTranslator::keyOf(line));
                EXPECT_FALSE(LanguageTranslator::textOf(line).isEmpty())
                    << code.toStdString() << ": " << line.toStdString();
            }
            for (const QString& line : english[s].lines)
                englishKeys.push_back(LanguageTranslator::keyOf(line));
            // Comparing the whole lists catches missing, extra, repeated and reordered keys alike.
            EXPECT_EQ(keys, englishKeys)
                << code.toStdString() << " [" << sections[s].name.toStdString() << "]";
        }
    }
}

} // namespace

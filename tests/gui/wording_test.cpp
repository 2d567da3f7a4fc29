// The words the window composes its lines and messages from: the English ones in the code are
// those of en.lng, every language fills the same placeholders, and a message said in English by
// the lower layers reaches the window in the language's words.

#include "text_coverage.h"

#include "about_dialog.h"
#include "conversion_session.h"
#include "first_run_notice.h"
#include "message_wording.h"
#include "pdf_engine.h"
#include "qt_printers.h"
#include "spreadsheet_to_iif.h"
#include "sqlite_history.h"
#include "statement_check_panel.h"
#include "statement_view.h"
#include "transaction_list_model.h"
#include "translator.h"
#include "update_check.h"
#include "window_dialogs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

const QString kMain = QStringLiteral("TfmMain");

// A text the code starts with, and the key that replaces it.
struct Default {
    // Not unique in the list: where two fields are filled from one entry, as the "ok" of two
    // dialogs is, the key stands in two rows and both fields must match that entry.
    quint16 key;
    QString english;
};

// Reads the texts from default-constructed objects, so what is compared is what each field holds
// before a language is set. A field added to one of these structs is not covered until it gets a
// row here.
QList<Default> windowDefaults() {
    const ConversionSession::CheckedStatement::Wording lines;
    // A reference into the line wording, not a second object: the check texts compared are the
    // ones the statement lines carry with them.
    const StatementCheck::Wording& check = lines.check;
    const StatementCheckPanel::Texts panel;
    const TransactionListModel::Wording rows;
    const StatementView::Texts statement;
    const AboutDialog::Texts about;
    const FirstRunNotice::Texts firstRun;
    const DialogTexts dialogs;
    // A list and not a map, because 10559 stands in it twice. value() gives an empty string when
    // firstRun.lines has fewer than three, so a missing line shows up as a failed comparison and
    // not as a read out of range.
    QList<Default> defaults{
        {10506, statement.fitWidth},
        {10507, statement.smaller},
        {10508, statement.larger},
        {10509, statement.rows},
        {10510, statement.captions},
        {10511, statement.checkFigures},
        {10512, statement.likelyMisses},
        {10513, statement.noStatement},
        {10514, check.balanced},
        {10515, check.differsBy},
        {10516, check.differsInTotals},
        {10517, check.differsInBalance},
        {10518, check.cannotCheck},
        {10519, check.noBalances},
        {10520, check.severalAccounts},
        {10521, check.outsidePeriod},
        {10522, check.itemsDiffer},
        {10523, check.amountsDiffer},
        {10524, lines.statement},
        {10525, lines.otherEngine},
        {10526, lines.account},
        {10527, lines.closingBalance},
        {10528, lines.noClosingBalance},
        {10529, panel.rowsMarked},
        {10530, rows.convertedBefore},
        {10531, rows.alsoLoaded},
        {10532, rows.outsidePeriod},
        {10533, rows.outsideDays},
        {10552, dialogs.password},
        {10553, firstRun.lines.value(0)},
        {10554, firstRun.lines.value(1)},
        {10555, firstRun.lines.value(2)},
        {10556, firstRun.openGuide},
        {10557, firstRun.ok},
        {10558, about.version},
        {10559, about.ok},
        {10559, dialogs.ok},
        {10560, dialogs.yes},
        {10561, dialogs.no},
        {10562, dialogs.cancel},
        {10039, about.title},
        {10043, dialogs.openTitle},
        {10044, dialogs.saveTitle},
        {10066, dialogs.allFiles},
    };
    // The message entries bring their own key and English, so an entry added to MessageWording is
    // covered here without a new row.
    for (const MessageWording::Entry& entry : MessageWording::entries())
        defaults.append({entry.key, entry.english});
    return defaults;
}

TEST(Wording, TheCodesEnglishIsTheEnglishFiles) {
    const std::map<quint16, QString> english = languageTexts(QStringLiteral("en"), kMain);
    for (const Default& text : windowDefaults()) {
        const auto found = english.find(text.key);
        // An assertion, since the next line reads through the iterator. The first key that is
        // missing ends the test, while differing texts are reported one after the other.
        ASSERT_NE(found, english.end()) << text.key;
        EXPECT_EQ(found->second, text.english) << text.key;
    }
}

// The placeholders of a text, sorted: "%1", "%2", "%s".
QStringList placeholdersOf(const QString& text) {
    // Takes one digit after the percent sign, so "%10" would count as "%1". Static, so the pattern
    // is compiled once for the many texts it is run on.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d|s)"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found << match.next().captured();
    // A translation may need another word order: "%2 of %1" and "%1: %2" both give "%1", "%2".
    // Repeats are kept, so a placeholder the English uses twice must stand twice in the
    // translation too.
    found.sort();
    return found;
}

// The parameter is a language code, as builtInLanguages() lists them. English is compared with
// itself if it is on that list.
class LanguageFile : public ::testing::TestWithParam<QString> {};

// Every language has the English file's keys, in its order, each with the same placeholders.
TEST_P(LanguageFile, HasEveryKeyWithItsPlaceholders) {
    const QString code = GetParam();
    LanguageTranslator reader(QStringLiteral("Kelvrik"));
    const QList<LanguageSection> english =
        LanguageTranslator::parseSections(reader.getLanguageFile(QStringLiteral("en")));
    const QList<LanguageSection> translated =
        LanguageTranslator::parseSections(reader.getLanguageFile(code));
    // Sections are paired by position from here on, so their number must agree before
    // translated[s] may be read.
    ASSERT_EQ(translated.size(), english.size());
    for (qsizetype s = 0; s < english.size(); ++s) {
        const LanguageSection& original = english[s];
        const LanguageSection& section = translated[s];
        ASSERT_EQ(section.name, original.name);
        // The lines of the credits may differ from language to language. That the section exists
        // at the same position has been checked by now.
        if (section.name == u"credits")
            continue;
        // Guards section.lines[i] in the loop below, which runs over the English lines.
        ASSERT_EQ(section.lines.size(), original.lines.size()) << section.name.toStdString();
        for (qsizetype i = 0; i < original.lines.size(); ++i) {
            const quint16 key = LanguageTranslator::keyOf(original.lines[i]);
            // From here on expectations, not assertions, so that one run names each faulty line of
            // a language.
            EXPECT_EQ(LanguageTranslator::keyOf(section.lines[i]), key);
            const QString text = LanguageTranslator::textOf(section.lines[i]);
            // Tested apart from the placeholders: where the English has none, an empty translation
            // would pass the comparison below.
            EXPECT_FALSE(text.isEmpty()) << code.toStdString() << ' ' << key;
            EXPECT_EQ(placeholdersOf(text),
                      placeholdersOf(LanguageTranslator::textOf(original.lines[i])))
                << code.toStdString() << ' ' << key << ": " << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFile,
                         ::testing::ValuesIn(LanguageTranslator::builtInLanguages()),
                         [](const ::testing::TestParamInfo<QString>& row) {
                             // Googletest allows letters, digits and underscores in the name of a
                             // parameterized test, so a code such as "pt-BR" has to become
                             // "pt_BR".
                             return QString(row.param).replace(u'-', u'_').toStdString();
                         });

// A message as a lower layer says it, and what the window shows with marked words.
struct MessageCase {
    const char* name;
    QString said;
    QString shown;
};

// Googletest finds this by the type of its argument and prints the case's name in place of the raw
// bytes of the struct. It must stay in the namespace of MessageCase.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageTranslation : public ::testing::TestWithParam<MessageCase> {};

// Each entry's words are "<key> <%2|%1>": the text shown tells which entry matched and which
// part went where.
TEST_P(MessageTranslation, FindsTheEntryAndKeepsItsParts) {
    // A wording of its own for each case, filled before the translation. setText must accept the
    // key of each entry, which the assertion in the loop makes sure of.
    MessageWording wording;
    for (const MessageWording::Entry& entry : MessageWording::entries())
        ASSERT_TRUE(
            wording.setText(entry.key, QString::number(entry.key) + QStringLiteral(" <%2|%1>")));
    // For the overwrite question the text set is "10550 <%2|%1>". The path is its first part and
    // lands behind the bar; there is no second part, so nothing is left before it, which gives
    // "10550 <|/tmp/a (1).IIF>".
    EXPECT_EQ(wording.translate(GetParam().said), GetParam().shown);
}

// Stands in both the message said and the text expected, so the two cannot drift apart.
const QString kFolder = QStringLiteral("/home/me/.local/share/Halvane");

// The error text in "history_cannot_open" holds a "%2" of its own, which must come out as it went
// in. Filling the parts one after the other could take it for a placeholder; the two-argument
// arg() that builds the message replaces both in one pass. The expected text has its "%1" filled
// alone, since arg() with one value replaces the lowest number and leaves "%2" standing. The last
// case matches no entry and must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Wording, MessageTranslation,
    ::testing::Values(
        MessageCase{"rename", ConversionSession::kRenameMessage, QStringLiteral("10534 <|>")},
        MessageCase{"no_pdf_text", ConversionSession::kNoPdfTextMessage,
                    QStringLiteral("10535 <|>")},
        MessageCase{"password", PDFReadError(PDFReadError::Kind::PasswordRequired).message(),
                    QStringLiteral("10538 <|>")},
        MessageCase{"damaged", PDFReadError(PDFReadError::Kind::Damaged).message(),
                    QStringLiteral("10540 <|>")},
        MessageCase{"history_folder", SqliteHistory::kCannotKeepNotice.arg(kFolder),
                    QStringLiteral("10541 <|%1>").arg(kFolder)},
        MessageCase{"history_cannot_open",
                    SqliteHistory::kCannotOpenNotice.arg(kFolder + QStringLiteral("/k.sqlite"),
                                                         QStringLiteral("disk I/O error: 50%2")),
                    QStringLiteral("10545 <disk I/O error: 50%2|%1/k.sqlite>").arg(kFolder)},
        MessageCase{"up_to_date", QString::fromLatin1(kUpToDateMessage),
                    QStringLiteral("10546 <|>")},
        MessageCase{"overwrite",
                    QString::fromLatin1(SpreadsheetToIIF::kOverwriteQuestion)
                        .arg(QStringLiteral("/tmp/a (1).IIF")),
                    QStringLiteral("10550 <|/tmp/a (1).IIF>")},
        MessageCase{"not_known", QStringLiteral("The server answered with status 500"),
                    QStringLiteral("The server answered with status 500")}),
    [](const ::testing::TestParamInfo<MessageCase>& row) { return std::string(row.param.name); });

TEST(Wording, AMessageWithoutWordsOfItsOwnStaysEnglish) {
    MessageWording wording;
    // A key that belongs to no message is refused, and the result tells the caller so.
    EXPECT_FALSE(wording.setText(10063, QStringLiteral("x")));
    EXPECT_TRUE(wording.setText(10546, QStringLiteral("Aktuell")));
    EXPECT_EQ(wording.translate(QString::fromLatin1(kUpToDateMessage)), QStringLiteral("Aktuell"));
    // Words were set for one entry alone. A message whose entry has none keeps its English and
    // does not turn into an empty text.
    EXPECT_EQ(wording.translate(QString::fromLatin1(kUpdateFailedMessage)),
              QString::fromLatin1(kUpdateFailedMessage));
}

} // namespace

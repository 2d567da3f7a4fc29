/*
 * Finds the translated words for an English message that already has its file names and reasons
 * filled in. entries() pairs each key with its English text, patterns() turns those texts into
 * regular expressions in the same order, and setText() stores the translated words by key.
 * translate() walks the entries, recovers the filled-in parts from the first pattern that matches
 * and sets them into the translated words. Entries without stored words are skipped, and when no
 * entry matches, the English text comes back unchanged.
 */
#include "message_wording.h"

#include "conversion_session.h"
#include "pdf_engine.h"
#include "spreadsheet_to_iif.h"
#include "sqlite_history.h"
#include "update_check.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvrik {

namespace {

QString pdfError(PDFReadError::Kind kind) {
    return PDFReadError(kind).message();
}

// An entry's English text as a pattern: the words as they are, each placeholder a group.
struct Pattern {
    QRegularExpression expression;
    // The placeholder number of each group, in the order the groups appear.
    QList<int> numbers;
};

// For "Open %1: %2?" the result is the word Open, a group, the colon, a group and the question
// mark, with numbers {1, 2}. The fixed words are escaped, or the question mark would act as an
// operator. The groups are greedy: in "Open a: b: c?" the first takes "a: b" and the second "c".
Pattern patternOf(const QString& english) {
    static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
    Pattern pattern;
    QString expression = QStringLiteral("^");
    qsizetype done = 0;
    for (auto match = placeholder.globalMatch(english); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        expression += QRegularExpression::escape(english.mid(done, found.capturedStart() - done));
        expression += QStringLiteral("(.*)");
        pattern.numbers.append(found.captured(1).toInt());
        done = found.capturedEnd();
    }
    expression += QRegularExpression::escape(english.mid(done)) + u'$';
    pattern.expression.setPattern(expression);
    // Lets a placeholder stand for text with line breaks, which a plain dot would not match.
    pattern.expression.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// translate() uses one index for this list and for entries(), so each entry must give exactly one
// pattern, in order.
const QList<Pattern>& patterns() {
    static const QList<Pattern> made = [] {
        QList<Pattern> list;
        for (const MessageWording::Entry& entry : MessageWording::entries())
            list.append(patternOf(entry.english));
        return list;
    }();
    return made;
}

} // namespace

const QList<MessageWording::Entry>& MessageWording::entries() {
    // translate() takes the first entry that matches, so the order decides when a text fits two
    // entries.
    static const QList<Entry> table{
        {10534, ConversionSession::kRenameMessage},
        {10535, ConversionSession::kNoPdfTextMessage},
        {10536, ConversionSession::kNoTransactionsMessage},
        {10537, pdfError(PDFReadError::Kind::CannotOpen)},
        {10538, pdfError(PDFReadError::Kind::PasswordRequired)},
        {10539, pdfError(PDFReadError::Kind::WrongPassword)},
        {10540, pdfError(PDFReadError::Kind::Damaged)},
        {10541, SqliteHistory::kCannotKeepNotice},
        {10542, SqliteHistory::kCannotReadNotice},
        {10543, SqliteHistory::kMovedAsideNotice},
        {10544, SqliteHistory::kNewerNotice},
        {10545, SqliteHistory::kCannotOpenNotice},
        {10546, QString::fromLatin1(kUpToDateMessage)},
        {10547, QString::fromLatin1(kUpdateFailedMessage)},
        {10548, QString::fromLatin1(kNoUpdateAddressMessage)},
        {10549, QString::fromLatin1(SpreadsheetToIIF::kCreatedMessage)},
        {10550, QString::fromLatin1(SpreadsheetToIIF::kOverwriteQuestion)},
        {10551, QString::fromLatin1(SpreadsheetToIIF::kCannotOpenMessage)},
    };
    return table;
}

// Refuses a key without an entry, so that MainWindow::translate() can offer it to the column
// titles and hints next.
bool MessageWording::setText(quint16 key, const QString& text) {
    const QList<Entry>& table = entries();
    if (std::none_of(table.begin(), table.end(), [key](const Entry& e) { return e.key == key; }))
        return false;
    m_texts[key] = text;
    return true;
}

QString MessageWording::translate(const QString& english) const {
    const QList<Entry>& table = entries();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const auto words = m_texts.find(table[i].key);
        if (words == m_texts.end())
            continue;
        const Pattern& pattern = patterns()[i];
        const QRegularExpressionMatch match = pattern.expression.match(english);
        if (!match.hasMatch())
            continue;
        // Every placeholder at once, so that a file name holding "%2" stays as it is.
        QStringList parts(10);
        for (qsizetype group = 0; group < pattern.numbers.size(); ++group)
            parts[pattern.numbers[group]] = match.captured(int(group) + 1);
        QString text = words->second;
        static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
        QString filled;
        qsizetype done = 0;
        // With part 1 "a.pdf" and part 2 "locked", the words "%2 (%1)" give "locked (a.pdf)". A
        // number the English text does not have gives an empty piece.
        for (auto found = placeholder.globalMatch(text); found.hasNext();) {
            const QRegularExpressionMatch mark = found.next();
            filled += text.mid(done, mark.capturedStart() - done);
            filled += parts[mark.captured(1).toInt()];
            done = mark.capturedEnd();
        }
        return filled + text.mid(done);
    }
    return english;
}

} // namespace kelvrik

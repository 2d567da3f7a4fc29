/*
 * Loads bank files, PDF statements and element dumps into one list of transactions, prepares their
 * payees, categories and accounts, and writes the chosen ones to an IIF file. Readers hand rows
 * over through addTransaction; after each load the mapping lists are tidied, every row is filled
 * from its raw fields, and accounts are merged and numbered. The session owns its rows until
 * clear(), and other tables refer to them by address. Date order and year live in the shared
 * context, so they are set again before each statement. With a history, findConverted marks
 * repeated rows, and writeIIF records what it wrote.
 */
#include "conversion_session.h"

#include "conversion_context.h"

#include "date_helper.h"
#include "day_number.h"
#include "element_dump.h"
#include "fingerprint.h"
#include "iif_writer.h"
#include "mapping_rules.h"
#include "ofx_parser.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "parser_commons.h"
#include "pdf_statement_parser.h"
#include "qif_parser.h"
#include "regional.h"
#include "text_hash.h"
#include "text_lines.h"
#include "vector_registers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <unordered_set>

namespace kelvrik {

namespace {

// The input file's SHA-256, hex; empty when it cannot be read.
QString sha256Of(const QString& fileName) {
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the file through the device, so the file is never whole in memory. A read
    // that breaks off also gives an empty text, never the hash of a part.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// Only the part after the last dot counts: "may.2023.qfx" gives "QFX", and a name without a dot
// gives an empty text that matches no reader.
QString upperExtension(const QString& fileName) {
    return QFileInfo(fileName).suffix().toUpper();
}

bool isQif(const QString& upperExtension) {
    return upperExtension == u"QIF" || upperExtension == u"QMTF";
}

bool isOfxFamily(const QString& upperExtension) {
    static const QSet<QString> family{QStringLiteral("OFX"), QStringLiteral("QFX"),
                                      QStringLiteral("OFC"), QStringLiteral("QBO"),
                                      QStringLiteral("ASO")};
    return family.contains(upperExtension);
}

// Takes the list by value, so the sort works on a copy and the caller's order stays.
QStringList sortedIgnoringCase(QStringList values) {
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return values;
}

// The texts met so far, as written and ignoring case.
struct SeenTexts {
    std::unordered_set<QString, TextHash, TextEqual> asWritten;
    std::unordered_set<QString, TextHash, TextEqual> folded;
};

// Keeps the first of each text, ignoring case. A text met before as written is not folded again.
void appendUnique(QStringList& values, SeenTexts& seen, const QString& value) {
    // For "Shell", "SHELL", "Shell" the first is kept, the second is new as written but its folded
    // form is known, and the third stops here without being folded. Empty texts are never kept.
    if (value.isEmpty() || !seen.asWritten.insert(value).second)
        return;
    if (seen.folded.insert(value.toCaseFolded()).second)
        values.append(value);
}

} // namespace

const QString ConversionSession::kRenameMessage =
    QStringLiteral("Please rename the file, so it does not have accented characters.");

// Shown when a reading gave no rows and the parser saw no text on the pages; with text on them
// kNoTransactionsMessage is shown instead.
const QString ConversionSession::kNoPdfTextMessage = QStringLiteral(
    "I could not find any text data in this file. Please make sure it is not scanned PDF file, "
    "and it has transaction data.");

const QString ConversionSession::kNoTransactionsMessage =
    QStringLiteral("This file has text, but no transactions were recognised in it.");

ConversionSession::ConversionSession() = default;

// The session owns its transactions, so they go with it.
ConversionSession::~ConversionSession() {
    clear();
}

// The callback is optional; without one the text is dropped.
void ConversionSession::message(const QString& text) const {
    if (m_message)
        m_message(text);
}

bool ConversionSession::reportProgress(int loadMode, int progress) {
    if (m_progress)
        m_progress(loadMode, progress);
    return true; // the session never stops a reader
}

// The list takes ownership here: clear() destroys what it holds. Nulls are turned away, so the
// loops over m_transactions use each pointer without a test.
void ConversionSession::addTransaction(ParsedTransaction* transaction) {
    if (transaction)
        m_transactions.append(transaction);
}

// The transactions (and their split parts) are destroyed account by account, so thousands of them
// go without a search and a date recount for each.
void ConversionSession::destroyTransactions(const QList<ParsedTransaction*>& transactions) {
    // Sets, because a split part can also stand in the list as a row of its own and must be
    // destroyed only once.
    QHash<ParsedAccount*, QSet<ParsedTransaction*>> byAccount;
    QList<ParsedTransaction*> accountless;
    auto collect = [&](ParsedTransaction* transaction) {
        if (ParsedAccount* account = transaction->account())
            byAccount[account].insert(transaction);
        else
            accountless.append(transaction);
    };
    // The grouping is finished before anything is destroyed, since it reads the account and the
    // split parts of each row.
    for (ParsedTransaction* transaction : transactions) {
        collect(transaction);
        for (ParsedTransaction* part : transaction->split())
            collect(part);
    }
    for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it)
        it.key()->destroyTransactions(it.value());
    // Rows without an account have no owner to remove them in one go; duplicates are taken out
    // first, so none is destroyed twice.
    const QSet<ParsedTransaction*> unique(accountless.cbegin(), accountless.cend());
    for (ParsedTransaction* transaction : unique)
        ParsedTransaction::destroy(transaction);
}

void ConversionSession::clear() {
    // The member list is emptied before its rows are destroyed, so it never holds pointers to rows
    // already gone.
    destroyTransactions(std::exchange(m_transactions, {}));
    m_sourceLines = SourceLines();
    m_mappedAccounts.clear();
    m_statementChecks.clear();
    m_inputs.clear();
    // This table and the fingerprints are keyed by a row's address. They must go with the rows,
    // because a row loaded later may get the same address.
    m_inputOf.clear();
    m_fingerprints.clear();
}

// Returns by how many rows the list grew: 0 for a missing file or an extension without a reader.
// With 120 rows loaded and 30 more read, rows 120 to 149 belong to the new input and the result is
// 30.
int ConversionSession::loadInputFile(const QString& fileName) {
    const qsizetype before = m_transactions.size();
    // The history knows the input by its hash, taken on another thread while the file is read.
    std::future<QString> hashing;
    // Without a history the future stays invalid, which is tested before get(). If the input gives
    // no rows the hash is not used, but leaving the function still waits for the thread, as a
    // future from std::async does.
    if (m_history)
        hashing = std::async(std::launch::async, sha256Of, fileName);
    if (QFileInfo(fileName).isFile()) {
        const QString extension = upperExtension(fileName);
        static const QSet<QString> textInputs{QStringLiteral("QBO"), QStringLiteral("QIF"),
                                              QStringLiteral("OFX"), QStringLiteral("QFX")};
        // Every file starts out read in the user's date order; the file itself may prove another.
        DateHelper::setPreferredDateFormat(m_context.dates, m_options.inputDateFormat);
        clearVectorRegisterMarks();
        if (extension == u"PDF")
            parsePDFFile(fileName, true);
        else if (extension == u"JSON")
            loadElementDump(fileName);
        else if (textInputs.contains(extension))
            loadFile(fileName);
    }
    // These steps cover all rows, not just the new ones. The mapping lists have to be tidied
    // before the fill, which compiles its rules from them.
    fillPayeeCategoryMapping();
    fillAllTransactions();
    updateAccountMapping();
    // An input that gave no rows is not recorded, so the indexes in m_inputOf refer only to inputs
    // with rows.
    if (m_transactions.size() > before) {
        static const QSet<QString> bankFiles{QStringLiteral("OFX"), QStringLiteral("QFX"),
                                             QStringLiteral("QBO")};
        // The bank file flag decides later whether a row's reference goes into the history as its
        // ID; for QIF and PDF rows that ID stays empty.
        LoadedInput input{fileName, QString(), bankFiles.contains(upperExtension(fileName))};
        // Waits for the hashing thread if it is still busy. The hash is empty without a history or
        // when the file could not be read.
        if (hashing.valid())
            input.hash = hashing.get();
        const int index = int(m_inputs.size());
        m_inputs.append(input);
        for (qsizetype i = before; i < m_transactions.size(); ++i)
            m_inputOf.insert(m_transactions[i], index);
    }
    return static_cast<int>(m_transactions.size() - before);
}

// ---- What was converted before ------------------------------------------------------------

// An account with a number is known by its last digits alone: a statement printed as a PDF
// gives no account type, its web-connect file does, and the two are one account. One without a
// number is known by its place in the panel.
QString ConversionSession::historyKeyOf(const ParsedTransaction& t) const {
    const ParsedAccount* account = t.account();
    if (!account)
        return {};
    // Unlike accountKey, this leaves out the account type. The position key below needs the
    // account's order number, so updateAccountMapping must have run before.
    if (!account->accountID().isEmpty())
        return u'#' + account->accountID().right(kAccountKeyDigits);
    return positionKey(account->orderID());
}

namespace {

// Rounds instead of cutting off: 19.99 * 100 comes out just under 1999 in a double, and a plain
// cast would give 1998.
qint64 centsOf(double amount) {
    return std::llround(amount * 100);
}

// The payee as the file gives it, whatever the options make of it later.
QString printedPayee(const ParsedTransaction& t) {
    return t.rawName().isEmpty() ? t.rawMemo() : t.rawName();
}

} // namespace

// Each account's key, made once: a load has few accounts and many rows.
class ConversionSession::HistoryKeys {
public:
    explicit HistoryKeys(const ConversionSession& session) : m_session(session) {}
    // Rows in a row from one account skip the hash lookup. The reference points into m_keys and
    // may be moved by a later insert, so use it before the next call.
    const QString& of(const ParsedTransaction& t) {
        const ParsedAccount* account = t.account();
        // The null test is needed for the first row: without an account it would equal the initial
        // m_lastAccount, and m_last would be read while still null.
        if (account != m_lastAccount || m_last == nullptr) {
            auto found = m_keys.find(account);
            if (found == m_keys.end())
                found = m_keys.insert(account, m_session.historyKeyOf(t));
            // Set again after each insert, because an insert can move the values the old pointer
            // referred to.
            m_last = &*found;
            m_lastAccount = account;
        }
        return *m_last;
    }
    // The key of an account met before; safe to call from several threads.
    QString known(const ParsedTransaction& t) const { return m_keys.value(t.account()); }
    // One entry for each account, so two accounts with the same last digits give the same key
    // twice, and rows without an account add an empty one.
    std::vector<QString> all() const { return {m_keys.cbegin(), m_keys.cend()}; }

private:
    const ConversionSession& m_session;
    QHash<const ParsedAccount*, QString> m_keys;
    const ParsedAccount* m_lastAccount = nullptr;
    const QString* m_last = nullptr;
};

// Gives each loaded row a note saying whether it was converted before or also stands in another
// input, and returns the counts of both. Without a history the counts are empty and the notes are
// left as they are.
ConversionSession::Repeats ConversionSession::findConverted() {
    if (!m_history)
        return {};
    HistoryKeys keys(*this);
    // Fills the key table on this thread first. The two threads below then only read it through
    // known(), so it needs no lock.
    for (const ParsedTransaction* t : std::as_const(m_transactions))
        keys.of(*t);
    // The load's fingerprints are made on another thread while the store is read here (its
    // connection belongs to this thread), then on both, a chunk of rows at a time.
    std::vector<LoadedTransaction> load(std::size_t(m_transactions.size()));
    // Both threads draw their chunks from this counter, so each row is done by exactly one of
    // them. With 10000 rows the chunks start at 0, 4096 and 8192; the next draw gives 12288 and
    // ends the loop. The vector has its full size beforehand, so writing to separate elements
    // moves nothing.
    std::atomic<qsizetype> nextChunk = 0;
    const auto fingerprintLoad = [this, &keys, &load, &nextChunk] {
        clearVectorRegisterMarks();
        constexpr qsizetype kChunk = 4096;
        const qsizetype count = m_transactions.size();
        for (qsizetype first = nextChunk.fetch_add(kChunk); first < count;
             first = nextChunk.fetch_add(kChunk)) {
            for (qsizetype i = first; i < std::min(count, first + kChunk); ++i) {
                const ParsedTransaction& t = *m_transactions[i];
                // A row without a recorded input counts as the first one; the size test covers a
                // session with no inputs.
                const int input = m_inputOf.value(&t, 0);
                const bool bankFile = input < m_inputs.size() && m_inputs[input].bankFile;
                load[std::size_t(i)] = {keys.known(t), bankFile ? t.reference() : QString(),
                                        Fingerprint::of(qint64(std::floor(t.date())),
                                                        centsOf(t.amount()), printedPayee(t)),
                                        input};
            }
        }
    };
    auto helping = std::async(std::launch::async, fingerprintLoad);
    const std::vector<ConvertedTransaction> history = m_history->convertedIn(keys.all());
    fingerprintLoad();
    // All rows have to be ready before they are compared; get() waits for the helper's last chunk
    // and passes on an exception from it.
    helping.get();
    const std::vector<Sighting> sightings = sightingsOf(load, history);

    // Kept in row order for ConvertedRecords, which searches them in that order when the file is
    // written. They are moved out of the load only now, after the comparison has used them.
    m_fingerprints.clear();
    m_fingerprints.reserve(m_transactions.size());
    Repeats found;
    // The notes of one earlier conversion are all alike: made once, then shared.
    QHash<std::pair<QString, qint64>, ConvertedNote> notes;
    for (std::size_t i = 0; i < sightings.size(); ++i) {
        ParsedTransaction* const t = m_transactions[qsizetype(i)];
        m_fingerprints.emplace_back(t, std::move(load[i].fingerprint));
        const Sighting& seen = sightings[i];
        ConvertedNote note;
        // Two rows share a note when both the output file and the time of conversion match, so
        // writing the same file twice gives two different notes.
        if (seen.kind == Sighting::Kind::ConvertedBefore) {
            const std::pair<QString, qint64> conversion{
                seen.earlier.outputFile, seen.earlier.convertedAt.toMSecsSinceEpoch()};
            auto made = notes.find(conversion);
            // The history's time is shown as a local day: 23:30 UTC on 3 May becomes 4 May at
            // UTC+2.
            if (made == notes.end())
                made = notes.insert(conversion, {ConvertedNote::Kind::ConvertedBefore,
                                                 seen.earlier.convertedAt.toLocalTime().date(),
                                                 QFileInfo(seen.earlier.outputFile).fileName()});
            note = *made;
            ++found.convertedBefore;
        } else if (seen.kind == Sighting::Kind::AlsoLoaded) {
            note = {ConvertedNote::Kind::AlsoLoaded, QDate(),
                    QFileInfo(m_inputs.value(seen.alsoInInput).path).fileName()};
            ++found.alsoLoaded;
        }
        // Set for rows with nothing to report too: their empty note replaces one left by an
        // earlier check.
        t->setConvertedNote(note);
    }
    return found;
}

class ConversionSession::ConvertedRecords {
public:
    // The output path, the time and the input names are worked out once. All records of one file
    // therefore carry the same time, which is what lets findConverted group them into one
    // conversion.
    ConvertedRecords(const ConversionSession& session, const QString& outputFile)
        : m_session(session), m_keys(session), m_output(QFileInfo(outputFile).absoluteFilePath()),
          m_now(QDateTime::currentDateTimeUtc()) {
        for (const LoadedInput& input : session.m_inputs)
            m_inputNames.push_back(QFileInfo(input.path).fileName());
    }

    ConvertedTransaction of(const ParsedTransaction& t) {
        // A row with no recorded input uses the empty one: no file name, no hash and no bank file
        // ID.
        const qsizetype inputIndex = m_session.m_inputOf.value(&t, -1);
        static const LoadedInput none;
        const bool known = inputIndex >= 0 && inputIndex < m_session.m_inputs.size();
        const LoadedInput& input = known ? m_session.m_inputs[inputIndex] : none;
        const qint64 day = qint64(std::floor(t.date()));
        const qint64 cents = centsOf(t.amount());
        // The fingerprint made when the load was checked, unless the row changed since.
        QString fingerprint = madeFingerprint(t);
        // The stored fingerprint counts only while it fits the row's present day and amount. After
        // setYear has moved the row to another day, a new one is made here.
        if (!Fingerprint::isOf(fingerprint, day, cents))
            fingerprint = Fingerprint::of(day, cents, printedPayee(t));
        return {.accountKey = m_keys.of(t),
                .day = day,
                .cents = cents,
                .fitId = input.bankFile ? t.reference() : QString(),
                .fingerprint = fingerprint,
                .inputFile = known ? m_inputNames[std::size_t(inputIndex)] : QString(),
                .inputHash = input.hash,
                .outputFile = m_output,
                .convertedAt = m_now};
    }

private:
    // The fingerprint made for `t` when the load was checked, or none. Rows mostly come in the
    // load's order, some left out: the next few are tried before a table of all is made.
    QString madeFingerprint(const ParsedTransaction& t) {
        // Starting at position 1, positions 1 to 8 are tried. If row 4 is next, it is found on the
        // fourth try and the following search starts at 5; if row 9 is next, the table is needed.
        constexpr std::size_t kTriedInOrder = 8;
        const auto& made = m_session.m_fingerprints;
        for (std::size_t i = m_next; i < std::min(made.size(), m_next + kTriedInOrder); ++i) {
            if (made[i].first == &t) {
                m_next = i + 1;
                return made[i].second;
            }
        }
        // Built at most once for each file written, and not at all while the gaps between written
        // rows stay short.
        if (!m_positions) {
            m_positions.emplace();
            m_positions->reserve(qsizetype(made.size()));
            for (std::size_t i = 0; i < made.size(); ++i)
                m_positions->insert(made[i].first, i);
        }
        const auto found = m_positions->constFind(&t);
        // Nothing is known of a row that was not there at the last check; the caller then makes
        // its fingerprint.
        if (found == m_positions->cend())
            return {};
        // After a jump the search goes on in order from here, so the following rows need no table
        // lookup.
        m_next = *found + 1;
        return made[*found].second;
    }

    const ConversionSession& m_session;
    // The position in the session's fingerprints where the next search starts.
    std::size_t m_next = 0;
    std::optional<QHash<const ParsedTransaction*, std::size_t>> m_positions;
    HistoryKeys m_keys;
    std::vector<QString> m_inputNames;
    const QString m_output;
    const QDateTime m_now;
};

// Hands the store the keys of the loaded accounts, not single rows, and returns what the store
// reports; 0 without a history.
int ConversionSession::forgetConverted() {
    if (!m_history)
        return 0;
    HistoryKeys keys(*this);
    for (const ParsedTransaction* t : std::as_const(m_transactions))
        keys.of(*t);
    return m_history->forget(keys.all());
}

// Returns false when the file could not be read. A missing file only brings the message here; the
// result still comes from the attempts to read it below.
bool ConversionSession::loadFile(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        message(kRenameMessage);
    // Lines nobody will be shown are read as the reader takes them when the file is ASCII, as
    // bank files mostly are: its text is never whole in memory.
    const QString extension = upperExtension(fileName);
    if (!m_keepSourceLines && (isOfxFamily(extension) || isQif(extension))) {
        // When the file cannot be taken line by line, it goes on to the whole read below.
        if (const auto lines = TextLines::AsciiFileLines::open(fileName)) {
            const qsizetype before = m_transactions.size();
            const qsizetype checksBefore = m_statementChecks.size();
            parseStatementLines(*lines, fileName);
            // A file that fails to read on the way is not read at all.
            if (lines->failed()) {
                // Undoes the partial read: if 200 rows were loaded and this file added 35 before
                // it failed, the last 35 are destroyed and the list goes back to 200. The checks
                // noted for the file are taken back with them.
                destroyTransactions(m_transactions.mid(before));
                m_transactions.resize(before);
                m_statementChecks.resize(checksBefore);
                return false;
            }
            rescanDatesIfNeeded();
            return true;
        }
    }
    std::optional<SourceLines> lines = TextLines::readFile(fileName);
    if (!lines)
        return false;
    SourceLinesFeed feed(*lines);
    parseStatementLines(feed, fileName);
    // The lines are moved away only after the reader is done with them. When they are not kept, an
    // empty set replaces those of the file before.
    m_sourceLines = m_keepSourceLines ? *std::move(lines) : SourceLines();
    rescanDatesIfNeeded();
    return true;
}

// A statement's year comes from the year set by the user, its own text or the clock, never from
// the statement read before it.
void ConversionSession::prepareStatementYear() const {
    // With the year 2019 in the options, both the current and the default year become 2019. With 0
    // the current year is left alone and the default is taken from it. Call this before each
    // reading, since the context is shared by all of them.
    if (m_options.year > 0)
        DateHelper::setCurrentYear(m_context.dates, m_options.year);
    DateHelper::setDefaultYear(m_context.dates, m_options.year > 0
                                                    ? m_options.year
                                                    : DateHelper::currentYear(m_context.dates));
}

namespace {

// For a reading that is turned down: its rows never entered m_transactions, so clear() would not
// reach them.
void destroyAll(const QList<ParsedTransaction*>& transactions) {
    for (ParsedTransaction* transaction : transactions)
        ParsedTransaction::destroy(transaction);
}

} // namespace

namespace {

ConversionSession::CheckedStatement checkedPdf(const QString& fileName,
                                               const PDFStatementParser& parser,
                                               const QList<ParsedTransaction*>& rows,
                                               const QString& otherEngine) {
    // Copies what it needs from the parser, which lives only as long as the caller. The rows stay
    // owned by the session, and otherEngine is empty when the first reading was kept.
    ConversionSession::CheckedStatement statement;
    statement.fileName = QFileInfo(fileName).fileName();
    statement.filePath = fileName;
    statement.engine = parser.engineIndex();
    statement.rows = rows;
    statement.result = parser.checkResult;
    statement.marks = parser.marks;
    statement.otherEngine = otherEngine;
    return statement;
}

} // namespace

// A statement that does not balance with the chosen engine is read again with the other one;
// the other reading is kept only when it balances.
void ConversionSession::parsePDFFile(const QString& fileName, bool clearBeforeParse) {
    prepareStatementYear();
    DateHelper::setPreferredDateFormat(m_context.dates, m_options.inputDateFormat);
    // Keeps the user's answer outside the callback, so a second reading can use the same password
    // without asking again. It stays unset when no password was asked for or given.
    std::optional<QString> password;
    const PasswordCallback ask = [this, &password] {
        password = m_password ? m_password() : std::nullopt;
        return password;
    };
    PDFStatementParser parser(m_context, m_options.pdfLibrary);
    QList<ParsedTransaction*> found;
    try {
        parser.parse(fileName, found, ask);
    } catch (const PDFReadError& error) {
        message(error.message());
        return;
    }
    const PDFStatementParser* kept = &parser;
    std::optional<PDFStatementParser> second;
    QString engine;
    // Only a statement that was checked and differs is read twice; any other outcome keeps the
    // first reading.
    if (parser.checkResult.outcome == StatementCheck::Outcome::Differs) {
        const int other =
            m_options.pdfLibrary == PDFEngine::mupdfIndex() ? 0 : PDFEngine::mupdfIndex();
        // The first reading may have changed the dates in the shared context, so the second starts
        // from the same settings as the first did.
        prepareStatementYear();
        DateHelper::setPreferredDateFormat(m_context.dates, m_options.inputDateFormat);
        // Built in the optional declared outside this block, because `kept` may point to it until
        // the check is recorded at the end.
        second.emplace(m_context, other);
        QList<ParsedTransaction*> secondFound;
        try {
            second->parse(fileName, secondFound, [&password] { return password; });
        } catch (const PDFReadError&) {
            // The first reading stands.
        }
        // Exactly one of the two lists survives: the other is destroyed here, and the rows, the
        // parser and the engine's name are switched together so the recorded check matches the
        // rows.
        if (second->checkResult.outcome == StatementCheck::Outcome::Balanced) {
            destroyAll(found);
            found = secondFound;
            kept = &*second;
            engine = PDFEngine::libraryNames().value(other);
        } else {
            destroyAll(secondFound);
        }
    }
    for (ParsedTransaction* transaction : std::as_const(found))
        addTransaction(transaction);
    // The flag only decides whether an empty result is reported; nothing is cleared here.
    if (found.isEmpty() && clearBeforeParse)
        message(parser.pagesHaveText ? kNoTransactionsMessage : kNoPdfTextMessage);
    if (!found.isEmpty())
        m_statementChecks.append(checkedPdf(fileName, *kept, found, engine));
}

void ConversionSession::loadElementDump(const QString& fileName) {
    std::optional<std::vector<std::unique_ptr<Page>>> pages;
    // An unreadable file and one that is no dump both leave `pages` empty and get the same
    // message.
    if (const std::optional<QByteArray> bytes = TextLines::readBytes(fileName))
        pages = readElementDump(m_context.dates, *bytes);
    if (!pages) {
        message(fileName + QStringLiteral(": not an element dump"));
        return;
    }
    prepareStatementYear();
    DateHelper::setPreferredDateFormat(m_context.dates, m_options.inputDateFormat);
    QList<ParsedTransaction*> found;
    // The pages are already extracted, so the parser runs on them directly: no engine is chosen,
    // no password is asked for and there is no second reading.
    PDFStatementParser parser(m_context);
    parser.run(*pages, found);
    for (ParsedTransaction* transaction : std::as_const(found))
        addTransaction(transaction);
    if (found.isEmpty())
        message(parser.pagesHaveText ? kNoTransactionsMessage : kNoPdfTextMessage);
    else
        m_statementChecks.append(checkedPdf(fileName, parser, found, QString()));
}

// Chooses the reader by extension and returns its result, or 0 when neither kind fits. Rows reach
// the session through the view callback while the lines are read, so callers find this file's rows
// by the list's size before the call.
int ConversionSession::parseStatementLines(LineSource& lines, const QString& fileName) {
    const QString extension = upperExtension(fileName);
    const LoadCallback load = [this](int mode, int progress) {
        return reportProgress(mode, progress);
    };
    const ImportItemCallback view = [this](ParsedTransaction* t) { addTransaction(t); };
    if (isOfxFamily(extension)) {
        const qsizetype before = m_transactions.size();
        const int result = OFXParser::parseLines(m_context, lines, fileName, load, view);
        noteBankFilePeriods(m_transactions.mid(before), fileName);
        return result;
    }
    if (isQif(extension)) {
        // Lets the QIF reader empty the whole session, including rows from inputs loaded earlier.
        const ImportResetCallback reset = [this] { clear(); };
        return QIFParser::parseLines(m_context, lines, fileName, load, view, {}, {}, reset,
                                     QString(), QString());
    }
    return 0;
}

// The rows an OFX family file dates outside the days its statement covers are marked; each
// account's closing balance is kept for the check lines. Nothing else is checked.
void ConversionSession::noteBankFilePeriods(const QList<ParsedTransaction*>& loaded,
                                            const QString& fileName) {
    QList<ParsedAccount*> accounts;
    for (ParsedTransaction* t : loaded) {
        ParsedAccount* account = t->account();
        if (!account)
            continue;
        if (!accounts.contains(account))
            accounts.append(account);
        const double day = std::floor(t->date());
        // Both ends belong to the period, and the time of day is dropped first. With a period from
        // 45000 to 45030, a row at 45030.75 is inside and one at 45031 is outside. Without an end
        // day, or without a date on the row, nothing is marked; a mark from before is then
        // removed.
        t->setOutsidePeriod(account->periodTo() > 0 && day > 0 &&
                            (day < account->periodFrom() || day > account->periodTo()));
    }
    for (const ParsedAccount* account : std::as_const(accounts)) {
        // An account with neither a balance nor a period has nothing to show, so it gets no check
        // line.
        if (account->rawBalance().isEmpty() && account->periodTo() <= 0)
            continue;
        CheckedStatement statement;
        statement.fileName = QFileInfo(fileName).fileName();
        statement.bankFile = true;
        statement.accountID = account->accountID();
        statement.closingBalance = account->rawBalance();
        // Both counts run over the account's own list, not over `loaded`.
        statement.result.rows = int(account->transactions().size());
        statement.result.rowsOutsidePeriod =
            int(std::count_if(account->transactions().begin(), account->transactions().end(),
                              [](const ParsedTransaction* t) { return t->outsidePeriod(); }));
        m_statementChecks.append(statement);
    }
}

// File names and finished texts go in only as arguments, never as the pattern. Qt fills both
// places in one pass, so a "%2" inside a file name stays as it is.
QString ConversionSession::CheckedStatement::line(const Wording& words) const {
    if (!bankFile) {
        const QString text = words.statement.arg(fileName, result.line(words.check));
        return otherEngine.isEmpty() ? text : words.otherEngine.arg(text, otherEngine);
    }
    const QString name = accountID.isEmpty() ? fileName : words.account.arg(fileName, accountID);
    const QString text = closingBalance.isEmpty() ? words.noClosingBalance.arg(name)
                                                  : words.closingBalance.arg(name, closingBalance);
    return result.withRowsOutsidePeriod(text, words.check);
}

QString ConversionSession::CheckedStatement::line() const {
    return line(Wording());
}

// A file that proved another date order than the one it was read with is read again in that
// order; so are the transactions loaded before it.
void ConversionSession::rescanDatesIfNeeded() {
    if (!DateHelper::rescanNeeded(m_context.dates))
        return;
    // The proven order has to become the preferred one before the rows below are converted with
    // it.
    DateHelper::setConfirmedAsPreferredDateFormat(m_context.dates);
    for (ParsedTransaction* transaction : std::as_const(m_transactions)) {
        double date = 0;
        // Starts from the text in the file, not from the date already set. If "03/04/2024" was
        // read as 4 March and a later "25/04/2024" proves that the day comes first, it becomes 3
        // April. A row whose text cannot be converted keeps its date.
        if (DateHelper::convertDate(m_context.dates, transaction->rawDate(), date, 0))
            transaction->setDate(date);
    }
}

void ConversionSession::setYear(int year) {
    // Kept in the options as well, so statements loaded later get the same year from
    // prepareStatementYear when it is above 0.
    m_options.year = year;
    DateHelper::setCurrentYear(m_context.dates, year);
    for (ParsedTransaction* transaction : std::as_const(m_transactions)) {
        const double dayNumber = transaction->date();
        const QDate date = DayNumber::toDate(dayNumber);
        if (!date.isValid())
            continue;
        // A day the new month lacks becomes its last one: 29 February 2024 moved to 2023 gives 28
        // February. Moving back to 2024 leaves it on the 28th, because the row's present date is
        // the starting point.
        const int day = std::min(date.day(), QDate(year, date.month(), 1).daysInMonth());
        // The fraction of the day number is the time of day; it is put back after the date is
        // changed.
        const double timeOfDay = dayNumber - std::floor(dayNumber);
        transaction->setDate(DayNumber::fromDate(QDate(year, date.month(), day)) + timeOfDay);
    }
    DateHelper::setDefaultYear(m_context.dates, year);
}

// The three mapping lists compiled once for a whole pass. It is a snapshot: later edits to the
// options need a new one.
struct ConversionSession::CompiledRules {
    QList<MappingRules::Rule> payee;
    QList<MappingRules::Rule> payeeCategory;
    QList<MappingRules::Rule> category;

    explicit CompiledRules(const ConversionOptions& options)
        : payee(MappingRules::compile(options.payeeMapping)),
          payeeCategory(MappingRules::compile(options.payeeCategoryMapping)),
          category(MappingRules::compile(options.categoryMapping)) {}
};

// Compiles all rules for this one row; for many rows use fillAllTransactions, which compiles them
// once.
void ConversionSession::fillTransaction(ParsedTransaction& t) const {
    fillTransaction(t, CompiledRules(m_options));
}

void ConversionSession::fillTransaction(ParsedTransaction& t, const CompiledRules& rules) const {
    // Starts from the raw fields each time, so filling a row again after an option has changed
    // does not swap payee and memo back or map a mapped value.
    QString memo = t.rawMemo();
    QString name = t.rawName();
    if (m_options.switchPayeeMemo)
        std::swap(memo, name);
    t.setMemo(memo);
    // The memo must be complete before the payee is chosen, since the payee may be taken from it.
    // With an empty memo and the reference "4711" the memo becomes "Reference 4711", and that text
    // is what extractPayee gets.
    if (t.memo().isEmpty() && !t.reference2().isEmpty())
        t.setMemo(QStringLiteral("Reference ") + t.reference2());
    if (!name.isEmpty())
        t.setPayee(name);
    else if (m_options.duplicatePayeeMemo)
        t.setPayee(ParserCommons::extractPayee(m_context.dates, t.memo()));
    else
        t.setPayee(QString());
    // The payee is passed twice: as the text to look up and as the value to keep when no rule
    // fits.
    t.setMappedPayee(MappingRules::mapValue(t.payee(), rules.payee, t.payee()));

    // The category rules look at the category the file gave; payee rules may replace it first.
    // Split parts are written as lines of their own, each with its own category.
    auto mapCategory = [&](ParsedTransaction& target) {
        // The payee rule's result is only the fallback for the category rules. If the file says
        // "Food" and the payee rule gives "Groceries", the result is "Groceries" unless a category
        // rule fits "Food". Split parts are matched by the payee of the whole transaction.
        const QString fromPayee =
            MappingRules::mapValue(t.payee(), rules.payeeCategory, target.rawJustCategory());
        target.setMappedCategory(
            MappingRules::mapValue(target.rawJustCategory(), rules.category, fromPayee));
    };
    mapCategory(t);
    for (ParsedTransaction* part : t.split())
        mapCategory(*part);
}

void ConversionSession::fillAllTransactions() {
    const CompiledRules rules(m_options);
    for (ParsedTransaction* transaction : std::as_const(m_transactions))
        fillTransaction(*transaction, rules);
}

void ConversionSession::fillPayeeCategoryMapping() {
    // The lists are tidied first, so the patterns found in the rows are offered to clean lists.
    MappingRules::mappingCleanup(m_options.categoryMapping);
    MappingRules::mappingCleanup(m_options.payeeCategoryMapping);
    MappingRules::mappingCleanup(m_options.payeeMapping);
    QStringList payees;
    QStringList categories;
    SeenTexts seenPayees;
    SeenTexts seenCategories;
    for (const ParsedTransaction* transaction : std::as_const(m_transactions)) {
        // One pass collects both lists; the sets keep it quick when thousands of rows repeat a few
        // payees.
        appendUnique(payees, seenPayees, transaction->payee());
        appendUnique(categories, seenCategories, transaction->rawJustCategory());
    }
    payees = sortedIgnoringCase(payees);
    MappingRules::offerPatterns(m_options.payeeCategoryMapping, payees);
    MappingRules::offerPatterns(m_options.payeeMapping, payees);
    MappingRules::offerPatterns(m_options.categoryMapping, sortedIgnoringCase(categories));
}

// Two files of one account bring two account objects with the same label. The first one met stands
// for both, and rows of the other are switched to it, so the panel shows the account once.
void ConversionSession::updateAccountMapping() {
    QHash<QString, ParsedAccount*> representatives;
    QList<ParsedAccount*> order;
    // Rows come in runs of one account: a run shares the representative of its first row.
    const ParsedAccount* previous = nullptr;
    ParsedAccount* previousRepresentative = nullptr;
    for (ParsedTransaction* transaction : std::as_const(m_transactions)) {
        ParsedAccount* account = transaction->account();
        if (!account)
            continue;
        if (account != previous) {
            previous = account;
            // A new label gets a null entry here, which marks it as not met yet. Labels that
            // differ only in case count as one.
            ParsedAccount*& representative =
                representatives[account->accountLabel().toCaseFolded()];
            if (!representative) {
                representative = account;
                order.append(account);
            }
            // The pointer is copied out, because the reference into the hash may not outlast the
            // next insert.
            previousRepresentative = representative;
        }
        if (previousRepresentative != account)
            transaction->switchAccount(previousRepresentative);
    }
    // Goes through the list, not the hash, so accounts are numbered in the order their first rows
    // appear.
    for (ParsedAccount* account : std::as_const(order))
        addAccountMapping(account);
}

// The index is the place among all accounts, not among those of one type. With nameless accounts
// in places 0, 1 and 2, where the last is a credit card, the names are "Checking", "Checking1" and
// "CreditCard2".
QString ConversionSession::defaultAccountName(const ParsedAccount& account, int index) {
    if (!account.accountName().isEmpty())
        return account.accountName();
    QString name;
    switch (account.accountType()) {
    case 2:
        name = QStringLiteral("CreditCard");
        break;
    case 3:
        name = QStringLiteral("Cash");
        break;
    case 4:
        name = QStringLiteral("Investments");
        break;
    default:
        name = QStringLiteral("Checking");
        break;
    }
    return index > 0 ? name + QString::number(index) : name;
}

// Includes the account type, so two accounts with the same last digits but different types keep
// separate names. A number shorter than the kept digits is used whole, and an index outside the
// list gives an empty key.
QString ConversionSession::accountKey(int index) const {
    const ParsedAccount* account = m_mappedAccounts.value(index);
    if (!account)
        return {};
    if (!account->accountID().isEmpty())
        return u'A' + ParsedAccount::getAccountRawType(account->accountType()) + u'#' +
               account->accountID().right(kAccountKeyDigits);
    return positionKey(index);
}

QString ConversionSession::positionKey(int index) const {
    const ParsedAccount* account = m_mappedAccounts.value(index);
    if (!account)
        return {};
    return u'A' + ParsedAccount::getAccountRawType(account->accountType()) + QString::number(index);
}

// Lines have the form "key=name", as mappingAccountChange writes them. The first one with a name
// wins, and an empty result means none is kept.
QString ConversionSession::rememberedAccountName(const QString& key) const {
    for (const QString& line : std::as_const(m_memorizedAccountMapping)) {
        if (MappingRules::patternOf(line) == key && !MappingRules::outputOf(line).isEmpty())
            return MappingRules::outputOf(line);
    }
    return {};
}

// An account with a number is remembered under it; until a name is kept for the number, the
// name kept for its place in the panel is offered.
void ConversionSession::addAccountMapping(ParsedAccount* account) {
    // This runs after each load for all accounts; one that is already listed keeps its place and
    // the name the user may have given it.
    if (!account || m_mappedAccounts.contains(account))
        return;
    const int index = static_cast<int>(m_mappedAccounts.size());
    // The account must be in the list before its keys are asked for, since both key methods look
    // it up by index. Its order number equals its place in the list.
    m_mappedAccounts.append(account);
    account->setOrderID(index);
    QString name = rememberedAccountName(accountKey(index));
    if (name.isEmpty())
        name = rememberedAccountName(positionKey(index));
    if (name.isEmpty())
        name = defaultAccountName(*account, index);
    account->setTargetAccountName(name);
}

void ConversionSession::mappingAccountChange(int index, const QString& name) {
    ParsedAccount* account = m_mappedAccounts.value(index);
    if (!account)
        return;
    const QString trimmed = name.trimmed();
    account->setTargetAccountName(trimmed);
    // Any older line for the key is removed first, so a key has at most one line. A blank name
    // therefore only forgets the old one, and the default is offered again at a later load.
    const QString key = accountKey(index);
    m_memorizedAccountMapping.removeIf(
        [&](const QString& line) { return MappingRules::patternOf(line) == key; });
    if (!trimmed.isEmpty())
        m_memorizedAccountMapping.append(key + u'=' + trimmed);
}

void ConversionSession::memorizeAccountMapping() {
    for (const ParsedAccount* account : std::as_const(m_mappedAccounts)) {
        const QString& name = account->targetAccountName();
        // A name that the file itself gives needs no remembering.
        if (name.isEmpty() || name == account->accountName())
            continue;
        // Removing the name before putting it in front moves it up instead of listing it twice,
        // also when only the case differs. The last account handled ends up first, and the oldest
        // names beyond ten drop off.
        m_memorizedAccounts.removeIf(
            [&](const QString& known) { return known.compare(name, Qt::CaseInsensitive) == 0; });
        m_memorizedAccounts.prepend(name);
    }
    while (m_memorizedAccounts.size() > 10)
        m_memorizedAccounts.removeLast();
}

// Keeps the given order and leaves out nulls; without a test function each remaining row counts as
// checked.
QList<ParsedTransaction*> ConversionSession::prepareTransactionList(
    const QList<ParsedTransaction*>& ordered,
    const std::function<bool(const ParsedTransaction*)>& isChecked) {
    QList<ParsedTransaction*> result;
    for (ParsedTransaction* transaction : ordered) {
        if (transaction && (!isChecked || isChecked(transaction)))
            result.append(transaction);
    }
    return result;
}

ConversionSession::Written ConversionSession::writeIIF(const QString& fileName,
                                                       const QList<ParsedTransaction*>& checked,
                                                       const IIFOutputOptions& output) {
    // The settings must be complete before the writing starts, because the other thread reads them
    // from the same context.
    IIFParser::Settings& settings = m_context.iif;
    settings.expensesAccount = output.expensesAccount;
    settings.incomeAccount = output.incomeAccount;
    settings.dateFormat = DateHelper::normalizeDateFormat(output.dateFormat);
    settings.decimalSeparator = Regional::current().decimalSeparator;
    // The file is written on another thread while the history takes the rows here, in a
    // transaction kept only once the file is in place: a failed write records nothing.
    clearVectorRegisterMarks();
    // Without a history there is nothing to do meanwhile, so the writing is deferred and runs on
    // this thread inside get(). The lambda refers to the arguments, which outlive it because get()
    // is called before the return.
    auto writing = std::async(m_history ? std::launch::async : std::launch::deferred, [&] {
        return IIFParser::saveIIFFile(m_context.iif, fileName, checked, output.target);
    });
    std::unique_ptr<ConversionHistory::Pending> pending;
    if (m_history) {
        ConvertedRecords records(*this, fileName);
        // Records are made one by one as the store asks for them by index, so they are not all
        // built beforehand.
        pending = m_history->stage(std::size_t(checked.size()), [&](std::size_t index) {
            return records.of(*checked[qsizetype(index)]);
        });
    }
    Written result;
    result.file = writing.get();
    memorizeAccountMapping();
    // The commit waits for the writer's result. `recorded` is true only when the file was written,
    // the rows were staged and the commit succeeded, so a caller can tell a missing record from a
    // failed file.
    if (result.file && m_history)
        result.recorded = pending && pending->commit();
    return result;
}

} // namespace kelvrik

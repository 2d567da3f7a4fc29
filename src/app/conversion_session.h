#pragma once

#include "conversion_context.h"
#include "conversion_history.h"
#include "statement_check.h"
#include "statement_marks.h"
#include "text_lines.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelvrik {

class ParsedAccount;
class ParsedTransaction;

// The options a conversion reads; the window shows them as controls and the command line takes
// them from the settings.
struct ConversionOptions {
    bool switchPayeeMemo = false;   // "Switch Payee and Memo"
    bool duplicatePayeeMemo = true; // "Duplicate Name as Memo when missing"
    QString inputDateFormat = QStringLiteral("M/D/Y");
    int pdfLibrary = 0;       // "PDF Library:", an index of PDFEngine::libraryNames()
    int year = 0;             // "Set year if missing:"; 0 keeps the date module's current year
    QStringList payeeMapping; // payee → payee rules
    QStringList payeeCategoryMapping; // payee → category rules
    QStringList categoryMapping;      // category → category rules
};

// What the IIF panel holds for a conversion.
struct IIFOutputOptions {
    int target = 0; // "Transactions", "Donations", "Bills"
    QString dateFormat = QStringLiteral("MM/DD/YYYY");
    QString expensesAccount = QStringLiteral("Expenses");
    QString incomeAccount = QStringLiteral("Income");
};

// One conversion from statement files to an IIF file, without any window: loading files into
// the right reader, the date re-read after a load, the payee/memo/category fill, the account
// panel's names, and writing the IIF file. The window drives it; the command line uses it
// directly.
//
// The session lists the transactions of the current load without owning them (they belong to
// their accounts); clear() destroys them.
class ConversionSession {
public:
    using MessageCallback = std::function<void(const QString& message)>;
    // A reader's progress: the load mode and its position (see LoadCallback).
    using ProgressCallback = std::function<void(int loadMode, int progress)>;
    // Asked for the password of a protected PDF; nothing when the user cancels.
    using PasswordCallback = std::function<std::optional<QString>()>;

    // Shown when the file to load is not there (its name may not survive the trip here).
    static const QString kRenameMessage;
    // Shown when a PDF holds no text at all (a scanned statement).
    static const QString kNoPdfTextMessage;
    // Shown when a PDF holds text but no transaction was recognised in it.
    static const QString kNoTransactionsMessage;

    ConversionSession();
    ~ConversionSession();
    ConversionSession(const ConversionSession&) = delete;
    ConversionSession& operator=(const ConversionSession&) = delete;

    ConversionOptions& options() { return m_options; }
    // The conversion's own context (its trace sink is set here).
    ConversionContext& context() { return m_context; }
    const ConversionOptions& options() const { return m_options; }
    void setMessageCallback(MessageCallback callback) { m_message = std::move(callback); }
    void setProgressCallback(ProgressCallback callback) { m_progress = std::move(callback); }
    void setPasswordCallback(PasswordCallback callback) { m_password = std::move(callback); }

    // Destroys the transactions of the load and forgets the source lines and the account panel.
    void clear();

    // The history of converted transactions (not owned; nullptr: none is kept).
    void setHistory(ConversionHistory* history) { m_history = history; }
    ConversionHistory* history() const { return m_history; }
    // Notes on each loaded transaction whether it was converted before or is a copy of one from
    // an earlier input of this load (convertedNote()), and counts them.
    struct Repeats {
        int convertedBefore = 0;
        int alsoLoaded = 0;
        int total() const { return convertedBefore + alsoLoaded; }
    };
    Repeats findConverted();
    // Forgets the conversions of the loaded accounts; how many transactions were forgotten.
    int forgetConverted();

    // Loads one file by its extension (.PDF, .QBO, .QIF, .OFX, .QFX, and .JSON for a dump of a
    // PDF's elements; others load nothing), then
    // offers new payees and categories as rules, fills every transaction and updates the account
    // panel. Returns how many transactions the file added.
    int loadInputFile(const QString& fileName);
    // Reads a text input into lines and hands them to its reader; false when the file could not
    // be read.
    bool loadFile(const QString& fileName);
    // Reads a PDF statement with the chosen engine and appends its transactions. With
    // clearBeforeParse, a statement that yields none is reported. A file that cannot be read is
    // reported with the reason.
    void prepareStatementYear() const;
    void parsePDFFile(const QString& fileName, bool clearBeforeParse);
    // Runs the PDF statement reader over pages dumped by --dump-elements (a .json file) and
    // appends the transactions, like parsePDFFile.
    void loadElementDump(const QString& fileName);
    // Hands decoded lines to the reader the file's extension selects; the reader's count.
    int parseStatementLines(LineSource& lines, const QString& fileName);
    void noteBankFilePeriods(const QList<ParsedTransaction*>& loaded, const QString& fileName);

    // "Set year if missing:" changed: every loaded transaction's date moves into `year` (month,
    // day and time kept; 29 February becomes 28 February in a year without it), and dates read
    // from now on without a year get it too.
    void setYear(int year);

    // Payee, memo and mapped values of one transaction (and of its split parts) from the raw
    // texts, the options and the rules.
    void fillTransaction(ParsedTransaction& transaction) const;
    void fillAllTransactions();
    // Offers every payee and category of the load that no rule names yet as an empty rule.
    void fillPayeeCategoryMapping();

    // The account panel: one entry per account label, in order of first appearance.
    void updateAccountMapping();
    void addAccountMapping(ParsedAccount* account);
    // The user typed `name` as the output account of panel entry `index`.
    void mappingAccountChange(int index, const QString& name);
    // Remembers the chosen output names, most recent first, at most ten.
    void memorizeAccountMapping();
    // The key under which the name of panel entry `index` is kept: "A" + the account's type text
    // + "#" + the last four characters of its number, or, without a number, its position key.
    QString accountKey(int index) const;
    // "A" + the account's type text + its panel index.
    QString positionKey(int index) const;
    static constexpr int kAccountKeyDigits = 4;
    // The name kept under `key`; empty when none is.
    QString rememberedAccountName(const QString& key) const;
    static QString defaultAccountName(const ParsedAccount& account, int index);

    const QList<ParsedTransaction*>& transactions() const { return m_transactions; }
    // The lines of the last text input, as read; nothing when they are not kept.
    const SourceLines& sourceLines() const { return m_sourceLines; }
    // Whether the lines of a text input are kept after reading (for showing them); on unless
    // turned off.
    void setKeepSourceLines(bool keep) { m_keepSourceLines = keep; }
    // The statement check of every PDF statement loaded since the last clear, with its file name;
    // for an OFX family file, each account's closing balance and the rows dated outside the days
    // the file covers.
    struct CheckedStatement {
        QString fileName;
        StatementCheck::Result result;
        // The other engine, when the chosen one's reading did not balance and this one's did.
        QString otherEngine;
        // A PDF statement: the file as opened, the engine whose reading was kept, its rows (not
        // owned; valid until the next clear) and what else the reader used on its pages.
        QString filePath;
        int engine = 0;
        QList<ParsedTransaction*> rows;
        StatementMarks marks;
        // An OFX family file's account: its number and closing balance as written.
        bool bankFile = false;
        QString accountID;
        QString closingBalance;

        // The words of the lines, English unless a window gives its own; each comment names
        // what %1, %2 … stand for.
        struct Wording {
            StatementCheck::Wording check;
            // file name, the check's line
            QString statement = QStringLiteral("%1: %2");
            // the line, the other engine
            QString otherEngine =
                QStringLiteral("%1 (read with %2: the chosen engine's reading did not balance)");
            // file name, account number
            QString account = QStringLiteral("%1, account %2");
            // file name (with the account), closing balance
            QString closingBalance = QStringLiteral("%1: closing balance %2");
            // file name (with the account)
            QString noClosingBalance = QStringLiteral("%1: no closing balance given");
        };

        // "statement.pdf: statement check: balanced — …", "bank.qfx, account 1234: closing
        // balance 1,234.56".
        QString line(const Wording& words) const;
        QString line() const;
    };
    const QList<CheckedStatement>& statementChecks() const { return m_statementChecks; }
    const QList<ParsedAccount*>& mappedAccounts() const { return m_mappedAccounts; }
    // Recently used output names (most recent first) and "account key=name" lines.
    QStringList& memorizedAccounts() { return m_memorizedAccounts; }
    QStringList& memorizedAccountMapping() { return m_memorizedAccountMapping; }

    // The transactions of `ordered` that `isChecked` accepts, in that order.
    static QList<ParsedTransaction*>
    prepareTransactionList(const QList<ParsedTransaction*>& ordered,
                           const std::function<bool(const ParsedTransaction*)>& isChecked);

    // Writes `checked` (in that order) as an IIF file with the given options, records them in
    // the history once the file is in place, then remembers the chosen account names.
    struct Written {
        bool file = false;
        // False when the history could not record them.
        bool recorded = true;
    };
    Written writeIIF(const QString& fileName, const QList<ParsedTransaction*>& checked,
                     const IIFOutputOptions& output);

private:
    // Destroys the transactions and their split parts.
    static void destroyTransactions(const QList<ParsedTransaction*>& transactions);
    struct CompiledRules;
    void fillTransaction(ParsedTransaction& transaction, const CompiledRules& rules) const;
    bool reportProgress(int loadMode, int progress);
    void addTransaction(ParsedTransaction* transaction);
    void rescanDatesIfNeeded();
    void message(const QString& text) const;

    ConversionOptions m_options;
    // What the conversion learns and makes while it reads and writes (dates, the statement's
    // bank, accounts, trace), handed to every reader, the date conversion and the writer the
    // session calls. Reading a payee or the year learns dates, also in the const calls.
    mutable ConversionContext m_context;
    ConversionHistory* m_history = nullptr;
    // The inputs of the load in order, and the input each transaction came from.
    struct LoadedInput {
        QString path;
        QString hash;
        bool bankFile = false;
    };
    QList<LoadedInput> m_inputs;
    QHash<const ParsedTransaction*, int> m_inputOf;
    // Each transaction's fingerprint, made when the load was checked against the history, in the
    // load's order then.
    std::vector<std::pair<const ParsedTransaction*, QString>> m_fingerprints;
    QString historyKeyOf(const ParsedTransaction& t) const;
    class HistoryKeys;
    // Makes what the history keeps of a transaction written to a file.
    class ConvertedRecords;
    MessageCallback m_message;
    ProgressCallback m_progress;
    PasswordCallback m_password;
    QList<ParsedTransaction*> m_transactions;
    SourceLines m_sourceLines;
    bool m_keepSourceLines = true;
    QList<CheckedStatement> m_statementChecks;
    QList<ParsedAccount*> m_mappedAccounts;
    QStringList m_memorizedAccounts;
    QStringList m_memorizedAccountMapping;
};

} // namespace kelvrik

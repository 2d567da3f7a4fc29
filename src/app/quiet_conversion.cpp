/*
 * Converts statement files to IIF from the command line, with one output for all inputs or one per
 * input on several threads. Settings are read once, overridden by what the command line gave, and
 * after that only read by the conversions. Each conversion loads its inputs into a session of its
 * own, leaves out repeats unless told otherwise, writes the file and then goes through the
 * statement checks; its result is an exit status. Messages go through a report that either prints
 * at once or keeps them, so that a batch can print whole reports in input order.
 */
#include "quiet_conversion.h"

#include "app_modules.h"

#include "command_line.h"

#include "first_run.h"
#include "iif_writer.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "pdf_engine.h"
#include "platform.h"
#include "settings_keys.h"
#include "sqlite_history.h"
#include "storage.h"
#include "terminal_password.h"
#include "version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kelvrik {

namespace CommandLine {

void printOut(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

namespace {

// A message as stderr shows it: the program's name first, one line.
QByteArray errorLine(const QString& text) {
    return (QStringLiteral("kelvrik: ") + text + u'\n').toLocal8Bit();
}

} // namespace

void printError(const QString& text) {
    std::fputs(errorLine(text).constData(), stderr);
}

// The text is turned into bytes here, and a kept report holds them together with the stream they
// belong to, so that flush can replay output and errors in the order they came.
void ConversionReport::out(const QString& text) {
    if (!m_kept)
        printOut(text);
    else
        m_lines.emplace_back(false, text.toLocal8Bit());
}

void ConversionReport::error(const QString& text) {
    if (!m_kept)
        printError(text);
    else
        m_lines.emplace_back(true, errorLine(text));
}

void ConversionReport::flush() {
    for (const auto& [onError, bytes] : m_lines) {
        std::fputs(bytes.constData(), onError ? stderr : stdout);
        std::fflush(onError ? stderr : stdout);
    }
    m_lines.clear();
}

namespace {

// A file must be larger than this, 4194304 bytes, to get a progress line; the interval below
// allows at most five updates a second.
constexpr qint64 kProgressFileSize = 4 * 1024 * 1024;
constexpr qint64 kProgressInterval = 200; // milliseconds

// A progress line on the terminal while a large file is read; nothing when stderr is no
// terminal.
class ProgressLine {
public:
    explicit ProgressLine(bool allowed) : m_allowed(allowed) {}
    void start(const QString& fileName) {
        m_active =
            m_allowed && isatty(fileno(stderr)) && QFileInfo(fileName).size() > kProgressFileSize;
        m_name = QFileInfo(fileName).fileName();
        m_timer.start();
    }
    void update(int loadMode, int progress) {
        if (!m_active || loadMode != 1 || m_timer.elapsed() < kProgressInterval)
            return;
        m_timer.restart();
        std::fputs(QStringLiteral("\rReading %1: %2 transactions")
                       .arg(m_name)
                       .arg(progress)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        m_shown = true;
    }
    // Erases the line so that the next message starts on a clean one. It also switches progress
    // off until the next start, so a message in the middle of a file ends the updates for that
    // file.
    void finish() {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
        m_active = m_shown = false;
    }

private:
    bool m_allowed;
    bool m_active = false;
    bool m_shown = false;
    QString m_name;
    QElapsedTimer m_timer;
};

// The options a quiet conversion takes from the settings; the window-only keys stay unread.
void readOptions(const Storage& store, ConversionOptions& options, IIFOutputOptions& output) {
    using namespace SettingsKeys;
    options.duplicatePayeeMemo = store.readBoolean(PayeeMemoDuplicate, PayeeMemoDuplicateDefault);
    options.switchPayeeMemo =
        store.readBoolean(SwitchPayeeDescription, SwitchPayeeDescriptionDefault);
    const QString dateOrder = store.readString(InputDateFormat, InputDateFormatDefault.toString());
    options.inputDateFormat = InputDateFormats[choiceIndex(dateOrder, InputDateFormats)].toString();
    options.payeeMapping = store.readStringList(PayeeMapping);
    options.payeeCategoryMapping = store.readStringList(PayeeCategoryMapping);
    options.categoryMapping = store.readStringList(CategoryMapping);
    // A stored engine name that is no longer offered selects the first engine.
    const qsizetype pdfLibrary =
        PDFEngine::libraryNames().indexOf(store.readString(PDFLib, QString()));
    options.pdfLibrary = static_cast<int>(std::max<qsizetype>(pdfLibrary, 0));
    const QString target = store.readString(IIFTarget, IIFTargetDefault.toString());
    output.target = static_cast<int>(choiceIndex(target, IIFTargets));
}

// One question at a time on the terminal, whichever conversion asks.
const PasswordCallback kTerminalPassword = [] {
    // Static, so that all sessions share it, also those that convertBatch runs on different
    // threads. The lock is held until the answer has been read.
    static std::mutex asking;
    const std::lock_guard<std::mutex> lock(asking);
    return askPasswordOnTerminal(QStringLiteral("PDF Password:"));
};

// Judges by what follows the last dot, in upper or lower case: march.2024.pdf counts as PDF. A
// name without a dot has an empty suffix and is refused.
bool isStatementExtension(const QString& fileName) {
    static const QStringList known{QStringLiteral("PDF"), QStringLiteral("QBO"),
                                   QStringLiteral("QIF"), QStringLiteral("OFX"),
                                   QStringLiteral("QFX"), QStringLiteral("JSON")};
    return known.contains(QFileInfo(fileName).suffix().toUpper());
}

// Loads one input; false (with a message) when it gave nothing.
// `messages` counts the messages the session has shown so far.
bool loadInput(ConversionSession& session, const QString& input, ProgressLine& progress,
               const int& messages, ConversionReport& report) {
    const QFileInfo info(input);
    if (!info.exists()) {
        report.error(input + QStringLiteral(": no such file"));
        return false;
    }
    if (!info.isFile()) {
        report.error(input + QStringLiteral(": not a file"));
        return false;
    }
    if (!isStatementExtension(input)) {
        report.error(input + QStringLiteral(": not a statement file (PDF, QBO, QFX, OFX or QIF)"));
        return false;
    }
    if (!info.isReadable()) {
        report.error(input + QStringLiteral(": cannot read the file"));
        return false;
    }
    progress.start(input);
    // `messages` refers to the counter that the session's message callback raises during the load,
    // so comparing it with this copy tells whether the reader has already said something.
    const int messagesBefore = messages;
    const int added = session.loadInputFile(input);
    progress.finish();
    // A reader that explained itself needs no second line.
    if (added == 0 && messages == messagesBefore) {
        report.error(input + QStringLiteral(": no transactions found"));
        return false;
    }
    return true;
}

} // namespace

// An override counts only when it is set: an empty text or a year of 0 leaves the stored value.
// The engine and the target are tested for presence, so an index of 0 does replace a stored 1.
QuietSettings readQuietSettings(const ConversionOverrides& overrides) {
    setupStorage();
    Storage& store = productStore();
    QuietSettings settings;
    readOptions(store, settings.options, settings.output);
    noteFirstRun(store, versionText(Platform::programFolder()));
    settings.history = store.readBoolean(SettingsKeys::History, SettingsKeys::HistoryDefault);
    ConversionOptions& options = settings.options;
    IIFOutputOptions& output = settings.output;
    if (overrides.pdfLibrary)
        options.pdfLibrary = *overrides.pdfLibrary;
    if (overrides.target)
        output.target = *overrides.target;
    if (!overrides.inputDates.isEmpty())
        options.inputDateFormat = overrides.inputDates;
    if (!overrides.iifDateFormat.isEmpty())
        output.dateFormat = overrides.iifDateFormat;
    if (!overrides.expenseCategory.isEmpty())
        output.expensesAccount = overrides.expenseCategory;
    if (!overrides.incomeCategory.isEmpty())
        output.incomeAccount = overrides.incomeCategory;
    if (overrides.noRules) {
        options.payeeMapping.clear();
        options.payeeCategoryMapping.clear();
        options.categoryMapping.clear();
    }
    if (overrides.year > 0)
        options.year = overrides.year;
    return settings;
}

int convertQuietly(const QStringList& inputs, const QString& output, const QuietSettings& settings,
                   const ConversionOverrides& overrides, ConversionReport& report,
                   AfterConversion after) {
    // Without the drawing code the pictures cannot be made: nothing is converted then.
    const PicturesModule* pictures = nullptr;
    // The module is asked for only when a folder for pictures was given, so a non-null `pictures`
    // further down also means that there is a folder.
    if (!overrides.overlayFolder.isEmpty() && !(pictures = picturesModule()))
        return kNothingConverted;
    auto owned = std::make_unique<ConversionSession>();
    ConversionSession& session = *owned;
    // Declared after `owned`, so it runs before `owned` would delete the session. With
    // ProcessEnds, release() leaves `owned` empty and the session is not taken apart at all;
    // otherwise the guard does nothing and the session is deleted as usual.
    const auto leave = qScopeGuard([&owned, after] {
        // Held by the process to its end, as anything still in use is.
        static std::atomic<ConversionSession*> left = nullptr;
        if (after == AfterConversion::ProcessEnds)
            left = owned.release();
    });
    session.options() = settings.options;
    session.setKeepSourceLines(false); // nothing shows them
    const IIFOutputOptions& outputOptions = settings.output;
    session.context().trace = overrides.trace;

    // What was converted before, unless the settings turn the history off.
    std::unique_ptr<SqliteHistory> history;
    if (settings.history) {
        QString notice;
        history = SqliteHistory::open(SqliteHistory::defaultPath(), notice);
        if (!notice.isEmpty())
            report.error(notice);
        session.setHistory(history.get());
    }

    // Conversions side by side show no progress line.
    ProgressLine progress(!report.kept());
    session.setPasswordCallback(kTerminalPassword);
    int messages = 0;
    session.setMessageCallback([&progress, &messages, &report](const QString& text) {
        progress.finish();
        ++messages;
        report.error(text);
    });
    session.setProgressCallback(
        [&progress](int mode, int position) { progress.update(mode, position); });

    int skipped = 0;
    // One bad input does not stop the rest: what the others give collects in the same session, and
    // the count only affects the exit status.
    for (const QString& input : inputs) {
        if (!loadInput(session, input, progress, messages, report))
            ++skipped;
    }
    if (session.transactions().isEmpty()) {
        report.error(QStringLiteral("nothing to convert; %1 was not written").arg(output));
        return kNothingConverted;
    }
    if (!overrides.account.isEmpty()) {
        for (ParsedAccount* account : session.mappedAccounts())
            account->setTargetAccountName(overrides.account);
    }
    // Every loaded transaction starts checked, but those converted before (or loaded twice).
    const ConversionSession::Repeats repeats = session.findConverted();
    // When there are no repeats, or they are wanted, the filter below lets every transaction
    // through; otherwise only those with an empty convertedNote stay.
    const bool leaveOut = repeats.total() > 0 && !overrides.includeConverted;
    const QList<ParsedTransaction*> checked = ConversionSession::prepareTransactionList(
        session.transactions(), [leaveOut](const ParsedTransaction* t) {
            return !leaveOut || t->convertedNote().isEmpty();
        });
    // The parts of the message that tell what was left out. With 12 converted before, 3 loaded
    // twice and 40 remaining it reads "12 transactions were converted before, 3 are also in
    // another input; written 40 to" and the output name.
    QStringList left;
    if (leaveOut && repeats.convertedBefore > 0)
        left
            << QStringLiteral("%1 transactions were converted before").arg(repeats.convertedBefore);
    if (leaveOut && repeats.alsoLoaded > 0)
        left << QStringLiteral("%1 are also in another input").arg(repeats.alsoLoaded);
    if (checked.isEmpty()) {
        report.error(left.join(QStringLiteral(", ")) +
                     QStringLiteral("; %1 was not written (--include-converted writes them again)")
                         .arg(output));
        return kNothingConverted;
    }
    const ConversionSession::Written written = session.writeIIF(output, checked, outputOptions);
    // A file that cannot be saved ends the conversion, while a history that cannot be updated is
    // only reported: the output exists by then.
    if (!written.file) {
        report.error(output + QStringLiteral(": Cannot save to this file"));
        return kNothingConverted;
    }
    if (!written.recorded)
        report.error(QStringLiteral("the history of converted transactions could not be updated"));
    if (leaveOut)
        report.out(left.join(QStringLiteral(", ")) +
                   QStringLiteral("; written %1 to %2\n").arg(checked.size()).arg(output));
    else
        report.out(
            QStringLiteral("%1 transactions written to %2\n").arg(checked.size()).arg(output));
    // The checks are reported after the file is written, so a difference does not hold the output
    // back; it only shows in the messages and the status.
    bool differs = false;
    for (const ConversionSession::CheckedStatement& statement : session.statementChecks()) {
        // An OFX family file is only worth a line when it dates rows outside the days it covers.
        if (statement.bankFile && statement.result.rowsOutsidePeriod == 0)
            continue;
        report.error(statement.line());
        differs = differs || statement.result.outcome == StatementCheck::Outcome::Differs;
    }
    if (pictures) {
        for (const ConversionSession::CheckedStatement& statement : session.statementChecks()) {
            QString error;
            if (!statement.bankFile &&
                !pictures->writePictures(statement, overrides.overlayFolder, error))
                report.error(error);
        }
    }
    // Skipped inputs outrank a differing statement: with both, the status is kSomeInputsSkipped.
    if (skipped > 0)
        return kSomeInputsSkipped;
    return differs ? kStatementDiffers : kSuccess;
}

// Gives one path per input, at the same index. Names are compared without case, so that two
// outputs do not collide where the file system ignores it: the proposed names May, may and may
// become May.iif, may-2.iif and may-3.iif. Files already in the folder are not looked at.
QStringList batchOutputs(const QStringList& inputs, const QString& folder) {
    QStringList outputs;
    QSet<QString> taken;
    for (const QString& input : inputs) {
        const QString proposed =
            QFileInfo(IIFParser::proposeOutputFileName(input, false)).completeBaseName();
        QString name = proposed;
        for (int copy = 2; taken.contains(name.toCaseFolded()); ++copy)
            name = proposed + u'-' + QString::number(copy);
        taken.insert(name.toCaseFolded());
        outputs.append(QDir(folder).filePath(name + QStringLiteral(".iif")));
    }
    return outputs;
}

int convertBatch(const QStringList& inputs, const QString& folder, const QuietSettings& settings,
                 const ConversionOverrides& overrides, int threads) {
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        printError(folder + QStringLiteral(": cannot make the folder"));
        return kNothingConverted;
    }
    const QStringList outputs = batchOutputs(inputs, folder);
    // A history that must be repaired is repaired once, before the conversions open it.
    if (settings.history) {
        QString notice;
        // Opened for the repair and its notice alone; the result is dropped at once, and each
        // conversion opens the history itself.
        SqliteHistory::open(SqliteHistory::defaultPath(), notice);
        if (!notice.isEmpty())
            printError(notice);
    }
    const std::size_t count = std::size_t(inputs.size());
    std::vector<ConversionReport> reports(count, ConversionReport(true));
    std::vector<int> statuses(count, kNothingConverted);
    std::vector<std::promise<void>> done(count);
    // Shared by the workers: next++ hands each index to one of them, so no two write the same
    // status, report or output.
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            statuses[i] = convertQuietly({inputs[qsizetype(i)]}, outputs[qsizetype(i)], settings,
                                         overrides, reports[i]);
            // Must come last: the main thread reads the status and the report as soon as this is
            // set.
            done[i].set_value();
        }
    };
    std::vector<std::thread> workers;
    // At least one worker, but no more than there are inputs: 8 threads for 3 inputs start 3, and
    // 0 threads start 1.
    for (int t = 0; t < std::min<int>(std::max(threads, 1), int(count)); ++t)
        workers.emplace_back(work);
    int written = 0;
    bool skipped = false;
    bool differs = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Waits in input order, so a conversion that ends early keeps its report until those
        // before it are printed.
        done[i].get_future().wait();
        reports[i].flush();
        written += statuses[i] != kNothingConverted ? 1 : 0;
        skipped = skipped || statuses[i] == kNothingConverted || statuses[i] == kSomeInputsSkipped;
        differs = differs || statuses[i] == kStatementDiffers;
    }
    for (std::thread& worker : workers)
        worker.join();
    // The statuses are merged by rank. One success, one differing statement and one input that
    // gave nothing make `written` 2 and set both flags; the result is then kSomeInputsSkipped.
    if (written == 0)
        return kNothingConverted;
    if (skipped)
        return kSomeInputsSkipped;
    return differs ? kStatementDiffers : kSuccess;
}

} // namespace CommandLine

} // namespace kelvrik

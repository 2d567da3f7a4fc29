/*
 * Turns the program's arguments into one of three kinds of run: a dump of a PDF's text elements, a
 * batch that gives each input an output of its own, or one conversion of several inputs into a
 * single IIF file. The arguments are first sorted into option texts, flags and positional names;
 * the texts are then checked and gathered into a ConversionOverrides, which goes with the settings
 * to the converting functions. A wrong argument ends the run with a message and a usage status
 * before any input is read. The small helpers in the unnamed namespace check single values and
 * return an empty optional or false, leaving the message to the caller.
 */
#include "command_line.h"

#include "conversion_context.h"
#include "date_helper.h"
#include "day_number.h"
#include "diagnostic_trace.h"
#include "element_dump.h"
#include "first_run.h"
#include "huge_pages.h"
#include "iif_writer.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "pdf_extractor.h"
#include "platform.h"
#include "quiet_conversion.h"
#include "settings_keys.h"
#include "sqlite_history.h"
#include "storage.h"
#include "terminal_password.h"
#include "version.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unistd.h>

namespace kelvrik {

namespace CommandLine {

namespace {

// Names, ranges and exit statuses are written out by hand here, so a change to the option tables
// or limits in run() has to be repeated in this text.
const char kUsage[] =
    "Usage: kelvrik [OPTION]... [INPUT... OUTPUT.iif]\n"
    "Converts bank statements (PDF, QBO, QFX, OFX, QIF) into an IIF file for QuickBooks "
    "Desktop.\n"
    "\n"
    "  INPUT... OUTPUT.iif   read every INPUT and write their transactions to OUTPUT.iif,\n"
    "                        using the options kept in the settings file; an INPUT.json\n"
    "                        made by --dump-elements is read like the PDF it came from\n"
    "  --output-dir DIR INPUT...\n"
    "                        convert each INPUT on its own into DIR/NAME.iif (NAME: the\n"
    "                        input's name without its extension; \"-2\", \"-3\"... added when\n"
    "                        two inputs have one name); files already there are replaced;\n"
    "                        the inputs are converted side by side, as many at once as the\n"
    "                        machine has cores\n"
    "  --jobs N              with --output-dir: convert at most N inputs at once\n"
    "\n"
    "Options for this run only (the settings file keeps its own):\n"
    "  --target TYPE         what the IIF file holds: transactions, bills or donations\n"
    "  --account NAME        the QuickBooks account the inputs' transactions go to\n"
    "  --input-dates ORDER   the order of day, month and year in the inputs: M/D/Y, D/M/Y\n"
    "                        or Y/M/D\n"
    "  --iif-date-format FORMAT\n"
    "                        how dates are written, e.g. MM/DD/YYYY (the default),\n"
    "                        DD/MM/YYYY or YYYY-MM-DD\n"
    "  --expense-category NAME\n"
    "                        the category of spending with none of its own (Expenses)\n"
    "  --income-category NAME\n"
    "                        the category of income with none of its own (Income)\n"
    "  --no-rules            leave payees and categories as the inputs give them (the\n"
    "                        payee and category rules kept in the settings are not used)\n"
    "\n"
    "Other options:\n"
    "  --dump-elements FILE.pdf\n"
    "                        print the text elements the PDF reader sees on every page\n"
    "                        (JSON: text, type, box, line) and exit\n"
    "  --pdf-engine NAME     read PDF files with NAME (Poppler or MuPDF) instead of the\n"
    "                        engine chosen in the settings\n"
    "  --year YEAR           the year for dates printed without one (default: this year)\n"
    "  --overlay DIR         save each page of every PDF statement as DIR/NAME-PAGE.png,\n"
    "                        with boxes over what was read: rows blue, column captions\n"
    "                        violet, checked balances and totals green, amounts in a\n"
    "                        table that no row took red\n"
    "  --include-converted   also write the transactions converted before (they are left\n"
    "                        out otherwise, and counted)\n"
    "  --trace FILE          write the reader's diagnostic trace to FILE\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Every PDF statement is checked against the balances and totals it prints: one\n"
    "line each on stderr (balanced, differs by an amount, or cannot check). OFX files\n"
    "get a line when they hold rows dated outside the days they cover.\n"
    "\n"
    "Every transaction written is remembered in ~/.local/share/Halvane/kelvrik.sqlite\n"
    "(the setting \"history\" turns that off), so that none is imported twice.\n"
    "\n"
    "Exit status: 0 converted, 1 nothing converted, 2 wrong arguments,\n"
    "3 written, but some inputs were skipped, 4 written, but a statement does not balance.\n"
    "With --output-dir: the worst status of the inputs (1 only when none was written).\n";

// Options that take a value, and what they were given.
struct Options {
    // Each field stays a null string until its option is seen. run() uses that to tell an option
    // left out from one given an empty value.
    QString dumpElements;
    QString overlay;
    QString pdfEngine;
    QString traceFile;
    QString year;
    QString outputDir;
    QString jobs;
    QString target;
    QString account;
    QString inputDates;
    QString iifDateFormat;
    QString expenseCategory;
    QString incomeCategory;
};

// A sink writing into the file, one line at a time from whichever conversion; nothing when the
// file cannot be written.
DiagnosticTrace::Sink traceInto(const QString& fileName) {
    // File and lock are held by shared pointers because the returned sink can be copied: every
    // copy then writes to the same open file under the same lock, and the file closes when the
    // last copy is gone.
    auto file = std::make_shared<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return {};
    auto writing = std::make_shared<std::mutex>();
    return [file, writing](const QString& line) {
        // The lock covers the text, the line break and the flush together, so lines from
        // conversions running side by side cannot mix.
        const std::lock_guard<std::mutex> lock(*writing);
        file->write(line.toUtf8());
        file->write("\n");
        // Flushing after each line means the trace holds everything up to the last step even if
        // the process ends abruptly.
        file->flush();
    };
}

// The result is the position in PDFEngine::libraryNames(), matched without regard to case. An
// empty name gives 0, the first engine, while an unknown name gives nothing, so the two stay
// distinct.
std::optional<int> pdfEngineIndex(const QString& name) {
    const QStringList names = PDFEngine::libraryNames();
    if (name.isEmpty())
        return 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

int dumpPdfElements(const QString& fileName, int engine, const DiagnosticTrace::Sink& trace) {
    ConversionContext context;
    context.trace = trace;
    // Checked before the reader starts, so that a missing path or a folder gets a plain message of
    // its own.
    if (!QFileInfo(fileName).isFile()) {
        printError(fileName + QStringLiteral(": no such file"));
        return kNothingConverted;
    }
    try {
        // The password is asked for through a callback, so the terminal prompt appears only if the
        // extractor calls it.
        const std::vector<std::unique_ptr<Page>> pages =
            PDFExtractor(engine).process(context, fileName, [] {
                return askPasswordOnTerminal(QStringLiteral("PDF Password:"));
            });
        const QByteArray dump = dumpElements(fileName, pages);
        // Written by size and not as a terminated string, so the bytes go out exactly as
        // dumpElements built them.
        std::fwrite(dump.constData(), 1, static_cast<std::size_t>(dump.size()), stdout);
        std::fflush(stdout);
        return kSuccess;
    } catch (const PDFReadError& error) {
        printError(fileName + QStringLiteral(": ") + error.message());
        return kNothingConverted;
    }
}

// The choice `value` names, ignoring case.
std::optional<int> choiceNamed(const QString& value, std::span<const QStringView> choices) {
    // The whole text must match, not a beginning of it. The result is the position in the list,
    // and as 0 is a valid position, callers must test the optional itself and not its value.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (value.compare(choices[i], Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

// A date format writes a day (D or DD), a month (M or MM) and a year (YY or YYYY) once each,
// between any marks but letters.
bool isDateFormat(const QString& format) {
    // Collects the kinds of letter met so far, one character each. "yyyy-mm-dd" leaves "YMD" here
    // and passes; "MM/DD" leaves two characters and fails the last test.
    QString kinds;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i].toUpper();
        if (c.isLetter() && c != u'D' && c != u'M' && c != u'Y')
            return false;
        // Anything that is not a letter, digits and spaces included, counts as a mark and is
        // skipped. Marks are not required: "DDMMYY" passes, since a change of letter ends a run
        // too.
        if (!c.isLetter()) {
            ++i;
            continue;
        }
        // Takes the whole run of one letter, in either case, so that its length can be judged.
        // This also moves i past the run, which the outer loop relies on to come to an end.
        qsizetype run = 0;
        while (i < format.size() && format[i].toUpper() == c) {
            ++run;
            ++i;
        }
        // "YYY" and "MMM" fail by length. "M/D/M" fails on its second M, which is already in
        // kinds.
        const bool fits = c == u'Y' ? (run == 2 || run == 4) : run <= 2;
        if (!fits || kinds.contains(c))
            return false;
        kinds += c;
    }
    return kinds.size() == 3;
}

// A name written into an IIF field: something, without the tabs and line breaks that end one.
bool isFieldText(const QString& text) {
    // The tab and line break tests look at the untrimmed text, so "Rent" followed by a line break
    // is refused even though trimming would have removed it.
    return !text.trimmed().isEmpty() && !text.contains(u'\t') && !text.contains(u'\n') &&
           !text.contains(u'\r');
}

} // namespace

// Only the last name's extension is looked at, in any case: "a.pdf out.IIF" passes, while
// "out.iif" alone fails because it leaves no input.
bool isQuietConversion(const QStringList& positional) {
    return positional.size() >= 2 && QFileInfo(positional.last()).suffix().toLower() == u"iif";
}

int run(const QStringList& arguments) {
    QStringList positional;
    Options options;
    bool includeConverted = false;
    bool noRules = false;
    // Each row ties an option to the string its value is stored in, so a new option with a value
    // needs a row here and no change to the loop below. The pointers lead to locals of this
    // function.
    const std::pair<QStringView, QString*> valueOptions[] = {
        {u"--dump-elements", &options.dumpElements},
        {u"--overlay", &options.overlay},
        {u"--pdf-engine", &options.pdfEngine},
        {u"--trace", &options.traceFile},
        {u"--year", &options.year},
        {u"--output-dir", &options.outputDir},
        {u"--jobs", &options.jobs},
        {u"--target", &options.target},
        {u"--account", &options.account},
        {u"--input-dates", &options.inputDates},
        {u"--iif-date-format", &options.iifDateFormat},
        {u"--expense-category", &options.expenseCategory},
        {u"--income-category", &options.incomeCategory},
    };
    const std::pair<QStringView, bool*> flags[] = {
        {u"--include-converted", &includeConverted},
        {u"--no-rules", &noRules},
    };
    // Arguments are taken strictly left to right. The first problem, or the first --help or
    // --version, ends the run, and what follows it is not looked at.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto valueOption =
            std::find_if(std::begin(valueOptions), std::end(valueOptions),
                         [&](const auto& option) { return argument == option.first; });
        if (valueOption != std::end(valueOptions)) {
            // The next argument is taken as the value whatever it looks like: "--account
            // --no-rules" names an account "--no-rules" and sets no flag. When an option is
            // repeated, the last value stays.
            if (i + 1 >= arguments.size()) {
                printError(QStringLiteral("%1 needs a value (see kelvrik --help)").arg(argument));
                return kUsageError;
            }
            *valueOption->second = arguments[++i];
            continue;
        }
        const auto flag = std::find_if(std::begin(flags), std::end(flags), [&](const auto& option) {
            return argument == option.first;
        });
        if (flag != std::end(flags)) {
            *flag->second = true;
            continue;
        }
        if (argument == u"--help" || argument == u"-h") {
            printOut(QString::fromUtf8(kUsage));
            return kSuccess;
        }
        if (argument == u"--version") {
            printOut(QStringLiteral("Kelvrik %1\n").arg(versionText(Platform::programFolder())));
            return kSuccess;
        }
        // Tested after all known options. A name with a single dash, other than -h, falls through
        // and counts as a file name.
        if (argument.startsWith(u"--")) {
            printError(QStringLiteral("unknown option %1 (see kelvrik --help)").arg(argument));
            return kUsageError;
        }
        positional.append(argument);
    }
    const std::optional<int> engine = pdfEngineIndex(options.pdfEngine);
    if (!engine) {
        printError(
            QStringLiteral("unknown PDF engine %1; choose %2")
                .arg(options.pdfEngine, PDFEngine::libraryNames().join(QStringLiteral(" or "))));
        return kUsageError;
    }
    ConversionOverrides overrides;
    if (!options.year.isEmpty()) {
        bool isNumber = false;
        // toInt gives 0 for text that is no number, so isNumber is needed for a proper answer.
        // "24" is a number but fails the range, which keeps two-digit years out.
        overrides.year = options.year.toInt(&isNumber);
        if (!isNumber || overrides.year < 1900 || overrides.year > 9999) {
            printError(QStringLiteral("--year needs a year such as 2024"));
            return kUsageError;
        }
    }
    if (!options.target.isEmpty()) {
        // Kept as a position in IIFTargets. Without the option, overrides.target is left as it was
        // constructed.
        overrides.target = choiceNamed(options.target, SettingsKeys::IIFTargets);
        if (!overrides.target) {
            printError(QStringLiteral("--target needs transactions, bills or donations"));
            return kUsageError;
        }
    }
    if (!options.inputDates.isEmpty()) {
        const std::optional<int> order =
            choiceNamed(options.inputDates, SettingsKeys::InputDateFormats);
        if (!order) {
            printError(QStringLiteral("--input-dates needs M/D/Y, D/M/Y or Y/M/D"));
            return kUsageError;
        }
        // Stores the list's own spelling, so that "d/m/y" typed by the user reaches the readers in
        // the one form the settings use.
        overrides.inputDates = SettingsKeys::InputDateFormats[std::size_t(*order)].toString();
    }
    if (!options.iifDateFormat.isEmpty() && !isDateFormat(options.iifDateFormat)) {
        printError(QStringLiteral("--iif-date-format needs a day, a month and a year, such as "
                                  "MM/DD/YYYY"));
        return kUsageError;
    }
    const std::pair<const char*, const QString*> names[] = {
        {"--account", &options.account},
        {"--expense-category", &options.expenseCategory},
        {"--income-category", &options.incomeCategory},
    };
    for (const auto& [name, value] : names) {
        // A null value means the option was not given and passes. A blank name that was given is
        // refused, so it cannot quietly stand for no name at all.
        if (!value->isNull() && !isFieldText(*value)) {
            printError(QStringLiteral("%1 needs a name without tabs or line breaks")
                           .arg(QLatin1String(name)));
            return kUsageError;
        }
    }
    // Opening the trace empties an existing file, so this waits until the checks above have
    // passed. An empty sink tests as false and stands for a file that could not be opened.
    if (!options.traceFile.isEmpty() && !(overrides.trace = traceInto(options.traceFile))) {
        printError(options.traceFile + QStringLiteral(": cannot write the trace file"));
        return kUsageError;
    }
    // Set only when an engine was named. Otherwise engine holds 0 merely as a default, and passing
    // that on would override the engine chosen in the settings.
    if (!options.pdfEngine.isEmpty())
        overrides.pdfLibrary = engine;
    overrides.overlayFolder = options.overlay;
    overrides.includeConverted = includeConverted;
    overrides.noRules = noRules;
    overrides.account = options.account.trimmed();
    overrides.iifDateFormat = options.iifDateFormat;
    overrides.expenseCategory = options.expenseCategory.trimmed();
    overrides.incomeCategory = options.incomeCategory.trimmed();
    // A dump takes precedence over both ways of converting, and any positional names are ignored.
    if (!options.dumpElements.isEmpty())
        return dumpPdfElements(options.dumpElements, *engine, overrides.trace);
    // Tests for null and not for empty, so that an empty folder name reaches the error below and
    // is not taken for a run without --output-dir.
    if (!options.outputDir.isNull()) {
        if (positional.isEmpty() || options.outputDir.isEmpty()) {
            printError(QStringLiteral("--output-dir needs a folder and the input files (see "
                                      "kelvrik --help)"));
            return kUsageError;
        }
        // One conversion for each core unless --jobs says otherwise.
        int jobs = QThread::idealThreadCount();
        if (!options.jobs.isEmpty()) {
            bool isNumber = false;
            jobs = options.jobs.toInt(&isNumber);
            if (!isNumber || jobs < 1 || jobs > 256) {
                printError(QStringLiteral("--jobs needs a number of conversions from 1 to 256"));
                return kUsageError;
            }
        }
        return convertBatch(positional, options.outputDir, readQuietSettings(overrides), overrides,
                            jobs);
    }
    if (!isQuietConversion(positional)) {
        printError(QStringLiteral("give the input files and, last, an output file ending in "
                                  "\".iif\" (see kelvrik --help)"));
        return kUsageError;
    }
    // Taking the output off the list leaves just the inputs in positional, which the size count
    // and the conversion below depend on.
    const QString output = positional.takeLast();
    ConversionReport report(false);
    std::size_t inputBytes = 0;
    // The lower bound of 0 keeps a negative size from turning into a huge unsigned number. A file
    // that does not exist adds 0.
    for (const QString& input : positional)
        inputBytes += std::size_t(std::max<qint64>(QFileInfo(input).size(), 0));
    // Sized at eight times the inputs: 5 MB of files gives 40 MB. It has to be a named object, so
    // that it lasts until convertQuietly has returned.
    const HugePageScope hugePages(inputBytes * 8);
    return convertQuietly(positional, output, readQuietSettings(overrides), overrides, report,
                          AfterConversion::ProcessEnds);
}

} // namespace CommandLine

} // namespace kelvrik

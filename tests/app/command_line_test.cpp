/*
 * Each test starts the built program as a separate process and judges it by its exit status, its
 * two output streams and the files it leaves. KelvrikRun supplies a temporary home folder and
 * run(), which goes through runProgram() to set up the environment; the other fixtures derive from
 * it, several of them with a table of cases. A test puts settings and input files in place first,
 * then runs the program, then compares, often with an expected file from the test data. Unless a
 * fixture sets m_sharedHistory, the runs of one test do not see each other's converted
 * transactions.
 */
#include "command_line.h"
#include "conversion_context.h"
#include "element_dump.h"
#include "pdf_extractor.h"

#include "mini_pdf.h"
#include "qt_printers.h"
#include "statement_pdf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// The closing slash lets a file name be appended directly. The table of ConversionWithoutModules
// builds a path from this constant too, so it has to be defined before that table in the same
// source file.
const QString kCliData = QStringLiteral(KELVRIK_TEST_DATA_DIR "/cli/");

// A file that cannot be opened reads as empty, just like an empty file. Two missing files would
// therefore compare equal, which is why callers check the exit status before comparing bytes or
// ask separately whether a file exists or holds anything.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct RunResult {
    // -1 stands for a process that crashed instead of returning a status.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real program with a settings folder of its own, so no test sees the user's settings.
class KelvrikRun : public testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with paths
    // below a folder that was never made. The assertion leaves only this function, though: an
    // overriding SetUp() that calls it continues with its own steps.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString configFolder() const { return m_home.filePath(QStringLiteral("config")); }
    // This path lies below the folder that runProgram() passes as XDG_CONFIG_HOME. The two must
    // agree, or presetSettings() would fill a file the program never reads and the checks on
    // written settings would look in the wrong place.
    QString settingsFile() const { return configFolder() + QStringLiteral("/Halvane/Kelvrik.ini"); }
    QString path(const QString& name) const { return m_home.filePath(name); }

    // Call this before the first run and once per test: QFile::copy() does not overwrite, so it
    // fails when a settings file is already there. The folder has to be made first because the
    // copy does not create missing folders.
    void presetSettings(const QString& iniName) {
        ASSERT_TRUE(QDir().mkpath(configFolder() + QStringLiteral("/Halvane")));
        ASSERT_TRUE(QFile::copy(kCliData + iniName, settingsFile()));
        // QFile::copy() carries the permissions of the source over, so read-only test data would
        // give a settings file that the program could not add its "installed" entry to.
        QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    RunResult run(const QStringList& arguments) const {
        return runProgram(QStringLiteral(KELVRIK_BINARY), arguments);
    }

    // Runs `program` in `workingFolder` (none: this test's), with `extra` added to its
    // environment.
    RunResult runProgram(const QString& program, const QStringList& arguments,
                         const QString& workingFolder = QString(),
                         const QProcessEnvironment& extra = QProcessEnvironment()) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The caller's variables go in before the fixture's own, so extra can add something like
        // LD_LIBRARY_PATH but can never point HOME or the two XDG folders away from the temporary
        // home.
        env.insert(extra);
        // With HOME and the settings folder both inside m_home, whatever the program writes there
        // disappears with the temporary folder when the test ends.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
        // Each run has a history of its own, unless the test follows one over several runs.
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   m_home.filePath(m_sharedHistory ? QStringLiteral("data")
                                                   : QStringLiteral("data%1").arg(++m_runs)));
        // No display: arguments that would open the window must say so and end.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        // Waiting also reads both output pipes into the process object, so a long element dump
        // cannot stall the program on a full pipe. The limit is one minute per run.
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QTemporaryDir m_home;
    // When true, all runs of the test use the one folder "data" and so see what earlier runs
    // converted. When false, the folders are data1, data2 and so on, each empty at first.
    bool m_sharedHistory = false;
    // Mutable because run() and runProgram() are const, yet each run without a shared history
    // needs the next folder number.
    mutable int m_runs = 0;
};

// One conversion: the inputs are file names in the test data, given to the program in this order,
// and the file written must equal the expected one byte for byte, line ends and encoding included.
struct ConversionRow {
    const char* name;
    QStringList inputs;
    const char* settings; // an INI file in the test data, or nullptr for a first run
    const char* expected;
};

class QuietConversion : public KelvrikRun, public testing::WithParamInterface<ConversionRow> {};

// The output path goes last, after all inputs, which is how the program tells them apart. Standard
// error has to stay empty as well, so a new notice printed for one of these plain inputs fails the
// test even when the written file is right.
TEST_P(QuietConversion, WritesTheExpectedIIFBytes) {
    const ConversionRow& row = GetParam();
    if (row.settings)
        presetSettings(QString::fromUtf8(row.settings));
    QStringList arguments;
    for (const QString& input : row.inputs)
        arguments << kCliData + input;
    const QString output = path(QStringLiteral("out.iif"));
    arguments << output;

    const RunResult result = run(arguments);
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_EQ(readAll(output), readAll(kCliData + QString::fromUtf8(row.expected)));
}

// Each row's name becomes part of the test's name, so names must be unique within the table and
// made of letters, digits and underscores only. The last row repeats the inputs of the first two
// to show that several inputs end up in one output file.
INSTANTIATE_TEST_SUITE_P(
    Files, QuietConversion,
    testing::Values(
        ConversionRow{"SgmlQfx", {"checking.qfx"}, nullptr, "checking.expected.iif"},
        ConversionRow{"OneLineXmlQboInWindows1252", {"card.qbo"}, nullptr, "card.expected.iif"},
        ConversionRow{"OfxWithBillsTargetAndRules",
                      {"savings.ofx"},
                      "savings-bills.ini",
                      "savings-bills.expected.iif"},
        ConversionRow{
            "QifWithSplitCategories", {"household.qif"}, nullptr, "household.expected.iif"},
        ConversionRow{"TwoInputsShareOneFile",
                      {"checking.qfx", "card.qbo"},
                      nullptr,
                      "checking-and-card.expected.iif"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Both runs convert the same input. That works only because each has its own history folder; with
// a shared one the second run would find its transactions converted before and would not succeed.
TEST_F(KelvrikRun, QuietConversionWritesOnlyTheInstalledKey) {
    presetSettings(QStringLiteral("savings-bills.ini"));
    // The copy of the settings is taken after they are put in place and before the first run, so
    // every later difference comes from the program.
    const QByteArray before = readAll(settingsFile());
    ASSERT_EQ(
        run({kCliData + QStringLiteral("savings.ofx"), path(QStringLiteral("a.iif"))}).exitCode,
        CommandLine::kSuccess);
    const QByteArray after = readAll(settingsFile());
    EXPECT_TRUE(after.contains("installed=")) << after.toStdString();
    // Nothing else was added: every other line is as it was.
    for (const QByteArray& line : after.split('\n')) {
        // Splitting at line ends leaves an empty last piece when the file ends with one, hence the
        // test for emptiness. The "installed=" line is the one that may be new; any other must
        // occur in the settings as they were.
        if (!line.isEmpty() && !line.startsWith("installed=")) {
            EXPECT_TRUE(before.contains(line)) << line.toStdString();
        }
    }

    // A second run leaves the first-run mark alone.
    ASSERT_EQ(
        run({kCliData + QStringLiteral("savings.ofx"), path(QStringLiteral("b.iif"))}).exitCode,
        CommandLine::kSuccess);
    // Comparing the whole file also covers the value behind "installed=": a program that wrote a
    // new value at each start would fail here, although the check above would accept it.
    EXPECT_EQ(readAll(settingsFile()), after);
}

struct FailureRow {
    const char* name;
    QByteArray inputBytes; // written to the input file unless null
    const char* inputName;
    int exitCode;
    const char* message;
};

class FailedConversion : public KelvrikRun, public testing::WithParamInterface<FailureRow> {};

// The bytes of the row are written to a file with the row's name, and the extension in that name
// matters, since "report.csv" is refused for it. The same output path is used throughout and must
// not exist afterwards, not even as an empty file.
TEST_P(FailedConversion, SaysWhyAndWritesNothing) {
    const FailureRow& row = GetParam();
    const QString input = path(QString::fromUtf8(row.inputName));
    // Null and empty differ here: QByteArray() creates no file at all, for the missing-input case,
    // while QByteArray("") creates one of zero length.
    if (!row.inputBytes.isNull()) {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.inputBytes);
    }
    const QString output = path(QStringLiteral("out.iif"));
    const RunResult result = run({input, output});
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(row.message))) << result.err.toStdString();
    EXPECT_EQ(result.err.count(u'\n'), 2) << "one line for the input, one for the result";
    EXPECT_FALSE(QFile::exists(output));
}

// The binary row states its length of 8 because its first byte is a NUL, at which a plain C string
// would end and leave the file empty. The truncated row breaks off inside the statement header,
// before a transaction list begins, so the file has the right form but nothing to convert.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FailedConversion,
    testing::Values(
        FailureRow{"MissingInput", QByteArray(), "missing.qfx", CommandLine::kNothingConverted,
                   "no such file"},
        FailureRow{"UnknownExtension", QByteArray("a,b\n1,2\n"), "report.csv",
                   CommandLine::kNothingConverted, "not a statement file"},
        FailureRow{"EmptyFile", QByteArray(""), "empty.qif", CommandLine::kNothingConverted,
                   "no transactions found"},
        FailureRow{"BinaryBytes", QByteArray("\x00\xff\x13\x80<\x01>\x02", 8), "noise.ofx",
                   CommandLine::kNothingConverted, "no transactions found"},
        FailureRow{"TruncatedBeforeTransactions",
                   QByteArray("OFXHEADER:100\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"),
                   "cut.qfx", CommandLine::kNothingConverted, "no transactions found"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// "setup" and a path: the program copies itself over that file, keeping the old one as its
// "_previous" copy, and starts it.
TEST_F(KelvrikRun, SetupModeInstallsTheProgramOverThePath) {
    const QString installed = path(QStringLiteral("kelvrik"));
    {
        // The inner block closes the file before the program starts. The script text is then on
        // disk in full, and no open write handle is left on a file that is about to be replaced
        // and executed.
        QFile old(installed);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("#!/bin/sh\nexit 0\n");
    }
    // A newly created file is not executable, so the mark is set by hand to make the path look
    // like an installed program.
    QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const RunResult result = run({QStringLiteral("setup"), installed});
    EXPECT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    QFile copy(installed);
    QFile program(QStringLiteral(KELVRIK_BINARY));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && program.open(QIODevice::ReadOnly));
    // The two contents are compared inside EXPECT_TRUE() because EXPECT_EQ() would print both
    // binaries in full on a mismatch.
    EXPECT_TRUE(copy.readAll() == program.readAll()) << "the installed file is the new program";
    QFile previous(path(QStringLiteral("kelvrik_previous")));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    // The old script is small and known, so finding exactly its bytes under the "_previous" name
    // proves that the replaced file was kept and not rewritten.
    EXPECT_EQ(previous.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));
}

// When the copy cannot be made the program starts as usual and ignores the two arguments: here,
// without a display, the window cannot open.
TEST_F(KelvrikRun, AFailedSetupStartsNormallyWithoutTheArguments) {
    // None of the folders on this path exist, so there is nowhere to put the copy.
    const QString nowhere = path(QStringLiteral("no/such/folder/kelvrik"));
    const RunResult result = run({QStringLiteral("setup"), nowhere});
    // The status comes from the failed start of the window and not from the failed copy, which is
    // how the test tells that the program went on. Had it treated "setup" and the path as an input
    // and an output, the message about the display would be missing.
    EXPECT_EQ(result.exitCode, CommandLine::kUsageError);
    EXPECT_TRUE(result.err.contains(QStringLiteral("no display"))) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(KelvrikRun, UnwritableOutputFailsAndKeepsTheOldFile) {
    // A folder where the output file should be: the save must fail.
    const QString blocked = path(QStringLiteral("blocked.iif"));
    // mkpath() makes a folder bearing the output file's own name, which no file can then replace.
    ASSERT_TRUE(QDir().mkpath(blocked));
    RunResult result = run({kCliData + QStringLiteral("checking.qfx"), blocked});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot save to this file")))
        << result.err.toStdString();

    // An output whose folder is a plain file.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Closing leaves an empty plain file. The next output path leads through it as if it were a
    // folder, so the parent folder neither exists nor can be made. This second case checks the
    // status alone, since the message is tested above.
    plain.close();
    result = run({kCliData + QStringLiteral("checking.qfx"), path(QStringLiteral("plain/o.iif"))});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
}

// The missing input comes first on purpose: the program has to carry on after a failure to reach
// the good one. kSomeInputsSkipped lets a script tell this partly successful run from a complete
// one, and the file must be the same as if the good input had been given alone.
TEST_F(KelvrikRun, SkippedInputsAreReportedButTheRestIsWritten) {
    const QString output = path(QStringLiteral("out.iif"));
    const RunResult result = run(
        {path(QStringLiteral("missing.qif")), kCliData + QStringLiteral("checking.qfx"), output});
    EXPECT_EQ(result.exitCode, CommandLine::kSomeInputsSkipped);
    EXPECT_TRUE(result.err.contains(QStringLiteral("missing.qif: no such file")));
    EXPECT_EQ(readAll(output), readAll(kCliData + QStringLiteral("checking.expected.iif")));
}

// --- what the PDF reader sees --------------------------------------------------------------

class DumpElements : public KelvrikRun, public testing::WithParamInterface<const char*> {};

// The page holds two lines of two words each, placed in points with y counted from the bottom, so
// the line at 700 stands above the one at 680. The dump goes to standard output, so a stray
// message printed there would break the JSON and fail the parse.
TEST_P(DumpElements, PrintsEveryPagesElementsAsJson) {
    const QString pdf = path(QStringLiteral("statement.pdf"));
    QByteArray content = MiniPdf::text(72, 700, "Date") + MiniPdf::text(300, 700, "Amount");
    content += MiniPdf::text(72, 680, "12/31/2020") + MiniPdf::text(300, 680, "12.50");
    ASSERT_TRUE(MiniPdf::writeFile(pdf, MiniPdf::document(content)));

    const RunResult result = run({QStringLiteral("--pdf-engine"), QString::fromUtf8(GetParam()),
                                  QStringLiteral("--dump-elements"), pdf});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument dump = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    const QJsonArray pages = dump[QStringLiteral("pages")].toArray();
    ASSERT_EQ(pages.size(), 1);
    // The dump measures pages at 300 units per inch: a Letter page of 612 by 792 points gives 612
    // * 300 / 72 = 2550 and 792 * 300 / 72 = 3300.
    EXPECT_EQ(pages[0][QStringLiteral("width")].toInt(), 2550);
    EXPECT_EQ(pages[0][QStringLiteral("height")].toInt(), 3300);
    QStringList seen;
    // Text and type are joined by a slash, so the date element reads "12/31/2020/date". Comparing
    // the whole list also fixes the order, upper line first and left to right within a line, and
    // shows that the type follows from how a text looks.
    for (const QJsonValue& element : pages[0][QStringLiteral("elements")].toArray())
        seen << element[QStringLiteral("text")].toString() + u'/' +
                    element[QStringLiteral("type")].toString();
    EXPECT_EQ(seen, (QStringList{"Date/text", "Amount/text", "12/31/2020/date", "12.50/number"}));
}

// Without a name function the cases are numbered: 0 is Poppler and 1 is MuPDF. Both must give the
// same elements for the same page.
INSTANTIATE_TEST_SUITE_P(Engines, DumpElements, testing::Values("Poppler", "MuPDF"));

TEST_F(KelvrikRun, DumpingAProtectedOrBrokenPdfFailsWithAPlainMessage) {
    // Without a terminal nobody can type the password.
    RunResult result = run({QStringLiteral("--dump-elements"),
                            QStringLiteral(KELVRIK_TEST_DATA_DIR "/pdf/encrypted_aes256.pdf")});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QStringLiteral("protected by a password")))
        << result.err.toStdString();
    // Exactly one line is expected, so the reason is not followed by a second, more general
    // message the way it is in a conversion.
    EXPECT_EQ(result.err.count(u'\n'), 1) << result.err.toStdString();

    const QString broken = path(QStringLiteral("broken.pdf"));
    // The first line makes the file look like a PDF, so it is the reading of its body that fails
    // and not the check of what kind of file it is.
    ASSERT_TRUE(MiniPdf::writeFile(broken, "%PDF-1.4\nthis is no PDF body\n"));
    for (const char* engine : {"Poppler", "MuPDF"}) {
        result = run({QStringLiteral("--pdf-engine"), QString::fromUtf8(engine),
                      QStringLiteral("--dump-elements"), broken});
        // Only failure is required here, not a particular status, because the two engines need not
        // fail at the same stage.
        EXPECT_NE(result.exitCode, CommandLine::kSuccess) << engine;
        EXPECT_EQ(result.err.count(u'\n'), 1) << engine << result.err.toStdString();
    }
    // An engine name the program does not know is a mistake in the arguments. It gives kUsageError
    // even though the file named beside it could not be read either.
    result = run({QStringLiteral("--pdf-engine"), QStringLiteral("Foxit"),
                  QStringLiteral("--dump-elements"), broken});
    EXPECT_EQ(result.exitCode, CommandLine::kUsageError);
}

// --- PDF statements ------------------------------------------------------------------------

// A one-page checking statement whose dates carry no year.
QByteArray checkingStatementPdf() {
    // Captions and values share the left edges 50, 110, 430 and 500, which is what makes them
    // columns. The figures agree with each other: 1,600.00 less the 1,500.00 paid in leaves 100.00
    // before the first row, and 1,600.00 - 54.10 = 1,545.90. A change to one amount needs the
    // balances behind it changed too.
    QByteArray content = MiniPdf::text(50, 750, "Checking account statement", 9);
    content += MiniPdf::text(50, 700, "DATE", 9) + MiniPdf::text(110, 700, "DESCRIPTION", 9) +
               MiniPdf::text(430, 700, "AMOUNT", 9) + MiniPdf::text(500, 700, "BALANCE", 9);
    content += MiniPdf::text(50, 685, "03/02", 9) + MiniPdf::text(110, 685, "Payroll ACME", 9) +
               MiniPdf::text(430, 685, "1,500.00", 9) + MiniPdf::text(500, 685, "1,600.00", 9);
    content += MiniPdf::text(50, 671, "03/05", 9) + MiniPdf::text(110, 671, "Corner Grocer", 9) +
               MiniPdf::text(430, 671, "-54.10", 9) + MiniPdf::text(500, 671, "1,545.90", 9);
    return MiniPdf::document(content);
}

class PdfConversion : public KelvrikRun, public testing::WithParamInterface<const char*> {};

// The year comes from --year because the rows print only month and day. Options precede the two
// positional arguments, and the trace goes to a file of its own, so standard error can be checked
// for its exact number of lines.
TEST_P(PdfConversion, WritesTheStatementsTransactions) {
    const QString pdf = path(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(pdf, checkingStatementPdf()));
    const QString output = path(QStringLiteral("out.iif"));
    const QString trace = path(QStringLiteral("trace.txt"));
    const RunResult result = run({QStringLiteral("--pdf-engine"), QString::fromUtf8(GetParam()),
                                  QStringLiteral("--year"), QStringLiteral("2021"),
                                  QStringLiteral("--trace"), trace, pdf, output});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // It prints no balances: one line says the check cannot be made.
    EXPECT_TRUE(result.err.contains(QStringLiteral("statement.pdf: statement check: cannot check")))
        << result.err.toStdString();
    EXPECT_EQ(result.err.count(u'\n'), 1) << result.err.toStdString();
    const QString iif = QString::fromLatin1(readAll(output));
    QStringList transactions;
    for (const QString& line : iif.split(QStringLiteral("\r\n"))) {
        // A transaction line has tab-separated fields: the date is at index 1, still in its
        // quotes, and the amount at index 6. The size is checked before these are read because the
        // split also yields an empty last piece and shorter lines. The amount 1,500.00 of the
        // statement is expected as 1500.00, without its comma.
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 6 && fields[0] == u"TRNS")
            transactions << fields[1] + u' ' + fields[6];
    }
    EXPECT_EQ(transactions, (QStringList{QStringLiteral("\"03/02/2021\" 1500.00"),
                                         QStringLiteral("\"03/05/2021\" -54.10")}))
        << iif.toStdString();
    // The page counter in the trace begins at 1.
    EXPECT_TRUE(QString::fromUtf8(readAll(trace)).contains(QStringLiteral("processing page:1")));
}

INSTANTIATE_TEST_SUITE_P(Engines, PdfConversion, testing::Values("Poppler", "MuPDF"));

// The line break before the word and the tab after it are both part of the search. A header line
// beginning with "!TRNS" is therefore not counted, because the exclamation mark stands in between;
// a transaction on the very first line would not be counted either.
int transactionLinesOf(const QByteArray& iif) {
    return int(QString::fromLatin1(iif).count(QStringLiteral("\r\nTRNS\t")));
}

// One statement and the verdict expected for it. ending is the closing balance printed on the
// page, and deposits, when given, is the total its summary prints for money paid in; the rows
// themselves are the same in each case.
struct CheckRow {
    const char* name;
    const char* ending;
    int exitCode;
    const char* line;
    const char* deposits = nullptr;
};

class StatementCheckLine : public KelvrikRun, public testing::WithParamInterface<CheckRow> {};

// The IIF is written either way; a statement that does not balance gives exit status 4. Both
// engines read it alike.
TEST_P(StatementCheckLine, SaysWhetherTheStatementBalances) {
    const QString pdf = path(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(
        MiniPdf::writeFile(pdf, StatementPdf::checking(GetParam().ending, GetParam().deposits)));
    const QString output = path(QStringLiteral("out.iif"));
    // Both engines write to the same output path, and the second run replaces the file of the
    // first. They can do so because each run has a history of its own; otherwise the second
    // engine's rows would count as converted before.
    for (const char* engine : {"Poppler", "MuPDF"}) {
        // Adds the engine's name to any failure inside the loop, which the expectations alone
        // would not reveal.
        SCOPED_TRACE(engine);
        const RunResult result =
            run({QStringLiteral("--pdf-engine"), QString::fromUtf8(engine),
                 QStringLiteral("--year"), QStringLiteral("2021"), pdf, output});
        EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().line)))
            << result.err.toStdString();
        // Two transactions are expected in all cases, so a failed check changes the message and
        // the status but never holds rows back.
        EXPECT_EQ(transactionLinesOf(readAll(output)), 2);
    }
}

// The rows give 100.00 + 1,500.00 - 54.10 = 1,545.90. The first case prints that closing balance
// and agrees. The others print 1,645.90, which is 100.00 more than was read. In the last one the
// deposits are also printed as 1,600.00 against 1,500.00 read, so the same difference can be
// pinned on that side.
INSTANTIATE_TEST_SUITE_P(
    Statements, StatementCheckLine,
    testing::Values(CheckRow{"Balanced", "1,545.90", CommandLine::kSuccess,
                             "statement check: balanced \u2014 2 rows, 100.00 \u2192 1,545.90"},
                    CheckRow{
                        "RowMissing", "1,645.90", CommandLine::kStatementDiffers,
                        "statement check: differs by 100.00 \u2014 100.00 \u2192 1,645.90 printed, "
                        "1,545.90 read from 2 rows"},
                    // The summary adds up with the balances: the side that lost the row is named.
                    CheckRow{"SummaryNamesTheSide", "1,645.90", CommandLine::kStatementDiffers,
                             "statement check: differs by 100.00 \u2014 Deposits 1,600.00 "
                             "printed, 1,500.00 read",
                             "1,600.00"}),
    [](const testing::TestParamInfo<CheckRow>& row) { return row.param.name; });

// Pixels of one colour family in a picture, and the rows they span.
struct Tinted {
    int count = 0;
    // top and bottom stay at -1 when no pixel matches. Callers check the count before the rows,
    // since -1 would pass a test for an upper limit.
    int top = -1;
    int bottom = -1;
};

Tinted tinted(const QImage& image, bool (*isTint)(QRgb)) {
    Tinted found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isTint(image.pixel(x, y)))
                continue;
            ++found.count;
            // Rows are visited from the top down, so the first match fixes top for good while
            // bottom moves on to the latest row with a match.
            found.top = found.top < 0 ? y : found.top;
            found.bottom = y;
        }
    }
    return found;
}

// Differences between channels are tested instead of exact colours, so boxes blended over the page
// still count. White, black and grey have equal channels and never match. A pixel of red 100,
// green 150, blue 220 does: 220 exceeds 100 + 60 and 150 + 30.
bool isRowBlue(QRgb c) {
    return qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 30;
}

// The mirror image of isRowBlue() with green in front. No pixel can satisfy both, because each
// asks its own channel to exceed the other by more than 30.
bool isCheckGreen(QRgb c) {
    return qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 30;
}

// Red and blue must both stand clear of green. A pixel whose blue is also more than 60 above its
// red would count as row blue as well, so the caption colour has to keep those two closer together
// or the captions would stretch the span measured for the rows.
bool isCaptionViolet(QRgb c) {
    return qRed(c) > qGreen(c) + 40 && qBlue(c) > qGreen(c) + 40;
}

// Every page is saved with the boxes over what was read: the rows' cells blue where the rows
// stand, the column captions violet, the balances green; a page without rows has no row boxes.
TEST_P(PdfConversion, OverlayPicturesShowWhatWasRead) {
    // The second page has text but no table, so it shows that a picture is saved for a page that
    // gave no transactions.
    std::vector<MiniPdf::Page> pages(2);
    pages[0].content = StatementPdf::checkingContent("1,545.90");
    pages[1].content = MiniPdf::text(50, 750, "Questions? Call us any day.", 9);
    const QString pdf = path(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(pdf, MiniPdf::document(pages)));
    const QString folder = path(QStringLiteral("pictures"));

    const RunResult result =
        run({QStringLiteral("--pdf-engine"), QString::fromUtf8(GetParam()),
             QStringLiteral("--overlay"), folder, pdf, path(QStringLiteral("out.iif"))});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // Pictures are named after the PDF and the page number, counted from 1. entryList() sorts by
    // name, and the exact list also rules out any extra file in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("statement-1.png"), QStringLiteral("statement-2.png")}));

    // 100 dots per inch: a point is 100/72 pixels, measured from the page's top.
    const auto pixelRow = [](double baseline) { return int((792 - baseline) * 100 / 72); };
    const QImage first(QDir(folder).filePath(QStringLiteral("statement-1.png")));
    ASSERT_FALSE(first.isNull());
    // 612 by 792 points at 100 dots per inch are 850 by 1100 pixels, the scale that pixelRow
    // relies on.
    EXPECT_EQ(first.size(), QSize(850, 1100));
    const Tinted rows = tinted(first, isRowBlue);
    // A minimum number of pixels makes sure that boxes were really drawn, so a few stray coloured
    // pixels at the edge of a letter are not enough.
    EXPECT_GT(rows.count, 100);
    // The rows' baselines 685 and 671 give pixel rows 148 and 168, so the blue may reach from 133
    // to 176. The larger allowance above is for the height of the letters, the smaller one below
    // for what hangs under the baseline and the edge of the box.
    EXPECT_GE(rows.top, pixelRow(685) - 15);
    EXPECT_LE(rows.bottom, pixelRow(671) + 8);
    const Tinted balances = tinted(first, isCheckGreen);
    EXPECT_GT(balances.count, 50);
    // The balances stand on baselines 735 and 721, pixel rows 79 and 98, so the green has to stay
    // between 64 and 106. That range ends above the 133 where the blue may begin.
    EXPECT_GE(balances.top, pixelRow(735) - 15);
    EXPECT_LE(balances.bottom, pixelRow(721) + 8);
    const Tinted captions = tinted(first, isCaptionViolet);
    EXPECT_GT(captions.count, 50);
    // The captions share the one baseline 700, pixel row 127, which allows 112 to 135.
    EXPECT_GE(captions.top, pixelRow(700) - 15);
    EXPECT_LE(captions.bottom, pixelRow(700) + 8);

    const QImage second(QDir(folder).filePath(QStringLiteral("statement-2.png")));
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(tinted(second, isRowBlue).count, 0);
}

// One row's amount stands beyond the page's right edge: Poppler leaves it out, MuPDF reads it.
// With Poppler chosen the statement does not balance, is read again with MuPDF, and that reading,
// which balances, is the one written.
TEST_F(KelvrikRun, TheOtherEnginesReadingIsKeptWhenOnlyItBalances) {
    const QString pdf = path(QStringLiteral("statement.pdf"));
    // 630 points lies beyond the page's width of 612, which is what separates the two engines'
    // readings of this statement.
    ASSERT_TRUE(MiniPdf::writeFile(pdf, StatementPdf::checking("1,545.90", nullptr, 630)));
    const QString output = path(QStringLiteral("out.iif"));

    RunResult result = run({QStringLiteral("--pdf-engine"), QStringLiteral("Poppler"),
                            QStringLiteral("--year"), QStringLiteral("2021"), pdf, output});
    EXPECT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // The message and the file are both checked: the message says whose reading was taken, and the
    // file shows that the amounts of that reading were really written.
    EXPECT_TRUE(result.err.contains(QStringLiteral(
        "balanced \u2014 2 rows, 100.00 \u2192 1,545.90 (read with MuPDF: the chosen engine's "
        "reading did not balance)")))
        << result.err.toStdString();
    EXPECT_TRUE(readAll(output).contains("-54.10")) << readAll(output).toStdString();

    result = run({QStringLiteral("--pdf-engine"), QStringLiteral("MuPDF"), QStringLiteral("--year"),
                  QStringLiteral("2021"), pdf, output});
    EXPECT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // With MuPDF chosen the first reading already balances, so there is no second one to mention.
    EXPECT_FALSE(result.err.contains(QStringLiteral("read with"))) << result.err.toStdString();
}

// ---- The history of converted transactions ------------------------------------------------

class ConvertedHistory : public KelvrikRun {
protected:
    // The base class runs first because it checks the temporary home. The flag then makes all runs
    // of a test use one history folder, which starts empty for each test because m_home is new
    // each time.
    void SetUp() override {
        KelvrikRun::SetUp();
        m_sharedHistory = true;
    }
};

// The same file converted again writes nothing new and says so; --include-converted writes all.
TEST_F(ConvertedHistory, TheSameFileTwiceWritesNothingNew) {
    const QString qfx = kCliData + QStringLiteral("checking.qfx");
    RunResult result = run({qfx, path(QStringLiteral("first.iif"))});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("3 transactions written")))
        << result.out.toStdString();

    // A different output name is used for each run, so the absence of the second file shows that
    // nothing was written, and no leftover from the first run can hide a failure.
    result = run({qfx, path(QStringLiteral("second.iif"))});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QStringLiteral("3 transactions were converted before")))
        << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("second.iif"))));

    result = run({QStringLiteral("--include-converted"), qfx, path(QStringLiteral("third.iif"))});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // The third file is compared with the same expected bytes as a first conversion: the option
    // brings every row back unchanged, although the history knows them all.
    EXPECT_EQ(readAll(path(QStringLiteral("third.iif"))),
              readAll(kCliData + QStringLiteral("checking.expected.iif")));
}

// A file holding one row more than the one converted before: only that row is written.
TEST_F(ConvertedHistory, OnlyTheNewRowsAreWritten) {
    const QString qfx = kCliData + QStringLiteral("checking.qfx");
    ASSERT_EQ(run({qfx, path(QStringLiteral("first.iif"))}).exitCode, CommandLine::kSuccess);
    QByteArray longer = readAll(qfx);
    // The new transaction is put in front of the closing tag of the list, and the replacement
    // repeats that tag so that the file keeps its structure. It has an FITID of its own, which
    // leaves the earlier three as they were.
    longer.replace("</BANKTRANLIST>",
                   "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20180320<TRNAMT>-7.00<FITID>2018032001"
                   "<NAME>CORNER COFFEE</STMTTRN>\n</BANKTRANLIST>");
    const QString later = path(QStringLiteral("later.qfx"));
    // writeFile() puts down whatever bytes it is given, so the tests also use it for files that
    // are not PDF.
    ASSERT_TRUE(MiniPdf::writeFile(later, longer));
    const RunResult result = run({later, path(QStringLiteral("second.iif"))});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    EXPECT_TRUE(
        result.out.contains(QStringLiteral("3 transactions were converted before; written 1")))
        << result.out.toStdString();
    const QString iif = QString::fromLatin1(readAll(path(QStringLiteral("second.iif"))));
    // One transaction and its name together show that the row written is the added one and not one
    // of the three converted before.
    EXPECT_EQ(iif.count(QStringLiteral("\r\nTRNS\t")), 1);
    EXPECT_TRUE(iif.contains(QStringLiteral("CORNER COFFEE")));
}

// A write that fails records nothing: the next conversion writes every row.
TEST_F(ConvertedHistory, AFailedWriteRecordsNothing) {
    const QString qfx = kCliData + QStringLiteral("checking.qfx");
    // A plain file takes the place of the output folder, so the transactions are read and only the
    // saving fails.
    ASSERT_TRUE(MiniPdf::writeFile(path(QStringLiteral("blocked")), "a file, not a folder"));
    EXPECT_EQ(run({qfx, path(QStringLiteral("blocked/out.iif"))}).exitCode,
              CommandLine::kNothingConverted);
    const RunResult result = run({qfx, path(QStringLiteral("out.iif"))});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // All three are reported as written, which could not be if the failed run had entered them in
    // the shared history.
    EXPECT_TRUE(result.out.contains(QStringLiteral("3 transactions written")))
        << result.out.toStdString();
}

// A PDF statement and the web-connect file of the same days in one load: the statement's rows
// are the file's, and only the file's are written.
TEST_F(ConvertedHistory, APdfAndItsWebConnectFileInOneLoad) {
    // The page names an account and prints no year. Its two rows are meant to match two of the
    // three in the web-connect file by date and amount, so --year has to be 2018, the year of that
    // file.
    QByteArray content = MiniPdf::text(50, 760, "Demo Bank checking statement", 9) +
                         MiniPdf::text(50, 745, "Account number: 123456789", 9);
    content += MiniPdf::text(50, 700, "DATE", 9) + MiniPdf::text(110, 700, "DESCRIPTION", 9) +
               MiniPdf::text(430, 700, "AMOUNT", 9);
    content += MiniPdf::text(50, 685, "03/05", 9) + MiniPdf::text(110, 685, "SHELL OIL 5744", 9) +
               MiniPdf::text(430, 685, "-25.50", 9);
    content += MiniPdf::text(50, 671, "03/15", 9) + MiniPdf::text(110, 671, "ACME PAYROLL", 9) +
               MiniPdf::text(430, 671, "1,500.00", 9);
    const QString pdf = path(QStringLiteral("march.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(pdf, MiniPdf::document(content)));
    const RunResult result =
        run({QStringLiteral("--year"), QStringLiteral("2018"),
             kCliData + QStringLiteral("checking.qfx"), pdf, path(QStringLiteral("out.iif"))});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // Three rows come from the web-connect file and two from the PDF. The two are recognised as
    // the same transactions, which leaves 3 to write.
    EXPECT_TRUE(result.out.contains(QStringLiteral("2 are also in another input; written 3")))
        << result.out.toStdString();
    // The result equals a conversion of the web-connect file alone, so the PDF's wording of the
    // shared rows leaves no trace in it.
    EXPECT_EQ(readAll(path(QStringLiteral("out.iif"))),
              readAll(kCliData + QStringLiteral("checking.expected.iif")));
}

// A web-connect file dating a row after the days it covers says so; nothing else is checked and
// the conversion succeeds.
TEST_F(KelvrikRun, BankFileRowsOutsideItsPeriodAreSaid) {
    const QString qfx = path(QStringLiteral("march.qfx"));
    // The period runs from 20180301 to 20180331. The first row falls in the last second of the
    // final day and still counts as inside; the second, 20180228, lies one day before the start.
    // That makes the expected number 1 and shows that the time of day does not push a row out.
    ASSERT_TRUE(MiniPdf::writeFile(
        qfx, "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
             "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>42<ACCTTYPE>CHECKING"
             "</BANKACCTFROM><BANKTRANLIST><DTSTART>20180301<DTEND>20180331\n"
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20180331235959<TRNAMT>-2.00<FITID>1</STMTTRN>\n"
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20180228<TRNAMT>-9.99<FITID>2</STMTTRN>\n"
             "</BANKTRANLIST><LEDGERBAL><BALAMT>10.00<DTASOF>20180331</LEDGERBAL>"
             "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n"));
    const RunResult result = run({qfx, path(QStringLiteral("out.iif"))});
    EXPECT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral(
        "march.qfx, account 42: closing balance 10.00; rows dated outside the statement "
        "period: 1")))
        << result.err.toStdString();
}

// Goes the long way round: the dump printed for the PDF is saved as a .json file and converted as
// an input of its own. The extension is what makes the program take it for a dump.
TEST_P(PdfConversion, AnElementDumpConvertsLikeThePdf) {
    const QString pdf = path(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(pdf, checkingStatementPdf()));
    const QString engine = QString::fromUtf8(GetParam());
    const RunResult dump =
        run({QStringLiteral("--pdf-engine"), engine, QStringLiteral("--dump-elements"), pdf});
    ASSERT_EQ(dump.exitCode, CommandLine::kSuccess) << dump.err.toStdString();
    const QString json = path(QStringLiteral("statement.json"));
    ASSERT_TRUE(MiniPdf::writeFile(json, dump.out.toUtf8()));

    const QString fromPdf = path(QStringLiteral("pdf.iif"));
    const QString fromDump = path(QStringLiteral("dump.iif"));
    const QStringList year{QStringLiteral("--year"), QStringLiteral("2021")};
    ASSERT_EQ(
        run(QStringList{QStringLiteral("--pdf-engine"), engine} + year + QStringList{pdf, fromPdf})
            .exitCode,
        CommandLine::kSuccess);
    // No engine is named here, since the dump already holds the elements an engine found. The year
    // is passed again because the dump, like the PDF, has only month and day.
    const RunResult result = run(year + QStringList{json, fromDump});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    EXPECT_EQ(readAll(fromDump), readAll(fromPdf));
    // Guards the comparison above, which two missing or empty files would also pass.
    EXPECT_FALSE(readAll(fromDump).isEmpty());
}

// The counterpart of transactionLinesOf() for tests that compare the lines themselves. Header and
// split lines are left out because they do not start with the word and a tab.
QStringList transactionLines(const QByteArray& iif) {
    QStringList lines;
    for (const QString& line : QString::fromLatin1(iif).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("TRNS\t")))
            lines << line;
    }
    return lines;
}

// A statement that prints no year is read the same after one that does.
TEST_F(KelvrikRun, AStatementsYearDoesNotCarryIntoTheNext) {
    const QString dated = path(QStringLiteral("dated.pdf"));
    // The period line is the one place where this statement shows a year; its row prints only
    // 03/04.
    QByteArray content = MiniPdf::text(50, 750, "Statement period 03/01/2019 - 03/31/2019", 9);
    content += MiniPdf::text(50, 700, "DATE", 9) + MiniPdf::text(110, 700, "DESCRIPTION", 9) +
               MiniPdf::text(430, 700, "AMOUNT", 9);
    content += MiniPdf::text(50, 685, "03/04", 9) + MiniPdf::text(110, 685, "Grocer", 9) +
               MiniPdf::text(430, 685, "-20.00", 9);
    ASSERT_TRUE(MiniPdf::writeFile(dated, MiniPdf::document(content)));
    const QString undated = path(QStringLiteral("undated.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(undated, checkingStatementPdf()));

    const QString alone = path(QStringLiteral("alone.iif"));
    const QString both = path(QStringLiteral("both.iif"));
    // No --year is given, so the undated statement gets whatever year the program settles on by
    // itself. The test does not need to know which: the file converted alone serves as the
    // reference for the run with both.
    ASSERT_EQ(run({undated, alone}).exitCode, CommandLine::kSuccess);
    // The dated statement has to come first, since only a year found earlier could carry over into
    // the next one.
    ASSERT_EQ(run({dated, undated, both}).exitCode, CommandLine::kSuccess);
    const QStringList undatedRows = transactionLines(readAll(alone));
    const QStringList bothRows = transactionLines(readAll(both));
    // The sizes are asserted before rows are picked by index: two rows from the undated statement,
    // and those two plus one from the dated one.
    ASSERT_EQ(undatedRows.size(), 2);
    ASSERT_EQ(bothRows.size(), 3);
    EXPECT_TRUE(bothRows[0].contains(QStringLiteral("\"03/04/2019\"")))
        << bothRows[0].toStdString();
    // Everything after the dated row must be the very lines of the run without it, years included.
    EXPECT_EQ(bothRows.mid(1), undatedRows);
}

TEST_F(KelvrikRun, AJsonFileThatIsNoDumpIsSkipped) {
    const QString json = path(QStringLiteral("other.json"));
    // Valid JSON, but without the "pages" list a dump has, so it is the content that is refused
    // and not the syntax.
    ASSERT_TRUE(MiniPdf::writeFile(json, "{\"name\": 1}"));
    const RunResult result = run({json, path(QStringLiteral("out.iif"))});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QStringLiteral("not an element dump")))
        << result.err.toStdString();
}

// content is what stands on the single page; an empty one gives a page with no text on it, as in a
// scan.
struct NoTransactionsRow {
    const char* name;
    QByteArray content;
    const char* message;
};

class PdfWithoutTransactions : public KelvrikRun,
                               public testing::WithParamInterface<NoTransactionsRow> {};

// A scan (no text at all) and a letter (text, but no table) say different things, once each.
TEST_P(PdfWithoutTransactions, SaysWhyOnce) {
    const QString pdf = path(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(pdf, MiniPdf::document(GetParam().content)));
    const QString output = path(QStringLiteral("out.iif"));
    // No engine is named, so this covers the messages a user gets without any options.
    const RunResult result = run({pdf, output});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().message)))
        << result.err.toStdString();
    EXPECT_EQ(result.err.count(u'\n'), 2) << result.err.toStdString(); // and "nothing to convert"
    // A failed conversion must not leave an empty output file that an import could pick up.
    EXPECT_FALSE(QFile::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Pdfs, PdfWithoutTransactions,
    testing::Values(
        NoTransactionsRow{"Blank", QByteArray(),
                          "I could not find any text data in this file. Please make sure it is "
                          "not scanned PDF file, and it has transaction data."},
        NoTransactionsRow{"Letter", MiniPdf::text(72, 700, "Dear customer, nothing to see here."),
                          "This file has text, but no transactions were recognised in it."}),
    [](const testing::TestParamInfo<NoTransactionsRow>& row) { return row.param.name; });

TEST_F(KelvrikRun, AProtectedPdfWithoutATerminalIsSkippedWithTheReason) {
    const QString output = path(QStringLiteral("out.iif"));
    // The child process has a pipe as its standard input and not a terminal, so nobody can be
    // asked for the password and the file is skipped.
    const RunResult result =
        run({QStringLiteral(KELVRIK_TEST_DATA_DIR "/pdf/encrypted_aes256.pdf"), output});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QStringLiteral("protected by a password")))
        << result.err.toStdString();
}

// Options that override the settings for one run: what each changes in the file written, with
// and without settings that say otherwise.
struct OverrideRow {
    const char* name;
    const char* settings; // nullptr: none
    // These go in front of the input and the output. present and absent list pieces of text that
    // the written file must and must not contain.
    QStringList arguments;
    QStringList present;
    QStringList absent;
};

class SettingOverride : public KelvrikRun, public testing::WithParamInterface<OverrideRow> {};

TEST_P(SettingOverride, ChangesThisRunOnly) {
    const OverrideRow& row = GetParam();
    if (row.settings)
        presetSettings(QString::fromUtf8(row.settings));
    const QString output = path(QStringLiteral("out.iif"));
    const RunResult result =
        run(QStringList(row.arguments) << kCliData + QStringLiteral("savings.ofx") << output);
    // The list is copied from the row before input and output are added, since the table of cases
    // is constant; the assertion then stops the test before an absent file is searched for texts.
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    const QString written = QString::fromLatin1(readAll(output));
    for (const QString& text : row.present)
        EXPECT_TRUE(written.contains(text)) << text.toStdString() << "\n" << written.toStdString();
    for (const QString& text : row.absent)
        EXPECT_FALSE(written.contains(text)) << text.toStdString() << "\n" << written.toStdString();

    // The settings are as they were: a run without the options writes what they say.
    if (row.settings) {
        // The second run gives no options and must produce the plain result of the settings file.
        // An option that had been saved by the first run would show up here as a difference.
        // Separate histories let the same input be converted twice.
        const QString again = path(QStringLiteral("again.iif"));
        ASSERT_EQ(run({kCliData + QStringLiteral("savings.ofx"), again}).exitCode,
                  CommandLine::kSuccess);
        EXPECT_EQ(readAll(again), readAll(kCliData + QStringLiteral("savings-bills.expected.iif")));
    }
}

// The rows with a settings file contradict it on purpose, to show that the argument wins. The
// account row expects the start of a whole transaction line, which ties the new name to its
// column. The rules row still expects "BILL", so switching the rules off must leave the target
// chosen in the settings alone.
INSTANTIATE_TEST_SUITE_P(
    Options, SettingOverride,
    testing::Values(OverrideRow{"TargetBills", nullptr, {"--target", "bills"}, {"\"BILL\""}, {}},
                    OverrideRow{"TargetOverSettings",
                                "savings-bills.ini",
                                {"--target", "Transactions"},
                                {"\"GENERAL LEDGER\""},
                                {"\"BILL\""}},
                    OverrideRow{"AccountName",
                                "savings-bills.ini",
                                {"--account", "Farmers Savings"},
                                {"TRNS\t\"04/02/2018\"\t\"BILL\"\t\"Farmers Savings\""},
                                {"\"Checking\""}},
                    OverrideRow{"IIFDateFormat",
                                nullptr,
                                {"--iif-date-format", "YYYY-MM-DD"},
                                {"\"2018-04-02\""},
                                {"\"04/02/2018\""}},
                    OverrideRow{"Categories",
                                nullptr,
                                {"--expense-category", "Auto:Fuel", "--income-category", "Sales"},
                                {"SPL\t\"04/02/2018\"\t\"GENERAL LEDGER\"\t\"Auto:Fuel\""},
                                {"\"Expenses\""}},
                    OverrideRow{"NoRules",
                                "savings-bills.ini",
                                {"--no-rules"},
                                {"\"BILL\"", "\"SHELL 0042\""},
                                {"\"Shell\"", "Utilities:Water"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A date both orders can read is read in the order given.
TEST_F(KelvrikRun, InputDatesOrderReadsAnAmbiguousDate) {
    const QString input = path(QStringLiteral("april.qif"));
    // Both numbers are 12 or less, so the date gives no hint of its order.
    ASSERT_TRUE(MiniPdf::writeFile(input, "!Type:Bank\nD03/04/18\nT-12.50\nPCORNER SHOP\n^\n"));
    const QString byDay = path(QStringLiteral("day.iif"));
    const QString byMonth = path(QStringLiteral("month.iif"));
    ASSERT_EQ(
        run({QStringLiteral("--input-dates"), QStringLiteral("d/m/y"), input, byDay}).exitCode,
        CommandLine::kSuccess);
    ASSERT_EQ(run({input, byMonth}).exitCode, CommandLine::kSuccess);
    // Read as day first, 03/04/18 is the 3rd of April, written month first as 04/03/2018. Without
    // the option it is the 4th of March and comes out as 03/04/2018.
    EXPECT_TRUE(readAll(byDay).contains("\"04/03/2018\"")) << readAll(byDay).constData();
    EXPECT_TRUE(readAll(byMonth).contains("\"03/04/2018\"")) << readAll(byMonth).constData();
}

// The batch form: one file per input, named after it, in the folder given.
class BatchConversion : public KelvrikRun {
protected:
    // The folder is only named here, not made: a test that needs it beforehand creates it, and the
    // others leave that to the program.
    QString outputFolder() const { return path(QStringLiteral("out")); }
    QString output(const char* name) const {
        return outputFolder() + u'/' + QString::fromUtf8(name);
    }
};

TEST_F(BatchConversion, WritesOneFilePerInputNamedAfterIt) {
    // A second input of the same name, from another folder, gets a name of its own.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("other"))));
    const QString sameName = path(QStringLiteral("other/checking.qif"));
    // The copy is household.qif under the name checking.qif, so its output name collides with that
    // of checking.qfx. As its contents differ, the expected bytes later show which input went into
    // which file.
    ASSERT_TRUE(QFile::copy(kCliData + QStringLiteral("household.qif"), sameName));
    // A file already in the folder is replaced.
    ASSERT_TRUE(QDir().mkpath(outputFolder()));
    ASSERT_TRUE(MiniPdf::writeFile(output("card.iif"), "old"));

    // With three jobs and three inputs the conversions may all run at the same time, so both the
    // numbering of equal names and the order of the messages have to hold regardless of timing.
    const RunResult result =
        run({QStringLiteral("--jobs"), QStringLiteral("3"), QStringLiteral("--output-dir"),
             outputFolder(), kCliData + QStringLiteral("checking.qfx"),
             kCliData + QStringLiteral("card.qbo"), sameName});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    // The listing is sorted by name and not by input order. It also shows that nothing beyond the
    // three results is left in the folder.
    EXPECT_EQ(QDir(outputFolder()).entryList(QDir::Files),
              QStringList({QStringLiteral("card.iif"), QStringLiteral("checking-2.iif"),
                           QStringLiteral("checking.iif")}));
    EXPECT_EQ(readAll(output("checking.iif")),
              readAll(kCliData + QStringLiteral("checking.expected.iif")));
    EXPECT_EQ(readAll(output("card.iif")), readAll(kCliData + QStringLiteral("card.expected.iif")));
    // The earlier input keeps the plain name and the later one gets the number, in the order of
    // the arguments.
    EXPECT_EQ(readAll(output("checking-2.iif")),
              readAll(kCliData + QStringLiteral("household.expected.iif")));
    // Said in input order, whichever conversion ended first.
    const QStringList said = result.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 3) << result.out.toStdString();
    // The slash is part of the ending, so the whole file name is compared and not just its last
    // letters.
    EXPECT_TRUE(said[0].endsWith(QStringLiteral("/checking.iif"))) << said[0].toStdString();
    EXPECT_TRUE(said[1].endsWith(QStringLiteral("/card.iif"))) << said[1].toStdString();
    EXPECT_TRUE(said[2].endsWith(QStringLiteral("/checking-2.iif"))) << said[2].toStdString();
}

struct BatchStatusRow {
    const char* name;
    QStringList inputs; // in the test data; others do not exist
    int exitCode;
    QStringList written;
};

class BatchStatus : public BatchConversion, public testing::WithParamInterface<BatchStatusRow> {};

TEST_P(BatchStatus, SaysWhatWasWritten) {
    const BatchStatusRow& row = GetParam();
    QStringList arguments{QStringLiteral("--output-dir"), outputFolder()};
    // Every name is put below the test data folder, so a name that does not exist there becomes a
    // missing input.
    for (const QString& input : row.inputs)
        arguments << kCliData + input;
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
    // The list is empty both for an empty folder and for one that was never made, so the last case
    // holds either way.
    EXPECT_EQ(QDir(outputFolder()).entryList(QDir::Files), row.written);
}

// The last case combines two reasons for failure: one input does not exist, the other exists but
// is an INI file and not a statement. The status says whether all, some or none of the inputs were
// converted.
INSTANTIATE_TEST_SUITE_P(Inputs, BatchStatus,
                         testing::Values(BatchStatusRow{"AllConverted",
                                                        {"household.qif", "savings.ofx"},
                                                        CommandLine::kSuccess,
                                                        {"household.iif", "savings.iif"}},
                                         BatchStatusRow{"OneMissing",
                                                        {"missing.qfx", "savings.ofx"},
                                                        CommandLine::kSomeInputsSkipped,
                                                        {"savings.iif"}},
                                         BatchStatusRow{"NoneConverted",
                                                        {"missing.qfx", "savings-bills.ini"},
                                                        CommandLine::kNothingConverted,
                                                        {}}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(BatchConversion, AFolderThatCannotBeMadeConvertsNothing) {
    // An empty plain file under the folder's name stands in the way of creating it.
    ASSERT_TRUE(MiniPdf::writeFile(outputFolder(), ""));
    const RunResult result = run(
        {QStringLiteral("--output-dir"), outputFolder(), kCliData + QStringLiteral("savings.ofx")});
    EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted);
    EXPECT_TRUE(result.err.contains(QStringLiteral("cannot make the folder")))
        << result.err.toStdString();
}

// An empty stdoutStart means that nothing may appear on standard output, not that its content does
// not matter.
struct UsageRow {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* stdoutStart;
};

class Usage : public KelvrikRun, public testing::WithParamInterface<UsageRow> {};

TEST_P(Usage, AnswersWithoutConverting) {
    const UsageRow& row = GetParam();
    const RunResult result = run(row.arguments);
    EXPECT_EQ(result.exitCode, row.exitCode);
    if (*row.stdoutStart) {
        EXPECT_TRUE(result.out.startsWith(QString::fromUtf8(row.stdoutStart)))
            << result.out.toStdString();
    } else {
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
    // A wrong argument is answered with a single line, not with the whole help text.
    if (row.exitCode != CommandLine::kSuccess) {
        EXPECT_EQ(result.err.count(u'\n'), 1) << result.err.toStdString();
    }
    // These runs end before the "installed" entry is written, so asking for the help or mistyping
    // an option does not count as a first run.
    EXPECT_FALSE(QFile::exists(settingsFile())) << "no settings written";
}

// The statement names in these rows do not exist. Getting kUsageError and not kNothingConverted
// therefore shows that the arguments are judged before any input is opened. The category with a
// tab is refused because tabs separate the fields of the output, and an account name of one blank
// counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Usage,
    testing::Values(
        UsageRow{"Help", {"--help"}, CommandLine::kSuccess, "Usage: kelvrik"},
        UsageRow{"Version", {"--version"}, CommandLine::kSuccess, "Kelvrik "},
        UsageRow{"NoArguments", {}, CommandLine::kUsageError, ""},
        UsageRow{"NoIIFOutput", {"a.qfx", "b.qfx"}, CommandLine::kUsageError, ""},
        UsageRow{"UnknownOption", {"--frobnicate"}, CommandLine::kUsageError, ""},
        UsageRow{"OptionWithoutItsValue", {"--target"}, CommandLine::kUsageError, ""},
        UsageRow{"UnknownTarget",
                 {"--target", "receipts", "a.qfx", "o.iif"},
                 CommandLine::kUsageError,
                 ""},
        UsageRow{"DateOrderWithoutSlashes",
                 {"--input-dates", "DMY", "a.qfx", "o.iif"},
                 CommandLine::kUsageError,
                 ""},
        UsageRow{"IIFDateFormatWithoutAYear",
                 {"--iif-date-format", "MM/DD", "a.qfx", "o.iif"},
                 CommandLine::kUsageError,
                 ""},
        UsageRow{"IIFDateFormatWithAStrayLetter",
                 {"--iif-date-format", "MM/DD/YYYY X", "a.qfx", "o.iif"},
                 CommandLine::kUsageError,
                 ""},
        UsageRow{
            "EmptyAccountName", {"--account", " ", "a.qfx", "o.iif"}, CommandLine::kUsageError, ""},
        UsageRow{"CategoryWithATab",
                 {"--expense-category", "Car\tFuel", "a.qfx", "o.iif"},
                 CommandLine::kUsageError,
                 ""},
        UsageRow{
            "OutputFolderWithoutInputs", {"--output-dir", "out"}, CommandLine::kUsageError, ""}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- Modules --------------------------------------------------------------------------------

// The program copied alone into a folder of its own: none of its modules beside it or in
// ../lib/kelvrik.
class ProgramAlone : public KelvrikRun {
protected:
    void SetUp() override {
        KelvrikRun::SetUp();
        // The extra "bin" level gives ../lib/kelvrik a meaning inside the temporary folder: it
        // would be alone/lib/kelvrik, which is never created.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("alone/bin"))));
        // The copy keeps the permissions of the original, so it can be started without setting the
        // executable mark.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELVRIK_BINARY), alone()));
        ASSERT_TRUE(MiniPdf::writeFile(pdf(), checkingStatementPdf()));
    }
    QString alone() const { return path(QStringLiteral("alone/bin/kelvrik")); }
    QString pdf() const { return path(QStringLiteral("statement.pdf")); }
    // The folder the real program and its modules were built into.
    static QString buildFolder() {
        return QFileInfo(QStringLiteral(KELVRIK_BINARY)).absolutePath();
    }
};

struct AloneRow {
    const char* name;
    QStringList arguments; // "@pdf" and "@out" stand for the statement and the output file
};

class ConversionWithoutModules : public ProgramAlone,
                                 public testing::WithParamInterface<AloneRow> {};

// What a conversion without a window does needs no module: the program alone gives the same
// output as the program beside its modules.
TEST_P(ConversionWithoutModules, GivesWhatTheFullProgramGives) {
    // The table of cases is made before a test has its temporary folder, so it can only hold
    // placeholders; they are replaced here, with a different output path for each of the two runs.
    const auto arguments = [this](const QString& output) {
        QStringList list;
        for (const QString& argument : GetParam().arguments) {
            list << (argument == u"@pdf" ? pdf() : argument == u"@out" ? output : argument);
        }
        return list;
    };
    const QString aloneOutput = path(QStringLiteral("alone.iif"));
    const QString fullOutput = path(QStringLiteral("full.iif"));
    const RunResult withoutModules = runProgram(alone(), arguments(aloneOutput));
    const RunResult withModules = run(arguments(fullOutput));
    // Only the run without modules is asserted. The one with them is then held against it, in what
    // it prints and in what it writes.
    ASSERT_EQ(withoutModules.exitCode, CommandLine::kSuccess) << withoutModules.err.toStdString();
    EXPECT_FALSE(withoutModules.err.contains(QStringLiteral("cannot load")))
        << withoutModules.err.toStdString();
    // The same lines, each naming its own output file.
    EXPECT_EQ(QString(withoutModules.out).replace(aloneOutput, fullOutput), withModules.out);
    // The cases that write no file, such as the version or the element dump, compare two empty
    // results here; for them the line above is the real check.
    EXPECT_EQ(readAll(aloneOutput), readAll(fullOutput));
}

// Poppler has no row because it is loaded as a module, while MuPDF works in the program alone,
// both for a conversion and for a dump.
INSTANTIATE_TEST_SUITE_P(
    Modules, ConversionWithoutModules,
    testing::Values(
        AloneRow{"Version", {"--version"}}, AloneRow{"Help", {"--help"}},
        AloneRow{"Qfx", {kCliData + "checking.qfx", "@out"}},
        AloneRow{"MuPDFStatement", {"--pdf-engine", "MuPDF", "--year", "2021", "@pdf", "@out"}},
        AloneRow{"MuPDFElements", {"--pdf-engine", "MuPDF", "--dump-elements", "@pdf"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// module is the file name the message has to give, so renaming a module means changing its row
// too.
struct MissingModuleRow {
    const char* name;
    QStringList arguments; // before the statement and the output file
    const char* module;
};

class MissingModule : public ProgramAlone, public testing::WithParamInterface<MissingModuleRow> {};

// A feature whose module is missing says so and fails; the module is not taken from the
// working folder or the library path, even when it lies there.
TEST_P(MissingModule, SaysWhichAndFails) {
    const MissingModuleRow& row = GetParam();
    const QString output = path(QStringLiteral("out.iif"));
    QProcessEnvironment libraryPath;
    // The build folder holds the very module that is missing beside the copy. A program that left
    // the search to the system's loader would find it through this variable, and the conversion
    // would succeed.
    libraryPath.insert(QStringLiteral("LD_LIBRARY_PATH"), buildFolder());
    // The first pass stays in the test's own working folder. The second works in the build folder,
    // where a bare file name would lead to the module.
    for (const QString& folder : {QString(), buildFolder()}) {
        const RunResult result =
            runProgram(alone(), row.arguments + QStringList{pdf(), output}, folder, libraryPath);
        EXPECT_EQ(result.exitCode, CommandLine::kNothingConverted) << result.err.toStdString();
        // The message must be the first thing on standard error. The text after the colon is the
        // loader's reason, which is not compared because it can vary from system to system.
        EXPECT_TRUE(result.err.startsWith(
            QStringLiteral("kelvrik: cannot load %1: ").arg(QString::fromUtf8(row.module))))
            << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
}

// The overlay case chooses MuPDF so that the engine itself is there and the pictures module is the
// only thing lacking.
INSTANTIATE_TEST_SUITE_P(
    Modules, MissingModule,
    testing::Values(MissingModuleRow{"Poppler", {"--pdf-engine", "Poppler"}, "kelvrik-poppler.so"},
                    MissingModuleRow{"OverlayPictures",
                                     {"--pdf-engine", "MuPDF", "--overlay", "pictures"},
                                     "kelvrik-pictures.so"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The Poppler module reads what the Poppler engine linked into this test reads.
TEST_F(ProgramAlone, PopplerModuleReadsLikeTheLinkedEngine) {
    const RunResult result = run({QStringLiteral("--pdf-engine"), QStringLiteral("Poppler"),
                                  QStringLiteral("--dump-elements"), pdf()});
    ASSERT_EQ(result.exitCode, CommandLine::kSuccess) << result.err.toStdString();
    ConversionContext context;
    // The same file is read inside the test process. The callback stands for the question about a
    // password and answers with none, which is enough because this statement is not protected.
    const QByteArray linked = dumpElements(
        pdf(), PDFExtractor(0).process(context, pdf(), [] { return std::optional<QString>(); }));
    EXPECT_EQ(result.out.toUtf8(), linked);
    // The description from the statement must be there too, so two dumps that are equal but hold
    // no text would not pass.
    EXPECT_TRUE(result.out.contains(QStringLiteral("Corner Grocer"))) << result.out.toStdString();
}

} // namespace

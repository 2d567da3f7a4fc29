// The IIF bytes of every corpus file, kept as their SHA-256 in tests/data/corpus-iif.sha256:
// work on speed or structure must not change what a conversion writes. With
// KELVRIK_WRITE_EXPECTED=1 in the environment the file is written afresh instead.

#include "date_helper.h"
#include "quiet_conversion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace kelvrik;

namespace {

// The two folder macros come from the build. Note that kExpected is both read for the comparison
// and written by the refresh run, so both modes work on one file.
const QString kCorpus = QStringLiteral(KELVRIK_CORPUS_DIR);
const QString kExpected = QStringLiteral(KELVRIK_TEST_DATA_DIR "/corpus-iif.sha256");

// A file that cannot be opened gives a marker text in place of a hash. The marker is recorded and
// compared like a hash, so an input that yields no output keeps that as its expected result, and
// output that appears or vanishes later shows as a difference.
QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(not written)");
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// "<hash>  <engine>/<folder>/<file>" lines.
std::map<QString, QString> readExpected() {
    // A missing file gives an empty map, which the test turns into a failure of its own instead of
    // reporting every corpus file as unknown.
    std::map<QString, QString> expected;
    QFile file(kExpected);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return expected;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The first double blank ends the hash. Neither a hex hash nor the marker "(not written)"
        // holds one, so "(not written)  0/pdf/a b.pdf" splits at 13 and the blank in the file name
        // survives. Lines without a gap, such as blank ones, are skipped.
        const qsizetype gap = line.indexOf(QStringLiteral("  "));
        if (gap > 0)
            expected[line.mid(gap + 2)] = line.left(gap);
    }
    return expected;
}

TEST(CorpusIIFBytes, EveryCorpusFileWritesTheBytesItWroteBefore) {
    if (!QFileInfo::exists(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The variables must point at the temporary folder before readQuietSettings runs, or the
    // user's own settings could change the bytes.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    // Statements without a year are read as in the year the hashes were made, and a record
    // whose date cannot be read takes the day they were made.
    DateHelper::setTodayYearForTesting(2026);
    DateHelper::setTodayForTesting(QDate(2026, 12, 14));
    CommandLine::QuietSettings settings = CommandLine::readQuietSettings({});
    settings.history = false;

    // Being sorted by name, the map gives the written file a stable order. Its size also numbers
    // the run folders.
    std::map<QString, QString> actual;
    for (const char* folder : {"ofx", "qif", "pdf"}) {
        const QDir dir(kCorpus + u'/' + QLatin1String(folder));
        const QFileInfoList files = dir.entryInfoList(
            {QStringLiteral("*.ofx"), QStringLiteral("*.qfx"), QStringLiteral("*.qbo"),
             QStringLiteral("*.qif"), QStringLiteral("*.pdf")},
            QDir::Files, QDir::Name);
        // Bank and QIF files once; PDF statements with each engine.
        const int engines = QLatin1String(folder) == QLatin1String("pdf") ? 2 : 1;
        for (int engine = 0; engine < engines; ++engine) {
            settings.options.pdfLibrary = engine;
            for (const QFileInfo& input : files) {
                // The engine is filled in first, then both texts in one pass, so a percent sign in
                // a file name is not taken for a place marker. The result is a key such as
                // "1/pdf/a.pdf".
                const QString name = QStringLiteral("%1/%2/%3")
                                         .arg(engine)
                                         .arg(QLatin1String(folder), input.fileName());
                // A plain name, as a user's download has.
                const QString folderOfRun = home.filePath(QString::number(actual.size()));
                ASSERT_TRUE(QDir().mkpath(folderOfRun));
                const QString statement =
                    folderOfRun + QStringLiteral("/statement.") + input.suffix().toLower();
                ASSERT_TRUE(QFile::copy(input.absoluteFilePath(), statement));
                const QString output = folderOfRun + QStringLiteral("/statement.iif");
                CommandLine::ConversionReport report(true);
                CommandLine::convertQuietly({statement}, output, settings, {}, report);
                actual[name] = sha256Of(output);
            }
        }
    }
    DateHelper::setTodayYearForTesting(0);
    DateHelper::setTodayForTesting(QDate());
    // An empty or half-copied corpus must not pass, nor overwrite the hashes below. PDF statements
    // count twice here, once for each engine.
    ASSERT_GT(actual.size(), 40u);

    if (qEnvironmentVariableIntValue("KELVRIK_WRITE_EXPECTED") == 1) {
        QFile file(kExpected);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        for (const auto& [name, hash] : actual)
            file.write((hash + QStringLiteral("  ") + name + u'\n').toUtf8());
        // Ending as skipped keeps a refresh run from looking like a passed comparison.
        GTEST_SKIP() << "wrote " << kExpected.toStdString();
    }
    const std::map<QString, QString> expected = readExpected();
    ASSERT_FALSE(expected.empty()) << "no hashes in " << kExpected.toStdString();
    for (const auto& [name, hash] : actual) {
        // An unknown name stops the test, while a differing hash lets the loop go on, so one run
        // lists the changed files.
        const auto known = expected.find(name);
        ASSERT_NE(known, expected.end()) << name.toStdString() << " has no hash yet";
        EXPECT_EQ(hash, known->second) << name.toStdString() << " writes other bytes";
    }
    // Every converted name was found by now, so a difference in size can only come from expected
    // entries without a corpus file.
    EXPECT_EQ(actual.size(), expected.size()) << "files gone from the corpus";
}

} // namespace

// Conversions side by side: each has its own context, so none changes what another writes.

#include "conversion_session.h"
#include "quiet_conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

const QString kCorpus = QStringLiteral(KELVRIK_CORPUS_DIR);

// A missing file reads as empty, so an input for which neither run writes anything compares equal.
// The callers therefore check separately that real output exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every statement file of the corpus: bank files, QIF files and PDF statements.
QStringList corpusInputs() {
    QStringList inputs;
    for (const char* folder : {"ofx", "qif", "pdf"}) {
        const QDir dir(kCorpus + u'/' + QLatin1String(folder));
        for (const QFileInfo& file : dir.entryInfoList(
                 {QStringLiteral("*.ofx"), QStringLiteral("*.qfx"), QStringLiteral("*.qbo"),
                  QStringLiteral("*.qif"), QStringLiteral("*.pdf")},
                 QDir::Files, QDir::Name))
            inputs << file.absoluteFilePath();
    }
    return inputs;
}

class ParallelCorpus : public testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests can count
    // on the corpus and the temporary folder.
    void SetUp() override {
        if (!QFileInfo::exists(kCorpus))
            GTEST_SKIP() << "no corpus at " << kCorpus.toStdString();
        ASSERT_TRUE(m_home.isValid());
        // The settings file of the run is a new one; the history is off.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        // Read only after the variables above are set, so that the settings come from the
        // temporary folder. Both ways of converting then share this one object, which leaves the
        // way of running as the difference between them.
        m_settings = CommandLine::readQuietSettings({});
        m_settings.history = false;
    }

    // Each test has its own fixture object and so its own folder, which is removed with it.
    QTemporaryDir m_home;
    CommandLine::QuietSettings m_settings;
};

TEST_F(ParallelCorpus, ConversionsSideBySideWriteWhatEachWritesAlone) {
    const QStringList inputs = corpusInputs();
    ASSERT_GT(inputs.size(), 20);
    const QString oneByOne = m_home.filePath(QStringLiteral("one-by-one"));
    const QString sideBySide = m_home.filePath(QStringLiteral("side-by-side"));
    ASSERT_TRUE(QDir().mkpath(oneByOne));
    // Outputs are matched to inputs by index, and the file names are expected again in the
    // side-by-side folder. That folder is not created here, so the comparison can hold only if
    // convertBatch makes it.
    const QStringList outputs = CommandLine::batchOutputs(inputs, oneByOne);
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        CommandLine::ConversionReport report(true);
        CommandLine::convertQuietly({inputs[i]}, outputs[i], m_settings, {}, report);
    }
    CommandLine::convertBatch(inputs, sideBySide, m_settings, {}, 4);

    int written = 0;
    for (const QString& output : outputs) {
        const QString name = QFileInfo(output).fileName();
        const QByteArray alone = readAll(output);
        // Counts outputs with content. Without this count, two runs that both wrote nothing would
        // agree on every file and pass.
        written += alone.isEmpty() ? 0 : 1;
        EXPECT_EQ(readAll(sideBySide + u'/' + name), alone) << name.toStdString();
    }
    EXPECT_GT(written, 20);
}

// A statement read in a session that read another bank's statement of another year before is
// read as in a session of its own.
TEST_F(ParallelCorpus, AStatementAfterAnotherBanksOfAnotherYearReadsAsAlone) {
    const QString before = kCorpus + QStringLiteral("/pdf/td_visa_2014.pdf");
    const QString after = kCorpus + QStringLiteral("/pdf/sensible_bofa_adv_plus_checking.pdf");
    // The assertions leave only this lambda when they fail. The test goes on, and the checks at
    // its end still run.
    const auto convert = [](ConversionSession& session, const QString& input,
                            const QString& output) {
        ASSERT_GT(session.loadInputFile(input), 0) << input.toStdString();
        ASSERT_TRUE(session.writeIIF(output, session.transactions(), {}).file);
    };
    const QString alone = m_home.filePath(QStringLiteral("alone.iif"));
    const QString second = m_home.filePath(QStringLiteral("second.iif"));
    {
        ConversionSession session;
        convert(session, after, alone);
    }
    {
        ConversionSession session;
        convert(session, before, m_home.filePath(QStringLiteral("first.iif")));
        // The session is reused on purpose: whatever clear() leaves behind from the first
        // statement, such as a year or a bank, would show up as different bytes in second.iif.
        session.clear();
        convert(session, after, second);
    }
    // Checked first because two missing files would also compare equal.
    EXPECT_FALSE(readAll(alone).isEmpty());
    EXPECT_EQ(readAll(second), readAll(alone));
}

} // namespace

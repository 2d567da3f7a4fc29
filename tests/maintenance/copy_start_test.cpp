#include "self_updater.h"

#include "update_archive.h"

#include "qt_printers.h"
#include "row_name.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kelvrik;

namespace {

const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
const QByteArray kNewProgram = "#!/bin/sh\necho new\n";
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeProgram(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(kExecutable);
}

bool waitForContent(const QString& path, const QByteArray& expected, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (readAll(path) != expected && clock.elapsed() < timeoutMs)
        QThread::msleep(20);
    return readAll(path) == expected;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

// The new program in one folder, the installed one in another.
class CopyMeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_download.isValid());
        ASSERT_TRUE(m_install.isValid());
        m_source = m_download.filePath(QStringLiteral("kelvrik"));
        m_dest = m_install.filePath(QStringLiteral("kelvrik"));
        m_previous = m_install.filePath(QStringLiteral("kelvrik_previous"));
        ASSERT_TRUE(writeProgram(m_source, kNewProgram));
        ASSERT_TRUE(writeProgram(m_dest, kOldProgram));
    }

    void TearDown() override {
        QFile::setPermissions(m_install.path(), kExecutable);
        QFile::setPermissions(m_dest, kExecutable);
    }

    // The real copy, except that the first `failures` copies over the installed program fail.
    SelfUpdater::CopyFile failingFirst(int failures) {
        return [this, failures](const QString& from, const QString& to) {
            if (to == m_dest) {
                ++m_copiesOverDest;
                if (m_copiesOverDest <= failures)
                    return false;
            } else {
                ++m_otherCopies;
            }
            return SelfUpdater::copyReplacing(from, to);
        };
    }

    QTemporaryDir m_download;
    QTemporaryDir m_install;
    QString m_source;
    QString m_dest;
    QString m_previous;
    int m_copiesOverDest = 0;
    int m_otherCopies = 0;
};

TEST_F(CopyMeTest, FirstAttemptFailsLaterOneSucceeds) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(SelfUpdater::copyMe(m_source, m_dest, 4, 50, failingFirst(2)));
    EXPECT_EQ(m_copiesOverDest, 3);
    EXPECT_EQ(m_otherCopies, 3);
    // A pause before every attempt.
    EXPECT_GE(clock.elapsed(), 3 * 50 - 5);
    EXPECT_EQ(readAll(m_dest), kNewProgram);
    EXPECT_EQ(readAll(m_previous), kOldProgram);
    EXPECT_TRUE(QFile::permissions(m_dest).testFlag(QFileDevice::ExeOwner));
}

TEST_F(CopyMeTest, EveryAttemptFailingLeavesTheInstalledProgram) {
    EXPECT_FALSE(SelfUpdater::copyMe(m_source, m_dest, 4, 10, failingFirst(100)));
    EXPECT_EQ(m_copiesOverDest, 4);
    EXPECT_EQ(readAll(m_dest), kOldProgram);
    EXPECT_EQ(readAll(m_previous), kOldProgram);
}

TEST_F(CopyMeTest, RealCopyReplacesTheRunningFileThroughARename) {
    ASSERT_TRUE(writeProgram(m_previous, "an older previous copy"));
    // Open like a running program: the old bytes stay readable through this handle.
    QFile running(m_dest);
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));

    EXPECT_TRUE(SelfUpdater::copyMe(m_source, m_dest, 4, 0));
    EXPECT_EQ(readAll(m_dest), kNewProgram);
    EXPECT_EQ(readAll(m_previous), kOldProgram);
    EXPECT_EQ(running.readAll(), kOldProgram);
    EXPECT_TRUE(QFile::permissions(m_dest).testFlag(QFileDevice::ExeOwner));
    EXPECT_TRUE(QFile::permissions(m_previous).testFlag(QFileDevice::ExeOwner));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(m_install.path()).entryList(QDir::Files),
              QStringList({"kelvrik", "kelvrik_previous"}));
}

TEST_F(CopyMeTest, MissingInstalledFolderFailsAtOnce) {
    const QString dest = m_install.filePath(QStringLiteral("gone/kelvrik"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SelfUpdater::copyMe(m_source, dest, 4, 1000, failingFirst(0)));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(m_copiesOverDest + m_otherCopies, 0);
    EXPECT_FALSE(QFileInfo::exists(m_install.filePath(QStringLiteral("gone"))));
}

TEST_F(CopyMeTest, UnwritableInstalledProgramFailsAtOnce) {
    if (runningAsRoot())
        GTEST_SKIP() << "root may write any file whatever its permissions";
    ASSERT_TRUE(QFile::setPermissions(m_dest, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(m_install.path(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SelfUpdater::copyMe(m_source, m_dest, 4, 1000, failingFirst(0)));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(m_copiesOverDest + m_otherCopies, 0);
    EXPECT_EQ(readAll(m_dest), kOldProgram);
    EXPECT_FALSE(QFileInfo::exists(m_previous));
}

struct PreviousCase {
    const char* name;
    QString path;
    QString previous;
};

class PreviousName : public ::testing::TestWithParam<PreviousCase> {};

TEST_P(PreviousName, GoesBeforeTheExtension) {
    EXPECT_EQ(SelfUpdater::previousName(GetParam().path), GetParam().previous);
}

const PreviousCase previousCases[] = {
    {"WindowsProgram", "C:/Program Files/Kelvrik/Kelvrik.exe",
     "C:/Program Files/Kelvrik/Kelvrik_previous.exe"},
    {"NoExtension", "/opt/kelvrik/kelvrik", "/opt/kelvrik/kelvrik_previous"},
    {"DotOnlyInFolder", "/opt/kelvrik.d/kelvrik", "/opt/kelvrik.d/kelvrik_previous"},
    {"TwoDots", "/opt/k/kelvrik.bin.exe", "/opt/k/kelvrik.bin_previous.exe"},
    {"HiddenFile", "/home/me/.kelvrik", "/home/me/.kelvrik_previous"},
    {"NoFolder", "Kelvrik.AppImage", "Kelvrik_previous.AppImage"},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, PreviousName, ::testing::ValuesIn(previousCases), RowName());

struct CommandCase {
    const char* name;
    bool mayReplace;
    QStringList command;
};

class StartCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(StartCommand, AsksForRightsOnlyWhenNeeded) {
    EXPECT_EQ(SelfUpdater::startCommand("/tmp/kelvrik", {"setup", "/opt/kelvrik/kelvrik"},
                                        GetParam().mayReplace),
              GetParam().command);
}

const CommandCase commandCases[] = {
    {"MayReplace", true, {"/tmp/kelvrik", "setup", "/opt/kelvrik/kelvrik"}},
    {"MayNotReplace", false, {"pkexec", "/tmp/kelvrik", "setup", "/opt/kelvrik/kelvrik"}},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, StartCommand, ::testing::ValuesIn(commandCases), RowName());

TEST(MayReplace, NeedsAnExistingWritableFileInAWritableFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("kelvrik"));
    ASSERT_TRUE(writeProgram(program, kOldProgram));
    EXPECT_TRUE(SelfUpdater::mayReplace(program));
    EXPECT_FALSE(SelfUpdater::mayReplace(folder.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(SelfUpdater::mayReplace(folder.path()));
}

class StartMeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_marker = m_folder.filePath(QStringLiteral("marker.txt"));
        m_program = m_folder.filePath(QStringLiteral("kelvrik"));
    }

    QTemporaryDir m_folder;
    QString m_marker;
    QString m_program;
};

TEST_F(StartMeTest, StartsAnExistingProgramAfterThePause) {
    ASSERT_TRUE(writeProgram(m_program, UpdateArchive::markerScript(m_marker)));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(SelfUpdater::startMe(m_program, 200));
    EXPECT_GE(clock.elapsed(), 195);
    // Started without arguments: the script writes one empty line.
    EXPECT_TRUE(waitForContent(m_marker, "\n")) << readAll(m_marker).toStdString();
}

TEST_F(StartMeTest, MissingProgramIsNotStarted) {
    EXPECT_FALSE(SelfUpdater::startMe(m_program, 0));
    EXPECT_FALSE(SelfUpdater::startMe(m_folder.path(), 0));
}

TEST_F(StartMeTest, StartElevatedIfNeededRunsAReplaceableProgramDirectly) {
    ASSERT_TRUE(writeProgram(m_program, UpdateArchive::markerScript(m_marker)));
    const QString installed = m_folder.filePath(QStringLiteral("installed"));
    ASSERT_TRUE(writeProgram(installed, kOldProgram));
    EXPECT_TRUE(SelfUpdater::startElevatedIfNeeded(
        m_program, {"setup", "/opt/Kelvrik Apps/kelvrik"}, installed));
    EXPECT_TRUE(waitForContent(m_marker, "setup\n/opt/Kelvrik Apps/kelvrik\n"))
        << readAll(m_marker).toStdString();
}

} // namespace

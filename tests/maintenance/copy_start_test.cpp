/*
 * Checks how an update puts a new program and its modules in the place of the installed ones, and
 * how a program is then started. Small shell scripts in temporary folders stand for the programs,
 * so reading a file back tells which build it holds. copyMe can be given the function that copies,
 * which lets tests count copies and make some fail; others use the real one. Around this come the
 * name of the previous copy, the need for more rights and the start itself, seen through a marker
 * file that the started script writes.
 */
#include "self_updater.h"

#include "module_loader.h"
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

// The two differ in their text alone, which is how the tests tell the installed program from the
// new one.
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
const QByteArray kNewProgram = "#!/bin/sh\necho new\n";
// Read, write and run for the owner, read and run for the others. TearDown gives it to a folder as
// well, where the right to run means the right to enter.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// A file that is missing or cannot be read gives an empty array. Tests use this to expect that a
// file is not there.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before. A short write counts as a failure, so a test does not go on
// with half a program.
bool writeProgram(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(kExecutable);
}

// For files written by a program that was started and not waited for: looks every 20 ms until the
// content fits or the time is up.
bool waitForContent(const QString& path, const QByteArray& expected, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (readAll(path) != expected && clock.elapsed() < timeoutMs)
        QThread::msleep(20);
    // Read once more, so content that arrives just as the time runs out still counts.
    return readAll(path) == expected;
}

// Root may write whatever the permission bits say, so a test that takes them away proves nothing
// then.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// The new program in one folder, the installed one in another.
class CopyMeTest : public ::testing::Test {
protected:
    // Leaves the new program in the download folder and the old one installed. No previous copy
    // exists yet, so one found later was made by the code under test.
    void SetUp() override {
        ASSERT_TRUE(m_download.isValid());
        ASSERT_TRUE(m_install.isValid());
        m_source = m_download.filePath(QStringLiteral("kelvrik"));
        m_dest = m_install.filePath(QStringLiteral("kelvrik"));
        m_previous = m_install.filePath(QStringLiteral("kelvrik_previous"));
        ASSERT_TRUE(writeProgram(m_source, kNewProgram));
        ASSERT_TRUE(writeProgram(m_dest, kOldProgram));
    }

    // A test may have taken the right to write from the folder or the program. Without it the
    // temporary directory could not delete its files, so it is given back first.
    void TearDown() override {
        QFile::setPermissions(m_install.path(), kExecutable);
        QFile::setPermissions(m_dest, kExecutable);
    }

    // The real copy, except that the first `failures` copies over the installed program fail.
    SelfUpdater::CopyFile failingFirst(int failures) {
        // The function counts in members of the fixture through "this", so it must not be used
        // after the test has ended.
        return [this, failures](const QString& from, const QString& to) {
            // Copies to other targets, such as the previous copy, go through the real function and
            // are counted apart.
            if (to == m_dest) {
                // Counted before the comparison: with failures at 2, the first and second copies
                // are refused and the third goes through.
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
    // Up to 4 attempts with 50 ms before each. Two are refused and the third succeeds, so three
    // pauses pass, and the fourth attempt is not made.
    EXPECT_TRUE(SelfUpdater::copyMe(m_source, m_dest, 4, 50, failingFirst(2)));
    EXPECT_EQ(m_copiesOverDest, 3);
    // One for each of the three attempts: the installed program is copied to its previous name
    // anew each time.
    EXPECT_EQ(m_otherCopies, 3);
    // A pause before every attempt.
    EXPECT_GE(clock.elapsed(), 3 * 50 - 5);
    EXPECT_EQ(readAll(m_dest), kNewProgram);
    EXPECT_EQ(readAll(m_previous), kOldProgram);
    EXPECT_TRUE(QFile::permissions(m_dest).testFlag(QFileDevice::ExeOwner));
}

TEST_F(CopyMeTest, EveryAttemptFailingLeavesTheInstalledProgram) {
    // 100 is far more than the 4 attempts allowed, so none can succeed.
    EXPECT_FALSE(SelfUpdater::copyMe(m_source, m_dest, 4, 10, failingFirst(100)));
    EXPECT_EQ(m_copiesOverDest, 4);
    EXPECT_EQ(readAll(m_dest), kOldProgram);
    // The previous copy is made before the program is replaced, so it is there even though the
    // update failed.
    EXPECT_EQ(readAll(m_previous), kOldProgram);
}

TEST_F(CopyMeTest, RealCopyReplacesTheRunningFileThroughARename) {
    // A previous copy from an earlier update must give way to the program that is being replaced
    // now.
    ASSERT_TRUE(writeProgram(m_previous, "an older previous copy"));
    // Open like a running program: the old bytes stay readable through this handle.
    QFile running(m_dest);
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));

    // Without a copying function the real one is used.
    EXPECT_TRUE(SelfUpdater::copyMe(m_source, m_dest, 4, 0));
    EXPECT_EQ(readAll(m_dest), kNewProgram);
    EXPECT_EQ(readAll(m_previous), kOldProgram);
    // Holds because the new file takes over the name by a rename. Writing into the existing file
    // would have changed the bytes behind this handle.
    EXPECT_EQ(running.readAll(), kOldProgram);
    EXPECT_TRUE(QFile::permissions(m_dest).testFlag(QFileDevice::ExeOwner));
    EXPECT_TRUE(QFile::permissions(m_previous).testFlag(QFileDevice::ExeOwner));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(m_install.path()).entryList(QDir::Files),
              QStringList({"kelvrik", "kelvrik_previous"}));
}

// The new program's modules go where the installed program finds its own: beside it, or in
// ../lib/kelvrik; beside it when it has none yet.
struct ModulePlaceCase {
    const char* name;
    // The tests ask isNull(), so "none installed" has to be written QString(); an empty literal
    // would not be null.
    QString installedIn; // relative to the installed program's folder; empty: none installed
    QString expectedIn;
};

// Builds a small installation with bin and lib/kelvrik. Both folders exist in each case, so the
// mere presence of lib/kelvrik cannot decide where modules go; the modules found in it must.
class CopyModules : public ::testing::TestWithParam<ModulePlaceCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_download.isValid() && m_prefix.isValid());
        ASSERT_TRUE(QDir(m_prefix.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(m_prefix.path()).mkpath(QStringLiteral("lib/kelvrik")));
        m_bin = QDir(m_prefix.filePath(QStringLiteral("bin")));
        m_source = m_download.filePath(QStringLiteral("kelvrik"));
        m_dest = m_bin.filePath(QStringLiteral("kelvrik"));
        ASSERT_TRUE(writeProgram(m_source, kNewProgram));
        ASSERT_TRUE(writeProgram(m_dest, kOldProgram));
        for (const QString& module : ModuleLoader::moduleFiles())
            ASSERT_TRUE(writeProgram(m_download.filePath(module), newModule(module)));
    }

    // The content names the module, so a module copied under the name of another is noticed, not
    // just an old one left in place.
    static QByteArray newModule(const QString& module) { return "new " + module.toUtf8(); }
    static QByteArray oldModule(const QString& module) { return "old " + module.toUtf8(); }

    QTemporaryDir m_download;
    QTemporaryDir m_prefix;
    QDir m_bin;
    QString m_source;
    QString m_dest;
};

TEST_P(CopyModules, GoWhereTheInstalledProgramFindsThem) {
    const ModulePlaceCase& c = GetParam();
    const QDir installed(m_bin.filePath(c.installedIn));
    for (const QString& module : ModuleLoader::moduleFiles()) {
        if (!c.installedIn.isNull()) {
            ASSERT_TRUE(writeProgram(installed.filePath(module), oldModule(module)));
        }
    }
    // A single attempt without a pause, as nothing is meant to fail here.
    EXPECT_TRUE(SelfUpdater::copyMe(m_source, m_dest, 1, 0));
    EXPECT_EQ(readAll(m_dest), kNewProgram);
    // Turns "bin/../lib/kelvrik" into "lib/kelvrik".
    const QDir expected(QDir::cleanPath(m_bin.filePath(c.expectedIn)));
    // The place not expected: lib/kelvrik when the modules belong beside the program, the
    // program's own folder otherwise. No module may turn up there.
    const QDir other(
        QDir::cleanPath(m_bin.filePath(c.expectedIn == u"." ? "../lib/kelvrik" : ".")));
    for (const QString& module : ModuleLoader::moduleFiles()) {
        EXPECT_EQ(readAll(expected.filePath(module)), newModule(module)) << module.toStdString();
        EXPECT_FALSE(QFileInfo::exists(other.filePath(module))) << module.toStdString();
        // A module that replaced one leaves the old bytes under the previous name. Where none was
        // installed there is nothing to keep, and readAll gives an empty array for the missing
        // file.
        EXPECT_EQ(readAll(expected.filePath(SelfUpdater::previousName(module))),
                  c.installedIn.isNull() ? QByteArray() : oldModule(module))
            << module.toStdString();
    }
}

const ModulePlaceCase modulePlaceCases[] = {
    {"BesideTheProgram", QStringLiteral("."), QStringLiteral(".")},
    {"InLibKelvrik", QStringLiteral("../lib/kelvrik"), QStringLiteral("../lib/kelvrik")},
    {"NoneInstalledYet", QString(), QStringLiteral(".")},
};

INSTANTIATE_TEST_SUITE_P(SelfUpdater, CopyModules, ::testing::ValuesIn(modulePlaceCases),
                         RowName());

// When the program cannot be replaced, the modules already copied get their old bytes back, so
// that the installed program keeps the modules of its own build.
TEST_F(CopyModules, FailedProgramCopyPutsTheOldModulesBack) {
    for (const QString& module : ModuleLoader::moduleFiles())
        ASSERT_TRUE(writeProgram(m_bin.filePath(module), oldModule(module)));
    int moduleCopies = 0;
    // Tells the new program by where it comes from. Backups and modules have other sources, so
    // they are still copied.
    const SelfUpdater::CopyFile programFails = [&](const QString& from, const QString& to) {
        if (from == m_source)
            return false;
        // The result of contains() is added as 0 or 1. A backup under a previous name is not in
        // the list of modules, so what is counted is copies onto a module's own name.
        moduleCopies += ModuleLoader::moduleFiles().contains(QFileInfo(to).fileName());
        return SelfUpdater::copyReplacing(from, to);
    };
    EXPECT_FALSE(SelfUpdater::copyMe(m_source, m_dest, 2, 0, programFails));
    EXPECT_EQ(readAll(m_dest), kOldProgram);
    // Each try put the new modules in, then the old ones back.
    EXPECT_EQ(moduleCopies, 2 * 2 * int(ModuleLoader::moduleFiles().size()));
    for (const QString& module : ModuleLoader::moduleFiles())
        EXPECT_EQ(readAll(m_bin.filePath(module)), oldModule(module)) << module.toStdString();
}

// The last step of an update needs the new program's modules beside it: every one of them, as
// files.
TEST_F(CopyMeTest, ModulesBesideTheNewProgramAreAllThere) {
    EXPECT_FALSE(SelfUpdater::hasModulesBeside(m_source))
        << "an older updater took the program alone";
    const QStringList modules = ModuleLoader::moduleFiles();
    for (const QString& module : modules)
        ASSERT_TRUE(writeProgram(m_download.filePath(module), "module"));
    EXPECT_TRUE(SelfUpdater::hasModulesBeside(m_source));

    // Removes the last of the list, so a check that stops at the first module found would be
    // caught.
    ASSERT_TRUE(QFile::remove(m_download.filePath(modules.last())));
    EXPECT_FALSE(SelfUpdater::hasModulesBeside(m_source)) << "one module missing";
    // The name is there again, but as a folder.
    ASSERT_TRUE(QDir(m_download.path()).mkdir(modules.last()));
    EXPECT_FALSE(SelfUpdater::hasModulesBeside(m_source)) << "a folder is no module";
}

TEST_F(CopyMeTest, MissingInstalledFolderFailsAtOnce) {
    const QString dest = m_install.filePath(QStringLiteral("gone/kelvrik"));
    QElapsedTimer clock;
    clock.start();
    // One pause alone would take 1000 ms, so staying under 500 shows that the attempt was given up
    // before the first pause. failingFirst(0) refuses nothing and serves as a counter.
    EXPECT_FALSE(SelfUpdater::copyMe(m_source, dest, 4, 1000, failingFirst(0)));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(m_copiesOverDest + m_otherCopies, 0);
    // The missing folder is not created on the way.
    EXPECT_FALSE(QFileInfo::exists(m_install.filePath(QStringLiteral("gone"))));
}

TEST_F(CopyMeTest, UnwritableInstalledProgramFailsAtOnce) {
    if (runningAsRoot())
        GTEST_SKIP() << "root may write any file whatever its permissions";
    ASSERT_TRUE(QFile::setPermissions(m_dest, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The folder loses the right to write as well, since replacing a file by a rename needs that
    // right on the folder, not on the file.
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
    // Refused before anything was changed, so there is no backup either.
    EXPECT_FALSE(QFileInfo::exists(m_previous));
}

struct PreviousCase {
    const char* name;
    QString path;
    QString previous;
};

class PreviousName : public ::testing::TestWithParam<PreviousCase> {};

TEST_P(PreviousName, GoesBeforeTheExtension) {
    // Works on the text of the path; none of these files needs to exist.
    EXPECT_EQ(SelfUpdater::previousName(GetParam().path), GetParam().previous);
}

// The last dot of the file name decides: "kelvrik.bin.exe" becomes "kelvrik.bin_previous.exe". A
// dot in a folder's name does not count, nor does one that begins the file name, so ".kelvrik" has
// no extension.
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
    // Whether the program may be replaced is handed in, so both commands can be checked without a
    // real installation or a question to the user.
    EXPECT_EQ(SelfUpdater::startCommand("/tmp/kelvrik", {"setup", "/opt/kelvrik/kelvrik"},
                                        GetParam().mayReplace),
              GetParam().command);
}

// When rights are missing, pkexec goes in front, and the program and its arguments follow
// unchanged.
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
    // A folder is refused although it exists and can be written to.
    EXPECT_FALSE(SelfUpdater::mayReplace(folder.path()));
}

class StartMeTest : public ::testing::Test {
protected:
    // Only settles the paths: neither file is created, which the test of a missing program relies
    // on.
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
    // The call returns after the pause of 200 ms, and the 195 below leaves room for rounding in
    // the clock. The program runs on its own, so its output has to be waited for.
    EXPECT_TRUE(SelfUpdater::startMe(m_program, 200));
    EXPECT_GE(clock.elapsed(), 195);
    // Started without arguments: the script writes one empty line.
    EXPECT_TRUE(waitForContent(m_marker, "\n")) << readAll(m_marker).toStdString();
}

TEST_F(StartMeTest, MissingProgramIsNotStarted) {
    EXPECT_FALSE(SelfUpdater::startMe(m_program, 0));
    // An existing path is not enough: a folder cannot be started.
    EXPECT_FALSE(SelfUpdater::startMe(m_folder.path(), 0));
}

TEST_F(StartMeTest, StartElevatedIfNeededRunsAReplaceableProgramDirectly) {
    ASSERT_TRUE(writeProgram(m_program, UpdateArchive::markerScript(m_marker)));
    const QString installed = m_folder.filePath(QStringLiteral("installed"));
    ASSERT_TRUE(writeProgram(installed, kOldProgram));
    // The decision rests on the last argument, a writable file in a writable folder, so no rights
    // are asked for. The path among the arguments is merely passed on.
    EXPECT_TRUE(SelfUpdater::startElevatedIfNeeded(
        m_program, {"setup", "/opt/Kelvrik Apps/kelvrik"}, installed));
    // The script writes one line for each argument, so the path with a blank in it must have
    // arrived as a single one.
    EXPECT_TRUE(waitForContent(m_marker, "setup\n/opt/Kelvrik Apps/kelvrik\n"))
        << readAll(m_marker).toStdString();
}

} // namespace

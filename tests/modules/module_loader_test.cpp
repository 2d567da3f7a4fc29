/*
 * Checks where modules are looked for and which files are accepted as modules. The first tests
 * compare folder lists and the folder picked from a small tree on disk; the others call load on a
 * real shared object copied into a temporary folder. The parameterised test starts from a set-up
 * that loads and changes one property per row, so a refusal can be put down to that property. A
 * result holds either a pointer to the module's functions or an error text, and both are checked
 * together.
 */
#include "build_identity.h"
#include "module_loader.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvrik;

namespace {

// Must keep the layout of the Answer in the test module: load hands back an untyped pointer, which
// is cast to this struct.
struct Answer {
    int value;
};

// The name without its suffix; ModuleLoader::fileName turns it into the name on disk.
const QString kName = QStringLiteral("kelvrik-test");

TEST(ModuleLoader, KnowsTheProgramsModules) {
    EXPECT_EQ(ModuleLoader::moduleFiles(), (QStringList{QStringLiteral("kelvrik-window.so"),
                                                        QStringLiteral("kelvrik-poppler.so"),
                                                        QStringLiteral("kelvrik-pictures.so")}));
}

// Only the program's folder and ../lib/kelvrik beside it: never the working folder, never a
// search path.
TEST(ModuleLoader, LooksBesideTheProgramThenInLibKelvrik) {
    // The closing slash is dropped before the parent is taken; otherwise the second folder could
    // end up below bin instead of beside it.
    EXPECT_EQ(ModuleLoader::folders(QStringLiteral("/usr/bin/")),
              (QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/usr/lib/kelvrik")}));
    EXPECT_EQ(ModuleLoader::folders(QStringLiteral("/opt/kelvrik")),
              (QStringList{QStringLiteral("/opt/kelvrik"), QStringLiteral("/opt/lib/kelvrik")}));
}

// Where an update puts the new modules: where the installed program finds its modules.
TEST(ModuleLoader, ModuleFolderIsWhereTheModulesAre) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("lib/kelvrik")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString lib = root.filePath(QStringLiteral("lib/kelvrik"));
    EXPECT_EQ(ModuleLoader::moduleFolder(bin), bin) << "none installed: beside the program";
    // The unnamed QFile creates an empty file and closes it at the end of the statement. An empty
    // file is enough, so the folder is picked by the presence of a module's name and not by
    // loading it.
    QFile(QDir(lib).filePath(QStringLiteral("kelvrik-poppler.so"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(ModuleLoader::moduleFolder(bin), lib);
    // From here both folders hold a module, and the program's own folder wins, in the same order
    // as in folders().
    QFile(QDir(bin).filePath(QStringLiteral("kelvrik-window.so"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(ModuleLoader::moduleFolder(bin), bin) << "beside the program comes first";
}

// The single point in which a row differs from a module that loads.
enum class Change {
    None,
    FolderGroupWritable,
    FolderOthersWritable,
    FileGroupWritable,
    FileOthersWritable,
    FileOfAnotherUser,
    FolderOfAnotherUser,
    AnotherBuild,
    NotAModule,
    Missing
};

struct LoadCase {
    const char* name;
    Change change;
    const char* error; // part of the reason it is refused; nullptr: loaded
};

class LoadModule : public ::testing::TestWithParam<LoadCase> {};

// A module is taken only from a folder and a file no one else may change, and only when it
// comes from this build.
TEST_P(LoadModule, RefusesWhatItCannotTrust) {
    const LoadCase& c = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.filePath(QStringLiteral("modules"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The mode mkpath gives depends on the umask. Setting 0755 outright makes the start the same
    // for the rows, so that only the change under test can cause a refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString file = QDir(folder).filePath(ModuleLoader::fileName(kName));
    const char* source =
        c.change == Change::AnotherBuild ? KELVRIK_TEST_MODULE_OTHER : KELVRIK_TEST_MODULE_THIS;
    if (c.change == Change::NotAModule) {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a shared object");
    } else if (c.change != Change::Missing) {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(source), file));
    }
    // The copy may carry over the mode of its source, so it is set as well. The plain text file
    // gets it too and is therefore refused for its content, not for its mode.
    if (c.change != Change::Missing) {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
    }

    // Adds one write bit to 0755: 0775 lets the group write, 0757 lets others write.
    const auto modeOf = [](Change change) -> mode_t {
        switch (change) {
        case Change::FolderGroupWritable:
        case Change::FileGroupWritable:
            return 0775;
        case Change::FolderOthersWritable:
        case Change::FileOthersWritable:
            return 0757;
        default:
            return 0755;
        }
    };
    const bool folderChange =
        c.change == Change::FolderGroupWritable || c.change == Change::FolderOthersWritable;
    const bool fileChange =
        c.change == Change::FileGroupWritable || c.change == Change::FileOthersWritable;
    if (folderChange) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), modeOf(c.change)), 0);
    }
    if (fileChange) {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), modeOf(c.change)), 0);
    }
    // Another user: the file or folder is given away, which only root may do.
    const uid_t owner = ::getuid();
    if (c.change == Change::FileOfAnotherUser || c.change == Change::FolderOfAnotherUser) {
        const QString given = c.change == Change::FileOfAnotherUser ? file : folder;
        if (::getuid() != 0)
            GTEST_SKIP() << "only root can give a file to another user";
        // Only root gets here, so the expected owner is 0 and any other id will do.
        ASSERT_EQ(::chown(QFile::encodeName(given).constData(), 4242, 4242), 0);
    }

    // The first folder was never created: the search has to pass over it and go on to the second.
    const ModuleLoader::Result result = ModuleLoader::load(
        kName, {temp.filePath(QStringLiteral("elsewhere")), folder}, owner, kBuildIdentity);
    if (c.error == nullptr) {
        // Has to stop the test, since the next line reads through the pointer.
        ASSERT_NE(result.functions, nullptr) << result.error.toStdString();
        EXPECT_EQ(static_cast<const Answer*>(result.functions)->value, 42);
        EXPECT_TRUE(result.error.isEmpty());
    } else {
        EXPECT_EQ(result.functions, nullptr);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error)))
            << result.error.toStdString();
    }
}

// The texts are fragments of the message. NotAModule asks only that the message names the file.
const LoadCase loadCases[] = {
    {"Trusted", Change::None, nullptr},
    {"FolderGroupWritable", Change::FolderGroupWritable, "may be changed by other users"},
    {"FolderOthersWritable", Change::FolderOthersWritable, "may be changed by other users"},
    {"FileGroupWritable", Change::FileGroupWritable, "may be changed by other users"},
    {"FileOthersWritable", Change::FileOthersWritable, "may be changed by other users"},
    {"FileOfAnotherUser", Change::FileOfAnotherUser, "belongs to another user"},
    {"FolderOfAnotherUser", Change::FolderOfAnotherUser, "belongs to another user"},
    {"AnotherBuild", Change::AnotherBuild, "comes from another build"},
    {"NotAModule", Change::NotAModule, "kelvrik-test.so"},
    {"Missing", Change::Missing, "not found in"},
};

INSTANTIATE_TEST_SUITE_P(ModuleLoader, LoadModule, ::testing::ValuesIn(loadCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A module lying in the working folder is not found there.
TEST(ModuleLoader, WorkingFolderIsNotSearched) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVRIK_TEST_MODULE_THIS),
                            temp.filePath(ModuleLoader::fileName(kName))));
    // The working folder belongs to the whole process, so it is put back right after the load,
    // before a check can fail and before the temporary folder is deleted.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    // For temp/bin the folders are temp/bin and temp/lib/kelvrik; the module lies in temp itself,
    // which is the working folder but neither of these.
    const ModuleLoader::Result result =
        ModuleLoader::load(kName, ModuleLoader::folders(temp.filePath(QStringLiteral("bin"))),
                           ::getuid(), kBuildIdentity);
    QDir::setCurrent(before);
    EXPECT_EQ(result.functions, nullptr);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("not found in")))
        << result.error.toStdString();
}

} // namespace

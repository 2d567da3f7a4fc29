/*
 * Checks which folder Platform::downloadsFolder picks for a user profile, depending on the folders
 * that exist in it. ProfileFolder redirects the environment to an empty temporary profile, the
 * test creates the folders of its case there, and then the answer is compared. The redirection
 * lasts as long as the ProfileFolder object, so the call under test has to come while it is alive.
 */
#include "platform.h"

#include "qt_printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// Points the profile at a fresh folder for one test and puts the old one back afterwards.
class ProfileFolder {
public:
    // The old values are taken in the initialiser list, before the body overwrites the variables.
    ProfileFolder() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        // The XDG user folder names can be set in a file in this directory, so it too must lie
        // inside the empty profile.
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~ProfileFolder() {
        qputenv("HOME", m_home);
        // qgetenv gives an empty value for an unset variable as well. Removing it here avoids
        // leaving an empty XDG_CONFIG_HOME behind.
        if (m_config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    // A copy would put the environment back a second time, possibly after another test has changed
    // it.
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

    QString path() const { return m_dir.path(); }
    void makeFolder(const QString& name) const { ASSERT_TRUE(QDir(m_dir.path()).mkpath(name)); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

struct StartFolderCase {
    const char* name;
    QStringList existing;
    QString expected; // relative to the profile; empty: the profile itself
};

class OpenDialogStartFolder : public ::testing::TestWithParam<StartFolderCase> {};

TEST_P(OpenDialogStartFolder, IsAnExistingFolder) {
    const StartFolderCase& c = GetParam();
    const ProfileFolder profile;
    for (const QString& folder : c.existing)
        profile.makeFolder(folder);
    const QString expected =
        c.expected.isEmpty() ? profile.path() : profile.path() + u'/' + c.expected;
    // Both sides are cleaned so that doubled or trailing slashes do not count as a difference.
    EXPECT_EQ(QDir::cleanPath(Platform::downloadsFolder()), QDir::cleanPath(expected));
}

// The cases form a fallback chain: Downloads wins over Documents, Documents stands in when
// Downloads is absent, and a bare profile gives the profile folder itself.
INSTANTIATE_TEST_SUITE_P(
    Platform, OpenDialogStartFolder,
    ::testing::Values(StartFolderCase{"Downloads",
                                      {QStringLiteral("Downloads"), QStringLiteral("Documents")},
                                      QStringLiteral("Downloads")},
                      StartFolderCase{"DocumentsWithoutDownloads",
                                      {QStringLiteral("Documents")},
                                      QStringLiteral("Documents")},
                      StartFolderCase{"BareProfile", {}, QString()}),
    [](const ::testing::TestParamInfo<StartFolderCase>& row) { return row.param.name; });

} // namespace

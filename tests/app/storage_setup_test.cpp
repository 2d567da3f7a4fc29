/*
 * Checks where setupStorage places the product and shared settings files, and that the placement
 * holds until resetStorage. The stores behind productStore() and sharedStore() are shared by the
 * whole process, so each test resets them before its first setup and again after its last.
 * Temporary folders stand in for the application-data folder, and files put there beforehand play
 * the legacy ones.
 */
#include "settings_keys.h"
#include "storage.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using SettingsKeys::Installed;

struct PlacementCase {
    const char* name;
    bool legacyProduct;
    bool legacyShared;
    const char* productFile; // relative to the application-data folder
    const char* sharedFile;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

// Each file is placed on its own: a legacy file keeps its place directly in the folder, while the
// other still goes to Halvane.
const PlacementCase placementCases[] = {
    {"FreshFolder", false, false, "Halvane/Kelvrik.ini", "Halvane/halvane.ini"},
    {"LegacyProductFile", true, false, "Kelvrik.ini", "Halvane/halvane.ini"},
    {"LegacySharedFile", false, true, "Halvane/Kelvrik.ini", "halvane.ini"},
    {"BothLegacy", true, true, "Kelvrik.ini", "halvane.ini"},
};

class StoragePlacementTest : public testing::TestWithParam<PlacementCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        resetStorage();
    }
    // Runs before m_dir is destroyed, so no store is left pointing into a deleted folder.
    void TearDown() override { resetStorage(); }

    QTemporaryDir m_dir;
};

TEST_P(StoragePlacementTest, LegacyFileWinsOverMakerFolder) {
    const PlacementCase& c = GetParam();
    // A folder that does not exist yet, to see the maker's folder made with its parents.
    const QString appData = m_dir.filePath(QStringLiteral("config/nested")) + u'/';
    if (c.legacyProduct || c.legacyShared) {
        ASSERT_TRUE(QDir().mkpath(appData));
    }
    // A failed ASSERT_TRUE in here leaves only the lambda, not the test. The mark written lets the
    // checks below tell a file that was read from one merely named.
    const auto touch = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[main]\nmark=legacy\n");
    };
    if (c.legacyProduct)
        touch(appData + QStringLiteral("Kelvrik.ini"));
    if (c.legacyShared)
        touch(appData + QStringLiteral("halvane.ini"));

    setupStorage(appData);
    EXPECT_EQ(productStore().fileName(), appData + QString::fromLatin1(c.productFile));
    EXPECT_EQ(sharedStore().fileName(), appData + QString::fromLatin1(c.sharedFile));
    // The folder follows the shared file, not the product file, and ends in a slash.
    EXPECT_EQ(sharedSettingsFolder(),
              QFileInfo(appData + QString::fromLatin1(c.sharedFile)).absolutePath() + u'/');
    EXPECT_EQ(productStore().readString(u"mark"),
              c.legacyProduct ? QStringLiteral("legacy") : QString());
    EXPECT_EQ(sharedStore().readString(u"mark"),
              c.legacyShared ? QStringLiteral("legacy") : QString());
    // Only BothLegacy expects no Halvane folder, since neither file needs it there.
    EXPECT_EQ(QFileInfo(appData + QStringLiteral("Halvane")).isDir(),
              !(c.legacyProduct && c.legacyShared));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoragePlacementTest, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(StorageSetup, StoresArePlacedOnceUntilReset) {
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    resetStorage();
    // Passed without a trailing slash, unlike in the placement test; the expected path has its
    // separator all the same.
    setupStorage(first.path());
    const QString product = productStore().fileName();
    EXPECT_EQ(product, first.filePath(QStringLiteral("Halvane/Kelvrik.ini")));
    productStore().writeString(Installed, QStringLiteral("45000"));

    // With no reset in between, this call must change nothing, not even create a folder in the
    // second place.
    setupStorage(second.path());
    EXPECT_EQ(productStore().fileName(), product);
    EXPECT_FALSE(QFileInfo::exists(second.filePath(QStringLiteral("Halvane"))));

    resetStorage();
    setupStorage(second.path());
    EXPECT_EQ(productStore().fileName(), second.filePath(QStringLiteral("Halvane/Kelvrik.ini")));
    EXPECT_TRUE(productStore().readString(Installed).isEmpty());
    resetStorage();

    // A separate Storage reads the first file directly, showing that the value reached the disk
    // and outlived the resets.
    Storage earlier;
    earlier.assignFile(product);
    EXPECT_EQ(earlier.readString(Installed), QStringLiteral("45000"));
}

} // namespace

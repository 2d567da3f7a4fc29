/*
 * Checks that the version text gains a hyphen and the first line of origin.txt when the folder has
 * that file.
 */
#include "version.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvrik;

TEST(VersionText, AppendsFirstLineOfOriginFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    const QString plain = versionText(folder);
    EXPECT_FALSE(plain.isEmpty());
    // The plain text has no hyphen, so the one expected later can only come from the suffix.
    EXPECT_FALSE(plain.contains(u'-'));

    QFile origin(folder + QStringLiteral("origin.txt"));
    ASSERT_TRUE(origin.open(QIODevice::WriteOnly));
    origin.write("partner7\nsecond line\n");
    // Closing flushes the text before versionText reads it.
    origin.close();
    EXPECT_EQ(versionText(folder), plain + QStringLiteral("-partner7"));
}

#include "huge_pages.h"

#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
QString flagsOfMappingAt(const void* address) {
    // Read as a stream: the file reports no size, so it has no end to check against.
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string text; std::getline(smaps, text);) {
        const QString line = QString::fromStdString(text);
        // A mapping starts with its address range ("55d0c000-55d0e000 rw-p ..."), its
        // fields with a name and a colon.
        const QString first = line.section(u' ', 0, 0);
        const qsizetype dash = first.indexOf(u'-');
        if (dash > 0 && !first.contains(u':')) {
            const auto from = first.left(dash).toULongLong(nullptr, 16);
            const auto to = first.mid(dash + 1).toULongLong(nullptr, 16);
            inside = at >= from && at < to;
        } else if (inside && line.startsWith(u"VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return {};
}

bool inHugePageMemory(const void* address) {
    return flagsOfMappingAt(address).split(u' ').contains(QStringLiteral("hg"));
}

// Runs in a child process: the allocator settings must not reach the other tests.
void conversionMemoryIsInHugePages() {
    const HugePageScope scope(std::size_t(64) << 20);
    if (!scope.active())
        std::exit(2);
    // A conversion's many small blocks (rows, texts) beyond the first stretch of memory the
    // process had before: that is where its page faults are.
    std::vector<std::unique_ptr<char[]>> rows;
    for (int i = 0; i < 300000; ++i) {
        rows.emplace_back(new char[200]);
        rows.back()[0] = 1;
    }
    std::exit(inHugePageMemory(rows.back().get()) ? 0 : 3);
}

#endif

TEST(HugePagesTest, SmallConversionsChangeNothing) {
    EXPECT_FALSE(HugePageScope(0).active());
    EXPECT_FALSE(HugePageScope(std::size_t(1) << 20).active());
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(HugePagesTest, LargeConversionsAllocateInHugePages) {
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage")))
        GTEST_SKIP() << "this kernel has no huge pages for ordinary memory";
    // In a process of its own from the start, as a conversion is: memory the test process has
    // freed would be handed out again as it was.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(conversionMemoryIsInHugePages(), testing::ExitedWithCode(0), "");
}
#endif

} // namespace

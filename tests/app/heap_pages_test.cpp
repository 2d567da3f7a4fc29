#include "heap_pages.h"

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

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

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

bool inAdvisedMemory(const void* address) {
    return flagsOfMappingAt(address).split(u' ').contains(QStringLiteral("hg"));
}

// Runs in a child process: the allocator settings must not reach the other tests.
void conversionMemoryIsAdvised() {
    if (!HeapPages::reserve(std::size_t(64) << 20))
        std::exit(2);
    // A conversion's many small blocks (the freed ones of this test process used up first)...
    std::vector<std::unique_ptr<char[]>> rows;
    for (int i = 0; i < 100000; ++i) {
        rows.emplace_back(new char[200]);
        rows.back()[0] = 1;
    }
    if (!inAdvisedMemory(rows.back().get()))
        std::exit(3);
    // ... and its large ones, such as a decoded text.
    const std::unique_ptr<char[]> text(new char[std::size_t(24) << 20]);
    text[0] = 1;
    std::exit(inAdvisedMemory(text.get()) ? 0 : 4);
}

#endif

TEST(HeapPagesTest, SmallConversionsLeaveTheHeapAlone) {
    EXPECT_FALSE(HeapPages::reserve(0));
    EXPECT_FALSE(HeapPages::reserve(std::size_t(1) << 20));
}

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST(HeapPagesTest, LargeConversionsAllocateInHugePageMemory) {
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage")))
        GTEST_SKIP() << "this kernel has no huge pages for ordinary memory";
    EXPECT_EXIT(conversionMemoryIsAdvised(), testing::ExitedWithCode(0), "");
}
#endif

} // namespace

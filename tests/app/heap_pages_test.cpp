#include "heap_pages.h"

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
    const HeapReservation heap(std::size_t(64) << 20);
    if (!heap.granted())
        std::exit(2);
    // Memory well above the first block is faulted in before anything is put there.
    {
        const std::unique_ptr<char[]> first(new char[64]);
        const auto ahead =
            (reinterpret_cast<std::uintptr_t>(first.get()) + (std::size_t(32) << 20)) &
            ~std::uintptr_t(4095);
        unsigned char resident = 0;
        for (int wait = 0; wait < 500 && !(resident & 1); ++wait) {
            if (mincore(reinterpret_cast<void*>(ahead), 4096, &resident) != 0)
                std::exit(5);
            if (!(resident & 1))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!(resident & 1))
            std::exit(6);
    }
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
    EXPECT_FALSE(HeapReservation(0).granted());
    EXPECT_FALSE(HeapReservation(std::size_t(1) << 20).granted());
}

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST(HeapPagesTest, LargeConversionsAllocateInHugePageMemory) {
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage")))
        GTEST_SKIP() << "this kernel has no huge pages for ordinary memory";
    EXPECT_EXIT(conversionMemoryIsAdvised(), testing::ExitedWithCode(0), "");
}
#endif

} // namespace

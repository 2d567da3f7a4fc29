#include "heap_pages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#endif

namespace kelvrik {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
// The largest block the allocator will take from its heap rather than map on its own.
constexpr int mmapThreshold = 32 << 20;

std::uintptr_t programBreak() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// Faults in [from, to) a huge page at a time, lowest first, as the allocator hands memory out;
// the contents are left as they are. Ends early when asked to, or when the kernel cannot.
void faultIn(std::uintptr_t from, std::uintptr_t to, const std::atomic<bool>& stop) {
#ifdef MADV_POPULATE_WRITE
    for (std::uintptr_t at = from; at < to && !stop.load(std::memory_order_relaxed);
         at += hugePage) {
        if (madvise(reinterpret_cast<void*>(at), std::min(hugePage, to - at),
                    MADV_POPULATE_WRITE) != 0)
            return;
    }
#else
    (void)from;
    (void)to;
    (void)stop;
#endif
}

} // namespace

HeapReservation::HeapReservation(std::size_t bytes) {
    if (bytes < 4 * hugePage)
        return;
    const int size = int(std::min<std::size_t>(bytes, std::size_t(1) << 30));
    // Blocks up to the allocator's limit come from the heap as well, and the heap grows in one
    // step by `size` and keeps what is freed: the whole conversion then lives in one region.
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, size);
    mallopt(M_TOP_PAD, size);

    // A block larger than all free memory makes the heap grow now; one that large would be
    // mapped on its own instead, so a heap with that much free is left as it is.
    const std::size_t probeSize = mallinfo2().fordblks + (64 << 10);
    if (probeSize >= mmapThreshold)
        return;
    const std::uintptr_t before = programBreak();
    void* probe = std::malloc(probeSize);
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const std::uintptr_t after = programBreak();
    // Another allocator (a sanitizer's, say) leaves the break where it was: nothing to advise.
    if (!probe || after <= before || start >= after)
        return;
    const std::uintptr_t from = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t to = after & ~(hugePage - 1);
    m_granted = to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
    if (!m_granted)
        return;
    // Three quarters of the reservation: what a conversion of that input uses in any case, so
    // that faulting it in ahead does not make the process any larger.
    const std::uintptr_t used = std::min(to, from + (to - from) / 4 * 3);
    m_faulting = std::thread(faultIn, from, used, std::cref(m_stop));
}

HeapReservation::~HeapReservation() {
    m_stop = true;
    if (m_faulting.joinable())
        m_faulting.join();
}

#else

HeapReservation::HeapReservation(std::size_t) {}

HeapReservation::~HeapReservation() = default;

#endif

} // namespace kelvrik

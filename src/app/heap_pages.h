#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace kelvrik {

// Large conversions touch a lot of fresh memory; on Linux its first touch costs a page fault per
// 4 KiB, and the kernel clears every page it hands out. A reservation grows the main heap once,
// asks for huge pages there, and has another thread fault in the part a conversion surely uses
// while the conversion starts on this one.
class HeapReservation {
public:
    // Prepares the main heap for about `bytes` of allocations made on the main thread. Small
    // sizes, other allocators and other systems leave everything as it is.
    explicit HeapReservation(std::size_t bytes);
    // Stops the faulting thread (within one huge page) and waits for it.
    ~HeapReservation();
    HeapReservation(const HeapReservation&) = delete;
    HeapReservation& operator=(const HeapReservation&) = delete;

    // True when the kernel took the request for huge pages.
    bool granted() const { return m_granted; }

private:
    bool m_granted = false;
    std::atomic<bool> m_stop = false;
    std::thread m_faulting;
};

} // namespace kelvrik

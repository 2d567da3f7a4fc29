#pragma once

#include <cstddef>

namespace kelvrik {

// Memory the program frees stays with it for what it allocates next instead of going back to the
// system a moment later: memory given back is cleared again when it is taken again (the window
// loading a statement after another). Called once, first thing.
void keepFreedMemory();

// Large conversions touch a lot of fresh memory; on Linux its first touch costs a page fault per
// 4 KiB, and the kernel clears every page it hands out. While a scope lives, the allocator takes
// the fresh memory of a conversion expected to need a lot in huge pages (2 MiB), where the system
// grants them on request.
class HugePageScope {
public:
    // `bytes`: what the conversion is expected to allocate; small ones change nothing.
    explicit HugePageScope(std::size_t bytes);
    ~HugePageScope();
    HugePageScope(const HugePageScope&) = delete;
    HugePageScope& operator=(const HugePageScope&) = delete;

    // True when fresh memory now comes in huge pages.
    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_wasActive = false;
};

} // namespace kelvrik

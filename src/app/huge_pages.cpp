#include "huge_pages.h"

#include <mimalloc.h>

namespace kelvrik {

namespace {

// Below this, the pages a conversion touches are too few to be worth clearing 2 MiB at a time.
constexpr std::size_t kLargeConversion = std::size_t(8) << 20;

} // namespace

void keepFreedMemory() {
    mi_option_disable(mi_option_allow_decommit);
}

HugePageScope::HugePageScope(std::size_t bytes) {
    if (bytes < kLargeConversion)
        return;
    m_wasActive = mi_option_is_enabled(mi_option_large_os_pages);
    mi_option_enable(mi_option_large_os_pages);
    m_active = true;
}

HugePageScope::~HugePageScope() {
    if (m_active && !m_wasActive)
        mi_option_disable(mi_option_large_os_pages);
}

} // namespace kelvrik

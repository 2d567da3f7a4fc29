#include "huge_pages.h"

namespace kelvrik {

// Built without mimalloc (the sanitizers bring allocators of their own): nothing changes.
void keepFreedMemory() {}

HugePageScope::HugePageScope(std::size_t) {}

HugePageScope::~HugePageScope() = default;

} // namespace kelvrik

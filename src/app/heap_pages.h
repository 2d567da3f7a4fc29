#pragma once

#include <cstddef>

namespace kelvrik {

// Large conversions touch a lot of fresh memory; on Linux its first touch costs a page fault per
// 4 KiB. Asking for huge pages where the kernel grants them on request saves most of those.
namespace HeapPages {

// Prepares the main heap for about `bytes` of allocations made on the main thread: it grows
// once by that much and asks for huge pages there. True when the kernel took the request; small
// sizes, other allocators and other systems leave everything as it is.
bool reserve(std::size_t bytes);

} // namespace HeapPages

} // namespace kelvrik

#pragma once

namespace kelvrik {

// Marks the upper halves of the processor's wide vector registers clean (x86-64 with AVX;
// elsewhere nothing). While they are marked in use, code built for the older SSE instructions
// (this program and most libraries) stalls, most of all where it meets AVX code such as the C
// library's maths functions: a statement whose pages carry colour profiles took two and a half
// times as long with Poppler, and an OFX file's reading half as long again. Qt's string hash
// returns with them marked, nothing in the libraries clears them, and a thread starts with the
// marks of the thread that made it; so heavy work clears them before it starts.
inline void clearVectorRegisterMarks() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx"))
        // The lower halves are kept; no wide value may live across, hence the clobbers.
        __asm__ volatile("vzeroupper" ::
                             : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                               "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15",
                               "memory");
#endif
}

} // namespace kelvrik

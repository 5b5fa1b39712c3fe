#pragma once
// Large buffers that are filled at once (a scene file's text, its parsed values) cost a page
// fault per 4 KB on first touch; on Linux the kernel can back them with 2 MB pages instead,
// which a 40 MB scene reaches in some twenty faults rather than ten thousand.
#include <cstddef>
#include <cstdint>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace platform {

// Asks for huge pages over the whole 2 MB pages inside [data, data + bytes); a hint only,
// before the memory is first written. Small buffers are left alone.
inline void PreferHugePages(void* data, size_t bytes) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (bytes < 4 * kHuge) return;
    const auto at = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (at + bytes) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace platform

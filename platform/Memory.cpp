#include "platform/Memory.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {

// The heap gives back a free top of more than this by itself, once no
// prepared memory is being kept.
constexpr int kUsualTrimThreshold = 8 << 20;

void ReturnFreeMemory() {
  mallopt(M_TRIM_THRESHOLD, kUsualTrimThreshold);
  malloc_trim(0);
}

void PrepareHeap(std::size_t bytes) {
  // Blocks up to a few MB come from the heap from now on rather than from
  // mappings of their own (each a fresh mapping, faulted page by page), and
  // the heap keeps its free top until ReturnFreeMemory instead of shrinking
  // at once.
  constexpr std::size_t kChunk = 2u << 20;
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes + kChunk, 1u << 30)));
  std::vector<void*> held;
  for (std::size_t done = 0; done < bytes; done += kChunk) {
    // In pieces below the mapping threshold's upper limit, so they come
    // from the heap; written so every page is faulted in.
    void* p = std::malloc(kChunk);
    if (!p) break;
    // One write a page faults it in (a plain clear before the free would be
    // dropped by the compiler).
    volatile char* page = static_cast<volatile char*>(p);
    for (std::size_t k = 0; k < kChunk; k += 4096) page[k] = 0;
    held.push_back(p);
  }
  for (auto it = held.rbegin(); it != held.rend(); ++it) std::free(*it);
}

}  // namespace platform

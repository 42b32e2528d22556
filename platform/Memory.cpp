#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {
constexpr std::size_t kPage = 4096;  // the smallest page any of our hosts uses
alignas(kPage) const unsigned char kZeroPage[kPage] = {};
}  // namespace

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
    for (std::size_t k = 0; k < kChunk; k += kPage) page[k] = 0;
    held.push_back(p);
  }
  for (auto it = held.rbegin(); it != held.rend(); ++it) std::free(*it);
}

void* AllocateZeroedPages(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void FreeZeroedPages(void* p, std::size_t bytes) {
  if (p) munmap(p, bytes);
}

void ClearWrittenPages(void* p, std::size_t bytes) {
  unsigned char* b = static_cast<unsigned char*>(p);
  unsigned char* end = b + bytes;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(b);
  unsigned char* first = b + ((kPage - a % kPage) % kPage);  // first whole page
  if (first >= end || static_cast<std::size_t>(end - first) < kPage) {
    std::memset(b, 0, bytes);
    return;
  }
  std::memset(b, 0, static_cast<std::size_t>(first - b));
  unsigned char* q = first;
  for (; static_cast<std::size_t>(end - q) >= kPage; q += kPage)
    if (std::memcmp(q, kZeroPage, kPage) != 0) std::memset(q, 0, kPage);
  std::memset(q, 0, static_cast<std::size_t>(end - q));
}

}  // namespace platform

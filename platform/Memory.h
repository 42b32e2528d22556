// The process's heap as the system sees it.
#pragma once
#include <cstddef>

namespace platform {

// Gives the pages the heap holds free back to the system, so that memory
// used only for a while (the start-up loading's) stops counting as resident.
// Takes a few milliseconds on a large heap: call it between busy moments.
// Also ends what PrepareHeap keeps.
void ReturnFreeMemory();

// Makes `bytes` of heap resident now and keeps them free in the heap for the
// allocations that follow, so that a burst of large allocations (textures)
// later takes pages already faulted in instead of fresh ones. The heap keeps
// its free memory from then on until ReturnFreeMemory, which gives back what
// was left unused.
void PrepareHeap(std::size_t bytes);

// Zeroed memory of its own, straight from the system (not the heap, which
// may hand back pages already written): a page of it that is never written
// never becomes resident. Null when there is none. Give it back with
// FreeZeroedPages and the same size. For plain buffers sized for more than
// they usually hold: the leak checker does not look inside them, so no heap
// block may be reachable only through one.
void* AllocateZeroedPages(std::size_t bytes);
void FreeZeroedPages(void* p, std::size_t bytes);

// Zeroes bytes at p, writing only the pages that hold anything but zeros:
// a page that was never written is read but stays unresident, while one
// that was written is cleared like the rest.
void ClearWrittenPages(void* p, std::size_t bytes);

}  // namespace platform

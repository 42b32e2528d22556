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

}  // namespace platform

// The process's heap as the system sees it.
#pragma once

namespace platform {

// Gives the pages the heap holds free back to the system, so that memory
// used only for a while (the start-up loading's) stops counting as resident.
// Takes a few milliseconds on a large heap: call it between busy moments.
void ReturnFreeMemory();

}  // namespace platform

// The program's own folder, as the game spells paths: canonical (no "." or
// ".." parts, links resolved), UTF-16 with backslashes, ending with a
// backslash.
#pragma once
#include <cstddef>

namespace platform {

// Writes the folder into dst[cap] (zero-terminated). False, with dst
// empty, when the executable's path cannot be found or does not fit.
bool GetExeDir(char16_t* dst, std::size_t cap);

// The folder of a native file path in the game's spelling (used by
// GetExeDir; tests feed it paths directly).
bool FolderOfNativePath(const char* native_path, char16_t* dst, std::size_t cap);

}  // namespace platform

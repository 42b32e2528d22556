// Files named by the game's own UTF-16 paths (backslashes), opened natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

// fopen of a game path; mode as for fopen ("rb", "wb", ...).
std::FILE* OpenFile(const char16_t* path, const char* mode);

// True when path names an existing regular file that can be opened for reading.
bool FileReadable(const char16_t* path);

// Reads at most max bytes of the file into out (resized to what was read).
// False when the file cannot be opened or a read fails part way.
bool ReadFileBytes(const char16_t* path, std::vector<std::uint8_t>& out,
                   std::size_t max = static_cast<std::size_t>(-1));

// Reads up to n bytes at offset into buf; returns the count delivered, or -1
// when the file cannot be opened. Bytes not delivered are left untouched.
long ReadFilePart(const char16_t* path, long offset, void* buf, std::size_t n);

// Replaces the file with exactly these bytes without ever destroying the old
// one: writes a temporary file in the same folder, checks every write, flushes
// it to disk, renames it over the old file and flushes the folder. The
// temporary file is created exclusively, never through a link, and the
// temporaries that killed writes of the same file left behind are removed
// first. False (old file intact) on any failure.
bool WriteFileAtomic(const char16_t* path, const void* data, std::size_t n);

// Removes the temporary files that writes of path killed part way left
// beside it (those of processes no longer running).
void RemoveStaleTemporaries(const char16_t* path);

// For tests: while nonzero, the atomic writer fails after this many bytes as
// a full disk would.
void SetWriteLimitForTests(long bytes);

}  // namespace platform

// UTF-16 text as the game keeps it: fixed char16_t arrays, zero-terminated.
// Conversion to UTF-8 happens only at the edges (file names, message boxes,
// fonts); every copy and join here is bounded by the destination size.
#pragma once
#include <cstddef>
#include <string>

namespace text16 {

// Units before the first zero, never more than max.
std::size_t Length(const char16_t* s, std::size_t max = static_cast<std::size_t>(-1));

// Copies src into dst[cap], truncating; dst is always zero-terminated
// (cap > 0). Returns false when src did not fit.
bool Copy(char16_t* dst, std::size_t cap, const char16_t* src);
// Appends src to the zero-terminated text in dst[cap]; false on truncation.
bool Append(char16_t* dst, std::size_t cap, const char16_t* src);
// dst := a + b, bounded; false on truncation.
bool Join(char16_t* dst, std::size_t cap, const char16_t* a, const char16_t* b);

template <std::size_t N> bool Copy(char16_t (&dst)[N], const char16_t* src) { return Copy(dst, N, src); }
template <std::size_t N> bool Append(char16_t (&dst)[N], const char16_t* src) { return Append(dst, N, src); }
template <std::size_t N> bool Join(char16_t (&dst)[N], const char16_t* a, const char16_t* b) { return Join(dst, N, a, b); }

// UTF-16 (up to the first zero or n units) to UTF-8; unpaired surrogates
// become U+FFFD.
std::string ToUtf8(const char16_t* s, std::size_t n = static_cast<std::size_t>(-1));
std::u16string FromUtf8(const std::string& s);

// A path as the game builds it (backslashes) to the native form: every
// backslash becomes '/', then UTF-8.
std::string ToNativePath(const char16_t* path);
// And back: a native path (UTF-8, '/') in the game's spelling.
std::u16string FromNativePath(const std::string& path);

// The "%s %s" form of a message about a file: path, a space, the text.
std::u16string PathMessage(const char16_t* path, const char16_t* text);

}  // namespace text16

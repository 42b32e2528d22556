/*
 * Edits zero-terminated UTF-16 buffers within a given capacity and converts text to and from
 * UTF-8. Copy and Join both rely on Append, which does the truncating and terminating. The
 * converters put U+FFFD where they cannot decode instead of failing, and the path functions add a
 * slash swap on top. A null source pointer reads as empty text.
 */
#include "platform/Text16.h"

namespace text16 {

std::size_t Length(const char16_t* s, std::size_t max) {
  std::size_t n = 0;
  if (!s) return 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

bool Copy(char16_t* dst, std::size_t cap, const char16_t* src) {
  if (cap == 0) return false;
  dst[0] = 0;
  return Append(dst, cap, src);
}

bool Append(char16_t* dst, std::size_t cap, const char16_t* src) {
  if (cap == 0) return false;
  // Stopping at cap - 1 keeps the terminator inside dst even if dst holds no zero.
  std::size_t n = Length(dst, cap - 1);
  if (!src) {
    dst[n] = 0;
    return true;
  }
  std::size_t i = 0;
  for (; src[i] != 0; ++i) {
    // One unit stays reserved for the zero: with cap 4, "ab" plus "cd" gives "abc" and false.
    if (n + 1 >= cap) {
      dst[n] = 0;
      return false;
    }
    dst[n++] = src[i];
  }
  dst[n] = 0;
  return true;
}

bool Join(char16_t* dst, std::size_t cap, const char16_t* a, const char16_t* b) {
  if (cap == 0) return false;
  // a may alias dst; copy through a temporary only when it does.
  if (a == dst) return Append(dst, cap, b);
  bool ok = Copy(dst, cap, a);
  // ok carries a truncated a through: with an empty b, Append alone would report true.
  return Append(dst, cap, b) && ok;
}

static void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(const char16_t* s, std::size_t n) {
  std::string out;
  if (!s) return out;
  for (std::size_t i = 0; i < n && s[i] != 0; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra
      // ++i skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    PutUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    int extra;
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else { out += u'\uFFFD'; ++i; continue; }
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { bad = true; break; }
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 82 41 gives
    // U+FFFD twice, then 'A'.
    if (bad) { out += u'\uFFFD'; ++i; continue; }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string ToNativePath(const char16_t* path) {
  std::string p = ToUtf8(path);
  // Swapping after conversion is sound because UTF-8 multibyte sequences contain no byte below
  // 0x80.
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  return p;
}

std::u16string FromNativePath(const std::string& path) {
  std::u16string p = FromUtf8(path);
  for (char16_t& c : p)
    if (c == u'/') c = u'\\';
  return p;
}

std::u16string PathMessage(const char16_t* path, const char16_t* text) {
  std::u16string m(path ? path : u"");
  m += u' ';
  m += text ? text : u"";
  return m;
}

}  // namespace text16

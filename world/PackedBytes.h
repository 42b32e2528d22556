// Little-endian numbers at any (unaligned) byte offset of a packed file.
#pragma once
#include <cstdint>

// Values are built and split one byte at a time with shifts, so the result depends neither on the
// processor's byte order nor on pointer alignment; the signed 32-bit forms go through the unsigned
// ones.
inline std::uint32_t ReadU32Le(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t ReadI32Le(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32Le(p)); }
// Sign-extended.
inline std::int32_t ReadI16Le(const std::uint8_t* p) {
  // The step through int16_t makes bit 15 the sign: bytes FF FF give -1, where ReadU16Le gives
  // 65535.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
inline std::uint16_t ReadU16Le(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline void WriteU32Le(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void WriteI32Le(std::uint8_t* p, std::int32_t v) { WriteU32Le(p, static_cast<std::uint32_t>(v)); }
inline void WriteU16Le(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

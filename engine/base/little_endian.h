/*
 * Stores and loads 16- and 32-bit numbers byte by byte, lowest first, so neither the processor's
 * byte order nor the buffer's alignment matters.
 */
#pragma once
// Little-endian numbers in byte buffers, as every database file stores them.
#include <cstdint>

namespace zelmar {

inline void PutU16(unsigned char* out, std::uint16_t v) {
  out[0] = static_cast<unsigned char>(v);
  out[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutU32(unsigned char* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline std::uint16_t GetU16(const unsigned char* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}
inline std::uint32_t GetU32(const unsigned char* in) {
  // Each byte is widened before its shift: 0x80 << 24 would not fit a signed int.
  return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
         (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

}  // namespace zelmar

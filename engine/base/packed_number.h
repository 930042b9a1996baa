#pragma once
// Packed numbers: unsigned values of up to 29 bits in 1 to 4 bytes, as the
// occurrence lists (word.d3) and the stem dictionary blocks (mcillroy.yx) store them.
//
//   first byte   bytes  value
//   0xxxxxxx     1      byte0 & 0x7F
//   10xxxxxx     2      (byte0 & 0x3F) << 8 | byte1
//   110xxxxx     3      (byte0 & 0x1F) << 16 | byte1 | byte2 << 8
//   111xxxxx     4      (byte0 & 0x1F) << 24 | byte1 << 16 | byte2 | byte3 << 8
//
// The two-byte form puts the high part first; the three- and four-byte forms end
// with a little-endian 16-bit low word. The writer always takes the shortest form.
#include <cstddef>
#include <cstdint>

namespace zelmar {

inline constexpr uint32_t kPackedNumberMax = (1u << 29) - 1;

// Bytes the shortest form of v takes (v <= kPackedNumberMax).
constexpr int PackedNumberSize(uint32_t v) {
  return v < 0x80 ? 1 : v < 0x4000 ? 2 : v < 0x200000 ? 3 : 4;
}

// Writes the shortest form of v (v <= kPackedNumberMax) at out; returns its size.
inline int WritePackedNumber(uint32_t v, uint8_t* out) {
  if (v < 0x80) {
    out[0] = static_cast<uint8_t>(v);
    return 1;
  }
  if (v < 0x4000) {
    out[0] = static_cast<uint8_t>(0x80 | (v >> 8));
    out[1] = static_cast<uint8_t>(v & 0xFF);
    return 2;
  }
  if (v < 0x200000) {
    out[0] = static_cast<uint8_t>(0xC0 | (v >> 16));
    out[1] = static_cast<uint8_t>(v & 0xFF);
    out[2] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xE0 | ((v >> 24) & 0x1F));
  out[1] = static_cast<uint8_t>((v >> 16) & 0xFF);
  out[2] = static_cast<uint8_t>(v & 0xFF);
  out[3] = static_cast<uint8_t>((v >> 8) & 0xFF);
  return 4;
}

// Size of the packed number whose first byte is b0.
constexpr int PackedNumberSizeOf(uint8_t b0) {
  return (b0 & 0x80) == 0 ? 1 : (b0 & 0xC0) == 0x80 ? 2 : (b0 & 0xE0) == 0xC0 ? 3 : 4;
}

// Reads one packed number from p, which has avail bytes; returns the bytes used,
// or 0 when the number does not fit in avail (a truncated list).
inline int ReadPackedNumber(const uint8_t* p, size_t avail, uint32_t* value) {
  if (avail == 0) return 0;
  const int size = PackedNumberSizeOf(p[0]);
  if (static_cast<size_t>(size) > avail) return 0;
  switch (size) {
    case 1: *value = p[0] & 0x7Fu; break;
    case 2: *value = (p[0] & 0x3Fu) << 8 | p[1]; break;
    case 3: *value = (p[0] & 0x1Fu) << 16 | p[1] | static_cast<uint32_t>(p[2]) << 8; break;
    default:
      *value = (p[0] & 0x1Fu) << 24 | static_cast<uint32_t>(p[1]) << 16 | p[2] |
               static_cast<uint32_t>(p[3]) << 8;
      break;
  }
  return size;
}

}  // namespace zelmar

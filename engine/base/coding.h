#pragma once
// How the database files code numbers: little-endian fixed-width values and
// packed numbers. Every reader and writer of those files codes them here.
//
// Fixed widths: 16, 32 and 64 bits, least significant byte first, at any
// alignment. Get/Put work on raw bytes whose room the caller has checked; Read
// checks the room in a byte string and Append adds to one.
//
// Packed numbers: unsigned values of up to 29 bits in 1 to 4 bytes, as the
// occurrence lists (word.d3) and the stem dictionary blocks (mcillroy.yx) store
// them.
//
//   first byte   bytes  value
//   0xxxxxxx     1      byte0 & 0x7F
//   10xxxxxx     2      (byte0 & 0x3F) << 8 | byte1
//   110xxxxx     3      (byte0 & 0x1F) << 16 | byte1 | byte2 << 8
//   111xxxxx     4      (byte0 & 0x1F) << 24 | byte1 << 16 | byte2 | byte3 << 8
//
// The two-byte form puts the high part first; the three- and four-byte forms end
// with a little-endian 16-bit low word. The writer always takes the shortest form.
//
// Everything is inline: the list cursors decode a number per position.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zelmar {

// ---- Little-endian fixed widths -------------------------------------------------

namespace coding_detail {

template <typename T>
inline T Load(const unsigned char* in) {
  if constexpr (std::endian::native == std::endian::little) {
    T v;
    std::memcpy(&v, in, sizeof v);
    return v;
  } else {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(in[i]) << (8 * i));
    return v;
  }
}

template <typename T>
inline void Store(unsigned char* out, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &v, sizeof v);
  } else {
    for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

template <typename T>
inline bool Read(std::string_view bytes, std::size_t at, T* v) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
  *v = Load<T>(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
  return true;
}

template <typename T>
inline void Append(std::string* out, T v) {
  unsigned char bytes[sizeof(T)];
  Store<T>(bytes, v);
  out->append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace coding_detail

inline std::uint16_t GetU16(const unsigned char* in) { return coding_detail::Load<std::uint16_t>(in); }
inline std::uint32_t GetU32(const unsigned char* in) { return coding_detail::Load<std::uint32_t>(in); }
inline std::uint64_t GetU64(const unsigned char* in) { return coding_detail::Load<std::uint64_t>(in); }
inline std::uint16_t GetU16(const char* in) { return GetU16(reinterpret_cast<const unsigned char*>(in)); }
inline std::uint32_t GetU32(const char* in) { return GetU32(reinterpret_cast<const unsigned char*>(in)); }
inline std::uint64_t GetU64(const char* in) { return GetU64(reinterpret_cast<const unsigned char*>(in)); }

// Signed 32-bit fields (word.d1, word.d4, mcillroy.yx0): two's complement.
inline std::int32_t GetI32(const unsigned char* in) { return static_cast<std::int32_t>(GetU32(in)); }

inline void PutU16(unsigned char* out, std::uint16_t v) { coding_detail::Store(out, v); }
inline void PutU32(unsigned char* out, std::uint32_t v) { coding_detail::Store(out, v); }
inline void PutU64(unsigned char* out, std::uint64_t v) { coding_detail::Store(out, v); }
inline void PutU16(char* out, std::uint16_t v) { PutU16(reinterpret_cast<unsigned char*>(out), v); }
inline void PutU32(char* out, std::uint32_t v) { PutU32(reinterpret_cast<unsigned char*>(out), v); }
inline void PutU64(char* out, std::uint64_t v) { PutU64(reinterpret_cast<unsigned char*>(out), v); }

inline void PutI32(unsigned char* out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

// The value at byte offset at of bytes; false (*v untouched) when it does not fit
// before the end.
inline bool ReadU16(std::string_view bytes, std::size_t at, std::uint16_t* v) { return coding_detail::Read(bytes, at, v); }
inline bool ReadU32(std::string_view bytes, std::size_t at, std::uint32_t* v) { return coding_detail::Read(bytes, at, v); }
inline bool ReadU64(std::string_view bytes, std::size_t at, std::uint64_t* v) { return coding_detail::Read(bytes, at, v); }

inline void AppendU16(std::string* out, std::uint16_t v) { coding_detail::Append(out, v); }
inline void AppendU32(std::string* out, std::uint32_t v) { coding_detail::Append(out, v); }
inline void AppendU64(std::string* out, std::uint64_t v) { coding_detail::Append(out, v); }

// The bytes (0 to 4) at in as one little-endian number: for bit fields that may
// end before a whole word does, reading none of the bytes past them.
inline std::uint32_t GetLittleEndian(const unsigned char* in, int bytes) {
  std::uint32_t v = 0;
  if (bytes > 0) v = in[0];
  if (bytes > 1) v |= static_cast<std::uint32_t>(in[1]) << 8;
  if (bytes > 2) v |= static_cast<std::uint32_t>(in[2]) << 16;
  if (bytes > 3) v |= static_cast<std::uint32_t>(in[3]) << 24;
  return v;
}

// ---- Packed numbers ----------------------------------------------------------

inline constexpr std::uint32_t kPackedNumberMax = (1u << 29) - 1;

// Bytes the shortest form of v takes (v <= kPackedNumberMax).
constexpr int PackedNumberSize(std::uint32_t v) {
  return v < 0x80 ? 1 : v < 0x4000 ? 2 : v < 0x200000 ? 3 : 4;
}

// Size of the packed number whose first byte is b0.
constexpr int PackedNumberSizeOf(std::uint8_t b0) {
  return b0 < 0x80 ? 1 : b0 < 0xC0 ? 2 : b0 < 0xE0 ? 3 : 4;
}

// Writes the shortest form of v (v <= kPackedNumberMax) at out, which has room for
// 4 bytes; returns its size.
inline int WritePackedNumber(std::uint32_t v, std::uint8_t* out) {
  if (v < 0x80) {
    out[0] = static_cast<std::uint8_t>(v);
    return 1;
  }
  if (v < 0x4000) {
    out[0] = static_cast<std::uint8_t>(0x80 | (v >> 8));
    out[1] = static_cast<std::uint8_t>(v);
    return 2;
  }
  if (v < 0x200000) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (v >> 16));
    PutU16(out + 1, static_cast<std::uint16_t>(v));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xE0 | ((v >> 24) & 0x1F));
  out[1] = static_cast<std::uint8_t>(v >> 16);
  PutU16(out + 2, static_cast<std::uint16_t>(v));
  return 4;
}

// Appends the shortest form of v (v <= kPackedNumberMax) to out.
inline void AppendPackedNumber(std::string* out, std::uint32_t v) {
  std::uint8_t bytes[4];
  out->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(WritePackedNumber(v, bytes)));
}

// The one- and two-byte forms, which nearly every difference in a list takes,
// decoded without a branch on which: p[0] < 0xC0 and p[1] readable (even when the
// number is one byte). Returns the size.
inline std::uint32_t DecodeShortPackedNumber(const std::uint8_t* p, std::uint32_t* value) {
  const std::uint32_t b0 = p[0];
  const std::uint32_t two = b0 >> 7;
  const std::uint32_t mask = 0u - two;
  *value = (b0 & ~mask) | ((((b0 & 0x3Fu) << 8) | p[1]) & mask);
  return 1 + two;
}

// Decodes the packed number at p, all PackedNumberSizeOf(p[0]) bytes of which the
// caller has checked are there; returns its size.
inline int DecodePackedNumber(const std::uint8_t* p, std::uint32_t* value) {
  // Shortest forms first: they are nearly all a list holds.
  const std::uint32_t b0 = p[0];
  if (b0 < 0x80) {
    *value = b0;
    return 1;
  }
  if (b0 < 0xC0) {
    *value = (b0 & 0x3Fu) << 8 | p[1];
    return 2;
  }
  if (b0 < 0xE0) {
    *value = (b0 & 0x1Fu) << 16 | GetU16(p + 1);
    return 3;
  }
  *value = (b0 & 0x1Fu) << 24 | static_cast<std::uint32_t>(p[1]) << 16 | GetU16(p + 2);
  return 4;
}

// Reads one packed number from p, which has avail bytes; returns the bytes used,
// or 0 when the number does not fit in avail (a truncated list).
inline int ReadPackedNumber(const std::uint8_t* p, std::size_t avail, std::uint32_t* value) {
  if (avail == 0) return 0;
  // The one-byte form first: it is most of what a list holds.
  if (p[0] < 0x80) {
    *value = p[0];
    return 1;
  }
  if (static_cast<std::size_t>(PackedNumberSizeOf(p[0])) > avail) return 0;
  return DecodePackedNumber(p, value);
}

}  // namespace zelmar

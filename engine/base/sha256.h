#pragma once
// SHA-256 (FIPS 180-4), for the checksums of the database files. A cryptographic
// hash is more than damage detection needs, but it is the one every system can
// recompute with its own tools, and at a few hundred MB/s it checks the whole
// database in a fraction of a second; it is only ever computed on request.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelmar {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void Update(const void* data, std::size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything given; the object is then spent.
  Digest Final();

  // 64 lower-case hexadecimal digits.
  static std::string Hex(const Digest& digest);

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes given so far
};

}  // namespace zelmar

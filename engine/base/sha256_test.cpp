/*
 * Hashes four messages of known digest, each several times in pieces of a different length, so a
 * digest that depends on how the bytes are split between Update calls fails.
 */
#include "engine/base/sha256.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// piece must not be 0, or the loop would never advance. An empty message makes no Update call, so
// Final then runs on a fresh object.
std::string HexOf(std::string_view bytes, std::size_t piece) {
  Sha256 hash;
  for (std::size_t i = 0; i < bytes.size(); i += piece) hash.Update(bytes.substr(i, piece));
  return Sha256::Hex(hash.Final());
}

// The examples of the standard (FIPS 180-4 / its example computations), given
// whole and in pieces that straddle the 64-byte blocks.
TEST(Sha256, StandardExamples) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // With 63 the second piece gives one byte to fill the block and leaves 62 over.
    for (std::size_t piece : {std::size_t{1000000}, std::size_t{1}, std::size_t{63}, std::size_t{65}}) {
      EXPECT_EQ(HexOf(c.message, piece), c.digest) << c.message.size() << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace zelmar

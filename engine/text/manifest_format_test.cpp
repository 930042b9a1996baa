/*
 * Tests that entries written by FormatManifest come back unchanged from ParseManifest, and that
 * text outside the format is refused with the line it fails on. Both tests work on strings in
 * memory. The refusals are a table run through one loop that checks the kind of status, the start
 * of its message and the entry list.
 */
#include "engine/text/manifest_format.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const std::string kDigest(64, 'a');

TEST(ManifestFormat, RoundTrip) {
  // The two sizes are the ends of the range of std::uint64_t, 0 and 2^64 - 1, so a parser that
  // went through a signed or narrower type would fail here.
  const std::vector<ManifestEntry> entries = {
      {kDigest, 0, "text.d0"},
      {std::string(64, '0'), 18446744073709551615ull, "word.d2"},
  };
  const std::string text = FormatManifest(entries);
  EXPECT_EQ(text, "zelmar.sum 1\n" + kDigest + " 0 text.d0\n" + std::string(64, '0') +
                      " 18446744073709551615 word.d2\n");
  std::vector<ManifestEntry> read;
  const Status parsed = ParseManifest(text, &read);
  ASSERT_TRUE(parsed.ok()) << parsed.ToString();
  EXPECT_EQ(read, entries);
}

TEST(ManifestFormat, RefusesWhatIsNotInTheFormat) {
  const std::string header = "zelmar.sum 1\n";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "zelmar.sum:0: the file is empty"},
      {"zelmar.sum 2\n", "zelmar.sum:1: not a manifest of this format"},
      {"\xEF\xBB\xBFzelmar.sum 1\n", "zelmar.sum:1: not a manifest of this format"},
      {"zelmar.sum 1", "zelmar.sum:1: the last line has no line end"},
      {header + kDigest + " 1 text.d0", "zelmar.sum:2: the last line has no line end"},
      {header + "\n", "zelmar.sum:2: a line is not"},
      {header + kDigest + " 1\n", "zelmar.sum:2: a line is not"},
      {header + std::string(63, 'a') + " 1 text.d0\n", "zelmar.sum:2: the digest is not"},
      {header + std::string(64, 'A') + " 1 text.d0\n", "zelmar.sum:2: the digest is not"},
      {header + kDigest + " -1 text.d0\n", "zelmar.sum:2: the size is not a number"},
      {header + kDigest + " 01 text.d0\n", "zelmar.sum:2: the size is not a number"},
      {header + kDigest + " 99999999999999999999 text.d0\n", "zelmar.sum:2: the size is not a number"},
      {header + kDigest + "  1 text.d0\n", "zelmar.sum:2: the size is not a number"},
      {header + kDigest + " 1 ../text.d0\n", "zelmar.sum:2: the name is not a file name"},
      {header + kDigest + " 1 text d0\n", "zelmar.sum:2: the name is not a file name"},
      {header + kDigest + " 1 ..\n", "zelmar.sum:2: the name is not a file name"},
      {header + kDigest + " 1 text.d0\r\n", "zelmar.sum:2: the name is not a file name"},
      {header + kDigest + " 1 a\n" + kDigest + " 2 a\n", "zelmar.sum:3: a file is listed twice"},
  };
  for (const auto& c : cases) {
    std::vector<ManifestEntry> read;
    const Status parsed = ParseManifest(c.text, &read);
    EXPECT_TRUE(parsed.IsCorruption()) << c.text;
    EXPECT_EQ(parsed.message().rfind(c.error, 0), 0u) << parsed.message();
    // In the last case the first entry is good, yet it must not stay in the list when a later line
    // is refused.
    EXPECT_TRUE(read.empty());
  }
}

}  // namespace
}  // namespace zelmar

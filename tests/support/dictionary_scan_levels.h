#pragma once
// The two readings of word.d2 (the baseline one and the one for processors with
// AVX2) must agree on a file: whether it opens and why not, its counts, every
// stored line and the blocks that fail their check. Both must also find what a
// plain reading of the file a line at a time finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/dictionary_file.h"

namespace zelmar::testing {

inline void ExpectScanLevelsAgree(const std::string& path, const std::string& what) {
  DictionaryFile baseline(DictionaryScanLevel::kBaseline);
  DictionaryFile avx2(DictionaryScanLevel::kAvx2);
  ASSERT_EQ(baseline.scan_level(), DictionaryScanLevel::kBaseline);
  ASSERT_EQ(avx2.scan_level(), DictionaryScanLevel::kAvx2);
  errno = EINVAL;
  const bool opened = baseline.Open(path.c_str());
  const int reason = errno;
  errno = EINVAL;
  ASSERT_EQ(avx2.Open(path.c_str()), opened) << what;
  if (!opened) {
    EXPECT_EQ(errno, reason) << what;
    return;
  }
  ASSERT_EQ(avx2.line_count(), baseline.line_count()) << what;
  ASSERT_EQ(avx2.keyed_line_count(), baseline.keyed_line_count()) << what;
  for (int n = 0; n < baseline.line_count(); ++n) {
    ASSERT_EQ(avx2.StoredLine(n), baseline.StoredLine(n)) << what << " line " << n;
  }
  EXPECT_EQ(avx2.failed_reads(), baseline.failed_reads()) << what;
}

// What the file holds, read a line at a time: nullopt when it must not open;
// else its lines, each none when its block is out of order.
struct DictionaryAsLines {
  int keyed = 0;
  std::vector<std::optional<std::string>> lines;
};

inline std::optional<DictionaryAsLines> ReadDictionaryAsLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i == start || bytes[i - 1] != '\r' || i - 1 - start > kMaxDictionaryLine) return std::nullopt;
    lines.push_back(bytes.substr(start, i - 1 - start));
    start = i + 1;
  }
  if (start != bytes.size()) return std::nullopt;  // cut short
  const auto below = [](std::string_view a, std::string_view b) {
    return DictionaryHeadWordOf(a) < DictionaryHeadWordOf(b);
  };
  const size_t block = kDictionaryBlockLines;
  for (size_t first = block; first < lines.size(); first += block) {
    if (below(lines[first - 1], lines[first - block]) || below(lines[first], lines[first - 1])) return std::nullopt;
  }
  DictionaryAsLines read;
  for (size_t first = 0; first < lines.size(); first += block) {
    const size_t end = std::min(lines.size(), first + block);
    bool ascending = true;
    for (size_t n = first + 1; n < end; ++n) ascending = ascending && !below(lines[n], lines[n - 1]);
    for (size_t n = first; n < end; ++n) {
      const size_t hash = lines[n].find('#');
      if (hash != std::string::npos && hash + 1 < lines[n].size() && lines[n][hash + 1] >= '0' &&
          lines[n][hash + 1] <= '9') {
        ++read.keyed;
      }
      read.lines.push_back(ascending ? std::optional<std::string>(lines[n]) : std::nullopt);
    }
  }
  return read;
}

// Both levels (the processor's best when it lacks AVX2) as the line by line
// reading.
inline void ExpectReadAsLines(const std::string& path, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<DictionaryAsLines> expected = ReadDictionaryAsLines(bytes);
  for (const DictionaryScanLevel level : {DictionaryScanLevel::kBaseline, DictionaryScanLevel::kAvx2}) {
    DictionaryFile file(level);
    const std::string at = what + (file.scan_level() == DictionaryScanLevel::kAvx2 ? " (avx2)" : " (baseline)");
    errno = EINVAL;
    ASSERT_EQ(file.Open(path.c_str()), expected.has_value()) << at;
    if (!expected) {
      EXPECT_EQ(errno, 0) << at;  // the contents, not the system
      continue;
    }
    ASSERT_EQ(file.line_count(), static_cast<int>(expected->lines.size())) << at;
    EXPECT_EQ(file.keyed_line_count(), expected->keyed) << at;
    for (size_t n = 0; n < expected->lines.size(); ++n) {
      ASSERT_EQ(file.StoredLine(static_cast<int>(n)), expected->lines[n]) << at << " line " << n;
    }
  }
}

}  // namespace zelmar::testing

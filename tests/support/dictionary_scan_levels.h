#pragma once
// The two readings of word.d2 (the baseline one and the one for processors with
// AVX2) must agree on a file: whether it opens and why not, its counts, every
// stored line and the blocks that fail their check.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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

}  // namespace zelmar::testing

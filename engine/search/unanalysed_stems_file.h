#pragma once
// nfnd.d2: the stems of the word forms the morphology cannot place. A text file in
// code page 866, one lower-case stem per line, lines ending in CR LF, sorted
// ascending by byte value, no stem twice. Line n gives the entry key 200000 + n
// (entry_keys.h). The file is held whole in memory; line starts are 32-bit, so it
// may pass 64 KB.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_bytes.h"
#include "engine/search/entry_keys.h"

namespace zelmar {

// Writes the stems, which must strictly ascend (std::string order is byte order)
// and be non-empty without CR, LF or NUL; at most 800000 of them, so that their
// keys stay below the exact-form keys.
bool EncodeUnanalysedStems(const std::vector<std::string>& stems, std::string* bytes, std::string* error);

// Stems are at most 49 letters and their CR LF; at most kUnanalysedStemLimit of them.
inline constexpr uint64_t kMaxUnanalysedStemsBytes = uint64_t{kUnanalysedStemLimit} * 64;

class UnanalysedStems {
 public:
  // False when a line lacks its CR LF (a file cut short), is empty, or the lines
  // do not strictly ascend. An empty file holds no stem.
  bool Load(std::string bytes);
  bool Load(FileBytes bytes);
  void Clear();
  int count() const { return static_cast<int>(starts_.size()); }
  std::string_view Line(int n) const;
  // The line equal to the first length characters of word, or -1.
  int Find(const char* word, int length) const;

 private:
  FileBytes text_;                // the lines, each ended by a NUL in place of its CR
  UninitialisedVector<uint32_t> starts_;  // offset of each line in text_
};

}  // namespace zelmar

#include "engine/search/unanalysed_stems_file.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/coding.h"
#include "engine/search/entry_keys.h"
#include "engine/base/file_bytes.h"

namespace zelmar {

bool EncodeUnanalysedStems(const std::vector<std::string>& stems, std::string* bytes, std::string* error) {
  if (stems.size() > static_cast<size_t>(kUnanalysedStemLimit)) {
    return FormatError(error, "nfnd.d2: " + std::to_string(stems.size()) + " stems, at most " +
                                  std::to_string(kUnanalysedStemLimit));
  }
  std::string out;
  for (size_t i = 0; i < stems.size(); ++i) {
    const std::string& s = stems[i];
    if (s.empty() || s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return FormatError(error, "nfnd.d2: stem " + std::to_string(i) + " is empty or holds CR, LF or NUL");
    }
    if (i > 0 && !(stems[i - 1] < s)) return FormatError(error, "nfnd.d2: the stems do not strictly ascend");
    out += s;
    out += "\r\n";
  }
  *bytes = std::move(out);
  return true;
}

bool UnanalysedStems::Load(std::string text) { return Load(FileBytes(text.begin(), text.end())); }

namespace {

// True when the line at a (NUL-ended in place of its CR) comes before the line at
// b in byte order, a line before the lines it begins. Eight bytes of each are
// compared at once when the text has them: the first byte where the two differ
// decides, unless both lines end before it (then they are equal).
inline bool LineBefore(const char* a, size_t aLength, const char* b, size_t bLength, const char* end) {
  if (b + 8 <= end) {
    const uint64_t x = GetU64(reinterpret_cast<const uint8_t*>(a));
    const uint64_t y = GetU64(reinterpret_cast<const uint8_t*>(b));
    const uint64_t differ = x ^ y;
    // The lowest zero byte of x is marked exactly (those above it may not be).
    const uint64_t zeros = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
    if (differ != 0 || zeros != 0) {
      const int first = differ == 0 ? 64 : __builtin_ctzll(differ) / 8 * 8;
      if (zeros != 0 && __builtin_ctzll(zeros) < first) return false;  // equal lines
      return (x >> first & 0xFF) < (y >> first & 0xFF);
    }
  }
  const int order = std::memcmp(a, b, std::min(aLength, bLength));
  return order < 0 || (order == 0 && aLength < bLength);
}

}  // namespace

bool UnanalysedStems::Load(FileBytes text) {
  char* const data = text.data();
  const size_t size = text.size();
  // Where each line begins: at 0, and one past each LF. A line takes 3 bytes at
  // least: room the lines cannot outgrow (more LFs than that is a file with a
  // shorter line), of which only what they use is touched.
  UninitialisedVector<uint32_t> starts(size / 3 + 2);
  uint32_t* next = starts.data();
  const uint32_t* const full = next + starts.size();
  *next++ = 0;
  // A NUL anywhere lies in some line or in a last line without its CR LF: either
  // is refused. The LFs and the NULs are found sixteen bytes at a time.
  size_t at = 0;
  bool nul = false;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    nul = nul || _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) != 0;
    for (auto ends = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))); ends != 0; ends &= ends - 1) {
      if (next == full) return false;
      *next++ = static_cast<uint32_t>(at + static_cast<size_t>(__builtin_ctz(ends)) + 1);
    }
  }
#endif
  for (; at < size; ++at) {
    nul = nul || data[at] == '\0';
    if (data[at] != '\n') continue;
    if (next == full) return false;
    *next++ = static_cast<uint32_t>(at + 1);
  }
  // The last line ends with its LF.
  if (nul || next[-1] != size) return false;
  const auto lines = static_cast<size_t>(next - starts.data()) - 1;
  for (size_t n = 0; n < lines; ++n) {
    const size_t from = starts[n];
    const size_t lf = starts[n + 1] - 1;
    if (lf == from || data[lf - 1] != '\r' || lf - 1 == from) return false;
    data[lf - 1] = '\0';
    // Without NULs in the lines, byte order is the order of their bytes.
    if (n > 0) {
      const size_t previous = starts[n - 1];
      if (!LineBefore(data + previous, from - 2 - previous, data + from, lf - 1 - from, data + size)) return false;
    }
  }
  starts.resize(lines);
  text_ = std::move(text);
  starts_ = std::move(starts);
  return true;
}

void UnanalysedStems::Clear() {
  text_.clear();
  starts_.clear();
}

std::string_view UnanalysedStems::Line(int n) const {
  if (n < 0 || n >= count()) return {};
  return std::string_view(text_.data() + starts_[static_cast<size_t>(n)]);
}

int UnanalysedStems::Find(const char* word, int length) const {
  if (length < 0) return -1;
  const auto L = static_cast<size_t>(length);
  int lo = 0;
  int hi = count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string_view line = Line(mid);
    // Compare the first min(L, line length + 1) bytes; all equal: smaller when the
    // key is shorter than the line, else equal.
    const size_t m = std::min(L, line.size() + 1);
    int order = 0;
    for (size_t i = 0; i < m && order == 0; ++i) {
      const auto a = static_cast<uint8_t>(word[i]);
      const auto b = i < line.size() ? static_cast<uint8_t>(line[i]) : uint8_t{0};
      if (a != b) order = a < b ? -1 : 1;
    }
    if (order == 0 && L < line.size()) order = -1;
    if (order == 0) return mid;
    if (order < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

}  // namespace zelmar

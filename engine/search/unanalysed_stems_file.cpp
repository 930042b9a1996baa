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

// True when the line a comes before the line b in byte order, a line before the
// lines it begins. When the text has eight bytes at b, the first eight of both,
// cut to the shorter line, are compared as big-endian numbers: they decide
// unless they are equal, when the lengths do (or the bytes after them).
inline bool LineBefore(const char* a, size_t aLength, const char* b, size_t bLength, const char* end) {
  const size_t common = std::min(aLength, bLength);
  if (b + 8 <= end) {
    const uint64_t keep = ~uint64_t{0} >> (64 - 8 * std::min<size_t>(common, 8));
    const uint64_t x = GetU64(reinterpret_cast<const uint8_t*>(a)) & keep;
    const uint64_t y = GetU64(reinterpret_cast<const uint8_t*>(b)) & keep;
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
    if (common <= 8) return aLength < bLength;
  }
  const int order = std::memcmp(a, b, common);
  return order < 0 || (order == 0 && aLength < bLength);
}

}  // namespace

bool UnanalysedStems::Load(FileBytes text) {
  char* const data = text.data();
  const size_t size = text.size();
  // First where each line ends (one past its LF), then, in the same place, where
  // it begins. A line takes 3 bytes at least: room the lines cannot outgrow
  // (more LFs than that is a file with a shorter line), of which only what they
  // use is touched.
  UninitialisedVector<uint32_t> starts(size / 3 + 1);
  uint32_t* next = starts.data();
  const uint32_t* const full = next + starts.size();
  // A NUL anywhere lies in some line or in a last line without its CR LF: either
  // is refused. Sixteen bytes at a time: every LF has a CR before it and no LF
  // two before it (the line would be empty), the file's start counting as one.
  size_t at = 0;
  uint32_t nuls = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  uint32_t crCarry = 0;  // bit 0: a CR just before the chunk
  uint32_t lfCarry = 2;  // bits 0 and 1: LFs two and one bytes before it
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    nuls |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    const auto lfs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    const auto crs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    if ((lfs & ~(crs << 1 | crCarry)) != 0 || (lfs & (lfs << 2 | lfCarry)) != 0) return false;
    crCarry = crs >> 15;
    lfCarry = lfs >> 14;
    for (uint32_t ends = lfs; ends != 0; ends &= ends - 1) {
      if (next == full) return false;
      *next++ = static_cast<uint32_t>(at + static_cast<size_t>(__builtin_ctz(ends)) + 1);
    }
  }
#endif
  for (; at < size; ++at) {
    nuls |= data[at] == '\0' ? 1u : 0u;
    if (data[at] != '\n') continue;
    const size_t from = next == starts.data() ? 0 : next[-1];
    if (at == from || data[at - 1] != '\r' || at - 1 == from || next == full) return false;
    *next++ = static_cast<uint32_t>(at + 1);
  }
  // The last line ends with its LF.
  const auto lines = static_cast<size_t>(next - starts.data());
  if (nuls != 0 || (lines == 0 ? size != 0 : starts[lines - 1] != size)) return false;
  // Each line after the one before it (without NULs in the lines, byte order is
  // the order of their bytes), its CR made a NUL.
  size_t from = 0;
  size_t previous = 0;
  size_t previousLength = 0;
  for (size_t n = 0; n < lines; ++n) {
    const size_t end = starts[n];
    const size_t length = end - 2 - from;
    data[end - 2] = '\0';
    if (n > 0 && !LineBefore(data + previous, previousLength, data + from, length, data + size)) return false;
    starts[n] = static_cast<uint32_t>(from);
    previous = from;
    previousLength = length;
    from = end;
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

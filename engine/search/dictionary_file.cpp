#include "engine/search/dictionary_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "engine/base/database_file.h"
#include "engine/base/file_bytes.h"
#include "engine/base/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// A second version of the walks through the file for newer processors, chosen
// when the program starts.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZELMAR_DICTIONARY_AVX2 1
#include <immintrin.h>
#else
#define ZELMAR_DICTIONARY_AVX2 0
#endif

namespace zelmar {
namespace {

// The bytes that end a head word, as a table: every line of the file is looked at
// when it is opened.
constexpr std::array<bool, 256> MakeHeadWordEnds() {
  std::array<bool, 256> t{};
  t['_'] = t[' '] = t['\t'] = t['#'] = true;
  return t;
}
constexpr std::array<bool, 256> kHeadWordEnds = MakeHeadWordEnds();

bool IsHeadWordEnd(char c) { return kHeadWordEnds[static_cast<uint8_t>(c)]; }

// A stored line with kHeadWordPadding readable bytes from its start, its first
// sixteen bytes loaded and where a head word or the line ends in them as a bit
// mask: the read of a block compares each line with the one before and the one
// after, and loads it once.
class PaddedHead {
 public:
#if defined(__SSE2__)
  explicit PaddedHead(std::string_view line)
      : line_(line), bytes_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()))) {
    const __m128i v = bytes_;
    const __m128i e = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8(' '))),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('#'))));
    const unsigned past = line.size() < 16 ? ~0u << line.size() : 0u;
    ends_ = (static_cast<unsigned>(_mm_movemask_epi8(e)) | past) & 0xFFFFu;
  }
  // As CompareHeadWords(this line, other): the lowest of the bytes where they
  // differ or a head word ends decides.
  int Compare(const PaddedHead& other) const {
    const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes_, other.bytes_))) & 0xFFFFu;
    const unsigned any = differ | ends_ | other.ends_;
    if (any == 0) return CompareHeadWords(line_, other.line_);  // sixteen equal head-word bytes: rare
    const int at = std::countr_zero(any);
    const bool aEnds = (ends_ >> at & 1u) != 0;
    const bool bEnds = (other.ends_ >> at & 1u) != 0;
    if (aEnds || bEnds) return aEnds == bEnds ? 0 : aEnds ? -1 : 1;
    const auto i = static_cast<size_t>(at);
    return static_cast<uint8_t>(line_[i]) < static_cast<uint8_t>(other.line_[i]) ? -1 : 1;
  }
#else
  explicit PaddedHead(std::string_view line) : line_(line) {}
  int Compare(const PaddedHead& other) const { return CompareHeadWords(line_, other.line_); }
#endif

 private:
  std::string_view line_;
#if defined(__SSE2__)
  __m128i bytes_;
  unsigned ends_ = 0;
#endif
};

// Outcome of comparing a typed text with a line: order < 0 when the text is
// smaller, > 0 when greater; exact when equal and the line's leading run up to a
// space or tab is as long as the text's first word.
struct Outcome {
  int order = 0;
  bool exact = false;
};

Outcome Compare(std::string_view word, std::string_view line) {
  const size_t w = word.size();
  const size_t m = std::min(w, line.size() + 1);
  for (size_t i = 0; i < m; ++i) {
    const auto a = static_cast<uint8_t>(word[i]);
    const auto b = i < line.size() ? static_cast<uint8_t>(line[i]) : uint8_t{0};
    if (a != b) return Outcome{a < b ? -1 : 1, false};
  }
  // The run up to a space or tab, by hand: find_first_of asks memchr about each byte.
  size_t run = 0;
  while (run < line.size() && line[run] != ' ' && line[run] != '\t') ++run;
  return Outcome{0, run == w};
}

// Binary search over count lines, then stepping back over lines the text is
// smaller than or a prefix of. Returns the entry reached; *last is its outcome.
// line(i) yields the stored line i.
template <typename LineAt>
int SearchLines(std::string_view word, int count, LineAt line, Outcome* last) {
  int lo = 0;
  int hi = count - 1;
  int at = 0;
  Outcome o{};
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    o = Compare(word, line(mid));
    at = mid;
    if (o.exact) break;
    if (o.order <= 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  while (at > 0 && (o.order < 0 || (o.order == 0 && !o.exact))) {
    --at;
    o = Compare(word, line(at));
  }
  *last = o;
  return at;
}

// The bytes of a 64-byte chunk that are LF, CR, '#' and a digit, as bit masks
// (bit i for byte i).
struct ChunkMasks {
  uint64_t lf = 0;
  uint64_t cr = 0;
  uint64_t hash = 0;
  uint64_t digit = 0;
};

// What the open's walk keeps of a chunk: its LFs, its '#'s and the bytes
// followed by a digit (the next chunk's first byte included).
struct OpenMasks {
  uint64_t lf;
  uint64_t hash;
  uint64_t digitNext;
};

// Digits as one signed comparison: '0'..'9' become 0x76..0x7F, the only bytes
// above 0x75 once 0x46 is added.
constexpr char kDigitShift = 0x46;
constexpr char kDigitAbove = 0x75;

// The operations the walks through the file's chunks are written in, for a
// processor with SSE2 only: the masks sixteen bytes at a time, and a count of
// bits in software (the library's call costs more than this).
struct BaselineIsa {
  static ChunkMasks Masks(const char* p) {
    ChunkMasks m;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const auto load = [p](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)); };
    const auto bits = [](__m128i e) { return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(e))); };
    const auto digits = [&](__m128i v) {
      const __m128i d = _mm_sub_epi8(v, zero);
      return _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
    };
    const __m128i v0 = load(0), v1 = load(1), v2 = load(2), v3 = load(3);
    m.lf = bits(_mm_cmpeq_epi8(v0, lf)) | bits(_mm_cmpeq_epi8(v1, lf)) << 16 | bits(_mm_cmpeq_epi8(v2, lf)) << 32 |
           bits(_mm_cmpeq_epi8(v3, lf)) << 48;
    m.cr = bits(_mm_cmpeq_epi8(v0, cr)) | bits(_mm_cmpeq_epi8(v1, cr)) << 16 | bits(_mm_cmpeq_epi8(v2, cr)) << 32 |
           bits(_mm_cmpeq_epi8(v3, cr)) << 48;
    m.hash = bits(_mm_cmpeq_epi8(v0, hash)) | bits(_mm_cmpeq_epi8(v1, hash)) << 16 |
             bits(_mm_cmpeq_epi8(v2, hash)) << 32 | bits(_mm_cmpeq_epi8(v3, hash)) << 48;
    m.digit = bits(digits(v0)) | bits(digits(v1)) << 16 | bits(digits(v2)) << 32 | bits(digits(v3)) << 48;
#else
    for (int i = 0; i < 64; ++i) {
      const uint64_t bit = uint64_t{1} << i;
      const char c = p[i];
      if (c == '\n') m.lf |= bit;
      if (c == '\r') m.cr |= bit;
      if (c == '#') m.hash |= bit;
      if (c >= '0' && c <= '9') m.digit |= bit;
    }
#endif
    return m;
  }

  // The LFs that lack their CR, gathered over many chunks (from zero): one test at
  // the end.
#if defined(__SSE2__)
  using Faults = __m128i;
  static bool AnyFault(const Faults& f) { return _mm_movemask_epi8(_mm_cmpeq_epi8(f, _mm_setzero_si128())) != 0xFFFF; }
#else
  using Faults = uint64_t;
  static bool AnyFault(const Faults& f) { return f != 0; }
#endif

  // p[-1] and the 64 bytes past the chunk are read.
  static OpenMasks Open(const char* p, Faults* faults) {
    OpenMasks m{0, 0, 0};
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i shift = _mm_set1_epi8(kDigitShift);
    const __m128i above = _mm_set1_epi8(kDigitAbove);
    __m128i bad = *faults;
    for (int i = 0; i < 4; ++i) {
      const auto load = [p, i](int from) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + from));
      };
      const __m128i v = load(0);
      const __m128i l = _mm_cmpeq_epi8(v, lf);
      bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_cmpeq_epi8(load(-1), cr), l));
      const __m128i h = _mm_cmpeq_epi8(v, hash);
      const __m128i d = _mm_cmpgt_epi8(_mm_add_epi8(load(1), shift), above);
      const auto bits = [i](__m128i e) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(e))) << (16 * i);
      };
      m.lf |= bits(l);
      m.hash |= bits(h);
      m.digitNext |= bits(d);
    }
    *faults = bad;
#else
    uint64_t bad = 0;
    for (int i = 0; i < 64; ++i) {
      const uint64_t bit = uint64_t{1} << i;
      const char c = p[i];
      if (c == '\n') m.lf |= bit;
      if (c == '\n' && p[i - 1] != '\r') bad |= bit;
      if (c == '#') m.hash |= bit;
      if (p[i + 1] >= '0' && p[i + 1] <= '9') m.digitNext |= bit;
    }
    *faults |= bad;
#endif
    return m;
  }
  static uint64_t LfMask(const char* p) { return Masks(p).lf; }

  static int BitCount(uint64_t x) {
    x -= x >> 1 & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + (x >> 2 & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>(x * 0x0101010101010101u >> 56);
  }
  static uint64_t ClearLowest(uint64_t x) { return x & (x - 1); }
};

#if ZELMAR_DICTIONARY_AVX2
// The same for a processor with AVX2, POPCNT and BMI: 32 bytes a load and the
// counting and clearing of bits in one instruction. Its functions are inlined
// only into functions compiled for these instructions (no lambdas, which would
// not be; and not marked always_inline, which the walk's template would refuse).
#define ZELMAR_AVX2_TARGET __attribute__((target("avx2,popcnt,bmi,bmi2")))
struct Avx2Isa {
  ZELMAR_AVX2_TARGET static inline __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  ZELMAR_AVX2_TARGET static inline uint64_t Bits(__m256i lo, __m256i hi) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lo))) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
  }
  using Faults = __m256i;
  // By reference: a vector passed by value between functions of different targets
  // changes the calling convention, which clang refuses.
  ZELMAR_AVX2_TARGET static inline bool AnyFault(const Faults& f) { return _mm256_testz_si256(f, f) == 0; }
  // Digits are looked for one byte on, so that each '#' meets the byte after it in
  // the same lane; so are CRs one byte back, before each LF.
  ZELMAR_AVX2_TARGET static inline OpenMasks Open(const char* p, Faults* faults) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i hash = _mm256_set1_epi8('#');
    const __m256i shift = _mm256_set1_epi8(kDigitShift);
    const __m256i above = _mm256_set1_epi8(kDigitAbove);
    const __m256i lo = Load(p);
    const __m256i hi = Load(p + 32);
    const __m256i lfLo = _mm256_cmpeq_epi8(lo, lf);
    const __m256i lfHi = _mm256_cmpeq_epi8(hi, lf);
    const __m256i lone = _mm256_or_si256(_mm256_andnot_si256(_mm256_cmpeq_epi8(Load(p - 1), cr), lfLo),
                                         _mm256_andnot_si256(_mm256_cmpeq_epi8(Load(p + 31), cr), lfHi));
    *faults = _mm256_or_si256(*faults, lone);
    const __m256i hashLo = _mm256_cmpeq_epi8(lo, hash);
    const __m256i hashHi = _mm256_cmpeq_epi8(hi, hash);
    const __m256i digitLo = _mm256_cmpgt_epi8(_mm256_add_epi8(Load(p + 1), shift), above);
    const __m256i digitHi = _mm256_cmpgt_epi8(_mm256_add_epi8(Load(p + 33), shift), above);
    return OpenMasks{Bits(lfLo, lfHi), Bits(hashLo, hashHi), Bits(digitLo, digitHi)};
  }
  ZELMAR_AVX2_TARGET static inline uint64_t LfMask(const char* p) {
    const __m256i lf = _mm256_set1_epi8('\n');
    return Bits(_mm256_cmpeq_epi8(Load(p), lf), _mm256_cmpeq_epi8(Load(p + 32), lf));
  }
  // A line's first sixteen bytes and the bytes among them that may end its head
  // word: '_', space, tab and '#', and CR, which ends the line where every CR is
  // followed by its LF. Their low four bits differ, so one look-up by those
  // finds them all (a byte with its top bit set finds a zero).
  struct Head {
    __m128i bytes;
    uint32_t ends;
  };
  ZELMAR_AVX2_TARGET static inline Head HeadAt(const char* line) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const __m128i ends = _mm_setr_epi8(' ', 0, 0, '#', 0, 0, 0, 0, 0, '\t', 0, 0, 0, '\r', 0, '_');
    return Head{v, static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_shuffle_epi8(ends, v))))};
  }
  ZELMAR_AVX2_TARGET static inline uint32_t SameBytes(const Head& a, const Head& b) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a.bytes, b.bytes)));
  }
  ZELMAR_AVX2_TARGET static inline int BitCount(uint64_t x) {
    return static_cast<int>(_mm_popcnt_u64(x));
  }
  ZELMAR_AVX2_TARGET static inline uint64_t ClearLowest(uint64_t x) {
    return _blsr_u64(x);
  }
};
#endif

}  // namespace

char LowerCase1251(char c) {
  const auto u = static_cast<uint8_t>(c);
  return u >= 0xC0 && u <= 0xDF ? static_cast<char>(u + 32) : c;
}

char UpperCase1251(char c) {
  const auto u = static_cast<uint8_t>(c);
  return u >= 0xE0 ? static_cast<char>(u - 32) : c;
}

int CompareHeadWords(std::string_view a, std::string_view b) {
  // One walk up to the first byte where the lines differ or a head word ends:
  // consecutive lines share most of their beginning.
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i] && !IsHeadWordEnd(a[i])) ++i;
  const bool aEnds = i == a.size() || IsHeadWordEnd(a[i]);
  const bool bEnds = i == b.size() || IsHeadWordEnd(b[i]);
  if (aEnds || bEnds) return aEnds == bEnds ? 0 : aEnds ? -1 : 1;
  return static_cast<uint8_t>(a[i]) < static_cast<uint8_t>(b[i]) ? -1 : 1;
}

int CompareHeadWordsPadded(std::string_view a, std::string_view b) {
  return PaddedHead(a).Compare(PaddedHead(b));
}

std::string_view DictionaryHeadWordOf(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && !IsHeadWordEnd(line[end])) ++end;
  return line.substr(0, end);
}

bool EncodeDictionary(std::vector<DictionaryEntry> lines, std::string* bytes, std::string* error) {
  std::sort(lines.begin(), lines.end(),
            [](const DictionaryEntry& a, const DictionaryEntry& b) { return a.headWord < b.headWord; });
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const DictionaryEntry& e = lines[i];
    const std::string name = "word.d2: the head word \"" + e.headWord + "\"";
    if (e.headWord.empty()) return FormatError(error, "word.d2: an empty head word");
    if (i > 0 && lines[i - 1].headWord == e.headWord) return FormatError(error, name + " is given twice");
    for (char c : e.headWord) {
      if (static_cast<uint8_t>(c) <= '#' || c == '_') return FormatError(error, name + " holds a separator");
    }
    if (e.note.find_first_of("#\r\n") != std::string::npos) {
      return FormatError(error, name + " has a note with '#', CR or LF");
    }
    std::string line = e.headWord;
    if (!e.note.empty()) line += " " + e.note;
    line += '#';
    for (size_t k = 0; k < e.keys.size(); ++k) {
      if (e.keys[k] < 0) return FormatError(error, name + " lists a negative key");
      if (k > 0) line += ' ';
      line += std::to_string(e.keys[k]);
    }
    if (line.size() > kMaxDictionaryLine) {
      return FormatError(error, name + " makes a line of " + std::to_string(line.size()) + " characters, at most " +
                                    std::to_string(kMaxDictionaryLine));
    }
    out += line;
    out += "\r\n";
  }
  *bytes = std::move(out);
  return true;
}

DictionaryScanLevel BestDictionaryScanLevel() {
#if ZELMAR_DICTIONARY_AVX2
  return HasAvx2Set() ? DictionaryScanLevel::kAvx2 : DictionaryScanLevel::kBaseline;
#else
  return DictionaryScanLevel::kBaseline;
#endif
}

DictionaryFile::DictionaryFile(DictionaryScanLevel level) : level_(std::min(level, BestDictionaryScanLevel())) {}

// The open's walk through the file, 64 bytes at a time, as bit masks of its LF,
// CR, '#' and digit bytes: the form of every line is checked and the lines are
// counted without a step per line. Nearly every chunk holds only lines that are
// no index line's neighbours: a tight loop (Fast) takes those, with what it
// carries from chunk to chunk in registers. A chunk without an LF, the chunk
// after one, and the chunks from where an index line starts to where it ends go
// one at a time through Careful, which keeps what a chunk needs of the ones
// before here.
struct DictionaryFile::Scan {
  static constexpr size_t kChunk = 64;
  static constexpr long kMaxGap = static_cast<long>(kMaxDictionaryLine) + 2;  // LF to LF

  // Line 0 starts block 0 (the entry goes again when the file is empty).
  std::vector<IndexEntry> index{IndexEntry{0, 0, 0}};
  std::string indexText;
  // What a chunk needs of the ones before.
  struct Carry {
    // The last LF seen: its chunk's LFs and offset (lastLfs 0 after a chunk
    // without one), its file offset when that was not the chunk before.
    uint64_t lastLfs = 0;
    long lastLfsBase = 0;
    long lastLf = -1;
    int64_t nextIndexLf = kDictionaryBlockLines - 1;  // the LF that ends the line before the next index line
    long pending = 0;         // file offset of an index line whose text is not copied yet, or -1
    uint64_t startCarry = 1;  // a line started before this chunk still waits for its first '#'
    int64_t count = 0;
    int64_t keyed = 0;
  };
  Carry carry;
  bool bad = false;

  // Looks at the chunks of buffer (file offset bufferOffset) from `from` to
  // `whole`. buffer[-1] is the byte before (0 before the file's first) and the
  // 64 bytes past whole are readable: the file's next bytes, or zeros past its
  // end, where the last chunk may be short. Returns where it stopped: whole (or
  // past it, after a short last chunk), or a chunk found bad (bad is set).
  size_t Chunks(DictionaryScanLevel level, const char* buffer, long bufferOffset, size_t from, size_t whole) {
    size_t at = from;
    while (at < whole && !bad) {
      if (carry.pending < 0 && carry.lastLfs != 0) {
        at = Fast(level, buffer, bufferOffset, at, whole);
        if (at >= whole || bad) break;
      }
      at = Careful(level, buffer, bufferOffset, at, whole);
    }
    return at;
  }

  // From `from` up to the first chunk it cannot take, which it returns (or whole).
  size_t Fast(DictionaryScanLevel level, const char* buffer, long bufferOffset, size_t from, size_t whole) {
#if ZELMAR_DICTIONARY_AVX2
    if (level == DictionaryScanLevel::kAvx2) return FastAvx2(buffer, bufferOffset, from, whole);
#endif
    (void)level;
    return FastOf<BaselineIsa>(buffer, bufferOffset, from, whole);
  }
#if ZELMAR_DICTIONARY_AVX2
  ZELMAR_AVX2_TARGET size_t FastAvx2(const char* buffer, long bufferOffset, size_t from, size_t whole) {
    return FastOf<Avx2Isa>(buffer, bufferOffset, from, whole);
  }
#endif
  // One body for both levels: inlined into the function of each, so that it is
  // compiled for that one's instructions.
  template <typename Isa>
  __attribute__((always_inline)) inline size_t FastOf(const char* buffer, long bufferOffset, size_t from,
                                                      size_t whole);
  // The chunk at `at` and those after it, until Fast can go on (or whole).
  size_t Careful(DictionaryScanLevel level, const char* buffer, long bufferOffset, size_t at, size_t whole) {
#if ZELMAR_DICTIONARY_AVX2
    if (level == DictionaryScanLevel::kAvx2) return CarefulAvx2(buffer, bufferOffset, at, whole);
#endif
    (void)level;
    return CarefulBaseline(buffer, bufferOffset, at, whole);
  }
  __attribute__((noinline)) size_t CarefulBaseline(const char* buffer, long bufferOffset, size_t at, size_t whole) {
    return CarefulOf<BaselineIsa>(buffer, bufferOffset, at, whole);
  }
#if ZELMAR_DICTIONARY_AVX2
  __attribute__((noinline)) ZELMAR_AVX2_TARGET size_t CarefulAvx2(const char* buffer, long bufferOffset, size_t at,
                                                                  size_t whole) {
    return CarefulOf<Avx2Isa>(buffer, bufferOffset, at, whole);
  }
#endif
  template <typename Isa>
  __attribute__((always_inline)) inline size_t CarefulOf(const char* buffer, long bufferOffset, size_t at,
                                                         size_t whole);
  // False when the chunk is bad.
  template <typename Isa>
  __attribute__((always_inline)) inline bool CarefulChunk(const char* buffer, long bufferOffset, size_t at);

  // Splits the bytes of a block, which have 64 readable bytes past size (zeros),
  // into exactly `lines` lines, each ending in CR LF and at most 125 characters
  // before it, that ascend by head word; false when they are not so.
  static bool Split(DictionaryScanLevel level, const char* data, size_t size, size_t lines, std::string_view* out) {
#if ZELMAR_DICTIONARY_AVX2
    if (level == DictionaryScanLevel::kAvx2) return SplitAvx2(data, size, lines, out);
#endif
    (void)level;
    return SplitBaseline(data, size, lines, out);
  }
  // A line at a time, each one's order by PaddedHead.
  __attribute__((noinline)) static bool SplitBaseline(const char* data, size_t size, size_t lines,
                                                      std::string_view* out);
#if ZELMAR_DICTIONARY_AVX2
  // Takes a CR for the end of a head word, which holds when each CR of the block
  // is the one before an LF; a block where that fails, or where the order seems
  // to, is split again by SplitBaseline, which decides.
  ZELMAR_AVX2_TARGET static bool SplitAvx2(const char* data, size_t size, size_t lines, std::string_view* out);
#endif
};

template <typename Isa>
__attribute__((always_inline)) inline size_t DictionaryFile::Scan::FastOf(const char* buffer, long bufferOffset,
                                                                          size_t from, size_t whole) {
  const char* const first = buffer + from;
  const char* const end = buffer + whole;
  const char* p = first;
  // The LFs still to come before the one that ends the line before the next index
  // line (the chunk that holds that one goes to Careful).
  auto gap = static_cast<uint64_t>(carry.nextIndexLf - carry.count);
  uint64_t startCarry = carry.startCarry;
  uint64_t keyed = 0;
  typename Isa::Faults faults{};  // zero
  for (; p < end; p += kChunk) {
    const OpenMasks m = Isa::Open(p, &faults);
    const auto lfs = static_cast<uint64_t>(Isa::BitCount(m.lf));
    // No LF (lfs - 1 wraps), or the next index line starts here.
    if (lfs - 1 >= gap) break;
    gap -= lfs;
    // The first '#' of each line: taking each line start (and a line that waits
    // since the chunk before) from the mask of the '#' and LF bytes clears the
    // first of them at or after it, and borrows from past the chunk when there is
    // none. A line is keyed when that is a '#' followed by a digit.
    uint64_t cleared;
    const bool waits = __builtin_sub_overflow(m.lf | m.hash, (m.lf << 1) + startCarry, &cleared);
    keyed += static_cast<uint64_t>(Isa::BitCount(m.hash & m.digitNext & ~cleared));
    startCarry = (m.lf >> 63) + (waits ? 1u : 0u);  // an LF last, or a line without its '#' yet
  }
  // The chunks looked at so far have their LFs' CRs: Careful relies on it.
  if (Isa::AnyFault(faults)) {
    bad = true;
    return static_cast<size_t>(p - buffer);
  }
  carry.count = carry.nextIndexLf - static_cast<int64_t>(gap);
  carry.keyed += static_cast<int64_t>(keyed);
  carry.startCarry = startCarry;
  if (p != first) {  // every chunk taken had an LF
    carry.lastLfs = Isa::LfMask(p - kChunk);
    carry.lastLfsBase = bufferOffset + static_cast<long>(p - kChunk - buffer);
  }
  return static_cast<size_t>(p - buffer);
}

template <typename Isa>
__attribute__((always_inline)) inline size_t DictionaryFile::Scan::CarefulOf(const char* buffer, long bufferOffset,
                                                                             size_t at, size_t whole) {
  for (;;) {
    if (!CarefulChunk<Isa>(buffer, bufferOffset, at)) {
      bad = true;
      return at;
    }
    at += kChunk;
    if (at >= whole || (carry.pending < 0 && carry.lastLfs != 0)) return at;
  }
}

template <typename Isa>
__attribute__((always_inline)) inline bool DictionaryFile::Scan::CarefulChunk(const char* buffer, long bufferOffset,
                                                                              size_t at) {
  Carry& c = carry;
  const long base = bufferOffset + static_cast<long>(at);
  typename Isa::Faults faults{};
  const OpenMasks m = Isa::Open(buffer + at, &faults);
  // Every LF has its CR (which also refuses an empty line).
  if (Isa::AnyFault(faults)) return false;
  // The first '#' of each line, as Fast finds it.
  uint64_t cleared;
  const bool waits = __builtin_sub_overflow(m.lf | m.hash, (m.lf << 1) + c.startCarry, &cleared);
  c.keyed += Isa::BitCount(m.hash & m.digitNext & ~cleared);
  c.startCarry = (m.lf >> 63) + (waits ? 1u : 0u);
  if (m.lf == 0) {
    // A line already longer than allowed, whatever follows (a last chunk without
    // an LF ends a file cut short).
    if (c.lastLfs != 0) c.lastLf = c.lastLfsBase + 63 - std::countl_zero(c.lastLfs);
    c.lastLfs = 0;
    return base + static_cast<long>(kChunk) - 1 - c.lastLf < kMaxGap;
  }
  // Two LFs in this chunk or in neighbouring ones are closer than a line may
  // be long: only after a chunk without one is the distance looked at.
  if (c.lastLfs == 0 && base + std::countr_zero(m.lf) - c.lastLf > kMaxGap) return false;
  if (c.pending >= 0) {
    // The index line's text ends at the first LF at or past its start.
    const uint64_t past = c.pending > base ? m.lf & (~uint64_t{0} << (c.pending - base)) : m.lf;
    if (past != 0) {
      const long end = base + std::countr_zero(past) - 1;  // its CR
      indexText.append(buffer + (c.pending - bufferOffset), static_cast<size_t>(end - c.pending));
      index.back().textLength = static_cast<uint32_t>(end - c.pending);
      c.pending = -1;
    }
  }
  const int lfs = Isa::BitCount(m.lf);
  // Lines 100, 200, ... start the blocks after line 0: line k starts after LF
  // k - 1 (LFs counted from 0).
  for (; c.nextIndexLf < c.count + lfs; c.nextIndexLf += kDictionaryBlockLines) {
    uint64_t lf = m.lf;  // down to the LF wanted as its lowest
    for (int64_t k = c.nextIndexLf - c.count; k > 0; --k) lf = Isa::ClearLowest(lf);
    const int bit = std::countr_zero(lf);
    const long start = base + bit + 1;
    // The line before, the last of the block before: after the LF before its own.
    const uint64_t earlier = m.lf & ((uint64_t{1} << bit) - 1);
    const long before = earlier != 0   ? base + 63 - std::countl_zero(earlier) + 1
                        : c.lastLfs != 0 ? c.lastLfsBase + 63 - std::countl_zero(c.lastLfs) + 1
                                       : c.lastLf + 1;
    const auto beforeLength = static_cast<uint32_t>(start - 2 - before);  // without CR LF
    const auto beforeStart = static_cast<uint32_t>(indexText.size());
    indexText.append(buffer + (before - bufferOffset), beforeLength);
    index.push_back(IndexEntry{static_cast<uint32_t>(indexText.size()), 0, start, beforeStart, beforeLength});
    c.pending = start;
    // The line may end in this chunk too.
    const uint64_t past = start - base < 64 ? m.lf & (~uint64_t{0} << (start - base)) : 0;
    if (past != 0) {
      const long end = base + std::countr_zero(past) - 1;
      indexText.append(buffer + (start - bufferOffset), static_cast<size_t>(end - start));
      index.back().textLength = static_cast<uint32_t>(end - start);
      c.pending = -1;
    }
  }
  c.count += lfs;
  c.lastLfs = m.lf;
  c.lastLfsBase = base;
  return true;
}

bool DictionaryFile::Scan::SplitBaseline(const char* data, size_t size, size_t lines, std::string_view* out) {
  using Isa = BaselineIsa;
  size_t k = 0;
  size_t start = 0;  // of the line that the next LF ends
  uint64_t crCarry = 0;
  PaddedHead previous{std::string_view(data, 0)};
  for (size_t at = 0; at < size; at += kChunk) {
    ChunkMasks m = Isa::Masks(data + at);
    if (size - at < kChunk) {
      const uint64_t valid = (uint64_t{1} << (size - at)) - 1;
      m.lf &= valid;
      m.cr &= valid;
    }
    // Every LF has its CR, which also refuses an empty line.
    if ((m.lf & ~((m.cr << 1) | crCarry)) != 0) return false;
    crCarry = m.cr >> 63;
    for (uint64_t lf = m.lf; lf != 0; lf = Isa::ClearLowest(lf)) {
      const size_t end = at + static_cast<size_t>(std::countr_zero(lf));
      if (k == lines || end - start > kMaxDictionaryLine + 1) return false;
      const std::string_view line(data + start, end - start - 1);
      const PaddedHead head(line);
      if (k > 0 && head.Compare(previous) < 0) return false;
      previous = head;
      out[k++] = line;
      start = end + 1;
    }
  }
  return k == lines && start == size;
}

#if ZELMAR_DICTIONARY_AVX2
bool DictionaryFile::Scan::SplitAvx2(const char* data, size_t size, size_t lines, std::string_view* out) {
  using Isa = Avx2Isa;
  const char* const end = data + size;
  std::string_view* line = out;
  std::string_view* const last = out + lines;
  // An LF that starts the block has no CR; the others are matched with theirs
  // below.
  if (size > 0 && data[0] == '\n') return false;
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i crs = _mm256_set1_epi8('\r');
  // Bytes where a CR and the next byte being an LF disagree: a CR inside a line,
  // or an LF without its CR.
  __m256i odd = _mm256_setzero_si256();
  const char* start = data;  // of the line that the next LF ends
  // The head before the first line is an empty one, which no line is below.
  Avx2Isa::Head previous{_mm_setzero_si128(), 1u};
  const char* previousStart = data;
  for (const char* p = data; p < end; p += kChunk) {
    const __m256i lo = Isa::Load(p);
    const __m256i hi = Isa::Load(p + 32);
    const __m256i lfLo = _mm256_cmpeq_epi8(lo, lfs);
    const __m256i lfHi = _mm256_cmpeq_epi8(hi, lfs);
    odd = _mm256_or_si256(odd, _mm256_or_si256(_mm256_xor_si256(_mm256_cmpeq_epi8(lo, crs),
                                                                _mm256_cmpeq_epi8(Isa::Load(p + 1), lfs)),
                                               _mm256_xor_si256(_mm256_cmpeq_epi8(hi, crs),
                                                                _mm256_cmpeq_epi8(Isa::Load(p + 33), lfs))));
    uint64_t lf = Isa::Bits(lfLo, lfHi);
    if (lf == 0) {
      // The line goes on past this chunk. Two LFs in neighbouring chunks are
      // close enough; a line around a chunk without one ends early in the next
      // or is too long.
      if (end - p <= static_cast<long>(kChunk)) return false;
      const uint64_t next = Isa::LfMask(p + kChunk);
      if (p + kChunk + std::countr_zero(next) - start > static_cast<long>(kMaxDictionaryLine) + 1) return false;
      continue;
    }
    if (Isa::BitCount(lf) > last - line) return false;
    do {
      const char* const lineEnd = p + std::countr_zero(lf);  // its LF
      const Avx2Isa::Head head = Isa::HeadAt(start);
      // As PaddedHead::Compare: the lowest of the bytes where the two differ or a
      // head word ends decides.
      const uint32_t same = Isa::SameBytes(head, previous);
      const uint32_t ends = head.ends | previous.ends;
      const auto at = static_cast<int>(_tzcnt_u32(~same | ends));  // 16 past the bytes looked at
      bool below;
      if (at >= 16) {
        // Sixteen equal head-word bytes: rare. The lines are whole when no LF
        // lacked its CR.
        const auto length = static_cast<size_t>(lineEnd - start) - 1;
        if (length > kMaxDictionaryLine || line[-1].size() > kMaxDictionaryLine) {
          return SplitBaseline(data, size, lines, out);
        }
        below = CompareHeadWords(std::string_view(start, length), line[-1]) < 0;
      } else if ((ends >> at & 1u) != 0) {
        below = (previous.ends >> at & 1u) == 0;
      } else {
        below = static_cast<uint8_t>(start[at]) < static_cast<uint8_t>(previousStart[at]);
      }
      if (below) return SplitBaseline(data, size, lines, out);
      *line++ = std::string_view(start, static_cast<size_t>(lineEnd - start) - 1);
      previous = head;
      previousStart = start;
      start = lineEnd + 1;
      lf = Isa::ClearLowest(lf);
    } while (lf != 0);
  }
  if (line != last || start != end) return false;
  return !Isa::AnyFault(odd) || SplitBaseline(data, size, lines, out);
}
#endif

bool DictionaryFile::Open(const char* path) {
  Close();
  std::int64_t fileLength = 0;
  std::FILE* file = OpenDatabaseFile(path, kMaxDictionaryFileBytes, &fileLength);
  if (file == nullptr) return false;
  // The file is read in pieces and walked through 64 bytes at a time (Scan). Only
  // the index keeps anything of the file. Chunks start at file offsets that are
  // multiples of 64; the bytes from the chunk that holds the start of an index
  // line not yet copied are carried over to the next piece. The walk looks one
  // byte back for an LF's CR (before the file's first, at buffer[-1], a zero; the
  // walk of a later piece starts two chunks in), and one on for the digit after a
  // '#': a piece is looked at up to its last chunk that a byte read follows.
  constexpr size_t kChunk = Scan::kChunk;
  // Small enough to come from the heap and be taken again by what is allocated
  // after it: a larger piece saves a few reads but costs a fresh page per 4 KiB.
  constexpr size_t kPiece = size_t{1} << 15;
  // Not zeroed: all is read into.
  const std::unique_ptr<char[]> bufferBytes(new char[kChunk + kPiece + 4 * kChunk]);
  const std::span<char> buffer(bufferBytes.get() + kChunk, kPiece + 4 * kChunk);
  buffer.data()[-1] = 0;  // before the file's first byte: no CR
  Scan scan;
  // The index keeps two lines of every hundred, under a fiftieth of the file:
  // room for that at once, not by doubling to up to twice as much.
  scan.indexText.reserve(static_cast<size_t>(fileLength) / 48);
  long bufferOffset = 0;  // file offset of buffer[0], a multiple of 64
  size_t held = 0;        // bytes in the buffer
  size_t scanFrom = 0;    // the first of them not looked at yet
  bool ok = true;
  for (bool atEnd = false; ok && !scan.bad && !atEnd;) {
    const size_t want = buffer.size() - held - kChunk;  // room for a zeroed last chunk
    const size_t got = std::fread(buffer.data() + held, 1, want, file);
    if (got < want) {
      if (std::ferror(file) != 0) {
        ok = false;
        break;
      }
      atEnd = true;
    }
    held += got;
    // The bytes to look at now: all at the end, else whole chunks with a byte after.
    const size_t whole = atEnd ? held : (held - 1) / kChunk * kChunk;
    std::memset(buffer.data() + held, 0, kChunk);  // past the end: no byte of interest
    const size_t at = scan.Chunks(level_, buffer.data(), bufferOffset, scanFrom, whole);
    if (scan.bad || atEnd) break;
    // Keep the chunks from the one that holds the pending index line's start, and
    // two more than a line before the next: a block's last line may start there.
    size_t keep = at >= 2 * kChunk ? at - 2 * kChunk : 0;
    const long pending = scan.carry.pending;
    if (pending >= 0) keep = std::min(keep, static_cast<size_t>(pending - bufferOffset) / kChunk * kChunk);
    std::memmove(buffer.data(), buffer.data() + keep, held - keep);
    bufferOffset += static_cast<long>(keep);
    held -= keep;
    scanFrom = at - keep;
  }
  bool badContents = scan.bad;
  std::vector<IndexEntry>& index = scan.index;
  const std::string& indexText = scan.indexText;
  const long end = bufferOffset + static_cast<long>(held);
  long lastLf = scan.carry.lastLf;
  if (scan.carry.lastLfs != 0) lastLf = scan.carry.lastLfsBase + 63 - std::countl_zero(scan.carry.lastLfs);
  // A last line without its LF is a file cut short.
  if (ok && !badContents && lastLf != end - 1) badContents = true;
  // Line 0 always has an index entry; an index line that would start at the end
  // of the file is none.
  if (!index.empty() && index.back().offset == end) index.pop_back();
  // The binary search over the index needs its lines in order; the lines of a
  // block are checked when it is read.
  for (size_t i = 1; ok && !badContents && i < index.size(); ++i) {
    const std::string_view firstBefore(indexText.data() + index[i - 1].textStart, index[i - 1].textLength);
    const std::string_view lastBefore(indexText.data() + index[i].beforeStart, index[i].beforeLength);
    const std::string_view first(indexText.data() + index[i].textStart, index[i].textLength);
    if (CompareHeadWords(lastBefore, firstBefore) < 0 || CompareHeadWords(first, lastBefore) < 0) badContents = true;
  }
  if (badContents) {
    ok = false;
    errno = 0;  // the contents, not the system, failed
  }
  if (!ok) {
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    return false;
  }
  file_ = file;
  length_ = end;
  lineCount_ = static_cast<int>(scan.carry.count);
  keyedLines_ = static_cast<int>(scan.carry.keyed);
  index_ = std::move(scan.index);
  indexText_ = std::move(scan.indexText);
  cachedBlock_ = -1;
  return true;
}

void DictionaryFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  length_ = 0;
  lineCount_ = 0;
  keyedLines_ = 0;
  index_.clear();
  indexText_.clear();
  failedReads_ = 0;
  cachedBlock_ = -1;
  cacheLines_ = 0;
  blockBytes_.clear();
}

bool DictionaryFile::LoadBlock(int block) {
  if (block == cachedBlock_) return true;
  if (file_ == nullptr || block < 0 || block >= static_cast<int>(index_.size())) return false;
  cachedBlock_ = -1;
  cacheLines_ = 0;
  if (ReadBlock(block)) {
    cachedBlock_ = block;
    return true;
  }
  cacheLines_ = 0;
  ++failedReads_;
  return false;
}

bool DictionaryFile::ReadBlock(int block) {
  const size_t b = static_cast<size_t>(block);
  const long start = index_[b].offset;
  const long end = b + 1 < index_.size() ? index_[b + 1].offset : length_;
  const size_t lines = static_cast<size_t>(std::min(kDictionaryBlockLines, lineCount_ - block * kDictionaryBlockLines));
  const size_t size = static_cast<size_t>(end - start);
  // The bytes of the block before are written over, so that a block read after
  // another reuses their memory (a search in long verses reads many). The padding
  // lets the split load 64 bytes from any chunk and the order check sixteen from
  // any line start.
  constexpr size_t kPadding = Scan::kChunk;
  static_assert(kPadding >= kHeadWordPadding);
  std::string& bytes = blockBytes_;
  bytes.resize(size + kPadding);
  // One read at the block's offset: no seek, nor a copy through the stream's buffer.
  if (ReadAt(::fileno(file_), bytes.data(), size, start) != static_cast<long long>(size)) return false;
  std::memset(bytes.data() + size, 0, kPadding);
  // The lines must be as the open saw them (CR LF, length, the first and the last
  // the index's copies, which the open found in order with the blocks around)
  // and ascend.
  if (lines == 0 || !Scan::Split(level_, bytes.data(), size, lines, cache_)) return false;
  if (cache_[0] != IndexLine(b)) return false;
  if (b + 1 < index_.size() && cache_[lines - 1] != LineBefore(b + 1)) return false;
  cacheLines_ = lines;
  return true;
}

std::optional<std::string_view> DictionaryFile::StoredLine(int n) {
  if (n < 0 || n >= lineCount_) return std::nullopt;
  if (!LoadBlock(n / kDictionaryBlockLines)) return std::nullopt;
  const size_t i = static_cast<size_t>(n % kDictionaryBlockLines);
  if (i >= cacheLines_) return std::nullopt;
  return cache_[i];
}

std::optional<std::string> DictionaryFile::Line(int n) {
  const std::optional<std::string_view> line = StoredLine(n);
  if (!line) return std::nullopt;
  std::string display(line->substr(0, line->find('#')));
  const size_t underscore = display.find('_');
  if (underscore != std::string::npos) display[underscore] = ' ';
  return display;
}

std::optional<std::string> DictionaryFile::HeadWord(int n) {
  const std::optional<std::string_view> line = StoredLine(n);
  if (!line) return std::nullopt;
  std::string head(DictionaryHeadWordOf(*line));
  for (char& c : head) c = UpperCase1251(c);
  return head;
}

bool DictionaryFile::LineHasEntries(int n) {
  const std::optional<std::string_view> line = StoredLine(n);
  if (!line) return false;
  const size_t hash = line->find('#');
  if (hash == std::string_view::npos) return false;
  return line->find_first_of("0123456789", hash + 1) != std::string_view::npos;
}

bool DictionaryFile::LineKeys(int n, std::vector<int32_t>* keys) {
  const std::optional<std::string_view> line = StoredLine(n);
  if (!line) return false;
  const size_t hash = line->find('#');
  if (hash == std::string_view::npos) return true;
  // Numbers one after another, each after optional white space and a sign, until
  // one fails to read (as strtoll reads them, in place): a negative number or
  // one past INT32_MAX is skipped.
  const std::string_view tail = line->substr(hash + 1);
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  for (;;) {
    while (i < tail.size() && isSpace(tail[i])) ++i;
    size_t j = i;
    const bool negative = j < tail.size() && tail[j] == '-';
    if (j < tail.size() && (tail[j] == '-' || tail[j] == '+')) ++j;
    if (j == tail.size() || !isDigit(tail[j])) break;
    uint64_t v = 0;
    for (; j < tail.size() && isDigit(tail[j]); ++j) {
      if (v <= INT32_MAX) v = v * 10 + static_cast<uint64_t>(tail[j] - '0');
    }
    if (v <= INT32_MAX && (!negative || v == 0)) keys->push_back(static_cast<int32_t>(v));
    i = j;
  }
  return true;
}

int DictionaryFile::Find(std::string_view text) {
  if (lineCount_ == 0) return 0;
  std::string word(text.substr(0, text.find_first_of(std::string_view(" \t\0", 3))));
  for (char& c : word) c = LowerCase1251(c);
  Outcome o;
  const int block = SearchLines(
      word, static_cast<int>(index_.size()), [this](int i) { return IndexLine(static_cast<size_t>(i)); }, &o);
  if (!LoadBlock(block)) return -1;
  const int i = SearchLines(
      word, static_cast<int>(cacheLines_), [this](int k) { return cache_[static_cast<size_t>(k)]; }, &o);
  int result = block * kDictionaryBlockLines + i;
  if (o.order > 0 && result < lineCount_ - 1) ++result;
  return result;
}

}  // namespace zelmar

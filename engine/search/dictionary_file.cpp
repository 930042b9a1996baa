#include "engine/search/dictionary_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/base/file_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
  const size_t run = line.find_first_of(" \t");
  return Outcome{0, (run == std::string_view::npos ? line.size() : run) == w};
}

// Binary search over count lines, then stepping back over lines the text is
// smaller than or a prefix of. Returns the entry reached; *last is its outcome.
// line(i) yields the stored line i, or null when it cannot be read.
template <typename LineAt>
int SearchLines(std::string_view word, int count, LineAt line, Outcome* last, bool* failed) {
  int lo = 0;
  int hi = count - 1;
  int at = 0;
  Outcome o{};
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string* s = line(mid);
    if (s == nullptr) return *failed = true, 0;
    o = Compare(word, *s);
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
    const std::string* s = line(at);
    if (s == nullptr) return *failed = true, 0;
    o = Compare(word, *s);
  }
  *last = o;
  return at;
}

// The first c in data[from, to), or to. Lines are short, so a call of memchr per
// line costs more than the search: sixteen bytes are looked at a time instead,
// which needs kHeadWordPadding readable bytes past to.
size_t FindByte(const char* data, size_t from, size_t to, char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (size_t at = from; at < to; at += 16) {
    unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), wanted)));
    if (to - at < 16) m &= (1u << (to - at)) - 1;
    if (m != 0) return at + static_cast<size_t>(std::countr_zero(m));
  }
  return to;
#else
  const auto* p = static_cast<const char*>(std::memchr(data + from, c, to - from));
  return p == nullptr ? to : static_cast<size_t>(p - data);
#endif
}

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
#if defined(__SSE2__)
  // Sixteen bytes of each at once: where they differ, where a head word ends and
  // where a line ends, as bit masks; the lowest bit of any decides.
  const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
  const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data()));
  const auto ends = [](__m128i v) {
    const __m128i e = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8(' '))),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('#'))));
    return static_cast<unsigned>(_mm_movemask_epi8(e));
  };
  const unsigned pastA = a.size() < 16 ? ~0u << a.size() : 0u;
  const unsigned pastB = b.size() < 16 ? ~0u << b.size() : 0u;
  const unsigned endA = (ends(va) | pastA) & 0xFFFFu;
  const unsigned endB = (ends(vb) | pastB) & 0xFFFFu;
  const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(va, vb))) & 0xFFFFu;
  const unsigned any = differ | endA | endB;
  if (any == 0) return CompareHeadWords(a, b);  // sixteen equal head-word bytes: rare
  const int at = std::countr_zero(any);
  const bool aEnds = (endA >> at & 1u) != 0;
  const bool bEnds = (endB >> at & 1u) != 0;
  if (aEnds || bEnds) return aEnds == bEnds ? 0 : aEnds ? -1 : 1;
  return static_cast<uint8_t>(a[static_cast<size_t>(at)]) < static_cast<uint8_t>(b[static_cast<size_t>(at)]) ? -1 : 1;
#else
  return CompareHeadWords(a, b);
#endif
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

bool DictionaryFile::Open(const char* path) {
  Close();
  int64_t length = 0;
  std::FILE* file = OpenDatabaseFile(path, kMaxDictionaryFileBytes, &length);
  if (file == nullptr) return false;
  // The file is read in pieces and scanned for its line ends; only the index keeps
  // anything of it. A line, LF included, fits kMaxLineBytes, so a piece holds every
  // line whole once the unfinished end of the one before is carried over.
  constexpr size_t kMaxLineBytes = kMaxDictionaryLine + 2;
  constexpr size_t kPiece = size_t{1} << 16;
  // Reads fill kPiece bytes; the padding lets the order check load sixteen bytes
  // from any line start (see CompareHeadWordsPadded).
  std::vector<char> buffer(kPiece + kHeadWordPadding);
  std::vector<IndexEntry> index;
  std::string carried;             // the line before a piece's first, once moved out
  std::string_view previous;       // the line before the current one
  long pieceOffset = 0;            // file offset of buffer[0]
  size_t held = 0;                 // bytes in the buffer
  int count = 0;
  int keyed = 0;
  bool ok = true;
  bool badContents = false;
  for (bool atEnd = false; ok && !atEnd;) {
    const size_t got = std::fread(buffer.data() + held, 1, kPiece - held, file);
    if (got < kPiece - held) {
      if (std::ferror(file) != 0) {
        ok = false;
        break;
      }
      atEnd = true;
    }
    held += got;
    const char* data = buffer.data();
    size_t start = 0;  // of the current line
    while (start < held) {
      const size_t end = FindByte(data, start, held, '\n');
      if (end == held) break;
      const size_t withCr = end - start;
      if (withCr == 0 || withCr > kMaxDictionaryLine + 1 || data[end - 1] != '\r') {
        badContents = true;
        break;
      }
      const std::string_view line(data + start, withCr - 1);
      if (count > 0 && CompareHeadWordsPadded(line, previous) < 0) {
        badContents = true;
        break;
      }
      previous = line;
      // The head word holds no '#', so the first '#' of the line ends it.
      const size_t hash = FindByte(data, start, end - 1, '#');
      if (hash + 1 < end - 1 && data[hash + 1] >= '0' && data[hash + 1] <= '9') ++keyed;
      if (count % kDictionaryBlockLines == 0) {
        index.push_back(IndexEntry{std::string(line), pieceOffset + static_cast<long>(start)});
      }
      ++count;
      start = end + 1;
    }
    const size_t rest = held - start;
    // A last line without its LF is a file cut short; a rest longer than any line
    // is a line too long.
    if (badContents || (atEnd && rest != 0) || rest >= kMaxLineBytes) {
      badContents = true;
      break;
    }
    if (previous.data() >= data && previous.data() < data + held) {
      carried.assign(previous);
      const size_t size = carried.size();
      carried.resize(size + kHeadWordPadding);  // readable past its end, as in the buffer
      previous = std::string_view(carried.data(), size);
    }
    std::memmove(buffer.data(), data + start, rest);
    pieceOffset += static_cast<long>(start);
    held = rest;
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
  length_ = pieceOffset;
  lineCount_ = count;
  keyedLines_ = keyed;
  index_ = std::move(index);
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
  cachedBlock_ = -1;
  cache_.clear();
  cacheLines_ = 0;
  blockBytes_.clear();
}

bool DictionaryFile::LoadBlock(int block) {
  if (block == cachedBlock_) return true;
  if (file_ == nullptr || block < 0 || block >= static_cast<int>(index_.size())) return false;
  const long start = index_[static_cast<size_t>(block)].offset;
  const long end = block + 1 < static_cast<int>(index_.size()) ? index_[static_cast<size_t>(block) + 1].offset : length_;
  // The bytes and the lines of the block before are written over, so that a block
  // read after another reuses their memory (a search in long verses reads many).
  std::string& bytes = blockBytes_;
  bytes.resize(static_cast<size_t>(end - start));
  cachedBlock_ = -1;
  cacheLines_ = 0;
  if (std::fseek(file_, start, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return false;
  }
  size_t from = 0;
  while (from < bytes.size() && cacheLines_ < static_cast<size_t>(kDictionaryBlockLines)) {
    size_t lf = bytes.find('\n', from);
    if (lf == std::string::npos) lf = bytes.size();
    size_t stop = lf;
    if (stop > from && bytes[stop - 1] == '\r') --stop;
    if (cacheLines_ == cache_.size()) cache_.emplace_back();
    cache_[cacheLines_++].assign(bytes, from, stop - from);
    from = lf + 1;
  }
  cachedBlock_ = block;
  return true;
}

const std::string* DictionaryFile::StoredLine(int n) {
  if (n < 0 || n >= lineCount_) return nullptr;
  if (!LoadBlock(n / kDictionaryBlockLines)) return nullptr;
  const size_t i = static_cast<size_t>(n % kDictionaryBlockLines);
  return i < cacheLines_ ? &cache_[i] : nullptr;
}

std::optional<std::string> DictionaryFile::Line(int n) {
  const std::string* line = StoredLine(n);
  if (line == nullptr) return std::nullopt;
  std::string display = line->substr(0, line->find('#'));
  const size_t underscore = display.find('_');
  if (underscore != std::string::npos) display[underscore] = ' ';
  return display;
}

std::optional<std::string> DictionaryFile::HeadWord(int n) {
  const std::string* line = StoredLine(n);
  if (line == nullptr) return std::nullopt;
  std::string head(DictionaryHeadWordOf(*line));
  for (char& c : head) c = UpperCase1251(c);
  return head;
}

bool DictionaryFile::LineHasEntries(int n) {
  const std::string* line = StoredLine(n);
  if (line == nullptr) return false;
  const size_t hash = line->find('#');
  if (hash == std::string::npos) return false;
  return line->find_first_of("0123456789", hash + 1) != std::string::npos;
}

bool DictionaryFile::LineKeys(int n, std::vector<int32_t>* keys) {
  const std::string* line = StoredLine(n);
  if (line == nullptr) return false;
  const size_t hash = line->find('#');
  if (hash == std::string::npos) return true;
  // Numbers one after another, each after optional blanks, until one fails to read.
  const std::string tail = line->substr(hash + 1);
  const char* p = tail.c_str();
  for (;;) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    if (errno == 0 && v >= 0 && v <= INT32_MAX) keys->push_back(static_cast<int32_t>(v));
    p = end;
  }
  return true;
}

int DictionaryFile::Find(std::string_view text) {
  if (lineCount_ == 0) return 0;
  std::string word(text.substr(0, text.find_first_of(std::string_view(" \t\0", 3))));
  for (char& c : word) c = LowerCase1251(c);
  bool failed = false;
  Outcome o;
  const int block = SearchLines(
      word, static_cast<int>(index_.size()),
      [this](int i) { return &index_[static_cast<size_t>(i)].firstLine; }, &o, &failed);
  if (!LoadBlock(block)) return -1;
  const int i = SearchLines(
      word, static_cast<int>(cacheLines_), [this](int k) { return &cache_[static_cast<size_t>(k)]; }, &o, &failed);
  if (failed) return -1;
  int result = block * kDictionaryBlockLines + i;
  if (o.order > 0 && result < lineCount_ - 1) ++result;
  return result;
}

}  // namespace zelmar

#pragma once
// word.d2: the dictionary of the word forms of the text. A text file in code page
// 1251, lines ending in CR LF, each at most 125 characters before the CR LF,
// sorted ascending by the byte value of the head word. A line reads
//   display text   everything before the first '#'; shown with its first '_' as
//                  a space
//   head word      the display text up to the first '_', space, tab or '#'
//   keys           after the '#': entry keys in decimal, separated by blanks
// e.g. "земля 12#1000345": the form земля, its note "12", its exact-form key.
//
// The file is read in pieces when it is opened, and the reader does not hold it
// whole: it keeps the first line and file offset of every 100th line (lines 0,
// 100, 200, ...; the index grows with the file) and caches one block of 100
// consecutive lines. The open checks the form of every line (CR LF, length) and
// the order of the index's lines; the order of the lines inside a block is
// checked when the block is read, and a block out of order is never served.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr size_t kMaxDictionaryLine = 125;  // characters before the CR LF
inline constexpr int kDictionaryBlockLines = 100;
// Line numbers are int: far fewer lines than this many bytes hold.
inline constexpr uint64_t kMaxDictionaryFileBytes = uint64_t{kMaxDictionaryLine + 2} << 24;

// One line for the writer, code page 1251.
struct DictionaryEntry {
  std::string headWord;       // lower case; no byte at or below '#', no '_'
  std::string note;           // shown after the head word and a space; may be empty; no '#', CR, LF
  std::vector<int32_t> keys;  // entry keys, >= 0, listed in this order
};

// Sorts the lines by head word and writes them as "headWord note#k1 k2" (without
// " note" when the note is empty). Fails on an empty, repeated or ill-formed head
// word, a note with '#', CR or LF, a negative key, or a line over 125 characters.
// Head words hold no byte at or below '#', so the order of whole lines is the
// order of head words, which the reader's prefix comparison relies on.
bool EncodeDictionary(std::vector<DictionaryEntry> lines, std::string* bytes, std::string* error);

// Lower / upper case of code page 1251 letters А-Я (0xC0..0xDF) and а-я
// (0xE0..0xFF); ё stays.
char LowerCase1251(char c);
char UpperCase1251(char c);

// The instructions the reading of the file may use: SSE2, which every x86-64
// has, or AVX2 with POPCNT and BMI. Both find the same lines, counts and faults.
enum class DictionaryScanLevel { kBaseline, kAvx2 };
// The best level this processor offers (asked once).
DictionaryScanLevel BestDictionaryScanLevel();

class DictionaryFile {
 public:
  DictionaryFile() : level_(BestDictionaryScanLevel()) {}
  // Reads with the level given, or the processor's best when that is lower.
  explicit DictionaryFile(DictionaryScanLevel level);
  ~DictionaryFile() { Close(); }
  DictionaryFile(const DictionaryFile&) = delete;
  DictionaryFile& operator=(const DictionaryFile&) = delete;

  // Reads the file once from end to end and builds the line index. False (errno 0
  // for bad contents) when a line lacks its CR LF (a file cut short), is longer
  // than 125 characters, or the head words of the index's lines descend.
  bool Open(const char* path);
  void Close();
  bool is_open() const { return file_ != nullptr; }
  DictionaryScanLevel scan_level() const { return level_; }

  int line_count() const { return lineCount_; }
  // Lines whose part after the '#' begins with a key.
  int keyed_line_count() const { return keyedLines_; }
  // The line as stored, without CR LF; none for a line outside 0 .. count-1 or an
  // unreadable block (a read that fails, or lines that are not as the open saw
  // them or do not ascend). The text stays valid until the next call on this
  // object.
  std::optional<std::string_view> StoredLine(int n);
  // The display text, first '_' shown as a space.
  std::optional<std::string> Line(int n);
  // The head word in upper case.
  std::optional<std::string> HeadWord(int n);
  // True when the part after the '#' holds at least one digit.
  bool LineHasEntries(int n);
  // The keys after the '#' that are numbers >= 0, in order (appended).
  bool LineKeys(int n, std::vector<int32_t>* keys);
  // The line where the text stands or would stand: the first line whose head word
  // is not smaller than the text's first word, an exact match winning; the last
  // line for a text greater than all; -1 when a needed block cannot be read.
  int Find(std::string_view text);
  // How many reads of a block have failed since the open (the file is damaged).
  int failed_reads() const { return failedReads_; }

 private:
  // A block's first line, and the last line of the block before it: the open
  // checks the order across each boundary, the read of a block its own lines.
  struct IndexEntry {
    uint32_t textStart = 0;  // the first line's text in indexText_
    uint32_t textLength = 0;
    long offset = 0;         // of the first line in the file
    uint32_t beforeStart = 0;  // the line before it (none for block 0)
    uint32_t beforeLength = 0;
  };
  std::string_view IndexLine(size_t block) const {
    const IndexEntry& e = index_[block];
    return std::string_view(indexText_).substr(e.textStart, e.textLength);
  }
  std::string_view LineBefore(size_t block) const {
    const IndexEntry& e = index_[block];
    return std::string_view(indexText_).substr(e.beforeStart, e.beforeLength);
  }
  bool LoadBlock(int block);
  bool ReadBlock(int block);
  // The walk of the open through the file's chunks, and the splitting of a block
  // into lines, in one version for each scan level.
  struct Scan;

  DictionaryScanLevel level_;
  std::FILE* file_ = nullptr;
  long length_ = 0;
  int lineCount_ = 0;
  int keyedLines_ = 0;
  std::vector<IndexEntry> index_;
  std::string indexText_;  // the first lines of the blocks, back to back
  int failedReads_ = 0;
  int cachedBlock_ = -1;
  // The cached block: its bytes (with 64 more, zeroed) and its lines in them.
  std::string blockBytes_;
  std::string_view cache_[kDictionaryBlockLines];
  size_t cacheLines_ = 0;
};

// The head word of a stored line: up to the first '_', space, tab or '#'.
std::string_view DictionaryHeadWordOf(std::string_view line);
// The byte order of the head words of two stored lines (< 0, 0, > 0), as comparing
// DictionaryHeadWordOf of each would give.
int CompareHeadWords(std::string_view a, std::string_view b);
// The same for lines with kHeadWordPadding readable bytes from their starts (the
// bytes past a line's end are not looked at): the read of a block compares every
// pair of neighbouring lines this way, sixteen bytes at once.
inline constexpr size_t kHeadWordPadding = 16;
int CompareHeadWordsPadded(std::string_view a, std::string_view b);

}  // namespace zelmar

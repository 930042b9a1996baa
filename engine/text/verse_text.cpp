#include "engine/text/verse_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/base/database_file.h"
#include "engine/base/coding.h"
#include "engine/base/processor.h"
#include "engine/text/verse_offsets_format.h"
#include "engine/text/wait_cursor.h"

namespace zelmar {

std::string& ChapterBuffer() { return DefaultTextStore().chapter_buffer(); }
std::string& VerseBuffer() { return DefaultTextStore().verse_buffer(); }
bool OpenTextFile(const char* path) { return DefaultTextStore().OpenTextFile(path); }
void CloseTextFile() { DefaultTextStore().CloseTextFile(); }
bool OpenVerseOffsetFile(const char* path) { return DefaultTextStore().OpenVerseOffsetFile(path); }
VerseOffsetsFit FitOfVerseOffsets() { return DefaultTextStore().FitOfVerseOffsets(); }
void CloseVerseOffsetFile() { DefaultTextStore().CloseVerseOffsetFile(); }
const char* TextFault() { return DefaultTextStore().text_fault(); }
void ClearTextFault() { DefaultTextStore().ClearTextFault(); }

namespace {

// True when the line at offset begins a chapter ("$" and its number).
bool ChapterStartsAt(CodedFile* file, std::uint64_t offset) {
  char line[kMaxChapterLineLength + 1];
  if (offset > UINT32_MAX || !SeekCodedFile(file, static_cast<std::uint32_t>(offset)) ||
      DecodeString(line, kMaxChapterLineLength, file) == nullptr) {
    return false;
  }
  return line[0] == kHiddenMark && line[1] >= '0' && line[1] <= '9';
}

// The chapter table (text.d0, opened first) lays the chapters out one after
// another from the end of the code tree; text.d2 must hold exactly them. When
// they disagree, the file at fault is named: text.d0 when its chapters do not
// follow one another or the bytes after its last chapter begin another one,
// else text.d2 (cut short, bytes after the last chapter, or a tree of another size).
bool MatchesChapterTable(const std::vector<BibleChapter>& chapterTable, CodedFile* file, std::int64_t length,
                         FileBlame* blame) {
  if (chapterTable.empty()) return true;
  for (std::size_t i = 1; i < chapterTable.size(); ++i) {
    const BibleChapter& before = chapterTable[i - 1];
    if (before.textLength == 0 ||
        chapterTable[i].textOffset != std::uint64_t{before.textOffset} + before.textLength) {
      blame->Blame("text.d0");
      return false;
    }
  }
  const std::uint64_t start = chapterTable.front().textOffset;
  const std::uint64_t end = std::uint64_t{chapterTable.back().textOffset} + chapterTable.back().textLength;
  if (start != static_cast<std::uint64_t>(CodedFileOffset(file)) || end > static_cast<std::uint64_t>(length)) {
    return false;
  }
  if (end < static_cast<std::uint64_t>(length) && ChapterStartsAt(file, end)) blame->Blame("text.d0");
  return end == static_cast<std::uint64_t>(length);
}

// Whether the records p[0 .. run) follow one another from at: each begins where
// the one before ends (the first at at) and has a length. The end of the last
// is set when they do. One record at a time, the faults gathered without a branch.
bool RecordsFollowOneByOne(const unsigned char* p, std::size_t run, std::uint64_t at, std::uint64_t* end) {
  std::uint64_t faults = 0;
#pragma GCC unroll 4
  for (std::size_t k = 0; k < run; ++k) {
    const std::uint64_t offset = GetU32(p + k * kVerseRecordSize);
    const std::uint64_t length = GetU16(p + k * kVerseRecordSize + 4);
    // A length of 0 wraps below to all ones.
    faults |= (offset ^ at) | ((length - 1) >> 16);
    at = offset + length;
  }
  *end = at;
  return faults == 0;
}

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_VERSE_OFFSETS_AVX2 1
// As RecordsFollowOneByOne, in 32-bit arithmetic, a step of four records, two to
// each half of a register: a half loaded at record j holds its offset and
// length, those of record j + 1 and the offset of j + 2, and checks that j + 1
// and j + 2 begin where j and j + 1 end and that j and j + 1 have lengths. The
// last step is moved back to end with the run (checking some records twice). An
// end that passed 32 bits would wrap; with every length at least 1 and fewer
// than 2^16 of them, one did exactly when the last offset is not above the first.
// Step j checks that records j + 1 .. j + 4 follow j .. j + 3, and the lengths
// of j .. j + 3 (r is record j); its last half reads up to the offset of j + 4.
// All bits clear when they do.
__attribute__((target("avx2"), always_inline)) inline __m256i RecordStepAvx2(const unsigned char* r, __m256i spread,
                                                                            __m256i next, __m256i wanted) {
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 2 * kVerseRecordSize)), 1);
  const __m256i fields = _mm256_shuffle_epi8(v, spread);
  const __m256i sums = _mm256_add_epi32(fields, _mm256_srli_si256(fields, 8));
  return _mm256_xor_si256(_mm256_cmpeq_epi32(sums, _mm256_shuffle_epi8(v, next)), wanted);
}

__attribute__((target("avx2"))) bool RecordsFollowAvx2(const unsigned char* p, std::size_t run, std::uint64_t at,
                                                       std::uint64_t* end) {
  if (run < 5) return RecordsFollowOneByOne(p, run, at, end);
  // Offsets of j and j + 1, then their lengths; the offsets of j + 1 and j + 2.
  const __m256i spread = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, 4, 5, -1, -1, 10, 11, -1, -1));
  const __m256i next = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(6, 7, 8, 9, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1));
  // Sums equal to the next offsets, lengths unequal to 0: all ones, then none.
  const __m256i wanted = _mm256_setr_epi32(-1, -1, 0, 0, -1, -1, 0, 0);
  __m256i faults = _mm256_setzero_si256();
  std::size_t j = 0;
  for (; j + 9 <= run; j += 8) {
    const unsigned char* r = p + j * kVerseRecordSize;
    faults = _mm256_or_si256(faults, _mm256_or_si256(RecordStepAvx2(r, spread, next, wanted),
                                                     RecordStepAvx2(r + 4 * kVerseRecordSize, spread, next, wanted)));
  }
  if (j + 5 <= run) faults = _mm256_or_si256(faults, RecordStepAvx2(p + j * kVerseRecordSize, spread, next, wanted));
  // The last step ends with the run.
  faults = _mm256_or_si256(faults, RecordStepAvx2(p + (run - 5) * kVerseRecordSize, spread, next, wanted));
  const unsigned char* last = p + (run - 1) * kVerseRecordSize;
  const std::uint64_t lastOffset = GetU32(last);
  const std::uint64_t lastLength = GetU16(last + 4);
  *end = lastOffset + lastLength;
  return _mm256_testz_si256(faults, faults) != 0 && GetU32(p) == at && lastOffset > at && lastLength != 0;
}
#endif

// The check of the records of text.d1 (records of them, size bytes) against the
// chapters, with the run check Follow.
template <bool (*Follow)(const unsigned char*, std::size_t, std::uint64_t, std::uint64_t*)>
VerseOffsetsFit FitOfRecords(int fd, std::size_t records, const std::vector<BibleChapter>& chapters) {
  // The records alone, placed by the chapters' positions in text.d2 (which the
  // opening of text.d2 checked): a chapter's verses follow one another, the first
  // after the chapter's first line, the last ending with the chapter. They are
  // read in pieces into one small buffer: the whole file in fresh memory would
  // cost a page fault per 4 KiB, more than the check itself.
  constexpr std::size_t kPieceRecords = 2048;
  unsigned char piece[kPieceRecords * kVerseRecordSize + 1];
  std::size_t chapter = 0;
  std::uint64_t chapterEnd = 0;
  std::uint64_t at = 0;
  if (!chapters.empty()) {
    chapterEnd = std::uint64_t{chapters[0].textOffset} + chapters[0].textLength;
    at = chapters[0].textOffset;
  }
  int verses = 0;
  bool countsAgree = true;
  for (std::size_t first = 0; first < records;) {
    const std::size_t pieceRecords = std::min(kPieceRecords, records - first);
    const std::size_t want = pieceRecords * kVerseRecordSize;
    // The last piece asks for a byte more, which a file that grew would give.
    const std::size_t ask = want + (first + pieceRecords == records ? 1 : 0);
    if (ReadAt(fd, piece, ask, static_cast<std::int64_t>(first * kVerseRecordSize)) !=
        static_cast<long long>(want)) {
      return VerseOffsetsFit::kUnusable;  // the file is not as it was measured
    }
    const unsigned char* p = piece;
    std::size_t exactUntil = 0;  // a run that failed is taken record by record
    for (std::size_t i = 0; i < pieceRecords; ++i, p += kVerseRecordSize) {
      // Most records are a chapter's verses after its first, each beginning where
      // the one before ends: those the chapter table counts are taken as one run
      // without a branch per record when the run ends within the chapter (none of
      // them then begins at its end, where the next chapter would). The first
      // verses, and any run that fails, go record by record (the count only says
      // how far to try).
      const int rest = ChapterVerseCount(chapters[chapter]) - verses;
      if (i >= exactUntil && verses > 0 && rest > 0) {
        const std::size_t run = std::min(pieceRecords - i, static_cast<std::size_t>(rest));
        std::uint64_t end = at;
        if (Follow(p, run, at, &end) && end <= chapterEnd) {
          at = end;
          verses += static_cast<int>(run);
          i += run;
          p += run * kVerseRecordSize;
        } else {
          exactUntil = i + run;
        }
      }
      if (i == pieceRecords) break;
      const std::uint64_t offset = GetU32(p);
      const std::uint64_t length = GetU16(p + 4);
      if (offset >= chapterEnd && verses > 0) {
        // The chapter ends: its verses end with it. The record begins the next.
        if (at != chapterEnd) return VerseOffsetsFit::kUnusable;
        countsAgree = countsAgree && verses == ChapterVerseCount(chapters[chapter]);
        if (++chapter == chapters.size()) return VerseOffsetsFit::kUnusable;  // records past the last chapter
        chapterEnd = std::uint64_t{chapters[chapter].textOffset} + chapters[chapter].textLength;
        at = chapters[chapter].textOffset;
        verses = 0;
      }
      if (verses == 0 ? offset <= at : offset != at) return VerseOffsetsFit::kUnusable;
      at = offset + length;
      if (length == 0 || at > chapterEnd) return VerseOffsetsFit::kUnusable;
      ++verses;
    }
    first += pieceRecords;
  }
  // The chapter of the last record, and any after it, which then have none.
  for (; chapter < chapters.size(); ++chapter, verses = 0) {
    const BibleChapter& c = chapters[chapter];
    if (verses == 0) at = c.textOffset;
    if (at != std::uint64_t{c.textOffset} + c.textLength) return VerseOffsetsFit::kUnusable;
    countsAgree = countsAgree && verses == ChapterVerseCount(c);
  }
  // Whole in itself, it counts other verses than the chapter table does.
  return countsAgree ? VerseOffsetsFit::kFits : VerseOffsetsFit::kChaptersDisagree;
}

VerseOffsetsFit FitOfRecordsBaseline(int fd, std::size_t records, const std::vector<BibleChapter>& chapters) {
  return FitOfRecords<RecordsFollowOneByOne>(fd, records, chapters);
}

#if defined(ZELMAR_VERSE_OFFSETS_AVX2)
// The same with the wide run check taken into the loop.
__attribute__((target("avx2"), flatten)) VerseOffsetsFit FitOfRecordsAvx2(int fd, std::size_t records,
                                                                          const std::vector<BibleChapter>& chapters) {
  return FitOfRecords<RecordsFollowAvx2>(fd, records, chapters);
}
#endif

}  // namespace

bool TextStore::OpenTextFile(const char* path) {
  CloseTextFile();
  CodedFile* file = OpenCodedFile(path);
  if (file == nullptr) return false;
  if (!MatchesChapterTable(chapters_, file, CodedFileLength(file), &blame_)) {
    CloseCodedFile(file);
    errno = 0;
    return false;
  }
  textFile_ = file;
  return true;
}

void TextStore::CloseTextFile() {
  CloseCodedFile(textFile_);
  textFile_ = nullptr;
}

bool TextStore::OpenVerseOffsetFile(const char* path) {
  CloseVerseOffsetFile();
  // A verse number times 64 is a 32-bit word position: fewer than 2^26 verses.
  verseOffsetFile_ = OpenDatabaseFile(path, std::uint64_t{kVerseRecordSize} << 26, &verseOffsetLength_);
  return verseOffsetFile_ != nullptr;
}

VerseOffsetsFit TextStore::FitOfVerseOffsets() const {
  std::FILE* const verseOffsetFile = verseOffsetFile_;
  if (verseOffsetFile == nullptr) return VerseOffsetsFit::kUnusable;
  // Records for twice the verses at most: more is not a text.d1 of this text. The
  // length is the one the open measured; a file that changed since is caught by
  // the reads below.
  const std::uint64_t most = (2 * static_cast<std::uint64_t>(totalVerses_) + 1) * kVerseRecordSize;
  const std::int64_t size = verseOffsetLength_;
  if (size < 0 || static_cast<std::uint64_t>(size) > most || size % kVerseRecordSize != 0) {
    return VerseOffsetsFit::kUnusable;
  }
  const int fd = ::fileno(verseOffsetFile);
  const auto records = static_cast<std::size_t>(size / kVerseRecordSize);
  if (records == 0) {
    unsigned char extra = 0;
    if (ReadAt(fd, &extra, 1, 0) != 0) return VerseOffsetsFit::kUnusable;  // it grew
  } else if (chapters_.empty()) {
    return VerseOffsetsFit::kUnusable;
  }
#if defined(ZELMAR_VERSE_OFFSETS_AVX2)
  if (UseAvx2Loops()) return FitOfRecordsAvx2(fd, records, chapters_);
#endif
  return FitOfRecordsBaseline(fd, records, chapters_);
}

void TextStore::CloseVerseOffsetFile() {
  if (verseOffsetFile_ != nullptr) std::fclose(verseOffsetFile_);
  verseOffsetFile_ = nullptr;
  verseOffsetLength_ = 0;
}

// A text that does not decode to what its records give is damage in text.d2: it
// is given as the empty text, and the fault is kept for the caller to report.
const char* TextStore::Damaged(std::string& buffer) {
  buffer.clear();
  textFault_ = "text.d2";
  return buffer.c_str();
}

namespace {

// The label a verse's first line carries after its '#': its number, or in a
// lettered run its letter (code page 866).
std::string LabelOf(const TVerse& verse) {
  if (verse.letter == 0) return std::to_string(verse.numberInChapter);
  const unsigned char dos = verse.letter >= 0x80 ? windowsToDos[verse.letter - 0x80] : verse.letter;
  return std::string(1, static_cast<char>(dos));
}

// True when line is the verse line of the verse with this label.
bool IsVerseLineOf(const char* line, const std::string& label) {
  if (line[0] != kVerseMark || std::strncmp(line + 1, label.c_str(), label.size()) != 0) return false;
  const char after = line[1 + label.size()];
  return after == ' ' || after == '\0';
}

}  // namespace

const char* TChapter::Text() const {
  TextStore& store = book.Store();
  std::string& chapterBuffer = store.chapter_buffer();
  CodedFile* const textFile = store.text_file();
  chapterBuffer.clear();
  if (!IsValid() || textFile == nullptr) return chapterBuffer.c_str();
  WaitCursor wait;
  const BibleChapter& record = store.chapters()[chapterIndex];
  if (!SeekCodedFile(textFile, record.textOffset)) return chapterBuffer.c_str();
  const long start = record.textOffset;
  const long limit = std::min<long>(record.textLength, kMaxChapterCodedBytes);
  char line[kMaxChapterLineLength + 1];
  int verseLines = 0;
  for (bool first = true;; first = false) {
    const long offset = CodedFileOffset(textFile);
    if (offset < 0) break;
    if (offset - start >= limit) {
      // Its lines end where the chapter does, the first is its hidden mark, and it
      // has a verse line for each of its verses.
      if (offset - start != limit && limit == record.textLength) return store.Damaged(chapterBuffer);
      if (limit == record.textLength && verseLines != ChildCount()) return store.Damaged(chapterBuffer);
      break;
    }
    if (DecodeString(line, kMaxChapterLineLength, textFile) == nullptr) return store.Damaged(chapterBuffer);
    if (first && line[0] != kHiddenMark) return store.Damaged(chapterBuffer);
    if (line[0] == kVerseMark) ++verseLines;
    chapterBuffer += line;
    if (chapterBuffer.empty() || chapterBuffer.back() != ' ') chapterBuffer += ' ';
  }
  return chapterBuffer.c_str();
}

const char* TVerse::Text() const {
  TextStore& store = chapter.book.Store();
  std::string& verseBuffer = store.verse_buffer();
  CodedFile* const textFile = store.text_file();
  std::FILE* const verseOffsetFile = store.verse_offset_file();
  verseBuffer.clear();
  if (!IsValid() || textFile == nullptr || !chapter.IsValid()) return verseBuffer.c_str();
  WaitCursor wait;
  const BibleChapter& record = store.chapters()[chapter.chapterIndex];
  const std::uint64_t chapterEnd = static_cast<std::uint64_t>(record.textOffset) + record.textLength;
  std::uint64_t start = record.textOffset;
  std::uint64_t length = record.textLength;
  // Without text.d1 the verse is the k-th verse line of its chapter (k its position
  // from 1), which holds for lettered verses and any numbering of the chapter.
  int counter = 0;
  int wanted = IndexInParent() + 1;
  if (verseOffsetFile != nullptr) {
    VerseOffset entry;
    if (!ReadVerseOffset(verseOffsetFile, verseNumber, &entry)) return verseBuffer.c_str();
    start = entry.verseOffset;
    length = entry.verseLength;
    length = start >= chapterEnd ? 0 : std::min(length, chapterEnd - start);
    counter = numberInChapter - 1;
    wanted = numberInChapter;
  }
  if (!SeekCodedFile(textFile, static_cast<std::uint32_t>(start))) return verseBuffer.c_str();

  char line[kMaxLineLength + 1];
  const std::string label = LabelOf(*this);
  bool found = false;
  for (bool first = true;; first = false) {
    const long offset = CodedFileOffset(textFile);
    if (offset < 0) break;
    if (static_cast<std::uint64_t>(offset) - start >= length) {
      // The lines end where the verse (or the chapter) does.
      if (static_cast<std::uint64_t>(offset) - start != length) return store.Damaged(verseBuffer);
      break;
    }
    if (DecodeString(line, kMaxLineLength, textFile) == nullptr) return store.Damaged(verseBuffer);
    // With text.d1 the verse's first line is its own verse line.
    if (first && verseOffsetFile != nullptr && !IsVerseLineOf(line, label)) return store.Damaged(verseBuffer);
    const char* text = line;
    if (*text == kVerseMark) {
      ++counter;
      ++text;
    } else if (*text == kHiddenMark) {
      ++text;
    }
    if (counter < wanted) continue;
    if (counter > wanted) {
      if (verseOffsetFile != nullptr) return store.Damaged(verseBuffer);  // another verse inside this one's bytes
      break;
    }
    found = true;
    for (; *text != '\0'; ++text) {
      if (*text != kWordMark) verseBuffer += *text;
    }
    verseBuffer += ' ';
  }
  if (!found) return store.Damaged(verseBuffer);
  // Drop the label: the text then begins with the blank after it.
  verseBuffer.erase(0, std::min(verseBuffer.find(' '), verseBuffer.size()));
  return verseBuffer.c_str();
}

}  // namespace zelmar

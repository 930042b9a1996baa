// The chapter table (text.d0): LoadChapterTable, then the book, chapter and verse
// model over the tables it built, and chapter and verse texts read from a small
// coded text at the offsets the fuzzed records give.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/text/bible.h"
#include "engine/text/verse_text.h"
#include "fuzz/fuzz_support.h"

namespace {

// These two limits bound the work of one input, since a fuzzed table may claim a great many
// chapters and verses.
constexpr int kMaxVersesWalked = 3000;
constexpr int kMaxTextsRead = 40;

std::string storeDir;

// Goes down from book to chapter to verse and checks at each step that the way back agrees: a
// chapter's parent is the book it came from, and a verse set again from its own number lands in
// the same chapter. Children that the model refuses are skipped, not counted as faults.
void WalkModel() {
  using namespace zelmar;
  int verses = 0;
  int texts = 0;
  for (int b = 0; b < kBookCount && verses < kMaxVersesWalked; ++b) {
    TBook book;
    ZELMAR_FUZZ_CHECK(book.Set(b));
    (void)book.FullName();
    (void)book.ShortName();
    if (!book.IsValid()) continue;
    ZELMAR_FUZZ_CHECK(book.IndexInParent() == b);
    const int chapters = book.ChildCount();
    for (int k = 0; k < chapters && verses < kMaxVersesWalked; ++k) {
      TChapter chapter;
      if (!book.Child(chapter, k)) continue;
      ZELMAR_FUZZ_CHECK(chapter.IsValid());
      (void)chapter.FullName();
      (void)chapter.ShortName();
      TBook parent;
      ZELMAR_FUZZ_CHECK(chapter.Parent(parent) && parent.bookIndex == b);
      // One count serves chapter and verse texts together; strlen reads each text up to its end,
      // so that a bad one shows.
      if (texts++ < kMaxTextsRead) (void)std::strlen(chapter.Text());
      const int count = chapter.ChildCount();
      // verses also rises for a refused child, so the limit holds even when no verse can be set.
      for (int j = 0; j < count && verses < kMaxVersesWalked; ++j, ++verses) {
        TVerse verse;
        if (!chapter.Child(verse, j)) continue;
        ZELMAR_FUZZ_CHECK(verse.IsValid());
        (void)verse.FullName();
        (void)verse.ShortName();
        (void)chapter.VersePosition(verse.numberInChapter, verse.letter);
        TVerse again;
        ZELMAR_FUZZ_CHECK(again.Set(verse.Get()) && again.chapter.chapterIndex == chapter.chapterIndex);
        if (texts++ < kMaxTextsRead) (void)std::strlen(verse.Text());
      }
    }
  }
  // Verse numbers at the edges of the numbering.
  for (std::int32_t n : {-1, 0, TotalVerses() - 1, TotalVerses(), TotalVerses() / 2}) {
    TVerse verse;
    // With no verses at all, TotalVerses() and its half are both 0, and Set must then refuse every
    // number in the list.
    if (verse.Set(n)) {
      ZELMAR_FUZZ_CHECK(n >= 0 && n < TotalVerses());
      (void)verse.FullName();
      (void)verse.Text();
    }
  }
}

}  // namespace

// Runs once, before the first input. The text and verse offset files stay open for the whole run;
// only the chapter table changes with each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  storeDir = zelmar::fuzz::ScratchDir() + "/store";
  std::filesystem::create_directories(storeDir);
  if (!zelmar::fuzz::WriteSmallTextStore(storeDir) || !zelmar::OpenTextFile((storeDir + "/text.d2").c_str()) ||
      !zelmar::OpenVerseOffsetFile((storeDir + "/text.d1").c_str())) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zelmar::fuzz::WriteScratchFile("text.d0", data, size);
  if (zelmar::LoadChapterTable(path.c_str())) WalkModel();
  // Also after a refused load, so that no input starts with tables left by the one before.
  zelmar::UnloadChapterTable();
  return 0;
}

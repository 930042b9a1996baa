/*
 * Builds the table of word forms from the coded text files. CollectTextWords opens a text store,
 * decodes its chapters in order and hands each to AddChapterWords, which scans it and adds to the
 * same TextWords. That order keeps the positions of a form ascending, which the check for repeats
 * relies on.
 */
#include "builder/text_words.h"

#include "engine/search/chapter_scanner.h"
#include "engine/text/bible.h"
#include "engine/text/verse_text.h"

namespace zelmar::builder {
namespace {

bool IsCapital866(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

// True when a sentence may begin between two words: the text between them holds
// an end of sentence or the colon before direct speech.
bool SentenceMayBegin(std::string_view between) {
  // A verse mark alone does not count, so a capital after "#2" with no such sign before it is
  // taken as the word's own.
  return between.find_first_of(".!?:") != std::string_view::npos;
}

}  // namespace

void AddChapterWords(std::string_view chapterText, std::int32_t firstVerse, TextWords& words) {
  ChapterScanner scanner(chapterText);
  ChapterToken token;
  int foldedVerse = -1;
  std::size_t previousEnd = std::string_view::npos;  // where the last word ended
  while (scanner.Next(&token)) {
    if (token.kind != ChapterTokenKind::kWord || token.verse < 0) continue;
    const bool sentenceStart =
        previousEnd == std::string_view::npos ||
        SentenceMayBegin(chapterText.substr(previousEnd, token.start - previousEnd));
    previousEnd = token.start + token.length;
    ++words.runningWords;
    int number = token.word;
    // Must come before the position is computed: word 70 of verse 10 would give 10 * 64 + 70 =
    // 710, which is word 6 of verse 11.
    if (number > kWordsPerVerse) {
      number = kWordsPerVerse;
      ++words.foldedWords;
      if (token.verse != foldedVerse) {
        foldedVerse = token.verse;
        ++words.foldedVerses;
      }
    }
    const auto position = static_cast<std::uint32_t>(firstVerse + token.verse) * 64 + number;
    TextWordForm& form = words.forms[std::string(scanner.lexer().word_view())];
    ++form.count;
    if (!IsCapital866(static_cast<unsigned char>(chapterText[token.start]))) {
      ++form.lowerCase;
    } else if (!sentenceStart) {
      ++form.capitalised;
    }
    // Folded words of one verse share number 63, so a form may meet its last position again; it is
    // stored once, though count has gone up each time.
    if (form.positions.empty() || form.positions.back() != position) form.positions.push_back(position);
  }
}

// Nothing is cleared first: the words add to what the table holds, and after a failure the
// chapters already read stay in it.
Status CollectTextWords(const std::string& folder, TextWords* words) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // A text store of its own: the open database, if any, stays as it is.
  TextStore store;
  if (!store.LoadChapterTable((base + "text.d0").c_str())) {
    return Status::Corruption(base + "text.d0: cannot read the chapter table");
  }
  if (!store.OpenTextFile((base + "text.d2").c_str())) {
    return Status::Corruption(base + "text.d2: cannot open the coded text");
  }
  for (int c = 0; c < store.chapter_count(); ++c) {
    TChapter chapter(&store);
    if (!chapter.Set(c)) continue;
    const std::string text = chapter.Text();
    if (text.empty()) return Status::Corruption(base + "text.d2: chapter " + std::to_string(c) + " cannot be decoded");
    AddChapterWords(text, store.chapter_starts()[static_cast<size_t>(c)], *words);
  }
  return Status::OK();
}

}  // namespace zelmar::builder

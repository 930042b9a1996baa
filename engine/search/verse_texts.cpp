/*
 * Turns verses into UTF-8 strings, one alone or with the words a search found in it. Decoding
 * failures arrive through a shared text fault, cleared before the text is read and checked after
 * it. The found-verse path prepares a whole chapter, keeps it for the next calls, and cuts the
 * verse and its highlights out of that one buffer.
 */
#include "engine/search/verse_texts.h"

#include <algorithm>
#include <string_view>

#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"

namespace zelmar {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

Status VerseText(const TVerse& verse, std::string* text) {
  ClearTextFault();
  const std::string raw = verse.Text();
  if (const char* fault = TextFault()) {
    text->clear();
    return Status::Corruption(fault);
  }
  *text = Cp866ToUtf8(Trimmed(raw));
  return Status::OK();
}

Status FoundVerseTexts::Read(const TVerse& verse, FoundVerseText* out) {
  out->text.clear();
  out->words.clear();
  if (!verse.IsValid()) return Status::InvalidArgument("no such verse");
  if (verse.chapter.chapterIndex != chapter_) {
    ClearTextFault();
    const std::string raw = verse.chapter.Text();
    firstVerse_ = ChapterStart()[verse.chapter.chapterIndex];
    prepared_ = PrepareChapterText(raw, firstVerse_, hits_, highlights_, ranges_);
    // By now firstVerse_ and prepared_ belong to the failed chapter, so the kept number must go:
    // otherwise a later Read of the previous chapter would skip the preparation and cut from the
    // wrong text.
    if (const char* fault = TextFault()) {
      chapter_ = -1;
      return Status::Corruption(fault);
    }
    chapter_ = verse.chapter.chapterIndex;
  }
  // A verse number below firstVerse_ wraps to a huge k and, like one past the ranges, gets a
  // default range.
  const std::size_t k = static_cast<std::size_t>(verse.verseNumber - firstVerse_);
  const TextRange range = k < ranges_.size() ? ranges_[k] : TextRange{};
  // The verse's stretch without its label and the blank after it, and without the
  // line end before the next verse.
  std::size_t start = range.start;
  std::size_t end = std::min<std::size_t>(range.end, prepared_.size());
  while (start < end && !IsBlank(prepared_[start])) ++start;
  while (start < end && prepared_[start] == ' ') ++start;
  while (end > start && IsBlank(prepared_[end - 1])) --end;
  const std::string_view prepared(prepared_);
  out->text = Cp866ToUtf8(prepared.substr(start, end - start));
  // Code page 866 has a byte a character, so offsets in it count characters.
  for (const Highlight& h : highlights_) {
    // Highlights cover the whole chapter; one outside the trimmed stretch belongs to another verse
    // or to the label, which ends before start.
    if (h.kind != kHighlightFound || h.start < start || h.end > end) continue;
    FoundWord w;
    w.position = h.position;
    w.word = static_cast<int>(h.word);
    w.form = Cp866ToUtf8(prepared.substr(h.start, h.end - h.start));
    // From chapter offsets to verse offsets: with start 100, a word at 109 to 113 gets 9 and 13.
    w.start = static_cast<uint32_t>(h.start - start);
    w.end = static_cast<uint32_t>(h.end - start);
    out->words.push_back(std::move(w));
  }
  return Status::OK();
}

}  // namespace zelmar

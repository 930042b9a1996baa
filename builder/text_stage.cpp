#include "builder/text_stage.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "builder/text_layout.h"
#include "builder/text_normaliser.h"
#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/text/text_store_writer.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"

namespace zelmar::builder {

const char* const kBookIds[77] = {
    "GEN", "EXO", "LEV", "NUM", "DEU", "JOS", "JDG", "RUT", "1SA", "2SA", "1KI", "2KI", "1CH", "2CH",
    "EZR", "NEH", "1ES", "TOB", "JDT", "EST", "JOB", "PSA", "PRO", "ECC", "SNG", "WIS", "SIR", "ISA",
    "JER", "LAM", "LJE", "BAR", "EZK", "DAN", "HOS", "JOL", "AMO", "OBA", "JON", "MIC", "NAM", "HAB",
    "ZEP", "HAG", "ZEC", "MAL", "1MA", "2MA", "3MA", "2ES", "MAT", "MRK", "LUK", "JHN", "ACT", "JAS",
    "1PE", "2PE", "1JN", "2JN", "3JN", "JUD", "ROM", "1CO", "2CO", "GAL", "EPH", "PHP", "COL", "1TH",
    "2TH", "1TI", "2TI", "TIT", "PHM", "HEB", "REV",
};

namespace {

constexpr int kEsther = 19;
constexpr int kMaxVerseNumber = 255;

bool Fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

std::string BookName(int book) { return Cp1251ToUtf8(bookFullNames[book]); }

std::string Where(const UsfmBook& book, int line) { return book.file + ":" + std::to_string(line); }

// One verse of the source, its text given as spans, placed in a chapter.
bool BuildVerse(const UsfmBook& book, int line, const std::vector<UsfmSpan>& spans, int number,
                unsigned char letter, BuiltVerse* verse, std::string* error) {
  verse->number = number;
  verse->letter = letter;
  verse->label = letter != 0 ? std::string(1, static_cast<char>(letter)) : std::to_string(number);
  verse->source = Where(book, line);
  if (!NormaliseSpans(spans, book.file, &verse->text, error)) return false;
  std::string tooLong;
  if (!LayOutVerse(verse->label, verse->text, &verse->lines, &tooLong)) {
    return Fail(error, verse->source + ": a word of " + std::to_string(tooLong.size()) +
                           " characters does not fit into a line of " + std::to_string(kMaxLineLength) + ": " +
                           Cp866ToUtf8(tooLong));
  }
  return true;
}

// Verses numbered first, first + 1, ... without gaps.
bool CheckVerseNumbers(const UsfmBook& book, const UsfmChapter& chapter, std::string* error) {
  if (chapter.verses.empty()) {
    return Fail(error, Where(book, chapter.line) + ": chapter " + std::to_string(chapter.number) + " has no verses");
  }
  for (std::size_t i = 0; i < chapter.verses.size(); ++i) {
    const UsfmVerse& v = chapter.verses[i];
    if (v.number < 1 || v.number > kMaxVerseNumber) {
      return Fail(error, Where(book, v.line) + ": verse number " + std::to_string(v.number) + " is outside 1 .. 255");
    }
    if (i > 0 && v.number != chapter.verses[i - 1].number + 1) {
      return Fail(error, Where(book, v.line) + ": verse " + std::to_string(v.number) + " follows verse " +
                             std::to_string(chapter.verses[i - 1].number) + " in chapter " +
                             std::to_string(chapter.number));
    }
  }
  return true;
}

void StartChapter(int bookIndex, int number, BuiltChapter* chapter) {
  chapter->bookIndex = bookIndex;
  chapter->number = number;
  chapter->leadLines = {std::string(1, kHiddenMark) + std::to_string(number)};
}

bool PlainChapter(const UsfmBook& book, int bookIndex, const UsfmChapter& source,
                  const std::vector<UsfmSpan>* prefix, BuiltChapter* chapter, std::string* error) {
  if (!CheckVerseNumbers(book, source, error)) return false;
  StartChapter(bookIndex, source.number, chapter);
  chapter->firstVerse = source.verses.front().number;
  chapter->lastVerse = source.verses.back().number;
  for (std::size_t i = 0; i < source.verses.size(); ++i) {
    const UsfmVerse& v = source.verses[i];
    std::vector<UsfmSpan> spans;
    if (i == 0) {
      if (prefix != nullptr) spans = *prefix;
      spans.insert(spans.end(), source.heading.begin(), source.heading.end());
      spans.push_back({" ", false, v.line});
    }
    spans.insert(spans.end(), v.spans.begin(), v.spans.end());
    BuiltVerse verse;
    if (!BuildVerse(book, v.line, spans, v.number, 0, &verse, error)) return false;
    chapter->verses.push_back(std::move(verse));
  }
  return true;
}

// Sirach's prologue: chapter 0, a verse per paragraph.
bool PrologueChapter(const UsfmBook& book, int bookIndex, BuiltChapter* chapter, std::string* error) {
  StartChapter(bookIndex, 0, chapter);
  chapter->firstVerse = 1;
  chapter->lastVerse = static_cast<int>(book.introduction.size());
  for (std::size_t i = 0; i < book.introduction.size(); ++i) {
    BuiltVerse verse;
    const UsfmParagraph& p = book.introduction[i];
    if (!BuildVerse(book, p.line, p.spans, static_cast<int>(i) + 1, 0, &verse, error)) return false;
    chapter->verses.push_back(std::move(verse));
  }
  return true;
}

// The Prayer of Manasseh as lettered verses after the last verse of the chapter.
bool AppendLetteredVerses(const UsfmBook& manasseh, BuiltChapter* chapter, std::string* error) {
  if (manasseh.chapters.size() != 1) {
    return Fail(error, manasseh.file + ": the Prayer of Manasseh must be one chapter, not " +
                           std::to_string(manasseh.chapters.size()));
  }
  const UsfmChapter& source = manasseh.chapters.front();
  if (!CheckVerseNumbers(manasseh, source, error)) return false;
  if (source.verses.size() > static_cast<std::size_t>(kVerseLetterCount)) {
    return Fail(error, Where(manasseh, source.line) + ": " + std::to_string(source.verses.size()) +
                           " verses, more than the " + std::to_string(kVerseLetterCount) + " verse letters");
  }
  chapter->letteredAfter = chapter->lastVerse;
  chapter->letteredCount = static_cast<int>(source.verses.size());
  for (std::size_t i = 0; i < source.verses.size(); ++i) {
    const UsfmVerse& v = source.verses[i];
    BuiltVerse verse;
    if (!BuildVerse(manasseh, v.line, v.spans, chapter->letteredAfter, verseLettersDos[i], &verse, error)) {
      return false;
    }
    chapter->verses.push_back(std::move(verse));
  }
  return true;
}

}  // namespace

bool ReadUsfmFolder(const std::string& folder, std::vector<UsfmBook>* books, UsfmBook* manasseh, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail(error, folder + ": no such folder");
  std::vector<std::string> files;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".usfm") continue;
    std::error_code type;
    const bool regular = it->is_regular_file(type);
    // A link to nothing or a link loop named as a book is a book that cannot be read.
    if (type) return Fail(error, it->path().string() + ": " + type.message());
    if (regular) files.push_back(it->path().string());
  }
  if (ec) return Fail(error, folder + ": " + ec.message());
  std::sort(files.begin(), files.end());

  std::map<std::string, int> indexOfId;
  for (int b = 0; b < kBookCount; ++b) indexOfId[kBookIds[b]] = b;
  books->assign(kBookCount, UsfmBook{});
  bool haveManasseh = false;
  for (const std::string& path : files) {
    UsfmBook book;
    if (!ReadUsfmFile(path, &book, error)) return false;
    if (book.id == kManassehId) {
      if (haveManasseh) return Fail(error, book.file + ": a second file with \\id " + book.id + " (" + manasseh->file + ")");
      *manasseh = std::move(book);
      haveManasseh = true;
      continue;
    }
    const auto it = indexOfId.find(book.id);
    if (it == indexOfId.end()) {
      return Fail(error, book.file + ": " + (book.id.empty() ? "no \\id line" : "unknown book code \\id " + book.id));
    }
    UsfmBook& slot = (*books)[it->second];
    if (!slot.file.empty()) return Fail(error, book.file + ": a second file with \\id " + book.id + " (" + slot.file + ")");
    slot = std::move(book);
  }
  for (int b = 0; b < kBookCount; ++b) {
    if ((*books)[b].file.empty()) {
      return Fail(error, folder + ": no file for the book " + BookName(b) + " (\\id " + kBookIds[b] + ")");
    }
  }
  if (!haveManasseh) return Fail(error, folder + ": no file for the Prayer of Manasseh (\\id MAN)");
  return true;
}

bool AssembleText(const std::vector<UsfmBook>& books, const UsfmBook& manasseh, BuiltText* text, std::string* error) {
  BuiltText result;
  for (int b = 0; b < static_cast<int>(books.size()) && b < kBookCount; ++b) {
    const UsfmBook& book = books[b];
    if (book.chapters.empty()) return Fail(error, book.file + ": no chapters");
    const std::vector<UsfmSpan>* prefix = nullptr;
    std::vector<UsfmSpan> opening;
    if (!book.introduction.empty()) {
      if (b == kBookNumberedFromZero) {
        BuiltChapter prologue;
        if (!PrologueChapter(book, b, &prologue, error)) return false;
        result.chapters.push_back(std::move(prologue));
      } else if (b == kEsther) {
        for (const UsfmParagraph& p : book.introduction) {
          if (!opening.empty()) opening.push_back({" ", false, p.line});
          opening.insert(opening.end(), p.spans.begin(), p.spans.end());
        }
        prefix = &opening;
      } else {
        return Fail(error, Where(book, book.introduction.front().line) +
                               ": an introduction before chapter 1, which only Sirach and Esther may have");
      }
    }
    for (std::size_t c = 0; c < book.chapters.size(); ++c) {
      const UsfmChapter& source = book.chapters[c];
      if (source.number != static_cast<int>(c) + 1) {
        return Fail(error, Where(book, source.line) + ": chapter " + std::to_string(source.number) +
                               (c == 0 ? " comes first" : " follows chapter " + std::to_string(book.chapters[c - 1].number)) +
                               " (chapters are numbered 1, 2, ...)");
      }
      BuiltChapter chapter;
      if (!PlainChapter(book, b, source, c == 0 ? prefix : nullptr, &chapter, error)) return false;
      if (b == kManassehLetteredBook && c + 1 == book.chapters.size()) {
        if (!AppendLetteredVerses(manasseh, &chapter, error)) return false;
      }
      result.chapters.push_back(std::move(chapter));
    }
    ++result.books;
  }
  *text = std::move(result);
  return true;
}

bool WriteTextFiles(const BuiltText& text, const std::string& folder, TextStageReport* report, std::string* error) {
  std::vector<StoredChapter> stored;
  stored.reserve(text.chapters.size());
  int verses = 0;
  for (const BuiltChapter& c : text.chapters) {
    StoredChapter s;
    s.name = Cp1251ToUtf8(bookShortNames[c.bookIndex]) + " " + std::to_string(c.number) +
             (c.verses.empty() ? "" : " (" + c.verses.front().source + ")");
    s.bookIndex = c.bookIndex;
    s.firstVerse = c.firstVerse;
    s.lastVerse = c.lastVerse;
    s.letteredAfter = c.letteredAfter;
    s.letteredCount = c.letteredCount;
    s.leadLines = c.leadLines;
    for (const BuiltVerse& v : c.verses) s.verses.push_back({v.lines});
    verses += static_cast<int>(c.verses.size());
    stored.push_back(std::move(s));
  }
  TextStoreImage image;
  if (!EncodeTextStore(stored, &image, error)) return false;
  if (!WriteTextStore(folder, image, error)) return false;
  report->books = text.books;
  report->chapters = static_cast<int>(text.chapters.size());
  report->verses = verses;
  report->textBytes = image.textBytes;
  report->codedBytes = image.codedText.size();
  report->longestChapterCoded = image.longestChapter;
  return true;
}

bool RunTextStage(const std::string& usfmFolder, const std::string& outFolder, BuiltText* text,
                  TextStageReport* report, std::string* error) {
  std::vector<UsfmBook> books;
  UsfmBook manasseh;
  return ReadUsfmFolder(usfmFolder, &books, &manasseh, error) && AssembleText(books, manasseh, text, error) &&
         WriteTextFiles(*text, outFolder, report, error);
}

}  // namespace zelmar::builder

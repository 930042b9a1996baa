/*
 * Builds the stored text from a folder of USFM books. RunTextStage reads the files into one slot
 * per book, assembles chapters and verses in memory, then encodes and writes them, and the first
 * failure ends the run. The Prayer of Manasseh is read apart from the books and joins one of them
 * as lettered verses. An introduction becomes either a chapter of its own or the opening of the
 * first verse, depending on the book.
 */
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

// The position here is the book index used throughout the stage. It also indexes bookFullNames and
// bookShortNames, so the three orders must agree.
const char* const kBookIds[77] = {
    "GEN", "EXO", "LEV", "NUM", "DEU", "JOS", "JDG", "RUT", "1SA", "2SA", "1KI", "2KI", "1CH", "2CH",
    "EZR", "NEH", "1ES", "TOB", "JDT", "EST", "JOB", "PSA", "PRO", "ECC", "SNG", "WIS", "SIR", "ISA",
    "JER", "LAM", "LJE", "BAR", "EZK", "DAN", "HOS", "JOL", "AMO", "OBA", "JON", "MIC", "NAM", "HAB",
    "ZEP", "HAG", "ZEC", "MAL", "1MA", "2MA", "3MA", "2ES", "MAT", "MRK", "LUK", "JHN", "ACT", "JAS",
    "1PE", "2PE", "1JN", "2JN", "3JN", "JUD", "ROM", "1CO", "2CO", "GAL", "EPH", "PHP", "COL", "1TH",
    "2TH", "1TI", "2TI", "TIT", "PHM", "HEB", "REV",
};

namespace {

// The position of EST in kBookIds, counted from 0; it must follow any change of that order.
constexpr int kEsther = 19;
// The message in CheckVerseNumbers spells out 255 and has to change together with this value.
constexpr int kMaxVerseNumber = 255;

// The sources as given cannot be placed in the text: the user's input is refused.
Status Fail(std::string text) { return Status::InvalidArgument(std::move(text)); }

std::string BookName(int book) { return Cp1251ToUtf8(bookFullNames[book]); }

std::string Where(const UsfmBook& book, int line) { return book.file + ":" + std::to_string(line); }

// One verse of the source, its text given as spans, placed in a chapter.
Status BuildVerse(const UsfmBook& book, int line, const std::vector<UsfmSpan>& spans, int number,
                  unsigned char letter, BuiltVerse* verse) {
  verse->number = number;
  verse->letter = letter;
  verse->label = letter != 0 ? std::string(1, static_cast<char>(letter)) : std::to_string(number);
  verse->source = Where(book, line);
  // Normalising comes before layout, so the line length is counted in code page 866 bytes, with
  // the '%' marks included.
  if (Status s = NormaliseSpans(spans, book.file, &verse->text); !s.ok()) return s;
  std::string tooLong;
  if (!LayOutVerse(verse->label, verse->text, &verse->lines, &tooLong)) {
    return Fail(verse->source + ": a word of " + std::to_string(tooLong.size()) +
                           " characters does not fit into a line of " + std::to_string(kMaxLineLength) + ": " +
                           Cp866ToUtf8(tooLong));
  }
  return Status::OK();
}

// Verses numbered first, first + 1, ... without gaps.
Status CheckVerseNumbers(const UsfmBook& book, const UsfmChapter& chapter) {
  // PlainChapter takes the first and the last verse right after this check, so an empty chapter
  // must stop here.
  if (chapter.verses.empty()) {
    return Fail(Where(book, chapter.line) + ": chapter " + std::to_string(chapter.number) + " has no verses");
  }
  for (std::size_t i = 0; i < chapter.verses.size(); ++i) {
    const UsfmVerse& v = chapter.verses[i];
    if (v.number < 1 || v.number > kMaxVerseNumber) {
      return Fail(Where(book, v.line) + ": verse number " + std::to_string(v.number) + " is outside 1 .. 255");
    }
    // The first verse is free to start above 1: 4, 5, 6 passes, while 4, 6 is refused at 6.
    if (i > 0 && v.number != chapter.verses[i - 1].number + 1) {
      return Fail(Where(book, v.line) + ": verse " + std::to_string(v.number) + " follows verse " +
                             std::to_string(chapter.verses[i - 1].number) + " in chapter " +
                             std::to_string(chapter.number));
    }
  }
  return Status::OK();
}

// Sets only what plain chapters and the prologue share. The verse range is left to the caller, and
// the lettered counts stay 0 unless AppendLetteredVerses sets them.
void StartChapter(int bookIndex, int number, BuiltChapter* chapter) {
  chapter->bookIndex = bookIndex;
  chapter->number = number;
  chapter->leadLines = {std::string(1, kHiddenMark) + std::to_string(number)};
}

Status PlainChapter(const UsfmBook& book, int bookIndex, const UsfmChapter& source,
                    const std::vector<UsfmSpan>* prefix, BuiltChapter* chapter) {
  if (Status s = CheckVerseNumbers(book, source); !s.ok()) return s;
  StartChapter(bookIndex, source.number, chapter);
  chapter->firstVerse = source.verses.front().number;
  chapter->lastVerse = source.verses.back().number;
  for (std::size_t i = 0; i < source.verses.size(); ++i) {
    const UsfmVerse& v = source.verses[i];
    std::vector<UsfmSpan> spans;
    // Text before the first verse has no verse of its own, so it is put in front of that verse:
    // the prefix, then the heading. These spans keep their own line numbers, so a character
    // refused in a heading is reported at the heading's line.
    if (i == 0) {
      if (prefix != nullptr) spans = *prefix;
      spans.insert(spans.end(), source.heading.begin(), source.heading.end());
      // Keeps the last word of the heading apart from the first word of the verse. With nothing
      // before it, the blank vanishes, since the normaliser writes none at the start.
      spans.push_back({" ", false, v.line});
    }
    spans.insert(spans.end(), v.spans.begin(), v.spans.end());
    BuiltVerse verse;
    if (Status s = BuildVerse(book, v.line, spans, v.number, 0, &verse); !s.ok()) return s;
    chapter->verses.push_back(std::move(verse));
  }
  return Status::OK();
}

// Sirach's prologue: chapter 0, a verse per paragraph.
Status PrologueChapter(const UsfmBook& book, int bookIndex, BuiltChapter* chapter) {
  StartChapter(bookIndex, 0, chapter);
  chapter->firstVerse = 1;
  // Verses are numbered by paragraph: three paragraphs give 1 to 3. AssembleText calls this only
  // with a non-empty introduction, so the range is never empty.
  chapter->lastVerse = static_cast<int>(book.introduction.size());
  for (std::size_t i = 0; i < book.introduction.size(); ++i) {
    BuiltVerse verse;
    const UsfmParagraph& p = book.introduction[i];
    if (Status s = BuildVerse(book, p.line, p.spans, static_cast<int>(i) + 1, 0, &verse); !s.ok()) return s;
    chapter->verses.push_back(std::move(verse));
  }
  return Status::OK();
}

// The Prayer of Manasseh as lettered verses after the last verse of the chapter.
Status AppendLetteredVerses(const UsfmBook& manasseh, BuiltChapter* chapter) {
  if (manasseh.chapters.size() != 1) {
    return Fail(manasseh.file + ": the Prayer of Manasseh must be one chapter, not " +
                           std::to_string(manasseh.chapters.size()));
  }
  const UsfmChapter& source = manasseh.chapters.front();
  if (Status s = CheckVerseNumbers(manasseh, source); !s.ok()) return s;
  // The letters are taken from verseLettersDos by position, so this limit keeps the index below
  // within the letter count.
  if (source.verses.size() > static_cast<std::size_t>(kVerseLetterCount)) {
    return Fail(Where(manasseh, source.line) + ": " + std::to_string(source.verses.size()) +
                           " verses, more than the " + std::to_string(kVerseLetterCount) + " verse letters");
  }
  // The chapter must already have its plain verses and lastVerse. If it ends at verse 23 and the
  // prayer has 15 verses, letteredAfter is 23 and letteredCount 15. Each lettered verse then
  // carries the number 23 with its own letter, and lastVerse stays 23.
  chapter->letteredAfter = chapter->lastVerse;
  chapter->letteredCount = static_cast<int>(source.verses.size());
  for (std::size_t i = 0; i < source.verses.size(); ++i) {
    const UsfmVerse& v = source.verses[i];
    BuiltVerse verse;
    if (Status s = BuildVerse(manasseh, v.line, v.spans, chapter->letteredAfter, verseLettersDos[i], &verse);
        !s.ok()) {
      return s;
    }
    chapter->verses.push_back(std::move(verse));
  }
  return Status::OK();
}

}  // namespace

// On success the books stand in kBookIds order with no slot free, and the prayer is in *manasseh.
// After a failure both outputs may be partly filled.
Status ReadUsfmFolder(const std::string& folder, std::vector<UsfmBook>* books, UsfmBook* manasseh) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Status::NotFound(folder + ": no such folder");
  std::vector<std::string> files;
  fs::directory_iterator it(folder, ec), end;
  // The loop stops on an error as well as at the end of the folder, and so does a failed opening;
  // the check of ec after the loop tells these apart.
  for (; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".usfm") continue;
    // A separate error code keeps trouble with one entry from being taken for a failure of the
    // folder walk.
    std::error_code type;
    const bool regular = it->is_regular_file(type);
    // A link to nothing or a link loop named as a book is a book that cannot be read.
    if (type) {
      const std::string message = it->path().string() + ": " + type.message();
      return type == std::errc::no_such_file_or_directory ? Status::NotFound(message) : Status::IoError(message);
    }
    // A directory whose name ends in .usfm is passed over without an error.
    if (regular) files.push_back(it->path().string());
  }
  if (ec) return Status::IoError(folder + ": " + ec.message());
  // The directory iterator promises no order. Sorting makes the reading order, and with it the
  // first error reported, the same for the same files.
  std::sort(files.begin(), files.end());

  std::map<std::string, int> indexOfId;
  for (int b = 0; b < kBookCount; ++b) indexOfId[kBookIds[b]] = b;
  // An empty file name marks a slot as free. The duplicate check and the search for missing books
  // below both rely on this.
  books->assign(kBookCount, UsfmBook{});
  bool haveManasseh = false;
  for (const std::string& path : files) {
    UsfmBook book;
    if (Status s = ReadUsfmFile(path, &book); !s.ok()) return s;
    // The prayer has no slot among the books, so it is picked out before the lookup, which would
    // refuse its code as unknown.
    if (book.id == kManassehId) {
      if (haveManasseh) return Fail(book.file + ": a second file with \\id " + book.id + " (" + manasseh->file + ")");
      *manasseh = std::move(book);
      haveManasseh = true;
      continue;
    }
    const auto it = indexOfId.find(book.id);
    if (it == indexOfId.end()) {
      return Fail(book.file + ": " + (book.id.empty() ? "no \\id line" : "unknown book code \\id " + book.id));
    }
    UsfmBook& slot = (*books)[it->second];
    if (!slot.file.empty()) return Fail(book.file + ": a second file with \\id " + book.id + " (" + slot.file + ")");
    slot = std::move(book);
  }
  // A gap can be told only after all files are read. The first missing book in index order is the
  // one reported.
  for (int b = 0; b < kBookCount; ++b) {
    if ((*books)[b].file.empty()) {
      return Status::NotFound(folder + ": no file for the book " + BookName(b) + " (\\id " + kBookIds[b] + ")");
    }
  }
  if (!haveManasseh) return Status::NotFound(folder + ": no file for the Prayer of Manasseh (\\id MAN)");
  return Status::OK();
}

Status AssembleText(const std::vector<UsfmBook>& books, const UsfmBook& manasseh, BuiltText* text) {
  // The text is built aside and moved out at the end, so a failure leaves *text as it was.
  BuiltText result;
  for (int b = 0; b < static_cast<int>(books.size()) && b < kBookCount; ++b) {
    const UsfmBook& book = books[b];
    if (book.chapters.empty()) return Fail(book.file + ": no chapters");
    const std::vector<UsfmSpan>* prefix = nullptr;
    // The prefix may point to this vector, so it has to live until the book's first chapter is
    // built.
    std::vector<UsfmSpan> opening;
    if (!book.introduction.empty()) {
      if (b == kBookNumberedFromZero) {
        // Stored before the loop over the chapters, so that chapter 0 stands ahead of chapter 1.
        BuiltChapter prologue;
        if (Status s = PrologueChapter(book, b, &prologue); !s.ok()) return s;
        result.chapters.push_back(std::move(prologue));
      } else if (b == kEsther) {
        for (const UsfmParagraph& p : book.introduction) {
          // The blank goes between paragraphs only, so that the last word of one does not run into
          // the first word of the next.
          if (!opening.empty()) opening.push_back({" ", false, p.line});
          opening.insert(opening.end(), p.spans.begin(), p.spans.end());
        }
        prefix = &opening;
      } else {
        return Fail(Where(book, book.introduction.front().line) +
                               ": an introduction before chapter 1, which only Sirach and Esther may have");
      }
    }
    for (std::size_t c = 0; c < book.chapters.size(); ++c) {
      const UsfmChapter& source = book.chapters[c];
      // The number must match the position: the chapter at index 0 is 1, and a 3 right after 1 is
      // refused.
      if (source.number != static_cast<int>(c) + 1) {
        return Fail(Where(book, source.line) + ": chapter " + std::to_string(source.number) +
                               (c == 0 ? " comes first" : " follows chapter " + std::to_string(book.chapters[c - 1].number)) +
                               " (chapters are numbered 1, 2, ...)");
      }
      BuiltChapter chapter;
      if (Status s = PlainChapter(book, b, source, c == 0 ? prefix : nullptr, &chapter); !s.ok()) return s;
      // Runs after PlainChapter, which sets the lastVerse that the lettered verses are attached
      // to.
      if (b == kManassehLetteredBook && c + 1 == book.chapters.size()) {
        if (Status s = AppendLetteredVerses(manasseh, &chapter); !s.ok()) return s;
      }
      result.chapters.push_back(std::move(chapter));
    }
    ++result.books;
  }
  *text = std::move(result);
  return Status::OK();
}

// The report is filled only after both encoding and writing succeed; on a failure it is left
// untouched.
Status WriteTextFiles(const BuiltText& text, const std::string& folder, TextStageReport* report) {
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
    // Only the laid-out lines go to the store; the plain text, label and source of a verse stay in
    // the model.
    for (const BuiltVerse& v : c.verses) s.verses.push_back({v.lines});
    // Lettered verses and the prologue's paragraphs count as verses here, just as the prologue
    // counts as a chapter in the report.
    verses += static_cast<int>(c.verses.size());
    stored.push_back(std::move(s));
  }
  TextStoreImage image;
  if (Status s = EncodeTextStore(stored, &image); !s.ok()) return s;
  if (Status s = WriteTextStore(folder, image); !s.ok()) return s;
  report->books = text.books;
  report->chapters = static_cast<int>(text.chapters.size());
  report->verses = verses;
  report->textBytes = image.textBytes;
  report->codedBytes = image.codedText.size();
  report->longestChapterCoded = image.longestChapter;
  return Status::OK();
}

// When only the writing fails, *text already holds the complete assembled text.
Status RunTextStage(const std::string& usfmFolder, const std::string& outFolder, BuiltText* text,
                    TextStageReport* report) {
  std::vector<UsfmBook> books;
  UsfmBook manasseh;
  if (Status s = ReadUsfmFolder(usfmFolder, &books, &manasseh); !s.ok()) return s;
  if (Status s = AssembleText(books, manasseh, text); !s.ok()) return s;
  return WriteTextFiles(*text, outFolder, report);
}

}  // namespace zelmar::builder

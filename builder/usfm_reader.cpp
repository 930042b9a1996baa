/*
 * Turns USFM text into a UsfmBook: chapters, verses and introduction paragraphs, each with its
 * source line and its text as spans. Parser::Run walks the bytes once, giving each backslash to
 * Marker and other bytes outside notes to Text. Markers open chapters and verses or switch the
 * state (inside a note, depth of \add, introduction), and Text appends to whatever was opened
 * last. The first error stops the walk, and its message carries file and line.
 */
#include "builder/usfm_reader.h"

#include "builder/input_file.h"

#include <cctype>
#include <set>

namespace zelmar::builder {
namespace {

// Markers whose text, to the end of the line, is not Bible text.
const std::set<std::string> kDroppedLines = {
    "ide", "rem", "h", "toc1", "toc2", "toc3", "mt", "mt1", "mt2", "mt3", "mt4",
    "is", "is1", "is2", "s", "s1", "s2", "s3", "ms", "ms1", "ms2", "r", "sts", "usfm",
};
// Notes: dropped with everything inside them.
const std::set<std::string> kNotes = {"f", "fe", "x"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The UTF-8 character at pos, for messages.
std::string CharacterAt(const std::string& text, std::size_t pos) {
  // Bytes of the form 10xxxxxx continue a character, so '€' is taken with all its three bytes. pos
  // must be at a first byte.
  std::size_t end = pos + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(pos, end - pos);
}

class Parser {
 public:
  // Keeps references to the text and the file name, so both must outlive the parser.
  Parser(const std::string& text, const std::string& fileName, UsfmBook* book)
      : text_(text), file_(fileName), book_(book) {}

  Status Run() {
    book_->file = file_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\\') {
        if (!Marker()) break;
        continue;
      }
      // Newlines are consumed only here; the helpers stop in front of them, which keeps line_
      // right even inside notes and dropped lines. Text is called after the step, so its character
      // is at pos_ - 1.
      ++pos_;
      if (c == '\n') ++line_;
      if (note_) continue;
      if (!Text(c)) break;
    }
    // An open note swallows the rest of the book, so the error names the line where it began.
    if (error_.empty() && note_) Fail(noteLine_, "a footnote is not closed");
    if (!error_.empty()) return Status::InvalidArgument(error_);
    return Status::OK();
  }

 private:
  // Returns false so that a caller can fail and leave in one statement; Run stops on false and
  // reports error_.
  bool Fail(int line, const std::string& reason) {
    error_ = file_ + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }

  // The word after a marker (up to white space or the next marker).
  std::string Word() {
    // The result is empty when a newline or a marker comes next. In "\va 3\va*" the word ends at
    // the backslash and is "3".
    SkipBlanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '\\') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  bool Number(const char* what, int* out) {
    const std::string word = Word();
    // Four digits at most keep std::stoi in range, so it cannot throw. "12a" and "1-2" are
    // refused; 0 passes here.
    bool digits = !word.empty() && word.size() <= 4;
    for (char ch : word) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
    if (!digits) {
      return Fail(line_, std::string(what) + " number '" + word + "' is not a number");
    }
    *out = std::stoi(word);
    // Takes one blank only, the one that separates the number from the text; further blanks belong
    // to the text.
    if (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    return true;
  }

  bool Marker() {
    const int markerLine = line_;
    std::size_t p = pos_ + 1;
    // A nested marker such as \+add is handled like \add.
    if (p < text_.size() && text_[p] == '+') ++p;
    const std::size_t nameStart = p;
    while (p < text_.size() && (std::islower(static_cast<unsigned char>(text_[p])) ||
                                std::isdigit(static_cast<unsigned char>(text_[p])))) {
      ++p;
    }
    const std::string name = text_.substr(nameStart, p - nameStart);
    if (name.empty()) return Fail(markerLine, "a backslash that begins no marker");
    const bool closing = p < text_.size() && text_[p] == '*';
    if (closing) ++p;
    pos_ = p;
    // The blank after an opening marker belongs to the marker.
    if (!closing && pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;

    // Inside a note only its own closing marker counts: in "\f + \ft сноска\f*" the \ft is passed
    // over and \f* ends the note. This check must come first, or markers in the note would change
    // the book.
    if (note_) {
      if (closing && name == noteName_) note_ = false;
      return true;
    }
    if (kNotes.count(name) != 0) {
      if (!closing) {
        note_ = true;
        noteName_ = name;
        noteLine_ = markerLine;
      }
      return true;
    }
    if (closing) {
      // The guard keeps a stray \add* from taking the depth below zero.
      if (name == "add" && added_ > 0) --added_;
      return true;
    }
    if (name == "id") {
      // "\id GEN, only.bible, ...": the code is the word's letters and digits.
      const std::string word = Word();
      std::size_t n = 0;
      while (n < word.size() && std::isalnum(static_cast<unsigned char>(word[n]))) ++n;
      book_->id = word.substr(0, n);
      // The rest of the line would otherwise reach Text and fail as text before the first chapter.
      SkipLine();
      return true;
    }
    if (kDroppedLines.count(name) != 0) {
      SkipLine();
      return true;
    }
    if (name == "add") {
      ++added_;
      return true;
    }
    if (name == "c") return Chapter(markerLine);
    if (name == "v") return Verse(markerLine);
    if (name == "va") return AlternateVerse(markerLine);
    // After the first \c an \ip is an ordinary paragraph marker and its text stays in the chapter.
    if (name == "ip" && book_->chapters.empty()) {
      book_->introduction.push_back({markerLine, {}});
      introduction_ = true;
      return true;
    }
    // Paragraphs and character styles: the marker goes, the text stays.
    return true;
  }

  bool Chapter(int markerLine) {
    int number = 0;
    if (!Number("chapter", &number)) return false;
    book_->chapters.push_back({number, markerLine, {}, {}});
    introduction_ = false;
    verseJustStarted_ = false;
    // An \add left open ends with its chapter and does not mark the next one.
    added_ = 0;
    return true;
  }

  bool Verse(int markerLine) {
    int number = 0;
    if (!Number("verse", &number)) return false;
    // Checked after the number is read, so that the message can name the verse.
    if (book_->chapters.empty()) return Fail(markerLine, "verse " + std::to_string(number) + " before the first chapter");
    book_->chapters.back().verses.push_back({number, markerLine, {}});
    verseJustStarted_ = true;
    return true;
  }

  // \va N\va*: the number of the verse just started, or a verse of its own.
  bool AlternateVerse(int markerLine) {
    int number = 0;
    if (!Number("verse", &number)) return false;
    SkipBlanks();
    if (text_.compare(pos_, 4, "\\va*") != 0) return Fail(markerLine, "\\va " + std::to_string(number) + " is not closed by \\va*");
    pos_ += 4;
    if (book_->chapters.empty()) return Fail(markerLine, "verse " + std::to_string(number) + " before the first chapter");
    auto& verses = book_->chapters.back().verses;
    // "\v 2 \va 3\va*" makes the verse number 3. With text since the last \v, as in "\v 1 Раз. \va
    // 2\va*", a new verse 2 begins instead.
    if (verseJustStarted_ && !verses.empty()) {
      verses.back().number = number;
    } else {
      verses.push_back({number, markerLine, {}});
    }
    // A second \va right after this one opens a verse of its own.
    verseJustStarted_ = false;
    return true;
  }

  bool Text(char c) {
    std::vector<UsfmSpan>* spans = nullptr;
    if (!book_->chapters.empty()) {
      UsfmChapter& chapter = book_->chapters.back();
      // Text ahead of the first verse of a chapter, such as a psalm's title, is kept apart as the
      // heading.
      spans = chapter.verses.empty() ? &chapter.heading : &chapter.verses.back().spans;
    } else if (introduction_ && !book_->introduction.empty()) {
      spans = &book_->introduction.back().spans;
    }
    // Run has already counted this newline, but it belongs to the line it ends.
    const int line = c == '\n' ? line_ - 1 : line_;
    if (spans == nullptr) {
      if (IsSpace(c)) return true;
      return Fail(line, "text before the first chapter: '" + CharacterAt(text_, pos_ - 1) + "'");
    }
    // White space leaves the flag set, so blanks or a line break may stand between \v and \va.
    if (!IsSpace(c)) verseJustStarted_ = false;
    const bool added = added_ > 0;
    // A span has one line and one added state, so "Псалом \add Давида\add*." gives three spans.
    // Characters of several bytes stay whole, as neither value changes between their bytes.
    if (spans->empty() || spans->back().added != added || spans->back().line != line) {
      spans->push_back({std::string(), added, line});
    }
    spans->back().text += c;
    return true;
  }

  const std::string& text_;
  const std::string& file_;
  UsfmBook* book_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool note_ = false;
  std::string noteName_;
  int noteLine_ = 0;
  // Depth of open \add markers; text is marked as added while it is above zero.
  int added_ = 0;
  bool introduction_ = false;
  bool verseJustStarted_ = false;
  std::string error_;
};

}  // namespace

Status ParseUsfm(const std::string& text, const std::string& fileName, UsfmBook* book) {
  *book = UsfmBook{};
  return Parser(text, fileName, book).Run();
}

Status ReadUsfmFile(const std::string& path, UsfmBook* book) {
  // The longest book of the text is under 400 KB.
  constexpr std::uint64_t kBookFileLimit = 64u << 20;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::string contents;
  if (Status s = ReadInputFile(path, kBookFileLimit, &contents); !s.ok()) return s;
  return ParseUsfm(contents, name, book);
}

}  // namespace zelmar::builder

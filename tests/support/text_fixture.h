#pragma once
// Small text databases for tests: a temporary folder, and text.d0/d1/d2 written
// from a few chapters given as UTF-8 verse texts. Header-only, so that every test
// program can use it with nothing but the engine.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/charset.h"
#include "engine/text/text_store_writer.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/index_fixture.h"

namespace zelmar::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelmar-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A UTF-8 literal in code page 866 / 1251 (test texts are written in UTF-8).
inline std::string Dos(std::string_view utf8) {
  std::string out;
  Utf8ToCp866(utf8, &out);
  return out;
}
inline std::string Win(std::string_view utf8) {
  std::string out;
  Utf8ToCp1251(utf8, &out);
  return out;
}

// One chapter: its shown number and its verses in reading order. A verse text may
// hold '\n' to spread it over several lines; every line must stay within 80
// characters with its label. Labels follow the numbering of the chapter record.
struct FixtureChapter {
  int book = 0;
  int number = 1;
  std::vector<std::string> verses;  // UTF-8
  int firstVerse = 1;
  int letteredAfter = 0;
  int letteredCount = 0;
};

inline StoredChapter LayOut(const FixtureChapter& c) {
  StoredChapter out;
  out.bookIndex = c.book;
  out.firstVerse = c.firstVerse;
  out.lastVerse = c.firstVerse + static_cast<int>(c.verses.size()) - 1 - c.letteredCount;
  out.letteredAfter = c.letteredAfter;
  out.letteredCount = c.letteredCount;
  out.leadLines.push_back("$" + std::to_string(c.number));
  for (std::size_t k = 0; k < c.verses.size(); ++k) {
    const int n = c.firstVerse + static_cast<int>(k);
    std::string label;
    if (c.letteredCount == 0 || n <= c.letteredAfter) {
      label = std::to_string(n);
    } else if (n <= c.letteredAfter + c.letteredCount) {
      label = std::string(1, static_cast<char>(verseLettersDos[n - c.letteredAfter - 1]));
    } else {
      label = std::to_string(n - c.letteredCount);
    }
    StoredVerse verse;
    std::string text = Dos(c.verses[k]);
    std::string line = "#" + label + " ";
    for (char ch : text) {
      if (ch == '\n') {
        verse.lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    verse.lines.push_back(line);
    out.verses.push_back(std::move(verse));
  }
  return out;
}

// Writes text.d0, text.d1 and text.d2 into directory, and an empty word index and
// morphology (index_fixture.h) so that the whole file set opens; the error text,
// or empty.
inline std::string WriteFixtureDatabase(const std::string& directory, const std::vector<FixtureChapter>& chapters) {
  std::vector<StoredChapter> stored;
  for (const FixtureChapter& c : chapters) stored.push_back(LayOut(c));
  TextStoreImage image;
  if (Status s = EncodeTextStore(stored, &image); !s.ok()) return s.message();
  if (Status s = WriteTextStore(directory, image); !s.ok()) return s.message();
  return WriteEmptyIndex(directory);
}

}  // namespace zelmar::testing

#pragma once
// A tiny Synodal text for builder tests: 77 book files and the Prayer of Manasseh,
// two short verses a book, with the introductions of Sirach and Esther. A test
// replaces the text of any file to show one case.
#include <map>
#include <string>

#include "builder/text_stage.h"
#include "tests/support/text_fixture.h"

namespace zelmar::testing {

inline constexpr int kSirach = 26;
inline constexpr int kEsther = 19;
inline constexpr int kSecondChronicles = 13;

inline std::string UsfmFileName(int book) {
  char name[32];
  // The Prayer of Manasseh sits between 2 Chronicles and Ezra, as in the edition.
  const int number = book <= kSecondChronicles ? book + 1 : book + 2;
  std::snprintf(name, sizeof name, "%02d-book.usfm", number);
  return name;
}
inline std::string ManassehFileName() { return "15-prayerofmanasseh.usfm"; }

inline std::string DefaultBookText(int book) {
  const std::string id = builder::kBookIds[book];
  std::string text = "\\id " + id + ", test\n\\ide UTF-8\n\\mt Книга " + std::to_string(book + 1) + "\n";
  if (book == kSirach) text += "\\ib\n\\is Предисловие\n\\ip Первое слово.\n\\ip Второе слово.\n\\ie\n";
  if (book == kEsther) text += "\\ib\n\\ip [Сон Мардохея.]\n\\ie\n";
  text += "\\c 1\n\\p \\v 1 Начало книги " + std::to_string(book + 1) + ".\n\\v 2 Второй стих.\n";
  if (book == kSecondChronicles) text += "\\c 2\n\\p \\v 1 Один.\n\\v 2 Два.\n";
  return text;
}

inline std::string DefaultManassehText() {
  return "\\id MAN, test\n\\mt Молитва Манассии\n\\c 1\n\\p \\v 1 Господи.\n\\v 2 Боже.\n\\v 3 Аминь.\n";
}

// Writes the folder; texts maps a book index (or -1 for the Prayer of Manasseh) to
// the file's text, an empty text leaving the file out.
inline void WriteUsfmFolder(const std::string& folder, const std::map<int, std::string>& texts = {}) {
  for (int b = -1; b < 77; ++b) {
    const auto it = texts.find(b);
    const std::string text = it != texts.end() ? it->second : b < 0 ? DefaultManassehText() : DefaultBookText(b);
    if (text.empty()) continue;
    WriteBytes(folder + "/" + (b < 0 ? ManassehFileName() : UsfmFileName(b)), text);
  }
}

}  // namespace zelmar::testing

#pragma once
// References as people write them: "Ин 3:16", "Ин 3", "От Иоанна 3:16-18", "Быт 1",
// "Сир 0", "2 Пар 36:23а", "1Ин 4 8", "Прем. Соломона 2". The book is a full or a short
// name of the book table, in any case, with or without the blanks and dots; the
// chapter and the verse are parted by ':' or a blank; a verse may carry its letter.
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/bible.h"

namespace zelmar::cli {

struct VerseLabel {
  int number = 0;
  unsigned char letter = 0;  // 0, or a verse letter in code page 1251
};

struct Reference {
  int book = -1;
  bool hasChapter = false;
  int chapter = 0;  // as shown (Sirach from 0)
  bool hasVerses = false;
  VerseLabel first;
  VerseLabel last;  // equal to first for a single verse
};

// Parses a UTF-8 reference (ё read as е); false with a message.
bool ParseReference(std::string_view text, Reference* out, std::string* error);

// The verses a reference names in the loaded database, in reading order; false
// with a message when the book, chapter or verse is not there.
bool ResolveReference(const Reference& reference, std::vector<TVerse>* verses, std::string* error);

}  // namespace zelmar::cli

#pragma once
// Book names as people type them, one rule for every place that reads one (a
// reference, the book list of a search): a full or a short name of the book table
// ("От Иоанна", "Ин"), in any case, ё as е, with or without its blanks and dots
// ("1Ин.", "Прем Соломона", "ИИСУС СЫН СИРАХОВ"). Only the letters and digits of a
// name count; anything else before and between them is passed over. Texts are code
// page 1251.
#include <cstddef>
#include <string_view>

namespace zelmar {

// The book whose full or short name a whole text is (the name as below, followed by
// nothing but blanks and dots), or -1.
int FindBookName1251(std::string_view text1251);

// The book whose name begins a text (a reference: "Ин 3:16", "1Ин. 4.8"): of the
// full and short names whose letters and digits begin the text and are not followed
// at once by a letter, the longest; -1 when none. *end: the offset right after the
// name's last letter or digit.
int MatchBookName1251(std::string_view text1251, std::size_t* end);

}  // namespace zelmar

#pragma once
// The program's edge between the engine's byte texts and Qt's QString. The engine
// works in code page 866 (text, word lists) and names things in code page 1251
// (book names, messages); the windows show Unicode. Every conversion keeps one
// character per byte, so character offsets stay valid across it.
#include <QString>
#include <string>
#include <string_view>

namespace zelmar {

// Code page 1251 bytes to Unicode, one character per byte.
QString FromWindows(std::string_view text1251);
inline QString FromWindows(const char* text1251) {
  return FromWindows(std::string_view(text1251 != nullptr ? text1251 : ""));
}
// Code page 866 bytes to Unicode through the 866 -> 1251 table (so box-drawing
// characters become what the program has always shown for them).
QString FromDos(std::string_view text866);

// Unicode to code page 1251; a character the page lacks becomes a blank.
std::string ToWindows(const QString& text);

// What a reader types goes to the engine with ё/Ё as е/Е, as the lexer's FoldYo
// reads them: the text has no ё. (A query goes to the engine as typed, in UTF-8.)
QString FoldYo(QString text);

// A UTF-8 literal of the program's own texts in code page 1251 (the engine's
// message tables compare and return 1251).
std::string Win1251(std::string_view utf8);

}  // namespace zelmar

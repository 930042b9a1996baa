#pragma once
// Where the morphology stage learns which lexemes a word form of the text belongs
// to. The OpenCorpora dictionary is the real source; tests give small tables.
// Every text is code page 866, lower case, without ё.
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::builder {

struct LexemeForm {
  std::string text;
  int prefix = 0;  // 0: none; else the number of the paradigm prefix the form carries
};

struct TextLexeme {
  std::string id;                 // tells lexemes apart (the same id: the same lexeme)
  std::vector<LexemeForm> forms;  // forms[0] is the normal form
};

class LexemeSource {
 public:
  virtual ~LexemeSource() = default;
  // The lexemes the word is a form of; empty when the source does not know it.
  virtual std::vector<TextLexeme> LexemesOf(std::string_view word) const = 0;
};

}  // namespace zelmar::builder

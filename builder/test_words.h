#pragma once
// Helpers for the morphology tests: code page 866 back to UTF-8, and a lexeme
// source given as a small table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builder/lexeme_source.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/text_fixture.h"

namespace zelmar::builder {

using zelmar::testing::Dos;
inline std::string Utf8(const std::string& dos) { return Cp866ToUtf8(dos); }

// Lexemes as lists of UTF-8 forms ("по+" in front of a form marks prefix 1,
// "наи+" prefix 2); the first form is the normal form.
class TableLexemes : public LexemeSource {
 public:
  void Add(const std::string& id, const std::vector<std::string>& forms) {
    TextLexeme lexeme{id, {}};
    for (std::string f : forms) {
      int prefix = 0;
      if (f.rfind("по+", 0) == 0) prefix = 1, f.erase(0, std::string("по+").size());
      if (f.rfind("наи+", 0) == 0) prefix = 2, f.erase(0, std::string("наи+").size());
      lexeme.forms.push_back({Dos(f), prefix});
    }
    lexemes_.push_back(lexeme);
  }
  std::vector<TextLexeme> LexemesOf(std::string_view word) const override {
    std::vector<TextLexeme> out;
    for (const TextLexeme& l : lexemes_) {
      for (const LexemeForm& f : l.forms) {
        if (f.text == word) {
          out.push_back(l);
          break;
        }
      }
    }
    return out;
  }

 private:
  std::vector<TextLexeme> lexemes_;
};

}  // namespace zelmar::builder

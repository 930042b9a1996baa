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
// "наи+" prefix 2, "abbr:" an abbreviation, "voc:" a form of address, "pl:" a plural); the first
// form is the normal form. The kind, corpus share and part of speech hold for the
// lexeme's readings of every word.
class TableLexemes : public LexemeSource {
 public:
  void Add(const std::string& id, const std::vector<std::string>& forms, LexemeKind kind = LexemeKind::kOpen,
           double probability = -1, const std::string& partOfSpeech = {}) {
    TextLexeme lexeme{id, {}, kind, partOfSpeech, probability};
    for (std::string f : forms) {
      int prefix = 0;
      bool abbreviation = false, vocative = false, plural = false;
      if (f.rfind("abbr:", 0) == 0) abbreviation = true, f.erase(0, 5);
      if (f.rfind("voc:", 0) == 0) vocative = true, f.erase(0, 4);
      if (f.rfind("pl:", 0) == 0) plural = true, f.erase(0, 3);
      if (f.rfind("по+", 0) == 0) prefix = 1, f.erase(0, std::string("по+").size());
      if (f.rfind("наи+", 0) == 0) prefix = 2, f.erase(0, std::string("наи+").size());
      lexeme.forms.push_back({Dos(f), prefix, abbreviation, vocative, plural});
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

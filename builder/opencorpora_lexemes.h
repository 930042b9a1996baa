#pragma once
// The OpenCorpora dictionary as a lexeme source: a lexeme's forms in the text's
// spelling (code page 866, ё written е, each form once), the forms that no word of
// the text could be (other characters, more than 49 letters) left out.
#include "builder/lexeme_source.h"
#include "builder/opencorpora_dictionary.h"

namespace zelmar::builder {

class OpencorporaLexemes : public LexemeSource {
 public:
  explicit OpencorporaLexemes(const OpencorporaDictionary& dictionary) : dictionary_(dictionary) {}
  std::vector<TextLexeme> LexemesOf(std::string_view word) const override;

 private:
  const OpencorporaDictionary& dictionary_;
};

}  // namespace zelmar::builder

#include "builder/opencorpora_lexemes.h"

#include <algorithm>

#include "builder/dictionary_spelling.h"
#include "engine/search/lexer.h"

namespace zelmar::builder {

std::vector<TextLexeme> OpencorporaLexemes::LexemesOf(std::string_view word) const {
  std::vector<TextLexeme> out;
  for (const OpencorporaLexeme& lexeme : dictionary_.Lexemes(DictionarySpelling(word))) {
    TextLexeme item;
    item.id = std::to_string(lexeme.paradigm) + ":" + lexeme.stem;
    const std::vector<std::string> forms = dictionary_.Forms(lexeme);
    for (size_t f = 0; f < forms.size(); ++f) {
      auto text = TextSpelling(forms[f]);
      if (!text || text->empty() || text->size() > static_cast<size_t>(kMaxWordLength)) continue;
      const bool seen = std::any_of(item.forms.begin(), item.forms.end(),
                                    [&](const LexemeForm& known) { return known.text == *text; });
      if (!seen) item.forms.push_back({*text, dictionary_.FormPrefix(lexeme.paradigm, static_cast<uint16_t>(f))});
    }
    if (!item.forms.empty()) out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zelmar::builder

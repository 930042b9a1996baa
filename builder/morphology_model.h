#pragma once
// The morphology of the text as the database will hold it, before any file is
// written: the lexemes that occur in the text as stem entries, the global ending
// table, the paradigms (sets of ending numbers), and the forms that no lexeme
// covers. Everything is code page 866.
//
// Limits of the files, met here: ending numbers and paradigm numbers below 4096,
// at most 255 endings in a paradigm (a larger entry is cut into several entries of
// the same stem), at most 65535 ending numbers in all paradigms together. When the
// text's own forms need more endings than there are numbers, the build stops;
// forms beyond the text take the room that is left, the commonest endings first,
// and a form whose ending found no room goes to an entry of a longer stem.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/lexeme_source.h"
#include "builder/reading_rules.h"
#include "engine/search/paradigm_format.h"
#include "builder/text_words.h"
#include "engine/base/status.h"

namespace zelmar::builder {

// Ending numbers in all (the paradigms store them in 12 bits).
inline constexpr std::size_t kMaxEndings = kMaxEndingNumber + 1;

struct ModelEntry {
  std::string stem;
  std::uint16_t paradigm = 0;          // paradigm number
  std::vector<std::string> textForms;  // its forms that occur in the text, ascending
  std::vector<int> lexemes;            // indexes into MorphologyModel::lexemes
  bool own = false;                    // the entry of one form routed to itself
  bool guessed = false;                // the entry of a guessed lexeme
};

struct ModelLexeme {
  std::string id;
  std::string normalForm;
  std::vector<int> entries;            // indexes into MorphologyModel::entries
  std::vector<std::string> textForms;  // its forms that occur in the text, ascending
};

struct MorphologyFigures {
  std::size_t forms = 0, analysedForms = 0, unanalysedForms = 0, ownEntryForms = 0, guessedForms = 0;
  std::uint64_t runningWords = 0, analysedRunning = 0, unanalysedRunning = 0, ownEntryRunning = 0,
                guessedRunning = 0;
  std::size_t guessedLexemes = 0;      // lexemes guessed for forms the dictionary lacks
  std::size_t splitLexemes = 0;        // lexemes with more than one stem entry
  std::size_t endingsLeftOut = 0;      // endings of forms beyond the text for which
  std::size_t formsLeftOut = 0;        // the ending numbers had no room, and those forms,
  std::size_t longerStems = 0;         // which went to entries of longer stems
  std::size_t largestParadigm = 0;     // endings of the largest paradigm
  std::size_t paradigmElements = 0;    // ending numbers of all paradigms together
  ReadingRuleFigures rules;            // readings the reading rules refused
};

struct MorphologyModel {
  std::vector<std::string> endings;                    // by ending number; 0 is ""
  std::vector<std::vector<std::uint16_t>> paradigms;   // by paradigm number, ascending
  std::vector<ModelEntry> entries;
  std::vector<ModelLexeme> lexemes;
  // Lexemes guessed for forms the dictionary lacks, one entry each (their ids
  // begin with '?').
  std::vector<ModelLexeme> guessedLexemes;
  std::vector<std::string> unanalysedForms;            // text forms no lexeme covers, ascending
                                                       // (not even a guessed one)
  std::vector<std::string> ownEntryForms;              // text forms with entries of their own, ascending
  // Analysed text form -> its lexemes.
  std::unordered_map<std::string, std::vector<int>> lexemesOfForm;
  MorphologyFigures figures;
};

// Builds the model. The readings of the text forms pass the reading rules
// (reading_rules.h) first. A form the analysis would place wrongly gets a stem entry of
// its own (the whole form as stem, the empty ending): a hyphenated form that the
// dictionary lacks but whose parts it knows, and the forms given in ownEntries.
// The other forms the dictionary lacks are grouped into guessed lexemes where
// they decline alike (guessed_lexemes.h); their endings count as the text's.
// An invalid argument with the reason when the text and the dictionary need more
// than a limit of the files allows.
Status BuildMorphologyModel(const TextWords& words, const LexemeSource& source,
                            const std::set<std::string>& ownEntries, MorphologyModel* model);

}  // namespace zelmar::builder

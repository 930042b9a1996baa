#pragma once
// The morphology of the text as the database will hold it, before any file is
// written: the lexemes that occur in the text as stem entries, the global ending
// table, the paradigms (sets of ending numbers), and the unanalysed stems of the
// forms that no lexeme covers. Everything is code page 866.
//
// Limits of the files, checked here so that no writer meets a value it cannot
// store: ending numbers and paradigm numbers below 4096, at most 255 endings in a
// paradigm (a larger entry is cut into several entries of the same stem), at most
// 65535 ending numbers in all paradigms together, nfnd.d2 below 64 KB.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/lexeme_source.h"
#include "builder/text_words.h"

namespace zelmar::builder {

inline constexpr std::size_t kMaxEndings = 4096;
inline constexpr std::size_t kMaxParadigms = 4096;
inline constexpr std::size_t kMaxParadigmEndings = 255;
inline constexpr std::size_t kMaxParadigmElements = 65535;
inline constexpr std::size_t kMaxUnanalysedBytes = 65535;
// Unanalysed stems are at least this long when the word allows it.
inline constexpr std::size_t kMinUnanalysedStem = 3;

struct ModelEntry {
  std::string stem;
  std::uint16_t paradigm = 0;          // paradigm number
  std::vector<std::string> textForms;  // its forms that occur in the text, ascending
  std::vector<int> lexemes;            // indexes into MorphologyModel::lexemes
  bool own = false;                    // the entry of one form routed to itself
};

struct ModelLexeme {
  std::string id;
  std::string normalForm;
  std::vector<int> entries;            // indexes into MorphologyModel::entries
  std::vector<std::string> textForms;  // its forms that occur in the text, ascending
};

struct MorphologyFigures {
  std::size_t forms = 0, analysedForms = 0, unanalysedForms = 0, ownEntryForms = 0;
  std::uint64_t runningWords = 0, analysedRunning = 0, unanalysedRunning = 0, ownEntryRunning = 0;
  std::size_t splitLexemes = 0;        // lexemes with more than one stem entry
  std::size_t endingsLeftOut = 0;      // endings of forms beyond the text for which
  std::size_t formsLeftOut = 0;        // the ending numbers had no room, and those forms
  std::size_t largestParadigm = 0;     // endings of the largest paradigm
  std::size_t paradigmElements = 0;    // ending numbers of all paradigms together
  std::size_t unanalysedBytes = 0;     // size of nfnd.d2
};

struct MorphologyModel {
  std::vector<std::string> endings;                    // by ending number; 0 is ""
  std::vector<std::vector<std::uint16_t>> paradigms;   // by paradigm number, ascending
  std::vector<ModelEntry> entries;
  std::vector<ModelLexeme> lexemes;
  std::vector<std::string> unanalysedStems;            // ascending by byte value
  std::vector<std::vector<std::string>> unanalysedForms;  // per stem: its text forms
  // Analysed text form -> its lexemes.
  std::unordered_map<std::string, std::vector<int>> lexemesOfForm;
  MorphologyFigures figures;
};

// Builds the model. ownEntries: text forms that get a stem entry of their own (the
// whole form as stem, the empty ending), for forms the analysis would place
// wrongly. False with the reason when a limit of the files would break.
bool BuildMorphologyModel(const TextWords& words, const LexemeSource& source,
                          const std::set<std::string>& ownEntries, MorphologyModel* model,
                          std::string* error);

// The stem lengths at which the rest of word is an ending of the set, longest stem
// first: the candidates the ending tree yields for the word.
std::vector<std::size_t> EndingCandidates(const std::string& word, const std::set<std::string>& endings);

// The stem length the look-up takes for a word no entry covers: the shortest
// candidate stem of at least kMinUnanalysedStem letters among all candidates but
// the first, else the first candidate (the whole word when there is none).
std::size_t UnanalysedStemLength(const std::string& word, const std::vector<std::size_t>& candidates);

}  // namespace zelmar::builder

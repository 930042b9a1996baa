#pragma once
// The morphology stage of the builder: from the text already written into the
// database folder and a lexeme source (the OpenCorpora dictionary, or a test's
// table), the word index and morphology files (word.d1 .. word.d4, nfnd.d2,
// closures.yx, paradigm.yx1, paradigm.yx, mcillroy.yx0, mcillroy.yx).
//
// The stage checks its output with the engine: every word form of the text, looked
// up as typed in lower case and in capitals, must find its own occurrences. A form
// that the analysis places wrongly (a hyphenated word both of whose parts are
// known, a stem that another lexeme's hash and ending catch) gets a stem entry of
// its own, and the files are built again; a form that still fails stops the build
// with its name.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "builder/index_check.h"
#include "builder/index_layout.h"
#include "builder/lexeme_source.h"
#include "builder/morphology_model.h"

namespace zelmar::builder {

struct MorphologyStageReport {
  MorphologyFigures model;
  std::size_t lexemes = 0;
  std::size_t stemEntries = 0;
  std::size_t paradigms = 0;
  std::size_t endings = 0;
  std::uint64_t foldedWords = 0;
  std::uint32_t foldedVerses = 0;
  IndexFigures index;
  IndexCheckReport check;
  int rounds = 0;
  std::vector<std::string> ownEntryForms;  // the forms routed to entries of their own
  std::vector<std::pair<std::string, std::size_t>> files;  // name, bytes
  double seconds = 0;
};

// The folder must hold the text files and DATA (the check opens the whole
// database). An invalid argument when a limit breaks or a form still fails the
// check (the text and the dictionary cannot be built into a sound index), the
// write's status when the files cannot be written, a corruption when the files
// written do not read back.
Status RunMorphologyStage(const LexemeSource& source, const std::string& databaseFolder,
                          MorphologyStageReport* report);

// The report as the builder prints it (lines ending in '\n').
std::string FormatMorphologyReport(const MorphologyStageReport& report);

}  // namespace zelmar::builder

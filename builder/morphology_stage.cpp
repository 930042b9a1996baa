#include "builder/morphology_stage.h"

#include <chrono>
#include <cstdio>

#include "builder/opencorpora_dictionary.h"
#include "builder/opencorpora_lexemes.h"
#include "builder/text_words.h"

namespace zelmar::builder {
namespace {

std::string Percent(std::uint64_t part, std::uint64_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

}  // namespace

bool RunMorphologyStage(const std::string& dictionaryFolder, const std::string& databaseFolder,
                        MorphologyStageReport* report, std::string* error) {
  const auto start = std::chrono::steady_clock::now();
  OpencorporaDictionary dictionary;
  *error = dictionary.Load(dictionaryFolder);
  if (!error->empty()) return false;
  TextWords words;
  if (!CollectTextWords(databaseFolder, &words, error)) return false;

  const OpencorporaLexemes lexemes(dictionary);
  MorphologyModel model;
  if (!BuildMorphologyModel(words, lexemes, {}, &model, error)) return false;

  report->model = model.figures;
  report->lexemes = model.lexemes.size();
  report->stemEntries = model.entries.size();
  report->paradigms = model.paradigms.size();
  report->endings = model.endings.size();
  report->foldedWords = words.foldedWords;
  report->foldedVerses = words.foldedVerses;
  report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

std::string FormatMorphologyReport(const MorphologyStageReport& r) {
  const MorphologyFigures& m = r.model;
  std::string out;
  out += "words: " + std::to_string(m.runningWords) + " running words, " + std::to_string(m.forms) +
         " forms; words after the 63rd of a verse numbered 63: " + std::to_string(r.foldedWords) + " in " +
         std::to_string(r.foldedVerses) + " verses\n";
  out += "morphology: by the dictionary " + std::to_string(m.analysedForms) + " forms (" +
         Percent(m.analysedForms, m.forms) + "), " + std::to_string(m.analysedRunning) + " running words (" +
         Percent(m.analysedRunning, m.runningWords) + "); by unanalysed stems " + std::to_string(m.unanalysedForms) +
         " forms (" + Percent(m.unanalysedForms, m.forms) + "), " + std::to_string(m.unanalysedRunning) +
         " running words (" + Percent(m.unanalysedRunning, m.runningWords) + "); entries of their own " +
         std::to_string(m.ownEntryForms) + " forms\n";
  out += "morphology: " + std::to_string(r.lexemes) + " lexemes, " + std::to_string(r.stemEntries) +
         " stem entries (" + std::to_string(m.splitLexemes) + " lexemes split), " + std::to_string(r.paradigms) +
         " paradigms (largest " + std::to_string(m.largestParadigm) + " endings, " +
         std::to_string(m.paradigmElements) + " ending numbers in all), " + std::to_string(r.endings) +
         " endings (" + std::to_string(m.endingsLeftOut) + " endings of " + std::to_string(m.formsLeftOut) +
         " forms beyond the text left out)\n";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
  out += std::string("morphology: built in ") + seconds + "\n";
  return out;
}

}  // namespace zelmar::builder

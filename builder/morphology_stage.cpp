/*
 * Builds the word index from the text in a database folder, writes it there, then has the written
 * files checked by looking the forms up. The stage repeats model, layout, writing and checking in
 * that order; forms the check or the layout reports are collected and handed to the next model
 * build, until a round has nothing to report or the rounds run out. The figures of the accepted
 * round go into the report, which the formatter turns into text without touching the index.
 */
#include "builder/morphology_stage.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "builder/index_check.h"
#include "builder/index_layout.h"
#include "builder/text_words.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar::builder {
namespace {

// Rounds of building and checking: a form the check finds placed wrongly gets an
// entry of its own in the next round; more rounds would mean the fix does not hold.
constexpr int kMaxRounds = 3;

// The first forms of a list, for a message.
std::string FormList(const std::vector<std::string>& forms, std::size_t shown = 50) {
  // The forms are in code page 866 and become UTF-8 here. With 60 forms and the default limit, 50
  // are listed, followed by ", ... (60 in all)"; an empty list gives an empty string.
  std::string out;
  for (std::size_t i = 0; i < forms.size() && i < shown; ++i) out += (i ? ", " : "") + Cp866ToUtf8(forms[i]);
  if (forms.size() > shown) out += ", ... (" + std::to_string(forms.size()) + " in all)";
  return out;
}

// A whole of zero, as for a text without words, gives "0.0%" instead of a division by zero; 2 of
// 10 gives "20.0%".
std::string Percent(std::uint64_t part, std::uint64_t whole) {
  const double share = whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", share);
  return text;
}

}  // namespace

// The index, check and rounds fields are filled during the rounds, the others only after the loop,
// so after an error the report is partly filled. The check reads the folder, so each round's files
// are written before it passes, and this function does not remove them on failure.
Status RunMorphologyStage(const LexemeSource& source, const std::string& databaseFolder,
                          MorphologyStageReport* report) {
  const auto start = std::chrono::steady_clock::now();
  TextWords words;
  if (Status s = CollectTextWords(databaseFolder, &words); !s.ok()) return s;

  MorphologyModel model;
  IndexFiles files;
  // Only grows from round to round: a form routed in the first round must stay routed in the
  // second, or its fault would come back. Being a set, it also absorbs a form reported for both
  // reasons.
  std::set<std::string> ownEntries;
  for (int round = 1;; ++round) {
    if (Status s = BuildMorphologyModel(words, source, ownEntries, &model); !s.ok()) return s;
    if (Status s = LayOutIndex(model, words, &files, &report->index); !s.ok()) return s;
    if (Status s = WriteIndexFiles(files, databaseFolder); !s.ok()) return s;
    IndexCheckReport check;
    if (Status s = CheckIndex(databaseFolder, words, &check); !s.ok()) return s;
    report->check = check;
    report->rounds = round;
    // Wrong results in capitals stop the build in whichever round they appear; they are not routed
    // to entries of their own.
    if (!check.capitalsWrong.empty()) {
      return Status::InvalidArgument("typed in capitals, these forms do not find exactly their occurrences: " +
                                     FormList(check.capitalsWrong));
    }
    // Unanalysed names that share a stem would find each other: each gets an
    // entry of its own too.
    const std::vector<std::string>& sharing = report->index.formsSharingAStem;
    if (check.missed.empty() && sharing.empty()) {
      // The search relies on it in the verses of more than 63 words.
      if (!check.entriesNotFound.empty()) {
        return Status::InvalidArgument("these forms have words in entries that their look-up does not find: " +
                                       FormList(check.entriesNotFound));
      }
      break;
    }
    // The last round may only confirm, so nothing is routed after it. If both lists have forms,
    // the message names the missed ones.
    if (round == kMaxRounds) {
      return Status::InvalidArgument(check.missed.empty()
                                         ? "these unanalysed names still share a stem: " + FormList(sharing)
                                         : "these forms do not find all their occurrences: " + FormList(check.missed));
    }
    // In the stage's test the first round reports мерари and меред as sharing a stem; with both
    // added here, the second round passes.
    ownEntries.insert(check.missed.begin(), check.missed.end());
    ownEntries.insert(sharing.begin(), sharing.end());
  }
  // Taken from the model, not from ownEntries, because the model also routes forms by itself, such
  // as a hyphenated form whose parts are known.
  report->ownEntryForms = model.ownEntryForms;
  // This appends, so the caller should pass a report whose file list is empty.
  for (const NamedFile& file : FilesInOrder(files)) report->files.push_back({file.name, file.bytes->size()});

  report->model = model.figures;
  report->lexemes = model.lexemes.size();
  report->stemEntries = model.entries.size();
  report->paradigms = model.paradigms.size();
  report->endings = model.endings.size();
  report->foldedWords = words.foldedWords;
  report->foldedVerses = words.foldedVerses;
  // Covers reading the text and all rounds, not just the accepted one.
  report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Status::OK();
}

std::string FormatMorphologyReport(const MorphologyStageReport& r) {
  const MorphologyFigures& m = r.model;
  std::string out;
  out += "words: " + std::to_string(m.runningWords) + " running words, " + std::to_string(m.forms) +
         " forms; words after the 63rd of a verse numbered 63: " + std::to_string(r.foldedWords) + " in " +
         std::to_string(r.foldedVerses) + " verses\n";
  // Shares of forms are taken of m.forms and shares of running words of m.runningWords, so the two
  // percentages of one group can differ widely. At most eight of the routed forms are named.
  out += "morphology: by the dictionary " + std::to_string(m.analysedForms) + " forms (" +
         Percent(m.analysedForms, m.forms) + "), " + std::to_string(m.analysedRunning) + " running words (" +
         Percent(m.analysedRunning, m.runningWords) + "); by guessed lexemes " + std::to_string(m.guessedForms) +
         " forms (" + Percent(m.guessedForms, m.forms) + "), " + std::to_string(m.guessedRunning) + " running words (" +
         Percent(m.guessedRunning, m.runningWords) + ") in " + std::to_string(m.guessedLexemes) +
         " lexemes; by unanalysed stems " + std::to_string(m.unanalysedForms) +
         " forms (" + Percent(m.unanalysedForms, m.forms) + "), " + std::to_string(m.unanalysedRunning) +
         " running words (" + Percent(m.unanalysedRunning, m.runningWords) + "); entries of their own " +
         std::to_string(m.ownEntryForms) + " forms" + (r.ownEntryForms.empty() ? "" : " (" + FormList(r.ownEntryForms, 8) + ")") +
         "\n";
  const ReadingRuleFigures& rules = m.rules;
  out += "readings: abbreviations dropped from " + std::to_string(rules.abbreviationForms) +
         " forms; function-word forms detached from open-class words " + std::to_string(rules.homonymForms) +
         "; names separated from common words: " + std::to_string(rules.nameForms) +
         " forms written as names, " + std::to_string(rules.commonForms) + " forms written in lower case (" +
         std::to_string(rules.readingsDropped) + " readings dropped in all)\n";
  // r.stemEntries is the size of the model's entry list; the index's own count is printed
  // separately below.
  out += "morphology: " + std::to_string(r.lexemes) + " lexemes, " + std::to_string(r.stemEntries) +
         " stem entries (" + std::to_string(m.splitLexemes) + " lexemes split), " + std::to_string(r.paradigms) +
         " paradigms (largest " + std::to_string(m.largestParadigm) + " endings, " +
         std::to_string(m.paradigmElements) + " ending numbers in all), " + std::to_string(r.endings) +
         " endings (" + std::to_string(m.endingsLeftOut) + " endings of " + std::to_string(m.formsLeftOut) +
         " forms beyond the text without a number: those forms in " + std::to_string(m.longerStems) +
         " entries of longer stems)\n";
  const IndexFigures& x = r.index;
  // The number of keys is the sum of the three kinds of list that are itemised after it.
  out += "index: " + std::to_string(x.stemEntries) + " stem dictionary entries in " + std::to_string(x.stemBlocks) +
         " blocks (" + std::to_string(x.sharedHashes) + " hashes shared by stems, " + std::to_string(x.mergedEntries) +
         " entries merged), " + std::to_string(x.stemLists + x.unanalysedLists + x.exactLists) + " keys: " +
         std::to_string(x.stemLists) + " stem entries, " + std::to_string(x.unanalysedLists) + " unanalysed stems, " +
         std::to_string(x.exactLists) + " exact forms; " + std::to_string(x.relatedRecords) +
         " related keys (at most " + std::to_string(x.mostRelated) + " for one key)\n";
  // The buffer serves twice: the check's time is copied into out before the total time overwrites
  // it.
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", r.check.seconds);
  // This wording is fixed and does not depend on r.check.missed, so it holds only for a report
  // from a run that returned OK.
  out += "check: " + std::to_string(r.check.forms) + " forms looked up in lower case and in capitals, each finds its "
         "occurrences and every entry that holds one (in " + seconds + "; the most entries for one word " + std::to_string(r.check.mostEntries) +
         ", " + Cp866ToUtf8(r.check.mostEntriesForm) + "); " + std::to_string(r.rounds) + " round(s)\n";
  out += "files:";
  for (const auto& [name, size] : r.files) out += " " + name + " " + std::to_string(size);
  out += "\n";
  std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
  out += std::string("morphology: built in ") + seconds + "\n";
  return out;
}

}  // namespace zelmar::builder

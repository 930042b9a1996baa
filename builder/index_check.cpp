/*
 * Opens a built index with the engine and tests it against the positions counted from the text.
 * CheckIndex sorts the forms, looks each one up in both ways and keeps the entry keys of the
 * lower-case look-up. CheckEntriesAreFound then goes the opposite way, from the lists of the
 * entries back to the forms, using those kept keys. Both share one numbering, the index into the
 * sorted forms. Forms that fail go into the report and leave the status OK.
 */
#include "builder/index_check.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/search/word_positions.h"
#include "engine/database.h"
#include "engine/search/entry_keys.h"
#include "engine/search/occurrence_file.h"

namespace zelmar::builder {
namespace {

// Every stem entry's words against the look-ups of their forms. A position that
// the words of one form alone hold (any below 63, and 63 where only one form
// stands from the 63rd word on) names a word of that form.
Status CheckEntriesAreFound(Database& db, const TextWords& words, const std::vector<std::string>& forms,
                            const std::vector<std::vector<int32_t>>& foundKeys, IndexCheckReport* report) {
  constexpr uint32_t kShared = UINT32_MAX;
  std::unordered_map<uint32_t, uint32_t> formAt;
  formAt.reserve(static_cast<size_t>(words.runningWords));
  for (size_t f = 0; f < forms.size(); ++f) {
    for (const uint32_t p : words.forms.at(forms[f]).positions) {
      const auto [it, added] = formAt.emplace(p, static_cast<uint32_t>(f));
      // If forms 0 and 3 both hold a position it becomes kShared, and stays so when a third form
      // arrives, since kShared equals no form index.
      if (!added && it->second != f) it->second = kShared;
    }
  }
  // One flag per form, so a form that fails in several entries is reported once, and in sorted
  // order.
  std::vector<bool> notFound(forms.size(), false);
  std::string list;
  std::vector<uint32_t> positions;
  const auto checkEntry = [&](int32_t key) -> Status {
    WordEntry entry;
    // A key without an entry is no error: the layout records none for an empty list.
    if (!db.words().FindWordEntry(key, &entry)) return Status::OK();
    if (!db.words().ReadOccurrenceList(entry, &list) || !DecodeOccurrenceList(list, &positions)) {
      return Status::Corruption("word.d3: the list of entry " + std::to_string(key) + " cannot be read");
    }
    for (const uint32_t p : positions) {
      const auto it = formAt.find(p);
      if (it == formAt.end() || it->second == kShared) continue;
      const std::vector<int32_t>& keys = foundKeys[it->second];
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) notFound[it->second] = true;
    }
    return Status::OK();
  };
  for (int32_t key = 0; key < db.morphology().StemEntryCount(); ++key) {
    if (Status s = checkEntry(key); !s.ok()) return s;
  }
  for (int32_t line = 0; line < db.words().unanalysed_stems().count(); ++line) {
    if (Status s = checkEntry(kUnanalysedKeyBase + line); !s.ok()) return s;
  }
  for (size_t f = 0; f < forms.size(); ++f) {
    if (notFound[f]) report->entriesNotFound.push_back(forms[f]);
  }
  return Status::OK();
}

}  // namespace

// The report is added to and not cleared, and mostEntries only grows, so pass a fresh one.
Status CheckIndex(const std::string& folder, const TextWords& words, IndexCheckReport* report) {
  const auto start = std::chrono::steady_clock::now();
  // The database built, opened as a database of its own: the process's default
  // one (if any) is not touched.
  std::unique_ptr<Database> db;
  if (const Status status = Database::Open(folder, &db); !status.ok()) {
    return Status::Corruption(folder + ": the database built does not open: " + status.message());
  }
  std::vector<std::string> forms;
  for (const auto& [form, where] : words.forms) forms.push_back(form);
  std::sort(forms.begin(), forms.end());

  OccurrenceListCache cache(db->words());
  std::vector<WordEntry> result;
  std::vector<std::vector<int32_t>> foundKeys(forms.size());
  for (size_t f = 0; f < forms.size(); ++f) {
    const std::string& form = forms[f];
    const std::vector<std::uint32_t>& own = words.forms.at(form).positions;
    LookUpTypedWord(db->morphology(), db->words(), form, false, &result);
    for (const WordEntry& e : result) foundKeys[f].push_back(e.key);
    if (result.size() > report->mostEntries) {
      report->mostEntries = result.size();
      report->mostEntriesForm = form;
    }
    // Extra positions are allowed, as an entry also covers other forms: own {5, 9} passes with
    // found {5, 7, 9} and fails with {5, 7}. std::includes needs both lists ascending.
    const auto found = PositionsOfEntries(result, &cache);
    if (!found || !std::includes(found->begin(), found->end(), own.begin(), own.end())) {
      report->missed.push_back(form);
    }
    // Here the same {5, 7, 9} fails, because the lists must be equal.
    if (PositionsOfWord(db->morphology(), db->words(), form, true, &cache) != own) {
      report->capitalsWrong.push_back(form);
    }
  }
  report->forms = forms.size();
  // Runs after the loop because it needs the keys of every form.
  if (Status status = CheckEntriesAreFound(*db, words, forms, foundKeys, report); !status.ok()) return status;
  db.reset();
  report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Status::OK();
}

}  // namespace zelmar::builder

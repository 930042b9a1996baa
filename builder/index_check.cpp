#include "builder/index_check.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>

#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"
#include "engine/database.h"

namespace zelmar::builder {
namespace {

// Decoded lists by key: the forms of one lexeme read the same lists again.
class ListCache {
 public:
  explicit ListCache(const WordIndex& index) : index_(index) {}
  const std::vector<std::uint32_t>* Positions(const WordEntry& entry) {
    auto it = lists_.find(entry.key);
    if (it != lists_.end()) return &it->second;
    std::string bytes;
    std::vector<std::uint32_t> positions;
    if (!index_.ReadOccurrenceList(entry, &bytes) || !DecodeOccurrenceList(bytes, &positions)) return nullptr;
    return &lists_.emplace(entry.key, std::move(positions)).first->second;
  }

 private:
  const WordIndex& index_;
  std::unordered_map<std::int32_t, std::vector<std::uint32_t>> lists_;
};

// The union of the lists of the entries, ascending.
std::vector<std::uint32_t> Found(const std::vector<WordEntry>& entries, ListCache& cache) {
  std::vector<std::uint32_t> out;
  for (const WordEntry& entry : entries) {
    const auto* positions = cache.Positions(entry);
    if (positions == nullptr) continue;
    std::vector<std::uint32_t> merged;
    std::set_union(out.begin(), out.end(), positions->begin(), positions->end(), std::back_inserter(merged));
    out.swap(merged);
  }
  return out;
}

}  // namespace

bool CheckIndex(const std::string& folder, const TextWords& words, IndexCheckReport* report, std::string* error) {
  const auto start = std::chrono::steady_clock::now();
  // The database built, opened as a database of its own: the process's default
  // one (if any) is not touched.
  std::unique_ptr<Database> db;
  if (const Status status = Database::Open(folder, &db); !status.ok()) {
    *error = folder + ": the database built does not open: " + status.message();
    return false;
  }
  std::vector<std::string> forms;
  for (const auto& [form, where] : words.forms) forms.push_back(form);
  std::sort(forms.begin(), forms.end());

  ListCache cache(db->words());
  std::vector<WordEntry> result;
  for (const std::string& form : forms) {
    const std::vector<std::uint32_t>& own = words.forms.at(form).positions;
    const int length = static_cast<int>(form.size());
    const auto dash = form.find('-');
    const int hyphen = dash == std::string::npos ? 0 : static_cast<int>(dash);
    const int letters = length - static_cast<int>(std::count(form.begin(), form.end(), '-'));

    db->morphology().LookUpWord(db->words(), form.c_str(), length, 0, hyphen, &result);
    if (result.size() > report->mostEntries) {
      report->mostEntries = result.size();
      report->mostEntriesForm = form;
    }
    const std::vector<std::uint32_t> found = Found(result, cache);
    if (!std::includes(found.begin(), found.end(), own.begin(), own.end())) report->missed.push_back(form);

    db->morphology().LookUpWord(db->words(), form.c_str(), length, letters, hyphen, &result);
    if (Found(result, cache) != own) report->capitalsWrong.push_back(form);
  }
  report->forms = forms.size();
  db.reset();
  report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace zelmar::builder

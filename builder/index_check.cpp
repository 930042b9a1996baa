#include "builder/index_check.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/search/word_positions.h"
#include "engine/database.h"

namespace zelmar::builder {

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
  for (const std::string& form : forms) {
    const std::vector<std::uint32_t>& own = words.forms.at(form).positions;
    LookUpTypedWord(db->morphology(), db->words(), form, false, &result);
    if (result.size() > report->mostEntries) {
      report->mostEntries = result.size();
      report->mostEntriesForm = form;
    }
    const auto found = PositionsOfEntries(result, &cache);
    if (!found || !std::includes(found->begin(), found->end(), own.begin(), own.end())) {
      report->missed.push_back(form);
    }
    if (PositionsOfWord(db->morphology(), db->words(), form, true, &cache) != own) {
      report->capitalsWrong.push_back(form);
    }
  }
  report->forms = forms.size();
  db.reset();
  report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Status::OK();
}

}  // namespace zelmar::builder

#include "builder/index_check.h"

#include <algorithm>
#include <chrono>

#include "engine/search/word_positions.h"
#include "engine/database.h"

namespace zelmar::builder {

bool CheckIndex(const std::string& folder, const TextWords& words, IndexCheckReport* report, std::string* error) {
  const auto start = std::chrono::steady_clock::now();
  if (const char* failure = OpenDatabase(folder.c_str()); failure != nullptr) {
    *error = folder + ": the database built does not open: " + failure;
    while (!error->empty() && error->back() == '\n') error->pop_back();
    return false;
  }
  std::vector<std::string> forms;
  for (const auto& [form, where] : words.forms) forms.push_back(form);
  std::sort(forms.begin(), forms.end());

  OccurrenceListCache cache;
  std::vector<WordEntry> result;
  for (const std::string& form : forms) {
    const std::vector<std::uint32_t>& own = words.forms.at(form).positions;
    LookUpTypedWord(form, false, &result);
    if (result.size() > report->mostEntries) {
      report->mostEntries = result.size();
      report->mostEntriesForm = form;
    }
    const auto found = PositionsOfEntries(result, &cache);
    if (!found || !std::includes(found->begin(), found->end(), own.begin(), own.end())) {
      report->missed.push_back(form);
    }
    if (PositionsOfWord(form, true, &cache) != own) report->capitalsWrong.push_back(form);
  }
  report->forms = forms.size();
  CloseDatabase();
  report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace zelmar::builder

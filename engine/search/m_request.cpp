#include "engine/search/m_request.h"

#include "engine/search/list_merge.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/search/word_index.h"
#include "engine/text/charset.h"

namespace zelmar {
namespace {

std::string ToDos(const std::string& text1251) {
  std::string dos = text1251;
  WindowsToDosText(dos.c_str(), dos.data());
  return dos;
}

}  // namespace

mRequest::mRequest(const std::string& text1251) : tRequest(ToDos(text1251)) {}

ListResult mRequest::UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                std::unique_ptr<Hits> right) {
  return zelmar::UnionLists(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                               std::unique_ptr<Hits> right) {
  return zelmar::NearLists(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                  std::unique_ptr<Hits> right) {
  return zelmar::NotNearLists(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::UnionOfLists(std::vector<std::unique_ptr<Hits>> lists) {
  return zelmar::UnionOfManyLists(std::move(lists));
}

ListResult mRequest::NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                  std::vector<std::unique_ptr<Hits>> right) {
  return zelmar::NearOfUnions(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                     std::vector<std::unique_ptr<Hits>> right) {
  return zelmar::NotNearOfUnions(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::ReadWordList(const WordEntry& entry) {
  std::FILE* file = OccurrenceListFile();
  if (file == nullptr) return {nullptr, kQueryReadError};
  ListResult r = zelmar::ReadWordList(file, OccurrenceListFileLength(), entry);
  // A list that its writer could not have made is damage in word.d3, which would
  // otherwise be shown as verses the word is not in.
  if (r.error == 0 && r.list && !IsSoundOccurrenceList(r.list->Data(), r.list->Length())) {
    r.list->Clear();
    r.error = kQueryReadError;
  }
  return r;
}

int mRequest::LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) {
  const std::string w(word);
  const size_t hyphen = w.find('-');
  std::vector<WordEntry> found;
  const int n = zelmar::LookUpWord(w.c_str(), static_cast<int>(w.size()), capitals,
                                   hyphen == std::string::npos ? 0 : static_cast<int>(hyphen), &found);
  entries.insert(entries.end(), found.begin(), found.end());
  return n;
}

std::unique_ptr<tRequest> MakeSearchRequest(const std::string& text1251) {
  return std::make_unique<mRequest>(text1251);
}

SearchError Search(Topic& found, char mode, const std::string& text1251) {
  mRequest request(text1251);
  return SearchWith(request, found.Verses(), found.Occurrences(), mode);
}

std::optional<std::string> TakeTopic(Topic& found, Topic& topic, char mode) {
  return TakeTopicWith(found.Verses(), found.Occurrences(), topic.Verses(), mode);
}

}  // namespace zelmar

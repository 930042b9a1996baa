#include "engine/search/m_request.h"

#include "engine/search/list_merge.h"
#include "engine/search/morphology.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/search/word_index.h"
#include "engine/text/charset.h"

namespace zelmar {
namespace {

// The code page 866 byte that no character of a query may be: the parser refuses it.
constexpr char kRefusedDos = '\xFF';

}  // namespace

std::string QueryTextToDos(const std::string& text1251) {
  std::string dos;
  dos.reserve(text1251.size());
  for (const char ch : text1251) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0xA8 || c == 0xB8) c = c == 0xA8 ? 0xC5 : 0xE5;  // Ё, ё are read as Е, е
    if (c == '"' || c == 0x82 || c == 0x84 || (c >= 0x91 && c <= 0x94) || c == 0xAB || c == 0xBB ||
        c == 0x96 || c == 0x97 || c == 0xA0) {
      c = ' ';  // quotes, dashes and the no-break space separate words
    }
    if (c < 0x80) {
      dos.push_back(static_cast<char>(c));
    } else if (c >= 0xC0) {
      dos.push_back(static_cast<char>(windowsToDos[c - 128]));  // А..я
    } else {
      dos.push_back(kRefusedDos);
    }
  }
  return dos;
}

mRequest::mRequest(const std::string& text1251) : tRequest(QueryTextToDos(text1251)) {}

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

ListResult mRequest::ReadWordList(const WordEntry& entry) {
  std::FILE* file = OccurrenceListFile();
  if (file == nullptr) return {nullptr, kQueryReadError};
  return zelmar::ReadWordList(file, entry);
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

#pragma once
// Small word index and morphology file sets for tests, written with the engine's
// own writers: endings, paradigms, stem entries with their occurrence positions,
// unanalysed stems, exact forms (dictionary lines) and related keys. Texts are
// given in UTF-8. Header-only, so every test program can use it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/search/dictionary_file.h"
#include "engine/search/ending_tree_format.h"
#include "engine/search/entry_keys.h"
#include "engine/base/atomic_file.h"
#include "engine/base/file_bytes.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/paradigm_format.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/search/stem_hash.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry_file.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/cp866.h"

namespace zelmar::testing {

class IndexFixture {
 public:
  void Ending(const std::string& utf8, int id) { endings_.push_back({Cp866(utf8), id}); }
  // Paradigms are numbered in the order they are added.
  int Paradigm(std::vector<uint16_t> endingNumbers) {
    paradigms_.push_back(std::move(endingNumbers));
    return static_cast<int>(paradigms_.size()) - 1;
  }
  // A stem entry; entries without positions get no word.d1 record.
  void Stem(const std::string& utf8, uint16_t paradigm, std::vector<uint32_t> positions = {}) {
    stems_.push_back({StemHash(Cp866(utf8)), paradigm, utf8, std::move(positions)});
  }
  // A stem entry given by its hash alone (fills blocks; has no record).
  void RawStem(uint32_t hash, uint16_t paradigm, std::vector<uint32_t> positions = {}) {
    stems_.push_back({hash, paradigm, "", std::move(positions)});
  }
  // word.d4: looking up the first entry also takes the second.
  void Relate(const std::string& stem, uint16_t paradigm, const std::string& otherStem, uint16_t otherParadigm) {
    relations_.push_back({{stem, paradigm}, {otherStem, otherParadigm}});
  }
  void Unanalysed(const std::string& utf8, std::vector<uint32_t> positions) {
    unanalysed_.emplace_back(Cp866(utf8), std::move(positions));
  }
  // A dictionary line with a list of its own (the exact form), or without keys.
  void Form(const std::string& utf8, std::vector<uint32_t> positions) { forms_.emplace_back(utf8, std::move(positions)); }

  // Writes the eleven index and morphology files and DATA into directory; the
  // error text, or empty.
  std::string Write(const std::string& directory) {
    std::string error;
    std::vector<NumberedEnding> endings = endings_;
    if (endings.empty()) endings.push_back({"", 0});
    std::vector<std::vector<uint16_t>> paradigms = paradigms_;
    if (paradigms.empty()) paradigms.push_back({0});
    std::string closures;
    std::string refs;
    std::string elements;
    if (!EncodeEndingTree(endings, &closures, &error) || !EncodeParadigms(paradigms, &refs, &elements, &error)) {
      return error;
    }

    std::vector<size_t> order(stems_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return stems_[a].hash < stems_[b].hash; });
    std::vector<StemEntry> entries;
    for (size_t i : order) entries.push_back({stems_[i].hash, stems_[i].paradigm});
    StemDictionaryImage stems;
    if (!EncodeStemDictionary(entries, &stems, &error)) return error;

    std::vector<WordEntry> records;
    OccurrenceFileBuilder lists;
    auto addList = [&](int32_t key, const std::vector<uint32_t>& positions) {
      if (positions.empty()) return true;
      std::string list;
      if (!EncodeOccurrenceList(positions, &list)) return (error = "bad positions"), false;
      WordEntry e{key, 0, 0, 0};
      if (!lists.Place(list, &e, &error)) return false;
      records.push_back(e);
      return true;
    };
    stemKeys_.clear();
    for (size_t k = 0; k < order.size(); ++k) {
      const Entry& s = stems_[order[k]];
      if (!s.utf8.empty()) stemKeys_[{s.utf8, s.paradigm}] = stems.keys[k];
      if (!addList(stems.keys[k], s.positions)) return error;
    }
    std::sort(unanalysed_.begin(), unanalysed_.end());
    std::vector<std::string> stemLines;
    for (size_t i = 0; i < unanalysed_.size(); ++i) {
      stemLines.push_back(unanalysed_[i].first);
      if (!addList(kUnanalysedKeyBase + static_cast<int32_t>(i), unanalysed_[i].second)) return error;
    }
    std::vector<DictionaryEntry> lines;
    formKeys_.clear();
    for (size_t i = 0; i < forms_.size(); ++i) {
      const int32_t key = kExactFormKeyBase + static_cast<int32_t>(i);
      std::string head;
      Utf8ToCp1251(forms_[i].first, &head);
      DictionaryEntry line{head, std::to_string(forms_[i].second.size()), {}};
      if (!forms_[i].second.empty()) {
        line.keys.push_back(key);
        formKeys_[forms_[i].first] = key;
        if (!addList(key, forms_[i].second)) return error;
      }
      lines.push_back(line);
    }
    std::vector<RelatedKey> related;
    for (const auto& [from, to] : relations_) related.push_back({StemKey(from.first, from.second), StemKey(to.first, to.second)});

    std::string d1, d2, d4, nfnd;
    if (!EncodeWordEntries(records, &d1, &error) || !EncodeDictionary(lines, &d2, &error) ||
        !EncodeRelatedKeys(related, &d4, &error) || !EncodeUnanalysedStems(stemLines, &nfnd, &error)) {
      return error;
    }
    const std::string base = directory + "/";
    const std::pair<const char*, const std::string*> files[] = {
        {"closures.yx", &closures}, {"paradigm.yx1", &refs},    {"paradigm.yx", &elements},
        {"mcillroy.yx0", &stems.index}, {"mcillroy.yx", &stems.blocks}, {"word.d1", &d1},
        {"word.d3", &lists.bytes()}, {"nfnd.d2", &nfnd},         {"word.d4", &d4},
        {"word.d2", &d2}};
    for (const auto& [name, bytes] : files) {
      if (const Status written = ReplaceFile(base + name, *bytes); !written.ok()) return written.message();
    }
    std::filesystem::create_directories(base + "DATA");
    return {};
  }

  // Keys given by the last Write; -1 when unknown.
  int32_t StemKey(const std::string& utf8, uint16_t paradigm) const {
    auto it = stemKeys_.find({utf8, paradigm});
    return it == stemKeys_.end() ? -1 : it->second;
  }
  int32_t FormKey(const std::string& utf8) const {
    auto it = formKeys_.find(utf8);
    return it == formKeys_.end() ? -1 : it->second;
  }
  int32_t UnanalysedKey(const std::string& utf8) const {
    std::vector<std::string> sorted;
    for (const auto& u : unanalysed_) sorted.push_back(u.first);
    std::sort(sorted.begin(), sorted.end());
    auto it = std::find(sorted.begin(), sorted.end(), Cp866(utf8));
    return it == sorted.end() ? -1 : kUnanalysedKeyBase + static_cast<int32_t>(it - sorted.begin());
  }

 private:
  struct Entry {
    uint32_t hash;
    uint16_t paradigm;
    std::string utf8;
    std::vector<uint32_t> positions;
  };
  std::vector<NumberedEnding> endings_;
  std::vector<std::vector<uint16_t>> paradigms_;
  std::vector<Entry> stems_;
  std::vector<std::pair<std::pair<std::string, uint16_t>, std::pair<std::string, uint16_t>>> relations_;
  std::vector<std::pair<std::string, std::vector<uint32_t>>> unanalysed_;
  std::vector<std::pair<std::string, std::vector<uint32_t>>> forms_;
  std::map<std::pair<std::string, uint16_t>, int32_t> stemKeys_;
  std::map<std::string, int32_t> formKeys_;
};

// The smallest complete index and morphology set: no stem, no form, no list.
inline std::string WriteEmptyIndex(const std::string& directory) {
  IndexFixture empty;
  return empty.Write(directory);
}

}  // namespace zelmar::testing

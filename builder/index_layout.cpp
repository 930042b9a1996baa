#include "builder/index_layout.h"

#include <algorithm>
#include <map>
#include <set>

#include "builder/dictionary_spelling.h"
#include "engine/base/atomic_file.h"
#include "engine/search/dictionary_file.h"
#include "engine/search/ending_tree_format.h"
#include "engine/search/entry_keys.h"
#include "engine/search/hits.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/paradigm_format.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/search/stem_hash.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry_file.h"

namespace zelmar::builder {
namespace {

// The union of the positions of some text forms, ascending.
std::vector<std::uint32_t> PositionsOf(const std::vector<std::string>& forms, const TextWords& words) {
  std::vector<std::uint32_t> out;
  for (const std::string& form : forms) {
    const auto it = words.forms.find(form);
    if (it == words.forms.end()) continue;
    std::vector<std::uint32_t> merged;
    merged.reserve(out.size() + it->second.positions.size());
    std::set_union(out.begin(), out.end(), it->second.positions.begin(), it->second.positions.end(),
                   std::back_inserter(merged));
    out.swap(merged);
  }
  return out;
}

// Codes a list with Hits, places it in word.d3 and records its entry.
class ListWriter {
 public:
  bool Add(std::int32_t key, const std::vector<std::uint32_t>& positions, std::string* error) {
    if (positions.empty()) return true;
    Hits list(static_cast<std::uint32_t>(positions.size() * 4 + 4), Hits::kListStep);
    for (std::uint32_t p : positions) {
      if (!list.Append(p)) {
        *error = "word.d3: the occurrence list of key " + std::to_string(key) + " cannot be coded";
        return false;
      }
    }
    WordEntry entry;
    entry.key = key;
    if (!occurrences_.Place(std::string_view(reinterpret_cast<const char*>(list.Data()), list.Length()), &entry,
                            error)) {
      return false;
    }
    entries_.push_back(entry);
    keysWithList_.insert(key);
    return true;
  }
  bool HasList(std::int32_t key) const { return keysWithList_.count(key) != 0; }
  const std::vector<WordEntry>& entries() const { return entries_; }
  const std::string& occurrences() const { return occurrences_.bytes(); }

 private:
  OccurrenceFileBuilder occurrences_;
  std::vector<WordEntry> entries_;
  std::set<std::int32_t> keysWithList_;
};

bool Named(const char* name, bool ok, std::string* error) {
  if (!ok) *error = std::string(name) + ": " + *error;
  return ok;
}

}  // namespace

std::vector<NamedFile> FilesInOrder(const IndexFiles& f) {
  return {{"closures.yx", &f.endingTree}, {"paradigm.yx1", &f.paradigmRefs}, {"paradigm.yx", &f.paradigmElements},
          {"mcillroy.yx0", &f.stemIndex}, {"mcillroy.yx", &f.stemBlocks},    {"word.d1", &f.wordEntries},
          {"word.d3", &f.occurrences},    {"nfnd.d2", &f.unanalysedStems},   {"word.d4", &f.relatedKeys},
          {"word.d2", &f.dictionary}};
}

bool LayOutIndex(const MorphologyModel& model, const TextWords& words, IndexFiles* files, IndexFigures* figures,
                 std::string* error) {
  IndexFiles out;
  IndexFigures fig;

  // The ending tree; the unanalysed stems below are cut with the engine's own
  // walk over it.
  std::vector<NumberedEnding> endings;
  for (std::size_t i = 0; i < model.endings.size(); ++i) endings.push_back({model.endings[i], static_cast<int>(i)});
  if (!Named("closures.yx", EncodeEndingTree(endings, &out.endingTree, error), error)) return false;
  std::vector<FlexNode> tree;
  if (!DecodeEndingTree(out.endingTree, &tree)) {
    *error = "closures.yx: the ending tree written cannot be read back";
    return false;
  }

  if (!Named("paradigm.yx", EncodeParadigms(model.paradigms, &out.paradigmRefs, &out.paradigmElements, error),
             error)) {
    return false;
  }

  // The stem dictionary: entries by hash; two stems of one hash and paradigm
  // cannot be told apart by the look-up and share one entry.
  std::map<std::pair<std::uint32_t, std::uint16_t>, std::vector<int>> slots;
  std::map<std::uint32_t, std::set<std::string>> stemsOfHash;
  for (std::size_t e = 0; e < model.entries.size(); ++e) {
    const std::uint32_t hash = StemHash(model.entries[e].stem);
    slots[{hash, model.entries[e].paradigm}].push_back(static_cast<int>(e));
    stemsOfHash[hash].insert(model.entries[e].stem);
  }
  for (const auto& [hash, stems] : stemsOfHash) fig.sharedHashes += stems.size() > 1 ? 1 : 0;
  std::vector<StemEntry> stemEntries;
  std::vector<const std::vector<int>*> slotEntries;
  for (const auto& [hashParadigm, entries] : slots) {
    stemEntries.push_back({hashParadigm.first, hashParadigm.second});
    slotEntries.push_back(&entries);
    fig.mergedEntries += entries.size() - 1;
  }
  StemDictionaryImage stems;
  if (!Named("mcillroy.yx", EncodeStemDictionary(stemEntries, &stems, error), error)) return false;
  out.stemIndex = std::move(stems.index);
  out.stemBlocks = std::move(stems.blocks);
  fig.stemEntries = stemEntries.size();
  fig.stemBlocks = stems.blockCount;
  std::vector<std::int32_t> keyOfEntry(model.entries.size(), -1);
  for (std::size_t s = 0; s < slotEntries.size(); ++s) {
    for (int e : *slotEntries[s]) keyOfEntry[static_cast<std::size_t>(e)] = stems.keys[s];
  }

  // Occurrence lists: stem entries first, in key order.
  ListWriter lists;
  for (std::size_t s = 0; s < slotEntries.size(); ++s) {
    std::vector<std::string> forms;
    for (int e : *slotEntries[s]) {
      const auto& entryForms = model.entries[static_cast<std::size_t>(e)].textForms;
      forms.insert(forms.end(), entryForms.begin(), entryForms.end());
    }
    if (!lists.Add(stems.keys[s], PositionsOf(forms, words), error)) return false;
  }
  fig.stemLists = lists.entries().size();

  // Related keys: each entry of a lexeme leads to the lexeme's other entries that
  // have a list.
  std::map<std::int32_t, std::set<std::int32_t>> related;
  for (const ModelLexeme& lexeme : model.lexemes) {
    std::set<std::int32_t> keys;
    for (int e : lexeme.entries) keys.insert(keyOfEntry[static_cast<std::size_t>(e)]);
    if (keys.size() < 2) continue;
    for (std::int32_t from : keys) {
      for (std::int32_t to : keys) {
        if (to != from && lists.HasList(to)) related[from].insert(to);
      }
    }
  }
  std::vector<RelatedKey> records;
  for (const auto& [from, tos] : related) {
    fig.mostRelated = std::max(fig.mostRelated, tos.size());
    for (std::int32_t to : tos) records.push_back({from, to});
  }
  fig.relatedRecords = records.size();
  if (!Named("word.d4", EncodeRelatedKeys(std::move(records), &out.relatedKeys, error), error)) return false;

  // Unanalysed stems, cut as the look-up cuts the word when the analysis fails.
  std::map<std::string, std::vector<std::string>> byStem;
  std::vector<EndingCandidate> candidates;
  for (const std::string& form : model.unanalysedForms) {
    const int length = static_cast<int>(form.size());
    CollectEndingCandidates(tree, form.c_str(), length, &candidates);
    const int stemLength = UnanalysedStemLength(candidates, length);
    byStem[form.substr(0, static_cast<std::size_t>(stemLength))].push_back(form);
  }
  std::vector<std::string> unanalysedStems;
  for (const auto& [stem, forms] : byStem) {
    for (const std::string& form : forms) {
      const TextWordForm& facts = words.forms.at(form);
      if (forms.size() > 1 && facts.capitalised > 0 && facts.lowerCase == 0) fig.formsSharingAStem.push_back(form);
    }
    const auto key = static_cast<std::int32_t>(kUnanalysedKeyBase + unanalysedStems.size());
    unanalysedStems.push_back(stem);
    if (!lists.Add(key, PositionsOf(forms, words), error)) return false;
  }
  fig.unanalysedStems = unanalysedStems.size();
  fig.unanalysedLists = lists.entries().size() - fig.stemLists;
  if (!Named("nfnd.d2", EncodeUnanalysedStems(unanalysedStems, &out.unanalysedStems, error), error)) return false;

  // The dictionary: every form of the text, in the byte order of code page 1251,
  // with its count and the key of its own list.
  std::vector<std::pair<std::string, std::string>> forms;  // 1251, 866
  for (const auto& [form, where] : words.forms) forms.push_back({DictionarySpelling(form), form});
  std::sort(forms.begin(), forms.end());
  std::vector<DictionaryEntry> lines;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const auto key = static_cast<std::int32_t>(kExactFormKeyBase + i);
    const TextWordForm& where = words.forms.at(forms[i].second);
    lines.push_back({forms[i].first, std::to_string(where.count), {key}});
    if (!lists.Add(key, where.positions, error)) return false;
  }
  fig.exactLists = forms.size();
  fig.dictionaryLines = lines.size();
  if (!Named("word.d2", EncodeDictionary(std::move(lines), &out.dictionary, error), error)) return false;

  if (!Named("word.d1", EncodeWordEntries(lists.entries(), &out.wordEntries, error), error)) return false;
  out.occurrences = lists.occurrences();

  *files = std::move(out);
  *figures = fig;
  return true;
}

bool WriteIndexFiles(const IndexFiles& files, const std::string& folder, std::string* error) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const NamedFile& file : FilesInOrder(files)) {
    const Status written = ReplaceFile(base + file.name, *file.bytes);
    if (!written.ok()) {
      *error = written.message();
      return false;
    }
  }
  return true;
}

}  // namespace zelmar::builder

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

// The ending tree, and the tree read back for the engine's own walk over it.
bool LayOutEndingTree(const MorphologyModel& model, std::string* bytes, std::vector<FlexNode>* tree,
                      std::string* error) {
  std::vector<NumberedEnding> endings;
  for (std::size_t i = 0; i < model.endings.size(); ++i) endings.push_back({model.endings[i], static_cast<int>(i)});
  if (!Named("closures.yx", EncodeEndingTree(endings, bytes, error), error)) return false;
  if (!DecodeEndingTree(*bytes, tree)) {
    *error = "closures.yx: the ending tree written cannot be read back";
    return false;
  }
  return true;
}

// The stem dictionary as laid out: its slots (one per entry of mcillroy.yx, in key
// order) and the key of each model entry.
struct StemSlots {
  std::vector<std::int32_t> keys;           // by slot
  std::vector<std::vector<int>> entries;    // by slot: the model entries it holds
  std::vector<std::int32_t> keyOfEntry;     // by model entry
};

// The stem dictionary: entries by hash; two stems of one hash and paradigm cannot
// be told apart by the look-up and share one entry.
bool LayOutStemDictionary(const MorphologyModel& model, IndexFiles& out, IndexFigures& fig, StemSlots* slots,
                          std::string* error) {
  std::map<std::pair<std::uint32_t, std::uint16_t>, std::vector<int>> byHash;
  std::map<std::uint32_t, std::set<std::string>> stemsOfHash;
  for (std::size_t e = 0; e < model.entries.size(); ++e) {
    const std::uint32_t hash = StemHash(model.entries[e].stem);
    byHash[{hash, model.entries[e].paradigm}].push_back(static_cast<int>(e));
    stemsOfHash[hash].insert(model.entries[e].stem);
  }
  for (const auto& [hash, stems] : stemsOfHash) fig.sharedHashes += stems.size() > 1 ? 1 : 0;
  std::vector<StemEntry> stemEntries;
  for (auto& [hashParadigm, entries] : byHash) {
    stemEntries.push_back({hashParadigm.first, hashParadigm.second});
    fig.mergedEntries += entries.size() - 1;
    slots->entries.push_back(std::move(entries));
  }
  StemDictionaryImage stems;
  if (!Named("mcillroy.yx", EncodeStemDictionary(stemEntries, &stems, error), error)) return false;
  out.stemIndex = std::move(stems.index);
  out.stemBlocks = std::move(stems.blocks);
  fig.stemEntries = stemEntries.size();
  fig.stemBlocks = stems.blockCount;
  slots->keys = std::move(stems.keys);
  slots->keyOfEntry.assign(model.entries.size(), -1);
  for (std::size_t s = 0; s < slots->entries.size(); ++s) {
    for (int e : slots->entries[s]) slots->keyOfEntry[static_cast<std::size_t>(e)] = slots->keys[s];
  }
  return true;
}

// The occurrence lists of the stem entries, in key order: each slot's the union of
// the text forms of the entries it holds.
bool AddStemLists(const MorphologyModel& model, const TextWords& words, const StemSlots& slots, ListWriter& lists,
                  std::string* error) {
  for (std::size_t s = 0; s < slots.entries.size(); ++s) {
    std::vector<std::string> forms;
    for (int e : slots.entries[s]) {
      const auto& entryForms = model.entries[static_cast<std::size_t>(e)].textForms;
      forms.insert(forms.end(), entryForms.begin(), entryForms.end());
    }
    if (!lists.Add(slots.keys[s], PositionsOf(forms, words), error)) return false;
  }
  return true;
}

// Related keys: each entry of a lexeme leads to the lexeme's other entries that
// have a list.
bool LayOutRelatedKeys(const MorphologyModel& model, const StemSlots& slots, const ListWriter& lists,
                       std::string* bytes, IndexFigures& fig, std::string* error) {
  std::map<std::int32_t, std::set<std::int32_t>> related;
  for (const ModelLexeme& lexeme : model.lexemes) {
    std::set<std::int32_t> keys;
    for (int e : lexeme.entries) keys.insert(slots.keyOfEntry[static_cast<std::size_t>(e)]);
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
  return Named("word.d4", EncodeRelatedKeys(std::move(records), bytes, error), error);
}

// Unanalysed stems, cut as the look-up cuts the word when the analysis fails, each
// with the list of the forms it stands for.
bool LayOutUnanalysedStems(const MorphologyModel& model, const TextWords& words, const std::vector<FlexNode>& tree,
                           ListWriter& lists, std::string* bytes, IndexFigures& fig, std::string* error) {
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
  return Named("nfnd.d2", EncodeUnanalysedStems(unanalysedStems, bytes, error), error);
}

// The dictionary: every form of the text, in the byte order of code page 1251,
// with its count and the key of its own list.
bool LayOutDictionary(const TextWords& words, ListWriter& lists, std::string* bytes, IndexFigures& fig,
                      std::string* error) {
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
  return Named("word.d2", EncodeDictionary(std::move(lines), bytes, error), error);
}

}  // namespace

std::vector<NamedFile> FilesInOrder(const IndexFiles& f) {
  return {{"closures.yx", &f.endingTree}, {"paradigm.yx1", &f.paradigmRefs}, {"paradigm.yx", &f.paradigmElements},
          {"mcillroy.yx0", &f.stemIndex}, {"mcillroy.yx", &f.stemBlocks},    {"word.d1", &f.wordEntries},
          {"word.d3", &f.occurrences},    {"nfnd.d2", &f.unanalysedStems},   {"word.d4", &f.relatedKeys},
          {"word.d2", &f.dictionary}};
}

// The lists go to word.d3 in key order: stem entries, unanalysed stems, exact
// forms; the related keys are laid out once the stem lists are known.
namespace {

bool LayOutIndexFiles(const MorphologyModel& model, const TextWords& words, IndexFiles* files,
                      IndexFigures* figures, std::string* error) {
  IndexFiles out;
  IndexFigures fig;
  std::vector<FlexNode> tree;
  if (!LayOutEndingTree(model, &out.endingTree, &tree, error)) return false;
  if (!Named("paradigm.yx", EncodeParadigms(model.paradigms, &out.paradigmRefs, &out.paradigmElements, error),
             error)) {
    return false;
  }
  StemSlots slots;
  if (!LayOutStemDictionary(model, out, fig, &slots, error)) return false;

  ListWriter lists;
  if (!AddStemLists(model, words, slots, lists, error)) return false;
  fig.stemLists = lists.entries().size();
  if (!LayOutRelatedKeys(model, slots, lists, &out.relatedKeys, fig, error)) return false;
  if (!LayOutUnanalysedStems(model, words, tree, lists, &out.unanalysedStems, fig, error)) return false;
  fig.unanalysedLists = lists.entries().size() - fig.stemLists;
  if (!LayOutDictionary(words, lists, &out.dictionary, fig, error)) return false;

  if (!Named("word.d1", EncodeWordEntries(lists.entries(), &out.wordEntries, error), error)) return false;
  out.occurrences = lists.occurrences();

  *files = std::move(out);
  *figures = fig;
  return true;
}

}  // namespace

Status LayOutIndex(const MorphologyModel& model, const TextWords& words, IndexFiles* files,
                   IndexFigures* figures) {
  std::string error;
  if (!LayOutIndexFiles(model, words, files, figures, &error)) return Status::InvalidArgument(error);
  return Status::OK();
}

Status WriteIndexFiles(const IndexFiles& files, const std::string& folder) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const NamedFile& file : FilesInOrder(files)) {
    if (Status written = ReplaceFile(base + file.name, *file.bytes); !written.ok()) return written;
  }
  return Status::OK();
}

}  // namespace zelmar::builder

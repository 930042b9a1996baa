/*
 * Loads the compiled dictionary into tables and answers word lookups from them. Load reads
 * meta.json first, because its lengths are checked against the other files and its flag decides
 * whether the tag probabilities are read. Parse walks the word graph to (spelling, paradigm, form)
 * analyses, LexemeOf cuts the form's prefix and ending off a spelling to leave the stem, and Forms
 * and NormalForm put them back around it. The accessors index the tables directly: they rely on
 * the range checks made in loading and on paradigm and form numbers such as Parse returns.
 */
#include "builder/opencorpora_dictionary.h"

#include "builder/input_file.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/coding.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar::builder {
namespace {

constexpr unsigned char kE = 0xE5;   // е in code page 1251
constexpr unsigned char kYo = 0xB8;  // ё

std::string Join(const std::string& folder, const char* name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The dictionary's files are a few megabytes; a bound well above them.
constexpr std::uint64_t kDictionaryFileLimit = 256u << 20;

Status ReadFile(const std::string& path, std::string* bytes) {
  return ReadInputFile(path, kDictionaryFileLimit, bytes);
}

Status ReadJson(const std::string& path, nlohmann::json* json) {
  std::string bytes;
  if (Status s = ReadFile(path, &bytes); !s.ok()) return s;
  *json = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a failed parse gives a discarded value, which has to be turned into a
  // status here before a caller looks inside it.
  if (json->is_discarded()) return Status::Corruption(path + ": not valid JSON (damaged or truncated)");
  return Status::OK();
}

// A JSON array of strings, each turned into code page 1251.
Status ReadStringList(const nlohmann::json& json, const std::string& path, std::vector<std::string>& out) {
  if (!json.is_array()) return Status::Corruption(path + ": expected a list of texts");
  out.clear();
  out.reserve(json.size());
  // Paradigms name endings and tags by their place in these lists, so dropping one entry would
  // shift each later number onto the wrong text.
  for (const auto& item : json) {
    if (!item.is_string()) return Status::Corruption(path + ": expected a list of texts");
    std::string text;
    // Texts outside code page 1251 belong to forms no text word can be; they keep
    // their place in the list under a spelling no word matches.
    if (!Utf8ToCp1251(item.get<std::string>(), &text)) text = "\x01";
    out.push_back(std::move(text));
  }
  return Status::OK();
}

// What meta.json says of the other files.
struct DictionaryMeta {
  std::size_t paradigms = 0, endings = 0, tags = 0;  // the lengths of their tables
  bool probabilities = false;                        // p_t_given_w.intdawg is there
  std::vector<std::string> prefixes;                 // the paradigm prefixes, "" first
};

Status ReadMeta(const std::string& path, DictionaryMeta* out) {
  nlohmann::json json;
  if (Status s = ReadJson(path, &json); !s.ok()) return s;
  const nlohmann::json* meta = &json;
  if (!meta->is_array()) return Status::Corruption(path + ": expected a list of [name, value] pairs");
  bool havePrefixes = false;
  for (const auto& pair : *meta) {
    // Pairs of another shape and unknown names are passed over, so meta.json may carry more than
    // is used here; what is required is checked once, after the loop.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) continue;
    const std::string name = pair[0].get<std::string>();
    const auto& value = pair[1];
    if (name == "paradigms_length" && value.is_number_unsigned()) out->paradigms = value.get<std::size_t>();
    if (name == "suffixes_length" && value.is_number_unsigned()) out->endings = value.get<std::size_t>();
    if (name == "gramtab_length" && value.is_number_unsigned()) out->tags = value.get<std::size_t>();
    if (name == "P(t|w)" && value.is_boolean()) out->probabilities = value.get<bool>();
    if (name == "compile_options" && value.is_object() && value.contains("paradigm_prefixes")) {
      if (Status s = ReadStringList(value["paradigm_prefixes"], path, out->prefixes); !s.ok()) return s;
      havePrefixes = true;
    }
  }
  // Prefix number 0 has to be the empty text, because FormPrefix gives 0 for a form without a
  // prefix. A length that is absent or not an unsigned number has left its field at 0, so it is
  // refused here as well.
  if (!havePrefixes || out->prefixes.empty() || !out->prefixes[0].empty() || out->paradigms == 0 ||
      out->endings == 0 || out->tags == 0) {
    return Status::Corruption(path + ": lacks the paradigm prefixes or the table lengths");
  }
  return Status::OK();
}

// A JSON list of texts that must hold as many as meta.json says (what: "endings").
Status ReadCountedList(const std::string& path, std::size_t expected, const char* what,
                       std::vector<std::string>& out) {
  nlohmann::json json;
  if (Status s = ReadJson(path, &json); !s.ok()) return s;
  if (Status s = ReadStringList(json, path, out); !s.ok()) return s;
  // A list can be valid JSON and still not be the one the paradigms were numbered against; a
  // differing length shows that.
  if (out.size() != expected) {
    return Status::Corruption(path + ": holds " + std::to_string(out.size()) + " " + what + ", meta.json says " +
                              std::to_string(expected));
  }
  return Status::OK();
}

// paradigms.array: a count, then each paradigm as its length and that many
// little-endian 16-bit numbers, a third each of ending, tag and prefix numbers,
// which must lie inside their tables.
Status ReadParadigms(const std::string& path, const DictionaryMeta& meta, std::size_t endings,
                     std::size_t tags, std::vector<std::vector<std::uint16_t>>& out) {
  std::string contents;
  if (Status s = ReadFile(path, &contents); !s.ok()) return s;
  const std::string* bytes = &contents;
  const Status damaged = Status::Corruption(path + ": damaged or truncated");
  std::size_t at = 0;
  // Reads the number at the cursor and moves on two bytes; on failure the cursor stays where it
  // was.
  auto next = [&](std::uint16_t& v) {
    if (!ReadU16(*bytes, at, &v)) return false;
    at += 2;
    return true;
  };
  std::uint16_t count = 0;
  if (!next(count) || count != meta.paradigms) return damaged;
  out.assign(count, {});
  for (auto& paradigm : out) {
    std::uint16_t size = 0;
    // A paradigm needs at least form 0, which NormalForm reads, and three equal thirds. A size of
    // 6 means two forms: places 0-1 are endings, 2-3 tags, 4-5 prefixes.
    if (!next(size) || size == 0 || size % 3 != 0) return damaged;
    paradigm.resize(size);
    for (auto& v : paradigm) {
      if (!next(v)) return damaged;
    }
    const std::size_t forms = size / 3;
    // Checking each number once here lets Ending, FormTag and Prefix index their tables without a
    // test of their own. With two forms, form 1 is checked at places 1, 3 and 5.
    for (std::size_t f = 0; f < forms; ++f) {
      if (paradigm[f] >= endings || paradigm[forms + f] >= tags || paradigm[2 * forms + f] >= meta.prefixes.size()) {
        return damaged;
      }
    }
  }
  // Bytes left over mean that the count and lengths read do not describe this file, even though
  // each number was in range.
  if (at != bytes->size()) return damaged;
  return Status::OK();
}

}  // namespace

// The tables are filled one after another, so a failure midway leaves the earlier ones loaded;
// look words up only after an OK status. The endings and tags must come before the paradigms,
// whose numbers are checked against the sizes of both.
Status OpencorporaDictionary::Load(const std::string& folder) {
  DictionaryMeta meta;
  if (Status s = ReadMeta(Join(folder, "meta.json"), &meta); !s.ok()) return s;
  prefixes_ = meta.prefixes;
  if (Status s = ReadCountedList(Join(folder, "suffixes.json"), meta.endings, "endings", endings_); !s.ok()) return s;
  if (Status s = ReadCountedList(Join(folder, "gramtab-opencorpora-int.json"), meta.tags, "tags", tags_); !s.ok()) {
    return s;
  }
  if (Status s = ReadParadigms(Join(folder, "paradigms.array"), meta, endings_.size(), tags_.size(), paradigms_);
      !s.ok()) {
    return s;
  }
  if (Status s = words_.Load(Join(folder, "words.dawg")); !s.ok()) return s;
  haveTagProbabilities_ = meta.probabilities;
  if (meta.probabilities) return tagProbabilities_.Load(Join(folder, "p_t_given_w.intdawg"));
  return Status::OK();
}

// Keys have the form spelling:tag and values are millionths, so 950000 gives 0.95. The walk over
// "spelling:" comes first to tell two cases apart: if it breaks off, the corpus has no figures for
// the word (-1); if only the full key is missing, the word is known but never bore this tag (0).
double OpencorporaDictionary::TagProbability(std::string_view spelling, const std::string& tag) const {
  if (!haveTagProbabilities_) return -1;
  std::string key(spelling);
  key += ':';
  long index = OpencorporaDawg::kRoot;
  for (char c : key) {
    // Cyrillic letters lie above 0x7F in code page 1251 and would be negative where char is
    // signed, hence the cast.
    index = tagProbabilities_.Follow(static_cast<unsigned char>(c), static_cast<std::uint32_t>(index));
    if (index < 0) return -1;
  }
  const long value = tagProbabilities_.Value(key + tag);
  return value < 0 ? 0.0 : static_cast<double>(value) / 1e6;
}

std::vector<OpencorporaParse> OpencorporaDictionary::Parse(std::string_view word) const {
  std::vector<OpencorporaParse> out;
  // Depth-first over the spellings: each е of the word may be ё in the dictionary.
  struct State {
    std::size_t length;
    std::uint32_t index;
    std::string spelling;
  };
  std::vector<State> pending{{0, OpencorporaDawg::kRoot, {}}};
  while (!pending.empty()) {
    State state = std::move(pending.back());
    pending.pop_back();
    if (state.length == word.size()) {
      // The graph and the paradigms come from separate files, so numbers without an entry are
      // dropped here. The paradigm is tested first because FormCount indexes with it.
      for (const DawgAnalysis& a : words_.AnalysesAt(state.index)) {
        if (a.paradigm < paradigms_.size() && a.form < FormCount(a.paradigm)) {
          out.push_back({state.spelling, a.paradigm, a.form});
        }
      }
      continue;
    }
    const auto c = static_cast<unsigned char>(word[state.length]);
    for (unsigned char label : {c, kYo}) {
      if (label == kYo && c != kE) break;
      const long next = words_.Follow(label, state.index);
      if (next >= 0) {
        // The spelling is carried along because it may differ from the word. For an е the ё branch
        // is pushed last and popped first, so analyses of всё come before those of все; Lexemes
        // keeps that order.
        pending.push_back({state.length + 1, static_cast<std::uint32_t>(next),
                           state.spelling + static_cast<char>(label)});
      }
    }
  }
  return out;
}

// Takes попроще with prefix по and ending ще: 2 + 2 letters fit into 7, both ends match, and
// substr(2, 3) leaves the stem про.
std::optional<OpencorporaLexeme> OpencorporaDictionary::LexemeOf(const OpencorporaParse& parse) const {
  const std::string& prefix = Prefix(parse.paradigm, parse.form);
  const std::string& ending = Ending(parse.paradigm, parse.form);
  const std::string& w = parse.spelling;
  // The lengths are compared first: it keeps prefix and ending from overlapping and the
  // subtractions below from wrapping around.
  if (prefix.size() + ending.size() > w.size() || w.compare(0, prefix.size(), prefix) != 0 ||
      w.compare(w.size() - ending.size(), ending.size(), ending) != 0) {
    return std::nullopt;
  }
  return OpencorporaLexeme{parse.paradigm, w.substr(prefix.size(), w.size() - prefix.size() - ending.size())};
}

std::vector<OpencorporaLexeme> OpencorporaDictionary::Lexemes(std::string_view word) const {
  std::vector<OpencorporaLexeme> out;
  for (const OpencorporaParse& parse : Parse(word)) {
    auto lexeme = LexemeOf(parse);
    // Forms of one word that are spelled alike, such as земли in several cases, reduce to the same
    // paradigm and stem and are kept once.
    if (lexeme && std::find(out.begin(), out.end(), *lexeme) == out.end()) out.push_back(*lexeme);
  }
  return out;
}

// Place f in the result is form number f, so callers can pair it with FormTag and FormPrefix.
// Forms spelled alike are therefore not merged.
std::vector<std::string> OpencorporaDictionary::Forms(const OpencorporaLexeme& lexeme) const {
  const std::size_t forms = FormCount(lexeme.paradigm);
  std::vector<std::string> out;
  out.reserve(forms);
  for (std::size_t f = 0; f < forms; ++f) {
    const auto form = static_cast<std::uint16_t>(f);
    out.push_back(Prefix(lexeme.paradigm, form) + lexeme.stem + Ending(lexeme.paradigm, form));
  }
  return out;
}

std::string OpencorporaDictionary::NormalForm(const OpencorporaLexeme& lexeme) const {
  return Prefix(lexeme.paradigm, 0) + lexeme.stem + Ending(lexeme.paradigm, 0);
}

int OpencorporaDictionary::FormPrefix(std::uint16_t paradigm, std::uint16_t form) const {
  const auto& p = paradigms_[paradigm];
  // Prefix numbers are the last third: with 6 numbers, form 1 has its prefix at 2 * 2 + 1 = 5 and
  // its tag at 2 + 1 = 3.
  return p[2 * (p.size() / 3) + form];
}

const std::string& OpencorporaDictionary::FormTag(std::uint16_t paradigm, std::uint16_t form) const {
  const auto& p = paradigms_[paradigm];
  return tags_[p[p.size() / 3 + form]];
}

const std::string& OpencorporaDictionary::Ending(std::uint16_t paradigm, std::uint16_t form) const {
  return endings_[paradigms_[paradigm][form]];
}

const std::string& OpencorporaDictionary::Prefix(std::uint16_t paradigm, std::uint16_t form) const {
  return prefixes_[static_cast<std::size_t>(FormPrefix(paradigm, form))];
}

}  // namespace zelmar::builder

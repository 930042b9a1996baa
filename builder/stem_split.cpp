/*
 * Cuts the forms of one lexeme into stems with their endings. SplitIntoStems drops empty and
 * repeated texts and buckets the rest by prefix number. CommonPrefix then decides whether a bucket
 * stays whole or is split by first byte, and MakeGroup does the cutting.
 */
#include "builder/stem_split.h"

#include <algorithm>
#include <map>
#include <set>

namespace zelmar::builder {

std::string CommonPrefix(const std::vector<std::string>& texts) {
  if (texts.empty()) return {};
  size_t length = texts[0].size();
  for (const std::string& t : texts) {
    size_t i = 0;
    while (i < length && i < t.size() && t[i] == texts[0][i]) ++i;
    length = i;
  }
  return texts[0].substr(0, length);
}

namespace {

StemGroup MakeGroup(const std::vector<std::string>& forms) {
  StemGroup group;
  group.stem = CommonPrefix(forms);
  // A form equal to the stem leaves an empty ending: стол and стола give стол with "" and а.
  for (const std::string& f : forms) group.endings.push_back(f.substr(group.stem.size()));
  std::sort(group.endings.begin(), group.endings.end());
  group.endings.erase(std::unique(group.endings.begin(), group.endings.end()), group.endings.end());
  return group;
}

}  // namespace

std::vector<StemGroup> SplitIntoStems(const std::vector<LexemeForm>& forms) {
  std::map<int, std::vector<std::string>> byPrefix;
  std::set<std::string> placed;
  for (const LexemeForm& form : forms) {
    // The first occurrence in input order decides the prefix bucket of a repeated text.
    if (form.text.empty() || !placed.insert(form.text).second) continue;
    byPrefix[form.prefix].push_back(form.text);
  }
  std::vector<StemGroup> out;
  for (const auto& [prefix, texts] : byPrefix) {
    if (!CommonPrefix(texts).empty()) {
      out.push_back(MakeGroup(texts));
      continue;
    }
    std::map<unsigned char, std::vector<std::string>> byFirst;
    // Texts sharing their first byte have a stem of at least that byte. The cast sorts the groups
    // by unsigned byte value.
    for (const std::string& t : texts) byFirst[static_cast<unsigned char>(t[0])].push_back(t);
    for (const auto& [first, group] : byFirst) out.push_back(MakeGroup(group));
  }
  return out;
}

}  // namespace zelmar::builder

// The topic catalogue built from a folder whose DESCRIPT.ION is the input, beside
// a few topic files: the list must come out in name order, without a name or a
// number twice, every file listed, every entry with a file loading and every
// entry without one failing, reading must leave DESCRIPT.ION as it was, and a
// second reading of the folder must give the same list.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/search/topic.h"
#include "engine/topics/topics_catalog.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::int32_t kVerses = 300;

struct Listed {
  std::string name;
  int number;
  bool whole;  // the name as the topic carries it; else TopicName's, cut at a NUL
  bool operator==(const Listed&) const = default;
};

// The list with the whole names, as the topics carry them (TopicName ends a name
// at a NUL byte, which a damaged DESCRIPT.ION may hold). Every file loads; a line
// without its file stays listed and fails to load.
bool HasFile(int number) { return number == 1 || number == 7 || number == 12 || number == 999; }

std::vector<Listed> ListOf(const zelmar::TopicsCatalog& catalog) {
  std::vector<Listed> list;
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    zelmar::Topic topic(kVerses);
    const int number = catalog.TopicNumber(i);
    if (!HasFile(number)) {
      ZELMAR_FUZZ_CHECK(catalog.LoadTopic(i, topic).IsNotFound());
      list.push_back({catalog.TopicName(i), number, false});
      continue;
    }
    ZELMAR_FUZZ_CHECK(catalog.LoadTopic(i, topic).ok());
    ZELMAR_FUZZ_CHECK(std::strcmp(topic.Name().c_str(), catalog.TopicName(i)) == 0);
    list.push_back({topic.Name(), number, true});
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(zelmar::fuzz::ScratchDir()) / "DATA";
  fs::remove_all(dir);
  fs::create_directories(dir);
  zelmar::fuzz::WriteScratchFile("DATA/DESCRIPT.ION", data, size);
  // Topics 1 and 7 in the list form, 12 empty, 999 in the raw form of the set.
  const std::uint8_t list[] = {3, 0, 0, 0, 9, 0, 0, 0};
  std::vector<std::uint8_t> raw((kVerses + 7) / 8, 0x11);
  raw.back() &= 0x0F;
  zelmar::fuzz::WriteScratchFile("DATA/BIBL_001.LST", list, sizeof list);
  zelmar::fuzz::WriteScratchFile("DATA/BIBL_007.LST", list, 4);
  zelmar::fuzz::WriteScratchFile("DATA/BIBL_012.LST", nullptr, 0);
  zelmar::fuzz::WriteScratchFile("DATA/BIBL_999.LST", raw.data(), raw.size());

  zelmar::TopicsCatalogOptions quick;
  quick.lockTimeout = std::chrono::milliseconds(0);
  quick.lockRetry = std::chrono::milliseconds(0);
  const zelmar::TopicsCatalog catalog(dir.string(), quick);
  const std::vector<Listed> listed = ListOf(catalog);
  int files = 0;
  for (const Listed& l : listed) files += HasFile(l.number);
  ZELMAR_FUZZ_CHECK(files == 4);  // every file, once
  for (std::size_t i = 0; i < listed.size(); ++i) {
    ZELMAR_FUZZ_CHECK(listed[i].number >= 1 && listed[i].number <= zelmar::TopicsCatalog::kMaxNumber);
    if (i > 0 && listed[i - 1].whole && listed[i].whole) {
      const std::string& a = listed[i - 1].name;
      const std::string& b = listed[i].name;
      ZELMAR_FUZZ_CHECK(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                     [](char x, char y) {
                                                       return static_cast<unsigned char>(x) <
                                                              static_cast<unsigned char>(y);
                                                     }));
    }
    for (std::size_t j = 0; j < i; ++j) ZELMAR_FUZZ_CHECK(listed[j].number != listed[i].number);
  }
  std::string after;
  for (std::FILE* f = std::fopen((dir / "DESCRIPT.ION").c_str(), "rb"); f != nullptr; f = nullptr) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) after.append(buffer, n);
    std::fclose(f);
  }
  ZELMAR_FUZZ_CHECK(after == std::string(reinterpret_cast<const char*>(data), size));  // reading writes nothing
  const zelmar::TopicsCatalog again(dir.string(), quick);
  ZELMAR_FUZZ_CHECK(ListOf(again) == listed);
  return 0;
}

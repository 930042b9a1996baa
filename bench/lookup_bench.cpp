// LookUpWord over every word form of the text, and OpenDatabase, on the database
// built from the real text (ZELMAR_DATA, else build/testdata/db next to this
// program's folder). Reports figures; never fails on a time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/search/morphology.h"
#include "engine/search/word_index.h"
#include "engine/text/charset.h"
#include "engine/database.h"

namespace {

// The default is found from the program's own path, so it does not depend on the working
// directory: build/bench/lookup_bench goes up two levels to build, then down to build/testdata/db.
// If the link cannot be read, a path relative to the working directory is used.
std::string DataDirectory() {
  if (const char* data = std::getenv("ZELMAR_DATA"); data != nullptr && *data != '\0') return data;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("testdata/db") : (self.parent_path().parent_path() / "testdata" / "db").string();
}

struct TypedWord {
  std::string word;  // 866, lower case
  // The number of letters typed as capitals, handed to LookUpWord with the word; 0 means all lower
  // case.
  int capitals = 0;
};

// The head words of the dictionary: every word form of the text once, as typed
// in lower case, and (capitals) as typed in capitals.
std::vector<TypedWord> TextForms(bool capitals) {
  std::vector<TypedWord> out;
  for (int n = 0; n < zelmar::DictionaryLineCount(); ++n) {
    const auto head = zelmar::DictionaryHeadWord(n);
    if (!head) continue;
    std::string word = *head;
    for (char& c : word) {
      // Plain char may be signed, and then bytes from 0x80 up would be negative and miss the range
      // test.
      const auto u = static_cast<unsigned char>(c);
      // In code page 1251 the capitals А to Я are 0xC0 to 0xDF and their small letters lie 32
      // higher: 0xC0 becomes 0xE0.
      if (u >= 0xC0 && u <= 0xDF) c = static_cast<char>(u + 32);
    }
    // Converts in place, after the lower-casing, because the range tested above holds for 1251 and
    // not for 866.
    zelmar::WindowsToDosText(word.c_str(), word.data());
    // Hyphens are not letters: "кто-то" has six characters and counts five capitals.
    const int letters = static_cast<int>(word.size() - static_cast<size_t>(std::count(word.begin(), word.end(), '-')));
    out.push_back({word, capitals ? letters : 0});
  }
  return out;
}

// On failure the benchmark is already marked as skipped, and the caller has only to return. After
// success the caller must close the database.
bool Open(benchmark::State& state) {
  if (const char* error = zelmar::OpenDatabase(DataDirectory().c_str())) {
    state.SkipWithError((std::string("no database at ") + DataDirectory() + ": " + error).c_str());
    return false;
  }
  return true;
}

// Goes through the forms twice. The first pass times each look-up by itself for the median, p99
// and maximum; the second is the benchmark's own loop, where one iteration looks up every form.
// The loop therefore starts after each form has been looked up once.
void LookUp(benchmark::State& state, bool capitals) {
  if (!Open(state)) return;
  const std::vector<TypedWord> forms = TextForms(capitals);
  std::vector<zelmar::WordEntry> found;
  // One timed look-up per form, for the median and the slowest.
  std::vector<double> micros;
  micros.reserve(forms.size());
  for (const TypedWord& f : forms) {
    const auto start = std::chrono::steady_clock::now();
    zelmar::LookUpWord(f.word, f.capitals, &found);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  size_t entries = 0;
  for (auto _ : state) {
    for (const TypedWord& f : forms) {
      entries += static_cast<size_t>(
          zelmar::LookUpWord(f.word, f.capitals, &found));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * forms.size()));
  // An empty list has no element to pick and would make the divisor below zero.
  if (!micros.empty()) {
    state.counters["forms"] = static_cast<double>(forms.size());
    state.counters["median_us"] = micros[micros.size() / 2];
    // Picks by rank in the sorted times: with 1000 forms this is index 990, and the median is
    // index 500.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    // The entries were summed over all iterations, so the divisor is iterations times forms.
    state.counters["entries_per_word"] =
        static_cast<double>(entries) / static_cast<double>(state.iterations() * forms.size());
  }
  zelmar::CloseDatabase();
}

void BM_LookUpWord(benchmark::State& state) { LookUp(state, false); }
void BM_LookUpWordInCapitals(benchmark::State& state) { LookUp(state, true); }

// One iteration is an opening and a closing together. The file sizes are read after the loop and
// do not count towards the time.
void BM_OpenDatabase(benchmark::State& state) {
  for (auto _ : state) {
    if (!Open(state)) return;
    zelmar::CloseDatabase();
  }
  const char* const files[] = {"closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0",
                               "mcillroy.yx", "text.d0", "text.d2",      "word.d1",     "word.d3",
                               "nfnd.d2",     "word.d4", "word.d2"};
  for (const char* name : files) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(DataDirectory()) / name, ec);
    // A file whose size cannot be read gets no counter, rather than a misleading zero.
    if (!ec) state.counters[std::string(name) + "_KiB"] = static_cast<double>(size) / 1024.0;
  }
}

BENCHMARK(BM_LookUpWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpWordInCapitals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The text store on the real text: the builder's text stage, and decoding the
// whole text back (every chapter, every verse).
//   build/bench/text_bench   (the text from $ZELMAR_USFM, else ../shared/synodal)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "builder/text_stage.h"
#include "engine/text/bible.h"
#include "engine/database.h"
#include "engine/text/verse_text.h"

namespace {

namespace fs = std::filesystem;

std::string UsfmFolder() {
  const char* env = std::getenv("ZELMAR_USFM");
  return env != nullptr && *env != '\0' ? env : ZELMAR_DEFAULT_USFM;
}

// A database built once, in a temporary folder removed at exit.
class BuiltDatabase {
 public:
  static BuiltDatabase& Get() {
    static BuiltDatabase db;
    return db;
  }
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }
  ~BuiltDatabase() {
    zelmar::CloseDatabase();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

 private:
  BuiltDatabase() {
    folder_ = (fs::temp_directory_path() / ("zelmar-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(folder_);
    zelmar::builder::BuiltText text;
    zelmar::builder::TextStageReport report;
    if (const zelmar::Status built = zelmar::builder::RunTextStage(UsfmFolder(), folder_, &text, &report);
        !built.ok()) {
      error_ = built.message();
      return;
    }
    if (const char* failure = zelmar::OpenDatabase(folder_.c_str())) error_ = failure;
  }
  std::string folder_;
  std::string error_;
};

void BM_TextStage(benchmark::State& state) {
  const std::string out = (fs::temp_directory_path() / ("zelmar-bench-stage-" + std::to_string(::getpid()))).string();
  fs::create_directories(out);
  zelmar::builder::TextStageReport report;
  for (auto _ : state) {
    zelmar::builder::BuiltText text;
    if (const zelmar::Status built = zelmar::builder::RunTextStage(UsfmFolder(), out, &text, &report); !built.ok()) {
      state.SkipWithError(built.message().c_str());
      break;
    }
  }
  fs::remove_all(out);
  state.counters["verses"] = report.verses;
  state.counters["text_bytes"] = static_cast<double>(report.textBytes);
  state.counters["coded_bytes"] = static_cast<double>(report.codedBytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * report.textBytes));
}
BENCHMARK(BM_TextStage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DecodeAllChapters(benchmark::State& state) {
  if (!BuiltDatabase::Get().error().empty()) {
    state.SkipWithError(BuiltDatabase::Get().error().c_str());
    return;
  }
  std::int64_t decoded = 0;
  std::int64_t coded = 0;
  for (auto _ : state) {
    for (int c = 0; c < zelmar::ChapterCount(); ++c) {
      zelmar::TChapter chapter;
      chapter.Set(c);
      const char* text = chapter.Text();
      benchmark::DoNotOptimize(text);
      decoded += static_cast<std::int64_t>(zelmar::ChapterBuffer().size());
      coded += zelmar::ChapterTable()[c].textLength;
    }
  }
  state.SetBytesProcessed(decoded);
  state.counters["coded_MB/s"] = benchmark::Counter(static_cast<double>(coded) / 1e6, benchmark::Counter::kIsRate);
  state.counters["chapters"] = zelmar::ChapterCount();
}
BENCHMARK(BM_DecodeAllChapters)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AllVerseTexts(benchmark::State& state) {
  if (!BuiltDatabase::Get().error().empty()) {
    state.SkipWithError(BuiltDatabase::Get().error().c_str());
    return;
  }
  std::int64_t bytes = 0;
  for (auto _ : state) {
    zelmar::TVerse verse;
    for (std::int32_t n = 0; n < zelmar::TotalVerses(); ++n) {
      verse.Set(n);
      const char* text = verse.Text();
      benchmark::DoNotOptimize(text);
      bytes += static_cast<std::int64_t>(zelmar::VerseBuffer().size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["verses"] = zelmar::TotalVerses();
}
BENCHMARK(BM_AllVerseTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

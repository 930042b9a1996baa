// The text store on the real text: the builder's text stage, and decoding the
// whole text back (every chapter, every verse).
//   build/bench/text_bench   (the text from $ZELMAR_USFM, else ../shared/synodal; the
//                             database from $ZELMAR_DATA, else build/testdata/db)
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

// A variable that is set but empty counts as unset, so the compiled-in ZELMAR_DEFAULT_USFM is used
// for it too.
std::string UsfmFolder() {
  const char* env = std::getenv("ZELMAR_USFM");
  return env != nullptr && *env != '\0' ? env : ZELMAR_DEFAULT_USFM;
}

// The database built from the real text (ZELMAR_DATA, else build/testdata/db next
// to this program), opened once: the open needs every file of it, which the text
// stage alone does not write.
class BuiltDatabase {
 public:
  static BuiltDatabase& Get() {
    // Built on the first call, so a run whose filter picks only the text stage never opens a
    // database. The benchmarks that need it share this one, and it is closed when the program
    // exits.
    static BuiltDatabase db;
    return db;
  }
  const std::string& error() const { return error_; }
  ~BuiltDatabase() { zelmar::CloseDatabase(); }

 private:
  BuiltDatabase() {
    std::string folder;
    if (const char* data = std::getenv("ZELMAR_DATA"); data != nullptr && *data != '\0') {
      folder = data;
    } else {
      std::error_code ec;
      // The link names the running program: from build/bench/text_bench two parents up is build,
      // which gives build/testdata/db. When the link cannot be read, the path is relative to the
      // current folder instead.
      const auto self = fs::read_symlink("/proc/self/exe", ec);
      folder = ec ? std::string("testdata/db") : (self.parent_path().parent_path() / "testdata" / "db").string();
    }
    // A null result means the database opened. A failure is kept as text, so that each benchmark
    // can skip itself with the reason.
    if (const char* failure = zelmar::OpenDatabase(folder.c_str())) error_ = failure;
  }
  std::string error_;
};

void BM_TextStage(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time from writing into one folder.
  const std::string out = (fs::temp_directory_path() / ("zelmar-bench-stage-" + std::to_string(::getpid()))).string();
  fs::create_directories(out);
  zelmar::builder::TextStageReport report;
  for (auto _ : state) {
    // A new text for each pass, so no pass starts with the books of the one before. The report
    // lives outside the loop because the counters below read it after the last pass.
    zelmar::builder::BuiltText text;
    if (const zelmar::Status built = zelmar::builder::RunTextStage(UsfmFolder(), out, &text, &report); !built.ok()) {
      state.SkipWithError(built.message().c_str());
      break;
    }
  }
  // Reached after a failed pass too, since the loop is left by break and not by return.
  fs::remove_all(out);
  state.counters["verses"] = report.verses;
  state.counters["text_bytes"] = static_cast<double>(report.textBytes);
  state.counters["coded_bytes"] = static_cast<double>(report.codedBytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * report.textBytes));
}
BENCHMARK(BM_TextStage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DecodeAllChapters(benchmark::State& state) {
  // This first use opens the database before the timed loop starts, so the open is not part of the
  // measurement.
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
      // The size is read after Text(), when the buffer holds the chapter just decoded.
      decoded += static_cast<std::int64_t>(zelmar::ChapterBuffer().size());
      coded += zelmar::ChapterTable()[c].textLength;
    }
  }
  state.SetBytesProcessed(decoded);
  // The byte rate above counts decoded text, this one the coded input, in millions of bytes.
  // kIsRate divides the total by the measured time: 10,000,000 coded bytes in 2 seconds show as 5.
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
    // Verses are numbered from 0 through the whole text, so one loop crosses the chapter and book
    // borders.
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

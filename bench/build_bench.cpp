// The whole database build on the real text and dictionary: zelmar-build from the
// USFM files to the finished file set, and the morphology stage alone (analysis,
// index files and the look-up check of every form). Reports the size of each file.
//   build/bench/build_bench   (the text from $ZELMAR_USFM, else ../shared/synodal;
//                              the dictionary from $ZELMAR_MORPHOLOGY, else the az
//                              package installed by the set-up)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "builder/build.h"
#include "builder/morphology_stage.h"
#include "builder/opencorpora_dictionary.h"
#include "builder/opencorpora_lexemes.h"
#include "builder/text_stage.h"

namespace {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset, so ZELMAR_USFM="" still gives the fallback.
std::string FromEnv(const char* name, const char* fallback) {
  const char* env = std::getenv(name);
  return env != nullptr && *env != '\0' ? env : fallback;
}
std::string UsfmFolder() { return FromEnv("ZELMAR_USFM", ZELMAR_DEFAULT_USFM); }
std::string MorphologyFolder() { return FromEnv("ZELMAR_MORPHOLOGY", ZELMAR_DEFAULT_MORPHOLOGY); }

// Only names the folder; the caller has it created and removed. The process id keeps two benchmark
// programs running at once out of each other's files: with id 4242, "build" gives
// zelmar-bench-build-4242 under the system's temporary folder.
std::string TempFolder(const char* what) {
  return (fs::temp_directory_path() / ("zelmar-bench-" + std::string(what) + "-" + std::to_string(::getpid())))
      .string();
}

// Times RunBuilder as a whole, with its messages caught in string streams. Every iteration writes
// to the same output folder, so the sizes reported afterwards are those the last build left there.
void BM_FullBuild(benchmark::State& state) {
  const std::string work = TempFolder("build");
  const std::string out = work + "/db";
  for (auto _ : state) {
    std::ostringstream log, err;
    const int status = zelmar::builder::RunBuilder(
        {"--usfm", UsfmFolder(), "--morphology", MorphologyFolder(), "--out", out}, log, err);
    if (status != 0) {
      // Leaves the loop but not the function, so the clean-up at the end still removes the work
      // folder.
      state.SkipWithError(err.str().c_str());
      break;
    }
  }
  std::uintmax_t total = 0;
  std::error_code ec;
  // With the error code, a folder that was never made gives an empty loop instead of an exception,
  // as can happen after a failed build.
  for (const auto& entry : fs::directory_iterator(out, ec)) {
    if (!entry.is_regular_file()) continue;
    state.counters[entry.path().filename().string()] = static_cast<double>(entry.file_size());
    total += entry.file_size();
  }
  state.counters["total_bytes"] = static_cast<double>(total);
  fs::remove_all(work, ec);
}
// The iteration count is fixed at three, so the library does not choose one from the elapsed time.
BENCHMARK(BM_FullBuild)->Unit(benchmark::kSecond)->Iterations(3);

// The text stage, the dictionary load and the making of the lexemes run once before the loop, so
// only RunMorphologyStage is timed. Every iteration works on the same folder and the same lexemes.
void BM_MorphologyStage(benchmark::State& state) {
  const std::string folder = TempFolder("morphology");
  fs::create_directories(folder + "/DATA");
  zelmar::builder::BuiltText text;
  zelmar::builder::TextStageReport textReport;
  if (const zelmar::Status built = zelmar::builder::RunTextStage(UsfmFolder(), folder, &text, &textReport);
      !built.ok()) {
    state.SkipWithError(built.message().c_str());
    return;
  }
  zelmar::builder::OpencorporaDictionary dictionary;
  if (const zelmar::Status loaded = dictionary.Load(MorphologyFolder()); !loaded.ok()) {
    state.SkipWithError(loaded.message().c_str());
    return;
  }
  const zelmar::builder::OpencorporaLexemes lexemes(dictionary);
  zelmar::builder::MorphologyStageReport report;
  for (auto _ : state) {
    // Starts each run with an empty report, so the counters below describe the last run and not a
    // sum over the runs.
    report = {};
    if (const zelmar::Status run = zelmar::builder::RunMorphologyStage(lexemes, folder, &report); !run.ok()) {
      state.SkipWithError(run.message().c_str());
      break;
    }
  }
  // A plain counter is neither averaged nor divided by time: this is the check's share of the last
  // run alone.
  state.counters["check_seconds"] = report.check.seconds;
  state.counters["forms"] = static_cast<double>(report.model.forms);
  state.counters["stem_entries"] = static_cast<double>(report.index.stemEntries);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_MorphologyStage)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

#include "builder/build.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <ostream>

#include "builder/morphology_stage.h"
#include "builder/opencorpora_dictionary.h"
#include "builder/opencorpora_lexemes.h"
#include "builder/output_check.h"
#include "builder/output_folder.h"
#include "builder/text_stage.h"
#include "engine/text/manifest_format.h"

namespace zelmar::builder {
namespace {

std::string Thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

bool TextStage(BuildContext& context, std::string* error) {
  TextStageReport report;
  if (!RunTextStage(context.options.usfmFolder, context.folder, &context.text, &report, error)) return false;
  const double ratio = report.textBytes == 0 ? 0 : 100.0 * static_cast<double>(report.codedBytes) /
                                                       static_cast<double>(report.textBytes);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f%%", ratio);
  context.out << "text: " << report.books << " books, " << report.chapters << " chapters, " << report.verses
              << " verses; " << Thousands(report.textBytes) << " bytes of text, " << Thousands(report.codedBytes)
              << " bytes coded (" << percent << "); longest chapter " << Thousands(report.longestChapterCoded)
              << " coded bytes\n";
  return true;
}

// The topic catalogue's folder, empty in a new database.
bool TopicsFolder(BuildContext& context, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directory(std::filesystem::path(context.folder) / "DATA", ec);
  if (ec) {
    *error = context.folder + "/DATA: " + ec.message();
    return false;
  }
  return true;
}

// The word index and the morphology, from the text written and the dictionary.
bool MorphologyStage(BuildContext& context, std::string* error) {
  OpencorporaDictionary dictionary;
  *error = dictionary.Load(context.options.morphologyFolder);
  if (!error->empty()) return false;
  MorphologyStageReport report;
  if (!RunMorphologyStage(OpencorporaLexemes(dictionary), context.folder, &report, error)) return false;
  context.out << FormatMorphologyReport(report);
  return true;
}

// The checksums of the complete files, for `zelmar-cli check`.
bool ManifestStage(BuildContext& context, std::string* error) { return WriteManifest(context.folder, error); }

// In the order they run; the morphology stage checks its files by opening the
// whole database, DATA included.
const BuildStage kStages[] = {TextStage, TopicsFolder, MorphologyStage, ManifestStage};

int Build(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  std::string target;
  const OutputVerdict verdict = CheckOutputFolder(
      options.outFolder, {{"--usfm", options.usfmFolder}, {"--morphology", options.morphologyFolder}}, &target, &error);
  if (verdict != OutputVerdict::kFine) {
    std::error_code ec;
    if (verdict == OutputVerdict::kRefused && !target.empty() &&
        std::filesystem::exists(std::filesystem::symlink_status(OutputFolder::MovedAsidePath(target), ec))) {
      error += "; " + OutputFolder::MovedAsidePath(target) +
               " holds the database that an interrupted build moved aside: move one of them away";
    }
    err << "zelmar-build: " << error << "\n";
    return verdict == OutputVerdict::kBadCommandLine ? 2 : 1;
  }
  OutputFolder output;
  if (!output.Prepare(target, out, &error)) {
    err << "zelmar-build: " << error << "\n";
    return 1;
  }
  BuildContext context{options, output.path(), {}, out};
  for (BuildStage stage : kStages) {
    if (!stage(context, &error)) {
      err << "zelmar-build: " << error << "\n";
      return 1;
    }
  }
  if (!output.Commit(&error)) {
    err << "zelmar-build: " << error << "\n";
    return 1;
  }
  out << "built " << options.outFolder << "\n";
  return 0;
}

}  // namespace

int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BuildOptions options;
  std::string error;
  if (!ParseOptions(args, &options, &error)) {
    err << "zelmar-build: " << error << "\n" << Usage();
    return 2;
  }
  if (options.help) {
    out << Usage();
    return 0;
  }
  // Caught here so that the build folder is removed on the way out.
  try {
    return Build(options, out, err);
  } catch (const std::exception& e) {
    err << "zelmar-build: " << e.what() << "\n";
  } catch (...) {
    err << "zelmar-build: an unexpected failure\n";
  }
  return 1;
}

}  // namespace zelmar::builder

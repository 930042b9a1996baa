/*
 * Parses the command line, runs the build stages in a fixed order and turns the outcome into
 * messages and an exit status. RunBuilder hands the parsed options to Build, which checks the
 * output folder, prepares a folder to write in, passes one shared context through the stages and
 * commits at the end. The first stage that fails ends the run before the commit. Failures travel
 * as Status values, with a separate FailureSource that decides between exit status 1 and 2.
 */
#include "builder/build.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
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

// Commas go in from the right, so the positions still to come stay valid: 1234567 becomes 1234,567
// at index 4, then 1,234,567 at index 1. With three digits or fewer the loop does not run.
std::string Thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

Status TextStage(BuildContext& context) {
  TextStageReport report;
  if (Status s = RunTextStage(context.options.usfmFolder, context.folder, &context.text, &report); !s.ok()) return s;
  // An empty text would divide by zero, so it counts as 0. Otherwise 250 coded bytes for 1000 of
  // text print as 25.0%.
  const double ratio = report.textBytes == 0 ? 0 : 100.0 * static_cast<double>(report.codedBytes) /
                                                       static_cast<double>(report.textBytes);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f%%", ratio);
  context.out << "text: " << report.books << " books, " << report.chapters << " chapters, " << report.verses
              << " verses; " << Thousands(report.textBytes) << " bytes of text, " << Thousands(report.codedBytes)
              << " bytes coded (" << percent << "); longest chapter " << Thousands(report.longestChapterCoded)
              << " coded bytes\n";
  return Status::OK();
}

// The topic catalogue's folder, empty in a new database.
Status TopicsFolder(BuildContext& context) {
  std::error_code ec;
  // A DATA folder that is already there is no error and keeps its files; only ec tells of a
  // failure.
  std::filesystem::create_directory(std::filesystem::path(context.folder) / "DATA", ec);
  if (ec) return Status::IoError(context.folder + "/DATA: " + ec.message());
  return Status::OK();
}

// The word index and the morphology, from the text written and the dictionary.
Status MorphologyStage(BuildContext& context) {
  // Local to the stage, so the dictionary's memory is given back before the manifest is written.
  OpencorporaDictionary dictionary;
  if (Status s = dictionary.Load(context.options.morphologyFolder); !s.ok()) return s;
  MorphologyStageReport report;
  if (Status s = RunMorphologyStage(OpencorporaLexemes(dictionary), context.folder, &report); !s.ok()) return s;
  context.out << FormatMorphologyReport(report);
  return Status::OK();
}

// The checksums of the complete files, for `zelmar-cli check`.
Status ManifestStage(BuildContext& context) { return WriteManifest(context.folder); }

// In the order they run; the morphology stage checks its files by opening the
// whole database, DATA included.
const BuildStage kStages[] = {TextStage, TopicsFolder, MorphologyStage, ManifestStage};

// The refusal of an output folder that is in the way, with the old database an
// interrupted build left beside it named too.
Status WithMovedAside(const Status& refused, const std::string& target) {
  // symlink_status does not follow links, so even a link that leads nowhere counts as something in
  // the way. If the path cannot be examined, exists is false and the plain refusal is returned.
  std::error_code ec;
  if (target.empty() ||
      !std::filesystem::exists(std::filesystem::symlink_status(OutputFolder::MovedAsidePath(target), ec))) {
    return refused;
  }
  const std::string message = refused.message() + "; " + OutputFolder::MovedAsidePath(target) +
                              " holds the database that an interrupted build moved aside: move one of them away";
  // The longer message keeps the I/O kind of the refusal; any other kind becomes an invalid
  // argument.
  return refused.IsIoError() ? Status::IoError(message) : Status::InvalidArgument(message);
}

Status Build(const BuildOptions& options, std::ostream& out, FailureSource* source) {
  std::string target;
  OutputVerdict verdict;
  const Status checked = CheckOutputFolder(
      options.outFolder, {{"--usfm", options.usfmFolder}, {"--morphology", options.morphologyFolder}}, &target,
      &verdict);
  // Set before either return below, because the caller picks the exit status from it. The other
  // verdicts leave the source as the caller set it.
  if (verdict == OutputVerdict::kBadCommandLine) *source = FailureSource::kCommandLine;
  if (verdict == OutputVerdict::kRefused) return WithMovedAside(checked, target);
  if (!checked.ok()) return checked;
  OutputFolder output;
  if (Status s = output.Prepare(target, out); !s.ok()) return s;
  // The context holds options and out by reference, so it must not outlive this call. The text
  // starts empty and is filled by the first stage.
  BuildContext context{options, output.path(), {}, out};
  for (BuildStage stage : kStages) {
    if (Status s = stage(context); !s.ok()) return s;
  }
  // Must come after the whole loop: the manifest, written last, has to cover the files of the
  // earlier stages.
  if (Status s = output.Commit(); !s.ok()) return s;
  out << "built " << options.outFolder << "\n";
  return Status::OK();
}

}  // namespace

int ExitStatus(const Status& status, FailureSource source) {
  if (status.ok()) return 0;
  return source == FailureSource::kCommandLine ? 2 : 1;
}

int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BuildOptions options;
  if (const Status parsed = ParseOptions(args, &options); !parsed.ok()) {
    err << "zelmar-build: " << parsed.message() << "\n" << Usage();
    // Usage goes to err here and the status is 2; when help is asked for, it goes to out and the
    // status is 0.
    return ExitStatus(parsed, FailureSource::kCommandLine);
  }
  if (options.help) {
    out << Usage();
    return ExitStatus(Status::OK(), FailureSource::kBuild);
  }
  // The default holds unless Build finds the command line at fault, so an exception thrown before
  // that point ends with status 1.
  FailureSource source = FailureSource::kBuild;
  Status built;
  // Caught here so that the build folder is removed on the way out.
  try {
    built = Build(options, out, &source);
  } catch (const std::bad_alloc& e) {
    // bad_alloc derives from std::exception, so its handler has to stand first to keep the
    // out-of-memory kind.
    built = Status::NoMemory(e.what());
  } catch (const std::exception& e) {
    built = Status::IoError(e.what());
  } catch (...) {
    built = Status::IoError("an unexpected failure");
  }
  if (!built.ok()) err << "zelmar-build: " << built.message() << "\n";
  return ExitStatus(built, source);
}

}  // namespace zelmar::builder

/*
 * Finds the tests' outside data: an environment variable overrides each data folder's build-time
 * default, and the Have functions probe for a single file in that folder. The variables are read
 * again on each call.
 */
#include "tests/support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

std::string FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset, so the fallback applies.
  if (value != nullptr && *value != '\0') return value;
  return fallback;
}

}  // namespace

std::string UsfmDir() { return FromEnv("ZELMAR_USFM", ZELMAR_DEFAULT_USFM); }
std::string MorphologyDir() { return FromEnv("ZELMAR_MORPHOLOGY", ZELMAR_DEFAULT_MORPHOLOGY); }
std::string DatabaseDir() { return FromEnv("ZELMAR_DATA", ZELMAR_TEST_DATA_DIR); }
std::string SourceDir() { return ZELMAR_SOURCE_DIR; }

bool HaveRealText() {
  return std::filesystem::exists(std::filesystem::path(UsfmDir()) / "01-genesis.usfm");
}

bool HaveDatabase() {
  return std::filesystem::exists(std::filesystem::path(DatabaseDir()) / "text.d2");
}

bool HaveDictionary() {
  return std::filesystem::exists(std::filesystem::path(MorphologyDir()) / "words.dawg");
}

bool RunningInCi() {
  const char* ci = std::getenv("CI");
  // Only the exact text "true" counts; "1" or "TRUE" does not.
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace zelmar::testing

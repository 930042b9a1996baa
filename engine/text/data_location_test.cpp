/*
 * Checks the order in which the data directory is chosen, using temporary folders. An empty
 * text.d2 is enough to mark a database, since the lookup tests for the file and not its contents.
 */
#include "engine/text/data_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;

TEST(DataLocation, TheProgramFolderWhenItHoldsADatabase) {
  TempDir dir;
  testing::WriteBytes(dir.File("text.d2"), "");
  EXPECT_EQ(DefaultDataDirectory(dir.path()), dir.path());
}

TEST(DataLocation, TheInstalledDatabaseElseTheProgramFolder) {
  TempDir dir;  // a program folder without a database, as bin/ is
  // The outcome depends on whether this machine has an installed database, so the expected value
  // is worked out at run time.
  const bool installed = std::filesystem::exists(std::filesystem::path(InstalledDataDirectory()) / "text.d2");
  EXPECT_EQ(DefaultDataDirectory(dir.path()), installed ? std::string(InstalledDataDirectory()) : dir.path());
  EXPECT_EQ(std::filesystem::path(InstalledDataDirectory()).filename(), "zelmar");
}

TEST(DataLocation, ShareZelmarBesideTheProgramFolder) {
  TempDir prefix;  // an installation under a prefix other than the configured one
  std::filesystem::create_directories(prefix.File("bin"));
  std::filesystem::create_directories(prefix.File("share/zelmar"));
  testing::WriteBytes(prefix.File("share/zelmar/text.d2"), "");
  // Compared as strings, so this also requires that the ".." has been folded out of the result.
  EXPECT_EQ(DefaultDataDirectory(prefix.File("bin")), prefix.File("share/zelmar"));
}

}  // namespace
}  // namespace zelmar

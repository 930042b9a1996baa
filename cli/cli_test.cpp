/*
 * Runs the command line tool inside the test process through RunCli, with string streams in place
 * of the terminal, and checks the exit status and both outputs. The CliTest cases have a small
 * database written to a temporary folder before each test and name it with --data. The last two
 * tests need no database: they check the mapping of statuses to exit codes and the folder of the
 * running program.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "tests/support/text_fixture.h"

namespace zelmar::cli {
namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun Cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
 protected:
  // An empty string from WriteFixtureDatabase means success. The ASSERT stops the test before its
  // body runs if the files could not be written. Book 53 is the one read back below as Ин, with
  // two verses in chapter 1 and one in chapter 2.
  void SetUp() override {
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), {{53, 1, {"В начале было Слово.", "Оно было в начале у Бога."}},
                                                         {53, 2, {"На третий день был брак."}}}),
              "");
  }
  testing::TempDir dir_;
};

TEST_F(CliTest, ReadPrintsReferenceTabText) {
  CliRun run = Cli({"--data", dir_.path(), "read", "Ин", "1:1-2"});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, "Ин 1:1\tВ начале было Слово.\nИн 1:2\tОно было в начале у Бога.\n");
  // A reference may come as one quoted argument or as several, and a longer name of the book still
  // prints as Ин.
  run = Cli({"--data", dir_.path(), "read", "От Иоанна 2"});
  EXPECT_EQ(run.out, "Ин 2:1\tНа третий день был брак.\n");
}

TEST_F(CliTest, UnknownPlacesExitWithTwo) {
  // Against the fixture these are a chapter past the last, a verse past the last, a book without
  // text, a name that is not found and an empty reference.
  for (const char* ref : {"Ин 3", "Ин 1:9", "Быт 1", "Ивн 1", ""}) {
    const CliRun run = Cli({"--data", dir_.path(), "read", ref});
    EXPECT_EQ(run.status, kExitBadInput) << ref;
    EXPECT_EQ(run.out, "") << ref;
    // rfind with position 0 can match only at the start, so this checks the prefix of the message.
    EXPECT_EQ(run.err.rfind("zelmar-cli read: ", 0), 0u) << run.err;
  }
  EXPECT_EQ(Cli({"--data", dir_.path(), "read"}).status, kExitBadInput);
}

// No case here passes a folder, since each one ends in RunCli before a database is opened.
TEST_F(CliTest, HelpAndDispatch) {
  const CliRun overview = Cli({"--help"});
  EXPECT_EQ(overview.status, kExitOk);
  EXPECT_NE(overview.out.find("read"), std::string::npos);
  EXPECT_NE(overview.out.find("--data DIR"), std::string::npos);
  for (const auto& args : {std::vector<std::string>{"read", "--help"}, {"help", "read"}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_EQ(run.out, kReadUsage);
  }
  EXPECT_EQ(Cli({}).status, kExitBadInput);
  const CliRun unknown = Cli({"frobnicate"});
  EXPECT_EQ(unknown.status, kExitBadInput);
  EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
  EXPECT_EQ(Cli({"--colour", "read"}).status, kExitBadInput);
  EXPECT_EQ(Cli({"--data"}).status, kExitBadInput);
}

// The first file of the set that is opened is closures.yx.
TEST_F(CliTest, MissingDatabaseIsAFailureNamingTheFile) {
  // The folder "none" is never created, so opening fails on the first file.
  const CliRun run = Cli({"--data", dir_.File("none"), "read", "Ин 1"});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_NE(run.err.find("cannot open the database in " + dir_.File("none") + ": closures.yx: "), std::string::npos)
      << run.err;
}

// Every command's result reaches the shell the same way: the user's input 2,
// anything else that failed 1.
TEST(CliExitCode, OfEachKindOfResult) {
  EXPECT_EQ(ExitCodeOf(Status::OK()), kExitOk);
  EXPECT_EQ(ExitCodeOf(Status::InvalidArgument("Ин 30 has no chapter", 3)), kExitBadInput);
  // NotFound belongs here too: a search without a match exits with 1, not 2, because the input
  // itself was acceptable.
  for (const Status& s : {Status::NotFound("nothing found"), Status::Corruption("text.d2"), Status::IoError("DATA"),
                          Status::Busy("DATA/.lock"), Status::NoMemory("word.d3")}) {
    EXPECT_EQ(ExitCodeOf(s), kExitFailure) << s.ToString();
  }
}

TEST(CliProgramDirectory, IsTheFolderOfTheRunningProgram) {
  const std::string folder = ProgramDirectory();
  ASSERT_FALSE(folder.empty());
  // Looks for a file named cli_tests beside the running program, so the test depends on that file
  // name.
  EXPECT_TRUE(std::filesystem::exists(folder + "/cli_tests")) << folder;
}

}  // namespace
}  // namespace zelmar::cli

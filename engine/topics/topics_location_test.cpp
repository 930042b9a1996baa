/*
 * Checks where the topic catalogue is placed, by giving HOME and XDG_DATA_HOME known values and
 * asking for the folder. ScopedEnv holds each variable for one scope and then puts the former
 * state back, so one test's settings do not reach the next. The folder tests set up a writable, a
 * missing, a blocked or a non-folder DATA inside a temporary folder, with XDG_DATA_HOME leading to
 * a user folder beside it. The last two also open a catalogue and create a topic, to see the error
 * or the folder that results.
 */
#include "engine/topics/topics_location.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/topics/topics_catalog.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer from getenv. had_ tells a variable set to an empty value from one that was not set.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Not copied, and used again by the destructor, so the name must outlive the object; the tests
  // pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(TopicsLocation, UserFolderFollowsXdgDataHomeElseHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
    EXPECT_EQ(UserTopicsDirectory(), "/srv/xdg/zelmar/DATA");
  }
  ScopedEnv home("HOME", "/home/reader");
  // The cast gives the three items one type, which the braced list needs.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    ScopedEnv xdg("XDG_DATA_HOME", unusable);
    EXPECT_EQ(UserTopicsDirectory(), "/home/reader/.local/share/zelmar/DATA");
  }
  // Hides the outer home. Destruction in reverse order brings back /home/reader first, then the
  // value from before the test.
  ScopedEnv noHome("HOME", nullptr);
  ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(UserTopicsDirectory(), "");
}

TEST(TopicsLocation, TheDataFolderWhenItCanBeWrittenOrMade) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/user").c_str());
  std::filesystem::create_directories(dir.File("db/DATA"));
  EXPECT_EQ(TopicsDirectoryFor(dir.File("db/DATA")), dir.File("db/DATA"));
  EXPECT_EQ(TopicsDirectoryFor(dir.File("fresh/DATA")), dir.File("fresh/DATA"));  // can be made
}

TEST(TopicsLocation, TheUserFolderWhenTheDataFolderCannotBeWritten) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/user").c_str());
  // A plain file where the data directory should be: nothing can be made below it,
  // whoever runs the test (permissions alone would not stop root).
  testing::WriteBytes(dir.File("db"), "not a folder");
  EXPECT_EQ(TopicsDirectoryFor(dir.File("db/DATA")), dir.File("user/zelmar/DATA"));
}

TEST(TopicsLocation, AFileOrFifoInPlaceOfTheDataFolderIsReportedNotAvoided) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/user").c_str());
  std::filesystem::create_directories(dir.File("file"));
  std::filesystem::create_directories(dir.File("fifo"));
  testing::WriteBytes(dir.File("file/DATA"), "a file named DATA");
  ASSERT_EQ(::mkfifo(dir.File("fifo/DATA").c_str(), 0600), 0);
  for (const char* data : {"file/DATA", "fifo/DATA"}) {
    SCOPED_TRACE(data);
    EXPECT_EQ(TopicsDirectoryFor(dir.File(data)), dir.File(data));
    TopicsCatalog catalog(dir.File(data));
    EXPECT_EQ(catalog.TopicCount(), 0);
    EXPECT_NE(catalog.FolderError().find(dir.File(data) + ": not a folder"), std::string::npos)
        << catalog.FolderError();
    Topic topic(100);
    topic.SetName("t");
    const Status refused = catalog.CreateTopic(topic);
    EXPECT_TRUE(refused.IsIoError()) << refused.ToString();
    EXPECT_EQ(refused.message(), catalog.FolderError());
  }
  // A user folder here would mean that the catalogue had gone elsewhere after all.
  EXPECT_FALSE(std::filesystem::exists(dir.File("user")));
}

TEST(TopicsLocation, TheOpenedCatalogueLivesInTheUserFolderThen) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/user").c_str());
  testing::WriteBytes(dir.File("db"), "not a folder");
  const std::unique_ptr<TopicsCatalog> topics = MakeTopicsCatalog(dir.File("db/DATA").c_str());
  ASSERT_NE(topics, nullptr);
  EXPECT_EQ(topics->Directory(), dir.File("user/zelmar/DATA"));
  // Made by the first change, not by opening.
  EXPECT_FALSE(std::filesystem::exists(dir.File("user/zelmar/DATA")));
  Topic topic(100);
  topic.SetName("t");
  EXPECT_EQ(topics->CreateTopic(topic).ToString(), "OK");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("user/zelmar/DATA")));
}

}  // namespace
}  // namespace zelmar

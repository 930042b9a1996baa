/*
 * Pins the code and message that each kind of errno value gives, and the text form of a status.
 * The reasons are literals, not taken from strerror, so they match only where the system words its
 * errors this way.
 */
#include "engine/base/status.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "engine/base/regular_file_open.h"

namespace zelmar {
namespace {

TEST(Status, FromErrnoNamesTheFileAndSaysWhoIsToAct) {
  struct Case {
    int error;
    Status::Code code;
    const char* message;
  };
  // One row for each outcome of FromErrno, and a second for its default: kErrorNotRegularFile is
  // the engine's own value, which needs a text of its own.
  const Case cases[] = {
      {0, Status::Code::kCorruption, "word.d3: Invalid file contents"},
      {ENOENT, Status::Code::kNotFound, "word.d3: No such file or directory"},
      {ENOMEM, Status::Code::kNoMemory, "word.d3: Cannot allocate memory"},
      {EWOULDBLOCK, Status::Code::kBusy, "word.d3: Resource temporarily unavailable"},
      {ENOSPC, Status::Code::kIoError, "word.d3: No space left on device"},
      {kErrorNotRegularFile, Status::Code::kIoError, "word.d3: Not a regular file"},
  };
  for (const Case& c : cases) {
    const Status s = Status::FromErrno("word.d3", c.error);
    EXPECT_FALSE(s.ok()) << c.message;
    EXPECT_EQ(s.code(), c.code) << c.message;
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(s.position(), -1) << c.message;
  }
}

TEST(Status, OkHasNoMessageAndAUserFaultKeepsItsPosition) {
  const Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.ToString(), "OK");
  EXPECT_TRUE(ok.message().empty());

  // The position travels beside the message: ToString, checked below, leaves the 7 out.
  const Status refused = Status::InvalidArgument("Пропущена закрывающая скобка", 7);
  EXPECT_TRUE(refused.IsInvalidArgument());
  EXPECT_EQ(refused.position(), 7);
  EXPECT_EQ(refused.ToString(), "Invalid argument: Пропущена закрывающая скобка");
  EXPECT_EQ(Status::Corruption("text.d2: chapter 5").ToString(), "Corruption: text.d2: chapter 5");
}

}  // namespace
}  // namespace zelmar

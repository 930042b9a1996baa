#pragma once
// The result of every operation that can fail: loaders, writers, the topic
// catalogue, searches. A status is OK or carries a code and a message that names
// what failed ("word.d3: Invalid file contents", "DATA/BIBL_003.LST: No space left on
// device"), and, for a fault in a text the user gave (a query, a reference), the
// position of the fault in that text.
//
// The codes say who is to act: kInvalidArgument is the user's input; kNotFound,
// kCorruption and kIoError are the files'; kBusy is another process holding a lock.
// Front ends map codes to exit codes or message boxes in one place each.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zelmar {

class Status {
 public:
  enum class Code : std::uint8_t {
    kOk = 0,
    kNotFound,         // a file, topic, word or reference that is not there
    kCorruption,       // a file whose contents its format cannot hold
    kInvalidArgument,  // the user's input refused (a query, a reference, an option)
    kIoError,          // the system refused a read, write, rename or lock
    kBusy,             // another process holds the lock
    kNoMemory,         // memory refused for what a file or a query asks
  };

  Status() = default;  // OK
  static Status OK() { return Status(); }
  static Status NotFound(std::string message) { return Status(Code::kNotFound, std::move(message)); }
  static Status Corruption(std::string message) { return Status(Code::kCorruption, std::move(message)); }
  static Status InvalidArgument(std::string message, int position = -1) {
    Status s(Code::kInvalidArgument, std::move(message));
    s.position_ = position;
    return s;
  }
  static Status IoError(std::string message) { return Status(Code::kIoError, std::move(message)); }
  static Status Busy(std::string message) { return Status(Code::kBusy, std::move(message)); }
  static Status NoMemory(std::string message) { return Status(Code::kNoMemory, std::move(message)); }
  // "file: reason" with the system's text for errno (0: "Invalid file contents",
  // a corruption), coded by errno: ENOENT not found, ENOMEM no memory, EWOULDBLOCK
  // busy, anything else an I/O error.
  static Status FromErrno(std::string_view file, int error);

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsCorruption() const { return code_ == Code::kCorruption; }
  bool IsInvalidArgument() const { return code_ == Code::kInvalidArgument; }
  bool IsIoError() const { return code_ == Code::kIoError; }
  bool IsBusy() const { return code_ == Code::kBusy; }
  // Empty when OK.
  const std::string& message() const { return message_; }
  // Where in the user's text the fault is (a byte offset), -1 when none.
  int position() const { return position_; }
  // "OK", or the code's name and the message ("Corruption: word.d3: ...").
  std::string ToString() const;

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
  int position_ = -1;
};

// The name of a code ("OK", "Not found", "Corruption", ...).
const char* StatusCodeName(Status::Code code);

}  // namespace zelmar

/*
 * Turns an errno value into a coded status whose message reads "file: reason", and a status into
 * text for display.
 */
#include "engine/base/status.h"

#include <cerrno>

#include "engine/base/database_file.h"

namespace zelmar {

Status Status::FromErrno(std::string_view file, int error) {
  std::string message(file);
  message += ": ";
  message += FileErrorText(error);
  // Taken before the switch, whose default would make 0 an I/O error: loaders leave errno at 0
  // when they reject a file's contents.
  if (error == 0) return Corruption(std::move(message));
  switch (error) {
    case ENOENT: return NotFound(std::move(message));
    case ENOMEM: return NoMemory(std::move(message));
#if EAGAIN != EWOULDBLOCK
    // Where both constants have one value, as on Linux, a second label would be a duplicate case
    // and not compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK: return Busy(std::move(message));
    default: return IoError(std::move(message));
  }
}

const char* StatusCodeName(Status::Code code) {
  switch (code) {
    case Status::Code::kOk: return "OK";
    case Status::Code::kNotFound: return "Not found";
    case Status::Code::kCorruption: return "Corruption";
    case Status::Code::kInvalidArgument: return "Invalid argument";
    case Status::Code::kIoError: return "I/O error";
    case Status::Code::kBusy: return "Busy";
    case Status::Code::kNoMemory: return "Out of memory";
  }
  return "Unknown";
}

std::string Status::ToString() const {
  if (ok()) return "OK";
  return std::string(StatusCodeName(code_)) + ": " + message_;
}

}  // namespace zelmar

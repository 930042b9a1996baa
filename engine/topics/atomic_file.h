#pragma once
// The topic catalogue's file replacements: the one atomic writer
// (engine/base/atomic_file.h), its two steps (the new contents flushed, the
// rename) each counted as a step of the change (change_steps.h).
#include <cstdio>
#include <functional>
#include <string>

#include "engine/base/atomic_file.h"
#include "engine/topics/change_steps.h"

namespace zelmar {

// False, with "file: reason" in *error, when the replacement fails.
inline bool ReplaceFileContents(const std::string& path, const std::function<bool(std::FILE*)>& write,
                                std::string* error) {
  const Status status = ReplaceFile(path, write, ChangeStepDone);
  if (!status.ok() && error != nullptr) *error = status.message();
  return status.ok();
}

}  // namespace zelmar

#pragma once
// Replacing a file's contents so that a crash, a kill or a full disk never leaves
// it half written: the new contents go to a temporary file beside it (its name
// followed by ".tmp"), are flushed to the disk, and are then renamed over it;
// last the folder is synced so that the rename itself survives a power cut. Until
// the rename the old file (or its absence) is untouched; after it the new one is
// complete. A failure removes the temporary and leaves the target as it was.
//
// Every file the engine, the builder and the topic catalogue write goes through
// here. Callers that may race with another process hold a lock around it.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/status.h"

namespace zelmar {

// Called after each durable step of a replacement: once the new contents are
// written and flushed under the temporary name, and once they are renamed into
// place. Lets a caller count the steps of a larger change (and stop after one).
using FileStepHook = void (*)();

// Replaces path's contents with what write puts into the file it is given (false:
// the write failed). The status names path, or the temporary when that cannot be
// made, with the system's reason.
Status ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                   FileStepHook afterStep = nullptr);

// Replaces path's contents with bytes.
Status ReplaceFile(const std::string& path, std::string_view bytes, FileStepHook afterStep = nullptr);

// Makes the renames and removals done in path's folder durable, so that after a
// power loss they are there in the order they were made. Best effort: a folder
// that cannot be opened or synced is left as it is.
void SyncFolderOf(const std::string& path);

}  // namespace zelmar

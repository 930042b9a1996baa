#pragma once
// Where the topic catalogue lives: the folder DATA of the data directory, as a
// program unpacked into one folder keeps it; but an installed database is shared
// and read-only for its users, so when that folder cannot be written, each user's
// topics live in their own data folder instead.
#include <string>

namespace zelmar {

// $XDG_DATA_HOME/zelmar/DATA, or $HOME/.local/share/zelmar/DATA when
// XDG_DATA_HOME is unset or not an absolute path; empty when neither is known.
std::string UserTopicsDirectory();

// directory (the DATA folder of the data directory) when it can be written, or
// made where it is missing, or when something that is not a folder stands in its
// place (reported by the catalogue rather than silently going elsewhere); else
// UserTopicsDirectory() (directory again when that is unknown).
std::string TopicsDirectoryFor(const std::string& directory);

}  // namespace zelmar

#pragma once
// `zelmar-cli topics list | show | save | run | rename | delete`: the topic
// catalogue of the data directory, through the same TopicsCatalog (and its lock)
// that the program uses. The database must be open.
#include <ostream>
#include <string>
#include <vector>

#include "cli/search_command.h"

namespace zelmar::cli {

extern const char* const kTopicsUsage;

// args: the words after "topics". A query runs on index, or on the open database's
// when it is null.
int RunTopicsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     QueryIndex* index = nullptr);

}  // namespace zelmar::cli

#pragma once
// `zelmar-cli search QUERY`: runs a query on the open database and prints the
// found verses. Exit codes (commands.h): 0 found, 1 nothing found, 2 bad input.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "engine/search/book_groups.h"
#include "engine/search/query.h"

namespace zelmar::cli {

// A UTF-8 argument (a word, a book name) as the engine takes it: ё/Ё written as
// е/Е, in code page 1251. False (with the reason) when it holds a character that
// code page lacks. A query goes to the engine as it was typed, in UTF-8.
bool ArgumentTo1251(std::string_view utf8, std::string* out, std::string* error);

// --books: a group of the book menu ("Новый завет", "Евангелия", "Канонические",
// ...) or a comma-separated list of short or full book names. An invalid argument
// for an unknown name or an empty list.
Status ParseBookList(std::string_view utf8, BookSet* books);

// Search modes by name or character: = replace, & refine, | include, / exclude.
bool ParseSearchMode(std::string_view text, char* mode);

extern const char* const kSearchUsage;

// args: the words after "search". The database must be open. The query runs on
// index, or on the open database's when it is null (a test gives its own).
int RunSearchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     QueryIndex* index = nullptr);

}  // namespace zelmar::cli

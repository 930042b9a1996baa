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

// Makes the request that a query text (code page 1251) is run with; the engine's
// own request unless a test supplies another.
using RequestFactory = std::function<std::unique_ptr<tRequest>(const std::string& text1251)>;
std::unique_ptr<tRequest> EngineRequest(const std::string& text1251);

// A UTF-8 argument as the engine takes it: ё/Ё written as е/Е, in code page 1251.
// False (with the reason) when it holds a character that code page lacks.
bool ArgumentTo1251(std::string_view utf8, std::string* out, std::string* error);

// A query argument in code page 1251, one byte per character: ё/Ё as е/Е, and a
// character the code page lacks (or a malformed byte) as kRefusedQueryCharacter1251,
// a byte no character has, which the engine refuses like any non-Russian letter.
inline constexpr char kRefusedQueryCharacter1251 = '\x98';
std::string QueryArgumentTo1251(std::string_view utf8);

// --books: a group of the book menu ("Новый завет", "Евангелия", "Канонические",
// ...) or a comma-separated list of short or full book names. An invalid argument
// for an unknown name or an empty list.
Status ParseBookList(std::string_view utf8, BookSet* books);

// Search modes by name or character: = replace, & refine, | include, / exclude.
bool ParseSearchMode(std::string_view text, char* mode);

extern const char* const kSearchUsage;

// args: the words after "search". The database must be open.
int RunSearchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const RequestFactory& makeRequest = EngineRequest);

}  // namespace zelmar::cli

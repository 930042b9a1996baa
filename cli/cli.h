#pragma once
// zelmar-cli: reading and searching the database from a terminal, UTF-8 in and out.
//   zelmar-cli [--data DIR] COMMAND [ARGS...]
// The data directory defaults to the folder of the program file, as the program's
// own start-up has it.
#include <iosfwd>
#include <string>
#include <vector>

namespace zelmar::cli {

// Runs the command line args (without the program name); the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The folder of the running program file.
std::string ProgramDirectory();

}  // namespace zelmar::cli

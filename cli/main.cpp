#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  int status = 1;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    status = zelmar::cli::RunCli(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "zelmar-cli: " << e.what() << "\n";
    return 1;
  }
  // Also the texts printed before a command runs (--help, the overview).
  std::cout.flush();
  if (!std::cout && status == 0) {
    std::cerr << "zelmar-cli: cannot write the output: " << std::strerror(errno) << "\n";
    status = 1;
  }
  return status;
}

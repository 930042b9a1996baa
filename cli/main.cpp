/*
 * Hands the arguments after the program name to RunCli and turns an escaping std::exception into
 * exit status 1.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zelmar::cli::RunCli(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "zelmar-cli: " << e.what() << "\n";
    return 1;
  }
}

/*
 * Runs the builder on the command-line arguments; its result is the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "builder/build.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zelmar::builder::RunBuilder(args, std::cout, std::cerr);
}

#pragma once
// The program's resources (the help pages) live in the program's static library;
// this pulls them in and registers them.
namespace zelmar {

void InitProgramResources();

}  // namespace zelmar

#pragma once
// Where a front end finds its data directory when none is given: the folder of
// the program file, as a program unpacked into one folder has it; or, for a
// program installed in the system's places (the program in bin/, the database in
// share/zelmar/), the installed database.
#include <string>

namespace zelmar {

// The database folder that the installation put in place (share/zelmar under
// the install prefix), fixed when the engine is built.
const char* InstalledDataDirectory();

// programDirectory when it holds a database (text.d2), else share/zelmar beside
// it (programDirectory/../share/zelmar, an installation under any prefix), else
// the installed database when that holds one, else programDirectory (whose error
// then names the folder the user expects).
std::string DefaultDataDirectory(const std::string& programDirectory);

}  // namespace zelmar

// The database file nfnd.d2 in place of the sound one, the rest of the database
// as built from the real text (database_file.h).
#include "fuzz/database_file.h"

ZELMAR_DATABASE_FILE_TARGET("nfnd.d2")

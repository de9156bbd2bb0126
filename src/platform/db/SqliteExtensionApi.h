// Compiled into every source of the loadable extension kalvaro-sqlite, and
// into nothing else (the build forces it in): there SQLite's calls of the
// shared sources go through the routines that the loading SQLite hands over,
// as in any extension of more than one file, so the extension works in any
// program that loads it, whatever SQLite that program is built with. The
// entry point (SqliteExtension.cpp) receives and keeps them.
#pragma once

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3

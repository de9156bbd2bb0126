// The tables of the schema the program makes: the base schema with what
// every upgrade step does to its columns (added, changed, renamed, dropped,
// the tables the steps create, the types their routines change), as the
// server has them once every step has run. The file database keeps the types
// its columns were made with, but the same lengths hold for both.
#pragma once

#include "platform/db/Schema.h"

#include <QList>

namespace kv {

QList<db::TableDef> CurrentTables();

// Names CurrentTables as the source of the text columns' lengths that every
// statement and editor keeps to (db::SetTextColumnsSource); read when first
// needed.
void UseCurrentSchemaLengths();

}  // namespace kv

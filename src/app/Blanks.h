// Every blank the program ships: the blanks of each subsystem's documents,
// made from source by kalvaro-blanks into Бланки/ of the program folder.
#pragma once

#include "platform/office/BlankSet.h"

namespace kv {

QList<office::BlankSource> AllBlanks();

}  // namespace kv

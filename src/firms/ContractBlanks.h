// The contract blanks the program comes with: "Договор_Клт.docx" and
// "Договор_Исп.docx" under Бланки, made by the build.
#pragma once

#include "platform/office/BlankSet.h"

#include <QList>

namespace kv {

QList<office::BlankSource> ContractBlanks();

}  // namespace kv

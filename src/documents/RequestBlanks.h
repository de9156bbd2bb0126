// The blanks of the order requests the program comes with: the client's
// request "Заявка_Клт.docx" and "ММ_Заявка_Клт.docx", the performer's
// request "Заявка_Исп.docx" (also between own firms) and "ММ_Заявка_Исп.docx"
// for an order with subcontracted vehicles, the subcontractor's
// request "Заявка_Суб.docx" and its variant with the stamp
// and the signature "Заявка_Суб_печать.docx", made by the build under Бланки.
#pragma once

#include "platform/office/BlankSet.h"

#include <QList>

namespace kv {

QList<office::BlankSource> RequestBlanks();

}  // namespace kv

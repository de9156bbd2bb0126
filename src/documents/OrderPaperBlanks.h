// The blanks of the small papers of an order the program comes with, made
// by the build under Бланки: the business-trip order "ПриказКУ.docx", the
// trip certificate "БланкКУ.docx", the service job
// "СлужебноеЗаданиеКУ.xlsx", the forwarding instruction "Поручение.docx"
// and the forwarder's receipt by form "Расписка.docx".
#pragma once

#include "platform/office/BlankSet.h"

#include <QList>

namespace kv {

QList<office::BlankSource> OrderPaperBlanks();

}  // namespace kv

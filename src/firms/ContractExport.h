// The contract journal as a workbook: the firm and the type in the title,
// one row per listed counterparty that has a contract, with its number,
// dates, manager and the dates of its paper-copy marks.
#pragma once

#include "firms/Contracts.h"
#include "platform/office/Spreadsheet.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace kv {

struct ContractExportRow {
    QString counterparty;
    Contract contract;
};

office::Workbook ContractJournalBook(ContractSide side, const QString& firmFullName, const QString& typeName,
                                     const QList<ContractExportRow>& rows, const QHash<int, QString>& userNames);

}  // namespace kv

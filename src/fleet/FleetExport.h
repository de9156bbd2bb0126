// The exports of the fleet's lists to a spreadsheet: the drivers the driver
// list shows ("Водители") and every active vehicle ("Транспорт"), one row
// each under a hidden title row and a row of headings, thin borders round
// every cell, landscape, the columns fitted.
#pragma once

#include <QList>

#include <functional>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// progress(done, total) after each row.
using ExportProgress = std::function<void(int, int)>;

// The active drivers among ids, by name. Without the right to see contacts
// (HideContacts) the phones, the birth date, the passport, the addresses and
// the taxpayer number stay empty.
office::Workbook DriverExportWorkbook(AppContext& ctx, const QList<int>& ids, const ExportProgress& progress = {});
// Every active vehicle, by make and number.
office::Workbook VehicleExportWorkbook(AppContext& ctx, const ExportProgress& progress = {});

}  // namespace kv

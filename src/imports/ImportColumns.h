// The spreadsheet imports' modes and column codes: what each column of an
// imported workbook may hold, the titles users see, the columns a template
// must hold and the built-in layout of each mode ("(По умолчанию)").
#pragma once

#include <QList>
#include <QString>

namespace kv::imports {

enum Mode : int {
    OrdersMode = 11,
    ClientsMode = 12,
    PerformersMode = 13,
    VehiclesMode = 14,
    DriversMode = 15,
};
inline constexpr int kFirstMode = OrdersMode;
inline constexpr int kLastMode = DriversMode;

// "заказов", "клиентов"...; "" for any other mode.
QString GetModeName(int mode);
// The title of a column code; "" for a code outside the catalogue.
QString GetColumnTitle(int code);
// The codes of the mode in ascending order.
QList<int> ModeCodes(int mode);
// The codes a template of the mode must hold, in the order they are tested.
QList<int> RequiredCodes(int mode);
// The built-in layout: workbook column n (from 0) holds code n.
QList<int> DefaultLayout(int mode);
// The fewest columns a sheet loaded under the built-in layout must have.
int DefaultMinColumns(int mode);
// "Нет данных для импорта ..." of the mode, in the message's markup.
QString NoDataMessage(int mode);
// The sheet name of the sample workbook: "Импорт заказов"...
QString SampleSheetName(int mode);

inline const char* const kDefaultLayoutName = "(По умолчанию)";

}  // namespace kv::imports

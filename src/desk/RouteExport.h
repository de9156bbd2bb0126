// The route planner export: the chosen orders as rows for the outside
// route-planning service, one row per loading and per unloading point (and,
// on request, per leg of an engaged subcontractor), and the semicolon-
// separated file the service imports.
//
//   RouteExportOptions o{.centreName = "Kalvaro"};
//   RouteExportData d = LoadRouteExport(ctx, {"12", "15..18"}, o);
//   QByteArray file = RouteExportCsv(rows);   // rows of RouteExportColumns cells
//
// A row holds RouteExportColumns cells; cell 0 is never written, cells 1 to
// 30 are the file's fields in order.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

inline constexpr int RouteExportColumns = 31;

// The columns the grid fills by itself (1-based field numbers).
namespace RouteColumn {
inline constexpr int Reference = 1;
inline constexpr int CentreName = 3;
inline constexpr int CentreAddress = 4;
inline constexpr int Client = 5;
inline constexpr int Contact = 6;
inline constexpr int Phone = 7;
inline constexpr int Email = 8;
inline constexpr int LocationName = 9;
inline constexpr int LocationAddress = 10;
inline constexpr int Capacity = 13;
inline constexpr int Volume = 14;
inline constexpr int Cost = 15;
inline constexpr int Instructions = 17;
inline constexpr int Vehicle = 18;
inline constexpr int DateFrom = 23;
inline constexpr int WindowStart = 25;
inline constexpr int WindowEnd = 26;
}  // namespace RouteColumn

struct RouteExportOptions {
    QString centreName;
    QString centreAddress;
    QString autoType;        // the vehicle requirement; empty: each order's vehicle type
    bool subWorkers = false; // also the legs of engaged subcontractors
};

struct RouteExportRow {
    QStringList cells;       // RouteExportColumns cells
    QString vehicleType;     // the order's vehicle type, for an empty requirement
};

struct RouteExportData {
    QList<RouteExportRow> rows;
    // The start date of the last order read; invalid when none was read.
    QDate lastStart;
};

// The titles the grid shows over the columns, and the file's header.
const QStringList& RouteExportScreenTitles();
const QStringList& RouteExportCsvHeader();

// The orders of the list, one a line: an ID, or "first..last" for every
// order between. Lines that are neither are skipped. The orders come in the
// list's order (a range by ID), each once, and only those the user's data
// scope lets him see, out of the trash.
QList<int> RouteExportOrderIds(AppContext& ctx, const QStringList& orderList);

// The rows of the orders of the list. With the user's "HideContacts" the
// client's contact person, phone and e-mail stay empty.
RouteExportData LoadRouteExport(AppContext& ctx, const QStringList& orderList, const RouteExportOptions& options);

// One field of the file: quoted when it holds a double quote, a ";" or a line
// break; quotes doubled; each line break the single character 0x0B; an empty
// field two double quotes.
QString RouteCsvField(const QString& value);
// The file: the header and then the rows (cells 1 to 30 each), every line
// ending in CR LF, in windows-1251 without a byte-order mark. *lossless (when
// given) becomes false when a character the code page lacks was replaced.
QByteArray RouteExportCsv(const QList<QStringList>& rows, bool* lossless = nullptr);

// The proposed file name: the centre, "_", the date "dd.mm.yyyy", ".csv";
// characters a file name cannot hold become "_".
QString RouteExportFileName(const QString& centreName, const QDate& date);

}  // namespace kv

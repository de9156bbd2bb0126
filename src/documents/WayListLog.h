// "Журнал путевых листов": the way lists of Путевые of a period and an own
// firm, by performer and form; deleting them gives their orders free for a
// new way list; the register "Журнал учета" of the listed way lists.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

struct WayListLogFilter {
    int firmId = 0;
    QDate from, to;
    int performerId = 0;  // 0: every performer
    int form = 0;         // 0: every form
};

struct WayListLogRow {
    int id = 0;
    QDate date;
    QString number;
    int form = 0;
    QString driver;
    QString brand, plate;
};

// A stored way list as it was built: what rebuilding it needs.
struct StoredWayList {
    int id = 0;
    int firmId = 0, performerId = 0, vehicleId = 0, driverId = 0;
    QDate beginDate, endDate;
    QString addCond;
    QString number;
    QDateTime docDate;
    int form = 0;
};

class WayListLog {
public:
    explicit WayListLog(AppContext& ctx) : m_ctx(ctx) {}

    // The active performers (ID, name) by name.
    QList<QPair<int, QString>> Performers();
    // The way lists of the filter, by ID; one whose driver or vehicle row
    // is gone is listed without them.
    QList<WayListLogRow> Load(const WayListLogFilter& f);
    // The first and last document day of the firm's (and performer's) way
    // lists; today for both when there is none.
    QPair<QDate, QDate> AllDates(int performerId, int firmId);
    // The period presets 1..7 (week, month, quarters, year); false for others.
    static bool PresetDays(int code, const QDate& today, QDate* from, QDate* to);
    // The caption of a form code; empty for an unknown code.
    static QString FormCaption(int form);

    std::optional<StoredWayList> Stored(int id);

    // Deletes the way lists (rows in the journal's order) and sets their
    // orders free, all in one transaction, with one audit line each and a
    // change notice; needs ACCESS_DOC_WAYLIST_DEL (false without it).
    bool Delete(const QList<WayListLogRow>& rows);

    // The register "Журнал учета" of these rows.
    static office::Workbook Register(const QList<WayListLogRow>& rows);

private:
    AppContext& m_ctx;
};

}  // namespace kv

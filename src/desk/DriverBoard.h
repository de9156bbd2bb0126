// The drivers' occupancy board: every active driver with the vehicle he is
// bound to and the vehicle's performer, narrowed by filters, and the drivers'
// day statuses (BusyInfo) of a period — the rows an order's save writes and
// the hand-set ones alike, summed per driver and day. The statuses of a
// period are read in one statement, never one per driver or day.
#pragma once

#include <QDate>
#include <optional>
#include <QHash>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

// "(все)" or an empty text sets no condition; every value is bound.
struct BoardFilter {
    QString vehicleType;     // ТС.Наименование, exactly
    QString performer;       // Исполнитель, exactly
    QString driver;          // Водитель, exactly
    QString make;            // part of Марка
    QString parking;         // part of Стоянка
    int ownership = 0;       // 0 all, 1 our own, 2 hired
    int reputation = 1;      // 0 all, 1 white list, 2 black list
    // Ranges as typed ("2,5"); an empty or unreadable bound sets nothing.
    QString tonnageFrom, tonnageTo;
    QString palletsFrom, palletsTo;
    QString lengthFrom, lengthTo;
    QString widthFrom, widthTo;
    QString heightFrom, heightTo;
    QString volumeFrom, volumeTo;
    QString registration;    // part of the driver's registration address
    QString residence;       // part of the driver's actual address
    QString performerPlace;  // part of the performer's actual address
    QString category;        // Категории.Наименование, exactly
    bool moreJoin = false;   // drivers bound through Привязки too
    // Tags of the performer and of the vehicle (Метки.ID): a row carries
    // any of them, or every one when the "every" box is ticked.
    QList<int> workerTags, autoTags;
    bool everyWorkerTag = false, everyAutoTag = false;
};

// Tag keys kept as "3,7": the whole numbers among them.
QList<int> BoardTagIds(const QString& joined);

struct BoardRow {
    int driverId = 0;
    int vehicleId = 0;
    int performerId = 0;
    QString vehicleType;
    QString vehicle;         // "Марка [Номер]"
    double tonnage = 0, length = 0, width = 0, height = 0;
    int pallets = 0;
    QString performer;
    QString driver;
    QString phone;
    QString parking;
    QString performerPhone;
    QString performerNote;   // Примечание
    QString passport, registration, residence;
};

// The hints of a row: the performer's note; the driver's documents
// ("Паспортные данные:", "Адрес прописки:", "Адрес проживания:"); both phones.
QString BoardDriverHint(const BoardRow& r);
QString BoardPhonesHint(const BoardRow& r);

// A driver's status of one day: the sum of the day's rows (more than 100
// when they overlap), the mark of the first, the comments joined by "; ".
struct BoardCell {
    int percent = 0;
    bool busy = false;
    QString hint;
    int rows = 0;
    QList<int> orders;       // orders that book the driver that day

    bool over() const { return percent > 100; }
};

// Key of a driver's day.
inline quint64 BoardKey(int driverId, const QDate& day)
{
    return (quint64(quint32(driverId)) << 32) | quint32(day.toJulianDay() & 0xffffffff);
}

using BoardCells = QHash<quint64, BoardCell>;

// A range bound as typed: the comma is the decimal point; nothing for an
// empty or unreadable text.
std::optional<double> BoardNumber(const QString& typed);

// The place of an order on the board: the loading place of an order that
// starts on the day, the unloading place of one that ends on it.
struct BoardOrderPlace {
    QString load, unload;           // the first point up to its first comma
    QString loadHint, unloadHint;   // every point, one a line
};

// The first point of a stored point list up to its first comma, trimmed.
QString BoardPlaceText(const QString& points);
// The stored point list with one point a line.
QString BoardPlaceHint(const QString& points);

class DriverBoard {
public:
    explicit DriverBoard(AppContext& ctx) : m_ctx(ctx) {}

    // The board's rows, by driver name.
    QList<BoardRow> Rows(const BoardFilter& f);
    // The statuses of every driver for the days first to last, in one read.
    BoardCells Statuses(const QDate& first, const QDate& last);
    // The places of the orders on the day, by order ID, in one read.
    QHash<int, BoardOrderPlace> OrderPlaces(const QDate& day, const QList<int>& orders);

private:
    AppContext& m_ctx;
};

}  // namespace kv

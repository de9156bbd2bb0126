// What the way list dialog reads: the performers, their vehicles and the
// vehicles' drivers, the form of the firm's last way list, the order the
// dialog starts from, and the driver's orders of a period with their count.
// Every name is bound; a vehicle is shown and chosen as "Марка [Номер]".
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

struct WayListOrderLine {
    int id = 0;
    QString html;  // "<b>№ 12</b> — 05.03.2024  (Откуда—Куда)"
};

// The choice of the dialog, as it stands in its lists.
struct WayListChoice {
    int firmId = 0;
    QString performer;
    QString vehicle;  // "Марка [Номер]"
    QString driver;
    QDate from, to;
    bool chooseOrders = false;
    QList<int> marked;  // the ticked orders when chooseOrders
};

// What the dialog takes over from an order.
struct WayListPrefill {
    int firmId = 0;
    QString performer, vehicle, driver;
    QDate start;
};

class WayListSetup {
public:
    explicit WayListSetup(AppContext& ctx) : m_ctx(ctx) {}

    // The form code of the firm's last way list of that year; 0 for none.
    int LastForm(int firmId, int year);

    QStringList Performers();
    QString PerformerNote(const QString& performer);
    // The active vehicles of the active performer, by make and number.
    QStringList Vehicles(const QString& performer);
    // The active drivers of the active vehicle, by name.
    QStringList Drivers(const QString& vehicle);
    // The telephone of the driver DriverId finds.
    QString DriverPhone(const QString& driver, const QString& vehicle = {});

    // "Марка [Номер]" and back; false when the text has no " [".
    static QString VehicleText(const QString& brand, const QString& number);
    static bool SplitVehicle(const QString& text, QString* brand, QString* number);

    // The IDs of active rows by their names; 0 when there is none.
    // Of performers sharing the name, the owner of the vehicle comes first.
    int PerformerId(const QString& performer, const QString& vehicle = {});
    int VehicleId(const QString& vehicle);
    // Of drivers sharing the name, the one of the vehicle ("Марка [Номер]")
    // comes first.
    int DriverId(const QString& driver, const QString& vehicle = {});

    std::optional<WayListPrefill> Prefill(int orderId);

    // The orders of the firm that start in the period, by ID, driven by the
    // driver the way list records (the active one of that name).
    QList<WayListOrderLine> Orders(int firmId, const QString& driver, const QDate& from, const QDate& to,
                                   const QString& vehicle = {});
    // How many orders the way list covers: all of the period, or of them
    // only the marked ones when orders are chosen.
    int Count(const WayListChoice& c);
    // "1 заказ", "3 заказа", "11 заказов"; empty for 0.
    static QString CountText(int n);

private:
    // The active row of the name (table, name column), of those sharing it
    // the one linked to the vehicle ("Марка [Номер]": linkColumn of the row
    // in vehicleColumn of the vehicle's rows), else the first by ID; 0 none.
    int FirstOfName(const QString& table, const QString& nameColumn, const QString& name, const QString& linkColumn,
                    const QString& vehicleColumn, const QString& vehicle);

    AppContext& m_ctx;
};

}  // namespace kv

// The staff of a performer (movers, loaders: Персонал): name, phones, dates,
// passport, addresses, the default service and the prices of one hour and
// the flat rate; with the staff member's own rates per fixed-rate route
// (ФиксПерс) and per service (УслугиПрайс, Пер_ID).
#pragma once

#include "clients/Clients.h"
#include "firms/PriceLines.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// The lines of the passport text (Паспорт, a memo); the card's other fields
// take their columns' lengths.
namespace staff_limits {
inline constexpr int Series = 10;
inline constexpr int Number = 20;
inline constexpr int Issued = 10;
inline constexpr int Office = 255;
inline constexpr int Code = 20;
}  // namespace staff_limits

struct StaffRates {
    QList<PriceLine> Fixed;
    QList<PriceLine> Services;
};

struct StaffMember {
    int ID = 0;
    int WorkerID = 0;   // Исп_ID, set on creation only
    int ServiceID = 0;  // 0 none
    QString Name;       // ФИО
    QString Phone;
    QString AddPhone;
    QString INN;
    QDate Birth;        // ДР; null when not given
    QDate Med;          // Медкнижка; null when not given
    Passport PassportData;
    QString Registration;  // Прописка
    QString Residence;     // ПМЖ
    Money HourPrice;
    Money FixPrice;
};

class StaffStore {
public:
    explicit StaffStore(AppContext& ctx);

    std::optional<StaffMember> Load(int id);
    // The active services by name.
    QList<QPair<int, QString>> Services();
    // Whether the user may store a new staff member, or change a stored one.
    bool MayCreate() const;
    bool MayEdit() const;

    // Stores a new staff member (ID 0; its key then set) or a stored one
    // (its performer stays). Name and phone are required; the name is
    // unique among the active staff of all performers; a "\" in the name
    // becomes "/".
    Refusal Save(StaffMember& m);
    // The same for a card that read the stored staff member as loaded: a
    // rate (ЦенаЧас, Ставка) the card left as it read it takes what is
    // stored now, so what another workstation stored there since is kept.
    Refusal Save(StaffMember& m, const StaffMember& loaded);

    StaffRates LoadRates(int staffId);
    // The staff member's own rates, in one transaction, logged under name;
    // of rates read by LoadRates only what changed since is written.
    Refusal SaveRates(int staffId, const QString& name, const QList<PriceLine>& fixed, const QList<PriceLine>& services);

private:
    Refusal save(StaffMember& m, const StaffMember* loaded);

    AppContext& m_ctx;
};

}  // namespace kv

// Fixed rates (ФиксТарифы): a client's and a performer's price for a whole
// route and its normative duration, named after the route's two places
// ("Москва—Тверь"). A deleted rate is made inactive; an order's own rate is
// an inactive row from the start.
#pragma once

#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct FixedRate {
    int ID = 0;
    QString Name;       // departure "—" destination, or an order rate's own name
    Money ClientPrice;  // КлнФиксЦена
    Money WorkerPrice;  // ИспФиксЦена
    int NormMinutes = 0;  // НормВремя
};

// The dash between the two places of a rate's name.
inline constexpr QChar kRouteDash = QChar(0x2014);
// The most characters of each place.
inline constexpr int kRoutePlaceLength = 127;

// The name of a route: the two places trimmed, joined by the dash.
QString FixedRateName(const QString& departure, const QString& destination);
// The two places of a name: up to the first dash, and at most 127
// characters after it; a name without a dash is all destination.
QPair<QString, QString> SplitFixedRateName(const QString& name);
// The name as the list shows it: "Москва — Тверь".
QString FixedRateListText(const QString& name);

// A duration in whole days and the time of day that remains.
struct DaysAndMinutes {
    int days = 0;
    int minutes = 0;  // below 1440
};
DaysAndMinutes SplitNormTime(int minutes);

class FixedRateStore {
public:
    explicit FixedRateStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active rates by name, as the list shows them.
    QList<catalogue::Row> List();
    FixedRate Load(int id);
    // Stores the rate unless its name is empty or another active rate has
    // it. An order's rate (orderRate) is stored inactive when new; a stored
    // rate keeps its state.
    Refusal Save(FixedRate& r, bool orderRate = false);
    // The same for a card that read the stored rate as loaded: a field the
    // card left as it read it takes what is stored now, so what another
    // workstation stored there since is kept.
    Refusal Save(FixedRate& r, const FixedRate& loaded, bool orderRate = false);
    // Makes the rate inactive; needs the right ACCESS_EDITOR_FIX_DEL.
    Refusal Delete(int id);

private:
    Refusal save(FixedRate& r, bool orderRate, const FixedRate* loaded);

    AppContext& m_ctx;
};

}  // namespace kv

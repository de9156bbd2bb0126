// The order statuses (Состояния): the list, a status's card store, the
// default status, deleting (the row stays, so that stored orders keep their
// status), and the colour a status is drawn in.
//
//   OrderStateStore s(ctx);
//   if (Refusal r = s.Store({0, "В пути", RgbToTColor(255, 0, 0)}); r) show(r);
#pragma once

#include "shell/Catalogue.h"
#include "shell/ColorScheme.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

struct OrderState {
    int id = 0;          // 0: a new status
    QString name;
    TColor color = clWhite;  // white: no colour
    bool isDefault = false;
};

// The column holds at most this many characters.
inline constexpr int kOrderStateNameLength = 50;

// A status's colour as Состояния.StateColor keeps it: "" for white, a
// palette name where one fits the column, else "$00BBGGRR".
QString OrderStateColorText(TColor c);
// The colour of a stored text; white for "" or a text that names none.
TColor OrderStateColor(const QString& text);

class OrderStateStore {
public:
    explicit OrderStateStore(AppContext& ctx);

    // The active statuses by name.
    QList<OrderState> List();
    std::optional<OrderState> Load(int id);
    // Creates (id 0) or updates the name and colour; refuses an empty name
    // and a name another active status holds. The audit line and the notice.
    Refusal Store(OrderState& s);
    // "Вкл.": the only default; "Откл.": none.
    // Refused when the status was deleted on another workstation meanwhile:
    // the default then stays where it was.
    Refusal SetDefault(int id);
    void ClearDefault();
    // Marks the status deleted.
    void Remove(int id);

private:
    AppContext& m_ctx;
};

}  // namespace kv

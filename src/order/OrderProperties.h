// The properties of an order that the journal's "Свойства" shows: its
// number, when it was created, its manager (the user who created it) and
// whether it is archived; with ACCESS_MANAGER_EDIT the creation moment and
// the manager can be changed (logged, the journal told).
#pragma once

#include "order/OrderValidation.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

struct OrderProperties {
    bool found = false;
    QString number;       // OrderNum, or the ID when it has none
    QDateTime created;
    QString manager;
    int managerId = 0;
    bool archived = false;
};

// Reads them and logs the view. Database errors reach the caller.
OrderProperties LoadOrderProperties(AppContext& ctx, int orderId);
// "dd.MM.yyyy  hh:mm:ss" (one or two blanks between date and time).
QString CreatedText(const QDateTime& t);
std::optional<QDateTime> ParseCreatedText(const QString& text);

// Stores a new creation moment typed as CreatedText shows it; the refusal
// of a text that is no date and time, or of a user without the right.
std::optional<OrderMessage> ChangeOrderCreated(AppContext& ctx, int orderId, const QString& text);
// Makes the active user of that name the order's manager; refused when the
// user is no longer active or the right is missing.
std::optional<OrderMessage> ChangeOrderManager(AppContext& ctx, int orderId, const QString& userName);
// The names of the active users, by name.
QStringList ActiveUserNames(AppContext& ctx);

}  // namespace kv

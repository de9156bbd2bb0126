// The counterparty search: one typed text looked up among clients, their
// contact persons, performers, their contact persons, drivers and
// dispatchers (by name, phone, tax number, account or e-mail), or, for an
// incoming call, among their phones alone; each hit with the field that
// matched and its value with the typed text marked. Only what the user may
// see is searched: the client scope, the catalogues the rights open, and,
// with hidden contacts, no phone or e-mail but those of the user's own
// clients.
//
//   const QList<CounterpartyHit> hits = SearchCounterparties(ctx, "7701", CounterpartySearchMode::Global);
#pragma once

#include "platform/db/SqlCondition.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

enum class CounterpartySearchMode { Global, Phone };

// The kinds of a hit, as the list keeps them.
enum CounterpartyKind {
    KindClient = 1,
    KindCustomer = 2,
    KindWorker = 3,
    KindAgent = 4,
    KindDriver = 5,
    KindDisp = 6,
};

// The search field holds at most this many characters.
inline constexpr int kCounterpartySearchLength = 50;

struct CounterpartyHit {
    int id = 0;
    int kind = 0;
    QString name;    // the display name: a contact with its owner in parentheses
    QString owner;   // a contact's client or performer
    QString person;  // a contact's own name
    QString field;   // the label of the field that matched ("" when none did)
    QString value;   // that field's value as stored
    QString marked;  // the value as HTML, the typed text in red (phone mode: unmarked)
};

QList<CounterpartyHit> SearchCounterparties(AppContext& ctx, const QString& text, CounterpartySearchMode mode);

// The value as HTML with the first occurrence of text (any case) in red.
QString HighlightMatch(const QString& value, const QString& text);

// The number an incoming call is looked up by: without "+" and then without
// one leading "7" or "8".
QString CallerSearchNumber(const QString& phone);

// The orders of a hit for the orders journal: all (0), active (1) or
// archived (2).
SqlCondition CounterpartyOrdersCondition(int kind, int id, int status, const QVariant& yes, const QVariant& no);

}  // namespace kv

// The list of payment methods that orders, counterparties and documents name
// by number: one row of SMS (ServiceLogin 'PAY_TYPE') whose CLT_MSG holds the
// names, one a line (CR LF). Position 0 is stored as 1 (with VAT), 1 as 2
// (without VAT), 2 as 3 (card), 3 as 0 (cash) and every later position as its
// own number. The first four methods may be renamed but never deleted.
//
// A stored number never changes its meaning: a method can be deleted only
// while no order, client, performer, subcontractor or transport expense
// holds its number or that of a method after it (which the deletion would
// move down).
//
// Every change reads the stored list again in its transaction, so that what
// another workstation stored meanwhile is kept, stores the whole list, brings
// the run's list (caches().PAY_TYPE) up to date and writes the audit line.
#pragma once

#include "shell/Catalogue.h"

#include <QStringList>

namespace kv {

class AppContext;

inline constexpr int kPayTypeNameLength = 50;
inline constexpr int kStandardPayTypes = 4;

class PayTypeStore {
public:
    explicit PayTypeStore(AppContext& ctx);

    // The stored list (the four standard methods while none is stored); the
    // run's list takes it as well.
    QStringList List();
    Refusal Create(const QString& name);
    // Renames the method of that name (letter case ignored), wherever the
    // stored list holds it now; the same text changes nothing, a change of
    // letter case alone is allowed. A method no longer stored changes
    // nothing.
    Refusal Rename(const QString& old, const QString& name);
    // Deletes the method of that name, found as Rename finds it.
    Refusal Delete(const QString& name);

    // Whether stored rows hold the number of the method at position or of a
    // later one.
    bool NumberInUse(int position);

private:
    // lock: the row is held until the change's end, so that a change on
    // another workstation waits and then reads what this one stored.
    QStringList read(bool lock = false);
    void write(const QStringList& list);

    AppContext& m_ctx;
};

// The list text as stored: every name followed by CR LF.
QString PayTypeText(const QStringList& names);
// The names of a stored text; blank lines are left out.
QStringList PayTypeNamesOf(const QString& text);

}  // namespace kv

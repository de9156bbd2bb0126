// Dispatchers (Диспетчеры): outside agents who bring orders. An order whose
// source is "Диспетчер" names one, and the order window computes the
// dispatcher's pay from the percents on the dispatcher's card: of the order
// sum, of the performer's sum and of the profit, one entry per payment type,
// chosen by the client's payment type (cash mode 1) or the performer's (2).
// A percent text holds one line per payment type (CR LF after each); a text
// of one line applies to every type.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

struct Dispatcher {
    int ID = 0;
    QString Name;          // ФИО; unique
    bool Cash = false;     // Нал: paid in cash
    int CashMode = 1;      // 1 by the client's payment type, 2 by the performer's
    QString Contacts;
    // One entry per payment type, as typed ("10", "2,5", "" for 0).
    QStringList SumPercents;
    QStringList WorkerPercents;
    QStringList ProfitPercents;
};

// The lines of a stored percent text, trimmed: one a payment type in turn,
// or a single line for every type.
QStringList PercentLines(const QString& text);
// The entries of a stored percent text for payTypes payment types: one line
// serves every type; otherwise line i is entry i ("" where a line is
// missing).
QStringList ExpandPercentText(const QString& text, int payTypes);
// The text stored: each entry on a line of its own, each line ended by CR LF.
QString JoinPercentText(const QStringList& entries);

class DispatcherStore {
public:
    explicit DispatcherStore(AppContext& ctx) : m_ctx(ctx) {}

    // Every dispatcher by name.
    QList<catalogue::Row> List();
    // The dispatcher with the percents for payTypes payment types.
    Dispatcher Load(int id, int payTypes);
    // Stores the dispatcher unless the name is empty or another dispatcher
    // has it.
    Refusal Save(Dispatcher& d);
    // The same for a card that read the dispatcher as loaded: a field or a
    // percent entry the card left as it read it takes the stored one, so what
    // another workstation stored there since is kept.
    Refusal Save(Dispatcher& d, const Dispatcher& loaded);
    // Deletes the dispatcher; needs the right ACCESS_EDITOR_DSP_DEL and is
    // refused while orders name the dispatcher (CheckDelete tells so before
    // the user is asked).
    Refusal Delete(int id);
    Refusal CheckDelete(int id);

private:
    void keepStored(Dispatcher& d, const Dispatcher& loaded);

    AppContext& m_ctx;
};

}  // namespace kv

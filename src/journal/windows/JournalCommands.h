// The main window's commands on the orders journal, and the two ways every
// command on the journal's orders reads its choice.
#pragma once

#include "shell/CommandIds.h"

#include <QList>

#include <functional>

class QMenu;
class QWidget;

namespace kv {

class TDesktopForm;

// The main window's period items with their codes: 1..12 the months, 31..34
// the quarters, 41 the year to date. Each calls SetPeriod(code) of the active
// child window, when it has one (a Q_INVOKABLE SetPeriod(int)).
struct PeriodCommand {
    CommandId id;
    int code;
    const char* caption;
};
const QList<PeriodCommand>& PeriodCommands();

// The period items as a menu: "Месяц" (codes 1..12), "Квартал" (31..34)
// and, with year, "Год" (41); each item carries its code and calls set with
// it.
QMenu* MakePeriodMenu(QWidget* owner, bool year, const std::function<void(int)>& set);

// Binds "Обновить журнал", "Отменить фильтр", "Фильтр", "Выборка", "Найти в
// журнале", "Поиск документа" and "Итого по журналу".
void BindJournalCommands(TDesktopForm& desktop);

// What the start opens after the sign-in: the orders journal.
void OpenJournalAfterSignIn(TDesktopForm& desktop);

// The order of the journal's current row; 0 when there is none (a command
// then does nothing, without a message).
qint64 JournalCurrentOrder(TDesktopForm& desktop);
// The orders of the journal's selected rows, top to bottom. When no row is
// selected or the current row holds no order, the message "Не выбраны
// заказы." is shown and the list is empty.
QList<qint64> JournalSelectedOrders(TDesktopForm& desktop);

}  // namespace kv

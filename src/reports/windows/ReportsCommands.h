// The ribbon commands of the period reports.
#pragma once

namespace kv {

class TDesktopForm;

// The period dialog of each kind it can build, from the kind's command;
// "Контроль движения документов" over the orders chosen in the journal when
// two or more are; the managers' pay slip and own statistics; the drivers'
// working time; the order book by months; "Выделить все" of the journal's rows.
void BindReportsCommands(TDesktopForm& desktop);

// The reports on the orders chosen in the journal: "Наличие документов",
// "Прикрепленные документы", "Реестр сдачи документов", "Общий отчет с
// примечаниями", "Отчет по субподрядчикам", "Отчет по персоналу" and
// "Порожний пробег"; the
// dispatcher's settlement and part payments through their dialog;
// "Ведомость по счетам" and "Расходы и рентабельность" each through its
// dialog.
void BindSelectionReportCommands(TDesktopForm& desktop);
// How long (ms) a report on the chosen orders runs before its progress
// window with "Остановить" shows.
inline int SelectionProgressDelay = 500;

}  // namespace kv

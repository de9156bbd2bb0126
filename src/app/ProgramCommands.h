// What the program binds to the main window's commands: the commands of every
// subsystem's windows. The program itself, its pictures (scripts/screenshot)
// and the tests of its ribbon use this one list.
#pragma once

#include "admin/windows/AdminCommands.h"
#include "clients/windows/ClientsCommands.h"
#include "crm/windows/CrmCommands.h"
#include "crmexchange/windows/RBSCommands.h"
#include "desk/windows/DeskCommands.h"
#include "dispatch/windows/DispatchCommands.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "edo/windows/EdoCommands.h"
#include "exchange1c/windows/Exchange1CCommands.h"
#include "expenses/windows/ExpenseCommands.h"
#include "finance/windows/FinanceCommands.h"
#include "firms/windows/FirmsCommands.h"
#include "fleet/windows/FleetCommands.h"
#include "freight/windows/FreightCommands.h"
#include "journal/windows/JournalCommands.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/SmsCommands.h"
#include "missions/windows/MissionsCommands.h"
#include "order/windows/BulkCommands.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderMapCommands.h"
#include "order/windows/OrderOpen.h"
#include "shell/windows/DesktopUnit.h"
#include "performers/windows/PerformersCommands.h"
#include "reports/windows/ReportsCommands.h"
#include "colreports/windows/ColumnReportCommands.h"
#include "constructor/windows/ReportConstructorUnit.h"
#include "imports/windows/ImportCommands.h"
#include "insurance/windows/InsuranceCommands.h"
#include "shell/windows/ShellCommands.h"

namespace kv {

// Calls the binder of each subsystem in turn on the one main window, then joins two subsystems
// that meet here: the order commands get an OpenPayDocs callback that opens the documents log for
// an order ID. A new subsystem needs both its header above and its call here, or its commands stay
// unbound in everything that uses this list. The function is inline because the header may be
// included in several source files, which would otherwise each define it and fail to link.
inline void BindProgramCommands(TDesktopForm& desktop)
{
    BindShellCommands(desktop);
    BindJournalCommands(desktop);
    // The block at the end looks up TOrderCommands on this same window to set its callback, so
    // keep this call ahead of it. If the lookup gives null, the callback is skipped and the other
    // bindings stand. The callback holds the window by reference and asks for Host() at each call,
    // so the window has to outlive any use of it.
    BindOrderCommands(desktop);
    BindBulkCommands(desktop);
    BindClientsCommands(desktop);
    BindDocumentsCommands(desktop);
    BindPerformersCommands(desktop);
    BindFleetCommands(desktop);
    BindFirmsCommands(desktop);
    BindCrmCommands(desktop);
    BindSmsCommands(desktop);
    BindDeskCommands(desktop);
    BindMessagingCommands(desktop);
    BindFinanceCommands(desktop);
    BindAdminCommands(desktop);
    BindDispatchCommands(desktop);
    BindExpenseCommands(desktop);
    BindReportsCommands(desktop);
    BindMissionsCommands(desktop);
    BindColumnReportCommands(desktop);
    BindReportConstructorCommand(desktop);
    BindImportCommands(desktop);
    BindExchange1CCommands(desktop);
    BindEdoCommands(desktop);
    BindOrderMapCommands(desktop);
    BindRBSCommands(desktop);
    BindFreightCommands(desktop);
    BindInsuranceCommands(desktop);
    // The order window's "Журнал ПД": the documents between its own firms.
    if (TOrderCommands* orders = TOrderCommands::Of(desktop))
        orders->OpenPayDocs = [&desktop](int orderId) { TPDLogForm::OpenFirmDocsForOrder(desktop.Host(), orderId); };
}

}  // namespace kv

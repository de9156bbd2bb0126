// "Экспорт в Excel" of the client list: the listed clients with their
// contact persons and requisites, one row per client and active contact
// person, in a new workbook shown to the user. Phones and e-mails that the
// user may not see stay empty.
#pragma once

#include "shell/Catalogue.h"

#include <QList>

#include <functional>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// The workbook "Клиенты" of the clients (of the user's scope) with these
// IDs; progress(position, maximum) before each row.
office::Workbook ClientsWorkbook(AppContext& ctx, const QList<int>& ids,
                                 const std::function<void(int, int)>& progress = {});

// The command: needs ACCESS_EDITOR_CLT_XLS; the workbook is shown in the
// desktop's spreadsheet program and the export logged. Errors of the
// document layer reach the caller.
Refusal ExportClients(AppContext& ctx, const QList<int>& ids, const std::function<void(int, int)>& progress = {});

}  // namespace kv

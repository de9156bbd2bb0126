// The two runs over the lists of the exchange with the outside CRM:
//
// The import writes what the lists hold into the database in one
// transaction (a failure stores nothing of it): a CRM record without a local
// row becomes a new row linked by its RBS_ID (never a second row for an id
// a row already carries, nor a client for a company the program keeps as a
// performer); a linked row is rewritten from the list only when
// "Обновлять существующие" is ticked, and only the fields that changed.
// Imported employees are created inactive, without a login or password:
// the administrator gives them their own.
//
// The export sends the rows of the ticked groups, one request a row, and
// stores the ids the CRM gives to new records. Every answer is examined; a
// record the CRM did not take stops what depends on it (the waybill and
// payment order of an invoice) and is told by name.
//
// Both need the right to manage user accounts.
#pragma once

#include "crmexchange/CrmLists.h"

#include <functional>

namespace kv {
class AppContext;
}

namespace kv::crmexchange {

struct CrmSettings;
class CrmConnection;

// Refuses (CrmError) without the right of the exchange.
void RequireExchangeRight(AppContext& ctx);

struct ImportResult {
    int added = 0, updated = 0;
};
// `step` is called before each row; false stops the run (nothing is stored).
// The lists get the new rows' IDs in column 0 once the run is stored.
ImportResult ImportLists(AppContext& ctx, CrmLists& lists, const CrmSettings& s,
                         const std::function<bool()>& step = {});

struct ExportHooks {
    std::function<void(const QString& caption)> block;  // a block begins
    std::function<bool()> step;                         // before each row; false stops
    std::function<void(const QString& title, const QString& html)> told;
};
struct ExportResult {
    int added = 0, updated = 0, failed = 0;
    bool stopped = false;  // an error status of the service ended the run
};
// The rows of the lists that the export sends with the groups ticked.
int ExportRowCount(const CrmLists& lists, const CrmSettings& s);
// Failures to reach the service throw CrmError.
ExportResult ExportLists(AppContext& ctx, CrmConnection& connection, CrmLists& lists, const CrmSettings& s,
                         const ExportHooks& hooks);

}  // namespace kv::crmexchange

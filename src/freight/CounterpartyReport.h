// "Надежность контрагентов": what the freight exchange reports of the
// client and the performer of each chosen order — a row each, with the
// firm's code, city, profile, rating, claims, recommendations, mentions
// among dishonest partners and its yearly activity; the values that signal
// risk bold and red. Every firm is looked up each time it occurs.
#pragma once

#include "freight/AtiExchange.h"
#include "reports/SelectionReports.h"

#include <functional>

namespace kv::freight {

// The exchange's figures of a firm by its INN ("" gives nothing).
using FirmLookup = std::function<AtiExchange::Figures(const QString& inn)>;

office::Workbook BuildCounterpartyReport(AppContext& ctx, const QList<int>& orders, const FirmLookup& lookup,
                                         const report::ReportProgress& progress = {});
QString CounterpartyReport(AppContext& ctx, const QList<int>& orders, const FirmLookup& lookup,
                           const report::ReportProgress& progress = {});

}  // namespace kv::freight

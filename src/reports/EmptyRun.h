// "Порожний пробег": the orders chosen in the journal, by start, each with
// the road distance from the previous order's last unloading point to its
// first loading point (asked of the route helper, once for each distinct
// pair of addresses) and the idle hours between the previous order's end and
// its start; both summed under the table. A distance that cannot be had is
// marked by a note on its cell.
#pragma once

#include "reports/SelectionReports.h"

#include <optional>

namespace kv::report {

// What the route helper answers for a pair of addresses.
struct RoadDistance {
    // Failed: the helper is there, but the request could not be written
    // or the helper not started.
    enum class State { Answered, NoHelper, TimedOut, Failed };
    State state = State::NoHelper;
    QString way;  // the kilometres as written by the helper ("12,5"); why, when failed
};
using RoadDistanceFn = std::function<RoadDistance(const QString& from, const QString& to)>;

// Asks the route helper of the program folder and waits for its answer (at
// most waitMs, letting the window events run).
RoadDistance AskRouteHelper(AppContext& ctx, const QString& from, const QString& to);
// How long a request waits for the helper's answer.
inline int RouteAnswerWaitMs = 8100;

// "12,5" or "12.5"; nothing when it is no number.
std::optional<double> KilometresOf(const QString& way);

office::Workbook BuildEmptyRunReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {},
                                     const RoadDistanceFn& distance = {});
// Nothing ("") when started while a run is under way.
QString EmptyRunReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

}  // namespace kv::report

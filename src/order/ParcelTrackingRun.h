// The automatic tracking of the paper documents sent by post or courier:
// each load of the orders journal, at most every five minutes while
// "Автоматически отслеживать почтовые отправления" is on, asks the parcel
// look-up service about up to ten undelivered sendings of the tracked
// document kinds (each again only after two hours) and marks the delivered
// ones; a delivered kind may set the order's payment due dates and its
// documents-received marks.
#pragma once

#include "platform/net/HttpClient.h"
#include "shell/BusinessDays.h"

#include <QDateTime>
#include <QString>

namespace kv {

class AppContext;

struct TrackingRunOptions {
    QString host;                        // [Service] ParcelHost
    net::HttpOptions http;
    int dayForPay = 3;                   // the due days of a client or performer without their own
    StopDays stopDays = StopDays::Standard();
};

struct TrackingRunResult {
    bool ran = false;    // false: switched off, or within five minutes of the last run
    int checked = 0;     // sendings asked about
    int delivered = 0;   // of them marked delivered
};

// The run; database errors reach the caller and leave the five minutes
// unstarted, so that the next load tries again.
TrackingRunResult GetTracking(AppContext& ctx, const TrackingRunOptions& options);

// Forgets the last run's moment of this context (a new sign-in, tests).
void ResetTracking(AppContext& ctx);

}  // namespace kv

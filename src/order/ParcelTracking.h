// The postal and courier tracking of an order's paper documents: one number
// asked of the parcel look-up service ([Service] ParcelHost of config.ini),
// and its answer read: the status on the first line, the moment of the
// last event ("yyyy-mm-dd hh:nn:ss") after it.
#pragma once

#include "platform/net/HttpClient.h"

#include <QDateTime>
#include <QString>

namespace kv {

// The answer that stands for every failure.
inline const QString kTrackError = QStringLiteral("!ERROR!");

// The look-up address of a number: a courier number of exactly 10
// characters, a postal one of more; "" when the number is shorter or the
// service has no host.
QString ParcelTrackingUrl(const QString& host, const QString& number);

// Asks for the number (trimmed); the answer, or kTrackError when the number
// is too short, the service is not set or did not answer (within the
// options' time-outs), or the answer is empty.
QString TrackParcel(const QString& host, const QString& number, const net::HttpOptions& options = {});

struct TrackInfo {
    QString status;
    bool done = false;   // one of the delivered statuses
    QDateTime at;        // the moment of the last event
};

// The statuses that mean the item was handed over.
bool IsDeliveredStatus(const QString& status);

// Reads an answer; false when its moment cannot be read (the status and the
// delivered mark are set all the same).
bool GetTrackInfo(const QString& answer, TrackInfo& info);

}  // namespace kv

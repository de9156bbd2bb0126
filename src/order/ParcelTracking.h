// The postal and courier tracking of an order's paper documents: one number
// asked of the parcel look-up service ([Service] ParcelHost of config.ini),
// and its answer read: the status on the first line, the moment of the
// last event ("yyyy-mm-dd hh:nn:ss") after it.
#pragma once

#include "platform/net/HttpClient.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// The answer that stands for every failure.
inline const QString kTrackError = QStringLiteral("!ERROR!");

// The look-up address of a number: a courier number of exactly 10
// characters, a postal one of more; "" when the number is shorter or the
// service has no host.
QString ParcelTrackingUrl(const QString& host, const QString& number);

// An answer is a status and a moment: a larger one is refused.
inline constexpr qint64 kParcelAnswerBytes = 64 * 1024;

// Asks for the number (trimmed); the answer, or kTrackError when the number
// is too short, the service is not set or did not answer (within the
// options' time-outs), the answer is larger than kParcelAnswerBytes or
// empty. The answer is read off the window's thread.
QString TrackParcel(const QString& host, const QString& number, const net::HttpOptions& options = {});

struct TrackInfo {
    QString status;      // the first line, at most 255 characters
    bool done = false;   // one of the delivered statuses
    QDateTime at;        // the moment of the last event
};

// Asks and reads the answer off the window's thread: nothing when the
// request fails (as TrackParcel) or the answer's moment cannot be read.
std::optional<TrackInfo> TrackParcelInfo(const QString& host, const QString& number,
                                         const net::HttpOptions& options = {});

// The statuses that mean the item was handed over.
bool IsDeliveredStatus(const QString& status);

// Reads an answer; false when its moment cannot be read (the status and the
// delivered mark are set all the same).
bool GetTrackInfo(const QString& answer, TrackInfo& info);

}  // namespace kv

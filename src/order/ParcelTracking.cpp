/*
 * Turns a parcel number into a look-up address, fetches the answer on a worker and splits it into
 * a status, a delivered mark and a moment. TrackParcel and TrackParcelInfo share the same path,
 * ParcelTrackingUrl and then askParcel; the second also parses the text before it leaves the
 * worker. An unusable address or a failed request ends as kTrackError in the first and as nullopt
 * in the second.
 */
#include "order/ParcelTracking.h"

#include "platform/db/TextColumns.h"
#include "platform/net/Waiting.h"
#include "shell/ProgramSettings.h"

#include <QUrl>

namespace kv {

QString ParcelTrackingUrl(const QString& host, const QString& number)
{
    const QString n = number.trimmed();
    // The length is counted after trimming and before encoding: 9 characters give no address, 10
    // go to /cdek/, 11 to /barcode/.
    if (n.size() < 10)
        return {};
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(n));
    return n.size() == 10 ? ProgramSettings::outsideUrl(host, QStringLiteral("/cdek/"), QStringLiteral("cdek_number=") + value)
                          : ProgramSettings::outsideUrl(host, QStringLiteral("/barcode/"), QStringLiteral("tracking=") + value);
}

namespace {

// The request and the reading of its answer, on the worker.
QString askParcel(const QString& url, const net::HttpOptions& options)
{
    net::HttpOptions o = options;
    // The cap can only be lowered here: a caller's smaller limit stays.
    o.maxBytes = qMin(o.maxBytes, kParcelAnswerBytes);
    const net::HttpResult r = net::HttpClient(o).get(url);
    if (!r.ok)
        return kTrackError;
    const QString answer = db::WithoutControlCharacters(QString::fromUtf8(r.body), true);
    return answer.trimmed().isEmpty() ? kTrackError : answer;
}

}  // namespace

QString TrackParcel(const QString& host, const QString& number, const net::HttpOptions& options)
{
    const QString url = ParcelTrackingUrl(host, number);
    // Checked before Waiting, so a number without an address starts no request.
    if (url.isEmpty())
        return kTrackError;
    return net::Waiting<QString>([&] { return askParcel(url, options); });
}

std::optional<TrackInfo> TrackParcelInfo(const QString& host, const QString& number, const net::HttpOptions& options)
{
    const QString url = ParcelTrackingUrl(host, number);
    if (url.isEmpty())
        return std::nullopt;
    return net::Waiting<std::optional<TrackInfo>>([&]() -> std::optional<TrackInfo> {
        const QString answer = askParcel(url, options);
        TrackInfo info;
        if (answer == kTrackError || !GetTrackInfo(answer, info))
            return std::nullopt;
        return info;
    });
}

bool IsDeliveredStatus(const QString& status)
{
    static const QStringList delivered = {
        QStringLiteral("Адресату курьером"),        QStringLiteral("Адресату почтальоном"),
        QStringLiteral("Адресату с контролем ответа"), QStringLiteral("Вручение адресату"),
        QStringLiteral("Выдано адресату через почтомат"), QStringLiteral("Отправителю курьером"),
        QStringLiteral("Вручение"),                  QStringLiteral("Вручен")};
    return delivered.contains(status);
}

bool GetTrackInfo(const QString& answer, TrackInfo& info)
{
    const qsizetype lf = answer.indexOf(u'\n');
    info.status = lf >= 0 ? db::LeftText(answer.left(lf + 1).trimmed(), 255) : QString();
    info.done = IsDeliveredStatus(info.status);
    // Without a line break the status stays empty and the whole answer is tried as the moment.
    // Text after the moment makes it unreadable, since the format must match all of it.
    const QString moment = answer.mid(lf >= 0 ? lf : 0, 255).trimmed();
    info.at = QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return info.at.isValid();
}

}  // namespace kv

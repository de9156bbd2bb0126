#include "order/ParcelTracking.h"

#include "platform/net/Waiting.h"
#include "shell/ProgramSettings.h"

#include <QUrl>

namespace kv {

QString ParcelTrackingUrl(const QString& host, const QString& number)
{
    const QString n = number.trimmed();
    if (n.size() < 10)
        return {};
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(n));
    return n.size() == 10 ? ProgramSettings::outsideUrl(host, QStringLiteral("/cdek/"), QStringLiteral("cdek_number=") + value)
                          : ProgramSettings::outsideUrl(host, QStringLiteral("/barcode/"), QStringLiteral("tracking=") + value);
}

QString TrackParcel(const QString& host, const QString& number, const net::HttpOptions& options)
{
    const QString url = ParcelTrackingUrl(host, number);
    if (url.isEmpty())
        return kTrackError;
    const net::HttpResult r = net::Waiting<net::HttpResult>([&] { return net::HttpClient(options).get(url); });
    if (!r.ok)
        return kTrackError;
    const QString answer = QString::fromUtf8(r.body);
    return answer.trimmed().isEmpty() ? kTrackError : answer;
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
    info.status = lf >= 0 ? answer.left(lf + 1).trimmed() : QString();
    info.done = IsDeliveredStatus(info.status);
    const QString moment = answer.mid(lf >= 0 ? lf : 0, 255).trimmed();
    info.at = QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return info.at.isValid();
}

}  // namespace kv

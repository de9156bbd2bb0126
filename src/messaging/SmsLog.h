// The journal of sent SMS: the rows of SMS_Log for a period with the
// gateway's send results and delivery states in Russian, and the refresh of
// delivery states from the gateway. A state query that fails leaves the
// last state the gateway gave in place.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

class AppContext;

struct SmsLogRow {
    qint64 id = 0;
    QDateTime sendDate;
    QString phone;
    QString text;
    QString result;  // as stored
    QString state;   // as stored
    QString messageId;
};

// The gateway's words as the journal shows them; an unknown text as it is.
QString SmsSendResultText(const QString& stored);
QString SmsDeliveryStateText(const QString& stored);

class SmsLog {
public:
    explicit SmsLog(AppContext& ctx) : m_ctx(ctx) {}

    // The rows sent from from to to (whole days), newest first; all rows
    // without a period.
    QList<SmsLogRow> Load(std::optional<std::pair<QDate, QDate>> period) const;
    // The first and the last day of the journal; today for both when empty.
    std::pair<QDate, QDate> Span() const;
    // The ids of every message still awaiting delivery, newest first.
    QStringList Pending() const;
    // Stores a state the gateway gave for the message; "Ошибка запроса"
    // (no state) changes nothing. Returns the state now stored.
    QString StoreState(const QString& messageId, const QString& state) const;

private:
    AppContext& m_ctx;
};

}  // namespace kv

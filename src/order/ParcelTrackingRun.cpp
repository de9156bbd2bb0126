/*
 * Asks about the paper documents still under way and records the answers. GetTracking passes a
 * time gate, reads the tracked kinds, picks up to ten sendings that are due, then asks about each
 * and writes its outcome in a transaction of its own. The last run's moment is kept per context
 * under a mutex and is stored only at the end, so an exception on the way leaves the gate open.
 */
#include "order/ParcelTrackingRun.h"

#include "order/ParcelTracking.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/Clock.h"
#include "shell/DueDates.h"
#include "shell/OrderVersions.h"
#include "shell/UserSettings.h"

#include <QHash>
#include <QMutex>

namespace kv {

using db::Query;

namespace {

QMutex g_mutex;
QHash<const AppContext*, QDateTime>& lastRuns()
{
    static QHash<const AppContext*, QDateTime> runs;
    return runs;
}

// A tracked document kind: its name for the log, and the string whose characters choose the marks
// set on delivery.
struct Kind {
    QString name;
    QString action;
};

}  // namespace

void ResetTracking(AppContext& ctx)
{
    // With the entry gone, value() in GetTracking gives an invalid moment, which lets the next run
    // through at once.
    QMutexLocker lock(&g_mutex);
    lastRuns().remove(&ctx);
}

TrackingRunResult GetTracking(AppContext& ctx, const TrackingRunOptions& options)
{
    TrackingRunResult result;
    const QDateTime now = ctx.clock().now();
    {
        // The lock covers only the gate and is released with this block: the mutex is not
        // recursive and is taken again at the end, and it must not be held during the requests.
        QMutexLocker lock(&g_mutex);
        const QDateTime last = lastRuns().value(&ctx);
        if (!ctx.options().system.DocTracking || (last.isValid() && now <= last.addSecs(300)))
            return result;
    }
    // Set before the kinds are read: a run that finds nothing to ask about still counts and starts
    // the five minutes.
    result.ran = true;
    db::Database& db = ctx.db();
    const QVariant yes = db.dialect().GetBool(true);

    QHash<int, Kind> kinds;
    QList<int> kindIds;
    Query k(db, QStringLiteral("select ID, ВидДока, DocAction from ВидыДокументов where Tracking=1 and Активно=:Да"));
    k.bind(QStringLiteral("Да"), yes).open();
    for (; !k.eof(); k.next()) {
        const int id = k.integer(QStringLiteral("ID"));
        kinds.insert(id, {k.str(QStringLiteral("ВидДока")), k.str(QStringLiteral("DocAction"))});
        kindIds << id;
    }
    // An empty list would leave "in ()" in the query, so no kinds means no query.
    if (!kindIds.isEmpty()) {
        Query s(db);
        s.add(QStringLiteral("select ID, Заказ_ID, ВидДок_ID, НомерДокумента from Доставлены"));
        s.add(QStringLiteral("where Доставлен=:Нет and ВидДок_ID in (") + s.bindList(QStringLiteral("Вид"), kindIds) + u')');
        // While a sending is undelivered, ДатаДоставки holds the moment it was last asked about;
        // null means not asked yet. On delivery the same column takes the real delivery moment.
        s.add(QStringLiteral("and НомерДокумента is not null and (ДатаДоставки is null or ДатаДоставки<:Порог)"));
        // Rows just asked about drop out for two hours, so later IDs get their turn: 25 due
        // sendings are taken as 10, 10 and 5 over three runs.
        s.add(QStringLiteral("order by ID") + db::Dialect::limit(10));
        s.bind(QStringLiteral("Нет"), db.dialect().GetBool(false)).bind(QStringLiteral("Порог"), now.addSecs(-2 * 3600));
        s.open();
        struct Sending {
            int id, order, kind;
            QString number;
        };
        QList<Sending> sendings;
        for (; !s.eof(); s.next())
            sendings << Sending{s.integer(QStringLiteral("ID")), s.integer(QStringLiteral("Заказ_ID")),
                                s.integer(QStringLiteral("ВидДок_ID")), s.str(QStringLiteral("НомерДокумента"))};
        result.checked = int(sendings.size());
        for (const Sending& x : sendings) {
            // Asked before the transaction opens, so a slow service does not keep one open.
            const QString answer = TrackParcel(options.host, x.number, options.http);
            TrackInfo info;
            // The order matters: GetTrackInfo fills info before info.done is read. A delivered
            // status with an unreadable moment counts as undelivered, because info.at is needed
            // for the dates below.
            const bool delivered = answer != kTrackError && GetTrackInfo(answer, info) && info.done;
            db::Transaction tx(db);
            if (!delivered) {
                // Asked again after two hours.
                Query u(db, QStringLiteral("update Доставлены set ДатаДоставки=:ДатаДоставки where ID=:ID"));
                u.bind(QStringLiteral("ДатаДоставки"), now).bind(QStringLiteral("ID"), x.id).exec();
                tx.commit();
                continue;
            }
            ++result.delivered;
            Query u(db, QStringLiteral("update Доставлены set Комментарий=:Комментарий, Доставлен=:Доставлен, "
                                       "ДатаДоставки=:ДатаДоставки where ID=:ID"));
            u.bind(QStringLiteral("Комментарий"), db::LeftText(info.status, 255))
                .bind(QStringLiteral("Доставлен"), yes)
                .bind(QStringLiteral("ДатаДоставки"), info.at)
                .bind(QStringLiteral("ID"), x.id)
                .exec();
            const Kind kind = kinds.value(x.kind);
            const QString order = QString::number(x.order);
            ctx.SaveToLog(QStringLiteral("Отслеживание почтового отправления: ") + kind.name + QStringLiteral(" по заказу № ") +
                          order + QStringLiteral(" — ") + info.status);
            // Only a string of exactly five characters sets marks, and the first of them is not
            // read here. For example, "01001" sets the client's due date and the performer's
            // documents mark, and nothing else.
            if (kind.action.size() == 5) {
                // The column names are pasted into the SQL text, so they must stay constants of
                // this code; the values are bound. The day is stored as its midnight.
                const auto set = [&](const char* flag, const char* date, const QDate& day, const QString& audit) {
                    Query m(db, QStringLiteral("update Оплата set %1=:Флаг, %2=:Дата where Заказ_ID=:ID")
                                    .arg(QString::fromUtf8(flag), QString::fromUtf8(date)));
                    m.bind(QStringLiteral("Флаг"), yes).bind(QStringLiteral("Дата"), QDateTime(day, QTime(0, 0)))
                        .bind(QStringLiteral("ID"), x.order)
                        .exec();
                    ctx.SaveToLog(audit + order);
                };
                if (kind.action.at(1) == u'1')
                    set("КлтСрок", "КлтСрокДата",
                        GetClientLimitDate(db, info.at, x.order, options.dayForPay, options.stopDays).date(),
                        QStringLiteral("Установлен срок оплаты клиента по заказу № "));
                if (kind.action.at(2) == u'1')
                    set("ИспСрок", "ИспСрокДата",
                        GetWorkerLimitDate(db, info.at, x.order, options.dayForPay, options.stopDays).date(),
                        QStringLiteral("Установлен срок оплаты исполнителю по заказу № "));
                if (kind.action.at(3) == u'1')
                    set("КлтДокПол", "КлтДокДата", info.at.date(),
                        QStringLiteral("Установлен признак получения документов от клиента по заказу № "));
                if (kind.action.at(4) == u'1')
                    set("ИспДокПол", "ИспДокДата", info.at.date(),
                        QStringLiteral("Установлен признак получения документов от исполнителя по заказу № "));
            }
            // The order's documents page shows the sending.
            OrderChanged(ctx, x.order);
            tx.commit();
        }
    }
    QMutexLocker lock(&g_mutex);
    // The clock is read again, so the five minutes run from the end of this run and not from its
    // start.
    lastRuns().insert(&ctx, ctx.clock().now());
    return result;
}

}  // namespace kv

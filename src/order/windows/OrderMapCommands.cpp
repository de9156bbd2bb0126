/*
 * Collects map points from the selected or the current orders, has a page made from them and opens
 * the resulting file. The same binding step also hooks the loading of the orders journal, so that
 * parcel tracking runs before the rows are read. Both the commands and the hook keep a plain
 * pointer to the main window, which therefore has to outlive them.
 */
#include "order/windows/OrderMapCommands.h"

#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/ParcelTrackingRun.h"
#include "shell/AppContext.h"
#include "shell/Opener.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"

#include <QApplication>
#include <QFileInfo>

namespace kv {

net::HttpOptions TrackingHttpOptions;

QString ShowOrdersOnMap(TDesktopForm& desktop, MapKind kind)
{
    AppContext& ctx = desktop.ctx();
    ctx.CheckConnection();
    QList<MapPoint> points;
    if (kind == MapKind::Route) {
        const QList<qint64> orders = JournalSelectedOrders(desktop);
        if (orders.isEmpty())
            return {};
        points = RouteMapPoints(ctx, orders);
    } else {
        points = CurrentOrderMapPoints(ctx);
        if (points.isEmpty()) {
            ctx.messages().ShowInformation(QStringLiteral("Нет заказов"),
                                           QStringLiteral("<b>Отсутствуют текущие заказы</b> с предстоящей выгрузкой."));
            return {};
        }
    }
    // Override cursors stack, so this call needs exactly one restore. It comes before the messages
    // below, which would otherwise appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MapResult r = MakeOrderMap(ctx, kind, points);
    QApplication::restoreOverrideCursor();
    // An unsent request is reported but does not end the command: what is opened and returned
    // depends on r.file alone.
    if (!r.sent)
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удается получить данные с сервера."));
    if (r.file.isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удается сохранить HTML-файл."));
        return {};
    }
    if (QFileInfo::exists(r.file))
        ctx.opener().open(r.file);
    return r.file;
}

void BindOrderMapCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::RouteOnMapBtn, [d] { ShowOrdersOnMap(*d, MapKind::Route); });
    desktop.BindCommand(cmd::UnloadsToMapBtn, [d] { ShowOrdersOnMap(*d, MapKind::CurrentOrders); });
    // The sent documents tracked at each load of the orders journal.
    TOrdersListForm::BeforeLoad = [d](TOrdersListForm& journal) {
        // BeforeLoad is one static hook shared by the journals, so a journal of another context is
        // left alone here.
        if (&journal.ctx() != &d->ctx())
            return;
        // The options are filled afresh at each load, so a changed host, day limit or
        // TrackingHttpOptions takes effect at the next one.
        TrackingRunOptions o;
        o.host = d->ctx().env().Settings.parcelHost;
        o.http = TrackingHttpOptions;
        o.dayForPay = d->DayForPay;
        o.stopDays = d->StopDaysList;
        GetTracking(d->ctx(), o);
    };
}

}  // namespace kv

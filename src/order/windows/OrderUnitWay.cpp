// The road distance of the order's route and the maps: "Определить
// расстояние" writes the request for the route helper beside the program,
// starts it as a program of its own and waits for its answer (one look at
// once, then one after each pause, 51 pauses at most) while the window stays
// responsive; the answer becomes the kilometres, which flash three times.
// "Маршрут на карте" lets the helper show its map window. Without the helper
// both open the web service's map page in the browser. "Адрес на карте"
// shows one address on the web map.
#include "order/OrderMainPage.h"
#include "order/RouteDistance.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"

#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ColorScheme.h"
#include "shell/ProgramSettings.h"
#include "ui/FieldTint.h"
#include "ui/LinkLabel.h"
#include "ui/Theme.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QValidator>

#include <memory>
#include <utility>

namespace kv {

using ordermenu::addItem;
using ordermenu::FreeField;
using ordermenu::Nothing;

namespace {

const char* const kWaitName = "RouteWaitTimer";
// Marks the wait of "Маршрут на карте".
const char* const kMapWait = "kvRouteMapWait";
constexpr int kMaxPauses = 51;

QString mapPageUrl(AppContext& ctx, const QString& from, const QString& to, bool visible)
{
    return ctx.env().Settings.serviceUrl(QStringLiteral("/map"), RouteMapQuery(from, to, visible));
}

// The first loading address and the route's destination as the window
// shows them now.
std::pair<QString, QString> routeEnds(const QString& load, const QString& unload, const OrderRecord& r)
{
    return {load, RouteDestination(r.Load.isEmpty() ? QStringList{load} : r.Load,
                                   r.Unload.isEmpty() ? QStringList{unload} : r.Unload)};
}

// The helper is installed, or the web service shows the map instead.
bool routeAnswered(AppContext& ctx)
{
    return RouteHelper(ctx.env().ProgramDir).installed() ||
           !ctx.env().Settings.serviceUrl(QStringLiteral("/map")).isEmpty();
}

}  // namespace

void TOrderForm::buildWayMenus()
{
    WayMenu = new QMenu(this);
    WayMenu->setObjectName(QStringLiteral("WayMenu"));
    GetWayBtn = new ui::TLinkLabel(QStringLiteral("Еще"), KM->parentWidget());
    GetWayBtn->setObjectName(QStringLiteral("GetWayBtn"));
    GetWayBtn->setToolTip(QStringLiteral("Определить расстояние по маршруту"));
    ordermenu::placeBeside(KM, GetWayBtn);
    // With neither the helper nor the web service the link has nothing to offer.
    GetWayBtn->setVisible(routeAnswered(ctx()));
    connect(GetWayBtn, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { PopupFieldMenu(WayMenu, GetWayBtn->mapToGlobal(QPoint(0, GetWayBtn->height()))); }));

    // The distance changes the kilometres: only while they may be changed.
    const auto addRouteItems = [this](QMenu* menu, QAction* before) {
        QAction* distance = addItem(menu, QStringLiteral("Определить расстояние"), FreeField, nullptr, KM,
                                    [this] { GetWayDistance(); }, before);
        distance->setObjectName(QStringLiteral("GetWayDistanceBtn"));
        if (menu != WayMenu) {
            QAction* reverse = addItem(menu, QStringLiteral("Поменять"), FreeField, nullptr, Load, [this] { ReverseBtnClick(); }, before);
            reverse->setObjectName(QStringLiteral("ReverseBtn"));
            reverse->setToolTip(QStringLiteral("Поменять"));
        }
        QAction* map = addItem(menu, QStringLiteral("Маршрут на карте"), Nothing, nullptr, nullptr,
                               [this] { ShowRouteOnMap(); }, before);
        map->setObjectName(QStringLiteral("ShowRouteOnMapBtn"));
        connect(menu, &QMenu::aboutToShow, this, ui::Guard([this, distance, map] {
            // Without the helper and without the web service there is nothing
            // to ask.
            const bool shown = routeAnswered(ctx());
            distance->setVisible(shown);
            map->setVisible(shown);
        }));
    };
    addRouteItems(WayMenu, nullptr);

    for (int side : {1, 2}) {
        QMenu* menu = side == 1 ? LoadMenu : UploadMenu;
        QAction* route = side == 1 ? LoadRouteItem : UploadRouteItem;
        QAction* address = addItem(menu, QStringLiteral("Адрес на карте"), Nothing, nullptr, nullptr,
                                   [this, side] { ShowAddressOnMap(side); }, route);
        address->setObjectName(side == 1 ? QStringLiteral("LoadMapBtn") : QStringLiteral("UnloadMapBtn"));
        connect(menu, &QMenu::aboutToShow, this, ui::Guard([this, address] {
            address->setVisible(
                !ProgramSettings::outsideUrl(ctx().env().Settings.mapHost, QStringLiteral("/maps/")).isEmpty());
        }));
        addRouteItems(menu, route);
    }
}

void TOrderForm::ReverseBtnClick()
{
    if (!m_model || Load->isReadOnly() || Unload->isReadOnly())
        return;
    // The whole sides change places: every point of the route, each further
    // point with its details, not only the two fields' first points.
    OrderRecord& r = m_model->record;
    std::swap(r.Load, r.Unload);
    for (OrderRoutePoint& p : r.Route)
        if (p.kind == 1 || p.kind == 2)
            p.kind = 3 - p.kind;
    const QString load = Load->text(), unload = Unload->text();
    // Each as if typed, so that the route and the prices follow.
    ui::SetStoredText(Load, unload);
    Q_EMIT Load->textEdited(unload);
    ui::SetStoredText(Unload, load);
    Q_EMIT Unload->textEdited(load);
    if (!m_model->rules.visible(QStringLiteral("InfoPage")))
        return;
    db::Database& db = ctx().db();
    SwapPartyInfo(m_model->record.Info, [&db](const QString& code) { return std::optional<OrderInfoRow>(InfoPositionRow(db, code)); });
    showInfoGrid();
    if (ContactPanel->isVisible())
        ShowContactPanel(GOGP->property("Tag").toInt() == 1 ? 1 : 2);
}

bool TOrderForm::WaitingForRoute() const
{
    return findChild<QTimer*>(QString::fromLatin1(kWaitName), Qt::FindDirectChildrenOnly) != nullptr;
}

void TOrderForm::ShowAddressOnMap(int routeType)
{
    const QString address = (routeType == 2 ? Unload : Load)->text().trimmed();
    if (address.isEmpty())
        return;
    const QString url =
        ProgramSettings::outsideUrl(ctx().env().Settings.mapHost, QStringLiteral("/maps/"), AddressMapQuery(address));
    if (!url.isEmpty())
        ctx().opener().open(url);
}

// The first loading address and the route's destination; a message and
// false while either is missing.
bool TOrderForm::wayEnds(QString& from, QString& to)
{
    from = Load->text();
    if (from.trimmed().isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Нет данных"),
                                         QStringLiteral("Не заполнен адрес <b>Загрузки</b>."));
        return false;
    }
    to = routeEnds(from, Unload->text(), m_model->record).second;
    if (to.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Нет данных"),
                                         QStringLiteral("Не заполнен адрес <b>Разгрузки</b>."));
        return false;
    }
    return true;
}

void TOrderForm::GetWayDistance()
{
    if (!m_model || !fieldFree(KM))
        return;
    // The map's wait only clears its helper's answer away: the distance
    // asked meanwhile takes its place rather than being dropped.
    if (auto* mapWait = findChild<QTimer*>(QString::fromLatin1(kWaitName), Qt::FindDirectChildrenOnly);
        mapWait && mapWait->property(kMapWait).toBool()) {
        mapWait->stop();
        mapWait->setObjectName(QString());
        mapWait->deleteLater();
    }
    if (WaitingForRoute())
        return;
    QString from, to;
    if (!wayEnds(from, to))
        return;
    const RouteHelper helper(ctx().env().ProgramDir);
    if (!helper.installed()) {
        const QString url = mapPageUrl(ctx(), from, to, false);
        if (!url.isEmpty())
            ctx().opener().open(url);
        return;
    }
    const auto failed = [this](const QString& why) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                         QStringLiteral("<b>Не удалось</b> получить данные: ") + why.toHtmlEscaped());
    };
    // An answer still waiting for another window (or the empty-run report)
    // is left to it.
    helper.clearAnswer(from, to);
    try {
        helper.writeRequest(from, to);
    } catch (const IniError& e) {
        failed(QString::fromUtf8(e.what()));
        return;
    }
    if (!helper.start(false)) {
        failed(QStringLiteral("программа маршрутов не запустилась."));
        return;
    }
    setCursor(Qt::BusyCursor);
    PB->setRange(0, kMaxPauses - 1);
    PB->setValue(0);
    PB->setFormat(QStringLiteral("Получение данных:"));
    PB->setTextVisible(true);
    PB->show();

    auto* wait = new QTimer(this);
    wait->setObjectName(QString::fromLatin1(kWaitName));
    wait->setInterval(RouteWaitPauseMs);
    auto pauses = std::make_shared<int>(0);
    const auto look = [this, wait, pauses, folder = ctx().env().ProgramDir, from, to] {
        const RouteHelper helper(folder);
        const std::optional<QString> way = helper.readAnswer(from, to);
        if (!way && *pauses < kMaxPauses) {
            ++*pauses;
            PB->setValue(*pauses);
            return;
        }
        wait->stop();
        wait->deleteLater();
        wait->setObjectName(QString());
        unsetCursor();
        PB->hide();
        PB->setTextVisible(false);
        if (!way) {
            // The helper is left to end on its own.
            ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                             QStringLiteral("Превышено время ожидания. <b>Не удалось</b> получить данные."));
            return;
        }
        helper.clearAnswer(from, to);
        // The order was locked meanwhile: the distance is not taken.
        if (!m_model || !fieldFree(KM))
            return;
        // Nor when the addresses were changed meanwhile: it is the distance
        // of the route asked, no longer the one shown.
        if (routeEnds(Load->text(), Unload->text(), m_model->record) != std::pair{from, to}) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                             QStringLiteral("<b>Не удалось</b> получить данные: маршрут изменен "
                                                            "во время запроса."));
            return;
        }
        // Only a figure the field itself would take.
        QString km = way->trimmed();
        int at = 0;
        if (km.size() > KM->maxLength() || (KM->validator() && KM->validator()->validate(km, at) != QValidator::Acceptable)) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                             QStringLiteral("<b>Не удалось</b> прочитать расстояние: ") +
                                                 km.left(40).toHtmlEscaped());
            return;
        }
        KM->setText(km);
        quantityChanged('K');
        // Three flashes in the accent colour; the field's own ground comes
        // back after each.
        const QColor hot = ui::ToQColor(AccentColors(ctx().options().personal.Accent).Hot);
        const QString ownSheet = KM->styleSheet();
        const QVariant ownTint = KM->property("kvTinted");
        QPointer<QLineEdit> field(KM);
        const auto restore = [field, ownSheet, ownTint] {
            if (!field)
                return;
            field->setProperty("kvTinted", ownTint);
            field->setStyleSheet(ownSheet);
        };
        for (int i = 0; i < 6; ++i)
            QTimer::singleShot(200 * i, this, ui::Guard([field, i, hot, restore] {
                if (!field)
                    return;
                if (i % 2 == 0)
                    ui::TintField(field, hot);
                else
                    restore();
            }));
        QTimer::singleShot(1200, this, restore);
    };
    connect(wait, &QTimer::timeout, this, look);
    wait->start();
    look();
}

void TOrderForm::ShowRouteOnMap()
{
    if (!m_model || WaitingForRoute())
        return;
    QString from, to;
    if (!wayEnds(from, to))
        return;
    const RouteHelper helper(ctx().env().ProgramDir);
    if (!helper.installed()) {
        const QString url = mapPageUrl(ctx(), from, to, true);
        if (!url.isEmpty())
            ctx().opener().open(url);
        return;
    }
    try {
        helper.writeRequest(from, to);
    } catch (const IniError& e) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                         QStringLiteral("<b>Не удалось</b> показать маршрут: ") +
                                             QString::fromUtf8(e.what()).toHtmlEscaped());
        return;
    }
    if (!helper.start(true)) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                         QStringLiteral("<b>Не удалось</b> показать маршрут: программа маршрутов не "
                                                        "запустилась."));
        return;
    }
    // The helper keeps its map window open; its answer is only cleared away.
    // An answer for another route is another window's (or report's)
    // distance and is left to it.
    auto* wait = new QTimer(this);
    wait->setObjectName(QString::fromLatin1(kWaitName));
    wait->setProperty(kMapWait, true);
    wait->setInterval(RouteWaitPauseMs);
    auto pauses = std::make_shared<int>(0);
    const auto look = [wait, pauses, folder = ctx().env().ProgramDir, from, to] {
        const RouteHelper helper(folder);
        const bool answered = helper.readAnswer(from, to).has_value();
        if (!answered && *pauses < kMaxPauses) {
            ++*pauses;
            return;
        }
        if (answered)
            helper.clearAnswer(from, to);
        wait->stop();
        wait->setObjectName(QString());
        wait->deleteLater();
    };
    connect(wait, &QTimer::timeout, this, look);
    wait->start();
    look();
}

}  // namespace kv

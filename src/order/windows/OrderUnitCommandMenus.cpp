// The smaller menus of the order page: "Отменить" on the order's status,
// "Сегодня" and "Завтра" on the two dates, and "Документы" of the
// performer, the vehicle and the driver (the files of the one chosen, in
// the window the client's "Документы" opens too).
#include "order/OrderFieldLinks.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"

#include "performers/CounterpartyFiles.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMenu>

namespace kv {

using ordermenu::addItem;
using ordermenu::Chosen;
using ordermenu::FreeField;

namespace {

// The item after the one of the caption (the end of the menu when none).
QAction* itemAfter(QMenu* menu, const QString& caption)
{
    const QList<QAction*> all = menu->actions();
    for (qsizetype i = 0; i + 1 < all.size(); ++i)
        if (all[i]->text() == caption)
            return all[i + 1];
    return nullptr;
}

}  // namespace

void TOrderForm::buildCommandMenus()
{
    const auto contextMenu = [this](const char* name, QWidget* field) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                ui::Guard([this, menu, field](const QPoint& p) { PopupFieldMenu(menu, field->mapToGlobal(p)); }));
        return menu;
    };

    OrderStateMenu = contextMenu("OrderStateMenu", OrderState);
    addItem(OrderStateMenu, QStringLiteral("Отменить"), FreeField, nullptr, OrderState, [this] {
        if (!fieldFree(OrderState))
            return;
        OrderState->setCurrentIndex(-1);
        m_model->record.OrderState.clear();
    })->setObjectName(QStringLiteral("OrderStateClearBtn"));

    // The start date at the day's beginning, the end date with today's
    // date (the times have fields of their own).
    StartDateMenu = contextMenu("StartDateMenu", StartDate);
    EndDateMenu = contextMenu("EndDateMenu", EndDate);
    const auto dateItem = [this](QMenu* menu, QDateEdit* field, const char* caption, int days, const char* name) {
        addItem(menu, QString::fromUtf8(caption), FreeField, nullptr, field, [this, field, days] {
            if (fieldFree(field))
                field->setDate(ctx().clock().now().date().addDays(days));
        })->setObjectName(QString::fromLatin1(name));
    };
    dateItem(StartDateMenu, StartDate, "Сегодня", 0, "StartDateTodayBtn");
    dateItem(StartDateMenu, StartDate, "Завтра", 1, "StartDateTomorrowBtn");
    dateItem(EndDateMenu, EndDate, "Сегодня", 0, "EndDateTodayBtn");
    dateItem(EndDateMenu, EndDate, "Завтра", 1, "EndDateTomorrowBtn");

    // "Документы" right after the card of each.
    WorkerDocItem = addItem(WorkerMenu, QStringLiteral("Документы"), Chosen, nullptr, WorkerName,
                            [this] { WorkerDocBtnClick(); },
                            itemAfter(WorkerMenu, QStringLiteral("Карточка исполнителя")));
    WorkerDocItem->setObjectName(QStringLiteral("WorkerDocBtn"));
    TransportDocItem = addItem(AutoMenu, QStringLiteral("Документы"), Chosen, nullptr, AutoCombo,
                               [this] { TransportDocBtnClick(); },
                               itemAfter(AutoMenu, QStringLiteral("Карточка транспорта")));
    TransportDocItem->setObjectName(QStringLiteral("TransportDocBtn"));
    DriverDocItem = addItem(DriverMenu, QStringLiteral("Документы"), Chosen, nullptr, DriverCombo,
                            [this] { DriverDocBtnClick(); },
                            itemAfter(DriverMenu, QStringLiteral("Карточка водителя")));
    DriverDocItem->setObjectName(QStringLiteral("DriverDocBtn"));
}

// A name that matches no active record opens nothing: files kept under ID 0
// would belong to no one.
void TOrderForm::WorkerDocBtnClick()
{
    const QString name = WorkerName->currentText();
    if (!host() || !m_model || name.isEmpty())
        return;
    ctx().CheckConnection();
    const std::optional<OrderPerformerInfo> performer = OrderPerformerByName(ctx().db(), name);
    if (!performer || performer->id == 0)
        return;
    TContragentDocForm::Open(*host(), int(FileOwner::Worker), performer->id, name, QStringLiteral("WorkerOrderDocForm"));
}

void TOrderForm::TransportDocBtnClick()
{
    const QString entry = AutoCombo->currentText();
    if (!host() || !m_model || entry.isEmpty())
        return;
    ctx().CheckConnection();
    // The chosen performer's vehicle first, as its card does.
    int id = m_model->performer ? OrderVehicleId(ctx().db(), m_model->performer->id, entry) : 0;
    if (id == 0)
        id = OrderVehicleId(ctx().db(), 0, entry);
    if (id == 0)
        return;
    TContragentDocForm::Open(*host(), int(FileOwner::Vehicle), id, entry, QStringLiteral("TransportOrderDocForm"));
}

void TOrderForm::DriverDocBtnClick()
{
    const QString name = DriverCombo->currentText();
    if (!host() || !m_model || name.isEmpty())
        return;
    ctx().CheckConnection();
    const int id = OrderDriverId(ctx().db(), name);
    if (id == 0)
        return;
    TContragentDocForm::Open(*host(), int(FileOwner::Driver), id, name, QStringLiteral("DriverOrderDocForm"));
}

}  // namespace kv

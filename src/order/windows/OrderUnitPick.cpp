// The pick lists of the order page's fields: the past loading and unloading
// points and cargo names, the fixed lists of cargo, loading and packing
// kinds, and the contract kinds. They open from the fields' right-click
// menus, from a double click on an empty field and from "Выбор типа" of the
// kind menus; the choice goes into the field as if the user typed it.
#include "order/PickLists.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"
#include "shell/windows/AtiCardOpener.h"
#include "order/windows/RouteBaseUnit.h"
#include "desk/windows/WorkerListUnit.h"
#include "desk/windows/WorkerSearchUnit.h"

#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QComboBox>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace kv {

using ordermenu::addItem;
using ordermenu::Chosen;
using ordermenu::FreeField;

namespace {

// A double click on an empty point or cargo field opens its pick list.
class PickDoubleClicks : public QObject {
public:
    // The form is the parent, so the filter is deleted together with it.
    explicit PickDoubleClicks(TOrderForm* form) : QObject(form), m_form(form) {}

    // Returns true only when the list was asked for, which keeps the double click from the field.
    // Everything else, including a double click that selects a word in a filled field, goes on as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || !edit->text().isEmpty())
            return false;
        // The numbers are the list types of kindOf, passed on to OpenRouteBase; 0 means some other
        // field.
        const int type = edit == m_form->Load ? 1 : edit == m_form->Unload ? 2 : edit == m_form->Gruz ? 3 : 0;
        if (type == 0)
            return false;
        ui::RunGuarded([this, type] { m_form->OpenRouteBase(type); });
        return true;
    }

private:
    TOrderForm* m_form;
};

// The field is a pointer to member, so the table needs no form; OpenRouteBase applies it to its
// own window.
struct PickKind {
    const char* caption;
    QLineEdit* TOrderForm::*field;  // the field the choice goes to; none for the contract kinds
};

// The one place that ties a list type to its title and target. An unknown type gets a null
// caption, which OpenRouteBase takes as a sign to open nothing. Types 3 and 4 are different lists
// for the same field.
PickKind kindOf(int type)
{
    switch (type) {
    case 1: return {"Поиск пункта загрузки", &TOrderForm::Load};
    case 2: return {"Поиск пункта разгрузки", &TOrderForm::Unload};
    case 3: return {"Поиск наименования груза", &TOrderForm::Gruz};
    case 4: return {"Классификатор грузов", &TOrderForm::Gruz};
    case 5: return {"Выбор типа загрузки", &TOrderForm::GruzLoad};
    case 6: return {"Выбор типа выгрузки", &TOrderForm::GruzUnload};
    case 7: return {"Выбор типа комплектации", &TOrderForm::GruzComplect};
    case 8: return {"Выбор типа договора с клиентом", nullptr};
    case 9: return {"Выбор типа договора с исполнителем", nullptr};
    default: return {nullptr, nullptr};
    }
}

// Both tests are needed, because a read-only line edit still counts as enabled.
bool writable(const QLineEdit* e)
{
    return e->isEnabled() && !e->isReadOnly();
}

}  // namespace

// Must run after the load, upload, client, performer, vehicle and driver menus are built, since it
// finds its places in them by the captions of their items. Only the cargo menu is created here.
void TOrderForm::buildPickMenus()
{
    // Into the field menus built before: the pick lists, the search and
    // the occupancy board as pickers, the contract kinds.
    auto pick = [this](int type) { return [this, type] { OpenRouteBase(type); }; };
    auto search = [this](int type) { return [this, type] { SearchWorker(type); }; };
    auto busy = [this](int type) { return [this, type] { RunBusyList(type); }; };
    auto item = [](QMenu* menu, const char* caption, int need, QWidget* field, std::function<void()> run,
                   const char* name, QAction* before) {
        QAction* a = addItem(menu, QString::fromUtf8(caption), need, nullptr, field, std::move(run), before);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // The item a group goes before: the separator above "Отменить".
    auto beforeCancel = [](QMenu* menu) -> QAction* {
        // Returning the separator puts a new item at the end of the group above it. Where no
        // separator stands before the cancel item, that item itself is returned, and null if the
        // menu has none.
        const QList<QAction*> all = menu->actions();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i]->text() == QStringLiteral("Отменить"))
                return i > 0 && all[i - 1]->isSeparator() ? all[i - 1] : all[i];
        return nullptr;
    };
    auto after = [](QMenu* menu, const QString& caption) -> QAction* {
        // Gives the action that follows the caption: in a menu of A, B, C, asking for B gives C.
        // The loop stops one short of the end, so a caption on the last item gives null, as does
        // one not found.
        const QList<QAction*> all = menu->actions();
        for (qsizetype i = 0; i + 1 < all.size(); ++i)
            if (all[i]->text() == caption)
                return all[i + 1];
        return nullptr;
    };

    // value(0) is the first action, or null for an empty menu, where at(0) would be out of range.
    item(LoadMenu, "Поиск адреса", FreeField, Load, pick(1), "LoadSearchBtn", LoadMenu->actions().value(0));
    item(UploadMenu, "Поиск адреса", FreeField, Unload, pick(2), "UnloadSearchBtn", UploadMenu->actions().value(0));
    GruzMenu = new QMenu(this);
    GruzMenu->setObjectName(QStringLiteral("GruzMenu"));
    GruzMenu->addAction(QStringLiteral("Поиск наименования груза"), this, ui::Guard(pick(3)))
        ->setObjectName(QStringLiteral("GruzSearchBtn"));
    GruzMenu->addAction(QStringLiteral("Классификатор грузов"), this, ui::Guard(pick(4)))
        ->setObjectName(QStringLiteral("GruzBaseBtn"));
    ATISeparator = GruzMenu->addSeparator();
    ATIGruzItem = GruzMenu->addAction(QStringLiteral("Разместить груз  →  АТИ"), this, ui::Guard([this] { ATIGruz(); }));
    ATIGruzItem->setObjectName(QStringLiteral("ATIGruzBtn"));
    // Decided anew at each opening, so a change in the rights or in the host shows without
    // rebuilding the menu.
    connect(GruzMenu, &QMenu::aboutToShow, this, ui::Guard([this] {
        // Only with the exchange installed, the right to post and the
        // program's posting window.
        const bool shown = ctx().env().Ati && ctx().rights().ATI_GRUZ_ADD && bool(FindAtiPostingOpener(host()));
        ATISeparator->setVisible(shown);
        ATIGruzItem->setVisible(shown);
    }));
    OpenGruzMenu = new ui::TLinkLabel(QStringLiteral("Еще"), Gruz->parentWidget());
    OpenGruzMenu->setObjectName(QStringLiteral("OpenGruzMenu"));
    ordermenu::placeBeside(Gruz, OpenGruzMenu);
    connect(OpenGruzMenu, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // Tested at the click, because the field may have been locked since the menu was built.
        // The popup opens at the lower left corner of the link.
        if (writable(Gruz))
            GruzMenu->popup(OpenGruzMenu->mapToGlobal(QPoint(0, OpenGruzMenu->height())));
    }));
    // With this policy Qt emits the signal used below instead of showing the line edit's standard
    // menu.
    Gruz->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Gruz, &QLineEdit::customContextMenuRequested, this, ui::Guard([this](const QPoint& p) {
        if (writable(Gruz))
            GruzMenu->popup(Gruz->mapToGlobal(p));
    }));
    // One filter serves all three fields; it tells them apart by the watched object.
    auto* clicks = new PickDoubleClicks(this);
    for (QLineEdit* e : {Load, Unload, Gruz})
        e->installEventFilter(clicks);

    // Kept in a member because its visibility is set each time the menu is about to show.
    CltContractBtn = item(ClientMenu, "Выбрать договор", FreeField | Chosen, ClientName, pick(8), "CltContractBtn",
                          beforeCancel(ClientMenu));
    // Found once, before anything is inserted. Both new items name the same action as their place,
    // so they stand between the choosing item and what followed it, in the order of these calls.
    QAction* workerPick = after(WorkerMenu, QStringLiteral("Выбрать исполнителя"));
    item(WorkerMenu, "Подбор исполнителя", FreeField, WorkerName, busy(1), "WorkerBusyListBtn", workerPick);
    item(WorkerMenu, "Поиск исполнителя", FreeField, WorkerName, search(1), "SearchWorkerBtn", workerPick);
    WrkContractBtn = item(WorkerMenu, "Выбрать договор", FreeField | Chosen, WorkerName, pick(9), "WrkContractBtn",
                          beforeCancel(WorkerMenu));
    QAction* autoPick = after(AutoMenu, QStringLiteral("Выбрать транспорт"));
    item(AutoMenu, "Подбор транспорта", FreeField, AutoCombo, busy(2), "AutoBusyListBtn", autoPick);
    item(AutoMenu, "Поиск транспорта", FreeField, AutoCombo, search(2), "AutoSearchBtn", autoPick);
    QAction* driverPick = after(DriverMenu, QStringLiteral("Выбрать водителя"));
    item(DriverMenu, "Подбор водителя", FreeField, DriverCombo, busy(3), "DriverBusyListBtn", driverPick);
    item(DriverMenu, "Поиск водителя", FreeField, DriverCombo, search(3), "DriverSearchBtn", driverPick);
    // The contract kinds are offered while there is more than one.
    connect(ClientMenu, &QMenu::aboutToShow, this, ui::Guard([this] { CltContractBtn->setVisible(ctx().caches().ContractType.size() > 1); }));
    connect(WorkerMenu, &QMenu::aboutToShow, this, ui::Guard([this] { WrkContractBtn->setVisible(ctx().caches().ContractType.size() > 1); }));
}

// Type 1 looks for a performer, 2 for a vehicle, and any other number for a driver. The type only
// changes the title and the fields of the search window; the delivery is the same for all three.
void TOrderForm::SearchWorker(int fieldType)
{
    if (!host() || !m_model || m_model->viewOnly() || !WorkerName->isEnabled())
        return;
    ctx().CheckConnection();
    // The performer found may carry a vehicle of another type.
    ALLTC->setChecked(true);
    TWorkerSearchForm::Opening o;
    // The name carries this window's Tag, so order windows with different Tags ask for differently
    // named search windows.
    o.baseName = QStringLiteral("WorkerSearchForm") + QString::number(Tag);
    if (fieldType == 1) {
        // Each branch sets only the flags it cares about; the rest keep the defaults of Opening.
        o.fields.worker = o.fields.inn = o.fields.phone = true;
        o.fields.transport = o.fields.driver = false;
    } else if (fieldType == 2) {
        o.caption = QStringLiteral("Поиск транспорта");
        o.fields.driver = false;
    } else {
        o.caption = QStringLiteral("Поиск водителя");
        o.fields.transport = false;
        o.fields.phone = true;
    }
    // The callback holds a reference value and the application context, not this form, so it does
    // not touch a window that may have closed meanwhile. The result travels through the exchange,
    // addressed by that reference.
    const WindowRef ref = Ref();
    AppContext* app = &ctx();
    o.deliver = [app, ref](const QString& worker, const QString& vehicle, const QString& driver) {
        app->exchange().Put(ref, 17, worker);
        app->exchange().Put(ref, 18, vehicle);
        app->exchange().Put(ref, 19, driver);
    };
    TWorkerSearchForm::Open(*host(), o);
}

// All the pick lists open through here. The type selects the source of the rows, and whether it
// has a target field selects the way back: text into the field, or a row number into the record.
void TOrderForm::OpenRouteBase(int routeType)
{
    const PickKind kind = kindOf(routeType);
    if (!kind.caption || !host() || !m_model)
        return;
    // From here on a null field means a contract kind, types 8 and 9.
    QLineEdit* field = kind.field ? this->*kind.field : nullptr;
    const OrderWindowModel& m = *m_model;
    // A locked or read-only order offers nothing to choose.
    if (m.viewOnly() || (field && !writable(field)))
        return;
    // A contract kind has no field whose state could show a lock, so the locks of the order are
    // asked directly.
    if (!field && (m.locks.order || m.locks.data))
        return;
    // Meaningful only without a field: true is the client's contract, false the performer's. With
    // no name on that side there is nobody to choose a contract for, and the list stays closed.
    const bool client = routeType == 8;
    if (!field && (client ? m.record.ClientName : m.record.WorkerName).isEmpty())
        return;
    ctx().CheckConnection();

    TRouteBaseForm::Opening o;
    o.baseName = QStringLiteral("RouteBaseForm") + QString::number(Tag);
    o.caption = QString::fromUtf8(kind.caption);
    QPointer<TOrderForm> self(this);
    // The order of the tests matters, as each one relies on those before it. Type 6 passes the
    // first two and stops at "<= 6" with the loading kinds, which loading and unloading share.
    // Only 8 and 9 reach the last branch, since unknown types have already returned.
    if (routeType <= 3) {
        o.past = routeType == 1 ? PastList::Loading : routeType == 2 ? PastList::Unloading : PastList::Cargo;
        // 0 stands for an order without a chosen client.
        o.clientId = m.client ? m.client->id : 0;
        o.canHide = true;
    } else if (routeType == 4) {
        o.fixed = CargoKinds();
    } else if (routeType <= 6) {
        o.fixed = LoadingKinds();
    } else if (routeType == 7) {
        o.fixed = PackingKinds();
    } else {
        o.fixed = ctx().caches().ContractType;
        o.boldFirst = true;
    }
    if (field) {
        o.deliver = [self, field](const QString& value) {
            // Tested again at delivery: while the list was open the window may have closed or the
            // field may have been locked. The pointer to the form must be tested before the field
            // is touched.
            if (!self || !self->m_model || !writable(field))
                return;
            field->setText(value);
            // setText does not emit textEdited, so it is sent by hand; without it, whatever
            // listens for typed text would miss the choice.
            Q_EMIT field->textEdited(value);
            self->OKBtn->setFocus();
        };
    } else {
        o.deliverRow = [self, client](int row, const QString&) {
            // A negative row means nothing was picked, and the record stays as it was.
            if (!self || !self->m_model || row < 0)
                return;
            OrderRecord& r = self->m_model->record;
            (client ? r.CltContractType : r.WrkContractType) = row + 1;
            // The choice went straight into the record, with rows counted from 0 and contract
            // types from 1, so row 0 is stored as 1. The window has to be told to show it.
            self->showContracts();
            self->OKBtn->setFocus();
        };
    }
    TRouteBaseForm::Open(*host(), o);
}

// Type 1 picks a performer, 2 a vehicle, anything else a driver; here the type only sets the
// caption.
void TOrderForm::RunBusyList(int busyType)
{
    if (!host() || !m_model || m_model->viewOnly() || !WorkerName->isEnabled())
        return;
    ctx().CheckConnection();
    TWorkerListForm::Picking p;
    p.baseName = QStringLiteral("OrderBusyList") + QString::number(Tag);
    p.caption = busyType == 1   ? QStringLiteral("Подбор исполнителя")
                : busyType == 2 ? QStringLiteral("Подбор транспорта")
                                : QStringLiteral("Подбор водителя");
    // There is no callback as in SearchWorker: the board gets this window's reference instead, and
    // the day on which the order starts.
    p.wnd = Ref();
    p.day = m_model->record.Start.date();
    TWorkerListForm::OpenPicking(*host(), p);
}

}  // namespace kv

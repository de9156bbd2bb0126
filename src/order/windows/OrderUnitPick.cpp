// The pick lists of the order page's fields: the past loading and unloading
// points and cargo names, the fixed lists of cargo, loading and packing
// kinds, and the contract kinds. They open from the fields' right-click
// menus, from a double click on an empty field and from "Выбор типа" of the
// kind menus; the choice goes into the field as if the user typed it.
#include "order/PickLists.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/RouteBaseUnit.h"
#include "desk/windows/WorkerListUnit.h"
#include "desk/windows/WorkerSearchUnit.h"

#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace kv {

namespace {

// A double click on an empty point or cargo field opens its pick list.
class PickDoubleClicks : public QObject {
public:
    explicit PickDoubleClicks(TOrderForm* form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || !edit->text().isEmpty())
            return false;
        const int type = edit == m_form->Load ? 1 : edit == m_form->Unload ? 2 : edit == m_form->Gruz ? 3 : 0;
        if (type == 0)
            return false;
        ui::RunGuarded([this, type] { m_form->OpenRouteBase(type); });
        return true;
    }

private:
    TOrderForm* m_form;
};

struct PickKind {
    const char* caption;
    QLineEdit* TOrderForm::*field;  // the field the choice goes to; none for the contract kinds
};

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

bool writable(const QLineEdit* e)
{
    return e->isEnabled() && !e->isReadOnly();
}

}  // namespace

void TOrderForm::buildPickMenus()
{
    auto pick = [this](int type) { return [this, type] { ui::RunGuarded([this, type] { OpenRouteBase(type); }); }; };
    LoadMenu = new QMenu(this);
    LoadMenu->setObjectName(QStringLiteral("LoadMenu"));
    LoadMenu->addAction(QStringLiteral("Поиск адреса"), this, pick(1))->setObjectName(QStringLiteral("LoadSearchBtn"));
    UploadMenu = new QMenu(this);
    UploadMenu->setObjectName(QStringLiteral("UploadMenu"));
    UploadMenu->addAction(QStringLiteral("Поиск адреса"), this, pick(2))->setObjectName(QStringLiteral("UnloadSearchBtn"));
    GruzMenu = new QMenu(this);
    GruzMenu->setObjectName(QStringLiteral("GruzMenu"));
    GruzMenu->addAction(QStringLiteral("Поиск наименования груза"), this, pick(3))->setObjectName(QStringLiteral("GruzSearchBtn"));
    GruzMenu->addAction(QStringLiteral("Классификатор грузов"), this, pick(4))->setObjectName(QStringLiteral("GruzBaseBtn"));
    const QList<QPair<QLineEdit*, QMenu*>> menus = {{Load, LoadMenu}, {Unload, UploadMenu}, {Gruz, GruzMenu}};
    for (const auto& [edit, menu] : menus) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QLineEdit::customContextMenuRequested, this, [edit, menu](const QPoint& p) {
            if (writable(edit))
                menu->popup(edit->mapToGlobal(p));
        });
    }
    auto* clicks = new PickDoubleClicks(this);
    for (QLineEdit* e : {Load, Unload, Gruz})
        e->installEventFilter(clicks);
    CltContractBtn = ClientMenu->addAction(QStringLiteral("Выбрать договор"), this, pick(8));
    CltContractBtn->setObjectName(QStringLiteral("CltContractBtn"));

    auto search = [this](int type) { return [this, type] { ui::RunGuarded([this, type] { SearchWorker(type); }); }; };
    WorkerMenu = new QMenu(this);
    WorkerMenu->setObjectName(QStringLiteral("WorkerMenu"));
    auto busy = [this](int type) { return [this, type] { ui::RunGuarded([this, type] { RunBusyList(type); }); }; };
    WorkerMenu->addAction(QStringLiteral("Подбор исполнителя"), this, busy(1))->setObjectName(QStringLiteral("WorkerBusyListBtn"));
    WorkerMenu->addAction(QStringLiteral("Поиск исполнителя"), this, search(1))->setObjectName(QStringLiteral("SearchWorkerBtn"));
    WrkContractBtn = WorkerMenu->addAction(QStringLiteral("Выбрать договор"), this, pick(9));
    WrkContractBtn->setObjectName(QStringLiteral("WrkContractBtn"));
    AutoMenu = new QMenu(this);
    AutoMenu->setObjectName(QStringLiteral("AutoMenu"));
    AutoMenu->addAction(QStringLiteral("Подбор транспорта"), this, busy(2))->setObjectName(QStringLiteral("AutoBusyListBtn"));
    AutoMenu->addAction(QStringLiteral("Поиск транспорта"), this, search(2))->setObjectName(QStringLiteral("AutoSearchBtn"));
    DriverMenu = new QMenu(this);
    DriverMenu->setObjectName(QStringLiteral("DriverMenu"));
    DriverMenu->addAction(QStringLiteral("Подбор водителя"), this, busy(3))->setObjectName(QStringLiteral("DriverBusyListBtn"));
    DriverMenu->addAction(QStringLiteral("Поиск водителя"), this, search(3))->setObjectName(QStringLiteral("DriverSearchBtn"));
    const QList<QPair<QComboBox*, QMenu*>> combos = {{WorkerName, WorkerMenu}, {AutoCombo, AutoMenu}, {DriverCombo, DriverMenu}};
    for (const auto& [combo, menu] : combos) {
        combo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(combo, &QComboBox::customContextMenuRequested, this, [this, combo, menu](const QPoint& p) {
            if (!m_model || !WorkerName->isEnabled())
                return;
            WrkContractBtn->setVisible(ctx().caches().ContractType.size() > 1);
            WrkContractBtn->setEnabled(!m_model->record.WorkerName.isEmpty() && !m_model->locks.order && !m_model->locks.data);
            menu->popup(combo->mapToGlobal(p));
        });
    }
}

void TOrderForm::SearchWorker(int fieldType)
{
    if (!host() || !m_model || m_model->viewOnly() || !WorkerName->isEnabled())
        return;
    ctx().CheckConnection();
    // The performer found may carry a vehicle of another type.
    ALLTC->setChecked(true);
    TWorkerSearchForm::Opening o;
    o.baseName = QStringLiteral("WorkerSearchForm") + QString::number(Tag);
    if (fieldType == 1) {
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
    const WindowRef ref = Ref();
    AppContext* app = &ctx();
    o.deliver = [app, ref](const QString& worker, const QString& vehicle, const QString& driver) {
        app->exchange().Put(ref, 17, worker);
        app->exchange().Put(ref, 18, vehicle);
        app->exchange().Put(ref, 19, driver);
    };
    TWorkerSearchForm::Open(*host(), o);
}

void TOrderForm::OpenRouteBase(int routeType)
{
    const PickKind kind = kindOf(routeType);
    if (!kind.caption || !host() || !m_model)
        return;
    QLineEdit* field = kind.field ? this->*kind.field : nullptr;
    const OrderWindowModel& m = *m_model;
    // A locked or read-only order offers nothing to choose.
    if (m.viewOnly() || (field && !writable(field)))
        return;
    if (!field && (m.locks.order || m.locks.data))
        return;
    const bool client = routeType == 8;
    if (!field && (client ? m.record.ClientName : m.record.WorkerName).isEmpty())
        return;
    ctx().CheckConnection();

    TRouteBaseForm::Opening o;
    o.baseName = QStringLiteral("RouteBaseForm") + QString::number(Tag);
    o.caption = QString::fromUtf8(kind.caption);
    QPointer<TOrderForm> self(this);
    if (routeType <= 3) {
        o.past = routeType == 1 ? PastList::Loading : routeType == 2 ? PastList::Unloading : PastList::Cargo;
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
            if (!self || !self->m_model || !writable(field))
                return;
            field->setText(value);
            Q_EMIT field->textEdited(value);
            self->OKBtn->setFocus();
        };
    } else {
        o.deliverRow = [self, client](int row, const QString&) {
            if (!self || !self->m_model || row < 0)
                return;
            OrderRecord& r = self->m_model->record;
            (client ? r.CltContractType : r.WrkContractType) = row + 1;
            self->showContracts();
            self->OKBtn->setFocus();
        };
    }
    TRouteBaseForm::Open(*host(), o);
}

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
    p.wnd = Ref();
    p.day = m_model->record.Start.date();
    TWorkerListForm::OpenPicking(*host(), p);
}

}  // namespace kv

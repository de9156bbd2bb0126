// The subcontractor window's field menus: the performer, vehicle and driver
// picked from their pickers, or cleared.
#include "order/windows/OrderWorkerUnit.h"

#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "order/Subcontractors.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace kv {

namespace {

// Chooses the text in the list, adding it when the list lacks it; the
// list's change handler follows.
void choose(QComboBox* box, const QString& text)
{
    if (box->findText(text) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text));
}

}  // namespace

void TOrderWorkerForm::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TOrderWorkerForm::*f)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { ui::RunGuarded([this, f] { (this->*f)(); }); });
    };
    auto menu = [this](QComboBox* field, const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this, [field, m](const QPoint& at) {
            if (field->isEnabled())
                m->popup(field->mapToGlobal(at));
        });
        return m;
    };
    WorkerMenu = menu(WorkerName, "WorkerMenu");
    item(WorkerMenu, "RunSubSelectAnyWorkerBtn", QStringLiteral("Выбрать исполнителя"), &TOrderWorkerForm::SearchWorker);
    item(WorkerMenu, "RunSubWorkerManagerBtn", QStringLiteral("Справочник исполнителей"),
         &TOrderWorkerForm::RunSubWorkerManager);
    item(WorkerMenu, "SubWorkerClearBtn", QStringLiteral("Отменить"), &TOrderWorkerForm::ClearWorker);
    AutoMenu = menu(AutoCombo, "AutoMenu");
    item(AutoMenu, "SelectAnySubTransportBtn", QStringLiteral("Выбрать транспорт"), &TOrderWorkerForm::SelectTransport);
    item(AutoMenu, "SubTransportClearBtn", QStringLiteral("Отменить"), &TOrderWorkerForm::ClearTransport);
    DriverMenu = menu(DriverCombo, "DriverMenu");
    item(DriverMenu, "SelectAnySubDriverBtn", QStringLiteral("Выбрать водителя"), &TOrderWorkerForm::SelectDriver);
    item(DriverMenu, "SubDriverClearBtn", QStringLiteral("Отменить"), &TOrderWorkerForm::ClearDriver);
}

void TOrderWorkerForm::RunSubWorkerManager()
{
    TWorkerManagerForm::Open(*host(), Ref(), 32);
}

void TOrderWorkerForm::FormActivate()
{
    // A performer made from the performer list, or one deleted there.
    const QString taken = ctx().exchange().Take(Ref(), 32);
    if (taken.isEmpty())
        return;
    const QString current = WorkerName->currentText();
    const QString name = taken == u"_delete_" ? current : taken;
    setPerformers(SubcontractorStore(ctx()).Performers(), name);
    if (taken != u"_delete_" || WorkerName->currentText() != current) {
        for (QComboBox* box : {AutoCombo, DriverCombo}) {
            QSignalBlocker b(box);
            box->clear();
            box->setToolTip(QString());
        }
        WorkerNameChange();
    }
    OKBtn->setFocus();
}

void TOrderWorkerForm::setPerformers(const QStringList& names, const QString& current)
{
    QSignalBlocker b(WorkerName);
    WorkerName->clear();
    WorkerName->addItem(QString());
    WorkerName->addItems(names);
    WorkerName->setCurrentIndex(std::max(0, WorkerName->findText(current)));
}

void TOrderWorkerForm::SelectTransport()
{
    ctx().CheckConnection();
    QPointer<TOrderWorkerForm> self(this);
    TSelectTransportForm::Open(*host(), QStringLiteral("SelectSubTransportForm"), Ref(), 33,
                               [self](int, const QString& text) {
                                   if (!self)
                                       return;
                                   choose(self->AutoCombo, text);
                                   self->OKBtn->setFocus();
                               });
}

void TOrderWorkerForm::SelectDriver()
{
    ctx().CheckConnection();
    QPointer<TOrderWorkerForm> self(this);
    TSelectDriverForm::OpenRequest r;
    r.baseName = QStringLiteral("SelectSubDriverForm");
    r.wnd = Ref();
    r.prm = 34;
    r.deliver = [self](int id) {
        if (!self)
            return;
        db::Query q(self->ctx().db(), QStringLiteral("select Водитель from Водители where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        if (q.eof())
            return;
        choose(self->DriverCombo, q.str(QStringLiteral("Водитель")));
        self->OKBtn->setFocus();
    };
    TSelectDriverForm::Open(*host(), r);
}

void TOrderWorkerForm::ClearWorker()
{
    ctx().CheckConnection();
    for (QComboBox* box : {AutoCombo, DriverCombo}) {
        QSignalBlocker b(box);
        box->clear();
        box->setToolTip(QString());
    }
    WorkerName->setToolTip(QString());
    {
        QSignalBlocker b(WorkerName);
        WorkerName->setCurrentIndex(WorkerName->findText(QString()));
    }
    WorkerNameChange();
}

void TOrderWorkerForm::ClearTransport()
{
    ctx().CheckConnection();
    for (QComboBox* box : {AutoCombo, DriverCombo}) {
        QSignalBlocker b(box);
        box->clear();
        box->setToolTip(QString());
    }
    // The performer's vehicles again (a single one is chosen at once).
    WorkerNameChange();
}

void TOrderWorkerForm::ClearDriver()
{
    ctx().CheckConnection();
    {
        QSignalBlocker b(DriverCombo);
        DriverCombo->clear();
        DriverCombo->setToolTip(QString());
    }
    // The vehicle's drivers again (a single one is chosen at once).
    AutoComboChange();
}

}  // namespace kv

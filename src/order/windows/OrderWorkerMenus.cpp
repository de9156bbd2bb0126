// The subcontractor window's menus of the performer, the vehicle and the
// driver: the pickers and the performer list (their choices come back
// through the window's slots 32, 33 and 34) and "Отменить".
#include "order/windows/OrderWorkerUnit.h"

#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

namespace kv {

namespace {

// Selects the text, adding it when the list lacks it.
void addAndSelect(QComboBox* box, const QString& text)
{
    // findText compares exactly and with case by default, so a text differing only in case counts
    // as missing and gets an entry of its own.
    if (box->findText(text) < 0)
        box->addItem(text);
    // This emits currentIndexChanged only when the index really moves. TakeSlots therefore blocks
    // the signal and calls the change handler itself.
    box->setCurrentIndex(box->findText(text));
}

// Leaves the list's empty first entry chosen, without running its handler.
void empty(QComboBox* box)
{
    // Without the block the box's change handler would load lists and move the focus while its
    // entries are being rearranged.
    QSignalBlocker b(box);
    // A blank entry is inserted only where the first one has a text, so repeated calls do not pile
    // up blanks.
    if (box->count() == 0 || !box->itemText(0).isEmpty())
        box->insertItem(0, QString());
    box->setCurrentIndex(0);
    box->setToolTip({});
}

}  // namespace

// The constructor calls this once the three boxes and their links exist, because both are wired to
// the menus here.
void TOrderWorkerForm::buildMenus()
{
    WorkerMenu = new QMenu(this);
    WorkerMenu->setObjectName(QStringLiteral("WorkerMenu"));
    WorkerMenu->addAction(QStringLiteral("Выбрать исполнителя"), this, ui::Guard(this, &TOrderWorkerForm::SearchWorker));
    WorkerMenu->addAction(QStringLiteral("Справочник исполнителей"), this, ui::Guard(this, &TOrderWorkerForm::OpenWorkerList));
    WorkerMenu->addAction(QStringLiteral("Отменить"), this, ui::Guard(this, &TOrderWorkerForm::ClearWorker));
    AutoMenu = new QMenu(this);
    AutoMenu->setObjectName(QStringLiteral("AutoMenu"));
    AutoMenu->addAction(QStringLiteral("Выбрать транспорт"), this, ui::Guard(this, &TOrderWorkerForm::SelectTransport));
    AutoMenu->addAction(QStringLiteral("Отменить"), this, ui::Guard(this, &TOrderWorkerForm::ClearTransport));
    DriverMenu = new QMenu(this);
    DriverMenu->setObjectName(QStringLiteral("DriverMenu"));
    DriverMenu->addAction(QStringLiteral("Выбрать водителя"), this, ui::Guard(this, &TOrderWorkerForm::SelectDriver));
    DriverMenu->addAction(QStringLiteral("Отменить"), this, ui::Guard(this, &TOrderWorkerForm::ClearDriver));
    const QList<std::tuple<QComboBox*, ui::TLinkLabel*, QMenu*>> fields = {
        {WorkerName, OpenWorkerMenu, WorkerMenu}, {AutoCombo, OpenAutoMenu, AutoMenu}, {DriverCombo, OpenDriverMenu, DriverMenu}};
    for (const auto& [box, link, menu] : fields) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal gives the point in the box's own coordinates, while popup expects screen
        // coordinates.
        connect(box, &QComboBox::customContextMenuRequested, this, ui::Guard([box, menu](const QPoint& p) { menu->popup(box->mapToGlobal(p)); }));
        connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([link, menu] { menu->popup(link->mapToGlobal(QPoint(0, link->height()))); }));
    }
}

void TOrderWorkerForm::SelectTransport()
{
    if (!host())
        return;
    ctx().CheckConnection();
    // 33 is the slot TakeSlots reads for the vehicle; the two numbers must stay the same.
    TSelectTransportForm::Open(*host(), QStringLiteral("SelectSubTransportForm"), Ref(), 33);
}

void TOrderWorkerForm::SelectDriver()
{
    if (!host())
        return;
    ctx().CheckConnection();
    TSelectDriverForm::OpenRequest r;
    r.baseName = QStringLiteral("SelectSubDriverForm");
    r.wnd = Ref();
    r.prm = 34;
    TSelectDriverForm::Open(*host(), r);
}

void TOrderWorkerForm::OpenWorkerList()
{
    if (!host())
        return;
    ctx().CheckConnection();
    // Slot 32 can bring back either a performer's name or the mark "_delete_"; TakeSlots tells
    // them apart.
    TWorkerManagerForm::Open(*host(), Ref(), 32);
}

void TOrderWorkerForm::ClearWorker()
{
    empty(WorkerName);
    // Called by hand because empty() blocks the signal. With no performer it clears the hint and
    // leaves the vehicle and driver lists with just their blank entry.
    WorkerNameChange();
    // Comes last, since WorkerNameChange has just moved the focus to the vehicle.
    WorkerName->setFocus();
}

// The vehicle (and the driver) stay empty: running the performer's change
// here would choose a performer's only vehicle again at once.
void TOrderWorkerForm::ClearTransport()
{
    // Only the choice is dropped: the performer's vehicles stay listed, so another can be picked.
    empty(AutoCombo);
    {
        QSignalBlocker b(DriverCombo);
        // The drivers listed belong to the vehicle just dropped, so the list goes too, down to its
        // blank entry.
        DriverCombo->clear();
        DriverCombo->addItem(QString());
        DriverCombo->setToolTip({});
    }
    AutoCombo->setFocus();
}

void TOrderWorkerForm::ClearDriver()
{
    empty(DriverCombo);
    DriverCombo->setFocus();
}

void TOrderWorkerForm::FormActivate()
{
    TChildForm::FormActivate();
    // The pickers are windows of their own, so their choices are collected when this window
    // becomes active again.
    ui::RunGuarded([this] { TakeSlots(); });
}

// The order of the slots matters: a performer resets the vehicle and the driver, and a vehicle
// resets the driver. Taking 32, 33 and 34 in turn lets choices that wait together all survive.
void TOrderWorkerForm::TakeSlots()
{
    ParamExchangeStore& x = ctx().exchange();
    const QString worker = x.Take(Ref(), 32);
    if (!worker.isEmpty()) {
        const QString current = WorkerName->currentText();
        {
            QSignalBlocker b(WorkerName);
            WorkerName->clear();
            WorkerName->addItem(QString());
            WorkerName->addItems(SubcontractorStore(ctx()).Performers());
            // A performer no longer listed gives -1, which max turns into 0, the blank entry.
            WorkerName->setCurrentIndex(std::max(0, WorkerName->findText(current)));
        }
        // "_delete_" is a mark and not a name: the list has been read afresh above, and nothing
        // new is chosen.
        if (worker != QStringLiteral("_delete_")) {
            empty(AutoCombo);
            empty(DriverCombo);
            const int at = WorkerName->findText(worker);
            {
                QSignalBlocker b(WorkerName);
                WorkerName->setCurrentIndex(std::max(0, at));
            }
            // Called directly with the signal blocked above, so that it runs exactly once, even
            // when the chosen performer was the current one already.
            WorkerNameChange();
            OKBtn->setFocus();
        }
    }
    const QString vehicle = x.Take(Ref(), 33);
    if (!vehicle.isEmpty()) {
        {
            QSignalBlocker b(AutoCombo);
            addAndSelect(AutoCombo, vehicle);
        }
        // Loads the vehicle's drivers and chooses a sole one. This has to precede slot 34, or it
        // would wipe the driver taken there.
        AutoComboChange();
        OKBtn->setFocus();
    }
    const QString driver = x.Take(Ref(), 34);
    if (!driver.isEmpty()) {
        {
            QSignalBlocker b(DriverCombo);
            addAndSelect(DriverCombo, driver);
        }
        DriverComboChange();
        OKBtn->setFocus();
    }
}

}  // namespace kv

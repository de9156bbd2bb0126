// The claim form's work: opening, the insurer's lists, the order's data,
// the stored claim, the checks, storing and sending.
#include "insurance/windows/InsuranceEditUnit.h"

#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "insurance/ClaimFlow.h"
#include "insurance/InsurerService.h"
#include "insurance/windows/InsuranceListUnit.h"
#include "insurance/windows/InsuranceSettingsUnit.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Clock.h"
#include "shell/UserMessages.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace kv {

using namespace insurance;

namespace {

const QString kFillError = QStringLiteral("Ошибка заполнения");
// The pickers' base names (the window's number follows) and their kind of
// hand-over: the choice comes straight back to this window.
const QString kTransportPicker = QStringLiteral("SelectClaimTransportForm");
const QString kDriverPicker = QStringLiteral("SelectClaimDriverForm");
constexpr int kClaimPick = 49;

// A row outside the grid reads as empty text too, since item() gives null there. check() relies on
// this when it reads row 0 of a grid that may have no rows.
QString cellText(QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* it = g->item(r, c);
    return it ? it->text().trimmed() : QString();
}

// Cells beyond the grid's columns are dropped; missing ones stay without an item, which cellText
// reads as empty. The grid owns the items put into it.
void appendRow(QTableWidget* g, const QStringList& cells)
{
    const int r = g->rowCount();
    g->insertRow(r);
    for (int c = 0; c < cells.size() && c < g->columnCount(); ++c)
        g->setItem(r, c, new QTableWidgetItem(cells[c]));
    g->resizeColumnsToContents();
}

// The vehicles and the drivers show their grid only while it has rows.
void showWhileRows(QTableWidget* g)
{
    g->setVisible(g->rowCount() > 0);
}

// Returns false so that a check can show its message and end in one statement. The text is HTML,
// so plain data put into it must be escaped first.
bool fail(AppContext& ctx, const QString& html)
{
    ctx.messages().ShowInformation(kFillError, html);
    return false;
}

}  // namespace

// The firm is chosen in the prepare step because LoadData, in the load step, reads the pin and the
// contracts of the firm then selected. The prepare step borrows the arguments by reference and so
// has to run before this call returns.
TInsuranceEditForm* TInsuranceEditForm::OpenNew(TChildWindowHost& host, const QString& firm, QWidget* owner)
{
    return OpenChildWindow<TInsuranceEditForm>(host, {.name = QStringLiteral("InsuranceEditForm")},
                                               {.prepare =
                                                    [&](TInsuranceEditForm& w) {
                                                        w.OwnerForm = owner;
                                                        const int i = w.Firm->findText(firm);
                                                        if (i >= 0)
                                                            w.Firm->setCurrentIndex(i);
                                                    },
                                                .load =
                                                    [](TInsuranceEditForm& w) {
                                                        w.LoadData();
                                                        // m_opening stays set through the whole load and is
                                                        // cleared as its last step.
                                                        w.m_opening = false;
                                                    }});
}

// Opens a stored claim under the base name its caller gives. With an order number the window's
// caption and its button get different texts, the button's being the shorter; without one both are
// the same.
TInsuranceEditForm* TInsuranceEditForm::OpenStored(TChildWindowHost& host, int id, const QString& orderNumber,
                                                   QWidget* owner, const QString& baseName)
{
    const QString caption = orderNumber.isEmpty()
                                ? QStringLiteral("Просмотр страхования груза")
                                : QStringLiteral("Просмотр страхования груза по заказу — ") + orderNumber;
    const QString button = orderNumber.isEmpty() ? QStringLiteral("Просмотр страхования груза")
                                                 : QStringLiteral("Просмотр страхования по заказу — ") + orderNumber;
    return OpenChildWindow<TInsuranceEditForm>(host, {.name = baseName, .buttonCaption = button},
                                               {.prepare =
                                                    [&](TInsuranceEditForm& w) {
                                                        w.OwnerForm = owner;
                                                        w.setWindowTitle(caption);
                                                        // The ID must be set before the load step, since
                                                        // LoadPolicy finds the claim by it.
                                                        w.ID = id;
                                                        // OKBtnClick sets the same value after storing: 1
                                                        // goes with a claim that is in the table.
                                                        w.OkTag = 1;
                                                    },
                                                .load =
                                                    [](TInsuranceEditForm& w) {
                                                        w.LoadPolicy();
                                                        w.m_opening = false;
                                                    }});
}

TInsuranceEditForm* TInsuranceEditForm::OpenForOrder(TChildWindowHost& host, int orderId, const QString& firm,
                                                     const QString& orderNumber)
{
    return OpenChildWindow<TInsuranceEditForm>(
        host, {.name = QStringLiteral("SovComInsuranceForm"), .buttonCaption = QStringLiteral("Страхование по заказу — ") + orderNumber},
        {.prepare =
             [&](TInsuranceEditForm& w) {
                 w.setWindowTitle(QStringLiteral("Оформление страхования груза по заказу — ") + orderNumber);
                 const int i = w.Firm->findText(firm);
                 // An order's firm the list does not offer leaves the
                 // insuring firm to the user, never another firm unawares.
                 if (i >= 0 || !firm.isEmpty())
                     w.Firm->setCurrentIndex(i);
                 // The order fills the form before LoadData runs. That is possible because
                 // LoadData clears only the contract, product, currency and risks, and LoadOrder
                 // touches none of these.
                 w.LoadOrder(orderId);
             },
         .load =
             [](TInsuranceEditForm& w) {
                 w.LoadData();
                 w.m_opening = false;
             }});
}

QString TInsuranceEditForm::CurPin() const
{
    return m_lists->pin;
}

// Starts the insurer's side of the form afresh for the selected firm: everything that hangs on a
// contract is emptied, then the firm's pin and contracts are read. Without a pin the contract list
// stays empty, and check() then refuses the claim at its first test.
void TInsuranceEditForm::LoadData()
{
    Contract->clear();
    Product->clear();
    Currency->clear();
    Risks->setRowCount(0);
    Risks->hide();
    m_lists->contracts.clear();
    InsurerService s(ctx());
    const bool has = s.LoadPin(Firm->currentText());
    // Kept in m_lists because each later step makes its own InsurerService and has to be given the
    // pin again.
    m_lists->pin = s.Pin;
    m_lists->autoAccept = s.AutoAccept;
    if (!has)
        return;
    m_lists->contracts = s.Contracts();
    // The first item added to an empty combo box becomes current by itself. With signals on, that
    // would pass for the user's choice of a contract; the index is put back to -1 before the
    // signals return.
    const QSignalBlocker block(Contract);
    for (const insurance::Contract& c : std::as_const(m_lists->contracts))
        Contract->addItem(c.Title(), c.id);
    Contract->setCurrentIndex(-1);
}

// Fills the form from an order, for a claim not stored yet. What the order knows is locked or
// shown; what it leaves empty is open for typing, and m_back remembers which of these texts
// StorePolicy has to write back.
void TInsuranceEditForm::LoadOrder(int orderId)
{
    Order_ID = orderId;
    ClientMailBtn->show();
    const OrderPrefill f = LoadOrderPrefill(ctx(), orderId);
    // The waybill is taken apart from f.found, so a waybill number is shown even when the rest of
    // the order's data is not there.
    if (!f.WaybillNumber.isEmpty()) {
        WaybillNumber->setText(f.WaybillNumber);
        if (f.WaybillDate.isValid())
            WaybillDate->setDate(f.WaybillDate);
        else
            NoWaybillDate->setChecked(true);
    }
    if (f.found) {
        Client_ID = f.Client_ID;
        CargoName->setText(f.CargoName);
        CargoCost->setValue(f.CargoCost);
        StartDate->setDate(f.Start);
        EndDate->setDate(f.End);
        // The order's points and parties may be longer than a user types:
        // they are taken whole (and go back into the order whole).
        ui::SetStoredText(DeparturePoint, f.Loading);
        ui::SetStoredText(ArrivalPoint, f.Unloading);
        Forwarder->setText(f.Forwarder);
        for (const Vehicle& v : f.Vehicles)
            InsertTransport(v);
        for (const Driver& d : f.Drivers)
            InsertDriver(d);
        ui::SetStoredText(CargoSender, f.Sender);
        ui::SetStoredText(CargoReceiver, f.Receiver);
    }
    // The dates of an order's claim are the order's own and are not changed here; LoadPolicy locks
    // them again for a stored claim.
    StartDate->setEnabled(false);
    EndDate->setEnabled(false);
    // A point or party the order leaves empty is typed here and goes back
    // into the order.
    m_back.loading = DeparturePoint->text().isEmpty();
    // These flags must be read after the texts are filled in. An order with a sender but no
    // receiver gives sender false and its field locked, receiver true and its field open.
    m_back.unloading = ArrivalPoint->text().isEmpty();
    m_back.sender = CargoSender->text().isEmpty();
    m_back.receiver = CargoReceiver->text().isEmpty();
    DeparturePoint->setEnabled(m_back.loading);
    ArrivalPoint->setEnabled(m_back.unloading);
    CargoSender->setEnabled(m_back.sender);
    CargoReceiver->setEnabled(m_back.receiver);
}

// Shows the stored claim of ID in one of two ways. An editable claim gets the insurer's current
// lists, in which the stored names are looked up again; any other claim shows the stored names
// alone, without asking the insurer, and is then locked. Fields common to both are filled after
// the split.
void TInsuranceEditForm::LoadPolicy()
{
    QString firmName;
    const std::optional<Policy> p = insurance::LoadPolicy(ctx(), ID, &firmName);
    if (!p)
        return;
    // Set before anything else is filled, because applyKinds, called further down, enables fields
    // according to it.
    m_readOnly = !Editable(p->StatusName);
    Order_ID = p->Order_ID;
    Client_ID = p->Client_ID;
    Status->setText(p->StatusName);
    {
        // Signals are held back so that showing the claim's firm does not count as the user
        // changing it. A firm missing from the list is added, so the claim never appears under
        // another one.
        const QSignalBlocker block(Firm);
        const int i = Firm->findText(firmName);
        if (i >= 0)
            Firm->setCurrentIndex(i);
        else
            Firm->addItem(firmName), Firm->setCurrentIndex(Firm->count() - 1);
    }
    if (!m_readOnly) {
        // Needs the firm selected above, and must come before the contract is looked up, because
        // it rebuilds that list.
        LoadData();
        const int i = Contract->findText(p->Contract);
        // Signals stay on here on purpose: LoadData has just emptied the risks, and the loop below
        // can tick only rows that the change of contract brought in through ContractChange.
        Contract->setCurrentIndex(i);  // -1 when the insurer offers it no more
        for (int r = 0; r < Risks->rowCount(); ++r) {
            // Risks are matched by name, since the stored claim keeps names and no ids. Rows
            // already ticked as required stay ticked, for nothing is unticked here.
            if (p->RiskNames.contains(cellText(Risks, r, 1)))
                Risks->item(r, 0)->setCheckState(Qt::Checked);
        }
    } else {
        // Without the block, adding the stored contract would count as a choice, and
        // ContractChange would ask the insurer and replace the stored product and risks.
        const QSignalBlocker block(Contract);
        Contract->clear();
        Contract->addItem(p->Contract);
        Product->clear();
        Product->addItem(p->Product);
        Currency->clear();
        Currency->addItem(p->CargoCurrency);
        // Called by hand because the contract's signals are blocked.
        applyKinds();
        Risks->setRowCount(0);
        for (const QString& name : p->RiskNames) {
            const int r = Risks->rowCount();
            Risks->insertRow(r);
            auto* tick = new QTableWidgetItem;
            tick->setCheckState(Qt::Checked);
            Risks->setItem(r, 0, tick);
            Risks->setItem(r, 1, new QTableWidgetItem(name));
        }
        Risks->setVisible(Risks->rowCount() > 0);
    }
    // Done after both branches, since the change of contract preselects a product or currency of
    // its own. A stored name that is no longer offered gives -1, an empty selection.
    Product->setCurrentIndex(Product->findText(p->Product));
    Currency->setCurrentIndex(Currency->findText(p->CargoCurrency));
    OneHundredTen->setChecked(p->OneHundredTen);
    AddInfo->setPlainText(p->AddInfo);
    CargoName->setText(p->CargoName);
    CargoCost->setValue(p->CargoCost);
    StartDate->setDate(p->StartDate);
    EndDate->setDate(p->EndDate);
    ui::SetStoredText(CargoSender, p->CargoSender);
    ui::SetStoredText(CargoReceiver, p->CargoReceiver);
    ui::SetStoredText(DeparturePoint, p->CargoDeparturePoint);
    ui::SetStoredText(ArrivalPoint, p->CargoArrivalPoint);
    // Rows go in exactly as stored, without the CleanNumber that InsertTransport applies; the
    // grids are shown or hidden once, after the last row.
    for (const Vehicle& v : p->Transport)
        appendRow(Transport, {v.brand, v.number, v.trailer});
    for (const Driver& d : p->Drivers)
        appendRow(Drivers, {d.family, d.name, d.surname, d.birthDate, d.docSeria, d.docNumber, d.giveoutDate, d.giveoutWho});
    showWhileRows(Transport);
    showWhileRows(Drivers);
    WaybillNumber->setText(p->WaybillNumber);
    if (p->WaybillDate.isValid()) {
        WaybillDate->setDate(p->WaybillDate);
        NoWaybillDate->setChecked(false);
    } else {
        NoWaybillDate->setChecked(true);
    }
    if (!p->Mixed_Auto.isEmpty()) {
        // The order must match the one policy() writes. "10010" has its ones at places 0 and 3 and
        // so ticks KindAuto and KindSea; a text that is too short leaves the remaining kinds
        // unticked.
        QCheckBox* kinds[] = {KindAuto, KindTrain, KindAir, KindSea, KindCourier};
        for (int i = 0; i < 5; ++i)
            kinds[i]->setChecked(p->Mixed_Auto.mid(i, 1) == u"1");
    }
    ContainerNumber->setText(p->ContainerNumber);
    Forwarder->setText(p->CargoForwarder);
    ShipName->setText(p->ShipName);
    ShipYear->setText(p->ShipYear);
    OperatorName->setText(p->TransOperName);
    TransDocNumber->setText(p->TransDocNumber);
    if (p->TransDoctDate.isValid())
        TransDocDate->setDate(p->TransDoctDate);
    // addRecipient also ticks SendCopy. That restores the stored choice, because policy() stores
    // addresses only while SendCopy is ticked.
    for (const QString& e : p->EmailPolicyList)
        addRecipient(e);
    if (!m_readOnly) {
        StartDate->setEnabled(false);
        EndDate->setEnabled(false);
        // A stored claim writes all four texts back into its order, whether the order had them or
        // not. OKBtnClick passes these flags on only when there is an order.
        m_back = {true, true, true, true};
        return;
    }
    setReadOnly();
    // The policy page and the PDF button belong to confirmed claims only. This comes after
    // setReadOnly, which leaves both of them alone.
    if (p->StatusName == kConfirmed) {
        PdfBtn->show();
        Pages->addTab(PolicyPage, QStringLiteral("Полис"));
        Pages->setCurrentWidget(PolicyPage);
        PolicyNumber->setText(p->ClaimNumber);
        PolicyConditions->setPlainText(p->ClaimAddInfo);
        PolicyDate->setText(p->CreationDate.date().toString(QStringLiteral("dd.MM.yyyy")));
        PolicyRisks->setPlainText(p->RiskNames.join(u'\n'));
        PolicySum->setText(p->InsuranceSum);
        PolicyPremium->setText(p->InsurancePremium);
        PolicyRate->setText(p->RiskRate);
        PolicyFranchise->setText(p->Franchise);
    }
}

// Locks the form for good: nothing here unlocks it again. LoadPolicy uses it for claims past
// editing, OKBtnClick for a claim the insurer has accepted while the sending did not finish. An
// input added to the form must be added to this list as well, or it stays open in a locked claim.
void TInsuranceEditForm::setReadOnly()
{
    m_readOnly = true;
    SendBtn->hide();
    OKBtn->hide();
    TransportMoreBtn->hide();
    DriversMoreBtn->hide();
    ClientMailBtn->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{
             Firm, Contract, Product, Currency, CargoCost, CargoName, OneHundredTen, AddInfo, Risks, CargoSender,
             CargoReceiver, DeparturePoint, ArrivalPoint, StartDate, EndDate, Transport, Drivers, ContainerNumber,
             KindAuto, KindAir, KindTrain, KindSea, KindCourier, ShipName, ShipYear, OperatorName, TransDocNumber,
             TransDocDate, WaybillNumber, WaybillDate, NoWaybillDate, Forwarder, Recipients, AddRecipientBtn,
             EditRecipientBtn, DelRecipientBtn, SendCopy})
        w->setEnabled(false);
}

// Decides from words in the contract's name which fields can be typed in. A contract with only
// "Смешанный" opens the five kinds and closes Forwarder; one with only "Автомобильный" does the
// reverse. Ship fields also need KindSea ticked, operator and document fields KindCourier. It only
// enables or disables: ticks and texts already there stay.
void TInsuranceEditForm::applyKinds()
{
    const QString c = Contract->currentText();
    const bool mixed = c.contains(QStringLiteral("Смешанный"));
    const bool road = c.contains(QStringLiteral("Автомобильный"));
    const bool editable = !m_readOnly;
    for (QCheckBox* k : {KindAuto, KindAir, KindTrain, KindSea, KindCourier})
        k->setEnabled(editable && mixed);
    Forwarder->setEnabled(editable && (road || !mixed));
    ShipName->setEnabled(editable && KindSea->isChecked() && mixed);
    ShipYear->setEnabled(editable && KindSea->isChecked() && mixed);
    OperatorName->setEnabled(editable && KindCourier->isChecked() && mixed);
    TransDocNumber->setEnabled(editable && KindCourier->isChecked() && mixed);
    TransDocDate->setEnabled(editable && KindCourier->isChecked() && mixed);
}

// Reads from the insurer what the chosen contract offers and rebuilds the product, currency and
// risk lists from it. An index of -1, as left by clearing the list, ends it at once.
void TInsuranceEditForm::ContractChange()
{
    if (Contract->currentIndex() < 0 || Contract->currentText().isEmpty())
        return;
    applyKinds();
    const QString c = Contract->currentText();
    if (!c.contains(QStringLiteral("Смешанный")) && !c.contains(QStringLiteral("Автомобильный"))) {
        {
            // Blocked so that taking the choice back is not handled as another change of contract.
            const QSignalBlocker block(Contract);
            Contract->setCurrentIndex(-1);
        }
        Product->clear();
        Currency->clear();
        Risks->setRowCount(0);
        Risks->hide();
        fail(ctx(), QStringLiteral("Данный тип договора <b>недоступен</b> для создания анкеты."));
        return;
    }
    const QString id = Contract->currentData().toString();
    InsurerService s(ctx());
    s.Pin = m_lists->pin;
    // No answer at all counts the same as a refusal: the option is disabled, and claim() will
    // report it as not enabled.
    const std::optional<bool> ten = s.OneHundredTen(id);
    m_lists->oneHundredTenEnabled = ten && *ten;
    OneHundredTen->setEnabled(m_lists->oneHundredTenEnabled);
    const QList<NamedId> products = s.Products(id);
    if (!products.isEmpty()) {
        Product->clear();
        for (const NamedId& p : products)
            Product->addItem(p.name, p.id);
        // A single product is chosen for the user. With two or more the selection stays empty, and
        // check() refuses the claim until one is picked; of the currencies, by contrast, the first
        // is always preset.
        Product->setCurrentIndex(products.size() == 1 ? 0 : -1);
    }
    const QList<NamedId> currencies = s.Currencies(id);
    if (!currencies.isEmpty()) {
        Currency->clear();
        for (const NamedId& p : currencies)
            Currency->addItem(p.name, p.id);
        Currency->setCurrentIndex(0);
    }
    Risks->setRowCount(0);
    for (const NamedId& r : s.Risks(id)) {
        const int row = Risks->rowCount();
        Risks->insertRow(row);
        auto* tick = new QTableWidgetItem;
        // The risk's id travels in the tick cell and its name in the next one: claim() sends the
        // ids, policy() stores the names.
        tick->setData(Qt::UserRole, r.id);
        // Leaving out the editable flag keeps the user from typing into the cell while the tick
        // can still be clicked.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(r.required ? Qt::Checked : Qt::Unchecked);
        auto* name = new QTableWidgetItem(r.name);
        name->setFlags(Qt::ItemIsEnabled);
        if (r.required) {
            QFont f = name->font();
            f.setBold(true);
            name->setFont(f);
        }
        Risks->setItem(row, 0, tick);
        Risks->setItem(row, 1, name);
    }
    Risks->resizeColumnToContents(0);
    Risks->setVisible(Risks->rowCount() > 0);
}

// Both plate numbers are cleaned on the way in; claim() cleans them once more, because the grid's
// text may have changed since.
void TInsuranceEditForm::InsertTransport(const Vehicle& v)
{
    appendRow(Transport, {v.brand, CleanNumber(v.number), CleanNumber(v.trailer)});
    showWhileRows(Transport);
}

void TInsuranceEditForm::InsertDriver(const Driver& d)
{
    appendRow(Drivers, {d.family, d.name, d.surname, d.birthDate, d.docSeria, d.docNumber, d.giveoutDate, d.giveoutWho});
    showWhileRows(Drivers);
}

// When VehicleRow has no row for the vehicle, nothing is added and the grid stays as it was.
void TInsuranceEditForm::InsertTransport(int autoId, int trailerId)
{
    if (const std::optional<Vehicle> v = VehicleRow(ctx(), autoId, trailerId))
        InsertTransport(*v);
}

void TInsuranceEditForm::InsertDriver(int driverId)
{
    if (const std::optional<Driver> d = DriverRow(ctx(), driverId))
        InsertDriver(*d);
}

void TInsuranceEditForm::AddTransport()
{
    if (!host() || m_readOnly)
        return;
    // The window's Tag makes the name differ between claim windows, so each gets a picker of its
    // own. The name is listed once in DependentWindows, however often the picker is opened.
    const QString base = kTransportPicker + QString::number(Tag);
    if (!DependentWindows.contains(base))
        DependentWindows << base;
    // The picker may still deliver after this window is gone. The QPointer is then null and the
    // choice is dropped instead of reaching a deleted form.
    QPointer<TInsuranceEditForm> self(this);
    TSelectTransportForm::Open(*host(), base, Ref(), kClaimPick,
                               [self](int id, const QString&) {
                                   // The picker hands over a vehicle alone, hence 0 for the
                                   // trailer.
                                   if (self)
                                       self->InsertTransport(id, 0);
                               });
}

void TInsuranceEditForm::AddDriver()
{
    if (!host() || m_readOnly)
        return;
    // Guarded like the vehicle picker: a driver chosen after this window has closed is dropped.
    QPointer<TInsuranceEditForm> self(this);
    TSelectDriverForm::OpenRequest r;
    r.baseName = kDriverPicker + QString::number(Tag);
    if (!DependentWindows.contains(r.baseName))
        DependentWindows << r.baseName;
    r.wnd = Ref();
    r.prm = kClaimPick;
    r.deliver = [self](int id) {
        if (self)
            self->InsertDriver(id);
    };
    TSelectDriverForm::Open(*host(), r);
}

void TInsuranceEditForm::RemoveTransport()
{
    const int r = Transport->currentRow();
    if (r < 0)
        return;
    // The user is asked only for a row with text in its first cell; a row without it goes at once.
    // Removing the last row hides the grid.
    if (!cellText(Transport, r, 0).isEmpty() &&
        !ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить транспортное средство</b>?")))
        return;
    Transport->removeRow(r);
    showWhileRows(Transport);
}

void TInsuranceEditForm::RemoveDriver()
{
    const int r = Drivers->currentRow();
    if (r < 0)
        return;
    // The family name decides whether to ask, as the brand does for a vehicle.
    if (!cellText(Drivers, r, 0).isEmpty() &&
        !ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить водителя</b>?")))
        return;
    Drivers->removeRow(r);
    showWhileRows(Drivers);
}

// Any address added turns SendCopy on, whether it was typed, taken from the client or loaded with
// a stored claim.
void TInsuranceEditForm::addRecipient(const QString& email)
{
    appendRow(Recipients, {email});
    SendCopy->setChecked(true);
}

void TInsuranceEditForm::AddRecipient()
{
    const std::optional<QString> e = AskEmail(QStringLiteral("Добавить получателя"), QString());
    if (!e)
        return;
    if (!e->contains(u'@') || !e->contains(u'.')) {
        fail(ctx(), QStringLiteral("<b>Некорректный адрес</b> электронной почты получателя."));
        return;
    }
    addRecipient(*e);
}

void TInsuranceEditForm::EditRecipient()
{
    const int r = Recipients->currentRow();
    if (r < 0)
        return;
    const std::optional<QString> e = AskEmail(QStringLiteral("Изменить получателя"), cellText(Recipients, r, 0));
    if (!e)
        return;
    if (!e->contains(u'@') || !e->contains(u'.')) {
        fail(ctx(), QStringLiteral("<b>Некорректный адрес</b> электронной почты получателя."));
        return;
    }
    // The address is replaced in its row, and unlike adding, this leaves the SendCopy tick as the
    // user set it.
    Recipients->item(r, 0)->setText(*e);
}

void TInsuranceEditForm::DeleteRecipient()
{
    const int r = Recipients->currentRow();
    if (r < 0)
        return;
    // SendCopy is not unticked with the last address; policy() therefore tests both the tick and
    // the list.
    if (ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                     QStringLiteral("Вы действительно хотите <b>удалить адрес</b> электронной почты получателя?")))
        Recipients->removeRow(r);
}

void TInsuranceEditForm::AddClientMail()
{
    // Client_ID comes from the order or from the stored claim.
    for (const QString& e : ClientEmails(ctx(), Client_ID))
        addRecipient(e);
}

// Goes through the requirements in turn, shows a message for the first one not met and returns
// false. OKBtnClick calls it before storing, so a claim that fails here is neither stored nor
// sent.
bool TInsuranceEditForm::check()
{
    AppContext& c = ctx();
    if (Contract->currentIndex() < 0 || Contract->currentText().isEmpty())
        return fail(c, QStringLiteral("Не выбран <b>договор</b>."));
    // A product is required only when the list has any to choose from.
    if (Product->count() > 0 && Product->currentIndex() < 0)
        return fail(c, QStringLiteral("Не выбран <b>продукт</b>."));
    if (CargoName->text().trimmed().isEmpty())
        return fail(c, QStringLiteral("Не указано <b>наименование груза</b>."));
    if (CargoCost->value() == Money())
        return fail(c, QStringLiteral("Не указана <b>сумма груза</b>."));
    if (Currency->currentIndex() < 0 || Currency->currentText().isEmpty())
        return fail(c, QStringLiteral("Не указана <b>валюта</b>."));
    if (CargoSender->text().trimmed().isEmpty())
        return fail(c, QStringLiteral("Не указан <b>грузоотправитель</b>."));
    if (DeparturePoint->text().trimmed().isEmpty())
        return fail(c, QStringLiteral("Не указан <b>пункт отправления</b>."));
    if (CargoReceiver->text().trimmed().isEmpty())
        return fail(c, QStringLiteral("Не указан <b>грузополучатель</b>."));
    if (ArrivalPoint->text().trimmed().isEmpty())
        return fail(c, QStringLiteral("Не указан <b>пункт назначения</b>."));
    // Built here so that road() and mixed() judge the contract just as they will when the claim is
    // sent.
    const Claim cl = claim();
    // Vehicle and driver are required for a road contract, or for a mixed one with KindAuto
    // ticked. Only the first row of each grid is looked at, and the messages stand in the order of
    // the grid's columns. The trailer, the third vehicle column, may be empty. An empty Drivers
    // grid gives the message about the family name.
    if (cl.road() || (cl.mixed() && KindAuto->isChecked())) {
        static const char* const vehicle[] = {"Не указана <b>марка транспорта</b>.", "Не указан <b>номер транспорта</b>."};
        static const char* const driver[] = {
            "Не указана <b>фамилия водителя</b>.", "Не указано <b>имя водителя</b>.",
            "Не указано <b>отчество водителя</b>.", "Не указана <b>дата рождения водителя</b>.",
            "Не указана <b>серия паспорта водителя</b>.", "Не указан <b>номер паспорта водителя</b>.",
            "Не указана <b>дата выдачи паспорта водителя</b>.", "Не указано <b>кем выдан паспорт водителя</b>."};
        for (int i = 0; i < 2; ++i) {
            if (cellText(Transport, 0, i).isEmpty())
                return fail(c, QString::fromUtf8(vehicle[i]));
        }
        for (int i = 0; i < 8; ++i) {
            if (cellText(Drivers, 0, i).isEmpty())
                return fail(c, QString::fromUtf8(driver[i]));
        }
    }
    if (cl.mixed() && WaybillNumber->text().trimmed().isEmpty())
        return fail(c, QStringLiteral("Не указан <b>№ транспортной накладной</b>."));
    // A mixed contract says nothing of how the cargo travels, so at least one of the five kinds
    // has to be ticked.
    if (cl.mixed() && !cl.byAuto && !cl.byTrain && !cl.byAir && !cl.bySea && !cl.byCourier)
        return fail(c, QStringLiteral("Не задан <b>тип перевозки</b>."));
    return true;
}

// Takes the form's present state in the insurer's terms, with ids where the lists carry them. It
// changes nothing and checks nothing, so check(), policy() and the sending can each call it
// afresh.
Claim TInsuranceEditForm::claim() const
{
    Claim c;
    c.contractId = Contract->currentData().toString();
    c.contractText = Contract->currentText();
    c.productId = Product->currentIndex() >= 0 ? Product->currentData().toString() : QString();
    c.currencyId = Currency->currentData().toString();
    c.startDate = StartDate->date();
    c.endDate = EndDate->date();
    c.cargoCost = CargoCost->value();
    c.additionalInfo = AddInfo->toPlainText();
    c.sendCopy = SendCopy->isChecked();
    for (int r = 0; r < Recipients->rowCount(); ++r) {
        if (!cellText(Recipients, r, 0).isEmpty())
            c.emails << cellText(Recipients, r, 0);
    }
    c.cargoName = CargoName->text().trimmed();
    // The tick counts only while the insurer offers the option for this contract, which
    // ContractChange found out.
    c.oneHundredTenEnabled = OneHundredTen->isEnabled() && m_lists->oneHundredTenEnabled;
    c.oneHundredTen = OneHundredTen->isChecked();
    c.containerNumber = ContainerNumber->text().trimmed();
    c.waybillNumber = WaybillNumber->text().trimmed();
    c.withoutWaybillDate = NoWaybillDate->isChecked();
    c.waybillDate = WaybillDate->date();
    c.sender = CargoSender->text().trimmed();
    c.receiver = CargoReceiver->text().trimmed();
    c.departurePoint = DeparturePoint->text().trimmed();
    c.arrivalPoint = ArrivalPoint->text().trimmed();
    c.forwarder = Forwarder->text().trimmed();
    c.byAuto = KindAuto->isChecked();
    c.byTrain = KindTrain->isChecked();
    c.byAir = KindAir->isChecked();
    c.bySea = KindSea->isChecked();
    c.byCourier = KindCourier->isChecked();
    c.shipName = ShipName->text().trimmed();
    c.shipYear = ShipYear->text().trimmed();
    c.operatorName = OperatorName->text().trimmed();
    c.transportDocNumber = TransDocNumber->text().trimmed();
    c.transportDocDate = TransDocDate->date();
    for (int r = 0; r < Transport->rowCount(); ++r) {
        // A brand or a number is enough to keep the row; a row with nothing but a trailer is left
        // out.
        if (!cellText(Transport, r, 0).isEmpty() || !cellText(Transport, r, 1).isEmpty())
            c.vehicles << Vehicle{cellText(Transport, r, 0), CleanNumber(cellText(Transport, r, 1)),
                                  CleanNumber(cellText(Transport, r, 2))};
    }
    for (int r = 0; r < Drivers->rowCount(); ++r) {
        // A row without a family name is skipped, whatever its other cells hold.
        if (cellText(Drivers, r, 0).isEmpty())
            continue;
        c.drivers << Driver{cellText(Drivers, r, 0), cellText(Drivers, r, 1), cellText(Drivers, r, 2),
                            cellText(Drivers, r, 3), cellText(Drivers, r, 4), cellText(Drivers, r, 5),
                            cellText(Drivers, r, 6), cellText(Drivers, r, 7)};
    }
    for (int r = 0; r < Risks->rowCount(); ++r) {
        if (Risks->item(r, 0) && Risks->item(r, 0)->checkState() == Qt::Checked)
            c.riskIds << Risks->item(r, 0)->data(Qt::UserRole).toString();
    }
    return c;
}

// Turns the form into the record to be stored, by way of claim(), but with the names of product,
// currency and risks in place of ids. Firm_ID is left at 0 for OKBtnClick to fill in, and the
// fields the insurer answers stay empty.
Policy TInsuranceEditForm::policy() const
{
    const Claim c = claim();
    Policy p;
    p.ID = ID;
    p.StatusName = Status->text();
    p.AddInfo = c.additionalInfo;
    for (int r = 0; r < Risks->rowCount(); ++r) {
        if (Risks->item(r, 0) && Risks->item(r, 0)->checkState() == Qt::Checked)
            p.RiskNames << cellText(Risks, r, 1);
    }
    p.Client_ID = Client_ID;
    p.Order_ID = Order_ID;
    p.Contract = c.contractText;
    p.Product = Product->currentText();
    p.OneHundredTen = c.oneHundredTen;
    p.CargoName = c.cargoName;
    p.CargoCost = c.cargoCost;
    p.CargoCurrency = Currency->currentText();
    p.StartDate = c.startDate;
    p.EndDate = c.endDate;
    p.CargoSender = c.sender;
    p.CargoDeparturePoint = c.departurePoint;
    p.CargoReceiver = c.receiver;
    p.CargoArrivalPoint = c.arrivalPoint;
    // Vehicles and drivers are stored for mixed and road contracts only; rows left over from
    // another contract are not.
    if (c.mixed() || c.road()) {
        p.Transport = c.vehicles;
        p.Drivers = c.drivers;
    }
    if (c.mixed()) {
        // One character a kind, in the order LoadPolicy reads them: KindAuto and KindSea ticked
        // give "10010". Any other contract leaves the text empty.
        for (bool k : {c.byAuto, c.byTrain, c.byAir, c.bySea, c.byCourier})
            p.Mixed_Auto += k ? u'1' : u'0';
    }
    p.WaybillNumber = c.waybillNumber;
    // Otherwise the date stays invalid, which LoadPolicy shows as a ticked NoWaybillDate.
    if (!c.withoutWaybillDate)
        p.WaybillDate = c.waybillDate;
    p.CargoForwarder = c.forwarder;
    p.ContainerNumber = c.containerNumber;
    p.ShipName = c.shipName;
    p.ShipYear = c.shipYear;
    p.TransOperName = c.operatorName;
    p.TransDocNumber = c.transportDocNumber;
    // The document's date is kept only together with its number and KindCourier, since the date
    // field always shows some date.
    if (c.byCourier && !c.transportDocNumber.isEmpty())
        p.TransDoctDate = c.transportDocDate;
    if (c.sendCopy && !c.emails.isEmpty())
        p.EmailPolicyList = c.emails;
    return p;
}

// Checks, stores and logs the claim, then sends it if asked to. Storing comes first, so a claim
// that could not be sent is still in the table and can be tried again from the same window.
void TInsuranceEditForm::OKBtnClick(bool send)
{
    if (m_readOnly || !check())
        return;
    Policy p = policy();
    p.Firm_ID = FirmIdByName(ctx(), Firm->currentText());
    // A refusal ends the work with its message, the window still open and nothing sent. A claim
    // without an order passes empty flags, so no order is written to.
    if (const Refusal r = StorePolicy(ctx(), p, Order_ID != 0 ? m_back : OrderWriteBack{})) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    // Taken over before anything else: with the ID known, storing again from this window updates
    // the same claim instead of inserting a second one.
    ID = p.ID;
    OkTag = 1;
    SaveToLog(ctx().db(), ctx().session(), windowTitle());
    // A claim that is only stored, or whose firm has no pin, ends here with the window left open.
    if (!send || m_lists->pin.isEmpty())
        return;
    InsurerService s(ctx());
    s.Pin = m_lists->pin;
    s.AutoAccept = m_lists->autoAccept;
    const SendOutcome out = SendStoredClaim(ctx(), s, ID, claim());
    // Three outcomes: not accepted leaves the form open for changes and another try; accepted but
    // not finished locks it; accepted and finished goes on to the journals and closes the window.
    if (!out.accepted || !out.finished) {
        if (out.accepted) {
            // The insurer holds the claim: it is neither changed nor sent
            // again from here.
            Status->setText(out.status);
            setReadOnly();
        }
        return;
    }
    Status->setText(out.status);
    bool journalOpen = false;
    if (host()) {
        for (TChildForm* w : host()->ChildWindows()) {
            if (auto* j = qobject_cast<TInsuranceListForm*>(w)) {
                journalOpen = true;
                // The claim has been sent by now, so each open journal is reloaded under its own
                // guard.
                ui::RunGuarded([j] { j->LoadLog(true); });
            }
        }
    }
    // An open journal already shows the new status; the message is for the user who has none open.
    if (!journalOpen)
        ctx().messages().ShowInformation(windowTitle(), QStringLiteral("<b>Анкета успешно отправлена</b>. Текущий статус:<br><br><b>") +
                                                            out.status.toHtmlEscaped() + QStringLiteral("</b>"));
    CloseWindow();
}

// The policy is fetched by a journal window. If the claim was opened from one, that journal does
// it; otherwise one is opened for the purpose, set to the claim's firm, loaded, used and closed
// again.
void TInsuranceEditForm::PdfBtnClick()
{
    if (ID == 0 || !host())
        return;
    if (auto* j = qobject_cast<TInsuranceListForm*>(OwnerForm.data())) {
        j->GetPrintPolicy(ID);
        return;
    }
    // A journal of its own, made only to fetch the policy.
    TInsuranceListForm* j = OpenChildWindow<TInsuranceListForm>(
        *host(), {.name = QStringLiteral("InsuranceListForm")}, {.prepare = [this](TInsuranceListForm& w) {
            w.GridTag = 1;
            const int i = w.CLT_Firm->findText(Firm->currentText());
            if (i >= 0)
                w.CLT_Firm->setCurrentIndex(i);
        }});
    if (!j)
        return;
    j->LoadLog(false);
    j->GetPrintPolicy(ID);
    // It opened no claim and no settings: closing it closes none of those
    // the user has open from the journals.
    j->DependentWindows.clear();
    j->CloseWindow();
}

void TInsuranceEditForm::OpenSettings()
{
    if (!host())
        return;
    // Disabled while the settings window is being opened, so that a second click cannot open it
    // twice.
    SettingsBtn->setEnabled(false);
    TInsuranceSettingsForm* w = TInsuranceSettingsForm::Open(*host(), this, [self = QPointer(this)] {
        // New settings may bring another pin, hence the reload. A locked claim is left alone,
        // because LoadData would clear the stored contract, product and risks it shows.
        if (self && !self->ReadOnly())
            self->LoadData();
    });
    if (w) {
        // The settings start at the firm of this claim; a firm they do not list leaves their own
        // selection.
        const int i = w->CLT_Firm->findText(Firm->currentText());
        if (i >= 0)
            w->CLT_Firm->setCurrentIndex(i);
    }
    SettingsBtn->setEnabled(true);
}

}  // namespace kv

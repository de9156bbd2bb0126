/*
 * Shows one transport expense as a card and stores it, either as a new record or over the one it
 * was opened from. Open fills the lists, copies the expense into the controls with Fill and then
 * sets ID and the mode: 0 for a new record, 1 for a stored one. Store reads the controls back
 * through Values, saves them and turns a new card into a stored one, so a second save goes to the
 * same record. The cost follows quantity and price through recompute, except while Fill is loading
 * a record. The documents button needs a record ID, so it stores a new card first.
 */
#include "expenses/windows/TransExpenseEditUnit.h"

#include "expenses/windows/TransportExpensesUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "order/windows/RouteBaseUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "platform/db/TextColumns.h"
#include "ui/WindowSize.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace kv {

namespace {

// The table whose column lengths limit the text fields below.
const QString kTable = QStringLiteral("ТрансРасход");

// Makes a named line edit; the column must belong to kTable, because its length there decides
// whether input is limited.
QLineEdit* textField(QWidget* owner, const char* name, const QString& column)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    // A memo column takes any length; a text column its own.
    if (db::TextColumnLength(kTable, column) > 0)
        ui::LimitToColumn(e, kTable, column);
    return e;
}

QDateEdit* dateField(QWidget* owner, const char* name)
{
    auto* d = new QDateEdit(owner);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// Places a field and its optional button in one form row, with the field taking the spare width.
// The wrapper has no parent until the form layout adopts it, and it then owns both widgets.
QWidget* withButton(QWidget* field, QPushButton* button)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(field, 1);
    if (button)
        l->addWidget(button);
    return w;
}

}  // namespace

TTransExpenseEditForm::TTransExpenseEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Создание расхода"));
    auto selectBtn = [this](const char* name) {
        auto* b = new QPushButton(QStringLiteral("Выбрать"), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    const ReferenceCaches& caches = ctx.caches();
    // Names and IDs are two lists paired by index; the ID becomes the item data that Fill searches
    // and Values reads.
    for (int i = 0; i < caches.Firms.FirmList.size(); ++i)
        CLT_Firm->addItem(caches.Firms.FirmList[i], caches.Firms.FirmListID.value(i).toInt());
    Seller = textField(this, "Seller", QStringLiteral("Поставщик"));
    SellerBtn = selectBtn("SellerBtn");
    SellerContact = textField(this, "SellerContact", QStringLiteral("Контакт"));
    ExpenceType = new QComboBox(this);
    ExpenceType->setObjectName(QStringLiteral("ExpenceType"));
    Title = textField(this, "Title", QStringLiteral("Наименование"));
    TitleBtn = selectBtn("TitleBtn");
    Comment = new QPlainTextEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    ui::RefuseIllFormedText(Comment);
    ExpenseDate = dateField(this, "ExpenseDate");
    Person = textField(this, "Person", QStringLiteral("Ответственный"));
    PersonBtn = selectBtn("PersonBtn");
    Description = textField(this, "Description", QStringLiteral("Примечание"));
    Storage = new QCheckBox(QStringLiteral("Склад"), this);
    Storage->setObjectName(QStringLiteral("Storage"));
    Machine = new QCheckBox(QStringLiteral("Транспорт"), this);
    Machine->setObjectName(QStringLiteral("Machine"));
    Transport = new QComboBox(this);
    Transport->setObjectName(QStringLiteral("Transport"));
    TransportBtn = selectBtn("TransportBtn");
    Count = new QSpinBox(this);
    Count->setObjectName(QStringLiteral("Count"));
    Count->setRange(0, 1000000);
    // Set before valueChanged is connected, so this default starts no calculation.
    Count->setValue(1);
    Price = new ui::TMoneyEdit(this);
    Price->setObjectName(QStringLiteral("Price"));
    Summ = new ui::TMoneyEdit(this);
    Summ->setObjectName(QStringLiteral("Summ"));
    PayType = new QComboBox(this);
    PayType->setObjectName(QStringLiteral("PayType"));
    PayType->addItems(caches.PAY_TYPE);
    PaymentLimit = new QCheckBox(QStringLiteral("Срок"), this);
    PaymentLimit->setObjectName(QStringLiteral("PaymentLimit"));
    PaymentLimitDate = dateField(this, "PaymentLimitDate");
    Payment = new QCheckBox(QStringLiteral("Оплачено"), this);
    Payment->setObjectName(QStringLiteral("Payment"));
    PayDate = dateField(this, "PayDate");
    Paid = new ui::TMoneyEdit(this);
    Paid->setObjectName(QStringLiteral("Paid"));
    // A refund or a credit from a supplier is an expense below zero: its
    // cost, its price and what was paid of it are typed with their minus.
    for (ui::TMoneyEdit* money : {Price, Summ, Paid})
        money->setNegativeAllowed(true);
    DocumentBtn = new QPushButton(QStringLiteral("Документы"), this);
    DocumentBtn->setObjectName(QStringLiteral("DocumentBtn"));

    auto* body = new QHBoxLayout;
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Фирма:"), CLT_Firm);
    left->addRow(QStringLiteral("Поставщик: <font color=\"#FF0000\">*</font>"), withButton(Seller, SellerBtn));
    left->addRow(QStringLiteral("Контактное лицо:"), SellerContact);
    left->addRow(QStringLiteral("Тип: <font color=\"#FF0000\">*</font>"), ExpenceType);
    left->addRow(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), withButton(Title, TitleBtn));
    left->addRow(QStringLiteral("Описание:"), Comment);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Дата расхода:"), ExpenseDate);
    right->addRow(QStringLiteral("Ответственное лицо:"), withButton(Person, PersonBtn));
    right->addRow(QStringLiteral("Примечание:"), Description);
    auto* place = new QHBoxLayout;
    place->addWidget(Storage);
    place->addWidget(Machine);
    place->addWidget(Transport, 1);
    place->addWidget(TransportBtn);
    right->addRow(place);
    auto* pay = new QGroupBox(QStringLiteral("Оплата:"), this);
    auto* payForm = new QFormLayout(pay);
    payForm->addRow(QStringLiteral("Кол-во:"), Count);
    payForm->addRow(QStringLiteral("Цена:"), Price);
    payForm->addRow(QStringLiteral("Стоимость:"), Summ);
    payForm->addRow(PayType);
    payForm->addRow(PaymentLimit, PaymentLimitDate);
    payForm->addRow(Payment, PayDate);
    payForm->addRow(QStringLiteral("Оплачено:"), Paid);
    right->addRow(pay);
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(body, 1);
    // The document button goes to the left end of the button row, and the stretch after it pushes
    // the buttons already there to the right.
    ButtonRow()->insertWidget(0, DocumentBtn);
    ButtonRow()->insertStretch(1, 1);
    col->addLayout(ButtonRow());

    const QDate today = ctx.clock().now().date();
    for (QDateEdit* d : {ExpenseDate, PaymentLimitDate, PayDate})
        d->setDate(today);
    SetPlace(true);
    // Both check boxes start unticked and toggled fires only on a change, so the first state of
    // the two date fields has to be set by hand.
    PaymentLimitDate->setVisible(false);
    PayDate->setVisible(false);

    connect(Storage, &QCheckBox::clicked, this, ui::Guard([this] { SetPlace(true); }));
    connect(Machine, &QCheckBox::clicked, this, ui::Guard([this] { SetPlace(false); }));
    // toggled also fires for setChecked, so the date fields appear when Fill loads a ticked mark
    // as well as when the user clicks.
    connect(PaymentLimit, &QCheckBox::toggled, PaymentLimitDate, &QWidget::setVisible);
    connect(Payment, &QCheckBox::toggled, PayDate, &QWidget::setVisible);
    // The user's tick fills the paid amount with the full cost. It listens to clicked, so the mark
    // loaded by Fill does not trigger the copy, and unticking leaves the amount as it is.
    connect(Payment, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (on)
            Paid->setValue(Summ->value());
    }));
    // valueChanged also fires when code sets the quantity, unlike textEdited of the price below;
    // this is why Fill has to hold recompute back.
    connect(Count, &QSpinBox::valueChanged, this, [this] { recompute(); });
    connect(Price, &QLineEdit::textEdited, this, ui::Guard([this] { recompute(); }));
    // activated comes from a choice by the user only, so filling the boxes in code does not move
    // the focus.
    for (QComboBox* box : {CLT_Firm, ExpenceType, Transport, PayType})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { CancelBtn->setFocus(); }));
    connect(SellerBtn, &QPushButton::clicked, this, ui::Guard([this] {
        pick(QStringLiteral("Выбор поставщика"), m_store.Suppliers(), [this](const QString& v) {
            // A picked supplier may carry its contact after a separator of three characters. For
            // "Альфа — склад" the separator is at 5, so left(5) gives "Альфа" and mid(8) gives
            // "склад". Without a separator the whole text is the supplier and the old contact is
            // cleared.
            const qsizetype at = v.indexOf(QStringLiteral(" — "));
            Seller->setText(at < 0 ? v : v.left(at));
            SellerContact->setText(at < 0 ? QString() : v.mid(at + 3));
        });
    }));
    connect(TitleBtn, &QPushButton::clicked, this, ui::Guard([this] {
        pick(QStringLiteral("Выбор наименования расхода"), m_store.Titles(), [this](const QString& v) { Title->setText(v); });
    }));
    connect(PersonBtn, &QPushButton::clicked, this, ui::Guard([this] {
        pick(QStringLiteral("Выбор ответственного лица"), m_store.Persons(), [this](const QString& v) { Person->setText(v); });
    }));
    connect(TransportBtn, &QPushButton::clicked, this, ui::Guard([this] {
        // The picker may answer after this card is destroyed; the QPointer then reads null and the
        // answer is ignored.
        QPointer<TTransExpenseEditForm> self(this);
        TSelectTransportForm::Open(*host(), QStringLiteral("SelectExpenseTransportForm"), Ref(), 3,
                                   [self](int id, const QString&) {
                                       // A vehicle the list does not offer (added since
                                       // it was filled) leaves none chosen, never the
                                       // one chosen before.
                                       if (self)
                                           self->Transport->setCurrentIndex(self->Transport->findData(id));
                                   });
    }));
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard([this] { DocumentBtnClick(); }));
    // The first name is shared by the supplier, title and person pickers, which all go through
    // pick; the last is the one DocumentBtnClick passes on.
    DependentWindows = {QStringLiteral("TransExpenseBaseForm"), QStringLiteral("SelectExpenseTransportForm"),
                        QStringLiteral("TransExpenseDocForm")};
    HelpPage = QStringLiteral("transportnye_raskhody.html");
    ui::SetDesignedSize(this, {760, 460});
}

TTransExpenseEditForm* TTransExpenseEditForm::Open(TChildWindowHost& host, const TransExpense& e, bool stored,
                                                   TTransportExpensesForm* owner)
{
    return OpenChildWindow<TTransExpenseEditForm>(
        host, {.name = QStringLiteral("TransExpenseEditForm")},
        {.prepare =
             [&](TTransExpenseEditForm& w) {
                 w.setWindowTitle(stored ? QStringLiteral("Редактирование расхода") : QStringLiteral("Создание расхода"));
                 w.OwnerForm = owner;
                 // LoadData must come before Fill: it empties the kind and vehicle boxes, and Fill
                 // then looks its IDs up in them.
                 w.LoadData();
                 w.Fill(e);
                 w.ID = stored ? e.ID : 0;
                 w.SetMode(stored ? 1 : 0);
             },
         .load = [stored](TTransExpenseEditForm& w) {
             if (stored)
                 w.OKBtn->setFocus();
             else
                 w.Seller->setFocus();
         }});
}

// Refills the kinds and the vehicles, which also drops entries that Fill added for an earlier
// record. Each box is reset to -1 because the first item added to an empty box becomes current.
void TTransExpenseEditForm::LoadData()
{
    ExpenceType->clear();
    for (const IdName& k : m_store.Kinds())
        ExpenceType->addItem(k.Name, k.ID);
    ExpenceType->setCurrentIndex(-1);
    Transport->clear();
    for (const IdName& v : m_store.Vehicles())
        Transport->addItem(v.Name, v.ID);
    Transport->setCurrentIndex(-1);
}

// Keeps exactly one of the two place boxes ticked and shows the vehicle controls only for Machine.
// A click that unticks the active box is undone here, since the handler passes a fixed value for
// each box.
void TTransExpenseEditForm::SetPlace(bool storage)
{
    Storage->setChecked(storage);
    Machine->setChecked(!storage);
    Transport->setVisible(!storage);
    TransportBtn->setVisible(!storage);
}

namespace {

// The place of a stored ID in the box; an entry the list no longer offers
// (a firm made inactive, an archived kind) stays on the row that holds it,
// added by its name. -1 when there is no such row.
int storedEntry(db::Database& db, QComboBox* box, int id, const QString& table, const QString& nameColumn)
{
    const int at = box->findData(id);
    // An ID of zero or less names no record, so it returns -1 without a query.
    if (at >= 0 || id <= 0)
        return at;
    // Table and column names cannot be bound as parameters and are placed in the text, so callers
    // must pass fixed names, as Fill does; the ID is bound.
    db::Query q(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(nameColumn, table));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return -1;
    // The new entry goes to the end: with four entries before, count becomes 5 and the returned
    // place is 4.
    box->addItem(q.str(nameColumn), id);
    return box->count() - 1;
}

}  // namespace

// Copies an expense into the controls. LoadData must have run, and the values go in through
// setters that also fire change signals, which is why the order of the cost fields matters.
void TTransExpenseEditForm::Fill(const TransExpense& e)
{
    const int firm = storedEntry(ctx().db(), CLT_Firm, e.FirmID, QStringLiteral("Фирмы"), QStringLiteral("Firm"));
    // A firm that cannot be found falls back to the first one in the list, or to no choice when
    // the list is empty; a kind that cannot be found is simply left unchosen.
    CLT_Firm->setCurrentIndex(firm >= 0 ? firm : (CLT_Firm->count() > 0 ? 0 : -1));
    Seller->setText(e.Supplier);
    SellerContact->setText(e.Contact);
    const int kind = storedEntry(ctx().db(), ExpenceType, e.KindID, QStringLiteral("Расходы"), QStringLiteral("Расход"));
    ExpenceType->setCurrentIndex(kind);
    Title->setText(e.Title);
    Comment->setPlainText(e.Comment);
    Person->setText(e.Person);
    Description->setText(e.Note);
    // A vehicle ID up to and including kStorageVehicle means the storage; a greater one shows the
    // vehicle box.
    SetPlace(e.VehicleID <= kStorageVehicle);
    Transport->setCurrentIndex(Transport->findData(e.VehicleID));
    // An invalid date leaves the field at the date it already shows; the same goes for the
    // deadline and the payment date.
    if (e.Date.isValid())
        ExpenseDate->setDate(e.Date);
    // The cost stays as stored whatever the quantity and the price.
    Summ->setEnabled(false);
    // This fires recompute, which returns at once because Summ is disabled; otherwise it would
    // multiply the new quantity by the price still shown from before.
    Count->setValue(e.Quantity);
    Price->setValue(e.Price);
    Summ->setValue(e.Cost);
    // Enabled again only after quantity, price and cost are in place; from here on a change by the
    // user recalculates the cost.
    Summ->setEnabled(true);
    // The stored pay type is not a row number: it is converted to one here and back by
    // GetPayTypeForBase in Values, so the two conversions must stay in step.
    PayType->setCurrentIndex(GetPayTypeForField(e.PayType, PayType->count() - 1));
    PaymentLimit->setChecked(e.HasDeadline);
    if (e.HasDeadline && e.Deadline.isValid())
        PaymentLimitDate->setDate(e.Deadline);
    Payment->setChecked(e.PaidMark);
    if (e.PaidDate.isValid())
        PayDate->setDate(e.PaidDate);
    Paid->setValue(e.Paid);
}

// Reads the card into a new TransExpense without checking it. The deadline and the payment date
// are copied even when their boxes are unticked, so HasDeadline and PaidMark tell whether they
// count.
TransExpense TTransExpenseEditForm::Values() const
{
    TransExpense e;
    // Only a stored card passes its ID on; a new one passes 0.
    e.ID = Mode() == 1 ? ID : 0;
    e.FirmID = CLT_Firm->currentData().toInt();
    e.Supplier = Seller->text();
    e.Contact = SellerContact->text();
    e.KindID = ExpenceType->currentIndex() >= 0 ? ExpenceType->currentData().toInt() : 0;
    // Storage wins over a vehicle still chosen in the hidden box. With Machine ticked, the result
    // is the chosen vehicle's ID, or 0 when none is chosen.
    e.VehicleID = Storage->isChecked() ? kStorageVehicle
                                       : (Transport->currentIndex() >= 0 ? Transport->currentData().toInt() : 0);
    e.Title = Title->text();
    e.Date = ExpenseDate->date();
    e.Cost = Summ->value();
    e.PayType = GetPayTypeForBase(PayType->currentIndex());
    e.HasDeadline = PaymentLimit->isChecked();
    e.Deadline = PaymentLimitDate->date();
    e.Paid = Paid->value();
    e.PaidMark = Payment->isChecked();
    e.PaidDate = PayDate->date();
    e.Comment = Comment->toPlainText();
    e.Person = Person->text();
    e.Note = Description->text();
    e.Quantity = Count->value();
    e.Price = Price->value();
    return e;
}

// Sets the cost to price times quantity and so replaces a cost typed by hand. A disabled Summ is
// the sign that Fill is at work.
void TTransExpenseEditForm::recompute()
{
    if (!Summ->isEnabled())
        return;
    // The product is taken in whole kopecks, which avoids rounding: 12.50 by 3 is 1250 * 3 = 3750,
    // shown as 37.50. A negative price gives a negative cost.
    Summ->setValue(Money::fromKopecks(Price->value().kopecks() * Count->value()));
}

// Saves the card and returns an empty Refusal on success. A refused save returns early, before ID
// and mode change, so a new card stays new and can be saved again after correction.
Refusal TTransExpenseEditForm::Store()
{
    TransExpense e = Values();
    if (const Refusal r = m_store.Save(e))
        return r;
    // The ID is taken from e after Save and must be set together with mode 1, because Values
    // passes ID on only in that mode.
    ID = e.ID;
    SetMode(1);
    if (OwnerForm)
        OwnerForm->LoadData();
    return {};
}

// Opens the documents of this expense. They are attached by record ID, so a new card is stored
// first, and a refusal ends the call before the documents window opens.
void TTransExpenseEditForm::DocumentBtnClick()
{
    if (Mode() == 0) {
        // Stored with the checks of the save button: an amount that reads
        // as no number stores nothing.
        if (const QString unreadable = ui::UnreadableNumber(this); !unreadable.isEmpty()) {
            ShowInformation(QStringLiteral("Ошибка заполнения"), unreadable);
            return;
        }
        if (Refused(catalogue::StoreText([this] { return Store(); })))
            return;
        // Reached only after a successful save, when Store has already switched the mode to 1.
        setWindowTitle(QStringLiteral("Редактирование расхода"));
    }
    DocumentBtn->setEnabled(false);
    // Enables the button again when the function is left, including by an exception from Open.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{DocumentBtn};
    TContragentDocForm::Open(*host(), 7, ID, Title->text(), QStringLiteral("TransExpenseDocForm"));
}

// Opens the shared list window with the given values and hands the chosen one to deliver. The
// supplier, title and person buttons differ only in caption, values and what they do with the
// answer.
void TTransExpenseEditForm::pick(const QString& caption, const QStringList& values,
                                 const std::function<void(const QString&)>& deliver)
{
    ui::RunGuarded([&] {
        TRouteBaseForm::Opening o;
        o.baseName = QStringLiteral("TransExpenseBaseForm");
        o.caption = caption;
        o.fixed = values;
        QPointer<TTransExpenseEditForm> self(this);
        // Captured by value because the choice can come after pick has returned and its arguments
        // are gone; the self test protects deliver, which writes to this card's fields.
        o.deliver = [self, deliver](const QString& v) {
            if (self)
                deliver(v);
        };
        TRouteBaseForm::Open(*host(), o);
    });
}

}  // namespace kv

/*
 * Lets the user set conditions on transport expenses and passes them to the journal that opened
 * the window. Open stores the owner, fills the lists and only then sets m_created, from which
 * point a change of a criterion also ticks its check box. Filter reads the controls into a
 * TransExpenseFilter, and OKBtnClick writes that into the owner's FilterData before it asks the
 * owner to reload. The owner is held weakly, so the journal may be gone by the time the conditions
 * are applied.
 */
#include "expenses/windows/TransExpenFilterUnit.h"

#include "expenses/windows/TransportExpensesUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/RouteBaseUnit.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

// Builds the controls, gives them their defaults and connects the signals last, so the defaults
// set here tick no criterion.
TTransExpenFilterForm::TTransExpenFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фильтр транспортных расходов"));
    auto box = [this](const QString& caption, const char* name) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return d;
    };
    ExpenseDateFilter = box(QStringLiteral("Дата расхода:"), "ExpenseDateFilter");
    DateFrom = date("DateFrom");
    DateTo = date("DateTo");
    SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), this);
    SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
    ExpenceTypeFilter = box(QStringLiteral("Тип:"), "ExpenceTypeFilter");
    ExpenceType = new QComboBox(this);
    ExpenceType->setObjectName(QStringLiteral("ExpenceType"));
    TitleFilter = box(QStringLiteral("Наименование:"), "TitleFilter");
    Title = new QLineEdit(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setMaxLength(255);
    ui::LimitToColumn(Title, QStringLiteral("ТрансРасход"), QStringLiteral("Наименование"));
    TitleBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    TitleBtn->setObjectName(QStringLiteral("TitleBtn"));
    PlaceFilter = box(QStringLiteral("Место:"), "PlaceFilter");
    Storage = box(QStringLiteral("Склад"), "Storage");
    Machine = box(QStringLiteral("Транспорт"), "Machine");
    Transport = new QComboBox(this);
    Transport->setObjectName(QStringLiteral("Transport"));
    TransportBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    TransportBtn->setObjectName(QStringLiteral("TransportBtn"));
    PaymentFilter = box(QStringLiteral("Оплата:"), "PaymentFilter");
    Payment = new QComboBox(this);
    Payment->setObjectName(QStringLiteral("Payment"));
    Payment->addItems({QStringLiteral("Оплачено"), QStringLiteral("Не оплачено")});
    // Adding the first item to an empty combo box selects it, so the choice is cleared again;
    // index -1 stands for no payment condition.
    Payment->setCurrentIndex(-1);
    OKBtn = new QPushButton(QStringLiteral("Применить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* g = new QGridLayout;
    // Puts up to three widgets side by side without margins; null arguments are skipped and only
    // the first widget stretches. The grid layout later gives the returned widget its parent.
    auto row = [](QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* x : {a, b, c})
            if (x)
                l->addWidget(x, x == a ? 1 : 0);
        return w;
    };
    auto* dates = new QWidget(this);
    auto* dl = new QHBoxLayout(dates);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(new QLabel(QStringLiteral("с"), dates));
    dl->addWidget(DateFrom);
    dl->addWidget(new QLabel(QStringLiteral("по"), dates));
    dl->addWidget(DateTo);
    dl->addWidget(SelectPeriodBtn);
    dl->addStretch(1);
    g->addWidget(ExpenseDateFilter, 0, 0);
    g->addWidget(dates, 0, 1);
    g->addWidget(ExpenceTypeFilter, 1, 0);
    g->addWidget(ExpenceType, 1, 1);
    g->addWidget(TitleFilter, 2, 0);
    g->addWidget(row(Title, TitleBtn), 2, 1);
    g->addWidget(PlaceFilter, 3, 0);
    auto* place = new QWidget(this);
    auto* pl = new QHBoxLayout(place);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(Storage);
    pl->addWidget(Machine);
    pl->addWidget(Transport, 1);
    pl->addWidget(TransportBtn);
    g->addWidget(place, 3, 1);
    g->addWidget(PaymentFilter, 4, 0);
    g->addWidget(Payment, 4, 1);
    g->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* col = new QVBoxLayout(this);
    col->addLayout(g);
    col->addStretch(1);
    col->addLayout(buttons);

    SelectPeriodMenu = new QMenu(this);
    SelectPeriodMenu->setObjectName(QStringLiteral("SelectPeriodMenu"));
    // A heading is added just before the item with code 1, 31 or 41, so the order of
    // PeriodCommands decides which items stand under which heading.
    for (const PeriodCommand& p : PeriodCommands()) {
        if (p.code == 1)
            SelectPeriodMenu->addSection(QStringLiteral("Месяц"));
        if (p.code == 31)
            SelectPeriodMenu->addSection(QStringLiteral("Квартал"));
        if (p.code == 41)
            SelectPeriodMenu->addSection(QStringLiteral("Год"));
        QAction* a = SelectPeriodMenu->addAction(QString::fromUtf8(p.caption));
        a->setData(p.code);
        connect(a, &QAction::triggered, this, ui::Guard([this, code = p.code] { SetPeriod(code); }));
    }

    // Both dates start at today by the application clock, and since dateChanged is not connected
    // yet, the date condition stays off.
    const QDate today = ctx.clock().now().date();
    DateFrom->setDate(today);
    DateTo->setDate(today);
    setPlace(true);

    // Typing a criterion ticks it, once the window is made.
    for (QDateEdit* d : {DateFrom, DateTo})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // m_created is false while Open prepares the window, so values set by code at that
            // stage do not switch a condition on.
            if (m_created)
                ExpenseDateFilter->setChecked(true);
        });
    // LoadData makes index 0 current for a moment when it adds the first kind; the m_created test
    // keeps that from ticking the box, and the i >= 0 test ignores a cleared choice.
    connect(ExpenceType, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_created && i >= 0)
            ExpenceTypeFilter->setChecked(true);
    });
    connect(ExpenceType, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    // Ticking the condition with no kind chosen takes the first kind, so the condition has a
    // value; an empty list leaves the index at -1. The signal is clicked, so only the user's own
    // tick does this.
    connect(ExpenceTypeFilter, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (on && ExpenceType->currentIndex() < 0 && ExpenceType->count() > 0)
            ExpenceType->setCurrentIndex(0);
    }));
    // textEdited reports typing only, not setText, which is why the title picker below ticks
    // TitleFilter itself.
    connect(Title, &QLineEdit::textEdited, this, ui::Guard([this] { TitleFilter->setChecked(true); }));
    // A click on either place box also switches the place condition on. The setPlace call in the
    // constructor emits no clicked signal, so the condition starts off although Storage is ticked.
    connect(Storage, &QCheckBox::clicked, this, ui::Guard([this] {
        PlaceFilter->setChecked(true);
        setPlace(true);
    }));
    connect(Machine, &QCheckBox::clicked, this, ui::Guard([this] {
        PlaceFilter->setChecked(true);
        setPlace(false);
    }));
    connect(Transport, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    connect(Payment, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_created && i >= 0)
            PaymentFilter->setChecked(true);
    });
    connect(Payment, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    // Works as for the kind: a tick with nothing chosen selects row 0, the paid one.
    connect(PaymentFilter, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (on && Payment->currentIndex() < 0)
            Payment->setCurrentIndex(0);
    }));
    connect(SelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SelectPeriodMenu->popup(QCursor::pos()); }));
    connect(TitleBtn, &QPushButton::clicked, this, ui::Guard([this] {
        TRouteBaseForm::Opening o;
        o.baseName = QStringLiteral("FilterTransExpenseBaseForm");
        o.caption = QStringLiteral("Выбор наименования расхода");
        // The explicit this-> is needed because plain ctx names the constructor's parameter, which
        // the lambda does not capture.
        o.fixed = TransExpenseStore(this->ctx()).Titles();
        // The callback can run after this window is destroyed; the QPointer is then null and the
        // picked title is dropped.
        QPointer<TTransExpenFilterForm> self(this);
        o.deliver = [self](const QString& v) {
            if (self) {
                self->Title->setText(v);
                self->TitleFilter->setChecked(true);
            }
        };
        TRouteBaseForm::Open(*host(), o);
    }));
    // The button is visible only after a click on Machine, which ticks PlaceFilter, so the pick
    // itself sets just the vehicle.
    connect(TransportBtn, &QPushButton::clicked, this, ui::Guard([this] {
        QPointer<TTransExpenFilterForm> self(this);
        TSelectTransportForm::Open(*host(), QStringLiteral("FilterSelectExpenseTransportForm"), Ref(), 4,
                                   [self](int id, const QString&) {
                                       // A vehicle the list does not offer (added since
                                       // it was filled) leaves none chosen, never the
                                       // one chosen before.
                                       if (self)
                                           self->Transport->setCurrentIndex(self->Transport->findData(id));
                                   });
    }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // These names must match the ones given to the two pickers opened above.
    DependentWindows = {QStringLiteral("FilterTransExpenseBaseForm"), QStringLiteral("FilterSelectExpenseTransportForm")};
    ui::SetDesignedSize(this, {560, 260});
}

TTransExpenFilterForm* TTransExpenFilterForm::Open(TChildWindowHost& host, TTransportExpensesForm* owner)
{
    return OpenChildWindow<TTransExpenFilterForm>(host, {.name = QStringLiteral("TransExpenFilterForm")},
                                                  {.prepare =
                                                       [owner](TTransExpenFilterForm& w) {
                                                           // The order matters here: LoadData changes the
                                                           // current kind while it fills the list, so m_created
                                                           // may become true only after it.
                                                           w.OwnerForm = owner;
                                                           w.LoadData();
                                                           w.m_created = true;
                                                       },
                                                   .load = [](TTransExpenFilterForm& w) { w.CancelBtn->setFocus(); }});
}

// Refills the kinds and the vehicles from the database, with each record's ID as the item data
// that Filter reads back. Both boxes end with nothing chosen, because the first addItem into an
// empty box would otherwise leave row 0 selected.
void TTransExpenFilterForm::LoadData()
{
    TransExpenseStore store(ctx());
    ExpenceType->clear();
    for (const IdName& k : store.Kinds())
        ExpenceType->addItem(k.Name, k.ID);
    ExpenceType->setCurrentIndex(-1);
    Transport->clear();
    for (const IdName& v : store.Vehicles())
        Transport->addItem(v.Name, v.ID);
    Transport->setCurrentIndex(-1);
}

// Turns a period code into a first and a last day and puts them in the date fields. The year comes
// from DateFrom, not from today: with DateFrom at 15.03.2022, the year handed over is 2022.
// Changed dates tick ExpenseDateFilter through the dateChanged handler.
void TTransExpenFilterForm::SetPeriod(int p)
{
    QDate first, last;
    // A code that gives no period leaves both dates as they were.
    if (!FilterPeriodDays(p, DateFrom->date().year(), ctx().clock().now().date(), &first, &last))
        return;
    DateFrom->setDate(first);
    DateTo->setDate(last);
}

// Makes the two check boxes work as a pair with exactly one ticked. Clicking Storage when it is
// already ticked first unticks it, then this call with true ticks it again. setChecked emits no
// clicked signal, so the handlers do not call each other.
void TTransExpenFilterForm::setPlace(bool storage)
{
    Storage->setChecked(storage);
    Machine->setChecked(!storage);
    Transport->setVisible(!storage);
    TransportBtn->setVisible(!storage);
}

// Takes a snapshot of the controls. Values are copied even when their condition is off, so a
// reader must look at the matching flag first.
TransExpenseFilter TTransExpenFilterForm::Filter() const
{
    TransExpenseFilter f;
    f.dateOn = ExpenseDateFilter->isChecked();
    f.from = DateFrom->date();
    f.to = DateTo->date();
    f.kindOn = ExpenceTypeFilter->isChecked();
    // No choice becomes ID 0, since currentData is meaningless at index -1.
    f.kindId = ExpenceType->currentIndex() >= 0 ? ExpenceType->currentData().toInt() : 0;
    f.titleOn = TitleFilter->isChecked();
    f.title = Title->text();
    f.placeOn = PlaceFilter->isChecked();
    f.storage = Storage->isChecked();
    // setPlace hides the vehicle box without clearing it, so vehicleId may be set while storage is
    // true and does not by itself mean that a vehicle was asked for.
    f.vehicleId = Transport->currentIndex() >= 0 ? Transport->currentData().toInt() : 0;
    // A tick without a chosen row does not count as a condition. Row 0 gives paid = true and row 1
    // gives paid = false, so the order of the items added in the constructor must stay.
    f.paymentOn = PaymentFilter->isChecked() && Payment->currentIndex() >= 0;
    f.paid = Payment->currentIndex() == 0;
    return f;
}

// Applies the conditions: the connection is checked before the owner reloads from the database,
// and the window closes last, after the reload has returned.
void TTransExpenFilterForm::OKBtnClick()
{
    ctx().CheckConnection();
    const TransExpenseFilter f = Filter();
    // With no active condition, or with the journal already destroyed, nothing happens and the
    // window stays open.
    if (!f.active() || !OwnerForm)
        return;
    // FilterData has to be in place before LoadData, which reloads the journal by it.
    OwnerForm->FilterData = f;
    OwnerForm->LoadData();
    CloseWindow();
}

// Handled keys return without reaching the base class; other keys are passed on to it.
void TTransExpenFilterForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: CloseWindow(); return;
    case Qt::Key_F1: OpenHelpPage(ctx(), QStringLiteral("transportnye_raskhody.html")); return;
    case Qt::Key_Return:
    // Both the main and the keypad Enter take the path of the OK button. The call is wrapped in
    // RunGuarded because it does not come through a slot wrapped in Guard.
    case Qt::Key_Enter: ui::RunGuarded([this] { OKBtnClick(); }); return;
    default: TChildForm::keyPressEvent(e);
    }
}

}  // namespace kv

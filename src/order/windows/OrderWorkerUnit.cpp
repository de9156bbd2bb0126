/*
 * Edits one subcontractor of an order: Open loads the stored record or starts a new one, show
 * spreads it over the fields, and OKBtnClick gathers them again and hands them to
 * SubcontractorStore. Choices cascade downwards: a performer loads its vehicles, a vehicle its
 * drivers, and a sole entry is chosen at once. Data holds the record between these steps,
 * including the route points, of which the fields show just the one at m_point. m_filling keeps
 * handlers from looking things up or overwriting values while code, not the user, sets the fields.
 */
#include "order/windows/OrderWorkerUnit.h"

#include "desk/windows/SelectWorkerUnit.h"

#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

// Returns the same pointer with its own type, so that a widget can be created, named and assigned
// in one expression.
template <class T>
T* workerNamed(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Counts Monday to Friday only; public holidays count as working days. Three days after a Friday
// skip Saturday and Sunday and end on Wednesday. With 0 or fewer days the day itself comes back,
// even at a weekend.
QDate workingDaysAfter(QDate day, int days)
{
    for (int n = 0; n < days;) {
        day = day.addDays(1);
        // Qt numbers Monday 1 and Sunday 7, so below 6 means a weekday.
        if (day.dayOfWeek() < 6)
            ++n;
    }
    return day;
}

// A current entry missing from the items (a performer no longer active, a
// vehicle or driver chosen through a picker outside the performer's own) is
// added, so that it shows and is stored again as it was.
void setList(QComboBox* box, const QStringList& items, const QString& current)
{
    // Refilling would otherwise run the change handlers, which refill the dependent lists in turn.
    // Callers that want the handler to run set the index afterwards.
    QSignalBlocker b(box);
    box->clear();
    box->addItem(QString());
    box->addItems(items);
    if (!current.isEmpty() && box->findText(current) < 0)
        box->addItem(current);
    // Entry 0 is the blank one, so a single item sits at index 1 and the box then counts 2;
    // WorkerNameChange and AutoComboChange rely on this.
    box->setCurrentIndex(std::max(0, box->findText(current)));
}

}  // namespace

TOrderWorkerForm::TOrderWorkerForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int r = 0;
    // All the layout helpers share the counter r. The caption must be placed first, because the
    // field's line moves r on to the next row.
    auto row = [&](const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, this), r, 0);
        g->addWidget(w, r++, 1, 1, 3);
    };
    WorkerName = workerNamed(new QComboBox(this), "WorkerName");
    AutoCombo = workerNamed(new QComboBox(this), "AutoCombo");
    DriverCombo = workerNamed(new QComboBox(this), "DriverCombo");
    WorkerSearch = workerNamed(new ui::TLinkLabel(QStringLiteral("Выбрать исполнителя"), this), "WorkerSearch");
    {
        auto* h = new QHBoxLayout;
        h->addWidget(WorkerName, 1);
        h->addWidget(WorkerSearch);
        OpenWorkerMenu = workerNamed(new ui::TLinkLabel(QStringLiteral("Еще"), this), "OpenWorkerMenu");
        h->addWidget(OpenWorkerMenu);
        g->addWidget(new QLabel(QStringLiteral("Исполнитель: *"), this), r, 0);
        g->addLayout(h, r++, 1, 1, 3);
    }
    OpenAutoMenu = workerNamed(new ui::TLinkLabel(QStringLiteral("Еще"), this), "OpenAutoMenu");
    OpenDriverMenu = workerNamed(new ui::TLinkLabel(QStringLiteral("Еще"), this), "OpenDriverMenu");
    auto withMore = [&](const QString& caption, QWidget* w, QWidget* more) {
        auto* h = new QHBoxLayout;
        h->addWidget(w, 1);
        h->addWidget(more);
        g->addWidget(new QLabel(caption, this), r, 0);
        g->addLayout(h, r++, 1, 1, 3);
    };
    withMore(QStringLiteral("Транспорт:"), AutoCombo, OpenAutoMenu);
    withMore(QStringLiteral("Водитель:"), DriverCombo, OpenDriverMenu);
    Load = workerNamed(new QLineEdit(this), "Load");
    ui::LimitToColumn(Load, QStringLiteral("Привлечены"), QStringLiteral("Маршрут"));
    Unload = workerNamed(new QLineEdit(this), "Unload");
    ui::LimitToColumn(Unload, QStringLiteral("Привлечены"), QStringLiteral("Цель"));
    row(QStringLiteral("Загрузка:"), Load);
    row(QStringLiteral("Разгрузка:"), Unload);
    WorkerMoney = workerNamed(new ui::TMoneyEdit(this), "WorkerMoney");
    WorkerPayType = workerNamed(new QComboBox(this), "WorkerPayType");
    // The record keeps the position in this list (payTypeIndex), so the order of the entries
    // carries meaning.
    WorkerPayType->addItems(ctx.caches().PAY_TYPE);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(WorkerMoney, 1);
        h->addWidget(WorkerPayType);
        g->addWidget(new QLabel(QStringLiteral("Сумма:"), this), r, 0);
        g->addLayout(h, r++, 1, 1, 3);
    }
    CurrencyType = workerNamed(new QComboBox(this), "CurrencyType");
    CurrencyType->addItems(ctx.caches().CurrencyList);
    WorkerCurrency = workerNamed(new QDoubleSpinBox(this), "WorkerCurrency");
    WorkerCurrency->setRange(0, 1e12);
    WorkerCurrency->setDecimals(2);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(CurrencyType);
        h->addWidget(WorkerCurrency, 1);
        g->addWidget(new QLabel(QStringLiteral("Валюта:"), this), r, 0);
        g->addLayout(h, r++, 1, 1, 3);
    }
    // Builds a tick with a date that shows only while the tick is set. The pointers come by
    // reference because the members are assigned here; the handler copies the date's pointer, as
    // the parameter is gone by the time it runs.
    auto flag = [&](QCheckBox*& box, QDateEdit*& date, const char* boxName, const char* dateName, const QString& text) {
        box = workerNamed(new QCheckBox(text, this), boxName);
        date = workerNamed(new QDateEdit(this), dateName);
        date->setCalendarPopup(true);
        date->hide();
        auto* h = new QHBoxLayout;
        h->addWidget(box);
        h->addWidget(date);
        h->addStretch(1);
        g->addLayout(h, r++, 1, 1, 3);
        connect(box, &QCheckBox::toggled, this, [this, date](bool on) {
            date->setVisible(on);
            // Today is proposed only for a tick the user sets. During show the stored date must
            // stay.
            if (on && !m_filling)
                date->setDate(this->ctx().clock().now().date());
        });
    };
    flag(WorkerPayment, WorkerPayDate, "WorkerPayment", "WorkerPayDate", QStringLiteral("Оплачено"));
    flag(WorkerLimit, WorkerLimitDate, "WorkerLimit", "WorkerLimitDate", QStringLiteral("Срок"));
    flag(DocsPass, DocsPassDate, "DocsPass", "DocsPassDate", QStringLiteral("Документы"));
    Notes = workerNamed(new QPlainTextEdit(this), "Notes");
    Notes->setTabChangesFocus(true);
    row(QStringLiteral("Заметки:"), Notes);
    g->setColumnStretch(1, 1);
    v->addLayout(g);

    auto* points = workerNamed(new QGroupBox(QStringLiteral("Точки субподрядчика"), this), "PointsBox");
    {
        auto* pg = new QGridLayout(points);
        PointChoice = workerNamed(new QComboBox(points), "PointChoice");
        // The position here is the index into Data.points: 0 for the sender, 1 for the receiver.
        PointChoice->addItems({QStringLiteral("Грузоотправитель:"), QStringLiteral("Грузополучатель:")});
        pg->addWidget(PointChoice, 0, 0, 1, 2);
        OrderDate = workerNamed(new QDateEdit(points), "OrderDate");
        OrderDate->setCalendarPopup(true);
        OrderTimeFrom = workerNamed(new QTimeEdit(points), "OrderTimeFrom");
        OrderTimeFrom->setDisplayFormat(QStringLiteral("HH:mm"));
        OrderTimeTo = workerNamed(new QTimeEdit(points), "OrderTimeTo");
        OrderTimeTo->setDisplayFormat(QStringLiteral("HH:mm"));
        auto* h = new QHBoxLayout;
        h->addWidget(OrderDate);
        h->addWidget(OrderTimeFrom);
        h->addWidget(new QLabel(QStringLiteral("—"), points));
        h->addWidget(OrderTimeTo);
        h->addStretch(1);
        pg->addWidget(new QLabel(QStringLiteral("Дата, время:"), points), 1, 0);
        pg->addLayout(h, 1, 1);
        auto text = [&](const char* name, const QString& caption, const QString& column, int at) {
            auto* e = workerNamed(new QLineEdit(points), name);
            ui::LimitToColumn(e, QStringLiteral("Маршруты"), column);
            pg->addWidget(new QLabel(caption, points), at, 0);
            pg->addWidget(e, at, 1);
            // Each finished field stores the whole point, so Data is up to date before the choice
            // changes or the window saves.
            connect(e, &QLineEdit::editingFinished, this, [this] { takePoint(); });
            return e;
        };
        GOGP = text("GOGP", QStringLiteral("Организация:"), QStringLiteral("Организация"), 2);
        GOGPData = text("GOGPData", QStringLiteral("Реквизиты:"), QStringLiteral("Реквизиты"), 3);
        ContactFace = text("ContactFace", QStringLiteral("Контактное лицо:"), QStringLiteral("Контакт"), 4);
        ContactPhone = text("ContactPhone", QStringLiteral("Телефон:"), QStringLiteral("Телефон"), 5);
        pg->setColumnStretch(1, 1);
    }
    v->addWidget(points);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = workerNamed(new QPushButton(QStringLiteral("Добавить"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = workerNamed(new QPushButton(QStringLiteral("Отмена"), this), "CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // Connected only now, after the boxes got their first entries, so that building the window
    // does not run the handlers.
    connect(WorkerName, &QComboBox::currentIndexChanged, this, ui::Guard([this] { WorkerNameChange(); }));
    connect(AutoCombo, &QComboBox::currentIndexChanged, this, ui::Guard([this] { AutoComboChange(); }));
    connect(DriverCombo, &QComboBox::currentIndexChanged, this, ui::Guard([this] { DriverComboChange(); }));
    connect(CurrencyType, &QComboBox::currentIndexChanged, this, [this] { ApplyCurrency(); });
    // Qt runs slots in the order of connection, so the tick's own handler has already set today's
    // date when this converts. The tick needs its own connection beside the date's: if the date
    // was today already, dateChanged does not come.
    connect(WorkerPayment, &QCheckBox::toggled, this, ui::Guard([this] { convert(); }));
    connect(WorkerPayDate, &QDateEdit::dateChanged, this, ui::Guard([this] { convert(); }));
    // Runs after the tick's general handler and replaces its "today" with the payment term. A term
    // of 5 ticked on a Monday gives the Monday after.
    connect(WorkerLimit, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !m_filling)
            WorkerLimitDate->setDate(workingDaysAfter(this->ctx().clock().now().date(), this->ctx().options().system.DayForPay()));
    });
    connect(PointChoice, &QComboBox::currentIndexChanged, this, [this] {
        // The fields still show the old point, so they are stored before m_point moves. In the
        // other order they would overwrite the newly chosen point.
        takePoint();
        m_point = PointChoice->currentIndex();
        showPoint();
    });
    connect(OrderDate, &QDateEdit::editingFinished, this, [this] { takePoint(); });
    connect(OrderTimeTo, &QTimeEdit::editingFinished, this, [this] { takePoint(); });
    connect(OrderTimeFrom, &QTimeEdit::editingFinished, this, [this] {
        // Midnight counts as "no end given": a start of 09:30 with the end at 00:00 makes the end
        // 09:30 as well. An end already entered is kept.
        if (OrderTimeTo->time() == QTime(0, 0))
            OrderTimeTo->setTime(OrderTimeFrom->time());
        takePoint();
    });
    connect(WorkerSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SearchWorker(); }));
    buildMenus();
    // These are the names under which SearchWorker, SelectTransport and SelectDriver open their
    // pickers; a name changed there must change here too.
    DependentWindows = {QStringLiteral("SelectOrderWorkerForm"), QStringLiteral("SelectSubTransportForm"),
                        QStringLiteral("SelectSubDriverForm")};
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    // Enter in the amount stores the subcontractor, as "OK" does.
    connect(WorkerMoney, &QLineEdit::returnPressed, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {520, 560});
}

TOrderWorkerForm* TOrderWorkerForm::Open(TChildWindowHost& host, const QString& baseName, int orderId, int subId,
                                         std::function<void(int)> saved)
{
    return OpenChildWindow<TOrderWorkerForm>(
        host, {.name = baseName},
        {.prepare =
             [&](TOrderWorkerForm& w) {
                 w.m_saved = saved;
                 Subcontractor s;
                 s.orderId = orderId;
                 // A subId of 0 or less means a new subcontractor. An id that finds no record also
                 // leaves s new, with only the order set.
                 if (subId > 0) {
                     if (std::optional<Subcontractor> stored = SubcontractorStore(w.ctx()).Load(subId))
                         s = *stored;
                 }
                 // Judged by the record and not by subId, so a record that was not found is titled
                 // as an addition.
                 w.setWindowTitle(s.id > 0 ? QStringLiteral("Редактирование субподрядчика")
                                           : QStringLiteral("Добавление субподрядчика"));
                 w.OKBtn->setText(s.id > 0 ? QStringLiteral("Сохранить") : QStringLiteral("Добавить"));
                 w.show(s);
             },
         .load = [](TOrderWorkerForm& w) { w.WorkerName->setFocus(); }});
}

// Puts a whole record into the window. Each list is loaded for the stored choice above it, instead
// of letting the change handlers cascade, since those would reset the vehicle and the driver.
void TOrderWorkerForm::show(const Subcontractor& s)
{
    m_filling = true;
    // Kept whole, because OKBtnClick starts from this copy and so carries along what has no field
    // here, such as the ids.
    Data = s;
    SubcontractorStore store(ctx());
    setList(WorkerName, store.Performers(), s.performer);
    setList(AutoCombo, s.performer.isEmpty() ? QStringList() : store.Vehicles(s.performer), s.vehicle);
    setList(DriverCombo, s.vehicle.isEmpty() ? QStringList() : store.Drivers(s.vehicle), s.driver);
    Load->setText(s.load);
    Unload->setText(s.unload);
    WorkerMoney->setValue(s.amount);
    // The inner max keeps the upper bound from falling to -1 on an empty list, as clamp needs its
    // bounds in order.
    WorkerPayType->setCurrentIndex(std::clamp(s.payTypeIndex, 0, std::max(0, WorkerPayType->count() - 1)));
    // Currency ids start at 1 and positions at 0: id 3 selects position 2, and an id of 0 is
    // raised to the first entry. OKBtnClick adds the 1 back.
    CurrencyType->setCurrentIndex(std::clamp(s.currencyId - 1, 0, std::max(0, CurrencyType->count() - 1)));
    WorkerCurrency->setValue(s.foreignAmount);
    const auto flag = [](QCheckBox* box, QDateEdit* date, const DatedFlag& f, const QDate& today) {
        box->setChecked(f.on);
        // Set explicitly, because toggled is not emitted when the tick already has the wanted
        // state.
        date->setVisible(f.on);
        date->setDate(f.date.isValid() ? f.date : today);
    };
    const QDate today = ctx().clock().now().date();
    flag(WorkerPayment, WorkerPayDate, s.paid, today);
    flag(WorkerLimit, WorkerLimitDate, s.due, today);
    flag(DocsPass, DocsPassDate, s.docs, today);
    Notes->setPlainText(s.notes);
    // Needed even after the index was set: if it did not change, no signal has updated the foreign
    // amount's field.
    ApplyCurrency();
    m_point = 0;
    PointChoice->setCurrentIndex(0);
    showPoint();
    m_filling = false;
}

void TOrderWorkerForm::showPoint()
{
    const RoutePointDetails& d = Data.points[m_point];
    const RouteTimeParts t = ParseRouteDateTime(d.dateTime);
    // The earlier value is restored instead of plain false, since show calls this in the middle of
    // its own filling.
    const bool was = m_filling;
    m_filling = true;
    // A text without a readable date shows today, and the next takePoint stores the date shown.
    OrderDate->setDate(t.date.isValid() ? t.date : ctx().clock().now().date());
    OrderTimeFrom->setTime(t.from.isValid() ? t.from : QTime(0, 0));
    OrderTimeTo->setTime(t.to.isValid() ? t.to : QTime(0, 0));
    GOGP->setText(d.organisation);
    GOGPData->setText(d.requisites);
    ContactFace->setText(d.contact);
    ContactPhone->setText(d.phone);
    m_filling = was;
}

void TOrderWorkerForm::takePoint()
{
    // While fields are being filled they hold a mix of two points or records, which must not reach
    // Data.
    if (m_filling)
        return;
    RoutePointDetails& d = Data.points[m_point];
    d.dateTime = RouteDateTimeText(OrderDate->date(), OrderTimeFrom->time(), OrderTimeTo->time());
    d.organisation = GOGP->text();
    d.requisites = GOGPData->text();
    d.contact = ContactFace->text();
    d.phone = ContactPhone->text();
}

void TOrderWorkerForm::SearchWorker()
{
    // The picker may answer after this window has closed; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<TOrderWorkerForm> self(this);
    TSelectWorkerForm::Open(*host(), QStringLiteral("SelectOrderWorkerForm"), [self](const QString& name) {
        if (!self)
            return;
        if (self->WorkerName->findText(name) < 0)
            self->WorkerName->addItem(name);
        // The list's change runs WorkerNameChange.
        self->WorkerName->setCurrentIndex(self->WorkerName->findText(name));
        // WorkerNameChange may have put the focus on the vehicle, so this has to follow the
        // selection.
        self->OKBtn->setFocus();
    });
}

// Runs for the user's choice, for SearchWorker's and, called directly, for TakeSlots and
// ClearWorker. It rebuilds both lists below the performer, so an earlier vehicle or driver is
// dropped.
void TOrderWorkerForm::WorkerNameChange()
{
    if (m_filling)
        return;
    SubcontractorStore store(ctx());
    const QString name = WorkerName->currentText();
    WorkerName->setToolTip(name.isEmpty() ? QString() : store.PerformerNote(name));
    // Emptied before the vehicle is chosen: choosing a sole vehicle below fills this list through
    // AutoComboChange, and clearing it later would undo that.
    setList(DriverCombo, {}, {});
    const QStringList vehicles = name.isEmpty() ? QStringList() : store.Vehicles(name);
    setList(AutoCombo, vehicles, {});
    if (vehicles.size() == 1) {
        // setList left the box at 0, so this is a real change and its signal loads the drivers
        // before the next line counts them. A count of 2 is the blank entry and one driver.
        AutoCombo->setCurrentIndex(1);
        if (DriverCombo->count() == 2)
            OKBtn->setFocus();
    } else {
        AutoCombo->setFocus();
    }
}

void TOrderWorkerForm::AutoComboChange()
{
    if (m_filling)
        return;
    // setList blocks the signal, so DriverComboChange will not remove the former driver's phone
    // from the hint.
    DriverCombo->setToolTip({});
    const QString vehicle = AutoCombo->currentText();
    const QStringList drivers = vehicle.isEmpty() ? QStringList() : SubcontractorStore(ctx()).Drivers(vehicle);
    setList(DriverCombo, drivers, {});
    if (drivers.size() == 1) {
        // Emits the change, so that DriverComboChange looks up the phone of the driver chosen
        // here.
        DriverCombo->setCurrentIndex(1);
        OKBtn->setFocus();
    } else {
        DriverCombo->setFocus();
    }
}

void TOrderWorkerForm::DriverComboChange()
{
    if (m_filling)
        return;
    const QString driver = DriverCombo->currentText();
    DriverCombo->setToolTip(driver.isEmpty() ? QString() : SubcontractorStore(ctx()).DriverPhone(driver));
    OKBtn->setFocus();
}

void TOrderWorkerForm::ApplyCurrency()
{
    // The first entry is treated as the home currency, which needs no second amount; -1 from an
    // empty list counts the same.
    const bool foreign = CurrencyType->currentIndex() > 0;
    // Hiding the field does not clear it: its value stays and is still read on saving.
    WorkerCurrency->setVisible(foreign);
    WorkerCurrency->setSuffix(foreign ? u' ' + CurrencyType->currentText() : QString());
}

// Replaces the amount with the foreign amount converted at the payment date. It does so only for a
// foreign currency, a payment ticked as made, a foreign amount other than zero and the option
// switched on.
void TOrderWorkerForm::convert()
{
    if (m_filling || CurrencyType->currentIndex() <= 0 || !WorkerPayment->isChecked() || WorkerCurrency->value() == 0 ||
        !ctx().options().system.AutoConvertCurrency)
        return;
    // A FetchRate that has been set takes precedence over the HTTP source built from the options.
    RateFetcher fetch = FetchRate ? FetchRate : HttpRateFetcher(CurrencyRateSource::FromOptions(ctx().options().system));
    // Without a result the amount already entered stays as it is.
    if (const std::optional<Money> m = ConvertCurrency(ctx().db(), CurrencyType->currentText(), WorkerCurrency->value(),
                                                       WorkerPayDate->date(), fetch, ctx().messages()))
        WorkerMoney->setValue(*m);
}

void TOrderWorkerForm::OKBtnClick()
{
    // Works on a copy, so a refused save leaves Data as it was. The route points are in it
    // already, put there by takePoint.
    Subcontractor s = Data;
    s.performer = WorkerName->currentText().trimmed();
    s.vehicle = AutoCombo->currentText();
    s.driver = DriverCombo->currentText();
    s.load = Load->text();
    s.unload = Unload->text();
    s.amount = WorkerMoney->value();
    s.payTypeIndex = WorkerPayType->currentIndex();
    s.currencyId = CurrencyType->currentIndex() + 1;
    s.foreignAmount = WorkerCurrency->value();
    // The dates go along even when their ticks are off; the tick tells whether the date counts.
    s.paid = {WorkerPayment->isChecked(), WorkerPayDate->date()};
    s.due = {WorkerLimit->isChecked(), WorkerLimitDate->date()};
    s.docs = {DocsPass->isChecked(), DocsPassDate->date()};
    s.notes = Notes->toPlainText();
    // A refusal is shown and the window stays open with all entries, so the user can correct them
    // and try again.
    if (const Refusal r = SubcontractorStore(ctx()).Save(s)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    Data = s;
    if (m_saved)
        m_saved(s.id);
    // Closing comes last, after the caller has been told the id through m_saved.
    CloseWindow();
}

void TOrderWorkerForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes without storing anything; every other key goes on to the base window.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

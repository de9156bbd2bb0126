/*
 * Builds and runs the card of one staff member, for a new person or a stored one. Open reads the
 * stored record before any window exists, and LoadCard spreads it over the fields and keeps a copy
 * in m_loaded. Saving gathers the fields into a new record and hands it to the store, together
 * with that copy when there is one. After a successful save the card carries on as a stored one,
 * with its id, a fresh copy and the other button caption. The tariffs window needs that id, so
 * opening it from a new card saves the card first.
 */
#include "firms/windows/StaffEditUnit.h"

#include "firms/windows/StaffPriceUnit.h"
#include "performers/Performers.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QMenu>
#include <QWidgetAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// A field of a column of Персонал, as long as the column.
QLineEdit* field(QWidget* parent, const char* name, const char* column)
{
    // The object name is plain Latin text, while the column name is Cyrillic and has to be decoded
    // as UTF-8.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToColumn(e, QStringLiteral("Персонал"), QString::fromUtf8(column));
    return e;
}

// A line of the passport text (Паспорт, a memo).
QLineEdit* passportField(QWidget* parent, const char* name, int length)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToFormat(e, length);
    return e;
}

QDateEdit* dateField(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The field starts disabled, and the tick box beside it enables it.
    d->setEnabled(false);
    return d;
}

}  // namespace

TStaffEditForm::TStaffEditForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый персонал"));
    StaffName = field(this, "StaffName", "ФИО");
    // The filter set here is where eventFilter drops characters a name may not contain.
    StaffName->installEventFilter(this);
    StaffPhone = field(this, "StaffPhone", "Телефон");
    AddPhone = field(this, "AddPhone", "ДопТел");
    INN = field(this, "INN", "ИНН");
    DR = new QCheckBox(QStringLiteral("Дата рождения:"), this);
    DR->setObjectName(QStringLiteral("DR"));
    DRDate = dateField(this, "DRDate");
    Med = new QCheckBox(QStringLiteral("Медкнижка:"), this);
    Med->setObjectName(QStringLiteral("Med"));
    MedDate = dateField(this, "MedDate");
    P0 = passportField(this, "P0", staff_limits::Series);
    P1 = passportField(this, "P1", staff_limits::Number);
    P2 = passportField(this, "P2", staff_limits::Issued);
    P3 = passportField(this, "P3", staff_limits::Office);
    P4 = passportField(this, "P4", staff_limits::Code);
    Registration = field(this, "Registration", "Прописка");
    Residence = field(this, "Residence", "ПМЖ");
    CopyBtn = new QToolButton(this);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    CopyBtn->setText(QStringLiteral("Скопировать"));
    // If the button took the focus on a click, the address field would lose it and eventFilter
    // would hide the button during that very click.
    CopyBtn->setFocusPolicy(Qt::NoFocus);
    ui::KeepRoomWhenHidden(CopyBtn);
    CopyBtn->hide();
    DefaultService = new QComboBox(this);
    DefaultService->setObjectName(QStringLiteral("DefaultService"));
    HourPrice = new ui::TMoneyEdit(this, QStringLiteral("1 час"));
    HourPrice->setObjectName(QStringLiteral("HourPrice"));
    FixPrice = new ui::TMoneyEdit(this, QStringLiteral("Ставка"));
    FixPrice->setObjectName(QStringLiteral("FixPrice"));

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> ФИО:"), this), StaffName);
    form->addRow(new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> Телефон:"), this), StaffPhone);
    form->addRow(QStringLiteral("Доп. телефон:"), AddPhone);
    form->addRow(QStringLiteral("ИНН:"), INN);
    form->addRow(DR, DRDate);
    form->addRow(Med, MedDate);
    auto* passport = new QGroupBox(QStringLiteral("Паспортные данные:"), this);
    auto* pf = new QFormLayout(passport);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(new QLabel(QStringLiteral("Серия:"), passport));
    pRow->addWidget(P0);
    pRow->addWidget(new QLabel(QStringLiteral("Номер:"), passport));
    pRow->addWidget(P1, 1);
    pf->addRow(pRow);
    P2Calendar = new QToolButton(passport);
    P2Calendar->setObjectName(QStringLiteral("P2Calendar"));
    P2Calendar->setText(QStringLiteral("..."));
    P2Calendar->setToolTip(QStringLiteral("Календарь"));
    P2Calendar->setPopupMode(QToolButton::InstantPopup);
    auto* calendarMenu = new QMenu(P2Calendar);
    Calendar = new QCalendarWidget(calendarMenu);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    auto* calendarAction = new QWidgetAction(calendarMenu);
    calendarAction->setDefaultWidget(Calendar);
    calendarMenu->addAction(calendarAction);
    P2Calendar->setMenu(calendarMenu);
    // The calendar starts at today and writes into the field only a chosen date.
    connect(calendarMenu, &QMenu::aboutToShow, this, ui::Guard([this] { Calendar->setSelectedDate(this->ctx().clock().today()); }));
    // Only clicked is connected, because setting today's date on opening changes the selection too
    // and would otherwise overwrite the field. The date goes in as text, since P2 is an ordinary
    // line of the passport data.
    connect(Calendar, &QCalendarWidget::clicked, this, ui::Guard([this, calendarMenu](const QDate& d) {
        P2->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
        // A click inside an embedded widget does not close the menu, so it is closed by hand.
        calendarMenu->hide();
    }));
    auto* p2Row = new QHBoxLayout;
    p2Row->addWidget(P2, 1);
    p2Row->addWidget(P2Calendar);
    pf->addRow(QStringLiteral("Дата выдачи:"), p2Row);
    pf->addRow(QStringLiteral("Кем выдан:"), P3);
    pf->addRow(QStringLiteral("Код подразделения:"), P4);
    auto* lower = new QFormLayout;
    lower->addRow(QStringLiteral("Адрес прописки:"), Registration);
    auto* resRow = new QHBoxLayout;
    resRow->addWidget(Residence, 1);
    resRow->addWidget(CopyBtn);
    lower->addRow(QStringLiteral("Адрес фактического проживания:"), resRow);
    lower->addRow(QStringLiteral("Услуга по умолчанию:"), DefaultService);
    auto* prices = new QHBoxLayout;
    prices->addWidget(new QLabel(QStringLiteral("1 час"), this));
    prices->addWidget(HourPrice);
    prices->addWidget(new QLabel(QStringLiteral("Ставка"), this));
    prices->addWidget(FixPrice);
    lower->addRow(QStringLiteral("Стоимость услуг:"), prices);

    PriceBtn = new QPushButton(QStringLiteral("Тарифы"), this);
    PriceBtn->setObjectName(QStringLiteral("PriceBtn"));
    PriceBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("Создать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PriceBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addWidget(passport);
    col->addLayout(lower);
    col->addStretch(1);
    col->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(PriceBtn, &QPushButton::clicked, this, ui::Guard([this] { PriceBtnClick(); }));
    for (auto [box, date] : {std::pair{DR, DRDate}, std::pair{Med, MedDate}}) {
        // Ticking a box enables its date and sets it to today, whoever does the ticking. Code that
        // ticks the box must therefore set its own date afterwards, as LoadCard does.
        connect(box, &QCheckBox::toggled, this, [this, date = date](bool on) {
            date->setEnabled(on);
            if (on)
                date->setDate(this->ctx().clock().now().date());
        });
    }
    connect(CopyBtn, &QToolButton::clicked, this, ui::Guard([this] { Residence->setText(Registration->text()); }));
    for (QLineEdit* e : {Registration, Residence})
        e->installEventFilter(this);
    // activated comes only from a choice by the user, not from setCurrentIndex in LoadData. The
    // short timer moves the focus to the button after the combo box has finished handling the
    // choice.
    connect(DefaultService, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));
    DependentWindows = {QStringLiteral("StaffPriceForm")};
    // Gives a new card its list of services with "(нет)" chosen. For a stored card LoadCard fills
    // the list again with the right entry.
    LoadData(0);
    ui::SetDesignedSize(this, {460, 560});
    ui::KeepFrameAround(this);
}

// The record is read first, so a missing one ends in nullptr with no window opened. Id 0 skips the
// reading and leaves the card as the constructor built it.
TStaffEditForm* TStaffEditForm::Open(TChildWindowHost& host, int workerId, const QString& workerName, int id)
{
    std::optional<StaffMember> stored;
    if (id != 0) {
        stored = StaffStore(host.app()).Load(id);
        if (!stored)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование персонала") : QStringLiteral("Новый персонал");
    // The window button tells cards apart by name: a stored card shows the person after a colon, a
    // new one shows workerName in brackets.
    const QString button = id != 0 ? QString(caption + QStringLiteral(": ") + stored->Name)
                                   : QString(caption + QStringLiteral(" (") + workerName + QStringLiteral(")"));
    return OpenChildWindow<TStaffEditForm>(host, {.name = QStringLiteral("StaffEditForm"), .buttonCaption = button},
                                           {.prepare =
                                                [&](TStaffEditForm& w) {
                                                    // This function refers to local variables of Open,
                                                    // among them the stored record, so it is valid only
                                                    // until Open returns.
                                                    w.setWindowTitle(caption);
                                                    // save takes the worker id from here for stored
                                                    // cards too. LoadCard does not copy it from the
                                                    // record, so the caller has to pass the right one.
                                                    w.Worker_ID = workerId;
                                                    w.WRK_Name = workerName;
                                                    if (stored)
                                                        w.LoadCard(*stored);
                                                },
                                            .load = [](TStaffEditForm& w) { w.StaffName->setFocus(); }});
}

// Mode 0 creates and any other value stores. The mode chooses both the caption of the button and
// the right that decides whether it is shown.
void TStaffEditForm::SetMode(int mode)
{
    m_mode = mode;
    OKBtn->setText(mode == 0 ? QStringLiteral("Создать") : QStringLiteral("Сохранить"));
    const StaffStore s(ctx());
    OKBtn->setVisible(mode == 0 ? s.MayCreate() : s.MayEdit());
}

// Fills the card from a stored record. Worker_ID and WRK_Name are not touched here, Open sets
// them.
void TStaffEditForm::LoadCard(const StaffMember& m)
{
    ID = m.ID;
    SetMode(1);
    StaffName->setText(m.Name);
    StaffPhone->setText(m.Phone);
    AddPhone->setText(m.AddPhone);
    INN->setText(m.INN);
    // The box comes before the date: ticking it writes today's date, which the stored one then
    // replaces. In the reverse order a stored birthday would be shown as today. An invalid date
    // leaves the box unticked.
    DR->setChecked(m.Birth.isValid());
    if (m.Birth.isValid())
        DRDate->setDate(m.Birth);
    Med->setChecked(m.Med.isValid());
    if (m.Med.isValid())
        MedDate->setDate(m.Med);
    P0->setText(m.PassportData.Series);
    P1->setText(m.PassportData.Number);
    P2->setText(m.PassportData.Issued);
    P3->setText(m.PassportData.Office);
    P4->setText(m.PassportData.Code);
    Registration->setText(m.Registration);
    Residence->setText(m.Residence);
    LoadData(m.ServiceID);
    HourPrice->setValue(m.HourPrice);
    FixPrice->setValue(m.FixPrice);
    // Kept as the state the user started from. save passes it to the store along with the edited
    // record.
    m_loaded = m;
}

// Reads the services anew and selects the given one. "(нет)" takes place 0, so service i stands at
// place i + 1. An id of 0, or one that is not in the list, leaves "(нет)" chosen.
void TStaffEditForm::LoadData(int serviceId)
{
    m_services = StaffStore(ctx()).Services();
    DefaultService->clear();
    DefaultService->addItem(QStringLiteral("(нет)"));
    int at = 0;
    for (int i = 0; i < m_services.size(); ++i) {
        DefaultService->addItem(m_services[i].second);
        if (serviceId > 0 && m_services[i].first == serviceId)
            at = i + 1;
    }
    DefaultService->setCurrentIndex(at);
}

// Returns true only when the record was stored. On a refusal the window stays open with the
// entries in it, and ID and m_loaded keep their values.
bool TStaffEditForm::save()
{
    // SetMode hides the button when the right is missing, and then nothing is stored. isVisible is
    // also false while the window itself is not shown.
    if (!OKBtn->isVisible())
        return false;
    // A price that is no amount stores nothing (it is never taken for 0).
    if (const QString unreadable = ui::UnreadableNumber(this); !unreadable.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка заполнения"), unreadable);
        return false;
    }
    StaffMember m;
    m.ID = ID;
    m.WorkerID = Worker_ID;
    m.Name = StaffName->text();
    m.Phone = StaffPhone->text();
    m.AddPhone = AddPhone->text();
    m.INN = INN->text();
    // The date counts only with its box ticked. A date still visible in a disabled field is not
    // taken into the record.
    if (DR->isChecked())
        m.Birth = DRDate->date();
    if (Med->isChecked())
        m.Med = MedDate->date();
    // The values are given by position, so their order has to match the members of the passport
    // structure: series, number, date of issue, office, code.
    m.PassportData = {P0->text(), P1->text(), P2->text(), P3->text(), P4->text()};
    m.Registration = Registration->text();
    m.Residence = Residence->text();
    const int i = DefaultService->currentIndex();
    // The reverse of the shift in LoadData: place 3 is m_services[2]. Place 0, "(нет)", and -1 for
    // no selection both give 0.
    m.ServiceID = i > 0 && i <= m_services.size() ? m_services[i - 1].first : 0;
    m.HourPrice = HourPrice->value();
    m.FixPrice = FixPrice->value();
    // The store gets the earlier state only for a card that was loaded or saved before, a first
    // save has none. The record m is read again below, because the store may change it, its id and
    // name included.
    const Refusal r = catalogue::StoreText(
        [&] { return m_loaded && m.ID != 0 ? StaffStore(ctx()).Save(m, *m_loaded) : StaffStore(ctx()).Save(m); });
    // The name as the store left it is shown even when the save was refused, so this stands before
    // the test of the refusal.
    if (StaffName->text() != m.Name && !m.Name.isEmpty())
        StaffName->setText(m.Name);
    if (r) {
        ShowInformation(r.title, r.html);
        return false;
    }
    // From here on the card is a stored one. Without the new ID the next save would go in as
    // another new person, and without the new m_loaded it would pass on an outdated earlier state.
    ID = m.ID;
    m_loaded = m;
    HourPrice->setValue(m.HourPrice);
    FixPrice->setValue(m.FixPrice);
    SetMode(1);
    // Called last, when the record is stored and the card is consistent again. The callback is
    // optional.
    if (OwnerRefresh)
        OwnerRefresh();
    return true;
}

void TStaffEditForm::OKBtnClick()
{
    if (save())
        CloseWindow();
}

// Tariffs belong to a stored person, so a new card is saved first and stays open afterwards. A
// card that already has an id is not saved here, its unsaved entries remain in the fields.
void TStaffEditForm::PriceBtnClick()
{
    ctx().CheckConnection();
    if (ID == 0 && !save())
        return;
    if (ID == 0)
        return;
    PriceBtn->setEnabled(false);
    // Enables the button again on leaving the method, also when Open throws.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{PriceBtn};
    // The name comes from the field, so an edit that is not saved yet already appears there.
    TStaffPriceForm::Open(*host(), ID, StaffName->text());
}

bool TStaffEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key. Arrows and other keys without text have an empty string and
    // pass through.
    if (watched == StaffName && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && RefusedNameCharacter(text[0]))
            return true;
    }
    // Qt moves the focus before it sends these events, so hasFocus already tells the new state.
    // Going from one address to the other therefore keeps the button visible, and moving elsewhere
    // hides it.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        CopyBtn->setVisible(Registration->hasFocus() || Residence->hasFocus());
    return TChildForm::eventFilter(watched, event);
}

void TStaffEditForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the card without saving or asking.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("ispolniteli.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

/*
 * Runs the form that makes one way list: pages for the firm, the performer with vehicle and
 * driver, the period, the orders and the document's own fields. The choices cascade: a performer
 * fills the vehicles, a vehicle fills the drivers, and after a change the order grid, if in use,
 * is loaded before the orders are counted. While code fills the boxes, m_filling mutes their
 * handlers; m_prefilling keeps the focus still while an order's values are put in. Choice()
 * gathers the state of the pages for both the count and OKBtnClick, which turns the names into IDs
 * and hands them to waylist::Build. Windows for picking a vehicle or a driver answer through the
 * exchange, read in FormActivate.
 */
#include "documents/windows/WayListUnit.h"

#include "documents/PDUnit.h"
#include "documents/WayList.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "shell/windows/FirmBox.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Column numbers of Grid, in the order of its three columns. LoadOrderGrid writes the order's ID
// as text into the hidden first one, and MarkedOrders reads it back from there.
enum GridColumn { OrderColId, OrderColMark, OrderColText };

// The boxes from the top of the page: "4-С", "4-П", "4-М", "ПГ-1", "№ 6",
// "6-С", "3-С", "ЭСМ-2" (codes 1, 2, 6, 3, 4, 7, 5, 8).
constexpr int kFormPlaces[] = {1, 2, 6, 3, 4, 7, 5, 8};

// The tabs stand in the order of these calls. The pager owns the page, so nobody deletes it by
// hand.
QWidget* page(QTabWidget* pager, const char* name, const QString& caption)
{
    auto* w = new QWidget(pager);
    w->setObjectName(QString::fromLatin1(name));
    pager->addTab(w, caption);
    return w;
}

}  // namespace

// The widgets come first, then the starting values, and the handlers of the boxes and calendars
// are connected last, so that nothing runs against a half-built form. The performers are not
// loaded here: LoadPerformers has to be called before a performer can be chosen.
TWayListForm::TWayListForm(AppContext& ctx) : TChildForm(ctx), m_setup(ctx)
{
    setWindowTitle(QStringLiteral("Путевой лист"));
    resize(470, 420);
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    FirmSheet = page(Pager, "FirmSheet", QStringLiteral("Фирма >"));
    {
        auto* l = new QVBoxLayout(FirmSheet);
        l->addWidget(new QLabel(QStringLiteral("Организация:"), FirmSheet));
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        l->addWidget(Firm);
        l->addStretch(1);
    }

    DriverSheet = page(Pager, "DriverSheet", QStringLiteral("Водитель >"));
    {
        auto* l = new QGridLayout(DriverSheet);
        auto combo = [this](const char* name) {
            auto* box = new QComboBox(DriverSheet);
            box->setObjectName(QString::fromLatin1(name));
            // Without this policy customContextMenuRequested, which opens the three lists' menus,
            // would not be emitted.
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            box->setMinimumContentsLength(20);
            // The width follows the 20 characters set above and not the longest name, so a long
            // entry can't stretch the page.
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            return box;
        };
        WorkerName = combo("WorkerName");
        AutoCombo = combo("AutoCombo");
        DriverCombo = combo("DriverCombo");
        auto* workerLabel = new QLabel(QStringLiteral("Исполнитель: <font color=\"red\">*</font>"), DriverSheet);
        l->addWidget(workerLabel, 0, 0);
        l->addWidget(WorkerName, 1, 0);
        l->addWidget(new QLabel(QStringLiteral("Транспорт:"), DriverSheet), 2, 0);
        l->addWidget(AutoCombo, 3, 0);
        l->addWidget(new QLabel(QStringLiteral("Водитель:"), DriverSheet), 4, 0);
        l->addWidget(DriverCombo, 5, 0);
        l->setRowStretch(6, 1);
    }

    PeriodSheet = page(Pager, "PeriodSheet", QStringLiteral("Период >"));
    {
        auto* l = new QGridLayout(PeriodSheet);
        l->addWidget(new QLabel(QStringLiteral("Период оказания услуг:"), PeriodSheet), 0, 0, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("начиная с"), PeriodSheet), 1, 0);
        l->addWidget(new QLabel(QStringLiteral("включительно по"), PeriodSheet), 1, 1);
        BeginDate = new QCalendarWidget(PeriodSheet);
        BeginDate->setObjectName(QStringLiteral("BeginDate"));
        EndDate = new QCalendarWidget(PeriodSheet);
        EndDate->setObjectName(QStringLiteral("EndDate"));
        for (QCalendarWidget* c : {BeginDate, EndDate}) {
            c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            c->setGridVisible(false);
        }
        l->addWidget(BeginDate, 2, 0);
        l->addWidget(EndDate, 2, 1);
        // The first two parameters are references to the member pointers: the call itself sets
        // FastDay1 to FastDay4, which are connected further down.
        auto links = [this](ui::TLinkLabel*& yesterday, ui::TLinkLabel*& today, const char* y, const char* t) {
            auto* row = new QHBoxLayout;
            yesterday = new ui::TLinkLabel(QStringLiteral("Вчера"), PeriodSheet);
            yesterday->setObjectName(QString::fromLatin1(y));
            today = new ui::TLinkLabel(QStringLiteral("Сегодня"), PeriodSheet);
            today->setObjectName(QString::fromLatin1(t));
            row->addWidget(yesterday);
            row->addWidget(today);
            row->addStretch(1);
            return row;
        };
        l->addLayout(links(FastDay1, FastDay2, "FastDay1", "FastDay2"), 3, 0);
        l->addLayout(links(FastDay3, FastDay4, "FastDay3", "FastDay4"), 3, 1);
        NeedOrderCheck = new QCheckBox(QStringLiteral("Выбрать определенные заказы"), PeriodSheet);
        NeedOrderCheck->setObjectName(QStringLiteral("NeedOrderCheck"));
        l->addWidget(NeedOrderCheck, 4, 0, 1, 2);
        l->setRowStretch(5, 1);
    }

    OrderSheet = page(Pager, "OrderSheet", QStringLiteral("Заказы >"));
    {
        auto* l = new QVBoxLayout(OrderSheet);
        GridLabel = new QLabel(QStringLiteral("Включить только отмеченные заказы:"), OrderSheet);
        SelectAll = new QCheckBox(QStringLiteral("Отметить все"), OrderSheet);
        SelectAll->setObjectName(QStringLiteral("SelectAll"));
        Grid = new QTableWidget(0, 3, OrderSheet);
        Grid->setObjectName(QStringLiteral("Grid"));
        Grid->horizontalHeader()->hide();
        Grid->verticalHeader()->hide();
        Grid->setColumnHidden(OrderColId, true);
        Grid->setItemDelegateForColumn(OrderColText, new ui::THtmlDelegate(Grid));
        Grid->setColumnWidth(OrderColMark, 40);
        Grid->horizontalHeader()->setSectionResizeMode(OrderColText, QHeaderView::Stretch);
        // This stops text editing only. The marks can still be ticked, as the delegate handles a
        // click on a checkable cell without an edit trigger.
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setSelectionMode(QAbstractItemView::NoSelection);
        Grid->verticalHeader()->setDefaultSectionSize(21);
        l->addWidget(GridLabel);
        l->addWidget(SelectAll);
        l->addWidget(Grid, 1);
    }

    ParamsSheet = page(Pager, "ParamsSheet", QStringLiteral("Параметры >"));
    {
        auto* l = new QGridLayout(ParamsSheet);
        l->addWidget(new QLabel(QStringLiteral("№:"), ParamsSheet), 0, 0);
        Number = new QLineEdit(ParamsSheet);
        Number->setObjectName(QStringLiteral("Number"));
        ui::LimitToColumn(Number, QStringLiteral("Путевые"), QStringLiteral("НомерДок"));
        l->addWidget(Number, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("По умолчанию — <b>№ заказа</b>"), ParamsSheet), 1, 1);
        l->addWidget(new QLabel(QStringLiteral("Дата документа:"), ParamsSheet), 2, 0);
        WayListDate = new QDateEdit(ParamsSheet);
        WayListDate->setObjectName(QStringLiteral("WayListDate"));
        WayListDate->setCalendarPopup(true);
        WayListDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        l->addWidget(WayListDate, 2, 1);
        l->addWidget(new QLabel(QStringLiteral("Вид путевого листа:"), ParamsSheet), 3, 0, 1, 2);
        // Check boxes in an exclusive group behave as radio buttons: ticking one clears the other.
        // The button's ID in the group is the form code, which FormCode reads back.
        Forms = new QButtonGroup(this);
        Forms->setExclusive(true);
        // T is later indexed by code - 1, so the forms have to come in the order of their codes,
        // from 1 up without gaps.
        for (const auto& [code, caption] : waylist::Forms()) {
            auto* box = new QCheckBox(caption, ParamsSheet);
            box->setObjectName(QStringLiteral("T%1").arg(code));
            Forms->addButton(box, code);
            T << box;
        }
        int place = 4;
        // The codes are laid out by kFormPlaces, while T keeps the order of the codes. Code 6 is
        // third in the list: T[5] goes to row 6, after code 1 in row 4 and code 2 in row 5. After
        // eight boxes place is 12, the empty row that takes the stretch.
        for (const int code : kFormPlaces)
            l->addWidget(T[code - 1], place++, 0, 1, 2);
        T[0]->setChecked(true);
        l->setColumnStretch(1, 1);
        l->setRowStretch(place, 1);
    }

    auto* bottom = new QHBoxLayout;
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(OrderCountLabel, 1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    root->addLayout(bottom);

    // The lists' menus.
    WorkerMenu = new QMenu(this);
    WayListWorkerClearBtn = WorkerMenu->addAction(QStringLiteral("Отменить выбор"));
    WayListWorkerClearBtn->setObjectName(QStringLiteral("WayListWorkerClearBtn"));
    AutoMenu = new QMenu(this);
    WayListSelectTransportBtn = AutoMenu->addAction(QStringLiteral("Выбрать транспорт"));
    WayListSelectTransportBtn->setObjectName(QStringLiteral("WayListSelectTransportBtn"));
    WayListTransportClearBtn = AutoMenu->addAction(QStringLiteral("Отменить выбор"));
    WayListTransportClearBtn->setObjectName(QStringLiteral("WayListTransportClearBtn"));
    DriverMenu = new QMenu(this);
    WayListSelectDriverBtn = DriverMenu->addAction(QStringLiteral("Выбрать водителя"));
    WayListSelectDriverBtn->setObjectName(QStringLiteral("WayListSelectDriverBtn"));
    WayListDriverClearBtn = DriverMenu->addAction(QStringLiteral("Отменить выбор"));
    WayListDriverClearBtn->setObjectName(QStringLiteral("WayListDriverClearBtn"));
    // These are the base names under which SelectTransport and SelectDriver open their windows; a
    // name changed in one place has to be changed in the other.
    DependentWindows << QStringLiteral("WayListSelectTransportForm") << QStringLiteral("WayListSelectDriverForm");

    // Moves the focus only after the current event is done, so focusBuild comes after any focus
    // set by the change handlers. Starting it again before it fires restarts it, so several starts
    // give one call.
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { focusBuild(); }));

    // The starting values: the working firm, today.
    m_filling = true;
    const OwnFirms& firms = ctx.caches().Firms;
    AddOwnFirms(firms, Firm);
    const QDate today = ctx.clock().now().date();
    BeginDate->setSelectedDate(today);
    EndDate->setSelectedDate(today);
    WayListDate->setDate(today);
    // The page is only hidden, not removed, so its index stays valid; ticking NeedOrderCheck shows
    // it.
    Pager->setTabVisible(Pager->indexOf(OrderSheet), false);
    Pager->setCurrentWidget(FirmSheet);
    m_filling = false;

    // The form code is taken anew for the chosen firm. The grid is loaded before the count,
    // because with NeedOrderCheck on the count uses the marks standing in the grid.
    connect(Firm, &QComboBox::currentIndexChanged, this, ui::Guard([this] {
        if (m_filling)
            return;
        LoadValues();
        if (NeedOrderCheck->isChecked())
            LoadOrderGrid();
        UpdateOrderCount();
    }));
    connect(WorkerName, &QComboBox::currentIndexChanged, this, ui::Guard([this] {
        if (!m_filling)
            workerChanged();
    }));
    connect(AutoCombo, &QComboBox::currentIndexChanged, this, ui::Guard([this] {
        if (!m_filling)
            vehicleChanged();
    }));
    connect(DriverCombo, &QComboBox::currentIndexChanged, this, ui::Guard([this] {
        if (!m_filling)
            driverChanged();
    }));
    // activated comes only from the user's own pick, also when the same entry is picked again, so
    // choices made by code do not start the timer. qOverload selects start() without arguments;
    // otherwise the index of the entry could be taken for an interval.
    for (QComboBox* box : {Firm, WorkerName, AutoCombo, DriverCombo})
        connect(box, &QComboBox::activated, Timer, qOverload<>(&QTimer::start));
    connect(WorkerName, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) { popupMenu(WorkerName, WorkerMenu, at); }));
    connect(AutoCombo, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) { popupMenu(AutoCombo, AutoMenu, at); }));
    connect(DriverCombo, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) { popupMenu(DriverCombo, DriverMenu, at); }));
    // The index is cleared with the handler muted, then workerChanged is called once by hand to
    // empty the vehicles and drivers. ResetFields has to come last, as workerChanged writes a
    // count into the label that it clears.
    connect(WayListWorkerClearBtn, &QAction::triggered, this, ui::Guard([this] {
        m_filling = true;
        WorkerName->setCurrentIndex(-1);
        m_filling = false;
        for (QComboBox* box : {WorkerName, AutoCombo, DriverCombo})
            box->setToolTip(QString());
        workerChanged();
        ResetFields();
    }));
    connect(WayListSelectTransportBtn, &QAction::triggered, this, ui::Guard([this] { SelectTransport(); }));
    // The list is read again for the performer, not just deselected, so a vehicle that chooseText
    // had added from outside the list is dropped. All of it is muted, so vehicleChanged does not
    // run and the drivers are cleared here.
    connect(WayListTransportClearBtn, &QAction::triggered, this, ui::Guard([this] {
        m_filling = true;
        AutoCombo->clear();
        AutoCombo->addItems(m_setup.Vehicles(WorkerName->currentText()));
        AutoCombo->setCurrentIndex(-1);
        DriverCombo->clear();
        m_filling = false;
        AutoCombo->setToolTip(QString());
        DriverCombo->setToolTip(QString());
        ResetFields();
    }));
    connect(WayListSelectDriverBtn, &QAction::triggered, this, ui::Guard([this] { SelectDriver(); }));
    // Works like the transport one: the drivers of the current vehicle are read again, which drops
    // a name added by chooseText, and the vehicle stays chosen.
    connect(WayListDriverClearBtn, &QAction::triggered, this, ui::Guard([this] {
        m_filling = true;
        DriverCombo->clear();
        DriverCombo->addItems(m_setup.Drivers(AutoCombo->currentText()));
        DriverCombo->setCurrentIndex(-1);
        m_filling = false;
        DriverCombo->setToolTip(QString());
        ResetFields();
    }));

    // setSelectedDate does not emit clicked, the signal the calendars are connected by, so
    // periodChanged is called by hand. A step back of 1 gives yesterday, 0 gives today.
    auto setDay = [this](QCalendarWidget* calendar, int back) {
        // this-> is needed: the constructor's parameter ctx hides the method of that name, and the
        // lambda does not capture it.
        calendar->setSelectedDate(this->ctx().clock().now().date().addDays(-back));
        ui::RunGuarded([this] { periodChanged(); });
    };
    connect(FastDay1, &ui::TLinkLabel::clicked, this, ui::Guard([setDay, this] { setDay(BeginDate, 1); }));
    connect(FastDay2, &ui::TLinkLabel::clicked, this, ui::Guard([setDay, this] { setDay(BeginDate, 0); }));
    connect(FastDay3, &ui::TLinkLabel::clicked, this, ui::Guard([setDay, this] { setDay(EndDate, 1); }));
    connect(FastDay4, &ui::TLinkLabel::clicked, this, ui::Guard([setDay, this] { setDay(EndDate, 0); }));
    connect(BeginDate, &QCalendarWidget::clicked, this, ui::Guard([this] { periodChanged(); }));
    // A day clicked in the end calendar changes the period as well: the
    // grid and the count follow it.
    connect(EndDate, &QCalendarWidget::clicked, this, ui::Guard([this] { periodChanged(); }));
    // toggled also fires on setChecked from code, and OpenForOrder relies on that to show and fill
    // the order page. The tab is made visible before it is chosen, and the grid is loaded before
    // the count.
    connect(NeedOrderCheck, &QCheckBox::toggled, this, ui::Guard([this] {
        const bool on = NeedOrderCheck->isChecked();
        Pager->setTabVisible(Pager->indexOf(OrderSheet), on);
        if (on) {
            LoadOrderGrid();
            Pager->setCurrentWidget(OrderSheet);
        }
        UpdateOrderCount();
    }));
    // Muting the grid gives one count for the whole pass: with 50 rows, itemChanged would
    // otherwise start 50 of them.
    connect(SelectAll, &QCheckBox::clicked, this, ui::Guard([this] {
        const Qt::CheckState state = SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
        m_filling = true;
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (QTableWidgetItem* it = Grid->item(r, OrderColMark))
                it->setCheckState(state);
        m_filling = false;
        UpdateOrderCount();
    }));
    // Filling the grid emits itemChanged too, so only a change of a mark made outside a muted
    // stretch is counted.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!m_filling && it->column() == OrderColMark)
            ui::RunGuarded([this] { UpdateOrderCount(); });
    });
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == FirmSheet || Pager->currentWidget() == DriverSheet)
            Timer->start();
    });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Puts the focus on the build button. During NewWayList it does nothing, so the change handlers
// run by the prefill do not pull the focus about.
void TWayListForm::focusBuild()
{
    if (!m_prefilling)
        OKBtn->setFocus();
}

// exec returns only when the menu is closed, and the handler of the chosen action runs inside it.
// The box is therefore still disabled while that handler works, and is enabled afterwards.
void TWayListForm::popupMenu(QComboBox* box, QMenu* menu, const QPoint& at)
{
    box->setEnabled(false);
    menu->exec(box->mapToGlobal(at));
    box->setEnabled(true);
}

// Selects a name, adding it at the end if the list lacks it: with two entries, an unknown third
// one gets index 2. An empty text that isn't in the list is not added and leaves nothing chosen.
// The change handler runs only if m_filling is off and the index really changes.
void TWayListForm::chooseText(QComboBox* box, const QString& text)
{
    int i = box->findText(text);
    if (i < 0 && !text.isEmpty()) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Ticks the form that m_setup gives as the last one for the firm in the current year. SetFormCode
// ignores a code outside its range, so the earlier tick then stays.
void TWayListForm::LoadValues()
{
    SetFormCode(m_setup.LastForm(Firm->currentData().toInt(), ctx().clock().now().date().year()));
}

// Refills the performers with nobody chosen and without running workerChanged. NewWayList looks
// its performer up in this list, so it has to be filled before that.
void TWayListForm::LoadPerformers()
{
    m_filling = true;
    WorkerName->clear();
    WorkerName->addItems(m_setup.Performers());
    WorkerName->setCurrentIndex(-1);
    m_filling = false;
}

int TWayListForm::FormCode() const
{
    // checkedId gives -1 when no box is ticked; the first form stands in for that.
    const int id = Forms->checkedId();
    return id > 0 ? id : 1;
}

// Code 3 ticks T[2], and the exclusive group clears the box ticked before. A code outside 1 to 8
// changes nothing, which also keeps the index inside T.
void TWayListForm::SetFormCode(int code)
{
    if (code >= 1 && code <= 8)
        T[code - 1]->setChecked(true);
}

// Loads the vehicles of the chosen performer and drops the vehicle and driver chosen before. A
// single vehicle is picked at once, which continues the cascade through vehicleChanged; with none
// or several the count is refreshed and the vehicle box gets the focus. Without a performer both
// lists stay empty.
void TWayListForm::workerChanged()
{
    const QString performer = WorkerName->currentText();
    m_filling = true;
    AutoCombo->clear();
    DriverCombo->clear();
    m_filling = false;
    DriverCombo->setToolTip(QString());
    if (performer.isEmpty()) {
        WorkerName->setToolTip(QString());
        UpdateOrderCount();
        return;
    }
    WorkerName->setToolTip(m_setup.PerformerNote(performer));
    m_filling = true;
    AutoCombo->addItems(m_setup.Vehicles(performer));
    // A combo box filled from empty selects its first entry by itself. Going back to -1 leaves the
    // choice open and also makes the setCurrentIndex(0) below a real change, without which the
    // signal and the vehicle's handler would not run.
    AutoCombo->setCurrentIndex(-1);
    m_filling = false;
    if (AutoCombo->count() == 1) {
        AutoCombo->setCurrentIndex(0);  // the vehicle change runs
        // vehicleChanged has already run inside the call above and picks a single driver itself,
        // so this acts only if the driver is still not chosen.
        if (DriverCombo->count() == 1 && DriverCombo->currentIndex() != 0)
            DriverCombo->setCurrentIndex(0);
        focusBuild();
    } else {
        UpdateOrderCount();
        if (!m_prefilling)
            AutoCombo->setFocus();
    }
}

// Fills the drivers of the chosen vehicle. A single driver is picked at once, and driverChanged
// then reloads the grid and the count; otherwise both are done here and the driver box gets the
// focus. With no vehicle the drivers stay empty, but the grid and count are still brought up to
// date.
void TWayListForm::vehicleChanged()
{
    DriverCombo->setToolTip(QString());
    m_filling = true;
    DriverCombo->clear();
    m_filling = false;
    if (AutoCombo->currentIndex() < 0) {
        if (NeedOrderCheck->isChecked())
            LoadOrderGrid();
        UpdateOrderCount();
        return;
    }
    m_filling = true;
    DriverCombo->addItems(m_setup.Drivers(AutoCombo->currentText()));
    // As with the vehicles: the entry selected by filling is undone, so that picking the only
    // driver emits the signal.
    DriverCombo->setCurrentIndex(-1);
    m_filling = false;
    if (DriverCombo->count() == 1) {
        DriverCombo->setCurrentIndex(0);  // the driver change runs
        focusBuild();
    } else {
        if (NeedOrderCheck->isChecked())
            LoadOrderGrid();
        UpdateOrderCount();
        if (!m_prefilling)
            DriverCombo->setFocus();
    }
}

// Last step of the cascade. The phone for the tooltip is looked up by driver and vehicle together,
// and the grid is loaded again because the driver is one of its conditions.
void TWayListForm::driverChanged()
{
    DriverCombo->setToolTip(QString());
    if (DriverCombo->currentIndex() >= 0)
        DriverCombo->setToolTip(m_setup.DriverPhone(DriverCombo->currentText(), AutoCombo->currentText()));
    focusBuild();
    if (NeedOrderCheck->isChecked())
        LoadOrderGrid();
    UpdateOrderCount();
}

// Common end of the calendar clicks and the day links. The grid goes first, since the count may
// rest on its marks.
void TWayListForm::periodChanged()
{
    if (NeedOrderCheck->isChecked())
        LoadOrderGrid();
    UpdateOrderCount();
}

// Leaves the count label empty rather than at a number, and the grid without rows. m_filling gets
// its earlier value back, not false, so a call from inside a muted stretch does not end the
// muting.
void TWayListForm::ResetFields()
{
    OrderCountLabel->clear();
    const bool was = m_filling;
    m_filling = true;
    Grid->setRowCount(0);
    m_filling = was;
}

// Shows the orders for the firm, driver, period and vehicle now chosen. Setting cells emits
// itemChanged, so the filling is muted, and m_filling returns to the value it had.
void TWayListForm::LoadOrderGrid()
{
    const bool was = m_filling;
    m_filling = true;
    Grid->setRowCount(0);
    const QList<WayListOrderLine> orders = m_setup.Orders(Firm->currentData().toInt(), DriverCombo->currentText(),
                                                          BeginDate->selectedDate(), EndDate->selectedDate(),
                                                          AutoCombo->currentText());
    Grid->setRowCount(int(orders.size()));
    for (int r = 0; r < orders.size(); ++r) {
        Grid->setItem(r, OrderColId, new QTableWidgetItem(QString::number(orders[r].id)));
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The marks are set from OrderList: with 15 in it and orders 12, 15 and 20 found, only 15
        // is ticked.
        mark->setCheckState(OrderList.contains(orders[r].id) ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(r, OrderColMark, mark);
        Grid->setItem(r, OrderColText, new QTableWidgetItem(orders[r].html));
    }
    m_filling = was;
}

// IDs of the ticked orders, in grid order. A row without a mark cell is skipped; a row with one
// must also have its ID cell, as LoadOrderGrid makes them together.
QList<int> TWayListForm::MarkedOrders() const
{
    QList<int> out;
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, OrderColMark) && Grid->item(r, OrderColMark)->checkState() == Qt::Checked)
            out << Grid->item(r, OrderColId)->text().toInt();
    return out;
}

// Takes the state of the pages at this moment. A box with nothing chosen gives an empty name,
// which OKBtnClick refuses. The marks are read only when orders are chosen one by one, so ticks
// left in the hidden grid have no effect.
WayListChoice TWayListForm::Choice() const
{
    WayListChoice c;
    c.firmId = Firm->currentData().toInt();
    c.performer = WorkerName->currentText();
    c.vehicle = AutoCombo->currentText();
    c.driver = DriverCombo->currentText();
    c.from = BeginDate->selectedDate();
    c.to = EndDate->selectedDate();
    c.chooseOrders = NeedOrderCheck->isChecked();
    if (c.chooseOrders)
        c.marked = MarkedOrders();
    return c;
}

// Counts anew from the whole choice, so it belongs after the boxes and the grid have got their new
// values.
void TWayListForm::UpdateOrderCount()
{
    OrderCountLabel->setText(WayListSetup::CountText(m_setup.Count(Choice())));
}

// Puts in the firm, performer, vehicle, driver and start day of an order. The order of steps
// matters: a performer's change empties the vehicles and drivers, and a vehicle's change empties
// the drivers, so each is set before what depends on it. If m_setup gives no prefill, the boxes
// stay as they are and only OrderList and the count are updated.
void TWayListForm::NewWayList(int orderId)
{
    m_prefilling = true;
    m_filling = true;
    const std::optional<WayListPrefill> p = m_setup.Prefill(orderId);
    if (p) {
        const int firm = Firm->findData(p->firmId);
        if (firm >= 0)
            Firm->setCurrentIndex(firm);
        // A performer missing from the list gives -1, nobody chosen; unlike the vehicle and the
        // driver below, the name is not added.
        WorkerName->setCurrentIndex(WorkerName->findText(p->performer));
    }
    m_filling = false;
    if (p) {
        // The firm and performer were set with their handlers muted, so the form code and the
        // vehicles are loaded by hand here.
        LoadValues();
        workerChanged();
        m_filling = true;
        // workerChanged may have picked this vehicle already as the only one; then nothing is done
        // twice. Otherwise the muting is lifted just for chooseText, so that vehicleChanged loads
        // the drivers.
        if (!p->vehicle.isEmpty() && AutoCombo->currentText() != p->vehicle) {
            m_filling = false;
            chooseText(AutoCombo, p->vehicle);  // the vehicle change runs
            m_filling = true;
        }
        if (!p->driver.isEmpty() && DriverCombo->currentText() != p->driver) {
            m_filling = false;
            chooseText(DriverCombo, p->driver);
            m_filling = true;
        }
        if (p->start.isValid()) {
            // Both calendars get the order's start, a period of one day. Setting them by code does
            // not run periodChanged; the count at the end takes the new days in.
            BeginDate->setSelectedDate(p->start);
            EndDate->setSelectedDate(p->start);
        }
    }
    // This is what makes LoadOrderGrid tick the order later. An order already listed is not added
    // twice.
    if (!OrderList.contains(orderId))
        OrderList << orderId;
    m_filling = false;
    m_prefilling = false;
    UpdateOrderCount();
}

void TWayListForm::SelectTransport()
{
    if (!host())
        return;
    ctx().CheckConnection();
    // The answer comes back through the exchange under this form's Ref() and the number 38, the
    // same pair FormActivate takes it by.
    TSelectTransportForm::Open(*host(), QStringLiteral("WayListSelectTransportForm"), Ref(), 38);
}

// Same way as SelectTransport, with the number 39 for the answer. Without a host neither opens a
// window.
void TWayListForm::SelectDriver()
{
    if (!host())
        return;
    ctx().CheckConnection();
    TSelectDriverForm::OpenRequest r;
    r.baseName = QStringLiteral("WayListSelectDriverForm");
    r.wnd = Ref();
    r.prm = 39;
    TSelectDriverForm::Open(*host(), r);
}

// Collects what the selection windows left for this form; an empty text means there is nothing to
// take. The vehicle goes before the driver, because its change clears the driver list and would
// wipe out a driver set earlier. A name outside the current list is added by chooseText.
void TWayListForm::FormActivate()
{
    ui::RunGuarded([this] {
        const QString vehicle = ctx().exchange().Take(Ref(), 38);
        if (!vehicle.isEmpty()) {
            chooseText(AutoCombo, vehicle);
            focusBuild();
        }
        const QString driver = ctx().exchange().Take(Ref(), 39);
        if (!driver.isEmpty()) {
            chooseText(DriverCombo, driver);
            focusBuild();
        }
    });
}

// F1 and Escape end here and are not passed on; other keys go to the base form.
void TWayListForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("putevoj_list.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// Checks the choice, finds the IDs and builds the document. Gives true only when Build has
// returned; a refusal, an error or a missing right gives false, the last without a message. The
// returns inside the lambda leave only the lambda, so the result is carried out in built.
bool TWayListForm::OKBtnClick()
{
    bool built = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        if (!ctx().rights().ACCESS_DOC_WAYLIST)
            return;
        const WayListChoice c = Choice();
        const auto refuse = [this](const QString& html) { ctx().messages().ShowInformation(QStringLiteral("Ошибка"), html); };
        if (c.performer.isEmpty())
            return refuse(QStringLiteral("Не указан <b>исполнитель</b>."));
        if (c.vehicle.isEmpty())
            return refuse(QStringLiteral("Не указан <b>транспорт</b>."));
        if (c.driver.isEmpty())
            return refuse(QStringLiteral("Не указан <b>водитель</b>."));
        waylist::Input in;
        in.form = FormCode();
        in.number = Number->text().trimmed();
        in.docDate = QDateTime(WayListDate->date(), QTime(0, 0));
        in.firmId = c.firmId;
        // The boxes hold names only, so the IDs are looked up at the moment of building. The
        // performer and the driver are looked up together with the vehicle.
        in.workerId = m_setup.PerformerId(c.performer, c.vehicle);
        in.autoId = m_setup.VehicleId(c.vehicle);
        in.driverId = m_setup.DriverId(c.driver, c.vehicle);
        // A name removed or switched off meanwhile is not written as ID 0.
        if (in.workerId == 0)
            return refuse(QStringLiteral("Исполнитель <b>%1</b> не найден.").arg(c.performer.toHtmlEscaped()));
        // The message is HTML, so names are escaped before they are put in, or signs such as an
        // ampersand could be read as markup.
        if (in.autoId == 0)
            return refuse(QStringLiteral("Транспорт <b>%1</b> не найден.").arg(c.vehicle.toHtmlEscaped()));
        if (in.driverId == 0)
            return refuse(QStringLiteral("Водитель <b>%1</b> не найден.").arg(c.driver.toHtmlEscaped()));
        in.beginDate = c.from;
        in.endDate = c.to;
        in.addCond = waylist::ConditionText(c.chooseOrders, c.marked);
        try {
            // LastFile changes only after Build has returned; on a DocumentError it keeps the file
            // of the earlier build.
            LastFile = waylist::Build(ctx(), in, true).file;
            built = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return built;
}

// Opens the form filled in for one order. Gives nullptr without a message when the right is
// missing, and with one when the ID is zero or negative.
TWayListForm* TWayListForm::OpenForOrder(TChildWindowHost& host, int orderId, QAction* command)
{
    AppContext& ctx = HostContext(host);
    if (!ctx.rights().ACCESS_DOC_WAYLIST)
        return nullptr;
    ctx.CheckConnection();
    if (orderId <= 0) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран заказ."));
        return nullptr;
    }
    return OpenChildWindow<TWayListForm>(host, {.name = QStringLiteral("WayListForm"), .command = command},
                                         {.prepare =
                                              [orderId](TWayListForm& w) {
                                                  // The order of these calls is needed: NewWayList
                                                  // finds the performer in the list LoadPerformers has
                                                  // filled, and ticking NeedOrderCheck loads the grid
                                                  // at once, so the firm, driver, period and OrderList
                                                  // must be set by then. The order page ends up in
                                                  // front, with the order ticked if it is among those
                                                  // found.
                                                  w.LoadValues();
                                                  w.LoadPerformers();
                                                  w.NewWayList(orderId);
                                                  w.NeedOrderCheck->setChecked(true);
                                              },
                                          .load = [](TWayListForm& w) { w.CancelBtn->setFocus(); }});
}

}  // namespace kv

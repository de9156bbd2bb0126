/*
 * Shows drivers with their vehicles and their occupancy on a chosen day, and lets the user set
 * statuses, open cards or pick a row for another window. GetList carries the data: the filter
 * fields become a BoardFilter, DriverBoard returns m_rows, fillRows writes them to the grid,
 * LoadStatuses adds the day's statuses and sortByStatus may reorder the lot. Grid row r must stand
 * for m_rows[r], since the actions find their driver by the current row number. While m_loading is
 * set, field changes made by code do not start a new query, and m_settling does the same for
 * column widths. The constructor only builds and connects; Open and OpenPicking load the data
 * afterwards.
 */
#include "desk/windows/WorkerListUnit.h"

#include "desk/windows/BusyBarDelegate.h"
#include "shell/ColorScheme.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"

#include "fleet/BusyStatus.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "fleet/windows/DriverEditUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
#include <numeric>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Widens the columns the user sizes so that their captions show whole.
void fitCaptions(QTableWidget* grid)
{
    QHeaderView* h = grid->horizontalHeader();
    for (int i = 0; i < h->count(); ++i) {
        // Sections with another resize mode get their width from the header, so setting one here
        // would be pointless.
        if (h->sectionResizeMode(i) != QHeaderView::Interactive)
            continue;
        // The 16 pixels are room around the text: a caption 60 wide needs 76, so a column of 50
        // grows to 76 and one of 100 stays. Columns are not narrowed here.
        const int needs = h->fontMetrics().horizontalAdvance(h->model()->headerData(i, Qt::Horizontal).toString()) + 16;
        if (h->sectionSize(i) < needs)
            h->resizeSection(i, needs);
    }
}

// Stands first in the lists that fill() loads. Filter() passes it on as ordinary text when nothing
// is chosen, so changing the wording also changes what the reader of BoardFilter receives.
const QString kAll = QStringLiteral("(все)");

// Sized for 12 characters and not for the longest entry, so one long name from the database cannot
// stretch the form.
QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// Accepts digits with at most one comma: "12,5" can be typed, "12.5" and "-3" cannot. An empty
// field and a lone comma also pass, and Filter() hands the text on unconverted.
QLineEdit* number(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToFormat(e, 10);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*,?[0-9]*")), e));
    return e;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Reloads a list from the first column of a query and keeps the selected text if it is still
// there. The box's signals are blocked, because clearing and refilling it would otherwise start a
// rebuild of the board at each change of index.
void fill(QComboBox* box, db::Database& db, const QString& sql, const QVariant& yes)
{
    const QString current = box->currentText();
    QSignalBlocker b(box);
    box->clear();
    box->addItem(kAll);
    db::Query q(db, sql);
    // The query for the categories has no such parameter, so the value is bound only where the
    // text asks for it.
    if (sql.contains(QStringLiteral(":Да")))
        q.bind(QStringLiteral("Да"), yes);
    for (q.open(); !q.eof(); q.next()) {
        const QString v = q.str(q.fieldNames().value(0));
        // Blank values and repeats are left out. The comparison is exact, so two spellings that
        // differ in case both stay.
        if (!v.trimmed().isEmpty() && box->findText(v) < 0)
            box->addItem(v);
    }
    // findText gives -1 for a text that has gone, and max turns that into 0, the "(все)" entry.
    box->setCurrentIndex(std::max(0, box->findText(current)));
}

}  // namespace

// Widgets first, connections after: the starting values (today's date, the ticked boxes, the white
// list) are set while nobody listens, so they start no query. The tail relies on the same order,
// since buildBusyPopup needs Grid and colorFields needs the filter fields.
TWorkerListForm::TWorkerListForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Занятость водителей"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // A logical column takes two grid columns, caption and field: col 2 puts the caption in column
    // 4 and the field in column 5.
    auto add = [&](int row, int col, const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    AutoType = combo("AutoType", this);
    WorkerType = combo("WorkerType", this);
    // Filter() passes the index of this list, not its text, so the order of the entries carries
    // the meaning.
    WorkerType->addItems({kAll, QStringLiteral("Наш"), QStringLiteral("Привлеченный")});
    District = combo("District", this);
    WorkerGroup = combo("WorkerGroup", this);
    Worker = combo("Worker", this);
    AutoCombo = combo("AutoCombo", this);
    Driver = combo("Driver", this);
    DriverList = combo("DriverList", this);
    DriverList->addItems({QStringLiteral("Все"), QStringLiteral("Белый список"), QStringLiteral("Черный список")});
    // Again an index that goes into the filter. The board starts on the white list, and
    // ResetFilters returns to the same entry.
    DriverList->setCurrentIndex(1);
    add(0, 0, QStringLiteral("Тип транспорта:"), AutoType);
    add(1, 0, QStringLiteral("Тип перевозчика:"), WorkerType);
    add(2, 0, QStringLiteral("Стоянка:"), District);
    // Puts a list, its search box and its "next" button into one widget that fits a single cell.
    // The box comes in as a reference to the form's member and must be created before the
    // connections below copy its pointer.
    auto searched = [this](QComboBox* list, QLineEdit*& box, const char* name) {
        box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setPlaceholderText(QStringLiteral("Найти"));
        ui::LimitToFormat(box, 60);
        // Wide enough for its "Найти".
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("Найти")) + 16);
        auto* next = new QPushButton(QStringLiteral("далее"), this);
        next->setObjectName(QString::fromLatin1(name) + QStringLiteral("Next"));
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(list, 2);
        h->addWidget(box, 1);
        h->addWidget(next);
        // Typing searches from the top of the list, while the button goes on from the selected
        // entry.
        connect(box, &QLineEdit::textEdited, this, ui::Guard([this, list](const QString& t) { FindInList(list, t, false); }));
        connect(next, &QPushButton::clicked, this, ui::Guard([this, list, box] { FindInList(list, box->text(), true); }));
        return w;
    };
    add(0, 1, QStringLiteral("Исполнитель:"), searched(Worker, WorkerSearch, "WorkerSearch"));
    add(1, 1, QStringLiteral("Марка:"), searched(AutoCombo, AutoSearch, "AutoSearch"));
    add(2, 1, QStringLiteral("Водитель:"), searched(Driver, DriverSearch, "DriverSearch"));
    add(3, 1, QStringLiteral("Репутация:"), DriverList);
    add(4, 1, QStringLiteral("Категория:"), WorkerGroup);
    auto pair = [&](QLineEdit* from, QLineEdit* to) {
        auto* h = new QHBoxLayout;
        h->addWidget(from);
        h->addWidget(new QLabel(QStringLiteral("—"), this));
        h->addWidget(to);
        auto* w = new QWidget(this);
        h->setContentsMargins(0, 0, 0, 0);
        w->setLayout(h);
        return w;
    };
    GPFrom = number("GPFrom", this);
    GPTo = number("GPTo", this);
    KEFrom = number("KEFrom", this);
    KETo = number("KETo", this);
    add(0, 2, QStringLiteral("Тоннаж:"), pair(GPFrom, GPTo));
    add(1, 2, QStringLiteral("Кол-во палет:"), pair(KEFrom, KETo));
    S1From = number("S1From", this);
    S1To = number("S1To", this);
    S2From = number("S2From", this);
    S2To = number("S2To", this);
    S3From = number("S3From", this);
    S3To = number("S3To", this);
    VOLFrom = number("VOLFrom", this);
    VOLTo = number("VOLTo", this);
    add(0, 3, QStringLiteral("Длина, м:"), pair(S1From, S1To));
    add(1, 3, QStringLiteral("Ширина, м:"), pair(S2From, S2To));
    add(2, 3, QStringLiteral("Высота, м:"), pair(S3From, S3To));
    add(3, 3, QStringLiteral("Объем, м3:"), pair(VOLFrom, VOLTo));
    Registration = new QLineEdit(this);
    Registration->setObjectName(QStringLiteral("Registration"));
    ui::LimitToFormat(Registration, 255);
    Residence = new QLineEdit(this);
    Residence->setObjectName(QStringLiteral("Residence"));
    ui::LimitToFormat(Residence, 255);
    add(2, 2, QStringLiteral("Прописка водителя:"), Registration);
    add(3, 2, QStringLiteral("Факт. адрес водителя:"), Residence);
    WorkerPlace = new QLineEdit(this);
    WorkerPlace->setObjectName(QStringLiteral("WorkerPlace"));
    ui::LimitToFormat(WorkerPlace, 255);
    add(4, 2, QStringLiteral("Факт. адрес исполнителя:"), WorkerPlace);
    GridSearch = new QLineEdit(this);
    GridSearch->setObjectName(QStringLiteral("GridSearch"));
    ui::LimitToFormat(GridSearch, 255);
    GridSearch->setMinimumWidth(GridSearch->fontMetrics().horizontalAdvance(QStringLiteral("Найти")) * 2);
    GridSearchNext = button("GridSearchNext", QStringLiteral("далее"), this);
    {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(GridSearch, 1);
        h->addWidget(GridSearchNext);
        g->addWidget(new QLabel(QStringLiteral("Поиск в таблице:"), this), 4, 6);
        g->addLayout(h, 4, 7);
    }
    MoreJoin = new QCheckBox(QStringLiteral("Доп. привязки водителей"), this);
    MoreJoin->setObjectName(QStringLiteral("MoreJoin"));
    ShowStatus = new QCheckBox(QStringLiteral("Статусы занятости"), this);
    ShowStatus->setObjectName(QStringLiteral("ShowStatus"));
    ShowStatus->setChecked(true);
    ShowAutoTypeParams = new QCheckBox(QStringLiteral("Характеристки транспорта"), this);
    ShowAutoTypeParams->setObjectName(QStringLiteral("ShowAutoTypeParams"));
    ShowAutoTypeParams->setChecked(true);
    auto* view = new QVBoxLayout;
    view->addWidget(MoreJoin);
    view->addWidget(ShowAutoTypeParams);
    ShowRoute = new QCheckBox(QStringLiteral("Маршрут по заказу"), this);
    ShowRoute->setObjectName(QStringLiteral("ShowRoute"));
    view->addWidget(ShowRoute);
    g->addLayout(view, 3, 0, 1, 2);
    // Eight grid columns are the four caption and field pairs above, so the tags take the full
    // width.
    g->addWidget(buildTags(), 5, 0, 1, 8);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(7, 1);
    v->addLayout(g);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата занятости:"), this));
    BusyDate = new QDateEdit(this);
    BusyDate->setObjectName(QStringLiteral("BusyDate"));
    BusyDate->setCalendarPopup(true);
    BusyDate->setDate(ctx.clock().now().date());
    dates->addWidget(BusyDate);
    PrevBtn = button("PrevBtn", QStringLiteral("Назад"), this);
    NextBtn = button("NextBtn", QStringLiteral("Вперед"), this);
    TodayBtn = button("TodayBtn", QStringLiteral("Сегодня"), this);
    TomorrowBtn = button("TomorrowBtn", QStringLiteral("Завтра"), this);
    for (QPushButton* b : {PrevBtn, NextBtn, TodayBtn, TomorrowBtn})
        dates->addWidget(b);
    dates->addWidget(ShowStatus);
    BusySort = new QCheckBox(QStringLiteral("Сортировка по статусу"), this);
    BusySort->setObjectName(QStringLiteral("BusySort"));
    BusySort->setChecked(true);
    dates->addWidget(BusySort);
    dates->addStretch(1);
    FindBtn = button("FindBtn", QStringLiteral("Применить"), this);
    ResetBtn = button("ResetBtn", QStringLiteral("Сброс"), this);
    dates->addWidget(FindBtn);
    dates->addWidget(ResetBtn);
    v->addLayout(dates);

    NotFound = new QLabel(QStringLiteral("Не найдено соответствий."), this);
    NotFound->setObjectName(QStringLiteral("NotFound"));
    NotFound->hide();
    v->addWidget(NotFound);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(ColCount);
    // The captions must follow the order of the Col constants, which fillRows uses for its texts
    // as well.
    Grid->setHorizontalHeaderLabels({QStringLiteral("Тип транспорта"), QStringLiteral("Транспорт"), QStringLiteral("Тоннаж"),
                                     QStringLiteral("Длина"), QStringLiteral("Ширина"), QStringLiteral("Высота"),
                                     QStringLiteral("Объем"), QStringLiteral("Палеты"), QStringLiteral("Исполнитель"),
                                     QStringLiteral("Водитель"), QStringLiteral("Телефон"), QStringLiteral("Стоянка"),
                                     QStringLiteral("Статус"), QStringLiteral("Комментарий"), QStringLiteral("Загрузка"),
                                     QStringLiteral("Разгрузка")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The buttons and menus work on one current row, so more than one selected row would mislead.
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The delegate works from the roles that LoadStatuses stores in the status items. The grid
    // does not take ownership of a delegate, so it is given Grid as its parent. The accent colour
    // is read once, here.
    Grid->setItemDelegateForColumn(ColStatus, new TBusyBarDelegate(
                                                  ui::ToQColor(AccentColors(ctx.options().personal.Accent).Dark), Grid));
    fitCaptions(Grid);
    v->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    SetBusyStatusBtn = button("SetBusyStatusBtn", QStringLiteral("Задать статус"), this);
    AutoEditBtn = button("AutoEditBtn", QStringLiteral("Транспорт"), this);
    DriverBtn = button("DriverBtn", QStringLiteral("Водитель"), this);
    WorkerBtn = button("WorkerBtn", QStringLiteral("Исполнитель"), this);
    SMSSenderBtn = button("SMSSenderBtn", QStringLiteral("SMS-рассылка"), this);
    MailSenderBtn = button("MailSenderBtn", QStringLiteral("E-mail рассылка"), this);
    SelectBtn = button("SelectBtn", QStringLiteral("Выбрать"), this);
    // Stays hidden on the ordinary board; OpenPicking shows it.
    SelectBtn->hide();
    CancelBtn = button("CancelBtn", QStringLiteral("Закрыть"), this);
    buttons->addWidget(SetBusyStatusBtn);
    buttons->addWidget(AutoEditBtn);
    buttons->addWidget(DriverBtn);
    buttons->addWidget(WorkerBtn);
    buttons->addWidget(SMSSenderBtn);
    buttons->addWidget(MailSenderBtn);
    buttons->addStretch(1);
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    // The cards only for those who may edit them.
    AutoEditBtn->setVisible(ctx.rights().ACCESS_EDITOR_TRP);
    // Visibility is also the permission check: the click handlers and the double click test
    // isVisible() on these buttons before they open a card.
    DriverBtn->setVisible(ctx.rights().ACCESS_EDITOR_DRV);
    WorkerBtn->setVisible(ctx.rights().ACCESS_EDITOR_WRK);
    v->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // The common answer to a changed filter. Without the m_loading test, ResetFilters would query
    // the database once for each list it sets back.
    const auto rebuild = ui::Guard([this] {
        if (!m_loading)
            GetList();
    });
    for (QComboBox* c : {AutoType, WorkerType, WorkerGroup, District, Worker, AutoCombo, Driver, DriverList})
        connect(c, &QComboBox::currentIndexChanged, this, rebuild);
    connect(GridSearch, &QLineEdit::textChanged, this, [this] { FindInGrid(false); });
    connect(GridSearchNext, &QPushButton::clicked, this, ui::Guard([this] { FindInGrid(true); }));
    // textEdited reports typing and not clear() or setText(), so a reset stays quiet. The three
    // address fields are not connected here; their text counts from the next GetList, for instance
    // after FindBtn.
    for (QLineEdit* e : {GPFrom, GPTo, KEFrom, KETo, S1From, S1To, S2From, S2To, S3From, S3To, VOLFrom, VOLTo})
        connect(e, &QLineEdit::textEdited, this, rebuild);
    connect(MoreJoin, &QCheckBox::toggled, this, rebuild);
    connect(ShowAutoTypeParams, &QCheckBox::toggled, this, [this] { showColumns(); });
    // The order places are read only while the box is ticked, so showing the two columns is not
    // enough and the statuses must be loaded again to fill them.
    connect(ShowRoute, &QCheckBox::toggled, this, ui::Guard([this] {
                showColumns();
                LoadStatuses();
            }));
    connect(AutoEditBtn, &QPushButton::clicked, this, ui::Guard([this] { AutoEditBtnClick(); }));
    connect(DriverBtn, &QPushButton::clicked, this, ui::Guard([this] { DriverBtnClick(); }));
    connect(WorkerBtn, &QPushButton::clicked, this, ui::Guard([this] { WorkerBtnClick(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(SMSSenderBtn, &QPushButton::clicked, this, ui::Guard([this] { SMSSenderBtnClick(); }));
    connect(MailSenderBtn, &QPushButton::clicked, this, ui::Guard([this] { MailSenderBtnClick(); }));
    // The widths the user gives the columns are kept.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Widths that showColumns sets are not the user's choice and are skipped through
        // m_settling. Zero is refused because in m_widths it means that no width was chosen.
        if (!m_settling && !m_loading && column >= 0 && column < ColCount && width > 0)
            m_widths[column] = width;
    });
    connect(ShowStatus, &QCheckBox::toggled, this, ui::Guard([this] {
                // Sorting by status has no sense without statuses, so its box goes with them.
                // Switching them off leaves the rows in their present order, since sortByStatus
                // then returns at once.
                BusySort->setVisible(ShowStatus->isChecked());
                LoadStatuses();
                sortByStatus();
            }));
    // A full rebuild and not just a sort: m_rows itself was reordered, and a new query is the way
    // back to the order DriverBoard gives.
    connect(BusySort, &QCheckBox::toggled, this, rebuild);
    connect(FindBtn, &QPushButton::clicked, this, ui::Guard([this] { GetList(); }));
    connect(ResetBtn, &QPushButton::clicked, this, ui::Guard([this] { ResetFilters(); }));
    // The filter holds no date, so another day changes the statuses and the sorting but not the
    // set of rows.
    connect(BusyDate, &QDateEdit::dateChanged, this, ui::Guard([this] {
                if (!m_loading) {
                    LoadStatuses();
                    sortByStatus();
                }
            }));
    // These four buttons just move the date; the dateChanged handler above does the loading.
    // Setting the date already shown emits nothing, so pressing "Сегодня" on today's board reloads
    // nothing.
    connect(PrevBtn, &QPushButton::clicked, this, ui::Guard([this] { BusyDate->setDate(BusyDate->date().addDays(-1)); }));
    connect(NextBtn, &QPushButton::clicked, this, ui::Guard([this] { BusyDate->setDate(BusyDate->date().addDays(1)); }));
    connect(TodayBtn, &QPushButton::clicked, this, ui::Guard([this] { BusyDate->setDate(this->ctx().clock().now().date()); }));
    connect(TomorrowBtn, &QPushButton::clicked, this,
            ui::Guard([this] { BusyDate->setDate(this->ctx().clock().now().date().addDays(1)); }));
    connect(SetBusyStatusBtn, &QPushButton::clicked, this, ui::Guard([this] { RunWorkerBusyInfo(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        ui::RunGuarded([this, column] {
            // Picking comes before everything else: on a picking board a double click takes the
            // row, whichever column was hit.
            if (IsPicking()) {
                SelectBtnClick();
                return;
            }
            // With "Умное открытие окон" the vehicle, performer and driver
            // columns open their cards.
            if (this->ctx().options().personal.CleverMode) {
                // Where the matching button is hidden the click falls through to the status dialog
                // below, as it does for the remaining columns.
                if (column == ColVehicle && AutoEditBtn->isVisible())
                    return AutoEditBtnClick();
                if (column == ColPerformer && WorkerBtn->isVisible())
                    return WorkerBtnClick();
                if (column == ColDriver && DriverBtn->isVisible())
                    return DriverBtnClick();
            }
            RunWorkerBusyInfo();
        });
    });
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Statuses stored anywhere (the dialogs, an order's save) show at once.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // The statuses are refreshed without sorting again, so a stored status does not move rows
        // under the user's hand.
        if (c.table == u"BusyInfo" || c.table == u"Заказы")
            ui::RunGuarded([this] { LoadStatuses(); });
        // A card saved from the board: the rows again.
        else if (!m_rows.isEmpty() && (c.table == u"Авто" || c.table == u"Водители" || c.table == u"Исполнители"))
            ui::RunGuarded([this] { GetList(); });
    });
    buildBusyPopup();
    // These names must equal the base names under which the board opens its windows, such as
    // "BusyFreeAutoEditForm" in AutoEditBtnClick and the two tag pickers in OpenTagPicker.
    DependentWindows = {QStringLiteral("WorkerBusyInfoForm"), QStringLiteral("SetLongStatusForm"), QStringLiteral("BusyFreeAutoEditForm"),
                        QStringLiteral("BusyFreeDriverEditForm"), QStringLiteral("FreeWorkerEditForm"),
                        QStringLiteral("WorkerListSelectWorkerTagForm"), QStringLiteral("WorkerListSelectAutoTagForm")};
    colorFields();
    ui::SetDesignedSize(this, {980, 615});
}

// The ordinary board, a single window. The saved options come before the data, so the first
// GetList already knows whether to sort and whether to read routes. Without ShowAllBusyList the
// grid stays empty until a filter changes or the user presses "Применить".
TWorkerListForm* TWorkerListForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TWorkerListForm>(host, {.name = QStringLiteral("WorkerListForm"), .single = true, .command = command},
                                            {.load = [](TWorkerListForm& w) {
                                                w.GetSettings();
                                                w.LoadData();
                                                if (w.ctx().options().system.ShowAllBusyList)
                                                    w.GetList();
                                                w.Grid->setFocus();
                                            }});
}

// A board opened to choose a row for another window. It is not single and does not read the saved
// options, so it starts with the constructor's ticks. The load step uses the copy in m_picking and
// not the argument.
TWorkerListForm* TWorkerListForm::OpenPicking(TChildWindowHost& host, const Picking& picking)
{
    return OpenChildWindow<TWorkerListForm>(host, {.name = picking.baseName},
                                            {.prepare =
                                                 [&](TWorkerListForm& w) {
                                                     w.m_picking = picking;
                                                     w.setWindowTitle(picking.caption);
                                                     w.SelectBtn->show();
                                                     w.SelectBtn->setDefault(true);
                                                     w.CancelBtn->setText(QStringLiteral("Отмена"));
                                                 },
                                             .load =
                                                 [](TWorkerListForm& w) {
                                                     w.LoadData();
                                                     {
                                                         // The date is set before any rows exist, so its
                                                         // change signal would load statuses for an empty
                                                         // grid. An invalid day leaves the constructor's date
                                                         // in place.
                                                         QSignalBlocker b(w.BusyDate);
                                                         if (w.m_picking.day.isValid())
                                                             w.BusyDate->setDate(w.m_picking.day);
                                                     }
                                                     if (w.ctx().options().system.ShowAllBusyList)
                                                         w.GetList();
                                                     w.Grid->setFocus();
                                                 }});
}

// Fills the filter lists and decides on the mailing buttons; it does not touch the rows. The
// selections survive where the values still exist, so it can run again on a board in use.
void TWorkerListForm::LoadData()
{
    showMassButtons();
    m_loading = true;
    db::Database& db = ctx().db();
    // The way a true value is written depends on the database, so the dialect supplies it for the
    // :Да parameter.
    const QVariant yes = ctx().dialect().GetBool(true);
    fill(AutoType, db, QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"), yes);
    fill(Worker, db, QStringLiteral("select distinct Исполнитель from Исполнители where Активно=:Да and ID>1 order by Исполнитель"), yes);
    fill(AutoCombo, db, QStringLiteral("select distinct Марка from Авто where Активно=:Да and ID>1 order by Марка"), yes);
    fill(Driver, db, QStringLiteral("select distinct Водитель from Водители where Активно=:Да and ID>1 order by Водитель"), yes);
    fill(WorkerGroup, db, QStringLiteral("select Наименование from Категории order by Наименование"), yes);
    fill(District, db, QStringLiteral("select distinct Стоянка from Авто where Активно=:Да order by Стоянка"), yes);
    m_loading = false;
}

// Takes a snapshot of the filter fields. Most lists go in as text, while carrier type and
// reputation go in by index; number fields are passed as typed.
BoardFilter TWorkerListForm::Filter() const
{
    BoardFilter f;
    f.vehicleType = AutoType->currentText();
    f.ownership = WorkerType->currentIndex();
    f.parking = District->currentText();
    f.performer = Worker->currentText();
    f.make = AutoCombo->currentText();
    f.driver = Driver->currentText();
    f.reputation = DriverList->currentIndex();
    f.tonnageFrom = GPFrom->text();
    f.tonnageTo = GPTo->text();
    f.palletsFrom = KEFrom->text();
    f.palletsTo = KETo->text();
    f.lengthFrom = S1From->text();
    f.lengthTo = S1To->text();
    f.widthFrom = S2From->text();
    f.widthTo = S2To->text();
    f.heightFrom = S3From->text();
    f.heightTo = S3To->text();
    f.volumeFrom = VOLFrom->text();
    f.volumeTo = VOLTo->text();
    f.category = WorkerGroup->currentText();
    f.performerPlace = WorkerPlace->text();
    f.registration = Registration->text();
    f.residence = Residence->text();
    f.moreJoin = MoreJoin->isChecked();
    // The ids sit in the tooltip, and the visible names decide whether they count. With no names
    // the id list keeps its default, empty state.
    if (!WorkerTag->text().isEmpty())
        f.workerTags = BoardTagIds(WorkerTag->toolTip());
    if (!AutoTag->text().isEmpty())
        f.autoTags = BoardTagIds(AutoTag->toolTip());
    f.everyWorkerTag = EveryWorkerTag->isChecked();
    f.everyAutoTag = EveryAutoTag->isChecked();
    return f;
}

// Rebuilds the board from the filters. The steps depend on one another: fillRows creates the items
// that LoadStatuses writes to, and sortByStatus compares the percentages LoadStatuses has stored.
void TWorkerListForm::GetList()
{
    const int current = Grid->currentRow();
    const int before = Grid->rowCount();
    setWindowTitle(QStringLiteral("Занятость водителей — Загрузка данных"));
    m_rows = DriverBoard(ctx()).Rows(Filter());
    fillRows();
    NotFound->setVisible(m_rows.isEmpty());
    showColumns();
    // An unchanged row count is taken as the same list, for example after a saved card, and the
    // row number is kept. With 40 rows before and after, row 7 stays current; with 38 after, row 0
    // is chosen. The match is by position, not by driver.
    if (before == Grid->rowCount() && current >= 0)
        Grid->setCurrentCell(current, 0);
    else if (!m_rows.isEmpty())
        Grid->setCurrentCell(0, 0);
    LoadStatuses();
    sortByStatus();
    setWindowTitle(m_rows.isEmpty() ? QStringLiteral("Занятость водителей")
                                    : QStringLiteral("Занятость водителей (%1)").arg(m_rows.size()));
}

// Puts the highest percentage first. The values are read from the grid's items, so LoadStatuses
// must have run for the present rows.
void TWorkerListForm::sortByStatus()
{
    if (!BusySort->isChecked() || !ShowStatus->isChecked() || m_rows.size() < 2)
        return;
    // Holds old row numbers in their new order: percentages 0, 100, 50 turn 0, 1, 2 into 1, 2, 0.
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // A row without a status has no percentage in its item, counts as 0 and sinks to the end.
    auto value = [this](int r) { return Grid->item(r, ColStatus) ? Grid->item(r, ColStatus)->data(TBusyBarDelegate::PercentRole).toInt() : 0; };
    // A stable sort keeps rows of equal percentage in the order they had, so the order from
    // DriverBoard survives inside each group.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return value(a) > value(b); });
    // Ascending row numbers mean that nothing moves, which spares the refill and the second
    // reading of statuses below.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    QList<BoardRow> sorted;
    for (int r : order)
        sorted << m_rows[r];
    const int current = Grid->currentRow();
    // The rows and the grid must change together. fillRows makes new, blank status items, which is
    // why the statuses are loaded once more. The selection afterwards stays at the same position,
    // which may now be another driver.
    m_rows = sorted;
    fillRows();
    showColumns();
    LoadStatuses();
    if (current >= 0 && current < m_rows.size())
        Grid->setCurrentCell(current, 0);
}

// Writes m_rows into the grid with new items throughout; setItem deletes the one it replaces. The
// columns from ColStatus on get blank items, so that LoadStatuses finds something to write to.
void TWorkerListForm::fillRows()
{
    // With sorting on, the table would move a row as soon as its sort column was filled, and row r
    // would no longer be m_rows[r].
    Grid->setSortingEnabled(false);
    Grid->setRowCount(int(m_rows.size()));
    // An unknown size of 0 shows as blank. Ten significant digits hide the noise of floating
    // point: 13.6 by 2.45 by 2.7 gives the volume 89.964. If one of the three is 0, the volume is
    // blank too.
    auto size = [](double v) { return v == 0 ? QString() : QString::number(v, 'g', 10); };
    for (int r = 0; r < m_rows.size(); ++r) {
        const BoardRow& b = m_rows[r];
        // The texts stand in column order up to the status, and the array's length is ColStatus. A
        // new column before the status needs its text here and its caption in the constructor.
        const QString texts[ColStatus] = {b.vehicleType, b.vehicle, QString::number(b.tonnage, 'g', 10), size(b.length),
                                          size(b.width), size(b.height), size(b.length * b.width * b.height),
                                          QString::number(b.pallets), b.performer, b.driver, b.phone, b.parking};
        for (int c = 0; c < ColStatus; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c >= ColTonnage && c <= ColPallets)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, item);
        }
        // The note is escaped first and the line breaks are added after; the other way round the
        // breaks would show as literal tags.
        Grid->item(r, ColPerformer)->setToolTip(b.performerNote.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        Grid->item(r, ColDriver)->setToolTip(BoardDriverHint(b));
        Grid->item(r, ColPhone)->setToolTip(BoardPhonesHint(b));
        for (int c = ColStatus; c < ColCount; ++c)
            Grid->setItem(r, c, new QTableWidgetItem);
    }
}

// Writes status, comment, loading and unloading for the board's day into the existing items,
// leaving the rows as they are. With the statuses switched off there are no cells, so the same
// pass clears the columns, the route included, since orders are known through the cells.
void TWorkerListForm::LoadStatuses()
{
    const QDate day = BusyDate->date();
    // One call brings the statuses of the day, and the loop below looks them up by driver, so the
    // database is not asked once per row.
    const BoardCells cells = ShowStatus->isChecked() && !m_rows.isEmpty() ? DriverBoard(ctx()).Statuses(day, day) : BoardCells();
    // The places of the day's orders, read at once.
    QHash<int, BoardOrderPlace> places;
    if (ShowRoute->isChecked()) {
        QList<int> orders;
        for (const BoardCell& c : cells)
            orders << c.orders;
        if (!orders.isEmpty())
            places = DriverBoard(ctx()).OrderPlaces(day, orders);
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        QTableWidgetItem* status = Grid->item(r, ColStatus);
        QTableWidgetItem* comment = Grid->item(r, ColComment);
        QTableWidgetItem* load = Grid->item(r, ColLoad);
        QTableWidgetItem* unload = Grid->item(r, ColUnload);
        // A row of m_rows whose items do not exist yet is passed over.
        if (!status || !comment || !load || !unload)
            continue;
        // Cleared first, because the loop over the orders writes just the places that are not
        // empty and would leave the previous day's text standing.
        for (QTableWidgetItem* item : {load, unload}) {
            item->setText({});
            item->setToolTip({});
        }
        const auto it = cells.constFind(BoardKey(m_rows[r].driverId, day));
        // With several orders on a day the last one that has a place wins, separately for loading
        // and unloading. If the second of two orders has no unloading place, the row shows its
        // loading place and the first order's unloading place. An order missing from places gives
        // an empty entry and changes nothing.
        if (it != cells.constEnd())
            for (int order : it->orders) {
                const BoardOrderPlace p = places.value(order);
                if (!p.load.isEmpty()) {
                    load->setText(p.load);
                    load->setToolTip(p.loadHint);
                }
                if (!p.unload.isEmpty()) {
                    unload->setText(p.unload);
                    unload->setToolTip(p.unloadHint);
                }
            }
        if (it == cells.constEnd()) {
            status->setText({});
            // The roles are emptied and not set to zero, so "no status" stays distinct from a
            // stored 0 % for whoever reads the item; sortByStatus treats both as 0.
            status->setData(TBusyBarDelegate::BusyRole, QVariant());
            status->setData(TBusyBarDelegate::PercentRole, QVariant());
            status->setToolTip({});
            comment->setText({});
            continue;
        }
        const BoardCell& c = *it;
        // A day taken more than once over shows its whole sum.
        status->setText(QStringLiteral("%1 %2 %").arg(c.busy ? QStringLiteral("Занят") : QStringLiteral("Свободен")).arg(c.percent));
        status->setData(TBusyBarDelegate::BusyRole, c.busy);
        // sortByStatus compares this role and not the text, so the two must be written together.
        status->setData(TBusyBarDelegate::PercentRole, c.percent);
        status->setToolTip(c.over() ? QStringLiteral("Занятость больше 100 %: ") + status->text() : status->text());
        comment->setText(c.hint);
        comment->setToolTip(c.hint);
    }
}

void TWorkerListForm::ResetFilters()
{
    // The lists again (performers, vehicles and drivers stored since the
    // board opened), and the day back to today.
    LoadData();
    // LoadData ends by dropping the flag, so it must be raised after that call. Raised before, it
    // would be down again here, and the changes below would start a query one by one.
    m_loading = true;
    BusyDate->setDate(ctx().clock().now().date());
    for (QComboBox* c : {AutoType, WorkerType, WorkerGroup, District, Worker, AutoCombo, Driver})
        c->setCurrentIndex(0);
    // This list is missing from the loop above because its default is entry 1, not 0.
    DriverList->setCurrentIndex(1);
    for (QLineEdit* e : {GPFrom, GPTo, KEFrom, KETo, S1From, S1To, S2From, S2To, S3From, S3To, VOLFrom, VOLTo, Registration,
                         Residence, WorkerPlace, WorkerTag, AutoTag})
        e->clear();
    // clear() empties the names but not the tooltips, where the ids are kept.
    WorkerTag->setToolTip({});
    AutoTag->setToolTip({});
    MoreJoin->setChecked(false);
    m_loading = false;
    // One query for the whole reset, with the flag down again.
    GetList();
}

// Opens the day dialog for the current driver, filled with what is stored for the board's day.
// With nothing stored it offers "busy", while percentage and comment come from Status as they are.
void TWorkerListForm::RunWorkerBusyInfo()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const BoardRow& b = m_rows[row];
    const BusyCalendar::Day d = BusyCalendar(ctx()).Status(b.driverId, BusyDate->date());
    TWorkerBusyInfoForm::Open(*host(), b.driverId, b.driver, BusyDate->date(), d.found ? d.busy : true, d.percent, d.hint);
}

// Builds the grid's menu from one table of four statuses, used three times: for the board's day,
// for today and for tomorrow. Like the other entries, those work on the current row.
void TWorkerListForm::buildBusyPopup()
{
    BusyPopup = new QMenu(this);
    BusyPopup->setObjectName(QStringLiteral("BusyPopup"));
    QAction* title = BusyPopup->addAction(QStringLiteral("Задать статус"));
    // A disabled action serves as the menu's heading.
    title->setEnabled(false);
    BusyPopup->addSeparator();
    BusyPopup->addAction(QStringLiteral("На дату..."), this, ui::Guard([this] { RunWorkerBusyInfo(); }));
    BusyPopup->addAction(QStringLiteral("На период..."), this, ui::Guard([this] { RunLongStatus(); }));
    BusyPopup->addSeparator();
    struct Kind {
        const char* text;
        bool busy;
        int percent;
    };
    const Kind kinds[] = {{"занят весь день", true, 100}, {"занят полдня", true, 50},
                          {"свободен весь день", false, 100}, {"свободен полдня", false, 50}};
    for (const Kind& k : kinds) {
        QString text = QString::fromUtf8(k.text);
        // The table keeps lower case because the submenus put a word in front: "занят полдня"
        // becomes "Занят полдня" here and "Сегодня занят полдня" there.
        text[0] = text[0].toUpper();
        // k is copied into the handler, since the table is local and gone once this method
        // returns. The board's date is read at the click.
        BusyPopup->addAction(text, this, ui::Guard([this, k] { SetBusyStatus(BusyDate->date(), k.busy, k.percent); }));
    }
    const struct {
        const char* menu;
        const char* prefix;
        int days;
    } ahead[] = {{"На сегодня", "Сегодня ", 0}, {"На завтра", "Завтра ", 1}};
    for (const auto& a : ahead) {
        QMenu* sub = BusyPopup->addMenu(QString::fromUtf8(a.menu));
        const int days = a.days;
        for (const Kind& k : kinds)
            sub->addAction(QString::fromUtf8(a.prefix) + QString::fromUtf8(k.text), this, ui::Guard([this, k, days] {
                               // The offset is added to the clock's date at the click, so a board
                               // left open past midnight still means the right day.
                               SetBusyStatus(this->ctx().clock().now().date().addDays(days), k.busy, k.percent);
                           }));
    }
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QTableWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& p) {
        // With no rows there is no driver to act on, so no menu opens.
        if (m_rows.isEmpty())
            return;
        // A click on a cell makes its row current first. A click beside the rows leaves the
        // current row alone, and the menu then applies to that one.
        if (const QModelIndex at = Grid->indexAt(p); at.isValid())
            Grid->setCurrentCell(at.row(), at.column());
        BusyPopup->popup(Grid->viewport()->mapToGlobal(p));
    }));
}

// Stores a day's status with an empty comment for the current row's driver. A refusal is shown to
// the user with its own title and text; without a current row nothing happens.
void TWorkerListForm::SetBusyStatus(const QDate& day, bool busy, int percent)
{
    const BoardRow* b = currentRow();
    if (!b)
        return;
    ctx().CheckConnection();
    // The grid is not touched here: the handler for BusyInfo notices in the constructor reloads
    // the statuses.
    if (const Refusal r = BusyCalendar(ctx()).SetDay(b->driverId, day, busy, percent, QString()))
        ctx().messages().ShowInformation(r.title, r.html);
}

void TWorkerListForm::RunLongStatus()
{
    const BoardRow* b = currentRow();
    if (!b)
        return;
    TSetLongStatusForm::Open(*host(), b->driverId, b->driver, ctx().clock().now().date());
}

// Selects the next entry that contains the text, ignoring case. If there is none, the selection
// stays; the search does not wrap round.
void TWorkerListForm::FindInList(QComboBox* list, const QString& text, bool next)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // Typing starts at 1 to pass over the "(все)" entry. "Next" starts behind the selection: from
    // entry 3 it looks at 4 and on.
    for (int i = next ? list->currentIndex() + 1 : 1; i < list->count(); ++i)
        if (list->itemText(i).contains(t, Qt::CaseInsensitive)) {
            // The list's change rebuilds the board.
            list->setCurrentIndex(i);
            return;
        }
}

// Goes to the first matching cell, row by row, and centres it. Hidden columns are skipped, so the
// user is not sent to a cell that cannot be seen, and the two route columns after the comment are
// not searched.
void TWorkerListForm::FindInGrid(bool next)
{
    const QString text = GridSearch->text().trimmed();
    if (text.isEmpty())
        return;
    // "Next" starts on the row below the current one, so a second match in the same row is passed
    // over. With no current row, -1 + 1 starts it at the top.
    for (int r = next ? Grid->currentRow() + 1 : 0; r < Grid->rowCount(); ++r)
        for (int c = 0; c <= ColComment; ++c) {
            const QTableWidgetItem* item = Grid->item(r, c);
            if (!Grid->isColumnHidden(c) && item && item->text().contains(text, Qt::CaseInsensitive)) {
                Grid->setCurrentCell(r, c);
                Grid->scrollToItem(Grid->item(r, c), QAbstractItemView::PositionAtCenter);
                return;
            }
        }
}

// Gives null when no row is current or the number lies outside m_rows. The pointer goes into
// m_rows and must not be kept across GetList or sortByStatus, which replace the list.
const BoardRow* TWorkerListForm::currentRow() const
{
    const int row = Grid->currentRow();
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

// Applies the view options and the widths. m_settling is up meanwhile, or the resizing done here
// would be recorded in m_widths as the user's own.
void TWorkerListForm::showColumns()
{
    m_settling = true;
    for (int c = ColTonnage; c <= ColPallets; ++c)
        Grid->setColumnHidden(c, !ShowAutoTypeParams->isChecked());
    Grid->setColumnHidden(ColLoad, !ShowRoute->isChecked());
    Grid->setColumnHidden(ColUnload, !ShowRoute->isChecked());
    fitCaptions(Grid);
    // After fitCaptions on purpose: a width the user chose wins, even one narrower than the
    // caption. Zero means none was chosen. The comment and route columns are left out, here as in
    // the settings.
    for (int c = 0; c < ColComment; ++c)
        if (m_widths[c] > 0)
            Grid->setColumnWidth(c, m_widths[c]);
    m_settling = false;
}

// Reached from the button and from a double click on the vehicle column. A hidden button means the
// user lacks the right, so nothing opens.
void TWorkerListForm::AutoEditBtnClick()
{
    const BoardRow* b = currentRow();
    if (!b || !AutoEditBtn->isVisible())
        return;
    TAutoEditForm::OpenRequest r;
    r.id = b->vehicleId;
    r.baseName = QStringLiteral("BusyFreeAutoEditForm");
    r.buttonCaption = QStringLiteral("Редактирование транспорта: ") + b->vehicle;
    TAutoEditForm::Open(*host(), r);
}

void TWorkerListForm::DriverBtnClick()
{
    const BoardRow* b = currentRow();
    if (!b || !DriverBtn->isVisible())
        return;
    TDriverEditForm::OpenRequest r;
    r.id = b->driverId;
    // A base name of the board's own, the same one that stands in DependentWindows.
    r.baseName = QStringLiteral("BusyFreeDriverEditForm");
    r.buttonCaption = QStringLiteral("Редактирование водителя: ") + b->driver;
    TDriverEditForm::Open(*host(), r);
}

void TWorkerListForm::WorkerBtnClick()
{
    const BoardRow* b = currentRow();
    if (!b || !WorkerBtn->isVisible())
        return;
    // The performer's card is opened by id, again under a name listed in DependentWindows.
    TWorkerEditForm::Open(*host(), b->performerId, {}, 0, QStringLiteral("FreeWorkerEditForm"));
}

// Hands the chosen row to the window that asked, through the exchange store under that window's
// handle. The three values are stored before the board closes, so they are already in place when
// it goes. On an ordinary board this does nothing.
void TWorkerListForm::SelectBtnClick()
{
    const BoardRow* b = currentRow();
    if (!b || !IsPicking())
        return;
    ParamExchangeStore& x = ctx().exchange();
    x.Put(m_picking.wnd, 35, b->performer);
    x.Put(m_picking.wnd, 36, b->vehicle);
    x.Put(m_picking.wnd, 37, b->driver);
    CloseWindow();
}

namespace {

// Shared by GetSettings and SaveSettings; the two must agree on it and on the key names.
const QString kSection = QStringLiteral("TWorkerListForm");

// Callers test WorkDir first: for an empty name QDir means the current directory, and the options
// would land there.
QString propertiesPath(AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

}  // namespace

void TWorkerListForm::GetSettings()
{
    if (ctx().env().WorkDir.isEmpty())
        return;
    const IniFile ini(propertiesPath(ctx()));
    // The boxes are set before the board has data, so their handlers must not run. What those
    // handlers would have done to the view, hiding BusySort and the optional columns, is therefore
    // done by hand below.
    QSignalBlocker a(ShowAutoTypeParams), m(MoreJoin), s(ShowStatus), r(ShowRoute), b(BusySort);
    BusySort->setChecked(ini.readBool(kSection, QStringLiteral("BusySort"), true));
    ShowRoute->setChecked(ini.readBool(kSection, QStringLiteral("ShowRoute"), false));
    ShowAutoTypeParams->setChecked(ini.readBool(kSection, QStringLiteral("ShowAutoTypeParams"), true));
    MoreJoin->setChecked(ini.readBool(kSection, QStringLiteral("MoreJoin"), false));
    ShowStatus->setChecked(ini.readBool(kSection, QStringLiteral("ShowStatus"), true));
    BusySort->setVisible(ShowStatus->isChecked());
    // The keys count from 1, so column 0 is "ColWidth1". A missing or negative width becomes 0,
    // which showColumns reads as none chosen.
    for (int c = 0; c < ColComment; ++c)
        m_widths[c] = std::max(0, ini.readInteger(kSection, QStringLiteral("ColWidth%1").arg(c + 1), 0));
    showColumns();
}

// Writes what GetSettings reads: five ticks and the widths of the columns before the comment. The
// filters and the date are not kept.
void TWorkerListForm::SaveSettings()
{
    // A picking board started from the designed options: the user's stay.
    if (IsPicking() || ctx().env().WorkDir.isEmpty())
        return;
    IniFile ini(propertiesPath(ctx()));
    ini.writeBool(kSection, QStringLiteral("ShowAutoTypeParams"), ShowAutoTypeParams->isChecked());
    ini.writeBool(kSection, QStringLiteral("MoreJoin"), MoreJoin->isChecked());
    ini.writeBool(kSection, QStringLiteral("ShowStatus"), ShowStatus->isChecked());
    ini.writeBool(kSection, QStringLiteral("ShowRoute"), ShowRoute->isChecked());
    ini.writeBool(kSection, QStringLiteral("BusySort"), BusySort->isChecked());
    for (int c = 0; c < ColComment; ++c)
        ini.writeInteger(kSection, QStringLiteral("ColWidth%1").arg(c + 1), m_widths[c]);
}

// The options are saved before the base form closes, while the boxes can still be read.
void TWorkerListForm::FormClose()
{
    ui::RunGuarded([this] { SaveSettings(); });
    TChildForm::FormClose();
}

void TWorkerListForm::changeEvent(QEvent* e)
{
    TChildForm::changeEvent(e);
    // Captions have to be measured again for the new font. The zero timer puts that off until the
    // event loop runs again, when the header has had its own font change; with the form as
    // context, the call is dropped if the form is destroyed first.
    if (e->type() == QEvent::FontChange)
        QTimer::singleShot(0, this, ui::Guard([this] { showColumns(); }));
}

void TWorkerListForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the board the way CancelBtn does, and the key is not passed on to the base
    // form.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

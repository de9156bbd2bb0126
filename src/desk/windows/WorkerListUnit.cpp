#include "desk/windows/WorkerListUnit.h"

#include "fleet/BusyStatus.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
        if (h->sectionResizeMode(i) != QHeaderView::Interactive)
            continue;
        const int needs = h->fontMetrics().horizontalAdvance(h->model()->headerData(i, Qt::Horizontal).toString()) + 16;
        if (h->sectionSize(i) < needs)
            h->resizeSection(i, needs);
    }
}

const QString kAll = QStringLiteral("(все)");

QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QLineEdit* number(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(10);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*,?[0-9]*")), e));
    return e;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void fill(QComboBox* box, db::Database& db, const QString& sql, const QVariant& yes)
{
    const QString current = box->currentText();
    QSignalBlocker b(box);
    box->clear();
    box->addItem(kAll);
    db::Query q(db, sql);
    if (sql.contains(QStringLiteral(":Да")))
        q.bind(QStringLiteral("Да"), yes);
    for (q.open(); !q.eof(); q.next()) {
        const QString v = q.str(q.fieldNames().value(0));
        if (!v.trimmed().isEmpty() && box->findText(v) < 0)
            box->addItem(v);
    }
    box->setCurrentIndex(std::max(0, box->findText(current)));
}

}  // namespace

TWorkerListForm::TWorkerListForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Занятость водителей"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto add = [&](int row, int col, const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    AutoType = combo("AutoType", this);
    WorkerType = combo("WorkerType", this);
    WorkerType->addItems({kAll, QStringLiteral("Наш"), QStringLiteral("Привлеченный")});
    District = combo("District", this);
    Worker = combo("Worker", this);
    AutoCombo = combo("AutoCombo", this);
    Driver = combo("Driver", this);
    DriverList = combo("DriverList", this);
    DriverList->addItems({QStringLiteral("Все"), QStringLiteral("Белый список"), QStringLiteral("Черный список")});
    DriverList->setCurrentIndex(1);
    add(0, 0, QStringLiteral("Тип транспорта:"), AutoType);
    add(1, 0, QStringLiteral("Тип перевозчика:"), WorkerType);
    add(2, 0, QStringLiteral("Стоянка:"), District);
    add(0, 1, QStringLiteral("Исполнитель:"), Worker);
    add(1, 1, QStringLiteral("Марка:"), AutoCombo);
    add(2, 1, QStringLiteral("Водитель:"), Driver);
    add(3, 1, QStringLiteral("Репутация:"), DriverList);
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
    Registration = new QLineEdit(this);
    Registration->setObjectName(QStringLiteral("Registration"));
    Registration->setMaxLength(255);
    Residence = new QLineEdit(this);
    Residence->setObjectName(QStringLiteral("Residence"));
    Residence->setMaxLength(255);
    add(2, 2, QStringLiteral("Прописка водителя:"), Registration);
    add(3, 2, QStringLiteral("Факт. адрес водителя:"), Residence);
    MoreJoin = new QCheckBox(QStringLiteral("Доп. привязки водителей"), this);
    MoreJoin->setObjectName(QStringLiteral("MoreJoin"));
    ShowStatus = new QCheckBox(QStringLiteral("Статусы занятости"), this);
    ShowStatus->setObjectName(QStringLiteral("ShowStatus"));
    ShowStatus->setChecked(true);
    g->addWidget(MoreJoin, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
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
    Grid->setHorizontalHeaderLabels({QStringLiteral("Тип транспорта"), QStringLiteral("Транспорт"), QStringLiteral("Исполнитель"),
                                     QStringLiteral("Водитель"), QStringLiteral("Телефон"), QStringLiteral("Стоянка"),
                                     QStringLiteral("Статус"), QStringLiteral("Комментарий")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    fitCaptions(Grid);
    v->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    SetBusyStatusBtn = button("SetBusyStatusBtn", QStringLiteral("Задать статус"), this);
    CancelBtn = button("CancelBtn", QStringLiteral("Закрыть"), this);
    buttons->addWidget(SetBusyStatusBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);

    auto guarded = [this](auto f) { return [this, f] { ui::RunGuarded([this, f] { f(); }); }; };
    const auto rebuild = guarded([this] {
        if (!m_loading)
            GetList();
    });
    for (QComboBox* c : {AutoType, WorkerType, District, Worker, AutoCombo, Driver, DriverList})
        connect(c, &QComboBox::currentIndexChanged, this, rebuild);
    for (QLineEdit* e : {GPFrom, GPTo, KEFrom, KETo})
        connect(e, &QLineEdit::textEdited, this, rebuild);
    connect(MoreJoin, &QCheckBox::toggled, this, rebuild);
    connect(ShowStatus, &QCheckBox::toggled, this, guarded([this] { LoadStatuses(); }));
    connect(FindBtn, &QPushButton::clicked, this, guarded([this] { GetList(); }));
    connect(ResetBtn, &QPushButton::clicked, this, guarded([this] { ResetFilters(); }));
    connect(BusyDate, &QDateEdit::dateChanged, this, guarded([this] {
                if (!m_loading)
                    LoadStatuses();
            }));
    connect(PrevBtn, &QPushButton::clicked, this, [this] { BusyDate->setDate(BusyDate->date().addDays(-1)); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { BusyDate->setDate(BusyDate->date().addDays(1)); });
    connect(TodayBtn, &QPushButton::clicked, this, [this] { BusyDate->setDate(this->ctx().clock().now().date()); });
    connect(TomorrowBtn, &QPushButton::clicked, this,
            [this] { BusyDate->setDate(this->ctx().clock().now().date().addDays(1)); });
    connect(SetBusyStatusBtn, &QPushButton::clicked, this, guarded([this] { RunWorkerBusyInfo(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, guarded([this] { RunWorkerBusyInfo(); }));
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    // Statuses stored anywhere (the dialogs, an order's save) show at once.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == u"BusyInfo" || c.table == u"Заказы")
            ui::RunGuarded([this] { LoadStatuses(); });
    });
    buildGridMenu();
    DependentWindows = {QStringLiteral("WorkerBusyInfoForm"), QStringLiteral("SetLongStatusForm")};
    ui::SetDesignedSize(this, {980, 615});
}

TWorkerListForm* TWorkerListForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TWorkerListForm>(host, {.name = QStringLiteral("WorkerListForm"), .single = true, .command = command},
                                            {.load = [](TWorkerListForm& w) {
                                                w.LoadData();
                                                if (w.ctx().options().system.ShowAllBusyList)
                                                    w.GetList();
                                                w.Grid->setFocus();
                                            }});
}

void TWorkerListForm::LoadData()
{
    m_loading = true;
    db::Database& db = ctx().db();
    const QVariant yes = ctx().dialect().GetBool(true);
    fill(AutoType, db, QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"), yes);
    fill(Worker, db, QStringLiteral("select distinct Исполнитель from Исполнители where Активно=:Да and ID>1 order by Исполнитель"), yes);
    fill(AutoCombo, db, QStringLiteral("select distinct Марка from Авто where Активно=:Да and ID>1 order by Марка"), yes);
    fill(Driver, db, QStringLiteral("select distinct Водитель from Водители where Активно=:Да and ID>1 order by Водитель"), yes);
    fill(District, db, QStringLiteral("select distinct Стоянка from Авто where Активно=:Да order by Стоянка"), yes);
    m_loading = false;
}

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
    f.registration = Registration->text();
    f.residence = Residence->text();
    f.moreJoin = MoreJoin->isChecked();
    return f;
}

void TWorkerListForm::GetList()
{
    const int current = Grid->currentRow();
    const int before = Grid->rowCount();
    setWindowTitle(QStringLiteral("Занятость водителей — Загрузка данных"));
    m_rows = DriverBoard(ctx()).Rows(Filter());
    Grid->setSortingEnabled(false);
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const BoardRow& b = m_rows[r];
        const QString texts[] = {b.vehicleType, b.vehicle, b.performer, b.driver, b.phone, b.parking};
        for (int c = 0; c < 6; ++c)
            Grid->setItem(r, c, new QTableWidgetItem(texts[c]));
        Grid->setItem(r, ColStatus, new QTableWidgetItem);
        Grid->setItem(r, ColComment, new QTableWidgetItem);
    }
    NotFound->setVisible(m_rows.isEmpty());
    fitCaptions(Grid);
    if (before == Grid->rowCount() && current >= 0)
        Grid->setCurrentCell(current, 0);
    else if (!m_rows.isEmpty())
        Grid->setCurrentCell(0, 0);
    LoadStatuses();
    setWindowTitle(m_rows.isEmpty() ? QStringLiteral("Занятость водителей")
                                    : QStringLiteral("Занятость водителей (%1)").arg(m_rows.size()));
}

void TWorkerListForm::LoadStatuses()
{
    const QDate day = BusyDate->date();
    const BoardCells cells = ShowStatus->isChecked() && !m_rows.isEmpty() ? DriverBoard(ctx()).Statuses(day, day) : BoardCells();
    for (int r = 0; r < m_rows.size(); ++r) {
        QTableWidgetItem* status = Grid->item(r, ColStatus);
        QTableWidgetItem* comment = Grid->item(r, ColComment);
        if (!status || !comment)
            continue;
        const auto it = cells.constFind(BoardKey(m_rows[r].driverId, day));
        if (it == cells.constEnd()) {
            status->setText({});
            status->setData(Qt::UserRole, QVariant());
            status->setBackground(QBrush());
            comment->setText({});
            continue;
        }
        const BoardCell& c = *it;
        // A day taken more than once over shows its whole sum.
        status->setText(QStringLiteral("%1 %2 %").arg(c.busy ? QStringLiteral("Занят") : QStringLiteral("Свободен")).arg(c.percent));
        status->setData(Qt::UserRole, c.busy);
        status->setBackground(c.over() ? QColor(255, 200, 200) : (c.busy ? QColor(255, 235, 205) : QColor(220, 245, 220)));
        status->setToolTip(c.over() ? QStringLiteral("Занятость больше 100 %") : QString());
        comment->setText(c.hint);
        comment->setToolTip(c.hint);
    }
}

void TWorkerListForm::ResetFilters()
{
    m_loading = true;
    for (QComboBox* c : {AutoType, WorkerType, District, Worker, AutoCombo, Driver})
        c->setCurrentIndex(0);
    DriverList->setCurrentIndex(1);
    for (QLineEdit* e : {GPFrom, GPTo, KEFrom, KETo, Registration, Residence})
        e->clear();
    MoreJoin->setChecked(false);
    m_loading = false;
    GetList();
}

void TWorkerListForm::RunWorkerBusyInfo()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const BoardRow& b = m_rows[row];
    const BusyCalendar::Day d = BusyCalendar(ctx()).Status(b.driverId, BusyDate->date());
    TWorkerBusyInfoForm::Open(*host(), b.driverId, b.driver, BusyDate->date(), d.found ? d.busy : true, d.percent, d.hint);
}

void TWorkerListForm::changeEvent(QEvent* e)
{
    TChildForm::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        QTimer::singleShot(0, this, [this] { fitCaptions(Grid); });
}

void TWorkerListForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

// The controls of the order window and their layouts.
#include "order/windows/OrderUnit.h"

#include "clients/windows/InfoPositionsManagerUnit.h"
#include "order/windows/OrderCommentsPage.h"
#include "order/windows/OrderDocumentsPage.h"
#include "order/windows/OrderExpensesPage.h"
#include "order/windows/OrderServicesPage.h"
#include "order/windows/OrderStaffPage.h"
#include "order/windows/OrderStagesPage.h"

#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

// Sets the object name and hands back the same pointer with its own type, so a control can be
// created, named and stored in a member in one expression. The name is what findChild and style
// sheet selectors go by, so it matters beyond this code even where nothing here reads it.
// Ownership is untouched: the parent given to the constructor still deletes the widget.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// The texts are narrow literals with Cyrillic letters, so they are decoded as UTF-8; the source
// has to stay in that encoding. The label gets no object name and no buddy, and pairCaptions
// counts on the missing buddy to tell which captions it may still link.
QLabel* caption(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// A drop-down whose size hint does not depend on its items.
QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = named(new QComboBox(parent), name);
    // With this policy the width comes from the minimum contents length (12 characters plus the
    // icon) and not from the longest item. Otherwise one long name in a filled list would widen
    // its whole column.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    // The hint is only a lower wish: the box expands sideways to fill its cell or stretch share,
    // while its height stays fixed.
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return c;
}

QLineEdit* edit(const char* name, QWidget* parent)
{
    return named(new QLineEdit(parent), name);
}

// An editor of the column it writes: the column's length is its limit.
QLineEdit* columnEdit(const char* name, QWidget* parent, const char* table, const char* column)
{
    // The table and column go through as plain text, so the compiler does not catch a misspelt
    // name. They have to match the column the field is saved to, as the limit is taken from there.
    auto* e = edit(name, parent);
    ui::LimitToColumn(e, QString::fromUtf8(table), QString::fromUtf8(column));
    return e;
}

// Shows day, month and year with leading zeros: 5 March 2024 reads 05.03.2024. No date is set
// here, so the editor holds Qt's default date until other code fills it.
QDateEdit* dateEdit(const char* name, QWidget* parent)
{
    auto* d = named(new QDateEdit(parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// A 24-hour clock: half past three in the afternoon reads 15:30. QTimeEdit holds a time of day, so
// a field used for a duration, such as AddTime, cannot go past 23:59.
QTimeEdit* timeEdit(const char* name, QWidget* parent)
{
    auto* t = named(new QTimeEdit(parent), name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

ui::TMoneyEdit* money(const char* name, QWidget* parent)
{
    return named(new ui::TMoneyEdit(parent), name);
}

// Creates the box unchecked and with no handler; the state and the reactions to a change are set
// elsewhere than in this helper.
QCheckBox* check(const char* name, const char* text, QWidget* parent)
{
    return named(new QCheckBox(QString::fromUtf8(text), parent), name);
}

ui::TLinkLabel* link(const char* name, const char* text, QWidget* parent)
{
    return named(new ui::TLinkLabel(QString::fromUtf8(text), parent), name);
}

// A quantity: digits and one comma (stored as a number).
QLineEdit* quantity(const char* name, QWidget* parent)
{
    auto* e = edit(name, parent);
    ui::LimitToFormat(e, 12);
    // The pattern has to match the whole text, and a point passes as well as a comma: "12,5",
    // "12.5" and ",5" are accepted, while "1,2,3", "-5" and "1 000" are refused. Empty text and a
    // lone comma also match, so code that turns the field into a number has to cope with both. The
    // validator belongs to the edit and goes with it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[,.]?[0-9]*")), e));
    return e;
}

// A table for display: it starts with no rows and one column for each header, and the user selects
// whole rows but cannot type into the cells. The parent may be null when the table is put into a
// layout later, which then gives it an owner.
QTableWidget* grid(const char* name, const QStringList& headers, QWidget* parent)
{
    // The column count comes from the header list, so a new column needs no more than a new
    // header; size() is wider than int in Qt 6, hence the cast.
    auto* g = named(new QTableWidget(0, int(headers.size()), parent), name);
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

// The calculator image of a money field.
QLabel* calculator(const char* name, QWidget* parent)
{
    // This is a plain QLabel, which has no clicked signal and takes no focus by Tab. Code that
    // answers a click has to catch the mouse event itself, for example with an event filter.
    auto* l = named(new QLabel(QStringLiteral("…"), parent), name);
    l->setToolTip(QStringLiteral("Калькулятор"));
    l->setCursor(Qt::PointingHandCursor);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// The caption at the left of a field is its label's buddy: it shows and
// hides with it.
void pairCaptions(QGridLayout* g)
{
    for (int r = 0; r < g->rowCount(); ++r) {
        // The last column is left out because it has no right neighbour. In a four-column grid c
        // runs 0, 1, 2: cells 0 and 2 hold captions and get paired, and at 1 the left item is an
        // edit, so it is skipped.
        for (int c = 0; c + 1 < g->columnCount(); ++c) {
            QLayoutItem* left = g->itemAtPosition(r, c);
            QLayoutItem* right = g->itemAtPosition(r, c + 1);
            auto* label = left ? qobject_cast<QLabel*>(left->widget()) : nullptr;
            // A buddy set by hand is kept. itemAtPosition returns the same item for each cell it
            // spans, so right == left means a caption stretched over both cells, such as the one
            // above the notes, which has no field beside it.
            if (!label || label->buddy() || !right || right == left)
                continue;
            QWidget* field = right->widget();
            // A cell may hold a box of several controls, and then the first one stands for them
            // all. In the row of the start date the caption is paired with StartDate, not
            // StartTime, so the order in which a box is filled decides the buddy.
            if (!field && right->layout() && right->layout()->count() > 0)
                field = right->layout()->itemAt(0)->widget();
            // A label next to a label is not taken for a field. A caption whose value is shown in
            // a QLabel therefore has to be paired by hand, as is done for TrailerLabel.
            if (field && !qobject_cast<QLabel*>(field))
                label->setBuddy(field);
        }
    }
}

}  // namespace

// Fills rows 0 and 1 of the given grid: the line of firms, state and numbers, and below it the
// line of the manager. The widgets are children of the form, so the grid has to belong to the
// form's own layout. pairCaptions is not run over this line, and captions that must change with
// their field are therefore kept in members or share a panel with it.
void TOrderForm::buildHeading(QGridLayout* top)
{
    auto* row = new QHBoxLayout;
    row->addWidget(caption("Фирма:", this));
    CLT_Firm = combo("CLT_Firm", this);
    row->addWidget(CLT_Firm, 2);
    // The caption and the combo box sit in one widget, so hiding the panel removes both and leaves
    // no gap in the line. The zero margins below keep them level with their neighbours.
    WRK_Firm_Panel = named(new QWidget(this), "WRK_Firm_Panel");
    auto* wf = new QHBoxLayout(WRK_Firm_Panel);
    wf->setContentsMargins(0, 0, 0, 0);
    wf->addWidget(caption("Фирма Исп:", WRK_Firm_Panel));
    WRK_Firm = combo("WRK_Firm", WRK_Firm_Panel);
    wf->addWidget(WRK_Firm, 1);
    row->addWidget(WRK_Firm_Panel, 2);
    row->addStretch(1);
    OrderStateLabel = caption("Статус:", this);
    row->addWidget(OrderStateLabel);
    OrderState = combo("OrderState", this);
    row->addWidget(OrderState, 1);
    GoToDone = check("GoToDone", "Архив", this);
    CloseOrder = check("CloseOrder", "Закрыть", this);
    CloseOrder->setToolTip(QStringLiteral("Запретить любые изменения"));
    row->addWidget(GoToDone);
    row->addWidget(CloseOrder);
    OrderNumberLabel = caption("№", this);
    OrderNumber = columnEdit("OrderNumber", this, "Заказы", "OrderNum");
    // The width of fourteen zeros in the form's font, so it follows the font size; at 7 pixels a
    // digit it is 98 pixels, frame included. This bounds the width on screen, while the length of
    // the text is bounded by the column.
    OrderNumber->setMaximumWidth(fontMetrics().horizontalAdvance(u'0') * 14);
    ClientOrderLabel = caption("Клт №", this);
    ClientOrder = columnEdit("ClientOrder", this, "Заказы", "CltNum");
    ClientOrder->setMaximumWidth(fontMetrics().horizontalAdvance(u'0') * 14);
    row->addWidget(OrderNumberLabel);
    row->addWidget(OrderNumber);
    row->addWidget(ClientOrderLabel);
    row->addWidget(ClientOrder);
    top->addLayout(row, 0, 0);

    auto* manager = new QHBoxLayout;
    ManagerBtn = link("ManagerBtn", "Со-менеджер", this);
    // The dash stands in the label until a name is put there.
    ManagerNameLabel = named(new QLabel(QStringLiteral("—"), this), "ManagerNameLabel");
    manager->addWidget(ManagerBtn);
    manager->addWidget(ManagerNameLabel);
    manager->addStretch(1);
    top->addLayout(manager, 1, 0);
}

// Builds the page as two grids side by side, each filled from the top down with r as the running
// row. The page has no parent when it is returned, so the caller has to place it, for example in a
// tab widget, to give it an owner.
QWidget* TOrderForm::buildOrderPage()
{
    auto* tab = named(new QWidget, "OrderPage");
    // The controls go into the body returned here and not into the tab itself; they have to be
    // created with page as their parent to scroll with it.
    QWidget* page = ui::ScrollingBody(tab);
    auto* columns = new QHBoxLayout(page);

    // The left column: client, vehicle type and tariff, period, route.
    auto* left = new QGridLayout;
    // The row in hand. The last item placed in a row uses r++, the ones before it use r: caption
    // and ClientName go to row 0, ClientSearch goes to row 0 too and moves r to 1. An item added
    // after the r++ would land in the next row, on top of what is placed there.
    int r = 0;
    left->addWidget(caption("Клиент:", page), r, 0);
    ClientName = combo("ClientName", page);
    left->addWidget(ClientName, r, 1);
    ClientSearch = edit("ClientSearch", page);
    ClientSearch->setPlaceholderText(QStringLiteral("поиск"));
    // Measured by a longer text than the placeholder, which leaves some room for typing;
    // WorkerSearch uses the same text, so both search fields are equally wide.
    ClientSearch->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("поиск клиента")));
    left->addWidget(ClientSearch, r++, 2);
    left->addWidget(caption("Контакт:", page), r, 0);
    ClientFaceCombo = combo("ClientFaceCombo", page);
    left->addWidget(ClientFaceCombo, r++, 1, 1, 2);
    CltContract = named(new ui::THtmlLabel(page), "CltContract");
    left->addWidget(CltContract, r++, 1, 1, 2);
    left->addWidget(caption("Тип ТС:", page), r, 0);
    AutoType = combo("AutoType", page);
    left->addWidget(AutoType, r++, 1, 1, 2);
    left->addWidget(caption("Тариф:", page), r, 0);
    TarifName = combo("TarifName", page);
    left->addWidget(TarifName, r, 1);
    {
        // The check box and the link share the third column, the one that holds the search field
        // in the client's row.
        auto* box = new QHBoxLayout;
        FixTarif = check("FixTarif", "Ставка", page);
        FixTarif->setToolTip(QStringLiteral("Фиксированная ставка"));
        TarifChangeBtn = link("TarifChangeBtn", "Изменить", page);
        box->addWidget(FixTarif);
        box->addWidget(TarifChangeBtn);
        left->addLayout(box, r++, 2);
    }
    left->addWidget(caption("Начало:", page), r, 0);
    {
        auto* box = new QHBoxLayout;
        // The date has to enter the box first: pairCaptions links the caption to the first widget
        // of a nested layout.
        StartDate = dateEdit("StartDate", page);
        StartTime = timeEdit("StartTime", page);
        box->addWidget(StartDate);
        box->addWidget(StartTime);
        box->addStretch(1);
        left->addLayout(box, r++, 1, 1, 2);
    }
    left->addWidget(caption("Окончание:", page), r, 0);
    {
        auto* box = new QHBoxLayout;
        EndDate = dateEdit("EndDate", page);
        EndTime = timeEdit("EndTime", page);
        box->addWidget(EndDate);
        box->addWidget(EndTime);
        box->addStretch(1);
        ShowTimePeriodBtn = link("ShowTimePeriodBtn", ">>", page);
        ShowTimePeriodBtn->setToolTip(QStringLiteral("Показать диапазон времени"));
        box->addWidget(ShowTimePeriodBtn);
        left->addLayout(box, r++, 1, 1, 2);
    }
    // Both later bounds of the period live in one widget, so one call shows or hides the whole row
    // with its captions. The link that opens it stands in the row above and the one that closes it
    // stands inside, so it disappears together with the panel. The initial visibility is not set
    // here.
    TimePeriodPanel = named(new QWidget(page), "TimePeriodPanel");
    {
        auto* box = new QHBoxLayout(TimePeriodPanel);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(caption("Начало до:", TimePeriodPanel));
        StartTimeTo = timeEdit("StartTimeTo", TimePeriodPanel);
        box->addWidget(StartTimeTo);
        box->addWidget(caption("Окончание до:", TimePeriodPanel));
        EndTimeTo = timeEdit("EndTimeTo", TimePeriodPanel);
        box->addWidget(EndTimeTo);
        HideTimePeriodBtn = link("HideTimePeriodBtn", "<<", TimePeriodPanel);
        HideTimePeriodBtn->setToolTip(QStringLiteral("Скрыть диапазон времени"));
        box->addWidget(HideTimePeriodBtn);
        box->addStretch(1);
    }
    left->addWidget(TimePeriodPanel, r++, 1, 1, 2);
    {
        // A small table of two rows: each heading in row 0 stands over its value in row 1, so a
        // heading and its value have to keep the same column. It holds labels alone, and the
        // pairing of captions has nothing to do in it.
        auto* times = new QGridLayout;
        TimeCondLabel = named(new QLabel(QStringLiteral("Минимальное"), page), "TimeCondLabel");
        MinTime = named(new QLabel(QStringLiteral("0:00"), page), "MinTime");
        ComingTimeLabel = named(new QLabel(QStringLiteral("Подача"), page), "ComingTimeLabel");
        ComingTime = named(new QLabel(QStringLiteral("0:00"), page), "ComingTime");
        TotalTime = named(new QLabel(QStringLiteral("0:00"), page), "TotalTime");
        times->addWidget(TimeCondLabel, 0, 0);
        times->addWidget(ComingTimeLabel, 0, 1);
        times->addWidget(caption("Общее время", page), 0, 2);
        times->addWidget(MinTime, 1, 0);
        times->addWidget(ComingTime, 1, 1);
        times->addWidget(TotalTime, 1, 2);
        left->addLayout(times, r++, 1, 1, 2);
    }
    AddTimeLabel = caption("Доп. часы:", page);
    left->addWidget(AddTimeLabel, r, 0);
    {
        auto* box = new QHBoxLayout;
        AddTime = timeEdit("AddTime", page);
        Freight = check("Freight", "Экспедирование груза", page);
        Freight->setToolTip(QStringLiteral("Плюс 1 час к общему времени"));
        box->addWidget(AddTime);
        box->addWidget(Freight);
        box->addStretch(1);
        left->addLayout(box, r++, 1, 1, 2);
    }
    // Points of a route are joined by "; ": the character stays out of an
    // address. An address is a point of the route, which its column keeps
    // whole: the point's own limit is the one of the route's window.
    const auto noSemicolon = QRegularExpression(QStringLiteral("[^;]*"));
    left->addWidget(caption("Загрузка:", page), r, 0);
    Load = edit("Load", page);
    ui::LimitToFormat(Load, 255);
    // Each edit gets its own validator as a child, so neither depends on the lifetime of the
    // other.
    Load->setValidator(new QRegularExpressionValidator(noSemicolon, Load));
    left->addWidget(Load, r++, 1, 1, 2);
    left->addWidget(caption("Разгрузка:", page), r, 0);
    Unload = edit("Unload", page);
    ui::LimitToFormat(Unload, 255);
    Unload->setValidator(new QRegularExpressionValidator(noSemicolon, Unload));
    left->addWidget(Unload, r++, 1, 1, 2);
    RouteMore = named(new QLabel(page), "RouteMore");
    {
        auto* route = new QHBoxLayout;
        RouteEditBtn = link("RouteEditBtn", "Маршрут", page);
        RouteEditBtn->setToolTip(QStringLiteral("Пункты загрузки и разгрузки"));
        // The form is the context object of the connection, so the handler is not called once the
        // form is destroyed.
        connect(RouteEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { RouteEditBtnClick(); }));
        route->addWidget(RouteEditBtn);
        route->addWidget(RouteMore, 1);
        left->addLayout(route, r++, 1, 1, 2);
    }
    // The panel made by buildContactPanel takes the full width of three columns, because it
    // carries its own captions.
    left->addWidget(buildContactPanel(page), r++, 0, 1, 3);

    // The fields of a preorder form one group, so they can be shown or hidden together. Its inner
    // grid is not passed to pairCaptions, and its captions therefore go with the group and not
    // with single fields.
    DraftPanel = named(new QGroupBox(QStringLiteral("Предзаказ"), page), "DraftPanel");
    {
        auto* g = new QGridLayout(DraftPanel);
        g->addWidget(caption("Контакт на загрузке:", DraftPanel), 0, 0);
        LoadFace = columnEdit("LoadFace", DraftPanel, "Предзаказы", "ЗагрузкаКонтакт");
        LoadFacePhone = columnEdit("LoadFacePhone", DraftPanel, "Предзаказы", "ЗагрузкаТел");
        g->addWidget(LoadFace, 0, 1);
        g->addWidget(LoadFacePhone, 0, 2);
        g->addWidget(caption("Контакт на разгрузке:", DraftPanel), 1, 0);
        UnloadFace = columnEdit("UnloadFace", DraftPanel, "Предзаказы", "РазгрузкаКонтакт");
        UnloadFacePhone = columnEdit("UnloadFacePhone", DraftPanel, "Предзаказы", "РазгрузкаТел");
        g->addWidget(UnloadFace, 1, 1);
        g->addWidget(UnloadFacePhone, 1, 2);
        g->addWidget(caption("Сумма:", DraftPanel), 2, 0);
        DraftSumm = money("DraftSumm", DraftPanel);
        g->addWidget(DraftSumm, 2, 1);
        g->addWidget(caption("КМ:", DraftPanel), 3, 0);
        DraftKM = quantity("DraftKM", DraftPanel);
        g->addWidget(DraftKM, 3, 1);
    }
    left->addWidget(DraftPanel, r++, 0, 1, 3);
    // After the last r++ this row is empty; it takes the spare height and keeps the fields
    // together at the top. A row added below has to come before this line.
    left->setRowStretch(r, 1);
    left->setColumnStretch(1, 1);

    // The right column: performer, source, cargo, notes.
    auto* right = new QGridLayout;
    // The right grid counts its own rows from the top again.
    r = 0;
    right->addWidget(caption("Исполнитель:", page), r, 0);
    WorkerName = combo("WorkerName", page);
    right->addWidget(WorkerName, r, 1);
    WorkerSearch = edit("WorkerSearch", page);
    WorkerSearch->setPlaceholderText(QStringLiteral("поиск"));
    WorkerSearch->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("поиск клиента")));
    right->addWidget(WorkerSearch, r++, 2);
    right->addWidget(caption("Контакт Исп:", page), r, 0);
    AgentCombo = combo("AgentCombo", page);
    right->addWidget(AgentCombo, r++, 1, 1, 2);
    WrkContract = named(new ui::THtmlLabel(page), "WrkContract");
    right->addWidget(WrkContract, r++, 1, 1, 2);
    right->addWidget(caption("Транспорт:", page), r, 0);
    AutoCombo = combo("AutoCombo", page);
    right->addWidget(AutoCombo, r, 1);
    ALLTC = check("ALLTC", "Все типы", page);
    right->addWidget(ALLTC, r++, 2);
    auto* trailerCaption = caption("Прицеп:", page);
    right->addWidget(trailerCaption, r, 0);
    TrailerLabel = named(new QLabel(page), "TrailerLabel");
    // Linked by hand, because the value is a QLabel and pairCaptions would pass over it.
    trailerCaption->setBuddy(TrailerLabel);
    right->addWidget(TrailerLabel, r++, 1, 1, 2);
    right->addWidget(caption("Водитель:", page), r, 0);
    DriverCombo = combo("DriverCombo", page);
    right->addWidget(DriverCombo, r++, 1, 1, 2);
    right->addWidget(caption("Источник:", page), r, 0);
    OrderSourceCombo = combo("OrderSourceCombo", page);
    right->addWidget(OrderSourceCombo, r++, 1, 1, 2);
    // Empty here, so its text has to be set by other code. As a QLabel without a buddy it is still
    // paired with SpecCombo at the end of the function.
    SpecLabel = named(new QLabel(page), "SpecLabel");
    right->addWidget(SpecLabel, r, 0);
    SpecCombo = combo("SpecCombo", page);
    right->addWidget(SpecCombo, r++, 1, 1, 2);
    {
        // The cargo's limits are the columns of the order's or the
        // preorder's table: they are set with the mode (applyRules).
        auto* cargo = new QGridLayout;
        // Places a caption and its field as a pair and stores the new edit through the reference
        // to the member. A logical column covers two grid columns: add(2, 1, ...) puts the caption
        // in column 2 and the field in column 3 of row 2.
        auto add = [&](int row, int col, const char* text, QLineEdit*& field, const char* name) {
            cargo->addWidget(caption(text, page), row, col * 2);
            field = edit(name, page);
            cargo->addWidget(field, row, col * 2 + 1);
        };
        add(0, 0, "Груз:", Gruz, "Gruz");
        add(0, 1, "Мест:", GruzCnt, "GruzCnt");
        add(1, 0, "Вес:", GruzMass, "GruzMass");
        add(1, 1, "Объем:", GruzVol, "GruzVol");
        add(2, 0, "Комплектация:", GruzComplect, "GruzComplect");
        add(2, 1, "Условия:", GruzCond, "GruzCond");
        add(3, 0, "Тип загрузки:", GruzLoad, "GruzLoad");
        add(3, 1, "Тип выгрузки:", GruzUnload, "GruzUnload");
        // The stretches sit on the field columns 1 and 3, so the captions keep their own width and
        // the first field of a row gets twice the spare room of the second.
        cargo->setColumnStretch(1, 2);
        cargo->setColumnStretch(3, 1);
        right->addLayout(cargo, r++, 0, 1, 3);
    }
    right->addWidget(caption("Заметки:", page), r++, 0, 1, 3);
    Comment = named(new QPlainTextEdit(page), "Comment");
    // Without this the Tab key would write a tab into the notes instead of moving on to the next
    // control.
    Comment->setTabChangesFocus(true);
    right->addWidget(Comment, r++, 0, 1, 3);
    // r already points past the notes, so r - 1 is their row: the notes take the spare height
    // here, where the left column leaves it empty.
    right->setRowStretch(r - 1, 1);
    right->setColumnStretch(1, 1);

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // Runs after both grids are filled, as a pair is found by its position.
    pairCaptions(left);
    pairCaptions(right);
    // The cargo grid is a child of the right one and is not reached by the call above.
    // findChildren returns the nested grids without the right grid itself, so nothing is gone over
    // twice.
    for (QGridLayout* g : right->findChildren<QGridLayout*>())
        pairCaptions(g);
    return tab;
}

// Creates the client's money group and stores it in SummPanel. It has no parent yet: it gets one
// when buildPaymentPage puts it into its grid, and until then nothing but the member refers to it.
// Showing it before that would open it as a window of its own.
QGroupBox* TOrderForm::buildSummPanel()
{
    SummPanel = named(new QGroupBox(QStringLiteral("  СУММА ЗАКАЗА  ")), "SummPanel");
    auto* g = new QGridLayout(SummPanel);
    Summ = money("Summ", SummPanel);
    ClientCalcBtn = calculator("ClientCalcBtn", SummPanel);
    ClientCurrency = quantity("ClientCurrency", SummPanel);
    CurrencyType = combo("CurrencyType", SummPanel);
    // Overrides the 12 characters set by combo, since this box shares one line with two amounts
    // and the calculator.
    CurrencyType->setMinimumContentsLength(6);
    auto* sum = new QHBoxLayout;
    sum->addWidget(Summ, 2);
    sum->addWidget(ClientCalcBtn);
    sum->addWidget(ClientCurrency, 1);
    sum->addWidget(CurrencyType, 1);
    g->addLayout(sum, 0, 0, 1, 3);
    g->addWidget(caption("Оплата:", SummPanel), 1, 0);
    ClientPayType = combo("ClientPayType", SummPanel);
    g->addWidget(ClientPayType, 1, 1, 1, 2);
    g->addWidget(caption("Условия:", SummPanel), 2, 0);
    ClientPayCond = combo("ClientPayCond", SummPanel);
    // Has to come before the next line: lineEdit() returns null for a combo box that is not
    // editable. Switching the box to non-editable later would delete the line edit and its limit
    // with it, so the limit would have to be set again.
    ClientPayCond->setEditable(true);
    ui::LimitToColumn(ClientPayCond->lineEdit(), QStringLiteral("Оплата"), QStringLiteral("КлтУсл"));
    g->addWidget(ClientPayCond, 2, 1, 1, 2);
    ClientPaymentLimit = check("ClientPaymentLimit", "Срок", SummPanel);
    ClientPaymentLimitDate = dateEdit("ClientPaymentLimitDate", SummPanel);
    ClientLimitPlusBtn = link("ClientLimitPlusBtn", "+", SummPanel);
    ClientLimitPlusBtn->setToolTip(QStringLiteral("Прибавить срок оплаты к выбранной дате"));
    g->addWidget(ClientPaymentLimit, 3, 0);
    g->addWidget(ClientPaymentLimitDate, 3, 1);
    g->addWidget(ClientLimitPlusBtn, 3, 2);
    ClientPayment = check("ClientPayment", "Оплачено", SummPanel);
    ClientPayDate = dateEdit("ClientPayDate", SummPanel);
    g->addWidget(ClientPayment, 4, 0);
    g->addWidget(ClientPayDate, 4, 1);
    ClientDocsPass = check("ClientDocsPass", "Документы", SummPanel);
    ClientDocsPassDate = dateEdit("ClientDocsPassDate", SummPanel);
    ClientDocsPassInfo = columnEdit("ClientDocsPassInfo", SummPanel, "Оплата", "КлтДокИнфо");
    g->addWidget(ClientDocsPass, 5, 0);
    g->addWidget(ClientDocsPassDate, 5, 1);
    g->addWidget(ClientDocsPassInfo, 6, 0, 1, 3);
    PiecePaymentBtn = link("PiecePaymentBtn", "Частичная оплата", SummPanel);
    PiecePaymentLabel = named(new ui::THtmlLabel(SummPanel), "PiecePaymentLabel");
    ClientPaymentLabel = named(new QLabel(SummPanel), "ClientPaymentLabel");
    g->addWidget(PiecePaymentBtn, 7, 0);
    g->addWidget(PiecePaymentLabel, 7, 1, 1, 2);
    // Lies in the same cells as PiecePaymentLabel. A grid draws both on top of each other, so
    // whoever fills them has to keep at most one visible.
    g->addWidget(ClientPaymentLabel, 7, 1, 1, 2);
    g->setColumnStretch(1, 1);
    return SummPanel;
}

// Follows the rows of the client's group, so that the two read alike side by side, but has no
// currency list and adds a row for the difference. Like that group, it has no parent until it is
// placed in the page's grid.
QGroupBox* TOrderForm::buildWorkerPanel()
{
    WorkerPanel = named(new QGroupBox(QStringLiteral("  ИСПОЛНИТЕЛЮ  ")), "WorkerPanel");
    auto* g = new QGridLayout(WorkerPanel);
    WorkerMoney = money("WorkerMoney", WorkerPanel);
    WorkerCalcBtn = calculator("WorkerCalcBtn", WorkerPanel);
    WorkerCurrency = quantity("WorkerCurrency", WorkerPanel);
    auto* sum = new QHBoxLayout;
    sum->addWidget(WorkerMoney, 2);
    sum->addWidget(WorkerCalcBtn);
    sum->addWidget(WorkerCurrency, 1);
    g->addLayout(sum, 0, 0, 1, 3);
    g->addWidget(caption("Оплата:", WorkerPanel), 1, 0);
    WorkerPayType = combo("WorkerPayType", WorkerPanel);
    g->addWidget(WorkerPayType, 1, 1, 1, 2);
    g->addWidget(caption("Условия:", WorkerPanel), 2, 0);
    WorkerPayCond = combo("WorkerPayCond", WorkerPanel);
    // The box must be editable before its line edit is asked for, as in the client's group.
    WorkerPayCond->setEditable(true);
    ui::LimitToColumn(WorkerPayCond->lineEdit(), QStringLiteral("Оплата"), QStringLiteral("ИспУсл"));
    g->addWidget(WorkerPayCond, 2, 1, 1, 2);
    WorkerPaymentLimit = check("WorkerPaymentLimit", "Срок", WorkerPanel);
    WorkerPaymentLimitDate = dateEdit("WorkerPaymentLimitDate", WorkerPanel);
    WorkerLimitPlusBtn = link("WorkerLimitPlusBtn", "+", WorkerPanel);
    WorkerLimitPlusBtn->setToolTip(QStringLiteral("Прибавить срок оплаты к выбранной дате"));
    g->addWidget(WorkerPaymentLimit, 3, 0);
    g->addWidget(WorkerPaymentLimitDate, 3, 1);
    g->addWidget(WorkerLimitPlusBtn, 3, 2);
    WorkerPayment = check("WorkerPayment", "Оплачено", WorkerPanel);
    WorkerPayDate = dateEdit("WorkerPayDate", WorkerPanel);
    g->addWidget(WorkerPayment, 4, 0);
    g->addWidget(WorkerPayDate, 4, 1);
    DocsPass = check("DocsPass", "Документы", WorkerPanel);
    DocsPassDate = dateEdit("DocsPassDate", WorkerPanel);
    DocsPassInfo = columnEdit("DocsPassInfo", WorkerPanel, "Оплата", "ИспДокИнфо");
    g->addWidget(DocsPass, 5, 0);
    g->addWidget(DocsPassDate, 5, 1);
    g->addWidget(DocsPassInfo, 6, 0, 1, 3);
    DriverMustLabel = caption("Разница:", WorkerPanel);
    DriverMust = money("DriverMust", WorkerPanel);
    // The amount is put in by code; the user can select and copy it but not change it.
    DriverMust->setReadOnly(true);
    g->addWidget(DriverMustLabel, 7, 0);
    g->addWidget(DriverMust, 7, 1);
    WorkPiecePaymentBtn = link("WorkPiecePaymentBtn", "Частичная оплата", WorkerPanel);
    WorkPiecePaymentLabel = named(new ui::THtmlLabel(WorkerPanel), "WorkPiecePaymentLabel");
    WorkerPaymentLabel = named(new QLabel(WorkerPanel), "WorkerPaymentLabel");
    g->addWidget(WorkPiecePaymentBtn, 8, 0);
    g->addWidget(WorkPiecePaymentLabel, 8, 1, 1, 2);
    // Shares its cells with WorkPiecePaymentLabel, so one of them has to be hidden while the other
    // shows. The row is 8 and not 7 because the difference comes first.
    g->addWidget(WorkerPaymentLabel, 8, 1, 1, 2);
    g->setColumnStretch(1, 1);
    return WorkerPanel;
}

// A narrower group of two columns, again without a parent until it is placed. It later shares one
// cell with the group built by buildBonusPanel, and each of the two carries a link titled after
// the other.
QGroupBox* TOrderForm::buildDispPanel()
{
    DispPanel = named(new QGroupBox(QStringLiteral("  ДИСПЕТЧЕРУ  ")), "DispPanel");
    auto* g = new QGridLayout(DispPanel);
    DispMoney = money("DispMoney", DispPanel);
    DispCalcBtn = calculator("DispCalcBtn", DispPanel);
    auto* sum = new QHBoxLayout;
    sum->addWidget(DispMoney, 1);
    sum->addWidget(DispCalcBtn);
    g->addLayout(sum, 0, 0, 1, 2);
    DispPayment = check("DispPayment", "Оплачено", DispPanel);
    DispPayDate = dateEdit("DispPayDate", DispPanel);
    g->addWidget(DispPayment, 1, 0);
    g->addWidget(DispPayDate, 1, 1);
    DispPiecePaymentBtn = link("DispPiecePaymentBtn", "Частичная оплата", DispPanel);
    DispPiecePaymentLabel = named(new ui::THtmlLabel(DispPanel), "DispPiecePaymentLabel");
    DispPaymentLabel = named(new QLabel(DispPanel), "DispPaymentLabel");
    g->addWidget(DispPiecePaymentBtn, 2, 0);
    g->addWidget(DispPiecePaymentLabel, 2, 1);
    // The same cell as DispPiecePaymentLabel: both visible at once would overlap.
    g->addWidget(DispPaymentLabel, 2, 1);
    BonusBtn = link("BonusBtn", "Бонус", DispPanel);
    g->addWidget(BonusBtn, 3, 0);
    g->setColumnStretch(1, 1);
    return DispPanel;
}

// The counterpart of DispPanel in the same place of the page. It has no partial payment row, so
// its link to the other group stands in row 2.
QGroupBox* TOrderForm::buildBonusPanel()
{
    BonusPanel = named(new QGroupBox(QStringLiteral("  БОНУС  ")), "BonusPanel");
    auto* g = new QGridLayout(BonusPanel);
    BonusSum = money("BonusSum", BonusPanel);
    g->addWidget(BonusSum, 0, 0, 1, 2);
    BonusPayment = check("BonusPayment", "Оплачено", BonusPanel);
    BonusPayDate = dateEdit("BonusPayDate", BonusPanel);
    g->addWidget(BonusPayment, 1, 0);
    g->addWidget(BonusPayDate, 1, 1);
    DispBtn = link("DispBtn", "Диспетчеру", BonusPanel);
    g->addWidget(DispBtn, 2, 0);
    g->setColumnStretch(1, 1);
    return BonusPanel;
}

// Builds the page from the top down: quantities and rates, a line of links, the groups of money,
// and the frame with the check text. The groups are created by their own methods first and placed
// afterwards. The returned page has no parent, so the caller has to place it.
QWidget* TOrderForm::buildPaymentPage()
{
    auto* tab = named(new QWidget, "PaymentPage");
    QWidget* page = ui::ScrollingBody(tab);
    auto* v = new QVBoxLayout(page);

    // Quantities and their sums, and the rates.
    MileagePanel = named(new QFrame(page), "MileagePanel");
    {
        // Columns go in pairs of caption and field, and each quantity stands over its two sums: TN
        // is in column 3 of row 0, with TonnSumm and WRK_TonnSumm in column 3 of rows 1 and 2. A
        // further quantity would take columns 6 and 7 in all three rows.
        auto* g = new QGridLayout(MileagePanel);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(caption("КМ =", MileagePanel), 0, 0);
        KM = quantity("KM", MileagePanel);
        g->addWidget(KM, 0, 1);
        TNLabel = named(new QLabel(QStringLiteral("Т ="), MileagePanel), "TNLabel");
        g->addWidget(TNLabel, 0, 2);
        TN = quantity("TN", MileagePanel);
        g->addWidget(TN, 0, 3);
        KBLabel = named(new QLabel(QStringLiteral("М3 ="), MileagePanel), "KBLabel");
        g->addWidget(KBLabel, 0, 4);
        KB = quantity("KB", MileagePanel);
        g->addWidget(KB, 0, 5);
        g->addWidget(caption("клт", MileagePanel), 1, 0);
        Mileage = money("Mileage", MileagePanel);
        TonnSumm = money("TonnSumm", MileagePanel);
        KubSumm = money("KubSumm", MileagePanel);
        g->addWidget(Mileage, 1, 1);
        g->addWidget(TonnSumm, 1, 3);
        g->addWidget(KubSumm, 1, 5);
        g->addWidget(caption("исп", MileagePanel), 2, 0);
        WRK_Mileage = money("WRK_Mileage", MileagePanel);
        WRK_TonnSumm = money("WRK_TonnSumm", MileagePanel);
        WRK_KubSumm = money("WRK_KubSumm", MileagePanel);
        g->addWidget(WRK_Mileage, 2, 1);
        g->addWidget(WRK_TonnSumm, 2, 3);
        g->addWidget(WRK_KubSumm, 2, 5);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(MileagePanel, 3);
    CLT_HTML = named(new ui::THtmlLabel(page), "CLT_HTML");
    WRK_HTML = named(new ui::THtmlLabel(page), "WRK_HTML");
    top->addWidget(CLT_HTML, 1);
    top->addWidget(WRK_HTML, 1);
    v->addLayout(top);

    auto* links = new QHBoxLayout;
    CalcSubMenu = link("CalcSubMenu", "Расчет", page);
    CondSubMenu = link("CondSubMenu", "Условия", page);
    links->addWidget(CalcSubMenu);
    links->addWidget(CondSubMenu);
    links->addStretch(1);
    PDBtn = link("PDBtn", "Платежные документы", page);
    PDBtn->setToolTip(QStringLiteral("Платежные документы по заказу"));
    // An explicit hide holds when the page is shown, so the link stays out of sight until some
    // code calls show() on it.
    PDBtn->hide();
    connect(PDBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PDBtnClick(); }));
    links->addWidget(PDBtn);
    v->addLayout(links);

    // The panels in two columns; which side each takes is set up later.
    buildSummPanel();
    buildWorkerPanel();
    buildDispPanel();
    buildBonusPanel();
    ClientSummPanel = named(new QGroupBox(QStringLiteral("  К ОПЛАТЕ  ")), "ClientSummPanel");
    {
        auto* h = new QHBoxLayout(ClientSummPanel);
        ClientSumm = money("ClientSumm", ClientSummPanel);
        ClientSummCalcBtn = calculator("ClientSummCalcBtn", ClientSummPanel);
        h->addWidget(ClientSumm, 1);
        h->addWidget(ClientSummCalcBtn);
    }
    ProfitPanel = named(new QGroupBox(page), "ProfitPanel");
    {
        auto* g = new QGridLayout(ProfitPanel);
        ProfitCaption = named(new QLabel(QStringLiteral("  ПРИБЫЛЬ  "), ProfitPanel), "ProfitCaption");
        Profit = money("Profit", ProfitPanel);
        // The profit is a result shown to the user, not an input; the percentage beside it is a
        // label for the same reason.
        Profit->setReadOnly(true);
        Profitability = named(new QLabel(QStringLiteral("0%"), ProfitPanel), "Profitability");
        Profitability->setToolTip(QStringLiteral("  РЕНТАБЕЛЬНОСТЬ  "));
        g->addWidget(ProfitCaption, 0, 0);
        g->addWidget(Profit, 0, 1);
        g->addWidget(Profitability, 0, 2);
        g->setColumnStretch(1, 1);
    }
    SubFirmPanel = named(new QGroupBox(QStringLiteral("  ФИРМЕ  ")), "SubFirmPanel");
    {
        auto* h = new QHBoxLayout(SubFirmPanel);
        SubSum = money("SubSum", SubFirmPanel);
        h->addWidget(SubSum);
        SubFirmPDLogFastBtn = new ui::TLinkLabel(QStringLiteral("Журнал ПД"), SubFirmPanel);
        SubFirmPDLogFastBtn->setObjectName(QStringLiteral("SubFirmPDLogFastBtn"));
        // The three links of this group get their handlers here, while the links in the groups
        // built by the separate methods are left unconnected there.
        connect(SubFirmPDLogFastBtn, &ui::TLinkLabel::clicked, this,
                ui::Guard([this] { SubFirmPDLogFastBtnClick(); }));
        h->addWidget(SubFirmPDLogFastBtn);
        SubFirmPDFastBtn = link("SubFirmPDFastBtn", "Счет от фирмы", SubFirmPanel);
        SubFirmPDFastBtn->setToolTip(QStringLiteral("Платежные документы от фирмы-исполнителя фирме заказа"));
        h->addWidget(SubFirmPDFastBtn);
        connect(SubFirmPDFastBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SubFirmPDFastBtnClick(); }));
        SubFirmPrintOrderFastBtn = link("SubFirmPrintOrderFastBtn", "Печатная заявка", SubFirmPanel);
        SubFirmPrintOrderFastBtn->setToolTip(QStringLiteral("Заявка фирмы заказа фирме-исполнителю"));
        h->addWidget(SubFirmPrintOrderFastBtn);
        connect(SubFirmPrintOrderFastBtn, &ui::TLinkLabel::clicked, this,
                ui::Guard([this] { SubFirmPrintOrderFastBtnClick(); }));
    }
    auto* panels = new QGridLayout;
    // The grid is kept in a local variable, so its object name is the way for other code to find
    // it again and move the groups.
    panels->setObjectName(QStringLiteral("MoneyPanels"));
    // Added to the page before it is filled: each group without a parent then becomes a child of
    // the page as soon as it is placed.
    v->addLayout(panels, 1);
    // Where the settings put them is decided when the order is shown.
    panels->addWidget(SummPanel, 0, 0);
    panels->addWidget(ClientSummPanel, 1, 0);
    panels->addWidget(ProfitPanel, 2, 0);
    panels->addWidget(WorkerPanel, 0, 1);
    panels->addWidget(DispPanel, 1, 1);
    // On purpose the same cell as DispPanel, so one can take the place of the other without moving
    // the rest. Both are still visible at this point, and other code has to hide one.
    panels->addWidget(BonusPanel, 1, 1);
    panels->addWidget(SubFirmPanel, 2, 1);

    CheckPanel = named(new QFrame(page), "CheckPanel");
    CheckPanel->setFrameShape(QFrame::StyledPanel);
    {
        auto* h = new QHBoxLayout(CheckPanel);
        CheckText = named(new ui::THtmlLabel(CheckPanel), "CheckText");
        h->addWidget(CheckText);
    }
    v->addWidget(CheckPanel);
    return tab;
}

// A form of two columns, caption and value, in rows 0 to 4. The page is returned without a parent,
// as with the other pages.
QWidget* TOrderForm::buildInsurancePage()
{
    auto* tab = named(new QWidget, "InsurancePage");
    QWidget* page = ui::ScrollingBody(tab);
    auto* g = new QGridLayout(page);
    g->addWidget(caption("Стоимость груза:", page), 0, 0);
    CargoCost = money("CargoCost", page);
    g->addWidget(CargoCost, 0, 1);
    g->addWidget(caption("Страховка:", page), 1, 0);
    Insurance = money("Insurance", page);
    g->addWidget(Insurance, 1, 1);
    g->addWidget(caption("Плательщик:", page), 2, 0);
    auto* payer = new QHBoxLayout;
    // Check boxes do not exclude each other by themselves, so both, one or none may be set as far
    // as this layout goes.
    Insurer1 = check("Insurer1", "Наша организация", page);
    Insurer2 = check("Insurer2", "Клиент", page);
    payer->addWidget(Insurer1);
    payer->addWidget(Insurer2);
    payer->addStretch(1);
    g->addLayout(payer, 2, 1);
    CopyInsuranceSumBtn = link("CopyInsuranceSumBtn", "Внести в расходы", page);
    g->addWidget(CopyInsuranceSumBtn, 3, 1);
    CargoInsuranceBtn = link("CargoInsuranceBtn", "Оформить страхование", page);
    // Stays hidden until some code shows it; its handler is connected all the same, a little
    // further down.
    CargoInsuranceBtn->hide();
    g->addWidget(CargoInsuranceBtn, 3, 0);
    ClaimInfo = named(new ui::THtmlLabel(page), "ClaimInfo");
    g->addWidget(ClaimInfo, 4, 0, 1, 2);
    connect(CargoInsuranceBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { InsureCargo(); }));
    // Any link of the claim text opens the claim.
    connect(ClaimInfo, &QLabel::linkActivated, this, ui::Guard([this] {
        if (OpenInsurance && m_model && m_model->record.stored())
            OpenInsurance(m_model->record.ID, false);
    }));
    // Row 5 and column 2 are empty and take the spare room, which keeps the fields at the top
    // left. A new row at 5 would need this stretch moved down.
    g->setRowStretch(5, 1);
    g->setColumnStretch(2, 1);
    return tab;
}

// Does nothing, without a message, if there is no host or the user lacks the right to edit the
// catalogue. The host is tested first because it is dereferenced at the end. The right is checked
// here as well as anywhere the link is shown or hidden, so the click alone is not enough to open
// the window.
void TOrderForm::InfoPositionsBtnClick()
{
    if (!host() || !Model().ctx().rights().ACCESS_EDITOR_INFO)
        return;
    // Comes before the window is opened; its result is not used, so what stops the opening here
    // can be nothing but an exception.
    Model().ctx().CheckConnection();
    TInfoPositionsManagerForm::Open(*host());
}

// Builds the information page directly and the others through page objects that receive this form.
// Their widgets are then copied into the form's own members as plain pointers: the form and the
// page object refer to the same grid, so neither may delete or replace it without the other. The
// pages still have to be placed by the caller.
void TOrderForm::buildOtherPages()
{
    // Wraps a widget in a named page with a vertical layout. addWidget makes the content a child
    // of the page, which is why InfoGrid may be created with a null parent.
    auto page = [](const char* name, QWidget* content) {
        auto* p = named(new QWidget, name);
        auto* v = new QVBoxLayout(p);
        v->addWidget(content);
        return p;
    };
    InfoGrid = grid("InfoGrid", {QStringLiteral("Позиция"), QStringLiteral("Значение")}, nullptr);
    InfoPage = page("InfoPage", InfoGrid);
    {
        // "Редактировать": the catalogue of the information positions.
        InfoPositionsBtn = link("InfoPositionsBtn", "Редактировать", InfoPage);
        InfoPositionsBtn->setToolTip(QStringLiteral("Информационные позиции"));
        auto* head = new QHBoxLayout;
        head->addStretch(1);
        head->addWidget(InfoPositionsBtn);
        // The cast holds because the lambda above gives its page a QVBoxLayout; with another kind
        // of layout there it would be undefined behaviour. Index 0 puts the link above the table
        // that is already in the layout.
        static_cast<QVBoxLayout*>(InfoPage->layout())->insertLayout(0, head);
        connect(InfoPositionsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { InfoPositionsBtnClick(); }));
    }
    // Each object has to exist before its page and grids are read from it, so the copies follow
    // their constructor directly.
    ServicesPageUnit = new OrderServicesPage(*this);
    ServicePage = ServicesPageUnit->page();
    ServiceGrid = ServicesPageUnit->ServiceGrid;
    StaffPageUnit = new OrderStaffPage(*this);
    StaffPage = StaffPageUnit->page();
    StaffGrid = StaffPageUnit->StaffGrid;
    StagesPageUnit = new OrderStagesPage(*this);
    MultiModalPage = StagesPageUnit->page();
    SubWorkerList = StagesPageUnit->SubWorkerList;
    // Called when MultiModalPage and SubWorkerList are already set, so the method can rely on
    // both.
    buildSubWorkerButtons();
    ExpensesPageUnit = new OrderExpensesPage(*this);
    ExpensesPage = ExpensesPageUnit->page();
    Grid = ExpensesPageUnit->Grid;
    DocPageUnit = new OrderDocumentsPage(*this);
    DocPage = DocPageUnit->page();
    DocGrid = DocPageUnit->DocGrid;
    Attachments = DocPageUnit->Attachments;
    CommentPageUnit = new OrderCommentsPage(*this);
    CommentPage = CommentPageUnit->page();
    Comments = CommentPageUnit->Comments;
}

// Creates both menus without any actions and leaves filling them to other code. They belong to the
// form and not to the page with the links CalcSubMenu and CondSubMenu, and nothing here ties a
// link to its menu.
void TOrderForm::buildMenus()
{
    CalcMenu = named(new QMenu(this), "CalcMenu");
    CondMenu = named(new QMenu(this), "CondMenu");
}

}  // namespace kv

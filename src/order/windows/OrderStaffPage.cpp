/*
 * Lists the performer's staff together with the service, times and cost each member is booked for,
 * and turns edits into changes of the order's record. LoadStaff merges the performer's staff with
 * the booked members into m_members; grid row n shows m_members[n], and recordIndex finds the
 * matching booking in record.Staff, if there is one. A changed cell goes through cellChanged into
 * the record, the model recalculates, and a LoadStaff is queued. The time panel and the service
 * list write cell text and so take that same path, while adding, removing and clearing a service
 * change the order directly. The selection windows answer through callbacks, which check the page
 * and its editability again.
 */
#include "order/windows/OrderStaffPage.h"

#include "ui/LinkLabel.h"

#include "fleet/windows/SelectStaffUnit.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/RouteBaseUnit.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QDateEdit>
#include <QFrame>
#include <QTimeEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Used both to write the time cells and to read them back, so the two directions must share it,
// including the two spaces between date and time.
const QString kStaffTimeFormat = QStringLiteral("dd.MM.yyyy  HH:mm");

// No caller here asks for an editable cell; only the tick column gets an extra flag. The service
// and the times therefore change through the code that sets their text, not by typing into the
// cell.
QTableWidgetItem* staffCell(const QString& text, Qt::ItemFlags extra = {})
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | extra);
    return item;
}

QString quantityShown(double q)
{
    return QString::number(q, 'g', 10).replace(u'.', u',');
}

}  // namespace

OrderStaffPage::OrderStaffPage(TOrderForm& w) : QObject(&w), m_w(w)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("StaffPage"));
    StaffGrid = new QTableWidget(0, 10, m_page);
    StaffGrid->setObjectName(QStringLiteral("StaffGrid"));
    StaffGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("ФИО"), QStringLiteral("Услуга"), QStringLiteral("Начало"),
                                          QStringLiteral("Окончание"), QStringLiteral("Ставка"), QStringLiteral("Кол-во"),
                                          QStringLiteral("Цена"), QStringLiteral("Стоимость"), QString()});
    StaffGrid->setColumnHidden(ColId, true);
    StaffGrid->setColumnHidden(ColRowId, true);
    StaffGrid->verticalHeader()->hide();
    StaffGrid->verticalHeader()->setDefaultSectionSize(21);
    QHeaderView* h = StaffGrid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionResizeMode(ColName, QHeaderView::Stretch);
    StaffGrid->setColumnWidth(ColService, 150);
    StaffGrid->setColumnWidth(ColBegin, 140);
    StaffGrid->setColumnWidth(ColEnd, 140);
    StaffGrid->setColumnWidth(ColFix, 60);
    StaffGrid->setColumnWidth(ColCount, 60);
    StaffGrid->setColumnWidth(ColPrice, 120);
    StaffGrid->setColumnWidth(ColCost, 120);
    StaffGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    StaffGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(StaffGrid, &QTableWidget::itemChanged, this, &OrderStaffPage::cellChanged);
    AddStaffBtn = new QPushButton(QStringLiteral("Добавить"), m_page);
    AddStaffBtn->setObjectName(QStringLiteral("AddStaffBtn"));
    connect(AddStaffBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderStaffPage::AddStaffBtnClick));
    RemoveStaffBtn = new QPushButton(QStringLiteral("Удалить"), m_page);
    RemoveStaffBtn->setObjectName(QStringLiteral("RemoveStaffBtn"));
    connect(RemoveStaffBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderStaffPage::RemoveStaff));
    StaffPopup = new QMenu(StaffGrid);
    StaffPopup->setObjectName(QStringLiteral("StaffPopup"));
    StaffAddItem = StaffPopup->addAction(QStringLiteral("Добавить"), this, ui::Guard(this, &OrderStaffPage::AddStaffBtnClick));
    StaffRemoveItem = StaffPopup->addAction(QStringLiteral("Удалить"), this, ui::Guard(this, &OrderStaffPage::RemoveStaff));
    StaffGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StaffGrid, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) {
        if (!editable())
            return;
        // The position is in viewport coordinates, which is what rowAt expects; it gives -1 below
        // the last row.
        const int row = StaffGrid->rowAt(at.y());
        // The clicked row is made current because RemoveStaff works on the current row, not on the
        // place of the click.
        if (row >= 0)
            StaffGrid->setCurrentCell(row, ColName);
        // Only a booked member can be removed. The row test has to come first, since recordIndex
        // uses the row as an index without checking it.
        StaffRemoveItem->setEnabled(row >= 0 && recordIndex(row) >= 0);
        StaffPopup->popup(StaffGrid->viewport()->mapToGlobal(at));
    }));
    connect(StaffGrid, &QTableWidget::cellClicked, this, ui::Guard(this, &OrderStaffPage::StaffGridClickCell));
    // The time panel, over the grid.
    TimePanel = new QFrame(StaffGrid->viewport());
    TimePanel->setObjectName(QStringLiteral("TimePanel"));
    TimePanel->setFrameShape(QFrame::Box);
    TimePanel->setAutoFillBackground(true);
    // A click on the panel never reaches the grid under it.
    TimePanel->setAttribute(Qt::WA_NoMousePropagation);
    CurDate = new QDateEdit(TimePanel);
    CurDate->setObjectName(QStringLiteral("CurDate"));
    CurDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    CurDate->setCalendarPopup(true);
    CurTime = new QTimeEdit(TimePanel);
    CurTime->setObjectName(QStringLiteral("CurTime"));
    CurTime->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* ok = new ui::TLinkLabel(QStringLiteral("Готово"), TimePanel);
    ok->setObjectName(QStringLiteral("OKTimePanelBtn"));
    connect(ok, &ui::TLinkLabel::clicked, this, ui::Guard(this, &OrderStaffPage::OKTimePanelBtnClick));
    OKTimePanelBtn = ok;
    auto* cancel = new ui::TLinkLabel(QStringLiteral("Отмена"), TimePanel);
    cancel->setObjectName(QStringLiteral("CancelTimePanelBtn"));
    connect(cancel, &ui::TLinkLabel::clicked, this, ui::Guard(this, &OrderStaffPage::CancelTimePanelBtnClick));
    CancelTimePanelBtn = cancel;
    auto* panel = new QHBoxLayout(TimePanel);
    panel->setContentsMargins(4, 2, 4, 2);
    panel->addWidget(CurDate);
    panel->addWidget(CurTime);
    panel->addWidget(OKTimePanelBtn);
    panel->addWidget(CancelTimePanelBtn);
    TimePanel->hide();

    auto* v = new QVBoxLayout(m_page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Персонал исполнителя:"), m_page));
    top->addStretch(1);
    top->addWidget(AddStaffBtn);
    top->addWidget(RemoveStaffBtn);
    v->addLayout(top);
    v->addWidget(StaffGrid, 1);
}

bool OrderStaffPage::editable() const
{
    const OrderWindowModel& m = m_w.Model();
    return !m.viewOnly() && m.rules.editable(QStringLiteral("StaffGrid"));
}

// Finds the booking behind a grid row, or -1 when the member is listed but not booked. A member
// with id 7 matches a booking with staffId 7 whatever name it holds; a booking with staffId 0 is
// matched by name instead. gridRow must be a valid index into m_members.
int OrderStaffPage::recordIndex(int gridRow) const
{
    const QList<OrderStaffRow>& staff = m_w.Model().record.Staff;
    const StaffMember& member = m_members[gridRow];
    for (int i = 0; i < staff.size(); ++i)
        if ((member.id != 0 && staff[i].staffId == member.id) || (staff[i].staffId == 0 && staff[i].staffName == member.name))
            return i;
    return -1;
}

// Editing a member who is not booked yet is what books him: a new entry with his id, name and
// usual service is appended. The reference is good only until record.Staff changes again, so
// callers use it at once.
OrderStaffRow& OrderStaffPage::rowOf(int gridRow)
{
    QList<OrderStaffRow>& staff = m_w.Model().record.Staff;
    const int i = recordIndex(gridRow);
    if (i >= 0)
        return staff[i];
    OrderStaffRow row;
    row.staffId = m_members[gridRow].id;
    row.staffName = m_members[gridRow].name;
    row.serviceName = m_members[gridRow].service;
    staff.append(row);
    return staff.last();
}

void OrderStaffPage::LoadStaff()
{
    // Holds back cellChanged while the cells are written; without it every setItem and setText
    // here could be taken for an edit and create bookings.
    ++m_filling;
    OrderWindowModel& m = m_w.Model();
    m_members = PerformerStaff(m.ctx().db(), m.record.WorkerName);
    // Booked members who left the performer's staff still show, after it.
    for (const OrderStaffRow& r : m.record.Staff) {
        // A booking with an id is looked up by id alone, so a member whose name has changed is not
        // listed twice; the name counts only for bookings without an id. After this loop each
        // booking has a row in the grid.
        bool listed = false;
        for (const StaffMember& s : m_members)
            listed = listed || (r.staffId != 0 ? s.id == r.staffId : s.name == r.staffName);
        if (!listed)
            m_members.append({r.staffId, r.staffName, r.serviceName});
    }
    const bool canEdit = editable();
    StaffGrid->setRowCount(0);
    for (int n = 0; n < m_members.size(); ++n) {
        const StaffMember& s = m_members[n];
        // A value of -1 means not booked: the default row below then stands in, the service comes
        // from the member himself, and quantity, price and cost stay blank rather than showing
        // zeros.
        const int i = recordIndex(n);
        const OrderStaffRow row = i >= 0 ? m.record.Staff[i] : OrderStaffRow();
        StaffGrid->insertRow(n);
        StaffGrid->setItem(n, ColId, staffCell(QString::number(s.id)));
        auto* name = staffCell(s.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        StaffGrid->setItem(n, ColName, name);
        // The service is picked from the list a click on it opens.
        StaffGrid->setItem(n, ColService, staffCell(i >= 0 ? row.serviceName : s.service));
        StaffGrid->item(n, ColService)->setToolTip(canEdit ? QStringLiteral("Выбор вида услуги") : QString());
        // Starts and ends are set through the time panel.
        StaffGrid->setItem(n, ColBegin, staffCell(row.begin.isValid() ? row.begin.toString(kStaffTimeFormat) : QString()));
        StaffGrid->setItem(n, ColEnd, staffCell(row.end.isValid() ? row.end.toString(kStaffTimeFormat) : QString()));
        for (int c : {ColBegin, ColEnd})
            StaffGrid->item(n, c)->setToolTip(canEdit ? QStringLiteral("Указать время") : QString());
        auto* fix = staffCell(QString(), canEdit ? Qt::ItemIsUserCheckable : Qt::ItemFlags());
        fix->setCheckState(row.fixPrice ? Qt::Checked : Qt::Unchecked);
        StaffGrid->setItem(n, ColFix, fix);
        // A fixed price counts as one unit, otherwise the quantity is the work time. For a cost of
        // 1200, a fixed price shows 1 and 1200, while a work time of 4 shows 4 and 300. A work
        // time of zero shows a zero price instead of dividing by it.
        const double count = row.fixPrice ? 1 : row.workTime;
        StaffGrid->setItem(n, ColCount, staffCell(i >= 0 ? quantityShown(count) : QString()));
        const Money price = count != 0 ? Money::fromDouble(row.cost.toDouble() / count) : Money();
        StaffGrid->setItem(n, ColPrice, staffCell(i >= 0 ? MoneyToStr(price) : QString()));
        auto* cost = staffCell(i >= 0 ? MoneyToStr(row.cost) : QString());
        cost->setFont(bold);
        StaffGrid->setItem(n, ColCost, cost);
        for (int c : {ColCount, ColPrice, ColCost})
            StaffGrid->item(n, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StaffGrid->setItem(n, ColRowId, staffCell(row.rowId > 0 ? QString::number(row.rowId) : QString()));
    }
    // The panel edits its member's cell: a member taken off the grid, or
    // moved to another row, takes it with him.
    if (TimePanelTag != 0 && (!timePanelOnItsMember() || !canEdit))
        CancelTimePanelBtnClick();
    // Removing needs at least one booking, as members who are merely listed have nothing to
    // remove; adding depends on the order's services being switched on.
    RemoveStaffBtn->setVisible(canEdit && !m.record.Staff.isEmpty());
    AddStaffBtn->setVisible(canEdit && m.record.ServicesShown);
    --m_filling;
}

void OrderStaffPage::cellChanged(QTableWidgetItem* item)
{
    // Skips the page's own writes and rows without a member, so rowOf below always gets a valid
    // index.
    if (m_filling > 0 || !item || item->row() < 0 || item->row() >= m_members.size())
        return;
    OrderWindowModel& m = m_w.Model();
    if (!editable()) {
        // LoadStaff replaces all the items, the one being handled here among them, so it is queued
        // to run after the handler returns. The record was not touched, and the reload brings its
        // values back.
        QMetaObject::invokeMethod(this, &OrderStaffPage::LoadStaff, Qt::QueuedConnection);
        return;
    }
    const int n = item->row();
    switch (item->column()) {
    case ColService:
        // For a member not yet booked, rowOf adds the booking, so choosing a service is enough to
        // put him on the order.
        rowOf(n).serviceName = item->text();
        break;
    case ColBegin:
    case ColEnd: {
        const QString text = item->text().trimmed();
        QDateTime at;
        // Blank text, or only the separators of an empty date and time, clears the value: at stays
        // invalid, which LoadStaff shows as an empty cell.
        if (!text.isEmpty() && text != u".  :") {
            at = QDateTime::fromString(text, kStaffTimeFormat);
            if (!at.isValid()) {
                m.messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                             QStringLiteral("Время <b>указано неверно</b>: ") + text.toHtmlEscaped());
                QMetaObject::invokeMethod(this, &OrderStaffPage::LoadStaff, Qt::QueuedConnection);
                return;
            }
        }
        // Called only once the text has been accepted, so a wrong time does not leave an empty
        // booking behind.
        OrderStaffRow& r = rowOf(n);
        (item->column() == ColBegin ? r.begin : r.end) = at;
        break;
    }
    case ColFix:
        rowOf(n).fixPrice = item->checkState() == Qt::Checked;
        break;
    default:
        // The remaining columns are not edited here; leaving now avoids a needless recalculation
        // and reload.
        return;
    }
    // The prices, the costs and the sums follow; the grid shows them.
    m.StaffChanged();
    QMetaObject::invokeMethod(this, &OrderStaffPage::LoadStaff, Qt::QueuedConnection);
    m_w.PageMoneyChanged();
}

void OrderStaffPage::StaffGridClickCell(int row, int column)
{
    // The row and the right to edit are checked inside ServiceCellClick, before anything opens.
    if (column == ColService) {
        ServiceCellClick(row);
        return;
    }
    if ((column != ColBegin && column != ColEnd) || row < 0 || row >= m_members.size() || !editable())
        return;
    const OrderRecord& r = m_w.Model().record;
    const QString text = StaffGrid->item(row, column) ? StaffGrid->item(row, column)->text() : QString();
    // The panel starts from the time in the cell, then from the order's own start or end, and at
    // last from the current time, so it always opens with a valid value.
    QDateTime at = QDateTime::fromString(text, kStaffTimeFormat);
    // An empty cell offers the order's start or end.
    if (!at.isValid())
        at = column == ColBegin ? r.Start : r.End;
    if (!at.isValid())
        at = m_w.Model().ctx().clock().now();
    CurDate->setDate(at.date());
    // Seconds are dropped, as neither the panel nor the cell format shows them.
    CurTime->setTime(QTime(at.time().hour(), at.time().minute()));
    // 1 stands for the start, 2 for the end, and 0 for a closed panel; LoadStaff tests this tag to
    // see whether the panel is in use.
    TimePanelTag = column == ColBegin ? 1 : 2;
    TimePanelRow = row;
    // A copy of the member, because m_members may be rebuilt while the panel is open and the row
    // number alone would not show that someone else now stands there.
    m_timeMember = m_members[row];
    // Right under the cell.
    const QRect cell = StaffGrid->visualRect(StaffGrid->model()->index(row, column));
    // The panel needs its final size before its width is used to place it.
    TimePanel->adjustSize();
    int left = cell.left() - 1;
    // Keeps the panel inside the visible grid: with a viewport of 800, a panel of 300 and a cell
    // at 650, the left edge becomes min(649, 500) = 500. If the panel is wider than the viewport,
    // it starts at 0.
    left = std::max(0, std::min(left, StaffGrid->viewport()->width() - TimePanel->width()));
    TimePanel->move(left, cell.bottom());
    TimePanel->show();
    TimePanel->raise();
    CurDate->setFocus();
}

void OrderStaffPage::ServiceCellClick(int row)
{
    if (row < 0 || row >= m_members.size() || !editable() || !m_w.host())
        return;
    OrderWindowModel& m = m_w.Model();
    // The id and name are copied because the grid may be rebuilt, and the row moved, while the
    // list is open.
    const int staffId = m_members[row].id;
    const QString name = m_members[row].name;
    // Turns null when the page is destroyed, so a choice that comes back after that can be
    // dropped.
    QPointer<OrderStaffPage> self(this);
    // The row is found again by its member when the choice comes back.
    const auto rowNow = [self, staffId, name]() -> int {
        if (!self)
            return -1;
        for (int r = 0; r < self->m_members.size(); ++r)
            if (self->m_members[r].id == staffId && self->m_members[r].name == name)
                return r;
        return -1;
    };
    TRouteBaseForm::Opening o;
    // The tag keeps the lists of order windows with different tags apart by name.
    o.baseName = QStringLiteral("RouteBaseForm") + QString::number(m_w.Tag);
    o.caption = QStringLiteral("Выбор вида услуги");
    o.fixed = ActiveServiceNames(m.ctx().db());
    // Setting the text raises itemChanged, and cellChanged then stores the service and
    // recalculates. rowNow returns -1 when the page is gone, so self is used only after that test.
    o.deliver = [self, rowNow](const QString& service) {
        const int r = rowNow();
        if (r < 0 || !self->editable())
            return;
        self->StaffGrid->item(r, ColService)->setText(service);
    };
    o.noneCaption = QStringLiteral("Нет услуги");
    // Choosing no service must also clear times and cost and empty the order's service, so it goes
    // to NoService instead of just blanking the cell.
    o.none = [self, rowNow] {
        const int r = rowNow();
        if (r < 0 || !self->editable())
            return;
        self->NoService(r);
    };
    TRouteBaseForm::Open(*m_w.host(), o);
}

// The booking stays in record.Staff with its service, times and cost emptied; only RemoveStaff
// takes it out. A member without a booking has nothing to clear.
void OrderStaffPage::NoService(int row)
{
    const int i = recordIndex(row);
    OrderWindowModel& m = m_w.Model();
    if (i < 0)
        return;
    // The member loses his service, times and cost; the service he did is
    // taken off the order's services.
    OrderStaffRow& r = m.record.Staff[i];
    // Kept aside before the booking is emptied, as CleanService below needs the name.
    const QString removed = r.serviceName;
    r.serviceName.clear();
    r.begin = QDateTime();
    r.end = QDateTime();
    r.workTime = 0;
    r.cost = Money();
    // The sums follow from the services' recalculation.
    if (!removed.isEmpty() && m_w.ServicesPageUnit)
        m_w.ServicesPageUnit->CleanService(removed);
    LoadStaff();
    m_w.PageMoneyChanged();
}

void OrderStaffPage::OKTimePanelBtnClick()
{
    const int row = TimePanelRow;
    const int column = TimePanelTag == 1 ? ColBegin : TimePanelTag == 2 ? ColEnd : -1;
    // Has to be asked before the fields are reset, because the check reads TimePanelRow.
    const bool own = timePanelOnItsMember();
    TimePanel->hide();
    // The panel's state is cleared before the cell is written, so the reload that follows no
    // longer sees an open panel.
    TimePanelTag = 0;
    TimePanelRow = -1;
    if (column < 0 || !own || !StaffGrid->item(row, column))
        return;
    // The cell takes the time; the record, the prices and the costs follow.
    StaffGrid->item(row, column)->setText(QDateTime(CurDate->date(), CurTime->time()).toString(kStaffTimeFormat));
}

// Tells whether the row the panel was opened on still holds the same member. Id and name are
// compared together, because members without an id all carry 0 and differ only by name.
bool OrderStaffPage::timePanelOnItsMember() const
{
    return TimePanelRow >= 0 && TimePanelRow < m_members.size() && TimePanelRow < StaffGrid->rowCount() &&
           m_members[TimePanelRow].id == m_timeMember.id && m_members[TimePanelRow].name == m_timeMember.name;
}

// Closes the panel without touching the record. LoadStaff uses it too, when a refill has moved or
// removed the panel's member or editing is no longer allowed.
void OrderStaffPage::CancelTimePanelBtnClick()
{
    TimePanel->hide();
    TimePanelTag = 0;
    TimePanelRow = -1;
}

void OrderStaffPage::AddStaffBtnClick()
{
    if (!editable() || !m_w.host())
        return;
    // The ids already in the grid are handed to the selection window; members with id 0 cannot be
    // told apart by id and are left out.
    QList<int> listed;
    for (const StaffMember& s : m_members)
        if (s.id != 0)
            listed << s.id;
    QPointer<OrderStaffPage> self(this);
    // The choice may come back after the page is gone or the order is locked, so both are checked
    // again inside. The grid is reloaded directly, since no cell change is being handled at that
    // point.
    TSelectStaffForm::Open(*m_w.host(), QStringLiteral("OrderSelectStaffForm") + QString::number(m_w.Tag), listed,
                           [self](const StaffChoice& s) {
                               if (!self || !self->editable())
                                   return;
                               self->m_w.Model().StaffAdded(s.id, s.name, s.service);
                               self->LoadStaff();
                               self->m_w.PageMoneyChanged();
                           });
}

void OrderStaffPage::RemoveStaff()
{
    const int n = StaffGrid->currentRow();
    OrderWindowModel& m = m_w.Model();
    if (n < 0 || n >= m_members.size() || !editable())
        return;
    // The grid row and the place in record.Staff are different numbers: the grid also lists
    // members who are not booked, and for those there is nothing to remove.
    const int i = recordIndex(n);
    if (i < 0)
        return;
    if (!m.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                  QStringLiteral("Вы действительно хотите <b>удалить персонал</b>?<br><br>") +
                                      m_members[n].name.toHtmlEscaped()))
        return;
    // Deleted with the order's save; closing without saving keeps him.
    if (m.record.Staff[i].rowId > 0)
        m.record.RemovedStaff.append(m.record.Staff[i].rowId);
    // The stored row id has to be noted above before the entry goes. A booking never saved has no
    // such id and simply disappears.
    m.record.Staff.removeAt(i);
    m.StaffChanged();
    // After the refill, a member of the performer's staff is still listed, now without a booking,
    // while one who was shown only because of his booking is gone.
    LoadStaff();
    m_w.PageMoneyChanged();
}

}  // namespace kv

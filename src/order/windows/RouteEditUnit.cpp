/*
 * Edits an order's route as a grid of loading and unloading points, with a panel for the date,
 * time and contacts of one point. Open fills Model from the order and FillGrid draws it with one
 * spare empty row at the end. Cell changes go through cellEdited into Model, and panel fields
 * through panelLeft, so Model stays the one source from which the grid can be redrawn. Deleting,
 * clearing and moving rows change Model first and then call FillGrid. The address windows return
 * their text through TakeAddress, and OKBtnClick hands Model to the opener.
 */
#include "order/windows/RouteEditUnit.h"

#include "order/windows/RouteBaseUnit.h"
#include "performers/windows/KladrUnit.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Widens the columns the user sizes so that their captions show whole.
void fitCaptions(QTableWidget* grid)
{
    QHeaderView* h = grid->horizontalHeader();
    for (int i = 0; i < h->count(); ++i) {
        // Stretched columns get their width from the header, so resizing them by hand would be
        // pointless.
        if (h->sectionResizeMode(i) != QHeaderView::Interactive)
            continue;
        // The column is only ever widened: at a width of 40, a caption 30 pixels wide needs 46 and
        // the column grows, while one of 20 needs 36 and the column stays as it is.
        const int needs = h->fontMetrics().horizontalAdvance(h->model()->headerData(i, Qt::Horizontal).toString()) + 16;
        if (h->sectionSize(i) < needs)
            h->resizeSection(i, needs);
    }
}

// A point's address as the order's point fields take it: up to 255
// characters, no ";" (the points of a route are joined by "; "). A point
// stored longer (an import writes the whole cell) is edited whole.
class PointDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            ui::LimitToFormat(e, 255);
            // The pattern turns down a ";" as it is typed or pasted. The editor owns the
            // validator, so both go together when the cell editor closes.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), e));
        }
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            ui::SetStoredText(e, i.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, i);
    }
};

// Makes a panel field whose typing limit comes from the given column of the route table, so what
// is typed fits where it is stored.
QLineEdit* field(const char* name, QWidget* parent, const QString& column)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToColumn(e, QStringLiteral("Маршруты"), column);
    return e;
}

}  // namespace

TRouteEditForm::TRouteEditForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels({QStringLiteral("п/п"), QStringLiteral("Пункты загрузки"), QStringLiteral("Пункты разгрузки")});
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    Grid->setColumnWidth(0, 40);
    fitCaptions(Grid);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The table does not take ownership of a delegate; passing Grid as the parent is what gets it
    // deleted.
    Grid->setItemDelegate(new PointDelegate(Grid));
    // Double click is left out of the triggers on purpose of the connection below, where it opens
    // the list of past points instead of a cell editor.
    Grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    v->addWidget(Grid, 1);

    ContactPanel = new QFrame(this);
    ContactPanel->setObjectName(QStringLiteral("ContactPanel"));
    ContactPanel->setFrameShape(QFrame::StyledPanel);
    {
        auto* g = new QGridLayout(ContactPanel);
        ContactCaption = new QLabel(ContactPanel);
        ContactCaption->setObjectName(QStringLiteral("ContactCaption"));
        g->addWidget(ContactCaption, 0, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Дата:"), ContactPanel), 1, 0);
        OrderDate = new QDateEdit(ContactPanel);
        OrderDate->setObjectName(QStringLiteral("OrderDate"));
        OrderDate->setCalendarPopup(true);
        g->addWidget(OrderDate, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Время:"), ContactPanel), 2, 0);
        auto* times = new QHBoxLayout;
        OrderTimeFrom = new QTimeEdit(ContactPanel);
        OrderTimeFrom->setObjectName(QStringLiteral("OrderTimeFrom"));
        OrderTimeFrom->setDisplayFormat(QStringLiteral("HH:mm"));
        OrderTimeTo = new QTimeEdit(ContactPanel);
        OrderTimeTo->setObjectName(QStringLiteral("OrderTimeTo"));
        OrderTimeTo->setDisplayFormat(QStringLiteral("HH:mm"));
        times->addWidget(OrderTimeFrom);
        times->addWidget(new QLabel(QStringLiteral("—"), ContactPanel));
        times->addWidget(OrderTimeTo);
        times->addStretch(1);
        g->addLayout(times, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Организация:"), ContactPanel), 3, 0);
        GOGP = field("GOGP", ContactPanel, QStringLiteral("Организация"));
        g->addWidget(GOGP, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Реквизиты:"), ContactPanel), 4, 0);
        GOGPData = field("GOGPData", ContactPanel, QStringLiteral("Реквизиты"));
        g->addWidget(GOGPData, 4, 1);
        g->addWidget(new QLabel(QStringLiteral("Контактное лицо:"), ContactPanel), 5, 0);
        ContactFace = field("ContactFace", ContactPanel, QStringLiteral("Контакт"));
        g->addWidget(ContactFace, 5, 1);
        g->addWidget(new QLabel(QStringLiteral("Телефон:"), ContactPanel), 6, 0);
        ContactPhone = field("ContactPhone", ContactPanel, QStringLiteral("Телефон"));
        g->addWidget(ContactPhone, 6, 1);
        HidePanelBtn = new QPushButton(QStringLiteral("Скрыть"), ContactPanel);
        HidePanelBtn->setObjectName(QStringLiteral("HidePanelBtn"));
        g->addWidget(HidePanelBtn, 7, 1, Qt::AlignRight);
        g->setColumnStretch(1, 1);
    }
    ContactPanel->hide();
    v->addWidget(ContactPanel);

    auto* buttons = new QHBoxLayout;
    DeleteRowBtn = new QPushButton(QStringLiteral("Удалить строку"), this);
    DeleteRowBtn->setObjectName(QStringLiteral("DeleteRowBtn"));
    ClearAllBtn = new QPushButton(QStringLiteral("Очистить все"), this);
    ClearAllBtn->setObjectName(QStringLiteral("ClearAllBtn"));
    UpBtn = new QPushButton(QStringLiteral("Выше"), this);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DownBtn = new QPushButton(QStringLiteral("Ниже"), this);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    MoreLabel = new ui::TLinkLabel(QStringLiteral("Еще"), this);
    MoreLabel->setObjectName(QStringLiteral("MoreLabel"));
    OKBtn = new QPushButton(QStringLiteral("Готово"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QWidget* w : {static_cast<QWidget*>(DeleteRowBtn), static_cast<QWidget*>(ClearAllBtn),
                       static_cast<QWidget*>(UpBtn), static_cast<QWidget*>(DownBtn), static_cast<QWidget*>(MoreLabel)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);

    RouteItemMenu = new QMenu(this);
    RouteItemMenu->setObjectName(QStringLiteral("RouteItemMenu"));
    QAction* search = RouteItemMenu->addAction(QStringLiteral("Поиск адреса"));
    search->setObjectName(QStringLiteral("RouteItemSearchBtn"));
    QAction* enter = RouteItemMenu->addAction(QStringLiteral("Ввод адреса"));
    enter->setObjectName(QStringLiteral("RouteItemEnterBtn"));

    connect(search, &QAction::triggered, this, ui::Guard(this, &TRouteEditForm::OpenRouteBase));
    connect(enter, &QAction::triggered, this, ui::Guard(this, &TRouteEditForm::GoEnterAddress));
    connect(MoreLabel, &ui::TLinkLabel::clicked, this, ui::Guard([this] { RouteItemMenu->popup(QCursor::pos()); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TRouteEditForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(DeleteRowBtn, &QPushButton::clicked, this, ui::Guard(this, &TRouteEditForm::DeleteRowClick));
    connect(ClearAllBtn, &QPushButton::clicked, this, ui::Guard(this, &TRouteEditForm::ClearAllClick));
    connect(UpBtn, &QPushButton::clicked, this, ui::Guard([this] { MoveRowClick(-1); }));
    connect(DownBtn, &QPushButton::clicked, this, ui::Guard([this] { MoveRowClick(1); }));
    connect(HidePanelBtn, &QPushButton::clicked, this, ui::Guard([this] { HideContactPanel(); }));
    // cellChanged comes both for typed text and for setText from code, so this one connection
    // carries every address into Model. Code that only redraws the grid has to set m_filling.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r, c); });
    connect(Grid, &QTableWidget::cellClicked, this, ui::Guard([this](int r, int c) { ShowContactPanel(r, c); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenRouteBase(); }));
    // The fields are stored on editingFinished, that is on Enter or when the focus leaves, and not
    // on each keystroke.
    for (QLineEdit* e : {GOGP, GOGPData, ContactFace, ContactPhone})
        connect(e, &QLineEdit::editingFinished, this, [this] { panelLeft(); });
    connect(OrderDate, &QDateEdit::editingFinished, this, [this] { panelLeft(); });
    connect(OrderTimeTo, &QTimeEdit::editingFinished, this, [this] { panelLeft(); });
    connect(OrderTimeFrom, &QTimeEdit::editingFinished, this, [this] {
        // A window that ends at 00:00 starts and ends at the start time.
        if (OrderTimeTo->time() == QTime(0, 0))
            OrderTimeTo->setTime(OrderTimeFrom->time());
        // Setting OrderTimeTo from code emits no editingFinished, so the store has to come after
        // it. With 00:00 as the end and 09:30 entered as the start, 09:30 is stored for both; an
        // end of 18:00 is kept.
        panelLeft();
    });
    ui::SetDesignedSize(this, {640, 420});
}

TRouteEditForm* TRouteEditForm::Open(TChildWindowHost& host, const OrderRecord& record, Opening opening)
{
    return OpenChildWindow<TRouteEditForm>(host, {.name = opening.baseName},
                                           {.prepare =
                                                [&](TRouteEditForm& w) {
                                                    w.setWindowTitle(opening.caption);
                                                    w.C_ID = opening.clientId;
                                                    w.m_opening = opening;
                                                    // These are the names under which GoEnterAddress and
                                                    // OpenRouteBase open their windows; a name changed
                                                    // there has to be changed here as well.
                                                    w.DependentWindows = {QStringLiteral("RouteItemKladrForm"),
                                                                          QStringLiteral("RouteItemBaseForm")};
                                                    // FillGrid draws from Model and looks at its first
                                                    // row, so Model has to be filled before it.
                                                    w.Model.Fill(record);
                                                    w.FillGrid();
                                                    // Read-only leaves the route visible, with Cancel as
                                                    // the working button. A disabled grid gets no
                                                    // clicks, so neither the contact panel nor the
                                                    // address list can be opened from it.
                                                    const bool edit = !opening.readOnly;
                                                    w.Grid->setEnabled(edit);
                                                    w.OKBtn->setEnabled(edit);
                                                    for (QWidget* b : {static_cast<QWidget*>(w.DeleteRowBtn),
                                                                       static_cast<QWidget*>(w.ClearAllBtn),
                                                                       static_cast<QWidget*>(w.UpBtn),
                                                                       static_cast<QWidget*>(w.DownBtn),
                                                                       static_cast<QWidget*>(w.MoreLabel)})
                                                        b->setVisible(edit);
                                                    w.ContactPanel->setEnabled(edit);
                                                },
                                            .load = [](TRouteEditForm& w) { w.Grid->setFocus(); }});
}

// Tells rows that exist in Model from the spare empty row at the end of the grid. With 3 route
// rows, grid rows 0 to 2 pass and row 3 does not.
bool TRouteEditForm::routeRow(int gridRow) const
{
    return gridRow >= 0 && gridRow < Model.count();
}

// Redraws the grid from Model, with one row more than Model has: for 2 route rows, three grid rows
// numbered 1, 2 and blank. Every cell gets an item, which lets other methods use Grid->item()
// without a null check. It also moves the cursor, so callers that want it elsewhere set it
// afterwards.
void TRouteEditForm::FillGrid()
{
    // Each setItem below emits cellChanged; without the flag cellEdited would write the drawn
    // texts back into Model and mark them as edits.
    m_filling = true;
    Grid->setRowCount(Model.count() + 1);
    for (int r = 0; r <= Model.count(); ++r) {
        auto* n = new QTableWidgetItem(r < Model.count() ? QString::number(r + 1) : QString());
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
        n->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(r, 0, n);
        for (int side = 0; side < 2; ++side)
            Grid->setItem(r, side + 1, new QTableWidgetItem(r < Model.count() ? Model.rows()[r].address[side] : QString()));
    }
    m_filling = false;
    // Model must hold at least one row here. A route without a first loading point puts the cursor
    // there; otherwise it goes to the spare row, ready for the next point.
    if (Model.rows()[0].address[0].isEmpty())
        Grid->setCurrentCell(0, 1);
    else
        Grid->setCurrentCell(Model.count(), 1);
}

void TRouteEditForm::CheckForNewRow()
{
    // The last grid row got a point: it becomes a route row and a new empty
    // row follows.
    const int last = Grid->rowCount() - 1;
    const QString a = Grid->item(last, 1) ? Grid->item(last, 1)->text() : QString();
    const QString b = Grid->item(last, 2) ? Grid->item(last, 2)->text() : QString();
    // An edit in a row above leaves the spare row empty, and nothing needs adding.
    if (a.isEmpty() && b.isEmpty())
        return;
    // Placing the new empty items emits cellChanged, which would otherwise reach Model as
    // addresses of a row that isn't part of the route.
    m_filling = true;
    // Numbers count from 1 and rows from 0: with 3 grid rows, last is 2, so that row gets the
    // number 3 and the new blank one goes in at index 3.
    Grid->item(last, 0)->setText(QString::number(last + 1));
    Grid->insertRow(last + 1);
    auto* n = new QTableWidgetItem;
    n->setFlags(n->flags() & ~Qt::ItemIsEditable);
    n->setTextAlignment(Qt::AlignCenter);
    Grid->setItem(last + 1, 0, n);
    Grid->setItem(last + 1, 1, new QTableWidgetItem);
    Grid->setItem(last + 1, 2, new QTableWidgetItem);
    m_filling = false;
}

// Grid columns 1 and 2 are the sides 0 (loading) and 1 (unloading) in Model; column 0 is just the
// number. A first entry in the spare row arrives with a gridRow equal to the count of route rows,
// and CheckForNewRow then adds the next spare row.
void TRouteEditForm::cellEdited(int gridRow, int column)
{
    if (m_filling || column < 1)
        return;
    Model.SetAddress(gridRow, column - 1, Grid->item(gridRow, column)->text());
    CheckForNewRow();
}

void TRouteEditForm::TakeAddress(int gridRow, int column, const QString& text)
{
    // The row was noted when the address window was opened, and the grid may have fewer rows by
    // the time the answer comes.
    if (gridRow < 0 || gridRow >= Grid->rowCount() || column < 1 || column > 2)
        return;
    QString value = text;
    // setText bypasses the cell editor with its validator and length limit, so both rules are
    // applied here: "Москва; Мира 5" becomes "Москва Мира 5", and at most the first 255 characters
    // are kept.
    value.remove(u';');
    // Through cellChanged: the model takes it and the order counts as changed.
    Grid->item(gridRow, column)->setText(db::LeftText(value, 255));
    OKBtn->setFocus();
}

void TRouteEditForm::GoEnterAddress()
{
    const int row = Grid->currentRow();
    if (row < 0) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                         QStringLiteral("<b>Установите курсор в поле</b>, которое требуется заполнить."));
        return;
    }
    // A cursor in the number column counts as the unloading side.
    const int column = Grid->currentColumn() == 1 ? 1 : 2;
    // The address window may answer after this one is gone; the QPointer is null by then and the
    // answer is dropped.
    QPointer<TRouteEditForm> self(this);
    TKladrForm* dialog = TKladrForm::Open(*host(), column == 1 ? 12 : 13,
                                          column == 1 ? QStringLiteral("Пункт загрузки") : QStringLiteral("Пункт разгрузки"),
                                          nullptr, QStringLiteral("RouteItemKladrForm"));
    if (!dialog)
        return;
    // The dialog starts from the address already in the cell, so it can be corrected instead of
    // entered anew.
    dialog->SetValues(Grid->item(row, column)->text());
    dialog->Deliver = [self, row, column](const QString& address) {
        if (self)
            self->TakeAddress(row, column, address);
    };
}

// Opens the list of past points for the current cell, reached from the menu and by double click.
// The chosen value comes back by TakeAddress, under the same QPointer check as in GoEnterAddress.
void TRouteEditForm::OpenRouteBase()
{
    const int row = Grid->currentRow();
    if (row < 0) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                         QStringLiteral("<b>Установите курсор в поле</b>, которое требуется заполнить."));
        return;
    }
    ctx().CheckConnection();
    const int column = Grid->currentColumn() == 1 ? 1 : 2;
    QPointer<TRouteEditForm> self(this);
    TRouteBaseForm::Opening o;
    o.baseName = QStringLiteral("RouteItemBaseForm");
    o.caption = column == 1 ? QStringLiteral("Поиск пункта загрузки") : QStringLiteral("Поиск пункта разгрузки");
    // The column picks the list: loading points for column 1, unloading points otherwise. A
    // nonzero client makes the window start with its client filter on.
    o.past = column == 1 ? PastList::Loading : PastList::Unloading;
    o.clientId = C_ID;
    o.canHide = true;
    o.deliver = [self, row, column](const QString& value) {
        if (self)
            self->TakeAddress(row, column, value);
    };
    TRouteBaseForm::Open(*host(), o);
}

void TRouteEditForm::DeleteRowClick()
{
    const int row = Grid->currentRow();
    if (!routeRow(row))
        return;
    // The panel refers to its point by row number, which the deletion shifts, so it has to be
    // closed first. It stays closed even if the question is answered with no.
    HideContactPanel();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение"),
                                      QStringLiteral("Вы действительно хотите <b>удалить строку?</b>")))
        return;
    Model.DeleteRow(row);
    FillGrid();
    // FillGrid moved the cursor, so it is put back where the row was, or on the last route row:
    // after deleting row 2 of rows 0 to 2, the count is 2 and min(2, 1) gives row 1.
    Grid->setCurrentCell(std::min(row, Model.count() - 1), 1);
}

void TRouteEditForm::ClearAllClick()
{
    HideContactPanel();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение"),
                                      QStringLiteral("Вы действительно хотите <b>очистить все данные?</b>")))
        return;
    Model.ClearAll();
    FillGrid();
}

// Swaps places by one step, -1 up or 1 down. Both rows must be route rows, so the first can't go
// up and the last can't pass the spare row: with 3 route rows, row 2 moving down would need row 3,
// which routeRow refuses.
void TRouteEditForm::MoveRowClick(int step)
{
    const int row = Grid->currentRow();
    if (!routeRow(row) || !routeRow(row + step))
        return;
    HideContactPanel();
    // Read before FillGrid moves the cursor. From the number column it goes to the loading column.
    const int column = std::max(1, Grid->currentColumn());
    Model.MoveRow(row, row + step);
    FillGrid();
    // The cursor follows the moved row, so repeated clicks carry the same row further.
    Grid->setCurrentCell(row + step, column);
}

// Loads one point's details into the panel. The spare row and the number column have no point, so
// a click there closes the panel instead.
void TRouteEditForm::ShowContactPanel(int gridRow, int column)
{
    if (m_opening.draftPanelShown || !routeRow(gridRow) || column < 1) {
        HideContactPanel();
        return;
    }
    // Both are counted from 1, and 0 means that no point is shown; panelLeft takes 1 off again for
    // Model.
    CurRow = gridRow + 1;
    CurCol = column;
    const RoutePointDetails& d = Model.details(gridRow, column - 1);
    const RouteTimeParts t = ParseRouteDateTime(d.dateTime);
    // Keeps panelLeft from storing a mixture of the old point's fields and the new one's while
    // they are being replaced.
    m_panelFilling = true;
    ContactCaption->setText(column == 1 ? QStringLiteral("Грузоотправитель:") : QStringLiteral("Грузополучатель:"));
    // A part of the stored text that can't be read as a date or time gets a starting value: today
    // by the application's clock, or 00:00.
    OrderDate->setDate(t.date.isValid() ? t.date : ctx().clock().now().date());
    OrderTimeFrom->setTime(t.from.isValid() ? t.from : QTime(0, 0));
    OrderTimeTo->setTime(t.to.isValid() ? t.to : QTime(0, 0));
    // The first points' details are the order's information positions,
    // which may hold more than the route's columns: shown whole, so that
    // leaving the panel keeps them; the limit of what is typed stays the
    // column's.
    const auto show = [](QLineEdit* e, const QString& column, const QString& text) {
        // The same field serves one point after another, so the previous text goes and the
        // column's limit is set again before the next text is shown.
        e->clear();
        ui::LimitToColumn(e, QStringLiteral("Маршруты"), column);
        ui::SetStoredText(e, text);
    };
    show(GOGP, QStringLiteral("Организация"), d.organisation);
    show(GOGPData, QStringLiteral("Реквизиты"), d.requisites);
    show(ContactFace, QStringLiteral("Контакт"), d.contact);
    show(ContactPhone, QStringLiteral("Телефон"), d.phone);
    m_panelFilling = false;
    ContactPanel->show();
}

void TRouteEditForm::HideContactPanel()
{
    // Hiding comes first: it takes the focus out of a field being edited, whose editingFinished
    // then reaches panelLeft while CurRow and CurCol still name the point. Cleared earlier, they
    // would make panelLeft drop that last edit.
    ContactPanel->hide();
    CurRow = 0;
    CurCol = 0;
}

// Writes all the panel's fields to the point as one set, not just the one that was left. With
// CurRow 2 and CurCol 1 they go to Model row 1, side 0. It does nothing while the panel is being
// filled or no point is shown.
void TRouteEditForm::panelLeft()
{
    if (m_panelFilling || CurRow < 1 || CurCol < 1)
        return;
    RoutePointDetails d;
    d.dateTime = RouteDateTimeText(OrderDate->date(), OrderTimeFrom->time(), OrderTimeTo->time());
    d.organisation = GOGP->text();
    d.requisites = GOGPData->text();
    d.contact = ContactFace->text();
    d.phone = ContactPhone->text();
    Model.SetDetails(CurRow - 1, CurCol - 1, d);
}

void TRouteEditForm::OKBtnClick()
{
    // A button can be pressed without the focus leaving the field, so what was typed last is
    // stored before Model is handed over.
    if (ContactPanel->isVisible())
        panelLeft();
    if (m_opening.deliver)
        m_opening.deliver(Model);
    // Has to be set before CloseWindow, or FormCloseQuery would ask about changes that were just
    // delivered. If deliver throws, it stays false and the question is still asked on a later
    // close.
    m_done = true;
    CloseWindow();
}

// Returns true when the window may close. It asks only if Model was changed and not handed over;
// on a refusal closeRefused tells the opener that the window stays.
bool TRouteEditForm::FormCloseQuery()
{
    if (m_done || !Model.changed() || m_opening.readOnly)
        return true;
    if (ctx().messages().AskQuestion(QStringLiteral("Закрытие окна"),
                                     QStringLiteral("Вы действительно хотите <b>закрыть окно маршрута</b> без сохранения?")))
        return true;
    if (m_opening.closeRefused)
        m_opening.closeRefused();
    return false;
}

void TRouteEditForm::FormClose() {}

void TRouteEditForm::changeEvent(QEvent* e)
{
    TChildForm::changeEvent(e);
    // Put off to the next turn of the event loop, so that the header is measured once the font
    // change has gone through. With this as the context, the call is dropped if the window is
    // destroyed before then.
    if (e->type() == QEvent::FontChange)
        QTimer::singleShot(0, this, ui::Guard([this] { fitCaptions(Grid); }));
}

void TRouteEditForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    // While a cell is being edited, the focus is in its editor and not in Grid, so Ctrl+Backspace
    // there keeps its usual meaning. Here it empties the current address, and cellChanged takes
    // the change to Model; the number column is left alone.
    if (e->key() == Qt::Key_Backspace && (e->modifiers() & Qt::ControlModifier) && Grid->hasFocus()) {
        if (QTableWidgetItem* item = Grid->currentItem(); item && Grid->currentColumn() > 0)
            item->setText({});
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

/*
 * Lists the saved report definitions in a table and hands the chosen one, with the orders and sort
 * copied in at opening, to MakeConstructorReport. The hidden ID column links the table to the
 * store: CurrentID reads it, SelectID searches it, and editing, deleting and building start from
 * it. LoadData refills the table when the window opens, after a deletion and when the editor has
 * saved. Buttons, keys and the double click end in the same click methods, so the tests for a
 * running build sit in those methods. A finished build closes the window; a stopped or failed one
 * leaves it open.
 */
#include "constructor/windows/ReportConstructorUnit.h"

#include "colreports/ReportDefinitions.h"
#include "constructor/ConstructorRun.h"
#include "constructor/windows/ReportEditUnit.h"
#include "documents/PDUnit.h"
#include "journal/JournalSettings.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandIds.h"
#include "shell/CommandRights.h"
#include "shell/DesktopEnvironment.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// A path only: formKey passes it through serviceUrl and opens what comes back.
const char* const kHelp = "/help/konstruktor_otchetov.html";

}  // namespace

// Builds the widgets and connections only. The table stays empty until LoadData, and the orders
// and sort are put in by OpenReportConstructor.
TReportConstructorForm::TReportConstructorForm(AppContext& ctx) : TOrderReportForm(ctx)
{
    setWindowTitle(QStringLiteral("Конструктор отчетов"));
    DependentWindows << QStringLiteral("ReportEditForm");
    auto* root = new QVBoxLayout(this);
    auto* page = new QLabel(QStringLiteral("<b>Шаблоны</b>"), this);
    root->addWidget(page);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Найти"), this));
    ClientSearch = new QLineEdit(this);
    ClientSearch->setObjectName(QStringLiteral("ClientSearch"));
    ClientSearch->setClearButtonEnabled(true);
    ui::LimitToFormat(ClientSearch, 60);
    searchRow->addWidget(ClientSearch, 1);
    NextSearch = new QToolButton(this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setText(QStringLiteral("далее"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    // The button comes and goes with the focus of the search box (see eventFilter); keeping its
    // room stops the box from changing width each time.
    ui::KeepRoomWhenHidden(NextSearch);
    NextSearch->hide();
    searchRow->addWidget(NextSearch);
    root->addLayout(searchRow);

    root->addWidget(new QLabel(QStringLiteral("Выберите шаблон отчета:"), this));
    auto* middle = new QHBoxLayout;
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(2);
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setMinimumHeight(200);
    middle->addWidget(Grid, 1);
    auto* side = new QVBoxLayout;
    NewBtn = new QPushButton(QStringLiteral("Создать"), this);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    EditBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    for (QPushButton* b : {NewBtn, EditBtn, DeleteBtn})
        side->addWidget(b);
    side->addStretch(1);
    middle->addLayout(side);
    root->addLayout(middle, 1);

    AddProgressRows(root);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ReportBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    QFont bold = ReportBtn->font();
    bold.setBold(true);
    ReportBtn->setFont(bold);
    buttons->addWidget(ReportBtn);
    CloseBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);
    resize(520, 480);

    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(ReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseBtnClick(); }));
    // The cell's position is ignored: ReportBtnClick works from the current row, which the click
    // has already set.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this](int, int) { ReportBtnClick(); }));
    connect(NextSearch, &QToolButton::clicked, this, ui::Guard([this] { NextSearchClick(); }));
    // Fires for clear() as well as for typing; findFrom returns on an empty text, so clearing the
    // box keeps the row that was found.
    connect(ClientSearch, &QLineEdit::textChanged, this, [this](const QString& t) { ClientSearchChange(t); });
    // Both widgets would use up keys such as Down themselves, so the filter has to see them before
    // the window's keyPressEvent could.
    ClientSearch->installEventFilter(this);
    Grid->installEventFilter(this);
}

// Refills the table and restores the current row by ID, because row numbers shift when a
// definition is added, renamed or removed. If the ID is gone, the first row becomes current; an
// empty list leaves none.
void TReportConstructorForm::LoadData()
{
    // Has to be read before the rows are dropped, after which CurrentID gives 0.
    const int current = CurrentID();
    Grid->setUpdatesEnabled(false);
    // Also drops the current cell; the test for a negative current row further down relies on this
    // to notice that no ID was restored.
    Grid->setRowCount(0);
    const auto list = colreport::ConstructorDefinitions(ctx().db(), ctx().session().UserID).List();
    Grid->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(QString::number(list[i].first)));
        Grid->setItem(i, 1, new QTableWidgetItem(list[i].second));
    }
    Grid->setColumnHidden(0, true);
    Grid->setUpdatesEnabled(true);
    if (current != 0)
        SelectID(current);
    if (Grid->currentRow() < 0 && Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 1);
    ShowOrderCount();
}

// The callers must stop at 0 and not pass it on: OpenReportEditor takes 0 as a request for a new
// definition.
int TReportConstructorForm::CurrentID() const
{
    const int row = Grid->currentRow();
    if (row < 0 || !Grid->item(row, 0))
        return 0;
    return Grid->item(row, 0)->text().toInt();
}

// An ID that isn't in the table leaves the current row as it was. Column 1 gets the current cell
// because column 0 is hidden.
void TReportConstructorForm::SelectID(int id)
{
    for (int i = 0; i < Grid->rowCount(); ++i)
        if (Grid->item(i, 0) && Grid->item(i, 0)->text().toInt() == id) {
            Grid->setCurrentCell(i, 1);
            Grid->scrollToItem(Grid->item(i, 1), QAbstractItemView::PositionAtCenter);
            return;
        }
}

void TReportConstructorForm::NewBtnClick()
{
    ctx().CheckConnection();
    NewBtn->setEnabled(false);
    // Turns the button on again on every way out, an exception from OpenReportEditor included.
    const auto enable = qScopeGuard([this] { NewBtn->setEnabled(true); });
    // The editor calls LoadData and SelectID on this window once it has saved, so nothing is
    // refreshed here.
    OpenReportEditor(*host(), this, 0);
}

void TReportConstructorForm::EditBtnClick()
{
    // While a report is built the list's commands wait with their buttons
    // (F2 and Delete still reach the window).
    const int id = CurrentID();
    if (id == 0 || running())
        return;
    ctx().CheckConnection();
    EditBtn->setEnabled(false);
    const auto enable = qScopeGuard([this] { EditBtn->setEnabled(true); });
    OpenReportEditor(*host(), this, id);
}

void TReportConstructorForm::DeleteBtnClick()
{
    const int id = CurrentID();
    if (id == 0 || running())
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить шаблон отчета?</b>")))
        return;
    // Taken while the row still exists: LoadData rebuilds the table, and the log entry needs the
    // name after the deletion.
    const QString name = Grid->item(Grid->currentRow(), 1)->text();
    colreport::ConstructorDefinitions(ctx().db(), ctx().session().UserID).Delete(id);
    ctx().SaveToLog(QStringLiteral("Удаление шаблона отчета ") + name);
    // CurrentID still gives the deleted ID at this point, so LoadData finds no row for it and
    // falls back to the first one.
    LoadData();
}

// Searches for a substring, ignoring case, from `row` to the last row without wrapping round;
// without a match the current row stays. With rows "Заказы", "Оплата", "Заказы 2" and the text
// "зак", typing lands on row 0, the next search starts at 1 and lands on row 2, and one more
// starts at 3 and finds nothing.
void TReportConstructorForm::findFrom(int row, const QString& text)
{
    const QString needle = text.toLower();
    if (needle.isEmpty())
        return;
    for (int i = row; i < Grid->rowCount(); ++i)
        if (Grid->item(i, 1) && Grid->item(i, 1)->text().toLower().contains(needle)) {
            Grid->setCurrentCell(i, 1);
            Grid->scrollToItem(Grid->item(i, 1), QAbstractItemView::PositionAtCenter);
            return;
        }
}

// Each change of the text starts again from the top, even if NextSearchClick had moved further
// down.
void TReportConstructorForm::ClientSearchChange(const QString& text)
{
    findFrom(0, text);
}

void TReportConstructorForm::NextSearchClick()
{
    // One past the current row, so the present match isn't found again; with no current row, -1 +
    // 1 = 0 starts at the top.
    findFrom(Grid->currentRow() + 1, ClientSearch->text());
}

void TReportConstructorForm::ReportBtnClick()
{
    if (running())
        return;
    const int id = CurrentID();
    if (id == 0)
        return;
    // Set only by a build that ran to its end. Denied access, an error and a stop leave it false,
    // and the window stays open with its choice.
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        if (!ctx().rights().granted(QStringLiteral("ACCESS_REPORT_CONSTRUCTOR"))) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        constructor::ConstructorRequest r;
        r.definitionId = id;
        r.orders = OrderList;
        r.sort = Sort;
        r.descending = SortDescending;
        // The widgets passed are those that could change the choice or start another command
        // during the build. CloseBtn is left out because it is the one that stops it.
        made = RunWithProgress({Grid, ClientSearch, NewBtn, EditBtn, DeleteBtn, ReportBtn}, [&](const RunProgress& progress) {
            r.progress = progress;
            try {
                constructor::MakeConstructorReport(ctx(), r);
                return true;
            } catch (const constructor::ConstructorStopped&) {
                // A stop is an ordinary outcome, so it ends here as false, while other exceptions
                // travel on to RunGuarded.
                return false;
            }
        });
    });
    if (made)
        CloseWindow();
}

void TReportConstructorForm::CloseBtnClick()
{
    StopOrClose();
}

// Shared by keyPressEvent and, for the search box and the table, by eventFilter. False lets the
// key go on to its usual receiver, even where a case has already acted on it, as Home does.
bool TReportConstructorForm::formKey(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1: {
        const QString page = ctx().env().Settings.serviceUrl(QString::fromUtf8(kHelp));
        if (!page.isEmpty())
            ctx().opener().open(page);
        // F1 counts as taken even when there was no page to open.
        return true;
    }
    case Qt::Key_F2:
        // A key doesn't pass through the ui::Guard of the button's connection, so the call is
        // wrapped here.
        ui::RunGuarded([&] { EditBtnClick(); });
        return true;
    case Qt::Key_Delete:
        // Consumed: the list leaves the key to the window, which would ask
        // again and delete the next definition.
        ui::RunGuarded([&] { DeleteBtnClick(); });
        return true;
    case Qt::Key_F3:
        NextSearchClick();
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // With a search text these keys step to the next match; without one they keep their usual
        // effect.
        if (!ClientSearch->text().isEmpty()) {
            NextSearchClick();
            return true;
        }
        return false;
    case Qt::Key_Home:
        // From the search box, Home moves the table to its first row and the false also lets the
        // text cursor go to the start. A focused table handles the key itself.
        if (!Grid->hasFocus() && Grid->rowCount() > 0) {
            Grid->setCurrentCell(0, 1);
            Grid->scrollToTop();
        }
        return false;
    default:
        return false;
    }
}

bool TReportConstructorForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ClientSearch) {
        if (e->type() == QEvent::FocusIn)
            NextSearch->show();
        else if (e->type() == QEvent::FocusOut && !NextSearch->underMouse()) {
            // Leaving the box ends the search, unless the pointer is over NextSearch: a press
            // there still needs the text to search on.
            NextSearch->hide();
            ClientSearch->clear();
        }
    }
    if (e->type() == QEvent::KeyPress && (watched == ClientSearch || watched == Grid)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Backspace clears the search text.
        if (watched == ClientSearch && k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
            ClientSearch->clear();
            return true;
        }
        if (watched == ClientSearch && k->key() == Qt::Key_Delete)
            return false;  // the box deletes its text; the window's Delete is the grid's
        // A key refused both here and by the widget travels up to the window and meets formKey
        // again in keyPressEvent, so a case that returns false must bear being run twice.
        return formKey(k);
    }
    return TChildForm::eventFilter(watched, e);
}

void TReportConstructorForm::keyPressEvent(QKeyEvent* e)
{
    // Escape does what "Отмена" does: during a build it stops the build instead of closing the
    // window.
    if (e->key() == Qt::Key_Escape) {
        CloseBtnClick();
        return;
    }
    if (!formKey(e))
        TChildForm::keyPressEvent(e);
}

// `prepare` puts in the orders and sort, `load` reads the definitions. LoadData ends by showing
// the order count, so the orders have to be in place before it.
TReportConstructorForm* OpenReportConstructor(TChildWindowHost& host, const QList<int>& orders, OrdersSort sort, bool descending,
                                              QAction* command)
{
    return OpenChildWindow<TReportConstructorForm>(host, {.name = QStringLiteral("ReportConstructorForm"), .command = command},
                                                   {.prepare =
                                                        [&](TReportConstructorForm& w) {
                                                            w.OrderList = orders;
                                                            w.Sort = sort;
                                                            w.SortDescending = descending;
                                                        },
                                                    .load = [](TReportConstructorForm& w) {
                                                        w.LoadData();
                                                        w.Grid->setFocus();
                                                    }});
}

void BindReportConstructorCommand(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::ReportConstructorBtn, [d] {
        // May be null. `orders` then stays empty and the message below ends the command, so past
        // that test the journal is known to exist.
        TOrdersListForm* journal = OrdersJournalOf(*d);
        QList<int> orders;
        if (journal)
            for (qint64 id : journal->Grid->SelectedIDs())
                orders << int(id);
        if (orders.isEmpty()) {
            d->ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбраны заказы."));
            return;
        }
        const JournalSettings& js = journal->Journal().settings();
        // Indexed by the journal's OrderPriority; 0 and 1 both sort by number. qBound keeps other
        // values inside the table: -1 gives Number, 7 gives StartDayByClient. Its upper limit, 5,
        // has to follow the table's length.
        static const OrdersSort sorts[] = {OrdersSort::Number, OrdersSort::Number, OrdersSort::Start, OrdersSort::End,
                                           OrdersSort::Created, OrdersSort::StartDayByClient};
        OpenReportConstructor(d->Host(), orders, sorts[qBound(0, js.OrderPriority, 5)], js.OrderPriorityDesc, d->Command(cmd::ReportConstructorBtn));
    });
}

}  // namespace kv

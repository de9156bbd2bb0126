/*
 * Shows a report's columns as a checkable list whose row order is the column order, and runs the
 * report from it. The grid is the working state: ShowSet writes a column set into it, and
 * CurrentSet reads it back for saving and for the run. OpenColumnReport opens the window with the
 * orders and sort, and LoadData fills it. m_filling is raised while the code refills the lists, so
 * that their signals are not taken for the user's actions.
 */
#include "colreports/windows/ColumnReportUnit.h"

#include "colreports/ColumnReport.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/DesktopEnvironment.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/UserMessages.h"
#include "shell/windows/InputBoxUnit.h"
#include "ui/ErrorReport.h"
#include "ui/RowHover.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

using colreport::ColumnSet;
using colreport::ColumnSets;

namespace {

// The column code travels with its row under this role, so a dragged row keeps its code whatever
// its title or place.
constexpr int kCodeRole = Qt::UserRole + 1;

// A kind other than FinancialSet gets the summary report's page.
const char* HelpOf(int kind)
{
    return kind == colreport::FinancialSet ? "/help/finansovyj_otchet.html" : "/help/svodnyj_otchet.html";
}

}  // namespace

// Only builds and connects the widgets; the combo box and the grid stay empty until LoadData.
TColumnReportForm::TColumnReportForm(AppContext& ctx, int kind) : TOrderReportForm(ctx), m_kind(kind)
{
    setWindowTitle(QString::fromUtf8(colreport::ReportKindOf(kind).caption));
    auto* root = new QVBoxLayout(this);

    auto* listRow = new QHBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("Сохраненные шаблоны отчета:"), this);
    listRow->addWidget(listLabel);
    ReportList = new QComboBox(this);
    ReportList->setObjectName(QStringLiteral("ReportList"));
    ReportList->setMaxVisibleItems(10);
    ReportList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ReportList->setMinimumContentsLength(20);
    listRow->addWidget(ReportList, 1);
    SaveAsBtn = new QToolButton(this);
    SaveAsBtn->setObjectName(QStringLiteral("SaveAsBtn"));
    SaveAsBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SaveAsBtn->setToolTip(QStringLiteral("Сохранить"));
    listRow->addWidget(SaveAsBtn);
    DeleteBtn = new QToolButton(this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    DeleteBtn->setToolTip(QStringLiteral("Удалить"));
    listRow->addWidget(DeleteBtn);
    root->addLayout(listRow);

    root->addWidget(new QLabel(QStringLiteral("Набор данных в отчете:"), this));
    Grid = new QTreeWidget(this);
// The constructor's parameter hides the ctx() method, hence this->ctx(). The accent colour is read
// whenever the lambda is called, not once here.
ui::HighlightRowUnderMouse(Grid, [this] { return ui::ToQColor(AccentColors(this->ctx().options().personal.Accent).Lite); });
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(2);
    Grid->setHeaderLabels({QStringLiteral("Название столбца"), QStringLiteral("Вкл.")});
    Grid->setRootIsDecorated(false);
    Grid->setUniformRowHeights(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setDragEnabled(true);
    Grid->setAcceptDrops(true);
    Grid->setDropIndicatorShown(true);
    Grid->setDragDropMode(QAbstractItemView::InternalMove);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->header()->setStretchLastSection(false);
    Grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    Grid->header()->resizeSection(1, 60);
    Grid->header()->setDefaultAlignment(Qt::AlignCenter);
    QFont headerFont = Grid->header()->font();
    headerFont.setBold(true);
    Grid->header()->setFont(headerFont);
    Grid->setMinimumHeight(200);
    root->addWidget(Grid, 1);

    SelectAll = new QCheckBox(QStringLiteral(" Включить все"), this);
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    SelectAll->setChecked(true);
    root->addWidget(SelectAll);
    AddProgressRows(root);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ReportBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    QFont bold = ReportBtn->font();
    bold.setBold(true);
    ReportBtn->setFont(bold);
    ReportBtn->setDefault(true);
    buttons->addWidget(ReportBtn);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    resize(560, 620);

    // currentIndexChanged also fires when code changes the index, so refills raise m_filling to
    // keep the grid from being replaced.
    connect(ReportList, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            ui::RunGuarded([&] { ReportListChange(i); });
    });
    // activated fires only for a choice made by the user. The focus moves from a timer, after the
    // combo box has finished handling that choice; with ReportBtn as the timer's context, the call
    // is dropped if the button is gone.
    connect(ReportList, &QComboBox::activated, this, ui::Guard([this](int) { QTimer::singleShot(1, ReportBtn, ui::Guard([this] { ReportBtn->setFocus(); })); }));
    connect(SaveAsBtn, &QToolButton::clicked, this, ui::Guard([this] { SaveAsBtnClick(); }));
    connect(DeleteBtn, &QToolButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    // clicked, unlike toggled, does not fire on setChecked, so only the user's own click changes
    // all rows.
    connect(SelectAll, &QCheckBox::clicked, this, ui::Guard([this](bool on) { SelectAllClick(on); }));
    // itemChanged reports any change of an item's data. Column 1 holds the tick, the one change
    // that needs the title's font updated.
    connect(Grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_filling && column == 1)
            markItem(item);
    });
    auto toggle = [this](QTreeWidgetItem* item) {
        if (item)
            item->setCheckState(1, item->checkState(1) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
    // A double click counts on the title only: the tick box in column 1 already answers clicks
    // itself, and a second toggle would undo its work.
    connect(Grid, &QTreeWidget::itemDoubleClicked, this, ui::Guard([toggle](QTreeWidgetItem* item, int column) {
        if (column == 0)
            toggle(item);
    }));
    // A right click on the title toggles the row too. Below the last row itemAt gives null, which
    // toggle ignores.
    connect(Grid, &QWidget::customContextMenuRequested, this, ui::Guard([this, toggle](const QPoint& at) {
        if (Grid->columnAt(at.x()) == 0)
            toggle(Grid->itemAt(at));
    }));
    connect(ReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CancelBtnClick(); }));
}

// Built anew for each use, with the session's user at that moment. It holds no column data, so
// nothing has to be kept in step between calls.
ColumnSets TColumnReportForm::sets() const
{
    return ColumnSets(ctx().db(), m_kind, ctx().session().UserID);
}

// Shows a ticked row's title in bold. Setting the font raises itemChanged again, so m_filling is
// up meanwhile. The former value is put back rather than false, because ShowSet calls this in the
// middle of its own fill and needs the flag to stay up.
void TColumnReportForm::markItem(QTreeWidgetItem* item)
{
    QFont f = item->font(0);
    f.setBold(item->checkState(1) == Qt::Checked);
    const bool was = m_filling;
    m_filling = true;
    item->setFont(0, f);
    m_filling = was;
}

// Runs on opening and again after a set is saved. The names are read anew each time, but the grid
// is filled only the first time, so saving does not disturb the columns on screen.
void TColumnReportForm::LoadData()
{
    m_filling = true;
    ReportList->clear();
    ReportList->addItem(QString::fromUtf8(colreport::kDefaultSet));
    ReportList->addItems(sets().List());
    // Adding the first entry to an empty combo box selects it. Without this reset the default
    // would look chosen, and picking it would change no index and so load nothing.
    ReportList->setCurrentIndex(-1);
    m_filling = false;
    ShowOrderCount();
    if (!m_loaded) {
        m_loaded = true;
        // LoadLast writes over the defaults, so its result needs no check: a user without a last
        // run simply sees the default set.
        ColumnSet set = colreport::DefaultColumnSet(colreport::ReportKindOf(m_kind).columns);
        sets().LoadLast(set);
        ShowSet(set);
    }
}

// Row order gives the positions: with codes 1, 2, 3 and the third row dragged to the top, the
// codes read 3, 1, 2, each with its own tick. Unticked rows are included, so the set keeps its
// full size.
ColumnSet TColumnReportForm::CurrentSet() const
{
    ColumnSet set;
    for (int i = 0; i < Grid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Grid->topLevelItem(i);
        set.codes << item->data(0, kCodeRole).toInt();
        set.shown << (item->checkState(1) == Qt::Checked);
    }
    return set;
}

// Replaces all rows, and with them any unsaved order and ticks. The set must have as many shown
// values as codes, since both are read by the same index.
void TColumnReportForm::ShowSet(const ColumnSet& set)
{
    m_filling = true;
    Grid->clear();
    for (int p = 0; p < set.size(); ++p) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, colreport::ColumnTitle(ctx(), m_kind, set.codes[p]));
        item->setData(0, kCodeRole, set.codes[p]);
        // Without ItemIsDropEnabled a row can be dropped between others but not onto one. That
        // keeps every row at the top level, the only level CurrentSet reads.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(1, set.shown[p] ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignCenter);
        Grid->addTopLevelItem(item);
        markItem(item);
    }
    m_filling = false;
}

void TColumnReportForm::ReportListChange(int index)
{
    // -1 means the choice was cleared, which leaves the grid as it is.
    if (index < 0)
        return;
    const int n = colreport::ReportKindOf(m_kind).columns;
    // LoadData puts the built-in set first, so index 0 stands for it and is never looked up in the
    // database.
    if (index == 0) {
        ShowSet(colreport::DefaultColumnSet(n));
        return;
    }
    // The names date from the last refill, so another user may have deleted the set since; then
    // the grid stays unchanged.
    const int id = sets().Find(ReportList->itemText(index));
    if (id == 0)
        return;
    // Load changes only the positions the saved set stores. If it stores 1 to 8 of 10, positions 9
    // and 10 keep what the grid shows now. A grid of another size is replaced by the default
    // first, so that Load gets exactly n positions.
    ColumnSet set = CurrentSet();
    if (set.size() != n)
        set = colreport::DefaultColumnSet(n);
    sets().Load(id, set);
    ShowSet(set);
}

// Saves the grid as it stands under a new name; an existing set is never overwritten here.
void TColumnReportForm::SaveAsBtnClick()
{
    const std::optional<QString> name = AskNewName(QStringLiteral("Новый шаблон"), colreport::kNameLength);
    if (!name)
        return;
    ctx().CheckConnection();
    ColumnSets s = sets();
    // A blank name is caught first and costs no query. Only this test trims: the name is looked up
    // and stored as typed.
    if (name->trimmed().isEmpty() || s.NameTaken(*name)) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка сохранения"),
                                         name->trimmed().isEmpty() ? QStringLiteral("Не заполнено <b>название шаблона</b>.")
                                                                   : QStringLiteral("Шаблон с данным названием <b>уже существует</b> в системе."));
        return;
    }
    const bool isPublic = ctx().messages().AskQuestion(
        QStringLiteral("Доступ к шаблону"), QStringLiteral("Сделать ли данный шаблон отчета <b>общедоступным</b> для всех пользователей?"));
    // Create can still return 0 after the check above, for example when another user took the name
    // while the question was open.
    if (s.Create(*name, isPublic, CurrentSet()) == 0) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка сохранения"),
                                         QStringLiteral("Шаблон с данным названием <b>уже существует</b> в системе."));
        return;
    }
    ctx().SaveToLog(QStringLiteral("Создание шаблона сводного отчета ") + *name);
    // Brings the new name into the list in its sorted place, with no entry chosen.
    LoadData();
}

void TColumnReportForm::DeleteBtnClick()
{
    const int index = ReportList->currentIndex();
    // Covers both no choice (-1) and the built-in set (0), which has no stored row to delete.
    if (index <= 0)
        return;
    const QString name = ReportList->itemText(index);
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить шаблон отчета?</b>")))
        return;
    ctx().CheckConnection();
    // False means the set was already gone. Nothing is logged then, but the entry still leaves the
    // list.
    if (sets().Delete(name))
        ctx().SaveToLog(QStringLiteral("Удаление шаблона сводного отчета ") + name);
    // Removing the current entry makes the combo box select a neighbour, which would load that set
    // into the grid. With the flag up the grid keeps the deleted set's columns, and the user can
    // still run or save them.
    m_filling = true;
    ReportList->removeItem(index);
    ReportList->setCurrentIndex(-1);
    m_filling = false;
}

// m_filling stays down on purpose: each changed tick raises itemChanged, and markItem then updates
// that row's font.
void TColumnReportForm::SelectAllClick(bool on)
{
    for (int i = 0; i < Grid->topLevelItemCount(); ++i)
        Grid->topLevelItem(i)->setCheckState(1, on ? Qt::Checked : Qt::Unchecked);
}

void TColumnReportForm::ReportBtnClick()
{
    // Stays false on a refusal, a stop or an error caught by RunGuarded, so the window then
    // remains open with the user's columns intact.
    bool made = false;
    ui::RunGuarded([&] {
        const ColumnSet set = CurrentSet();
        if (set.shownCount() == 0) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Набор данных не включает <b>ни одного столбца</b>."));
            return;
        }
        ctx().CheckConnection();
        // Each kind has its own right, checked at every run and not only when the window opens.
        const char* right = m_kind == colreport::FinancialSet ? "ACCESS_REPORT_FINANCE" : "ACCESS_REPORT_COMMON";
        if (!ctx().rights().granted(QString::fromUtf8(right))) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        colreport::ColumnReportRequest r;
        r.kind = m_kind;
        r.set = set;
        r.orders = OrderList;
        r.sort = Sort;
        r.descending = SortDescending;
        // The run shows its progress and can be stopped by "Отмена"; the
        // rest of the window waits.
        made = RunWithProgress({ReportList, SaveAsBtn, DeleteBtn, Grid, SelectAll, ReportBtn}, [&](const RunProgress& progress) {
            r.progress = progress;
            // A stop by the user arrives as an exception. Turning it into false keeps it from
            // being reported as an error; other exceptions are not caught here.
            try {
                colreport::MakeColumnReport(ctx(), r);
                return true;
            } catch (const colreport::ReportStopped&) {
                return false;
            }
        });
    });
    // Closing comes after the guarded block, once the run and its progress handling are over.
    if (made)
        CloseWindow();
}

void TColumnReportForm::CancelBtnClick()
{
    StopOrClose();
}

void TColumnReportForm::keyPressEvent(QKeyEvent* e)
{
    // F1 ends here even when no page address is set; every other key goes on to the base window.
    if (e->key() == Qt::Key_F1) {
        const QString page = ctx().env().Settings.serviceUrl(QString::fromUtf8(HelpOf(m_kind)));
        if (!page.isEmpty())
            ctx().opener().open(page);
        return;
    }
    TChildForm::keyPressEvent(e);
}

// This class and the next differ only in the kind they pass on; having two gives OpenChildWindow a
// distinct type for each report.
TCommonReportForm::TCommonReportForm(AppContext& ctx) : TColumnReportForm(ctx, colreport::SummarySet) {}

TFinancialReportForm::TFinancialReportForm(AppContext& ctx) : TColumnReportForm(ctx, colreport::FinancialSet) {}

TColumnReportForm* OpenColumnReport(TChildWindowHost& host, int kind, const QList<int>& orders, OrdersSort sort, bool descending,
                                    QAction* command)
{
    // The argument only carries the window type: callers pass a typed null pointer, and it is
    // never dereferenced. The name is picked by kind, so the type passed must match that kind.
    auto steps = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return OpenChildWindow<T>(host,
                                  {.name = kind == colreport::FinancialSet ? QStringLiteral("FinancialReportForm") : QStringLiteral("CommonReportForm"),
                                   .command = command},
                                  {.prepare =
                                       [&](T& w) {
                                           w.OrderList = orders;
                                           w.Sort = sort;
                                           w.SortDescending = descending;
                                       },
                                   .load = [](T& w) {
                                       w.LoadData();
                                       // With the focus on the button, the report can be started
                                       // from the keyboard at once with the columns shown.
                                       w.ReportBtn->setFocus();
                                   }});
    };
    // The type must be fixed at compile time, so the run-time kind selects one of two
    // instantiations; both results convert to the common base pointer.
    if (kind == colreport::FinancialSet)
        return steps(static_cast<TFinancialReportForm*>(nullptr));
    return steps(static_cast<TCommonReportForm*>(nullptr));
}

}  // namespace kv

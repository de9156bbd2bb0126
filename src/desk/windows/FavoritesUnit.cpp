/*
 * Shows the favourites list as a grid and writes it back in the order and state the user leaves
 * it. LoadData merges the candidates into the stored list and makes a row for each entry; GridList
 * does the reverse, reading the rows in their visual order. The tick in CheckCol is the state of a
 * row, and the bold title only follows it. The desktop supplies titles, icons and visibility, so
 * Desk must be set before LoadData runs.
 */
#include "desk/windows/FavoritesUnit.h"

#include "desk/FavoritesSetup.h"
#include "shell/AppContext.h"
#include "shell/UserSettings.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/RibbonIcons.h"
#include "ui/RowHover.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// NameCol is hidden and holds the command name, the key by which rows are written back and found.
enum Column { NameCol = 0, TitleCol = 1, CheckCol = 2 };

}  // namespace

// Builds an empty grid and connects it; rows come only with LoadData, once Open has set Desk.
TFavoritesForm::TFavoritesForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Избранное меню"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Набор команд в избранном меню:"), this));
    Grid = new QTableWidget(0, 3, this);
ui::HighlightRowUnderMouse(Grid, [this] { return ui::ToQColor(AccentColors(this->ctx().options().personal.Accent).Lite); });
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование команды"), QStringLiteral("Вкл.")});
    Grid->setColumnHidden(NameCol, true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    Grid->horizontalHeader()->setFont(bold);
    Grid->horizontalHeader()->setSectionResizeMode(TitleCol, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(CheckCol, QHeaderView::Fixed);
    Grid->setColumnWidth(CheckCol, 60);
    // Rows are put in order by dragging them by their handle.
    Grid->verticalHeader()->setSectionsMovable(true);
    Grid->verticalHeader()->setDefaultSectionSize(21);
    Grid->verticalHeader()->setToolTip(QStringLiteral("Перетащите строку, чтобы изменить порядок команд"));
    col->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Применить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont okFont = OKBtn->font();
    okFont.setBold(true);
    OKBtn->setFont(okFont);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Runs for a click on the box and for toggle alike, so the bold font follows the tick
    // whichever way it was changed.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == CheckCol)
            setBold(item->row());
    });
    // The tick column is left out because its box already handles clicks itself; toggling here as
    // well would work against it.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this](int row, int column) {
        if (column != CheckCol)
            toggle(row);
    }));
    // The point comes in the viewport's coordinates, as indexAt expects. A click below the last
    // row gives an invalid index and is ignored.
    connect(Grid, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) {
        const QModelIndex index = Grid->indexAt(at);
        if (index.isValid() && index.column() != CheckCol)
            toggle(index.row());
    }));
    ui::SetDesignedSize(this, {540, 560});
}

// Desk is handed over in prepare, since LoadData returns at once without it. The window is marked
// as single, and focus starts on the cancel button.
TFavoritesForm* TFavoritesForm::Open(TDesktopForm& desk, QAction* command)
{
    return OpenChildWindow<TFavoritesForm>(
        desk.Host(), {.name = QStringLiteral("FavoritesForm"), .single = true, .command = command},
        {.prepare = [&desk](TFavoritesForm& w) { w.Desk = &desk; },
         .load =
             [](TFavoritesForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
}

// The list is taken by reference, so the merge changes the user's options directly. Without a
// desktop nothing is read or merged.
void TFavoritesForm::LoadData()
{
    if (!Desk)
        return;
    QStringList& list = ctx().options().MY_FAV_LIST;
    // New candidates join the user's list at once, even when the window is
    // then cancelled.
    MergeFavoriteCandidates(list);
    const QList<FavoriteEntry> entries = FavoriteEntries(list);
    // Filling the grid would raise itemChanged for the items as they are set up. With the grid's
    // signals blocked, setBold is called by hand once the row is complete.
    const QSignalBlocker block(Grid);
    Grid->clearContents();
    Grid->setRowCount(int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        const FavoriteEntry& e = entries[r];
        Grid->setItem(r, NameCol, new QTableWidgetItem(e.name));
        const QString title = Desk->GetFavoriteTitle(e.name);
        // A command without a title shows its name, though its row is then hidden below.
        auto* titleItem = new QTableWidgetItem(title.isEmpty() ? e.name : title);
        const QString icon = Desk->GetButtonIcon(e.name);
        if (!icon.isEmpty())
            titleItem->setIcon(ui::RibbonIcon(icon, true, 16));
        Grid->setItem(r, TitleCol, titleItem);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(e.on ? Qt::Checked : Qt::Unchecked);
        check->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(r, CheckCol, check);
        setBold(r);
        // A command the user's ribbon does not show (or the program does not
        // have) keeps its row and its state, hidden.
        const bool shown = !title.isEmpty() && Desk->GetButtonState(e.name) && Desk->GetAccess(e.name);
        // Hidden rows still take part in GridList, which is how their place and state survive
        // being written back.
        Grid->setRowHidden(r, !shown);
    }
}

// Sets the font of the name and title cells from the row's tick, and does nothing for a row that
// has no tick item yet.
void TFavoritesForm::setBold(int row)
{
    QTableWidgetItem* check = Grid->item(row, CheckCol);
    if (!check)
        return;
    const bool on = check->checkState() == Qt::Checked;
    // A font change also raises itemChanged. The blocker puts back the state it found, so inside
    // LoadData the signals stay blocked after this returns.
    const QSignalBlocker block(Grid);
    for (int c : {NameCol, TitleCol})
        if (QTableWidgetItem* item = Grid->item(row, c)) {
            QFont f = item->font();
            f.setBold(on);
            item->setFont(f);
        }
}

// Only the tick is changed here; the itemChanged handler then sets the font.
void TFavoritesForm::toggle(int row)
{
    if (QTableWidgetItem* check = Grid->item(row, CheckCol))
        check->setCheckState(check->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Dragging moves a row in the header only, the items keep their logical row. With A, B, C and C
// dragged to the top, visual row 0 is logical row 2, and the result reads C, A, B.
QStringList TFavoritesForm::GridList() const
{
    QList<FavoriteEntry> entries;
    for (int v = 0; v < Grid->rowCount(); ++v) {
        const int r = Grid->verticalHeader()->logicalIndex(v);
        // Both items are used without a null check: LoadData must give each row its name and its
        // tick.
        entries.append({Grid->item(r, NameCol)->text(), Grid->item(r, CheckCol)->checkState() == Qt::Checked});
    }
    return FavoriteList(entries);
}

// Searches the logical rows and converts the hit to its place on screen order: after C is dragged
// above A and B, A gives 1. Hidden rows are counted too.
int TFavoritesForm::VisualRowOf(const QString& name) const
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, NameCol)->text() == name)
            return Grid->verticalHeader()->visualIndex(r);
    return -1;
}

// The list is stored before LoadFavorites is called, so the desktop rebuilds its menu from the new
// one. If the desktop is gone, the list is still stored and the window closes.
void TFavoritesForm::OKBtnClick()
{
    ctx().options().MY_FAV_LIST = GridList();
    if (Desk)
        Desk->LoadFavorites();
    CloseWindow();
}

// Escape closes like the cancel button: ticks and order in the grid are dropped, while candidates
// merged by LoadData remain in the list.
void TFavoritesForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zhurnal_zakazov.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

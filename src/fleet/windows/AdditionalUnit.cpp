/*
 * Moves vehicles between the list bound to one driver and the list on offer, keeping both in
 * memory behind two grids. LoadData fills the lists from the store; AddBtnClick and RemoveBtnClick
 * each move one entry and redraw both grids through fill, so the screen always follows the lists.
 * OKBtnClick hands the ids of the whole bound list to the store in one call. Open must set the
 * driver and main vehicle before LoadData runs, because the queries read them.
 */
#include "fleet/windows/AdditionalUnit.h"

#include "fleet/Bindings.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

TAdditionalForm::TAdditionalForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Дополнительные привязки"));
    auto* col = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* lists = new QHBoxLayout(page);
    TagGrid = new ui::TSearchGrid(page);
    TagGrid->setObjectName(QStringLiteral("TagGrid"));
    TagGrid->setCaption(QStringLiteral("Транспорт водителя"), false);
    TagGrid->setSearchVisible(false);
    TagGrid->setHtmlText(true);
    BaseGrid = new ui::TSearchGrid(page);
    BaseGrid->setObjectName(QStringLiteral("BaseGrid"));
    BaseGrid->setCaption(QStringLiteral("Доступные транспортные средства"), false);
    BaseGrid->setHidingSearch(true);
    BaseGrid->setHtmlText(true);
    ui::LimitToFormat(BaseGrid->SearchEdit, 60);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    AddBtn = new QPushButton(QStringLiteral("Привязать"), page);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    RemoveBtn = new QPushButton(QStringLiteral("Отменить привязку"), page);
    RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
    for (QPushButton* b : {AddBtn, RemoveBtn}) {
        // Keeps Enter from pressing a move button when the window behaves as a dialog, where Qt
        // makes push buttons auto-default.
        b->setAutoDefault(false);
        moves->addWidget(b);
    }
    moves->addStretch(1);
    lists->addWidget(TagGrid, 1);
    lists->addLayout(moves);
    lists->addWidget(BaseGrid, 1);
    pages->addTab(page, QStringLiteral("Привязки"));
    col->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(AddBtn, &QPushButton::clicked, this, ui::Guard(this, &TAdditionalForm::AddBtnClick));
    connect(RemoveBtn, &QPushButton::clicked, this, ui::Guard(this, &TAdditionalForm::RemoveBtnClick));
    // The activated row number is dropped: AddBtnClick asks the grid for its current row itself,
    // so a double click and the button take the same path and the same checks.
    connect(BaseGrid, &ui::TSearchGrid::rowActivated, this, ui::Guard([this](int) { AddBtnClick(); }));
    connect(TagGrid, &ui::TSearchGrid::rowActivated, this, ui::Guard([this](int) { RemoveBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {620, 400});
    ui::KeepFrameAround(this);
}

TAdditionalForm* TAdditionalForm::Open(TChildWindowHost& host, int driverId, int mainId, const QString& curName,
                                       const QString& baseName)
{
    // The prepare step captures the parameters by reference, so it has to run before Open returns.
    return OpenChildWindow<TAdditionalForm>(
        host, {.name = baseName, .buttonCaption = QStringLiteral("Дополнительные привязки: ") + curName},
        {.prepare =
             [&](TAdditionalForm& w) {
                 w.D_ID = driverId;
                 w.T_ID = mainId;
                 w.CurName = curName;
             },
         .load =
             [](TAdditionalForm& w) {
                 w.LoadData();
                 w.BaseGrid->Grid->setFocus();
             }});
}

void TAdditionalForm::LoadData()
{
    BindingStore store(ctx());
    m_bound = store.FurtherVehicles(D_ID);
    // The main vehicle goes in as well as the driver, so the offer can take both into account; 0
    // means there is no main vehicle.
    m_available = store.FurtherOffer(D_ID, T_ID);
    fill(TagGrid, m_bound);
    fill(BaseGrid, m_available);
}

// Sorts the given list in place, not a copy, so the member list ends up in the order shown.
// Sorting uses the plain text, while the grid gets HTML.
void TAdditionalForm::fill(ui::TSearchGrid* grid, QList<VehicleRow>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const VehicleRow& a, const VehicleRow& b) {
        return QString::localeAwareCompare(a.text(), b.text()) < 0;
    });
    QList<catalogue::Row> shown;
    for (const VehicleRow& v : rows)
        shown.append({v.ID, QStringLiteral("<b>") + v.Make.toHtmlEscaped() + QStringLiteral("</b> [") + v.Number.toHtmlEscaped() + u']',
                      false, {}, {}, {}});
    grid->setRows(shown);
}

// Returns 0 when nothing can be acted on, which the callers treat as "do nothing". A current row
// hidden by the search counts as no choice, so a vehicle the user can't see is never moved.
int TAdditionalForm::chosen(ui::TSearchGrid* grid) const
{
    const int row = grid->Grid->currentRow();
    if (row < 0 || grid->Grid->isRowHidden(row))
        return 0;
    return grid->currentId();
}

void TAdditionalForm::AddBtnClick()
{
    const int id = chosen(BaseGrid);
    if (id == 0)
        return;
    const auto it = std::find_if(m_available.begin(), m_available.end(), [id](const VehicleRow& v) { return v.ID == id; });
    if (it == m_available.end())
        return;
    // A vehicle already bound is not added twice, but it still leaves the offer below.
    const bool known = std::any_of(m_bound.cbegin(), m_bound.cend(), [id](const VehicleRow& v) { return v.ID == id; });
    if (!known)
        m_bound << *it;
    // The entry is copied into the bound list before this erase, which invalidates the iterator.
    m_available.erase(it);
    fill(TagGrid, m_bound);
    fill(BaseGrid, m_available);
    // Selecting has to follow fill, which replaces the grid's rows and sorts the new entry into
    // its place.
    TagGrid->selectId(id);
}

void TAdditionalForm::RemoveBtnClick()
{
    const int id = chosen(TagGrid);
    if (id == 0)
        return;
    const auto it = std::find_if(m_bound.begin(), m_bound.end(), [id](const VehicleRow& v) { return v.ID == id; });
    if (it == m_bound.end())
        return;
    // The copy comes before the erase for the same reason as when adding; fill then sorts the
    // appended entry into place.
    m_available << *it;
    m_bound.erase(it);
    fill(TagGrid, m_bound);
    fill(BaseGrid, m_available);
}

QList<int> TAdditionalForm::BoundIds() const
{
    QList<int> ids;
    for (const VehicleRow& v : m_bound)
        ids << v.ID;
    return ids;
}

void TAdditionalForm::OKBtnClick()
{
    ctx().CheckConnection();
    // The complete list is passed, not the changes, so an empty list means the driver keeps no
    // further vehicles. On a refusal the window stays open with the moves intact, so the user can
    // correct them and save again.
    const Refusal r = BindingStore(ctx()).SaveFurther(D_ID, BoundIds(), CurName);
    if (r) {
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

void TAdditionalForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

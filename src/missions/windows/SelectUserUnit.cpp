/*
 * Lets the user pick one row of a list and returns its id and name through a callback. Open stores
 * the callback before the window loads, LoadData fills the grid, and Search moves the current row,
 * which is also the row OKBtnClick reads. The two key handlers feed the same Search, one for keys
 * typed in the search field and one for keys that reach the window itself.
 */
#include "missions/windows/SelectUserUnit.h"

#include "missions/Missions.h"
#include "missions/windows/MissionsCommands.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TSelectUserForm::TSelectUserForm(AppContext& ctx) : TChildForm(ctx)
{
    MissionsHelpOnF1(*this);
    setWindowTitle(QStringLiteral("Выбор сотрудника"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Выберите сотрудника:"), this));
    UserGrid = new QTableWidget(0, 2, this);
    UserGrid->setObjectName(QStringLiteral("UserGrid"));
    // Column 0 holds the id as text, hidden; OKBtnClick reads it back from there.
    UserGrid->setColumnHidden(0, true);
    UserGrid->horizontalHeader()->hide();
    UserGrid->verticalHeader()->hide();
    UserGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    UserGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UserGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    UserGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(UserGrid, 1);
    auto* search = new QHBoxLayout;
    SearchField = new QLineEdit(this);
    SearchField->setObjectName(QStringLiteral("SearchField"));
    ui::LimitToFormat(SearchField, 60);
    SearchField->setPlaceholderText(QStringLiteral(" Найти"));
    NextSearch = new QPushButton(QStringLiteral("далее"), this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    search->addWidget(SearchField, 1);
    search->addWidget(NextSearch);
    root->addLayout(search);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setShortcut(Qt::Key_Escape);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    ui::FollowSearchFocus(SearchField, NextSearch);
    NextSearch->hide();
    SearchField->installEventFilter(this);
    // Typing searches again from the top, so the match may move up as the text changes; Enter and
    // the button go on from the current row. textEdited ignores changes made by code, so emptying
    // the field from code starts no search.
    connect(SearchField, &QLineEdit::textEdited, this, ui::Guard([this] { Search(false); }));
    connect(SearchField, &QLineEdit::returnPressed, this, ui::Guard([this] { Search(true); }));
    connect(NextSearch, &QPushButton::clicked, this, ui::Guard([this] { Search(true); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(UserGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {360, 420});
}

TSelectUserForm* TSelectUserForm::Open(TChildWindowHost& host, const QString& baseName, const QString& buttonPrefix,
                                       Chosen chosen)
{
    return OpenChildWindow<TSelectUserForm>(
        host, {.name = baseName, .buttonCaption = buttonPrefix + QStringLiteral("Выбор сотрудника")},
        {.prepare = [chosen](TSelectUserForm& w) { w.OnChosen = chosen; },
         .load = [](TSelectUserForm& w) {
             w.LoadData();
             w.CancelBtn->setFocus();
         }});
}

void TSelectUserForm::LoadData()
{
    // Emptying the rows first lets the list be loaded again without doubling it.
    UserGrid->setRowCount(0);
    for (const MissionUser& u : MissionStore(ctx()).ActiveUsers()) {
        const int row = UserGrid->rowCount();
        UserGrid->insertRow(row);
        UserGrid->setItem(row, 0, new QTableWidgetItem(QString::number(u.id)));
        UserGrid->setItem(row, 1, new QTableWidgetItem(u.name));
    }
}

void TSelectUserForm::Search(bool next)
{
    const QString text = SearchField->text().trimmed();
    if (text.isEmpty())
        return;
    // With row 4 current, the next search starts at 5; with no current row, currentRow is -1 and
    // it starts at 0. It doesn't wrap round: past the last match the selection stays.
    const int from = next ? UserGrid->currentRow() + 1 : 0;
    for (int row = qMax(0, from); row < UserGrid->rowCount(); ++row) {
        if (UserGrid->item(row, 1)->text().contains(text, Qt::CaseInsensitive)) {
            UserGrid->selectRow(row);
            // The current cell has to move with the selection, as the next search and the choice
            // both read currentRow.
            UserGrid->setCurrentCell(row, 1);
            UserGrid->scrollToItem(UserGrid->item(row, 1), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

bool TSelectUserForm::eventFilter(QObject* watched, QEvent* event)
{
    // Taken before the line edit sees them: Home would otherwise move the text cursor. Returning
    // true ends the key here, even with an empty list or no match.
    if (watched == SearchField && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F3:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            Search(true);
            return true;
        case Qt::Key_Home:
            if (UserGrid->rowCount() > 0)
                UserGrid->setCurrentCell(0, 1);
            return true;
        default:
            break;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TSelectUserForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        Search(true);
        return;
    }
    // Home pressed in the list is left to the base handling; an empty list has no first row to
    // select.
    if (e->key() == Qt::Key_Home && !UserGrid->hasFocus() && UserGrid->rowCount() > 0) {
        UserGrid->setCurrentCell(0, 1);
        return;
    }
    TChildForm::keyPressEvent(e);
}

void TSelectUserForm::OKBtnClick()
{
    const int row = UserGrid->currentRow();
    // Nothing is selected, as in an empty list: the window stays open without calling back.
    if (row < 0 || !UserGrid->item(row, 0))
        return;
    // The callback runs before the window closes, while the grid's row can still be read.
    if (OnChosen)
        OnChosen(UserGrid->item(row, 0)->text().toInt(), UserGrid->item(row, 1)->text());
    CloseWindow();
}

}  // namespace kv

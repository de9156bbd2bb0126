/*
 * Edits the tags of one vehicle in two list widgets, which are themselves the working state: each
 * item shows the tag name and carries its id. Adding and removing only move items between the
 * widgets, and OKBtnClick stores the ids found in the vehicle's list. Creating, renaming and
 * deleting go straight to the tag store and then rebuild both lists through LoadTags, with OwnTags
 * carrying the unsaved moves across. The search filters the available tags only, and the actions
 * on that list ignore an item it has hidden.
 */
#include "fleet/windows/AutoCondUnit.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include "performers/Tags.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TAutoCondForm::TAutoCondForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Метки транспорта"));
    // Sets the object name and turns auto-default off for every button made here, so that the one
    // explicit default, the save button, is what Enter presses in a dialog.
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    TagGrid = new QListWidget(this);
    TagGrid->setObjectName(QStringLiteral("TagGrid"));
    BaseGrid = new QListWidget(this);
    BaseGrid->setObjectName(QStringLiteral("BaseGrid"));
    TagSearch = new QLineEdit(this);
    TagSearch->setObjectName(QStringLiteral("TagSearch"));
    ui::LimitToFormat(TagSearch, 60);
    NextSearch = new QToolButton(this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setText(QStringLiteral("далее"));
    ui::KeepRoomWhenHidden(NextSearch);
    NextSearch->hide();
    // The link shows while the field has the focus; the text stays when it is entered.
    ui::FollowSearchFocus(TagSearch, NextSearch, {}, false);
    NoSearchBtn = new QToolButton(this);
    NoSearchBtn->setObjectName(QStringLiteral("NoSearchBtn"));
    NoSearchBtn->setText(QStringLiteral("Отменить поиск"));
    NoSearchBtn->setToolTip(QStringLiteral("Ctrl+Backspace"));
    NoSearchBtn->setAutoRaise(true);
    NoSearchBtn->hide();
    NewBtn = button(QStringLiteral("Создать"), "NewBtn");
    RenameBtn = button(QStringLiteral("Переименовать"), "RenameBtn");
    DeleteBtn = button(QStringLiteral("Удалить"), "DeleteBtn");
    AddBtn = button(QStringLiteral("Добавить метку"), "AddBtn");
    RemoveBtn = button(QStringLiteral("Убрать метку"), "RemoveBtn");
    OKBtn = button(QStringLiteral("Сохранить"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = button(QStringLiteral("Отмена"), "CancelBtn");

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Метки транспорта:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Доступные метки:"), this), 0, 1);
    lists->addWidget(TagGrid, 1, 0);
    auto* base = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Найти"), this));
    search->addWidget(TagSearch, 1);
    search->addWidget(NextSearch);
    search->addWidget(NoSearchBtn);
    base->addLayout(search);
    base->addWidget(BaseGrid, 1);
    lists->addLayout(base, 1, 1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(RemoveBtn);
    moves->addStretch(1);
    moves->addWidget(AddBtn);
    lists->addLayout(moves, 2, 0, 1, 2);
    auto* catalogue = new QHBoxLayout;
    catalogue->addStretch(1);
    catalogue->addWidget(NewBtn);
    catalogue->addWidget(RenameBtn);
    catalogue->addWidget(DeleteBtn);
    lists->addLayout(catalogue, 3, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* col = new QVBoxLayout(this);
    col->addLayout(lists, 1);
    col->addLayout(buttons);

    connect(AddBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoCondForm::AddBtnClick));
    connect(RemoveBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoCondForm::RemoveBtnClick));
    connect(BaseGrid, &QListWidget::itemDoubleClicked, this, ui::Guard(this, &TAutoCondForm::AddBtnClick));
    connect(TagGrid, &QListWidget::itemDoubleClicked, this, ui::Guard(this, &TAutoCondForm::RemoveBtnClick));
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoCondForm::NewBtnClick));
    connect(RenameBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoCondForm::RenameBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoCondForm::DeleteBtnClick));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TAutoCondForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(NextSearch, &QToolButton::clicked, this, ui::Guard([this] { NextSearchClick(); }));
    // Clearing the field emits textChanged, which runs applySearch; that shows all available tags
    // again and hides this button, so no further step is needed.
    connect(NoSearchBtn, &QToolButton::clicked, TagSearch, &QLineEdit::clear);
    connect(TagSearch, &QLineEdit::textChanged, this, [this] { applySearch(); });
    ui::SetDesignedSize(this, {560, 400});
}

TAutoCondForm* TAutoCondForm::Open(TChildWindowHost& host, int vehicleId, const QString& name)
{
    return OpenChildWindow<TAutoCondForm>(host,
                                          {.name = QStringLiteral("AutoCondForm"),
                                           .buttonCaption = QStringLiteral("Метки транспорта: ") + name},
                                          {.prepare =
                                               [&](TAutoCondForm& w) {
                                                   w.T_ID = vehicleId;
                                                   w.CurName = name;
                                                   w.LoadData();
                                               },
                                           .load = [](TAutoCondForm& w) { w.OKBtn->setFocus(); }});
}

void TAutoCondForm::LoadData()
{
    LoadTags(TagStore(ctx(), TagKind::Vehicle).Of(T_ID));
}

// Rebuilds both lists from the stored tags. With own holding 3 and 7 and the store giving 3, 5 and
// 7, tags 3 and 7 go to the vehicle's list and 5 to the available one. An id in own that the store
// no longer returns simply drops out. Clearing deletes the old items, so pointers to them must not
// be used afterwards.
void TAutoCondForm::LoadTags(const QList<int>& own)
{
    TagGrid->clear();
    BaseGrid->clear();
    for (const auto& [id, name] : TagStore(ctx(), TagKind::Vehicle).All()) {
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, id);
        (own.contains(id) ? TagGrid : BaseGrid)->addItem(item);
    }
    const bool editable = TagStore(ctx(), TagKind::Vehicle).Editable();
    // Only the buttons that write to the store depend on the right. Moving tags stays possible, as
    // it changes nothing but the lists on screen.
    for (QPushButton* b : {NewBtn, RenameBtn, DeleteBtn, OKBtn})
        b->setEnabled(editable);
    // New items start out visible while the search field may still hold text, so the filter has to
    // be applied again.
    applySearch();
}

// Reads the ids back from the items, in the order shown. The result is a separate list, which is
// why it can be passed to LoadTags even though that clears the widget it came from.
QList<int> TAutoCondForm::OwnTags() const
{
    QList<int> ids;
    for (int i = 0; i < TagGrid->count(); ++i)
        ids << TagGrid->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Hides the available tags that don't contain the search text, ignoring case and outer spaces, and
// makes the first one shown the current item. Text of spaces alone counts as no search and shows
// everything. With no match the current item stays as it was, possibly hidden, which is why the
// actions check for that.
void TAutoCondForm::applySearch()
{
    const QString text = TagSearch->text().trimmed();
    bool first = true;
    for (int i = 0; i < BaseGrid->count(); ++i) {
        QListWidgetItem* item = BaseGrid->item(i);
        const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && first) {
            BaseGrid->setCurrentItem(item);
            first = false;
        }
    }
    NoSearchBtn->setVisible(!text.isEmpty() && !first);
}

void TAutoCondForm::NextSearchClick()
{
    const QString text = TagSearch->text().trimmed();
    if (text.isEmpty())
        return;
    // Starts below the current row and doesn't wrap. With matches in rows 2 and 5, applySearch
    // selects 2, the first click goes to 5, and another click leaves the selection there.
    for (int i = BaseGrid->currentRow() + 1; i < BaseGrid->count(); ++i) {
        QListWidgetItem* item = BaseGrid->item(i);
        if (!item->isHidden() && item->text().contains(text, Qt::CaseInsensitive)) {
            BaseGrid->setCurrentItem(item);
            BaseGrid->scrollToItem(item, QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

void TAutoCondForm::AddBtnClick()
{
    QListWidgetItem* item = BaseGrid->currentItem();
    if (!item || item->isHidden())
        return;
    // takeItem releases the item from its list without deleting it, and addItem hands ownership to
    // the other list. The tag id travels with the item, so nothing has to be looked up.
    QListWidgetItem* moved = BaseGrid->takeItem(BaseGrid->row(item));
    TagGrid->addItem(moved);
    TagGrid->sortItems();
}

void TAutoCondForm::RemoveBtnClick()
{
    QListWidgetItem* item = TagGrid->currentItem();
    if (!item)
        return;
    QListWidgetItem* moved = TagGrid->takeItem(TagGrid->row(item));
    BaseGrid->addItem(moved);
    BaseGrid->sortItems();
    // The returned tag must obey the current search as well; this also moves the selection to the
    // first tag shown.
    applySearch();
}

void TAutoCondForm::NewBtnClick()
{
    ctx().CheckConnection();
    TInputBoxForm box(this);
    box.setWindowTitle(QStringLiteral("Новая метка"));
    box.InputLabel->setText(QStringLiteral("Метка транспорта:"));
    box.SetMaxLength(kTagLength);
    box.OKBtn->setText(QStringLiteral("Создать"));
    box.exec();
    // Only a Tag of 1 counts as confirmed; any other way of leaving the box changes nothing.
    if (box.Tag != 1)
        return;
    if (const Refusal r = TagStore(ctx(), TagKind::Vehicle).Create(box.InputText->text())) {
        ShowInformation(r.title, r.html);
        return;
    }
    // Passing the list as it stands on screen, not the stored one, keeps moves the user hasn't
    // saved yet. The new tag isn't among those ids, so it appears under the available ones.
    LoadTags(OwnTags());
}

void TAutoCondForm::RenameBtnClick()
{
    // Works on the available list only, so a tag held by this vehicle has to be moved out of its
    // list before it can be renamed. The same goes for deleting.
    QListWidgetItem* item = BaseGrid->currentItem();
    if (!item || item->isHidden())
        return;
    ctx().CheckConnection();
    TInputBoxForm box(this);
    box.setWindowTitle(QStringLiteral("Переименование метки"));
    box.InputLabel->setText(QStringLiteral("Метка транспорта:"));
    box.SetMaxLength(kTagLength);
    box.InputText->setText(item->text());
    box.OKBtn->setText(QStringLiteral("Сохранить"));
    box.exec();
    // An unchanged name ends here without a call to the store.
    if (box.Tag != 1 || box.InputText->text() == item->text())
        return;
    if (const Refusal r = TagStore(ctx(), TagKind::Vehicle).Rename(item->data(Qt::UserRole).toInt(), box.InputText->text())) {
        ShowInformation(r.title, r.html);
        return;
    }
    // Reloading shows the new name in both sort order and search, but it deletes the item used
    // above, so it has to come last.
    LoadTags(OwnTags());
}

void TAutoCondForm::DeleteBtnClick()
{
    QListWidgetItem* item = BaseGrid->currentItem();
    if (!item || item->isHidden())
        return;
    ctx().CheckConnection();
    // The question comes before the store call because the deletion reaches every vehicle with
    // this tag and isn't undone by cancelling the window.
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Данная метка будет удалена <b>у всех транспортных средств</b>.<br>Вы действительно хотите "
                                    "<b>удалить метку?</b>")))
        return;
    if (const Refusal r = TagStore(ctx(), TagKind::Vehicle).Delete(item->data(Qt::UserRole).toInt())) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadTags(OwnTags());
}

void TAutoCondForm::OKBtnClick()
{
    // Passes the whole set of tags, so an empty list leaves the vehicle without any. A refusal
    // keeps the window open with the lists unchanged.
    if (const Refusal r = TagStore(ctx(), TagKind::Vehicle).Save(T_ID, OwnTags(), CurName)) {
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

void TAutoCondForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes without saving, like the cancel button. Both handled keys return early, so the
    // base class sees only the others.
    switch (e->key()) {
    case Qt::Key_Escape: CloseWindow(); return;
    case Qt::Key_F1: OpenHelpPage(ctx(), QString()); return;
    default: TChildForm::keyPressEvent(e);
    }
}

}  // namespace kv

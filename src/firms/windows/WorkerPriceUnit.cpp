/*
 * Adds to the shared terms window what only performers have: the security check with its comment,
 * and the tags. Open sets the id and name, then LoadData of the base fills the window and calls
 * loadOwn; on save the base calls collectOwn. The two tag lists themselves hold the unsaved
 * choice: adding or removing a tag only rebuilds them through LoadTags, and the result is stored
 * with the other terms. Creating, renaming and deleting a tag, in contrast, goes to the tag store
 * at once.
 */
#include "firms/windows/WorkerPriceUnit.h"

#include "firms/PerformerTags.h"
#include "shell/AppContext.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/SearchField.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTabWidget>
#include <QKeyEvent>
#include <QToolButton>

namespace kv {

TWorkerPriceForm::TWorkerPriceForm(AppContext& ctx) : TTermsFormBase(ctx, TermsOwner::Worker)
{
    setWindowTitle(QStringLiteral("Условия исполнителя"));
    CheckPanel = new QGroupBox(this);
    CheckPanel->setObjectName(QStringLiteral("CheckPanel"));
    auto* row = new QHBoxLayout(CheckPanel);
    Verified = new QCheckBox(QStringLiteral("Проверен службой безопасности"), CheckPanel);
    Verified->setObjectName(QStringLiteral("Verified"));
    VerifiedCommentLabel = new QLabel(QStringLiteral("Комментарий"), CheckPanel);
    VerifiedComment = new QLineEdit(CheckPanel);
    VerifiedComment->setObjectName(QStringLiteral("VerifiedComment"));
    ui::LimitToColumn(VerifiedComment, QStringLiteral("Исполнители"), QStringLiteral("VerifiedComment"));
    row->addWidget(Verified);
    row->addWidget(VerifiedCommentLabel);
    row->addWidget(VerifiedComment, 1);
    TermsForm->addRow(CheckPanel);
    // The base has already added four tabs, so this page becomes the fifth and the tags the sixth.
    Pages->addTab(OtherPage, QStringLiteral("Прочее"));

    auto* tags = new QWidget(this);
    auto* tagCol = new QVBoxLayout(tags);
    auto* lists = new QHBoxLayout;
    auto* own = new QVBoxLayout;
    own->addWidget(new QLabel(QStringLiteral("Метки исполнителя:"), tags));
    TagGrid = new QListWidget(tags);
    TagGrid->setObjectName(QStringLiteral("TagGrid"));
    own->addWidget(TagGrid, 1);
    auto* base = new QVBoxLayout;
    base->addWidget(new QLabel(QStringLiteral("Доступные метки:"), tags));
    BaseGrid = new QListWidget(tags);
    BaseGrid->setObjectName(QStringLiteral("BaseGrid"));
    base->addWidget(BaseGrid, 1);
    TagSearch = new QLineEdit(tags);
    TagSearch->setObjectName(QStringLiteral("TagSearch"));
    ui::LimitToFormat(TagSearch, 60);
    TagSearch->setPlaceholderText(QStringLiteral("Найти"));
    NextSearch = new QToolButton(tags);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setText(QStringLiteral("далее"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    NextSearch->setAutoRaise(true);
    // The button must not take the focus: it is shown only while the search field has it, and
    // would vanish under the click.
    NextSearch->setFocusPolicy(Qt::NoFocus);
    NextSearch->hide();
    // The link shows while the field has the focus; the text stays when it is entered.
    ui::FollowSearchFocus(TagSearch, NextSearch, {}, false);
    NoSearchBtn = new QToolButton(tags);
    NoSearchBtn->setObjectName(QStringLiteral("NoSearchBtn"));
    NoSearchBtn->setText(QStringLiteral("Отменить поиск"));
    NoSearchBtn->setToolTip(QStringLiteral("Ctrl+Backspace"));
    NoSearchBtn->setAutoRaise(true);
    NoSearchBtn->setFocusPolicy(Qt::NoFocus);
    NoSearchBtn->hide();
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(TagSearch, 1);
    searchRow->addWidget(NextSearch);
    searchRow->addWidget(NoSearchBtn);
    base->addLayout(searchRow);
    lists->addLayout(own, 1);
    lists->addLayout(base, 1);
    tagCol->addLayout(lists, 1);
    auto* tagButtons = new QHBoxLayout;
    // Buttons join the row in the order of the calls, so the stretch between them separates those
    // that change the tags themselves from those that assign them.
    auto button = [tags, tagButtons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, tags);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        tagButtons->addWidget(b);
        return b;
    };
    TagNewBtn = button("TagNewBtn", QStringLiteral("Создать"));
    TagRenameBtn = button("TagRenameBtn", QStringLiteral("Переименовать"));
    TagDeleteBtn = button("TagDeleteBtn", QStringLiteral("Удалить"));
    tagButtons->addStretch(1);
    TagAddBtn = button("TagAddBtn", QStringLiteral("Добавить метку"));
    TagRemoveBtn = button("TagRemoveBtn", QStringLiteral("Убрать метку"));
    tagCol->addLayout(tagButtons);
    Pages->addTab(tags, QStringLiteral("Метки"));
    connect(TagNewBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerPriceForm::TagNewBtnClick));
    connect(TagRenameBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerPriceForm::TagRenameBtnClick));
    connect(TagDeleteBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerPriceForm::TagDeleteBtnClick));
    connect(TagAddBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerPriceForm::TagAddBtnClick));
    connect(TagRemoveBtn, &QPushButton::clicked, this, ui::Guard(this, &TWorkerPriceForm::TagRemoveBtnClick));
    // A double click in either list does the same as the button that moves the tag to the other
    // list.
    connect(BaseGrid, &QListWidget::itemDoubleClicked, this, ui::Guard(this, &TWorkerPriceForm::TagAddBtnClick));
    connect(TagGrid, &QListWidget::itemDoubleClicked, this, ui::Guard(this, &TWorkerPriceForm::TagRemoveBtnClick));
    connect(TagSearch, &QLineEdit::textChanged, this, [this] { applySearch(); });
    connect(NextSearch, &QToolButton::clicked, this, ui::Guard([this] { NextSearchClick(); }));
    connect(NoSearchBtn, &QToolButton::clicked, this, ui::Guard([this] { TagSearch->clear(); }));
    // Ticking the box by hand signs an empty comment with the current user's name, cut to the
    // field's length. During loading m_loading prevents this, as a stored check with no comment
    // would otherwise be signed by whoever opens the window.
    connect(Verified, &QCheckBox::toggled, this, [this](bool on) {
        VerifiedComment->setVisible(on);
        VerifiedCommentLabel->setVisible(on);
        if (on && !m_loading && VerifiedComment->text().isEmpty())
            VerifiedComment->setText(this->ctx().session().UserFullName.left(VerifiedComment->maxLength()));
    });
    // The box starts unchecked without a signal, so the comment is hidden here.
    VerifiedComment->hide();
    VerifiedCommentLabel->hide();
    // With the option off the panel is only hidden. Its values are still loaded and collected, so
    // a save carries them through unchanged.
    CheckPanel->setVisible(ctx.options().system.EnableCheckWorkers);
}

TWorkerPriceForm* TWorkerPriceForm::Open(TChildWindowHost& host, int workerId, const QString& name)
{
    return OpenChildWindow<TWorkerPriceForm>(host, {.name = QStringLiteral("WorkerPriceForm"),
                                                    .buttonCaption = QStringLiteral("Условия исполнителя: ") + name},
                                             {.prepare =
                                                  [&](TWorkerPriceForm& w) {
                                                      // The id must be in place before the load step, as
                                                      // LoadData builds its store from it.
                                                      w.OwnerID = workerId;
                                                      w.CurName = name;
                                                  },
                                              .load = [](TWorkerPriceForm& w) { w.LoadData(); }});
}

void TWorkerPriceForm::loadOwn(const CounterpartyTerms& t)
{
    // setChecked calls the toggled handler directly, within the call, so raising the flag around
    // these two lines is enough.
    m_loading = true;
    VerifiedComment->setText(t.VerifiedComment);
    Verified->setChecked(t.Verified);
    m_loading = false;
    // Without the right to check, the panel is locked but its loaded values still go into the
    // save.
    CheckPanel->setEnabled(TermsStore(ctx(), TermsOwner::Worker, OwnerID).MayCheck());
    LoadTags(PerformerTagStore(ctx()).Of(OwnerID));
}

void TWorkerPriceForm::LoadTags(const QList<int>& own)
{
    // Clearing deletes the items, so callers gather the ids they want to keep before calling.
    TagGrid->clear();
    BaseGrid->clear();
    // Every known tag lands in exactly one list. With tags 3, 5 and 8 and own holding 5, the
    // performer's list gets 5 and the available list 3 and 8. An id in own that is not a known tag
    // is dropped.
    for (const auto& [id, name] : PerformerTagStore(ctx()).All()) {
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, id);
        (own.contains(id) ? TagGrid : BaseGrid)->addItem(item);
    }
    // The right covers only changes to the tags themselves; the buttons for assigning them stay.
    const bool editable = PerformerTagStore(ctx()).Editable();
    for (QPushButton* b : {TagNewBtn, TagRenameBtn, TagDeleteBtn})
        b->setVisible(editable);
    // The new items are all visible, so the current search has to be applied again.
    applySearch();
}

QList<int> TWorkerPriceForm::OwnTags() const
{
    // The ids are read back from the list items, since the unsaved choice is kept nowhere else.
    QList<int> ids;
    for (int i = 0; i < TagGrid->count(); ++i)
        ids << TagGrid->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

void TWorkerPriceForm::applySearch()
{
    // Blanks around the text are ignored, so a search of spaces alone counts as none and shows
    // everything.
    const QString text = TagSearch->text().trimmed();
    NoSearchBtn->setVisible(!text.isEmpty());
    bool first = true;
    for (int i = 0; i < BaseGrid->count(); ++i) {
        QListWidgetItem* item = BaseGrid->item(i);
        const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        // The first visible tag becomes current. If nothing matches, the current item stays as it
        // was, now hidden, which is why the button handlers test isHidden.
        if (shown && first) {
            BaseGrid->setCurrentItem(item);
            first = false;
        }
    }
}

void TWorkerPriceForm::NextSearchClick()
{
    const QString text = TagSearch->text().trimmed();
    if (text.isEmpty())
        return;
    // Starts below the current row and does not wrap. With matches in rows 1 and 4 and row 1
    // current, the first click goes to 4 and the next changes nothing. With no current row, -1 + 1
    // starts the scan at the top.
    for (int i = BaseGrid->currentRow() + 1; i < BaseGrid->count(); ++i) {
        QListWidgetItem* item = BaseGrid->item(i);
        if (!item->isHidden() && item->text().contains(text, Qt::CaseInsensitive)) {
            BaseGrid->setCurrentItem(item);
            BaseGrid->scrollToItem(item, QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

void TWorkerPriceForm::TagNewBtnClick()
{
    TInputBoxForm box(this);
    box.setWindowTitle(QStringLiteral("Новая метка"));
    box.InputLabel->setText(QStringLiteral("Метка исполнителя:"));
    box.SetMaxLength(kTagLength);
    box.OKBtn->setText(QStringLiteral("Создать"));
    box.exec();
    // The outcome is read from the box's Tag, where 1 means confirmed; any other value leaves
    // without a change.
    if (box.Tag != 1)
        return;
    if (const Refusal r = PerformerTagStore(ctx()).Create(box.InputText->text())) {
        ShowInformation(r.title, r.html);
        return;
    }
    // The new tag appears among the available ones. Passing OwnTags keeps assignments not yet
    // saved, which a fresh read from the store would lose.
    LoadTags(OwnTags());
}

void TWorkerPriceForm::TagRenameBtnClick()
{
    // Only a tag in the available list can be renamed; one assigned to this performer has to be
    // removed from its list first.
    QListWidgetItem* item = BaseGrid->currentItem();
    if (!item || item->isHidden())
        return;
    TInputBoxForm box(this);
    box.setWindowTitle(QStringLiteral("Переименование метки"));
    box.InputLabel->setText(QStringLiteral("Метка исполнителя:"));
    box.SetMaxLength(kTagLength);
    box.InputText->setText(item->text());
    box.OKBtn->setText(QStringLiteral("Сохранить"));
    box.exec();
    // An unchanged name is treated like a cancel and does not reach the store.
    if (box.Tag != 1 || box.InputText->text() == item->text())
        return;
    if (const Refusal r = PerformerTagStore(ctx()).Rename(item->data(Qt::UserRole).toInt(), box.InputText->text())) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadTags(OwnTags());
}

void TWorkerPriceForm::TagDeleteBtnClick()
{
    QListWidgetItem* item = BaseGrid->currentItem();
    // A tag hidden by the search can still be the current one. Without this test the user could
    // delete a tag that is not on screen.
    if (!item || item->isHidden())
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Данная метка будет удалена <b>у всех исполнителей</b>.<br>Вы действительно хотите <b>удалить метку?</b>")))
        return;
    // Takes effect at once, so closing the window with Cancel does not bring the tag back.
    if (const Refusal r = PerformerTagStore(ctx()).Delete(item->data(Qt::UserRole).toInt())) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadTags(OwnTags());
}

void TWorkerPriceForm::TagAddBtnClick()
{
    QListWidgetItem* item = BaseGrid->currentItem();
    if (!item || item->isHidden())
        return;
    // Nothing is stored yet. With 3 and 5 assigned and 8 added, LoadTags gets all three and lists
    // them in the store's order, not in the order of adding.
    QList<int> own = OwnTags();
    own << item->data(Qt::UserRole).toInt();
    LoadTags(own);
}

void TWorkerPriceForm::TagRemoveBtnClick()
{
    QListWidgetItem* item = TagGrid->currentItem();
    // No test for hidden items is needed, as the search filters only the available list.
    if (!item)
        return;
    QList<int> own = OwnTags();
    own.removeAll(item->data(Qt::UserRole).toInt());
    // The removed tag returns to the available list, where a running search may hide it straight
    // away.
    LoadTags(own);
}

void TWorkerPriceForm::collectOwn(CounterpartyTerms& t) const
{
    // The comment goes along even when the check is off and its field hidden. Here the tag moves
    // made in the window first leave it, on their way to the save.
    t.Verified = Verified->isChecked();
    t.VerifiedComment = VerifiedComment->text();
    t.Tags = OwnTags();
}

}  // namespace kv

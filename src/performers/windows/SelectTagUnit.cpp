/*
 * Lists the tags of one kind in a checkable grid and hands the ticked ones back as two joined
 * strings. The mode, the names to tick and the callback are stored on the window first, as
 * LoadData builds the grid from them. From then on the ticks live in the grid's items, and
 * ReadyBtnClick reads them there. A search hides rows without touching their ticks, so a ticked
 * row that is hidden is still handed back.
 */
#include "performers/windows/SelectTagUnit.h"

#include "performers/TagChoice.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TSelectTagForm::TSelectTagForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Выбор меток"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Укажите метки:"), this));
    TagGrid = new QTableWidget(0, 3, this);
    TagGrid->setObjectName(QStringLiteral("TagGrid"));
    TagGrid->setColumnHidden(0, true);
    TagGrid->horizontalHeader()->hide();
    TagGrid->verticalHeader()->hide();
    TagGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    TagGrid->horizontalHeader()->setStretchLastSection(true);
    TagGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TagGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TagGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    root->addWidget(TagGrid, 1);
    auto* tools = new QHBoxLayout;
    SelectAll = new QCheckBox(QStringLiteral("Отметить все"), this);
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setPlaceholderText(QStringLiteral("Найти"));
    Search->installEventFilter(this);
    tools->addWidget(SelectAll);
    tools->addStretch(1);
    tools->addWidget(Search);
    root->addLayout(tools);
    auto* buttons = new QHBoxLayout;
    NoTagsBtn = new QPushButton(QStringLiteral("Без меток"), this);
    NoTagsBtn->setObjectName(QStringLiteral("NoTagsBtn"));
    ReadyBtn = new QPushButton(QStringLiteral("Готово"), this);
    ReadyBtn->setObjectName(QStringLiteral("ReadyBtn"));
    ReadyBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(NoTagsBtn);
    buttons->addStretch(1);
    buttons->addWidget(ReadyBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    // Filling the grid raises itemChanged too; m_loading keeps that from passing for a tick of the
    // user. The row kept here is where the list scrolls to after a search.
    connect(TagGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_loading && item->column() == 1)
            m_lastChanged = item->row();
    });
    // The signal is clicked, which setChecked from code does not raise. The loop covers rows
    // hidden by a search as well.
    connect(SelectAll, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        for (int r = 0; r < TagGrid->rowCount(); ++r)
            TagGrid->item(r, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }));
    connect(Search, &QLineEdit::textChanged, this, &TSelectTagForm::ApplySearch);
    connect(ReadyBtn, &QPushButton::clicked, this, ui::Guard(this, &TSelectTagForm::ReadyBtnClick));
    connect(NoTagsBtn, &QPushButton::clicked, this, ui::Guard(this, &TSelectTagForm::NoTagsBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TChildForm::CloseWindow));
    ui::SetDesignedSize(this, {320, 400});
}

TSelectTagForm* TSelectTagForm::Open(TChildWindowHost& host, const QString& baseName, const QString& caption,
                                     int tagMode, const QString& currentNames, HandBack handBack)
{
    return OpenChildWindow<TSelectTagForm>(
        host, {.name = baseName},
        {.prepare =
             [=](TSelectTagForm& w) {
                 w.setWindowTitle(caption);
                 w.TagMode = tagMode;
                 // "A; B" becomes the names A and B. SkipEmptyParts makes an empty text an empty
                 // list instead of one empty name. The separator must stay the one ReadyBtnClick
                 // joins with.
                 w.CurTag = currentNames.split(QStringLiteral("; "), Qt::SkipEmptyParts);
                 w.m_handBack = handBack;
             },
         .load =
             [](TSelectTagForm& w) {
                 w.LoadData();
                 w.ReadyBtn->setFocus();
             }});
}

void TSelectTagForm::LoadData()
{
    // The opener's mode comes down to the two types passed to LoadTagItems: mode 12 gives 2, and
    // the default mode 0 gives 1.
    const int type = (TagMode == 2 || TagMode == 12 || TagMode == 32) ? 2 : 1;
    const QList<TagItem> tags = LoadTagItems(ctx(), type);
    m_loading = true;
    // Going through zero rows deletes the items of an earlier load before the new ones come in.
    TagGrid->setRowCount(0);
    TagGrid->setRowCount(int(tags.size()));
    for (int r = 0; r < tags.size(); ++r) {
        TagGrid->setItem(r, 0, new QTableWidgetItem(QString::number(tags[r].ID)));
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Ticks are matched by the whole name, case included. With "A; B" handed in and the tags A
        // and C in the list, only A is ticked, and B is missing from what goes back.
        tick->setCheckState(CurTag.contains(tags[r].Name) ? Qt::Checked : Qt::Unchecked);
        TagGrid->setItem(r, 1, tick);
        auto* name = new QTableWidgetItem(tags[r].Name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        TagGrid->setItem(r, 2, name);
    }
    TagGrid->resizeRowsToContents();
    m_loading = false;
}

// Walks the rows from top to bottom, so names and IDs come out in the same order: ticked rows 3
// "A" and 7 "B" give "A; B" and "3,7". With nothing ticked the callback still runs, with two empty
// strings.
void TSelectTagForm::ReadyBtnClick()
{
    QStringList names, ids;
    for (int r = 0; r < TagGrid->rowCount(); ++r) {
        if (TagGrid->item(r, 1)->checkState() != Qt::Checked)
            continue;
        names << TagGrid->item(r, 2)->text();
        ids << TagGrid->item(r, 0)->text();
    }
    CurTag = names;
    // Copied before the window closes: after CloseWindow no member is read, so the call does not
    // depend on the window still being there.
    const HandBack handBack = m_handBack;
    CloseWindow();
    // Calling an empty std::function would throw.
    if (handBack)
        handBack(names.join(QStringLiteral("; ")), ids.join(u','));
}

// Goes the way of ReadyBtnClick, so the opener is told of an empty choice. Cancelling, in
// contrast, calls nothing back.
void TSelectTagForm::NoTagsBtnClick()
{
    for (int r = 0; r < TagGrid->rowCount(); ++r)
        TagGrid->item(r, 1)->setCheckState(Qt::Unchecked);
    ReadyBtnClick();
}

// Keeps the rows whose name contains the text in any case. Clearing the box from code lands here
// too, since textChanged also follows changes made by the program, and an empty text shows every
// row again.
void TSelectTagForm::ApplySearch(const QString& text)
{
    for (int r = 0; r < TagGrid->rowCount(); ++r)
        TagGrid->setRowHidden(r, !text.isEmpty() && !TagGrid->item(r, 2)->text().contains(text, Qt::CaseInsensitive));
}

bool TSelectTagForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Search) {
        if (e->type() == QEvent::FocusIn) {
            Search->clear();
        } else if (e->type() == QEvent::FocusOut) {
            // A moment later the whole list is back, the last ticked row in view.
            QTimer::singleShot(500, this, ui::Guard([this] {
                // The user may have returned to the box within the half second; the new search
                // must not be wiped then.
                if (Search->hasFocus())
                    return;
                // Brings the hidden rows back through ApplySearch, which has to happen before the
                // scrolling below.
                Search->clear();
                // The row is -1 until a tick changes, and it may come from a longer list loaded
                // earlier, hence both bounds.
                if (m_lastChanged >= 0 && m_lastChanged < TagGrid->rowCount())
                    TagGrid->scrollToItem(TagGrid->item(m_lastChanged, 2), QAbstractItemView::PositionAtCenter);
            }));
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl+Backspace empties the whole box; returning true keeps the line edit from also
            // deleting a word.
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                Search->clear();
                return true;
            }
        }
    }
    return TChildForm::eventFilter(watched, e);
}

void TSelectTagForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QString());
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

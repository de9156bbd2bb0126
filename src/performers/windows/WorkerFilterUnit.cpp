/*
 * Lets the user narrow a list of performers by category, reputation, payment type and tags, and
 * hands the result to the caller. Open fills the window from the caller's current settings and
 * keeps its callback. Each criterion is a tick plus a value, and the two are read separately.
 * Applying gathers them with choice(), has BuildWorkerFilter turn them into settings and passes
 * those to the callback before closing. Resetting takes the same path with the ticks cleared,
 * while cancelling closes without calling back.
 */
#include "performers/windows/WorkerFilterUnit.h"

#include "performers/Performers.h"
#include "performers/windows/SelectTagUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

// Payment types and the two reputation lists are filled here, but the category box stays empty
// until LoadData reads it from the store.
TWorkerFilterForm::TWorkerFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фильтр исполнителей"));
    auto* col = new QVBoxLayout(this);
    auto* grid = new QGridLayout;

    WorkerGroupFilter = new QCheckBox(QStringLiteral("Категория исполнителей:"), this);
    WorkerGroupFilter->setObjectName(QStringLiteral("WorkerGroupFilter"));
    WorkerGroup = new QComboBox(this);
    WorkerGroup->setObjectName(QStringLiteral("WorkerGroup"));
    grid->addWidget(WorkerGroupFilter, 0, 0);
    grid->addWidget(WorkerGroup, 0, 1);

    WorkerListFilter = new QCheckBox(QStringLiteral("Репутация исполнителей:"), this);
    WorkerListFilter->setObjectName(QStringLiteral("WorkerListFilter"));
    WorkerList = new QComboBox(this);
    WorkerList->setObjectName(QStringLiteral("WorkerList"));
    // The order matters: choice() hands on the row and not the text, so the white list is 0, the
    // black list 1, and nothing chosen is -1.
    WorkerList->addItems({kWhiteList, kBlackList});
    WorkerList->setCurrentIndex(-1);
    grid->addWidget(WorkerListFilter, 1, 0);
    grid->addWidget(WorkerList, 1, 1);

    PaymentTypeFilter = new QCheckBox(QStringLiteral("Расчет:"), this);
    PaymentTypeFilter->setObjectName(QStringLiteral("PaymentTypeFilter"));
    PaymentType = new QComboBox(this);
    PaymentType->setObjectName(QStringLiteral("PaymentType"));
    // Rows follow the cached list one to one, because choice() reports the chosen payment type by
    // its index.
    PaymentType->addItems(ctx.caches().PAY_TYPE);
    PaymentType->setCurrentIndex(-1);
    grid->addWidget(PaymentTypeFilter, 2, 0);
    grid->addWidget(PaymentType, 2, 1);
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);

    // Tags are chosen in the tag picker ("Выбрать" or a double click on the
    // names).
    TagRow = new QWidget(this);
    auto* tags = new QGridLayout(TagRow);
    tags->setContentsMargins(0, 0, 0, 0);
    TagFilter = new QCheckBox(QStringLiteral("Метки исполнителя:"), TagRow);
    TagFilter->setObjectName(QStringLiteral("TagFilter"));
    WorkerTag = new QLineEdit(TagRow);
    WorkerTag->setObjectName(QStringLiteral("WorkerTag"));
    WorkerTag->setReadOnly(true);
    // QLineEdit has no double click signal, so eventFilter catches the event.
    WorkerTag->installEventFilter(this);
    SelectTagBtn = new ui::TLinkLabel(QStringLiteral("Выбрать"), TagRow);
    EveryWorkerTag = new QCheckBox(QStringLiteral("Все метки"), TagRow);
    EveryWorkerTag->setObjectName(QStringLiteral("EveryWorkerTag"));
    EveryWorkerTag->setToolTip(QStringLiteral("Учитывать присутствие всех указанных меток у исполнителя"));
    tags->addWidget(TagFilter, 0, 0);
    tags->addWidget(WorkerTag, 0, 1);
    tags->addWidget(SelectTagBtn, 0, 2);
    tags->addWidget(EveryWorkerTag, 1, 1);
    tags->setColumnStretch(1, 1);
    col->addWidget(TagRow);
    col->addStretch(1);

    auto* buttons = new QHBoxLayout;
    ResetBtn = new QPushButton(QStringLiteral("Отменить фильтр"), this);
    ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    ApplyBtn = new QPushButton(QStringLiteral("Применить"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    ApplyBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ResetBtn);
    buttons->addStretch(1);
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    // Choosing a value ticks its criterion and moves on to "Применить".
    auto ticks = [this](QComboBox* box, QCheckBox* tick) {
        // QComboBox emits activated only for a choice made by the user. Filling or restoring a box
        // from code therefore neither sets a tick nor moves the focus.
        connect(box, &QComboBox::activated, this, ui::Guard([this, tick] {
            tick->setChecked(true);
            // The focus moves after the box has finished handling the choice. With the window as
            // context, the timer's call is dropped if the window is destroyed first.
            QTimer::singleShot(1, this, ui::Guard([this] { ApplyBtn->setFocus(); }));
        }));
    };
    ticks(WorkerGroup, WorkerGroupFilter);
    ticks(WorkerList, WorkerListFilter);
    ticks(PaymentType, PaymentTypeFilter);
    connect(SelectTagBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenTagPicker(); }));
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(); }));
    connect(ResetBtn, &QPushButton::clicked, this, ui::Guard([this] { ResetBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Must stay the same as the name OpenTagPicker opens the picker under.
    DependentWindows = {QStringLiteral("WorkerCardSelectWorkerTagForm")};
    ui::SetDesignedSize(this, {420, 200});
    ui::KeepFrameAround(this);
}

// The button, which may be null, is disabled while the window is being opened, so a second click
// can't start another opening.
TWorkerFilterForm* TWorkerFilterForm::Open(TChildWindowHost& host, int mode, const WorkerFilterSettings& settings,
                                           Apply apply, const QString& baseName, QPushButton* button)
{
    if (button)
        button->setEnabled(false);
    // Enables the button again on every way out, an exception included. The QPointer covers a
    // button destroyed in the meantime.
    struct Enable {
        QPointer<QPushButton> b;
        ~Enable()
        {
            if (b)
                b->setEnabled(true);
        }
    } enable{button};
    return OpenChildWindow<TWorkerFilterForm>(host, {.name = baseName},
                                              {.prepare =
                                                   [&](TWorkerFilterForm& w) {
                                                       w.Mode = mode;
                                                       w.m_apply = apply;
                                                       // The categories must be loaded before SetValues,
                                                       // which finds the saved one by its text among the
                                                       // box's items.
                                                       w.LoadData();
                                                       w.SetValues(settings);
                                                   },
                                               .load = [](TWorkerFilterForm& w) { w.CancelBtn->setFocus(); }});
}

// Rereads the categories and keeps the chosen one by text, since its row may have moved: with "B"
// chosen at row 0 and a new list "A", "B", row 1 is selected. If the category is gone, findText
// gives -1 and the box goes blank.
void TWorkerFilterForm::LoadData()
{
    const QString current = WorkerGroup->currentText();
    WorkerGroup->clear();
    WorkerGroup->addItems(PerformerStore(ctx()).Categories());
    WorkerGroup->setCurrentIndex(WorkerGroup->findText(current));
}

// An empty saved value leaves its criterion as it stands instead of clearing it; only the "every
// tag" option is set in any case.
void TWorkerFilterForm::SetValues(const WorkerFilterSettings& s)
{
    auto restore = [](QComboBox* box, QCheckBox* tick, const QString& item) {
        if (item.isEmpty())
            return;
        box->setCurrentIndex(box->findText(item));
        tick->setChecked(true);
    };
    restore(WorkerGroup, WorkerGroupFilter, s.WorkerGroupName);
    restore(WorkerList, WorkerListFilter, s.WorkerListName);
    restore(PaymentType, PaymentTypeFilter, s.WorkerPayTypeItem);
    EveryWorkerTag->setChecked(s.EveryWorkerTag);
    if (!s.WorkerTag.isEmpty()) {
        SetTags(s.WorkerTag, s.WorkerTagID);
        TagFilter->setChecked(true);
    }
}

// Keeps the shown names, the stored keys and the tick in step, so tags should be changed through
// here. The names alone decide the tick: empty names clear it whatever the keys are.
void TWorkerFilterForm::SetTags(const QString& names, const QString& ids)
{
    WorkerTag->setText(names);
    WorkerTagID = ids;
    WorkerTag->setToolTip(ids);
    TagFilter->setChecked(!names.isEmpty());
}

void TWorkerFilterForm::OpenTagPicker()
{
    TChildWindowHost* h = host();
    // A double click on the names doesn't pass through the link, so the link's disabled state is
    // checked here to stop a second opening while one is under way.
    if (!h || !SelectTagBtn->isEnabled())
        return;
    SelectTagBtn->setEnabled(false);
    const auto enable = qScopeGuard([this] { SelectTagBtn->setEnabled(true); });
    // The picker's answer may come after this window is gone; the QPointer is then null and the
    // answer is dropped.
    QPointer<TWorkerFilterForm> self(this);
    TSelectTagForm::Open(*h, QStringLiteral("WorkerCardSelectWorkerTagForm"), QStringLiteral("Выбор меток исполнителя"), 41,
                         WorkerTag->text(), [self](const QString& names, const QString& ids) {
                             if (self)
                                 ui::RunGuarded([&] { self->SetTags(names, ids); });
                         });
}

// Takes the values whether or not their criterion is ticked, so a reader must look at the "On"
// flags first. The category travels as text, empty when no row is chosen, while reputation and
// payment type travel as row numbers.
WorkerFilterChoice TWorkerFilterForm::choice() const
{
    WorkerFilterChoice c;
    c.groupOn = WorkerGroupFilter->isChecked();
    c.group = WorkerGroup->currentIndex() >= 0 ? WorkerGroup->currentText() : QString();
    c.listOn = WorkerListFilter->isChecked();
    c.listItem = WorkerList->currentIndex();
    c.payOn = PaymentTypeFilter->isChecked();
    c.payIndex = PaymentType->currentIndex();
    c.tagOn = TagFilter->isChecked();
    c.tagNames = WorkerTag->text();
    c.tagIds = WorkerTagID;
    c.everyTag = EveryWorkerTag->isChecked();
    return c;
}

// Unticked tags are cleared, names and keys, before the choice is gathered. The window closes
// last, so if building the settings or the callback throws, it stays open.
void TWorkerFilterForm::ApplyBtnClick()
{
    if (!TagFilter->isChecked())
        SetTags({}, {});
    const WorkerFilterSettings s = BuildWorkerFilter(ctx(), choice());
    if (m_apply)
        m_apply(s);
    CloseWindow();
}

// Only the ticks are cleared; the values left in the boxes still reach BuildWorkerFilter, with
// their flags off. The tags are emptied by ApplyBtnClick.
void TWorkerFilterForm::ResetBtnClick()
{
    for (QCheckBox* tick : {WorkerGroupFilter, WorkerListFilter, PaymentTypeFilter, TagFilter})
        tick->setChecked(false);
    ApplyBtnClick();
}

bool TWorkerFilterForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == WorkerTag && e->type() == QEvent::MouseButtonDblClick) {
        ui::RunGuarded([this] { OpenTagPicker(); });
        // The event ends here, so the line edit doesn't also select the word under the pointer.
        return true;
    }
    return TChildForm::eventFilter(watched, e);
}

// Sees only the keys the focused control has left unhandled. Escape closes the window without
// calling back, so the caller's filter isn't changed from here.
void TWorkerFilterForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("ispolniteli.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

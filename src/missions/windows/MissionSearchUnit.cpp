/*
 * Gathers search criteria from a form and hands the finished SQL condition to the journal form
 * that opened it. The constructor builds the fields so that entering a value also ticks the box
 * that puts it to use; the user pickers store an id in a tag beside the name shown. OKBtnClick
 * reads the ticked fields into SearchCriteria, has BuildSearch turn them into a condition or a
 * refusal, and passes the condition to ApplyFilter. Open must have set OwnerForm by then, or the
 * click ends without a result.
 */
#include "missions/windows/MissionSearchUnit.h"

#include "missions/MissionFolders.h"
#include "missions/Missions.h"
#include "missions/windows/MissionJournalUnit.h"
#include "missions/windows/MissionsCommands.h"
#include "missions/windows/SelectUserUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The object name is read as Latin-1, so name must stay plain ASCII; the visible caption goes in
// text.
QCheckBox* box(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

TMissionSearchForm::TMissionSearchForm(AppContext& ctx) : TChildForm(ctx)
{
    MissionsHelpOnF1(*this);
    setWindowTitle(QStringLiteral("Поиск поручения"));
    DependentWindows = {QStringLiteral("MissionSelectUserForm")};
    auto* root = new QVBoxLayout(this);
    auto* phrase = new QHBoxLayout;
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    ui::LimitToFormat(FindText, 255);
    phrase->addWidget(new QLabel(QStringLiteral("По фразе:"), this));
    phrase->addWidget(FindText, 1);
    root->addLayout(phrase);

    SearchType = new QTabWidget(this);
    SearchType->setObjectName(QStringLiteral("SearchType"));
    // Builds one tab with a tick box, a name field and a select button. The three widget pointers
    // are taken by reference, so the call fills the form's members, and the handlers connected
    // further down need both calls done first.
    const auto userPage = [this](const char* boxName, const QString& caption, QCheckBox*& use, QLineEdit*& field,
                                 QPushButton*& select, const char* btnName, const QString& hint) {
        auto* page = new QWidget(SearchType);
        auto* l = new QHBoxLayout(page);
        use = box(page, boxName, caption);
        field = new QLineEdit(page);
        // The name can't be typed, since the search goes by the id in the tag: the picker writes
        // both together and so keeps them in step.
        field->setReadOnly(true);
        select = new QPushButton(QStringLiteral("Выбрать"), page);
        select->setObjectName(QString::fromLatin1(btnName));
        select->setToolTip(hint);
        l->addWidget(use);
        l->addWidget(field, 1);
        l->addWidget(select);
        return page;
    };
    // The order of the tabs counts: OKBtnClick takes index 1, the second tab, as missions set by
    // the user.
    SearchType->addTab(userPage("UseCreator", QStringLiteral("От кого:"), UseCreator, Creator, SelectCreatorBtn,
                                "SelectCreatorBtn", QStringLiteral("Указать автора поручения")),
                       QStringLiteral("Мне"));
    SearchType->addTab(userPage("UseWorker", QStringLiteral("Кому:"), UseWorker, Worker, SelectWorkerBtn, "SelectWorkerBtn",
                                QStringLiteral("Указать ответственного исполнителя")),
                       QStringLiteral("От меня"));
    root->addWidget(SearchType);

    auto* grid = new QGridLayout;
    UseStatus = box(this, "UseStatus", QStringLiteral("Статус:"));
    Status = new QComboBox(this);
    Status->setObjectName(QStringLiteral("Status"));
    // The status code travels as item data, so the search reads the code and not the row: the
    // fourth row holds 5, not 4.
    for (int s : {1, 2, 3, 5, 7})
        Status->addItem(mission::StatusName(s), s);
    grid->addWidget(UseStatus, 0, 0);
    grid->addWidget(Status, 0, 1);
    const auto date = [this, grid](int row, const char* boxName, const QString& caption, QCheckBox*& use, QDateEdit*& edit) {
        use = box(this, boxName, caption);
        edit = new QDateEdit(this);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Set before dateChanged is connected, so that filling in today doesn't tick the box;
        // while the box is clear its date is ignored.
        edit->setDate(this->ctx().clock().today());
        grid->addWidget(use, row, 0);
        grid->addWidget(edit, row, 1);
        // use is a reference to a parameter of this call; the handler outlives the call, so it
        // captures a copy of the pointer.
        QCheckBox* b = use;
        connect(edit, &QDateEdit::dateChanged, b, [b] { b->setChecked(true); });
    };
    date(1, "UseCreateDate", QStringLiteral("Создано:"), UseCreateDate, CreateDate);
    date(2, "UseFinishNeedDate", QStringLiteral("Окончание:"), UseFinishNeedDate, FinishNeedDate);
    date(3, "UseAcceptDate", QStringLiteral("Принято:"), UseAcceptDate, AcceptDate);
    date(4, "UseDiscardDate", QStringLiteral("Отклонено:"), UseDiscardDate, DiscardDate);
    date(5, "UseFinishDate", QStringLiteral("Завершено:"), UseFinishDate, FinishDate);
    date(6, "UseShelveDate", QStringLiteral("В архив:"), UseShelveDate, ShelveDate);
    grid->setColumnStretch(2, 1);
    root->addLayout(grid);
    root->addStretch();
    // activated comes from a choice by the user, not from filling the list, so the box stays clear
    // until a status is picked, even the one already shown.
    connect(Status, &QComboBox::activated, UseStatus, ui::Guard([this] { UseStatus->setChecked(true); }));

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Найти"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    ShowBtn = new QPushButton(QStringLiteral("Показать"), this);
    ShowBtn->setObjectName(QStringLiteral("ShowBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setShortcut(Qt::Key_Escape);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(ShowBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(ShowBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    const auto picker = [this](bool creator) {
        // The picker is a window of its own and may answer after this form is gone; the guarded
        // pointer turns that answer into nothing.
        QPointer<TMissionSearchForm> self(this);
        this->ctx().CheckConnection();
        TSelectUserForm::Open(*host(), QStringLiteral("MissionSelectUserForm"),
                              creator ? QStringLiteral("Автор поручения: ") : QStringLiteral("Ответственный исполнитель: "),
                              [self, creator](int id, const QString& name) {
                                  if (!self)
                                      return;
                                  (creator ? self->Creator : self->Worker)->setText(name);
                                  (creator ? self->CreatorTag : self->WorkerTag) = id;
                                  (creator ? self->UseCreator : self->UseWorker)->setChecked(true);
                              });
    };
    connect(SelectCreatorBtn, &QPushButton::clicked, this, ui::Guard([picker] { picker(true); }));
    connect(SelectWorkerBtn, &QPushButton::clicked, this, ui::Guard([picker] { picker(false); }));
    ui::SetDesignedSize(this, {440, 420});
}

TMissionSearchForm* TMissionSearchForm::Open(TChildWindowHost& host, TMissionForm* owner)
{
    return OpenChildWindow<TMissionSearchForm>(
        host, {.name = QStringLiteral("MissionSearchForm"), .buttonCaption = QStringLiteral("Поиск поручения")},
        {.prepare = [owner](TMissionSearchForm& w) { w.OwnerForm = owner; },
         .load = [](TMissionSearchForm& w) { w.OKBtn->setFocus(); }});
}

void TMissionSearchForm::OKBtnClick(bool close)
{
    mission::SearchCriteria c;
    c.phrase = FindText->text();
    c.useCreator = UseCreator->isChecked();
    c.creatorId = CreatorTag;
    c.useWorker = UseWorker->isChecked();
    c.workerId = WorkerTag;
    c.useStatus = UseStatus->isChecked();
    c.status = Status->currentData().toInt();
    // days and edits run in parallel: the box at index i decides whether the date at index i is
    // stored. A new moment needs its entry at the same place in both lists.
    const QList<QPair<QCheckBox*, QDate*>> days = {{UseCreateDate, &c.created},     {UseFinishNeedDate, &c.finishNeed},
                                                   {UseAcceptDate, &c.accepted},    {UseDiscardDate, &c.discarded},
                                                   {UseFinishDate, &c.finished},    {UseShelveDate, &c.shelved}};
    const QList<QDateEdit*> edits = {CreateDate, FinishNeedDate, AcceptDate, DiscardDate, FinishDate, ShelveDate};
    for (int i = 0; i < days.size(); ++i)
        if (days[i].first->isChecked())
            *days[i].second = edits[i]->date();
    BoundSql condition;
    // A refusal is shown and the form stays open with its fields, even after the closing button,
    // so the user can correct them.
    if (Refusal r = mission::BuildSearch(c, &condition)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    // The journal may have been closed while the search stayed open; the QPointer is then null.
    if (!OwnerForm)
        return;
    OwnerForm->ApplyFilter(condition, SearchType->currentIndex() == 1);
    if (close)
        CloseWindow();
}

}  // namespace kv

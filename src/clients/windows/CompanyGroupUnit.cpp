/*
 * Maintains groups of companies through two windows over CompanyGroupStore. The main one shows
 * clients, groups and the members of the current group; its buttons take ids from the current
 * rows, with 0 meaning no selection, and pass them to the store. The handlers do not refill the
 * lists themselves: the constructor subscribes to change notices, and the table named in a notice
 * decides what is read again. The editor loads a group before its window is opened and writes it
 * back in Store, where id 0 marks a new group.
 */
#include "clients/windows/CompanyGroupUnit.h"

#include "clients/windows/ClientEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

// ---- The window -------------------------------------------------------------------

TCompanyGroupForm::TCompanyGroupForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Группы компаний клиентов"));
    auto* col = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    col->addLayout(lists, 1);
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    auto* clients = new QVBoxLayout;
    Grid = new ui::TSearchGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setCaption(QStringLiteral("Все клиенты"), false);
    Grid->setHidingSearch(true);
    ui::LimitToFormat(Grid->SearchEdit, 60);
    Grid->SearchEdit->setPlaceholderText(QStringLiteral("клиента"));
    clients->addWidget(Grid, 1);
    WithoutGroup = new QCheckBox(QStringLiteral("Клиенты без группы"), this);
    WithoutGroup->setObjectName(QStringLiteral("WithoutGroup"));
    // Ticked before toggled is connected below, so this loads nothing; the first load is made by
    // Open.
    WithoutGroup->setChecked(true);
    clients->addWidget(WithoutGroup);
    AddBtn = button(QStringLiteral("Включить"), "AddBtn");
    clients->addWidget(AddBtn);
    lists->addLayout(clients, 1);

    auto* groups = new QVBoxLayout;
    GroupGrid = new ui::TSearchGrid(this);
    GroupGrid->setObjectName(QStringLiteral("GroupGrid"));
    GroupGrid->setCaption(QStringLiteral("Группы компаний"), false);
    GroupGrid->setSearchVisible(false);
    groups->addWidget(GroupGrid, 1);
    NewBtn = button(QStringLiteral("Создать"), "NewBtn");
    EditBtn = button(QStringLiteral("Редактировать"), "EditBtn");
    DeleteBtn = button(QStringLiteral("Удалить"), "DeleteBtn");
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(NewBtn);
    groupButtons->addWidget(EditBtn);
    groupButtons->addWidget(DeleteBtn);
    groups->addLayout(groupButtons);
    lists->addLayout(groups, 1);

    auto* members = new QVBoxLayout;
    InGrid = new ui::TSearchGrid(this);
    InGrid->setObjectName(QStringLiteral("InGrid"));
    InGrid->setCaption(QStringLiteral("Клиенты в группе"), false);
    InGrid->setSearchVisible(false);
    members->addWidget(InGrid, 1);
    RemoveBtn = button(QStringLiteral("Убрать из группы"), "RemoveBtn");
    members->addWidget(RemoveBtn);
    lists->addLayout(members, 1);

    auto* bottom = new QHBoxLayout;
    CardBtn = button(QStringLiteral("Карточка клиента"), "CardBtn");
    CloseBtn = button(QStringLiteral("Закрыть"), "CloseBtn");
    bottom->addWidget(CardBtn);
    bottom->addStretch(1);
    bottom->addWidget(CloseBtn);
    col->addLayout(bottom);

    connect(NewBtn, &QPushButton::clicked, this, ui::Guard(this, &TCompanyGroupForm::NewBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard(this, &TCompanyGroupForm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard(this, &TCompanyGroupForm::DeleteBtnClick));
    connect(AddBtn, &QPushButton::clicked, this, ui::Guard(this, &TCompanyGroupForm::AddBtnClick));
    connect(RemoveBtn, &QPushButton::clicked, this, ui::Guard(this, &TCompanyGroupForm::RemoveBtnClick));
    connect(CardBtn, &QPushButton::clicked, this, ui::Guard(this, &TCompanyGroupForm::CardBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(WithoutGroup, &QCheckBox::toggled, this, ui::Guard(this, &TCompanyGroupForm::LoadData));
    // The member list follows the current group, so moving through the groups is enough to refill
    // it.
    connect(GroupGrid->Grid, &QTableWidget::currentCellChanged, this, ui::Guard(this, &TCompanyGroupForm::LoadMembers));
    connect(GroupGrid, &ui::TSearchGrid::rowActivated, this, ui::Guard(this, &TCompanyGroupForm::EditBtnClick));
    connect(Grid, &ui::TSearchGrid::rowActivated, this, ui::Guard([this] { openCard(Grid); }));
    connect(InGrid, &ui::TSearchGrid::rowActivated, this, ui::Guard([this] { openCard(InGrid); }));
    // The focus lands on the inner table, not on the search grid around it, so that is the object
    // to watch.
    for (ui::TSearchGrid* g : {Grid, InGrid})
        g->Grid->installEventFilter(this);
    // The three lists share the width.
    for (ui::TSearchGrid* g : {Grid, GroupGrid, InGrid})
        g->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The search field counts as part of the client list: a client found by typing there is the
    // one "Карточка клиента" opens.
    Grid->SearchEdit->installEventFilter(this);
    // A starting value for CardBtnClick. Open puts the focus on the close button, so neither list
    // need have been entered before the card is asked for.
    m_lastList = Grid;
    // The lists follow the stored changes of groups and clients.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // A group notice refills the groups and, through LoadGroupList, the members. A client
        // notice refills both client lists and leaves the groups alone; other tables are ignored.
        if (c.table == u"CompanyGroup")
            ui::RunGuarded([this] { LoadGroupList(); });
        else if (c.table == u"Клиенты")
            ui::RunGuarded([this] {
                LoadData();
                LoadMembers();
            });
    });
    // These names must match the ones used when the windows are opened: the first in
    // TCompanyGroupEditForm::Open, the second in openCard.
    DependentWindows = {QStringLiteral("CompanyGroupEditForm"), QStringLiteral("GroupClientForm")};
    ui::SetDesignedSize(this, {702, 420});
}

TCompanyGroupForm* TCompanyGroupForm::Open(TChildWindowHost& host)
{
    return OpenChildWindow<TCompanyGroupForm>(host, {.name = QStringLiteral("CompanyGroupForm")},
                                              {.load =
                                                   [](TCompanyGroupForm& w) {
                                                       // Two calls fill three lists, since LoadGroupList
                                                       // ends by loading the members.
                                                       w.LoadData();
                                                       w.LoadGroupList();
                                                       w.CloseBtn->setFocus();
                                                   }});
}

// A Refusal that tests true carries a message for the user; it is shown and true is returned. An
// empty one means the store accepted the change, and nothing is shown.
bool TCompanyGroupForm::refused(const Refusal& r)
{
    if (!r)
        return false;
    ShowInformation(r.title, r.html);
    return true;
}

void TCompanyGroupForm::LoadData()
{
    Grid->setRows(m_store.Clients(WithoutGroup->isChecked()));
}

void TCompanyGroupForm::LoadGroupList()
{
    GroupGrid->setRows(m_store.Groups());
    // Called outright because currentCellChanged reports a change of position: after a reload the
    // same row may hold another group.
    LoadMembers();
}

void TCompanyGroupForm::LoadMembers()
{
    // With no group selected the id passed on is the same 0 that the handlers test for, so the
    // list is set anew in that case too.
    InGrid->setRows(m_store.Members(GroupGrid->currentId()));
}

void TCompanyGroupForm::NewBtnClick()
{
    // Disabled while the editor is being opened, so a second click in that time does not ask for
    // another one. EditBtnClick does the same.
    NewBtn->setEnabled(false);
    TCompanyGroupEditForm::Open(*host(), 0);
    NewBtn->setEnabled(true);
}

void TCompanyGroupForm::EditBtnClick()
{
    const int id = GroupGrid->currentId();
    if (id == 0)
        return;
    ctx().CheckConnection();
    EditBtn->setEnabled(false);
    TCompanyGroupEditForm::Open(*host(), id);
    EditBtn->setEnabled(true);
}

void TCompanyGroupForm::DeleteBtnClick()
{
    // Read first, so without a selected group there is neither a connection check nor a question.
    // The id is also fixed before the question: if a notice refills the list while it is on
    // screen, the deletion still applies to the group that was current at the start.
    const int id = GroupGrid->currentId();
    if (id == 0)
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить группу компаний?</b>")))
        return;
    refused(m_store.Delete(id));
}

void TCompanyGroupForm::AddBtnClick()
{
    const int client = Grid->currentId();
    const int group = GroupGrid->currentId();
    // The action joins the current rows of two lists, so both must have one. Including runs
    // without a question, while excluding asks first.
    if (client == 0 || group == 0)
        return;
    refused(m_store.Include(client, group));
}

void TCompanyGroupForm::RemoveBtnClick()
{
    // As in the deletion, both ids are taken before the question, so the answer applies to the
    // pair chosen when the button was pressed.
    const int member = InGrid->currentId();
    const int group = GroupGrid->currentId();
    if (member == 0 || group == 0)
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение действия"),
                     QStringLiteral("Вы действительно хотите <b>убрать клиента из группы компаний?</b>")))
        return;
    refused(m_store.Exclude(member, group));
}

void TCompanyGroupForm::CardBtnClick()
{
    openCard(m_lastList);
}

// Serves the card button and row activation in either client list. A null list is treated like one
// without a selection.
void TCompanyGroupForm::openCard(ui::TSearchGrid* list)
{
    const int id = list ? list->currentId() : 0;
    if (id == 0)
        return;
    ctx().CheckConnection();
    TClientEditForm::OpenRequest request;
    request.id = id;
    // A base name of its own sets the cards opened from here apart; DependentWindows lists the
    // same name.
    request.baseName = QStringLiteral("GroupClientForm");
    request.caption = QStringLiteral("Карточка клиента");
    TClientEditForm::Open(*host(), request);
}

bool TCompanyGroupForm::eventFilter(QObject* watched, QEvent* event)
{
    // Just observes the focus and passes the event on. Entering the group list or a button leaves
    // m_lastList as it was, which is why pressing the card button, itself a change of focus, still
    // finds the right list.
    if (event->type() == QEvent::FocusIn) {
        if (watched == InGrid->Grid)
            m_lastList = InGrid;
        else if (watched == Grid->Grid || watched == Grid->SearchEdit)
            m_lastList = Grid;
    }
    return TChildForm::eventFilter(watched, event);
}

void TCompanyGroupForm::keyPressEvent(QKeyEvent* e)
{
    // F2 and Delete act on the current group and F3 searches the client list, whichever list has
    // the focus. Delete pressed among the members therefore offers to delete the group, not to
    // take a client out of it.
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("klienty.html"));
        return;
    case Qt::Key_F2:
        ui::RunGuarded([this] { EditBtnClick(); });
        return;
    case Qt::Key_F3:
        Grid->FindNext();
        return;
    case Qt::Key_Delete:
        ui::RunGuarded([this] { DeleteBtnClick(); });
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    default:
        TChildForm::keyPressEvent(e);
    }
}

// ---- The editor -----------------------------------------------------------------

TCompanyGroupEditForm::TCompanyGroupEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новая группа компаний"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    GroupName = new QLineEdit(this);
    GroupName->setObjectName(QStringLiteral("GroupName"));
    ui::LimitToColumn(GroupName, QStringLiteral("CompanyGroup"), QStringLiteral("GroupName"));
    form->addRow(new QLabel(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), this), GroupName);
    MaxDebt = new ui::TMoneyEdit(this, QStringLiteral("Максимальный долг"));
    MaxDebt->setObjectName(QStringLiteral("MaxDebt"));
    MaxDebt->setValue(Money());
    // Without this right the field is disabled but not skipped: Store still sends its value, which
    // is the one Open loaded, so renaming a group keeps its limit.
    MaxDebt->setEnabled(ctx.rights().ACCESS_EDITOR_CLT_DEBT);
    form->addRow(new QLabel(QStringLiteral("Максимальный долг:"), this), MaxDebt);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    HelpPage = QStringLiteral("klienty.html");
    ui::SetDesignedSize(this, {380, 120});
}

TCompanyGroupEditForm* TCompanyGroupEditForm::Open(TChildWindowHost& host, int id)
{
    CompanyGroup g;
    if (id != 0) {
        g = CompanyGroupStore(host.app()).Load(id);
        // An id still 0 after loading means there is no such group, for instance because it was
        // deleted after the list was read. No window is opened, and callers must expect a null
        // result.
        if (g.ID == 0)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование группы компаний")
                                    : QStringLiteral("Новая группа компаний");
    return OpenChildWindow<TCompanyGroupEditForm>(
        host,
        {.name = QStringLiteral("CompanyGroupEditForm"),
         .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + g.Name : caption},
        {.prepare =
             [&](TCompanyGroupEditForm& w) {
                 w.setWindowTitle(caption);
                 w.ID = g.ID;
                 // Mode 1 is an existing group and 0 a new one, in step with the ID set just
                 // above.
                 w.SetMode(g.ID != 0 ? 1 : 0);
                 w.GroupName->setText(g.Name);
                 w.MaxDebt->setValue(g.MaxDebt);
             },
         .load =
             [id](TCompanyGroupEditForm& w) {
                 // An existing group opens on the OK button; a new one starts in the name, which
                 // has yet to be typed.
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.GroupName->setFocus();
             }});
}

// Gathers the fields into a fresh CompanyGroup and saves it; the refusal, if there is one, goes
// back to the caller instead of being shown here.
Refusal TCompanyGroupEditForm::Store()
{
    ctx().CheckConnection();
    CompanyGroup g;
    g.ID = ID;
    g.Name = GroupName->text();
    g.MaxDebt = MaxDebt->value();
    if (const Refusal r = m_store.Save(g))
        return r;
    // Taken over after a successful save only. A refused one leaves ID as it was, so a new group
    // stays at 0 and the next attempt is again a creation.
    ID = g.ID;
    return {};
}

}  // namespace kv

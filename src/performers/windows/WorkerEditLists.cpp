// The list of the performer card: its vehicles, contact persons or staff,
// one at a time, with the commands that add, edit and delete their rows.
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// What the head of the list shows in one mode: its label, and two links, each with the mode it
// leads to.
struct ListModeView {
    QString label;
    QString change;
    CardListMode changeTo;
    QString reChange;
    CardListMode reChangeTo;
};

// The links name the two modes not shown, so each list is one click away from the others.
// Contacts, for example, gets links to Vehicles and to Staff. Staff leaves the switch and takes
// the last return, which gives the function a result on every path.
ListModeView listModeView(CardListMode mode)
{
    switch (mode) {
    case CardListMode::Vehicles:
        return {QStringLiteral("Транспорт:"), QStringLiteral("Контакты"), CardListMode::Contacts, QStringLiteral("Персонал"),
                CardListMode::Staff};
    case CardListMode::Contacts:
        return {QStringLiteral("Контакты:"), QStringLiteral("Транспорт"), CardListMode::Vehicles, QStringLiteral("Персонал"),
                CardListMode::Staff};
    case CardListMode::Staff:
        break;
    }
    return {QStringLiteral("Персонал:"), QStringLiteral("Контакты"), CardListMode::Contacts, QStringLiteral("Транспорт"),
            CardListMode::Vehicles};
}

QString deleteQuestion(CardListMode mode)
{
    switch (mode) {
    case CardListMode::Vehicles:
        return QStringLiteral("Вы действительно хотите <b>удалить транспортное средство?</b>");
    case CardListMode::Contacts:
        return QStringLiteral("Вы действительно хотите <b>удалить контактное лицо?</b>");
    case CardListMode::Staff:
        break;
    }
    return QStringLiteral("Вы действительно хотите <b>удалить персонал?</b>");
}

}  // namespace

// Builds the list empty; SwitchList fills in the texts, the rows and the rights later. buildFields
// calls this before it creates OKBtn, so OKBtn may be used inside the click handlers but not while
// the panel is being built.
QWidget* TWorkerEditForm::buildList()
{
    auto* panel = new QWidget(this);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    ListLabel = new QLabel(panel);
    ListLabel->setObjectName(QStringLiteral("ListLabel"));
    ChangeBtn = new ui::TLinkLabel(QString(), panel);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ReChangeBtn = new ui::TLinkLabel(QString(), panel);
    ReChangeBtn->setObjectName(QStringLiteral("ReChangeBtn"));
    head->addWidget(ListLabel);
    head->addStretch(1);
    head->addWidget(ChangeBtn);
    head->addWidget(ReChangeBtn);
    col->addLayout(head);

    auto* body = new QHBoxLayout;
    Grid = new QTableWidget(0, 2, panel);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The hidden column carries the row's ID, which CurrentListId reads back.
    Grid->setColumnHidden(0, true);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setShowGrid(false);
    Grid->setWordWrap(false);
    // The rows' texts are HTML, which the standard delegate would show with its tags.
    Grid->setItemDelegateForColumn(1, new ui::THtmlDelegate(Grid));
    // F2 and Delete on the grid are handled in the form's eventFilter.
    Grid->installEventFilter(this);
    body->addWidget(Grid, 1);
    auto* commands = new QVBoxLayout;
    AddBtn = new QPushButton(QStringLiteral("Добавить"), panel);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    EditBtn = new QPushButton(QStringLiteral("Изменить"), panel);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    DelBtn = new QPushButton(QStringLiteral("Удалить"), panel);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    for (QPushButton* b : {AddBtn, EditBtn, DelBtn}) {
        // An auto-default button in a dialog takes over as the default one when it gets the focus;
        // that role belongs to OKBtn.
        b->setAutoDefault(false);
        commands->addWidget(b);
    }
    commands->addStretch(1);
    body->addLayout(commands);
    col->addLayout(body, 1);

    // The target mode travels in the link's "Hint" property as a number and is read at the click.
    // SwitchList rewrites it, so one connection per link serves all modes.
    auto switcher = [this](ui::TLinkLabel* link) {
        connect(link, &ui::TLinkLabel::clicked, this, [this, link] {
            ui::RunGuarded([this, link] {
                SwitchList(CardListMode(link->property("Hint").toInt()));
                if (OKBtn->isVisible())
                    OKBtn->setFocus();
            });
        });
    };
    switcher(ChangeBtn);
    switcher(ReChangeBtn);
    connect(AddBtn, &QPushButton::clicked, this, ui::Guard([this] { AddBtnClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(DelBtn, &QPushButton::clicked, this, ui::Guard([this] { DelBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditBtnClick(); }));
    return panel;
}

// Switches the list to a mode and also serves as its refresh: LoadData and DelBtnClick call it
// with the mode already shown.
void TWorkerEditForm::SwitchList(CardListMode mode)
{
    ListMode = mode;
    const ListModeView v = listModeView(mode);
    ListLabel->setText(v.label);
    ChangeBtn->setText(v.change);
    ChangeBtn->setProperty("Hint", int(v.changeTo));
    ReChangeBtn->setText(v.reChange);
    ReChangeBtn->setProperty("Hint", int(v.reChangeTo));

    // Has to be read before the rows are dropped. A reload then returns to the same row; if its ID
    // is gone, no row is made current here.
    const int keep = CurrentListId();
    const QList<CardListRow> rows = CardListRows(ctx(), mode, ID);
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(rows[r].id)));
        Grid->setItem(r, 1, new QTableWidgetItem(rows[r].html));
        if (rows[r].id == keep)
            Grid->setCurrentCell(r, 1);
    }
    applyListRights();
}

// Adding and editing need both the right and a window to open; deleting needs its right alone.
// AddBtnClick and DelBtnClick test the resulting visibility, so this also decides what they do.
void TWorkerEditForm::applyListRights()
{
    const Rights& r = ctx().rights();
    // The contact person's, the vehicle's and the staff member's cards open
    // from the list when their windows are in the program.
    const bool cardExists = ListMode == CardListMode::Contacts
                            || (ListMode == CardListMode::Vehicles && bool(CardLinks().Vehicle))
                            || (ListMode == CardListMode::Staff && bool(CardLinks().Staff));
    AddBtn->setVisible(r.ACCESS_EDITOR_TRP && cardExists);
    EditBtn->setVisible(r.ACCESS_EDITOR_TRP && cardExists);
    DelBtn->setVisible(r.ACCESS_EDITOR_TRP_DEL);
}

// Gives 0 when no row is current or the row has no ID item. The callers take 0 as "nothing
// chosen", and it is also the ID that opens a card for a new record.
int TWorkerEditForm::CurrentListId() const
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= Grid->rowCount() || !Grid->item(row, 0))
        return 0;
    return Grid->item(row, 0)->text().toInt();
}

// A new row needs the ID of its performer, so a card not stored yet is quick-saved before the
// other window opens. If that save is refused, nothing opens.
void TWorkerEditForm::AddBtnClick()
{
    if (!AddBtn->isVisibleTo(this))
        return;
    if (ListMode == CardListMode::Vehicles && CardLinks().Vehicle) {
        ctx().CheckConnection();
        if (QuickSaveWorker())
            CardLinks().Vehicle(*this, 0);
        return;
    }
    if (ListMode == CardListMode::Staff && CardLinks().Staff) {
        ctx().CheckConnection();
        if (QuickSaveWorker())
            CardLinks().Staff(*this, 0);
        return;
    }
    // A vehicle or staff list whose link is not set ends here; the rest is for contact persons.
    if (ListMode != CardListMode::Contacts)
        return;
    ctx().CheckConnection();
    if (!QuickSaveWorker())
        return;
    if (ListMode == CardListMode::Staff) {
        if (CardLinks().Staff)
            CardLinks().Staff(*this, 0);
        return;
    }
    // Asked after the quick save, as the question needs a performer's ID.
    if (const Refusal r = ContactPersonStore(ctx()).MayAddTo(ID)) {
        ShowInformation(r.title, r.html);
        return;
    }
    AddBtn->setEnabled(false);
    // The button is off while Open runs and comes back on every way out of the method, an
    // exception included.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{AddBtn};
    // Ref() and 2 are the pair under which FormActivate later looks for an answer in the exchange
    // store.
    TAgentEditForm::Open(*host(), 0, ID, WorkerName->text(), Ref(), 2);
}

// Uses the same links as AddBtnClick, with the row's ID in place of 0 and without a quick save.
void TWorkerEditForm::EditBtnClick()
{
    // Without the right to, a double click or F2 edits nothing either.
    if (!ctx().rights().ACCESS_EDITOR_TRP)
        return;
    const int id = CurrentListId();
    if (id == 0)
        return;
    if (ListMode == CardListMode::Vehicles && CardLinks().Vehicle) {
        ctx().CheckConnection();
        CardLinks().Vehicle(*this, id);
        return;
    }
    if (ListMode == CardListMode::Staff) {
        if (CardLinks().Staff)
            CardLinks().Staff(*this, id);
        return;
    }
    if (ListMode != CardListMode::Contacts)
        return;
    ctx().CheckConnection();
    EditBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{EditBtn};
    TAgentEditForm::Open(*host(), id, ID, WorkerName->text(), Ref(), 2);
}

void TWorkerEditForm::DelBtnClick()
{
    const int id = CurrentListId();
    // The Delete key comes here through eventFilter whether or not the button is shown, so the
    // button's visibility stands in for the check of the right.
    if (id == 0 || !DelBtn->isVisible())
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), deleteQuestion(ListMode)))
        return;
    // A refusal is shown and the list stays as it is, with the same row current.
    if (const Refusal r = DeleteCardListRow(ctx(), ListMode, id)) {
        ShowInformation(r.title, r.html);
        return;
    }
    // The deleted ID is not found again in the reload, so no row is current afterwards and a
    // second Delete does nothing until one is chosen.
    SwitchList(ListMode);
}

}  // namespace kv

/*
 * Loads one order's properties into read-only fields and writes back two of them, the creation
 * moment and the manager, each through its own call. OpenOrderProperties takes the journal's
 * current order; LoadData then sets Order_ID, which both writes rely on, so it has to run before a
 * link is clicked. The date is edited in place by swapping two links, while the manager comes from
 * a picker window whose callback leads to ManagerChosen. A refused write shows its message and
 * leaves the form as it was.
 */
#include "order/windows/PropertiesUnit.h"

#include "clients/windows/ManagerUnit.h"
#include "journal/windows/JournalCommands.h"
#include "order/OrderProperties.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

// Links are created hidden, and the two that start an edit are shown at the end if
// ACCESS_MANAGER_EDIT is held. SaveDateBtn stays hidden until DateChangeBtnClick swaps it in.
TPropertiesForm::TPropertiesForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Свойства заказа"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Returns the row along with the field, so that a link can be placed in column 2 of the same
    // row. rowCount() is read before anything is added, which makes it the index of a fresh row
    // for both label and field.
    auto field = [&](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
        return std::pair{e, row};
    };
    auto link = [&](const char* name, const QString& caption) {
        auto* l = new ui::TLinkLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->hide();
        return l;
    };
    OrderNumber = field("OrderNumber", QStringLiteral("№ заказа:")).first;
    const auto [created, createdRow] = field("OrderCreateDateTime", QStringLiteral("Создан:"));
    OrderCreateDateTime = created;
    // Digits, dots, colons and blanks only.
    OrderCreateDateTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.: ]*")), OrderCreateDateTime));
    DateChangeBtn = link("DateChangeBtn", QStringLiteral("Изменить"));
    SaveDateBtn = link("SaveDateBtn", QStringLiteral("Сохранить"));
    auto* dateLinks = new QHBoxLayout;
    dateLinks->addWidget(DateChangeBtn);
    dateLinks->addWidget(SaveDateBtn);
    grid->addLayout(dateLinks, createdRow, 2);
    const auto [manager, managerRow] = field("Manager", QStringLiteral("Менеджер:"));
    Manager = manager;
    ManagerChangeBtn = link("ManagerChangeBtn", QStringLiteral("Изменить"));
    grid->addWidget(ManagerChangeBtn, managerRow, 2);
    Status = field("Status", QStringLiteral("Статус:")).first;
    column->addLayout(grid);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TChildForm::CloseWindow));
    connect(DateChangeBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TPropertiesForm::DateChangeBtnClick));
    connect(SaveDateBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TPropertiesForm::SaveDateBtnClick));
    connect(ManagerChangeBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TPropertiesForm::ManagerChangeBtnClick));
    const bool edit = ctx.rights().ACCESS_MANAGER_EDIT;
    DateChangeBtn->setVisible(edit);
    ManagerChangeBtn->setVisible(edit);
    ui::SetDesignedSize(this, {420, 190});
}

// Takes all the values from one read. An order that was not found still gets something in the
// number field: for id 57 it shows 57 itself.
void TPropertiesForm::LoadData(int orderId)
{
    Order_ID = orderId;
    const OrderProperties p = LoadOrderProperties(ctx(), orderId);
    OrderNumber->setText(p.found ? p.number : QString::number(orderId));
    OrderCreateDateTime->setText(CreatedText(p.created));
    Manager->setText(p.manager);
    Manager_ID = p.managerId;
    Status->setText(p.archived ? QStringLiteral("Архивный (скрытый)") : QStringLiteral("Активный"));
}

// Changes the state of the controls only; nothing is written before SaveDateBtnClick.
void TPropertiesForm::DateChangeBtnClick()
{
    DateChangeBtn->hide();
    SaveDateBtn->show();
    OrderCreateDateTime->setReadOnly(false);
    OrderCreateDateTime->setFocus();
}

// Ends the edit begun by DateChangeBtnClick. On a refusal the early return keeps the field
// writable and the save link visible, so the typed text can be corrected and saved again.
void TPropertiesForm::SaveDateBtnClick()
{
    ctx().CheckConnection();
    if (const auto refusal = ChangeOrderCreated(ctx(), Order_ID, OrderCreateDateTime->text())) {
        ctx().messages().ShowInformation(refusal->title, refusal->text);
        return;
    }
    DateChangeBtn->show();
    SaveDateBtn->hide();
    OrderCreateDateTime->setReadOnly(true);
}

// The order is changed by name, not by id. The field and Manager_ID follow only once the write has
// gone through, so a refusal leaves the old manager on show. With userId 0 the name is updated and
// Manager_ID keeps its former value.
void TPropertiesForm::ManagerChosen(const QString& name, int userId)
{
    ctx().CheckConnection();
    if (const auto refusal = ChangeOrderManager(ctx(), Order_ID, name)) {
        ctx().messages().ShowInformation(refusal->title, refusal->text);
        return;
    }
    Manager->setText(name);
    if (userId > 0)
        Manager_ID = userId;
}

void TPropertiesForm::ManagerChangeBtnClick()
{
    if (!host())
        return;
    ctx().CheckConnection();
    // Disabled while the picker is being opened, and enabled again below whether or not a window
    // came back.
    ManagerChangeBtn->setEnabled(false);
    // Guards the callback against running after this form is destroyed: the pointer is null by
    // then and the choice is dropped.
    QPointer<TPropertiesForm> self(this);
    const QString caption = QStringLiteral("Изменение менеджера заказа — ") + OrderNumber->text();
    // FormClose finds pickers by the prefix "CreatorForm", so the name given here and that prefix
    // have to change together.
    TManagerForm* picker = TManagerForm::OpenOrderCoManager(
        *host(), QStringLiteral("CreatorForm"), Manager_ID, 0, caption, [self](int userId, const QString& name) {
            if (self && userId > 0)
                self->ManagerChosen(name, userId);
        });
    if (picker) {
        picker->setWindowTitle(caption);
        picker->TitleLabel->setText(QStringLiteral("Менеджер:"));
        picker->CancelBtn->setFocus();
    }
    ManagerChangeBtn->setEnabled(true);
}

void TPropertiesForm::FormClose()
{
    // The pickers it opened close with it.
    if (host())
        for (TChildForm* w : host()->ChildWindows())
            if (w->objectName().startsWith(QStringLiteral("CreatorForm")))
                w->CloseWindow();
}

// Escape clicks CancelBtn, so it closes the window along the same path as the mouse. Both handled
// keys return early and do not reach the base class.
void TPropertiesForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("svojstva_zakaza.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CancelBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TPropertiesForm* OpenOrderProperties(TDesktopForm& desktop)
{
    const int id = int(JournalCurrentOrder(desktop));
    if (id <= 0)
        return nullptr;
    // The title carries the order id, while LoadData puts the order's own number in the field, so
    // the two can differ.
    return OpenChildWindow<TPropertiesForm>(
        desktop, {.name = QStringLiteral("PropertiesForm"), .command = desktop.Command(cmd::OrderPropertiesBtn)},
        {.prepare = [id](TPropertiesForm& w) { w.setWindowTitle(QStringLiteral("Свойства заказа — ") + QString::number(id)); },
         .load =
             [id](TPropertiesForm& w) {
                 w.LoadData(id);
                 w.CancelBtn->setFocus();
             }});
}

}  // namespace kv

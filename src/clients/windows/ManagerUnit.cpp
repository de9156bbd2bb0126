/*
 * Lets the user choose one person from a combo box, in one window that serves two modes. The
 * opener's prepare step sets the current value and callback, then calls LoadData or
 * LoadOrderManager, which fills the list and sets m_coManager. OKBtnClick branches on that flag:
 * the client mode writes the choice to the store and then calls m_stored, while the co-manager
 * mode writes nothing and passes the choice to m_chosen. The item data carries the user id, with
 * -1 for "(всем)" and 0 for "(нет)".
 */
#include "clients/windows/ManagerUnit.h"

#include "clients/Clients.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TManagerPicker::TManagerPicker(AppContext& ctx, const QString& caption, const QString& prompt, const QString& helpPage)
    : TChildForm(ctx), m_helpPage(helpPage)
{
    setWindowTitle(caption);
    auto* col = new QVBoxLayout(this);
    TitleLabel = new QLabel(prompt, this);
    col->addWidget(TitleLabel);
    Manager = new QComboBox(this);
    Manager->setObjectName(QStringLiteral("Manager"));
    col->addWidget(Manager);
    col->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // list leaves the focus alone. The focus moves one millisecond later, after the combo box has
    // finished handling the choice; with OKBtn as the timer's context, the call is dropped if the
    // button is destroyed first.
    connect(Manager, &QComboBox::activated, this, ui::Guard([this] {
        QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); }));
    }));
    ui::SetDesignedSize(this, {300, 110});
}

// Escape and F1 are used up here; other keys go on to the base form.
void TManagerPicker::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), m_helpPage);
        return;
    }
    TChildForm::keyPressEvent(e);
}

TManagerForm::TManagerForm(AppContext& ctx)
    : TManagerPicker(ctx, QStringLiteral("Менеджер клиента"), QStringLiteral("Клиент доступен менеджеру:"),
                     QStringLiteral("klienty.html"))
{
}

TManagerForm* TManagerForm::OpenClientManager(TChildWindowHost& host, const QString& baseName, int clientId,
                                              int managerId, const QString& captionSuffix,
                                              std::function<void(int)> stored)
{
    // The prepare step captures by reference and moves the callback out of the parameter, so it
    // has to run before this function returns. Manager_ID must be set before LoadData, which
    // selects by it. The focus starts on "Отмена", so a stray Enter does not store a manager.
    return OpenChildWindow<TManagerForm>(
        host, {.name = baseName, .buttonCaption = QStringLiteral("Менеджер клиента") + captionSuffix},
        {.prepare =
             [&](TManagerForm& w) {
                 w.ID = clientId;
                 w.Manager_ID = managerId;
                 w.m_stored = std::move(stored);
                 w.LoadData();
             },
         .load = [](TManagerForm& w) { w.CancelBtn->setFocus(); }});
}

TManagerForm* TManagerForm::OpenOrderCoManager(TChildWindowHost& host, const QString& baseName, int managerId,
                                               int exceptUserId, const QString& buttonCaption,
                                               std::function<void(int, const QString&)> chosen)
{
    // Manager_ID and ExceptUser_ID are both read while the list is filled, so they are set before
    // LoadOrderManager.
    return OpenChildWindow<TManagerForm>(host, {.name = baseName, .buttonCaption = buttonCaption},
                                         {.prepare =
                                              [&](TManagerForm& w) {
                                                  w.Manager_ID = managerId;
                                                  w.ExceptUser_ID = exceptUserId;
                                                  w.m_chosen = std::move(chosen);
                                                  w.LoadOrderManager();
                                              },
                                          .load = [](TManagerForm& w) { w.CancelBtn->setFocus(); }});
}

void TManagerForm::LoadData()
{
    m_coManager = false;
    // A combo box selects its first item by itself when it is filled from empty, which here would
    // be "(всем)". The explicit index at the end is therefore needed even when nothing should be
    // selected.
    Manager->clear();
    Manager->addItem(QStringLiteral("(всем)"), -1);
    for (const UserItem& u : ClientStore(ctx()).ActiveUsers())
        Manager->addItem(u.Name, u.ID);
    // 0 (none) selects nothing, as does a user who is no longer active.
    Manager->setCurrentIndex(Manager_ID == 0 ? -1 : Manager->findData(Manager_ID));
}

// Replaces the client texts set by the constructor, then fills the list without ExceptUser_ID.
void TManagerForm::LoadOrderManager()
{
    m_coManager = true;
    setWindowTitle(QStringLiteral("Со-менеджер заказа"));
    TitleLabel->setText(QStringLiteral("Со-менеджер:"));
    OKBtn->setText(QStringLiteral("Готово"));
    Manager->clear();
    Manager->addItem(QStringLiteral("(нет)"), 0);
    for (const UserItem& u : ClientStore(ctx()).ActiveUsers())
        if (u.ID != ExceptUser_ID)
            Manager->addItem(u.Name, u.ID);
    // Row 0 is "(нет)" and is also the fallback: a user at row 2 gives 2, while one who is
    // inactive or excluded gives -1 from findData and so ends at 0.
    const int at = Manager->findData(Manager_ID);
    Manager->setCurrentIndex(at > 0 ? at : 0);
}

void TManagerForm::OKBtnClick()
{
    // This tests the row and not the item data: without a selection the button does nothing and
    // the window stays open, whereas "(всем)" is a real row whose data is -1.
    if (Manager->currentIndex() < 0)
        return;
    const int chosen = Manager->currentData().toInt();
    if (m_coManager) {
        if (m_chosen)
            m_chosen(chosen, chosen > 0 ? Manager->currentText() : QStringLiteral("—"));
        CloseWindow();
        return;
    }
    const Refusal refused = ClientStore(ctx()).SetManager(ID, chosen);
    // A refusal leaves the window open for another choice, and m_stored is not called.
    if (refused) {
        ShowInformation(refused.title, refused.html);
        return;
    }
    if (m_stored)
        m_stored(chosen);
    CloseWindow();
}

}  // namespace kv

#include "crm/windows/PerformerUnit.h"

#include "clients/Clients.h"
#include "crm/Crm.h"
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

TPerformerForm::TPerformerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Менеджер"));
    auto* col = new QVBoxLayout(this);
    TitleLabel = new QLabel(QStringLiteral("Ответственный менеджер:"), this);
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
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(Manager, &QComboBox::activated, this, [this] {
        QTimer::singleShot(1, OKBtn, [this] { OKBtn->setFocus(); });
    });
    ui::SetDesignedSize(this, {300, 110});
}

TPerformerForm* TPerformerForm::Open(TChildWindowHost& host, int contactId, int managerId, const QString& name)
{
    return OpenChildWindow<TPerformerForm>(
        host, {.name = QStringLiteral("PerformerForm"), .buttonCaption = QStringLiteral("Менеджер: ") + name},
        {.prepare =
             [&](TPerformerForm& w) {
                 w.ID = contactId;
                 w.Manager_ID = managerId;
                 w.LoadData();
             },
         .load = [](TPerformerForm& w) { w.CancelBtn->setFocus(); }});
}

void TPerformerForm::LoadData()
{
    Manager->clear();
    Manager->addItem(QStringLiteral("(не задан)"), 0);
    for (const UserItem& u : ClientStore(ctx()).ActiveUsers())
        Manager->addItem(u.Name, u.ID);
    // A manager who is no longer active selects nothing.
    Manager->setCurrentIndex(Manager_ID > 0 ? Manager->findData(Manager_ID) : 0);
}

void TPerformerForm::OKBtnClick()
{
    if (Manager->currentIndex() < 0)
        return;
    const int chosen = Manager->currentData().toInt();
    if (const Refusal refused = CrmStore(ctx()).SetContactManager(ID, chosen)) {
        ShowInformation(refused.title, refused.html);
        return;
    }
    CloseWindow();
}

void TPerformerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("crm___upravlenie_vzaimootnosheniyami_s_klientami.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

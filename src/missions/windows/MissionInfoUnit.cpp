#include "missions/windows/MissionInfoUnit.h"

#include "missions/Missions.h"
#include "missions/windows/MissionsCommands.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QLabel* value(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QPushButton* closeButton(QWidget* w, QVBoxLayout* root)
{
    auto* b = new QPushButton(QStringLiteral("Закрыть"), w);
    b->setObjectName(QStringLiteral("CloseBtn"));
    b->setShortcut(Qt::Key_Escape);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    root->addLayout(row);
    return b;
}

QString moment(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss")) : QStringLiteral("—");
}

}  // namespace

TMissionInfoForm::TMissionInfoForm(AppContext& ctx) : TChildForm(ctx)
{
    MissionsHelpOnF1(*this);
    setWindowTitle(QStringLiteral("Свойства поручения"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ID = value(this, "ID");
    MissionTitle = value(this, "MissionTitle");
    Created = value(this, "Created");
    AcceptLabel = new QLabel(QStringLiteral("Принято к исполнению:"), this);
    AcceptLabel->setObjectName(QStringLiteral("AcceptLabel"));
    Accept = value(this, "Accept");
    Finish = value(this, "Finish");
    Shelve = value(this, "Shelve");
    Status = value(this, "Status");
    form->addRow(QStringLiteral("Номер поручения:"), ID);
    form->addRow(QStringLiteral("Заголовок:"), MissionTitle);
    form->addRow(QStringLiteral("Поручено:"), Created);
    form->addRow(AcceptLabel, Accept);
    form->addRow(QStringLiteral("Завершено выполнение:"), Finish);
    form->addRow(QStringLiteral("Отправлено в архив:"), Shelve);
    form->addRow(QStringLiteral("Статус:"), Status);
    root->addLayout(form);
    root->addStretch();
    CloseBtn = closeButton(this, root);
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {420, 260});
}

TMissionInfoForm* TMissionInfoForm::Open(TChildWindowHost& host, int missionId)
{
    return OpenChildWindow<TMissionInfoForm>(
        host, {.name = QStringLiteral("MissionInfoForm"), .buttonCaption = QStringLiteral("Свойства поручения")},
        {.prepare = [missionId](TMissionInfoForm& w) { w.Mission_ID = QString::number(missionId); },
         .load = [](TMissionInfoForm& w) {
             w.LoadData();
             w.CloseBtn->setFocus();
         }});
}

void TMissionInfoForm::LoadData()
{
    MissionStore store(ctx());
    Mission m;
    if (Refusal r = store.Load(Mission_ID.toInt(), &m)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    ID->setText(Mission_ID);
    MissionTitle->setText(m.title);
    Status->setText(mission::StatusCaption(m.status, m.creatorId == store.userId()));
    Created->setText(moment(m.created));
    if (m.discarded.isValid()) {
        AcceptLabel->setText(QStringLiteral("Отклонено:"));
        Accept->setText(moment(m.discarded));
    } else {
        AcceptLabel->setText(QStringLiteral("Принято к исполнению:"));
        Accept->setText(moment(m.accepted));
    }
    Finish->setText(moment(m.finished));
    Shelve->setText(moment(m.shelved));
    SaveToLog(ctx().db(), ctx().session(), QStringLiteral("Просмотр свойств поручения № ") + Mission_ID);
}

TUserInfoForm::TUserInfoForm(AppContext& ctx) : TChildForm(ctx)
{
    MissionsHelpOnF1(*this);
    setWindowTitle(QStringLiteral("Информация о пользователе"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Username = value(this, "Username");
    Deprartment = value(this, "Deprartment");
    Status = value(this, "Status");
    form->addRow(QStringLiteral("ФИО пользователя:"), Username);
    form->addRow(QStringLiteral("Отдел:"), Deprartment);
    form->addRow(QStringLiteral("Статус:"), Status);
    root->addLayout(form);
    root->addStretch();
    CloseBtn = closeButton(this, root);
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {380, 160});
}

TUserInfoForm* TUserInfoForm::Open(TChildWindowHost& host, int userId)
{
    return OpenChildWindow<TUserInfoForm>(
        host, {.name = QStringLiteral("UserInfoForm"), .buttonCaption = QStringLiteral("Информация о пользователе")},
        {.load = [userId](TUserInfoForm& w) {
            w.LoadData(userId);
            w.CloseBtn->setFocus();
        }});
}

void TUserInfoForm::LoadData(int userId)
{
    const UserCardData u = MissionStore(ctx()).UserCard(userId);
    Username->setText(u.name);
    Deprartment->setText(u.department);
    Status->setText(u.profile);
}

}  // namespace kv

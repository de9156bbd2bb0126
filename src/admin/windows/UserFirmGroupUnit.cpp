#include "admin/windows/UserFirmGroupUnit.h"

#include "admin/FirmGroups.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TUserFirmGroupForm::TUserFirmGroupForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фирмы"));
    auto* col = new QVBoxLayout(this);
    FirmList = new QListWidget(this);
    FirmList->setObjectName(QStringLiteral("FirmList"));
    col->addWidget(FirmList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Готово"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SubWindow() ? SubWindow()->close() : close(); });
    ui::SetDesignedSize(this, {320, 360});
}

void TUserFirmGroupForm::LoadData()
{
    ctx().CheckConnection();
    const QList<int> ticked = FirmIdList(CurGroupData);
    FirmList->clear();
    for (const FirmItem& f : ActiveFirms(ctx().db())) {
        auto* item = new QListWidgetItem(f.Firm, FirmList);
        item->setData(Qt::UserRole, f.ID);
        const bool own = f.Firm == CurFirm;
        if (own) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        item->setCheckState(own || ticked.contains(f.ID) ? Qt::Checked : Qt::Unchecked);
    }
}

void TUserFirmGroupForm::OKBtnClick()
{
    QStringList ids;
    for (int i = 0; i < FirmList->count(); ++i)
        if (FirmList->item(i)->checkState() == Qt::Checked)
            ids << QString::number(FirmList->item(i)->data(Qt::UserRole).toInt());
    CurGroupData = ids.join(u',');
    if (OnDone)
        OnDone(CurGroupData);
    SubWindow() ? SubWindow()->close() : close();
}

void TUserFirmGroupForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        SubWindow() ? SubWindow()->close() : close();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

/*
 * Ties buttons of the desktop to the missions forms and gives a form its F1 help.
 * MissionByOrderBtnClick reads the current order, opens a new mission card and fills in the title
 * and the addressee; the other two functions only connect handlers.
 */
#include "missions/windows/MissionsCommands.h"

#include "journal/windows/JournalCommands.h"
#include "missions/windows/MissionEditUnit.h"
#include "missions/windows/MissionJournalUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"

#include <QLineEdit>
#include <QShortcut>
#include <QPlainTextEdit>

namespace kv {

void MissionByOrderBtnClick(TDesktopForm& d)
{
    AppContext& ctx = d.ctx();
    ctx.CheckConnection();
    const qint64 order = JournalCurrentOrder(d);
    if (order == 0)
        return;
    // The left join keeps the order in the result even when its creator has no user row; the name
    // then comes from a null column.
    db::Query q(ctx.db());
    q.add(QStringLiteral("select OrderNum, ФИО, Creator_ID from Заказы left join Пользователи on Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), order).open();
    if (q.eof())
        return;
    const QString number = q.str(QStringLiteral("OrderNum")).trimmed();
    // An order with an empty OrderNum is named by its ID: order 57 gives a title ending in 57.
    const QString title = QStringLiteral("Поручение по заказу № ") + (number.isEmpty() ? QString::number(order) : number);
    const QString worker = q.str(QStringLiteral("ФИО"));
    const int workerId = q.integer(QStringLiteral("Creator_ID"));
    TMissionEditForm* w = TMissionEditForm::OpenNew(d.Host(), nullptr, QStringLiteral("OrderMissionEditForm"));
    if (!w)
        return;
    w->MissionTitle->setText(title);
    w->Worker->setText(worker);
    w->WorkerTag = workerId;
    w->MissionDescription->setFocus();
}

void BindMissionsCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::MissionBtn, [d] { TMissionForm::Open(d->Host(), d->Command(cmd::MissionBtn)); });
    desktop.PageCommand(cmd::TOrdersListForm::MissionByOrderBtn, QStringLiteral("Поручение по заказу"));
    desktop.BindCommand(cmd::TOrdersListForm::MissionByOrderBtn, [d] { MissionByOrderBtnClick(*d); });
}

void MissionsHelpOnF1(TChildForm& window)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    // The key works while the focus is in this window or its children, so several open windows can
    // each have their own F1.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, &window,
                     ui::Guard([&window] { OpenHelpPage(window.ctx(), QStringLiteral("porucheniya.html")); }));
}

}  // namespace kv

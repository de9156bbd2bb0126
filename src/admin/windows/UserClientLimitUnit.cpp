/*
 * Fills the check-list with the candidate clients and ticks those in CurClientLimitData, which
 * must be set before LoadData; a text that does not parse ticks none.
 */
#include "admin/windows/UserClientLimitUnit.h"

#include "journal/DataScope.h"
#include "shell/AppContext.h"

#include <QListWidget>

namespace kv {

TUserClientLimitForm::TUserClientLimitForm(AppContext& ctx)
    : TCheckListForm(ctx, QStringLiteral("Список клиентов"), QStringLiteral("Укажите клиентов:"))
{
    ClientGrid = List;
    ClientGrid->setObjectName(QStringLiteral("ClientGrid"));
}

void TUserClientLimitForm::LoadData()
{
    Fill(ClientCandidates(ctx()), ParseIdList(CurClientLimitData).value_or(QList<qlonglong>()), 0);
}

}  // namespace kv

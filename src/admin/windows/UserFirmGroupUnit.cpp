/*
 * Fills the check-list with the active firms and ticks those whose IDs stand in CurGroupData.
 * CurFirm and CurGroupData are read by LoadData, so they are set before it; Result writes the
 * ticked IDs back into CurGroupData.
 */
#include "admin/windows/UserFirmGroupUnit.h"

#include "admin/FirmGroups.h"
#include "journal/DataScope.h"
#include "shell/AppContext.h"

#include <QListWidget>

namespace kv {

TUserFirmGroupForm::TUserFirmGroupForm(AppContext& ctx)
    : TCheckListForm(ctx, QStringLiteral("Список фирм"), QStringLiteral("Укажите фирмы:"))
{
    FirmList = List;
    FirmList->setObjectName(QStringLiteral("FirmGrid"));
}

void TUserFirmGroupForm::LoadData()
{
    ctx().CheckConnection();
    QList<Candidate> firms;
    int fixed = 0;
    for (const FirmItem& f : ActiveFirms(ctx().db())) {
        firms.append({f.ID, f.Firm, 0});
        if (!CurFirm.isEmpty() && f.Firm == CurFirm)
            fixed = f.ID;
    }
    // A list that doesn't parse counts as empty.
    Fill(firms, ParseIdList(CurGroupData).value_or(QList<qlonglong>()), fixed);
}

QString TUserFirmGroupForm::Result() const
{
    const_cast<TUserFirmGroupForm*>(this)->CurGroupData = TickedList(Rows());
    return CurGroupData;
}

}  // namespace kv

// Look-up lists that the main window keeps for every window of the run:
// read once, rebuilt when their source changes.
#pragma once

#include "shell/AutoCompleteLists.h"
#include "shell/BusinessDays.h"
#include "shell/PayTypes.h"
#include "shell/ProfitRules.h"

#include <QStringList>

namespace kv {

struct ReferenceCaches {
    // The payment types in list order (their names may be renamed by the
    // administrator).
    QStringList PAY_TYPE = PayTypeNames();
    // Working days to pay when a counterparty has no term of its own.
    int DayForPay = 3;
    StopDays StopDaysList = StopDays::Standard();
    // The five auto-complete lists.
    AutoCompleteLists ItemsBase;
    // The profit corrections of the calculation formulas.
    ProfitRules ProfitRule;
    // The settings of the price books, as the settings pages give them: the
    // short name of the currency written after amounts, the names of the two
    // extra tariff units (lower case), and whether the second one is the
    // tonne-kilometre.
    QString Currency;
    QString CurFirstTarif = QStringLiteral("т");
    QString CurSecondTarif = QStringLiteral("м3");
    bool UseTKM = false;
};

}  // namespace kv

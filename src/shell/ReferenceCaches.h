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
};

}  // namespace kv

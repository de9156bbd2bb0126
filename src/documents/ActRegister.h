// "Акт-реестр": the act of services rendered to one client in which every
// order is a row (its end, the route, the vehicle, the driver, the hours
// and the hour price, the mileage and the kilometre price, the sum less the
// expenses, the expenses, the sum), with the contractual preamble, the
// totals with the VAT, the amount in words and the signatures, from the
// blank Бланки/АктРеестр.xlsx (the firm's own first). Always shown; only the
// audit line is stored.
#pragma once

#include "platform/db/Money.h"
#include "platform/office/BlankSet.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

namespace actregister {
inline constexpr office::Cell Title{1, 1};
inline constexpr office::Cell City{3, 1};
inline constexpr office::Cell Date{3, 13};
inline constexpr office::Cell Preamble{5, 1};
inline constexpr int OrderRow = 12;  // then the total, the VAT and the total again
inline constexpr int WordsRow = 17;
inline constexpr office::Cell ExecutorSign{19, 1};
inline constexpr office::Cell CustomerSign{19, 7};
inline constexpr int Columns = 13;
}  // namespace actregister

office::BlankSource ActRegisterBlankSource();

struct ActRegisterRequest {
    QList<int> orders;      // the orders of the chosen documents
    int firmId = 0;
    int clientId = 0;
    QString docTitle;       // "12 от 05.03.2023" of one act; "" the period
    QDateTime begin, end;   // the first and the last start of the orders; end is the act's date
    int rate = 20;          // the VAT rate of the first document
    int rule = 0;           // NdsInside, NdsApart, NdsOnTop
    bool withoutNds = false;
};

struct ActRegisterTotals {
    Money total;
    Money vat;
};

// The filled blank; throws DocumentError (no order, no blank).
office::Workbook BuildActRegister(AppContext& ctx, const ActRegisterRequest& request, ActRegisterTotals* totals = nullptr);
// Builds it, shows it and writes the audit line; the file shown.
QString ActRegister(AppContext& ctx, const ActRegisterRequest& request);

}  // namespace kv

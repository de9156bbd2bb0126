// What goes into which cell of the act blank "Акт": the title, the
// executor, the customer and the basis, the line rows (the template row
// repeated once per line, each sized to its text), the totals, the summary
// and the words, and the names and signatories of both sides.
#pragma once

#include "documents/PDUnit.h"

namespace kv {

namespace office {
class Sheet;
}

// A bank account as a party's line shows it.
struct BankDetails {
    QString account, bank, bik, corAccount;
};

// ", р/с ... , в банке ..., БИК ..., к/с ..."; "" without an account.
QString BankDetailsText(const BankDetails& bank);

// The two sides of an act.
struct ActParties {
    QString executorLine;  // the firm with its requisites
    QString customerLine;  // the payer with its requisites
    QString executorName;  // the firm's full name
    QString customerName;  // the payer's full name
    QString executorSign;  // the short names of the signatories
    QString customerSign;
};

// Fills the first sheet of an act blank. textWidthPx is the width of the
// text column for the line heights (11 points a wrapped line, plus 1).
void FillActSheet(office::Sheet& sheet, const ActParties& parties, const PaymentDocument& doc, int textWidthPx);

}  // namespace kv

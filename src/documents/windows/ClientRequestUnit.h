// The client's order request run of the journal: "Заявка Клиента" shows,
// "Заявка Клт @" mails and "Печатать" prints the request of every order
// chosen.
#pragma once

#include "documents/windows/PrintConfirmUnit.h"

namespace kv {

class TDesktopForm;

// The client's request of every order chosen in the journal, in the
// journal's order: the security check, the number dialog under number
// control, the document, the number stored (refused when another order
// got it meanwhile), the archive copy, then shown, mailed (as PDF, the
// Word file when no PDF can be made) or printed. Signed takes the
// "_печать" blanks first. A
// refusal, a cancelled dialog or a failure ends the run with a message;
// what was issued before stays issued.
void CLT_OrderPrintFormBtnClick(TDesktopForm& desktop, RequestOutput output, bool signedBlank);
// The same for the orders given.
void CLT_OrderPrintFormBtnClick(TDesktopForm& desktop, RequestOutput output, bool signedBlank, const QList<qint64>& orders);

// Binds "Заявка Клиента" and "Заявка Клт @".
void BindClientRequestCommands(TDesktopForm& desktop);

}  // namespace kv

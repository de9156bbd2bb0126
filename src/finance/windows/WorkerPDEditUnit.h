// The card of one document received from a performer (opened from the
// performer journal's "Редактировать"): number, postfix, date, the delivery
// marks and, for an invoice, the paid sum with its date and payment order
// and the invoice's part payments ("Частичная оплата"). "Сохранить" books the
// paid sum over the invoice's orders through the payment booking.
#pragma once

#include "finance/windows/PDEditUnit.h"

namespace kv {

class TWorkerPDEditForm : public TPDEditForm {
    Q_OBJECT

public:
    explicit TWorkerPDEditForm(AppContext& ctx);
    // "WorkerPDEditForm" ("SelectWorkerPDEditForm" from the invoice picker);
    // nothing when the document is gone or without the right to edit
    // performer documents.
    static TWorkerPDEditForm* Open(TChildWindowHost& host, int id, QWidget* owner, bool fromJournal = true);
};

}  // namespace kv

// The payment documents the order window starts ("Счет от фирмы",
// "Счет по расходу", a stage's "ПД от Исп") and the payment calendar. The document windows set them
// on the window host when the program binds its commands; while one is
// unset, the order window hides its button.
#pragma once

#include <functional>

class QWidget;

namespace kv {

class TChildWindowHost;

struct OrderDocumentOpeners {
    // The documents between the order's two own firms for its sum to the
    // performing firm.
    std::function<void(int order)> firmDocuments;
    // The documents of one stored expense line (Расходные.ID) of the order.
    std::function<void(int order, int expenseLine)> expenseDocuments;
    // The performer's documents of one stage (Привлечены.ID); owner is the
    // order window, whose stages are reloaded after the issue.
    std::function<void(int stage, QWidget* owner)> stageDocuments;
    // The journal of the performer's documents of one stage ("Журнал ПД от
    // Исп" of the stages page).
    std::function<void(int stage)> stageJournal;
    // The performer invoices to pay of the orders the journal lists ("Открыть
    // счета к оплате" of the payment calendar, hidden while unset).
    std::function<void()> invoicesToPay;
};

void SetOrderDocumentOpeners(TChildWindowHost& host, OrderDocumentOpeners openers);
// The host's openers; all empty when none were set (or without a host).
OrderDocumentOpeners FindOrderDocumentOpeners(TChildWindowHost* host);

}  // namespace kv

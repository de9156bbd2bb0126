// The client payment documents of one order: those linked to it (its
// invoice, VAT invoice, act and transfer document) and those issued for it
// alone; and a stored one rebuilt to be seen again.
#pragma once

#include "documents/PDUnit.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kv {

class AppContext;

struct OrderPayDocRow {
    int id = 0;
    int kind = 1;          // 1 invoice, 2 VAT invoice, 3 act, 4 transfer document
    QString kindName;      // "Счет", "Счет-фактура", "Акт", "УПД"
    int number = 0;
    QString postfix;
    QDate date;
    Money sum, paid;
    bool direct = false;   // issued for the order alone (ByOrderID)
};

// The documents of the order, each once, by kind and ID.
QList<OrderPayDocRow> OrderPaymentDocuments(AppContext& ctx, int orderId);

// The caption of the order's document list: the order's own number when
// "Произвольные номера" is on and it has one, else its ID.
QString OrderPayDocsCaption(AppContext& ctx, int orderId);

// Rebuilds a stored document linked to orders, or a document of a firm for
// one order or expense, with the values it was issued with, and puts it out
// (shown). Failures as DocumentError.
// With printCopies above 0 it goes to the printer that many times instead.
IssuedDocument RebuildClientDocument(AppContext& ctx, int documentId, int printCopies = 0);

// How a rebuilt document goes out: shown (on the plain or the signed blank),
// printed (the copies of each kind: invoice, VAT invoice, act, transfer
// document; 0 prints none of that kind) or saved for sending (the file in
// IssuedDocument::file).
struct RebuildOutput {
    bool signedBlank = false;
    bool print = false;
    std::array<int, 4> copies{{1, 1, 1, 1}};
    bool send = false;
};
IssuedDocument RebuildClientDocument(AppContext& ctx, int documentId, const RebuildOutput& out);

// The sum of a stored document linked to orders as its orders and its
// stored VAT, rule, detail and tariff mode give it now (after its orders or
// its VAT changed); none for a document of a firm for one amount or one
// whose orders are gone. Failures as DocumentError.
std::optional<Money> RecountClientDocument(AppContext& ctx, int documentId);
// The lines and money of a stored client document of orders as its printed
// form shows them now; details, when given, in place of the document's own
// detail. None as RecountClientDocument.
std::optional<PaymentDocument> ClientDocumentMoney(AppContext& ctx, int documentId, std::optional<bool> details = {});

// The performer documents of one order: those linked to it (its performer
// invoice, VAT invoice, act and transfer document) and those of its
// subcontracted vehicles, each once.
QList<OrderPayDocRow> WorkerOrderPaymentDocuments(AppContext& ctx, int orderId);
// The performer documents of one subcontracted stage (Привлечены.ID).
QList<OrderPayDocRow> StageWorkerPaymentDocuments(AppContext& ctx, int stageId);
// The performer invoices of the orders, to be paid: the orders' own
// performer invoices and the invoices of their subcontracted vehicles.
QList<OrderPayDocRow> WorkerInvoicesToPay(AppContext& ctx, const QList<int>& orders);
// "Платежные документы от исполнителя по заказу — N".
QString WorkerOrderPayDocsCaption(AppContext& ctx, int orderId);
// Rebuilds a stored performer document with the values it was issued with,
// and puts it out (shown). Failures as DocumentError.
IssuedDocument RebuildWorkerDocument(AppContext& ctx, int documentId);
// The same, shown, printed or saved for sending as out says.
IssuedDocument RebuildWorkerDocument(AppContext& ctx, int documentId, const RebuildOutput& out);

}  // namespace kv

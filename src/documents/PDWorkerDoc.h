// The payment documents a performer gives one of the own firms: over the
// performer's orders of a period (or of a list), or for one subcontracted
// vehicle row of an order. The performer is the seller, the firm the buyer;
// the blanks, the money routine and the sheets are those of the client
// documents.
//
// The engine's fields set by the caller (TPDForm): Worker_ID, PayFace_ID
// (another performer whose requisites stand for the seller), Firm_ID,
// Bank_ID, PayerBank_ID (the performer's account), ContractType, the VAT
// fields, OnlyCashless, OnlyUnpaid, SetPaymentLimit(+UserDate),
// SetClientPayment (the invoice pays the performer), BeginDate..EndDate,
// AddCond, NewDoc, the output switches and the copies; Sub_ID for a row.
//
// Issuing is two steps so that a package of kinds is one transaction:
//
//   db::Transaction tx(db, db::Isolation::ReadCommitted);
//   LockWorkerNumbering(db, worker);
//   auto a = PrepareWorkerDocument(pd, WorkerDocumentSource::Orders, 1, 12, "", date);
//   auto b = PrepareWorkerDocument(pd, WorkerDocumentSource::Orders, 3, 12, "", date);
//   tx.commit();
//   PutOutWorkerDocument(pd, a); PutOutWorkerDocument(pd, b);
//
// WRK_DOC and SUB_DOC do both for one document.
#pragma once

#include "documents/PDUnit.h"

#include <memory>

namespace kv {

namespace db {
class Database;
}

enum class WorkerDocumentSource {
    Orders,         // the performer's orders
    Subcontracted,  // one row of Привлечены (TPDForm::Sub_ID)
};

// A document built (and, when issuing, stored in the caller's transaction),
// not yet shown, printed or saved.
struct PreparedWorkerDocument {
    IssuedDocument result;
    std::shared_ptr<office::Workbook> book;
};

// Builds one document of the kind (1 invoice, 2 VAT invoice, 3 act, 4
// transfer document). DocNum 0 with a postfix is a letter designation. With
// NewDoc it must run inside a transaction of the caller (after
// LockWorkerNumbering): the number must be free for the performer, the
// firm, the kind, the year of DocDate and the postfix; the row is stored and
// the orders (the row) marked. Nothing qualifying: result.issued false and
// nothing stored. Throws DocumentError.
PreparedWorkerDocument PrepareWorkerDocument(TPDForm& pd, WorkerDocumentSource source, int DocType, int DocNum,
                                             const QString& Postfix, const QDate& DocDate);
// Prints, saves for sending, drops or shows a prepared document by the
// output switches; a failure goes to result.outputError.
void PutOutWorkerDocument(TPDForm& pd, PreparedWorkerDocument& doc);

// One document in its own transaction, then put out.
IssuedDocument WRK_DOC(TPDForm& pd, int DocType, int DocNum, const QString& Postfix, const QDate& DocDate);
IssuedDocument SUB_DOC(TPDForm& pd, int DocType, int DocNum, const QString& Postfix, const QDate& DocDate);

// The performer's numbering of a kind in a year (over all firms): the
// largest number plus one, 1 when there is none; the postfix of its last
// document of the kind in the year.
int NextWorkerDocNumber(db::Database& db, int kind, int worker, int year);
QString LastWorkerPostfix(db::Database& db, int kind, int worker, int year);
// Whether the performer already gave the firm a document of the kind with
// that number and postfix in the year.
bool WorkerDocNumberTaken(db::Database& db, int kind, int worker, int firm, int year, int number,
                          const QString& postfix);
// Holds the performer's numbering until the transaction ends (the server
// locks the performer's row; the file database's transaction holds the file).
void LockWorkerNumbering(db::Database& db, int worker);

// The column of Заказы and Привлечены that links a performer document of
// the kind.
QString WorkerLinkColumn(int kind);
// The blank, sheet title, file prefix and log text of a performer document
// kind.
DocumentKindNames WorkerDocumentNames(int kind);

}  // namespace kv

// "Изменение данных в платежных документах": the payer, our account, the
// counterparty's account, the detail and tariff flags and the VAT rate of
// one or several client (or performer) documents, and the orders of a single
// document. Everything the window changes is written by Save in one
// transaction ("Отмена" leaves the documents as they were); the sums of the
// documents follow what changed.
#pragma once

#include "documents/OwnerBanks.h"
#include "finance/PaymentBooking.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace db {
class Query;
}

// The first chosen document, as the window is preset from it.
struct PDRequisitesData {
    int id = 0;
    int kind = 1;
    int firmId = 0;
    int counterparty = 0;  // the document's own client (performer)
    int payer = 0;         // Плательщик_ID: 0 the document's own
    bool details = false, tarif = false;
    int tax = -1;          // -1 without VAT
    int bankId = 0;        // our account, 0 the firm's own
    int payerBankId = 0;   // the counterparty's account, 0 its own
    bool direct = false;   // issued for one order or amount: no orders to change
};

struct PDRequisitesParty {
    int id = 0;
    QString name;
};

struct PDOrderRow {
    int id = 0;
    QString number;  // OrderNum, else the ID
    QDate date;      // НачалоЗаказа
    Money sum;       // the side's sum of the order
};

struct PDRequisitesChange {
    QList<int> ids;             // the chosen documents
    int payer = 0;              // the party chosen (0 or a document's own: its own)
    bool details = false, tarif = false;  // client documents
    int tax = -1;               // -1 without VAT, else 0..99
    int bankId = 0;
    int payerBankId = 0;
    // One document only: the orders added and taken out.
    QList<int> addOrders, removeOrders;
};

class PDRequisites {
public:
    // Client (Платежи, mode 1) or Worker (ИспПлатежи, mode 2) documents.
    PDRequisites(AppContext& ctx, BookSide side);

    BookSide side() const { return m_side; }
    PDRequisitesData Load(int firstId);
    // The active clients within the user's scope (or the active performers),
    // by name.
    QList<PDRequisitesParty> Parties();
    OwnerBanks PartyBanks(int party);
    OwnerBanks FirmBanks(int firmId);
    // The number of the party's account (0 its own card's); "—" when empty.
    QString AccountNumber(int party, int bankId);
    // The orders of a document, by ID.
    QList<PDOrderRow> Orders(const PDRequisitesData& d);
    // The orders of the counterparty and the firm with a sum that are in no
    // document of the kind, by ID (the order picker).
    QList<PDOrderRow> FreeOrders(const PDRequisitesData& d);
    PDOrderRow OrderRow(int orderId);

    // "Сохранить": checks the right, the rate, the accounts (of the firm and
    // the party) and the orders (of the document's counterparty and firm,
    // in no other document; never none left), then writes every chosen
    // document with one audit row each and counts each one's sum again.
    // Refusals come as BookingError, nothing written.
    void Save(const PDRequisitesChange& c);

private:
    QString table() const;
    QString link(int kind) const;
    QList<PDOrderRow> readOrders(db::Query& q);

    AppContext& m_ctx;
    BookSide m_side;
};

}  // namespace kv

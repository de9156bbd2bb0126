// The act of reconciliation of mutual settlements ("акт сверки") between one
// of the own firms and a client or a performer over a period, from the blank
// Бланки/АктСверки.xlsx (the signed АктСверки_печать first when asked, a
// firm's own folder first).
//
// The act is a ledger: every invoice (or order) of the counterparty with the
// firm gives a sale, dated by the document the mode counts, and its payments
// (its part payments, or its paid sum on its payment day). The lines of the
// act are the ledger's entries of the period; the opening balance is the sum
// of the entries before it less the advance stored on the card, so the
// closing balance of one period is the opening balance of the next.
//
// Modes: 1 invoices ("только по счетам"), 2 all orders ("по всем
// заказам"), 3 invoices sold by their orders' acts ("по актам — оплата
// счетов"), 4 orders sold by their acts ("по актам — оплата заказов").
// Orders in the trash never count.
#pragma once

#include "platform/db/Money.h"
#include "platform/office/BlankSet.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// The cells of the blank, as rows and columns before any line row is
// inserted. Our half: date, text, debit, credit in columns 2, 3, 5, 7; the
// counterparty's half in columns 10, 11, 13, 15.
namespace reconact {
inline constexpr office::Cell Title{3, 2};
inline constexpr office::Cell Preamble{5, 2};
inline constexpr office::Cell OurSide{7, 2};
inline constexpr office::Cell TheirSide{7, 10};
inline constexpr int OpeningRow = 9;
inline constexpr int LineRow = 10;
inline constexpr int TotalRow = 11;
inline constexpr int ClosingRow = 12;
inline constexpr office::Cell OurCaption{14, 2};
inline constexpr office::Cell TheirCaption{14, 9};
inline constexpr office::Cell Statement{15, 2};
inline constexpr office::Cell TheirStatement{15, 10};
inline constexpr office::Cell OurSign{17, 2};
inline constexpr office::Cell TheirSign{17, 9};
inline constexpr office::Cell OurName{21, 4};
inline constexpr office::Cell TheirName{21, 12};
inline constexpr int ColDate = 2, ColText = 3, ColLeft = 5, ColRight = 7;
inline constexpr int ColTheirDate = 10, ColTheirText = 11, ColTheirLeft = 13, ColTheirRight = 15;
inline constexpr int Columns = 15;
}  // namespace reconact

office::BlankSource ReconciliationActBlankSource();

enum class ActParty { Client, Worker };

struct ActRequest {
    ActParty party = ActParty::Client;
    int firmId = 0;
    int counterpartyId = 0;    // Клиенты.ID or Исполнители.ID
    QDate begin, end;          // both days whole
    int mode = 1;              // 1..4 above
    bool showInbalance = false;   // "Учитывать сальдо": opening and closing balances
    bool contragentData = true;   // "Данные контрагента": the counterparty's half
    bool signedBlank = false;     // the blank with stamp and signature
};

struct ActLine {
    QDate date;
    QString text;
    Money debit;    // a sale: what the client came to owe, what the performer charged
    Money credit;   // a payment: by the client, to the performer
};

// What the act states. Balances are debit less credit: above zero the
// client owes the firm, or the firm owes the performer.
struct ActFigures {
    QString name;       // the counterparty's full name
    QString signer;     // its signatory
    QString contract;   // "по договору № 7 от 01.02.2023"; "" none
    QList<ActLine> lines;  // the period's entries by day, in the order found within a day
    Money opening;      // before the period, the stored advance taken off
    Money debitTotal, creditTotal;  // of the lines
    Money closing() const { return opening + debitTotal - creditTotal; }
};

// An active performer of the act's list: ID, name and INN/KPP.
struct ActCounterparty {
    int id = 0;
    QString name;
    QString innKpp;
};
// The active performers by name (the list is not limited by the user's
// client scope).
QList<ActCounterparty> ActPerformers(AppContext& ctx);

// "2023 г." for one whole calendar year, else "с 01.02.2023 по 28.02.2023".
QString ActPeriodText(const QDate& begin, const QDate& end);

// The ledger of the request (the opening balance whatever showInbalance
// says). No error: an empty list of lines when the period has nothing.
ActFigures CollectReconciliation(AppContext& ctx, const ActRequest& request);

// The filled blank; throws DocumentError ("Нет счетов" / "Нет заказов")
// when the period has no line, or when the blank cannot be opened.
office::Workbook BuildReconciliationAct(AppContext& ctx, const ActRequest& request, ActFigures* figures = nullptr);

enum class ActOutput { Show, Print, Send };

struct ActResult {
    QString file;       // the file shown or saved for sending ("" when printed)
    QString sendInfo;   // "Акт сверки взаиморасчетов с клиентом …"
};

// Builds the act, puts it out and writes the audit line. Throws
// DocumentError (nothing written or logged then).
ActResult ReconciliationAct(AppContext& ctx, const ActRequest& request, ActOutput output);

}  // namespace kv

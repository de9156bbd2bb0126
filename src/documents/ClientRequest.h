// The client's order request ("Заявка Клиента"): the printed confirmation
// of an order sent to its client — who carries what, from where to where,
// when, with which vehicle, for how much, on which terms, with both
// parties' requisites. Per order: the security check of the performer and
// the driver, the number (per own firm and the year of the order's start
// under number control), the blank (the client's folder, the firm's, the
// common one; "_печать" first for a signed request; "ММ_Заявка_Клт" for an
// order with engaged vehicles), the placeholders and the route table. The
// caller shows, prints or mails it; the number is stored once the
// document is made, before any file or paper bears it.
//
//   ClientRequestHead h = ReadClientRequestHead(ctx, orderId);
//   ClientRequest r = BuildClientRequest(ctx, h, number, true);
//   StoreClientRequestNumber(ctx, h, number, ctx.options().system.EnableOrderNumberControl);
//   r.document.save(path);
#pragma once

#include "platform/office/WordDocument.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;
struct RouteSides;

// What the order tells the numbering, the blank and the names.
struct ClientRequestHead {
    int orderId = 0;
    QString orderNum;        // Заказы.OrderNum
    QString cltNum;          // the client's own number of the order
    QString shownNumber;     // OrderNum, or CltNum when the settings say so
    QDateTime created, start;
    int firmId = 0;          // Фирма_ID: the firm that sells the order
    int clientId = 0;
    QString client;          // Клиенты.Организация (the client's folder)
    int contractKind = 1;    // CltContract (0 read as 1)
    int storedNumber = 0;    // НомерЗаявки: 0 none, -1 without a number
    bool multimodal = false; // vehicles engaged besides the order's own
};
// Throws DocumentError when the order is gone.
ClientRequestHead ReadClientRequestHead(AppContext& ctx, int orderId);

// The number proposed to an order of the firm whose start falls in the
// year: one more than the largest controlled number of such orders.
int NextClientRequestNumber(AppContext& ctx, int firmId, int year);
// The year whose sequence the order's number belongs to: that of its start
// (today's when it has none).
int ClientRequestYear(AppContext& ctx, const ClientRequestHead& h);
// Stores the order's request number once its document is made (-1 without
// a number). A number above 0 must be free among the firm's orders of that
// year: checked and written in one transaction with the firm's row locked,
// so two workplaces never issue one number twice; DocumentError names the
// order that holds it. Without number control nothing is stored, so the
// sequence holds controlled numbers only.
void StoreClientRequestNumber(AppContext& ctx, const ClientRequestHead& h, int number, bool numberControl);
// Throws the DocumentError of StoreClientRequestNumber without storing.
void CheckClientRequestNumber(AppContext& ctx, const ClientRequestHead& h, int number, bool numberControl);

// The text that names the request's files, mail and log: under number
// control the number (the ID without one), else the shown number (the ID
// without one); for a mail the client's own number, when it has one, in
// its place.
QString ClientRequestFileNumber(const ClientRequestHead& h, int number, bool numberControl, bool forMail);

// The blank's candidates (paths under Бланки) in the order they are tried.
QStringList ClientRequestBlanks(const ClientRequestHead& h, const QString& blank, bool signedBlank);

// The placeholders and their values in the order they are filled (a name's
// first value holds). The route is given back for the table. Throws
// DocumentError when the order is gone or a sum has no words.
QList<QPair<QString, QString>> ClientRequestPlaceholders(AppContext& ctx, const ClientRequestHead& h, int number,
                                                         bool numberControl, RouteSides* route = nullptr);

// The filled request and the file of the blank it was made from.
struct ClientRequest {
    office::WordDocument document;
    QString blankFile;
};
// The request from the blank of the kind (CLT_BLANK, "Заявка_Клт" when
// empty), without any window: the background run calls it as the journal's
// commands do. Throws office::OfficeError when no blank can be opened,
// DocumentError when the order is gone or a sum has no words.
ClientRequest BuildClientRequest(AppContext& ctx, const ClientRequestHead& h, int number, bool signedBlank,
                                 const QString& blank = {});

}  // namespace kv

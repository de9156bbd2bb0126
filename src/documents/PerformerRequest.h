// The performer's order request ("Заявка Исполнителю"): what to carry,
// where and when, with which vehicle and driver, for how much and on which
// terms. Per order: the security check of the performer and the driver,
// the number (per own firm and year when the numbering is under control),
// the blank (the performer's, the client's, the firm's folder, the common
// one; "_печать" first for a signed request; "ММ_Заявка_Исп" for an order
// with subcontracted vehicles), the placeholders, the route table; then the
// caller shows, prints or mails it. The number is stored only once the
// document is made.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;
struct RouteSides;

namespace office {
class WordDocument;
}

// What the order tells the numbering, the blank and the names.
struct PerformerRequestHead {
    int orderId = 0;
    QString orderNum;        // Заказы.OrderNum ("" none)
    QDateTime created, start;
    int firmId = 0;          // ФирмаИсп_ID: the firm that deals with the performer
    int performerId = 0;
    QString performer;       // the performer's short name
    QString client;          // the client's name
    int contractKind = 1;    // WrkContract (0 read as 1)
    int storedNumber = 0;    // НомерЗаявки_Исп: 0 none, -1 without a number
    bool multimodal = false; // subcontracted vehicles besides the performer
};
// Throws DocumentError when the order is gone.
PerformerRequestHead ReadPerformerRequestHead(AppContext& ctx, int orderId);

// "" when the performer and the driver passed the security check, else who
// did not ("перевозчик" both, "исполнитель", "водитель"); a missing row
// counts as not checked.
QString UnverifiedParty(AppContext& ctx, int orderId);

// The number proposed to an order of the firm whose start falls in the
// year: one more than the largest stored for such orders.
int NextPerformerRequestNumber(AppContext& ctx, int firmId, int year);
// Stores the order's request number once its document is made: a number
// above 0 must be free among the firm's orders of that year, checked and
// written in one transaction (the firm's row locked meanwhile), so two
// workplaces never issue one number twice. Throws DocumentError naming the
// number when another order holds it.
// Without number control (unique false) the order's ID is stored
// unchecked.
void StorePerformerRequestNumber(AppContext& ctx, const PerformerRequestHead& h, int number, bool unique);
// The year whose sequence the order's number belongs to: that of its
// start (today's when it has none).
int RequestNumberYear(AppContext& ctx, const PerformerRequestHead& h);

// The text that names the request in files, mails and the log: the number
// (the ID without one) under number control, else OrderNum or the ID.
QString PerformerRequestName(const PerformerRequestHead& h, int number, bool numberControl);

// The blank's candidates (paths under Бланки) in the order they are tried.
QStringList PerformerRequestBlanks(const PerformerRequestHead& h, const QString& blank, bool signedBlank);

// The placeholders and their values in the order they are filled (a name's
// first value holds). The route is given back for the table.
QList<QPair<QString, QString>> PerformerRequestPlaceholders(AppContext& ctx, const PerformerRequestHead& h, int number,
                                                            bool numberControl, RouteSides* route = nullptr);

// The order's route: the addresses, the first points' data from the
// order's information values and contact, the rows of its route.
RouteSides PerformerRequestRoute(AppContext& ctx, int orderId);

// Fills the request's placeholders (the header names of the requests in the
// headers and footers too) and puts the route table in place of
// "$МАРШРУТ$" (its first occurrence; no table when the blank has none), the
// column widths from the data folder's properties.ini ("OrderPrintDoc").
// The table's addresses and contacts are not read for placeholders.
void FillRequestBlank(AppContext& ctx, office::WordDocument& doc, const RouteSides& route,
                      const QList<QPair<QString, QString>>& values);

// The filled request from the blank (Заявка_Исп by default). Throws
// office::OfficeError when the blank cannot be opened, DocumentError when
// the order is gone.
office::WordDocument FilledPerformerRequest(AppContext& ctx, const PerformerRequestHead& h, int number, bool numberControl,
                                            const QString& blank, bool signedBlank);

}  // namespace kv

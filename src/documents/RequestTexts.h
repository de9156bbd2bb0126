// The texts of the order requests: what the performer's request, the
// subcontractor's, the request between own firms, the client's blanks and
// the send queue compose rather than copy — the sum with its VAT note and
// its words, the payment text, the requisites blocks, the passport, the
// tariff and time terms, the ownership and dimensions of the vehicle, and
// the route (the table of points and the address lists). One rule each;
// the money goes through the money routine of the documents.
//
//   const RequestMoney m = RequestMoneyTexts(ctx, sum, payKind, start);
//   put("$СУММА$", PlainAmount(sum) + " (" + AmountInWords(ctx, sum) + ")" + m.vatNote);
#pragma once

#include "platform/db/Money.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

// ---- money ----------------------------------------------------------------

// The sum's money texts by the payment kind (0 cash, 1 with VAT, 2 without
// VAT, 3 card, higher a kind of the payment kinds' list): the payment text,
// the VAT note after the sum, the VAT inside the sum and the sum without it
// (both zero but under kind 1), and the rate: the rate of the order's day
// for every VAT text of one request.
struct RequestMoney {
    QString payName;   // "Наличный расчет", "Безналичный расчет", ...
    QString vatNote;   // ", в т.ч. НДС 2000", ", без НДС", ", НДС 0%", ""
    Money vat;
    Money net;
    int rate = 0;
    bool withVat = false;
};
// Untaxed is the part of the sum that bears no VAT (expenses of kinds
// without VAT): the VAT of kind 1 is that of the rest.
RequestMoney RequestMoneyTexts(AppContext& ctx, Money sum, int payKind, const QDateTime& start, Money untaxed = Money());

// The amount as the requests write it: no thousands separator, a decimal
// comma, no zero kopecks ("12000", "1830,51", "2000,5").
QString PlainAmount(Money value);
// The amount in words in the language of the file under the program folder
// ("Ruble.lng" the roubles); 0 for an amount that has no words. A file of
// another currency that is not named or cannot be read throws
// DocumentError: its sum is never worded in roubles.
QString AmountInWords(AppContext& ctx, Money sum, const QString& languageFile = QStringLiteral("Ruble.lng"));
// The same, but an amount that has no words (below 0 or too large) throws
// DocumentError naming it: the words of zero never stand beside another
// sum.
QString AmountInWordsOrFail(AppContext& ctx, Money sum, const QString& languageFile = QStringLiteral("Ruble.lng"));

// ---- requisites -----------------------------------------------------------

// A party's requisites as the requests print them.
struct PartyRequisites {
    QString name, innLine, ogrn, okato, okpo, legal, actual, postal, phone, fax, mail, account, bank, cor, bik;
    // With bankLinesByFirstBox the four bank lines come only with the box
    // "р/с" ticked (the performer's block); else each has its own box.
    bool bankLinesByFirstBox = false;
    // A private person (the client's block): no ОГРН, ОКТМО and ОКПО
    // lines, the passport after the numbers, the addresses as "Адрес
    // прописки" and "Адрес проживания".
    bool privatePerson = false;
    QString passport;
};
// The taxpayer line of a party's block in the client's request from the
// stored "INN/KPP" (or INN alone) and the kind of the number: "ИНН 7701 КПП
// 7702"; "" when nothing is stored, so that no bare label is printed.
QString TaxNumbersLine(int codeKind, const QString& stored);
// Its block, with the lines "Реквизиты в заявке" allows, a line each.
QString PartyRequisitesBlock(AppContext& ctx, const PartyRequisites& p);
// The block of the own firm the requisites service holds.
QString LoadedFirmRequisites(AppContext& ctx);

// ---- headers and footers --------------------------------------------------

// The placeholders a request also fills in the page headers and footers:
// the number, the date and the client's number, when "Номер и дата в
// колонтитулах" is ticked; none else.
QStringList RequestHeaderNames(AppContext& ctx);

// ---- people and vehicles --------------------------------------------------

// The passport text of a driver's four lines (number, date, office, code);
// "" when the first three are empty.
QString PassportLine(const QString& passport);
// "E-mail: …", "Skype: …", "ICQ: …" of those given, a line each.
QString ContactLinks(const QString& mail, const QString& skype, const QString& icq);
// The vehicle's ownership code and text on the order's start (the codes
// changed on 01.03.2022).
QPair<QString, QString> OwnershipTexts(int ownership, const QDateTime& start);
// "12 x 2,45 x 2,6 (76,44 м3)"; "" when the length is "0" or a size is
// missing; the sizes alone when one is no number.
QString DimensionsText(const QString& length, const QString& width, const QString& height);
// A number in its shortest form with a decimal comma and no grouping.
QString GeneralNumber(double v);
// A stored text's line breaks as ", " (phones kept on several lines).
QString LineBreaksAsCommas(const QString& s);
// "dd.MM.yyyy"; "" for no date.
QString RequestDate(const QDateTime& dt);
// The blank line standing for a missing signature, and the dash of an
// empty value.
inline const QString kRequestSignLine = QStringLiteral("_________________");
inline const QString kRequestDash = QString(QChar(0x2014));

// ---- tariff and time ------------------------------------------------------

// Minutes as "h:mm" (90 "1:30", 0 "0:00").
QString HoursMinutes(int minutes);
// "Минимальное: …" and "Время подачи: …" when set, always "Общее время: …"
// (an hour more with forwarding), joined by " / ".
QString TimeTerms(int minimal, int feed, int total, bool forwarding);
// The rate items of an hour, a km, the first and the second tariff unit,
// those not 0, joined by " / ".
QString TariffItems(const double (&rates)[4], const QString& firstUnit, const QString& secondUnit, const QString& currency);

// ---- route ----------------------------------------------------------------

// A point of the route on one side.
struct RoutePoint {
    QString address, when, organisation, requisites, person, phone;
};
// The points of the loading and unloading sides, the first point first.
struct RouteSides {
    QList<RoutePoint> load, unload;
};
// The address lines of an order's route text ("; " between the points).
QStringList AddressLines(const QString& route);
// The route's points from its two texts: the addresses, a line each.
RouteSides RouteFromAddresses(const QString& loading, const QString& unloading);
// Puts a point's data on its side (1 loading, 2 unloading) at its number
// (from 1); a point outside the route's addresses or a side of another
// kind is left out. False when left out.
bool SetRoutePoint(RouteSides& route, int side, int point, const RoutePoint& data);

// A row of the route table: its label and value, the value bold on the
// address row.
struct RouteTableRow {
    QString label, value;
    bool bold = false;
};
// Three rows a point, loading before unloading of each number; a point
// whose address is one character or less is left out.
QList<RouteTableRow> RouteTableRows(const RouteSides& route);

// The route text's points numbered "1. ", "2. " on lines of their own when
// there are several; one point as it stands.
QString NumberedAddresses(const QString& route);
// The settlements: each numbered line cut before its first comma.
QString AddressSettlements(const QString& numbered);
// The settlements without numbers joined by "; ".
QString ShortSettlements(const QString& settlements);

}  // namespace kv

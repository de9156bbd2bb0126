// Way lists ("Путевой лист"): one vehicle and its driver over a period of
// days on the letterhead of an own firm. Building one fills the blank of
// its form, records it in Путевые and links the orders it covers through
// Заказы.ПутЛист; rebuilding a stored one writes nothing.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

namespace waylist {

// Form codes as stored in Путевые.ФормаДок.
enum Form : int {
    Form4S = 1,
    Form4P = 2,
    FormPG1 = 3,
    FormN6 = 4,
    Form3S = 5,
    Form4M = 6,
    Form6S = 7,
    FormESM2 = 8,
};

// Code and caption of every form, in code order ("4-С" … "ЭСМ-2").
QList<QPair<int, QString>> Forms();

struct Input {
    int form = 0;
    QString number;     // empty: the default number (the first order's)
    QDateTime docDate;
    int firmId = 0;
    int workerId = 0;
    int autoId = 0;
    int driverId = 0;
    QDate beginDate;
    QDate endDate;
    // The hand-picked orders, kept in Путевые.ДопУсл as text: empty (every
    // order of the driver in the period), "Заказы.ID=5 or Заказы.ID=7", or
    // "Заказы.ID=0" when orders were to be chosen and none is marked. The
    // text is read back into IDs and bound; it is never run as SQL.
    QString addCond;
};

// The stored text for the dialog's choice.
QString ConditionText(bool chooseOrders, const QList<int>& markedIds);
// The IDs of a stored text; false when the text is not of that shape.
bool ParseCondition(const QString& text, bool* restrict, QList<int>* ids);

struct Result {
    int wayListId = 0;  // the Путевые row (0 when rebuilding)
    QString number;
    QString file;       // the filled workbook handed to the desktop's program
    int linked = 0;     // orders linked to the way list
};

// Builds the way list of `in`. With `newDoc` records it, links its orders
// and writes the audit line; without, only rebuilds the sheet. Throws
// DocumentError (office errors included).
Result Build(AppContext& ctx, const Input& in, bool newDoc);

}  // namespace waylist
}  // namespace kv

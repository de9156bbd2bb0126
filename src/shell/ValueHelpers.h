// Small conversions that windows of every kind use: payment types between the
// database and the screen, phone numbers, file names, order lists and period
// times.
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Payment types: stored as 0 cash, 1 with VAT, 2 without VAT, 3 card; shown
// in the list PAY_TYPE as "с НДС", "без НДС", "карта", "наличными".
inline constexpr int kPayTypeLastIndex = 3;

// Stored payment type -> index in the list. A result beyond lastIndex
// becomes lastIndex; -1 becomes 0.
int GetPayTypeForField(int z, int lastIndex = kPayTypeLastIndex);
// Index in the list -> stored payment type; -1 (nothing chosen) is "с НДС".
int GetPayTypeForBase(int z);

// The first number of a phone text as a Russian mobile number, "79" and nine
// digits, or "" when it is no mobile number.
QString GetMobilePhone(const QString& s);
// Phone text for display and documents: "+" before numbers beginning with 7.
QString GetShowPhone(const QString& s);
// The first number of a phone text as digits to dial, beginning with 7.
QString NormalizeDialPhone(const QString& s);

// Text usable in a file name.
QString SanitizeFileName(const QString& s);
// Name of the unsigned copy of a document (".pdf", ".doc" marked).
QString UnsignedFileName(const QString& s);

// The items sorted, numbers as numbers, each followed by CR LF.
QString SortOrderList(const QStringList& items);
// The comparison of SortOrderList: < 0, 0, > 0.
int CompareOrderListItems(const QString& a, const QString& b);

// The times of a period text from its two times ("hh:nn").
QString GetTruePeriodTime(const QString& t1, const QString& t2);
// A period text "dd.mm.yyyy  hh:nn — hh:nn" without a repeated time.
QString TrimPeriodTime(const QString& t);

// The text of the journal's call notice: at most 14 characters and "...".
QString CallPanelText(const QString& phone);

}  // namespace kv

// Small conversions that windows of every kind use: phone numbers, file
// names, order lists, firm lists and period times.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// The first number of a phone text as a Russian mobile number, "79" and nine
// digits, or "" when it is no mobile number.
QString GetMobilePhone(const QString& s);
// Phone text for display and documents: "+" before numbers beginning with 7.
QString GetShowPhone(const QString& s);
// The first number of a phone text as digits to dial, beginning with 7.
QString NormalizeDialPhone(const QString& s);

// Text usable in a file name: no character a file system forbids, no control
// character (a NUL would cut the name short).
QString SanitizeFileName(const QString& s);
// A file name's stem from a document's name: sanitized, cut on a character
// boundary to leave reservedBytes (the extension, a number to make it free)
// of the 255 bytes a name may have, without leading or trailing blanks and
// dots; "Документ" when nothing is left.
QString FileNameStem(const QString& name, qsizetype reservedBytes);
// Name of the unsigned copy of a document (".pdf", ".doc" marked).
QString UnsignedFileName(const QString& s);

// A payment document's number as printed, without the firm's prefix: its
// number and postfix; one kept without a number of its own (0, its whole
// designation in the postfix, as the accounting exchange enters "АБ-0012")
// is its postfix alone.
QString DocumentNumberText(qint64 number, const QString& postfix);

// Text kept one line a name in a stored list, as typed or pasted: each line
// break inside it becomes one blank (none beside a blank already there), the
// blanks around it trimmed.
QString OneLineText(const QString& typed);

// The items sorted, numbers as numbers, each followed by CR LF.
QString SortOrderList(const QStringList& items);
// The comparison of SortOrderList: < 0, 0, > 0.
int CompareOrderListItems(const QString& a, const QString& b);

// The firm IDs of a comma-separated list, each once, in list order: what is
// no number above 0 is left out ("1, 3,x,1" gives 1 and 3).
QList<int> FirmIdList(const QString& text);

// The times of a period text from its two times ("hh:nn").
QString GetTruePeriodTime(const QString& t1, const QString& t2);
// A period text "dd.mm.yyyy  hh:nn — hh:nn" without a repeated time.
QString TrimPeriodTime(const QString& t);

// The text of the journal's call notice: at most 14 characters and "...".
QString CallPanelText(const QString& phone);

}  // namespace kv

// Date and time as the databases hold them.
//
// The file database keeps every date and time as text in one canonical form,
// "yyyy-MM-dd HH:mm:ss" (a date alone at 00:00:00), so that text order is time
// order; the server keeps datetime values.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kv::db {

inline constexpr const char* kCanonicalDateTime = "yyyy-MM-dd HH:mm:ss";

QString canonicalDateTime(const QDateTime& dt);
QString canonicalDate(const QDate& d);

// Reads a date and time from a database value or from the texts users and
// statements write: canonical and ISO forms, "dd.MM.yyyy[ HH:mm[:ss]]" (one or
// two blanks before the time), "dd.MM.yy". Invalid when nothing fits.
QDateTime parseDateTime(const QVariant& value);
QDateTime parseDateTimeText(const QString& text);

}  // namespace kv::db

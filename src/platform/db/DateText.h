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
QString canonicalDateTime(const QDate& date, const QTime& time);
QString canonicalDate(const QDate& d);

// Reads a date and time from a database value or from the texts users and
// statements write: canonical and ISO forms, "dd.MM.yyyy[ HH:mm[:ss]]" (one or
// two blanks before the time), "dd.MM.yy" (00..29 are 2000..2029). Invalid
// when nothing fits. The result is a local QDateTime; a wall-clock time that
// the machine's zone skips (the hour of a summer-time change) has none, so
// code that computes on stored values reads the fields instead.
QDateTime parseDateTime(const QVariant& value);
QDateTime parseDateTimeText(const QString& text);
// The same forms read as wall-clock fields, with no time zone involved; a
// fraction of a second is dropped. False when nothing fits.
bool parseDateTimeFields(const QString& text, QDate* date, QTime* time);

}  // namespace kv::db

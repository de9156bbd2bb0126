// The period items of the journal's period menu: tomorrow, today and
// yesterday (the orders running on that day), the twelve months and the four
// quarters of the year typed in the menu (the orders starting in them).
#pragma once

#include "journal/OrdersQuery.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

struct JournalPeriodItem {
    int tag;          // 21 tomorrow, 22 today, 23 yesterday, 1..12 months, 31..34 quarters
    QString caption;  // "Завтра", "Январь", "1 квартал"...
};
const QList<JournalPeriodItem>& JournalPeriodItems();
QString JournalPeriodCaption(int tag);

// The year of the year field: its text, or the current year when the text is
// empty, is no number or is longer than four digits.
int JournalPeriodYear(const QString& text, const QDate& today);

// The period of an item; nothing for an unknown tag.
std::optional<OrdersPeriod> JournalPeriodOf(int tag, int year, const QDate& today);

}  // namespace kv

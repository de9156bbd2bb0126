/*
 * Ties the period menu's tags to captions and to order periods. The item list is built once, on
 * first use, and JournalPeriodOf decodes the same tag numbers by arithmetic, so a tag changed in
 * one must be changed in the other.
 */
#include "journal/JournalPeriods.h"

namespace kv {

const QList<JournalPeriodItem>& JournalPeriodItems()
{
    static const QList<JournalPeriodItem> items = [] {
        QList<JournalPeriodItem> l = {{21, QStringLiteral("Завтра")},
                                      {22, QStringLiteral("Сегодня")},
                                      {23, QStringLiteral("Вчера")}};
        const char* const months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                      "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
        for (int m = 1; m <= 12; ++m)
            l.append({m, QString::fromUtf8(months[m - 1])});
        for (int q = 1; q <= 4; ++q)
            l.append({30 + q, QStringLiteral("%1 квартал").arg(q)});
        return l;
    }();
    return items;
}

QString JournalPeriodCaption(int tag)
{
    for (const JournalPeriodItem& i : JournalPeriodItems()) {
        if (i.tag == tag)
            return i.caption;
    }
    return {};
}

int JournalPeriodYear(const QString& text, const QDate& today)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int y = t.toInt(&ok);
    // The length is taken after trimming, so " 2024 " passes; "0" and "-5" fall back to today's
    // year.
    if (t.isEmpty() || t.size() > 4 || !ok || y < 1)
        return today.year();
    return y;
}

std::optional<OrdersPeriod> JournalPeriodOf(int tag, int year, const QDate& today)
{
    if (tag >= 21 && tag <= 23)
        return OrdersPeriod::runningOn(today.addDays(22 - tag));
    // The day before the next month's first is the last day, whatever the length: February 2024
    // ends on the 29th.
    if (tag >= 1 && tag <= 12) {
        const QDate first(year, tag, 1);
        return OrdersPeriod::startsWithin(first, first.addMonths(1).addDays(-1));
    }
    if (tag >= 31 && tag <= 34) {
        // Tag 33 gives month 7, so the quarter runs from 1 July to 30 September.
        const QDate first(year, (tag - 31) * 3 + 1, 1);
        return OrdersPeriod::startsWithin(first, first.addMonths(3).addDays(-1));
    }
    return std::nullopt;
}

}  // namespace kv

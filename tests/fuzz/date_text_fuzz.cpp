// Fuzz target: the date texts of the databases.
//
// parseDateTimeFields must not crash on any text; a text it accepts gives a
// valid date and time whose canonical form reads back to the same fields and
// writes back to itself. parseDateTimeText agrees with it where the local
// time exists, and canonicalDate of the date reads back as that day.
#include "platform/db/DateText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kv::db;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QDate date;
    QTime time;
    if (!parseDateTimeFields(text, &date, &time)) {
        if (parseDateTimeText(text).isValid())
            std::abort();
        return 0;
    }
    if (!date.isValid() || !time.isValid() || time.msec() != 0)
        std::abort();

    const QString canonical = canonicalDateTime(date, time);
    QDate date2;
    QTime time2;
    if (canonical.size() != 19 || !parseDateTimeFields(canonical, &date2, &time2) || date2 != date || time2 != time)
        std::abort();
    if (canonicalDateTime(date2, time2) != canonical)
        std::abort();

    const QDateTime local = parseDateTimeText(text);
    if (local.isValid() && (local.date() != date || local.time() != time || canonicalDateTime(local) != canonical))
        std::abort();

    if (!parseDateTimeFields(canonicalDate(date), &date2, &time2) || date2 != date || time2 != QTime(0, 0))
        std::abort();
    return 0;
}

#include "shell/BusinessDays.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

QDateTime at(const char* ddmmyyyy, const char* time = "00:00")
{
    return QDateTime(QDate::fromString(QString::fromLatin1(ddmmyyyy), "dd.MM.yyyy"),
                     QTime::fromString(QString::fromLatin1(time), "HH:mm"));
}

}  // namespace

TEST(BusinessDays, WorkingDaysAcrossHolidays)
{
    struct Case {
        const char* from;
        int days;
        const char* to;
    };
    const Case cases[] = {
        {"29.12.2023", 1, "09.01.2024"},  // 1 to 8 January 2024 are weekend days or holidays
        {"06.03.2024", 2, "11.03.2024"},  // 8 March
        {"27.12.2024", 1, "28.12.2024"},  // Saturday 28 December 2024 was a working day
        {"28.12.2024", 1, "09.01.2025"},  // 30 and 31 December 2024, then 1 to 8 January 2025
        {"30.04.2025", 1, "05.05.2025"},  // 1 and 2 May 2025
        {"30.04.2025", 4, "12.05.2025"},  // 8 and 9 May 2025
        {"11.06.2025", 1, "16.06.2025"},  // 12 and 13 June 2025
        {"31.10.2025", 1, "01.11.2025"},  // Saturday 1 November 2025 was a working day
        {"01.11.2025", 1, "05.11.2025"},  // 3 and 4 November 2025
        {"30.12.2025", 1, "12.01.2026"},  // 31 December 2025, then 1 to 11 January 2026
        {"29.12.2025", 3, "13.01.2026"},
        {"20.02.2026", 1, "24.02.2026"},  // 23 February 2026
        {"06.03.2026", 1, "10.03.2026"},  // 8 March 2026 falls on a Sunday: 9 March off
        {"08.05.2026", 1, "12.05.2026"},  // 9 May 2026 falls on a Saturday: 11 May off
        {"03.11.2026", 1, "05.11.2026"},
        {"30.12.2026", 1, "01.01.2027"},  // beyond the list only weekends count
        {"03.03.2025", 5, "10.03.2025"},  // an ordinary week
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddBusinessDay(at(c.from), c.days).date(), at(c.to).date()) << c.from << " + " << c.days;
}

TEST(BusinessDays, TimeOfDayIsKept)
{
    EXPECT_EQ(AddBusinessDay(at("14.03.2025", "15:45"), 1), at("17.03.2025", "15:45"));
}

TEST(BusinessDays, CountOfZeroOrLessGivesTheStart)
{
    EXPECT_EQ(AddBusinessDay(at("14.03.2025", "10:00"), 0), at("14.03.2025", "10:00"));
    EXPECT_EQ(AddBusinessDay(at("15.03.2025"), -3), at("15.03.2025"));
}

TEST(BusinessDays, TheListCoversTheOfficialCalendarsTo2026)
{
    const StopDays& days = StopDays::Standard();
    EXPECT_EQ(days.lastYear(), 2026);
    // The 44 dates of 2022 to 2024, then 15 of 2025 and 14 of 2026.
    EXPECT_EQ(days.size(), 44 + 15 + 14);
    // Working days a year, as the official calendars count them (working
    // Saturdays included).
    auto workingDays = [&days](int year) {
        int n = 0;
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
            if ((d.dayOfWeek() < Qt::Saturday && !days.contains(d)) || days.isWorkingDay(d))
                ++n;
        return n;
    };
    EXPECT_EQ(workingDays(2022), 247);
    EXPECT_EQ(workingDays(2023), 247);
    EXPECT_EQ(workingDays(2024), 248);
    EXPECT_EQ(workingDays(2025), 247);
    EXPECT_EQ(workingDays(2026), 247);
    // A working Saturday counts: from Friday 31.10.2025 one day is Saturday 1 November.
    EXPECT_EQ(AddBusinessDay(QDateTime(QDate(2025, 10, 31), QTime(9, 0)), 1).date(), QDate(2025, 11, 1));
    EXPECT_EQ(AddBusinessDay(QDateTime(QDate(2024, 12, 27), QTime(9, 0)), 1).date(), QDate(2024, 12, 28));
}

TEST(BusinessDays, ParsedFromText)
{
    const StopDays days = StopDays::Parse("# comment\n01.01.2030\n\n  02.01.2030  \nsomething\n31.02.2030\n+05.01.2030\n");
    EXPECT_EQ(days.size(), 2);
    EXPECT_TRUE(days.isWorkingDay(QDate(2030, 1, 5)));
    EXPECT_TRUE(days.contains(QDate(2030, 1, 2)));
    // Added dates count at once.
    StopDays extended = days;
    extended.add(QDate(2030, 1, 3));
    EXPECT_EQ(AddBusinessDay(at("31.12.2029"), 1, extended).date(), QDate(2030, 1, 4));
}

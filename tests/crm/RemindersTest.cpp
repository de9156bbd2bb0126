/*
 * Checks a reminder's whole life with made-up moments in place of the real time: when it is due,
 * how it is kept in an ini file, how it is postponed, and how its alert, editor checks, sounds and
 * settings behave. The due rules run first on Reminder values in memory, driven by a table. The
 * file tests then write, read and change a file in a temporary folder. The poll tests join the
 * two: they read the file, ask FirstDue for an index, do what the alert would do (SetLast or
 * Erase) and poll again, because a reminder left unmarked would be due again on the next tick.
 */
#include "crm/ReminderFile.h"
#include "crm/ReminderRules.h"
#include "crm/ReminderTexts.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Windows1251.h"
#include "shell/Clock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The month counts from 1 here, as in QDate, while yearly() below counts it from 0. Seconds
// default to 0, so a case that gives them, such as 10:00:42, tests that only the minute matters.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Base for the other three builders. Numbers are stored as plain decimal strings without padding,
// so 10:00 gives Time_H "10" and Time_M "0". Text is the key a reminder is found by in the file,
// so a test that writes several of these must give each its own Text.
Reminder once(const QString& date, int h, int m)
{
    Reminder r;
    r.Text = QStringLiteral("once");
    r.HasType = true;
    r.RemType = rem::Once;
    r.Date = date;
    r.Time_H = QString::number(h);
    r.Time_M = QString::number(m);
    return r;
}

// w counts from Monday as 0, so 6 is Sunday and 7 matches no day. The empty Date is intended,
// since a weekly reminder is placed by its weekday. An empty last means it was never alerted,
// otherwise it is the day of the last alert as dd.MM.yyyy.
Reminder weekly(int w, int h, int m, const QString& last = {})
{
    Reminder r = once({}, h, m);
    r.RemType = rem::Weekly;
    r.DayOfWeek = QString::number(w);
    r.Last = last;
    return r;
}

// k is the day of the month as people write it, from 1. Values a month does not have, such as 31
// in April, pass through unchanged so that the rules have to deal with them.
Reminder monthly(int k, int h, int m, const QString& last = {})
{
    Reminder r = once({}, h, m);
    r.RemType = rem::Monthly;
    r.DayOfMonth = QString::number(k);
    r.Last = last;
    return r;
}

// mo counts from 0 and k from 1: yearly(2, 15, ...) is 15 March, yearly(11, 31, ...) is 31
// December, and mo 12 is out of range. Mixing this up with at(), where March is 3, moves a case by
// a month.
Reminder yearly(int mo, int k, int h, int m, const QString& last = {})
{
    Reminder r = monthly(k, h, m, last);
    r.RemType = rem::Yearly;
    r.Month = QString::number(mo);
    return r;
}

// Opened without the Text flag, so line ends are not translated and the CR LF and windows-1251
// checks see the bytes as they are on disk.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

// ---- Due rules --------------------------------------------------------------------

struct DueCase {
    // Printed when the check fails. The generated test names are only "Case" and an index, so this
    // text is what ties a failure to its row.
    const char* name;
    Reminder reminder;
    QDateTime now;
    // Days after and days before, in that order. With {3, 0} a monthly reminder for the 5th is
    // still reported on the 7th, two days late, but not on the 9th, four days late. With {0, 3} a
    // yearly one for 10 January is announced from the 7th. Empty braces switch both off.
    ReminderDayCounts counts;
    // 0 is not due, 1 is its very minute, 2 is later the same day and 3 is missed. Yearly
    // reminders split further: 3, 4 and 5 are one, two and more days late, while 6, 7 and 8 are
    // one, two and three or more days ahead. For 10 January, 8 January at 10:30 gives 7, but 9:59
    // gives 0, because an announcement also waits for the reminder's time of day.
    int kind;
};

// Adds nothing to the base class; it exists so that the table below can be bound to the test by
// name.
class DueRules : public ::testing::TestWithParam<DueCase> {};

// Goes through the member Due, which takes the moment from the clock and the day counts from the
// constructor. The postponement tests further down call the static Due, which is handed both
// directly.
TEST_P(DueRules, KindAtTheClock)
{
    const DueCase& c = GetParam();
    FixedClock clock(c.now);
    const ReminderRules rules(clock, c.counts);
    EXPECT_EQ(rules.Due(c.reminder).kind, c.kind) << c.name;
}

// 4 March 2024 is a Monday (w 0); 2024 is a leap year, 2025 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, DueRules,
    ::testing::Values(
        DueCase{"once at its minute", once("04.03.2024", 10, 0), at(2024, 3, 4, 10, 0, 42), {}, 1},
        DueCase{"once later that day", once("04.03.2024", 10, 0), at(2024, 3, 4, 11, 30), {}, 2},
        DueCase{"once a day later", once("04.03.2024", 10, 0), at(2024, 3, 5, 8, 0), {}, 3},
        DueCase{"once a minute early", once("04.03.2024", 10, 0), at(2024, 3, 4, 9, 59, 59), {}, 0},
        DueCase{"once on a later day", once("05.03.2024", 10, 0), at(2024, 3, 4, 23, 0), {}, 0},
        DueCase{"once with two-digit year", once("4.3.24", 10, 0), at(2024, 3, 4, 10, 0), {}, 1},
        DueCase{"once on no such day", once("30.02.2024", 10, 0), at(2024, 3, 4, 10, 0), {}, 0},
        DueCase{"once without a date", once("", 10, 0), at(2024, 3, 4, 10, 0), {}, 0},
        DueCase{"once at hour 25", once("04.03.2024", 25, 0), at(2024, 3, 4, 10, 0), {}, 0},
        DueCase{"weekly at its minute", weekly(0, 10, 0), at(2024, 3, 4, 10, 0), {}, 1},
        DueCase{"weekly later that day", weekly(0, 10, 0), at(2024, 3, 4, 11, 30), {}, 2},
        DueCase{"weekly alerted today", weekly(0, 10, 0, "04.03.2024"), at(2024, 3, 4, 11, 30), {}, 0},
        DueCase{"weekly before its time", weekly(0, 10, 0, "26.02.2024"), at(2024, 3, 4, 9, 0), {}, 0},
        DueCase{"weekly missed last Monday", weekly(0, 10, 0, "26.02.2024"), at(2024, 3, 5, 9, 0), {}, 3},
        DueCase{"weekly alerted yesterday", weekly(0, 10, 0, "04.03.2024"), at(2024, 3, 5, 9, 0), {}, 0},
        DueCase{"weekly missed since Sunday", weekly(0, 10, 0, "03.03.2024"), at(2024, 3, 6, 9, 0), {}, 3},
        DueCase{"weekly never alerted", weekly(0, 10, 0), at(2024, 3, 6, 9, 0), {}, 0},
        DueCase{"weekly on day 7", weekly(7, 10, 0), at(2024, 3, 4, 10, 0), {}, 0},
        DueCase{"monthly at its minute", monthly(5, 10, 0), at(2024, 3, 5, 10, 0), {}, 1},
        DueCase{"monthly later that day", monthly(5, 10, 0), at(2024, 3, 5, 12, 0), {}, 2},
        DueCase{"monthly alerted today", monthly(5, 10, 0, "05.03.2024"), at(2024, 3, 5, 12, 0), {}, 0},
        DueCase{"monthly missed, counted", monthly(5, 10, 0), at(2024, 3, 7, 8, 0), {3, 0}, 3},
        DueCase{"monthly missed, too long ago", monthly(5, 10, 0), at(2024, 3, 9, 8, 0), {3, 0}, 0},
        DueCase{"monthly missed, no days counted", monthly(5, 10, 0), at(2024, 3, 7, 8, 0), {}, 0},
        DueCase{"monthly missed after a late day last month", monthly(5, 10, 0, "06.02.2024"),
                at(2024, 3, 7, 8, 0), {3, 0}, 3},
        DueCase{"monthly missed, reported already", monthly(5, 10, 0, "06.03.2024"), at(2024, 3, 7, 8, 0),
                {3, 0}, 0},
        DueCase{"monthly day 31 in April", monthly(31, 10, 0), at(2024, 4, 30, 12, 0), {3, 0}, 0},
        DueCase{"monthly day 31 on 1 May", monthly(31, 10, 0), at(2024, 5, 1, 12, 0), {3, 0}, 0},
        DueCase{"yearly at its minute", yearly(2, 15, 10, 0), at(2024, 3, 15, 10, 0), {}, 1},
        DueCase{"yearly later that day", yearly(2, 15, 10, 0), at(2024, 3, 15, 11, 0), {}, 2},
        DueCase{"yearly missed yesterday", yearly(2, 15, 10, 0), at(2024, 3, 16, 9, 0), {2, 0}, 3},
        DueCase{"yearly missed the day before", yearly(2, 15, 10, 0), at(2024, 3, 17, 9, 0), {2, 0}, 4},
        DueCase{"yearly missed since", yearly(2, 15, 10, 0), at(2024, 3, 19, 9, 0), {5, 0}, 5},
        DueCase{"yearly missed, reported", yearly(2, 15, 10, 0, "16.03.2024"), at(2024, 3, 17, 9, 0), {5, 0}, 0},
        DueCase{"yearly missed, alerted last year", yearly(2, 15, 10, 0, "15.03.2023"), at(2024, 3, 16, 9, 0),
                {2, 0}, 3},
        DueCase{"yearly missed, no days counted", yearly(2, 15, 10, 0), at(2024, 3, 16, 9, 0), {}, 0},
        DueCase{"yearly two days ahead", yearly(0, 10, 10, 0), at(2024, 1, 8, 10, 30), {0, 3}, 7},
        DueCase{"yearly a day ahead", yearly(0, 10, 10, 0), at(2024, 1, 9, 10, 30), {0, 3}, 6},
        DueCase{"yearly three days ahead", yearly(0, 10, 10, 0), at(2024, 1, 7, 10, 0), {0, 3}, 8},
        DueCase{"yearly ahead before its time", yearly(0, 10, 10, 0), at(2024, 1, 8, 9, 59), {0, 3}, 0},
        DueCase{"yearly ahead, announced already", yearly(0, 10, 10, 0, "07.01.2024"), at(2024, 1, 8, 10, 30),
                {0, 3}, 0},
        DueCase{"yearly on its day after the announcement", yearly(0, 10, 10, 0, "07.01.2024"),
                at(2024, 1, 10, 10, 0), {0, 3}, 1},
        DueCase{"yearly ahead across the year", yearly(0, 2, 10, 0), at(2024, 12, 30, 11, 0), {0, 5}, 8},
        DueCase{"yearly missed across the year", yearly(11, 31, 10, 0), at(2025, 1, 2, 9, 0), {5, 0}, 4},
        DueCase{"yearly early in January missed yesterday", yearly(0, 2, 10, 0), at(2025, 1, 3, 9, 0), {5, 0}, 3},
        DueCase{"yearly early in January missed since", yearly(0, 2, 10, 0, "02.01.2024"), at(2025, 1, 5, 9, 0),
                {5, 0}, 5},
        DueCase{"yearly late in December, soon", yearly(11, 30, 10, 0), at(2024, 12, 27, 11, 0), {0, 5}, 8},
        DueCase{"yearly late in December, a day ahead", yearly(11, 30, 10, 0, "27.12.2023"),
                at(2024, 12, 29, 11, 0), {0, 5}, 6},
        DueCase{"yearly 29 February in a leap year", yearly(1, 29, 10, 0), at(2024, 2, 29, 10, 0), {}, 1},
        DueCase{"yearly 29 February on 28 February", yearly(1, 29, 10, 0), at(2025, 2, 28, 10, 0), {3, 3}, 0},
        DueCase{"yearly 29 February on 1 March", yearly(1, 29, 10, 0), at(2025, 3, 1, 10, 0), {3, 3}, 0},
        DueCase{"yearly 29 February ahead", yearly(1, 29, 10, 0), at(2025, 2, 27, 11, 0), {3, 3}, 0},
        DueCase{"yearly in month 12", yearly(12, 1, 10, 0), at(2024, 1, 1, 10, 0), {}, 0},
        DueCase{"no type", [] {
                    // The lambda is called on the spot, so a row can alter one field of a
                    // ready-made reminder. This one would give kind 1 at the moment of the row, as
                    // the first row of the table shows, so the expected 0 can only come from the
                    // type.
                    Reminder r = once("04.03.2024", 10, 0);
                    r.RemType = 0;
                    return r;
                }(), at(2024, 3, 4, 10, 0), {}, 0},
        DueCase{"type 7", [] {
                    // Same reminder and moment as the row above, with a type number that none of
                    // the four builders uses. An unknown type must give 0 and not be taken for one
                    // of the known ones.
                    Reminder r = once("04.03.2024", 10, 0);
                    r.RemType = 7;
                    return r;
                }(), at(2024, 3, 4, 10, 0), {}, 0}),
    [](const ::testing::TestParamInfo<DueCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DueRulesPostponed, RecurringReminderComesOnceMoreAndKeepsItsSchedule)
{
    // Last is Monday 4 March itself, so the schedule has nothing to report until Monday 11 March.
    // Each non-zero kind before that day therefore comes from Postponed alone.
    Reminder r = weekly(0, 10, 0, "04.03.2024");
    // Date and time in one string, with the hour unpadded and the minute in two digits. Postpone
    // stores the same form in the file.
    r.Postponed = QStringLiteral("05.03.2024 0:30");
    const ReminderDayCounts none;
    // One minute before the postponed moment nothing is due, neither by the postponement nor by
    // the schedule.
    EXPECT_EQ(ReminderRules::Due(r, at(2024, 3, 5, 0, 29), none).kind, 0);
    const ReminderDue now = ReminderRules::Due(r, at(2024, 3, 5, 0, 30), none);
    EXPECT_EQ(now.kind, 1);
    // The flag tells the caller that the postponement fired and not the schedule. The alert then
    // has only the postponement to clear, and Last can stay as it is.
    EXPECT_TRUE(now.postponed);
    EXPECT_EQ(ReminderRules::Due(r, at(2024, 3, 5, 8, 0), none).kind, 2);
    // Two days late still gives 3, although no days after are counted: the day counts do not limit
    // a postponed alert.
    EXPECT_EQ(ReminderRules::Due(r, at(2024, 3, 7, 8, 0), none).kind, 3);
    // Without the postponement the schedule alone counts.
    r.Postponed.clear();
    EXPECT_EQ(ReminderRules::Due(r, at(2024, 3, 5, 8, 0), none).kind, 0);
    // 11 March is the next Monday, so the weekly schedule goes on undisturbed once the
    // postponement is gone.
    EXPECT_EQ(ReminderRules::Due(r, at(2024, 3, 11, 10, 0), none).kind, 1);
}

TEST(DueRulesHelpers, DaysInMonthAndMissedWeekdays)
{
    // Months count from 1 here. The two century years test the full Gregorian rule: 1900 is
    // divisible by 100 but not by 400 and has 28 days in February, 2000 is divisible by 400 and
    // has 29.
    const struct {
        int month, year, days;
    } months[] = {{1, 2023, 31}, {2, 2023, 28}, {2, 2024, 29}, {2, 1900, 28}, {2, 2000, 29}, {4, 2024, 30},
                  {6, 2024, 30}, {7, 2024, 31}, {8, 2024, 31}, {9, 2024, 30}, {11, 2024, 30}, {12, 2024, 31}};
    for (const auto& m : months)
        EXPECT_EQ(DaysInMonth(m.month, m.year), m.days) << m.month << "/" << m.year;

    // WeekdayPassedSince takes the weekday, the day of the last alert and today, and looks only at
    // the days strictly between the two dates. The day of the alert is already dealt with, and
    // today is left to the at-its-minute and later-today rules, so counting either end would
    // report a reminder twice or too early.
    const QDate monday(2024, 3, 4);
    EXPECT_FALSE(WeekdayPassedSince(0, monday, monday.addDays(1)));  // alerted on its day
    EXPECT_TRUE(WeekdayPassedSince(0, monday, monday.addDays(8)));   // the next Monday passed
    EXPECT_FALSE(WeekdayPassedSince(0, monday, monday.addDays(7)));  // today is the next Monday
    EXPECT_TRUE(WeekdayPassedSince(2, monday, monday.addDays(3)));   // Wednesday passed
    // Today is that Wednesday itself, so it has not passed yet. One day later, in the check above,
    // it has.
    EXPECT_FALSE(WeekdayPassedSince(2, monday, monday.addDays(2)));
    // More than a week between the dates contains each weekday, so the answer is true whatever the
    // weekday and however long ago the last alert was.
    EXPECT_TRUE(WeekdayPassedSince(4, monday.addDays(-400), monday));
}

// One postponement: the entry chosen, the moment it is chosen at and the exact moment the alert
// should come back.
struct PostponeCase {
    Postponement entry;
    QDateTime now;
    QDateTime expected;
};

class Postponing : public ::testing::TestWithParam<PostponeCase> {};

// Whole QDateTime values are compared, so seconds left over from now would fail the test. Due
// works by the minute, and the postponed moment has to start on one.
TEST_P(Postponing, LandsOnTheRightDay)
{
    EXPECT_EQ(PostponedMoment(GetParam().entry, GetParam().now), GetParam().expected);
}

// Most rows cross a boundary. One minute from 23:59:59 on 4 March is 0:00 on the 5th, and 15
// minutes from 23:50 on 31 January is 0:05 on 1 February. The day entries keep the hour and minute
// and move the date, so tomorrow from 28 February is the 29th in 2024 but 1 March in 2023.
INSTANTIATE_TEST_SUITE_P(
    Table, Postponing,
    ::testing::Values(PostponeCase{Postponement::Min5, at(2024, 3, 4, 10, 0, 37), at(2024, 3, 4, 10, 5)},
                      PostponeCase{Postponement::Min1, at(2024, 3, 4, 23, 59, 59), at(2024, 3, 5, 0, 0)},
                      PostponeCase{Postponement::Hour1, at(2024, 3, 4, 23, 30), at(2024, 3, 5, 0, 30)},
                      PostponeCase{Postponement::Min15, at(2024, 1, 31, 23, 50), at(2024, 2, 1, 0, 5)},
                      PostponeCase{Postponement::Min30, at(2024, 2, 29, 23, 45), at(2024, 3, 1, 0, 15)},
                      PostponeCase{Postponement::Min30, at(2024, 12, 31, 23, 45), at(2025, 1, 1, 0, 15)},
                      PostponeCase{Postponement::Min10, at(2024, 3, 4, 8, 55), at(2024, 3, 4, 9, 5)},
                      PostponeCase{Postponement::Min3, at(2024, 3, 4, 8, 0), at(2024, 3, 4, 8, 3)},
                      PostponeCase{Postponement::Tomorrow, at(2024, 2, 28, 10, 0, 45), at(2024, 2, 29, 10, 0)},
                      PostponeCase{Postponement::Tomorrow, at(2023, 2, 28, 10, 0), at(2023, 3, 1, 10, 0)},
                      PostponeCase{Postponement::DayAfterTomorrow, at(2024, 12, 31, 7, 5), at(2025, 1, 2, 7, 5)}));

// ---- The file ----------------------------------------------------------------------

class ReminderFileTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so the tests do not see each other's
    // reminders. The file itself appears only when a test writes it.
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("Events.rem")); }
    test::TempDir dir;
};

TEST_F(ReminderFileTest, HostileTextsComeBackAsTheyWere)
{
    // The text becomes the section's name, so each entry holds something that could break an ini
    // heading or its reading: brackets, line breaks, blanks at the ends, quotes, a text shaped
    // like a key line, or a character windows-1251 lacks, such as the smiley. The entry with %5D
    // must come back with those three characters and not as a bracket, so a percent sign in the
    // text has to be told apart from one the writer adds.
    const QStringList texts = {
        QStringLiteral("Позвонить ]клиенту["),
        QStringLiteral("строка 1\nстрока 2\r\nстрока 3"),
        QStringLiteral("<b>жирный</b> & <FONT color=\"clRed\">красный</FONT>\">"),
        QStringLiteral(" пробелы по краям "),
        QStringLiteral("Скидка 5%5D и %25 и %u0041"),
        QStringLiteral("смайлик ☺ и евро €"),
        QStringLiteral("[начало"),
        QStringLiteral("a=b; c # d"),
        QStringLiteral("\"в кавычках\""),
        QStringLiteral("табуляция\tвнутри\t"),
        QStringLiteral("Title=подделка"),
    };
    ReminderFile file(path());
    int n = 0;
    for (const QString& text : texts) {
        ReminderDraft d;
        d.RemType = rem::Weekly;
        // The number is taken before the increment and DayOfWeek below after it, so the first
        // reminder is titled 0 and falls on day 1. That is why the check further down expects (i +
        // 1) % 7 for the reminder at index i.
        d.Title = QStringLiteral("]заголовок ") + QString::number(n++) + QStringLiteral(" <i>\n");
        d.Text = text;
        d.DayOfWeek = n % 7;
        d.Hour = 9;
        d.Minute = 5;
        file.Write(d.toReminder());
    }
    const QList<Reminder> all = file.ReadAll();
    ASSERT_EQ(all.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(all[i].Text, texts[i]);
        EXPECT_EQ(all[i].Title, QStringLiteral("]заголовок ") + QString::number(i) + QStringLiteral(" <i>\n"));
        EXPECT_EQ(all[i].RemType, rem::Weekly);
        EXPECT_EQ(all[i].DayOfWeek, QString::number((i + 1) % 7));
        // The hour is shown without padding and the minute with it: 9 and 5 give 9:05.
        EXPECT_EQ(all[i].timeText(), QStringLiteral("9:05"));
        // Lookup ignores letter case, Cyrillic included, so the upper-case form of each text must
        // still find its section.
        ASSERT_TRUE(file.Find(texts[i].toUpper()).has_value()) << texts[i].toStdString();
    }
    // The file is windows-1251, one section a reminder.
    const QByteArray bytes = bytesOf(path());
    // Only the closing bracket is escaped, as %5D. The opening one at the end of the text stays,
    // which is why the heading ends in "[]".
    EXPECT_TRUE(bytes.contains(toWindows1251(QStringLiteral("[Позвонить %5Dклиенту[]"))));
    // The leading line break counts only lines that begin with the key, one for each section. A
    // text whose own line break reached the file raw would split its heading over two lines.
    EXPECT_EQ(fromWindows1251(bytes).count(QStringLiteral("\nRemType=")),
              texts.size());
    // Erasing one by its text leaves the others.
    file.Erase(texts[1]);
    // Done after an erase on purpose: the section of texts[2] has moved up in the file, and the
    // write must find it by its text and not by an earlier position.
    file.SetLast(texts[2], QDate(2024, 3, 4));
    const QList<Reminder> left = file.ReadAll();
    ASSERT_EQ(left.size(), texts.size() - 1);
    EXPECT_EQ(left[1].Text, texts[2]);
    EXPECT_EQ(left[1].Last, QStringLiteral("04.03.2024"));
}

TEST_F(ReminderFileTest, OlderFilesReadAsWritten)
{
    // Written straight to disk and not through ReminderFile, whose writer would escape names that
    // older files hold as they stand.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The percent sign is followed by a blank, so it starts no escape and must be read as itself.
    // Time_H is padded as "09" to check that the time still shows as 9:05. The second section has
    // no RemType at all.
    f.write(toWindows1251(QStringLiteral("[Скидка 5% клиенту]\r\nTitle=Звонок\r\nRemType=1\r\nDate=04.03.2024\r\n"
                                         "Time_H=09\r\nTime_M=5\r\n\r\n[Без типа]\r\nTitle=x\r\n")));
    f.close();
    const QList<Reminder> all = ReminderFile(path()).ReadAll();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Text, QStringLiteral("Скидка 5% клиенту"));
    EXPECT_EQ(all[0].Title, QStringLiteral("Звонок"));
    EXPECT_EQ(all[0].timeText(), QStringLiteral("9:05"));
    EXPECT_TRUE(all[0].HasType);
    // A section without RemType is still listed, with HasType false to tell a missing type from a
    // stored one and RemType 0, which the due rules never report.
    EXPECT_FALSE(all[1].HasType);
    EXPECT_EQ(all[1].RemType, 0);
    // A name the writer would escape otherwise is written where it stands.
    ReminderFile(path()).SetLast(QStringLiteral("Скидка 5% клиенту"), QDate(2024, 3, 4));
    // Had SetLast looked only for the escaped form of the name, it would have added a third
    // section and left the real one without its Last.
    EXPECT_EQ(ReminderFile(path()).ReadAll().size(), 2);
    // A changed line keeps the file windows-1251 and its CR LF.
    ReminderFile(path()).SetLast(QStringLiteral("скидка 5% КЛИЕНТУ"), QDate(2024, 3, 5));
    const QByteArray bytes = bytesOf(path());
    // SetLast was called with other letter case, yet the heading keeps the spelling it had: the
    // section is matched without regard to case and its name is not rewritten.
    EXPECT_TRUE(bytes.contains(toWindows1251(QStringLiteral("[Скидка 5% клиенту]\r\n"))));
    EXPECT_TRUE(bytes.contains("Last=05.03.2024\r\n"));
}

TEST_F(ReminderFileTest, OlderFilesKeepBracketsInsideTheirTexts)
{
    // Older installations wrote a text with brackets as it stands; the
    // section's name runs to the last bracket of its line.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both names start with the same bracketed word. If a name ended at the first closing bracket,
    // the two sections would share one name, and marking, changing or erasing one of them would
    // hit the other.
    f.write(toWindows1251(QStringLiteral("[[Важно] позвонить Иванову]\r\nTitle=Звонок\r\nRemType=2\r\nDayOfWeek=0\r\n"
                                         "Time_H=9\r\nTime_M=0\r\n\r\n"
                                         "[[Важно] оплатить счет]\r\nTitle=Оплата\r\nRemType=2\r\nDayOfWeek=0\r\n"
                                         "Time_H=9\r\nTime_M=0\r\n")));
    f.close();
    ReminderFile file(path());
    const QList<Reminder> all = file.ReadAll();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Text, QStringLiteral("[Важно] позвонить Иванову"));
    EXPECT_EQ(all[1].Text, QStringLiteral("[Важно] оплатить счет"));
    EXPECT_EQ(all[1].Title, QStringLiteral("Оплата"));

    // The alert of the second marks the second, and only it.
    file.SetLast(all[1].Text, QDate(2024, 3, 4));
    const QList<Reminder> marked = file.ReadAll();
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0].Last, QString());
    EXPECT_EQ(marked[1].Last, QStringLiteral("04.03.2024"));
    // Monday 4 March 2024 at 9:30: the second is alerted, the first is due.
    const QDateTime monday(QDate(2024, 3, 4), QTime(9, 30));
    // Both reminders are for Monday at 9:00. The first has no Last, so half an hour later it is
    // due as kind 2; the second was marked this very day and must stay quiet.
    EXPECT_EQ(ReminderRules::Due(marked[0], monday, {}).kind, 2);
    EXPECT_FALSE(ReminderRules::Due(marked[1], monday, {}));

    // Changed and erased by their texts, each on its own.
    Reminder changed = marked[0];
    // Only the title changes, so Write must find the old heading with its unescaped brackets and
    // update it in place. Appending a new section with an escaped name would leave two reminders
    // at the end and not one.
    changed.Title = QStringLiteral("Звонок утром");
    file.Write(changed);
    file.Erase(marked[1].Text);
    const QList<Reminder> left = file.ReadAll();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].Text, QStringLiteral("[Важно] позвонить Иванову"));
    EXPECT_EQ(left[0].Title, QStringLiteral("Звонок утром"));
}

TEST_F(ReminderFileTest, ASectionWrittenTwiceIsAlertedOnce)
{
    // A hand-merged file holds one reminder's section twice, once in other
    // letter case. Every write by its text goes to the first section, so
    // both read as the first: its alert marks both and comes once.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sections differ in title and minute, so the checks below can tell which one a value came
    // from: the second reads as "Звонок" with minute 0, not "Звонок 2" with 15.
    f.write(toWindows1251(QStringLiteral("[Позвонить Иванову]\r\nTitle=Звонок\r\nRemType=2\r\nDayOfWeek=0\r\n"
                                         "Time_H=9\r\nTime_M=0\r\n\r\n"
                                         "[позвонить иванову]\r\nTitle=Звонок 2\r\nRemType=2\r\nDayOfWeek=0\r\n"
                                         "Time_H=9\r\nTime_M=15\r\n")));
    f.close();
    ReminderFile file(path());
    const QList<Reminder> all = file.ReadAll();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].Title, QStringLiteral("Звонок"));
    EXPECT_EQ(all[1].Time_M, QStringLiteral("0"));

    // Monday 4 March 2024, one tick a second from 9:30.
    FixedClock clock(at(2024, 3, 4, 9, 30));
    const ReminderRules rules(clock, {});
    int alerts = 0;
    // The first tick finds index 0, and SetLast marks the first section. From the second tick on
    // both entries read that Last, and FirstDue returns -1. If the second entry kept its own
    // values it would be due on each later tick, since the mark goes to the first section, and the
    // count would reach 5.
    for (int tick = 0; tick < 5; ++tick) {
        clock.set(at(2024, 3, 4, 9, 30, tick));
        const QList<Reminder> now = file.ReadAll();
        const int i = rules.FirstDue(now, nullptr);
        if (i < 0)
            continue;
        ++alerts;
        file.SetLast(now[i].Text, clock.today());  // what its alert does
    }
    EXPECT_EQ(alerts, 1);
}

TEST_F(ReminderFileTest, ChangingTheScheduleForgetsLastAndThePostponement)
{
    ReminderFile file(path());
    Reminder r = weekly(0, 10, 0);
    r.Text = QStringLiteral("Планёрка");
    r.Title = QStringLiteral("Каждый понедельник");
    file.Write(r);
    file.SetLast(r.Text, QDate(2024, 3, 4));
    // The section exists, so the postponement is added beside the schedule: the type stays Weekly
    // and Last stays too. When there is no such section, Postpone writes a new once reminder
    // instead, as the next test shows.
    file.Postpone(r.Text, r.Title, at(2024, 3, 4, 10, 5));
    std::optional<Reminder> stored = file.Find(r.Text);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->RemType, rem::Weekly);
    EXPECT_EQ(stored->Last, QStringLiteral("04.03.2024"));
    EXPECT_EQ(stored->Postponed, QStringLiteral("04.03.2024 10:05"));
    // The title alone: Last and the postponement stay.
    r.Title = QStringLiteral("Новый заголовок");
    // r itself has empty Last and Postponed, since both were set through the file. They survive
    // because Write without its second argument leaves the stored ones alone, so an editor can
    // save a title without making today's alert come again.
    file.Write(r);
    EXPECT_EQ(file.Find(r.Text)->Last, QStringLiteral("04.03.2024"));
    EXPECT_FALSE(file.Find(r.Text)->Postponed.isEmpty());
    // The postponed alert clears the postponement only.
    file.ClearPostponed(r.Text);
    EXPECT_TRUE(file.Find(r.Text)->Postponed.isEmpty());
    EXPECT_EQ(file.Find(r.Text)->RemType, rem::Weekly);
    // A new schedule: neither stays.
    file.Postpone(r.Text, r.Title, at(2024, 3, 4, 10, 5));
    r.Time_H = QStringLiteral("11");
    // The true says that the schedule changed. Last and Postponed belong to the old time: a Last
    // of today would silence the new 11:00 alert, and the old postponement would bring up an alert
    // nobody expects.
    file.Write(r, true);
    stored = file.Find(r.Text);
    EXPECT_TRUE(stored->Last.isEmpty());
    EXPECT_TRUE(stored->Postponed.isEmpty());
}

TEST_F(ReminderFileTest, AOnceReminderPostponedAfterItsAlertComesBack)
{
    ReminderFile file(path());
    // The closing bracket, line break and tags make sure that the section written anew goes
    // through the same escaping as the first one.
    const QString text = QStringLiteral("Отправить договор ]\n<b>срочно</b>");
    Reminder r = once(QStringLiteral("04.03.2024"), 10, 0);
    r.Text = text;
    r.Title = QStringLiteral("Договор");
    file.Write(r);
    // The alert erased it; postponing past midnight writes it again for the
    // next day.
    file.Erase(text);
    EXPECT_FALSE(file.Find(text));
    // 23:30 plus an hour is 0:30 on 5 March, so the date has to move along with the time. Keeping
    // 4 March would make the reminder look long overdue at once.
    const QDateTime moment = PostponedMoment(Postponement::Hour1, at(2024, 3, 4, 23, 30));
    // The title is passed in because the alert has erased the section, and there is nothing left
    // in the file to take it from.
    file.Postpone(text, r.Title, moment);
    const std::optional<Reminder> back = file.Find(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RemType, rem::Once);
    // The moment is split over the ordinary Date, Time_H and Time_M fields, so the rewritten
    // reminder is due by the normal once rules.
    EXPECT_EQ(back->Date, QStringLiteral("05.03.2024"));
    EXPECT_EQ(back->Time_H, QStringLiteral("0"));
    EXPECT_EQ(back->Time_M, QStringLiteral("30"));
    EXPECT_EQ(back->Title, QStringLiteral("Договор"));
    // Not due before, due at its moment, and not earlier the same evening.
    EXPECT_EQ(ReminderRules::Due(*back, at(2024, 3, 4, 23, 31), {}).kind, 0);
    EXPECT_EQ(ReminderRules::Due(*back, at(2024, 3, 5, 0, 30), {}).kind, 1);
}

TEST_F(ReminderFileTest, ExportAndImportCopyTheFileAndKeepItWhenTheSourceIsUnreadable)
{
    ReminderFile file(path());
    Reminder r = once(QStringLiteral("04.03.2024"), 10, 0);
    r.Text = QStringLiteral("Экспорт");
    file.Write(r);
    const QString out = QDir(dir.path()).filePath(QStringLiteral("копия.rmd"));
    file.CopyTo(out);
    EXPECT_EQ(bytesOf(out), bytesOf(path()));
    // A source that cannot be read must throw before the current file is touched; the count on the
    // next line shows that the reminder is still there.
    EXPECT_THROW(file.ReplaceFrom(QDir(dir.path()).filePath(QStringLiteral("нет.rmd"))), IniError);
    EXPECT_EQ(file.ReadAll().size(), 1);
    // Empties the list first, so that the reminder found after the import can only have come from
    // the copy.
    file.Erase(r.Text);
    file.ReplaceFrom(out);
    // value(0) gives a default Reminder for an empty list, so a failed import shows up as a failed
    // comparison and not as an index out of range.
    EXPECT_EQ(file.ReadAll().value(0).Text, QStringLiteral("Экспорт"));
    file.Clear();
    EXPECT_FALSE(file.exists());
    // With no file there are simply no reminders; reading must not throw, since this is also the
    // state before the first write.
    EXPECT_TRUE(file.ReadAll().isEmpty());
}

// ---- The poll over a file ------------------------------------------------------------

TEST_F(ReminderFileTest, ABadDateNeitherStopsThePollNorRepeats)
{
    ReminderFile file(path());
    Reminder leap = yearly(1, 29, 10, 0);
    leap.Text = QStringLiteral("29 февраля");
    Reminder broken = once(QStringLiteral("31.02.2025"), 10, 0);
    broken.Text = QStringLiteral("Нет такого дня");
    Reminder due = once(QStringLiteral("28.02.2025"), 10, 0);
    due.Text = QStringLiteral("Сегодня");
    // The order matters: the two reminders without a valid day in 2025 come first, so the index 2
    // expected below proves that the poll went past both and reached the good one.
    for (const Reminder& r : {leap, broken, due})
        file.Write(r);
    FixedClock clock(at(2025, 2, 28, 10, 0));
    // Days are counted on both sides so that a 29 February quietly moved to the 28th or to 1 March
    // would show up as an alert. It must give nothing in 2025.
    const ReminderRules rules(clock, {3, 3});
    ReminderDue kind;
    EXPECT_EQ(rules.FirstDue(file.ReadAll(), &kind), 2);
    EXPECT_EQ(kind.kind, 1);
    file.Erase(due.Text);  // what its alert does
    // The due reminder is gone, and these moments cover the same minute a second later, the day
    // after and three days after. Neither remaining date may turn up as late.
    for (const QDateTime& t : {at(2025, 2, 28, 10, 0, 1), at(2025, 3, 1, 12, 0), at(2025, 3, 3, 12, 0)}) {
        clock.set(t);
        EXPECT_EQ(rules.FirstDue(file.ReadAll(), nullptr), -1) << t.toString().toStdString();
    }
}

TEST_F(ReminderFileTest, AnAdvanceAlertFiresOnceThenTheDayItself)
{
    ReminderFile file(path());
    Reminder r = yearly(0, 10, 9, 0);
    r.Text = QStringLiteral("День рождения");
    file.Write(r);
    FixedClock clock(at(2024, 1, 7, 9, 0));
    const ReminderRules rules(clock, {0, 3});
    QList<int> kinds;
    // The date is 10 January at 9:00 with three days ahead. On the 7th kind 8 fires and Last is
    // set, which silences the following minutes and the 8th and 9th. On the 10th kind 1 fires in
    // spite of that Last, and the new Last keeps the rest of that day and the 11th quiet.
    for (int day = 7; day <= 11; ++day) {
        for (int minute = 0; minute < 3; ++minute) {
            clock.set(at(2024, 1, day, 9, minute));
            ReminderDue due;
            if (rules.FirstDue(file.ReadAll(), &due) == 0) {
                kinds << due.kind;
                file.SetLast(r.Text, clock.today());  // what its alert does
            }
        }
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(kinds, (QList<int>{8, 1}));
}

TEST_F(ReminderFileTest, RemindersDueInOneMinuteComeInFileOrder)
{
    ReminderFile file(path());
    for (const char* text : {"Первое", "Второе"}) {
        Reminder r = once(QStringLiteral("04.03.2024"), 10, 0);
        r.Text = QString::fromUtf8(text);
        file.Write(r);
    }
    FixedClock clock(at(2024, 3, 4, 10, 0));
    const ReminderRules rules(clock, {});
    QStringList order;
    // One tick more than there are reminders, so the last poll can find nothing and leave the
    // loop. Each tick reads the file again, because erasing the first reminder moves the second to
    // index 0.
    for (int tick = 0; tick < 3; ++tick) {
        const QList<Reminder> all = file.ReadAll();
        const int i = rules.FirstDue(all, nullptr);
        if (i < 0)
            break;
        order << all[i].Text;
        file.Erase(all[i].Text);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Первое"), QStringLiteral("Второе")}));
}

// ---- Texts, checks, sounds -------------------------------------------------------------

TEST(ReminderTexts, AlertShowsTextAsTextAndKeepsItsKey)
{
    test::TempDir dir;
    const QString lng = QDir(dir.path()).filePath(QStringLiteral("Russian.lng"));
    QFile f(lng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Holds just the words this alert uses. Day1 is Monday, so the language file counts weekdays
    // from 1 while DayOfWeek counts from 0.
    f.write(QStringLiteral("[Reminder]\nTodayAt=Сегодня в\nNewWeeklyBtn=Еженедельное\nRemind=напоминание\n"
                           "Today=Сегодня\nTime=время\n[Schedule]\nDay1=Понедельник\n")
                .toUtf8());
    f.close();
    const ReminderLanguage lang = ReminderLanguage::Load(lng);
    Reminder r = weekly(0, 10, 0);
    r.Text = QStringLiteral("Позвонить <b>\"Ромашке\"</b> ]\nи в</FONT>\">");
    r.Title = QStringLiteral("<script>");
    // The braces are the due result: kind 1, not postponed.
    const ReminderAlert a = BuildReminderAlert(r, {1, false}, at(2024, 3, 4, 10, 0), lang);
    // The alert hands back the raw text, not the escaped one, because marking, erasing and
    // postponing look the reminder up by it.
    EXPECT_EQ(a.Text, r.Text);
    EXPECT_EQ(a.Icon, 0);
    EXPECT_TRUE(a.Html.contains(QStringLiteral("Сегодня <FONT color=\"clRed\">Понедельник")));
    EXPECT_TRUE(a.Html.contains(QStringLiteral("время <FONT color=\"clRed\">10:00")));
    EXPECT_TRUE(a.Html.contains(QStringLiteral("Еженедельное напоминание")));
    EXPECT_TRUE(a.Html.contains(QStringLiteral("&lt;script&gt;")));
    // Escaping has to come before the line break is turned into a br tag. The other way round, the
    // tag itself would be escaped and shown as text.
    EXPECT_TRUE(a.Html.contains(
        QStringLiteral("Позвонить &lt;b&gt;&quot;Ромашке&quot;&lt;/b&gt; ]<br>и в&lt;/FONT&gt;&quot;&gt;")));
    EXPECT_FALSE(a.Html.contains(QStringLiteral("<script>")));
    // Missing texts are empty, not an error.
    const ReminderAlert none = BuildReminderAlert(r, {3, false}, at(2024, 3, 4, 10, 0), ReminderLanguage{});
    // Kind 3, a missed reminder, gets icon 1, where the one at its minute above got 0.
    EXPECT_EQ(none.Icon, 1);
}

TEST(ReminderTexts, EditorChecksInTheirOrder)
{
    // The 40 seconds are there for the first check: 10:30:00 is already past at this moment, yet
    // minute 30 must be accepted, so the comparison goes by whole minutes.
    const QDateTime now = at(2024, 3, 4, 10, 30, 40);
    Reminder stored = once(QStringLiteral("05.03.2024"), 10, 0);
    stored.Text = QStringLiteral("Занято");
    const QList<Reminder> all{stored};
    ReminderDraft d;
    d.Title = QStringLiteral("t");
    d.Text = QStringLiteral("новое");
    d.Date = now.date();
    d.Hour = 10;
    d.Minute = 30;
    EXPECT_EQ(ReminderProblems(d, all, {}, now), QStringList());  // this minute is accepted
    d.Minute = 29;
    // A time earlier today and an earlier day are told apart: 10:29 today gives EnterDateTime,
    // yesterday gives EnterDay even though its time is past as well.
    EXPECT_EQ(ReminderProblems(d, all, {}, now), QStringList{QStringLiteral("EnterDateTime")});
    d.Date = now.date().addDays(-1);
    EXPECT_EQ(ReminderProblems(d, all, {}, now), QStringList{QStringLiteral("EnterDay")});
    ReminderDraft empty;
    empty.Text = QStringLiteral("ЗАНЯТО");
    // All problems are returned together, in the order title, text, date. The text clashes with
    // the stored one in spite of its letter case, in line with how the file looks sections up.
    EXPECT_EQ(ReminderProblems(empty, all, {}, now),
              (QStringList{QStringLiteral("EnterTitle"), QStringLiteral("RemindExists"), QStringLiteral("EnterDate")}));
    // The reminder being changed keeps its own text.
    empty.Title = QStringLiteral("t");
    empty.RemType = rem::Weekly;
    // The third argument is the text the reminder had before the change. It matches the stored
    // one, so RemindExists is not reported; without it no reminder could be saved under its own
    // text.
    EXPECT_EQ(ReminderProblems(empty, all, QStringLiteral("занято"), now), QStringList{QStringLiteral("EnterDayOfWeek")});
    empty.RemType = rem::Yearly;
    empty.Text.clear();
    EXPECT_EQ(ReminderProblems(empty, all, {}, now),
              (QStringList{QStringLiteral("EnterText"), QStringLiteral("EnterMonth")}));
}

TEST(ReminderTexts, ReplaceKeepsAtMost250CharactersAfterTheFind)
{
    // The last argument asks for matching letter case. It is false here, so the lower-case search
    // finds the first name, and the second occurrence stays as it is.
    EXPECT_EQ(ReplaceFirst(QStringLiteral("Позвонить Иванову и Иванову"), QStringLiteral("иванову"),
                           QStringLiteral("Петрову"), false),
              QStringLiteral("Позвонить Петрову и Иванову"));
    // With letter case respected "B" is not in the text, which then comes back unchanged.
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QStringLiteral("B"), QStringLiteral("x"), true), QStringLiteral("abc"));
    // 300 letters follow the match and 250 are kept, so the result is 251 characters long. The
    // limit counts from the end of the match, not from the start of the text.
    const QString tail(300, u'я');
    EXPECT_EQ(ReplaceFirst(QStringLiteral("a") + tail, QStringLiteral("a"), QStringLiteral("b"), true),
              QStringLiteral("b") + tail.left(250));
}

TEST(ReminderSoundFiles, PlainNamesOnlyAndCopiesIntoTheDataFolder)
{
    // Accepted names have a known sound extension in either letter case and no way out of their
    // folder: slashes of both kinds, a drive colon, a leading dot and a leading blank are refused.
    // So are an empty name and "mid", which is an extension without a dot.
    const struct {
        const char* name;
        bool plain;
    } names[] = {{"звонок.wav", true}, {"Ring.MP3", true}, {"tune.mid", true},   {"../x.wav", false},
                 {"a/b.wav", false},   {"a\\b.wav", false}, {".hidden.wav", false}, {"x.txt", false},
                 {"C:x.wav", false},   {"", false},         {"mid", false},        {" x.wav", false}};
    for (const auto& n : names)
        EXPECT_EQ(ReminderSounds::PlainName(QString::fromUtf8(n.name)), n.plain) << n.name;

    test::TempDir data, program, elsewhere;
    auto touch = [](const QString& dir, const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    touch(program.path(), QStringLiteral("event.wav"), "program");
    touch(program.path(), QStringLiteral("readme.txt"), "x");
    touch(elsewhere.path(), QStringLiteral("Звонок.wav"), "chosen");
    // The same name as in the program folder but with other bytes, so the checks below can tell
    // which of the two files was copied or overwritten.
    touch(elsewhere.path(), QStringLiteral("event.wav"), "mine");
    const ReminderSounds sounds(data.path(), program.path());
    // The return value is the bare name, which can later be handed to PathOf to get the full path.
    EXPECT_EQ(sounds.CopyIn(QDir(elsewhere.path()).filePath(QStringLiteral("Звонок.wav"))), QStringLiteral("Звонок.wav"));
    EXPECT_EQ(sounds.CopyIn(QDir(elsewhere.path()).filePath(QStringLiteral("event.wav"))), QStringLiteral("event.wav"));
    EXPECT_EQ(bytesOf(QDir(data.path()).filePath(QStringLiteral("Звонок.wav"))), QByteArray("chosen"));
    // The program folder is never written; the data folder's file plays.
    EXPECT_EQ(bytesOf(QDir(program.path()).filePath(QStringLiteral("event.wav"))), QByteArray("program"));
    EXPECT_EQ(sounds.PathOf(QStringLiteral("event.wav")), QDir(data.path()).filePath(QStringLiteral("event.wav")));
    // event.wav now lies in both folders but is listed once, and readme.txt is left out because it
    // is no sound.
    EXPECT_EQ(sounds.Names(), (QStringList{QStringLiteral("event.wav"), QStringLiteral("Звонок.wav")}));
    // Climbs out of the data folder to the event.wav in the other one. The answer must be empty,
    // the same as for a sound that does not exist, and not a path outside the two folders.
    EXPECT_EQ(sounds.PathOf(QStringLiteral("../") + QFileInfo(elsewhere.path()).fileName() + QStringLiteral("/event.wav")),
              QString());
    EXPECT_EQ(sounds.PathOf(QStringLiteral("нет.wav")), QString());
    // The source exists, so the exception comes from its extension and not from a failed read.
    EXPECT_THROW(sounds.CopyIn(QDir(program.path()).filePath(QStringLiteral("readme.txt"))), std::runtime_error);
}

TEST(ReminderSettingsFile, DefaultsAndHandSetValues)
{
    test::TempDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Settings.ini"));
    // No file has been written yet, so these are the built-in defaults; a missing file is no
    // error.
    ReminderSettings s = ReminderSettings::Read(path);
    EXPECT_EQ(s.ColorMode, 1);
    EXPECT_TRUE(s.ToolBarShow);
    EXPECT_EQ(s.DisplayTime, 3000);
    EXPECT_EQ(s.AlertAlphaEnd, 225);
    EXPECT_FALSE(s.KeepAlertWhileSound);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The WaveLength key is what sets KeepAlertWhileSound. A negative day count is read as 0, so
    // -3 switches late reports off and does not reach the due rules as a negative range.
    f.write("[Reminder]\nColorMode=3\nWaveLength=1\nAfterDaysCount=-3\nBeforeDaysCount=5\nAlertAutoHide=1\n");
    f.close();
    s = ReminderSettings::Read(path);
    EXPECT_EQ(s.ColorMode, 3);
    EXPECT_TRUE(s.KeepAlertWhileSound);
    EXPECT_TRUE(s.AlertAutoHide);
    EXPECT_EQ(s.Counts.AfterDaysCount, 0);
    EXPECT_EQ(s.Counts.BeforeDaysCount, 5);
    // Writes one key into the existing file. ToolBarShow was true by default, so reading false
    // shows that the write arrived, and ColorMode still being 3 shows that the other keys were
    // kept.
    ReminderSettings::Write(path, QStringLiteral("ToolBarShow"), 0);
    EXPECT_FALSE(ReminderSettings::Read(path).ToolBarShow);
    EXPECT_EQ(ReminderSettings::Read(path).ColorMode, 3);
}

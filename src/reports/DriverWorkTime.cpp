/*
 * Splits the time of drivers' orders into working and non-working minutes and lays the result out
 * as a sheet with a row for each driver. The orders of a driver go one by one through
 * CountWorkMinutes, their minutes and kilometres are summed, and WorkRowOf turns the sums into
 * rounded hours and shares of the mileage. Hours are rounded after the summing, so the rounding of
 * single orders does not pile up. The daily window arrives in the request; ReadWorkWindow and
 * StoreWorkWindow keep it in the constants table between runs.
 */
#include "reports/DriverWorkTime.h"

#include "platform/db/Query.h"
#include "reports/ReportFrame.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <algorithm>

namespace kv::report {

using db::Query;
using office::Sheet;

namespace {

int MinuteOfDay(const QTime& t)
{
    return t.hour() * 60 + t.minute();
}

// Tenths of an hour from minutes, a half to the even tenth.
double Hours(qint64 minutes)
{
    // A tenth is 6 minutes, so r is 3 on an exact half: 45 minutes give q = 7, odd, and become
    // 0.8, while 27 give q = 4 and stay 0.4.
    qint64 q = minutes / 6;
    const qint64 r = minutes % 6;
    if (r > 3 || (r == 3 && q % 2 != 0))
        ++q;
    return double(q) / 10.0;
}

double KmShare(qint64 part, qint64 all, qint64 km)
{
    if (all == 0)
        return 0;
    // Both shares are cut to whole per cent, so they may add up to less than the mileage: minutes
    // split 1 to 2 over 100 km give 33 and 66.
    const qint64 percent = 100 * part / all;
    return double(percent * km) / 100.0;
}

}  // namespace

WorkMinutes CountWorkMinutes(const QDateTime& start, const QDateTime& end, const QTime& from, const QTime& to,
                             const QSet<QDate>& daysOff, bool useNight)
{
    WorkMinutes m;
    // The times as the wall clock shows them, by their fields: a time in the
    // hour a change to summer time skips is no moment of the machine's zone,
    // yet it has its day and its clock time.
    if (!start.date().isValid())
        return m;
    // The window in minute marks: a mark hh:mm:00 is in when from <= it <= to.
    const int fromSec = QTime(0, 0).secsTo(from);
    // Rounded up, as a mark before the bound is outside: 08:00:30 gives 481, that is 08:01. The
    // end below is rounded down for the same reason.
    const int windowFirst = (fromSec + 59) / 60;
    // -1 lies before the first mark of a day, so without a valid end the window holds no mark.
    const int windowLast = to.isValid() ? QTime(0, 0).secsTo(to) / 60 : -1;
    const QDate firstDay = start.date();
    const int firstMinute = MinuteOfDay(start.time());
    QDate lastDay = firstDay;
    int lastMinute = firstMinute;
    const QDate endDay = end.date();
    const int endMinute = MinuteOfDay(end.time());
    // With no end, or an end before the start, lastDay and lastMinute keep the start, and the
    // order counts as one mark.
    if (endDay.isValid() && (endDay > firstDay || (endDay == firstDay && endMinute >= firstMinute))) {
        lastDay = endDay;
        lastMinute = endMinute;
    }
    for (QDate d = firstDay; d <= lastDay; d = d.addDays(1)) {
        const int a = d == firstDay ? firstMinute : 0;
        const int b = d == lastDay ? lastMinute : 1439;
        // Both ends count, hence the + 1: 07:50 to 08:10 against 08:00 to 20:00 is 490 - 480 + 1 =
        // 11 marks inside, and 21 - 11 = 10 outside. The max gives 0 where the day's stretch and
        // the window do not meet.
        const int inWindow = std::max(0, std::min(b, windowLast) - std::max(a, windowFirst) + 1);
        const int outside = (b - a + 1) - inWindow;
        if (daysOff.contains(d))
            m.nonWorking += inWindow;
        else
            m.working += inWindow;
        if (useNight)
            m.nonWorking += outside;
    }
    return m;
}

WorkRow WorkRowOf(const WorkMinutes& m, qint64 km)
{
    WorkRow r;
    r.working = Hours(m.working);
    r.nonWorking = Hours(m.nonWorking);
    // Rounded from the summed minutes, not added from the two cells, so the row may not add up: 9
    // and 9 minutes show 0.2 and 0.2 but 0.3 in total.
    r.total = Hours(m.working + m.nonWorking);
    r.km = km;
    r.kmWorking = KmShare(m.working, m.working + m.nonWorking, km);
    r.kmNonWorking = KmShare(m.nonWorking, m.working + m.nonWorking, km);
    return r;
}

office::Workbook BuildDriverWorkTime(AppContext& ctx, const DriverWorkRequest& r)
{
    office::Workbook wb = NewReport(ctx, QStringLiteral("Трудовой отчет"));
    Sheet& s = wb.sheet(1);
    const QString name = QStringLiteral("Суммарный трудовой отчет по водителям");
    s.set(1, 1, name + QChar(10) + PeriodText(r.begin, r.end, true));
    office::Font bold;
    bold.bold = true;
    s.setCharactersFont({1, 1}, 1, int(name.size()), bold);
    s.cell({1, 1}).setWrap(true).setAlignment({}, office::VAlign::Top);
    s.setRowHeight(1, 36);
    s.range(QStringLiteral("A1:G1")).merge();

    // A2:A3 merged below: the caption stands in its first cell.
    s.set(2, 1, QStringLiteral("ФИО водителя"));
    s.set(2, 2, QStringLiteral("Рабочее время"));
    s.set(2, 4, QStringLiteral("Нерабочее время"));
    s.set(2, 6, QStringLiteral("Итого"));
    for (int c : {2, 4, 6}) {
        s.set(3, c, QStringLiteral("часов"));
        s.set(3, c + 1, QStringLiteral("км"));
    }
    SetInteriorColor(s, 2, 7);
    SetInteriorColor(s, 3, 7);
    s.range(QStringLiteral("A2:G3")).setBorders(office::AllEdges);
    for (const char* area : {"A2:A3", "B2:C2", "D2:E2", "F2:G2"})
        s.range(QString::fromLatin1(area)).merge();
    office::Font heading;
    heading.name = QStringLiteral("Tahoma");
    heading.size = 8;
    heading.bold = true;
    s.range(QStringLiteral("A2:G3")).setFont(heading).setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setColumnWidth(1, 40);
    for (int c = 2; c <= 7; ++c)
        s.setColumnWidth(c, 9);

    int y = 3;
    for (const auto& [id, driver] : r.drivers) {
        ++y;
        s.set(y, 1, driver);
        Query q(ctx.db());
        // The join drops an order without a row in Оплата, its hours as well as its mileage.
        q.add(QStringLiteral("select Заказы.НачалоЗаказа as НачалоЗаказа, Заказы.ОкончаниеЗаказа as ОкончаниеЗаказа, Оплата.Пробег as Пробег"
                             " from Заказы, Оплата where Заказы.ID=Оплата.Заказ_ID and Заказы.Клиент_ID>0 and Заказы.Водитель_ID=:Водитель"));
        q.bind(QStringLiteral("Водитель"), id);
        // The period is set on the order's start, and the count below is not cut at r.end: an
        // order running past it counts in full.
        AddPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), r.begin, r.end);
        // Made at sign-in from the user's scope: whole numbers only.
        if (!ctx.session().UserGroup.isEmpty())
            q.add(ctx.session().UserGroup);
        if (!r.allFirms)
            q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
        q.open();
        WorkMinutes all;
        qint64 km = 0;
        for (; !q.eof(); q.next()) {
            const WorkMinutes m = CountWorkMinutes(q.dateTime(QStringLiteral("НачалоЗаказа")), q.dateTime(QStringLiteral("ОкончаниеЗаказа")),
                                                   r.from, r.to, r.daysOff, r.useNight);
            all.working += m.working;
            all.nonWorking += m.nonWorking;
            // The cast drops a fraction order by order, before the sum.
            km += qint64(q.number(QStringLiteral("Пробег")));
        }
        const WorkRow row = WorkRowOf(all, km);
        s.set(y, 2, row.working);
        s.set(y, 3, row.kmWorking);
        s.set(y, 4, row.nonWorking);
        s.set(y, 5, row.kmNonWorking);
        s.set(y, 6, row.total);
        s.set(y, 7, double(row.km));
    }
    // Without drivers y is still 3, and the range would run backwards into the headings.
    if (y >= 4)
        s.range({{4, 1}, {y, 7}}).setBorders(office::AllEdges);
    SetupPage(ctx, s, true);
    office::PageSetup page = s.pageSetup();
    page.top = page.left = page.right = page.bottom = 40;
    s.setPageSetup(page);
    s.select({2, 9});
    return wb;
}

QString MakeDriverWorkTime(AppContext& ctx, const DriverWorkRequest& r)
{
    const office::Workbook wb = BuildDriverWorkTime(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Суммарный трудовой отчет по водителям"), false, QStringLiteral("Трудовой отчет по водителям"));
}

std::pair<QTime, QTime> ReadWorkWindow(AppContext& ctx)
{
    // A missing key and a text that fits neither form both end in the fallback; the form with
    // seconds, the one StoreWorkWindow writes, is tried first.
    const auto read = [&](const QString& key, const QTime& fallback) {
        Query q(ctx.db(), QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
        q.bind(QStringLiteral("Ключ"), key).open();
        if (q.eof())
            return fallback;
        const QString text = q.str(QStringLiteral("Значение")).trimmed();
        for (const char* form : {"H:mm:ss", "H:mm"}) {
            const QTime t = QTime::fromString(text, QString::fromLatin1(form));
            if (t.isValid())
                return t;
        }
        return fallback;
    };
    return {read(QStringLiteral("WT_from"), QTime(8, 0)), read(QStringLiteral("WT_to"), QTime(20, 0))};
}

void StoreWorkWindow(AppContext& ctx, const QTime& from, const QTime& to)
{
    for (const auto& [key, t] : {std::pair{QStringLiteral("WT_from"), from}, std::pair{QStringLiteral("WT_to"), to}}) {
        Query q(ctx.db(), QStringLiteral("update Константы set Значение=:Значение where Ключ=:Ключ"));
        q.bind(QStringLiteral("Значение"), t.toString(QStringLiteral("HH:mm:ss"))).bind(QStringLiteral("Ключ"), key).exec();
    }
}

}  // namespace kv::report

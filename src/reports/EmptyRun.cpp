/*
 * Lays out chosen orders as a chain and works out, from one order to the next, the empty road
 * between them and the idle time. BuildEmptyRunReport walks the rows and carries the last
 * unloading point and the end time of an order forward to the row after it. Distances come through
 * a function the caller may supply; otherwise AskRouteHelper sends a request to the helper program
 * and polls for its answer. Since polling lets window events run, g_running is set for the length
 * of the build, and EmptyRunReport turns away a second start.
 */
#include "reports/EmptyRun.h"

#include "order/RouteDistance.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QScopedValueRollback>
#include <QThread>

#include <cmath>

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

const QString kEmptyRunTitle = QStringLiteral("Порожний пробег");
const QString kPointSeparator = QStringLiteral("; ");

// A run is under way: its waits for the helper let the window events run,
// and a second run started meanwhile would take the helper (and the answer)
// from the first.
bool g_running = false;

QString FirstRoutePoint(const QString& list)
{
    const qsizetype at = list.indexOf(kPointSeparator);
    return at < 0 ? list : list.left(at);
}

QString LastRoutePoint(const QString& list)
{
    // With "A; B; C" the last separator is found and "C" is left; a list without a separator is a
    // single point and comes back whole.
    const qsizetype at = list.lastIndexOf(kPointSeparator);
    return at < 0 ? list : list.mid(at + kPointSeparator.size());
}

// The time of the last unloading point of an order with several: "05.03.2023
// 14:30" (the time when it is written); nothing when it is no date.
std::optional<QDateTime> LastUnloadTime(AppContext& ctx, int order)
{
    Query q(ctx.db(), QStringLiteral("select ДатаВремя from Маршруты where Заказ_ID=:Заказ and Тип=2 order by Пункт, ID"));
    q.bind(QStringLiteral("Заказ"), order).open();
    if (q.isEmpty())
        return std::nullopt;
    // Record numbers start at 0, so this is the last row in the order of Пункт.
    q.setRecNo(q.recordCount() - 1);
    // simplified() leaves single blanks, so the date fills the first 10 characters and the time
    // starts at 11 whatever blanks were typed.
    const QString text = q.str(QStringLiteral("ДатаВремя")).simplified();
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid())
        return std::nullopt;
    QTime time = QTime::fromString(text.mid(11).trimmed(), QStringLiteral("hh:mm"));
    if (!time.isValid())
        time = QTime::fromString(text.mid(11).trimmed(), QStringLiteral("h:mm"));
    // A date without a readable time still counts, as midnight of that day.
    return QDateTime(day, time.isValid() ? time : QTime(0, 0));
}

}  // namespace

std::optional<double> KilometresOf(const QString& way)
{
    QString text = way.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double km = text.toDouble(&ok);
    if (!ok || !std::isfinite(km))
        return std::nullopt;
    return km;
}

// The old answer for the pair is cleared before the request is written, so that the loop does not
// take it for the new one. The order of clearing, writing and starting has to stay.
RoadDistance AskRouteHelper(AppContext& ctx, const QString& from, const QString& to)
{
    const RouteHelper helper(ctx.env().ProgramDir);
    if (!helper.installed())
        return {RoadDistance::State::NoHelper, {}};
    // An answer still waiting for an order window is left to it.
    helper.clearAnswer(from, to);
    // An address the request cannot hold (a line break in it, say) is not
    // the want of a helper: the reason is told.
    try {
        helper.writeRequest(from, to);
    } catch (const IniError& e) {
        return {RoadDistance::State::Failed, e.message()};
    }
    if (!helper.start(false))
        return {RoadDistance::State::Failed, QStringLiteral("программа маршрутов не запустилась.")};
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Read before the clock is checked, so an answer that came during the last sleep is still
        // taken.
        if (const std::optional<QString> way = helper.readAnswer(from, to)) {
            helper.clearAnswer(from, to);
            return {RoadDistance::State::Answered, *way};
        }
        if (clock.elapsed() >= RouteAnswerWaitMs)
            return {RoadDistance::State::TimedOut, {}};
        // Keeps the windows alive during the wait, and is also where a second run could be
        // started.
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
}

Workbook BuildEmptyRunReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress, const RoadDistanceFn& distance)
{
    // Put back on every way out, an exception included; a flag left true would block later runs.
    const QScopedValueRollback<bool> running(g_running, true);
    Workbook wb = NewReport(ctx, kEmptyRunTitle);
    Sheet& s = wb.sheet(1);
    OneLineTitle(s, kEmptyRunTitle, 7);
    const QChar br(10);
    const QStringList captions = {QStringLiteral("№ заказа"), QStringLiteral("Дата"), QStringLiteral("Загрузка"), QStringLiteral("Разгрузка"),
                                  QStringLiteral("Номер а/м"), QStringLiteral("Порожний пробег,") + br + QStringLiteral("км"),
                                  QStringLiteral("Время простоя,") + br + QStringLiteral("ч")};
    for (int c = 1; c <= captions.size(); ++c)
        s.set(2, c, captions[c - 1]);
    SetInteriorColor(s, 2, 7);
    HeaderLook(s, 7);

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Загрузка, Разгрузка, Номер, НачалоЗаказа, ОкончаниеЗаказа"));
    q.add(QStringLiteral("from Заказы inner join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    q.add(QStringLiteral("order by НачалоЗаказа, Заказы.ID"));
    q.open();

    const RoadDistanceFn ask = distance ? distance : [&ctx](const QString& from, const QString& to) { return AskRouteHelper(ctx, from, to); };
    // One request for each pair of addresses, however often it comes back.
    QHash<std::pair<QString, QString>, RoadDistance> asked;
    const std::vector<int> rows = SelectionRowOrder(q, orders);
    const int total = int(rows.size());
    double km = 0, idle = 0;
    QString from;
    QDateTime previousEnd;
    bool first = true;
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        SelectionStep(progress, done++, total);
        // The rows are visited in the order SelectionRowOrder gives, not by next(), so the query
        // is placed by number.
        q.setRecNo(i);
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        const QString number = q.str(QStringLiteral("OrderNum"));
        if (number.isEmpty())
            s.set(y, 1, double(id));
        else
            s.set(y, 1, number);
        const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        s.set(y, 2, DayOf(start));
        const QString unload = q.str(QStringLiteral("Разгрузка"));
        const QString to = FirstRoutePoint(q.str(QStringLiteral("Загрузка")));
        s.set(y, 3, to);
        s.set(y, 4, LastRoutePoint(unload));
        s.set(y, 5, q.str(QStringLiteral("Номер")));

        // The first row has no order before it, and a blank address is not sent to the helper: the
        // cell then stays empty, without a note.
        if (!first && !from.trimmed().isEmpty() && !to.trimmed().isEmpty()) {
            const std::pair key{from, to};
            // Failures are kept like answers, so a repeated pair that timed out costs its wait
            // once.
            if (!asked.contains(key))
                asked.insert(key, ask(from, to));
            const RoadDistance d = asked.value(key);
            if (d.state == RoadDistance::State::NoHelper)
                s.addComment({y, 6}, QStringLiteral("Нет данных."));
            else if (d.state == RoadDistance::State::TimedOut)
                s.addComment({y, 6}, QStringLiteral("Превышено время ожидания. Не удалось получить данные."));
            else if (d.state == RoadDistance::State::Failed)
                s.addComment({y, 6}, QStringLiteral("Не удалось получить данные: ") + d.way);
            else if (const std::optional<double> value = KilometresOf(d.way)) {
                s.set(y, 6, *value);
                km += *value;
            } else
                s.addComment({y, 6}, QStringLiteral("Не удалось прочитать расстояние: ") + d.way.left(40));
        }
        if (!first) {
            // Orders that overlap have no idle time between them.
            const qint64 minutes = previousEnd.isValid() && start.isValid() ? std::max<qint64>(0, previousEnd.secsTo(start) / 60) : 0;
            // 85 minutes are 1.4167 hours: the cell shows 1.4, while the total takes the unrounded
            // value and so may differ from the sum of the cells.
            const double hours = double(minutes) / 60.0;
            s.set(y, 7, std::nearbyint(hours * 10.0) / 10.0);
            idle += hours;
        }
        first = false;
        from = LastRoutePoint(unload);
        previousEnd = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
        // With several unloading points the time written for the last one replaces the order's
        // end; if it cannot be read, the order's end stays.
        if (unload.contains(kPointSeparator))
            if (const std::optional<QDateTime> last = LastUnloadTime(ctx, id))
                previousEnd = *last;
    }
    Grid(s, y, 7);
    s.autoFitColumns(1, 7);
    SetupPage(ctx, s, true);
    const int last = y;
    // One row is left empty, and the grid is already drawn, so the totals stand outside it.
    y = last + 2;
    s.set(y, 6, km);
    s.set(y, 7, std::nearbyint(idle * 10.0) / 10.0);
    BoldRow(s, y, 7);
    s.select({2, 1});
    return wb;
}

QString EmptyRunReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    // Started again while a run waits for the helper: the run under way
    // goes on alone.
    if (g_running)
        return {};
    const Workbook wb = BuildEmptyRunReport(ctx, orders, progress);
    return OutputReport(ctx, wb, kEmptyRunTitle, false, kEmptyRunTitle);
}

}  // namespace kv::report

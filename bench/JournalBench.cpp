// The orders journal on a database of generated orders (see
// generator/OrdersGenerator.h), with the standard column set and options:
//
//   FirstScreen/<db>         LoadData as the journal opens (FirstLoad), up to
//                            the rows it opens at (the last ones), ready to
//                            be drawn
//   Open/<db>                the whole of that LoadData (the first rows and
//                            the orders of the rest of the list)
//   FirstPage/MariaDB        the same with paging on, 1 000 orders a page,
//   OpenPage/MariaDB         the page's rows, and the page with its count
//   Load/<db>/Active         every active order's row read (LoadData, then
//                            LoadAllRows)
//   Load/<db>/All            the same for every order (a period over all years)
//   Raw/<db>/...             the journal's own statement of the list (of the
//                            page), sent as it is, every value of every row
//                            read through QSqlQuery
//   Minimal/<db>/...         the smallest statement that yields the shown
//                            cells' columns, written by hand, read the same
//                            way (Active: every active order; FirstScreen:
//                            the last rows, as many as the journal's first
//                            screen, each run after the journal's reading
//                            of the whole list, as FirstScreen's runs are;
//                            Page: the first 1 000)
//   Refresh/<db>             UpdateRow of one order
//
// With KALVARO_BENCH_TRACE set, FirstScreen and FirstPage write the
// statements of each first screen to stderr with the time each was sent.
//
// Counters: orders (rows of the list), median_ms (the median of the runs,
// beside the mean that the time column gives; Open, Raw and Minimal),
// bytes_per_order (the memory the read
// rows hold: the process's resident memory after the load above what it was
// before, per row) and peak_per_order (the process's peak memory during the
// load above what it held before, per row) and table_per_order (what the
// rows' store itself holds, per row). Every run on the file
// database starts with SQLite's page cache empty, as the program's first
// load does (the system's file cache stays), and every run of Load, Raw and
// Minimal with the memory the last one freed handed back to the system
// (KALVARO_BENCH_KEEP_HEAP=1 keeps it, as a reload in the program does; the
// memory counters then miss what the load reused). With
// KALVARO_BENCH_COLD_CPU=<MB> every measured run also starts with the
// processor's caches emptied (see coldProcessor).
//
// Signed in as the program signs in: the sign-in, the rights, the user's
// options and the own firms with the main one chosen, so that the journal's
// statements carry the firm and the data scope as the program's do.
//
// On SQLite always; on MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT, _USER
// and _PASSWORD name a server. Each makes its own database of
// KALVARO_BENCH_ORDERS orders (100 000 by default) and drops it at the end,
// unless KALVARO_BENCH_DATABASE names a database file, or
// KALVARO_BENCH_SERVER_DATABASE a database on that server, made by
// kalvaro-sample-orders (used as it is: run the program on it once first, so
// that its structure is the current one).
//
//   build/bench/kv_journal_bench --benchmark_filter=FirstScreen
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "journal/JournalPeriods.h"
#include "journal/OrdersJournal.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace kv;

namespace {

int orderCount()
{
    const int n = qEnvironmentVariableIntValue("KALVARO_BENCH_ORDERS");
    return n > 0 ? n : 100000;
}

// A generated database and a signed-in context on it.
struct Orders {
    QTemporaryDir folder;
    std::optional<scratch::ScratchDatabase> made;
    AppContext ctx;

    explicit Orders(db::Backend backend)
    {
        const bool server = backend == db::Backend::MariaDB;
        const QString given = qEnvironmentVariable(server ? "KALVARO_BENCH_SERVER_DATABASE" : "KALVARO_BENCH_DATABASE");
        if (!given.isEmpty()) {
            ctx.db().open(server ? scratch::ServerParams(given) : scratch::FileParams(given));
            signIn(backend);
            return;
        }
        made.emplace(backend, !server ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                      : QStringLiteral("kvjournal_%1").arg(QCoreApplication::applicationPid()));
        ctx.db().open(made->newParams());
        gen::CreateCurrentDatabase(ctx.db(), folder.path() + u'/');
        QTextStream err(stderr);
        err << "Generating " << orderCount() << " orders on " << (server ? "MariaDB" : "SQLite") << "...\n";
        err.flush();
        gen::GeneratorOptions o;
        o.orders = orderCount();
        gen::GenerateOrders(ctx.db(), o);
        signIn(backend);
    }
    void signIn(db::Backend backend)
    {
        ctx.env().InternetServer = backend == db::Backend::MariaDB;
        QString refused;
        if (!gen::SignInAsProgram(ctx, &refused)) {
            QTextStream(stderr) << "Sign-in refused: " << refused << "\n";
            std::exit(1);
        }
    }
    ~Orders() { ctx.db().close(); }
};

std::unique_ptr<Orders> g_orders[2];

Orders& orders(db::Backend backend)
{
    auto& o = g_orders[backend == db::Backend::SQLite ? 0 : 1];
    if (!o)
        o = std::make_unique<Orders>(backend);
    return *o;
}

enum class List { Active, All, Page };

// The journal as it opens (the active orders, or their first page), or
// listing every order.
std::unique_ptr<OrdersJournal> journal(Orders& o, List list)
{
    auto j = std::make_unique<OrdersJournal>(o.ctx);
    j->LoadSettings();
    j->settings().PageView = list == List::Page;
    j->PageSize = 1000;
    if (list == List::All) {
        j->FilterType = TitledSelection;
        j->PeriodFilter = OrdersPeriod::startsWithin(QDate(1990, 1, 1), QDate(2100, 12, 31))
                              .condition(o.ctx.env().InternetServer);
    }
    return j;
}

// The process's memory now and at its peak since the last reset (kB).
qint64 statusField(const char* name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The memory the last run freed handed back to the system, so that each
// run touches its memory first, as the program's first load does (both the
// journal's load and the statements it is compared with; with
// KALVARO_BENCH_KEEP_HEAP set every run reuses it, as a reload does).
void freeHeap()
{
    if (!qEnvironmentVariableIsSet("KALVARO_BENCH_KEEP_HEAP"))
        malloc_trim(0);
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// With KALVARO_BENCH_COLD_CPU=<MB> set, the processor's caches are emptied
// too before every measured run: that many megabytes (more than the
// processor's last cache) written and read by this process, which leaves the
// shared cache holding none of the database, the server's included. A
// small database otherwise lies whole in that cache between runs, a large
// one does not, which a comparison of the two sizes then measures as well.
void coldProcessor()
{
    static const std::size_t bytes = std::size_t(qMax(0, qEnvironmentVariableIntValue("KALVARO_BENCH_COLD_CPU"))) << 20;
    if (bytes == 0)
        return;
    static std::vector<unsigned char> sweep(bytes);
    static unsigned char round = 0;
    ++round;
    unsigned sum = 0;
    for (std::size_t i = 0; i < sweep.size(); i += 64) {
        sweep[i] = round;
        sum += sweep[i];
    }
    benchmark::DoNotOptimize(sum);
}

// The file database's own cache of pages emptied (the operating system's
// stays): every measured run starts as the program's first does.
void coldCache(Orders& o)
{
    if (!o.ctx.db().isServer())
        o.ctx.db().exec(QStringLiteral("pragma shrink_memory"));
    coldProcessor();
}

// The median of the runs' times (seconds), in milliseconds: on a machine
// busy with other work a run now and then waits for a processor, which moves
// the mean of a few short runs more than the median.
double medianMs(std::vector<double> times)
{
    if (times.empty())
        return 0;
    const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    double m = *middle;
    if (times.size() % 2 == 0)
        m = (m + *std::max_element(times.begin(), middle)) / 2;
    return m * 1e3;
}

// The journal opening: up to its first rows, or whole.
void Open(benchmark::State& state, db::Backend backend, List list, bool whole)
{
    Orders& o = orders(backend);
    std::unique_ptr<OrdersJournal> j = journal(o, list);
    const bool trace = !whole && qEnvironmentVariableIsSet("KALVARO_BENCH_TRACE");
    // Measured as reloads: the process's first load (its caches still cold)
    // is not one of them.
    j->FirstLoad = true;
    j->LoadData();
    std::vector<double> times;
    for (auto _ : state) {
        j->rows.clear();
        coldCache(o);
        j->FirstLoad = true;
        QElapsedTimer t;
        double firstRows = 0;
        OrdersJournal::LoadNotice notice;
        notice.reset = [&] {
            if (firstRows == 0)
                firstRows = double(t.nsecsElapsed()) / 1e9;
        };
        // With KALVARO_BENCH_TRACE each first screen's statements are written
        // to stderr with the time they were sent at (ms), and the time of
        // the first rows.
        QStringList sent;
        if (trace)
            o.ctx.db().setStatementHook([&](const QString& sql) {
                sent << QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 2) + u' ' + sql.simplified().left(80);
            });
        t.start();
        j->LoadData(notice);
        const double all = double(t.nsecsElapsed()) / 1e9;
        if (trace) {
            o.ctx.db().setStatementHook({});
            QTextStream err(stderr);
            for (const QString& line : std::as_const(sent)) {
                if (line.section(u' ', 0, 0).toDouble() <= firstRows * 1e3)
                    err << line << '\n';
            }
            err << QString::number(firstRows * 1e3, 'f', 2) << " the first rows\n";
        }
        state.SetIterationTime(whole ? all : firstRows);
        times.push_back(whole ? all : firstRows);
    }
    state.counters["orders"] = j->rows.rowCount();
    state.counters["median_ms"] = medianMs(times);
}

// Every row of the list read.
void Load(benchmark::State& state, db::Backend backend, List list)
{
    Orders& o = orders(backend);
    std::unique_ptr<OrdersJournal> j = journal(o, list);
    double perOrder = 0, peakPerOrder = 0, tablePerOrder = 0;
    for (auto _ : state) {
        state.PauseTiming();
        j->rows.clear();
        coldCache(o);
        freeHeap();
        resetPeak();
        const qint64 rss = statusField("VmRSS");
        state.ResumeTiming();
        j->LoadData();
        j->LoadAllRows();
        state.PauseTiming();
        const int n = j->rows.rowCount();
        perOrder = n > 0 ? double(statusField("VmRSS") - rss) * 1024.0 / n : 0;
        peakPerOrder = n > 0 ? double(statusField("VmHWM") - rss) * 1024.0 / n : 0;
        tablePerOrder = n > 0 ? double(j->rows.memoryUse()) / n : 0;
        state.ResumeTiming();
    }
    state.counters["orders"] = j->rows.rowCount();
    state.counters["bytes_per_order"] = perOrder;
    state.counters["peak_per_order"] = peakPerOrder;
    state.counters["table_per_order"] = tablePerOrder;
}

// A statement read as Qt's driver runs it: the markers made positional, the
// values bound, every value of every row read. A long read starts with the
// memory handed back, as Load does; a first screen keeps it, as Open does.
// `between` runs before each measured run, outside the time (see Minimal).
void walk(benchmark::State& state, Orders& o, const BoundSql& b, bool handBack = true,
          const std::function<void()>& between = {})
{
    const db::PositionalSql ps = db::toPositional(b.text, o.ctx.db().isServer());
    int rows = 0;
    // Measured as repeated reads, as the journal's loads are: the process's
    // first run of the statement is not one of them.
    bool warm = false;
    std::vector<double> times;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            QSqlQuery q(o.ctx.db().qt());
            q.setForwardOnly(true);
            q.prepare(ps.sql);
            for (const QString& n : ps.names)
                q.addBindValue(o.ctx.db().dialect().toDatabase(b.values.value(n)));
            q.exec();
            while (q.next()) {
            }
            warm = true;
            state.ResumeTiming();
        }
        state.PauseTiming();
        if (between)
            between();
        coldCache(o);
        if (handBack)
            freeHeap();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q(o.ctx.db().qt());
            q.setForwardOnly(true);
            q.prepare(ps.sql);
            for (const QString& n : ps.names)
                q.addBindValue(o.ctx.db().dialect().toDatabase(b.values.value(n)));
            if (!q.exec())
                state.SkipWithError("the statement failed");
            const int columns = q.record().count();
            rows = 0;
            while (q.next()) {
                for (int i = 0; i < columns; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++rows;
            }
        }
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["orders"] = rows;
    state.counters["median_ms"] = medianMs(times);
}

void Raw(benchmark::State& state, db::Backend backend, List list)
{
    Orders& o = orders(backend);
    walk(state, o, journal(o, list)->Statement());
}

// The smallest statement for the standard columns: the 53 columns their
// cells read (the totals' sums with them), the seven tables they come from,
// joined from the orders along the index of their order (on the server the
// active orders read along it), the active orders of the firm chosen at the
// sign-in, nothing else.
void Minimal(benchmark::State& state, db::Backend backend, List list, int rows, bool fromEnd)
{
    Orders& o = orders(backend);
    const bool server = backend == db::Backend::MariaDB;
    QString text = server ? QStringLiteral("select STRAIGHT_JOIN ") : QStringLiteral("select ");
    text += QStringLiteral(
        "Заказы.ID, Заказы.OrderNum, Заказы.Заметки, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.ОбщееВремя, "
        "Заказы.Экспедирование, Клиенты.Организация, Клиенты.КлтТел, Клиенты.Контакты, Заказы.Загрузка, "
        "Заказы.Разгрузка, Заказы.Груз, Заказы.Мест, Заказы.Объем, Заказы.Вес, Заказы.Комплектация, "
        "Исполнители.Исполнитель, Исполнители.ИспТел, Исполнители.Примечание, Авто.Марка, Авто.Номер, "
        "ТС.Наименование as ТипТС, Авто.Длина, Авто.Ширина, Авто.Высота, Авто.ГП, Водители.Водитель, "
        "Водители.Телефон as ВодительТел, Водители.Паспорт, Заказы.Счет_ID, Оплата.Сумма, Оплата.ВалютаКлт, "
        "Оплата.Валюта_ID, Оплата.ОплатаКлиента, Оплата.ОплКлтДата, Оплата.КлтСрок, Оплата.КлтСрокДата, "
        "Оплата.ОплатаИсполнителю, Оплата.ИспСрок, Оплата.ИспСрокДата, Оплата.ИспДокПол, Оплата.СуммаИсполнителю, "
        "Оплата.ВалютаИсп, Оплата.ОплИспДата, Оплата.СуммаДиспетчеру, Оплата.ОплатаДиспетчеру, Оплата.ОплДспДата, "
        "Оплата.СуммаПрибыли, Оплата.СуммаКлиенту, Оплата.BonusSum, Оплата.BonusPayment, Оплата.BonusPayDate "
        "from %1, Клиенты, Исполнители, ТС, Авто, Водители, Оплата "
        "where Клиенты.ID=Заказы.Клиент_ID and Исполнители.ID=Заказы.Исполнитель_ID and ТС.ID=Заказы.ТипТС_ID "
        "and Авто.ID=Заказы.Автомобиль_ID and Водители.ID=Заказы.Водитель_ID and Оплата.Заказ_ID=Заказы.ID");
    // The server reads the active orders along the index of their order,
    // as a hand that knows the firm and the user's scope only thin them out
    // would ask it to (the file database's planner takes that way itself).
    const db::Dialect& d = o.ctx.db().dialect();
    text = text.arg(server && list != List::All ? d.tableAlong(QStringLiteral("Заказы"), QStringLiteral("Done"))
                                                : QStringLiteral("Заказы"));
    BoundSql b;
    if (list != List::All) {
        text += QStringLiteral(" and Заказы.Done=:Done");
        b.values.insert(QStringLiteral("Done"), o.ctx.db().dialect().GetBool(false));
        // The orders of the firm chosen at the sign-in, as the journal lists
        // them.
        if (const int firm = o.ctx.caches().Firms.CurrentFirmID; firm != 0) {
            text += QStringLiteral(" and Заказы.Фирма_ID=:Фирма");
            b.values.insert(QStringLiteral("Фирма"), firm);
        }
    }
    text += fromEnd ? QStringLiteral(" order by Заказы.ID desc") : QStringLiteral(" order by Заказы.ID");
    if (rows > 0)
        text += db::Dialect::limit(rows);
    b.text = text;
    // Each first screen of the journal (Open) follows the reading of the
    // whole list its last run did, which leaves the processor's caches and
    // the server's buffers of other rows; the statement it is set against
    // runs after the same reading, not warm from its own last run.
    std::function<void()> between;
    if (list == List::Active && fromEnd) {
        between = [&o] {
            OrdersJournal j(o.ctx);
            j.LoadSettings();
            j.FirstLoad = true;
            j.LoadData();
        };
    }
    walk(state, o, b, rows == 0, between);
}

void Refresh(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    std::unique_ptr<OrdersJournal> j = journal(o, List::Active);
    j->FirstLoad = true;
    j->LoadData();
    const int row = j->rows.rowCount() - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(j->UpdateRow(row));
}

void add(const char* name, db::Backend backend)
{
    const std::string base = name;
    auto reg = [&](const std::string& what, auto&&... args) {
        return benchmark::RegisterBenchmark((what + "/" + base).c_str(), args...)->Unit(benchmark::kMillisecond);
    };
    auto regList = [&](const std::string& what, const char* list, auto&&... args) {
        return benchmark::RegisterBenchmark((what + "/" + base + "/" + list).c_str(), args...)
            ->Unit(benchmark::kMillisecond);
    };
    reg("FirstScreen", Open, backend, List::Active, false)->UseManualTime()->Iterations(20);
    reg("Open", Open, backend, List::Active, true)->UseManualTime()->Iterations(5);
    regList("Minimal", "FirstScreen", Minimal, backend, List::Active, OrdersJournal::kFirstRows, true)->Iterations(20);
    if (backend == db::Backend::MariaDB) {
        reg("FirstPage", Open, backend, List::Page, false)->UseManualTime()->Iterations(20);
        reg("OpenPage", Open, backend, List::Page, true)->UseManualTime()->Iterations(10);
        regList("Raw", "Page", Raw, backend, List::Page)->Iterations(10);
        regList("Minimal", "Page", Minimal, backend, List::Page, 1000, false)->Iterations(10);
    }
    regList("Load", "Active", Load, backend, List::Active)->Iterations(3);
    regList("Raw", "Active", Raw, backend, List::Active)->Iterations(3);
    regList("Minimal", "Active", Minimal, backend, List::Active, 0, false)->Iterations(3);
    regList("Load", "All", Load, backend, List::All)->Iterations(1);
    regList("Raw", "All", Raw, backend, List::All)->Iterations(1);
    reg("Refresh", Refresh, backend);
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program sets it (see src/app/main.cpp).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    add("SQLite", db::Backend::SQLite);
    if (scratch::HaveServer())
        add("MariaDB", db::Backend::MariaDB);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_orders[0].reset();
    g_orders[1].reset();
    return 0;
}

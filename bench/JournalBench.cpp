// The orders journal on a database of 100 000 generated orders (see
// generator/OrdersGenerator.h), with the standard column set and options:
//
//   Load/<db>/Active   LoadData of the journal as it opens: the active orders
//   Load/<db>/All      LoadData of every order (a period over all years)
//   Raw/<db>/Active    the same statements sent as they are, every value of
//   Raw/<db>/All       every row read through QSqlQuery (the yardstick)
//   Refresh/<db>       UpdateRow of one order
//
// The counter bytes_per_order is the memory the loaded rows hold (the heap
// grown by the load, per order). On SQLite always; on MariaDB too when
// KALVARO_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD name a server (the
// benchmark makes and drops its own database there). KALVARO_BENCH_ORDERS
// sets another number of orders; KALVARO_BENCH_DATABASE names a database
// file made by kalvaro-sample-orders to use instead of a new one (SQLite).
//
//   build/bench/kv_journal_bench
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "journal/JournalPeriods.h"
#include "journal/OrdersJournal.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <optional>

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
        const QString given = qEnvironmentVariable("KALVARO_BENCH_DATABASE");
        if (backend == db::Backend::SQLite && !given.isEmpty()) {
            ctx.db().open(scratch::FileParams(given));
            signIn(backend);
            return;
        }
        made.emplace(backend, backend == db::Backend::SQLite
                                  ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                  : QStringLiteral("kvjournal_%1").arg(QCoreApplication::applicationPid()));
        ctx.db().open(made->newParams());
        gen::CreateCurrentDatabase(ctx.db(), folder.path() + u'/');
        QTextStream err(stderr);
        err << "Generating " << orderCount() << " orders on " << (backend == db::Backend::SQLite ? "SQLite" : "MariaDB")
            << "...\n";
        err.flush();
        gen::GeneratorOptions o;
        o.orders = orderCount();
        gen::GenerateOrders(ctx.db(), o);
        signIn(backend);
    }
    void signIn(db::Backend backend)
    {
        ctx.env().InternetServer = backend == db::Backend::MariaDB;
        ctx.session().UserID = 1;
        ctx.session().Status_ID = 1;
        ctx.rights().LoadRights(ctx.db(), 1);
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

// The journal as it opens, or listing every order.
std::unique_ptr<OrdersJournal> journal(Orders& o, bool all)
{
    auto j = std::make_unique<OrdersJournal>(o.ctx);
    j->LoadSettings();
    if (all) {
        j->FilterType = TitledSelection;
        j->PeriodFilter = OrdersPeriod::startsWithin(QDate(1990, 1, 1), QDate(2100, 12, 31))
                              .condition(o.ctx.env().InternetServer);
    }
    return j;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void Load(benchmark::State& state, db::Backend backend, bool all)
{
    Orders& o = orders(backend);
    std::unique_ptr<OrdersJournal> j = journal(o, all);
    double perOrder = 0;
    for (auto _ : state) {
        state.PauseTiming();
        j->rows.clear();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        j->LoadData();
        state.PauseTiming();
        const int n = j->rows.rowCount();
        perOrder = n > 0 ? double(heapInUse() - before) / n : 0;
        state.ResumeTiming();
    }
    state.counters["orders"] = j->rows.rowCount();
    state.counters["bytes_per_order"] = perOrder;
}

void Raw(benchmark::State& state, db::Backend backend, bool all)
{
    Orders& o = orders(backend);
    std::unique_ptr<OrdersJournal> j = journal(o, all);
    // The statement as Qt's driver runs it: the markers made positional, the
    // values bound, every value of every row read.
    const BoundSql b = j->Statement();
    db::Query bound(o.ctx.db());
    b.applyTo(bound);
    const db::PositionalSql ps = db::toPositional(b.text, o.ctx.db().isServer());
    int rows = 0;
    for (auto _ : state) {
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
    state.counters["orders"] = rows;
}

void Refresh(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    std::unique_ptr<OrdersJournal> j = journal(o, false);
    j->LoadData();
    const int row = j->rows.rowCount() / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(j->UpdateRow(row));
}

void add(const char* name, db::Backend backend)
{
    const QString n = QString::fromLatin1(name);
    const std::string base = n.toStdString();
    benchmark::RegisterBenchmark((std::string("Load/") + base + "/Active").c_str(), Load, backend, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("Raw/") + base + "/Active").c_str(), Raw, backend, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("Load/") + base + "/All").c_str(), Load, backend, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("Raw/") + base + "/All").c_str(), Raw, backend, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("Refresh/") + base).c_str(), Refresh, backend)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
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

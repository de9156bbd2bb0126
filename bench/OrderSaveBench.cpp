// Storing an order: a new order with 10 information values, 5 services, 3
// staff rows and a week of busy days (checks and storing, as "Создать"
// runs them), and the same order saved again changed. On a database that
// holds 1 000 orders and on one that holds 100 000 (written by the sample
// generator), so that a cost growing with the orders stored shows. On SQLite
// always; on MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT, _USER and
// _PASSWORD name a server (the benchmark makes and drops its own databases
// there). Targets: 20 ms a save on SQLite, 50 ms on the server.
//
//   build/bench/kv_order_bench [--benchmark_filter=SQLite]
#include "OrderGenerator.h"
#include "ScratchDatabase.h"
#include "order/OrderFiles.h"
#include "order/OrderStore.h"
#include "platform/db/Database.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace kv;

namespace {

// A database of the current schema holding `orders` sample orders, made
// once per backend and size and kept for all the benchmarks that use it.
struct OrdersDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;
    std::unique_ptr<ordergen::SampleOrders> samples;
    std::unique_ptr<OrderFileStore> files;
    FixedAnswers yes{true};
    int next = 0;

    OrdersDatabase(db::Backend backend, int orders)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_orders_%1_%2").arg(QCoreApplication::applicationPid()).arg(orders))
    {
        ctx.db().open(where.newParams());
        scratch::CreateCurrent(ctx.db(), QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
        ordergen::AddSampleReferences(ctx.db());
        QElapsedTimer t;
        t.start();
        ordergen::GenerateOrders(ctx.db(), orders, QDate::currentDate());
        std::fprintf(stderr, "%s: %d orders written in %lld ms\n", backend == db::Backend::SQLite ? "SQLite" : "MariaDB",
                     orders, t.elapsed());
        samples = std::make_unique<ordergen::SampleOrders>(ctx.db());
        files = std::make_unique<DatabaseOrderFileStore>();
        // The first save of a year counts that year's numbers once.
        OrderRecord warm = order();
        SaveOrder(ctx, warm, {}, {yes, *files});
    }
    ~OrdersDatabase()
    {
        samples.reset();
        ctx.db().close();
    }
    OrderRecord order()
    {
        const QDate day = QDate::currentDate().addDays(next % 30);
        return samples->order(++next, QDateTime(day, QTime(9, 0)), 7);
    }
};

// The databases made, kept until the benchmarks have run (and dropped
// before the application object goes).
std::map<std::pair<int, int>, std::unique_ptr<OrdersDatabase>>& databases()
{
    static std::map<std::pair<int, int>, std::unique_ptr<OrdersDatabase>> made;
    return made;
}

OrdersDatabase& database(db::Backend backend, int orders)
{
    auto& d = databases()[{int(backend), orders}];
    if (!d)
        d = std::make_unique<OrdersDatabase>(backend, orders);
    return *d;
}

void NewOrder(benchmark::State& state, db::Backend backend)
{
    OrdersDatabase& d = database(backend, int(state.range(0)));
    for (auto _ : state) {
        OrderRecord r = d.order();
        const OrderSaveResult res = SaveOrder(d.ctx, r, {}, {d.yes, *d.files});
        if (!res.saved()) {
            state.SkipWithError(QString(QStringLiteral("not stored: ") + res.error).toStdString().c_str());
            break;
        }
    }
}

void ChangedOrder(benchmark::State& state, db::Backend backend)
{
    OrdersDatabase& d = database(backend, int(state.range(0)));
    OrderRecord r = d.order();
    SaveOrder(d.ctx, r, {}, {d.yes, *d.files});
    int generation = 0;
    for (auto _ : state) {
        ordergen::SampleOrders::change(r, ++generation);
        if (generation % 6 == 0)
            r.End = r.End.addDays(5);  // back to a longer period now and then
        const OrderSaveResult res = SaveOrder(d.ctx, r, {}, {d.yes, *d.files});
        if (!res.saved()) {
            state.SkipWithError(QString(QStringLiteral("not stored: ") + res.error).toStdString().c_str());
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends) {
        benchmark::RegisterBenchmark((std::string("NewOrder/") + name).c_str(), NewOrder, backend)
            ->Arg(1000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark((std::string("ChangedOrder/") + name).c_str(), ChangedOrder, backend)
            ->Arg(1000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases().clear();
    return 0;
}

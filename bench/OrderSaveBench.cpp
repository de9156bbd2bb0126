// Storing an order: a new order with 10 information values, 5 services, 3
// staff rows and a week of busy days (checks and storing, as "Создать"
// runs them), and the same order saved again changed. On a database that
// holds 1 000 orders and on one that holds 100 000 (written by the sample
// generator over the last four years, so that the year of the new orders
// holds a quarter of them), so that a cost growing with the orders stored
// shows. On SQLite always; on MariaDB too when KALVARO_TEST_MYSQL_HOST,
// _PORT, _USER and _PASSWORD name a server (the benchmark makes and drops
// its own databases there). Targets: 20 ms a save on SQLite, 50 ms on the
// server.
//
// KALVARO_BENCH_ORDER_SIZES gives other sizes ("1000,1000000"), and
// KALVARO_BENCH_ORDER_FOLDER a folder where the databases are kept for the
// next run (the files there, the server's databases by the names
// kvbench_orders_N): a million orders take a while to write.
//
//   build/bench/kv_order_bench [--benchmark_filter=SQLite]
#include "OrderGenerator.h"
#include "ScratchDatabase.h"
#include "order/OrderFiles.h"
#include "order/OrderStore.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace kv;

namespace {

// A database of the current schema holding `orders` sample orders, made
// once per backend and size and kept for all the benchmarks that use it.
struct OrdersDatabase {
    QTemporaryDir folder;
    std::optional<scratch::ScratchDatabase> where;
    AppContext ctx;
    std::unique_ptr<ordergen::SampleOrders> samples;
    std::unique_ptr<OrderFileStore> files;
    FixedAnswers yes{true};
    int next = 0;

    OrdersDatabase(db::Backend backend, int orders)
    {
        const QString kept = qEnvironmentVariable("KALVARO_BENCH_ORDER_FOLDER");
        const bool server = backend == db::Backend::MariaDB;
        const QString file = QDir(kept.isEmpty() ? folder.path() : kept)
                                 .filePath(QStringLiteral("orders-%1/DataBASE.KV").arg(orders));
        const QString name = kept.isEmpty()
                                 ? QStringLiteral("kvbench_orders_%1_%2").arg(QCoreApplication::applicationPid()).arg(orders)
                                 : QStringLiteral("kvbench_orders_%1").arg(orders);
        if (!kept.isEmpty() && (server ? open(scratch::ServerParams(name)) : QFileInfo::exists(file) && open(scratch::FileParams(file)))) {
            prepare();
            return;
        }
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (kept.isEmpty()) {
            where.emplace(backend, server ? name : file);
            ctx.db().open(where->newParams());
        } else {
            // Made to stay.
            if (server)
                scratch::MakeServerDatabase(name);
            db::ConnectionParams p = server ? scratch::ServerParams(name) : scratch::FileParams(file);
            p.createIfMissing = !server;
            ctx.db().open(p);
        }
        scratch::CreateCurrent(ctx.db(), QStringLiteral("bench"), folder.path() + u'/');
        ordergen::AddSampleReferences(ctx.db());
        QElapsedTimer t;
        t.start();
        ordergen::GenerateOrders(ctx.db(), orders, QDate::currentDate());
        std::fprintf(stderr, "%s: %d orders written in %lld ms\n", server ? "MariaDB" : "SQLite", orders, t.elapsed());
        prepare();
    }
    // A kept database that holds the sample references.
    bool open(const db::ConnectionParams& p)
    {
        try {
            ctx.db().open(p);
            db::Query q(ctx.db(), QStringLiteral("select count(*) as N from Клиенты where Организация like 'Клиент %'"));
            q.open();
            if (q.integer(QStringLiteral("N")) > 0)
                return true;
        } catch (const db::DbError&) {
        }
        ctx.db().close();
        return false;
    }
    void prepare()
    {
        ctx.session().UserID = 1;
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
    QList<int> sizes = {1000, 100000};
    if (const QString given = qEnvironmentVariable("KALVARO_BENCH_ORDER_SIZES"); !given.isEmpty()) {
        sizes.clear();
        for (const QString& n : given.split(u','))
            if (n.trimmed().toInt() > 0)
                sizes << n.trimmed().toInt();
    }
    for (const auto& [name, backend] : backends) {
        for (const char* what : {"NewOrder/", "ChangedOrder/"}) {
            auto* b = benchmark::RegisterBenchmark((std::string(what) + name).c_str(),
                                                   what[0] == 'N' ? NewOrder : ChangedOrder, backend);
            for (int n : sizes)
                b->Arg(n);
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases().clear();
    return 0;
}

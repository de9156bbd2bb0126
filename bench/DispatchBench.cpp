// The performer order history and the counterparty search on a database of
// generated orders (100 000 by default, KALVARO_BENCH_ORDERS), with their
// clients, contacts, performers, vehicles and drivers: the history of the
// last year, by a loading town, and by a volume range; the search for a
// name part and for a caller's number. On SQLite always; on MariaDB too when
// a server is named (see OrderSaveBench.cpp). Each should answer within a
// second.
//
//   build/bench/kv_dispatch_bench [--benchmark_filter=SQLite]
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "dispatch/CounterpartySearch.h"
#include "dispatch/OrdersHistory.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace kv;

namespace {

int orderCount()
{
    const int n = qEnvironmentVariableIntValue("KALVARO_BENCH_ORDERS");
    return n > 0 ? n : 100000;
}

struct Orders {
    QTemporaryDir folder;
    std::optional<scratch::ScratchDatabase> made;
    AppContext ctx;

    explicit Orders(db::Backend backend)
    {
        const bool server = backend == db::Backend::MariaDB;
        made.emplace(backend, !server ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                      : QStringLiteral("kvdispatch_%1").arg(QCoreApplication::applicationPid()));
        ctx.db().open(made->newParams());
        gen::CreateCurrentDatabase(ctx.db(), folder.path() + u'/');
        QTextStream err(stderr);
        err << "Generating " << orderCount() << " orders on " << (server ? "MariaDB" : "SQLite") << "...\n";
        err.flush();
        gen::GeneratorOptions o;
        o.orders = orderCount();
        gen::GenerateOrders(ctx.db(), o);
        ctx.env().InternetServer = server;
        ctx.session().UserID = 1;
        ctx.session().Status_ID = 1;
        ctx.rights().LoadRights(ctx.db(), 1);
        Rights& r = ctx.rights();
        r.ACCESS_EDITOR_CLT = r.ACCESS_EDITOR_WRK = r.ACCESS_EDITOR_DRV = r.ACCESS_EDITOR_DSP = true;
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

// 0: the last year; 1: a loading town; 2: a volume range.
void History(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    OrdersHistoryRequest r;
    r.to = QDate(2024, 6, 30);
    r.from = r.to.addYears(-1);
    if (state.range(0) == 1)
        r.load = QStringLiteral("Тверь");
    if (state.range(0) == 2) {
        r.volumeFrom = QStringLiteral("2");
        r.volumeTo = QStringLiteral("10");
    }
    int rows = 0;
    for (auto _ : state)
        rows = int(SearchOrdersHistory(o.ctx, r).rows.size());
    state.counters["rows"] = rows;
}

// 0: a name part; 1: a caller's number.
void Search(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    const bool phone = state.range(0) == 1;
    const QString text = phone ? QStringLiteral("9161") : QStringLiteral("ент 1");
    int hits = 0;
    for (auto _ : state)
        hits = int(SearchCounterparties(o.ctx, text, phone ? CounterpartySearchMode::Phone : CounterpartySearchMode::Global)
                       .size());
    state.counters["hits"] = hits;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program does (see src/app/main.cpp): without TZ the C library
    // reads the time zone file anew for every date turned into local time.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends) {
        benchmark::RegisterBenchmark((std::string("History/") + name).c_str(), History, backend)
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("CounterpartySearch/") + name).c_str(), Search, backend)
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& o : g_orders)
        o.reset();
    return 0;
}

// The statistics and planned-payment reports over a year of generated
// orders (100 000 by default, KALVARO_BENCH_ORDERS): each builds its
// workbook for the whole year, of all firms, as the program's administrator
// signed in. Each should take at most 10 s. On SQLite always; on MariaDB
// too when a server is named (see OrderSaveBench.cpp).
//
//   build/bench/kv_statistics_reports_bench [--benchmark_filter=SQLite]
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "reports/StatisticsReports.h"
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

// Unset, non-numeric, zero and negative values all come out as 0 or less and give the default.
int orderCount()
{
    const int n = qEnvironmentVariableIntValue("KALVARO_BENCH_ORDERS");
    return n > 0 ? n : 100000;
}

// Members are destroyed in reverse order, so the folder outlives the rest, and the destructor
// closes the connection before ctx and made go.
struct Orders {
    QTemporaryDir folder;
    std::optional<scratch::ScratchDatabase> made;
    AppContext ctx;

    explicit Orders(db::Backend backend)
    {
        const bool server = backend == db::Backend::MariaDB;
        // The process ID in the server database's name keeps two runs at once apart; the SQLite
        // file already lies in a temporary folder of its own.
        made.emplace(backend, !server ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                      : QStringLiteral("kvstatistics_%1").arg(QCoreApplication::applicationPid()));
        ctx.db().open(made->newParams());
        gen::CreateCurrentDatabase(ctx.db(), folder.path() + u'/');
        QTextStream err(stderr);
        err << "Generating " << orderCount() << " orders of one year on " << (server ? "MariaDB" : "SQLite") << "...\n";
        // Flushed by hand because err lives until the constructor ends, and the message could
        // otherwise wait in its buffer through the whole generation.
        err.flush();
        gen::GeneratorOptions o;
        o.orders = orderCount();
        o.years = 1;
        gen::GenerateOrders(ctx.db(), o);
        ctx.env().InternetServer = server;
        QString error;
        if (!gen::SignInAsProgram(ctx, &error))
            err << "Sign-in refused: " << error << "\n";
    }
    ~Orders() { ctx.db().close(); }
};

std::unique_ptr<Orders> g_orders[2];

// The database is generated on the first call for a backend and reused by later runs, so a filter
// that leaves out one backend spares its generation.
Orders& orders(db::Backend backend)
{
    auto& o = g_orders[backend == db::Backend::SQLite ? 0 : 1];
    if (!o)
        o = std::make_unique<Orders>(backend);
    return *o;
}

void Report(benchmark::State& state, db::Backend backend)
{
    // Fetched before the timed loop, so that generating the orders is not measured.
    Orders& o = orders(backend);
    report::PeriodRequest r;
    r.kind = int(state.range(0));
    r.allFirms = true;
    r.firmId = 1;
    r.end = QDate(2024, 6, 30);
    // 30 June 2024 less a year is 30 June 2023, and one day more gives 1 July 2023.
    r.begin = r.end.addYears(-1).addDays(1);
    r.options = {{QStringLiteral("ShowZero"), true}, {QStringLiteral("ShowCount"), true}, {QStringLiteral("ShowSum"), true},
                 {QStringLiteral("ShowProfit"), true}};
    int rows = 0;
    for (auto _ : state) {
        // Kind 0 has a builder of its own that takes no period. The result of the lookup is used
        // unchecked, so a kind registered in main must be one that FindPeriodKind knows.
        office::Workbook wb = r.kind == 0 ? report::BuildDriverStatistics(o.ctx) : report::FindPeriodKind(r.kind)->build(o.ctx, r);
        const auto used = wb.sheet(1).usedRange();
        rows = used ? used->last.row : 0;
    }
    state.counters["rows"] = rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends) {
        // 0: the drivers' statistics; else the period dialog's kind.
        benchmark::RegisterBenchmark((std::string("Report/") + name).c_str(), Report, backend)
            ->ArgName("kind")
            ->Arg(9)
            ->Arg(11)
            ->Arg(12)
            ->Arg(14)
            ->Arg(15)
            ->Arg(16)
            ->Arg(0)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the databases while app still exists; the globals' own destruction would come only
    // after main has returned.
    for (auto& o : g_orders)
        o.reset();
    return 0;
}

// The reports on the orders chosen in the journal over a generated database
// (see generator/OrdersGenerator.h), each over the first 25 000, 50 000 and
// 100 000 orders, to show that they grow linearly and stay within 10 s:
//
//   Exist/<db>/<n>       "Наличие документов" built (the workbook in memory)
//   Pass/<db>/<n>        "Реестр сдачи документов"
//   Attachment/<db>/<n>  "Прикрепленные документы"
//
// On SQLite always; on MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT, _USER
// and _PASSWORD name a server. The database holds KALVARO_BENCH_ORDERS
// orders (100 000 by default). The counter `statements` is the number of
// statements one run sends; with KALVARO_BENCH_TRACE set, each statement
// followed by more than 100 ms of the run is written to stderr with its time
// (the time until the next statement or the end of the run).
//
//   build/bench/kv_selection_reports_bench --benchmark_filter=Exist
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "platform/db/Query.h"
#include "reports/SelectionReports.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdlib>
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
    QList<int> ids;  // every order, by ID
    int statements = 0;
    QString last;  // the statement before, for the trace
    QElapsedTimer since;
    const bool trace = qEnvironmentVariableIsSet("KALVARO_BENCH_TRACE");

    // The statement before, when it took long (see above).
    void traceLast()
    {
        if (trace && !last.isEmpty() && since.elapsed() > 100)
            QTextStream(stderr) << since.elapsed() << " ms: " << last.simplified().left(300) << "\n";
        last.clear();
    }

    explicit Orders(db::Backend backend)
    {
        const bool server = backend == db::Backend::MariaDB;
        made.emplace(backend, !server ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                      : QStringLiteral("kvselreports_%1").arg(QCoreApplication::applicationPid()));
        ctx.db().open(made->newParams());
        gen::CreateCurrentDatabase(ctx.db(), folder.path() + u'/');
        QTextStream(stderr) << "Generating " << orderCount() << " orders on " << (server ? "MariaDB" : "SQLite") << "...\n";
        gen::GeneratorOptions o;
        o.orders = orderCount();
        gen::GenerateOrders(ctx.db(), o);
        ctx.env().InternetServer = server;
        QString refused;
        if (!gen::SignInAsProgram(ctx, &refused)) {
            QTextStream(stderr) << "Sign-in refused: " << refused << "\n";
            std::exit(1);
        }
        db::Query q(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
        q.open();
        for (; !q.eof(); q.next())
            ids << q.integer(QStringLiteral("ID"));
        ctx.db().setStatementHook([this](const QString& sql) {
            ++statements;
            traceLast();
            last = sql;
            since.start();
        });
    }
    ~Orders()
    {
        ctx.db().setStatementHook({});
        ctx.db().close();
    }
};

std::unique_ptr<Orders> g_orders[2];

Orders& orders(db::Backend backend)
{
    auto& o = g_orders[backend == db::Backend::SQLite ? 0 : 1];
    if (!o)
        o = std::make_unique<Orders>(backend);
    return *o;
}

using Build = office::Workbook (*)(AppContext&, const QList<int>&, const report::ReportProgress&);

void Run(benchmark::State& state, db::Backend backend, Build build)
{
    Orders& o = orders(backend);
    const QList<int> chosen = o.ids.mid(0, state.range(0));
    int statements = 0;
    for (auto _ : state) {
        o.statements = 0;
        office::Workbook wb = build(o.ctx, chosen, {});
        o.traceLast();
        statements = o.statements;
        benchmark::DoNotOptimize(wb);
    }
    state.counters["orders"] = double(chosen.size());
    state.counters["statements"] = statements;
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
    const std::pair<const char*, Build> reports[] = {
        {"Exist/", &report::BuildDocumentsExistReport},
        {"Pass/", &report::BuildDocsPassReport},
        {"Attachment/", &report::BuildAttachmentReport},
    };
    for (const auto& [name, backend] : backends)
        for (const auto& [what, build] : reports)
            benchmark::RegisterBenchmark((std::string(what) + name).c_str(), Run, backend, build)
                ->Arg(25000)
                ->Arg(50000)
                ->Arg(100000)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& o : g_orders)
        o.reset();
    return 0;
}

// The report constructor over 2 500, 5 000 and 10 000 chosen orders with a
// definition of every fixed column code (190 columns; the second half of
// them in a second run, as a definition holds at most 100): the workbook
// built (the orders' statement, the look-ups, every cell, the totals), not
// written to a file. The orders are chosen as every other one, so that they
// fold into no runs and the rows follow the choice. On SQLite always; on
// MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD name
// a server. Target: 5 s for 10 000 orders, the time growing with the orders.
//
//   build/bench/kv_constructor_bench [--benchmark_filter=10000]
//   KALVARO_BENCH_CHOSEN=1000 valgrind --tool=callgrind build/bench/kv_constructor_bench --benchmark_filter=On1000
#include "OrderGenerator.h"
#include "ScratchDatabase.h"
#include "constructor/ConstructorColumns.h"
#include "constructor/ConstructorRun.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"
#include "shell/RightsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kv;

namespace {

// The most orders chosen (10 000; KALVARO_BENCH_CHOSEN for fewer, e.g. a
// run under callgrind).
int chosenCount()
{
    const int n = qEnvironmentVariableIntValue("KALVARO_BENCH_CHOSEN");
    return n > 0 ? n : 10000;
}

struct ReportDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;
    QList<int> orders;

    explicit ReportDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_constructor_%1").arg(QCoreApplication::applicationPid()))
    {
        ctx.db().open(where.newParams());
        scratch::CreateCurrent(ctx.db(), QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
        ordergen::AddSampleReferences(ctx.db());
        ordergen::GenerateOrders(ctx.db(), 2 * chosenCount(), QDate::currentDate());
        db::Query q(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
        int i = 0;
        for (q.open(); !q.eof(); q.next(), ++i)
            if (i % 2 == 0 && orders.size() < chosenCount())
                orders << q.integer(QStringLiteral("ID"));
        for (const RightKey& k : rightKeys())
            if (FieldRight* f = ctx.rights().fieldPair(QString::fromUtf8(k.key)))
                f->View = true;
    }
    ~ReportDatabase() { ctx.db().close(); }
};

std::map<int, std::unique_ptr<ReportDatabase>>& databases()
{
    static std::map<int, std::unique_ptr<ReportDatabase>> made;
    return made;
}

void Report(benchmark::State& state, db::Backend backend, int count, int half)
{
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<ReportDatabase>(backend);
    colreport::ConstructorDefinition def;
    def.name = QStringLiteral("Все поля");
    QList<int> all;
    for (int code = 1; code <= 500; ++code)
        if (constructor::IsFixedCode(code))
            all << code;
    def.codes = half == 0 ? all.mid(0, 100) : all.mid(100);
    int rows = 0;
    for (auto _ : state) {
        constructor::ConstructorRequest r;
        r.orders = d->orders.mid(0, count);
        office::Workbook wb = constructor::BuildConstructorReport(d->ctx, def, r);
        const auto used = wb.sheet(1).usedRange();
        rows = used ? used->last.row : 0;
    }
    state.counters["orders"] = double(count);
    state.counters["columns"] = double(def.codes.size());
    state.counters["rows"] = double(rows);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends)
        for (int count : {chosenCount() / 4, chosenCount() / 2, chosenCount()})
            for (int half : {0, 1})
            benchmark::RegisterBenchmark(("Columns" + std::to_string(half * 100 + 1) + "On" + std::to_string(count) + "Orders/" + name).c_str(), Report, backend, count, half)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases().clear();
    return 0;
}

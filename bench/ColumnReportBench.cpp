// The summary and the financial report over 10 000 chosen orders, every
// column shown: the workbook built (the orders' statement, the look-ups,
// every cell, the totals and the widths), not written to a file. The orders
// are chosen as every other one, so that they fold into no runs and the rows
// follow the choice. On SQLite always; on MariaDB too when
// KALVARO_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD name a server.
// Target: 5 s a report.
//
//   build/bench/kv_column_report_bench [--benchmark_filter=Financial]
#include "OrderGenerator.h"
#include "ScratchDatabase.h"
#include "colreports/ColumnReport.h"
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

constexpr int kChosen = 10000;

struct ReportDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;
    QList<int> orders;

    explicit ReportDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_colreport_%1").arg(QCoreApplication::applicationPid()))
    {
        ctx.db().open(where.newParams());
        scratch::CreateCurrent(ctx.db(), QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
        ordergen::AddSampleReferences(ctx.db());
        ordergen::GenerateOrders(ctx.db(), 2 * kChosen, QDate::currentDate());
        db::Query q(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
        int i = 0;
        for (q.open(); !q.eof(); q.next(), ++i)
            if (i % 2 == 0 && orders.size() < kChosen)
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

void Report(benchmark::State& state, db::Backend backend, int kind)
{
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<ReportDatabase>(backend);
    int rows = 0;
    for (auto _ : state) {
        colreport::ColumnReportRequest r;
        r.kind = kind;
        r.set = colreport::DefaultColumnSet(colreport::ReportKindOf(kind).columns);
        r.orders = d->orders;
        office::Workbook wb = colreport::BuildColumnReport(d->ctx, r);
        const auto used = wb.sheet(1).usedRange();
        rows = used ? used->last.row : 0;
    }
    state.counters["orders"] = double(d->orders.size());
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
        for (const auto& [report, kind] : {std::pair("Summary", 1), std::pair("Financial", 2)})
            benchmark::RegisterBenchmark((std::string(report) + "On10000Orders/" + name).c_str(), Report, backend, kind)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases().clear();
    return 0;
}

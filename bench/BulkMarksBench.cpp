// "Установить признаки" over 1 000 orders: five marks (the client's and the
// performer's payments, the client's payment term, both sides' documents)
// set and taken off in turn, as the marks window stores them (in parts, one
// statement per mark and part). The counter longest_part_ms is the longest
// time between two progress calls, that is the longest the window goes
// without answering. On SQLite always; on MariaDB too when
// KALVARO_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD name a server.
// Target: 2 s a run on MariaDB.
//
//   build/bench/kv_bulk_marks_bench [--benchmark_filter=MariaDB]
#include "OrderGenerator.h"
#include "ScratchDatabase.h"
#include "order/BulkOrders.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace kv;

namespace {

struct MarksDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;
    QList<int> orders;

    explicit MarksDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_marks_%1").arg(QCoreApplication::applicationPid()))
    {
        ctx.db().open(where.newParams());
        scratch::CreateCurrent(ctx.db(), QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
        ordergen::AddSampleReferences(ctx.db());
        ordergen::GenerateOrders(ctx.db(), 1000, QDate::currentDate());
        db::Query q(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
        for (q.open(); !q.eof(); q.next())
            orders << q.integer(QStringLiteral("ID"));
        Rights& r = ctx.rights();
        r.FIELD_CLT_PAY = r.FIELD_WRK_PAY = r.FIELD_CLT_LIMIT = r.FIELD_CLT_DOC = r.FIELD_WRK_DOC = FieldRight{true, true};
    }
    ~MarksDatabase() { ctx.db().close(); }
};

std::map<int, std::unique_ptr<MarksDatabase>>& databases()
{
    static std::map<int, std::unique_ptr<MarksDatabase>> made;
    return made;
}

void FiveMarks(benchmark::State& state, db::Backend backend)
{
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<MarksDatabase>(backend);
    bool on = true;
    qint64 longest = 0;
    for (auto _ : state) {
        BulkMarks m;
        m.clientPayment = PaymentMark{on, {}, QStringLiteral("ПП 17"), true};
        m.workerPayment = PaymentMark{on, {}, {}, true};
        m.clientLimit = FlagMark{on, {}};
        m.clientDocs = DocsMark{on, {}, QStringLiteral("оригиналы")};
        m.workerDocs = DocsMark{on, {}, QStringLiteral("скан")};
        QElapsedTimer step;
        step.start();
        const BulkOutcome out = ApplyBulkMarks(d->ctx, d->orders, m, [&](int, int) {
            longest = std::max(longest, step.restart());
            return true;
        });
        if (!out.ok() || out.done != d->orders.size()) {
            state.SkipWithError("the marks were not stored");
            break;
        }
        on = !on;
    }
    state.counters["orders"] = double(d->orders.size());
    state.counters["longest_part_ms"] = double(longest);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends)
        benchmark::RegisterBenchmark((std::string("FiveMarksOn1000Orders/") + name).c_str(), FiveMarks, backend)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases().clear();
    return 0;
}

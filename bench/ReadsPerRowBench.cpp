// What reports and journals read, whatever the number of their rows: the
// period reports (payments of each side, part payments of each side, the
// document movement, the transport summary), the VAT of the client payment
// documents in the journal's export, the missions journal's folder with its
// unread marks, and the office expenses of a year. The counter
// `statements` is the number of statements one run sends to the database;
// it stays a few whatever the number of orders. The pairs PerRow/AtOnce run
// the one-document and the many-document forms of the same figures side by
// side.
//
// On a generated database of KALVARO_BENCH_ORDERS orders (2 000 by
// default) on SQLite, and on MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT,
// _USER and _PASSWORD name a server.
//
//   build/bench/kv_reads_per_row_bench [--benchmark_filter=Report]
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "documents/PDUnit.h"
#include "expenses/OfficeExpenses.h"
#include "missions/MissionFolders.h"
#include "missions/Missions.h"
#include "platform/db/Query.h"
#include "reports/PeriodReport.h"
#include "reports/PeriodReports.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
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
    return n > 0 ? n : 2000;
}

struct Orders {
    QTemporaryDir folder;
    std::optional<scratch::ScratchDatabase> made;
    AppContext ctx;
    QList<int> documents;  // the client documents
    int statements = 0;

    explicit Orders(db::Backend backend)
    {
        const bool server = backend == db::Backend::MariaDB;
        made.emplace(backend, !server ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                      : QStringLiteral("kvreads_%1").arg(QCoreApplication::applicationPid()));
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
        // A mission for every tenth order, some unread for the user.
        db::Database& db = ctx.db();
        for (int i = 0; i < orderCount() / 10; ++i) {
            db::Query q(db);
            q.sql(QStringLiteral("insert into MISSION (TITLE, CREATOR_ID, WORKER_ID, STATUS, UNREAD_C, UNREAD_W, CREATE_DATETIME)"
                                 " values (:T, :C, :W, :S, :UC, :UW, :D)"));
            q.bind(QStringLiteral("T"), QStringLiteral("Поручение %1").arg(i))
                .bind(QStringLiteral("C"), i % 2 ? ctx.session().UserID : 0)
                .bind(QStringLiteral("W"), i % 2 ? 0 : ctx.session().UserID)
                .bind(QStringLiteral("S"), i % 3 + 1)
                .bind(QStringLiteral("UC"), i % 4 == 0 ? 1 : 0)
                .bind(QStringLiteral("UW"), i % 5 == 0 ? 1 : 0)
                .bind(QStringLiteral("D"), QDateTime(QDate(2024, 1, 1), QTime(9, 0)))
                .exec();
        }
        // The generated documents bear 20 % VAT.
        db.exec(QStringLiteral("update Платежи set Налог=20"));
        db::Query d(db, QStringLiteral("select ID from Платежи where ПлатДок between 1 and 4 order by ID"));
        for (d.open(); !d.eof(); d.next())
            documents << d.integer(QStringLiteral("ID"));
        db.setStatementHook([this](const QString&) { ++statements; });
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

// Runs the body, with the statements of one run and the orders as counters.
template <class Body>
void measure(benchmark::State& state, Orders& o, Body body)
{
    int last = 0;
    for (auto _ : state) {
        o.statements = 0;
        body();
        last = o.statements;
    }
    state.counters["statements"] = last;
    state.counters["orders"] = orderCount();
}

void Report(benchmark::State& state, db::Backend backend, int kind)
{
    Orders& o = orders(backend);
    report::PeriodRequest r;
    r.kind = kind;
    r.allFirms = true;
    r.begin = QDate(2021, 1, 1);
    r.end = QDate(2024, 12, 31);
    if (kind == 13) {
        db::Query v(o.ctx.db(), QStringLiteral("select ID from Авто order by ID"));
        for (v.open(); !v.eof(); v.next())
            r.vehicles << v.integer(QStringLiteral("ID"));
    }
    const report::PeriodKind* k = report::FindPeriodKind(kind);
    measure(state, o, [&] { benchmark::DoNotOptimize(k->build(o.ctx, r)); });
}

void VatPerRow(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    TPDForm pd(o.ctx);
    measure(state, o, [&] {
        Money total;
        for (const int id : o.documents)
            total += pd.GetNDSSumm(id);
        benchmark::DoNotOptimize(total);
    });
    state.counters["documents"] = double(o.documents.size());
}

void VatAtOnce(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    TPDForm pd(o.ctx);
    measure(state, o, [&] { benchmark::DoNotOptimize(pd.GetNDSSumms(o.documents)); });
    state.counters["documents"] = double(o.documents.size());
}

void MissionsUnreadPerRow(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    measure(state, o, [&] {
        mission::FolderReader reader(o.ctx);
        const QList<mission::ListedMission> rows = reader.List(1);
        MissionStore store(o.ctx);
        int unread = 0;
        for (const mission::ListedMission& m : rows)
            unread += store.IsUnread(m.id, false);
        benchmark::DoNotOptimize(unread);
    });
}

void MissionsFolder(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    measure(state, o, [&] {
        mission::FolderReader reader(o.ctx);
        benchmark::DoNotOptimize(reader.Unread());
        benchmark::DoNotOptimize(reader.List(1));
    });
}

void OfficeYear(benchmark::State& state, db::Backend backend)
{
    Orders& o = orders(backend);
    OfficeExpenseStore store(o.ctx);
    measure(state, o, [&] {
        benchmark::DoNotOptimize(store.ItemsMonths(1, 2024));
        benchmark::DoNotOptimize(store.TransportMonths(1, 2024));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    const auto add = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    };
    for (const auto& [name, backend] : backends) {
        const std::string db = name;
        const db::Backend b = backend;
        for (const int kind : {1, 2, 3, 4, 5, 10, 7, 13})
            add("Report/kind" + std::to_string(kind) + "/" + db, [b, kind](benchmark::State& s) { Report(s, b, kind); });
        add("Vat/PerRow/" + db, [b](benchmark::State& s) { VatPerRow(s, b); });
        add("Vat/AtOnce/" + db, [b](benchmark::State& s) { VatAtOnce(s, b); });
        add("Missions/UnreadPerRow/" + db, [b](benchmark::State& s) { MissionsUnreadPerRow(s, b); });
        add("Missions/Folder/" + db, [b](benchmark::State& s) { MissionsFolder(s, b); });
        add("OfficeYear/" + db, [b](benchmark::State& s) { OfficeYear(s, b); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& o : g_orders)
        o.reset();
    return 0;
}

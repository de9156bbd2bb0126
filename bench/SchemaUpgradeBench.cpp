// The schema upgrade: a new database brought up to date (every step), and a
// start with nothing to do (the counter at the last step). On SQLite always;
// on MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD
// name a server (the benchmark makes and drops its own databases there).
//
//   build/bench/kv_schema_bench
#include "ScratchDatabase.h"
#include "platform/db/Database.h"
#include "startup/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

// A new base database with its own folders, ready for the upgrade.
struct NewDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    db::Database db;

    explicit NewDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_%1").arg(QCoreApplication::applicationPid()))
    {
        db.open(where.newParams());
        scratch::CreateBase(db, QStringLiteral("bench"));
    }
    ~NewDatabase() { db.close(); }
    SchemaUpgradeOptions options() const
    {
        SchemaUpgradeOptions o;
        o.programDir = folder.path() + u'/';
        o.workDir = folder.path() + u'/';
        return o;
    }
};

void FullUpgrade(benchmark::State& state, db::Backend backend)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<NewDatabase>(backend);
        state.ResumeTiming();
        const SchemaUpgradeResult r = RunSchemaUpgrade(d->db, d->options());
        benchmark::DoNotOptimize(r.counter);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

void NothingToDo(benchmark::State& state, db::Backend backend)
{
    NewDatabase d(backend);
    RunSchemaUpgrade(d.db, d.options());
    RunSchemaUpgrade(d.db, d.options());  // the counter is at the last step now
    for (auto _ : state) {
        const SchemaUpgradeResult r = RunSchemaUpgrade(d.db, d.options());
        benchmark::DoNotOptimize(r.counter);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("FullUpgrade/SQLite", FullUpgrade, db::Backend::SQLite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("NothingToDo/SQLite", NothingToDo, db::Backend::SQLite)
        ->Unit(benchmark::kMicrosecond);
    if (scratch::HaveServer()) {
        benchmark::RegisterBenchmark("FullUpgrade/MariaDB", FullUpgrade, db::Backend::MariaDB)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("NothingToDo/MariaDB", NothingToDo, db::Backend::MariaDB)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

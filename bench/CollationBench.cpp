// The collation CI of the file database, which runs on every text comparison:
// a table of names sorted by it, and a column scanned for one value. Latin
// (plain ASCII) names and Cyrillic names apart.
//
//   build/bench/kv_collation_bench
#include "platform/db/SqliteFunctions.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kRows = 20000;

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

// Names that share long prefixes, so that comparisons go past the first letters.
QString name(bool cyrillic, int i)
{
    static const char* const latin[] = {"Smith", "SMITHSON", "smithers", "Smythe", "Ivanov", "IVANOVA"};
    static const char* const cyr[] = {"Иванов", "ИВАНОВА", "иванченко", "Ёлкин", "Елкина", "Яковлев"};
    const char* const* words = cyrillic ? cyr : latin;
    return QString::fromUtf8(words[i % 6]) + QString::fromUtf8(cyrillic ? " Пётр " : " Peter ")
        + QString::number((i * 7919) % kRows);
}

Db makeTable(bool cyrillic)
{
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    Db db(raw);
    QString error;
    if (!kv::db::registerSqliteCollation(raw, &error))
        return nullptr;
    sqlite3_exec(raw, "create table T (S text collate CI); begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(raw, "insert into T values (?)", -1, &ins, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const QByteArray s = name(cyrillic, i).toUtf8();
        sqlite3_bind_text(ins, 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr);
    return db;
}

void run(benchmark::State& state, sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(st);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
}

void BM_Sort(benchmark::State& state)
{
    const Db db = makeTable(state.range(0) != 0);
    run(state, db.get(), "select S from T order by S");
}

void BM_Scan(benchmark::State& state)
{
    const Db db = makeTable(state.range(0) != 0);
    run(state, db.get(),
        state.range(0) ? "select count(*) from T where S = 'ИВАНОВ ПЕТР 1'"
                       : "select count(*) from T where S = 'SMITH PETER 1'");
}

}  // namespace

// Argument 0: Latin names; 1: Cyrillic names.
BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

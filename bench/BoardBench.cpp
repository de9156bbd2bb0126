// The drivers' occupancy board on 200 drivers with a status on every day of
// a month (6 200 rows of BusyInfo, a fifth of the days with a second row):
// the board's rows, and the statuses of one day and of the whole month, each
// read at once. On SQLite always; on MariaDB too when a server is named (see
// OrderSaveBench.cpp).
//
//   build/bench/kv_board_bench [--benchmark_filter=SQLite]
#include "ScratchDatabase.h"
#include "desk/DriverBoard.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kv;

namespace {

// The month has 31 days, which is also the argument the whole-month run is registered with. Change
// the dates and that argument together, or the label will no longer match the days read.
const QDate kFirst(2024, 5, 1);
const QDate kLast(2024, 5, 31);

struct BoardDatabase {
    // Declared before where, which takes the SQLite path from it, and so also destroyed after
    // where and ctx.
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;

    explicit BoardDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_board_%1").arg(QCoreApplication::applicationPid()))
    {
        db::Database& db = ctx.db();
        db.open(where.newParams());
        scratch::CreateCurrent(db, QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
        const QVariant yes = db.dialect().GetBool(true);
        // Several thousand single-row inserts follow, and one transaction spares a commit for each
        // of them.
        db::Transaction tx(db);
        db::Query t(db, QStringLiteral("insert into ТС (Наименование, Активно) values ('Фура', :Д)"));
        t.bind(QStringLiteral("Д"), yes).exec();
        // The one vehicle type is shared by all 200 vehicles.
        const int type = int(t.lastInsertId());
        // Each pass builds a chain of performer, vehicle, driver and the driver's statuses. Every
        // link stores the ID the insert before it produced, so the order of the inserts cannot be
        // changed.
        for (int i = 0; i < 200; ++i) {
            db::Query p(db, QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:И, :Д)"));
            p.bind(QStringLiteral("И"), QStringLiteral("Перевозчик %1").arg(i)).bind(QStringLiteral("Д"), yes).exec();
            db::Query a(db, QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, ГП, Активно) values (:И, 'MAN', :Н, :Т, 20, :Д)"));
            a.bind(QStringLiteral("И"), p.lastInsertId()).bind(QStringLiteral("Н"), QStringLiteral("А%1").arg(i));
            a.bind(QStringLiteral("Т"), type).bind(QStringLiteral("Д"), yes).exec();
            db::Query d(db, QStringLiteral("insert into Водители (Водитель, Авто_ID, Активно) values (:В, :А, :Д)"));
            // Padding to three digits makes the order by name the same as the order by number:
            // "Водитель 002" comes before "Водитель 010".
            d.bind(QStringLiteral("В"), QStringLiteral("Водитель %1").arg(i, 3, 10, QChar(u'0'))).bind(QStringLiteral("А"), a.lastInsertId());
            d.bind(QStringLiteral("Д"), yes).exec();
            const QVariant driver = d.lastInsertId();
            for (QDate day = kFirst; day <= kLast; day = day.addDays(1)) {
                // Day and driver together decide on the second row: driver 0 gets it on days 5, 10
                // and so on to 30, driver 1 on days 4, 9 and so on to 29. On any day that is 40 of
                // the 200 drivers, so the month has 31 x 40 = 1 240 second rows on top of the 6
                // 200 first ones.
                for (int n = 0; n < ((day.day() + i) % 5 == 0 ? 2 : 1); ++n) {
                    db::Query b(db, QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint) values (:В, :Д, 50, :М, 'x')"));
                    // The date is stored as midnight of the day. Both rows of a doubled day carry
                    // the same driver and the same date.
                    b.bind(QStringLiteral("В"), driver).bind(QStringLiteral("Д"), QDateTime(day, QTime(0, 0))).bind(QStringLiteral("М"), yes).exec();
                }
            }
        }
        tx.commit();
    }
};

std::map<int, std::unique_ptr<BoardDatabase>>& databases()
{
    static std::map<int, std::unique_ptr<BoardDatabase>> made;
    return made;
}

BoardDatabase& database(db::Backend backend)
{
    // The entry is null until a benchmark first asks for this backend, and the database is then
    // kept for the later benchmarks.
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<BoardDatabase>(backend);
    return *d;
}

void Rows(benchmark::State& state, db::Backend backend)
{
    // Building the database on first use happens here, outside the timed loop.
    BoardDatabase& d = database(backend);
    for (auto _ : state) {
        const QList<BoardRow> rows = DriverBoard(d.ctx).Rows({});
        // Checks that the empty filter returns exactly the drivers generated above. More or fewer
        // rows would mean that something other than the intended board was timed.
        if (rows.size() != 200)
            state.SkipWithError("not 200 rows");
    }
}

void Statuses(benchmark::State& state, db::Backend backend)
{
    BoardDatabase& d = database(backend);
    // The argument is not used as a count of days: 1 selects the first day alone, and any other
    // value the whole month.
    const QDate last = state.range(0) == 1 ? kFirst : kLast;
    for (auto _ : state) {
        const BoardCells cells = DriverBoard(d.ctx).Statuses(kFirst, last);
        // Uses the result, so that the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(cells.size());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends) {
        benchmark::RegisterBenchmark((std::string("BoardRows/") + name).c_str(), Rows, backend)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // The arguments 1 and 31 appear in the names of the runs as the days read, and Statuses()
        // tells them apart by comparing with 1.
        benchmark::RegisterBenchmark((std::string("BoardStatuses/") + name).c_str(), Statuses, backend)
            ->Arg(1)
            ->Arg(31)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the databases before the application object goes, since the map itself would live on
    // until after main().
    databases().clear();
    return 0;
}

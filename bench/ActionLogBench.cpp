// The action log viewer on a log of a million rows over a year and a
// hundred users: the first page of all time, of one day, of one user, of a
// search, and the page a hundred pages down (as the grid asks for it while
// it is scrolled), each read without the rest of the log. On SQLite always;
// on MariaDB too when a server is named (see OrderSaveBench.cpp).
//
//   build/bench/kv_action_log_bench [--benchmark_filter=SQLite]
#include "ScratchDatabase.h"
#include "admin/ActionLog.h"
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

// Has to stay a multiple of kBatch, as the fill writes whole batches: 1 000 000 / 500 gives 2 000
// statements. The rows lie 31 seconds apart, so this many of them reach from 1 January to late
// December 2025.
constexpr int kRows = 1000000;
constexpr int kUsers = 100;
const QDate kFirstDay(2025, 1, 1);

struct LogDatabase {
    // The order of the members matters: the path of the SQLite file is taken from folder, so
    // folder is built before where. They are destroyed in reverse, ctx first and the folder last.
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;

    explicit LogDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_log_%1").arg(QCoreApplication::applicationPid()))
    {
        db::Database& db = ctx.db();
        db.open(where.newParams());
        scratch::CreateCurrent(db, QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
        ctx.rights().ACCESS_CONTROL_ACTION = true;
        // Clears whatever the set-up above may have logged, so that the log holds the generated
        // rows alone.
        db.exec(QStringLiteral("delete from Протокол"));
        // One transaction covers the users and the whole log. Without it each of the 2 000 batches
        // would be committed by itself, which is slow on a file database.
        db::Transaction tx(db);
        // Starts at 2 because the rows below use the user numbers 1 to 100, and number 1 is the
        // session's own user.
        for (int u = 2; u <= kUsers; ++u) {
            db::Query q(db, QStringLiteral("insert into Пользователи (ФИО, Логин, Пароль, Status_ID, Active) "
                                           "values (:Ф, :Л, '', 1, :А)"));
            // The number is padded to three digits, so user 42 becomes "Пользователь 042", the
            // very name filterOf() asks for.
            q.bind(QStringLiteral("Ф"), QStringLiteral("Пользователь %1").arg(u, 3, 10, QChar(u'0')))
                .bind(QStringLiteral("Л"), QStringLiteral("u%1").arg(u))
                .bind(QStringLiteral("А"), db.dialect().GetBool(true))
                .exec();
        }
        const QDateTime start(kFirstDay, QTime(8, 0));
        constexpr int kBatch = 500;
        for (int i = 0; i < kRows; i += kBatch) {
            QString sql = QStringLiteral("insert into Протокол (Действие, User_ID, ДатаВремя, Описание) values ");
            db::Query q(db);
            for (int j = 0; j < kBatch; ++j) {
                const int n = i + j;
                if (j > 0)
                    sql += u',';
                sql += QStringLiteral("(:A%1, :U%1, :T%1, :D%1)").arg(j);
                // Every third row is a creation, the others are edits. Row 4242 divides by 3 and
                // reads "Создание заказа № 4242", which the search of filterOf() looks for.
                q.bind(QStringLiteral("A%1").arg(j), QStringLiteral("%1 заказа № %2")
                                                         .arg(n % 3 ? QStringLiteral("Редактирование")
                                                                    : QStringLiteral("Создание"))
                                                         .arg(n));
                // Deals the rows out in turn: row 41 goes to user 42, and each user gets 10 000
                // rows spread evenly over the year.
                q.bind(QStringLiteral("U%1").arg(j), 1 + n % kUsers);
                // Time grows with n, so the rows are inserted in order of time, about 2 787 of
                // them to a full day.
                q.bind(QStringLiteral("T%1").arg(j), start.addSecs(qint64(n) * 31));
                q.bind(QStringLiteral("D%1").arg(j), n % 4 ? QString() : QStringLiteral("Клиент: А\nСумма: 100"));
            }
            // The text is set after the values are bound, since it is complete only when the inner
            // loop ends. This relies on the query keeping its values until then.
            q.sql(sql);
            q.exec();
        }
        tx.commit();
    }
};

std::map<int, std::unique_ptr<LogDatabase>>& databases()
{
    static std::map<int, std::unique_ptr<LogDatabase>> made;
    return made;
}

LogDatabase& database(db::Backend backend)
{
    // A reference into the map: the first request finds a null pointer here and fills it in place.
    // A backend left out by the filter is therefore never built.
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<LogDatabase>(backend);
    return *d;
}

ActionLogFilter filterOf(int kind)
{
    ActionLogFilter f;
    f.allPeriod = true;
    switch (kind) {
    case 1:  // one day in the middle of the log
        f.allPeriod = false;
        // Day 180 after 1 January is 30 June 2025. Both ends are the same date, and that day holds
        // far more rows than one page of 200.
        f.from = f.to = kFirstDay.addDays(180);
        break;
    case 2:  // one user
        f.userName = QStringLiteral("Пользователь 042");
        break;
    case 3:  // a search
        f.search = QStringLiteral("№ 4242");
        break;
    default:
        break;
    }
    return f;
}

void FirstPage(benchmark::State& state, db::Backend backend)
{
    // Fetched before the loop, so that building a million rows on first use is not part of the
    // measured time.
    LogDatabase& d = database(backend);
    const ActionLogFilter f = filterOf(int(state.range(0)));
    for (auto _ : state) {
        const QList<ActionLogRow> page = ActionLogReader(d.ctx).Page(f, 0, 200);
        if (page.isEmpty())
            state.SkipWithError("no rows");
    }
}

void HundredPagesDown(benchmark::State& state, db::Backend backend)
{
    LogDatabase& d = database(backend);
    ActionLogReader reader(d.ctx);
    ActionLogFilter f;
    f.allPeriod = true;
    // Where the grid stands after a hundred pages.
    qint64 before = 0;
    // Each page hands the ID of its last row to the next call, beginning with 0. The walk passes
    // 100 x 200 = 20 000 rows, and last() needs a page that is not empty, so the log must stay
    // well above that size.
    for (int i = 0; i < 100; ++i)
        before = reader.Page(f, before, 200).last().ID;
    // The position is not moved on, so that every iteration reads the same page.
    for (auto _ : state) {
        const QList<ActionLogRow> page = reader.Page(f, before, 200);
        if (page.size() != 200)
            state.SkipWithError("not a whole page");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    // Real time is reported because a MariaDB server works in another process, whose processor
    // time would not show up in this one.
    for (const auto& [name, backend] : backends) {
        // 0 all time, 1 one day, 2 one user, 3 a search.
        benchmark::RegisterBenchmark((std::string("ActionLogFirstPage/") + name).c_str(), FirstPage, backend)
            ->DenseRange(0, 3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("ActionLogHundredPagesDown/") + name).c_str(), HundredPagesDown,
                                     backend)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The databases live in a static map. Clearing it here destroys them while the application
    // object still exists, not after main() has returned.
    databases().clear();
    return 0;
}

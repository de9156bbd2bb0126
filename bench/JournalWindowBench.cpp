// The orders journal's window on a database of generated orders (see
// generator/OrdersGenerator.h), on the offscreen platform, signed in as the
// program signs in, in a main window of 1366×768:
//
//   Open/<db>      the journal window opened as after the sign-in, up to the
//                  moment its first screen is drawn and nothing is left to do
//   Reload/<db>    "Обновить" on the open journal, its first screen drawn
//                  again
//   Paint/<db>     the first screen's rows drawn once more, unchanged (what
//                  a window over the journal, a hover or a selection costs)
//
// On SQLite always; on MariaDB too when KALVARO_TEST_MYSQL_HOST, _PORT, _USER
// and _PASSWORD name a server. KALVARO_BENCH_DATABASE names a database file
// and KALVARO_BENCH_SERVER_DATABASE a database on that server made by
// kalvaro-sample-orders (used as they are: run the program on them once
// first); else each run makes its own of KALVARO_BENCH_ORDERS orders (10 000
// by default) and drops it at the end.
//
// The instructions of one step, whatever the machine's load (valgrind):
//
//   KALVARO_BENCH_ITERATIONS=1 valgrind --tool=callgrind --toggle-collect='*openJournal*'
//     build/bench/kv_journal_window_bench --benchmark_filter=Open/SQLite
//   (one command line)
#include "OrdersGenerator.h"
#include "ScratchDatabase.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/DesktopUnit.h"

#include <QApplication>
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
    return n > 0 ? n : 10000;
}

// A generated database, a signed-in context on it and the main window.
struct Journal {
    QTemporaryDir folder;
    std::optional<scratch::ScratchDatabase> made;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;

    explicit Journal(db::Backend backend)
    {
        const bool server = backend == db::Backend::MariaDB;
        const QString given = qEnvironmentVariable(server ? "KALVARO_BENCH_SERVER_DATABASE" : "KALVARO_BENCH_DATABASE");
        if (!given.isEmpty()) {
            ctx.db().open(server ? scratch::ServerParams(given) : scratch::FileParams(given));
        } else {
            made.emplace(backend, !server ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                                          : QStringLiteral("kvwindow_%1").arg(QCoreApplication::applicationPid()));
            ctx.db().open(made->newParams());
            gen::CreateCurrentDatabase(ctx.db(), folder.path() + u'/');
            gen::GeneratorOptions o;
            o.orders = orderCount();
            gen::GenerateOrders(ctx.db(), o);
        }
        ctx.env().WorkDir = folder.path();
        QString refused;
        if (!gen::SignInAsProgram(ctx, &refused)) {
            QTextStream(stderr) << "Sign-in refused: " << refused << "\n";
            std::exit(1);
        }
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        desk->resize(1366, 768);
        desk->show();
        settle();
    }
    ~Journal()
    {
        desk.reset();
        ctx.db().close();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Journal> g_journals[2];

Journal& journal(db::Backend backend)
{
    auto& j = g_journals[backend == db::Backend::SQLite ? 0 : 1];
    if (!j)
        j = std::make_unique<Journal>(backend);
    return *j;
}

// Named for callgrind's --toggle-collect.
[[gnu::noinline]] TOrdersListForm* openJournal(Journal& j)
{
    TOrdersListForm* w = OpenOrdersJournal(*j.desk);
    Journal::settle();
    return w;
}

[[gnu::noinline]] void reloadJournal(Journal& j, TOrdersListForm* w)
{
    w->LoadData();
    Journal::settle();
}

[[gnu::noinline]] void paintJournal(TOrdersListForm* w)
{
    w->Grid->viewport()->repaint();
}

void closeJournal(Journal& j)
{
    if (TOrdersListForm* w = OrdersJournalOf(*j.desk))
        w->CloseWindow();
    Journal::settle();
}

void Open(benchmark::State& state, db::Backend backend)
{
    Journal& j = journal(backend);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        closeJournal(j);
        state.ResumeTiming();
        TOrdersListForm* w = openJournal(j);
        state.PauseTiming();
        rows = w ? w->Grid->RowCount() : 0;
        state.ResumeTiming();
    }
    state.counters["orders"] = rows;
}

void Reload(benchmark::State& state, db::Backend backend)
{
    Journal& j = journal(backend);
    TOrdersListForm* w = OrdersJournalOf(*j.desk);
    if (!w)
        w = openJournal(j);
    for (auto _ : state)
        reloadJournal(j, w);
}

void Paint(benchmark::State& state, db::Backend backend)
{
    Journal& j = journal(backend);
    TOrdersListForm* w = OrdersJournalOf(*j.desk);
    if (!w)
        w = openJournal(j);
    for (auto _ : state)
        paintJournal(w);
}

// The runs of each benchmark: as given (KALVARO_BENCH_ITERATIONS, 1 under
// callgrind), else n.
int iterations(int n)
{
    const int given = qEnvironmentVariableIntValue("KALVARO_BENCH_ITERATIONS");
    return given > 0 ? given : n;
}

void add(const char* name, db::Backend backend)
{
    const std::string base = name;
    benchmark::RegisterBenchmark(("Open/" + base).c_str(), Open, backend)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations(10));
    benchmark::RegisterBenchmark(("Reload/" + base).c_str(), Reload, backend)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations(10));
    benchmark::RegisterBenchmark(("Paint/" + base).c_str(), Paint, backend)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations(20));
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program sets it (see src/app/main.cpp).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    add("SQLite", db::Backend::SQLite);
    if (scratch::HaveServer())
        add("MariaDB", db::Backend::MariaDB);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_journals[0].reset();
    g_journals[1].reset();
    return 0;
}

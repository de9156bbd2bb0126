// The spreadsheet import of 10 000 rows: orders (each with a client of 500,
// a performer of 100, a vehicle and a driver found or made) and clients,
// each run in its transaction with its progress called after every row;
// the database is emptied of what a run made before the next. The rows are
// read from a workbook written first, as the window reads them; the
// statements the run sends per row are shown beside the time. On SQLite
// always; on MariaDB too when a server is named (see OrderSaveBench.cpp).
//
//   build/bench/kv_import_bench [--benchmark_filter=SQLite]
#include "ScratchDatabase.h"
#include "imports/ImportColumns.h"
#include "imports/ImportSheet.h"
#include "imports/SheetImport.h"
#include "platform/db/Database.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kv;
using namespace kv::imports;

namespace {

constexpr int kRows = 10000;

struct ImportDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;

    explicit ImportDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_import_%1").arg(QCoreApplication::applicationPid()))
    {
        ctx.db().open(where.newParams());
        scratch::CreateCurrent(ctx.db(), QStringLiteral("bench"), folder.path() + u'/');
        ctx.session().UserID = 1;
    }
    void empty()
    {
        for (const char* t : {"Оплата", "Заказы", "Заказчики", "Клиенты", "Исполнители", "ИспКонтакты", "Авто", "Водители", "Протокол"})
            ctx.db().exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(t)));
    }
};

std::map<int, std::unique_ptr<ImportDatabase>>& databases()
{
    static std::map<int, std::unique_ptr<ImportDatabase>> made;
    return made;
}

ImportDatabase& database(db::Backend backend)
{
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<ImportDatabase>(backend);
    return *d;
}

// The rows as the window has them: written to a workbook and read back.
SheetRows Rows(int mode)
{
    office::Workbook wb = office::Workbook::create();
    office::Sheet& s = wb.sheet(1);
    for (int r = 1; r <= kRows; ++r) {
        if (mode == OrdersMode) {
            const QStringList row = {QStringLiteral("ООО Заказчик %1").arg(r % 500), QStringLiteral("Менеджер %1").arg(r % 500),
                                     QStringLiteral("Газель"), QStringLiteral("20.12.2026 09:30"), QStringLiteral("20.12.2026 13:00"),
                                     QStringLiteral("Москва, Тверская %1").arg(r), QStringLiteral("Химки"),
                                     QStringLiteral("ИП Исполнитель %1").arg(r % 100), QString(), QStringLiteral("А%1ВС77").arg(r % 100),
                                     QStringLiteral("Водитель %1").arg(r % 100)};
            for (int c = 0; c < row.size(); ++c)
                s.set(r, c + 1, row[c]);
            s.set(r, 22, double(1000 + r));
            s.set(r, 23, 800.5);
        } else {
            s.set(r, 1, QStringLiteral("ООО Клиент %1").arg(r));
            s.set(r, 2, QStringLiteral("Общество %1").arg(r));
            s.set(r, 4, QStringLiteral("+7 900 %1").arg(r));
            s.set(r, 20, QStringLiteral("044525225"));
        }
    }
    return DataRows(ReadWorkbookData(wb.toData()), SheetLayout::Default(mode));
}

void Import(benchmark::State& state, db::Backend backend, int mode)
{
    ImportDatabase& d = database(backend);
    const SheetRows rows = Rows(mode);
    for (auto _ : state) {
        state.PauseTiming();
        d.empty();
        state.ResumeTiming();
        int calls = 0;
        qint64 statements = 0;
        d.ctx.db().setStatementHook([&](const QString&) { ++statements; });
        const ImportResult r = ImportRows(d.ctx, SheetLayout::Default(mode), rows, {}, [&](int, int) { return ++calls > 0; });
        d.ctx.db().setStatementHook({});
        state.counters["statements_per_row"] = double(statements) / kRows;
        if (r.imported != kRows) {
            static std::string why;
            why = QStringLiteral("%1 of %2 rows imported; %3").arg(r.imported).arg(kRows).arg(r.bad.isEmpty() ? QString() : r.bad[0].reason).toStdString();
            state.SkipWithError(why.c_str());
        }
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
        benchmark::RegisterBenchmark((std::string("ImportOrders10000/") + name).c_str(), Import, backend, int(OrdersMode))
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("ImportClients10000/") + name).c_str(), Import, backend, int(ClientsMode))
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases().clear();
    return 0;
}

// The client payment-document journal on 50 000 documents (KALVARO_BENCH_DOCUMENTS
// to change it) of 500 clients and two firms over two years, a quarter of them
// invoices, some paid, some in part:
//
//   Open/<db>      the journal as it opens: its clients, then the documents
//                  of the last week of the working firm
//   Year/<db>      every document of a year of all firms (about half of them)
//   Totals/<db>    the same year's rows read and their invoices totalled
//   Unpaid/<db>    the unpaid invoices of a client over all dates
//   Row/<db>       one document's row read again (after a card or a change)
//
// On SQLite always; on MariaDB too when a server is named (see
// OrderSaveBench.cpp).
//
//   build/bench/kv_pdlog_bench [--benchmark_filter=Open]
#include "ScratchDatabase.h"
#include "documents/PDLog.h"
#include "finance/PDJournal.h"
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

// The newest document date, fixed rather than taken from today. The generated dates and the
// filters of Open, Year, Totals and Unpaid all count from it, so every run asks for the same
// documents.
const QDate kLastDay(2024, 12, 31);

// An unset, non-numeric, zero or negative value gives 50000. Row also derives its document ID from
// this number, so it must stay the same for the whole run.
int documentCount()
{
    const int n = qEnvironmentVariableIntValue("KALVARO_BENCH_DOCUMENTS");
    return n > 0 ? n : 50000;
}

// One filled database, shared by the benchmarks of its backend, which only read it. The member
// order matters: the path of `where` is built from `folder`, so `folder` has to be declared first,
// and on destruction `ctx` goes before both.
struct PDDatabase {
    QTemporaryDir folder;
    scratch::ScratchDatabase where;
    AppContext ctx;
    // IDs of the first firm and the first client inserted; Open filters by the one, Unpaid by the
    // other.
    int firm = 0;
    int client = 0;

    explicit PDDatabase(db::Backend backend)
        : where(backend, backend == db::Backend::SQLite
                             ? QDir(folder.path()).filePath(QStringLiteral("DataBASE.KV"))
                             : QStringLiteral("kvbench_pdlog_%1").arg(QCoreApplication::applicationPid()))
    {
        db::Database& db = ctx.db();
        db.open(where.newParams());
        scratch::CreateCurrent(db, QStringLiteral("bench"), folder.path() + u'/');
        // No sign-in is run here, so the session gets its user by hand.
        ctx.session().UserID = 1;
        const QVariant yes = db.dialect().GetBool(true);
        // One transaction around all the inserts, so that 50000 documents don't each pay for a
        // commit of their own.
        db::Transaction tx(db);
        QList<int> firms;
        for (int f = 0; f < 2; ++f) {
            db::Query q(db, QStringLiteral("insert into Фирмы (Firm, FirmFullName, Active) values (:Ф, :П, :Д)"));
            q.bind(QStringLiteral("Ф"), QStringLiteral("Фирма %1").arg(f))
                .bind(QStringLiteral("П"), QStringLiteral("ООО «Фирма %1»").arg(f))
                .bind(QStringLiteral("Д"), yes)
                .exec();
            firms << int(q.lastInsertId());
        }
        firm = firms.first();
        QList<int> clients;
        for (int c = 0; c < 500; ++c) {
            db::Query q(db, QStringLiteral("insert into Клиенты (Организация, ИННКПП, Активно) values (:О, :И, :Д)"));
            q.bind(QStringLiteral("О"), QStringLiteral("Клиент %1").arg(c, 3, 10, QChar(u'0')))
                .bind(QStringLiteral("И"), QStringLiteral("77%1").arg(c, 8, 10, QChar(u'0')))
                .bind(QStringLiteral("Д"), yes)
                .exec();
            clients << int(q.lastInsertId());
        }
        client = clients.first();
        // The statement text is set once and its parameters are bound anew for each document.
        db::Query ins(db);
        ins.add(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач, Налог,"));
        ins.add(QStringLiteral("Фир_ID, ByOrderID, Sent, Orig, Scan) values (:К, :Кл, :Н, :П, :Д, :С, :О, :НДС, :Ф, 0, :Отп, :Ор, :Ск)"));
        const int n = documentCount();
        const int days = 730;
        for (int i = 0; i < n; ++i) {
            // Kinds 1 to 4 take turns, and 1 is the invoice. The other cycles interlock with this
            // one: 500 clients divide by 4, so a client's documents are all of one kind, and the
            // first client has invoices only, which Unpaid needs. Firms alternate, so the first
            // firm gets kinds 1 and 3.
            const int kind = i % 4 + 1;
            // From 1000.00 to 10760.00 (976 steps of 10.00). The part payment below is 500.00, so
            // it stays under every sum.
            const Money sum = Money::fromKopecks(100000 + (i % 977) * 1000);
            // Only invoices carry a payment, by i % 3: 0 is paid in full, 1 not at all, 2 in part.
            // For the first client i = 0, 500, 1000 give 0, 2, 1, so it has all three cases.
            const Money paid = kind != 1 ? Money() : i % 3 == 0 ? sum : i % 3 == 1 ? Money() : Money::fromKopecks(50000);
            // Dates run backwards as i grows, spread evenly by integer division: with 50000
            // documents i = 0 falls on 31 December 2024 and i = 49999 goes back 49999 * 730 /
            // 50000 = 729 days, to 2 January 2023. Four neighbouring documents, one of each kind,
            // share a number.
            ins.bind(QStringLiteral("К"), kind)
                .bind(QStringLiteral("Кл"), clients[i % clients.size()])
                .bind(QStringLiteral("Н"), i / 4 + 1)
                .bind(QStringLiteral("П"), QString())
                .bind(QStringLiteral("Д"), QDateTime(kLastDay.addDays(-(i * days / n)), QTime(0, 0)))
                .bind(QStringLiteral("С"), QVariant::fromValue(sum))
                .bind(QStringLiteral("О"), QVariant::fromValue(paid))
                .bind(QStringLiteral("НДС"), i % 5 == 0 ? -1 : 20)
                .bind(QStringLiteral("Ф"), firms[i % 2])
                .bind(QStringLiteral("Отп"), db.dialect().GetBool(i % 2 == 0))
                .bind(QStringLiteral("Ор"), db.dialect().GetBool(i % 3 == 0))
                .bind(QStringLiteral("Ск"), db.dialect().GetBool(i % 7 == 0))
                .exec();
        }
        tx.commit();
    }
};

// A static inside the function outlives main's application object, so main empties the map itself
// before returning.
std::map<int, std::unique_ptr<PDDatabase>>& databases()
{
    static std::map<int, std::unique_ptr<PDDatabase>> made;
    return made;
}

// Built on first use, so a backend left out by the filter costs nothing. The benchmarks call this
// before their timed loop, which keeps the filling out of the figures, and repeated calls by the
// library find the database ready.
PDDatabase& database(db::Backend backend)
{
    auto& d = databases()[int(backend)];
    if (!d)
        d = std::make_unique<PDDatabase>(backend);
    return *d;
}

// With 50000 documents this year holds those up to 365 days back, i = 0 to 25068, which is 25069
// of them.
PDLogFilter year()
{
    PDLogFilter f;
    f.from = QDate(kLastDay.year(), 1, 1);
    f.to = kLastDay;
    return f;
}

void Open(benchmark::State& state, db::Backend backend)
{
    PDDatabase& d = database(backend);
    PDLogFilter f;
    f.from = kLastDay.addDays(-7);
    f.to = kLastDay;
    f.firmId = d.firm;
    for (auto _ : state) {
        // Made anew in each iteration, so that the cost of setting up the journal is measured and
        // nothing it holds carries over to the next opening.
        PDLog log(d.ctx);
        benchmark::DoNotOptimize(log.Clients().size());
        const QList<PDLogRow> rows = log.Load(f);
        // An empty list would give a fast but meaningless time, so it is reported as an error.
        if (rows.isEmpty())
            state.SkipWithError("no rows");
    }
}

void Year(benchmark::State& state, db::Backend backend)
{
    PDDatabase& d = database(backend);
    qint64 rows = 0;
    for (auto _ : state)
        rows = PDLog(d.ctx).Load(year()).size();
    state.counters["documents"] = double(rows);
}

void Totals(benchmark::State& state, db::Backend backend)
{
    PDDatabase& d = database(backend);
    for (auto _ : state) {
        const PDTotals t = TotalOfInvoices(PDLog(d.ctx).Load(year()), {});
        benchmark::DoNotOptimize(t.total);
    }
}

void Unpaid(benchmark::State& state, db::Backend backend)
{
    PDDatabase& d = database(backend);
    PDLogFilter f;
    // 31 December 2021, earlier than the oldest generated document, so the period excludes none.
    f.from = kLastDay.addYears(-3);
    f.to = kLastDay;
    f.clientId = d.client;
    f.payment = PDPayment::Unpaid;
    for (auto _ : state)
        benchmark::DoNotOptimize(PDLog(d.ctx).Load(f).size());
}

void Row(benchmark::State& state, db::Backend backend)
{
    PDDatabase& d = database(backend);
    // A document from the middle of the table, 25000 by default. This relies on the new table
    // numbering its rows from 1.
    const int id = documentCount() / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(PDLog(d.ctx).Row(id).has_value());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, db::Backend>> backends = {{"SQLite", db::Backend::SQLite}};
    if (scratch::HaveServer())
        backends.push_back({"MariaDB", db::Backend::MariaDB});
    for (const auto& [name, backend] : backends) {
        // Names come out as "Open/SQLite", which is what --benchmark_filter matches. Real time is
        // used because a server works in another process, whose time this process's CPU clock
        // would miss.
        for (const auto& [what, fn] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&, db::Backend)>>{
                 {"Open/", Open}, {"Year/", Year}, {"Totals/", Totals}, {"Unpaid/", Unpaid}, {"Row/", Row}})
            benchmark::RegisterBenchmark((std::string(what) + name).c_str(), fn, backend)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must come while `app` still exists, and after the last benchmark, since they hold references
    // into the map.
    databases().clear();
    return 0;
}

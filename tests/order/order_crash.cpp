// order-crash: saves of orders killed at each statement in turn, and at any
// moment.
//
//   build/tests/order-crash [--trials N] [--seed S] [--only file|server]
//
// On each database (a file; a server too when KALVARO_TEST_MYSQL_HOST, _PORT,
// _USER and _PASSWORD name one): a database of the current schema with the
// sample reference rows, twenty stored orders, and three client and three
// performer invoices holding some of them. Then, for each kind of save (a
// new order, a new order made from a preorder, a stored order saved again),
// a workstation makes one save and kills itself (SIGKILL) just before the
// first statement of the save that writes or ends a transaction, then just
// before the second, and so on (and before each file it puts or removes),
// until a save runs to its end: every write of every kind of save is cut in
// turn, so that a write moved after the commit is found in one short run.
// Then N times: a workstation saves orders one after the other and is
// killed after a random delay. Before it saves a stored order again, it
// moves the order into an invoice of each side or out of the one it is in
// (re-totalling both, as the documents do) and pays it beyond its sums on
// both sides (as partial payments do), so that every such save re-totals
// documents, re-computes their paid parts and moves overpayments to advance
// balances; the save itself changes every row it writes (money,
// information, expenses, services, staff, documents, insurance, busy days,
// the file, which is now and then a file of the same name replaced). After
// each kill everything must be whole: each order's one money row and every
// child row of one and the same save (each save marks its generation in all
// of them), its file whole under the name its row gives; every invoice's
// total the sum of its orders and its paid part what its orders paid; each
// client's and performer's advance balance what the negative partial
// payments moved there; no two orders of a year with one number, one
// information row per position; an archived preorder for each order made
// from one; one audit line per creation, per edit and per archived preorder;
// no rows without their order. Differences are printed (with the statement
// a kill came before); the exit code is 1 when there is any.
// scripts/order-crash-test runs it on both databases.
//
//   build/tests/order-crash worker (--file PATH | --database NAME) --files DIR --seed S
//                          [--kill-at K --kind new|preorder|stored]
//
// One workstation saving orders until it is killed; prints "saved ID" after
// each save. With --kill-at: one save of the kind, killed before its K-th
// statement that writes (or file it puts or removes); prints "points N" when
// the save had fewer.
#include "OrderGenerator.h"
#include "ScratchDatabase.h"
#include "order/OrderFiles.h"
#include "order/OrderStore.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <utility>

#include <csignal>
#include <unistd.h>

using namespace kv;
using db::Query;

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

const QDate kDay(2024, 5, 20);

// The generation a save gave an order: 0 for the first, then the number of
// "Правка N" in its comment.
int generationOf(const QString& comment)
{
    static const QRegularExpression re(QStringLiteral("^Правка (\\d+)$"));
    const auto m = re.match(comment);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Mostly one name for all generations (a save replaces the file of that
// name), every third generation a name of its own.
QString fileName(int generation)
{
    return generation % 3 == 0 ? QStringLiteral("файл-%1.txt").arg(generation) : QStringLiteral("файл.txt");
}

// What a generation stores beyond SampleOrders::change.
Money workerSum(int generation)
{
    return Money::fromKopecks(800'000 + generation * 100);
}
Money expenseSum(int generation)
{
    return Money::fromKopecks(50'000 + generation * 100);
}
Money cargoCost(int generation)
{
    return Money::fromKopecks(10'000'000 + generation * 100);
}
// Paid in part beyond any sum of an order.
const Money kPart = Money::fromKopecks(2'000'000);

void changeMore(OrderRecord& r, int generation)
{
    r.WorkerMoney = workerSum(generation);
    r.Profit = r.Summ - r.WorkerMoney - r.DispMoney;
    for (OrderExpenseRow& e : r.Expenses) {
        e.client = expenseSum(generation);
        e.comment = QStringLiteral("Расход, правка %1").arg(generation);
    }
    r.InsuranceShown = true;
    r.CargoCost = cargoCost(generation);
}

// The totals of a client (or performer) invoice as the documents keep them:
// the sum of its orders and what they paid (the paid orders' sums and the
// partial payments of the others).
void retotalInvoice(db::Database& db, bool client, int invoice)
{
    if (invoice <= 0)
        return;
    const QString docs = client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи");
    const QString link = client ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID");
    const QString sum = client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
    const QString paid = client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю");
    const QString parts = client ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл");
    const QString partSum = client ? QStringLiteral("ЧастОплСум") : QStringLiteral("ВодЧастОплСум");
    Query total(db, QStringLiteral("select sum(%1) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and %2=:L").arg(sum, link));
    total.bind(QStringLiteral("L"), invoice).open();
    Query full(db, QStringLiteral("select sum(%1) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and %2=:L "
                                  "and coalesce(%3, 0)<>0").arg(sum, link, paid));
    full.bind(QStringLiteral("L"), invoice).open();
    Query part(db, QStringLiteral("select sum(%1) as S from %2 where Заказ_ID in (select Заказы.ID from Заказы, Оплата "
                                  "where Оплата.Заказ_ID=Заказы.ID and %3=:L and coalesce(%4, 0)=0)").arg(partSum, parts, link, paid));
    part.bind(QStringLiteral("L"), invoice).open();
    Query u(db, QStringLiteral("update %1 set СуммаДок=:Д, СуммаОплач=:О where ID=:ID").arg(docs));
    u.bind(QStringLiteral("Д"), total.money(QStringLiteral("S")))
        .bind(QStringLiteral("О"), full.money(QStringLiteral("S")) + part.money(QStringLiteral("S")))
        .bind(QStringLiteral("ID"), invoice)
        .exec();
}

// As the documents and the partial payments of another workstation would:
// the order goes into an invoice of each side or out of the one it is in,
// and is paid in part beyond its sums on both sides. One transaction.
void moveAndPay(db::Database& db, int orderId, QRandomGenerator& rnd)
{
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    Query o(db, QStringLiteral("select Счет_ID, ИспСчет_ID from Заказы where ID=:ID") + db.dialect().forUpdate());
    o.bind(QStringLiteral("ID"), orderId).open();
    const int client0 = o.integer(QStringLiteral("Счет_ID"));
    const int worker0 = o.integer(QStringLiteral("ИспСчет_ID"));
    auto pick = [&](const QString& docs) {
        Query q(db, QStringLiteral("select ID from %1 order by ID").arg(docs));
        q.open();
        q.setRecNo(int(rnd.bounded(q.recordCount())));
        return q.integer(QStringLiteral("ID"));
    };
    const int client1 = client0 > 0 ? 0 : pick(QStringLiteral("Платежи"));
    const int worker1 = worker0 > 0 ? 0 : pick(QStringLiteral("ИспПлатежи"));
    for (const auto& [docs, ids] : {std::pair{QStringLiteral("Платежи"), QList<int>{client0, client1}},
                                    std::pair{QStringLiteral("ИспПлатежи"), QList<int>{worker0, worker1}}}) {
        QList<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        for (const int id : sorted) {
            if (id > 0)
                Query(db, QStringLiteral("select ID from %1 where ID=:ID").arg(docs) + db.dialect().forUpdate())
                    .bind(QStringLiteral("ID"), id)
                    .open();
        }
    }
    Query u(db, QStringLiteral("update Заказы set Счет_ID=:С, ИспСчет_ID=:И where ID=:ID"));
    u.bind(QStringLiteral("С"), client1).bind(QStringLiteral("И"), worker1).bind(QStringLiteral("ID"), orderId).exec();
    const QDateTime day(kDay, QTime(0, 0));
    Query(db, QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, :S, :D)"))
        .bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("S"), kPart).bind(QStringLiteral("D"), day).exec();
    Query(db, QStringLiteral("insert into ВодЧастОпл (Заказ_ID, ВодЧастОплСум, ВодЧастОплДата) values (:ID, :S, :D)"))
        .bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("S"), kPart).bind(QStringLiteral("D"), day).exec();
    for (const int id : {client0, client1})
        retotalInvoice(db, true, id);
    for (const int id : {worker0, worker1})
        retotalInvoice(db, false, id);
    tx.commit();
}

// A preorder for a new order to be made from.
int newPreorder(db::Database& db)
{
    Query q(db, QStringLiteral("insert into Предзаказы (Клиент_ID, Заметки, Архив) values (1, 'Предзаказ', :Нет)"));
    q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false)).exec();
    return int(q.lastInsertId());
}

// Saves the record with one file of its generation in place of the others.
bool saveWithFile(AppContext& ctx, OrderRecord& r, int generation, OrderFileStore& files, const QString& scratch)
{
    const QString path = scratch + u'/' + fileName(generation);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray::number(generation));
    f.close();
    r.Files = {{fileName(generation), path}};
    FixedAnswers yes(true);
    return SaveOrder(ctx, r, {}, {yes, files}).saved();
}

// ---- The worker ------------------------------------------------------------------------

// The points of one save at which the sweep kills: each statement that
// writes or ends a transaction, and each file put or removed.
class KillPoints {
public:
    // 0: none (the whole save runs, the points are counted).
    void arm(int killAt) { m_killAt = killAt, m_seen = 0, m_on = true; }
    void disarm() { m_on = false; }
    int seen() const { return m_seen; }

    void statement(const QString& sql)
    {
        const QString first = sql.trimmed().section(u' ', 0, 0).toLower();
        if (first == u"select" || first == u"pragma" || first == u"show" || first == u"set")
            return;
        point(sql);
    }
    void point(const QString& what)
    {
        if (!m_on)
            return;
        if (++m_seen != m_killAt)
            return;
        out() << "killed before " << m_seen << ": " << what.simplified().left(120) << "\n";
        out().flush();
        ::kill(::getpid(), SIGKILL);
    }

private:
    int m_killAt = 0;
    int m_seen = 0;
    bool m_on = false;
};

// The disk store of the files, with a kill point before each file it puts
// or removes.
class KillingFileStore : public DiskOrderFileStore {
public:
    KillingFileStore(QString root, KillPoints& points) : DiskOrderFileStore(std::move(root)), m_points(points) {}
    bool put(int orderId, const QString& sourcePath, const QString& name, QString* error) override
    {
        m_points.point(QStringLiteral("файл %1/%2 записывается").arg(orderId).arg(name));
        return DiskOrderFileStore::put(orderId, sourcePath, name, error);
    }
    bool remove(int orderId, const QString& name, QString* error) override
    {
        m_points.point(QStringLiteral("файл %1/%2 удаляется").arg(orderId).arg(name));
        return DiskOrderFileStore::remove(orderId, name, error);
    }

private:
    KillPoints& m_points;
};

// A stored order put into an invoice of each side (taken out of the ones it
// is in first) and paid beyond its sums: its save re-totals them and moves
// the overpayments.
int storedInInvoices(db::Database& db, QRandomGenerator& rnd)
{
    Query ids(db, QStringLiteral("select ID, Счет_ID, ИспСчет_ID from Заказы order by ID"));
    ids.open();
    ids.setRecNo(int(rnd.bounded(ids.recordCount())));
    const int id = ids.integer(QStringLiteral("ID"));
    if (ids.integer(QStringLiteral("Счет_ID")) > 0 || ids.integer(QStringLiteral("ИспСчет_ID")) > 0)
        moveAndPay(db, id, rnd);
    moveAndPay(db, id, rnd);
    return id;
}

int worker(const QStringList& args)
{
    db::ConnectionParams params;
    QString filesDir;
    quint32 seed = 1;
    int killAt = -1;
    QString kind;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (scratch::ReadWorkerDatabase(args[i], args[i + 1], &params))
            continue;
        if (args[i] == u"--files")
            filesDir = args[i + 1];
        else if (args[i] == u"--seed")
            seed = args[i + 1].toUInt();
        else if (args[i] == u"--kill-at")
            killAt = args[i + 1].toInt();
        else if (args[i] == u"--kind")
            kind = args[i + 1];
    }
    QRandomGenerator rnd(seed);
    AppContext ctx;
    try {
        ctx.db().open(params);
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 3;
    }
    ctx.session().UserID = 1;
    KillPoints points;
    ctx.db().setStatementHook([&points](const QString& sql) { points.statement(sql); });
    KillingFileStore files(filesDir, points);
    // Beside the files, in the folder the parent removes: this process is
    // killed, and a folder of its own would stay behind.
    QTemporaryDir scratch(QDir::cleanPath(filesDir + QStringLiteral("/../scratch-XXXXXX")));
    ordergen::SampleOrders samples(ctx.db());
    if (killAt >= 0) {
        // One save of the kind, killed at its point.
        OrderRecord r;
        int generation = 0;
        if (kind == u"stored") {
            const int id = storedInInvoices(ctx.db(), rnd);
            r.OrderNumberShown = true;
            r.ServicesShown = true;
            if (id == 0 || !LoadOrderRecord(ctx, id, r, {}))
                return 2;
            generation = generationOf(r.Comment) + 1;
            ordergen::SampleOrders::change(r, generation);
            changeMore(r, generation);
        } else {
            r = samples.order(int(rnd.bounded(1000)), QDateTime(kDay, QTime(9, 0)), 7);
            if (kind == u"preorder")
                r.Preorder_ID = newPreorder(ctx.db());
        }
        points.arm(killAt);
        const bool saved = saveWithFile(ctx, r, generation, files, scratch.path());
        points.disarm();
        if (!saved) {
            QTextStream(stderr) << "not saved\n";
            return 1;
        }
        out() << "points " << points.seen() << "\n";
        return 0;
    }
    for (;;) {
        OrderRecord r;
        int generation = 0;
        if (rnd.bounded(10) < 4) {
            r = samples.order(int(rnd.bounded(1000)), QDateTime(kDay, QTime(9, 0)), 7);
            if (rnd.bounded(3) == 0)
                r.Preorder_ID = newPreorder(ctx.db());
        } else {
            Query ids(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
            ids.open();
            ids.setRecNo(int(rnd.bounded(ids.recordCount())));
            const int id = ids.integer(QStringLiteral("ID"));
            moveAndPay(ctx.db(), id, rnd);
            r.OrderNumberShown = true;
            r.ServicesShown = true;
            if (!LoadOrderRecord(ctx, id, r, {}))
                continue;
            generation = generationOf(r.Comment) + 1;
            ordergen::SampleOrders::change(r, generation);
            changeMore(r, generation);
        }
        if (!saveWithFile(ctx, r, generation, files, scratch.path())) {
            QTextStream(stderr) << "not saved\n";
            return 1;
        }
        out() << "saved " << r.ID << "\n";
        out().flush();
    }
}

// ---- The database of a run --------------------------------------------------------------

class CrashDatabase {
public:
    CrashDatabase(bool server, const QString& name)
        : m_where(server ? db::Backend::MariaDB : db::Backend::SQLite,
                  server ? name : QDir(m_dir.path()).filePath(QStringLiteral("DataBASE.KV")))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("files"));
        AppContext ctx;
        ctx.db().open(m_where.newParams());
        scratch::CreateCurrent(ctx.db(), QStringLiteral("order-crash"), m_dir.path() + u'/');
        ctx.session().UserID = 1;
        ordergen::AddSampleReferences(ctx.db());
        ordergen::SampleOrders samples(ctx.db());
        DiskOrderFileStore files(filesDir());
        QList<int> ids;
        for (int n = 1; n <= 20; ++n) {
            OrderRecord r = samples.order(n, QDateTime(kDay, QTime(9, 0)), 7);
            if (n == 1)
                r.OrderNumber = QStringLiteral("1");
            if (!saveWithFile(ctx, r, 0, files, m_dir.path()))
                throw db::DbError(QStringLiteral("the first orders are not stored"));
            ids << r.ID;
        }
        // Three invoices of each side, orders 1 to 9 in them to begin with.
        for (int k = 0; k < 3; ++k) {
            Query c(ctx.db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, СуммаДок, СуммаОплач) values (1, 0, 0, 0)"));
            c.exec();
            Query w(ctx.db(), QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, СуммаДок, СуммаОплач) values (1, 0, 0, 0)"));
            w.exec();
            for (int i = 3 * k; i < 3 * k + 3; ++i) {
                Query l(ctx.db(), QStringLiteral("update Заказы set Счет_ID=:C, ИспСчет_ID=:W where ID=:ID"));
                l.bind(QStringLiteral("C"), int(c.lastInsertId())).bind(QStringLiteral("W"), int(w.lastInsertId()));
                l.bind(QStringLiteral("ID"), ids[i]).exec();
            }
            retotalInvoice(ctx.db(), true, int(c.lastInsertId()));
            retotalInvoice(ctx.db(), false, int(w.lastInsertId()));
        }
    }
    db::ConnectionParams params() const { return m_where.params(); }
    QString filesDir() const { return m_dir.path() + QStringLiteral("/files/"); }
    QStringList workerArgs(quint32 seed) const
    {
        return QStringList{QStringLiteral("worker")} + m_where.workerArgs()
               + QStringList{QStringLiteral("--files"), filesDir(), QStringLiteral("--seed"), QString::number(seed)};
    }

private:
    QTemporaryDir m_dir{scratch::KillTestScratchBase() + QStringLiteral("/kv-order-crash-XXXXXX")};
    scratch::ScratchDatabase m_where;
};

// ---- Whole orders -----------------------------------------------------------------------

// What is wrong with the orders of the database; empty when nothing is.
QStringList check(const CrashDatabase& d)
{
    QStringList faults;
    db::Database db;
    db.open(d.params());
    auto fault = [&faults](const QString& f) { faults << f; };
    auto rows = [&db](const QString& sql, int id) {
        Query q(db, sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q;
    };

    int edits = 0;
    Query orders(db, QStringLiteral("select ID, Заметки, НачалоЗаказа, ОкончаниеЗаказа, Водитель_ID, OrderNum, "
                                    "(select count(*) from Оплата where Заказ_ID=Заказы.ID) as Деньги from Заказы order by ID"));
    orders.open();
    for (; !orders.eof(); orders.next()) {
        const int id = orders.integer(QStringLiteral("ID"));
        const int g = generationOf(orders.str(QStringLiteral("Заметки")));
        edits += g;
        const QString who = QStringLiteral("заказ %1 (правка %2): ").arg(id).arg(g);
        if (orders.integer(QStringLiteral("Деньги")) != 1) {
            fault(who + QStringLiteral("%1 строк Оплата").arg(orders.integer(QStringLiteral("Деньги"))));
            continue;
        }
        Query m = rows(QStringLiteral("select Сумма, СуммаКлиенту, СуммаИсполнителю, CargoCost from Оплата where Заказ_ID=:ID"), id);
        if (g > 0) {
            if (m.money(QStringLiteral("Сумма")) != Money::fromKopecks(1'000'000 + g * 100)
                || m.money(QStringLiteral("СуммаКлиенту")) != m.money(QStringLiteral("Сумма")))
                fault(who + QStringLiteral("сумма ") + MoneyToStr(m.money(QStringLiteral("Сумма"))));
            if (m.money(QStringLiteral("СуммаИсполнителю")) != workerSum(g))
                fault(who + QStringLiteral("сумма исполнителю ") + MoneyToStr(m.money(QStringLiteral("СуммаИсполнителю"))));
            if (m.money(QStringLiteral("CargoCost")) != cargoCost(g))
                fault(who + QStringLiteral("стоимость груза ") + MoneyToStr(m.money(QStringLiteral("CargoCost"))));
        }

        Query info = rows(QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID"), id);
        if (info.recordCount() < 10)
            fault(who + QStringLiteral("%1 строк Инфо").arg(info.recordCount()));
        for (; !info.eof(); info.next()) {
            const QString v = info.str(QStringLiteral("ПозИнфо"));
            if ((g > 0 && !v.endsWith(QStringLiteral(", правка %1").arg(g))) || (g == 0 && v.contains(QStringLiteral("правка"))))
                fault(who + QStringLiteral("Инфо \"%1\"").arg(v));
        }
        Query e = rows(QStringLiteral("select Расходные, Comment from Расходные where Заказ_ID=:ID"), id);
        if (e.recordCount() != 2)
            fault(who + QStringLiteral("%1 строк Расходные").arg(e.recordCount()));
        for (; !e.eof(); e.next()) {
            const QString c = e.str(QStringLiteral("Comment"));
            if (e.money(QStringLiteral("Расходные")) != expenseSum(g)
                || (g > 0 && c != QStringLiteral("Расход, правка %1").arg(g)) || (g == 0 && c.contains(QStringLiteral("правка"))))
                fault(who + QStringLiteral("расход %1 \"%2\"").arg(MoneyToStr(e.money(QStringLiteral("Расходные"))), c));
        }
        Query s = rows(QStringLiteral("select КолВо from УчетУслуг where Заказ_ID=:ID order by Услуга_ID"), id);
        if (s.recordCount() != 5)
            fault(who + QStringLiteral("%1 строк УчетУслуг").arg(s.recordCount()));
        for (int k = 1; !s.eof(); s.next(), ++k) {
            if (s.number(QStringLiteral("КолВо")) != k + g)
                fault(who + QStringLiteral("услуга %1: количество %2").arg(k).arg(s.number(QStringLiteral("КолВо"))));
        }
        Query p = rows(QStringLiteral("select Стоимость from Грузчики where Заказ_ID=:ID"), id);
        if (p.recordCount() != 3)
            fault(who + QStringLiteral("%1 строк Грузчики").arg(p.recordCount()));
        for (; !p.eof(); p.next()) {
            if (p.money(QStringLiteral("Стоимость")) != Money::fromKopecks(100'000 + g * 100))
                fault(who + QStringLiteral("стоимость персонала ") + MoneyToStr(p.money(QStringLiteral("Стоимость"))));
        }
        Query docs = rows(QStringLiteral("select НомерДокумента from Доставлены where Заказ_ID=:ID"), id);
        if (docs.recordCount() != 2)
            fault(who + QStringLiteral("%1 строк Доставлены").arg(docs.recordCount()));
        for (; !docs.eof(); docs.next()) {
            const QString n = docs.str(QStringLiteral("НомерДокумента"));
            if ((g > 0 && n != QStringLiteral("№ %1-%2").arg(id).arg(g)) || (g == 0 && n.contains(u'-')))
                fault(who + QStringLiteral("документ \"%1\"").arg(n));
        }
        const int days = std::max(1, 7 - g);
        const QDate last = orders.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
        if (orders.dateTime(QStringLiteral("НачалоЗаказа")).date().daysTo(last) + 1 != days)
            fault(who + QStringLiteral("окончание ") + last.toString(QStringLiteral("dd.MM.yyyy")));
        Query b = rows(QStringLiteral("select count(*) as N, min(Водитель_ID) as A, max(Водитель_ID) as B from BusyInfo where Order_ID=:ID"), id);
        if (b.integer(QStringLiteral("N")) != days
            || b.integer(QStringLiteral("A")) != orders.integer(QStringLiteral("Водитель_ID"))
            || b.integer(QStringLiteral("B")) != orders.integer(QStringLiteral("Водитель_ID")))
            fault(who + QStringLiteral("%1 дней занятости вместо %2").arg(b.integer(QStringLiteral("N"))).arg(days));
        Query f = rows(QStringLiteral("select Описание, ИмяФайла from Файлы where Заказ_ID=:ID"), id);
        if (f.recordCount() != 1 || f.str(QStringLiteral("Описание")) != fileName(g)) {
            fault(who + QStringLiteral("%1 файлов").arg(f.recordCount()));
        } else {
            const QString storedAs = f.str(QStringLiteral("ИмяФайла")).isEmpty() ? fileName(g) : f.str(QStringLiteral("ИмяФайла"));
            QFile file(d.filesDir() + QString::number(id) + u'/' + storedAs);
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != QByteArray::number(g))
                fault(who + QStringLiteral("файл %1 не той правки или его нет").arg(storedAs));
        }
    }
    auto scalar = [&db](const QString& sql) {
        Query q(db, sql);
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    };
    for (const char* t : {"Оплата", "Инфо", "Расходные", "УчетУслуг", "Грузчики", "Доставлены", "Файлы", "ЧастОпл", "ВодЧастОпл"}) {
        const QString table = QString::fromUtf8(t);
        if (scalar(QStringLiteral("select count(*) from %1 where Заказ_ID not in (select ID from Заказы)").arg(table)).toInt() != 0)
            fault(QStringLiteral("строки %1 без заказа").arg(table));
    }
    if (scalar(QStringLiteral("select count(*) from BusyInfo where Order_ID not in (select ID from Заказы)")).toInt() != 0)
        fault(QStringLiteral("строки BusyInfo без заказа"));
    if (scalar(QStringLiteral("select count(*) from Заказы")).toInt()
        != scalar(QStringLiteral("select count(*) from Протокол where Действие like 'Создание заказа%'")).toInt())
        fault(QStringLiteral("строк \"Создание заказа\" в протоколе не столько, сколько заказов"));
    if (scalar(QStringLiteral("select count(*) from Протокол where Действие like 'Редактирование заказа%'")).toInt() != edits)
        fault(QStringLiteral("строк \"Редактирование заказа\" в протоколе не столько, сколько правок (%1)").arg(edits));
    for (const bool client : {true, false}) {
        const QString docs = client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи");
        const QString link = client ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID");
        const QString sum = client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
        const QString paid = client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю");
        const QString parts = client ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл");
        const QString partSum = client ? QStringLiteral("ЧастОплСум") : QStringLiteral("ВодЧастОплСум");
        Query q(db, QStringLiteral("select ID, СуммаДок, СуммаОплач, "
                                   "(select sum(%1) from Заказы, Оплата where Заказы.ID=Оплата.Заказ_ID and %2=%3.ID) as S, "
                                   "(select sum(%1) from Заказы, Оплата where Заказы.ID=Оплата.Заказ_ID and %2=%3.ID "
                                   "and coalesce(%4, 0)<>0) as P, "
                                   "(select sum(%5) from %6 where Заказ_ID in (select Заказы.ID from Заказы, Оплата "
                                   "where Заказы.ID=Оплата.Заказ_ID and %2=%3.ID and coalesce(%4, 0)=0)) as Ч from %3")
                        .arg(sum, link, docs, paid, partSum, parts));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString which = QStringLiteral("%1 %2: ").arg(client ? QStringLiteral("счет") : QStringLiteral("счет исполнителя"))
                                      .arg(q.integer(QStringLiteral("ID")));
            if (q.money(QStringLiteral("СуммаДок")) != q.money(QStringLiteral("S")))
                fault(which + QStringLiteral("сумма %1, а сумма заказов %2")
                                  .arg(MoneyToStr(q.money(QStringLiteral("СуммаДок"))), MoneyToStr(q.money(QStringLiteral("S")))));
            const Money paidPart = q.money(QStringLiteral("P")) + q.money(QStringLiteral("Ч"));
            if (q.money(QStringLiteral("СуммаОплач")) != paidPart)
                fault(which + QStringLiteral("оплачено %1, а по заказам %2")
                                  .arg(MoneyToStr(q.money(QStringLiteral("СуммаОплач"))), MoneyToStr(paidPart)));
        }
    }
    for (const bool client : {true, false}) {
        const QString sql = client
            ? QStringLiteral("select ID, КлтОстаток as Остаток, (select -sum(ЧастОплСум) from ЧастОпл, Заказы where ЧастОпл.Заказ_ID=Заказы.ID "
                             "and Клиент_ID=Клиенты.ID and ЧастОплСум<0) as Перенесено from Клиенты")
            : QStringLiteral("select ID, ИспОстаток as Остаток, (select -sum(ВодЧастОплСум) from ВодЧастОпл, Заказы "
                             "where ВодЧастОпл.Заказ_ID=Заказы.ID and Исполнитель_ID=Исполнители.ID and ВодЧастОплСум<0) as Перенесено "
                             "from Исполнители");
        Query q(db, sql);
        q.open();
        for (; !q.eof(); q.next()) {
            if (q.money(QStringLiteral("Остаток")) != q.money(QStringLiteral("Перенесено")))
                fault(QStringLiteral("%1 %2: остаток %3, перенесено %4")
                          .arg(client ? QStringLiteral("клиент") : QStringLiteral("исполнитель"))
                          .arg(q.integer(QStringLiteral("ID")))
                          .arg(MoneyToStr(q.money(QStringLiteral("Остаток"))), MoneyToStr(q.money(QStringLiteral("Перенесено")))));
        }
    }
    {
        Query q(db, QStringLiteral("select OrderNum, count(*) as N from Заказы where OrderNum<>'' group by OrderNum having count(*)>1"));
        q.open();
        for (; !q.eof(); q.next())
            fault(QStringLiteral("номер %1 у %2 заказов").arg(q.str(QStringLiteral("OrderNum"))).arg(q.integer(QStringLiteral("N"))));
    }
    if (scalar(QStringLiteral("select count(*) from (select Заказ_ID from Инфо group by Заказ_ID, Позиция_ID having count(*)>1) x"))
            .toInt() != 0)
        fault(QStringLiteral("две строки Инфо одной позиции заказа"));
    {
        Query q(db, QStringLiteral("select ID, Архив, Заказ_ID from Предзаказы"));
        q.open();
        int archived = 0;
        for (; !q.eof(); q.next()) {
            const bool made = q.integer(QStringLiteral("Заказ_ID")) > 0;
            const bool inArchive = q.boolean(QStringLiteral("Архив"));
            archived += inArchive ? 1 : 0;
            if (made != inArchive
                || (made && scalar(QStringLiteral("select count(*) from Заказы where ID=%1").arg(q.integer(QStringLiteral("Заказ_ID")))).toInt() != 1))
                fault(QStringLiteral("предзаказ %1: архив %2, заказ %3")
                          .arg(q.integer(QStringLiteral("ID")))
                          .arg(inArchive)
                          .arg(q.integer(QStringLiteral("Заказ_ID"))));
        }
        if (scalar(QStringLiteral("select count(*) from Протокол where Действие like 'Автоматически скрыт в архив предзаказ%'")).toInt()
            != archived)
            fault(QStringLiteral("строк о скрытых предзаказах в протоколе не столько, сколько их"));
    }
    return faults;
}

// ---- A run ------------------------------------------------------------------------------

// Each kind of save killed at each of its points in turn, until one runs
// to its end. Returns the faults found (-1 when a worker failed).
int sweep(const QString& what, CrashDatabase& d, QRandomGenerator& rnd)
{
    int faults = 0;
    for (const QString& kind : {QStringLiteral("new"), QStringLiteral("preorder"), QStringLiteral("stored")}) {
        int points = 0;
        for (int k = 1;; ++k) {
            QProcess p;
            p.setProgram(QCoreApplication::applicationFilePath());
            p.setArguments(d.workerArgs(rnd.generate()) + QStringList{QStringLiteral("--kill-at"), QString::number(k),
                                                                      QStringLiteral("--kind"), kind});
            p.start();
            if (!p.waitForStarted() || !p.waitForFinished(120'000)) {
                out() << what << ": the worker does not run\n";
                return -1;
            }
            const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            if (p.exitStatus() == QProcess::NormalExit) {
                if (p.exitCode() != 0 || !said.startsWith(QStringLiteral("points "))) {
                    out() << what << " " << kind << " at " << k << ": " << said << " "
                          << QString::fromUtf8(p.readAllStandardError()) << "\n";
                    return -1;
                }
                points = k - 1;
                break;
            }
            const QStringList found = check(d);
            for (const QString& f : found)
                out() << what << " " << kind << ", " << said << ": " << f << "\n";
            faults += int(found.size());
        }
        out() << what << ": " << kind << " save killed at each of its " << points << " points\n";
        out().flush();
    }
    return faults;
}

int run(bool server, int trials, QRandomGenerator& rnd)
{
    const QString what = server ? QStringLiteral("server") : QStringLiteral("file");
    CrashDatabase d(server, QStringLiteral("kvcrash_%1").arg(QCoreApplication::applicationPid()));
    int faults = sweep(what, d, rnd);
    if (faults < 0)
        return 1;
    int saves = 0;
    int killedSaving = 0;
    for (int t = 1; t <= trials; ++t) {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments(d.workerArgs(rnd.generate()));
        p.start();
        if (!p.waitForStarted()) {
            out() << what << ": the worker does not start\n";
            return 1;
        }
        // Long enough for a few saves after the start, any moment within.
        QThread::msleep(50 + rnd.bounded(400));
        const bool running = p.state() != QProcess::NotRunning;
        p.kill();
        p.waitForFinished(-1);
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        saves += int(said.count(QStringLiteral("saved ")));
        if (running)
            ++killedSaving;
        else
            out() << what << " trial " << t << ": the worker ended by itself: " << QString::fromUtf8(p.readAllStandardError()) << "\n";
        const QStringList found = check(d);
        for (const QString& f : found)
            out() << what << " trial " << t << ": " << f << "\n";
        faults += int(found.size());
        out().flush();
    }
    out() << what << ": " << trials << " kills (" << killedSaving << " while running), " << saves << " saves finished, "
          << faults << " faults\n";
    return faults == 0 && killedSaving == trials ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"worker")
        return worker(args.mid(1));
    int trials = 200;
    quint32 seed = QRandomGenerator::global()->generate();
    QString only;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--trials")
            trials = args[i + 1].toInt();
        else if (args[i] == u"--seed")
            seed = args[i + 1].toUInt();
        else if (args[i] == u"--only")
            only = args[i + 1];
    }
    out() << "seed " << seed << "\n";
    QRandomGenerator rnd(seed);
    int rc = 0;
    try {
        if (only.isEmpty() || only == u"file")
            rc |= run(false, trials, rnd);
        if ((only.isEmpty() || only == u"server") && scratch::HaveServer())
            rc |= run(true, trials, rnd);
        else if (only == u"server")
            out() << "server: none to run on\n";
    } catch (const db::DbError& e) {
        out() << e.message() << "\n";
        return 1;
    }
    return rc;
}

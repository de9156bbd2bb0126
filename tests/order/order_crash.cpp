// order-crash: saves of orders killed at any moment.
//
//   build/tests/order-crash [--trials N] [--seed S] [--only file|server]
//
// On each database (a file; a server too when KALVARO_TEST_MYSQL_HOST, _PORT,
// _USER and _PASSWORD name one): a database of the current schema with the
// sample reference rows and twenty stored orders, five of them on one
// invoice and five paid in part beyond their sums. Then, N times: a
// workstation starts saving orders one after the other (new ones, and stored
// ones loaded and saved again changed, with a file each time) and is killed
// (SIGKILL) after a random delay. After each kill every order must be whole:
// its one money row; child rows, busy days and file of one and the same save
// (each save marks its generation in all of them); the invoice's total the
// sum of its orders; each client's advance balance what its orders' negative
// partial payments moved there; no two orders of a year with one number; one
// creation line in the audit log per order. Differences are printed; the
// exit code is 1 when there is any. scripts/order-crash-test runs it on both
// databases.
//
//   build/tests/order-crash worker (--file PATH | --database NAME) --files DIR --seed S
//
// One workstation saving orders until it is killed; prints "saved ID" after
// each save.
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

QString fileName(int generation)
{
    return QStringLiteral("файл-%1.txt").arg(generation);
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

int worker(const QStringList& args)
{
    db::ConnectionParams params;
    QString filesDir;
    quint32 seed = 1;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (scratch::ReadWorkerDatabase(args[i], args[i + 1], &params))
            continue;
        if (args[i] == u"--files")
            filesDir = args[i + 1];
        else if (args[i] == u"--seed")
            seed = args[i + 1].toUInt();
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
    DiskOrderFileStore files(filesDir);
    QTemporaryDir scratch;
    ordergen::SampleOrders samples(ctx.db());
    for (;;) {
        OrderRecord r;
        int generation = 0;
        if (rnd.bounded(10) < 4) {
            r = samples.order(int(rnd.bounded(1000)), QDateTime(kDay, QTime(9, 0)), 7);
        } else {
            Query ids(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
            ids.open();
            ids.setRecNo(int(rnd.bounded(ids.recordCount())));
            r.OrderNumberShown = true;
            r.ServicesShown = true;
            if (!LoadOrderRecord(ctx, ids.integer(QStringLiteral("ID")), r, {}))
                continue;
            generation = generationOf(r.Comment) + 1;
            ordergen::SampleOrders::change(r, generation);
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
        // Orders 1 to 5 on one invoice, orders 6 to 10 paid beyond their sums.
        Query inv(ctx.db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, СуммаДок, СуммаОплач) values (1, 0, 0, 0)"));
        inv.exec();
        m_invoice = int(inv.lastInsertId());
        for (int i = 0; i < 5; ++i) {
            Query l(ctx.db(), QStringLiteral("update Заказы set Счет_ID=:D where ID=:ID"));
            l.bind(QStringLiteral("D"), m_invoice).bind(QStringLiteral("ID"), ids[i]).exec();
        }
        Query total(ctx.db(), QStringLiteral("update Платежи set СуммаДок=(select sum(СуммаКлиенту) from Оплата, Заказы "
                                             "where Заказы.ID=Оплата.Заказ_ID and Счет_ID=:D) where ID=:D"));
        total.bind(QStringLiteral("D"), m_invoice).exec();
        for (int i = 5; i < 10; ++i) {
            Query p(ctx.db(), QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, 20000, :D)"));
            p.bind(QStringLiteral("ID"), ids[i]).bind(QStringLiteral("D"), QDateTime(kDay, QTime(0, 0))).exec();
        }
    }
    db::ConnectionParams params() const { return m_where.params(); }
    QString filesDir() const { return m_dir.path() + QStringLiteral("/files/"); }
    int invoice() const { return m_invoice; }
    QStringList workerArgs(quint32 seed) const
    {
        return QStringList{QStringLiteral("worker")} + m_where.workerArgs()
               + QStringList{QStringLiteral("--files"), filesDir(), QStringLiteral("--seed"), QString::number(seed)};
    }

private:
    QTemporaryDir m_dir{scratch::KillTestScratchBase() + QStringLiteral("/kv-order-crash-XXXXXX")};
    scratch::ScratchDatabase m_where;
    int m_invoice = 0;
};

// ---- Whole orders -----------------------------------------------------------------------

// What is wrong with the orders of the database; empty when nothing is.
QStringList check(const CrashDatabase& d)
{
    QStringList faults;
    db::Database db;
    db.open(d.params());
    auto fault = [&faults](const QString& f) { faults << f; };

    Query orders(db, QStringLiteral("select ID, Заметки, НачалоЗаказа, ОкончаниеЗаказа, Водитель_ID, OrderNum, "
                                    "(select count(*) from Оплата where Заказ_ID=Заказы.ID) as Деньги from Заказы order by ID"));
    orders.open();
    for (; !orders.eof(); orders.next()) {
        const int id = orders.integer(QStringLiteral("ID"));
        const int g = generationOf(orders.str(QStringLiteral("Заметки")));
        const QString who = QStringLiteral("заказ %1 (правка %2): ").arg(id).arg(g);
        if (orders.integer(QStringLiteral("Деньги")) != 1) {
            fault(who + QStringLiteral("%1 строк Оплата").arg(orders.integer(QStringLiteral("Деньги"))));
            continue;
        }
        Query m(db, QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"));
        m.bind(QStringLiteral("ID"), id).open();
        if (g > 0 && m.money(QStringLiteral("Сумма")) != Money::fromKopecks(1'000'000 + g * 100))
            fault(who + QStringLiteral("сумма ") + MoneyToStr(m.money(QStringLiteral("Сумма"))));

        Query info(db, QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID"));
        info.bind(QStringLiteral("ID"), id).open();
        if (info.recordCount() < 10)
            fault(who + QStringLiteral("%1 строк Инфо").arg(info.recordCount()));
        for (; !info.eof(); info.next()) {
            const QString v = info.str(QStringLiteral("ПозИнфо"));
            if ((g > 0 && !v.endsWith(QStringLiteral(", правка %1").arg(g))) || (g == 0 && v.contains(QStringLiteral("правка"))))
                fault(who + QStringLiteral("Инфо \"%1\"").arg(v));
        }
        Query s(db, QStringLiteral("select КолВо from УчетУслуг where Заказ_ID=:ID order by Услуга_ID"));
        s.bind(QStringLiteral("ID"), id).open();
        if (s.recordCount() != 5)
            fault(who + QStringLiteral("%1 строк УчетУслуг").arg(s.recordCount()));
        for (int k = 1; !s.eof(); s.next(), ++k) {
            if (s.number(QStringLiteral("КолВо")) != k + g)
                fault(who + QStringLiteral("услуга %1: количество %2").arg(k).arg(s.number(QStringLiteral("КолВо"))));
        }
        Query p(db, QStringLiteral("select Стоимость from Грузчики where Заказ_ID=:ID"));
        p.bind(QStringLiteral("ID"), id).open();
        if (p.recordCount() != 3)
            fault(who + QStringLiteral("%1 строк Грузчики").arg(p.recordCount()));
        for (; !p.eof(); p.next()) {
            if (p.money(QStringLiteral("Стоимость")) != Money::fromKopecks(100'000 + g * 100))
                fault(who + QStringLiteral("стоимость персонала ") + MoneyToStr(p.money(QStringLiteral("Стоимость"))));
        }
        const int days = std::max(1, 7 - g);
        const QDate last = orders.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
        if (orders.dateTime(QStringLiteral("НачалоЗаказа")).date().daysTo(last) + 1 != days)
            fault(who + QStringLiteral("окончание ") + last.toString(QStringLiteral("dd.MM.yyyy")));
        Query b(db, QStringLiteral("select count(*) as N, min(Водитель_ID) as A, max(Водитель_ID) as B from BusyInfo where Order_ID=:ID"));
        b.bind(QStringLiteral("ID"), id).open();
        if (b.integer(QStringLiteral("N")) != days
            || b.integer(QStringLiteral("A")) != orders.integer(QStringLiteral("Водитель_ID"))
            || b.integer(QStringLiteral("B")) != orders.integer(QStringLiteral("Водитель_ID")))
            fault(who + QStringLiteral("%1 дней занятости вместо %2").arg(b.integer(QStringLiteral("N"))).arg(days));
        Query f(db, QStringLiteral("select Описание from Файлы where Заказ_ID=:ID"));
        f.bind(QStringLiteral("ID"), id).open();
        if (f.recordCount() != 1 || f.str(QStringLiteral("Описание")) != fileName(g)) {
            fault(who + QStringLiteral("%1 файлов").arg(f.recordCount()));
        } else {
            QFile file(d.filesDir() + QString::number(id) + u'/' + fileName(g));
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != QByteArray::number(g))
                fault(who + QStringLiteral("нет файла ") + fileName(g));
        }
    }
    auto scalar = [&db](const QString& sql) {
        Query q(db, sql);
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    };
    if (scalar(QStringLiteral("select count(*) from Оплата where Заказ_ID not in (select ID from Заказы)")).toInt() != 0)
        fault(QStringLiteral("строки Оплата без заказа"));
    if (scalar(QStringLiteral("select count(*) from Заказы")).toInt()
        != scalar(QStringLiteral("select count(*) from Протокол where Действие like 'Создание заказа%'")).toInt())
        fault(QStringLiteral("строк \"Создание заказа\" в протоколе не столько, сколько заказов"));
    {
        Query q(db, QStringLiteral("select СуммаДок, (select sum(СуммаКлиенту) from Заказы, Оплата where Заказы.ID=Оплата.Заказ_ID "
                                   "and Счет_ID=:D) as S from Платежи where ID=:D"));
        q.bind(QStringLiteral("D"), d.invoice()).open();
        if (q.money(QStringLiteral("СуммаДок")) != q.money(QStringLiteral("S")))
            fault(QStringLiteral("счет: %1, а сумма заказов %2").arg(MoneyToStr(q.money(QStringLiteral("СуммаДок"))),
                                                                   MoneyToStr(q.money(QStringLiteral("S")))));
    }
    {
        Query q(db, QStringLiteral("select ID, КлтОстаток, (select -sum(ЧастОплСум) from ЧастОпл, Заказы where ЧастОпл.Заказ_ID=Заказы.ID "
                                   "and Клиент_ID=Клиенты.ID and ЧастОплСум<0) as Перенесено from Клиенты"));
        q.open();
        for (; !q.eof(); q.next()) {
            if (q.money(QStringLiteral("КлтОстаток")) != q.money(QStringLiteral("Перенесено")))
                fault(QStringLiteral("клиент %1: остаток %2, перенесено %3")
                          .arg(q.integer(QStringLiteral("ID")))
                          .arg(MoneyToStr(q.money(QStringLiteral("КлтОстаток"))), MoneyToStr(q.money(QStringLiteral("Перенесено")))));
        }
    }
    {
        Query q(db, QStringLiteral("select OrderNum, count(*) as N from Заказы where OrderNum<>'' group by OrderNum having count(*)>1"));
        q.open();
        for (; !q.eof(); q.next())
            fault(QStringLiteral("номер %1 у %2 заказов").arg(q.str(QStringLiteral("OrderNum"))).arg(q.integer(QStringLiteral("N"))));
    }
    return faults;
}

// ---- A run ------------------------------------------------------------------------------

int run(bool server, int trials, QRandomGenerator& rnd)
{
    const QString what = server ? QStringLiteral("server") : QStringLiteral("file");
    CrashDatabase d(server, QStringLiteral("kvcrash_%1").arg(QCoreApplication::applicationPid()));
    int faults = 0;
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
        if ((only.isEmpty() && scratch::HaveServer()) || only == u"server")
            rc |= run(true, trials, rnd);
    } catch (const db::DbError& e) {
        out() << e.message() << "\n";
        return 1;
    }
    return rc;
}

// Seeded random lives of orders through the program's own paths: new
// orders, changes (period across days and years, time windows, performer
// and driver, route points, services, staff, stages), duplicates, the trash
// and back, deletion for good, status, archive and lock; after every step
// the database is compared with what the rules make of it, read with SQL of
// the test's own.
#include "OrderTestSupport.h"

#include "order/BulkOrders.h"
#include "order/OrderOpening.h"
#include "order/OrderTrash.h"
#include "order/Subcontractors.h"

#include <QCryptographicHash>
#include <QSqlRecord>

#include <iostream>
#include <map>
#include <random>
#include <set>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// The share of the day an order ending at t takes, as the busy-day rule has it.
int ownPercent(const QTime& t)
{
    // Counts the end time in tenths of an hour, rounding minutes up to the half or the full hour:
    // 16:10 gives 160 + 5 = 165 and so 95 percent, 16:31 gives 170 and so 100. Up to 7:30 the
    // share is a flat 5, and an end at exactly midnight takes nothing of that day.
    const int h = t.hour(), m = t.minute();
    const int tenths = h * 10 + (m == 0 ? 0 : m <= 30 ? 5 : 10);
    if (tenths == 0)
        return 0;
    if (tenths <= 75)
        return 5;
    if (tenths >= 170)
        return 100;
    return tenths - 70;
}

// Tables whose rows belong to an order, each with the column that holds the order's ID. checkAll
// looks here for rows left behind by a deleted order, and print takes the order's contents from
// here, so a table missing from the list escapes both checks.
const char* const kChildTables[][2] = {
    {"Инфо", "Заказ_ID"},      {"Расходные", "Заказ_ID"}, {"УчетУслуг", "Заказ_ID"}, {"Грузчики", "Заказ_ID"},
    {"Доставлены", "Заказ_ID"}, {"Маршруты", "Заказ_ID"},  {"Привлечены", "Заказ_ID"}, {"ЧастОпл", "Заказ_ID"},
    {"ВодЧастОпл", "Заказ_ID"}, {"ДспЧастОпл", "Заказ_ID"}, {"Оплата", "Заказ_ID"},     {"Файлы", "Заказ_ID"},
    {"Комментарии", "Заказ_ID"}, {"BusyInfo", "Order_ID"},  {"UseNow", "Order_ID"},     {"SendTask", "Order_ID"},
};

}  // namespace

// Keeps a small model of the orders beside the database. A step draws its choices from the seeded
// generator, goes through the program's own code, and then enters in the model only what that step
// is meant to change; checkAll compares the whole database with the model. A step that changes
// stored data without updating the model therefore fails at the next check, and so does program
// code that touches an order it was not asked to change.
class LifeRandom : public OrderDbTest {
public:
    // What the test expects of one stored order. Trash, archive, lock and status stand apart from
    // the print because the print leaves them out, so a step can change one of them and still
    // prove that the rest stayed as it was.
    struct Known {
        bool trashed = false;
        bool done = false;
        bool closed = false;
        int status = 0;
        QString print;
    };
    // Keyed by order ID. The map is sorted, so the lists drawn from it have the same order on each
    // run and a seed picks the same orders again.
    std::map<int, Known> known;
    std::mt19937 rnd;
    int steps = 0;
    QString lastStep;
    // Counts of steps and save outcomes; nothing is checked against it, it is only printed at the
    // end of a verbose run.
    std::map<QString, int> tally;

    // Gives 0 to n - 1; n must be above 0, since the remainder by zero is undefined. The plain
    // remainder is used because the standard distributions may give different numbers in different
    // libraries, while the output of mt19937 is fixed by the standard.
    int pick(int n) { return int(rnd() % unsigned(n)); }
    // Takes one draw whether it comes out true or false. Adding or removing a draw anywhere shifts
    // the later ones, so an old seed then tells a different story.
    bool chance(int percent) { return pick(100) < percent; }

    QString rowsText(const QString& sql, int id, const QSet<QString>& skip = {})
    {
        db::Query q(ctx.db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (const QString& f : q.fieldNames()) {
                if (skip.contains(f))
                    continue;
                QVariant v = q.value(f);
                // The trash is marked by a negative client ID. Dropping the sign keeps the print
                // equal before and after a move to the trash or back.
                if (f == u"Клиент_ID")
                    v = std::abs(v.toInt());
                // Null is spelled out so that a change between null and an empty text shows up as
                // a difference.
                cells << f + u'=' + (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << cells.join(u'|');
        }
        return out.join(u'\n');
    }
    // Everything of the order but its busy days, trash sign, version, archive,
    // lock and status marks.
    QString print(int id)
    {
        // The query takes all columns, so a new column of Заказы enters the comparison by itself
        // unless it is added to the skipped names.
        QString all = rowsText(QStringLiteral("select * from Заказы where ID=:ID"), id,
                               {QStringLiteral("Версия"), QStringLiteral("Done"), QStringLiteral("CloseOrder"),
                                QStringLiteral("Состояние_ID")});
        for (const auto& t : kChildTables) {
            const QString table = QString::fromUtf8(t[0]);
            // Busy days follow the driver and the period and are compared row by row in checkAll;
            // the rows of the other two tables are left out of the comparison as well.
            if (table == u"BusyInfo" || table == u"UseNow" || table == u"SendTask")
                continue;
            // Sorting by ID matters: without it the database may return the same rows in another
            // order and the texts would differ for no reason.
            all += u'#' + table + u'\n'
                   + rowsText(QStringLiteral("select * from %1 where %2=:ID order by ID").arg(table, QString::fromUtf8(t[1])), id);
        }
        return all;
    }

    QDateTime randomStart()
    {
        // Around a new year, so that periods cross days and years.
        const QDate d = QDate(2024, 12, 27).addDays(pick(10));
        // The start falls from 27.12.2024 to 05.01.2025, between 00:00 and 19:45 in quarter hours.
        return QDateTime(d, QTime(pick(20), pick(4) * 15));
    }
    void setPeriod(OrderRecord& r)
    {
        r.Start = randomStart();
        const int days = pick(4);
        const QDate endDay = r.Start.date().addDays(days);
        QTime endTime(pick(24), pick(60));
        // An end on the same day must come after the start. 23:59 always does, as no start is
        // later than 19:45.
        if (days == 0 && endTime <= r.Start.time())
            endTime = QTime(23, 59);
        r.End = QDateTime(endDay, endTime);
        // The limit of 23:00 keeps the end of both windows within the same day: an end at 22:40
        // gives a window up to 23:xx, while one at 23:10 would need hour 24, which QTime does not
        // accept.
        r.TimeWindows = chance(30) && r.End.time() < QTime(23, 0) && r.Start.time() < QTime(23, 0);
        if (r.TimeWindows) {
            r.StartTimeTo = r.Start.time().addSecs(30 * 60);
            r.EndTimeTo = QTime(r.End.time().hour() + 1, pick(60));
        } else {
            // An opened order may carry windows from an earlier save, so they have to be emptied
            // here and not just left alone.
            r.StartTimeTo = r.EndTimeTo = QTime();
        }
    }
    void setPerformer(OrderRecord& r)
    {
        // Some orders have no performer at all. The five fields are cleared together, and below
        // they are copied together from one sample, so that a performer never ends up with another
        // one's car or driver.
        if (chance(15)) {
            r.WorkerName.clear();
            r.AgentCombo.clear();
            r.AutoCombo.clear();
            r.TrailerLabel.clear();
            r.DriverCombo.clear();
            return;
        }
        const OrderRecord p = samples->order(1 + pick(3), r.Start);
        r.WorkerName = p.WorkerName;
        r.AgentCombo = p.AgentCombo;
        r.AutoCombo = p.AutoCombo;
        r.TrailerLabel = p.TrailerLabel;
        r.DriverCombo = p.DriverCombo;
    }
    void setRoute(OrderRecord& r)
    {
        const int extra = pick(3);
        // The first place of loading and of unloading stays; what earlier changes added is cut
        // off, so repeated changes do not make the lists grow without end.
        r.Load = r.Load.mid(0, 1);
        r.Unload = r.Unload.mid(0, 1);
        QList<OrderRoutePoint> points;
        for (int i = 0; i < extra; ++i) {
            r.Load << QStringLiteral("Точка %1").arg(pick(100));
            r.Unload << QStringLiteral("Цель %1").arg(pick(100));
            OrderRoutePoint p;
            // Extra points are numbered from 2, so two of them get rows 2 and 3. saveAndCheck
            // counts the points from row 2 on as the rows to expect in the database.
            p.row = 2 + i;
            p.kind = 1 + pick(2);
            // Keep the stored row of the same place when there is one.
            for (const OrderRoutePoint& old : r.Route)
                if (old.row == p.row && old.kind == p.kind)
                    p.rowId = old.rowId;
            p.organisation = QStringLiteral("Организация %1").arg(pick(100));
            p.contact = chance(50) ? QStringLiteral("Контакт %1").arg(pick(10)) : QString();
            points << p;
        }
        // Replaced only after the loop, because the loop still looks up the row IDs of the old
        // points.
        r.Route = points;
    }
    void changeServices(OrderRecord& r)
    {
        for (OrderServiceRow& s : r.Services) {
            // With 0 the count and both sums become zero, and saveAndCheck then expects no stored
            // row for the service. With 2 the client pays 200 and the worker gets 160.
            const int c = pick(4);
            s.count = c == 0 ? 0 : c;
            s.client = Money::fromKopecks(10'000 * c);
            s.worker = Money::fromKopecks(8'000 * c);
        }
        // A service the order has no row of comes back.
        const OrderRecord fresh = samples->order(1, r.Start);
        // Adds only services whose ID is not listed yet, each with an even chance, so a service
        // dropped by an earlier save can return without appearing twice.
        for (const OrderServiceRow& s : fresh.Services) {
            bool listed = false;
            for (const OrderServiceRow& have : r.Services)
                listed = listed || have.serviceId == s.serviceId;
            if (!listed && chance(50))
                r.Services << s;
        }
    }
    void changeStaff(OrderRecord& r)
    {
        QList<OrderStaffRow> kept;
        for (OrderStaffRow& s : r.Staff) {
            const int what = pick(4);
            // Only a row that is already stored can be removed by its ID. A new row that draws 0
            // is kept as it is.
            if (what == 0 && s.rowId > 0) {
                r.RemovedStaff << s.rowId;  // removed in the window
                continue;
            }
            // The row stays in the record but its cost is zero, so saveAndCheck does not count it
            // among the rows that should be stored.
            if (what == 1)
                s.cost = Money();  // stops counting
            else if (what == 2)
                s.cost = Money::fromKopecks(100'000 + pick(1000));
            kept << s;
        }
        r.Staff = kept;
        if (chance(40)) {
            const OrderRecord fresh = samples->order(1, r.Start);
            // The sample must have at least one staff row, since pick cannot draw from zero.
            r.Staff << fresh.Staff.value(pick(int(fresh.Staff.size())));
        }
    }

    OrderRecord open(int id)
    {
        OrderRecord r;
        r.OrderNumberShown = true;
        r.ServicesShown = true;
        // A non-fatal check, because the fatal ones of GoogleTest work only in functions that
        // return nothing. The failure is still noticed: run stops after the step.
        EXPECT_TRUE(LoadOrderRecord(ctx, id, r, options)) << id;
        return r;
    }
    // Saves and, when stored, checks the rows the record asked for.
    void saveAndCheck(OrderRecord& r, bool wasStored)
    {
        // Taken before the save, which gives a new record its ID. An ID of 0 means that there is
        // no earlier state to compare with.
        const int before = r.ID;
        const QString printBefore = before > 0 ? print(before) : QString();
        const OrderSaveResult res = save(r);
        // The text has to be read before the dialogs are cleared, as the tally names the reason of
        // a refusal by it. Clearing and resetting the answer keeps one save from influencing the
        // next.
        const QString lastText = dialogs.lastText();
        dialogs.clear();
        dialogs.defaultAnswer = false;
        ++tally[lastStep.section(u' ', 0, 0) + (res.saved() ? QStringLiteral(" saved") : QStringLiteral(" refused %1 %2").arg(res.step).arg(lastText.left(60)))];
        if (!res.saved()) {
            // A refused save must leave a stored order exactly as it was. For a new order there is
            // no print to compare, but a stray row would break the order count in checkAll.
            if (before > 0) {
                ASSERT_EQ(print(before), printBefore) << "a save refused at step " << res.step << " wrote something";
            }
            return;
        }
        ASSERT_GT(r.ID, 0);
        if (wasStored) {
            ASSERT_EQ(r.ID, before);
        }
        // Works out from the record how many rows should be stored: services with a count or a
        // sum, staff with both a cost and a service name, and route points from row 2 on.
        int services = 0, staff = 0, route = 0;
        for (const OrderServiceRow& s : r.Services)
            services += s.count != 0 || s.client.kopecks() != 0 || s.worker.kopecks() != 0 ? 1 : 0;
        for (const OrderStaffRow& s : r.Staff)
            staff += s.cost.kopecks() != 0 && !s.serviceName.isEmpty() ? 1 : 0;
        for (const OrderRoutePoint& p : r.Route)
            route += p.row >= 2 ? 1 : 0;
        const QList<QPair<QString, QVariant>> b = {{QStringLiteral("ID"), r.ID}};
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:ID"), b), services) << lastStep.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:ID"), b), staff) << lastStep.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты where Заказ_ID=:ID"), b), route) << lastStep.toStdString();
        // Makes the entry if the order is new. The archive, lock and status values of a known
        // order stay as they are, since a save is not meant to change them.
        Known& k = known[r.ID];
        k.print = print(r.ID);
        k.trashed = r.InTrash;
    }

    QList<int> ordersWhere(bool trashed)
    {
        // Returns a list of its own, so a caller may erase orders from the model while going
        // through it.
        QList<int> ids;
        for (const auto& [id, k] : known)
            if (k.trashed == trashed)
                ids << id;
        return ids;
    }

    // ---- The steps ----
    void create()
    {
        OrderRecord r = samples->order(1 + pick(2), randomStart(), 1);
        setPeriod(r);
        setPerformer(r);
        setRoute(r);
        // Only 40 numbers are in use, so clashes are likely. checkAll makes sure that no two
        // orders starting in the same year end up with the same number.
        if (chance(30))
            r.OrderNumber = QString::number(1 + pick(40));
        lastStep = QStringLiteral("create ") + r.Start.toString(Qt::ISODate) + u' ' + r.OrderNumber;
        if (chance(25)) {
            // Stored in brief first, as before a window that needs its ID.
            const OrderSaveResult quick = QuickSaveOrder(ctx, r, options, dialogs);
            dialogs.clear();
            dialogs.defaultAnswer = false;
            ++tally[QStringLiteral("quick ") + (quick.saved() ? QStringLiteral("saved") : QString::number(quick.step))];
            if (quick.saved()) {
                // The model has to know the order before checkAll runs, because that compares the
                // number of stored orders with the number of known ones.
                Known& k = known[r.ID];
                k.print = print(r.ID);
                lastStep += QStringLiteral(" quick %1").arg(r.ID);
                checkAll();
                // Stops before the full save, so that a failure of the brief one is not mixed up
                // with what the second save does.
                if (HasFailure())
                    return;
            }
            // After a brief save the full one must write to the same order and keep its ID. If the
            // brief save was refused, the record is saved here as a new one.
            saveAndCheck(r, quick.saved());
            return;
        }
        saveAndCheck(r, false);
    }
    void change(int id)
    {
        OrderRecord r = open(id);
        lastStep = QStringLiteral("change %1").arg(id);
        // Picks one kind of change for certain; the first five kinds may also come in addition,
        // each with a chance of 20 percent, so a single save often mixes several.
        const int what = pick(7);
        if (what == 0 || chance(20))
            setPeriod(r);
        if (what == 1 || chance(20))
            setPerformer(r);
        if (what == 2 || chance(20))
            setRoute(r);
        if (what == 3 || chance(20))
            changeServices(r);
        if (what == 4 || chance(20))
            changeStaff(r);
        if (what == 5) {
            // The stages are only marked here and go when the order is saved. checkAll then makes
            // sure that no route point still refers to a stage that is gone.
            const QList<SubcontractorLine> stages = SubcontractorStore(ctx).OfOrder(id);
            for (const SubcontractorLine& s : stages)
                if (chance(60))
                    r.RemovedStages << s.id;
        }
        // The step number makes the text differ from the one an earlier step left.
        if (what == 6)
            r.Comment = QStringLiteral("Правка %1").arg(steps);
        saveAndCheck(r, true);
    }
    void duplicate(int id)
    {
        OrderRecord r = open(id);
        OrderWindowSettings s;
        s.ManualOrderNumber = true;
        s.CopyExpenses = true;
        PrepareDuplicate(r, s, clock->now().date(), {chance(50), false});
        lastStep = QStringLiteral("duplicate %1").arg(id);
        saveAndCheck(r, false);
        // Skipped when the copy was refused. Otherwise the copy must have as many rows as its
        // source in each of these tables; stages and payments are not compared.
        if (r.ID > 0 && r.ID != id) {
            for (const char* t : {"Инфо", "Расходные", "УчетУслуг", "Грузчики", "Маршруты", "Доставлены"}) {
                const QString sql = QStringLiteral("select count(*) from %1 where Заказ_ID=:ID").arg(QString::fromUtf8(t));
                EXPECT_EQ(scalar(sql, {{QStringLiteral("ID"), r.ID}}), scalar(sql, {{QStringLiteral("ID"), id}}))
                    << t << " of the duplicate " << r.ID << " of " << id;
            }
        }
    }
    void addStage(int id)
    {
        Subcontractor s;
        s.orderId = id;
        const OrderRecord p = samples->order(1 + pick(3), QDateTime::currentDateTime());
        s.performer = p.WorkerName;
        s.load = QStringLiteral("Откуда %1").arg(pick(10));
        s.unload = QStringLiteral("Куда %1").arg(pick(10));
        s.amount = Money::fromKopecks(100'00 * (1 + pick(9)));
        s.points[0].organisation = QStringLiteral("Грузоотправитель");
        lastStep = QStringLiteral("stage of %1").arg(id);
        // Stages are stored by their own class and not by the save of the order, so the print is
        // taken anew afterwards; otherwise the next check would report a change nobody had entered
        // in the model.
        const Refusal no = SubcontractorStore(ctx).Save(s);
        ASSERT_FALSE(no.refused()) << no.html.toStdString();
        known[id].print = print(id);
    }
    void addPartPayment(int id)
    {
        lastStep = QStringLiteral("part payment of %1").arg(id);
        // Written with plain SQL. The rows give later steps something more to clean up: once the
        // order is deleted for good, checkAll does not accept a part payment without its order.
        exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, 100, :D)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("D"), QDateTime(QDate(2025, 1, 2), QTime(0, 0))}});
        exec(QStringLiteral("insert into ВодЧастОпл (Заказ_ID, ВодЧастОплСум, ВодЧастОплДата) values (:ID, 50, :D)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("D"), QDateTime(QDate(2025, 1, 2), QTime(0, 0))}});
        known[id].print = print(id);
    }
    void toTrash(int id)
    {
        lastStep = QStringLiteral("trash %1").arg(id);
        ASSERT_TRUE(OrderTrash(ctx).MoveToTrash(id));
        // The print is left alone on purpose: checkAll then proves that the move changed nothing
        // else of the order. The busy days of a trashed order are expected to be gone.
        known[id].trashed = true;
    }
    void restore(int id)
    {
        lastStep = QStringLiteral("restore %1").arg(id);
        ASSERT_TRUE(OrderTrash(ctx).Restore(id));
        // From here on checkAll expects the busy days of the order again, worked out anew from its
        // driver and period.
        known[id].trashed = false;
    }
    void purge(int id)
    {
        lastStep = QStringLiteral("purge %1").arg(id);
        ASSERT_TRUE(OrderTrash(ctx).DeleteForGood(id));
        // Without the entry checkAll expects one order fewer, and no row of it in the child
        // tables.
        known.erase(id);
    }
    void emptyTrash()
    {
        lastStep = QStringLiteral("empty trash");
        // Collected first, so the number reported by EmptyTrash can be compared and the model
        // cleaned up afterwards.
        const QList<int> ids = ordersWhere(true);
        ASSERT_EQ(OrderTrash(ctx).EmptyTrash(), ids.size());
        for (int id : ids)
            known.erase(id);
    }
    void bulk()
    {
        QList<int> ids;
        for (int id : ordersWhere(false))
            if (chance(40))
                ids << id;
        // With no order chosen the step does nothing, and its name stays empty.
        if (ids.isEmpty())
            return;
        BulkStatus c;
        const int page = pick(3);
        c.page = page == 0 ? BulkStatus::Page::Status : page == 1 ? BulkStatus::Page::Archive : BulkStatus::Page::Lock;
        c.on = chance(50);
        const int status = pick(3);
        // An empty name takes the status away, which the model records as 0. The two names are
        // those that run puts in the table of statuses.
        c.statusName = status == 0 ? QString() : status == 1 ? QStringLiteral("Новый") : QStringLiteral("В пути");
        lastStep = QStringLiteral("bulk %1 on %2").arg(page).arg(ids.size());
        const BulkOutcome out = ApplyBulkStatus(ctx, ids, c);
        ASSERT_TRUE(out.ok()) << out.refusal->text.toStdString();
        for (int id : ids) {
            Known& k = known[id];
            // Only the mark of the chosen page changes in the model, so a bulk change that also
            // touched another mark or the contents would be found.
            if (page == 0)
                k.status = status == 0 ? 0 : idOf(QStringLiteral("Состояния"), QStringLiteral("Состояние"), c.statusName);
            else if (page == 1)
                k.done = c.on;
            else
                k.closed = c.on;
        }
    }

    // ---- What must hold after every step ----
    void checkAll()
    {
        // Adds the step number and its name to each failure below, which together with the seed is
        // enough to find the step again.
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(steps).arg(lastStep).toStdString());
        // No row of an order that is gone.
        for (const auto& t : kChildTables) {
            // A row with no order, null or 0, is allowed; a row that names an order which no
            // longer exists is not.
            const QString sql = QStringLiteral("select count(*) from %1 where %2 is not null and %2<>0 and not exists "
                                               "(select ID from Заказы where Заказы.ID=%1.%2)")
                                    .arg(QString::fromUtf8(t[0]), QString::fromUtf8(t[1]));
            ASSERT_EQ(scalar(sql), 0) << t[0];
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты where Суб_ID>0 and not exists "
                                        "(select ID from Привлечены where Привлечены.ID=Маршруты.Суб_ID)")),
                  0) << "points of a stage that is gone";
        ASSERT_EQ(scalar(QStringLiteral("select count(*) from Платежи where ByOrderID>0 and not exists "
                                        "(select ID from Заказы where Заказы.ID=Платежи.ByOrderID)")),
                  0);
        // The orders known and their state.
        ASSERT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), qlonglong(known.size()));
        db::Query q(ctx.db(), QStringLiteral("select ID, Клиент_ID, Done, CloseOrder, Состояние_ID, Водитель_ID, НачалоЗаказа,"
                                              " ОкончаниеЗаказа, EndTimeTo, OrderNum from Заказы order by ID"));
        // A multiset, so that a busy day stored twice does not pass as one.
        std::multiset<QString> expectedBusy;
        std::map<std::pair<int, QString>, int> numbers;
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.integer(QStringLiteral("ID"));
            // Together with the equal counts above this makes the two sides match one to one: no
            // order is missing and none is unknown.
            ASSERT_TRUE(known.count(id)) << id;
            const Known& k = known[id];
            EXPECT_EQ(q.integer(QStringLiteral("Клиент_ID")) < 0, k.trashed) << id;
            EXPECT_EQ(q.boolean(QStringLiteral("Done")), k.done) << id;
            EXPECT_EQ(q.boolean(QStringLiteral("CloseOrder")), k.closed) << id;
            EXPECT_EQ(q.integer(QStringLiteral("Состояние_ID")), k.status) << id;
            EXPECT_EQ(print(id), k.print) << "order " << id << " changed by a step that was not its own";
            const QString num = q.str(QStringLiteral("OrderNum")).trimmed();
            const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
            if (!num.isEmpty()) {
                // The year of the start is part of the key, so number 7 may occur once in 2024 and
                // once in 2025. Trashed orders still hold their numbers, as they are left out only
                // further down.
                const auto key = std::make_pair(start.date().year(), num);
                EXPECT_FALSE(numbers.count(key)) << "number " << num.toStdString() << " of " << start.date().year()
                                                 << " held by " << numbers[key] << " and " << id;
                numbers[key] = id;
            }
            const int driver = q.integer(QStringLiteral("Водитель_ID"));
            // No busy days are expected for an order in the trash or with a driver ID of 0 or 1.
            if (k.trashed || driver <= 1)
                continue;
            // With a time window the driver is busy until the window's end, so that one is
            // preferred to the plain end of the order.
            QDateTime end = q.isNull(QStringLiteral("EndTimeTo")) ? q.dateTime(QStringLiteral("ОкончаниеЗаказа"))
                                                                   : q.dateTime(QStringLiteral("EndTimeTo"));
            // The end shows its date only when it falls on another day: 08:00—17:00 (заказ 12),
            // but 08:00—02.01. 17:00 (заказ 12). An order without a number is named by its ID.
            const QString hint = start.toString(QStringLiteral("hh:mm")) + QStringLiteral("—")
                                 + end.toString(start.date() == end.date() ? QStringLiteral("hh:mm") : QStringLiteral("dd.MM. hh:mm"))
                                 + QStringLiteral(" (заказ ") + (num.isEmpty() ? QString::number(id) : num) + u')';
            // One row for each day, the last one included. From 30.12 to 01.01 at 12:00 this gives
            // 100, 100 and then 120 - 70 = 50 percent.
            for (QDate d = start.date(); d <= end.date(); d = d.addDays(1))
                expectedBusy.insert(QStringLiteral("%1 %2 %3 %4 %5")
                                        .arg(driver)
                                        .arg(d.toString(Qt::ISODate))
                                        .arg(id)
                                        .arg(d < end.date() ? 100 : ownPercent(end.time()))
                                        .arg(hint));
        }
        std::multiset<QString> busy;
        db::Query b(ctx.db(), QStringLiteral("select Водитель_ID, BusyDate, Order_ID, BusyPers, BusyHint, BusyMark from BusyInfo where Order_ID is not null and Order_ID<>0"));
        // Builds the same text from the stored rows. A row whose mark is off gets -1, which no
        // expected row can have, so it shows up as a difference.
        for (b.open(); !b.eof(); b.next())
            busy.insert(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(b.integer(QStringLiteral("Водитель_ID")))
                            .arg(b.dateTime(QStringLiteral("BusyDate")).date().toString(Qt::ISODate))
                            .arg(b.integer(QStringLiteral("Order_ID")))
                            .arg(b.boolean(QStringLiteral("BusyMark")) ? b.integer(QStringLiteral("BusyPers")) : -1)
                            .arg(b.str(QStringLiteral("BusyHint"))));
        ASSERT_EQ(busy, expectedBusy);
    }

    void run(unsigned seed, int count)
    {
        rnd.seed(seed);
        // The steps delete, hide, lock and change the status of orders and assert that this
        // succeeds, so the user is given the rights for it first.
        ctx.rights().ACCESS_ORDER_DEL = true;
        ctx.rights().ACCESS_TRASH_EMPTY = true;
        ctx.rights().ACCESS_ORDER_HIDE = true;
        ctx.rights().ACCESS_ORDER_CLOSE = true;
        ctx.rights().FIELD_STATE.Change = true;
        exec(QStringLiteral("insert into Состояния (Состояние) values ('Новый')"));
        exec(QStringLiteral("insert into Состояния (Состояние) values ('В пути')"));
        dialogs.defaultAnswer = false;
        for (steps = 0; steps < count; ++steps) {
            // Both lists are taken before the step, so a step chooses among the orders as they
            // stood at the last check.
            const QList<int> live = ordersWhere(false), trashed = ordersWhere(true);
            const int roll = pick(100);
            // Cleared so that a step which does nothing is not reported under the name of the one
            // before.
            lastStep.clear();
            // The order of the branches matters. Without a live order the step is always a new
            // one, so the draws from live below never meet an empty list. The branch for an empty
            // trash stands before the four that pick from the trash and protects them in the same
            // way. By the roll, 22 of 100 steps create, 10 move to the trash and 8 are bulk
            // changes.
            if (live.isEmpty() || roll < 22)
                create();
            else if (roll < 45)
                change(live[pick(int(live.size()))]);
            else if (roll < 55)
                duplicate(live[pick(int(live.size()))]);
            else if (roll < 60)
                addStage(live[pick(int(live.size()))]);
            else if (roll < 64)
                addPartPayment(live[pick(int(live.size()))]);
            else if (roll < 74)
                toTrash(live[pick(int(live.size()))]);
            else if (roll < 88 && trashed.isEmpty())
                change(live[pick(int(live.size()))]);
            else if (roll < 76)
                change(trashed[pick(int(trashed.size()))]);
            else if (roll < 81)
                restore(trashed[pick(int(trashed.size()))]);
            else if (roll < 86)
                purge(trashed[pick(int(trashed.size()))]);
            else if (roll < 88)
                emptyTrash();
            else if (roll < 96)
                bulk();
            else
                change(live[pick(int(live.size()))]);
            // A fatal check leaves only the function it stands in, so the loop has to look for it;
            // going on would compare the database with a model that was not brought up to date.
            if (HasFatalFailure())
                return;
            ++tally[lastStep.section(u' ', 0, 0)];
            checkAll();
            // Catches the non-fatal failures as well. The run ends at the first bad step, as later
            // ones would only repeat its damage.
            if (HasFailure())
                return;
        }
        if (!qEnvironmentVariableIsSet("LIFE_VERBOSE"))
            return;
        for (const auto& [k, n] : tally)
            std::cout << k.toStdString() << ": " << n << "\n";
        std::cout << "orders " << known.size() << " busy rows " << scalar(QStringLiteral("select count(*) from BusyInfo"))
                  << " route " << scalar(QStringLiteral("select count(*) from Маршруты")) << " stages "
                  << scalar(QStringLiteral("select count(*) from Привлечены")) << " numbered "
                  << scalar(QStringLiteral("select count(*) from Заказы where OrderNum<>''")) << "\n";
    }
};
KV_INSTANTIATE_DB_TEST(LifeRandom);

TEST_P(LifeRandom, RandomLivesKeepTheRules)
{
    // An unset or unreadable LIFE_SEED gives 0, which becomes seed 1, so a plain run is the same
    // each time. To repeat a failure, give its seed and at least as many steps as it took.
    const unsigned seed = unsigned(qEnvironmentVariableIntValue("LIFE_SEED"));
    // If LIFE_STEPS is set but is not a number, the count is 0 and no step is run.
    const int count = qEnvironmentVariableIsSet("LIFE_STEPS") ? qEnvironmentVariableIntValue("LIFE_STEPS") : 120;
    run(seed ? seed : 1, count);
}

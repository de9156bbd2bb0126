/*
 * Fills a database with sample reference rows and makes sample orders in two ways. SampleOrders
 * builds complete order records in memory from a number, while GenerateOrders writes random orders
 * straight into the tables in batches. Both lean on the rows of AddSampleReferences, which has to
 * run first: the records repeat its names, and the bulk generator looks its rows up by their name
 * prefixes.
 */
#include "OrderGenerator.h"

#include "BatchInsert.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QRandomGenerator>

namespace kv::ordergen {

using db::Query;

namespace {

// Of these four names AddSampleReferences inserts just kTariff; order() puts the other three into
// its records as they are.
const QString kFirm = QStringLiteral("Наша фирма");
const QString kAutoType = QStringLiteral("Грузовой автомобиль");
const QString kSource = QStringLiteral("Постоянный клиент");
const QString kTariff = QStringLiteral("Тариф 1");

// The inserts and order() both take names from these functions, which keeps them equal.
// GenerateOrders repeats some of the prefixes in its "like" patterns, so a changed prefix has to
// be changed there too.
QString clientName(int i) { return QStringLiteral("Клиент %1").arg(i); }
QString contactName(int i) { return QStringLiteral("Контакт %1").arg(i); }
QString workerName(int i) { return QStringLiteral("Исполнитель %1").arg(i); }
QString agentName(int i) { return QStringLiteral("Агент %1").arg(i); }
QString driverName(int i) { return QStringLiteral("Водитель %1").arg(i); }
// Padded to three digits: 7 gives А007ВС, while 1000 keeps its four.
QString plate(int i) { return QStringLiteral("А%1ВС").arg(i, 3, 10, QLatin1Char('0')); }
QString trailerPlate(int i) { return QStringLiteral("П%1").arg(i, 3, 10, QLatin1Char('0')); }
QString serviceName(int i) { return QStringLiteral("Услуга %1").arg(i); }
QString staffName(int i) { return QStringLiteral("Грузчик %1").arg(i); }

// Runs one insert with named values and returns the new row's ID, which callers store in the
// dependent rows.
int insert(db::Database& db, const QString& sql, const QList<QPair<QString, QVariant>>& binds)
{
    Query q(db, sql);
    for (const auto& [n, v] : binds)
        q.bind(n, v);
    q.exec();
    return int(q.lastInsertId());
}

// Reads pairs in the order of the query, which must name its columns ID and N. The active flag is
// bound just for SQL that contains :Да, since several callers pass queries without that parameter.
QList<QPair<int, QString>> idNames(db::Database& db, const QString& sql, const QVariant& yes)
{
    Query q(db, sql);
    if (sql.contains(QStringLiteral(":Да")))
        q.bind(QStringLiteral("Да"), yes);
    q.open();
    QList<QPair<int, QString>> out;
    for (; !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("N"))});
    return out;
}

}  // namespace

void AddSampleReferences(db::Database& db, const SampleSizes& sizes)
{
    // The first client stands for the whole sample set: once it exists nothing is added, even when
    // larger sizes are asked for.
    Query have(db, QStringLiteral("select ID from Клиенты where Организация=:N"));
    have.bind(QStringLiteral("N"), clientName(1)).open();
    if (!have.eof())
        return;
    const QVariant yes = db.dialect().GetBool(true);
    const QVariant no = db.dialect().GetBool(false);
    // One transaction for all the rows, so the client tested above is committed together with
    // everything it stands for.
    db::Transaction tx(db);
    for (int i = 1; i <= sizes.clients; ++i) {
        const int c = insert(db, QStringLiteral("insert into Клиенты (Организация, Группа_ID, Активно, Block, MaxDebt, Manager_ID, PayCond) "
                                                "values (:N, 1, :A, :B, 0, -1, '')"),
                             {{QStringLiteral("N"), clientName(i)}, {QStringLiteral("A"), yes}, {QStringLiteral("B"), no}});
        insert(db, QStringLiteral("insert into Заказчики (Клиент_ID, ФИО, Активно) values (:C, :N, :A)"),
               {{QStringLiteral("C"), c}, {QStringLiteral("N"), contactName(i)}, {QStringLiteral("A"), yes}});
    }
    // Performer, agent, vehicle, trailer and driver of one pass share the number i. That lets
    // order() name all five from a single number, although the trailer and driver rows hold no
    // performer ID.
    for (int i = 1; i <= sizes.performers; ++i) {
        const int w = insert(db, QStringLiteral("insert into Исполнители (Исполнитель, Активно, Block, MaxDebt, PayCond) "
                                                "values (:N, :A, :B, 0, '')"),
                             {{QStringLiteral("N"), workerName(i)}, {QStringLiteral("A"), yes}, {QStringLiteral("B"), no}});
        insert(db, QStringLiteral("insert into ИспКонтакты (Исп_ID, ФИО, Активно) values (:W, :N, :A)"),
               {{QStringLiteral("W"), w}, {QStringLiteral("N"), agentName(i)}, {QStringLiteral("A"), yes}});
        insert(db, QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:W, 'ГАЗель', :P, 1, :A)"),
               {{QStringLiteral("W"), w}, {QStringLiteral("P"), plate(i)}, {QStringLiteral("A"), yes}});
        insert(db, QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер, Активно) values ('Прицеп', :P, :A)"),
               {{QStringLiteral("P"), trailerPlate(i)}, {QStringLiteral("A"), yes}});
        insert(db, QStringLiteral("insert into Водители (Водитель, Активно) values (:N, :A)"),
               {{QStringLiteral("N"), driverName(i)}, {QStringLiteral("A"), yes}});
    }
    for (int i = 1; i <= 5; ++i) {
        const int s = insert(db, QStringLiteral("insert into Услуги (Услуга, Активно) values (:N, :A)"),
                             {{QStringLiteral("N"), serviceName(i)}, {QStringLiteral("A"), yes}});
        // Workers 1 to 3 belong to services 1 to 3, the same pairs order() writes into its staff
        // rows.
        if (i <= 3)
            insert(db, QStringLiteral("insert into Персонал (ФИО, Услуга_ID, ЦенаЧас, Ставка, Активно) values (:N, :S, 250, 1000, :A)"),
                   {{QStringLiteral("N"), staffName(i)}, {QStringLiteral("S"), s}, {QStringLiteral("A"), yes}});
    }
    for (int i = 1; i <= 2; ++i) {
        insert(db, QStringLiteral("insert into Расходы (Расход, Тип, Активно) values (:N, 1, :A)"),
               {{QStringLiteral("N"), QStringLiteral("Расход %1").arg(i)}, {QStringLiteral("A"), yes}});
        insert(db, QStringLiteral("insert into ВидыДокументов (ВидДока, Активно) values (:N, :A)"),
               {{QStringLiteral("N"), QStringLiteral("Документ %1").arg(i)}, {QStringLiteral("A"), yes}});
    }
    // Bound to vehicle type 1, the type given to the vehicles above.
    insert(db, QStringLiteral("insert into Тарифы (ТипТС_ID, Тариф, Активно) values (1, :N, :A)"),
           {{QStringLiteral("N"), kTariff}, {QStringLiteral("A"), yes}});
    tx.commit();
}

// Reads the lists once, so order() needs no database. Rows added to these tables afterwards do not
// show up in the records.
SampleOrders::SampleOrders(db::Database& db, const SampleSizes& sizes) : m_sizes(sizes)
{
    const QVariant yes = db.dialect().GetBool(true);
    m_positions = idNames(db, QStringLiteral("select ID, Наименование as N from ИнфоПозиции order by ID") + db::Dialect::limit(10), yes);
    m_services = idNames(db, QStringLiteral("select ID, Услуга as N from Услуги where Активно=:Да order by ID") + db::Dialect::limit(5), yes);
    m_expenses = idNames(db, QStringLiteral("select ID, Расход as N from Расходы where Активно=:Да order by ID") + db::Dialect::limit(2), yes);
    // Takes all active document kinds, where the lists above stop at 10, 5 and 2.
    m_documents = idNames(db, QStringLiteral("select ID, ВидДока as N from ВидыДокументов where Активно=:Да order by ID"), yes);
}

// Builds the record from its arguments and the stored lists without any randomness, so the same
// call gives the same order again.
OrderRecord SampleOrders::order(int n, const QDateTime& start, int days) const
{
    // Numbers wrap round the sample rows and start at 1: with 10 clients, n = 9 gives client 10
    // and n = 10 gives client 1. Both sizes must be above zero, as they are divisors here.
    const int c = n % m_sizes.clients + 1;
    const int p = n % m_sizes.performers + 1;
    OrderRecord r;
    r.OrderNumberShown = true;
    r.Firm = kFirm;
    r.ClientName = clientName(c);
    r.ClientFaceCombo = contactName(c);
    r.AutoType = kAutoType;
    r.TarifName = kTariff;
    r.Start = start;
    // The first day counts: 3 days from the 10th end on the 12th at 18:00, and 0 or less is taken
    // as one day. A one-day order starting after 18:00 would end before its start, so its end is
    // set to the start.
    r.End = QDateTime(start.date().addDays(std::max(1, days) - 1), QTime(18, 0));
    if (r.End < r.Start)
        r.End = r.Start;
    r.TotalTimeValue = 9 * 60;
    r.Load = {QStringLiteral("Москва, ул. Складская, %1").arg(n), QStringLiteral("Химки, ул. Заводская, 2")};
    r.Unload = {QStringLiteral("Тверь, пр. Ленина, %1").arg(n % 50 + 1)};
    r.OrderSourceCombo = kSource;
    r.WorkerName = workerName(p);
    r.AgentCombo = agentName(p);
    // Spells the make and plate as inserted for performer p, for example "ГАЗель [А001ВС]".
    r.AutoCombo = QStringLiteral("ГАЗель [") + plate(p) + u']';
    r.TrailerLabel = QStringLiteral("/ Прицеп [") + trailerPlate(p) + u']';
    r.DriverCombo = driverName(p);
    r.Gruz = QStringLiteral("Мебель");
    r.GruzCnt = QStringLiteral("12");
    r.GruzMass = QStringLiteral("1500");
    r.GruzVol = QStringLiteral("18");
    r.Comment = QStringLiteral("Заказ %1").arg(n);
    // The sum steps by 100 kopecks and repeats after 100 orders. For n = 37 it is 1 003 700
    // kopecks, which leaves a profit of 183 700 after the two payments below.
    r.Summ = Money::fromKopecks(1'000'000 + (n % 100) * 100);
    r.WorkerMoney = Money::fromKopecks(800'000);
    r.DispMoney = Money::fromKopecks(20'000);
    r.Profit = r.Summ - r.WorkerMoney - r.DispMoney;
    r.KM = 120;
    r.Mileage = Money::fromKopecks(300'000);
    r.WRK_Mileage = Money::fromKopecks(240'000);
    r.ClientPayCond = QStringLiteral("-");
    r.WorkerPayCond = QStringLiteral("-");
    for (const auto& [id, name] : m_positions)
        r.Info.append({id, name, QStringLiteral("Значение %1 заказа %2").arg(id).arg(n), 0});
    for (const auto& [id, name] : m_expenses)
        r.Expenses.append({id, name, QStringLiteral("Расход заказа %1").arg(n), true, Money::fromKopecks(50'000),
                           Money::fromKopecks(40'000), 0});
    r.ServicesShown = true;
    int k = 0;
    // Count and sums grow with the place in the list: the third service gets count 3, 30 000 and
    // 24 000 kopecks.
    for (const auto& [id, name] : m_services) {
        ++k;
        r.Services.append({id, name, false, double(k), Money::fromKopecks(10'000 * k), Money::fromKopecks(8'000 * k), 0});
    }
    for (int i = 1; i <= 3; ++i) {
        OrderStaffRow s;
        s.staffName = staffName(i);
        s.serviceName = serviceName(i);
        s.workTime = 4;
        s.cost = Money::fromKopecks(100'000);
        r.Staff.append(s);
    }
    for (const auto& [id, name] : m_documents)
        r.Documents.append({id, name, QStringLiteral("№ %1").arg(n), QString(), false, QDateTime(), 0});
    return r;
}

// Edits a record in place to look changed by a user. Sums and texts are set from the generation,
// so repeating one gives the same values; the end date and service counts move on with each call.
void SampleOrders::change(OrderRecord& r, int generation)
{
    r.Summ = Money::fromKopecks(1'000'000 + generation * 100);
    // Profit is derived from the sum and has to follow it: generation 5 makes the sum 1 000 500
    // and the profit 180 500 kopecks.
    r.Profit = r.Summ - r.WorkerMoney - r.DispMoney;
    r.Comment = QStringLiteral("Правка %1").arg(generation);
    // Takes a day off an order that spans several; repeated calls stop once it ends on its
    // starting date.
    if (r.End.date() > r.Start.date())
        r.End = r.End.addDays(-1);
    for (OrderInfoRow& i : r.Info)
        i.value = QStringLiteral("Значение %1, правка %2").arg(i.positionId).arg(generation);
    for (OrderServiceRow& s : r.Services)
        s.count = s.count + 1;
    for (OrderStaffRow& s : r.Staff)
        s.cost = Money::fromKopecks(100'000 + generation * 100);
    // Uses the record's ID, so the number is distinct per order only when the ID is already set:
    // order 12 in generation 3 gets "№ 12-3".
    for (OrderDocumentRow& d : r.Documents)
        d.number = QStringLiteral("№ %1-%2").arg(r.ID).arg(generation);
}

// Writes count orders with their payment, info, service and driver calendar rows, and returns the
// last order ID used. The same seed, dates, sizes of the reference lists and count repeat the same
// random choices.
int GenerateOrders(db::Database& db, int count, const QDate& until, const SampleSizes& sizes, quint32 seed)
{
    QRandomGenerator rnd(seed);
    const QVariant yes = db.dialect().GetBool(true);
    const QVariant no = db.dialect().GetBool(false);
    // Clients and contacts are matched by position below. That works because both are read by ID
    // and AddSampleReferences inserts them in pairs.
    const QList<QPair<int, QString>> clients =
        idNames(db, QStringLiteral("select ID, Организация as N from Клиенты where Организация like 'Клиент %' order by ID"), yes);
    const QList<QPair<int, QString>> contacts =
        idNames(db, QStringLiteral("select ID, ФИО as N from Заказчики where ФИО like 'Контакт %' order by ID"), yes);
    const QList<QPair<int, QString>> workers =
        idNames(db, QStringLiteral("select ID, Исполнитель as N from Исполнители where Исполнитель like 'Исполнитель %' order by ID"), yes);
    const QList<QPair<int, QString>> drivers =
        idNames(db, QStringLiteral("select ID, Водитель as N from Водители where Водитель like 'Водитель %' order by ID"), yes);
    const QList<QPair<int, QString>> services =
        idNames(db, QStringLiteral("select ID, Услуга as N from Услуги order by ID") + db::Dialect::limit(5), yes);
    // Guards the indexing below: each client index needs a contact at the same place, and the
    // random picks and the driver remainder need lists that are not empty.
    if (clients.isEmpty() || contacts.size() < clients.size() || workers.isEmpty() || drivers.isEmpty() || services.isEmpty())
        throw db::DbError(QStringLiteral("Нет справочных строк образцов: сначала AddSampleReferences"));
    // Order IDs are counted here and not left to the database, since the dependent rows need them
    // before the batch holding the order is written. No one else may add orders meanwhile.
    Query last(db, QStringLiteral("select max(ID) as M from Заказы"));
    last.open();
    int id = last.integer(QStringLiteral("M"));

    // The values given to add() below must follow these lists exactly. BatchInsert checks their
    // number, not their order, so two swapped columns would go unnoticed.
    const QStringList orderColumns = {
        QStringLiteral("ID"), QStringLiteral("Клиент_ID"), QStringLiteral("Заказчик_ID"), QStringLiteral("ТипТС_ID"),
        QStringLiteral("НачалоЗаказа"), QStringLiteral("ОкончаниеЗаказа"), QStringLiteral("Исполнитель_ID"),
        QStringLiteral("ИспКонтакт_ID"), QStringLiteral("Автомобиль_ID"), QStringLiteral("Прицеп_ID"),
        QStringLiteral("Водитель_ID"), QStringLiteral("Источник_ID"), QStringLiteral("Creator_ID"), QStringLiteral("Фирма_ID"),
        QStringLiteral("ФирмаИсп_ID"), QStringLiteral("OrderNum"), QStringLiteral("Груз"), QStringLiteral("Загрузка"),
        QStringLiteral("Разгрузка"), QStringLiteral("Создано"), QStringLiteral("Done"), QStringLiteral("Тариф_ID"),
        QStringLiteral("Межгород"), QStringLiteral("Счет_ID"), QStringLiteral("СФ_ID"), QStringLiteral("Акт_ID"),
        QStringLiteral("УПД_ID"), QStringLiteral("ИспСчет_ID"), QStringLiteral("ИспСФ_ID"), QStringLiteral("ИспАкт_ID"),
        QStringLiteral("ИспУПД_ID")};
    const QStringList moneyColumns = {
        QStringLiteral("Заказ_ID"), QStringLiteral("Сумма"), QStringLiteral("СуммаКлиенту"), QStringLiteral("СуммаИсполнителю"),
        QStringLiteral("СуммаПрибыли"), QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплатаИсполнителю"),
        QStringLiteral("ОплатаДиспетчеру"), QStringLiteral("Нал"), QStringLiteral("WrkNal")};
    const QStringList infoColumns = {QStringLiteral("Заказ_ID"), QStringLiteral("Позиция_ID"), QStringLiteral("ПозИнфо")};
    const QStringList serviceColumns = {QStringLiteral("Заказ_ID"), QStringLiteral("Услуга_ID"), QStringLiteral("КолВо"),
                                        QStringLiteral("СуммаКлт"), QStringLiteral("СуммаИсп")};
    const QStringList busyColumns = {QStringLiteral("Водитель_ID"), QStringLiteral("BusyDate"), QStringLiteral("BusyPers"),
                                     QStringLiteral("BusyMark"), QStringLiteral("Order_ID"), QStringLiteral("BusyHint")};

    constexpr int kBatch = 50;      // rows of one statement
    // 50 × 20 makes 1000 orders a transaction, so 2500 orders take three: 1000, 1000 and 500.
    constexpr int kPerCommit = 20;  // batches of orders in one transaction
    int done = 0;
    while (done < count) {
        db::Transaction tx(db);
        // Each table fills its batches at its own pace. With three info rows an order, the first
        // info statement runs during the 17th order, before the orders statement of 50 rows, so
        // dependent rows can be written ahead of their order within the transaction.
        scratch::BatchInsert orders(db, QStringLiteral("Заказы"), orderColumns, kBatch);
        scratch::BatchInsert money(db, QStringLiteral("Оплата"), moneyColumns, kBatch);
        scratch::BatchInsert info(db, QStringLiteral("Инфо"), infoColumns, kBatch);
        scratch::BatchInsert servicesRows(db, QStringLiteral("УчетУслуг"), serviceColumns, kBatch);
        scratch::BatchInsert busy(db, QStringLiteral("BusyInfo"), busyColumns, kBatch);
        for (int b = 0; b < kPerCommit && done < count; ++b) {
            const int n = std::min(kBatch, count - done);
            for (int i = 0; i < n; ++i) {
                ++id;
                // The draws share one generator, so adding, removing or reordering one changes all
                // the orders after it for a given seed.
                const int c = rnd.bounded(int(clients.size()));
                const int w = rnd.bounded(int(workers.size()));
                // 0 to 1459 days back, so the latest possible start is the date given.
                const QDate day = until.addDays(-qint64(rnd.bounded(4 * 365)));
                const QDateTime start(day, QTime(8 + rnd.bounded(4), 0));
                // One order in four on average runs into the next day.
                const bool twoDays = rnd.bounded(4) == 0;
                const QDateTime end(day.addDays(twoDays ? 1 : 0), QTime(17, 0));
                const Money sum = Money::fromKopecks(500'000 + rnd.bounded(2'000'000));
                // Integer arithmetic rounds the 80% down and the profit takes the rest: a sum of
                // 500 001 gives 400 000 and 100 001, which still add up to the sum.
                const Money pay = Money::fromKopecks(sum.kopecks() * 8 / 10);
                // Exactly 60 days before the last date is not yet archived; 61 days is. The flag
                // marks the order done and both the client's and the performer's payments as made.
                const bool archived = day < until.addDays(-60);
                // The driver index wraps when there are fewer drivers than performers: index 4
                // with 3 drivers takes driver index 1. The busy rows below repeat the expression,
                // so both name the same driver.
                orders.add({id, clients[c].first, contacts[c].first, 1, start, end, workers[w].first, 1, 1, 1,
                               drivers[w % drivers.size()].first, 3, 1, 1, 1, QString::number(id), QStringLiteral("Груз %1").arg(id),
                               QStringLiteral("Москва, ул. Складская, %1").arg(id % 300),
                               QStringLiteral("Тверь, пр. Ленина, %1").arg(id % 90), start.addDays(-2), archived ? yes : no, 0, no,
                               0, 0, 0, 0, 0, 0, 0, 0});
                money.add({id, QVariant::fromValue(sum), QVariant::fromValue(sum), QVariant::fromValue(pay),
                              QVariant::fromValue(sum - pay), archived ? yes : no, archived ? yes : no, no, 1, 1});
                for (int k = 1; k <= 3; ++k)
                    info.add({id, k, QStringLiteral("Значение %1").arg(id)});
                const int s = rnd.bounded(int(services.size()));
                servicesRows.add({id, services[s].first, 1.0, QVariant::fromValue(Money::fromKopecks(100'000)),
                                     QVariant::fromValue(Money::fromKopecks(80'000))});
                // One row for each day of the order, the last marked 65 and an earlier one 100; a
                // one-day order gets a single 65.
                for (QDate d = day; d <= end.date(); d = d.addDays(1))
                    busy.add({drivers[w % drivers.size()].first, QDateTime(d, QTime(0, 0)), d < end.date() ? 100 : 65, yes, id,
                                 QStringLiteral("%1—%2 (заказ %3)").arg(start.toString(QStringLiteral("HH:mm")),
                                                                          end.toString(QStringLiteral("HH:mm"))).arg(id)});
            }
            done += n;
        }
        // Writes the incomplete batches while the transaction is open. Left to the destructors,
        // they would be written after the commit.
        for (scratch::BatchInsert* b : {&orders, &money, &info, &servicesRows, &busy})
            b->flush();
        tx.commit();
    }
    return id;
}

}  // namespace kv::ordergen

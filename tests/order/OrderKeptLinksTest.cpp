// A stored order keeps what it points at: a performer deleted since (its
// vehicles, drivers, trailer and contact person marked inactive with it), a
// client deleted and another one of the same name added. Only a field the
// user changes is looked up again. A preorder keeps its client the same way.
#include "OrderTestSupport.h"

#include "order/OrderWindowModel.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"

using namespace kv;
using kv::test::OrderDbTest;

namespace {

struct Links {
    qlonglong client, contact, worker, agent, vehicle, trailer, driver;
    friend bool operator==(const Links&, const Links&) = default;
};

std::ostream& operator<<(std::ostream& os, const Links& l)
{
    return os << "{client " << l.client << ", contact " << l.contact << ", worker " << l.worker << ", agent " << l.agent
              << ", vehicle " << l.vehicle << ", trailer " << l.trailer << ", driver " << l.driver << "}";
}

}  // namespace

class OrderKeptLinks : public OrderDbTest {
public:
    Links linksOf(int id)
    {
        db::Query q(ctx.db(), QStringLiteral("select Клиент_ID, Заказчик_ID, Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, "
                                             "Прицеп_ID, Водитель_ID from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return {q.int64(QStringLiteral("Клиент_ID")), q.int64(QStringLiteral("Заказчик_ID")),
                q.int64(QStringLiteral("Исполнитель_ID")), q.int64(QStringLiteral("ИспКонтакт_ID")),
                q.int64(QStringLiteral("Автомобиль_ID")), q.int64(QStringLiteral("Прицеп_ID")),
                q.int64(QStringLiteral("Водитель_ID"))};
    }
    OrderRecord loaded(int id)
    {
        OrderRecord r;
        r.OrderNumberShown = true;
        r.ServicesShown = true;
        EXPECT_TRUE(LoadOrderRecord(ctx, id, r, options));
        return r;
    }
    // As deleting a performer leaves it: it and its vehicles and drivers
    // inactive; its contact person and the trailer are taken out as well.
    void deleteWorkerOf(const Links& l)
    {
        const QList<QPair<QString, QVariant>> b = {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), l.worker}};
        exec(QStringLiteral("update Водители set Активно=:Нет where ID=:D or Авто_ID in (select ID from Авто where Исполнитель_ID=:ID)"),
             b + QList<QPair<QString, QVariant>>{{QStringLiteral("D"), l.driver}});
        exec(QStringLiteral("update Авто set Активно=:Нет where Исполнитель_ID=:ID"), b);
        exec(QStringLiteral("update ИспКонтакты set Активно=:Нет where Исп_ID=:ID"), b);
        exec(QStringLiteral("update Исполнители set Активно=:Нет where ID=:ID"), b);
        exec(QStringLiteral("update Прицепы set Активно=:Нет where ID=:T"), {{QStringLiteral("Нет"), no()}, {QStringLiteral("T"), l.trailer}});
    }
    // The client deleted (with its contact persons), and a new client of the
    // same name with a contact person of the same name.
    void replaceClientOf(const Links& l, const QString& name, const QString& contact)
    {
        exec(QStringLiteral("update Заказчики set Активно=:Нет where Клиент_ID=:ID"), {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), l.client}});
        exec(QStringLiteral("update Клиенты set Активно=:Нет where ID=:ID"), {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), l.client}});
        db::Query c(ctx.db(), QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"));
        c.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), yes()).exec();
        exec(QStringLiteral("insert into Заказчики (Клиент_ID, ФИО, Активно) values (:C, :N, :A)"),
             {{QStringLiteral("C"), c.lastInsertId()}, {QStringLiteral("N"), contact}, {QStringLiteral("A"), yes()}});
    }
};
KV_INSTANTIATE_DB_TEST(OrderKeptLinks);

// Deleted performer: a save that changes only the comment keeps the
// performer, its contact person, the vehicle, the trailer and the driver,
// and the audit tells the comment alone; so does the save after it.
TEST_P(OrderKeptLinks, AnOrderWhosePerformerWasDeletedKeepsItAtTheNextSave)
{
    OrderRecord r = sample(1);
    stored(r);
    const Links before = linksOf(r.ID);
    ASSERT_GT(before.worker, kPlaceholderID);
    ASSERT_GT(before.agent, kPlaceholderID);
    ASSERT_GT(before.vehicle, kPlaceholderID);
    ASSERT_GT(before.trailer, kPlaceholderID);
    ASSERT_GT(before.driver, kPlaceholderID);
    deleteWorkerOf(before);

    OrderRecord back = loaded(r.ID);
    EXPECT_EQ(back.WorkerName, r.WorkerName);
    EXPECT_EQ(back.AutoCombo, r.AutoCombo);
    back.Comment = QStringLiteral("Только заметка");
    stored(back);
    EXPECT_EQ(linksOf(r.ID), before);
    db::Query log(ctx.db(), QStringLiteral("select Описание from Протокол order by ID desc") + db::Dialect::limit(1));
    log.open();
    const QString changes = log.str(QStringLiteral("Описание"));
    EXPECT_TRUE(changes.contains(QStringLiteral("Только заметка"))) << changes.toStdString();
    EXPECT_FALSE(changes.contains(QStringLiteral("сполнител"))) << changes.toStdString();
    EXPECT_FALSE(changes.contains(QStringLiteral("одител"))) << changes.toStdString();

    // "Записать" again in the same window.
    back.Comment = QStringLiteral("Вторая заметка");
    stored(back);
    EXPECT_EQ(linksOf(r.ID), before);
}

// The client deleted and another one of the same name added: the old order
// stays with its client and contact person.
TEST_P(OrderKeptLinks, AnOrderKeepsItsClientWhenAnotherOfTheSameNameIsAdded)
{
    OrderRecord r = sample(1);
    stored(r);
    const Links before = linksOf(r.ID);
    replaceClientOf(before, r.ClientName, r.ClientFaceCombo);
    ASSERT_NE(idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), r.ClientName), 0);

    OrderRecord back = loaded(r.ID);
    EXPECT_EQ(back.ClientName, r.ClientName);
    back.Comment = QStringLiteral("Правка");
    stored(back);
    EXPECT_EQ(linksOf(r.ID), before);
}

// What the user changes is looked up again among the active rows; what he
// puts back as it was read keeps its reference.
TEST_P(OrderKeptLinks, AFieldTheUserChangesIsLookedUpAgain)
{
    OrderRecord r = sample(1);
    stored(r);
    const Links before = linksOf(r.ID);
    OrderRecord other = sample(2);
    replaceClientOf(before, r.ClientName, r.ClientFaceCombo);
    const int newClient = int(scalar(QStringLiteral("select max(ID) from Клиенты")));

    OrderRecord back = loaded(r.ID);
    back.WorkerName = other.WorkerName;
    back.AgentCombo = other.AgentCombo;
    back.AutoCombo = other.AutoCombo;
    back.TrailerLabel = other.TrailerLabel;
    back.DriverCombo = other.DriverCombo;
    back.ClientName = other.ClientName;
    back.ClientName = r.ClientName;  // changed and put back: the order's own client
    stored(back);
    const Links after = linksOf(r.ID);
    EXPECT_EQ(after.client, before.client);
    EXPECT_NE(after.client, newClient);
    EXPECT_EQ(after.worker, idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), other.WorkerName));
    EXPECT_EQ(after.driver, idOf(QStringLiteral("Водители"), QStringLiteral("Водитель"), other.DriverCombo));
    EXPECT_NE(after.vehicle, before.vehicle);
    EXPECT_GT(after.vehicle, kPlaceholderID);

    // A new order of that name goes to the active client.
    OrderRecord fresh = sample(1);
    stored(fresh);
    EXPECT_EQ(linksOf(fresh.ID).client, newClient);
}

// A vehicle handed with its driver to another performer (both taken out
// under the first, made again under the second with the same plate and
// name): the order moved to the second performer points at his vehicle and
// his driver, not at the first performer's rows the order was read with.
TEST_P(OrderKeptLinks, AVehicleAndDriverOfTheSameNamesGoWithTheNewPerformer)
{
    OrderRecord r = sample(1);
    stored(r);
    const Links before = linksOf(r.ID);
    const OrderRecord other = sample(2);
    const int otherWorker = idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), other.WorkerName);
    ASSERT_NE(otherWorker, before.worker);
    exec(QStringLiteral("update Авто set Активно=:Нет where ID=:ID"), {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), before.vehicle}});
    exec(QStringLiteral("update Водители set Активно=:Нет where ID=:ID"), {{QStringLiteral("Нет"), no()}, {QStringLiteral("ID"), before.driver}});
    db::Query v(ctx.db(), QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) "
                                         "select :W, Марка, Номер, ТипТС_ID, :A from Авто where ID=:ID"));
    v.bind(QStringLiteral("W"), otherWorker).bind(QStringLiteral("A"), yes()).bind(QStringLiteral("ID"), before.vehicle).exec();
    const qlonglong vehicle = scalar(QStringLiteral("select max(ID) from Авто"));
    db::Query d(ctx.db(), QStringLiteral("insert into Водители (Водитель, Авто_ID, Телефон, Активно) values (:N, :V, :T, :A)"));
    d.bind(QStringLiteral("N"), r.DriverCombo).bind(QStringLiteral("V"), vehicle).bind(QStringLiteral("T"), QStringLiteral("+7 900 000-00-02"));
    d.bind(QStringLiteral("A"), yes()).exec();
    const qlonglong driver = scalar(QStringLiteral("select max(ID) from Водители"));
    ASSERT_NE(vehicle, before.vehicle);
    ASSERT_NE(driver, before.driver);

    OrderRecord back = loaded(r.ID);
    back.WorkerName = other.WorkerName;
    back.AgentCombo = other.AgentCombo;
    back.TrailerLabel.clear();
    // The same texts: the vehicle's entry and the driver's name.
    ASSERT_EQ(back.AutoCombo, r.AutoCombo);
    ASSERT_EQ(back.DriverCombo, r.DriverCombo);
    stored(back);
    const Links after = linksOf(r.ID);
    EXPECT_EQ(after.worker, otherWorker);
    EXPECT_EQ(after.vehicle, vehicle);
    EXPECT_EQ(after.driver, driver);

    // The window's model as well: the driver whose rates and phone it
    // takes is the new performer's.
    exec(QStringLiteral("update Заказы set Исполнитель_ID=:W, Автомобиль_ID=:V, Водитель_ID=:D where ID=:ID"),
         {{QStringLiteral("W"), before.worker}, {QStringLiteral("V"), before.vehicle}, {QStringLiteral("D"), before.driver},
          {QStringLiteral("ID"), r.ID}});
    test::GrantAllRights(ctx.rights());
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    OrderWindowModel m(ctx, OrderWindowMode::StoredOrder, dialogs);
    ASSERT_TRUE(m.FillStored(r.ID));
    m.Settle();
    ASSERT_EQ(m.record.WorkerName, r.WorkerName);
    m.record.WorkerName = other.WorkerName;
    m.record.AgentCombo = other.AgentCombo;
    m.PerformerChanged();
    m.record.AutoCombo = r.AutoCombo;
    m.record.DriverCombo = r.DriverCombo;
    m.DriverChanged();
    ASSERT_TRUE(m.driver.has_value());
    EXPECT_EQ(m.driver->phone, QStringLiteral("+7 900 000-00-02"));
}

// The order window: the deleted performer and the other client's namesake
// are shown as the order has them, and a change of the comment in the window
// stores them as they were.
TEST_P(OrderKeptLinks, TheOrderWindowKeepsWhatTheOrderPointsAt)
{
    OrderRecord r = sample(1);
    stored(r);
    const Links before = linksOf(r.ID);
    deleteWorkerOf(before);
    replaceClientOf(before, r.ClientName, r.ClientFaceCombo);

    test::GrantAllRights(ctx.rights());
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    OrderWindowModel m(ctx, OrderWindowMode::StoredOrder, dialogs);
    ASSERT_TRUE(m.FillStored(r.ID));
    m.Settle();
    ASSERT_TRUE(m.performer.has_value());
    EXPECT_EQ(m.performer->id, before.worker);
    ASSERT_TRUE(m.client.has_value());
    EXPECT_EQ(m.client->id, before.client);
    EXPECT_TRUE(m.driver.has_value());
    m.record.Comment = QStringLiteral("Из окна");
    const OrderWindowModel::StoreOutcome out = m.Store(false, *files);
    ASSERT_TRUE(out.stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(linksOf(r.ID), before);
}

// A stored preorder keeps its client and contact person the same way.
TEST_P(OrderKeptLinks, APreorderKeepsItsClient)
{
    OrderRecord p = sample(1);
    p.DraftMode = true;
    p.OrderSourceCombo.clear();
    stored(p);
    const qlonglong client = scalar(QStringLiteral("select Клиент_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p.ID}});
    const qlonglong contact = scalar(QStringLiteral("select Заказчик_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p.ID}});
    replaceClientOf({client, contact, 0, 0, 0, 0, 0}, p.ClientName, p.ClientFaceCombo);

    OrderRecord back;
    ASSERT_TRUE(LoadPreorderRecord(ctx, p.ID, back));
    back.Comment = QStringLiteral("Правка предзаказа");
    stored(back);
    EXPECT_EQ(scalar(QStringLiteral("select Клиент_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p.ID}}), client);
    EXPECT_EQ(scalar(QStringLiteral("select Заказчик_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p.ID}}), contact);
}

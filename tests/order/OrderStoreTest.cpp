// Storing orders and preorders: what one save writes, a second save of the
// same order, the trash flag, preorders, the notices, the notifications,
// and a failure at the last step that leaves nothing behind.
#include "OrderTestSupport.h"

#include "documents/OrderPayDocs.h"
#include "documents/PDUnit.h"
#include "order/OpenOrderMarks.h"
#include "order/OrderTrash.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kv;
using kv::test::OrderDbTest;

// Adds to the database fixture the means to look at a save from outside: row counts for each
// table, the lines of the audit table and a fresh load of the order. The tests compare these with
// the record that the save has updated in memory.
class OrderStore : public OrderDbTest {
public:
    // Rows of the order in each table that the save writes.
    struct RowCounts {
        // The order of the fields is that of the selects in rowsOf() and of the literals in the
        // tests. {1, 1, 10, 2, 5, 3, 2, 7} means one order, one payment row, ten information rows,
        // two expenses, five services, three staff rows, two documents and seven busy rows.
        qlonglong orders, money, info, expenses, services, staff, documents, busy;
        friend bool operator==(const RowCounts&, const RowCounts&) = default;
    };
    RowCounts rowsOf(int id)
    {
        // One binding serves all eight counts, though the column differs: ID in the orders table,
        // Order_ID in BusyInfo and Заказ_ID in the rest.
        const QList<QPair<QString, QVariant>> b = {{QStringLiteral("ID"), id}};
        return {scalar(QStringLiteral("select count(*) from Заказы where ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from Оплата where Заказ_ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from Инфо where Заказ_ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from Расходные where Заказ_ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from Доставлены where Заказ_ID=:ID"), b),
                scalar(QStringLiteral("select count(*) from BusyInfo where Order_ID=:ID"), b)};
    }
    QStringList auditActions()
    {
        // Sorted by ID, so that last() in the tests is the line written latest.
        db::Query q(ctx.db(), QStringLiteral("select Действие from Протокол order by ID"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.str(QStringLiteral("Действие"));
        return out;
    }
    QString lastAuditDescription()
    {
        db::Query q(ctx.db(), QStringLiteral("select Описание from Протокол order by ID desc") + db::Dialect::limit(1));
        q.open();
        return q.str(QStringLiteral("Описание"));
    }
    // Loads into a new record, so nothing of the saved one can hide a value that was not stored.
    // The load is checked with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that
    // returns a value; after a failure the caller still gets the record.
    OrderRecord loaded(int id)
    {
        OrderRecord r;
        r.OrderNumberShown = true;
        r.ServicesShown = true;
        EXPECT_TRUE(LoadOrderRecord(ctx, id, r, options));
        return r;
    }
};
KV_INSTANTIATE_DB_TEST(OrderStore);


TEST_P(OrderStore, NewOrderIsStoredWithItsRowsAndNotice)
{
    // The spy is connected before the save, since it counts just the signals sent after its
    // creation.
    QSignalSpy notices(&ctx.notices(), &ChangeNotifier::changed);
    OrderRecord r = sample(1);
    const OrderSaveResult res = save(r);
    ASSERT_TRUE(res.saved()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(res.created);
    ASSERT_GT(r.ID, 0);
    EXPECT_EQ(rowsOf(r.ID), (RowCounts{1, 1, 10, 2, 5, 3, 2, 7}));
    // The save writes the new row IDs back into the record; without them a later save could not
    // find the rows it has to update.
    for (const OrderInfoRow& i : r.Info)
        EXPECT_GT(i.rowId, 0);
    for (const OrderStaffRow& s : r.Staff)
        EXPECT_GT(s.rowId, 0);

    db::Query o(ctx.db(), QStringLiteral("select * from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), r.ID).open();
    EXPECT_EQ(o.integer(QStringLiteral("Клиент_ID")), idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), QStringLiteral("Клиент 2")));
    EXPECT_EQ(o.integer(QStringLiteral("Водитель_ID")), idOf(QStringLiteral("Водители"), QStringLiteral("Водитель"), QStringLiteral("Водитель 2")));
    EXPECT_EQ(o.integer(QStringLiteral("Creator_ID")), 1);
    EXPECT_EQ(o.str(QStringLiteral("Загрузка")), QStringLiteral("Москва, ул. Складская, 1; Химки, ул. Заводская, 2"));
    EXPECT_TRUE(o.isNull(QStringLiteral("StartTimeTo")));
    EXPECT_EQ(o.dateTime(QStringLiteral("НачалоЗаказа")), QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    EXPECT_FALSE(o.isNull(QStringLiteral("Создано")));
    // The two checks together ask for a stored zero: a null in the column would fail the first
    // one.
    EXPECT_FALSE(o.isNull(QStringLiteral("УПД_ID")));
    EXPECT_EQ(o.integer(QStringLiteral("УПД_ID")), 0);

    db::Query m(ctx.db(), QStringLiteral("select * from Оплата where Заказ_ID=:ID"));
    m.bind(QStringLiteral("ID"), r.ID).open();
    // Amounts are compared in kopecks: 1'000'100 is 10001.00, the sum that the audit text of a
    // later edit shows as 10001.
    EXPECT_EQ(m.money(QStringLiteral("Сумма")), Money::fromKopecks(1'000'100));
    EXPECT_EQ(m.money(QStringLiteral("СуммаКлиенту")), Money::fromKopecks(1'000'100));
    EXPECT_FALSE(m.boolean(QStringLiteral("ОплатаКлиента")));
    EXPECT_TRUE(m.isNull(QStringLiteral("ОплКлтДата")));
    EXPECT_EQ(m.str(QStringLiteral("КлтУсл")), QStringLiteral("-"));

    EXPECT_EQ(auditActions().last(), QStringLiteral("Создание заказа № %1").arg(r.ID));
    // One save sends one notice, although it writes rows in eight tables. The count is asserted
    // because the next line reads the first entry.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).value<Change>(), (Change{QStringLiteral("Заказы"), r.ID, Change::Kind::Created}));
}

// References left empty are stored as 1 and not as null or 0. With no driver there is nobody whose
// days could be taken, so no busy rows are written.
TEST_P(OrderStore, OrderWithoutPerformerStoresThePlaceholders)
{
    OrderRecord r = sample(1);
    r.WorkerName.clear();
    r.AgentCombo.clear();
    r.AutoCombo.clear();
    r.TrailerLabel.clear();
    r.DriverCombo.clear();
    stored(r);
    db::Query o(ctx.db(), QStringLiteral("select Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, Прицеп_ID, Водитель_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), r.ID).open();
    // The columns to check come from the select itself, so a column added there is checked as
    // well.
    for (const QString& c : o.fieldNames())
        EXPECT_EQ(o.integer(c), 1) << c.toStdString();
    EXPECT_EQ(rowsOf(r.ID).busy, 0);
}

TEST_P(OrderStore, ResaveUpdatesTheSameRowsAndLogsTheChanges)
{
    QSignalSpy notices(&ctx.notices(), &ChangeNotifier::changed);
    OrderRecord r = sample(1);
    stored(r);
    // The row IDs are kept from the first save, to tell an update from a deletion followed by a
    // new insert; the row counts would be the same for both.
    const QList<int> infoIds = [&] {
        QList<int> ids;
        for (const OrderInfoRow& i : r.Info)
            ids << i.rowId;
        return ids;
    }();
    ordergen::SampleOrders::change(r, 7);  // sum 10007, one day less
    const OrderSaveResult res = save(r);
    ASSERT_TRUE(res.saved()) << dialogs.lastText().toStdString();
    EXPECT_FALSE(res.created);
    // The shorter order gives up one busy row, 7 to 6. The other counts stand still; a save that
    // inserted again would have raised them, for example to 20 information rows.
    EXPECT_EQ(rowsOf(r.ID), (RowCounts{1, 1, 10, 2, 5, 3, 2, 6}));
    for (int i = 0; i < r.Info.size(); ++i)
        EXPECT_EQ(r.Info[i].rowId, infoIds[i]);
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}}),
              Money::fromKopecks(1'000'700));
    EXPECT_EQ(auditActions().last(), QStringLiteral("Редактирование заказа № %1").arg(r.ID));
    const QString changes = lastAuditDescription();
    // The audit text gives the old value, then the new one. The old value is the one from the
    // first save, 10001 against 10007 now.
    EXPECT_TRUE(changes.contains(QStringLiteral("Изменение суммы заказа: 10001  >>  10007"))) << changes.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("Изменение заметок по заказу: Заказ 1  >>  Правка 7"))) << changes.toStdString();
    // The spy has seen both saves, so the entry at index 1 belongs to the second.
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(1).at(0).value<Change>().kind, Change::Kind::Changed);

    // Saving again without a change writes the edit line with nothing in it.
    stored(r);
    EXPECT_EQ(auditActions().last(), QStringLiteral("Редактирование заказа № %1").arg(r.ID));
    EXPECT_EQ(lastAuditDescription(), QString());
}

// Stores an order with as many optional parts as possible filled in, loads it into a new record
// and saves that one back. An empty audit description after the last save shows that no compared
// value was altered on the way.
TEST_P(OrderStore, LoadedOrderSavesBackUnchanged)
{
    // The dispatcher and the second firm are inserted before the order, which refers to them by
    // name and needs their rows to get an ID.
    exec(QStringLiteral("insert into Диспетчеры (ФИО, Нал) values ('Петров', 0)"));
    exec(QStringLiteral("insert into Фирмы (Firm, Active) values ('Вторая', :A)"), {{QStringLiteral("A"), yes()}});
    OrderRecord r = sample(3);
    r.OrderSourceCombo = QStringLiteral("Диспетчер");
    r.SpecOffered = true;
    r.SpecCombo = QStringLiteral("Петров");
    r.WRK_FirmShown = true;
    r.WRK_Firm = QStringLiteral("Вторая");
    r.ClientPayment = {true, QDate(2024, 5, 10)};
    r.TimeWindows = true;
    r.StartTimeTo = QTime(11, 0);
    r.EndTimeTo = QTime(20, 0);
    stored(r);
    OrderRecord back = loaded(r.ID);
    EXPECT_EQ(back.ClientName, r.ClientName);
    EXPECT_EQ(back.AutoCombo, r.AutoCombo);
    EXPECT_EQ(back.TrailerLabel, r.TrailerLabel);
    EXPECT_EQ(back.Summ, r.Summ);
    EXPECT_EQ(back.ClientPayment, r.ClientPayment);
    EXPECT_EQ(back.EndTimeTo, QTime(20, 0));
    EXPECT_EQ(back.Load, r.Load);
    EXPECT_EQ(back.Services.size(), 5);
    EXPECT_EQ(back.Staff.size(), 3);
    // Every information position is listed, with the order's values.
    EXPECT_EQ(back.Info.size(), int(scalar(QStringLiteral("select count(*) from ИнфоПозиции"))));
    EXPECT_EQ(back.Info.first().value, r.Info.first().value);
    EXPECT_EQ(back.Info.first().rowId, r.Info.first().rowId);
    // loaded() itself switches on just the order number and the services, not SpecOffered or
    // WRK_FirmShown, which were set for the first save. The dispatcher and the firm have to
    // survive this save all the same.
    stored(back);
    EXPECT_EQ(lastAuditDescription(), QString());
    // What the window shows decides nothing the order already has.
    db::Query o(ctx.db(), QStringLiteral("select Диспетчер_ID, ФирмаИсп_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), r.ID).open();
    EXPECT_EQ(o.integer(QStringLiteral("Диспетчер_ID")), idOf(QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"), QStringLiteral("Петров")));
    EXPECT_EQ(o.integer(QStringLiteral("ФирмаИсп_ID")), idOf(QStringLiteral("Фирмы"), QStringLiteral("Firm"), QStringLiteral("Вторая")));
}

// An order row can hold a dispatcher and an advertisement kind at once, while the record has a
// single SpecCombo for both. The source of the order decides which of them is loaded there, and a
// save must keep that one. Both directions are tried on the same row.
TEST_P(OrderStore, AnOrderWithADispatcherAndAnAdvertisementShowsAndKeepsTheDispatcher)
{
    exec(QStringLiteral("insert into Диспетчеры (ФИО, Нал) values ('Петров', 0)"));
    exec(QStringLiteral("insert into Реклама (Наименование) values ('Газета')"));
    OrderRecord r = sample(3);
    r.OrderSourceCombo = QStringLiteral("Диспетчер");
    r.SpecOffered = true;
    r.SpecCombo = QStringLiteral("Петров");
    stored(r);
    const int dispatcher = idOf(QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"), QStringLiteral("Петров"));
    // An older order that names an advertisement kind as well.
    exec(QStringLiteral("update Заказы set Реклама_ID=:R where ID=:ID"),
         {{QStringLiteral("R"), idOf(QStringLiteral("Реклама"), QStringLiteral("Наименование"), QStringLiteral("Газета"))},
          {QStringLiteral("ID"), r.ID}});
    OrderRecord back = loaded(r.ID);
    EXPECT_EQ(back.SpecCombo, QStringLiteral("Петров"));
    // The comment is changed so that the save has a real edit to write beside the untouched
    // dispatcher.
    back.Comment = QStringLiteral("изменено");
    stored(back);
    EXPECT_EQ(scalar(QStringLiteral("select Диспетчер_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), dispatcher);

    // Under the source "Реклама" the kind is the one shown and kept.
    const int advert = idOf(QStringLiteral("Реклама"), QStringLiteral("Наименование"), QStringLiteral("Газета"));
    // The dispatcher is set again together with the kind, so the row holds both whatever the save
    // before has left in it.
    exec(QStringLiteral("update Заказы set Источник_ID=:S, Реклама_ID=:R, Диспетчер_ID=:D where ID=:ID"),
         {{QStringLiteral("S"), idOf(QStringLiteral("Источники"), QStringLiteral("Наименование"), QStringLiteral("Реклама"))},
          {QStringLiteral("R"), advert}, {QStringLiteral("D"), dispatcher}, {QStringLiteral("ID"), r.ID}});
    OrderRecord advertised = loaded(r.ID);
    EXPECT_EQ(advertised.SpecCombo, QStringLiteral("Газета"));
    advertised.Comment = QStringLiteral("ещё раз");
    stored(advertised);
    EXPECT_EQ(scalar(QStringLiteral("select Реклама_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), advert);
}

// The trash is marked by the sign of the client ID: client 5 becomes -5. Loading must take the
// name from the positive number and set InTrash, and saving must write the negative number back,
// or an edit would bring the order out of the trash.
TEST_P(OrderStore, TrashedOrderStaysInTheTrashWhenSaved)
{
    OrderRecord r = sample(1);
    stored(r);
    exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID=:ID"), {{QStringLiteral("ID"), r.ID}});
    OrderRecord back = loaded(r.ID);
    EXPECT_TRUE(back.InTrash);
    EXPECT_EQ(back.ClientName, QStringLiteral("Клиент 2"));
    back.Comment = QStringLiteral("в корзине");
    stored(back);
    EXPECT_EQ(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}),
              -idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), QStringLiteral("Клиент 2")));
}

TEST_P(OrderStore, AnOrderInTheTrashKeepsItsDriverFree)
{
    OrderRecord r = sample(1);
    stored(r);
    const QList<QPair<QString, QVariant>> id = {{QStringLiteral("ID"), r.ID}};
    const QString busy = QStringLiteral("select count(*) from BusyInfo where Order_ID=:ID");
    // Asserted so that the zero at the end means something: the order did hold seven busy rows
    // before it went to the trash.
    ASSERT_EQ(scalar(busy, id), 7);
    // Into the trash as the journal's command puts it there: its driver's
    // days are freed.
    exec(QStringLiteral("delete from BusyInfo where Order_ID=:ID"), id);
    exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID=:ID"), id);
    OrderRecord back = loaded(r.ID);
    ASSERT_TRUE(back.InTrash);
    back.Comment = QStringLiteral("в корзине");
    stored(back);
    // The record still names a driver and his days, and saving it must not write the busy rows
    // again.
    EXPECT_EQ(scalar(busy, id), 0);
    // The edit itself is stored; the save leaves out the busy rows, not the whole order.
    EXPECT_EQ(loaded(r.ID).Comment, QStringLiteral("в корзине"));
}

// DraftMode sends the same kind of record to the preorders table, and the orders table stays
// empty. The test then follows a preorder through its edit by another user, and a second one
// through the order that is made from it.
TEST_P(OrderStore, PreorderIsStoredAndEdited)
{
    QSignalSpy notices(&ctx.notices(), &ChangeNotifier::changed);
    OrderRecord p = sample(1);
    p.DraftMode = true;
    p.OrderSourceCombo.clear();  // not asked of a preorder
    p.LoadFace = QStringLiteral("Кладовщик");
    p.DraftKM = 42;
    p.DraftSumm = 7000;
    const OrderSaveResult res = save(p);
    ASSERT_TRUE(res.saved()) << dialogs.lastText().toStdString();
    ASSERT_GT(p.ID, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), 0);
    db::Query q(ctx.db(), QStringLiteral("select * from Предзаказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), p.ID).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.str(QStringLiteral("ЗагрузкаКонтакт")), QStringLiteral("Кладовщик"));
    EXPECT_EQ(q.number(QStringLiteral("КМ")), 42);
    EXPECT_EQ(q.integer(QStringLiteral("Менеджер_ID")), 1);
    EXPECT_FALSE(q.boolean(QStringLiteral("Архив")));
    EXPECT_EQ(auditActions().last(), QStringLiteral("Создание предзаказа"));

    // Another user archives it and becomes its manager.
    exec(QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Второй', 'second', :A)"), {{QStringLiteral("A"), yes()}});
    // The session is switched in place to the user just inserted, who has the highest ID. The save
    // takes the manager from the session, so the first manager is replaced.
    ctx.session().UserID = int(scalar(QStringLiteral("select max(ID) from Пользователи")));
    p.GoToDone = true;
    ASSERT_TRUE(save(p).saved());
    // The query is opened again with the ID still bound, and so reads the row as the second save
    // left it.
    q.open();
    EXPECT_TRUE(q.boolean(QStringLiteral("Архив")));
    EXPECT_EQ(q.integer(QStringLiteral("Менеджер_ID")), ctx.session().UserID);
    EXPECT_EQ(auditActions().last(), QStringLiteral("Редактирование предзаказа № %1").arg(p.ID));
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0).at(0).value<Change>(), (Change{QStringLiteral("Предзаказы"), p.ID, Change::Kind::Created}));

    // An order made from it archives it and links it.
    OrderRecord p2 = sample(2);
    p2.DraftMode = true;
    ASSERT_TRUE(save(p2).saved());
    OrderRecord o = sample(2);
    // The link goes from the record to the preorder: the save writes the new order's ID into the
    // preorder's row and sets this field back to 0, so a further save of the record carries no
    // link.
    o.Preorder_ID = p2.ID;
    stored(o);
    EXPECT_EQ(o.Preorder_ID, 0);
    EXPECT_EQ(scalar(QStringLiteral("select Заказ_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p2.ID}}), o.ID);
    // Searched among all lines and not taken as the last one, because the same save logs the order
    // too.
    EXPECT_TRUE(auditActions().contains(QStringLiteral("Автоматически скрыт в архив предзаказ № %1").arg(p2.ID)));
}

// Everything that a save does before its last write has to be undone when that write fails: rows,
// copied files, the order number, the notices and the IDs in the record. It is tried for a new
// order and then for a stored one.
TEST_P(OrderStore, FailureAtTheLastStepLeavesNothingBehind)
{
    // A stored order, then the audit table (written last) taken away.
    OrderRecord old = sample(2);
    // This order has to be saved while the audit table still exists; after the drop each save
    // fails.
    stored(old);
    const RowCounts oldRows = rowsOf(old.ID);

    // The attached file lies in a directory of its own, outside the store, so a file found under
    // fileRoot later can only be a copy left by the save.
    QTemporaryDir source;
    const QString path = source.filePath(QStringLiteral("накладная.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();

    exec(QStringLiteral("drop table Протокол"));
    QSignalSpy notices(&ctx.notices(), &ChangeNotifier::changed);
    OrderRecord r = sample(1);
    r.Files.append({QStringLiteral("накладная.pdf"), path});
    const OrderRecord before = r;
    const OrderSaveResult res = save(r);
    EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Failed);
    EXPECT_FALSE(res.error.isEmpty());
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка сохранения"));
    // The record goes back as well. With an ID or a row ID left in it, the next attempt would try
    // to update rows that were rolled back; the file is still marked as added and would be stored
    // then.
    EXPECT_EQ(r.ID, 0);
    EXPECT_EQ(r.Info.first().rowId, 0);
    EXPECT_TRUE(r.Files.first().added());
    // The one order left is the one stored before the drop, which is also why the counts below
    // leave out its ID.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), 1);
    for (const QString& t : {QStringLiteral("Оплата"), QStringLiteral("Инфо"), QStringLiteral("УчетУслуг"), QStringLiteral("Грузчики"),
                             QStringLiteral("Расходные"), QStringLiteral("Доставлены"), QStringLiteral("Файлы")})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where Заказ_ID<>:ID").arg(t), {{QStringLiteral("ID"), old.ID}}), 0)
            << t.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BusyInfo where Order_ID<>:ID"), {{QStringLiteral("ID"), old.ID}}), 0);
    // Rows with null or '0' may remain in the numbers table; another value would mean that the
    // failed save kept a number.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from НомераЗаказов where Номер is not null and Номер<>'0'")), 0);
    EXPECT_TRUE(QDir(fileRoot).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Empty folders may be left behind, but no file in them, not even a hidden one. The name is
    // joined without a separator, so fileRoot has to end with a slash.
    const QStringList leftFolders = QDir(fileRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : leftFolders)
        EXPECT_TRUE(QDir(fileRoot + d).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()) << d.toStdString();
    EXPECT_EQ(notices.count(), 0);

    // A stored order changed and saved keeps what it had.
    dialogs.clear();
    // The edit is made on a copy, so that old still holds the stored values for the comparison
    // below.
    OrderRecord changed = old;
    ordergen::SampleOrders::change(changed, 9);
    // Without performer and driver the save would also change the references and drop the busy
    // rows, so the rollback has more than the sum to restore.
    changed.WorkerName.clear();
    changed.DriverCombo.clear();
    EXPECT_EQ(save(changed).outcome, OrderSaveResult::Outcome::Failed);
    EXPECT_EQ(rowsOf(old.ID), oldRows);
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), old.ID}}), old.Summ);
    // sample(2) came with "Водитель 3"; the placeholder 1 here would mean that the cleared driver
    // got through.
    EXPECT_EQ(scalar(QStringLiteral("select Водитель_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), old.ID}}),
              idOf(QStringLiteral("Водители"), QStringLiteral("Водитель"), QStringLiteral("Водитель 3")));
}

// A box sends its event when it goes from off to on between two saves, and a status when it
// differs from the last one saved. The record carries that memory from save to save, so one record
// is used throughout.
TEST_P(OrderStore, NotificationsFollowTheBoxesTickedSinceTheLastSave)
{
    options = {};
    OrderRecord r = sample(1);
    r.OrderStateShown = true;
    r.OrderState = QStringLiteral("Новый");
    r.ClientPayment.on = true;
    OrderSaveResult res = save(r);
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(res.mailEvents, QStringList({QStringLiteral("CLT_PAY"), QStringLiteral("STATUS_1")}));
    struct Step {
        bool clientPaid;
        bool docs;
        const char* state;
        QStringList events;
    };
    // The steps build on each other and cannot be reordered. The payment was on at the first save,
    // so step one sends nothing; step two saves it as off without an event, and that is why step
    // three sends CLT_PAY a second time.
    const Step steps[] = {
        {true, false, "Новый", {}},                                         // nothing new
        {false, false, "Новый", {}},                                        // a cleared box sends nothing
        {true, true, "Назначен", {"CLT_PAY", "CLT_DOC", "STATUS_2"}},       // ticked again, documents, status
    };
    for (const Step& s : steps) {
        r.ClientPayment.on = s.clientPaid;
        r.ClientDocsPass.on = s.docs;
        r.OrderState = QString::fromUtf8(s.state);
        res = save(r);
        ASSERT_TRUE(res.saved());
        EXPECT_EQ(res.mailEvents, s.events);
    }
    EXPECT_TRUE(auditActions().contains(QStringLiteral("Статус заказа № %1 - Назначен").arg(r.ID)));
    r.OrderState.clear();
    ASSERT_TRUE(save(r).saved());
    // The edit line is written last, so the removal of the status is the one before it: with nine
    // lines in the table, the one at index 7.
    EXPECT_EQ(auditActions().at(auditActions().size() - 2), QStringLiteral("Удаление статуса заказа № %1").arg(r.ID));
    EXPECT_EQ(scalar(QStringLiteral("select Состояние_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 0);
}

// A status taken out of use is marked inactive and keeps its row. An order that has it must not
// lose it by an unrelated edit, and the save must neither send a status event nor log a removal.
TEST_P(OrderStore, AStatusDeletedSinceTheOrderGotItStaysWithTheOrder)
{
    options = {};
    OrderRecord r = sample(1);
    r.OrderStateShown = true;
    r.OrderState = QStringLiteral("Назначен");
    stored(r);
    const int state = idOf(QStringLiteral("Состояния"), QStringLiteral("Состояние"), QStringLiteral("Назначен"));
    ASSERT_GT(state, 0);
    // The status is deleted from the list; the order still shows it.
    exec(QStringLiteral("update Состояния set Активно=:N where ID=:ID"),
         {{QStringLiteral("N"), ctx.db().dialect().GetBool(false)}, {QStringLiteral("ID"), state}});
    r.Comment = QStringLiteral("другое примечание");
    const OrderSaveResult res = save(r);
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(scalar(QStringLiteral("select Состояние_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), state);
    // Just the status events are ruled out here; the filter lets others pass.
    EXPECT_TRUE(res.mailEvents.filter(QStringLiteral("STATUS_")).isEmpty()) << res.mailEvents.join(u',').toStdString();
    for (const QString& a : auditActions())
        EXPECT_FALSE(a.startsWith(QStringLiteral("Удаление статуса заказа"))) << a.toStdString();
    // Cleared by the user: the status goes.
    r.OrderState.clear();
    ASSERT_TRUE(save(r).saved());
    EXPECT_EQ(scalar(QStringLiteral("select Состояние_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 0);
}

TEST_P(OrderStore, WriteKeepsTheOrderMarkedAsOpen)
{
    OrderRecord r = sample(1);
    const OrderSaveResult created = save(r, true);
    ASSERT_TRUE(created.saved());
    // The first write gives the order its ID and only then can it be marked as open. The mark's
    // number is returned for the caller to keep, as the window needs it to remove the mark.
    EXPECT_GT(created.openMark, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID and User_ID=1"), {{QStringLiteral("ID"), r.ID}}), 1);
    // Written again in the same window: still one mark.
    r.Comment = QStringLiteral("еще раз");
    const OrderSaveResult again = save(r, true);
    ASSERT_TRUE(again.saved());
    // 0 says that no new mark was made. A caller that put this over the number it holds could no
    // longer remove the first one.
    EXPECT_EQ(again.openMark, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 1);
    NoUseNowMark(ctx, created.openMark);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow")), 0);
}

// The quick save writes the order and its payment row and nothing else, with the placeholder 1 for
// the performer. The full save then has to add the missing rows to the same order and not create a
// second one.
TEST_P(OrderStore, QuickSaveStoresAMinimalOrderThatTheFullSaveCompletes)
{
    OrderRecord r = sample(1);
    const OrderSaveResult quick = QuickSaveOrder(ctx, r, options, dialogs);
    ASSERT_TRUE(quick.saved()) << dialogs.lastText().toStdString();
    ASSERT_GT(r.ID, 0);
    EXPECT_EQ(rowsOf(r.ID), (RowCounts{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(scalar(QStringLiteral("select Исполнитель_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 1);
    // The record has an ID by now, and a quick save of it is refused with NotStored, which is an
    // outcome apart from Failed.
    EXPECT_EQ(QuickSaveOrder(ctx, r, options, dialogs).outcome, OrderSaveResult::Outcome::NotStored);

    stored(r);
    EXPECT_EQ(rowsOf(r.ID), (RowCounts{1, 1, 10, 2, 5, 3, 2, 7}));
    // Compared with nothing, every filled value is an addition.
    const QString changes = lastAuditDescription();
    EXPECT_TRUE(changes.startsWith(QStringLiteral("Добавление "))) << changes.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("Добавление клиента: Клиент 2")));
}

// Values longer than their columns are shortened by the save and do not make it fail: of 30 digits
// the first field keeps 10 and the second 20.
TEST_P(OrderStore, TextsAreCutToTheirColumns)
{
    OrderRecord r = sample(1);
    r.GruzCnt = QString(30, u'7');
    r.OrderNumber = QString(30, u'9');
    stored(r);
    db::Query q(ctx.db(), QStringLiteral("select Мест, OrderNum from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), r.ID).open();
    EXPECT_EQ(q.str(QStringLiteral("Мест")), QString(10, u'7'));
    EXPECT_EQ(q.str(QStringLiteral("OrderNum")), QString(20, u'9'));
}

// The change of status is known early in the save, but its audit line may stay only if the whole
// save succeeds. The missing busy table stops the save after that point.
TEST_P(OrderStore, StatusLineIsLoggedOnlyWithTheSave)
{
    OrderRecord r = sample(1);
    r.OrderStateShown = true;
    r.OrderState = QStringLiteral("Новый");
    stored(r);
    exec(QStringLiteral("drop table BusyInfo"));  // the busy days fail after the status is known
    r.OrderState = QStringLiteral("Назначен");
    EXPECT_EQ(save(r).outcome, OrderSaveResult::Outcome::Failed);
    // No line at all may start this way, so the first save counts too: creating an order with a
    // status does not log one.
    for (const QString& a : auditActions())
        EXPECT_FALSE(a.startsWith(QStringLiteral("Статус заказа"))) << a.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select Состояние_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}),
              idOf(QStringLiteral("Состояния"), QStringLiteral("Состояние"), QStringLiteral("Новый")));
    // The remembered status must stay at the stored one. If it moved on to the new one here, the
    // next save would see no change and would neither log nor announce it.
    EXPECT_EQ(r.memory.status, idOf(QStringLiteral("Состояния"), QStringLiteral("Состояние"), QStringLiteral("Новый")));
}

// A document of an own firm for one order stays that firm's document when
// the order is deleted for good: it is issued again from its own row, with
// its amount (1200,00 with 20 % VAT inside: 200,00 of VAT).
TEST_P(OrderStore, AFirmDocumentOfAPurgedOrderIsIssuedAgain)
{
    OrderRecord r = sample();
    stored(r);
    // The client and the firm are read from the stored row, because the document form takes IDs
    // while the record holds names.
    const int client = int(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}));
    const int firm = int(scalar(QStringLiteral("select Фирма_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}));
    {
        db::Query f(ctx.db(), QStringLiteral("update Фирмы set FirmFullName='Общество «Наша фирма»', "
                                             "INNKPP='7701234567/770101001', Address='г. Москва' where ID=:ID"));
        f.bind(QStringLiteral("ID"), firm).exec();
    }
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    // The directory has to end with a slash, which is added if the variable lacks it.
    ctx.env().ProgramDir = program.endsWith(u'/') ? program : program + u'/';
    TPDForm pd(ctx);
    pd.NDS = 20;
    pd.Firm_ID = firm;
    pd.Client_ID = client;
    pd.ContractType = 1;
    // The fields are set before LoadData(), which takes no arguments and can know the firm,
    // client, sum and order just from them. 120000 kopecks are the 1200,00 named above.
    pd.DirDocSum = Money::fromKopecks(120000);
    pd.ByOrderID = r.ID;
    pd.NewDoc = true;
    pd.Invisible = true;
    pd.LoadData();
    const IssuedDocument act = pd.DIR_DOC(3, 0, QString(), QDate(2024, 5, 25));
    ASSERT_TRUE(act.issued);

    // Both rights are granted before the trash is used: the order is first moved there and then
    // deleted for good, and each step is asserted, since the rest has a point only once the order
    // is gone.
    ctx.rights().ACCESS_ORDER_DEL = true;
    ctx.rights().ACCESS_TRASH_EMPTY = true;
    OrderTrash trash(ctx);
    ASSERT_TRUE(trash.MoveToTrash(r.ID));
    ASSERT_TRUE(trash.DeleteForGood(r.ID));
    RebuildOutput out;
    out.print = true;
    out.copies = {0, 0, 0, 0};
    // Just the document's ID is handed over, not the order's.
    const IssuedDocument again = RebuildClientDocument(ctx, act.document.ID, out);
    EXPECT_TRUE(again.issued);
    EXPECT_EQ(again.document.Total, Money::fromKopecks(120000));
    // The tax is taken out of the total, not added to it: 120000 * 20 / 120 = 20000 kopecks.
    EXPECT_EQ(again.document.Vat, Money::fromKopecks(20000));
}

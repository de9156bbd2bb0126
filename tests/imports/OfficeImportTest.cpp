// Orders of another office's database file copied in, on both databases:
// the new orders with their money row and child rows, the parties found by
// name or copied once, the file's trash and the orders held here passed
// over, a second run copying nothing, a stopped run storing nothing, the
// file never written.
#include "imports/OfficeImport.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::imports;

// Runs the import of another office's orders from a real file on disk and checks the rows it
// leaves in the test's own database. SetUp builds that file afresh for each test, and fill() puts
// into it two orders to copy, one in the trash and one already held, so every test starts from
// those four. A test then adds or alters rows through there() or plain statements, opens an
// OfficeImport on the file's path, calls Run and reads the outcome back with one() and count().
// Ids in the file and ids here are separate number ranges: a copied order is reached through
// Result::ids, never through its id in the file.
class OfficeImportTest : public test::ContextDbTest {
protected:
    // The base fixture comes first because fill() also writes to the test's own database. The file
    // is SQLite whichever backend the test runs on, so one of the runs copies between two
    // different kinds of database.
    void SetUp() override
    {
        ContextDbTest::SetUp();
        remote = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        fill();
    }
    // Teardown mirrors SetUp: the file's database goes while the base fixture still stands.
    void TearDown() override
    {
        remote.reset();
        ContextDbTest::TearDown();
    }
    // Builds the statement from the map's keys and binds the values, so quotes in a value do no
    // harm. Table and column names go into the text as they are and must be literals of the test.
    // Returns the new row's id, which the callers use to link rows.
    static int insert(db::Database& d, const QString& table, const QVariantMap& values)
    {
        QStringList names, params;
        // Names and parameters grow in the same pass, so the n-th column always meets the n-th
        // placeholder: {"Firm": x} gives "Firm" and ":Firm".
        for (auto it = values.begin(); it != values.end(); ++it)
            names << it.key(), params << ":" + it.key();
        db::Query q(d, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), params.join(',')));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    int here(const QString& table, const QVariantMap& values) { return insert(db(), table, values); }
    int there(const QString& table, const QVariantMap& values) { return insert(remote->db(), table, values); }
    // Reads the first column of the first row. No row at all gives an empty QVariant, which
    // isNull() cannot tell from a stored null; a test for null therefore needs another check that
    // the row exists.
    QVariant one(const QString& sql, const QVariantMap& values = {})
    {
        db::Query q(db(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    }
    // Serves for ids as well as for counts, which is why calls are nested to follow a link from
    // row to row. Null and a missing row both come out as 0.
    int count(const QString& sql, const QVariantMap& values = {}) { return one(sql, values).toInt(); }
    // Hashes the bytes on disk, not the rows, so a rewrite that left the data the same would still
    // show.
    QByteArray fileHash()
    {
        QFile f(remote->params().filePath);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // The remote office: two new orders of one client, one in its trash,
    // one held here already.
    void fill()
    {
        db::Database& r = remote->db();
        // Booleans take the form of the file's own dialect, which may differ from that of the
        // database under test.
        const QVariant yes = r.dialect().GetBool(true), no = r.dialect().GetBool(false);
        const int group = there("Группы", {{"Наименование", "Удаленные"}});
        const int client = there("Клиенты", {{"Организация", "ООО Удаленный"}, {"Группа_ID", group}, {"ИННКПП", "7700000001/770001001"}, {"PayType", 2}});
        // The tax number differs from the client of this name held here, which has none, so only
        // the name can bring the two together.
        const int local = there("Клиенты", {{"Организация", "ООО Местный"}, {"ИННКПП", "другой"}});
        const int contact = there("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Смирнов"}});
        there("Договоры", {{"Клиент_ID", client}, {"Договор", 7}, {"Тип", 1}});
        const int type = there("ТС", {{"Наименование", "Газель"}});
        const int tariff = there("Тарифы", {{"ТипТС_ID", type}, {"Тариф", "Город"}, {"Аренда", 900}, {"Активно", yes}});
        const int performer = there("Исполнители", {{"Исполнитель", "ИП Дальний"}, {"PayType", 0}});
        const int pcontact = there("ИспКонтакты", {{"Исп_ID", performer}, {"ФИО", "Дальний Д."}});
        const int car = there("Авто", {{"Исполнитель_ID", performer}, {"Марка", "ГАЗ"}, {"Номер", "О777ОО77"}, {"ТипТС_ID", type}});
        const int driver = there("Водители", {{"Авто_ID", car}, {"Водитель", "Шофер Ш."}});
        const int source = there("Источники", {{"Наименование", "Сарафан"}});
        const int user = there("Пользователи", {{"ФИО", "Удаленный менеджер"}, {"Логин", "remote"}, {"Пароль", "секрет"}});
        const int firm = there("Фирмы", {{"Firm", "Общая фирма"}});
        // Performer 1 stands for none chosen, and the contact, vehicle and driver then become 1
        // too; the trailer is 1 in every order. The other links are shared, so the orders differ
        // only in client, contact, performer, creation time and number.
        auto order = [&](int clt, int cnt, int perf, const QDateTime& created, const QString& number) {
            return there("Заказы", {{"Клиент_ID", clt}, {"Заказчик_ID", cnt}, {"ТипТС_ID", type}, {"Тариф_ID", tariff}, {"Межгород", no},
                                    {"Экспедирование", no}, {"Исполнитель_ID", perf}, {"ИспКонтакт_ID", perf == 1 ? 1 : pcontact},
                                    {"Автомобиль_ID", perf == 1 ? 1 : car}, {"Прицеп_ID", 1}, {"Водитель_ID", perf == 1 ? 1 : driver},
                                    {"Источник_ID", source}, {"Реклама_ID", 0}, {"Диспетчер_ID", 0}, {"Creator_ID", user}, {"Фирма_ID", firm},
                                    {"ФирмаИсп_ID", 0}, {"НачалоЗаказа", QDateTime(QDate(2026, 12, 1), QTime(9, 0))},
                                    {"ОкончаниеЗаказа", QDateTime(QDate(2026, 12, 1), QTime(12, 0))}, {"ОбщееВремя", 180},
                                    {"Загрузка", "Тверь"}, {"Груз", "Мебель"}, {"Создано", created}, {"OrderNum", number}});
        };
        // The odd second in the creation time shows later whether seconds survive the copy.
        first = order(client, contact, performer, QDateTime(QDate(2026, 12, 1), QTime(10, 0, 1)), "A-1");
        // The two dates form a pair of cases: the payment date stands beside a set mark and must
        // arrive, while the document date stands beside an unset mark and must arrive empty.
        there("Оплата", {{"Заказ_ID", first}, {"Сумма", 15000.5}, {"СуммаКлиенту", 15000.5}, {"СуммаИсполнителю", 11000}, {"ОплатаКлиента", yes},
                         {"ОплКлтДата", QDateTime(QDate(2026, 12, 5), QTime(0, 0))}, {"КлтДокПол", no}, {"КлтДокДата", QDateTime(QDate(2026, 12, 6), QTime(0, 0))},
                         {"Нал", 2}, {"WrkNal", 0}, {"Пробег", 12.5}, {"Тоннаж", 1.5}, {"Кубометры", 2.25}});
        there("Инфо", {{"Заказ_ID", first}, {"Позиция_ID", 3}, {"ПозИнфо", "Этаж 5"}});
        there("Расходные", {{"Заказ_ID", first}, {"Расход_ID", 2}, {"Расходные", 300}, {"Исп_Расходные", 200}, {"ВклСчет", yes}});
        there("Доставлены", {{"Заказ_ID", first}, {"ВидДок_ID", 1}, {"НомерДокумента", "15"}, {"Доставлен", yes}});
        // An order with no contact, no performer and no number, for the client who is also known
        // here.
        second = order(local, 0, 1, QDateTime(QDate(2026, 12, 2), QTime(11, 0)), "");
        there("Оплата", {{"Заказ_ID", second}, {"Сумма", 500}});
        // A negated client id is how an order lies in the trash; this one must be counted as
        // trashed and not copied.
        order(-client, contact, performer, QDateTime(QDate(2026, 12, 3), QTime(11, 0)), "");
        // Same creation time as the order put in below, so this one must be counted as present.
        order(client, contact, performer, QDateTime(QDate(2026, 11, 30), QTime(8, 0)), "");

        // Here: the local client (active), the order of 30.11 and the firm.
        localHere = here("Клиенты", {{"Организация", "ООО Местный"}});
        // Shares only its creation time with the file's order of 30.11: the client is a different
        // one and no other column is filled in.
        here("Заказы", {{"Клиент_ID", localHere}, {"Создано", QDateTime(QDate(2026, 11, 30), QTime(8, 0))}});
        firmHere = here("Фирмы", {{"Firm", "Общая фирма"}});
    }

    // Owns the file's database together with the directory it lies in; the tests pass its path to
    // OfficeImport.
    std::unique_ptr<test::TestDatabase> remote;
    // The first two are order ids inside the file, the last two are ids in the database under
    // test.
    int first = 0, second = 0, localHere = 0, firmHere = 0;
};
KV_INSTANTIATE_DB_TEST(OfficeImportTest);

// Follows the first order link by link into its copied parties, then checks the second for what
// must be found or left as none, and at the end runs the same import again.
TEST_P(OfficeImportTest, CopiesNewOrdersWithTheirRows)
{
    // Taken after fill() and before the import opens the file, so it covers both runs below.
    const QByteArray before = fileHash();
    OfficeImport source(ctx, remote->params().filePath);
    // Counts every order of the file, trash and present ones included: 2 to copy + 1 present + 1
    // trashed = 4.
    EXPECT_EQ(source.OrderCount(), 4);
    const OfficeImport::Result r = source.Run(false, false);
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(r.present, 1);
    EXPECT_EQ(r.trashed, 1);
    ASSERT_EQ(r.ids.size(), 2);
    // Ids come in the order of the file's rows: a is the copy of "A-1", b that of the local
    // client's order.
    const QVariantMap a{{"ID", r.ids[0]}}, b{{"ID", r.ids[1]}};
    // The one order put in by fill() and the two copied.
    EXPECT_EQ(count("select count(*) from Заказы"), 3);

    // The client copied with its group and contract; the local one found.
    const int client = count("select Клиент_ID from Заказы where ID=:ID", a);
    EXPECT_EQ(one("select Организация from Клиенты where ID=:ID", {{"ID", client}}).toString(), "ООО Удаленный");
    EXPECT_EQ(one("select ИННКПП from Клиенты where ID=:ID", {{"ID", client}}).toString(), "7700000001/770001001");
    EXPECT_EQ(one("select Наименование from Группы where ID=:ID", {{"ID", count("select Группа_ID from Клиенты where ID=:ID", {{"ID", client}})}}).toString(), "Удаленные");
    EXPECT_EQ(count("select count(*) from Договоры where Клиент_ID=:C and Договор=7", {{"C", client}}), 1);
    EXPECT_EQ(count("select Клиент_ID from Заказы where ID=:ID", b), localHere);
    // The local client was found, not doubled, so only one was added.
    EXPECT_EQ(count("select count(*) from Клиенты"), 2);
    EXPECT_EQ(count("select Клиент_ID from Заказчики where ID=:ID", {{"ID", count("select Заказчик_ID from Заказы where ID=:ID", a)}}), client);
    // The performer's side, and none kept as none.
    const int performer = count("select Исполнитель_ID from Заказы where ID=:ID", a);
    EXPECT_EQ(one("select Исполнитель from Исполнители where ID=:ID", {{"ID", performer}}).toString(), "ИП Дальний");
    const int car = count("select Автомобиль_ID from Заказы where ID=:ID", a);
    // The copied vehicle must point to the performer's new id here, not to the id it had in the
    // file; the driver below is checked against the vehicle in the same way.
    EXPECT_EQ(count("select Исполнитель_ID from Авто where ID=:ID", {{"ID", car}}), performer);
    EXPECT_EQ(count("select Авто_ID from Водители where ID=:ID", {{"ID", count("select Водитель_ID from Заказы where ID=:ID", a)}}), car);
    for (const char* c : {"Исполнитель_ID", "ИспКонтакт_ID", "Автомобиль_ID", "Прицеп_ID", "Водитель_ID"})
        EXPECT_EQ(count(QStringLiteral("select %1 from Заказы where ID=:ID").arg(c), b), 1) << c;
    EXPECT_EQ(one("select Тариф from Тарифы where ID=:ID", {{"ID", count("select Тариф_ID from Заказы where ID=:ID", a)}}).toString(), "Город");
    // The firm by its name; the user inactive without its password.
    EXPECT_EQ(count("select Фирма_ID from Заказы where ID=:ID", a), firmHere);
    const int user = count("select Creator_ID from Заказы where ID=:ID", a);
    EXPECT_EQ(one("select Логин from Пользователи where ID=:ID", {{"ID", user}}).toString(), "remote");
    EXPECT_EQ(one("select Пароль from Пользователи where ID=:ID", {{"ID", user}}).toString(), "");
    // The two backends keep booleans differently, so the dialect interprets the value.
    EXPECT_FALSE(db().dialect().GetBoolValue(one("select Active from Пользователи where ID=:ID", {{"ID", user}})));
    // The order's own columns and its money row.
    EXPECT_EQ(one("select Создано from Заказы where ID=:ID", a).toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(10, 0, 1)));
    EXPECT_EQ(one("select OrderNum from Заказы where ID=:ID", a).toString(), "A-1");
    EXPECT_EQ(one("select Груз from Заказы where ID=:ID", a).toString(), "Мебель");
    EXPECT_DOUBLE_EQ(one("select Сумма from Оплата where Заказ_ID=:ID", a).toDouble(), 15000.5);
    EXPECT_EQ(one("select ОплКлтДата from Оплата where Заказ_ID=:ID", a).toDateTime().date(), QDate(2026, 12, 5));
    // The file holds a date here, but its mark is not set.
    EXPECT_TRUE(one("select КлтДокДата from Оплата where Заказ_ID=:ID", a).isNull());
    EXPECT_EQ(count("select Нал from Оплата where Заказ_ID=:ID", a), 2);
    // Distance and the extra units keep their fractions, as the order holds them.
    EXPECT_DOUBLE_EQ(one("select Пробег from Оплата where Заказ_ID=:ID", a).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(one("select Тоннаж from Оплата where Заказ_ID=:ID", a).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(one("select Кубометры from Оплата where Заказ_ID=:ID", a).toDouble(), 2.25);
    EXPECT_EQ(one("select ПозИнфо from Инфо where Заказ_ID=:ID", a).toString(), "Этаж 5");
    EXPECT_DOUBLE_EQ(one("select Расходные from Расходные where Заказ_ID=:ID", a).toDouble(), 300);
    EXPECT_EQ(one("select НомерДокумента from Доставлены where Заказ_ID=:ID", a).toString(), "15");
    EXPECT_EQ(count("select count(*) from Протокол where Действие=:A", {{"A", QStringLiteral("Импорт заказа %1").arg(r.ids[0])}}), 1);

    // Again: nothing new.
    const OfficeImport::Result again = source.Run(false, false);
    EXPECT_EQ(again.copied, 0);
    // The two orders copied a moment ago now count as present beside the one held from the start:
    // 2 + 1 = 3. The trashed one is in neither figure.
    EXPECT_EQ(again.present, 3);
    EXPECT_EQ(count("select count(*) from Заказы"), 3);
    EXPECT_EQ(count("select count(*) from Клиенты"), 2);
    EXPECT_EQ(fileHash(), before);
}

TEST_P(OfficeImportTest, NumbersAndAStoppedRun)
{
    // Gives 2026 a largest number of 41, from which the numbering has to go on.
    here("Заказы", {{"OrderNum", "41"}, {"НачалоЗаказа", QDateTime(QDate(2026, 1, 10), QTime(0, 0))}});
    OfficeImport source(ctx, remote->params().filePath);
    // The callback lets the run go on at 1 and stops it at 2, so the stop falls midway through the
    // four orders.
    const OfficeImport::Result stopped = source.Run(true, false, [](int done, int) { return done < 2; });
    EXPECT_TRUE(stopped.stopped);
    // Only the order from fill() and number 41 above; the client count below likewise stays at the
    // local one.
    EXPECT_EQ(count("select count(*) from Заказы"), 2);
    EXPECT_EQ(count("select count(*) from Клиенты"), 1);
    // The same object runs again after the stop and copies both orders, so the stopped run left
    // nothing that would make them count as present.
    const OfficeImport::Result r = source.Run(true, false);
    ASSERT_EQ(r.copied, 2);
    // A number kept; an empty one given the next of the year of its start.
    EXPECT_EQ(one("select OrderNum from Заказы where ID=:ID", {{"ID", r.ids[0]}}).toString(), "A-1");
    // The order starts on 01.12.2026 and the largest number of that year is 41, so it gets 41 + 1
    // = 42; the copied "A-1" does not disturb the count.
    EXPECT_EQ(one("select OrderNum from Заказы where ID=:ID", {{"ID", r.ids[1]}}).toString(), "42");
}

// A vehicle whose tachograph and navigator marks the file keeps as an
// old "true" (-1) arrives with both marks set; an unmarked one without.
TEST_P(OfficeImportTest, VehicleMarksKeepTheirMeaning)
{
    db::Database& r = remote->db();
    const int worker = there("Исполнители", {{"Исполнитель", "ИП Отметкин"}});
    const int marked = there("Авто", {{"Исполнитель_ID", worker}, {"Марка", "МАЗ"}, {"Номер", "М001ММ77"}});
    // Written as a plain statement to put the literal -1 in the columns, past the dialect's own
    // form of true.
    db::Query(r, QStringLiteral("update Авто set Tach=-1, Navi=-1 where ID=%1").arg(marked)).exec();
    const int plain = there("Авто", {{"Исполнитель_ID", worker}, {"Марка", "МАЗ"}, {"Номер", "М002ММ77"}, {"Tach", 0}, {"Navi", 0}});
    // Client 0 is not negative, so these orders are not trash. Each names one vehicle, and
    // creation times a second apart keep the two orders distinct.
    auto order = [&](int car, const QTime& at) {
        return there("Заказы", {{"Клиент_ID", 0}, {"Исполнитель_ID", worker}, {"Автомобиль_ID", car}, {"НачалоЗаказа", QDateTime(QDate(2026, 12, 4), QTime(9, 0))},
                                {"Создано", QDateTime(QDate(2026, 12, 4), at)}});
    };
    order(marked, QTime(7, 0, 1));
    order(plain, QTime(7, 0, 2));
    OfficeImport source(ctx, remote->params().filePath);
    // The two new orders of fill() and the two added here.
    ASSERT_EQ(source.Run(false, false).copied, 4);
    const QVariantMap m{{"N", "М001ММ77"}}, p{{"N", "М002ММ77"}};
    EXPECT_TRUE(db().dialect().GetBoolValue(one("select Tach from Авто where Номер=:N", m)));
    EXPECT_TRUE(db().dialect().GetBoolValue(one("select Navi from Авто where Номер=:N", m)));
    EXPECT_FALSE(db().dialect().GetBoolValue(one("select Tach from Авто where Номер=:N", p)));
    EXPECT_FALSE(db().dialect().GetBoolValue(one("select Navi from Авто where Номер=:N", p)));
}

// Dates the file keeps as empty text arrive empty, on either database: the
// order's times of arrival, a payment date whose mark is set, the contract's
// date and a delivery date.
TEST_P(OfficeImportTest, EmptyDatesOfTheFileArriveEmpty)
{
    db::Database& r = remote->db();
    // SQLite does not enforce a column's declared type, so empty text can really stand in a date
    // column; the other database cannot be expected to take it as a date.
    db::Query(r, QStringLiteral("update Заказы set StartTimeTo='', EndTimeTo='' where ID=%1").arg(first)).exec();
    // The performer's payment mark is set here and the client's already was in fill(), so an empty
    // date on arrival comes from the blank text and not from an unset mark. The second date holds
    // two spaces, which must count as empty too.
    db::Query(r, QStringLiteral("update Оплата set ОплКлтДата='', ОплатаИсполнителю=%1, ОплИспДата='  ' where Заказ_ID=%2")
                     .arg(r.dialect().GetBool(true).toString())
                     .arg(first))
        .exec();
    db::Query(r, QStringLiteral("update Договоры set ДатаДоговора='', SentDate=''")).exec();
    db::Query(r, QStringLiteral("update Доставлены set ДатаДоставки='' where Заказ_ID=%1").arg(first)).exec();
    OfficeImport source(ctx, remote->params().filePath);
    const OfficeImport::Result res = source.Run(false, false);
    // Asserted, not merely expected, because ids[0] is read next.
    ASSERT_EQ(res.copied, 2);
    const QVariantMap a{{"ID", res.ids[0]}};
    EXPECT_TRUE(one("select StartTimeTo from Заказы where ID=:ID", a).isNull());
    EXPECT_TRUE(one("select EndTimeTo from Заказы where ID=:ID", a).isNull());
    // A real date in the same row still arrives, so the empty ones are not the result of dropping
    // all dates.
    EXPECT_EQ(one("select НачалоЗаказа from Заказы where ID=:ID", a).toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    EXPECT_TRUE(one("select ОплКлтДата from Оплата where Заказ_ID=:ID", a).isNull());
    EXPECT_TRUE(one("select ОплИспДата from Оплата where Заказ_ID=:ID", a).isNull());
    // Shows that the money row exists; without it the null checks above would pass on a missing
    // row as well.
    EXPECT_DOUBLE_EQ(one("select Сумма from Оплата where Заказ_ID=:ID", a).toDouble(), 15000.5);
    EXPECT_TRUE(one("select ДатаДоговора from Договоры where Договор=7").isNull());
    EXPECT_TRUE(one("select SentDate from Договоры where Договор=7").isNull());
    EXPECT_TRUE(one("select ДатаДоставки from Доставлены where Заказ_ID=:ID", a).isNull());
    // Does the same for the delivery row.
    EXPECT_EQ(one("select НомерДокумента from Доставлены where Заказ_ID=:ID", a).toString(), "15");
}

// A vehicle's measures the file keeps as empty text arrive empty, on either
// database; the measures it holds arrive as they are.
TEST_P(OfficeImportTest, EmptyMeasuresOfTheFileArriveEmpty)
{
    db::Database& r = remote->db();
    // Covers empty text, a lone space, a number and a number written as text. With no condition
    // the statement changes every vehicle in the file.
    db::Query(r, QStringLiteral("update Авто set Длина='', ГП=' ', КЕ='', Ширина=2.5, Высота='2.2'")).exec();
    OfficeImport source(ctx, remote->params().filePath);
    const OfficeImport::Result res = source.Run(false, false);
    ASSERT_EQ(res.copied, 2);
    const QVariantMap car{{"N", "О777ОО77"}};
    EXPECT_TRUE(one("select Длина from Авто where Номер=:N", car).isNull());
    EXPECT_TRUE(one("select ГП from Авто where Номер=:N", car).isNull());
    EXPECT_TRUE(one("select КЕ from Авто where Номер=:N", car).isNull());
    // A filled measure proves that the vehicle arrived, which the null checks alone would not; the
    // height given as text must read as the number 2.2.
    EXPECT_DOUBLE_EQ(one("select Ширина from Авто where Номер=:N", car).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(one("select Высота from Авто where Номер=:N", car).toDouble(), 2.2);
}

// Two kinds of refusal, both as DbError: a path where no file exists, and a file whose bytes are
// not a database.
TEST_P(OfficeImportTest, RefusesWhatIsNoDatabase)
{
    // The constructor alone must throw. SQLite by default creates a missing file on opening, which
    // would turn a mistyped path into an empty office.
    EXPECT_THROW(OfficeImport(ctx, remote->dir().path() + "/нет.KV"), db::DbError);
    const QString junk = remote->dir().path() + "/junk.KV";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all");
    // Closed first so that the bytes are on disk before the import opens the path.
    f.close();
    // SQLite may not look at a file's content until the first statement, so the count is part of
    // the expression and the error may come from either step.
    EXPECT_THROW(OfficeImport(ctx, junk).OrderCount(), db::DbError);
}

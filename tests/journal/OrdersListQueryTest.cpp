/*
 * Pins the journal's base SELECT twice, as exact text and by running it. One expected statement is
 * written out for the server, and the file database's form is derived from it by wrapping three
 * date columns in Format. The run tests insert orders through addOrder, open the built statement
 * on the test database and check its rows. The last test cuts fragments out of the text, so it
 * relies on the statement's exact spacing and column order.
 */
#include "journal/OrdersListQuery.h"
#include "journal/OrdersQuery.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// The journal's base text on the server, written out whole.
const char* kServerText =
    "select Заказы.ID, OrderNum, CltNum, НачалоЗаказа, ОкончаниеЗаказа, ОбщееВремя, Экспедирование, "
    "ДопПодача, Организация, КлтТел, Контакты, CltDayForDoc, Заказчики.ФИО as Заказчик, "
    "Заказчики.Телефон as ЗаказчикТел, Загрузка, Разгрузка, Груз, Мест, Объем, Вес, Комплектация, Условия, "
    "ТипЗагр, ТипВыгр, Исполнитель, ИспТел, Примечание, WrkDayForDoc, ИспКонтакты.ФИО as Агент, "
    "ИспКонтакты.Телефон as АгентТел, ТС.Наименование as ТипТС, Номер, Марка, Длина, Ширина, Высота, ГП, "
    "Прицеп_ID, Водитель, Водители.Телефон as ВодительТел, Паспорт, Оплата.Пробег, Тоннаж, Кубометры, "
    "Километраж, ТоннажСумма, КубометрыСумма, Оплата.Нал, WrkNal, Сумма, СуммаКлиенту, Валюта_ID, ВалютаКлт, "
    "ВалютаИсп, КлтСрок, КлтСрокДата, ОплатаКлиента, ОплКлтДата, КлтДокПол, КлтДокДата, КлтДокИнфо, "
    "СуммаИсполнителю, NalToWorker, ИспСрок, ИспСрокДата, ОплатаИсполнителю, ОплИспДата, ИспДокПол, "
    "ИспДокДата, ИспДокИнфо, СуммаДиспетчеру, ОплатаДиспетчеру, ОплДспДата, BonusSum, BonusPayment, "
    "BonusPayDate, SubSum, Insurance, СуммаПрибыли, Источники.Наименование as Источник, Реклама_ID, "
    "Диспетчер_ID, Счет_ID, Акт_ID, УПД_ID, ИспСчет_ID, ПутЛист, Пользователи.ФИО as Автор, Отдел_ID, Цвет, "
    "Создано, Заметки, Firm, ЦветФирмы, SentState, Состояние_ID, CloseOrder, ФирмаИсп_ID "
    "from Заказы, Клиенты, Заказчики, Исполнители, ИспКонтакты, ТС, Авто, Водители, Оплата, Источники, "
    "Пользователи, Фирмы "
    "where Клиенты.ID=Заказы.Клиент_ID and Заказчики.ID=Заказы.Заказчик_ID and "
    "Исполнители.ID=Заказы.Исполнитель_ID and ТС.ID=Заказы.ТипТС_ID and Авто.ID=Заказы.Автомобиль_ID and "
    "Водители.ID=Заказы.Водитель_ID and Оплата.Заказ_ID=Заказы.ID and Источники.ID=Заказы.Источник_ID and "
    "Пользователи.ID=Заказы.Creator_ID and Фирмы.ID=Заказы.Фирма_ID and ИспКонтакты.ID=ИспКонтакт_ID";

QString fileText()
{
    QString t = QString::fromUtf8(kServerText);
    for (const char* c : {"НачалоЗаказа", "ОкончаниеЗаказа", "Создано"}) {
        const QString col = QString::fromUtf8(c);
        // The comma and space on both sides limit the match to a whole item of the select list.
        // Each column needs its own pass because neighbours share a separator, which the
        // replacement puts back for the next pass.
        t.replace(", " + col + ", ", ", Format(" + col + ", \"dd.mm.yyyy  hh:nn\") as " + col + ", ");
    }
    return t;
}

// The order refers to ID 1 everywhere, so each joined table needs a row with that ID before the
// order can be listed. Without the money row nothing matches Оплата.Заказ_ID and the join drops
// the order.
int addOrder(db::Database& db, bool withMoneyRow)
{
    db.exec("insert into Клиенты (Организация) values ('ООО Ромашка')");
    db.exec("insert into Заказчики (Клиент_ID, ФИО) values (1, 'Петров')");
    Query o(db);
    o.add("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа, Исполнитель_ID,");
    o.add("Автомобиль_ID, Водитель_ID, Источник_ID, Creator_ID, Фирма_ID, ИспКонтакт_ID, Создано, OrderNum)");
    o.add("values (:К, 1, 1, :Н, :О, 1, 1, 1, 1, 1, 1, 1, :С, 7)");
    o.bind("К", 1)
        .bind("Н", QDateTime(QDate(2024, 3, 5), QTime(9, 7)))
        .bind("О", QDateTime(QDate(2024, 3, 5), QTime(18, 0)))
        .bind("С", QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    o.exec();
    // Read before the money row goes in, since that is a further insert on the same database.
    const int id = int(o.lastInsertId());
    if (withMoneyRow) {
        // The marker :С occurs twice but is bound once, so both sums become 1500050 kopecks, or
        // 15000.50.
        Query m(db, "insert into Оплата (Заказ_ID, Сумма, СуммаКлиенту) values (:З, :С, :С)");
        m.bind("З", id).bind("С", Money::fromKopecks(1500050)).exec();
    }
    return id;
}

}  // namespace

TEST(OrdersListQueryText, IsExactInBothDialects)
{
    EXPECT_EQ(BuildOrdersListQuery(true), QString::fromUtf8(kServerText));
    EXPECT_EQ(BuildOrdersListQuery(false), fileText());
    const QString server = BuildOrdersListQuery(true);
    // 7 is the length of "select ", so only the item list is left. The file text would not do for
    // counting: the comma inside each Format call would split three items and give 101 pieces
    // instead of 98.
    const QString select = server.mid(7, server.indexOf(" from ") - 7);
    EXPECT_EQ(select.split(", ").size(), 98);
    EXPECT_FALSE(server.contains('\n'));
    EXPECT_FALSE(server.endsWith(' '));

    // The builder with every group and nothing else gives the same text,
    // with nothing to bind.
    for (bool internetServer : {true, false}) {
        const BoundSql b = OrdersQuery(internetServer).columns(EveryOrdersColumnGroup()).render();
        EXPECT_EQ(b.text, internetServer ? QString::fromUtf8(kServerText) : fileText());
        EXPECT_TRUE(b.values.isEmpty());
    }
}

class OrdersListQueryRun : public DbTest {};
KV_INSTANTIATE_DB_TEST(OrdersListQueryRun);

TEST_P(OrdersListQueryRun, ListsAnOrderOnlyWithEveryJoinedRow)
{
    const int id = addOrder(db(), true);
    addOrder(db(), false);  // no money row: not listed
    Query q(db(), BuildOrdersListQuery(server()));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.integer("ID"), id);
    EXPECT_EQ(q.str("Организация"), "ООО Ромашка");
    EXPECT_EQ(q.str("Заказчик"), "Петров");
    EXPECT_EQ(q.money("СуммаКлиенту").kopecks(), 1500050);
    if (server()) {
        EXPECT_EQ(q.dateTime("НачалоЗаказа"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    } else {
        EXPECT_EQ(q.str("НачалоЗаказа"), "05.03.2024  09:07");
        EXPECT_EQ(q.str("Создано"), "01.03.2024  12:00");
    }
}

TEST_P(OrdersListQueryRun, ColumnGroupsCutOutByTextStillRun)
{
    addOrder(db(), true);
    struct Cut {
        const char* items;
        const char* table;
        const char* join;
    };
    // The items must go before the table. The fragment ", Источники" also occurs in the select
    // list, just before ".Наименование", so cutting the table first would damage the items.
    const Cut cuts[] = {
        {"Источники.Наименование as Источник, Реклама_ID, Диспетчер_ID, ", ", Источники",
         "and Источники.ID=Заказы.Источник_ID "},
        {"Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, ", ", Заказчики",
         "and Заказчики.ID=Заказы.Заказчик_ID "},
        {"Пользователи.ФИО as Автор, Отдел_ID, Цвет, ", ", Пользователи", "and Пользователи.ID=Заказы.Creator_ID "},
    };
    // Built once for all cuts, so the removals add up and the third run lacks all three groups.
    QString text = BuildOrdersListQuery(server());
    for (const Cut& c : cuts) {
        for (const char* part : {c.items, c.table, c.join}) {
            const QString p = QString::fromUtf8(part);
            // replace() does nothing when the fragment is absent, so without this check an uncut
            // query would run and pass.
            ASSERT_TRUE(text.contains(p)) << part;
            text.replace(p, QString());
        }
        // The base text ends inside its where clause with no trailing space, so a further
        // condition starts with " and".
        Query q(db(), text + " and Заказы.Клиент_ID > 0 order by Заказы.ID");
        q.open();
        EXPECT_EQ(q.recordCount(), 1);
    }
}

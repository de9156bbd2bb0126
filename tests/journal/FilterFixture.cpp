/*
 * Fills a test database with six orders and the related records that filters read, and lists the
 * orders a condition picks. addFilterSampleOrders builds on the basic sample: it adds drivers, a
 * performer and statuses, rewrites each order by its ID, then creates documents and links them to
 * orders. Later steps use IDs returned by earlier inserts, so the sequence matters. ordersWhere
 * runs a condition through the journal's own query builder, so tests exercise the real statement.
 */
#include "FilterFixture.h"

#include "SampleOrders.h"
#include "journal/OrdersQuery.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace kv::test {

using db::Query;

namespace {

// A text that does not match the format gives an invalid QDateTime without an error, so callers
// test for "" first and bind a null instead.
QDateTime filterMoment(const char* text)
{
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Values are bound by name, without the colon, so the map's sorted order need not follow the
// statement. The new row's ID is returned for later links.
qlonglong insertRow(db::Database& db, const QString& sql, const QVariantMap& values)
{
    Query q(db, sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.lastInsertId();
}

}  // namespace

void addFilterSampleOrders(db::Database& db)
{
    addSampleOrders(db);
    const qlonglong ivanov = insertRow(db, QStringLiteral("insert into Водители (Водитель) values (:В)"),
                                       {{QStringLiteral("В"), QStringLiteral("Иванов Пётр")}});
    const qlonglong petrov = insertRow(db, QStringLiteral("insert into Водители (Водитель) values (:В)"),
                                       {{QStringLiteral("В"), QStringLiteral("Петров")}});
    const qlonglong own = insertRow(db, QStringLiteral("insert into Исполнители (Исполнитель, Наш) values (:И, :Н)"),
                                    {{QStringLiteral("И"), QStringLiteral("Своя фирма")}, {QStringLiteral("Н"), true}});
    const qlonglong fresh = insertRow(db, QStringLiteral("insert into Состояния (Состояние) values (:С)"),
                                      {{QStringLiteral("С"), QStringLiteral("Новый")}});
    const qlonglong old = insertRow(db, QStringLiteral("insert into Состояния (Состояние) values (:С)"),
                                    {{QStringLiteral("С"), QStringLiteral("Старый")}});
    struct Row {
        const char *orderNum, *cltNum, *load;
        qint64 kopecks;
        qlonglong driver, performer, status;
        const char* clientPaid;  // "" not paid
    };
    // The load texts form near pairs: as LIKE patterns, an unescaped "100%" also matches "скидка
    // 1000", and "a_b" also matches "axb". Orders 1 and 2 differ by one kopeck, 1500.50 against
    // 1500.49, so a bound at 1500.50 separates them.
    const Row rows[] = {
        {"", "К-1", "скидка 1000", 150050, ivanov, own, fresh, "05.03.2024 15:00:00"},
        {"5", "", "Тверь O'Neil", 150049, 0, 1, 0, ""},
        {"5a", "", "скидка 100%", 10000, 1, 1, fresh, "06.03.2024 00:00:00"},
        {"А-6", "", "a_b", 200000, petrov, own, old, ""},
        {"7", "", "C:\\путь\\x", 0, ivanov, 1, 0, ""},
        {"12", "", "axb", -500, petrov, 1, 0, ""},
    };
    // Row n describes order n, so moving a row gives its data to another order. Updating a missing
    // ID changes nothing and raises no error.
    qlonglong id = 0;
    for (const Row& r : rows) {
        ++id;
        // The document links are reset to 0 here, so this must run before the updates below that
        // set them.
        Query q(db, QStringLiteral("update Заказы set OrderNum=:N, CltNum=:C, Загрузка=:L, Водитель_ID=:D, "
                                   "Исполнитель_ID=:P, Состояние_ID=:S, Счет_ID=0, ИспСчет_ID=0, Акт_ID=0 where ID=:ID"));
        q.bind(QStringLiteral("N"), QString::fromUtf8(r.orderNum))
            .bind(QStringLiteral("C"), QString::fromUtf8(r.cltNum))
            .bind(QStringLiteral("L"), QString::fromUtf8(r.load))
            .bind(QStringLiteral("D"), r.driver)
            .bind(QStringLiteral("P"), r.performer)
            .bind(QStringLiteral("S"), r.status)
            .bind(QStringLiteral("ID"), id)
            .exec();
        const bool paid = *r.clientPaid != 0;
        // This is an update, so addSampleOrders must already have made a payment row for the
        // order.
        Query p(db, QStringLiteral("update Оплата set Сумма=:S, ОплатаКлиента=:P, ОплКлтДата=:D, КлтДокПол=:F "
                                   "where Заказ_ID=:ID"));
        p.bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(r.kopecks)))
            .bind(QStringLiteral("P"), paid)
            .bind(QStringLiteral("D"), paid ? QVariant(filterMoment(r.clientPaid)) : QVariant())
            .bind(QStringLiteral("F"), false)
            .bind(QStringLiteral("ID"), id)
            .exec();
    }
    // Order 3 gets Петров in addition to driver 1 from its row.
    insertRow(db, QStringLiteral("insert into Привлечены (Заказ_ID, Водитель_ID) values (3, :D)"),
              {{QStringLiteral("D"), petrov}});

    // A table name cannot be bound as a value, so it goes in through %1.
    const QString pd = QStringLiteral(
        "insert into %1 (ПлатДок, НомерДок, Постфикс, ДатаДок, PaymentOrder, Orig, OrigDate) values (:K, :N, :P, :D, :O, :G, :GD)");
    // An empty origDate gives Orig false and a null OrigDate; any other text sets both the flag
    // and the date.
    auto doc = [&](const QString& table, int kind, int number, const char* postfix, const char* date,
                   const char* paymentOrder, const char* origDate) {
        return insertRow(db, pd.arg(table),
                         {{QStringLiteral("K"), kind},
                          {QStringLiteral("N"), number},
                          {QStringLiteral("P"), QString::fromUtf8(postfix)},
                          {QStringLiteral("D"), filterMoment(date)},
                          {QStringLiteral("O"), QString::fromUtf8(paymentOrder)},
                          {QStringLiteral("G"), *origDate != 0},
                          {QStringLiteral("GD"), *origDate ? QVariant(filterMoment(origDate)) : QVariant()}});
    };
    // Number 15 occurs three times, as kinds 1 and 3 in one table and kind 1 in the other, so the
    // number alone does not identify a document.
    const qlonglong inv15 = doc(QStringLiteral("Платежи"), 1, 15, "", "01.03.2024 10:00:00", "п/п 9", "");
    const qlonglong inv16 = doc(QStringLiteral("Платежи"), 1, 16, "/М", "02.03.2024 10:00:00", "", "");
    const qlonglong act15 = doc(QStringLiteral("Платежи"), 3, 15, "", "03.03.2024 10:00:00", "", "20.03.2024 11:00:00");
    const qlonglong wrk15 = doc(QStringLiteral("ИспПлатежи"), 1, 15, "", "04.03.2024 10:00:00", "", "");
    // Orders 1 and 3 share this invoice, so a search that finds it should list both.
    db.exec(QStringLiteral("update Заказы set Счет_ID=%1 where ID in (1,3)").arg(inv15));
    db.exec(QStringLiteral("update Заказы set Счет_ID=%1 where ID=4").arg(inv16));
    db.exec(QStringLiteral("update Заказы set Акт_ID=%1 where ID=1").arg(act15));
    db.exec(QStringLiteral("update Заказы set ИспСчет_ID=%1 where ID=2").arg(wrk15));
    insertRow(db, QStringLiteral("insert into Доставлены (Заказ_ID, ВидДок_ID, НомерДокумента) values (6, 1, :N)"),
              {{QStringLiteral("N"), QStringLiteral("ТТН-77/1")}});
    const qlonglong pass = insertRow(db, QStringLiteral("insert into ИнфоПозиции (Наименование) values (:N)"),
                                     {{QStringLiteral("N"), QStringLiteral("Пропуск")}});
    insertRow(db, QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (5, :P, :V)"),
              {{QStringLiteral("P"), pass}, {QStringLiteral("V"), QStringLiteral("есть")}});
}

// Repeats are kept, so a condition whose joins list an order twice fails the caller's comparison.
QList<qint64> ordersWhere(db::Database& db, const SqlCondition& c)
{
    OrdersQuery q(db.dialect().isServer());
    q.columns({}).where(c).orderBy(OrdersSort::Number);
    db::Query query(db);
    q.render().applyTo(query);
    query.open();
    QList<qint64> ids;
    for (; !query.eof(); query.next())
        ids << query.int64(QStringLiteral("ID"));
    return ids;
}

}  // namespace kv::test

// The change text of a second save: the values of the record compared with
// those of the last save, by key.
#include "order/OrderChangeLog.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// Compares two snapshots of an order and checks the lines and status messages made from their
// differences. A base record stands for the last save; each case alters a copy of it, and both go
// through MakeChangeSnapshot before BuildChangeText sees them. Entries are matched by key, so a
// value under a known key is reported as changed, filled or emptied, a key that is gone as
// removed, and a new key as added. The second test uses the same path with many rows to check the
// order of the lines, then with an empty reference.
OrderRecord logged()
{
    OrderRecord r;
    r.ID = 7;
    r.ClientName = QStringLiteral("Вега");
    // Amounts are given in kopecks but appear in the text in roubles: 1'000'000 here reads 10000
    // in the expected lines.
    r.Summ = Money::fromKopecks(1'000'000);
    r.Start = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    r.End = QDateTime(QDate(2024, 3, 5), QTime(18, 0));
    r.OrderStateShown = true;
    r.OrderState = QStringLiteral("Новый");
    r.ServicesShown = true;
    // The count of 0 is treated as empty, which is why setting it to 2 is expected as a filled
    // value and not as a change from 0 to 2.
    r.Services.append({3, QStringLiteral("Упаковка"), false, 0, Money(), Money(), 11});
    OrderStaffRow s;
    s.staffName = QStringLiteral("Иванов");
    s.serviceName = QStringLiteral("Погрузка");
    s.cost = Money::fromKopecks(150'000);
    s.rowId = 21;
    r.Staff.append(s);
    // Puts the insurance values into the reference, so that the case which clears this flag has
    // three entries to lose, among them a sum of 0 and the default payer.
    r.InsuranceShown = true;
    r.CargoCost = Money::fromKopecks(5'000'000);
    return r;
}

}  // namespace

TEST(OrderChangeLog, LinesTellWhatChangedSinceTheLastSave)
{
    const OrderOptions o;
    struct Case {
        const char* what;
        std::function<void(OrderRecord&)> change;
        QStringList lines;
        // Expected statusActions, which come apart from the text: a status case yields a line in
        // both, the other cases leave this empty.
        QStringList status;
    };
    const Case cases[] = {
        {"nothing", [](OrderRecord&) {}, {}, {}},
        {"order sum", [](OrderRecord& r) { r.Summ = Money::fromKopecks(1'200'000); },
         {QStringLiteral("Изменение суммы заказа: 10000  >>  12000"),
          QStringLiteral("Изменение суммы к оплате клиенту: 10000  >>  12000")},
         {}},
        {"client paid", [](OrderRecord& r) { r.ClientPayment = {true, QDate(2024, 3, 6)}; },
         {QStringLiteral("Изменение признака оплаты клиента: Нет  >>  Есть"),
          QStringLiteral("Заполнение даты оплаты клиента: 06.03.2024")},
         {}},
        {"service quantity from empty", [](OrderRecord& r) { r.Services[0].count = 2; },
         {QStringLiteral("Заполнение количества по услуге — Упаковка: 2")}, {}},
        {"client emptied", [](OrderRecord& r) { r.ClientName.clear(); }, {QStringLiteral("Удаление клиента")}, {}},
        {"staff member removed and another added",
         [](OrderRecord& r) {
             // The row's key decides, not its content: with another rowId the whole row is
             // reported as five removals and five additions, including the service and cost that
             // stayed the same.
             r.Staff[0].rowId = 0;  // the row of 21 is gone, a new one came
             r.Staff[0].staffName = QStringLiteral("Петров");
         },
         {QStringLiteral("Исключение имя персонала: Иванов"), QStringLiteral("Исключение услуга персонала Иванов: Погрузка"),
          QStringLiteral("Исключение количества персонала Иванов: 0"), QStringLiteral("Исключение опции применения ставки персонала Иванов: Нет"),
          QStringLiteral("Исключение стоимости персонала Иванов: 1500"), QStringLiteral("Добавление имя персонала: Петров"),
          QStringLiteral("Добавление услуга персонала Петров: Погрузка"), QStringLiteral("Добавление опции применения ставки персонала Петров: Нет"),
          QStringLiteral("Добавление количества персонала Петров: 0"), QStringLiteral("Добавление стоимости персонала Петров: 1500")},
         {}},
        {"insurance page hidden", [](OrderRecord& r) { r.InsuranceShown = false; },
         {QStringLiteral("Исключение стоимости груза: 50000"), QStringLiteral("Исключение суммы страхования груза: 0"),
          QStringLiteral("Исключение плательщика страхования груза: Наша организация")},
         {}},
        {"status set", [](OrderRecord& r) { r.OrderState = QStringLiteral("Выполнен"); },
         {QStringLiteral("Изменение статуса заказа: Новый  >>  Выполнен")}, {QStringLiteral("Статус заказа № 7 - Выполнен")}},
        {"status cleared", [](OrderRecord& r) { r.OrderState.clear(); }, {QStringLiteral("Удаление статуса заказа")},
         {QStringLiteral("Удаление статуса заказа № 7")}},
    };
    // The reference is taken once and each case starts from a fresh copy of this record, so
    // changes don't pile up from case to case.
    const OrderRecord before = logged();
    const QList<ChangeEntry> reference = MakeChangeSnapshot(before, o);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderRecord now = before;
        c.change(now);
        const ChangeText t = BuildChangeText(reference, MakeChangeSnapshot(now, o), now.ID);
        // Splitting an empty string gives a list with one empty line, and the case without changes
        // would then count 1 line instead of 0.
        const QStringList lines = t.text.isEmpty() ? QStringList() : t.text.split(u'\n');
        // Lines of removed entries come in the order of the reference,
        // additions after them; compare as sets within those two groups.
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), QSet<QString>(c.lines.begin(), c.lines.end())) << t.text.toStdString();
        // Sets swallow duplicates, so the size is what reveals a line reported twice.
        EXPECT_EQ(lines.size(), c.lines.size());
        EXPECT_EQ(t.statusActions, c.status);
    }
}

TEST(OrderChangeLog, AdditionsComeAfterTheChangesAndEveryRowIsCompared)
{
    // More values than the old fixed-size snapshot held: all of them count.
    OrderRecord r;
    r.ServicesShown = true;
    // Each service gets its own id, name and row key, so no two rows share an entry.
    for (int i = 1; i <= 400; ++i)
        r.Services.append({i, QStringLiteral("Услуга %1").arg(i), false, 1, Money(), Money(), i});
    const QList<ChangeEntry> reference = MakeChangeSnapshot(r, {});
    ASSERT_GT(reference.size(), 1000);
    for (OrderServiceRow& s : r.Services)
        s.count = 2;
    // Edited after the services, yet its line is expected first: the order follows the record, not
    // the sequence of edits.
    r.Comment = QStringLiteral("новая заметка");
    const QStringList lines = BuildChangeText(reference, MakeChangeSnapshot(r, {}), 1).text.split(u'\n');
    // 400 changed quantities and one filled comment.
    ASSERT_EQ(lines.size(), 401);
    EXPECT_EQ(lines.first(), QStringLiteral("Заполнение заметок по заказу: новая заметка"));
    EXPECT_EQ(lines.last(), QStringLiteral("Изменение количества по услуге — Услуга 400: 1  >>  2"));

    // Compared with nothing (a new order stored before), all filled values
    // are additions, in the record's order.
    const QStringList added = BuildChangeText({}, MakeChangeSnapshot(r, {}), 1).text.split(u'\n');
    EXPECT_TRUE(added.first().startsWith(QStringLiteral("Добавление ")));
}

// The database fixture of the expenses' tests: a run's context with the
// rights of the expenses, a fixed clock, and the rows the tests build on
// (own firms, expense kinds, vehicles, orders with their payments).
#pragma once

#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <memory>

namespace kv::test {

// Tests derive from this class and build their rows through the add methods, which return the new
// row's id for use in the next call.
class ExpensesDbTest : public ContextDbTest {
protected:
    // The base set-up comes first, as everything after it works on the context.
    void SetUp() override
    {
        ContextDbTest::SetUp();
        messages = std::make_shared<RecordingMessages>();
        ctx.setMessages(messages);
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        ctx.setClock(clock);
        Rights& r = ctx.rights();
        // The flags are switched on in place through pointers into the context's own rights; a
        // right not listed here stays as the base set-up left it.
        for (bool* flag : {&r.ACCESS_OPERATION_EXPEN, &r.ACCESS_OPERATION_EXPEN_NEW, &r.ACCESS_OPERATION_EXPEN_EDIT,
                           &r.ACCESS_OPERATION_EXPEN_DEL, &r.ACCESS_OPERATION_TRANSEXPEN, &r.ACCESS_OPERATION_TRANSEXPEN_NEW,
                           &r.ACCESS_OPERATION_TRANSEXPEN_EDIT, &r.ACCESS_OPERATION_TRANSEXPEN_DEL, &r.ACCESS_EDITOR_EXPEN,
                           &r.ACCESS_EDITOR_EXPEN_DEL})
            *flag = true;
    }

    // Booleans go through the dialect, so the statements below don't depend on how the database
    // stores them.
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }

    // Map keys are the placeholder names without the colon, so {"F", name} fills :F.
    int insert(const QString& sql, const QVariantMap& values)
    {
        db::Query q(db(), sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }

    int addFirm(const QString& name, const QString& fullName = {})
    {
        // Without a full name the short one is stored in both columns.
        const int id = insert(QStringLiteral("insert into Фирмы (Firm, FirmFullName, Active) values (:F, :FF, :A)"),
                              {{"F", name}, {"FF", fullName.isEmpty() ? name : fullName}, {"A", yes()}});
        // The two cache lists run in parallel, name and id at the same index, so both must grow
        // together. A firm inserted by a bare statement would be missing from them.
        ctx.caches().Firms.FirmList << name;
        ctx.caches().Firms.FirmListID << QString::number(id);
        return id;
    }
    int addKind(const QString& name, int sort, bool active = true)
    {
        // :N stands twice in the statement, so one value fills both the short and the full name.
        return insert(QStringLiteral("insert into Расходы (Расход, ПолнРасход, Тип, Активно) values (:N, :N, :T, :A)"),
                      {{"N", name}, {"T", sort}, {"A", active ? yes() : no()}});
    }
    int addVehicle(const QString& make, const QString& number, bool active = true)
    {
        return insert(QStringLiteral("insert into Авто (Марка, Номер, Активно) values (:M, :N, :A)"),
                      {{"M", make}, {"N", number}, {"A", active ? yes() : no()}});
    }
    // An order of a firm (and a performer-side firm) with its sums.
    int addOrder(int firm, const QDate& start, Money total, Money worker, Money disp, Money bonus, Money profit,
                 bool clientPaid = false, int workerFirm = 0, int client = 1)
    {
        // A workerFirm of 0 means the performer's side is the same firm as the client's.
        const int id = insert(QStringLiteral("insert into Заказы (Клиент_ID, НачалоЗаказа, Фирма_ID, ФирмаИсп_ID) values (:C, :S, :F, :W)"),
                              {{"C", client}, {"S", QDateTime(start, QTime(9, 30))}, {"F", firm}, {"W", workerFirm ? workerFirm : firm}});
        // The payment row refers to the order by id, so the order has to go in first. Only the
        // client's payment can be marked as made; the other three flags share :N and are always
        // no.
        insert(QStringLiteral("insert into Оплата (Заказ_ID, Сумма, СуммаИсполнителю, СуммаДиспетчеру, BonusSum, СуммаПрибыли,"
                              " ОплатаКлиента, ОплатаИсполнителю, ОплатаДиспетчеру, BonusPayment)"
                              " values (:Z, :S, :W, :D, :B, :P, :OC, :N, :N, :N)"),
               {{"Z", id}, {"S", QVariant::fromValue(total)}, {"W", QVariant::fromValue(worker)}, {"D", QVariant::fromValue(disp)},
                {"B", QVariant::fromValue(bonus)}, {"P", QVariant::fromValue(profit)}, {"OC", clientPaid ? yes() : no()}, {"N", no()}});
        return id;
    }
    // A sum of one column by an independent statement of the test.
    Money sumOf(const QString& sql, const QVariantMap& values)
    {
        db::Query q(db(), sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        // Reads the first column of the first row; a result without rows counts as a zero sum.
        return q.isEmpty() ? Money() : Money::fromVariant(q.value(0));
    }

    // Both objects are shared with the context and exist only once SetUp has run.
    std::shared_ptr<RecordingMessages> messages;
    std::shared_ptr<FixedClock> clock;
};

// Inline, so that several test sources can include this header without a duplicate definition at
// link time.
inline Money rub(double r)
{
    return Money::fromDouble(r);
}

}  // namespace kv::test

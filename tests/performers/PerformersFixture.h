// The database fixture of the performers' tests: a run's context with every
// right of the performer windows, recorded messages, and the rows the tests
// build on (categories, performers, vehicles, drivers, tags).
#pragma once

#include "platform/db/Query.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <memory>

namespace kv::test {

// Setup and row builders for one test. The add helpers insert with plain SQL, past the checks,
// name cleaning and log of the performer store, so a test can build states a save would refuse,
// such as a performer in a missing category. Each add helper returns the new row's key, which
// feeds the next one: category, performer, vehicle, driver.
class PerformersDbTest : public ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        // A new recorder for each test, so the shown texts and scripted answers of one test do not
        // reach the next.
        messages = std::make_shared<RecordingMessages>();
        ctx.setMessages(messages);
        Rights& r = ctx.rights();
        // ACCESS_VERIFIED_EDIT is not in this list; a test whose outcome depends on it has to set
        // it itself.
        for (bool* flag : {&r.ACCESS_EDITOR_WRK, &r.ACCESS_EDITOR_WRK_EDIT, &r.ACCESS_EDITOR_WRK_DEL,
                           &r.ACCESS_EDITOR_WRK_XLS, &r.ACCESS_EDITOR_TRP, &r.ACCESS_EDITOR_TRP_DEL,
                           &r.ACCESS_EDITOR_CLT_EDIT, &r.ACCESS_CONTROL_FIRM, &r.ACCESS_EDITOR_DRV_EDIT})
            *flag = true;
    }

    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }

    int addCategory(const QString& name, bool isDefault = false)
    {
        db::Query q(db(), QStringLiteral("insert into Категории (Наименование, Умолчание) values (:Н, :У)"));
        q.bind("Н", name).bind("У", db().dialect().GetBool(isDefault)).exec();
        return int(q.lastInsertId());
    }
    // A performer straight into the table; block: null (never listed),
    // false or true.
    int addPerformer(const QString& name, int category, const QString& phone = {}, const QString& innKpp = {},
                     int payType = 1, const QVariant& block = {}, bool active = true)
    {
        db::Query q(db());
        q.add(QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID, ИспТел, ИспИННКПП, PayType, Block, Активно)"));
        q.add(QStringLiteral("values (:Н, :К, :Т, :И, :P, :B, :A)"));
        // payType is the value of the column, not the position in the card's list: the default 1
        // is what a card saves for position 0.
        q.bind("Н", name).bind("К", category).bind("Т", phone).bind("И", innKpp).bind("P", payType);
        // An invalid QVariant is bound as it is to give null; converting it with toBool() would
        // turn "never listed" into false.
        q.bind("B", block.isValid() ? db().dialect().GetBool(block.toBool()) : QVariant());
        q.bind("A", db().dialect().GetBool(active));
        q.exec();
        return int(q.lastInsertId());
    }
    int addVehicle(int performer, const QString& make, const QString& number, bool active = true, int type = 0)
    {
        db::Query q(db(), QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:И, :М, :Н, :Т, :А)"));
        q.bind("И", performer).bind("М", make).bind("Н", number).bind("Т", type).bind("А", db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    int addDriver(int vehicle, const QString& name, const QString& phone = {}, const QString& passport = {})
    {
        // The driver goes in as active even when the vehicle is not, which the deletion test
        // relies on.
        db::Query q(db(), QStringLiteral("insert into Водители (Водитель, Авто_ID, Телефон, Паспорт, Активно) values (:В, :А, :Т, :П, :Да)"));
        q.bind("В", name).bind("А", vehicle).bind("Т", phone).bind("П", passport).bind("Да", yes()).exec();
        return int(q.lastInsertId());
    }
    int addTag(const QString& name)
    {
        db::Query q(db(), QStringLiteral("insert into Метки (Тип, Метка) values (1, :М)"));
        q.bind("М", name).exec();
        return int(q.lastInsertId());
    }
    void tag(int performer, int tagId)
    {
        db::Query q(db(), QStringLiteral("insert into Отметки (Контр, Контр_ID, Метка_ID) values (1, :К, :М)"));
        q.bind("К", performer).bind("М", tagId).exec();
    }
    int scalar(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        // A result without rows reads as 0, the same as a stored 0.
        return q.isEmpty() ? 0 : q.value(0).toInt();
    }
    bool active(const QString& table, int id) { return db().dialect().GetBoolValue(cell(table, QStringLiteral("Активно"), id)); }

    // Shared with ctx: a test sets the answers before the call and reads what was shown after it.
    std::shared_ptr<RecordingMessages> messages;
};

}  // namespace kv::test

// The database fixture of the fleet's tests: a run's context with every right
// of the fleet's windows, recorded messages, and the rows the tests build on
// (vehicle types, performers, vehicles, trailers, drivers).
#pragma once

#include "platform/db/Query.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <memory>

namespace kv::test {

// Texts that would change a statement if they were pasted into it.
inline const QStringList kInjections = {
    QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("a_b"),
    QStringLiteral("x' or '1'='1"), QStringLiteral("'; delete from Водители; --"),
};

// A test chains the add helpers through the ids they return: addType gives the type for
// addVehicle, whose id goes on to addTrailer, addDriver or bindFurther. Where a test names no
// vehicle or performer, the link column is filled with -1, not null.
class FleetDbTest : public ContextDbTest {
protected:
    void SetUp() override
    {
        // The base prepares the context first; the message recorder and the rights are then laid
        // over it. The recorder is shared with the context, so a test can read what the code under
        // test has told the user.
        ContextDbTest::SetUp();
        messages = std::make_shared<RecordingMessages>();
        ctx.setMessages(messages);
        // A reference, so that the loop's pointers lead to the context's own flags; a copy of the
        // rights would leave the context unchanged.
        Rights& r = ctx.rights();
        for (bool* flag : {&r.ACCESS_EDITOR_DRV, &r.ACCESS_EDITOR_DRV_EDIT, &r.ACCESS_EDITOR_DRV_DEL, &r.ACCESS_EDITOR_DRV_XLS,
                           &r.ACCESS_EDITOR_TRP, &r.ACCESS_EDITOR_TRP_EDIT, &r.ACCESS_EDITOR_TRP_DEL, &r.ACCESS_EDITOR_TRP_XLS,
                           &r.ACCESS_EDITOR_TLR, &r.ACCESS_EDITOR_TLR_EDIT, &r.ACCESS_EDITOR_TLR_DEL, &r.ACCESS_BUSY,
                           &r.ACCESS_WORKER_CHECK})
            *flag = true;
    }

    // The dialect decides how a boolean is stored, so a cell is compared with these values and not
    // with a plain true or false.
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }

    int addType(const QString& name, bool active = true)
    {
        db::Query q(db(), QStringLiteral("insert into ТС (Наименование, Активно) values (:Н, :А)"));
        q.bind("Н", name).bind("А", db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    int addPerformer(const QString& name, bool active = true)
    {
        db::Query q(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:Н, :А)"));
        q.bind("Н", name).bind("А", db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    int addVehicle(const QString& make, const QString& number, bool active = true, int type = 0, int performer = -1)
    {
        db::Query q(db(), QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:И, :М, :Н, :Т, :А)"));
        q.bind("И", performer).bind("М", make).bind("Н", number).bind("Т", type).bind("А", db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    // The vehicle comes before the active flag here, while addVehicle takes its flag third: a lone
    // false passed third would become vehicle 0.
    int addTrailer(const QString& make, const QString& number, int vehicle = -1, bool active = true)
    {
        db::Query q(db(), QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер, Auto_ID, Активно) values (:М, :Н, :А, :Ак)"));
        q.bind("М", make).bind("Н", number).bind("А", vehicle).bind("Ак", db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    // block: null (never set), false or true.
    int addDriver(const QString& name, int vehicle = -1, const QString& phone = {}, const QVariant& block = {}, bool active = true)
    {
        db::Query q(db(), QStringLiteral("insert into Водители (Водитель, Авто_ID, Телефон, Block, Активно) values (:В, :А, :Т, :Б, :Ак)"));
        q.bind("В", name).bind("А", vehicle).bind("Т", phone);
        // A default-constructed QVariant is bound as null, while QVariant(false) is valid and
        // becomes the dialect's false.
        q.bind("Б", block.isValid() ? db().dialect().GetBool(block.toBool()) : QVariant());
        q.bind("Ак", db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    // Adds a link row of its own and leaves the driver's Авто_ID as it was.
    void bindFurther(int vehicle, int driver)
    {
        db::Query(db(), QStringLiteral("insert into Привязки (Auto_ID, Driver_ID) values (:А, :В)")).bind("А", vehicle).bind("В", driver).exec();
    }
    // An empty result also gives 0, so a test that must tell "no row" from zero has to count rows.
    int scalar(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        return q.isEmpty() ? 0 : q.value(0).toInt();
    }
    bool active(const QString& table, int id) { return db().dialect().GetBoolValue(cell(table, QStringLiteral("Активно"), id)); }

    std::shared_ptr<RecordingMessages> messages;
};

}  // namespace kv::test

// A database test with a run's context on the test database (either
// backend): a signed-in user, the rights as the test sets them, the notices
// of stored changes recorded.
#pragma once

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "support/TestDatabase.h"

#include <QObject>
#include <QStringList>

namespace kv::test {

class ContextDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.session().UserID = 1;
        QObject::connect(&ctx.notices(), &ChangeNotifier::changed, [this](const Change& c) { notices << c; });
    }
    void TearDown() override
    {
        ctx.db().close();
        DbTest::TearDown();
    }

    // The actions of the audit log, oldest first.
    QStringList logActions()
    {
        db::Query q(db(), QStringLiteral("select Действие from Протокол order by ID"));
        QStringList actions;
        for (q.open(); !q.eof(); q.next())
            actions << q.str(QStringLiteral("Действие"));
        return actions;
    }
    // The value of one column of one row (by ID) of a table.
    QVariant cell(const QString& table, const QString& column, int id)
    {
        db::Query q(db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(column, table));
        q.bind(QStringLiteral("ID"), id).open();
        return q.isEmpty() ? QVariant() : q.value(column);
    }

    AppContext ctx;
    QList<Change> notices;
};

}  // namespace kv::test

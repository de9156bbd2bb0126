/*
 * Writes two entries through SaveToLog and reads the table back in ID order, to check the user,
 * time, text and length of what was stored.
 */
#include "platform/db/Query.h"
#include "shell/AuditLog.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class AuditLog : public DbTest {};
KV_INSTANTIATE_DB_TEST(AuditLog);

TEST_P(AuditLog, WritesActionUserTimeAndDescription)
{
    Session s;
    s.UserID = 7;
    // 300 letters of two UTF-8 bytes each: the expected cut to 255 counts characters, not bytes.
    const QString action = QString(300, QChar(u'Ж'));
    const QString description = QString(1000, QChar(u'д'));
    // The slack on both sides lets a time stored in whole seconds pass.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    SaveToLog(db(), s, action, description);
    SaveToLog(db(), s, "Создание заказа № 15");

    Query q(db(), "select * from Протокол order by ID");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.str("Действие"), action.left(255));
    EXPECT_EQ(q.integer("User_ID"), 7);
    EXPECT_EQ(q.str("Описание"), description);
    const QDateTime at = q.dateTime("ДатаВремя");
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTime().addSecs(2));
    q.next();
    EXPECT_EQ(q.str("Действие"), "Создание заказа № 15");
    EXPECT_EQ(q.str("Описание"), "");
}

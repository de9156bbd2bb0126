// The tool that makes a database full of sample orders.
#include "OrdersGenerator.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace kv;

// A new file in folders that are not there yet: they are made with it.
TEST(SampleOrdersTool, MakesTheFoldersOfANewFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("новая/папка/DataBASE.KV");
    QString said;
    QTextStream err(&said);
    ASSERT_EQ(gen::RunSampleOrders({"--file", file, "--orders", "30"}, err), 0) << said.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    {
        db::Database db;
        db::ConnectionParams p;
        p.filePath = file;
        db.open(p);
        db::Query q(db, "select count(*) as N from Заказы");
        q.open();
        EXPECT_EQ(q.integer("N"), 30);
        db.close();
    }
    // A file that is there is left alone.
    said.clear();
    EXPECT_EQ(gen::RunSampleOrders({"--file", file, "--orders", "30"}, err), 1);
    EXPECT_TRUE(said.contains("Файл уже существует")) << said.toStdString();
    EXPECT_EQ(gen::RunSampleOrders({}, err), 2);
}

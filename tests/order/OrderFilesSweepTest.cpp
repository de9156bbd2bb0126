// The sweep of the orders' folders: what no row of Файлы names goes (a file
// a save cut short left, a copy left half-made, the files of an order deleted
// for good); what rows name stays, under their own names and names of their
// own; a save under way is waited for.
#include "OrderTestSupport.h"

#include "support/Contender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kv;
using kv::test::OrderDbTest;

class OrderFilesSweep : public OrderDbTest {
public:
    QString source(const QString& name, const QByteArray& content)
    {
        const QString path = m_sources.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    void put(const QString& relative, const QByteArray& content)
    {
        const QString path = fileRoot + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList lying(int id) const
    {
        return QDir(fileRoot + QString::number(id)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_sources;
};
KV_INSTANTIATE_DB_TEST(OrderFilesSweep);

TEST_P(OrderFilesSweep, WhatNoRowNamesGoes)
{
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("акт.pdf"), source(QStringLiteral("акт.pdf"), "акт 1")}};
    stored(r);
    // Replaced by a file of the same name: it lies under a name of its own.
    r.Files = {{QStringLiteral("акт.pdf"), source(QStringLiteral("акт.pdf"), "акт 2")}};
    stored(r);
    ASSERT_EQ(r.Files.size(), 1);
    const QString storedAs = r.Files[0].storedName;
    ASSERT_NE(storedAs, QStringLiteral("акт.pdf"));
    // What kills left: the old file (its row is gone), a copy half-made, a
    // file put by a save that was not committed, an order deleted for good.
    put(QString::number(r.ID) + QStringLiteral("/акт.pdf"), "акт 1");
    put(QString::number(r.ID) + QStringLiteral("/.0123456789abcdef.part"), QByteArray(2000, 'x'));
    put(QString::number(r.ID) + QStringLiteral("/счет~1a2b3c4d.pdf"), "не сохранен");
    put(QStringLiteral("987654/старый.pdf"), "удаленный заказ");
    put(QStringLiteral("Прочее/заметки.txt"), "не папка заказа");

    const SweepResult swept = SweepOrderFiles(ctx.db(), *files);
    EXPECT_TRUE(swept.problems.isEmpty()) << swept.problems.join(u',').toStdString();
    EXPECT_EQ(swept.removed, 4);
    EXPECT_EQ(swept.bytes, QByteArray("акт 1").size() + 2000 + QByteArray("не сохранен").size() + QByteArray("удаленный заказ").size());
    EXPECT_EQ(lying(r.ID), QStringList{storedAs});
    EXPECT_FALSE(QFileInfo::exists(fileRoot + QStringLiteral("987654")));
    EXPECT_TRUE(QFileInfo::exists(fileRoot + QStringLiteral("Прочее/заметки.txt")));
    QString error;
    QFile kept(OrderFileWorkingCopy(ctx.db(), *files, {}, r.ID, r.Files[0], &error));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_EQ(kept.readAll(), "акт 2");

    // Nothing more to do: nothing goes.
    EXPECT_EQ(SweepOrderFiles(ctx.db(), *files).removed, 0);
}

// A sweep that comes while a new order's save has put its file and not yet
// committed its rows waits for the save, and the file stays.
TEST_P(OrderFilesSweep, ASaveUnderWayIsWaitedFor)
{
    auto observer = tdb().openSecond();
    std::unique_ptr<test::Contender> sweep;
    SweepResult swept;
    bool blocked = false;
    OrderRecord r = sample(1);
    r.Files = {{QStringLiteral("акт.pdf"), source(QStringLiteral("акт.pdf"), "акт")}};
    ctx.db().setStatementHook([&](const QString& sql) {
        if (sweep || !sql.startsWith(QStringLiteral("insert into Файлы")))
            return;
        sweep = std::make_unique<test::Contender>(tdb(), [&](db::Database& db) {
            DiskOrderFileStore store(fileRoot);
            swept = SweepOrderFiles(db, store);
        });
        blocked = sweep->waitUntilBlocked(*observer);
    });
    stored(r);
    ctx.db().setStatementHook({});
    ASSERT_TRUE(sweep);
    ASSERT_NO_THROW(sweep->finish());
    EXPECT_TRUE(blocked);
    EXPECT_EQ(swept.removed, 0);
    EXPECT_EQ(lying(r.ID), QStringList{QStringLiteral("акт.pdf")});
}

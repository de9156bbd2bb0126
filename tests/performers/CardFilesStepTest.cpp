// A card's file and its row change as one step: wherever a kill would stop a
// save or a rename (before any of its statements), what is committed names
// whole files only; two workstations attaching one name at once store one
// file; what saves cut short left is removed by the sweep, which waits for a
// save under way.
#include "PerformersFixture.h"

#include "performers/CounterpartyFiles.h"
#include "support/Contender.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace kv;
using kv::db::Query;

namespace {

QByteArray cardFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void grantFiles(Rights& r)
{
    r.ACCESS_EDITOR_WRK_EDIT = true;
    r.ACCESS_EDITOR_CLT_EDIT = true;
}

}  // namespace

class CardFilesStep : public test::PerformersDbTest {
protected:
    void SetUp() override
    {
        PerformersDbTest::SetUp();
        ctx.env().CardDir = store.path();
        ctx.env().AppDataDir = work.path();
        sources.write("Паспорт.pdf", "паспорт");
        sources.write("Договор.docx", "договор");
    }
    QString folder() const { return store.path() + "WRK_5/"; }
    // What a kill now would leave, read through another connection: each
    // committed row of the card names a file that lies in its folder with
    // the content of the file that the row's name stands for.
    QStringList faultsNow(const QHash<QString, QByteArray>& contents)
    {
        QStringList faults;
        Query q(db(), QStringLiteral("select Файл, ИмяФайла from Документы where Тип=2 and Контрагент_ID=5 order by ID"));
        for (q.open(); !q.eof(); q.next()) {
            const QString name = q.str("Файл");
            const QString stored = q.str("ИмяФайла").isEmpty() ? name : q.str("ИмяФайла");
            if (cardFile(folder() + stored) != contents.value(name, "<unknown>"))
                faults << name + " → " + stored;
        }
        return faults;
    }
    // Runs the step with the check made before each of its statements.
    QStringList atEveryStatement(const QHash<QString, QByteArray>& contents, const std::function<void()>& step)
    {
        QStringList faults;
        int points = 0;
        ctx.db().setStatementHook([&](const QString& sql) {
            ++points;
            for (const QString& f : faultsNow(contents))
                faults << f + " (" + sql.left(60) + ")";
        });
        step();
        ctx.db().setStatementHook({});
        for (const QString& f : faultsNow(contents))
            faults << f + " (after)";
        EXPECT_GT(points, 1);
        return faults;
    }
    QStringList rows()
    {
        Query q(db(), QStringLiteral("select Файл from Документы where Тип=2 and Контрагент_ID=5 order by ID"));
        QStringList l;
        for (q.open(); !q.eof(); q.next())
            l << q.str("Файл");
        return l;
    }

    test::TempDir store;
    test::TempDir sources;
    test::TempDir work;
};
KV_INSTANTIATE_DB_TEST(CardFilesStep);

TEST_P(CardFilesStep, AKillAtAnyStatementLeavesRowsNamingWholeFiles)
{
    const QHash<QString, QByteArray> contents = {{"Паспорт.pdf", "паспорт"},
                                                 {"Паспорт водителя.pdf", "паспорт"},
                                                 {"Договор.docx", "договор"}};
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    ASSERT_FALSE(files.Add(sources.file("Договор.docx")));
    EXPECT_EQ(atEveryStatement(contents, [&] { EXPECT_TRUE(files.Save()); }), QStringList());
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf", "Договор.docx"}));

    // A rename: the row alone; the file stays where it lies.
    EXPECT_EQ(atEveryStatement(contents, [&] { EXPECT_FALSE(files.Rename(0, "Паспорт водителя.pdf")); }), QStringList());
    EXPECT_EQ(rows(), QStringList({"Паспорт водителя.pdf", "Договор.docx"}));
    EXPECT_EQ(cardFile(folder() + "Паспорт.pdf"), "паспорт");
    EXPECT_EQ(cardFile(files.Fetch(0)), "паспорт");

    // A removal: the row first, then its file.
    files.Remove(1);
    EXPECT_EQ(atEveryStatement(contents, [&] { EXPECT_TRUE(files.Save()); }), QStringList());
    EXPECT_EQ(rows(), QStringList({"Паспорт водителя.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(folder() + "Договор.docx"));

    // The name of the renamed file is free again for a new file: it is put
    // under a name of its own, and both are whole.
    sources.write("Паспорт.pdf", "новый паспорт");
    QHash<QString, QByteArray> more = contents;
    more["Паспорт.pdf"] = "новый паспорт";
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    EXPECT_EQ(atEveryStatement(more, [&] { EXPECT_TRUE(files.Save()); }), QStringList());
    EXPECT_EQ(rows(), QStringList({"Паспорт водителя.pdf", "Паспорт.pdf"}));
    EXPECT_EQ(cardFile(files.Fetch(1)), "новый паспорт");
    EXPECT_EQ(cardFile(files.Fetch(0)), "паспорт");
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->shown.last().html.toStdString();
}

// A rename onto a name another row has (attached meanwhile elsewhere) is
// refused, and so is a second attachment of a name the card has.
TEST_P(CardFilesStep, ANameTakenMeanwhileIsRefused)
{
    CounterpartyFiles mine(ctx, 2, 5);
    mine.Load();
    ASSERT_FALSE(mine.Add(sources.file("Паспорт.pdf")));
    ASSERT_TRUE(mine.Save());
    CounterpartyFiles theirs(ctx, 2, 5);
    theirs.Load();
    ASSERT_FALSE(theirs.Add(sources.file("Договор.docx")));
    ASSERT_TRUE(theirs.Save());
    EXPECT_EQ(mine.Rename(0, "Договор.docx").title, "Ошибка переименования");
    ASSERT_FALSE(mine.Add(sources.file("Договор.docx")));
    EXPECT_FALSE(mine.Save());
    EXPECT_EQ(messages->shown.last().html, "Файл Договор.docx — <b>уже существует</b>.");
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf", "Договор.docx"}));
    EXPECT_EQ(cardFile(folder() + "Договор.docx"), "договор");
}

// Two workstations attach a file of one name to one card at the same moment,
// again and again: one is stored, the other refused, and the stored row names
// the stored content.
TEST_P(CardFilesStep, TwoWorkstationsAttachingOneNameAtOnceStoreOne)
{
    for (int round = 0; round < 5; ++round) {
        const QString name = QStringLiteral("Акт %1.pdf").arg(round);
        test::TempDir a;
        test::TempDir b;
        a.write(name, "от первого");
        b.write(name, "от второго");
        std::latch ready(2);
        bool saved[2] = {false, false};
        auto attach = [&](int w, const QString& source) {
            AppContext c;
            c.db().open(tdb().params());
            c.session().UserID = 1;
            grantFiles(c.rights());
            c.env().CardDir = store.path();
            auto told = std::make_shared<test::RecordingMessages>();
            c.setMessages(told);
            CounterpartyFiles files(c, 2, 5);
            files.Load();
            EXPECT_FALSE(files.Add(source));
            ready.arrive_and_wait();
            saved[w] = files.Save();
        };
        std::thread first(attach, 0, a.file(name));
        std::thread second(attach, 1, b.file(name));
        first.join();
        second.join();
        EXPECT_NE(saved[0], saved[1]) << round;
        Query q(db(), QStringLiteral("select Файл, ИмяФайла from Документы where Тип=2 and Контрагент_ID=5 and Файл=:Ф"));
        q.bind("Ф", name).open();
        ASSERT_EQ(q.recordCount(), 1) << round;
        const QString stored = q.str("ИмяФайла").isEmpty() ? name : q.str("ИмяФайла");
        EXPECT_EQ(cardFile(folder() + stored), saved[0] ? "от первого" : "от второго") << round;
    }
}

// What saves cut short left (a file no row names, a copy left half-made, the
// folder of a card whose rows are gone) goes; what rows name, and what does
// not look like a card's folder, stays.
TEST_P(CardFilesStep, TheSweepRemovesWhatNoRowNames)
{
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    ASSERT_TRUE(files.Save());
    for (const char* f : {"CLT_77", "Прочее"})
        QDir(store.path()).mkpath(QString::fromUtf8(f));
    store.write("WRK_5/Сирота.pdf", "без строки");
    store.write("WRK_5/.0123456789abcdef.part", QByteArray(1000, 'x'));
    store.write("CLT_77/Старый договор.pdf", "строки нет");
    store.write("Прочее/Заметки.txt", "не папка карточки");
    const SweepResult r = SweepCardFiles(ctx);
    EXPECT_EQ(r.removed, 3);
    EXPECT_EQ(r.bytes, QByteArray("без строки").size() + 1000 + QByteArray("строки нет").size());
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(", ").toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({"Паспорт.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(store.path() + "CLT_77"));
    EXPECT_TRUE(QFileInfo::exists(store.path() + "Прочее/Заметки.txt"));
    EXPECT_EQ(cardFile(files.Fetch(0)), "паспорт");
}

// A sweep that comes while a save has put its file and not yet committed its
// row waits for the save, and the file stays.
TEST_P(CardFilesStep, TheSweepWaitsForASaveUnderWay)
{
    auto observer = tdb().openSecond();
    std::unique_ptr<test::Contender> sweep;
    SweepResult swept;
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    bool blocked = false;
    ctx.db().setStatementHook([&](const QString& sql) {
        if (sweep || !sql.startsWith("update Документы set ИмяФайла"))
            return;
        sweep = std::make_unique<test::Contender>(tdb(), [&](AppContext& c) {
            c.env().CardDir = store.path();
            swept = SweepCardFiles(c);
        });
        blocked = sweep->waitUntilBlocked(*observer);
    });
    EXPECT_TRUE(files.Save());
    ctx.db().setStatementHook({});
    ASSERT_TRUE(sweep);
    ASSERT_NO_THROW(sweep->finish());
    EXPECT_TRUE(blocked);
    EXPECT_EQ(swept.removed, 0);
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf"}));
    EXPECT_EQ(cardFile(folder() + "Паспорт.pdf"), "паспорт");
}

// What the tests of the order model share: a context on the test database
// with the sample reference rows, a fixed clock, dialogs that record what
// they were shown and answer as told, and a disk store for files.
#pragma once

#include "OrderGenerator.h"
#include "order/OrderFiles.h"
#include "order/OrderStore.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"
#include "support/TestDatabase.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv {

inline void PrintTo(const Money& m, std::ostream* os)
{
    *os << MoneyToStr(m).toStdString();
}

inline void PrintTo(const ChangeEntry& e, std::ostream* os)
{
    *os << e.key.toStdString() << "=" << e.value.toStdString();
}

}  // namespace kv

namespace kv::test {

class RecordingDialogs : public UserMessages {
public:
    struct Shown {
        QString title;
        QString text;
        bool question = false;
    };
    QList<Shown> shown;
    // Answers to the next questions, in order; then defaultAnswer.
    QList<bool> answers;
    bool defaultAnswer = true;

    void ShowInformation(const QString& title, const QString& html) override { shown.append({title, html, false}); }
    void ShowLongInformation(const QString& title, const QString& html) override { shown.append({title, html, false}); }
    bool AskQuestion(const QString& title, const QString& html) override
    {
        shown.append({title, html, true});
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QStringList titles() const
    {
        QStringList t;
        for (const Shown& s : shown)
            t << s.title;
        return t;
    }
    QString lastTitle() const { return shown.isEmpty() ? QString() : shown.last().title; }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear()
    {
        shown.clear();
        answers.clear();
        defaultAnswer = true;
    }
};

// Dialogs that, at the first question, let something else happen first (as
// another workstation would while the user thinks: after the checks, before
// the storing).
class AnsweringLate : public RecordingDialogs {
public:
    std::function<void()> meanwhile;
    bool AskQuestion(const QString& title, const QString& html) override
    {
        if (meanwhile) {
            auto f = std::move(meanwhile);
            meanwhile = {};
            f();
        }
        return RecordingDialogs::AskQuestion(title, html);
    }
};

// Helpers are public: the tables of cases reach them from their lambdas.
class OrderDbTest : public DbTest {
public:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.session().UserID = 1;
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        ctx.setClock(clock);
        ordergen::AddSampleReferences(ctx.db());
        samples = std::make_unique<ordergen::SampleOrders>(ctx.db());
        fileRoot = tdb().dir().path() + QStringLiteral("/Файлы/");
        files = std::make_unique<DiskOrderFileStore>(fileRoot);
    }
    void TearDown() override
    {
        ctx.db().close();
        DbTest::TearDown();
    }

    // The order windows' context as after a sign-in with every right: the
    // recording dialogs answer, the firm list and the currencies are read.
    void openWindowsContext()
    {
        test::GrantAllRights(ctx.rights());
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    }

    // A new order of the samples starting on 20.05.2024 09:00.
    OrderRecord sample(int n = 1, int days = 7) const
    {
        return samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)), days);
    }
    OrderSaveResult save(OrderRecord& r, bool keepOpen = false)
    {
        return SaveOrder(ctx, r, options, {dialogs, *files, keepOpen});
    }
    // Saves and expects it to be stored.
    void stored(OrderRecord& r)
    {
        const OrderSaveResult res = save(r);
        ASSERT_TRUE(res.saved()) << "step " << res.step << " " << res.error.toStdString() << " "
                                 << dialogs.lastText().toStdString();
        dialogs.clear();
    }

    db::Query query(const QString& sql) { return db::Query(ctx.db(), sql); }
    qlonglong scalar(const QString& sql, const QList<QPair<QString, QVariant>>& binds = {})
    {
        db::Query q(ctx.db(), sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.open();
        return q.eof() ? 0 : q.int64(q.fieldNames().value(0));
    }
    Money money(const QString& sql, const QList<QPair<QString, QVariant>>& binds = {})
    {
        db::Query q(ctx.db(), sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.open();
        return q.eof() ? Money() : q.money(q.fieldNames().value(0));
    }
    void exec(const QString& sql, const QList<QPair<QString, QVariant>>& binds = {})
    {
        db::Query q(ctx.db(), sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.exec();
    }
    QVariant yes() const { return const_cast<AppContext&>(ctx).dialect().GetBool(true); }
    QVariant no() const { return const_cast<AppContext&>(ctx).dialect().GetBool(false); }
    int idOf(const QString& table, const QString& column, const QString& name)
    {
        return int(scalar(QStringLiteral("select ID from %1 where %2=:N order by ID").arg(table, column),
                          {{QStringLiteral("N"), name}}));
    }

    AppContext ctx;
    std::shared_ptr<FixedClock> clock;
    RecordingDialogs dialogs;
    OrderOptions options;
    std::unique_ptr<ordergen::SampleOrders> samples;
    QString fileRoot;
    std::unique_ptr<DiskOrderFileStore> files;
};

}  // namespace kv::test

// The database server stopping under the program's feet: a proxy on
// 127.0.0.1 between the program and the test server is cut in the middle
// of a bulk run and of an order's save. The failure is told in Russian,
// what was under way is rolled back, nothing else is lost, the program goes
// on, and the same windows finish the work once the server is back. (The
// file database keeps the statement-hook tests of the order road.)
#include "OrderTestSupport.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/BulkOrderForms.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/TcpProxy.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void settleStop()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool saysInRussian(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]{3,}"));
    return text.contains(cyrillic);
}

class ServerStop : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        if (!server())
            GTEST_SKIP() << "the file database keeps the statement-hook tests";
        // The program's connection goes through the proxy.
        proxy = std::make_unique<test::TcpProxy>(tdb().params().host, tdb().params().port);
        db::ConnectionParams p = tdb().params();
        p.port = proxy->port();
        p.connectTimeoutSeconds = 2;
        ctx.db().close();
        ctx.db().open(p);
        ctx.env().InternetServer = true;
        ctx.env().WorkDir = tdb().dir().path();
        openWindowsContext();
        ui::SetApplicationErrorReporter([this](const QString& m) { errors << m; });
        // Another workstation: sees what was stored whatever the proxy does.
        other = tdb().openSecond();
    }
    void TearDown() override
    {
        ctx.db().setStatementHook({});
        desk.reset();
        settleStop();
        ui::SetApplicationErrorReporter({});
        if (proxy)
            proxy->restore();
        other.reset();
        OrderDbTest::TearDown();
        proxy.reset();
    }
    qlonglong seen(const QString& sql)
    {
        db::Query q(*other, sql);
        q.open();
        return q.eof() ? 0 : q.int64(q.fieldNames().value(0));
    }
    // Cuts the proxy just before the statement that comes `after` statements
    // past the first commit of a write: in the middle of the run's second
    // part.
    void cutAfterFirstCommit(int after)
    {
        ctx.db().setStatementHook([this, after, wrote = false, committed = false, past = 0](const QString& sql) mutable {
            const QString s = sql.trimmed().toLower();
            if (!committed) {
                wrote = wrote || s.startsWith(QStringLiteral("update")) || s.startsWith(QStringLiteral("insert"));
                committed = wrote && s == u"commit";
                return;
            }
            if (++past == after)
                proxy->cut();
        });
    }

    std::unique_ptr<test::TcpProxy> proxy;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};

}  // namespace

KV_INSTANTIATE_DB_TEST(ServerStop);

// The marks of 450 orders (three parts): the server stops inside the second
// part. The first part stays stored, the second is rolled back whole, the
// user is told in Russian, the window stays; with the server back the same
// window stores them all.
TEST_P(ServerStop, ABulkRunCutMidwayIsToldAndRolledBack)
{
    ordergen::GenerateOrders(ctx.db(), 450, QDate(2024, 5, 1));
    QList<int> ids;
    {
        db::Query q(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
        for (q.open(); !q.eof(); q.next())
            ids << q.integer(QStringLiteral("ID"));
    }
    ASSERT_GE(ids.size(), 450);
    exec(QStringLiteral("update Оплата set ОплатаКлиента=:Н"), {{QStringLiteral("Н"), no()}});
    TMultiSetForm w(ctx);
    w.Setup(false, {});
    w.SetOrders(ids);
    w.show();
    settleStop();
    w.Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(1);
    w.Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(0);
    ASSERT_TRUE(w.Field<QCheckBox>(QStringLiteral("CLT"))->isChecked());

    cutAfterFirstCommit(3);
    QTest::mouseClick(w.OKBtn, Qt::LeftButton);
    settleStop();
    ctx.db().setStatementHook({});
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(saysInRussian(errors[0])) << errors[0].toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.OKBtn->isEnabled());
    const QString paid = QStringLiteral("select count(*) from Оплата where ОплатаКлиента<>0");
    EXPECT_EQ(seen(paid), 200) << "the first part stays, the second is rolled back";

    // While the server is away, a new try is told again and writes nothing.
    errors.clear();
    QTest::mouseClick(w.OKBtn, Qt::LeftButton);
    settleStop();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(seen(paid), 200);

    proxy->restore();
    errors.clear();
    QTest::mouseClick(w.OKBtn, Qt::LeftButton);
    settleStop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(seen(paid), ids.size());
}

// An order's save cut by the server stopping: told, the window keeps what
// was typed, and saves it once the server is back.
TEST_P(ServerStop, AnOrdersSaveCutMidwayKeepsTheWindowAndWhatWasTyped)
{
    desk = std::make_unique<TDesktopForm>(ctx);
    BindJournalCommands(*desk);
    BindOrderCommands(*desk);
    TOrderCommands* commands = TOrderCommands::Of(*desk);
    commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
    commands->Keys = [] { return DuplicateKeys{}; };
    desk->resize(1400, 900);
    desk->show();
    settleStop();
    OrderRecord r = samples->order(4, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    const int id = r.ID;
    const QString cargo = QStringLiteral("select Груз from Заказы where ID=%1").arg(id);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    settleStop();
    w->Gruz->setFocus();
    w->Gruz->selectAll();
    QTest::keyClick(w->Gruz, Qt::Key_Backspace);
    QTest::keyClicks(w->Gruz, "Piano");
    // The server stops once the save has begun writing.
    ctx.db().setStatementHook([this](const QString& sql) {
        if (sql.contains(QStringLiteral("update Заказы"), Qt::CaseInsensitive))
            proxy->cut();
    });
    dialogs.clear();
    QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    settleStop();
    ctx.db().setStatementHook({});
    QStringList told = errors;
    for (const auto& m : dialogs.shown)
        told << m.title + u' ' + m.text;
    ASSERT_FALSE(told.isEmpty());
    for (const QString& t : told)
        EXPECT_TRUE(saysInRussian(t)) << t.toStdString();
    int open = 0;
    for (TChildForm* c : desk->ChildWindows())
        open += qobject_cast<TOrderForm*>(c) != nullptr;
    EXPECT_EQ(open, 1);
    EXPECT_EQ(w->Gruz->text(), "Piano");
    {
        db::Query q(*other, cargo);
        q.open();
        EXPECT_NE(q.str(QStringLiteral("Груз")), "Piano") << "nothing of the save is stored";
    }

    proxy->restore();
    errors.clear();
    dialogs.clear();
    QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    settleStop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    open = 0;
    for (TChildForm* c : desk->ChildWindows())
        open += qobject_cast<TOrderForm*>(c) != nullptr;
    EXPECT_EQ(open, 0) << dialogs.lastText().toStdString();
    db::Query q(*other, cargo);
    q.open();
    EXPECT_EQ(q.str(QStringLiteral("Груз")), "Piano");
}

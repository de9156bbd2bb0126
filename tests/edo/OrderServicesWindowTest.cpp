// The orders journal's hand-overs, through the main window: "Отправить УПД
// →  ЭДО" opens the export dialog for the order's transfer document, else
// its act, and tells an order without documents; the two map commands post
// to a fake web service on 127.0.0.1 and open the page kept (a message
// when the service does not answer or there is nothing to show); the
// journal's loads track the sent documents against a fake look-up service,
// once in five minutes.
#include "../journal/SampleOrders.h"
#include "edo/windows/EdoCommands.h"
#include "edo/windows/ExportXMLUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/ParcelTrackingRun.h"
#include "order/windows/OrderMapCommands.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/FakeHttpServer.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Deferred deletions are sent by hand because processEvents() outside a running event loop leaves
// them queued, so closed windows would stay alive. Three rounds are run since handling one event
// may post another.
void settleServices()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Each test starts with the main window open on the sample orders, the clock stopped at noon of
// 05.03.2024, and messages and opened files recorded instead of shown. One fake server stands in
// for both the map host and the parcel host, so the requests of both land in the same list.
class OrderServicesWindow : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().WorkDir = tdb().dir().path();
        ctx.env().ProgramDir = program.path();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        // The names of the kept pages come from this moment: 12:00 on 05.03.2024 gives
        // 05-03-2024__12-00.html.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(12, 0))));
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        ctx.env().Settings.serviceHost = service.url();
        ctx.env().Settings.parcelHost = service.url();
        ResetTracking(ctx);
        kv::test::addSampleOrders(ctx.db());
        // The window is built only after the database, rights, clock, hosts and sample orders are
        // in place, because opening the journal below already loads from them.
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindEdoCommands(*desk);
        BindOrderMapCommands(*desk);
        desk->resize(1366, 768);
        desk->show();
        settleServices();
        journal = OpenOrdersJournal(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        settleServices();
    }
    // BeforeLoad is static and would outlive the window into the next test, so it is cleared
    // first. The window is destroyed before the database it works on is closed.
    void TearDown() override
    {
        TOrdersListForm::BeforeLoad = nullptr;
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // Selects the journal rows with these order IDs. The first row found replaces the selection
    // and the later ones are added to it; an ID that is not in the journal is skipped without a
    // word.
    void select(const QList<int>& ids)
    {
        journal->Grid->ClearSelection();
        bool first = true;
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r) {
            const int id = int(journal->Journal().rows.id(r));
            if (ids.contains(id)) {
                journal->Grid->SelectRow(r, !first);
                first = false;
            }
        }
        settleServices();
    }
    // Binds :D only when a value is given, so statements without that parameter can use it too.
    // The returned ID means something only after an insert; callers that update ignore it.
    int exec(const QString& sql, const QVariant& at = {})
    {
        Query q(ctx.db(), sql);
        if (at.isValid())
            q.bind(QStringLiteral("D"), at);
        q.exec();
        return int(q.lastInsertId());
    }
    // Finds the export dialog among the child windows by its type; nullptr means that none is
    // open, which is how a test proves that a command opened nothing.
    TExportXMLForm* dialog()
    {
        for (TChildForm* w : desk->ChildWindows())
            if (auto* t = qobject_cast<TExportXMLForm*>(w))
                return t;
        return nullptr;
    }

    AppContext ctx;
    kv::test::TempDir program;
    kv::test::FakeHttpServer service;
    std::shared_ptr<kv::test::RecordingMessages> messages = std::make_shared<kv::test::RecordingMessages>();
    std::shared_ptr<kv::test::RecordingOpener> opener = std::make_shared<kv::test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
};
KV_INSTANTIATE_DB_TEST(OrderServicesWindow);

}  // namespace

TEST_P(OrderServicesWindow, SendXmlOpensTheOrdersDocument)
{
    QAction* a = desk->Command(cmd::SendXMLDocBtn);
    ASSERT_TRUE(a && a->isVisible());
    // Order 1 has no payment documents yet, so the command has to end in a message and no dialog.
    select({1});
    a->trigger();
    settleServices();
    EXPECT_EQ(messages->titles(), QStringList{"Уведомление"});
    EXPECT_EQ(messages->last(), "<b>Нет платежных документов</b> у выбранного заказа.");
    EXPECT_EQ(dialog(), nullptr);

    // A VAT invoice and an act: the act.
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    // The two documents differ in number, 5 for the VAT invoice and 6 for the act, so the number
    // shown in the dialog tells which one was taken.
    const int vatInvoice = exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                               "СуммаОплач, Налог) values (2, 1, 1, 5, '', :D, 100, 0, 20)"), day);
    const int act = exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                        "СуммаОплач, Налог) values (3, 1, 1, 6, '', :D, 100, 0, 20)"), day);
    exec(QStringLiteral("update Заказы set СФ_ID=%1, Акт_ID=%2 where ID=1").arg(vatInvoice).arg(act));
    // The choice is checked on its own first, so a failure here is told apart from one in opening
    // the dialog.
    EXPECT_EQ(OrderEdoDocument(ctx, 1), act);
    messages->shown.clear();
    a->trigger();
    settleServices();
    TExportXMLForm* w = dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PD_ID, act);
    EXPECT_EQ(w->Edit("edDocNumber")->text(), "6");
    // On a platform that gives no window the focus, focusWidget() is null; that is accepted as
    // well as the focus on the Cancel button.
    EXPECT_TRUE(w->CancelBtn->hasFocus() || !QApplication::focusWidget());
}

TEST_P(OrderServicesWindow, MapsOfTheSelectedAndTheCurrentOrders)
{
    service.answer("POST", QStringLiteral("/route/"), {200, "<html>route</html>"});
    // Both orders get the same loading address and the same two unloading points. The request
    // expected below still names each of the three points once, with the unloading text split at
    // the semicolon.
    exec(QStringLiteral("update Заказы set Загрузка='Москва, Ленина 1', Разгрузка='Тверь; Клин' where ID in (1, 4)"));
    QAction* route = desk->Command(cmd::RouteOnMapBtn);
    ASSERT_TRUE(route && route->isVisible());
    select({1, 4});
    route->trigger();
    settleServices();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(QStringLiteral("Маршруты/05-03-2024__12-00.html")));
    QFile page(opener->opened[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), "<html>route</html>");
    ASSERT_EQ(service.received().size(), 1);
    // The body is compared byte for byte, so the order of the points counts too: loading first,
    // then the unloading points as written in the order.
    EXPECT_EQ(service.received()[0].body,
              QStringLiteral("[{\"Unload\":\"Москва, Ленина 1\",\"Comments\":\"Москва, Ленина 1\"},"
                             "{\"Unload\":\"Тверь\",\"Comments\":\"Тверь\"},{\"Unload\":\"Клин\",\"Comments\":\"Клин\"}]")
                  .toUtf8());

    // The orders under way at noon of 05.03.2024: their unloading points.
    service.answer("POST", QStringLiteral("/unloads/map.php"), {200, "<html>map</html>"});
    QAction* current = desk->Command(cmd::UnloadsToMapBtn);
    ASSERT_TRUE(current && current->isVisible());
    current->trigger();
    settleServices();
    EXPECT_TRUE(messages->shown.isEmpty());
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_TRUE(opener->opened[1].endsWith(QStringLiteral("Карты/05-03-2024__12-00.html")));
    // The second request goes to the same fake server and is added to the first, hence two in all.
    ASSERT_EQ(service.received().size(), 2);
    // Unlike the route, this map gets the unloading text whole: "Тверь; Клин" stays one point, and
    // its comment begins with the date.
    EXPECT_TRUE(service.received()[1].body.startsWith("[{\"Unload\":\"Тверь; Клин\",\"Comments\":\"05.03.2024\\n"));

    // A service that does not answer: told, and the empty page still kept.
    ctx.env().Settings.serviceHost = QStringLiteral("http://127.0.0.1:1");
    messages->shown.clear();
    route->trigger();
    settleServices();
    EXPECT_EQ(messages->last(), "Не удается получить данные с сервера.");
    // Two pages were opened before, so three means that the failed request opened one as well.
    EXPECT_EQ(opener->opened.size(), 3);
}

TEST_P(OrderServicesWindow, JournalLoadsTrackTheSentDocuments)
{
    // The answer holds the state on its first line and the time on its second; only the first is
    // expected in the order's comment.
    service.serve(QStringLiteral("/barcode/?tracking=80080012345678"), "Вручен\n2024-03-04 14:05:00");
    const int kind = exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Tracking, DocAction, Активно) values ('Почта', 1, 10010, 1)"));
    exec(QStringLiteral("insert into Доставлены (Заказ_ID, ВидДок_ID, НомерДокумента, Доставлен) values (1, %1, '80080012345678', 0)").arg(kind));
    ctx.options().system.DocTracking = true;
    // The setup has already loaded the journal once. Tracking is reset so that the refresh below
    // counts as a first load and not as one inside the five minutes.
    ResetTracking(ctx);
    desk->RunCommand(cmd::RefreshBtn);
    settleServices();
    Query d(ctx.db(), QStringLiteral("select Доставлен, Комментарий from Доставлены where Заказ_ID=1"));
    d.open();
    EXPECT_TRUE(d.boolean(QStringLiteral("Доставлен")));
    EXPECT_EQ(d.str(QStringLiteral("Комментарий")), "Вручен");
    Query p(ctx.db(), QStringLiteral("select КлтДокПол from Оплата where Заказ_ID=1"));
    p.open();
    // The look-up also reaches the order's payment row, where the client's documents are marked as
    // received.
    EXPECT_TRUE(p.boolean(QStringLiteral("КлтДокПол")));
    // A second load within five minutes asks nothing.
    service.clearRequests();
    // The document is made undelivered again so that there is something to ask about; otherwise
    // the empty request list would prove nothing. The clock stands still, so this refresh falls
    // inside the five minutes.
    exec(QStringLiteral("update Доставлены set Доставлен=0"));
    desk->RunCommand(cmd::RefreshBtn);
    settleServices();
    EXPECT_TRUE(service.requests().isEmpty());
}

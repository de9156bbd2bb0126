// More of the order page driven through its controls: the performer's
// invoice link, "Сведения АТИ" and "Документы" of the field menus, the road
// distance from the route helper and the maps, and the field's list held off
// while its menu is open.
#include "OrderDeskFixture.h"
#include "OrderTestSupport.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "order/RouteDistance.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "platform/ini/IniFile.h"
#include "shell/ChangeNotifier.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/AtiCardOpener.h"
#include "shell/windows/DesktopUnit.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/RecordingOpener.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void settle()
{
    kv::test::settleWindows();
}

void pick(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString() << " in " << box->objectName().toStdString();
    box->setCurrentIndex(i);
}

// Opens the menu from its link as a user does and runs the item when it is
// shown and enabled; false when it is not.
bool runItem(ui::TLinkLabel* opener, QMenu* menu, const QString& caption)
{
    Q_EMIT opener->clicked();
    QAction* a = TOrderForm::MenuItem(menu, caption);
    const bool on = a && a->isVisible() && a->isEnabled();
    menu->hide();
    if (on)
        a->trigger();
    settle();
    return on;
}

// Writes the route helper as a script of the text given, runnable.
void writeScript(const RouteHelper& helper, const QByteArray& text)
{
    QDir().mkpath(helper.folder());
    QFile script(helper.program());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text);
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// Writes a route helper that answers with the distance (or never, with an
// empty distance) and notes how it was started.
void writeHelper(const RouteHelper& helper, const QString& way)
{
    QByteArray text = "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nmv Route.ini request.ini\nprintf '%s\\n' \"$@\" > args.txt\n";
    if (!way.isEmpty())
        text += "printf '[Route]\\r\\nWay=" + way.toUtf8() + "\\r\\n' > Output.tmp && mv Output.tmp Output.ini\n";
    writeScript(helper, text);
}

}  // namespace

class OrderMenuWindows : public test::OrderDeskTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ASSERT_TRUE(programDir.isValid());
        ctx.env().ProgramDir = programDir.path() + "/";
        opener = std::make_shared<test::RecordingOpener>();
        ctx.setOpener(opener);
        openDesk();
    }
    void TearDown() override
    {
        closeDesk();
        OrderDbTest::TearDown();
    }
    template <class T>
    T* window(const QString& name)
    {
        for (TChildForm* c : desk->ChildWindows())
            if (c->objectName().startsWith(name))
                if (auto* w = qobject_cast<T*>(c))
                    return w;
        return nullptr;
    }
    // A new order window with a client and a performer with his vehicle.
    TOrderForm* newOrder()
    {
        TOrderForm* w = commands->OrderCreateBtnClick();
        if (!w)
            return nullptr;
        w->RouteWaitPauseMs = 10;
        pick(w->ClientName, "Клиент 1");
        w->ALLTC->setChecked(true);
        pick(w->WorkerName, "Исполнитель 1");
        return w;
    }
    void close(TOrderForm* w)
    {
        dialogs.defaultAnswer = true;
        w->CloseWindow();
        settle();
    }

    QTemporaryDir programDir;
    std::shared_ptr<test::RecordingOpener> opener;
};
KV_INSTANTIATE_DB_TEST(OrderMenuWindows);

TEST_P(OrderMenuWindows, ThePerformersInvoiceLinkOpensItsDocumentsAndFollowsNewOnes)
{
    OrderRecord r = sample();
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    // No performer document yet: the link that adds one.
    EXPECT_TRUE(w->AccountNumberLabel->HTMLText().contains("href=\"0\"")) << w->AccountNumberLabel->HTMLText().toStdString();
    EXPECT_FALSE(w->AccountNumberLabel->HTMLText().contains("href=\"2\""));

    // A performer's invoice linked to the order elsewhere shows at once.
    exec("insert into ИспПлатежи (ДатаДок, НомерДок, Постфикс, ПлатДок, Фир_ID, СуммаДок) values (:D, 7, '', 1, 1, 100)",
         {{"D", QDateTime(QDate(2024, 5, 3), QTime(0, 0))}});
    const int doc = int(scalar("select max(ID) from ИспПлатежи"));
    exec("update Заказы set ИспСчет_ID=:S where ID=:ID", {{"S", doc}, {"ID", r.ID}});
    ctx.notices().post({QStringLiteral("Заказы"), r.ID, Change::Kind::Changed});
    settle();
    const QString html = w->AccountNumberLabel->HTMLText();
    EXPECT_TRUE(html.contains("<a href=\"2\">Счет Исп <b>№ 7</b> от 03.05.2024</a>")) << html.toStdString();
    EXPECT_FALSE(html.contains("href=\"0\""));
    EXPECT_TRUE(w->AccountNumberLabel->isVisible());

    // "2" opens the performer documents of the order.
    Q_EMIT w->AccountNumberLabel->linkActivated("2");
    settle();
    EXPECT_NE(window<TWorkerPDLogForm>("OrderWorkerPDForm"), nullptr);
    close(w);

    // Without the right to that journal the link is neither shown nor run.
    for (TChildForm* c : desk->ChildWindows())
        if (qobject_cast<TWorkerPDLogForm*>(c))
            c->CloseWindow();
    settle();
    ctx.rights().ACCESS_PD_WRK_LOG = false;
    w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->AccountNumberLabel->HTMLText().contains("href=\"2\""));
    Q_EMIT w->AccountNumberLabel->linkActivated("2");
    settle();
    EXPECT_EQ(window<TWorkerPDLogForm>("OrderWorkerPDForm"), nullptr);
    close(w);
}

TEST_P(OrderMenuWindows, AtiInfoAsksTheCardWithTheChosenFirmsInnOnlyWhereThereIsOne)
{
    exec("update Клиенты set ИННКПП='7701234567/770101001' where Организация='Клиент 1'");
    exec("update Исполнители set ИспИННКПП=' 500100732259 ' where Исполнитель='Исполнитель 1'");
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    // No card in the program, or no exchange installed: the items are hidden.
    EXPECT_FALSE(runItem(w->OpenClientMenu, w->ClientMenu, "Сведения АТИ"));
    QStringList asked;
    SetAtiCardOpener(desk->Host(), [&asked](const QString& inn) { asked << inn; });
    EXPECT_FALSE(runItem(w->OpenWorkerMenu, w->WorkerMenu, "Сведения АТИ"));
    ctx.env().Ati = true;
    EXPECT_TRUE(runItem(w->OpenClientMenu, w->ClientMenu, "Сведения АТИ"));
    EXPECT_TRUE(runItem(w->OpenWorkerMenu, w->WorkerMenu, "Сведения АТИ"));
    EXPECT_EQ(asked, (QStringList{"7701234567", "500100732259"}));
    // Nothing chosen: nothing to ask.
    EXPECT_TRUE(runItem(w->OpenWorkerMenu, w->WorkerMenu, "Отменить"));
    EXPECT_FALSE(runItem(w->OpenWorkerMenu, w->WorkerMenu, "Сведения АТИ"));
    EXPECT_EQ(asked.size(), 2);
    close(w);
}

TEST_P(OrderMenuWindows, DocumentsOpenTheFilesOfThePerformerTheVehicleAndTheDriver)
{
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->AutoCombo->currentText(), "ГАЗель [А001ВС]");
    struct Case {
        ui::TLinkLabel* opener;
        QMenu* menu;
        QString window;
        int kind;
        int id;
    };
    const int driver = idOf("Водители", "Водитель", "Водитель 1");
    if (w->DriverCombo->findText("Водитель 1") >= 0)
        pick(w->DriverCombo, "Водитель 1");
    else {
        w->DriverCombo->addItem("Водитель 1");
        pick(w->DriverCombo, "Водитель 1");
    }
    const QList<Case> cases = {
        {w->OpenWorkerMenu, w->WorkerMenu, "WorkerOrderDocForm", 2, idOf("Исполнители", "Исполнитель", "Исполнитель 1")},
        {w->OpenAutoMenu, w->AutoMenu, "TransportOrderDocForm", 4, idOf("Авто", "Номер", "А001ВС")},
        {w->OpenDriverMenu, w->DriverMenu, "DriverOrderDocForm", 3, driver},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(runItem(c.opener, c.menu, "Документы")) << c.window.toStdString();
        auto* files = window<TContragentDocForm>(c.window);
        ASSERT_NE(files, nullptr) << c.window.toStdString();
        EXPECT_EQ(files->DocType, c.kind);
        EXPECT_EQ(files->ID, c.id);
        files->CloseWindow();
        settle();
    }
    // A vehicle no active row has opens nothing.
    exec("update Авто set Активно=:N where Номер='А001ВС'", {{"N", no()}});
    EXPECT_TRUE(runItem(w->OpenAutoMenu, w->AutoMenu, "Документы"));
    EXPECT_EQ(window<TContragentDocForm>("TransportOrderDocForm"), nullptr);
    close(w);
}

TEST_P(OrderMenuWindows, TheFieldsListIsHeldOffWhileItsMenuIsOpen)
{
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    for (auto [opener, menu, field] : {std::tuple{w->OpenClientMenu, w->ClientMenu, w->ClientName},
                                       std::tuple{w->OpenWorkerMenu, w->WorkerMenu, w->WorkerName},
                                       std::tuple{w->OpenAutoMenu, w->AutoMenu, w->AutoCombo}}) {
        ASSERT_TRUE(field->isEnabled());
        Q_EMIT opener->clicked();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
        menu->hide();
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    }
    // A list that was off stays off.
    w->ClientName->setEnabled(false);
    Q_EMIT w->OpenClientMenu->clicked();
    w->ClientMenu->hide();
    EXPECT_FALSE(w->ClientName->isEnabled());
    w->ClientName->setEnabled(true);
    close(w);
}

TEST_P(OrderMenuWindows, TheRouteHelperFillsTheKilometresAndTheMapsOpenWithoutIt)
{
    // Neither the helper nor the web services: nothing is offered.
    TOrderForm* bare = newOrder();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->GetWayBtn->isHidden());
    for (const char* caption : {"Определить расстояние", "Маршрут на карте", "Адрес на карте"})
        EXPECT_FALSE(runItem(bare->OpenLoadMenu, bare->LoadMenu, caption)) << caption;
    close(bare);

    ctx.env().Settings.serviceHost = "service.test";
    ctx.env().Settings.mapHost = "maps.test";
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->GetWayBtn->isHidden());
    // No address: the message, nothing started.
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Определить расстояние"));
    EXPECT_EQ(dialogs.lastTitle(), "Нет данных");
    EXPECT_EQ(dialogs.lastText(), "Не заполнен адрес <b>Загрузки</b>.");
    w->Load->setText("Москва, Тверская 1");
    Q_EMIT w->Load->textEdited(w->Load->text());
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Маршрут на карте"));
    EXPECT_EQ(dialogs.lastText(), "Не заполнен адрес <b>Разгрузки</b>.");
    w->Unload->setText("Тверь & Клин #2");
    Q_EMIT w->Unload->textEdited(w->Unload->text());
    dialogs.clear();

    // Without the helper: the web service's map page, the addresses encoded.
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Определить расстояние"));
    EXPECT_TRUE(runItem(w->OpenUploadMenu, w->UploadMenu, "Маршрут на карте"));
    EXPECT_TRUE(runItem(w->OpenLoadMenu, w->LoadMenu, "Адрес на карте"));
    const QString from = QString::fromLatin1(QUrl::toPercentEncoding("Москва, Тверская 1"));
    const QString to = QString::fromLatin1(QUrl::toPercentEncoding("Тверь & Клин #2"));
    ASSERT_EQ(opener->opened.size(), 3);
    EXPECT_EQ(opener->opened[0], "https://service.test/map?from=" + from + "&to=" + to);
    EXPECT_EQ(opener->opened[1], "https://service.test/map?from=" + from + "&to=" + to + "&visible=1");
    EXPECT_EQ(opener->opened[2], "https://maps.test/maps/?text=" + from);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // With the helper: the request, the start without arguments, the answer.
    const RouteHelper helper(ctx.env().ProgramDir);
    writeHelper(helper, "123,5");
    EXPECT_TRUE(runItem(w->OpenLoadMenu, w->LoadMenu, "Определить расстояние"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->KM->text() == QString("123,5"); }, 10000)) << w->KM->text().toStdString();
    EXPECT_FALSE(w->WaitingForRoute());
    EXPECT_EQ(w->Model().KMText, "123,5");
    EXPECT_FALSE(w->PB->isVisible());
    EXPECT_FALSE(QFile::exists(helper.answerFile()));
    const IniFile request(helper.folder() + "request.ini");
    EXPECT_EQ(request.readString("Route", "From"), "Москва, Тверская 1");
    EXPECT_EQ(request.readString("Route", "To"), "Тверь & Клин #2");
    QFile args(helper.folder() + "args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), "\n");
    EXPECT_EQ(opener->opened.size(), 3);

    // "Маршрут на карте" starts it with "show" and leaves the kilometres.
    QFile::remove(helper.folder() + "args.txt");
    writeHelper(helper, "999");
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Маршрут на карте"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitingForRoute(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(helper.folder() + "args.txt"); }, 10000));
    EXPECT_EQ(w->KM->text(), "123,5");
    EXPECT_FALSE(QFile::exists(helper.answerFile()));

    // A helper that never answers: the wait ends with the message.
    writeHelper(helper, QString());
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Определить расстояние"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitingForRoute(); }, 10000));
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка запроса");
    EXPECT_EQ(dialogs.lastText(), "Превышено время ожидания. <b>Не удалось</b> получить данные.");
    EXPECT_EQ(w->KM->text(), "123,5");

    // An answer that is no distance is not taken.
    writeHelper(helper, "12 км");
    dialogs.clear();
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Определить расстояние"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.isEmpty(); }, 10000));
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка запроса");
    EXPECT_TRUE(dialogs.lastText().contains("12 км")) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->KM->text(), "123,5");

    // A locked order takes no distance.
    w->Model().locks.order = true;
    EXPECT_FALSE(runItem(w->GetWayBtn, w->WayMenu, "Определить расстояние"));
    w->Model().locks.order = false;
    close(w);
}

// While one order window waits for its map, another one's distance comes:
// the map's wait leaves an answer for another route to the window that
// asked for it.
TEST_P(OrderMenuWindows, TheMapsWaitLeavesTheDistanceOfAnotherWindowsRoute)
{
    if (server())
        GTEST_SKIP() << "the route helper does not depend on the database";
    ctx.env().Settings.serviceHost = "service.test";
    const RouteHelper helper(ctx.env().ProgramDir);
    // The map ("show") never answers; a distance is answered with the
    // request it took.
    ASSERT_NO_FATAL_FAILURE(writeScript(helper, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
        "if [ \"$1\" = show ]; then rm -f Route.ini; exit 0; fi\n"
        "mv Route.ini Output.tmp && printf 'Way=42\\r\\n' >> Output.tmp && mv Output.tmp Output.ini\n"));
    TOrderForm* a = newOrder();
    ASSERT_NE(a, nullptr);
    TOrderForm* b = newOrder();
    ASSERT_NE(b, nullptr);
    const auto route = [](TOrderForm* w, const QString& from, const QString& to) {
        w->Load->setText(from);
        Q_EMIT w->Load->textEdited(from);
        w->Unload->setText(to);
        Q_EMIT w->Unload->textEdited(to);
    };
    route(a, "Москва", "Тверь");
    route(b, "Клин", "Дмитров");
    a->RouteWaitPauseMs = 40;
    b->RouteWaitPauseMs = 300;
    a->ShowRouteOnMap();
    ASSERT_TRUE(a->WaitingForRoute());
    // The map has taken its request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(helper.requestFile()); }, 10000));
    ASSERT_TRUE(a->WaitingForRoute());
    b->GetWayDistance();
    ASSERT_TRUE(b->WaitingForRoute());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->WaitingForRoute(); }, 30000));
    EXPECT_EQ(b->KM->text(), "42") << dialogs.lastText().toStdString();
    EXPECT_FALSE(dialogs.lastTitle() == "Ошибка запроса") << dialogs.lastText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a->WaitingForRoute(); }, 10000));
    EXPECT_NE(a->KM->text(), "42");
    close(b);
    close(a);
}

// A distance asked while another window's answer waits to be read: the new
// request leaves that answer to the window that asked for it.
TEST_P(OrderMenuWindows, ANewRequestLeavesTheAnswerAnotherWindowHasNotReadYet)
{
    if (server())
        GTEST_SKIP() << "the route helper does not depend on the database";
    ctx.env().Settings.serviceHost = "service.test";
    const RouteHelper helper(ctx.env().ProgramDir);
    // Answers the request it took; the second route's answer comes later.
    ASSERT_NO_FATAL_FAILURE(writeScript(helper, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
        "mv Route.ini Output.tmp\nif grep -q Klin Output.tmp; then sleep 3; fi\n"
        "printf 'Way=42\\r\\n' >> Output.tmp && mv Output.tmp Output.ini\n"));
    TOrderForm* a = newOrder();
    ASSERT_NE(a, nullptr);
    TOrderForm* b = newOrder();
    ASSERT_NE(b, nullptr);
    const auto route = [](TOrderForm* w, const QString& from, const QString& to) {
        w->Load->setText(from);
        Q_EMIT w->Load->textEdited(from);
        w->Unload->setText(to);
        Q_EMIT w->Unload->textEdited(to);
    };
    route(a, "Moskva", "Tver");
    route(b, "Klin", "Dmitrov");
    a->KM->setText("7");
    b->KM->setText("8");
    // The first window looks once at once, then only every two seconds.
    a->RouteWaitPauseMs = 2000;
    b->RouteWaitPauseMs = 200;
    dialogs.clear();
    a->GetWayDistance();
    ASSERT_TRUE(a->WaitingForRoute());
    // Its answer is there before it looks again; then the second asks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(helper.answerFile()); }, 1500));
    b->GetWayDistance();
    ASSERT_TRUE(b->WaitingForRoute());
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->KM->text() == "42"; }, 8000)) << dialogs.lastText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->KM->text() == "42"; }, 10000)) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    close(b);
    close(a);
}

// The addresses changed while the distance was on its way: the distance of
// the route asked is not the distance of the route shown, and is not taken.
TEST_P(OrderMenuWindows, ADistanceForTheRouteBeforeAnEditIsNotTaken)
{
    if (server())
        GTEST_SKIP() << "the route helper does not depend on the database";
    ctx.env().Settings.serviceHost = "service.test";
    const RouteHelper helper(ctx.env().ProgramDir);
    // Answers the request it took, a moment later.
    ASSERT_NO_FATAL_FAILURE(writeScript(helper, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nmv Route.ini Output.tmp\nsleep 1\n"
        "printf 'Way=42\\r\\n' >> Output.tmp && mv Output.tmp Output.ini\n"));
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    w->RouteWaitPauseMs = 100;
    const auto set = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        Q_EMIT e->textEdited(text);
    };
    set(w->Load, "Москва");
    set(w->Unload, "Тверь");
    w->KM->setText("7");
    dialogs.clear();
    w->GetWayDistance();
    ASSERT_TRUE(w->WaitingForRoute());
    set(w->Unload, "Клин");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitingForRoute(); }, 30000));
    EXPECT_EQ(w->KM->text(), "7");
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка запроса");
    EXPECT_FALSE(QFile::exists(helper.answerFile()));

    // Unchanged, the route's distance is taken.
    w->GetWayDistance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitingForRoute(); }, 30000));
    EXPECT_EQ(w->KM->text(), "42");
    close(w);
}

// A helper that cannot be started: both commands say so.
TEST_P(OrderMenuWindows, AHelperThatDoesNotStartIsToldByBothCommands)
{
    if (server())
        GTEST_SKIP() << "the route helper does not depend on the database";
    ctx.env().Settings.serviceHost = "service.test";
    const RouteHelper helper(ctx.env().ProgramDir);
    ASSERT_NO_FATAL_FAILURE(writeScript(helper, "#!/nonexistent/interpreter\n"));
    ASSERT_TRUE(helper.installed());
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    for (auto [e, text] : {std::pair{w->Load, "Москва"}, std::pair{w->Unload, "Тверь"}}) {
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }
    dialogs.clear();
    w->GetWayDistance();
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка запроса");
    EXPECT_FALSE(w->WaitingForRoute());
    dialogs.clear();
    w->ShowRouteOnMap();
    EXPECT_FALSE(w->WaitingForRoute());
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка запроса");
    EXPECT_TRUE(dialogs.lastText().contains("не запустилась")) << dialogs.lastText().toStdString();
    EXPECT_TRUE(opener->opened.isEmpty());
    close(w);
}

// "Определить расстояние" right after "Маршрут на карте", while the map's
// helper has not answered yet: the distance is asked, not dropped unseen.
TEST_P(OrderMenuWindows, TheDistanceAskedWhileTheMapStartsIsMeasured)
{
    if (server())
        GTEST_SKIP() << "the route helper does not depend on the database";
    ctx.env().Settings.serviceHost = "service.test";
    const RouteHelper helper(ctx.env().ProgramDir);
    // The map never answers; a distance is answered with its request.
    ASSERT_NO_FATAL_FAILURE(writeScript(helper, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
        "if [ \"$1\" = show ]; then rm -f Route.ini; exit 0; fi\n"
        "mv Route.ini Output.tmp && printf 'Way=42\\r\\n' >> Output.tmp && mv Output.tmp Output.ini\n"));
    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    w->RouteWaitPauseMs = 100;
    for (auto [e, text] : {std::pair{w->Load, "Москва"}, std::pair{w->Unload, "Тверь"}}) {
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }
    w->ShowRouteOnMap();
    ASSERT_TRUE(w->WaitingForRoute());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(helper.requestFile()); }, 10000));
    dialogs.clear();
    w->GetWayDistance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->KM->text() == "42"; }, 3000)) << w->KM->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitingForRoute(); }, 10000));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    close(w);
}

TEST_P(OrderMenuWindows, TheRealRouteHelperMeasuresTheRouteOnAMapPageOfTheLocalService)
{
    if (server())
        GTEST_SKIP() << "the helper does not depend on the database";
    const QString built = qEnvironmentVariable("KV_PROGRAM_DIR") + "/Route/route";
    if (!QFile::exists(built))
        GTEST_SKIP() << "the route helper is not built here (no Qt WebEngine)";
    test::FakeHttpServer maps;
    maps.setHandler([](const test::FakeRequest& r) -> std::optional<test::FakeAnswer> {
        if (!r.path.startsWith("/map?"))
            return std::nullopt;
        test::FakeAnswer a;
        a.body = "<html><body><div>Маршрут</div><div>A — B</div><div>64.8 км</div></body></html>";
        a.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        return a;
    });
    const RouteHelper helper(ctx.env().ProgramDir);
    ASSERT_TRUE(QDir().mkpath(helper.folder()));
    ASSERT_TRUE(QFile::copy(built, helper.program()));
    QFile config(ctx.env().ProgramDir + "config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Service]\r\nHost=" + maps.url().toUtf8() + "\r\n[Route]\r\nTimeLimit=20\r\n");
    config.close();
    ctx.env().Settings.serviceHost = maps.host();

    TOrderForm* w = newOrder();
    ASSERT_NE(w, nullptr);
    // The helper starts a browser: the order window waits longer than in use.
    w->RouteWaitPauseMs = 400;
    w->Load->setText("Москва, Тверская 1");
    Q_EMIT w->Load->textEdited(w->Load->text());
    w->Unload->setText("Тверь & Клин");
    Q_EMIT w->Unload->textEdited(w->Unload->text());
    EXPECT_TRUE(runItem(w->GetWayBtn, w->WayMenu, "Определить расстояние"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitingForRoute(); }, 30000));
    EXPECT_EQ(w->KM->text(), "64,8") << dialogs.lastText().toStdString();
    EXPECT_FALSE(QFile::exists(helper.answerFile()));
    EXPECT_FALSE(QFile::exists(helper.requestFile()));
    bool asked = false;
    for (const test::FakeRequest& r : maps.received())
        asked = asked || r.path == "/map?from=Москва, Тверская 1&to=Тверь & Клин";
    EXPECT_TRUE(asked);
    close(w);
}

TEST_P(OrderMenuWindows, TheDistanceLinkFitsBesideTheKilometresAtNineAndTwelvePoints)
{
    if (server())
        GTEST_SKIP() << "the layout does not depend on the database";
    ctx.env().Settings.serviceHost = "service.test";
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        TOrderForm* w = newOrder();
        ASSERT_NE(w, nullptr);
        w->SubWindow()->showMaximized();
        w->Pager->setCurrentWidget(w->PaymentPage);
        test::SettleLayouts();
        EXPECT_TRUE(w->GetWayBtn->isVisible());
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt";
        close(w);
    }
}

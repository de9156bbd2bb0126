// The route planner export through the main window: the ribbon command on
// the journal's selection (refused without one), the grid of the selected
// orders in the journal's order, the options rewriting their columns at
// once, a cell edited by hand reaching the file, the file of the user's
// choice (none when he cancels, a message when it cannot be written) and
// the options kept for the next window, F1 and Esc; its texts at 9 and 12 pt.
#include "../journal/SampleOrders.h"
#include "desk/windows/DeskCommands.h"
#include "desk/windows/ExportRouteUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class ExportRouteWindow : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
        kv::test::addSampleOrders(ctx.db());
        Query a(ctx.db(), QStringLiteral("update Заказы set Загрузка=:L, Разгрузка=:U where ID in (1, 2)"));
        a.bind(QStringLiteral("L"), QStringLiteral("Москва, Ленина 1")).bind(QStringLiteral("U"), QStringLiteral("Тверь; Клин"));
        a.exec();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindDeskCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        settle();
        journal = OpenOrdersJournal(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        settle();
    }
    void TearDown() override
    {
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // Selects the journal's rows of these orders and gives their IDs in the
    // journal's order.
    QStringList select(const QList<int>& ids)
    {
        QStringList shown;
        journal->Grid->ClearSelection();
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r) {
            const int id = int(journal->Journal().rows.id(r));
            if (ids.contains(id)) {
                journal->Grid->SelectRow(r, true);
                shown << QString::number(id);
            }
        }
        settle();
        return shown;
    }
    TExportRouteForm* window()
    {
        for (TChildForm* w : desk->ChildWindows())
            if (auto* t = qobject_cast<TExportRouteForm*>(w))
                return t;
        return nullptr;
    }
    TExportRouteForm* run()
    {
        QAction* a = desk->Command(cmd::MaxoptraBtn);
        EXPECT_TRUE(a && a->isVisible());
        if (!a)
            return nullptr;
        a->trigger();
        settle();
        return window();
    }
    QString column(TExportRouteForm* w, int c) const
    {
        QStringList cells;
        for (const QStringList& row : w->GridRows())
            cells << row.value(c);
        return cells.join(u'|');
    }
    QString constant(const QString& key) { return ctx.settings().LoadConstantValue(key); }

    AppContext ctx;
    std::shared_ptr<kv::test::RecordingMessages> messages = std::make_shared<kv::test::RecordingMessages>();
    std::shared_ptr<kv::test::RecordingOpener> opener = std::make_shared<kv::test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
};
KV_INSTANTIATE_DB_TEST(ExportRouteWindow);

}  // namespace

TEST_P(ExportRouteWindow, TheSelectedOrdersGoToTheFileOfTheUsersChoice)
{
    // No selection: refused, no window.
    journal->Grid->ClearSelection();
    settle();
    {
        kv::test::ModalAnswerer answerer;
        EXPECT_EQ(run(), nullptr);
        EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("Ошибка")});
    }

    const QStringList order = select({2, 1});
    ASSERT_EQ(order.size(), 2);
    TExportRouteForm* w = run();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Планирование маршрута на Максоптра"));
    EXPECT_EQ(w->OrderList, order) << "the selected rows in the journal's order";
    EXPECT_EQ(w->CentreName->text(), QStringLiteral("Kalvaro")) << "nothing stored yet";
    EXPECT_TRUE(w->Grid->hasFocus() || !w->isActiveWindow());
    // Per order a loading row and two unloading rows, numbered over the grid.
    EXPECT_EQ(column(w, 1), QStringList({order[0] + "-1", order[0] + "-2", order[0] + "-3", order[1] + "-4",
                                         order[1] + "-5", order[1] + "-6"})
                                .join(u'|'));
    EXPECT_EQ(column(w, 10), QStringLiteral("Москва, Ленина 1|Тверь|Клин|Москва, Ленина 1|Тверь|Клин"));
    EXPECT_TRUE(w->Grid->isColumnHidden(0));
    EXPECT_TRUE(w->Grid->isColumnHidden(9));
    EXPECT_FALSE(w->Grid->isColumnHidden(10));
    for (const int points : {9, 12}) {
        const kv::test::AppFontSize font(points);
        kv::test::ShowLaidOut(w);
        EXPECT_EQ(kv::test::TextFaults(w), QStringList()) << points;
    }

    // The options rewrite their columns at once; a hand edit stays until a reload.
    w->AutoType->insert(QStringLiteral("Тент"));
    EXPECT_EQ(column(w, 18), QStringLiteral("Тент|Тент|Тент|Тент|Тент|Тент"));
    w->CentreName->setText(QStringLiteral("Север"));
    EXPECT_EQ(column(w, 3), QStringLiteral("Север|Север|Север|Север|Север|Север"));
    w->CentreAddress->setText(QStringLiteral("Химки"));
    // A cell edited in the grid, its editor still open when "Выгрузить" is pressed.
    w->Grid->setCurrentCell(0, 5);
    w->Grid->editItem(w->Grid->item(0, 5));
    settle();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : w->Grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Склад; \"Запад\""));

    // Cancelled: no file, nothing stored.
    QStringList proposed;
    QString answer;
    w->AskFileName = [&](const QString& name) {
        proposed << name;
        return answer;
    };
    w->OKBtn->click();
    settle();
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_EQ(constant(QStringLiteral("MaxoptraCentreName")), QString());

    // Chosen: the file of the grid as it stands, the options stored.
    kv::test::TempDir dir;
    answer = dir.path() + QStringLiteral("route.csv");
    w->OKBtn->click();
    settle();
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_TRUE(proposed.last().startsWith(QStringLiteral("Север_"))) << proposed.last().toStdString();
    EXPECT_TRUE(proposed.last().endsWith(QStringLiteral(".2024.csv"))) << "the start of the last order";
    EXPECT_TRUE(messages->shown.isEmpty());
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = fromWindows1251(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8) << "header, six rows, nothing after the last CR LF";
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("orderReference;date;distributionCentreName;")));
    EXPECT_TRUE(lines[1].startsWith(order[0] + QStringLiteral("-1;\"\";Север;Химки;\"Склад; \"\"Запад\"\"\";")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(u';') - 1, 29) << "30 fields (one ';' inside the quoted one)";
    EXPECT_TRUE(lines[7].isEmpty());
    EXPECT_EQ(constant(QStringLiteral("MaxoptraCentreName")), QStringLiteral("Север"));
    EXPECT_EQ(constant(QStringLiteral("MaxoptraCentreAddress")), QStringLiteral("Химки"));
    EXPECT_EQ(constant(QStringLiteral("MaxoptraAutoType")), QStringLiteral("Тент"));
    ASSERT_EQ(window(), w) << "the window stays open";

    // A file that cannot be written: the message, the options not stored.
    w->CentreName->setText(QStringLiteral("Юг"));
    answer = dir.path() + QStringLiteral("нет/route.csv");
    w->OKBtn->click();
    settle();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown.first().title, QStringLiteral("Ошибка сохранения"));
    EXPECT_EQ(constant(QStringLiteral("MaxoptraCentreName")), QStringLiteral("Север"));
    messages->shown.clear();

    // "Субподрядчики" reloads: the hand edit is gone.
    w->ShowSubWorkers->click();
    settle();
    EXPECT_EQ(w->Grid->item(0, 5)->text(), order[0] == QStringLiteral("2") ? QStringLiteral("Альфа") : QStringLiteral("Вега"));
    EXPECT_EQ(w->Grid->rowCount(), 6) << "the samples engage no subcontractor";

    // F1: the help page of the window.
    QTest::keyClick(w, Qt::Key_F1);
    ASSERT_FALSE(opener->opened.isEmpty());
    EXPECT_EQ(opener->opened.last(), QStringLiteral("https://127.0.0.1:9/help/planirovanie_marshruta.html"));

    // Esc closes; the next window starts from what was exported.
    QTest::keyClick(w, Qt::Key_Escape);
    settle();
    EXPECT_EQ(window(), nullptr);
    w = run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CentreName->text(), QStringLiteral("Север"));
    EXPECT_EQ(w->CentreAddress->text(), QStringLiteral("Химки"));
    EXPECT_EQ(w->AutoType->text(), QStringLiteral("Тент"));
    EXPECT_EQ(column(w, 3).split(u'|').first(), QStringLiteral("Север"));
    w->CloseBtn->click();
    settle();
    EXPECT_EQ(window(), nullptr);
}

#include "platform/db/Query.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/windows/DesktopLife.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "startup/SendModeLock.h"
#include "startup/windows/DesktopShow.h"
#include "support/CommandPrinter.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>

#include <QScreen>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// A child window with unsaved edits that refuses to close.
class BusyWindow : public TChildForm {
    Q_OBJECT

public:
    using TChildForm::TChildForm;
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            TChildForm::closeEvent(e);
    }
};

struct Desk {
    test::TestDatabase t{db::Backend::SQLite};
    AppContext ctx;
    TDesktopForm form;
    TDesktopLife* life;
    Desk() : form((test::StartContext(ctx, t), ctx))
    {
        life = new TDesktopLife(form);
        ctx.session().UserID = 1;
        ctx.session().Status_ID = 1;
        ctx.session().UserFullName = "Администратор";
        ctx.session().WorkstationID = "X";
        form.show();
    }
    int st()
    {
        Query q(t.db(), "select ST from Пользователи where ID=1");
        q.open();
        return q.integer("ST");
    }
};

}  // namespace

TEST(DesktopLife, UserAuthorizationLoadsTheUser)
{
    Desk d;
    d.life->UserAuthorization();
    EXPECT_TRUE(d.form.rights().ACCESS_ORDER_NEW);
    EXPECT_TRUE(d.form.rights().FIELD_CLT.View);
    EXPECT_EQ(d.form.StatusBar->panelText(3), "Администратор");
    Query q(d.t.db(), "select Действие from Протокол where User_ID=1");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.str("Действие"), "Вход в систему");
}

// Nothing of the ribbon is built before the sign-in: the commands are bound,
// and the ribbon built as they bind, when the sign-in hands over.
TEST(DesktopLife, TheCommandsAreBoundAtTheSignIn)
{
    Desk d;
    int binds = 0;
    d.life->BindCommands = [&] {
        ++binds;
        d.form.BindCommand(cmd::AboutBtn, [] {});
    };
    EXPECT_TRUE(d.form.MainMenu->findChildren<QToolButton*>(QStringLiteral("RibbonLarge")).isEmpty());
    EXPECT_TRUE(d.form.MainMenu->findChildren<QToolButton*>(QStringLiteral("RibbonTab")).isEmpty());
    d.life->UserAuthorization();
    EXPECT_EQ(binds, 1);
    EXPECT_FALSE(d.form.MainMenu->findChildren<QToolButton*>(QStringLiteral("RibbonTab")).isEmpty());
    EXPECT_TRUE(d.form.HasHandler(cmd::AboutBtn));
    // Once.
    d.life->UserAuthorization();
    EXPECT_EQ(binds, 1);
}

// The messages Qt logs while it lives.
class LoggedMessages {
public:
    LoggedMessages() { previous = qInstallMessageHandler(&LoggedMessages::handler); }
    ~LoggedMessages() { qInstallMessageHandler(previous); }
    static inline QStringList messages;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); }
    QtMessageHandler previous = nullptr;
};

TEST(DesktopLife, EveryStartupBindingFindsItsCommand)
{
    Desk d;
    LoggedMessages::messages.clear();
    {
        LoggedMessages log;
        BindStartupCommands(d.form, *d.life);
    }
    // A binding to an item the main window does not hold is refused aloud.
    for (const QString& m : LoggedMessages::messages)
        EXPECT_FALSE(m.startsWith("BindCommand")) << m.toStdString();
    // What shows is a command of the main window's ribbon: the bound
    // commands, their drop-down menus and separators.
    int bound = 0;
    for (const QString& name : d.form.MainMenu->commandNames()) {
        QAction* action = d.form.MainMenu->command(name);
        if (!action->isVisible())
            continue;
        const std::optional<CommandId> id = FindMainCommand(name);
        ASSERT_TRUE(id.has_value()) << name.toStdString();
        EXPECT_EQ(d.form.Command(*id), action);
        if (!action->menu() && !action->isSeparator())
            ++bound;
    }
    EXPECT_GT(bound, 0);
    EXPECT_TRUE(d.form.Command(cmd::AboutBtn)->isVisible());
}

TEST(DesktopLife, ExitAsksTheOpenWindowsFirst)
{
    Desk d;
    d.t.db().exec("update Пользователи set ST=1, PC='X' where ID=1");
    d.t.db().exec("insert into UseNow (Order_ID, User_ID) values (3, 1)");
    auto* busy = new BusyWindow(d.ctx);
    busy->setWindowTitle("Заказ");
    d.form.Host().AttachChild(busy);
    d.form.Host().ShowChild(busy);

    // The window with unsaved edits keeps the program running.
    EXPECT_FALSE(d.form.close());
    EXPECT_TRUE(d.form.ADOConnection1.isOpen());
    EXPECT_EQ(d.st(), 1);

    busy->refuse = false;
    EXPECT_TRUE(d.form.close());
    EXPECT_FALSE(d.form.ADOConnection1.isOpen());
    EXPECT_EQ(d.st(), 0);
    Query marks(d.t.db(), "select count(*) as N from UseNow");
    marks.open();
    EXPECT_EQ(marks.integer("N"), 0);
    Query log(d.t.db(), "select Действие from Протокол order by ID desc");
    log.open();
    EXPECT_EQ(log.str("Действие"), "Завершение работы");
}

TEST(DesktopLife, ConfirmedExitAndAFailingCleanUp)
{
    Desk d;
    d.ctx.options().system.ConfirmExit = true;
    {
        test::ModalAnswerer no([](QDialog* dlg) { dlg->reject(); });
        EXPECT_FALSE(d.form.close());
        EXPECT_EQ(no.titles, QStringList{"Завершение работы"});
    }
    // A clean-up statement that fails does not stop the exit.
    d.t.db().exec("drop table BusyInfo");
    test::ModalAnswerer yes([](QDialog* dlg) {
        if (auto* q = qobject_cast<TMessageQuestion*>(dlg))
            q->YesBtn->click();
        else
            dlg->accept();
    });
    EXPECT_TRUE(d.form.close());
}

TEST(DesktopLife, ScheduledBackupAtExit)
{
    Desk d;
    d.form.SaveConstantValue("BackupMode", "1");
    d.form.SaveConstantValue("BackupPath", d.t.dir().path() + "копии");
    test::ModalAnswerer ok;
    EXPECT_TRUE(d.form.close());
    EXPECT_EQ(ok.titles, QStringList{"Резервное копирование"});
    EXPECT_TRUE(QFile::exists(d.t.dir().path() + "копии/" +
                              "DataBASE_" + QDate::currentDate().toString("dd-MM-yyyy") + ".KV"));
    Query q(d.t.db(), "select Значение from Константы where Ключ='BackupLastTime'");
    q.open();
    EXPECT_FALSE(q.str("Значение").isEmpty());
}

TEST(DesktopLife, ManualBackupAndCompaction)
{
    Desk d;
    const QString target = d.t.dir().path() + "manual.KV";
    d.life->chooseBackupFile = [&](const QString& suggested) {
        EXPECT_EQ(suggested, "DataBASE_" + QDate::currentDate().toString("dd-MM-yyyy") + ".KV");
        return target;
    };
    {
        test::ModalAnswerer ok;
        d.life->ReserveDatabaseBtnClick();
        EXPECT_EQ(ok.titles, QStringList{"Выполнено"});
    }
    EXPECT_TRUE(QFile::exists(target));
    // Over the working file itself: refused, reported, nothing changed.
    d.life->chooseBackupFile = [&](const QString&) { return d.form.env().WorkBase; };
    {
        test::ModalAnswerer ok;
        d.life->ReserveDatabaseBtnClick();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка операции"});
    }
    // Compaction while another connection (the test's own) has the file
    // open: refused and reported; alone: made.
    {
        test::ModalAnswerer ok;
        d.life->CompactDatabaseBtnClick(true);
        EXPECT_EQ(ok.titles, QStringList{"Ошибка операции"});
        EXPECT_TRUE(d.life->ResultMessage.startsWith("Сжатие невозможно")) << d.life->ResultMessage.toStdString();
    }
    d.t.db().close();
    // Files that no row names (an order's and a card's, as a save cut short
    // leaves them) go with the same run.
    const QString orphans[] = {d.form.env().DocDir + "4242/акт.pdf", d.form.env().CardDir + "CLT_3/.0a1b2c.part"};
    for (const QString& path : orphans) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("осталось после сбоя");
    }
    {
        test::ModalAnswerer ok;
        d.life->CompactDatabaseBtnClick(true);
        EXPECT_EQ(ok.titles, QStringList{"Выполнено"});
    }
    for (const QString& path : orphans)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    Query q(d.form.ADOConnection1, "select Значение from Константы where Ключ='Ver_DB'");
    q.open();
    EXPECT_EQ(q.str("Значение"), "3.0");
}

// Clean-up statements that fail before a compaction are told one a line,
// each as the database said it.
TEST(DesktopLife, FailedCleanUpStatementsAreToldOneALine)
{
    Desk d;
    d.t.db().exec("drop table BusyInfo");
    d.t.db().exec("drop table Доставлены");
    QStringList texts;
    test::ModalAnswerer ok([&](QDialog* dlg) {
        if (auto* m = qobject_cast<TMessageInformation*>(dlg))
            texts << m->Message->HTMLText();
        dlg->accept();
    });
    d.life->CompactDatabaseBtnClick(true);
    ASSERT_EQ(ok.titles, QStringList{"Ошибка операции"});
    ASSERT_EQ(texts.size(), 1);
    const QStringList lines = texts.first().split("<br>");
    ASSERT_EQ(lines.size(), 2) << texts.first().toStdString();
    EXPECT_TRUE(lines[0].contains("Доставлены")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("BusyInfo")) << lines[1].toStdString();
    EXPECT_FALSE(texts.first().contains("&lt;br&gt;"));
}

// The connection's check that fails at each tick (the database gone for the
// night) tells it once while its message is open: the box runs the timer,
// and the ticks meanwhile try again without opening box over box.
TEST(DesktopLife, AFailingConnectionCheckIsToldOnceWhileItsMessageIsOpen)
{
    Desk d;
    const QString file = d.form.env().WorkBase;
    d.t.db().close();
    d.form.ADOConnection1.close();
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    QStringList shown;
    ui::SetApplicationErrorReporter([&](const QString& m) {
        shown << m;
        if (shown.size() < 4) {
            d.life->PingTimerTimer();
            d.life->PingTimerTimer();
        }
    });
    d.life->PingTimerTimer();
    EXPECT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    // Closed: the next failing tick tells it again.
    d.life->PingTimerTimer();
    EXPECT_EQ(shown.size(), 2);
    ui::SetApplicationErrorReporter({});
    ASSERT_TRUE(QFile::rename(file + ".away", file));
    d.life->PingTimerTimer();
    EXPECT_TRUE(d.form.ADOConnection1.isOpen());
}

TEST(DesktopLife, SendRunsNeverOverlap)
{
    Desk d;
    int started = 0;
    d.life->startSendRun = [&] { ++started; };
    d.life->SendTimeTimer();
    EXPECT_EQ(started, 0);  // the option is off
    d.ctx.options().system.MobileSending = true;
    d.life->SendTimeTimer();
    EXPECT_EQ(started, 1);
    SendModeLock running(d.form.env().WorkDir);
    ASSERT_TRUE(running.tryAcquire());
    d.life->SendTimeTimer();
    EXPECT_EQ(started, 1);
}

// At the first start (no state stored) the main window fills the screen,
// maximised; later it opens as the user left it: maximised, or a normal
// window that fills the screen's work area.
TEST(DesktopLife, TheWindowFillsTheScreenAtTheFirstStartThenKeepsTheUsersState)
{
    Desk d;
    d.form.showNormal();
    d.form.resize(1066, 666);
    // A maximised child window says nothing about the main window.
    d.form.MaxWinState = false;
    d.life->UserAuthorization();
    EXPECT_TRUE(d.form.windowState() & Qt::WindowMaximized);

    d.ctx.settings().SaveParamValue("MaxWindowState", 0);
    d.form.MaxWinState = true;
    d.life->UserAuthorization();
    EXPECT_FALSE(d.form.windowState() & Qt::WindowMaximized);
    // From the work area's corner, as high as it (as wide as it where the
    // window's least width allows).
    const QRect area = d.form.screen()->availableGeometry();
    EXPECT_EQ(d.form.frameGeometry().topLeft(), area.topLeft());
    EXPECT_EQ(d.form.frameGeometry().height(), area.height());
    EXPECT_GE(d.form.frameGeometry().width(), area.width());

    d.ctx.settings().SaveParamValue("MaxWindowState", 1);
    d.life->UserAuthorization();
    EXPECT_TRUE(d.form.windowState() & Qt::WindowMaximized);
}

TEST(DesktopLife, TheSettingsComeWithTheSignInAndGoAtExit)
{
    Desk d;
    d.t.db().exec("insert into Константы (Ключ, Значение) values ('ConfirmExit', '1')");
    d.t.db().exec("insert into Константы (Ключ, Значение) values ('CurrencyValue', ' руб.')");
    d.t.db().exec("delete from Фирмы");
    Query f(d.t.db(), "insert into Фирмы (Firm, MainFirm, Active) values ('Альфа', :M, :A)");
    f.bind("M", d.t.db().dialect().GetBool(true)).bind("A", d.t.db().dialect().GetBool(true)).exec();
    // What the sign-in read from the user's row.
    d.ctx.options().MY_FAV_LIST = {"+AboutBtn", "CRMBtn"};
    BindStartupCommands(d.form, *d.life);
    d.life->UserAuthorization();
    EXPECT_TRUE(d.ctx.options().system.ConfirmExit);
    EXPECT_EQ(d.ctx.caches().Currency, " руб.");
    EXPECT_EQ(d.ctx.caches().CurrencyList.value(0), "руб.");
    EXPECT_EQ(d.ctx.caches().Firms.CurrentFirm, "Альфа");
    EXPECT_EQ(d.form.StatusBar->panelText(5), "Альфа");
    EXPECT_FALSE(d.ctx.caches().OrderStateList.isEmpty());
    ASSERT_FALSE(d.form.FavoriteSub->actions().isEmpty());
    EXPECT_EQ(d.form.FavoriteSub->actions().first()->objectName(), "AboutBtn");

    // The pages, built when the settings view first opens, show the options
    // read; a box clicked there is written at exit.
    EXPECT_EQ(d.form.ConfirmExit, nullptr);
    d.form.BuildSettingsPages();
    EXPECT_TRUE(d.form.ConfirmExit->isChecked());
    d.form.MobileSending->click();
    d.ctx.options().MY_FAV_LIST.append("+FindBtn");
    test::ModalAnswerer yes([](QDialog* dlg) {
        if (auto* q = qobject_cast<TMessageQuestion*>(dlg))
            q->YesBtn->click();
        else
            dlg->accept();
    });
    EXPECT_TRUE(d.form.close());
    Query c(d.t.db(), "select Значение from Константы where Ключ='MobileSending'");
    c.open();
    EXPECT_EQ(c.str("Значение"), "1");
    Query u(d.t.db(), "select ST, Favorites from Пользователи where ID=1");
    u.open();
    EXPECT_EQ(u.integer("ST"), 0);
    EXPECT_EQ(u.str("Favorites"), "+AboutBtn\r\nCRMBtn\r\n+FindBtn\r\n");
}

#include "DesktopLifeTest.moc"

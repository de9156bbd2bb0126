#include "SmsMailingFixture.h"

#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SmsCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MassSendOpeners.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::FakeAnswer;

class SmsMailingWindow : public test::SmsMailingFixture {
protected:
    void SetUp() override
    {
        SmsMailingFixture::SetUp();
        Query(db(), QStringLiteral("delete from SMS")).exec();
        insert("SMS", {{"ID", 1}, {"ServiceLogin", "firm"}, {"ServicePass", "mass-s3cret"},
                       {"ServiceAddress", QString(server.host() + "/send/")}, {"FromName", "Kalvaro"}});
        server.setHandler([](const test::FakeRequest& r) -> std::optional<FakeAnswer> {
            if (!r.path.startsWith(QStringLiteral("/send/")))
                return std::nullopt;
            // The second performer's number is refused.
            if (r.path.contains(QStringLiteral("79162000003")))
                return FakeAnswer{200, "ERROR: number blocked", {}};
            return FakeAnswer{200, "77=accepted", {}};
        });
        ctx.rights().ACCESS_CONTROL_SMS_LIST = true;
        desk = std::make_unique<TDesktopForm>(ctx);
        BindSmsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        desk.reset();
        SmsMailingFixture::TearDown();
    }
    TNotificationManagerForm* open()
    {
        QAction* a = desk->Command(cmd::NotificationManagerBtn);
        EXPECT_TRUE(a && a->isVisible() && a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        auto* w = qobject_cast<TNotificationManagerForm*>(desk->FindChildWindow("NotificationManagerForm"));
        if (w) {
            net::HttpOptions o = SmsGateway::DefaultOptions();
            o.caFile = ca.writeCertificate(dir.path());
            o.timeoutSeconds = 5;
            w->httpOptions = o;
        }
        return w;
    }
    static QStringList rows(QTableWidget* g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            if (!g->isRowHidden(r))
                out << g->item(r, 1)->text();
        }
        return out;
    }

    test::FakeHttpServer server{ca.issueServer()};
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(SmsMailingWindow);

TEST_P(SmsMailingWindow, ARunSendsToTheTickedRowsAndCollectsEveryAnswer)
{
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "SMS-рассылка");
    w->Pages->setCurrentIndex(2);
    EXPECT_EQ(rows(w->WorkerGrid), (QStringList{"Перевозчик 1", "Перевозчик 1 — Агент", "Перевозчик 2"}));
    w->WorkerGrid->item(0, 0)->setCheckState(Qt::Checked);
    w->WorkerGrid->item(2, 0)->setCheckState(Qt::Checked);

    w->SendBtn->click();  // no text yet
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка отправки"});
    w->Msg->setPlainText(QString(700, u'ж'));
    EXPECT_EQ(w->Msg->toPlainText().size(), 600);
    w->Msg->setPlainText("Завтра работаем с 8:00");
    messages->shown.clear();
    w->SendBtn->click();
    EXPECT_EQ(server.received().size(), 2);
    ASSERT_EQ(w->results().size(), 2);
    EXPECT_EQ(w->results()[0], "Перевозчик 1\t79162000001\tСообщение отправлено");
    EXPECT_TRUE(w->results()[1].startsWith("Перевозчик 2\t79162000003\tОшибка"));
    EXPECT_TRUE(w->results()[1].contains("number blocked"));
    EXPECT_EQ(QApplication::clipboard()->text(), w->results().join('\n'));
    EXPECT_EQ(messages->titles(), QStringList{"Рассылка завершена"});
    EXPECT_FALSE(w->running());
    EXPECT_TRUE(w->Progress->isHidden());
    EXPECT_TRUE(w->Pages->isEnabled());
    Query q(db(), QStringLiteral("select count(*) as N from SMS_Log"));
    q.open();
    EXPECT_EQ(q.integer("N"), 2);
    for (const test::FakeRequest& r : server.received())
        EXPECT_FALSE(QString::fromUtf8(r.target).contains("s3cret"));
    EXPECT_FALSE(w->results().join(' ').contains("s3cret"));
}

TEST_P(SmsMailingWindow, FiltersSearchTickAllAndCopyNumbers)
{
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    w->Pages->setCurrentIndex(0);
    EXPECT_EQ(rows(w->ClientGrid), QStringList{"Альфа"});
    w->ClientGroup->setCurrentIndex(w->ClientGroup->findText("Обычные"));
    EXPECT_EQ(rows(w->ClientGrid), QStringList{"Дельта O'Brien 100%_"});
    w->Pages->setCurrentIndex(3);
    w->WRKVehicleType->setCurrentIndex(w->WRKVehicleType->findText("Фура-тест"));
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 1"});
    w->WRKVehicleType->setCurrentIndex(0);
    w->SearchEdit->setText("  водитель 2");
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 2"});
    w->SearchEdit->clear();
    w->CopyBtn->click();
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка"});
    w->CheckAll->click();
    w->CopyBtn->click();
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    EXPECT_TRUE(copied.contains("79163000001"));
    EXPECT_TRUE(copied.contains("79163000002"));
    EXPECT_EQ(messages->titles().last(), "Уведомление");
    w->SendBtn->click();  // ticked but no text
    EXPECT_TRUE(server.received().isEmpty());
    for (int pt : {9, 12}) {
        const test::AppFontSize size(pt);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList()) << pt;
    }
}

TEST_P(SmsMailingWindow, WithoutTheRightTheCommandIsRefused)
{
    ctx.rights().ACCESS_CONTROL_SMS_LIST = false;
    desk->ApplyRights();
    QAction* a = desk->Command(cmd::NotificationManagerBtn);
    a->trigger();  // a disabled action does nothing; the handler checks as well
    EXPECT_EQ(desk->FindChildWindow("NotificationManagerForm"), nullptr);
}

TEST_P(SmsMailingWindow, AListOfPerformersOpensTheMailingOnTheirPagesAlone)
{
    const MassSendOpener sms = FindMassSendOpener(&desk->Host(), MassSendKind::Sms);
    ASSERT_TRUE(sms);
    sms({worker2, worker2});
    QCoreApplication::processEvents();
    auto* w = qobject_cast<TNotificationManagerForm*>(desk->FindChildWindow("NotificationManagerForm"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Pages->isTabVisible(0));
    EXPECT_FALSE(w->Pages->isTabVisible(1));
    EXPECT_EQ(w->Pages->currentIndex(), 2);
    EXPECT_EQ(rows(w->WorkerGrid), QStringList{"Перевозчик 2"});
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 2"});
    EXPECT_TRUE(w->SendBtn->isEnabled());
    // The open window takes the next list.
    sms({worker1});
    QCoreApplication::processEvents();
    EXPECT_EQ(desk->FindChildWindow("NotificationManagerForm"), w);
    EXPECT_EQ(rows(w->WorkerGrid), (QStringList{"Перевозчик 1", "Перевозчик 1 — Агент"}));

    // Without the right: refused where it runs.
    ctx.rights().ACCESS_CONTROL_SMS_LIST = false;
    w->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    sms({worker1});
    QCoreApplication::processEvents();
    EXPECT_EQ(desk->FindChildWindow("NotificationManagerForm"), nullptr);
}

// The e-mail notifications of a bulk run of the journal: one question for
// the whole run, then the messages go without a composer per event.
#include "../journal/SampleOrders.h"
#include "MessagingWindowsFixture.h"

#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "messaging/MailSettings.h"
#include "messaging/MailTemplates.h"
#include "messaging/Mailer.h"
#include "order/windows/BulkCommands.h"
#include "order/windows/BulkOrderForms.h"
#include "order/windows/OrderCommands.h"
#include "shell/CommandList.h"
#include "support/ModalAnswerer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// A composer shown is closed unsent; the run's progress is left running.
void closeComposer(QDialog* d)
{
    if (qobject_cast<TOrderToWordForm*>(d))
        d->reject();
}

class BulkNotifications : public MessagingWindows {
protected:
    void SetUp() override
    {
        MessagingWindows::SetUp();
        clock->set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        test::addSampleOrders(db());
        db().exec("update Оплата set ОплатаКлиента=0");
        BindJournalCommands(*desk);
        BindBulkCommands(*desk);
        BindOrderCommands(*desk);
        BindMessagingCommands(*desk);  // again: the order commands are there now
        settle();
        journal = OpenOrdersJournal(*desk);
        AttachBulkCommandsToJournal(*desk);
        settle();
    }
    void select(const QList<int>& ids)
    {
        journal->Grid->ClearSelection();
        for (const int id : ids)
            for (int r = 0; r < journal->Journal().rows.rowCount(); ++r)
                if (journal->Journal().rows.id(r) == id)
                    journal->Grid->SelectRow(r, true);
        settle();
    }
    // A template on the client's payment that is not sent by itself.
    void clientPaymentTemplate(const QString& body)
    {
        MailTemplate t;
        t.Name = "Оплата получена";
        t.Subject = "Оплата по заказу $КЛТ_N$";
        t.Body = body;
        ASSERT_FALSE(MailTemplateStore(ctx).Save(t));
        t.SendEvent = "CLT_PAY";
        t.ClientNotify = true;
        t.AutoSend = false;
        MailTemplateStore(ctx).SaveSending(t);
    }
    // The marks window sets the client's payment of the selected orders.
    void setClientPayment()
    {
        QAction* a = desk->Command(cmd::SetPaymentBtn);
        ASSERT_TRUE(a && a->isVisible());
        a->trigger();
        settle();
        TMultiSetForm* w = nullptr;
        for (TChildForm* c : desk->ChildWindows())
            if (auto* m = qobject_cast<TMultiSetForm*>(c))
                w = m;
        ASSERT_TRUE(w);
        w->Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(1);
        w->Field<QComboBox>(QStringLiteral("ClientPayment"))->setCurrentIndex(0);
        ASSERT_TRUE(w->Field<QCheckBox>(QStringLiteral("CLT"))->isChecked());
        w->OKBtn->click();
        settle();
    }
    // The events of the run: one per client of the orders it marked paid.
    int clients()
    {
        Query q(db(), "select count(distinct Заказы.Клиент_ID) from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID"
                      " and Оплата.ОплатаКлиента<>0");
        q.open();
        return q.value(0).toInt();
    }
    int questions() const
    {
        int n = 0;
        for (const auto& m : messages->shown)
            n += m.kind == "question";
        return n;
    }

    TOrdersListForm* journal = nullptr;
};

TEST_F(BulkNotifications, OneQuestionThenEveryMessageGoesWithoutAComposer)
{
    db().exec("update Клиенты set EMAIL='client@example.test', StopMail=0");
    clientPaymentTemplate("Спасибо за оплату.");
    // A composer shown would be recorded here (and closed unsent).
    test::ModalAnswerer modal(closeComposer);
    messages->answers = {true};
    select({1, 2, 3});
    setClientPayment();
    const int events = clients();
    ASSERT_GT(events, 1);

    EXPECT_EQ(questions(), 1);
    EXPECT_FALSE(modal.titles.contains(Composer(*desk).windowTitle())) << modal.titles.join(u',').toStdString();
    EXPECT_EQ(int(sink.messages().size()), events);
    Query q(db(), "select count(*) from Отправленные");
    q.open();
    EXPECT_EQ(q.value(0).toInt(), events);
    // Everything went: nothing more to tell.
    EXPECT_EQ(messages->shown.size(), 1) << messages->titles().join(u',').toStdString();
}

TEST_F(BulkNotifications, WhatDidNotGoIsToldOnceAtTheEnd)
{
    // One client has no address: its message cannot go, the others go.
    db().exec("update Клиенты set EMAIL='client@example.test', StopMail=0");
    Query first(db(), "select Клиент_ID from Заказы where ID=1");
    first.open();
    db().exec("update Клиенты set EMAIL='' where ID=" + QString::number(first.integer("Клиент_ID")));
    db().exec("update Заказчики set ContactMail=''");
    clientPaymentTemplate("Спасибо.");
    test::ModalAnswerer modal(closeComposer);
    messages->answers = {true};
    select({1, 2, 3});
    setClientPayment();
    const int events = clients();
    ASSERT_GT(events, 1);

    EXPECT_EQ(questions(), 1);
    EXPECT_FALSE(modal.titles.contains(Composer(*desk).windowTitle()));
    Query sent(db(), "select count(*) from Отправленные");
    sent.open();
    const int went = sent.value(0).toInt();
    EXPECT_EQ(int(sink.messages().size()), went);
    EXPECT_EQ(went, events - 1);
    ASSERT_EQ(messages->shown.size(), 2) << messages->titles().join(u',').toStdString();
    EXPECT_EQ(messages->shown.last().title, "Уведомления");
    EXPECT_EQ(messages->last(), QStringLiteral("Отправлено писем <b>%1</b>, не отправлено <b>1</b>.<br><br>"
                                               "Не указан адрес электронной почты получателя.")
                                    .arg(went));
}

// What one message alone opens on the sink (STARTTLS shows as a connection
// of its own); the sink has then seen one MAIL command.
int oneMessageConnections(AppContext& ctx, test::FakeSmtpServer& sink, const QString& caFile)
{
    MailSettings s = LoadMailSettings(ctx, 1, 0);
    s.CaFile = caFile;
    MailDraft d;
    d.Recipients = "first@example.test";
    d.Subject = "x";
    EXPECT_EQ(Mailer(ctx).Send(d, s).Results.value(0).Outcome, MailOutcome::Sent);
    return sink.connections();
}

TEST_F(BulkNotifications, TheRunGoesOverOneConnectionAndADroppedOneIsMadeAnew)
{
    db().exec("update Клиенты set EMAIL='client@example.test', StopMail=0");
    clientPaymentTemplate("Спасибо за оплату.");
    const int one = oneMessageConnections(ctx, sink, caFile);
    ASSERT_GE(one, 1);
    test::ModalAnswerer modal(closeComposer);
    messages->answers = {true};
    select({1, 2, 3});
    setClientPayment();
    const int events = clients();
    ASSERT_GE(events, 2);
    EXPECT_EQ(int(sink.messages().size()), 1 + events);
    EXPECT_EQ(sink.connections(), 2 * one);

    // The server hangs up at the second message of the next run: the
    // connection is made anew and that message goes all the same.
    db().exec("update Оплата set ОплатаКлиента=0");
    sink.dropAtMail({1 + events + 2});
    messages->answers = {true};
    settle();
    select({1, 2, 3});
    setClientPayment();
    EXPECT_EQ(int(sink.messages().size()), 1 + 2 * events);
    EXPECT_EQ(sink.connections(), 4 * one);
    Query q(db(), "select count(*) from Отправленные");
    q.open();
    EXPECT_EQ(q.value(0).toInt(), 1 + 2 * events);
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(messages->shown.size(), 2) << messages->titles().join(u',').toStdString();
}

TEST_F(BulkNotifications, AMessageWhoseNewConnectionIsDroppedTooIsToldAtTheEnd)
{
    db().exec("update Клиенты set EMAIL='client@example.test', StopMail=0");
    clientPaymentTemplate("Спасибо.");
    oneMessageConnections(ctx, sink, caFile);
    // The second message of the run: hung up on, and on its retry.
    sink.dropAtMail({3, 4});
    test::ModalAnswerer modal(closeComposer);
    messages->answers = {true};
    select({1, 2, 3});
    setClientPayment();
    const int events = clients();
    ASSERT_GE(events, 2);
    EXPECT_EQ(int(sink.messages().size()), 1 + events - 1);
    ASSERT_EQ(messages->shown.size(), 2) << messages->titles().join(u',').toStdString();
    EXPECT_EQ(messages->shown.last().title, "Уведомления");
    EXPECT_TRUE(messages->last().startsWith(
        QStringLiteral("Отправлено писем <b>%1</b>, не отправлено <b>1</b>.<br><br>").arg(events - 1)))
        << messages->last().toStdString();
}

TEST_F(BulkNotifications, NoMeansNothingGoes)
{
    db().exec("update Клиенты set EMAIL='client@example.test', StopMail=0");
    clientPaymentTemplate("Спасибо.");
    test::ModalAnswerer modal(closeComposer);
    messages->answers = {false};
    select({1, 2});
    setClientPayment();
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(modal.titles.isEmpty());
    EXPECT_TRUE(sink.messages().isEmpty());
}

}  // namespace

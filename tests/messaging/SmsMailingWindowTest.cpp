/*
 * Drives the mass SMS window from the desktop as a user would: opens it by its command, filters
 * and ticks rows, sends, and then compares grids, result lines, clipboard, message boxes and the
 * SMS_Log table. Sending goes to a local fake server: SetUp() stores its address in the SMS row
 * before the desktop is created, and open() makes the window accept its certificate. Pages are
 * chosen by index: 0 is clients, 2 performers, 3 drivers. Column 0 of a recipient grid holds the
 * tick and column 1 the name.
 */
#include "SmsMailingFixture.h"

#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SmsCommands.h"
#include "platform/net/Waiting.h"
#include "performers/windows/SelectTagUnit.h"
#include "shell/windows/MassSendOpeners.h"
#include "ui/LinkLabel.h"
#include "shell/windows/DesktopUnit.h"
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
#include <QTimer>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::FakeAnswer;

class SmsMailingWindow : public test::SmsMailingFixture {
protected:
    void SetUp() override
    {
        SmsMailingFixture::SetUp();
        // Clears the table first, so that the row inserted next is the only set of gateway
        // settings.
        Query(db(), QStringLiteral("delete from SMS")).exec();
        insert("SMS", {{"ID", 1}, {"ServiceLogin", "firm"}, {"ServicePass", "mass-s3cret"},
                       {"ServiceAddress", QString(server.host() + "/send/")}, {"FromName", "Kalvaro"}});
        // Both answers have HTTP status 200: acceptance and refusal differ only in the body, so
        // the window has to read the text to tell them apart.
        server.setHandler([](const test::FakeRequest& r) -> std::optional<FakeAnswer> {
            if (!r.path.startsWith(QStringLiteral("/send/")))
                return std::nullopt;
            // The second performer's number is refused.
            if (r.path.contains(QStringLiteral("79162000003")))
                return FakeAnswer{200, "ERROR: number blocked", {}};
            return FakeAnswer{200, "77=accepted", {}};
        });
        // Granted before ApplyRights() runs below, because open() expects the command to be
        // visible and enabled. Tests that need the right missing take it away again themselves.
        ctx.rights().ACCESS_CONTROL_SMS_LIST = true;
        desk = std::make_unique<TDesktopForm>(ctx);
        // The handler is bound before HideUnavailableCommands(), and the command must still be
        // visible after that call.
        BindSmsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The desktop was built on ctx, so it is destroyed before the base class takes its own
        // state down.
        desk.reset();
        SmsMailingFixture::TearDown();
    }
    // Triggers the desktop command and looks the window up by its object name. The result is null
    // if no such window appeared, so callers assert on it before use.
    TNotificationManagerForm* open()
    {
        QAction* a = desk->Command(cmd::NotificationManagerBtn);
        EXPECT_TRUE(a && a->isVisible() && a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        auto* w = qobject_cast<TNotificationManagerForm*>(desk->FindChildWindow("NotificationManagerForm"));
        if (w) {
            // Starts from the gateway's default options and changes two: the test CA, without
            // which the fake server's certificate would not be accepted, and a timeout of five
            // seconds, so that a missing answer cannot hold the test for long.
            net::HttpOptions o = SmsGateway::DefaultOptions();
            o.caFile = ca.writeCertificate(dir.path());
            o.timeoutSeconds = 5;
            w->httpOptions = o;
        }
        return w;
    }
    // Names of the visible rows, in grid order. Hidden rows are skipped because the search narrows
    // a grid by hiding rows, while rowCount() still counts them.
    static QStringList rows(QTableWidget* g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            if (!g->isRowHidden(r))
                out << g->item(r, 1)->text();
        }
        return out;
    }

    // The open tag picker of that base name.
    TSelectTagForm* picker(const QString& base) const
    {
        // The object name needs only to begin with base. Invisible windows are passed over, so a
        // picker that is closed but not yet destroyed is not returned in place of the open one.
        for (TChildForm* c : desk->ChildWindows())
            if (c->objectName().startsWith(base) && c->isVisible())
                if (auto* p = qobject_cast<TSelectTagForm*>(c))
                    return p;
        return nullptr;
    }
    // Ticks the tag of that name in the picker and presses "Готово".
    static void choose(TSelectTagForm* p, const QStringList& names)
    {
        // In this grid the tick is in column 1 and the tag's name in column 2. A name that is not
        // found is silently ignored, and the checks that follow then show the missing filter.
        for (int r = 0; r < p->TagGrid->rowCount(); ++r)
            if (names.contains(p->TagGrid->item(r, 2)->text()))
                p->TagGrid->item(r, 1)->setCheckState(Qt::Checked);
        p->ReadyBtn->click();
        // processEvents() alone does not carry out pending deleteLater() requests here, so these
        // are delivered explicitly before the other events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Its certificate is issued by ca, whose own certificate open() hands to the window. Declared
    // before desk, the server also outlives it.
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
    // Rows 0 and 2 are ticked and the contact person between them is not, so exactly two messages
    // are expected.
    w->WorkerGrid->item(0, 0)->setCheckState(Qt::Checked);
    w->WorkerGrid->item(2, 0)->setCheckState(Qt::Checked);

    w->SendBtn->click();  // no text yet
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка отправки"});
    // 700 characters are offered and 600 must remain.
    w->Msg->setPlainText(QString(700, u'ж'));
    EXPECT_EQ(w->Msg->toPlainText().size(), 600);
    w->Msg->setPlainText("Завтра работаем с 8:00");
    // Forgets the error box from the attempt without text, so that the title check below sees only
    // what the run itself shows.
    messages->shown.clear();
    // click() returns only when the run is over, so the results can be read on the next lines
    // without waiting.
    w->SendBtn->click();
    EXPECT_EQ(server.received().size(), 2);
    ASSERT_EQ(w->results().size(), 2);
    // A result line is name, phone and outcome separated by tabs. The clipboard gets the same
    // lines joined by line breaks.
    EXPECT_EQ(w->results()[0], "Перевозчик 1\t79162000001\tСообщение отправлено");
    EXPECT_TRUE(w->results()[1].startsWith("Перевозчик 2\t79162000003\tОшибка"));
    EXPECT_TRUE(w->results()[1].contains("number blocked"));
    EXPECT_EQ(QApplication::clipboard()->text(), w->results().join('\n'));
    // A refused number does not change the closing message: the run still counts as completed.
    EXPECT_EQ(messages->titles(), QStringList{"Рассылка завершена"});
    EXPECT_FALSE(w->running());
    EXPECT_TRUE(w->Progress->isHidden());
    EXPECT_TRUE(w->Pages->isEnabled());
    Query q(db(), QStringLiteral("select count(*) as N from SMS_Log"));
    q.open();
    // The refused message is logged as well as the accepted one.
    EXPECT_EQ(q.integer("N"), 2);
    // The password that SetUp() stored must appear neither in the request target nor in the result
    // lines, which also go to the clipboard.
    for (const test::FakeRequest& r : server.received())
        EXPECT_FALSE(QString::fromUtf8(r.target).contains("s3cret"));
    EXPECT_FALSE(w->results().join(' ').contains("s3cret"));
}

TEST_P(SmsMailingWindow, FiltersSearchTickAllAndCopyNumbers)
{
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    w->Pages->setCurrentIndex(0);
    // Of the four clients only Альфа is left: the others are inactive, have a fixed line or repeat
    // its number. Choosing Дельта's group brings Дельта back.
    EXPECT_EQ(rows(w->ClientGrid), QStringList{"Альфа"});
    w->ClientGroup->setCurrentIndex(w->ClientGroup->findText("Обычные"));
    EXPECT_EQ(rows(w->ClientGrid), QStringList{"Дельта O'Brien 100%_"});
    w->Pages->setCurrentIndex(3);
    w->WRKVehicleType->setCurrentIndex(w->WRKVehicleType->findText("Фура-тест"));
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 1"});
    // Entry 0 of the list lifts the type filter, so the search that follows runs over all drivers.
    w->WRKVehicleType->setCurrentIndex(0);
    // Leading blanks and a small first letter: the search has to trim its text and ignore case.
    w->SearchEdit->setText("  водитель 2");
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 2"});
    w->SearchEdit->clear();
    // Nothing is ticked yet, so copying only reports an error. After CheckAll the numbers arrive
    // one to a line.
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
        // The layouts must settle at the new font size before the texts are measured against their
        // widgets.
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList()) << pt;
    }
}

// A message at its limit of 600 characters keeps what it holds: a letter
// typed or a text pasted in its middle is what does not fit, never its end.
TEST_P(SmsMailingWindow, WhatDoesNotFitTheMessageIsWhatWasAddedNotItsEnd)
{
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    // 300 letters, then 290 letters and the 10 characters of the signature, make exactly 600.
    // Position 300 is the seam between head and tail, so a character that pushed the end out would
    // show at once.
    const QString head(300, u'а');
    const QString tail = QString(290, u'б') + QStringLiteral("Ваша фирма");
    w->SetMessage(head + tail);
    ASSERT_EQ(w->Msg->toPlainText().size(), 600);
    QTextCursor c = w->Msg->textCursor();
    c.setPosition(300);
    w->Msg->setTextCursor(c);
    QTest::keyClick(w->Msg, Qt::Key_X);
    EXPECT_EQ(w->Msg->toPlainText(), head + tail);
    // Now 300 + 285 + 10 = 595 characters, which leaves room for five.
    w->SetMessage(head + QString(285, u'б') + QStringLiteral("Ваша фирма"));
    c = w->Msg->textCursor();
    c.setPosition(300);
    w->Msg->setTextCursor(c);
    w->Msg->insertPlainText(QStringLiteral("скидка 10%"));  // five of its ten fit
    EXPECT_EQ(w->Msg->toPlainText(), head + QStringLiteral("скидк") + QString(285, u'б') + QStringLiteral("Ваша фирма"));
    // A longer text handed over keeps its first 600 characters.
    w->SetMessage(QString(700, u'в'));
    EXPECT_EQ(w->Msg->toPlainText(), QString(600, u'в'));
}

TEST_P(SmsMailingWindow, WithoutTheRightTheCommandIsRefused)
{
    // SetUp() has already granted and applied the right, so it must be withdrawn and applied again
    // before the command is tried.
    ctx.rights().ACCESS_CONTROL_SMS_LIST = false;
    desk->ApplyRights();
    QAction* a = desk->Command(cmd::NotificationManagerBtn);
    a->trigger();  // a disabled action does nothing; the handler checks as well
    EXPECT_EQ(desk->FindChildWindow("NotificationManagerForm"), nullptr);
}

TEST_P(SmsMailingWindow, TagPickersNarrowThePerformersAndDrivers)
{
    const auto tag = [this](int type, const QString& name) { return insert("Метки", {{"Тип", type}, {"Метка", name}}); };
    const int night = tag(1, "Ночью");
    const int fridge = tag(2, "Рефрижератор");
    // The performer tag goes to worker1 and the vehicle tag to car2, which belongs to worker2.
    // Each filter alone finds someone, both together find nobody.
    insert("Отметки", {{"Контр", 1}, {"Контр_ID", worker1}, {"Метка_ID", night}});
    insert("Отметки", {{"Контр", 2}, {"Контр_ID", car2}, {"Метка_ID", fridge}});
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    w->Pages->setCurrentIndex(2);
    // The label's signal is emitted directly, which opens the picker without depending on a mouse
    // position.
    Q_EMIT w->SelectWorkerTag->clicked();
    TSelectTagForm* p = picker("NotificationSelectWorkerTagForm");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Выбор меток исполнителя");
    // The mode tells apart pickers that share a base name: 21 is the performer tag on the
    // performers' page, 31 the performer tag on the drivers' page and 32 the vehicle tag there.
    EXPECT_EQ(p->TagMode, 21);
    choose(p, {"Ночью"});
    EXPECT_EQ(w->WorkerTag->text(), "Ночью");
    // The field shows the tag's name and keeps its ID in the tool tip.
    EXPECT_EQ(w->WorkerTag->toolTip(), QString::number(night));
    // The contact person carries no tag, but stays listed with the tagged performer.
    EXPECT_EQ(rows(w->WorkerGrid), (QStringList{"Перевозчик 1", "Перевозчик 1 — Агент"}));

    // The drivers' vehicle tags, by a double click on the field.
    w->Pages->setCurrentIndex(3);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w->WRKAutoTag, &dbl);
    p = picker("NotificationSelectAutoTagForm");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Выбор меток транспорта");
    EXPECT_EQ(p->TagMode, 32);
    choose(p, {"Рефрижератор"});
    // Водитель 2 is the active driver of car2; Водитель 3 on the same vehicle is inactive.
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 2"});
    // And the performer's tag on top: no driver has both.
    Q_EMIT w->SelectWRKWorkerTag->clicked();
    p = picker("NotificationSelectWorkerTagForm");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TagMode, 31);
    choose(p, {"Ночью"});
    EXPECT_TRUE(rows(w->WRKGrid).isEmpty());

    // The tag fields are filled at this point, so the layout check covers them with real text at
    // both font sizes.
    for (const int page : {2, 3}) {
        w->Pages->setCurrentIndex(page);
        for (int pt : {9, 12}) {
            const test::AppFontSize size(pt);
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList()) << page << " " << pt;
        }
    }

    // Closing the window closes an open picker.
    Q_EMIT w->SelectWorkerTag->clicked();
    // QPointer turns null when the picker is destroyed, so the final check holds whether closing
    // deletes it or merely hides it, and never touches a dangling pointer.
    QPointer<TSelectTagForm> left = picker("NotificationSelectWorkerTagForm");
    ASSERT_TRUE(left);
    w->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!left || left->isHidden());
}

// The order history and the occupancy board open the window for their
// performers: the client lists hidden, the performer and driver lists
// limited to them; an open window is taken over.
TEST_P(SmsMailingWindow, OpenedForPerformersItListsOnlyThemAndTheirDrivers)
{
    const MassSendOpener open = FindMassSendOpener(&desk->Host(), MassSendKind::Sms);
    ASSERT_TRUE(open);
    // The same performer is passed twice and must still give a single row.
    open({worker2, worker2});
    auto* w = qobject_cast<TNotificationManagerForm*>(desk->FindChildWindow("NotificationManagerForm"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Pages->isTabVisible(0));
    EXPECT_FALSE(w->Pages->isTabVisible(1));
    EXPECT_EQ(w->Pages->currentIndex(), 2);
    EXPECT_EQ(rows(w->WorkerGrid), QStringList{"Перевозчик 2"});
    // Both grids are filled on opening, without a visit to the drivers' page.
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 2"});
    EXPECT_TRUE(w->SendBtn->isEnabled());
    open({worker1});
    // The second call reuses the same window object and replaces the earlier performers instead of
    // adding to them.
    EXPECT_EQ(desk->FindChildWindow("NotificationManagerForm"), w);
    EXPECT_EQ(rows(w->WorkerGrid), (QStringList{"Перевозчик 1", "Перевозчик 1 — Агент"}));
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 1"});

    // Without the right nothing opens.
    w->CloseWindow();
    // The old window has to be really gone, or the lookup at the end would find it and not tell
    // whether a new one was opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ctx.rights().ACCESS_CONTROL_SMS_LIST = false;
    open({worker1});
    EXPECT_EQ(desk->FindChildWindow("NotificationManagerForm"), nullptr);
    EXPECT_EQ(messages->titles().last(), "Ограничение доступа");
}

// The search field clears on entry; left, it shows " Найти" on grey again,
// every row comes back and the last ticked row is in view.
TEST_P(SmsMailingWindow, TheSearchFieldReturnsToRestAfterItIsLeft)
{
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    w->Pages->setCurrentIndex(3);
    // The resting state is recognised by its grey background in the style sheet.
    const auto idle = [w] { return w->SearchEdit->styleSheet().contains("#f8f8f8"); };
    EXPECT_TRUE(idle());
    EXPECT_EQ(w->SearchEdit->placeholderText(), " Найти");
    w->WRKGrid->item(1, 0)->setCheckState(Qt::Checked);
    // Focus events are sent by hand, so the test does not depend on the window being active on the
    // screen.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w->SearchEdit, &in);
    EXPECT_FALSE(idle());
    w->SearchEdit->setText("водитель 1");
    EXPECT_EQ(rows(w->WRKGrid), QStringList{"Водитель 1"});
    // Ctrl+Backspace must empty the whole field; the usual behaviour of a line edit would remove
    // just the last word and leave "водитель ".
    QKeyEvent ctrlBack(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
    QApplication::sendEvent(w->SearchEdit, &ctrlBack);
    EXPECT_TRUE(w->SearchEdit->text().isEmpty());
    w->SearchEdit->setText("водитель 1");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->SearchEdit, &out);
    // The field may return to rest a little after the focus has left, so the test polls for up to
    // five seconds.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->SearchEdit->text().isEmpty(); }, 5000));
    EXPECT_TRUE(idle());
    // As many visible rows as rows in total means that none is still hidden by the search.
    EXPECT_EQ(rows(w->WRKGrid).size(), w->WRKGrid->rowCount());
}

// The result line of a refused send carries the gateway's answer as the
// gateway wrote it: the lines are plain text, not HTML.
TEST_P(SmsMailingWindow, TheResultLineOfARefusalHoldsTheAnswerAsWritten)
{
    // Quotes, an ampersand, angle brackets and an apostrophe are the characters that HTML escaping
    // or parsing would alter.
    const QByteArray refusal = "ERROR: sender \"Kalvaro\" & <text> isn't allowed";
    // Replaces the handler from SetUp(), so every request is now refused. The text is captured by
    // value because the handler is kept and called later.
    server.setHandler([refusal](const test::FakeRequest&) -> std::optional<FakeAnswer> {
        return FakeAnswer{200, refusal, {}};
    });
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    w->Pages->setCurrentIndex(2);
    w->WorkerGrid->item(2, 0)->setCheckState(Qt::Checked);
    w->Msg->setPlainText("Завтра работаем с 8:00");
    w->SendBtn->click();
    ASSERT_EQ(w->results().size(), 1);
    EXPECT_TRUE(w->results()[0].startsWith("Перевозчик 2\t79162000003\tОшибка")) << w->results()[0].toStdString();
    EXPECT_TRUE(w->results()[0].endsWith(QString::fromUtf8(refusal))) << w->results()[0].toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), w->results()[0]);
}

// "Остановить" during a run: what was sent stays sent, the rest is listed as
// not sent. The user's click reaches the window only while it does not wait
// for the gateway (a wait holds the user's input back): the click below is
// given only then, as the user's would be taken.
TEST_P(SmsMailingWindow, StopDuringARunSendsNoFurtherMessage)
{
    TNotificationManagerForm* w = open();
    ASSERT_NE(w, nullptr);
    w->Pages->setCurrentIndex(2);
    ASSERT_EQ(w->WorkerGrid->rowCount(), 3);
    // With all three rows ticked, one message can go out and two must remain unsent.
    for (int r = 0; r < 3; ++r)
        w->WorkerGrid->item(r, 0)->setCheckState(Qt::Checked);
    w->Msg->setPlainText("Завтра работаем с 8:00");
    bool clicked = false;
    // SendBtn's click does not return until the run ends, so the stop has to come from inside it.
    // A timer with interval 0 fires whenever events are processed during the run.
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, w, [w, &clicked] {
        // Passes until the run is on and no wait for the gateway is in progress, and presses the
        // button only once. The timer keeps firing, so a pass that comes too early is simply
        // followed by another.
        if (clicked || !w->running() || net::IsWaiting())
            return;
        clicked = true;
        // The same button reads "Остановить" during a run and "Отмена" outside one.
        EXPECT_EQ(w->CancelBtn->text(), "Остановить");
        w->CancelBtn->click();
    });
    user.start();
    w->SendBtn->click();
    user.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(server.received().size(), 1);
    ASSERT_EQ(w->results().size(), 3);
    EXPECT_EQ(w->results()[0], "Перевозчик 1\t79162000001\tСообщение отправлено");
    // The recipients that were not reached keep their place in the results with a reason of their
    // own, so there are three lines for one request.
    EXPECT_EQ(w->results()[1], "Перевозчик 1 — Агент\t79162000002\tНе отправлено: рассылка остановлена");
    EXPECT_EQ(w->results()[2], "Перевозчик 2\t79162000003\tНе отправлено: рассылка остановлена");
    EXPECT_EQ(messages->titles(), QStringList{"Рассылка остановлена"});
    Query q(db(), QStringLiteral("select count(*) as N from SMS_Log"));
    q.open();
    // Only the message that was sent is logged; the two held back leave no row.
    EXPECT_EQ(q.integer("N"), 1);
    EXPECT_FALSE(w->running());
    EXPECT_EQ(w->CancelBtn->text(), "Отмена");
    EXPECT_NE(desk->FindChildWindow("NotificationManagerForm"), nullptr) << "the window stays open";
}

/*
 * Drives the SMS windows as a user would: the settings dialog, the template list with its editor,
 * and the journal of sent messages. The fixture builds a desktop over an SQLite test database with
 * the SMS rights granted; tests open windows, press their buttons and then look at the fields, the
 * SMS tables or the secret store. Modal dialogs are answered by a ModalAnswerer that has to exist
 * before the call that opens them. Gateway traffic goes to a fake HTTPS server, whose certificate
 * authority a window must be given before its requests can succeed.
 */
#include "shell/ServiceSecrets.h"
#include "messaging/windows/SmsCommands.h"
#include "messaging/windows/SmsLogUnit.h"
#include "messaging/windows/SmsServiceManagerUnit.h"
#include "messaging/windows/SmsTemplateUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// A plain processEvents does not reliably carry out deleteLater, so the deferred deletes are sent
// explicitly; afterwards a closed window is really gone from the desktop.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Raises the link's signal itself, with no mouse event. The cast is unchecked: the label must be a
// TLinkLabel and not null.
void click(QLabel* link)
{
    Q_EMIT static_cast<ui::TLinkLabel*>(link)->clicked();
}

}  // namespace

class SmsWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        ctx.rights().ACCESS_CONTROL_SMS = true;
        ctx.rights().ACCESS_CONTROL_SMS_LOG = true;
        // Row 1 holds the service settings. If it were absent, smsColumn would have nothing to
        // read and an update with "where ID=1" would change no row without an error.
        Query check(m_db->db(), QStringLiteral("select ID from SMS where ID=1"));
        check.open();
        if (check.isEmpty())
            Query(m_db->db(), QStringLiteral("insert into SMS (ID, ServiceLogin) values (1, '')")).exec();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindSmsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override { desk.reset(); }

    QString smsColumn(const QString& column)
    {
        Query q(m_db->db(), QStringLiteral("select %1 from SMS where ID=1").arg(column));
        q.open();
        return q.str(column);
    }
    QStringList gridNames(QTableWidget* grid)
    {
        QStringList n;
        for (int r = 0; r < grid->rowCount(); ++r)
            n << grid->item(r, 1)->text();
        return n;
    }

    // Members are destroyed in reverse order, so the database has to stay declared before ctx, and
    // ctx before the desktop that is built on it.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(SmsWindows, SettingsFromTheRibbonAreStored)
{
    bool seen = false;
    // Runs while RunCommand is still showing the dialog, so the form is filled in and checked from
    // inside the call. Dialogs of other kinds are accepted to let the command finish.
    test::ModalAnswerer answer([&](QDialog* d) {
        auto* form = qobject_cast<TSMSServiceManagerForm*>(d);
        if (!form) {
            d->accept();
            return;
        }
        seen = true;
        EXPECT_EQ(form->windowTitle(), "SMS-уведомления");
        EXPECT_EQ(form->ServicePass->echoMode(), QLineEdit::Password);
        // The fields keep to their columns of SMS.
        EXPECT_EQ(form->ServiceLogin->maxLength(), 255);
        EXPECT_EQ(form->ServicePass->maxLength(), 50);
        EXPECT_EQ(form->ServiceAddress->maxLength(), 255);
        EXPECT_GE(form->Templates->rowCount(), 1);
        form->ServiceAddress->setText(QStringLiteral("gate.example/send/"));
        form->ServiceLogin->setText(QStringLiteral("firm"));
        form->ServicePass->setText(QStringLiteral("pa'ss"));
        form->FromName->setEditText(QStringLiteral("Kalvaro"));
        form->SaveBtn->click();
    });
    ASSERT_TRUE(desk->RunCommand(cmd::SMSServiceManagerBtn));
    // Without this flag the checks in the callback could be skipped unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(smsColumn(QStringLiteral("ServiceLogin")), "firm");
    // The password goes to the workstation's secret store, not the database.
    EXPECT_EQ(smsColumn(QStringLiteral("ServicePass")), "");
    EXPECT_EQ(ctx.secrets().Read(kSmsPasswordSecret), "pa'ss");
    EXPECT_EQ(smsColumn(QStringLiteral("ServiceAddress")), "gate.example/send/");
    EXPECT_EQ(smsColumn(QStringLiteral("FromName")), "Kalvaro");
}

TEST_F(SmsWindows, BalanceAndSenderNamesFromTheGateway)
{
    test::TestCertificateAuthority ca;
    test::FakeHttpServer server{ca.issueServer()};
    test::TempDir dir;
    server.serve(QStringLiteral("/messages/v2/balance/"), "RUB;250.10");
    server.serve(QStringLiteral("/senders/"), "Kalvaro\nKalvaro Msk\n");
    TSMSServiceManagerForm form(ctx, desk.get());
    // Set before the first request: the form accepts the fake server's certificate through this
    // authority.
    form.httpOptions.caFile = ca.writeCertificate(dir.path());
    form.LoadData(true);
    // The address ends in /send/, but the replies are served under other paths, so the form has to
    // keep the host and choose the path itself.
    form.ServiceAddress->setText(server.host() + QStringLiteral("/send/"));
    form.ServiceLogin->setText(QStringLiteral("firm"));
    form.ServicePass->setText(QStringLiteral("secret"));
    {
        // Scoped to one click, so titles holds the dialogs of that click alone.
        test::ModalAnswerer ok;
        click(form.BalanceBtn);
        EXPECT_EQ(ok.titles, QStringList{"Баланс"});
    }
    click(form.UpdateSendersBtn);
    // The reply ends with a line break, which must not become a third, empty name.
    ASSERT_EQ(form.FromName->count(), 2);
    EXPECT_EQ(form.FromName->itemText(1), "Kalvaro Msk");
    ASSERT_EQ(server.received().size(), 2);
    // The password belongs in the Basic authorization header, as base64 of "firm:secret", and not
    // in the request target.
    for (const test::FakeRequest& r : server.received()) {
        EXPECT_FALSE(r.target.contains("secret"));
        EXPECT_EQ(r.headers.value("authorization"), "Basic " + QByteArray("firm:secret").toBase64());
    }
}

TEST_F(SmsWindows, TemplatesCreatedEditedAndDeletedThroughTheList)
{
    ASSERT_TRUE(desk->RunCommand(cmd::SMSTemplateManagerBtn));
    auto* list = qobject_cast<TSMSTemplateManagerForm*>(desk->FindChildWindow("SMSTemplateManagerForm1"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(gridNames(list->Grid), QStringList{"Инфо по заказу"});

    list->NewBtn->click();
    auto* editor = qobject_cast<TSMSTemplateForm*>(desk->FindChildWindow("SMSTemplateForm1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Новый SMS-шаблон");
    {
        test::ModalAnswerer ok;
        editor->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    editor->TemplateName->setText(QStringLiteral("Напоминание"));
    editor->CLT_MSG->setPlainText(QStringLiteral("Заказ "));
    // With the focus in the other text, the link must still insert into its own field. The cursor
    // is then moved to the end because setPlainText leaves it at the start.
    editor->WRK_MSG->setFocus();
    editor->CLT_MSG->moveCursor(QTextCursor::End);
    click(editor->findChild<QLabel*>(QStringLiteral("CLT_Link0")));
    EXPECT_EQ(editor->CLT_MSG->toPlainText(), "Заказ $ЗАКАЗ$");
    // Text set from code meets the limit as well: 700 letters are cut to 600.
    editor->WRK_MSG->setPlainText(QString(700, u'я'));
    EXPECT_EQ(editor->WRK_MSG->toPlainText().size(), 600);
    editor->OKBtn->click();
    processDeletes();
    EXPECT_EQ(desk->FindChildWindow("SMSTemplateForm1"), nullptr);
    // The open list shows the new template without being reopened, at row 1, which the next steps
    // select.
    EXPECT_EQ(gridNames(list->Grid), (QStringList{"Инфо по заказу", "Напоминание"}));

    // Another template's name is refused and the editor stays.
    list->Grid->selectRow(1);
    list->EditBtn->click();
    editor = qobject_cast<TSMSTemplateForm*>(desk->FindChildWindow("SMSTemplateForm1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Редактирование SMS-шаблона");
    EXPECT_EQ(editor->CLT_MSG->toPlainText(), "Заказ $ЗАКАЗ$");
    editor->TemplateName->setText(QStringLiteral("Инфо по заказу"));
    {
        test::ModalAnswerer ok;
        editor->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка сохранения"});
    }
    // Gives a wrongly closed editor the chance to disappear, so that finding the same pointer
    // proves it stayed open.
    processDeletes();
    ASSERT_EQ(desk->FindChildWindow("SMSTemplateForm1"), editor);
    editor->CancelBtn->click();
    processDeletes();

    list->Grid->selectRow(1);
    {
        test::ModalAnswerer yes([](QDialog* d) {
            if (auto* q = qobject_cast<TMessageQuestion*>(d))
                q->YesBtn->click();
            else
                d->accept();
        });
        list->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(gridNames(list->Grid), QStringList{"Инфо по заказу"});
}

// A text at its limit of 600 characters keeps what it holds: a placeholder
// clicked or a letter typed in its middle is what does not fit, never the
// end of the text.
TEST_F(SmsWindows, WhatDoesNotFitATemplatesTextIsWhatWasAddedNotItsEnd)
{
    ASSERT_TRUE(desk->RunCommand(cmd::SMSTemplateManagerBtn));
    auto* list = qobject_cast<TSMSTemplateManagerForm*>(desk->FindChildWindow("SMSTemplateManagerForm1"));
    ASSERT_NE(list, nullptr);
    list->NewBtn->click();
    auto* editor = qobject_cast<TSMSTemplateForm*>(desk->FindChildWindow("SMSTemplateForm1"));
    ASSERT_NE(editor, nullptr);
    // 300 + 300 characters fill the limit exactly, with the cursor between the halves, so nothing
    // of the placeholder may go in.
    const QString head(300, u'а');
    const QString tail = QString(295, u'б') + QStringLiteral("конец");
    editor->CLT_MSG->setPlainText(head + tail);
    ASSERT_EQ(editor->CLT_MSG->toPlainText().size(), 600);
    QTextCursor c = editor->CLT_MSG->textCursor();
    c.setPosition(300);
    editor->CLT_MSG->setTextCursor(c);
    click(editor->findChild<QLabel*>(QStringLiteral("CLT_Link0")));
    EXPECT_EQ(editor->CLT_MSG->toPlainText(), head + tail);
    // Now 300 + 290 + 5 = 595 characters, which leaves room for five.
    editor->CLT_MSG->setPlainText(head + QString(290, u'б') + QStringLiteral("конец"));
    // textCursor returns a copy and setPlainText resets the position, so the cursor is fetched and
    // placed again.
    c = editor->CLT_MSG->textCursor();
    c.setPosition(300);
    editor->CLT_MSG->setTextCursor(c);
    click(editor->findChild<QLabel*>(QStringLiteral("CLT_Link0")));  // "$ЗАКАЗ$": five of its seven fit
    EXPECT_EQ(editor->CLT_MSG->toPlainText(), head + QStringLiteral("$ЗАКА") + QString(290, u'б') + QStringLiteral("конец"));
    EXPECT_EQ(editor->CLT_MSG->textCursor().position(), 305);
    // The text is full again, so the typed letter must be the one dropped.
    QTest::keyClick(editor->CLT_MSG, Qt::Key_X);
    EXPECT_TRUE(editor->CLT_MSG->toPlainText().endsWith(QStringLiteral("конец")));
    EXPECT_EQ(editor->CLT_MSG->toPlainText().size(), 600);
    editor->CancelBtn->click();
    processDeletes();
}

TEST_F(SmsWindows, SettingsOpenTheTemplateEditor)
{
    test::ModalAnswerer answer([](QDialog* d) {
        if (auto* form = qobject_cast<TSMSServiceManagerForm*>(d)) {
            form->Templates->selectRow(0);
            form->EditTemplateBtn->click();
        } else {
            d->accept();
        }
    });
    ASSERT_TRUE(desk->RunCommand(cmd::SMSServiceManagerBtn));
    processDeletes();
    // The editor outlives the settings dialog it was opened from: it is looked for on the desktop
    // after RunCommand has returned.
    auto* editor = qobject_cast<TSMSTemplateForm*>(desk->FindChildWindow("SMSTemplateForm1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->TemplateName->text(), "Инфо по заказу");
}

TEST_F(SmsWindows, JournalRefreshesStatesFromTheGateway)
{
    test::TestCertificateAuthority ca;
    test::FakeHttpServer server{ca.issueServer()};
    test::TempDir dir;
    server.serve(QStringLiteral("/messages/v1/status/?id=101"), "101=delivered");
    Query(m_db->db(), QStringLiteral("update SMS set ServiceLogin='firm', ServicePass='secret', ServiceAddress=:A where ID=1"))
        .bind(QStringLiteral("A"), server.host() + QStringLiteral("/send/"))
        .exec();
    // Dated now and written on two lines: the date filters and the one-line cell of the grid are
    // checked with this row.
    Query add(m_db->db());
    add.add(QStringLiteral("insert into SMS_Log (SendDate, PhoneNum, MesText, MesID, SendRes, MesState)"));
    add.add(QStringLiteral("values (:D, '79161234567', :T, '101', 'accepted', 'queued')"));
    add.bind(QStringLiteral("D"), QDateTime::currentDateTime()).bind(QStringLiteral("T"), QStringLiteral("строка 1\nстрока 2")).exec();

    ASSERT_TRUE(desk->RunCommand(cmd::SMSLogFormBtn));
    processDeletes();
    auto* log = qobject_cast<TSMSLogForm*>(desk->FindChildWindow("SMSLogForm1"));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), "Журнал отправленных SMS");
    ASSERT_EQ(log->Grid->rowCount(), 1);
    EXPECT_EQ(log->Grid->item(0, 3)->text(), "строка 1 строка 2");
    EXPECT_EQ(log->Grid->item(0, 4)->text(), "Успешно принято");
    // The opening refresh could not reach a gateway it trusts: the last
    // state stays.
    EXPECT_EQ(log->Grid->item(0, 5)->text(), "В очереди");

    // httpOptions is set after the window is open, so the opening refresh ran without the test
    // authority and this one runs with it.
    log->httpOptions = SmsGateway::DefaultOptions();
    log->httpOptions->caFile = ca.writeCertificate(dir.path());
    log->Grid->selectRow(0);
    log->RefreshBtn->click();
    EXPECT_EQ(log->Grid->item(0, 5)->text(), "Доставлено");
    // The new state has to reach SMS_Log too, not just the grid.
    Query state(m_db->db(), QStringLiteral("select MesState from SMS_Log"));
    state.open();
    EXPECT_EQ(state.str(QStringLiteral("MesState")), "delivered");
    for (const test::FakeRequest& r : server.received())
        EXPECT_FALSE(r.target.contains("secret"));

    log->CopyBtn->click();
    // The clipboard gets the stored text with its line break, unlike the cell, which joins the
    // lines with a space.
    EXPECT_EQ(QApplication::clipboard()->text(), "строка 1\nстрока 2");

    // "Экспорт в Excel": the shown columns, a header row and the rows.
    const QString book = dir.file(QStringLiteral("журнал.xlsx"));
    int asked = 0;
    log->ChooseExportFile = [&] {
        ++asked;
        return asked == 1 ? QString() : book;  // cancelled first
    };
    log->ExportBtn->click();
    EXPECT_FALSE(QFile::exists(book));
    log->ExportBtn->click();
    ASSERT_TRUE(QFile::exists(book));
    office::Workbook saved = office::Workbook::open(book);
    // Sheet cells count from 1 and grid columns from 0, yet the numbers agree: sheet column 3
    // holds the text of grid column 3, because grid column 0 is not exported.
    const office::Sheet& sheet = saved.sheet(1);
    EXPECT_EQ(sheet.text({1, 1}), "Дата/время");
    EXPECT_EQ(sheet.text({1, 5}), "Состояние доставки");
    EXPECT_EQ(sheet.text({2, 2}), log->Grid->item(0, 2)->text());
    EXPECT_EQ(sheet.text({2, 3}), "строка 1 строка 2");
    EXPECT_EQ(sheet.text({2, 5}), "Доставлено");
    EXPECT_EQ(sheet.text({1, 6}), "");

    // The message was sent today, so yesterday's filter hides it and the link for the whole
    // journal brings it back.
    click(log->YesterdayBtn);
    EXPECT_EQ(log->Grid->rowCount(), 0);
    click(log->AllBtn);
    EXPECT_EQ(log->Grid->rowCount(), 1);
    EXPECT_EQ(log->DateFrom->date(), QDate::currentDate());
}

// The reconciliation act's dialog as a user drives it from the ribbon: the
// counterparty, the period and the mode; "Сформировать" and "Уже
// подписанные" show the act, "Отправить @" mails the signed act through the
// composer to the mail sink; the options come back next time; the rights
// choose the sides.
#include "MessagingWindowsFixture.h"

#include "documents/windows/ActForPaymentsUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "shell/CommandList.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

class ActForPaymentsWindow : public MessagingWindows {
protected:
    void SetUp() override
    {
        MessagingWindows::SetUp();
        QString dir = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!dir.endsWith(u'/'))
            dir += u'/';
        ctx.env().ProgramDir = dir;
        ctx.env().WorkDir = work.path() + u'/';
        ctx.env().AppDataDir = work.path();
        ctx.setOpener(opener);
        BindDocumentsCommands(*desk);
        firm = insert("Фирмы", {{"Firm", "Вектор"}, {"FirmFullName", "ООО «Вектор»"}, {"Active", yes()}});
        client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"ИННКПП", "7712345678/771201001"},
                                    {"EMAIL", "client@example.test"}, {"Активно", yes()}});
        insert("Клиенты", {{"Организация", "Другой"}, {"ПолноеНаим", "ООО «Другой»"}, {"Активно", yes()}});
        worker = insert("Исполнители", {{"Исполнитель", "ИП Сидоров"}, {"ИспПолнНаим", "ИП Сидоров С.С."}, {"Активно", yes()}});
        insert("Платежи", {{"ПлатДок", 1}, {"Клиент_ID", client}, {"НомерДок", 5}, {"ДатаДок", QDateTime(QDate(2025, 5, 12), QTime(0, 0))},
                           {"Фир_ID", firm}, {"СуммаДок", QVariant::fromValue(Money::fromKopecks(1500000))},
                           {"СуммаОплач", QVariant::fromValue(Money::fromKopecks(0))}});
        desk->HideUnavailableCommands();
        desk->ApplyRights();
    }

    TActForPaymentsForm* open()
    {
        EXPECT_TRUE(desk->RunCommand(cmd::PD5Btn));
        QCoreApplication::processEvents();
        return window<TActForPaymentsForm>("ActForPaymentsForm");
    }

    void choose(TActForPaymentsForm* w)
    {
        w->Firm->setCurrentIndex(w->Firm->findText("Вектор"));
        ASSERT_TRUE(w->ClientGrid->selectId(client));
        w->BeginDate->setDate(QDate(2025, 5, 1));
        w->SetPeriod(5);
        w->Mode[0]->click();
    }

    test::TempDir work;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    int firm = 0, client = 0, worker = 0;
};

TEST_F(ActForPaymentsWindow, BuildSignAndMailToTheSink)
{
    TActForPaymentsForm* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ClientGrid->rowCount(), 2);
    EXPECT_EQ(w->WorkerGrid->rowCount(), 1);
    EXPECT_TRUE(w->SendBtn->isVisibleTo(w));
    choose(w);
    EXPECT_EQ(w->EndDate->date(), QDate(2025, 5, 31));

    // Shown, then shown on the signed blank (the common one when the firm
    // has none).
    ASSERT_TRUE(w->OKBtnClick(w->OKBtn));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(".xlsx")) << opener->opened[0].toStdString();
    w->SignedReportBtn->click();
    EXPECT_EQ(opener->opened.size(), 2);

    // Mailed: the composer gets the client's address, the subject and the
    // act; "Отправить" sends it to the sink.
    QString subject, to;
    QStringList files;
    test::ModalAnswerer answer([&](QDialog* d) {
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d)) {
            subject = composer->CurSubject->text();
            to = composer->PostaLabel->text();
            files = composer->FileList;
            composer->OKBtn->click();
        } else {
            d->accept();
        }
    });
    w->SendBtn->click();
    EXPECT_EQ(subject, "Акт сверки");
    EXPECT_EQ(to, "client@example.test");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].contains("Акт сверки")) << files[0].toStdString();
    EXPECT_FALSE(files[0].startsWith(ctx.env().ProgramDir));
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to.value(0), "client@example.test");

    // A period without invoices: the message, nothing mailed.
    w->SetPeriod(1);
    w->SendBtn->click();
    EXPECT_EQ(sink.messages().size(), 1);
    EXPECT_TRUE(messages->last().contains("Нет счетов")) << messages->last().toStdString();
}

TEST_F(ActForPaymentsWindow, OptionsComeBackAndRightsChooseTheSides)
{
    TActForPaymentsForm* w = open();
    ASSERT_TRUE(w);
    choose(w);
    w->Mode[2]->click();
    EXPECT_EQ(w->ActMode(), 3);
    w->Mode[2]->click();  // the checked box stays checked
    EXPECT_EQ(w->ActMode(), 3);
    w->ShowInbalance->setChecked(true);
    w->ContragentData->setChecked(false);
    w->SetPeriod(2);  // a month of no invoice: the options are kept all the same
    w->OKBtn->click();
    w->CancelBtn->click();
    settle();

    w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ActMode(), 3);
    EXPECT_TRUE(w->ShowInbalance->isChecked());
    EXPECT_FALSE(w->ContragentData->isChecked());
    // The periods of the menu: a leap February, a quarter.
    w->BeginDate->setDate(QDate(2020, 6, 1));
    w->SetPeriod(2);
    EXPECT_EQ(w->BeginDate->date(), QDate(2020, 2, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2020, 2, 29));
    w->SetPeriod(34);
    EXPECT_EQ(w->BeginDate->date(), QDate(2020, 10, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2020, 12, 31));
    w->FastYear->clicked();
    EXPECT_EQ(w->BeginDate->date(), QDate(2025, 1, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2025, 12, 31));
    // The performer's side shows its list instead of the clients'.
    w->TypePager->setCurrentIndex(1);
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->ClientSheet)));
    EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->WorkerSheet)));
    w->CancelBtn->click();
    settle();

    // Only the performer's right: only its side.
    ctx.rights().ACCESS_ACT_PAYMENT = false;
    w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->TypePager->isTabVisible(0));
    EXPECT_TRUE(w->TypePager->isTabVisible(1));
    EXPECT_FALSE(w->ClientMode());
}

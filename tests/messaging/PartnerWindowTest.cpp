// The partnership list from the ribbon: the pages in their order, the
// clients of the user's scope and the performers with an e-mail, the INN
// and KPP of the stored text, "Отметить все" on the page shown, the
// spreadsheet in the user's data folder read back cell by cell (replaced
// on the same day), the audit line, the composer with the file for the
// maker and the plain mail; its texts at 9 and 12 pt.
#include "MessagingWindowsFixture.h"

#include "desk/PartnerList.h"
#include "messaging/windows/PartnerUnit.h"
#include "platform/office/Spreadsheet.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Collects the texts from top to bottom, so comparing the result checks row order as well as
// content. Every cell of the column must hold an item, since it is dereferenced unchecked.
QStringList partnerColumn(const QTableWidget* grid, int c)
{
    QStringList l;
    for (int r = 0; r < grid->rowCount(); ++r)
        l << grid->item(r, c)->text();
    return l;
}

}  // namespace

// One long scenario whose steps build on each other: the ticks set on the pages decide the count
// in the exported file, its title and the audit line, and the second export overwrites the file of
// the first.
TEST_F(MessagingWindows, ThePartnershipListExportsTheTickedCounterpartiesOfTheScope)
{
    auto opener = std::make_shared<test::RecordingOpener>();
    ctx.setOpener(opener);
    // Exports land inside the temporary folder; the trailing slash is part of the expected path
    // further down.
    ctx.env().AppDataDir = program.path() + QStringLiteral("data/");
    // Returns the new ID, which the scope condition below needs for one of the clients.
    const auto client = [&](const QString& name, const QString& inn, const QString& mail, bool active) {
        return insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), name}, {QStringLiteral("ИННКПП"), inn},
                                                  {QStringLiteral("КлтТел"), QStringLiteral("+7 495 000-00-01")},
                                                  {QStringLiteral("EMAIL"), mail},
                                                  {QStringLiteral("Активно"), db().dialect().GetBool(active)}});
    };
    // The first two clients should be listed. One has INN and KPP split by a slash, the other an
    // INN alone with leading zeros. The next two fail on a missing e-mail and on being inactive.
    client(QStringLiteral("ООО Альфа"), QStringLiteral("7701000001/770101001"), QStringLiteral("a@alfa.test"), true);
    client(QStringLiteral("ИП Бета"), QStringLiteral("007702000002"), QStringLiteral("b@beta.test"), true);
    client(QStringLiteral("ООО Без почты"), QStringLiteral("1"), QString(), true);
    client(QStringLiteral("ООО Закрыто"), QStringLiteral("2"), QStringLiteral("c@closed.test"), false);
    const int foreign = client(QStringLiteral("ООО Чужой"), QStringLiteral("3"), QStringLiteral("d@other.test"), true);
    // This client is active and has an e-mail, so the scope condition alone can keep it out of the
    // list. The text starts with "and" because it is a fragment to be appended to a where clause.
    ctx.session().UserCond = QStringLiteral("and ID<>") + QString::number(foreign);
    insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Перевозчик Один")},
                                           {QStringLiteral("ИспИННКПП"), QStringLiteral("5001/500101")},
                                           {QStringLiteral("ИспEMAIL"), QStringLiteral("one@carrier.test")},
                                           {QStringLiteral("Активно"), yes()}});
    // Has no e-mail, so it must be missing from the performers' page.
    insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Без почты")}, {QStringLiteral("Активно"), yes()}});

    desk->RunCommand(cmd::PartnerBtn);
    auto* w = window<TPartnerForm>(QStringLiteral("PartnerForm1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Партнерство Kalvaro");
    EXPECT_TRUE(w->PageControl->isTabVisible(0));
    EXPECT_FALSE(w->PageControl->isTabVisible(2));
    for (const QLabel* picture : {w->Logo, w->Bonus, w->Profit})
        EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
    EXPECT_FALSE(w->ReportBtn->isVisibleTo(w));
    // The first page is left for good: its tab disappears once the work page is shown.
    w->NextBtn->click();
    EXPECT_EQ(w->PageControl->currentWidget(), w->WorkPage);
    EXPECT_FALSE(w->PageControl->isTabVisible(0));
    EXPECT_TRUE(w->StartBtn->isVisibleTo(w));
    // Starting fills both grids, opens the clients' page and brings up the report button, which
    // was hidden until now.
    w->StartBtn->click();
    EXPECT_EQ(w->PageControl->currentWidget(), w->CLT_UNLOAD);
    EXPECT_TRUE(w->ReportBtn->isVisibleTo(w));
    // Sorted by name: "ИП Бета" comes first although it was inserted second.
    EXPECT_EQ(partnerColumn(w->CLT_UNLOAD_Grid, 1), QStringList({"ИП Бета", "ООО Альфа"}));
    EXPECT_EQ(partnerColumn(w->CLT_UNLOAD_Grid, 2), QStringList({"007702000002", "7701000001"}));
    // Text without a slash yields a KPP of "0", while "7701000001/770101001" yields "770101001".
    // Rows follow the name order above.
    EXPECT_EQ(partnerColumn(w->CLT_UNLOAD_Grid, 3), QStringList({"0", "770101001"}));
    EXPECT_EQ(partnerColumn(w->WRK_UNLOAD_Grid, 1), QStringList{"Перевозчик Один"});

    // "Отметить все" ticks the clients only.
    w->UNLOAD_SelectAll->click();
    EXPECT_EQ(w->CLT_UNLOAD_Grid->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(w->WRK_UNLOAD_Grid->item(0, 0)->checkState(), Qt::Unchecked);
    // Ticked by hand, as the clients' page was the one shown; two clients and this performer make
    // the 3 expected in the file.
    w->WRK_UNLOAD_Grid->item(0, 0)->setCheckState(Qt::Checked);

    for (const int points : {9, 12}) {
        // The font object lives for one pass of the loop, so each size is measured on its own,
        // after the layouts have settled.
        const test::AppFontSize font(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }

    QString subject, recipient, body;
    int attachments = 0;
    {
        // The answerer must exist before the click, because the modal dialog opens inside it. The
        // composer's fields are copied out while the dialog is alive, then it is rejected, so no
        // mail is sent.
        test::ModalAnswerer answer([&](QDialog* d) {
            if (auto* c = qobject_cast<TOrderToWordForm*>(d)) {
                subject = c->CurSubject->text();
                recipient = c->Faces->currentText() + " " + c->PostaLabel->text();
                body = c->CurMessage->toPlainText();
                attachments = c->AttachmentList->count();
            }
            d->reject();
        });
        w->ReportBtn->click();
        EXPECT_EQ(answer.titles.size(), 1);
    }
    EXPECT_EQ(subject, "Партнерство");
    EXPECT_EQ(recipient, "Администрация Kalvaro partner@kalvaro.example");
    EXPECT_TRUE(body.contains("Высылаю список контрагентов для рекомендации программы.")) << body.toStdString();
    EXPECT_EQ(attachments, 1);

    // The date equals the fixture's fixed clock, so this names the file just written.
    const QString path = PartnerList(ctx).FileName(QDate(2025, 6, 11));
    EXPECT_EQ(path, program.path() + "data/Kalvaro/Партнерство/Список_11.06.2025.xlsx");
    ASSERT_TRUE(QFile::exists(path));
    {
        // The workbook is confined to this block, so it is closed before the second export
        // replaces the file.
        office::Workbook book = office::Workbook::open(path);
        office::Sheet& s = book.sheet(1);
        EXPECT_EQ(s.name(), "Партнерство");
        EXPECT_EQ(s.text({1, 1}), "\nСписок контрагентов от 11.06.2025 в количестве: 3 шт.");
        EXPECT_EQ(s.mergedArea({1, 1}), (office::Area{{1, 1}, {1, 5}}));
        EXPECT_EQ(s.text({2, 1}), "Организация");
        EXPECT_EQ(s.text({2, 5}), "E-mail");
        EXPECT_EQ(s.font({2, 1}).name.value_or(""), "Tahoma");
        EXPECT_TRUE(s.font({2, 1}).bold.value_or(false));
        // Row 1 is the title and row 2 the headings, so data starts at row 3: clients in rows 3
        // and 4, the performer in row 5, and row 6 empty.
        const QStringList row3 = {"ИП Бета", "007702000002", "0", "+7 495 000-00-01", "b@beta.test"};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(s.text({3, c + 1}), row3[c]) << c;
        EXPECT_EQ(s.text({4, 1}), "ООО Альфа");
        EXPECT_EQ(s.text({5, 1}), "Перевозчик Один");
        EXPECT_EQ(s.text({5, 3}), "500101");
        // "@" is the text format; as a number, 007702000002 would lose its leading zeros.
        EXPECT_EQ(s.numberFormat({3, 2}), "@");
        EXPECT_EQ(s.text({6, 1}), "");
        EXPECT_TRUE(s.pageSetup().landscape.value_or(false));
    }
    // Matching the whole text, count included, and expecting exactly one row also catches a
    // doubled audit entry.
    Query log(db(), QStringLiteral("select count(*) as N from Протокол where Действие=:A"));
    log.bind(QStringLiteral("A"), QStringLiteral("Экспорт списка контрагентов для партнерства: 3 шт.")).open();
    EXPECT_EQ(log.integer(QStringLiteral("N")), 1);

    // Nothing ticked: the same day's file is replaced by the title and the headings.
    w->UpdateBtn->click();
    {
        test::ModalAnswerer answer([](QDialog* d) { d->reject(); });
        w->ReportBtn->click();
    }
    EXPECT_EQ(office::Workbook::open(path).sheet(1).text({1, 1}), "\nСписок контрагентов от 11.06.2025 в количестве: 0 шт.");
    // Row 3 held "ИП Бета" after the first export; its being empty shows that old rows do not
    // survive.
    EXPECT_EQ(office::Workbook::open(path).sheet(1).text({3, 1}), "");

    // The plain mail to the maker.
    w->SendBtn->click();
    // Stops the test here if nothing was opened, since last() on an empty list is invalid.
    ASSERT_FALSE(opener->opened.isEmpty());
    const QString mail = opener->opened.last();
    EXPECT_TRUE(mail.startsWith("mailto:partner@kalvaro.example?subject=")) << mail.toStdString();
    // The address is percent-encoded, so it is decoded before looking for the signature, which
    // ends with the user's full name from SetUp.
    EXPECT_TRUE(QUrl::fromPercentEncoding(mail.toUtf8()).endsWith("С уважением, Иванов Иван")) << mail.toStdString();
}

// The window itself still opens and pages forward; the refusal comes at the start button, as a
// message and with no rows loaded.
TEST_F(MessagingWindows, ThePartnershipListIsRefusedToAUserWhoMayNotSeeContacts)
{
    ctx.session().HideContacts = true;
    desk->RunCommand(cmd::PartnerBtn);
    auto* w = window<TPartnerForm>(QStringLiteral("PartnerForm1"));
    ASSERT_NE(w, nullptr);
    w->NextBtn->click();
    {
        // Placed before the click so that the refusal's modal message is answered; its title is
        // then compared.
        test::ModalAnswerer answer;
        w->StartBtn->click();
        EXPECT_EQ(answer.titles, QStringList{"Ограничение доступа"});
    }
    EXPECT_EQ(w->CLT_UNLOAD_Grid->rowCount(), 0);
}

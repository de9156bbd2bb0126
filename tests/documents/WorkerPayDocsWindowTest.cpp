#include "WorkerDocsFixture.h"

#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
#include "platform/office/Converter.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "support/RecordingMessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <QAbstractItemModel>
#include <QCompleter>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class WorkerPayDocsWindow : public test::WorkerDocsTest {
protected:
    void SetUp() override
    {
        WorkerDocsTest::SetUp();
        ctx.rights().ACCESS_PD_WRK = true;
        ctx.rights().ACCESS_PD_WRK_EDIT = true;
        ctx.rights().ACCESS_PD_WRK_LOG = true;
        ctx.setMessages(messages);
        scene();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindDocumentsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        settle();
    }
    void TearDown() override
    {
        desk.reset();
        settle();
        WorkerDocsTest::TearDown();
    }
    TWorkerPayDocsForm* openFromRibbon()
    {
        EXPECT_TRUE(desk->RunCommand(cmd::WRK_PDPackBtn));
        settle();
        return qobject_cast<TWorkerPayDocsForm*>(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")));
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(WorkerPayDocsWindow);

// From the ribbon: the performer's open period and its count; the orders
// page ticks what the user picks; the package of the ticked kinds is
// issued for the ticked order and the wizard closes.
TEST_P(WorkerPayDocsWindow, RibbonPickOrdersAndIssue)
{
    // The journal's context menu has the command for the chosen orders.
    EXPECT_TRUE(desk->HasHandler(cmd::WorkerPDBySelOrdersBtn));
    ASSERT_NE(desk->Command(cmd::WorkerPDBySelOrdersBtn), nullptr);
    EXPECT_EQ(desk->Command(cmd::WorkerPDBySelOrdersBtn)->text(), "ПД от Исп по выбранным заказам");
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Платежные документы от исполнителя");
    EXPECT_EQ(w->Firm->currentText(), "ООО «Вектор»");
    EXPECT_EQ(w->WorkerGrid->rowCount(), 1);
    EXPECT_EQ(w->CurrentWorker(), worker);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 14));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 4, 2));
    EXPECT_EQ(w->OrderCountLabel->text(), "3 заказа");
    EXPECT_EQ(w->ContractNumber->text(), "Договор № П-12 от 01.02.2023");
    EXPECT_EQ(w->WorkerBankHint->text(), "40702810100000005555");
    EXPECT_EQ(w->Number[0]->text(), "1");
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->OrderSheet)));
    EXPECT_FALSE(w->SendBtn->isVisible());

    // The period link and the period narrow the count.
    w->EndDate->setDate(QDate(2023, 3, 31));
    EXPECT_EQ(w->OrderCountLabel->text(), "2 заказа");
    w->NeedOrderCheck->click();
    EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->OrderSheet)));
    EXPECT_EQ(w->Pager->currentWidget(), w->OrderSheet);
    ASSERT_EQ(w->Grid->rowCount(), 2);
    EXPECT_EQ(w->OrderCountLabel->text(), "");
    w->Grid->item(1, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(w->OrderList, QStringList{QString::number(second)});
    EXPECT_EQ(w->OrderCountLabel->text(), "1 заказ");

    // Only the invoice and the act, not shown.
    w->KindDoc[1]->click();
    w->KindDoc[3]->click();
    w->Invisible->setChecked(true);
    w->ReportBtn->click();
    settle();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")), nullptr);
    Query p(db(), "select ПлатДок, НомерДок, СуммаДок from ИспПлатежи order by ID");
    p.open();
    ASSERT_EQ(p.recordCount(), 2);
    EXPECT_EQ(p.integer("ПлатДок"), 1);
    EXPECT_EQ(p.money("СуммаДок"), Money::fromKopecks(234567));
    p.next();
    EXPECT_EQ(p.integer("ПлатДок"), 3);
    EXPECT_EQ(link("ИспСчет_ID", second) != 0, true);
    EXPECT_EQ(link("ИспСчет_ID", first), 0);
    EXPECT_TRUE(messages->shown.isEmpty());

    // The next opening proposes the next numbers and remembers the kinds.
    TWorkerPayDocsForm* again = openFromRibbon();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Number[0]->text(), "2");
    EXPECT_EQ(again->Number[2]->text(), "2");
    EXPECT_EQ(again->Number[1]->text(), "1");
    EXPECT_FALSE(again->KindDoc[1]->isChecked());
    // A taken number is refused with the message, and the wizard stays.
    again->Number[0]->setText(QStringLiteral("1"));
    again->ReportBtn->click();
    settle();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, "<b>Счет</b> с данным номером <b>уже существует</b>.");
    EXPECT_NE(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")), nullptr);
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 2);
    // F1 opens the window's help page.
    const QString help = ctx.env().Settings.serviceUrl(QStringLiteral("/help/platezhnye_dokumenty_ot_ispolnitelya.html"));
    QTest::keyClick(again, Qt::Key_F1);
    if (!help.isEmpty()) {
        ASSERT_FALSE(opener->opened.isEmpty());
        EXPECT_EQ(opener->opened.last(), help);
    }
    again->CancelBtn->click();
    settle();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")), nullptr);
}

// The parameters page: the common number, the letter designation, the VAT
// switch by the invoice date, the performer without VAT and the copy
// buttons.
TEST_P(WorkerPayDocsWindow, ParametersPage)
{
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ParamsSheet);
    // The payment box for who may pay performers; the settings link for who
    // may change them.
    EXPECT_FALSE(w->SetClientPayment->isHidden());
    EXPECT_TRUE(w->SettingsBtn->isHidden());
    w->CommonNumber->setChecked(true);
    EXPECT_TRUE(w->FaktActPanel->isHidden());
    w->CommonNumber->setChecked(false);
    EXPECT_FALSE(w->FaktActPanel->isHidden());

    w->NDS->setText(QStringLiteral("20"));
    w->Date[0]->setDate(QDate(2018, 12, 31));
    EXPECT_EQ(w->NDS->text(), "18");
    w->Date[0]->setDate(QDate(2019, 1, 1));
    EXPECT_EQ(w->NDS->text(), "20");
    // 22 % for the shipments of 2026, back to 20 % for those of 2025; the
    // rates in force are offered under the field.
    w->Date[0]->setDate(QDate(2026, 1, 1));
    EXPECT_EQ(w->NDS->text(), "22");
    ASSERT_NE(w->NDS->completer(), nullptr);
    QStringList offered;
    for (int i = 0; i < w->NDS->completer()->model()->rowCount(); ++i)
        offered << w->NDS->completer()->model()->index(i, 0).data().toString();
    EXPECT_EQ(offered, QStringList({"22", "10", "7", "5", "0"}));
    w->Date[0]->setDate(QDate(2025, 12, 31));
    EXPECT_EQ(w->NDS->text(), "20");
    w->NDS->setText(QStringLiteral("5"));
    w->Date[0]->setDate(QDate(2026, 2, 1));
    EXPECT_EQ(w->NDS->text(), "5");
    w->NDS->setText(QStringLiteral("10"));
    w->Date[0]->setDate(QDate(2018, 1, 1));
    EXPECT_EQ(w->NDS->text(), "10");
    // An emptied rate keeps the last one.
    w->NDS->clear();
    EXPECT_EQ(w->Choice().nds, 10);

    w->Literal->setChecked(true);
    for (QLineEdit* n : w->Number)
        EXPECT_EQ(n->text(), "0");
    w->Literal->setChecked(false);
    EXPECT_EQ(w->Number[0]->text(), "1");

    // The postfix takes no backslash.
    QTest::keyClicks(w->Postfix[0], QStringLiteral("A\\B"));
    EXPECT_EQ(w->Postfix[0]->text(), "AB");

    w->Number[0]->setText(QStringLiteral("15"));
    w->KindDoc[1]->setChecked(false);
    w->KindDoc[2]->setChecked(false);
    EXPECT_FALSE(w->PDCopy[1]->isEnabled());
    EXPECT_TRUE(w->PDCopy[3]->isEnabled());
    // The copy buttons show while a number field has the focus, where the
    // kinds allow.
    EXPECT_TRUE(w->EqualBtn[2]->isHidden());
    w->Number[3]->setFocus();
    settle();
    if (QApplication::focusWidget() == w->Number[3]) {
        EXPECT_FALSE(w->EqualBtn[2]->isHidden());
        EXPECT_TRUE(w->EqualBtn[0]->isHidden());  // the VAT invoice is not ticked
        EXPECT_TRUE(w->EqualBtn[5]->isHidden());  // the dates' buttons
    }
    w->EqualBtn[2]->click();  // the transfer document's number from the nearest ticked kind above
    EXPECT_EQ(w->Number[3]->text(), "15");

    w->WithoutNDS->setChecked(true);
    EXPECT_FALSE(w->WithoutNDSPanel->isHidden());
    EXPECT_FALSE(w->KindDoc[1]->isChecked());
    w->WithoutNDS->setChecked(false);
    EXPECT_TRUE(w->KindDoc[1]->isChecked());
}

// The orders chosen in the journal: the performer, the firm and the orders
// ticked; a subcontracted row in its own mode.
TEST_P(WorkerPayDocsWindow, ForOrdersAndForARow)
{
    TWorkerPayDocsForm* w = TWorkerPayDocsForm::OpenForOrders(desk->Host(), {first});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->NeedOrderCheck->isChecked());
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 14));
    EXPECT_EQ(w->OrderList, QStringList{QString::number(first)});
    EXPECT_EQ(w->OrderCountLabel->text(), "1 заказ");
    w->CancelBtn->click();
    settle();

    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")},
                                                    {QStringLiteral("Номер"), QStringLiteral("А123ВС")}});
    const int sub = insert(QStringLiteral("Привлечены"), {{QStringLiteral("Заказ_ID"), first},
                                                          {QStringLiteral("Исполнитель_ID"), worker},
                                                          {QStringLiteral("Авто_ID"), car},
                                                          {QStringLiteral("Водитель_ID"), 0},
                                                          {QStringLiteral("Маршрут"), QStringLiteral("Склад — Магазин")},
                                                          {QStringLiteral("ИспСум"), money(150000)},
                                                          {QStringLiteral("ИспСчет_ID"), 0},
                                                          {QStringLiteral("ИспСФ_ID"), 0},
                                                          {QStringLiteral("ИспАкт_ID"), 0},
                                                          {QStringLiteral("ИспУПД_ID"), 0}});
    TWorkerPayDocsForm* row = TWorkerPayDocsForm::OpenForRow(desk->Host(), sub);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->SingleRowMode());
    EXPECT_FALSE(row->Pager->isTabVisible(row->Pager->indexOf(row->WorkerSheet)));
    EXPECT_EQ(row->Pager->currentWidget(), row->ParamsSheet);
    EXPECT_TRUE(row->TotalLabel->text().startsWith("1500"));
    row->KindDoc[1]->setChecked(false);
    row->KindDoc[3]->setChecked(false);
    row->Invisible->setChecked(true);
    row->ReportBtn->click();
    settle();
    EXPECT_NE(cell("Привлечены", "ИспСчет_ID", sub).toInt(), 0);
    EXPECT_NE(cell("Привлечены", "ИспАкт_ID", sub).toInt(), 0);
    EXPECT_EQ(link("ИспСчет_ID", first), 0);
    EXPECT_EQ(count("select count(*) from ИспПлатежи where Sub_ID<>0"), 2);
}

TEST_P(WorkerPayDocsWindow, TextsFit)
{
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        TWorkerPayDocsForm w(ctx);
        w.LoadData();
        w.LoadValues();
        for (QWidget* page : {w.FirmSheet, w.WorkerSheet, w.ContractSheet, w.PeriodSheet, w.ParamsSheet}) {
            w.Pager->setCurrentWidget(page);
            test::ShowLaidOut(&w);
            EXPECT_EQ(test::TextFaults(&w), QStringList()) << points;
        }
    }
}

// The links of the contract page open the performer's contracts and bank
// accounts; the accounts close with the wizard, and a new account is offered
// when they close.
TEST_P(WorkerPayDocsWindow, ContractsAndAccountsFromTheWizard)
{
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ContractSheet);
    settle();
    QTest::mouseClick(w->ContractBtn, Qt::LeftButton);
    settle();
    TChildForm* contracts = desk->FindChildWindow(QStringLiteral("WorkerDogovorForm1"));
    ASSERT_NE(contracts, nullptr);
    EXPECT_EQ(contracts->windowTitle(), "Договоры с исполнителем — ООО «Перевозчик»");

    desk->ActivateWindowButton(w->Tag);
    QTest::mouseClick(w->BankBtn, Qt::LeftButton);
    settle();
    TChildForm* banks = desk->FindChildWindow(QStringLiteral("PDWorkerBankManagerForm1"));
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(banks->windowTitle(), "Банковские счета — ООО «Перевозчик»");
    EXPECT_EQ(w->WorkerBank->count(), 1);
    insert(QStringLiteral("Банки"), {{QStringLiteral("Worker_ID"), worker},
                                     {QStringLiteral("Title"), QStringLiteral("Запасной")},
                                     {QStringLiteral("BankAccount"), QStringLiteral("40702810000000000777")},
                                     {QStringLiteral("MainBank"), yes()},
                                     {QStringLiteral("Active"), yes()}});
    banks->CloseWindow();
    settle();
    ASSERT_EQ(w->WorkerBank->count(), 2);
    EXPECT_EQ(w->WorkerBank->currentText(), "Запасной");
    EXPECT_EQ(w->WorkerBankHint->text(), "40702810000000000777");

    QTest::mouseClick(w->BankBtn, Qt::LeftButton);
    settle();
    ASSERT_NE(desk->FindChildWindow(QStringLiteral("PDWorkerBankManagerForm1")), nullptr);
    w->CancelBtn->click();
    settle();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("PDWorkerBankManagerForm1")), nullptr);
    EXPECT_NE(desk->FindChildWindow(QStringLiteral("WorkerDogovorForm1")), nullptr);
}

// The performer search: by name or taxpayer number, "далее" and F3 to the
// next match without wrapping, Home to the first row; no match keeps the
// row.
TEST_P(WorkerPayDocsWindow, PerformerSearch)
{
    for (const auto& [name, inn] : {std::pair{"ИП Альфа", "7700000001"}, std::pair{"ИП Бета", "7700000002"}})
        insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QString::fromUtf8(name)},
                                               {QStringLiteral("ИспИННКПП"), QString::fromUtf8(inn)},
                                               {QStringLiteral("Активно"), yes()}});
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->WorkerGrid->rowCount(), 3);
    w->Pager->setCurrentWidget(w->WorkerSheet);
    settle();
    w->SearchField->setFocus();
    settle();
    if (QApplication::focusWidget() == w->SearchField) {
        EXPECT_FALSE(w->NextSearch->isHidden());
    }
    QTest::keyClicks(w->SearchField, QStringLiteral("77"));
    EXPECT_EQ(w->WorkerGrid->item(w->WorkerGrid->currentRow(), 1)->text(), "ИП Альфа");
    QTest::keyClick(w->SearchField, Qt::Key_F3);
    EXPECT_EQ(w->WorkerGrid->item(w->WorkerGrid->currentRow(), 1)->text(), "ИП Бета");
    QTest::mouseClick(w->NextSearch, Qt::LeftButton);
    EXPECT_EQ(w->WorkerGrid->item(w->WorkerGrid->currentRow(), 1)->text(), "ИП Бета");
    QTest::keyClicks(w->SearchField, QStringLiteral("9"));
    EXPECT_EQ(w->WorkerGrid->item(w->WorkerGrid->currentRow(), 1)->text(), "ИП Бета");
    QTest::keyClick(w->SearchField, Qt::Key_Home);
    EXPECT_EQ(w->WorkerGrid->currentRow(), 0);
    // A performer without VAT unticks the VAT invoice; one with VAT ticks it
    // again.
    update(QStringLiteral("Исполнители"), worker, {{QStringLiteral("ИспБезНДС"), yes()}});
    w->LoadData();
    w->SetParams(worker, QDate(2023, 3, 1), QDate(2023, 3, 31));
    EXPECT_TRUE(w->WithoutNDS->isChecked());
    EXPECT_FALSE(w->KindDoc[1]->isChecked());
    w->WorkerGrid->setCurrentCell(0, 1);
    EXPECT_FALSE(w->WithoutNDS->isChecked());
    EXPECT_TRUE(w->KindDoc[1]->isChecked());
}

// "Не показывать документы" stays as the last run left it; "Отправить @",
// shown once the program has a mailer, hands the saved documents, the
// performer and the description to it.
TEST_P(WorkerPayDocsWindow, SendAndTheRememberedInvisibleBox)
{
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Invisible->isChecked());
    EXPECT_FALSE(w->SendBtn->isVisibleTo(w));
    // Opened 630 high where the main window has the room.
    EXPECT_GE(w->sizeHint().height(), 630);
    for (int k = 0; k < 4; ++k)
        w->KindDoc[std::size_t(k)]->setChecked(k == 0);
    w->Invisible->setChecked(true);
    w->ReportBtn->click();
    settle();
    ASSERT_EQ(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")), nullptr);

    // Without the office converter the workbook itself is attached.
    ctx.setConverter(std::make_shared<office::Converter>(data.file(QStringLiteral("нет/soffice"))));
    QList<PayDocsMail> sent;
    SetPayDocsMailer(desk->Host(), [&sent](const PayDocsMail& m) { sent << m; });
    w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Invisible->isChecked());
    EXPECT_TRUE(w->SendBtn->isVisibleTo(w));
    for (int k = 0; k < 4; ++k)
        w->KindDoc[std::size_t(k)]->setChecked(k == 2);
    // The orders of March, which carry an invoice but no act yet.
    w->BeginDate->setDate(QDate(2023, 3, 1));
    w->EndDate->setDate(QDate(2023, 3, 31));
    w->SendBtn->click();
    settle();
    ASSERT_EQ(sent.size(), 1) << (messages->shown.isEmpty() ? std::string() : messages->shown.last().html.toStdString());
    EXPECT_FALSE(sent[0].client);
    EXPECT_EQ(sent[0].counterpartyId, worker);
    EXPECT_EQ(sent[0].firmId, 1);
    EXPECT_EQ(sent[0].description, "Акт № 1");
    ASSERT_EQ(sent[0].files.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(sent[0].files[0])) << sent[0].files[0].toStdString();
    EXPECT_FALSE(sent[0].byOrders.isEmpty());

    // Unticked again, it stays unticked for the next opening.
    w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    w->Invisible->setChecked(false);
    w->KindDoc[0]->setChecked(false);
    w->KindDoc[1]->setChecked(false);
    w->KindDoc[2]->setChecked(false);
    w->KindDoc[3]->setChecked(false);
    w->ReportBtn->click();  // nothing ticked: no run, nothing kept
    settle();
    w->CancelBtn->click();
    settle();
    w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Invisible->isChecked());
    w->CancelBtn->click();
    settle();
}

// Orders of two firms chosen in the journal: the package is refused with a
// message, no order is left out unseen.
TEST_P(WorkerPayDocsWindow, ASelectionOfTwoFirmsIsRefused)
{
    EXPECT_EQ(TWorkerPayDocsForm::OpenForOrders(desk->Host(), {first, otherFirm}), nullptr);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.contains("разных исполнителей или фирм")) << messages->shown[0].html.toStdString();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")), nullptr);
}

// The orders page lists the orders of the firm chosen: another firm shows
// its own, to be ticked and counted.
TEST_P(WorkerPayDocsWindow, OrdersPageFollowsTheFirm)
{
    const int east = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("ООО «Восток»")},
                                                      {QStringLiteral("FirmFullName"), QStringLiteral("ООО «Восток»")},
                                                      {QStringLiteral("Active"), yes()}});
    update(QStringLiteral("Заказы"), otherFirm, {{QStringLiteral("ФирмаИсп_ID"), east}});
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Firm->currentText(), "ООО «Вектор»");
    w->EndDate->setDate(QDate(2023, 3, 31));
    w->NeedOrderCheck->click();
    ASSERT_EQ(w->Grid->rowCount(), 2);
    w->Grid->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(w->OrderCountLabel->text(), "1 заказ");

    w->Firm->setCurrentText(QStringLiteral("ООО «Восток»"));
    ASSERT_EQ(w->Grid->rowCount(), 1);
    EXPECT_EQ(w->Grid->item(0, 0)->text(), QString::number(otherFirm));
    EXPECT_EQ(w->OrderCountLabel->text(), "");
    w->Grid->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(w->OrderCountLabel->text(), "1 заказ");
    EXPECT_TRUE(w->TotalLabel->text().startsWith("1000")) << w->TotalLabel->text().toStdString();
}

// The performer documents of an order (its own and its subcontracted
// vehicle's) and the performer invoices to pay of orders, each document
// opened again.
TEST_P(WorkerPayDocsWindow, AnOrdersPerformerDocumentsAndTheInvoicesToPay)
{
    EXPECT_TRUE(desk->HasHandler(cmd::WorkerPDLogByOrderBtn));
    // The payment calendar's way to the invoices to pay is set.
    EXPECT_TRUE(FindOrderDocumentOpeners(&desk->Host()).invoicesToPay);
    EXPECT_EQ(TWorkerPDLogForm::OpenForOrder(desk->Host(), first, false), nullptr);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, "<b>Нет платежных документов</b> от исполнителя у выбранного заказа.");
    EXPECT_EQ(TWorkerPDLogForm::OpenForPay(desk->Host(), {first, second}), nullptr);
    ASSERT_EQ(messages->shown.size(), 2);
    EXPECT_EQ(messages->shown[1].html, "<b>Нет счетов</b> для оплаты по данным заказам.");

    // The invoice and the act of the first order; the invoice of a
    // vehicle subcontracted for the second.
    {
        TPDForm pd(ctx);
        prepareWorker(pd);
        pd.Invisible = true;
        pd.AddCond.OrderIDs = {first};
        ASSERT_TRUE(WRK_DOC(pd, 1, 7, QString(), QDate(2023, 3, 20)).issued);
        ASSERT_TRUE(WRK_DOC(pd, 3, 7, QString(), QDate(2023, 3, 20)).issued);
    }
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")},
                                                    {QStringLiteral("Номер"), QStringLiteral("А123ВС")}});
    const int sub = insert(QStringLiteral("Привлечены"), {{QStringLiteral("Заказ_ID"), second},
                                                          {QStringLiteral("Исполнитель_ID"), worker},
                                                          {QStringLiteral("Авто_ID"), car},
                                                          {QStringLiteral("Водитель_ID"), 0},
                                                          {QStringLiteral("Маршрут"), QStringLiteral("Склад — Магазин")},
                                                          {QStringLiteral("ИспСум"), money(150000)},
                                                          {QStringLiteral("ИспСчет_ID"), 0},
                                                          {QStringLiteral("ИспСФ_ID"), 0},
                                                          {QStringLiteral("ИспАкт_ID"), 0},
                                                          {QStringLiteral("ИспУПД_ID"), 0}});
    {
        TPDForm pd(ctx);
        prepareWorker(pd);
        pd.Invisible = true;
        pd.Sub_ID = sub;
        ASSERT_TRUE(SUB_DOC(pd, 1, 8, QString(), QDate(2023, 3, 21)).issued);
        ASSERT_TRUE(SUB_DOC(pd, 3, 8, QString(), QDate(2023, 3, 21)).issued);
    }
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 4);

    TWorkerPDLogForm* w = TWorkerPDLogForm::OpenForOrder(desk->Host(), first, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Платежные документы от исполнителя по заказу — " + QString::number(first));
    ASSERT_EQ(w->Actions->rowCount(), 2);
    EXPECT_EQ(w->Actions->item(0, 3)->text(), "Счет");
    EXPECT_EQ(w->Actions->item(1, 3)->text(), "Акт");
    EXPECT_EQ(w->Actions->item(0, 2)->text(), "7");
    EXPECT_EQ(w->Actions->item(0, 4)->text(), "ООО «Перевозчик»");
    const int opened = int(opener->opened.size());
    EXPECT_TRUE(w->OpenBtnClick());
    EXPECT_EQ(int(opener->opened.size()), opened + 1);
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 4);  // seen again, not issued again
    test::SettleLayouts();
    EXPECT_EQ(test::TextFaults(w), QStringList());

    // The second order's documents are those of its vehicle.
    TWorkerPDLogForm* v = TWorkerPDLogForm::OpenForOrder(desk->Host(), second, false);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Actions->rowCount(), 2);
    EXPECT_EQ(v->Actions->item(0, 2)->text(), "8");
    EXPECT_TRUE(v->OpenBtnClick());

    // To pay: the invoices only, of both orders, all selected.
    TWorkerPDLogForm* pay = TWorkerPDLogForm::OpenForPay(desk->Host(), {first, second, april});
    ASSERT_NE(pay, nullptr);
    EXPECT_TRUE(pay->PayMode());
    EXPECT_EQ(pay->windowTitle(), "Счета от исполнителей — к оплате");
    ASSERT_EQ(pay->Actions->rowCount(), 2);
    EXPECT_EQ(pay->Actions->item(0, 2)->text(), "7");
    EXPECT_EQ(pay->Actions->item(1, 2)->text(), "8");
    EXPECT_EQ(pay->Actions->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(pay->FirmLabel->text(), "Плательщик:");
}

// A number too large to be a document number is refused with the kind
// named; no document is stored without the number typed.
TEST_P(WorkerPayDocsWindow, ANumberBeyondTheRangeIsRefused)
{
    TWorkerPayDocsForm* w = openFromRibbon();
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ParamsSheet);
    w->CommonNumber->setChecked(false);
    for (std::size_t k = 0; k < 4; ++k)
        w->KindDoc[k]->setChecked(k == 0 || k == 2);
    w->Invisible->setChecked(true);
    w->Number[2]->setText(QStringLiteral("9999999999"));
    w->ReportBtn->click();
    settle();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, "Укажите <b>номер и дату</b> документа: <b>Акт</b>.");
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 0);
    EXPECT_EQ(count("select count(*) from Заказы where ИспСчет_ID<>0 or ИспАкт_ID<>0"), 0);
    EXPECT_NE(desk->FindChildWindow(QStringLiteral("WorkerPayDocsForm1")), nullptr);

    // With one number for all kinds, the invoice's number stands for them.
    messages->shown.clear();
    w->Number[2]->setText(QStringLiteral("1"));
    w->CommonNumber->setChecked(true);
    w->Number[0]->setText(QStringLiteral("4294967297"));
    w->ReportBtn->click();
    settle();
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, "Укажите <b>номер и дату</b> документа: <b>Счет</b>.");
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 0);

    // An emptied number is no number (a letter designation), as before.
    messages->shown.clear();
    w->Number[0]->clear();
    w->Postfix[0]->setText(QStringLiteral("АБ"));
    w->ReportBtn->click();
    settle();
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(count("select count(*) from ИспПлатежи where НомерДок=0"), 2);
}

// The payment documents the order window and the journal start, driven
// through their controls: "Счет от фирмы" of the sub-firm panel, "Счет по
// расходу" of the expenses page and "ПД от Исп" of the stages page; the
// journal's "ПД от Фирмы по выбранным заказам" with orders of another pair
// of firms left out and named.
#include "OrderTestSupport.h"
#include "documents/windows/ClientPayDocsUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "finance/windows/AddPayDocsUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
#include "finance/windows/PiecePaymentUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/BulkCommands.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderDocumentsPage.h"
#include "order/windows/OrderExpensesPage.h"
#include "order/windows/OrderPayDocsPanel.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/RecordingOpener.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void docsSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class OrderPayDocsWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = tdb().dir().path();
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        // No page count through the office converter: one sheet.
        ctx.setConverter(std::make_shared<office::Converter>(tdb().dir().path() + QStringLiteral("/нет/soffice")));
        test::GrantAllRights(ctx.rights());
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        const QVariant yes = ctx.db().dialect().GetBool(true);
        db::Query f(ctx.db(), QStringLiteral("update Фирмы set INNKPP='7701234567/770101001', WithoutNDS=:N where ID=1"));
        f.bind(QStringLiteral("N"), ctx.db().dialect().GetBool(false)).exec();
        db::Query p(ctx.db(), QStringLiteral("insert into Фирмы (Firm, FirmFullName, INNKPP, Address, Active, WithoutNDS) "
                                             "values ('ООО «Полюс»', 'Общество «Полюс»', '5001234567/500101001', "
                                             "'г. Подольск', :A, :N)"));
        p.bind(QStringLiteral("A"), yes).bind(QStringLiteral("N"), ctx.db().dialect().GetBool(false)).exec();
        polus = int(p.lastInsertId());
        // What the documents must show of the firms and the performers.
        db::Query(ctx.db(), QStringLiteral("update Фирмы set FirmFullName=Firm where FirmFullName is null or FirmFullName=''")).exec();
        db::Query(ctx.db(), QStringLiteral("update Фирмы set Address='г. Москва', BankName='ПАО «Банк»', BIK='044525000', "
                                           "CorAccount='30101810400000000225', BankAccount='40702810900000001234'"))
            .exec();
        db::Query(ctx.db(), QStringLiteral("update Исполнители set ИспПолнНаим=Исполнитель, ИспИННКПП='5012345678/501201001', "
                                           "ИспАдрес='г. Королев', ИспБанк='АО «Банк»', ИспБИК='044500111', "
                                           "ИспКС='30101810000000000111', ИспРС='40702810100000005555'"))
            .exec();
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        BindDocumentsCommands(*desk);
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        docsSettle();
    }
    void TearDown() override
    {
        desk.reset();
        docsSettle();
        OrderDbTest::TearDown();
    }
    // A stored order of the client-side firm carried out by the other, with
    // the sum to the performing firm.
    int subOrder(int n, int clientFirm, int performerFirm, std::int64_t subKopecks)
    {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        r.OrderNumberShown = false;
        r.Expenses.clear();
        r.Files.clear();
        stored(r);
        db::Query o(ctx.db(), QStringLiteral("update Заказы set Фирма_ID=:C, ФирмаИсп_ID=:P where ID=:ID"));
        o.bind(QStringLiteral("C"), clientFirm).bind(QStringLiteral("P"), performerFirm).bind(QStringLiteral("ID"), r.ID).exec();
        db::Query s(ctx.db(), QStringLiteral("update Оплата set SubSum=:S where Заказ_ID=:ID"));
        s.bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(subKopecks))).bind(QStringLiteral("ID"), r.ID).exec();
        return r.ID;
    }
    TClientPayDocsForm* payDocs()
    {
        for (int i = 1; i < 6; ++i)
            if (auto* w = qobject_cast<TClientPayDocsForm*>(desk->FindChildWindow(QStringLiteral("ClientPayDocsForm%1").arg(i))))
                return w;
        return nullptr;
    }
    // Issues the ticked kinds without showing them; the dialog closes.
    void issue(TClientPayDocsForm* w)
    {
        w->Invisible->setChecked(true);
        w->ReportBtn->click();
        docsSettle();
    }
    void click(QWidget* link)
    {
        ASSERT_TRUE(link->isVisibleTo(link->window())) << link->objectName().toStdString();
        QTest::mouseClick(link, Qt::LeftButton);
        docsSettle();
    }

    QVariant cell(const QString& table, const QString& column, int id)
    {
        db::Query q(ctx.db(), QStringLiteral("select %1 from %2 where %3=:ID")
                                  .arg(column, table, table == u"Оплата" ? QStringLiteral("Заказ_ID") : QStringLiteral("ID")));
        q.bind(QStringLiteral("ID"), id).open();
        return q.eof() ? QVariant() : q.value(column);
    }

    std::unique_ptr<TDesktopForm> desk;
    TOrderCommands* commands = nullptr;
    int polus = 0;
};
KV_INSTANTIATE_DB_TEST(OrderPayDocsWindows);

// "Счет от фирмы": the dialog in its direct mode for the order's sum to the
// performing firm, from that firm to the ordering one as a client; the four
// kinds agree to the kopeck and carry the order.
TEST_P(OrderPayDocsWindows, FirmDocumentsFromTheOrderWindow)
{
    const int id = subOrder(1, polus, 1, 123456);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    click(w->SubFirmPDFastBtn);
    TClientPayDocsForm* d = payDocs();
    ASSERT_NE(d, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(d->DirectMode);
    EXPECT_LT(d->Pager->indexOf(d->PeriodSheet), 0);
    EXPECT_LT(d->Pager->indexOf(d->OrderSheet), 0);
    EXPECT_FALSE(d->OnlyCashless->isEnabled());
    EXPECT_FALSE(d->TarifMode->isEnabled());
    EXPECT_EQ(d->Firm->currentData().toInt(), 1);
    EXPECT_EQ(d->ClientGrid->currentPlainText(), QStringLiteral("ООО «Полюс»"));
    EXPECT_EQ(d->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    EXPECT_TRUE(d->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(123456)))) << d->TotalLabel->text().toStdString();
    for (QCheckBox* k : d->KindDoc)
        k->setChecked(true);
    d->CommonNumber->setChecked(false);
    issue(d);
    EXPECT_EQ(payDocs(), nullptr) << dialogs.lastText().toStdString();
    db::Query q(ctx.db(), QStringLiteral("select ПлатДок, СуммаДок, ByOrderID, ByExpenID, Фир_ID, Клиент_ID from Платежи order by ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 4);
    for (int kind = 1; !q.eof(); q.next(), ++kind) {
        EXPECT_EQ(q.integer(QStringLiteral("ПлатДок")), kind);  // 1, 2, 3, 4
        EXPECT_EQ(q.money(QStringLiteral("СуммаДок")), Money::fromKopecks(123456));
        EXPECT_EQ(q.integer(QStringLiteral("ByOrderID")), id);
        EXPECT_EQ(q.integer(QStringLiteral("ByExpenID")), 0);
        EXPECT_EQ(q.integer(QStringLiteral("Фир_ID")), 1);
    }
    // "Журнал ПД" of the firm panel: the order's documents between the
    // firms, in the journal's order mode.
    commands->OpenPayDocs = [this](int order) { TPDLogForm::OpenFirmDocsForOrder(desk->Host(), order); };
    w->CloseWindow();
    docsSettle();
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    click(w->SubFirmPDLogFastBtn);
    auto* journal = qobject_cast<TPDLogForm*>(desk->FindChildWindow(QStringLiteral("OrderPDForm1")));
    ASSERT_NE(journal, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(journal->OrderMode());
    ASSERT_EQ(journal->Actions->rowCount(), 4);
    EXPECT_EQ(journal->Actions->item(0, 4)->text(), QStringLiteral("ООО «Полюс»"));
    journal->CloseWindow();
    docsSettle();
    // The documents page puts a document issued for the order alone out
    // again, as it does a linked one.
    w->Pager->setCurrentWidget(w->DocPage);
    docsSettle();
    OrderPayDocsPanel* panel = w->DocPageUnit->PayDocs;
    ASSERT_EQ(panel->PayDocGrid->rowCount(), 4);
    panel->PayDocGrid->selectRow(0);
    EXPECT_TRUE(panel->PayDocShowBtnClick()) << dialogs.lastText().toStdString();
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    // A number taken is refused with nothing stored.
    click(w->SubFirmPDFastBtn);
    d = payDocs();
    ASSERT_NE(d, nullptr);
    d->Number[0]->setText(QStringLiteral("1"));
    d->CommonNumber->setChecked(false);
    issue(d);
    EXPECT_NE(payDocs(), nullptr);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Счет</b> с данным номером <b>уже существует</b>."));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Платежи")), 4);
    d->CancelBtn->click();
    docsSettle();
    w->CloseWindow();
    docsSettle();
}

// "Счет по расходу": a stored expense with a client amount gets its own
// documents from the order's firm to its client; a row without an amount
// is refused with the message.
TEST_P(OrderPayDocsWindows, ExpenseDocumentsFromTheExpensesPage)
{
    const int id = subOrder(1, 1, 1, 0);
    const int kind = idOf("Расходы", "Расход", "Расход 1");
    db::Query e(ctx.db(), QStringLiteral("insert into Расходные (Заказ_ID, Расход_ID, Расходные, Исп_Расходные, ВклСчет) "
                                         "values (:O, :K, :S, 0, :N)"));
    e.bind(QStringLiteral("O"), id).bind(QStringLiteral("K"), kind).bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(150050)));
    e.bind(QStringLiteral("N"), ctx.db().dialect().GetBool(false)).exec();
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    docsSettle();
    OrderExpensesPage* page = w->ExpensesPageUnit;
    // The second kind has no amount.
    page->Grid->setCurrentCell(1, OrderExpensesPage::ColName);
    click(page->ExpenPDBtn);
    EXPECT_EQ(payDocs(), nullptr);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Расход по заказу <b>не сохранен</b> или его сумма <b>не указана</b>."));

    page->Grid->setCurrentCell(0, OrderExpensesPage::ColName);
    click(page->ExpenPDBtn);
    TClientPayDocsForm* d = payDocs();
    ASSERT_NE(d, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(d->DirectMode);
    EXPECT_TRUE(d->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(150050))));
    for (int k = 0; k < 4; ++k)
        d->KindDoc[std::size_t(k)]->setChecked(k == 0);
    issue(d);
    db::Query q(ctx.db(), QStringLiteral("select ПлатДок, СуммаДок, ByOrderID, ByExpenID from Платежи"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(q.integer(QStringLiteral("ПлатДок")), 1);
    EXPECT_EQ(q.money(QStringLiteral("СуммаДок")), Money::fromKopecks(150050));
    EXPECT_EQ(q.integer(QStringLiteral("ByOrderID")), id);
    EXPECT_EQ(q.integer(QStringLiteral("ByExpenID")), kind);
    w->CloseWindow();
    docsSettle();
}

// A closed order opens for viewing only: there is nothing to store first,
// and its firm's and expense's documents open all the same.
TEST_P(OrderPayDocsWindows, DocumentsOfAClosedOrderOpenFromItsWindow)
{
    const int id = subOrder(1, polus, 1, 123456);
    const int kind = idOf("Расходы", "Расход", "Расход 1");
    db::Query e(ctx.db(), QStringLiteral("insert into Расходные (Заказ_ID, Расход_ID, Расходные, Исп_Расходные, ВклСчет) "
                                         "values (:O, :K, :S, 0, :N)"));
    e.bind(QStringLiteral("O"), id).bind(QStringLiteral("K"), kind).bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(150050)));
    e.bind(QStringLiteral("N"), ctx.db().dialect().GetBool(false)).exec();
    db::Query c(ctx.db(), QStringLiteral("update Заказы set CloseOrder=:Y where ID=:ID"));
    c.bind(QStringLiteral("Y"), ctx.db().dialect().GetBool(true)).bind(QStringLiteral("ID"), id).exec();
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().viewOnly());
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    click(w->SubFirmPDFastBtn);
    TClientPayDocsForm* d = payDocs();
    ASSERT_NE(d, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(d->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(123456))));
    d->CancelBtn->click();
    docsSettle();
    w->Pager->setCurrentWidget(w->ExpensesPage);
    docsSettle();
    w->ExpensesPageUnit->Grid->setCurrentCell(0, OrderExpensesPage::ColName);
    click(w->ExpensesPageUnit->ExpenPDBtn);
    d = payDocs();
    ASSERT_NE(d, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(d->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(150050))));
    d->CancelBtn->click();
    docsSettle();
    w->CloseWindow();
    docsSettle();
}

// The documents page lists an invoice kept without a number of its own (its
// whole designation in the postfix) by the postfix alone.
TEST_P(OrderPayDocsWindows, TheDocumentsPageNamesAnInvoiceWithoutANumberByItsPostfix)
{
    const int id = subOrder(1, polus, 1, 123456);
    db::Query i(ctx.db(), QStringLiteral("insert into Платежи (ПлатДок, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач, ByOrderID) "
                                         "values (1, 0, 'АБ-0012', :D, 0, 0, :O)"));
    i.bind(QStringLiteral("D"), QDateTime(QDate(2024, 5, 21), QTime(0, 0))).bind(QStringLiteral("O"), id).exec();
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    docsSettle();
    OrderPayDocsPanel* panel = w->DocPageUnit->PayDocs;
    ASSERT_EQ(panel->PayDocGrid->rowCount(), 1);
    EXPECT_EQ(panel->PayDocGrid->item(0, 1)->text(), QStringLiteral("АБ-0012"));
    w->CloseWindow();
    docsSettle();
}

// "ПД от Исп" of a stage: the performer wizard for the stage's row; after
// the issue the row carries the invoice and the order window's stages are
// read again.
TEST_P(OrderPayDocsWindows, StageDocumentsFromTheStagesPage)
{
    const int id = subOrder(1, 1, 1, 0);
    // A vehicle of the performer (the rows 1 are the program's "none").
    const int car = int(scalar(QStringLiteral("select max(ID) from Авто")));
    const int worker = int(scalar(QStringLiteral("select Исполнитель_ID from Авто where ID=:ID"), {{QStringLiteral("ID"), car}}));
    ASSERT_GT(car, 1);
    db::Query s(ctx.db(), QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Авто_ID, Водитель_ID, Маршрут, ИспСум, "
                                         "ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID) values (:O, :W, :A, 0, 'Склад — Магазин', :S, 0, 0, 0, 0)"));
    s.bind(QStringLiteral("O"), id).bind(QStringLiteral("W"), worker).bind(QStringLiteral("A"), car);
    s.bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(150000))).exec();
    const int stage = int(s.lastInsertId());
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = w->StagesPageUnit;
    w->Pager->setCurrentWidget(page->page());
    docsSettle();
    ASSERT_EQ(page->SubWorkerList->rowCount(), 1);
    page->SubWorkerList->setCurrentCell(0, 1);
    // No document of the stage yet: the journal says so and opens nothing.
    click(page->PDWorkerOrderLogBtn);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа.")))
        << dialogs.lastText().toStdString();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("OrderWorkerPDForm1")), nullptr);
    click(page->PDWorkerOrderBtn);
    auto* wizard = qobject_cast<TWorkerPayDocsForm*>(desk->FindChildWindow(QStringLiteral("SubWorkerPayDocsForm1")));
    ASSERT_NE(wizard, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(wizard->SingleRowMode());
    for (int k = 0; k < 4; ++k)
        wizard->KindDoc[std::size_t(k)]->setChecked(k == 0);
    wizard->Invisible->setChecked(true);
    wizard->ReportBtn->click();
    docsSettle();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("SubWorkerPayDocsForm1")), nullptr) << dialogs.lastText().toStdString();
    EXPECT_NE(scalar(QStringLiteral("select ИспСчет_ID from Привлечены where ID=:ID"), {{QStringLiteral("ID"), stage}}), 0);
    EXPECT_TRUE(page->SubWorkerList->item(0, 1)->text().contains(QStringLiteral("Счет"))) << page->SubWorkerList->item(0, 1)->text().toStdString();
    // "Журнал ПД от Исп": the stage's documents.
    page->SubWorkerList->setCurrentCell(0, 1);
    click(page->PDWorkerOrderLogBtn);
    auto* journal = qobject_cast<TWorkerPDLogForm*>(desk->FindChildWindow(QStringLiteral("OrderWorkerPDForm1")));
    ASSERT_NE(journal, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(journal->windowTitle(), QStringLiteral("Платежные документы от субподрядчика"));
    ASSERT_EQ(journal->Actions->rowCount(), 1);
    EXPECT_EQ(journal->Actions->item(0, 3)->text(), QStringLiteral("Счет"));
    journal->PDLogRefreshBtn->trigger();
    EXPECT_EQ(journal->Actions->rowCount(), 1);
    journal->CloseWindow();
    docsSettle();
    w->CloseWindow();
    docsSettle();

    // Without the right to the performer's documents the button is hidden.
    ctx.rights().ACCESS_PD_WRK = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StagesPageUnit->page());
    docsSettle();
    EXPECT_FALSE(w->StagesPageUnit->PDWorkerOrderBtn->isVisibleTo(w));
    EXPECT_TRUE(w->StagesPageUnit->PDWorkerOrderLogBtn->isVisibleTo(w));
    w->CloseWindow();
    docsSettle();
    ctx.rights().ACCESS_PD_WRK_LOG = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StagesPageUnit->page());
    docsSettle();
    EXPECT_FALSE(w->StagesPageUnit->PDWorkerOrderLogBtn->isVisibleTo(w));
    w->CloseWindow();
    docsSettle();
    ctx.rights().ACCESS_PD_WRK_LOG = true;

    // The order's performer invoice link opens the performer documents of
    // the order.
    const int invoice = int(scalar(QStringLiteral("select ИспСчет_ID from Привлечены where ID=:ID"), {{QStringLiteral("ID"), stage}}));
    db::Query link(ctx.db(), QStringLiteral("update Заказы set ИспСчет_ID=:S where ID=:ID"));
    link.bind(QStringLiteral("S"), invoice).bind(QStringLiteral("ID"), id).exec();
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->AccountNumberLabel->HTMLText().contains(QStringLiteral("<a href=\"2\">Счет Исп"))) << w->AccountNumberLabel->HTMLText().toStdString();
    Q_EMIT w->AccountNumberLabel->linkActivated(QStringLiteral("2"));
    docsSettle();
    auto* orderJournal = qobject_cast<TWorkerPDLogForm*>(desk->FindChildWindow(QStringLiteral("OrderWorkerPDForm1")));
    ASSERT_NE(orderJournal, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(orderJournal->Actions->rowCount(), 1);  // linked and of the stage: once
    orderJournal->CloseWindow();
    w->CloseWindow();
    docsSettle();
}

// "Добавить ПД от Исп" of the order window: the documents the performer
// handed over registered for the order, the kinds the order already has
// unticked and locked; the order's links follow; a number used already is
// refused with nothing written; no performer or no right, nothing opens.
TEST_P(OrderPayDocsWindows, AddingPerformerDocumentsLocksTheKindsTheOrderHas)
{
    const auto dialog = [this]() -> TAddPayDocsForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* f = qobject_cast<TAddPayDocsForm*>(c))
                return f;
        return nullptr;
    };
    const int id = subOrder(1, 1, 1, 0);
    exec("update Заказы set ИспСчет_ID=0, ИспСФ_ID=5, ИспАкт_ID=6, ИспУПД_ID=0 where ID=:ID", {{"ID", id}});
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Model().record.WorkerName.isEmpty());
    ASSERT_TRUE(w->AccountNumberLabel->HTMLText().contains(QStringLiteral("href=\"0\""))) << w->AccountNumberLabel->HTMLText().toStdString();
    Q_EMIT w->AccountNumberLabel->linkActivated(QStringLiteral("0"));
    docsSettle();
    TAddPayDocsForm* d = dialog();
    ASSERT_NE(d, nullptr) << dialogs.lastText().toStdString();
    const bool present[4] = {false, true, true, false};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(d->Kinds[k]->isEnabled(), !present[k]) << k;
        EXPECT_EQ(d->Kinds[k]->isChecked(), !present[k]) << k;
    }
    d->Numbers[0]->setText(QStringLiteral("31"));
    d->Postfixes[0]->setText(QStringLiteral("/А"));
    d->Numbers[3]->setText(QStringLiteral("32"));
    const int before = int(scalar(QStringLiteral("select count(*) from ИспПлатежи"), {}));
    d->OKBtn->click();
    docsSettle();
    EXPECT_EQ(dialog(), nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(int(scalar(QStringLiteral("select count(*) from ИспПлатежи"), {})), before + 2);
    const int invoice = int(scalar(QStringLiteral("select ИспСчет_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}));
    ASSERT_NE(invoice, 0);
    EXPECT_EQ(int(scalar(QStringLiteral("select НомерДок from ИспПлатежи where ID=:ID"), {{QStringLiteral("ID"), invoice}})), 31);
    EXPECT_NE(scalar(QStringLiteral("select ИспУПД_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select ИспСФ_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 5);
    EXPECT_TRUE(w->AccountNumberLabel->HTMLText().contains(QStringLiteral("href=\"2\""))) << w->AccountNumberLabel->HTMLText().toStdString();
    w->CloseWindow();
    docsSettle();

    // The same number for the same performer and firm in the year: refused.
    const int second = subOrder(1, 1, 1, 0);
    exec("update Заказы set ИспСчет_ID=0, ИспСФ_ID=0, ИспАкт_ID=0, ИспУПД_ID=0 where ID=:ID", {{"ID", second}});
    w = commands->LoadOrder(second, 1);
    ASSERT_NE(w, nullptr);
    w->OpenWorkerPayDocs();
    docsSettle();
    d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Numbers[0]->text(), QStringLiteral("32"));  // the next of the year
    d->Numbers[0]->setText(QStringLiteral("31"));
    d->Postfixes[0]->setText(QStringLiteral("/А"));
    const int now = int(scalar(QStringLiteral("select count(*) from ИспПлатежи"), {}));
    d->OKBtn->click();
    docsSettle();
    EXPECT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("<b>Счет</b> с данным номером <b>уже существует</b>."))) << dialogs.lastText().toStdString();
    EXPECT_EQ(int(scalar(QStringLiteral("select count(*) from ИспПлатежи"), {})), now);
    d->CloseWindow();
    docsSettle();

    // Without the right to add them: nothing opens.
    ctx.rights().ACCESS_PD_WRK = false;
    w->OpenWorkerPayDocs();
    docsSettle();
    EXPECT_EQ(dialog(), nullptr);
    ctx.rights().ACCESS_PD_WRK = true;
    w->CloseWindow();
    docsSettle();

    // An order without a performer opens nothing.
    exec("update Заказы set Исполнитель_ID=0 where ID=:ID", {{"ID", id}});
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().record.WorkerName.isEmpty());
    w->OpenWorkerPayDocs();
    docsSettle();
    EXPECT_EQ(dialog(), nullptr);
    w->CloseWindow();
    docsSettle();
}

// The performer documents dialog: the copy buttons show beside the rows
// below the invoice while a number (a date) field has the focus and copy
// from the row above that is ticked; "Единый номер" puts ditto marks in
// those rows; "Буквенное обозначение номера" makes the numbers 0 and gives
// the designation the number's place.
TEST_P(OrderPayDocsWindows, PerformerDocumentsCopyDittoAndLetterDesignation)
{
    const int id = subOrder(1, 1, 1, 0);
    exec("update Заказы set ИспСчет_ID=0, ИспСФ_ID=0, ИспАкт_ID=0, ИспУПД_ID=0 where ID=:ID", {{"ID", id}});
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->OpenWorkerPayDocs();
    docsSettle();
    TAddPayDocsForm* d = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (auto* f = qobject_cast<TAddPayDocsForm*>(c))
            d = f;
    ASSERT_NE(d, nullptr);
    QApplication::setActiveWindow(desk.get());
    auto shown = [d](int from, int to) {
        QList<bool> v;
        for (int b = from; b <= to; ++b)
            v << d->EqualBtns[std::size_t(b - 1)]->isVisibleTo(d);
        return v;
    };
    for (QCheckBox* k : d->Kinds)
        k->setChecked(true);
    EXPECT_EQ(shown(1, 6), (QList<bool>{false, false, false, false, false, false}));
    d->Numbers[0]->setFocus();
    docsSettle();
    EXPECT_EQ(shown(1, 6), (QList<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(d->EqualBtns[0]->toolTip(), QStringLiteral("Скопировать"));
    d->Numbers[0]->setText(QStringLiteral("41"));
    d->EqualBtns[0]->click();
    EXPECT_EQ(d->Numbers[1]->text(), QStringLiteral("41"));
    d->Numbers[1]->setText(QStringLiteral("42"));
    d->EqualBtns[1]->click();  // the act from the VAT invoice
    EXPECT_EQ(d->Numbers[2]->text(), QStringLiteral("42"));
    // Without the VAT invoice and the act, the transfer document copies the invoice.
    d->FaktAccountDoc->setChecked(false);
    d->ActDoc->setChecked(false);
    EXPECT_EQ(shown(1, 3), (QList<bool>{false, false, true}));
    d->EqualBtns[2]->click();
    EXPECT_EQ(d->Numbers[3]->text(), QStringLiteral("41"));
    d->Dates[0]->setFocus();
    docsSettle();
    EXPECT_EQ(shown(1, 6), (QList<bool>{false, false, false, false, false, true}));
    d->Dates[0]->setDate(QDate(2023, 2, 3));
    d->EqualBtns[5]->click();
    EXPECT_EQ(d->Dates[3]->date(), QDate(2023, 2, 3));

    // One number for all: ditto marks in place of the rows below.
    d->CommonNumber->setChecked(true);
    EXPECT_FALSE(d->FaktActPanel->isVisibleTo(d));
    for (QLabel* ditto : d->Dittos) {
        EXPECT_TRUE(ditto->isVisibleTo(d));
        EXPECT_EQ(ditto->text(), QStringLiteral("— ||—"));
    }
    EXPECT_EQ(d->NumberLabel->text(), QStringLiteral("№:"));
    d->CommonNumber->setChecked(false);
    EXPECT_TRUE(d->FaktActPanel->isVisibleTo(d));
    EXPECT_FALSE(d->Dittos[0]->isVisibleTo(d));
    EXPECT_EQ(d->NumberLabel->text(), QStringLiteral("№ счета:"));

    // The letter designation: the numbers 0 and hidden, the designation
    // typed where the number stood.
    // Where a field stands in its row's grid: column and span.
    const auto place = [d](QWidget* w) {
        for (QGridLayout* g : d->findChildren<QGridLayout*>()) {
            if (const int i = g->indexOf(w); i >= 0) {
                int r = 0, c = 0, rs = 0, cs = 0;
                g->getItemPosition(i, &r, &c, &rs, &cs);
                return std::pair{c, cs};
            }
        }
        return std::pair{-1, 0};
    };
    const auto number = place(d->Numbers[0]);
    const auto postfix = place(d->Postfixes[0]);
    ASSERT_GE(number.first, 0);
    d->Literal->setChecked(true);
    docsSettle();
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(d->Numbers[k]->text(), QStringLiteral("0")) << k;
        EXPECT_FALSE(d->Numbers[k]->isVisibleTo(d)) << k;
        EXPECT_FALSE(d->PostfixLabels[k]->isVisibleTo(d)) << k;
        EXPECT_TRUE(d->Postfixes[k]->isEnabled() || !d->Kinds[k]->isChecked()) << k;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(place(d->Postfixes[k]).first, place(d->Numbers[k]).first) << k;
        EXPECT_EQ(place(d->Postfixes[k]).first + place(d->Postfixes[k]).second, postfix.first + postfix.second) << k;
    }
    d->Literal->setChecked(false);
    docsSettle();
    EXPECT_TRUE(d->Numbers[0]->isVisibleTo(d));
    EXPECT_EQ(d->Numbers[0]->text(), QString());
    EXPECT_EQ(place(d->Postfixes[0]), postfix);
    EXPECT_EQ(place(d->Numbers[0]), number);
    d->Literal->setChecked(true);
    docsSettle();
    d->Postfixes[0]->setText(QStringLiteral("АБВ-7"));
    d->OKBtn->click();
    docsSettle();
    const int invoice = int(scalar(QStringLiteral("select ИспСчет_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}));
    ASSERT_NE(invoice, 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(int(scalar(QStringLiteral("select НомерДок from ИспПлатежи where ID=:ID"), {{QStringLiteral("ID"), invoice}})), 0);
    db::Query stored(ctx.db(), QStringLiteral("select Постфикс from ИспПлатежи where ID=:ID"));
    stored.bind(QStringLiteral("ID"), invoice).open();
    EXPECT_EQ(stored.str(QStringLiteral("Постфикс")), QStringLiteral("АБВ-7"));
    w->CloseWindow();
    docsSettle();
}

// The ribbon's "Редактировать" and "Удалить" act on the payment-document
// journal in front (as "Итого" does), not on the orders journal.
TEST_P(OrderPayDocsWindows, RibbonEditAndDeleteGoToTheDocumentJournalInFront)
{
    BindBulkCommands(*desk);
    const int id = subOrder(1, 1, 1, 0);
    const int worker = int(scalar(QStringLiteral("select Исполнитель_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}));
    db::Query ins(ctx.db(), QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, "
                                           "СуммаДок, СуммаОплач, Налог, Sub_ID) values (3, :W, 1, 77, '', :D, 1000, 0, 20, 0)"));
    ins.bind(QStringLiteral("W"), worker).bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 17), QTime(0, 0))).exec();
    const int act = int(ins.lastInsertId());
    exec("update Заказы set ИспСчет_ID=0, ИспСФ_ID=0, ИспАкт_ID=:A, ИспУПД_ID=0 where ID=:ID", {{"A", act}, {"ID", id}});
    TWorkerPDLogForm* j = TWorkerPDLogForm::OpenForOrder(desk->Host(), id, true);
    docsSettle();
    ASSERT_NE(j, nullptr) << dialogs.lastText().toStdString();
    ASSERT_EQ(desk->ActiveChild(), j);
    ASSERT_EQ(j->Rows().size(), 1);
    j->Actions->setCurrentCell(0, 1);
    const auto card = [this]() -> TChildForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (c->objectName().startsWith(QStringLiteral("WorkerPDEditForm")))
                return c;
        return nullptr;
    };

    ASSERT_TRUE(desk->RunCommand(cmd::OrderEditBtn));
    docsSettle();
    ASSERT_NE(card(), nullptr);
    for (TChildForm* c : desk->ChildWindows())
        EXPECT_EQ(qobject_cast<TOrderForm*>(c), nullptr);
    card()->CloseWindow();
    docsSettle();

    desk->Host().ActivateWindowButton(j->Tag);
    docsSettle();
    ASSERT_EQ(desk->ActiveChild(), j);
    j->Actions->setCurrentCell(0, 1);
    dialogs.answers = {true};
    ASSERT_TRUE(desk->RunCommand(cmd::OrderDeleteBtn));
    docsSettle();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("удалить Акт № 77"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ИспПлатежи where ID=:ID"), {{QStringLiteral("ID"), act}}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select ИспАкт_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
}

// "Платежные документы" of the payment page: the client documents of the
// stored order; none, the notice and no window; without the journal right
// the link is hidden and does nothing.
TEST_P(OrderPayDocsWindows, PaymentPageLinkOpensTheOrdersClientDocuments)
{
    const auto journal = [this]() -> TPDLogForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* f = qobject_cast<TPDLogForm*>(c); f && f->objectName().startsWith(QStringLiteral("OrderPDForm")))
                return f;
        return nullptr;
    };
    // A new order has no documents to show.
    TOrderForm* fresh = commands->OrderCreateBtnClick();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->PDBtn->isVisibleTo(fresh));
    fresh->CloseWindow();
    docsSettle();

    const int id = subOrder(1, 1, 1, 0);
    exec("update Заказы set Счет_ID=0, СФ_ID=0, Акт_ID=0, УПД_ID=0 where ID=:ID", {{"ID", id}});
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    click(w->PDBtn);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("Нет платежных документов"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(journal(), nullptr);
    w->CloseWindow();
    docsSettle();

    exec("insert into Платежи (ПлатДок, НомерДок, Постфикс, ДатаДок, Фир_ID) values (1, 41, '', :D, 1)",
         {{"D", QDateTime(QDate(2024, 5, 21), QTime(0, 0))}});
    const int doc = int(scalar(QStringLiteral("select max(ID) from Платежи")));
    exec("update Заказы set Счет_ID=:S where ID=:ID", {{"S", doc}, {"ID", id}});
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    click(w->PDBtn);
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Платежные документы по заказу — %1").arg(id));
    j->CloseWindow();
    w->CloseWindow();
    docsSettle();

    ctx.rights().ACCESS_PD_CLT_LOG = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    EXPECT_FALSE(w->PDBtn->isVisibleTo(w));
    w->PDBtnClick();
    docsSettle();
    EXPECT_EQ(journal(), nullptr);
    ctx.rights().ACCESS_PD_CLT_LOG = true;
    w->CloseWindow();
    docsSettle();
}

// The journal's "ПД от Фирмы по выбранным заказам": the first selected
// order fixes the two firms; an order of another pair is named and left
// out; the dialog covers the sum of the others.
TEST_P(OrderPayDocsWindows, FirmDocumentsForTheJournalSelection)
{
    // The journal lists the orders of the working firm: all three are firm
    // 1's; the third is carried out by another firm.
    db::Query t(ctx.db(), QStringLiteral("insert into Фирмы (Firm, FirmFullName, INNKPP, Active) "
                                         "values ('ООО «Третья»', 'Общество «Третья»', '5009999999/500901001', :A)"));
    t.bind(QStringLiteral("A"), ctx.db().dialect().GetBool(true)).exec();
    const int third = int(t.lastInsertId());
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    const int a = subOrder(1, 1, polus, 100000);
    const int b = subOrder(2, 1, polus, 23456);
    const int other = subOrder(3, 1, third, 99999);
    ASSERT_TRUE(desk->HasHandler(cmd::SubFirmPDBySelOrdersBtn));
    ASSERT_NE(desk->Command(cmd::SubFirmPDBySelOrdersBtn), nullptr);
    EXPECT_EQ(desk->Command(cmd::SubFirmPDBySelOrdersBtn)->text(), QStringLiteral("ПД от Фирмы по выбранным заказам"));
    TOrdersListForm* j = OpenOrdersJournal(*desk);
    ASSERT_NE(j, nullptr);
    docsSettle();
    // Select the three orders, "other" last.
    const QList<int> order = {a, b, other};
    bool first = true;
    for (const int want : order) {
        for (int r = 0; r < j->Grid->RowCount(); ++r) {
            j->Grid->SelectRow(r, !first);
            if (j->Grid->CurrentID() == want)
                break;
            if (!first)
                j->Grid->SelectRow(r, true);  // off again
        }
        first = false;
    }
    const QList<qint64> selected = j->Grid->SelectedIDs();
    ASSERT_EQ(selected.size(), 3) << "rows " << j->Grid->RowCount();
    ASSERT_TRUE(desk->RunCommand(cmd::SubFirmPDBySelOrdersBtn));
    docsSettle();
    TClientPayDocsForm* d = payDocs();
    ASSERT_NE(d, nullptr) << dialogs.lastText().toStdString();
    EXPECT_TRUE(d->DirectMode);
    if (selected.first() == other) {
        EXPECT_EQ(d->OrderCountLabel->text(), QStringLiteral("1 заказ"));
        EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("%1, %2").arg(qMin(a, b)).arg(qMax(a, b))) ||
                    dialogs.lastText().contains(QStringLiteral("%1, %2").arg(qMax(a, b)).arg(qMin(a, b))))
            << dialogs.lastText().toStdString();
    } else {
        EXPECT_EQ(d->OrderCountLabel->text(), QStringLiteral("2 заказа"));
        EXPECT_TRUE(d->TotalLabel->text().startsWith(MoneyToStr(Money::fromKopecks(123456))));
        EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("Заказы <b>%1</b>").arg(other))) << dialogs.lastText().toStdString();
    }
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("другой парой фирм")));
    for (int k = 0; k < 4; ++k)
        d->KindDoc[std::size_t(k)]->setChecked(k == 2);
    issue(d);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Платежи where ПлатДок=3")), 1);
}

// The direct mode's dialog and the order window's payment page with its
// link fit their texts at 9 and 12 pt.
TEST_P(OrderPayDocsWindows, DirectModeTextsFit)
{
    const int id = subOrder(1, polus, 1, 123456);
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        DirectDocuments direct;
        {
            TPDForm pd(ctx);
            direct = SubFirmDocumentsForOrder(pd, id);
        }
        TClientPayDocsForm* d = TClientPayDocsForm::OpenDirect(desk->Host(), direct);
        ASSERT_NE(d, nullptr);
        for (QWidget* page : {d->FirmSheet, d->ClientSheet, d->ContractSheet, d->ParamsSheet}) {
            d->Pager->setCurrentWidget(page);
            test::ShowLaidOut(d);
            EXPECT_EQ(test::TextFaults(d), QStringList()) << points;
        }
        d->CloseWindow();
        docsSettle();
        TOrderForm* w = commands->LoadOrder(id, 1);
        ASSERT_NE(w, nullptr);
        w->Pager->setCurrentWidget(w->PaymentPage);
        test::ShowLaidOut(w);
        EXPECT_TRUE(w->SubFirmPDFastBtn->isVisibleTo(w));
        EXPECT_EQ(test::TextFaults(w->SubFirmPanel), QStringList()) << points;
        w->CloseWindow();
        docsSettle();
    }
}

// "Реестр документов для клиента" with two orders chosen in the journal:
// no picker, the register of the first order's client, firm and dates at
// once (the question about the performer asked).
TEST_P(OrderPayDocsWindows, DocumentRegisterOfOrdersChosenInTheJournal)
{
    auto opener = std::make_shared<test::RecordingOpener>();
    ctx.setOpener(opener);
    const int a = subOrder(1, 1, 1, 100);
    const int b = subOrder(2, 1, 1, 200);
    TOrdersListForm* j = OpenOrdersJournal(*desk);
    ASSERT_NE(j, nullptr);
    docsSettle();
    ASSERT_GE(j->Grid->RowCount(), 2);
    j->Grid->SelectRow(0, false);
    j->Grid->SelectRow(1, true);
    const QList<qint64> selected = j->Grid->SelectedIDs();
    ASSERT_EQ(selected.size(), 2);
    ASSERT_TRUE(selected.contains(a) && selected.contains(b));
    dialogs.clear();
    dialogs.defaultAnswer = false;
    ASSERT_TRUE(desk->RunCommand(cmd::CLT_DocumentListReportBtn));
    docsSettle();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("SelectClientForm1")), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Отображать <b>исполнителя</b> в реестре?"));
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.first());
    EXPECT_TRUE(wb.sheet(1).text({1, 1}).startsWith(QStringLiteral("Реестр передачи документов\nЗаказчик: ")));
    db::Query q(ctx.db(), QStringLiteral("select count(*) as N from Протокол where Действие like :A"));
    q.bind(QStringLiteral("A"), QStringLiteral("Реестр документов для клиента%")).open();
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
}

// "Частичная оплата" of the client's and the dispatcher's panels: the list
// of the stored order opens; a payment stored there ticks the window's mark
// at once, and the window's own save, with a change typed meanwhile, is not
// refused as another user's change.
TEST_P(OrderPayDocsWindows, PartPaymentsOfTheOrderWindowTickItsMarks)
{
    const int id = subOrder(2, 1, 1, 0);
    exec("update Оплата set СуммаКлиенту=:S, СуммаДиспетчеру=:D, ОплатаКлиента=:N, ОплатаДиспетчеру=:N where Заказ_ID=:ID",
         {{"S", QVariant::fromValue(Money::fromKopecks(900000))},
          {"D", QVariant::fromValue(Money::fromKopecks(50000))},
          {"N", ctx.db().dialect().GetBool(false)},
          {"ID", id}});
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    EXPECT_TRUE(w->WorkPiecePaymentBtn->isVisibleTo(w));
    // A change typed in the window first.
    w->Gruz->setFocus();
    w->Gruz->selectAll();
    w->Gruz->insert(QStringLiteral("Рояль"));
    click(w->PiecePaymentBtn);
    auto* list = qobject_cast<TPiecePaymentForm*>(desk->ActiveChild());
    ASSERT_NE(list, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Платежи клиента по заказу — %1").arg(id));
    EXPECT_TRUE(list->NewBtn->isEnabled());
    list->NewBtn->click();
    docsSettle();
    auto* piece = qobject_cast<TPieceEditForm*>(desk->ActiveChild());
    ASSERT_NE(piece, nullptr);
    piece->PaySumm->setValue(Money::fromKopecks(900000));
    piece->OKBtn->click();
    docsSettle();
    EXPECT_EQ(list->Grid->rowCount(), 1);
    EXPECT_TRUE(w->ClientPayment->isChecked());
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ОплатаКлиента"), id)));

    // The dispatcher's list: its own payments and mark.
    click(w->DispPiecePaymentBtn);
    auto* disp = qobject_cast<TDispPiecePaymentForm*>(desk->ActiveChild());
    ASSERT_NE(disp, nullptr);
    EXPECT_EQ(disp->windowTitle(), QStringLiteral("Платежи диспетчеру по заказу — %1").arg(id));
    disp->NewBtn->click();
    docsSettle();
    piece = qobject_cast<TPieceEditForm*>(desk->ActiveChild());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->windowTitle(), QStringLiteral("Добавление платежа диспетчеру по заказу — %1").arg(id));
    piece->PaySumm->setValue(Money::fromKopecks(50000));
    piece->OKBtn->click();
    docsSettle();
    EXPECT_TRUE(w->DispPayment->isChecked());

    dialogs.clear();
    ASSERT_TRUE(w->OKBtnClick(true)) << dialogs.lastTitle().toStdString() << dialogs.lastText().toStdString();
    EXPECT_NE(dialogs.lastTitle(), QStringLiteral("Одновременный доступ"));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Груз"), id).toString(), QStringLiteral("Рояль"));
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ОплатаКлиента"), id)));
    EXPECT_TRUE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Оплата"), QStringLiteral("ОплатаДиспетчеру"), id)));

    // The performer's part payments: their own list of the order.
    click(w->WorkPiecePaymentBtn);
    auto* work = qobject_cast<TWorkPiecePaymentForm*>(desk->ActiveChild());
    ASSERT_NE(work, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(work->windowTitle(), QStringLiteral("Платежи исполнителю по заказу — %1").arg(id));
    work->NewBtn->click();
    docsSettle();
    auto* workPiece = qobject_cast<TWorkPieceEditForm*>(desk->ActiveChild());
    ASSERT_NE(workPiece, nullptr);
    workPiece->PaySumm->setValue(Money::fromKopecks(1000));
    workPiece->OKBtn->click();
    docsSettle();
    EXPECT_EQ(work->Grid->rowCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ВодЧастОпл where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    work->CloseWindow();
    docsSettle();

    // Without the right to change part payments the lists only show them.
    disp->CloseWindow();
    list->CloseWindow();
    docsSettle();
    ctx.rights().FIELD_PEACE = FieldRight{true, false};
    click(w->PiecePaymentBtn);
    list = qobject_cast<TPiecePaymentForm*>(desk->ActiveChild());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->NewBtn->isEnabled());
    EXPECT_FALSE(list->DeleteBtn->isEnabled());
    EXPECT_EQ(list->Grid->rowCount(), 1);
}

// "Частичная оплата" of a new order stores it first; the window then edits
// the stored order: its caption and button say so, and it is marked as open
// by the user until it closes.
TEST_P(OrderPayDocsWindows, APartPaymentOfANewOrderLeavesTheWindowEditingTheStoredOrder)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    docsSettle();
    ASSERT_EQ(w->OKBtn->text(), QStringLiteral("Создать"));
    w->Pager->setCurrentWidget(w->PaymentPage);
    docsSettle();
    click(w->PiecePaymentBtn);
    auto* list = qobject_cast<TPiecePaymentForm*>(desk->ActiveChild());
    ASSERT_NE(list, nullptr) << dialogs.lastText().toStdString();
    const int id = w->Model().record.ID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Платежи клиента по заказу — %1").arg(id));
    EXPECT_EQ(w->OKBtn->text(), QStringLiteral("Сохранить"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Редактирование заказа"))) << w->windowTitle().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    list->CloseWindow();
    docsSettle();

    // Closed: its mark goes with it.
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    docsSettle();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 0);
}

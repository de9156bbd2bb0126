// The pages of the order window driven through their controls: the
// expenses typed into the grid change the sums and are stored with the
// order, the documents' marks and a kind's action, the attached files (add,
// rename, save as, open, remove — removing waits for the save), the comment
// feed, and the texts at 9 and 12 pt.
#include "OrderTestSupport.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderCommentsPage.h"
#include "order/windows/OrderDocumentsPage.h"
#include "order/windows/OrderExpensesPage.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderPayDocsPanel.h"
#include "clients/InfoPositions.h"
#include "clients/windows/ServiceManagerUnit.h"
#include "finance/ExpenseKinds.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "fleet/windows/SelectStaffUnit.h"
#include "order/windows/OrderServicesPage.h"
#include "order/windows/OrderStaffPage.h"
#include "shell/windows/PayDocsMailer.h"
#include "order/windows/RouteBaseUnit.h"
#include "order/ParcelTracking.h"
#include "support/FakeHttpServer.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"
#include "shell/ChangeNotifier.h"
#include "shell/ReferenceCaches.h"
#include "shell/SettingsStore.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void pagesSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void grantAll(Rights& r)
{
#define KV_GRANT_ACCESS5(section, key) r.key = true;
#define KV_GRANT_FIELD5(section, key) r.key = FieldRight{true, true};
    KV_RIGHTS(KV_GRANT_ACCESS5, KV_GRANT_FIELD5)
#undef KV_GRANT_ACCESS5
#undef KV_GRANT_FIELD5
}

// Opens nothing, and notes what it was asked to open.
class NotingOpener : public Opener {
public:
    bool open(const QString& path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

}  // namespace

class OrderPagesWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        grantAll(ctx.rights());
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        ctx.setOpener(opener);
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindOrderCommands(*desk);
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        pagesSettle();
    }
    void TearDown() override
    {
        desk.reset();
        pagesSettle();
        OrderDbTest::TearDown();
    }
    int storedOrder(int n)
    {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        r.OrderNumberShown = false;
        r.Expenses.clear();
        r.Files.clear();
        stored(r);
        return r.ID;
    }
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_sources.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QStringList fileRows(int orderId)
    {
        db::Query q(ctx.db(), QStringLiteral("select Описание from Файлы where Заказ_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.str(QStringLiteral("Описание"));
        return out;
    }
    // Types into a cell of a grid as the user does: the cell's editor.
    void typeInto(QTableWidget* g, int row, int column, const QString& text)
    {
        g->setFocus();
        g->setCurrentCell(row, column);
        g->editItem(g->item(row, column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << g->objectName().toStdString() << " " << row << "," << column;
        editor->selectAll();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // Keys for what a keyboard types here; other letters as typed text.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else if (ascii)
            QTest::keyClicks(editor, text);
        else
            editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        pagesSettle();
    }
    void click(QTableWidget* g, int row, int column)
    {
        g->scrollToItem(g->item(row, column));
        const QRect r = g->visualItemRect(g->item(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        pagesSettle();
    }
    void tick(QTableWidget* g, int row, int column)
    {
        QTableWidgetItem* item = g->item(row, column);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        pagesSettle();
    }

    std::unique_ptr<TDesktopForm> desk;
    TOrderCommands* commands = nullptr;
    std::shared_ptr<NotingOpener> opener = std::make_shared<NotingOpener>();
    QTemporaryDir m_sources;
};
KV_INSTANTIATE_DB_TEST(OrderPagesWindows);

TEST_P(OrderPagesWindows, ExpensesTypedIntoTheGridChangeTheSumsAndAreStoredWithTheOrder)
{
    const int id = storedOrder(1);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    QTableWidget* g = w->Grid;
    // One row per active kind and the totals.
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColName)->text(), QStringLiteral("Расход 1"));
    EXPECT_EQ(g->item(2, OrderExpensesPage::ColName)->text(), QStringLiteral("ИТОГО"));
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColClient)->text(), QStringLiteral("0"));
    const Money before = w->Model().record.Summ;

    typeInto(g, 0, OrderExpensesPage::ColClient, QStringLiteral("1500,50"));
    typeInto(g, 1, OrderExpensesPage::ColWorker, QStringLiteral("700"));
    typeInto(g, 0, OrderExpensesPage::ColComment, QStringLiteral("Платная дорога 'М-11'"));
    tick(g, 0, OrderExpensesPage::ColInvoice);
    EXPECT_EQ(g->item(2, OrderExpensesPage::ColClient)->text(), QStringLiteral("1500,50"));
    EXPECT_EQ(g->item(2, OrderExpensesPage::ColWorker)->text(), QStringLiteral("700"));
    EXPECT_NE(w->Model().record.Summ, before);
    EXPECT_EQ(w->Summ->value(), w->Model().record.Summ);
    // Letters never reach the amount.
    typeInto(g, 1, OrderExpensesPage::ColClient, QStringLiteral("abc"));
    EXPECT_EQ(g->item(1, OrderExpensesPage::ColClient)->text(), QStringLiteral("0"));

    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(money(QStringLiteral("select Расходные from Расходные where Заказ_ID=:ID and Расход_ID=:K"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("K"), idOf("Расходы", "Расход", "Расход 1")}}),
              Money::fromDouble(1500.50));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Расходные where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}), 2);
    const Money stored = w->Model().record.Summ;
    w->CloseWindow();
    pagesSettle();

    // Opened again: the same; an amount cleared and stored.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->Grid;
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColClient)->text(), QStringLiteral("1500,50"));
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColComment)->text(), QStringLiteral("Платная дорога 'М-11'"));
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColInvoice)->checkState(), Qt::Checked);
    EXPECT_FALSE(g->item(0, OrderExpensesPage::ColRowId)->text().isEmpty());
    EXPECT_EQ(w->Model().record.Summ, stored);
    typeInto(g, 0, OrderExpensesPage::ColClient, QString());
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColClient)->text(), QStringLiteral("0"));
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(money(QStringLiteral("select Расходные from Расходные where Заказ_ID=:ID and Расход_ID=:K"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("K"), idOf("Расходы", "Расход", "Расход 1")}}),
              Money());

    // Without the right to the expenses the grid takes nothing.
    ctx.rights().FIELD_EXPEN.Change = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Grid->item(1, OrderExpensesPage::ColClient)->flags() & Qt::ItemIsEditable);
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, AmountsShowWithoutKopecksWhenTheOptionSaysSoAndKeepThem)
{
    OrderRecord r = samples->order(9, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Expenses = {{idOf("Расходы", "Расход", QStringLiteral("Расход 2")), QStringLiteral("Расход 2"), {}, false,
                   Money::fromDouble(12.60), Money::fromDouble(5.25), 0}};
    stored(r);
    ctx.options().system.EnableOrderHideZeros = true;
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Grid->rowCount(), 3);
    EXPECT_EQ(w->Grid->item(1, OrderExpensesPage::ColClient)->text(), QStringLiteral("12"));
    EXPECT_EQ(w->Grid->item(1, OrderExpensesPage::ColWorker)->text(), QStringLiteral("5"));
    // Shown so, stored as they are: the window closes without a question.
    EXPECT_EQ(w->Model().record.Expenses[0].client, Money::fromDouble(12.60));
    dialogs.clear();
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(ParcelTracking, AddressesAndAnswers)
{
    EXPECT_EQ(ParcelTrackingUrl(QStringLiteral("127.0.0.1:1"), QStringLiteral(" 123456789 ")), QString());
    EXPECT_EQ(ParcelTrackingUrl(QString(), QStringLiteral("1234567890")), QString());
    EXPECT_TRUE(ParcelTrackingUrl(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("1234567890")).endsWith(
        QStringLiteral("/cdek/?cdek_number=1234567890")));
    EXPECT_TRUE(ParcelTrackingUrl(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("80080012345678&x=1")).contains(
        QStringLiteral("/barcode/?tracking=80080012345678%26x%3D1")));
    TrackInfo info;
    EXPECT_TRUE(GetTrackInfo(QStringLiteral("Вручен\n2024-05-21 14:05:00"), info));
    EXPECT_TRUE(info.done);
    EXPECT_EQ(info.at, QDateTime(QDate(2024, 5, 21), QTime(14, 5)));
    EXPECT_TRUE(GetTrackInfo(QStringLiteral("Прибыло в место вручения\n2024-05-20 09:00:00\n"), info));
    EXPECT_FALSE(info.done);
    EXPECT_FALSE(GetTrackInfo(QStringLiteral("Вручен\nвчера"), info));
    EXPECT_TRUE(info.done);
    // A status is one short line.
    EXPECT_TRUE(GetTrackInfo(QString(300, QChar(u'Ж')) + QStringLiteral("\n2024-05-20 09:00:00"), info));
    EXPECT_EQ(info.status, QString(255, QChar(u'Ж')));
}

// The envelope of a tracked kind asks the look-up service (a fake on this
// machine) for the row's number: delivered fills the row, another status is
// shown, a short number, an error or silence is told.
TEST_P(OrderPagesWindows, PostalItemsAreTrackedFromTheDocumentsPage)
{
    test::FakeHttpServer service;
    ctx.env().Settings.parcelHost = service.url();
    const int kind = idOf("ВидыДокументов", "ВидДока", "Документ 1");
    exec(QStringLiteral("update ВидыДокументов set Tracking=1, DocAction='10010' where ID=:K"), {{QStringLiteral("K"), kind}});
    service.serve(QStringLiteral("/barcode/?tracking=80080012345678"), "Вручен\n2024-05-21 14:05:00");
    service.serve(QStringLiteral("/cdek/?cdek_number=1234567890"), "Прибыло в пункт выдачи\n2024-05-20 09:30:00");
    const int id = storedOrder(2);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    pagesSettle();
    OrderDocumentsPage* page = w->DocPageUnit;
    page->ParcelOptions.timeoutSeconds = 2;
    QTableWidget* g = w->DocGrid;
    ASSERT_EQ(g->item(0, OrderDocumentsPage::ColName)->text(), QStringLiteral("Документ 1"));
    const auto envelope = [&](int row) {
        const QRect cell = g->visualRect(g->model()->index(row, OrderDocumentsPage::ColName));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 6, cell.center().y()));
        pagesSettle();
    };
    // No number: nothing is asked.
    envelope(0);
    EXPECT_TRUE(service.requests().isEmpty());
    // Nine characters: refused without a request.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("123456789"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Не удается получить статус</b> почтового отправления."));
    EXPECT_TRUE(service.requests().isEmpty());
    // A courier number not yet delivered: its status is shown.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("1234567890"));
    envelope(0);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Статус почтового отправления"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Прибыло в пункт выдачи</b><br><br>20.05.2024  09:30"));
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDone)->checkState(), Qt::Unchecked);
    // A number the service does not know: an error.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080099999999"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
    // Delivered: done at its day, the status as the note, the kind's action
    // sets the client's documents mark.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345678"));
    dialogs.clear();
    envelope(0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDone)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDate)->text(), QStringLiteral("21.05.2024"));
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColNote)->text(), QStringLiteral("Вручен"));
    EXPECT_TRUE(w->Model().record.ClientDocsPass.on);
    EXPECT_EQ(service.requests(), QStringList({QStringLiteral("/cdek/?cdek_number=1234567890"),
                                               QStringLiteral("/barcode/?tracking=80080099999999"),
                                               QStringLiteral("/barcode/?tracking=80080012345678")}));
    // An answer larger than a status and a moment can be is an error, not
    // a status shown (a long answer froze the window).
    service.serve(QStringLiteral("/barcode/?tracking=80080012345670"),
                  QByteArray("Вручен").repeated(int(kParcelAnswerBytes / 12 + 1)) + "\n2024-05-21 14:05:00");
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345670"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
    // A service that never answers: the wait ends with the error.
    service.answer("GET", QStringLiteral("/barcode/?tracking=80080012345679"), {.mode = test::FakeAnswer::Mode::Silent});
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345679"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Доставлены where Заказ_ID=:O and Доставлен=:T and Комментарий='Вручен'"),
                     {{QStringLiteral("O"), id}, {QStringLiteral("T"), ctx.db().dialect().GetBool(true)}}),
              1);
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, DocumentMarksAreTickedDatedAndStored)
{
    const int kind = idOf("ВидыДокументов", "ВидДока", "Документ 2");
    exec(QStringLiteral("update ВидыДокументов set DocAction=10001 where ID=:K"), {{QStringLiteral("K"), kind}});
    const int id = storedOrder(2);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    QTableWidget* g = w->DocGrid;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColName)->text(), QStringLiteral("Документ 2"));
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345678"));
    typeInto(g, 0, OrderDocumentsPage::ColDate, QStringLiteral("21.05.2024"));
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDone)->checkState(), Qt::Checked);
    // Ticked: today's date, and the kind's action sets the performer's
    // documents-received mark.
    EXPECT_FALSE(w->Model().record.DocsPass.on);
    tick(g, 1, OrderDocumentsPage::ColDone);
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColDate)->text(), QStringLiteral("15.05.2024"));
    EXPECT_TRUE(w->Model().record.DocsPass.on);
    EXPECT_EQ(w->Model().record.DocsPass.date, QDate(2024, 5, 15));
    // A wrong date is refused and the cell keeps its date.
    typeInto(g, 1, OrderDocumentsPage::ColDate, QStringLiteral("31.02.2024"));
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColDate)->text(), QStringLiteral("15.05.2024"));
    w->SaveBtn->click();
    pagesSettle();
    w->CloseWindow();
    pagesSettle();

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->DocGrid;
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColNumber)->text(), QStringLiteral("80080012345678"));
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDate)->text(), QStringLiteral("21.05.2024"));
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColDone)->checkState(), Qt::Checked);
    EXPECT_TRUE(w->Model().record.DocsPass.on);
    // "Редактировать" opens the kinds' catalogue; a kind stored there shows
    // at once, the marks typed stay.
    Q_EMIT w->DocPageUnit->DocManagerBtn->clicked();
    pagesSettle();
    bool catalogue = false;
    for (TChildForm* c : desk->ChildWindows())
        catalogue = catalogue || c->objectName() == QStringLiteral("DocumentManagerForm");
    EXPECT_TRUE(catalogue);
    exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Активно) values ('Акт сверки', :A)"), {{QStringLiteral("A"), yes()}});
    ctx.notices().post({QStringLiteral("ВидыДокументов"), 0, Change::Kind::Created});
    ASSERT_EQ(w->DocGrid->rowCount(), 3);
    EXPECT_EQ(w->DocGrid->item(0, OrderDocumentsPage::ColName)->text(), QStringLiteral("Акт сверки"));
    EXPECT_EQ(w->DocGrid->item(1, OrderDocumentsPage::ColNumber)->text(), QStringLiteral("80080012345678"));
    exec(QStringLiteral("update ВидыДокументов set Активно=:N where ВидДока='Акт сверки'"), {{QStringLiteral("N"), no()}});
    w->CloseWindow();
    pagesSettle();

    // A duplicate carries no marks of its source.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DocGrid->item(0, OrderDocumentsPage::ColNumber)->text(), QString());
    EXPECT_EQ(d->DocGrid->item(1, OrderDocumentsPage::ColDone)->checkState(), Qt::Unchecked);
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();

    // Without the right to the documents' marks nothing can be typed or
    // ticked.
    ctx.rights().FIELD_CONTROL.Change = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->DocGrid->item(0, OrderDocumentsPage::ColNumber)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w->DocGrid->item(0, OrderDocumentsPage::ColDone)->flags() & Qt::ItemIsUserCheckable);
    w->CloseWindow();
    pagesSettle();
}

// "Отправить @" of the files: shown only while the program has a mailer;
// the chosen file goes to it as a local copy with the order's parties.
// "Редактировать" of the page "Инфо" opens the information positions,
// once; without the right to that catalogue it is hidden.
TEST_P(OrderPagesWindows, TheInformationPositionsOpenFromTheInfoPage)
{
    const int id = storedOrder(3);
    ctx.rights().ACCESS_EDITOR_INFO = true;
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->InfoPage);
    pagesSettle();
    ASSERT_TRUE(w->InfoPositionsBtn->isVisibleTo(w));
    Q_EMIT w->InfoPositionsBtn->clicked();
    pagesSettle();
    Q_EMIT w->InfoPositionsBtn->clicked();
    pagesSettle();
    int open = 0;
    for (TChildForm* c : desk->ChildWindows())
        open += c->objectName() == QStringLiteral("InfoPositionsManagerForm") ? 1 : 0;
    EXPECT_EQ(open, 1);
    w->CloseWindow();
    pagesSettle();
    ctx.rights().ACCESS_EDITOR_INFO = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->InfoPage);
    pagesSettle();
    EXPECT_FALSE(w->InfoPositionsBtn->isVisibleTo(w));
    w->CloseWindow();
    pagesSettle();
}

// A position added, renamed or deleted in its catalogue while an order is
// open shows in the order's information grid at once; the values typed
// stay and are stored with the order.
TEST_P(OrderPagesWindows, TheInformationGridFollowsItsCatalogue)
{
    InfoPositionStore store(ctx);
    InfoPosition pass;
    pass.Name = QStringLiteral("Пропуск");
    ASSERT_FALSE(store.Save(pass));
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->InfoPage);
    pagesSettle();
    QTableWidget* g = w->InfoGrid;
    const auto rowOf = [g](const QString& name) {
        for (int i = 0; i < g->rowCount(); ++i)
            if (g->item(i, 0) && g->item(i, 0)->text() == name)
                return i;
        return -1;
    };
    const int rows = g->rowCount();
    ASSERT_GE(rowOf(QStringLiteral("Пропуск")), 0);
    typeInto(g, rowOf(QStringLiteral("Пропуск")), 1, QStringLiteral("Пропуск 15"));

    InfoPosition seal;
    seal.Name = QStringLiteral("Номер пломбы");
    ASSERT_FALSE(store.Save(seal));
    pagesSettle();
    EXPECT_EQ(g->rowCount(), rows + 1);
    ASSERT_GE(rowOf(QStringLiteral("Номер пломбы")), 0);
    typeInto(g, rowOf(QStringLiteral("Номер пломбы")), 1, QStringLiteral("ПЛ-778"));

    pass.Name = QStringLiteral("Пропуск на территорию");
    ASSERT_FALSE(store.Save(pass));
    pagesSettle();
    EXPECT_EQ(rowOf(QStringLiteral("Пропуск")), -1);
    ASSERT_GE(rowOf(QStringLiteral("Пропуск на территорию")), 0);
    EXPECT_EQ(g->item(rowOf(QStringLiteral("Пропуск на территорию")), 1)->text(), QStringLiteral("Пропуск 15"));

    InfoPosition spare;
    spare.Name = QStringLiteral("Лишняя");
    ASSERT_FALSE(store.Save(spare));
    pagesSettle();
    EXPECT_EQ(g->rowCount(), rows + 2);
    ASSERT_FALSE(store.Delete(spare.ID));
    pagesSettle();
    EXPECT_EQ(g->rowCount(), rows + 1);
    EXPECT_EQ(rowOf(QStringLiteral("Лишняя")), -1);

    w->OKBtn->click();
    pagesSettle();
    const auto value = [&](int position) {
        db::Query q(ctx.db(), QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID and Позиция_ID=:P"));
        q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("P"), position).open();
        return q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо"));
    };
    EXPECT_EQ(value(pass.ID), QStringLiteral("Пропуск 15"));
    EXPECT_EQ(value(seal.ID), QStringLiteral("ПЛ-778"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Инфо where Позиция_ID=:P"), {{QStringLiteral("P"), spare.ID}}), 0);

    // A position added while nothing is typed changes nothing of the order.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    InfoPosition more;
    more.Name = QStringLiteral("Ворота");
    ASSERT_FALSE(store.Save(more));
    pagesSettle();
    EXPECT_EQ(w->InfoGrid->rowCount(), rows + 2);
    EXPECT_FALSE(w->Model().Changed());
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, AttachedFilesAreHandedToTheMailer)
{
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderDocumentsPage* page = w->DocPageUnit;
    w->Pager->setCurrentWidget(w->DocPage);
    const QString bill = writeFile(QStringLiteral("m/счет.pdf"), "bill");
    page->PickFiles = [&] { return QStringList{bill}; };
    page->AddFileBtn->click();
    pagesSettle();
    ASSERT_EQ(w->Attachments->rowCount(), 1);
    EXPECT_FALSE(page->SendDocsBtn->isVisibleTo(w));
    w->SaveBtn->click();
    pagesSettle();
    w->CloseWindow();
    pagesSettle();

    QList<OrderFilesMail> mails;
    SetOrderFilesMailer(desk->Host(), [&mails](const OrderFilesMail& m) { mails << m; });
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    page = w->DocPageUnit;
    w->Pager->setCurrentWidget(w->DocPage);
    pagesSettle();
    ASSERT_TRUE(page->SendDocsBtn->isVisibleTo(w));
    w->Attachments->selectRow(0);
    page->SendDocsBtn->click();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].orderId, id);
    EXPECT_EQ(mails[0].client, w->Model().record.ClientName);
    EXPECT_EQ(mails[0].names, QStringLiteral("счет.pdf"));
    ASSERT_EQ(mails[0].files.size(), 1);
    QFile copy(mails[0].files[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("bill"));
    SetOrderFilesMailer(desk->Host(), {});
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, AttachedFilesAreAddedRenamedSavedOpenedAndRemovedWithTheSave)
{
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderDocumentsPage* page = w->DocPageUnit;
    w->Pager->setCurrentWidget(w->DocPage);
    EXPECT_FALSE(page->OpenFileBtn->isVisible());
    const QString act = writeFile(QStringLiteral("a/акт.pdf"), "act");
    const QString bill = writeFile(QStringLiteral("b/счет.pdf"), "bill");
    page->PickFiles = [&] { return QStringList{act, bill, writeFile(QStringLiteral("c/акт.pdf"), "other")}; };
    page->AddFileBtn->click();
    pagesSettle();
    ASSERT_EQ(w->Attachments->rowCount(), 2);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка добавления"));
    EXPECT_TRUE(page->OpenFileBtn->isVisible());

    // A file not stored yet: renaming changes its name in the order only;
    // name attacks are refused.
    w->Attachments->selectRow(0);
    for (const QString& bad : {QStringLiteral("../акт.pdf"), QStringLiteral("x/y.pdf"), QStringLiteral(".."),
                               QStringLiteral("счет.pdf")}) {
        dialogs.clear();
        page->AskNewName = [bad](const QString&) { return std::optional<QString>(bad); };
        page->RenameBtn->click();
        EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка")) << bad.toStdString();
        EXPECT_EQ(w->Model().record.Files[0].name, QStringLiteral("акт.pdf"));
    }
    page->AskNewName = [](const QString&) { return std::optional<QString>(QStringLiteral("акт подписан.pdf")); };
    page->RenameBtn->click();
    EXPECT_EQ(w->Attachments->item(0, 1)->text(), QStringLiteral("акт подписан.pdf"));
    EXPECT_TRUE(QFileInfo::exists(act));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(act).path() + QStringLiteral("/акт подписан.pdf")));

    // Opened through the opener: the user's own file.
    w->Attachments->selectRow(0);
    page->OpenFileBtn->click();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.last(), QFileInfo(act).absoluteFilePath());

    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(fileRows(id), QStringList({"акт подписан.pdf", "счет.pdf"}));

    // Saved as: over a file that is there only when the user agrees.
    w->Attachments->selectRow(1);
    const QString target = m_sources.filePath(QStringLiteral("копия.pdf"));
    writeFile(QStringLiteral("копия.pdf"), "mine");
    dialogs.clear();
    dialogs.answers = {false};
    page->PickSavePath = [&](const QString& proposed) {
        EXPECT_EQ(proposed, QStringLiteral("счет.pdf"));
        return target;
    };
    page->SaveFileBtn->click();
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
    kept.close();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Подтверждение"));
    dialogs.answers = {true};
    page->SaveFileBtn->click();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("bill"));
    kept.close();

    // A stored file renamed and then removed; closing without saving keeps
    // both as they were.
    w->Attachments->selectRow(1);
    page->AskNewName = [](const QString&) { return std::optional<QString>(QStringLiteral("счет 2.pdf")); };
    page->RenameBtn->click();
    w->Attachments->selectRow(0);
    dialogs.answers = {true};
    page->DelFileBtn->click();
    ASSERT_EQ(w->Attachments->rowCount(), 1);
    EXPECT_EQ(fileRows(id), QStringList({"акт подписан.pdf", "счет.pdf"}));
    dialogs.defaultAnswer = true;  // "close without saving?" — yes
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(fileRows(id), QStringList({"акт подписан.pdf", "счет.pdf"}));

    // Done again and saved: the removal and the renaming take effect.
    dialogs.clear();
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    page = w->DocPageUnit;
    ASSERT_EQ(w->Attachments->rowCount(), 2);
    w->Attachments->selectRow(1);
    page->AskNewName = [](const QString&) { return std::optional<QString>(QStringLiteral("счет 2.pdf")); };
    page->RenameBtn->click();
    w->Attachments->selectRow(0);
    page->DelFileBtn->click();
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(fileRows(id), QStringList({"счет 2.pdf"}));
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Attachments->selectRow(0);
    w->DocPageUnit->OpenFileBtn->click();
    QFile opened(opener->opened.last());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << opener->opened.last().toStdString();
    EXPECT_EQ(opened.readAll(), QByteArray("bill"));
    // Without the right to remove documents a stored file stays.
    w->CloseWindow();
    pagesSettle();
    ctx.rights().ACCESS_ORDER_DOC_DEL = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Attachments->selectRow(0);
    EXPECT_FALSE(w->DocPageUnit->DelFileBtn->isEnabled());
    w->DocPageUnit->DelFileBtnClick();
    EXPECT_EQ(w->Attachments->rowCount(), 1);
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, CommentsAreSentRefreshedAndDeletedAndADuplicateShowsNone)
{
    const int id = storedOrder(4);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderCommentsPage* page = w->CommentPageUnit;
    w->Pager->setCurrentWidget(w->CommentPage);
    EXPECT_EQ(w->Comments->rowCount(), 0);
    // An empty box sends nothing.
    page->SaveCommentBtn->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии")), 0);
    page->NewComment->setPlainText(QStringLiteral("Клиент просит '); drop table Заказы; --"));
    page->SaveCommentBtn->click();
    pagesSettle();
    ASSERT_EQ(w->Comments->rowCount(), 1);
    EXPECT_EQ(w->Comments->item(0, 2)->text(), QStringLiteral("Клиент просит '); drop table Заказы; --"));
    EXPECT_EQ(w->Comments->item(0, 1)->text(), QStringLiteral("15.05.2024  10:00"));
    EXPECT_TRUE(page->NewComment->toPlainText().isEmpty());
    // Another workstation's comment shows after "Обновить".
    AddOrderComment(ctx, id, QStringLiteral("Второй"));
    EXPECT_EQ(w->Comments->rowCount(), 1);
    Q_EMIT page->RefreshCommentsBtn->clicked();
    EXPECT_EQ(w->Comments->rowCount(), 2);
    // Deleted after the question.
    w->Comments->selectRow(0);
    const QString text = w->Comments->item(0, 2)->text();
    dialogs.answers = {false};
    Q_EMIT page->DeleteCommentBtn->clicked();
    EXPECT_EQ(w->Comments->rowCount(), 2);
    dialogs.answers = {true};
    Q_EMIT page->DeleteCommentBtn->clicked();
    ASSERT_EQ(w->Comments->rowCount(), 1);
    EXPECT_NE(w->Comments->item(0, 2)->text(), text);
    // The box holds no more than the column takes.
    page->NewComment->setPlainText(QString(kOrderCommentMax + 10, u'ж'));
    EXPECT_EQ(page->NewComment->toPlainText().size(), kOrderCommentMax);
    page->NewComment->clear();
    w->CloseWindow();
    pagesSettle();

    // A duplicate shows nothing of its source's feed.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Comments->rowCount(), 0);
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, ACommentOnAnOrderDeletedElsewhereIsRefusedAndStaysInTheBox)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderCommentsPage* page = w->CommentPageUnit;
    w->Pager->setCurrentWidget(w->CommentPage);
    // Another workstation deletes the order (from its trash) meanwhile.
    exec(QStringLiteral("delete from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}});
    page->NewComment->setPlainText(QStringLiteral("Позвонить за час"));
    dialogs.clear();
    page->SaveCommentBtn->click();
    pagesSettle();
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка сохранения");
    EXPECT_EQ(dialogs.lastText(), "Заказ <b>удален</b> другим пользователем.");
    EXPECT_EQ(page->NewComment->toPlainText(), "Позвонить за час");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии")), 0);
    EXPECT_EQ(w->Comments->rowCount(), 0);
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, ACommentOnANewOrderStoresTheOrderFirst)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const qlonglong orders = scalar(QStringLiteral("select count(*) from Заказы"));
    w->Pager->setCurrentWidget(w->CommentPage);
    w->CommentPageUnit->NewComment->setPlainText(QStringLiteral("Новый"));
    w->CommentPageUnit->SaveCommentBtn->click();
    pagesSettle();
    if (scalar(QStringLiteral("select count(*) from Заказы")) == orders) {
        // The new order could not be stored (the checks said why): no comment.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии")), 0);
        EXPECT_FALSE(dialogs.shown.isEmpty());
    } else {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии where Заказ_ID=:ID"),
                         {{QStringLiteral("ID"), w->Order_ID().toInt()}}),
                  1);
        EXPECT_EQ(w->Comments->rowCount(), 1);
    }
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, StagesAreListedWithTheirTotalAndRemovedWithTheSave)
{
    const int id = storedOrder(6);
    const int other = storedOrder(7);
    const int performer = idOf("Исполнители", "Исполнитель", samples->order(6, {}).WorkerName);
    auto stage = [&](int order, const QString& route, double sum, bool paid) {
        exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Маршрут, ИспСум, ИспОпл) values (:O, :P, :R, :S, :Y)"),
             {{QStringLiteral("O"), order}, {QStringLiteral("P"), performer}, {QStringLiteral("R"), route},
              {QStringLiteral("S"), sum}, {QStringLiteral("Y"), paid ? yes() : no()}});
    };
    stage(id, QStringLiteral("Москва <склад>"), 12000, true);
    exec(QStringLiteral("insert into Авто (Марка, Номер, Активно) values ('Газель', 'А123ВС', :A)"), {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("insert into Водители (Водитель, Телефон, Активно) values ('Петров', '79001234567', :A)"),
         {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("update Привлечены set Авто_ID=:V, Водитель_ID=:D where Маршрут=:R"),
         {{QStringLiteral("V"), idOf("Авто", "Номер", QStringLiteral("А123ВС"))},
          {QStringLiteral("D"), idOf("Водители", "Водитель", QStringLiteral("Петров"))},
          {QStringLiteral("R"), QStringLiteral("Москва <склад>")}});
    stage(id, QString(), 3000.5, false);
    stage(other, QStringLiteral("Тверь"), 500, false);
    const auto count = [&](int order) {
        return scalar(QStringLiteral("select count(*) from Привлечены where Заказ_ID=:O"), {{QStringLiteral("O"), order}});
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = w->StagesPageUnit;
    w->Pager->setCurrentWidget(w->MultiModalPage);
    ASSERT_EQ(w->SubWorkerList->rowCount(), 2);
    auto* first = qobject_cast<QLabel*>(w->SubWorkerList->cellWidget(0, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().contains(QStringLiteral("(Москва &lt;склад&gt;)"))) << first->text().toStdString();
    EXPECT_EQ(first->toolTip(), QStringLiteral("<b>Газель</b> А123ВС<br><b>Петров</b> — 79001234567"));
    EXPECT_EQ(w->SubWorkerList->item(1, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(w->SubWorkerList->item(0, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(page->CurSubWorkerSumm(), Money::fromDouble(15000.5));
    EXPECT_TRUE(page->SubWorkerSumm->text().contains(QStringLiteral("15 000.50")) ||
                page->SubWorkerSumm->text().contains(MoneyToStr(Money::fromDouble(15000.5))));

    // Removed in the window, kept until the save; closing without saving
    // keeps it.
    w->SubWorkerList->selectRow(1);
    dialogs.answers = {true};
    page->DelSubWorkerBtn->click();
    EXPECT_EQ(w->SubWorkerList->rowCount(), 1);
    EXPECT_EQ(count(id), 2);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(count(id), 2);

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SubWorkerList->rowCount(), 2);
    w->SubWorkerList->selectRow(1);
    dialogs.answers = {true};
    w->StagesPageUnit->DelSubWorkerBtn->click();
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(count(id), 1);
    EXPECT_EQ(count(other), 1);

    // A duplicate lists none of its source's stages.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SubWorkerList->rowCount(), 0);
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();
}

// A stored preorder has no stages: those of the order that bears the same
// number are not its own, and leave its sums alone, so that closing it
// untouched asks nothing.
TEST_P(OrderPagesWindows, AStoredPreorderTakesNoStagesOfTheOrderOfItsNumber)
{
    const int id = storedOrder(6);
    exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Маршрут, ИспСум, ИспОпл) values (:O, 1, 'Тверь', 4000, :N)"),
         {{QStringLiteral("O"), id}, {QStringLiteral("N"), no()}});
    TOrderForm* w = commands->LoadOrder(id, 5);
    ASSERT_NE(w, nullptr);
    w->OKBtn->click();
    pagesSettle();
    const int preorder = int(scalar(QStringLiteral("select max(ID) from Предзаказы")));
    ASSERT_GT(preorder, 0);
    if (preorder != id) {
        ASSERT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 0);
        exec(QStringLiteral("update Предзаказы set ID=:ID where ID=:P"), {{QStringLiteral("ID"), id}, {QStringLiteral("P"), preorder}});
    }

    TOrderForm* p = commands->EditPreorder(id);
    ASSERT_NE(p, nullptr);
    pagesSettle();
    EXPECT_EQ(p->SubWorkerList->rowCount(), 0);
    EXPECT_EQ(p->StagesPageUnit->CurSubWorkerSumm(), Money());
    EXPECT_FALSE(p->Model().Changed());
    dialogs.clear();
    dialogs.defaultAnswer = false;
    p->CloseWindow();
    pagesSettle();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
}

TEST_P(OrderPagesWindows, StaffPaidAFixedRateIsStoredAndRemovedWithTheSave)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    r.Files.clear();
    stored(r);
    const int id = r.ID;
    const int performer = idOf("Исполнители", "Исполнитель", r.WorkerName);
    ASSERT_GT(performer, 0);
    exec(QStringLiteral("update Персонал set Исп_ID=:P where ФИО in ('Грузчик 1', 'Грузчик 2')"), {{QStringLiteral("P"), performer}});
    const auto booked = [&] {
        return scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    QTableWidget* g = w->StaffGrid;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, OrderStaffPage::ColName)->text(), QStringLiteral("Грузчик 1"));
    EXPECT_FALSE(g->item(0, OrderStaffPage::ColService)->text().isEmpty());
    tick(g, 0, OrderStaffPage::ColFix);
    EXPECT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].cost, Money::fromDouble(1000));
    EXPECT_EQ(g->item(0, OrderStaffPage::ColCost)->text(), MoneyToStr(Money::fromDouble(1000)));
    // Times go through the time panel under the cell: an empty start offers
    // the order's start; "Отмена" leaves the cell, "Готово" fills it.
    OrderStaffPage* staff = w->StaffPageUnit;
    const auto clickCell = [g](int row, int column) {
        const QRect cell = g->visualRect(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        pagesSettle();
    };
    EXPECT_FALSE(g->item(0, OrderStaffPage::ColBegin)->flags() & Qt::ItemIsEditable);
    clickCell(0, OrderStaffPage::ColBegin);
    ASSERT_TRUE(staff->TimePanel->isVisible());
    EXPECT_EQ(staff->CurDate->date(), QDate(2024, 5, 20));
    EXPECT_EQ(staff->CurTime->time(), QTime(9, 0));
    EXPECT_GE(staff->TimePanel->y(), g->visualRect(g->model()->index(0, OrderStaffPage::ColBegin)).bottom());
    QTest::mouseClick(staff->CancelTimePanelBtn, Qt::LeftButton);
    pagesSettle();
    EXPECT_FALSE(staff->TimePanel->isVisible());
    EXPECT_TRUE(g->item(0, OrderStaffPage::ColBegin)->text().isEmpty());
    clickCell(0, OrderStaffPage::ColEnd);
    ASSERT_TRUE(staff->TimePanel->isVisible());
    staff->CurTime->setTime(QTime(18, 30));
    QTest::mouseClick(staff->OKTimePanelBtn, Qt::LeftButton);
    pagesSettle();
    EXPECT_FALSE(staff->TimePanel->isVisible());
    EXPECT_EQ(g->item(0, OrderStaffPage::ColEnd)->text(), staff->CurDate->date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  18:30"));
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].end, QDateTime(staff->CurDate->date(), QTime(18, 30)));
    // A fixed rate keeps its cost whatever the hours.
    EXPECT_EQ(w->Model().record.Staff[0].cost, Money::fromDouble(1000));
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(booked(), 1);
    EXPECT_EQ(money(QStringLiteral("select Стоимость from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}}),
              Money::fromDouble(1000));
    w->CloseWindow();
    pagesSettle();

    // Opened again: the same; removed, kept until the save.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->StaffGrid;
    EXPECT_EQ(g->item(0, OrderStaffPage::ColFix)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(0, OrderStaffPage::ColCost)->text(), MoneyToStr(Money::fromDouble(1000)));
    EXPECT_TRUE(g->item(0, OrderStaffPage::ColEnd)->text().endsWith(QStringLiteral("  18:30")));
    g->setCurrentCell(0, OrderStaffPage::ColName);
    dialogs.answers = {true};
    w->StaffPageUnit->RemoveStaffBtn->click();
    EXPECT_TRUE(w->Model().record.Staff.isEmpty());
    EXPECT_EQ(booked(), 1);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(booked(), 1);

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->StaffGrid->setCurrentCell(0, OrderStaffPage::ColName);
    dialogs.answers = {true};
    w->StaffPageUnit->RemoveStaffBtn->click();
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(booked(), 0);
}

// A member's service is picked from the list its cell opens ("Выбор вида
// услуги"); "Нет услуги" takes it, his times and cost away and empties that
// service on the order.
TEST_P(OrderPagesWindows, StaffServiceIsPickedFromTheListAndNoServiceCleansIt)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    r.Files.clear();
    stored(r);
    const int performer = idOf("Исполнители", "Исполнитель", r.WorkerName);
    exec(QStringLiteral("update Персонал set Исп_ID=:P where ФИО in ('Грузчик 1', 'Грузчик 2')"), {{QStringLiteral("P"), performer}});
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    pagesSettle();
    QTableWidget* g = w->StaffGrid;
    ASSERT_EQ(g->rowCount(), 2);
    tick(g, 0, OrderStaffPage::ColFix);
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    const QString first = w->Model().record.Staff[0].serviceName;
    ASSERT_FALSE(first.isEmpty());
    const auto pickList = [&]() -> TRouteBaseForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* b = qobject_cast<TRouteBaseForm*>(c))
                return b;
        return nullptr;
    };
    const auto clickService = [&] {
        EXPECT_FALSE(g->item(0, OrderStaffPage::ColService)->flags() & Qt::ItemIsEditable);
        const QRect cell = g->visualRect(g->model()->index(0, OrderStaffPage::ColService));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        pagesSettle();
    };
    clickService();
    TRouteBaseForm* list = pickList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Выбор вида услуги"));
    ASSERT_TRUE(list->NoneBtn->isVisibleTo(list));
    EXPECT_EQ(list->NoneBtn->text(), QStringLiteral("Нет услуги"));
    // Another service chosen.
    QString other;
    for (int i = 0; i < list->Route->count() && other.isEmpty(); ++i)
        if (list->Route->item(i)->text() != first) {
            other = list->Route->item(i)->text();
            list->Route->setCurrentRow(i);
        }
    ASSERT_FALSE(other.isEmpty());
    list->SelectBtn->click();
    pagesSettle();
    EXPECT_EQ(pickList(), nullptr);
    EXPECT_EQ(g->item(0, OrderStaffPage::ColService)->text(), other);
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].serviceName, other);
    // "Нет услуги".
    clickService();
    list = pickList();
    ASSERT_NE(list, nullptr);
    list->NoneBtn->click();
    pagesSettle();
    EXPECT_EQ(pickList(), nullptr);
    EXPECT_TRUE(g->item(0, OrderStaffPage::ColService)->text().isEmpty());
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].cost, Money());
    for (const OrderServiceRow& s : w->Model().record.Services)
        if (s.serviceName == other) {
            EXPECT_EQ(s.count, 0);
            EXPECT_EQ(s.client, Money());
        }
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, ServicesTickedAndCountedInTheGridAreStoredWithTheSave)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Services.clear();
    r.Staff.clear();
    r.Files.clear();
    stored(r);
    const int id = r.ID;
    const int service2 = idOf("Услуги", "Услуга", QStringLiteral("Услуга 2"));
    exec(QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, 150, 100)"),
         {{QStringLiteral("S"), service2},
          {QStringLiteral("T"), idOf("ТС", "Наименование", r.AutoType)},
          {QStringLiteral("R"), idOf("Тарифы", "Тариф", r.TarifName)}});
    const auto taken = [&] {
        return scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ServicePage);
    QTableWidget* g = w->ServiceGrid;
    // Every active service, then "ИТОГО"; only the tick and the quantity edit.
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColName)->text(), QStringLiteral("Услуга 2"));
    EXPECT_EQ(g->item(5, OrderServicesPage::ColName)->text(), QStringLiteral("ИТОГО"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientPrice)->text(), MoneyToStr(Money::fromDouble(150)));
    EXPECT_FALSE(g->item(1, OrderServicesPage::ColClientPrice)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(5, OrderServicesPage::ColCount)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(g->item(1, OrderServicesPage::ColCount)->flags() & Qt::ItemIsEditable);

    // A click on "Ставка" of a quantity 0 opens the quantity empty; left
    // empty it is 0 again.
    g->setFocus();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualItemRect(g->item(0, OrderServicesPage::ColFix)).center() + QPoint(12, 0));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClick(editor, Qt::Key_Return);
    pagesSettle();
    EXPECT_EQ(g->item(0, OrderServicesPage::ColCount)->text(), QStringLiteral("0"));

    // A tick on 0 makes it 1 at the rates' price; letters are not typed.
    tick(g, 1, OrderServicesPage::ColFix);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(150)));
    EXPECT_EQ(g->item(5, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(150)));
    typeInto(g, 1, OrderServicesPage::ColCount, QStringLiteral("x"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1"));
    typeInto(g, 1, OrderServicesPage::ColCount, QStringLiteral("1,5"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1,5"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColWorkerCost)->text(), MoneyToStr(Money::fromDouble(150)));
    EXPECT_EQ(g->item(5, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(225)));
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(taken(), 1);
    ASSERT_EQ(w->ServiceGrid->rowCount(), 6);
    w->CloseWindow();
    pagesSettle();

    // Opened again: the same; set back to 0 and closed without saving: kept.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->ServiceGrid;
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1,5"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColFix)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(225)));
    typeInto(g, 1, OrderServicesPage::ColCount, QStringLiteral("0"));
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(taken(), 1);

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    typeInto(w->ServiceGrid, 1, OrderServicesPage::ColCount, QStringLiteral("0"));
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(taken(), 0);
}

TEST_P(OrderPagesWindows, TheServicesGridShowsThePricesOfAnotherVehicleTypeAndTariff)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    r.Files.clear();
    // "Услуга 2" taken twice at 100.
    ASSERT_EQ(r.Services[1].count, 2);
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    stored(r);
    const int service2 = r.Services[1].serviceId;
    auto insert = [&](const QString& sql, const QList<QPair<QString, QVariant>>& binds) {
        db::Query q(ctx.db(), sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.exec();
        return int(q.lastInsertId());
    };
    const int van = insert(QStringLiteral("insert into ТС (Наименование, Активно) values ('Фургон', :A)"), {{QStringLiteral("A"), yes()}});
    const QString tariff = QStringLiteral("insert into Тарифы (ТипТС_ID, Тариф, Активно) values (:T, :N, :A)");
    const QString rate = QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, :C, 0)");
    for (const auto& [name, typeId, price] : {std::tuple{QStringLiteral("Тариф Ф"), van, 150}, {QStringLiteral("Тариф Ф2"), 0, 170}}) {
        const int t = insert(tariff, {{QStringLiteral("T"), van}, {QStringLiteral("N"), name}, {QStringLiteral("A"), yes()}});
        insert(rate, {{QStringLiteral("S"), service2}, {QStringLiteral("T"), typeId}, {QStringLiteral("R"), t}, {QStringLiteral("C"), price}});
    }

    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    QTableWidget* g = w->ServiceGrid;
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(200)));
    auto pick = [](QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        pagesSettle();
    };
    struct Step {
        QComboBox* box;
        QString item;
        double price;
    };
    for (const Step& s : {Step{w->AutoType, QStringLiteral("Фургон"), 150}, Step{w->TarifName, QStringLiteral("Тариф Ф2"), 170}}) {
        pick(s.box, s.item);
        ASSERT_EQ(g->rowCount(), 6) << s.item.toStdString();
        EXPECT_EQ(g->item(1, OrderServicesPage::ColClientPrice)->text(), MoneyToStr(Money::fromDouble(s.price))) << s.item.toStdString();
        EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(2 * s.price))) << s.item.toStdString();
        // The other services have no price for the new rates.
        EXPECT_EQ(g->item(5, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(2 * s.price)))
            << s.item.toStdString();
    }
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, StaffAddedFromThePickerIsBookedWithTheSave)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    r.Files.clear();
    stored(r);
    const int id = r.ID;
    const int performer = idOf("Исполнители", "Исполнитель", r.WorkerName);
    exec(QStringLiteral("update Персонал set Исп_ID=:P where ФИО='Грузчик 1'"), {{QStringLiteral("P"), performer}});
    exec(QStringLiteral("update Персонал set ИНН='770012345678' where ФИО='Грузчик 3'"));
    const auto booked = [&] {
        return scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };
    const auto picker = [&]() -> TSelectStaffForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* p = qobject_cast<TSelectStaffForm*>(c))
                return p;
        return nullptr;
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    ASSERT_EQ(w->StaffGrid->rowCount(), 1);
    Q_EMIT w->StaffPageUnit->AddStaffBtn->clicked();
    pagesSettle();
    TSelectStaffForm* p = picker();
    ASSERT_NE(p, nullptr);
    // The member listed already is not offered; the INN finds a member.
    EXPECT_EQ(p->List->rowCount(), 2);
    p->List->SearchEdit->setText(QStringLiteral("4567"));
    EXPECT_EQ(p->List->shownRowCount(), 1);
    p->SelectBtn->click();
    pagesSettle();
    EXPECT_EQ(picker(), nullptr);
    ASSERT_EQ(w->StaffGrid->rowCount(), 2);
    EXPECT_EQ(w->StaffGrid->item(1, OrderStaffPage::ColName)->text(), QStringLiteral("Грузчик 3"));
    EXPECT_EQ(w->StaffGrid->item(1, OrderStaffPage::ColService)->text(), QStringLiteral("Услуга 3"));
    tick(w->StaffGrid, 1, OrderStaffPage::ColFix);
    EXPECT_EQ(w->StaffGrid->item(1, OrderStaffPage::ColCost)->text(), MoneyToStr(Money::fromDouble(1000)));
    // The staff menu holds both commands.
    EXPECT_EQ(w->StaffPageUnit->StaffAddItem->text(), QStringLiteral("Добавить"));
    EXPECT_EQ(w->StaffPageUnit->StaffRemoveItem->text(), QStringLiteral("Удалить"));
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(booked(), 1);

    // Once booked he is not offered again.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->StaffGrid->rowCount(), 2);
    Q_EMIT w->StaffPageUnit->AddStaffBtn->clicked();
    pagesSettle();
    p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->List->rowCount(), 1);
    p->CancelBtn->click();
    pagesSettle();
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, TheLinksToThePaymentDocumentsOpenTheOrdersJournal)
{
    const int id = storedOrder(2);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // Nothing to open: no link.
    EXPECT_TRUE(w->ExpensesPageUnit->ExpenPDLogBtn->isHidden());
    EXPECT_TRUE(w->SubFirmPDLogFastBtn->isHidden());
    w->CloseWindow();
    pagesSettle();

    QList<int> asked;
    commands->OpenPayDocs = [&](int orderId) { asked << orderId; };
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ExpensesPageUnit->ExpenPDLogBtn->isHidden());
    Q_EMIT w->ExpensesPageUnit->ExpenPDLogBtn->clicked();
    Q_EMIT w->SubFirmPDLogFastBtn->clicked();
    EXPECT_EQ(asked, QList<int>({id, id}));
    w->CloseWindow();
    pagesSettle();
    commands->OpenPayDocs = {};
}

TEST_P(OrderPagesWindows, TheDocumentsPageListsTheOrdersPaymentDocuments)
{
    const int id = storedOrder(3);
    const int other = storedOrder(4);
    const auto document = [&](int order, int number, const QString& postfix, double sum) {
        exec(QStringLiteral("insert into Платежи (ПлатДок, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач, ByOrderID) "
                            "values (1, :N, :P, :D, :S, 0, :O)"),
             {{QStringLiteral("N"), number},
              {QStringLiteral("P"), postfix},
              {QStringLiteral("D"), QDateTime(QDate(2024, 5, 21), QTime(0, 0))},
              {QStringLiteral("S"), sum},
              {QStringLiteral("O"), order}});
    };
    document(id, 17, QStringLiteral("/О'Б"), 1500);
    document(other, 18, QString(), 900);

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    OrderPayDocsPanel* p = w->DocPageUnit->PayDocs;
    EXPECT_FALSE(p->isHidden());
    ASSERT_EQ(p->PayDocGrid->rowCount(), 1);
    EXPECT_EQ(p->PayDocGrid->item(0, 0)->text(), QStringLiteral("Счет"));
    EXPECT_EQ(p->PayDocGrid->item(0, 1)->text(), QStringLiteral("17/О'Б"));
    EXPECT_EQ(p->PayDocGrid->item(0, 2)->text(), QStringLiteral("21.05.2024"));
    EXPECT_EQ(p->PayDocGrid->item(0, 3)->text(), MoneyToStr(Money::fromDouble(1500)));
    // A document issued on the order's sum is rebuilt from its own row; this
    // bare row (no client, no firm) cannot be, and says so.
    p->PayDocGrid->setCurrentCell(0, 0);
    EXPECT_FALSE(p->PayDocShowBtnClick());
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    // "Печать" goes the same way.
    dialogs.clear();
    EXPECT_TRUE(p->PayDocPrintBtn->isEnabled());
    p->PayDocPrintBtn->click();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    w->CloseWindow();
    pagesSettle();

    // A duplicate lists none of its source's documents.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DocPageUnit->PayDocs->PayDocGrid->rowCount(), 0);
    EXPECT_TRUE(d->DocPageUnit->PayDocs->isHidden());
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, TheExpenseKindsOpenFromTheExpensesPageAndANewKindShowsAtOnce)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    const int rows = w->Grid->rowCount();
    w->Model().record.Comment = QStringLiteral("набрано");
    Q_EMIT w->ExpensesPageUnit->ExpenseManagerBtn->clicked();
    pagesSettle();
    auto* kinds = qobject_cast<TExpensesManagerForm*>(desk->FindChildWindow(QStringLiteral("ExpensesManagerForm")));
    ASSERT_NE(kinds, nullptr);
    EXPECT_TRUE(kinds->Pager->isTabVisible(0));
    EXPECT_FALSE(kinds->Pager->isTabVisible(1));
    EXPECT_FALSE(kinds->Pager->isTabVisible(2));
    ExpenseKind k;
    k.Name = QStringLiteral("А-мойка");
    ASSERT_FALSE(ExpenseKindStore(ctx).Save(k));
    pagesSettle();
    ASSERT_EQ(w->Grid->rowCount(), rows + 1);
    EXPECT_EQ(w->Grid->item(0, OrderExpensesPage::ColName)->text(), QStringLiteral("А-мойка"));
    EXPECT_EQ(w->Model().record.Comment, QStringLiteral("набрано"));
    kinds->CloseWindow();
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
}

// A kind made while the order is open counts by its own "Режим учета": a
// discount kind (mode 2) takes its amount off the client's sum.
TEST_P(OrderPagesWindows, AnExpenseKindMadeWhileTheOrderIsOpenCountsByItsMode)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    pagesSettle();
    ExpenseKind k;
    k.Name = QStringLiteral("А-скидка");
    k.Mode = 2;
    ASSERT_FALSE(ExpenseKindStore(ctx).Save(k));
    pagesSettle();
    ASSERT_EQ(w->Grid->item(0, OrderExpensesPage::ColName)->text(), QStringLiteral("А-скидка"));
    // The sum with the amount and without it.
    typeInto(w->Grid, 0, OrderExpensesPage::ColClient, QStringLiteral("1000"));
    const Money with = w->Model().record.Summ;
    typeInto(w->Grid, 0, OrderExpensesPage::ColClient, QString());
    const Money without = w->Model().record.Summ;
    ASSERT_NE(without, Money());
    EXPECT_EQ(with, without - Money::fromKopecks(100000));
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, TheServicesCatalogueOpensFromTheServicesPageAndItsChangesShow)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    const int id = storedOrder(6);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ServicePage);
    const int rows = w->ServiceGrid->rowCount();
    ASSERT_GT(rows, 1);
    Q_EMIT w->ServicesPageUnit->TarificationServiceBtn->clicked();
    pagesSettle();
    TServiceManagerForm* catalogue = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (auto* s = qobject_cast<TServiceManagerForm*>(c))
            catalogue = s;
    ASSERT_NE(catalogue, nullptr);
    // A service stored there shows in the grid; the order is not changed by it.
    exec(QStringLiteral("insert into Услуги (Услуга, Активно) values ('А-сборка', :A)"), {{QStringLiteral("A"), yes()}});
    ctx.exchange().Put(w->Ref(), 46, QStringLiteral("_update_"));
    w->TakeOrderSlotsNow();
    pagesSettle();
    ASSERT_EQ(w->ServiceGrid->rowCount(), rows + 1);
    EXPECT_EQ(w->ServiceGrid->item(0, OrderServicesPage::ColName)->text(), QStringLiteral("А-сборка"));
    EXPECT_FALSE(w->Model().Changed());
    catalogue->CloseWindow();
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, ThePagesFitTheirTextsAtNineAndTwelvePoints)
{
    if (server())
        GTEST_SKIP() << "the layout does not depend on the database";
    ctx.options().system.TarificationService = true;
    const int id = storedOrder(5);
    AddOrderComment(ctx, id, QStringLiteral("Позвонить за час до приезда"));
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        TOrderForm* w = commands->LoadOrder(id, 1);
        ASSERT_NE(w, nullptr);
        w->SubWindow()->showMaximized();
        for (QWidget* page : {w->ExpensesPage, w->DocPage, w->CommentPage, w->MultiModalPage, w->StaffPage, w->ServicePage}) {
            w->Pager->setCurrentWidget(page);
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt, " << page->objectName().toStdString();
        }
        w->CloseWindow();
        pagesSettle();
    }
}

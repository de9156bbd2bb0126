// "Обмен с 1С" driven through its controls: the ribbon opens the window
// with every unload list filled; "Отметить все" checks the rows not yet
// exported, the search hides the others and "Выгрузить" writes the checked
// shown ones, after which they show in silver; a document file chosen with
// "Указать" on the clients page moves to "Документы" and "Загрузить" enters
// the checked documents; a broken file is told with its place; the period
// presets; busy, nothing starts.
#include "clients/windows/ClientFilterUnit.h"
#include "exchange1c/windows/Exchange1CCommands.h"
#include "exchange1c/windows/Exchange1CUnit.h"
#include "journal/windows/JournalCommands.h"
#include "performers/windows/WorkerFilterUnit.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "shell/ColorScheme.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Pumps the event loop until chained work is done. Deferred deletes are sent by name because
// processEvents() called outside the main loop does not deliver them, so closed windows would stay
// alive. It makes three rounds, since one handler may post further events or deletions.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Counts the rows the search left visible. The search hides rows without removing them, so
// rowCount() alone could not tell a searched list from a full one.
int shownRows(QTableWidget* g)
{
    int n = 0;
    for (int r = 0; r < g->rowCount(); ++r)
        n += g->isRowHidden(r) ? 0 : 1;
    return n;
}

// Hidden rows are counted too, so a result of 1 while a search is on also proves that no hidden
// row was checked. A row without an item in column 0 counts as unchecked.
int checkedRows(QTableWidget* g)
{
    int n = 0;
    for (int r = 0; r < g->rowCount(); ++r)
        n += g->item(r, 0) && g->item(r, 0)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

}  // namespace

// Shared ground for the tests: a fresh SQLite database with one firm, three clients, one invoice
// and one order, and a shown main window with recorders for messages, opened links and errors.
// Each test opens the exchange window itself through open(), so it can add rows first and have
// them in the lists.
class Exchange1CWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        // Granted before the main window is built, because HideUnavailableCommands() and
        // ApplyRights() below settle which commands can be run.
        ctx.rights().ACCESS_1C = true;
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // The fixed "today" anchors the default period: 20 March less seven days gives the 13
        // March expected as BeginDate. The invoice of 15 March and the order of 14 March are dated
        // to fall inside it.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // The firm row has to be renamed and made active before LoadFirmList() runs on the next
        // statement, which reads the firms for this session.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', Active=:A where ID=1"))
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();
        LoadFirmList(d, ctx.session(), false, ctx.caches());
        // The key is the tax number and the registration code joined by a slash. The document file
        // in the import test names its payer by the same two values, so changing one means
        // changing the other.
        north = insertClient(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
        insertClient(QStringLiteral("ООО Юг"), QStringLiteral("5001000001"));
        insertClient(QStringLiteral("ИП Восток"), QStringLiteral("6001000001"));
        // The only document in the database at the start: type 1, number 7, 500000 kopecks, that
        // is 5000,00. The documents page expects exactly this one row.
        Query doc(d, QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                    "СуммаОплач, Налог, ContractType) values (1, :C, 1, 7, '', :D, :S, 0, 20, 1)"));
        doc.bind(QStringLiteral("C"), north)
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 15), QTime(0, 0)))
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(500000)))
            .exec();
        // 30000 kopecks is 300,00, the total of the act imported later, which has to end up linked
        // to this order.
        order = insertOrder(north, 30000);
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors reported by the application are collected here instead of being shown, and each
        // test ends by checking that the list stayed empty.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        // The commands are bound before the two calls that hide and restrict them, and the window
        // is shown only after that.
        BindExchange1CCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1366, 768);
        desk->show();
        // A widget reports hasFocus() only inside the active window, so the focus check in the
        // presets test depends on this.
        QApplication::setActiveWindow(desk.get());
        settle();
    }
    // The main window goes while the rest of the fixture is still alive. Left to the destructor,
    // members would die in reverse order and the errors list, which the reporter writes to, would
    // be gone before the window.
    void TearDown() override { desk.reset(); }

    // Adds an active client with no group and returns its ID. The key may be the tax number alone
    // or the number and code joined by a slash.
    int insertClient(const QString& name, const QString& key)
    {
        Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, ИННКПП, Группа_ID, Активно) values (:N, :I, 0, :A)"));
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("I"), key).bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Adds an order with its price in a separate payment row and returns the order's ID. All
    // document IDs start at 0, so a later nonzero Акт_ID can only come from the import.
    int insertOrder(int who, qint64 kopecks)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, "
                                  "Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID, Версия) "
                                  "values (:C, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0, 0)"));
        q.bind(QStringLiteral("C"), who).bind(QStringLiteral("B"), QDateTime(QDate(2023, 3, 14), QTime(9, 0))).exec();
        const int id = int(q.lastInsertId());
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, Нал) values (:ID, :S, 1)"));
        p.bind(QStringLiteral("ID"), id).bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks))).exec();
        return id;
    }
    // Returns the first column of the first row as an integer, so it serves for IDs and document
    // numbers as well as for counts. The column is looked up by name because integer() takes a
    // field name.
    int count(const QString& sql)
    {
        Query q(m_db->db(), sql);
        q.open();
        return q.integer(q.fieldNames().value(0));
    }
    // Runs the ribbon command as a user would and returns the window that became active. The
    // result is null when the command does not run or another kind of window is in front, so
    // callers assert on it first.
    TExchange1CForm* open()
    {
        if (!desk->RunCommand(cmd::Exchange1CBtn))
            return nullptr;
        settle();
        return qobject_cast<TExchange1CForm*>(desk->ActiveChild());
    }
    // The name is appended straight to data.path(), which must therefore end with a separator. The
    // file is closed when f leaves scope, so the bytes are on disk before the window reads them. A
    // failed assertion here leaves only this helper, not the calling test.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(data.path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Declared first and so destroyed last, after the context and the window that work on it.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
    int north = 0, order = 0;
};

TEST_F(Exchange1CWindow, ClientsSearchedCheckedAndUnloaded)
{
    TExchange1CForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"Связь с 1С — обмен данных");
    EXPECT_EQ(w->CLT_UNLOAD_Grid->rowCount(), 3) << "every list filled at opening";
    // Seven days before the fixed clock's 20 March.
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 13));
    w->PageControl->setCurrentIndex(1);
    EXPECT_EQ(w->OKBtn->text(), u"Выгрузить");
    EXPECT_FALSE(w->NumberPrefix->isVisible());

    // Search "ю" in lower case: only "ООО Юг" shows; "Отметить все" checks it alone.
    w->ContragentSearch->setFocus();
    // The letter is sent as text with an unknown key code, since Qt has no key constant for
    // Cyrillic letters. The box is given the focus first, as when typing by hand.
    QTest::sendKeyEvent(QTest::Click, w->ContragentSearch, Qt::Key_unknown, QStringLiteral("ю"), Qt::NoModifier);
    EXPECT_EQ(shownRows(w->CLT_UNLOAD_Grid), 1);
    EXPECT_TRUE(w->SearchPanel->isVisible());
    w->UNLOAD_SelectAll->click();
    EXPECT_EQ(checkedRows(w->CLT_UNLOAD_Grid), 1);
    w->UnLoadFilename->setText(data.path() + QStringLiteral("clients.xml"));
    w->OKBtn->click();
    settle();
    EXPECT_EQ(messages->last(), u"Выгружено клиентов:  <b>1");
    QFile f(data.path() + QStringLiteral("clients.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<Наименование>ООО Юг</Наименование>")));
    // The client hidden by the search must not reach the file, which shows that only checked rows
    // are written.
    EXPECT_FALSE(text.contains(QStringLiteral("Север")));

    // "Отменить поиск" shows every row; the exported one is silver and the
    // selection now leaves it out.
    w->NoSearchBtn->clicked();
    EXPECT_EQ(shownRows(w->CLT_UNLOAD_Grid), 3);
    // The box is still checked from the first pass, so one click clears it and the second checks
    // the rows afresh, now under the rule that skips exported ones.
    w->UNLOAD_SelectAll->click();
    w->UNLOAD_SelectAll->click();
    int silver = 0;
    // The colour is read from column 1, the name, as column 0 holds the check mark. One silver row
    // of three leaves two for the selection.
    for (int r = 0; r < 3; ++r)
        silver += w->CLT_UNLOAD_Grid->item(r, 1)->foreground().color() == QColor(192, 192, 192) ? 1 : 0;
    EXPECT_EQ(silver, 1);
    EXPECT_EQ(checkedRows(w->CLT_UNLOAD_Grid), 2) << "the exported row is left out";

    // The documents page: the invoice of the last seven days, the prefix remembered.
    w->UnLoadPageControl->setCurrentIndex(1);
    EXPECT_TRUE(w->NumberPrefix->isVisible());
    // The invoice of 15 March lies between 13 and 20 March.
    EXPECT_EQ(w->DOC_UNLOAD_Grid->rowCount(), 1);
    w->NumberPrefix->setText(QStringLiteral("КВ-"));
    // Cleared first so that the click is sure to switch it on, whatever state the clients page
    // left it in.
    w->UNLOAD_SelectAll->setChecked(false);
    w->UNLOAD_SelectAll->click();
    w->UnLoadFilename->setText(data.path() + QStringLiteral("docs.xml"));
    w->OKBtn->click();
    settle();
    EXPECT_EQ(messages->last(), u"Выгружено документов:  <b>1");
    EXPECT_EQ(checkedRows(w->DOC_UNLOAD_Grid), 0) << "exported documents are unchecked";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Exchange1CWindow, DocumentFileChosenOnTheClientsPageLoadedAndImported)
{
    TExchange1CForm* w = open();
    ASSERT_NE(w, nullptr);
    // One act for 300,00 whose payer carries the tax number and code of the client in north.
    // Client and amount both agree with the order from SetUp, which lets the import tie the act to
    // it.
    write(QStringLiteral("1c.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ПлатежныеДокументы>\r\n\t<Акт>\r\n\t\t<Номер>00045</Номер>\r\n"
          "\t\t<Дата>16.03.2023</Дата>\r\n\t\t<ИННПлательщика>7712345678</ИННПлательщика>\r\n"
          "\t\t<КПППлательщика>771201001</КПППлательщика>\r\n\t\t<Плательщик>АО Север</Плательщик>\r\n"
          "\t\t<Итого>300,00</Итого>\r\n\t\t<Пункты>\r\n\t\t\t<N1>\r\n\t\t\t\t<Сумма>300,00</Сумма>\r\n"
          "\t\t\t\t<Налог>20</Налог>\r\n\t\t\t</N1>\r\n\t\t</Пункты>\r\n\t</Акт>\r\n</ПлатежныеДокументы>\r\n");
    // Stands in for the file dialog, which would otherwise block the test waiting for a user.
    w->AskFile = [this](const QString&) { return QString(data.path() + QStringLiteral("1c.xml")); };
    EXPECT_EQ(w->OKBtn->text(), u"Загрузить");
    w->LoadOpenFileBtn->clicked();
    settle();
    // The file was chosen while page 0, the clients, was current. Page 1 shows that the content of
    // the file decides where it is loaded.
    EXPECT_EQ(w->LoadPageControl->currentIndex(), 1) << "a documents file goes to its page";
    ASSERT_EQ(w->DOC_LOAD_Grid->rowCount(), 1);
    EXPECT_EQ(w->DOC_LOAD_Grid->item(0, 3)->text(), u"Акт");
    EXPECT_EQ(w->DOC_LOAD_Grid->item(0, 5)->text(), u"300,00");
    EXPECT_TRUE(w->AutoOrderCreate->isVisible());
    EXPECT_FALSE(w->UpdateData->isVisible());
    w->LOAD_SelectAll->click();
    w->OKBtn->click();
    settle();
    EXPECT_EQ(messages->shown.last().title, u"Выполнено");
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("Добавлено документов:  <b>1</b>"))) << messages->last().toStdString();
    // SetUp adds a document of type 1 only, so the highest ID of type 3 is the act just imported.
    // Equality proves that the order now points to it.
    EXPECT_EQ(count(QStringLiteral("select Акт_ID from Заказы where ID=%1").arg(order)),
              count(QStringLiteral("select max(ID) from Платежи where ПлатДок=3")));
    // The file says 00045. The number is compared as an integer, so leading zeros play no part.
    EXPECT_EQ(count(QStringLiteral("select НомерДок from Платежи where ПлатДок=3")), 45);

    // A broken file: told with its place; the list stays as it was.
    write(QStringLiteral("broken.xml"), "<ПлатежныеДокументы>\r\n<Акт>\r\n<Номер>1</Номер>\r\n</Счет>\r\n");
    w->AskFile = [this](const QString&) { return QString(data.path() + QStringLiteral("broken.xml")); };
    w->LoadOpenFileBtn->clicked();
    settle();
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Строка 4"))) << messages->last().toStdString();
    EXPECT_EQ(w->DOC_LOAD_Grid->rowCount(), 1);

    // A missing file.
    w->LoadFilename->setText(data.path() + QStringLiteral("нет.xml"));
    w->UpdateBtn->click();
    EXPECT_EQ(messages->last(), u"<b>Не найден</b> обменный <b>XML-файл</b>.");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Exchange1CWindow, TheMainWindowsPeriodItemsSetThePeriod)
{
    // SetUp binds only the exchange commands. The period items belong to the main window and need
    // this binding before they can be triggered.
    BindJournalCommands(*desk);
    TExchange1CForm* w = open();
    ASSERT_NE(w, nullptr);
    // The presets take their year from BeginDate, not from the clock: with 2024 set here February
    // ends on the 29th, although "today" is in 2023.
    w->BeginDate->setDate(QDate(2024, 5, 5));
    desk->Command(cmd::PeriodMonth2)->trigger();
    EXPECT_EQ(w->BeginDate->date(), QDate(2024, 2, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2024, 2, 29));
    desk->Command(cmd::PeriodQ3Btn)->trigger();
    EXPECT_EQ(w->BeginDate->date(), QDate(2024, 7, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2024, 9, 30));
    // "С начала года" is no period of this window: the dates stay.
    desk->Command(cmd::ThisYearBtn)->trigger();
    EXPECT_EQ(w->BeginDate->date(), QDate(2024, 7, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2024, 9, 30));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Exchange1CWindow, PeriodPresetsAndTheModeMenu)
{
    TExchange1CForm* w = open();
    ASSERT_NE(w, nullptr);
    w->PageControl->setCurrentIndex(1);
    w->BeginDate->setDate(QDate(2024, 5, 5));
    w->SetPeriod(2);
    EXPECT_EQ(w->BeginDate->date(), QDate(2024, 2, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2024, 2, 29));
    // The same preset in a common year: February 2023 ends on the 28th.
    w->BeginDate->setDate(QDate(2023, 5, 5));
    w->SetPeriod(2);
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 2, 28));
    // 33 is the third quarter, 1 July to 30 September, while numbers such as 2 above mean a month.
    w->SetPeriod(33);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 7, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2023, 9, 30));
    // Neither 35 nor 0 is a preset of this window, so the dates set by 33 must remain.
    w->SetPeriod(35);
    w->SetPeriod(0);
    EXPECT_EQ(w->BeginDate->date(), QDate(2023, 7, 1));

    w->UnLoadPageControl->setCurrentIndex(3);
    EXPECT_TRUE(w->DocUnloadModeMenuBtn->isVisible());
    EXPECT_EQ(w->CurrentMode(), exchange1c::Acts);
    // The mode changes both the options and the table: mode 0 hides ByOrigDate and heads column 2
    // with the order number, mode 1 shows it and heads the column with the invoice number.
    w->Mode[0]->trigger();
    EXPECT_FALSE(w->ByOrigDate->isVisible());
    EXPECT_EQ(w->BUY_UNLOAD_Grid->horizontalHeaderItem(2)->text(), u"№ заказа");
    w->Mode[1]->trigger();
    EXPECT_TRUE(w->ByOrigDate->isVisible());
    EXPECT_EQ(w->BUY_UNLOAD_Grid->horizontalHeaderItem(2)->text(), u"№ счета");

    // "1С-обработки" stands on a panel of the accent's dark colour.
    auto* panel = w->findChild<QWidget*>(QStringLiteral("Exchange1CFilesPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->palette().color(QPalette::Window), ui::ToQColor(AccentColors(ctx.options().personal.Accent).Dark));
    EXPECT_EQ(w->Exchange1CFilesBtn->parentWidget(), panel);

    // A firm chosen, the focus goes to "Выгрузить".
    w->UnLoadFirmCombo->setFocus();
    // Setting index 0 when it is already current would raise no change signal. Going through -1
    // makes sure the choice counts as a change, and the combo holds the focus beforehand so that
    // the move can be seen.
    w->UnLoadFirmCombo->setCurrentIndex(-1);
    w->UnLoadFirmCombo->setCurrentIndex(0);
    settle();
    EXPECT_TRUE(w->OKBtn->hasFocus());

    // F1 and "1С-обработки" open the service's pages.
    ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
    w->Exchange1CFilesBtn->clicked();
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_EQ(opener->opened, (QStringList{QStringLiteral("https://127.0.0.1:9/cloud/KV-1C.zip"),
                                           QStringLiteral("https://127.0.0.1:9/help/obmen_dannykh_s_1s.html")}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// "Фильтр" stands on the clients and performers pages only; the client
// filter (reputation) and the performer filter (category) narrow their
// lists and are given back when the filter opens again.
TEST_F(Exchange1CWindow, FiltersNarrowTheClientAndPerformerLists)
{
    // The rows are changed before open(), because the window fills its lists when it opens.
    db::Database& d = m_db->db();
    Query(d, QStringLiteral("update Клиенты set Block=:B where Организация='ИП Восток'"))
        .bind(QStringLiteral("B"), d.dialect().GetBool(true))
        .exec();
    Query cat(d, QStringLiteral("insert into Категории (Наименование) values ('Грузчики')"));
    cat.exec();
    const int movers = int(cat.lastInsertId());
    // Only the first performer gets the new category. The second has 0, none, and must drop out
    // once the filter is applied.
    for (const auto& [name, category] : {std::pair{QStringLiteral("Иванов"), movers}, std::pair{QStringLiteral("Петров"), 0}})
        Query(d, QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID, Активно) values (:N, :C, :A)"))
            .bind(QStringLiteral("N"), name)
            .bind(QStringLiteral("C"), category)
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();

    TExchange1CForm* w = open();
    ASSERT_NE(w, nullptr);
    w->PageControl->setCurrentIndex(1);
    EXPECT_TRUE(w->FilterBtn->isVisible());
    EXPECT_EQ(w->FilterBtn->toolTip(), u"Отобрать определенных контрагентов");
    w->UnLoadPageControl->setCurrentIndex(1);
    EXPECT_FALSE(w->FilterBtn->isVisible()) << "no filter on the documents page";
    w->UnLoadPageControl->setCurrentIndex(0);

    w->FilterBtn->clicked();
    settle();
    // The filter opens as another child of the main window and becomes the active one. The pointer
    // has to be fetched again after each opening, as the earlier form was closed.
    auto* cf = qobject_cast<TClientFilterForm*>(desk->ActiveChild());
    ASSERT_NE(cf, nullptr);
    EXPECT_TRUE(cf->objectName().startsWith(u"ExchangeClientFilterForm"));
    EXPECT_EQ(cf->Mode, 2);
    cf->ClientListFilter->setChecked(true);
    // The blacklist corresponds to the Block mark set above, so one client of three remains.
    cf->ClientList->setCurrentText(QStringLiteral("Черный список"));
    cf->OKBtn->click();
    settle();
    ASSERT_EQ(w->CLT_UNLOAD_Grid->rowCount(), 1);
    EXPECT_EQ(w->CLT_UNLOAD_Grid->item(0, 1)->text(), u"ИП Восток");
    EXPECT_EQ(w->ClientFilter.reputationCaption(), u"Черный список");

    // Opened again, the filter shows the choice it made.
    w->FilterBtn->clicked();
    settle();
    cf = qobject_cast<TClientFilterForm*>(desk->ActiveChild());
    ASSERT_NE(cf, nullptr);
    EXPECT_TRUE(cf->ClientListFilter->isChecked());
    EXPECT_EQ(cf->ClientList->currentText(), u"Черный список");
    // Cancelling must leave the applied filter alone. The client list is checked for its single
    // row at the end of the test.
    cf->CancelBtn->click();
    settle();

    w->UnLoadPageControl->setCurrentIndex(2);
    EXPECT_TRUE(w->FilterBtn->isVisible());
    // Both performers are listed, so the filter set on the clients has not touched this page.
    EXPECT_EQ(w->WRK_UNLOAD_Grid->rowCount(), 2);
    w->FilterBtn->clicked();
    settle();
    auto* wf = qobject_cast<TWorkerFilterForm*>(desk->ActiveChild());
    ASSERT_NE(wf, nullptr);
    EXPECT_TRUE(wf->objectName().startsWith(u"ExchangeWorkerFilterForm"));
    EXPECT_EQ(wf->Mode, 2);
    wf->WorkerGroupFilter->setChecked(true);
    wf->WorkerGroup->setCurrentText(QStringLiteral("Грузчики"));
    wf->ApplyBtn->click();
    settle();
    // Asserted rather than expected, because the next line reads row 0 and would dereference a
    // null item if the list were empty.
    ASSERT_EQ(w->WRK_UNLOAD_Grid->rowCount(), 1);
    EXPECT_EQ(w->WRK_UNLOAD_Grid->item(0, 1)->text(), u"Иванов");
    EXPECT_EQ(w->CLT_UNLOAD_Grid->rowCount(), 1) << "the client list keeps its own filter";
    EXPECT_TRUE(w->FilterBtn->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Exchange1CWindow, ReloadAfterASearchShowsEveryRowAgain)
{
    TExchange1CForm* w = open();
    ASSERT_NE(w, nullptr);
    w->PageControl->setCurrentIndex(1);
    // Starts from a search that hides two of the three clients, so that the reload has something
    // to undo.
    w->ContragentSearch->setFocus();
    QTest::sendKeyEvent(QTest::Click, w->ContragentSearch, Qt::Key_unknown, QStringLiteral("ю"), Qt::NoModifier);
    EXPECT_EQ(shownRows(w->CLT_UNLOAD_Grid), 1);

    // "Обновить данные" forgets the search: the box is empty and all three
    // clients show, and "Отметить все" reaches every one of them.
    w->UpdateBtn->click();
    settle();
    EXPECT_EQ(w->ContragentSearch->text(), QString());
    EXPECT_FALSE(w->SearchPanel->isVisible());
    EXPECT_EQ(shownRows(w->CLT_UNLOAD_Grid), 3);
    // Forces the unchecked state so that the click selects. All three rows must then be checked,
    // since none was exported in this test and none may still be hidden.
    w->UNLOAD_SelectAll->setChecked(false);
    w->UNLOAD_SelectAll->click();
    EXPECT_EQ(checkedRows(w->CLT_UNLOAD_Grid), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The client's reports of the ribbon through the report picker: each opens
// its picker, counts the orders and makes its workbook.
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/SelectClientUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Clock.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

// Each test gets its own SQLite database, a fixed clock and a desktop whose effects are recorded:
// opened files go to opener, messages to messages and reported errors to errors. A test opens a
// picker, presses its button and reads these recorders. TearDown() destroys the desktop while the
// context, the database and errors still exist; left to member order alone, errors would be
// destroyed before desk.
class ClientReportsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        // The rights are granted before the desktop is built, so ApplyRights() further down meets
        // the full set. accessFlag() gives a pointer to the named flag, and writing through it
        // changes the rights held in ctx.
        for (const char* right : {"ACCESS_REPORT_CALC", "ACCESS_REPORT_PIECE", "ACCESS_REPORT_EXPEN", "ACCESS_REPORT_DOCLIST",
                                  "ACCESS_DOC_ENVELOPE", "ACCESS_REPORT_DETAIL"})
            *ctx.rights().accessFlag(QString::fromUtf8(right)) = true;
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().WorkDir = data.path() + u'/';
        ctx.env().AppDataDir = data.path();
        // 20 March lies outside the 14–18 March period the tests pick, so an end date of 18 March
        // found after a run can't be today's date by chance.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        // This is an update, so firm 1 must already be in the new database; the orders below refer
        // to it through Фирма_ID.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', FirmFullName='ООО «Вектор»' where ID=1")).exec();
        client = insertClient(QStringLiteral("АО «Клиент»"));
        // The second client gets no orders. insertOrder() takes its client from the client member,
        // so that member must be filled before the first order goes in.
        insertClient(QStringLiteral("ООО «Другой»"));
        // Only this order is marked as paid by the client; the other two stay unpaid, which is
        // what sets the partial payment count apart.
        insertOrder(QDate(2023, 3, 14), 500000, true);
        insertOrder(QDate(2023, 3, 16), 250000, false);
        insertOrder(QDate(2023, 3, 18), 100000, false);
        desk = std::make_unique<TDesktopForm>(ctx);
        // Reports land in a list instead of a dialog, so an error raised while a button click is
        // handled still reaches the test, which expects the list to stay empty.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindDocumentsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override { desk.reset(); }

    int insertClient(const QString& name)
    {
        // One bind of :N fills both the short and the full name.
        Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, ИННКПП, ПочтАдрес, Активно) values (:N, :N, '7701', :P, :A)"));
        q.bind(QStringLiteral("N"), name)
            .bind(QStringLiteral("P"), QStringLiteral("170000, г. Тверь"))
            .bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true))
            .exec();
        return int(q.lastInsertId());
    }
    void insertOrder(const QDate& day, qint64 kopecks, bool paid)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, "
                                  "Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID) "
                                  "values (:C, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0)"));
        // Start and end are both 9:00, so the order of 18 March is counted only if the period
        // takes in its whole last day, not just midnight.
        q.bind(QStringLiteral("C"), client).bind(QStringLiteral("B"), QDateTime(day, QTime(9, 0))).exec();
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, ВалютаКлт, Валюта_ID, Нал, ОплатаКлиента) "
                                  "values (:ID, :S, 0, 1, 1, :N)"));
        // The payment row hangs on the order just written, so q must have run, and its id be read,
        // before p runs.
        p.bind(QStringLiteral("ID"), q.lastInsertId())
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("N"), d.dialect().GetBool(paid))
            .exec();
    }
    // Runs the command, picks the client and 14–18 March; the picker.
    TSelectClientForm* open(CommandId command, const QString& name)
    {
        // Null means that the command was refused, or that no picker goes by that name; callers
        // assert on it before touching the window.
        if (!desk->RunCommand(command))
            return nullptr;
        auto* w = qobject_cast<TSelectClientForm*>(desk->FindChildWindow(name));
        if (!w)
            return nullptr;
        w->ClientGrid->selectId(client);
        QCoreApplication::processEvents();
        w->BeginDate->setDate(QDate(2023, 3, 14));
        w->EndDate->setDate(QDate(2023, 3, 18));
        return w;
    }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    int client = 0;
    QStringList errors;
};

TEST_F(ClientReportsWindow, EachReportOpensItsPickerAndMakesItsWorkbook)
{
    // Captions and sheet names are kept apart because three reports differ in them: the
    // 42-character detail caption, for one, would exceed Excel's limit of 31 for a sheet name.
    // Partial payment expects 2 orders, the unpaid ones of 16 and 18 March. The order of rows
    // matters too: the message checks after the loop expect the register's question before the
    // envelope's font notice.
    const struct {
        CommandId command;
        const char* caption;
        const char* count;
        const char* sheet;
    } cases[] = {
        {cmd::CLT_CashReportBtn, "Расчет по клиенту", "3 заказа", "Расчет по клиенту"},
        {cmd::CLT_DetailInfoReportBtn, "Детализация оказания услуг — Отчет клиенту", "3 заказа", "Детализация оказания услуг"},
        {cmd::CLT_PiecePaymentBtn, "Частичная оплата от клиента", "2 заказа", "Частичная оплата от клиента"},
        {cmd::CLT_ExpenceReportBtn, "Отчет по расходам клиента", "3 заказа", "Расходы клиента"},
        {cmd::CLT_DocumentListReportBtn, "Реестр документов для клиента", "3 заказа", "Реестр документов для клиента"},
        {cmd::CLT_EnvelopeBtn, "Конверт клиенту", "3 заказа", "Конверт"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ++n;
        // Pickers stay open after a run, so the n-th one is looked up under its own number, from 1
        // to 6.
        TSelectClientForm* w = open(c.command, QStringLiteral("SelectClientForm%1").arg(n));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->OrderCountLabel->text(), QString::fromUtf8(c.count));
        // The envelope hides the period tab, yet open() still sets its dates, and the end date
        // check below holds for it as well.
        EXPECT_EQ(w->Pager->isTabVisible(w->Pager->indexOf(w->PeriodSheet)), c.command != cmd::CLT_EnvelopeBtn);
        // A tab page behind the current one isn't laid out, so each page is brought to the front
        // and settled before its texts are checked.
        for (QWidget* page : {w->FirmSheet, w->ClientSheet}) {
            w->Pager->setCurrentWidget(page);
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList());
        }
        const int before = int(opener->opened.size());
        // Assigning replaces whatever the previous report left unused, so each run starts with
        // exactly one "yes" ready.
        messages->answers = {true};
        w->OKBtn->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(errors, QStringList());
        // One click must open exactly one file. This is an assert because last() below needs a
        // non-empty list.
        ASSERT_EQ(int(opener->opened.size()), before + 1);
        office::Workbook wb = office::Workbook::open(opener->opened.last());
        EXPECT_EQ(wb.sheet(1).name(), QString::fromUtf8(c.sheet));
        EXPECT_EQ(ctx.env().CurEndDate.date(), QDate(2023, 3, 18));
        EXPECT_NE(desk->FindChildWindow(QStringLiteral("SelectClientForm%1").arg(n)), nullptr);  // stays open
    }
    // The register asked about the performer; the envelope said that the
    // index font is missing when the system lacks it; nothing else.
    const bool fontMissing = !QFontDatabase::families().contains(QStringLiteral("ZIPcode"), Qt::CaseInsensitive);
    // The list has gathered the messages of all six runs, so its size also proves that the other
    // reports showed none. The size is asserted before the entries are indexed.
    ASSERT_EQ(messages->shown.size(), fontMissing ? 2 : 1);
    EXPECT_EQ(messages->shown[0].kind, "question");
    if (fontMissing) {
        EXPECT_TRUE(messages->shown[1].html.contains("<b>ZIPcode</b>")) << messages->shown[1].html.toStdString();
    }
}

TEST_F(ClientReportsWindow, NoClientNoReportAndTheRightIsCheckedWhenRun)
{
    ASSERT_TRUE(desk->RunCommand(cmd::CLT_CashReportBtn));
    auto* w = qobject_cast<TSelectClientForm*>(desk->FindChildWindow(QStringLiteral("SelectClientForm1")));
    ASSERT_TRUE(w);
    // Clearing the current cell leaves the picker without a client.
    w->ClientGrid->Grid->setCurrentCell(-1, -1);
    // The handler is called directly because a click would hide its return value.
    EXPECT_FALSE(w->OKBtnClick(false));
    EXPECT_EQ(w->OrderCountLabel->text(), QString());
    w->ClientGrid->selectId(client);
    // The right is withdrawn with the picker already open, so only a check made at run time can
    // refuse this second call.
    ctx.rights().ACCESS_REPORT_CALC = false;
    EXPECT_FALSE(w->OKBtnClick(false));
    // One message after two refusals, and it is about rights: the missing client was refused
    // without a message.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.contains("Недостаточно прав"));
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(ClientReportsWindow, OnlyTheReportsThePickerRunsAreOffered)
{
    QAction* detail = desk->Command(cmd::CLT_DetailInfoReportBtn);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(TSelectClientForm::Caption(4).isEmpty());
    // The reconciliation act has no opener here.
    EXPECT_TRUE(TSelectClientForm::Caption(2).isEmpty());
    // A kind without a caption gives no window either; the caller gets null.
    EXPECT_EQ(TSelectClientForm::Open(desk->Host(), 2), nullptr);
}

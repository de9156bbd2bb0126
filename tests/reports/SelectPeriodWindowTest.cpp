// The period dialog from the ribbon: each built kind opens it captioned for
// the kind, the presets set the period, "Сформировать" shows the workbook,
// "По всем фирмам" is kept per kind, a report with nothing to show says so.
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "journal/windows/JournalCommands.h"
#include "platform/ini/IniFile.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "reports/PeriodReport.h"
#include "reports/windows/ReportsCommands.h"
#include "reports/windows/SelectPeriodUnit.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/OfficeTools.h"
#include "support/RecordingMessages.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

namespace {

// Records each job as "copies|title" instead of printing; the file path is not kept.
class PrintJobs : public office::Printer {
public:
    void print(const QString&, int copies, const QString& title) override { jobs << QStringLiteral("%1|%2").arg(copies).arg(title); }
    QStringList jobs;
};

}  // namespace

// Opens the period dialogs from a real desktop window over the seeded report data. Messages,
// opened workbooks and reported errors are collected, so a test can tell a refusal from a failure.
class SelectPeriodWindow : public test::PeriodReportsFixture {
protected:
    void SetUp() override
    {
        PeriodReportsFixture::SetUp();
        // The dialogs opened by the tests fall under different rights, so all five are granted
        // before ApplyRights() runs; a command without its right would be hidden and open() would
        // fail.
        for (const char* right : {"ACCESS_REPORT_PAYMENT", "ACCESS_REPORT_PIECE", "ACCESS_REPORT_WEEK", "ACCESS_REPORT_CONTROL", "ACCESS_REPORT_EXPEN"})
            *ctx.rights().accessFlag(QString::fromUtf8(right)) = true;
        ctx.env().WorkDir = data.path() + u'/';
        ctx.setMessages(messages);
        // The data comes before the firm list, which is read into the caches and offered by the
        // dialogs.
        scene();
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        // Errors raised while a button is handled end up here instead of reaching the test, so
        // tests that press a button compare this list with an empty one.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindReportsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        desk.reset();
        PeriodReportsFixture::TearDown();
    }
    // Remembers the windows present before the command and returns the one that is new. Several
    // dialogs may be open at once, so looking for the first of the right type could return an
    // older one. A new window of another type gives null.
    TSelectPeriodForm* open(CommandId command)
    {
        QAction* a = desk->Command(command);
        EXPECT_TRUE(a && a->isVisible());
        if (!a || !a->isVisible())
            return nullptr;
        const QList<TChildForm*> before = desk->ChildWindows();
        a->trigger();
        QCoreApplication::processEvents();
        for (TChildForm* w : desk->ChildWindows())
            if (!before.contains(w))
                return qobject_cast<TSelectPeriodForm*>(w);
        return nullptr;
    }
    void period(TSelectPeriodForm* w, const QDate& b, const QDate& e)
    {
        w->BeginDate->setDate(b);
        w->EndDate->setDate(e);
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(SelectPeriodWindow);

// The kinds the dialog builds are offered, each opens its dialog with its
// caption and pages; every kind has its report.
TEST_P(SelectPeriodWindow, TheBuiltKindsOpenTheirDialog)
{
    // Each ribbon command with the kind number its dialog must carry. The dialogs are not closed
    // between the rounds.
    const std::pair<CommandId, int> built[] = {{cmd::CLT_PeriodPaymentReportBtn, 1}, {cmd::WRK_PeriodPaymentReportBtn, 2},
                                              {cmd::DSP_PeriodPaymentReportBtn, 3},  {cmd::ALLCLT_PiecePaymentBtn, 4},
                                              {cmd::ALLWRK_PiecePaymentBtn, 5},      {cmd::WeekProfitExpenseReportBtn, 6},
                                              {cmd::DocumentDeliveryReportBtn, 7},   {cmd::ALLDSP_PiecePaymentBtn, 10}};
    for (const auto& [command, kind] : built) {
        SCOPED_TRACE(kind);
        TSelectPeriodForm* w = open(command);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->DocType, kind);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(report::FindPeriodKind(kind)->caption));
        EXPECT_EQ(w->Firm->currentText(), "ООО «Вектор»");
        EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->PeriodSheet)));
        // These kinds need only a firm and a period; the transport page is for the vehicle
        // summary, tested at the end.
        EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->ParamSheet)));
        EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->TransportPage)));
        // Text is measured on the visible page only, so each page is brought to the front and then
        // laid out at both font sizes.
        for (QWidget* page : {w->FirmSheet, w->PeriodSheet}) {
            w->Pager->setCurrentWidget(page);
            for (const int points : {9, 12}) {
                const test::AppFontSize font(points);
                test::ShowLaidOut(w);
                EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
            }
        }
    }
    // Covers the kinds that have no entry in the table above as well.
    for (int kind = 1; kind <= 16; ++kind)
        EXPECT_TRUE(report::PeriodKindBuilt(kind)) << kind;
}

// The presets of the period menu as a table of code × the year shown ×
// today → first and last day; other codes change nothing.
TEST_P(SelectPeriodWindow, PeriodPresets)
{
    TSelectPeriodForm* w = open(cmd::CLT_PeriodPaymentReportBtn);
    ASSERT_TRUE(w);
    // The year of a month or quarter comes from the date shown, not from the clock: code 4 with
    // 2022 shown and a today in 2023 gives April 2022. Code 2 appears twice to cover 29 February
    // 2024 and 28 February 2023. Codes 31 to 34 are quarters, so 32 is 1 April to 30 June. Code 41
    // runs from 1 January of the shown year to today, which may span years, as from 2021 to March
    // 2023.
    const struct {
        int code;
        QDate shown, today, first, last;
    } cases[] = {
        {1, {2023, 6, 5}, {2023, 3, 20}, {2023, 1, 1}, {2023, 1, 31}},
        {2, {2024, 6, 5}, {2024, 7, 1}, {2024, 2, 1}, {2024, 2, 29}},
        {2, {2023, 6, 5}, {2023, 7, 1}, {2023, 2, 1}, {2023, 2, 28}},
        {4, {2022, 1, 1}, {2023, 3, 20}, {2022, 4, 1}, {2022, 4, 30}},
        {12, {2023, 1, 9}, {2023, 3, 20}, {2023, 12, 1}, {2023, 12, 31}},
        {31, {2023, 8, 1}, {2023, 3, 20}, {2023, 1, 1}, {2023, 3, 31}},
        {32, {2023, 8, 1}, {2023, 3, 20}, {2023, 4, 1}, {2023, 6, 30}},
        {33, {2023, 8, 1}, {2023, 3, 20}, {2023, 7, 1}, {2023, 9, 30}},
        {34, {2023, 8, 1}, {2023, 3, 20}, {2023, 10, 1}, {2023, 12, 31}},
        {41, {2021, 5, 5}, {2023, 3, 20}, {2021, 1, 1}, {2023, 3, 20}},
        {41, {2023, 5, 5}, {2023, 3, 20}, {2023, 1, 1}, {2023, 3, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A fixed clock makes "today" repeatable; the late hour must not push the end date to the
        // next day.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(c.today, QTime(23, 30))));
        // Resets both dates in each round, since the presets read the year from what the dialog
        // shows at that moment.
        period(w, c.shown, c.shown);
        w->SetPeriod(c.code);
        EXPECT_EQ(w->BeginDate->date(), c.first);
        EXPECT_EQ(w->EndDate->date(), c.last);
    }
    // Values just outside the month, quarter and year codes, where a wrong range check would show
    // first.
    for (const int other : {0, 13, 30, 35, 40, 42, 255}) {
        period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
        w->SetPeriod(other);
        EXPECT_EQ(w->BeginDate->date(), QDate(2023, 3, 14)) << other;
        EXPECT_EQ(w->EndDate->date(), QDate(2023, 3, 17)) << other;
    }
    // The menu of the link carries the same codes.
    QStringList items;
    for (QAction* a : w->SelectPeriodMenu->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_TRUE(items.contains("Март"));
    EXPECT_TRUE(items.contains("С начала года"));
}

// "Сформировать": the workbook shown, its totals those of the statement,
// the period kept for the next dialog, the audit line; "По всем фирмам"
// stored for the kind and restored when it opens again.
TEST_P(SelectPeriodWindow, BuildsShowsAndKeepsTheFirmChoice)
{
    TSelectPeriodForm* w = open(cmd::ALLCLT_PiecePaymentBtn);
    ASSERT_TRUE(w);
    period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
    // A click, not setChecked(), so that a handler tied to the user's click runs too; the firm
    // list must then be disabled.
    w->AllFirms->click();
    EXPECT_FALSE(w->Firm->isEnabled());
    w->OKBtn->click();
    QCoreApplication::processEvents();
    // Compared before the opener, so a failed build prints its error text instead of just a wrong
    // count.
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).startsWith("По всем фирмам\n"));
    // Repeats the report's selection in plain SQL: orders of the period not paid by the client,
    // where a null flag counts as unpaid. There is no firm condition because all firms are ticked.
    const int rows = count("select count(*) from Заказы z, Оплата o, Клиенты c where o.Заказ_ID=z.ID and c.ID=z.Клиент_ID "
                           "and (o.ОплатаКлиента=0 or o.ОплатаКлиента is null) and DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
    db::Query due(db(), "select sum(o.СуммаКлиенту) as S from Заказы z, Оплата o, Клиенты c where o.Заказ_ID=z.ID and c.ID=z.Клиент_ID "
                        "and (o.ОплатаКлиента=0 or o.ОплатаКлиента is null) and DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
    due.open();
    // The total's row depends on the number of orders: with 4 of them it would be 3 + 4 + 1 = row
    // 8.
    EXPECT_DOUBLE_EQ(num(s, {3 + rows + 1, 4}), due.money("S").toDouble());
    EXPECT_EQ(logActions().last(), "Отчет по частичной оплате от клиентов");
    EXPECT_EQ(ctx.env().CurBeginDate.date(), QDate(2023, 3, 14));
    // The section name ends in the kind number, here 4, which keeps the choice separate for each
    // kind. The default is false, so a value that was never stored fails the check.
    EXPECT_EQ(IniFile(QDir(data.path()).filePath("properties.ini")).readBool("SelectPeriodReport_4", "AllFirms", false), true);
    w->CancelBtn->click();
    QCoreApplication::processEvents();

    TSelectPeriodForm* again = open(cmd::ALLCLT_PiecePaymentBtn);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->AllFirms->isChecked());
    EXPECT_FALSE(again->Firm->isEnabled());
    // The period is shared through the environment and not tied to a kind, unlike the tick for all
    // firms.
    EXPECT_EQ(again->BeginDate->date(), QDate(2023, 3, 14));
    // Kind 5 reads its own section, where nothing was stored, so its box stays clear.
    TSelectPeriodForm* other = open(cmd::ALLWRK_PiecePaymentBtn);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->AllFirms->isChecked());
}

// The weekly journal: the count of the period's orders under the buttons;
// a period without orders is told and nothing is kept or logged.
TEST_P(SelectPeriodWindow, WeekJournalCountsAndRefusesAnEmptyPeriod)
{
    TSelectPeriodForm* w = open(cmd::WeekProfitExpenseReportBtn);
    ASSERT_TRUE(w);
    period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
    const int n = count("select count(*) from Заказы where Клиент_ID>0 and Фирма_ID=1 and DATE(НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
    // The wording holds only for counts that take the form "заказов"; three would read "3 заказа",
    // as in the test of chosen orders. A change to the number of orders in the scene can therefore
    // break this line.
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("%1 заказов").arg(n));
    // Taken before the refused attempt, so that the later comparison shows it added no audit line.
    const int logged = int(logActions().size());
    period(w, QDate(2023, 5, 1), QDate(2023, 5, 2));
    EXPECT_EQ(w->OrderCountLabel->text(), "");
    // Ticked so that there is a choice that could be stored; the check of the settings file below
    // then proves that a refused report does not save it.
    w->AllFirms->click();
    EXPECT_FALSE(w->OKBtnClick(false));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, "<b>Нет заказов</b>, согласно заданным условиям формирования отчета.");
    EXPECT_EQ(int(logActions().size()), logged);
    EXPECT_FALSE(IniFile(QDir(data.path()).filePath("properties.ini")).readBool("SelectPeriodReport_6", "AllFirms", false));
    EXPECT_TRUE(opener->opened.isEmpty());
}

// Without the right the report is refused where it runs.
TEST_P(SelectPeriodWindow, TheRightIsCheckedWhenRun)
{
    TSelectPeriodForm* w = open(cmd::CLT_PeriodPaymentReportBtn);
    ASSERT_TRUE(w);
    *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_PAYMENT")) = false;
    EXPECT_FALSE(w->OKBtnClick(false));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.contains("Недостаточно прав"));
    EXPECT_TRUE(opener->opened.isEmpty());
}

// "Сразу печатать" goes to the printer queue, nothing is shown.
TEST_P(SelectPeriodWindow, PrintOutGoesToThePrinter)
{
    // The print path converts the workbook with external programs, so it needs them installed, and
    // one run on the file database is enough.
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    auto printer = std::make_shared<PrintJobs>();
    ctx.setPrinter(printer);
    TSelectPeriodForm* w = open(cmd::DSP_PeriodPaymentReportBtn);
    ASSERT_TRUE(w);
    period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
    w->PrintOutBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(printer->jobs, QStringList{"1|Оплата за период по диспетчерам"});
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(logActions().last(), "Формирование оплаты за период по диспетчерам");
}

// "Контроль движения документов" over two or more orders chosen in the
// journal: no period page, their number under the buttons; with fewer the
// period is used.
TEST_P(SelectPeriodWindow, DocumentMovementOfChosenOrders)
{
    // Opened directly, because the ribbon command passes no order IDs. Three IDs are enough to
    // replace the period as the selection.
    TSelectPeriodForm* w = TSelectPeriodForm::Open(desk->Host(), 7, nullptr, {o1, o3, o8});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->AddCond, (QList<int>{o1, o3, o8}));
    EXPECT_FALSE(w->Pager->isTabVisible(w->Pager->indexOf(w->PeriodSheet)));
    // Also covers the plural form used after 3, which differs from the one in the weekly journal
    // test.
    EXPECT_EQ(w->OrderCountLabel->text(), "3 заказа");
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(logActions().last(), "Контроль движения документов");

    // A single order does not count as a selection: the list is dropped and the period page is
    // shown again.
    TSelectPeriodForm* one = TSelectPeriodForm::Open(desk->Host(), 7, nullptr, {o1});
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->AddCond.isEmpty());
    EXPECT_TRUE(one->Pager->isTabVisible(one->Pager->indexOf(one->PeriodSheet)));
}

// "Сводка по транспорту": the active vehicles to tick, found by any part of
// their text; none ticked is told; "Отметить всех" ticks the hidden rows too.
TEST_P(SelectPeriodWindow, TransportSummaryOfTheTickedVehicles)
{
    // Inserted before the dialog opens, as its grid is checked right after that. Of the three
    // vehicles the last is inactive, so two rows are expected.
    insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС")},
                                    {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("Валдай")}, {QStringLiteral("Номер"), QStringLiteral("В777ОР")},
                                    {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("Списан")}, {QStringLiteral("Номер"), QStringLiteral("С000СС")},
                                    {QStringLiteral("Активно"), no()}});
    TSelectPeriodForm* w = open(cmd::FinanceTransportReportBtn);
    ASSERT_TRUE(w);
    // Only the first 20 characters are compared, which is exactly the length of this name;
    // whatever follows them is not tested.
    EXPECT_EQ(w->objectName().left(20), "FinanceTransportForm");
    EXPECT_TRUE(w->Pager->isTabVisible(w->Pager->indexOf(w->TransportPage)));
    ASSERT_EQ(w->Grid->rowCount(), 2);
    // The rows are sorted by their text, since Валдай was inserted after ГАЗель and still comes
    // first. Column 2 holds the text and column 1 the tick.
    EXPECT_EQ(w->Grid->item(0, 2)->text(), "Валдай [В777ОР]");
    period(w, QDate(2023, 3, 14), QDate(2023, 3, 17));
    // The period is valid here, so the refusal can only concern the vehicles, none of which is
    // ticked yet.
    EXPECT_FALSE(w->OKBtnClick(false));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.contains("Не указаны транспортные средства"));
    // The lower-case fragment matches the number inside "ГАЗель [А123ВС]", not the start of the
    // text, and hides row 0.
    w->TransportSearch->setText(QStringLiteral("а123"));
    EXPECT_TRUE(w->Grid->isRowHidden(0));
    EXPECT_FALSE(w->Grid->isRowHidden(1));
    w->SelectAll->click();
    // Row 0 is hidden by the search at this point and must be ticked all the same.
    EXPECT_EQ(w->Grid->item(0, 1)->checkState(), Qt::Checked);
    w->TransportSearch->clear();
    EXPECT_FALSE(w->Grid->isRowHidden(0));
    w->Pager->setCurrentWidget(w->TransportPage);
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::ShowLaidOut(w);
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    // The vehicle that was hidden when everything was ticked comes first in the report, so hidden
    // ticks count when it is built.
    EXPECT_EQ(wb.sheet(1).text({4, 1}), "Валдай [В777ОР]");
    EXPECT_EQ(logActions().last(), "Сводка по транспорту");
}

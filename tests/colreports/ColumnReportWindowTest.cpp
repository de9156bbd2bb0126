// The column-set windows driven through their controls: opened from the
// ribbon over the journal's choice (or told that none is chosen), the list
// of columns with the user's last run, sets saved, chosen and deleted, the
// report built and the window closed, the text fit at 9 and 12 pt.
#include "ColumnReportFixture.h"

#include "colreports/ColumnReport.h"
#include "colreports/windows/ColumnReportCommands.h"
#include "colreports/windows/ColumnReportUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/office/Spreadsheet.h"
#include "shell/CommandIds.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/RightsKeys.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingMessages.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv;

class ColumnReportWindow : public test::ColumnReportFixture {
protected:
    void SetUp() override
    {
        ColumnReportFixture::SetUp();
        for (const char* right : {"ACCESS_REPORT_COMMON", "ACCESS_REPORT_FINANCE"})
            *ctx.rights().accessFlag(QString::fromUtf8(right)) = true;
        ctx.setMessages(messages);
        wholeScene();
        desk = std::make_unique<TDesktopForm>(ctx);
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindColumnReportCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        desk.reset();
        ColumnReportFixture::TearDown();
    }
    TColumnReportForm* open(int kind)
    {
        TColumnReportForm* w = OpenColumnReport(desk->Host(), kind, {o1, o2, o3});
        QCoreApplication::processEvents();
        return w;
    }
    static QTreeWidgetItem* row(TColumnReportForm* w, int i) { return w->Grid->topLevelItem(i); }
    static QStringList titles(TColumnReportForm* w)
    {
        QStringList out;
        for (int i = 0; i < w->Grid->topLevelItemCount(); ++i)
            out << row(w, i)->text(0);
        return out;
    }
    void saveAs(TColumnReportForm* w, const QString& name)
    {
        test::ModalAnswerer answer([name](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
                box->InputText->setText(name);
                box->OKBtn->click();
            } else {
                d->reject();
            }
        });
        w->SaveAsBtn->click();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(ColumnReportWindow);

// The ribbon commands are there; with no journal choice they say so and
// open nothing.
TEST_P(ColumnReportWindow, CommandsNeedChosenOrders)
{
    for (CommandId c : {cmd::CommonSelectionReportBtn, cmd::FinancialSelectionReportBtn}) {
        ASSERT_TRUE(desk->HasHandler(c));
        const int before = int(desk->ChildWindows().size());
        desk->Command(c)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(int(desk->ChildWindows().size()), before);
        EXPECT_EQ(messages->last(), "Не выбраны заказы.");
    }
}

// Both windows: captions, every code in order, all ticked, the count of
// orders, the text fit at 9 and 12 pt.
TEST_P(ColumnReportWindow, OpensWithEveryColumnAndFits)
{
    for (int kind : {colreport::SummarySet, colreport::FinancialSet}) {
        TColumnReportForm* w = open(kind);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(colreport::ReportKindOf(kind).caption));
        EXPECT_EQ(w->Grid->topLevelItemCount(), colreport::ReportKindOf(kind).columns);
        EXPECT_EQ(w->CurrentSet(), colreport::DefaultColumnSet(colreport::ReportKindOf(kind).columns));
        EXPECT_EQ(w->OrderCountLabel->text(), "Количество заказов:  3");
        EXPECT_EQ(w->ReportList->itemText(0), "(По умолчанию)");
        EXPECT_EQ(w->ReportList->currentIndex(), -1);
        EXPECT_TRUE(row(w, 0)->font(0).bold());
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
        }
        w->CancelBtn->click();
        QCoreApplication::processEvents();
    }
}

// Ticking: a double click on a title toggles it and its bold; "Включить
// все" off leaves nothing to build, which is said and keeps the window.
TEST_P(ColumnReportWindow, NothingTickedIsRefused)
{
    TColumnReportForm* w = open(colreport::SummarySet);
    ASSERT_TRUE(w);
    Q_EMIT w->Grid->itemDoubleClicked(row(w, 2), 0);
    EXPECT_EQ(row(w, 2)->checkState(1), Qt::Unchecked);
    EXPECT_FALSE(row(w, 2)->font(0).bold());
    w->SelectAll->click();
    EXPECT_EQ(w->CurrentSet().shownCount(), 0);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->last(), "Набор данных не включает <b>ни одного столбца</b>.");
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(desk->ChildWindows().contains(w));
}

// Saving the list under a name (public on "Да"), a second name refused when
// taken, choosing the default and the saved set, deleting it.
TEST_P(ColumnReportWindow, SetsAreSavedChosenAndDeleted)
{
    TColumnReportForm* w = open(colreport::FinancialSet);
    ASSERT_TRUE(w);
    QTreeWidgetItem* moved = w->Grid->takeTopLevelItem(5);
    w->Grid->insertTopLevelItem(0, moved);
    row(w, 1)->setCheckState(1, Qt::Unchecked);
    const colreport::ColumnSet mine = w->CurrentSet();
    messages->answers = {true};
    saveAs(w, "Для бухгалтерии");
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(w->ReportList->count(), 2);
    EXPECT_EQ(w->ReportList->itemText(1), "Для бухгалтерии");
    EXPECT_TRUE(logActions().contains("Создание шаблона сводного отчета Для бухгалтерии"));
    EXPECT_EQ(cell("Отчеты", "User_ID", colreport::ColumnSets(db(), 2, 1).Find("Для бухгалтерии")).toInt(), -1);
    saveAs(w, "Для бухгалтерии");
    EXPECT_EQ(messages->last(), "Шаблон с данным названием <b>уже существует</b> в системе.");

    w->ReportList->setCurrentIndex(0);
    EXPECT_EQ(w->CurrentSet(), colreport::DefaultColumnSet(40));
    w->ReportList->setCurrentIndex(1);
    EXPECT_EQ(w->CurrentSet(), mine);
    EXPECT_EQ(titles(w).first(), "Расчет Клт");

    messages->answers = {true};
    w->DeleteBtn->click();
    EXPECT_EQ(w->ReportList->count(), 1);
    EXPECT_EQ(colreport::ColumnSets(db(), 2, 1).List(), QStringList());
    EXPECT_TRUE(logActions().contains("Удаление шаблона сводного отчета Для бухгалтерии"));
}

// "Сформировать" shows the workbook with the list's columns, closes the
// window, and the next window starts with the same list.
TEST_P(ColumnReportWindow, BuildShowsTheReportAndRemembersTheColumns)
{
    TColumnReportForm* w = open(colreport::SummarySet);
    ASSERT_TRUE(w);
    w->SelectAll->click();
    for (int code : {41, 6}) {
        for (int i = 0; i < w->Grid->topLevelItemCount(); ++i)
            if (row(w, i)->data(0, Qt::UserRole + 1).toInt() == code) {
                QTreeWidgetItem* item = w->Grid->takeTopLevelItem(i);
                w->Grid->insertTopLevelItem(0, item);
                item->setCheckState(1, Qt::Checked);
                break;
            }
    }
    const colreport::ColumnSet set = w->CurrentSet();
    QPointer<TColumnReportForm> window(w);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    EXPECT_EQ(wb.sheet(1).text({2, 1}), "Клиент");
    EXPECT_EQ(wb.sheet(1).text({2, 2}), "Прибыль");
    EXPECT_EQ(wb.sheet(1).text({2, 3}), QString());
    EXPECT_EQ(wb.sheet(1).text({3, 1}), "ООО «Альфа»");
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    TColumnReportForm* next = open(colreport::SummarySet);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->CurrentSet(), set);
}

// "Отмена" while the report is built stops it: nothing is shown, the last
// run is not stored, the window stays open and can be used again.
TEST_P(ColumnReportWindow, CancelStopsTheRun)
{
    TColumnReportForm* w = open(colreport::SummarySet);
    ASSERT_TRUE(w);
    QTimer::singleShot(0, w, [w] {
        EXPECT_TRUE(w->Progress->isVisible());
        EXPECT_FALSE(w->ReportBtn->isEnabled());
        w->CancelBtn->click();
    });
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(desk->ChildWindows().contains(w));
    EXPECT_TRUE(w->ReportBtn->isEnabled());
    EXPECT_FALSE(w->Progress->isVisible());
    colreport::ColumnSet last = colreport::DefaultColumnSet(54);
    EXPECT_FALSE(colreport::ColumnSets(db(), 1, ctx.session().UserID).LoadLast(last));
}

// From the ribbon over the journal: the rows chosen there, in their order,
// become the window's orders.
TEST_P(ColumnReportWindow, RibbonOpensTheWindowOverTheJournalChoice)
{
    BindJournalCommands(*desk);
    TOrdersListForm* journal = OpenOrdersJournal(*desk);
    ASSERT_TRUE(journal);
    QCoreApplication::processEvents();
    // The journal lists the fixture's orders of firm 1.
    journal->Journal().FilterType = SearchResult;
    journal->Journal().FilterData = SqlCondition::in("Заказы.ID", "ID", {o1, o2, o3, o6});
    journal->LoadData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    journal->Grid->selectAll();
    const QList<qint64> chosen = journal->Grid->SelectedIDs();
    ASSERT_FALSE(chosen.isEmpty());
    for (CommandId c : {cmd::CommonSelectionReportBtn, cmd::FinancialSelectionReportBtn}) {
        const QList<TChildForm*> before = desk->ChildWindows();
        desk->Command(c)->trigger();
        QCoreApplication::processEvents();
        TColumnReportForm* w = nullptr;
        for (TChildForm* f : desk->ChildWindows())
            if (!before.contains(f))
                w = qobject_cast<TColumnReportForm*>(f);
        ASSERT_TRUE(w);
        QList<qint64> got;
        for (int id : w->OrderList)
            got << id;
        EXPECT_EQ(got, chosen);
        EXPECT_EQ(w->Kind(), c == cmd::CommonSelectionReportBtn ? 1 : 2);
        EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("Количество заказов:  %1").arg(chosen.size()));
    }
}

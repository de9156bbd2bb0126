// The report constructor driven through its controls: opened from the
// ribbon over the journal's choice, definitions created through the editor
// and its column picker, edited, found, deleted, the report built from the
// list and the window closed; the text fit at 9 and 12 pt.
#include "colreports/ColumnReportFixture.h"

#include "colreports/ReportDefinitions.h"
#include "constructor/windows/ReportConstructorUnit.h"
#include "constructor/windows/ReportEditUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/office/Spreadsheet.h"
#include "shell/CommandIds.h"
#include "shell/Rights.h"
#include "shell/UserSettings.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv;

// Runs the constructor, its editor and its column picker as real widgets on a shown desktop, over
// a database scene that is rebuilt for each test. Tests click buttons or send keys, let queued
// events run, then compare the widgets, the stored definitions and the recorded messages with what
// is expected. The windows are found again through the desktop's list of child windows. Column
// codes are the common thread: the picker adds them to the editor, the editor saves them with the
// definition, and the report lays out its columns in their order.
class ConstructorWindow : public test::ColumnReportFixture {
protected:
    // The order matters: the base fixture prepares ctx, then the right and the message recorder
    // are set, and only then is the desktop built on it. The command is bound before
    // HideUnavailableCommands and ApplyRights, so it has its handler and its right when they run.
    void SetUp() override
    {
        ColumnReportFixture::SetUp();
        *ctx.rights().accessFlag(QStringLiteral("ACCESS_REPORT_CONSTRUCTOR")) = true;
        ctx.setMessages(messages);
        wholeScene();
        desk = std::make_unique<TDesktopForm>(ctx);
        // Reported errors are collected as text, so a test can prove a run was clean by comparing
        // the list with an empty one.
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindReportConstructorCommand(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    // The desktop was built on ctx, so it is destroyed before the base fixture takes its own state
    // down.
    void TearDown() override
    {
        desk.reset();
        ColumnReportFixture::TearDown();
    }
    // Passes three orders straight to the constructor, skipping ribbon and journal. Tests that
    // need definitions in the list store them before this call.
    TReportConstructorForm* open()
    {
        TReportConstructorForm* w = OpenReportConstructor(desk->Host(), {o1, o2, o3});
        QCoreApplication::processEvents();
        return w;
    }
    // Keeps overwriting the result while walking the child windows, so the last one of type T
    // wins; null when there is none. With two editors listed, the later entry is returned.
    template <class T>
    T* newest()
    {
        T* found = nullptr;
        for (TChildForm* f : desk->ChildWindows())
            if (auto* t = qobject_cast<T*>(f))
                found = t;
        return found;
    }
    // Column 1 holds the definition's name; the result keeps the order of the rows, so it also
    // checks sorting.
    static QStringList names(TReportConstructorForm* w)
    {
        QStringList out;
        for (int i = 0; i < w->Grid->rowCount(); ++i)
            out << w->Grid->item(i, 1)->text();
        return out;
    }
    // Save fills in the id of the definition passed to it, which is why d is a named variable and
    // its id is read only afterwards.
    int store(const QString& name, const QList<int>& codes)
    {
        colreport::ConstructorDefinition d;
        d.name = name;
        d.codes = codes;
        colreport::ConstructorDefinitions(db(), 1).Save(d);
        return d.id;
    }
    // Picks the row with the text on the page, with the option of that base.
    static void pick(TAddFieldForm* p, const QString& page, const QString& row, int base = 0)
    {
        for (int i = 0; i < p->Pages->count(); ++i)
            if (p->Pages->tabText(i) == page)
                p->Pages->setCurrentIndex(i);
        QTreeWidget* list = p->List(page);
        ASSERT_TRUE(list);
        if (base)
            p->Options(page)->button(base)->click();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == row)
                list->setCurrentItem(list->topLevelItem(i));
        ASSERT_EQ(list->currentItem()->text(0), row);
    }

    // Shared with ctx: it records the messages shown and hands out the replies queued in answers,
    // so no dialog waits for a user.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
};
KV_INSTANTIATE_DB_TEST(ConstructorWindow);

// No journal is open, so there is no choice to work on. The command still has its handler, but
// answers with a message and adds no child window.
TEST_P(ConstructorWindow, CommandNeedsChosenOrders)
{
    ASSERT_TRUE(desk->HasHandler(cmd::ReportConstructorBtn));
    const int before = int(desk->ChildWindows().size());
    desk->Command(cmd::ReportConstructorBtn)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(desk->ChildWindows().size()), before);
    EXPECT_EQ(messages->last(), "Не выбраны заказы.");
}

TEST_P(ConstructorWindow, RibbonOpensTheWindowOverTheJournalChoice)
{
    // Stored in reverse alphabetical order, so the expected list "А отчет", "Б отчет" shows that
    // the window sorts by name.
    store("Б отчет", {1});
    store("А отчет", {1});
    BindJournalCommands(*desk);
    TOrdersListForm* journal = OpenOrdersJournal(*desk);
    ASSERT_TRUE(journal);
    QCoreApplication::processEvents();
    // The filter takes effect only with LoadData; it limits the journal to the three scene orders
    // before selectAll.
    journal->Journal().FilterType = SearchResult;
    journal->Journal().FilterData = SqlCondition::in("Заказы.ID", "ID", {o1, o2, o3});
    journal->LoadData();
    QCoreApplication::processEvents();
    journal->Grid->selectAll();
    const QList<qint64> chosen = journal->Grid->SelectedIDs();
    ASSERT_FALSE(chosen.isEmpty());
    desk->Command(cmd::ReportConstructorBtn)->trigger();
    QCoreApplication::processEvents();
    TReportConstructorForm* w = newest<TReportConstructorForm>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Конструктор отчетов");
    EXPECT_EQ(w->OrderList.size(), chosen.size());
    EXPECT_EQ(w->OrderCountLabel->text(), QStringLiteral("Количество заказов:  %1").arg(chosen.size()));
    EXPECT_EQ(names(w), QStringList({"А отчет", "Б отчет"}));
    for (const int points : {9, 12}) {
        // The font object lives for one pass of the loop, so the layout and the check must both
        // happen inside it.
        const test::AppFontSize font(points);
        test::ShowLaidOut(w);
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }
}

// Create through the editor and two pickers' worth of columns, then edit
// (reorder, remove), then run, then the window closes.
TEST_P(ConstructorWindow, CreateEditAndRun)
{
    TReportConstructorForm* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Grid->rowCount(), 0);
    EXPECT_EQ(w->OrderCountLabel->text(), "Количество заказов:  3");
    w->NewBtn->click();
    QCoreApplication::processEvents();
    TReportEditForm* e = newest<TReportEditForm>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), "Новый шаблон отчета");
    EXPECT_EQ(e->OKBtn->text(), "Создать");
    EXPECT_EQ(e->FirstRow->text(), "1");
    // No name: refused.
    e->OKBtn->click();
    EXPECT_EQ(messages->last(), "Не заполнено <b>наименование отчета</b>.");
    e->ReportName->setText("Сводка");
    // Typed key by key, because setText would pass by a validator or a key handler. Of the five
    // characters the apostrophe and the slash are dropped, leaving "abc".
    QTest::keyClicks(e->Blank, "a'b/c");
    EXPECT_EQ(e->Blank->text(), "abc");
    e->Blank->clear();

    e->NewBtn->click();
    QCoreApplication::processEvents();
    TAddFieldForm* p = newest<TAddFieldForm>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), "Добавить поле");
    pick(p, "Заказ", "Клиент");
    // "More" adds the picked column and keeps the picker open for the next one; OK below adds the
    // fourth column and closes it. That gives four codes from three clicks on "More".
    p->MoreBtn->click();
    pick(p, "Оплата", "Сумма");
    p->MoreBtn->click();
    pick(p, "Контрагент", "ИНН/КПП", 100);
    p->MoreBtn->click();
    const int expense = insert("Расходы", {{"Расход", "Погрузка"}, {"Тип", 1}, {"Активно", yes()}});
    Q_UNUSED(expense);
    pick(p, "Прочее", "№ п/п");
    QPointer<TAddFieldForm> picker(p);
    p->OKBtn->click();
    QCoreApplication::processEvents();
    // Closing the picker only schedules its deletion, and processEvents does not deliver that
    // here. The deferred deletions are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
    // The codes follow the order of picking. Option 100 on the counterparty page gives 401 and
    // adds "Исп" to the title.
    EXPECT_EQ(e->Codes(), QList<int>({5, 38, 401, 229}));
    EXPECT_EQ(e->Grid->topLevelItem(2)->text(0), "ИНН/КПП Исп");
    EXPECT_EQ(e->Grid->topLevelItem(2)->text(1), "Данные исполнителя");
    // Remove the ticked.
    e->Grid->topLevelItem(3)->setCheckState(2, Qt::Checked);
    e->DeleteBtn->click();
    EXPECT_EQ(e->Codes(), QList<int>({5, 38, 401}));
    e->ShowSign->setChecked(false);
    e->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(names(w), QStringList({"Сводка"}));
    const int id = w->CurrentID();
    ASSERT_NE(id, 0);
    // Read through a new object from the database, so the check does not depend on what the
    // windows hold.
    auto stored = colreport::ConstructorDefinitions(db(), 1).Load(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->codes, QList<int>({5, 38, 401}));
    EXPECT_FALSE(stored->showSign);

    // Edit: the stored values come back; a column is moved to the front.
    w->EditBtn->click();
    QCoreApplication::processEvents();
    TReportEditForm* edit = newest<TReportEditForm>();
    // Comparing with e makes sure that the Edit button opened a second editor and the first was
    // not simply found again.
    ASSERT_TRUE(edit && edit != e);
    EXPECT_EQ(edit->windowTitle(), "Редактирование шаблона отчета");
    EXPECT_EQ(edit->OKBtn->text(), "Сохранить");
    EXPECT_EQ(edit->ReportName->text(), "Сводка");
    EXPECT_FALSE(edit->ShowSign->isChecked());
    EXPECT_EQ(edit->Codes(), QList<int>({5, 38, 401}));
    // Row 1 is taken out before the insertion, so {5, 38, 401} becomes {38, 5, 401}. Saving reads
    // the codes in the order of the rows.
    edit->Grid->insertTopLevelItem(0, edit->Grid->takeTopLevelItem(1));
    edit->FirstRow->setText("3");
    edit->OKBtn->click();
    QCoreApplication::processEvents();
    stored = colreport::ConstructorDefinitions(db(), 1).Load(id);
    EXPECT_EQ(stored->codes, QList<int>({38, 5, 401}));
    EXPECT_EQ(stored->firstRow, 3);

    // The run: the workbook shown, the window closed.
    QPointer<TReportConstructorForm> window(w);
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    // Row 3 the heading (several clients: the name alone), 4 the titles.
    EXPECT_EQ(wb.sheet(1).text({3, 1}), "Сводка");
    // Cells are addressed as row, column. Code 38 now comes first and 5 second, so "Сумма" heads
    // column 1 and "Клиент" column 2; with first row 3 the data begins in row 5.
    EXPECT_EQ(wb.sheet(1).text({4, 1}), "Сумма");
    EXPECT_EQ(wb.sheet(1).text({4, 2}), "Клиент");
    EXPECT_EQ(wb.sheet(1).text({5, 2}), "ООО «Альфа»");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// "Отмена" while the report is built stops it: the list and its buttons wait
// and the window does not close meanwhile; nothing is shown, and the window
// stays open, usable again.
TEST_P(ConstructorWindow, CancelStopsTheRun)
{
    store(QStringLiteral("Сводка"), {5, 38});
    TReportConstructorForm* w = open();
    ASSERT_TRUE(w);
    ASSERT_NE(w->CurrentID(), 0);
    // Queued before the click, so it fires when the run lets events through, that is, inside
    // ReportBtn->click(). If the run handled no events, it would fire only afterwards and the
    // progress checks would fail.
    QTimer::singleShot(0, w, [w] {
        EXPECT_TRUE(w->Progress->isVisible());
        EXPECT_TRUE(w->ProgressLabel->isVisible());
        for (QWidget* busy : std::initializer_list<QWidget*>{w->Grid, w->ClientSearch, w->NewBtn, w->EditBtn, w->DeleteBtn, w->ReportBtn})
            EXPECT_FALSE(busy->isEnabled());
        // A plain close is refused during the run; the Close button pressed next cancels the run
        // instead.
        w->CloseWindow();
        EXPECT_TRUE(w->isVisible());
        w->CloseBtn->click();
    });
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(desk->ChildWindows().contains(w));
    EXPECT_TRUE(w->ReportBtn->isEnabled());
    EXPECT_TRUE(w->Grid->isEnabled());
    EXPECT_FALSE(w->Progress->isVisible());
    EXPECT_FALSE(w->ProgressLabel->isVisible());
}

TEST_P(ConstructorWindow, NameTakenIsRefused)
{
    store("Сводка", {1});
    TReportConstructorForm* w = open();
    w->NewBtn->click();
    QCoreApplication::processEvents();
    TReportEditForm* e = newest<TReportEditForm>();
    ASSERT_TRUE(e);
    e->ReportName->setText("Сводка");
    // Adds a column without the picker, so that the name is the only thing left to refuse.
    e->AddField(1);
    e->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->last(), "Отчет с данным наименованием <b>уже существует</b> в системе.");
    EXPECT_TRUE(desk->ChildWindows().contains(e));
}

TEST_P(ConstructorWindow, SearchAndDelete)
{
    store("Альфа месяц", {1});
    store("Бета месяц", {1});
    store("Гамма", {1});
    TReportConstructorForm* w = open();
    ASSERT_EQ(w->Grid->rowCount(), 3);
    w->ClientSearch->setFocus();
    QCoreApplication::processEvents();
    // Upper case against lower-case names: the search ignores case. Rows 0 and 1 match, "Гамма" in
    // row 2 does not, and going on from row 1 stays there rather than wrapping to row 0.
    w->ClientSearch->setText("МЕСЯЦ");
    EXPECT_EQ(w->Grid->currentRow(), 0);
    w->NextSearch->click();
    EXPECT_EQ(w->Grid->currentRow(), 1);
    w->NextSearch->click();  // no further match
    EXPECT_EQ(w->Grid->currentRow(), 1);
    QTest::keyClick(w->ClientSearch, Qt::Key_F3);
    EXPECT_EQ(w->Grid->currentRow(), 1);
    // Delete asks first; "no" keeps the definition.
    messages->answers = {false};
    w->DeleteBtn->click();
    EXPECT_EQ(w->Grid->rowCount(), 3);
    messages->answers = {true};
    w->DeleteBtn->click();
    EXPECT_EQ(names(w), QStringList({"Альфа месяц", "Гамма"}));
    // The Delete key on the list asks once and deletes one definition.
    w->Grid->setFocus();
    w->Grid->setCurrentCell(0, 1);
    messages->shown.clear();
    // Two replies are queued although one question is expected: a key handled twice would then
    // show a second title and delete "Гамма" too.
    messages->answers = {true, true};
    QTest::keyClick(w->Grid, Qt::Key_Delete);
    EXPECT_EQ(messages->titles(), QStringList({"Подтверждение удаления"}));
    EXPECT_EQ(names(w), QStringList({"Гамма"}));
    // Deleting a definition must take its column rows along; none may point to a report that is
    // gone.
    EXPECT_EQ(count("select count(*) from ОтчетНабор where Отчет_ID not in (select ID from Отчеты)"), 0);
}

TEST_P(ConstructorWindow, PickerPagesAndServices)
{
    const int service = insert("Услуги", {{"Услуга", "Упаковка"}, {"Активно", yes()}});
    TReportEditForm* e = OpenReportEditor(desk->Host(), nullptr, 0);
    ASSERT_TRUE(e);
    TAddFieldForm* p = OpenAddField(desk->Host(), e);
    ASSERT_TRUE(p);
    // List returns null for a page the picker does not have.
    EXPECT_EQ(p->List("Услуги"), nullptr);  // extra services off
    QStringList pages;
    for (int i = 0; i < p->Pages->count(); ++i)
        pages << p->Pages->tabText(i);
    EXPECT_EQ(pages, QStringList({"Заказ", "Груз", "Оплата", "Документы", "Контрагент", "Прочее", "Инфо", "Расход", "События"}));
    p->CloseWindow();
    // The option is switched on between two pickers: the first was checked without the services
    // page, the second is opened with it.
    ctx.options().system.TarificationService = true;
    p = OpenAddField(desk->Host(), e);
    pick(p, "Услуги", "Упаковка", 13000);
    // The signal is emitted directly in place of a mouse double-click. Doing it twice shows that
    // the same column may be added more than once.
    p->List("Услуги")->itemDoubleClicked(p->List("Услуги")->currentItem(), 0);
    p->List("Услуги")->itemDoubleClicked(p->List("Услуги")->currentItem(), 0);
    // A service column's code is the option's base plus the service's id: id 7 under 13000 would
    // give 13007.
    EXPECT_EQ(e->Codes(), QList<int>({13000 + service, 13000 + service}));
    EXPECT_EQ(e->Grid->topLevelItem(0)->text(0), "Упаковка  (Итого Исп)");
    EXPECT_EQ(e->Grid->topLevelItem(0)->text(1), "Услуги");
    for (TChildForm* f : {static_cast<TChildForm*>(e), static_cast<TChildForm*>(p)})
        for (const int points : {9, 12}) {
            const test::AppFontSize font(points);
            test::ShowLaidOut(f);
            EXPECT_EQ(test::TextFaults(f), QStringList()) << points;
        }
}

// While the report is built the list's commands wait with their buttons:
// Delete and F2 pressed meanwhile neither delete the definition nor open
// an editor that the window's close at the end would throw away.
TEST_P(ConstructorWindow, ListKeysWaitWhileTheReportIsBuilt)
{
    const int id = store(QStringLiteral("Сводка"), {5, 38});
    TReportConstructorForm* w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->CurrentID(), id);
    // A confirmation lies ready, so a Delete that got through would really remove the definition.
    // The reply must still be unused at the end.
    messages->answers = {true};
    bool editorOpened = false;
    QTimer::singleShot(0, w, [this, w, &editorOpened] {
        QWidget* focused = QApplication::focusWidget();
        // Keys go to the widget that has the focus, as a real key press would. If the focus is
        // outside the window, the Close button takes them, as it stays enabled during the run.
        QWidget* target = focused && w->isAncestorOf(focused) ? focused : w->CloseBtn;
        QTest::keyClick(target, Qt::Key_F2);
        // Looked up at once, inside the run, because an editor opened here could be gone by the
        // time the window has closed.
        editorOpened = newest<TReportEditForm>() != nullptr;
        QTest::keyClick(target, Qt::Key_Delete);
    });
    w->ReportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList());
    // This run is not cancelled and closes the window, so the definition is counted in the
    // database and not through w.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Отчеты where ID=%1").arg(id)), 1);
    EXPECT_FALSE(editorOpened);
    EXPECT_EQ(messages->answers, QList<bool>{true});  // nothing was asked
}

// The filter window, the search by a document's number, the quick filter of
// a header click, the search bar's chips and the number search, over the
// journal in the main window, reached through the ribbon's commands.
#include "FilterWindows.h"
#include "journal/FilterPresets.h"
#include "journal/windows/FilterUnit.h"
#include "journal/windows/FlowSearch.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/SearchByDocUnit.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TestDatabase.h"
#include "ui/Theme.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

KV_INSTANTIATE_DB_TEST(FilterWindows);

// "Фильтр" opens the window; a condition applied, groups joined by "Плюс",
// a refused range, a preset created, reset, loaded and saved.
TEST_P(FilterWindows, ConditionsGroupsAndPresets)
{
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(listedOrders(journal), kUnfiltered);
    desk->Command(cmd::FilterBtn)->trigger();
    settleFilter();
    TFilterForm* f = active<TFilterForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Pages->count(), 10);
    EXPECT_EQ(f->Pages->tabText(0), "Заказ");
    EXPECT_EQ(f->Pages->tabText(9), "ПД");

    // The period menu fills the order date row whose "Еще" was clicked.
    const auto& start = f->Row(FilterField::OrderStart);
    f->SetPeriod(33);
    EXPECT_FALSE(start.box->isChecked());
    f->CurDateType = 2;
    f->SetPeriod(33);
    EXPECT_TRUE(start.box->isChecked());
    EXPECT_EQ(start.from->dateTime(), QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    EXPECT_EQ(start.to->dateTime(), QDateTime(QDate(2024, 9, 30), QTime(23, 59, 59)));
    f->ToDefaultBtn->click();
    EXPECT_FALSE(start.box->isChecked());

    // The statuses by name, as every status list shows them (a preset keeps
    // the entry's place): one made later with a name before the others.
    db::Query(ctx.db(), QStringLiteral("insert into Состояния (Состояние) values ('В работе')")).exec();
    f->LoadData();
    QStringList statuses;
    for (int i = 0; i < f->Row(FilterField::OrderUserState).list->count(); ++i)
        statuses << f->Row(FilterField::OrderUserState).list->itemText(i);
    ASSERT_GT(statuses.size(), 3);
    EXPECT_EQ(statuses.value(0), QStringLiteral("(нет статуса)"));
    EXPECT_EQ(statuses.value(1), QStringLiteral("В работе"));
    QStringList byName = statuses.mid(1);
    std::sort(byName.begin(), byName.end());
    EXPECT_EQ(statuses.mid(1), byName);
    db::Query(ctx.db(), QStringLiteral("delete from Состояния where Состояние='В работе'")).exec();
    f->LoadData();
    // The main window's period items reach the active window's SetPeriod.
    f->CurDateType = 3;
    desk->Command(cmd::ThisYearBtn)->trigger();
    const auto& end = f->Row(FilterField::OrderEnd);
    EXPECT_TRUE(end.box->isChecked());
    EXPECT_EQ(end.from->date(), QDate(2024, 1, 1));
    EXPECT_EQ(end.to->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(f->PeriodMenu->actions().contains(desk->Command(cmd::PeriodQ4Btn)));
    f->ToDefaultBtn->click();

    // Editing aids: a ticked list condition picks its entry, a typed invoice
    // number means an issued invoice, a "с" after its "по" carries it along.
    const auto& state = f->Row(FilterField::OrderState);
    state.box->click();
    EXPECT_EQ(state.list->currentText(), "Запланирован");
    const auto& invoice = f->Row(FilterField::PD);
    invoice.text2->setFocus();
    QTest::keyClicks(invoice.text2, "15");
    EXPECT_TRUE(invoice.box->isChecked());
    EXPECT_EQ(invoice.list->currentText(), "Выписан");
    const auto& numbers = f->Row(FilterField::OrderNumber);
    numbers.numFrom->setValue(9);
    Q_EMIT numbers.numFrom->editingFinished();
    EXPECT_EQ(numbers.numTo->value(), 9);
    const auto& driver = f->Row(FilterField::Driver);
    ASSERT_NE(driver.search, nullptr);
    driver.search->setText(QStringLiteral("ов"));
    Q_EMIT driver.search->textEdited(driver.search->text());
    EXPECT_TRUE(driver.box->isChecked());
    EXPECT_EQ(driver.list->currentText(), "Иванов Пётр");
    // The client found by a part of its name in the search grid.
    const auto& clients = f->Row(FilterField::Client);
    clients.search->setText(QStringLiteral("ег"));
    Q_EMIT clients.search->textEdited(clients.search->text());
    ASSERT_FALSE(clients.grid->isHidden());
    ASSERT_EQ(clients.grid->count(), 1);
    Q_EMIT clients.search->returnPressed();
    EXPECT_TRUE(clients.box->isChecked());
    EXPECT_EQ(clients.list->currentText(), "Вега");
    EXPECT_TRUE(clients.grid->isHidden());
    f->ToDefaultBtn->click();
    EXPECT_FALSE(state.box->isChecked());
    EXPECT_EQ(state.list->currentIndex(), -1);

    // Cargo containing "еб" and not paid by the client, then "Плюс", then
    // the client Бета: orders 4 and 6, or 3 and 5.
    const auto& gruz = f->Row(FilterField::Gruz);
    gruz.list->setEditText(QStringLiteral("еб"));
    gruz.box->setChecked(true);
    gruz.mode->setCurrentIndex(1);
    const auto& paid = f->Row(FilterField::ClientPayment);
    paid.list->setCurrentIndex(1);
    paid.box->setChecked(true);
    f->PlusBtn->click();
    EXPECT_EQ(f->windowTitle(), "Фильтр — 2 условия");
    EXPECT_FALSE(gruz.box->isChecked());
    EXPECT_EQ(listedOrders(journal), kUnfiltered);  // the journal is not touched yet
    const auto& client = f->Row(FilterField::Client);
    EXPECT_GE(client.list->findText(QStringLiteral("Бета")), 0);
    client.list->setEditText(QStringLiteral("Бета"));
    client.box->setChecked(true);
    f->ShowBtn->click();
    settleFilter();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3, 4, 5, 6}));
    EXPECT_EQ(journal->Journal().FilterType, FilterWindow);

    // A number range from 7 to 5 is refused with a message; the journal stays.
    const auto& number = f->Row(FilterField::OrderNumber);
    number.box->setChecked(true);
    number.numFrom->setValue(7);
    number.numTo->setValue(5);
    {
        test::ModalAnswerer answers;
        f->ShowBtn->click();
        EXPECT_EQ(answers.titles, QStringList({"Ошибка"}));
    }
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3, 4, 5, 6}));
    number.numFrom->setValue(2);
    number.numTo->setValue(4);
    f->ShowBtn->click();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3}));

    // The archive scope: order 3 is done.
    f->OrderStatus1->setChecked(true);
    f->ShowBtn->click();
    EXPECT_EQ(listedOrders(journal), QList<qint64>());
    f->OrderStatus2->setChecked(true);
    f->ShowBtn->click();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3}));
    f->OrderStatus0->setChecked(true);

    // A preset of the conditions: created under a name with an apostrophe,
    // the window reset, the preset chosen again.
    const QString name = QStringLiteral("Бета's №2");
    {
        test::ModalAnswerer answers([&](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
                box->InputText->setText(name);
                box->OKBtnClick();
            } else {
                d->accept();
            }
        });
        f->NewFilterPreset();
        EXPECT_EQ(answers.titles, QStringList({"Новый фильтр"}));
    }
    EXPECT_EQ(FilterPresetNames(ctx.db()), QStringList{name});
    EXPECT_EQ(f->FilterList->currentText(), name);
    f->ToDefaultBtn->click();
    EXPECT_FALSE(client.box->isChecked());
    EXPECT_EQ(f->FilterList->currentIndex(), -1);
    f->FilterList->setCurrentIndex(0);
    f->FilterListChange();
    EXPECT_TRUE(client.box->isChecked());
    EXPECT_EQ(client.list->currentText(), "Бета");
    EXPECT_EQ(number.numFrom->value(), 2);
    EXPECT_EQ(number.numTo->value(), 4);

    // The preset gone from another workstation: a save is refused with a message.
    RemoveFilterPreset(ctx.db(), name);
    {
        test::ModalAnswerer answers;
        f->SaveFilterPreset();
        EXPECT_EQ(answers.titles, QStringList({"Ошибка сохранения"}));
    }
    EXPECT_TRUE(FilterPresetNames(ctx.db()).isEmpty());

    // "Применить" applies and closes.
    f->ApplyBtn->click();
    settleFilter();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3}));
    EXPECT_EQ(active<TFilterForm>(), nullptr);
    desk->Command(cmd::DeleteFilterLBtn)->trigger();
    EXPECT_EQ(listedOrders(journal), kUnfiltered);
}

// A period whose "с" is after its "по" is refused with a message that names
// the condition, whose page is then shown; the journal keeps its orders.
TEST_P(FilterWindows, RefusedPeriod)
{
    if (server())
        GTEST_SKIP() << "the same window as on the file database";
    desk->Command(cmd::FilterBtn)->trigger();
    settleFilter();
    TFilterForm* f = active<TFilterForm>();
    ASSERT_NE(f, nullptr);
    const QDate day(2024, 3, 15);
    struct Case {
        FilterField field;
        QDateTime from, to;
        bool refused;
    };
    const Case cases[] = {
        {FilterField::OrderStart, QDateTime(day, QTime(18, 0)), QDateTime(day, QTime(9, 0)), true},
        {FilterField::ClientPaymentDate, QDateTime(day.addDays(1), QTime(0, 0)), QDateTime(day, QTime(0, 0)), true},
        {FilterField::ClientPaymentDate, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)), false},
    };
    for (const Case& c : cases) {
        f->ToDefaultBtn->click();
        f->Pages->setCurrentIndex(4);
        const auto& row = f->Row(c.field);
        row.box->setChecked(true);
        row.from->setDateTime(c.from);
        row.to->setDateTime(c.to);
        QString shown;
        test::ModalAnswerer answers([&](QDialog* d) {
            if (auto* info = qobject_cast<TMessageInformation*>(d))
                shown = info->Message->HTMLText();
            d->accept();
        });
        f->ShowBtn->click();
        settleFilter();
        if (c.refused) {
            EXPECT_EQ(answers.titles, QStringList({"Ошибка"})) << int(c.field);
            QString caption = row.box->text();
            caption.chop(1);
            EXPECT_TRUE(shown.contains(caption)) << shown.toStdString();
            EXPECT_EQ(f->Pages->currentWidget(), row.box->parentWidget());
            EXPECT_EQ(listedOrders(journal), kUnfiltered);
        } else {
            EXPECT_EQ(answers.titles, QStringList()) << int(c.field);
            EXPECT_EQ(journal->Journal().FilterType, FilterWindow);
        }
    }
}

// The text of a list is typed up to what a preset keeps of it; a longer entry
// of the list is taken whole, and a preset refuses it with a message before
// a name is asked (on both databases, nothing written).
TEST_P(FilterWindows, PresetTextsTheirColumnsHold)
{
    const QString longGroup = QStringLiteral("Перевозчики на дальние расстояния по России");  // 43
    ASSERT_GT(longGroup.size(), 30);
    ctx.db().exec(QStringLiteral("insert into Категории (Наименование) values ('%1')").arg(longGroup));
    desk->Command(cmd::FilterBtn)->trigger();
    settleFilter();
    TFilterForm* f = active<TFilterForm>();
    ASSERT_NE(f, nullptr);
    const auto& group = f->Row(FilterField::WorkerGroup);
    f->Pages->setCurrentWidget(group.box->parentWidget());
    group.list->setFocus();
    QTest::keyClicks(group.list->lineEdit(), QString(40, QChar(u'k')));
    EXPECT_EQ(group.list->currentText(), QString(30, QChar(u'k')));
    group.list->setCurrentIndex(group.list->findText(longGroup));
    ASSERT_EQ(group.list->currentText(), longGroup);
    group.box->setChecked(true);

    auto answersOf = [&](const std::function<void()>& act) {
        QStringList texts;
        test::ModalAnswerer answers([&](QDialog* d) {
            if (auto* info = qobject_cast<TMessageInformation*>(d))
                texts << info->Message->HTMLText();
            d->accept();
        });
        act();
        settleFilter();
        return std::make_pair(answers.titles, texts);
    };
    f->Pages->setCurrentIndex(0);
    auto [titles, texts] = answersOf([&] { f->NewFilterPreset(); });
    EXPECT_EQ(titles, QStringList({"Ошибка сохранения"}));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Категория исполнителя"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("30"))) << texts[0].toStdString();
    EXPECT_EQ(f->Pages->currentWidget(), group.box->parentWidget());
    EXPECT_TRUE(FilterPresetNames(ctx.db()).isEmpty());

    // Saving into a stored preset is refused the same way; the preset stays.
    ASSERT_EQ(CreateFilterPreset(ctx.db(), QStringLiteral("Дальние"), OrdersFilter()), PresetWrite::Done);
    f->FilterList->addItem(QStringLiteral("Дальние"));
    f->FilterList->setCurrentIndex(f->FilterList->findText(QStringLiteral("Дальние")));
    group.list->setCurrentIndex(group.list->findText(longGroup));
    std::tie(titles, texts) = answersOf([&] { f->SaveFilterPreset(); });
    EXPECT_EQ(titles, QStringList({"Ошибка сохранения"}));
    OrdersFilter stored;
    ASSERT_TRUE(LoadFilterPreset(ctx.db(), QStringLiteral("Дальние"), stored));
    EXPECT_EQ(stored[FilterField::WorkerGroup].text, QString());
    // The journal is filtered by the whole name all the same.
    f->ShowBtn->click();
    settleFilter();
    EXPECT_EQ(journal->Journal().FilterType, FilterWindow);
    EXPECT_EQ(listedOrders(journal), QList<qint64>());
}

// After "Применить" and "Показать" the journal is the window in front, also
// when a maximised window of another kind was in front before the filter.
TEST_P(FilterWindows, JournalInFrontAfterFilter)
{
    if (server())
        GTEST_SKIP() << "the same windows as on the file database";
    QMdiArea* area = desk->mdiArea();
    for (const bool apply : {false, true}) {
        TChildForm* other = OpenChildWindow<TChildForm>(*desk, {.name = QStringLiteral("ClientManagerForm"), .single = true});
        ASSERT_NE(other, nullptr);
        other->SubWindow()->showMaximized();
        area->setActiveSubWindow(other->SubWindow());
        settleFilter();
        desk->Command(cmd::FilterBtn)->trigger();
        settleFilter();
        QPointer<TFilterForm> f = active<TFilterForm>();
        ASSERT_NE(f, nullptr);
        area->setActiveSubWindow(other->SubWindow());  // the catalogue in front of the filter
        settleFilter();
        f->Row(FilterField::Client).list->setEditText(QStringLiteral("Бета"));
        f->Row(FilterField::Client).box->setChecked(true);
        (apply ? f->ApplyBtn : f->ShowBtn)->click();
        settleFilter();
        EXPECT_EQ(listedOrders(journal), (QList<qint64>{3, 5})) << apply;
        EXPECT_EQ(area->activeSubWindow(), journal->SubWindow()) << apply;
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), journal->SubWindow()) << apply;
        EXPECT_EQ(f.isNull(), apply);  // "Показать" leaves the filter open
        if (f)
            f->CancelBtn->click();
        other->CloseWindow();
        settleFilter();
    }
}

// "Поиск документа": found orders become the search result and the area is
// remembered; nothing found leaves the window open with a message.
TEST_P(FilterWindows, SearchByDocument)
{
    desk->Command(cmd::SearchDocumentBtn)->trigger();
    settleFilter();
    TSearchByDocForm* s = active<TSearchByDocForm>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Area(), 3);
    s->DocType[1]->click();
    EXPECT_EQ(s->Area(), 2);
    EXPECT_FALSE(s->DocType[2]->isChecked());
    s->DocNum->setText(QStringLiteral("99"));
    {
        test::ModalAnswerer answers;
        s->ApplyBtn->click();
        EXPECT_EQ(answers.titles, QStringList({"Результат поиска"}));
    }
    EXPECT_EQ(active<TSearchByDocForm>(), s);
    s->DocNum->setText(QStringLiteral("15/2"));
    s->ApplyBtn->click();
    settleFilter();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 3}));
    EXPECT_EQ(journal->Journal().FilterType, SearchResult);
    desk->Command(cmd::SearchDocumentBtn)->trigger();
    settleFilter();
    TSearchByDocForm* again = active<TSearchByDocForm>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Area(), 2);
}

// Enter in the number field searches, as "Найти" does.
TEST_P(FilterWindows, SearchByDocumentSearchesOnEnter)
{
    desk->Command(cmd::SearchDocumentBtn)->trigger();
    settleFilter();
    TSearchByDocForm* s = active<TSearchByDocForm>();
    ASSERT_NE(s, nullptr);
    s->DocType[1]->click();
    s->DocNum->setFocus();
    s->DocNum->setText(QStringLiteral("15/2"));
    QTest::keyClick(s->DocNum, Qt::Key_Return);
    settleFilter();
    EXPECT_EQ(journal->Journal().FilterType, SearchResult);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 3}));
}

// A header click in the quick-filter mode keeps the orders of the current
// order's value; a second click on the same column shows all again. The
// number search and the chips of the search bar.
TEST_P(FilterWindows, QuickFilterNumberSearchAndChips)
{
    journal->Journal().settings().SortType = 2;
    TJournalGrid* grid = journal->Grid;
    const int client = journal->Journal().columns().GetColumnIndex(6);
    ASSERT_GT(client, 0);
    const int row = journal->Journal().rows.findOrder(4);
    grid->SelectRow(row);
    journal->GridClickHeader(client);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 4}));
    EXPECT_EQ(journal->Journal().FilterType, QuickSelection);
    journal->GridClickHeader(client);
    EXPECT_EQ(listedOrders(journal), kUnfiltered);
    EXPECT_EQ(journal->Journal().FilterType, NoFilter);

    journal->NumberSearch(QStringLiteral("12"), 1);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{6}));
    journal->NumberSearch(QStringLiteral("15"), 2);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 3}));
    journal->NumberSearch(QStringLiteral("x"), 1);  // ignored
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 3}));

    // "Выборка": a keyword, a suggestion taken as a chip, a second chip;
    // closing the last chip shows everything and hides the bar.
    desk->Command(cmd::SelectionToolBtn)->trigger();
    TFlowSearchBar* bar = journal->SelectionToolPanel;
    ASSERT_TRUE(bar->isVisible());
    bar->KeywordChanged(QStringLiteral("Вега"));
    ASSERT_EQ(bar->SearchResult->count(), 1);
    bar->SearchResultClick(0);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 4}));
    bar->KeywordChanged(QStringLiteral("Петров"));
    ASSERT_EQ(bar->SearchResult->count(), 1);
    bar->SearchResultClick(0);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 4, 6}));
    ASSERT_EQ(bar->ChipCount(), 2);
    qobject_cast<QToolButton*>(bar->Chip(0))->click();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{4, 6}));
    qobject_cast<QToolButton*>(bar->Chip(0))->click();
    EXPECT_EQ(listedOrders(journal), kUnfiltered);
    EXPECT_FALSE(bar->isVisible());
}

// A narrow status column shows a coloured status as a square without its
// name: a header click there keeps the orders of the current order's status.
TEST_P(FilterWindows, QuickFilterOnANarrowStatusColumn)
{
    ctx.db().exec(QStringLiteral("update Состояния set StateColor='clRed' where Состояние='Новый'"));
    ctx.db().exec(QStringLiteral("update Состояния set StateColor='clBlue' where Состояние='Старый'"));
    journal->Journal().settings().SortType = 2;
    journal->Journal().settings().UseOrderState = true;
    JournalColumnSet& columns = journal->Journal().columns();
    const int status = columns.GetColumnIndex(60);
    ASSERT_GT(status, 0);
    columns.ColShow[std::size_t(status)] = true;
    columns.ColSize[std::size_t(status)] = 40;
    journal->LoadData();
    settleFilter();
    ASSERT_EQ(listedOrders(journal), kUnfiltered);
    const int row = journal->Journal().rows.findOrder(1);
    ASSERT_TRUE(journal->Journal().rows.cell(row, status).shape.has_value());
    journal->Grid->SelectRow(row);
    journal->GridClickHeader(status);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 3}));
    EXPECT_EQ(journal->Journal().FilterType, QuickSelection);
    // Every row now holds that status: the second click shows all again.
    journal->Grid->SelectRow(0);
    journal->GridClickHeader(status);
    EXPECT_EQ(listedOrders(journal), kUnfiltered);
    EXPECT_EQ(journal->Journal().FilterType, NoFilter);
}

// "Найти в журнале": the rows with the word stay, the others come back when
// the window closes; the cursor mode moves from hit to hit.
TEST_P(FilterWindows, SearchInTheJournal)
{
    desk->Command(cmd::FindBtn)->trigger();
    settleFilter();
    TSearchByKeywordForm* s = active<TSearchByKeywordForm>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SearchField->itemText(0), "(Все)");
    TJournalGrid* grid = journal->Grid;
    auto shown = [&] {
        QList<qint64> ids;
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r) {
            if (!grid->isRowHidden(r))
                ids << journal->Journal().rows.id(r);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    s->SearchWord->setText(QStringLiteral("вега"));
    s->ApplyBtn->click();
    EXPECT_EQ(shown(), (QList<qint64>{1, 4}));
    // A word found nowhere is told so, and the journal stays as it was.
    s->WholeWordOption->setChecked(true);
    s->SearchWord->setText(QStringLiteral("ве"));
    {
        test::ModalAnswerer answers;
        s->ApplyBtn->click();
        EXPECT_EQ(answers.titles, QStringList({"Результат поиска"}));
    }
    EXPECT_EQ(shown(), (QList<qint64>{1, 4}));
    s->ChooseColumn(QStringLiteral(" Клиент"));
    EXPECT_EQ(s->SearchField->currentText(), "Клиент");
    s->WholeWordOption->setChecked(false);
    s->SearchWord->setText(QStringLiteral("ЕТ"));
    s->ApplyBtn->click();
    EXPECT_EQ(shown(), (QList<qint64>{5}));
    s->CancelBtn->click();
    settleFilter();
    EXPECT_EQ(shown(), kUnfiltered);

    // An order's number is found in the column "№", as the grid shows it.
    desk->Command(cmd::FindBtn)->trigger();
    settleFilter();
    s = active<TSearchByKeywordForm>();
    ASSERT_NE(s, nullptr);
    s->ChooseColumn(QStringLiteral(" №"));
    EXPECT_EQ(s->SearchField->currentText(), "№");
    s->WholeWordOption->setChecked(true);
    s->SearchWord->setText(QStringLiteral("4"));
    s->ApplyBtn->click();
    EXPECT_EQ(shown(), (QList<qint64>{4}));
    s->CancelBtn->click();
    settleFilter();
    EXPECT_EQ(shown(), kUnfiltered);

    // The cursor mode: every row stays, the cursor goes to the next hit.
    desk->Command(cmd::FindBtn)->trigger();
    settleFilter();
    s = active<TSearchByKeywordForm>();
    ASSERT_NE(s, nullptr);
    s->OnlyCursor->setChecked(true);
    s->SearchWord->setText(QStringLiteral("Вега"));
    s->ApplyBtn->click();
    const qint64 first = journal->Journal().rows.id(grid->CurrentRow());
    s->ApplyBtn->click();
    const qint64 second = journal->Journal().rows.id(grid->CurrentRow());
    EXPECT_EQ((QSet<qint64>{first, second}), (QSet<qint64>{1, 4}));
    EXPECT_EQ(shown(), kUnfiltered);
    // A word in no cell: the cursor stays, and the user is told.
    s->SearchWord->setText(QStringLiteral("Омега"));
    {
        test::ModalAnswerer answers;
        s->ApplyBtn->click();
        EXPECT_EQ(answers.titles, QStringList({"Результат поиска"}));
    }
    EXPECT_EQ(journal->Journal().rows.id(grid->CurrentRow()), second);
    s->CancelBtn->click();
    settleFilter();

    // "Найти в этом столбце" of the header menu chooses the column.
    const int client = journal->Journal().columns().GetColumnIndex(6);
    journal->AutoSizeColPopupMenu->setProperty("Tag", client);
    QAction* find = journal->AutoSizeColPopupMenu->findChild<QAction*>("SearchFieldBtn");
    ASSERT_NE(find, nullptr);
    find->trigger();
    settleFilter();
    s = active<TSearchByKeywordForm>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SearchField->currentText(), "Клиент");
}

// Enter in the keyword field of the search bar takes the highlighted
// suggestion; a text that matches nothing, or a single character, is told.
TEST_P(FilterWindows, SearchBarEnter)
{
    desk->Command(cmd::SelectionToolBtn)->trigger();
    TFlowSearchBar* bar = journal->SelectionToolPanel;
    ASSERT_TRUE(bar->isVisible());
    struct Case {
        const char* typed;
        QStringList titles;
    };
    const Case cases[] = {{"Омега", {"Результат поиска"}}, {"О", {"Результат поиска"}}, {"", {}}};
    for (const Case& c : cases) {
        bar->Keyword->clear();
        QTest::keyClicks(bar->Keyword, "");
        bar->Keyword->setText(QString::fromUtf8(c.typed));
        Q_EMIT bar->Keyword->textEdited(bar->Keyword->text());
        test::ModalAnswerer answers;
        QTest::keyClick(bar->Keyword, Qt::Key_Return);
        settleFilter();
        EXPECT_EQ(answers.titles, c.titles) << c.typed;
        EXPECT_EQ(bar->ChipCount(), 0);
    }
    bar->Keyword->setText(QStringLiteral("Вега"));
    Q_EMIT bar->Keyword->textEdited(bar->Keyword->text());
    ASSERT_EQ(bar->SearchResult->count(), 1);
    QTest::keyClick(bar->Keyword, Qt::Key_Return);
    settleFilter();
    EXPECT_EQ(bar->ChipCount(), 1);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{1, 4}));
}

// Enter in a search field of the filter window: a text found nowhere is
// told; a found one is taken as typing and the grid take it, without a word.
TEST_P(FilterWindows, FilterSearchFieldsEnter)
{
    if (server())
        GTEST_SKIP() << "the same window as on the file database";
    desk->Command(cmd::FilterBtn)->trigger();
    settleFilter();
    TFilterForm* f = active<TFilterForm>();
    ASSERT_NE(f, nullptr);
    struct Case {
        FilterField field;
        const char* typed;
        const char* chosen;  // "" told that nothing is found
    };
    const Case cases[] = {
        {FilterField::Load, "Омега", ""},
        {FilterField::Load, "СКИДКА", "скидка 100%"},
        {FilterField::Client, "Омега", ""},
        {FilterField::Client, "ег", "Вега"},
        {FilterField::Driver, "Петр", "Петров"},
    };
    for (const Case& c : cases) {
        f->ToDefaultBtn->click();
        const auto& row = f->Row(c.field);
        f->Pages->setCurrentWidget(row.box->parentWidget());
        row.search->setFocus();
        row.search->setText(QString::fromUtf8(c.typed));
        Q_EMIT row.search->textEdited(row.search->text());
        test::ModalAnswerer answers;
        QTest::keyClick(row.search, Qt::Key_Return);
        settleFilter();
        const bool found = *c.chosen != 0;
        EXPECT_EQ(answers.titles, found ? QStringList() : QStringList({"Результат поиска"})) << c.typed;
        EXPECT_EQ(row.box->isChecked(), found) << c.typed;
        if (found) {
            EXPECT_EQ(row.list->currentText(), QString::fromUtf8(c.chosen)) << c.typed;
        }
    }
}

// "Применить" is the window's default button: Enter in a condition's editor
// applies the filter and closes the window; Enter on another button presses
// that button; Enter in a search field only takes what it found.
TEST_P(FilterWindows, EnterAppliesTheFilter)
{
    desk->Command(cmd::FilterBtn)->trigger();
    settleFilter();
    QPointer<TFilterForm> f = active<TFilterForm>();
    ASSERT_NE(f, nullptr);
    // In a search field: the client is taken, nothing is applied.
    const auto& client = f->Row(FilterField::Client);
    f->Pages->setCurrentWidget(client.box->parentWidget());
    client.search->setFocus();
    client.search->setText(QStringLiteral("ет"));
    Q_EMIT client.search->textEdited(client.search->text());
    QTest::keyClick(client.search, Qt::Key_Return);
    settleFilter();
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(client.list->currentText(), "Бета");
    EXPECT_EQ(journal->Journal().FilterType, NoFilter);
    EXPECT_EQ(listedOrders(journal), kUnfiltered);

    // On "Показать": that button, the window stays.
    f->ShowBtn->setFocus();
    QTest::keyClick(f->ShowBtn, Qt::Key_Return);
    settleFilter();
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(journal->Journal().FilterType, FilterWindow);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3, 5}));

    // In a condition's text: "Применить".
    desk->Command(cmd::DeleteFilterLBtn)->trigger();
    ASSERT_EQ(listedOrders(journal), kUnfiltered);
    const auto& mass = f->Row(FilterField::GruzMass);
    f->Pages->setCurrentWidget(mass.box->parentWidget());
    mass.text->setFocus();
    QTest::keyClick(mass.text, Qt::Key_Return);
    settleFilter();
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(journal->Journal().FilterType, FilterWindow);
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{3, 5}));
}

// The wheel steps a focused list one entry, within its ends, and ticks
// nothing; an unfocused list does not move. A choice from a list's
// drop-down hands the focus to "Применить" (the information position to
// its value); stepping by the keys does not.
TEST_P(FilterWindows, WheelAndFocusAfterChoice)
{
    if (server())
        GTEST_SKIP() << "the same window as on the file database";
    desk->Command(cmd::FilterBtn)->trigger();
    settleFilter();
    TFilterForm* f = active<TFilterForm>();
    ASSERT_NE(f, nullptr);
    const auto& state = f->Row(FilterField::OrderState);  // four entries, none chosen
    auto wheel = [&](QWidget* w, int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    f->ApplyBtn->setFocus();
    wheel(state.list, -120);
    EXPECT_EQ(state.list->currentIndex(), -1);  // not focused
    state.list->setFocus();
    struct Step {
        int delta, index;
    };
    for (const Step& s : {Step{-120, 0}, Step{-120, 1}, Step{120, 0}, Step{120, 0}, Step{-120, 1}, Step{-120, 2},
                          Step{-120, 3}, Step{-120, 3}}) {
        wheel(state.list, s.delta);
        EXPECT_EQ(state.list->currentIndex(), s.index) << s.delta;
    }
    EXPECT_FALSE(state.box->isChecked());
    const auto& load = f->Row(FilterField::Load);  // a list that takes any text
    ASSERT_GT(load.list->count(), 1);
    load.list->setFocus();
    wheel(load.list->lineEdit(), -120);
    EXPECT_EQ(load.list->currentIndex(), 0);
    EXPECT_FALSE(load.box->isChecked());

    auto choose = [&](QComboBox* list) {
        list->setFocus();
        list->showPopup();
        settleFilter();
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        settleFilter();
    };
    choose(state.list);
    EXPECT_TRUE(state.box->isChecked());
    EXPECT_EQ(f->focusWidget(), f->ApplyBtn);
    const auto& info = f->Row(FilterField::Info);
    ASSERT_GT(info.list->count(), 0);
    choose(info.list);
    EXPECT_EQ(f->focusWidget(), info.text2);
    state.list->setFocus();
    QTest::keyClick(state.list, Qt::Key_Down);  // the keys step without a drop-down
    settleFilter();
    EXPECT_EQ(f->focusWidget(), state.list);
}

// The number field takes typed digits only, Backspace, and Ctrl+V as it
// is; a pasted text that is not a number is ignored by the search.
TEST_P(FilterWindows, NumberSearchKeys)
{
    if (server())
        GTEST_SKIP() << "the same keys as on the file database";
    QLineEdit* edit = journal->SearchNumberEdit;
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, "1a2 -3");
    EXPECT_EQ(edit->text(), "123");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12");
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_A, Qt::Key_Z})
        QTest::keyClick(edit, key, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(edit->cursorPosition(), 2);

    QApplication::clipboard()->setText(QStringLiteral("№ 7"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12№ 7");
    QTest::keyClick(edit, Qt::Key_Return);
    settleFilter();
    EXPECT_EQ(listedOrders(journal), kUnfiltered);

    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12");
    QTest::keyClick(edit, Qt::Key_Return);
    settleFilter();
    EXPECT_EQ(listedOrders(journal), (QList<qint64>{6}));
}

// " Инструкция" of the application menu opens the manual's page on the
// journal; without the service's address the item is not offered.
TEST_P(FilterWindows, UserManualCommand)
{
    if (server())
        GTEST_SKIP() << "no database work";
    auto opener = std::make_shared<kv::test::RecordingOpener>();
    ctx.setOpener(opener);
    QAction* manual = desk->Command(cmd::OpenUserHelpBtn);
    ASSERT_NE(manual, nullptr);
    EXPECT_FALSE(manual->isVisible());
    manual->trigger();
    EXPECT_EQ(opener->opened, QStringList());

    ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
    BindJournalCommands(*desk);
    EXPECT_TRUE(manual->isVisible());
    manual->trigger();
    EXPECT_EQ(opener->opened, QStringList{QStringLiteral("https://127.0.0.1:9/help/zhurnal_zakazov.html")});
}

// "Импорт данных" driven through its controls: opened from the ribbon, a
// workbook chosen and loaded into its page (heading dropped), imported with
// the count told, bad rows listed, pages keeping their own files, templates
// made through the list, the editor and the picker and chosen in the
// window, the sample workbook read back; the text fit at 9 and 12 pt.
#include "colreports/ReportDefinitions.h"
#include "imports/windows/DataImportUnit.h"
#include "imports/windows/ImportCommands.h"
#include "imports/windows/ImportTemplateUnit.h"
#include "imports/windows/ImportToolUnit.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/CommandIds.h"
#include "shell/Opener.h"
#include "shell/Rights.h"
#include "shell/windows/DesktopUnit.h"
#include "support/ContextDbTest.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class RecordingOpener : public Opener {
public:
    bool open(const QString& file) override
    {
        opened << file;
        return true;
    }
    QStringList opened;
};

}  // namespace

class ImportWindow : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        ctx.rights().ACCESS_CONTROL_IMPORT = true;
        desk = std::make_unique<TDesktopForm>(ctx);
        BindImportCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        desk.reset();
        ContextDbTest::TearDown();
    }
    static QString Data(const char* name) { return QStringLiteral(KV_IMPORT_DATA "/") + QString::fromUtf8(name); }
    TImportToolForm* open()
    {
        desk->Command(cmd::ImportToolBtn)->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<TImportToolForm*>(desk->FindChildWindow("ImportToolForm1"));
    }
    int count(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        return q.integer(q.fieldNames().value(0));
    }
    // The newest open window of the class.
    template <class T>
    T* newest()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        T* found = nullptr;
        for (TChildForm* w : desk->ChildWindows())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                found = t;
        return found;
    }
    void choose(TImportToolForm* w, const char* file)
    {
        w->ChooseFile = [file] { return Data(file); };
        w->LoadOpenFileBtn->click();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(ImportWindow);

// Opened from the ribbon on the orders page with the built-in layout; the
// text fits at 9 and 12 pt.
TEST_P(ImportWindow, OpensFromTheRibbonAndFits)
{
    ASSERT_TRUE(desk->HasHandler(cmd::ImportToolBtn));
    TImportToolForm* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Импорт данных");
    EXPECT_EQ(w->CurrentMode(), 11);
    EXPECT_EQ(w->Template->itemText(0), "(По умолчанию)");
    EXPECT_EQ(w->LoadPageControl->count(), 5);
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::ShowLaidOut(w);
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }
}

// Nothing named, nothing loaded: the messages of the window.
TEST_P(ImportWindow, RefusesWithoutFileOrData)
{
    TImportToolForm* w = open();
    ASSERT_TRUE(w);
    w->OKBtn->click();
    EXPECT_EQ(messages->last(), "Не указан <b>внешний файл</b> с данными для импорта.");
    w->LoadFilename->setText(Data("clients_openpyxl.xlsx"));
    w->OKBtn->click();
    EXPECT_EQ(messages->last(), "<b>Нет данных</b> для импорта заказов.");
}

// A clients workbook chosen on its page: the heading dropped, the rows in
// the grid, corrected there and imported; the orders page keeps no file.
TEST_P(ImportWindow, LoadsEditsAndImportsClients)
{
    TImportToolForm* w = open();
    ASSERT_TRUE(w);
    w->LoadPageControl->setCurrentIndex(1);
    choose(w, "clients_openpyxl.xlsx");
    QTableWidget* g = w->Grids[1];
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->item(0, 0)->text(), "ООО Альфа");
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Краткое наименование");
    g->item(1, 0)->setText("ООО Бета исправленная");
    w->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->last(), "Импортировано клиентов:  <b>3</b>");
    EXPECT_EQ(count("select count(*) from Клиенты where Организация='ООО Бета исправленная'"), 1);
    // A second press imports nothing more.
    w->OKBtn->click();
    EXPECT_EQ(messages->last(), "Импортировано клиентов:  <b>0</b>");

    w->LoadPageControl->setCurrentIndex(0);
    EXPECT_EQ(w->LoadFilename->text(), "");
    w->LoadPageControl->setCurrentIndex(1);
    EXPECT_EQ(w->LoadFilename->text(), Data("clients_openpyxl.xlsx"));
}

// Vehicles of the LibreOffice file: the row that cannot be read is told.
TEST_P(ImportWindow, TellsTheRowsNotImported)
{
    TImportToolForm* w = open();
    ASSERT_TRUE(w);
    w->LoadPageControl->setCurrentIndex(3);
    choose(w, "lo/vehicles_openpyxl.xlsx");
    ASSERT_EQ(w->Grids[3]->rowCount(), 4);
    w->OKBtn->click();
    EXPECT_TRUE(messages->last().startsWith("Импортировано транспорта:  <b>2</b>"));
    EXPECT_TRUE(messages->last().contains("строка 3")) << messages->last().toStdString();
}

// A template made through the list, the editor and the picker: the
// required columns asked for, the name unique, the saved template chosen in
// the window and the workbook read under it.
TEST_P(ImportWindow, TemplatesThroughTheirWindows)
{
    TImportToolForm* w = open();
    ASSERT_TRUE(w);
    w->LoadPageControl->setCurrentIndex(4);
    w->TemplateEditBtn->click();
    QCoreApplication::processEvents();
    auto* list = qobject_cast<TImportTemplateManagerForm*>(desk->FindChildWindow("ImportTemplateManagerForm1"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Шаблоны импорта водителей");
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::ShowLaidOut(list);
        EXPECT_EQ(test::TextFaults(list), QStringList()) << points;
    }
    list->NewBtn->click();
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<TImportTemplateEditForm*>(desk->FindChildWindow("ImportTemplateEditForm1"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), "Новый шаблон импорта водителей");
    editor->OKBtn->click();
    EXPECT_EQ(messages->last(), "Не заполнено <b>наименование шаблона</b>.");
    editor->ReportName->setText("Телефон первым");
    editor->NewBtn->click();
    QCoreApplication::processEvents();
    auto* picker = qobject_cast<TAddTemplateFieldForm*>(desk->FindChildWindow("AddTemplateFieldForm1"));
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->Grid->topLevelItemCount(), 13);
    picker->Grid->setCurrentItem(picker->Grid->topLevelItem(1));  // "Телефон"
    picker->MoreBtn->click();
    EXPECT_EQ(editor->Codes(), QList<int>({401}));
    editor->OKBtn->click();
    EXPECT_EQ(messages->last(), "В шаблон необходимо включить обязательное поле — <b>ФИО</b>.");
    picker->Grid->setCurrentItem(picker->Grid->topLevelItem(0));  // "ФИО"
    picker->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(newest<TAddTemplateFieldForm>());
    EXPECT_EQ(editor->Codes(), QList<int>({401, 400}));
    editor->OKBtn->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(newest<TImportTemplateEditForm>());
    EXPECT_EQ(w->Template->currentText(), "Телефон первым");
    EXPECT_EQ(list->Grid->topLevelItemCount(), 1);
    EXPECT_EQ(count("select count(*) from Отчеты where Тип=15"), 1);

    // The same name again is refused.
    list->NewBtn->click();
    QCoreApplication::processEvents();
    editor = newest<TImportTemplateEditForm>();
    ASSERT_TRUE(editor);
    editor->ReportName->setText("Телефон первым");
    editor->AddField(400);
    editor->AddField(401);
    editor->OKBtn->click();
    EXPECT_EQ(messages->last(), "Шаблон с данным наименованием <b>уже существует</b> в системе.");
    editor->CancelBtn->click();
    QCoreApplication::processEvents();

    // The sample workbook of the template, read back.
    w->ShowExampleBtn->click();
    ASSERT_EQ(opener->opened.size(), 1);
    office::Workbook sample = office::Workbook::open(opener->opened[0]);
    EXPECT_EQ(sample.sheet(1).name(), "Импорт водителей");
    EXPECT_EQ(sample.sheet(1).text({1, 1}), "*Телефон");
    EXPECT_EQ(sample.sheet(1).text({1, 2}), "*ФИО");

    // Deleted through the list after the question.
    messages->answers << true;
    list->DeleteBtn->click();
    EXPECT_EQ(count("select count(*) from Отчеты where Тип=15"), 0);
    EXPECT_EQ(w->Template->count(), 1);
}

// "Офис-обмен": the file checked as its path is given, its new orders
// copied, the count told and the window closed; nothing to copy is told.
TEST_P(ImportWindow, CopiesTheOrdersOfAnotherOfficesFile)
{
    test::TestDatabase remote(db::Backend::SQLite);
    {
        db::Query o(remote.db(), "insert into Заказы (Клиент_ID, Исполнитель_ID, Создано, Груз) values (0, 1, :C, 'Мебель')");
        o.bind("C", QDateTime(QDate(2026, 12, 1), QTime(10, 0))).exec();
        db::Query p(remote.db(), "insert into Оплата (Заказ_ID, Сумма) values (:ID, 100)");
        p.bind("ID", int(o.lastInsertId())).exec();
    }
    ASSERT_TRUE(desk->HasHandler(cmd::ImportDataBtn));
    desk->Command(cmd::ImportDataBtn)->trigger();
    QCoreApplication::processEvents();
    auto* w = qobject_cast<TDataImportForm*>(desk->FindChildWindow("DataImportForm"));
    ASSERT_TRUE(w);
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::ShowLaidOut(w);
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }
    w->ImportBtn->click();
    EXPECT_EQ(messages->last(), "<b>Не указан файл</b> с данными.");
    w->ChooseFile = [&] { return remote.params().filePath; };
    w->OpenFileBtn->click();
    EXPECT_EQ(w->InfoLabel->text(), "Количество заказов: <B>1</B>");
    EXPECT_EQ(w->FoundOrders(), 1);
    w->ImportBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->last(), "Импортировано новых заказов: <b>1</b>");
    EXPECT_EQ(count("select count(*) from Заказы"), 1);
    EXPECT_FALSE(newest<TDataImportForm>());

    // Again: the file's order is held already.
    desk->Command(cmd::ImportDataBtn)->trigger();
    QCoreApplication::processEvents();
    w = qobject_cast<TDataImportForm*>(desk->FindChildWindow("DataImportForm"));
    ASSERT_TRUE(w);
    w->ImportFileName->setText(remote.params().filePath);
    w->ImportBtn->click();
    EXPECT_EQ(messages->last(), "Импортировано новых заказов: <b>0</b>");
    EXPECT_EQ(count("select count(*) from Заказы"), 1);
}

// The run holds its transaction open while the event loop turns: a click on
// another window meanwhile is dropped (its save would go into the run's
// transaction), the run's own stop button is heard, and once the run is over
// the other window takes clicks again.
TEST_P(ImportWindow, WhileTheOrdersAreCopiedOnlyTheStopReachesAWindow)
{
    test::TestDatabase remote(db::Backend::SQLite);
    for (int i = 0; i < 3; ++i)
        db::Query(remote.db(), "insert into Заказы (Клиент_ID, Исполнитель_ID, Груз) values (0, 1, 'Мебель')").exec();
    QPushButton other(QStringLiteral("Сохранить"));
    int saves = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++saves; });
    other.show();
    const auto postClick = [](QWidget* button) {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    const auto openWindow = [&] {
        desk->Command(cmd::ImportDataBtn)->trigger();
        QCoreApplication::processEvents();
        auto* w = qobject_cast<TDataImportForm*>(desk->FindChildWindow("DataImportForm"));
        w->ImportFileName->setText(remote.params().filePath);
        return w;
    };

    TDataImportForm* w = openWindow();
    ASSERT_TRUE(w);
    postClick(&other);
    w->ImportBtn->click();
    EXPECT_EQ(saves, 0) << "the other window's click reached it during the run";
    EXPECT_EQ(messages->last(), "Импортировано новых заказов: <b>3</b>");
    postClick(&other);
    QCoreApplication::processEvents();
    EXPECT_EQ(saves, 1) << "the other window stays deaf after the run";

    // The stop button, clicked while the run goes, stops it.
    db::Query(remote.db(), "insert into Заказы (Клиент_ID, Исполнитель_ID, Груз) values (0, 1, 'Пианино')").exec();
    w = openWindow();
    ASSERT_TRUE(w);
    postClick(w->CloseBtn);
    postClick(&other);
    w->ImportBtn->click();
    EXPECT_EQ(messages->last(), "Импорт остановлен: <b>ничего не записано</b>.");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(count("select count(*) from Заказы where Груз='Пианино'"), 0);
}


/*
 * Drives the performer windows through a live desktop: tests click buttons, type keys and run
 * ribbon commands, then check window texts, list rows, database rows and what was handed to the
 * opener. The PerformerWindows fixture builds a fresh database, context and shown desktop for a
 * test, and its helpers find windows by name, so a name such as WorkerEditForm1 is how one
 * window's effect on another is followed. Modal dialogs are answered by a ModalAnswerer, which has
 * to exist before the click that raises the dialog. Closing and refreshing rely on posted events,
 * so flushEvents() comes between an action and the check of its result. PerformerCardStoredTexts
 * reruns the fixture on a database chosen by parameter and checks that saving an open card keeps
 * values stored in the row after the card had read them.
 */
#include "clients/windows/ClientEditUnit.h"
#include "performers/BankAccounts.h"
#include "performers/CounterpartyFiles.h"
#include "performers/Performers.h"
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/BankEditUnit.h"
#include "performers/windows/BankManagerUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "performers/windows/KladrUnit.h"
#include "performers/windows/PerformersCommands.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "performers/windows/SelectTagUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "performers/windows/WorkerFilterUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace kv::testing {

// A window that picks a performer, as the order window will.
class TPickerProbeForm : public TChildForm {
    Q_OBJECT

public:
    // The test that opens this form needs little more than its Ref(): the list of performers is
    // given that reference and leaves its result under it in the exchange.
    explicit TPickerProbeForm(AppContext& ctx) : TChildForm(ctx) { setWindowTitle(QStringLiteral("Заказ")); }
};

}  // namespace kv::testing

using kv::testing::TPickerProbeForm;

namespace {

// Finishes what a click or a close left in the queue. Deferred deletions are sent explicitly
// because processEvents() alone does not carry them out when no event loop is running, and a
// window waiting for deletion could still be found by its name. A plain pointer to a window that
// may have closed must not be used after this call.
void flushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Answer function for ModalAnswerer. A question is confirmed through its own button, so the
// button's handler runs as it would for a user; another kind of dialog is simply accepted.
void answerYes(QDialog* d)
{
    // qobject_cast gives null for a dialog of another class, which leads to the accept() branch.
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Types the text into the widget key by key, as a keyboard does (Cyrillic
// letters included).
void typeText(QWidget* w, const QString& text)
{
    // The events are sent straight to the widget and handled before sendEvent returns, so whatever
    // a character triggers has run before the next one arrives. The character travels as the
    // event's text, which is why Key_unknown is enough. Unlike setText(), this takes the path of
    // user input, which the tests of refused characters and of look-ups while typing depend on.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// The texts of a grid's shown rows (column 1).
QStringList shownRows(const QTableWidget* grid)
{
    // Hidden rows are left out, so the result is what the user sees after a search, in grid order.
    // A row without an item in column 1 is skipped and would make the list shorter than the number
    // of visible rows.
    QStringList l;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r) && grid->item(r, 1))
            l << grid->item(r, 1)->text();
    return l;
}

}  // namespace

// Gives a test one signed-in user with all rights, one default category and an empty list of
// performers. Tests change rights, options and settings directly in ctx; as the fixture is built
// anew for each test, such changes do not carry over.
class PerformerWindows : public ::testing::Test {
protected:
    // The database the windows run on; a suite over both databases gives
    // its parameter.
    virtual db::Backend Backend() const { return db::Backend::SQLite; }

    // The database is created here and not in a constructor because Backend() is virtual: during
    // construction of this base the override of a derived suite would not yet be called.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(Backend());
        if (Backend() == db::Backend::SQLite) {
            // SQLite goes through the shared helper; for another backend the program folder and
            // the connection are set by hand from the test database's own folder and parameters.
            test::StartContext(ctx, *m_db);
        } else {
            ctx.env().ProgramDir = m_db->dir().path();
            ctx.db().open(m_db->params());
        }
        ctx.session().UserID = 1;
        // Rights are granted before the desktop applies them below; granted later, they would need
        // another ApplyRights() to reach the ribbon.
        test::GrantAllRights(ctx.rights());
        // The opener records what the windows ask to open, so files and tel: or skype: links end
        // up in a list the tests can read. The fixture keeps a shared pointer to the same object
        // that the context uses.
        opener = std::make_shared<test::RecordingOpener>();
        ctx.setOpener(opener);
        // Cards' files and application data share one temporary folder. Expected paths append
        // "WRK_..." directly to files.path(), so they count on that path ending with a separator.
        ctx.env().CardDir = files.path();
        ctx.env().AppDataDir = files.path();
        desk = std::make_unique<TDesktopForm>(ctx);
        // The commands are bound first, then the desktop hides what is unavailable and applies the
        // rights, so both passes see the performer commands already in place.
        BindPerformersCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 900);
        desk->show();
        // Keyboard focus is given to a widget only while its window is active, and several tests
        // set or check focus, so the desktop is made the active window and the event queue is run.
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
        // This category is what a new card preselects, which lets create() fill in no category.
        // The flag is bound through the dialect because databases differ in how they write a
        // boolean.
        Query q(m_db->db(), QStringLiteral("insert into Категории (Наименование, Умолчание) values ('Перевозчики', :Д)"));
        q.bind("Д", m_db->db().dialect().GetBool(true)).exec();
    }
    // The desktop goes while the context, the database and the temporary folder are still alive,
    // since its windows work with all of them.
    void TearDown() override { desk.reset(); }

    // Null means either that no window of that name is open or that it is of another class, so a
    // caller checks the result before using it.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    // Closes the MDI frame around the form and not the form alone, then lets the pending deletion
    // happen. The pointer passed in should be taken as dangling afterwards.
    void closeWindow(TChildForm* w)
    {
        w->SubWindow()->close();
        flushEvents();
    }
    // Opens the list the way the ribbon does. Calling it again while the list is open returns the
    // same window, as the first test checks.
    TWorkerManagerForm* list()
    {
        desk->RunCommand(cmd::WorkerManagerBtn);
        return window<TWorkerManagerForm>(QStringLiteral("WorkerManagerForm"));
    }
    // A performer made through the list's card.
    int create(TWorkerManagerForm* l, const QString& name, const QString& phone = {}, const QString& inn = {})
    {
        // The button opens a card for a new performer, found under the fixed name ending in 1; an
        // earlier card left open under that name could be picked up instead.
        l->Body->NewBtn->click();
        auto* card = window<TWorkerEditForm>(QStringLiteral("WorkerEditForm1"));
        // EXPECT is used with an explicit return because ASSERT macros can only stand in functions
        // returning void. Zero tells the caller that no card appeared, and tests that depend on
        // the id assert that it is not zero.
        EXPECT_NE(card, nullptr);
        if (!card)
            return 0;
        card->WorkerName->setText(name);
        card->Phone->setText(phone);
        card->INN->setText(inn);
        card->OKBtn->click();
        flushEvents();
        // The id is read from the list's current row, so this relies on the list selecting the
        // performer just stored. Tests that need an older one select it again by its id after
        // calling create().
        return l->Body->currentId();
    }

    // Members are destroyed in reverse order of declaration: the desktop first, then the files,
    // the opener and the context, and the database last. Keep this order when adding a member that
    // uses one of the others.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingOpener> opener;
    test::TempDir files;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(PerformerWindows, TheRibbonOpensTheOneListOfPerformers)
{
    // Visible because SetUp bound the command and granted the right before ApplyRights().
    ASSERT_TRUE(desk->Command(cmd::WorkerManagerBtn)->isVisible());
    TWorkerManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), "Исполнители");
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Исполнители в системе (0):");
    // The number of windows is taken after the first opening, so the second list() must return the
    // same pointer and add no window; either check alone could miss a hidden duplicate or a
    // replaced window.
    const qsizetype open = desk->ChildWindows().size();
    EXPECT_EQ(list(), l);
    EXPECT_EQ(desk->ChildWindows().size(), open);
    // Without the right the command is not offered.
    ctx.rights().ACCESS_EDITOR_WRK = false;
    // Changing the right in the context is followed by ApplyRights() to bring the ribbon up to
    // date.
    desk->ApplyRights();
    EXPECT_FALSE(desk->Command(cmd::WorkerManagerBtn)->isVisible());
}

// One performer is followed through its whole life, with a second one added so that searching,
// selecting and deleting can be seen to touch only the right row.
TEST_F(PerformerWindows, APerformerIsCreatedEditedFoundAndDeletedThroughTheList)
{
    TWorkerManagerForm* l = list();
    l->Body->NewBtn->click();
    auto* card = window<TWorkerEditForm>(QStringLiteral("WorkerEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый Исполнитель");
    EXPECT_EQ(card->OKBtn->text(), "Создать");
    // The default category is chosen; typed apostrophes and brackets are refused.
    EXPECT_EQ(card->WorkerGroup->currentText(), "Перевозчики");
    card->WorkerName->setFocus();
    // The text has to arrive as key events, since it is typed characters that are refused. Of "ООО
    // 'Вектор' [М]" the two apostrophes and two brackets are dropped and the letters and spaces
    // stay.
    typeText(card->WorkerName, QStringLiteral("ООО 'Вектор' [М]"));
    EXPECT_EQ(card->WorkerName->text(), "ООО Вектор М");
    card->Phone->setText(QStringLiteral("+7 900 111-22-33"));
    card->INN->setText(QStringLiteral("7701000001"));
    card->KPP->setText(QStringLiteral("770101001"));
    card->OKBtn->click();
    flushEvents();
    // The card is gone once stored, which also frees its name for the next card opened from the
    // list.
    EXPECT_EQ(desk->FindChildWindow("WorkerEditForm1"), nullptr);
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"ООО Вектор М"}));
    // Kept now, because the create() that follows moves the selection to the second performer.
    const int id = l->Body->currentId();
    create(l, QStringLiteral("ИП Петров"), QStringLiteral("8 495 000"));
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Исполнители в системе (2):");

    // Found by a part of its number although the number is not shown.
    l->Body->List->SearchEdit->setText(QStringLiteral("0101001"));
    // "0101001" is the tail of the KPP 770101001 and occurs neither in the INN 7701000001 nor in
    // the phone, so the match can come only from the KPP. The other performer has neither number
    // and is filtered out.
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"ООО Вектор М"}));
    EXPECT_TRUE(l->Body->List->NoSearchBtn->isVisibleTo(l));
    // A percent sign is searched for as an ordinary character. If it acted as an SQL wildcard both
    // rows would remain; as no performer contains one, the list becomes empty.
    l->Body->List->SearchEdit->setText(QStringLiteral("%"));
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList());
    l->Body->List->NoSearchBtn->click();
    EXPECT_EQ(shownRows(l->Body->List->Grid).size(), 2);

    // Edited through F2.
    l->Body->List->selectId(id);
    // The key goes to the grid, which opens the card of the selected row; the row was chosen by id
    // because the newer performer had been current.
    QTest::keyClick(l->Body->List->Grid, Qt::Key_F2);
    card = window<TWorkerEditForm>(QStringLiteral("WorkerEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Редактирование Исполнителя");
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    EXPECT_EQ(card->INN->text(), "7701000001");
    EXPECT_EQ(card->KPP->text(), "770101001");
    card->WorkerInfo->setPlainText(QStringLiteral("Заметка"));
    card->OKBtn->click();
    flushEvents();
    // Read back through the store and not from a window, so this shows that the note reached the
    // database.
    EXPECT_EQ(PerformerStore(ctx).Load(id)->Notes, "Заметка");

    // The default one is bold.
    l->Body->List->selectId(id);
    // The row is selected again after the click so that currentRow() below points to this
    // performer whatever the click did to the selection.
    l->DefaultOnBtn->click();
    l->Body->List->selectId(id);
    EXPECT_TRUE(l->Body->List->Grid->item(l->Body->List->Grid->currentRow(), 1)->font().bold());

    // Deleted after the question.
    l->Body->List->selectId(id);
    {
        // The answerer lives only inside this block: it must exist before the click, since the
        // question blocks until it is answered, and its list of titles then shows that exactly one
        // dialog appeared.
        test::ModalAnswerer yes(answerYes);
        l->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"ИП Петров"}));
}

// The list is opened on behalf of another window and reports back through the exchange, addressed
// by that window's reference and the number 16. The same pair has to be given to Open() and to
// Take().
TEST_F(PerformerWindows, AWindowThatPicksAPerformerGetsItsNameOrTheDeletion)
{
    auto* order = OpenChildWindow<TPickerProbeForm>(desk->Host(), {.name = QStringLiteral("OrderForm")});
    TWorkerManagerForm* l = TWorkerManagerForm::Open(desk->Host(), order->Ref(), 16);
    ASSERT_NE(l, nullptr);
    // The prefix is 22 characters and 40 letters follow, 62 in all, long enough to reveal a name
    // cut short on its way to the exchange or to the database.
    const QString name = QStringLiteral("Транспортная компания ") + QString(40, u'Я');
    const int id = create(l, name);
    // The id comes from create(), which uses the list opened for the order window, so storing the
    // card is also what places the name in the exchange.
    ASSERT_GT(id, 0);
    // The name stored whole is the one handed back and found again.
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 16), name);
    EXPECT_EQ(PerformerStore(ctx).Load(id)->Name, name);
    l->Body->List->selectId(id);
    {
        test::ModalAnswerer yes(answerYes);
        l->Body->DeleteBtn->click();
    }
    // Deleting the performer leaves this marker in place of a name under the same reference and
    // number, so the receiving window can tell a deletion from a choice.
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 16), "_delete_");
    // A card opened for editing reports to nobody.
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), create(l, QStringLiteral("Другой")));
    ASSERT_NE(card, nullptr);
    // The list reports to the order window, but this card was opened directly with an id and no
    // reference, so it has nobody to notify when it is saved.
    EXPECT_TRUE(card->Wnd.isNull());
}

TEST_F(PerformerWindows, TheFilterNarrowsTheListAndComesBackWithItsSettings)
{
    TWorkerManagerForm* l = list();
    create(l, QStringLiteral("Белый"));
    const int black = create(l, QStringLiteral("Черный"));
    // The flag is written directly to the row while the list is open, so the list learns of it
    // only by reading the database again, which applying the filter brings about.
    Query(m_db->db(), QStringLiteral("update Исполнители set Block=:Да where ID=:ID"))
        .bind("Да", m_db->db().dialect().GetBool(true))
        .bind("ID", black)
        .exec();
    l->FilterBtn->click();
    auto* filter = window<TWorkerFilterForm>(QStringLiteral("WorkerFilterForm1"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->windowTitle(), "Фильтр исполнителей");
    // setCurrentIndex() does not emit activated, which stands for a choice made by the user, so
    // the signal is sent by hand. The criterion's box is then ticked without the test touching it.
    // Index 1 is the entry "Черный список", as the reopened filter shows further down.
    filter->WorkerList->setCurrentIndex(1);
    filter->WorkerList->activated(1);
    EXPECT_TRUE(filter->WorkerListFilter->isChecked());
    filter->ApplyBtn->click();
    flushEvents();
    EXPECT_EQ(desk->FindChildWindow("WorkerFilterForm1"), nullptr);
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"Черный"}));
    // The caption changes together with the rows: it names a selection and counts only the one
    // performer that passed the filter.
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Отобранные исполнители (1):");

    // The previous filter window was closed, so the settings found in this new one must have been
    // kept outside it.
    l->FilterBtn->click();
    filter = window<TWorkerFilterForm>(QStringLiteral("WorkerFilterForm1"));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->WorkerListFilter->isChecked());
    EXPECT_EQ(filter->WorkerList->currentText(), "Черный список");
    // Reset both clears the criterion and refreshes the list: the caption returns to its
    // unfiltered wording and counts both performers.
    filter->ResetBtn->click();
    flushEvents();
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Исполнители в системе (2):");
    // Closing the list closes its cards and its filter.
    l->FilterBtn->click();
    l->Body->NewBtn->click();
    // The filter and the new card are both open at this point. The list pointer is not used after
    // this call.
    closeWindow(l);
    EXPECT_EQ(desk->FindChildWindow("WorkerFilterForm1"), nullptr);
    EXPECT_EQ(desk->FindChildWindow("WorkerEditForm1"), nullptr);
}

TEST_F(PerformerWindows, TheFilterChoosesTagsInThePickerAndNarrowsTheListByThem)
{
    TWorkerManagerForm* l = list();
    const int tagged = create(l, QStringLiteral("С меткой"));
    create(l, QStringLiteral("Без метки"));
    // The tag and its link to one performer are put in by SQL, so the test starts from known data.
    // The tag's ID is then read back because the database assigns it.
    Query(m_db->db(), QStringLiteral("insert into Метки (Тип, Метка) values (1, 'Ночные')")).exec();
    Query tag(m_db->db(), QStringLiteral("select ID from Метки where Метка='Ночные'"));
    tag.open();
    const int night = tag.integer("ID");
    Query(m_db->db(), QStringLiteral("insert into Отметки (Контр, Контр_ID, Метка_ID) values (1, :W, :T)"))
        .bind("W", tagged)
        .bind("T", night)
        .exec();

    l->FilterBtn->click();
    auto* filter = window<TWorkerFilterForm>(QStringLiteral("WorkerFilterForm1"));
    ASSERT_NE(filter, nullptr);
    // The tag criterion is offered, and "Выбрать" opens the picker of
    // performer tags.
    EXPECT_TRUE(filter->TagFilter->isVisibleTo(filter));
    ASSERT_TRUE(filter->SelectTagBtn->isVisibleTo(filter));
    // The signal is emitted directly, which runs the connected handler without a real mouse click;
    // the picker is then looked up by its name.
    Q_EMIT filter->SelectTagBtn->clicked();
    flushEvents();
    auto* picker = window<TSelectTagForm>(QStringLiteral("WorkerCardSelectWorkerTagForm1"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Выбор меток исполнителя");
    // Only one tag exists, so it must be row 0; column 1 holds the tick and column 2 the tag's
    // text.
    ASSERT_EQ(picker->TagGrid->rowCount(), 1);
    EXPECT_EQ(picker->TagGrid->item(0, 2)->text(), "Ночные");
    picker->TagGrid->item(0, 1)->setCheckState(Qt::Checked);
    picker->ReadyBtn->click();
    flushEvents();
    EXPECT_EQ(filter->WorkerTag->text(), "Ночные");
    // The filter keeps the chosen tags twice, as names to show and as ids in text form. With a
    // single tag the second is just its number.
    EXPECT_EQ(filter->WorkerTagID, QString::number(night));
    EXPECT_TRUE(filter->TagFilter->isChecked());
    filter->ApplyBtn->click();
    flushEvents();
    // The second performer has no link to the tag and drops out, although both belong to the same
    // category.
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"С меткой"}));

    // Opened again, the tags come back; a double click on them opens the
    // picker with them ticked, and "Без меток" clears the criterion.
    l->FilterBtn->click();
    filter = window<TWorkerFilterForm>(QStringLiteral("WorkerFilterForm1"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->WorkerTag->text(), "Ночные");
    EXPECT_TRUE(filter->TagFilter->isChecked());
    QTest::mouseDClick(filter->WorkerTag, Qt::LeftButton);
    flushEvents();
    picker = window<TSelectTagForm>(QStringLiteral("WorkerCardSelectWorkerTagForm1"));
    ASSERT_NE(picker, nullptr);
    // The tick in the new picker comes from what the filter remembered, since the earlier picker
    // was closed by its button.
    EXPECT_EQ(picker->TagGrid->item(0, 1)->checkState(), Qt::Checked);
    picker->NoTagsBtn->click();
    flushEvents();
    EXPECT_EQ(filter->WorkerTag->text(), "");
    EXPECT_FALSE(filter->TagFilter->isChecked());
    filter->ApplyBtn->click();
    flushEvents();
    // Clearing the tags in the picker only changes the filter window; the list shows both
    // performers again once the filter is applied.
    EXPECT_EQ(shownRows(l->Body->List->Grid).size(), 2);
}

// A contact belongs to a stored performer, so a card opened with id 0 has to save itself before
// the contact window can open. The test follows that step and then the contact's editing, the loss
// of a right and deletion.
TEST_F(PerformerWindows, TheCardsListAddsContactsAfterStoringANewPerformer)
{
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ListLabel->text(), "Транспорт:");
    EXPECT_FALSE(card->AddBtn->isVisibleTo(card));
    // Switches the card's lower list from transport to contacts; the button for adding appears
    // only in the latter.
    card->ChangeBtn->clicked();
    EXPECT_EQ(card->ListLabel->text(), "Контакты:");
    EXPECT_TRUE(card->AddBtn->isVisibleTo(card));
    card->WorkerName->setText(QStringLiteral("Новый перевозчик"));
    card->AddBtn->click();
    // The performer was stored first (name and category).
    ASSERT_NE(card->ID, 0);
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    auto* agent = window<TAgentEditForm>(QStringLiteral("AgentEditForm1"));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->windowTitle(), "Новый контакт");
    agent->AgentName->setText(QStringLiteral("Диспетчер Анна"));
    agent->AgentPhone->setText(QStringLiteral("79001112233"));
    agent->AddAgentPhone->setText(QStringLiteral("74950000000"));
    agent->OKBtn->click();
    flushEvents();
    ASSERT_EQ(card->Grid->rowCount(), 1);
    // The cell is compared in its plain form through PlainCellText. Both phones are shown after
    // the name, separated by a comma.
    EXPECT_EQ(ui::PlainCellText(card->Grid->item(0, 1)->text()), "Диспетчер Анна — 79001112233, 74950000000");

    // Opened again by a double click, with the second phone apart.
    card->Grid->setCurrentCell(0, 1);
    // The signal is emitted by hand after setting the current cell, so the handler finds the same
    // state as after a real double click.
    card->Grid->cellDoubleClicked(0, 1);
    agent = window<TAgentEditForm>(QStringLiteral("AgentEditForm1"));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->AddAgentPhone->text(), "74950000000");
    // Closed so that the later check for no contact window cannot be satisfied or spoiled by this
    // one.
    closeWindow(agent);

    // Without the right a double click and F2 edit nothing.
    ctx.rights().ACCESS_EDITOR_TRP = false;
    // The list is switched to contacts again after the right is withdrawn, which makes the card
    // work out anew which buttons it offers.
    card->SwitchList(CardListMode::Contacts);
    EXPECT_FALSE(card->EditBtn->isVisibleTo(card));
    card->Grid->setCurrentCell(0, 1);
    card->Grid->cellDoubleClicked(0, 1);
    QTest::keyClick(card->Grid, Qt::Key_F2);
    EXPECT_EQ(desk->FindChildWindow("AgentEditForm1"), nullptr);

    // Deleted after the question.
    {
        test::ModalAnswerer yes(answerYes);
        card->DelBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(card->Grid->rowCount(), 0);
    // Closing the card closes the windows it opened.
    card->AddBtn->show();
    closeWindow(card);
}

// Two settings work together here: the check of performers must be switched on and the right to
// edit verified ones must be missing. The performer is marked as verified directly in its row.
TEST_F(PerformerWindows, AVerifiedPerformerIsReadOnlyWithoutTheRight)
{
    TWorkerManagerForm* l = list();
    const int id = create(l, QStringLiteral("Проверенный"));
    Query(m_db->db(), QStringLiteral("update Исполнители set Verified=:Да where ID=:ID"))
        .bind("Да", m_db->db().dialect().GetBool(true))
        .bind("ID", id)
        .exec();
    // Both are set before the card opens, because the card decides on its buttons as it is built
    // for the performer.
    ctx.options().system.EnableCheckWorkers = true;
    ctx.rights().ACCESS_VERIFIED_EDIT = false;
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->OKBtn->isVisibleTo(card));
    card->Phone->setText(QStringLiteral("1"));
    // The button is hidden, so the handler is called directly: the save itself must refuse, not
    // just the button be out of reach. The phone in the row stays empty, as create() left it, and
    // not "1".
    card->OKBtnClick();
    EXPECT_EQ(PerformerStore(ctx).Load(id)->Phone, "");
    // A new contact is refused with its message.
    card->SwitchList(CardListMode::Contacts);
    {
        // Without an answer function the answerer deals with the message by its default; the test
        // needs only the title it records.
        test::ModalAnswerer ok;
        card->AddBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Отсутствует право"});
    }
    EXPECT_EQ(desk->FindChildWindow("AgentEditForm1"), nullptr);
}

TEST_F(PerformerWindows, BankAccountsAddressesNotesAndFilesOpenFromTheCard)
{
    TWorkerManagerForm* l = list();
    // The name carries quotation marks and an ampersand because it is repeated in window titles
    // and labels, where an ampersand could be taken for a shortcut mark and vanish.
    const int id = create(l, QStringLiteral("Перевозчик «Юг» & Co"));
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);

    // Bank accounts.
    card->BanksBtn->clicked();
    auto* banks = window<TBankManagerForm>(QStringLiteral("WorkerBankManagerForm1"));
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(banks->windowTitle(), "Банковские счета — Перевозчик «Юг» & Co");
    // The main account is listed even though no bank details have been entered for this performer;
    // added accounts follow it.
    EXPECT_EQ(shownRows(banks->Body->List->Grid), QStringList({"Основной"}));
    banks->Body->NewBtn->click();
    auto* account = window<TBankEditForm>(QStringLiteral("BankEditForm1"));
    ASSERT_NE(account, nullptr);
    account->Title->setText(QStringLiteral("Резервный"));
    account->BankAccount->setText(QStringLiteral("40702810000000000001"));
    account->OKBtn->click();
    flushEvents();
    EXPECT_EQ(shownRows(banks->Body->List->Grid), QStringList({"Основной", "Резервный"}));
    // Row 0 is the main account, which refuses deletion with a message. The list therefore still
    // has two rows when row 1 is selected next.
    banks->Body->List->selectRow(0);
    {
        test::ModalAnswerer ok;
        banks->Body->DeleteBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка удаления"});
    }
    banks->Body->List->selectRow(1);
    banks->DefaultBtn->click();
    banks->Body->List->selectRow(1);
    EXPECT_TRUE(banks->Body->List->Grid->item(1, 1)->font().bold());

    // The address dialog cuts the field and writes the composed line back.
    card->Address->setText(QStringLiteral("101000, Московская обл., г. Химки, ул. Ленина, д. 5"));
    card->AddressBtn->clicked();
    auto* kladr = window<TKladrForm>(QStringLiteral("WorkerKladrForm1"));
    ASSERT_NE(kladr, nullptr);
    EXPECT_EQ(kladr->windowTitle(), "Юридический адрес: Перевозчик «Юг» & Co");
    // The dialog took "г. Химки" apart and left the bare name in the field for the town.
    EXPECT_EQ(kladr->City->text(), "Химки");
    EXPECT_FALSE(kladr->ClassifierBtn->isVisibleTo(kladr));
    kladr->Building->setText(QStringLiteral("7"));
    kladr->OKBtn->click();
    flushEvents();
    // Only the building was changed, from 5 to 7, yet the whole line is rewritten in the dialog's
    // form: the kind follows the name without a full stop, so "г. Химки" becomes "Химки г" and
    // "ул. Ленина" becomes "Ленина ул".
    EXPECT_EQ(card->Address->text(), "101000, Московская обл, Химки г, Ленина ул, д 7");

    // The relation history.
    card->RelationBtn->click();
    auto* history = window<TRelationHistoryForm>(QStringLiteral("WorkerRelationHistoryForm1"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->ClientName->text(), "Перевозчик «Юг» & Co");
    history->Info->setPlainText(QStringLiteral("Договорились о ставке"));
    history->AddBtn->click();
    ASSERT_EQ(history->Actions->rowCount(), 1);
    EXPECT_EQ(history->Actions->item(0, 2)->text(), "Договорились о ставке");
    // The input field is emptied once the note is added, so a second click would not repeat the
    // same text.
    EXPECT_TRUE(history->Info->toPlainText().isEmpty());
    // Upper case is searched for on purpose: the note contains "ставке" in lower case, so finding
    // row 0 shows that case is ignored for Cyrillic too.
    history->GridSearch->setText(QStringLiteral("СТАВКЕ"));
    EXPECT_EQ(history->Actions->currentRow(), 0);
    history->ExportBtn->click();
    // The exported workbook is passed to the opener, which holds exactly one entry here because
    // nothing before it in this test has opened anything.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(".xlsx"));

    // The files.
    card->DocumentBtn->click();
    auto* docs = window<TContragentDocForm>(QStringLiteral("WorkerDocForm1"));
    ASSERT_NE(docs, nullptr);
    test::TempDir sources;
    sources.write("Скан.pdf", "скан");
    // The path is passed directly, without a file dialog. The file is listed at once, while its
    // presence in the performer's folder is checked after the OK button.
    docs->AddFiles({sources.file("Скан.pdf")});
    ASSERT_EQ(docs->Attachment->rowCount(), 1);
    docs->OKBtn->click();
    flushEvents();
    EXPECT_EQ(desk->FindChildWindow("WorkerDocForm1"), nullptr);
    // Attached files are kept in a folder named from WRK_ and the performer's id, under CardDir.
    EXPECT_TRUE(QFile::exists(files.path() + QStringLiteral("WRK_%1/Скан.pdf").arg(id)));
    card->DocumentBtn->click();
    docs = window<TContragentDocForm>(QStringLiteral("WorkerDocForm1"));
    // A new window shows the file again, so the list was read from what was stored and not left
    // over from the first window.
    ASSERT_EQ(docs->Attachment->rowCount(), 1);
    docs->Attachment->setCurrentCell(0, 1);
    docs->OpenCurrent();
    // What is opened is the copy in the performer's folder, not the source from which it was
    // attached.
    EXPECT_EQ(opener->opened.last(), files.path() + QStringLiteral("WRK_%1/Скан.pdf").arg(id));

    // The card closes what it opened.
    closeWindow(card);
    // These three windows are still open when the card is closed; the address window had already
    // closed by its own button.
    for (const char* name : {"WorkerBankManagerForm1", "WorkerDocForm1", "WorkerRelationHistoryForm1"})
        EXPECT_EQ(desk->FindChildWindow(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(PerformerWindows, WithoutALookUpServiceTheCardsOfferNoFillAndTypingGoesOn)
{
    // Cleared before any card opens, since the fill buttons are checked as soon as the cards
    // appear.
    ctx.env().Settings.lookupHost.clear();
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->INNFillBtn->isVisibleTo(card));
    EXPECT_FALSE(card->BIKFillBtn->isVisibleTo(card));
    TBankEditForm* bank = TBankEditForm::Open(desk->Host(), BankOwner::Worker, 0, 0);
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->BIKFillBtn->isVisibleTo(bank));
    closeWindow(bank);

    // Twelve digits of an INN and nine of a BIK typed without a stop: no
    // message, every digit in its box.
    test::ModalAnswerer ok;
    QApplication::setActiveWindow(desk.get());
    card->INN->setFocus();
    // On its way to twelve digits the text passes through ten, the length at which a look-up
    // starts when a service is set. With no service that moment must go by without a message.
    typeText(card->INN, QStringLiteral("770123456789"));
    card->BIK->setFocus();
    typeText(card->BIK, QStringLiteral("044525225"));
    EXPECT_EQ(ok.titles, QStringList());
    EXPECT_EQ(card->INN->text(), "770123456789");
    EXPECT_EQ(card->BIK->text(), "044525225");
    // An empty name confirms that nothing was filled in along the way.
    EXPECT_TRUE(card->WorkerName->text().isEmpty());
}

TEST_F(PerformerWindows, ALookUpStartedByTypingSaysNothingWhenItFindsNothing)
{
    test::FakeHttpServer service;
    // The server runs but serves no pages in this test, so a look-up reaches it and finds nothing.
    ctx.env().Settings.lookupHost = service.url();
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->INNFillBtn->isVisibleTo(card));
    test::ModalAnswerer ok;
    QApplication::setActiveWindow(desk.get());
    card->INN->setFocus();
    typeText(card->INN, QStringLiteral("770123456789"));
    EXPECT_EQ(ok.titles, QStringList());
    EXPECT_EQ(card->INN->text(), "770123456789");
    // A look-up started in the middle of typing must not take the focus from the field, or a
    // user's next digits would be lost.
    EXPECT_TRUE(card->INN->hasFocus());
    // Asked for by "Заполнить", the failure is told.
    card->INNFillBtn->clicked();
    // The same answerer has been alive since before the typing, so exactly one title means that
    // the message came from the button alone.
    EXPECT_EQ(ok.titles, QStringList{"Ошибка"});
}

TEST_F(PerformerWindows, TheCardFillsItselfFromTheLookUpService)
{
    test::FakeHttpServer service;
    ctx.env().Settings.lookupHost = service.url();
    // Builds a reply in the shape the look-up reads: a head with a title, then values parted by
    // line breaks. The values carry no labels, so their order in the list is what tells them
    // apart.
    auto page = [](const QStringList& lines) -> QByteArray {
        return "<html><head><title>Реквизиты</title></head>\r\n" + lines.join("<br>\r\n").toUtf8() + "</html>";
    };
    // The page is served only for this exact number; another INN finds nothing, which the end of
    // the test uses.
    service.serve("/service/firm/?inn=7701234567",
                  page({"ООО ''Ромашка''", "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ ''РОМАШКА''", "7701234567", "770101001",
                        "1027700132195", "12345678", "45286575000", "Иванов Иван Иванович", "ГЕНЕРАЛЬНЫЙ ДИРЕКТОР",
                        "г. Москва, ул. Ленина, д. 1", "119000, ГОРОД МОСКВА, УЛИЦА ЛЕНИНА, ДОМ 1"}));
    service.serve("/service/bik/?bik=044525225", page({"г Москва", "ПАО Сбербанк", "30101810400000000225"}));
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);

    // The tenth digit typed into an empty card fills it.
    card->INN->setFocus();
    typeText(card->INN, QStringLiteral("7701234567"));
    // Checked straight after typing with no events run in between, so the reply has been fetched
    // and applied within the handling of the last key. The doubled apostrophes of the reply become
    // double quotation marks in the name.
    EXPECT_EQ(card->WorkerName->text(), "ООО \"Ромашка\"");
    EXPECT_EQ(card->KPP->text(), "770101001");
    EXPECT_EQ(card->OGRN->text(), "1027700132195");
    // The full name "Иванов Иван Иванович" is shortened to surname and initials.
    EXPECT_EQ(card->DirMark->text(), "Иванов И.И.");
    EXPECT_EQ(card->WorkerBasis->text(), "Устава");
    // Counts the requests made so far, to be compared after one more digit; a filled name keeps
    // the card from asking again and overwriting it.
    const int asked = int(service.requests().size());
    // The name is set now: typing on asks nothing more.
    typeText(card->INN, QStringLiteral("8"));
    EXPECT_EQ(service.requests().size(), asked);

    card->BIK->setFocus();
    typeText(card->BIK, QStringLiteral("044525225"));
    // The reply gives the town first and the bank second; the card puts the bank first and writes
    // the town as "г. Москва".
    EXPECT_EQ(card->BankName->text(), "ПАО Сбербанк г. Москва");
    EXPECT_EQ(card->CorAccount->text(), "30101810400000000225");

    // Nothing found is said so.
    card->INN->setText(QStringLiteral("1"));
    {
        test::ModalAnswerer ok;
        card->INNFillBtn->clicked();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка"});
    }
    // The look-up is offered for an ИНН only.
    card->ChooseTaxNumberKind(1);
    // Kind 1 changes the label and takes the fill button away; choosing kind 0 brings it back on
    // the same open card.
    EXPECT_EQ(card->INNLabel->text(), "УНП:");
    EXPECT_FALSE(card->INNFillBtn->isVisibleTo(card));
    card->ChooseTaxNumberKind(0);
    EXPECT_TRUE(card->INNFillBtn->isVisibleTo(card));
}

TEST_F(PerformerWindows, TheCardsReachThePhoneAndTheMessengerThroughTheDesktop)
{
    TWorkerManagerForm* l = list();
    const int id = create(l, QStringLiteral("Связь"), QStringLiteral("8 (900) 111-22-33"));
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    // An address is entered in the card, and another in the contact below, so the missing button
    // for writing cannot be explained by an empty address.
    card->EMAIL->setText(QStringLiteral("office+1@example.test"));
    card->SwitchList(CardListMode::Contacts);
    card->AddBtn->click();
    auto* agent = window<TAgentEditForm>(QStringLiteral("AgentEditForm1"));
    ASSERT_NE(agent, nullptr);
    agent->AgentName->setText(QStringLiteral("Анна"));
    agent->AgentPhone->setText(QStringLiteral("+7 916 000-00-01"));
    agent->ContactMail->setText(QStringLiteral("anna@example.test"));
    agent->Skype->setText(QStringLiteral("anna&co"));
    agent->CallBtn->click();
    agent->ChatBtn->click();
    // The mail goes through the program's composer, never the desktop's
    // mail program: without a composer "Написать" is not offered.
    EXPECT_FALSE(agent->SendBtn->isVisibleTo(agent));
    // click() also works on a hidden button, so this checks that even then nothing is added to the
    // opened links.
    agent->SendBtn->click();
    // Spaces and hyphens are removed from the phone, and the ampersand in the Skype name is
    // written as %26 so that it remains part of the name inside the link.
    EXPECT_EQ(opener->opened, QStringList({QStringLiteral("tel:+79160000001"), QStringLiteral("skype:anna%26co?chat")}));
    agent->OKBtn->click();
    flushEvents();
    // Emptied so that the card's own links are counted from index 0.
    opener->opened.clear();
    card->CallBtn->click();
    card->WhatsAppBtn->click();
    EXPECT_FALSE(card->SendBtn->isVisibleTo(card));
    card->SendBtn->click();
    ASSERT_EQ(opener->opened.size(), 2);
    // The leading 8 of "8 (900) 111-22-33" is replaced by +7 for the call. The messenger link
    // below uses the same digits without the plus.
    EXPECT_EQ(opener->opened[0], "tel:+79001112233");
    EXPECT_EQ(opener->opened[1], "whatsapp://send?phone=79001112233");
}

// "Сохранить как" onto a name that is the attached file itself, reached by
// another path (a linked folder here; a name differing in case on a disk
// that ignores case), keeps the file: the copy is made before the old file
// goes.
TEST_F(PerformerWindows, SavingAFileAsItsOwnPathByAnotherRouteKeepsIt)
{
    const int id = create(list(), QStringLiteral("Перевозчик"));
    ASSERT_NE(id, 0);
    test::TempDir sources;
    sources.write("Скан.pdf", "скан");
    {
        // The block ends before the window opens, so the window loads the attached file from
        // storage by itself.
        CounterpartyFiles stored(ctx, int(FileOwner::Worker), id);
        stored.Load();
        // The two calls report success in opposite ways: the result of Add() tests false when the
        // file was accepted, while Save() returns true.
        ASSERT_FALSE(stored.Add(sources.file("Скан.pdf")));
        ASSERT_TRUE(stored.Save());
    }
    const QString folder = files.path() + QStringLiteral("WRK_%1").arg(id);
    const QString attached = folder + QStringLiteral("/Скан.pdf");
    ASSERT_TRUE(QFile::exists(attached));
    test::TempDir elsewhere;
    // The link makes the performer's folder reachable under a second path, so comparing the two
    // paths as text would not show that they lead to the same file.
    ASSERT_TRUE(QFile::link(folder, elsewhere.file("Папка")));

    TContragentDocForm* docs = TContragentDocForm::Open(desk->Host(), int(FileOwner::Worker), id, QStringLiteral("Перевозчик"),
                                                        QStringLiteral("WorkerDocForm"));
    ASSERT_NE(docs, nullptr);
    ASSERT_EQ(docs->Attachment->rowCount(), 1);
    docs->Attachment->setCurrentCell(0, 1);
    {
        test::ModalAnswerer ok;
        // The target differs from the attached path in its folder part only and ends at the very
        // file being copied.
        docs->SaveCurrentAs(elsewhere.file("Папка") + QStringLiteral("/Скан.pdf"));
    }
    // The content is read back because existence alone would not reveal a file emptied or damaged
    // by copying onto itself.
    QFile f(attached);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("скан"));
}

TEST_F(PerformerWindows, TheClientCardOpensTheFilesHistoryBankAccountsAndAddressesOfItsClient)
{
    Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, Активно) values ('Клиент «А»', :Да)"));
    q.bind("Да", m_db->db().dialect().GetBool(true)).exec();
    // The client is inserted by SQL and its assigned id is used to open the card and to check what
    // the other windows store.
    const int client = int(q.lastInsertId());
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = client});
    ASSERT_NE(card, nullptr);
    // The casts give the list one common element type. The object name is printed only when a
    // check fails and tells which link was hidden.
    for (QWidget* link : {static_cast<QWidget*>(card->DocumentBtn), static_cast<QWidget*>(card->RelationBtn),
                          static_cast<QWidget*>(card->BankBtn), static_cast<QWidget*>(card->GetAddress)})
        EXPECT_TRUE(link->isVisibleTo(card)) << link->objectName().toStdString();

    card->DocumentBtn->click();
    auto* docs = window<TContragentDocForm>(QStringLiteral("ClientDocForm1"));
    ASSERT_NE(docs, nullptr);
    // The files window and the history window mark the same client with different numbers, 1 in
    // DocType here and 2 in ContactType below, so the two are not interchangeable.
    EXPECT_EQ(docs->DocType, 1);
    EXPECT_EQ(docs->ID, client);
    card->RelationBtn->click();
    auto* history = window<TRelationHistoryForm>(QStringLiteral("ClientRelationHistoryForm1"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->ContactType, 2);
    history->Info->setPlainText(QStringLiteral("Заметка клиента"));
    history->AddBtn->click();
    Query note(m_db->db(), QStringLiteral("select Клиент_ID from Взаимоотношения where Инфо='Заметка клиента'"));
    note.open();
    // The note is looked up by its text in the database, to show that it was stored under this
    // client.
    EXPECT_EQ(note.integer("Клиент_ID"), client);
    card->BankBtn->click();
    auto* banks = window<TBankManagerForm>(QStringLiteral("ClientBankManagerForm1"));
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(banks->Body->List->GridLabel->text(), "Банковские счета клиента:");
    // The main account stored there comes into the open card.
    BankAccount main{kMainBankAccount, QStringLiteral("Основной"), QStringLiteral("40702810000000000009"),
                     QStringLiteral("Банк «Б»"), QStringLiteral("30101810000000000009"), QStringLiteral("044525009")};
    // The account is saved through the store and not through a window, while the card stays open;
    // the result tests false when the save succeeded. The card must then pick up the new values by
    // itself once events have run.
    ASSERT_FALSE(BankAccountStore(ctx, BankOwner::Client, client).Save(main));
    flushEvents();
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000009");
    EXPECT_EQ(card->BIK->text(), "044525009");

    // This is the link beside the actual address. The window's name does not tell which address it
    // edits, so the title and then the field that receives the result are checked.
    card->GetFaktAddress->click();
    auto* kladr = window<TKladrForm>(QStringLiteral("ClientKladrForm1"));
    ASSERT_NE(kladr, nullptr);
    EXPECT_EQ(kladr->windowTitle(), "Фактический адрес: Клиент «А»");
    kladr->City->setText(QStringLiteral("Тверь"));
    kladr->OKBtn->click();
    flushEvents();
    // With only a town entered the line consists of that one part, with no empty parts or stray
    // commas.
    EXPECT_EQ(card->FaktAddress->text(), "Тверь г");
    // The card closes what it opened.
    closeWindow(card);
    for (const char* name : {"ClientDocForm1", "ClientRelationHistoryForm1", "ClientBankManagerForm1"})
        EXPECT_EQ(desk->FindChildWindow(QString::fromLatin1(name)), nullptr) << name;
}

// The forms are built directly and not opened through the desktop, so whatever Open() would load
// or switch is done by hand where the layout depends on it.
TEST_F(PerformerWindows, TextsFit)
{
    for (const int points : {9, 12}) {
        // The font size is set before the forms are created, and the object lasts for one pass of
        // the loop, so each size is measured on new forms.
        const test::AppFontSize font(points);
        // The size and the window title are printed on failure, as the same check runs for all the
        // forms at both sizes.
        auto check = [points](QWidget* w) {
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " " << w->windowTitle().toStdString();
        };
        TWorkerManagerForm manager(ctx);
        check(&manager);
        TWorkerEditForm card(ctx);
        // Fills the category box and shows the contacts list, so that the text of the box and the
        // button for adding are part of the layout being measured.
        card.LoadWorkerGroupList();
        card.SwitchList(CardListMode::Contacts);
        check(&card);
        TWorkerFilterForm filter(ctx);
        check(&filter);
        TAgentEditForm agent(ctx);
        check(&agent);
        TBankManagerForm banks(ctx);
        check(&banks);
        TBankEditForm account(ctx);
        check(&account);
        TKladrForm kladr(ctx);
        check(&kladr);
        TRelationHistoryForm history(ctx);
        check(&history);
        TContragentDocForm docs(ctx);
        check(&docs);
    }
}

#include "PerformersWindowTest.moc"

namespace {

// Adds the parameter through WithParamInterface because the base fixture already derives from
// ::testing::Test. The helpers write and read the performer's row directly, which lets a test
// change it without the open windows being told.
class PerformerCardStoredTexts : public PerformerWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    // The base calls this from SetUp(), when the parameter is already available, so the whole
    // fixture runs on the chosen database.
    db::Backend Backend() const override { return GetParam(); }

    // Main account n (its account, correspondent account and BIK end in n)
    // of the bank given stored in the performer's row, as another
    // workstation stores it.
    void storeMainAccount(int id, int n, const QString& bank)
    {
        // The digit n completes each number: with n = 2 the account is 40702810000000000002 and
        // the BIK 044525002. Only 0 to 9 keep the lengths of 20 and 9 digits. No store is used, so
        // open cards get no notice of the change.
        Query(m_db->db(), QStringLiteral("update Исполнители set ИспРС=:РС, ИспБанк=:Банк, ИспКС=:КС, ИспБИК=:БИК where ID=:ID"))
            .bind("РС", QStringLiteral("4070281000000000000%1").arg(n))
            .bind("Банк", bank)
            .bind("КС", QStringLiteral("3010181000000000000%1").arg(n))
            .bind("БИК", QStringLiteral("04452500%1").arg(n))
            .bind("ID", id)
            .exec();
    }
    // The row holds main account n of that bank, with the BIK given.
    void expectMainAccount(int id, int n, const QString& bank, const QString& bik)
    {
        // The BIK is a separate argument because the tests type their own into a card: the row
        // then holds account n together with a BIK that does not end in n.
        Query q(m_db->db(), QStringLiteral("select ИспРС, ИспБанк, ИспКС, ИспБИК from Исполнители where ID=:ID"));
        q.bind("ID", id).open();
        EXPECT_EQ(q.str("ИспРС"), QStringLiteral("4070281000000000000%1").arg(n));
        EXPECT_EQ(q.str("ИспБанк"), bank);
        EXPECT_EQ(q.str("ИспКС"), QStringLiteral("3010181000000000000%1").arg(n));
        EXPECT_EQ(q.str("ИспБИК"), bik);
    }
};

}  // namespace

KV_INSTANTIATE_DB_TEST(PerformerCardStoredTexts);

// A taxpayer number and KPP stored longer than the card's fields (a
// spreadsheet import writes the whole cell, up to 50 characters) are shown
// whole, and a save of the card that changes something else keeps them.
TEST_P(PerformerCardStoredTexts, ATaxpayerNumberStoredLongerThanItsFieldIsShownWholeAndKeptByASave)
{
    // This text has 44 characters and the next one 49, both within the 50 an import can write.
    // Between them they cover labelled numbers and numbers parted by a slash, each with extra
    // words that must survive.
    const QString joined = QStringLiteral("ИНН 7701234567 КПП 770101001 (головной офис)");
    const QString split = QStringLiteral("7701234567/770101001 — обособленное подразделение");
    TWorkerManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    const int one = create(l, QStringLiteral("ИП Альфа"), QStringLiteral("111"));
    const int two = create(l, QStringLiteral("ИП Бета"), QStringLiteral("222"));
    for (const auto& [id, stored] : {std::pair{one, joined}, std::pair{two, split}}) {
        ASSERT_NE(id, 0);
        Query(m_db->db(), QStringLiteral("update Исполнители set ИспИННКПП=:И where ID=:ID")).bind("И", stored).bind("ID", id).exec();
        // A guarded pointer, since saving may close and delete the card: it then turns null, and
        // the check at the end of the loop closes the card only if it is still there.
        QPointer<TWorkerEditForm> card = TWorkerEditForm::Open(desk->Host(), id);
        ASSERT_NE(card, nullptr);
        // The expected parts come from the same splitting function, so this checks that the fields
        // do not cut them, not where the text is split.
        const auto [inn, kpp] = SplitInnKpp(stored);
        EXPECT_EQ(card->INN->text(), inn);
        EXPECT_EQ(card->KPP->text(), kpp);
        // Only the fax is changed, which makes a real save happen while the two tax fields stay as
        // they were read.
        card->Fax->setText(QStringLiteral("+7 495 000-00-00"));
        {
            test::ModalAnswerer none;
            card->OKBtnClick();
            flushEvents();
            EXPECT_EQ(none.titles, QStringList());
        }
        Query q(m_db->db(), QStringLiteral("select ИспИННКПП, ИспФакс from Исполнители where ID=:ID"));
        q.bind("ID", id).open();
        // The row must hold the original text character for character, not one put together again
        // from the two fields.
        EXPECT_EQ(q.str("ИспИННКПП"), stored);
        EXPECT_EQ(q.str("ИспФакс"), "+7 495 000-00-00");
        if (card)
            closeWindow(card);
    }
}

// The card's "Доп. счета" window changes the main account in the
// performer's row while the card is open; the card shows it, and its own
// save keeps it (a bank field typed in the card stays as typed).
TEST_P(PerformerCardStoredTexts, TheMainAccountChangedInTheBankWindowIsKeptByTheCardsSave)
{
    TWorkerManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    const int id = create(l, QStringLiteral("ИП Гамма"), QStringLiteral("333"));
    ASSERT_NE(id, 0);
    Query(m_db->db(), QStringLiteral("update Исполнители set ИспРС='40702810000000000001', ИспБанк='Старый банк', "
                                     "ИспКС='30101810000000000001', ИспБИК='044525001' where ID=:ID"))
        .bind("ID", id)
        .exec();
    QPointer<TWorkerEditForm> card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000001");
    // Changed in the card before the bank window touches the account, so there are two competing
    // values for the BIK: this one and 044525002 entered below.
    card->BIK->setText(QStringLiteral("044525777"));

    card->BanksBtn->clicked();
    auto* banks = window<TBankManagerForm>(QStringLiteral("WorkerBankManagerForm1"));
    ASSERT_NE(banks, nullptr);
    // Row 0 is the main account, whose details live in the performer's own row and not among the
    // added accounts.
    banks->Body->List->selectRow(0);
    banks->Body->EditBtn->click();
    auto* account = window<TBankEditForm>(QStringLiteral("BankEditForm1"));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->BankAccount->text(), "40702810000000000001");
    account->BankAccount->setText(QStringLiteral("40702810000000000002"));
    account->BankName->setText(QStringLiteral("Новый банк"));
    account->CorAccount->setText(QStringLiteral("30101810000000000002"));
    account->BIK->setText(QStringLiteral("044525002"));
    account->OKBtn->click();
    flushEvents();

    ASSERT_TRUE(card);
    // The card takes over the three fields it had not changed itself, while the BIK below remains
    // 044525777 as entered in the card.
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000002");
    EXPECT_EQ(card->BankName->text(), "Новый банк");
    EXPECT_EQ(card->CorAccount->text(), "30101810000000000002");
    EXPECT_EQ(card->BIK->text(), "044525777");
    {
        test::ModalAnswerer none;
        card->OKBtnClick();
        flushEvents();
        EXPECT_EQ(none.titles, QStringList());
    }
    // The row had held BIK 044525002 since the bank window's save; the card's save replaces that
    // one field and leaves the other three as the bank window stored them.
    Query q(m_db->db(), QStringLiteral("select ИспРС, ИспБанк, ИспКС, ИспБИК from Исполнители where ID=:ID"));
    q.bind("ID", id).open();
    EXPECT_EQ(q.str("ИспРС"), "40702810000000000002");
    EXPECT_EQ(q.str("ИспБанк"), "Новый банк");
    EXPECT_EQ(q.str("ИспКС"), "30101810000000000002");
    EXPECT_EQ(q.str("ИспБИК"), "044525777");
}

// Another workstation makes a different account the main one while the card
// is open here (no notice reaches this card): the card's save of something
// else keeps that account rather than writing the one it had read back
// over it; a bank field typed in the card stays as typed.
TEST_P(PerformerCardStoredTexts, TheMainAccountChangedOnAnotherWorkstationIsKeptByTheCardsSave)
{
    TWorkerManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    const int id = create(l, QStringLiteral("ИП Дельта"), QStringLiteral("444"));
    ASSERT_NE(id, 0);
    // Stored before the card opens, so account 1 is what the card reads and would write back if it
    // saved all its fields.
    storeMainAccount(id, 1, QStringLiteral("Старый банк"));
    QPointer<TWorkerEditForm> card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000001");
    card->BIK->setText(QStringLiteral("044525777"));
    card->Fax->setText(QStringLiteral("+7 495 111-11-11"));

    // The card still shows account 1 here, as the row is changed by plain SQL; only the save can
    // discover the difference.
    storeMainAccount(id, 2, QStringLiteral("Новый банк"));
    {
        test::ModalAnswerer none;
        card->OKBtnClick();
        flushEvents();
        EXPECT_EQ(none.titles, QStringList());
    }
    // A field left as it was read keeps the row's value, so account, bank and correspondent
    // account are those of n = 2. The BIK differs from the one read, 044525001, and is written as
    // entered.
    expectMainAccount(id, 2, QStringLiteral("Новый банк"), QStringLiteral("044525777"));
    Query q(m_db->db(), QStringLiteral("select ИспФакс from Исполнители where ID=:ID"));
    q.bind("ID", id).open();
    EXPECT_EQ(q.str("ИспФакс"), "+7 495 111-11-11");
}

// The main account's card of "Доп. счета" is open while another workstation
// stores a different account in the performer's row: saving the card writes
// the fields typed in it, not the others as it had read them over the ones
// stored meanwhile.
TEST_P(PerformerCardStoredTexts, TheMainAccountCardWritesOnlyWhatWasTypedInIt)
{
    TWorkerManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    const int id = create(l, QStringLiteral("ИП Эпсилон"), QStringLiteral("555"));
    ASSERT_NE(id, 0);
    storeMainAccount(id, 1, QStringLiteral("Старый банк"));
    // kMainBankAccount opens the account kept in the performer's own row, so the same columns are
    // at stake as with the performer's card.
    QPointer<TBankEditForm> account = TBankEditForm::Open(desk->Host(), BankOwner::Worker, id, kMainBankAccount);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->BankAccount->text(), "40702810000000000001");
    account->BIK->setText(QStringLiteral("044525777"));

    storeMainAccount(id, 2, QStringLiteral("Новый банк"));
    {
        test::ModalAnswerer none;
        account->OKBtn->click();
        flushEvents();
        EXPECT_EQ(none.titles, QStringList());
    }
    // One field comes from the account card and three from the row as changed meanwhile; neither
    // 044525001 nor 044525002 remains as the BIK.
    expectMainAccount(id, 2, QStringLiteral("Новый банк"), QStringLiteral("044525777"));
}

// The CRM card stores the performer's name, phone, e-mail, address and notes
// while the performer card is open: the card's save of something else keeps
// them; a field typed in the card stays as typed.
TEST_P(PerformerCardStoredTexts, WhatTheCrmCardStoredMeanwhileIsKeptByTheCardsSave)
{
    const int id = create(list(), QStringLiteral("ИП Жук"), QStringLiteral("+7 900 000-00-01"));
    ASSERT_NE(id, 0);
    QPointer<TWorkerEditForm> card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    card->Fax->setText(QStringLiteral("+7 495 222-22-22"));
    // The e-mail is changed on both sides, here and by the update below, to show which value wins;
    // the fax is changed only in the card.
    card->EMAIL->setText(QStringLiteral("typed@zhuk.ru"));
    Query(m_db->db(), QStringLiteral("update Исполнители set Исполнитель='ИП Жуков', ИспТел='+7 900 000-00-02', ИспEMAIL='crm@zhuk.ru', "
                                     "ИспАдрес='Новый адрес', Примечание='новые заметки' where ID=:ID"))
        .bind("ID", id)
        .exec();
    // It stays alive through the save so that a message about the conflicting changes, if one
    // appeared, would be recorded and fail the check on titles.
    test::ModalAnswerer none;
    card->OKBtnClick();
    flushEvents();
    EXPECT_EQ(none.titles, QStringList());
    Query q(m_db->db(), QStringLiteral("select * from Исполнители where ID=:ID"));
    q.bind("ID", id).open();
    // Name, phone, address and notes come from the update, the fax from the card, and for the
    // e-mail, changed in both places, the card's value is kept.
    EXPECT_EQ(q.str("Исполнитель"), "ИП Жуков");
    EXPECT_EQ(q.str("ИспТел"), "+7 900 000-00-02");
    EXPECT_EQ(q.str("ИспEMAIL"), "typed@zhuk.ru");
    EXPECT_EQ(q.str("ИспАдрес"), "Новый адрес");
    EXPECT_EQ(q.str("Примечание"), "новые заметки");
    EXPECT_EQ(q.str("ИспФакс"), "+7 495 222-22-22");
}

/*
 * Drives the CRM window and the cards it opens through their real widgets over an SQLite test
 * database, and checks both what the user sees and what lands in the tables. Tests seed rows with
 * plain SQL, open the window through the desktop, click, and read the rows back. Windows are
 * looked up by object name, so a pointer got that way holds only until its window closes, and
 * settle() has to run before a lookup that depends on a window having closed or opened. A modal
 * dialog blocks the click that raises it, so its ModalAnswerer must exist before that click.
 */
#include "clients/Customers.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/CustomerEditUnit.h"
#include "clients/windows/ManagerUnit.h"
#include "crm/Crm.h"
#include "crm/windows/CRMModulUnit.h"
#include "crm/windows/CrmCommands.h"
#include "crm/windows/PerformerUnit.h"
#include "crm/windows/PotentClientEditUnit.h"
#include "crm/windows/ReminderAlertUnit.h"
#include "crm/windows/ReminderUnit.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/DialogMessages.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Lets closed windows really go away. Deferred deletions are sent by name because a plain
// processEvents() outside a running event loop may leave them queued, and a later lookup by name
// would then still find the closed window.
void settle()
{
    // Handling one round can post further events, for instance when a destroyed card makes its
    // owner reload, so a single pass would not be enough.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Answers "Да" to a question and OK to any other dialog.
void sayYes(QDialog* d)
{
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Returns the name column in row order, so comparing it with a list checks the sorting as well as
// the content. Cells hold HTML, with the search hit marked by a font tag, hence the conversion to
// plain text.
QStringList names(const TCRMModulForm* w)
{
    QStringList out;
    for (int r = 0; r < w->RowCount(); ++r)
        out << ui::PlainCellText(w->Grid->item(r, 1)->text());
    return out;
}

}  // namespace

// The fixture signs in user 1 with full rights on a Monday at 14:20:30 and shows a desktop with
// the CRM commands bound. Tests withdraw rights or change the session afterwards, before they open
// the window or change its tab.
class CrmWindows : public ::testing::Test {
protected:
    // The order matters: the context gets its folders, user, messages and clock before the desktop
    // is built on it, and commands are bound before the desktop hides unavailable ones and applies
    // rights.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        // The language file is copied from the folder named by KV_PROGRAM_DIR, so that variable
        // must be set for the Russian texts compared below. The program folder itself is a
        // temporary one.
        QFile::copy(QDir(qEnvironmentVariable("KV_PROGRAM_DIR")).filePath(QStringLiteral("Russian.lng")),
                    QDir(program.path()).filePath(QStringLiteral("Russian.lng")));
        // ProgramDir and WorkDir are given with a trailing slash, AppDataDir without one; keep the
        // difference when changing these lines.
        ctx.env().ProgramDir = program.path() + u'/';
        ctx.env().WorkDir = data.path() + u'/';
        ctx.env().AppDataDir = data.path();
        // User 1 is also the default owner in contact() and the default manager in client(), so
        // rows seeded without naming a user belong to the signed-in one.
        ctx.session().UserID = 1;
        ctx.setOpener(opener);
        ctx.setMessages(std::make_shared<DialogMessages>());
        ctx.setClock(clock);
        test::GrantAllRights(ctx.rights());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindCrmCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1400, 900);
        desk->show();
        // Qt fires window shortcuts only in the active window, so the desktop is activated before
        // tests send keys such as F1 and F2.
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
        // Clients are seeded into the group with the lowest ID, which relies on the test database
        // coming with at least one group.
        Query c(db(), QStringLiteral("select min(ID) as ID from Группы"));
        c.open();
        category = c.integer("ID");
        // A second active user, whose rows play the part of somebody else's contacts and clients.
        // The boolean goes through the dialect because its stored form depends on the backend.
        Query u(db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Петров П.П.', 'petrov', :Да)"));
        u.bind("Да", db().dialect().GetBool(true)).exec();
        petrov = int(u.lastInsertId());
    }
    // The desktop is destroyed while the context and database still exist, and settle() then runs
    // the deletions it left queued before those members go as well.
    void TearDown() override
    {
        desk.reset();
        settle();
    }

    db::Database& db() { return m_db->db(); }
    QVariant yes() { return db().dialect().GetBool(true); }
    // Gives null both when no window has that name and when it has another class, so the same call
    // serves to get a card and to check that it has closed.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    TRemForm* reminders() const { return desk->findChild<TRemForm*>(QStringLiteral("RemForm")); }
    // One bound value fills both User_ID and Manager_ID, so the contact's owner is its manager
    // too. Passing true and petrov makes a private contact of another user. The phone is the same
    // for each seeded contact.
    int contact(int type, const QString& name, bool personal = false, int user = 1)
    {
        Query q(db());
        q.add(QStringLiteral("insert into CRM_контакты (ТипКонтакта, Контакт, КонтактТел, Личный, User_ID, Manager_ID)"));
        q.add(QStringLiteral("values (:Т, :К, '+7 900', :Л, :U, :U)"));
        q.bind("Т", type).bind("К", name).bind("Л", db().dialect().GetBool(personal)).bind("U", user).exec();
        return int(q.lastInsertId());
    }
    // The client is stored as active, in the fixture's group; an inactive one would be missing
    // from the client tab. Without a phone argument an empty string is bound.
    int client(const QString& name, int manager = 1, const QString& phone = {})
    {
        Query q(db());
        q.add(QStringLiteral("insert into Клиенты (Организация, Группа_ID, Manager_ID, КлтТел, Активно)"));
        q.add(QStringLiteral("values (:О, :Г, :М, :Т, :Да)"));
        q.bind("О", name).bind("Г", category).bind("М", manager).bind("Т", phone).bind("Да", yes()).exec();
        return int(q.lastInsertId());
    }
    // The link argument is the name of the column that ties the note to its owner, Контакт_ID or
    // Клиент_ID. Column names cannot be bound as parameters, hence arg(); the returned ID lets a
    // test follow the same note after a transfer.
    int note(const QString& link, int id)
    {
        Query q(db(), QStringLiteral("insert into Взаимоотношения (%1, Инфо, Автор_ID) values (:ID, 'звонок', 1)").arg(link));
        q.bind("ID", id).exec();
        return int(q.lastInsertId());
    }
    // An invalid QVariant means the row does not exist, so isValid() on the ID column serves as an
    // existence test. Table and column are spliced into the statement and must come from the test
    // itself.
    QVariant value(const QString& table, const QString& column, int id)
    {
        Query q(db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(column, table));
        q.bind("ID", id).open();
        return q.isEmpty() ? QVariant() : q.value(column);
    }
    // Uses EXPECT instead of ASSERT because ASSERT macros work only in functions returning void.
    // The result can therefore be null, and a caller that cannot go on without the window has to
    // assert that.
    TCRMModulForm* openCrm(int tab)
    {
        EXPECT_TRUE(desk->RunCommand(cmd::CRMBtn));
        auto* w = window<TCRMModulForm>(QStringLiteral("CRMModulForm1"));
        if (w)
            w->SetTab(tab);
        return w;
    }
    // Needs an exact match of the plain name. When nothing matches, the earlier selection stays in
    // place, so ignoring the false result would let the next button act on the wrong row.
    bool select(TCRMModulForm* w, const QString& name)
    {
        for (int r = 0; r < w->RowCount(); ++r)
            if (ui::PlainCellText(w->Grid->item(r, 1)->text()) == name) {
                w->Grid->selectRow(r);
                return true;
            }
        return false;
    }

    // Members are destroyed in reverse order, so the database, declared first, outlives the
    // context and the desktop that use it.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    // The odd 30 seconds show whether times derived from the clock are cut to whole minutes.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 4), QTime(14, 20, 30)));
    test::TempDir data;
    test::TempDir program;
    std::unique_ptr<TDesktopForm> desk;
    int category = 0;
    int petrov = 0;
};

TEST_F(CrmWindows, TheRibbonOpensTheWindowWhereContactsAreMadeFoundAndDeleted)
{
    client(QStringLiteral("Ромашка"));
    ASSERT_TRUE(desk->Command(cmd::CRMBtn)->isVisible());
    TCRMModulForm* w = openCrm(crm::Client);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ContactType(), crm::Client);
    EXPECT_EQ(names(w), QStringList{QStringLiteral("Ромашка")});
    // isVisibleTo() asks whether the button would show if the window did, so the result does not
    // depend on the window really being on screen.
    EXPECT_TRUE(w->FilterBtn->isVisibleTo(w));
    EXPECT_FALSE(w->ExportBtn->isVisibleTo(w));
    EXPECT_FALSE(w->AllContacts->isEnabled());

    // The same window is reused for the next tab, and the two buttons swap: filtering belongs to
    // clients, export to potential clients.
    w->SetTab(crm::Potential);
    EXPECT_FALSE(w->FilterBtn->isVisibleTo(w));
    EXPECT_TRUE(w->ExportBtn->isVisibleTo(w));
    EXPECT_TRUE(w->NoResult->isVisibleTo(w));
    w->NewBtn->click();
    auto* card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый контакт");
    EXPECT_EQ(card->OKBtn->text(), "Создать");
    EXPECT_TRUE(card->MyContact->isVisibleTo(card));
    EXPECT_FALSE(card->OpenClientCardBtn->isVisibleTo(card));
    // The apostrophe would end an SQL literal and the percent sign is a LIKE wildcard, so this one
    // name tries both the saving and the searching further down.
    card->ClientOrganization->setText(QStringLiteral("O'Brien 100%"));
    // A call at 14:20 is proposed for 15:20 and needs a phone.
    card->NeedRing->click();
    // 14:20:30 plus one hour is 15:20:30, and the seconds are dropped, since the comparison is
    // with 15:20:00.
    EXPECT_EQ(card->RingTime->time(), QTime(15, 20));
    EXPECT_TRUE(card->NeedRemember->isVisibleTo(card));
    {
        // The refused OK leaves the card open with its entries, which is why the test can add the
        // phone and press the button again on the same card.
        test::ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    card->Phone->setText(QStringLiteral("+7 900 111-22-33"));
    card->OKBtn->click();
    settle();
    EXPECT_EQ(window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1")), nullptr);
    // No search is run here: saving the card has to refresh the list by itself. The next contact
    // is inserted behind the window's back and so needs FindBtnClick() to appear.
    EXPECT_EQ(names(w), QStringList{QStringLiteral("O'Brien 100%")});
    EXPECT_EQ(ui::PlainCellText(w->Grid->item(0, 5)->text()), "04.03.2024  15:20");
    contact(crm::Potential, QStringLiteral("Другой"));
    w->FindBtnClick();
    EXPECT_EQ(w->RowCount(), 2);

    // The keyword as typed, marked in red in the name.
    w->KeyWord->setText(QStringLiteral("0%"));
    // As a wildcard, the percent sign would let a bare 0 match, and the other contact has one in
    // its phone +7 900. One row in the result shows that the sign is searched for literally.
    w->FindBtn->click();
    ASSERT_EQ(names(w), QStringList{QStringLiteral("O'Brien 100%")});
    EXPECT_TRUE(w->Grid->item(0, 1)->text().contains(QStringLiteral("<font color=\"#FF0000\">0%</font>")));
    // Pasted into the statement, this keyword would make the condition true for each row. Taken as
    // text it matches nothing, and with no row to select CurrentID() falls back to 0.
    w->KeyWord->setText(QStringLiteral("' or 1=1 --"));
    w->FindBtn->click();
    EXPECT_TRUE(w->NoResult->isVisibleTo(w));
    EXPECT_EQ(w->CurrentID(), 0);
    w->KeyWord->clear();
    w->FindBtn->click();

    // Editing keeps the row selected; F2 opens the card.
    ASSERT_TRUE(select(w, QStringLiteral("Другой")));
    QTest::keyClick(w->Grid, Qt::Key_F2);
    card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Редактирование контакта");
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    // The choice of a private contact is offered while creating and hidden while editing; the
    // transfer button takes the opposite course.
    EXPECT_FALSE(card->MyContact->isVisibleTo(card));
    EXPECT_TRUE(card->ChangeBtn->isVisibleTo(card));
    card->ClientOrganization->setText(QStringLiteral("Другой 2"));
    card->OKBtn->click();
    settle();
    // The row is not selected again by the test, so the name shows that the selection followed the
    // contact through the reload although its text changed.
    EXPECT_EQ(w->CurrentName(), "Другой 2");

    // Deleting asks, then the row goes.
    {
        // The local variable hides the fixture's yes() within this block. The deletion concerns
        // the row left selected by the edit before it.
        test::ModalAnswerer yes(sayYes);
        w->DelBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    settle();
    EXPECT_EQ(names(w), QStringList{QStringLiteral("O'Brien 100%")});
}

// Rights are withdrawn before the window is opened, so its first tab is chosen under the reduced
// set. All three contacts share one tab, and only their privacy and owner differ.
TEST_F(CrmWindows, TabsRightsAndPersonalContacts)
{
    contact(crm::Other, QStringLiteral("Общий"));
    contact(crm::Other, QStringLiteral("Мой личный"), true);
    // This one must stay out of the unfiltered list, both filters and the search, although its
    // name also contains the word searched for below.
    contact(crm::Other, QStringLiteral("Чужой личный"), true, petrov);
    ctx.rights().ACCESS_CRM_CLIENT = false;
    ctx.rights().ACCESS_CRM_POTENTIAL = false;
    ctx.rights().ACCESS_MANAGER_EDIT = false;
    // Opened without openCrm(), which would pick a tab itself and so hide the choice being tested.
    TCRMModulForm* w = TCRMModulForm::Open(desk->Host());
    ASSERT_NE(w, nullptr);
    // The first allowed tab.
    EXPECT_EQ(w->ContactType(), crm::Other);
    // The expected order is alphabetical and not the order of insertion, since Общий was stored
    // first.
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("Мой личный"), QStringLiteral("Общий")}));
    w->CommonContacts->click();
    EXPECT_EQ(names(w), QStringList{QStringLiteral("Общий")});
    w->MyContacts->click();
    EXPECT_EQ(names(w), QStringList{QStringLiteral("Мой личный")});
    EXPECT_FALSE(w->ManagerBtn->isVisibleTo(w));
    // Unticking every field searches the name again.
    w->AllContacts->click();
    w->KeyWord->setText(QStringLiteral("личный"));
    // The boxes are cleared one by one and the search is never started by hand, so clearing a box
    // has to run it. With the last box gone there would be no field to search, and the name field
    // comes back.
    for (QCheckBox* b : {w->ClientField, w->PhoneField, w->MailField})
        b->setChecked(false);
    EXPECT_TRUE(w->ClientField->isChecked());
    EXPECT_EQ(names(w), QStringList{QStringLiteral("Мой личный")});
    // A tab without its right is refused silently: the current one stays, with its contact type.
    w->SetTab(crm::Potential);
    EXPECT_EQ(w->ContactType(), crm::Other);
}

TEST_F(CrmWindows, TheMassMailingIsOfferedOnlyWithItsRight)
{
    QList<int> mailed;
    // The callback stands in for the mailing window and records the tab it is called for. It holds
    // a reference to the local list, so the list must exist whenever the button is clicked.
    SetCrmMailer(desk->Host(), [&mailed](int type) { mailed << type; });
    ctx.rights().ACCESS_CONTROL_MAIL = false;
    TCRMModulForm* w = openCrm(crm::Potential);
    ASSERT_NE(w, nullptr);
    for (int tab : {crm::Client, crm::Potential, crm::Other, crm::Performer}) {
        w->SetTab(tab);
        EXPECT_FALSE(w->SendBtn->isVisibleTo(w)) << tab;
    }
    // Hiding a button does not stop click() from working, so the empty list shows that the click
    // itself leads nowhere without the right.
    w->SendBtn->click();
    EXPECT_TRUE(mailed.isEmpty());

    ctx.rights().ACCESS_CONTROL_MAIL = true;
    // Changing the tab makes the window look at the rights again. The last tab visited was another
    // one, so this is a real change.
    w->SetTab(crm::Other);
    EXPECT_TRUE(w->SendBtn->isVisibleTo(w));
    w->SendBtn->click();
    EXPECT_EQ(mailed, QList<int>{crm::Other});
}

// Nothing may move before the client is stored. The transfer is therefore run twice: once
// cancelled, when the contact must survive, and once finished, when the contact goes and its note
// passes to the new client.
TEST_F(CrmWindows, AContactBecomesAClientWithItsHistoryOnlyWhenTheClientIsStored)
{
    const int k = contact(crm::Potential, QStringLiteral("Перспектива"));
    const int n = note(QStringLiteral("Контакт_ID"), k);
    TCRMModulForm* w = openCrm(crm::Potential);
    ASSERT_TRUE(select(w, QStringLiteral("Перспектива")));
    w->EditBtn->click();
    auto* card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    {
        test::ModalAnswerer yes(sayYes);
        card->ChangeBtnClick();
        // Two dialogs come in turn: a question, answered with Yes, and then a notice, closed with
        // OK. sayYes() handles both.
        EXPECT_EQ(yes.titles, (QStringList{"Перенос потенциального клиента", "Внимание"}));
    }
    settle();
    // The card opened by the CRM window has a name of its own, with a CRM prefix. It arrives
    // filled from the contact, including a group, which the contact does not have.
    auto* clientCard = window<TClientEditForm>(QStringLiteral("CRMClientEditForm1"));
    ASSERT_NE(clientCard, nullptr);
    EXPECT_EQ(clientCard->ClientOrganization->text(), "Перспектива");
    EXPECT_EQ(clientCard->Phone->text(), "+7 900");
    EXPECT_FALSE(clientCard->ClientGroup->currentText().isEmpty());
    // Cancelled: the contact and its history are whole.
    clientCard->SubWindow()->close();
    settle();
    EXPECT_TRUE(value(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());

    ASSERT_TRUE(select(w, QStringLiteral("Перспектива")));
    w->EditBtn->click();
    card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    {
        test::ModalAnswerer yes(sayYes);
        card->ChangeBtnClick();
    }
    settle();
    clientCard = window<TClientEditForm>(QStringLiteral("CRMClientEditForm1"));
    ASSERT_NE(clientCard, nullptr);
    // A client needs its first contact person: the card stores it first.
    clientCard->AddBtn->click();
    auto* person = window<TCustomerEditForm>(QStringLiteral("CustomerEditForm1"));
    ASSERT_NE(person, nullptr);
    person->CustomerName->setText(QStringLiteral("Иван"));
    person->CustomerPhone->setText(QStringLiteral("79001112233"));
    person->OKBtn->click();
    settle();
    // The client row may already exist here, because the person needs it, yet the contact must
    // still be there: only the card's own OK completes the transfer.
    EXPECT_TRUE(value(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    clientCard->OKBtn->click();
    settle();
    EXPECT_FALSE(value(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    Query c(db(), QStringLiteral("select ID, Группа_ID from Клиенты where Организация='Перспектива'"));
    c.open();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_GT(c.integer("Группа_ID"), 0);
    // The note is looked up by its old ID, so this shows that the same row was linked to the
    // client and not copied.
    EXPECT_EQ(value(QStringLiteral("Взаимоотношения"), QStringLiteral("Клиент_ID"), n).toInt(), c.integer("ID"));
    EXPECT_TRUE(names(w).isEmpty());
}

// The two transfers differ. A client is deactivated and a new contact row is made from it, while
// another contact keeps its row and only changes its type.
TEST_F(CrmWindows, AClientBecomesAPotentialClientAndAnotherContactAPotentialOne)
{
    const int c = client(QStringLiteral("Бывший"), 1, QStringLiteral("111"));
    const int n = note(QStringLiteral("Клиент_ID"), c);
    const int other = contact(crm::Other, QStringLiteral("Прочий"));
    TCRMModulForm* w = openCrm(crm::Client);
    ASSERT_TRUE(select(w, QStringLiteral("Бывший")));
    w->EditBtn->click();
    auto* card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Редактирование клиента");
    EXPECT_TRUE(card->OpenClientCardBtn->isVisibleTo(card));
    EXPECT_TRUE(card->ClientToPotentBtn->isVisibleTo(card));
    {
        test::ModalAnswerer yes(sayYes);
        card->ClientToPotentBtnClick();
        EXPECT_EQ(yes.titles, (QStringList{"Перенос клиента", "Внимание"}));
    }
    settle();
    // The client row remains and is marked inactive, so documents that refer to it keep their
    // target, and the client tab leaves it out.
    EXPECT_FALSE(db().dialect().GetBoolValue(value(QStringLiteral("Клиенты"), QStringLiteral("Активно"), c)));
    Query q(db(), QStringLiteral("select ID, ТипКонтакта, КонтактТел from CRM_контакты where Контакт='Бывший'"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.integer("ТипКонтакта"), crm::Potential);
    // The phone 111 differs from the one contact() gives, so it can only have come from the
    // client.
    EXPECT_EQ(q.str("КонтактТел"), "111");
    EXPECT_EQ(value(QStringLiteral("Взаимоотношения"), QStringLiteral("Контакт_ID"), n).toInt(), q.integer("ID"));
    EXPECT_TRUE(names(w).isEmpty());

    w->SetTab(crm::Other);
    ASSERT_TRUE(select(w, QStringLiteral("Прочий")));
    w->EditBtn->click();
    card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->PotentBtn->isVisibleTo(card));
    {
        test::ModalAnswerer yes(sayYes);
        card->PotentBtnClick();
        // One title is expected here, against two for the client: no notice follows the question.
        EXPECT_EQ(yes.titles, QStringList{"Перенос контакта"});
    }
    settle();
    EXPECT_EQ(value(QStringLiteral("CRM_контакты"), QStringLiteral("ТипКонтакта"), other).toInt(), crm::Potential);
    EXPECT_TRUE(names(w).isEmpty());
}

// The same course as for a client, but through the performer's card: the contact is removed and
// its note linked to the performer once that card is stored.
TEST_F(CrmWindows, AContactBecomesAPerformer)
{
    const int k = contact(crm::Other, QStringLiteral("Грузовичков"));
    const int n = note(QStringLiteral("Контакт_ID"), k);
    TCRMModulForm* w = openCrm(crm::Other);
    ASSERT_TRUE(select(w, QStringLiteral("Грузовичков")));
    w->EditBtn->click();
    auto* card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->PerformerBtn->isVisibleTo(card));
    {
        test::ModalAnswerer yes(sayYes);
        card->PerformerBtnClick();
        EXPECT_EQ(yes.titles, (QStringList{"Перенос контакта", "Внимание"}));
    }
    settle();
    auto* worker = window<TWorkerEditForm>(QStringLiteral("CRMWorkerEditForm1"));
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->WorkerName->text(), "Грузовичков");
    {
        // This answers whatever the card may ask while saving; the titles are left unchecked
        // because they are not the subject here.
        test::ModalAnswerer ok(sayYes);
        worker->OKBtn->click();
    }
    settle();
    Query p(db(), QStringLiteral("select ID from Исполнители where Исполнитель='Грузовичков'"));
    p.open();
    ASSERT_FALSE(p.isEmpty());
    EXPECT_FALSE(value(QStringLiteral("CRM_контакты"), QStringLiteral("ID"), k).isValid());
    EXPECT_EQ(value(QStringLiteral("Взаимоотношения"), QStringLiteral("Исполнитель_ID"), n).toInt(), p.integer("ID"));
    w->SetTab(crm::Performer);
    // Looks for the name instead of comparing the whole list, so performers that the database
    // already holds do not matter.
    EXPECT_TRUE(names(w).contains(QStringLiteral("Грузовичков")));
}

TEST_F(CrmWindows, ManagersHistoryAndHiddenPhones)
{
    const int k = contact(crm::Potential, QStringLiteral("Контакт"));
    client(QStringLiteral("Чужой клиент"), petrov, QStringLiteral("74951234567"));
    ctx.session().HideContacts = true;
    TCRMModulForm* w = openCrm(crm::Client);
    ASSERT_EQ(w->RowCount(), 1);
    // An eleven-digit phone shows as eight black circles, so the mask does not give away its
    // length.
    EXPECT_EQ(w->Grid->item(0, 3)->text(), QString(8, QChar(0x25CF)));
    EXPECT_EQ(ui::PlainCellText(w->Grid->item(0, 4)->text()), "Петров П.П.");
    w->Grid->selectRow(0);
    w->ManagerBtn->click();
    EXPECT_NE(window<TManagerForm>(QStringLiteral("ManagerForm1")), nullptr);

    w->SetTab(crm::Potential);
    ASSERT_TRUE(select(w, QStringLiteral("Контакт")));
    // The same button opens another window here: the manager form for a client, the picker for a
    // contact. The manager form stays open until the CRM window closes at the end.
    w->ManagerBtn->click();
    auto* picker = window<TPerformerForm>(QStringLiteral("PerformerForm1"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Manager->currentData().toInt(), 1);
    // F1: the picker's own help page.
    ctx.env().Settings.serviceHost = QStringLiteral("https://help.kalvaro.test");
    // The address is built after the host is set and checked for being non-empty, as two empty
    // strings would otherwise compare equal.
    const QString help = ctx.env().Settings.serviceUrl(
        QStringLiteral("/help/crm___upravlenie_vzaimootnosheniyami_s_klientami.html"));
    ASSERT_FALSE(help.isEmpty());
    QTest::keyClick(picker, Qt::Key_F1);
    ASSERT_FALSE(opener->opened.isEmpty());
    EXPECT_EQ(opener->opened.last(), help);
    // The manager is found by user ID because the order of the list is not known to the test.
    picker->Manager->setCurrentIndex(picker->Manager->findData(petrov));
    picker->OKBtn->click();
    settle();
    EXPECT_EQ(value(QStringLiteral("CRM_контакты"), QStringLiteral("Manager_ID"), k).toInt(), petrov);
    EXPECT_EQ(ui::PlainCellText(w->Grid->item(0, 4)->text()), "Петров П.П.");

    w->RelationBtn->click();
    auto* history = window<TRelationHistoryForm>(QStringLiteral("RelationHistoryForm1"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->ContactType, crm::Potential);
    // Despite its name the field holds the contact's ID here, so it has to be read together with
    // ContactType: clients and contacts are numbered in separate tables.
    EXPECT_EQ(history->Client_ID, k);
    // Closing the CRM window closes what it opened.
    w->SubWindow()->close();
    settle();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("RelationHistoryForm1")), nullptr);
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("ManagerForm1")), nullptr);
}

// Follows the planned call from the contact card through the reminder window into the reminder
// file. The bracket and the tag in the name have a meaning in ini files and HTML and must come
// through unchanged.
TEST_F(CrmWindows, APlannedCallGetsItsReminder)
{
    TCRMModulForm* w = openCrm(crm::Potential);
    w->NewBtn->click();
    auto* card = window<TPotentClientEditForm>(QStringLiteral("PotentClientEditForm1"));
    ASSERT_NE(card, nullptr);
    card->ClientOrganization->setText(QStringLiteral("Звонок ]<b>"));
    card->Phone->setText(QStringLiteral("+7 900 000"));
    card->NeedRing->click();
    card->NeedRemember->setChecked(true);
    QStringList seen;
    // The reminder window appears inside the click on OK. ReadyBtn stores the entry and must come
    // before accept(), which merely closes the window.
    test::ModalAnswerer save([&seen](QDialog* d) {
        if (auto* rem = qobject_cast<TRemForm*>(d)) {
            seen << rem->TitleEdit->text() << rem->RemindEdit->text();
            rem->ReadyBtn->click();
            rem->accept();
        } else {
            d->accept();
        }
    });
    card->OKBtn->click();
    settle();
    EXPECT_EQ(seen, (QStringList{"Позвонить: Звонок ]<b>", "+7 900 000"}));
    // A reminder is found by its text, and the text of a planned call is the phone, so the phone
    // is the key.
    const std::optional<Reminder> r = ReminderFile(QDir(data.path()).filePath(QStringLiteral("Events.rem"))).Find(
        QStringLiteral("+7 900 000"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Title, "Позвонить: Звонок ]<b>");
    EXPECT_EQ(r->Date, "04.03.2024");
    EXPECT_EQ(r->timeText(), "15:20");
}

// Checks that no text is cut off at two font sizes. The windows are built without a desktop and
// filled so that optional parts show too; the size is set before they are built.
TEST_F(CrmWindows, WindowsFitTheirTexts)
{
    const int k = contact(crm::Other, QStringLiteral("Контакт"));
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        TCRMModulForm crmWindow(ctx);
        test::ShowLaidOut(&crmWindow);
        EXPECT_EQ(test::TextFaults(&crmWindow), QStringList()) << points;
        for (int type : {crm::Potential, crm::Client, crm::Other, crm::Performer}) {
            TPotentClientEditForm card(ctx);
            CrmCard c;
            c.Type = type;
            // Only the last contact type has a stored row to refer to; the other cards are laid
            // out with no record behind them.
            c.ID = type == crm::Other ? k : 0;
            // A planned call is set so that the fields for its date and time take part in the
            // layout.
            c.Call = true;
            c.CallTime = clock->now();
            card.LoadCard(c);
            test::ShowLaidOut(&card);
            EXPECT_EQ(test::TextFaults(&card), QStringList()) << points << " type " << type;
        }
        TPerformerForm picker(ctx);
        picker.LoadData();
        test::ShowLaidOut(&picker);
        EXPECT_EQ(test::TextFaults(&picker), QStringList()) << points;
        TRemForm rem(ctx);
        rem.NewReminder(rem::Yearly);
        test::ShowLaidOut(&rem);
        EXPECT_EQ(test::TextFaults(&rem), QStringList()) << points;
        rem.hide();
        ReminderSettings settings;
        // The alert uses the language held by the reminder window, which is declared earlier and
        // therefore destroyed later.
        TReminderAlertWindow alert(rem.Language(), settings);
        Reminder r;
        r.Text = QStringLiteral("Текст напоминания");
        r.Title = QStringLiteral("Заголовок");
        r.RemType = rem::Yearly;
        // Months count from zero, so 2 is March.
        r.Month = QStringLiteral("2");
        r.DayOfMonth = QStringLiteral("15");
        alert.AddAlert(BuildReminderAlert(r, {3, false}, clock->now(), rem.Language()));
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(&alert), QStringList()) << points;
        alert.hide();
    }
}

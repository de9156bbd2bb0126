#include "clients/Clients.h"
#include "clients/Customers.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ClientFilterUnit.h"
#include "clients/windows/ClientManagerUnit.h"
#include "clients/windows/ClientSearchUnit.h"
#include "clients/windows/ClientsCommands.h"
#include "clients/windows/CompanyGroupUnit.h"
#include "clients/windows/CustomerEditUnit.h"
#include "clients/windows/ManagerUnit.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/DialogMessages.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/QtPrinters.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace kv::testing {

// A window that asks the client windows for results in its slots, as the
// order window will.
class TOrderProbeForm : public TChildForm {
    Q_OBJECT

public:
    // The form handles nothing itself. A test passes its Ref() and a slot number to a client
    // window and later reads the answer with ctx.exchange().Take(), so the number given at opening
    // and the one taken must agree.
    explicit TOrderProbeForm(AppContext& ctx) : TChildForm(ctx) { setWindowTitle(QStringLiteral("Заказ")); }
};

}  // namespace kv::testing

using kv::testing::TOrderProbeForm;

namespace {

// Runs what a click or close has only queued. Deferred deletes are sent explicitly, because
// processEvents() called from a test body doesn't carry out deleteLater().
void settle()
{
    // Handling one event can post another, for example a close that posts a delete, so a single
    // pass may leave work behind; three passes cover such short chains.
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

// Reads column 1 of the rows that aren't hidden. The quick search hides rows and leaves them in
// the table, so rowCount() alone would still count the ones filtered out. Visible rows must have
// an item in that column. The texts are the raw cell texts, with markup such as <b> included.
QStringList shownTexts(const ui::TSearchGrid* grid)
{
    QStringList l;
    for (int r = 0; r < grid->Grid->rowCount(); ++r)
        if (!grid->Grid->isRowHidden(r))
            l << grid->Grid->item(r, 1)->text();
    return l;
}

}  // namespace

// Shared ground for the tests: one user logged in with every right, one client group, one further
// user and an empty desktop. The helpers client() and contact() add rows, while window() and
// stored() look at the result on screen and in the table.
class ClientWindows : public ::testing::Test {
protected:
    // The database the windows run on; a suite over both databases gives
    // its parameter.
    virtual db::Backend Backend() const { return db::Backend::SQLite; }

    // The order matters: the database and context come first, then the session, rights and
    // folders, and last the desktop, which is built on that context and applies the rights it
    // finds there.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(Backend());
        // StartContext() does the whole start on SQLite. On the other backend the program folder
        // is set and the connection opened here from the test database's own parameters.
        if (Backend() == db::Backend::SQLite) {
            test::StartContext(ctx, *m_db);
        } else {
            ctx.env().ProgramDir = m_db->dir().path();
            ctx.db().open(m_db->params());
        }
        // User 1 is also the default manager in client(), so clients made without naming a manager
        // belong to the logged-in user.
        ctx.session().UserID = 1;
        // The recorder collects what the windows ask to have opened, such as tel: links or
        // exported files, and tests compare its list afterwards.
        ctx.setOpener(opener);
        ctx.setMessages(std::make_shared<DialogMessages>());
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        test::GrantAllRights(ctx.rights());
        desk = std::make_unique<TDesktopForm>(ctx);
        // Commands are bound before the two calls that settle which of them show; the first test
        // relies on ClientManagerBtn still being visible after both.
        BindClientsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1400, 900);
        desk->show();
        // Keyboard focus in Qt goes to widgets of the active window, so the tests that move focus
        // between fields need the desktop shown and active.
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
        // Takes the lowest group the new database already contains, so at least one must exist.
        // Its ID goes into rows made by client(), and its name is what tests look for in the
        // card's combo box.
        Query c(m_db->db(), QStringLiteral("select min(ID) as ID from Группы"));
        c.open();
        category = c.integer("ID");
        Query g(m_db->db(), QStringLiteral("select Наименование from Группы where ID=:ID"));
        g.bind("ID", category).open();
        categoryName = g.str("Наименование");
        // A second manager, needed wherever a client must belong to someone other than the
        // logged-in user. The flag is bound through the dialect, so that the same insert works on
        // either backend.
        Query u(m_db->db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Петров П.П.', 'petrov', :Да)"));
        u.bind("Да", m_db->db().dialect().GetBool(true)).exec();
        petrov = int(u.lastInsertId());
    }
    // The desktop is deleted here, ahead of the members, and settle() then finishes deferred
    // deletes while the context and database those windows use still exist.
    void TearDown() override
    {
        desk.reset();
        settle();
    }

    db::Database& db() { return m_db->db(); }
    // Gives null both when no child has this name and when the child is of another class, so one
    // ASSERT_NE checks name and type together. It also serves to show that a window has gone.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    TOrderProbeForm* probe() { return OpenChildWindow<TOrderProbeForm>(*desk, {.name = QStringLiteral("OrderForm")}); }
    // Closes the MDI frame around the form, as its close button would, and waits until the
    // deletion has run, after which w must not be used.
    void closeWindow(TChildForm* w)
    {
        w->SubWindow()->close();
        settle();
    }
    // Inserts a row with plain SQL, past the card and its field limits, which lets tests store
    // values the card itself wouldn't accept. Each client gets the fixture's group and the same
    // e-mail address; the new row's ID is returned.
    int client(const QString& name, const QString& innKpp = {}, int manager = 1, const QString& phone = {})
    {
        Query q(db());
        q.add(QStringLiteral("insert into Клиенты (Организация, ИННКПП, Группа_ID, Manager_ID, КлтТел, EMAIL, Активно)"));
        q.add(QStringLiteral("values (:О, :И, :Г, :М, :Т, :E, :Да)"));
        q.bind("О", name).bind("И", innKpp).bind("Г", category).bind("М", manager).bind("Т", phone);
        q.bind("E", QStringLiteral("office@example.test")).bind("Да", db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Goes through CustomerStore, unlike client(). A false result from Save() means success, and
    // Save() writes the new ID into the record, which began with 0.
    int contact(int clientId, const QString& name, const QString& phone, const QString& mail = {})
    {
        CustomerRecord r{0, clientId, {}, name, phone, {}, mail};
        EXPECT_FALSE(CustomerStore(ctx).Save(r));
        return r.ID;
    }
    // Reads the value afresh from the table, so it shows what was saved and not what a window
    // displays. A column name can't be bound as a parameter and is therefore pasted into the text;
    // pass literal names only. Numbers come back as text, such as "-1".
    QString stored(const QString& column, int id)
    {
        Query q(db(), QStringLiteral("select %1 from Клиенты where ID=:ID").arg(column));
        q.bind("ID", id).open();
        return q.str(column);
    }

    // Members are destroyed in reverse order, so the database, declared first, outlives the
    // context and the desktop that use it. Keep it at the top.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    test::TempDir data;
    std::unique_ptr<TDesktopForm> desk;
    int category = 0;
    QString categoryName;
    int petrov = 0;
};

TEST_F(ClientWindows, TheRibbonOpensTheDirectoryWhereANewClientIsMadeWithItsFirstContact)
{
    ASSERT_TRUE(desk->Command(cmd::ClientManagerBtn)->isVisible());
    ASSERT_TRUE(desk->RunCommand(cmd::ClientManagerBtn));
    auto* list = window<TClientManagerForm>("ClientManagerForm");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Клиенты");
    // Running the command a second time must bring back the window already open, so the count of
    // children stays at one.
    desk->RunCommand(cmd::ClientManagerBtn);
    EXPECT_EQ(desk->ChildWindows().size(), 1);

    list->Body->NewBtn->click();
    auto* card = window<TClientEditForm>("ClientEditForm1");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->OKBtn->text(), "Создать");
    EXPECT_EQ(card->windowTitle(), "Новый Клиент");
    // The apostrophe would end a quoted SQL literal. Finding the same name again below shows that
    // the text travels to the database as a value.
    card->ClientOrganization->setText(QStringLiteral("О'Нил и партнеры"));
    card->ClientGroup->setCurrentIndex(card->ClientGroup->findText(categoryName));
    {
        // OK without a contact person: the required fields.
        test::ModalAnswerer ok;
        card->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    // The first contact person stores the client at once.
    card->AddBtn->click();
    // A contact person's row points to its client, so the client needs an ID before the person's
    // card can save. The button text changes from "Создать" to "Сохранить" because the row now
    // exists.
    ASSERT_NE(card->ClientID(), 0);
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");
    auto* person = window<TCustomerEditForm>("CustomerEditForm1");
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->windowTitle(), "Новый заказчик");
    person->CustomerName->setText(QStringLiteral("Д'Артаньян"));
    person->CustomerPhone->setText(QStringLiteral("79001234567"));
    person->AddCustomerPhone->setText(QStringLiteral("74951112233"));
    person->OKBtn->click();
    settle();
    EXPECT_EQ(window<TCustomerEditForm>("CustomerEditForm1"), nullptr);
    ASSERT_EQ(card->ContactGrid->rowCount(), 1);
    // One cell combines the name in bold with both phones, the main one first.
    EXPECT_EQ(card->ContactGrid->item(0, 1)->text(), "<b>Д'Артаньян</b> — 79001234567, 74951112233");

    card->Phone->setText(QStringLiteral("74950000000"));
    // A raw pointer couldn't show that the card was deleted; QPointer becomes null when the object
    // is destroyed, which happens in settle().
    QPointer<TClientEditForm> gone = card;
    card->OKBtn->click();
    settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(shownTexts(list->Body->List).contains("О'Нил и партнеры"));
    Query q(db(), QStringLiteral("select КлтТел, Manager_ID from Клиенты where Организация=:О"));
    q.bind("О", QStringLiteral("О'Нил и партнеры")).open();
    EXPECT_EQ(q.str("КлтТел"), "74950000000");
    // The test picks no manager; the value equals the session's UserID set in SetUp().
    EXPECT_EQ(q.integer("Manager_ID"), 1);

    // Closing the list closes the cards it opened.
    list->Body->List->selectRow(0);
    list->Body->EditBtn->click();
    // The name ClientEditForm1 is in use again because the earlier card has been deleted.
    ASSERT_NE(window<TClientEditForm>("ClientEditForm1"), nullptr);
    closeWindow(list);
    EXPECT_EQ(desk->FindChildWindow("ClientEditForm1"), nullptr);
}

TEST_F(ClientWindows, TheQuickSearchHidesAndTheListReportsToTheOrderWindow)
{
    const int romashka = client(QStringLiteral("Ромашка"), QStringLiteral("7701234567/770101001"));
    client(QStringLiteral("Василек"), {}, 1, QStringLiteral("+7 495 123-45-67"));
    client(QStringLiteral("Лютик 100%"));
    // Save() fills in holding.ID, and Include() needs it, so the group is stored before the client
    // is put in it. False results mean success in both calls.
    CompanyGroup holding{0, QStringLiteral("Холдинг"), {}};
    ASSERT_FALSE(CompanyGroupStore(ctx).Save(holding));
    ASSERT_FALSE(CompanyGroupStore(ctx).Include(romashka, holding.ID));

    TOrderProbeForm* order = probe();
    // The list is opened on behalf of the order window, with 11 as the slot for its answers. Both
    // the client created and the client deleted below are reported there.
    TClientManagerForm* list = TClientManagerForm::Open(desk->Host(), order->Ref(), 11);
    ASSERT_NE(list, nullptr);
    ui::TSearchGrid* grid = list->Body->List;
    EXPECT_EQ(grid->GridLabel->text(), "Клиенты в системе (3):");
    EXPECT_TRUE(shownTexts(grid).contains("Ромашка <b>Холдинг</b>"));

    // By the INN, the phone, the group, and a percent sign as it is.
    const QList<QPair<QString, QString>> searches = {
        {"770101", "Ромашка <b>Холдинг</b>"}, {"123-45", "Василек"}, {"холд", "Ромашка <b>Холдинг</b>"},
        {"0%", "Лютик 100%"}};
    // "770101" occurs in the KPP part of 7701234567/770101001 and not in its INN. "123-45" must
    // keep its dash, or the INN of Ромашка, which contains 12345, would match too. "холд" finds
    // Холдинг, so case is ignored for Cyrillic. "0%" as a pattern would also match the zeros in
    // that INN; taken literally it finds one row.
    for (const auto& [typed, found] : searches) {
        grid->SearchEdit->setText(typed);
        EXPECT_EQ(shownTexts(grid), QStringList{found}) << typed.toStdString();
        // isVisibleTo() asks whether the button would show if its grid did, so the answer doesn't
        // depend on the state of the windows around it.
        EXPECT_TRUE(grid->NoSearchBtn->isVisibleTo(grid));
    }
    // The rows were only hidden, so clearing the search brings back all three without a reload.
    grid->NoSearchBtn->click();
    EXPECT_EQ(shownTexts(grid).size(), 3);

    // A client made from the list goes to the order window.
    list->Body->NewBtn->click();
    auto* card = window<TClientEditForm>("ClientEditForm1");
    ASSERT_NE(card, nullptr);
    card->ClientOrganization->setText(QStringLiteral("Одуванчик"));
    card->ClientGroup->setCurrentIndex(card->ClientGroup->findText(categoryName));
    card->AddBtn->click();
    auto* person = window<TCustomerEditForm>("CustomerEditForm1");
    ASSERT_NE(person, nullptr);
    person->CustomerName->setText(QStringLiteral("Иван"));
    person->CustomerPhone->setText(QStringLiteral("1"));
    person->OKBtn->click();
    settle();
    // The person is saved first, because the client card refuses its OK while it has no contact
    // person.
    card->OKBtn->click();
    settle();
    // The slot is read before the deletion, so the value taken from the same slot at the end can
    // only be the news of the deletion.
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 11), "Одуванчик");

    // Deleting one tells the order window.
    ASSERT_TRUE(grid->selectId(romashka));
    {
        // The confirmation is a TMessageQuestion, so sayYes presses its "Да" button.
        test::ModalAnswerer yes(sayYes);
        list->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_FALSE(grid->ids().contains(romashka));
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 11), "_delete_");
}

TEST_F(ClientWindows, ReadOnlyCardsAndHiddenContacts)
{
    // The client belongs to the other manager, not to the logged-in user, and the session hides
    // contacts. Both are in place before the card is opened.
    const int foreign = client(QStringLiteral("Чужой"), {}, petrov, QStringLiteral("74951234567"));
    contact(foreign, QStringLiteral("Борис"), QStringLiteral("79001112233"), QStringLiteral("b@example.test"));
    ctx.session().HideContacts = true;
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = foreign});
    ASSERT_NE(card, nullptr);
    // The mask has one U+25CF per stored character: 74951234567 has eleven digits, so eleven
    // circles. The true number isn't in the field at all, which is why a save must not simply
    // write the field back.
    EXPECT_EQ(card->Phone->text(), QString(11, QChar(0x25CF)));
    EXPECT_TRUE(card->Phone->isReadOnly());
    EXPECT_TRUE(card->EMAIL->isReadOnly());
    EXPECT_FALSE(card->CallBtn->isEnabled());
    EXPECT_FALSE(card->SendBtn->isEnabled());
    ASSERT_EQ(card->ContactGrid->rowCount(), 1);
    EXPECT_EQ(card->ContactGrid->item(0, 1)->text(), "Борис");
    // The contact person's card is masked too, and its save keeps the phones.
    card->ContactGrid->setCurrentCell(0, 1);
    card->EditBtn->click();
    auto* person = window<TCustomerEditForm>("CustomerEditForm1");
    ASSERT_NE(person, nullptr);
    EXPECT_TRUE(person->CustomerPhone->isReadOnly());
    EXPECT_FALSE(person->CallBtn->isEnabled());
    // Only the name is changed. The phone and e-mail read below must be the stored ones and not
    // the mask.
    person->CustomerName->setText(QStringLiteral("Борис Петрович"));
    person->OKBtn->click();
    settle();
    Query c(db(), QStringLiteral("select ФИО, Телефон, ContactMail from Заказчики where Клиент_ID=:К"));
    c.bind("К", foreign).open();
    EXPECT_EQ(c.str("ФИО"), "Борис Петрович");
    EXPECT_EQ(c.str("Телефон"), "79001112233");
    EXPECT_EQ(c.str("ContactMail"), "b@example.test");
    // Saving the masked card keeps the stored phone and e-mail.
    card->ClientContacts->setPlainText(QStringLiteral("заметка"));
    card->OKBtn->click();
    settle();
    // The visible text of Phone is still the circles here, so equality with the original number
    // proves that a masked field is left out of the save.
    EXPECT_EQ(stored("КлтТел", foreign), "74951234567");
    EXPECT_EQ(stored("EMAIL", foreign), "office@example.test");
    EXPECT_EQ(stored("Контакты", foreign), "заметка");

    // A phone stored longer than the card's field (the outside CRM writes
    // the whole column) is shown whole and kept by a save of the card.
    ctx.session().HideContacts = false;
    // Twenty-nine characters, written straight to the table because typing them would meet the
    // card's own limit.
    const QString longPhone = QStringLiteral("+7 (495) 123-45-67, доб. 1234");
    Query(db(), QStringLiteral("update Заказчики set Телефон=:Т where Клиент_ID=:К")).bind("Т", longPhone).bind("К", foreign).exec();
    Query who(db(), QStringLiteral("select ID from Заказчики where Клиент_ID=:К"));
    who.bind("К", foreign).open();
    // A card can be built on the context alone, without the desktop, and given a loaded record.
    // Load() is dereferenced unchecked, which holds because the contact was stored above.
    TCustomerEditForm wide(ctx);
    wide.LoadCard(*CustomerStore(ctx).Load(who.integer("ID")));
    EXPECT_EQ(wide.CustomerPhone->text(), longPhone);

    // Without the right to change clients the card has no OK, and Enter
    // stores nothing.
    ctx.rights().ACCESS_EDITOR_CLT_EDIT = false;
    card = TClientEditForm::Open(desk->Host(), {.id = foreign});
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->ReadOnly());
    EXPECT_FALSE(card->OKBtn->isVisibleTo(card));
    card->ClientOrganization->setText(QStringLiteral("Другой"));
    card->ClientOrganization->setFocus();
    // Hiding the OK button isn't enough if Enter still triggers a save, so the key is sent to a
    // field with a changed name and the stored name is then compared.
    QTest::keyClick(card->ClientOrganization, Qt::Key_Return);
    settle();
    EXPECT_EQ(stored("Организация", foreign), "Чужой");
    // Nor may a client be deleted from the list without its right.
    ctx.rights().ACCESS_EDITOR_CLT_DEL = false;
    TClientManagerForm* list = TClientManagerForm::Open(desk->Host());
    EXPECT_FALSE(list->Body->DeleteBtn->isVisibleTo(list));
}

TEST_F(ClientWindows, TheCardToolsFillCallAndWrite)
{
    // The phone is stored with a leading 8 and punctuation. Calling and WhatsApp below both turn
    // it into 79001234567, with a plus sign only in the tel: link.
    const int id = client(QStringLiteral("Альфа"), QStringLiteral("7701234567"), 1, QStringLiteral("8 (900) 123-45-67"));
    contact(id, QStringLiteral("Анна"), QStringLiteral("1"), QStringLiteral("anna@example.test"));
    client(QStringLiteral("Бета"), QStringLiteral("7707654321/770701001"));
    test::FakeHttpServer service;
    ctx.env().Settings.lookupHost = service.url();
    // Short limits keep a lookup that gets no answer from holding up the test run.
    ctx.extractData().httpOptions.connectTimeoutSeconds = 2;
    ctx.extractData().httpOptions.timeoutSeconds = 2;
    // The reply is a list of lines whose order carries the meaning: the first is the short name
    // and the fourth the KPP. Names arrive with doubled apostrophes, which the card must turn into
    // double quotes.
    const QStringList company = {"ООО ''Гамма''", "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ ''ГАММА''", "7709999999",
                                 "770901001", "1027700132195", "12345678", "45286575000", "Иванов Иван Иванович",
                                 "ГЕНЕРАЛЬНЫЙ ДИРЕКТОР", "г. Москва, ул. Ленина, д. 1", "119000, МОСКВА, ЛЕНИНА, 1"};
    service.serve("/service/firm/?inn=7709999999", ("<html><head></head>\r\n" + company.join("<br>\r\n") + "</html>").toUtf8());
    // The bank reply gives city, bank name and correspondent account in that order, while the card
    // shows the name first and adds a dot after the "г".
    service.serve("/service/bik/?bik=044525225", "<html><head></head>\r\nг МОСКВА<br>\r\nПАО СБЕРБАНК<br>\r\n30101810400000000225</html>");

    // "Написать" writes in the program's composer (here a mailer that keeps
    // what it is handed), never in the desktop's mail program.
    QList<CardMail> mails;
    // The lambda holds a reference to the local list, and the desktop outlives this test body. The
    // mailer is therefore cleared again below, once the mails have been checked.
    SetCardMailer(desk->Host(), [&mails](const CardMail& m) { mails << m; });
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->SendBtn->isVisibleTo(card));
    card->CallBtn->click();
    card->WhatsAppBtn->click();
    card->SendBtn->click();
    // The exact list also shows that the send button opened nothing: two entries for three clicks.
    EXPECT_EQ(opener->opened, (QStringList{"tel:+79001234567", "whatsapp://send?phone=79001234567"}));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].sendMode, 1);
    EXPECT_EQ(mails[0].clientId, id);
    EXPECT_EQ(mails[0].label, card->FullName->text());
    // The client's own address comes first, then the contact person's. client() stores no full
    // name, so the expected label is read from the field and not written out.
    const QList<QPair<QString, QString>> to = {{card->FullName->text(), QStringLiteral("office@example.test")},
                                               {QStringLiteral("Анна"), QStringLiteral("anna@example.test")}};
    EXPECT_EQ(mails[0].recipients, to);
    SetCardMailer(desk->Host(), {});

    // The legal form switched by a double click on the full name.
    card->FullName->setText(QStringLiteral("ООО Альфа"));
    QTest::mouseDClick(card->FullName, Qt::LeftButton);
    EXPECT_EQ(card->FullName->text(), "Общество с ограниченной ответственностью Альфа");

    // Leaving the INN of another client warns.
    card->INN->setFocus();
    card->INN->setText(QStringLiteral("7707654321"));
    {
        test::ModalAnswerer ok;
        card->KPP->setFocus();
        settle();
        // Leaves time for the warning to appear and be answered while the answerer is still in
        // scope.
        QTest::qWait(50);
        EXPECT_EQ(ok.titles, QStringList{"Ошибка создания"});
    }

    // A new card fills itself from the tenth digit of the INN.
    TClientEditForm* fresh = TClientEditForm::Open(desk->Host(), {});
    ASSERT_NE(fresh, nullptr);
    // Focus may have gone elsewhere with the warning, and without an active window the hasFocus()
    // check and the typing that follows would fail.
    QApplication::setActiveWindow(desk.get());
    fresh->INN->setFocus();
    ASSERT_TRUE(fresh->INN->hasFocus());
    // The digits are sent as separate key presses, because the lookup belongs to typing: the
    // request goes out with the tenth digit, and the fields are already filled when keyClicks()
    // returns.
    QTest::keyClicks(fresh->INN, QStringLiteral("7709999999"));
    EXPECT_EQ(fresh->ClientOrganization->text(), "ООО \"Гамма\"");
    EXPECT_EQ(fresh->KPP->text(), "770901001");
    EXPECT_EQ(fresh->ClientBasis->text(), "Устава");
    fresh->BIK->setFocus();
    QTest::keyClicks(fresh->BIK, QStringLiteral("044525225"));
    EXPECT_EQ(fresh->BankName->text(), "ПАО СБЕРБАНК г. МОСКВА");
    EXPECT_EQ(fresh->CorAccount->text(), "30101810400000000225");
    {
        test::ModalAnswerer ok;
        // The fake server was given no page for this code. The text is set without typing, and the
        // button starts the lookup, which must end in a message.
        fresh->BIK->setText(QStringLiteral("000000000"));
        fresh->FillBankBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка"});
    }

    // Requisites pasted from the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("ООО \"Дельта\"\nИНН 7705555555\nКПП 770501001\n"
                                                      "Телефон: +7 495 555-55-55\nБИК 044525999"));
    fresh->FillCardBtn->click();
    EXPECT_EQ(fresh->ClientOrganization->text(), "ООО \"Дельта\"");
    EXPECT_EQ(fresh->INN->text(), "7705555555");
    EXPECT_EQ(fresh->BIK->text(), "044525999");

    // A private person: the passport instead of the codes; the issue date
    // takes its dots as it is typed.
    fresh->ApplyFaceType(1);
    EXPECT_TRUE(fresh->PassportPanel->isVisibleTo(fresh));
    EXPECT_FALSE(fresh->CodesPanel->isVisibleTo(fresh));
    EXPECT_FALSE(fresh->FillBtn->isVisibleTo(fresh));
    EXPECT_EQ(fresh->AddressLabel->text(), "Адрес прописки:");
    fresh->P2->setFocus();
    // Of the eight keys sent, the two letters leave no trace; dots stand after the second and
    // fourth digits, giving 01.02.20.
    QTest::keyClicks(fresh->P2, QStringLiteral("01x02y20"));
    EXPECT_EQ(fresh->P2->text(), "01.02.20");
}

TEST_F(ClientWindows, TheOrderWindowGetsItsClientAndContactThroughItsSlots)
{
    const int id = client(QStringLiteral("Ромашка 'Юг'"), QStringLiteral("7701234567"));
    contact(id, QStringLiteral("Анна"), QStringLiteral("900111"));
    contact(id, QStringLiteral("Борис"), QStringLiteral("900222"));
    client(QStringLiteral("Василек"));
    TOrderProbeForm* order = probe();

    // The search: by phone, chosen with Enter.
    TClientSearchForm* search = TClientSearchForm::Open(desk->Host(), order->Ref(), false);
    ASSERT_NE(search, nullptr);
    // The name carries the Tag of the asking window, so search windows opened for different orders
    // have different names.
    EXPECT_EQ(search->objectName(), QStringLiteral("ClientSearchForm") + QString::number(order->Tag));
    EXPECT_FALSE(search->ClientFaceField->isChecked());
    EXPECT_TRUE(search->PhoneField->isChecked());
    search->KeyWord->setText(QStringLiteral("900222"));
    QTest::keyClick(search->KeyWord, Qt::Key_Return);
    // The result has one row for each contact person: the phone belongs to only one of the two, so
    // one row is found.
    ASSERT_EQ(search->Grid->rowCount(), 1);
    EXPECT_FALSE(search->NoResult->isVisibleTo(search));
    // The matching part is wrapped in red markup, so the cell text isn't the stored phone.
    EXPECT_EQ(search->Grid->item(0, TClientSearchForm::PhoneColumn)->text(), "<font color=\"#FF0000\">900222</font>");
    search->KeyWord->setText(QStringLiteral("нет такого"));
    search->FindBtn->click();
    EXPECT_TRUE(search->NoResult->isVisibleTo(search));
    search->KeyWord->setText(QStringLiteral("'ю"));
    search->FindBtn->click();
    // The search text joins an apostrophe with a small letter and still matches 'Юг'. The client
    // has two contact persons and therefore two rows.
    ASSERT_EQ(search->Grid->rowCount(), 2);
    // Row 1 is the second person, so the answer below shows that the chosen row counts and not the
    // first.
    search->Grid->setCurrentCell(1, TClientSearchForm::ClientColumn);
    search->SelectBtn->click();
    settle();
    // One choice fills two slots, 8 with the client and 9 with the contact person, so the order
    // window can take both.
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 8), "Ромашка 'Юг'");
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 9), "Борис");

    // The client card of the order window hands back the short name.
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = id, .wnd = order->Ref(), .prm = 7});
    ASSERT_NE(card, nullptr);
    // Nothing was changed, yet OK still has to answer the order window with the client's name.
    card->OKBtn->click();
    settle();
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 7), "Ромашка 'Юг'");

    // A new contact person for the order's client.
    TCustomerEditForm* person = TCustomerEditForm::Open(
        desk->Host(), {.clientId = id, .clientName = QStringLiteral("Ромашка 'Юг'"), .wnd = order->Ref(), .prm = 10});
    ASSERT_NE(person, nullptr);
    person->CustomerName->setText(QStringLiteral("Вера"));
    person->CustomerPhone->setText(QStringLiteral("3"));
    person->OKBtn->click();
    settle();
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 10), "Вера");

    // The co-manager picker leaves out the order's creator.
    int chosenId = -5;
    // No user has this ID, so if the callback isn't called the comparison below fails.
    QString chosenName;
    TManagerForm* co = TManagerForm::OpenOrderCoManager(desk->Host(), QStringLiteral("ChangeOrderCoManagerForm1"), 0, 1,
                                                       QStringLiteral("Со-менеджер по заказу"),
                                                       [&](int i, const QString& n) {
                                                           chosenId = i;
                                                           chosenName = n;
                                                       });
    ASSERT_NE(co, nullptr);
    EXPECT_EQ(co->Manager->itemText(0), "(нет)");
    // User 1, passed as the creator, appears as "Администратор" in the other picker test;
    // findText() gives -1 when an entry is absent.
    EXPECT_EQ(co->Manager->findText("Администратор"), -1);
    co->Manager->setCurrentIndex(co->Manager->findText("Петров П.П."));
    co->OKBtn->click();
    // The callback runs within the click, so no settle() is needed before reading the two
    // variables.
    EXPECT_EQ(chosenId, petrov);
    EXPECT_EQ(chosenName, "Петров П.П.");
}

TEST_F(ClientWindows, TheSearchHandsBackTheNamesAsStored)
{
    // Names as typed or pasted: runs of blanks, a blank at the end, markup
    // characters. The order window finds the client and the contact person
    // by these very texts.
    const QString name = QStringLiteral("ООО  \"Рога & Копыта\" ");
    const QString person = QStringLiteral("Анна  <Мария>");
    const int id = client(name);
    contact(id, person, QStringLiteral("900333"));
    TOrderProbeForm* order = probe();

    TClientSearchForm* search = TClientSearchForm::Open(desk->Host(), order->Ref(), false);
    ASSERT_NE(search, nullptr);
    search->KeyWord->setText(QStringLiteral("рога"));
    search->FindBtn->click();
    ASSERT_EQ(search->Grid->rowCount(), 1);
    search->Grid->setCurrentCell(0, TClientSearchForm::ClientColumn);
    search->SelectBtn->click();
    settle();
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 8), name);
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 9), person);
}

TEST_F(ClientWindows, TheListSetsManagersFiltersExportsAndOpensTheGroups)
{
    const int a = client(QStringLiteral("Альфа"));
    const int b = client(QStringLiteral("Бета"));
    contact(a, QStringLiteral("Анна"), QStringLiteral("1"));
    TClientManagerForm* list = TClientManagerForm::Open(desk->Host());
    ASSERT_NE(list, nullptr);

    // The manager: "(всем)" for Бета.
    ASSERT_TRUE(list->Body->List->selectId(b));
    list->ManagerBtn->click();
    auto* picker = window<TManagerForm>("ManagerForm1");
    ASSERT_NE(picker, nullptr);
    // The picker opens on the client's present manager, user 1.
    EXPECT_EQ(picker->Manager->currentText(), "Администратор");
    picker->Manager->setCurrentIndex(0);
    picker->OKBtn->click();
    settle();
    // The entry "(всем)" is stored as -1, not as a user's ID.
    EXPECT_EQ(stored("Manager_ID", b), "-1");

    // The filter by manager "(всем)", remembered for the next opening.
    list->FilterBtn->click();
    auto* filter = window<TClientFilterForm>("ClientFilterForm1");
    ASSERT_NE(filter, nullptr);
    filter->Manager->setCurrentIndex(0);
    // Choosing a manager isn't enough; the check box switches this condition on.
    filter->ManagerFilter->setChecked(true);
    filter->OKBtn->click();
    settle();
    // Альфа still has manager 1, so only Бета passes the filter, and the label changes its wording
    // along with its count.
    EXPECT_EQ(list->Body->List->ids(), QList<int>{b});
    EXPECT_EQ(list->Body->List->GridLabel->text(), "Отобранные клиенты (1):");
    list->FilterBtn->click();
    // The filter window was closed by OK and is looked up anew; its earlier settings must return
    // in the new window.
    filter = window<TClientFilterForm>("ClientFilterForm1");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->ManagerFilter->isChecked());
    EXPECT_EQ(filter->Manager->currentText(), "(всем)");
    filter->NoFilterBtn->click();
    settle();
    EXPECT_EQ(list->Body->List->GridLabel->text(), "Клиенты в системе (2):");

    // The export of the listed clients.
    list->ExportBtn->click();
    // Nothing else in this test opens anything before the export, so the single entry is the
    // exported file.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].endsWith(".xlsx"));
    // The export has finished by the time click() returns: the progress bar is hidden again and
    // the button is back in its place.
    EXPECT_FALSE(list->PB->isVisibleTo(list));
    EXPECT_TRUE(list->ExportBtn->isVisibleTo(list));

    // The groups of companies: a group, a member, the member's card.
    list->CompanyGroupBtn->click();
    auto* groups = window<TCompanyGroupForm>("CompanyGroupForm1");
    ASSERT_NE(groups, nullptr);
    groups->NewBtn->click();
    auto* editor = window<TCompanyGroupEditForm>("CompanyGroupEditForm1");
    ASSERT_NE(editor, nullptr);
    editor->GroupName->setText(QStringLiteral("Холдинг 'А'"));
    editor->MaxDebt->setText(QStringLiteral("150000"));
    editor->OKBtn->click();
    settle();
    ASSERT_EQ(groups->GroupGrid->rowCount(), 1);
    groups->GroupGrid->selectRow(0);
    // The client is picked in the left-out list by ID, and AddBtn also needs the group selected
    // just before.
    ASSERT_TRUE(groups->Grid->selectId(a));
    groups->AddBtn->click();
    EXPECT_EQ(groups->InGrid->ids(), QList<int>{a});
    EXPECT_FALSE(groups->Grid->ids().contains(a));
    // The client list, open all the while behind the group window, has to show the new membership
    // without being reloaded by the test.
    EXPECT_TRUE(list->Body->List->Grid->item(0, 1)->text().contains("<b>Холдинг 'А'</b>"));
    groups->InGrid->selectRow(0);
    // The signal is emitted directly in place of activating the row by hand. The card opens under
    // its own name, GroupClientForm1, which keeps it apart from cards opened by the client list.
    Q_EMIT groups->InGrid->rowActivated(a);
    auto* memberCard = window<TClientEditForm>("GroupClientForm1");
    ASSERT_NE(memberCard, nullptr);
    EXPECT_EQ(memberCard->ClientOrganization->text(), "Альфа");
    EXPECT_EQ(memberCard->windowTitle(), "Карточка клиента");
    {
        test::ModalAnswerer yes(sayYes);
        groups->RemoveBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение действия"});
    }
    EXPECT_TRUE(groups->InGrid->ids().isEmpty());
}

TEST_F(ClientWindows, TheTextsFitAtNineAndTwelvePoints)
{
    const int id = client(QStringLiteral("Альфа"), QStringLiteral("7701234567/770101001"));
    contact(id, QStringLiteral("Анна"), QStringLiteral("1"));
    // Loaded once and given to a new card in every pass. The unchecked dereference relies on the
    // row inserted just above.
    const ClientRecord record = *ClientStore(ctx).Load(id);
    ctx.options().system.ShowClientManager = true;
    for (const int points : {9, 12}) {
        // The font applies while this object lives, so it is declared before the windows: they are
        // built under it and destroyed before it is.
        const test::AppFontSize font(points);
        // The two face types show different panels, passport or codes, so texts on one would go
        // unchecked if only the other were laid out.
        for (int face : {0, 1}) {
            TClientEditForm card(ctx);
            card.LoadClient(record);
            card.ApplyFaceType(face);
            test::ShowLaidOut(&card);
            // An empty list means that no text was found not to fit; on failure the printed list
            // names the faults, with the font size and face added.
            EXPECT_EQ(test::TextFaults(&card), QStringList()) << points << " face " << face;
        }
        TCustomerEditForm person(ctx);
        test::ShowLaidOut(&person);
        EXPECT_EQ(test::TextFaults(&person), QStringList()) << points;
        TClientManagerForm list(ctx);
        list.LoadData();
        test::ShowLaidOut(&list);
        EXPECT_EQ(test::TextFaults(&list), QStringList()) << points;
        TClientSearchForm search(ctx);
        search.LoadData();
        test::ShowLaidOut(&search);
        EXPECT_EQ(test::TextFaults(&search), QStringList()) << points;
        TManagerForm manager(ctx);
        manager.LoadData();
        test::ShowLaidOut(&manager);
        EXPECT_EQ(test::TextFaults(&manager), QStringList()) << points;
        TClientFilterForm filter(ctx);
        filter.LoadData();
        test::ShowLaidOut(&filter);
        EXPECT_EQ(test::TextFaults(&filter), QStringList()) << points;
        TCompanyGroupForm groups(ctx);
        groups.LoadData();
        groups.LoadGroupList();
        test::ShowLaidOut(&groups);
        EXPECT_EQ(test::TextFaults(&groups), QStringList()) << points;
        TCompanyGroupEditForm editor(ctx);
        test::ShowLaidOut(&editor);
        EXPECT_EQ(test::TextFaults(&editor), QStringList()) << points;
    }
}

#include "ClientsWindowTest.moc"


TEST_F(ClientWindows, TheCardsFieldsKeepToWhatTheDatabaseKeeps)
{
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {});
    ASSERT_NE(card, nullptr);
    // Each field stored as it is takes no more than its column holds.
    const std::pair<QLineEdit*, const char*> columns[] = {
        {card->ClientOrganization, "Организация"}, {card->FullName, "ПолноеНаим"}, {card->Phone, "КлтТел"},
        {card->EMAIL, "EMAIL"}, {card->Address, "Адрес"}, {card->BankName, "Банк"}, {card->DirMark, "Подпись"}};
    // The field limit may be smaller than the column but not larger, or a text accepted by the
    // card could be too long to store. The check for a length above zero catches a column with no
    // known limit, for which the comparison would say nothing.
    for (const auto& [edit, column] : columns) {
        const int length = db::TextColumnLength(QStringLiteral("Клиенты"), QString::fromUtf8(column));
        ASSERT_GT(length, 0) << column;
        EXPECT_LE(edit->maxLength(), length) << column;
    }
    // No field takes a lone surrogate, not even one of a joined value.
    for (QLineEdit* edit : {card->ClientOrganization, card->INN, card->P0}) {
        // QChar 0xD800 is the first half of a surrogate pair and isn't valid text by itself.
        // insert() goes through the field's input checks, so the text must remain "a".
        edit->setText(QStringLiteral("a"));
        edit->insert(QString(QChar(0xD800)));
        EXPECT_EQ(edit->text(), "a") << edit->objectName().toStdString();
    }
}

namespace {

// Only the choice of database changes; everything else comes from ClientWindows. SetUp() runs
// after construction, so its call to Backend() reaches this override. WithParamInterface is used
// because ClientWindows already derives from ::testing::Test.
class ClientCardStoredTexts : public ClientWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    db::Backend Backend() const override { return GetParam(); }
};

}  // namespace

KV_INSTANTIATE_DB_TEST(ClientCardStoredTexts);

// A taxpayer number and KPP stored longer than the card's fields (a
// spreadsheet import writes the whole cell, up to 50 characters) are shown
// whole, and a save of the card that changes something else keeps them.
TEST_P(ClientCardStoredTexts, ATaxpayerNumberStoredLongerThanItsFieldIsShownWholeAndKeptByASave)
{
    // The two samples have 44 and 49 characters, both within the 50 of the column. One has labels
    // and the other a slash, so both ways of splitting the value are covered.
    const QString joined = QStringLiteral("ИНН 7701234567 КПП 770101001 (головной офис)");
    const QString split = QStringLiteral("7701234567/770101001 — обособленное подразделение");
    const int one = client(QStringLiteral("ООО Альфа"), joined);
    const int two = client(QStringLiteral("ООО Бета"), split);
    contact(one, QStringLiteral("Анна"), QStringLiteral("+7 900 111-11-11"));
    contact(two, QStringLiteral("Борис"), QStringLiteral("+7 900 222-22-22"));
    for (const auto& [id, stored] : {std::pair{one, joined}, std::pair{two, split}}) {
        TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = id});
        ASSERT_NE(card, nullptr);
        // The expected parts come from the same split function, so this checks that the fields
        // don't cut them. The original text is compared after the save.
        const auto [inn, kpp] = SplitInnKpp(stored);
        EXPECT_EQ(card->INN->text(), inn);
        EXPECT_EQ(card->KPP->text(), kpp);
        card->Phone->setText(QStringLiteral("+7 495 000-00-00"));
        // Taken before OK, because the card may be deleted by then and its name is still needed to
        // look it up.
        const QString name = card->objectName();
        {
            // No dialog is expected. The answerer keeps an unexpected one from blocking the run
            // and turns it into a recorded title that fails the check.
            test::ModalAnswerer none;
            card->OKBtn->click();
            settle();
            EXPECT_EQ(none.titles, QStringList());
        }
        Query q(db(), QStringLiteral("select ИННКПП, КлтТел from Клиенты where ID=:ID"));
        q.bind("ID", id).open();
        EXPECT_EQ(q.str("ИННКПП"), stored);
        EXPECT_EQ(q.str("КлтТел"), "+7 495 000-00-00");
        // If the card is still open it is closed, so the next pass begins without it.
        if (TClientEditForm* left = window<TClientEditForm>(name))
            closeWindow(left);
    }
}

// The card's "Доп. счета" window changes the main account in the client's
// row while the card is open; the card shows it, and its own save keeps it
// (a bank field typed in the card stays as typed).
TEST_P(ClientCardStoredTexts, TheMainAccountChangedInTheBankWindowIsKeptByTheCardsSave)
{
    const int id = client(QStringLiteral("ООО Гамма"));
    // The card's OK demands a contact person, so without this row the save at the end would be
    // refused.
    contact(id, QStringLiteral("Вера"), QStringLiteral("+7 900 333-33-33"));
    Query(db(), QStringLiteral("update Клиенты set РС='40702810000000000001', Банк='Старый банк', "
                               "КС='30101810000000000001', БИК='044525001' where ID=:ID"))
        .bind("ID", id)
        .exec();
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000001");
    // From here on the field differs from the value that was loaded, which marks it as the user's
    // own.
    card->BIK->setText(QStringLiteral("044525777"));
    // The bank window stores the main account and tells it.
    Query(db(), QStringLiteral("update Клиенты set РС='40702810000000000002', Банк='Новый банк', "
                               "КС='30101810000000000002', БИК='044525002' where ID=:ID"))
        .bind("ID", id)
        .exec();
    // The SQL update above tells no window anything, so the notice is posted by hand with the
    // table, the row and the kind of change. The card takes it up during settle().
    ctx.notices().post({QStringLiteral("Клиенты"), id, Change::Kind::Changed});
    settle();
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000002");
    EXPECT_EQ(card->BankName->text(), "Новый банк");
    // Fields are merged one by one: the untouched ones follow the database, the edited BIK
    // doesn't.
    EXPECT_EQ(card->BIK->text(), "044525777");
    {
        test::ModalAnswerer none;
        card->OKBtn->click();
        settle();
        EXPECT_EQ(none.titles, QStringList());
    }
    EXPECT_EQ(stored(QStringLiteral("РС"), id), "40702810000000000002");
    EXPECT_EQ(stored(QStringLiteral("Банк"), id), "Новый банк");
    EXPECT_EQ(stored(QStringLiteral("КС"), id), "30101810000000000002");
    // The saved row is a mixture: account, bank and correspondent account from the bank window,
    // BIK from the card.
    EXPECT_EQ(stored(QStringLiteral("БИК"), id), "044525777");
}

// The same for a new card once its first step has stored it.
TEST_P(ClientCardStoredTexts, TheMainAccountChangedInTheBankWindowIsKeptByANewCardsSave)
{
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {});
    ASSERT_NE(card, nullptr);
    card->ClientOrganization->setText(QStringLiteral("ООО Дельта"));
    // Stores the client without the button, so the card passes from new to existing while staying
    // open.
    ASSERT_TRUE(card->CreateClient());
    const int id = card->ClientID();
    ASSERT_NE(id, 0);
    contact(id, QStringLiteral("Глеб"), QStringLiteral("+7 900 444-44-44"));
    // The contact was added behind the card's back, so the card is reloaded to learn of it before
    // OK checks for one.
    card->LoadData();
    Query(db(), QStringLiteral("update Клиенты set РС='40702810000000000003', Банк='Банк Дельты' where ID=:ID"))
        .bind("ID", id)
        .exec();
    ctx.notices().post({QStringLiteral("Клиенты"), id, Change::Kind::Changed});
    settle();
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000003");
    {
        test::ModalAnswerer none;
        card->OKBtn->click();
        settle();
        EXPECT_EQ(none.titles, QStringList());
    }
    EXPECT_EQ(stored(QStringLiteral("РС"), id), "40702810000000000003");
    EXPECT_EQ(stored(QStringLiteral("Банк"), id), "Банк Дельты");
}

// Another workstation makes a different account the main one while the card
// is open here (no notice reaches this card): the card's save of something
// else keeps that account rather than writing the one it had read back
// over it; a bank field typed in the card stays as typed.
TEST_P(ClientCardStoredTexts, TheMainAccountChangedOnAnotherWorkstationIsKeptByTheCardsSave)
{
    const int id = client(QStringLiteral("ООО Эпсилон"));
    contact(id, QStringLiteral("Дина"), QStringLiteral("+7 900 555-55-55"));
    Query(db(), QStringLiteral("update Клиенты set РС='40702810000000000001', Банк='Старый банк', "
                               "КС='30101810000000000001', БИК='044525001' where ID=:ID"))
        .bind("ID", id)
        .exec();
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000001");
    card->BIK->setText(QStringLiteral("044525777"));
    card->Phone->setText(QStringLiteral("+7 495 111-11-11"));

    // No notice is posted this time, so the card goes into the save still holding the account
    // ending in 1. To keep the one ending in 2, the save has to tell fields the user changed from
    // fields it merely read.
    Query(db(), QStringLiteral("update Клиенты set РС='40702810000000000002', Банк='Новый банк', "
                               "КС='30101810000000000002', БИК='044525002' where ID=:ID"))
        .bind("ID", id)
        .exec();
    {
        test::ModalAnswerer none;
        card->OKBtn->click();
        settle();
        EXPECT_EQ(none.titles, QStringList());
    }
    EXPECT_EQ(stored(QStringLiteral("РС"), id), "40702810000000000002");
    EXPECT_EQ(stored(QStringLiteral("Банк"), id), "Новый банк");
    EXPECT_EQ(stored(QStringLiteral("КС"), id), "30101810000000000002");
    EXPECT_EQ(stored(QStringLiteral("БИК"), id), "044525777");
    EXPECT_EQ(stored(QStringLiteral("КлтТел"), id), "+7 495 111-11-11");
}

// The CRM card (here or on another workstation) stores the client's name,
// phone, e-mail, address and notes while the client card is open: the
// card's save of something else keeps them rather than writing back the
// ones it had read; a field typed in the card stays as typed.
TEST_P(ClientCardStoredTexts, WhatTheCrmCardStoredMeanwhileIsKeptByTheCardsSave)
{
    const int id = client(QStringLiteral("ООО Дзета"));
    contact(id, QStringLiteral("Ева"), QStringLiteral("+7 900 666-66-66"));
    Query(db(), QStringLiteral("update Клиенты set КлтТел='+7 495 000-00-01', EMAIL='old@zeta.ru', Адрес='Старый адрес', "
                               "Контакты='старые заметки' where ID=:ID"))
        .bind("ID", id)
        .exec();
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = id});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Address->text(), "Старый адрес");
    card->Fax->setText(QStringLiteral("+7 495 222-22-22"));
    // The e-mail is the contested field, changed here and again in the database below. The fax is
    // changed in the card alone.
    card->EMAIL->setText(QStringLiteral("typed@zeta.ru"));

    Query(db(), QStringLiteral("update Клиенты set Организация='ООО Дзета-М', КлтТел='+7 495 000-00-02', EMAIL='crm@zeta.ru', "
                               "Адрес='Новый адрес', Контакты='новые заметки' where ID=:ID"))
        .bind("ID", id)
        .exec();
    {
        test::ModalAnswerer none;
        card->OKBtn->click();
        settle();
        EXPECT_EQ(none.titles, QStringList());
    }
    EXPECT_EQ(stored(QStringLiteral("Организация"), id), "ООО Дзета-М");
    EXPECT_EQ(stored(QStringLiteral("КлтТел"), id), "+7 495 000-00-02");
    // Both sides changed this column and the typed value wins. The other four that were updated
    // meanwhile were untouched in the card, so their new values stay.
    EXPECT_EQ(stored(QStringLiteral("EMAIL"), id), "typed@zeta.ru");
    EXPECT_EQ(stored(QStringLiteral("Адрес"), id), "Новый адрес");
    EXPECT_EQ(stored(QStringLiteral("Контакты"), id), "новые заметки");
    EXPECT_EQ(stored(QStringLiteral("КлтФакс"), id), "+7 495 222-22-22");
}

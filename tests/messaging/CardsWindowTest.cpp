// The counterparty cards as a user drives them, on both databases: the CRM
// card's conversion of a client, the performer card's contract and payment
// terms, the staff card's prices, "Написать" of every card and "Отправить @"
// of the files window in the program's composer, the categories window
// from the performer card, one taxpayer rule for clients and performers,
// and plain SMTP only by hand.
#include "clients/Clients.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ClientsCommands.h"
#include "clients/windows/CustomerEditUnit.h"
#include "crm/Crm.h"
#include "crm/windows/CrmCommands.h"
#include "crm/windows/PotentClientEditUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "firms/windows/FirmsCommands.h"
#include "firms/windows/StaffEditUnit.h"
#include "firms/windows/WorkerPriceUnit.h"
#include "messaging/MailTemplates.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderNotifications.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/ReferenceListUnits.h"
#include "performers/Performers.h"
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "performers/windows/PerformersCommands.h"
#include "performers/windows/WorkerEditUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/SettingsStore.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/DialogMessages.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/FakeMailAndFileServers.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Three rounds, because handling one batch of events can post more, such as the deletion of a
// window just closed. Deferred deletes are sent explicitly, since processEvents alone may leave
// them queued when no event loop is running.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Types the text into the widget key by key, as a keyboard does (Cyrillic
// letters included).
void typeText(QWidget* w, const QString& text)
{
    // The key code is unknown and the character travels as the event's text, so letters without a
    // Qt key constant work too. The widget's own key filtering applies: "1500 руб" typed into a
    // money editor leaves "1500".
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// What the composer showed when it came up.
struct ComposerView {
    // These are copies taken from the composer's widgets and fields, so a test can check them
    // after the dialog has gone.
    QString label;
    QStringList faces;
    QString address;
    QString subject;
    int firm = 0;
    int client = 0;
    int worker = 0;
    // Starts at -1, which is neither of the modes the tests expect: 1 from a client card, 2 from a
    // performer card.
    int sendMode = -1;
    QStringList files;
    QString sendInfo;
};

// Answers the modal dialogs of a test: the messages are kept (title and
// text), questions get the answers lined up ("Да" when none is left), the
// composer is read and then sent or cancelled as the test says.
class Dialogs {
public:
    // An unexpected kind of dialog adds a title but no text, so the same index in the two lists
    // need not mean the same dialog. Composers go to their own list and add nothing here.
    QStringList titles;
    QStringList texts;
    // Used up from the front, one per question. A test that wants a "Нет" has to line it up before
    // the click that leads to the question.
    QList<bool> answers;
    // Grows over the life of the object in the order the composers came up, so a test with several
    // sends looks at index 0, 1, 2 and so on.
    QList<ComposerView> composers;
    // When false the composer is read and cancelled, so nothing is mailed. When true it is sent,
    // but only if it shows an address.
    bool sendComposer = false;

    Dialogs()
        : m_answerer([this](QDialog* d) { answer(d); })
    {
    }

    // Looks for a part of the text as HTML, so the markup counts: "<b>50 знаков</b>" is found only
    // with its tags.
    bool told(const QString& text) const
    {
        for (const QString& t : texts)
            if (t.contains(text))
                return true;
        return false;
    }

private:
    void answer(QDialog* d)
    {
        // A dialog still being answered (its answer runs a nested loop), or
        // one answered meanwhile (an answer queued before it closed), is not
        // answered again.
        if (m_busy.contains(d) || !d->isVisible())
            return;
        // Marked before anything is clicked, because a click can open another dialog and bring
        // control back into this method while the first is still on the stack.
        m_busy.insert(d);
        // Clears the mark on each return path. A mark left behind could make a later dialog
        // created at the same address look busy, and it would stay unanswered.
        const auto done = qScopeGuard([this, d] { m_busy.remove(d); });
        if (auto* q = qobject_cast<TMessageQuestion*>(d)) {
            titles << d->windowTitle();
            texts << q->Message->HTMLText();
            // The answer leaves the list before the click, so a question opened from within that
            // click gets the next answer and not this one again.
            const bool yes = answers.isEmpty() ? true : answers.takeFirst();
            (yes ? q->YesBtn : q->NoBtn)->click();
            return;
        }
        if (auto* i = qobject_cast<TMessageInformation*>(d)) {
            titles << d->windowTitle();
            texts << i->Message->HTMLText();
            d->accept();
            return;
        }
        if (auto* c = qobject_cast<TOrderToWordForm*>(d)) {
            // Read before any button is pressed, since sending can close the composer and change
            // what it shows. The copy is stored first too, so a send that is refused still leaves
            // its record.
            ComposerView v;
            v.label = c->ClientNameLabel->text();
            for (int k = 0; k < c->Faces->count(); ++k)
                v.faces << c->Faces->itemText(k);
            v.address = c->PostaLabel->text();
            v.subject = c->CurSubject->text();
            v.firm = c->Firm_ID;
            v.client = c->Client_ID;
            v.worker = c->Worker_ID;
            v.sendMode = c->SendMode;
            v.files = c->FileList;
            v.sendInfo = c->SendInfo;
            composers << v;
            // "Отправить"; a send refused (a question answered "Нет") leaves
            // the composer, which is then cancelled.
            if (sendComposer && !v.address.isEmpty())
                c->OKBtn->click();
            if (c->isVisible())
                c->reject();
            return;
        }
        // Any other dialog is rejected so that the test does not wait in its event loop. Its title
        // is kept, which lets a test notice that it appeared.
        titles << d->windowTitle();
        d->reject();
    }

    QSet<QDialog*> m_busy;
    // Declared last, so it is built after the lists its callback fills and destroyed before them.
    test::ModalAnswerer m_answerer;
};

}  // namespace

// Gives each test a database, temporary folders, a mail server on this machine and a desktop
// window with the commands bound. Tests open cards through the desktop's host, press their
// buttons, call settle, then look at the tables, the Dialogs lists and the messages the server
// got. The order of the data members matters, as their initialisers use one another.
class CardWindows : public test::DbTest {
protected:
    // The database is opened first, because settings, rows and the firm list go through it. Rights
    // and caches are filled before the desktop is built, and its commands are bound before they
    // are hidden or shown by right.
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().ProgramDir = program.path() + u'/';
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = data.path();
        ctx.env().CardDir = cards.path() + u'/';
        // The user the cards run as. Clients made with manager 1 are this user's own; those of
        // another manager can have their contacts masked.
        ctx.session().UserID = 1;
        ctx.session().UserFullName = QStringLiteral("Иванов Иван");
        ctx.setMessages(std::make_shared<DialogMessages>());
        ctx.setOpener(opener);
        test::GrantAllRights(ctx.rights());
        // The suffix picks the set of settings. The plain SMTP test writes the same suffix again
        // to turn the sending to its own server.
        mailSettings(QStringLiteral("_1"), sink.port());
        firm = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("Наша фирма")},
                                                 {QStringLiteral("FirmFullName"), QStringLiteral("ООО «Наша фирма»")},
                                                 {QStringLiteral("Active"), yes()},
                                                 {QStringLiteral("MainFirm"), yes()}});
        // Takes the lowest id among the client categories already in the database; client() puts
        // its rows there.
        Query g(db(), QStringLiteral("select min(ID) as ID from Группы"));
        g.open();
        clientCategory = g.integer(QStringLiteral("ID"));
        // Gives performer() a category to refer to. It is marked as the default one.
        insert(QStringLiteral("Категории"), {{QStringLiteral("Наименование"), QStringLiteral("Перевозчики")},
                                             {QStringLiteral("Умолчание"), yes()}});
        // Read after the firm above is inserted, so that the cached list can include it.
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        // The cache holds the default firm by name while the composer reports an id, so the name
        // is turned back into an id here. It becomes 0 when no active firm has that name, which
        // the client card test rules out before relying on it.
        Query f(db(), QStringLiteral("select ID from Фирмы where Firm=:F and Active=:A"));
        f.bind(QStringLiteral("F"), ctx.caches().Firms.DefaultFirm).bind(QStringLiteral("A"), yes()).open();
        defaultFirm = f.isEmpty() ? 0 : f.integer(QStringLiteral("ID"));
        desk = std::make_unique<TDesktopForm>(ctx);
        BindClientsCommands(*desk);
        BindPerformersCommands(*desk);
        BindFirmsCommands(*desk);
        BindOrderCommands(*desk);
        BindCrmCommands(*desk);
        // Bound after the order commands, because the messaging commands attach to commands that
        // must already be there.
        BindMessagingCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1400, 900);
        desk->show();
        // Keyboard focus in Qt belongs to the active window, and the staff card test sets focus
        // before it types.
        QApplication::setActiveWindow(desk.get());
        settle();
        // Gives the composer the certificate of the authority that issued the sink's one, so the
        // STARTTLS connection can be checked against it.
        Composer(*desk).CaFile = caFile;
    }
    // The desktop goes first, since it was built on ctx and its windows may still use the
    // database. settle then runs the deletions they posted while the connection is open; only
    // after that is it closed and the base class cleaned up.
    void TearDown() override
    {
        desk.reset();
        settle();
        ctx.db().close();
        DbTest::TearDown();
    }

    // Writes one value per key and suffix, so "_1" gives "PORT_1", "SMTP_1" and so on. Login and
    // password are the ones the fake servers are made with. An empty security leaves the setting
    // blank; the plain test passes "NONE".
    void mailSettings(const QString& suffix, int port, const QString& security = {})
    {
        SettingsStore& s = ctx.settings();
        s.SaveConstantValue(QStringLiteral("SENDER") + suffix, QStringLiteral("Отдел логистики"));
        s.SaveConstantValue(QStringLiteral("EMAIL") + suffix, QStringLiteral("office@kalvaro.test"));
        s.SaveConstantValue(QStringLiteral("MAIL_LOGIN") + suffix, QStringLiteral("почта"));
        s.SaveConstantValue(QStringLiteral("MAIL_PASS") + suffix, QStringLiteral("секрет"));
        s.SaveConstantValue(QStringLiteral("SMTP") + suffix, QStringLiteral("127.0.0.1"));
        s.SaveConstantValue(QStringLiteral("PORT") + suffix, QString::number(port));
        s.SaveConstantValue(QStringLiteral("MAIL_SECURITY") + suffix, security);
    }
    // The dialect supplies the value for true, so that the same insert works on each database the
    // tests run against.
    QVariant yes() { return db().dialect().GetBool(true); }
    // Returns the new row's id. Two columns A and B give "insert into T (A,B) values (:P0,:P1)":
    // the names go into the text as given, and the values are bound.
    int insert(const QString& table, const QList<QPair<QString, QVariant>>& values)
    {
        QStringList cols, marks;
        Query q(db());
        int i = 0;
        for (const auto& [column, value] : values) {
            cols << column;
            marks << QStringLiteral(":P%1").arg(i);
            // The counter moves on here, after the placeholder above was made from it, so the mark
            // and the bound name carry the same number.
            q.bind(QStringLiteral("P%1").arg(i++), value);
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        return int(q.lastInsertId());
    }
    // Gives an invalid QVariant when there is no such row, which reads as an empty string or
    // false. A check that expects an empty value therefore does not prove that the row exists.
    QVariant value(const QString& table, const QString& column, int id)
    {
        Query q(db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(column, table));
        q.bind(QStringLiteral("ID"), id).open();
        return q.isEmpty() ? QVariant() : q.value(column);
    }
    // The argument follows "from", so it can be a bare table or a table with a condition, as in
    // "Персонал where ФИО='Петров П.'".
    int count(const QString& sql)
    {
        Query q(db(), QStringLiteral("select count(*) as N from ") + sql);
        q.open();
        return q.integer(QStringLiteral("N"));
    }
    // The full name is built from the short one: "Ромашка" becomes "ООО «Ромашка»", which the
    // composer then shows. The manager decides whose client it is, and with it whether
    // HideContacts masks the contacts.
    int client(const QString& name, int manager, const QString& mail = {}, const QString& phone = {})
    {
        return insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), name},
                                                  {QStringLiteral("ПолноеНаим"), QString(QStringLiteral("ООО «") + name + u'»')},
                                                  {QStringLiteral("Группа_ID"), clientCategory},
                                                  {QStringLiteral("Manager_ID"), manager},
                                                  {QStringLiteral("КлтТел"), phone},
                                                  {QStringLiteral("EMAIL"), mail},
                                                  {QStringLiteral("Активно"), yes()}});
    }
    // "Вектор" gets the full name "ИП Вектор", and the composer lists that form. The category is
    // the first row the query returns, so SetUp must have put one there.
    int performer(const QString& name, const QString& mail = {})
    {
        Query c(db(), QStringLiteral("select ID from Категории"));
        c.open();
        return insert(QStringLiteral("Исполнители"),
                      {{QStringLiteral("Исполнитель"), name},
                       {QStringLiteral("ИспПолнНаим"), QString(QStringLiteral("ИП ") + name)},
                       {QStringLiteral("Категория_ID"), c.integer(QStringLiteral("ID"))},
                       {QStringLiteral("ИспEMAIL"), mail},
                       {QStringLiteral("Активно"), yes()}});
    }
    // Returns the first open child window of this type, or null. Tests use the null to prove that
    // a window did not open, so an earlier one of the same type has to be closed before such a
    // check.
    template <class T>
    T* window() const
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c))
                return w;
        return nullptr;
    }

    test::TempDir program;
    test::TempDir data;
    test::TempDir cards;
    // The authority comes before the certificate it issues, and the certificate before the server
    // that is given a pointer to it. Moving these members would use one before it is built, or
    // leave the server with a dangling pointer.
    test::TestCertificateAuthority ca;
    test::ServerCertificate cert = ca.issueServer();
    test::FakeSmtpServer sink{test::FakeSmtpServer::Mode::StartTls, &cert, QStringLiteral("почта"),
                              QStringLiteral("секрет")};
    // Written into the program folder, so program has to be declared above.
    QString caFile = ca.writeCertificate(program.path());
    // Declared before desk, which is constructed from it, and so outlives it.
    AppContext ctx;
    // Shared with ctx, so a test can see here what the program asked to open. An empty list shows
    // that no outside program was called.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
    int firm = 0;
    int defaultFirm = 0;  // the firm the cards' messages go from
    int clientCategory = 0;
};
// A TEST_P suite runs only once it has been instantiated with parameters; this supplies them.
KV_INSTANTIATE_DB_TEST(CardWindows);

// "> Потенциальный клиент" of another manager's client whose contacts the
// user may not see makes no contact of the masked text: nothing changes and
// the user is told. A text longer than the contact's column is refused with
// a message, not cut, and the client stays.
TEST_P(CardWindows, AClientBecomesAPotentialOneWithoutMaskedOrCutContacts)
{
    Query u(db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Петров П.П.', 'petrov', :Да)"));
    u.bind(QStringLiteral("Да"), yes()).exec();
    // A manager other than the session's user 1, which makes the next client somebody else's.
    const int petrov = int(u.lastInsertId());
    const int hidden = client(QStringLiteral("Чужой"), petrov, QStringLiteral("boss@other.test"), QStringLiteral("+7 495 111"));
    ctx.session().HideContacts = true;
    {
        Dialogs dialogs;
        TPotentClientEditForm* card = TPotentClientEditForm::Open(desk->Host(), crm::Client, hidden);
        ASSERT_NE(card, nullptr);
        // The mask is eight filled circles, while the phone behind it, "+7 495 111", has ten
        // characters. The length shown is not that of the number.
        EXPECT_EQ(card->Phone->text(), QString(8, QChar(0x25CF)));
        ASSERT_TRUE(card->ClientToPotentBtn->isVisibleTo(card));
        // The signal is emitted directly, which runs the handlers connected to it as a click
        // would.
        Q_EMIT card->ClientToPotentBtn->clicked();
        settle();
        EXPECT_TRUE(dialogs.told(crm_texts::ContactsHidden)) << dialogs.texts.join('|').toStdString();
        // The store refuses it as well, whatever asks.
        CrmCard c;
        c.Type = crm::Potential;
        c.Name = QStringLiteral("Чужой");
        // Names the client being converted, so this Save is the same conversion the card would ask
        // for, with the masked phone passed as if it were real.
        c.FromClient = hidden;
        c.Phone = QString(8, QChar(0x25CF));
        EXPECT_EQ(CrmStore(ctx).Save(c).html, crm_texts::ContactsHidden);
    }
    desk->Host().CloseAll();
    settle();
    // A finished conversion switches the client's active flag off, as the end of this test shows.
    // Still active and no contact row together mean that nothing was done by halves.
    EXPECT_TRUE(db().dialect().GetBoolValue(value(QStringLiteral("Клиенты"), QStringLiteral("Активно"), hidden)));
    EXPECT_EQ(count(QStringLiteral("CRM_контакты")), 0);

    // The user's own client with an e-mail longer than a contact's column.
    ctx.session().HideContacts = false;
    // 92 letters and the 13 characters of "@example.test" make 105, well over the limit of 50 that
    // the message names.
    const QString mail = QString(92, u'a') + QStringLiteral("@example.test");
    ASSERT_EQ(mail.size(), 105);
    const int own = client(QStringLiteral("Свой"), 1, mail, QStringLiteral("+7 495 222"));
    Dialogs dialogs;
    TPotentClientEditForm* card = TPotentClientEditForm::Open(desk->Host(), crm::Client, own);
    ASSERT_NE(card, nullptr);
    Q_EMIT card->ClientToPotentBtn->clicked();
    settle();
    EXPECT_TRUE(dialogs.titles.contains(QStringLiteral("Ошибка сохранения"))) << dialogs.titles.join('|').toStdString();
    EXPECT_TRUE(dialogs.told(QStringLiteral("<b>50 знаков</b>"))) << dialogs.texts.join('|').toStdString();
    // The card keeps the whole text after the refusal, so the user can shorten it instead of
    // typing it again.
    EXPECT_EQ(card->EMAIL->text(), mail);
    EXPECT_EQ(count(QStringLiteral("CRM_контакты")), 0);
    EXPECT_TRUE(db().dialect().GetBoolValue(value(QStringLiteral("Клиенты"), QStringLiteral("Активно"), own)));

    // Shortened in the card, it goes, with the client's own phone.
    card->EMAIL->setText(QStringLiteral("own@example.test"));
    // The card is still converting after the refused attempt, so saving it now finishes the job:
    // the contact appears and the client becomes inactive.
    card->OKBtn->click();
    settle();
    Query q(db(), QStringLiteral("select КонтактТел, EMAIL from CRM_контакты where Контакт='Свой'"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.str(QStringLiteral("КонтактТел")), "+7 495 222");
    EXPECT_EQ(q.str(QStringLiteral("EMAIL")), "own@example.test");
    EXPECT_FALSE(db().dialect().GetBoolValue(value(QStringLiteral("Клиенты"), QStringLiteral("Активно"), own)));
}

// "Договор" of the performer card stores the card first (without closing),
// so that the contract is filled from what the card shows; a new card has
// no "Договор".
TEST_P(CardWindows, ThePerformersContractStoresTheCardFirst)
{
    {
        // Id 0 opens a card for a performer that is not stored yet.
        TWorkerEditForm* fresh = TWorkerEditForm::Open(desk->Host(), 0);
        ASSERT_NE(fresh, nullptr);
        EXPECT_FALSE(fresh->ContractBtn->isVisibleTo(fresh));
        desk->Host().CloseAll();
        settle();
    }
    const int id = performer(QStringLiteral("Перевозчик"));
    Dialogs dialogs;
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ContractBtn->isVisibleTo(card));
    // Changed only in the card. Finding these values in the table after "Договор" is pressed
    // proves the save, since OK is not pressed in this test.
    card->WorkerDirector->setText(QStringLiteral("директора Сидорова С.С."));
    card->BankAccount->setText(QStringLiteral("40702810900000000001"));
    card->ContractBtn->click();
    settle();
    EXPECT_EQ(value(QStringLiteral("Исполнители"), QStringLiteral("ИспВЛице"), id).toString(), "директора Сидорова С.С.");
    EXPECT_EQ(value(QStringLiteral("Исполнители"), QStringLiteral("ИспРС"), id).toString(), "40702810900000000001");
    auto* contracts = window<TDogovorForm>();
    ASSERT_NE(contracts, nullptr);
    EXPECT_TRUE(desk->ChildWindows().contains(card)) << "the card stays open";

    // A refused save opens nothing.
    contracts->CloseWindow();
    settle();
    // A performer without a name does not pass the card's checks, which makes the save fail before
    // a contract could open.
    card->WorkerName->clear();
    card->ContractBtn->click();
    settle();
    EXPECT_TRUE(dialogs.titles.contains(QStringLiteral("Ошибка заполнения")));
    EXPECT_EQ(window<TDogovorForm>(), nullptr);
}

// With "Условия оплаты" required a performer is not stored without them:
// the message of the client card, and the terms window opens (a new
// performer stored first with its name).
TEST_P(CardWindows, ThePerformerCardRequiresThePaymentTermsAsTheClientCardDoes)
{
    // Switched on for this test only through its own ctx; the other tests store performers without
    // terms.
    ctx.options().system.RequiredPayCond = true;
    Dialogs dialogs;
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->TermsBtn->isVisibleTo(card));
    card->WorkerName->setText(QStringLiteral("Без условий"));
    card->OKBtn->click();
    settle();
    EXPECT_TRUE(dialogs.told(client_texts::NoPayCond)) << dialogs.texts.join('|').toStdString();
    // Fixes the wording itself, as the check above compares against the same constant and would
    // pass with whatever text it held.
    EXPECT_EQ(client_texts::NoPayCond, "Не заполнены <b>условия оплаты</b>.");
    Query q(db(), QStringLiteral("select ID, PayCond from Исполнители where Исполнитель='Без условий'"));
    q.open();
    // The row is there although the save was refused: the terms window needs a stored performer to
    // work on. Its terms are still empty.
    ASSERT_FALSE(q.isEmpty());
    EXPECT_TRUE(q.str(QStringLiteral("PayCond")).isEmpty());
    const int id = q.integer(QStringLiteral("ID"));
    EXPECT_NE(window<TWorkerPriceForm>(), nullptr);
    EXPECT_TRUE(desk->ChildWindows().contains(card));
    // The new card has turned into one that edits the stored row, so the next OK updates it
    // instead of adding a second performer.
    EXPECT_EQ(card->OKBtn->text(), "Сохранить");

    // With terms the save goes and the card closes.
    Query(db(), QStringLiteral("update Исполнители set PayCond='100% предоплата' where ID=:ID")).bind("ID", id).exec();
    // A change made only so that the second save leaves something to find in the table.
    card->Phone->setText(QStringLiteral("+7 900 000-00-01"));
    card->OKBtn->click();
    settle();
    EXPECT_EQ(value(QStringLiteral("Исполнители"), QStringLiteral("ИспТел"), id).toString(), "+7 900 000-00-01");
    EXPECT_FALSE(desk->ChildWindows().contains(card));
}

// The staff card's prices are money editors: a typed "1500 руб." reads
// 1500, and a text that is no amount stores nothing, with a message.
TEST_P(CardWindows, StaffPricesAreReadAsAmountsOrRefused)
{
    const int worker = performer(QStringLiteral("Грузчики"));
    Dialogs dialogs;
    TStaffEditForm* card = TStaffEditForm::Open(desk->Host(), worker, QStringLiteral("Грузчики"), 0);
    ASSERT_NE(card, nullptr);
    card->StaffName->setText(QStringLiteral("Сидоров С."));
    card->StaffPhone->setText(QStringLiteral("+7 900 1"));
    // Emptied first, so the typed characters are not added to a price already shown.
    card->HourPrice->clear();
    card->HourPrice->setFocus();
    typeText(card->HourPrice, QStringLiteral("1500 руб"));
    EXPECT_EQ(card->HourPrice->text(), "1500");
    card->FixPrice->clear();
    // The comma is the decimal sign: "2500,5" is 2500 roubles 50 kopecks, which is compared below
    // as 250050 kopecks.
    typeText(card->FixPrice, QStringLiteral("2500,5"));
    card->OKBtn->click();
    settle();
    Query q(db(), QStringLiteral("select ЦенаЧас, Ставка from Персонал where ФИО='Сидоров С.'"));
    q.open();
    ASSERT_FALSE(q.isEmpty()) << dialogs.texts.join('|').toStdString();
    // Compared as Money and not as raw values, so the way each database returns the column does
    // not matter.
    EXPECT_EQ(Money::fromVariant(q.value(QStringLiteral("ЦенаЧас"))), Money::fromKopecks(150000));
    EXPECT_EQ(Money::fromVariant(q.value(QStringLiteral("Ставка"))), Money::fromKopecks(250050));

    // A text put in some other way is no amount: nothing is stored.
    TStaffEditForm* second = TStaffEditForm::Open(desk->Host(), worker, QStringLiteral("Грузчики"), 0);
    ASSERT_NE(second, nullptr);
    second->StaffName->setText(QStringLiteral("Петров П."));
    second->StaffPhone->setText(QStringLiteral("+7 900 2"));
    // setText sends no key events, so the letters that typing would have dropped stay in the field
    // and reach the card's own reading of the amount.
    second->HourPrice->setText(QStringLiteral("1500 руб."));
    second->OKBtn->click();
    settle();
    EXPECT_TRUE(dialogs.told(QStringLiteral("Не удалось прочитать сумму в поле <b>«1 час»</b>")))
        << dialogs.texts.join('|').toStdString();
    // The message alone would not show that the row was held back, so the table is checked as
    // well.
    EXPECT_EQ(count(QStringLiteral("Персонал where ФИО='Петров П.'")), 0);
}

// "Написать" of the client card writes in the program's composer: the
// chosen firm, the client's and its contacts' addresses, and the message
// reaches the sent log.
TEST_P(CardWindows, TheClientCardWritesInTheProgramsComposer)
{
    const int c = client(QStringLiteral("Ромашка"), 1, QStringLiteral("office@romashka.test"));
    // A contact person with an address of her own, to see that the composer offers her next to the
    // client.
    insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), c},
                                          {QStringLiteral("ФИО"), QStringLiteral("Анна")},
                                          {QStringLiteral("ContactMail"), QStringLiteral("anna@romashka.test")},
                                          {QStringLiteral("Активно"), yes()}});
    Dialogs dialogs;
    // This test goes the whole way: the helper presses send, so the server and the sent log can be
    // checked.
    dialogs.sendComposer = true;
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = c});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->SendBtn->isVisibleTo(card));
    card->SendBtn->click();
    settle();
    ASSERT_EQ(dialogs.composers.size(), 1);
    const ComposerView& v = dialogs.composers[0];
    EXPECT_EQ(v.label, "ООО «Ромашка»");
    // The client comes first and its contact persons after it. The first entry is the one chosen,
    // so the address checked next is the client's.
    EXPECT_EQ(v.faces, QStringList({"ООО «Ромашка»", "Анна"}));
    EXPECT_EQ(v.address, "office@romashka.test");
    EXPECT_EQ(v.subject, "Сообщение");
    EXPECT_EQ(v.firm, defaultFirm);
    // Without this the comparison above would also hold if both ids were 0.
    EXPECT_NE(v.firm, 0);
    EXPECT_EQ(v.client, c);
    EXPECT_EQ(v.sendMode, 1);
    EXPECT_TRUE(opener->opened.isEmpty()) << "no desktop mail program";
    ASSERT_EQ(sink.messages().size(), 1);
    // Only the chosen address gets the message; being offered in the list does not make Анна a
    // recipient.
    EXPECT_EQ(sink.messages()[0].to, QStringList{"office@romashka.test"});
    EXPECT_EQ(count(QStringLiteral("Отправленные")), 1);
}

// The performer card, the contact persons' cards and the CRM card write in
// the composer as well; the files window sends the chosen files.
TEST_P(CardWindows, EveryCardAndTheFilesWindowReachTheComposer)
{
    const int w = performer(QStringLiteral("Вектор"), QStringLiteral("vector@example.test"));
    insert(QStringLiteral("ИспКонтакты"), {{QStringLiteral("Исп_ID"), w},
                                            {QStringLiteral("ФИО"), QStringLiteral("Борис")},
                                            {QStringLiteral("ContactMail"), QStringLiteral("boris@example.test")},
                                            {QStringLiteral("Активно"), yes()}});
    // Has no address of its own, so the contact person's card further down has to supply one
    // itself.
    const int c = client(QStringLiteral("Ландыш"), 1);
    // sendComposer stays false, so each composer is read and cancelled and no mail leaves. The
    // indices below count the composers over the whole test.
    Dialogs dialogs;

    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), w);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->SendBtn->isVisibleTo(card));
    card->SendBtn->click();
    settle();
    ASSERT_EQ(dialogs.composers.size(), 1);
    EXPECT_EQ(dialogs.composers[0].faces, QStringList({"ИП Вектор", "Борис"}));
    EXPECT_EQ(dialogs.composers[0].worker, w);
    EXPECT_EQ(dialogs.composers[0].sendMode, 2);
    EXPECT_EQ(dialogs.composers[0].firm, defaultFirm);

    // A new contact person of this performer. The test presses "Написать" without pressing OK
    // first, and the composer still shows the name and address typed below.
    TAgentEditForm* agent = TAgentEditForm::Open(desk->Host(), 0, w, QStringLiteral("Вектор"), {}, 0);
    ASSERT_NE(agent, nullptr);
    agent->AgentName->setText(QStringLiteral("Вера"));
    agent->ContactMail->setText(QStringLiteral("vera@example.test"));
    agent->SendBtn->click();
    settle();
    ASSERT_EQ(dialogs.composers.size(), 2);
    EXPECT_EQ(dialogs.composers[1].label, "Вектор");
    EXPECT_EQ(dialogs.composers[1].faces, QStringList{"Вера"});
    EXPECT_EQ(dialogs.composers[1].address, "vera@example.test");

    // The same check on the client's side: the label is the client's name, while the list holds
    // the person being edited.
    TCustomerEditForm* person = TCustomerEditForm::Open(desk->Host(), {.clientId = c, .clientName = QStringLiteral("Ландыш")});
    ASSERT_NE(person, nullptr);
    person->CustomerName->setText(QStringLiteral("Галина"));
    person->ContactMail->setText(QStringLiteral("galina@example.test"));
    person->SendBtn->click();
    settle();
    ASSERT_EQ(dialogs.composers.size(), 3);
    EXPECT_EQ(dialogs.composers[2].label, "Ландыш");
    EXPECT_EQ(dialogs.composers[2].faces, QStringList{"Галина"});
    EXPECT_EQ(dialogs.composers[2].client, c);

    // A potential client with id 0, that is a new card. Its typed name becomes the single entry in
    // the composer's list.
    TPotentClientEditForm* crm = TPotentClientEditForm::Open(desk->Host(), crm::Potential, 0);
    ASSERT_NE(crm, nullptr);
    crm->ClientOrganization->setText(QStringLiteral("Новый контакт"));
    crm->EMAIL->setText(QStringLiteral("new@example.test"));
    ASSERT_TRUE(crm->SendBtn->isVisibleTo(crm));
    crm->SendBtn->click();
    settle();
    ASSERT_EQ(dialogs.composers.size(), 4);
    EXPECT_EQ(dialogs.composers[3].faces, QStringList{"Новый контакт"});
    EXPECT_EQ(dialogs.composers[3].subject, "Сообщение");
    EXPECT_TRUE(opener->opened.isEmpty());

    // The files window: the chosen files attached.
    program.write(QStringLiteral("договор.txt"), "Договор");
    TContragentDocForm* docs =
        TContragentDocForm::Open(desk->Host(), int(FileOwner::Worker), w, QStringLiteral("Вектор"), QStringLiteral("WorkerDocForm"));
    ASSERT_NE(docs, nullptr);
    docs->AddFiles({program.file(QStringLiteral("договор.txt"))});
    // OK stores the attached file and the window is then opened afresh, so the list below comes
    // from what was stored and not from what was just added.
    docs->OKBtn->click();
    settle();
    docs = TContragentDocForm::Open(desk->Host(), int(FileOwner::Worker), w, QStringLiteral("Вектор"),
                                    QStringLiteral("WorkerDocForm"));
    ASSERT_NE(docs, nullptr);
    ASSERT_TRUE(docs->SendBtn->isVisibleTo(docs));
    // Sending works on the chosen rows, so one has to be selected first.
    docs->Attachment->selectRow(0);
    docs->SendBtn->click();
    settle();
    ASSERT_EQ(dialogs.composers.size(), 5);
    const ComposerView& f = dialogs.composers[4];
    EXPECT_EQ(f.label, "Пакет документов");
    // The files window knows no recipient, so the list holds a prompt and the user has to give the
    // address.
    EXPECT_EQ(f.faces, QStringList{"Укажите E-mail получателя"});
    EXPECT_EQ(f.subject, "Документы");
    EXPECT_EQ(f.sendInfo, "договор.txt");
    EXPECT_EQ(f.worker, w);
    ASSERT_EQ(f.files.size(), 1);
    // Only the end of the path is compared, as the folder the file is sent from is no concern of
    // this test. sendInfo above holds the bare name.
    EXPECT_TRUE(f.files[0].endsWith("договор.txt"));
}

// "Изменить" beside the performer's category opens the categories window
// on its page; a category made there comes back to the card.
TEST_P(CardWindows, ThePerformersCategoryLinkOpensTheCategoriesWindow)
{
    // Added before the card is opened, so that the card's own list of categories can contain it.
    insert(QStringLiteral("Категории"), {{QStringLiteral("Наименование"), QStringLiteral("Рефрижераторы")}});
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->GroupEditBtn->isVisibleTo(card));
    Q_EMIT card->GroupEditBtn->clicked();
    settle();
    auto* categories = window<TGroupManagerForm>();
    ASSERT_NE(categories, nullptr);
    // Page 1 is the one for performers. The other page is hidden, so the user cannot change client
    // categories from here.
    EXPECT_EQ(categories->Pager->currentIndex(), 1);
    EXPECT_FALSE(categories->Pager->isTabVisible(0));
    // A new category in the window's slot reaches the card on activation.
    ctx.exchange().Put(card->Ref(), 41, QStringLiteral("Рефрижераторы"));
    desk->Host().ShowChild(card);
    settle();
    EXPECT_EQ(card->WorkerGroup->currentText(), "Рефрижераторы");
}

// One taxpayer rule for clients and performers: the same number with the
// same KPP is there already; the number alone and the number with a KPP are
// two taxpayers.
TEST_P(CardWindows, ClientsAndPerformersFollowOneTaxpayerRule)
{
    client(QStringLiteral("Один"), 1);
    // Set by a separate statement, because client() takes no taxpayer number. One row has the
    // number alone, the other has it with a KPP after a slash.
    Query(db(), QStringLiteral("update Клиенты set ИННКПП='7701234567' where Организация='Один'")).exec();
    client(QStringLiteral("Два"), 1);
    Query(db(), QStringLiteral("update Клиенты set ИННКПП='7702000000/770201001' where Организация='Два'")).exec();
    // Performers get the same two values in their own table, so a single list of cases can be run
    // against both.
    const int p1 = performer(QStringLiteral("Один"));
    Query(db(), QStringLiteral("update Исполнители set ИспИННКПП='7701234567' where ID=:ID")).bind("ID", p1).exec();
    const int p2 = performer(QStringLiteral("Два"));
    Query(db(), QStringLiteral("update Исполнители set ИспИННКПП='7702000000/770201001' where ID=:ID")).bind("ID", p2).exec();
    struct Case {
        const char* inn;
        const char* kpp;
        bool taken;
    };
    // Stored are 7701234567 without a KPP and 7702000000 with 770201001. The first is free when a
    // KPP is added, the second when the KPP is left out or is 770299999. Spaces around the number
    // do not matter, so " 7701234567 " is taken.
    const Case cases[] = {
        {"7701234567", "", true},           {"7701234567", "770101001", false}, {"7702000000", "", false},
        {"7702000000", "770201001", true},  {"7702000000", "770299999", false}, {" 7701234567 ", "", true},
    };
    for (const Case& c : cases) {
        const QString inn = QString::fromUtf8(c.inn);
        const QString kpp = QString::fromUtf8(c.kpp);
        EXPECT_EQ(TaxpayerTaken(db(), QStringLiteral("Клиенты"), QStringLiteral("ИННКПП"), inn, kpp, 0), c.taken)
            << c.inn << "/" << c.kpp;
        EXPECT_EQ(TaxpayerTaken(db(), QStringLiteral("Исполнители"), QStringLiteral("ИспИННКПП"), inn, kpp, 0), c.taken)
            << c.inn << "/" << c.kpp;
    }

    // Through the client card: a number alone beside the same number with a
    // KPP is stored.
    Dialogs dialogs;
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {});
    ASSERT_NE(card, nullptr);
    card->ClientOrganization->setText(QStringLiteral("Три"));
    card->ClientGroup->setCurrentIndex(0);
    // The number that "Два" holds with a KPP. Entered here without one it counts as another
    // taxpayer, so the card must accept it.
    card->INN->setText(QStringLiteral("7702000000"));
    card->AddBtnClick();
    settle();
    EXPECT_FALSE(dialogs.titles.contains(QStringLiteral("Ошибка создания"))) << dialogs.texts.join('|').toStdString();
    // The id is 0 until the card is stored, so this shows that the row was made.
    EXPECT_NE(card->ClientID(), 0);
}

// Plain SMTP goes only by hand, after its question, for that firm's setting
// and that send: a later send asks again, and a notification that would go
// by itself is kept, told, and shown for sending by hand.
TEST_P(CardWindows, PlainSmtpGoesOnlyByHandAndEverySendAsks)
{
    // A second server without a certificate. The fixture's own sink stays up but gets nothing once
    // the settings below point here.
    test::FakeSmtpServer plain(test::FakeSmtpServer::Mode::Plain, nullptr, QStringLiteral("почта"),
                               QStringLiteral("секрет"));
    mailSettings(QStringLiteral("_1"), plain.port(), QStringLiteral("NONE"));
    const int c = client(QStringLiteral("Клиент"), 1, QStringLiteral("client@example.test"));

    Dialogs dialogs;
    dialogs.sendComposer = true;
    TClientEditForm* card = TClientEditForm::Open(desk->Host(), {.id = c});
    ASSERT_NE(card, nullptr);
    // Has to be set, since an empty list would answer "Да". The helper then cancels the composer
    // that is left open.
    dialogs.answers = {false};  // "Нет" to the question: nothing goes
    card->SendBtn->click();
    settle();
    EXPECT_EQ(dialogs.titles.count(QStringLiteral("Подтверждение")), 1);
    EXPECT_TRUE(plain.messages().isEmpty());
    dialogs.answers = {true};
    card->SendBtn->click();
    settle();
    // The titles add up over the test, so a rise from 1 to 2 to 3 means exactly one new question
    // per send.
    EXPECT_EQ(dialogs.titles.count(QStringLiteral("Подтверждение")), 2);
    EXPECT_EQ(plain.messages().size(), 1);
    // The next send asks again.
    dialogs.answers = {true};
    card->SendBtn->click();
    settle();
    EXPECT_EQ(dialogs.titles.count(QStringLiteral("Подтверждение")), 3);
    EXPECT_EQ(plain.messages().size(), 2);

    // A notification that goes by itself, after a plain send by hand in this
    // session: kept, told, shown.
    const int order = insert(QStringLiteral("Заказы"), {{QStringLiteral("OrderNum"), QStringLiteral("77")},
                                                         {QStringLiteral("Фирма_ID"), firm},
                                                         {QStringLiteral("Клиент_ID"), c},
                                                         {QStringLiteral("SentState"), 0}});
    MailTemplate t;
    t.Name = QStringLiteral("Принят");
    t.Subject = QStringLiteral("Заказ принят");
    t.Body = QStringLiteral("Ваш заказ принят.");
    t.SendEvent = QStringLiteral("CLT_PAY");
    t.ClientNotify = true;
    // Marks the message as one to go without the user, which is the case that must not use the
    // plain connection.
    t.AutoSend = true;
    ASSERT_FALSE(MailTemplateStore(ctx).Save(t));
    MailTemplateStore(ctx).SaveSending(t);
    // Otherwise the helper would press send in the composer that comes up, and the message count
    // below would no longer show what the program did by itself.
    dialogs.sendComposer = false;
    // Earlier sends have left composers in the list, so the check below is for one more than now.
    const qsizetype shown = dialogs.composers.size();
    SendMailNotification(*desk, QStringLiteral("CLT_PAY"), order, QString::number(order));
    settle();
    EXPECT_EQ(plain.messages().size(), 2) << "nothing went in the clear by itself";
    EXPECT_TRUE(dialogs.told(QStringLiteral("Уведомление <b>не отправлено</b>"))) << dialogs.texts.join('|').toStdString();
    ASSERT_EQ(dialogs.composers.size(), shown + 1) << "the message is kept in the composer";
    EXPECT_EQ(dialogs.composers.last().subject, "Заказ принят");

    // The background send never goes in the clear either; its failure is logged.
    program.write(QStringLiteral("заявка.txt"), "Заявка");
    // The file, the address and the firm are handed over directly and the outcome comes back in
    // the result, so it can be checked without a dialog.
    const MailRun run = Composer(*desk).SilentSend(program.file(QStringLiteral("заявка.txt")),
                                                   QStringLiteral("client@example.test"), firm);
    // value(0) gives a default result if the run returned none, so an empty list does not crash
    // the test. The unchanged message count below confirms that nothing reached the server.
    EXPECT_EQ(run.Results.value(0).Outcome, MailOutcome::NotSecure);
    EXPECT_EQ(plain.messages().size(), 2);
}

/*
 * Drives the firm windows inside a real main window, pressing buttons and setting fields as a user
 * would, then checks both what is shown and what is stored. The fixture builds a test database, a
 * context and the desktop for each test; windows opened from there are found again by name.
 * Closing a window takes effect through queued events, so tests flush the queue before they check
 * that one is gone. Dialogs are answered by a scoped object that must exist before the click and
 * records the titles it met. The last suite repeats its tests for each database backend it is
 * given.
 */
#include "firms/EdoData.h"
#include "firms/Firms.h"
#include "firms/windows/EdoInfoUnit.h"
#include "firms/windows/FirmManagerUnit.h"
#include "firms/windows/FirmsCommands.h"
#include "firms/windows/PersonalDataUnit.h"
#include "performers/windows/BankEditUnit.h"
#include "performers/windows/BankManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Windows closed with deleteLater stay alive until a DeferredDelete event is delivered, and
// processEvents alone does not deliver those outside a running event loop. They are therefore sent
// explicitly first, for every receiver, and the remaining events follow. Plain pointers to a
// window that closed must not be used after this call.
void flushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Passed to ModalAnswerer where a test wants to go ahead. The confirmation form is answered
// through its own button, so its click handling runs too; a dialog of another type makes
// qobject_cast return null and is simply accepted.
void answerYes(QDialog* d)
{
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Returns the column 1 texts of the visible rows, top to bottom, so a comparison checks both
// content and order. Rows hidden in the grid are left out.
QStringList shownRows(const QTableWidget* grid)
{
    QStringList l;
    // QTableWidget returns null for a cell that was not filled, so the item is tested before its
    // text is read; such a row adds nothing to the result.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r) && grid->item(r, 1))
            l << grid->item(r, 1)->text();
    return l;
}

}  // namespace

// Members are destroyed in reverse order of declaration: the desktop before the context it refers
// to, and the context before the database. Keep that order when adding fields.
class FirmWindows : public ::testing::Test {
protected:
    // The database the windows run on; a suite over both databases gives
    // its parameter.
    virtual db::Backend Backend() const { return db::Backend::SQLite; }

    // The user, rights, opener and program folder are set before the desktop is built on the
    // context, so the ribbon and windows start from the finished state.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(Backend());
        // Either branch leads to the database held by m_db, so the direct queries in the tests and
        // the windows under test work on the same data.
        if (Backend() == db::Backend::SQLite)
            test::StartContext(ctx, *m_db);
        else
            ctx.db().open(m_db->params());
        ctx.session().UserID = 1;
        ctx.rights().ACCESS_CONTROL_FIRM = true;
        opener = std::make_shared<test::RecordingOpener>();
        ctx.setOpener(opener);
        ctx.env().ProgramDir = files.path() + QStringLiteral("/");
        desk = std::make_unique<TDesktopForm>(ctx);
        // The firm commands are bound first, then the ribbon is trimmed and the rights applied.
        // The ribbon test counts on the firm command being visible after these three calls.
        BindFirmsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 900);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    // The desktop holds on to the context, so it is destroyed while the context, the opener and
    // the database still exist.
    void TearDown() override { desk.reset(); }

    // Null means either that no child window has this name or that it is of another type, so one
    // ASSERT_NE in the test covers both.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    // Goes through the ribbon command rather than the constructor. Running it again while the list
    // is open yields the same window, which the ribbon test checks.
    TFirmManagerForm* list()
    {
        desk->RunCommand(cmd::FirmManagerBtn);
        return window<TFirmManagerForm>(QStringLiteral("FirmManagerForm"));
    }
    // Reads the table directly, past the store and its caches. The result is 0 when no row has the
    // name, which is why callers assert that the id is above 0.
    int firmId(const QString& name)
    {
        Query q(m_db->db(), QStringLiteral("select ID from Фирмы where Firm=:F"));
        q.bind(QStringLiteral("F"), name).open();
        return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
    }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingOpener> opener;
    test::TempDir files;
    std::unique_ptr<TDesktopForm> desk;
};

// The main window names the firm it works for (its status bar, its firm
// menu); a renamed firm is named anew at once.
TEST_F(FirmWindows, TheMainWindowNamesARenamedFirmAtOnce)
{
    desk->LoadFirmList();
    EXPECT_EQ(desk->StatusBar->panelText(5), "Наша фирма");
    const int id = firmId(QStringLiteral("Наша фирма"));
    ASSERT_GT(id, 0);
    TPersonalDataForm* card = TPersonalDataForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    card->Firm->setText(QStringLiteral("ООО \"Северный ветер\""));
    card->SaveBtn->click();
    // Handling one queued event can queue another, so the refresh of the status bar and the menu
    // gets several rounds to finish.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(desk->StatusBar->panelText(5), "ООО \"Северный ветер\"");
    QStringList items;
    for (QAction* a : desk->FirmMenu->actions())
        items << a->text();
    // Both checks are needed: a menu that gained the new name but kept the old entry would pass
    // the first one alone.
    EXPECT_TRUE(items.contains("ООО \"Северный ветер\"")) << items.join(u'|').toStdString();
    EXPECT_FALSE(items.contains("Наша фирма"));
}

TEST_F(FirmWindows, TheRibbonOpensTheOneListAndItsCardsCreateAndEditFirms)
{
    ASSERT_TRUE(desk->Command(cmd::FirmManagerBtn)->isVisible());
    TFirmManagerForm* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), "Наши организации");
    // Counted with the list already open, so the second run of the command must leave the number
    // unchanged.
    const qsizetype open = desk->ChildWindows().size();
    EXPECT_EQ(list(), l);
    EXPECT_EQ(desk->ChildWindows().size(), open);
    // The database's first firm is the default one.
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"Наша фирма"}));

    l->Body->NewBtn->click();
    auto* card = window<TPersonalDataForm>(QStringLiteral("PersonalDataForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новая организация");
    EXPECT_EQ(card->SaveBtn->text(), "Создать");
    // The name is required.
    {
        // Has to be in place before the click, since the message box would otherwise wait for a
        // user. The refused save leaves the card open, and the steps below go on with it.
        test::ModalAnswerer ok;
        card->SaveBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    card->Firm->setText(QStringLiteral("ООО \"Ромашка\""));
    card->INN->setText(QStringLiteral("7701000001"));
    card->KPP->setText(QStringLiteral("770101001"));
    card->Address->setText(QStringLiteral("Москва, ул. Тверская, 1"));
    // The copy buttons take the source text as it stands when pressed, so Address is filled before
    // these clicks and Phone before EqualBtn1.
    card->EqualBtn2->click();
    card->EqualBtn3->click();
    EXPECT_EQ(card->PostAddress->text(), "Москва, ул. Тверская, 1");
    card->Phone->setText(QStringLiteral("+7 495 000-00-00"));
    card->EqualBtn1->click();
    EXPECT_EQ(card->Fax->text(), "+7 495 000-00-00");
    // "БИН" hides the look-up and is stored as kind 2.
    card->ChooseTaxNumberKind(2);
    EXPECT_EQ(card->INNLabel->text(), "БИН:");
    // isVisibleTo asks whether the button would show if the card did, so the result does not
    // depend on the card itself being on screen.
    EXPECT_FALSE(card->FillBtn->isVisibleTo(card));
    // Read back further down from the reopened card, which proves that the colour survives being
    // stored.
    card->SetColor(RgbToTColor(255, 0, 0));
    // "Доп. счета" of a firm not yet stored opens nothing.
    card->BankBtn->clicked();
    EXPECT_EQ(desk->FindChildWindow("FirmBankManagerForm1"), nullptr);
    card->SaveBtn->click();
    // The saved card disappears only once its deferred deletion has run. From here the old pointer
    // is dead; card is assigned anew after F2.
    flushEvents();
    EXPECT_EQ(desk->FindChildWindow("PersonalDataForm1"), nullptr);
    const int id = firmId(QStringLiteral("ООО \"Ромашка\""));
    ASSERT_GT(id, 0);
    EXPECT_EQ(FirmStore(ctx).Load(id)->Code, 2);
    // The full name was not typed in this card, so the short name was stored in its place.
    EXPECT_EQ(FirmStore(ctx).Load(id)->FullName, "ООО \"Ромашка\"");
    // The list was not reopened: the save itself made it show the new firm.
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"Наша фирма", "ООО \"Ромашка\""}));

    // Edited through F2; the full name's double click writes out the form.
    l->Body->List->selectId(id);
    QTest::keyClick(l->Body->List->Grid, Qt::Key_F2);
    card = window<TPersonalDataForm>(QStringLiteral("PersonalDataForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Редактирование организации — ООО \"Ромашка\" — %1").arg(id));
    EXPECT_EQ(card->SaveBtn->text(), "Сохранить");
    EXPECT_EQ(card->KPP->text(), "770101001");
    EXPECT_EQ(card->Color(), RgbToTColor(255, 0, 0));
    // The double click expands the legal form and keeps the quoted name: ООО becomes Общество с
    // ограниченной ответственностью. The text reaches the table only with the save below.
    QTest::mouseDClick(card->FirmFullName, Qt::LeftButton);
    EXPECT_EQ(card->FirmFullName->text(), "Общество с ограниченной ответственностью \"Ромашка\"");
    // The further bank accounts of a stored firm.
    card->BankBtn->clicked();
    auto* banks = window<TBankManagerForm>(QStringLiteral("FirmBankManagerForm1"));
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(banks->windowTitle(), "Банковские счета — ООО \"Ромашка\"");
    // Blanks open in the file browser.
    card->OpenBtn->click();
    // The recording opener notes the path instead of starting a file browser, so the test can look
    // at what would have been opened.
    ASSERT_FALSE(opener->opened.isEmpty());
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral("Бланки")));
    card->SaveBtn->click();
    flushEvents();
    // Saving closes the card, and the bank window opened from it goes as well.
    EXPECT_EQ(desk->FindChildWindow("FirmBankManagerForm1"), nullptr);
    EXPECT_EQ(FirmStore(ctx).Load(id)->FullName, "Общество с ограниченной ответственностью \"Ромашка\"");
}

// "Заполнить" beside the INN and beside the BIK fill the card's requisites
// from the look-up service.
TEST_F(FirmWindows, TheCardFillsItsRequisitesFromTheLookUpService)
{
    test::FakeHttpServer service;
    // Set before the card is opened, so the card's requests go to the local server, which lives
    // until the test ends.
    ctx.env().Settings.lookupHost = service.url();
    // The answer carries one value per line, and the position tells the card which field it
    // belongs to, so the order here matters. Doubled apostrophes stand for quotation marks: ООО
    // ''Гамма'' arrives in the card as ООО "Гамма".
    const QStringList company = {"ООО ''Гамма''", "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ ''ГАММА''", "7709999999",
                                 "770901001", "1027700132195", "12345678", "45286575000", "Иванов Иван Иванович",
                                 "ГЕНЕРАЛЬНЫЙ ДИРЕКТОР", "г. Москва, ул. Ленина, д. 1", "119000, МОСКВА, ЛЕНИНА, 1"};
    service.serve("/service/firm/?inn=7709999999", ("<html><head></head>\r\n" + company.join("<br>\r\n") + "</html>").toUtf8());
    // Three lines: city, bank name, correspondent account. The card puts the name first and the
    // city after it, turning "г МОСКВА" into "г. МОСКВА".
    service.serve("/service/bik/?bik=044525225", "<html><head></head>\r\nг МОСКВА<br>\r\nПАО СБЕРБАНК<br>\r\n30101810400000000225</html>");
    TPersonalDataForm* card = TPersonalDataForm::Open(desk->Host(), 0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->FillBtn->isVisibleTo(card));

    card->INN->setText(QStringLiteral("7709999999"));
    // The fields are checked straight after the signal with no events pumped between, so the
    // handler has to finish the request before it returns.
    card->FillBtn->clicked();
    EXPECT_EQ(card->Firm->text(), "ООО \"Гамма\"");
    // The capitals of the legal form are turned into sentence case, while the quoted name keeps
    // its own.
    EXPECT_EQ(card->FirmFullName->text(), "Общество с ограниченной ответственностью \"ГАММА\"");
    EXPECT_EQ(card->KPP->text(), "770901001");
    EXPECT_EQ(card->OGRN->text(), "1027700132195");
    EXPECT_EQ(card->OKPO->text(), "12345678");
    EXPECT_EQ(card->OKATO->text(), "45286575000");
    EXPECT_EQ(card->DirMark->text(), "Иванов И.И.");
    // No line of the answer contains this word; the card supplies it by itself.
    EXPECT_EQ(card->ClientBasis->text(), "Устава");
    // Only checked for being filled; their exact wording is left open here.
    EXPECT_FALSE(card->ClientDirector->text().isEmpty());
    EXPECT_FALSE(card->Address->text().isEmpty());

    card->BIK->setText(QStringLiteral("044525225"));
    card->FillBankBtn->clicked();
    EXPECT_EQ(card->BankName->text(), "ПАО СБЕРБАНК г. МОСКВА");
    EXPECT_EQ(card->CorAccount->text(), "30101810400000000225");
}

TEST_F(FirmWindows, DefaultFirmEdoDataDeleteAndWipeThroughTheList)
{
    TFirmManagerForm* l = list();
    Firm f;
    f.Name = QStringLiteral("Вторая");
    // An empty refusal means the firm was stored. Save also puts the new row's id into f, and the
    // rest of the test selects the firm by it.
    ASSERT_FALSE(FirmStore(ctx).Save(f).refusal);
    flushEvents();
    ASSERT_EQ(shownRows(l->Body->List->Grid).size(), 2);

    l->Body->List->selectId(f.ID);
    l->DefaultBtn->click();
    EXPECT_EQ(ctx.caches().Firms.DefaultFirm, "Вторая");
    // Selected again after each change of the default, because the check reads the current row and
    // a refreshed list may have lost it. Bold type marks the default firm.
    l->Body->List->selectId(f.ID);
    EXPECT_TRUE(l->Body->List->Grid->item(l->Body->List->Grid->currentRow(), 1)->font().bold());
    l->NoDefaultBtn->click();
    l->Body->List->selectId(f.ID);
    EXPECT_FALSE(l->Body->List->Grid->item(l->Body->List->Grid->currentRow(), 1)->font().bold());

    // EDO data.
    l->Body->List->selectId(f.ID);
    l->EdoInfoBtn->click();
    auto* edo = window<TEdoInfoForm>(QStringLiteral("EdoInfoForm1"));
    ASSERT_NE(edo, nullptr);
    EXPECT_EQ(edo->windowTitle(), "Данные ЭДО — Вторая");
    // Nothing has been stored for this firm yet, so this is the code the window offers by default.
    EXPECT_EQ(edo->edSenderEDO->text(), "2BM");
    edo->edSenderID->setText(QStringLiteral("2BM-7701000001"));
    edo->SaveBtn->click();
    flushEvents();
    // The constant's name ends in the firm's id, so a firm with id 2 has its value under
    // DocExchange_2.
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("DocExchange_%1").arg(f.ID)), "2BM-7701000001");

    // Deleted after the question.
    l->Body->List->selectId(f.ID);
    {
        test::ModalAnswerer yes(answerYes);
        l->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    // The firm leaves this list but its row stays in the table: the next step finds it among the
    // deleted ones.
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"Наша фирма"}));

    // The first press lists the deleted firms; F2 then does nothing.
    l->CleanDataBtn->click();
    EXPECT_EQ(l->Mode(), 1);
    EXPECT_EQ(l->Body->List->GridLabel->text(), "Удаленные фирмы в системе:");
    EXPECT_FALSE(l->Body->NewBtn->isEnabled());
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList({"Вторая"}));
    l->Body->List->selectId(f.ID);
    QTest::keyClick(l->Body->List->Grid, Qt::Key_F2);
    EXPECT_EQ(desk->FindChildWindow("PersonalDataForm1"), nullptr);
    // Gives the deleted firm an order, so that the wipe has a dependent row to remove along with
    // the firm.
    Query o(m_db->db(), QStringLiteral("insert into Заказы (Фирма_ID) values (:F)"));
    o.bind(QStringLiteral("F"), f.ID).exec();
    {
        test::ModalAnswerer yes(answerYes);
        // In mode 1 the same button wipes. Two dialogs follow in this order, the question and then
        // the notice of completion, and answerYes deals with both.
        l->CleanDataBtn->click();
        EXPECT_EQ(yes.titles, QStringList({"Подтверждение операции", "Выполнено"}));
    }
    EXPECT_EQ(shownRows(l->Body->List->Grid), QStringList());
    EXPECT_EQ(firmId(QStringLiteral("Вторая")), 0);
    // A count yields one row even when nothing matches, so the value can be read without testing
    // for an empty result.
    Query left(m_db->db(), QStringLiteral("select count(*) from Заказы where Фирма_ID=:F"));
    left.bind(QStringLiteral("F"), f.ID).open();
    EXPECT_EQ(left.value(0).toInt(), 0);

    // Without the right the command is not offered.
    ctx.rights().ACCESS_CONTROL_FIRM = false;
    desk->ApplyRights();
    EXPECT_FALSE(desk->Command(cmd::FirmManagerBtn)->isVisible());
}

TEST_F(FirmWindows, TextsFit)
{
    // The font size is set before the forms are constructed, so each form is laid out with it. The
    // forms are built on the context alone, without a desktop or a loaded firm, and a failure
    // message gives the size and the window title.
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        auto check = [points](QWidget* w) {
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " " << w->windowTitle().toStdString();
        };
        TFirmManagerForm manager(ctx);
        check(&manager);
        TPersonalDataForm card(ctx);
        check(&card);
        TEdoInfoForm edo(ctx);
        check(&edo);
    }
}

namespace {

// Reuses the whole fixture but takes the backend from the test parameter, so each test below runs
// once per backend.
class FirmCardBanks : public FirmWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    // Called from SetUp, not from a constructor, so the override is already in effect and the
    // parameter is set.
    db::Backend Backend() const override { return GetParam(); }
};

}  // namespace

KV_INSTANTIATE_DB_TEST(FirmCardBanks);

// The card's "Доп. счета" window changes the main account in the firm's row
// while the card is open; the card shows it, and its own save keeps it (a
// bank field typed in the card stays as typed).
TEST_P(FirmCardBanks, TheMainAccountChangedInTheBankWindowIsKeptByTheCardsSave)
{
    kv::Firm f;
    f.Name = QStringLiteral("ООО Гамма");
    f.BankAccount = QStringLiteral("40702810000000000001");
    f.BankName = QStringLiteral("Старый банк");
    f.CorAccount = QStringLiteral("30101810000000000001");
    f.BIK = QStringLiteral("044525001");
    ASSERT_FALSE(FirmStore(ctx).Save(f).refusal);
    const int id = firmId(QStringLiteral("ООО Гамма"));
    ASSERT_GT(id, 0);
    // A QPointer turns null when its window is destroyed, so the later ASSERT_TRUE can tell that
    // the card outlived the closing of the account window.
    QPointer<TPersonalDataForm> card = TPersonalDataForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000001");
    // Typed but not saved. The account window stores a different BIK below, so the two values
    // compete for one field.
    card->BIK->setText(QStringLiteral("044525777"));

    card->BankBtn->clicked();
    auto* banks = window<TBankManagerForm>(QStringLiteral("FirmBankManagerForm1"));
    ASSERT_NE(banks, nullptr);
    // The firm's main account is the first row; the number checked in the edit form confirms that
    // the right one was opened.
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
    // The merge goes field by field: the three fields not touched in the card take the new
    // account's values, while the typed BIK ending in 777 is not replaced by the one ending in
    // 002.
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000002");
    EXPECT_EQ(card->BankName->text(), "Новый банк");
    EXPECT_EQ(card->CorAccount->text(), "30101810000000000002");
    EXPECT_EQ(card->BIK->text(), "044525777");
    {
        // Without an answer function, this serves to show that the save raises no dialog: the list
        // of titles must stay empty.
        test::ModalAnswerer none;
        card->SaveBtn->click();
        flushEvents();
        EXPECT_EQ(none.titles, QStringList());
    }
    const std::optional<kv::Firm> stored = FirmStore(ctx).Load(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BankAccount, "40702810000000000002");
    EXPECT_EQ(stored->BankName, "Новый банк");
    EXPECT_EQ(stored->CorAccount, "30101810000000000002");
    EXPECT_EQ(stored->BIK, "044525777");
}

// Another workstation makes a different account the main one while the card
// is open here (no notice reaches this card): the card's save of something
// else keeps that account rather than writing the one it had read back
// over it; a bank field typed in the card stays as typed.
TEST_P(FirmCardBanks, TheMainAccountChangedOnAnotherWorkstationIsKeptByTheCardsSave)
{
    kv::Firm f;
    f.Name = QStringLiteral("ООО Дельта");
    f.BankAccount = QStringLiteral("40702810000000000001");
    f.BankName = QStringLiteral("Старый банк");
    f.CorAccount = QStringLiteral("30101810000000000001");
    f.BIK = QStringLiteral("044525001");
    ASSERT_FALSE(FirmStore(ctx).Save(f).refusal);
    const int id = firmId(QStringLiteral("ООО Дельта"));
    ASSERT_GT(id, 0);
    QPointer<TPersonalDataForm> card = TPersonalDataForm::Open(desk->Host(), id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->BankAccount->text(), "40702810000000000001");
    // Two kinds of edit: the BIK is also changed in the table below, the phone is not. Both must
    // reach the row.
    card->BIK->setText(QStringLiteral("044525777"));
    card->Phone->setText(QStringLiteral("+7 495 111-11-11"));

    // Written straight to the table, past the store, so the open card learns nothing and still
    // holds the account ending in 001.
    Query(m_db->db(), QStringLiteral("update Фирмы set BankAccount='40702810000000000002', BankName='Новый банк', "
                                     "CorAccount='30101810000000000002', BIK='044525002' where ID=:ID"))
        .bind("ID", id)
        .exec();
    {
        test::ModalAnswerer none;
        card->SaveBtn->click();
        flushEvents();
        EXPECT_EQ(none.titles, QStringList());
    }
    const std::optional<kv::Firm> stored = FirmStore(ctx).Load(id);
    ASSERT_TRUE(stored);
    // A save writing every field from the card would put the account ending in 001 back. Leaving
    // the untouched fields alone keeps 002 and its bank, while the typed BIK wins over the
    // 044525002 set meanwhile.
    EXPECT_EQ(stored->BankAccount, "40702810000000000002");
    EXPECT_EQ(stored->BankName, "Новый банк");
    EXPECT_EQ(stored->CorAccount, "30101810000000000002");
    EXPECT_EQ(stored->BIK, "044525777");
    EXPECT_EQ(stored->Phone, "+7 495 111-11-11");
}

// An export stores the firm's operator data while its EDO data window is
// open: the window's save keeps what it left as read and stores what was
// typed in it.
TEST_P(FirmCardBanks, TheEdoDataWindowKeepsTheOperatorDataStoredMeanwhile)
{
    kv::Firm f;
    f.Name = QStringLiteral("ООО Дельта");
    ASSERT_FALSE(FirmStore(ctx).Save(f).refusal);
    const int id = firmId(QStringLiteral("ООО Дельта"));
    ASSERT_GT(id, 0);
    // The values go in as sender id, operator name, operator INN and operator code, which is the
    // order of the four constants checked at the end.
    SaveEdoData(ctx.settings(), id, {QStringLiteral("2BM-1"), QStringLiteral("АО «Оператор»"), QStringLiteral("6663003127"),
                                     QStringLiteral("2BM")});
    QPointer<TEdoInfoForm> edo = TEdoInfoForm::Open(desk->Host(), id, f.Name);
    ASSERT_NE(edo, nullptr);
    EXPECT_EQ(edo->EDOName->text(), "АО «Оператор»");
    // Changes the operator's name, INN and code behind the open window but leaves the sender id as
    // it was, so the window now holds three outdated values.
    SaveEdoData(ctx.settings(), id, {QStringLiteral("2BM-1"), QStringLiteral("ООО «Такском»"), QStringLiteral("7704211201"),
                                     QStringLiteral("2AL")});
    edo->edSenderID->setText(QStringLiteral("2BM-2"));
    edo->SaveBtn->click();
    flushEvents();
    // Reads one stored constant of this firm: the stem DocExchangeName with id 2 gives
    // DocExchangeName_2.
    const auto stored = [&](const char* stem) {
        return ctx.settings().LoadConstantValue(QString::fromLatin1(stem) + QStringLiteral("_%1").arg(id));
    };
    // The sender id comes from the window, where it was typed. The other three come from the
    // second store, although the window had read the earlier values.
    EXPECT_EQ(stored("DocExchange"), "2BM-2");
    EXPECT_EQ(stored("DocExchangeName"), "ООО «Такском»");
    EXPECT_EQ(stored("DocExchangeINN"), "7704211201");
    EXPECT_EQ(stored("DocExchangeCode"), "2AL");
}

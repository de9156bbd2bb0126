// The payment methods and the printed-form types, opened from the settings'
// links: creating, renaming and deleting through the windows' buttons, the
// standard entries kept, a stored number never changing its meaning (a
// deletion that would move it is refused), the cards' fields and the main
// types; their texts at 9 and 12 pt. On both databases.
#include "desk/BlankTypes.h"
#include "desk/PayTypeList.h"
#include "desk/windows/BlankTypeManagerUnit.h"
#include "desk/windows/DeskCommands.h"
#include "desk/windows/FavoritesUnit.h"
#include "shell/Favorites.h"
#include "shell/UserSettings.h"
#include "desk/windows/PayTypeManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Run after a window closes: its deferred deletion has to be delivered before a search by name can
// report it gone or find a newly opened window of the same name.
void settleDesk()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Types the text into the input box and confirms; answers Да to a question;
// closes anything else.
std::function<void(QDialog*)> typeAndConfirmDesk(const QString& text)
{
    // The text is captured by value, because the function is called later, when a dialog appears.
    // One answerer can meet several dialogs in a row, such as the input box and then the error
    // about its content.
    return [text](QDialog* d) {
        if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
            box->InputText->setText(text);
            box->OKBtn->click();
        } else if (auto* q = qobject_cast<TMessageQuestion*>(d)) {
            q->YesBtn->click();
        } else {
            d->accept();
        }
    };
}

// Runs each test on each database with a real desktop, so the checks go through the windows' own
// buttons. Most results are then read from the tables, not only from what the window shows.
class DeskSettingsWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base class prepares the test database first; its parameters and folder are needed by
        // the lines below.
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        // The rights are granted before the desktop applies them, so no command is hidden for want
        // of a right.
        test::GrantAllRights(ctx.rights());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindDeskCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 900);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        settleDesk();
    }
    void TearDown() override
    {
        // The desktop and its windows are destroyed before the base class takes the database down.
        desk.reset();
        DbTest::TearDown();
    }

    // Gives null when no window of that name is open and also when it is of another class, so the
    // callers check it before use.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    // Reads column 1 in the grid's row order and leaves out hidden rows, so the result is what the
    // user sees.
    QStringList rows(ui::TCatalogueList* body) const
    {
        QStringList l;
        QTableWidget* grid = body->List->Grid;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (!grid->isRowHidden(r) && grid->item(r, 1))
                l << grid->item(r, 1)->text();
        return l;
    }
    // Matches the whole text, letter case included. If nothing matches, the previous selection
    // stays, so the name must be one the grid shows at that moment.
    void select(ui::TCatalogueList* body, const QString& text)
    {
        QTableWidget* grid = body->List->Grid;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1) && grid->item(r, 1)->text() == text)
                grid->selectRow(r);
    }
    QString storedPayTypes()
    {
        Query q(db(), QStringLiteral("select CLT_MSG from SMS where ServiceLogin='PAY_TYPE'"));
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>") : q.str(QStringLiteral("CLT_MSG"));
    }
    // The action text must match exactly, name included, so a count of 1 also proves what was
    // written to the log.
    int logged(const QString& action)
    {
        Query q(db(), QStringLiteral("select count(*) as N from Протокол where Действие=:A"));
        q.bind(QStringLiteral("A"), action).open();
        return q.integer(QStringLiteral("N"));
    }

    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

KV_INSTANTIATE_DB_TEST(DeskSettingsWindows);

}  // namespace

TEST_P(DeskSettingsWindows, PaymentMethodsAreCreatedRenamedAndDeletedWithoutMovingAStoredNumber)
{
    desk->RunCommand(cmd::PaymentTypeEditBtn);
    auto* w = window<TPayTypeManagerForm>(QStringLiteral("PayTypeManagerForm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Способы расчета");
    // A method's number is its place in this list, counted from 0, so the standard ones hold 0 to
    // 3 and the first added one gets 4.
    EXPECT_EQ(rows(w->Body), QStringList({"с НДС", "без НДС", "карта", "наличными"}));
    EXPECT_TRUE(w->Body->List->Grid->item(0, 1)->font().bold());
    // Opening the window shows the standard methods without writing them; the row appears with the
    // first change.
    EXPECT_EQ(storedPayTypes(), "<none>");

    // A duplicate in other letter case is refused; nothing is stored.
    {
        test::ModalAnswerer answer(typeAndConfirmDesk(QStringLiteral("Карта")));
        w->Body->NewBtn->click();
        // Two titles in order: the input box took the name, then the creation was refused because
        // "карта" is there already.
        EXPECT_EQ(answer.titles, QStringList({"Новый способ расчета", "Ошибка создания"}));
    }
    EXPECT_EQ(storedPayTypes(), "<none>");
    // The first change inserts the row and writes the whole list.
    for (const QString& name : {QStringLiteral("Безнал"), QStringLiteral("Бартер"), QStringLiteral("Зачет")}) {
        test::ModalAnswerer answer(typeAndConfirmDesk(name));
        w->Body->NewBtn->click();
    }
    // Every name ends with a line break, the last one too. Four standard and three new names make
    // the seven in the cache, with "Безнал" at 4, "Бартер" at 5 and "Зачет" at 6.
    EXPECT_EQ(storedPayTypes(), "с НДС\r\nбез НДС\r\nкарта\r\nналичными\r\nБезнал\r\nБартер\r\nЗачет\r\n");
    EXPECT_EQ(ctx.caches().PAY_TYPE.size(), 7);
    EXPECT_EQ(logged(QStringLiteral("Создание способа расчета Бартер")), 1);

    // "карта" renamed to "Карта": only the entry itself matches.
    select(w->Body, QStringLiteral("карта"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk(QStringLiteral("Карта")));
        QTest::keyClick(w->Body->List->Grid, Qt::Key_F2);
        // A single title means no error followed: the comparison that ignores case must leave out
        // the entry being renamed.
        EXPECT_EQ(answer.titles, QStringList{"Переименование способа расчета"});
    }
    // The new name is at the same place 2, so rows that store the number 2 still mean this method.
    EXPECT_EQ(ctx.caches().PAY_TYPE.value(2), "Карта");
    EXPECT_EQ(logged(QStringLiteral("Переименование способа расчета Карта")), 1);
    // The same name again: nothing is logged.
    select(w->Body, QStringLiteral("Карта"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk(QStringLiteral("Карта")));
        w->Body->EditBtn->click();
    }
    // The count stays at 1 from the rename before, as an unchanged name is no change.
    EXPECT_EQ(logged(QStringLiteral("Переименование способа расчета Карта")), 1);

    // A standard method is never deleted.
    select(w->Body, QStringLiteral("наличными"));
    {
        // No input box is expected here, so the text is empty; the answerer only confirms.
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        w->Body->DeleteBtn->click();
        // The refusal comes before any question, unlike the refusal for a method in use, which
        // comes after the user has confirmed.
        EXPECT_EQ(answer.titles, QStringList{"Ошибка удаления"});
    }
    // A client pays by "Бартер" (number 5): "Безнал" (4) cannot go, as it
    // would move "Бартер" to 4; "Зачет" (6) can.
    Query(db(), QStringLiteral("insert into Клиенты (Организация, PayType) values ('ООО Бартер', 5)")).exec();
    // No client uses "Безнал" itself. It is held by the client with number 5, which would come to
    // mean "Зачет" once the list moved up by one.
    select(w->Body, QStringLiteral("Безнал"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        w->Body->DeleteBtn->click();
        EXPECT_EQ(answer.titles, QStringList({"Подтверждение удаления", "Ошибка удаления"}));
    }
    EXPECT_EQ(ctx.caches().PAY_TYPE.value(5), "Бартер");
    // "Зачет" is last, so its deletion moves nothing, and no row names its number 6.
    select(w->Body, QStringLiteral("Зачет"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        // The Delete key has to take the same path as the button, the question included.
        QTest::keyClick(w->Body->List->Grid, Qt::Key_Delete);
        EXPECT_EQ(answer.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(rows(w->Body), QStringList({"с НДС", "без НДС", "Карта", "наличными", "Безнал", "Бартер"}));
    EXPECT_EQ(logged(QStringLiteral("Удаление способа расчета Зачет")), 1);
    EXPECT_EQ(ctx.caches().PAY_TYPE.value(5), "Бартер");

    // The larger font needs more room, so the layouts are settled again before texts are checked
    // for faults; the size is printed to tell which one failed.
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }
}

TEST_P(DeskSettingsWindows, AMethodChangedByNameWhenAnotherWorkstationMovedTheList)
{
    desk->RunCommand(cmd::PaymentTypeEditBtn);
    auto* w = window<TPayTypeManagerForm>(QStringLiteral("PayTypeManagerForm"));
    ASSERT_NE(w, nullptr);
    for (const QString& name : {QStringLiteral("Безнал"), QStringLiteral("Бартер"), QStringLiteral("Зачет")}) {
        test::ModalAnswerer answer(typeAndConfirmDesk(name));
        w->Body->NewBtn->click();
    }
    // The window's picture of the list before the others' changes: "Бартер" at 5 and "Зачет" at 6.
    ASSERT_EQ(rows(w->Body), QStringList({"с НДС", "без НДС", "карта", "наличными", "Безнал", "Бартер", "Зачет"}));
    // Another workstation deletes "Безнал" meanwhile; this window still
    // shows it.
    Query(db(), QStringLiteral("update SMS set CLT_MSG=:T where ServiceLogin='PAY_TYPE'"))
        .bind(QStringLiteral("T"), QStringLiteral("с НДС\r\nбез НДС\r\nкарта\r\nналичными\r\nБартер\r\nЗачет\r\n"))
        .exec();

    // Renaming "Бартер" renames "Бартер", not the method now at its place.
    select(w->Body, QStringLiteral("Бартер"));
    {
        // In the stored list "Бартер" has moved from 5 to 4 and "Зачет" now stands at 5. A rename
        // by the place shown would therefore hit "Зачет".
        test::ModalAnswerer answer(typeAndConfirmDesk(QStringLiteral("Бартер товаром")));
        w->Body->EditBtn->click();
    }
    // The change is applied to the list as stored now, not to the window's copy, so the deleted
    // "Безнал" does not come back.
    EXPECT_EQ(storedPayTypes(), "с НДС\r\nбез НДС\r\nкарта\r\nналичными\r\nБартер товаром\r\nЗачет\r\n");
    EXPECT_EQ(logged(QStringLiteral("Переименование способа расчета Бартер товаром")), 1);

    // Another workstation adds "Кредит"; deleting "Зачет" here deletes
    // "Зачет" and keeps "Кредит".
    Query(db(), QStringLiteral("update SMS set CLT_MSG=:T where ServiceLogin='PAY_TYPE'"))
        .bind(QStringLiteral("T"),
              QStringLiteral("с НДС\r\nбез НДС\r\nкарта\r\nналичными\r\nБезнал\r\nБартер товаром\r\nЗачет\r\nКредит\r\n"))
        .exec();
    // In the stored list "Зачет" is now at 6 with "Кредит" after it at 7. The window has not been
    // told of "Кредит", so writing its own list back would lose it.
    select(w->Body, QStringLiteral("Зачет"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        w->Body->DeleteBtn->click();
        EXPECT_EQ(answer.titles, QStringList{"Подтверждение удаления"});
    }
    // "Кредит" moves from 7 to 6. That is allowed because no row in this test names either number.
    EXPECT_EQ(storedPayTypes(), "с НДС\r\nбез НДС\r\nкарта\r\nналичными\r\nБезнал\r\nБартер товаром\r\nКредит\r\n");
    EXPECT_EQ(logged(QStringLiteral("Удаление способа расчета Зачет")), 1);
    // After the deletion the window shows the list as stored, with the others' changes included.
    EXPECT_EQ(rows(w->Body), QStringList({"с НДС", "без НДС", "карта", "наличными", "Безнал", "Бартер товаром", "Кредит"}));
}

TEST_P(DeskSettingsWindows, TheStoreKeepsNamesToFiftyCharactersAndRefusesAnEmptyOne)
{
    PayTypeStore store(ctx);
    // Spaces alone count as an empty name.
    EXPECT_TRUE(store.Create(QStringLiteral("   ")).refused());
    EXPECT_FALSE(store.Create(QString(60, u'я')).refused());
    // A name that is too long is accepted and cut: 60 letters become 50. It stands at 4, right
    // after the standard methods, though no list had been stored before.
    EXPECT_EQ(store.List().value(4), QString(50, u'я'));
    // Empty lines are skipped and take no number, so "б" is at 1, not 2.
    EXPECT_EQ(PayTypeNamesOf(QStringLiteral("а\r\n\r\nб\r\n")), QStringList({"а", "б"}));
}

TEST_P(DeskSettingsWindows, RequestAndContractTypesAreKeptByKindWithTheirBlanks)
{
    desk->RunCommand(cmd::ContractTypeEditBtn);
    // The digit in the window's name is not the kind given to BlankTypeStore: there contracts are
    // 2 and requests are 1.
    auto* contracts = window<TBlankTypeManagerForm>(QStringLiteral("BlankTypeManagerForm1"));
    ASSERT_NE(contracts, nullptr);
    EXPECT_EQ(contracts->windowTitle(), "Типы договоров");
    // The main type is listed without a row of its own in the table, so the added types start at
    // place 2.
    EXPECT_EQ(rows(contracts->Body), QStringList{"Основной"});

    // A new type: required fields, the signed blank's name, the store.
    contracts->Body->NewBtn->click();
    auto* card = window<TBlankTypeEditForm>(QStringLiteral("BlankTypeEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый тип договора");
    EXPECT_EQ(card->OKBtn->text(), "Создать");
    // The signed blank's name is derived from the client's blank, so there is nothing to show
    // while that field is empty.
    EXPECT_FALSE(card->ClientBlankSigned->isVisibleTo(card));
    {
        test::ModalAnswerer answer;
        card->OKBtn->click();
        // The card stays open after the refusal; the fields are filled in the same window below.
        EXPECT_EQ(answer.titles, QStringList{"Ошибка заполнения"});
    }
    card->BlankName->setText(QStringLiteral("Разовый"));
    // A typed apostrophe is not taken.
    QTest::keyClicks(card->ClientBlank, QStringLiteral("Sch'et"));
    // The text is typed key by key because setText() would bypass what filters the keys. Only the
    // apostrophe is lost, the rest is taken.
    EXPECT_EQ(card->ClientBlank->text(), "Schet");
    card->ClientBlank->setText(QStringLiteral("Счет"));
    EXPECT_TRUE(card->ClientBlankSigned->isVisibleTo(card));
    // The name follows the field as it changes: "Счет" with "_печать.doc" appended. A click on it
    // copies it to the clipboard.
    EXPECT_EQ(card->ClientBlankSigned->text(), "Счет_печать.doc");
    card->ClientBlankSigned->clicked();
    EXPECT_EQ(QApplication::clipboard()->text(), "Счет_печать.doc");
    card->WorkerBlank->setText(QStringLiteral("Договор_Исп2"));
    // The spaces around the title are there to be trimmed; the stored value is checked without
    // them.
    card->DocName->setText(QStringLiteral("  Договор разовой перевозки  "));
    card->OKBtn->click();
    settleDesk();
    EXPECT_EQ(rows(contracts->Body), QStringList({"Основной", "Разовый"}));
    // The types share the SMS table with the payment methods. For a type, ServiceLogin holds the
    // name, ServiceAddress the kind, CLT_MSG the client's blank and SendEvent the full title.
    Query q(db(), QStringLiteral("select ServiceAddress, CLT_MSG, WRK_MSG, SendEvent from SMS where ServiceLogin='Разовый'"));
    q.open();
    EXPECT_EQ(q.str(QStringLiteral("ServiceAddress")), "CONTR_BLANK");
    EXPECT_EQ(q.str(QStringLiteral("CLT_MSG")), "Счет");
    EXPECT_EQ(q.str(QStringLiteral("SendEvent")), "Договор разовой перевозки");

    // The same name in the other kind is taken; twice in one kind it is not.
    BlankType request{0, QStringLiteral("разовый"), QStringLiteral("З1"), QStringLiteral("З2"), {}};
    // Names are unique within one kind only, so a request type may repeat the contract type's
    // name.
    EXPECT_FALSE(BlankTypeStore(ctx, 1).Store(request).refused());
    // Differs from the stored name in letter case alone, and in Cyrillic, where SQLite's built-in
    // case folding does not help, as it covers ASCII only.
    BlankType again{0, QStringLiteral("РАЗОВЫЙ"), QStringLiteral("a"), QStringLiteral("b"), {}};
    const Refusal taken = BlankTypeStore(ctx, 2).Store(again);
    EXPECT_EQ(taken.title, "Ошибка создания");
    // A blank is a file name of the blanks' folder, never a path.
    for (const QString& blank : {QStringLiteral("../Заявка_Клт"), QStringLiteral("/etc/x"), QStringLiteral("a\\b"), QStringLiteral("..")}) {
        // The four values try a parent folder, an absolute path, a backslash and the bare "..".
        BlankType path{0, QStringLiteral("Путь"), blank, QStringLiteral("b"), {}};
        EXPECT_EQ(BlankTypeStore(ctx, 1).Store(path).title, "Ошибка сохранения") << blank.toStdString();
    }
    BlankType second{0, QStringLiteral("Годовой"), QStringLiteral("a"), QStringLiteral("b"), {}};
    // Store() fills in the ID of the new row, so the next call with the same object changes this
    // type instead of creating another. A name already taken is then reported as a failed save,
    // not a failed creation.
    EXPECT_FALSE(BlankTypeStore(ctx, 2).Store(second).refused());
    second.name = QStringLiteral("Разовый");
    EXPECT_EQ(BlankTypeStore(ctx, 2).Store(second).title, "Ошибка сохранения");

    // The main contract type: only its full title, logged under its name.
    select(contracts->Body, QStringLiteral("Основной"));
    contracts->Body->EditBtn->click();
    // The first card had the same name. It was closed and its deletion delivered by settleDesk(),
    // so the search finds the new one.
    auto* main = window<TBlankTypeEditForm>(QStringLiteral("BlankTypeEditForm1"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "Редактирование типа договора");
    EXPECT_TRUE(main->BlankName->isReadOnly());
    EXPECT_EQ(main->ClientBlank->text(), "Договор_Клт");
    EXPECT_EQ(main->DocName->text(), "Договор");
    main->DocName->setText(QStringLiteral("Договор транспортной экспедиции"));
    main->OKBtn->click();
    settleDesk();
    // The main type has no row to keep the title in, so it is stored as a constant.
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("ContractFullName")), "Договор транспортной экспедиции");
    EXPECT_EQ(logged(QStringLiteral("Редактирование типа документа Основной")), 1);

    // A contract of the second type ("Разовый") keeps its type: neither it
    // nor the type before the third can go; the third can.
    Query(db(), QStringLiteral("insert into Договоры (Договор, Тип) values (1, 2)")).exec();
    // "Годовой" was stored directly, past this window, so the list must be loaded again before the
    // type can be selected.
    contracts->LoadData();
    select(contracts->Body, QStringLiteral("Разовый"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        contracts->Body->DeleteBtn->click();
        // "Разовый" is at place 2, the very number the contract stores in Тип, so the deletion is
        // refused after the confirmation.
        EXPECT_EQ(answer.titles, QStringList({"Подтверждение удаления", "Ошибка удаления"}));
    }
    select(contracts->Body, QStringLiteral("Годовой"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        // "Годовой" is at place 3. Nothing names 3 or a later place, so it can go although the
        // contract names 2.
        contracts->Body->DeleteBtn->click();
    }
    settleDesk();
    EXPECT_EQ(rows(contracts->Body), QStringList({"Основной", "Разовый"}));
    EXPECT_EQ(logged(QStringLiteral("Удаление типа документа Годовой")), 1);
    select(contracts->Body, QStringLiteral("Основной"));
    {
        test::ModalAnswerer answer(typeAndConfirmDesk({}));
        contracts->Body->DeleteBtn->click();
        // Refused at once, without a question, as for the standard payment methods.
        EXPECT_EQ(answer.titles, QStringList{"Ошибка удаления"});
    }

    // The request kind: "Основной" only shown; closing the list closes its cards.
    desk->RunCommand(cmd::OrderTypeEditBtn);
    auto* requests = window<TBlankTypeManagerForm>(QStringLiteral("BlankTypeManagerForm2"));
    ASSERT_NE(requests, nullptr);
    EXPECT_EQ(requests->windowTitle(), "Типы заявок");
    // "разовый" was stored for this kind earlier in the test. The refused paths have left nothing
    // behind.
    EXPECT_EQ(rows(requests->Body), QStringList({"Основной", "разовый"}));
    select(requests->Body, QStringLiteral("Основной"));
    requests->Body->EditBtn->click();
    auto* shown = window<TBlankTypeEditForm>(QStringLiteral("BlankTypeEditForm1"));
    ASSERT_NE(shown, nullptr);
    // Unlike the main contract type, whose full title can be changed, this card offers nothing to
    // save, so its button is disabled.
    EXPECT_FALSE(shown->OKBtn->isEnabled());
    EXPECT_EQ(shown->ClientBlank->text(), "Заявка_Клт");
    EXPECT_TRUE(shown->DocName->isReadOnly());
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(shown), QStringList()) << points;
        EXPECT_EQ(test::TextFaults(requests), QStringList()) << points;
    }
    requests->CloseWindow();
    settleDesk();
    // The card was left open on purpose: closing the list must take it along.
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("BlankTypeEditForm1")), nullptr);
}

TEST_P(DeskSettingsWindows, ATypeDeletedOnAnotherWorkstationIsNotSavedAndItsCardStaysOpen)
{
    BlankType stored{0, QStringLiteral("Годовой"), QStringLiteral("a"), QStringLiteral("b"), {}};
    // Storing fills in the ID, which is used below to delete the very row the card has open.
    ASSERT_FALSE(BlankTypeStore(ctx, 2).Store(stored).refused());
    desk->RunCommand(cmd::ContractTypeEditBtn);
    auto* contracts = window<TBlankTypeManagerForm>(QStringLiteral("BlankTypeManagerForm1"));
    ASSERT_NE(contracts, nullptr);
    select(contracts->Body, QStringLiteral("Годовой"));
    contracts->Body->EditBtn->click();
    auto* card = window<TBlankTypeEditForm>(QStringLiteral("BlankTypeEditForm1"));
    ASSERT_NE(card, nullptr);
    card->BlankName->setText(QStringLiteral("Годовой долгосрочный"));
    // Another workstation deletes the type while its card is open.
    Query(db(), QStringLiteral("delete from SMS where ID=:ID")).bind(QStringLiteral("ID"), stored.id).exec();
    {
        test::ModalAnswerer answer;
        card->OKBtn->click();
        // The save must notice that its row is gone instead of reporting success for an update
        // that changed nothing.
        EXPECT_EQ(answer.titles, QStringList{"Ошибка сохранения"});
    }
    settleDesk();
    // Looked up afresh after the events have run, because the old pointer would dangle if the card
    // had been closed after all.
    card = window<TBlankTypeEditForm>(QStringLiteral("BlankTypeEditForm1"));
    ASSERT_NE(card, nullptr);
    // What the user typed is still there and can be copied or used again.
    EXPECT_EQ(card->BlankName->text(), "Годовой долгосрочный");
    EXPECT_EQ(logged(QStringLiteral("Редактирование типа документа Годовой долгосрочный")), 0);
    // The same case without the window: an ID that no longer exists is refused with the reason in
    // the message.
    BlankType gone{stored.id, QStringLiteral("Годовой"), QStringLiteral("a"), QStringLiteral("b"), {}};
    EXPECT_EQ(BlankTypeStore(ctx, 2).Store(gone).html, "Тип документа <b>удален</b> другим пользователем.");
    Query n(db(), QStringLiteral("select count(*) as N from SMS where ServiceAddress='CONTR_BLANK'"));
    n.open();
    // Neither attempt has brought the type back as a new row. The main type is not counted, as it
    // has no row.
    EXPECT_EQ(n.integer(QStringLiteral("N")), 0);
}

TEST_P(DeskSettingsWindows, TheFavouritesSetUpMergesTheCandidatesAndChangesTheMenuAtOnce)
{
    // The list is the same whichever database is used, so one run on the local one is enough.
    if (server())
        GTEST_SKIP() << "the favourites list is the user's settings, not the database's";
    ctx.env().Ati = false;
    // A leading "+" marks an entry that is ticked, and the order of the list is the order in the
    // menu. The three entries are a ticked one that is unavailable, one no longer known, and a
    // known one that is off.
    ctx.options().MY_FAV_LIST = {QStringLiteral("+ATIOrderGruzBtn"), QStringLiteral("OldCommandBtn"),
                                 QStringLiteral("WRK_EnvelopeBtn")};
    desk->LoadFavorites();
    desk->RunCommand(cmd::QuickAccessFavoritesBtn);
    auto* w = window<TFavoritesForm>(QStringLiteral("FavoritesForm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Избранное меню");
    // Every candidate is there once, the new ones appended and off.
    const QStringList merged = ctx.options().MY_FAV_LIST;
    // Two of the three stored entries are candidates and are not added again. "OldCommandBtn" is
    // not one but is kept, hence one more than the candidates.
    EXPECT_EQ(merged.size(), FavoriteCandidates().size() + 1);
    EXPECT_EQ(merged.mid(0, 3), QStringList({"+ATIOrderGruzBtn", "OldCommandBtn", "WRK_EnvelopeBtn"}));
    // The first appended entry has no "+", so a new candidate starts switched off.
    EXPECT_EQ(merged.value(3), "CLT_OrderPrintFormBtn");
    // The freight exchange is off and the old command unknown: hidden rows.
    EXPECT_TRUE(w->Grid->isRowHidden(0));
    EXPECT_TRUE(w->Grid->isRowHidden(1));
    // A row's number is the entry's index in the merged list, hidden rows counted.
    const int envelope = 2;
    EXPECT_FALSE(w->Grid->isRowHidden(envelope));
    // Searched without the "+", so it is found only while it is off.
    const int busy = int(merged.indexOf(QStringLiteral("WorkersBusyListBtn")));
    ASSERT_GT(busy, 2);
    EXPECT_FALSE(w->Grid->isRowHidden(busy));

    // A double click on the title ticks the row (bold); the box does too.
    Q_EMIT w->Grid->cellDoubleClicked(busy, 1);
    EXPECT_EQ(w->Grid->item(busy, 2)->checkState(), Qt::Checked);
    EXPECT_TRUE(w->Grid->item(busy, 1)->font().bold());
    w->Grid->item(envelope, 2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w->Grid->item(envelope, 1)->font().bold());
    // Dragged to the top, the busy list comes first in the menu.
    w->Grid->verticalHeader()->moveSection(w->VisualRowOf(QStringLiteral("WorkersBusyListBtn")), 0);
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(w), QStringList()) << points;
    }
    w->OKBtn->click();
    settleDesk();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("FavoritesForm")), nullptr);
    const QStringList applied = ctx.options().MY_FAV_LIST;
    // The busy list moved to the front and got its "+", which shifts the others down by one. The
    // envelope got its "+" too, and the two hidden entries keep their marks and their order
    // although the user never saw them.
    EXPECT_EQ(applied.mid(0, 4),
              QStringList({"+WorkersBusyListBtn", "+ATIOrderGruzBtn", "OldCommandBtn", "+WRK_EnvelopeBtn"}));
    const QList<QAction*> menu = desk->FavoriteSub->actions();
    ASSERT_GE(menu.size(), 2);
    // The ticked freight entry comes second in the list but is skipped in the menu while the
    // exchange is off, so the envelope follows the busy list directly.
    EXPECT_EQ(menu[0], desk->Command(cmd::WorkersBusyListBtn));
    EXPECT_EQ(menu[1], desk->Command(cmd::WRK_EnvelopeBtn));

    // "Отмена" changes nothing.
    desk->RunCommand(cmd::QuickAccessFavoritesBtn);
    w = window<TFavoritesForm>(QStringLiteral("FavoritesForm"));
    ASSERT_NE(w, nullptr);
    // Row 0 is now the busy list, which is on. The tick changes in the grid alone; Escape drops it
    // because only the OK button writes the list to the options.
    w->Grid->item(0, 2)->setCheckState(Qt::Unchecked);
    QTest::keyClick(w, Qt::Key_Escape);
    settleDesk();
    EXPECT_EQ(ctx.options().MY_FAV_LIST, applied);
}

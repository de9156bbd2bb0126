// The administration windows driven through their controls, as the
// administrator meets them from the ribbon: users made, changed and
// deactivated through the list and the card (with the check-lists and the
// departments), the salary settings, a rights profile made and edited key
// by key, the action log read page by page as it is scrolled, and the
// database settings refusing a file that is no database.
#include "admin/windows/ActionsKeeperUnit.h"
#include "admin/windows/DataBaseConfigUnit.h"
#include "admin/windows/DepartmentManagerUnit.h"
#include "admin/windows/SalaryUnit.h"
#include "admin/windows/StatusEditUnit.h"
#include "admin/windows/StatusManagerUnit.h"
#include "admin/windows/UserEditUnit.h"
#include "admin/windows/UserGroupUnit.h"
#include "admin/windows/UserManagerUnit.h"
#include "platform/db/Query.h"
#include "platform/sys/PasswordHash.h"
#include "shell/RightsKeys.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// processEvents() does not deliver deferred deletions by itself here, so they are sent first.
// Closing one window can post further events or deletions, hence several rounds.
void flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Answers "Да", types `text` into an input box, and records the information
// dialogs' texts.
struct Answers {
    // Set before the click that opens the input box, because the dialog is answered while that
    // click is still running.
    QString text;
    QStringList infos;
    // The handler holds a pointer to this object, so an Answers has to stay where it was made. It
    // is declared last and so destroyed first, before the texts it writes to. The tests keep it in
    // a block around the one action whose dialogs it is to answer.
    test::ModalAnswerer answerer{[this](QDialog* d) {
        if (auto* q = qobject_cast<TMessageQuestion*>(d)) {
            q->YesBtn->click();
        } else if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
            box->InputText->setText(text);
            box->OKBtn->click();
        } else if (auto* info = qobject_cast<TMessageInformation*>(d)) {
            infos << info->Message->HTMLText();
            d->accept();
        } else {
            // Other dialogs are just accepted; a test can still recognise them by answerer.titles.
            d->accept();
        }
    }};
};

}  // namespace

// Runs the real main window over a fresh SQLite database for each test. The members are declared
// in the order they depend on each other: the context uses the database, and the window uses the
// context.
class AdminWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        // One active firm, so that the firms' check-list of the user card has something to tick.
        db::Query f(ctx.db(), QStringLiteral("insert into Фирмы (Firm, Active) values ('Северный ветер', :A)"));
        f.bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).exec();
        desk = std::make_unique<TDesktopForm>(ctx);
        test::SignInAsTheProgramDoes(*desk);
        desk->resize(1366, 768);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        flush();
    }
    // The main window goes first, while the context and the database it works with still exist.
    void TearDown() override { desk.reset(); }
    // Gives null both when no child window has that name and when the window is of another type,
    // so the tests check for null after opening and also to see that a window has closed.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    // The first column of the first row as a whole number, for counts and IDs.
    int scalar(const QString& sql)
    {
        db::Query q(ctx.db(), sql);
        q.open();
        return q.integer(q.fieldNames().value(0));
    }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

// Follows one user through his whole life: refused for unequal passwords, stored, edited together
// with his group, and deactivated. After each step both the open list and the database row are
// checked.
TEST_F(AdminWindows, AUserIsMadeChangedAndDeactivatedThroughTheWindows)
{
    ASSERT_TRUE(desk->RunCommand(cmd::UserManagerBtn));
    auto* list = window<TUserManagerForm>(QStringLiteral("UserManagerForm"));
    ASSERT_NE(list, nullptr);
    // The administrator is the only user to begin with.
    EXPECT_EQ(list->Body->List->rowCount(), 1);

    // A new card: the managers' lists are not offered yet.
    list->Body->NewBtn->click();
    flush();
    auto* card = window<TUserEditForm>(QStringLiteral("UserEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->UserGroup->isHidden());
    card->UsernameEdit->setText(QStringLiteral("Иванов Иван"));
    card->LoginEdit->setText(QStringLiteral("ivanov"));
    card->ParoleEdit->setText(QStringLiteral("Пароль1"));
    card->ParoleRepeat->setText(QStringLiteral("Пароль2"));
    card->Status->setCurrentIndex(card->Status->findText(QStringLiteral("Администратор")));
    {
        // The two passwords differ, so the card has to refuse and stay open; the test goes on with
        // the same card.
        Answers a;
        card->OKBtn->click();
        flush();
        EXPECT_EQ(a.answerer.titles, QStringList{"Ошибка заполнения"});
    }
    // The eye shows what is typed.
    card->Eye2Top->click();
    EXPECT_EQ(card->ParoleRepeat->echoMode(), QLineEdit::Normal);
    card->ParoleRepeat->setText(QStringLiteral("Пароль1"));
    card->OnlyOwnOrders->setChecked(true);
    // This box appears only once the user is limited to his own orders.
    EXPECT_FALSE(card->OwnClientOrders->isHidden());
    card->GenerateColorBtn->clicked();
    // The colour is not known beforehand, so it is kept here to compare with the stored text.
    const TColor chosen = card->Color;
    // The firms through their check-list.
    auto* firms = qobject_cast<TCheckListForm*>(card->UserFirmListEditBtnClick());
    ASSERT_NE(firms, nullptr);
    ASSERT_GE(firms->List->count(), 1);
    firms->List->item(0)->setCheckState(Qt::Checked);
    firms->OKBtn->click();
    flush();
    // Ticking a firm in the list and confirming switches on the card's own box for the limit.
    EXPECT_TRUE(card->OnlySelectedFirms->isChecked());
    card->Pager->setCurrentIndex(1);
    card->SumMonLimit->setText(QStringLiteral("150000"));
    card->OKBtn->click();
    flush();
    const int id = scalar(QStringLiteral("select ID from Пользователи where Логин='ivanov'"));
    ASSERT_GT(id, 0);
    // The list was open all along and takes in the new user without being reopened.
    EXPECT_EQ(list->Body->List->rowCount(), 2);
    {
        db::Query q(ctx.db(), QStringLiteral("select * from Пользователи where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        // The password is checked through verifyPassword, since the column does not hold it as
        // typed.
        EXPECT_TRUE(verifyPassword(q.str(QStringLiteral("Пароль")), QStringLiteral("Пароль1")));
        EXPECT_EQ(q.str(QStringLiteral("Цвет")), ColorToText(chosen));
        EXPECT_TRUE(q.boolean(QStringLiteral("OnlyOwnOrders")));
        EXPECT_FALSE(q.str(QStringLiteral("UserFirmList")).isEmpty());
        // 150000 typed in roubles is 15,000,000 kopecks.
        EXPECT_EQ(q.money(QStringLiteral("SumMonLimit")), Money::fromKopecks(15000000));
    }

    // Edited: no password shown; the order managers' list with the user fixed.
    ASSERT_TRUE(list->Body->List->selectId(id));
    list->Body->EditBtn->click();
    flush();
    // The first card has closed, so the number 1 is free again and the new card gets the same
    // name.
    card = window<TUserEditForm>(QStringLiteral("UserEditForm1"));
    ASSERT_NE(card, nullptr);
    // The field stays empty although a password is stored. The card is saved below without one
    // being typed.
    EXPECT_EQ(card->ParoleEdit->text(), "");
    EXPECT_FALSE(card->UserGroup->isHidden());
    auto* group = qobject_cast<TUserGroupForm*>(card->UserGroupEditBtnClick());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->UserGrid->count(), 2);
    // The user's own row is ticked, bold and cannot be unticked, so he always belongs to his own
    // group; the other row, the administrator, is ticked by hand.
    for (int i = 0; i < group->UserGrid->count(); ++i) {
        QListWidgetItem* item = group->UserGrid->item(i);
        if (item->data(Qt::UserRole).toInt() == id) {
            EXPECT_TRUE(item->font().bold());
            EXPECT_EQ(item->checkState(), Qt::Checked);
            EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);
        } else {
            item->setCheckState(Qt::Checked);
        }
    }
    group->OKBtn->click();
    flush();
    EXPECT_TRUE(card->UserGroup->isChecked());
    EXPECT_EQ(card->UserGroupData, QStringLiteral("1,%1").arg(id));  // by name: Администратор, Иванов
    card->OKBtn->click();
    flush();
    // The group is stored as a comma-separated list of IDs, the same text the card held.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Пользователи where UserGroup='1,%1'").arg(id)), 1);

    // Deactivated after the question; the administrator himself is not.
    ASSERT_TRUE(list->Body->List->selectId(id));
    {
        // The question is answered with yes, and the user leaves the list.
        Answers a;
        list->Body->DeleteBtn->click();
        flush();
    }
    EXPECT_EQ(list->Body->List->rowCount(), 1);
    ASSERT_TRUE(list->Body->List->selectId(1));
    {
        // Yes is answered here too, so it is the refusal and not the answer that keeps the
        // administrator in the list.
        Answers a;
        list->Body->DeleteBtn->click();
        flush();
        ASSERT_EQ(a.infos.size(), 1);
        EXPECT_TRUE(a.infos.first().contains(QStringLiteral("свою учетную запись")));
    }
    EXPECT_EQ(list->Body->List->rowCount(), 1);
}

// An administrator who sees only some clients himself still limits a user
// to any of them: the card's client list offers every active client, and a
// limit to one he cannot see survives "Готово" and the card.
TEST_F(AdminWindows, TheClientListOffersEveryActiveClient)
{
    // Adds an active client and returns its ID.
    const auto client = [&](const char* name) {
        db::Query q(ctx.db(), QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"));
        q.bind(QStringLiteral("N"), QString::fromUtf8(name)).bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    };
    const int own = client("Альфа");
    const int foreign = client("Бета");
    UserCard c;
    c.FullName = QStringLiteral("Петров");
    c.Login = QStringLiteral("petrov");
    c.Status_ID = 1;
    c.ClientLimit = QString::number(foreign);
    // The user is stored directly, with the limit already set to the client the administrator will
    // not see. Save also fills in c.ID, by which the list finds him below.
    ASSERT_FALSE(UserStore(ctx).Save(c, QStringLiteral("1"), QStringLiteral("1"), false).refusal);
    // From here on the session sees just the first client. It is set before the windows open, so
    // they work under this limit.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(own);

    ASSERT_TRUE(desk->RunCommand(cmd::UserManagerBtn));
    auto* list = window<TUserManagerForm>(QStringLiteral("UserManagerForm"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Body->List->selectId(c.ID));
    list->Body->EditBtn->click();
    flush();
    auto* card = window<TUserEditForm>(QStringLiteral("UserEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->ClientLimit->isChecked());
    auto* clients = qobject_cast<TCheckListForm*>(card->ClientLimitEditBtnClick());
    ASSERT_NE(clients, nullptr);
    QStringList rows;
    // Each row becomes its name with "+" for ticked or "-" for not, so one comparison covers the
    // rows, their order and their ticks.
    for (int i = 0; i < clients->List->count(); ++i)
        rows << clients->List->item(i)->text()
                    + QString::fromLatin1(clients->List->item(i)->checkState() == Qt::Checked ? "+" : "-");
    EXPECT_EQ(rows, (QStringList{"Альфа-", "Бета+"}));
    // Confirmed with nothing changed: had the list left out the unseen client, this would wipe the
    // limit.
    clients->OKBtn->click();
    flush();
    EXPECT_TRUE(card->ClientLimit->isChecked());
    card->OKBtn->click();
    flush();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Пользователи where ClientLimit='%1'").arg(foreign)), 1);
}

// Opens windows from windows: a department made in its own manager must reach the user card that
// is still open, and the salary window is then opened from the user list.
TEST_F(AdminWindows, DepartmentsFromTheCardAndTheSalary)
{
    ASSERT_TRUE(desk->RunCommand(cmd::UserManagerBtn));
    auto* list = window<TUserManagerForm>(QStringLiteral("UserManagerForm"));
    ASSERT_NE(list, nullptr);
    // No row is chosen first; the list has only the administrator, and the query below confirms
    // that his card was the one edited.
    list->Body->EditBtn->click();
    flush();
    auto* card = window<TUserEditForm>(QStringLiteral("UserEditForm1"));
    ASSERT_NE(card, nullptr);
    card->DepartmentManagerBtn->clicked();
    flush();
    auto* departments = window<TDepartmentManagerForm>(QStringLiteral("DepartmentManagerForm1"));
    ASSERT_NE(departments, nullptr);
    {
        // The new department's name is asked for in an input box, which is answered with this
        // text.
        Answers a;
        a.text = QStringLiteral("Логистика");
        departments->Body->NewBtn->click();
        flush();
    }
    // The card's list follows at once.
    EXPECT_GE(card->Department->findText(QStringLiteral("Логистика")), 0);
    card->Department->setCurrentIndex(card->Department->findText(QStringLiteral("Логистика")));
    card->OKBtn->click();
    flush();
    // Joined by the ID, so the test shows that the user's row points to the new department and not
    // merely that the department exists.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Пользователи, Отделы where Пользователи.ID=1 and "
                                    "Отдел_ID=Отделы.ID and Отдел='Логистика'")),
              1);

    auto* salary = qobject_cast<TSalaryForm*>(list->SalaryBtnClick(1));
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->Director->currentText(), "(нет)");
    // The percentage fields sit in an array indexed by the enum, hence the cast.
    QLineEdit* percent = salary->Percent[size_t(SalaryPercent::Percentage)];
    EXPECT_EQ(percent->text(), "0");
    // The comma is the decimal sign of the field; the database gets the number 2.5.
    percent->setText(QStringLiteral("2,5"));
    salary->OKBtn->click();
    flush();
    db::Query q(ctx.db(), QStringLiteral("select Percentage from Пользователи where ID=1"));
    q.open();
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("Percentage")), 2.5);
}

// A rate stored with more digits than the field takes (by an older version,
// or typed ",5555") is shown whole and kept as it is when the window is
// stored for another change.
TEST_F(AdminWindows, TheSalaryWindowKeepsALongRateWhole)
{
    // Written past the window, since its field does not take that many digits.
    db::Query set(ctx.db(), QStringLiteral("update Пользователи set ProfitPercent=2.33333, Percentage=0.5555 where ID=1"));
    set.exec();
    ASSERT_TRUE(desk->RunCommand(cmd::UserManagerBtn));
    auto* list = window<TUserManagerForm>(QStringLiteral("UserManagerForm"));
    ASSERT_NE(list, nullptr);
    auto* salary = qobject_cast<TSalaryForm*>(list->SalaryBtnClick(1));
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->Percent[size_t(SalaryPercent::ProfitPercent)]->text(), "2,33333");
    EXPECT_EQ(salary->Percent[size_t(SalaryPercent::Percentage)]->text(), "0,5555");
    // Another rate is changed so that the window has something to store while the two long ones
    // stay untouched.
    salary->Percent[size_t(SalaryPercent::NoPlanPercentage)]->setText(QStringLiteral("1"));
    salary->OKBtn->click();
    flush();
    db::Query q(ctx.db(), QStringLiteral("select ProfitPercent, Percentage, NoPlanPercentage from Пользователи where ID=1"));
    q.open();
    // A field that rounded on show or on store would bring back something like 2.33 here.
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("ProfitPercent")), 2.33333);
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("Percentage")), 0.5555);
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("NoPlanPercentage")), 1.0);
}

// Goes from an empty profile to a stored one, through the refusal, the coupled boxes, the search
// and the export, and at the end deletes it.
TEST_F(AdminWindows, AProfileIsMadeAndEditedKeyByKey)
{
    ASSERT_TRUE(desk->RunCommand(cmd::StatusManagerBtn));
    auto* list = window<TStatusManagerForm>(QStringLiteral("StatusManagerForm"));
    ASSERT_NE(list, nullptr);
    {
        // Only the name is asked for; the editor of the new profile then opens by itself.
        Answers a;
        a.text = QStringLiteral("Диспетчер");
        list->Body->NewBtn->click();
        flush();
    }
    auto* editor = window<TStatusEditForm>(QStringLiteral("StatusEditForm1"));
    ASSERT_NE(editor, nullptr);
    // 184 rights in 10 sections, those not offered here not shown.
    int shown = 0, offered = 0;
    // Each row that is not hidden adds 1, section headings included.
    for (int r = 0; r < editor->Gridlok->rowCount(); ++r)
        shown += !editor->Gridlok->isRowHidden(r);
    // Rights on single fields are left out, because they stand in the other grid.
    for (const RightKey& k : rightKeys())
        offered += !isFieldRight(QString::fromLatin1(k.key)) && editor->Offered.offered(QString::fromLatin1(k.key));
    // The 10 are the heading rows of the sections.
    EXPECT_EQ(shown, offered + 10);
    EXPECT_GE(offered, 181);
    {
        // A profile with no right ticked is refused with a message, and the editor stays open for
        // the steps below.
        Answers a;
        editor->OKBtn->click();
        flush();
        EXPECT_EQ(a.infos, QStringList{"Статус не содержит ни одного полномочия."});
    }
    // The coupling of a field group's boxes.
    const int summ = editor->RowOf(QStringLiteral("FIELD_CLT_SUMM"));
    // Column 2 is viewing and column 3 is changing. Changing needs viewing, so ticking 3 ticks 2,
    // and clearing 2 clears 3.
    editor->Grid->item(summ, 3)->setCheckState(Qt::Checked);
    EXPECT_EQ(editor->Grid->item(summ, 2)->checkState(), Qt::Checked);
    editor->Grid->item(summ, 2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(editor->Grid->item(summ, 3)->checkState(), Qt::Unchecked);
    // Leaves viewing without changing, which is what the loaded rights must show further down.
    editor->Grid->item(summ, 2)->setCheckState(Qt::Checked);
    // The search shows only the rows of the text; rows hidden are stored too.
    editor->Pager->setCurrentIndex(0);
    // The search text is in capitals. The row for new orders does not match and is hidden, yet it
    // is ticked next to show that a save covers hidden rows too.
    editor->Search(QStringLiteral("КЛИЕНТ"));
    const int create = editor->RowOf(QStringLiteral("ACCESS_ORDER_NEW"));
    EXPECT_TRUE(editor->Gridlok->isRowHidden(create));
    EXPECT_FALSE(editor->Gridlok->isRowHidden(editor->RowOf(QStringLiteral("ACCESS_EDITOR_CLT"))));
    editor->Gridlok->item(create, 2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(editor->SectionCaptions().contains(QStringLiteral("Справочники")));
    editor->OKBtn->click();
    flush();
    EXPECT_EQ(window<TStatusEditForm>(QStringLiteral("StatusEditForm1")), nullptr);
    const int id = scalar(QStringLiteral("select ID from Статусы where Название='Диспетчер'"));
    // Every key gets a row of its own, whether granted or not.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Полномочия where Status_ID=%1").arg(id)),
              int(rightKeys().size()));
    // Read back through the class the program itself takes its rights from, and not through the
    // editor.
    Rights r;
    r.LoadRights(ctx.db(), id);
    EXPECT_TRUE(r.ACCESS_ORDER_NEW);
    EXPECT_TRUE(r.FIELD_CLT_SUMM.View);
    EXPECT_FALSE(r.FIELD_CLT_SUMM.Change);
    EXPECT_FALSE(r.ACCESS_CONTROL_USER);

    // Opened again, the boxes as stored; the export writes both pages.
    ASSERT_TRUE(list->Body->List->selectId(id));
    list->Body->EditBtn->click();
    flush();
    editor = window<TStatusEditForm>(QStringLiteral("StatusEditForm1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Gridlok->item(editor->RowOf(QStringLiteral("ACCESS_ORDER_NEW")), 2)->checkState(), Qt::Checked);
    test::TempDir out;
    // Stands in for the file dialog. It returns a name without an extension, and the export has to
    // add ".xlsx" itself.
    editor->ChooseExportFile = [&](const QString& suggested) {
        EXPECT_EQ(suggested, "Диспетчер.xlsx");
        return out.file(QStringLiteral("права"));
    };
    EXPECT_EQ(editor->ExportBtnClick(), out.file(QStringLiteral("права.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(out.file(QStringLiteral("права.xlsx"))));
    // Nothing was changed, so the editor closes without a question to answer.
    editor->CancelBtn->click();
    flush();

    // Deleted while no one holds it.
    ASSERT_TRUE(list->Body->List->selectId(id));
    {
        Answers a;
        list->Body->DeleteBtn->click();
        flush();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Статусы where ID=%1").arg(id)), 0);
}

// Both editors load the same state, and the one saved last has not seen what the other stored.
// Each save must therefore write only the boxes changed in its own window.
TEST_F(AdminWindows, TwoEditorsOfOneProfileKeepEachOthersBoxes)
{
    int id = 0;
    RightsProfileStore store(ctx);
    ASSERT_FALSE(store.Create(QStringLiteral("Логист"), &id));
    ProfileGrants g = store.Load(id);
    // A right granted before either editor opens, to see that neither save takes it away.
    g.byKey[QStringLiteral("ACCESS_ORDER_NEW")].change = true;
    ASSERT_FALSE(store.Save(id, g, {}));
    ASSERT_TRUE(desk->RunCommand(cmd::StatusManagerBtn));
    auto* list = window<TStatusManagerForm>(QStringLiteral("StatusManagerForm"));
    ASSERT_NE(list, nullptr);
    // Editing the same profile twice opens a second window beside the first, and they are told
    // apart by the number in their names.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(list->Body->List->selectId(id));
        list->Body->EditBtn->click();
        flush();
    }
    auto* first = window<TStatusEditForm>(QStringLiteral("StatusEditForm1"));
    auto* second = window<TStatusEditForm>(QStringLiteral("StatusEditForm2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The second grants the payment documents and is saved; the first, open
    // all along, grants the client list and is saved after it.
    second->Gridlok->item(second->RowOf(QStringLiteral("ACCESS_PD_CLT")), 2)->setCheckState(Qt::Checked);
    second->OKBtn->click();
    flush();
    // In this window the box for the payment documents is still empty, as it was when loaded.
    // Storing all the boxes as shown would take that right away again.
    first->Gridlok->item(first->RowOf(QStringLiteral("ACCESS_EDITOR_CLT")), 2)->setCheckState(Qt::Checked);
    first->OKBtn->click();
    flush();
    Rights r;
    r.LoadRights(ctx.db(), id);
    EXPECT_TRUE(r.ACCESS_ORDER_NEW);
    EXPECT_TRUE(r.ACCESS_PD_CLT);
    EXPECT_TRUE(r.ACCESS_EDITOR_CLT);
}

// A thousand rows, far more than the view shows at once, must all arrive by scrolling alone,
// newest first and down to the very first.
TEST_F(AdminWindows, TheActionLogIsReadPageByPageAsItIsScrolled)
{
    ctx.db().exec(QStringLiteral("delete from Протокол"));
    {
        // One transaction for all the inserts; committed one by one they would be much slower on
        // SQLite.
        db::Transaction tr(ctx.db());
        // All rows share one time, so only their IDs can put them in order.
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 1; i <= 1000; ++i) {
            db::Query q(ctx.db(), QStringLiteral("insert into Протокол (Действие, User_ID, ДатаВремя, Описание) "
                                                 "values (:A, 1, :T, :D)"));
            // Odd rows get a description with a tag typed into it, even rows an empty one.
            q.bind(QStringLiteral("A"), QStringLiteral("Действие %1").arg(i))
                .bind(QStringLiteral("T"), now)
                .bind(QStringLiteral("D"), i % 2 ? QStringLiteral("Клиент: <b>не жирный</b>") : QString())
                .exec();
        }
        tr.commit();
    }
    ASSERT_TRUE(desk->RunCommand(cmd::ProtocolBtn));
    auto* log = window<TActionsKeeperForm>(QStringLiteral("ActionsKeeperForm1"));
    ASSERT_NE(log, nullptr);
    // Just the first page is read when the window opens.
    EXPECT_EQ(log->Model->rowCount(), ActionLogModel::kPage);
    EXPECT_EQ(log->Model->data(log->Model->index(0, 2), Qt::DisplayRole).toString(), "Действие 1000");
    // Row 1 is action 999, an odd one, so it has a description to show in its tool tip.
    const QString note = log->Model->data(log->Model->index(1, 2), Qt::ToolTipRole).toString();
    EXPECT_TRUE(note.contains(QStringLiteral("&lt;b&gt;не жирный&lt;/b&gt;")));
    // At most 20 rounds, so that a log that stops loading fails the count below instead of looping
    // forever.
    for (int i = 0; i < 20 && log->Model->canFetchMore({}); ++i) {
        // Reaching the end of the scroll bar is what makes the view ask the model for its next
        // page.
        log->Actions->verticalScrollBar()->setValue(log->Actions->verticalScrollBar()->maximum());
        flush();
    }
    EXPECT_EQ(log->Model->rowCount(), 1000);
    EXPECT_EQ(log->Model->data(log->Model->index(999, 2), Qt::DisplayRole).toString(), "Действие 1");
    // The search narrows.
    log->ActionSearch->setText(QStringLiteral("Действие 100"));
    // The search starts the list afresh: the thousand rows already loaded are replaced, not added
    // to.
    log->FindBtn->click();
    flush();
    EXPECT_EQ(log->Model->rowCount(), 2);  // 1000 and 100
}

// The settings are stored as a whole or not at all: a wrong file also holds back the backup mode
// chosen beside it.
TEST_F(AdminWindows, TheDatabaseSettingsRefuseAFileThatIsNoDatabase)
{
    ASSERT_TRUE(desk->RunCommand(cmd::DatabaseConfigBtn));
    auto* w = window<TDataBaseConfigForm>(QStringLiteral("DataBaseConfigForm"));
    ASSERT_NE(w, nullptr);
    test::TempDir junk;
    junk.write(QStringLiteral("Другая.KV"), QByteArray("не база"));
    // Takes the place of the file dialog and returns the text file written above.
    w->ChooseFile = [&] { return junk.file(QStringLiteral("Другая.KV")); };
    w->BrowseBtn->clicked();
    w->BackupMode[3]->setChecked(true);
    {
        Answers a;
        w->OKBtn->click();
        flush();
        ASSERT_EQ(a.infos.size(), 1);
        EXPECT_TRUE(a.infos.first().contains(QStringLiteral("не является базой данных")));
    }
    EXPECT_NE(window<TDataBaseConfigForm>(QStringLiteral("DataBaseConfigForm")), nullptr);
    // The chosen backup mode was valid, yet nothing of it is stored, so the file is checked before
    // any setting is written.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Константы where Ключ='BackupMode'")), 0);
    // The file in use again, and the settings stored.
    w->DefaultBtn->clicked();
    w->OKBtn->click();
    flush();
    EXPECT_EQ(window<TDataBaseConfigForm>(QStringLiteral("DataBaseConfigForm")), nullptr);
    db::Query q(ctx.db(), QStringLiteral("select Значение from Константы where Ключ='BackupMode'"));
    q.open();
    EXPECT_EQ(q.str(QStringLiteral("Значение")), "3");
}

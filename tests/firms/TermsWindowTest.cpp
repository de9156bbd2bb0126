/*
 * Drives the windows for terms, payment wordings, staff and contracts through their own widgets on
 * a desktop form with a test database. A test opens a window by a ribbon command, a card's button
 * or the window's Open, fills the widgets, presses a button and lets the pending events run before
 * it checks the stores, the tables or the window list. Modal dialogs are answered by a
 * ModalAnswerer that has to exist before the click, because the click does not return until the
 * dialog is closed. Documents, folders and help pages go to a recording opener, so the tests see
 * what would have been opened.
 */
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ManagerUnit.h"
#include "firms/ContractBlanks.h"
#include "firms/Contracts.h"
#include "platform/office/BlankSet.h"
#include "platform/office/WordDocument.h"
#include "firms/PayConditions.h"
#include "firms/PerformerTags.h"
#include "firms/Staff.h"
#include "firms/Terms.h"
#include "firms/windows/ClientPriceUnit.h"
#include "firms/windows/DogovorEditUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "firms/windows/FirmsCommands.h"
#include "firms/windows/PayCondManagerUnit.h"
#include "firms/windows/PriceGrid.h"
#include "firms/windows/StaffEditUnit.h"
#include "firms/windows/StaffPriceUnit.h"
#include "firms/windows/WorkerPriceUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include <QCalendarWidget>
#include <QMenu>
#include "performers/windows/WorkerEditUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Qt leaves deleteLater to the event loop, and processEvents called from a test does not carry it
// out. Deferred deletions are therefore sent first and the remaining events after them, so that a
// closed window is gone before the test looks for it.
void flushTermEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Types the text into the input box and confirms it; answers Да.
std::function<void(QDialog*)> typeAndConfirm(const QString& text)
{
    // The text is captured by value, since the function runs later, when the dialog appears. One
    // function answers a whole chain: an input box, then a question, then a dialog of another kind
    // such as an error message, which is accepted so that the test does not hang.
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

// Takes the visible rows from top to bottom, so the result shows the order of the list as well as
// its content. Hidden rows and rows without an item in that column are left out.
QStringList termRows(const QTableWidget* grid)
{
    QStringList l;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r) && grid->item(r, 1))
            l << grid->item(r, 1)->text();
    return l;
}

}  // namespace

class TermsWindows : public ::testing::Test {
protected:
    // The database the windows work on; the file database unless a test
    // runs on each one.
    virtual db::Backend backend() const { return db::Backend::SQLite; }

    // The session, rights, options and folders are set before the desktop is made, so that it is
    // built from the final state. The commands are bound before the unavailable ones are hidden,
    // otherwise the buttons the tests press could be hidden with them.
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(backend());
        if (backend() == db::Backend::SQLite)
            test::StartContext(ctx, *m_db);
        else
            ctx.db().open(m_db->params());
        // This user shows up in later checks: the name fills the comment of the security check,
        // and ID 1 becomes the manager of a new contract.
        ctx.session().UserID = 1;
        ctx.session().UserFullName = QStringLiteral("Иванов Иван");
        test::GrantAllRights(ctx.rights());
        ctx.options().system.EnableCheckWorkers = true;
        opener = std::make_shared<test::RecordingOpener>();
        ctx.setOpener(opener);
        // Program, data and work folders lie in the temporary directory, so the blanks, the filled
        // contracts and the exports are kept away from a real installation. The contract blanks
        // are written there because a new contract is filled from one.
        ctx.env().ProgramDir = files.path() + QStringLiteral("/");
        ctx.env().AppDataDir = files.path() + QStringLiteral("/data/");
        ctx.env().WorkDir = files.path() + QStringLiteral("/data/");
        office::WriteBlanks(ContractBlanks(), files.path() + QStringLiteral("/Бланки"));
        desk = std::make_unique<TDesktopForm>(ctx);
        BindFirmsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        // The desktop is shown and made the active window because the tests ask for hasFocus,
        // which Qt answers with true just for a widget of the active window.
        desk->resize(1300, 900);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    // The desktop and its windows go first, while the context and the database they work on still
    // exist.
    void TearDown() override { desk.reset(); }

    // Gives nullptr both when no window has that name and when the window is of another class, so
    // a check for nullptr covers either case.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    // Like the helper of the store tests, but the row is made active without a choice. The
    // statement needs the placeholders :N and :A.
    int insert(const QString& sql, const QString& name)
    {
        Query q(m_db->db(), sql);
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }

    // Members are destroyed in the reverse of this order. The desktop has to stay after the
    // context, and the context after the database it uses.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<test::RecordingOpener> opener;
    test::TempDir files;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(TermsWindows, TheRibbonOpensTheWordingsWhichCreateRewordAndDelete)
{
    desk->RunCommand(cmd::ClientPayCondManagerBtn);
    auto* w = window<TPayCondManagerForm>(QStringLiteral("ClientPayCondForm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Условия оплаты клиента");
    EXPECT_EQ(termRows(w->Body->List->Grid), QStringList({"по факту оказания услуги", "предоплата не менее 50%"}));
    {
        // The answerer lives for this block alone, so its titles list just the dialogs of this
        // click. A dialog that was not expected would show in the comparison.
        test::ModalAnswerer answer(typeAndConfirm(QStringLiteral("аванс 30%")));
        w->Body->NewBtn->click();
        EXPECT_EQ(answer.titles, QStringList{"Новые условия"});
    }
    EXPECT_EQ(termRows(w->Body->List->Grid).first(), "аванс 30%");
    // The list is read again after the creation and the new wording becomes the current one. F2
    // and the deletion below act on the current wording, so they depend on this.
    EXPECT_EQ(w->CurrentWording(), "аванс 30%");
    {
        test::ModalAnswerer answer(typeAndConfirm(QStringLiteral("ПРЕДОПЛАТА не менее 50%")));
        // The typed text matches another stored wording apart from its case. Two dialogs follow,
        // the input box and then the refusal, and "аванс 30%" keeps its text.
        QTest::keyClick(w->Body->List->Grid, Qt::Key_F2);
        EXPECT_EQ(answer.titles, QStringList({"Редактирование условий оплаты", "Ошибка редактирования"}));
    }
    {
        // The deletion asks a question and takes no text, so an empty one is passed. What goes is
        // the current "аванс 30%", and the two wordings from the start remain.
        test::ModalAnswerer answer(typeAndConfirm({}));
        w->Body->DeleteBtn->click();
        EXPECT_EQ(answer.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(PayCondStore(ctx, PayCondKind::Client).List(), QStringList({"по факту оказания услуги", "предоплата не менее 50%"}));
}

TEST_F(TermsWindows, TheClientCardOpensItsTermsWhichStoreTheGridsAndTheWordingsList)
{
    const int truck = insert(QStringLiteral("insert into ТС (Наименование, Активно) values (:N, :A)"), QStringLiteral("Газель"));
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    auto* card = TClientEditForm::Open(desk->Host(), {.id = client});
    ASSERT_NE(card, nullptr);
    // isVisibleTo asks whether the button would show if the card did, so the answer does not
    // depend on how the card lies on the desktop.
    ASSERT_TRUE(card->ClientPriceBtn->isVisibleTo(card));
    card->ClientPriceBtn->click();
    auto* terms = window<TClientPriceForm>(QStringLiteral("ClientPriceForm1"));
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->windowTitle(), "Условия клиента");
    int row = -1;
    // The first column of the grid holds the ID as text. The row is looked up by it, so the test
    // does not rely on the order of the types.
    for (int r = 0; r < terms->Grid->rowCount(); ++r)
        if (terms->Grid->item(r, 0)->text().toInt() == truck)
            row = r;
    ASSERT_GE(row, 0);
    // A value ticks its line; all zero again unticks it.
    terms->Grid->setValueText(row, 0, QStringLiteral("01:30"));
    EXPECT_TRUE(terms->Grid->ticked(row));
    terms->Grid->setValueText(row, 0, QStringLiteral("00:00"));
    EXPECT_FALSE(terms->Grid->ticked(row));
    // Values are numbered from 0 and shown from column 3 on, so value 2 is read from column 5. The
    // text "1 500,5" has a space between thousands and one decimal; it is shown as "1500,50" and
    // stored as 150050 kopecks.
    terms->Grid->setValueText(row, 2, QStringLiteral("1 500,5"));
    EXPECT_EQ(terms->Grid->item(row, 5)->text(), "1500,50");
    EXPECT_TRUE(terms->Grid->ticked(row));
    // A time is typed through the HH:MM mask, a price takes digits and a comma only.
    terms->Grid->setCurrentCell(row, 3);
    // The grid makes its editor when editing begins and puts it into the viewport, which is where
    // it is looked up. Escape leaves the value as it was, and the flush removes the editor before
    // the next step.
    terms->Grid->editItem(terms->Grid->item(row, 3));
    auto* timeEditor = terms->Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(timeEditor, nullptr);
    // In a Qt mask 9 is a required digit, 0 an optional one, and the character after the semicolon
    // stands for a blank. The blank is the underscore that the time parser reads as 0.
    EXPECT_EQ(timeEditor->inputMask(), "90:00;_");
    QTest::keyClick(timeEditor, Qt::Key_Escape);
    flushTermEvents();
    // Enter in the tariff grid goes to "Сохранить"; a chosen order source to "Отмена".
    terms->activateWindow();
    // The focus is given to the grid by hand, because the key has to arrive there and not in a
    // cell editor.
    terms->Grid->setFocus();
    QTest::keyClick(terms->Grid, Qt::Key_Return);
    EXPECT_TRUE(terms->OKBtn->hasFocus());
    // The signal is sent directly, since Qt emits activated for a user's choice and not for an
    // index set by code. The focus is checked after the events have run.
    Q_EMIT terms->Source->activated(0);
    flushTermEvents();
    EXPECT_TRUE(terms->CancelBtn->hasFocus());
    // The wordings window refreshes this window's list.
    terms->EditBtn->clicked();
    auto* words = window<TPayCondManagerForm>(QStringLiteral("ClientPayCondForm"));
    ASSERT_NE(words, nullptr);
    {
        // The wording is created in the other window while this one stays open. It must then be
        // found in the box of payment terms without reopening the terms.
        test::ModalAnswerer answer(typeAndConfirm(QStringLiteral("по сканам")));
        words->Body->NewBtn->click();
    }
    flushTermEvents();
    EXPECT_GE(terms->PayCond->findText(QStringLiteral("по сканам")), 0);
    // "Бланк заявки клиента": the common blank copied, after a question,
    // into the folder of the client's name; asked once.
    {
        QFile common(files.file(QStringLiteral("Бланки/Заявка_Клт.docx")));
        // An empty file is enough: the test looks at the name of the copy and not at its text.
        ASSERT_TRUE(common.open(QIODevice::WriteOnly));
    }
    const QString folder = files.file(QStringLiteral("Бланки/Клиенты/ООО Клиент/"));
    // The first pass finds no blank of the client, asks and copies. The second finds the copy and
    // asks nothing. Both open the folder, and the record is cleared in between so that each pass
    // is judged by itself.
    for (const QStringList& asked : {QStringList{"Подтверждение"}, QStringList{}}) {
        test::ModalAnswerer answer(typeAndConfirm({}));
        opener->opened.clear();
        terms->OpenBlankBtn->clicked();
        EXPECT_EQ(answer.titles, asked);
        EXPECT_EQ(opener->opened, QStringList{folder});
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Заявка_Клт.docx")));
    }
    terms->PayCond->setEditText(QStringLiteral("по сканам"));
    // The field for the reason appears with the mark, and its text is filled in after that, as a
    // user would do it.
    terms->Block->setChecked(true);
    EXPECT_FALSE(terms->BlockReason->isHidden());
    terms->BlockReason->setText(QStringLiteral("Не платит"));
    // Saving closes the terms, and the wordings window opened from them goes too. The flush has to
    // come before the two lookups, or closed windows could still be found.
    terms->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("ClientPriceForm1"), nullptr);
    EXPECT_EQ(desk->FindChildWindow("ClientPayCondForm"), nullptr);
    const CounterpartyTerms t = *TermsStore(ctx, TermsOwner::Client, client).Load();
    EXPECT_EQ(t.PayCond, "по сканам");
    EXPECT_TRUE(t.Block);
    EXPECT_EQ(t.BlockReason, "Не платит");
    const TermsPrices p = TermsStore(ctx, TermsOwner::Client, client).LoadPrices();
    ASSERT_FALSE(p.Vehicles.isEmpty());
    for (const PriceLine& l : p.Vehicles) {
        if (l.id == truck) {
            // The first time is 0 because "01:30" was put back to "00:00" above. The price typed
            // as "1 500,5" is what the line was stored for.
            EXPECT_EQ(l.values, QList<qint64>({0, 0, 150050, 0, 0, 0}));
        }
    }
}

// The terms windows on each database.
class TermsWindowsDb : public TermsWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    // SetUp asks for this when it makes the database, so the inherited setup runs on the backend
    // of the current parameter.
    db::Backend backend() const override { return GetParam(); }
};
KV_INSTANTIATE_DB_TEST(TermsWindowsDb);

TEST_P(TermsWindowsDb, AStoredTimeOfADayOrMoreIsKeptWhenTheTermsAreSavedUntouched)
{
    db::Database& db = m_db->db();
    const int truck = insert(QStringLiteral("insert into ТС (Наименование, Активно) values (:N, :A)"), QStringLiteral("Газель"));
    const int van = insert(QStringLiteral("insert into ТС (Наименование, Активно) values (:N, :A)"), QStringLiteral("Фургон"));
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    // A day's minimum (24:00) and a delivery time of 25 hours, as older
    // versions stored them.
    for (const int type : {truck, van}) {
        // Times are stored in minutes: 1500 is 25:00 and 1440 is 24:00. The hour price of 1000
        // here is in roubles, while the store and the checks below count it in kopecks, as 100000.
        Query p(db, QStringLiteral("insert into Прайс (Клиент_ID, ТипТС_ID, ВремяПодачи, Минимал, Аренда, Пробег, Тонна, Куб) "
                                   "values (:C, :T, 1500, 1440, 1000, 0, 0, 0)"));
        p.bind(QStringLiteral("C"), client).bind(QStringLiteral("T"), type).exec();
    }
    auto* terms = TClientPriceForm::Open(desk->Host(), client, QStringLiteral("ООО Клиент"));
    ASSERT_NE(terms, nullptr);
    int truckRow = -1, vanRow = -1;
    for (int r = 0; r < terms->Grid->rowCount(); ++r) {
        const int id = terms->Grid->item(r, 0)->text().toInt();
        if (id == truck)
            truckRow = r;
        else if (id == van)
            vanRow = r;
    }
    ASSERT_GE(truckRow, 0);
    ASSERT_GE(vanRow, 0);
    // The grid shows such times in full, yet the parser takes nothing above 23:59. The cell text
    // could not be read back into the value, so the window has to hold on to the number it loaded.
    EXPECT_EQ(terms->Grid->item(truckRow, 3)->text(), "25:00");
    EXPECT_EQ(terms->Grid->item(truckRow, 4)->text(), "24:00");
    // The van's hour price changes; its times, like all of the truck's
    // values, are not touched.
    terms->Grid->setValueText(vanRow, 2, QStringLiteral("1200"));
    EXPECT_TRUE(terms->Grid->ticked(vanRow));
    terms->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("ClientPriceForm1"), nullptr);
    // The table is read directly, so the check does not depend on the code that loads the grid.
    Query q(db, QStringLiteral("select ТипТС_ID, ВремяПодачи, Минимал, Аренда from Прайс where Клиент_ID=:C order by ТипТС_ID"));
    q.bind(QStringLiteral("C"), client).open();
    QStringList stored;
    for (; !q.eof(); q.next())
        stored << QStringLiteral("%1 %2 %3 %4")
                      .arg(q.integer(QStringLiteral("ТипТС_ID")) == truck ? QStringLiteral("truck") : QStringLiteral("van"))
                      .arg(q.integer(QStringLiteral("ВремяПодачи")))
                      .arg(q.integer(QStringLiteral("Минимал")))
                      .arg(q.money(QStringLiteral("Аренда")).kopecks());
    EXPECT_EQ(stored, QStringList({QStringLiteral("truck 1500 1440 100000"), QStringLiteral("van 1500 1440 120000")}));
    // A time typed over such a value is taken as typed.
    terms = TClientPriceForm::Open(desk->Host(), client, QStringLiteral("ООО Клиент"));
    ASSERT_NE(terms, nullptr);
    // Value 1 is the daily minimum. It turns from 1440 into 120, while the delivery time beside it
    // keeps 1500, so a loaded number is given up for the typed cell alone.
    terms->Grid->setValueText(truckRow, 1, QStringLiteral("02:00"));
    const QList<PriceLine> lines = terms->Grid->lines();
    EXPECT_EQ(lines[truckRow].values, QList<qint64>({1500, 120, 100000, 0, 0, 0}));
    // The window is closed without saving: lines() has already shown what would be stored.
    terms->CloseWindow();
    flushTermEvents();
}

// Another workstation stores a price of the client while the terms window
// is open: the window stores only the prices changed in it, and the other's
// stay.
TEST_P(TermsWindowsDb, PricesStoredElsewhereMeanwhileStay)
{
    const int truck = insert(QStringLiteral("insert into ТС (Наименование, Активно) values (:N, :A)"), QStringLiteral("Газель"));
    const int loading = insert(QStringLiteral("insert into Услуги (Услуга, Активно) values (:N, :A)"), QStringLiteral("Погрузка"));
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    TermsStore store(ctx, TermsOwner::Client, client);
    TermsPrices first = store.LoadPrices();
    // The lines of the type and the service (the grids show the same lines).
    const auto at = [](const QList<PriceLine>& lines, int id) {
        // Gives the position and not the line, because the same index serves as the row of the
        // grid. An ID that is not listed gives -1, which the assertions below catch before it is
        // used.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].id == id)
                return i;
        return -1;
    };
    const int t = at(first.Vehicles, truck), sv = at(first.Services, loading);
    ASSERT_GE(t, 0);
    ASSERT_GE(sv, 0);
    first.Vehicles[t].on = true;
    first.Vehicles[t].values = {0, 0, 100000, 3000, 0, 0};
    first.Services[sv].on = true;
    first.Services[sv].values = {50000, 0};
    ASSERT_FALSE(store.Save(*store.Load(), first));

    // The window must be opened before the other save. It then holds an hour price of 100000 and a
    // kilometre price of 3000 as read, and just the first of them is changed in it.
    auto* terms = TClientPriceForm::Open(desk->Host(), client, QStringLiteral("ООО Клиент"));
    ASSERT_NE(terms, nullptr);
    TermsPrices elsewhere = store.LoadPrices();
    elsewhere.Vehicles[t].values[3] = 3500;
    elsewhere.Services[sv].values[0] = 60000;
    ASSERT_FALSE(store.Save(*store.Load(), elsewhere));
    terms->Grid->setValueText(t, 2, QStringLiteral("1200"));
    terms->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("ClientPriceForm1"), nullptr);
    const TermsPrices stored = store.LoadPrices();
    // The hour price of 120000 comes from the window and the kilometre price of 3500 from the
    // other save. The service was not touched in the window, so its old 50000 must not return.
    EXPECT_EQ(stored.Vehicles[t].values, QList<qint64>({0, 0, 120000, 3500, 0, 0}));
    EXPECT_EQ(stored.Services[sv].values, QList<qint64>({60000, 0}));

    // The staff rates window likewise.
    const int worker = insert(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:N, :A)"), QStringLiteral("Бригада"));
    StaffStore staff(ctx);
    StaffMember m;
    m.WorkerID = worker;
    m.Name = QStringLiteral("Сидоров Сидор");
    m.Phone = QStringLiteral("555");
    ASSERT_FALSE(staff.Save(m));
    auto* rates = TStaffPriceForm::Open(desk->Host(), m.ID, m.Name);
    ASSERT_NE(rates, nullptr);
    // The other copy is loaded after the rates window has opened, and at that time the staff
    // member has no rates. Both sides therefore see the line as not stored.
    StaffRates other = staff.LoadRates(m.ID);
    other.Services[sv].on = true;
    other.Services[sv].values = {0, 40000};
    ASSERT_FALSE(staff.SaveRates(m.ID, m.Name, other.Fixed, other.Services));
    rates->ServiceGrid->setValueText(sv, 0, QStringLiteral("700"));
    rates->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("StaffPriceForm1"), nullptr);
    // "700" typed in the window is 70000 kopecks in the first value, and the second keeps the
    // 40000 stored meanwhile. The window had read no row, yet its save must find the one made
    // since and add to it, so the count is 1.
    EXPECT_EQ(staff.LoadRates(m.ID).Services[sv].values, QList<qint64>({70000, 40000}));
    Query count(m_db->db(), QStringLiteral("select count(*) as N from УслугиПрайс where Пер_ID=:P"));
    count.bind(QStringLiteral("P"), m.ID).open();
    EXPECT_EQ(count.integer(QStringLiteral("N")), 1);
}

// A staff member's rate stored elsewhere while his card is open stays when
// the card is saved with the other rate changed.
TEST_P(TermsWindowsDb, AStaffRateStoredElsewhereMeanwhileStays)
{
    const int worker = insert(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:N, :A)"), QStringLiteral("Бригада"));
    StaffStore staff(ctx);
    StaffMember m;
    m.WorkerID = worker;
    m.Name = QStringLiteral("Сидоров Сидор");
    m.Phone = QStringLiteral("555");
    m.HourPrice = Money::fromKopecks(50000);
    m.FixPrice = Money::fromKopecks(200000);
    ASSERT_FALSE(staff.Save(m));
    auto* card = TStaffEditForm::Open(desk->Host(), worker, QStringLiteral("Бригада"), m.ID);
    ASSERT_NE(card, nullptr);
    // The card is open already and shows 50000 for the hour. This save, done past it, raises the
    // rate to 60000, and the card then changes just the fixed price.
    StaffMember elsewhere = *staff.Load(m.ID);
    elsewhere.HourPrice = Money::fromKopecks(60000);
    ASSERT_FALSE(staff.Save(elsewhere));
    card->FixPrice->setValue(Money::fromKopecks(250000));
    card->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("StaffEditForm1"), nullptr);
    const StaffMember stored = *staff.Load(m.ID);
    // The card passes its whole staff member to the save, the old hour rate included. Reading
    // 60000 shows that a field left as read was not taken for a change.
    EXPECT_EQ(stored.HourPrice, Money::fromKopecks(60000));
    EXPECT_EQ(stored.FixPrice, Money::fromKopecks(250000));
}

TEST_P(TermsWindowsDb, ATimeTypedPartlyKeepsEachDigitInItsPlace)
{
    db::Database& db = m_db->db();
    const int truck = insert(QStringLiteral("insert into ТС (Наименование, Активно) values (:N, :A)"), QStringLiteral("Газель"));
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    auto* terms = TClientPriceForm::Open(desk->Host(), client, QStringLiteral("ООО Клиент"));
    ASSERT_NE(terms, nullptr);
    int row = -1;
    for (int r = 0; r < terms->Grid->rowCount(); ++r)
        if (terms->Grid->item(r, 0)->text().toInt() == truck)
            row = r;
    ASSERT_GE(row, 0);
    // The delivery time: a click on "00:00" empties it, then 1, 3 and 3 are
    // typed, which the HH:MM mask shows as "13:3_", and Enter ends the editing.
    terms->activateWindow();
    terms->Grid->setCurrentCell(row, 3);
    // The signal is sent by hand in place of a mouse click, and the grid answers it by opening the
    // editor on the emptied time.
    Q_EMIT terms->Grid->cellClicked(row, 3);
    auto* editor = terms->Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    // Three digits go into four places from the left, so the last minute stays blank. Dropping the
    // blank would leave "13:3", which could be taken for three minutes past the hour.
    QTest::keyClicks(editor, QStringLiteral("133"));
    EXPECT_EQ(editor->displayText(), "13:3_");
    QTest::keyClick(editor, Qt::Key_Return);
    flushTermEvents();
    // The unfilled position counts as 0: thirteen hours and thirty minutes.
    EXPECT_EQ(terms->Grid->item(row, 3)->text(), "13:30");
    EXPECT_TRUE(terms->Grid->ticked(row));
    terms->OKBtn->click();
    flushTermEvents();
    Query q(db, QStringLiteral("select ВремяПодачи from Прайс where Клиент_ID=:C and ТипТС_ID=:T"));
    q.bind(QStringLiteral("C"), client).bind(QStringLiteral("T"), truck).open();
    ASSERT_FALSE(q.eof());
    // 13 * 60 + 30 is 810 minutes: the table holds the number the mask showed and not a value read
    // from shortened text.
    EXPECT_EQ(q.integer(QStringLiteral("ВремяПодачи")), 13 * 60 + 30);
}

TEST_F(TermsWindows, ThePerformerCardOpensItsTermsStaffCardAndStaffRates)
{
    const int loading = insert(QStringLiteral("insert into Услуги (Услуга, Активно) values (:N, :A)"), QStringLiteral("Погрузка"));
    // The performer below is inserted with category 1, so a category is made beforehand and marked
    // as the default.
    Query c(m_db->db(), QStringLiteral("insert into Категории (Наименование, Умолчание) values ('Перевозчики', :Д)"));
    c.bind("Д", m_db->db().dialect().GetBool(true)).exec();
    const int worker = insert(QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID, Активно) values (:N, 1, :A)"),
                              QStringLiteral("Бригада"));
    auto* card = TWorkerEditForm::Open(desk->Host(), worker);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->TermsBtn->isVisibleTo(card));
    card->TermsBtn->click();
    auto* terms = window<TWorkerPriceForm>(QStringLiteral("WorkerPriceForm1"));
    ASSERT_NE(terms, nullptr);
    // The panel depends on the check of performers, which SetUp switches on in the options and by
    // the rights.
    ASSERT_FALSE(terms->CheckPanel->isHidden());
    terms->Verified->setChecked(true);
    // Ticking the mark fills the comment with the full name of the user of the session, so that it
    // shows who did the check.
    EXPECT_EQ(terms->VerifiedComment->text(), "Иванов Иван");
    // A tag made here and put on the performer.
    {
        test::ModalAnswerer answer(typeAndConfirm(QStringLiteral("Надежный")));
        terms->TagNewBtn->click();
        EXPECT_EQ(answer.titles, QStringList{"Новая метка"});
    }
    ASSERT_EQ(terms->BaseGrid->count(), 1);
    terms->BaseGrid->setCurrentRow(0);
    // Adding moves the tag from the common list to the performer's, which is why one list grows to
    // 1 and the other falls to 0. The mark itself is looked for in the store after the window has
    // been saved.
    terms->TagAddBtn->click();
    EXPECT_EQ(terms->TagGrid->count(), 1);
    EXPECT_EQ(terms->BaseGrid->count(), 0);
    terms->OKBtn->click();
    flushTermEvents();
    EXPECT_TRUE(TermsStore(ctx, TermsOwner::Worker, worker).Load()->Verified);
    EXPECT_EQ(PerformerTagStore(ctx).Of(worker).size(), 1);

    // Staff: a new member through the list's "Добавить".
    card->SwitchList(CardListMode::Staff);
    ASSERT_TRUE(card->AddBtn->isVisibleTo(card));
    card->AddBtn->click();
    auto* staff = window<TStaffEditForm>(QStringLiteral("StaffEditForm1"));
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->windowTitle(), "Новый персонал");
    // "Тарифы" of an unnamed member shows the required fields and opens nothing.
    {
        // The rates are stored by the ID of the staff member, so this button has to save a new one
        // first. With the name and the phone empty that save is refused and the rates window must
        // not open.
        test::ModalAnswerer ok;
        staff->PriceBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    EXPECT_EQ(desk->FindChildWindow("StaffPriceForm1"), nullptr);
    staff->StaffName->setText(QStringLiteral("Сидоров Сидор"));
    staff->StaffPhone->setText(QStringLiteral("+7 900 111"));
    staff->P0->setText(QStringLiteral("45 07"));
    staff->P1->setText(QStringLiteral("123456"));
    staff->DefaultService->setCurrentIndex(1);
    // Now the save goes through: the card has an ID and its button reads "Сохранить", since from
    // here on it edits a stored member.
    staff->PriceBtn->click();
    ASSERT_GT(staff->ID, 0);
    EXPECT_EQ(staff->OKBtn->text(), "Сохранить");
    auto* rates = window<TStaffPriceForm>(QStringLiteral("StaffPriceForm1"));
    ASSERT_NE(rates, nullptr);
    ASSERT_EQ(rates->ServiceGrid->rowCount(), 1);
    // Value 1 is the second price of the service. A text that is not zero ticks the line, and the
    // tick is what the store shows afterwards.
    rates->ServiceGrid->setValueText(0, 1, QStringLiteral("700"));
    rates->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("StaffPriceForm1"), nullptr);
    EXPECT_TRUE(StaffStore(ctx).LoadRates(staff->ID).Services[0].on);
    staff->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("StaffEditForm1"), nullptr);
    // The member was saved twice, by the button for rates and by the one of the card. One row in
    // the list shows that the second save updated the first instead of adding a member.
    EXPECT_EQ(card->Grid->rowCount(), 1);
    const int id = card->Grid->item(0, 0)->text().toInt();
    const StaffMember m = *StaffStore(ctx).Load(id);
    EXPECT_EQ(m.WorkerID, worker);
    EXPECT_EQ(m.ServiceID, loading);
    EXPECT_EQ(m.PassportData.Series, "45 07");
    // Edited by a double click.
    card->Grid->setCurrentCell(0, 1);
    card->EditBtn->click();
    staff = window<TStaffEditForm>(QStringLiteral("StaffEditForm1"));
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->windowTitle(), "Редактирование персонала");
    EXPECT_EQ(staff->P1->text(), "123456");
}

TEST_F(TermsWindows, ThePerformerCardOffersItsTermsOnlyWithTheRightToTerms)
{
    Query c(m_db->db(), QStringLiteral("insert into Категории (Наименование, Умолчание) values ('Перевозчики', :Д)"));
    c.bind("Д", m_db->db().dialect().GetBool(true)).exec();
    const int worker = insert(QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID, Активно) values (:N, 1, :A)"),
                              QStringLiteral("Бригада"));
    ctx.rights().ACCESS_EDITOR_TTT = false;
    // The option makes payment terms required. It is switched on together with the missing right,
    // because a user who cannot open the terms could not fill them in and would be unable to save
    // the card.
    ctx.options().system.RequiredPayCond = true;
    auto* card = TWorkerEditForm::Open(desk->Host(), worker);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->TermsBtn->isVisibleTo(card));
    EXPECT_TRUE(card->DocumentBtn->isVisibleTo(card));
    // The handler is called directly, past the hidden button, so it has to check the right by
    // itself.
    card->TermsBtnClick();
    EXPECT_EQ(window<TWorkerPriceForm>(QStringLiteral("WorkerPriceForm1")), nullptr);
    // Without the button the payment terms are not asked for: the card saves.
    card->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow(QStringLiteral("WorkerEditForm1")), nullptr);
    EXPECT_EQ(window<TWorkerPriceForm>(QStringLiteral("WorkerPriceForm1")), nullptr);
}

TEST_F(TermsWindows, TextsFit)
{
    for (const int points : {9, 12}) {
        // The font has to be set before the windows are made, and it lasts for one pass. Each pass
        // builds its windows anew, so no layout of the other size is carried over.
        const test::AppFontSize font(points);
        // The faults are compared with an empty list, so a failure prints the texts that do not
        // fit, with the font size and the title of the window.
        auto check = [points](QWidget* w) {
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " " << w->windowTitle().toStdString();
        };
        TPayCondManagerForm words(ctx);
        check(&words);
        TClientPriceForm client(ctx);
        check(&client);
        TWorkerPriceForm worker(ctx);
        check(&worker);
        TStaffEditForm staff(ctx);
        check(&staff);
        TStaffPriceForm rates(ctx);
        check(&rates);
        TDogovorForm journal(ctx);
        check(&journal);
        TDogovorEditForm contract(ctx);
        check(&contract);
    }
}

TEST_F(TermsWindows, TheRibbonOpensTheContractJournalWhichCreatesEditsAndDeletesContracts)
{
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    ASSERT_TRUE(desk->Command(cmd::CLT_ContractBtn)->isVisible());
    desk->RunCommand(cmd::CLT_ContractBtn);
    auto* journal = window<TDogovorForm>(QStringLiteral("DogovorForm1"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->windowTitle(), "Договоры с клиентами");
    // No mail bound in this program: "Отправить @" stays hidden.
    EXPECT_FALSE(journal->SendBtn->isVisibleTo(journal));
    // The journal lists the clients and not the contracts: one without a contract still has a row,
    // and its button offers to create one.
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    journal->Grid->setCurrentCell(0, 1);
    ASSERT_TRUE(journal->ActionBtn->isVisibleTo(journal));
    EXPECT_EQ(journal->ActionBtn->text(), "Создать");
    journal->ActionBtn->click();
    auto* card = window<TDogovorEditForm>(QStringLiteral("DogovorEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новый договор с клиентом");
    EXPECT_EQ(card->Number->text(), "1");
    card->Comment->setText(QStringLiteral("Особые условия"));
    // Saving a new contract does three things that are checked below: the card closes, the row of
    // the journal shows the number, and the filled document goes to the opener.
    card->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("DogovorEditForm1"), nullptr);
    EXPECT_EQ(journal->Grid->item(0, 2)->text(), "1");
    // The new contract opened filled from its blank.
    ASSERT_FALSE(opener->opened.isEmpty());
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral(".docx")));
    // A dollar sign left in the text would mean that a field of the blank was not filled in.
    EXPECT_FALSE(office::WordDocument::open(opener->opened.last()).text().contains(u'$'));
    EXPECT_EQ(journal->ActionBtn->text(), "Открыть");
    // The export opens a workbook.
    journal->ExportBtn->click();
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral(".xlsx")));
    // No marks: the name is red.
    EXPECT_EQ(journal->Grid->item(0, 1)->foreground().color(), QColor(225, 0, 0));
    // A contract is found by its counterparty, the firm shown in the journal and the type. The
    // main type is the one this journal creates.
    const std::optional<Contract> stored = ContractStore(ctx, ContractSide::Client).Find(client, journal->FirmID(), kMainContractType);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->UserID, 1);
    // Edited through F2: the received original.
    journal->Grid->setCurrentCell(0, 1);
    QTest::keyClick(journal->Grid, Qt::Key_F2);
    card = window<TDogovorEditForm>(QStringLiteral("DogovorEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Редактирование договора с клиентом");
    // Marking the original as received takes the red off the name and puts the icon into column 6.
    // The literal typed along with it is shown in column 2 in place of the number.
    card->Orig->click();
    card->Literal->setText(QStringLiteral("К-1"));
    card->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(journal->Grid->item(0, 2)->text(), "К-1");
    EXPECT_NE(journal->Grid->item(0, 1)->foreground().color(), QColor(225, 0, 0));
    // The received original shows as its icon, named in the hint.
    EXPECT_FALSE(journal->Grid->item(0, 6)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(journal->Grid->item(0, 6)->toolTip(), "оригинал");
    EXPECT_TRUE(journal->Grid->item(0, 6)->text().isEmpty());
    // F1 opens the contracts' help page; the export leaves the button in place of its bar.
    ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
    // The address of the help page is built from the host in the settings and goes to the
    // recording opener, so the key can be tried without a connection.
    QTest::keyClick(journal, Qt::Key_F1);
    EXPECT_TRUE(opener->opened.last().endsWith(QStringLiteral("/help/dogovory.html"))) << opener->opened.last().toStdString();
    journal->ExportBtn->click();
    EXPECT_TRUE(journal->ExportBtn->isVisibleTo(journal));
    EXPECT_FALSE(journal->PB->isVisibleTo(journal));
    // The bar is hidden again after the export but stands at its maximum, so the progress ran to
    // the end and was not just switched off.
    EXPECT_EQ(journal->PB->value(), journal->PB->maximum());
    // Deleted after the question; the client stays listed.
    journal->Grid->setCurrentCell(0, 1);
    {
        test::ModalAnswerer yes(typeAndConfirm({}));
        journal->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    // The row belongs to the client, so it stays after the deletion and just its number is
    // emptied.
    EXPECT_EQ(journal->Grid->rowCount(), 1);
    EXPECT_EQ(journal->Grid->item(0, 2)->text(), "");
}

TEST_F(TermsWindows, TheContractCardOpensTheCounterpartysFilesFillsTheLiteralAndMayLeaveTheNewContractClosed)
{
    insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    desk->RunCommand(cmd::CLT_ContractBtn);
    auto* journal = window<TDogovorForm>(QStringLiteral("DogovorForm1"));
    ASSERT_NE(journal, nullptr);
    journal->Grid->setCurrentCell(0, 1);
    journal->ActionBtn->click();
    auto* card = window<TDogovorEditForm>(QStringLiteral("DogovorEditForm1"));
    ASSERT_NE(card, nullptr);
    // The box is offered for a new contract and starts ticked, so opening the document is what
    // happens unless the user decides otherwise.
    ASSERT_TRUE(card->OpenOption->isVisibleTo(card));
    EXPECT_TRUE(card->OpenOption->isChecked());
    // An empty literal starts from the number and is emptied again when left unchanged.
    card->Literal->setFocus();
    // The focus events are sent by hand, so their handlers run whether or not the system gives the
    // window the focus. Entering fills in the number "1", and leaving it unchanged empties the
    // field again, so a mere visit stores no literal.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(card->Literal, &in);
    EXPECT_EQ(card->Literal->text(), "1");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(card->Literal, &out);
    EXPECT_EQ(card->Literal->text(), "");
    // "Документы" opens the client's files.
    card->DocumentBtn->click();
    auto* files = window<TContragentDocForm>(QStringLiteral("ClientDocFileForm1"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->DocType, 1);
    // Unticked, the new contract is stored but not opened.
    const qsizetype openedBefore = opener->opened.size();
    card->OpenOption->setChecked(false);
    card->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(journal->Grid->item(0, 2)->text(), "1");
    // The count is compared with the one taken before the save, since earlier steps may have
    // opened something. The contract itself is stored, as the number in the journal shows.
    EXPECT_EQ(opener->opened.size(), openedBefore);
    EXPECT_EQ(desk->FindChildWindow("ClientDocFileForm1"), nullptr);  // closed with the card
    // An edit card has no such box.
    journal->Grid->setCurrentCell(0, 1);
    QTest::keyClick(journal->Grid, Qt::Key_F2);
    card = window<TDogovorEditForm>(QStringLiteral("DogovorEditForm1"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->OpenOption->isVisibleTo(card));
}

// The journal switched to another firm while a new contract's card was
// open: the contract the card stored is the one that opens.
TEST_P(TermsWindowsDb, ANewContractOpensItselfEvenWhenTheJournalShowsAnotherFirmMeanwhile)
{
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    const int other = insert(QStringLiteral("insert into Фирмы (Firm, Active) values (:N, :A)"), QStringLiteral("Яблоко"));
    // The client already has a contract with the second firm, under another number and literal.
    // Without it a lookup by the wrong firm would find nothing, and the mix-up would not show as a
    // wrong document.
    Contract theirs;
    theirs.CounterpartyID = client;
    theirs.FirmID = other;
    theirs.Number = 5;
    theirs.Literal = QStringLiteral("ЯБ-5");
    theirs.Date = QDate(2026, 1, 20);
    ASSERT_FALSE(ContractStore(ctx, ContractSide::Client).Save(theirs, QStringLiteral("ООО Клиент")));
    desk->RunCommand(cmd::CLT_ContractBtn);
    auto* journal = window<TDogovorForm>(QStringLiteral("DogovorForm1"));
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(journal->FirmID(), other);
    // The firm is remembered before the switch, because the card was opened for it and the
    // contract must be stored under it.
    const int own = journal->FirmID();
    journal->Grid->setCurrentCell(0, 1);
    ASSERT_EQ(journal->ActionBtn->text(), "Создать");
    journal->ActionBtn->click();
    auto* card = window<TDogovorEditForm>(QStringLiteral("DogovorEditForm1"));
    ASSERT_NE(card, nullptr);
    card->Literal->setText(QStringLiteral("НШ-1"));
    // The user picks the other firm in the journal, then stores the card.
    journal->CLT_Firm->setCurrentIndex(journal->CLT_Firm->findData(other));
    // Setting the index by code is not a user's choice, so the journal is loaded by hand to make
    // sure it shows the other firm before the card is saved.
    journal->LoadData();
    const qsizetype openedBefore = opener->opened.size();
    card->OKBtn->click();
    flushTermEvents();
    ASSERT_TRUE(ContractStore(ctx, ContractSide::Client).Find(client, own, kMainContractType));
    // Exactly one more document is opened, and its text decides which contract it is: the literal
    // typed in the card has to be there and the other firm's must not.
    ASSERT_EQ(opener->opened.size(), openedBefore + 1);
    const QString text = office::WordDocument::open(opener->opened.last()).text();
    EXPECT_TRUE(text.contains(QStringLiteral("ДОГОВОР № НШ-1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ЯБ-5"))) << text.toStdString();
    // The journal still shows the other firm's contract.
    EXPECT_EQ(journal->Grid->item(0, 2)->text(), "ЯБ-5");
}

TEST_F(TermsWindows, TheContractJournalSearchFindsNamesAndNumbersAndGoesOnWithNext)
{
    // The names hold an apostrophe, a percent sign and an underscore, which have a meaning of
    // their own in SQL. The search has to take them as plain characters.
    for (const char* name : {"Альфа", "ООО 'Бета' 100%", "Гамма_бета"})
        insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QString::fromUtf8(name));
    desk->RunCommand(cmd::CLT_ContractBtn);
    auto* journal = window<TDogovorForm>(QStringLiteral("DogovorForm1"));
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->Grid->rowCount(), 3);
    EXPECT_EQ(journal->Search->objectName(), "ClientSearch");
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(journal->Search, &in);
    EXPECT_TRUE(journal->NextSearch->isVisibleTo(journal));
    // The row is looked up at each call, so the lambda follows the selection as the search moves
    // it.
    auto selected = [journal] { return journal->Grid->item(journal->Grid->currentRow(), 1)->text(); };
    // "БЕТА" is found without regard to case, and the first match from the top wins. A wildcard
    // underscore would match "Альфа" first; taken as a character it leads to "Гамма_бета".
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {{"БЕТА", "Гамма_бета"}, {"'Бета' 1", "ООО 'Бета' 100%"}, {"_", "Гамма_бета"}, {"альф", "Альфа"}};
    for (const auto& c : cases) {
        // Each new text is searched from the top: the third case finds a row above the one the
        // second case had selected.
        journal->Search->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(selected(), QString::fromUtf8(c.found)) << c.typed;
    }
    // "далее" and F3 go on below; past the last match nothing moves.
    journal->Search->setText(QStringLiteral("бета"));
    EXPECT_EQ(selected(), "Гамма_бета");
    journal->NextSearch->click();
    EXPECT_EQ(selected(), "ООО 'Бета' 100%");
    // F3 is pressed when the last match is already selected. The search does not start over from
    // the top, so the selection stays.
    QTest::keyClick(journal->Search, Qt::Key_F3);
    EXPECT_EQ(selected(), "ООО 'Бета' 100%");
    QTest::keyClick(journal->Search, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(journal->Search->text(), "");
    journal->Search->setText(QStringLiteral("гамма"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Leaving the field empties it and hides the link, so the next visit starts a new search.
    QApplication::sendEvent(journal->Search, &out);
    EXPECT_EQ(journal->Search->text(), "");
    EXPECT_FALSE(journal->NextSearch->isVisibleTo(journal));
}

TEST_F(TermsWindows, ThePerformerCardOpensThePerformersContracts)
{
    Query c(m_db->db(), QStringLiteral("insert into Категории (Наименование, Умолчание) values ('Перевозчики', :Д)"));
    c.bind("Д", m_db->db().dialect().GetBool(true)).exec();
    const int worker = insert(QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID, Активно) values (:N, 1, :A)"),
                              QStringLiteral("Бригада"));
    auto* card = TWorkerEditForm::Open(desk->Host(), worker);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ContractBtn->isVisibleTo(card));
    card->ContractBtn->click();
    auto* journal = window<TWorkerDogovorForm>(QStringLiteral("WorkerDogovorForm1"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->windowTitle(), "Договоры с исполнителем — Бригада");
    // Opened from the card, the journal is limited to this performer, and the name is in its
    // title. The performer has no contract yet but is listed all the same.
    ASSERT_EQ(journal->Grid->rowCount(), 1);
    EXPECT_EQ(journal->CurrentCounterparty(), worker);
}

TEST_F(TermsWindows, ThePerformerTagSearchGoesOnWithNextAndIsCancelledWithCtrlBackspace)
{
    PerformerTagStore tags(ctx);
    // Three of the four names begin with "Груз", which gives the link for the next match somewhere
    // to go, while the fourth must not be selected by that text.
    for (const char* name : {"Грузчики", "Надежный", "Грузовик 'Газель'", "Груз_100%"})
        ASSERT_FALSE(tags.Create(QString::fromUtf8(name)));
    TWorkerPriceForm terms(ctx);
    // No tags are given as worn, so the four are all in the common list, which is the one
    // searched.
    terms.LoadTags({});
    auto selected = [&terms] { return terms.BaseGrid->currentItem()->text(); };
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(terms.TagSearch, &in);
    EXPECT_FALSE(terms.NextSearch->isHidden());
    EXPECT_TRUE(terms.NoSearchBtn->isHidden());
    terms.TagSearch->setText(QStringLiteral("груз"));
    EXPECT_FALSE(terms.NoSearchBtn->isHidden());
    // Entering the field again keeps what was typed.
    QApplication::sendEvent(terms.TagSearch, &in);
    EXPECT_EQ(terms.TagSearch->text(), "груз");
    // The first match is remembered and not named, so the test does not depend on the order of the
    // tags. The next one has to differ and still begin with the same letters.
    const QString first = selected();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Груз")));
    terms.NextSearch->click();
    EXPECT_NE(selected(), first);
    EXPECT_TRUE(selected().startsWith(QStringLiteral("Груз")));
    terms.TagSearch->setText(QStringLiteral("'Газель'"));
    EXPECT_EQ(selected(), "Грузовик 'Газель'");
    QTest::keyClick(terms.TagSearch, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(terms.TagSearch->text(), "");
    EXPECT_TRUE(terms.NoSearchBtn->isHidden());
    // Cancelling the search must bring back the whole list, so no tag may be left hidden by the
    // text typed before.
    for (int i = 0; i < terms.BaseGrid->count(); ++i)
        EXPECT_FALSE(terms.BaseGrid->item(i)->isHidden());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(terms.TagSearch, &out);
    // The link hides a moment later, so that a click on it still counts.
    QTest::qWait(250);
    EXPECT_TRUE(terms.NextSearch->isHidden());
}

TEST_F(TermsWindows, TheStaffCardsCalendarWritesTheDateOfIssueAndF1OpensHelp)
{
    TStaffEditForm staff(ctx);
    // The field takes free text. This one is no date, so the calendar falls back to today, taken
    // from the clock of the context.
    staff.P2->setText(QStringLiteral("старое"));
    // The signal that a menu sends before it appears is sent by hand, because showing the menu
    // itself would wait for the user.
    Q_EMIT staff.P2Calendar->menu()->aboutToShow();
    EXPECT_EQ(staff.Calendar->selectedDate(), ctx.clock().today());
    EXPECT_EQ(staff.P2->text(), "старое");  // opening writes nothing
    // A clicked day replaces the text, day first and with leading zeros: 7 April 2019 becomes
    // "07.04.2019".
    Q_EMIT staff.Calendar->clicked(QDate(2019, 4, 7));
    EXPECT_EQ(staff.P2->text(), "07.04.2019");
    ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
    QTest::keyClick(&staff, Qt::Key_F1);
    ASSERT_FALSE(opener->opened.isEmpty());
    EXPECT_EQ(opener->opened.last(), "https://127.0.0.1:9/help/ispolniteli.html");
}

TEST_F(TermsWindows, TheContractCardsManagerPickerKeepsTheChosenUsersId)
{
    // A second user is needed, since a new contract gets the user of the session by default and a
    // choice of the same one would prove nothing.
    Query u(m_db->db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Петров П.П.', 'petrov', :A)"));
    u.bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
    const int petrov = int(u.lastInsertId());
    insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    // The pass without the right comes first and closes both windows unsaved. The client is thus
    // still without a contract, and the second pass can create one with the right in place.
    for (const bool right : {false, true}) {
        ctx.rights().ACCESS_MANAGER_EDIT = right;
        desk->RunCommand(cmd::CLT_ContractBtn);
        auto* journal = window<TDogovorForm>(QStringLiteral("DogovorForm1"));
        ASSERT_NE(journal, nullptr);
        journal->Grid->setCurrentCell(0, 1);
        journal->ActionBtn->click();
        auto* card = window<TDogovorEditForm>(QStringLiteral("DogovorEditForm1"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->ManagerChangeBtn->isVisibleTo(card), right);
        if (!right) {
            card->CloseWindow();
            journal->CloseWindow();
            flushTermEvents();
            continue;
        }
        card->ManagerChangeBtn->click();
        auto* picker = window<TManagerForm>(QStringLiteral("ContractManagerForm1"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), "Изменение менеджера договора");
        // The entry is picked by the user's ID kept as its data and not by the name shown, so two
        // users of one name could still be told apart.
        picker->Manager->setCurrentIndex(picker->Manager->findData(petrov));
        picker->OKBtn->click();
        flushTermEvents();
        EXPECT_EQ(card->ManagerNameLabel->text(), "Петров П.П.");
        // The picker hands the choice to the card, which holds it until it is saved itself. The
        // stored contract is checked for it after that.
        EXPECT_EQ(card->ManagerID(), petrov);
        // The document is not the matter here, so the new contract is stored without being opened.
        card->OpenOption->setChecked(false);
        card->OKBtn->click();
        flushTermEvents();
        const std::optional<Contract> stored = ContractStore(ctx, ContractSide::Client).Find(journal->CurrentCounterparty(), journal->FirmID(), kMainContractType);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->UserID, petrov);
    }
}

// The EDO export stores the client's exchange identifier typed there while
// the client's terms are open: the terms' save of something else keeps it
// rather than writing back the identifier the window had read; one typed in
// the terms window is stored as typed.
TEST_P(TermsWindowsDb, TheExchangeIdentifierStoredMeanwhileIsKeptByASaveThatLeftItUntouched)
{
    db::Database& db = m_db->db();
    const int client = insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), QStringLiteral("ООО Клиент"));
    Query(db, QStringLiteral("update Клиенты set DocExchange='2BM-OLD' where ID=:ID")).bind(QStringLiteral("ID"), client).exec();
    // Runs a new query at each call, so it gives what is stored at that moment. The identifier and
    // the reason for blocking are joined by a bar, which lets one comparison check both.
    auto storedId = [&]() -> QString {
        Query q(db, QStringLiteral("select DocExchange, BlockReason from Клиенты where ID=:ID"));
        q.bind(QStringLiteral("ID"), client).open();
        return q.str(QStringLiteral("DocExchange")) + u'|' + q.str(QStringLiteral("BlockReason"));
    };
    auto* terms = TClientPriceForm::Open(desk->Host(), client, QStringLiteral("ООО Клиент"));
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->DocExchange->text(), "2BM-OLD");
    // Another field is changed, so the save has something to write and the test does not pass
    // merely because nothing was stored.
    terms->BlockReason->setText(QStringLiteral("Долг"));
    Query(db, QStringLiteral("update Клиенты set DocExchange='2BM-NEW' where ID=:ID")).bind(QStringLiteral("ID"), client).exec();
    terms->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(desk->FindChildWindow("ClientPriceForm1"), nullptr);
    // The window still showed "2BM-OLD", as it was read. Untouched, it must not go back over
    // "2BM-NEW", while the typed reason is stored by the same save.
    EXPECT_EQ(storedId(), "2BM-NEW|Долг");

    terms = TClientPriceForm::Open(desk->Host(), client, QStringLiteral("ООО Клиент"));
    ASSERT_NE(terms, nullptr);
    // This time the identifier is changed in the window too. Both sides have then changed the same
    // field, and what the user typed here replaces "2BM-OTHER".
    terms->DocExchange->setText(QStringLiteral("2BM-TYPED"));
    Query(db, QStringLiteral("update Клиенты set DocExchange='2BM-OTHER' where ID=:ID")).bind(QStringLiteral("ID"), client).exec();
    terms->OKBtn->click();
    flushTermEvents();
    EXPECT_EQ(storedId(), "2BM-TYPED|Долг");
}

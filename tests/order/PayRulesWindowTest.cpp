/*
 * Drives the pay formula editor and the dispatcher list and card through a live desktop window
 * over an SQLite test database. Each test types into the forms' own widgets, calls the OK handler
 * as a user's click would, then compares the database rows, the shared caches and the exchange
 * with what was typed. A second store object over the same context plays another workstation
 * saving in the meantime. A closed window is really gone only after its deferred deletion has run,
 * so the tests flush it before they look for the window.
 */
#include "order/CalcFormulas.h"
#include "order/Dispatchers.h"
#include "order/windows/DispEditUnit.h"
#include "order/windows/DispManagerUnit.h"
#include "order/windows/FormulaUnit.h"
#include "order/windows/OrderCommands.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/MoneyEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace kv::testing {

// A bare child window that stands for an order: the dispatcher list only needs its Ref to know
// where to report. Q_OBJECT inside a .cpp file is the reason the .moc file is included at the end.
class TOrderProbeForm : public TChildForm {
    Q_OBJECT

public:
    explicit TOrderProbeForm(AppContext& ctx) : TChildForm(ctx) { setWindowTitle(QStringLiteral("Заказ")); }
};

}  // namespace kv::testing

namespace {

// deleteLater() only posts an event, and processEvents() does not deliver that event when no event
// loop is running, so it is sent by its type first. The second call handles whatever the deletions
// posted.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Reads the row straight from the table, past the editor and the caches, so a test sees what was
// really stored.
QString storedFormula(db::Database& db, const QString& key)
{
    Query q(db, QStringLiteral("select Formula from Формулы where ID=:ID"));
    q.bind("ID", key).open();
    return q.str("Formula");
}

}  // namespace

class PayRulesWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        // The rights are set before the desktop is built and before ApplyRights() below, so that
        // the windows open with them.
        ctx.rights().ACCESS_CONTROL_FORMULA = true;
        ctx.rights().ACCESS_EDITOR_DSP = true;
        ctx.rights().ACCESS_EDITOR_DSP_DEL = true;
        desk = std::make_unique<TDesktopForm>(ctx);
        // Binding comes before hiding the unavailable commands and applying the rights, so both
        // steps see the bound commands.
        BindOrderCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    // The desktop goes while the context and the database it refers to still exist.
    void TearDown() override { desk.reset(); }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(PayRulesWindows, FormulasAreCheckedAsTypedAndStoredPerFirm)
{
    ASSERT_TRUE(desk->RunCommand(cmd::FormulaBtn));
    auto* form = qobject_cast<TFormulaForm*>(desk->FindChildWindow("FormulaForm"));
    ASSERT_NE(form, nullptr);
    TFormulaField* client = form->Fields.value(CalcFormula::ClientCash);
    EXPECT_EQ(client->text(), "Сумма");
    EXPECT_TRUE(client->Check->isHidden());

    struct Case {
        QString text;
        QString check;
    };
    // Positions in the messages count from 1: in "2*-Сумма" the minus is character 3, and in
    // "Сумма / (Исп)" the word ends at 12, so the error is placed at the bracket, 13. An empty
    // check text means the formula is accepted.
    const QList<Case> cases = {
        {"2*-Сумма", "Ошибка: лишний или неуместный знак действия (символ 3)"},
        {"Сумма + 0,04 * Сумма", ""},
        {"Сумма / (Исп)", "Ошибка: неизвестная функция (символ 13)"},
        {"Сумма > 1", "Ошибка: формула должна давать число, а не условие"},
        {"Сумма/0", "Ошибка: деление на ноль или недопустимое значение функции"},
    };
    for (const Case& c : cases) {
        client->Edit->setText(c.text);
        EXPECT_EQ(client->Check->text(), c.check) << c.text.toStdString();
        EXPECT_EQ(client->Check->isHidden(), c.check.isEmpty()) << c.text.toStdString();
    }
    // The dispatcher's formulas know the words of their page.
    form->Fields.value(CalcFormula::DispCash)->Edit->setText(QStringLiteral("(Сумма - Исп) * 0,1 + Прибыль"));
    // "Исп" is accepted here although the client's field refused it above.
    EXPECT_TRUE(form->Fields.value(CalcFormula::DispCash)->Check->isHidden());

    client->Edit->setText(QStringLiteral("Сумма + 20"));
    // The two indexes pick one cell of the profit table: 1 and 3 give the key "Profit_13" and the
    // cached Rule(1, 3).
    form->ClientPayType->setCurrentIndex(1);
    form->WorkerPayType->setCurrentIndex(3);
    form->Profit->Edit->setText(QStringLiteral("Сумма * 20 / 120"));
    // With false the window stays open after storing; the call with true further down closes it.
    ASSERT_TRUE(form->OKBtnClick(false));
    db::Database& db = m_db->db();
    EXPECT_EQ(storedFormula(db, "Client_Cash"), "Сумма + 20");
    EXPECT_EQ(storedFormula(db, "Profit_13"), "Сумма * 20 / 120");
    EXPECT_EQ(ctx.caches().ProfitRule.Rule(1, 3), "Сумма * 20 / 120");

    // The rules of the firm: shown from the common ones, stored as its own.
    form->CommonRules->setChecked(false);
    ASSERT_GT(form->FirmID(), 0);
    // The firm has no formulas of its own yet, so the value stored a moment ago as common is
    // shown.
    EXPECT_EQ(form->Fields.value(CalcFormula::ClientCash)->text(), "Сумма + 20");
    form->Fields.value(CalcFormula::ClientCash)->Edit->setText(QStringLiteral("Сумма"));
    ASSERT_TRUE(form->OKBtnClick(true));
    processDeletes();
    EXPECT_EQ(desk->FindChildWindow("FormulaForm"), nullptr);
    EXPECT_EQ(storedFormula(db, "Client_Cash" + FirmSuffix(1)), "Сумма");
    EXPECT_EQ(storedFormula(db, "Client_Cash"), "Сумма + 20");
    EXPECT_EQ(storedFormula(db, "CommonRules"), "0");
    EXPECT_FALSE(ctx.caches().ProfitRule.CommonRules);
}

// The editor stays open after "Записать" while another workstation stores
// rules: the next "Записать" writes only what was changed since the last.
TEST_F(PayRulesWindows, AFormulaStoredElsewhereAfterAWriteStays)
{
    TFormulaForm* form = TFormulaForm::Open(desk->Host());
    form->Fields.value(CalcFormula::DispCash)->Edit->setText(QStringLiteral("50"));
    ASSERT_TRUE(form->OKBtnClick(false));
    db::Database& db = m_db->db();
    // The same context serves the second store, but it bypasses the open form, whose fields still
    // show "50".
    CalcFormulaStore elsewhere(ctx);
    CalcFormulaSet other = elsewhere.Load(true, 0, 4);
    other.Formulas[CalcFormula::DispCash] = QStringLiteral("60");
    other.Profit[0][1] = QStringLiteral("Исп * 0,1");
    ASSERT_FALSE(elsewhere.Store(other));
    form->Fields.value(CalcFormula::ClientCash)->Edit->setText(QStringLiteral("Сумма + 20"));
    ASSERT_TRUE(form->OKBtnClick(false));
    // The form still holds "50" for this formula. Writing the whole set again would put it back
    // over "60"; only the client's formula was edited since the last write, so only that one is
    // stored.
    EXPECT_EQ(storedFormula(db, "Disp_Cash"), "60");
    EXPECT_EQ(storedFormula(db, "Profit_01"), "Исп * 0,1");
    EXPECT_EQ(storedFormula(db, "Client_Cash"), "Сумма + 20");
}

TEST_F(PayRulesWindows, FirmRulesWithoutAFirmAreRefused)
{
    // With all firms inactive the form has none to select, so FirmID() is 0 and there is no key to
    // store firm rules under.
    Query off(m_db->db(), QStringLiteral("update Фирмы set Active=:A"));
    off.bind("A", m_db->db().dialect().GetBool(false)).exec();
    TFormulaForm* form = TFormulaForm::Open(desk->Host());
    form->CommonRules->setChecked(false);
    EXPECT_EQ(form->FirmID(), 0);
    // Must exist before the click: the error message is modal and would otherwise hold the test.
    test::ModalAnswerer ok;
    EXPECT_FALSE(form->OKBtnClick(true));
    EXPECT_EQ(ok.titles, QStringList{"Ошибка сохранения"});
    EXPECT_NE(desk->FindChildWindow("FormulaForm"), nullptr);
}

TEST_F(PayRulesWindows, DispatchersReportToTheOrderThatAskedAndStayWhileOrdersNameThem)
{
    auto* order = OpenChildWindow<kv::testing::TOrderProbeForm>(*desk, {.name = QStringLiteral("OrderForm")});
    TDispManagerForm* list = TDispManagerForm::Open(desk->Host(), order->Ref(), 28);
    list->Body->NewBtn->click();
    auto* card = qobject_cast<TDispEditForm*>(desk->FindChildWindow("DispEditForm1"));
    ASSERT_NE(card, nullptr);
    // The apostrophe shows that the name reaches SQL as a value and comes back whole.
    card->DispName->setText(QStringLiteral("Д'Артаньян"));
    card->ClientPayType->setCurrentIndex(0);
    // setText() only empties the field; insert() emits textEdited as typing does, which setText()
    // does not.
    card->SumPercent->setText(QString());
    card->SumPercent->insert(QStringLiteral("10"));
    card->ClientPayType->setCurrentIndex(3);
    // The percent belongs to the chosen pay type: the 10 typed for type 0 does not carry over to
    // type 3, which has none and shows "0".
    EXPECT_EQ(card->SumPercent->text(), "0");
    card->SumPercent->setText(QString());
    card->SumPercent->insert(QStringLiteral("12"));
    card->Mode2->setChecked(true);
    card->OKBtnClick();
    processDeletes();
    // The reference and 28 together are the key of the answer, the same pair the list was opened
    // with.
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 28), "Д'Артаньян");
    EXPECT_EQ(list->Body->currentText(), "Д'Артаньян");
    const Dispatcher d = DispatcherStore(ctx).Load(list->Body->currentId(), 4);
    // Pay types that were never typed into are stored empty, not as the "0" the field displayed.
    EXPECT_EQ(d.SumPercents, QStringList({"10", "", "", "12"}));
    EXPECT_EQ(d.CashMode, 2);

    // Named by an order: refused before the question.
    Query o(m_db->db(), QStringLiteral("insert into Заказы (Клиент_ID, Диспетчер_ID) values (1, :D)"));
    o.bind("D", d.ID).exec();
    {
        test::ModalAnswerer ok;
        list->Body->DeleteBtn->click();
        // One title only: the refusal came without a confirmation question before it.
        EXPECT_EQ(ok.titles, QStringList{"Ошибка удаления"});
    }
    Query n(m_db->db(), QStringLiteral("update Заказы set Диспетчер_ID=0"));
    n.exec();
    {
        test::ModalAnswerer yes([](QDialog* dlg) {
            if (auto* q = qobject_cast<TMessageQuestion*>(dlg))
                q->YesBtn->click();
            else
                dlg->accept();
        });
        list->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(list->Body->List->rowCount(), 0);
    // The order that asked is told of the deletion by this marker in place of a name.
    EXPECT_EQ(ctx.exchange().Take(order->Ref(), 28), "_delete_");
}

TEST_F(PayRulesWindows, ADispatcherCardKeepsThePercentsStoredElsewhereWhileItWasOpen)
{
    Dispatcher d;
    d.Name = QStringLiteral("Портос");
    d.SumPercents = {"10", "0", "5", "12"};
    d.WorkerPercents = {"", "", "", ""};
    d.ProfitPercents = {"", "", "", ""};
    DispatcherStore store(ctx);
    ASSERT_FALSE(store.Save(d));
    // The card reads its percents now, before the other save below.
    TDispEditForm* card = TDispEditForm::Open(desk->Host(), d.ID);
    ASSERT_NE(card, nullptr);
    // Another workstation sets the percent of the second pay type meanwhile.
    Dispatcher other = store.Load(d.ID, 4);
    other.SumPercents[1] = QStringLiteral("7");
    ASSERT_FALSE(store.Save(other));
    card->ClientPayType->setCurrentIndex(0);
    card->SumPercent->setText(QString());
    card->SumPercent->insert(QStringLiteral("11"));
    card->OKBtnClick();
    processDeletes();
    // The card loaded {10, 0, 5, 12} and changed only the first; the other save made the second 7.
    // Storing the loaded list whole would bring the 0 back, so the result must be 11 from the card
    // and 7 from the other save.
    EXPECT_EQ(store.Load(d.ID, 4).SumPercents, QStringList({"11", "7", "5", "12"}));
}

#include "PayRulesWindowTest.moc"

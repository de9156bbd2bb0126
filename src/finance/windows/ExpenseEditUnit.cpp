/*
 * Builds the card for one expense kind, fills it from an ExpenseKind and writes it back through
 * ExpenseKindStore. Open reads the kind first and makes no window when the id is not found.
 * LoadCard then keeps the ID and the sort in the form, and Store lays the fields over a freshly
 * loaded record. The sort decides whether the mode and tax lists take part, both on screen and in
 * the save.
 */
#include "finance/windows/ExpenseEditUnit.h"

#include "shell/windows/ChildWindowHost.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TExpenseEditForm::TExpenseEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый вид расхода"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Расход: <font color=\"#FF0000\">*</font>"), this));
    ExpenseName = new QLineEdit(this);
    ExpenseName->setObjectName(QStringLiteral("ExpenseName"));
    ui::LimitToColumn(ExpenseName, QStringLiteral("Расходы"), QStringLiteral("Расход"));
    col->addWidget(ExpenseName);
    col->addWidget(new QLabel(QStringLiteral("Полное наименование расхода:"), this));
    FullExpenseName = new QLineEdit(this);
    FullExpenseName->setObjectName(QStringLiteral("FullExpenseName"));
    ui::LimitToColumn(FullExpenseName, QStringLiteral("Расходы"), QStringLiteral("ПолнРасход"));
    col->addWidget(FullExpenseName);
    auto* form = new QFormLayout;
    ExpenseMode = new QComboBox(this);
    ExpenseMode->setObjectName(QStringLiteral("ExpenseMode"));
    // The position in the list is the value kept: LoadCard sets Mode as the current index and
    // Store reads the index back, so the order of these names must match the numbers in
    // ExpenseKind. The same holds for the tax names below.
    ExpenseMode->addItems(ExpenseModeNames());
    NDS = new QComboBox(this);
    NDS->setObjectName(QStringLiteral("NDS"));
    NDS->addItems(ExpenseTaxNames());
    m_modeLabel = new QLabel(QStringLiteral("Режим учета:"), this);
    m_taxLabel = new QLabel(QStringLiteral("Налог:"), this);
    form->addRow(m_modeLabel, ExpenseMode);
    form->addRow(m_taxLabel, NDS);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    // After a choice the focus moves on to "Отмена".
    for (QComboBox* box : {ExpenseMode, NDS})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { CancelBtn->setFocus(); }));
    HelpPage = QStringLiteral("vidy_raskhodov.html");
    ui::SetDesignedSize(this, {420, 260});
}

TExpenseEditForm* TExpenseEditForm::Open(TChildWindowHost& host, int id, ExpenseSort sort)
{
    ExpenseKind k;
    k.Sort = sort;
    if (id != 0) {
        // The loaded record replaces the one prepared above, so for a stored kind its own sort
        // counts and not the sort passed in. An ID of 0 after the load means there is no such
        // kind.
        k = ExpenseKindStore(host.app()).Load(id);
        if (k.ID == 0)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование вида расхода") : QStringLiteral("Новый вид расхода");
    return OpenChildWindow<TExpenseEditForm>(host, {.name = QStringLiteral("ExpenseEditForm")},
                                             {.prepare =
                                                  [&](TExpenseEditForm& w) {
                                                      // caption and k are held by reference and so are
                                                      // valid only while Open runs; the load step below
                                                      // copies id instead.
                                                      w.setWindowTitle(caption);
                                                      w.LoadCard(k);
                                                  },
                                              .load =
                                                  [id](TExpenseEditForm& w) {
                                                      if (id != 0)
                                                          w.OKBtn->setFocus();
                                                      else
                                                          w.ExpenseName->setFocus();
                                                  }});
}

void TExpenseEditForm::LoadCard(const ExpenseKind& k)
{
    ID = k.ID;
    Sort = k.Sort;
    SetMode(k.ID != 0 ? 1 : 0);
    ExpenseName->setText(k.Name);
    FullExpenseName->setText(k.FullName);
    ExpenseMode->setCurrentIndex(k.Mode);
    NDS->setCurrentIndex(k.Tax);
    // Only the kinds of orders have a mode and a tax choice.
    const bool order = k.Sort == ExpenseSort::Order;
    // The labels are separate widgets, so they are hidden together with their lists; otherwise the
    // captions would stand alone.
    for (QWidget* w : std::initializer_list<QWidget*>{ExpenseMode, NDS, m_modeLabel, m_taxLabel})
        w->setVisible(order);
}

Refusal TExpenseEditForm::Store()
{
    // Starting from the stored record keeps whatever the card has no field for.
    ExpenseKind k = m_store.Load(ID);
    k.ID = ID;
    k.Sort = Sort;
    k.Name = ExpenseName->text();
    k.FullName = FullExpenseName->text();
    // For the other sorts the lists are hidden, so Mode and Tax stay as loaded.
    if (Sort == ExpenseSort::Order) {
        k.Mode = ExpenseMode->currentIndex();
        k.Tax = NDS->currentIndex();
    }
    // A refusal leaves before ID is touched, so a new kind that was refused still has ID 0.
    if (const Refusal r = m_store.Save(k))
        return r;
    ID = k.ID;
    return {};
}

}  // namespace kv

/*
 * Two cards: one for an expense entry and one for a single cost line of it. Lines and documents
 * refer to the entry by its ID, so a new entry is stored, with its card left open, before either
 * can be added. Changes travel upwards: storing a line makes the entry card reload its lines and
 * apply their total, and the entry card in turn reloads the expense book that opened it. While the
 * lines give a total other than zero, that total replaces the typed sum and the field is locked.
 */
#include "expenses/windows/ExpenEditUnit.h"

#include "expenses/windows/ExpenBookUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

namespace {

// The cost lines' columns at least as wide as their headers' texts.
void fitLineHeaders(QTableWidget* grid)
{
    QHeaderView* h = grid->horizontalHeader();
    // Starts at 1 because column 0 is the hidden ID.
    for (int c = 1; c < grid->columnCount(); ++c) {
        // Columns are only widened: a header text 90 pixels wide needs 106, so a column of 100
        // grows to 106 and one of 120 stays.
        const int needs = h->fontMetrics().horizontalAdvance(grid->horizontalHeaderItem(c)->text()) + 16;
        if (grid->columnWidth(c) < needs)
            grid->setColumnWidth(c, needs);
    }
}

// Keeps the sign, so a discount of 50 is shown as -50,00.
QString priceText(Money m)
{
    return QString::number(m.toDouble(), 'f', 2).replace(u'.', u',');
}

}  // namespace

TExpenEditForm::TExpenEditForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    auto* form = new QFormLayout;
    ExpenDate = new QDateEdit(this);
    ExpenDate->setObjectName(QStringLiteral("ExpenDate"));
    ExpenDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ExpenDate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ExpenSumm = new ui::TMoneyEdit(this);
    ExpenSumm->setObjectName(QStringLiteral("ExpenSumm"));
    Comment = new QLineEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Comment->setMaxLength(255);
    ui::LimitToColumn(Comment, QStringLiteral("РасходКнига"), QStringLiteral("ОписаниеРасхода"));
    form->addRow(QStringLiteral("Дата расхода:"), ExpenDate);
    form->addRow(QStringLiteral("Сумма расхода:"), ExpenSumm);
    form->addRow(QStringLiteral("Описание:"), Comment);
    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование"), QStringLiteral("Цена"), QStringLiteral("Комментарий")});
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    fitLineHeaders(Grid);
    // Taken after fitLineHeaders, so the minimum includes the widened columns.
    Grid->setMinimumWidth(Grid->columnWidth(1) + Grid->columnWidth(2) + Grid->columnWidth(3) + 8);
    auto* lines = new QHBoxLayout;
    lines->addWidget(Grid, 1);
    auto* lineButtons = new QVBoxLayout;
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    NewBtn = button(QStringLiteral("Добавить"), "NewBtn");
    EditBtn = button(QStringLiteral("Редактировать"), "EditBtn");
    DeleteBtn = button(QStringLiteral("Удалить"), "DeleteBtn");
    for (QPushButton* b : {NewBtn, EditBtn, DeleteBtn})
        lineButtons->addWidget(b);
    lineButtons->addStretch(1);
    lines->addLayout(lineButtons);
    DocumentBtn = button(QStringLiteral("Документы"), "DocumentBtn");
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addWidget(new QLabel(QStringLiteral("Детализация затрат:"), this));
    col->addLayout(lines, 1);
    // The documents button goes to the far left, and the stretch after it pushes the row's other
    // buttons to the right.
    ButtonRow()->insertWidget(0, DocumentBtn);
    ButtonRow()->insertStretch(1, 1);
    col->addLayout(ButtonRow());

    // Enter in the sum stores the entry but keeps the card open; keyPressEvent then stops the same
    // key from reaching the base class.
    connect(ExpenSumm, &QLineEdit::returnPressed, this, ui::Guard([this] { QuietStore(); }));
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewLineClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditLineClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditLineClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteLineClick(); }));
    connect(DocumentBtn, &QPushButton::clicked, this, ui::Guard([this] { DocumentBtnClick(); }));
    DependentWindows = {QStringLiteral("ExpenDetailForm"), QStringLiteral("ExpenDocForm")};
    HelpPage = QStringLiteral("khozraskhody_po_mesyatsam.html");
    ui::SetDesignedSize(this, {500, 350});
}

// An entry with ID 0 opens the card for adding, any other ID for editing. The owner is kept so
// that later stores can refresh its list.
TExpenEditForm* TExpenEditForm::Open(TChildWindowHost& host, const BookEntry& e, const QString& actionName,
                                     TExpenBookForm* owner)
{
    // Copied out of e because the load step runs after LoadData, when e may no longer be valid.
    const bool stored = e.ID != 0;
    return OpenChildWindow<TExpenEditForm>(
        host, {.name = QStringLiteral("ExpenEditForm")},
        {.prepare =
             [&](TExpenEditForm& w) {
                 w.setWindowTitle((stored ? QStringLiteral("Редактирование расхода — ") : QStringLiteral("Добавление расхода — ")) +
                                  actionName);
                 w.M_ID = e.MonthID;
                 w.ActionName = actionName;
                 w.OwnerForm = owner;
                 w.ID = e.ID;
                 w.SetMode(stored ? 1 : 0);
                 if (!stored)
                     w.OKBtn->setText(QStringLiteral("Добавить"));
                 // The reads of e have to stay ahead of LoadData. EditBtnClick passes an element
                 // of the book's own list by reference, and LoadData can make the book replace
                 // that list.
                 w.ExpenDate->setDate(e.Date);
                 w.ExpenSumm->setValue(e.Sum);
                 w.Comment->setText(e.Description);
                 if (stored)
                     w.LoadData();
             },
         .load = [stored](TExpenEditForm& w) {
             if (stored)
                 w.OKBtn->setFocus();
             else
                 w.ExpenSumm->setFocus();
         }});
}

// Refills the grid from the store and then settles who owns the sum. Lines of 300 and -50 give
// 250: the field shows 250 and is locked. With no lines, or with lines such as 100 and -100 that
// cancel out, the total is zero, and the field keeps its value and can be edited. It needs the ID
// of a stored entry, so Open calls it only for those.
void TExpenEditForm::LoadData()
{
    OfficeExpenseStore store(ctx());
    m_lines = store.Lines(ID);
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_lines.size()));
    QFont bold = Grid->font();
    bold.setBold(true);
    for (int i = 0; i < m_lines.size(); ++i) {
        const CostLine& l = m_lines[i];
        Grid->setItem(i, 0, new QTableWidgetItem(QString::number(l.ID)));
        Grid->setItem(i, 1, new QTableWidgetItem(l.Name));
        auto* price = new QTableWidgetItem(priceText(l.Price));
        price->setFont(bold);
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(i, 2, price);
        Grid->setItem(i, 3, new QTableWidgetItem(l.Comment));
    }
    // An empty grid keeps the widths it has. Otherwise the columns follow their contents, except
    // the price, which gets a fixed width; the call after this block widens whatever is still too
    // narrow for its header.
    if (!m_lines.isEmpty()) {
        Grid->resizeColumnsToContents();
        Grid->setColumnWidth(2, 120);
    }
    fitLineHeaders(Grid);
    // Lines summing to other than zero make the entry's sum.
    const Money total = store.ApplyLines(ID);
    if (total != Money()) {
        // The total comes from the lines, so a sum typed here would not hold.
        ExpenSumm->setEnabled(false);
        ExpenSumm->setValue(total);
        if (OwnerForm)
            OwnerForm->LoadData();
    } else {
        ExpenSumm->setEnabled(true);
    }
}

// Writes the fields as one entry and takes back what SaveEntry changed in it: the key and possibly
// the sum. A refusal returns before the form is touched, so a new entry stays new and the typed
// values remain. The closing flag only tells SaveEntry whether the card is about to close.
Refusal TExpenEditForm::store(bool closing)
{
    BookEntry e;
    // ID 0 asks for a new row; in edit mode the existing one is updated.
    e.ID = Mode() == 1 ? ID : 0;
    e.MonthID = M_ID;
    e.Date = ExpenDate->date();
    e.Sum = ExpenSumm->value();
    e.Description = Comment->text();
    if (const Refusal r = OfficeExpenseStore(ctx()).SaveEntry(e, closing, ActionName))
        return r;
    ID = e.ID;
    // The sum of the lines as stored now.
    if (e.Sum != ExpenSumm->value())
        ExpenSumm->setValue(e.Sum);
    // From here on the card edits the stored entry. Without the switch a second store would send
    // ID 0 again and add the same expense twice.
    if (Mode() == 0) {
        SetMode(1);
        setWindowTitle(QStringLiteral("Редактирование расхода — ") + ActionName);
    }
    if (OwnerForm)
        OwnerForm->LoadData();
    return {};
}

// The store that goes with closing the card; QuietStore is the one that leaves it open.
Refusal TExpenEditForm::Store()
{
    return store(true);
}

// Returns true when the entry was stored. Callers that need its ID must stop on false.
bool TExpenEditForm::QuietStore()
{
    return !Refused(catalogue::StoreText([this] { return store(false); }));
}

// Opens an empty line card for this entry. A new entry is stored first, since the line needs its
// ID.
void TExpenEditForm::NewLineClick()
{
    ctx().CheckConnection();
    // Mode turns to 1 only at the end of a successful store, so the second check makes sure that
    // ID now names a stored entry. An entry that is already stored is not saved again here.
    if (Mode() == 0 && (!QuietStore() || Mode() == 0))
        return;
    NewBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{NewBtn};
    CostLine l;
    // Only the entry is set; the line is new and gets its key when its card stores it.
    l.EntryID = ID;
    TExpenDetailForm::Open(*host(), l, this);
}

// The line card copies the fields it shows, and its changes return here through LoadData once it
// has stored them.
void TExpenEditForm::EditLineClick()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    ctx().CheckConnection();
    TExpenDetailForm::Open(*host(), m_lines[row], this);
}

void TExpenEditForm::DeleteLineClick()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить детализацию затрат</b>?")))
        return;
    if (Refused(OfficeExpenseStore(ctx()).DeleteLine(m_lines[row], ActionName)))
        return;
    // Also recalculates the sum: with lines of 200 and 100, deleting the second leaves 200.
    // Deleting the only line brings the total to zero and unlocks the field.
    LoadData();
}

void TExpenEditForm::DocumentBtnClick()
{
    ctx().CheckConnection();
    // Documents are attached by the entry's ID, so a new entry is stored first and a refusal ends
    // the method.
    if (Mode() == 0 && (!QuietStore() || Mode() == 0))
        return;
    DocumentBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{DocumentBtn};
    TContragentDocForm::Open(*host(), 6, ID, ActionName, QStringLiteral("ExpenDocForm"));
}

namespace {

// Enter in a money field that stores on its own (returnPressed): the field
// passes the key on, and the card must not store (and close) once more.
bool storedByField(QKeyEvent* e, QWidget* focus, QWidget* field)
{
    // Key_Return is the main Enter key and Key_Enter the one on the keypad.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focus == field;
}

}  // namespace

void TExpenEditForm::keyPressEvent(QKeyEvent* e)
{
    // returnPressed has already run QuietStore for this key. Enter in the other fields still goes
    // to the base class.
    if (storedByField(e, focusWidget(), ExpenSumm))
        return;
    TCatalogueCardForm::keyPressEvent(e);
}

TExpenDetailForm::TExpenDetailForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    auto* form = new QFormLayout;
    Title = new QLineEdit(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setMaxLength(255);
    ui::LimitToColumn(Title, QStringLiteral("Затраты"), QStringLiteral("Название"));
    PaySumm = new ui::TMoneyEdit(this);
    PaySumm->setObjectName(QStringLiteral("PaySumm"));
    // A discount or a return is a line with a negative price.
    PaySumm->setNegativeAllowed(true);
    Comment = new QLineEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Comment->setMaxLength(255);
    ui::LimitToColumn(Comment, QStringLiteral("Затраты"), QStringLiteral("Описание"));
    form->addRow(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), Title);
    form->addRow(QStringLiteral("Цена:"), PaySumm);
    form->addRow(QStringLiteral("Комментарий:"), Comment);
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    // Unlike the sum on the entry card, Enter here acts as the OK button.
    connect(PaySumm, &QLineEdit::returnPressed, this, ui::Guard([this] { OKBtnClick(); }));
    HelpPage = QStringLiteral("khozraskhody_po_mesyatsam.html");
    ui::SetDesignedSize(this, {420, 170});
}

// ID 0 means a new line, but EntryID must already name a stored entry. Without an owner the action
// name stays empty and no list is refreshed after a store.
TExpenDetailForm* TExpenDetailForm::Open(TChildWindowHost& host, const CostLine& l, TExpenEditForm* owner)
{
    const bool stored = l.ID != 0;
    return OpenChildWindow<TExpenDetailForm>(
        host, {.name = QStringLiteral("ExpenDetailForm")},
        {.prepare =
             [&](TExpenDetailForm& w) {
                 const QString action = owner ? owner->ActionName : QString();
                 w.setWindowTitle(QStringLiteral("Детализация затрат — ") + action);
                 w.Expen_ID = l.EntryID;
                 w.ExpenName = action;
                 w.OwnerForm = owner;
                 w.ID = l.ID;
                 w.SetMode(stored ? 1 : 0);
                 w.Title->setText(l.Name);
                 w.PaySumm->setValue(l.Price);
                 w.Comment->setText(l.Comment);
             },
         .load = [stored](TExpenDetailForm& w) {
             if (stored)
                 w.OKBtn->setFocus();
             else
                 w.Title->setFocus();
         }});
}

// Saves the line and then has the entry card reload, which recalculates the entry's sum and, for a
// total other than zero, refreshes the book as well. A refusal returns before that, with the typed
// values still in the fields.
Refusal TExpenDetailForm::Store()
{
    CostLine l;
    l.ID = ID;
    l.EntryID = Expen_ID;
    l.Name = Title->text();
    l.Price = PaySumm->value();
    l.Comment = Comment->text();
    if (const Refusal r = OfficeExpenseStore(ctx()).SaveLine(l, ExpenName))
        return r;
    // Keeps the key given to a new line, so another store from this card updates that line instead
    // of adding one.
    ID = l.ID;
    if (OwnerForm)
        OwnerForm->LoadData();
    return {};
}

void TExpenDetailForm::keyPressEvent(QKeyEvent* e)
{
    // OKBtnClick has already run through returnPressed, so the key must not trigger it again.
    if (storedByField(e, focusWidget(), PaySumm))
        return;
    TCatalogueCardForm::keyPressEvent(e);
}

}  // namespace kv

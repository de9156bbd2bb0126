/*
 * Fills a grid with the entries of one month record and lets the user search, export and change
 * them. Row i of the grid stands for element i of m_entries, and the handlers rely on that match.
 * Adding and editing are handed to TExpenEditForm, which gets this window as its owner and calls
 * LoadData back after a store; deleting goes to OfficeExpenseStore directly. Keys and double
 * clicks lead to the same handlers as the buttons, so the handlers that change data check for
 * themselves whether their button is visible.
 */
#include "expenses/windows/ExpenBookUnit.h"
#include "ui/TextLimits.h"

#include "expenses/ExpenseReports.h"
#include "expenses/windows/ExpenEditUnit.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/DocumentOutput.h"
#include "shell/Rights.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Gives two decimals and a comma, so 1234.5 becomes 1234,50. The grid and FindFrom share it, so a
// search compares with the text the user sees.
QString sumText(Money m)
{
    return QString::number(m.toDouble(), 'f', 2).replace(u'.', u',');
}

}  // namespace

TExpenBookForm::TExpenBookForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Книга расходов:"), this));
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Найти"), this));
    GridSearch = new QLineEdit(this);
    GridSearch->setObjectName(QStringLiteral("GridSearch"));
    ui::LimitToFormat(GridSearch, 60);
    top->addWidget(GridSearch);
    col->addLayout(top);
    auto* body = new QHBoxLayout;
    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Дата расхода"), QStringLiteral("Сумма расхода"), QStringLiteral("Описание")});
    // The hidden column carries the entry's ID, but the handlers look entries up in m_entries by
    // row number. Sorting the grid on its own would therefore make them act on the wrong entry.
    Grid->setColumnHidden(0, true);
    Grid->setColumnWidth(1, 160);
    Grid->setColumnWidth(2, 160);
    Grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    NewBtn = button(QStringLiteral("Добавить"), "NewBtn");
    QFont bold = NewBtn->font();
    bold.setBold(true);
    NewBtn->setFont(bold);
    EditBtn = button(QStringLiteral("Редактировать"), "EditBtn");
    ExportBtn = button(QStringLiteral("Экспорт в Excel"), "ExportBtn");
    DeleteBtn = button(QStringLiteral("Удалить"), "DeleteBtn");
    buttons->addStretch(1);
    CloseBtn = button(QStringLiteral("Закрыть"), "CloseBtn");
    body->addLayout(buttons);
    col->addLayout(body, 1);

    const Rights& r = ctx.rights();
    // A hidden button also blocks the other ways to its action: F2, Delete and a double click end
    // in handlers that return when the button is not visible.
    NewBtn->setVisible(r.ACCESS_OPERATION_EXPEN_NEW);
    EditBtn->setVisible(r.ACCESS_OPERATION_EXPEN_EDIT);
    DeleteBtn->setVisible(r.ACCESS_OPERATION_EXPEN_DEL);
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(GridSearch, &QLineEdit::textChanged, this, [this] { search(false); });
    // Enter ends editing too but leaves the focus in the field, so the text stays for F3. Once the
    // focus has gone the text is cleared; the search this triggers has nothing to look for and
    // leaves the selection alone.
    connect(GridSearch, &QLineEdit::editingFinished, this, [this] {
        if (!GridSearch->hasFocus())
            GridSearch->clear();
    });
    DependentWindows = {QStringLiteral("ExpenEditForm")};
    ui::SetDesignedSize(this, {640, 400});
    ui::KeepFrameAround(this);
}

TExpenBookForm* TExpenBookForm::Open(TChildWindowHost& host, int monthId, const QString& caption, const QString& actionName,
                                     const QString& firm)
{
    return OpenChildWindow<TExpenBookForm>(host, {.name = QStringLiteral("ExpenBookForm")},
                                           {.prepare =
                                                [&](TExpenBookForm& w) {
                                                    // The title is used again later: ExportBtnClick
                                                    // passes it to the workbook and writes it to the
                                                    // log.
                                                    w.setWindowTitle(caption);
                                                    w.M_ID = monthId;
                                                    w.ActionName = actionName;
                                                    w.Firm = firm;
                                                    // Must follow M_ID, which decides whose entries are
                                                    // read.
                                                    w.LoadData();
                                                },
                                            .load = [](TExpenBookForm& w) { w.Grid->setFocus(); }});
}

// Reads the entries again and keeps the selection on the same entry rather than the same row. With
// IDs 4, 7, 9 and 7 selected, a reload that returns 7, 9 selects row 0. If the selected entry is
// gone, the first row is selected; an empty list selects nothing.
void TExpenBookForm::LoadData()
{
    // Taken before m_entries is replaced, because the current row is an index into the old list.
    const int keep = Grid->currentRow() >= 0 && Grid->currentRow() < m_entries.size() ? m_entries[Grid->currentRow()].ID : 0;
    m_entries = OfficeExpenseStore(ctx()).Entries(M_ID);
    // Going through zero rows drops the old items, so nothing of the former list remains in the
    // grid.
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_entries.size()));
    QFont bold = Grid->font();
    bold.setBold(true);
    int select = m_entries.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const BookEntry& e = m_entries[i];
        if (e.ID == keep)
            select = i;
        Grid->setItem(i, 0, new QTableWidgetItem(QString::number(e.ID)));
        Grid->setItem(i, 1, new QTableWidgetItem(e.Date.toString(QStringLiteral("dd.MM.yyyy"))));
        auto* sum = new QTableWidgetItem(sumText(e.Sum));
        sum->setFont(bold);
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(i, 2, sum);
        Grid->setItem(i, 3, new QTableWidgetItem(e.Description));
    }
    if (select >= 0)
        Grid->selectRow(select);
}

// Nothing is stored here: the card opens with the month and today's date filled in, and the entry
// is written only when the card stores it.
void TExpenBookForm::NewBtnClick()
{
    if (!NewBtn->isVisibleTo(this))
        return;
    // The button is off while the card is being opened. The local struct turns it on again however
    // the method is left, also by an exception.
    NewBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{NewBtn};
    BookEntry e;
    e.MonthID = M_ID;
    e.Date = ctx().clock().now().date();
    TExpenEditForm::Open(*host(), e, ActionName, this);
}

void TExpenBookForm::EditBtnClick()
{
    const int row = Grid->currentRow();
    // The enabled check matters because F2 and a double click do not go through the button: it
    // stops a second call while the first is still opening the card.
    if (row < 0 || row >= m_entries.size() || !EditBtn->isVisibleTo(this) || !EditBtn->isEnabled())
        return;
    ctx().CheckConnection();
    EditBtn->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{EditBtn};
    TExpenEditForm::Open(*host(), m_entries[row], ActionName, this);
}

// After a deletion LoadData no longer finds the selected ID, so the selection moves to the first
// row. A refusal is shown and leaves the list as it was.
void TExpenBookForm::DeleteBtnClick()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_entries.size() || !DeleteBtn->isVisibleTo(this))
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить расход</b>?")))
        return;
    if (const Refusal r = OfficeExpenseStore(ctx()).DeleteEntry(m_entries[row], ActionName)) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadData();
}

// Exports the entries as last loaded, without reading them again. The log line is written only
// when the document was produced and shown: an OfficeError returns early, and any other exception
// leaves the method before it.
void TExpenBookForm::ExportBtnClick()
{
    if (m_entries.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет данных</b> для формирования отчета."));
        return;
    }
    ctx().CheckConnection();
    try {
        ShowDocument(ctx(), ExpenseBookWorkbook(Firm, windowTitle(), m_entries), QStringLiteral("Хозрасходы"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Отчет по хозрасходам: ") + windowTitle());
}

// Matches parts of the text: "2,5" finds a sum shown as 112,50, while "2.5" can only match a
// description. An empty search text finds nothing. The search does not wrap round to the start.
int TExpenBookForm::FindFrom(int from) const
{
    const QString text = GridSearch->text();
    if (text.isEmpty())
        return -1;
    for (int i = std::max(from, 0); i < m_entries.size(); ++i)
        if (sumText(m_entries[i].Sum).contains(text, Qt::CaseInsensitive) ||
            m_entries[i].Description.contains(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

void TExpenBookForm::search(bool next)
{
    // With no current row, currentRow() is -1, so F3 starts at row 0. When nothing is found the
    // selection stays where it is.
    const int at = FindFrom(next ? Grid->currentRow() + 1 : 0);
    if (at < 0)
        return;
    Grid->selectRow(at);
    // Column 1 is the first visible one; the view does not scroll to an item in a hidden column.
    Grid->scrollToItem(Grid->item(at, 1), QAbstractItemView::PositionAtCenter);
}

// Keys come here only when the focused widget has not used them, so Delete typed in the search
// field edits its text and does not remove an entry.
void TExpenBookForm::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape: CloseWindow(); return;
    case Qt::Key_F1: OpenHelpPage(ctx(), QStringLiteral("khozraskhody_po_mesyatsam.html")); return;
    // Keys do not pass through the guarded button connections, so the call is wrapped here.
    case Qt::Key_F2: ui::RunGuarded([this] { EditBtnClick(); }); return;
    case Qt::Key_F3: search(true); return;
    case Qt::Key_Delete: ui::RunGuarded([this] { DeleteBtnClick(); }); return;
    case Qt::Key_Backspace:
        if (ctrl && GridSearch->hasFocus()) {
            GridSearch->clear();
            return;
        }
        break;
    case Qt::Key_Home:
        if (!Grid->hasFocus() && !m_entries.isEmpty()) {
            Grid->selectRow(0);
            Grid->scrollToTop();
            return;
        }
        break;
    default: break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

/*
 * Builds the journal window, fills its table from the expense store and routes the menu, buttons
 * and keys to the card, the filter window, deletion and the spreadsheet export. LoadData is the
 * centre: it reads the expenses for the chosen firm and FilterData into m_rows and rebuilds the
 * table from them, so table row i is element i of m_rows and CurrentID can turn the selection into
 * an expense ID. The constructor reads no expenses; Open lifts m_loading and then runs the first
 * LoadData. Rights hide actions in the constructor and are checked again in the handlers that
 * create, edit and delete.
 */
#include "expenses/windows/TransportExpensesUnit.h"

#include "expenses/ExpenseReports.h"
#include "expenses/windows/TransExpenFilterUnit.h"
#include "expenses/windows/TransExpenseEditUnit.h"
#include "journal/JournalCells.h"
#include "journal/windows/JournalLook.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kAll = QStringLiteral("(Все)");

QString day(const QDate& d)
{
    // An expense without a valid date gets an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Each column at least as wide as its header's text.
void keepHeadersWhole(QTableWidget* grid)
{
    QHeaderView* h = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* title = grid->horizontalHeaderItem(c);
        // The hidden ID column is passed over, as is a column for which no header item was set.
        if (!title || grid->isColumnHidden(c))
            continue;
        // 16 pixels are added to the width of the text: a title 60 pixels wide needs 76, so a
        // column of 50 is widened to 76 and one of 90 is left as it is.
        const int needs = h->fontMetrics().horizontalAdvance(title->text()) + 16;
        if (grid->columnWidth(c) < needs)
            grid->setColumnWidth(c, needs);
    }
}

QString hintHtml(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Escaping comes before the line breaks are put in; the other way round the <br> tags would
    // themselves be escaped and show as text.
    QString t = text.toHtmlEscaped();
    // The pair \r\n is replaced before the single \n, so "a\r\nb" becomes "a<br>b" with no stray
    // \r left in it.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<FONT size=\"10\" face=\"Arial\">") + t + QStringLiteral("</FONT>");
}

}  // namespace

TTransportExpensesForm::TTransportExpensesForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Транспортные расходы"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), this));
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    // The firm cannot be chosen until Open enables the box; before that LoadData returns at once
    // and a choice would list nothing.
    CLT_Firm->setEnabled(false);
    // The item data is what FirmID returns, so "(Все)" carries 0 and the firms below carry their
    // IDs.
    CLT_Firm->addItem(kAll, 0);
    const ReferenceCaches& caches = ctx.caches();
    // FirmListID runs parallel to FirmList: the same index gives a firm's name and its ID.
    for (int i = 0; i < caches.Firms.FirmList.size(); ++i)
        CLT_Firm->addItem(caches.Firms.FirmList[i], caches.Firms.FirmListID.value(i).toInt());
    // The current firm is looked up by its name. If the list lacks it, the box stays on "(Все)".
    // Setting the index from code does not emit activated, so nothing is loaded here.
    if (caches.Firms.CurrentFirmID != 0) {
        const int at = CLT_Firm->findText(caches.Firms.CurrentFirm);
        if (at >= 0)
            CLT_Firm->setCurrentIndex(at);
    }
    top->addWidget(CLT_Firm, 1);
    top->addStretch(1);
    col->addLayout(top);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("Журнал транспортных расходов:"), this));
    titleRow->addStretch(1);
    OperationsBtn = new ui::TLinkLabel(QStringLiteral("Операции"), this);
    OperationsBtn->setObjectName(QStringLiteral("OperationsBtn"));
    titleRow->addWidget(OperationsBtn);
    col->addLayout(titleRow);

    Actions = new QTableWidget(0, ColumnCount, this);
    Actions->setObjectName(QStringLiteral("Actions"));
    // The titles follow the order of the Column enum, with an empty one for the hidden ID. A new
    // column needs its place in both.
    Actions->setHorizontalHeaderLabels({QString(), QStringLiteral(" Дата"), QStringLiteral(" Поставщик"), QStringLiteral(" Тип"),
                                        QStringLiteral(" Наименование"), QStringLiteral(" Стоимость"), QStringLiteral(" Расчет"),
                                        QStringLiteral(" Срок Опл"), QStringLiteral(" Оплачено"), QStringLiteral(" Место"),
                                        QStringLiteral(" Ответственное лицо")});
    Actions->setColumnHidden(ColID, true);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::SingleSelection);
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->verticalHeader()->hide();
    // The place column is the one drawn as HTML, which is why LoadData escapes the vehicle's texts
    // there and leaves the other cells plain.
    Actions->setItemDelegateForColumn(ColPlace, new ui::THtmlDelegate(Actions));
    Actions->setContextMenuPolicy(Qt::CustomContextMenu);
    col->addWidget(Actions, 1);

    auto* buttons = new QHBoxLayout;
    NewBtn = new QPushButton(QStringLiteral("Создать"), this);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(NewBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);

    OperationsMenu = new QMenu(this);
    OperationsMenu->setObjectName(QStringLiteral("OperationsMenu"));
    // Adds one action to the menu and runs its handler through ui::Guard, as the buttons do. The
    // action is returned so that its member can be kept for the rights below.
    auto item = [this](const QString& caption, const char* name, std::function<void()> run) {
        QAction* a = OperationsMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, ui::Guard(run));
        return a;
    };
    NewTransExpenseBtn = item(QStringLiteral("Создать"), "NewTransExpenseBtn", [this] { NewBtnClick(); });
    EditTransExpenseBtn = item(QStringLiteral("Редактировать"), "EditTransExpenseBtn", [this] { EditTransExpense(1); });
    CopyTransExpenseBtn = item(QStringLiteral("Дублировать"), "CopyTransExpenseBtn", [this] { EditTransExpense(0); });
    OperationsMenu->addSeparator();
    RefreshTransExpensesListBtn = item(QStringLiteral("Обновить журнал"), "RefreshTransExpensesListBtn", [this] { LoadData(); });
    TransExpensesListReportBtn = item(QStringLiteral("Экспорт в Excel"), "TransExpensesListReportBtn", [this] { ExportBtnClick(); });
    OperationsMenu->addSeparator();
    FilterTransExpensesBtn = item(QStringLiteral("Фильтр"), "FilterTransExpensesBtn", [this] { FilterTransExpenses(); });
    DeleteFilterTransExpensesBtn = item(QStringLiteral("Отменить фильтр"), "DeleteFilterTransExpensesBtn", [this] { DeleteFilter(); });
    OperationsMenu->addSeparator();
    DeleteTransExpenseBtn = item(QStringLiteral("Удалить"), "DeleteTransExpenseBtn", [this] { DeleteTransExpense(); });

    // Copying is shown under the edit right, because both modes of EditTransExpense check that
    // one.
    const Rights& r = ctx.rights();
    NewTransExpenseBtn->setVisible(r.ACCESS_OPERATION_TRANSEXPEN_NEW);
    NewBtn->setVisible(r.ACCESS_OPERATION_TRANSEXPEN_NEW);
    EditTransExpenseBtn->setVisible(r.ACCESS_OPERATION_TRANSEXPEN_EDIT);
    CopyTransExpenseBtn->setVisible(r.ACCESS_OPERATION_TRANSEXPEN_EDIT);
    DeleteTransExpenseBtn->setVisible(r.ACCESS_OPERATION_TRANSEXPEN_DEL);

    connect(OperationsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { showMenu(QCursor::pos()); }));
    // A table reports the context menu position in the coordinates of its viewport, not of the
    // whole widget with its header, so it is the viewport that maps it to the screen.
    connect(Actions, &QWidget::customContextMenuRequested, this,
            ui::Guard([this](const QPoint& p) { showMenu(Actions->viewport()->mapToGlobal(p)); }));
    // A double click does not pass through the menu, so hiding the edit action does not stop it;
    // the check inside EditTransExpense does.
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditTransExpense(1); }));
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // activated is emitted for the user's choice and not for changes made from code. Moving the
    // focus off the box keeps arrow keys pressed afterwards from switching the firm again.
    connect(CLT_Firm, &QComboBox::activated, this, [this] {
        CloseBtn->setFocus();
        ui::RunGuarded([this] { LoadData(); });
    });
    DependentWindows = {QStringLiteral("TransExpenseEditForm"), QStringLiteral("TransExpenFilterForm")};
    ui::SetDesignedSize(this, {900, 480});
    ui::KeepFrameAround(this);
}

TTransportExpensesForm* TTransportExpensesForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TTransportExpensesForm>(
        host, {.name = QStringLiteral("TransportExpensesForm"), .single = true, .command = command},
        {.load =
             [](TTransportExpensesForm& w) {
                 // This has to come before LoadData, which does nothing while m_loading is set.
                 w.m_loading = false;
                 w.CLT_Firm->setEnabled(true);
                 w.LoadData();
                 w.Actions->setFocus();
             }});
}

int TTransportExpensesForm::FirmID() const
{
    return CLT_Firm->currentData().toInt();
}

QString TTransportExpensesForm::FirmText() const
{
    return CLT_Firm->currentText();
}

int TTransportExpensesForm::CurrentID() const
{
    const int row = Actions->currentRow();
    // currentRow is -1 when no cell is current. The upper bound keeps the index within m_rows,
    // which can be shorter than the table while rows are being replaced.
    if (row < 0 || row >= m_rows.size())
        return 0;
    return m_rows[row].ID;
}

void TTransportExpensesForm::LoadData()
{
    if (m_loading)
        return;
    ctx().CheckConnection();
    // The selection is remembered by ID, since rows may move or vanish in the new list. It has to
    // be read before m_rows is replaced, because CurrentID looks the row up there.
    const int keep = CurrentID();
    m_rows = TransExpenseStore(ctx()).List(FirmID(), FilterData);
    const PersonalOptions& o = ctx().options().personal;
    const bool hideCurrency = ctx().options().system.EnableOrderHideCurrency;
    const QString unit = hideCurrency ? QString() : ctx().caches().Currency;
    // Going down to zero rows first drops the old items with their colours and hints; the new rows
    // then start empty.
    Actions->setRowCount(0);
    Actions->setRowCount(int(m_rows.size()));
    ApplyJournalListLook(Actions, o);
    QFont bold = Actions->font();
    bold.setBold(true);
    // The first row is the fallback. If the kept expense is now third, select becomes 2; if it is
    // no longer listed, select stays 0; an empty list leaves -1 and nothing is selected.
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const TransExpenseRow& r = m_rows[i];
        if (r.ID == keep)
            select = i;
        // Creates the cell and hands it to the table, which owns it from then on. The item is
        // returned so that the caller can still set its font, colour or alignment.
        auto put = [&](int c, const QString& text, const QString& hint = {}) {
            auto* it = new QTableWidgetItem(text);
            if (!hint.isEmpty())
                it->setToolTip(hintHtml(hint));
            Actions->setItem(i, c, it);
            return it;
        };
        put(ColID, QString::number(r.ID));
        put(ColDate, day(r.Date))->setFont(bold);
        put(ColSupplier, r.Supplier, r.Contact);
        put(ColKind, r.Kind);
        put(ColTitle, r.Title, r.Comment);
        QTableWidgetItem* cost = put(ColCost, FormatJournalNumber(r.Cost.toDouble(), o.ThousandSeparate, o.HideZeros));
        cost->setFont(bold);
        cost->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The colour of the cost tells the state of payment: red for unpaid, green for partly
        // paid, the default otherwise. A partly paid cost also gets a hint: with a cost of 1000
        // and 400 paid it shows 400 as paid and 600 as the debt.
        switch (r.payment()) {
        case TransExpenseRow::Payment::Unpaid: cost->setForeground(QColor(255, 0, 0)); break;
        case TransExpenseRow::Payment::Partly:
            cost->setForeground(QColor(0, 179, 0));
            cost->setToolTip(QStringLiteral("<FONT size=\"10\" face=\"Arial\"><b>Оплачено</b>:<br>= ") + MoneyToStr(r.Paid) + unit +
                             QStringLiteral("<br><br><b>Долг</b>:<br>= ") + MoneyToStr(r.Cost - r.Paid) + unit +
                             QStringLiteral("</FONT>"));
            break;
        case TransExpenseRow::Payment::Normal: break;
        }
        put(ColPayType, PayTypeName(ctx().caches().PAY_TYPE, r.PayType));
        // The deadline and the payment date appear only when their flags are set; a date held
        // without its flag stays out of the list.
        put(ColDeadline, r.HasDeadline ? day(r.Deadline) : QString());
        put(ColPaid, r.PaidMark ? day(r.PaidDate) : QString());
        // An expense for the storage shows a fixed text, any other its vehicle as a bold make and
        // the number in brackets. Both texts are escaped because this column is rendered as HTML,
        // where a "<" typed by a user would be taken for a tag.
        put(ColPlace, r.storage() ? QStringLiteral("(Склад)")
                                  : QStringLiteral("<b>") + r.Make.toHtmlEscaped() + QStringLiteral("</b> [") +
                                        r.Number.toHtmlEscaped() + u']');
        put(ColPerson, r.Person);
    }
    // Sizing to the contents sets every width anew, so the widening for the headers has to follow
    // it.
    Actions->resizeColumnsToContents();
    keepHeadersWhole(Actions);
    // Selecting the row also makes it the current one, which is what CurrentID reads.
    if (select >= 0)
        Actions->selectRow(select);
}

QString TTransportExpensesForm::CellHint(int row, int column)
{
    QTableWidgetItem* it = Actions->item(row, column);
    // A cell that has no item gives an empty hint.
    return it ? it->toolTip() : QString();
}

void TTransportExpensesForm::NewBtnClick()
{
    if (!ctx().rights().ACCESS_OPERATION_TRANSEXPEN_NEW)
        return;
    // Only the firm and the date are preset. With "(Все)" chosen the card receives firm 0. The
    // date is taken from the context's clock.
    TransExpense e;
    e.FirmID = FirmID();
    e.Date = ctx().clock().now().date();
    TTransExpenseEditForm::Open(*host(), e, false, this);
}

void TTransportExpensesForm::EditTransExpense(int mode)
{
    if (!ctx().rights().ACCESS_OPERATION_TRANSEXPEN_EDIT)
        return;
    const int id = CurrentID();
    if (id == 0)
        return;
    ctx().CheckConnection();
    // The expense is read again by its ID, since m_rows holds only what the list had when it was
    // loaded. If it has been deleted meanwhile, Load returns nothing and no card opens.
    std::optional<TransExpense> e = TransExpenseStore(ctx()).Load(id);
    if (!e)
        return;
    // Both modes pass the same values; only the flag differs. Mode 1 edits the stored expense, any
    // other value opens them as a new one.
    TTransExpenseEditForm::Open(*host(), *e, mode == 1, this);
}

void TTransportExpensesForm::DeleteTransExpense()
{
    if (!ctx().rights().ACCESS_OPERATION_TRANSEXPEN_DEL)
        return;
    const int id = CurrentID();
    if (id == 0)
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить транспортный расход?</b>")))
        return;
    const QString title = Actions->item(Actions->currentRow(), ColTitle)->text();
    // A refusal counts as true: its message is shown and the list stays as it was. After a
    // deletion LoadData no longer finds the kept ID and selects the first row.
    if (const Refusal r = TransExpenseStore(ctx()).Delete(id, title)) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadData();
}

void TTransportExpensesForm::FilterTransExpenses()
{
    ctx().CheckConnection();
    TTransExpenFilterForm::Open(*host(), this);
}

void TTransportExpensesForm::DeleteFilter()
{
    // Without a filter the store applies its default condition. The chosen firm is not touched.
    FilterData.reset();
    LoadData();
}

void TTransportExpensesForm::ExportBtnClick()
{
    ctx().CheckConnection();
    if (m_rows.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет данных</b> для формирования отчета."));
        return;
    }
    // The listed expenses as they are stored now: another workstation may
    // have paid, changed or deleted some since the list was read.
    QList<int> ids;
    for (const TransExpenseRow& r : m_rows)
        ids << r.ID;
    const office::Workbook book = TransExpensesListWorkbook(ctx(), TransExpenseStore(ctx()).Rows(ids), FirmText());
    // Only an office error is turned into a message here; other exceptions leave the method. The
    // log entry below is written only when the document was shown.
    try {
        ShowDocument(ctx(), book, QStringLiteral("Транспортные расходы"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Выгрузка транспортных расходов"));
}

void TTransportExpensesForm::showMenu(const QPoint& at)
{
    OperationsMenu->popup(at);
}

void TTransportExpensesForm::keyPressEvent(QKeyEvent* e)
{
    // Escape and F1 end here; other keys go on to the base form, which keeps its own handling of
    // them.
    switch (e->key()) {
    case Qt::Key_Escape: CloseWindow(); return;
    case Qt::Key_F1: OpenHelpPage(ctx(), QStringLiteral("transportnye_raskhody.html")); return;
    default: TChildForm::keyPressEvent(e);
    }
}

}  // namespace kv

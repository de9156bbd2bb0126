/*
 * Shows the two selection windows of the statement import: a list of payer names to pick one from,
 * and a list of a counterparty's unpaid invoices to pick several from. Each works for one
 * statement row: Temp, or CLT_ID with Firm_ID, must be set before LoadData or LoadLog fills the
 * grid, and the choice goes back to OwnerForm with CurRow and RowsStamp, so that the owner can
 * refuse a pick that has become stale. The invoice window also edits, deletes and pays invoices,
 * working from the grid itself: ids, sums and numbers are read back out of the cell texts, so the
 * column order and the text formats are part of the logic.
 */
#include "bank/windows/StatementPickersUnit.h"

#include "bank/StatementImport.h"
#include "bank/windows/ImportBankUnit.h"
#include "finance/PDJournal.h"
#include "finance/PaymentBooking.h"
#include "finance/windows/PDEditUnit.h"
#include "finance/windows/PDRequisitesUnit.h"
#include "finance/windows/WorkerPDEditUnit.h"
#include "finance/windows/SetOrigUnit.h"
#include "finance/windows/FinanceCard.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "ui/WindowSize.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kSearchHint = QStringLiteral(" Найти");

// The flags leave out editing, and vertical centring is added here, so callers give the horizontal
// alignment only. The grid that receives the item through setItem owns it.
QTableWidgetItem* listCell(const QString& text, Qt::Alignment align, bool bold = false)
{
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(align | Qt::AlignVCenter);
    if (bold) {
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
    }
    return it;
}

// A column of the designed width, never narrower than its caption.
void fitListColumn(QTableWidget* grid, int column, int width)
{
    // A column without a header item counts as having an empty caption and so keeps the designed
    // width.
    const QString caption = grid->horizontalHeaderItem(column) ? grid->horizontalHeaderItem(column)->text() : QString();
    // Measured in bold, since a header may draw the captions of selected cells in bold. With a
    // width of 100, a caption 120 pixels wide gives 136, while one of 60 gives 76 and the column
    // stays at 100.
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->setColumnWidth(column, qMax(width, QFontMetrics(bold).horizontalAdvance(caption) + 16));
}

QString money2(Money m)
{
    return QString::number(m.toDouble(), 'f', 2);
}

// Returns true when the key was used up, and the caller must then stop handling it. The cast is
// unchecked, so w has to be a TChildForm.
bool commonKey(QWidget* w, QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(static_cast<TChildForm*>(w)->ctx(), QStringLiteral("zagruzka_bankovskoj_vypiski.html"));
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        static_cast<TChildForm*>(w)->CloseWindow();
        return true;
    }
    return false;
}

}  // namespace

// ---- The name picker ------------------------------------------------------------------------

TUniSearchForm::TUniSearchForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Выбор плательщика"));
    setObjectName(QStringLiteral("TUniSearchForm"));
    PageLabel = new QLabel(QStringLiteral("Плательщик >"), this);
    QFont bold = PageLabel->font();
    bold.setBold(true);
    PageLabel->setFont(bold);
    GridLabel = new QLabel(QStringLiteral("Выберите плательщика:"), this);
    SearchField = new QLineEdit(this);
    SearchField->setObjectName(QStringLiteral("SearchField"));
    ui::LimitToFormat(SearchField, 60);
    SearchField->setPlaceholderText(kSearchHint);
    NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    NextSearch->hide();
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(2);
    // The names sit in column 1, which searching and choosing read; the hidden column 0 gets empty
    // texts in LoadData.
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OKBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* top = new QHBoxLayout;
    top->addWidget(PageLabel);
    top->addStretch(1);
    top->addWidget(SearchField);
    top->addWidget(NextSearch);
    // The link comes and goes with the focus of the search field; its reserved room keeps the
    // field from shifting each time.
    ui::KeepRoomWhenHidden(NextSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridLabel);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(420, 480);

    // The focused child gets a key press before the form does, and the field or the grid may
    // consume it. The filters let eventFilter see the keys first.
    SearchField->installEventFilter(this);
    Grid->installEventFilter(this);
    // Each change of the text searches again from the top, so a longer text can also settle on an
    // earlier row; the link and F3 go on from the current row instead.
    connect(SearchField, &QLineEdit::textChanged, this, [this] { Search(false); });
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { Search(true); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Rows follow the order of Temp. The first one becomes current, so that Enter can choose at once;
// the cell named is in column 1 because column 0 is hidden.
void TUniSearchForm::LoadData()
{
    Grid->setRowCount(int(Temp.size()));
    for (int r = 0; r < Temp.size(); ++r) {
        Grid->setItem(r, 0, listCell(QString(), Qt::AlignLeft));
        Grid->setItem(r, 1, listCell(Temp[r], Qt::AlignLeft));
    }
    if (!Temp.isEmpty())
        Grid->setCurrentCell(0, 1);
}

// Looks for the text anywhere in a name, ignoring case, and does not wrap round; without a match
// the current row stays. With the rows "Альфа", "Бета", "Альфа-2", typing "альф" stops at row 0,
// F3 searches from row 1 and stops at row 2, and a further F3 starts at 3 and changes nothing.
void TUniSearchForm::Search(bool next)
{
    const QString text = SearchField->text().trimmed();
    if (text.isEmpty())
        return;
    // Without a current row currentRow() is -1, so continuing the search also starts at row 0.
    const int from = next ? Grid->currentRow() + 1 : 0;
    for (int r = qMax(0, from); r < Grid->rowCount(); ++r)
        if (Grid->item(r, 1)->text().contains(text, Qt::CaseInsensitive)) {
            Grid->setCurrentCell(r, 1);
            Grid->scrollToItem(Grid->item(r, 1), QAbstractItemView::PositionAtCenter);
            return;
        }
}

void TUniSearchForm::OKBtnClick()
{
    const int r = Grid->currentRow();
    if (r < 0 || !Grid->item(r, 1))
        return;
    const QString name = Grid->item(r, 1)->text();
    // An empty name is no choice: nothing is handed back and the window stays open.
    if (name.isEmpty())
        return;
    // CurRow and RowsStamp go back as they were given to the picker, not read afresh from the
    // owner: a fresh stamp would always match and hide that the rows had changed meanwhile.
    if (OwnerForm)
        OwnerForm->SetClient(name, CurRow, RowsStamp);
    CloseWindow();
}

bool TUniSearchForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == SearchField && e->type() == QEvent::FocusIn)
        NextSearch->show();
    else if (watched == SearchField && e->type() == QEvent::FocusOut)
        NextSearch->hide();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F3 works from both the field and the grid. Down and Page Down continue the search only
        // from the field, because in the grid they have to move the selection.
        if (k->key() == Qt::Key_F3 || (watched == SearchField && (k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown))) {
            Search(true);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // An exception must not escape into Qt's event dispatch, so the command runs through
            // RunGuarded here, as the connected slots do through Guard.
            ui::RunGuarded([this] { OKBtnClick(); });
            return true;
        }
        // Returning true ends the event here. Other keys pass on to the watched widget, so typing
        // in the field and moving in the grid work as usual.
        if (commonKey(this, k))
            return true;
    }
    return TChildForm::eventFilter(watched, e);
}

// Serves the keys that the filter does not see, such as those pressed while one of the buttons has
// the focus.
void TUniSearchForm::keyPressEvent(QKeyEvent* e)
{
    if (commonKey(this, e))
        return;
    TChildForm::keyPressEvent(e);
}

// ---- The invoice pickers --------------------------------------------------------------------

TSelectPDForm::TSelectPDForm(AppContext& ctx, bank::Side side) : TChildForm(ctx), m_side(side)
{
    const bool client = side == bank::Side::Client;
    setWindowTitle(QStringLiteral("Выбор счета"));
    setObjectName(client ? QStringLiteral("TSelectPDForm") : QStringLiteral("TSelectWorkerPDForm"));
    GridLabel = new QLabel(client ? QStringLiteral("Выберите счет клиента:") : QStringLiteral("Выберите счет от исполнителя:"), this);
    Actions = new QTableWidget(this);
    Actions->setObjectName(QStringLiteral("Actions"));
    // Columns are addressed by number throughout the class: 0 the hidden invoice id, 1 the date, 2
    // the number, 3 the kind, 4 the counterparty, 5 the sum, 6 the amount paid, 7 the payment
    // date. Moving one means changing LoadLog and the methods that read the cells.
    Actions->setColumnCount(8);
    const QString currency = ctx.caches().Currency.trimmed();
    Actions->setHorizontalHeaderLabels({QString(), QStringLiteral("Дата"), QStringLiteral("№ документа"), QStringLiteral("Документ"),
                                        client ? QStringLiteral("Клиент") : QStringLiteral("Исполнитель"),
                                        QStringLiteral("Сумма, ") + currency, QStringLiteral("Оплачено, ") + currency,
                                        QStringLiteral("Дата оплаты")});
    Actions->setColumnHidden(0, true);
    Actions->verticalHeader()->hide();
    Actions->verticalHeader()->setDefaultSectionSize(22);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One bank payment may cover several invoices, so several rows can be chosen and OKBtnClick
    // hands them over together.
    Actions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 4 is left out because it stretches over whatever width the others leave.
    for (int c : {1, 2, 3, 5, 6, 7})
        fitListColumn(Actions, c, 100);
    Actions->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    InvoicePaymentDate = new QDateEdit(this);
    InvoicePaymentDate->setObjectName(QStringLiteral("InvoicePaymentDate"));
    InvoicePaymentDate->setCalendarPopup(true);
    InvoicePaymentDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    InvoicePaymentDate->setDate(ctx.clock().now().date());
    InvoicePaymentBtn = new QPushButton(QStringLiteral("Провести оплату"), this);
    InvoicePaymentBtn->setObjectName(QStringLiteral("InvoicePaymentBtn"));
    OKBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Recording a payment goes with the edit right of the side the window was opened for, so the
    // date and the button are enabled together.
    const bool edit = client ? ctx.rights().ACCESS_PD_CLT_EDIT : ctx.rights().ACCESS_PD_WRK_EDIT;
    InvoicePaymentDate->setEnabled(edit);
    InvoicePaymentBtn->setEnabled(edit);
    PDMenuBtn = new ui::TLinkLabel(QStringLiteral("Документ"), this);
    PDMenuBtn->setObjectName(QStringLiteral("PDMenuBtn"));
    PDMenu = new QMenu(this);
    PDEditBtn = PDMenu->addAction(QStringLiteral("Редактировать"));
    PDChangeBtn = PDMenu->addAction(QStringLiteral("Изменить данные"));
    PDOrigBtn = PDMenu->addAction(QStringLiteral("Оригиналы документов"));
    PDMenu->addSeparator();
    PDDeleteBtn = PDMenu->addAction(QStringLiteral("Удалить"));
    // Decided once, on building the window; which entries the menu offers is settled at each
    // opening by applyMenuRights.
    PDMenuBtn->setVisible(mayEditOrDelete());
    Actions->setContextMenuPolicy(Qt::CustomContextMenu);
    // Closing the picker closes the cards and marks opened from it.
    DependentWindows = client ? QStringList{QStringLiteral("SelectPDEditForm"), QStringLiteral("SelectPDSetOrigForm")}
                              : QStringList{QStringLiteral("SelectWorkerPDEditForm"), QStringLiteral("SelectWorkerPDSetOrigForm")};

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(InvoicePaymentDate);
    buttons->addWidget(InvoicePaymentBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QHBoxLayout;
    top->addWidget(GridLabel);
    top->addStretch(1);
    top->addWidget(PDMenuBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Actions, 1);
    layout->addLayout(buttons);
    resize(860, 420);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(InvoicePaymentBtn, &QPushButton::clicked, this, ui::Guard([this] { InvoicePaymentBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(PDEditBtn, &QAction::triggered, this, ui::Guard([this] { PDEdit(); }));
    connect(PDChangeBtn, &QAction::triggered, this, ui::Guard([this] { PDChange(); }));
    connect(PDOrigBtn, &QAction::triggered, this, ui::Guard([this] { PDOrig(); }));
    connect(PDDeleteBtn, &QAction::triggered, this, ui::Guard([this] { PDDelete(); }));
    connect(PDMenuBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        if (Actions->rowCount() == 0)
            return;
        applyMenuRights();
        PDMenu->popup(PDMenuBtn->mapToGlobal(QPoint(0, PDMenuBtn->height())));
    }));
    // For a table the signal gives the point in viewport coordinates, so rowAt takes it as it is
    // and the menu position is mapped from the viewport.
    connect(Actions, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& at) {
        if (Actions->rowCount() == 0 || !mayEditOrDelete())
            return;
        // A multiple selection survives the right click.
        if (selectedRows().size() < 2)
            if (const int row = Actions->rowAt(at.y()); row >= 0)
                Actions->selectRow(row);
        applyMenuRights();
        PDMenu->popup(Actions->viewport()->mapToGlobal(at));
    }));
}

// Either right is enough to open the menu; the right to the originals alone is not.
bool TSelectPDForm::mayEditOrDelete() const
{
    const Rights& r = ctx().rights();
    return m_side == bank::Side::Client ? r.ACCESS_PD_CLT_EDIT || r.ACCESS_PD_CLT_DEL : r.ACCESS_PD_WRK_EDIT || r.ACCESS_PD_WRK_DEL;
}

// Entries without a right are hidden rather than greyed. It runs before each popup, so the menu
// follows the rights held at that moment.
void TSelectPDForm::applyMenuRights()
{
    const Rights& r = ctx().rights();
    const bool client = m_side == bank::Side::Client;
    PDEditBtn->setVisible(client ? r.ACCESS_PD_CLT_EDIT : r.ACCESS_PD_WRK_EDIT);
    // The requisites of performer documents are changed in their journal.
    PDChangeBtn->setVisible(client && r.ACCESS_PD_CLT_EDIT);
    PDOrigBtn->setVisible(client ? r.ACCESS_PD_CLT_DOC : r.ACCESS_PD_WRK_DOC);
    PDDeleteBtn->setVisible(client ? r.ACCESS_PD_CLT_DEL : r.ACCESS_PD_WRK_DEL);
}

// The ids come in grid order, top to bottom, and the list is empty when nothing is selected.
QList<int> TSelectPDForm::selectedIds() const
{
    QList<int> ids;
    for (int r : selectedRows())
        ids << Actions->item(r, 0)->text().toInt();
    return ids;
}

// Gives 0 when there is no current row, which the callers take as "no invoice". The current row is
// a single one even when several are selected.
int TSelectPDForm::currentId() const
{
    const int r = Actions->currentRow();
    return r >= 0 && Actions->item(r, 0) ? Actions->item(r, 0)->text().toInt() : 0;
}

// Opens one card, that of the current row, however many rows are selected; the commands on
// originals, requisites and deletion take the whole selection.
void TSelectPDForm::PDEdit()
{
    if (!host() || currentId() == 0)
        return;
    // Each card checks its right.
    if (m_side == bank::Side::Client)
        TPDEditForm::Open(*host(), currentId(), this, false);
    else
        TWorkerPDEditForm::Open(*host(), currentId(), this, false);
}

void TSelectPDForm::PDChange()
{
    // The side and the right are tested here too, so the rule does not rest on the menu entry
    // being hidden.
    if (m_side != bank::Side::Client || !ctx().rights().ACCESS_PD_CLT_EDIT || !host() || selectedIds().isEmpty())
        return;
    TPDRequisitesForm::Open(*host(), 1, selectedIds(), this);
}

void TSelectPDForm::PDOrig()
{
    if (!host() || currentId() == 0 || selectedIds().isEmpty())
        return;
    // The marks window of a picker: mode 2 (client invoices) or 4
    // (performer invoices); it checks the right.
    TSetOrigForm::Open(*host(), m_side == bank::Side::Client ? 2 : 4, selectedIds(), this);
}

void TSelectPDForm::PDDelete()
{
    // The ids are taken before the question is shown, so the answer applies to the invoices that
    // were selected when it was asked.
    const QList<int> ids = selectedIds();
    const bool client = m_side == bank::Side::Client;
    // The Delete key arrives here without passing through the menu, so the right has to be tested
    // in this method.
    if (!(client ? ctx().rights().ACCESS_PD_CLT_DEL : ctx().rights().ACCESS_PD_WRK_DEL) || ids.isEmpty())
        return;
    ctx().CheckConnection();
    // One invoice is named by its number, several are asked about together. The number is escaped
    // because the question is rich text.
    const QString question = ids.size() == 1 ? QStringLiteral("Вы действительно хотите <b>удалить Счет № %1?</b>")
                                                   .arg(Actions->item(selectedRows().first(), 2)->text().toHtmlEscaped())
                                             : QStringLiteral("Вы действительно хотите <b>удалить выделенные документы?</b>");
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"), question))
        return;
    RunBookingCommand(ctx(), [&] {
        if (client)
            DeleteClientDocuments(ctx(), ids);
        else
            DeleteWorkerDocuments(ctx(), ids);
    });
    // Read again whether or not the command went through, so that the grid shows what is stored
    // now.
    LoadLog();
}

// Coming back to the window refreshes a list that is already filled, since a card opened from it
// may have changed an invoice. An empty grid is left alone: its first filling is up to a direct
// call of LoadLog.
void TSelectPDForm::FormActivate()
{
    if (Actions->rowCount() > 0 && CLT_ID > 0)
        ui::RunGuarded([this] { LoadLog(); });
}

void TSelectPDForm::LoadLog()
{
    ctx().CheckConnection();
    const bank::StatementImport reader(ctx(), m_side, Firm_ID);
    const QList<bank::UnpaidInvoice> list = reader.UnpaidInvoices(CLT_ID);
    const bool client = m_side == bank::Side::Client;
    // The row count is set first, which drops surplus rows; setItem then replaces the cells of the
    // remaining ones and deletes the old items.
    Actions->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        const bank::UnpaidInvoice& i = list[r];
        Actions->setItem(r, 0, listCell(QString::number(i.id), Qt::AlignLeft));
        Actions->setItem(r, 1, listCell(i.date.toString(QStringLiteral("dd.MM.yyyy")), Qt::AlignLeft, true));
        Actions->setItem(r, 2, listCell(i.number, Qt::AlignRight, true));
        Actions->setItem(r, 3, listCell(QStringLiteral("Счет"), Qt::AlignLeft));
        Actions->setItem(r, 4, listCell(i.counterparty, Qt::AlignLeft));
        Actions->setItem(r, 5, listCell(money2(i.sum), Qt::AlignRight, true));
        Actions->setItem(r, 6, listCell(money2(i.paid), Qt::AlignRight, true));
        Actions->setItem(r, 7, listCell(i.paidOn.isValid() ? i.paidOn.toString(QStringLiteral("dd.MM.yyyy")) : QString(), Qt::AlignRight, true));
        // An invoice with orig set keeps the normal text colour. Otherwise, on the client side,
        // sent comes before scan: green for sent, blue for scan alone, red for neither. On the
        // performer side scan plays no part: blue for sent, green if not.
        QColor who = palette().color(QPalette::Text);
        if (!i.orig)
            who = client ? (i.sent ? QColor(34, 177, 76) : i.scan ? QColor(88, 128, 180) : QColor(225, 0, 0))
                         : (i.sent ? QColor(0, 0, 255) : QColor(0, 128, 0));
        Actions->item(r, 4)->setForeground(who);
        // Of a sum of 1000.00, nothing paid shows red, 400.00 paid shows green, and 1000.00 keeps
        // the normal colour.
        if (i.paid == Money())
            Actions->item(r, 6)->setForeground(QColor(255, 0, 0));
        else if (i.paid < i.sum)
            Actions->item(r, 6)->setForeground(QColor(0, 179, 0));
    }
}

// Reads the whole list again, but only when the changed invoice is among the rows shown.
void TSelectPDForm::UpdatePD(int id)
{
    for (int r = 0; r < Actions->rowCount(); ++r)
        if (Actions->item(r, 0)->text().toInt() == id) {
            LoadLog();
            // LoadLog has just replaced the rows this loop walks over, so the loop must end here.
            return;
        }
}

// Selection goes by whole rows, hidden column included, so the id cell of a row tells whether the
// row is selected. The result runs from top to bottom.
QList<int> TSelectPDForm::selectedRows() const
{
    QList<int> rows;
    for (int r = 0; r < Actions->rowCount(); ++r)
        if (Actions->item(r, 0) && Actions->item(r, 0)->isSelected())
            rows << r;
    return rows;
}

void TSelectPDForm::OKBtnClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Both lists are filled in the same order, so the positions match: rows with the numbers 12
    // and 15 and the ids 101 and 104 are handed over as "12, 15" and "101, 104".
    QStringList numbers, ids;
    for (int r : rows) {
        numbers << Actions->item(r, 2)->text();
        ids << Actions->item(r, 0)->text();
    }
    if (OwnerForm)
        OwnerForm->SetAccount(numbers.join(QStringLiteral(", ")), ids.join(QStringLiteral(", ")), CurRow, RowsStamp);
    CloseWindow();
}

void TSelectPDForm::InvoicePaymentBtnClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    ctx().CheckConnection();
    const auto askAgain = [this](int r) {
        return ctx().messages().AskQuestion(QStringLiteral("Уже оплачен"),
                                            QStringLiteral("<b>Счет № %1 — уже оплачен</b>.<br><br><b>Провести оплату</b> повторно с указанной датой?")
                                                .arg(Actions->item(r, 2)->text().toHtmlEscaped()));
    };
    // pay holds what is to be booked, unasked the part of it shown as not fully paid, for which no
    // question was put. Take A 1000.00 with 1000.00 paid and B 500.00 with 0.00 paid: if the user
    // agrees to A, pay is A and B, unasked is B. Should B turn out paid meanwhile, the booking
    // skips it and it gets its own question below.
    QList<int> pay, unasked;
    for (int r : rows) {
        // Rounding is needed because the product may fall just short: 0.29 * 100 is
        // 28.999999999999996 in a double, which truncation would turn into 28 kopecks instead of
        // 29.
        const Money sum = Money::fromKopecks(qRound64(Actions->item(r, 5)->text().toDouble() * 100));
        const Money paid = Money::fromKopecks(qRound64(Actions->item(r, 6)->text().toDouble() * 100));
        const int id = Actions->item(r, 0)->text().toInt();
        // A partly paid invoice, say 400.00 of 1000.00, is booked without a question. One with a
        // sum of 0.00 counts as paid already, since 0 >= 0.
        if (paid >= sum) {
            if (!askAgain(r))
                continue;
        } else {
            unasked << id;
        }
        pay << id;
    }
    if (pay.isEmpty())
        return;
    const QDate day = InvoicePaymentDate->date();
    // An invoice shown unpaid may have been paid on another workstation
    // since the list was read: the booking passes it over, and it is asked
    // about as a paid one is.
    QList<int> paidMeanwhile;
    // Both runs use this, with the same day and the same paidMeanwhile list, which the first run
    // fills for the questions that follow.
    const auto book = [&](const QList<int>& ids, const QList<int>& unaskedIds) {
        RunBookingCommand(ctx(), [&] {
            PaymentBooking booking(ctx(), m_side == bank::Side::Client ? BookSide::Client : BookSide::Worker);
            const Booking b = booking.PayInvoices(ids, day, std::nullopt, unaskedIds, &paidMeanwhile);
            SendBookingNotices(host(), b);
        });
    };
    book(pay, unasked);
    QList<int> again;
    for (int r : rows) {
        const int id = Actions->item(r, 0)->text().toInt();
        if (!paidMeanwhile.contains(id))
            continue;
        // A refused invoice leaves pay, so the last loop does not mark its row as paid by this
        // command. One agreed to stays in pay and is booked by the second run.
        if (askAgain(r))
            again << id;
        else
            pay.removeAll(id);
    }
    // The second run passes an empty unasked list: the user has agreed to each of these, so none
    // is to be passed over for being paid already.
    if (!again.isEmpty())
        book(again, {});
    // The rows stay, showing what they hold now.
    for (int r : rows) {
        const int id = Actions->item(r, 0)->text().toInt();
        // Rows the user declined, at either question, are not in pay and keep their former amount
        // and date.
        if (!pay.contains(id))
            continue;
        Actions->item(r, 6)->setText(Actions->item(r, 5)->text());
        Actions->item(r, 6)->setForeground(palette().color(QPalette::Text));
        Actions->item(r, 7)->setText(day.toString(QStringLiteral("dd.MM.yyyy")));
    }
}

// F2 and Delete lead to the same methods as the menu entries but skip the menu, so the rights are
// tested behind them: by PDDelete itself, and by the card that PDEdit opens.
void TSelectPDForm::keyPressEvent(QKeyEvent* e)
{
    if (commonKey(this, e))
        return;
    if (e->key() == Qt::Key_F2) {
        ui::RunGuarded([this] { PDEdit(); });
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        ui::RunGuarded([this] { PDDelete(); });
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

/*
 * Lists the instalments of one order or invoice for the client, dispatcher or worker, and lets the
 * user add, edit and delete them. A static open method checks the ID, and openPieceList creates
 * the window, lets a callback set Mode, ID and owner, then loads the grid. The rows read are kept
 * in m_rows, indexed by grid row. Adding and editing go through a dialog that gets copies of the
 * list's fields and books in Store(); deleting is booked by the list itself. Both report through
 * PaymentStored(), and change notices reload the list.
 */
#include "finance/windows/PiecePaymentUnit.h"

#include "documents/DocRoutines.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QDateEdit>
#include <QFormLayout>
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

// In the order of the header labels set in the constructor. PieceColumns comes last and so equals
// the number of columns, 4; a new column goes before it and needs a label at the same place.
enum PieceColumn { PieceId, PieceDate, PieceSum, PieceComment, PieceColumns };

// "клиента", "диспетчеру" in the captions.
QString whoseOf(BookSide side)
{
    switch (side) {
    case BookSide::Worker: return QStringLiteral("исполнителю");
    case BookSide::Dispatcher: return QStringLiteral("диспетчеру");
    default: return QStringLiteral("клиента");
    }
}

}  // namespace

// Mode and the IDs still have their defaults here, and Side() would answer for the base class
// during construction, so the code that depends on them waits for the open method's callback or
// for a later event.
TPiecePaymentForm::TPiecePaymentForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Частичная оплата"));
    auto* col = new QVBoxLayout(this);
    GridLabel = new QLabel(QStringLiteral("История частичных платежей:"), this);
    col->addWidget(GridLabel);
    Grid = new QTableWidget(0, PieceColumns, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Дата платежа"), QStringLiteral("Сумма платежа"), QStringLiteral("Комментарий")});
    Grid->setColumnHidden(PieceId, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(PieceComment, QHeaderView::Stretch);
    Grid->setColumnWidth(PieceDate, 160);
    Grid->setColumnWidth(PieceSum, 160);
    QFont header = Grid->horizontalHeader()->font();
    header.setBold(true);
    Grid->horizontalHeader()->setFont(header);
    Grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #F4F4F4; }"));
    col->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    NewBtn = new QPushButton(QStringLiteral("Добавить"), this);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    EditBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* b : {NewBtn, EditBtn, DeleteBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditBtnClick(); }));
    // A payment stored anywhere (this list's dialogs, a card, another
    // workstation's window of this run) shows here.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // Worked out at each notice and not once at connect time, because Mode is set after the
        // constructor and side() is overridden in the derived lists. A worker's list listens for
        // ИспЧастПлат by invoice and for ВодЧастОпл by order.
        const bool byInvoice = Mode == 2;
        const QString table = byInvoice ? (Side() == BookSide::Worker ? QStringLiteral("ИспЧастПлат") : QStringLiteral("КлтЧастПлат"))
                                        : (Side() == BookSide::Worker       ? QStringLiteral("ВодЧастОпл")
                                           : Side() == BookSide::Dispatcher ? QStringLiteral("ДспЧастОпл")
                                                                            : QStringLiteral("ЧастОпл"));
        // The notice's id is compared with the order or invoice, not with a payment, and 0 matches
        // whatever is open. With Order_ID 15, ids 0 and 15 reload the list and 16 does not.
        if (c.table == table && (c.id == 0 || c.id == owner().id))
            ui::RunGuarded([this] { LoadData(); });
    });
    ui::SetDesignedSize(this, {560, 300});
}

// Mode decides which ID counts; the other may be empty. Mode 2 with Invoice_ID "27" gives {true,
// 27}, Mode 1 with Order_ID "15" gives {false, 15}. A string that is no number becomes 0.
InstalmentOwner TPiecePaymentForm::owner() const
{
    return {Mode == 2, (Mode == 2 ? Invoice_ID : Order_ID).toInt()};
}

// FIELD_PEACE.Change is required in both modes. A list by invoice also needs the edit right for
// the documents of its side; a list by order needs nothing more.
bool TPiecePaymentForm::mayChange() const
{
    const Rights& r = ctx().rights();
    if (!r.FIELD_PEACE.Change)
        return false;
    return Mode != 2 || (Side() == BookSide::Worker ? r.ACCESS_PD_WRK_EDIT : r.ACCESS_PD_CLT_EDIT);
}

// Depends on Mode through mayChange(), so the open methods call it once Mode is set. CloseBtn is
// left out and works without rights.
void TPiecePaymentForm::applyRights()
{
    const bool may = mayChange();
    for (QPushButton* b : {NewBtn, EditBtn, DeleteBtn})
        b->setEnabled(may);
}

// Rebuilds the grid from a fresh read and restores the selection by payment ID, because row
// numbers shift when payments are added or removed. The old ID has to be taken before m_rows is
// replaced.
void TPiecePaymentForm::LoadData()
{
    ctx().CheckConnection();
    const int selected = Grid->currentRow() >= 0 && Grid->currentRow() < m_rows.size() ? m_rows[Grid->currentRow()].id : 0;
    m_rows = PaymentBooking(ctx(), Side()).Instalments(owner());
    // Going through zero rows drops the old items and the current row, so the check after the loop
    // can tell whether the selected payment was found again.
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_rows.size()));
    QFont bold = Grid->font();
    bold.setBold(true);
    for (int r = 0; r < m_rows.size(); ++r) {
        const Instalment& i = m_rows[r];
        Grid->setItem(r, PieceId, new QTableWidgetItem(QString::number(i.id)));
        Grid->setItem(r, PieceDate, new QTableWidgetItem(i.date.toString(QStringLiteral("dd.MM.yyyy"))));
        auto* sum = new QTableWidgetItem(MoneyTwoDecimals(i.sum));
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sum->setFont(bold);
        Grid->setItem(r, PieceSum, sum);
        Grid->setItem(r, PieceComment, new QTableWidgetItem(i.comment));
        if (i.id == selected)
            Grid->selectRow(r);
    }
    // With no payment the grid shows nothing at all, not even its header.
    Grid->horizontalHeader()->setVisible(!m_rows.isEmpty());
    // The selected payment is gone, or there was none. With IDs 4, 7, 9 and 7 selected, a reload
    // returning 4 and 9 ends on row 0; had 7 stayed, the loop would have selected it.
    if (Grid->currentRow() < 0 && !m_rows.isEmpty())
        Grid->selectRow(0);
}

// The button is off while the dialog is being opened, so a second click meanwhile stops at the
// first check. applyRights() then sets it by the user's rights instead of simply enabling it.
void TPiecePaymentForm::NewBtnClick()
{
    if (!NewBtn->isEnabled() || !mayChange())
        return;
    NewBtn->setEnabled(false);
    openDialog(-1);
    applyRights();
}

// Reached from the button, a double click and F2. The last two work even with the button disabled,
// so its state and the rights are checked here. With no current row, row is -1 and nothing opens.
void TPiecePaymentForm::EditBtnClick()
{
    const int row = Grid->currentRow();
    if (!EditBtn->isEnabled() || !mayChange() || row < 0 || row >= m_rows.size())
        return;
    ctx().CheckConnection();
    openDialog(row);
}

// Opens the dialog for m_rows[row], or for a new payment when row is negative; the caller checks
// the upper bound. The three dialog classes share the prepare and focus steps, and Side() selects
// the class.
void TPiecePaymentForm::openDialog(int row)
{
    if (!host())
        return;
    const bool edit = row >= 0;
    const QString what = Mode == 2 ? QStringLiteral("счету") : QStringLiteral("заказу");
    // Number is appended after the placeholders are filled, so a percent sign in it stays as it
    // is. A new client payment for order 125 reads "Добавление платежа клиента по заказу — 125".
    const QString caption = QStringLiteral("%1 платежа %2 по %3 — ")
                                .arg(edit ? QStringLiteral("Редактирование") : QStringLiteral("Добавление"), whoseOf(Side()), what)
                            + Number;
    // A copy, because LoadData() replaces m_rows and a reference into it would dangle.
    const Instalment piece = edit ? m_rows[row] : Instalment{};
    QPointer<TPiecePaymentForm> self(this);
    auto prepare = [self, edit, caption, piece](TPieceEditForm& w) {
        w.setWindowTitle(caption);
        w.Mode = self->Mode;
        w.Number = self->Number;
        w.Order_ID = self->Order_ID;
        w.Invoice_ID = self->Invoice_ID;
        w.Side = self->Side();
        w.OwnerForm = self;
        w.OrderOwnerForm = self->OwnerForm;
        w.OKBtn->setProperty("Tag", edit ? 1 : 0);
        w.OKBtn->setText(edit ? QStringLiteral("Сохранить") : QStringLiteral("Добавить"));
        if (edit) {
            // Filled only for an edit: Store() takes an empty Piece_ID as the sign to add a
            // payment.
            w.Piece_ID = QString::number(piece.id);
            w.PayDate->setDate(piece.date);
            w.PaySumm->setValue(piece.sum);
            w.Comment->setText(piece.comment);
        } else {
            w.PayDate->setDate(w.ctx().clock().now().date());
        }
    };
    auto focus = [edit](TPieceEditForm& w) {
        if (edit)
            w.OKBtn->setFocus();
        else
            w.PaySumm->setFocus();
    };
    if (Side() == BookSide::Dispatcher)
        OpenChildWindow<TDispPieceEditForm>(*host(), {.name = dialogName()},
                                            {.prepare = [prepare](TDispPieceEditForm& w) { prepare(w); },
                                             .load = [focus](TDispPieceEditForm& w) { focus(w); }});
    else if (Side() == BookSide::Worker)
        OpenChildWindow<TWorkPieceEditForm>(*host(), {.name = dialogName()},
                                            {.prepare = [prepare, byInvoice = Mode == 2](TWorkPieceEditForm& w) {
                                                 // The dialog's constructor assumed a payment by
                                                 // order, so the limit for the right table is set
                                                 // before prepare fills in the comment.
                                                 w.LimitComment(byInvoice);
                                                 prepare(w);
                                             },
                                             .load = [focus](TWorkPieceEditForm& w) { focus(w); }});
    else
        OpenChildWindow<TPieceEditForm>(*host(), {.name = dialogName()}, {.prepare = prepare, .load = focus});
}

void TPiecePaymentForm::DeleteBtnClick()
{
    const int row = Grid->currentRow();
    if (!DeleteBtn->isEnabled() || !mayChange() || row < 0 || row >= m_rows.size())
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить выделенный платеж?</b>")))
        return;
    const int id = m_rows[row].id;
    Booking b;
    // b is filled inside the command. If the command reports failure, no notice is sent, Stored is
    // not called and the list stays as it is.
    if (!RunBookingCommand(ctx(), [&] { b = PaymentBooking(ctx(), Side()).DeleteInstalment(owner(), id); }))
        return;
    SendBookingNotices(host(), b);
    PaymentStored();
    LoadData();
}

// Called by DeleteBtnClick() and by the dialog's Store(). Stored is empty for lists opened by
// invoice, and calling an empty std::function would throw.
void TPiecePaymentForm::PaymentStored()
{
    if (Stored)
        Stored();
}

// Keys handled here return before the base class sees them. F2 and Delete use the buttons' own
// handlers and so pass the same checks of rights and row.
void TPiecePaymentForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("chastichnaya_oplata_1.html"));
        return;
    case Qt::Key_F2:
        EditBtnClick();
        return;
    case Qt::Key_Delete:
        DeleteBtnClick();
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

namespace {

// Shared by the open methods of the three list classes. fill must set Mode and the ID, because
// LoadData() right after it queries by owner(). T is the concrete list, so its own side() and
// dialogName() apply.
template <class T>
T* openPieceList(TChildWindowHost& host, const QString& name, const QString& caption, std::function<void(T&)> fill)
{
    return OpenChildWindow<T>(host, {.name = name, .buttonCaption = caption},
                              {.prepare =
                                   [caption, fill](T& w) {
                                       w.setWindowTitle(caption);
                                       fill(w);
                                       w.LoadData();
                                   },
                               .load = [](T& w) { w.Grid->setFocus(); }});
}

}  // namespace

TPiecePaymentForm* TPiecePaymentForm::OpenForOrder(TChildWindowHost& host, const OrderEntry& e, QWidget* owner,
                                                   std::function<void()> stored)
{
    if (e.orderId <= 0)
        return nullptr;
    // The callback and the window hold the owner weakly: once that window is destroyed the pointer
    // reads null instead of dangling.
    QPointer<QWidget> o(owner);
    return openPieceList<TPiecePaymentForm>(host, e.name, e.caption, [e, o, stored](TPiecePaymentForm& w) {
        w.Mode = 1;
        w.Order_ID = QString::number(e.orderId);
        w.Number = e.number.isEmpty() ? w.Order_ID : e.number;
        w.OwnerForm = o;
        w.Stored = stored;
        w.DependentWindows << QStringLiteral("PieceEditForm");
        w.applyRights();
    });
}

// The window name is fixed here, while by order the caller supplies it in OrderEntry. Stored is
// not set, so PaymentStored() does nothing for these lists.
TPiecePaymentForm* TPiecePaymentForm::OpenForInvoice(TChildWindowHost& host, int invoiceId, const QString& number, QWidget* owner)
{
    if (invoiceId <= 0)
        return nullptr;
    QPointer<QWidget> o(owner);
    return openPieceList<TPiecePaymentForm>(host, QStringLiteral("PDPiecePaymentForm"),
                                            QStringLiteral("Платежи клиента по счету — ") + number,
                                            [invoiceId, number, o](TPiecePaymentForm& w) {
                                                w.Mode = 2;
                                                w.Invoice_ID = QString::number(invoiceId);
                                                w.Number = number;
                                                w.OwnerForm = o;
                                                w.DependentWindows << QStringLiteral("PieceEditForm");
                                                w.applyRights();
                                            });
}

TDispPiecePaymentForm::TDispPiecePaymentForm(AppContext& ctx) : TPiecePaymentForm(ctx)
{
    setWindowTitle(QStringLiteral("Частичная оплата диспетчеру"));
}

// Hides the base class's static method of the same name, so the class named in the call decides
// which list opens. Unlike the other two, it ignores e.number.
TDispPiecePaymentForm* TDispPiecePaymentForm::OpenForOrder(TChildWindowHost& host, const OrderEntry& e, QWidget* owner,
                                                           std::function<void()> stored)
{
    if (e.orderId <= 0)
        return nullptr;
    QPointer<QWidget> o(owner);
    return openPieceList<TDispPiecePaymentForm>(host, e.name, e.caption, [e, o, stored](TDispPiecePaymentForm& w) {
        w.Mode = 1;
        w.Order_ID = QString::number(e.orderId);
        // The dispatcher's captions and audit lines carry the order's ID.
        w.Number = w.Order_ID;
        w.OwnerForm = o;
        w.Stored = stored;
        w.DependentWindows << QStringLiteral("DispPieceEditForm");
        w.applyRights();
    });
}

TWorkPiecePaymentForm::TWorkPiecePaymentForm(AppContext& ctx) : TPiecePaymentForm(ctx)
{
    setWindowTitle(QStringLiteral("Частичная оплата исполнителю"));
}

TWorkPiecePaymentForm* TWorkPiecePaymentForm::OpenForOrder(TChildWindowHost& host, const OrderEntry& e, QWidget* owner,
                                                           std::function<void()> stored)
{
    if (e.orderId <= 0)
        return nullptr;
    QPointer<QWidget> o(owner);
    return openPieceList<TWorkPiecePaymentForm>(host, e.name, e.caption, [e, o, stored](TWorkPiecePaymentForm& w) {
        w.Mode = 1;
        w.Order_ID = QString::number(e.orderId);
        w.Number = e.number.isEmpty() ? w.Order_ID : e.number;
        w.OwnerForm = o;
        w.Stored = stored;
        w.DependentWindows << QStringLiteral("WorkPieceEditForm");
        w.applyRights();
    });
}

// Mode 2 on this class makes mayChange() ask for ACCESS_PD_WRK_EDIT and openDialog() limit the
// comment by the invoice table.
TWorkPiecePaymentForm* TWorkPiecePaymentForm::OpenForInvoice(TChildWindowHost& host, int invoiceId, const QString& number,
                                                             QWidget* owner)
{
    if (invoiceId <= 0)
        return nullptr;
    QPointer<QWidget> o(owner);
    return openPieceList<TWorkPiecePaymentForm>(host, QStringLiteral("PDWorkPiecePaymentForm"),
                                                QStringLiteral("Платежи исполнителю по счету — ") + number,
                                                [invoiceId, number, o](TWorkPiecePaymentForm& w) {
                                                    w.Mode = 2;
                                                    w.Invoice_ID = QString::number(invoiceId);
                                                    w.Number = number;
                                                    w.OwnerForm = o;
                                                    w.DependentWindows << QStringLiteral("WorkPieceEditForm");
                                                    w.applyRights();
                                                });
}

// ---- The dialog of one payment --------------------------------------------------------------------

TPieceEditForm::TPieceEditForm(AppContext& ctx) : TFinanceCard(ctx)
{
    setWindowTitle(QStringLiteral("Платеж"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    PayDate = new QDateEdit(this);
    PayDate->setObjectName(QStringLiteral("PayDate"));
    PayDate->setCalendarPopup(true);
    PayDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    PaySumm = new ui::TMoneyEdit(this);
    PaySumm->setObjectName(QStringLiteral("PaySumm"));
    PaySumm->setValue(Money());
    CurrencyLabel = new QLabel(ctx.caches().Currency.trimmed(), this);
    // Shown only if the option does not hide it and a currency is set; a name made of blanks is
    // trimmed to empty and hides the label as well.
    CurrencyLabel->setVisible(!ctx.options().system.EnableOrderHideCurrency && !CurrencyLabel->text().isEmpty());
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(PaySumm, 1);
    sumRow->addWidget(CurrencyLabel);
    Comment = new QLineEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Comment->setMaxLength(60);
    ui::LimitToColumn(Comment, QStringLiteral("ЧастОпл"), QStringLiteral("Comment"));
    form->addRow(QStringLiteral("Дата платежа:"), PayDate);
    form->addRow(QStringLiteral("Сумма платежа:"), sumRow);
    form->addRow(QStringLiteral("Комментарий:"), Comment);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    HelpPage = QStringLiteral("chastichnaya_oplata_1.html");
    ui::SetDesignedSize(this, {420, 170});
}

// Adds or edits depending on Piece_ID. An exception from the booking leaves before the list is
// told, so PaymentStored() runs only after the booking call has returned.
Booking TPieceEditForm::Store()
{
    ctx().CheckConnection();
    const InstalmentOwner owner{Mode == 2, (Mode == 2 ? Invoice_ID : Order_ID).toInt()};
    PaymentBooking booking(ctx(), Side);
    // The dispatcher's payments are labelled with the order's ID, matching what
    // TDispPiecePaymentForm puts into Number.
    const QString label = Side == BookSide::Dispatcher ? Order_ID : Number;
    const Booking b = Piece_ID.isEmpty()
                          ? booking.AddInstalment(owner, PayDate->date(), PaySumm->value(), Comment->text(), label)
                          : booking.EditInstalment(owner, Piece_ID.toInt(), PayDate->date(), PaySumm->value(), Comment->text(), label);
    // OwnerForm is a QPointer: the list may have been closed while the dialog was open, and the
    // payment is booked all the same.
    if (OwnerForm)
        OwnerForm->PaymentStored();
    return b;
}

// The base constructor runs first and applies the limit of the client's table, so the call here
// follows with the dispatcher's own.
TDispPieceEditForm::TDispPieceEditForm(AppContext& ctx) : TPieceEditForm(ctx)
{
    Side = BookSide::Dispatcher;
    ui::LimitToColumn(Comment, QStringLiteral("ДспЧастОпл"), QStringLiteral("Comment"));
}

TWorkPieceEditForm::TWorkPieceEditForm(AppContext& ctx) : TPieceEditForm(ctx)
{
    Side = BookSide::Worker;
    LimitComment(false);
}

void TWorkPieceEditForm::LimitComment(bool byInvoice)
{
    ui::LimitToColumn(Comment, byInvoice ? QStringLiteral("ИспЧастПлат") : QStringLiteral("ВодЧастОпл"), QStringLiteral("Comment"));
}

}  // namespace kv

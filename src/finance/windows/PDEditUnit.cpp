/*
 * Shows one payment document of a client or a performer, with its number, dates, marks and, for an
 * invoice, its payment. LoadCard keeps the whole record in m_data and fills the fields; Store
 * copies m_data, lays the fields over it and hands it to PDCard, so values without a field
 * survive. Kind 1 is the invoice and the only kind with payment fields. While the card is open, a
 * change in the invoice's part payments makes it read the paid sum again.
 */
#include "finance/windows/PDEditUnit.h"

#include "finance/windows/PiecePaymentUnit.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

namespace {

QDateEdit* cardDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// A mark's box with its small picture before the caption.
QCheckBox* markBox(QWidget* parent, const char* name, const QString& caption, const char* icon)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    const QString n = QString::fromLatin1(icon);
    box->setIcon(QIcon(ui::IconPixmap(n, ui::IconColor(n), 16)));
    return box;
}

}  // namespace

// The one-argument form is the client's card. The side chooses the table for the text limits, the
// rights, the help page, the part payment window and the PDCard that loads and saves.
TPDEditForm::TPDEditForm(AppContext& ctx) : TPDEditForm(ctx, BookSide::Client) {}

TPDEditForm::TPDEditForm(AppContext& ctx, BookSide side) : TFinanceCard(ctx), m_side(side)
{
    const bool workers = side == BookSide::Worker;
    const QString table = workers ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
    setWindowTitle(QStringLiteral("Платежный документ"));
    auto* col = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Number = new QLineEdit(this);
    Number->setObjectName(QStringLiteral("Number"));
    ui::LimitToFormat(Number, 10);
    // Takes up to ten digits, and an empty field as well, since a document may have no number.
    Number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), Number));
    Postfix = new QLineEdit(this);
    Postfix->setObjectName(QStringLiteral("Postfix"));
    Postfix->setMaxLength(20);
    ui::LimitToColumn(Postfix, table, QStringLiteral("Постфикс"));
    PDDate = cardDate(this, "PDDate");
    g->addWidget(new QLabel(QStringLiteral("№ документа:"), this), 0, 0);
    g->addWidget(Number, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Постфикс:"), this), 1, 0);
    g->addWidget(Postfix, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Дата документа:"), this), 2, 0);
    g->addWidget(PDDate, 2, 1);
    UseDetails = new QCheckBox(QStringLiteral("Подробный ПД"), this);
    UseDetails->setObjectName(QStringLiteral("UseDetails"));
    TarifMode = new QCheckBox(QStringLiteral("Расчет по тарифам"), this);
    TarifMode->setObjectName(QStringLiteral("TarifMode"));
    g->addWidget(UseDetails, 3, 1);
    g->addWidget(TarifMode, 4, 1);

    // The payment of an invoice.
    NewMoneyLabel = new QLabel(QStringLiteral("Оплачено:"), this);
    NewMoney = new ui::TMoneyEdit(this);
    NewMoney->setObjectName(QStringLiteral("NewMoney"));
    NewMoney->setValue(Money());
    CurrencyLabel = new QLabel(ctx.caches().Currency.trimmed(), this);
    SummCopyBtn = new ui::TLinkLabel(QStringLiteral("Полная оплата"), this);
    SummCopyBtn->setObjectName(QStringLiteral("SummCopyBtn"));
    ZeroBtn = new ui::TLinkLabel(QStringLiteral("Отменить оплату"), this);
    ZeroBtn->setObjectName(QStringLiteral("ZeroBtn"));
    PaymentHistoryBtn = new ui::TLinkLabel(QStringLiteral("Частичная оплата"), this);
    PaymentHistoryBtn->setObjectName(QStringLiteral("PaymentHistoryBtn"));
    QFont bold = PaymentHistoryBtn->font();
    bold.setBold(true);
    PaymentHistoryBtn->setFont(bold);
    auto* money = new QHBoxLayout;
    money->addWidget(NewMoney, 1);
    money->addWidget(CurrencyLabel);
    g->addWidget(NewMoneyLabel, 5, 0);
    g->addLayout(money, 5, 1);
    auto* links = new QHBoxLayout;
    links->addWidget(SummCopyBtn);
    links->addWidget(PaymentHistoryBtn);
    links->addWidget(ZeroBtn);
    links->addStretch(1);
    g->addLayout(links, 6, 1);
    PayDateLabel = new QLabel(QStringLiteral("Дата оплаты:"), this);
    PayDate = cardDate(this, "PayDate");
    g->addWidget(PayDateLabel, 7, 0);
    g->addWidget(PayDate, 7, 1);
    PaymentOrderLabel = new QLabel(QStringLiteral("Платежное поручение:"), this);
    PaymentOrder = new QLineEdit(this);
    PaymentOrder->setObjectName(QStringLiteral("PaymentOrder"));
    PaymentOrder->setMaxLength(20);
    ui::LimitToColumn(PaymentOrder, table, QStringLiteral("PaymentOrder"));
    g->addWidget(PaymentOrderLabel, 8, 0);
    g->addWidget(PaymentOrder, 8, 1);

    // The marks: scan, sent, received, each with its date while ticked.
    Scan = markBox(this, "Scan", QStringLiteral("Скан-копия"), "contract-scan");
    ScanDate = cardDate(this, "ScanDate");
    Sent = markBox(this, "Sent", QStringLiteral("Отправлен"), "contract-sent");
    SentDate = cardDate(this, "SentDate");
    Orig = markBox(this, "Orig", QStringLiteral("Получен"), "contract-signed");
    OrigDate = cardDate(this, "OrigDate");
    int row = 9;
    // Rows 9 to 11 follow the payment rows 5 to 8; hidden payment widgets let the marks move up.
    for (auto [box, date] : {std::pair{Scan, ScanDate}, std::pair{Sent, SentDate}, std::pair{Orig, OrigDate}}) {
        g->addWidget(box, row, 0);
        g->addWidget(date, row, 1);
        date->hide();
        // clicked comes only from the user, so the setChecked calls in LoadCard do not run
        // markClicked and overwrite a stored date with today. The init captures copy the pointers,
        // as the lambda outlives this pass of the loop.
        connect(box, &QCheckBox::clicked, this, ui::Guard([this, box = box, date = date] { markClicked(box, date); }));
        ++row;
    }
    g->setColumnStretch(1, 1);
    col->addLayout(g);
    col->addStretch(1);
    col->addLayout(ButtonRow());

    // Hidden until LoadCard finds an invoice.
    for (QWidget* w : paymentWidgets())
        w->hide();
    // Summ is the invoice's full sum, set by LoadCard; the click only fills the field, and nothing
    // is stored before Store.
    connect(SummCopyBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { NewMoney->setValue(Summ); }));
    connect(ZeroBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { NewMoney->setValue(Money()); }));
    connect(PaymentHistoryBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PaymentHistoryBtnClick(); }));
    // textChanged also fires for text set by code, so the pay date follows the two links as well
    // as typing: it is closed at a zero sum and open at any other.
    connect(NewMoney, &QLineEdit::textChanged, this, [this] { PayDate->setEnabled(NewMoney->value() != Money()); });
    // A tariff calculation needs the detailed document: ticking this box ticks UseDetails, and
    // unticking UseDetails below clears this one. Both react to clicks only, so LoadCard shows the
    // stored pair as it is.
    connect(TarifMode, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (on)
            UseDetails->setChecked(true);
    }));
    connect(UseDetails, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (!on)
            TarifMode->setChecked(false);
    }));
    // The invoice's part payments changed: its paid sum is read again.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // The table depends on the side, and c.id is compared with the invoice's ID. The test for
        // 0 keeps a card with no document loaded from answering.
        if (c.table == (m_side == BookSide::Worker ? u"ИспЧастПлат" : u"КлтЧастПлат") && c.id == ID && ID != 0 && m_data.kind == 1)
            ui::RunGuarded([this] { UpdatePaymentHistory(); });
    });
    // Without the right to mark documents the marks stay as they are.
    if (!(workers ? ctx.rights().ACCESS_PD_WRK_DOC : ctx.rights().ACCESS_PD_CLT_DOC))
        for (QWidget* w : std::initializer_list<QWidget*>{Scan, ScanDate, Sent, SentDate, Orig, OrigDate})
            w->setEnabled(false);
    DependentWindows << (workers ? QStringLiteral("PDWorkPiecePaymentForm") : QStringLiteral("PDPiecePaymentForm"));
    HelpPage = workers ? QStringLiteral("platezhnye_dokumenty_ot_ispolnitelya.html") : QStringLiteral("zhurnal_platezhnykh_dokumentov.html");
    // The performer's documents have no detail or tariff options.
    if (workers) {
        UseDetails->hide();
        TarifMode->hide();
    }
    ui::SetDesignedSize(this, {440, 410});
}

QList<QWidget*> TPDEditForm::paymentWidgets() const
{
    // The one list of what belongs to the payment: the constructor hides it and LoadCard shows it,
    // so a new payment widget has to be added here too.
    return {NewMoneyLabel, NewMoney, CurrencyLabel, SummCopyBtn, ZeroBtn, PaymentHistoryBtn,
            PayDateLabel,  PayDate,  PaymentOrderLabel, PaymentOrder};
}

void TPDEditForm::markClicked(QCheckBox* box, QDateEdit* date)
{
    // Ticked or unticked, the date starts from today; it shows while ticked.
    date->setDate(ctx().clock().now().date());
    date->setVisible(box->isChecked());
}

void TPDEditForm::LoadCard(const PDCardData& d, bool fromJournal)
{
    // Kept whole because Store starts from it; the id, the kind and loadedPaid reach the save only
    // this way.
    m_data = d;
    ID = d.id;
    Number->setText(d.number);
    Postfix->setText(d.postfix);
    PDDate->setDate(d.date);
    UseDetails->setChecked(d.details);
    TarifMode->setChecked(d.tarif);
    const QDate today = ctx().clock().now().date();
    for (auto [box, date, on, day] : {std::tuple{Scan, ScanDate, d.scan, d.scanDate}, std::tuple{Sent, SentDate, d.sent, d.sentDate},
                                      std::tuple{Orig, OrigDate, d.orig, d.origDate}}) {
        box->setChecked(on);
        // A mark without a valid date gets today, so its field never starts from the default date
        // of the control.
        date->setDate(day.isValid() ? day : today);
        date->setVisible(on);
    }
    const bool invoice = d.kind == 1;
    // Zero for the other kinds, which have no payment to fill in.
    Summ = invoice ? d.sum : Money();
    if (invoice) {
        NewMoney->setValue(d.paid);
        PayDate->setDate(d.payDate.isValid() ? d.payDate : today);
        PayDate->setEnabled(d.paid != Money());
        PaymentOrder->setText(d.paymentOrder);
        // The part payment link appears only in a card opened from the journal; the other payment
        // widgets appear for every invoice.
        for (QWidget* w : paymentWidgets())
            w->setVisible(w != PaymentHistoryBtn || fromJournal);
        // Has to come after the loop, which has just shown this label. It stays hidden if the
        // option says so or the currency text is empty.
        CurrencyLabel->setVisible(!ctx().options().system.EnableOrderHideCurrency && !CurrencyLabel->text().isEmpty());
    } else {
        // The marks move up into the room of the payment; the card is lower.
        ui::SetDesignedSize(this, {440, 200});
    }
    // An order that carries the document is closed: its number, postfix and
    // date stay as they are (the save keeps them), from whichever window the
    // card was opened.
    if (d.closedOrder)
        for (QWidget* w : std::initializer_list<QWidget*>{Number, Postfix, PDDate})
            w->setEnabled(false);
    setWindowTitle(PDCard(ctx(), m_side).Caption(d));
}

void TPDEditForm::UpdatePaymentHistory()
{
    // Reads the document again but takes over the paid sum alone, so edits in the other fields
    // stay. A sum typed and not yet saved gives way to the stored one. If the document is gone,
    // the card is left as it is.
    const std::optional<PDCardData> d = PDCard(ctx(), m_side).Load(ID);
    if (!d)
        return;
    NewMoney->setValue(d->paid);
    // Both copies in m_data move together, so the next Store starts from the new paid sum.
    m_data.paid = d->paid;
    // What the card shows now is what it read.
    m_data.loadedPaid = d->paid;
}

void TPDEditForm::PaymentHistoryBtnClick()
{
    if (!host() || !PaymentHistoryBtn->isEnabled() || ID == 0)
        return;
    // Closed while the window opens, so that a second click ends at the check above.
    PaymentHistoryBtn->setEnabled(false);
    // The invoice as its papers name it: one without a number of its own
    // (0 or an empty field) by its postfix alone.
    const QString typed = Number->text().trimmed();
    bool numeric = false;
    // numeric stays false for an empty field, which is why the next line tests for it separately.
    // A typed 12 gives n = 12 and numeric true; text that is no number gives 0 and false.
    const qlonglong n = typed.isEmpty() ? 0 : typed.toLongLong(&numeric);
    // Empty or numeric input is formatted by DocumentNumberText. Other text, which a stored number
    // can bring past the validator, is joined with the postfix as it stands: "12а" and "/1" give
    // "12а/1".
    const QString number = typed.isEmpty() || numeric ? DocumentNumberText(n, Postfix->text()) : typed + Postfix->text();
    if (m_side == BookSide::Worker)
        TWorkPiecePaymentForm::OpenForInvoice(*host(), ID, number, this);
    else
        TPiecePaymentForm::OpenForInvoice(*host(), ID, number, this);
    PaymentHistoryBtn->setEnabled(true);
}

Booking TPDEditForm::Store()
{
    PDCardData d = m_data;
    d.number = Number->text();
    d.postfix = Postfix->text();
    d.date = PDDate->date();
    d.details = UseDetails->isChecked();
    d.tarif = TarifMode->isChecked();
    // For the other kinds the payment fields were never filled, so the values loaded into m_data
    // are kept.
    if (d.kind == 1) {
        d.paid = NewMoney->value();
        d.payDate = PayDate->date();
        d.paymentOrder = PaymentOrder->text();
    }
    d.sent = Sent->isChecked();
    d.orig = Orig->isChecked();
    d.scan = Scan->isChecked();
    // The dates go along even for unticked marks, whose hidden fields still hold a date.
    d.sentDate = SentDate->date();
    d.origDate = OrigDate->date();
    d.scanDate = ScanDate->date();
    // A BookingError thrown here passes through to OKBtnClick, which shows it and keeps the card
    // open.
    return PDCard(ctx(), m_side).Save(d);
}

// Opens the client's card only. Gives null without the right to edit, for an id of 0 or less, or
// if the document is not found; the first two are settled before the connection is checked.
TPDEditForm* TPDEditForm::Open(TChildWindowHost& host, int id, QWidget* owner, bool fromJournal)
{
    AppContext& ctx = HostContext(host);
    if (!ctx.rights().ACCESS_PD_CLT_EDIT || id <= 0)
        return nullptr;
    ctx.CheckConnection();
    const std::optional<PDCardData> d = PDCard(ctx).Load(id);
    if (!d)
        return nullptr;
    const QString caption = PDCard(ctx).Caption(*d);
    // Becomes null by itself if the owner is destroyed, so OwnerForm never dangles.
    QPointer<QWidget> o(owner);
    // The two names keep a card from the journal apart from one opened elsewhere. The focus starts
    // on "Отмена", so an Enter pressed at once closes the card and stores nothing.
    return OpenChildWindow<TPDEditForm>(
        host, {.name = fromJournal ? QStringLiteral("PDEditForm") : QStringLiteral("SelectPDEditForm"), .buttonCaption = caption},
        {.prepare =
             [d, fromJournal, o](TPDEditForm& w) {
                 w.OwnerForm = o;
                 w.LoadCard(*d, fromJournal);
             },
         .load = [](TPDEditForm& w) { w.CancelBtn->setFocus(); }});
}

}  // namespace kv

// "Оплатить по б/н" of the journal of documents received from performers:
// the chosen invoices written as payment orders into one file the bank's
// program loads, their purpose from the paying firm's templates, the start
// number and the options kept per firm, then, when asked, the invoices paid.
#include "documents/windows/PDLogUnit.h"

#include "bank/PaymentOrders.h"
#include "bank/windows/PaymentOrderExport.h"
#include "finance/PaymentPurpose.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <algorithm>

namespace kv {

using db::Query;

void TPDLogForm::buildPayOrders()
{
    PayBtn = new QPushButton(QStringLiteral("Оплатить по б/н"), this);
    PayBtn->setObjectName(QStringLiteral("PayBtn"));
    PayBtn->setToolTip(QStringLiteral("Платежные поручения в банк по выбранным счетам"));

    PayPanel = new QFrame(this);
    PayPanel->setObjectName(QStringLiteral("PayPanel"));
    PayPanel->setFrameShape(QFrame::StyledPanel);
    auto* pay = new QHBoxLayout(PayPanel);
    PayDate = new QDateEdit(PayPanel);
    PayDate->setObjectName(QStringLiteral("PayDate"));
    PayDate->setCalendarPopup(true);
    PayDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    PayDate->setDate(ctx().clock().now().date());
    PayPaymentOrder = new QLineEdit(PayPanel);
    PayPaymentOrder->setObjectName(QStringLiteral("PayPaymentOrder"));
    ui::LimitToFormat(PayPaymentOrder, 20);
    PayPaymentOrder->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,20}")), PayPaymentOrder));
    PayPaymentOrder->setAlignment(Qt::AlignRight);
    Unpaid = new QCheckBox(QStringLiteral("Неоплаченные"), PayPanel);
    Unpaid->setObjectName(QStringLiteral("Unpaid"));
    JoinPayments = new QCheckBox(QStringLiteral("Объединять п/п"), PayPanel);
    JoinPayments->setObjectName(QStringLiteral("JoinPayments"));
    MakePayment = new QCheckBox(QStringLiteral("Провести оплату"), PayPanel);
    MakePayment->setObjectName(QStringLiteral("MakePayment"));
    for (QCheckBox* b : {Unpaid, JoinPayments, MakePayment})
        b->setChecked(true);
    pay->addWidget(new QLabel(QStringLiteral("Дата оплаты:"), PayPanel));
    pay->addWidget(PayDate);
    pay->addWidget(new QLabel(QStringLiteral("Плат. поручение:"), PayPanel));
    pay->addWidget(PayPaymentOrder);
    pay->addWidget(Unpaid);
    pay->addWidget(JoinPayments);
    pay->addWidget(MakePayment);
    pay->addStretch(1);
    PayPanel->hide();
    PayBtn->installEventFilter(this);

    // Paying by bank is a command of the performer documents alone.
    PayBtn->setVisible(Workers());
    PayBtn->setEnabled(ctx().rights().ACCESS_PD_WRK_EDIT);

    AskPaymentOrderFile = PaymentOrderFileDialog(this);
    connect(PayBtn, &QPushButton::clicked, this, ui::Guard([this] { PayBtnClick(); }));
    connect(Firm, &QComboBox::currentIndexChanged, this, ui::Guard([this] { ReadPayOptions(); }));
}

void TPDLogForm::ReadPayOptions()
{
    if (!Workers())
        return;
    const bank::PaymentOrders::Kept kept = bank::PaymentOrders(ctx()).KeptFor(Firm->currentData().toInt());
    PayPaymentOrder->setText(kept.number);
    Unpaid->setChecked(kept.unpaid);
    JoinPayments->setChecked(kept.join);
    MakePayment->setChecked(kept.makePayment);
}

void TPDLogForm::PayBtnClick()
{
    if (!Workers() || !PayBtn->isEnabled())
        return;
    const QList<int> chosen = SelectedIds();
    if (chosen.isEmpty())
        return;
    PayPanel->hide();
    ctx().CheckConnection();

    bank::PaymentOrderOptions o;
    o.firmId = Firm->currentIndex() > 0 ? Firm->currentData().toInt() : 0;
    o.payDate = PayDate->date();
    o.startNumber = PayPaymentOrder->text().trimmed();
    o.unpaidOnly = Unpaid->isChecked();
    o.join = JoinPayments->isChecked();
    o.periodFrom = DateFrom->date();
    o.periodTo = DateTo->date();
    const QDateTime now = ctx().clock().now();
    o.today = now.date();
    o.now = now.time();
    // Our account is the one of the current document: 0 the bank columns of
    // the firm's own row ("Основной"); a document that names none is paid
    // from the firm's main account.
    if (CurrentId() != 0) {
        Query b(ctx().db(), QStringLiteral("select Bank_ID from ИспПлатежи where ID=:ID"));
        b.bind(QStringLiteral("ID"), CurrentId()).open();
        if (!b.eof() && !b.isNull(QStringLiteral("Bank_ID")))
            o.firmBankId = b.integer(QStringLiteral("Bank_ID"));
    }

    // The documents as the journal shows them, in its order (the export
    // takes the invoices among them).
    QList<bank::JournalInvoice> invoices;
    for (int id : chosen) {
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const PDLogRow& r) { return r.id == id; });
        if (row != m_rows.cend())
            invoices.append({row->id, row->date.toString(QStringLiteral("dd.MM.yyyy")), row->numberText});
    }

    // The paying firm's purpose templates: for one order and for several.
    QString single, common;
    if (o.firmId > 0) {
        Query f(ctx().db(), QStringLiteral("select SinglePayment, CommonPayment from Фирмы where ID=:ID"));
        f.bind(QStringLiteral("ID"), o.firmId).open();
        single = f.str(QStringLiteral("SinglePayment"));
        common = f.str(QStringLiteral("CommonPayment"));
    }
    AppContext& c = ctx();
    const bank::PurposeTemplate purpose = [&c, single, common](const QList<int>& ids) {
        return GetPaymentPurpose(c, ids, single, common);
    };

    QString next;
    if (ExportPaymentOrders(ctx(), host(), invoices, o, MakePayment->isChecked(), AskPaymentOrderFile, &next, purpose)
        && !next.isEmpty())
        PayPaymentOrder->setText(next);
}

}  // namespace kv

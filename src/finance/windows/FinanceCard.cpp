/*
 * Gives the payment cards their buttons, their keys and the order of a save. OKBtnClick runs the
 * derived card's Store; a BookingError becomes an information dialog, and other errors go to the
 * guard around it. Only after Store has returned are the notices sent and the window closed, so a
 * failed save leaves the input on screen.
 */
#include "finance/windows/FinanceCard.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

void SendBookingNotices(TChildWindowHost* host, const Booking& b)
{
    const OrderEventMailer mailer = FindOrderEventMailer(host);
    if (!mailer)
        return;
    // Each notice has its own guard: the booking is stored by now, and one failed mail must not
    // hold back the rest.
    for (const PaymentNotice& n : b.notices)
        ui::RunGuarded([&] { mailer(n.event, n.orderId, n.byOrders); });
}

bool RunBookingCommand(AppContext& ctx, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const BookingError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return false;
    }
}

TFinanceCard::TFinanceCard(AppContext& ctx) : TChildForm(ctx)
{
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    // The row belongs to no layout until the derived card adds it through ButtonRow.
    m_buttons = row;
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TFinanceCard::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

void TFinanceCard::OKBtnClick()
{
    // Enter calls this method directly, past the button, so a disabled button has to be checked
    // here.
    if (!OKBtn->isEnabled())
        return;
    Booking b;
    // Stays false when the guard catches an error before the assignment.
    bool stored = false;
    ui::RunGuarded([&] { stored = RunBookingCommand(ctx(), [&] { b = Store(); }); });
    if (!stored)
        return;
    SendBookingNotices(host(), b);
    CloseWindow();
}

void TFinanceCard::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        if (!HelpPage.isEmpty()) {
            OpenHelpPage(ctx(), HelpPage);
            return;
        }
        break;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused button gets the click, so Enter on "Отмена" closes without storing. In a
        // QPlainTextEdit Enter is left to the base class.
        QWidget* f = focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(f)) {
            button->click();
            return;
        }
        if (!qobject_cast<QPlainTextEdit*>(f)) {
            OKBtnClick();
            return;
        }
        break;
    }
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv

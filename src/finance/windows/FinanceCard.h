// What the payment windows share: a child window with "Сохранить" (or its own
// caption) and "Отмена", Enter storing it, Esc closing it, F1 its help page;
// a store that a booking refuses shows the refusal and keeps the window
// open; a store done sends the booking's e-mail notices and closes it.
#pragma once

#include "finance/PaymentBooking.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QBoxLayout;
class QPushButton;

namespace kv {

class TChildWindowHost;

// Sends the e-mail notices of a stored booking through the program's
// mailer of order events (nothing while the program has none).
void SendBookingNotices(TChildWindowHost* host, const Booking& b);

// Runs work; a booking's refusal is shown as the information dialog and
// false given. Other errors go on to the handler guard.
bool RunBookingCommand(AppContext& ctx, const std::function<void()>& work);

class TFinanceCard : public TChildForm {
    Q_OBJECT

public:
    explicit TFinanceCard(AppContext& ctx);

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Stores the window and closes it; a refusal keeps it open.
    void OKBtnClick();

protected:
    // Stores; throws BookingError to refuse. The booking made, if any.
    virtual Booking Store() = 0;
    // The buttons' row, to be placed at the bottom.
    QBoxLayout* ButtonRow() const { return m_buttons; }
    QString HelpPage;

    void keyPressEvent(QKeyEvent* e) override;

private:
    QBoxLayout* m_buttons = nullptr;
};

}  // namespace kv

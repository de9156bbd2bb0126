// The main window's telephony: "АТС" (the user's exchange settings),
// "Принять" (the latest incoming call, from the exchange or from the call
// files, opens the caller's client card), and dialling a number through the
// exchange, which the cards' "Позвонить" reach through the opener of "tel:"
// addresses when the user has an exchange set up.
#pragma once

#include <QString>

#include <functional>

namespace kv {

class TCallSettingsForm;
class TDesktopForm;
class TIncomeCallForm;

void BindTelephonyCommands(TDesktopForm& desktop);

// The dialogs of the run, made on first use.
TCallSettingsForm& CallSettingsDialog(TDesktopForm& desktop);
TIncomeCallForm& IncomeCallDialog(TDesktopForm& desktop);

// Dials the number through the user's exchange; false when the user has
// none set up (nothing is done then).
bool CallPhone(TDesktopForm& desktop, const QString& phone);
// "Принять".
void CallBtnClick(TDesktopForm& desktop);
// The caller's client card, or a message that no client has the number;
// the search for the caller set below, when it takes the call.
void IncomingCall(TDesktopForm& desktop, const QString& phone);
// The counterparty search for an incoming call (set by the program): true
// when it opened.
std::function<bool(TDesktopForm&, const QString& phone)>& IncomingCallSearch();

}  // namespace kv

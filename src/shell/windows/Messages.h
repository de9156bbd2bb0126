// The shared information and question dialogs in one call each.
#pragma once

#include "shell/windows/SharedDialog.h"

#include <QString>

namespace kv {

// Shows the information dialog modally (title, HTML text).
void ShowInformation(const QString& title, const QString& html,
                     TSharedDialog::Placement placement = TSharedDialog::Placement::OwnerFormCenter);
// Asks the yes/no question; true for "Да".
bool AskQuestion(const QString& title, const QString& html,
                 TSharedDialog::Placement placement = TSharedDialog::Placement::OwnerFormCenter);

}  // namespace kv

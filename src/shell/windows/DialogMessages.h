// The user's messages of an interactive run: the shared information,
// question and long-message dialogs; and the busy cursor while the
// interface waits for a request.
#pragma once

#include "shell/UserMessages.h"

namespace kv {

class DialogMessages : public UserMessages {
public:
    void ShowInformation(const QString& title, const QString& html) override;
    bool AskQuestion(const QString& title, const QString& html) override;
    void ShowLongInformation(const QString& title, const QString& html) override;
    std::optional<QString> AskSecret(const QString& title, const QString& label) override;
};

// The arrow with the hourglass while a request is waited for.
void InstallRequestWaitCursor();

}  // namespace kv

// The messages and questions that logic shows the user: the shared
// information, question and long-message dialogs of the desktop, reached
// through this interface so that the logic needs no window. Texts are the
// dialogs' HTML.
#pragma once

#include <QString>

#include <optional>

namespace kv {

class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void ShowInformation(const QString& title, const QString& html) = 0;
    // True for "Да".
    virtual bool AskQuestion(const QString& title, const QString& html) = 0;
    virtual void ShowLongInformation(const QString& title, const QString& html) = 0;
    // Asks for a password or a key (typed masked); nothing when cancelled or
    // when no one can be asked.
    virtual std::optional<QString> AskSecret(const QString& title, const QString& label)
    {
        Q_UNUSED(title);
        Q_UNUSED(label);
        return std::nullopt;
    }
};

// Shows nothing and answers every question "Нет": the messages of runs
// without a desktop (the background send run, tools).
class NoMessages : public UserMessages {
public:
    void ShowInformation(const QString&, const QString&) override {}
    bool AskQuestion(const QString&, const QString&) override { return false; }
    void ShowLongInformation(const QString&, const QString&) override {}
};

}  // namespace kv

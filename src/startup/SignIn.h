// Signing a user in: the check of login and password, the workstation and
// session rules, the data-scope conditions of the user, and what this
// computer remembers of the last sign-in.
#pragma once

#include "journal/DataScope.h"
#include "platform/db/Database.h"
#include "platform/sys/SecretStore.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

// What the sign-in needs to know about this computer.
struct Workstation {
    QString computerName;   // the network name, key of the remembered sign-in
    QString workstationId;  // the identifier written into the session mark
    std::function<bool()> otherInstanceRunning;

    static Workstation current();
};

// A refusal, shown in the information dialog.
struct SignInMessage {
    QString title;
    QString text;
};

class SignInService {
public:
    SignInService(db::Database& db, bool internetServer, bool terminalMode, Workstation workstation,
                  SecretStore* secrets, QString secretScope);

    struct Prefill {
        bool savePasswordVisible = true;
        bool savePasswordChecked = true;  // as designed
        bool loginTag = false;            // the login is not to be remembered
        QString login;
        QString password;
        enum class Focus { Login, Password, Remember } focus = Focus::Login;
    };
    // What the sign-in window shows when it opens.
    Prefill LoadPrefill(SettingsStore& settings);

    // The sign-in; nothing on success (the session is filled, marked and
    // remembered), the refusal otherwise. Database errors reach the caller.
    // The age of the other workstation's session is told by the clock that
    // stamps the audit log, the database's, unless `now` is given.
    std::optional<SignInMessage> SignIn(const QString& login, const QString& password, const Prefill& box,
                                        Session& session, QStringList* favorites,
                                        const QDateTime& now = QDateTime());

    // After a sign-in: the user asked to remember the password, but no
    // secret store of the desktop took it (it is not remembered).
    bool passwordNotRemembered() const { return m_passwordNotRemembered; }
    static SignInMessage passwordNotRememberedMessage();

    static SignInMessage emptyFields();
    static SignInMessage wrongCredentials();
    static SignInMessage secondCopy();
    static SignInMessage sessionLocked();
    static SignInMessage badScope();

private:
    QString secretKey(const QString& login) const;
    static bool keepsPassword(const Prefill& box);
    // What this computer remembers: the login in Автовход (inside the
    // sign-in's transaction), the password in the keyring (after it).
    void rememberLogin(const QString& login, const Prefill& box);
    void rememberPassword(const QString& login, const QString& password, const Prefill& box);

    db::Database& m_db;
    bool m_internetServer;
    bool m_terminalMode;
    Workstation m_ws;
    SecretStore* m_secrets;
    QString m_secretScope;
    bool m_passwordNotRemembered = false;
};

}  // namespace kv

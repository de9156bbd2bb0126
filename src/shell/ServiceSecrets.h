// The passwords and keys of the outside services (the users' mail accounts,
// the SMS gateway, the telephone exchanges, the tracking service, the cargo
// insurer) live in the desktop's secret store of each workstation, never in
// the shared database.
//
// A secret is named by its key ("MAIL_PASS_3", "MangoSign_3", "SMS_PASS"),
// kept in the store under this database's scope, so that two databases'
// secrets never mix. Reading looks in this run's memory, then in the store;
// a value that an older version of the program left in the database
// (Константы, or the SMS gateway's row) is taken over into the store of the
// workstation that reads it, and stays in the database for the other
// workstations until an administrator clears the database of them. A
// workstation that finds a secret nowhere asks the user for it once, when it
// is first needed, and keeps the answer.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// The key of the SMS gateway's password (its row of the table SMS held it).
inline const QString kSmsPasswordSecret = QStringLiteral("SMS_PASS");

class ServiceSecrets {
public:
    explicit ServiceSecrets(AppContext& ctx) : m_ctx(ctx) {}

    // The secret of the key as this workstation knows it; nothing when it
    // knows none. Never asks.
    std::optional<QString> Read(const QString& key);
    // The secret as this workstation's store (or this run) keeps it, never
    // what an older version left in the database. Never asks.
    std::optional<QString> ReadKept(const QString& key);
    // Keeps the secret in the store and this run's memory. False when no
    // store took it (it is then remembered for this run only).
    bool Write(const QString& key, const QString& secret);
    // Forgets the secret on this workstation.
    void Remove(const QString& key);
    // Read, else the user is asked (title, label) and the answer kept; an
    // empty answer or a cancel gives nothing.
    std::optional<QString> Need(const QString& key, const QString& title, const QString& label);

    // The keys of every secret an older version left in the database.
    QStringList KeysInDatabase();
    // The administrator's command: every secret left in the database is
    // taken over by this workstation, then removed from the database; the
    // number of secrets removed. Needs the right ACCESS_CONTROL_SYSTEM.
    int ClearDatabase();

    // What the store of this workstation is called in messages.
    static QString NotRememberedText();

private:
    QString scoped(const QString& key) const;
    std::optional<QString> legacy(const QString& key);

    AppContext& m_ctx;
    // This run's secrets by their scoped key: a switch to another database
    // file reads that file's own.
    QHash<QString, QString> m_run;
};

}  // namespace kv

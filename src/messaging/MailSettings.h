// The mail settings of the signed-in user for an own firm, as the mail
// settings window keeps them: the sender, the address, the login, the
// server, the port and the connection's security in Константы, the password
// in the workstation's secret store (ServiceSecrets.h, key "MAIL_PASS" and
// the suffix). The firm's own keys are read when the firm has an address of
// its own, else the user's common ones.
#pragma once

#include "platform/net/SmtpClient.h"

#include <QString>

namespace kv {

namespace db {
class Database;
}
class AppContext;
class SettingsStore;

struct MailSettings {
    QString SenderName;
    QString EMail;
    QString Login;
    QString Password;
    QString SMTP;
    QString Port;
    // "SSL", "STARTTLS" or "NONE"; empty: SSL on port 465, STARTTLS on any
    // other. Plain SMTP only when the user chose it.
    QString Security;
    // Certificates to trust instead of the system's (tests).
    QString CaFile;
    // The whole conversation of one message, and its connect.
    int TimeoutSeconds = 120;
    int ConnectTimeoutSeconds = 15;
    // The keys' suffix the values were read under ("_3" or "_3_5").
    QString Suffix;

    // Server, port, login and password are there and the port is a number.
    bool Complete() const;
    int PortNumber() const;
    net::SmtpSecurity SecurityMode() const;
    bool Plain() const { return SecurityMode() == net::SmtpSecurity::None; }
    // The sender's address: EMail, or the login when it is empty.
    QString SenderAddress() const;
    net::SmtpOptions Options() const;
};

// The question asked before a send by hand over plain SMTP (its answer holds
// for that send only): the server named, the risk told.
QString PlainMailQuestion(const MailSettings& settings);

// "_<user>" or "_<user>_<firm>" as the keys of the firm are there.
QString MailSettingsSuffix(SettingsStore& settings, int userId, int firmId);
// The key of the password in the secret store: "MAIL_PASS" and the suffix.
QString MailPasswordKey(const QString& suffix);

// How the password is had: as this workstation knows it (the settings
// window), or asked for when the workstation knows none and everything else
// for sending is there (sending).
// KeptOnly: as the workstation's secret store keeps it, never from the
// database nor asked (the background run, which nobody watches).
enum class MailPassword { Known, AskWhenMissing, KeptOnly };
MailSettings LoadMailSettings(AppContext& ctx, int userId, int firmId, MailPassword password = MailPassword::Known);

// Stores the settings and the signature of the user, for the firm (firm > 0)
// or the common ones; a value equal to the stored one is not written again.
// The password goes to the secret store; an empty one keeps the password
// stored. False when the secret store did not take the password.
bool StoreMailSettings(AppContext& ctx, int userId, int firmId, const MailSettings& values, const QString& signature);
// Whether the user has settings of any firm; deletes them all (the common
// ones and other users' stay), the firms' passwords on this workstation too.
bool HasFirmMailSettings(db::Database& db, int userId);
void DeleteFirmMailSettings(AppContext& ctx, int userId);

// The e-mail signature: "SIGNATURE_<user>_<firm>", else "SIGNATURE_<user>".
QString LoadSignature(SettingsStore& settings, int userId, int firmId);
// The signature under a message of the user written for the firm: the
// stored one, else the text file "Подпись.txt" of the firm's blanks folder
// or of the blanks folder, else "С уважением," with the user's name and the
// firm's.
QString MessageSignature(AppContext& ctx, int userId, int firmId, const QString& userName, const QString& firmName);

}  // namespace kv

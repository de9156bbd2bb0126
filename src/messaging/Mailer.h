// Sending e-mail: one message to the recipients of a draft, or one message
// per entry of a mass run, over SMTP with the mail settings of the own firm.
// The conversation with the server runs on a worker while the interface
// goes on painting (net::RunWaiting); each sent message gets its row in
// Отправленные and its audit line, and every message's outcome is told as
// it was: sent, sent but not journalled, refused address, failed.
#pragma once

#include "messaging/MailSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

class AppContext;

struct MailDraft {
    int Order_ID = 0;   // the order the message is about; 0 none
    int SendType = 0;   // the order's sent mark to set after the run (1..4); 0 none
    int Firm_ID = 0;
    // One or more addresses separated by ";" (or ","): all get the message.
    QString Recipients;
    QString Subject;
    QString Body;
    QStringList Files;
    // Every file of Files belongs to the message (a queued request): one
    // that is not there keeps every entry (NotTried, told as missing), so
    // that no message goes without it.
    bool FilesRequired = false;
    QString SendInfo;   // written into the audit line of each sent message
    // The user answered "Да" to the question of plain SMTP for this very
    // send. Without it nothing goes over a connection the settings leave
    // unencrypted: every entry is kept (NotSecure).
    bool PlainConfirmed = false;
    // A mass run: one message per entry, each entry as Recipients.
    bool MultiSend = false;
    QStringList AddressList;
    // With MultiSend: the body of entry i (templates filled per recipient);
    // empty: Body for every entry.
    std::function<QString(int index)> BodyFor;
    // With MultiSend: files of entry i attached before Files (a blank
    // filled for that recipient); a file that is not there is told as
    // missing and the message goes without it.
    std::function<QStringList(int index)> FilesFor;
};

enum class MailOutcome {
    Sent,
    SentNotJournalled,  // the server took it; its row or audit line failed
    BadAddress,         // refused before sending: not an address
    Failed,             // the server refused it or did not answer
    NotTried,           // the run stopped before it (the server does not answer)
    NotSecure,          // kept: plain SMTP that nobody confirmed for this send
};

// The error of a message kept because the connection would be plain.
inline const QString kMailNotSecureError =
    QStringLiteral("Соединение с почтовым сервером не защищено: письмо не отправлено");

struct MailResult {
    QString Recipient;
    MailOutcome Outcome = MailOutcome::NotTried;
    QString Error;
};

struct MailRun {
    QList<MailResult> Results;
    QStringList MissingFiles;  // attachments that were not there
    int Count(MailOutcome outcome) const;
    // The messages that did not reach the server.
    int Failures() const;
    bool AllSent() const { return Failures() == 0 && Count(MailOutcome::SentNotJournalled) == 0; }
};

// The addresses of a recipient text: split at ";" and ",", blanks around
// them dropped, nothing else changed.
QStringList SplitAddresses(const QString& text);

// Sets the order's sent mark (1 client document, 2 performer document, 3
// client SMS, 4 performer SMS) and its date; a set mark stays set.
void SetOrderSentState(AppContext& ctx, int orderId, int stateType);

namespace net {
class SmtpSession;
}

class Mailer {
public:
    explicit Mailer(AppContext& ctx);
    ~Mailer();

    // Called after each message with the number done and the total.
    std::function<void(int done, int total)> Progress;
    // Asked before each message of a run: true stops it there (what was
    // sent stays sent; the rest is reported as not tried).
    std::function<bool()> Stopped;
    // Keeps the connection to each mail server from one Send to the next,
    // for a run of separate messages (the notifications of a bulk command):
    // one connection and one login per server for the whole run; a server
    // that did not answer is not asked again. They close with the Mailer.
    bool KeepConnections = false;

    MailRun Send(const MailDraft& draft, const MailSettings& settings);

private:
    struct Attachment {
        QString name;
        QByteArray data;
    };
    MailResult sendOne(const MailDraft& draft, const MailSettings& settings, const QString& recipient,
                       const QString& body, const QList<Attachment>& attachments);
    struct Connection;
    Connection& connection(const MailSettings& settings);
    AppContext& m_ctx;
    QList<Attachment> m_attachments;
    bool m_serverSilent = false;  // the last message timed out
    // The run's connections, one per mail server.
    std::vector<std::unique_ptr<Connection>> m_connections;
    Connection* m_current = nullptr;
};

}  // namespace kv

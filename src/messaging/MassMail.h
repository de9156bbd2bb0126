// The lists of the mass e-mail: active clients and their active contacts,
// performers and their contacts (limited by category, vehicle type and
// tags), or the contacts of the CRM; each row an addressee with the ID of
// the client, performer or contact it belongs to. Also the clients that owe
// a firm money past their payment term, and the run that sends one message
// per ticked row.
#pragma once

#include "messaging/Mailer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class AppContext;

struct MassMailRow {
    int ID = 0;         // the client, performer or CRM contact
    QString Name;       // the client, performer or contact
    QString Contact;    // the contact person; "" for the owner's own address
    QString EMail;      // one or more addresses joined by ";"
    // "<b>Name</b>" or "<b>Name</b> — Contact", the name escaped.
    QString Html() const;
    // The same as plain text (search).
    QString Text() const;
};

// A stored address field as the list shows it: each address of the field
// (separated by "," or ";") with a display name dropped ("Иван <a@x.ru>"
// gives "a@x.ru") and the blanks around it, joined by ";". Nothing else is
// changed: "a+b@x.ru" stays as it is.
QString CleanMailAddress(const QString& stored);

// Adds rows under the list's admission rule: an address is listed when it
// is not empty, differs from the one listed just before and, with unique,
// is not yet in the list.
class MassMailAdmission {
public:
    explicit MassMailAdmission(bool unique) : m_unique(unique) {}
    void add(QList<MassMailRow>& rows, MassMailRow row);

private:
    bool m_unique;
    QString m_last;
    QSet<QString> m_seen;
};

struct WorkerListFilter {
    QList<int> Only;          // these performers alone; empty: no limit
    QString Category;         // "" all
    QString AutoType;         // "" all
    QList<int> WorkerTags;
    bool EveryWorkerTag = false;
    QList<int> AutoTags;
    bool EveryAutoTag = false;
};

class MassMailLists {
public:
    explicit MassMailLists(AppContext& ctx);

    QStringList Groups();
    QStringList Categories();
    QStringList AutoTypes();   // the active vehicle types
    QStringList TemplateNames();

    // Active clients (within the user's clients) of the group ("" all): the
    // client's own address, then its active contacts' addresses.
    QList<MassMailRow> Clients(const QString& group, bool unique);
    // Active performers: each one's own address, then its active contacts'.
    QList<MassMailRow> Workers(const WorkerListFilter& filter, bool unique);
    // CRM contacts of the kind (1 potential clients, 3 other contacts): the
    // common ones and the user's own.
    QList<MassMailRow> Crm(int contactType);
    // The clients with an unpaid order of the firm whose payment term ended
    // before today.
    QSet<int> Debtors(int firmId);
    // The active firm of that name; 0 when none.
    int FirmID(const QString& name);

private:
    AppContext& m_ctx;
};

// A mass mailing: one message per address, with a template filled for
// each recipient when one is given.
struct MassMailing {
    QString Subject;
    QString Body;
    QStringList Files;
    int Firm_ID = 0;
    // 1 the IDs are clients, 2 performers; 0 no template filling.
    int SendMode = 0;
    QStringList Addresses;
    QList<int> IDs;           // parallel to Addresses
    // A Word blank filled per recipient and attached (its full path); "" none.
    QString BlankFile;
};

class MassMailRun {
public:
    explicit MassMailRun(AppContext& ctx);
    std::function<void(int done, int total)> Progress;
    std::function<bool()> Stopped;
    MailRun Send(const MassMailing& mailing, const MailSettings& settings);

private:
    AppContext& m_ctx;
};

// The end message of a mass run: its title is "Рассылка завершена".
QString MassMailSummary(const MailRun& run);

}  // namespace kv

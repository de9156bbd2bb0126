// The e-mail templates: rows of SMS marked "MAIL-TEMPLATE", each a name, a
// subject, a body with placeholders, an optional blank and the order event
// on which it is mailed automatically (with the recipients and whether it
// goes without the composer).
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

struct MailTemplate {
    int ID = 0;
    QString Name;     // ServiceLogin
    QString Subject;  // ServiceAddress
    QString Body;     // CLT_MSG
    QString Blank;    // WRK_MSG: a blank's name in the blanks folder, without ".doc"
    QString FromName;
    QString SendEvent;
    bool UserNotify = false;
    bool ClientNotify = false;
    bool WorkerNotify = false;
    bool AutoSend = false;

    // The service template of the debt letter.
    bool IsDebt() const { return FromName == u"_DEBT_"; }
};

inline const QString kMailTemplateKind = QStringLiteral("MAIL-TEMPLATE");

// The events a template can be bound to, in list order: caption and code.
// The order statuses are listed when the statuses are in use.
QList<QPair<QString, QString>> MailEvents(AppContext& ctx);

class MailTemplateStore {
public:
    explicit MailTemplateStore(AppContext& ctx);

    QList<MailTemplate> List();
    std::optional<MailTemplate> Load(int id);
    std::optional<MailTemplate> LoadByName(const QString& name);
    // Creates (ID 0) or stores the name, subject, body and blank; refuses an
    // empty name, a name any row of SMS holds, and a blank name that is not a
    // plain file name. Sets ID of a new template.
    Refusal Save(MailTemplate& t);
    // Refuses the debt template; asks nothing.
    Refusal Delete(int id);
    // The event and its flags; an empty event keeps none. Refuses a
    // template that is no longer there.
    Refusal SaveSending(const MailTemplate& t);
    // The templates bound to an event that mail at least one recipient.
    QList<MailTemplate> ForEvent(const QString& event);

private:
    AppContext& m_ctx;
};

// A blank's name is a plain name: no folder, no "..", nothing that leads out
// of the blanks folder.
bool PlainBlankName(const QString& name);

}  // namespace kv

/*
 * Builds links for calls, chats and mail from the text of card fields. Input with nothing usable
 * gives an empty string, except for mail, which gives a link even without addresses.
 */
#include "clients/ContactLinks.h"

#include "shell/ValueHelpers.h"

#include <QUrl>

namespace kv {

namespace {

QString encoded(const QString& s, const QByteArray& keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s, keep));
}

QString digitsToDial(const QString& phone)
{
    // Text without a single digit never reaches NormalizeDialPhone, so a remark typed into a phone
    // field gives no number.
    bool any = false;
    for (const QChar c : phone)
        any = any || c.isDigit();
    return any ? NormalizeDialPhone(phone) : QString();
}

}  // namespace

QString PhoneCallUrl(const QString& phone)
{
    const QString d = digitsToDial(phone);
    return d.isEmpty() ? QString() : QStringLiteral("tel:+") + encoded(d);
}

QString WhatsAppUrl(const QString& phone)
{
    QString d = GetMobilePhone(phone);
    if (d.isEmpty())
        d = digitsToDial(phone);
    return d.isEmpty() ? QString() : QStringLiteral("whatsapp://send?phone=") + encoded(d);
}

QString SkypeChatUrl(const QString& name)
{
    const QString n = name.trimmed();
    return n.isEmpty() ? QString() : QStringLiteral("skype:") + encoded(n) + QStringLiteral("?chat");
}

QString MailToUrl(const QStringList& addresses, const QString& subject)
{
    QStringList to;
    // The @ stays readable, while a comma inside an address is encoded and cannot be taken for the
    // separator.
    for (const QString& a : addresses)
        if (!a.trimmed().isEmpty())
            to << encoded(a.trimmed(), "@");
    return QStringLiteral("mailto:") + to.join(u',') + QStringLiteral("?subject=") + encoded(subject);
}

}  // namespace kv

// The addresses with which the cards hand a phone, a messenger or an e-mail
// to the desktop's programs (the opener): every part of them encoded, so
// that what a field holds can only ever be the number, the name or the
// address it stands for.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

// "tel:+" and the digits of the first number, beginning with 7; "" without
// digits.
QString PhoneCallUrl(const QString& phone);
// "whatsapp://send?phone=" and the mobile form of the number (its digits to
// dial when it is no mobile number); "" without digits.
QString WhatsAppUrl(const QString& phone);
// "skype:" and the name, "?chat"; "" for an empty name.
QString SkypeChatUrl(const QString& name);
// "mailto:" with the addresses (empty ones left out) and the subject.
QString MailToUrl(const QStringList& addresses, const QString& subject);

}  // namespace kv

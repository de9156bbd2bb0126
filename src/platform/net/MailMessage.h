// A mail message as it goes to the SMTP server: headers in UTF-8 encoded
// words, the text and the attachments in base64, attachment names in UTF-8
// (RFC 2231), lines ending in CR LF.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::net {

struct MailAttachment {
    QString fileName;
    QByteArray data;
    QByteArray contentType = "application/octet-stream";
};

struct MailMessage {
    QString fromName;
    QString fromAddress;
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
    bool html = true;
    QList<MailAttachment> attachments;
    QDateTime date;  // now when not valid
};

// The message's bytes. Addresses are taken as given (check them with
// IsMailAddress); no header can be broken by the texts, which are encoded.
QByteArray BuildMailMessage(const MailMessage& message);

// A text as one or more encoded words of a header ("=?UTF-8?B?...?="),
// folded; plain ASCII without control characters stays as it is.
QByteArray EncodeHeaderText(const QString& text);

}  // namespace kv::net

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

// What keeps the message from being built: an address that is not a bare
// address (IsMailAddress; a line break in it would add header lines) or a
// content type with anything but a plain type in it. "" when none.
QString MailMessageProblem(const MailMessage& message);

// The message's bytes; empty when MailMessageProblem finds one. Addresses go
// as given, never rewritten; no header can be broken by the texts, which are
// encoded, and long subjects are folded.
QByteArray BuildMailMessage(const MailMessage& message);

// A text as one or more encoded words of a header ("=?UTF-8?B?...?="),
// folded; plain ASCII without control characters stays as it is.
QByteArray EncodeHeaderText(const QString& text);

}  // namespace kv::net

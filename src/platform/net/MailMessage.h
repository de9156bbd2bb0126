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

// The message's bytes; empty when MailMessageProblem finds one, or when a
// header line would be broken (HeaderLine). Addresses go as given, never
// rewritten; no header can be broken by the texts, which are encoded, and
// long texts are folded (RFC 2047): no line is longer than 78 characters.
QByteArray BuildMailMessage(const MailMessage& message);

// A text as one or more encoded words of a header ("=?UTF-8?B?...?="),
// folded; plain ASCII without control characters that fits a line stays as
// it is.
QByteArray EncodeHeaderText(const QString& text);

// "Name: value" and CR LF, as the builder writes every header; empty when
// the value would break the message: a CR or a LF that does not fold the
// line (CR LF and a blank), a NUL, or a line longer than 998 bytes.
QByteArray HeaderLine(const QByteArray& name, const QByteArray& value);

}  // namespace kv::net

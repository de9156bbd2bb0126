/*
 * Turns a MailMessage into the bytes for an SMTP server. BuildMailMessage first has the addresses
 * and attachment types checked, then writes the headers, the text and the attachments in that
 * order. Its headers pass through HeaderLine, which answers a malformed one with an empty result;
 * that sets a flag, and the whole message then comes back empty. Header texts are either folded at
 * blanks or turned into encoded words, and bodies go in base64, so no text has to be escaped for
 * the transport.
 */
#include "platform/net/MailMessage.h"

#include "platform/net/SmtpClient.h"

#include <QRandomGenerator>
#include <QUrl>

namespace kv::net {

namespace {

// True for an empty text too. Control characters fail, so a text with a line break takes the
// encoded way.
bool plainAscii(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    // Room for the line ends as well: 100 bytes give 136 characters in lines of 76 and 60, and 136
    // + 2 + 2 = 140 is exactly what is written.
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// The longest plain text kept as it is in a header: a line with its name.
constexpr qsizetype kPlainWord = 66;

// Expects an address that MailMessageProblem has already passed; it is written as it is.
QByteArray address(const QString& name, const QString& addr)
{
    if (name.isEmpty())
        return addr.toUtf8();
    // A plain name quoted as it is, within a line's limit.
    if (plainAscii(name) && name.size() <= 700) {
        QString quoted = name;
        // Backslashes go first; otherwise those added before the quotation marks would be doubled
        // in turn.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + quoted.toUtf8() + "\" <" + addr.toUtf8() + '>';
    }
    return EncodeHeaderText(name) + " <" + addr.toUtf8() + '>';
}

// Gives two hex digits for each byte, so 12 bytes make 24 characters.
QByteArray randomHex(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b.toHex();
}

// Writes the part's own headers, the blank line that ends them, and the body. No header may follow
// it, so the caller adds it last.
QByteArray textPart(const MailMessage& m)
{
    QByteArray p = m.html ? "Content-Type: text/html; charset=utf-8\r\n" : "Content-Type: text/plain; charset=utf-8\r\n";
    QString body = m.body;
    // Existing CR LF pairs are reduced to LF first, or they would become CR CR LF. It must happen
    // before the base64, which hides line ends from the transport.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    p += "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(body.toUtf8());
    return p;
}

// Parameters do not pass: "text/plain; charset=utf-8" fails on its semicolon.
bool plainContentType(const QByteArray& type)
{
    if (type.isEmpty() || type.size() > 127 || type.count('/') != 1)
        return false;
    for (const char c : type) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
                        || c == '.' || c == '+' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// A plain ASCII text longer than a header line is folded at its blanks.
QByteArray foldedAscii(const QString& text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    qsizetype lineLength = 9;  // "Subject: "
    for (const QByteArray& word : in.split(' ')) {
        if (!out.isEmpty()) {
            // Counts the blank before the word: at length 70 a word of 5 makes 76 and stays, one
            // of 6 makes 77 and starts a new line.
            if (lineLength + 1 + word.size() > 76) {
                out += "\r\n";
                lineLength = 0;
            }
            // Written after the line break, because a folded line has to begin with a blank;
            // HeaderLine refuses a break without one.
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
    return out;
}

}  // namespace

QString MailMessageProblem(const MailMessage& m)
{
    if (!IsMailAddress(m.fromAddress))
        return QStringLiteral("Неверный адрес отправителя: %1").arg(m.fromAddress);
    // A message with no recipients at all passes.
    for (const QString& a : m.to + m.cc) {
        if (!IsMailAddress(a))
            return QStringLiteral("Неверный адрес получателя: %1").arg(a);
    }
    for (const MailAttachment& a : m.attachments) {
        // An empty type is no problem: BuildMailMessage puts application/octet-stream in its
        // place.
        if (!a.contentType.isEmpty() && !plainContentType(a.contentType))
            return QStringLiteral("Неверный тип вложения: %1").arg(QString::fromLatin1(a.contentType));
    }
    return {};
}

namespace {

// Encoded words (RFC 2047) of at most 39 bytes (52 in base64: 64 with
// their marks, a line of 76 with a header's name), never splitting a
// character, one a line.
QByteArray encodedWords(const QString& text);

// A plain text folded at its blanks when every word fits a line; else (a
// word longer than a line, other characters) encoded words.
QByteArray headerText(const QString& text)
{
    if (plainAscii(text)) {
        bool fits = true;
        // The limit holds for each word here, not for the whole text as in EncodeHeaderText. The
        // longest word still fits after the header's name: 9 + 66 = 75 characters.
        for (const QStringView word : QStringView(text).split(u' '))
            fits = fits && word.size() <= kPlainWord;
        if (fits)
            return foldedAscii(text);
    }
    return encodedWords(text);
}

}  // namespace

// The empty result is a clear refusal, since even an empty value gives a colon, a blank and CR LF.
// The name is checked along with the value.
QByteArray HeaderLine(const QByteArray& name, const QByteArray& value)
{
    const QByteArray line = name + ": " + value;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\0')
            return {};
        if (c == '\n')
            return {};  // a line feed not after a CR
        if (c == '\r') {
            // Only a fold: CR LF and a blank.
            if (i + 2 >= line.size() || line[i + 1] != '\n' || (line[i + 2] != ' ' && line[i + 2] != '\t'))
                return {};
            if (i - lineStart > 998)
                return {};
            // Skips to the blank, so the LF of a valid fold never meets the test above; the blank
            // counts as the first character of the new line.
            i += 2;
            lineStart = i;
        }
    }
    if (line.size() - lineStart > 998)
        return {};
    return line + "\r\n";
}

QByteArray EncodeHeaderText(const QString& text)
{
    if (plainAscii(text) && text.size() <= kPlainWord)
        return text.toUtf8();
    return encodedWords(text);
}

namespace {

QByteArray encodedWords(const QString& text)
{
    QList<QByteArray> words;
    QByteArray current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character; its halves could not be encoded to UTF-8
        // separately.
        qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        i += n - 1;
        // In Cyrillic, at 2 bytes a letter, 19 letters make 38 bytes and the 20th would make 40,
        // so it opens the next word.
        if (current.size() + ch.size() > 39) {
            words << current;
            current.clear();
        }
        current += ch;
    }
    if (!current.isEmpty())
        words << current;
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Decoders drop the blank between neighbouring encoded words, so the fold adds nothing to
        // the text.
        if (i > 0)
            out += "\r\n ";
        out += "=?UTF-8?B?" + words[i].toBase64() + "?=";
    }
    return out;
}

}  // namespace

QByteArray BuildMailMessage(const MailMessage& m)
{
    if (!MailMessageProblem(m).isEmpty())
        return {};
    const QDateTime date = m.date.isValid() ? m.date : QDateTime::currentDateTime();
    const QString domain = m.fromAddress.section(u'@', 1);
    // Every header through HeaderLine: whatever a value holds, a line it
    // would break refuses the message rather than reach the server.
    bool broken = false;
    QByteArray out;
    // Remembers a refused line and carries on, so the calls below need no check of their own; the
    // flag is read at the returns.
    const auto header = [&broken](QByteArray& into, const QByteArray& name, const QByteArray& value) {
        const QByteArray line = HeaderLine(name, value);
        broken = broken || line.isEmpty();
        into += line;
    };
    header(out, "From", address(m.fromName, m.fromAddress));
    QList<QByteArray> to, cc;
    for (const QString& a : m.to)
        to << a.toUtf8();
    for (const QString& a : m.cc)
        cc << a.toUtf8();
    // One address a line, each further line a fold. A header without addresses is left out.
    if (!to.isEmpty())
        header(out, "To", to.join(",\r\n "));
    if (!cc.isEmpty())
        header(out, "Cc", cc.join(",\r\n "));
    header(out, "Subject", headerText(m.subject));
    header(out, "Date", date.toString(Qt::RFC2822Date).toLatin1());
    header(out, "Message-ID",
           '<' + randomHex(12) + '@' + (domain.isEmpty() ? QByteArray("kalvaro") : domain.toUtf8()) + '>');
    header(out, "MIME-Version", "1.0");
    if (m.attachments.isEmpty()) {
        out += textPart(m);
        return broken ? QByteArray() : out;
    }
    // The parts' bodies are base64, which has no "_", so the boundary cannot occur in them. Its
    // "=" is why the value is quoted in the header.
    const QByteArray boundary = "=_kv_" + randomHex(16);
    header(out, "Content-Type", "multipart/mixed; boundary=\"" + boundary + '"');
    // The leading CR LF ends the message's headers.
    out += "\r\n--" + boundary + "\r\n" + textPart(m);
    for (const MailAttachment& a : m.attachments) {
        const QByteArray type = a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType;
        out += "--" + boundary + "\r\n";
        QByteArray encodedName = EncodeHeaderText(a.fileName);
        encodedName.replace("\r\n ", "");
        // A quotation mark would end the quoted parameter early.
        encodedName.replace('"', "");
        header(out, "Content-Type", type + "; name=\"" + encodedName + '"');
        header(out, "Content-Transfer-Encoding", "base64");
        // A Cyrillic letter takes six characters here. After the 50 before the name, 158 such
        // letters fill the 998 allowed; a longer name makes HeaderLine refuse the line and the
        // message come back empty.
        header(out, "Content-Disposition", "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(a.fileName));
        out += "\r\n" + base64Lines(a.data);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return broken ? QByteArray() : out;
}

}  // namespace kv::net

/*
 * Runs single FTP operations through libcurl, each on a connection of its own. An operation first
 * checks its folder and names, then opens the local file if it has one, builds a Session with the
 * common options, adds its own options and calls perform, which connects and sorts a failure into
 * an FtpFailure. Transfers and listings name their target in the URL, while deleting and renaming
 * send raw commands with absolute paths. Nothing is shared between operations but the client's
 * options.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/CurlSupport.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace kv::net {

using detail::EasyHandle;
using detail::StringList;

namespace {

// Empty parts are dropped, so "/" gives no parts and "/in/" gives the same one as "/in".
QStringList folderParts(const QString& folder)
{
    return folder.split(u'/', Qt::SkipEmptyParts);
}

// "ftp://host:port/" and the folder as libcurl reads it: "%2F" first makes
// the path absolute, every part is percent-encoded.
QByteArray folderUrl(const FtpOptions& o, const QString& folder)
{
    // The colon and brackets stay unencoded so that an IPv6 host such as [::1] remains readable.
    // Folder "/a b/c" on port 21 ends as ":21/%2Fa%20b/c/"; without %2F libcurl would start from
    // the log-in folder.
    QByteArray url = "ftp://" + QUrl::toPercentEncoding(o.host, ":[]") + ':' + QByteArray::number(o.port) + "/%2F";
    const QStringList parts = folderParts(folder);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    return url + '/';
}

QByteArray fileUrl(const FtpOptions& o, const QString& folder, const QString& name)
{
    return folderUrl(o, folder) + QUrl::toPercentEncoding(name);
}

// The path a command names on the server.
QByteArray serverPath(const QString& folder, const QString& name)
{
    // "/in/out" and "a.txt" give "/in/out/a.txt". For the root the join is empty and p is already
    // "/", so no second slash is added. Nothing is percent-encoded, since the command takes the
    // path as it is.
    QString p = u'/' + folderParts(folder).join(u'/');
    if (!p.endsWith(u'/'))
        p += u'/';
    return (p + name).toUtf8();
}

// Gives libcurl the next piece of the upload. Zero means the end of the file, so a read error must
// return the abort code instead, or a cut-off file would pass for a whole one.
size_t readFile(char* buffer, size_t size, size_t count, void* user)
{
    const qint64 n = static_cast<QFile*>(user)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Any count other than the one offered makes libcurl stop with CURLE_WRITE_ERROR, which perform
// reports as a transfer failure.
size_t writeFile(char* data, size_t size, size_t count, void* user)
{
    const qint64 n = qint64(size * count);
    return static_cast<QSaveFile*>(user)->write(data, n) == n ? size_t(n) : 0;
}

// Collects a listing up to 16 MiB in memory; the block that would pass this limit is refused, and
// the listing fails as a whole instead of coming back shortened.
size_t writeText(char* data, size_t size, size_t count, void* user)
{
    auto* text = static_cast<QByteArray*>(user);
    const qint64 n = qint64(size * count);
    if (text->size() + n > 16 * 1024 * 1024)
        return 0;
    text->append(data, qsizetype(n));
    return size_t(n);
}

FtpResult badName(const QString& what)
{
    FtpResult r;
    r.failure = FtpFailure::BadName;
    r.error = QStringLiteral("Недопустимое имя: %1").arg(what);
    return r;
}

// One easy handle with the options common to all operations. The operation sets its own options
// through curl(), which is null when no handle could be made, and then calls perform, which
// reports that case, so callers need no error path for it.
class Session {
public:
    Session(const FtpOptions& o) : m_o(o)
    {
        detail::InitCurl();
        CURL* c = m_h.curl;
        if (!c)
            return;
        m_user = o.user.isEmpty() ? QByteArray("anonymous") : o.user.toUtf8();
        m_password = o.password.toUtf8();
        // Plain "ftp" is enough for TLS too, because CURLOPT_USE_SSL upgrades the connection after
        // it is made.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.constData());
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(o.connectTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(o.timeoutSeconds));
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // libcurl keeps this pointer and writes to it during the transfer, so m_error has to live
        // as long as the handle is used.
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_error);
        curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);  // passive
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);  // binary
        // ALL makes the transfer fail when TLS cannot be had, while TRY goes on without it.
        // EffectiveTls decides, not o.tls itself.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(EffectiveTls(o) == FtpTls::Required ? CURLUSESSL_ALL
                                                  : EffectiveTls(o) == FtpTls::Try    ? CURLUSESSL_TRY
                                                                                      : CURLUSESSL_NONE));
        detail::SetTlsRules(c, o.caFile);
    }

    CURL* curl() const { return m_h.curl; }

    // Performs the exchange; `onDenied` is what a refused folder or command
    // means for this operation.
    FtpResult perform(const QByteArray& url, FtpFailure onDenied, FtpFailure onTransfer)
    {
        FtpResult r;
        if (!m_h.curl) {
            r.failure = FtpFailure::Connect;
            r.error = QStringLiteral("Не удалось создать FTP-соединение");
            return r;
        }
        curl_easy_setopt(m_h.curl, CURLOPT_URL, url.constData());
        const CURLcode code = curl_easy_perform(m_h.curl);
        if (code == CURLE_OK) {
            r.ok = true;
            return r;
        }
        r.error = detail::FailureText(code, m_error);
        switch (code) {
        // The same refusal means different things: for store it is the folder, for load the
        // transfer.
        case CURLE_REMOTE_ACCESS_DENIED:
            r.failure = onDenied;
            break;
        case CURLE_UPLOAD_FAILED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_QUOTE_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_WRITE_ERROR:
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            r.failure = onTransfer;
            break;
        // These can strike before or after the log-in, so the code alone does not tell whether the
        // server was reached.
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: {
            // After the log-in the server names its entry folder.
            char* entry = nullptr;
            curl_easy_getinfo(m_h.curl, CURLINFO_FTP_ENTRY_PATH, &entry);
            r.failure = entry ? onTransfer : FtpFailure::Connect;
            break;
        }
        // What is left, such as an unknown host, a refused log-in or a TLS failure, counts as a
        // failure to connect.
        default:
            r.failure = FtpFailure::Connect;
            break;
        }
        return r;
    }

private:
    const FtpOptions& m_o;
    EasyHandle m_h;
    QByteArray m_user, m_password;
    char m_error[CURL_ERROR_SIZE] = {};
};

}  // namespace

FtpClient::FtpClient(FtpOptions options) : m_options(std::move(options)) {}

// Try with a password becomes Required, so Session asks for CURLUSESSL_ALL; Try without one stays
// Try, and the other settings pass unchanged.
FtpTls EffectiveTls(const FtpOptions& options)
{
    // A password never travels in clear because the server did not offer
    // TLS: "when offered" holds only for a log-in without one.
    if (options.tls == FtpTls::Try && !options.password.isEmpty())
        return FtpTls::Required;
    return options.tls;
}

// Tells whether a name can stand as one path part. Slashes would lead to another folder, and a
// line break would end the command that serverPath's result is put into. The limit of 255 counts
// UTF-16 units, and a name of blanks alone is refused.
bool FtpClient::IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return !name.trimmed().isEmpty();
}

// Accepts absolute paths whose parts are all plain names; "/" passes, having no parts.
bool FtpClient::IsPlainFolder(const QString& folder)
{
    if (!folder.startsWith(u'/') || folder.contains(u'\\'))
        return false;
    for (const QString& part : folderParts(folder)) {
        if (!IsPlainName(part))
            return false;
    }
    // folderParts has already dropped empty parts, so "/a//b" would otherwise pass and be used as
    // "/a/b".
    return !folder.contains(QStringLiteral("//"));
}

FtpResult FtpClient::store(const QString& localFile, const QString& folder, const QString& name) const
{
    if (!IsPlainFolder(folder))
        return badName(folder);
    if (!IsPlainName(name))
        return badName(name);
    QFile in(localFile);
    if (!in.open(QIODevice::ReadOnly)) {
        FtpResult r;
        r.failure = FtpFailure::Local;
        r.error = in.errorString();
        return r;
    }
    // The file is declared before the session and so outlives the handle that reads from it.
    Session s(m_options);
    if (CURL* c = s.curl()) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFile);
        curl_easy_setopt(c, CURLOPT_READDATA, &in);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
        // Folders missing on the way are created when the server refuses to enter them.
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    }
    return s.perform(fileUrl(m_options, folder, name), FtpFailure::Folder, FtpFailure::Transfer);
}

FtpResult FtpClient::load(const QString& folder, const QString& name, const QString& localFile) const
{
    if (!IsPlainFolder(folder))
        return badName(folder);
    if (!IsPlainName(name))
        return badName(name);
    // Data goes to a temporary file until commit, so a failed download leaves an existing local
    // file as it was.
    QSaveFile out(localFile);
    if (!out.open(QIODevice::WriteOnly)) {
        FtpResult r;
        r.failure = FtpFailure::Local;
        r.error = out.errorString();
        return r;
    }
    Session s(m_options);
    if (CURL* c = s.curl()) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    }
    FtpResult r = s.perform(fileUrl(m_options, folder, name), FtpFailure::Transfer, FtpFailure::Transfer);
    if (!r.ok) {
        out.cancelWriting();
        return r;
    }
    // The transfer has succeeded by now, so r.ok has to be taken back when the file cannot be put
    // in place.
    if (!out.commit()) {
        r.ok = false;
        r.failure = FtpFailure::Local;
        r.error = out.errorString();
    }
    return r;
}

FtpResult FtpClient::remove(const QString& folder, const QString& name) const
{
    if (!IsPlainFolder(folder))
        return badName(folder);
    if (!IsPlainName(name))
        return badName(name);
    Session s(m_options);
    StringList commands;
    commands.append("DELE " + serverPath(folder, name));
    if (CURL* c = s.curl()) {
        // No file or listing is transferred; the session exists only to carry the quoted command.
        // The URL names just the root, since the command has the full path.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_QUOTE, commands.list);
    }
    return s.perform(folderUrl(m_options, QStringLiteral("/")), FtpFailure::Transfer, FtpFailure::Transfer);
}

FtpResult FtpClient::rename(const QString& folder, const QString& from, const QString& to) const
{
    if (!IsPlainFolder(folder))
        return badName(folder);
    if (!IsPlainName(from))
        return badName(from);
    if (!IsPlainName(to))
        return badName(to);
    Session s(m_options);
    StringList commands;
    // RNFR names the old path and RNTO must follow it directly. libcurl stops at the first refused
    // command, so RNTO is not sent when the old name is unknown.
    commands.append("RNFR " + serverPath(folder, from));
    commands.append("RNTO " + serverPath(folder, to));
    if (CURL* c = s.curl()) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_QUOTE, commands.list);
    }
    return s.perform(folderUrl(m_options, QStringLiteral("/")), FtpFailure::Transfer, FtpFailure::Transfer);
}

FtpResult FtpClient::list(const QString& folder) const
{
    if (!IsPlainFolder(folder))
        return badName(folder);
    Session s(m_options);
    QByteArray text;
    if (CURL* c = s.curl()) {
        // Asks for bare names, one to a line, instead of a detailed listing whose layout differs
        // between servers.
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeText);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &text);
    }
    FtpResult r = s.perform(folderUrl(m_options, folder), FtpFailure::Folder, FtpFailure::Transfer);
    if (r.ok) {
        for (QByteArray line : text.split('\n')) {
            // Only the line's end goes: a name may begin or end with a blank.
            if (line.endsWith('\r'))
                line.chop(1);
            const QString n = QString::fromUtf8(line);
            // Some servers answer with paths, so only the part after the last slash is kept:
            // "/in/a.txt" becomes "a.txt".
            if (!n.trimmed().isEmpty() && n != u"." && n != u"..")
                r.names << n.section(u'/', -1);
        }
    }
    return r;
}

FtpResult FtpClient::makeDir(const QString& folder) const
{
    if (!IsPlainFolder(folder))
        return badName(folder);
    Session s(m_options);
    if (CURL* c = s.curl()) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        // Entering the folder named by the URL is what creates it, so a folder that already exists
        // gives success too.
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    }
    return s.perform(folderUrl(m_options, folder), FtpFailure::Folder, FtpFailure::Folder);
}

}  // namespace kv::net

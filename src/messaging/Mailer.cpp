/*
 * Sends a draft by SMTP and reports what became of each message. Send turns the draft into a list
 * of entries, reads the attachments and passes the entries one by one to sendOne, which checks the
 * addresses, builds the message, hands it to the SMTP session and then writes the journal row.
 * Both work on the same current connection; a timeout noted by sendOne makes Send give up the rest
 * of the run. Once at least one message has reached the server, Send has the order's sent mark
 * set.
 */
#include "messaging/Mailer.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QRegularExpression>

#include <exception>
#include <optional>

namespace kv {

using db::Query;

int MailRun::Count(MailOutcome outcome) const
{
    int n = 0;
    for (const MailResult& r : Results)
        n += r.Outcome == outcome ? 1 : 0;
    return n;
}

// SentNotJournalled is left out because the server has taken that message; AllSent tests for it
// separately.
int MailRun::Failures() const
{
    return Count(MailOutcome::BadAddress) + Count(MailOutcome::Failed) + Count(MailOutcome::NotTried)
           + Count(MailOutcome::NotSecure);
}

// Empty pieces are dropped, so "a; ,b;" gives a and b. A text of separators and blanks alone gives
// an empty list, which sendOne reports as BadAddress.
QStringList SplitAddresses(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

void SetOrderSentState(AppContext& ctx, int orderId, int stateType)
{
    // Indexed by stateType - 1, so the order here must follow the mark numbers 1 to 4.
    static const char* const dateColumns[] = {"CltDocDate", "WrkDocDate", "CltSmsDate", "WrkSmsDate"};
    if (orderId <= 0 || stateType < 1 || stateType > 4)
        return;
    ctx.CheckConnection();
    // The mark is written over the state it was worked out from: another
    // mark of the order set meanwhile on another workstation makes the
    // state read again, so that neither mark is lost.
    std::optional<qlonglong> before;
    // An empty "before" also stands for a null state. Without this flag the first pass would take
    // an order with a null state for one already marked, and write nothing.
    bool wroteNothing = false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::optional<qlonglong> stored;
        {
            Query q(ctx.db(), QStringLiteral("select SentState from Заказы where ID=:ID"));
            q.bind(QStringLiteral("ID"), orderId).open();
            if (q.eof())
                return;
            if (!q.isNull(QStringLiteral("SentState")))
                stored = q.int64(QStringLiteral("SentState"));
        }
        // The server counts the rows it changed: a state it left as it was
        // is already what this mark makes of it.
        if (wroteNothing && stored == before)
            break;
        // The state is a five-digit number whose leading 1 keeps the zeros in place; digit N after
        // it is mark N. A null or out-of-range state starts again from 10000. Mark 2 on a null
        // state gives 10100, and mark 4 on top of that gives 10101.
        qlonglong state = stored.value_or(0);
        if (state <= 10000 || state > 11111)
            state = 10000;
        QString digits = QString::number(state);
        digits[stateType] = u'1';
        Query u(ctx.db());
        u.add(QStringLiteral("update Заказы set SentState=:S, %1=:D where ID=:ID").arg(QLatin1String(dateColumns[stateType - 1])));
        // In SQL a comparison with null is never true, so a null state needs a condition of its
        // own, and :Old is bound just when there is a value.
        u.add(stored ? QStringLiteral("and SentState=:Old") : QStringLiteral("and SentState is null"));
        u.bind(QStringLiteral("S"), digits.toInt()).bind(QStringLiteral("D"), ctx.clock().now()).bind(QStringLiteral("ID"), orderId);
        if (stored)
            u.bind(QStringLiteral("Old"), *stored);
        if (u.exec() > 0)
            break;
        // No row changed: either the state was altered since it was read or the server counted an
        // identical row as unchanged. The next read tells the two apart by comparing with this
        // value.
        before = stored;
        wroteNothing = true;
    }
    ctx.notices().post({QStringLiteral("Заказы"), orderId, Change::Kind::Changed});
}

// The options are kept beside the session so that a later Send can find the connection by its
// settings. The silent flag lives as long as the connection does.
struct Mailer::Connection {
    net::SmtpOptions options;
    net::SmtpSession session;
    bool silent = false;  // the server did not answer in time
    explicit Connection(const net::SmtpOptions& o) : options(o), session(o) {}
};

namespace {

// The login and the timeouts count too: after any of these settings changes, a new connection is
// made instead of reusing a session that has the old ones.
bool SameServer(const net::SmtpOptions& a, const net::SmtpOptions& b)
{
    return a.host == b.host && a.port == b.port && a.security == b.security && a.user == b.user
           && a.password == b.password && a.caFile == b.caFile && a.timeoutSeconds == b.timeoutSeconds
           && a.connectTimeoutSeconds == b.connectTimeoutSeconds;
}

}  // namespace

Mailer::Mailer(AppContext& ctx) : m_ctx(ctx) {}

Mailer::Connection& Mailer::connection(const MailSettings& settings)
{
    const net::SmtpOptions o = settings.Options();
    for (const auto& c : m_connections)
        if (SameServer(c->options, o))
            return *c;
    // The vector holds pointers, so its growth does not move the connections and a reference
    // returned earlier, such as the one behind m_current, stays valid.
    m_connections.push_back(std::make_unique<Connection>(o));
    return *m_connections.back();
}

// Defined here because destroying the unique_ptr members needs the complete Connection type, which
// the header only declares.
Mailer::~Mailer() = default;

// Every way out returns one result per entry, in entry order, including entries that were kept or
// never tried.
MailRun Mailer::Send(const MailDraft& draft, const MailSettings& settings)
{
    MailRun run;
    m_attachments.clear();
    m_serverSilent = false;
    // A file that cannot be opened is noted in MissingFiles and the reading goes on; whether the
    // message may go without it is decided afterwards.
    const auto read = [&run](const QStringList& paths, QList<Attachment>& into) {
        for (const QString& path : paths) {
            QFile f(path);
            if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
                run.MissingFiles << path;
                continue;
            }
            into.append({QFileInfo(path).fileName(), f.readAll()});
        }
    };
    // A single draft becomes one entry holding the whole recipient text: "a;b" is one message to
    // two addresses, while in a mass run each list element is a message of its own.
    const QStringList entries = draft.MultiSend ? draft.AddressList : QStringList{draft.Recipients};
    // Plain SMTP goes only for a send the user confirmed by hand; anything
    // else (a notification sent by itself, the background run) is kept.
    if (settings.Plain() && !draft.PlainConfirmed) {
        for (const QString& entry : entries)
            run.Results << MailResult{entry, MailOutcome::NotSecure, kMailNotSecureError};
        return run;
    }
    read(draft.Files, m_attachments);
    if (draft.FilesRequired && !run.MissingFiles.isEmpty()) {
        QStringList names;
        for (const QString& path : run.MissingFiles)
            names << QFileInfo(path).fileName();
        for (const QString& entry : entries)
            run.Results << MailResult{entry, MailOutcome::NotTried,
                                      QStringLiteral("Не найден файл ") + names.join(QStringLiteral(", "))};
        return run;
    }
    // One connection and one login for every message of the run (and of
    // the next runs while the connections are kept).
    if (!KeepConnections)
        m_connections.clear();
    m_current = &connection(settings);
    // Runs on an exception as well. The pointer is cleared before the connections, so it never
    // points at a destroyed one.
    const auto closeSession = qScopeGuard([this] {
        m_current = nullptr;
        if (!KeepConnections)
            m_connections.clear();
    });
    // On a kept connection that timed out in an earlier Send, the whole run is reported as not
    // tried without waiting for the server again.
    bool stopped = m_current->silent;
    QString stopReason = QStringLiteral("Почтовый сервер не отвечает");
    const auto userStopped = [](const std::function<bool()>& asked) { return asked && asked(); };
    for (int i = 0; i < entries.size(); ++i) {
        MailResult r;
        r.Recipient = entries[i];
        if (!stopped && userStopped(Stopped)) {
            stopped = true;
            stopReason = QStringLiteral("Рассылка остановлена");
        }
        // The loop is not left after a stop: the remaining entries still need their results and
        // their Progress calls.
        if (stopped) {
            r.Outcome = MailOutcome::NotTried;
            r.Error = stopReason;
        } else {
            const QString body = draft.MultiSend && draft.BodyFor ? draft.BodyFor(i) : draft.Body;
            QList<Attachment> files;
            if (draft.MultiSend && draft.FilesFor)
                read(draft.FilesFor(i), files);
            files += m_attachments;
            r = sendOne(draft, settings, entries[i], body, files);
            // A server that does not answer will not answer the next one
            // either: the rest is not tried.
            stopped = m_serverSilent;
        }
        // Only a mass run writes failures to the audit log, and that includes messages sent but
        // not journalled. For a single draft the returned result is the only report.
        if (draft.MultiSend && r.Outcome != MailOutcome::Sent) {
            try {
                m_ctx.CheckConnection();
                m_ctx.SaveToLog(QStringLiteral("Ошибка отправки: ") + r.Recipient + QStringLiteral(" — ") + r.Error);
            } catch (const std::exception&) {
                // the outcome is reported to the user all the same
            }
        }
        run.Results << r;
        if (Progress)
            Progress(i + 1, int(entries.size()));
    }
    // One message taken by the server is enough for the mark, even if its journal row failed.
    if (draft.Order_ID > 0 && draft.SendType > 0
        && run.Count(MailOutcome::Sent) + run.Count(MailOutcome::SentNotJournalled) > 0) {
        try {
            SetOrderSentState(m_ctx, draft.Order_ID, draft.SendType);
        } catch (const std::exception&) {
            // the message went; the mark is the journal's matter
        }
    }
    return run;
}

// All checks come before the server is contacted, and one wrong address refuses the whole entry,
// so a message never goes to only some of its recipients for that reason.
MailResult Mailer::sendOne(const MailDraft& draft, const MailSettings& settings, const QString& recipient,
                           const QString& body, const QList<Attachment>& attachments)
{
    QStringList names;
    for (const Attachment& a : attachments)
        names << a.name;
    const QString fileNames = names.join(QStringLiteral("; "));
    MailResult r;
    r.Recipient = recipient;
    const QStringList to = SplitAddresses(recipient);
    if (to.isEmpty()) {
        r.Outcome = MailOutcome::BadAddress;
        r.Error = QStringLiteral("Не указан адрес электронной почты");
        return r;
    }
    for (const QString& a : to) {
        if (!net::IsMailAddress(a)) {
            r.Outcome = MailOutcome::BadAddress;
            r.Error = QStringLiteral("Неверный адрес электронной почты: ") + a;
            return r;
        }
    }
    net::MailMessage m;
    m.fromName = settings.SenderName.trimmed().isEmpty() ? m_ctx.session().UserFullName : settings.SenderName.trimmed();
    m.fromAddress = settings.SenderAddress();
    m.to = to;
    m.subject = draft.Subject;
    m.body = body;
    m.html = false;
    m.date = m_ctx.clock().now();
    // Just the name and the bytes are at hand here, so the type is found by the file extension and
    // not by the content.
    static const QMimeDatabase mimes;
    for (const Attachment& a : attachments) {
        // A text file's character set is unknown: it goes as bytes.
        QByteArray type = mimes.mimeTypeForFile(a.name, QMimeDatabase::MatchExtension).name().toLatin1();
        if (type.startsWith("text/"))
            type = "application/octet-stream";
        m.attachments.append({a.name, a.data, type});
    }
    const QString problem = net::MailMessageProblem(m);
    if (!problem.isEmpty()) {
        r.Outcome = MailOutcome::BadAddress;
        r.Error = problem;
        return r;
    }
    const QByteArray data = net::BuildMailMessage(m);
    if (data.isEmpty()) {
        r.Outcome = MailOutcome::Failed;
        r.Error = QStringLiteral("Письмо не собрано: его заголовок содержит недопустимые знаки");
        return r;
    }
    Connection& server = m_current ? *m_current : connection(settings);
    net::SmtpSession& smtp = server.session;
    // The lambda borrows the message and its data; both outlive the call, since Waiting returns
    // only with the result.
    const net::SmtpResult sent = net::Waiting<net::SmtpResult>([&] { return smtp.send(m.fromAddress, m.to, data); });
    if (!sent.ok) {
        r.Outcome = MailOutcome::Failed;
        // Two flags for two spans: m_serverSilent stops the current run, server.silent also stops
        // later runs over a kept connection.
        m_serverSilent = sent.timedOut;
        server.silent = sent.timedOut;
        r.Error = sent.timedOut ? QStringLiteral("Почтовый сервер не ответил вовремя (%1)").arg(sent.error) : sent.error;
        return r;
    }
    // The server already has the message. An error from here on must not be reported as Failed, or
    // the user would send it a second time.
    try {
        m_ctx.CheckConnection();
        Query q(m_ctx.db());
        q.add(QStringLiteral("insert into Отправленные (SendDate, EMail, Subject, MesText, AttachedFiles, User_ID)"));
        q.add(QStringLiteral("values (:SendDate, :EMail, :Subject, :MesText, :AttachedFiles, :User_ID)"));
        q.bind(QStringLiteral("SendDate"), m_ctx.clock().now());
        q.bind(QStringLiteral("EMail"), db::LeftText(recipient, 255));
        q.bind(QStringLiteral("Subject"), db::LeftText(draft.Subject, 255));
        q.bind(QStringLiteral("MesText"), body);
        q.bind(QStringLiteral("AttachedFiles"), fileNames);
        q.bind(QStringLiteral("User_ID"), m_ctx.session().UserID);
        q.exec();
        m_ctx.SaveToLog(QStringLiteral("Отправка на ") + recipient + QStringLiteral(" (") + draft.SendInfo + u')');
        m_ctx.notices().post({QStringLiteral("Отправленные"), 0, Change::Kind::Created});
        r.Outcome = MailOutcome::Sent;
    } catch (const std::exception& e) {
        r.Outcome = MailOutcome::SentNotJournalled;
        r.Error = QString::fromUtf8(e.what());
    }
    return r;
}

}  // namespace kv

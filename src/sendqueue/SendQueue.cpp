/*
 * Works through the SendTask rows that are due and mails the order request each one asks for.
 * RunSendTask lists the pending rows, then claims each one, reads it again, hands it to sendRow
 * and stores the returned outcome through one of the Mark methods. sendRow first switches the
 * context's session and rights to the row's user, because the checks and the signature that follow
 * work from them. The queue's token ties the steps together: reading a held row and closing it
 * both match on the token, so Claim has to come first.
 */
#include "sendqueue/SendQueue.h"

#include "documents/QueuedRequests.h"
#include "journal/DataScope.h"
#include "messaging/MailSettings.h"
#include "messaging/Mailer.h"
#include "order/OrderOpening.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <exception>

namespace kv {

using db::Query;

namespace {

// The pending rows' condition: not done (a server row written with 0 is as
// pending as one left null), not given up, its pause over, held by no live
// run. Binds No, Now and Stale.
const QString kPendingCondition = QStringLiteral(
    "(Done is null or Done=:No) and (Failed is null or Failed=:No) and (NextTry is null or NextTry<=:Now) "
    "and (Claim is null or Claim='' or ClaimTime is null or ClaimTime<:Stale)");

// Fills the three parameters of kPendingCondition, so a query that uses the condition must call
// this before it runs. With a lifetime of 30 minutes, at 12:00 Stale is 11:30: a mark from 11:29
// may be taken over, one from exactly 11:30 still holds.
void bindPending(AppContext& ctx, Query& q)
{
    const QDateTime now = ctx.clock().now();
    q.bind(QStringLiteral("No"), ctx.dialect().GetBool(false))
        .bind(QStringLiteral("Now"), now)
        .bind(QStringLiteral("Stale"), now.addSecs(-60 * kClaimLifetimeMinutes));
}

// Turns an error message with HTML markup into one line fit for the Error column and the log.
QString plainText(const std::exception& e)
{
    QString text = QString::fromUtf8(e.what());
    // Line breaks become spaces before the other tags are dropped; otherwise the words on both
    // sides of a break would run together.
    text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>")), QStringLiteral(" "));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.simplified();
}

// Why the row's user cannot act, or "" once the run acts as that user: the
// session, the data scope and the rights of the user's row as it is now.
QString actAsUser(AppContext& ctx, int userId)
{
    // Cleared before any check, so a refused row does not keep the identity and rights of the row
    // before it.
    ctx.session() = Session{};
    ctx.rights() = Rights{};
    db::Database& db = ctx.db();
    Query u(db, QStringLiteral("select * from Пользователи where ID=:ID and Active=:Yes"));
    u.bind(QStringLiteral("ID"), userId).bind(QStringLiteral("Yes"), db.dialect().GetBool(true)).open();
    if (userId <= 0 || u.eof())
        return QStringLiteral("Пользователь %1 не найден или отключен").arg(userId);
    // The limits are read from the user's row and parsed before the session is filled; limits that
    // do not parse refuse the user instead of letting the run act without them.
    const UserScopeSource limits = ReadUserScope(u);
    const std::optional<DataScope> scope = DataScope::fromSource(limits);
    if (!scope)
        return QStringLiteral("Ограничения данных пользователя %1 заданы неверно").arg(userId);
    Session& s = ctx.session();
    s.UserID = userId;
    s.Status_ID = u.integer(QStringLiteral("Status_ID"));
    s.UserLogin = u.str(QStringLiteral("Логин"));
    s.UserFullName = u.str(QStringLiteral("ФИО"));
    s.UserGroup = scope->ordersText();
    s.UserCond = scope->clientsText();
    s.UserFirmList = scope->firmListText();
    s.Limits = limits;
    ctx.rights().LoadRights(db, s.Status_ID);
    return {};
}

struct OrderSide {
    int firmId = 0;
    QString firmName;
    QSet<QString> addresses;  // lower case
};

// Lower-cases each address, since sendRow looks its recipients up in lower case.
void addAddresses(QSet<QString>& into, const QString& text)
{
    for (const QString& a : SplitAddresses(text))
        into.insert(a.toLower());
}

// The firm that deals with the side (the order's firm with the client, the
// performer's firm with the performer) and the side's addresses: the
// counterparty's own and its active contacts'.
OrderSide readSide(AppContext& ctx, int orderId, bool client)
{
    db::Database& db = ctx.db();
    OrderSide side;
    Query o(db);
    // The left joins keep the order's row even when it has no client or no performer; the missing
    // side then just adds no address of its own.
    o.add(QStringLiteral("select Заказы.Фирма_ID, Заказы.ФирмаИсп_ID, Заказы.Клиент_ID, Заказы.Исполнитель_ID,"));
    o.add(QStringLiteral("Клиенты.EMAIL, Исполнители.ИспEMAIL from Заказы"));
    o.add(QStringLiteral("left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    o.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    // An unknown order gives firm 0 and no addresses, so no recipient can match.
    if (o.eof())
        return side;
    side.firmId = o.integer(client ? QStringLiteral("Фирма_ID") : QStringLiteral("ФирмаИсп_ID"));
    addAddresses(side.addresses, o.str(client ? QStringLiteral("EMAIL") : QStringLiteral("ИспEMAIL")));
    Query c(db, client ? QStringLiteral("select ContactMail from Заказчики where Клиент_ID=:ID and Активно=:Yes")
                       : QStringLiteral("select ContactMail from ИспКонтакты where Исп_ID=:ID and Активно=:Yes"));
    c.bind(QStringLiteral("ID"), o.integer(client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID")));
    c.bind(QStringLiteral("Yes"), db.dialect().GetBool(true));
    for (c.open(); !c.eof(); c.next())
        addAddresses(side.addresses, c.str(QStringLiteral("ContactMail")));
    Query f(db, QStringLiteral("select Firm from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), side.firmId).open();
    if (!f.eof())
        side.firmName = f.str(QStringLiteral("Firm"));
    return side;
}

// How a row's attempt ended; RunSendTask picks MarkSent, MarkRetry or MarkFailed by it.
enum class RowEnd { Sent, Retry, Failed };

struct RowOutcome {
    RowEnd end = RowEnd::Failed;
    QString error;
};

RowOutcome failed(const QString& error)
{
    return {RowEnd::Failed, error};
}

RowOutcome retry(const QString& error)
{
    return {RowEnd::Retry, error};
}

// Tries to send one claimed row and reports the end without touching the queue. Failed is for
// causes another try would not cure, Retry for those that may pass. The cheap checks come first,
// so the document is built only once the user, the order, the addresses and the mail settings have
// been accepted.
RowOutcome sendRow(AppContext& ctx, const SendTaskRow& row, const SendRunOptions& options)
{
    if (const QString refusal = actAsUser(ctx, row.User_ID); !refusal.isEmpty())
        return failed(refusal);
    if (row.DocType != 1 && row.DocType != 2)
        return failed(QStringLiteral("Неизвестный вид документа: %1").arg(row.DocType));
    const bool client = row.DocType == 1;
    const Rights& r = ctx.rights();
    if (!r.ACCESS_ORDER_SEND || !(client ? r.ACCESS_ORDER_PRINT : r.ACCESS_ORDER_PRINT_WRK))
        return failed(QStringLiteral("У пользователя нет права отправлять эту заявку"));
    if (!OrderInUserScope(ctx, row.Order_ID))
        return failed(QStringLiteral("Заказ %1 не найден или недоступен пользователю").arg(row.Order_ID));
    const OrderSide side = readSide(ctx, row.Order_ID, client);
    const QStringList to = SplitAddresses(row.EMail);
    if (to.isEmpty())
        return failed(QStringLiteral("Не указан адрес электронной почты"));
    // One address outside the side's own list fails the whole row; the letter is not sent to the
    // remaining ones.
    for (const QString& a : to) {
        if (!side.addresses.contains(a.toLower()))
            return failed(QStringLiteral("Адрес %1 не принадлежит %2 заказа").arg(a, client ? QStringLiteral("клиенту") : QStringLiteral("исполнителю")));
    }
    const auto& builder = client ? options.builders.client : options.builders.performer;
    if (!builder)
        return failed(QStringLiteral("Этот вид заявки не формируется при отправке из очереди"));

    MailSettings settings = LoadMailSettings(ctx, row.User_ID, side.firmId, MailPassword::KeptOnly);
    if (!options.caFile.isEmpty())
        settings.CaFile = options.caFile;
    if (options.mailTimeoutSeconds > 0) {
        settings.TimeoutSeconds = options.mailTimeoutSeconds;
        settings.ConnectTimeoutSeconds = options.mailTimeoutSeconds;
    }
    // Retry and not Failed: the user may complete the settings before the next try.
    if (!settings.Complete())
        return retry(QStringLiteral("Отсутствуют настройки почты пользователя"));

    QString file;
    // An exception from the builder costs this row one try and does not stop the run.
    try {
        file = builder(ctx, row.Order_ID);
    } catch (const std::exception& e) {
        return retry(QStringLiteral("Заявка не сформирована: ") + plainText(e));
    }

    const QString id = QString::number(row.Order_ID);
    MailDraft draft;
    draft.Order_ID = row.Order_ID;
    draft.Firm_ID = side.firmId;
    draft.Recipients = row.EMail.trimmed();
    draft.Subject = QStringLiteral("Заявка № ") + id;
    draft.Body = QStringLiteral("Здравствуйте.\n\nНаправляю заявку № ") + id + QStringLiteral(".\n\n")
                 + MessageSignature(ctx, row.User_ID, side.firmId, ctx.session().UserFullName, side.firmName);
    // Drops the blank line left at the end when the signature is empty.
    draft.Body = draft.Body.trimmed();
    draft.Files = {file};
    // A request removed under this run (the same order's request saved
    // anew under its name by a user's command in the same folder) leaves
    // the row for a later run: no letter goes without it.
    draft.FilesRequired = true;
    draft.SendInfo = (client ? QStringLiteral("Заявка Клт № ") : QStringLiteral("Заявка Исп № ")) + id;
    const MailRun run = Mailer(ctx).Send(draft, settings);
    // Looked at before the results, because a missing request file must put the row off whatever
    // they hold.
    if (!run.MissingFiles.isEmpty())
        return retry(QStringLiteral("Не найден файл заявки ") + run.MissingFiles.join(QStringLiteral(", ")));
    // The draft makes one letter, so the first result decides; value(0) gives a default-made
    // result if the list is empty.
    const MailResult result = run.Results.value(0);
    switch (result.Outcome) {
    // Both outcomes close the row as sent, so that a later run does not mail the same letter
    // again.
    case MailOutcome::Sent:
    case MailOutcome::SentNotJournalled: return {RowEnd::Sent, {}};
    case MailOutcome::BadAddress: return failed(result.Error);
    default: return retry(result.Error.isEmpty() ? QStringLiteral("Письмо не отправлено") : result.Error);
    }
}

}  // namespace

// Supplies the initial builders of SendRunOptions. A caller may replace either one; if one is left
// empty, sendRow gives up the rows of that kind.
SendBuilders DefaultSendBuilders()
{
    SendBuilders b;
    b.client = [](AppContext& ctx, int orderId) { return QueuedClientRequest(ctx, orderId); };
    b.performer = [](AppContext& ctx, int orderId) { return QueuedPerformerRequest(ctx, orderId); };
    return b;
}

// Each queue object gets its own token, a new UUID of 36 characters, so even two queues in one
// process do not take each other's rows for their own.
SendQueue::SendQueue(AppContext& ctx) : m_ctx(ctx), m_token(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

namespace {

// Ends in "where", so a condition has to be appended.
const QString kRowColumns = QStringLiteral("select ID, EMail, DocType, Order_ID, User_ID, Tries from SendTask where ");

// The values are matched to the fields of SendTaskRow by position; the order here must follow the
// order of the struct.
SendTaskRow readRow(const Query& q)
{
    return SendTaskRow{q.integer(QStringLiteral("ID")),      q.str(QStringLiteral("EMail")),
                       q.integer(QStringLiteral("DocType")), q.integer(QStringLiteral("Order_ID")),
                       q.integer(QStringLiteral("User_ID")), q.integer(QStringLiteral("Tries"))};
}

}  // namespace

// Only lists the rows and reserves none: another run may take one at any moment, which is why
// Claim tests the condition again.
QList<SendTaskRow> SendQueue::Pending()
{
    QList<SendTaskRow> rows;
    Query q(m_ctx.db(), kRowColumns + kPendingCondition + QStringLiteral(" order by ID"));
    bindPending(m_ctx, q);
    for (q.open(); !q.eof(); q.next())
        rows << readRow(q);
    return rows;
}

std::optional<SendTaskRow> SendQueue::Held(int id)
{
    Query q(m_ctx.db(), kRowColumns + QStringLiteral("ID=:ID and Claim=:C"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("C"), m_token).open();
    if (q.eof())
        return std::nullopt;
    return readRow(q);
}

// The test and the mark are one update statement, so of two runs reaching for the same row one
// changes it and gets a count of 1, while the other finds a fresh mark and gets 0.
bool SendQueue::Claim(int id)
{
    Query q(m_ctx.db(), QStringLiteral("update SendTask set Claim=:C, ClaimTime=:At where ID=:ID and ") + kPendingCondition);
    bindPending(m_ctx, q);
    q.bind(QStringLiteral("C"), m_token).bind(QStringLiteral("At"), m_ctx.clock().now()).bind(QStringLiteral("ID"), id);
    return q.exec() == 1;
}

// Matches on the token as well as the ID: if another run has taken over an aged mark, this update
// leaves the row alone. Clearing Claim is harmless here, as Done already keeps the row out of the
// pending ones.
void SendQueue::MarkSent(int id)
{
    Query q(m_ctx.db(), QStringLiteral("update SendTask set Done=:Yes, SentDate=:At, Error=null, Claim=null, ClaimTime=null "
                                       "where ID=:ID and Claim=:C"));
    q.bind(QStringLiteral("Yes"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("At"), m_ctx.clock().now());
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("C"), m_token).exec();
}

bool SendQueue::MarkRetry(const SendTaskRow& row, const QString& error)
{
    // A null or negative Tries counts as none. A row with Tries 0 gets 1 and waits 60 seconds, one
    // with 3 gets 4 and waits 480; one with 4 reaches kMaxTries, 5, and is given up.
    const int tries = std::max(row.Tries, 0) + 1;
    if (tries >= kMaxTries) {
        MarkFailed(row.ID, error + QStringLiteral(" (попыток: %1)").arg(tries));
        return false;
    }
    // 1, 2, 4, 8 minutes.
    const QDateTime next = m_ctx.clock().now().addSecs(60LL << (tries - 1));
    Query q(m_ctx.db(), QStringLiteral("update SendTask set Tries=:N, NextTry=:At, Error=:E, Claim=null, ClaimTime=null "
                                       "where ID=:ID and Claim=:C"));
    q.bind(QStringLiteral("N"), tries).bind(QStringLiteral("At"), next).bind(QStringLiteral("E"), db::LeftText(error, 255));
    q.bind(QStringLiteral("ID"), row.ID).bind(QStringLiteral("C"), m_token).exec();
    return true;
}

// Sets Done together with Failed, so the row is not pending by either column. The error is cut to
// 255 characters before it is stored.
void SendQueue::MarkFailed(int id, const QString& error)
{
    Query q(m_ctx.db(), QStringLiteral("update SendTask set Done=:Yes, Failed=:Yes, Error=:E, Claim=null, ClaimTime=null "
                                       "where ID=:ID and Claim=:C"));
    q.bind(QStringLiteral("Yes"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("E"), db::LeftText(error, 255));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("C"), m_token).exec();
}

// Runs the rows one after another and counts how each ended. The session and rights of the context
// are overwritten on the way and left empty at the end, so the caller must not count on its own
// sign-in afterwards.
SendRunReport RunSendTask(AppContext& ctx, const SendRunOptions& options)
{
    SendRunReport report;
    ctx.CheckConnection();
    SendQueue queue(ctx);
    const QList<SendTaskRow> rows = queue.Pending();
    for (int i = 0; i < rows.size(); ++i) {
        // The first number is the rows already behind: with three rows the calls give 0, 1 and 2,
        // not 3.
        if (options.progress)
            options.progress(i, int(rows.size()));
        // Checked again for each row, as building and mailing the previous one may have taken long
        // enough for the connection to drop.
        ctx.CheckConnection();
        if (!queue.Claim(rows[i].ID)) {
            ++report.skipped;
            continue;
        }
        // The row goes as it is when taken, not as the run saw it at its start.
        const std::optional<SendTaskRow> held = queue.Held(rows[i].ID);
        // The row can vanish or change hands between the claim and this read; it then counts as
        // skipped, like one that could not be claimed.
        if (!held) {
            ++report.skipped;
            continue;
        }
        const SendTaskRow& row = *held;
        const RowOutcome out = sendRow(ctx, row, options);
        switch (out.end) {
        case RowEnd::Sent:
            queue.MarkSent(row.ID);
            ++report.sent;
            break;
        case RowEnd::Retry:
            // False means that this was the last try and the row has been given up, so it counts
            // as failed.
            if (queue.MarkRetry(row, out.error))
                ++report.retried;
            else
                ++report.failed;
            break;
        case RowEnd::Failed:
            queue.MarkFailed(row.ID, out.error);
            ++report.failed;
            break;
        }
        if (out.end != RowEnd::Sent) {
            report.errors << out.error;
            // The audit line goes under the row's user when there is one.
            ctx.SaveToLog(QStringLiteral("Ошибка отправки заявки из очереди (строка %1): ").arg(row.ID) + out.error);
        }
    }
    // Leaves nothing of the last row's user behind for whatever uses the context next.
    ctx.session() = Session{};
    ctx.rights() = Rights{};
    return report;
}

}  // namespace kv

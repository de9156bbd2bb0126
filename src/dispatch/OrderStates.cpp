/*
 * Keeps the catalogue of order statuses in the table Состояния and converts their colours to and
 * from the stored text. Reading goes through List and Load, writing through the other methods, and
 * each completed write posts a notice under the table's name. Store and SetDefault check the row
 * and write it within one transaction, returning a refusal before anything is written if a check
 * fails. Remove only clears the active flag, which List filters by and Load ignores.
 */
#include "dispatch/OrderStates.h"

#include "firms/Firms.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ColorScheme.h"

#include <algorithm>

namespace kv {

namespace {

using db::Query;

// Serves both as the table name for the catalogue helpers and as the subject of the notices, so
// the two must stay equal.
const QString kStates = QStringLiteral("Состояния");
const QString kStateGone = QStringLiteral("Статус <b>удален</b> другим пользователем.");

void changed(AppContext& ctx, int id)
{
    ctx.notices().post({kStates, id, Change::Kind::Changed});
}

}  // namespace

QString OrderStateColorText(TColor c)
{
    // Keeps the blue, green and red bytes only, so the number form below has "00" as its top byte.
    c &= 0xFFFFFF;
    // The limit of 9 is the length of the number form, "$" and eight digits. clMoneyGreen has 12
    // characters, so its value C0DCC0 is stored as "$00C0DCC0".
    const QString t = FirmColorToText(c);
    // A palette name longer than the column (clMoneyGreen) in the number form.
    if (t.size() > 9)
        return QStringLiteral("$%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
    return t;
}

TColor OrderStateColor(const QString& text)
{
    return FirmColorFromText(text);
}

OrderStateStore::OrderStateStore(AppContext& ctx) : m_ctx(ctx) {}

QList<OrderState> OrderStateStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Состояние, StateColor, Умолчание from Состояния where Активно=:Да "
                                       "order by Состояние"));
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    QList<OrderState> out;
    for (q.open(); !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Состояние")),
                    OrderStateColor(q.str(QStringLiteral("StateColor"))), q.boolean(QStringLiteral("Умолчание"))});
    return out;
}

// Does not ask for the active flag, so a deleted status still loads with its name and colour; only
// an ID without a row gives nothing.
std::optional<OrderState> OrderStateStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select * from Состояния where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    return OrderState{id, q.str(QStringLiteral("Состояние")), OrderStateColor(q.str(QStringLiteral("StateColor"))),
                      q.boolean(QStringLiteral("Умолчание"))};
}

// An empty Refusal means stored. The isDefault member of s is not written here: the default
// changes only through SetDefault and ClearDefault.
Refusal OrderStateStore::Store(OrderState& s)
{
    m_ctx.CheckConnection();
    if (s.name.isEmpty())
        return catalogue::RequiredFields();
    // A name of exactly 50 characters passes; 51 are refused here with a message before the
    // database sees them.
    if (s.name.size() > kOrderStateNameLength)
        return catalogue::NotStored(QStringLiteral("Наименование статуса <b>длиннее %1 символов</b>.")
                                        .arg(kOrderStateNameLength));
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // A status another workstation deleted while its card was open here is
    // not renamed behind the user's back: the card stays open and says so.
    if (s.id != 0)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kStates, s.id, kStateGone))
            return gone;
    // The status's own ID goes along, so that saving a card under its unchanged name is not taken
    // for a duplicate.
    if (catalogue::NameTaken(db, {kStates, QStringLiteral("Состояние"), QStringLiteral("Активно"), {}, {}}, s.name, s.id))
        return catalogue::Duplicate(s.id == 0, QStringLiteral("Статус с данным наименованием <b>уже существует</b> в системе."));
    const QString color = OrderStateColorText(s.color);
    // The write, the audit line, the notice and the commit form one callable, and the refusal
    // StoreText returns becomes the result of Store.
    return catalogue::StoreText([&]() -> Refusal {
        if (s.id == 0) {
            Query q(db, QStringLiteral("insert into Состояния (Состояние, StateColor, Активно) values (:Состояние, "
                                       ":StateColor, :Активно)"));
            q.bind(QStringLiteral("Состояние"), s.name)
                .bind(QStringLiteral("StateColor"), color)
                .bind(QStringLiteral("Активно"), db.dialect().GetBool(true))
                .exec();
            // The new ID goes back into the caller's s, so a second Store of the same card updates
            // the row instead of inserting another; the notice below needs it too.
            s.id = int(q.lastInsertId());
            m_ctx.SaveToLog(QStringLiteral("Создание статуса ") + s.name);
        } else {
            Query q(db, QStringLiteral("update Состояния set Состояние=:Состояние, StateColor=:StateColor where ID=:ID"));
            q.bind(QStringLiteral("Состояние"), s.name)
                .bind(QStringLiteral("StateColor"), color)
                .bind(QStringLiteral("ID"), s.id)
                .exec();
            m_ctx.SaveToLog(QStringLiteral("Редактирование статуса ") + s.name);
        }
        changed(m_ctx, s.id);
        tr.commit();
        return {};
    });
}

Refusal OrderStateStore::SetDefault(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Taken before the check, so that the check and the marking both follow the lock.
    catalogue::LockForDefault(db, QStringLiteral("Состояния"));
    Query active(db, QStringLiteral("select ID from Состояния where ID=:ID and Активно=:Да"));
    active.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    // Leaves before MarkDefault, which is why a refusal keeps the earlier default.
    if (active.isEmpty())
        return catalogue::NotStored(kStateGone);
    catalogue::MarkDefault(db, QStringLiteral("Состояния"), id);
    changed(m_ctx, id);
    tr.commit();
    return {};
}

void OrderStateStore::ClearDefault()
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // ID 0 stands for a status not yet stored, so marking it leaves no row as the default; the
    // notice carries 0 as well.
    catalogue::MarkDefault(db, QStringLiteral("Состояния"), 0);
    changed(m_ctx, 0);
}

void OrderStateStore::Remove(int id)
{
    m_ctx.CheckConnection();
    // Read for the audit line alone. With an unknown ID the update touches no row and the line is
    // written without a name.
    const std::optional<OrderState> s = Load(id);
    Query(m_ctx.db(), QStringLiteral("update Состояния set Активно=:Нет where ID=:ID"))
        .bind(QStringLiteral("Нет"), m_ctx.db().dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление статуса ") + (s ? s->name : QString()));
    m_ctx.notices().post({kStates, id, Change::Kind::Deleted});
}

}  // namespace kv

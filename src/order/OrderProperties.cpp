/*
 * Reads an order's properties for display and changes its creation moment or manager. Both changes
 * follow one path: the right is checked first, then a transaction opens, the order is confirmed to
 * exist, the row is updated, the change is logged and announced, and the transaction is committed.
 * An empty result means success; otherwise the returned message says why nothing was stored.
 * CreatedText and ParseCreatedText form a pair, so a moment shown by one can be edited and read
 * back by the other.
 */
#include "order/OrderProperties.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Catalogue.h"
#include "shell/ChangeNotifier.h"

#include <QRegularExpression>

namespace kv {

using db::Query;

namespace {

OrderMessage propertiesNoRight()
{
    return {QStringLiteral("Доступ ограничен"), QStringLiteral("У Вас нет прав на это действие.")};
}

// The order deleted on another workstation while its properties were open.
std::optional<OrderMessage> orderGone(db::Database& db, int orderId)
{
    // An empty result means the order is still there, so callers return early only when a message
    // comes back.
    if (const Refusal r = catalogue::Gone(db, QStringLiteral("Заказы"), orderId, QStringLiteral("Заказ <b>удален</b> другим пользователем.")))
        return OrderMessage{r.title, r.html};
    return std::nullopt;
}

}  // namespace

// An invalid moment becomes an empty text, which ParseCreatedText refuses. Fractions of a second
// are dropped, so storing an unedited text again can change the value slightly.
QString CreatedText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss")) : QString();
}

std::optional<QDateTime> ParseCreatedText(const QString& text)
{
    // Day, month and hour may have one digit and the seconds may be left out, in which case they
    // count as 0: "1.2.2024 9:05" reads as 01.02.2024 09:05:00.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern checks only the digits; a text such as 31.02.2024 10:00 passes it and is refused
    // here.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

OrderProperties LoadOrderProperties(AppContext& ctx, int orderId)
{
    OrderProperties p;
    Query q(ctx.db());
    q.add(QStringLiteral("select Создано, OrderNum, Пользователи.ФИО as Автор, Creator_ID, Done"));
    // The left join keeps an order whose creator has no user row; its manager name is then empty.
    q.add(QStringLiteral("from Заказы left join Пользователи on Пользователи.ID=Заказы.Creator_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // With no such order, found stays false and no view is logged.
    if (q.eof())
        return p;
    p.found = true;
    p.number = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(orderId) : q.str(QStringLiteral("OrderNum"));
    p.created = q.dateTime(QStringLiteral("Создано"));
    p.manager = q.str(QStringLiteral("Автор"));
    p.managerId = q.integer(QStringLiteral("Creator_ID"));
    p.archived = q.boolean(QStringLiteral("Done"));
    ctx.SaveToLog(QStringLiteral("Просмотр свойств заказа № ") + p.number);
    return p;
}

std::optional<OrderMessage> ChangeOrderCreated(AppContext& ctx, int orderId, const QString& text)
{
    if (!ctx.rights().ACCESS_MANAGER_EDIT)
        return propertiesNoRight();
    // The text is parsed before the transaction opens, so a typing error never reaches the
    // database.
    const std::optional<QDateTime> at = ParseCreatedText(text);
    if (!at)
        return OrderMessage{QStringLiteral("Ошибка заполнения"),
                            QStringLiteral("<b>%1</b> — не дата и время. Введите их как <b>дд.мм.гггг  чч:мм:сс</b>.")
                                .arg(text.toHtmlEscaped())};
    db::Transaction t(ctx.db());
    // Checked inside the transaction, since an update of a missing row would change nothing and
    // still look like success.
    if (std::optional<OrderMessage> gone = orderGone(ctx.db(), orderId))
        return gone;
    Query q(ctx.db(), QStringLiteral("update Заказы set Создано=:Создано where ID=:ID"));
    q.bind(QStringLiteral("Создано"), *at).bind(QStringLiteral("ID"), orderId).exec();
    ctx.SaveToLog(QStringLiteral("Изменение даты создания заказа № ") + QString::number(orderId), CreatedText(*at));
    ctx.notices().post({QStringLiteral("Заказы"), orderId, Change::Kind::Changed});
    t.commit();
    return std::nullopt;
}

std::optional<OrderMessage> ChangeOrderManager(AppContext& ctx, int orderId, const QString& userName)
{
    if (!ctx.rights().ACCESS_MANAGER_EDIT)
        return propertiesNoRight();
    db::Transaction t(ctx.db());
    if (std::optional<OrderMessage> gone = orderGone(ctx.db(), orderId))
        return gone;
    // Names need not be unique: ordering by ID makes the choice repeatable, so of two active
    // namesakes with IDs 7 and 12 the order goes to 7.
    Query u(ctx.db(), QStringLiteral("select ID from Пользователи where ФИО=:N and Active=:A order by ID"));
    u.bind(QStringLiteral("N"), userName).bind(QStringLiteral("A"), true).open();
    if (u.eof())
        return OrderMessage{QStringLiteral("Ошибка данных"),
                            QStringLiteral("Пользователь <b>%1</b> больше не найден среди активных.").arg(userName.toHtmlEscaped())};
    Query q(ctx.db(), QStringLiteral("update Заказы set Creator_ID=:U where ID=:ID"));
    q.bind(QStringLiteral("U"), u.integer(QStringLiteral("ID"))).bind(QStringLiteral("ID"), orderId).exec();
    ctx.SaveToLog(QStringLiteral("Изменение менеджера заказа № ") + QString::number(orderId), userName);
    ctx.notices().post({QStringLiteral("Заказы"), orderId, Change::Kind::Changed});
    t.commit();
    return std::nullopt;
}

// Namesakes appear once per user. A name picked here may have become inactive by the time it is
// stored, which is why ChangeOrderManager looks it up again.
QStringList ActiveUserNames(AppContext& ctx)
{
    Query q(ctx.db(), QStringLiteral("select ФИО from Пользователи where Active=:A order by ФИО"));
    q.bind(QStringLiteral("A"), true);
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.str(QStringLiteral("ФИО"));
    return names;
}

}  // namespace kv

/*
 * Keeps each list of wordings as the text of one cell, so a change to one wording rewrites the
 * whole cell. Create, Rename and Delete take the same path inside a transaction: read(true) locks
 * the row and splits the text, the list is edited in memory, and write() sorts it, joins it and
 * posts the notice. An empty Refusal returned to the caller means success, also where there was
 * nothing to change.
 */
#include "firms/PayConditions.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <algorithm>

namespace kv {

namespace {

using db::Query;

const QString kTaken = QStringLiteral("Условия оплаты с такой формулировкой <b>уже существует</b> в системе.");

// The texts are compared without regard to case, but except is matched exactly: renaming "net 10"
// to "Net 10" skips the old entry and passes, while a second entry "NET 10" would still be found.
bool contains(const QStringList& list, const QString& text, const QString& except = {})
{
    for (const QString& s : list)
        if (s.compare(text, Qt::CaseInsensitive) == 0 && s != except)
            return true;
    return false;
}

Refusal emptyText()
{
    return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Формулировка условий оплаты <b>не заполнена</b>.")};
}

}  // namespace

QString PayCondWording(const QString& typed)
{
    // A line break left inside a wording would make read() split it into two.
    return db::LeftText(OneLineText(typed), kPayCondLength);
}

QStringList SortedWordings(QStringList list)
{
    QStringList out;
    for (QString& s : list) {
        s = s.trimmed();
        if (!s.isEmpty())
            out << s;
    }
    // Trimming comes first, so a line of blanks is dropped too: "b", "  ", " A" gives "A", "b".
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

PayCondStore::PayCondStore(AppContext& ctx, PayCondKind kind) : m_ctx(ctx), m_kind(kind) {}

QString PayCondStore::column() const
{
    return m_kind == PayCondKind::Client ? QStringLiteral("CLT_MSG") : QStringLiteral("WRK_MSG");
}

QStringList PayCondStore::read(bool lock)
{
    // The column name cannot be a bound parameter, so it is put into the text; column() yields one
    // of two fixed names.
    Query q(m_ctx.db(), QStringLiteral("select %1 from SMS where ServiceLogin=:Login order by ID").arg(column())
                            + (lock ? m_ctx.db().dialect().forUpdate() : QString()));
    q.bind(QStringLiteral("Login"), QStringLiteral("PAY_COND")).open();
    if (q.isEmpty())
        return {};
    QString text = q.str(column());
    // write() joins with CR LF; a text holding bare LF is split just as well.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return SortedWordings(text.split(u'\n'));
}

void PayCondStore::write(const QStringList& list)
{
    db::Database& db = m_ctx.db();
    const QString text = SortedWordings(list).join(QStringLiteral("\r\n"));
    // Both kinds share the row, so the list saved second must update it: its own column is set and
    // the other kind's stays as it was.
    Query has(db, QStringLiteral("select ID from SMS where ServiceLogin=:Login"));
    has.bind(QStringLiteral("Login"), QStringLiteral("PAY_COND")).open();
    Query q(db);
    if (has.isEmpty())
        q.sql(QStringLiteral("insert into SMS (ServiceLogin, %1) values (:Login, :Text)").arg(column()));
    else
        q.sql(QStringLiteral("update SMS set %1=:Text where ServiceLogin=:Login").arg(column()));
    q.bind(QStringLiteral("Login"), QStringLiteral("PAY_COND")).bind(QStringLiteral("Text"), text).exec();
    m_ctx.notices().post({QStringLiteral("SMS"), 0, Change::Kind::Reloaded});
}

QStringList PayCondStore::List()
{
    m_ctx.CheckConnection();
    return read();
}

Refusal PayCondStore::Create(const QString& typed)
{
    const QString text = PayCondWording(typed);
    if (text.isEmpty())
        return emptyText();
    m_ctx.CheckConnection();
    db::Transaction tr(m_ctx.db());
    QStringList list = read(true);
    if (contains(list, text))
        return {QStringLiteral("Ошибка создания"), kTaken};
    list << text;
    write(list);
    m_ctx.SaveToLog(QStringLiteral("Создание условий оплаты ") + text);
    tr.commit();
    return {};
}

Refusal PayCondStore::Rename(const QString& old, const QString& typed)
{
    const QString text = PayCondWording(typed);
    // The comparison is exact, so a mere change of case goes on to be stored.
    if (text == old)
        return {};
    if (text.isEmpty())
        return emptyText();
    m_ctx.CheckConnection();
    db::Transaction tr(m_ctx.db());
    QStringList list = read(true);
    if (contains(list, text, old))
        return {QStringLiteral("Ошибка редактирования"), kTaken};
    // If the old wording is no longer in the stored list, the new one is added, so what was typed
    // is not lost.
    const qsizetype at = list.indexOf(old);
    if (at >= 0)
        list[at] = text;
    else
        list << text;
    write(list);
    m_ctx.SaveToLog(QStringLiteral("Редактирование условий оплаты ") + text);
    tr.commit();
    return {};
}

Refusal PayCondStore::Delete(const QString& text)
{
    m_ctx.CheckConnection();
    if (!m_ctx.rights().ACCESS_EDITOR_ADV_DEL)
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    QStringList list = read(true);
    // The match is exact; a wording already gone counts as done, with nothing written or logged.
    if (!list.removeOne(text))
        return {};
    write(list);
    m_ctx.SaveToLog(QStringLiteral("Удаление условий оплаты ") + text);
    tr.commit();
    return {};
}

}  // namespace kv

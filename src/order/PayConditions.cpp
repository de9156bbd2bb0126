/*
 * Edits the lists of payment conditions for clients and for performers, kept as multi-line texts
 * in two columns of one SMS row and mirrored in the reference caches. Load refreshes the caches
 * and returns a sorted copy of the side chosen by m_client. Create, Rename and Remove each hand a
 * small edit to change, which reads the row afresh, applies the edit, writes both columns, logs,
 * commits and only then updates the caches.
 */
#include "order/PayConditions.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <algorithm>

namespace kv {

using db::Query;

namespace {

const QString kPayCond = QStringLiteral("PAY_COND");

// Accepts both kinds of line break and drops empty lines, so an empty text gives an empty list and
// not a list with one empty entry.
QStringList lines(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList l = t.split(u'\n');
    l.removeAll(QString());
    return l;
}

QString joined(const QStringList& l)
{
    return l.join(QStringLiteral("\r\n"));
}

// Compares character codes without regard to case and not by the locale's rules, so "ё" comes
// after "я".
void sortList(QStringList& l)
{
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

// The match ignores case but except is compared exactly: an entry may be renamed to itself in
// other letter case, such as "Аванс" to "аванс".
bool holds(const QStringList& l, const QString& text, const QString& except = {})
{
    for (const QString& s : l)
        if (s.compare(text, Qt::CaseInsensitive) == 0 && s != except)
            return true;
    return false;
}

const QString kExists = QStringLiteral("Условия оплаты с такой формулировкой <b>уже существует</b> в системе.");

}  // namespace

QStringList PayConditionEditor::Load()
{
    Query q(m_ctx.db(), QStringLiteral("select CLT_MSG, WRK_MSG from SMS where ServiceLogin=:Вид order by ID"));
    q.bind(QStringLiteral("Вид"), kPayCond).open();
    ReferenceCaches& c = m_ctx.caches();
    // Without a stored row the cached lists stay and are shown.
    if (!q.eof()) {
        c.CLT_PAY_COND = lines(q.str(QStringLiteral("CLT_MSG")));
        c.WRK_PAY_COND = lines(q.str(QStringLiteral("WRK_MSG")));
    }
    QStringList l = m_client ? c.CLT_PAY_COND : c.WRK_PAY_COND;
    sortList(l);
    return l;
}

template <class Change>
Refusal PayConditionEditor::change(const Change& f, const QString& action)
{
    db::Database& db = m_ctx.db();
    db::Transaction tx(db);
    // Read inside the transaction, with the dialect's lock clause, so that the edit applies to the
    // current lists and not to the cached ones.
    Query q(db, QStringLiteral("select ID, CLT_MSG, WRK_MSG from SMS where ServiceLogin=:Вид order by ID") +
                    db.dialect().forUpdate());
    q.bind(QStringLiteral("Вид"), kPayCond).open();
    ReferenceCaches& c = m_ctx.caches();
    QStringList client = q.eof() ? c.CLT_PAY_COND : lines(q.str(QStringLiteral("CLT_MSG")));
    QStringList worker = q.eof() ? c.WRK_PAY_COND : lines(q.str(QStringLiteral("WRK_MSG")));
    // A reference into one of the two lists: the edit touches this side, and the other is written
    // back as read.
    QStringList& list = m_client ? client : worker;
    // A refusal leaves before anything is written or cached.
    if (const Refusal r = f(list))
        return r;
    sortList(list);
    if (q.eof()) {
        Query i(db, QStringLiteral("insert into SMS (ServiceLogin, CLT_MSG, WRK_MSG) values (:Вид, :К, :И)"));
        i.bind(QStringLiteral("Вид"), kPayCond).bind(QStringLiteral("К"), joined(client)).bind(QStringLiteral("И"), joined(worker));
        i.exec();
    } else {
        Query u(db, QStringLiteral("update SMS set CLT_MSG=:К, WRK_MSG=:И where ID=:ID"));
        u.bind(QStringLiteral("К"), joined(client)).bind(QStringLiteral("И"), joined(worker));
        u.bind(QStringLiteral("ID"), q.integer(QStringLiteral("ID"))).exec();
    }
    m_ctx.SaveToLog(action);
    tx.commit();
    // Updated after the commit, so a failed write leaves the caches as they were.
    c.CLT_PAY_COND = client;
    c.WRK_PAY_COND = worker;
    return {};
}

Refusal PayConditionEditor::Create(const QString& text)
{
    // Cut before the duplicate check, so the text compared is the text stored.
    const QString t = text.trimmed().left(kPayConditionLength);
    if (t.isEmpty())
        return catalogue::RequiredFields();
    return change(
        [&](QStringList& l) -> Refusal {
            if (holds(l, t))
                return {QStringLiteral("Ошибка создания"), kExists};
            l << t;
            return {};
        },
        QStringLiteral("Создание условий оплаты ") + t);
}

Refusal PayConditionEditor::Rename(const QString& from, const QString& to)
{
    const QString t = to.trimmed().left(kPayConditionLength);
    if (t.isEmpty())
        return catalogue::RequiredFields();
    if (t == from)
        return {};
    return change(
        [&](QStringList& l) -> Refusal {
            if (holds(l, t, from))
                return {QStringLiteral("Ошибка редактирования"), kExists};
            const qsizetype i = l.indexOf(from);
            // The old wording may have gone from the stored list since it was shown; the new one
            // is then added.
            if (i < 0)
                l << t;
            else
                l[i] = t;
            return {};
        },
        QStringLiteral("Редактирование условий оплаты ") + t);
}

Refusal PayConditionEditor::Remove(const QString& text)
{
    if (!m_ctx.rights().ACCESS_EDITOR_ADV_DEL)
        return catalogue::AccessDenied();
    return change(
        [&](QStringList& l) -> Refusal {
            l.removeAll(text);
            return {};
        },
        QStringLiteral("Удаление условий оплаты ") + text);
}

}  // namespace kv

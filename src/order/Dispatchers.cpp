/*
 * Reads, saves and deletes dispatchers, and translates their percents between stored text, one
 * line per pay type, and lists of entries. Load expands the text for the card; Save merges the
 * card with what the row holds now, checks the name and joins the lists back into text. Save and
 * Delete make their checks and writes inside one transaction, and a refusal returns before the
 * commit. An empty Refusal means success.
 */
#include "order/Dispatchers.h"

#include "order/CalcFormulas.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kDispatchers = QStringLiteral("Диспетчеры");
const QString kDispatcherExists = QStringLiteral("Диспетчер с данным именем <b>уже существует</b> в системе.");

}  // namespace

// Splits the stored text into trimmed lines with either kind of line ending. "10\r\n\r\n5\r\n"
// gives "10", "" and "5"; an empty text gives one empty line, not an empty list.
QStringList PercentLines(const QString& text)
{
    QStringList lines = QString(text).remove(u'\r').split(u'\n');
    // The line break after the last line opens no line; empty lines before
    // it are pay types without a percent.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        l = l.trimmed();
    return lines;
}

// Gives one entry per pay type, with the count held between 0 and kMaxPayTypes. A single line
// applies to all types: "10" for three types gives 10, 10, 10. With two or more lines the position
// decides and missing ones are empty: "10" and "5" give 10, 5 and "".
QStringList ExpandPercentText(const QString& text, int payTypes)
{
    const QStringList lines = PercentLines(text);
    const int n = qBound(0, payTypes, kMaxPayTypes);
    QStringList entries;
    for (int i = 0; i < n; ++i) {
        if (lines.size() == 1)
            entries << lines.first();
        else
            entries << lines.value(i);
    }
    return entries;
}

// The last entry needs its line break too. "10" and "" become "10\r\n\r\n", which reads back as
// two lines; without the final break it would read as the single line "10" and apply to all pay
// types.
QString JoinPercentText(const QStringList& entries)
{
    QString text;
    for (const QString& e : entries)
        text += e + QStringLiteral("\r\n");
    return text;
}

QList<catalogue::Row> DispatcherStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, ФИО from Диспетчеры order by ФИО"));
    return catalogue::ReadRows(q, QStringLiteral("ФИО"));
}

// Returns a default Dispatcher when the row does not exist, so the caller has to check for that.
// The percent lists come back with one entry per pay type, whatever the stored text holds.
Dispatcher DispatcherStore::Load(int id, int payTypes)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select * from Диспетчеры where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    Dispatcher d;
    if (q.isEmpty())
        return d;
    d.ID = q.integer(QStringLiteral("ID"));
    d.Name = q.str(QStringLiteral("ФИО"));
    d.Cash = q.boolean(QStringLiteral("Нал"));
    // Any stored value other than 2 is read as 1; the merge and the write use the same rule, so
    // the comparison there is between like values.
    d.CashMode = q.integer(QStringLiteral("CashMode")) == 2 ? 2 : 1;
    d.Contacts = q.str(QStringLiteral("Контакты"));
    d.SumPercents = ExpandPercentText(q.str(QStringLiteral("SumPercent")), payTypes);
    d.WorkerPercents = ExpandPercentText(q.str(QStringLiteral("WorkerPercent")), payTypes);
    d.ProfitPercents = ExpandPercentText(q.str(QStringLiteral("ProfitPercent")), payTypes);
    return d;
}

// Merges field by field: a value the user left as loaded is replaced by the stored one, a changed
// value wins. If the contacts were loaded as "A" and another workstation stored "B", a card still
// holding "A" saves "B", while one changed to "C" saves "C".
void DispatcherStore::keepStored(Dispatcher& d, const Dispatcher& loaded)
{
    // The row is locked by now (the check that it is still there): what
    // another workstation stored since the card read it is what it holds.
    db::Query q(m_ctx.db(), QStringLiteral("select * from Диспетчеры where ID=:ID"));
    q.bind(QStringLiteral("ID"), d.ID).open();
    if (q.isEmpty())
        return;
    // Save has already trimmed the card's name, so the loaded one is trimmed as well; otherwise
    // stored outer spaces would look like an edit.
    if (d.Name == loaded.Name.trimmed())
        d.Name = q.str(QStringLiteral("ФИО")).trimmed();
    if (d.Cash == loaded.Cash)
        d.Cash = q.boolean(QStringLiteral("Нал"));
    if (d.CashMode == loaded.CashMode)
        d.CashMode = q.integer(QStringLiteral("CashMode")) == 2 ? 2 : 1;
    if (d.Contacts == loaded.Contacts)
        d.Contacts = q.str(QStringLiteral("Контакты"));
    // Percents are merged entry by entry, so two users can change different pay types without
    // losing either change. The stored text is expanded to the card's length first, so that a
    // single line for all types lines up by position.
    const auto keep = [&](QStringList& entries, const QStringList& read, const QString& column) {
        const QStringList stored = ExpandPercentText(q.str(column), int(entries.size()));
        for (int i = 0; i < entries.size() && i < stored.size(); ++i)
            if (i < read.size() && entries[i] == read[i])
                entries[i] = stored[i];
    };
    keep(d.SumPercents, loaded.SumPercents, QStringLiteral("SumPercent"));
    keep(d.WorkerPercents, loaded.WorkerPercents, QStringLiteral("WorkerPercent"));
    keep(d.ProfitPercents, loaded.ProfitPercents, QStringLiteral("ProfitPercent"));
}

Refusal DispatcherStore::Save(Dispatcher& d)
{
    return Save(d, Dispatcher{});
}

// The card passed in is changed: its name is trimmed, untouched fields take the stored values and
// a new dispatcher receives its ID. The caller should therefore show the card again from d.
Refusal DispatcherStore::Save(Dispatcher& d, const Dispatcher& loaded)
{
    d.Name = d.Name.trimmed();
    if (d.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const bool isNew = d.ID == 0;
    db::Transaction tr(db);
    // This must come before the merge, which relies on the row being present and locked.
    if (!isNew)
        if (const Refusal gone = catalogue::Gone(db, kDispatchers, d.ID, QStringLiteral("Диспетчер <b>удален</b> другим пользователем.")))
            return gone;
    // The name checked is the one the row will hold: the card's, or the
    // stored one where the card left its name as read.
    if (!isNew && loaded.ID == d.ID)
        keepStored(d, loaded);
    if (catalogue::NameTaken(db, {kDispatchers, QStringLiteral("ФИО"), {}, {}, {}}, d.Name, d.ID))
        return catalogue::Duplicate(isNew, kDispatcherExists);
    // Both statements use the same parameter names, so one chain of binds serves them; only the
    // update needs the ID.
    db::Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into Диспетчеры (ФИО, Нал, SumPercent, WorkerPercent, ProfitPercent, CashMode, "
                             "Контакты)"));
        q.add(QStringLiteral("values (:ФИО, :Нал, :SumPercent, :WorkerPercent, :ProfitPercent, :CashMode, :Контакты)"));
    } else {
        q.add(QStringLiteral("update Диспетчеры set ФИО=:ФИО, Нал=:Нал, SumPercent=:SumPercent,"));
        q.add(QStringLiteral("WorkerPercent=:WorkerPercent, ProfitPercent=:ProfitPercent,"));
        q.add(QStringLiteral("CashMode=:CashMode, Контакты=:Контакты where ID=:ID"));
        q.bind(QStringLiteral("ID"), d.ID);
    }
    q.bind(QStringLiteral("ФИО"), d.Name)
        .bind(QStringLiteral("Нал"), db.dialect().GetBool(d.Cash))
        .bind(QStringLiteral("SumPercent"), JoinPercentText(d.SumPercents))
        .bind(QStringLiteral("WorkerPercent"), JoinPercentText(d.WorkerPercents))
        .bind(QStringLiteral("ProfitPercent"), JoinPercentText(d.ProfitPercents))
        .bind(QStringLiteral("CashMode"), d.CashMode == 2 ? 2 : 1)
        .bind(QStringLiteral("Контакты"), d.Contacts);
    q.exec();
    // Set before the notice, which carries the ID. It also makes a second Save of the same card an
    // update, not another insert.
    if (isNew)
        d.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание диспетчера ") : QStringLiteral("Редактирование диспетчера ")) +
                    d.Name);
    m_ctx.notices().post({kDispatchers, d.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

// Checks the right first, then whether orders refer to the dispatcher.
Refusal DispatcherStore::CheckDelete(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_DSP_DEL)
        return catalogue::AccessDenied();
    db::Query used(m_ctx.db());
    // The join yields one row per order, each with the same name, so max returns that name without
    // grouping: three orders give N = 3. With no orders the aggregate still returns a row, with N
    // = 0.
    used.add(QStringLiteral("select count(*) as N, max(ФИО) as Имя from Заказы, Диспетчеры"));
    used.add(QStringLiteral("where Диспетчер_ID=:ID and Диспетчеры.ID=:ID"));
    used.bind(QStringLiteral("ID"), id).open();
    if (used.integer(QStringLiteral("N")) > 0)
        return catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> диспетчера <b>«") +
                                        used.str(QStringLiteral("Имя")).toHtmlEscaped() +
                                        QStringLiteral("»</b>, так как он указан в заказах."));
    return {};
}

// Repeats CheckDelete inside the transaction, since an order may have been given to the dispatcher
// after an earlier check.
Refusal DispatcherStore::Delete(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (const Refusal r = CheckDelete(id))
        return r;
    db::Query n(db, QStringLiteral("select ФИО from Диспетчеры where ID=:ID"));
    n.bind(QStringLiteral("ID"), id).open();
    // A dispatcher already gone counts as deleted: success is returned with no log line and no
    // notice.
    if (n.isEmpty())
        return {};
    // The name is read before the row goes, because the log line needs it.
    const QString name = n.str(QStringLiteral("ФИО"));
    db::Query d(db, QStringLiteral("delete from Диспетчеры where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление диспетчера ") + name);
    m_ctx.notices().post({kDispatchers, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

}  // namespace kv

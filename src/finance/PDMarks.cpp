/*
 * Sets or clears the sent, original and scan marks on a batch of payment documents, and changes
 * the firm's bank on performer documents. Apply narrows the given IDs to rows that still exist,
 * for client documents also to the user's clients, then writes the chosen marks in one update.
 * Banks prepares the choice from the first document's firm, and SaveBank accepts a batch only when
 * its documents share one firm. Both writers check rights and input before they write, and log and
 * announce the change before the commit.
 */
#include "finance/PDMarks.h"

#include "documents/OwnerBanks.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QSet>

namespace kv {

using db::Query;

// Any side other than Worker is treated as Client, so the two-way choices below cover every case.
PDMarks::PDMarks(AppContext& ctx, BookSide side) : m_ctx(ctx), m_side(side == BookSide::Worker ? side : BookSide::Client) {}

QString PDMarks::table() const
{
    return m_side == BookSide::Worker ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
}

QList<int> PDMarks::scoped(const QList<int>& ids)
{
    Query q(m_ctx.db());
    if (m_side == BookSide::Client) {
        q.add(QStringLiteral("select Платежи.ID from Платежи, Клиенты where Клиенты.ID=Платежи.Клиент_ID"));
        q.add(m_ctx.session().UserCond);
        q.add(QStringLiteral("and Платежи.ID in (") + q.bindList(QStringLiteral("Док"), ids) + u')');
    } else {
        q.add(QStringLiteral("select ID from ИспПлатежи where ID in (") + q.bindList(QStringLiteral("Док"), ids) + u')');
    }
    q.add(QStringLiteral("order by 1"));
    q.open();
    QList<int> out;
    // Taken by position: the first column is the ID whatever name the driver reports for
    // Платежи.ID.
    for (; !q.eof(); q.next())
        out << q.integer(q.fieldNames().value(0));
    return out;
}

PDMarksState PDMarks::Read(int id)
{
    Query q(m_ctx.db(), QStringLiteral("select Sent, SentDate, Orig, OrigDate, Scan, ScanDate from %1 where ID=:ID").arg(table()));
    q.bind(QStringLiteral("ID"), id).open();
    PDMarksState s;
    if (q.eof())
        return s;
    s.sent = q.boolean(QStringLiteral("Sent"));
    s.orig = q.boolean(QStringLiteral("Orig"));
    s.scan = q.boolean(QStringLiteral("Scan"));
    s.sentDate = q.dateTime(QStringLiteral("SentDate")).date();
    s.origDate = q.dateTime(QStringLiteral("OrigDate")).date();
    s.scanDate = q.dateTime(QStringLiteral("ScanDate")).date();
    return s;
}

int PDMarks::Apply(const QList<int>& ids, const PDMarkSet& marks)
{
    const Rights& r = m_ctx.rights();
    if (!(m_side == BookSide::Worker ? r.ACCESS_PD_WRK_DOC : r.ACCESS_PD_CLT_DOC))
        throw BookingError(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    // Pairs each mark with its flag and date columns, so the check and the update below share one
    // list.
    const struct {
        const PDMark& mark;
        const char* flag;
        const char* date;
    } columns[] = {{marks.sent, "Sent", "SentDate"}, {marks.orig, "Orig", "OrigDate"}, {marks.scan, "Scan", "ScanDate"}};
    // Checked for the whole set before anything is read or written; a cleared mark needs no date.
    for (const auto& c : columns)
        if (c.mark.change == PDMark::Change::Set && !c.mark.date.isValid())
            throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата отметки</b>."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tx(db);
    const QList<int> docs = scoped(ids);
    QStringList sets;
    Query u(db);
    // Only the marks to change enter the update. With sent set, orig kept and scan cleared, the
    // text becomes Sent=:Sent, SentDate=:SentDate, Scan=:Scan, ScanDate=:ScanDate, and ScanDate is
    // bound to null. The placeholders carry the column names, so the values can be bound before
    // the text is put together.
    for (const auto& c : columns) {
        if (c.mark.change == PDMark::Change::Keep)
            continue;
        const QString flag = QString::fromUtf8(c.flag), date = QString::fromUtf8(c.date);
        const bool on = c.mark.change == PDMark::Change::Set;
        sets << QStringLiteral("%1=:%1, %2=:%2").arg(flag, date);
        u.bind(flag, db.dialect().GetBool(on));
        if (on)
            u.bind(date, QDateTime(c.mark.date, QTime(0, 0)));
        else
            u.bindNull(date);
    }
    if (sets.isEmpty())
        return 0;
    // Every document deleted on another workstation while the window was
    // open: refused rather than closed as stored.
    if (docs.isEmpty())
        throw BookingError(QStringLiteral("Ошибка сохранения"), QStringLiteral("Документ <b>удален</b> другим пользователем."));
    u.sql(QStringLiteral("update %1 set %2 where ID in (").arg(table(), sets.join(QStringLiteral(", ")))
          + u.bindList(QStringLiteral("Док"), docs) + u')');
    u.exec();
    m_ctx.SaveToLog(m_side == BookSide::Worker ? QStringLiteral("Изменение отметок об оригиналах ПД от Исп")
                                               : QStringLiteral("Изменение отметок об оригиналах ПД"));
    // A single document is announced by its ID; several share one Reloaded notice with ID 0.
    if (docs.size() == 1)
        m_ctx.notices().post({table(), docs.first(), Change::Kind::Changed});
    else
        m_ctx.notices().post({table(), 0, Change::Kind::Reloaded});
    tx.commit();
    return int(docs.size());
}

// current is the position of the document's bank in the firm's list, -1 when the list does not
// contain it. For a missing document the list is read for firm 0 and bank 0 is searched in it.
DocumentBankChoice PDMarks::Banks(int firstId)
{
    DocumentBankChoice c;
    Query q(m_ctx.db(), QStringLiteral("select Фир_ID, Bank_ID from ИспПлатежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), firstId).open();
    c.firmId = q.eof() ? 0 : q.integer(QStringLiteral("Фир_ID"));
    const int bank = q.eof() ? 0 : q.integer(QStringLiteral("Bank_ID"));
    const OwnerBanks banks = ReadOwnerBanks(m_ctx.db(), BankListOwner::Firm, c.firmId);
    c.titles = banks.titles;
    c.ids = banks.ids;
    c.current = int(c.ids.indexOf(bank));
    return c;
}

void PDMarks::SaveBank(const QList<int>& ids, int bankId)
{
    if (!m_ctx.rights().ACCESS_PD_WRK_EDIT)
        throw BookingError(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tx(db);
    Query q(db);
    q.sql(QStringLiteral("select ID, НомерДок, Постфикс, Фир_ID from ИспПлатежи where ID in (") + q.bindList(QStringLiteral("Док"), ids)
          + QStringLiteral(") order by ID"));
    q.open();
    // A set, so its size tells the number of different firms: one is required, and none means that
    // no document was left.
    QSet<int> firms;
    for (; !q.eof(); q.next())
        firms.insert(q.integer(QStringLiteral("Фир_ID")));
    if (firms.size() > 1)
        throw BookingError(QStringLiteral("Ошибка"),
                           QStringLiteral("Выбраны документы <b>разных фирм</b>. Банк меняется у документов одной фирмы."));
    // Every document deleted on another workstation while the window was
    // open: refused rather than closed as stored.
    if (firms.isEmpty())
        throw BookingError(QStringLiteral("Ошибка сохранения"), QStringLiteral("Документ <b>удален</b> другим пользователем."));
    // A bankId of 0 skips the check and is stored as given; any other must be among the accounts
    // of the one firm found.
    if (bankId != 0 && !ReadOwnerBanks(db, BankListOwner::Firm, *firms.begin()).ids.contains(bankId))
        throw BookingError(QStringLiteral("Ошибка"), QStringLiteral("Счет <b>не найден</b> среди счетов фирмы."));
    // The same result is walked a second time from its start, now that every check has passed;
    // each document gets its own update, audit row and notice.
    for (q.first(); !q.eof(); q.next()) {
        Query u(db, QStringLiteral("update ИспПлатежи set Bank_ID=:Bank_ID where ID=:ID"));
        u.bind(QStringLiteral("Bank_ID"), bankId).bind(QStringLiteral("ID"), q.integer(QStringLiteral("ID"))).exec();
        m_ctx.SaveToLog(QStringLiteral("Изменение нашего банка в ПД от Исп № ")
                        + DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс"))));
        m_ctx.notices().post({QStringLiteral("ИспПлатежи"), q.integer(QStringLiteral("ID")), Change::Kind::Changed});
    }
    tx.commit();
}

}  // namespace kv

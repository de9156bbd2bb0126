/*
 * Reads, stores and deletes the positions of ИнфоПозиции through SQL, every step going through the
 * AppContext. Load hands back a position with ID 0 when no row matches, and the deletion path
 * relies on that. An empty Refusal means the work was done or there was nothing to do. Save and
 * Delete do their checks, their write, the log entry and the notice inside one transaction, so a
 * refusal returns before the commit. The fixed code list decides which positions are shown as
 * service ones, keep their code and resist deletion.
 */
#include "clients/InfoPositions.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kInfoPositions = QStringLiteral("ИнфоПозиции");
const QString kInfoPositionExists =
    QStringLiteral("Информационная позиция с данным наименованием <b>уже существует</b> в системе.");

}  // namespace

const QStringList& ServiceInfoCodes()
{
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls.
    static const QStringList codes = {
        QStringLiteral("$ГО$"),           QStringLiteral("$ГО_РЕКВИЗИТЫ$"),   QStringLiteral("$ГП$"),
        QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QStringLiteral("$ПОГРУЗКА_ЛИЦО$"),  QStringLiteral("$ПОГРУЗКА_ТЕЛ$"),
        QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"), QStringLiteral("$ПГ$"),
        QStringLiteral("$СГ$"),           QStringLiteral("$ГРУЗ_ДОК$"),
    };
    return codes;
}

bool IsServiceInfoCode(const QString& code)
{
    // The comparison is exact and case-sensitive: a code without its dollar signs does not count
    // as a service code.
    return ServiceInfoCodes().contains(code);
}

QList<catalogue::Row> InfoPositionStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Наименование, ИнфоКод from ИнфоПозиции order by Наименование"));
    QList<catalogue::Row> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Наименование")),
                     IsServiceInfoCode(q.str(QStringLiteral("ИнфоКод"))), {}, {}});
    return rows;
}

InfoPosition InfoPositionStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select * from ИнфоПозиции where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    InfoPosition p;
    // No row leaves the defaults, and ID 0 is what callers test for.
    if (q.isEmpty())
        return p;
    p.ID = q.integer(QStringLiteral("ID"));
    p.Name = q.str(QStringLiteral("Наименование"));
    p.Code = q.str(QStringLiteral("ИнфоКод"));
    return p;
}

Refusal InfoPositionStore::Save(InfoPosition& p)
{
    // Trimming comes before the empty check, so a name of blanks is refused. The trimmed text also
    // goes back to the caller through p.
    p.Name = p.Name.trimmed();
    p.Code = p.Code.trimmed();
    if (p.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // ID 0 marks a position not stored yet. The flag is taken now because p.ID is overwritten
    // after the insert.
    const bool isNew = p.ID == 0;
    db::Transaction tr(db);
    if (!isNew)
        if (const Refusal gone = catalogue::Gone(db, kInfoPositions, p.ID,
                                                 QStringLiteral("Информационная позиция <b>удалена</b> другим пользователем.")))
            return gone;
    if (catalogue::NameTaken(db, {kInfoPositions, QStringLiteral("Наименование"), {}, {}, {}}, p.Name, p.ID))
        return catalogue::Duplicate(isNew, kInfoPositionExists);
    // The decision rests on the code in the table, not on the one in p. If the row holds $ГП$ and
    // the card sends another text, $ГП$ is written back and p shows it too.
    if (!isNew) {
        const QString stored = Load(p.ID).Code;
        if (IsServiceInfoCode(stored))
            p.Code = stored;
    }
    db::Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into ИнфоПозиции (Наименование, ИнфоКод)"));
        q.add(QStringLiteral("values (:Наименование, :ИнфоКод)"));
    } else {
        q.add(QStringLiteral("update ИнфоПозиции set Наименование=:Наименование, ИнфоКод=:ИнфоКод"));
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), p.ID);
    }
    q.bind(QStringLiteral("Наименование"), p.Name).bind(QStringLiteral("ИнфоКод"), p.Code);
    q.exec();
    // The new ID must be known before the notice below, which carries it, and the caller gets it
    // through p.
    if (isNew)
        p.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание информационной позиции ")
                           : QStringLiteral("Редактирование информационной позиции ")) +
                    p.Name);
    m_ctx.notices().post({kInfoPositions, p.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal InfoPositionStore::CheckDelete(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_INFO_DEL)
        return catalogue::AccessDenied();
    // The checks run from the right, through existence and the service code, to use in orders; the
    // first that fails gives the message.
    const InfoPosition p = Load(id);
    // A position already gone is no reason to refuse; Delete then finds the same and ends without
    // a log entry or notice.
    if (p.ID == 0)
        return {};
    // The message is HTML, so the name is escaped: a "<" in it would otherwise be read as the
    // start of a tag.
    const QString name = QStringLiteral("<b>Невозможно удалить</b> информационную позицию <b>«") +
                         p.Name.toHtmlEscaped() + QStringLiteral("»</b>, ");
    if (IsServiceInfoCode(p.Code))
        return catalogue::DeleteRefused(name + QStringLiteral("так как она относится к служебным константам."));
    // A count without grouping yields one row even when nothing matches, so N can be read without
    // an empty test.
    db::Query used(m_ctx.db(), QStringLiteral("select count(*) as N from Инфо where Позиция_ID=:ID"));
    used.bind(QStringLiteral("ID"), id).open();
    if (used.integer(QStringLiteral("N")) > 0)
        return catalogue::DeleteRefused(name + QStringLiteral("так как она заполнена в заказах."));
    return {};
}

Refusal InfoPositionStore::Delete(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Checked again inside the transaction, since orders may have taken up the position after the
    // user was asked.
    if (const Refusal r = CheckDelete(id))
        return r;
    // The name is read before the row goes, because the log entry needs it.
    const InfoPosition p = Load(id);
    if (p.ID == 0)
        return {};
    db::Query d(db, QStringLiteral("delete from ИнфоПозиции where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление информационной позиции ") + p.Name);
    m_ctx.notices().post({kInfoPositions, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

}  // namespace kv

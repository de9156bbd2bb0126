/*
 * Keeps the list of document kinds and translates their actions between four flags and the single
 * number in DocAction. Save encodes the flags, Load decodes them, and List only asks whether there
 * are any, to choose an icon. Deletion is handed to the shared SoftDelete, and the queries and
 * checks that matter to users look at active rows.
 */
#include "clients/DocumentKinds.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kDocumentKinds = QStringLiteral("ВидыДокументов");
const QString kDocumentKindExists =
    QStringLiteral("Вид документа с данным наименованием <b>уже существует</b> в системе.");

}  // namespace

int EncodeDocActions(const DocActions& a)
{
    // The leading 1 keeps the number at five digits whichever flags are off. The client's term and
    // the performer's documents give 10000 + 1000 + 1 = 11001; the performer's documents alone
    // give 10001.
    return 10000 + (a.clientTerm ? 1000 : 0) + (a.workerTerm ? 100 : 0) + (a.clientDocs ? 10 : 0) +
           (a.workerDocs ? 1 : 0);
}

bool HasDocActions(int value)
{
    // 10000 itself is the marker with all flags off, so only a greater value holds an action.
    return value > 10000;
}

DocActions DecodeDocActions(int value)
{
    if (!HasDocActions(value))
        return {};
    // Index 0 is the marker, so the flags begin at index 1: "11001" sets the first and the fourth.
    // A digit other than 1 counts as off.
    const QString digits = QString::number(value);
    auto flag = [&digits](int i) { return digits.size() > i && digits[i] == u'1'; };
    // The values are assigned by position, so the members of DocActions must keep the order of the
    // digits written by EncodeDocActions.
    return {flag(1), flag(2), flag(3), flag(4)};
}

QList<catalogue::Row> DocumentKindStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, ВидДока, Tracking, DocAction from ВидыДокументов"));
    q.add(QStringLiteral("where Активно=:Активно order by ВидДока"));
    q.bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    QList<catalogue::Row> rows;
    // The rows are built here and not by ReadRows because each one gets its icons from two further
    // columns.
    for (q.open(); !q.eof(); q.next()) {
        catalogue::Row r{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ВидДока")), false, {}, {}};
        if (q.integer(QStringLiteral("Tracking")) == 1)
            r.icons << kTrackingIcon;
        if (HasDocActions(q.integer(QStringLiteral("DocAction"))))
            r.icons << kActionIcon;
        rows.append(r);
    }
    return rows;
}

DocumentKind DocumentKindStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select * from ВидыДокументов where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    // Without a matching row the kind goes back with ID 0 and its defaults.
    DocumentKind k;
    if (q.isEmpty())
        return k;
    k.ID = q.integer(QStringLiteral("ID"));
    k.Name = q.str(QStringLiteral("ВидДока"));
    k.Actions = DecodeDocActions(q.integer(QStringLiteral("DocAction")));
    k.Tracking = q.integer(QStringLiteral("Tracking")) == 1;
    k.Code = q.str(QStringLiteral("ДокКод"));
    return k;
}

Refusal DocumentKindStore::Save(DocumentKind& k)
{
    // Trimmed in the caller's record, so the card holds what is stored, and a name of blanks is
    // refused below.
    k.Name = k.Name.trimmed();
    k.Code = k.Code.trimmed();
    if (k.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // Remembered before the insert fills in k.ID, since the log line and the notice still depend
    // on it.
    const bool isNew = k.ID == 0;
    db::Transaction tr(db);
    // A kind deleted meanwhile on another workstation takes no edit: it
    // would go into a row no list shows, and the card would close as saved.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kDocumentKinds, k.ID,
                                                           QStringLiteral("Вид документа <b>удален</b> другим пользователем.")))
            return gone;
    // Only active kinds are compared, so the name of a deleted kind can be used again. Passing
    // k.ID keeps a kind from clashing with its own row.
    if (catalogue::NameTaken(db, {kDocumentKinds, QStringLiteral("ВидДока"), QStringLiteral("Активно"), {}, {}}, k.Name,
                             k.ID))
        return catalogue::Duplicate(isNew, kDocumentKindExists);
    db::Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into ВидыДокументов (ВидДока, DocAction, Tracking, ДокКод, Активно)"));
        q.add(QStringLiteral("values (:ВидДока, :DocAction, :Tracking, :ДокКод, :Активно)"));
        // Bound in this branch alone: the update does not name Активно and leaves the flag as it
        // is.
        q.bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    } else {
        q.add(QStringLiteral("update ВидыДокументов set ВидДока=:ВидДока, DocAction=:DocAction,"));
        q.add(QStringLiteral("Tracking=:Tracking, ДокКод=:ДокКод where ID=:ID"));
        q.bind(QStringLiteral("ID"), k.ID);
    }
    // These four parameters occur in both statements, so one chain of binds serves the insert and
    // the update.
    q.bind(QStringLiteral("ВидДока"), k.Name)
        .bind(QStringLiteral("DocAction"), EncodeDocActions(k.Actions))
        .bind(QStringLiteral("Tracking"), k.Tracking ? 1 : 0)
        .bind(QStringLiteral("ДокКод"), k.Code);
    q.exec();
    if (isNew)
        k.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание вида документа ") : QStringLiteral("Редактирование вида документа ")) +
                    k.Name);
    m_ctx.notices().post({kDocumentKinds, k.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal DocumentKindStore::Delete(int id)
{
    // The right is checked before the database is touched. The row itself remains and merely drops
    // out of List.
    if (!m_ctx.rights().ACCESS_EDITOR_DOC_DEL)
        return catalogue::AccessDenied();
    return catalogue::SoftDelete(m_ctx, kDocumentKinds, QStringLiteral("ВидДока"), id, QStringLiteral("Удаление вида документа "));
}

}  // namespace kv

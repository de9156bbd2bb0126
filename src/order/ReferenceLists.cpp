/*
 * Keeps four small name lists (order sources, client categories, performer categories, advertising
 * kinds) through one store class driven by a per-list description. The make functions fill those
 * descriptions once, ReferenceListOf hands out shared references to them, and the store builds its
 * SQL, its log lines and its refusals from the one it was given. Create, Rename and Delete each
 * run in one transaction: check, write, log, post a notice, commit. A refusal returns before the
 * commit, so nothing is written. Table and column names are joined into the SQL from the constants
 * here, while IDs and typed names go in as bound values.
 */
#include "order/ReferenceLists.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

// Opens the delete refusals put together in CheckDelete; whatIs, the quoted name and the reason
// complete the sentence.
const QString kDeleteNo = QStringLiteral("<b>Невозможно удалить</b> ");

// Needs the columns Умолчание and Active in the table, because hasDefault and softDelete make the
// store's queries name them.
ReferenceListKind makeSources()
{
    ReferenceListKind k;
    k.list = ReferenceList::Sources;
    k.table = QStringLiteral("Источники");
    k.maxLength = 20;
    k.hasDefault = true;
    k.softDelete = true;
    k.newCaption = QStringLiteral("Новый источник заказа");
    k.renameCaption = QStringLiteral("Переименование источника заказа");
    k.duplicateText = QStringLiteral("Источник заказа с данным наименованием <b>уже существует</b> в системе.");
    k.deleteQuestion = QStringLiteral("Вы действительно хотите <b>удалить источник заказа?</b>");
    // The log texts end in a space because the entry's name is appended directly to them.
    k.logCreate = QStringLiteral("Создание источника заказа ");
    k.logRename = QStringLiteral("Переименование источника заказа ");
    k.logDelete = QStringLiteral("Удаление источника заказа ");
    // Compared with the stored name exactly, case included; CheckDelete and rename both refuse an
    // entry bearing one of these names.
    k.serviceNames = {QStringLiteral("Диспетчер"), QStringLiteral("Реклама")};
    k.slot = 27;
    return k;
}

// Serves two lists that differ in table, slot and the word put in for %1: with clients true,
// logDelete becomes "Удаление категории клиентов ". softDelete stays false, so deleting a category
// removes its row.
ReferenceListKind makeCategories(bool clients)
{
    ReferenceListKind k;
    k.list = clients ? ReferenceList::ClientCategories : ReferenceList::WorkerCategories;
    k.table = clients ? QStringLiteral("Группы") : QStringLiteral("Категории");
    k.maxLength = 255;
    k.hasDefault = true;
    k.newCaption = QStringLiteral("Новая категория");
    k.renameCaption = QStringLiteral("Переименование категории");
    const QString who = clients ? QStringLiteral("клиентов") : QStringLiteral("исполнителей");
    k.duplicateText = QStringLiteral("Категория %1 с данным наименованием <b>уже существует</b> в системе.").arg(who);
    k.deleteQuestion = QStringLiteral("Вы действительно хотите <b>удалить категорию %1?</b>").arg(who);
    k.logCreate = QStringLiteral("Создание категории %1 ").arg(who);
    k.logRename = QStringLiteral("Переименование категории %1 ").arg(who);
    k.logDelete = QStringLiteral("Удаление категории %1 ").arg(who);
    k.slot = clients ? 6 : 41;
    return k;
}

// hasDefault stays false, so List does not select Умолчание for this table and SetDefault returns
// at once.
ReferenceListKind makeAdverts()
{
    ReferenceListKind k;
    k.list = ReferenceList::Adverts;
    k.table = QStringLiteral("Реклама");
    k.maxLength = 50;
    k.newCaption = QStringLiteral("Новый вид рекламы");
    k.renameCaption = QStringLiteral("Переименование вида рекламы");
    k.duplicateText = QStringLiteral("Вид рекламы с данным наименованием <b>уже существует</b> в системе.");
    k.deleteQuestion = QStringLiteral("Вы действительно хотите <b>удалить вид рекламы?</b>");
    k.logCreate = QStringLiteral("Создание вида рекламы ");
    k.logRename = QStringLiteral("Переименование вида рекламы ");
    k.logDelete = QStringLiteral("Удаление вида рекламы ");
    k.slot = 29;
    return k;
}

// Who uses an entry: the table and column that point at it and the end of
// the refusal.
struct Use {
    QString table;
    QString column;
    // The pronoun has to agree with the noun from whatIs: "она" for a category, "он" for an
    // advertising kind.
    QString because;
};

// An empty list means that use never blocks deletion: the loop in CheckDelete then runs no query.
// A new table that refers to one of these lists needs its entry here, or rows in use could be
// deleted.
QList<Use> usesOf(ReferenceList l)
{
    switch (l) {
    case ReferenceList::ClientCategories:
        return {{QStringLiteral("Клиенты"), QStringLiteral("Группа_ID"), QStringLiteral("так как она назначена клиентам.")}};
    case ReferenceList::WorkerCategories:
        return {{QStringLiteral("Исполнители"), QStringLiteral("Категория_ID"),
                 QStringLiteral("так как она назначена исполнителям.")}};
    case ReferenceList::Adverts:
        return {{QStringLiteral("Заказы"), QStringLiteral("Реклама_ID"), QStringLiteral("так как он указан в заказах.")}};
    case ReferenceList::Sources:
        break;  // made inactive: orders keep naming it
    }
    return {};
}

// The noun stands in the accusative, since it follows "удалить" or "переименовать" in the
// refusals.
QString whatIs(ReferenceList l)
{
    switch (l) {
    case ReferenceList::Sources:
        return QStringLiteral("источник заказа");
    case ReferenceList::ClientCategories:
        return QStringLiteral("категорию клиентов");
    case ReferenceList::WorkerCategories:
        return QStringLiteral("категорию исполнителей");
    case ReferenceList::Adverts:
        return QStringLiteral("вид рекламы");
    }
    return {};
}

}  // namespace

// All four descriptions are built on the first call and live until the program ends, which lets
// each store keep a plain reference in m_kind. Adverts leaves the switch by break so that every
// path returns a description.
const ReferenceListKind& ReferenceListOf(ReferenceList l)
{
    static const ReferenceListKind sources = makeSources();
    static const ReferenceListKind clients = makeCategories(true);
    static const ReferenceListKind workers = makeCategories(false);
    static const ReferenceListKind adverts = makeAdverts();
    switch (l) {
    case ReferenceList::Sources:
        return sources;
    case ReferenceList::ClientCategories:
        return clients;
    case ReferenceList::WorkerCategories:
        return workers;
    case ReferenceList::Adverts:
        break;
    }
    return adverts;
}

ReferenceListStore::ReferenceListStore(AppContext& ctx, ReferenceList l) : m_ctx(ctx), m_kind(ReferenceListOf(l)) {}

QList<catalogue::Row> ReferenceListStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    // Умолчание is selected just for lists that have a default; reading it below is guarded by the
    // same flag, so a column left out of the query is never asked for.
    q.add(QStringLiteral("select ID, Наименование") + (m_kind.hasDefault ? QStringLiteral(", Умолчание") : QString()));
    q.add(QStringLiteral("from ") + m_kind.table);
    if (m_kind.softDelete)
        q.add(QStringLiteral("where Active=:Да")).bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    q.add(QStringLiteral("order by Наименование"));
    q.open();
    QList<catalogue::Row> rows;
    for (; !q.eof(); q.next()) {
        catalogue::Row r;
        r.id = q.integer(QStringLiteral("ID"));
        r.text = q.str(QStringLiteral("Наименование"));
        r.bold = m_kind.hasDefault && q.boolean(QStringLiteral("Умолчание"));
        rows << r;
    }
    return rows;
}

// Expects a trimmed name, so one typed as spaces only arrives empty and is refused as a missing
// field. The tests that need no database come first. exceptId is the row being renamed, or 0 for a
// new entry.
Refusal ReferenceListStore::checkName(const QString& name, int exceptId, bool newRow)
{
    if (name.isEmpty())
        return catalogue::RequiredFields();
    // The limit itself is allowed: for the sources 20 characters pass and 21 are refused. The size
    // counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > m_kind.maxLength)
        return catalogue::NotStored(
            QStringLiteral("Наименование длиннее <b>%1</b> символов.").arg(m_kind.maxLength));
    const catalogue::UniqueName rule{m_kind.table, QStringLiteral("Наименование"),
                                     m_kind.softDelete ? QStringLiteral("Active") : QString(), {}, {}};
    if (catalogue::NameTaken(m_ctx.db(), rule, name, exceptId))
        return catalogue::Duplicate(newRow, m_kind.duplicateText);
    return {};
}

// The transaction lives inside create, so it has ended, by commit or by unwinding, before
// StoreText gets control back.
Refusal ReferenceListStore::Create(const QString& typed, int* newId)
{
    return catalogue::StoreText([&] { return create(typed, newId); });
}

Refusal ReferenceListStore::create(const QString& typed, int* newId)
{
    const QString name = typed.trimmed();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (Refusal r = checkName(name, 0, true)) {
        // The two conditions on the name leave out the refusals for an empty or too long name, so
        // only the duplicate refusal can get the creation title.
        if (r.title == QStringLiteral("Ошибка сохранения") && !name.isEmpty() && name.size() <= m_kind.maxLength)
            r.title = QStringLiteral("Ошибка создания");
        return r;
    }
    db::Query q(db);
    q.add(QStringLiteral("insert into ") + m_kind.table + QStringLiteral(" (Наименование) values (:Наименование)"));
    q.bind(QStringLiteral("Наименование"), name).exec();
    // Read right after the insert, since a later insert on the same connection could replace the
    // value.
    const int id = int(q.lastInsertId());
    m_ctx.SaveToLog(m_kind.logCreate + name);
    m_ctx.notices().post({m_kind.table, id, Change::Kind::Created});
    tr.commit();
    // Set after the commit, so the caller's variable stays untouched when the entry is refused or
    // the write fails.
    if (newId)
        *newId = id;
    return {};
}

// Gives an empty string when no row has the ID. Active is not looked at, so an inactive source
// still yields its name.
QString ReferenceListStore::nameOf(int id)
{
    db::Query q(m_ctx.db(), QStringLiteral("select Наименование from ") + m_kind.table + QStringLiteral(" where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("Наименование"));
}

Refusal ReferenceListStore::gone(int id)
{
    db::Database& db = m_ctx.db();
    db::Query q(db);
    q.add(QStringLiteral("select ID from ") + m_kind.table + QStringLiteral(" where ID=:ID"));
    q.bind(QStringLiteral("ID"), id);
    if (m_kind.softDelete) {
        q.add(QStringLiteral("and Active=:Да"));
        q.bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    }
    // Goes last because a locking clause has to end the select; the condition on Active must be
    // added before it.
    q.add(db.dialect().forUpdate());
    q.open();
    if (!q.isEmpty())
        return {};
    switch (m_kind.list) {
    case ReferenceList::Sources:
        return catalogue::NotStored(QStringLiteral("Источник заказа <b>удален</b> другим пользователем."));
    case ReferenceList::ClientCategories:
        return catalogue::NotStored(QStringLiteral("Категория клиентов <b>удалена</b> другим пользователем."));
    case ReferenceList::WorkerCategories:
        return catalogue::NotStored(QStringLiteral("Категория исполнителей <b>удалена</b> другим пользователем."));
    case ReferenceList::Adverts:
        break;
    }
    return catalogue::NotStored(QStringLiteral("Вид рекламы <b>удален</b> другим пользователем."));
}

Refusal ReferenceListStore::Rename(int id, const QString& typed)
{
    return catalogue::StoreText([&] { return rename(id, typed); });
}

// The row is locked by gone before its old name is read, so the name compared below cannot change
// before the update.
Refusal ReferenceListStore::rename(int id, const QString& typed)
{
    const QString name = typed.trimmed();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (Refusal r = gone(id)) {
        r.title = QStringLiteral("Ошибка переименования");
        return r;
    }
    const QString old = nameOf(id);
    // Tested before the unchanged name, so a service entry is refused even when its own name is
    // typed again.
    if (m_kind.serviceNames.contains(old))
        return {QStringLiteral("Ошибка переименования"),
                QStringLiteral("<b>Невозможно переименовать</b> ") + whatIs(m_kind.list) + QStringLiteral(" <b>«") +
                    old.toHtmlEscaped() + QStringLiteral("»</b>, так как он относится к служебным константам.")};
    if (name == old)
        return {};
    if (Refusal r = checkName(name, id, false)) {
        // Picks out the duplicate refusal by its text; the other refusals of checkName keep the
        // title they came with.
        if (r.html == m_kind.duplicateText)
            r.title = QStringLiteral("Ошибка переименования");
        return r;
    }
    db::Query q(db, QStringLiteral("update ") + m_kind.table + QStringLiteral(" set Наименование=:Наименование where ID=:ID"));
    q.bind(QStringLiteral("Наименование"), name).bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(m_kind.logRename + name);
    m_ctx.notices().post({m_kind.table, id, Change::Kind::Changed});
    tr.commit();
    return {};
}

// Both category lists share one right. A value outside the enumeration falls through to false, so
// deletion is denied by default.
bool ReferenceListStore::DeleteAllowed() const
{
    const Rights& r = m_ctx.rights();
    switch (m_kind.list) {
    case ReferenceList::Sources:
        return r.ACCESS_EDITOR_SRC_DEL;
    case ReferenceList::ClientCategories:
    case ReferenceList::WorkerCategories:
        return r.ACCESS_EDITOR_CAT_DEL;
    case ReferenceList::Adverts:
        return r.ACCESS_EDITOR_ADV_DEL;
    }
    return false;
}

// Tests run from right to service name to uses, and the first failure is the one reported. Delete
// calls this again within its transaction, because an entry may have come into use while the user
// was being asked.
Refusal ReferenceListStore::CheckDelete(int id)
{
    if (!DeleteAllowed())
        return catalogue::AccessDenied();
    const QString name = nameOf(id);
    if (m_kind.serviceNames.contains(name))
        return catalogue::DeleteRefused(kDeleteNo + whatIs(m_kind.list) + QStringLiteral(" <b>«") + name.toHtmlEscaped() +
                                        QStringLiteral("»</b>, так как он относится к служебным константам."));
    for (const Use& u : usesOf(m_kind.list)) {
        db::Query q(m_ctx.db());
        q.add(QStringLiteral("select count(*) as N from ") + u.table + QStringLiteral(" where ") + u.column +
              QStringLiteral("=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        // A single reference is enough to refuse; the count itself is not shown.
        if (q.integer(QStringLiteral("N")) > 0)
            return catalogue::DeleteRefused(kDeleteNo + whatIs(m_kind.list) + QStringLiteral(" <b>«") +
                                            name.toHtmlEscaped() + QStringLiteral("»</b>, ") + u.because);
    }
    return {};
}

Refusal ReferenceListStore::Delete(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (Refusal r = CheckDelete(id))
        return r;
    // Read before the statement runs: after a real delete the row is gone and the log line would
    // lack the name.
    const QString name = nameOf(id);
    db::Query q(db);
    if (m_kind.softDelete)
        q.add(QStringLiteral("update ") + m_kind.table + QStringLiteral(" set Active=:Нет where ID=:ID"))
            .bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    else
        q.add(QStringLiteral("delete from ") + m_kind.table + QStringLiteral(" where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(m_kind.logDelete + name);
    m_ctx.notices().post({m_kind.table, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

// The table is locked before the entry is checked and marked, so these steps must stay in this
// order. With id 0 there is no row to look for, and the check is skipped. Lists without a default
// report success and change nothing.
Refusal ReferenceListStore::SetDefault(int id)
{
    if (!m_kind.hasDefault)
        return {};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    catalogue::LockForDefault(db, m_kind.table);
    if (id > 0)
        if (const Refusal r = gone(id))
            return r;
    catalogue::MarkDefault(db, m_kind.table, id);
    m_ctx.notices().post({m_kind.table, id, Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv

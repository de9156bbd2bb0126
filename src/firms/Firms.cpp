/*
 * Keeps the firms' cards and their list, and removes firms in two steps. Delete() only clears the
 * Active flag, so the orders and documents stay; Wipe() then erases an inactive firm with its
 * orders and payment documents. Each change runs in one transaction that also covers its checks,
 * and commits at the end, after the notices are posted. Save() and Load() mirror each other column
 * by column, so a new field has to be added to both.
 */
#include "firms/Firms.h"

#include "clients/Clients.h"
#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

#include <QPair>

namespace kv {

namespace {

using db::Query;

const QString kFirms = QStringLiteral("Фирмы");
const QString kFirmTaken = QStringLiteral("Фирма с данным наименованием <b>уже существует</b> в системе.");
// A firm's data wiped on another workstation while its card or list was open.
const QString kFirmGone = QStringLiteral("Фирма <b>удалена</b> другим пользователем.");

}  // namespace

// Starting texts for the wording columns of a new firm; Save() stores them with the $...$ marks as
// they stand.
const QString kFirmClientWording = QStringLiteral(
    "Транспортно-экспедиционные услуги, $ДАТА$ ($ЗАГРУЗКА$ — $РАЗГРУЗКА$), $ТС$, а/м $НОМЕР$, водитель $ВОДИТЕЛЬ$");
const QString kFirmWorkerWording = QStringLiteral("Аренда транспортного средства с экипажем, $ДАТА$, $ТС$");

// Save() writes the colour through this function and Load() reads it through FirmColorFromText(),
// so a change of format has to be made in both and still read the texts already stored.
QString FirmColorToText(TColor c)
{
    return ColorToText(c);
}

TColor FirmColorFromText(const QString& text)
{
    return ColorFromTextOrWhite(text);
}

FirmStore::FirmStore(AppContext& ctx) : m_ctx(ctx) {}

// This one right guards Save(), Delete(), SetDefault() and Wipe(); Load() and List() don't ask for
// it.
bool FirmStore::mayEdit() const
{
    return m_ctx.rights().ACCESS_CONTROL_FIRM;
}

// Doesn't look at Active, so a deleted firm can be loaded too; nullopt means that the row itself
// is gone.
std::optional<Firm> FirmStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select * from Фирмы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    Firm f;
    f.ID = id;
    f.Name = q.str(QStringLiteral("Firm"));
    f.WithoutNDS = q.boolean(QStringLiteral("WithoutNDS"));
    f.FullName = q.str(QStringLiteral("FirmFullName"));
    // Both numbers share one column; Save() joins them again with ComposeInnKpp(), so the two
    // helpers have to agree on the format.
    const QPair<QString, QString> innKpp = SplitInnKpp(q.str(QStringLiteral("INNKPP")));
    f.INN = innKpp.first;
    f.KPP = innKpp.second;
    // Taken as stored, while Save() limits the value it writes to 0..2: a 5 is stored as 2 and a
    // -1 as 0.
    f.Code = q.integer(QStringLiteral("Код"));
    f.City = q.str(QStringLiteral("City"));
    f.OGRN = q.str(QStringLiteral("OGRN"));
    f.OKATO = q.str(QStringLiteral("OKATO"));
    f.OKPO = q.str(QStringLiteral("OKPO"));
    f.Address = q.str(QStringLiteral("Address"));
    f.FaktAddress = q.str(QStringLiteral("FaktAddress"));
    f.PostAddress = q.str(QStringLiteral("PostAddress"));
    f.Phone = q.str(QStringLiteral("Phone"));
    f.Fax = q.str(QStringLiteral("Fax"));
    f.EMAIL = q.str(QStringLiteral("EMAIL"));
    f.ClientDirector = q.str(QStringLiteral("ClientDirector"));
    f.ClientBasis = q.str(QStringLiteral("ClientBasis"));
    f.DirMark = q.str(QStringLiteral("DirMark"));
    f.BuhMark = q.str(QStringLiteral("BuhMark"));
    f.BankAccount = q.str(QStringLiteral("BankAccount"));
    f.BankName = q.str(QStringLiteral("BankName"));
    f.CorAccount = q.str(QStringLiteral("CorAccount"));
    f.BIK = q.str(QStringLiteral("BIK"));
    f.Color = FirmColorFromText(q.str(QStringLiteral("ЦветФирмы")));
    return f;
}

QList<FirmRow> FirmStore::List(bool active)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Firm, MainFirm from Фирмы where Active=:Active order by Firm"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(active));
    QList<FirmRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Firm")), q.boolean(QStringLiteral("MainFirm"))});
    return rows;
}

// Changes f: an empty full name takes the short name, and a new firm gets its key. The name is
// checked before the connection and the right, so a blank one is refused without the database.
// Trimming serves that test only; the name is stored with its spaces. A refusal comes back in the
// result, before anything is written.
FirmSaveResult FirmStore::Save(Firm& f)
{
    FirmSaveResult result;
    if (f.Name.trimmed().isEmpty()) {
        result.refusal = {QStringLiteral("Ошибка заполнения"), QStringLiteral("Наименование организации должно быть заполнено.")};
        return result;
    }
    m_ctx.CheckConnection();
    if (!mayEdit()) {
        result.refusal = catalogue::AccessDenied();
        return result;
    }
    if (f.FullName.isEmpty())
        f.FullName = f.Name;
    const bool isNew = f.ID == 0;
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (!isNew)
        if (const Refusal gone = catalogue::Gone(db, kFirms, f.ID, kFirmGone)) {
            result.refusal = gone;
            return result;
        }
    // The names are compared exactly, as typed.
    Query taken(db, QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Active and ID<>:ID"));
    // Only active firms hold their names, so the name of a deleted firm can be used again. A new
    // firm has ID 0 and is compared with every active row.
    taken.bind(QStringLiteral("Firm"), f.Name).bind(QStringLiteral("Active"), db.dialect().GetBool(true));
    taken.bind(QStringLiteral("ID"), f.ID).open();
    if (!taken.isEmpty()) {
        result.refusal = catalogue::Duplicate(isNew, kFirmTaken);
        return result;
    }

    // Every text goes whole: one longer than its column is refused by the
    // statement, never cut.
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Firm"), f.Name},
        {QStringLiteral("WithoutNDS"), db.dialect().GetBool(f.WithoutNDS)},
        {QStringLiteral("FirmFullName"), f.FullName},
        {QStringLiteral("Address"), f.Address},
        {QStringLiteral("FaktAddress"), f.FaktAddress},
        {QStringLiteral("PostAddress"), f.PostAddress},
        {QStringLiteral("ClientDirector"), f.ClientDirector},
        {QStringLiteral("ClientBasis"), f.ClientBasis},
        {QStringLiteral("DirMark"), f.DirMark},
        {QStringLiteral("BuhMark"), f.BuhMark},
        {QStringLiteral("INNKPP"), ComposeInnKpp(f.INN, f.KPP)},
        {QStringLiteral("City"), f.City},
        {QStringLiteral("OGRN"), f.OGRN},
        {QStringLiteral("OKATO"), f.OKATO},
        {QStringLiteral("OKPO"), f.OKPO},
        {QStringLiteral("Phone"), f.Phone},
        {QStringLiteral("Fax"), f.Fax},
        {QStringLiteral("EMAIL"), f.EMAIL},
        {QStringLiteral("BankAccount"), f.BankAccount},
        {QStringLiteral("BankName"), f.BankName},
        {QStringLiteral("CorAccount"), f.CorAccount},
        {QStringLiteral("BIK"), f.BIK},
        {QStringLiteral("ЦветФирмы"), FirmColorToText(f.Color)},
        {QStringLiteral("Код"), qBound(0, f.Code, 2)},
    };
    Query q(db);
    if (isNew) {
        QStringList columns, params;
        for (const auto& [c, v] : values) {
            columns << c;
            params << QStringLiteral(":") + c;
        }
        // The six wording columns are filled on insert only. They aren't in the shared list, so
        // saving an existing firm leaves its wordings untouched.
        for (const char* w : {"CLT_PD_1", "CLT_PD_2", "CLT_PD_3", "WRK_PD_1", "WRK_PD_2", "WRK_PD_3"}) {
            columns << QString::fromLatin1(w);
            params << QStringLiteral(":") + QString::fromLatin1(w);
        }
        q.sql(QStringLiteral("insert into Фирмы (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        for (const char* w : {"CLT_PD_1", "CLT_PD_2", "CLT_PD_3"})
            q.bind(QString::fromLatin1(w), kFirmClientWording);
        for (const char* w : {"WRK_PD_1", "WRK_PD_2", "WRK_PD_3"})
            q.bind(QString::fromLatin1(w), kFirmWorkerWording);
    } else {
        // The stored name has to be read before the update overwrites it. For a new firm this
        // branch is skipped and renamed keeps its initial value.
        Query old(db, QStringLiteral("select Firm from Фирмы where ID=:ID"));
        old.bind(QStringLiteral("ID"), f.ID).open();
        result.renamed = !old.isEmpty() && old.str(QStringLiteral("Firm")) != f.Name;
        QStringList sets;
        for (const auto& [c, v] : values)
            sets << c + QStringLiteral("=:") + c;
        q.sql(QStringLiteral("update Фирмы set %1 where ID=:ID").arg(sets.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("ID"), f.ID);
    }
    // Column names double as parameter names, so this loop serves both the insert and the update.
    for (const auto& [c, v] : values)
        q.bind(c, v);
    q.exec();
    // The key exists only once the insert has run, and the notice below needs it.
    if (isNew)
        f.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание организации ") : QStringLiteral("Редактирование организации ")) + f.Name);
    m_ctx.notices().post({kFirms, f.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return result;
}

// The row stays with Active off, which is the state Wipe() asks for. An ID without a row counts as
// done: no refusal, log entry or notice.
Refusal FirmStore::Delete(int id)
{
    m_ctx.CheckConnection();
    if (!mayEdit())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    Query name(db, QStringLiteral("select Firm from Фирмы where ID=:ID"));
    name.bind(QStringLiteral("ID"), id).open();
    if (name.isEmpty())
        return {};
    Query q(db, QStringLiteral("update Фирмы set Active=:Active where ID=:ID"));
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(false)).bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление организации ") + name.str(QStringLiteral("Firm")));
    m_ctx.notices().post({kFirms, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

// An ID of 0 leaves no firm as the default. Otherwise the firm is checked first, so that a missing
// one is refused while the old default still stands.
Refusal FirmStore::SetDefault(int id)
{
    m_ctx.CheckConnection();
    if (!mayEdit())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    if (id != 0)
        if (const Refusal gone = catalogue::Gone(db, kFirms, id, kFirmGone))
            return gone;
    // Clears the flag on all rows before setting one, which leaves at most one default firm.
    Query clear(db, QStringLiteral("update Фирмы set MainFirm=:No"));
    clear.bind(QStringLiteral("No"), db.dialect().GetBool(false)).exec();
    if (id != 0) {
        Query set(db, QStringLiteral("update Фирмы set MainFirm=:Yes where ID=:ID"));
        set.bind(QStringLiteral("Yes"), db.dialect().GetBool(true)).bind(QStringLiteral("ID"), id).exec();
    }
    m_ctx.notices().post({kFirms, id, Change::Kind::Changed});
    tr.commit();
    return {};
}

// Pairs each table with its column that holds the order's ID, since some use Order_ID and others
// Заказ_ID. Wipe() deletes through this list, so a new table of order data has to be added here or
// its rows would outlive their orders. The names go into the SQL text, so they must stay fixed
// names and never come from input.
const QList<QPair<QString, QString>>& FirmStore::OrderChildTables()
{
    static const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("BusyInfo"), QStringLiteral("Order_ID")},  {QStringLiteral("Расходные"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("ВодЧастОпл"), QStringLiteral("Заказ_ID")}, {QStringLiteral("ДспЧастОпл"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("ЧастОпл"), QStringLiteral("Заказ_ID")},    {QStringLiteral("Доставлены"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("Файлы"), QStringLiteral("Заказ_ID")},      {QStringLiteral("Инфо"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("Привлечены"), QStringLiteral("Заказ_ID")}, {QStringLiteral("Оплата"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("Маршруты"), QStringLiteral("Заказ_ID")},   {QStringLiteral("УчетУслуг"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("Грузчики"), QStringLiteral("Заказ_ID")},   {QStringLiteral("Комментарии"), QStringLiteral("Заказ_ID")},
        {QStringLiteral("UseNow"), QStringLiteral("Order_ID")},     {QStringLiteral("SendTask"), QStringLiteral("Order_ID")},
    };
    return tables;
}

// The order of the statements matters, because later rows are found through earlier ones: stage
// points, order children, links to documents, part payments, documents, orders, and the firm last.
// A firm that is already gone is accepted without a refusal, and an active one is refused before
// anything is deleted.
Refusal FirmStore::Wipe(int id)
{
    m_ctx.CheckConnection();
    if (!mayEdit())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    Query firm(db, QStringLiteral("select Firm, Active from Фирмы where ID=:ID"));
    firm.bind(QStringLiteral("ID"), id).open();
    if (firm.isEmpty())
        return {};
    if (firm.boolean(QStringLiteral("Active")))
        return {QStringLiteral("Ошибка удаления"), QStringLiteral("Стереть можно только данные <b>удаленной</b> фирмы.")};
    // Kept for the log entry, which is written after the row is deleted.
    const QString name = firm.str(QStringLiteral("Firm"));
    // The order's children first, while the firm's orders can still be found;
    // the points of their stages, which name the stage only, before the stages.
    Query stagePoints(db, QStringLiteral("delete from Маршруты where Суб_ID in (select ID from Привлечены where Заказ_ID in "
                                         "(select ID from Заказы where Фирма_ID=:Firm))"));
    stagePoints.bind(QStringLiteral("Firm"), id).exec();
    for (const auto& [table, key] : OrderChildTables()) {
        Query q(db, QStringLiteral("delete from %1 where %2 in (select ID from Заказы where Фирма_ID=:Firm)").arg(table, key));
        q.bind(QStringLiteral("Firm"), id).exec();
    }
    // The firm's payment documents may cover orders of another firm (its
    // performer documents those whose performer side it is): such orders and
    // their stages let go of them, as when the documents are deleted in their
    // journal, and the invoices' part payments go with them.
    const QString clientDocs = QStringLiteral("(select ID from Платежи where Фир_ID=:Firm)");
    // Both subqueries read the document tables, so every statement built on them has to run before
    // those tables are emptied of the firm's rows.
    const QString workerDocs = QStringLiteral("(select ID from ИспПлатежи where Фир_ID=:Firm)");
    QStringList releases;
    // Only links to this firm's documents are reset to 0. If invoice 50 of the wiped firm also
    // covers order 200 of another firm, order 200 stays and its Счет_ID becomes 0, while an Акт_ID
    // pointing to another firm's document is kept.
    for (const char* link : {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"})
        releases << QStringLiteral("update Заказы set %1=0 where %1 in %2").arg(QString::fromUtf8(link), clientDocs);
    // Performer documents can be linked from the order itself and from its stages in Привлечены,
    // so each link is reset in both tables. The names are Cyrillic, hence fromUtf8() where Save()
    // gets by with fromLatin1().
    for (const char* link : {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"}) {
        releases << QStringLiteral("update Заказы set %1=0 where %1 in %2").arg(QString::fromUtf8(link), workerDocs);
        releases << QStringLiteral("update Привлечены set %1=0 where %1 in %2").arg(QString::fromUtf8(link), workerDocs);
    }
    releases << QStringLiteral("delete from КлтЧастПлат where Счет_ID in ") + clientDocs;
    releases << QStringLiteral("delete from ИспЧастПлат where ИспСчет_ID in ") + workerDocs;
    // Each statement contains :Firm exactly once, inside its subquery, so one binding fits them
    // all; a statement added to the list has to keep that name.
    for (const QString& sql : releases) {
        Query q(db, sql);
        q.bind(QStringLiteral("Firm"), id).exec();
    }
    // The firm's own orders are deleted only now, since the deletes above find their rows by
    // selecting from Заказы.
    for (const QString& sql : {QStringLiteral("delete from ИспПлатежи where Фир_ID=:Firm"),
                               QStringLiteral("delete from Платежи where Фир_ID=:Firm"),
                               QStringLiteral("delete from Заказы where Фирма_ID=:Firm"),
                               QStringLiteral("delete from Фирмы where ID=:Firm")}) {
        Query q(db, sql);
        q.bind(QStringLiteral("Firm"), id).exec();
    }
    m_ctx.SaveToLog(QStringLiteral("Удаление данных организации ") + name);
    m_ctx.notices().post({kFirms, id, Change::Kind::Deleted});
    // Orders were deleted and others lost links, so the whole list is announced as Reloaded with
    // ID 0 instead of one notice per order.
    m_ctx.notices().post({QStringLiteral("Заказы"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

}  // namespace kv

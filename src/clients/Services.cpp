/*
 * Keeps the list of services and the price table that gives each a client and a worker price per
 * vehicle type or tariff. Prices builds one entry per active service and remembers the prices as
 * read; the caller edits the entries and hands them to SavePrices, which compares against those
 * remembered values and writes only what differs. Both take the price row with the highest ID as
 * the valid one and must go on agreeing on that. Writes run in a transaction that also covers the
 * log entry and the notice.
 */
#include "clients/Services.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QHash>

#include <stdexcept>

namespace kv {

namespace {

const QString kServices = QStringLiteral("Услуги");
const QString kServicePrices = QStringLiteral("Тарификация");
const QString kServiceExists = QStringLiteral("Услуга с данным наименованием <b>уже существует</b> в системе.");
const QString kServiceGone = QStringLiteral("Услуга <b>удалена</b> другим пользователем.");

}  // namespace

QList<catalogue::Row> ServiceStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Услуга from Услуги where Активно=:Активно order by Услуга"));
    q.bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    return catalogue::ReadRows(q, QStringLiteral("Услуга"));
}

Service ServiceStore::Load(int id)
{
    m_ctx.CheckConnection();
    // Активно is not tested, so an inactive service can still be loaded by its ID; ID 0 in the
    // result means there is no such row.
    db::Query q(m_ctx.db(), QStringLiteral("select * from Услуги where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    Service s;
    if (q.isEmpty())
        return s;
    s.ID = q.integer(QStringLiteral("ID"));
    s.Name = q.str(QStringLiteral("Услуга"));
    s.FullName = q.str(QStringLiteral("ПолнНаимУсл"));
    s.Unit = q.str(QStringLiteral("ЕдИзмУсл"));
    s.UnitCode = q.str(QStringLiteral("КодУсл"));
    return s;
}

Refusal ServiceStore::Save(Service& s)
{
    s.Name = s.Name.trimmed();
    if (s.Name.isEmpty())
        return catalogue::RequiredFields();
    // A full name of blanks counts as empty and takes the trimmed name. One with text in it is
    // stored as typed, outer blanks included.
    if (s.FullName.trimmed().isEmpty())
        s.FullName = s.Name;
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const bool isNew = s.ID == 0;
    db::Transaction tr(db);
    // Only an existing service can have been deleted meanwhile; a new one has no row to look for.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kServices, s.ID, kServiceGone))
            return gone;
    // The Активно column limits the comparison to active services, so the name of a deleted one
    // can be used again.
    if (catalogue::NameTaken(db, {kServices, QStringLiteral("Услуга"), QStringLiteral("Активно"), {}, {}}, s.Name, s.ID))
        return catalogue::Duplicate(isNew, kServiceExists);
    db::Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into Услуги (Услуга, ПолнНаимУсл, ЕдИзмУсл, КодУсл, Активно)"));
        q.add(QStringLiteral("values (:Услуга, :ПолнНаимУсл, :ЕдИзмУсл, :КодУсл, :Активно)"));
        // Only the insert sets Активно; the update leaves the flag as it stands.
        q.bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    } else {
        q.add(QStringLiteral("update Услуги set Услуга=:Услуга, ПолнНаимУсл=:ПолнНаимУсл,"));
        q.add(QStringLiteral("ЕдИзмУсл=:ЕдИзмУсл, КодУсл=:КодУсл where ID=:ID"));
        q.bind(QStringLiteral("ID"), s.ID);
    }
    q.bind(QStringLiteral("Услуга"), s.Name)
        .bind(QStringLiteral("ПолнНаимУсл"), s.FullName)
        .bind(QStringLiteral("ЕдИзмУсл"), s.Unit)
        .bind(QStringLiteral("КодУсл"), s.UnitCode);
    q.exec();
    // Read right after the insert, since the notice and the caller both need the new ID.
    if (isNew)
        s.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание услуги ") : QStringLiteral("Редактирование услуги ")) + s.Name);
    m_ctx.notices().post({kServices, s.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal ServiceStore::Delete(int id)
{
    return catalogue::SoftDelete(m_ctx, kServices, QStringLiteral("Услуга"), id, QStringLiteral("Удаление услуги "));
}

QList<ServicePrice> ServiceStore::Prices(int typeId, int tariffId)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    QList<ServicePrice> prices;
    // Maps a service ID to its place in the list. A place is kept rather than a pointer because
    // the list may move its entries while it grows.
    QHash<int, qsizetype> byService;
    // The services come first: this gives the order by name and an entry with prices of 0 for a
    // service that has no price row.
    db::Query s(db, QStringLiteral("select ID, Услуга from Услуги where Активно=:Активно order by Услуга"));
    s.bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    for (s.open(); !s.eof(); s.next()) {
        ServicePrice p;
        p.ServiceID = s.integer(QStringLiteral("ID"));
        p.ServiceName = s.str(QStringLiteral("Услуга"));
        // The size before the append is the place the entry will get: 0 for the first service, 1
        // for the second.
        byService.insert(p.ServiceID, prices.size());
        prices.append(p);
    }
    db::Query q(db);
    q.add(QStringLiteral("select ID, Услуга_ID, ЦенаКлт, ЦенаИсп from Тарификация"));
    // A type given takes precedence; the tariff is looked at only when typeId is 0.
    if (typeId != 0)
        q.add(QStringLiteral("where ТипТС_ID=:Ключ")).bind(QStringLiteral("Ключ"), typeId);
    else
        q.add(QStringLiteral("where Тариф_ID=:Ключ")).bind(QStringLiteral("Ключ"), tariffId);
    // Rows come in rising ID, so a later one overwrites an earlier one. With row 4 at 100 and row
    // 9 at 120 the entry ends with 120 and PriceRowID 9, the same row SavePrices finds by max(ID).
    q.add(QStringLiteral("order by ID"));
    for (q.open(); !q.eof(); q.next()) {
        const auto it = byService.constFind(q.integer(QStringLiteral("Услуга_ID")));
        // A price row whose service is inactive has no entry to fill and is passed over; the row
        // stays in the table.
        if (it == byService.constEnd())
            continue;
        ServicePrice& p = prices[*it];
        p.Client = q.money(QStringLiteral("ЦенаКлт"));
        p.Worker = q.money(QStringLiteral("ЦенаИсп"));
        p.PriceRowID = q.integer(QStringLiteral("ID"));
        // The starting point for SavePrices: a caller that edits Client or Worker must leave these
        // two alone, or the change goes unnoticed.
        p.LoadedClient = p.Client;
        p.LoadedWorker = p.Worker;
    }
    return prices;
}

Refusal ServiceStore::SavePrices(int typeId, int tariffId, const QString& title, const QList<ServicePrice>& prices)
{
    // The two sides are equal when both IDs are given or both are 0, so either case throws, before
    // the database is touched.
    if ((typeId != 0) == (tariffId != 0))
        throw std::invalid_argument("service prices belong to a vehicle type or to a tariff");
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Two price windows of one type or tariff store one after the other.
    const QString owner = typeId != 0 ? QStringLiteral("ТС") : QStringLiteral("Тарифы");
    // The result is not read: the select serves to lock the row of the type or tariff until the
    // transaction ends. The table name is put in as text because a name cannot be a bound
    // parameter; it is one of two constants.
    db::Query lock(db, QStringLiteral("select ID from %1 where ID=:ID").arg(owner) + db.dialect().forUpdate());
    lock.bind(QStringLiteral("ID"), typeId != 0 ? typeId : tariffId).open();
    const QString keyColumn = typeId != 0 ? QStringLiteral("ТипТС_ID") : QStringLiteral("Тариф_ID");
    for (const ServicePrice& p : prices) {
        // A price left as it was read is not written: another window may
        // have stored its own since.
        const bool client = p.Client != p.LoadedClient;
        const bool worker = p.Worker != p.LoadedWorker;
        // Each price is judged on its own. Client changed from 100 to 120 with Worker still 80
        // updates ЦенаКлт alone; with neither changed the service is skipped.
        if (!client && !worker)
            continue;
        // The row the prices are read from: the last stored of the service.
        db::Query row(db, QStringLiteral("select max(ID) as R from Тарификация where Услуга_ID=:Услуга and %1=:Ключ")
                              .arg(keyColumn));
        row.bind(QStringLiteral("Услуга"), p.ServiceID).bind(QStringLiteral("Ключ"), typeId != 0 ? typeId : tariffId).open();
        // max over no rows still gives one row, holding null, so the null test is what tells that
        // no price is stored. The row is looked up afresh instead of using PriceRowID, as another
        // window may have added one since the read.
        const int rowId = row.eof() || row.value(QStringLiteral("R")).isNull() ? 0 : row.integer(QStringLiteral("R"));
        db::Query q(db);
        if (rowId != 0) {
            // Only changed columns enter the statement, and the binds below follow the same two
            // flags so that parameters and text match.
            QStringList sets;
            if (client)
                sets << QStringLiteral("ЦенаКлт=:ЦенаКлт");
            if (worker)
                sets << QStringLiteral("ЦенаИсп=:ЦенаИсп");
            q.add(QStringLiteral("update Тарификация set %1 where ID=:ID").arg(sets.join(QStringLiteral(", "))));
            q.bind(QStringLiteral("ID"), rowId);
            if (client)
                q.bind(QStringLiteral("ЦенаКлт"), p.Client);
            if (worker)
                q.bind(QStringLiteral("ЦенаИсп"), p.Worker);
        } else if (p.Client != Money() || p.Worker != Money()) {
            // A new row takes both prices, there being no stored one to preserve. The key not in
            // use is written as 0: for type 3, ТипТС_ID is 3 and Тариф_ID is 0.
            q.add(QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп)"));
            q.add(QStringLiteral("values (:Услуга_ID, :ТипТС_ID, :Тариф_ID, :ЦенаКлт, :ЦенаИсп)"));
            q.bind(QStringLiteral("Услуга_ID"), p.ServiceID)
                .bind(QStringLiteral("ТипТС_ID"), typeId)
                .bind(QStringLiteral("Тариф_ID"), tariffId)
                .bind(QStringLiteral("ЦенаКлт"), p.Client)
                .bind(QStringLiteral("ЦенаИсп"), p.Worker);
        } else {
            // Both prices are 0 and no row exists; Prices reads a missing row as 0 anyway, so none
            // is created.
            continue;
        }
        q.exec();
    }
    m_ctx.SaveToLog((typeId != 0 ? QStringLiteral("Изменение цен на услуги для типа транспорта ")
                                 : QStringLiteral("Изменение цен на услуги для тарифа ")) +
                    title);
    // One log entry and one notice cover the whole list, so the notice carries ID 0 and asks for a
    // reload.
    m_ctx.notices().post({kServicePrices, 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

}  // namespace kv

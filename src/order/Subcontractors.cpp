/*
 * Reads and saves the subcontractors of an order, each a row of Привлечены with up to one loading
 * and one unloading point in Маршруты linked by Суб_ID, and supplies the names to choose from. A
 * Subcontractor carries performer, vehicle and driver as text: Load turns the keys into names, and
 * Save looks the names up again among the active entries before it writes. Save writes the main
 * row first, since the points need its key, and hands the result to the caller only after the
 * commit. The dueRead and paidRead copies remember the marks as last read, so that Save can tell
 * which ones the card has changed.
 */
#include "order/Subcontractors.h"

#include "order/OrderLookups.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"

namespace kv {

using db::Query;
using orderdb::Cut;

// Takes apart the "make [number]" form that Load and Vehicles build. Without a closing bracket or
// an opening " [" the whole text is the make and the number is empty.
QPair<QString, QString> SplitVehicleEntry(const QString& entry)
{
    const qsizetype open = entry.lastIndexOf(QStringLiteral(" ["));
    if (open < 0 || !entry.endsWith(u']'))
        return {entry.trimmed(), QString()};
    // For "Truck [A123]" the size is 12 and open is 5, so the number starts at 7 and has 12 - 5 -
    // 3 = 4 characters; the 3 are the space and both brackets. Searching from the end lets a make
    // contain " [" itself.
    return {entry.left(open), entry.mid(open + 2, entry.size() - open - 3)};
}

namespace {

// Gives a null for a mark that is off or has no valid date, so no date is stored beside it;
// otherwise midnight of the day.
QVariant dated(const DatedFlag& f)
{
    return f.on && f.date.isValid() ? QVariant(QDateTime(f.date, QTime(0, 0))) : QVariant();
}

// The day is read only for a mark that is on. One that is off gets an invalid date, whatever the
// column still holds.
DatedFlag flagOf(const Query& q, const QString& flag, const QString& day)
{
    DatedFlag f;
    f.on = q.boolean(flag);
    if (f.on)
        f.date = q.dateTime(day).date();
    return f;
}

// The same mark as far as the card shows it: the date of a mark that is off
// means nothing.
bool sameMark(const DatedFlag& a, const DatedFlag& b)
{
    return a.on == b.on && (!a.on || a.date == b.date);
}

// The message is HTML, so the name is escaped before it goes in. Both values go through one arg
// call, which keeps a "%1" inside a name from being replaced.
Refusal notFound(const QString& what, const QString& name)
{
    return catalogue::NotStored(QStringLiteral("%1 <b>%2</b> не найден среди действующих.").arg(what, name.toHtmlEscaped()));
}

}  // namespace

QList<SubcontractorLine> SubcontractorStore::OfOrder(int orderId)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Привлечены.ID as ID, Исполнитель, Маршрут, Цель, ИспСум from Привлечены"));
    // The left join keeps a subcontractor in the list even when no performer row matches its key.
    // Both tables have an ID, hence the alias in the select.
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Привлечены.Исполнитель_ID"));
    q.add(QStringLiteral("where Заказ_ID=:Заказ order by Привлечены.ID"));
    q.bind(QStringLiteral("Заказ"), orderId);
    QList<SubcontractorLine> out;
    for (q.open(); !q.eof(); q.next()) {
        SubcontractorLine l;
        l.id = q.integer(QStringLiteral("ID"));
        l.performer = q.str(QStringLiteral("Исполнитель"));
        const QString from = q.str(QStringLiteral("Маршрут"));
        const QString to = q.str(QStringLiteral("Цель"));
        // Without an unloading place the line shows the loading place alone, with no dangling
        // dash.
        l.route = to.isEmpty() ? from : from + QStringLiteral(" — ") + to;
        l.amount = q.money(QStringLiteral("ИспСум"));
        out.append(l);
    }
    return out;
}

// Returns nothing when the row no longer exists. The left joins matter here as well: a missing
// performer, vehicle or driver must not look like a missing subcontractor.
std::optional<Subcontractor> SubcontractorStore::Load(int id)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Привлечены.*, Исполнитель, Марка, Номер, Водитель from ((Привлечены"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Привлечены.Исполнитель_ID)"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Привлечены.Авто_ID)"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Привлечены.Водитель_ID where Привлечены.ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    Subcontractor s;
    s.id = id;
    s.orderId = q.integer(QStringLiteral("Заказ_ID"));
    // A reference of 1 or less is "none".
    if (q.integer(QStringLiteral("Исполнитель_ID")) > 1)
        s.performer = q.str(QStringLiteral("Исполнитель"));
    // Must keep the form SplitVehicleEntry expects, because Save finds the vehicle again from this
    // text.
    if (q.integer(QStringLiteral("Авто_ID")) > 1)
        s.vehicle = q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']';
    if (q.integer(QStringLiteral("Водитель_ID")) > 1)
        s.driver = q.str(QStringLiteral("Водитель"));
    s.load = q.str(QStringLiteral("Маршрут"));
    s.unload = q.str(QStringLiteral("Цель"));
    s.amount = q.money(QStringLiteral("ИспСум"));
    // A null is passed as -1 to keep it apart from a stored 0, the value for which Save sets
    // ИспНал.
    s.payTypeIndex = GetPayTypeForField(q.isNull(QStringLiteral("SubPayType")) ? -1 : q.integer(QStringLiteral("SubPayType")),
                                        int(m_ctx.caches().PAY_TYPE.size()) - 1);
    s.due = flagOf(q, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"));
    s.paid = flagOf(q, QStringLiteral("ИспОпл"), QStringLiteral("ИспОплДата"));
    s.docs = flagOf(q, QStringLiteral("ИспДокПол"), QStringLiteral("ИспДокДата"));
    // The marks as the card first sees them. Save compares against these to leave alone what the
    // user did not touch.
    s.dueRead = s.due;
    s.paidRead = s.paid;
    s.notes = q.str(QStringLiteral("Заметки"));
    // A missing or lower currency counts as 1, which Save treats as the base currency.
    s.currencyId = std::max(1, q.integer(QStringLiteral("Валюта_ID")));
    s.foreignAmount = q.number(QStringLiteral("ВалютаИсп"));
    Query p(m_ctx.db(), QStringLiteral("select * from Маршруты where Суб_ID=:ID order by ID"));
    p.bind(QStringLiteral("ID"), id);
    for (p.open(); !p.eof(); p.next()) {
        const int kind = p.integer(QStringLiteral("Тип"));
        // The kind serves as an index into points just below, so anything but 1 and 2 has to be
        // skipped.
        if (kind != 1 && kind != 2)
            continue;
        // Type 1 goes to index 0 and type 2 to index 1. The values follow the field order of
        // RoutePointDetails, with the key last so that Save can update the same row.
        s.points[kind - 1] = {p.str(QStringLiteral("ДатаВремя")), p.str(QStringLiteral("Организация")),
                              p.str(QStringLiteral("Реквизиты")), p.str(QStringLiteral("Контакт")),
                              p.str(QStringLiteral("Телефон")),   p.integer(QStringLiteral("ID"))};
    }
    return s;
}

// Finds an active vehicle by exact make and number, the lowest ID first if several match. 0 means
// none, and IDs up to 1 are left out as they stand for "no vehicle".
int SubcontractorStore::vehicleId(const QString& entry)
{
    const auto [make, number] = SplitVehicleEntry(entry);
    Query q(m_ctx.db(), QStringLiteral("select ID from Авто where Марка=:М and Номер=:Н and Активно=:Да and ID>1 order by ID"));
    q.bind(QStringLiteral("М"), make).bind(QStringLiteral("Н"), number).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// An empty Refusal means the record is stored. With any other result s is unchanged, so the card
// can stay open with what the user entered. The names are resolved before the transaction starts,
// so an unknown one is refused without any write.
Refusal SubcontractorStore::Save(Subcontractor& s)
{
    if (s.performer.trimmed().isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QVariant yes = m_ctx.dialect().GetBool(true);
    // Every statement passed in needs the parameters Н for the name and Да for the active flag.
    // The result is 0 when nothing matches.
    auto idOf = [&](const QString& sql, const QString& name) {
        Query q(db, sql);
        q.bind(QStringLiteral("Н"), name).bind(QStringLiteral("Да"), yes).open();
        return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
    };
    const int performer =
        idOf(QStringLiteral("select ID from Исполнители where Исполнитель=:Н and Активно=:Да and ID>1 order by ID"), s.performer);
    if (performer == 0)
        return notFound(QStringLiteral("Исполнитель"), s.performer);
    // Vehicle and driver are optional: a blank one is stored as the placeholder, while a name that
    // is filled in but not found is refused. The performer has no such fallback.
    int vehicle = kPlaceholderID;
    if (!s.vehicle.trimmed().isEmpty()) {
        vehicle = vehicleId(s.vehicle);
        if (vehicle == 0)
            return notFound(QStringLiteral("Транспорт"), s.vehicle);
    }
    int driver = kPlaceholderID;
    if (!s.driver.trimmed().isEmpty()) {
        driver = idOf(QStringLiteral("select ID from Водители where Водитель=:Н and Активно=:Да and ID>1 order by ID"), s.driver);
        if (driver == 0)
            return notFound(QStringLiteral("Водитель"), s.driver);
    }
    return catalogue::StoreText([&]() -> Refusal {
        // All changes go to a copy, new keys included. If a statement fails halfway, s does not
        // end up with keys of rows that were never committed.
        Subcontractor w = s;
        db::Transaction tx(db);
        // Neither a stage deleted elsewhere (with the order's save there)
        // nor a new one of an order deleted meanwhile: their points would
        // be written for no row.
        const Refusal gone =
            w.id == 0 ? catalogue::Gone(db, QStringLiteral("Заказы"), w.orderId,
                                        QStringLiteral("Заказ <b>удален</b> другим пользователем."))
                      : catalogue::Gone(db, QStringLiteral("Привлечены"), w.id,
                                        QStringLiteral("Субподрядчик <b>удален</b> из заказа другим пользователем."));
        if (gone)
            return gone;
        Query q(db);
        const int payType = GetPayTypeForBase(w.payTypeIndex);
        // Marks the card left as they were keep what is stored now.
        const bool writeDue = w.id == 0 || !sameMark(w.due, w.dueRead);
        // If the card read the payment as not made and left it so while another user marked it
        // paid, this is false and the stored mark survives. A new record has nothing stored yet
        // and writes both marks.
        const bool writePaid = w.id == 0 || !sameMark(w.paid, w.paidRead);
        if (w.id == 0) {
            q.add(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Авто_ID, Водитель_ID, Маршрут, Цель,"));
            q.add(QStringLiteral("ИспСум, ИспНал, SubPayType, ИспСрок, ИспСрокДата, ИспОпл, ИспОплДата, ИспДокПол, ИспДокДата,"));
            q.add(QStringLiteral("Заметки, Валюта_ID, ВалютаИсп) values (:Заказ_ID, :Исполнитель_ID, :Авто_ID, :Водитель_ID,"));
            q.add(QStringLiteral(":Маршрут, :Цель, :ИспСум, :ИспНал, :SubPayType, :ИспСрок, :ИспСрокДата, :ИспОпл, :ИспОплДата,"));
            q.add(QStringLiteral(":ИспДокПол, :ИспДокДата, :Заметки, :Валюта_ID, :ВалютаИсп)"));
            q.bind(QStringLiteral("Заказ_ID"), w.orderId);
        } else {
            q.add(QStringLiteral("update Привлечены set Исполнитель_ID=:Исполнитель_ID, Авто_ID=:Авто_ID, Водитель_ID=:Водитель_ID,"));
            q.add(QStringLiteral("Маршрут=:Маршрут, Цель=:Цель, ИспСум=:ИспСум, ИспНал=:ИспНал, SubPayType=:SubPayType,"));
            // The columns are named only when the mark is to be written. The binds further down
            // repeat the same conditions, so that statement and parameters match.
            if (writeDue)
                q.add(QStringLiteral("ИспСрок=:ИспСрок, ИспСрокДата=:ИспСрокДата,"));
            if (writePaid)
                q.add(QStringLiteral("ИспОпл=:ИспОпл, ИспОплДата=:ИспОплДата,"));
            q.add(QStringLiteral("ИспДокПол=:ИспДокПол, ИспДокДата=:ИспДокДата, Заметки=:Заметки, Валюта_ID=:Валюта_ID,"));
            q.add(QStringLiteral("ВалютаИсп=:ВалютаИсп where ID=:ID"));
            q.bind(QStringLiteral("ID"), w.id);
        }
        // In the base currency the key is stored as 1 and the foreign amount as 0, whatever amount
        // the card still holds.
        const bool base = w.currencyId <= 1;
        q.bind(QStringLiteral("Исполнитель_ID"), performer)
            .bind(QStringLiteral("Авто_ID"), vehicle)
            .bind(QStringLiteral("Водитель_ID"), driver)
            .bind(QStringLiteral("Маршрут"), w.load)
            .bind(QStringLiteral("Цель"), w.unload)
            .bind(QStringLiteral("ИспСум"), w.amount)
            .bind(QStringLiteral("ИспНал"), m_ctx.dialect().GetBool(payType == 0))
            .bind(QStringLiteral("SubPayType"), payType)
            .bind(QStringLiteral("ИспДокПол"), m_ctx.dialect().GetBool(w.docs.on))
            .bind(QStringLiteral("ИспДокДата"), dated(w.docs))
            .bind(QStringLiteral("Заметки"), w.notes)
            .bind(QStringLiteral("Валюта_ID"), base ? 1 : w.currencyId)
            .bind(QStringLiteral("ВалютаИсп"), base ? 0.0 : w.foreignAmount);
        if (writeDue)
            q.bind(QStringLiteral("ИспСрок"), m_ctx.dialect().GetBool(w.due.on)).bind(QStringLiteral("ИспСрокДата"), dated(w.due));
        if (writePaid)
            q.bind(QStringLiteral("ИспОпл"), m_ctx.dialect().GetBool(w.paid.on)).bind(QStringLiteral("ИспОплДата"), dated(w.paid));
        q.exec();
        // The points, the re-read of the marks and the change notice below all need the key, so it
        // has to be taken right after the insert.
        if (w.id == 0)
            w.id = int(q.lastInsertId());
        // Marks left out of the update may differ from the card's, so they are read back and the
        // caller gets what is really stored.
        if (!writeDue || !writePaid) {
            Query m(db, QStringLiteral("select ИспСрок, ИспСрокДата, ИспОпл, ИспОплДата from Привлечены where ID=:ID"));
            m.bind(QStringLiteral("ID"), w.id).open();
            if (!m.eof()) {
                if (!writeDue)
                    w.due = flagOf(m, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"));
                if (!writePaid)
                    w.paid = flagOf(m, QStringLiteral("ИспОпл"), QStringLiteral("ИспОплДата"));
            }
        }
        // The saved state becomes the new basis for comparison, so a second save from the same
        // card again writes only marks changed since.
        w.dueRead = w.due;
        w.paidRead = w.paid;
        for (int i = 0; i < 2; ++i) {
            RoutePointDetails& p = w.points[i];
            // A blank point is skipped only if it has no key. One with a key goes on to the
            // update, which empties its texts and leaves the row in place.
            if (p.rowId == 0 && p.dateTime.isEmpty() && p.phone.isEmpty() && p.organisation.isEmpty() &&
                p.contact.isEmpty() && p.requisites.isEmpty())
                continue;
            // A point the card read as missing may have been stored since by
            // another card of the stage: that one is changed (the stage's
            // request prints the first of a kind), never a second added.
            if (p.rowId <= 0) {
                // Index 0 looks for type 1 and index 1 for type 2. If there are several, the
                // lowest ID is taken.
                Query had(db, QStringLiteral("select ID from Маршруты where Суб_ID=:Суб and Тип=:Тип order by ID"));
                had.bind(QStringLiteral("Суб"), w.id).bind(QStringLiteral("Тип"), i + 1).open();
                if (!had.eof())
                    p.rowId = had.integer(QStringLiteral("ID"));
            }
            Query r(db);
            if (p.rowId > 0) {
                r.add(QStringLiteral("update Маршруты set ДатаВремя=:ДатаВремя, Организация=:Организация, Реквизиты=:Реквизиты,"));
                // The condition on Суб_ID keeps a key that belongs to another subcontractor's
                // point from changing that point.
                r.add(QStringLiteral("Контакт=:Контакт, Телефон=:Телефон where ID=:ID and Суб_ID=:Суб"));
                r.bind(QStringLiteral("ID"), p.rowId);
            } else {
                r.add(QStringLiteral("insert into Маршруты (Суб_ID, Тип, ДатаВремя, Организация, Реквизиты, Контакт, Телефон)"));
                r.add(QStringLiteral("values (:Суб, :Тип, :ДатаВремя, :Организация, :Реквизиты, :Контакт, :Телефон)"));
                r.bind(QStringLiteral("Тип"), i + 1);
            }
            r.bind(QStringLiteral("Суб"), w.id)
                .bind(QStringLiteral("ДатаВремя"), Cut(p.dateTime, 30))
                .bind(QStringLiteral("Организация"), p.organisation)
                .bind(QStringLiteral("Реквизиты"), p.requisites)
                .bind(QStringLiteral("Контакт"), p.contact)
                .bind(QStringLiteral("Телефон"), p.phone);
            r.exec();
            // Keeps the key in the copy, so that the next save of the same card updates this
            // point.
            if (p.rowId == 0)
                p.rowId = int(r.lastInsertId());
        }
        // Looks at s.id because w.id already holds the new key after an insert; testing w.id would
        // report every new record as changed.
        m_ctx.notices().post({QStringLiteral("Привлечены"), w.id, s.id == 0 ? Change::Kind::Created : Change::Kind::Changed});
        tx.commit();
        // Comes after the commit, so the caller sees new keys and marks only once they are
        // permanent.
        s = w;
        return {};
    });
}

// Offers the names by the same conditions Save uses for the performer, active and above ID 1, so a
// name chosen here can be found again.
QStringList SubcontractorStore::Performers()
{
    Query q(m_ctx.db(), QStringLiteral("select Исполнитель from Исполнители where Активно=:Да and ID>1 order by Исполнитель"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.str(QStringLiteral("Исполнитель"));
    return out;
}

// Both the performer and the vehicle must be active. The parameter Да appears twice in the
// statement and is bound once.
QStringList SubcontractorStore::Vehicles(const QString& performer)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Марка, Номер from Авто where Исполнитель_ID in"));
    q.add(QStringLiteral("(select ID from Исполнители where Исполнитель=:И and Активно=:Да) and Активно=:Да and ID>1 order by Марка, Номер"));
    q.bind(QStringLiteral("И"), performer).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true));
    QStringList out;
    // Builds the "make [number]" entries that Save and Drivers later split to find the vehicle's
    // ID.
    for (q.open(); !q.eof(); q.next())
        out << q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']';
    return out;
}

// Takes the entry as Vehicles lists it. A vehicle that cannot be found, a blank entry among them,
// gives an empty list instead of all drivers.
QStringList SubcontractorStore::Drivers(const QString& vehicle)
{
    const int id = vehicleId(vehicle);
    if (id == 0)
        return {};
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Водитель from Водители where Активно=:Да and ID>1"));
    // A driver belongs to a vehicle either directly by Авто_ID or through a row of Привязки. The
    // subselect, unlike a join, lists a driver linked both ways just once.
    q.add(QStringLiteral("and (Авто_ID=:А or ID in (select Driver_ID from Привязки where Auto_ID=:А)) order by Водитель"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("А"), id);
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.str(QStringLiteral("Водитель"));
    return out;
}

// An empty result means either that no active performer has this name or that the note itself is
// empty; the caller cannot tell the two apart.
QString SubcontractorStore::PerformerNote(const QString& performer)
{
    Query q(m_ctx.db(), QStringLiteral("select Примечание from Исполнители where Исполнитель=:И and Активно=:Да"));
    q.bind(QStringLiteral("И"), performer).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Примечание"));
}

// Goes by the driver's name alone, among the active ones, and gives an empty text when there is no
// match.
QString SubcontractorStore::DriverPhone(const QString& driver)
{
    Query q(m_ctx.db(), QStringLiteral("select Телефон from Водители where Водитель=:В and Активно=:Да"));
    q.bind(QStringLiteral("В"), driver).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Телефон"));
}

}  // namespace kv

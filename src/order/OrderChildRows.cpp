/*
 * Writes the rows that hang on an order: each Store function takes the list the window holds and
 * brings the matching table in line with it by updating, inserting or deleting. The lists are
 * changed in the process: a new row receives its ID, so that a second save updates it and does not
 * insert it again, and the service and staff lists lose the rows that were not kept. Files lie
 * partly outside the database, so StoreFiles only records which files were written and which
 * should go, and FinishFiles or UndoFiles completes the work once the outcome of the save is
 * known.
 */
#include "order/OrderChildRows.h"

#include "order/OrderFiles.h"
#include "order/OrderLookups.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/StoredFiles.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace kv {

using db::Query;
using orderdb::Cut;

namespace {

// The table name is placed in the text because a parameter can stand for a value but not for a
// table. Only names fixed in this code may be passed, nothing typed by a user.
void deleteRow(db::Database& db, const QString& table, int id)
{
    Query q(db, QStringLiteral("delete from %1 where ID=:ID").arg(table));
    q.bind(QStringLiteral("ID"), id).exec();
}

bool rowExists(db::Database& db, const QString& table, int id)
{
    Query q(db, QStringLiteral("select ID from %1 where ID=:ID").arg(table));
    q.bind(QStringLiteral("ID"), id).open();
    return !q.eof();
}

int insertedId(const Query& q)
{
    return int(q.lastInsertId());
}

}  // namespace

// Turns the time an order ends into the share of the driver's day it takes, from 0 to 100. Half
// hours are the finest step: 12:00 gives 120 tenths and so 50, while 12:10 counts as 12:30, 125
// tenths, and gives 55. An invalid time and midnight both give 0.
int GetBusyPercent(const QTime& end)
{
    if (!end.isValid())
        return 0;
    const int h = end.hour();
    const int m = end.minute();
    // Tenths of the hours taken: a started half hour counts whole.
    const int tenths = h * 10 + (m == 0 ? 0 : m <= 30 ? 5 : 10);
    if (tenths == 0)
        return 0;
    // Anything that ends by 07:30 takes the smallest share.
    if (tenths <= 75)
        return 5;
    // From here each half hour adds 5: 08:00 gives 80 - 70 = 10 and 16:30 gives 165 - 70 = 95. The
    // first value past that, 170, is a full day, so 16:31 already gives 100.
    if (tenths < 170)
        return tenths - 70;
    return 100;
}

QString BusyHint(const QDateTime& start, const QDateTime& end, const QString& number)
{
    const QString from = start.toString(QStringLiteral("HH:mm"));
    // The end shows its day only when it differs from the start's: "09:00—18:00 (заказ 15)", but
    // "09:00—06.03. 12:00 (заказ 15)" when the order runs into another day.
    const QString to = start.date() == end.date() ? end.toString(QStringLiteral("HH:mm"))
                                                  : end.toString(QStringLiteral("dd.MM. HH:mm"));
    return from + QStringLiteral("—") + to + QStringLiteral(" (заказ ") + number + u')';
}

// Saves the values of the order's information positions. A position without a row gets one only
// when it has a value; a position with a row is updated even when the value is blank, which is how
// a cleared value reaches the database.
void StoreInfoRows(db::Database& db, int orderId, QList<OrderInfoRow>& rows)
{
    for (OrderInfoRow& r : rows) {
        // An empty value's row is swept when a workstation closes, also one
        // this window read: a value typed into it finds its row anew.
        if (r.rowId > 0 && !r.value.isEmpty() && !rowExists(db, QStringLiteral("Инфо"), r.rowId))
            r.rowId = 0;
        if (r.rowId <= 0 && !r.value.isEmpty()) {
            // The position has one row per order: one stored meanwhile (by
            // a save of a record read before it) is the one to write.
            Query have(db, QStringLiteral("select ID from Инфо where Заказ_ID=:Заказ_ID and Позиция_ID=:Позиция_ID order by ID"));
            // Ordering by ID makes the choice the same on each save should the position have
            // several rows.
            have.bind(QStringLiteral("Заказ_ID"), orderId).bind(QStringLiteral("Позиция_ID"), r.positionId).open();
            if (!have.eof())
                r.rowId = have.integer(QStringLiteral("ID"));
        }
        if (r.rowId > 0) {
            Query q(db, QStringLiteral("update Инфо set ПозИнфо=:ПозИнфо where ID=:ID"));
            q.bind(QStringLiteral("ПозИнфо"), orderdb::Text(r.value)).bind(QStringLiteral("ID"), r.rowId).exec();
        } else if (!r.value.isEmpty()) {
            Query q(db);
            q.add(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо)"));
            q.add(QStringLiteral("values (:Заказ_ID, :Позиция_ID, :ПозИнфо)"));
            q.bind(QStringLiteral("Заказ_ID"), orderId)
                .bind(QStringLiteral("Позиция_ID"), r.positionId)
                .bind(QStringLiteral("ПозИнфо"), r.value)
                .exec();
            r.rowId = insertedId(q);
        }
    }
}

// Saves the expenses by kind. The grid lists kinds the order has no expense of; such a row stays
// out of the table until it has an amount or a comment. A stored row is updated even when its
// amounts have become zero, so it is not deleted here.
void StoreExpenses(db::Database& db, int orderId, QList<OrderExpenseRow>& rows)
{
    for (OrderExpenseRow& r : rows) {
        // An expense can go into the invoice only if the client is charged for it; with a zero
        // client amount the tick is dropped.
        const bool inInvoice = r.inInvoice && r.client != Money();
        if (r.rowId > 0) {
            Query q(db);
            q.add(QStringLiteral("update Расходные set Расходные=:Расходные, Исп_Расходные=:Исп_Расходные,"));
            q.add(QStringLiteral("ВклСчет=:ВклСчет, Comment=:Comment where ID=:ID"));
            q.bind(QStringLiteral("Расходные"), r.client)
                .bind(QStringLiteral("Исп_Расходные"), r.worker)
                .bind(QStringLiteral("ВклСчет"), db.dialect().GetBool(inInvoice))
                .bind(QStringLiteral("Comment"), Cut(r.comment, 255))
                .bind(QStringLiteral("ID"), r.rowId)
                .exec();
        } else {
            if (r.client == Money() && r.worker == Money() && r.comment.isEmpty())
                continue;
            Query q(db);
            q.add(QStringLiteral("insert into Расходные (Заказ_ID, Расход_ID, Расходные, Исп_Расходные, ВклСчет, Comment)"));
            q.add(QStringLiteral("values (:Заказ_ID, :Расход_ID, :Расходные, :Исп_Расходные, :ВклСчет, :Comment)"));
            q.bind(QStringLiteral("Заказ_ID"), orderId)
                .bind(QStringLiteral("Расход_ID"), r.kindId)
                .bind(QStringLiteral("Расходные"), r.client)
                .bind(QStringLiteral("Исп_Расходные"), r.worker)
                .bind(QStringLiteral("ВклСчет"), db.dialect().GetBool(inInvoice))
                .bind(QStringLiteral("Comment"), Cut(r.comment, 255))
                .exec();
            r.rowId = insertedId(q);
        }
        // The list takes the value that was stored, so the window and the next snapshot agree with
        // the table.
        r.inInvoice = inInvoice;
    }
}

// Saves the services and rebuilds the list from the rows that now stand in the table, plus nothing
// else: a row deleted or never inserted is left out, so its old ID cannot be used in a later save.
void StoreServices(db::Database& db, int orderId, QList<OrderServiceRow>& rows)
{
    QList<OrderServiceRow> kept;
    for (OrderServiceRow& r : rows) {
        if (r.rowId > 0) {
            // A stored service whose count was set to 0 counts as taken off the order.
            if (r.count == 0) {
                deleteRow(db, QStringLiteral("УчетУслуг"), r.rowId);
                continue;
            }
            Query q(db);
            q.add(QStringLiteral("update УчетУслуг set КолВо=:КолВо, СуммаКлт=:СуммаКлт,"));
            q.add(QStringLiteral("СуммаИсп=:СуммаИсп, ФиксПрайс=:ФиксПрайс where ID=:ID"));
            q.bind(QStringLiteral("КолВо"), r.count)
                .bind(QStringLiteral("СуммаКлт"), r.client)
                .bind(QStringLiteral("СуммаИсп"), r.worker)
                .bind(QStringLiteral("ФиксПрайс"), db.dialect().GetBool(r.fixPrice))
                .bind(QStringLiteral("ID"), r.rowId)
                .exec();
        } else {
            // A service merely listed, with no count and no amounts, is not stored.
            if (r.count == 0 && r.client == Money() && r.worker == Money())
                continue;
            Query q(db);
            q.add(QStringLiteral("insert into УчетУслуг (Заказ_ID, Услуга_ID, КолВо, СуммаКлт, СуммаИсп, ФиксПрайс)"));
            q.add(QStringLiteral("values (:Заказ_ID, :Услуга_ID, :КолВо, :СуммаКлт, :СуммаИсп, :ФиксПрайс)"));
            q.bind(QStringLiteral("Заказ_ID"), orderId)
                .bind(QStringLiteral("Услуга_ID"), r.serviceId)
                .bind(QStringLiteral("КолВо"), r.count)
                .bind(QStringLiteral("СуммаКлт"), r.client)
                .bind(QStringLiteral("СуммаИсп"), r.worker)
                .bind(QStringLiteral("ФиксПрайс"), db.dialect().GetBool(r.fixPrice))
                .exec();
            r.rowId = insertedId(q);
        }
        kept << r;
    }
    rows = kept;
}

// Saves the staff booked for the order. The window knows services by name, so the names are
// resolved to IDs here. A row counts only with both a cost and a service; a stored row that lost
// either is deleted, and the list ends with the counting rows alone.
void StoreStaff(db::Database& db, int orderId, QList<OrderStaffRow>& rows, const QDateTime& orderStart,
                const QDateTime& orderEnd)
{
    QHash<QString, int> services;
    QHash<QString, int> staff;
    // Several members often share a service, so each name is looked up once per save. Services and
    // staff have separate caches because the same text could name both.
    auto idOf = [&db](QHash<QString, int>& cache, const QString& table, const QString& column, const QString& name,
                      bool orArchived) {
        const auto it = cache.constFind(name);
        if (it != cache.constEnd())
            return *it;
        const int id = orderdb::FindByName(db, table, column, name, QStringLiteral("Активно"), orArchived);
        cache.insert(name, id);
        return id;
    };
    QList<OrderStaffRow> kept;
    for (OrderStaffRow& r : rows) {
        const bool counts = r.cost != Money() && !r.serviceName.trimmed().isEmpty();
        if (!counts) {
            if (r.rowId > 0)
                deleteRow(db, QStringLiteral("Грузчики"), r.rowId);
            continue;
        }
        // An active service of the name, else an archived one: a member
        // booked for a service since archived stays booked for it.
        const int serviceId = idOf(services, QStringLiteral("Услуги"), QStringLiteral("Услуга"), r.serviceName, true);
        // A member without times of his own is booked for the time of the order. Only the table
        // gets these times; the row in the list keeps its blanks.
        const QDateTime begin = r.begin.isValid() ? r.begin : orderStart;
        const QDateTime end = r.end.isValid() ? r.end : orderEnd;
        // Fixed price and hourly work exclude each other in the table: a fixed price stores time 0
        // and count 1, hourly work stores the time and count 0.
        const double workTime = r.fixPrice ? 0 : r.workTime;
        const int count = r.fixPrice ? 1 : 0;
        if (r.rowId > 0) {
            // The member is not among the updated columns: a stored row keeps the person it was
            // made for.
            Query q(db);
            q.add(QStringLiteral("update Грузчики set Услуга_ID=:Услуга_ID, Начало=:Начало,"));
            q.add(QStringLiteral("Окончание=:Окончание, ОбщееВремя=:ОбщееВремя, КолВо=:КолВо,"));
            q.add(QStringLiteral("Стоимость=:Стоимость where ID=:ID"));
            q.bind(QStringLiteral("Услуга_ID"), serviceId)
                .bind(QStringLiteral("Начало"), begin)
                .bind(QStringLiteral("Окончание"), end)
                .bind(QStringLiteral("ОбщееВремя"), workTime)
                .bind(QStringLiteral("КолВо"), count)
                .bind(QStringLiteral("Стоимость"), r.cost)
                .bind(QStringLiteral("ID"), r.rowId)
                .exec();
        } else {
            // The member the window chose; by his name only when it has none.
            const int staffId =
                r.staffId > 0 ? r.staffId : idOf(staff, QStringLiteral("Персонал"), QStringLiteral("ФИО"), r.staffName, false);
            Query q(db);
            q.add(QStringLiteral("insert into Грузчики (Заказ_ID, Персонал_ID, Услуга_ID, Начало, Окончание, ОбщееВремя, КолВо, Стоимость)"));
            q.add(QStringLiteral("values (:Заказ_ID, :Персонал_ID, :Услуга_ID, :Начало, :Окончание, :ОбщееВремя, :КолВо, :Стоимость)"));
            q.bind(QStringLiteral("Заказ_ID"), orderId)
                .bind(QStringLiteral("Персонал_ID"), staffId)
                .bind(QStringLiteral("Услуга_ID"), serviceId)
                .bind(QStringLiteral("Начало"), begin)
                .bind(QStringLiteral("Окончание"), end)
                .bind(QStringLiteral("ОбщееВремя"), workTime)
                .bind(QStringLiteral("КолВо"), count)
                .bind(QStringLiteral("Стоимость"), r.cost)
                .exec();
            r.rowId = insertedId(q);
        }
        kept << r;
    }
    rows = kept;
}

// Saves one row per document kind in the list. Unlike expenses, a kind without any data is
// inserted too; empty rows are left to the sweep at closing.
void StoreDocuments(db::Database& db, int orderId, QList<OrderDocumentRow>& rows)
{
    for (OrderDocumentRow& r : rows) {
        // An empty QVariant stores NULL, so a date left over from a cleared mark does not stay in
        // the table.
        const QVariant day = r.delivered && r.deliveredAt.isValid() ? QVariant(r.deliveredAt) : QVariant();
        // An empty row is swept when a workstation closes, also one this
        // window read: the kind's row, if any, takes the mark, else a new one.
        if (r.rowId > 0 && !rowExists(db, QStringLiteral("Доставлены"), r.rowId)) {
            Query have(db, QStringLiteral("select ID from Доставлены where Заказ_ID=:Заказ_ID and ВидДок_ID=:ВидДок_ID order by ID"));
            have.bind(QStringLiteral("Заказ_ID"), orderId).bind(QStringLiteral("ВидДок_ID"), r.kindId).open();
            // Setting the ID to 0 when the kind has no row left sends the document to the insert
            // below; an update with the old ID would change nothing and lose the input.
            r.rowId = have.eof() ? 0 : have.integer(QStringLiteral("ID"));
        }
        if (r.rowId > 0) {
            Query q(db);
            q.add(QStringLiteral("update Доставлены set НомерДокумента=:НомерДокумента, Комментарий=:Комментарий,"));
            q.add(QStringLiteral("Доставлен=:Доставлен, ДатаДоставки=:ДатаДоставки where ID=:ID"));
            q.bind(QStringLiteral("НомерДокумента"), Cut(r.number, 255))
                .bind(QStringLiteral("Комментарий"), Cut(r.comment, 255))
                .bind(QStringLiteral("Доставлен"), db.dialect().GetBool(r.delivered))
                .bind(QStringLiteral("ДатаДоставки"), day)
                .bind(QStringLiteral("ID"), r.rowId)
                .exec();
        } else {
            Query q(db);
            q.add(QStringLiteral("insert into Доставлены (Заказ_ID, ВидДок_ID, НомерДокумента, Комментарий, Доставлен, ДатаДоставки)"));
            q.add(QStringLiteral("values (:Заказ_ID, :ВидДок_ID, :НомерДокумента, :Комментарий, :Доставлен, :ДатаДоставки)"));
            q.bind(QStringLiteral("Заказ_ID"), orderId)
                .bind(QStringLiteral("ВидДок_ID"), r.kindId)
                .bind(QStringLiteral("НомерДокумента"), Cut(r.number, 255))
                .bind(QStringLiteral("Комментарий"), Cut(r.comment, 255))
                .bind(QStringLiteral("Доставлен"), db.dialect().GetBool(r.delivered))
                .bind(QStringLiteral("ДатаДоставки"), day)
                .exec();
            r.rowId = insertedId(q);
        }
    }
}

// Brings the driver's calendar in line with the order: one row for each day from start to end. It
// first deletes the rows that no longer fit, then updates or inserts the rest, so it can be called
// after any change of driver or dates.
void StoreBusyDays(db::Database& db, int orderId, int driverId, const QDateTime& start, const QDateTime& end,
                   const QString& hint)
{
    const QDate first = start.date();
    const QDate last = end.date();
    // Nothing is booked for a placeholder driver, a missing date or an end before the start. The
    // rows the order already has are then all deleted in the loop below, which is why the return
    // comes only after it.
    const bool book = driverId > kPlaceholderID && first.isValid() && last.isValid() && first <= last;
    // The order's rows: those of its driver and its days are kept (one a
    // day), the others deleted by their keys.
    struct Day {
        int id = 0;
        int pers = 0;
        bool mark = false;
        QString hint;
    };
    QHash<QDate, Day> days;
    Query mine(db, QStringLiteral("select ID, Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint from BusyInfo "
                                  "where Order_ID=:O order by ID"));
    mine.bind(QStringLiteral("O"), orderId).open();
    for (; !mine.eof(); mine.next()) {
        const int id = mine.integer(QStringLiteral("ID"));
        const QDate day = mine.dateTime(QStringLiteral("BusyDate")).date();
        // A row stays only if it belongs to the present driver, lies within the days and is the
        // first of its day; with two rows for one day the one with the lower ID is kept. After a
        // change of driver, the former driver's days are freed here.
        if (!book || mine.integer(QStringLiteral("Водитель_ID")) != driverId || !day.isValid() || day < first
            || day > last || days.contains(day)) {
            deleteRow(db, QStringLiteral("BusyInfo"), id);
            continue;
        }
        days.insert(day, {id, mine.integer(QStringLiteral("BusyPers")), mine.boolean(QStringLiteral("BusyMark")),
                          mine.str(QStringLiteral("BusyHint"))});
    }
    if (!book)
        return;
    const QString text = Cut(hint, 255);
    const int lastPers = GetBusyPercent(end.time());
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // Days before the last are fully taken, and the last one depends on the end time: an order
        // from 5 March to 12:00 on 7 March gives 100, 100 and 50.
        const int pers = d < last ? 100 : lastPers;
        const auto it = days.constFind(d);
        if (it != days.constEnd()) {
            // A day that already reads right is not written again, so saving an order with the
            // same dates and number sends no updates.
            if (it->pers == pers && it->mark && it->hint == text)
                continue;
            Query q(db, QStringLiteral("update BusyInfo set BusyPers=:BusyPers, BusyMark=:BusyMark, BusyHint=:BusyHint where ID=:ID"));
            q.bind(QStringLiteral("BusyPers"), pers)
                .bind(QStringLiteral("BusyMark"), db.dialect().GetBool(true))
                .bind(QStringLiteral("BusyHint"), text)
                .bind(QStringLiteral("ID"), it->id)
                .exec();
        } else {
            Query q(db);
            q.add(QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, Order_ID, BusyHint)"));
            q.add(QStringLiteral("values (:Водитель_ID, :BusyDate, :BusyPers, :BusyMark, :Order_ID, :BusyHint)"));
            q.bind(QStringLiteral("Водитель_ID"), driverId)
                .bind(QStringLiteral("BusyDate"), QDateTime(d, QTime(0, 0)))
                .bind(QStringLiteral("BusyPers"), pers)
                .bind(QStringLiteral("BusyMark"), db.dialect().GetBool(true))
                .bind(QStringLiteral("Order_ID"), orderId)
                .bind(QStringLiteral("BusyHint"), text)
                .exec();
        }
    }
}

// Compares the stored file rows with the window's list, then adds the new files. A file that
// cannot be added is noted in work.failed with its reason, and the others still go on. Files that
// left the list are only noted for removal: until the row changes are final, the old files must
// still be there.
void StoreFiles(db::Database& db, OrderFileStore& store, int orderId, QList<OrderFileRow>& rows, OrderFileWork& work)
{
    work.orderId = orderId;
    OrderFolder folder(store, orderId);
    FileStep step(folder);
    // The stored files still listed, by where they lie: a file renamed in
    // the window keeps its place and takes its new name here.
    QHash<QString, QString> listed;
    // Example: a file stored as "a.pdf" and renamed in the window to "b.pdf" is entered as "a.pdf"
    // with the value "b.pdf".
    for (const OrderFileRow& r : rows) {
        if (!r.added())
            listed.insert(r.storedName.isEmpty() ? r.name : r.storedName, r.name);
    }
    QStringList taken;    // the names of the order's files
    QStringList keys;     // where the order's kept files lie
    Query stored(db, QStringLiteral("select ID, Описание, ИмяФайла from Файлы where Заказ_ID=:ID order by ID"));
    stored.bind(QStringLiteral("ID"), orderId).open();
    for (; !stored.eof(); stored.next()) {
        const QString name = stored.str(QStringLiteral("Описание"));
        QString storedAs = stored.str(QStringLiteral("ИмяФайла"));
        // A row without a name of its own in ИмяФайла has its file under the shown name.
        if (storedAs.isEmpty())
            storedAs = name;
        if (listed.contains(storedAs)) {
            // Taking the entry out means it can match one stored row only.
            const QString now = listed.take(storedAs);
            if (now != name) {
                // A rename touches the row alone. ИмяФайла is written with the old place, because
                // an empty one would make the next read look for the file under its new name.
                Query rename(db, QStringLiteral("update Файлы set Описание=:Описание, ИмяФайла=:ИмяФайла where ID=:ID"));
                rename.bind(QStringLiteral("Описание"), Cut(now, 255))
                    .bind(QStringLiteral("ИмяФайла"), storedAs)
                    .bind(QStringLiteral("ID"), stored.integer(QStringLiteral("ID")))
                    .exec();
            }
            taken << now;
            keys << storedAs;
            // Tells the step that this file is still in use, before any new file is placed.
            step.keep(storedAs);
            continue;
        }
        deleteRow(db, QStringLiteral("Файлы"), stored.integer(QStringLiteral("ID")));
        // A stored name with a folder part or ".." names no file of the
        // order's folder: only its row goes.
        if (!store.inDatabase() && IsPlainFileName(storedAs))
            step.drop(storedAs);
    }
    // A new file takes its own name only where nothing lies under it, so
    // that no row ever names a file that is still to be replaced or removed.
    for (OrderFileRow& r : rows) {
        if (!r.added())
            continue;
        const QString name = r.name;
        if (!IsPlainFileName(name)) {
            work.failed.append({name, QStringLiteral("недопустимое имя файла")});
            continue;
        }
        // Two files of one order may not show the same name. The test covers the kept files under
        // their present names and the new ones added so far.
        if (taken.contains(name)) {
            work.failed.append({name, QStringLiteral("у заказа уже есть файл с таким именем")});
            continue;
        }
        QString error;
        QString storedAs = name;
        Query q(db);
        if (store.inDatabase()) {
            QFile f(r.sourcePath);
            if (!f.open(QIODevice::ReadOnly)) {
                work.failed.append({name, f.errorString()});
                continue;
            }
            const QByteArray content = f.readAll();
            // A read that broke off would otherwise store a shortened file as if it were whole.
            if (f.error() != QFileDevice::NoError) {
                work.failed.append({name, f.errorString()});
                continue;
            }
            // A kept file renamed in the window is still found by its old
            // name: a new file of that name is kept under another one.
            for (int n = 2; keys.contains(storedAs); ++n)
                storedAs = QStringLiteral("%1 (%2)").arg(name).arg(n);
            // With "a.pdf" already taken as a place, the loop above has chosen "a.pdf (2)"; the
            // user still sees the file as "a.pdf", which goes into Описание.
            q.add(QStringLiteral("insert into Файлы (Заказ_ID, Файл, Описание, ИмяФайла)"));
            q.add(QStringLiteral("values (:Заказ_ID, :Файл, :Описание, :ИмяФайла)"));
            q.bind(QStringLiteral("Файл"), QVariant(content));
            // NULL is enough when place and shown name agree, as the reading above then falls back
            // to Описание.
            q.bind(QStringLiteral("ИмяФайла"), storedAs == name ? QVariant() : QVariant(storedAs));
        } else {
            storedAs = step.put(r.sourcePath, name, &error);
            // Brought up to date after each attempt, not just at the end: if a later statement
            // fails and ends this function, UndoFiles still knows the files written so far.
            work.written = step.written();
            if (storedAs.isEmpty()) {
                work.failed.append({name, error});
                continue;
            }
            q.add(QStringLiteral("insert into Файлы (Заказ_ID, Описание, ИмяФайла)"));
            q.add(QStringLiteral("values (:Заказ_ID, :Описание, :ИмяФайла)"));
            q.bind(QStringLiteral("ИмяФайла"), storedAs);
        }
        q.bind(QStringLiteral("Заказ_ID"), orderId).bind(QStringLiteral("Описание"), Cut(name, 255)).exec();
        // The row now describes a stored file and no longer one to be fetched from the user's
        // disk. A row that failed keeps its source path.
        r.sourcePath.clear();
        r.storedName = storedAs;
        keys << storedAs;
        taken << name;
    }
    work.written = step.written();
    work.toRemove = step.dropped();
}

// Removes the files that StoreFiles noted as dropped. Call it only once the changed rows are
// final: if they were rolled back afterwards, they would name files that no longer exist. With
// files kept in the database StoreFiles drops none, so there is nothing to remove.
QStringList FinishFiles(OrderFileStore& store, const OrderFileWork& work)
{
    OrderFolder folder(store, work.orderId);
    return RemoveStoredFiles(folder, work.toRemove);
}

// The counterpart for a save that failed: it removes the new files whose rows did not last. The
// dropped files need no repair, because they were not touched yet. What could not be removed is
// not reported, as the result is ignored.
void UndoFiles(OrderFileStore& store, const OrderFileWork& work)
{
    OrderFolder folder(store, work.orderId);
    RemoveStoredFiles(folder, work.written);
}

}  // namespace kv

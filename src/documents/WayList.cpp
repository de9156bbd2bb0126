/*
 * Turns a request for a way list into a filled workbook and, for a new list, a stored record.
 * Build checks the input, loads the orders, driver and vehicle, passes them in a Frame to the
 * edition chosen by the document date, and then opens the result for the user. The database writes
 * wait until the sheet is filled, so a blank that fails to fill leaves no record. The choice of
 * orders travels as text: ConditionText writes it and ParseCondition turns it back into IDs before
 * a query uses it. Orders stay sorted by start, because the default number comes from the first
 * one.
 */
#include "documents/WayList.h"

#include "documents/SheetFit.h"

#include "documents/PDUnit.h"
#include "documents/WayListFrame.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/Rights.h"
#include "shell/Session.h"

#include <QDir>
#include <QRegularExpression>

namespace kv::waylist {

namespace {

using db::Query;

const QString kError = QStringLiteral("Ошибка");
// ConditionText writes this prefix, while ParseCondition spells the same prefix in its own
// pattern. Change both together, or stored texts stop being readable.
const QString kOrderTerm = QStringLiteral("Заказы.ID=");

// The orders of the list: the driver's, started on a day of the period,
// of the firm, and among the hand-picked ones when the list has them. The
// client is joined as every form reads it, so that an order without one
// (and an order in the trash, whose client reference is negated) is no
// order of a way list.
QList<Order> loadOrders(db::Database& db, const Input& in, bool restrict, const QList<int>& ids)
{
    QList<Order> orders;
    // A restricted list with nothing marked covers no orders. Returning here also keeps an empty
    // "in ()" out of the query below.
    if (restrict && ids.isEmpty())
        return orders;
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, OrderNum, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, Груз, Вес,"));
    q.add(QStringLiteral("Прицеп_ID, Диспетчер_ID, ОбщееВремя, Экспедирование, Заказчик_ID, Клиенты.ПолноеНаим,"));
    q.add(QStringLiteral("Клиенты.Организация, Клиенты.Адрес, Клиенты.КлтТел, Заказчики.ФИО as КонтактФИО"));
    q.add(QStringLiteral("from Заказы inner join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    q.add(QStringLiteral("where Заказы.Водитель_ID=:Водитель"));
    // The days of the period as a half-open range of moments, the same on
    // both databases.
    q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:С and Заказы.НачалоЗаказа<:По"));
    // The marked IDs only narrow the selection: one that belongs to another driver, firm or period
    // still drops out through the other conditions.
    if (restrict)
        q.add(QStringLiteral("and Заказы.ID in (") + q.bindList(QStringLiteral("Заказ"), ids) + u')');
    q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма"));
    // The ID breaks ties between orders that start at the same moment, so the first order, which
    // gives the default number, is the same on each rebuild.
    q.add(QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID"));
    // The upper bound is midnight after the last day. For 1 to 3 March the range runs from 1 March
    // 00:00 up to, but not including, 4 March 00:00, so an order started on 3 March at 23:59 still
    // counts.
    q.bind(QStringLiteral("Водитель"), in.driverId)
        .bind(QStringLiteral("С"), QDateTime(in.beginDate, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(in.endDate.addDays(1), QTime(0, 0)))
        .bind(QStringLiteral("Фирма"), in.firmId);
    for (q.open(); !q.eof(); q.next()) {
        Order o;
        o.id = q.integer(QStringLiteral("ID"));
        o.orderNum = q.str(QStringLiteral("OrderNum"));
        o.begin = q.dateTime(QStringLiteral("НачалоЗаказа"));
        o.end = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
        o.load = q.str(QStringLiteral("Загрузка"));
        o.unload = q.str(QStringLiteral("Разгрузка"));
        o.cargo = q.str(QStringLiteral("Груз"));
        o.weight = q.str(QStringLiteral("Вес"));
        o.trailerId = q.integer(QStringLiteral("Прицеп_ID"));
        o.dispatcherId = q.integer(QStringLiteral("Диспетчер_ID"));
        o.totalMinutes = q.integer(QStringLiteral("ОбщееВремя"));
        o.forwarding = q.boolean(QStringLiteral("Экспедирование"));
        o.clientFullName = q.str(QStringLiteral("ПолноеНаим"));
        o.clientName = q.str(QStringLiteral("Организация"));
        o.clientAddress = q.str(QStringLiteral("Адрес"));
        o.clientPhone = q.str(QStringLiteral("КлтТел"));
        o.contactId = q.integer(QStringLiteral("Заказчик_ID"));
        o.contactName = q.str(QStringLiteral("КонтактФИО"));
        orders << o;
    }
    return orders;
}

// An ID without a row raises no error: the caller gets a Driver with its default values, and the
// sheet is filled from those.
Driver loadDriver(db::Database& db, int id)
{
    Driver d;
    Query q(db, QStringLiteral("select Водитель, DriverDoc, DriveCat, DriveCatInfo, СНИЛС from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (!q.eof()) {
        d.name = q.str(QStringLiteral("Водитель"));
        d.licence = q.str(QStringLiteral("DriverDoc"));
        d.category = q.str(QStringLiteral("DriveCat"));
        d.categoryInfo = q.str(QStringLiteral("DriveCatInfo"));
        d.snils = q.str(QStringLiteral("СНИЛС"));
    }
    return d;
}

// The left join keeps a vehicle that has no type. As with the driver, an unknown ID gives back
// default values instead of an error.
Vehicle loadVehicle(db::Database& db, int id)
{
    Vehicle v;
    Query q(db);
    q.add(QStringLiteral("select Авто.Марка, Авто.Номер, ТС.Наименование from Авто"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Авто.ТипТС_ID where Авто.ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (!q.eof()) {
        v.make = q.str(QStringLiteral("Марка"));
        v.number = q.str(QStringLiteral("Номер"));
        v.typeName = q.str(QStringLiteral("Наименование"));
    }
    return v;
}

// Null means the code is not registered, which Build reports as an unknown form. The pointer leads
// into the registry itself, so FormRegistry() has to hand out a container that outlives this call.
const FormEntry* entryOf(int form)
{
    for (const FormEntry& e : FormRegistry())
        if (e.code == form)
            return &e;
    return nullptr;
}

// An empty list in the session means the user is not limited to particular firms. Otherwise the
// list is comma-separated IDs, and spaces around them do not matter: "3, 7" admits firms 3 and 7.
bool firmInScope(const AppContext& ctx, int firmId)
{
    const QStringList allowed = ctx.session().UserFirmList.split(u',', Qt::SkipEmptyParts);
    if (allowed.isEmpty())
        return true;
    for (const QString& id : allowed)
        if (id.trimmed().toInt() == firmId)
            return true;
    return false;
}

}  // namespace

QList<QPair<int, QString>> Forms()
{
    QList<QPair<int, QString>> forms;
    for (const FormEntry& e : FormRegistry())
        forms << qMakePair(e.code, e.caption);
    return forms;
}

// Empty text and the "=0" term must stay distinct: the first is read back as no restriction, the
// second as a restriction that selects nothing.
QString ConditionText(bool chooseOrders, const QList<int>& markedIds)
{
    if (!chooseOrders)
        return {};
    if (markedIds.isEmpty())
        return kOrderTerm + u'0';
    QStringList terms;
    for (const int id : markedIds)
        terms << kOrderTerm + QString::number(id);
    return terms.join(QStringLiteral(" or "));
}

// The outputs are written only after the whole text has been read, so a false result leaves them
// untouched. Either pointer may be null. Repeated IDs are kept once, in the order they first
// appear: terms for 7, 5 and 7 give 7 and 5.
bool ParseCondition(const QString& text, bool* restrict, QList<int>* ids)
{
    QList<int> found;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        static const QRegularExpression separator(QStringLiteral("\\s+or\\s+"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression term(QStringLiteral("^Заказы\\.ID\\s*=\\s*([0-9]{1,10})$"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : trimmed.split(separator)) {
            const QRegularExpressionMatch m = term.match(part.trimmed());
            if (!m.hasMatch())
                return false;
            bool ok = false;
            // Ten digits can exceed an int: 2147483648 matches the pattern but fails to convert,
            // and the whole text is then refused.
            const int id = m.captured(1).toInt(&ok);
            if (!ok)
                return false;
            // 0 stands for "none marked": it selects nothing.
            if (id > 0 && !found.contains(id))
                found << id;
        }
    }
    // The restriction follows from the text being present, not from the IDs found, so a lone zero
    // term gives true with an empty list.
    if (restrict)
        *restrict = !trimmed.isEmpty();
    if (ids)
        *ids = found;
    return true;
}

Result Build(AppContext& ctx, const Input& in, bool newDoc)
{
    if (!ctx.rights().ACCESS_DOC_WAYLIST)
        throw DocumentError(kError, QStringLiteral("Нет права <b>формировать путевые листы</b>."));
    const FormEntry* entry = entryOf(in.form);
    if (!entry)
        throw DocumentError(kError, QStringLiteral("Форма путевого листа <b>не известна</b>."));
    const std::optional<Edition> edition = EditionFor(in.form, in.docDate.date());
    if (!edition)
        throw DocumentError(kError, QStringLiteral("Путевой лист по форме <b>%1</b> пока не формируется.")
                                        .arg(entry->caption.toHtmlEscaped()));
    // Equal dates pass: a list may cover a single day.
    if (!in.beginDate.isValid() || !in.endDate.isValid() || in.endDate < in.beginDate)
        throw DocumentError(kError, QStringLiteral("Период путевого листа <b>задан неверно</b>."));
    if (!in.docDate.isValid())
        throw DocumentError(kError, QStringLiteral("Не задана <b>дата</b> путевого листа."));
    bool restrict = false;
    QList<int> ids;
    if (!ParseCondition(in.addCond, &restrict, &ids))
        throw DocumentError(kError, QStringLiteral("Отбор заказов путевого листа <b>не распознан</b>:<br>%1")
                                        .arg(in.addCond.left(200).toHtmlEscaped()));
    if (!firmInScope(ctx, in.firmId))
        throw DocumentError(kError, QStringLiteral("Фирма путевого листа <b>недоступна</b>."));

    ctx.CheckConnection();
    db::Database& db = ctx.db();
    QList<Order> orders = loadOrders(db, in, restrict, ids);

    // A number typed by the user wins. Otherwise the first order's number is used, or its ID when
    // that number is empty. With no orders the number stays empty.
    QString number = in.number;
    if (number.isEmpty() && !orders.isEmpty())
        number = orders.first().orderNum.isEmpty() ? QString::number(orders.first().id) : orders.first().orderNum;
    // The check also covers a number taken from an order, and it runs before the blank is opened
    // or anything is stored. A column length of zero or less switches it off.
    const int room = db::TextColumnLength(QStringLiteral("Путевые"), QStringLiteral("НомерДок"));
    if (room > 0 && db::TextLength(number) > room)
        throw DocumentError(QStringLiteral("Ошибка заполнения"),
                            QStringLiteral("Номер путевого листа длиннее <b>%1</b> знаков.").arg(room));

    // A form may take fewer orders than the selection; the number above is
    // the selection's all the same.
    if (edition->takes)
        orders.removeIf([&](const Order& o) { return !edition->takes(ctx, o); });

    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    const QString file = blanks.find(QStringList{edition->blank});
    // The lambda lets the workbook be initialised in one step while an office error on opening
    // still reaches the user as a DocumentError.
    office::Workbook book = [&] {
        try {
            return office::Workbook::open(file);
        } catch (const office::OfficeError& e) {
            throw DocumentError(kError, QStringLiteral("Путевой лист <b>не сформирован</b>:<br>%1").arg(e.message()));
        }
    }();

    Frame frame(ctx, in, book);
    frame.number = number;
    {
        ExtractData firm(ctx);
        firm.LoadData(in.firmId);
        frame.firm = firm;
    }
    // The frame has to be complete before the edition's fill runs, because the forms read the
    // number, firm, driver, vehicle and orders from it.
    frame.driver = loadDriver(db, in.driverId);
    frame.vehicle = loadVehicle(db, in.autoId);
    frame.orders = orders;
    try {
        edition->fill(frame);
        // Every field holds its text on paper: a text one line of its box
        // does not hold wraps, and the box grows with it.
        GrowFilledBoxes(book, edition->cells);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Путевой лист <b>не сформирован</b>:<br>%1").arg(e.message()));
    }

    Result r;
    r.number = number;
    if (newDoc) {
        // The record, its orders and the audit line together, once the
        // sheet is filled.
        db::Transaction t(db);
        Query ins(db);
        // The last day is stored as it was entered, not as the exclusive bound loadOrders uses,
        // and the condition text is stored unparsed so that a rebuild can read it again.
        ins.add(QStringLiteral("insert into Путевые (Фир_ID, Исп_ID, Авто_ID, Водитель_ID,"));
        ins.add(QStringLiteral("ДатаС, ДатаПо, ДопУсл, НомерДок, ДатаДок, ФормаДок)"));
        ins.add(QStringLiteral("values (:Фир_ID, :Исп_ID, :Авто_ID, :Водитель_ID,"));
        ins.add(QStringLiteral(":ДатаС, :ДатаПо, :ДопУсл, :НомерДок, :ДатаДок, :ФормаДок)"));
        ins.bind(QStringLiteral("Фир_ID"), in.firmId)
            .bind(QStringLiteral("Исп_ID"), in.workerId)
            .bind(QStringLiteral("Авто_ID"), in.autoId)
            .bind(QStringLiteral("Водитель_ID"), in.driverId)
            .bind(QStringLiteral("ДатаС"), QDateTime(in.beginDate, QTime(0, 0)))
            .bind(QStringLiteral("ДатаПо"), QDateTime(in.endDate, QTime(0, 0)))
            .bind(QStringLiteral("ДопУсл"), in.addCond)
            .bind(QStringLiteral("НомерДок"), number)
            .bind(QStringLiteral("ДатаДок"), in.docDate)
            .bind(QStringLiteral("ФормаДок"), in.form)
            .exec();
        r.wayListId = int(ins.lastInsertId());
        if (!orders.isEmpty()) {
            // These are the orders left after the edition's own filter, including those a form
            // prints no row for.
            QList<int> linked;
            for (const Order& o : orders)
                linked << o.id;
            Query link(db);
            link.add(QStringLiteral("update Заказы set ПутЛист=:ПутЛист where ID in (") + link.bindList(QStringLiteral("Заказ"), linked) +
                     u')');
            link.bind(QStringLiteral("ПутЛист"), r.wayListId).exec();
            r.linked = int(linked.size());
        }
        ctx.SaveToLog(QStringLiteral("Формирование путевого листа № ") + number);
        ctx.notices().post({QStringLiteral("Путевые"), r.wayListId, Change::Kind::Created});
        for (const Order& o : orders)
            ctx.notices().post({QStringLiteral("Заказы"), o.id, Change::Kind::Changed});
        t.commit();
    }

    // This runs after the commit, so a failure to show a new list is reported while its record and
    // order links remain.
    try {
        // An issued way list stays in the user's folder of way lists.
        r.file = ShowDocument(ctx, book, QStringLiteral("Путевой лист ") + (number.isEmpty() ? QStringLiteral("б-н") : number),
                              QStringLiteral("Путевые листы"));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Путевой лист <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    return r;
}

}  // namespace kv::waylist

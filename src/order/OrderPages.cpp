/*
 * Reads and edits what surrounds an order's own rows: kinds, comments, subcontracted stages,
 * staff, services and file names. The loaders turn query rows into plain lists, which the helpers
 * combine with the record's rows, as when the services from ActiveServices are merged with the
 * stored ones in ServiceGridRows. The comment functions check the connection and write to the log
 * themselves, while the stage and staff deletions open no transaction and rely on the caller's. No
 * state is kept between calls.
 */
#include "order/OrderPages.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <algorithm>

namespace kv {

using db::Query;

QList<ExpenseKindRow> ActiveExpenseKinds(db::Database& db)
{
    QList<ExpenseKindRow> kinds;
    // All columns are selected because ExpenseMode and Taxless may be absent from a database:
    // naming a missing column would make the query fail, whereas hasField below lets the row fall
    // back to 0 and false.
    Query q(db, QStringLiteral("select * from Расходы where Активно=:Да and Тип=1 order by Расход"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        ExpenseKindRow k;
        k.kindId = q.integer(QStringLiteral("ID"));
        k.name = q.str(QStringLiteral("Расход"));
        k.mode = q.hasField(QStringLiteral("ExpenseMode")) ? q.integer(QStringLiteral("ExpenseMode")) : 0;
        k.taxless = q.hasField(QStringLiteral("Taxless")) && q.boolean(QStringLiteral("Taxless"));
        kinds.append(k);
    }
    return kinds;
}

QList<DocumentKindRow> ActiveDocumentKinds(db::Database& db)
{
    QList<DocumentKindRow> kinds;
    Query q(db, QStringLiteral("select * from ВидыДокументов where Активно=:Да order by ВидДока"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        DocumentKindRow k;
        k.kindId = q.integer(QStringLiteral("ID"));
        k.name = q.str(QStringLiteral("ВидДока"));
        k.action = q.hasField(QStringLiteral("DocAction")) ? q.str(QStringLiteral("DocAction")) : QString();
        k.tracking = q.hasField(QStringLiteral("Tracking")) && q.integer(QStringLiteral("Tracking")) == 1;
        kinds.append(k);
    }
    return kinds;
}

// Matches by kind ID alone, so an existing row keeps the name it has. The reference points into
// the list: appending a row for another kind may move the elements, so use it before the next
// call. DocumentRowOf works the same way.
OrderExpenseRow& ExpenseRowOf(QList<OrderExpenseRow>& rows, const ExpenseKindRow& kind)
{
    for (OrderExpenseRow& r : rows)
        if (r.kindId == kind.kindId)
            return r;
    OrderExpenseRow r;
    r.kindId = kind.kindId;
    r.kindName = kind.name;
    rows.append(r);
    return rows.last();
}

OrderDocumentRow& DocumentRowOf(QList<OrderDocumentRow>& rows, const DocumentKindRow& kind)
{
    for (OrderDocumentRow& r : rows)
        if (r.kindId == kind.kindId)
            return r;
    OrderDocumentRow r;
    r.kindId = kind.kindId;
    r.kindName = kind.name;
    rows.append(r);
    return rows.last();
}

// Position i + 1 of the action drives marks[i], and the first character is not looked at. With
// "10110" and done set, WorkerPaymentLimit and ClientDocsPass are switched on, and only workerTerm
// is returned true. An action of another length, the empty one included, changes nothing.
DocActionResult ApplyDocAction(OrderRecord& r, const QString& action, bool done, const QDate& day)
{
    DocActionResult result;
    if (action.size() != 5)
        return result;
    DatedFlag* marks[4] = {&r.ClientPaymentLimit, &r.WorkerPaymentLimit, &r.ClientDocsPass, &r.DocsPass};
    for (int i = 0; i < 4; ++i) {
        if (action.at(i + 1) != u'1')
            continue;
        marks[i]->on = done;
        // Unticking clears the mark but leaves its date, and an invalid day does not overwrite a
        // date already there.
        if (done && day.isValid())
            marks[i]->date = day;
        if (done && i == 0)
            result.clientTerm = true;
        if (done && i == 1)
            result.workerTerm = true;
    }
    return result;
}

QList<OrderComment> LoadOrderComments(db::Database& db, int orderId)
{
    QList<OrderComment> list;
    if (orderId <= 0)
        return list;
    Query q(db);
    q.add(QStringLiteral("select Комментарии.ID as CID, Создан, Коммент, ФИО from Комментарии"));
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Автор_ID"));
    // AddOrderComment stores whole seconds, so the ID decides between two comments written within
    // the same one. The left join above keeps a comment whose author has no row in Пользователи.
    q.add(QStringLiteral("where Заказ_ID=:ID order by Создан desc, Комментарии.ID desc"));
    q.bind(QStringLiteral("ID"), orderId).open();
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("CID")), q.dateTime(QStringLiteral("Создан")), q.str(QStringLiteral("Коммент")),
                     q.str(QStringLiteral("ФИО"))});
    return list;
}

int AddOrderComment(AppContext& ctx, int orderId, const QString& text, Refusal* refused)
{
    // Trimming comes before the cut, so surrounding spaces do not use up the limit.
    const QString t = db::LeftText(text.trimmed(), kOrderCommentMax);
    if (orderId <= 0 || text.isEmpty())
        return 0;
    ctx.CheckConnection();
    db::Transaction tr(ctx.db());
    if (const Refusal gone = catalogue::Gone(ctx.db(), QStringLiteral("Заказы"), orderId,
                                             QStringLiteral("Заказ <b>удален</b> другим пользователем."))) {
        if (refused)
            *refused = gone;
        return 0;
    }
    Query q(ctx.db());
    q.add(QStringLiteral("insert into Комментарии (Заказ_ID, Автор_ID, Создан, Коммент)"));
    q.add(QStringLiteral("values (:Заказ_ID, :Автор_ID, :Создан, :Коммент)"));
    QDateTime now = ctx.clock().now();
    // Drops the milliseconds: 14:05:09.870 is stored as 14:05:09.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    q.bind(QStringLiteral("Заказ_ID"), orderId)
        .bind(QStringLiteral("Автор_ID"), ctx.session().UserID)
        .bind(QStringLiteral("Создан"), now)
        .bind(QStringLiteral("Коммент"), t)
        .exec();
    const int id = int(q.lastInsertId());
    ctx.SaveToLog(QStringLiteral("Добавление комментария по заказу ") + QString::number(orderId));
    tr.commit();
    return id;
}

bool DeleteOrderComment(AppContext& ctx, int orderId, int commentId, const QString& number, const QString& description)
{
    ctx.CheckConnection();
    // Both IDs must match, and the count of deleted rows decides on the log entry: a comment
    // already removed elsewhere gives false and leaves no entry.
    Query q(ctx.db(), QStringLiteral("delete from Комментарии where ID=:ID and Заказ_ID=:Заказ_ID"));
    const int n = q.bind(QStringLiteral("ID"), commentId).bind(QStringLiteral("Заказ_ID"), orderId).exec();
    if (n > 0)
        ctx.SaveToLog(QStringLiteral("Удаление комментария по заказу № ") + number, description);
    return n > 0;
}

QList<OrderStage> LoadOrderStages(db::Database& db, int orderId)
{
    QList<OrderStage> stages;
    if (orderId <= 0)
        return stages;
    Query q(db);
    q.add(QStringLiteral("select Привлечены.*, Исполнитель, Марка, Номер, Водитель, Водители.Телефон as DriverPhone"));
    q.add(QStringLiteral("from ((Привлечены left join Исполнители on Исполнители.ID=Привлечены.Исполнитель_ID)"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Привлечены.Авто_ID)"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Привлечены.Водитель_ID"));
    q.add(QStringLiteral("where Привлечены.Заказ_ID=:ID order by Привлечены.ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    for (; !q.eof(); q.next()) {
        OrderStage s;
        s.id = q.integer(QStringLiteral("ID"));
        s.performer = q.str(QStringLiteral("Исполнитель"));
        s.route = q.str(QStringLiteral("Маршрут"));
        s.purpose = q.hasField(QStringLiteral("Цель")) ? q.str(QStringLiteral("Цель")) : QString();
        s.sum = q.money(QStringLiteral("ИспСум"));
        s.paid = q.boolean(QStringLiteral("ИспОпл"));
        s.make = q.str(QStringLiteral("Марка"));
        s.plate = q.str(QStringLiteral("Номер"));
        s.driver = q.str(QStringLiteral("Водитель"));
        s.phone = q.str(QStringLiteral("DriverPhone"));
        // The invoice is looked up separately because ИспСчет_ID may be missing from the table,
        // and a join on it would then fail. hasInvoice follows the link itself: when the linked
        // row is not found it stays true and the number stays empty.
        const int invoice = q.hasField(QStringLiteral("ИспСчет_ID")) ? q.integer(QStringLiteral("ИспСчет_ID")) : 0;
        if (invoice != 0) {
            s.hasInvoice = true;
            Query i(db, QStringLiteral("select НомерДок, Постфикс from ИспПлатежи where ID=:ID"));
            i.bind(QStringLiteral("ID"), invoice).open();
            if (!i.eof()) {
                const int number = i.integer(QStringLiteral("НомерДок"));
                s.invoice = DocumentNumberText(number, i.str(QStringLiteral("Постфикс")));
            }
        }
        stages.append(s);
    }
    return stages;
}

// Route and purpose are joined by a dash only when both are known: «Тула» and «Орел» give
// (Тула—Орел), «Тула» alone gives (Тула), and neither gives no brackets. Each text is escaped as
// it goes in, because the result is markup and a name with an angle bracket would break it.
QString StageDescription(const OrderStage& s)
{
    QString where;
    if (!s.route.isEmpty() && !s.purpose.isEmpty())
        where = s.route + QStringLiteral("—") + s.purpose;
    else
        where = s.route.isEmpty() ? s.purpose : s.route;
    QString text = QStringLiteral("<b>") + s.performer.toHtmlEscaped() + QStringLiteral("</b>");
    if (!where.isEmpty())
        text += QStringLiteral(" (") + where.toHtmlEscaped() + u')';
    if (s.hasInvoice)
        text += QStringLiteral(" / Счет № ") + s.invoice.toHtmlEscaped();
    return text;
}

// The make and the driver's name decide whether their halves appear; a plate or a phone is shown
// only beside them. The line break is added only between two halves.
QString StageHint(const OrderStage& s)
{
    QString hint;
    if (!s.make.isEmpty())
        hint = QStringLiteral("<b>") + s.make.toHtmlEscaped() + QStringLiteral("</b> ") + s.plate.toHtmlEscaped();
    if (!s.driver.isEmpty()) {
        if (!hint.isEmpty())
            hint += QStringLiteral("<br>");
        hint += QStringLiteral("<b>") + s.driver.toHtmlEscaped() + QStringLiteral("</b> — ") + s.phone.toHtmlEscaped();
    }
    return hint;
}

void DeleteOrderStages(db::Database& db, int orderId, const QList<int>& ids)
{
    for (int id : ids) {
        Query q(db, QStringLiteral("delete from Привлечены where ID=:ID and Заказ_ID=:Заказ_ID"));
        // The delete also serves as the ownership test: for an ID of another order it removes no
        // row, and the loop must then skip the Маршруты delete, which has no order condition of
        // its own and would strip that order's points.
        if (q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Заказ_ID"), orderId).exec() < 1)
            continue;
        // Its shipper's and consignee's details go with it.
        Query p(db, QStringLiteral("delete from Маршруты where Суб_ID=:ID"));
        p.bind(QStringLiteral("ID"), id).exec();
    }
}

void DeleteOrderStaff(db::Database& db, int orderId, const QList<int>& ids)
{
    for (int id : ids) {
        // The order condition makes an ID of another order, or one already deleted, match nothing,
        // and the loop goes on.
        Query q(db, QStringLiteral("delete from Грузчики where ID=:ID and Заказ_ID=:Заказ_ID"));
        q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Заказ_ID"), orderId).exec();
    }
}

QList<StaffMember> PerformerStaff(db::Database& db, const QString& performer)
{
    QList<StaffMember> staff;
    if (performer.isEmpty())
        return staff;
    Query q(db);
    // Staff are found through the performer's name, and both the performer and the person must be
    // active. The inner join ties each person to that performer, while the left join keeps people
    // with no service.
    q.add(QStringLiteral("select Персонал.ID as PID, ФИО, Услуга from (Персонал inner join Исполнители"));
    q.add(QStringLiteral("on Исполнители.ID=Персонал.Исп_ID) left join Услуги on Услуги.ID=Персонал.Услуга_ID"));
    q.add(QStringLiteral("where Исполнитель=:Исполнитель and Исполнители.Активно=:Да and Персонал.Активно=:Да"));
    q.add(QStringLiteral("order by ФИО"));
    q.bind(QStringLiteral("Исполнитель"), performer).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next())
        staff.append({q.integer(QStringLiteral("PID")), q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Услуга"))});
    return staff;
}

QStringList ActiveServiceNames(db::Database& db)
{
    QStringList names;
    Query q(db, QStringLiteral("select Услуга from Услуги where Активно=:Да order by Услуга"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next())
        names << q.str(QStringLiteral("Услуга"));
    return names;
}

QList<ServiceItem> ActiveServices(db::Database& db)
{
    QList<ServiceItem> items;
    Query q(db, QStringLiteral("select ID, Услуга from Услуги where Активно=:Да order by Услуга"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next())
        items.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Услуга"))});
    return items;
}

// Active services set the leading rows, and stored rows only fill them in. With active services 1
// and 2 and stored rows for 2 and 5, the result is a blank row for 1, the stored row for 2, then
// the row for 5.
QList<OrderServiceRow> ServiceGridRows(const QList<ServiceItem>& active, const QList<OrderServiceRow>& stored)
{
    QList<OrderServiceRow> rows;
    for (const ServiceItem& s : active) {
        OrderServiceRow row;
        row.serviceId = s.id;
        for (const OrderServiceRow& r : stored)
            if (r.serviceId == s.id) {
                row = r;
                break;
            }
        // Set after the copy, so the grid shows the service's present name and not the one in the
        // stored row.
        row.serviceName = s.name;
        rows.append(row);
    }
    // A service made inactive after the order took it stays the order's:
    // its stored row follows the active ones, with its stored cost, so that
    // the sums and the save keep it. So does such a service taken but not
    // stored yet (a duplicate's copy of the source's row, which counts in
    // the sums it copied); an untaken row of it goes.
    for (const OrderServiceRow& r : stored) {
        // All four conditions must hold for a row to go, so a row that has a database ID is kept
        // even when its count and sums are zero.
        if (r.rowId <= 0 && r.count == 0 && r.client == Money() && r.worker == Money())
            continue;
        const bool listed = std::any_of(active.begin(), active.end(), [&r](const ServiceItem& s) { return s.id == r.serviceId; });
        if (!listed)
            rows.append(r);
    }
    return rows;
}

// The first failed check gives the message. Names are compared without regard to case, so
// «act.pdf» clashes with «Act.PDF». Passing self lets a row keep its own name; the default of -1
// matches no index, so a new file is compared with every row.
QString FileNameProblem(const QList<OrderFileRow>& files, const QString& name, int self)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Не указано <b>наименование</b> файла.");
    if (!IsPlainFileName(name))
        return QStringLiteral("Наименование файла <b>не может содержать</b> папок, символов «/» и «\\» и быть «..».");
    if (name.size() > 255)
        return QStringLiteral("Наименование файла <b>длиннее 255</b> символов.");
    for (int i = 0; i < files.size(); ++i)
        if (i != self && files[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Файл ") + name.toHtmlEscaped() + QStringLiteral(" — <b>уже существует</b>.");
    return {};
}

}  // namespace kv

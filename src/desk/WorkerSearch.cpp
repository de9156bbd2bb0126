/*
 * Finds performers with their vehicles and drivers through one SQL statement assembled from the
 * caller's choices, and prepares the results for display. SearchWorkers adds a type or category
 * condition only when that choice narrows, then joins the ticked fields into one group of
 * alternatives. The two list functions share a helper that reads a single name column. The marking
 * and hint functions work on plain strings and touch no database.
 */
#include "desk/WorkerSearch.h"

#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

bool narrows(const QString& choice)
{
    return !choice.trimmed().isEmpty() && choice != QStringLiteral("(все)");
}

QStringList names(AppContext& ctx, const QString& sql, bool active)
{
    Query q(ctx.db(), sql);
    // Only the vehicle type query contains :Да; the category query has no such parameter to bind.
    if (active)
        q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.str(QStringLiteral("Наименование"));
    return out;
}

}  // namespace

QStringList WorkerSearchVehicleTypes(AppContext& ctx)
{
    ctx.CheckConnection();
    return names(ctx, QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"), true);
}

QStringList WorkerSearchCategories(AppContext& ctx)
{
    ctx.CheckConnection();
    return names(ctx, QStringLiteral("select Наименование from Категории order by Наименование"), false);
}

QList<WorkerSearchRow> SearchWorkers(AppContext& ctx, const QString& keyword, WorkerSearchFields& fields,
                                     const QString& vehicleType, const QString& category)
{
    ctx.CheckConnection();
    // With no field the group of terms below would be empty and leave "and ()" in the statement,
    // which is invalid SQL.
    if (!fields.any())
        fields.worker = true;
    Query q(ctx.db());
    q.add(QStringLiteral("select Исполнители.ID as W_ID, ТипТС_ID, Исполнитель, ИспТел, Марка, Номер, Водитель, Телефон"));
    // The inner joins give one row per driver: a performer with two vehicles of one driver each
    // yields two rows, one without a driver none.
    q.add(QStringLiteral("from Исполнители, Авто, Водители where Исполнители.ID=Авто.Исполнитель_ID and Авто.ID=Водители.Авто_ID"));
    q.add(QStringLiteral("and Исполнители.Активно=:Да and Авто.Активно=:Да and Водители.Активно=:Да"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    // Placeholder rows (ID 1) stand for "none".
    q.add(QStringLiteral("and Исполнители.ID>1 and Авто.ID>1 and Водители.ID>1"));
    if (narrows(vehicleType))
        q.add(QStringLiteral("and ТипТС_ID in (select ID from ТС where Наименование=:Тип and Активно=:Да)"))
            .bind(QStringLiteral("Тип"), vehicleType);
    if (narrows(category))
        q.add(QStringLiteral("and Категория_ID in (select ID from Категории where Наименование=:Категория)"))
            .bind(QStringLiteral("Категория"), category);
    QStringList columns;
    if (fields.worker)
        columns << QStringLiteral("Исполнитель") << QStringLiteral("ИспПолнНаим");
    if (fields.transport)
        columns << QStringLiteral("Марка") << QStringLiteral("Номер");
    if (fields.driver)
        columns << QStringLiteral("Водитель");
    if (fields.inn)
        columns << QStringLiteral("ИспИННКПП");
    if (fields.phone)
        columns << QStringLiteral("ИспТел") << QStringLiteral("Телефон");
    QStringList terms;
    for (const QString& c : columns)
        terms << QStringLiteral("(%1 like :Слово escape '!')").arg(c);
    // The brackets are needed because "and" binds tighter than "or"; without them a keyword match
    // alone would let in inactive and placeholder rows.
    q.add(QStringLiteral("and (") + terms.join(QStringLiteral(" or ")) + u')');
    q.bind(QStringLiteral("Слово"), LikeContainsLiteral(keyword));
    q.add(QStringLiteral("order by Исполнитель, Марка, Номер, Водитель"));

    QList<WorkerSearchRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        WorkerSearchRow r;
        r.workerId = q.integer(QStringLiteral("W_ID"));
        r.vehicleTypeId = q.integer(QStringLiteral("ТипТС_ID"));
        r.worker = q.str(QStringLiteral("Исполнитель"));
        r.workerPhone = q.str(QStringLiteral("ИспТел"));
        r.vehicle = q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']';
        r.driver = q.str(QStringLiteral("Водитель"));
        r.phone = q.str(QStringLiteral("Телефон"));
        rows.append(r);
    }
    return rows;
}

QString MarkSearchWord(const QString& text, const QString& keyword)
{
    // An empty keyword would be found at position 0 and add an empty red tag, so it counts as not
    // found.
    const qsizetype at = keyword.isEmpty() ? -1 : text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text.toHtmlEscaped();
    // The position refers to the raw text, so the text is split first and each part escaped
    // afterwards. For "A&B" and "b" the position is 2, and the B turns red in its own letter case.
    return text.left(at).toHtmlEscaped() + QStringLiteral("<font color=\"#FF0000\">") +
           text.mid(at, keyword.size()).toHtmlEscaped() + QStringLiteral("</font>") +
           text.mid(at + keyword.size()).toHtmlEscaped();
}

QString PhonesHint(const QString& workerPhone, const QString& driverPhone)
{
    QString hint;
    if (!workerPhone.isEmpty())
        hint = QStringLiteral("Тел. исполнителя:\n") + workerPhone + u'\n';
    if (!driverPhone.isEmpty()) {
        if (!hint.isEmpty())
            hint += u'\n';
        hint += QStringLiteral("Тел. водителя:\n") + driverPhone;
    }
    // Trimming drops the line break left after the performer's phone when there is no driver's
    // phone.
    return hint.trimmed();
}

}  // namespace kv

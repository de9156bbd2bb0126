/*
 * Prepares the request an order sends to its performer as a filled Word document, and keeps that
 * request's number. ReadPerformerRequestHead comes first: numbering, naming, the choice of the
 * blank and the placeholders all work from the head it returns. FilledPerformerRequest then opens
 * a blank, collects the values together with the route, and has FillRequestBlank write both into
 * it. That path only prints the number it is given. Storing it is a separate call to
 * StorePerformerRequestNumber, which checks the number again because NextPerformerRequestNumber
 * proposes one without holding any lock.
 */
#include "documents/PerformerRequest.h"

#include "documents/PDUnit.h"
#include "documents/RequestTexts.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QDir>

namespace kv {

using db::Query;

namespace {

// Replaces only the default blank, and only for an order with rows in Привлечены; a blank chosen
// under another name is kept.
const QString kMultimodal = QStringLiteral("ММ_Заявка_Исп");

QDateTime prYearStart(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0));
}

// The information value of the order for a code, "" when none.
QString prInfoValue(AppContext& ctx, int orderId, const QString& code)
{
    // The code is resolved to the smallest matching ID, so the subquery yields a single position
    // even if ИнфоПозиции holds the code twice.
    Query q(ctx.db(), QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:O and Позиция_ID=(select min(ID) from ИнфоПозиции where ИнфоКод=:C)"));
    q.bind(QStringLiteral("O"), orderId).bind(QStringLiteral("C"), code).open();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("ПозИнфо"));
}

}  // namespace

PerformerRequestHead ReadPerformerRequestHead(AppContext& ctx, int orderId)
{
    PerformerRequestHead h;
    h.orderId = orderId;
    // The performer and the client are left-joined, so an order lacking either still gives a row
    // with that name empty. No row at all therefore means that the order itself is gone.
    Query o(ctx.db());
    o.add(QStringLiteral("select Заказы.OrderNum, Заказы.Создано, Заказы.НачалоЗаказа, Заказы.ФирмаИсп_ID, Заказы.Исполнитель_ID,"));
    o.add(QStringLiteral("Заказы.WrkContract, Заказы.НомерЗаявки_Исп, Исполнители.Исполнитель, Клиенты.Организация"));
    o.add(QStringLiteral("from Заказы left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    o.add(QStringLiteral("left join Клиенты on Клиенты.ID=Заказы.Клиент_ID where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    h.orderNum = o.str(QStringLiteral("OrderNum"));
    h.created = o.dateTime(QStringLiteral("Создано"));
    h.start = o.dateTime(QStringLiteral("НачалоЗаказа"));
    h.firmId = o.integer(QStringLiteral("ФирмаИсп_ID"));
    h.performerId = o.integer(QStringLiteral("Исполнитель_ID"));
    h.performer = o.str(QStringLiteral("Исполнитель"));
    h.client = o.str(QStringLiteral("Организация"));
    // Values below 1 are raised to 1, because PerformerRequestPlaceholders looks the contract up
    // by exactly this kind.
    h.contractKind = std::max(1, o.integer(QStringLiteral("WrkContract")));
    h.storedNumber = o.integer(QStringLiteral("НомерЗаявки_Исп"));
    Query m(ctx.db(), QStringLiteral("select count(*) as cnt from Привлечены where Заказ_ID=:ID"));
    m.bind(QStringLiteral("ID"), orderId).open();
    h.multimodal = !m.isEmpty() && m.integer(QStringLiteral("cnt")) >= 1;
    return h;
}

QString UnverifiedParty(AppContext& ctx, int orderId)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select Исполнители.Verified as W, Водители.Verified as D from Заказы"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // The left joins give null when the order has no performer or no driver, so null is tested
    // before the flag is read and counts as not passed. A missing order ends up with both flags
    // false.
    const bool w = !q.isEmpty() && !q.isNull(QStringLiteral("W")) && q.boolean(QStringLiteral("W"));
    const bool d = !q.isEmpty() && !q.isNull(QStringLiteral("D")) && q.boolean(QStringLiteral("D"));
    if (w && d)
        return {};
    if (!w && !d)
        return QStringLiteral("перевозчик");
    return !w ? QStringLiteral("исполнитель") : QStringLiteral("водитель");
}

// Takes the maximum over the firm's orders starting in the year. Stored numbers 3, 7 and -1 give
// 8; if only -1 is stored, the maximum is raised to 0 and the result is 1. The number is not
// reserved: another workplace may be offered the same one until somebody stores it.
int NextPerformerRequestNumber(AppContext& ctx, int firmId, int year)
{
    Query q(ctx.db(), QStringLiteral("select max(НомерЗаявки_Исп) as N from Заказы where ФирмаИсп_ID=:F and НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1"));
    q.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("Y0"), prYearStart(year)).bind(QStringLiteral("Y1"), prYearStart(year + 1)).open();
    const int max = q.isEmpty() ? 0 : q.integer(QStringLiteral("N"));
    return std::max(max, 0) + 1;
}

int RequestNumberYear(AppContext& ctx, const PerformerRequestHead& h)
{
    return h.start.isValid() ? h.start.date().year() : ctx.clock().today().year();
}

void StorePerformerRequestNumber(AppContext& ctx, const PerformerRequestHead& h, int number, bool unique)
{
    db::Database& db = ctx.db();
    db::Transaction t(db);
    // Issuers of one firm wait for each other here.
    Query lock(db, QStringLiteral("select ID from Фирмы where ID=:F") + db.dialect().forUpdate());
    // The firm's row must be locked before the check below. Locked any later, two workplaces could
    // both find the number free and both write it.
    lock.bind(QStringLiteral("F"), h.firmId).open();
    // Zero and negative numbers mean that no number was issued, so many orders may share them and
    // they skip the check.
    if (unique && number > 0) {
        const int year = RequestNumberYear(ctx, h);
        // An aggregate returns a row even when nothing matches, which is why the result is tested
        // for an ID above 0 and not just for emptiness. The order itself is excluded, so storing
        // its own number again is not a conflict.
        Query taken(db, QStringLiteral("select min(ID) as O from Заказы where ФирмаИсп_ID=:F and НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1 "
                                       "and НомерЗаявки_Исп=:N and ID<>:ID"));
        taken.bind(QStringLiteral("F"), h.firmId).bind(QStringLiteral("Y0"), prYearStart(year)).bind(QStringLiteral("Y1"), prYearStart(year + 1));
        taken.bind(QStringLiteral("N"), number).bind(QStringLiteral("ID"), h.orderId).open();
        if (!taken.isEmpty() && taken.integer(QStringLiteral("O")) > 0)
            throw DocumentError(QStringLiteral("Заявка Исполнителю"),
                                QStringLiteral("Номер заявки <b>%1</b> уже выдан заказу %2 этой фирмы в %3 году.<br>Укажите другой номер.")
                                    .arg(number)
                                    .arg(taken.integer(QStringLiteral("O")))
                                    .arg(year));
    }
    // Reached only when the number is free or needs no check; a conflict throws above, before
    // anything is written.
    Query u(db, QStringLiteral("update Заказы set НомерЗаявки_Исп=:N where ID=:ID"));
    u.bind(QStringLiteral("N"), number).bind(QStringLiteral("ID"), h.orderId).exec();
    t.commit();
}

QString PerformerRequestName(const PerformerRequestHead& h, int number, bool numberControl)
{
    // Under number control a number of 0 or -1 falls back to the ID: order 512 without a number is
    // named "512", with number 8 it is named "8".
    if (numberControl)
        return number > 0 ? QString::number(number) : QString::number(h.orderId);
    return h.orderNum.isEmpty() ? QString::number(h.orderId) : h.orderNum;
}

// Lists the candidates from the most particular folder to the common one. The multimodal blank has
// no client folder among its candidates. A blank name from which counterpartFolder can make no
// folder name is replaced by the default one.
QStringList PerformerRequestBlanks(const PerformerRequestHead& h, const QString& blank, bool signedBlank)
{
    const QString p = QStringLiteral("Исполнители/") + office::BlankLocator::counterpartFolder(h.performer) + u'/';
    const QString c = QStringLiteral("Клиенты/") + office::BlankLocator::counterpartFolder(h.client) + u'/';
    const QString f = QString::number(h.firmId) + u'/';
    const QString s = QString::fromUtf8(office::BlankLocator::kSigned);
    const QString ext = QStringLiteral(".doc");
    if (h.multimodal && blank == BlankKinds::kWorkerBlank) {
        const QString b = kMultimodal;
        if (signedBlank)
            return {p + b + s + ext, p + b + ext, f + b + s + ext, f + b + ext, b + s + ext, b + ext};
        return {p + b + ext, f + b + ext, b + ext};
    }
    // A blank's name from the settings is one plain file name.
    const QString b = office::BlankLocator::counterpartFolder(blank) == QString::fromUtf8(office::BlankLocator::kNoFolder)
                          ? BlankKinds::kWorkerBlank
                          : blank;
    // In the performer's and the client's folders the plain blank directly follows the signed one,
    // but the common signed blank comes before the firm's plain one: a signature outranks the
    // firm's own wording.
    if (signedBlank)
        return {p + b + s + ext, p + b + ext, c + b + s + ext, c + b + ext, f + b + s + ext, b + s + ext, f + b + ext, b + ext};
    return {p + b + ext, c + b + ext, f + b + ext, b + ext};
}

// Builds the route in layers: the points from the two address texts, then data for the first point
// of each side, then the rows of Маршруты. The addresses must come first, since the later layers
// only fill in points that already exist. A missing order gives an empty route, not an exception.
RouteSides PerformerRequestRoute(AppContext& ctx, int orderId)
{
    db::Database& db = ctx.db();
    Query o(db);
    o.add(QStringLiteral("select Заказы.Загрузка, Заказы.Разгрузка, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.StartTimeTo,"));
    o.add(QStringLiteral("Заказы.EndTimeTo, Заказчики.ФИО, Заказчики.Телефон from Заказы"));
    o.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.isEmpty())
        return {};
    RouteSides route = RouteFromAddresses(o.str(QStringLiteral("Загрузка")), o.str(QStringLiteral("Разгрузка")));
    const QString person = o.str(QStringLiteral("ФИО"));
    const QString phone = o.str(QStringLiteral("Телефон"));
    // Gives the date and the time span of a first point, or an empty text without a valid
    // beginning. Only the time of the end is used: 05.03.2024 09:00 till 12:00 becomes
    // "05.03.2024", two spaces and the span made from 09:00 and 12:00.
    auto when = [&o](const char* at, const char* till) {
        const QDateTime a = o.isNull(QString::fromUtf8(at)) ? QDateTime() : o.dateTime(QString::fromUtf8(at));
        if (!a.isValid())
            return QString();
        const QDateTime b = o.isNull(QString::fromUtf8(till)) ? QDateTime() : o.dateTime(QString::fromUtf8(till));
        return QString(a.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") +
               GetTruePeriodTime(a.toString(QStringLiteral("HH:mm")), b.isValid() ? b.toString(QStringLiteral("HH:mm")) : QString()));
    };
    // The first points: the order's times, its information values, else
    // its contact person.
    const struct {
        // Side 1 is loading and side 2 unloading, the same values that Тип carries in Маршруты
        // below.
        int side;
        const char *at, *till, *org, *req, *who, *tel;
    } firsts[] = {{1, "НачалоЗаказа", "StartTimeTo", "$ГО$", "$ГО_РЕКВИЗИТЫ$", "$ПОГРУЗКА_ЛИЦО$", "$ПОГРУЗКА_ТЕЛ$"},
                  {2, "ОкончаниеЗаказа", "EndTimeTo", "$ГП$", "$ГП_РЕКВИЗИТЫ$", "$РАЗГРУЗКА_ЛИЦО$", "$РАЗГРУЗКА_ТЕЛ$"}};
    for (const auto& f : firsts) {
        RoutePoint p{.when = when(f.at, f.till),
                     .organisation = prInfoValue(ctx, orderId, QString::fromUtf8(f.org)),
                     .requisites = prInfoValue(ctx, orderId, QString::fromUtf8(f.req)),
                     .person = prInfoValue(ctx, orderId, QString::fromUtf8(f.who)),
                     .phone = prInfoValue(ctx, orderId, QString::fromUtf8(f.tel))};
        // The order's contact steps in only when both fields are empty. A point with just a phone
        // keeps it without a name, so one person's phone is never printed beside another's name.
        if (p.person.isEmpty() && p.phone.isEmpty()) {
            p.person = person;
            p.phone = phone;
        }
        SetRoutePoint(route, f.side, 1, p);
    }
    // The order's route rows over them; a point outside the addresses is
    // left out.
    Query r(db, QStringLiteral("select Тип, Пункт, ДатаВремя, Организация, Реквизиты, Контакт, Телефон from Маршруты "
                               "where Заказ_ID=:ID and (Суб_ID is null or Суб_ID=0) order by ID"));
    // Rows with a Суб_ID belong to subcontracted vehicles and are filtered out; the rest are
    // applied in the order of their IDs.
    for (r.bind(QStringLiteral("ID"), orderId).open(); !r.eof(); r.next()) {
        RoutePoint p{.when = TrimPeriodTime(r.str(QStringLiteral("ДатаВремя"))),
                     .organisation = r.str(QStringLiteral("Организация")),
                     .requisites = r.str(QStringLiteral("Реквизиты")),
                     .person = r.str(QStringLiteral("Контакт")),
                     .phone = r.str(QStringLiteral("Телефон"))};
        if (p.person.isEmpty() && p.phone.isEmpty()) {
            p.person = person;
            p.phone = phone;
        }
        SetRoutePoint(route, r.integer(QStringLiteral("Тип")), r.integer(QStringLiteral("Пункт")), p);
    }
    return route;
}

void FillRequestBlank(AppContext& ctx, office::WordDocument& doc, const RouteSides& route,
                      const QList<QPair<QString, QString>>& values)
{
    // The table is laid before the placeholders are filled and its texts
    // written after: an address or a contact is never read for placeholders.
    const std::optional<office::TextMatch> at = doc.find(QStringLiteral("$МАРШРУТ$"));
    // The rows are built only if the blank has the placeholder. With an empty route the
    // placeholder is removed, so its name does not show up in the finished request.
    const QList<RouteTableRow> rows = at ? RouteTableRows(route) : QList<RouteTableRow>();
    std::optional<office::WordTable> table;
    if (at && rows.isEmpty())
        doc.replace(*at, QString());
    else if (at) {
        table = doc.insertTable(*at, int(rows.size()), 2);
        table->setRowHeights(14.175);
        table->setColumnWidths(37);
        const IniFile ini(ctx.env().WorkDir + QStringLiteral("properties.ini"));
        // The text width serves only as the default for the second column: 481.9 is cut to 481,
        // less 100 leaves 381, and both columns together stay within the text. That default does
        // not follow RouteWidthCol1, so change the two settings together.
        const double text = doc.textWidthPt().value_or(481.9);
        table->setColumnWidth(1, ini.readInteger(QStringLiteral("OrderPrintDoc"), QStringLiteral("RouteWidthCol1"), 100));
        table->setColumnWidth(2, ini.readInteger(QStringLiteral("OrderPrintDoc"), QStringLiteral("RouteWidthCol2"), int(text) - 100));
    }
    office::FillBlank(doc, values, RequestHeaderNames(ctx));
    if (!table)
        return;
    // Table cells are counted from 1, the rows of the list from 0.
    for (int i = 0; i < rows.size(); ++i) {
        table->setCellText(i + 1, 1, rows[i].label);
        table->setCellText(i + 1, 2, rows[i].value);
        if (rows[i].bold) {
            table->setCellBold(i + 1, 1, std::nullopt);
            table->setCellBold(i + 1, 2, std::nullopt);
        }
    }
}

office::WordDocument FilledPerformerRequest(AppContext& ctx, const PerformerRequestHead& h, int number, bool numberControl,
                                            const QString& blank, bool signedBlank)
{
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    office::WordDocument doc = office::WordDocument::open(blanks.find(PerformerRequestBlanks(h, blank, signedBlank)));
    RouteSides route;
    // This call also fills the route through the pointer, so it has to precede FillRequestBlank,
    // which would otherwise see an empty route and drop the table.
    const QList<QPair<QString, QString>> values = PerformerRequestPlaceholders(ctx, h, number, numberControl, &route);
    FillRequestBlank(ctx, doc, route, values);
    return doc;
}

}  // namespace kv

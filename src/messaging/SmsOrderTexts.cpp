/*
 * Composes the SMS texts of an order by reading its rows, collecting placeholder values in a
 * TemplateFiller and filling the template in a single pass. ClientText and DriverText each run one
 * main query; if it gives no row they return an uncomposed result, otherwise they set their own
 * placeholders and pass the filler to finish(). That step adds the route and the information codes
 * and produces the text. The order of the set calls matters, because the first value given for a
 * name holds. LoadSmsOrderPeople stands apart and only gathers names and numbers.
 */
#include "messaging/SmsOrderTexts.h"

#include "messaging/SmsGateway.h"
#include "messaging/TemplateFilling.h"
#include "platform/db/Query.h"
#include "platform/office/TemplateFiller.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QDateTime>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace kv {

using db::Query;

namespace orderTexts {

QString textOf8(const char* utf8) { return QString::fromUtf8(utf8); }

// A phone as the texts show it: the mobile number with "+" before 7.
QString showPhone(const QString& stored) { return GetShowPhone(NormalizeSMSPhone(stored)); }

// An invalid date gives empty text, so an order without a start or end leaves its placeholder
// blank.
QString shortDate(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : QString(); }
QString timeOf(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("hh:mm")) : QString(); }


QString orderNumber(const Query& q, int orderId)
{
    // An order without a number of its own is shown by its ID: for ID 1250 and an empty OrderNum
    // the text reads "1250".
    const QString n = q.str(QStringLiteral("OrderNum"));
    return n.isEmpty() ? QString::number(orderId) : n;
}

// The values of the placeholders of the list, the first one of a name
// holding.
void setAll(office::TemplateFiller& filler, const std::vector<std::pair<const char*, QString>>& values)
{
    for (const auto& [key, value] : values)
        filler.set(textOf8(key), value);
}

// The period text of an order's start or end: "dd.mm.yyyy  hh:nn — hh:nn".
QString periodText(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid())
        return {};
    // The date is taken from the start alone, while the end contributes only its time. Without a
    // valid end an empty string is passed for it.
    return from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ")
           + GetTruePeriodTime(timeOf(from), to.isValid() ? timeOf(to) : QString());
}

}  // namespace orderTexts

using namespace orderTexts;

SmsOrderPeople LoadSmsOrderPeople(AppContext& ctx, int orderId)
{
    SmsOrderPeople p;
    // IDs of zero or below cannot name a stored order, so the result comes back with found still
    // false and no query is run.
    if (orderId <= 0)
        return p;
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID, OrderNum, Водитель_ID, Заказчики.ФИО, Заказчики.Телефон,"));
    // Both joined tables have ФИО and Телефон, so the performer contact's columns need aliases to
    // be read apart from the client's.
    q.add(QStringLiteral("ИспКонтакты.ФИО as ИспФИО, ИспКонтакты.Телефон as ИспТел"));
    // Left joins keep the order in the result when it has no contact person or performer contact;
    // the related names and numbers are then blank, but found is still true.
    q.add(QStringLiteral("from (Заказы left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID)"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return p;
    p.found = true;
    p.title = textOf8("По заказу № ") + orderNumber(q, orderId);
    p.clientName = q.str(QStringLiteral("ФИО"));
    p.clientPhone = GetMobilePhone(q.str(QStringLiteral("Телефон")));
    p.agentName = q.str(QStringLiteral("ИспФИО"));
    p.agentPhone = GetMobilePhone(q.str(QStringLiteral("ИспТел")));
    const int driverId = q.integer(QStringLiteral("Водитель_ID"));
    // The driver is read separately, and a driver ID with no matching row leaves just the driver's
    // fields empty.
    if (driverId != 0) {
        Query d(ctx.db(), QStringLiteral("select Водитель, Телефон from Водители where ID=:ID"));
        d.bind(QStringLiteral("ID"), driverId).open();
        if (!d.eof()) {
            p.driverName = d.str(QStringLiteral("Водитель"));
            p.driverPhone = GetMobilePhone(d.str(QStringLiteral("Телефон")));
        }
    }
    return p;
}

QString SmsOrderTexts::RouteText(int orderId)
{
    Query o(m_ctx.db());
    o.add(QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, StartTimeTo, EndTimeTo, Загрузка, Разгрузка"));
    o.add(QStringLiteral("from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.eof())
        return {};
    // At most this many points are taken from each side's address text; further ones are ignored.
    constexpr int kPoints = 100;
    struct Point {
        QString address, when, contact, phone;
    };
    // Side 0 loading, 1 unloading; point i at index i - 1.
    std::vector<Point> points[2];
    const QString addresses[2] = {o.str(QStringLiteral("Загрузка")), o.str(QStringLiteral("Разгрузка"))};
    for (int side = 0; side < 2; ++side) {
        if (addresses[side].isEmpty())
            continue;
        // The order keeps all addresses of a side in one string. "Москва; Тула" gives point 1
        // "Москва" and point 2 "Тула". The separator includes the space, so a semicolon without
        // one stays part of the address.
        const QStringList lines = addresses[side].split(QStringLiteral("; "));
        for (int i = 0; i < lines.size() && i < kPoints; ++i)
            points[side].push_back({lines[i], {}, {}, {}});
    }
    // These are the order's own periods, start for loading and end for unloading. They serve below
    // to leave out times that merely repeat them.
    const QString period[2] = {
        periodText(o.dateTime(QStringLiteral("НачалоЗаказа")), o.dateTime(QStringLiteral("StartTimeTo"))),
        periodText(o.dateTime(QStringLiteral("ОкончаниеЗаказа")), o.dateTime(QStringLiteral("EndTimeTo"))),
    };
    Query r(m_ctx.db(), QStringLiteral("select Тип, Пункт, ДатаВремя, Контакт, Телефон from Маршруты where Заказ_ID=:ID"));
    for (r.bind(QStringLiteral("ID"), orderId).open(); !r.eof(); r.next()) {
        // Тип 1 is loading and 2 unloading, shifted down to index the arrays, while Пункт counts
        // from 1. A row with Тип 2 and Пункт 3 therefore fills points[1][2].
        const int side = r.integer(QStringLiteral("Тип")) - 1;
        const int point = r.integer(QStringLiteral("Пункт"));
        // The addresses decide which points exist. A route row that points past them, or has
        // another Тип, is skipped, which also keeps the indexing below within bounds.
        if (side < 0 || side > 1 || point < 1 || point > int(points[side].size()))
            continue;
        Point& p = points[side][point - 1];
        p.when = TrimPeriodTime(r.str(QStringLiteral("ДатаВремя")));
        p.contact = r.str(QStringLiteral("Контакт"));
        p.phone = showPhone(r.str(QStringLiteral("Телефон")));
    }
    QString text;
    for (int side = 0; side < 2; ++side) {
        if (points[side].empty())
            continue;
        // The space before the unloading heading separates it from the loading points.
        text += side == 0 ? textOf8("Загрузка: ") : textOf8(" Разгрузка: ");
        for (int i = 1; i <= int(points[side].size()); ++i) {
            const Point& p = points[side][i - 1];
            // An address shorter than two characters is left out, but the counter still advances.
            // If point 2 of three is blank, the text shows 1) and 3), matching the numbers in the
            // order.
            if (p.address.size() < 2)
                continue;
            if (i > 1)
                text += u' ';
            text += QString::number(i) + QStringLiteral(") ");
            // The first point always carries its time. A later one does so only when it differs
            // from the order's period, so for "Москва; Тула" with equal times the second part is
            // just "2) Тула" with phone and contact.
            if (i == 1 || p.when != period[side])
                text += p.when + u' ';
            text += p.address + u' ' + p.phone + u' ' + p.contact;
        }
    }
    return text;
}

QString SmsOrderTexts::finish(int orderId, const QString& tmpl, office::TemplateFiller& filler)
{
    // The route in place of its first placeholder; the codes of the order's
    // information positions by their values, the codes left unfilled
    // removed. The whole template in one pass: no value is searched again.
    const QString route = textOf8("$МАРШРУТ$");
    // The route needs two queries, so it is composed only if the template asks for it.
    if (tmpl.contains(route))
        filler.setFirstOnly(route, RouteText(orderId));
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID"));
    q.add(QStringLiteral("and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null"));
    for (q.bind(QStringLiteral("ID"), orderId).open(); !q.eof(); q.next()) {
        // An empty value is not set here; its code is blanked by the loop below along with the
        // rest.
        const QString value = q.str(QStringLiteral("ПозИнфо"));
        if (!value.isEmpty())
            filler.set(q.str(QStringLiteral("ИнфоКод")), value);
    }
    Query codes(m_ctx.db(), QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    // This loop runs over the codes of all positions, not just the order's, and must stay after
    // the one above. Since the first value of a name holds, the blank reaches only codes that have
    // no value yet; set earlier, it would wipe out the order's real values.
    for (codes.open(); !codes.eof(); codes.next())
        filler.set(codes.str(QStringLiteral("ИнфоКод")), QString());
    return filler.fill(tmpl);
}

SmsOrderText SmsOrderTexts::ClientText(int orderId, const QString& tmpl)
{
    SmsOrderText out;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, OrderNum, CltNum, Загрузка, Разгрузка, Автомобиль_ID,"));
    q.add(QStringLiteral("Прицеп_ID, Водитель_ID, Сумма, Телефон from Заказы, Оплата, Заказчики"));
    // These are inner joins: an order without a payment row or a contact person gives no row, and
    // the text is not composed.
    q.add(QStringLiteral("where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID and Заказчики.ID=Заказы.Заказчик_ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return out;
    // All of these start empty and stay so when the vehicle, trailer or driver is not found, so
    // their placeholders are filled with nothing and do not remain in the message.
    QString car, plate, trailer, driver, driverPhone, passport, licence;
    // IDs below 2 are not looked up, here and for the trailer and driver below; ID 1 is treated
    // like no vehicle at all.
    if (const int id = q.integer(QStringLiteral("Автомобиль_ID")); id >= 2) {
        Query a(m_ctx.db(), QStringLiteral("select Марка, Номер from Авто where ID=:ID"));
        a.bind(QStringLiteral("ID"), id).open();
        if (!a.eof()) {
            car = a.str(QStringLiteral("Марка"));
            plate = a.str(QStringLiteral("Номер"));
        }
    }
    if (const int id = q.integer(QStringLiteral("Прицеп_ID")); id >= 2) {
        Query t(m_ctx.db(), QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), id).open();
        if (!t.eof())
            trailer = t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    if (const int id = q.integer(QStringLiteral("Водитель_ID")); id >= 2) {
        Query d(m_ctx.db(), QStringLiteral("select Водитель, Телефон, Паспорт, DriverDoc from Водители where ID=:ID"));
        d.bind(QStringLiteral("ID"), id).open();
        if (!d.eof()) {
            driver = d.str(QStringLiteral("Водитель"));
            driverPhone = showPhone(d.str(QStringLiteral("Телефон")));
            passport = PassportText(d.str(QStringLiteral("Паспорт")));
            licence = d.str(QStringLiteral("DriverDoc"));
        }
    }
    const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
    const QDateTime end = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    office::TemplateFiller filler;
    // In the client's text $ТЕЛЕФОН$ is the driver's phone and $СУММА$ the client's amount.
    // DriverText gives the same two names other meanings, so a template text cannot be moved from
    // one to the other unchanged.
    setAll(filler, {
                         {"$ЗАКАЗ$", orderNumber(q, orderId)},
                         {"$КЛТ_N$", q.str(QStringLiteral("CltNum"))},
                         {"$ДАТА$", shortDate(start)},
                         {"$ВРЕМЯ$", timeOf(start)},
                         {"$ДАТА_ОК$", shortDate(end)},
                         {"$ВРЕМЯ_ОК$", timeOf(end)},
                         {"$МАРКА$", car},
                         {"$ГОСНОМЕР$", plate},
                         {"$ПРИЦЕП$", trailer},
                         {"$ВОДИТЕЛЬ$", driver},
                         {"$ТЕЛЕФОН$", driverPhone},
                         {"$СУММА$", PlainAmountText(q.money(QStringLiteral("Сумма")))},
                         {"$ПАСПОРТ$", passport},
                         {"$ЗАГРУЗКА$", q.str(QStringLiteral("Загрузка"))},
                         {"$РАЗГРУЗКА$", q.str(QStringLiteral("Разгрузка"))},
                         {"$ВУ$", licence},
                     });
    out.composed = true;
    // The main query joins no driver, so Телефон here is the contact person's, who is the
    // recipient.
    out.phone = showPhone(q.str(QStringLiteral("Телефон")));
    out.text = finish(orderId, tmpl, filler);
    return out;
}

SmsOrderText SmsOrderTexts::DriverText(int orderId, const QString& tmpl)
{
    SmsOrderText out;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, OrderNum, CltNum, Загрузка, Разгрузка, Груз, Организация, ФИО,"));
    q.add(QStringLiteral("Комплектация, Условия, ТипЗагр, ТипВыгр, Заказчики.Телефон, Сумма, СуммаИсполнителю, Водитель,"));
    // Contact person and driver both have a Телефон column. The alias separates them: Phone is the
    // number the message goes to, Телефон the one quoted in its text.
    q.add(QStringLiteral("Водители.Телефон as Phone from Заказы, Оплата, Клиенты, Заказчики, Водители"));
    q.add(QStringLiteral("where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID and Клиенты.ID=Заказы.Клиент_ID"));
    // The driver is joined as firmly as the client and the contact person, so if one of them is
    // missing there is no row and composed stays false.
    q.add(QStringLiteral("and Заказчики.ID=Заказы.Заказчик_ID and Водители.ID=Заказы.Водитель_ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return out;
    const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
    const QDateTime end = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    office::TemplateFiller filler;
    // Here $ТЕЛЕФОН$ is the contact person's phone and $СУММА$ the amount due to the performer;
    // what the client pays is under $СУММАКЛТ$.
    setAll(filler, {
                         {"$ЗАКАЗ$", orderNumber(q, orderId)},
                         {"$КЛТ_N$", q.str(QStringLiteral("CltNum"))},
                         {"$ДАТА$", shortDate(start)},
                         {"$ВРЕМЯ$", timeOf(start)},
                         {"$ДАТА_ОК$", shortDate(end)},
                         {"$ВРЕМЯ_ОК$", timeOf(end)},
                         {"$СУММА$", PlainAmountText(q.money(QStringLiteral("СуммаИсполнителю")))},
                         {"$ЗАГРУЗКА$", q.str(QStringLiteral("Загрузка"))},
                         {"$РАЗГРУЗКА$", q.str(QStringLiteral("Разгрузка"))},
                         {"$КЛИЕНТ$", q.str(QStringLiteral("Организация"))},
                         {"$ЗАКАЗЧИК$", q.str(QStringLiteral("ФИО"))},
                         {"$ТЕЛЕФОН$", showPhone(q.str(QStringLiteral("Телефон")))},
                         {"$ГРУЗ$", q.str(QStringLiteral("Груз"))},
                         {"$СУММАКЛТ$", PlainAmountText(q.money(QStringLiteral("Сумма")))},
                         {"$КОМПЛЕКТ$", q.str(QStringLiteral("Комплектация"))},
                         {"$УСЛОВИЯ$", q.str(QStringLiteral("Условия"))},
                         {"$ТИП_ЗАГР$", q.str(QStringLiteral("ТипЗагр"))},
                         {"$ТИП_ВЫГР$", q.str(QStringLiteral("ТипВыгр"))},
                         {"$ВОДИТЕЛЬ$", q.str(QStringLiteral("Водитель"))},
                     });
    out.composed = true;
    out.phone = showPhone(q.str(QStringLiteral("Phone")));
    out.text = finish(orderId, tmpl, filler);
    return out;
}

}  // namespace kv

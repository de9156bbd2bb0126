/*
 * Builds a plain text summary of one order from the database and returns it, with the caller
 * choosing which of the client, worker, route and cargo sections go in. One query reads the order
 * row first, and its fields are used until the last section, while smaller queries fetch the
 * carrier's details, the route rows and the information positions. Sections append to one shared
 * list of lines in a fixed order, so a section can tell whether a blank line is needed before it.
 * The route is gathered point by point before anything of it is written, because later sources
 * overwrite earlier ones. At the end the list is joined and its line breaks are made uniform.
 */
#include "order/OrderClipboard.h"

#include "platform/db/Query.h"
#include "shell/ValueHelpers.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <memory>

namespace kv {

using db::Query;

namespace {

// One side of a route point.
struct PointSide {
    // The date is ready display text, not a date value: it comes either from pointDate or from the
    // text stored in a route row.
    QString address, date, organisation, requisites, contact, phone;
};
struct Point {
    PointSide load, unload;
};

// The value of the information position with the given code, or empty when the order has no row
// for it. If several positions share a code, min(ID) settles on the lowest; if none has it, min
// gives null, which matches no row.
QString infoValue(db::Database& db, int orderId, const QString& code)
{
    Query q(db);
    q.add(QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID"));
    q.add(QStringLiteral("and Позиция_ID=(select min(ID) from ИнфоПозиции where ИнфоКод=:Код)"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Код"), code).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо"));
}

QString hhmm(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

// "dd.mm.yyyy  " and the time or the time window.
QString pointDate(const QDateTime& at, const QDateTime& to)
{
    // Without a start there is no text at all, even when the end of the window is set.
    if (!at.isValid())
        return {};
    return at.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") + GetTruePeriodTime(hhmm(at), hhmm(to));
}

// Both "; " and a line break separate addresses, so "A; B" gives two. Empty parts are kept,
// because the index in the list decides which route point an address belongs to.
QStringList addressLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("; "), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

void addNonEmpty(QStringList& lines, const QString& prefix, const QString& value)
{
    if (!value.isEmpty())
        lines << prefix + value;
}

// "Паспортные данные: ..." from the four lines of a passport text; empty
// when it has fewer lines or says nothing.
QString passportLine(const QString& passport)
{
    QString t = passport;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList p = t.split(u'\n');
    // The size test must come first, since the lines are read by index. The fourth line alone does
    // not count as content: it is only ever added to one of the first three.
    if (p.size() < 4 || (p[0].isEmpty() && p[1].isEmpty() && p[2].isEmpty()))
        return {};
    QString number = p[0];
    // One replace pass only halves a run of spaces: four become two, and the second round makes
    // them one.
    while (number.contains(QStringLiteral("  ")))
        number.replace(QStringLiteral("  "), QStringLiteral(" "));
    QString line = QStringLiteral("Паспортные данные: ") + number;
    if (!p[2].isEmpty())
        line += QStringLiteral(", выдан ") + p[2];
    // The third line is written before the second, so the output order differs from the stored
    // order.
    if (!p[1].isEmpty())
        line += QStringLiteral(", ") + p[1];
    if (!p[3].isEmpty())
        line += QStringLiteral(", код подразделения ") + p[3];
    return line;
}

}  // namespace

// Returns an empty string when the order does not exist. hideContacts affects the client's phone,
// e-mail and contact person; the worker section and the contacts stored for the route are written
// regardless.
QString OrderClipboardText(db::Database& db, int orderId, const ClipboardSections& s, bool hideContacts)
{
    Query o(db);
    o.add(QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, StartTimeTo, EndTimeTo, ПолноеНаим, КлтТел, EMAIL,"));
    o.add(QStringLiteral("Заказчики.ФИО, Заказчики.Телефон as КонтактТел, ContactMail, Загрузка, Разгрузка,"));
    o.add(QStringLiteral("Заказы.Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, Прицеп_ID, Водитель_ID, Груз,"));
    o.add(QStringLiteral("Мест, Вес, Объем, Комплектация, Условия, ТипЗагр, ТипВыгр, Заметки"));
    // A negative client ID is matched by its absolute value. The left joins keep the order when it
    // has no client or contact row.
    o.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=abs(Заказы.Клиент_ID)"));
    o.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.eof())
        return {};
    // Blanked here once, so the route fallbacks below that borrow this contact also yield nothing
    // when contacts are hidden.
    const QString contactName = hideContacts ? QString() : o.str(QStringLiteral("ФИО"));
    const QString contactPhone = hideContacts ? QString() : o.str(QStringLiteral("КонтактТел"));
    const QDateTime start = o.dateTime(QStringLiteral("НачалоЗаказа"));
    const QDateTime end = o.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    const QDateTime startTo = o.dateTime(QStringLiteral("StartTimeTo"));
    const QDateTime endTo = o.dateTime(QStringLiteral("EndTimeTo"));

    QStringList lines;
    if (s.client) {
        lines << o.str(QStringLiteral("ПолноеНаим"));
        if (!hideContacts) {
            lines << QStringLiteral("Тел. ") + o.str(QStringLiteral("КлтТел"));
            addNonEmpty(lines, QStringLiteral("E-mail: "), o.str(QStringLiteral("EMAIL")));
            lines << QStringLiteral("Контактное лицо: ") + contactName;
            lines << QStringLiteral("Тел. ") + contactPhone;
            addNonEmpty(lines, QStringLiteral("E-mail: "), o.str(QStringLiteral("ContactMail")));
        }
    }
    if (s.worker) {
        if (!lines.isEmpty())
            lines << QString();
        // Opens a lookup by ID and hands it over on the heap, so that each block below can check
        // eof() before it reads a field.
        auto row = [&](const QString& sql, int id) {
            auto q = std::make_unique<Query>(db, sql);
            q->bind(QStringLiteral("ID"), id).open();
            return q;
        };
        // Here and in the blocks below an ID of 1 or less means nothing is chosen, as with the
        // placeholder driver, and its lines are left out.
        if (const int id = o.integer(QStringLiteral("Исполнитель_ID")); id > 1) {
            auto q = row(QStringLiteral("select ИспПолнНаим, ИспТел, ИспEMAIL from Исполнители where ID=:ID"), id);
            if (!q->eof()) {
                lines << q->str(QStringLiteral("ИспПолнНаим")) << QStringLiteral("Тел. ") + q->str(QStringLiteral("ИспТел"));
                addNonEmpty(lines, QStringLiteral("E-mail: "), q->str(QStringLiteral("ИспEMAIL")));
            }
        }
        if (const int id = o.integer(QStringLiteral("ИспКонтакт_ID")); id > 1) {
            auto q = row(QStringLiteral("select ФИО, Телефон, ContactMail from ИспКонтакты where ID=:ID"), id);
            if (!q->eof()) {
                lines << QStringLiteral("Контактное лицо: ") + q->str(QStringLiteral("ФИО"))
                      << QStringLiteral("Тел. ") + q->str(QStringLiteral("Телефон"));
                addNonEmpty(lines, QStringLiteral("E-mail: "), q->str(QStringLiteral("ContactMail")));
            }
        }
        if (const int id = o.integer(QStringLiteral("Автомобиль_ID")); id > 1) {
            auto q = row(QStringLiteral("select Марка, Номер from Авто where ID=:ID"), id);
            if (!q->eof())
                lines << QStringLiteral("а/м %1 [%2]").arg(q->str(QStringLiteral("Марка")), q->str(QStringLiteral("Номер")));
        }
        if (const int id = o.integer(QStringLiteral("Прицеп_ID")); id > 1) {
            auto q = row(QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"), id);
            if (!q->eof())
                lines << QStringLiteral("п/п %1 [%2]").arg(q->str(QStringLiteral("ПрицепМарка")),
                                                           q->str(QStringLiteral("ПрицепНомер")));
        }
        if (const int id = o.integer(QStringLiteral("Водитель_ID")); id > 1) {
            auto q = row(QStringLiteral("select Водитель, Телефон, Паспорт from Водители where ID=:ID"), id);
            if (!q->eof()) {
                lines << QStringLiteral("Водитель: ") + q->str(QStringLiteral("Водитель"));
                const QString passport = passportLine(q->str(QStringLiteral("Паспорт")));
                if (!passport.isEmpty())
                    lines << passport;
                lines << QStringLiteral("Тел. ") + q->str(QStringLiteral("Телефон"));
            }
        }
    }
    if (s.route) {
        // The points, as many as the addresses or the route rows name.
        QMap<int, Point> points;
        const QString loads = o.str(QStringLiteral("Загрузка")), unloads = o.str(QStringLiteral("Разгрузка"));
        const QStringList loadLines = loads.isEmpty() ? QStringList() : addressLines(loads);
        const QStringList unloadLines = unloads.isEmpty() ? QStringList() : addressLines(unloads);
        // The longer list sets the number of points. Three loading addresses and one unloading
        // address give three points, where the unloading sides of points 2 and 3 stay empty and
        // are skipped on output.
        const int n = int(std::max(loadLines.size(), unloadLines.size()));
        for (int k = 0; k < n; ++k) {
            // Keys start at 1 to match the Пункт numbers of the route rows.
            points[k + 1].load.address = k < loadLines.size() ? loadLines[k] : QString();
            points[k + 1].unload.address = k < unloadLines.size() ? unloadLines[k] : QString();
        }
        if (n > 0) {
            // Point 1 starts from the order's own times and information positions. This must
            // precede the route rows, which replace these values when they describe point 1.
            Point& p1 = points[1];
            p1.load.date = pointDate(start, startTo);
            p1.unload.date = pointDate(end, endTo);
            p1.load.organisation = infoValue(db, orderId, QStringLiteral("$ГО$"));
            p1.load.requisites = infoValue(db, orderId, QStringLiteral("$ГО_РЕКВИЗИТЫ$"));
            p1.load.contact = infoValue(db, orderId, QStringLiteral("$ПОГРУЗКА_ЛИЦО$"));
            p1.load.phone = infoValue(db, orderId, QStringLiteral("$ПОГРУЗКА_ТЕЛ$"));
            p1.unload.organisation = infoValue(db, orderId, QStringLiteral("$ГП$"));
            p1.unload.requisites = infoValue(db, orderId, QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
            p1.unload.contact = infoValue(db, orderId, QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"));
            p1.unload.phone = infoValue(db, orderId, QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"));
            for (PointSide* side : {&p1.load, &p1.unload}) {
                // The order's contact steps in only when both name and phone are missing, so one
                // person's name is never paired with another's phone.
                if (side->contact.isEmpty() && side->phone.isEmpty()) {
                    side->contact = contactName;
                    side->phone = contactPhone;
                }
            }
            Query r(db, QStringLiteral("select Тип, Пункт, ДатаВремя, Организация, Реквизиты, Контакт, Телефон "
                                       "from Маршруты where Заказ_ID=:ID order by Пункт, Тип"));
            for (r.bind(QStringLiteral("ID"), orderId).open(); !r.eof(); r.next()) {
                const int k = r.integer(QStringLiteral("Пункт"));
                // The check also keeps points[k] from creating a new entry, as the map does for an
                // unknown key.
                if (k < 1 || k > n)
                    continue;  // a point without an address is not shown
                // Type 2 is unloading and any other value is loading. The row replaces all fields
                // of that side except the address, even with empty values; of two rows for the
                // same side the later one wins.
                PointSide& side = r.integer(QStringLiteral("Тип")) == 2 ? points[k].unload : points[k].load;
                side.date = TrimPeriodTime(r.str(QStringLiteral("ДатаВремя")));
                side.organisation = r.str(QStringLiteral("Организация"));
                side.requisites = r.str(QStringLiteral("Реквизиты"));
                const QString c = r.str(QStringLiteral("Контакт")), t = r.str(QStringLiteral("Телефон"));
                side.contact = c.isEmpty() && t.isEmpty() ? contactName : c;
                side.phone = c.isEmpty() && t.isEmpty() ? contactPhone : t;
            }
            auto block = [&](const PointSide& side, const QString& title) {
                // An address of a single character, such as "-", counts as none, and the date and
                // contacts of that side are dropped with it.
                if (side.address.size() <= 1)
                    return;
                lines << QString() << title + side.address;
                QString date = side.date;
                // Midnight is not shown: "05.03.2024  00:00" becomes "05.03.2024". The two spaces
                // must match those written by pointDate.
                date.remove(QStringLiteral("  00:00"));
                lines << QStringLiteral("Дата и время: ") + date;
                QStringList who;
                // Trimming before the test keeps blank parts from leaving stray commas.
                for (const QString& part : {side.organisation.trimmed(), side.requisites.trimmed(), side.contact.trimmed()})
                    if (!part.isEmpty())
                        who << part;
                if (!side.phone.trimmed().isEmpty())
                    who << QStringLiteral("тел. ") + side.phone.trimmed();
                lines << QStringLiteral("Контактное лицо: ") + who.join(QStringLiteral(", "));
            };
            // The map iterates in key order, so points come out by number, each loading side
            // before its unloading side.
            for (auto it = points.cbegin(); it != points.cend(); ++it) {
                block(it->load, QStringLiteral("Место загрузки: "));
                block(it->unload, QStringLiteral("Место разгрузки: "));
            }
        } else {
            // Without any address only the order's own period is written, and route rows are not
            // read.
            if (!lines.isEmpty())
                lines << QString();
            // Unlike pointDate, this keeps midnight, and an end without a start still gives
            // "—18:00".
            auto when = [](const QDateTime& at, const QDateTime& to) {
                QString t = at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy  HH:mm")) : QString();
                if (to.isValid())
                    t += QStringLiteral("—") + hhmm(to);
                return t;
            };
            lines << QStringLiteral("Загрузка: ") + when(start, startTo) << QString()
                  << QStringLiteral("Разгрузка: ") + when(end, endTo) << QString();
        }
    }
    if (s.cargo) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("Наименование груза: ") + o.str(QStringLiteral("Груз"))
              << QStringLiteral("Количество мест: ") + o.str(QStringLiteral("Мест"))
              << QStringLiteral("Вес: ") + o.str(QStringLiteral("Вес")) << QStringLiteral("Объем: ") + o.str(QStringLiteral("Объем"))
              << QStringLiteral("Комплектация: ") + o.str(QStringLiteral("Комплектация"))
              << QStringLiteral("Условия: ") + o.str(QStringLiteral("Условия"))
              << QStringLiteral("ТипЗагр: ") + o.str(QStringLiteral("ТипЗагр"))
              << QStringLiteral("ТипВыгр: ") + o.str(QStringLiteral("ТипВыгр")) << QStringLiteral("Заметки:")
              << o.str(QStringLiteral("Заметки"));
    }
    // Every line break inside a value becomes a line of its own.
    QString text = lines.join(QStringLiteral("\n"));
    // Pairs are replaced before lone carriage returns, otherwise each "\r\n" would turn into two
    // breaks. "a\r\nb\rc" ends up as three lines, joined by "\r\n" like the rest.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n').join(QStringLiteral("\r\n"));
}

}  // namespace kv

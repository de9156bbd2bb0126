/*
 * Collects the facts of one order as labelled lines and turns them into a Word document.
 * ReadOrderInfo does the database work and fills an OrderInfo with a title and an ordered list of
 * lines, blank ones included. OrderInfoDocument needs nothing but that structure, so the content
 * and sequence of the text are decided in the first step and its look in the second.
 * OrderInfoReport runs both, shows the result and logs it.
 */
#include "documents/OrderInfoSheet.h"

#include "documents/PDUnit.h"
#include "documents/RequestTexts.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/UserSettings.h"

namespace kv {

using db::Query;

namespace {

// An invalid time gives an empty text, so the line keeps its label with nothing after it.
QString infoDayTime(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy — hh:mm")) : QString();
}

}  // namespace

// The forwarding hour is appended as text and not added to the minutes, so the printed time stays
// the stored one with " + 1:00" behind it.
QString OrderInfoTime(int minutes, bool forwarding)
{
    return HoursMinutes(minutes) + (forwarding ? QStringLiteral(" + 1:00") : QString());
}

OrderInfo ReadOrderInfo(AppContext& ctx, int orderId)
{
    db::Database& db = ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.OrderNum, Клиенты.ПолноеНаим, Заказчики.ФИО,"));
    q.add(QStringLiteral("Заказчики.Телефон, Пользователи.ФИО as Автор, Заказы.Загрузка, Заказы.Разгрузка, Заказы.ОбщееВремя,"));
    q.add(QStringLiteral("Заказы.Экспедирование, Оплата.Пробег, Оплата.Тоннаж, Оплата.Кубометры, Исполнители.Исполнитель,"));
    q.add(QStringLiteral("ТС.Наименование as Тип, Авто.Марка, Авто.Номер, Водители.Водитель, Водители.Телефон as ВТел,"));
    q.add(QStringLiteral("Водители.Паспорт, Водители.DriverDoc, Заказы.Прицеп_ID, Оплата.СуммаКлиенту from Заказы"));
    // Left joins keep the order in the result when its payment row, client, vehicle or driver is
    // missing; with inner joins such an order would be reported as not found. The driver's phone
    // is aliased to ВТел because the contact's phone column has the same name.
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID left join Пользователи on Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        throw DocumentError(QStringLiteral("Сведения по заказу"), QStringLiteral("Заказ <b>%1</b> не найден: возможно, его удалили.").arg(orderId));

    const SystemOptions& o = ctx.options().system;
    OrderInfo info;
    const QString num = q.str(QStringLiteral("OrderNum")).trimmed();
    // The number is trimmed first, so one made of spaces also falls back to the ID.
    info.title = QStringLiteral("Заказ № ") + (num.isEmpty() ? QString::number(orderId) : num);
    QList<OrderInfoLine>& l = info.lines;
    const auto line = [&l](const QString& label, const QString& value) { l.append(OrderInfoLine{label, value}); };
    // A default line has neither label nor value; OrderInfoDocument still gives it a paragraph,
    // which makes the vertical gap.
    const auto empty = [&l] { l.append(OrderInfoLine{}); };
    line(QStringLiteral("Клиент: "), q.str(QStringLiteral("ПолноеНаим")));
    line(QStringLiteral("Заказчик: "), q.str(QStringLiteral("ФИО")));
    line(QStringLiteral("Контактный телефон: "), q.str(QStringLiteral("Телефон")));
    empty();
    line(QStringLiteral("Начало: "), infoDayTime(q.dateTime(QStringLiteral("НачалоЗаказа"))));
    line(QStringLiteral("Окончание: "), infoDayTime(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
    line(QStringLiteral("Общее время: "), OrderInfoTime(q.integer(QStringLiteral("ОбщееВремя")), q.boolean(QStringLiteral("Экспедирование"))));
    line(QStringLiteral("Километраж: "), GeneralNumber(q.number(QStringLiteral("Пробег"))) + QStringLiteral(" км"));
    // The labels of these two quantities come from the system options, so their wording follows
    // the settings while the columns stay fixed.
    line(o.FirstTarif + QStringLiteral(": "), GeneralNumber(q.number(QStringLiteral("Тоннаж"))));
    line(o.SecondTarif + QStringLiteral(": "), GeneralNumber(q.number(QStringLiteral("Кубометры"))));
    empty();
    line(QStringLiteral("Маршрут: "), q.str(QStringLiteral("Загрузка")) + QStringLiteral(" — ") + q.str(QStringLiteral("Разгрузка")));
    empty();
    line(QStringLiteral("Исполнитель: "), q.str(QStringLiteral("Исполнитель")));
    line(QStringLiteral("Транспорт: "), q.str(QStringLiteral("Марка")) + u' ' + q.str(QStringLiteral("Номер")) + QStringLiteral(" (") +
                                            q.str(QStringLiteral("Тип")) + u')');
    // IDs below 2 print no trailer line. A trailer ID whose record no longer exists drops the line
    // too, without an error.
    const int trailer = q.integer(QStringLiteral("Прицеп_ID"));
    if (trailer >= 2) {
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), trailer).open();
        if (!t.eof())
            line(QStringLiteral("Прицеп: "), t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер")));
    }
    line(QStringLiteral("Водитель: "), q.str(QStringLiteral("Водитель")));
    // The passport and licence lines are left out altogether when empty, unlike the neighbouring
    // lines, which keep their label even without a value.
    const QString passport = PassportLine(q.str(QStringLiteral("Паспорт")));
    if (!passport.isEmpty())
        line(QStringLiteral("Паспортные данные: "), passport);
    const QString licence = q.str(QStringLiteral("DriverDoc"));
    if (!licence.isEmpty())
        line(QStringLiteral("Водительское удостоверение: "), licence);
    line(QStringLiteral("Контактный телефон: "), q.str(QStringLiteral("ВТел")));
    empty();
    empty();
    line(QStringLiteral("Стоимость услуг: "), GeneralNumber(q.money(QStringLiteral("СуммаКлиенту")).toDouble()) + u' ' + o.CurrencyValue.trimmed());
    empty();
    empty();
    empty();
    // Appended directly because the line helper has no argument for the right-alignment flag set
    // here.
    l.append(OrderInfoLine{QStringLiteral("Менеджер: "), q.str(QStringLiteral("Автор")), true});
    return info;
}

office::WordDocument OrderInfoDocument(const OrderInfo& info)
{
    using office::Font;
    office::WordDocument doc = office::WordDocument::create();
    Font title;
    title.name = QStringLiteral("Arial");
    title.size = 18;
    title.bold = true;
    title.color = office::Color{};
    // Each font is a copy of the one before with one change: the label keeps the title's face,
    // weight and colour at size 10, and the value is the label without bold. A new face or colour
    // set on the title therefore reaches all three.
    Font label = title;
    label.size = 10;
    Font value = label;
    value.bold = false;
    doc.appendParagraph({{info.title, title}}, {.align = office::HAlign::Center, .spaceAfterPt = 0});
    for (int i = 0; i < 2; ++i)
        doc.appendParagraph({{QString(), label}}, {.align = office::HAlign::Left, .spaceAfterPt = 0});
    for (const OrderInfoLine& l : info.lines) {
        QList<office::Run> runs;
        // The label run is skipped when empty, but the value run is added regardless, so a blank
        // line still yields a paragraph with one empty run.
        if (!l.label.isEmpty())
            runs.append({l.label, label});
        runs.append({l.value, value});
        doc.appendParagraph(runs, {.align = l.right ? office::HAlign::Right : office::HAlign::Left, .spaceAfterPt = 0});
    }
    return doc;
}

// Reading stays outside the try, so its DocumentError for a missing order reaches the caller
// unchanged. Building and showing the document are inside, and an OfficeError from either is
// rethrown as DocumentError with its message.
QString OrderInfoReport(AppContext& ctx, int orderId)
{
    const OrderInfo info = ReadOrderInfo(ctx, orderId);
    QString file;
    try {
        // The name passed here uses the ID while the heading inside prefers the order's number: ID
        // 15 with number 7 gives a document called "Сведения по заказу № 15" and headed "Заказ №
        // 7".
        file = ShowDocument(ctx, OrderInfoDocument(info), QStringLiteral("Сведения по заказу № ") + QString::number(orderId));
    } catch (const office::OfficeError& e) {
        throw DocumentError(QStringLiteral("Сведения по заказу"),
                            QStringLiteral("Документ <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    // Reached after the document has been shown, so a failed output leaves no log line.
    ctx.SaveToLog(QStringLiteral("Сведения по заказу № ") + QString::number(orderId));
    return file;
}

}  // namespace kv

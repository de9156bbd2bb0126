/*
 * Fills the Word blanks of two forwarding papers, the instruction and the receipt, from one order
 * and the records it refers to. ForwardingPlaceholders turns the order into pairs of placeholder
 * and value, BuildForwardingPaper puts them into the blank, and ForwardingPaperShown shows the
 * result and writes the log. The list may hold a placeholder twice, and its order then matters:
 * the order's own value is put before the client's, which serves as the fallback. A missing order,
 * an unusable blank and a failed output are reported as DocumentError.
 */
#include "documents/ForwardingPapers.h"

#include "documents/PDUnit.h"
#include "documents/RequestTexts.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/SystemOptions.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace kv {

using db::Query;

QString ForwardingPaperTitle(ForwardingPaper paper)
{
    return paper == ForwardingPaper::Instruction ? QStringLiteral("Поручение экспедитору (по форме)")
                                                 : QStringLiteral("Экспедиторская расписка (по форме)");
}

// Only a file name: BuildForwardingPaper has the locator look for it under Бланки.
QString ForwardingPaperBlank(ForwardingPaper paper)
{
    return paper == ForwardingPaper::Instruction ? QStringLiteral("Поручение.doc") : QStringLiteral("Расписка.doc");
}

// Rounds before testing for zero, so 0.4 gives an empty text and not "0". 12500.5 becomes 12501,
// written with the Russian digit grouping. The currency is joined without a blank, so any blank
// wanted must be part of the setting.
QString CargoValueText(double value, const QString& currency)
{
    const double whole = std::round(value);
    if (whole == 0)
        return {};
    return QLocale(QLocale::Russian, QLocale::Russia).toString(qlonglong(whole)) + currency;
}

// The flag full stands for the instruction; the receipt gets a shorter list, without the
// consignee, cargo, route, vehicle and driver. A placeholder added to the receipt's blank needs
// its put() outside the blocks under full.
QList<QPair<QString, QString>> ForwardingPlaceholders(AppContext& ctx, ForwardingPaper paper, int orderId)
{
    const bool full = paper == ForwardingPaper::Instruction;
    db::Database& db = ctx.db();
    // The order with whatever of its client, vehicle type, vehicle and
    // driver it has.
    Query q(db);
    // The pieces carry no blanks at their ends and rely on add() to keep them apart, as where
    // "from Заказы" meets "left join". The values are read by column name below, so the aliases
    // Тип and ВодительТел must stay as they are.
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.Создано, Заказы.Фирма_ID, Заказы.OrderNum,"));
    q.add(QStringLiteral("Клиенты.ПолноеНаим, Клиенты.Адрес, Оплата.CargoCost, Заказы.Загрузка, Заказы.Разгрузка, Заказы.Груз,"));
    q.add(QStringLiteral("Заказы.Мест, Заказы.Вес, Заказы.Объем, Заказы.Комплектация, Заказы.Условия, Заказы.Заметки,"));
    q.add(QStringLiteral("ТС.Наименование as Тип, Заказы.ТипЗагр, Заказы.ТипВыгр, Авто.Марка, Авто.Номер, Водители.Водитель,"));
    q.add(QStringLiteral("Водители.Телефон as ВодительТел, Водители.Паспорт from Заказы"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>%1</b> не найден: возможно, его удалили.").arg(orderId));

    ExtractData firm(ctx);
    firm.LoadData(q.integer(QStringLiteral("Фирма_ID")));
    const QString orderNum = q.str(QStringLiteral("OrderNum")).trimmed();
    const bool manual = ctx.options().system.ManualOrderNumber;
    const QString client = q.str(QStringLiteral("ПолноеНаим"));
    const QString clientAddress = q.str(QStringLiteral("Адрес"));

    QList<QPair<QString, QString>> v;
    const auto put = [&v](const char* name, const QString& value) { v.append({QString::fromUtf8(name), value}); };
    // The instruction is dated by the day the order was created, the receipt by the day the order
    // begins.
    put("$ДАТА$", RequestDate(q.dateTime(full ? QStringLiteral("Создано") : QStringLiteral("НачалоЗаказа"))));
    // The order's own number counts only when the setting is on and the number is not blank;
    // otherwise the ID is printed. With the setting on, " 15 " gives 15.
    put("$НОМЕР$", manual && !orderNum.isEmpty() ? orderNum : QString::number(orderId));
    // The consignor and consignee the order names; the client otherwise.
    const std::pair<const char*, const char*> positions[] = {
        {"$ГО$", "$ГО$"}, {"$ГО_РЕКВИЗИТЫ$", "$ГО_АДРЕС$"}, {"$ГП$", "$ГП$"}, {"$ГП_РЕКВИЗИТЫ$", "$ГП_АДРЕС$"}};
    // The first of each pair is the name asked of the order, the second the placeholder it fills.
    // The receipt takes the first two pairs only, so the consignor's must stay at the front of the
    // array.
    for (int i = 0; i < (full ? 4 : 2); ++i) {
        const QString text = OrderInfoPosition(db, orderId, QString::fromUtf8(positions[i].first)).trimmed();
        // An empty text is not put at all: it would stand before the client's value and take its
        // place.
        if (!text.isEmpty())
            put(positions[i].second, text);
    }
    // These must follow the loop. When the order names a consignor, $ГО$ is now in the list twice,
    // with the order's value first.
    put("$ГО$", client);
    put("$ГО_АДРЕС$", clientAddress);
    if (full) {
        put("$ГП$", client);
        put("$ГП_АДРЕС$", clientAddress);
    }
    put("$КЛИЕНТ$", client);
    put("$КЛИЕНТ_АДРЕС$", clientAddress);
    put("$ЭКСПЕДИТОР$", firm.FirmFullName);
    put("$ЭКСПЕДИТОР_АДРЕС$", firm.Address);
    put("$ПОДПИСАНТ$", firm.DirMark);
    if (full) {
        put("$ГРУЗ$", q.str(QStringLiteral("Груз")));
        put("$ПОГРУЗКА$", q.str(QStringLiteral("Загрузка")));
        put("$РАЗГРУЗКА$", q.str(QStringLiteral("Разгрузка")));
        put("$ДАТА_ПОГРУЗКИ$", RequestDate(q.dateTime(QStringLiteral("НачалоЗаказа"))));
        put("$ДАТА_РАЗГРУЗКИ$", RequestDate(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        put("$ТИП$", q.str(QStringLiteral("Тип")));
    }
    const QString places = q.str(QStringLiteral("Мест"));
    // The comma appears only when there is a number of places: "5" and "коробки" give "5,
    // коробки", an empty number gives "коробки" alone.
    put("$МЕСТ$", places + (places.isEmpty() ? QString() : QStringLiteral(", ")) + q.str(QStringLiteral("Комплектация")));
    put("$ВЕС$", q.str(QStringLiteral("Вес")));
    put("$ОБМ$", q.str(QStringLiteral("Объем")));
    put("$РАЗМЕР$", QString());
    put("$УСЛОВИЯ$", q.str(QStringLiteral("Условия")));
    put("$ЗАМЕТКИ$", q.str(QStringLiteral("Заметки")));
    if (full) {
        const QString loading = q.str(QStringLiteral("ТипЗагр"));
        const QString unloading = q.str(QStringLiteral("ТипВыгр"));
        // A dash shows on the paper that no loading type was chosen, where an empty text would
        // leave a gap.
        put("$ТИП_ЗАГРУЗКИ$", loading.isEmpty() ? QStringLiteral("—") : loading);
        put("$ТИП_ВЫГРУЗКИ$", unloading.isEmpty() ? QStringLiteral("—") : unloading);
    }
    put("$СУММА$", CargoValueText(q.money(QStringLiteral("CargoCost")).toDouble(), ctx.options().system.CurrencyValue));
    if (full) {
        // The trim drops the blank left over when the make or the plate number is missing. The
        // outer QString() makes the joined parts a string that trimmed() can be called on, also
        // where Qt builds concatenations lazily.
        put("$НОМЕР_ТС$", QString(q.str(QStringLiteral("Марка")) + u' ' + q.str(QStringLiteral("Номер"))).trimmed());
        put("$ВОДИТЕЛЬ$", q.str(QStringLiteral("Водитель")));
        QString phone = q.str(QStringLiteral("ВодительТел"));
        // A phone field may hold several lines. Carriage returns go first, so that "111\r\n222"
        // becomes "111, 222" with no stray character before the comma.
        phone.remove(u'\r');
        put("$ВОДИТЕЛЬ_ТЕЛ$", phone.replace(u'\n', QStringLiteral(", ")));
        put("$ПАСПОРТ$", PassportLine(q.str(QStringLiteral("Паспорт"))));
    }
    return v;
}

// The values are collected before the blank is opened, so a deleted order is reported as such even
// when the blank is unusable too.
office::WordDocument BuildForwardingPaper(AppContext& ctx, ForwardingPaper paper, int orderId)
{
    const QList<QPair<QString, QString>> values = ForwardingPlaceholders(ctx, paper, orderId);
    std::optional<office::WordDocument> doc;
    try {
        const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
        doc.emplace(office::WordDocument::open(blanks.find(QStringList{ForwardingPaperBlank(paper)})));
    } catch (const office::OfficeError& e) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Не открылся бланк <b>%1</b>:<br>%2")
                                                          .arg(ForwardingPaperBlank(paper), e.message()));
    }
    // The number and the date in the page headers and footers too, by the
    // setting, as in the requests.
    office::FillBlank(*doc, values, RequestHeaderNames(ctx));
    // Moved out because the optional is a local that ends here; returning *doc plainly would ask
    // for a copy of the document.
    return std::move(*doc);
}

QString ForwardingPaperShown(AppContext& ctx, ForwardingPaper paper, int orderId)
{
    // Outside the try block, as its errors already name their cause.
    const office::WordDocument doc = BuildForwardingPaper(ctx, paper, orderId);
    const QString title = ForwardingPaperTitle(paper);
    QString file;
    try {
        // The caption carries the order's ID even when the paper itself prints a manual number.
        file = ShowDocument(ctx, doc, title + QStringLiteral(" № ") + QString::number(orderId));
    } catch (const office::OfficeError& e) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Документ <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    // Logged only after the document was shown. The receipt's wording here differs from
    // ForwardingPaperTitle, so the texts are spelled out and not built from the title.
    ctx.SaveToLog(paper == ForwardingPaper::Instruction ? QStringLiteral("Поручение экспедитору (по форме) № ") + QString::number(orderId)
                                                        : QStringLiteral("Экспедиторская расписка (форма) № ") + QString::number(orderId));
    return file;
}

}  // namespace kv

// The placeholders of the performer's order request: the order's data, the
// parties, the money, tariff and time texts, the requisites blocks, the
// route's address texts and dates, the drivers' slots and the information
// codes.
#include "documents/PDUnit.h"
#include "documents/PerformerRequest.h"
#include "documents/RequestTexts.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

namespace kv {

using db::Query;

namespace {

// The order's row: every table the request shows, an absent row of any
// but the order leaving only its own values empty.
void prOpenOrderRow(Query& q, int orderId)
{
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.StartTimeTo, Заказы.EndTimeTo,"));
    q.add(QStringLiteral("Исполнители.ID as W_ID, Оплата.WrkNal, ИспКонтакты.ФИО as Агент, ИспКонтакты.Телефон as АгентТел,"));
    q.add(QStringLiteral("ИспКонтакты.ContactMail, ИспКонтакты.Skype, ИспКонтакты.ICQ, Оплата.ОплатаИсполнителю, Клиенты.Conditions,"));
    q.add(QStringLiteral("Оплата.Валюта_ID, Оплата.ВалютаИсп, Оплата.СуммаИсполнителю, Оплата.СуммаДиспетчеру, Оплата.BonusSum,"));
    q.add(QStringLiteral("Оплата.Пробег as КМ, Исполнители.Примечание, Заказы.Загрузка, Заказы.Разгрузка, Клиенты.ПолноеНаим,"));
    q.add(QStringLiteral("Исполнители.ИспEMAIL, Заказы.Груз, Заказы.Мест, Заказы.Вес, Заказы.Объем, Заказы.Комплектация, Заказы.Условия,"));
    q.add(QStringLiteral("Заказы.ТипЗагр, Заказы.ТипВыгр, Водители.DriverDoc, Оплата.ИспСрок, Оплата.ИспСрокДата,"));
    q.add(QStringLiteral("Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, Клиенты.Контакты, ТС.Наименование,"));
    q.add(QStringLiteral("Водители.Водитель, Водители.Телефон as ВодительТел, Водители.ИНН, Водители.ДР, Водители.Паспорт,"));
    q.add(QStringLiteral("Водители.Прописка, Авто.Длина, Авто.Ширина, Авто.Высота, Авто.ГП, Авто.MadeYear, Авто.DiagCard, Авто.DiagDate,"));
    q.add(QStringLiteral("Авто.Tach, Авто.Navi, Водители.DriveCat, Водители.DriveCatInfo, Авто.Марка, Авто.Номер, Авто.Ownership, Авто.STS,"));
    q.add(QStringLiteral("Заказы.Прицеп_ID, Исполнители.ИспПолнНаим, Исполнители.Код as ИспКод, Исполнители.ИспАдрес,"));
    q.add(QStringLiteral("Исполнители.ИспФактАдрес, Исполнители.ИспПочтАдрес, Исполнители.ИспИННКПП, Исполнители.ИспОГРН,"));
    q.add(QStringLiteral("Исполнители.ИспОКАТО, Исполнители.ИспОКПО, Исполнители.ИспТел, Исполнители.ИспФакс, Исполнители.ИспРС,"));
    q.add(QStringLiteral("Исполнители.ИспБанк, Исполнители.ИспКС, Исполнители.ИспБИК, Исполнители.ИспВЛице, Исполнители.ИспНаОсновании,"));
    q.add(QStringLiteral("Исполнители.ИспПодпись, Исполнители.PayCond, Исполнители.DayForPay, Пользователи.ФИО as Автор,"));
    q.add(QStringLiteral("Пользователи.UserContact, Пользователи.UserMail, Заказы.CoManager_ID, Заказы.Заметки, Оплата.ИспУсл,"));
    q.add(QStringLiteral("Оплата.CargoCost, Оплата.Insurance, Оплата.Insurer"));
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
}

}  // namespace

QList<QPair<QString, QString>> PerformerRequestPlaceholders(AppContext& ctx, const PerformerRequestHead& h, int number,
                                                            bool numberControl, RouteSides* routeOut)
{
    db::Database& db = ctx.db();
    const SystemOptions& o = ctx.options().system;
    const ReferenceCaches& caches = ctx.caches();
    QList<QPair<QString, QString>> v;
    auto put = [&v](const char* key, const QString& value) { v << QPair<QString, QString>{QString::fromUtf8(key), value}; };

    // The number and the moment.
    if (numberControl)
        put("$НОМЕР$", number > 0 ? QStringLiteral("№ ") + QString::number(number) : QString());
    else
        put("$НОМЕР$", QStringLiteral("№ ") + (h.orderNum.isEmpty() ? QString::number(h.orderId) : h.orderNum));
    const QDateTime now = ctx.clock().now();
    put("$СЕГОДНЯ$", now.toString(QStringLiteral("dd.MM.yyyy")));
    put("$СЕЙЧАС$", now.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));

    // The contract and the heading.
    ExtractData& firm = ctx.extractData();
    firm.LoadData(h.firmId);
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры where Исп_ID=:W and Фирма_ID=:F and Тип=:T order by ID"));
    c.bind(QStringLiteral("W"), h.performerId).bind(QStringLiteral("F"), h.firmId).bind(QStringLiteral("T"), h.contractKind).open();
    put("$СОЗДАН$", RequestDate(h.created));
    if (!c.isEmpty()) {
        const QString n = c.str(QStringLiteral("Literal")).isEmpty() ? c.str(QStringLiteral("Договор")) : c.str(QStringLiteral("Literal"));
        const QString date = RequestDate(c.dateTime(QStringLiteral("ДатаДоговора")));
        put("$ДОГОВОР$", QStringLiteral("№ ") + n + QStringLiteral(" от ") + date);
        put("$ДАТА$", RequestDate(h.created) + QStringLiteral("\nпо договору № ") + n + QStringLiteral(" от ") + date);
        put("$ЗАГОЛОВОК$", QStringLiteral("ЗАЯВКА"));
    } else {
        put("$ДАТА$", RequestDate(h.created));
        put("$ДОГОВОР$", QString());
        put("$ЗАГОЛОВОК$", QStringLiteral("ДОГОВОР-ЗАЯВКА"));
    }

    Query q(db);
    prOpenOrderRow(q, h.orderId);
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    const auto col = [&q](const char* name) { return q.str(QString::fromUtf8(name)); };
    const auto moment = [&q](const char* name) {
        const QString c = QString::fromUtf8(name);
        return q.isNull(c) ? QDateTime() : q.dateTime(c);
    };
    const QDateTime start = moment("НачалоЗаказа");
    const QDateTime end = moment("ОкончаниеЗаказа");
    const Money foreign = q.money(QStringLiteral("ВалютаИсп"));
    const Money sum = foreign != Money() ? foreign : q.money(QStringLiteral("СуммаИсполнителю"));
    QString condition = col("ИспУсл");
    if (condition == u"-")
        condition.clear();
    else if (condition.isEmpty())
        condition = col("PayCond");
    put("$УСЛ_ОПЛ$", condition);

    // The parties.
    put("$ФИРМА$", firm.FirmFullName);
    put("$ФИРМА_АДРЕС$", firm.Address);
    put("$ФИРМА_ПОЧТ_АДРЕС$", firm.PostAddress);
    put("$ФИРМА_ТЕЛ$", GetShowPhone(firm.Phone));
    put("$ФИРМА_ВЛИЦЕ$", u' ' + firm.ClientDirector);
    put("$ФИРМА_ОСНОВ$", u' ' + firm.ClientBasis);
    put("$ФИРМА_ПОДПИСЬ$", firm.DirMark.isEmpty() ? kRequestSignLine : firm.DirMark);
    put("$КЛИЕНТ$", col("ПолноеНаим"));
    put("$КЛТ_ОСОБ$", u' ' + col("Conditions"));
    put("$ИСПОЛНИТЕЛЬ$", col("ИспПолнНаим"));
    put("$ИСП_АДРЕС$", col("ИспАдрес"));
    put("$ИСП_ПОЧТ_АДРЕС$", col("ИспПочтАдрес"));
    put("$ИСП_ВЛИЦЕ$", u' ' + col("ИспВЛице"));
    put("$ИСП_ОСНОВ$", u' ' + col("ИспНаОсновании"));
    put("$ИСП_КОНТАКТ$", col("Агент"));
    put("$ИСП_КОНТАКТ_ТЕЛ$", col("АгентТел"));
    put("$ИСП_КОНТАКТ_СВЯЗЬ$", ContactLinks(col("ContactMail"), col("Skype"), col("ICQ")));
    put("$EMAIL$", u' ' + col("ИспEMAIL"));
    const QString sign = col("ИспПодпись").isEmpty() ? kRequestSignLine : col("ИспПодпись");
    put("$ИСП_ПОДПИСЬ$", sign);
    put("$ТК_ПОДПИСЬ$", sign);
    put("$ИСП_РС$", col("ИспРС"));
    put("$ИСП_БАНК$", col("ИспБанк"));
    put("$ИСП_КС$", col("ИспКС"));
    put("$ИСП_БИК$", col("ИспБИК"));

    // The route's address texts and dates.
    if (routeOut)
        *routeOut = PerformerRequestRoute(ctx, h.orderId);
    const QString load = NumberedAddresses(col("Загрузка"));
    const QString unload = NumberedAddresses(col("Разгрузка"));
    put("$ПОГРУЗКА$", load);
    put("$РАЗГРУЗКА$", unload);
    const QString from = AddressSettlements(load), to = AddressSettlements(unload);
    put("$ОТКУДА$", from);
    put("$КУДА$", to);
    put("$_ОТКУДА_$", ShortSettlements(from));
    put("$_КУДА_$", ShortSettlements(to));
    const auto period = [&](const QDateTime& at, const char* till) {
        if (!at.isValid())
            return QString();
        const QDateTime t = moment(till);
        return GetTruePeriodTime(at.toString(QStringLiteral("HH:mm")), t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString());
    };
    put("$ДАТА_ПОГРУЗКИ$", RequestDate(start));
    put("$ВРЕМЯ_ПОГРУЗКИ$", period(start, "StartTimeTo"));
    put("$ДАТА_РАЗГРУЗКИ$", RequestDate(end));
    put("$ВРЕМЯ_РАЗГРУЗКИ$", period(end, "EndTimeTo"));

    // Contacts, managers, notes.
    put("$ЗАКАЗЧИК$", col("Заказчик"));
    put("$ЗАКАЗЧИК_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    put("$МЕНЕДЖЕР$", col("Автор"));
    put("$КОНТАКТЫ$", col("UserContact"));
    put("$МЕНЕДЖЕР_EMAIL$", col("UserMail"));
    const int coManager = q.integer(QStringLiteral("CoManager_ID"));
    Query cm(db, QStringLiteral("select ФИО, UserMail, UserContact from Пользователи where ID=:ID"));
    cm.bind(QStringLiteral("ID"), coManager).open();
    const bool hasCo = coManager > 0 && !cm.isEmpty();
    put("$СО-МЕНЕДЖЕР$", hasCo ? cm.str(QStringLiteral("ФИО")) : kRequestDash);
    put("$СО-МЕНЕДЖЕР_EMAIL$", hasCo ? cm.str(QStringLiteral("UserMail")) : kRequestDash);
    put("$СО-МЕНЕДЖЕР_КОНТАКТЫ$", hasCo ? cm.str(QStringLiteral("UserContact")) : kRequestDash);
    put("$ЗАМЕТКИ$", col("Примечание"));
    put("$ЗАМЕТКИ_КЛТ$", col("Контакты"));
    put("$КОММЕНТАРИЙ$", col("Заметки"));

    // Money.
    const int payKind = q.integer(QStringLiteral("WrkNal"));
    const RequestMoney money = RequestMoneyTexts(ctx, sum, payKind, start);
    const QString currency = caches.Currency;
    put("$ИСП_НДС$", money.withVat ? QStringLiteral("НДС %1%").arg(money.rate) : QStringLiteral("Без НДС"));
    put("$ИСП_СУММА_НДС$", money.withVat ? PlainAmount(money.vat) + currency : kRequestDash);
    put("$ИСП_СУММА_БЕЗНДС$", money.withVat ? PlainAmount(money.net) + currency : kRequestDash);
    QString vatNote = money.vatNote;
    QString language = QStringLiteral("Ruble.lng");
    const int currencyId = q.integer(QStringLiteral("Валюта_ID"));
    if (currencyId > 1 && foreign != Money()) {
        vatNote = QStringLiteral(", ") + caches.PAY_TYPE.value(payKind);
        Query l(db, QStringLiteral("select Язык from Валюты where ID=:ID"));
        l.bind(QStringLiteral("ID"), currencyId).open();
        if (!l.isEmpty() && !l.str(QStringLiteral("Язык")).isEmpty())
            language = l.str(QStringLiteral("Язык"));
    }
    const QString words = AmountInWordsOrFail(ctx, sum, language);
    put("$СУММА$", PlainAmount(sum) + QStringLiteral(" (") + words + u')' + vatNote);
    put("$ИТОГО$", PlainAmount(sum));
    put("$ПРОПИСЬЮ$", words);
    QString deadline;
    if (o.ShowPaymentLimit && (!q.boolean(QStringLiteral("ОплатаИсполнителю")) || o.ShowPaymentLimitWhenPaid) &&
        q.boolean(QStringLiteral("ИспСрок")))
        deadline = QStringLiteral(", срок оплаты — до ") + RequestDate(moment("ИспСрокДата"));
    if (!condition.isEmpty())
        deadline = QStringLiteral(", ") + condition + deadline;
    put("$РАСЧЕТ$", money.payName + deadline);
    const int days = q.integer(QStringLiteral("DayForPay"));
    put("$СРОК_ДН$", days > 0 ? QString::number(days) : QString());
    put("$ДИСПЕТЧЕРУ$", PlainAmount(q.money(QStringLiteral("СуммаДиспетчеру"))) + currency);
    put("$БОНУС$", PlainAmount(q.money(QStringLiteral("BonusSum"))) + currency);
    // Without the insurance service the two are empty rather than left as
    // they stand.
    if (o.InsuranceService) {
        const Money cargo = q.money(QStringLiteral("CargoCost")), insurance = q.money(QStringLiteral("Insurance"));
        put("$ГрузСтоимость$", PlainAmount(cargo) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, cargo, language) + u')');
        put("$Страховка$", q.integer(QStringLiteral("Insurer")) == 2
                               ? PlainAmount(insurance) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, insurance, language) + u')'
                               : QString());
    } else {
        put("$ГрузСтоимость$", QString());
        put("$Страховка$", QString());
    }

    // Cargo, vehicle type, vehicle documents.
    const QList<QPair<const char*, const char*>> cargo = {
        {"$ГРУЗ$", "Груз"}, {"$МЕСТ$", "Мест"}, {"$ВЕС$", "Вес"}, {"$КУБ$", "Объем"}, {"$КОМПЛЕКТ$", "Комплектация"},
        {"$УСЛОВИЯ$", "Условия"}, {"$ТИП_ЗАГРУЗКИ$", "ТипЗагр"}, {"$ТИП_ВЫГРУЗКИ$", "ТипВыгр"}};
    for (const auto& [key, column] : cargo)
        put(key, col(column).isEmpty() ? kRequestDash : col(column));
    put("$ТИП$", col("Наименование"));
    put("$ВУ$", col("DriverDoc"));
    put("$ВУ_КАТ$", col("DriveCat") + u' ' + col("DriveCatInfo"));
    put("$ПРОПИСКА$", col("Прописка"));
    put("$КМ$", GeneralNumber(q.number(QStringLiteral("КМ"))) + QStringLiteral(" км"));
    put("$ВЫПУСК$", col("MadeYear"));
    put("$ДК$", col("DiagCard") + QStringLiteral(" до ") + col("DiagDate"));
    put("$ТАХ$", q.boolean(QStringLiteral("Tach")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    put("$НАВ$", q.boolean(QStringLiteral("Navi")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));

    // Tariff and time.
    {
        Query t(db, QStringLiteral("select Тарифы.Тариф from Заказы, Тарифы where Заказы.ID=:ID and Тарифы.ID=Заказы.Тариф_ID"));
        t.bind(QStringLiteral("ID"), h.orderId).open();
        put("$ТАРИФ$", t.isEmpty() ? QString() : t.str(QStringLiteral("Тариф")));
        Query r(db);
        r.add(QStringLiteral("select Заказы.Межгород, Заказы.Тариф_ID, Заказы.ТипТС_ID, Заказы.Исполнитель_ID, ТС.СтавкаИсполнителя,"));
        r.add(QStringLiteral("ТС.ПробегИсполнителя, ТС.ТоннаИсполнителя, ТС.КубИсполнителя, ТС.Минимал, ТС.ВремяПодачи,"));
        r.add(QStringLiteral("Заказы.ОбщееВремя, Заказы.Экспедирование from Заказы left join ТС on ТС.ID=Заказы.ТипТС_ID where Заказы.ID=:ID"));
        r.bind(QStringLiteral("ID"), h.orderId).open();
        QString tariff;
        if (r.boolean(QStringLiteral("Межгород"))) {
            tariff = QStringLiteral("Ставка");
        } else {
            const auto items = [&](Query& s, const char* a, const char* b, const char* c4, const char* d) {
                const double rates[4] = {s.number(QString::fromUtf8(a)), s.number(QString::fromUtf8(b)), s.number(QString::fromUtf8(c4)),
                                         s.number(QString::fromUtf8(d))};
                return TariffItems(rates, caches.CurFirstTarif, caches.CurSecondTarif, currency);
            };
            const int tariffId = r.integer(QStringLiteral("Тариф_ID"));
            if (tariffId > 0) {
                Query s(db, QStringLiteral("select СтавкаИсполнителя, ПробегИсполнителя, ТоннаИсполнителя, КубИсполнителя from Тарифы where ID=:ID"));
                s.bind(QStringLiteral("ID"), tariffId).open();
                if (!s.isEmpty())
                    tariff = items(s, "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя");
            } else {
                tariff = items(r, "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя");
            }
            Query p(db, QStringLiteral("select Аренда, Пробег, Тонна, Куб from ИспПрайс where Исполнитель_ID=:W and ТипТС_ID=:T"));
            p.bind(QStringLiteral("W"), r.integer(QStringLiteral("Исполнитель_ID"))).bind(QStringLiteral("T"), r.integer(QStringLiteral("ТипТС_ID"))).open();
            if (!p.isEmpty())
                tariff = items(p, "Аренда", "Пробег", "Тонна", "Куб");
            Query d(db, QStringLiteral("select ЧасТариф, КмТариф, ТнТариф, КубТариф from Водители where Водитель=:N and Активно=:A order by ID"));
            d.bind(QStringLiteral("N"), col("Водитель")).bind(QStringLiteral("A"), db.dialect().GetBool(true)).open();
            if (!d.isEmpty() && !col("Водитель").isEmpty()) {
                const QString own = items(d, "ЧасТариф", "КмТариф", "ТнТариф", "КубТариф");
                if (!own.isEmpty())
                    tariff = own;
            }
        }
        put("$ИСП_ТАРИФ$", tariff);
        put("$ВРЕМЯ$", TimeTerms(r.integer(QStringLiteral("Минимал")), r.integer(QStringLiteral("ВремяПодачи")),
                                 r.integer(QStringLiteral("ОбщееВремя")), r.boolean(QStringLiteral("Экспедирование"))));
    }

    // Driver, trailer, vehicle.
    put("$ВОДИТЕЛЬ$", col("Водитель") + QStringLiteral(", ") + LineBreaksAsCommas(col("ВодительТел")));
    put("$ВОДИТЕЛЬ_ФИО$", col("Водитель"));
    put("$ВОДИТЕЛЬ_ТЕЛ$", LineBreaksAsCommas(col("ВодительТел")));
    put("$ВОДИТЕЛЬ_ИНН$", col("ИНН"));
    put("$ВОДИТЕЛЬ_ДР$", q.isNull(QStringLiteral("ДР")) ? QString() : RequestDate(q.dateTime(QStringLiteral("ДР"))));
    put("$ПАСПОРТ$", PassportLine(col("Паспорт")));
    QString trailer;
    if (q.integer(QStringLiteral("Прицеп_ID")) >= 2) {
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Прицеп_ID"))).open();
        if (!t.isEmpty())
            trailer = t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    put("$ПРИЦЕП$", trailer);
    const QString vehicle = col("Марка") + u' ' + col("Номер");
    put("$НОМЕР_ТС$", vehicle + (trailer.isEmpty() ? QString() : QStringLiteral(", п/п ") + trailer));
    put("$ТРАНСПОРТ$", vehicle);
    put("$АВТО_МАРКА$", col("Марка"));
    put("$АВТО_НОМЕР$", col("Номер"));
    put("$ТОННАЖ$", col("ГП") + QStringLiteral(" т"));
    const auto [ownCode, ownText] = OwnershipTexts(q.integer(QStringLiteral("Ownership")), start);
    put("$ТИП_ВЛ$", ownCode);
    put("$ТИП_ВЛАДЕНИЯ$", ownText);
    put("$СТС$", col("STS"));
    put("$ГАБАРИТЫ$", DimensionsText(col("Длина"), col("Ширина"), col("Высота")));

    // The drivers' slots of an order with subcontracted vehicles: the
    // order's own first, then its stages in the order they were added;
    // every slot up to the fifth that has none emptied.
    if (h.multimodal) {
        struct Slot {
            QString driver, phone, inn, born, licence, make, plate, route, passport;
        };
        QList<Slot> slots;
        slots << Slot{col("Водитель"), GetShowPhone(col("ВодительТел")), col("ИНН"),
                      q.isNull(QStringLiteral("ДР")) ? QString() : RequestDate(q.dateTime(QStringLiteral("ДР"))), col("DriverDoc"), col("Марка"),
                      col("Номер"), col("Загрузка"), PassportLine(col("Паспорт"))};
        Query s(db);
        s.add(QStringLiteral("select Водители.Водитель, Водители.Телефон, Водители.ИНН, Водители.ДР, Водители.Паспорт, Водители.DriverDoc,"));
        s.add(QStringLiteral("Авто.Марка, Авто.Номер, Привлечены.Маршрут from Привлечены"));
        s.add(QStringLiteral("left join Водители on Водители.ID=Привлечены.Водитель_ID left join Авто on Авто.ID=Привлечены.Авто_ID"));
        s.add(QStringLiteral("where Привлечены.Заказ_ID=:ID order by Привлечены.ID"));
        for (s.bind(QStringLiteral("ID"), h.orderId).open(); !s.eof(); s.next())
            slots << Slot{s.str(QStringLiteral("Водитель")), GetShowPhone(s.str(QStringLiteral("Телефон"))), s.str(QStringLiteral("ИНН")),
                          s.isNull(QStringLiteral("ДР")) ? QString() : RequestDate(s.dateTime(QStringLiteral("ДР"))), s.str(QStringLiteral("DriverDoc")),
                          s.str(QStringLiteral("Марка")), s.str(QStringLiteral("Номер")), s.str(QStringLiteral("Маршрут")),
                          PassportLine(s.str(QStringLiteral("Паспорт")))};
        while (slots.size() < 5)
            slots << Slot{};
        for (int i = 0; i < slots.size(); ++i) {
            const Slot& sl = slots[i];
            const QString n = QString::number(i + 1) + u'$';
            v << QPair<QString, QString>{QStringLiteral("$ВОДИТЕЛЬ_") + n, sl.driver} << QPair<QString, QString>{QStringLiteral("$ТЕЛ_") + n, sl.phone}
              << QPair<QString, QString>{QStringLiteral("$ВОДИТЕЛЬ_ИНН_") + n, sl.inn}
              << QPair<QString, QString>{QStringLiteral("$ВОДИТЕЛЬ_ДР_") + n, sl.born} << QPair<QString, QString>{QStringLiteral("$ВУ_") + n, sl.licence}
              << QPair<QString, QString>{QStringLiteral("$МАРКА_") + n, sl.make} << QPair<QString, QString>{QStringLiteral("$НОМЕР_") + n, sl.plate}
              << QPair<QString, QString>{QStringLiteral("$МАРШРУТ_") + n, sl.route}
              << QPair<QString, QString>{QStringLiteral("$ПАСПОРТ_") + n, sl.passport};
        }
    }

    // The requisites blocks.
    put("$ФИРМА_РЕКВИЗИТЫ$", LoadedFirmRequisites(ctx));
    put("$ФИРМА_ИНН$", firm.INN);
    put("$ФИРМА_КПП$", firm.KPP);
    put("$ФИРМА_ОГРН$", firm.OGRN);
    put("$ФИРМА_БАНК$", firm.BankName);
    put("$ФИРМА_БИК$", firm.BIK);
    put("$ФИРМА_КС$", firm.CorAccount);
    put("$ФИРМА_РС$", firm.BankAccount);
    {
        const auto [inn, kpp] = SplitInnKpp(col("ИспИННКПП"));
        PartyRequisites p{.name = col("ИспПолнНаим"),
                          .innLine = GetCodeType(q.integer(QStringLiteral("ИспКод"))) + u' ' + inn +
                                     (col("ИспИННКПП").contains(u'/') ? QStringLiteral(" КПП ") + kpp : QString()),
                          .ogrn = col("ИспОГРН"), .okato = col("ИспОКАТО"), .okpo = col("ИспОКПО"), .legal = col("ИспАдрес"),
                          .actual = col("ИспФактАдрес"), .postal = col("ИспПочтАдрес"), .phone = col("ИспТел"), .fax = col("ИспФакс"),
                          .mail = col("ИспEMAIL"), .account = col("ИспРС"), .bank = col("ИспБанк"), .cor = col("ИспКС"),
                          .bik = col("ИспБИК"), .bankLinesByFirstBox = true};
        Query b(db, QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where Worker_ID=:W and MainBank=:T and Active=:T order by ID"));
        b.bind(QStringLiteral("W"), q.integer(QStringLiteral("W_ID"))).bind(QStringLiteral("T"), db.dialect().GetBool(true)).open();
        if (!b.isEmpty() && q.integer(QStringLiteral("W_ID")) > 0) {
            p.account = b.str(QStringLiteral("BankAccount"));
            p.bank = b.str(QStringLiteral("BankName"));
            p.cor = b.str(QStringLiteral("CorAccount"));
            p.bik = b.str(QStringLiteral("BIK"));
        }
        put("$ТК_РЕКВИЗИТЫ$", PartyRequisitesBlock(ctx, p));
        put("$ИСП_ИНН$", inn);
        put("$ИСП_КПП$", kpp);
        put("$ИСП_ОГРН$", col("ИспОГРН"));
    }

    // The information codes, the newest value first; the contact for the
    // codes of the points; no code without a value stays.
    Query info(db, QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>'' order by Инфо.ID desc"));
    for (info.bind(QStringLiteral("ID"), h.orderId).open(); !info.eof(); info.next())
        v << QPair<QString, QString>{info.str(QStringLiteral("ИнфоКод")), info.str(QStringLiteral("ПозИнфо"))};
    put("$ПОГРУЗКА_ЛИЦО$", col("Заказчик"));
    put("$РАЗГРУЗКА_ЛИЦО$", col("Заказчик"));
    put("$ПОГРУЗКА_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    put("$РАЗГРУЗКА_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    for (codes.open(); !codes.eof(); codes.next())
        if (!codes.str(QStringLiteral("ИнфоКод")).isEmpty())
            v << QPair<QString, QString>{codes.str(QStringLiteral("ИнфоКод")), QString()};
    return v;
}

}  // namespace kv

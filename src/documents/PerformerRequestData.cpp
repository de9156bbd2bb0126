// The placeholders of the performer's order request: the order's data, the
// parties, the money, tariff and time texts, the requisites blocks, the
// route's address texts and dates, the drivers' slots and the information
// codes.
#include "documents/PDUnit.h"
#include "documents/PerformerRequest.h"
#include "documents/RequestOrderTexts.h"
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
    // The helpers called by PerformerRequestPlaceholders receive this query whole and pick columns
    // by name, so a column that looks unused here may still be needed there. The aliases keep
    // apart columns of the same name: ФИО comes from the performer's contact, the customer's
    // contact and the user, Телефон from three tables as well.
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
    // Everything hangs on Заказы by left joins. An inner join to any of these tables would make an
    // order without, say, a vehicle look deleted to the caller.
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

// Appends pairs to one list, section by section, and the sequence matters: when a name occurs
// twice the earlier value is the one used, so moving a section can change the printed text.
QList<QPair<QString, QString>> PerformerRequestPlaceholders(AppContext& ctx, const PerformerRequestHead& h, int number,
                                                            bool numberControl, RouteSides* routeOut)
{
    db::Database& db = ctx.db();
    const ReferenceCaches& caches = ctx.caches();
    RequestValues v;
    // A pair is added even for an empty value, so that the placeholder is replaced by nothing and
    // does not stay in the request.
    auto put = [&v](const char* key, const QString& value) { v << QPair<QString, QString>{QString::fromUtf8(key), value}; };

    // The number and the moment.
    PutRequestNumber(ctx, v, number, numberControl, h.orderNum, h.orderId);

    // The contract and the heading.
    ExtractData& firm = ctx.extractData();
    // The firm's data is loaded into an object obtained from the context and is read again near
    // the end for the requisites block. Nothing in between may load another firm into it, or the
    // request would mix two firms.
    firm.LoadData(h.firmId);
    // A contract has to match the performer, the firm and the kind together; the lowest ID comes
    // first when several do. Having none is allowed and is passed on to PutRequestContract as a
    // flag.
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры where Исп_ID=:W and Фирма_ID=:F and Тип=:T order by ID"));
    c.bind(QStringLiteral("W"), h.performerId).bind(QStringLiteral("F"), h.firmId).bind(QStringLiteral("T"), h.contractKind).open();
    put("$СОЗДАН$", RequestDate(h.created));
    PutRequestContract(v, h.created, c, !c.isEmpty());

    Query q(db);
    prOpenOrderRow(q, h.orderId);
    // The head was read earlier by the caller, so the order may have been deleted since.
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    const auto col = [&q](const char* name) { return q.str(QString::fromUtf8(name)); };
    const QDateTime start = RequestMoment(q, "НачалоЗаказа");
    const Money foreign = q.money(QStringLiteral("ВалютаИсп"));
    // A sum in ВалютаИсп takes precedence whenever it is not zero: 500 there and 45000 in
    // СуммаИсполнителю give 500, while 0 there gives 45000. All the money texts below start from
    // this one sum.
    const Money sum = foreign != Money() ? foreign : q.money(QStringLiteral("СуммаИсполнителю"));
    // Made from the order's own condition and the performer's general one. It is kept because the
    // sum texts below need it again.
    const QString condition = RequestPayCondition(col("ИспУсл"), col("PayCond"));
    put("$УСЛ_ОПЛ$", condition);

    // The parties.
    PutRequestFirm(v, firm);
    put("$КЛИЕНТ$", col("ПолноеНаим"));
    // The leading space is part of the value here and in the similar lines below, and it is put
    // even when the column is empty.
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
    // Without a stored signatory the signature line is used instead; both placeholders get the
    // same text, so blanks may use either name.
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
    // The address texts come from the order's row already open in q, so they are put whether or
    // not the caller asked for the route itself.
    PutRequestRoute(v, q);

    // Contacts, managers, notes.
    put("$ЗАКАЗЧИК$", col("Заказчик"));
    put("$ЗАКАЗЧИК_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    put("$МЕНЕДЖЕР$", col("Автор"));
    put("$КОНТАКТЫ$", col("UserContact"));
    put("$МЕНЕДЖЕР_EMAIL$", col("UserMail"));
    PutRequestCoManager(db, v, q.integer(QStringLiteral("CoManager_ID")));
    // Mind the sources: $ЗАМЕТКИ$ shows the performer's Примечание and $ЗАМЕТКИ_КЛТ$ the client's
    // Контакты, while the order's own Заметки go to $КОММЕНТАРИЙ$.
    put("$ЗАМЕТКИ$", col("Примечание"));
    put("$ЗАМЕТКИ_КЛТ$", col("Контакты"));
    put("$КОММЕНТАРИЙ$", col("Заметки"));

    // Money.
    const int payKind = q.integer(QStringLiteral("WrkNal"));
    // The payment kind and the order's start go in along with the sum; the result tells whether
    // VAT applies, at what rate, and how the sum splits.
    const RequestMoney money = RequestMoneyTexts(ctx, sum, payKind, start);
    const QString currency = caches.Currency;
    // These three placeholders change together: with VAT at a rate of 20 the first reads "НДС 20%"
    // and the others show the tax and the net amount; without VAT they read "Без НДС" and two
    // dashes.
    put("$ИСП_НДС$", money.withVat ? QStringLiteral("НДС %1%").arg(money.rate) : QStringLiteral("Без НДС"));
    put("$ИСП_СУММА_НДС$", money.withVat ? PlainAmount(money.vat) + currency : kRequestDash);
    put("$ИСП_СУММА_БЕЗНДС$", money.withVat ? PlainAmount(money.net) + currency : kRequestDash);
    // Without the insurance service the insured sums are empty rather than
    // left as they stand.
    PutRequestSum(ctx, v, q,
                  {.sum = sum, .foreign = foreign != Money(), .payKind = payKind, .vatNote = money.vatNote, .payName = money.payName,
                   .condition = condition, .paidColumn = "ОплатаИсполнителю", .limitColumn = "ИспСрок", .limitDateColumn = "ИспСрокДата"},
                  true);

    // Cargo, vehicle type, vehicle documents.
    PutRequestCargo(v, q);

    // Tariff and time.
    {
        // This is an inner join, so an order without a tariff gives no row and the placeholder
        // becomes empty.
        Query t(db, QStringLiteral("select Тарифы.Тариф from Заказы, Тарифы where Заказы.ID=:ID and Тарифы.ID=Заказы.Тариф_ID"));
        t.bind(QStringLiteral("ID"), h.orderId).open();
        put("$ТАРИФ$", t.isEmpty() ? QString() : t.str(QStringLiteral("Тариф")));
        Query r(db);
        r.add(QStringLiteral("select Заказы.Межгород, Заказы.Тариф_ID, Заказы.ТипТС_ID, Заказы.Исполнитель_ID, ТС.СтавкаИсполнителя,"));
        r.add(QStringLiteral("ТС.ПробегИсполнителя, ТС.ТоннаИсполнителя, ТС.КубИсполнителя, ТС.Минимал, ТС.ВремяПодачи,"));
        r.add(QStringLiteral("Заказы.ОбщееВремя, Заказы.Экспедирование from Заказы left join ТС on ТС.ID=Заказы.ТипТС_ID where Заказы.ID=:ID"));
        r.bind(QStringLiteral("ID"), h.orderId).open();
        // The tariff text is settled by rising priority. An intercity order gets one fixed word
        // and no rates. Otherwise the start is the order's tariff, or the vehicle type's rates if
        // it has none; the performer's price for that vehicle type replaces this, and the driver's
        // own rates replace both. For an order with a tariff, a price row and a driver without
        // rates, the price row is what gets printed.
        QString tariff;
        if (r.boolean(QStringLiteral("Межгород"))) {
            tariff = QStringLiteral("Ставка");
        } else {
            // Turns four rate columns into the tariff text. The columns must be named in the same
            // order in every call: time, distance, tonne, cubic metre.
            const auto items = [&](Query& s, const char* a, const char* b, const char* c4, const char* d) {
                const double rates[4] = {s.number(QString::fromUtf8(a)), s.number(QString::fromUtf8(b)), s.number(QString::fromUtf8(c4)),
                                         s.number(QString::fromUtf8(d))};
                return TariffItems(rates, caches.CurFirstTarif, caches.CurSecondTarif, currency);
            };
            const int tariffId = r.integer(QStringLiteral("Тариф_ID"));
            // An order whose tariff row no longer exists keeps an empty text at this point; the
            // vehicle type's rates serve only orders with no tariff set.
            if (tariffId > 0) {
                Query s(db, QStringLiteral("select СтавкаИсполнителя, ПробегИсполнителя, ТоннаИсполнителя, КубИсполнителя from Тарифы where ID=:ID"));
                s.bind(QStringLiteral("ID"), tariffId).open();
                if (!s.isEmpty())
                    tariff = items(s, "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя");
            } else {
                tariff = items(r, "СтавкаИсполнителя", "ПробегИсполнителя", "ТоннаИсполнителя", "КубИсполнителя");
            }
            Query p(db, QStringLiteral("select Аренда, Пробег, Тонна, Куб from ИспПрайс where Исполнитель_ID=:W and ТипТС_ID=:T order by ID"));
            p.bind(QStringLiteral("W"), r.integer(QStringLiteral("Исполнитель_ID"))).bind(QStringLiteral("T"), r.integer(QStringLiteral("ТипТС_ID"))).open();
            // The first price row found wins outright, even if its rates produce an empty text,
            // unlike the driver's rates below.
            if (!p.isEmpty())
                tariff = items(p, "Аренда", "Пробег", "Тонна", "Куб");
            // The driver is looked up by name among the active ones, not by the order's driver ID,
            // and the lowest ID is read first.
            Query d(db, QStringLiteral("select ЧасТариф, КмТариф, ТнТариф, КубТариф from Водители where Водитель=:N and Активно=:A order by ID"));
            d.bind(QStringLiteral("N"), col("Водитель")).bind(QStringLiteral("A"), db.dialect().GetBool(true)).open();
            // An order without a driver has an empty name, which could match a nameless row in
            // Водители, so the name is tested too. An empty result leaves the performer's price or
            // the tariff standing.
            if (!d.isEmpty() && !col("Водитель").isEmpty()) {
                const QString own = items(d, "ЧасТариф", "КмТариф", "ТнТариф", "КубТариф");
                if (!own.isEmpty())
                    tariff = own;
            }
        }
        put("$ИСП_ТАРИФ$", tariff);
        // The minimum and the delivery time belong to the vehicle type, the total time and the
        // forwarding flag to the order.
        put("$ВРЕМЯ$", TimeTerms(r.integer(QStringLiteral("Минимал")), r.integer(QStringLiteral("ВремяПодачи")),
                                 r.integer(QStringLiteral("ОбщееВремя")), r.boolean(QStringLiteral("Экспедирование"))));
    }

    // Driver, trailer, vehicle.
    PutRequestDriverAndVehicle(db, v, q, start);

    // The drivers' slots of an order with subcontracted vehicles.
    if (h.multimodal)
        PutRequestSlots(db, v, q, h.orderId);

    // The requisites blocks.
    PutRequestFirmRequisites(ctx, v, firm);
    {
        const auto [inn, kpp] = SplitInnKpp(col("ИспИННКПП"));
        // The КПП label is added only when the stored text contains a slash, so a performer with a
        // tax number alone gets no empty label.
        PartyRequisites p{.name = col("ИспПолнНаим"),
                          .innLine = GetCodeType(q.integer(QStringLiteral("ИспКод"))) + u' ' + inn +
                                     (col("ИспИННКПП").contains(u'/') ? QStringLiteral(" КПП ") + kpp : QString()),
                          .ogrn = col("ИспОГРН"), .okato = col("ИспОКАТО"), .okpo = col("ИспОКПО"), .legal = col("ИспАдрес"),
                          .actual = col("ИспФактАдрес"), .postal = col("ИспПочтАдрес"), .phone = col("ИспТел"), .fax = col("ИспФакс"),
                          .mail = col("ИспEMAIL"), .account = col("ИспРС"), .bank = col("ИспБанк"), .cor = col("ИспКС"),
                          .bik = col("ИспБИК"), .bankLinesByFirstBox = true};
        // Has to run before the block is composed, as it works on p. The separate account and bank
        // placeholders were already put from the performer's row and are not affected by it.
        UseMainBank(db, p, BankOwner::Performer, q.integer(QStringLiteral("W_ID")));
        put("$ТК_РЕКВИЗИТЫ$", PartyRequisitesBlock(ctx, p));
        put("$ИСП_ИНН$", inn);
        put("$ИСП_КПП$", kpp);
        put("$ИСП_ОГРН$", col("ИспОГРН"));
    }

    // The information codes, the newest value first; the contact for the
    // codes of the points; no code without a value stays.
    PutRequestInfoCodes(db, v, q, h.orderId);
    // The information codes went in last, so a code that shares its name with a placeholder put
    // earlier does not displace that value.
    return v;
}

}  // namespace kv

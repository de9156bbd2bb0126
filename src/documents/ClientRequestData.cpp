// The placeholders of the client's order request: the number, the contract
// and the heading, the parties, the route's address texts and dates, the
// contacts and managers, the money, the cargo, the tariff and time terms,
// the driver and the vehicle, the engaged vehicles' slots, the requisites
// blocks, the information codes and the performer.
#include "documents/ClientRequest.h"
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

// The order's row: every table the request shows; a missing row of any but
// the order leaves only its own values empty.
void crOpenOrderRow(Query& q, int orderId)
{
    // The aliases keep apart columns that share a name in several tables, such as Телефон of the
    // contact, the driver and the agent, or Код of the client and the performer. Later code reads
    // the row by these names, here and in the shared PutRequest functions that receive the query,
    // so renaming or dropping a column means checking all of those readers.
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.StartTimeTo, Заказы.EndTimeTo,"));
    q.add(QStringLiteral("Клиенты.ID as C_ID, Клиенты.ПолноеНаим, Клиенты.Manager_ID, Оплата.Валюта_ID, Оплата.ВалютаКлт, Оплата.Сумма,"));
    q.add(QStringLiteral("Оплата.ОплатаКлиента, Оплата.СуммаДиспетчеру, Оплата.BonusSum, Оплата.Нал, Оплата.Пробег as КМ, Заказы.Загрузка,"));
    q.add(QStringLiteral("Заказы.Разгрузка, ТС.Наименование, Клиенты.EMAIL, Заказы.Груз, Заказы.Мест, Заказы.Вес, Заказы.Объем,"));
    q.add(QStringLiteral("Заказы.Комплектация, Заказы.Условия, Заказы.ТипЗагр, Заказы.ТипВыгр, Водители.DriverDoc, Оплата.КлтСрок,"));
    q.add(QStringLiteral("Оплата.КлтСрокДата, Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, Заказчики.ContactMail,"));
    q.add(QStringLiteral("Заказчики.Skype, Заказчики.ICQ, Водители.Водитель, Водители.Телефон as ВодительТел, Водители.ИНН, Водители.ДР,"));
    q.add(QStringLiteral("Водители.Паспорт, Водители.Прописка, Авто.Марка, Авто.Номер, Авто.Длина, Авто.Ширина, Авто.Высота, Авто.ГП,"));
    q.add(QStringLiteral("Исполнители.Примечание, Авто.MadeYear, Авто.DiagCard, Авто.DiagDate, Авто.Tach, Авто.Navi, Водители.DriveCat,"));
    q.add(QStringLiteral("Водители.DriveCatInfo, Оплата.CargoCost, Оплата.Insurance, Оплата.Insurer, Заказы.Прицеп_ID, Клиенты.Адрес,"));
    q.add(QStringLiteral("Клиенты.ФактАдрес, Клиенты.ПочтАдрес, Клиенты.ИННКПП, Клиенты.Код, Клиенты.ОГРН, Клиенты.ОКАТО, Клиенты.ОКПО,"));
    q.add(QStringLiteral("Клиенты.КлтТел, Клиенты.КлтФакс, Клиенты.РС, Клиенты.Банк, Клиенты.КС, Клиенты.БИК, Клиенты.ВЛице,"));
    q.add(QStringLiteral("Клиенты.НаОсновании, Клиенты.Подпись, Клиенты.PayCond, Клиенты.DayForPay, Клиенты.Conditions,"));
    q.add(QStringLiteral("Пользователи.ФИО as Автор, Пользователи.UserContact, Пользователи.UserMail, Заказы.CoManager_ID,"));
    q.add(QStringLiteral("Клиенты.Контакты, Заказы.Заметки, Оплата.КлтУсл, Заказы.CltNum, Исполнители.ИспПолнНаим, Исполнители.ИспАдрес,"));
    q.add(QStringLiteral("Исполнители.ИспФактАдрес, Исполнители.ИспПочтАдрес, Исполнители.ИспИННКПП, Исполнители.Код as ИспКод,"));
    q.add(QStringLiteral("Исполнители.ИспОГРН, Исполнители.ИспОКАТО, Исполнители.ИспОКПО, Исполнители.ИспEMAIL, Исполнители.ИспТел,"));
    q.add(QStringLiteral("Исполнители.ИспФакс, Исполнители.ИспРС, Исполнители.ИспБанк, Исполнители.ИспКС, Исполнители.ИспБИК,"));
    q.add(QStringLiteral("Исполнители.ИспВЛице, Исполнители.ИспНаОсновании, Исполнители.ИспПодпись, ИспКонтакты.ФИО as Агент,"));
    q.add(QStringLiteral("ИспКонтакты.Телефон as АгентТел, Авто.Ownership, Авто.STS, Клиенты.FaceType, Клиенты.Passport, Клиенты.Birthdate"));
    // Left joins keep the order's row when it has no driver, vehicle, performer or payment. An
    // inner join would drop the whole row, and the caller would then report an existing order as
    // deleted.
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Заказы.Creator_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
}

}  // namespace

// Collects the values in one ordered list, mostly from a single wide row of the order that stays
// open in q until the end. Shared PutRequest functions add the groups that take the whole query,
// and putc adds the single values between them. As the first value of a name holds, moving a block
// can change which value is printed when two blocks supply the same name.
QList<QPair<QString, QString>> ClientRequestPlaceholders(AppContext& ctx, const ClientRequestHead& h, int number, bool numberControl,
                                                         RouteSides* routeOut)
{
    db::Database& db = ctx.db();
    const ReferenceCaches& caches = ctx.caches();
    RequestValues v;
    // Appends without looking for an earlier entry of the same name; the position in the list
    // decides which one counts.
    auto putc = [&v](const char* key, const QString& value) { v << QPair<QString, QString>{QString::fromUtf8(key), value}; };

    // The number, the moment, the contract and the heading.
    PutRequestNumber(ctx, v, number, numberControl, h.shownNumber, h.orderId);
    putc("$СОЗДАН$", RequestDate(h.created));
    ExtractData& firm = ctx.extractData();
    // firm refers to an object owned by the context, not to a copy. It is read twice below, for
    // the firm's values and near the end for its requisites, so loading another firm in between
    // would mix two firms in one document.
    firm.LoadData(h.firmId);
    // Contracts are matched by client, firm and kind together. Ordering by ID keeps the choice
    // stable when several match.
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры where Клиент_ID=:C and Фирма_ID=:F and Тип=:T order by ID"));
    c.bind(QStringLiteral("C"), h.clientId).bind(QStringLiteral("F"), h.firmId).bind(QStringLiteral("T"), h.contractKind).open();
    // The flag tells whether a contract was found; an order without a client counts as having
    // none, even if rows with that client value exist.
    PutRequestContract(v, h.created, c, !c.isEmpty() && h.clientId > 0);

    Query q(db);
    crOpenOrderRow(q, h.orderId);
    // The head was read by an earlier query, so the order may have been deleted since then.
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    // Reads from q's current row, so q must not be reopened or moved before the last use of col.
    const auto col = [&q](const char* name) { return q.str(QString::fromUtf8(name)); };
    const QDateTime start = RequestMoment(q, "НачалоЗаказа");
    // Worked out once and used twice: as a placeholder of its own and as part of the sum's data
    // below.
    const QString condition = RequestPayCondition(col("КлтУсл"), col("PayCond"));
    putc("$УСЛ_ОПЛ$", condition);
    // The route is read only when the caller wants it for the table; the placeholders themselves
    // do not depend on it.
    if (routeOut)
        *routeOut = PerformerRequestRoute(ctx, h.orderId);

    // The parties.
    PutRequestFirm(v, firm);
    putc("$КЛИЕНТ$", col("ПолноеНаим"));
    putc("$КЛИЕНТ_АДРЕС$", col("Адрес"));
    putc("$КЛТ_N$", col("CltNum"));
    // The leading space is part of the value, so an empty field still prints one space. Blanks may
    // have the placeholder directly after a word, and removing the space here would join the two.
    putc("$КЛТ_ВЛИЦЕ$", u' ' + col("ВЛице"));
    putc("$КЛТ_ОСНОВ$", u' ' + col("НаОсновании"));
    putc("$EMAIL$", u' ' + col("EMAIL"));
    // A client without a stored signatory gets the line to sign on. Both placeholder names below
    // take the same text.
    const QString sign = col("Подпись").isEmpty() ? kRequestSignLine : col("Подпись");
    putc("$КЛТ_ПОДПИСЬ$", sign);
    putc("$КЛИЕНТ_ПОДПИСЬ$", sign);
    putc("$КЛТ_ОСОБ$", u' ' + col("Conditions"));

    // The route's address texts and dates.
    PutRequestRoute(v, q);

    // Contacts, managers, notes.
    putc("$ЗАКАЗЧИК$", col("Заказчик"));
    putc("$ЗАКАЗЧИК_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    putc("$ЗАКАЗЧИК_СВЯЗЬ$", ContactLinks(col("ContactMail"), col("Skype"), col("ICQ")));
    putc("$МЕНЕДЖЕР$", col("Автор"));
    putc("$КОНТАКТЫ$", col("UserContact"));
    putc("$ЗАМЕТКИ$", col("Контакты"));
    putc("$МЕНЕДЖЕР_EMAIL$", col("UserMail"));
    PutRequestCoManager(db, v, q.integer(QStringLiteral("CoManager_ID")));
    putc("$КОММЕНТАРИЙ$", col("Заметки"));
    // Used twice: for the passport and birth date placeholders here, and to mark the client as a
    // private person in the requisites block.
    const bool person = q.integer(QStringLiteral("FaceType")) == 1;
    const QString passport = PassportLine(col("Passport"));
    // For other clients these two names are not added here at all, which differs from adding them
    // with an empty value.
    if (person) {
        putc("$ФЛ_ПАСПОРТ$", passport);
        putc("$ФЛ_ДР$", q.isNull(QStringLiteral("Birthdate")) ? QString() : RequestDate(q.dateTime(QStringLiteral("Birthdate"))));
    }

    // Money: the client's sum in the order's currency, else the sum; the
    // VAT of the part that bears it.
    const Money foreign = q.money(QStringLiteral("ВалютаКлт"));
    // A zero ВалютаКлт counts as not given: with 0 there and 5000 in Сумма the sum is 5000, with
    // 300 there it is 300. The same test is repeated for the .foreign flag below, and the two must
    // agree.
    const Money sum = foreign != Money() ? foreign : q.money(QStringLiteral("Сумма"));
    const int payKind = q.integer(QStringLiteral("Нал"));
    // Adds up only the order's expenses whose kind is marked Taxless. The total goes into the VAT
    // text as the part that bears no tax.
    Query ux(db, QStringLiteral("select sum(Расходные) as Расходные from Расходные where Заказ_ID=:ID "
                                "and Расход_ID in (select ID from Расходы where Taxless=:T)"));
    // The dialect supplies the value for true, since databases store booleans differently.
    ux.bind(QStringLiteral("ID"), h.orderId).bind(QStringLiteral("T"), db.dialect().GetBool(true)).open();
    const Money untaxed = ux.isEmpty() ? Money() : ux.money(QStringLiteral("Расходные"));
    // Runs before PutRequestSum, which takes the VAT note and the payment name from this result.
    const RequestMoney money = RequestMoneyTexts(ctx, sum, payKind, start, untaxed);
    // Without the insurance service the insured sums stay as the blank has them.
    PutRequestSum(ctx, v, q,
                  {.sum = sum, .foreign = foreign != Money(), .payKind = payKind, .vatNote = money.vatNote, .payName = money.payName,
                   .condition = condition, .paidColumn = "ОплатаКлиента", .limitColumn = "КлтСрок", .limitDateColumn = "КлтСрокДата"},
                  false);
    const QString currency = caches.Currency;

    // Cargo, vehicle type, vehicle documents.
    PutRequestCargo(v, q);

    // The client's manager, the tariff and the time terms.
    {
        const int manager = q.integer(QStringLiteral("Manager_ID"));
        Query m(db, QStringLiteral("select ФИО, UserContact from Пользователи where ID=:ID"));
        m.bind(QStringLiteral("ID"), manager).open();
        // Both conditions are needed for a name; in either other case the two placeholders are
        // still added, with empty text.
        const bool has = manager > 0 && !m.isEmpty();
        putc("$КЛТ_МЕНЕДЖЕР$", has ? m.str(QStringLiteral("ФИО")) : QString());
        putc("$КЛТ_МЕНЕДЖЕР_КОНТАКТЫ$", has ? m.str(QStringLiteral("UserContact")) : QString());
        // An inner join on purpose of the result: an order without a tariff gives no row, and the
        // placeholder becomes empty.
        Query t(db, QStringLiteral("select Тарифы.Тариф from Заказы, Тарифы where Заказы.ID=:ID and Тарифы.ID=Заказы.Тариф_ID"));
        t.bind(QStringLiteral("ID"), h.orderId).open();
        putc("$ТАРИФ$", t.isEmpty() ? QString() : t.str(QStringLiteral("Тариф")));
        // A second row of the order for the tariff and the time terms. It carries the vehicle
        // type's own rates under the same four column names as Тарифы and Прайс, which lets one
        // lambda read all three.
        Query r(db);
        r.add(QStringLiteral("select Заказы.Межгород, Заказы.Тариф_ID, Заказы.ТипТС_ID, Заказы.Клиент_ID, ТС.Аренда, ТС.Пробег, ТС.Тонна, ТС.Куб,"));
        r.add(QStringLiteral("ТС.Минимал, ТС.ВремяПодачи, Заказы.ОбщееВремя, Заказы.Экспедирование"));
        r.add(QStringLiteral("from Заказы left join ТС on ТС.ID=Заказы.ТипТС_ID where Заказы.ID=:ID"));
        r.bind(QStringLiteral("ID"), h.orderId).open();
        QString tariff;
        // An intercity order shows the word alone; neither the tariff, the vehicle type's rates
        // nor the client's price list is looked at.
        if (r.boolean(QStringLiteral("Межгород"))) {
            tariff = QStringLiteral("Ставка");
        } else {
            // The order of the four rates is fixed: rent, mileage, tonne, cubic metre. TariffItems
            // receives a bare array, so swapping two entries would print a rate under the wrong
            // item without any error.
            const auto items = [&](Query& s) {
                const double rates[4] = {s.number(QStringLiteral("Аренда")), s.number(QStringLiteral("Пробег")),
                                         s.number(QStringLiteral("Тонна")), s.number(QStringLiteral("Куб"))};
                return TariffItems(rates, caches.CurFirstTarif, caches.CurSecondTarif, currency);
            };
            // Precedence, lowest first: the vehicle type's rates when no tariff is set, the
            // order's tariff, the client's price. If a tariff is set but its row is gone, the text
            // stays empty unless the client's price fills it; the vehicle type's rates are not
            // used then.
            const int tariffId = r.integer(QStringLiteral("Тариф_ID"));
            if (tariffId > 0) {
                Query s(db, QStringLiteral("select Аренда, Пробег, Тонна, Куб from Тарифы where ID=:ID"));
                s.bind(QStringLiteral("ID"), tariffId).open();
                if (!s.isEmpty())
                    tariff = items(s);
            } else {
                tariff = items(r);
            }
            // The client's own price for the vehicle type wins.
            Query p(db, QStringLiteral("select Аренда, Пробег, Тонна, Куб from Прайс where Клиент_ID=:C and ТипТС_ID=:T order by ID"));
            // Takes the first price by ID for this client and vehicle type. A row found here
            // replaces the whole text, not single rates within it.
            p.bind(QStringLiteral("C"), r.integer(QStringLiteral("Клиент_ID"))).bind(QStringLiteral("T"), r.integer(QStringLiteral("ТипТС_ID"))).open();
            if (!p.isEmpty())
                tariff = items(p);
        }
        putc("$КЛТ_ТАРИФ$", tariff);
        // The time terms come from r whether or not the order is intercity, so this stays outside
        // the branch above.
        putc("$ВРЕМЯ$", TimeTerms(r.integer(QStringLiteral("Минимал")), r.integer(QStringLiteral("ВремяПодачи")),
                                  r.integer(QStringLiteral("ОбщееВремя")), r.boolean(QStringLiteral("Экспедирование"))));
    }

    // Driver, trailer, vehicle.
    PutRequestDriverAndVehicle(db, v, q, start);

    // The engaged vehicles' slots.
    if (h.multimodal)
        PutRequestSlots(db, v, q, h.orderId);

    // The requisites blocks.
    {
        // The tax line and the bank fields start from the client's own row; person and passport
        // are the values worked out above.
        PartyRequisites p{.name = col("ПолноеНаим"), .innLine = TaxNumbersLine(q.integer(QStringLiteral("Код")), col("ИННКПП")),
                          .ogrn = col("ОГРН"), .okato = col("ОКАТО"), .okpo = col("ОКПО"), .legal = col("Адрес"),
                          .actual = col("ФактАдрес"), .postal = col("ПочтАдрес"), .phone = col("КлтТел"), .fax = col("КлтФакс"),
                          .mail = col("EMAIL"), .account = col("РС"), .bank = col("Банк"), .cor = col("КС"), .bik = col("БИК"),
                          .bankLinesByFirstBox = true, .privatePerson = person, .passport = passport};
        // Must run before PartyRequisitesBlock, which turns p into text; a bank put into p
        // afterwards would not be printed.
        UseMainBank(db, p, BankOwner::Client, q.integer(QStringLiteral("C_ID")));
        // ИНН and КПП are stored in one field and split for their separate placeholders, while the
        // block above takes the field whole.
        const auto [inn, kpp] = SplitInnKpp(col("ИННКПП"));
        putc("$КЛИЕНТ_РЕКВИЗИТЫ$", PartyRequisitesBlock(ctx, p));
        putc("$КЛИЕНТ_ИНН$", inn);
        putc("$КЛИЕНТ_КПП$", kpp);
        putc("$КЛИЕНТ_ОГРН$", col("ОГРН"));
    }
    PutRequestFirmRequisites(ctx, v, firm);

    // The information codes, the newest value first; the contact for the
    // codes of the points; no code without a value stays.
    PutRequestInfoCodes(db, v, q, h.orderId);

    // The performer.
    putc("$ЗАМЕТКИ_ИСП$", col("Примечание"));
    putc("$ИСПОЛНИТЕЛЬ$", col("ИспПолнНаим"));
    putc("$ИСП_ВЛИЦЕ$", u' ' + col("ИспВЛице"));
    putc("$ИСП_ОСНОВ$", u' ' + col("ИспНаОсновании"));
    // Same rule as for the client: an empty signatory becomes the signing line.
    putc("$ИСП_ПОДПИСЬ$", col("ИспПодпись").isEmpty() ? kRequestSignLine : col("ИспПодпись"));
    putc("$ИСП_EMAIL$", u' ' + col("ИспEMAIL"));
    {
        const auto [inn, kpp] = SplitInnKpp(col("ИспИННКПП"));
        putc("$ИСП_ИНН$", inn);
        putc("$ИСП_КПП$", kpp);
    }
    putc("$ИСП_ОГРН$", col("ИспОГРН"));
    putc("$ИСП_КОНТАКТ$", col("Агент"));
    putc("$ИСП_КОНТАКТ_ТЕЛ$", col("АгентТел"));
    putc("$ИСП_АДРЕС$", col("ИспАдрес"));
    // Unlike the client's block, this one sets neither the bank line option nor the private person
    // fields, and no main bank is looked up: the bank comes straight from the performer's row.
    putc("$ИСП_РЕКВИЗИТЫ$", PartyRequisitesBlock(ctx, {.name = col("ИспПолнНаим"),
                                                        .innLine = TaxNumbersLine(q.integer(QStringLiteral("ИспКод")), col("ИспИННКПП")),
                                                        .ogrn = col("ИспОГРН"), .okato = col("ИспОКАТО"), .okpo = col("ИспОКПО"),
                                                        .legal = col("ИспАдрес"), .actual = col("ИспФактАдрес"),
                                                        .postal = col("ИспПочтАдрес"), .phone = col("ИспТел"), .fax = col("ИспФакс"),
                                                        .mail = col("ИспEMAIL"), .account = col("ИспРС"), .bank = col("ИспБанк"),
                                                        .cor = col("ИспКС"), .bik = col("ИспБИК")}));
    return v;
}

}  // namespace kv

// The placeholders of the client's order request: the number, the contract
// and the heading, the parties, the route's address texts and dates, the
// contacts and managers, the money, the cargo, the tariff and time terms,
// the driver and the vehicle, the engaged vehicles' slots, the requisites
// blocks, the information codes and the performer.
#include "documents/ClientRequest.h"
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

// The order's row: every table the request shows; a missing row of any but
// the order leaves only its own values empty.
void crOpenOrderRow(Query& q, int orderId)
{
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
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Заказы.Creator_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
}

QString crInnLine(int code, const QString& stored)
{
    const auto [inn, kpp] = SplitInnKpp(stored);
    return GetCodeType(code) + u' ' + (stored.contains(u'/') ? inn + QStringLiteral(" КПП ") + kpp : stored);
}

}  // namespace

QList<QPair<QString, QString>> ClientRequestPlaceholders(AppContext& ctx, const ClientRequestHead& h, int number, bool numberControl,
                                                         RouteSides* routeOut)
{
    db::Database& db = ctx.db();
    const SystemOptions& o = ctx.options().system;
    const ReferenceCaches& caches = ctx.caches();
    QList<QPair<QString, QString>> v;
    auto put = [&v](const QString& key, const QString& value) { v << QPair<QString, QString>{key, value}; };
    auto putc = [&put](const char* key, const QString& value) { put(QString::fromUtf8(key), value); };

    // The number, the moment, the contract and the heading.
    if (numberControl)
        putc("$НОМЕР$", number > 0 ? QStringLiteral("№ ") + QString::number(number) : QString());
    else
        putc("$НОМЕР$", QStringLiteral("№ ") + (h.shownNumber.isEmpty() ? QString::number(h.orderId) : h.shownNumber));
    const QDateTime now = ctx.clock().now();
    putc("$СЕГОДНЯ$", now.toString(QStringLiteral("dd.MM.yyyy")));
    putc("$СЕЙЧАС$", now.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));
    putc("$СОЗДАН$", RequestDate(h.created));
    ExtractData& firm = ctx.extractData();
    firm.LoadData(h.firmId);
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры where Клиент_ID=:C and Фирма_ID=:F and Тип=:T order by ID"));
    c.bind(QStringLiteral("C"), h.clientId).bind(QStringLiteral("F"), h.firmId).bind(QStringLiteral("T"), h.contractKind).open();
    if (!c.isEmpty() && h.clientId > 0) {
        const QString n = c.str(QStringLiteral("Literal")).isEmpty() ? c.str(QStringLiteral("Договор")) : c.str(QStringLiteral("Literal"));
        const QString date = c.isNull(QStringLiteral("ДатаДоговора")) ? QString() : RequestDate(c.dateTime(QStringLiteral("ДатаДоговора")));
        putc("$ДОГОВОР$", QStringLiteral("№ ") + n + QStringLiteral(" от ") + date);
        putc("$ДАТА$", RequestDate(h.created) + QStringLiteral("\nпо договору № ") + n + QStringLiteral(" от ") + date);
        putc("$ЗАГОЛОВОК$", QStringLiteral("ЗАЯВКА"));
    } else {
        putc("$ДОГОВОР$", QString());
        putc("$ДАТА$", RequestDate(h.created));
        putc("$ЗАГОЛОВОК$", QStringLiteral("ДОГОВОР-ЗАЯВКА"));
    }

    Query q(db);
    crOpenOrderRow(q, h.orderId);
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    const auto col = [&q](const char* name) { return q.str(QString::fromUtf8(name)); };
    const auto moment = [&q](const char* name) {
        const QString c = QString::fromUtf8(name);
        return q.isNull(c) ? QDateTime() : q.dateTime(c);
    };
    const QDateTime start = moment("НачалоЗаказа");
    const QDateTime end = moment("ОкончаниеЗаказа");
    QString condition = col("КлтУсл");
    if (condition == u"-")
        condition.clear();
    else if (condition.isEmpty())
        condition = col("PayCond");
    putc("$УСЛ_ОПЛ$", condition);
    if (routeOut)
        *routeOut = PerformerRequestRoute(ctx, h.orderId);

    // The parties.
    putc("$ФИРМА$", firm.FirmFullName);
    putc("$ФИРМА_АДРЕС$", firm.Address);
    putc("$ФИРМА_ПОЧТ_АДРЕС$", firm.PostAddress);
    putc("$ФИРМА_ТЕЛ$", GetShowPhone(firm.Phone));
    putc("$ФИРМА_ВЛИЦЕ$", u' ' + firm.ClientDirector);
    putc("$ФИРМА_ОСНОВ$", u' ' + firm.ClientBasis);
    putc("$ФИРМА_ПОДПИСЬ$", firm.DirMark.isEmpty() ? kRequestSignLine : firm.DirMark);
    putc("$КЛИЕНТ$", col("ПолноеНаим"));
    putc("$КЛИЕНТ_АДРЕС$", col("Адрес"));
    putc("$КЛТ_N$", col("CltNum"));
    putc("$КЛТ_ВЛИЦЕ$", u' ' + col("ВЛице"));
    putc("$КЛТ_ОСНОВ$", u' ' + col("НаОсновании"));
    putc("$EMAIL$", u' ' + col("EMAIL"));
    const QString sign = col("Подпись").isEmpty() ? kRequestSignLine : col("Подпись");
    putc("$КЛТ_ПОДПИСЬ$", sign);
    putc("$КЛИЕНТ_ПОДПИСЬ$", sign);
    putc("$КЛТ_ОСОБ$", u' ' + col("Conditions"));

    // The route's address texts and dates.
    const QString load = NumberedAddresses(col("Загрузка"));
    const QString unload = NumberedAddresses(col("Разгрузка"));
    putc("$ПОГРУЗКА$", load);
    putc("$РАЗГРУЗКА$", unload);
    const QString from = AddressSettlements(load), to = AddressSettlements(unload);
    putc("$ОТКУДА$", from);
    putc("$КУДА$", to);
    putc("$_ОТКУДА_$", ShortSettlements(from));
    putc("$_КУДА_$", ShortSettlements(to));
    const auto period = [&](const QDateTime& at, const char* till) {
        if (!at.isValid())
            return QString();
        const QDateTime t = moment(till);
        return GetTruePeriodTime(at.toString(QStringLiteral("HH:mm")), t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString());
    };
    putc("$ДАТА_ПОГРУЗКИ$", RequestDate(start));
    putc("$ВРЕМЯ_ПОГРУЗКИ$", period(start, "StartTimeTo"));
    putc("$ДАТА_РАЗГРУЗКИ$", RequestDate(end));
    putc("$ВРЕМЯ_РАЗГРУЗКИ$", period(end, "EndTimeTo"));

    // Contacts, managers, notes.
    putc("$ЗАКАЗЧИК$", col("Заказчик"));
    putc("$ЗАКАЗЧИК_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    putc("$ЗАКАЗЧИК_СВЯЗЬ$", ContactLinks(col("ContactMail"), col("Skype"), col("ICQ")));
    putc("$МЕНЕДЖЕР$", col("Автор"));
    putc("$КОНТАКТЫ$", col("UserContact"));
    putc("$ЗАМЕТКИ$", col("Контакты"));
    putc("$МЕНЕДЖЕР_EMAIL$", col("UserMail"));
    const int coManager = q.integer(QStringLiteral("CoManager_ID"));
    Query cm(db, QStringLiteral("select ФИО, UserMail, UserContact from Пользователи where ID=:ID"));
    cm.bind(QStringLiteral("ID"), coManager).open();
    const bool hasCo = coManager > 0 && !cm.isEmpty();
    putc("$СО-МЕНЕДЖЕР$", hasCo ? cm.str(QStringLiteral("ФИО")) : kRequestDash);
    putc("$СО-МЕНЕДЖЕР_EMAIL$", hasCo ? cm.str(QStringLiteral("UserMail")) : kRequestDash);
    putc("$СО-МЕНЕДЖЕР_КОНТАКТЫ$", hasCo ? cm.str(QStringLiteral("UserContact")) : kRequestDash);
    putc("$КОММЕНТАРИЙ$", col("Заметки"));
    const bool person = q.integer(QStringLiteral("FaceType")) == 1;
    const QString passport = PassportLine(col("Passport"));
    if (person) {
        putc("$ФЛ_ПАСПОРТ$", passport);
        putc("$ФЛ_ДР$", q.isNull(QStringLiteral("Birthdate")) ? QString() : RequestDate(q.dateTime(QStringLiteral("Birthdate"))));
    }

    // Money: the client's sum in the order's currency, else the sum; the
    // VAT of the part that bears it.
    const Money foreign = q.money(QStringLiteral("ВалютаКлт"));
    const Money sum = foreign != Money() ? foreign : q.money(QStringLiteral("Сумма"));
    const int payKind = q.integer(QStringLiteral("Нал"));
    Query ux(db, QStringLiteral("select sum(Расходные) as Расходные from Расходные where Заказ_ID=:ID "
                                "and Расход_ID in (select ID from Расходы where Taxless=:T)"));
    ux.bind(QStringLiteral("ID"), h.orderId).bind(QStringLiteral("T"), db.dialect().GetBool(true)).open();
    const Money untaxed = ux.isEmpty() ? Money() : ux.money(QStringLiteral("Расходные"));
    const RequestMoney money = RequestMoneyTexts(ctx, sum, payKind, start, untaxed);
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
    const QString currency = caches.Currency;
    putc("$СУММА$", PlainAmount(sum) + QStringLiteral(" (") + words + u')' + vatNote);
    putc("$ИТОГО$", PlainAmount(sum));
    putc("$ПРОПИСЬЮ$", words);
    QString deadline;
    if (o.ShowPaymentLimit && q.boolean(QStringLiteral("КлтСрок")) &&
        (!q.boolean(QStringLiteral("ОплатаКлиента")) || o.ShowPaymentLimitWhenPaid))
        deadline = QStringLiteral(", срок оплаты — до ") + RequestDate(moment("КлтСрокДата"));
    putc("$РАСЧЕТ$", money.payName + (condition.isEmpty() ? QString() : QStringLiteral(", ") + condition) + deadline);
    const int days = q.integer(QStringLiteral("DayForPay"));
    putc("$СРОК_ДН$", days > 0 ? QString::number(days) : QString());
    putc("$ДИСПЕТЧЕРУ$", PlainAmount(q.money(QStringLiteral("СуммаДиспетчеру"))) + currency);
    putc("$БОНУС$", PlainAmount(q.money(QStringLiteral("BonusSum"))) + currency);
    if (o.InsuranceService) {
        const Money cargo = q.money(QStringLiteral("CargoCost")), insurance = q.money(QStringLiteral("Insurance"));
        putc("$ГрузСтоимость$", PlainAmount(cargo) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, cargo, language) + u')');
        putc("$Страховка$", q.integer(QStringLiteral("Insurer")) == 2
                                ? PlainAmount(insurance) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, insurance, language) + u')'
                                : QString());
    }

    // Cargo, vehicle type, vehicle documents.
    const QList<QPair<const char*, const char*>> cargo = {
        {"$ГРУЗ$", "Груз"}, {"$МЕСТ$", "Мест"}, {"$ВЕС$", "Вес"}, {"$КУБ$", "Объем"}, {"$КОМПЛЕКТ$", "Комплектация"},
        {"$УСЛОВИЯ$", "Условия"}, {"$ТИП_ЗАГРУЗКИ$", "ТипЗагр"}, {"$ТИП_ВЫГРУЗКИ$", "ТипВыгр"}};
    for (const auto& [key, column] : cargo)
        putc(key, col(column).isEmpty() ? kRequestDash : col(column));
    putc("$ТИП$", col("Наименование"));
    putc("$ВУ$", col("DriverDoc"));
    putc("$ВУ_КАТ$", col("DriveCat") + u' ' + col("DriveCatInfo"));
    putc("$ПРОПИСКА$", col("Прописка"));
    putc("$КМ$", GeneralNumber(q.number(QStringLiteral("КМ"))) + QStringLiteral(" км"));
    putc("$ВЫПУСК$", col("MadeYear"));
    putc("$ДК$", col("DiagCard") + QStringLiteral(" до ") + col("DiagDate"));
    putc("$ТАХ$", q.boolean(QStringLiteral("Tach")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    putc("$НАВ$", q.boolean(QStringLiteral("Navi")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));

    // The client's manager, the tariff and the time terms.
    {
        const int manager = q.integer(QStringLiteral("Manager_ID"));
        Query m(db, QStringLiteral("select ФИО, UserContact from Пользователи where ID=:ID"));
        m.bind(QStringLiteral("ID"), manager).open();
        const bool has = manager > 0 && !m.isEmpty();
        putc("$КЛТ_МЕНЕДЖЕР$", has ? m.str(QStringLiteral("ФИО")) : QString());
        putc("$КЛТ_МЕНЕДЖЕР_КОНТАКТЫ$", has ? m.str(QStringLiteral("UserContact")) : QString());
        Query t(db, QStringLiteral("select Тарифы.Тариф from Заказы, Тарифы where Заказы.ID=:ID and Тарифы.ID=Заказы.Тариф_ID"));
        t.bind(QStringLiteral("ID"), h.orderId).open();
        putc("$ТАРИФ$", t.isEmpty() ? QString() : t.str(QStringLiteral("Тариф")));
        Query r(db);
        r.add(QStringLiteral("select Заказы.Межгород, Заказы.Тариф_ID, Заказы.ТипТС_ID, Заказы.Клиент_ID, ТС.Аренда, ТС.Пробег, ТС.Тонна, ТС.Куб,"));
        r.add(QStringLiteral("ТС.Минимал, ТС.ВремяПодачи, Заказы.ОбщееВремя, Заказы.Экспедирование"));
        r.add(QStringLiteral("from Заказы left join ТС on ТС.ID=Заказы.ТипТС_ID where Заказы.ID=:ID"));
        r.bind(QStringLiteral("ID"), h.orderId).open();
        QString tariff;
        if (r.boolean(QStringLiteral("Межгород"))) {
            tariff = QStringLiteral("Ставка");
        } else {
            const auto items = [&](Query& s) {
                const double rates[4] = {s.number(QStringLiteral("Аренда")), s.number(QStringLiteral("Пробег")),
                                         s.number(QStringLiteral("Тонна")), s.number(QStringLiteral("Куб"))};
                return TariffItems(rates, caches.CurFirstTarif, caches.CurSecondTarif, currency);
            };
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
            p.bind(QStringLiteral("C"), r.integer(QStringLiteral("Клиент_ID"))).bind(QStringLiteral("T"), r.integer(QStringLiteral("ТипТС_ID"))).open();
            if (!p.isEmpty())
                tariff = items(p);
        }
        putc("$КЛТ_ТАРИФ$", tariff);
        putc("$ВРЕМЯ$", TimeTerms(r.integer(QStringLiteral("Минимал")), r.integer(QStringLiteral("ВремяПодачи")),
                                  r.integer(QStringLiteral("ОбщееВремя")), r.boolean(QStringLiteral("Экспедирование"))));
    }

    // Driver, trailer, vehicle.
    const QString born = q.isNull(QStringLiteral("ДР")) ? QString() : RequestDate(q.dateTime(QStringLiteral("ДР")));
    putc("$ВОДИТЕЛЬ$", col("Водитель") + QStringLiteral(", ") + LineBreaksAsCommas(col("ВодительТел")));
    putc("$ВОДИТЕЛЬ_ФИО$", col("Водитель"));
    putc("$ВОДИТЕЛЬ_ТЕЛ$", LineBreaksAsCommas(col("ВодительТел")));
    putc("$ВОДИТЕЛЬ_ИНН$", col("ИНН"));
    putc("$ВОДИТЕЛЬ_ДР$", born);
    putc("$ПАСПОРТ$", PassportLine(col("Паспорт")));
    QString trailer;
    if (q.integer(QStringLiteral("Прицеп_ID")) >= 2) {
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Прицеп_ID"))).open();
        if (!t.isEmpty())
            trailer = t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    putc("$ПРИЦЕП$", trailer);
    const QString vehicle = col("Марка") + u' ' + col("Номер");
    putc("$НОМЕР_ТС$", vehicle + (trailer.isEmpty() ? QString() : QStringLiteral(", п/п ") + trailer));
    putc("$ТРАНСПОРТ$", vehicle);
    putc("$АВТО_МАРКА$", col("Марка"));
    putc("$АВТО_НОМЕР$", col("Номер"));
    putc("$ТОННАЖ$", col("ГП") + QStringLiteral(" т"));
    const auto [ownCode, ownText] = OwnershipTexts(q.integer(QStringLiteral("Ownership")), start);
    putc("$ТИП_ВЛ$", ownCode);
    putc("$ТИП_ВЛАДЕНИЯ$", ownText);
    putc("$СТС$", col("STS"));
    putc("$ГАБАРИТЫ$", DimensionsText(col("Длина"), col("Ширина"), col("Высота")));

    // The engaged vehicles' slots: the order's own first, then the engaged
    // ones in the order they were added; every slot up to the fifth that
    // has none emptied.
    if (h.multimodal) {
        struct Slot {
            QString driver, phone, inn, born, licence, make, plate, route, passport;
        };
        QList<Slot> slots;
        slots << Slot{col("Водитель"), GetShowPhone(col("ВодительТел")), col("ИНН"), born, col("DriverDoc"), col("Марка"), col("Номер"),
                      col("Загрузка"), PassportLine(col("Паспорт"))};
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
            put(QStringLiteral("$ВОДИТЕЛЬ_") + n, sl.driver);
            put(QStringLiteral("$ТЕЛ_") + n, sl.phone);
            put(QStringLiteral("$ВОДИТЕЛЬ_ИНН_") + n, sl.inn);
            put(QStringLiteral("$ВОДИТЕЛЬ_ДР_") + n, sl.born);
            put(QStringLiteral("$ВУ_") + n, sl.licence);
            put(QStringLiteral("$МАРКА_") + n, sl.make);
            put(QStringLiteral("$НОМЕР_") + n, sl.plate);
            put(QStringLiteral("$МАРШРУТ_") + n, sl.route);
            put(QStringLiteral("$ПАСПОРТ_") + n, sl.passport);
        }
    }

    // The requisites blocks.
    {
        PartyRequisites p{.name = col("ПолноеНаим"), .innLine = crInnLine(q.integer(QStringLiteral("Код")), col("ИННКПП")),
                          .ogrn = col("ОГРН"), .okato = col("ОКАТО"), .okpo = col("ОКПО"), .legal = col("Адрес"),
                          .actual = col("ФактАдрес"), .postal = col("ПочтАдрес"), .phone = col("КлтТел"), .fax = col("КлтФакс"),
                          .mail = col("EMAIL"), .account = col("РС"), .bank = col("Банк"), .cor = col("КС"), .bik = col("БИК"),
                          .bankLinesByFirstBox = true, .privatePerson = person, .passport = passport};
        const int clientId = q.integer(QStringLiteral("C_ID"));
        Query b(db, QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where Client_ID=:C and MainBank=:T and Active=:T order by ID"));
        b.bind(QStringLiteral("C"), clientId).bind(QStringLiteral("T"), db.dialect().GetBool(true)).open();
        if (!b.isEmpty() && clientId > 0) {
            p.account = b.str(QStringLiteral("BankAccount"));
            p.bank = b.str(QStringLiteral("BankName"));
            p.cor = b.str(QStringLiteral("CorAccount"));
            p.bik = b.str(QStringLiteral("BIK"));
        }
        const auto [inn, kpp] = SplitInnKpp(col("ИННКПП"));
        putc("$КЛИЕНТ_РЕКВИЗИТЫ$", PartyRequisitesBlock(ctx, p));
        putc("$КЛИЕНТ_ИНН$", inn);
        putc("$КЛИЕНТ_КПП$", kpp);
        putc("$КЛИЕНТ_ОГРН$", col("ОГРН"));
    }
    putc("$ФИРМА_РЕКВИЗИТЫ$", LoadedFirmRequisites(ctx));
    putc("$ФИРМА_ИНН$", firm.INN);
    putc("$ФИРМА_КПП$", firm.KPP);
    putc("$ФИРМА_ОГРН$", firm.OGRN);
    putc("$ФИРМА_БАНК$", firm.BankName);
    putc("$ФИРМА_БИК$", firm.BIK);
    putc("$ФИРМА_КС$", firm.CorAccount);
    putc("$ФИРМА_РС$", firm.BankAccount);

    // The information codes, the newest value first; the contact for the
    // codes of the points; no code without a value stays.
    Query info(db, QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>'' order by Инфо.ID desc"));
    for (info.bind(QStringLiteral("ID"), h.orderId).open(); !info.eof(); info.next())
        put(info.str(QStringLiteral("ИнфоКод")), info.str(QStringLiteral("ПозИнфо")));
    putc("$ПОГРУЗКА_ЛИЦО$", col("Заказчик"));
    putc("$ПОГРУЗКА_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    putc("$РАЗГРУЗКА_ЛИЦО$", col("Заказчик"));
    putc("$РАЗГРУЗКА_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    for (codes.open(); !codes.eof(); codes.next())
        if (!codes.str(QStringLiteral("ИнфоКод")).isEmpty())
            put(codes.str(QStringLiteral("ИнфоКод")), QString());

    // The performer.
    putc("$ЗАМЕТКИ_ИСП$", col("Примечание"));
    putc("$ИСПОЛНИТЕЛЬ$", col("ИспПолнНаим"));
    putc("$ИСП_ВЛИЦЕ$", u' ' + col("ИспВЛице"));
    putc("$ИСП_ОСНОВ$", u' ' + col("ИспНаОсновании"));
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
    putc("$ИСП_РЕКВИЗИТЫ$", PartyRequisitesBlock(ctx, {.name = col("ИспПолнНаим"),
                                                        .innLine = crInnLine(q.integer(QStringLiteral("ИспКод")), col("ИспИННКПП")),
                                                        .ogrn = col("ИспОГРН"), .okato = col("ИспОКАТО"), .okpo = col("ИспОКПО"),
                                                        .legal = col("ИспАдрес"), .actual = col("ИспФактАдрес"),
                                                        .postal = col("ИспПочтАдрес"), .phone = col("ИспТел"), .fax = col("ИспФакс"),
                                                        .mail = col("ИспEMAIL"), .account = col("ИспРС"), .bank = col("ИспБанк"),
                                                        .cor = col("ИспКС"), .bik = col("ИспБИК")}));
    return v;
}

}  // namespace kv

/*
 * Fills a Word blank with the data of one order. OrderBlankPlaceholders reads the order's head,
 * loads its firm into the context's shared ExtractData, reads the order with its linked records as
 * one wide row, and turns it all into a list of placeholder and value pairs. FilledOrderBlank
 * gathers that list, opens the blank and has the pairs put in. The list is ordered and a key may
 * occur more than once: values from the order's information come first, fallbacks after them and
 * empty values last, so pairs must not be moved freely. OrderBlankNumber applies the same
 * numbering rule without a blank.
 */
#include "documents/OrderBlankDocument.h"

#include "documents/RequestTexts.h"

#include "documents/PDUnit.h"
#include "documents/SubWorkerRequest.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QRegularExpression>

#include <cmath>

namespace kv {

using db::Query;

namespace {

// A number as the blanks write it: its shortest form, a decimal comma, no
// grouping.
QString obNumber(double v)
{
    // Fifteen significant digits hide the binary noise of a double: 0.1 + 0.2 comes out as "0,3",
    // and 20 as "20" with no trailing zeros.
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// "; " of a route as line breaks.
QString obRouteLines(const QString& route)
{
    // The copy is needed because replace changes the string it is called on.
    return QString(route).replace(QStringLiteral("; "), QStringLiteral("\n"));
}

// The taxpayer line of a requisites block.
QString obInnLine(int code, const QString& pair)
{
    const auto [inn, kpp] = SplitInnKpp(pair);
    QString line = GetCodeType(code) + u' ' + inn;
    // The slash decides, not the second half: a pair without one prints the number alone, with no
    // КПП label.
    if (pair.contains(u'/'))
        line += QStringLiteral(" КПП ") + kpp;
    return line;
}

// Used for the signatures, so that an empty name still leaves a line to sign on.
QString obOrLine(const QString& s)
{
    return s.isEmpty() ? kRequestSignLine : s;
}

// Used for the cargo values, where a dash shows that nothing was given.
QString obOrDash(const QString& s)
{
    return s.isEmpty() ? kRequestDash : s;
}

// The few columns that both entry points need before or without the wide query: those that choose
// the number, the firm and the contract.
struct ObHead {
    QString orderNum, cltNum;
    QDateTime created;
    int firmId = 0, clientId = 0, contractType = 1;
};

ObHead obReadHead(AppContext& ctx, int orderId)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select OrderNum, CltNum, Создано, Фирма_ID, Клиент_ID, CltContract from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // Both entry points pass through here, so an order that is gone stops them with a message
    // before any placeholder is built.
    if (q.eof())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    ObHead h;
    h.orderNum = q.str(QStringLiteral("OrderNum"));
    h.cltNum = q.str(QStringLiteral("CltNum"));
    // A null date becomes an invalid QDateTime, which later code can tell from a real one.
    h.created = q.isNull(QStringLiteral("Создано")) ? QDateTime() : q.dateTime(QStringLiteral("Создано"));
    h.firmId = q.integer(QStringLiteral("Фирма_ID"));
    h.clientId = q.integer(QStringLiteral("Клиент_ID"));
    h.contractType = q.integer(QStringLiteral("CltContract"));
    // An order with contract type 0 counts as type 1, so the contract search has a type to look
    // for.
    if (h.contractType == 0)
        h.contractType = 1;
    return h;
}

QString obNumberOf(AppContext& ctx, const ObHead& h, int orderId)
{
    const auto& o = ctx.options().system;
    QString number = h.orderNum;
    // The client's number wins only when the option is on, the silent option is off and the number
    // is filled. With OrderNum "15" and CltNum "A-7" that gives "A-7"; turning the silent option
    // on gives "15". With neither number filled the order's ID stands in.
    if (o.ClientOrderNumber && !h.cltNum.isEmpty() && !o.SilentClientOrderNumber)
        number = h.cltNum;
    return number.isEmpty() ? QString::number(orderId) : number;
}

// The amount in words of the order's currency (roubles unless a foreign
// sum is set); the words of 0 for an amount that has none. A foreign sum
// without its currency's language file throws DocumentError.
QString obWords(AppContext& ctx, Money sum, int currencyId, bool foreign)
{
    QString file = QStringLiteral("Ruble.lng");
    if (foreign) {
        Query c(ctx.db(), QStringLiteral("select Язык from Валюты where ID=:ID"));
        c.bind(QStringLiteral("ID"), currencyId).open();
        // A currency whose row is missing gives an empty file name rather than falling back to
        // roubles, so a foreign sum is not spelled in the wrong currency.
        file = c.eof() ? QString() : c.str(QStringLiteral("Язык"));
    }
    return AmountInWords(ctx, sum, file);
}

}  // namespace

// The same number as $НОМЕР$ gets, without the "№ " in front.
QString OrderBlankNumber(AppContext& ctx, int orderId)
{
    return obNumberOf(ctx, obReadHead(ctx, orderId), orderId);
}

// Builds the pairs in the order in which they are to be applied. Most keys are added even when
// their value is empty, so that the placeholder itself does not stay in the finished document.
QList<QPair<QString, QString>> OrderBlankPlaceholders(AppContext& ctx, const OrderBlankRequest& r)
{
    db::Database& db = ctx.db();
    const ObHead head = obReadHead(ctx, r.orderId);
    ExtractData& firm = ctx.extractData();
    // Fills the context's shared object, not a local copy. The firm's placeholders and
    // LoadedFirmRequisites, far below, read it, so no other firm may be loaded in between.
    firm.LoadData(head.firmId);
    QList<QPair<QString, QString>> v;
    auto put = [&v](const char* key, const QString& value) { v << QPair<QString, QString>{QString::fromUtf8(key), value}; };
    const QString dmyFormat = QStringLiteral("dd.MM.yyyy");

    put("$ДОК_НОМЕР$", QStringLiteral("№ ") + r.docNum);
    put("$ДОК_ДАТА$", r.docDate.toString(dmyFormat));
    put("$ДОК_СРОК$", r.bestBefore.toString(dmyFormat));
    put("$НОМЕР$", QStringLiteral("№ ") + obNumberOf(ctx, head, r.orderId));
    put("$ДАТА$", RequestDate(head.created));
    QString contract;
    {
        // The contract is the one between this client and this firm of the order's type. Without
        // one the text stays empty and $ДОГОВОР$ is simply cleared.
        Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры where Клиент_ID=:C and Фирма_ID=:F and Тип=:T"));
        c.bind(QStringLiteral("C"), head.clientId).bind(QStringLiteral("F"), firm.ID).bind(QStringLiteral("T"), head.contractType).open();
        if (!c.eof()) {
            const QString literal = c.str(QStringLiteral("Literal"));
            // Literal, when filled, replaces the contract's plain number.
            contract = QStringLiteral("№ ") + (literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal) + QStringLiteral(" от ") +
                       RequestDate(c.dateTime(QStringLiteral("ДатаДоговора")));
        }
    }
    put("$ДОГОВОР$", contract);

    // This query stays open on its single row to the end of the function, because col and moment
    // read from it. The smaller lookups below therefore use Query objects of their own.
    Query q(db);
    // Values are read by bare column name, so columns that several tables share, such as ФИО,
    // Телефон and Код, carry aliases. A new column with a name already in the list needs one too.
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.StartTimeTo, Заказы.EndTimeTo,"));
    q.add(QStringLiteral("Клиенты.ПолноеНаим, Клиенты.Manager_ID, Оплата.Валюта_ID, Оплата.ВалютаКлт, Оплата.Сумма, Оплата.ОплатаКлиента,"));
    q.add(QStringLiteral("Оплата.СуммаДиспетчеру, Оплата.BonusSum, Оплата.Нал, Оплата.Пробег as КМ, Оплата.КлтУсл, Оплата.КлтСрок,"));
    q.add(QStringLiteral("Оплата.КлтСрокДата, Заказы.Загрузка, Заказы.Разгрузка, ТС.Наименование, Клиенты.EMAIL, Заказы.Груз,"));
    q.add(QStringLiteral("Заказы.Мест, Заказы.Вес, Заказы.Объем, Заказы.Комплектация, Заказы.Условия, Заказы.ТипЗагр, Заказы.ТипВыгр,"));
    q.add(QStringLiteral("Водители.DriverDoc, Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, Заказчики.ContactMail,"));
    q.add(QStringLiteral("Заказчики.Skype, Заказчики.ICQ, Водители.Водитель, Водители.Телефон as ВодительТел, Водители.ИНН as ВодительИНН,"));
    q.add(QStringLiteral("Водители.ДР, Водители.Паспорт, Водители.Прописка, Авто.Марка, Авто.Номер, Авто.Длина, Авто.Ширина, Авто.Высота,"));
    q.add(QStringLiteral("Авто.ГП, Исполнители.Примечание, Авто.MadeYear, Авто.DiagCard, Авто.DiagDate, Авто.Tach, Авто.Navi,"));
    q.add(QStringLiteral("Водители.DriveCat, Водители.DriveCatInfo, Заказы.Прицеп_ID, Клиенты.Адрес, Клиенты.ФактАдрес,"));
    q.add(QStringLiteral("Клиенты.ПочтАдрес, Клиенты.ИННКПП, Клиенты.ОГРН, Клиенты.ОКАТО, Клиенты.ОКПО, Клиенты.КлтТел, Клиенты.КлтФакс,"));
    q.add(QStringLiteral("Клиенты.Код as КлтКод, Клиенты.РС, Клиенты.Банк, Клиенты.КС, Клиенты.БИК, Клиенты.ВЛице, Клиенты.НаОсновании,"));
    q.add(QStringLiteral("Клиенты.Подпись, Клиенты.PayCond, Клиенты.DayForPay, Пользователи.ФИО as Автор, Пользователи.UserContact,"));
    q.add(QStringLiteral("Пользователи.UserMail, Клиенты.Контакты, Заказы.Заметки, Заказы.CltNum, Исполнители.ИспПолнНаим,"));
    q.add(QStringLiteral("Исполнители.ИспАдрес, Исполнители.ИспФактАдрес, Исполнители.ИспПочтАдрес, Исполнители.ИспИННКПП,"));
    q.add(QStringLiteral("Исполнители.ИспОГРН, Исполнители.ИспОКАТО, Исполнители.ИспОКПО, Исполнители.Код as ИспКод, Исполнители.ИспEMAIL,"));
    q.add(QStringLiteral("Исполнители.ИспТел, Исполнители.ИспФакс, Исполнители.ИспРС, Исполнители.ИспБанк, Исполнители.ИспКС,"));
    q.add(QStringLiteral("Исполнители.ИспБИК, Исполнители.ИспВЛице, Исполнители.ИспНаОсновании, Исполнители.ИспПодпись,"));
    q.add(QStringLiteral("ИспКонтакты.ФИО as Агент, ИспКонтакты.Телефон as АгентТел"));
    // Whatever the order lacks leaves only its own placeholders empty.
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Заказы.Creator_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), r.orderId).open();
    // Reads a text column of the current row; it holds q by reference and is valid only while q
    // stays on that row.
    const auto col = [&q](const char* name) { return q.str(QString::fromUtf8(name)); };
    const auto moment = [&q](const char* name) {
        const QString c = QString::fromUtf8(name);
        return q.isNull(c) ? QDateTime() : q.dateTime(c);
    };

    // The order's own payment condition comes first. A single "-" there means no condition at all,
    // while an empty one falls back to the client's PayCond.
    QString payCond = col("КлтУсл");
    if (payCond == u"-")
        payCond.clear();
    else if (payCond.isEmpty())
        payCond = col("PayCond");
    put("$УСЛ_ОПЛ$", payCond);
    put("$ФИРМА$", firm.FirmFullName);
    put("$ФИРМА_АДРЕС$", firm.Address);
    put("$ФИРМА_ПОЧТ_АДРЕС$", firm.PostAddress);
    put("$ФИРМА_ТЕЛ$", GetShowPhone(firm.Phone));
    put("$ФИРМА_ВЛИЦЕ$", u' ' + firm.ClientDirector);
    put("$ФИРМА_ОСНОВ$", u' ' + firm.ClientBasis);
    put("$ФИРМА_ПОДПИСЬ$", obOrLine(firm.DirMark));
    put("$КЛИЕНТ$", col("ПолноеНаим"));
    put("$КЛТ_N$", col("CltNum"));
    put("$КЛТ_ВЛИЦЕ$", u' ' + col("ВЛице"));
    put("$КЛТ_ОСНОВ$", u' ' + col("НаОсновании"));
    put("$EMAIL$", u' ' + col("EMAIL"));
    // Two keys carry the same value, so a blank may use either.
    put("$КЛТ_ПОДПИСЬ$", obOrLine(col("Подпись")));
    put("$КЛИЕНТ_ПОДПИСЬ$", obOrLine(col("Подпись")));
    put("$ПОГРУЗКА$", obRouteLines(col("Загрузка")));
    put("$РАЗГРУЗКА$", obRouteLines(col("Разгрузка")));
    // The settlements are taken from the route already split into lines, and the short forms
    // further down are made from these results, not from the raw route.
    const QString from = AddressSettlements(obRouteLines(col("Загрузка")));
    const QString to = AddressSettlements(obRouteLines(col("Разгрузка")));
    put("$ОТКУДА$", from);
    put("$КУДА$", to);
    put("$_ОТКУДА_$", ShortSettlements(from));
    put("$_КУДА_$", ShortSettlements(to));
    const QDateTime start = moment("НачалоЗаказа");
    const QDateTime end = moment("ОкончаниеЗаказа");
    // Gives the time window of a loading or unloading. Without a start there is no text, even if
    // the closing time is set; without a closing time an empty second part is passed on.
    const auto period = [&](const QDateTime& at, const char* toColumn) {
        if (!at.isValid())
            return QString();
        const QDateTime till = moment(toColumn);
        return GetTruePeriodTime(at.toString(QStringLiteral("HH:mm")), till.isValid() ? till.toString(QStringLiteral("HH:mm")) : QString());
    };
    put("$ДАТА_ПОГРУЗКИ$", RequestDate(start));
    put("$ВРЕМЯ_ПОГРУЗКИ$", period(start, "StartTimeTo"));
    put("$ДАТА_РАЗГРУЗКИ$", RequestDate(end));
    put("$ВРЕМЯ_РАЗГРУЗКИ$", period(end, "EndTimeTo"));
    put("$ЗАКАЗЧИК$", col("Заказчик"));
    put("$ЗАКАЗЧИК_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    // Each contact that is filled adds one line. The final trim removes the last line break, and
    // leaves an empty value when there is none.
    QString reach;
    if (!col("ContactMail").isEmpty())
        reach += QStringLiteral("E-mail: ") + col("ContactMail") + u'\n';
    if (!col("Skype").isEmpty())
        reach += QStringLiteral("Skype: ") + col("Skype") + u'\n';
    if (!col("ICQ").isEmpty())
        reach += QStringLiteral("ICQ: ") + col("ICQ") + u'\n';
    put("$ЗАКАЗЧИК_СВЯЗЬ$", reach.trimmed());
    // This is the user who created the order; the client's own manager is looked up separately
    // below.
    put("$МЕНЕДЖЕР$", col("Автор"));
    put("$КОНТАКТЫ$", col("UserContact"));
    put("$ЗАМЕТКИ$", col("Контакты"));
    put("$МЕНЕДЖЕР_EMAIL$", col("UserMail"));
    put("$КОММЕНТАРИЙ$", col("Заметки"));

    // Money: the client's currency when a sum in it is set.
    const double foreignSum = q.number(QStringLiteral("ВалютаКлт"));
    const int currencyId = q.integer(QStringLiteral("Валюта_ID"));
    // A foreign sum other than 0 replaces Сумма altogether; the two are not added.
    const Money sum = foreignSum != 0 ? Money::fromDouble(foreignSum) : q.money(QStringLiteral("Сумма"));
    const int cash = q.integer(QStringLiteral("Нал"));
    // The payment text and the VAT note by the one rule of the requests.
    const RequestMoney money = RequestMoneyTexts(ctx, sum, cash, start);
    QString kind = money.payName;
    QString vat = money.vatNote;
    // Foreign takes both a currency of 2 or more and a sum in it. With currency 1 the words stay
    // in roubles and the VAT note stays.
    const bool foreign = currencyId >= 2 && foreignSum != 0;
    // The VAT note is dropped for a foreign sum, while the payment name is kept.
    if (foreign)
        vat.clear();
    const QString words = obWords(ctx, sum, currencyId, foreign);
    QString term;
    // The date is shown when the setting is on and the order has a term. A paid order shows it
    // only if ShowPaymentLimitWhenPaid is on as well.
    if (ctx.options().system.ShowPaymentLimit &&
        !(q.boolean(QStringLiteral("ОплатаКлиента")) && !ctx.options().system.ShowPaymentLimitWhenPaid) &&
        q.boolean(QStringLiteral("КлтСрок")))
        term = QStringLiteral(", срок оплаты — до ") + RequestDate(moment("КлтСрокДата"));
    // The condition goes in front of the date. Each part begins with its own comma, so $РАСЧЕТ$
    // reads properly with both, with either or with neither.
    if (!payCond.isEmpty())
        term = QStringLiteral(", ") + payCond + term;
    const QString sumText = PlainAmount(sum);
    // The sum, the words in brackets and the VAT note in one value; $ИТОГО$ and $ПРОПИСЬЮ$ give
    // the first two singly, from the same strings.
    put("$СУММА$", sumText + QStringLiteral(" (") + words + u')' + vat);
    put("$ИТОГО$", sumText);
    put("$ПРОПИСЬЮ$", words);
    put("$РАСЧЕТ$", kind + term);
    const int days = q.integer(QStringLiteral("DayForPay"));
    // Fewer than one day means no term, so the placeholder is cleared rather than showing 0.
    put("$СРОК_ДН$", days >= 1 ? QString::number(days) : QString());
    // This amount and the bonus take the program's own currency text, even when the client's sum
    // is foreign. It is appended as it stands, with no blank added.
    put("$ДИСПЕТЧЕРУ$", PlainAmount(q.money(QStringLiteral("СуммаДиспетчеру"))) + ctx.caches().Currency);
    put("$БОНУС$", PlainAmount(q.money(QStringLiteral("BonusSum"))) + ctx.caches().Currency);

    // Pairs of placeholder and column that share one treatment; a further cargo field needs only
    // an entry here and its column in the query.
    const QList<QPair<const char*, const char*>> cargo = {
        {"$ГРУЗ$", "Груз"}, {"$МЕСТ$", "Мест"}, {"$ВЕС$", "Вес"}, {"$КУБ$", "Объем"}, {"$КОМПЛЕКТ$", "Комплектация"},
        {"$УСЛОВИЯ$", "Условия"}, {"$ТИП_ЗАГРУЗКИ$", "ТипЗагр"}, {"$ТИП_ВЫГРУЗКИ$", "ТипВыгр"}};
    for (const auto& [key, column] : cargo)
        put(key, obOrDash(col(column)));
    put("$ТИП$", col("Наименование"));
    put("$ВУ$", col("DriverDoc"));
    put("$ВУ_КАТ$", col("DriveCat") + u' ' + col("DriveCatInfo"));
    put("$ПРОПИСКА$", col("Прописка"));
    put("$КМ$", obNumber(q.number(QStringLiteral("КМ"))) + QStringLiteral(" км"));
    put("$ВЫПУСК$", col("MadeYear"));
    put("$ДК$", col("DiagCard") + QStringLiteral(" до ") + RequestDate(moment("DiagDate")));
    put("$ТАХ$", q.boolean(QStringLiteral("Tach")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    put("$НАВ$", q.boolean(QStringLiteral("Navi")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    QString manager, managerContacts;
    // Needs a lookup of its own because the main query already joins Пользователи for the order's
    // creator. An ID below 1, or a user who is gone, leaves both values empty.
    if (q.integer(QStringLiteral("Manager_ID")) >= 1) {
        Query m(db, QStringLiteral("select ФИО, UserContact from Пользователи where ID=:ID"));
        m.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Manager_ID"))).open();
        if (!m.eof()) {
            manager = m.str(QStringLiteral("ФИО"));
            managerContacts = m.str(QStringLiteral("UserContact"));
        }
    }
    put("$КЛТ_МЕНЕДЖЕР$", manager);
    put("$КЛТ_МЕНЕДЖЕР_КОНТАКТЫ$", managerContacts);
    put("$ВОДИТЕЛЬ$", col("Водитель") + QStringLiteral(", ") + LineBreaksAsCommas(col("ВодительТел")));
    put("$ВОДИТЕЛЬ_ФИО$", col("Водитель"));
    put("$ВОДИТЕЛЬ_ТЕЛ$", LineBreaksAsCommas(col("ВодительТел")));
    put("$ВОДИТЕЛЬ_ИНН$", col("ВодительИНН"));
    put("$ВОДИТЕЛЬ_ДР$", RequestDate(moment("ДР")));
    put("$ПАСПОРТ$", PassportLine(col("Паспорт")));
    // A trailer is one of 2 and up (1 is the program's "none").
    QString trailer;
    if (q.integer(QStringLiteral("Прицеп_ID")) >= 2) {
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Прицеп_ID"))).open();
        // A trailer whose row is gone counts as none, so $НОМЕР_ТС$ then shows the vehicle alone.
        if (!t.eof())
            trailer = t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    const QString vehicle = col("Марка") + u' ' + col("Номер");
    put("$ПРИЦЕП$", trailer);
    // Only this key joins the trailer to the vehicle; $ТРАНСПОРТ$ leaves it off and $ПРИЦЕП$ gives
    // it alone.
    put("$НОМЕР_ТС$", trailer.isEmpty() ? vehicle : vehicle + QStringLiteral(", п/п ") + trailer);
    put("$ТРАНСПОРТ$", vehicle);
    put("$АВТО_МАРКА$", col("Марка"));
    put("$АВТО_НОМЕР$", col("Номер"));
    // A null capacity leaves just the unit, so it is not mistaken for a capacity of 0.
    put("$ТОННАЖ$", (q.isNull(QStringLiteral("ГП")) ? QString() : obNumber(q.number(QStringLiteral("ГП")))) + QStringLiteral(" т"));
    // The vehicle's dimensions and their volume; none while a dimension is
    // not given or the length is 0.
    QString size;
    // The null test has to be separate, because the numbers read on the next line do not tell a
    // missing dimension from 0.
    const bool given = !q.isNull(QStringLiteral("Длина")) && !q.isNull(QStringLiteral("Ширина")) && !q.isNull(QStringLiteral("Высота"));
    const double l = q.number(QStringLiteral("Длина")), w = q.number(QStringLiteral("Ширина")), h = q.number(QStringLiteral("Высота"));
    // 6 by 2.4 by 2.5 gives "6 x 2,4 x 2,5 (36 м3)". The product is rounded to six decimals, so
    // the noise of multiplying doubles does not reach the text.
    if (given && l != 0)
        size = obNumber(l) + QStringLiteral(" x ") + obNumber(w) + QStringLiteral(" x ") + obNumber(h) + QStringLiteral(" (") +
               obNumber(std::round(l * w * h * 1e6) / 1e6) + QStringLiteral(" м3)");
    put("$ГАБАРИТЫ$", size);

    const auto [clientInn, clientKpp] = SplitInnKpp(col("ИННКПП"));
    // The fields are matched by position: name, number line, the three registry codes, three
    // addresses, phone, fax, e-mail, then the four bank fields. The performer's block below uses
    // the same order, and a swap would put a value in another field's place.
    put("$КЛИЕНТ_РЕКВИЗИТЫ$",
        PartyRequisitesBlock(ctx, {col("ПолноеНаим"), obInnLine(q.integer(QStringLiteral("КлтКод")), col("ИННКПП")), col("ОГРН"),
                                   col("ОКАТО"), col("ОКПО"), col("Адрес"), col("ФактАдрес"), col("ПочтАдрес"), col("КлтТел"),
                                   col("КлтФакс"), col("EMAIL"), col("РС"), col("Банк"), col("КС"), col("БИК")}));
    put("$КЛИЕНТ_ИНН$", clientInn);
    put("$КЛИЕНТ_КПП$", clientKpp);
    put("$КЛИЕНТ_ОГРН$", col("ОГРН"));
    // Takes no firm of its own; it relies on the one loaded at the top of this function.
    put("$ФИРМА_РЕКВИЗИТЫ$", LoadedFirmRequisites(ctx));
    put("$ФИРМА_ИНН$", firm.INN);
    put("$ФИРМА_КПП$", firm.KPP);
    put("$ФИРМА_ОГРН$", firm.OGRN);
    put("$ФИРМА_БАНК$", firm.BankName);
    put("$ФИРМА_БИК$", firm.BIK);
    put("$ФИРМА_КС$", firm.CorAccount);
    put("$ФИРМА_РС$", firm.BankAccount);

    // The order's information positions (the newest of a code wins), the
    // contact where they give none, and no code without a value stays.
    Query info(db, QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>'' order by Инфо.ID desc"));
    // The rows come newest first and are added in that order, so for a code that occurs twice the
    // newer value stands ahead of the older. They also come before the contact fallbacks, which is
    // what lets them win.
    info.bind(QStringLiteral("ID"), r.orderId).open();
    for (; !info.eof(); info.next())
        v << QPair<QString, QString>{info.str(QStringLiteral("ИнфоКод")), info.str(QStringLiteral("ПозИнфо"))};
    // Fallbacks: they count only where no information position above carries the same code, so
    // these four lines must stay below that loop.
    put("$ПОГРУЗКА_ЛИЦО$", col("Заказчик"));
    put("$РАЗГРУЗКА_ЛИЦО$", col("Заказчик"));
    put("$ПОГРУЗКА_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    put("$РАЗГРУЗКА_ТЕЛ$", LineBreaksAsCommas(col("ЗаказчикТел")));
    // Clears the codes that are still unfilled, by adding each with an empty value. It has to
    // follow the fallbacks, otherwise the contact's name and phone would be wiped out before they
    // were used. A code that is itself empty is skipped, as there is no placeholder to look for.
    Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    for (codes.open(); !codes.eof(); codes.next())
        if (!codes.str(QStringLiteral("ИнфоКод")).isEmpty())
            v << QPair<QString, QString>{codes.str(QStringLiteral("ИнфоКод")), QString()};

    // From here on the values belong to the performer of the order; without one the outer join
    // leaves these columns null.
    put("$ЗАМЕТКИ_ИСП$", col("Примечание"));
    put("$ИСПОЛНИТЕЛЬ$", col("ИспПолнНаим"));
    put("$ИСП_ВЛИЦЕ$", u' ' + col("ИспВЛице"));
    put("$ИСП_ОСНОВ$", u' ' + col("ИспНаОсновании"));
    // As for the firm and the client, a missing signatory leaves the signing line.
    put("$ИСП_ПОДПИСЬ$", obOrLine(col("ИспПодпись")));
    put("$ИСП_EMAIL$", u' ' + col("ИспEMAIL"));
    // The two halves are printed singly here, while the block below takes the unsplit pair, since
    // obInnLine needs to see the slash.
    const auto [performerInn, performerKpp] = SplitInnKpp(col("ИспИННКПП"));
    put("$ИСП_ИНН$", performerInn);
    put("$ИСП_КПП$", performerKpp);
    put("$ИСП_ОГРН$", col("ИспОГРН"));
    put("$ИСП_КОНТАКТ$", col("Агент"));
    put("$ИСП_КОНТАКТ_ТЕЛ$", col("АгентТел"));
    put("$ИСП_РЕКВИЗИТЫ$",
        PartyRequisitesBlock(ctx, {col("ИспПолнНаим"), obInnLine(q.integer(QStringLiteral("ИспКод")), col("ИспИННКПП")),
                                   col("ИспОГРН"), col("ИспОКАТО"), col("ИспОКПО"), col("ИспАдрес"), col("ИспФактАдрес"),
                                   col("ИспПочтАдрес"), col("ИспТел"), col("ИспФакс"), col("ИспEMAIL"), col("ИспРС"), col("ИспБанк"),
                                   col("ИспКС"), col("ИспБИК")}));
    return v;
}

office::WordDocument FilledOrderBlank(AppContext& ctx, const OrderBlankRequest& r)
{
    // The values are gathered before the blank is opened, so an order that cannot be read is
    // reported without touching the file.
    const QList<QPair<QString, QString>> values = OrderBlankPlaceholders(ctx, r);
    // The lambda lets doc be initialised directly from the try block. A failure to open is turned
    // into a DocumentError that keeps the original message; errors raised later, while the blank
    // is being filled, are not converted here.
    office::WordDocument doc = [&] {
        try {
            return office::WordDocument::open(r.blankFile);
        } catch (const office::OfficeError& e) {
            throw DocumentError(QStringLiteral("Ошибка"),
                                QStringLiteral("Бланк <b>не открыт</b>:<br>%1").arg(e.message()));
        }
    }();
    // With the setting on, three keys are named for the headers: the order's number, its date and
    // the client's number. With it off the list is empty.
    const bool headers = ctx.options().system.HeaderData;
    office::FillBlank(doc, values,
                      headers ? QStringList{QStringLiteral("$НОМЕР$"), QStringLiteral("$ДАТА$"), QStringLiteral("$КЛТ_N$")}
                              : QStringList());
    // The document is handed back filled and open; saving, showing or printing it is left to the
    // caller.
    return doc;
}

}  // namespace kv

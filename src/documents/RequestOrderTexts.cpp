/*
 * Turns the row of an order and the cards around it into pairs of placeholder and text for the
 * request blanks. Each Put function appends its pairs to the caller's RequestValues and neither
 * looks up nor replaces what is there, so one key may come twice and the order of the calls
 * counts. The functions that take the order's query read the current row by column name and do not
 * move it, so the caller must have it open on the right row, with the columns they name selected.
 * Further tables, such as trailers, subcontracted vehicles and co-managers, are read with queries
 * of their own. UseMainBank stands apart: it changes a party's requisites before they are written
 * out.
 */
#include "documents/RequestOrderTexts.h"

#include "documents/PDUnit.h"
#include "documents/RequestTexts.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

namespace kv {

using db::Query;

namespace {

// Appends, never overwrites: a second call with the same key leaves two pairs in the list. The key
// is decoded as UTF-8, so the source must be kept in that encoding for the Cyrillic keys to match
// the blanks.
void rqPut(RequestValues& v, const char* key, const QString& value)
{
    v << QPair<QString, QString>{QString::fromUtf8(key), value};
}

// Reads the current row; the name is decoded as UTF-8 like the keys.
QString rqColumn(Query& q, const char* name)
{
    return q.str(QString::fromUtf8(name));
}

// A column stored as a number, written as the documents write numbers
// (decimal comma); "" when not given.
QString rqNumberColumn(Query& q, const char* name)
{
    // Null is tested before the number is read, so a size or tonnage that was not given stays
    // empty instead of being printed as a number.
    const QString c = QString::fromUtf8(name);
    return q.isNull(c) ? QString() : GeneralNumber(q.number(c));
}

}  // namespace

// With number control on, only number counts, and zero or less gives an empty text without the
// sign. With it off, shown is used and the order's ID stands in when shown is empty: shown "" and
// orderId 482 give "№ 482".
void PutRequestNumber(AppContext& ctx, RequestValues& v, int number, bool numberControl, const QString& shown, int orderId)
{
    if (numberControl)
        rqPut(v, "$НОМЕР$", number > 0 ? QStringLiteral("№ ") + QString::number(number) : QString());
    else
        rqPut(v, "$НОМЕР$", QStringLiteral("№ ") + (shown.isEmpty() ? QString::number(orderId) : shown));
    // The clock is read once, so $СЕГОДНЯ$ and $СЕЙЧАС$ cannot fall on different days around
    // midnight.
    const QDateTime now = ctx.clock().now();
    rqPut(v, "$СЕГОДНЯ$", now.toString(QStringLiteral("dd.MM.yyyy")));
    rqPut(v, "$СЕЙЧАС$", now.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));
}

// With a contract the paper is a request under it, and its number and date go into $ДАТА$ as a
// second line; without one the title itself becomes "ДОГОВОР-ЗАЯВКА". All three keys are put in
// both branches, so no raw key is left. The query c is read only when found is true and must then
// stand on the contract's row.
void PutRequestContract(RequestValues& v, const QDateTime& created, Query& c, bool found)
{
    if (found) {
        // The contract's Literal goes before its plain number when it is filled in.
        const QString n = c.str(QStringLiteral("Literal")).isEmpty() ? c.str(QStringLiteral("Договор")) : c.str(QStringLiteral("Literal"));
        const QString date = RequestDate(c.dateTime(QStringLiteral("ДатаДоговора")));
        rqPut(v, "$ДОГОВОР$", QStringLiteral("№ ") + n + QStringLiteral(" от ") + date);
        rqPut(v, "$ДАТА$", RequestDate(created) + QStringLiteral("\nпо договору № ") + n + QStringLiteral(" от ") + date);
        rqPut(v, "$ЗАГОЛОВОК$", QStringLiteral("ЗАЯВКА"));
    } else {
        rqPut(v, "$ДОГОВОР$", QString());
        rqPut(v, "$ДАТА$", RequestDate(created));
        rqPut(v, "$ЗАГОЛОВОК$", QStringLiteral("ДОГОВОР-ЗАЯВКА"));
    }
}

// The order's condition wins, an empty one falls back to the party's, and a single "-" means that
// none is to be printed. With "5 дней" on the party's card, "" gives "5 дней" and "-" gives "".
// When the result is passed on as the condition of the sum, PutRequestSum drops the comma before
// an empty one.
QString RequestPayCondition(const QString& ofOrder, const QString& ofParty)
{
    if (ofOrder == u"-")
        return QString();
    return ofOrder.isEmpty() ? ofParty : ofOrder;
}

void PutRequestFirm(RequestValues& v, const ExtractData& firm)
{
    rqPut(v, "$ФИРМА$", firm.FirmFullName);
    rqPut(v, "$ФИРМА_АДРЕС$", firm.Address);
    rqPut(v, "$ФИРМА_ПОЧТ_АДРЕС$", firm.PostAddress);
    rqPut(v, "$ФИРМА_ТЕЛ$", GetShowPhone(firm.Phone));
    // The leading space belongs to the value, because the blanks write "в лице" and "на основании"
    // right up against the keys.
    rqPut(v, "$ФИРМА_ВЛИЦЕ$", u' ' + firm.ClientDirector);
    rqPut(v, "$ФИРМА_ОСНОВ$", u' ' + firm.ClientBasis);
    // Without a signatory's name a line is left to sign by hand.
    rqPut(v, "$ФИРМА_ПОДПИСЬ$", firm.DirMark.isEmpty() ? kRequestSignLine : firm.DirMark);
}

// The whole block comes from the firm loaded in the context, the single fields from the firm
// passed in. Both must be the same firm, or the block and the fields will contradict each other.
void PutRequestFirmRequisites(AppContext& ctx, RequestValues& v, const ExtractData& firm)
{
    rqPut(v, "$ФИРМА_РЕКВИЗИТЫ$", LoadedFirmRequisites(ctx));
    rqPut(v, "$ФИРМА_ИНН$", firm.INN);
    rqPut(v, "$ФИРМА_КПП$", firm.KPP);
    rqPut(v, "$ФИРМА_ОГРН$", firm.OGRN);
    rqPut(v, "$ФИРМА_БАНК$", firm.BankName);
    rqPut(v, "$ФИРМА_БИК$", firm.BIK);
    rqPut(v, "$ФИРМА_КС$", firm.CorAccount);
    rqPut(v, "$ФИРМА_РС$", firm.BankAccount);
}

// Null becomes an invalid moment, which callers can test with isValid before they format it.
QDateTime RequestMoment(Query& row, const char* name)
{
    const QString c = QString::fromUtf8(name);
    return row.isNull(c) ? QDateTime() : row.dateTime(c);
}

// Works in a chain: the addresses are numbered, the settlements are taken from the numbered text,
// and the short form from those settlements. A change in the numbering therefore also reaches
// $ОТКУДА$, $КУДА$ and their short forms.
void PutRequestRoute(RequestValues& v, Query& q)
{
    const QString load = NumberedAddresses(rqColumn(q, "Загрузка"));
    const QString unload = NumberedAddresses(rqColumn(q, "Разгрузка"));
    rqPut(v, "$ПОГРУЗКА$", load);
    rqPut(v, "$РАЗГРУЗКА$", unload);
    const QString from = AddressSettlements(load), to = AddressSettlements(unload);
    rqPut(v, "$ОТКУДА$", from);
    rqPut(v, "$КУДА$", to);
    rqPut(v, "$_ОТКУДА_$", ShortSettlements(from));
    rqPut(v, "$_КУДА_$", ShortSettlements(to));
    // Gives the time window of one end of the route. Without a start it is empty, even if the
    // closing time is set; without a closing time an empty second part is passed on. A start at
    // 08:00 with StartTimeTo at 12:00 passes "08:00" and "12:00".
    const auto period = [&q](const QDateTime& at, const char* till) {
        if (!at.isValid())
            return QString();
        const QDateTime t = RequestMoment(q, till);
        return GetTruePeriodTime(at.toString(QStringLiteral("HH:mm")), t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString());
    };
    const QDateTime start = RequestMoment(q, "НачалоЗаказа");
    const QDateTime end = RequestMoment(q, "ОкончаниеЗаказа");
    rqPut(v, "$ДАТА_ПОГРУЗКИ$", RequestDate(start));
    rqPut(v, "$ВРЕМЯ_ПОГРУЗКИ$", period(start, "StartTimeTo"));
    rqPut(v, "$ДАТА_РАЗГРУЗКИ$", RequestDate(end));
    rqPut(v, "$ВРЕМЯ_РАЗГРУЗКИ$", period(end, "EndTimeTo"));
}

// The query runs for any ID, but its row counts only when the ID is above zero. Otherwise all
// three keys get the dash, so the blank never shows a co-manager in part.
void PutRequestCoManager(db::Database& db, RequestValues& v, int coManager)
{
    Query cm(db, QStringLiteral("select ФИО, UserMail, UserContact from Пользователи where ID=:ID"));
    cm.bind(QStringLiteral("ID"), coManager).open();
    const bool hasCo = coManager > 0 && !cm.isEmpty();
    rqPut(v, "$СО-МЕНЕДЖЕР$", hasCo ? cm.str(QStringLiteral("ФИО")) : kRequestDash);
    rqPut(v, "$СО-МЕНЕДЖЕР_EMAIL$", hasCo ? cm.str(QStringLiteral("UserMail")) : kRequestDash);
    rqPut(v, "$СО-МЕНЕДЖЕР_КОНТАКТЫ$", hasCo ? cm.str(QStringLiteral("UserContact")) : kRequestDash);
}

// Puts the sum, its words and the terms of payment. The struct s names the columns of the payment
// limit, so the same code can serve different sides of an order; those columns must be in q.
void PutRequestSum(AppContext& ctx, RequestValues& v, Query& q, const RequestSum& s, bool clearInsurance)
{
    db::Database& db = ctx.db();
    const SystemOptions& o = ctx.options().system;
    const ReferenceCaches& caches = ctx.caches();
    QString vatNote = s.vatNote;
    QString language = QStringLiteral("Ruble.lng");
    const int currencyId = q.integer(QStringLiteral("Валюта_ID"));
    // Both tests are needed: the order's currency must be above 1 and the sum itself marked as
    // foreign. Otherwise the VAT note given by the caller and the rouble words stay.
    if (currencyId > 1 && s.foreign) {
        // The kind as the pay-type list shows it, which is not the order of
        // the stored kinds.
        vatNote = QStringLiteral(", ") + PayTypeName(caches.PAY_TYPE, s.payKind);
        // Its words are the currency's, or the sum is refused: never roubles.
        Query l(db, QStringLiteral("select Язык from Валюты where ID=:ID"));
        // A currency that is not found gives an empty language instead of keeping the rouble file
        // set above.
        l.bind(QStringLiteral("ID"), currencyId).open();
        language = l.isEmpty() ? QString() : l.str(QStringLiteral("Язык"));
    }
    const QString words = AmountInWordsOrFail(ctx, s.sum, language);
    const QString currency = caches.Currency;
    rqPut(v, "$СУММА$", PlainAmount(s.sum) + QStringLiteral(" (") + words + u')' + vatNote);
    rqPut(v, "$ИТОГО$", PlainAmount(s.sum));
    rqPut(v, "$ПРОПИСЬЮ$", words);
    QString deadline;
    // The deadline needs the general option and the order's own limit flag. Once the paid column
    // is true it disappears, unless ShowPaymentLimitWhenPaid is on.
    if (o.ShowPaymentLimit && q.boolean(QString::fromUtf8(s.limitColumn)) &&
        (!q.boolean(QString::fromUtf8(s.paidColumn)) || o.ShowPaymentLimitWhenPaid))
        deadline = QStringLiteral(", срок оплаты — до ") + RequestDate(RequestMoment(q, s.limitDateColumn));
    // Each part brings its own comma, so a missing condition or deadline leaves no stray one:
    // "наличные" with "5 дней" gives "наличные, 5 дней".
    rqPut(v, "$РАСЧЕТ$", s.payName + (s.condition.isEmpty() ? QString() : QStringLiteral(", ") + s.condition) + deadline);
    const int days = q.integer(QStringLiteral("DayForPay"));
    rqPut(v, "$СРОК_ДН$", days > 0 ? QString::number(days) : QString());
    rqPut(v, "$ДИСПЕТЧЕРУ$", PlainAmount(q.money(QStringLiteral("СуммаДиспетчеру"))) + currency);
    rqPut(v, "$БОНУС$", PlainAmount(q.money(QStringLiteral("BonusSum"))) + currency);
    // With the service on, both keys are put, and the insurance stays empty unless Insurer is 2.
    // With it off, clearInsurance decides: true empties both keys, false puts no pair at all and
    // leaves them to the caller.
    if (o.InsuranceService) {
        const Money cargo = q.money(QStringLiteral("CargoCost")), insurance = q.money(QStringLiteral("Insurance"));
        rqPut(v, "$ГрузСтоимость$", PlainAmount(cargo) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, cargo, language) + u')');
        rqPut(v, "$Страховка$", q.integer(QStringLiteral("Insurer")) == 2
                                  ? PlainAmount(insurance) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, insurance, language) + u')'
                                  : QString());
    } else if (clearInsurance) {
        rqPut(v, "$ГрузСтоимость$", QString());
        rqPut(v, "$Страховка$", QString());
    }
}

void PutRequestCargo(RequestValues& v, Query& q)
{
    const QList<QPair<const char*, const char*>> cargo = {
        {"$ГРУЗ$", "Груз"}, {"$МЕСТ$", "Мест"}, {"$ВЕС$", "Вес"}, {"$КУБ$", "Объем"}, {"$КОМПЛЕКТ$", "Комплектация"},
        {"$УСЛОВИЯ$", "Условия"}, {"$ТИП_ЗАГРУЗКИ$", "ТипЗагр"}, {"$ТИП_ВЫГРУЗКИ$", "ТипВыгр"}};
    // An empty cargo field prints a dash, so a reader sees that it was not given; the vehicle and
    // driver fields below are put as they are.
    for (const auto& [key, name] : cargo)
        rqPut(v, key, rqColumn(q, name).isEmpty() ? kRequestDash : rqColumn(q, name));
    rqPut(v, "$ТИП$", rqColumn(q, "Наименование"));
    rqPut(v, "$ВУ$", rqColumn(q, "DriverDoc"));
    rqPut(v, "$ВУ_КАТ$", rqColumn(q, "DriveCat") + u' ' + rqColumn(q, "DriveCatInfo"));
    rqPut(v, "$ПРОПИСКА$", rqColumn(q, "Прописка"));
    rqPut(v, "$КМ$", GeneralNumber(q.number(QStringLiteral("КМ"))) + QStringLiteral(" км"));
    rqPut(v, "$ВЫПУСК$", rqColumn(q, "MadeYear"));
    rqPut(v, "$ДК$", rqColumn(q, "DiagCard") + QStringLiteral(" до ") + RequestDate(RequestMoment(q, "DiagDate")));
    rqPut(v, "$ТАХ$", q.boolean(QStringLiteral("Tach")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    rqPut(v, "$НАВ$", q.boolean(QStringLiteral("Navi")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
}

// Start is the moment of loading for which the ownership texts are chosen; the remaining texts do
// not depend on it.
void PutRequestDriverAndVehicle(db::Database& db, RequestValues& v, Query& q, const QDateTime& start)
{
    const auto col = [&q](const char* name) { return rqColumn(q, name); };
    rqPut(v, "$ВОДИТЕЛЬ$", col("Водитель") + QStringLiteral(", ") + LineBreaksAsCommas(col("ВодительТел")));
    rqPut(v, "$ВОДИТЕЛЬ_ФИО$", col("Водитель"));
    rqPut(v, "$ВОДИТЕЛЬ_ТЕЛ$", LineBreaksAsCommas(col("ВодительТел")));
    rqPut(v, "$ВОДИТЕЛЬ_ИНН$", col("ИНН"));
    rqPut(v, "$ВОДИТЕЛЬ_ДР$", RequestDate(RequestMoment(q, "ДР")));
    rqPut(v, "$ПАСПОРТ$", PassportLine(col("Паспорт")));
    QString trailer;
    // The trailer is looked up only for an ID of 2 or more. Below that, or when no row is found,
    // the text stays empty.
    if (q.integer(QStringLiteral("Прицеп_ID")) >= 2) {
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), q.integer(QStringLiteral("Прицеп_ID"))).open();
        if (!t.isEmpty())
            trailer = t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    rqPut(v, "$ПРИЦЕП$", trailer);
    const QString vehicle = col("Марка") + u' ' + col("Номер");
    // The trailer is added after ", п/п " only when there is one, so $НОМЕР_ТС$ equals $ТРАНСПОРТ$
    // for a vehicle without a trailer.
    rqPut(v, "$НОМЕР_ТС$", vehicle + (trailer.isEmpty() ? QString() : QStringLiteral(", п/п ") + trailer));
    rqPut(v, "$ТРАНСПОРТ$", vehicle);
    rqPut(v, "$АВТО_МАРКА$", col("Марка"));
    rqPut(v, "$АВТО_НОМЕР$", col("Номер"));
    rqPut(v, "$ТОННАЖ$", rqNumberColumn(q, "ГП") + QStringLiteral(" т"));
    const auto [ownCode, ownText] = OwnershipTexts(q.integer(QStringLiteral("Ownership")), start);
    rqPut(v, "$ТИП_ВЛ$", ownCode);
    rqPut(v, "$ТИП_ВЛАДЕНИЯ$", ownText);
    rqPut(v, "$СТС$", col("STS"));
    rqPut(v, "$ГАБАРИТЫ$", DimensionsText(rqNumberColumn(q, "Длина"), rqNumberColumn(q, "Ширина"), rqNumberColumn(q, "Высота")));
}

// Fills the numbered keys of the multimodal blanks. Slot 1 is the order's own driver and vehicle,
// with the loading address as its route; the subcontracted ones follow by ID. An order with two of
// them fills slots 1 to 3 and leaves 4 and 5 empty.
void PutRequestSlots(db::Database& db, RequestValues& v, Query& q, int orderId)
{
    // Filled by position below, and all nine fields are strings, so a changed order here would
    // swap values without an error from the compiler.
    struct Slot {
        QString driver, phone, inn, born, licence, make, plate, route, passport;
    };
    const auto col = [&q](const char* name) { return rqColumn(q, name); };
    QList<Slot> slots;
    slots << Slot{col("Водитель"), GetShowPhone(col("ВодительТел")), col("ИНН"), RequestDate(RequestMoment(q, "ДР")), col("DriverDoc"),
                  col("Марка"), col("Номер"), col("Загрузка"), PassportLine(col("Паспорт"))};
    Query s(db);
    s.add(QStringLiteral("select Водители.Водитель, Водители.Телефон, Водители.ИНН, Водители.ДР, Водители.Паспорт, Водители.DriverDoc,"));
    s.add(QStringLiteral("Авто.Марка, Авто.Номер, Привлечены.Маршрут from Привлечены"));
    // Left joins keep a subcontracted row that has no driver or vehicle yet, so it still takes its
    // number and the later ones do not move up.
    s.add(QStringLiteral("left join Водители on Водители.ID=Привлечены.Водитель_ID left join Авто on Авто.ID=Привлечены.Авто_ID"));
    s.add(QStringLiteral("where Привлечены.Заказ_ID=:ID order by Привлечены.ID"));
    for (s.bind(QStringLiteral("ID"), orderId).open(); !s.eof(); s.next())
        slots << Slot{s.str(QStringLiteral("Водитель")), GetShowPhone(s.str(QStringLiteral("Телефон"))), s.str(QStringLiteral("ИНН")),
                      RequestDate(RequestMoment(s, "ДР")), s.str(QStringLiteral("DriverDoc")), s.str(QStringLiteral("Марка")),
                      s.str(QStringLiteral("Номер")), s.str(QStringLiteral("Маршрут")), PassportLine(s.str(QStringLiteral("Паспорт")))};
    // Pads to the five numbered lines of the blanks, so their unused keys become empty text. More
    // than five slots are not cut.
    while (slots.size() < 5)
        slots << Slot{};
    for (int i = 0; i < slots.size(); ++i) {
        const Slot& sl = slots[i];
        // The closing sign is part of the suffix: i = 1 gives "2$" and so "$ВОДИТЕЛЬ_2$".
        const QString n = QString::number(i + 1) + u'$';
        v << QPair<QString, QString>{QStringLiteral("$ВОДИТЕЛЬ_") + n, sl.driver} << QPair<QString, QString>{QStringLiteral("$ТЕЛ_") + n, sl.phone}
          << QPair<QString, QString>{QStringLiteral("$ВОДИТЕЛЬ_ИНН_") + n, sl.inn}
          << QPair<QString, QString>{QStringLiteral("$ВОДИТЕЛЬ_ДР_") + n, sl.born} << QPair<QString, QString>{QStringLiteral("$ВУ_") + n, sl.licence}
          << QPair<QString, QString>{QStringLiteral("$МАРКА_") + n, sl.make} << QPair<QString, QString>{QStringLiteral("$НОМЕР_") + n, sl.plate}
          << QPair<QString, QString>{QStringLiteral("$МАРШРУТ_") + n, sl.route}
          << QPair<QString, QString>{QStringLiteral("$ПАСПОРТ_") + n, sl.passport};
    }
}

// Puts three layers in order: what was entered for this order, then the order's contact as a
// default, then an empty text for each known code. This works only if the earliest pair of a key
// wins, so the layers must not be swapped.
void PutRequestInfoCodes(db::Database& db, RequestValues& v, Query& q, int orderId)
{
    // Newest entries first, so when a code was entered twice the later entry comes before the
    // older one. Empty texts are left out, or they would hide the defaults below.
    Query info(db, QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>'' order by Инфо.ID desc"));
    for (info.bind(QStringLiteral("ID"), orderId).open(); !info.eof(); info.next())
        v << QPair<QString, QString>{info.str(QStringLiteral("ИнфоКод")), info.str(QStringLiteral("ПозИнфо"))};
    rqPut(v, "$ПОГРУЗКА_ЛИЦО$", rqColumn(q, "Заказчик"));
    rqPut(v, "$ПОГРУЗКА_ТЕЛ$", LineBreaksAsCommas(rqColumn(q, "ЗаказчикТел")));
    rqPut(v, "$РАЗГРУЗКА_ЛИЦО$", rqColumn(q, "Заказчик"));
    rqPut(v, "$РАЗГРУЗКА_ТЕЛ$", LineBreaksAsCommas(rqColumn(q, "ЗаказчикТел")));
    // Codes without an entry for this order get an empty text, so their keys do not stay in the
    // paper. The query drops null codes, the test in the loop those stored as empty text.
    Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    for (codes.open(); !codes.eof(); codes.next())
        if (!codes.str(QStringLiteral("ИнфоКод")).isEmpty())
            v << QPair<QString, QString>{codes.str(QStringLiteral("ИнфоКод")), QString()};
}

// Replaces the bank details by those of the owner's main active account; if several are marked,
// the lowest ID is taken. Without such an account, or with an owner ID of zero or less, p keeps
// what it had. The four fields change together, so details of two banks are never mixed.
void UseMainBank(db::Database& db, PartyRequisites& p, BankOwner owner, int ownerId)
{
    Query b(db, owner == BankOwner::Client
                    ? QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where Client_ID=:O and MainBank=:T and Active=:T order by ID")
                    : QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where Worker_ID=:O and MainBank=:T and Active=:T order by ID"));
    b.bind(QStringLiteral("O"), ownerId).bind(QStringLiteral("T"), db.dialect().GetBool(true)).open();
    if (!b.isEmpty() && ownerId > 0) {
        p.account = b.str(QStringLiteral("BankAccount"));
        p.bank = b.str(QStringLiteral("BankName"));
        p.cor = b.str(QStringLiteral("CorAccount"));
        p.bik = b.str(QStringLiteral("BIK"));
    }
}

}  // namespace kv

/*
 * Turns one order stage given to a subcontractor into a filled Word request and a file to mail.
 * ReadSubRequestHeads runs first, and its SubRequestHeads feeds the file number, the placeholder
 * list and the search for the blank. FilledSubRequest joins the last two: it opens the blank and
 * replaces the placeholders in the order SubRequestPlaceholders lists them. That order is the
 * priority between sources, with the stage's own data first, then the order's, then empty values.
 * Numbering is left to the performers' request functions. SaveSubRequestPdf takes the finished
 * document and falls back to a .docx when no PDF appears on disk.
 */
#include "documents/SubWorkerRequest.h"

#include "documents/PerformerRequest.h"
#include "documents/RequestTexts.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace kv {

using db::Query;

namespace {

// Goes into the signature places when the firm or the performer has no signature text, so that a
// line is printed there and not nothing.
const QString kLine17 = QStringLiteral("_________________");
const QString kDash = QString(QChar(0x2014));

// An invalid date becomes an empty string, so a missing date leaves its place blank on the paper.
QString dmy(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Puts a phone field of several lines on one line, as the driver's and the customer's phones stand
// inside a sentence or a table cell.
QString commas(const QString& s)
{
    QString t = s;
    // The pair goes first: "a\r\nb" becomes "a, b" here, while replacing the single characters
    // first would give "a, , b".
    t.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    t.replace(u'\n', QStringLiteral(", "));
    t.replace(u'\r', QStringLiteral(", "));
    return t;
}

// Only an empty string becomes a dash; a stored "0" is printed as it is.
QString orDash(const QString& s)
{
    return s.isEmpty() ? kDash : s;
}

}  // namespace

// A missing order or stage stops the request, but a missing performer does not: the name stays
// empty, and SubRequestBlankPath handles that case.
SubRequestHeads ReadSubRequestHeads(AppContext& ctx, int orderId, int stageId)
{
    SubRequestHeads h;
    Query o(ctx.db(), QStringLiteral("select OrderNum, ФирмаИсп_ID, НомерЗаявки_Исп from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    h.orderNum = o.str(QStringLiteral("OrderNum"));
    h.firmId = o.integer(QStringLiteral("ФирмаИсп_ID"));
    h.storedNumber = o.integer(QStringLiteral("НомерЗаявки_Исп"));
    // The year comes from the same head the performers' requests use. Working it out in another
    // way here could put the number into a different year's sequence.
    h.numberYear = RequestNumberYear(ctx, ReadPerformerRequestHead(ctx, orderId));
    // The stage is looked up together with its order, so a stage ID belonging to another order is
    // refused as not found. SubRequestPlaceholders later reads the stage by its ID alone and
    // relies on this check.
    Query s(ctx.db(), QStringLiteral("select Исполнитель_ID from Привлечены where ID=:ID and Заказ_ID=:O"));
    s.bind(QStringLiteral("ID"), stageId).bind(QStringLiteral("O"), orderId).open();
    if (s.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Субподрядчик <b>не найден</b>: возможно, он удален."));
    h.workerId = s.integer(QStringLiteral("Исполнитель_ID"));
    Query w(ctx.db(), QStringLiteral("select Исполнитель from Исполнители where ID=:ID"));
    w.bind(QStringLiteral("ID"), h.workerId).open();
    h.workerName = w.isEmpty() ? QString() : w.str(QStringLiteral("Исполнитель"));
    return h;
}

int NextSubRequestNumber(AppContext& ctx, int firmId, int year)
{
    return NextPerformerRequestNumber(ctx, firmId, year);
}

// The head is read again at the moment of storing and not taken from SubRequestHeads, so the
// number is stored against the order as it stands now.
void StoreSubRequestNumber(AppContext& ctx, int orderId, int number, bool numberControl)
{
    StorePerformerRequestNumber(ctx, ReadPerformerRequestHead(ctx, orderId), number, numberControl);
}

// For order ID 845 with OrderNum "77": under control, number 12 gives "12" and number -1 gives
// "845"; without control the result is "77", or "845" when OrderNum is empty. Under control the
// order's own number is never used, so it cannot be mistaken for a request number.
QString SubRequestFileNumber(const SubRequest& r, const SubRequestHeads& h, bool numberControl)
{
    if (numberControl && r.number != -1)
        return QString::number(r.number);
    if (!numberControl && !h.orderNum.isEmpty())
        return h.orderNum;
    return QString::number(r.orderId);
}

// Without numbering control $НОМЕР$ also carries the stage's place counted from 1: OrderNum "77"
// with rowNum 2 gives "№ 77/3", and an empty OrderNum is replaced by the order's ID. Under control
// it is the request number alone, or empty for -1. The blocks below must keep their order, since
// several of them put the same placeholder and the first one put wins.
QList<QPair<QString, QString>> SubRequestPlaceholders(AppContext& ctx, const SubRequest& r, const SubRequestHeads& h,
                                                      bool numberControl)
{
    db::Database& db = ctx.db();
    const SystemOptions& o = ctx.options().system;
    QList<QPair<QString, QString>> v;
    // Only appends and never looks for an earlier pair with the same key, so moving a call changes
    // which value reaches the paper.
    auto put = [&v](const QString& key, const QString& value) { v << QPair<QString, QString>{key, value}; };

    Query ord(db, QStringLiteral("select Создано from Заказы where ID=:ID"));
    ord.bind(QStringLiteral("ID"), r.orderId).open();
    // An order that is gone gives an invalid date here, which dmy prints as nothing.
    const QDateTime created = ord.isEmpty() ? QDateTime() : ord.dateTime(QStringLiteral("Создано"));

    // 1-5: number, dates, contract.
    if (numberControl)
        put(QStringLiteral("$НОМЕР$"), r.number == -1 ? QString() : QStringLiteral("№ ") + QString::number(r.number));
    else
        put(QStringLiteral("$НОМЕР$"), QStringLiteral("№ ") + (h.orderNum.isEmpty() ? QString::number(r.orderId) : h.orderNum) + u'/' +
                                           QString::number(r.rowNum + 1));
    put(QStringLiteral("$СОЗДАН$"), dmy(created));
    // Only the first row is used: with several contracts between this performer and this firm, the
    // one with the lowest ID is printed.
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры where Исп_ID=:W and Фирма_ID=:F order by ID"));
    c.bind(QStringLiteral("W"), h.workerId).bind(QStringLiteral("F"), h.firmId).open();
    if (!c.isEmpty()) {
        // Literal, when filled, is printed in place of the contract number.
        const QString number = c.str(QStringLiteral("Literal")).isEmpty() ? c.str(QStringLiteral("Договор")) : c.str(QStringLiteral("Literal"));
        const QString date = dmy(c.dateTime(QStringLiteral("ДатаДоговора")));
        put(QStringLiteral("$ДОГОВОР$"), QStringLiteral("№ ") + number + QStringLiteral(" от ") + date);
        // The line break puts the contract under the date, as in "05.03.2024" and below it "по
        // договору № 12 от 01.02.2024". $ЗАГОЛОВОК$ follows the same choice: a request under a
        // contract is a plain ЗАЯВКА, one without is titled as contract and request in one.
        put(QStringLiteral("$ДАТА$"), dmy(created) + QStringLiteral("\nпо договору № ") + number + QStringLiteral(" от ") + date);
        put(QStringLiteral("$ЗАГОЛОВОК$"), QStringLiteral("ЗАЯВКА"));
    } else {
        // Put as an empty value and not left out, so the placeholder's own text does not stay on
        // the paper.
        put(QStringLiteral("$ДОГОВОР$"), QString());
        put(QStringLiteral("$ДАТА$"), dmy(created));
        put(QStringLiteral("$ЗАГОЛОВОК$"), QStringLiteral("ДОГОВОР-ЗАЯВКА"));
    }

    // 6-12: the contracting firm.
    ExtractData& firm = ctx.extractData();
    // The service is shared through the context and holds one firm at a time. LoadedFirmRequisites
    // further down is given no firm ID and depends on this load, so no other firm may be loaded in
    // between. The contracting firm is still loaded after the return.
    firm.LoadData(h.firmId);
    put(QStringLiteral("$ФИРМА$"), firm.FirmFullName);
    put(QStringLiteral("$ФИРМА_АДРЕС$"), firm.Address);
    put(QStringLiteral("$ФИРМА_ПОЧТ_АДРЕС$"), firm.PostAddress);
    put(QStringLiteral("$ФИРМА_ТЕЛ$"), GetShowPhone(firm.Phone));
    // The value starts with a space of its own, here and in the three similar lines, so an empty
    // text still gives one space.
    put(QStringLiteral("$ФИРМА_ВЛИЦЕ$"), u' ' + firm.ClientDirector);
    put(QStringLiteral("$ФИРМА_ОСНОВ$"), u' ' + firm.ClientBasis);
    put(QStringLiteral("$ФИРМА_ПОДПИСЬ$"), firm.DirMark.isEmpty() ? kLine17 : firm.DirMark);

    // 13-14: the stage's own loading and unloading points.
    for (int kind : {1, 2}) {
        // Type 1 is loading and 2 is unloading, and only the point with the lowest ID is used.
        // When the stage has no point of a type, nothing is put, and the order's dates and contact
        // further down fill those placeholders. A point that exists but has an empty field still
        // puts the empty value first, and that one stands.
        Query p(db, QStringLiteral("select ДатаВремя, Организация, Реквизиты, Контакт, Телефон from Маршруты where Суб_ID=:S and Тип=:T order by ID"));
        p.bind(QStringLiteral("S"), r.stageId).bind(QStringLiteral("T"), kind).open();
        if (p.isEmpty())
            continue;
        // "dd.mm.yyyy  hh:nn — hh:nn" as the stage's window writes it: one
        // time when both are the same.
        const QString when = TrimPeriodTime(p.str(QStringLiteral("ДатаВремя")));
        const bool load = kind == 1;
        // The date is the first 10 characters, two spaces follow, and the time starts at position
        // 12: "05.03.2024  10:00 — 12:00" splits into "05.03.2024" and "10:00 — 12:00". A change
        // of the stored format has to be matched in both cuts.
        put(load ? QStringLiteral("$ДАТА_ПОГРУЗКИ$") : QStringLiteral("$ДАТА_РАЗГРУЗКИ$"), when.left(10));
        put(load ? QStringLiteral("$ВРЕМЯ_ПОГРУЗКИ$") : QStringLiteral("$ВРЕМЯ_РАЗГРУЗКИ$"), when.mid(12));
        put(load ? QStringLiteral("$ГО$") : QStringLiteral("$ГП$"), p.str(QStringLiteral("Организация")));
        put(load ? QStringLiteral("$ГО_АДРЕС$") : QStringLiteral("$ГП_АДРЕС$"), p.str(QStringLiteral("Реквизиты")));
        put(load ? QStringLiteral("$ПОГРУЗКА_ЛИЦО$") : QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), p.str(QStringLiteral("Контакт")));
        put(load ? QStringLiteral("$ПОГРУЗКА_ТЕЛ$") : QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"), GetShowPhone(p.str(QStringLiteral("Телефон"))));
    }

    // 15-21: the order.
    Query q(db);
    // The joins are left joins, so an order without a client, customer or author still gives its
    // row, with those columns empty.
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Клиенты.ПолноеНаим,"));
    q.add(QStringLiteral("Заказы.Груз, Заказы.Мест, Заказы.Вес, Заказы.Объем, Заказы.Комплектация, Заказы.Условия, Заказы.ТипЗагр, Заказы.ТипВыгр,"));
    q.add(QStringLiteral("Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, Пользователи.ФИО as Автор"));
    q.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Заказы.Creator_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), r.orderId).open();
    const QDateTime start = q.isEmpty() ? QDateTime() : q.dateTime(QStringLiteral("НачалоЗаказа"));
    const QDateTime end = q.isEmpty() ? QDateTime() : q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    // Gives an empty string when the order has no row, so every put below still runs and its
    // placeholder is cleared.
    auto col = [&q](const char* name) { return q.isEmpty() ? QString() : q.str(QString::fromUtf8(name)); };
    const QString hhmm = QStringLiteral("hh:mm");
    // These four repeat the keys of the stage's points and so take effect only for a point the
    // stage does not have.
    put(QStringLiteral("$ДАТА_ПОГРУЗКИ$"), dmy(start));
    put(QStringLiteral("$ВРЕМЯ_ПОГРУЗКИ$"), start.isValid() ? start.toString(hhmm) : QString());
    put(QStringLiteral("$ДАТА_РАЗГРУЗКИ$"), dmy(end));
    put(QStringLiteral("$ВРЕМЯ_РАЗГРУЗКИ$"), end.isValid() ? end.toString(hhmm) : QString());
    put(QStringLiteral("$КЛИЕНТ$"), col("ПолноеНаим"));
    put(QStringLiteral("$ЗАКАЗЧИК$"), col("Заказчик"));
    put(QStringLiteral("$ЗАКАЗЧИК_ТЕЛ$"), commas(col("ЗаказчикТел")));
    put(QStringLiteral("$МЕНЕДЖЕР$"), col("Автор"));
    // Unlike the other order fields, an empty cargo field is printed as a dash. To add one, pair
    // its placeholder with a column that the query above also selects.
    const QList<QPair<const char*, const char*>> cargo = {
        {"$ГРУЗ$", "Груз"},         {"$МЕСТ$", "Мест"},       {"$ВЕС$", "Вес"},
        {"$КУБ$", "Объем"},         {"$КОМПЛЕКТ$", "Комплектация"}, {"$УСЛОВИЯ$", "Условия"},
        {"$ТИП_ЗАГРУЗКИ$", "ТипЗагр"}, {"$ТИП_ВЫГРУЗКИ$", "ТипВыгр"}};
    for (const auto& [key, column] : cargo)
        put(QString::fromUtf8(key), orDash(col(column)));
    // No data is read for these two, so they always show a dash.
    put(QStringLiteral("$ТИП$"), kDash);
    put(QStringLiteral("$КМ$"), kDash);

    // 23: the firm's requisites.
    put(QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"), LoadedFirmRequisites(ctx));

    // 24-30: the performer.
    Query w(db, QStringLiteral("select * from Исполнители where ID=:ID"));
    w.bind(QStringLiteral("ID"), h.workerId).open();
    // Same guard as col above: a missing performer row gives empty strings and not a failed read.
    auto wc = [&w](const char* name) { return w.isEmpty() ? QString() : w.str(QString::fromUtf8(name)); };
    put(QStringLiteral("$ИСПОЛНИТЕЛЬ$"), wc("ИспПолнНаим"));
    put(QStringLiteral("$ИСП_ВЛИЦЕ$"), u' ' + wc("ИспВЛице"));
    put(QStringLiteral("$ИСП_ОСНОВ$"), u' ' + wc("ИспНаОсновании"));
    // The contact is always blank in this request; the empty values only clear the placeholders.
    put(QStringLiteral("$ИСП_КОНТАКТ$"), QString());
    put(QStringLiteral("$ИСП_КОНТАКТ_ТЕЛ$"), QString());
    // One text serves both signature placeholders, so a blank may use either of them.
    const QString sign = wc("ИспПодпись").isEmpty() ? kLine17 : wc("ИспПодпись");
    put(QStringLiteral("$ИСП_ПОДПИСЬ$"), sign);
    put(QStringLiteral("$ТК_ПОДПИСЬ$"), sign);
    put(QStringLiteral("$ЗАМЕТКИ$"), wc("Примечание"));
    // Zero days means no term is set and prints nothing, not "0".
    const int days = w.isEmpty() ? 0 : w.integer(QStringLiteral("DayForPay"));
    put(QStringLiteral("$СРОК_ДН$"), days != 0 ? QString::number(days) : QString());
    const QString code = GetCodeType(w.isEmpty() ? 0 : w.integer(QStringLiteral("Код")));
    const auto [inn, kpp] = SplitInnKpp(wc("ИспИННКПП"));
    // The КПП part is added only when the stored text has a slash: "7701234567/770101001" gives
    // both numbers, while "7701234567" alone does not end in an empty " КПП ".
    const QString workerInn = code + u' ' + inn + (wc("ИспИННКПП").contains(u'/') ? QStringLiteral(" КПП ") + kpp : QString());
    put(QStringLiteral("$ТК_РЕКВИЗИТЫ$"),
        PartyRequisitesBlock(ctx, {.name = wc("ИспПолнНаим"), .innLine = workerInn, .ogrn = wc("ИспОГРН"), .okato = wc("ИспОКАТО"),
                                   .okpo = wc("ИспОКПО"), .legal = wc("ИспАдрес"), .actual = wc("ИспФактАдрес"),
                                   .postal = wc("ИспПочтАдрес"), .phone = wc("ИспТел"), .fax = wc("ИспФакс"), .mail = wc("ИспEMAIL"),
                                   .account = wc("ИспРС"), .bank = wc("ИспБанк"), .cor = wc("ИспКС"), .bik = wc("ИспБИК")}));

    // 31-33: the stage's route, sum and payment.
    Query s(db, QStringLiteral("select Маршрут, Цель, ИспСум, SubPayType, ИспСрок, ИспСрокДата, Заметки, ИспОпл, Авто_ID, Водитель_ID "
                               "from Привлечены where ID=:ID"));
    s.bind(QStringLiteral("ID"), r.stageId).open();
    auto sc = [&s](const char* name) { return s.isEmpty() ? QString() : s.str(QString::fromUtf8(name)); };
    put(QStringLiteral("$ПОГРУЗКА$"), sc("Маршрут"));
    put(QStringLiteral("$РАЗГРУЗКА$"), sc("Цель"));
    put(QStringLiteral("$КОММЕНТАРИЙ$"), sc("Заметки"));
    // A stage that is gone counts as a zero sum with payment type 0.
    const Money sum = s.isEmpty() ? Money() : s.money(QStringLiteral("ИспСум"));
    const int payType = s.isEmpty() ? 0 : s.integer(QStringLiteral("SubPayType"));
    const RequestMoney money = RequestMoneyTexts(ctx, sum, payType, start);
    const QString payName = money.payName;
    const QString vatNote = money.vatNote;
    // A sum without words (below zero) stops the request: the words of zero
    // never stand beside another sum.
    const QString inWords = AmountInWordsOrFail(ctx, sum);
    put(QStringLiteral("$СУММА$"), PlainAmount(sum) + QStringLiteral(" (") + inWords + u')' + vatNote);
    QString payment = payName;
    // The payment condition belongs to the performer, not to the stage. A lone "-" is treated as
    // no condition, so it is not appended after the payment name.
    const QString cond = wc("PayCond");
    if (!cond.isEmpty() && cond != u"-")
        payment += QStringLiteral(", ") + cond;
    const bool paid = !s.isEmpty() && s.boolean(QStringLiteral("ИспОпл"));
    // The due date needs the general option and the stage's own ИспСрок flag. For a stage already
    // paid it also needs ShowPaymentLimitWhenPaid: with that option off, an unpaid stage shows the
    // date and a paid one does not.
    if (o.ShowPaymentLimit && !s.isEmpty() && s.boolean(QStringLiteral("ИспСрок")) && (!paid || o.ShowPaymentLimitWhenPaid))
        payment += QStringLiteral(", срок оплаты — до ") + dmy(s.dateTime(QStringLiteral("ИспСрокДата")));
    put(QStringLiteral("$РАСЧЕТ$"), payment);

    // 34-37: the vehicle and the driver.
    QString vehicle = QStringLiteral(" ");
    Query a(db, QStringLiteral("select ID, Марка, Номер from Авто where ID=:ID"));
    a.bind(QStringLiteral("ID"), s.isEmpty() ? 0 : s.integer(QStringLiteral("Авто_ID"))).open();
    if (!a.isEmpty()) {
        vehicle = a.str(QStringLiteral("Марка")) + u' ' + a.str(QStringLiteral("Номер"));
        // A deleted trailer keeps the vehicle it was attached to, but no
        // vehicle pulls it any more.
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where Auto_ID=:ID and Активно=:Да order by ID"));
        // The dialect supplies the value for true, so the comparison follows the database in use
        // and does not fix one spelling of it.
        t.bind(QStringLiteral("ID"), a.integer(QStringLiteral("ID"))).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
        // Only the active trailer with the lowest ID is named, after "п/п"; others attached to the
        // same vehicle are not printed.
        if (!t.isEmpty())
            vehicle += QStringLiteral(", п/п ") + t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    put(QStringLiteral("$НОМЕР_ТС$"), vehicle);
    put(QStringLiteral("$ТРАНСПОРТ$"), vehicle);
    Query d(db, QStringLiteral("select * from Водители where ID=:ID"));
    d.bind(QStringLiteral("ID"), s.isEmpty() ? 0 : s.integer(QStringLiteral("Водитель_ID"))).open();
    auto dc = [&d](const char* name) { return d.isEmpty() ? QString() : d.str(QString::fromUtf8(name)); };
    put(QStringLiteral("$ВОДИТЕЛЬ$"), dc("Водитель") + QStringLiteral(", ") + commas(dc("Телефон")));
    put(QStringLiteral("$ВОДИТЕЛЬ_ФИО$"), dc("Водитель"));
    put(QStringLiteral("$ВОДИТЕЛЬ_ТЕЛ$"), commas(dc("Телефон")));
    put(QStringLiteral("$ВОДИТЕЛЬ_ИНН$"), dc("ИНН"));
    // A null birth date is tested before it is read, so it prints nothing.
    put(QStringLiteral("$ВОДИТЕЛЬ_ДР$"), d.isEmpty() || d.isNull(QStringLiteral("ДР")) ? QString() : dmy(d.dateTime(QStringLiteral("ДР"))));
    put(QStringLiteral("$ВУ$"), dc("DriverDoc"));
    put(QStringLiteral("$ПРОПИСКА$"), dc("Прописка"));
    put(QStringLiteral("$ПАСПОРТ$"), PassportLine(dc("Паспорт")));

    // 38: the order's information positions, the newest value first.
    Query info(db, QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>'' order by Инфо.ID desc"));
    // The codes come from the database and may equal a placeholder already put above; the earlier
    // value then stands. Among positions sharing a code, the row with the highest Инфо.ID is put
    // first and wins.
    info.bind(QStringLiteral("ID"), r.orderId).open();
    for (; !info.eof(); info.next())
        put(info.str(QStringLiteral("ИнфоКод")), info.str(QStringLiteral("ПозИнфо")));
    // 39: the order's contact person where nothing else filled the points.
    put(QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), col("Заказчик"));
    put(QStringLiteral("$ПОГРУЗКА_ТЕЛ$"), commas(col("ЗаказчикТел")));
    put(QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), col("Заказчик"));
    put(QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"), commas(col("ЗаказчикТел")));
    // 40: no code without a value stays.
    Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    // Has to come after the loop over the filled positions, or these empty values would be put
    // first and hide them. The query drops null codes only, so empty ones are skipped here: an
    // empty string names no placeholder.
    for (codes.open(); !codes.eof(); codes.next())
        if (!codes.str(QStringLiteral("ИнфоКод")).isEmpty())
            put(codes.str(QStringLiteral("ИнфоКод")), QString());
    // The parties of the stage's points it has none of stay blank.
    for (const QString& point : {QStringLiteral("$ГО$"), QStringLiteral("$ГО_АДРЕС$"), QStringLiteral("$ГП$"), QStringLiteral("$ГП_АДРЕС$")})
        put(point, QString());
    return v;
}

// A request to be sent looks for the signed blank first even when signedBlank is off. An empty
// performer name is replaced by kNoFolder, so the locator is never given an empty folder name.
QString SubRequestBlankPath(AppContext& ctx, const SubRequest& r, const SubRequestHeads& h)
{
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    return blanks.find({.blank = QStringLiteral("Заявка_Суб.docx"),
                        .signedFirst = r.signedBlank || r.toSend,
                        .performer = h.workerName.isEmpty() ? QString::fromUtf8(office::BlankLocator::kNoFolder) : h.workerName,
                        .firmId = h.firmId});
}

// The blank is opened before any values are collected, so a missing blank is reported without
// running the placeholder queries. With HeaderData on, the number and the date are also named for
// the page headers; otherwise the list is empty.
office::WordDocument FilledSubRequest(AppContext& ctx, const SubRequest& r, const SubRequestHeads& h, bool numberControl)
{
    office::WordDocument doc = office::WordDocument::open(SubRequestBlankPath(ctx, r, h));
    const bool headers = ctx.options().system.HeaderData;
    office::FillBlank(doc, SubRequestPlaceholders(ctx, r, h, numberControl),
                      headers ? QStringList{QStringLiteral("$НОМЕР$"), QStringLiteral("$ДАТА$")} : QStringList());
    return doc;
}

QString SaveSubRequestPdf(AppContext& ctx, const office::WordDocument& doc, const QString& fileNumber)
{
    const QString folder = QDir(ctx.env().WorkDir).filePath(QStringLiteral("Заявки_Исп"));
    if (!QDir().mkpath(folder))
        throw office::OfficeError(QStringLiteral("Не удалось создать папку ") + folder);
    // A request of the same number replaces the older file.
    const QString stem = QDir(folder).filePath(FileNameStem(QStringLiteral("Заявка ") + fileNumber, 5));
    const QString file = stem + QStringLiteral(".pdf");
    // Removed before the attempt: if making the PDF fails, an old file left here would pass the
    // check below and be returned as the new request.
    QFile::remove(file);
    try {
        SaveDocumentAsPdf(ctx, doc, file);
    } catch (const office::OfficeError&) {
        // Told below by the document going out as it is.
    }
    // Success is judged by a non-empty file on disk, which also covers a conversion that ends
    // without an error and writes nothing. The returned path may end in .pdf or .docx, so callers
    // must not assume the type.
    if (QFileInfo(file).isFile() && QFileInfo(file).size() > 0)
        return file;
    QFile::remove(file);
    // No PDF could be made: the document itself is attached.
    const QString word = stem + QStringLiteral(".docx");
    QFile::remove(word);
    try {
        // Any failure removes the unfinished file and passes the same exception on, so the caller
        // still learns the cause.
        doc.save(word);
    } catch (...) {
        QFile::remove(word);
        throw;
    }
    return word;
}

}  // namespace kv

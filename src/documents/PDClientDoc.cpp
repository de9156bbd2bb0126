// The client payment documents: the orders of a document, its lines and
// money, the stored row in Платежи with the order links, the amount in
// words, and the sheet put out.
#include "documents/ActSheet.h"
#include "documents/DocumentBlanks.h"
#include "documents/DocumentMoney.h"
#include "documents/InWord.h"
#include "documents/InvoiceSheet.h"
#include "documents/PDUnit.h"
#include "documents/VatInvoiceSheet.h"

#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/OrderVersions.h"
#include "shell/ValueHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

namespace kv {

using db::Query;

// One order as selectOrders reads it, with the sum already settled: Amount and Currency belong
// together and are chosen in readOrderRows. The vehicle, driver and type come from outer joins, so
// an order may have none of them.
struct TPDForm::OrderRow {
    int ID = 0;
    QDateTime Begin, End;
    bool Intercity = false;
    QString Load, Unload;
    Money Amount;          // in the document's currency
    // Stays 1 unless the order's currency amount is non-zero, whatever Валюта_ID the row holds.
    int Currency = 1;      // 1 roubles
    QString Gruz;
    bool Freight = false;
    int TotalTime = 0;
    double Km = 0, Tonnage = 0, Volume = 0;
    QString Make, Number, Driver, VehicleType;
};

namespace {

const QString kError = QStringLiteral("Ошибка");

// The column that links an order to a client document of the kind.
QString linkColumn(int kind)
{
    // Kinds run from 1 to 4, so kind 3 takes links[2], Акт_ID. Any other number would read outside
    // the array; CLT_DOC and CLT_MONEY turn such kinds away before they get here.
    static const char* const links[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
    return QString::fromUtf8(links[kind - 1]);
}

QString day(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

// Locks the rows that selectOrders is about to read. Both take their conditions from
// addOrderConditions with the same kind, so the locked set and the documented set follow the same
// rules. It needs an open transaction, since row locks last only until the transaction ends.
void TPDForm::lockOrders(int kind)
{
    db::Database& db = m_ctx.db();
    if (!db.isServer())
        return;  // the file database's transaction holds the whole file
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    addOrderConditions(q, kind);
    // The fixed order by ID makes two sessions that want the same orders take the locks in the
    // same sequence: one waits for the other, instead of each holding a row that the other needs.
    q.add(QStringLiteral("order by Заказы.ID") + db.dialect().forUpdate());
    q.open();
}

// Puts the statement together in pieces. Whatever the kind, the result has the same column names,
// so readOrderRows works without knowing the kind; a column added to one branch has to be added to
// the others too.
QList<TPDForm::OrderRow> TPDForm::selectOrders(int kind)
{
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as OrderID, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.Межгород,"));
    // The VAT invoice and the universal transfer document are in roubles
    // only: the client's currency amount plays no part in them. The act
    // takes the currency amount only for an order without a rouble sum;
    // the invoice takes it whenever the order has one.
    if (kind == 2 || kind == 4)
        q.add(QStringLiteral("Заказы.Загрузка, Заказы.Разгрузка, 0 as ВалютаКлт, Оплата.СуммаКлиенту, 1 as Валюта_ID,"));
    else if (kind == 3)
        q.add(QStringLiteral("Заказы.Загрузка, Заказы.Разгрузка, case when %1 then 0 else Оплата.ВалютаКлт end as ВалютаКлт,"
                             " Оплата.СуммаКлиенту, Оплата.Валюта_ID,")
                  .arg(db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаКлиенту"), QStringLiteral("<>"), QStringLiteral("0"))));
    else
        q.add(QStringLiteral("Заказы.Загрузка, Заказы.Разгрузка, Оплата.ВалютаКлт, Оплата.СуммаКлиенту, Оплата.Валюта_ID,"));
    q.add(QStringLiteral("Заказы.Груз, Заказы.Экспедирование, Заказы.ОбщееВремя, Оплата.Пробег as КМ, Оплата.Тоннаж,"));
    q.add(QStringLiteral("Оплата.Кубометры, Авто.Марка, Авто.Номер, Водители.Водитель, ТС.Наименование"));
    // Orders without a vehicle, a driver or a vehicle type are documented
    // all the same.
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    // Outer joins keep the order in the result when the vehicle, driver or type is not set; an
    // inner join would silently drop its money from the document.
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    addOrderConditions(q, kind);
    // Has to follow the where conditions, as it ends the statement. The row order matters further
    // on: the lines are built in it, and the first order gives the document its currency and is
    // the one the invoice headers ask about.
    q.add(CurPriority());
    q.open();
    return readOrderRows(q);
}

// Adds the where clause shared by lockOrders and selectOrders, so the query must already have
// Заказы and Оплата joined. The client, document and order list conditions apply to new and stored
// documents alike; those under NewDoc only choose candidates for a new one.
void TPDForm::addOrderConditions(Query& q, int kind) const
{
    db::Database& db = m_ctx.db();
    q.add(QStringLiteral("where Заказы.Клиент_ID=:Клиент_ID")).bind(QStringLiteral("Клиент_ID"), Client_ID);
    const QString link = QStringLiteral("Заказы.") + linkColumn(kind);
    if (AddCond.DocumentID != 0) {
        q.add(QStringLiteral("and %1=:Документ").arg(link)).bind(QStringLiteral("Документ"), AddCond.DocumentID);
    }
    // An empty list means no restriction by order, not an empty result.
    if (!AddCond.OrderIDs.isEmpty()) {
        q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("O"), AddCond.OrderIDs)));
    }
    // These conditions must not touch a stored document: its orders already carry the link, and
    // they may have been paid since, yet the document has to come back with all of them.
    if (NewDoc) {
        if (BeginDate.isValid() && EndDate.isValid()) {
            q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:Начало and Заказы.НачалоЗаказа<=:Конец"));
            q.bind(QStringLiteral("Начало"), QDateTime(BeginDate, QTime(0, 0)));
            // The period is of whole days by the order's start. With the 31st as its last day, an
            // order that starts on the 31st at 18:00 is still taken, because the end is bound as
            // 23:59:59. If either date is not valid, there is no period condition at all.
            q.bind(QStringLiteral("Конец"), QDateTime(EndDate, QTime(23, 59, 59)));
        }
        // An order stored without the link (a column added later, without a
        // default) has none: null counts as 0.
        q.add(QStringLiteral("and coalesce(%1, 0)=0").arg(link));
        // Orders without money stay out. For kinds 2 and 4 the currency amount does not count, so
        // an order that has only that would enter with a zero sum; for the others either amount is
        // enough.
        if (kind == 2 || kind == 4)
            q.add(QStringLiteral("and ")
                  + db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаКлиенту"), QStringLiteral("<>"), QStringLiteral("0")));
        else
            q.add(QStringLiteral("and (%1 or %2)")
                      .arg(db::Dialect::compareMoney(QStringLiteral("Оплата.ВалютаКлт"), QStringLiteral("<>"), QStringLiteral("0")),
                           db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаКлиенту"), QStringLiteral("<>"), QStringLiteral("0"))));
        if (OnlyCashless)
            q.add(QStringLiteral("and (Оплата.Нал=1 or Оплата.Нал=2)"));
        // A null payment mark counts as unpaid; a plain comparison with false would leave such
        // orders out, since null equals nothing in SQL.
        if (OnlyUnpaid) {
            q.add(QStringLiteral("and (Оплата.ОплатаКлиента=:Нет or Оплата.ОплатаКлиента is null)"));
            q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
        }
        q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма_ID")).bind(QStringLiteral("Фирма_ID"), Firm_ID);
    }
}

// Reads the opened query to its end, one OrderRow for each record, in the order of the query. An
// empty result gives an empty list, which the callers treat as nothing to document.
QList<TPDForm::OrderRow> TPDForm::readOrderRows(Query& q)
{
    QList<OrderRow> rows;
    for (; !q.eof(); q.next()) {
        OrderRow r;
        r.ID = q.integer(QStringLiteral("OrderID"));
        r.Begin = q.dateTime(QStringLiteral("НачалоЗаказа"));
        r.End = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
        r.Intercity = q.boolean(QStringLiteral("Межгород"));
        r.Load = q.str(QStringLiteral("Загрузка"));
        r.Unload = q.str(QStringLiteral("Разгрузка"));
        const Money foreign = q.money(QStringLiteral("ВалютаКлт"));
        // A non-zero currency amount wins over the rouble sum. An order with ВалютаКлт 100 and
        // Валюта_ID 2 becomes 100 in currency 2; with ВалютаКлт 0 and СуммаКлиенту 5000 it becomes
        // 5000 in currency 1. The kinds differ only in when selectOrders lets ВалютаКлт through as
        // non-zero.
        if (foreign != Money()) {
            r.Amount = foreign;
            // A currency ID below 1 counts as roubles, so Currency is at least 1 and the tests for
            // CurrencyID > 1 can tell roubles from the rest.
            r.Currency = std::max(1, q.integer(QStringLiteral("Валюта_ID")));
        } else {
            r.Amount = q.money(QStringLiteral("СуммаКлиенту"));
        }
        r.Gruz = q.str(QStringLiteral("Груз"));
        r.Freight = q.boolean(QStringLiteral("Экспедирование"));
        r.TotalTime = q.integer(QStringLiteral("ОбщееВремя"));
        r.Km = q.number(QStringLiteral("КМ"));
        r.Tonnage = q.number(QStringLiteral("Тоннаж"));
        r.Volume = q.number(QStringLiteral("Кубометры"));
        r.Make = q.str(QStringLiteral("Марка"));
        r.Number = q.str(QStringLiteral("Номер"));
        r.Driver = q.str(QStringLiteral("Водитель"));
        r.VehicleType = q.str(QStringLiteral("Наименование"));
        rows << r;
    }
    return rows;
}

// Finds the wording of the document's basis in three steps: the contract of this client, type and
// firm; else, if the option allows it, the single order itself; else a fixed phrase. The result is
// therefore not empty.
QString TPDForm::ContractReference(const QList<int>& orders)
{
    db::Database& db = m_ctx.db();
    QString label = QStringLiteral("Договор");
    if (ContractType <= 1) {
        if (!Options.ContractFullName.isEmpty())
            label = Options.ContractFullName;
    } else {
        // The kinds of contract after the main one, in the order of their
        // rows.
        Query k(db, QStringLiteral("select SendEvent from SMS where ServiceAddress='CONTR_BLANK' order by ID"));
        k.open();
        // Types up to 1 are the main contract, so type 2 is record 0 of this list and type 3 is
        // record 1. When the list has no such record, or its text is empty, the label stays
        // "Договор".
        k.setRecNo(ContractType - 2);
        if (!k.eof() && !k.str(QStringLiteral("SendEvent")).isEmpty())
            label = k.str(QStringLiteral("SendEvent"));
    }
    Query c(db);
    c.add(QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры"));
    c.add(QStringLiteral("where Клиент_ID=:C and Тип=:T and Фирма_ID=:F order by ID"));
    c.bind(QStringLiteral("C"), Client_ID).bind(QStringLiteral("T"), ContractType).bind(QStringLiteral("F"), Firm_ID);
    c.open();
    // The lowest ID wins when several contracts match. Literal, when filled, replaces the number:
    // with Договор 12 and an empty Literal the text reads "Договор № 12 от" and the day; with
    // Literal "12-А" it reads "Договор № 12-А от" and the day.
    if (!c.eof()) {
        const QString literal = c.str(QStringLiteral("Literal"));
        return label + QStringLiteral(" № ") + (literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal)
               + QStringLiteral(" от ") + day(c.dateTime(QStringLiteral("ДатаДоговора")).date());
    }
    // An order can serve as the contract only when it is the document's sole order; with two or
    // more there is no single number to name.
    if (Options.PayDocByOrder && orders.size() == 1) {
        Query o(db, QStringLiteral("select OrderNum, CltNum, Создано from Заказы where ID=:ID"));
        o.bind(QStringLiteral("ID"), orders.first()).open();
        if (!o.eof()) {
            const QString cltNum = o.str(QStringLiteral("CltNum"));
            const QString orderNum = o.str(QStringLiteral("OrderNum"));
            // The client's number comes first unless the option silences it, then the order's own
            // number, then its ID, so there is a number in each case.
            const QString number = !cltNum.isEmpty() && !Options.SilentClientOrderNumber ? cltNum
                                   : !orderNum.isEmpty()                                ? orderNum
                                                                                        : QString::number(orders.first());
            QString ref = QStringLiteral("Договор-заявка № ") + number;
            // The number is free text and may already carry its date, as in "15 от 3 марта"; the
            // creation day is added only when " от " does not occur in it yet.
            if (!ref.toLower().contains(QStringLiteral(" от ")))
                ref += QStringLiteral(" от ") + day(o.dateTime(QStringLiteral("Создано")).date());
            return ref;
        }
    }
    return QStringLiteral("Основной договор");
}

// Turns the orders into document lines and registers the amounts that make up the total. Plain
// lines are added without money: each amount is registered against its line and worked out later
// by finishMoney. The amounts registered for an order add up to its Amount, however many lines it
// is split into; a new sort of line must keep to that.
void TPDForm::collectLines(const QList<OrderRow>& orders, PaymentDocument& doc)
{
    db::Database& db = m_ctx.db();
    const auto net = [this](Money m) { return NetOfNDS(NDSRule, NDS, m); };
    // The line that shows an amount of the document: its money comes with
    // the totals (FinishDocumentMoney).
    const auto shows = [&doc](Money amount, bool vatBearing) {
        // The amount goes to the last line in the list, so shows has to be called right after its
        // line is added, before another one follows.
        AddDocumentAmount(doc, amount, vatBearing, int(doc.lines.size()) - 1);
    };
    const auto plainLine = [this](DocumentLine::Kind kind, const QString& text, Money price, Money sum) {
        DocumentLine l;
        l.kind = kind;
        l.text = text;
        l.quantityText = CurQuantity;
        l.unit = CurMeasureName;
        // A dash in place of the quantity or the unit is centred, unlike a real value.
        l.centred = CurQuantity == u"—";
        if (CurMeasureName == u"—")
            l.centred = true;
        l.price = price;
        l.sum = sum;
        l.unitCode = CurMeasureCode;
        return l;
    };

    if (!UseDetails) {
        // One line over the period of the orders' start days, of the
        // orders' whole amount.
        Money total;
        // The form's BeginDate and EndDate are overwritten with the real range of the orders. The
        // test for i == 0 discards the period used for the selection: a search over the whole
        // month that finds orders of the 3rd and the 10th prints "с" the 3rd "по" the 10th. It
        // runs after selectOrders, which still needs the chosen period.
        for (int i = 0; i < orders.size(); ++i) {
            const QDate start = orders[i].Begin.date();
            if (i == 0 || start < BeginDate)
                BeginDate = start;
            if (i == 0 || start > EndDate)
                EndDate = start;
            total += orders[i].Amount;
        }
        // Orders that all start on one day get " от " with that day instead of a range.
        const QString period = BeginDate != EndDate
                                   ? QString(QStringLiteral(" с ") + day(BeginDate) + QStringLiteral(" по ") + day(EndDate))
                                   : QString(QStringLiteral(" от ") + day(BeginDate));
        doc.lines << plainLine(DocumentLine::Kind::Summary, CurServiceTitle + QStringLiteral(", ") + period, {}, {});
        // The whole sum is registered as one amount, so the expenses and services of the orders
        // are not told apart here, nor is their own VAT treatment.
        shows(total, !WithoutNDS);
        return;
    }

    for (const OrderRow& o : orders) {
        // The included expenses and the services with a quantity have lines
        // of their own, so the order's line holds the rest.
        struct Expense {
            QString name;
            Money amount;
            bool vat;
        };
        QList<Expense> expenses;
        Query e(db);
        e.add(QStringLiteral("select Расходы.ПолнРасход, Расходные.Расходные, Расходы.Taxless, Расходы.UseNDS"));
        // The outer join keeps an expense that has no row in Расходы; otherwise its money would
        // not be taken out of the order's line.
        e.add(QStringLiteral("from Расходные left join Расходы on Расходы.ID=Расходные.Расход_ID"));
        e.add(QStringLiteral("where Расходные.Заказ_ID=:ID and Расходные.ВклСчет=:Да order by Расходные.ID"));
        e.bind(QStringLiteral("ID"), o.ID).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
        for (; !e.eof(); e.next()) {
            const bool taxless = e.boolean(QStringLiteral("Taxless"));
            const bool useNds = e.boolean(QStringLiteral("UseNDS"));
            // An expense marked Taxless bears no VAT. Any other bears it in a document with VAT,
            // while in a document without VAT only one marked UseNDS does. So a document without
            // VAT can still hold a line with VAT in it.
            expenses << Expense{e.str(QStringLiteral("ПолнРасход")), e.money(QStringLiteral("Расходные")),
                                !taxless && !(WithoutNDS && !useNds)};
        }
        struct Service {
            QString name, unit, code;
            double quantity;
            Money amount;
        };
        QList<Service> services;
        // With the option off the services are not read, so their sums stay inside the order's
        // line and the total is the same.
        if (Options.TarificationService) {
            Query s(db);
            s.add(QStringLiteral("select Услуги.ПолнНаимУсл, Услуги.ЕдИзмУсл, Услуги.КодУсл, УчетУслуг.КолВо, УчетУслуг.СуммаКлт"));
            s.add(QStringLiteral("from УчетУслуг left join Услуги on Услуги.ID=УчетУслуг.Услуга_ID"));
            // The condition on КолВо also protects the price below, which is the sum divided by
            // the quantity.
            s.add(QStringLiteral("where УчетУслуг.Заказ_ID=:ID and УчетУслуг.КолВо<>0 order by УчетУслуг.ID"));
            s.bind(QStringLiteral("ID"), o.ID).open();
            for (; !s.eof(); s.next())
                services << Service{s.str(QStringLiteral("ПолнНаимУсл")), s.str(QStringLiteral("ЕдИзмУсл")),
                                    s.str(QStringLiteral("КодУсл")), s.number(QStringLiteral("КолВо")),
                                    s.money(QStringLiteral("СуммаКлт"))};
        }
        // What is left for the order's own line. An order of 10 000 with an expense of 1 500 and a
        // service of 500 leaves 8 000, and the three lines together give 10 000 again.
        Money amount = o.Amount;
        for (const Expense& x : expenses)
            amount -= x.amount;
        for (const Service& x : services)
            amount -= x.amount;

        // The line's text is taken from ServiceString after the call below, so the call must come
        // before both the tariff lines and the plain order line, and be made anew for each order.
        ServiceStringData data;
        data.OrderBeginDate = o.Begin;
        data.OrderEndDate = o.End;
        data.Load = o.Load;
        data.Unload = o.Unload;
        data.AutoType = o.VehicleType;
        data.AutoName = o.Make;
        data.AutoNumber = o.Number;
        data.Driver = o.Driver;
        data.OrderID = o.ID;
        data.Gruz = o.Gruz;
        data.Freight = o.Freight;
        data.TotalTime = o.TotalTime;
        data.Mileage = o.Km;
        data.Tonnage = o.Tonnage;
        data.Volume = o.Volume;
        GetServiceString(doc.DocType, data);  // each kind has its own line template

        // Tariff lines show quantity × price; the document's total stays the
        // sum of the orders' amounts.
        int tariffLines = 0;
        // Intercity orders get no tariff lines even in tariff mode; they fall through to the plain
        // order line below.
        if (TarifMode && !o.Intercity) {
            // Tariffs are asked for by order, so this has to run before HRPrice, KMPrice, TTPrice
            // and VLPrice are used for it.
            GetTarifs(o.ID);
            const auto tariff = [&](DocumentLine::Kind kind, double quantity, double shown, Money price,
                                    const QString& unit, const QString& code) {
                // A tariff without a quantity or a price gives no line. If none of the four gives
                // one, tariffLines stays 0 and the order is shown by a plain line, so it does not
                // vanish from the document.
                if (quantity == 0 || price == Money())
                    return;
                DocumentLine l;
                l.kind = kind;
                l.text = ServiceString;
                l.quantity = shown;
                l.unit = unit;
                // The sum is worked out from the exact quantity, not the shown one. 100 minutes at
                // 600 an hour are 1.666… hours and give 1000.00, although the line shows a rounded
                // quantity; 1.67 times 600 would give 1002.00.
                const Money gross = RoundToMoney(quantity * price.toDouble());
                // A document without VAT has none to take out of the tariff.
                l.price = WithoutNDS ? price : net(price);
                // Unlike price, which follows NDSRule through net, this is the price with the VAT
                // taken out under any rule: at a rate of 20 a price of 120.00 holds 20.00 of VAT
                // and leaves 100.00.
                l.unitNet = WithoutNDS ? price : price - VatInside(price, NDS);
                l.sum = WithoutNDS ? gross : net(gross);
                // The tariff's price holds the VAT inside, whatever the rule.
                l.gross = gross;
                l.vat = WithoutNDS ? Money() : VatInside(gross, NDS);
                l.vatFree = WithoutNDS;
                l.unitCode = code;
                doc.lines << l;
                ++tariffLines;
            };
            // Freight adds one hour to the time worked: 90 minutes with it are 150 minutes, or 2.5
            // hours. An order with no time at all gets no hours line, so the added hour is not
            // charged alone.
            const int minutes = o.TotalTime + (o.Freight ? 60 : 0);
            if (o.TotalTime != 0)
                tariff(DocumentLine::Kind::Hours, minutes / 60.0, RoundMoney(minutes / 60.0), HRPrice, QStringLiteral("ч"),
                       QStringLiteral("356"));
            tariff(DocumentLine::Kind::Kilometres, o.Km, o.Km, KMPrice, QStringLiteral("км"), QStringLiteral("008"));
            // The unit of the tonnage and volume tariffs is text from the options. The code goes
            // with it only when the text is the expected unit in either letter case; for any other
            // text it is left empty, so that the code does not contradict the unit printed beside
            // it.
            tariff(DocumentLine::Kind::Tonnes, o.Tonnage, o.Tonnage, TTPrice, Options.FirstTarif,
                   Options.FirstTarif.toLower() == u"т" ? QStringLiteral("168") : QString());
            tariff(DocumentLine::Kind::Cubes, o.Volume, o.Volume, VLPrice, Options.SecondTarif,
                   Options.SecondTarif.toLower() == u"м3" ? QStringLiteral("113") : QString());
        }
        // Either way the order's remaining amount is registered exactly once, here with its line
        // or below without one. Registering the tariff sums as well would count the order twice.
        if (tariffLines == 0) {
            doc.lines << plainLine(DocumentLine::Kind::Order, ServiceString, {}, {});
            shows(amount, !WithoutNDS);
        } else {
            // The tariff lines show the order; its amount counts.
            AddDocumentAmount(doc, amount, !WithoutNDS, -1);
        }

        // Both the expenses and the services follow their own order's line, so the lines of
        // different orders do not mix.
        for (const Expense& x : expenses) {
            doc.lines << plainLine(DocumentLine::Kind::Expense, x.name, {}, {});
            shows(x.amount, x.vat);
        }
        for (const Service& x : services) {
            DocumentLine l;
            l.kind = DocumentLine::Kind::Service;
            l.text = x.name;
            l.quantity = x.quantity;
            // A quantity of 2.5 is marked for two decimals, while 3 is not.
            l.quantityTwoDecimals = x.quantity != std::trunc(x.quantity);
            l.unit = x.unit;
            // The price is derived from the sum, not the other way round. 1000.00 for a quantity
            // of 3 gives 333.33, which multiplied back is 999.99; the line still counts as
            // 1000.00, because the registered amount is the stored sum.
            const Money price = RoundToMoney(x.amount.toDouble() / x.quantity);
            l.price = WithoutNDS ? price : net(price);
            l.unitCode = x.code;
            doc.lines << l;
            shows(x.amount, !WithoutNDS);
        }
    }
}

// The one place where the form's VAT settings reach the totals, used for issued documents and for
// CLT_MONEY alike, so both give the same money. It has to follow collectLines and come before
// anything that reads Total or Vat.
void TPDForm::finishMoney(PaymentDocument& doc) const
{
    FinishDocumentMoney(doc, VatTerms{NDS, NDSRule, WithoutNDS, RecountNDS});
}

// Fills WordsLine and CountLine from the finished totals. For a document in another currency it
// also reads the currency's name, which the second line needs, and throws when the words for that
// currency cannot be had.
void TPDForm::wordAmounts(PaymentDocument& doc)
{
    db::Database& db = m_ctx.db();
    QString file = QStringLiteral("Ruble.lng");
    if (doc.CurrencyID > 1) {
        Query c(db, QStringLiteral("select Валюта, Язык from Валюты where ID=:ID"));
        c.bind(QStringLiteral("ID"), doc.CurrencyID).open();
        doc.CurrencyName = c.eof() ? QString() : c.str(QStringLiteral("Валюта"));
        file = c.eof() ? QString() : c.str(QStringLiteral("Язык")).trimmed();
        // The name is joined to ProgramDir, so only a plain file name is accepted; one with a
        // slash, a backslash or ".." is treated like an empty one. A currency that has no row also
        // ends here, as its file name is empty.
        if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\') || file.contains(QStringLiteral("..")))
            throw DocumentError(kError, QStringLiteral("Для валюты <b>%1</b> не указан файл суммы прописью.")
                                            .arg(doc.CurrencyName.toHtmlEscaped()));
    }
    TInWord words;
    try {
        words.LoadFromFile(m_ctx.env().ProgramDir + file);
    } catch (const InWordError& e) {
        // The built-in words are roubles: good for a rouble document only.
        if (doc.CurrencyID > 1)
            throw DocumentError(kError, QStringLiteral("Не удалось прочитать файл суммы прописью <b>%1</b>:<br>%2")
                                            .arg(file.toHtmlEscaped(), e.message().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    }
    // The words are taken from the return value of GetInWord, so the target is a function that
    // does nothing.
    words.setTarget([](const QString&) {});
    const QString total = words.GetInWord(doc.Total);
    doc.WordsLine = doc.NoVat ? total : total + QStringLiteral(", в т.ч. НДС: ") + words.GetInWord(doc.Vat);
    const QString money = doc.CurrencyID > 1 ? MoneyToCurrencyText(doc.CurrencyName, doc.Total) : MoneyToRubText(doc.Total);
    // The number counts the document's lines, not its orders: one order with two expenses makes 3.
    // Only the act's wording depends on VAT, with a comma before "на сумму" when there is some.
    if (doc.DocType == 3)
        doc.CountLine = QStringLiteral("Всего оказано услуг %1").arg(doc.lines.size())
                        + (doc.NoVat ? QStringLiteral(" на сумму ") : QStringLiteral(", на сумму ")) + money;
    else
        doc.CountLine = QStringLiteral("Всего наименований %1, на сумму ").arg(doc.lines.size()) + money;
}

// Writes the document's row and then claims its orders, all inside the transaction opened by
// CLT_DOC. It needs the finished totals and the final number, and sets doc.ID. Throwing here comes
// before the commit, so a document with only some of its orders is not kept.
void TPDForm::store(PaymentDocument& doc)
{
    // Only an invoice is paid or sets the orders' due date by its issue.
    const bool invoice = doc.DocType == 1;
    const bool pay = marksPaid(doc.DocType);
    const bool limit = invoice && SetPaymentLimit;
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    const QDateTime now = m_ctx.clock().now();
    Query ins(db);
    ins.add(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Плательщик_ID,"));
    ins.add(QStringLiteral("НомерДок, Постфикс, ДатаДок, ПдрДок, Налог, Фир_ID,"));
    ins.add(QStringLiteral("TarifMode, NDSRule, ContractType, Bank_ID, PayerBank_ID, СуммаДок, СуммаОплач, ДатаОплСч)"));
    ins.add(QStringLiteral("values (:ПлатДок, :Клиент_ID, :Плательщик_ID,"));
    ins.add(QStringLiteral(":НомерДок, :Постфикс, :ДатаДок, :ПдрДок, :Налог, :Фир_ID,"));
    ins.add(QStringLiteral(":TarifMode, :NDSRule, :ContractType, :Bank_ID, :PayerBank_ID, :СуммаДок, :СуммаОплач, :ДатаОплСч)"));
    // Налог holds -1 for a document without VAT, because 0 is a rate of its own.
    // readStoredSettings turns it back: below zero means no VAT, 0 and above is the rate. The two
    // places have to change together.
    ins.bind(QStringLiteral("ПлатДок"), doc.DocType)
        .bind(QStringLiteral("Клиент_ID"), Client_ID)
        .bind(QStringLiteral("Плательщик_ID"), PayFace_ID)
        .bind(QStringLiteral("НомерДок"), doc.DocNum)
        .bind(QStringLiteral("Постфикс"), doc.Postfix)
        .bind(QStringLiteral("ДатаДок"), QDateTime(doc.DocDate, QTime(0, 0)))
        .bind(QStringLiteral("ПдрДок"), d.GetBool(UseDetails))
        .bind(QStringLiteral("Налог"), WithoutNDS ? -1 : NDS)
        .bind(QStringLiteral("Фир_ID"), Firm_ID)
        .bind(QStringLiteral("TarifMode"), d.GetBool(TarifMode))
        .bind(QStringLiteral("NDSRule"), NDSRule)
        .bind(QStringLiteral("ContractType"), ContractType)
        .bind(QStringLiteral("PayerBank_ID"), PayerBank_ID)
        .bind(QStringLiteral("СуммаДок"), doc.Total)
        .bind(QStringLiteral("СуммаОплач"), pay ? doc.Total : Money());
    // A bank below 1 means that no row of Банки was chosen, and is stored as null and not as 0.
    if (Bank_ID < 1)
        ins.bindNull(QStringLiteral("Bank_ID"));
    else
        ins.bind(QStringLiteral("Bank_ID"), Bank_ID);
    // The document keeps only the day of its payment, with the time at midnight, while ОплКлтДата
    // of the orders below gets the full time of the same moment.
    if (pay)
        ins.bind(QStringLiteral("ДатаОплСч"), QDateTime(now.date(), QTime(0, 0)));
    else
        ins.bindNull(QStringLiteral("ДатаОплСч"));
    ins.exec();
    // The new ID has to be read right after the insert, before another statement on the
    // connection; the order links below are written with it.
    doc.ID = int(ins.lastInsertId());

    const QString link = linkColumn(doc.DocType);
    QList<int> changed;  // orders whose due date or payment was set here
    for (const int order : doc.OrderIDs) {
        // The check and the claim are one statement: it links the order only while its link is
        // still empty. If another document has taken it, no row is updated, exec returns 0 instead
        // of 1, and the whole issue is given up. A separate check beforehand would leave a gap
        // between the two.
        Query mark(db, QStringLiteral("update Заказы set %1=:Документ where ID=:ID and coalesce(%1, 0)=0").arg(link));
        mark.bind(QStringLiteral("Документ"), doc.ID).bind(QStringLiteral("ID"), order);
        if (mark.exec() != 1)
            throw DocumentError(QStringLiteral("Ошибка сохранения"),
                                QStringLiteral("Заказ <b>%1</b> уже вошел в другой документ. Документ не сохранен.").arg(order));
        if (limit) {
            // The due date is either the one the user gave or the client's own limit counted from
            // the document's date, which need not be today.
            const QDate due = SetPaymentLimitUserDate ? PaymentLimitUserDate : GetClientLimitDate(doc.DocDate, Client_ID);
            Query u(db, QStringLiteral("update Оплата set КлтСрок=:Да, КлтСрокДата=:Дата where Заказ_ID=:ID"));
            u.bind(QStringLiteral("Да"), d.GetBool(true))
                .bind(QStringLiteral("Дата"), QDateTime(due, QTime(0, 0)))
                .bind(QStringLiteral("ID"), order)
                .exec();
        }
        if (pay) {
            Query u(db, QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:Дата where Заказ_ID=:ID"));
            u.bind(QStringLiteral("Да"), d.GetBool(true)).bind(QStringLiteral("Дата"), now).bind(QStringLiteral("ID"), order).exec();
        }
        // The order's save leaves the link alone; a due date or a payment set
        // here is a change of the order that a window which read it before
        // must not save over.
        if (limit || pay)
            changed << order;
        else
            m_ctx.notices().post({QStringLiteral("Заказы"), order, Change::Kind::Changed});
    }
    // The orders gathered in the loop are announced together here; those with only a new link were
    // posted one by one, so each order is reported in one of the two ways.
    OrdersChanged(m_ctx, changed);
    m_ctx.notices().post({QStringLiteral("Платежи"), doc.ID, Change::Kind::Created});
    m_ctx.SaveToLog(ClientDocumentNames(doc.DocType).logText + QString::number(doc.DocNum) + doc.Postfix);
}

QString TPDForm::firmPrefix(int kind)
{
    // The field holds one prefix per line, in the order of the kinds: with the lines "А", "Б" and
    // "В", kind 3 gets "В". A firm without a row, or with fewer lines than the kind needs, gives
    // an empty prefix, since value() returns one for an index out of range.
    Query p(m_ctx.db(), QStringLiteral("select Prefix from Фирмы where ID=:ID"));
    p.bind(QStringLiteral("ID"), Firm_ID).open();
    QString prefixes = p.eof() ? QString() : p.str(QStringLiteral("Prefix"));
    // Text with Windows line ends would otherwise leave a carriage return at the end of a prefix
    // and carry it into the document number.
    prefixes.remove(u'\r');
    // As stored, blanks included: the journal and the reports show it so.
    return prefixes.split(u'\n').value(kind - 1);
}

// Collects the heading of the VAT invoice, which updHeader also starts from. It relies on m_buyer,
// set early in CLT_DOC, and on doc.lines being complete, because the shipping line is made from
// their count.
VatInvoiceHeader TPDForm::vatInvoiceHeader(const PaymentDocument& doc)
{
    db::Database& db = m_ctx.db();
    const ExtractData& ex = m_ctx.extractData();
    VatInvoiceHeader h;
    h.number = DocumentNumberText(doc);
    h.sellerName = ex.FirmFullName;
    h.sellerAddress = ex.Address;
    h.sellerInnKpp = ex.INNKPP;
    h.soleTrader = IsSoleTrader(ex.Firm);
    h.dirMark = ex.DirMark;
    h.buhMark = ex.BuhMark;
    h.basis = ex.ClientBasis;
    Query b(db, QStringLiteral("select ПолноеНаим, ИННКПП, Адрес from Клиенты where ID=:ID"));
    b.bind(QStringLiteral("ID"), m_buyer).open();
    if (!b.eof()) {
        h.buyerName = b.str(QStringLiteral("ПолноеНаим"));
        h.buyerAddress = b.str(QStringLiteral("Адрес"));
        h.buyerInnKpp = b.str(QStringLiteral("ИННКПП"));
    }
    if (doc.OrderIDs.isEmpty())
        return h;
    const int first = doc.OrderIDs.first();
    const auto info = [&](const char* code) { return OrderInfoPosition(db, first, QString::fromUtf8(code)).trimmed(); };
    // Consignor, consignee and payment belong to one order; with several orders they could differ,
    // so they are left empty.
    if (doc.OrderIDs.size() == 1) {
        // CurRequisites is a row of "0" and "1" switches read by position, counted from 0: in
        // "0010" only the third is on, which shows the consignor. A string too short for a
        // position counts as off there, since mid() past the end gives an empty string.
        if (CurRequisites.mid(2, 1) == u"1")
            h.consignor = info("$ГО$");
        if (CurRequisites.mid(3, 1) == u"1")
            h.consignee = info("$ГП$");
        if (!NewDoc) {
            // The client's payment of the order's invoice, made before this
            // document.
            Query p(db, QStringLiteral("select Платежи.PaymentOrder, Платежи.ДатаОплСч from Платежи inner join Заказы "
                                       "on Заказы.Счет_ID=Платежи.ID where Заказы.ID=:ID"));
            p.bind(QStringLiteral("ID"), first).open();
            // The payment is named only if it has both a date and an order number, and only if it
            // came on an earlier day: one made on the document's own day does not count, as the
            // comparison is strict.
            if (!p.eof() && !p.isNull(QStringLiteral("ДатаОплСч")) && !p.str(QStringLiteral("PaymentOrder")).isEmpty()
                && p.dateTime(QStringLiteral("ДатаОплСч")).date() < doc.DocDate)
                h.paymentDocument = p.str(QStringLiteral("PaymentOrder")) + QStringLiteral(" от ")
                                    + p.dateTime(QStringLiteral("ДатаОплСч")).toString(QStringLiteral("dd.MM.yyyy"));
        }
    }
    // The act of the first order is the document that shipped the services.
    Query a(db, QStringLiteral("select Платежи.НомерДок, Платежи.Постфикс, Платежи.ДатаДок from Платежи inner join Заказы "
                               "on Заказы.Акт_ID=Платежи.ID where Заказы.ID=:ID and Платежи.ПлатДок=3"));
    a.bind(QStringLiteral("ID"), first).open();
    // The act is shown under its own number, so it takes the firm's prefix for kind 3 and not the
    // one of the document being made. Without an act the shipping line stays empty.
    if (!a.eof())
        h.shipping = ShippingLine(int(doc.lines.size()),
                                  firmPrefix(3) + DocumentNumberText(a.integer(QStringLiteral("НомерДок")), a.str(QStringLiteral("Постфикс"))),
                                  a.dateTime(QStringLiteral("ДатаДок")).date());
    return h;
}

VatInvoiceHeader TPDForm::updHeader(const PaymentDocument& doc)
{
    // Starts from the invoice heading and then replaces its shipping line, so this call must come
    // first; otherwise the order's act would overwrite the document's reference to itself.
    VatInvoiceHeader h = vatInvoiceHeader(doc);
    // The universal transfer document is itself the shipping document.
    h.shipping = ShippingLine(int(doc.lines.size()), DocumentNumberText(doc), doc.DocDate);
    // A detailed document names the government contract of its first order.
    if (UseDetails && !doc.OrderIDs.isEmpty())
        h.contractId = OrderInfoPosition(m_ctx.db(), doc.OrderIDs.first(), QStringLiteral("$КОНТРАКТ$")).trimmed();
    return h;
}

UpdTransfer TPDForm::updTransfer(const PaymentDocument& doc)
{
    // Gathers the lower part of the universal transfer document: basis, signatures and the two
    // parties. It uses doc.ContractReference, which CLT_DOC has to fill before the sheet is made.
    const ExtractData& ex = m_ctx.extractData();
    UpdTransfer t;
    t.transferOnly = doc.NoVat;
    t.basis = doc.ContractReference;
    t.post = ex.BossPost;
    // A signature of up to 20 characters is kept as it stands; a longer one is shortened to fit.
    t.dirMark = ex.DirMark.size() <= 20 ? ex.DirMark : GetShortName(ex.DirMark);
    t.shipDate = DateInWords(doc.DocDate);
    t.sellerLine = ex.FirmFullName + u' ' + GetTaxIdLabel(ex.NumberCode) + QStringLiteral("/КПП ") + ex.INNKPP;
    Query b(m_ctx.db(), QStringLiteral("select ПолноеНаим, ИННКПП, Код, Подпись from Клиенты where ID=:ID"));
    b.bind(QStringLiteral("ID"), m_buyer).open();
    if (!b.eof()) {
        t.buyerLine = b.str(QStringLiteral("ПолноеНаим")) + u' ' + GetTaxIdLabel(b.integer(QStringLiteral("Код")))
                      + QStringLiteral("/КПП ") + b.str(QStringLiteral("ИННКПП"));
        // The ninth switch lets the buyer's signatory appear as the receiver; without it the place
        // stays empty, to be filled by hand.
        if (CurRequisites.mid(8, 1) == u"1")
            t.receiver = b.str(QStringLiteral("Подпись"));
    }
    // A detailed document of one order names the transport document
    // delivered for it: its number, and its date once it was delivered.
    if (UseDetails && doc.OrderIDs.size() == 1) {
        Query d(m_ctx.db());
        d.add(QStringLiteral("select Доставлены.НомерДокумента, Доставлены.Доставлен, Доставлены.ДатаДоставки"));
        d.add(QStringLiteral("from Доставлены inner join ВидыДокументов on ВидыДокументов.ID=Доставлены.ВидДок_ID"));
        d.add(QStringLiteral("where Доставлены.Заказ_ID=:ID and (ВидыДокументов.ВидДока=:ТН1 or ВидыДокументов.ВидДока=:ТН2)"));
        d.add(QStringLiteral("and ВидыДокументов.Активно=:Да order by Доставлены.ID"));
        d.bind(QStringLiteral("ID"), doc.OrderIDs.first())
            .bind(QStringLiteral("ТН1"), QStringLiteral("Транспортная накладная"))
            .bind(QStringLiteral("ТН2"), QStringLiteral("ТН"))
            .bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true))
            .open();
        // Only the first matching row by ID is looked at: when it has no number, no transport
        // document is named, even if a later row has one.
        if (!d.eof() && !d.str(QStringLiteral("НомерДокумента")).trimmed().isEmpty()) {
            t.transport = d.str(QStringLiteral("НомерДокумента")).trimmed();
            if (d.boolean(QStringLiteral("Доставлен")) && !d.isNull(QStringLiteral("ДатаДоставки")))
                t.transport += QStringLiteral(" от ")
                               + d.dateTime(QStringLiteral("ДатаДоставки")).date().toString(QStringLiteral("dd.MM.yyyy"));
        }
    }
    return t;
}

// Checks the parties' details before the blank is opened and the numbering is locked. The seller
// is checked for each kind, with flags that depend on it; the buyer only for the two kinds that
// serve as VAT invoices, 2 and 4.
void TPDForm::checkParties(int DocType)
{
    const ExtractData& ex = m_ctx.extractData();
    const bool vatForm = DocType == 2 || DocType == 4;
    RequireRequisites({ex.Firm, ex.FirmFullName, ex.INN, ex.Address, ex.BankName, ex.BIK, ex.BankAccount, ex.CorAccount},
                      {vatForm, DocType == 1}, QStringLiteral("продавец"), {DocumentCard::Firm, ex.ID});
    if (!vatForm)
        return;
    Query b(m_ctx.db(), QStringLiteral("select Организация, ПолноеНаим, ИННКПП, Адрес from Клиенты where ID=:ID"));
    b.bind(QStringLiteral("ID"), m_buyer).open();
    if (b.eof())
        return;
    DocumentParty buyer;
    buyer.name = b.str(QStringLiteral("Организация"));
    buyer.fullName = b.str(QStringLiteral("ПолноеНаим"));
    // The stored field holds the INN and the KPP joined by a slash; only the part before it is
    // checked. Text without a slash is taken whole.
    buyer.inn = b.str(QStringLiteral("ИННКПП")).section(u'/', 0, 0);
    buyer.address = b.str(QStringLiteral("Адрес"));
    RequireRequisites(buyer, {true, false}, QStringLiteral("покупатель"), {DocumentCard::Client, m_buyer});
}

namespace {

// The sheets of the document as it prints: any failure counts one sheet.
int renderedPages(AppContext& ctx, office::Workbook& book)
{
    // The workbook alone does not tell how it will break into sheets, so a copy is converted to
    // PDF and its pages are counted. The copy lives in a temporary folder, which is removed with
    // its contents on the way out.
    try {
        QTemporaryDir dir;
        if (!dir.isValid())
            return 1;
        const QString workbook = dir.filePath(QStringLiteral("count.xlsx"));
        const QString pdf = dir.filePath(QStringLiteral("count.pdf"));
        book.save(workbook);
        ctx.converter().convert(workbook, pdf);
        // At least one sheet is reported, even if the count of the PDF comes back as zero.
        return std::max(1, office::pdfPageCount(pdf));
    } catch (const office::OfficeError&) {
        return 1;
    }
}

}  // namespace

// Writes the number of sheets into a document that prints on more than one; a document of one
// sheet is left as it was. It renders the workbook up to twice, so putOut calls it only when there
// is something to show.
void NumberUpdSheets(AppContext& ctx, office::Workbook& book, const PaymentDocument& doc)
{
    const int pages = renderedPages(ctx, book);
    if (pages < 2)
        return;
    SetUpdSheetCount(book.sheet(1), doc, pages);
    // The page heading takes room of its own: counted again.
    const int again = renderedPages(ctx, book);
    // If the first count was 2 and the heading pushed the table on to a third sheet, the number is
    // rewritten as 3. The second count is final: changing the number does not start another round.
    if (again != pages)
        SetUpdSheetCount(book.sheet(1), doc, again);
}

QString TPDForm::output(office::Workbook& book, const PaymentDocument& doc, const DocumentKindNames& names)
{
    // "Счет № 15 от 05 марта 2023 г" and the extension after the "г.".
    QString base = names.filePrefix + DocumentNumberText(doc) + QStringLiteral(" от ")
                   + DateInWords(doc.DocDate);
    if (base.endsWith(u'.'))
        base.chop(1);
    // One number of copies for each kind, in the order of the kinds from 1 to 4.
    const int copies[] = {PDCopy1, PDCopy2, PDCopy3, PDCopy4};
    // The order of these tests decides between the flags: printing comes before sending, and
    // Invisible is looked at last, so an invisible document is still printed or sent when asked.
    // Printed and unseen documents return an empty file name.
    if (ToPrint) {
        PrintDocument(m_ctx, book, base, copies[doc.DocType - 1]);
        return {};
    }
    // An issued document stays in the user's folder of payment documents:
    // as PDF for sending (the workbook itself without a converter), or the
    // workbook shown.
    if (ToSend) {
        const QString file = SaveIssuedDocument(m_ctx, book, base, kPaymentDocumentsFolder);
        // The list gathers the files of each call that sends, so a series of documents can go out
        // together.
        FileList << file;
        return file;
    }
    if (Invisible)
        return {};
    return ShowDocument(m_ctx, book, base, kPaymentDocumentsFolder);
}

void TPDForm::fillSheet(office::Workbook& book, PaymentDocument& doc)
{
    db::Database& db = m_ctx.db();
    const DocumentKindNames names = ClientDocumentNames(doc.DocType);
    const ExtractData& ex = m_ctx.extractData();
    ActParties parties;
    Query buyer(db, QStringLiteral("select ПолноеНаим, ИННКПП, Код, Адрес, КлтТел, РС, Банк, КС, БИК, Подпись "
                                   "from Клиенты where ID=:ID"));
    buyer.bind(QStringLiteral("ID"), m_buyer).open();
    if (!buyer.eof()) {
        const bool act = doc.DocType == 3;
        // The invoice shows the buyer's phone by the second switch of
        // the requisites; the act by the seventh, and its bank by the
        // eighth.
        doc.BuyerLine = BuyerLine(buyer.str(QStringLiteral("ПолноеНаим")), buyer.integer(QStringLiteral("Код")),
                                  buyer.str(QStringLiteral("ИННКПП")), buyer.str(QStringLiteral("Адрес")),
                                  buyer.str(QStringLiteral("КлтТел")), CurRequisites.mid(act ? 6 : 1, 1) == u"1");
        if (act) {
            if (CurRequisites.mid(7, 1) == u"1") {
                BankDetails bank{buyer.str(QStringLiteral("РС")), buyer.str(QStringLiteral("Банк")),
                                 buyer.str(QStringLiteral("БИК")), buyer.str(QStringLiteral("КС"))};
                // PayerBank_ID 0 means the account in the client's own row, as it does in the list
                // of ReadOwnerBanks. Any other ID takes the details from Банки, and if that row is
                // gone, the details are left empty: the client's own account would be a different
                // one from that chosen.
                if (PayerBank_ID != 0) {
                    Query b(db, QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where ID=:ID"));
                    b.bind(QStringLiteral("ID"), PayerBank_ID).open();
                    bank = b.eof() ? BankDetails{}
                                   : BankDetails{b.str(QStringLiteral("BankAccount")), b.str(QStringLiteral("BankName")),
                                                 b.str(QStringLiteral("BIK")), b.str(QStringLiteral("CorAccount"))};
                }
                // The bank has to be appended before customerLine copies the text below, or the
                // act would print the customer without it.
                doc.BuyerLine += BankDetailsText(bank);
            }
            parties.customerLine = doc.BuyerLine;
            parties.customerName = buyer.str(QStringLiteral("ПолноеНаим"));
            parties.customerSign = GetShortName(buyer.str(QStringLiteral("Подпись")));
            // The seller's phone depends on the fifth switch in the act, but on the first one in
            // the invoice, so this line is made separately from seller.Line.
            parties.executorLine = SellerLine(ex.FirmFullName, ex.NumberCode, ex.INN, ex.KPP, ex.Address, ex.Phone,
                                              CurRequisites.mid(4, 1) == u"1");
            if (CurRequisites.mid(5, 1) == u"1")
                parties.executorLine += BankDetailsText({ex.BankAccount, ex.BankName, ex.BIK, ex.CorAccount});
            parties.executorName = ex.FirmFullName;
            parties.executorSign = GetShortName(ex.DirMark);
        }
    }

    SellerRequisites seller;
    seller.BankName = ex.BankName;
    seller.BIK = ex.BIK;
    seller.CorAccount = ex.CorAccount;
    seller.BankAccount = ex.BankAccount;
    seller.INN = ex.INN;
    seller.KPP = ex.KPP;
    seller.FullName = ex.FirmFullName;
    seller.Firm = ex.Firm;
    seller.DirMark = ex.DirMark;
    seller.BuhMark = ex.BuhMark;
    seller.Line = SellerLine(ex.FirmFullName, ex.NumberCode, ex.INN, ex.KPP, ex.Address, ex.Phone,
                             CurRequisites.left(1) == u"1");
    office::Sheet& sheet = book.sheet(1);
    // A document without a number is named by its postfix, so that its sheet is still told apart.
    sheet.setName(names.sheetTitle + (doc.DocNum != 0 ? QString::number(doc.DocNum) : doc.Postfix));
    // The cell positions belong to the blank that CLT_DOC opened by the same kind and date, so the
    // choice here must agree with it. The VAT invoice has two forms, told apart by the document's
    // date, each with its own width.
    if (doc.DocType == 2)
        FillVatInvoiceSheet(sheet, vatInvoiceHeader(doc), doc, NDS,
                            VatInvoiceForm2021(doc.DocDate) ? Temp_F21Width : Temp_FWidth);
    else if (doc.DocType == 4)
        FillUpdSheet(sheet, updHeader(doc), updTransfer(doc), doc, NDS, Temp_UWidth);
    else if (doc.DocType == 3)
        FillActSheet(sheet, parties, doc, Temp_AWidth);
    else
        FillInvoiceSheet(sheet, seller, doc, TempWidth);
}

void TPDForm::readStoredSettings(int DocType)
{
    // A stored document is rebuilt as it was issued: its VAT rate (or none)
    // and rule, its detail and its tariff lines.
    Query stored(m_ctx.db(), QStringLiteral("select Налог, NDSRule, ПдрДок, TarifMode from Платежи where ID=:ID and ПлатДок=:Вид"));
    stored.bind(QStringLiteral("ID"), AddCond.DocumentID).bind(QStringLiteral("Вид"), DocType).open();
    // A row with a null Налог leaves the form's rate, detail and tariff settings as they are.
    // Otherwise -1 switches to a document without VAT and keeps NDS untouched, while 0 or 20
    // becomes the rate of a document with VAT.
    if (!stored.eof() && !stored.isNull(QStringLiteral("Налог"))) {
        const int rate = stored.integer(QStringLiteral("Налог"));
        WithoutNDS = rate < 0;
        if (rate >= 0)
            NDS = rate;
        UseDetails = stored.boolean(QStringLiteral("ПдрДок"));
        TarifMode = stored.boolean(QStringLiteral("TarifMode"));
    }
    // The rule is read even when Налог is null, with the form's current rule handed over beside
    // the row.
    if (!stored.eof())
        NDSRule = StoredNDSRule(stored, NDSRule);
}

// Works out a stored document's lines and money again, without writing to the database or making a
// sheet. It takes the same steps as CLT_DOC from the settings to the totals, so the figures match
// a repeated issue. No result means an unknown kind, no document ID or no orders linked to it. The
// form's VAT and detail settings are changed by the call.
std::optional<PaymentDocument> TPDForm::CLT_MONEY(int DocType)
{
    if (DocType < 1 || DocType > 4 || AddCond.DocumentID == 0)
        return std::nullopt;
    readStoredSettings(DocType);
    // Comes after the stored settings, so that the caller's choice of detail wins over the one the
    // document was issued with.
    if (DetailsOverride)
        UseDetails = *DetailsOverride;
    if (!UseDetails)
        GetPersonal();
    const QList<OrderRow> orders = selectOrders(DocType);
    if (orders.isEmpty())
        return std::nullopt;
    PaymentDocument doc;
    doc.DocType = DocType;
    doc.ID = AddCond.DocumentID;
    doc.CurrencyID = orders.first().Currency;
    for (const OrderRow& o : orders)
        doc.OrderIDs << o.ID;
    collectLines(orders, doc);
    finishMoney(doc);
    return doc;
}

// Issues a new document or makes a stored one again. It first checks the input and opens the
// blank, then reads the orders, works out the money and words, stores a new document, fills the
// sheet and commits, and only then prints, sends or shows it. Errors up to the commit are thrown
// as DocumentError; errors of the output are reported in the result.
IssuedDocument TPDForm::CLT_DOC(int DocType, int DocNum, const QString& Postfix, const QDate& DocDate)
{
    if (DocType < 1 || DocType > 4)
        throw DocumentError(kError, QStringLiteral("Документы этого вида <b>пока не формируются</b>."));
    if (!DocDate.isValid())
        throw DocumentError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата документа</b>."));
    if (!NewDoc && AddCond.isEmpty())
        throw DocumentError(kError, QStringLiteral("Не указан <b>документ</b>, который нужно сформировать повторно."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const DocumentKindNames names = ClientDocumentNames(DocType);

    IssuedDocument result;
    PaymentDocument& doc = result.document;
    doc.DocType = DocType;
    doc.Postfix = Postfix;
    doc.DocDate = DocDate;

    // The blank first: without it nothing is stored.
    m_buyer = PayFace_ID != 0 ? PayFace_ID : Client_ID;
    // Relies on m_buyer, just set to the separate payer if there is one and to the client
    // otherwise; the headings and the sheet read the same field later.
    checkParties(DocType);
    std::optional<office::Workbook> book;
    openBlank(ClientDocumentBlank(DocType, DocDate), result, book);

    try {
        // Issuing: one transaction that holds the numbering from its first
        // statement, so that what it reads is current and nobody takes the
        // same number or the same orders meanwhile.
        std::optional<db::Transaction> tx;
        if (NewDoc) {
            // Waiting for the numbering lock can take a while. At this level each later statement
            // sees what others committed during the wait, whereas a snapshot taken at the start
            // could miss the number or the links they have just stored.
            tx.emplace(db, db::Isolation::ReadCommitted);
            LockNumbering(db);
        } else if (AddCond.DocumentID != 0) {
            // A repeat by a list of orders alone has no stored row to follow, so it uses the
            // settings of the form.
            readStoredSettings(DocType);
        }
        if (!UseDetails)
            GetPersonal();
        // The orders it takes are locked before their sums are read: a save
        // of one of them either ends before (and its sum is read here) or
        // waits and finds the order in this document (and re-totals it).
        if (NewDoc)
            lockOrders(DocType);
        const QList<OrderRow> orders = selectOrders(DocType);
        // No orders is not an error: the result goes back with issued still false and nothing
        // stored or committed.
        if (orders.isEmpty())
            return result;
        doc.CurrencyID = orders.first().Currency;
        for (const OrderRow& o : orders) {
            // The document has one total and one currency, so amounts in different currencies must
            // not be added up. The first order sets the currency and any other that differs stops
            // the issue.
            if (o.Currency != doc.CurrencyID)
                throw DocumentError(kError, QStringLiteral("В документ попали заказы <b>в разных валютах</b>. "
                                                           "Сформируйте документы по каждой валюте отдельно."));
            doc.OrderIDs << o.ID;
        }
        if (NewDoc) {
            // Has to come before the numbering, which runs separately for each kind, firm and
            // year.
            if (Firm_ID <= 0)
                throw DocumentError(kError, QStringLiteral("Не выбрана <b>фирма</b>."));
            // A number of 0 or less asks for the next free one in the document's year, not the
            // current year. A number given by the user is checked together with its postfix. Both
            // rely on the numbering lock taken above: without it another session could store the
            // same number before this one commits.
            if (DocNum <= 0) {
                DocNum = NextDocNumber(db, DocType, Firm_ID, DocDate.year());
            } else if (DocNumberTaken(db, DocType, Firm_ID, DocDate.year(), DocNum, Postfix)) {
                throw DocumentError(QStringLiteral("Ошибка сохранения"),
                                    QStringLiteral("Документ с номером <b>%1%2</b> за %3 год <b>уже существует</b> в системе.")
                                        .arg(QString::number(DocNum), Postfix.toHtmlEscaped(),
                                             QString::number(DocDate.year())));
            }
        }
        doc.DocNum = DocNum;
        doc.Prefix = firmPrefix(DocType);
        if (DocType != 2)
            doc.ContractReference = ContractReference(doc.OrderIDs);

        collectLines(orders, doc);
        finishMoney(doc);
        // Zero passes and only a negative total is refused, for instance when the expenses and
        // amounts of the orders add up to less than nothing.
        if (doc.Total < Money())
            throw DocumentError(kError, QStringLiteral("Сумма документа <b>меньше нуля</b> (%1). Документ не сформирован.")
                                            .arg(MoneyTwoDecimals(doc.Total)));
        // Must stand before wordAmounts, as the words are made only up to this limit. The
        // comparison is in whole kopecks, so no rounding comes into it.
        if (doc.Total.kopecks() > TInWord::kMaxKopecks)
            throw DocumentError(kError, QStringLiteral("Сумма документа <b>слишком велика</b>. Документ не сформирован."));
        wordAmounts(doc);

        if (NewDoc)
            store(doc);
        // The sheet is filled before the commit on purpose: if the blank cannot be filled, the
        // exception leaves the transaction uncommitted and the number and orders stay free.
        fillSheet(*book, doc);
        if (tx)
            tx->commit();
    } catch (const db::DbError& e) {
        throw DocumentError(QStringLiteral("Ошибка сохранения"),
                            QStringLiteral("Документ <b>не сохранен</b>:<br>%1").arg(e.message().toHtmlEscaped()));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Документ <b>не сформирован</b>:<br>%1").arg(e.message()));
    }
    // Set only after the commit, so issued stays true even if the output below fails.
    result.issued = true;

    putOut(*book, doc, names, result);
    return result;
}

// Prints, sends or shows a finished document. By now a new one is committed, so a failure must not
// look like a failed issue: it becomes outputError in the result instead of an exception.
void TPDForm::putOut(office::Workbook& book, const PaymentDocument& doc, const DocumentKindNames& names, IssuedDocument& result)
{
    try {
        // The sheet count of a universal transfer document comes from the
        // document as it prints; a document nobody sees is not rendered.
        if (doc.DocType == 4 && (ToPrint || ToSend || !Invisible)) {
            NumberUpdSheets(m_ctx, book, doc);
        }
        result.file = output(book, doc, names);
    } catch (const office::OfficeError& e) {
        // Only a new document is reported as saved but not put out. For a repeated one nothing was
        // saved in this call, so the text says just that it was not put out.
        result.outputError = (NewDoc ? QStringLiteral("%1%2 <b>сохранен</b>, но не выведен:<br>")
                                     : QStringLiteral("%1%2 не выведен:<br>"))
                                 .arg(names.sheetTitle, DocumentNumberText(doc))
                             + e.message();
    }
}

}  // namespace kv

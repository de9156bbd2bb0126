// The performer's payment documents: the orders (or the subcontracted row)
// of a document, its lines and money, the stored row in ИспПлатежи with the
// links, the amounts in words, and the sheet put out.
#include "documents/PDWorkerDoc.h"

#include "documents/ActSheet.h"
#include "documents/DocumentBlanks.h"
#include "documents/DocumentMoney.h"
#include "documents/InWord.h"
#include "documents/InvoiceSheet.h"
#include "documents/VatInvoiceSheet.h"

#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/OrderVersions.h"
#include "shell/ValueHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace kv {

using db::Query;

namespace {

const QString kWorkerDocError = QStringLiteral("Ошибка");

// One table row of a document before its wording is built. selectOrders and selectRow alias their
// columns to the same names, so readLines fills this type for both sources and collect need not
// know which one it came from.
struct WorkerLine {
    int OrderID = 0;
    QDateTime Begin, End;
    QString Load, Unload;
    Money Amount;
    QString Gruz;
    bool Freight = false;
    int TotalTime = 0;
    double Km = 0, Tonnage = 0, Volume = 0;
    QString Make, Number, Driver, VehicleType;
};

// The seller as its card holds it.
struct WorkerCard {
    QString Name, FullName, InnKpp, Address, Phone, Account, Bank, CorAccount, BIK, Sign, Basis, InPerson;
    int Code = 0;
    // The text before the first slash, or the whole text when there is none:
    // "7701234567/770101001" gives "7701234567".
    QString inn() const { return InnKpp.section(u'/', 0, 0); }
    // Everything after the first slash, cut to 255 characters; without a slash the result is empty
    // rather than the number itself.
    QString kpp() const { return InnKpp.contains(u'/') ? InnKpp.section(u'/', 1).left(255) : QString(); }
};

// With nextYearStart this makes a half-open range: for 2024, from 01.01.2024 00:00 up to but not
// including 01.01.2025 00:00. A document stamped at any hour of 31 December still falls into its
// own year.
QDateTime yearStart(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0));
}

QDateTime nextYearStart(int year)
{
    return QDateTime(QDate(year + 1, 1, 1), QTime(0, 0));
}

// An unknown ID gives a blank card with Code 0, not an error. The blank fields then go to
// RequireRequisites in checkParties, which runs before the sheet is filled from the same card.
WorkerCard readCard(db::Database& db, int worker)
{
    Query q(db, QStringLiteral("select Исполнитель, ИспПолнНаим, ИспИННКПП, Код, ИспАдрес, ИспТел, ИспРС, ИспБанк, ИспКС, "
                               "ИспБИК, ИспПодпись, ИспНаОсновании, ИспВЛице from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), worker).open();
    WorkerCard c;
    if (q.eof())
        return c;
    c.Name = q.str(QStringLiteral("Исполнитель"));
    c.FullName = q.str(QStringLiteral("ИспПолнНаим"));
    c.InnKpp = q.str(QStringLiteral("ИспИННКПП"));
    c.Code = q.integer(QStringLiteral("Код"));
    c.Address = q.str(QStringLiteral("ИспАдрес"));
    c.Phone = q.str(QStringLiteral("ИспТел"));
    c.Account = q.str(QStringLiteral("ИспРС"));
    c.Bank = q.str(QStringLiteral("ИспБанк"));
    c.CorAccount = q.str(QStringLiteral("ИспКС"));
    c.BIK = q.str(QStringLiteral("ИспБИК"));
    c.Sign = q.str(QStringLiteral("ИспПодпись"));
    c.Basis = q.str(QStringLiteral("ИспНаОсновании"));
    c.InPerson = q.str(QStringLiteral("ИспВЛице"));
    return c;
}

// The conditions of the performer's orders that a new document of the kind
// takes, or those of the orders of a stored document.
void addOrderConditions(const TPDForm& pd, Query& q, int kind)
{
    const db::Dialect& d = pd.ctx().db().dialect();
    // A column name cannot be a bound parameter, so it goes into the SQL text itself. It comes
    // from the fixed table in WorkerLinkColumn; a kind outside 1 to 4 would leave a bare
    // "Заказы.", and PrepareWorkerDocument refuses such kinds beforehand.
    const QString link = QStringLiteral("Заказы.") + WorkerLinkColumn(kind);
    q.add(QStringLiteral("where Заказы.Исполнитель_ID=:Исп")).bind(QStringLiteral("Исп"), pd.Worker_ID);
    if (pd.AddCond.DocumentID != 0)
        q.add(QStringLiteral("and %1=:Документ").arg(link)).bind(QStringLiteral("Документ"), pd.AddCond.DocumentID);
    if (!pd.AddCond.OrderIDs.isEmpty()) {
        q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("O"), pd.AddCond.OrderIDs)));
    }
    // A repeated document stops here: its orders already carry the link, so the test for a zero
    // link below would drop every one of them. The period, payment and firm conditions likewise
    // apply only to a new document.
    if (!pd.NewDoc)
        return;
    // The period counts only when both dates are valid, and both ends are included: with an end
    // date of 31.03 an order that begins on 31.03 at 18:40 is taken, since the bound is 23:59:59
    // of that day.
    if (pd.BeginDate.isValid() && pd.EndDate.isValid()) {
        q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:Начало and Заказы.НачалоЗаказа<=:Конец"));
        q.bind(QStringLiteral("Начало"), QDateTime(pd.BeginDate, QTime(0, 0)));
        q.bind(QStringLiteral("Конец"), QDateTime(pd.EndDate, QTime(23, 59, 59)));
    }
    // Only orders with no document of this kind yet and with a sum other than zero. Negative sums
    // pass this test, which is why PrepareWorkerDocument checks the sign of the total later.
    q.add(QStringLiteral("and %1=0 and ").arg(link)
          + db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаИсполнителю"), QStringLiteral("<>"), QStringLiteral("0")));
    // An order in the trash is no order to document.
    q.add(QStringLiteral("and Заказы.Клиент_ID>0"));
    if (pd.OnlyCashless)
        q.add(QStringLiteral("and (Оплата.WrkNal=1 or Оплата.WrkNal=2)"));
    // A null payment mark counts as unpaid. Compared with false alone, null would not match and
    // those orders would be left out.
    if (pd.OnlyUnpaid) {
        q.add(QStringLiteral("and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
        q.bind(QStringLiteral("Нет"), d.GetBool(false));
    }
    q.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:Фирма")).bind(QStringLiteral("Фирма"), pd.Firm_ID);
}

// Expects a query already opened and reads from its current row to the end; no rows give an empty
// list. A column renamed in either select must be renamed here too.
QList<WorkerLine> readLines(Query& q)
{
    QList<WorkerLine> rows;
    for (; !q.eof(); q.next()) {
        WorkerLine r;
        r.OrderID = q.integer(QStringLiteral("OrderID"));
        r.Begin = q.dateTime(QStringLiteral("НачалоЗаказа"));
        r.End = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
        r.Load = q.str(QStringLiteral("Загрузка"));
        r.Unload = q.str(QStringLiteral("Разгрузка"));
        r.Amount = q.money(QStringLiteral("Сумма"));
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

// The performer's orders of the document, locked on the server until the
// issuing transaction ends. Orders without a vehicle, a driver or a vehicle
// type are documented all the same: every order counted gets its line.
QList<WorkerLine> selectOrders(TPDForm& pd, int kind)
{
    db::Database& db = pd.ctx().db();
    // A repeated document changes no links and needs no lock. The lock query joins only Заказы and
    // Оплата, leaving the vehicle, driver and type tables out of it, and orders by ID so that two
    // issuers with overlapping orders lock them in the same sequence.
    if (pd.NewDoc && db.isServer()) {
        Query lock(db);
        lock.add(QStringLiteral("select Заказы.ID from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
        addOrderConditions(pd, lock, kind);
        lock.add(QStringLiteral("order by Заказы.ID") + db.dialect().forUpdate());
        lock.open();
    }
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as OrderID, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.Загрузка,"));
    q.add(QStringLiteral("Заказы.Разгрузка, Оплата.СуммаИсполнителю as Сумма, Заказы.Груз, Заказы.Экспедирование,"));
    q.add(QStringLiteral("Заказы.ОбщееВремя, Оплата.Пробег as КМ, Оплата.Тоннаж, Оплата.Кубометры,"));
    q.add(QStringLiteral("Авто.Марка, Авто.Номер, Водители.Водитель, ТС.Наименование"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    addOrderConditions(pd, q, kind);
    q.add(pd.CurPriority());
    q.open();
    return readLines(q);
}

// The subcontracted row as one line: its route for the loading and the
// unloading, its sum, its vehicle with the vehicle's own type and its
// driver; the rest is the order's.
QList<WorkerLine> selectRow(TPDForm& pd, int kind)
{
    db::Database& db = pd.ctx().db();
    const QString link = QStringLiteral("Привлечены.") + WorkerLinkColumn(kind);
    // Used for both the lock and the read. A repeated document is found by the row's ID alone; a
    // new one also needs a free link, a vehicle ID above 1, a sum other than zero and the right
    // performer. If one of these fails the list is empty, and no document is issued.
    const auto conditions = [&](Query& q) {
        q.add(QStringLiteral("where Привлечены.ID=:Sub")).bind(QStringLiteral("Sub"), pd.Sub_ID);
        if (pd.NewDoc) {
            q.add(QStringLiteral("and %1=0 and Привлечены.Авто_ID>1 and ").arg(link)
                  + db::Dialect::compareMoney(QStringLiteral("Привлечены.ИспСум"), QStringLiteral("<>"), QStringLiteral("0")));
            q.add(QStringLiteral("and Привлечены.Исполнитель_ID=:Исп")).bind(QStringLiteral("Исп"), pd.Worker_ID);
        }
    };
    if (pd.NewDoc && db.isServer()) {
        Query lock(db);
        lock.add(QStringLiteral("select Привлечены.ID from Привлечены"));
        conditions(lock);
        lock.add(db.dialect().forUpdate());
        lock.open();
    }
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as OrderID, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа,"));
    q.add(QStringLiteral("Привлечены.Маршрут as Загрузка, Привлечены.Маршрут as Разгрузка, Привлечены.ИспСум as Сумма,"));
    q.add(QStringLiteral("Заказы.Груз, Заказы.Экспедирование, Заказы.ОбщееВремя, Оплата.Пробег as КМ, Оплата.Тоннаж,"));
    q.add(QStringLiteral("Оплата.Кубометры, Авто.Марка, Авто.Номер, Водители.Водитель, ТС.Наименование"));
    q.add(QStringLiteral("from Привлечены inner join Заказы on Заказы.ID=Привлечены.Заказ_ID"));
    // The row hangs on its order and the order's Оплата row through inner joins, so lacking either
    // one it gives no line. The vehicle, driver and type are left joins and may be absent.
    q.add(QStringLiteral("inner join Оплата on Оплата.Заказ_ID=Привлечены.Заказ_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Привлечены.Авто_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Привлечены.Водитель_ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Авто.ТипТС_ID"));
    conditions(q);
    q.open();
    return readLines(q);
}

// "Договор № 12/А от 10.01.2023" of the performer, the firm and the
// contract type; "" when there is none.
QString contractLine(TPDForm& pd)
{
    Query c(pd.ctx().db());
    c.add(QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры"));
    c.add(QStringLiteral("where Исп_ID=:W and Фирма_ID=:F and Тип=:T order by ID"));
    c.bind(QStringLiteral("W"), pd.Worker_ID).bind(QStringLiteral("F"), pd.Firm_ID).bind(QStringLiteral("T"), pd.ContractType);
    c.open();
    if (c.eof())
        return {};
    const QString literal = c.str(QStringLiteral("Literal"));
    return QStringLiteral("Договор № ") + (literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal)
           + QStringLiteral(" от ") + c.dateTime(QStringLiteral("ДатаДоговора")).date().toString(QStringLiteral("dd.MM.yyyy"));
}

// The lines and the money of the document, by the kind and the VAT rule.
void collect(TPDForm& pd, const QList<WorkerLine>& rows, PaymentDocument& doc)
{
    // Kinds 1 and 2 have their own line wording, 11 and 12. Kinds 3 and 4 both take 13, so the act
    // and the transfer document word their lines alike.
    const int lineKind = doc.DocType == 1 ? 11 : doc.DocType == 2 ? 12 : 13;
    for (const WorkerLine& r : rows) {
        ServiceStringData data;
        data.OrderBeginDate = r.Begin;
        data.OrderEndDate = r.End;
        data.Load = r.Load;
        data.Unload = r.Unload;
        data.AutoType = r.VehicleType;
        data.AutoName = r.Make;
        data.AutoNumber = r.Number;
        data.Driver = r.Driver;
        data.OrderID = r.OrderID;
        data.Gruz = r.Gruz;
        data.Freight = r.Freight;
        data.TotalTime = r.TotalTime;
        data.Mileage = r.Km;
        data.Tonnage = r.Tonnage;
        data.Volume = r.Volume;
        // The results come back in fields of the form (ServiceString, CurQuantity, CurMeasureName,
        // CurMeasureCode), and the next call may replace them, so they are copied into the line
        // within the same pass.
        pd.GetServiceString(lineKind, data);

        DocumentLine l;
        l.kind = DocumentLine::Kind::Order;
        l.text = pd.ServiceString;
        l.quantityText = pd.CurQuantity;
        l.unit = pd.CurMeasureName;
        l.unitCode = pd.CurMeasureCode;
        l.centred = pd.CurQuantity == u"—" || pd.CurMeasureName == u"—";
        doc.lines << l;
        // The last argument is the index of the line just added, 0 for the first row, so the line
        // must be appended before this call. OrderIDs grows in step with the lines and is what
        // store later links to the document.
        AddDocumentAmount(doc, r.Amount, !pd.WithoutNDS, int(doc.lines.size()) - 1);
        doc.OrderIDs << r.OrderID;
    }
    // The money of every kind alike: the four documents of a package agree.
    FinishDocumentMoney(doc, VatTerms{pd.NDS, pd.NDSRule, pd.WithoutNDS, pd.RecountNDS});
}

// Needs the finished totals and lines of collect. A missing or unreadable Ruble.lng does not stop
// the document.
void wordAmounts(TPDForm& pd, PaymentDocument& doc)
{
    TInWord words;
    try {
        words.LoadFromFile(pd.ctx().env().ProgramDir + QStringLiteral("Ruble.lng"));
    } catch (const InWordError&) {
        // The built-in words are roubles.
    }
    // The words are taken from what GetInWord returns, so the target set here does nothing with
    // the text it is given.
    words.setTarget([](const QString&) {});
    const QString total = words.GetInWord(doc.Total);
    // Without VAT the line holds the total alone; otherwise the VAT amount follows it, also in
    // words.
    doc.WordsLine = doc.NoVat ? total : total + QStringLiteral(", в т.ч. НДС: ") + words.GetInWord(doc.Vat);
    const int n = int(doc.lines.size());
    // The act counts services, the other kinds count items. For an act of three lines the text is
    // "Всего оказано услуг 3, на сумму ..." with VAT, and the same without the comma when there is
    // none.
    if (doc.DocType == 3)
        doc.CountLine = QStringLiteral("Всего оказано услуг %1").arg(n)
                        + (doc.NoVat ? QStringLiteral(" на сумму ") : QStringLiteral(", на сумму ")) + MoneyToRubText(doc.Total);
    else
        doc.CountLine = QStringLiteral("Всего наименований %1, на сумму ").arg(n) + MoneyToRubText(doc.Total);
}

// Must run inside the caller's transaction. The row is inserted first because the links need its
// ID; a later throw relies on the transaction not being committed, so that neither the row nor the
// links already set remain.
void store(TPDForm& pd, WorkerDocumentSource source, PaymentDocument& doc)
{
    AppContext& ctx = pd.ctx();
    db::Database& db = ctx.db();
    const db::Dialect& d = db.dialect();
    const bool invoice = doc.DocType == 1;
    // The payment mark and the due date are set with an invoice (kind 1) only. For the other kinds
    // the form's two switches have no effect.
    const bool pay = invoice && pd.SetClientPayment;
    const bool limit = invoice && pd.SetPaymentLimit;
    const bool row = source == WorkerDocumentSource::Subcontracted;
    const QDateTime now = ctx.clock().now();

    Query ins(db);
    ins.add(QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, Плательщик_ID, НомерДок, Постфикс, ДатаДок,"));
    ins.add(QStringLiteral("Налог, Фир_ID, ContractType, Sub_ID, PayerBank_ID, Bank_ID, СуммаДок, СуммаОплач, ДатаОплСч)"));
    ins.add(QStringLiteral("values (:ПлатДок, :Исполнитель_ID, :Плательщик_ID, :НомерДок, :Постфикс, :ДатаДок,"));
    ins.add(QStringLiteral(":Налог, :Фир_ID, :ContractType, :Sub_ID, :PayerBank_ID, :Bank_ID, :СуммаДок, :СуммаОплач, :ДатаОплСч)"));
    // Налог is -1 for a document without VAT, which keeps it apart from a rate of 0. Orders store
    // Плательщик_ID and a Sub_ID of 0, a subcontracted row the reverse. A negative Bank_ID is
    // stored as 0, and the paid sum is either the whole total or zero.
    ins.bind(QStringLiteral("ПлатДок"), doc.DocType)
        .bind(QStringLiteral("Исполнитель_ID"), pd.Worker_ID)
        .bind(QStringLiteral("Плательщик_ID"), row ? 0 : pd.PayFace_ID)
        .bind(QStringLiteral("НомерДок"), doc.DocNum)
        .bind(QStringLiteral("Постфикс"), doc.Postfix)
        .bind(QStringLiteral("ДатаДок"), QDateTime(doc.DocDate, QTime(0, 0)))
        .bind(QStringLiteral("Налог"), pd.WithoutNDS ? -1 : pd.NDS)
        .bind(QStringLiteral("Фир_ID"), pd.Firm_ID)
        .bind(QStringLiteral("ContractType"), pd.ContractType)
        .bind(QStringLiteral("Sub_ID"), row ? pd.Sub_ID : 0)
        .bind(QStringLiteral("PayerBank_ID"), pd.PayerBank_ID)
        .bind(QStringLiteral("Bank_ID"), std::max(0, pd.Bank_ID))
        .bind(QStringLiteral("СуммаДок"), doc.Total)
        .bind(QStringLiteral("СуммаОплач"), pay ? doc.Total : Money());
    // The insert names this parameter in every case, so it is bound as null when no payment is
    // set. The date is kept at midnight here, while the payment date of the orders below keeps the
    // time of day.
    if (pay)
        ins.bind(QStringLiteral("ДатаОплСч"), QDateTime(now.date(), QTime(0, 0)));
    else
        ins.bindNull(QStringLiteral("ДатаОплСч"));
    ins.exec();
    // Known only from here on: the links and the notice below use it, and the caller gets it back
    // in the result. A repeated document does not pass through store, so its ID is not set here.
    doc.ID = int(ins.lastInsertId());

    const QString link = WorkerLinkColumn(doc.DocType);
    // A date chosen by the user wins over the one reckoned from the document date and the
    // performer. It is worked out only where a due date is really written.
    const auto due = [&] {
        return pd.SetPaymentLimitUserDate ? pd.PaymentLimitUserDate : pd.GetWorkerLimitDate(doc.DocDate, pd.Worker_ID);
    };
    if (row) {
        // The zero link is tested again in the update itself, so a row that has meanwhile entered
        // another document is not taken over. exec gives the number of rows changed; anything but
        // 1 refuses the whole document.
        Query mark(db, QStringLiteral("update Привлечены set %1=:Документ where ID=:ID and %1=0").arg(link));
        mark.bind(QStringLiteral("Документ"), doc.ID).bind(QStringLiteral("ID"), pd.Sub_ID);
        if (mark.exec() != 1)
            throw DocumentError(QStringLiteral("Ошибка сохранения"),
                                QStringLiteral("Транспорт заказа <b>уже вошел</b> в другой документ. Документ не сохранен."));
        // For a subcontracted row the due date and the payment are kept in the row itself; the
        // Оплата row of its order belongs to the order's own performer and stays untouched.
        if (limit) {
            Query u(db, QStringLiteral("update Привлечены set ИспСрок=:Да, ИспСрокДата=:Дата where ID=:ID"));
            u.bind(QStringLiteral("Да"), d.GetBool(true)).bind(QStringLiteral("Дата"), QDateTime(due(), QTime(0, 0)));
            u.bind(QStringLiteral("ID"), pd.Sub_ID).exec();
        }
        if (pay) {
            Query u(db, QStringLiteral("update Привлечены set ИспОпл=:Да, ИспОплДата=:Дата where ID=:ID"));
            u.bind(QStringLiteral("Да"), d.GetBool(true)).bind(QStringLiteral("Дата"), now).bind(QStringLiteral("ID"), pd.Sub_ID).exec();
        }
        // The changed row is part of an order, so it is the order that is announced as changed.
        for (const int order : doc.OrderIDs)
            ctx.notices().post({QStringLiteral("Заказы"), order, Change::Kind::Changed});
    } else {
        for (const int order : doc.OrderIDs) {
            // Orders are linked one at a time so that the refusal can name the order at fault. If
            // the third of three is already linked, its update changes 0 rows and the throw
            // abandons the first two links as well.
            Query mark(db, QStringLiteral("update Заказы set %1=:Документ where ID=:ID and %1=0").arg(link));
            mark.bind(QStringLiteral("Документ"), doc.ID).bind(QStringLiteral("ID"), order);
            if (mark.exec() != 1)
                throw DocumentError(QStringLiteral("Ошибка сохранения"),
                                    QStringLiteral("Заказ <b>%1</b> уже вошел в другой документ. Документ не сохранен.").arg(order));
            if (limit) {
                Query u(db, QStringLiteral("update Оплата set ИспСрок=:Да, ИспСрокДата=:Дата where Заказ_ID=:ID"));
                u.bind(QStringLiteral("Да"), d.GetBool(true)).bind(QStringLiteral("Дата"), QDateTime(due(), QTime(0, 0)));
                u.bind(QStringLiteral("ID"), order).exec();
            }
            if (pay) {
                Query u(db, QStringLiteral("update Оплата set ОплатаИсполнителю=:Да, ОплИспДата=:Дата where Заказ_ID=:ID"));
                u.bind(QStringLiteral("Да"), d.GetBool(true)).bind(QStringLiteral("Дата"), now).bind(QStringLiteral("ID"), order).exec();
            }
        }
        // A due date or a payment set here is a change of the orders that a
        // window which read them before must not save over.
        if (limit || pay) {
            OrdersChanged(ctx, doc.OrderIDs);
        } else {
            for (const int order : doc.OrderIDs)
                ctx.notices().post({QStringLiteral("Заказы"), order, Change::Kind::Changed});
        }
    }
    ctx.notices().post({QStringLiteral("ИспПлатежи"), doc.ID, Change::Kind::Created});
    ctx.SaveToLog(WorkerDocumentNames(doc.DocType).logText + DocumentNumberText(doc.DocNum, doc.Postfix));
}

// The seller of the document: the performer, or the one that stands for
// it (a subcontracted row is documented for its own performer only).
int sellerOf(const TPDForm& pd, WorkerDocumentSource source)
{
    return source == WorkerDocumentSource::Orders && pd.PayFace_ID != 0 ? pd.PayFace_ID : pd.Worker_ID;
}

// The performer's account: the row chosen, else the card's own.
BankDetails sellerBank(TPDForm& pd, const WorkerCard& w)
{
    if (pd.PayerBank_ID > 0) {
        Query b(pd.ctx().db(), QStringLiteral("select BankAccount, BankName, CorAccount, BIK from Банки where ID=:ID"));
        b.bind(QStringLiteral("ID"), pd.PayerBank_ID).open();
        return b.eof() ? BankDetails{}
                       : BankDetails{b.str(QStringLiteral("BankAccount")), b.str(QStringLiteral("BankName")),
                                     b.str(QStringLiteral("BIK")), b.str(QStringLiteral("CorAccount"))};
    }
    return BankDetails{w.Account, w.Bank, w.BIK, w.CorAccount};
}

// Refuses a document whose performer (the seller) or firm (the buyer)
// lacks what the form must show.
void checkParties(TPDForm& pd, WorkerDocumentSource source, int kind)
{
    const int sellerId = sellerOf(pd, source);
    const WorkerCard w = readCard(pd.ctx().db(), sellerId);
    const BankDetails bank = sellerBank(pd, w);
    const bool vatForm = kind == 2 || kind == 4;
    const DocumentCard sellerCard{DocumentCard::Performer, sellerId};
    RequireRequisites({w.Name, w.FullName, w.inn(), w.Address, bank.bank, bank.bik, bank.account, bank.corAccount},
                      {vatForm, kind == 1}, QStringLiteral("продавец"), sellerCard);
    // The firm is checked only for the VAT invoice and the transfer document. Its bank fields are
    // passed empty, with the second flag off.
    if (vatForm) {
        const ExtractData& ex = pd.ctx().extractData();
        RequireRequisites({ex.Firm, ex.FirmFullName, ex.INN, ex.Address, {}, {}, {}, {}}, {true, false},
                          QStringLiteral("покупатель"), {DocumentCard::Firm, ex.ID});
    }
}

// Fills the blank's first sheet: the performer sells, the firm buys.
void fill(TPDForm& pd, WorkerDocumentSource source, office::Sheet& sheet, PaymentDocument& doc)
{
    AppContext& ctx = pd.ctx();
    db::Database& db = ctx.db();
    const ExtractData& ex = ctx.extractData();
    const QString& flags = pd.CurRequisites;
    // Positions count from 1: in "10000100" flags 1 and 6 are on. A text that is too short reads
    // as off. The invoice uses flags 1 and 2, the act 5 to 8, and the two VAT forms none.
    const auto flag = [&](int k) { return flags.mid(k - 1, 1) == u"1"; };
    const WorkerCard w = readCard(db, sellerOf(pd, source));
    const BankDetails bank = sellerBank(pd, w);
    const QString number = DocumentNumberText(doc.DocNum, doc.Postfix);
    const DocumentKindNames names = WorkerDocumentNames(doc.DocType);
    // The sheet is named by the number alone; the postfix steps in only when the number is 0.
    // Number 15 with postfix "А" gives 15, number 0 gives "А".
    sheet.setName(names.sheetTitle + (doc.DocNum != 0 ? QString::number(doc.DocNum) : doc.Postfix));

    if (doc.DocType == 1) {
        doc.BuyerLine = SellerLine(ex.FirmFullName, ex.NumberCode, ex.INN, ex.KPP, ex.Address, ex.Phone, flag(2));
        SellerRequisites s;
        s.BankName = bank.bank;
        s.BIK = bank.bik;
        s.CorAccount = bank.corAccount;
        s.BankAccount = bank.account;
        s.INN = w.inn();
        s.KPP = w.kpp();
        s.FullName = w.FullName;
        s.Firm = w.Name;
        s.DirMark = w.Sign;
        s.BuhMark = w.Sign;
        s.Line = SellerLine(w.FullName, w.Code, w.inn(), w.kpp(), w.Address, w.Phone, flag(1));
        FillInvoiceSheet(sheet, s, doc, pd.TempWidth);
    } else if (doc.DocType == 3) {
        ActParties p;
        p.executorLine = SellerLine(w.FullName, w.Code, w.inn(), w.kpp(), w.Address, w.Phone, flag(5));
        // Flags 5 and 7 shape the two party lines, while 6 and 8 add the bank details behind them,
        // for the performer and the firm in turn.
        if (flag(6))
            p.executorLine += BankDetailsText(bank);
        p.customerLine = SellerLine(ex.FirmFullName, ex.NumberCode, ex.INN, ex.KPP, ex.Address, ex.Phone, flag(7));
        if (flag(8))
            p.customerLine += BankDetailsText({ex.BankAccount, ex.BankName, ex.BIK, ex.CorAccount});
        doc.BuyerLine = p.customerLine;
        p.executorName = w.FullName;
        p.customerName = ex.FirmFullName;
        p.executorSign = GetShortName(w.Sign);
        p.customerSign = GetShortName(ex.DirMark);
        FillActSheet(sheet, p, doc, pd.Temp_AWidth);
    } else {
        VatInvoiceHeader h;
        h.number = number;
        h.sellerName = w.FullName;
        h.sellerAddress = w.Address;
        h.sellerInnKpp = w.InnKpp;
        h.buyerName = ex.FirmFullName;
        h.buyerAddress = ex.Address;
        h.buyerInnKpp = ex.INNKPP;
        // Judged by the short name of the card, not by the full name printed as the seller.
        h.soleTrader = IsSoleTrader(w.Name);
        h.dirMark = w.Sign;
        h.buhMark = w.Sign;
        h.basis = w.Basis;
        doc.BuyerLine = ex.FirmFullName;
        if (doc.DocType == 2) {
            // The width is chosen by the document date, as the blank was in PrepareWorkerDocument;
            // the two choices must agree, or the text is fitted to another form's columns.
            FillVatInvoiceSheet(sheet, h, doc, pd.NDS, VatInvoiceForm2021(doc.DocDate) ? pd.Temp_F21Width : pd.Temp_FWidth);
        } else {
            // The transfer document is itself the shipping document.
            h.shipping = ShippingLine(int(doc.lines.size()), number, doc.DocDate);
            // Kind 4 only, as other kinds were refused earlier. Without VAT the sheet is marked as
            // a transfer document alone, and the basis is the contract line found before filling.
            UpdTransfer t;
            t.transferOnly = doc.NoVat;
            t.basis = doc.ContractReference;
            t.post = GetClientBossPost(w.FullName, w.InPerson);
            t.dirMark = w.Sign;
            t.shipDate = DateInWords(doc.DocDate);
            t.sellerLine = w.FullName + u' ' + GetTaxIdLabel(w.Code) + QStringLiteral("/КПП ") + w.InnKpp;
            t.buyerLine = ex.FirmFullName + u' ' + GetTaxIdLabel(ex.NumberCode) + QStringLiteral("/КПП ") + ex.INNKPP;
            FillUpdSheet(sheet, h, t, doc, pd.NDS, pd.Temp_UWidth);
        }
    }
}


}  // namespace

// Each kind has its own link, so one order can stand in an invoice, an act and the other kinds at
// once but in only one document of each. Kind 3 gives "ИспАкт_ID"; a kind outside 1 to 4 gives an
// empty name, which must not reach a query.
QString WorkerLinkColumn(int kind)
{
    static const char* const links[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
    return kind >= 1 && kind <= 4 ? QString::fromUtf8(links[kind - 1]) : QString();
}

DocumentKindNames WorkerDocumentNames(int kind)
{
    // Titles and file prefixes are shared with the client's documents; only the log text is
    // replaced. An unknown kind keeps whatever ClientDocumentNames gave.
    DocumentKindNames n = ClientDocumentNames(kind);
    switch (kind) {
    case 1:
        n.logText = QStringLiteral("Формирование счета от исполнителя № ");
        break;
    case 2:
        n.logText = QStringLiteral("Формирование счета-фактуры от исполнителя № ");
        break;
    case 3:
        n.logText = QStringLiteral("Формирование акта от исполнителя № ");
        break;
    case 4:
        n.logText = QStringLiteral("Формирование УПД от исполнителя № ");
        break;
    default:
        break;
    }
    return n;
}

// Numbers run per kind, performer and calendar year, across all firms. The highest number 17 gives
// 18; a year with no documents makes max return null, which gives 1. Gaps are not filled. The
// number is not reserved, so WorkerDocNumberTaken is asked again at issue.
int NextWorkerDocNumber(db::Database& db, int kind, int worker, int year)
{
    Query q(db, QStringLiteral("select max(НомерДок) as N from ИспПлатежи where ПлатДок=:K and Исполнитель_ID=:W "
                               "and ДатаДок>=:From and ДатаДок<:To"));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("W"), worker);
    q.bind(QStringLiteral("From"), yearStart(year)).bind(QStringLiteral("To"), nextYearStart(year)).open();
    return (q.eof() || q.isNull(QStringLiteral("N")) ? 0 : q.integer(QStringLiteral("N"))) + 1;
}

// Takes the postfix of the document stored last, by the highest ID, not of the one with the
// highest number. No document in the year gives an empty text.
QString LastWorkerPostfix(db::Database& db, int kind, int worker, int year)
{
    Query q(db, QStringLiteral("select Постфикс from ИспПлатежи where ID=(select max(ID) from ИспПлатежи where ПлатДок=:K "
                               "and Исполнитель_ID=:W and ДатаДок>=:From and ДатаДок<:To)"));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("W"), worker);
    q.bind(QStringLiteral("From"), yearStart(year)).bind(QStringLiteral("To"), nextYearStart(year)).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Постфикс"));
}

// Unlike NextWorkerDocNumber this also looks at the firm: the same number and postfix may be used
// by one performer for two different firms.
bool WorkerDocNumberTaken(db::Database& db, int kind, int worker, int firm, int year, int number, const QString& postfix)
{
    // The column compared as it stands, so that its collation holds (a
    // postfix in other letter case is the same one) on both databases.
    Query q(db, QStringLiteral("select ID from ИспПлатежи where ПлатДок=:K and НомерДок=:N and ДатаДок>=:From and ДатаДок<:To "
                               "and (Постфикс=:P or Постфикс is null and :Без=1) and Исполнитель_ID=:W and Фир_ID=:F"));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("N"), number);
    // A null QString would be bound as SQL null, and a comparison with null never matches, so it
    // is turned into an empty text. The second parameter lets rows stored with a null postfix
    // match when the new document has none.
    q.bind(QStringLiteral("P"), postfix.isNull() ? QStringLiteral("") : postfix).bind(QStringLiteral("Без"), postfix.isEmpty() ? 1 : 0);
    q.bind(QStringLiteral("W"), worker).bind(QStringLiteral("F"), firm);
    q.bind(QStringLiteral("From"), yearStart(year)).bind(QStringLiteral("To"), nextYearStart(year)).open();
    return !q.eof();
}

// Holds the performer's card row as a gate: a second issuer for the same performer waits until the
// first transaction ends. It must therefore be called inside a transaction and before the number
// is checked. Off the server it does nothing.
void LockWorkerNumbering(db::Database& db, int worker)
{
    if (!db.isServer())
        return;
    Query q(db, QStringLiteral("select ID from Исполнители where ID=:ID") + db.dialect().forUpdate());
    q.bind(QStringLiteral("ID"), worker).open();
}

// Opens no transaction of its own: for a new document the caller must hold one, take
// LockWorkerNumbering first and commit afterwards. Refusals are thrown as DocumentError; finding
// no orders is not an error and returns with issued unset.
PreparedWorkerDocument PrepareWorkerDocument(TPDForm& pd, WorkerDocumentSource source, int DocType, int DocNum,
                                             const QString& Postfix, const QDate& DocDate)
{
    // Later steps rely on this range: the link column and the number of copies are both looked up
    // by kind.
    if (DocType < 1 || DocType > 4)
        throw DocumentError(kWorkerDocError, QStringLiteral("Документы этого вида <b>не формируются</b>."));
    if (!DocDate.isValid())
        throw DocumentError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата документа</b>."));
    if (pd.Worker_ID <= 0)
        throw DocumentError(kWorkerDocError, QStringLiteral("Не указан <b>исполнитель</b>."));
    const bool row = source == WorkerDocumentSource::Subcontracted;
    if (row && pd.Sub_ID <= 0)
        throw DocumentError(kWorkerDocError, QStringLiteral("Не указан <b>транспорт</b> заказа."));
    // Without a document or a list of orders a repeat would have only the performer as its
    // condition and would gather all of that performer's orders.
    if (!row && !pd.NewDoc && pd.AddCond.isEmpty())
        throw DocumentError(kWorkerDocError, QStringLiteral("Не указан <b>документ</b>, который нужно сформировать повторно."));
    if (pd.NewDoc && pd.Firm_ID <= 0)
        throw DocumentError(kWorkerDocError, QStringLiteral("Не указана <b>фирма</b>."));
    AppContext& ctx = pd.ctx();
    db::Database& db = ctx.db();
    const DocumentKindNames names = WorkerDocumentNames(DocType);

    checkParties(pd, source, DocType);
    PreparedWorkerDocument prepared;
    // A reference into the result, so everything collect, store and fill put into doc reaches the
    // caller without copying.
    PaymentDocument& doc = prepared.result.document;
    doc.DocType = DocType;
    doc.DocNum = DocNum;
    doc.Postfix = Postfix;
    doc.DocDate = DocDate;

    // The blank first: without it nothing is stored. The performer's
    // documents take the common blanks, never a firm's own or signed one.
    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    // The VAT invoice and the transfer document in the form of their date.
    request.blank = ClientDocumentBlank(DocType, DocDate) + QStringLiteral(".xls");
    try {
        prepared.book = std::make_shared<office::Workbook>(office::Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kWorkerDocError, QStringLiteral("Не открылся бланк <b>%1</b>:<br>%2").arg(request.blank, e.message()));
    }

    try {
        // Asked only for a new document: a repeated one would find its own stored number and be
        // refused.
        if (pd.NewDoc && WorkerDocNumberTaken(db, DocType, pd.Worker_ID, pd.Firm_ID, DocDate.year(), DocNum, Postfix))
            throw DocumentError(kWorkerDocError, QStringLiteral("<b>%1</b> с данным номером <b>уже существует</b>.")
                                            .arg(DocType == 1   ? QStringLiteral("Счет")
                                                 : DocType == 2 ? QStringLiteral("Счет-фактура")
                                                 : DocType == 3 ? QStringLiteral("Акт")
                                                                : QStringLiteral("УПД")));
        const QList<WorkerLine> rows = row ? selectRow(pd, DocType) : selectOrders(pd, DocType);
        // Nothing to document: the blank is open, but nothing is stored and issued stays unset, so
        // PutOutWorkerDocument will do nothing with it.
        if (rows.isEmpty())
            return prepared;
        if (DocType != 2)
            doc.ContractReference = contractLine(pd);
        collect(pd, rows, doc);
        // A total of exactly zero passes; only a negative one is refused. Both amount checks come
        // before store, so a refused sum leaves no row behind.
        if (doc.Total < Money())
            throw DocumentError(kWorkerDocError, QStringLiteral("Сумма документа <b>меньше нуля</b> (%1). Документ не сформирован.")
                                            .arg(MoneyTwoDecimals(doc.Total)));
        // The amount in words has an upper limit in kopecks, so this test must precede
        // wordAmounts.
        if (doc.Total.kopecks() > TInWord::kMaxKopecks)
            throw DocumentError(kWorkerDocError, QStringLiteral("Сумма документа <b>слишком велика</b>. Документ не сформирован."));
        wordAmounts(pd, doc);
        // Stored before the sheet is filled but not yet committed: if filling fails, the exception
        // leaves before the caller's commit and the number stays free.
        if (pd.NewDoc)
            store(pd, source, doc);
        fill(pd, source, prepared.book->sheet(1), doc);
    } catch (const db::DbError& e) {
        // The message is shown as HTML, so the database's own text is escaped; a "<" in it would
        // otherwise be read as markup.
        throw DocumentError(QStringLiteral("Ошибка сохранения"),
                            QStringLiteral("Документ <b>не сохранен</b>:<br>%1").arg(e.message().toHtmlEscaped()));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kWorkerDocError, QStringLiteral("Документ <b>не сформирован</b>:<br>%1").arg(e.message()));
    }
    prepared.result.issued = true;
    return prepared;
}

// Meant to run after the commit, when the document already exists. A failure of the office part is
// therefore returned in outputError and not thrown, and issued stays set.
void PutOutWorkerDocument(TPDForm& pd, PreparedWorkerDocument& prepared)
{
    IssuedDocument& r = prepared.result;
    if (!r.issued || !prepared.book)
        return;
    AppContext& ctx = pd.ctx();
    const PaymentDocument& doc = r.document;
    const DocumentKindNames names = WorkerDocumentNames(doc.DocType);
    const QString number = DocumentNumberText(doc.DocNum, doc.Postfix);
    office::Workbook& book = *prepared.book;
    try {
        // The transfer document's sheets are numbered only if it will be printed, sent or shown;
        // an invisible run that does neither skips the work.
        if (doc.DocType == 4 && (pd.ToPrint || pd.ToSend || !pd.Invisible)) {
            NumberUpdSheets(ctx, book, doc);
        }
        QString base = names.filePrefix + number + QStringLiteral(" от ") + DateInWords(doc.DocDate);
        // Drops one closing full stop, so a base ending in "г." becomes "г" before it serves as a
        // file name.
        if (base.endsWith(u'.'))
            base.chop(1);
        // Indexed by kind less one: an act, kind 3, takes PDCopy3.
        const int copies[] = {pd.PDCopy1, pd.PDCopy2, pd.PDCopy3, pd.PDCopy4};
        // Exactly one way out is taken: printing goes before sending, and sending before showing.
        // With both ToPrint and ToSend set, the document is printed and no file is added to
        // FileList.
        if (pd.ToPrint) {
            PrintDocument(ctx, book, base, copies[doc.DocType - 1]);
        } else if (pd.ToSend) {
            const QString file = SaveIssuedDocument(ctx, book, base, kPaymentDocumentsFolder);
            // The list is added to, not replaced, so several documents issued through the same
            // form gather their files in it.
            pd.FileList << file;
            r.file = file;
        } else if (!pd.Invisible) {
            r.file = ShowDocument(ctx, book, base, kPaymentDocumentsFolder);
        }
    } catch (const office::OfficeError& e) {
        // Tells the user whether the document now exists: a new one was saved even though its
        // output failed, while a repeated one stored nothing.
        r.outputError = (pd.NewDoc ? QStringLiteral("%1%2 <b>сохранен</b>, но не выведен:<br>")
                                   : QStringLiteral("%1%2 не выведен:<br>"))
                            .arg(names.sheetTitle, number)
                        + e.message();
    }
}

namespace {

// The common path of both entry points: connection check, transaction, preparation, commit,
// output. The inner block ends the transaction before the output, so the locks are not held while
// the user prints or looks at the sheet.
IssuedDocument runOne(TPDForm& pd, WorkerDocumentSource source, int DocType, int DocNum, const QString& Postfix,
                      const QDate& DocDate)
{
    pd.ctx().CheckConnection();
    db::Database& db = pd.ctx().db();
    PreparedWorkerDocument prepared;
    {
        std::optional<db::Transaction> tx;
        if (pd.NewDoc) {
            // Under read committed each statement sees what others have committed by then. After
            // waiting in LockWorkerNumbering, the number check thus sees the document that the
            // other issuer has just stored.
            tx.emplace(db, db::Isolation::ReadCommitted);
            LockWorkerNumbering(db, pd.Worker_ID);
        }
        prepared = PrepareWorkerDocument(pd, source, DocType, DocNum, Postfix, DocDate);
        // Reached only when the preparation did not throw. With no orders found it commits a
        // transaction that has written nothing.
        if (tx)
            tx->commit();
    }
    PutOutWorkerDocument(pd, prepared);
    return prepared.result;
}

}  // namespace

IssuedDocument WRK_DOC(TPDForm& pd, int DocType, int DocNum, const QString& Postfix, const QDate& DocDate)
{
    return runOne(pd, WorkerDocumentSource::Orders, DocType, DocNum, Postfix, DocDate);
}

// Documents the single row pd.Sub_ID, which must be above 0. The seller is the row's own
// performer, whatever PayFace_ID holds.
IssuedDocument SUB_DOC(TPDForm& pd, int DocType, int DocNum, const QString& Postfix, const QDate& DocDate)
{
    return runOne(pd, WorkerDocumentSource::Subcontracted, DocType, DocNum, Postfix, DocDate);
}

}  // namespace kv

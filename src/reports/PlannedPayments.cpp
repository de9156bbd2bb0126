// "Реестр плановых оплат" and "Реестр плановых оплат по счетам": the
// payments to performers that fall due in a period and are not yet made,
// with what a bank transfer needs, the total and the firm's signature.
#include "documents/DocRoutines.h"
#include "documents/PDUnit.h"
#include "documents/PaymentPurposes.h"
#include "platform/db/Query.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QHash>
#include <QSet>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

// Both registers have eleven columns. The grid, the bold total row and the title's merge (one
// column less) take their extent from this number, so it changes together with the Headings lists
// and the column numbers written out in the builders.
constexpr int kPlanCols = 11;

// The text format goes on before the value so that the digits stay as given. Held as a number, a
// 20-digit account would lose precision and a code such as 0123 its leading zero.
void SetText(Sheet& s, int y, int col, const QString& text)
{
    s.cell({y, col}).setNumberFormat(QStringLiteral("@"));
    s.set(y, col, text);
}

// What the performer payments of the orders still owe: the sum of each
// order's part payments to its performer, whatever their days.
QHash<int, Money> PerformerParts(AppContext& ctx, const QList<int>& orders)
{
    QHash<int, Money> out;
    // An empty list would end in "in ()", which is not standard SQL. An order without part
    // payments gets no entry in the result, so callers read it with value(id) and deduct nothing.
    if (orders.isEmpty())
        return out;
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказ_ID as K, sum(ВодЧастОплСум) as S from ВодЧастОпл where Заказ_ID in (%1) group by Заказ_ID")
              .arg(q.bindList(QStringLiteral("Заказ"), orders)));
    q.open();
    for (; !q.eof(); q.next())
        out.insert(q.integer(QStringLiteral("K")), q.money(QStringLiteral("S")));
    return out;
}

// The conditions shared by the registers' statements: a performer payment
// term set and due in the period (whole days), not in the trash, in the
// user's scope, paid by the firm unless all firms. A paid mark never written
// (orders brought by the accounting exchange) is not paid.
void DueConditions(PeriodFrame& f, Query& q, const QString& term, const QString& due)
{
    // Each condition added here opens with "and", so the caller must already have written a where
    // clause with a condition in it. The column names go in as text, the values are bound.
    q.add(QStringLiteral("and %1=:Срок").arg(term)).bind(QStringLiteral("Срок"), f.ctx().dialect().GetBool(true));
    f.PeriodCondition(q, due);
    // An order in the trash has its client reference negated, so a positive one means a live
    // order.
    q.add(QStringLiteral("and Заказы.Клиент_ID>0"));
    f.OrderScope(q);
    // The firm is matched on ФирмаИсп_ID instead of FirmCondition's default Заказы.Фирма_ID,
    // because the register is about who pays the performer.
    f.FirmCondition(q, QStringLiteral("Заказы.ФирмаИсп_ID"));
}

// The total row two rows below the table and the firm's signature; the last
// row used.
int Closing(PeriodFrame& f, int lastDataRow, int totalCol, const Money& total)
{
    Sheet& s = f.sheet();
    // One row stays empty under the table: data ending in row 7 puts the total in row 9. With no
    // data lastDataRow is 2, the heading row, and the total stands in row 4.
    const int y = lastDataRow + 2;
    s.set(y, 1, QStringLiteral("Итого к оплате:"));
    SetMoney(s, y, totalCol, total);
    BoldRow(s, y, kPlanCols);
    return SignatureBlock(f.ctx(), s, y, f.request().firmId);
}

}  // namespace

// Two result sets feed one table: the orders' own performers first, then the engaged ones. Each is
// read twice, once to collect order IDs for the lookups and once to write the rows. An order can
// therefore fill several rows, one per performer due. With nothing due the workbook still has its
// headings and total row.
Workbook BuildPlannedPayments(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Реестр плановых оплат"));
    Sheet& s = f.sheet();
    f.Headings({QStringLiteral("№ заказа"), QStringLiteral("Дата"), QStringLiteral("Получатель"), QStringLiteral("ИНН/КПП"),
                QStringLiteral("р/с"), QStringLiteral("Банк"), QStringLiteral("БИК"), QStringLiteral("к/с"),
                QStringLiteral("Назначение платежа"), QStringLiteral("Расчет"), QStringLiteral("Сумма")});
    // Both statements select these aliases and also Сумма, PayType and Срок, which lets the single
    // write function below read either of them. A column added to one statement is needed in the
    // other under the same alias.
    const QString requisites = QStringLiteral(
        "Исполнители.ИспПолнНаим as ИспПолнНаим, Исполнители.ИспИННКПП as ИспИННКПП, Исполнители.ИспРС as ИспРС,"
        " Исполнители.ИспБанк as ИспБанк, Исполнители.ИспКС as ИспКС, Исполнители.ИспБИК as ИспБИК");

    // The orders' performers, by due day.
    Query own(ctx.db());
    own.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, %1,"
                           " Оплата.СуммаИсполнителю as Сумма, Оплата.WrkNal as PayType, Оплата.ИспСрокДата as Срок")
                .arg(requisites));
    own.add(QStringLiteral("from Заказы, Оплата, Исполнители where Оплата.Заказ_ID=Заказы.ID and Исполнители.ID=Заказы.Исполнитель_ID"
                           " and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
    own.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    DueConditions(f, own, QStringLiteral("Оплата.ИспСрок"), QStringLiteral("Оплата.ИспСрокДата"));
    own.add(QStringLiteral("order by Оплата.ИспСрокДата, Заказы.ID"));
    own.open();
    // The performers engaged on orders, by order.
    Query engaged(ctx.db());
    engaged.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, %1,"
                               " Привлечены.ИспСум as Сумма, Привлечены.SubPayType as PayType, Привлечены.ИспСрокДата as Срок")
                    .arg(requisites));
    engaged.add(QStringLiteral("from Привлечены, Заказы, Исполнители where Заказы.ID=Привлечены.Заказ_ID"
                               " and Исполнители.ID=Привлечены.Исполнитель_ID and (Привлечены.ИспОпл=:Нет or Привлечены.ИспОпл is null)"));
    engaged.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    DueConditions(f, engaged, QStringLiteral("Привлечены.ИспСрок"), QStringLiteral("Привлечены.ИспСрокДата"));
    engaged.add(QStringLiteral("order by Заказы.ID, Привлечены.ID"));
    engaged.open();

    QList<int> orders;
    for (; !own.eof(); own.next())
        orders << own.integer(QStringLiteral("ID"));
    // Back to the first row for the second pass; without this, write would find the query at its
    // end and list nothing.
    own.first();
    const QHash<int, Money> parts = PerformerParts(ctx, orders);

    // The payment purposes of every order listed, read at once.
    QList<int> listed = orders;
    // Engaged performers may belong to orders that are not in the first list, so their IDs are
    // added for the purposes. An order with several engaged performers is repeated here.
    for (; !engaged.eof(); engaged.next())
        listed << engaged.integer(QStringLiteral("ID"));
    engaged.first();
    const QHash<int, QString> purposes = GetPaymentPurposes(ctx, listed);
    Money total;
    // Starts at the heading row and is raised before a row is written, so data begins in row 3.
    // Both calls of write share it, so the engaged rows follow directly under the own ones.
    int y = 2;
    const auto write = [&](Query& q, bool ownPerformer) {
        for (; !q.eof(); q.next()) {
            const int id = q.integer(QStringLiteral("ID"));
            ++y;
            SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
            s.set(y, 2, DayText(q.dateTime(QStringLiteral("Срок")).date()));
            s.set(y, 3, q.str(QStringLiteral("ИспПолнНаим")));
            SetText(s, y, 4, q.str(QStringLiteral("ИспИННКПП")));
            SetText(s, y, 5, DigitsOnly(q.str(QStringLiteral("ИспРС"))));
            s.set(y, 6, q.str(QStringLiteral("ИспБанк")));
            SetText(s, y, 7, DigitsOnly(q.str(QStringLiteral("ИспБИК"))));
            SetText(s, y, 8, DigitsOnly(q.str(QStringLiteral("ИспКС"))));
            s.set(y, 9, purposes.value(id));
            s.set(y, 10, PayTypeText(ctx, q.integer(QStringLiteral("PayType"))));
            // Part payments are summed per order and belong to its own performer; deducting them
            // from engaged rows too would count them twice. With 100000 agreed, 30000 paid in part
            // and an engaged performer at 20000, the rows show 70000 and 20000.
            const Money amount = q.money(QStringLiteral("Сумма")) - (ownPerformer ? parts.value(id) : Money());
            SetMoney(s, y, 11, amount);
            total += amount;
        }
    };
    write(own, true);
    write(engaged, false);

    f.Grid(y, kPlanCols);
    // The fit runs before the closing rows and the title are written, so their long texts do not
    // stretch the columns. The two fixed widths must come after it, or the fit would replace them.
    s.autoFitColumns();
    s.setColumnWidth(7, 11);
    s.setColumnWidth(11, 16);
    // This builder counts rows in y, so the frame's own row, still 2 after the headings, is
    // brought up to the last row used.
    f.row = Closing(f, y, 11, total);
    f.Title(QStringLiteral("Реестр плановых оплат"), f.Period(false), kPlanCols - 1);
    f.Page(true);
    return f.take();
}

// Writes one row per pair of invoice and due day, not per order. The first statement decides which
// pairs appear and supplies the performer's details; the amounts come from a second statement over
// whole invoices. An invoice with orders due on two days of the period takes two rows.
Workbook BuildPlannedByInvoices(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Реестр плановых оплат"));
    Sheet& s = f.sheet();
    f.Headings({QStringLiteral("Срок оплаты"), QStringLiteral("Исполнитель"), QStringLiteral("№ счета"), QStringLiteral("Дата счета"),
                QStringLiteral("К оплате"), QStringLiteral("НДС"), QStringLiteral("ИНН"), QStringLiteral("р/с"), QStringLiteral("Банк"),
                QStringLiteral("БИК"), QStringLiteral("Назначение платежа")});

    // The due orders with a performer invoice, of the chosen users' orders.
    Query q(ctx.db());
    // No creators value means no user filter, while an empty list must list nothing. In that case
    // the query is never opened, and the loops below rely on it reporting its end at once.
    if (!r.creators || !r.creators->isEmpty()) {
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.ИспСчет_ID as Счет, Оплата.ИспСрокДата as Срок,"
                             " Исполнители.ИспПолнНаим as ИспПолнНаим, Исполнители.ИспИННКПП as ИспИННКПП, Исполнители.ИспРС as ИспРС,"
                             " Исполнители.ИспБанк as ИспБанк, Исполнители.ИспБИК as ИспБИК"));
        q.add(QStringLiteral("from Заказы, Оплата, Исполнители where Оплата.Заказ_ID=Заказы.ID and Исполнители.ID=Заказы.Исполнитель_ID"
                             " and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"
                             " and Заказы.ИспСчет_ID>0"));
        q.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
        DueConditions(f, q, QStringLiteral("Оплата.ИспСрок"), QStringLiteral("Оплата.ИспСрокДата"));
        if (r.creators)
            q.add(QStringLiteral("and Заказы.Creator_ID in (%1)").arg(q.bindList(QStringLiteral("Создал"), *r.creators)));
        q.add(QStringLiteral("order by Оплата.ИспСрокДата, Заказы.ID"));
        q.open();
    }

    // The invoices listed and what is still to pay on each of them by due
    // day: every unpaid order of the invoice due that day (not in the
    // trash), less the part payments to its performer.
    QList<int> invoices;
    {
        // Collects each invoice once, in order of first appearance, for the lookups below.
        QSet<int> seen;
        for (; !q.eof(); q.next())
            if (const int inv = q.integer(QStringLiteral("Счет")); !seen.contains(inv)) {
                seen.insert(inv);
                invoices << inv;
            }
        q.first();
    }
    struct Invoice {
        QString number, day;
        // The rate in percent; -1 is printed as a dash.
        int tax = 0;
    };
    QHash<int, Invoice> documents;
    // Keyed by day as well as invoice: orders of 100 and 50 due on the 10th and one of 70 due on
    // the 20th give 150 and 70 under two keys.
    QHash<std::pair<int, QDate>, Money> due;
    if (!invoices.isEmpty()) {
        Query d(ctx.db());
        d.add(QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, Налог from ИспПлатежи where ID in (%1)")
                  .arg(d.bindList(QStringLiteral("Счет"), invoices)));
        d.open();
        for (; !d.eof(); d.next()) {
            const int number = d.integer(QStringLiteral("НомерДок"));
            documents.insert(d.integer(QStringLiteral("ID")),
                             {DocumentNumberText(number, d.str(QStringLiteral("Постфикс"))),
                              DayOf(d.dateTime(QStringLiteral("ДатаДок"))),
                              d.integer(QStringLiteral("Налог"))});
        }
        Query a(ctx.db());
        // DueConditions is deliberately not used: period, user scope, firm and chosen creators
        // select the rows but must not cut an invoice's amount. If one of two orders due the same
        // day is by a chosen user, the row still shows both. Days outside the period get sums too,
        // but no row looks them up.
        a.add(QStringLiteral("select Заказы.ID as ID, Заказы.ИспСчет_ID as Счет, Оплата.ИспСрокДата as Срок, Оплата.СуммаИсполнителю as Сумма"
                             " from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"
                             " and Оплата.ИспСрок=:Да and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
        a.add(QStringLiteral("and Заказы.ИспСчет_ID in (%1)").arg(a.bindList(QStringLiteral("Счет"), invoices)));
        a.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
        a.open();
        QList<int> onInvoices;
        for (; !a.eof(); a.next())
            onInvoices << a.integer(QStringLiteral("ID"));
        const QHash<int, Money> parts = PerformerParts(ctx, onInvoices);
        // Second pass over the same rows, now that the part payments of all these orders are
        // known.
        for (a.first(); !a.eof(); a.next())
            due[{a.integer(QStringLiteral("Счет")), a.dateTime(QStringLiteral("Срок")).date()}] +=
                a.money(QStringLiteral("Сумма")) - parts.value(a.integer(QStringLiteral("ID")));
    }

    QSet<std::pair<int, QDate>> written;
    Money total;
    int y = 2;
    for (; !q.eof(); q.next()) {
        const int invoice = q.integer(QStringLiteral("Счет"));
        // The time of day is dropped, as it is in the keys of due; otherwise the lookup of the
        // amount would miss.
        const QDate day = q.dateTime(QStringLiteral("Срок")).date();
        // The pair's amount already covers all its orders, so a second row would add it to the
        // total twice.
        if (written.contains({invoice, day}))
            continue;
        written.insert({invoice, day});
        // Receives one order per row written, the first met for the pair; the pointer may be null.
        if (r.listed)
            *r.listed << q.integer(QStringLiteral("ID"));
        ++y;
        const Invoice doc = documents.value(invoice);
        s.set(y, 1, DayText(day));
        s.set(y, 2, q.str(QStringLiteral("ИспПолнНаим")));
        s.set(y, 3, doc.number);
        s.cell({y, 3}).setAlignment(HAlign::Right);
        s.set(y, 4, doc.day);
        const Money amount = due.value({invoice, day});
        SetMoney(s, y, 5, amount);
        total += amount;
        s.set(y, 6, doc.tax == -1 ? QStringLiteral("—") : QString::number(doc.tax) + u'%');
        s.cell({y, 6}).setAlignment(HAlign::Right);
        // Keeps the part before the slash: "123/456" gives "123", and a value without a slash
        // stays whole.
        SetText(s, y, 7, q.str(QStringLiteral("ИспИННКПП")).section(u'/', 0, 0));
        SetText(s, y, 8, DigitsOnly(q.str(QStringLiteral("ИспРС"))));
        s.set(y, 9, q.str(QStringLiteral("ИспБанк")));
        SetText(s, y, 10, DigitsOnly(q.str(QStringLiteral("ИспБИК"))));
        s.set(y, 11, QStringLiteral("Оплата за транспортные услуги по счету № ") + doc.number + QStringLiteral(" от ") + doc.day);
    }

    f.Grid(y, kPlanCols);
    s.autoFitColumns();
    // The total goes under column 5, the amount column here, whereas the other register has it in
    // column 11.
    f.row = Closing(f, y, 5, total);
    f.Title(QStringLiteral("Реестр плановых оплат по счетам"), f.Period(false), kPlanCols - 1);
    f.Page(true);
    return f.take();
}

}  // namespace kv::report

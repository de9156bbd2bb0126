/*
 * Turns the selected performers' invoices into numbered payment orders and remembers the user's
 * choices per firm. KeptFor supplies the values last kept, Plan checks the options and builds the
 * orders together with the file's contents, and Commit then stores the numbers given out and the
 * next one to offer. Plan hands its results to Commit through PaymentOrderPlan, so Commit needs
 * the plan and the same options Plan was given. Refusals in Plan are thrown as BookingError before
 * any order is built, or when no invoice is left to pay.
 */
#include "bank/PaymentOrders.h"

#include "documents/DocRoutines.h"
#include "finance/PaymentBooking.h"
#include "finance/PaymentPurpose.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"

namespace kv::bank {

using db::LeftText;
using db::WithoutControlCharacters;

using db::Query;

namespace {

QString propertiesFile(AppContext& ctx)
{
    return ctx.env().WorkDir + QStringLiteral("properties.ini");
}

// The firm's section; "PD_FIRM" while the journal shows every firm.
QString firmSection(int firmId)
{
    // Firm 3 has the section "PD_FIRM_3". KeptFor and Commit both take the name from here, so what
    // one writes the other finds.
    return firmId > 0 ? QStringLiteral("PD_FIRM_") + QString::number(firmId) : QStringLiteral("PD_FIRM");
}

// A number as the start-number field takes it: digits, no leading zero.
bool plainNumber(const QString& s, qlonglong* out)
{
    // Eighteen digits always fit a qlonglong and leave room for counting on from the number.
    if (s.isEmpty() || s.size() > 18)
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    *out = s.toLongLong(&ok);
    // The number written back must be the same text: "15" and "0" pass, while "015" comes back as
    // "15" and is refused.
    return ok && QString::number(*out) == s;
}

}  // namespace

// The sum and the tax note are added to a template's text as well as to the default one. A
// negative rate means no tax; a rate of 0 is a rate like others and is written as "НДС (0%)".
QString PaymentPurpose(const QString& templateText, const QStringList& descriptions, Money amount, int rate)
{
    QString s = templateText;
    // One invoice gives "по счету", several give "по счетам" with their descriptions joined by
    // commas.
    if (s.isEmpty())
        s = (descriptions.size() == 1 ? QStringLiteral("Оплата по счету ") : QStringLiteral("Оплата по счетам "))
            + descriptions.join(QStringLiteral(", ")) + QStringLiteral(" за транспортные услуги");
    s += QStringLiteral(", сумма ") + FormatSumDash(amount) + QStringLiteral(", ");
    if (rate < 0)
        s += QStringLiteral("без налога (НДС).");
    else
        s += QStringLiteral("в т.ч. НДС (%1%) ").arg(rate) + FormatSumDash(VatInside(amount, rate));
    return s;
}

PaymentOrders::PaymentOrders(AppContext& ctx) : m_ctx(ctx) {}

PaymentOrders::Kept PaymentOrders::KeptFor(int firmId) const
{
    const IniFile ini(propertiesFile(m_ctx));
    const QString sec = firmSection(firmId);
    Kept k;
    // A file that is there but cannot be read holds a number not known:
    // none is offered rather than "1", which would give the numbers of the
    // runs before out again; the user types it.
    if (!ini.readProblem().isEmpty())
        return k;
    // A firm with no kept settings starts at number 1 with all three choices on.
    k.number = ini.readString(sec, QStringLiteral("PaymentOrder"), QStringLiteral("1"));
    k.unpaid = ini.readBool(sec, QStringLiteral("Unpaid"), true);
    k.join = ini.readBool(sec, QStringLiteral("JoinPayments"), true);
    k.makePayment = ini.readBool(sec, QStringLiteral("MakePayment"), true);
    return k;
}

// Works in two passes. The first groups the invoices into orders, numbers them and adds up their
// amounts; the second looks up each recipient and writes the purpose, which needs the group's full
// list and final amount. The numbers given out exist only in the plan until Commit stores them.
PaymentOrderPlan PaymentOrders::Plan(const QList<JournalInvoice>& selected, const PaymentOrderOptions& o,
                                     const PurposeTemplate& purpose)
{
    if (!m_ctx.rights().ACCESS_PD_WRK_EDIT)
        throw BookingError(QStringLiteral("Ограничение доступа"),
                           QStringLiteral("<b>Недостаточно прав</b> для оплаты счетов исполнителей."));
    if (o.firmId <= 0)
        throw BookingError(QStringLiteral("Ошибка данных"), QStringLiteral("<b>Выберите фирму</b>, которая производит оплату."));
    qlonglong next = 0;
    if (!plainNumber(o.startNumber, &next))
        throw BookingError(QStringLiteral("Ошибка данных"),
                           QStringLiteral("<b>Некорректное значение</b> начального номера платежного поручения."));
    m_ctx.CheckConnection();

    ExtractData& firm = m_ctx.extractData();
    firm.Bank_ID = o.firmBankId;
    // The bank is chosen on the object before the load, and the loaded fields are then copied into
    // the plan.
    firm.LoadData(o.firmId);

    PaymentOrderPlan plan;
    plan.file.created = o.today;
    plan.file.createdTime = o.now;
    plan.file.periodFrom = o.periodFrom;
    plan.file.periodTo = o.periodTo;
    plan.file.payer.account = firm.BankAccount;
    plan.file.payer.inn = firm.INN;
    plan.file.payer.kpp = firm.KPP;
    plan.file.payer.shortName = firm.Firm;
    plan.file.payer.bankName = firm.BankName;
    plan.file.payer.bik = firm.BIK;
    plan.file.payer.corrAccount = firm.CorAccount;

    struct Invoice {
        int performer = 0, bank = 0, rate = 0;
        Money sum, paid;
        QString order;
    };
    for (const JournalInvoice& j : selected) {
        Query q(m_ctx.db(), QStringLiteral("select ПлатДок, Исполнитель_ID, СуммаДок, СуммаОплач, Налог, PayerBank_ID, PaymentOrder "
                                           "from ИспПлатежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), j.id).open();
        // The row is read afresh from the database; an invoice that is gone, or whose ПлатДок is
        // not 1, is passed over silently.
        if (q.eof() || q.integer(QStringLiteral("ПлатДок")) != 1)
            continue;
        Invoice inv{q.integer(QStringLiteral("Исполнитель_ID")), q.integer(QStringLiteral("PayerBank_ID")),
                    q.integer(QStringLiteral("Налог")), q.money(QStringLiteral("СуммаДок")),
                    q.money(QStringLiteral("СуммаОплач")), q.str(QStringLiteral("PaymentOrder")).trimmed()};
        if (o.unpaidOnly && inv.paid >= inv.sum)
            continue;
        // All values below 1 mean that no bank was chosen; made equal here, they do not split one
        // performer's invoices into several orders.
        if (inv.bank < 1)
            inv.bank = 0;
        // Points into plan.orders and is looked up anew for each invoice, because an append may
        // move the list's elements.
        PlannedOrder* group = nullptr;
        if (o.join)
            for (PlannedOrder& g : plan.orders)
                if (g.performer == inv.performer && g.recipientBank == inv.bank && g.rate == inv.rate) {
                    group = &g;
                    break;
                }
        if (!group) {
            plan.orders.append(PlannedOrder{});
            group = &plan.orders.last();
            group->performer = inv.performer;
            group->recipientBank = inv.bank;
            group->rate = inv.rate;
        }
        // Only what is still owed is added: 1000 with 400 already paid adds 600.
        group->amount += inv.sum - inv.paid;
        // A group takes its number from its first invoice, and a fresh one is used up only when
        // that has none. With the start number 15, an invoice numbered 7 followed by one without a
        // number in the same group gives order 7; the second goes to unnumbered and 15 stays free.
        if (group->number.isEmpty()) {
            if (!inv.order.isEmpty())
                group->number = inv.order;
            else {
                group->number = QString::number(next++);
                group->unnumbered << j.id;
            }
        } else if (inv.order.isEmpty())
            group->unnumbered << j.id;
        group->invoices << j.id;
        group->descriptions << QStringLiteral("№ ") + j.number + QStringLiteral(" от ") + j.date;
        plan.invoices << j.id;
        // Can be true only with unpaidOnly off, since such invoices were skipped above otherwise.
        if (inv.paid >= inv.sum)
            plan.paidBefore << j;
    }
    if (plan.orders.isEmpty())
        throw BookingError(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет счетов</b> для оплаты, согласно заданным настройкам."));
    // The first number not used: two fresh orders from 15 on leave 17.
    plan.nextNumber = next;

    for (PlannedOrder& g : plan.orders) {
        Query w(m_ctx.db(), QStringLiteral("select * from Исполнители where ID=:ID"));
        w.bind(QStringLiteral("ID"), g.performer).open();
        PaymentParty to;
        const QString innKpp = w.str(QStringLiteral("ИспИННКПП"));
        // One column holds both codes: "123/456" gives the INN "123" and the KPP "456"; without a
        // slash the whole text is the INN and the KPP stays empty.
        const qsizetype slash = innKpp.indexOf(u'/');
        to.inn = (slash < 0 ? innKpp : innKpp.left(slash)).trimmed();
        to.kpp = slash < 0 ? QString() : LeftText(innKpp.mid(slash + 1).trimmed(), 255);
        to.shortName = w.str(QStringLiteral("Исполнитель"));
        to.fullName = w.str(QStringLiteral("ИспПолнНаим"));
        to.account = w.str(QStringLiteral("ИспРС"));
        to.bankName = w.str(QStringLiteral("ИспБанк"));
        to.bik = w.str(QStringLiteral("ИспБИК"));
        to.corrAccount = w.str(QStringLiteral("ИспКС"));
        if (g.recipientBank >= 1) {
            Query b(m_ctx.db(), QStringLiteral("select BankAccount, BankName, BIK, CorAccount from Банки where ID=:ID"));
            b.bind(QStringLiteral("ID"), g.recipientBank).open();
            // The chosen bank's details replace the performer's own; if its row no longer exists,
            // the performer's own stay in place.
            if (!b.eof()) {
                to.account = b.str(QStringLiteral("BankAccount"));
                to.bankName = b.str(QStringLiteral("BankName"));
                to.bik = b.str(QStringLiteral("BIK"));
                to.corrAccount = b.str(QStringLiteral("CorAccount"));
            }
        }
        PaymentOrderRecord rec;
        rec.number = g.number;
        rec.date = o.payDate;
        rec.amount = g.amount;
        rec.recipient = to;
        rec.purpose = PaymentPurpose(purpose ? purpose(g.invoices) : QString(), g.descriptions, g.amount, g.rate);
        plan.file.orders << rec;
        plan.total += g.amount;
    }
    return plan;
}

// Stores only what Plan worked out: invoices that already had a number are not in unnumbered and
// are not touched.
void PaymentOrders::Commit(const PaymentOrderPlan& plan, const PaymentOrderOptions& o, bool makePayment)
{
    {
        db::Transaction tx(m_ctx.db());
        for (const PlannedOrder& g : plan.orders)
            for (int id : g.unnumbered) {
                Query u(m_ctx.db(), QStringLiteral("update ИспПлатежи set PaymentOrder=:PaymentOrder where ID=:ID"));
                u.bind(QStringLiteral("PaymentOrder"), LeftText(g.number, 20)).bind(QStringLiteral("ID"), id).exec();
            }
        tx.commit();
    }
    // Written after the database transaction, so that an error thrown there leaves the kept start
    // number as it was.
    IniFile ini(propertiesFile(m_ctx));
    ini.writeStrings(firmSection(o.firmId), {{QStringLiteral("PaymentOrder"), QString::number(plan.nextNumber)},
                                             {QStringLiteral("Unpaid"), o.unpaidOnly ? QStringLiteral("1") : QStringLiteral("0")},
                                             {QStringLiteral("JoinPayments"), o.join ? QStringLiteral("1") : QStringLiteral("0")},
                                             {QStringLiteral("MakePayment"), makePayment ? QStringLiteral("1") : QStringLiteral("0")}});
}

}  // namespace kv::bank

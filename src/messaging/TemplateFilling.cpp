/*
 * Turns a mail subject and body with $...$ placeholders into finished text, using rows of the
 * database. Fill takes the firm, client and performer from the order when one is given, fills the
 * subject and hands the body to Body. Body collects values section by section (client, performer,
 * own firm, listed orders, date and signature) and substitutes them in a single pass at the end.
 * The first value set for a placeholder holds, so the order of the sections affects the result.
 * The same pairs are kept in m_blankValues, in the form FillMailBlank takes for a Word document.
 */
#include "messaging/TemplateFilling.h"

#include "documents/InWord.h"
#include "messaging/MailSettings.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "platform/office/TemplateFiller.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QRegularExpression>

namespace kv {

using db::Query;

// Formats with two decimals, then strips trailing zeros along with a bare point: 1500.00 gives
// "1500", 1500.50 gives "1500.5", 0.00 gives "0". Since the point is always there, the zeros of
// the whole part are never touched.
QString PlainAmountText(Money m)
{
    return QString::number(m.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

namespace {


// A line to be filled in by hand where no contact person is known.
const QString kNoContact = QStringLiteral("_______________");
// Stands for a missing term or order list, and joins the two ends of a time span.
const QString kDash = QStringLiteral("—");

QString date(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString time(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("hh:mm")) : QString();
}

// Blank parts are dropped, so a missing detail leaves no empty line in the letter.
QString lines(const QStringList& parts)
{
    QStringList out;
    for (const QString& p : parts) {
        if (!p.trimmed().isEmpty())
            out << p;
    }
    return out.join(u'\n');
}

// A label is written only together with its value. With no correspondent account the result has
// the account, bank and БИК lines and no stray "к/с".
QString bankLines(const QString& account, const QString& bank, const QString& corr, const QString& bik)
{
    return lines({account.isEmpty() ? QString() : QStringLiteral("р/с ") + account, bank,
                  corr.isEmpty() ? QString() : QStringLiteral("к/с ") + corr, bik.isEmpty() ? QString() : QStringLiteral("БИК ") + bik});
}

// Parts that are no positive number are skipped: "12, x,,7" gives 12 and 7. A list with nothing
// usable comes back empty, which Body treats as no orders at all.
QList<qlonglong> orderIds(const QString& list)
{
    QList<qlonglong> ids;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids << id;
    }
    return ids;
}

}  // namespace

QString PassportText(const QString& stored)
{
    // The lines as the card's field holds them: a line break ending the
    // text opens no further line.
    QString text = stored;
    // Windows breaks are replaced before single carriage returns; the other way round each would
    // become two breaks and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList l = text.split(u'\n');
    if (text.endsWith(u'\n'))
        l.removeLast();
    // The rearranging needs three lines; a shorter text is returned exactly as stored.
    if (l.size() < 3)
        return stored;
    // The third line goes ahead of the second: lines A, B, C become "A, выдан C, B". Runs of
    // spaces are then squeezed to one.
    QString out = l[0] + QStringLiteral(", выдан ") + l[2] + QStringLiteral(", ") + l[1];
    return out.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
}

TemplateFilling::TemplateFilling(AppContext& ctx) : m_ctx(ctx) {}

// Gives the number and date of an invoice, or "" for an order without one and for an ID with no
// row, so that the placeholder simply vanishes.
QString TemplateFilling::invoiceText(int invoiceId)
{
    if (invoiceId == 0)
        return {};
    Query q(m_ctx.db(), QStringLiteral("select ДатаДок, НомерДок, Постфикс from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), invoiceId).open();
    if (q.eof())
        return {};
    // An invoice without a number of its own bears its postfix alone.
    const int number = q.integer(QStringLiteral("НомерДок"));
    return DocumentNumberText(number, q.str(QStringLiteral("Постфикс"))) + QStringLiteral(" от ")
           + date(q.dateTime(QStringLiteral("ДатаДок")));
}

// Returns the number to show for an order and, through those pointers that are not null, its
// invoice text and parties. When the order is not found the pointed values stay as the caller set
// them, and the ID serves as the number.
QString TemplateFilling::orderNumber(int orderId, QString* invoice, int* firm, int* client, int* worker)
{
    Query q(m_ctx.db(), QStringLiteral("select OrderNum, CltNum, Фирма_ID, Клиент_ID, Исполнитель_ID, Счет_ID "
                                       "from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return QString::number(orderId);
    if (invoice)
        *invoice = invoiceText(q.integer(QStringLiteral("Счет_ID")));
    if (firm)
        *firm = q.integer(QStringLiteral("Фирма_ID"));
    if (client)
        *client = q.integer(QStringLiteral("Клиент_ID"));
    if (worker)
        *worker = q.integer(QStringLiteral("Исполнитель_ID"));
    // The client's own number comes first, then ours, then the row's ID, so the result is never
    // empty.
    QString n = q.str(QStringLiteral("CltNum"));
    if (n.isEmpty())
        n = q.str(QStringLiteral("OrderNum"));
    return n.isEmpty() ? QString::number(orderId) : n;
}

TemplateFilling::Filled TemplateFilling::Fill(const Input& in, const QString& subject, const QString& body,
                                              int sendMode, int contractId)
{
    m_ctx.CheckConnection();
    // Starts from the input's parties, which remain in force when there is no order or its row is
    // missing.
    Filled out{subject, body, in.Firm_ID, in.Client_ID, in.Worker_ID, in.ByOrders};
    Input filled = in;
    if (in.Order_ID > 0) {
        QString invoice;
        // The order's firm, client and performer replace those of the input, both in the returned
        // record and in what Body receives.
        const QString number = orderNumber(in.Order_ID, &invoice, &out.Firm_ID, &out.Client_ID, &out.Worker_ID);
        office::TemplateFiller values;
        // The subject knows just these two placeholders, and is filled only when an order is
        // given; otherwise it goes out as written.
        values.set(QStringLiteral("$КЛТ_N$"), number).set(QStringLiteral("$СЧЕТ$"), invoice);
        out.Subject = values.fill(subject);
        filled.Firm_ID = out.Firm_ID;
        filled.Client_ID = out.Client_ID;
        filled.Worker_ID = out.Worker_ID;
    }
    // A single order acts as a list of one, so the list placeholders work for it too. An explicit
    // list is left alone.
    if (filled.ByOrders.isEmpty() && filled.Order_ID > 0)
        filled.ByOrders = QString::number(filled.Order_ID);
    out.ByOrders = filled.ByOrders;
    out.Body = Body(filled, body, sendMode, contractId);
    return out;
}

QString TemplateFilling::Body(const Input& inGiven, const QString& body, int sendMode, int contractId)
{
    m_ctx.CheckConnection();
    Input in = inGiven;
    if (in.ByOrders.isEmpty() && in.Order_ID > 0)
        in.ByOrders = QString::number(in.Order_ID);
    // Every value first, then the body filled in one pass: a value is never
    // searched for placeholders. The first value of a placeholder holds.
    office::TemplateFiller values;
    // Body may run repeatedly on one object; without this the pairs of an earlier letter would mix
    // with the new ones.
    m_blankValues.clear();
    const auto put = [this, &values](const char* key, const QString& value) {
        values.set(QString::fromUtf8(key), value);
        m_blankValues.append({QString::fromUtf8(key), value});
    };

    // The client.
    if (sendMode == 0 || sendMode == 1 || in.Order_ID > 0) {
        const int client = sendMode == 0 ? in.Client_ID : contractId;
        if (in.Order_ID > 0) {
            Query q(m_ctx.db(), QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, StartTimeTo, EndTimeTo, OrderNum, "
                                               "CltNum, Загрузка, Разгрузка, Счет_ID from Заказы where ID=:ID"));
            q.bind(QStringLiteral("ID"), in.Order_ID).open();
            if (!q.eof()) {
                QString n = q.str(QStringLiteral("CltNum"));
                if (n.isEmpty())
                    n = q.str(QStringLiteral("OrderNum"));
                // Put here with its fallbacks, before the order list below puts the bare CltNum
                // under the same placeholder; moving this block down would let an empty number
                // win.
                put("$КЛТ_N$", n.isEmpty() ? QString::number(in.Order_ID) : n);
                put("$СЧЕТ$", invoiceText(q.integer(QStringLiteral("Счет_ID"))));
                put("$ЗАГРУЗКА$", q.str(QStringLiteral("Загрузка")));
                put("$РАЗГРУЗКА$", q.str(QStringLiteral("Разгрузка")));
                // Writes a span only when its end is set: 08:00 with an end of 10:00 gives
                // "08:00—10:00", without an end just "08:00".
                const auto span = [&](const char* start, const char* till) -> QString {
                    const QDateTime to = q.dateTime(QString::fromUtf8(till));
                    return time(q.dateTime(QString::fromUtf8(start))) + (to.isValid() ? kDash + time(to) : QString());
                };
                put("$ДАТА_НЧ$", date(q.dateTime(QStringLiteral("НачалоЗаказа"))));
                put("$ВРЕМЯ_НЧ$", span("НачалоЗаказа", "StartTimeTo"));
                put("$ДАТА_ОК$", date(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
                put("$ВРЕМЯ_ОК$", span("ОкончаниеЗаказа", "EndTimeTo"));
            }
        }
        Query c(m_ctx.db(), QStringLiteral("select ПолноеНаим from Клиенты where ID=:ID"));
        c.bind(QStringLiteral("ID"), client).open();
        put("$КЛИЕНТ$", c.eof() ? QString() : c.str(QStringLiteral("ПолноеНаим")));
        Query f(m_ctx.db(), QStringLiteral("select ФИО from Заказчики where ID=(select Заказчик_ID from Заказы where ID=:ID)"));
        f.bind(QStringLiteral("ID"), in.Order_ID).open();
        // A missing contact and a contact with an empty name both give the line for handwriting.
        put("$КЛТ_КОНТАКТ$", f.eof() || f.str(QStringLiteral("ФИО")).isEmpty() ? kNoContact : f.str(QStringLiteral("ФИО")));
        // The debt costs a walk over the client's unpaid orders and a further query for each
        // overdue one, so it is worked out only for a blank or for a body that mentions it.
        if (WithBlank || body.contains(QStringLiteral("$ДОЛГ$"))) {
            Query d(m_ctx.db());
            d.add(QStringLiteral("select Заказы.ID as ID, СуммаКлиенту, КлтСрок, КлтСрокДата from Заказы, Оплата"));
            // A paid mark never written (orders brought by the accounting
            // exchange) is not paid.
            d.add(QStringLiteral("where Клиент_ID=:C and Оплата.Заказ_ID=Заказы.ID and (ОплатаКлиента=:F or ОплатаКлиента is null)"
                                 " and Фирма_ID=:FIRM"));
            d.bind(QStringLiteral("C"), client).bind(QStringLiteral("F"), m_ctx.dialect().GetBool(false));
            d.bind(QStringLiteral("FIRM"), in.Firm_ID).open();
            Money debt;
            const QDate today = m_ctx.clock().today();
            for (; !d.eof(); d.next()) {
                const QDateTime due = d.dateTime(QStringLiteral("КлтСрокДата"));
                // Only overdue orders count: the term flag is set, the date is valid and lies
                // before today. An order due today is not yet a debt.
                if (!d.boolean(QStringLiteral("КлтСрок")) || !due.isValid() || due.date() >= today)
                    continue;
                // Part payments are taken off order by order. An overdue order of 1000 with parts
                // of 200 and 100 paid adds 700; another of 500 due today adds nothing.
                debt = debt + d.money(QStringLiteral("СуммаКлиенту"));
                Query p(m_ctx.db(), QStringLiteral("select sum(ЧастОплСум) as S from ЧастОпл where Заказ_ID=:ID"));
                p.bind(QStringLiteral("ID"), d.integer(QStringLiteral("ID"))).open();
                if (!p.eof())
                    debt = debt - p.money(QStringLiteral("S"));
            }
            TInWord words;
            try {
                words.LoadFromFile(m_ctx.env().ProgramDir + QStringLiteral("Ruble.lng"));
            } catch (const InWordError&) {
                // A wording file that cannot be loaded must not stop the letter.
                words.SetDefList();  // the built-in roubles rather than no words
            }
            // The amount appears in figures with the words in brackets after it, both from the
            // same sum.
            put("$ДОЛГ$", PlainAmountText(debt) + QStringLiteral(" (") + words.GetInWord(debt) + u')');
        }
    }

    // The performer.
    if (sendMode == 0 || sendMode == 2 || in.Order_ID > 0) {
        const int worker = sendMode == 0 ? in.Worker_ID : contractId;
        Query w(m_ctx.db(), QStringLiteral("select ИспПолнНаим, ИспРС, ИспБанк, ИспКС, ИспБИК from Исполнители where ID=:ID"));
        w.bind(QStringLiteral("ID"), worker).open();
        put("$ИСПОЛНИТЕЛЬ$", w.eof() ? QString() : w.str(QStringLiteral("ИспПолнНаим")));
        put("$ИСП_БАНК$", w.eof() ? QString()
                                   : bankLines(w.str(QStringLiteral("ИспРС")), w.str(QStringLiteral("ИспБанк")),
                                               w.str(QStringLiteral("ИспКС")), w.str(QStringLiteral("ИспБИК"))));
        // Of several contacts the one with the lowest ID is named, since only the first row is
        // read.
        Query a(m_ctx.db(), QStringLiteral("select ФИО from ИспКонтакты where Исп_ID=:ID order by ID"));
        a.bind(QStringLiteral("ID"), worker).open();
        put("$ИСП_КОНТАКТ$", a.eof() || a.str(QStringLiteral("ФИО")).isEmpty() ? kNoContact : a.str(QStringLiteral("ФИО")));
    }

    // The own firm.
    Query f(m_ctx.db(), QStringLiteral("select FirmFullName, Address, INNKPP, Phone, DirMark, BankAccount, BankName, "
                                       "CorAccount, BIK from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), in.Firm_ID).open();
    // With no row for the firm every column reads as "", so the firm's placeholders are emptied
    // and not left standing in the letter.
    const auto firm = [&f](const char* column) { return f.eof() ? QString() : f.str(QString::fromUtf8(column)); };
    put("$ФИРМА$", firm("FirmFullName"));
    put("$ФИРМА_АДРЕС$", firm("Address"));
    const QString innKpp = firm("INNKPP");
    // The column holds both codes in one text: "123/456" gives "ИНН 123" and "КПП 456". The second
    // takes everything after the first slash, cut to 255 characters.
    if (innKpp.contains(u'/')) {
        put("$ФИРМА_ИНН$", QStringLiteral("ИНН ") + innKpp.section(u'/', 0, 0));
        put("$ФИРМА_КПП$", QStringLiteral("КПП ") + innKpp.section(u'/', 1).left(255));
    } else {
        // The statement after this one rewrites m_blankValues.last(), the pair this call has just
        // appended, so no other put may come between the two.
        put("ИНН $ФИРМА_ИНН$", innKpp);
        // A blank writes the prefix itself.
        m_blankValues.last() = {QStringLiteral("$ФИРМА_ИНН$"), QStringLiteral("ИНН ") + innKpp};
        // Without a slash there is no second code; the empty value removes its placeholder.
        put("$ФИРМА_КПП$", QString());
    }
    put("$ФИРМА_ТЕЛ$", GetShowPhone(firm("Phone")));
    put("$ФИРМА_ПОДПИСЬ$", firm("DirMark"));
    put("$БАНК$", bankLines(firm("BankAccount"), firm("BankName"), firm("CorAccount"), firm("BIK")));

    // The orders of the list; an order without a vehicle, trailer or driver
    // keeps its line.
    const QList<qlonglong> ids = orderIds(in.ByOrders);
    // Tests the parsed IDs and not the text, so the query never gets an empty "in" list.
    if (!ids.isEmpty()) {
        const BoundSql where = SqlCondition::in(QStringLiteral("Заказы.ID"), QStringLiteral("O"), ids).render();
        Query q(m_ctx.db());
        q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, CltNum, Марка, Номер, Водитель, Водители.Телефон as Телефон,"));
        q.add(QStringLiteral("Паспорт, Водители.ИНН as ИНН, DriverDoc, НачалоЗаказа, СуммаКлиенту, СуммаИсполнителю,"));
        q.add(QStringLiteral("КлтСрок, КлтСрокДата, ИспСрок, ИспСрокДата, ПрицепНомер"));
        // The inner join drops an order that has no row in Оплата, since the sums and terms are
        // needed; the vehicle, driver and trailer are optional and joined from the left.
        q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
        q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
        q.add(QStringLiteral("left join Прицепы on Прицепы.ID=Заказы.Прицеп_ID"));
        q.add(QStringLiteral("where ") + where.text + QStringLiteral(" order by Заказы.ID"));
        // The condition's text holds only parameter names, so each value it carries has to be
        // bound before the query is opened.
        for (auto it = where.values.begin(); it != where.values.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        if (!q.eof()) {
            // Placeholders with room for one value describe the first row, which by the sorting is
            // the order with the lowest ID. For $КЛТ_N$ this counts only if the client section has
            // not already set it.
            put("$КЛТ_N$", q.str(QStringLiteral("CltNum")));
            put("$АВТО_МАРКА$", q.str(QStringLiteral("Марка")));
            put("$АВТО_НОМЕР$", q.str(QStringLiteral("Номер")));
            put("$ПРИЦЕП_НОМЕР$", q.str(QStringLiteral("ПрицепНомер")));
            put("$ВОДИТЕЛЬ_ФИО$", q.str(QStringLiteral("Водитель")));
            put("$ВОДИТЕЛЬ_ТЕЛ$", GetShowPhone(q.str(QStringLiteral("Телефон"))));
            put("$ВОДИТЕЛЬ_ИНН$", q.str(QStringLiteral("ИНН")));
            put("$ВУ$", q.str(QStringLiteral("DriverDoc")));
            put("$ПАСПОРТ$", PassportText(q.str(QStringLiteral("Паспорт"))));
            // Without the term flag the letter shows a dash, whatever date the row may still hold.
            const auto term = [&q](const char* flag, const char* day) {
                return q.boolean(QString::fromUtf8(flag)) ? date(q.dateTime(QString::fromUtf8(day))) : kDash;
            };
            put("$СРОК_ОПЛ_КЛТ$", term("КлтСрок", "КлтСрокДата"));
            put("$СРОК_ОПЛ_ИСП$", term("ИспСрок", "ИспСрокДата"));
        }
        QStringList clientNumbers, ownNumbers, clientSums, ownSums;
        int n = 0;
        // Goes back to the first row, already used for the single values above, because the lists
        // must include it as well.
        for (q.first(); !q.eof(); q.next()) {
            ++n;
            const QString id = q.str(QStringLiteral("ID"));
            // Our number falls back to the ID and the client's number to ours. With ID 7, no
            // OrderNum and CltNum "A-1", the performer's list shows 7 and the client's A-1.
            QString own = q.str(QStringLiteral("OrderNum"));
            if (own.isEmpty())
                own = id;
            QString clt = q.str(QStringLiteral("CltNum"));
            if (clt.isEmpty())
                clt = own;
            const QString day = date(q.dateTime(QStringLiteral("НачалоЗаказа")));
            clientNumbers << clt;
            ownNumbers << own;
            // The three texts go into one arg call, which replaces them in a single pass; chained
            // calls would take a "%3" inside an order number for a marker. A line reads "1. Сумма
            // 1500 по заказу № 7 от" and the day.
            clientSums << QStringLiteral("%1. Сумма %2 по заказу № %3 от %4")
                              .arg(n)
                              .arg(PlainAmountText(q.money(QStringLiteral("СуммаКлиенту"))), clt, day);
            ownSums << QStringLiteral("%1. Сумма %2 по заказу № %3 от %4")
                           .arg(n)
                           .arg(PlainAmountText(q.money(QStringLiteral("СуммаИсполнителю"))), own, day);
        }
        // The client's and the performer's lists are built side by side, so that each party sees
        // its own numbers and sums and not the other's.
        put("$ЗАКАЗЫ$", QStringLiteral("№ ") + clientNumbers.join(QStringLiteral(", ")));
        put("$ЗАКАЗЫ_ИСП$", QStringLiteral("№ ") + ownNumbers.join(QStringLiteral(", ")));
        put("$СУММЫ_КЛТ$", clientSums.join(u'\n'));
        put("$СУММЫ_ИСП$", ownSums.join(u'\n'));
    } else {
        // A letter without orders shows a dash in the lists and terms instead of an empty gap.
        for (const char* key : {"$ЗАКАЗЫ$", "$ЗАКАЗЫ_ИСП$", "$СУММЫ_КЛТ$", "$СУММЫ_ИСП$", "$СРОК_ОПЛ_КЛТ$", "$СРОК_ОПЛ_ИСП$"})
            put(key, kDash);
    }
    put("$ДАТА$", m_ctx.clock().today().toString(QStringLiteral("dd.MM.yyyy")));
    // The signature depends on both the user and the firm. It is put in as a value like the rest,
    // so a placeholder written inside it is not expanded.
    put("$ПОДПИСЬ$", LoadSignature(m_ctx.settings(), m_ctx.session().UserID, in.Firm_ID));
    // The substitution comes last, once every section has had its say.
    return values.fill(body);
}

// Saving is the last step, so target is not written if opening or filling throws.
void FillMailBlank(const QString& blank, const QList<QPair<QString, QString>>& values, const QString& target)
{
    office::WordDocument doc = office::WordDocument::open(blank);
    office::FillBlank(doc, values, {}, true);
    doc.save(target);
}

}  // namespace kv

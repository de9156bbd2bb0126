/*
 * Registers a performer's documents for one order and links each to it through a column of its
 * own. Kinds run from 1 to 4 in the database and from 0 to 3 in the arrays, hence the k + 1 and k
 * - 1 throughout. Order reads what the order already has and Propose suggests numbers, but neither
 * reserves anything. Create therefore checks the input first, then opens a transaction, locks the
 * performer's numbering, reads the order again, checks every number and only then writes. Its
 * refusals are thrown as BookingError before the first insert.
 */
#include "finance/AddPayDocs.h"

#include "documents/PDWorkerDoc.h"
#include "finance/PaymentBooking.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/OrderVersions.h"

#include <limits>

namespace kv {

using db::Query;

namespace {

// The order's link columns by array index: index 2 holds the act, which is kind 3. The order has
// to match KindTitle and the has array.
const char* const kLinks[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};

QDateTime yearStart(int year)
{
    // Midnight of 1 January. Propose uses it for both ends of a half-open range: for 2024, from 1
    // January 2024 up to but not including 1 January 2025, so a document dated 31 December counts
    // whatever its time.
    return QDateTime(QDate(year, 1, 1), QTime(0, 0));
}

}  // namespace

QString AddPayDocs::KindTitle(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Счет-фактура");
    case 3: return QStringLiteral("Акт");
    // Kind 4, and any number outside 1 to 3, gets this title.
    default: return QStringLiteral("УПД");
    }
}

AddPayDocsOrder AddPayDocs::Order(int orderId)
{
    AddPayDocsOrder o;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ФирмаИсп_ID, Заказы.Исполнитель_ID, Оплата.СуммаИсполнителю, Исполнители.ИспБезНДС,"));
    q.add(QStringLiteral("ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID from Заказы"));
    // With left joins an order that has no payment row or no performer is still found.
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return o;
    o.found = true;
    o.firmId = q.integer(QStringLiteral("ФирмаИсп_ID"));
    o.workerId = q.integer(QStringLiteral("Исполнитель_ID"));
    o.sum = q.money(QStringLiteral("СуммаИсполнителю"));
    o.withoutVat = q.boolean(QStringLiteral("ИспБезНДС"));
    // A link other than 0 means the order has that kind already, and Create will pass over it.
    for (int k = 0; k < 4; ++k)
        o.has[std::size_t(k)] = q.integer(QString::fromUtf8(kLinks[k])) != 0;
    return o;
}

void AddPayDocs::Propose(int workerId, int year, std::array<QString, 4>* numbers, std::array<QString, 4>* postfixes)
{
    for (int k = 1; k <= 4; ++k) {
        Query q(m_ctx.db());
        // An aggregate query returns one row even when nothing matches, so eof is not checked. The
        // highest number and the highest ID may come from different rows: the number continues the
        // highest one, the postfix follows the document registered last.
        q.add(QStringLiteral("select max(НомерДок) as Номер, max(ID) as Последний from ИспПлатежи where ПлатДок=:Вид"));
        q.add(QStringLiteral("and ДатаДок>=:С and ДатаДок<:По and Исполнитель_ID=:Исп"));
        q.bind(QStringLiteral("Вид"), k)
            .bind(QStringLiteral("С"), yearStart(year))
            .bind(QStringLiteral("По"), yearStart(year + 1))
            .bind(QStringLiteral("Исп"), workerId)
            .open();
        (*numbers)[std::size_t(k - 1)] = QString::number(qint64(q.integer(QStringLiteral("Номер"))) + 1);
        QString postfix;
        if (const int last = q.integer(QStringLiteral("Последний")); last != 0) {
            Query p(m_ctx.db(), QStringLiteral("select Постфикс from ИспПлатежи where ID=:ID"));
            p.bind(QStringLiteral("ID"), last).open();
            postfix = p.str(QStringLiteral("Постфикс"));
        }
        (*postfixes)[std::size_t(k - 1)] = postfix;
    }
}

QList<int> AddPayDocs::Create(const AddPayDocsInput& given)
{
    if (!m_ctx.rights().ACCESS_PD_WRK)
        throw BookingError(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    AddPayDocsInput in = given;
    // Documents without VAT are stored with -1, which keeps them apart from a rate of 0.
    int vat = -1;
    if (!in.withoutVat) {
        bool ok = false;
        // Whole rates from 0 to 99 are accepted: " 20 " gives 20, while "20%", "7.5" and an empty
        // text are refused.
        vat = in.vat.trimmed().toInt(&ok);
        if (!ok || vat < 0 || vat > 99)
            throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>ставка НДС</b>."));
    }
    std::array<int, 4> numbers{};
    for (int k = 0; k < 4; ++k) {
        AddPayDocsKind& d = in.kinds[std::size_t(k)];
        // The invoice's values are copied before the check of the tick, and the invoice itself
        // need not be ticked to supply them. The work is done on a copy, so the caller's input
        // stays unchanged.
        if (k > 0 && in.commonNumber) {
            d.number = in.kinds[0].number;
            d.postfix = in.kinds[0].postfix;
            d.date = in.kinds[0].date;
        }
        // A kind that is not ticked is not checked, so its number and date may be left blank.
        if (!d.on)
            continue;
        const QString typed = d.number.trimmed().isEmpty() ? QStringLiteral("0") : d.number.trimmed();
        bool ok = false;
        const qlonglong n = typed.toLongLong(&ok);
        // "007" becomes 7, while "-5", "12a" and 3000000000 are refused; the last one is a valid
        // 64-bit number but does not fit an int.
        if (!ok || n < 0 || n > std::numeric_limits<int>::max())
            throw BookingError(QStringLiteral("Ошибка"), QStringLiteral("Номер документа <b>%1</b> не подходит: допустимы целые числа до %2.")
                                                             .arg(typed.toHtmlEscaped())
                                                             .arg(std::numeric_limits<int>::max()));
        if (!d.date.isValid())
            throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата документа</b>."));
        numbers[std::size_t(k)] = int(n);
        // The postfix is cut to 20 characters before the check for a taken number, so that check
        // compares the same text that is stored.
        d.postfix = db::LeftText(d.postfix, 20);
    }
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // The performer's numbering is held to the end and read as committed: a
    // document of the same number registered on another workstation at the
    // same time is waited for and refused here.
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    LockWorkerNumbering(db, in.workerId);
    // The order is read after the lock: links set by a registration that was waited for are then
    // seen, and those kinds are passed over.
    const AddPayDocsOrder order = Order(in.orderId);
    if (!order.found)
        throw BookingError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    // Nothing is written while any number is taken.
    for (int k = 0; k < 4; ++k) {
        const AddPayDocsKind& d = in.kinds[std::size_t(k)];
        if (!d.on || order.has[std::size_t(k)])
            continue;
        // A document without a postfix keeps none (null) or an empty one:
        // both are the same number.
        if (WorkerDocNumberTaken(db, k + 1, in.workerId, in.firmId, d.date.year(), numbers[std::size_t(k)], d.postfix))
            throw BookingError(QStringLiteral("Ошибка"),
                               QStringLiteral("<b>%1</b> с данным номером <b>уже существует</b>.").arg(KindTitle(k + 1)));
    }
    // The performer's active main bank; the lowest ID wins if several are marked, and 0 is stored
    // if there is none.
    Query bank(db, QStringLiteral("select ID from Банки where Worker_ID=:Исп and Active=:Да and MainBank=:Да order by ID"));
    bank.bind(QStringLiteral("Исп"), in.workerId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    const int bankId = bank.eof() ? 0 : bank.integer(QStringLiteral("ID"));
    QList<int> created;
    for (int k = 0; k < 4; ++k) {
        const AddPayDocsKind& d = in.kinds[std::size_t(k)];
        if (!d.on || order.has[std::size_t(k)])
            continue;
        Query ins(db);
        // Each document carries the full sum, not a share: three kinds for a sum of 1000 make
        // three documents of 1000, each with nothing paid yet.
        ins.add(QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, Плательщик_ID, НомерДок, Постфикс, ДатаДок, СуммаДок,"));
        ins.add(QStringLiteral("СуммаОплач, Налог, Фир_ID, ContractType, PayerBank_ID, Sub_ID)"));
        ins.add(QStringLiteral("values (:Вид, :Исп, 0, :Номер, :Постфикс, :Дата, :Сумма, :Ноль, :НДС, :Фирма, 1, :Банк, 0)"));
        ins.bind(QStringLiteral("Вид"), k + 1)
            .bind(QStringLiteral("Исп"), in.workerId)
            .bind(QStringLiteral("Номер"), numbers[std::size_t(k)])
            .bind(QStringLiteral("Постфикс"), d.postfix)
            .bind(QStringLiteral("Дата"), QDateTime(d.date, QTime(0, 0)))
            .bind(QStringLiteral("Сумма"), in.sum)
            .bind(QStringLiteral("Ноль"), Money())
            .bind(QStringLiteral("НДС"), vat)
            .bind(QStringLiteral("Фирма"), in.firmId)
            .bind(QStringLiteral("Банк"), bankId);
        ins.exec();
        const int id = int(ins.lastInsertId());
        // A column name cannot be bound as a parameter, so it is put into the text from the fixed
        // list above.
        Query link(db, QStringLiteral("update Заказы set %1=:Док where ID=:ID").arg(QString::fromUtf8(kLinks[k])));
        link.bind(QStringLiteral("Док"), id).bind(QStringLiteral("ID"), in.orderId).exec();
        m_ctx.notices().post({QStringLiteral("ИспПлатежи"), id, Change::Kind::Created});
        created << id;
    }
    OrdersChanged(m_ctx, {in.orderId});
    tx.commit();
    // The IDs follow the order of the kinds. The list is empty when no kind was ticked or the
    // order had all the ticked ones.
    return created;
}

}  // namespace kv

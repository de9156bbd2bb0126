/*
 * Reads one payment document into a card structure and writes the edited structure back, to the
 * client or the performer table by the side given at construction. Load also keeps the payment as
 * it was read; Save compares the card with those kept values to decide whether the payment is
 * booked again, so a caller edits the structure Load returned rather than building a new one. Save
 * loads the document once more, then locks for a payment, updates the row, books and commits in
 * one transaction.
 */
#include "finance/PDCard.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <limits>

namespace kv {

using db::Query;

namespace {

// Link columns of Заказы in the order of ПлатДок, indexed by kind - 1: kind 4 reads element 3,
// УПД_ID. A new kind needs its entry in both arrays and a wider range check in Load.
const char* const kLinkColumns[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
const char* const kWorkerLinkColumns[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};

QString cardKindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Сч-ф");
    case 3: return QStringLiteral("Акт");
    case 4: return QStringLiteral("УПД");
    default: return {};
    }
}

}  // namespace

std::optional<PDCardData> PDCard::Load(int id)
{
    db::Database& db = m_ctx.db();
    Query q(db);
    if (workers()) {
        q.add(QStringLiteral("select ПлатДок, НомерДок, ДатаДок, Постфикс, СуммаДок, СуммаОплач, ДатаОплСч, PaymentOrder,"));
        q.add(QStringLiteral("Sent, SentDate, Orig, OrigDate, Scan, ScanDate from ИспПлатежи where ID=:ID"));
    } else {
        q.add(QStringLiteral("select ПлатДок, НомерДок, ДатаДок, Постфикс, СуммаДок, СуммаОплач, ДатаОплСч, ПдрДок, TarifMode, PaymentOrder,"));
        q.add(QStringLiteral("Sent, SentDate, Orig, OrigDate, Scan, ScanDate from Платежи, Клиенты"));
        q.add(QStringLiteral("where Клиенты.ID=Платежи.Клиент_ID"));
        // UserCond is pasted between two conditions, so it must be empty or begin with its own
        // "and". A document outside it gives no row and looks the same as a deleted one.
        q.add(m_ctx.session().UserCond);
        q.add(QStringLiteral("and Платежи.ID=:ID"));
    }
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    PDCardData d;
    d.id = id;
    d.kind = q.integer(QStringLiteral("ПлатДок"));
    d.number = QString::number(q.int64(QStringLiteral("НомерДок")));
    // A performer document without a number shows an empty field.
    if (workers() && d.number == QStringLiteral("0"))
        d.number.clear();
    d.postfix = q.str(QStringLiteral("Постфикс"));
    d.date = q.dateTime(QStringLiteral("ДатаДок")).date();
    if (!workers()) {
        d.details = q.boolean(QStringLiteral("ПдрДок"));
        d.tarif = q.boolean(QStringLiteral("TarifMode"));
    }
    d.sum = q.money(QStringLiteral("СуммаДок"));
    d.sent = q.boolean(QStringLiteral("Sent"));
    d.orig = q.boolean(QStringLiteral("Orig"));
    d.scan = q.boolean(QStringLiteral("Scan"));
    d.sentDate = q.dateTime(QStringLiteral("SentDate")).date();
    d.origDate = q.dateTime(QStringLiteral("OrigDate")).date();
    d.scanDate = q.dateTime(QStringLiteral("ScanDate")).date();
    if (d.kind == 1) {
        d.paid = q.money(QStringLiteral("СуммаОплач"));
        const QDateTime pay = q.dateTime(QStringLiteral("ДатаОплСч"));
        // With no stored date the card proposes today. loadedPayDate takes the same proposed day,
        // so leaving it untouched is not seen as a change of the payment.
        d.payDate = pay.isValid() ? pay.date() : m_ctx.clock().now().date();
        d.paymentOrder = q.str(QStringLiteral("PaymentOrder"));
        d.loadedPaid = d.paid;
        d.loadedPayDate = d.payDate;
        d.loadedPaymentOrder = d.paymentOrder;
    }
    if (d.kind >= 1 && d.kind <= 4) {
        Query c(db);
        // The kind picks the column and the side picks the array. If several orders carry the
        // document, the one with the lowest ID decides; with no order the document counts as not
        // closed.
        c.add(QStringLiteral("select CloseOrder from Заказы where %1=:ID order by ID")
                  .arg(QString::fromUtf8((workers() ? kWorkerLinkColumns : kLinkColumns)[d.kind - 1])));
        c.add(db::Dialect::limit(1));
        c.bind(QStringLiteral("ID"), id).open();
        d.closedOrder = !c.eof() && c.boolean(QStringLiteral("CloseOrder"));
    }
    return d;
}

QString PDCard::Caption(const PDCardData& d) const
{
    return cardKindName(d.kind) + QStringLiteral(" № ") + DocumentNumberText(d.number.toLongLong(), d.postfix) + QStringLiteral(" — ")
           + MoneyToStr(d.sum) + m_ctx.caches().Currency;
}

Booking PDCard::Save(const PDCardData& given)
{
    const Rights& rights = m_ctx.rights();
    if (!(workers() ? rights.ACCESS_PD_WRK_EDIT : rights.ACCESS_PD_CLT_EDIT))
        throw BookingError(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    if (!given.date.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата документа</b>."));
    QString typed = given.number.trimmed();
    // An empty performer number becomes 0, which Load turns back into an empty field; the check
    // below can therefore refuse only a client document.
    if (typed.isEmpty() && workers())
        typed = QStringLiteral("0");
    if (typed.isEmpty())
        throw BookingError(QStringLiteral("Ошибка"), QStringLiteral("Не указан <b>номер документа</b>."));
    bool ok = false;
    const qlonglong number = typed.toLongLong(&ok);
    // toLongLong fails on text that is not a whole number, so 15а is refused and the letter has to
    // go into the postfix. The upper bound keeps the later int(number) exact: 2147483647 passes,
    // 2147483648 does not.
    if (!ok || number < 0 || number > std::numeric_limits<int>::max())
        throw BookingError(QStringLiteral("Ошибка"),
                           QStringLiteral("Номер документа <b>%1</b> не подходит: допустимы целые числа до %2.")
                               .arg(typed.toHtmlEscaped())
                               .arg(std::numeric_limits<int>::max()));
    m_ctx.CheckConnection();
    // Confirms that the document still exists (a client one also within the user's clients) and
    // supplies the kind and the closed flag. The kind in the given card is not consulted.
    const std::optional<PDCardData> stored = Load(given.id);
    if (!stored)
        throw BookingError(QStringLiteral("Ошибка"), QStringLiteral("Документ <b>не найден</b>: возможно, он удален."));
    const bool invoice = stored->kind == 1;
    if (invoice && given.paid != Money() && !given.payDate.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата оплаты</b>."));

    db::Database& db = m_ctx.db();
    const db::Dialect& dl = db.dialect();
    // Read as committed: the payment below is booked with the invoice locked.
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    // An order that carries the document is closed: its number and date
    // stay as they are.
    const bool keepNumber = stored->closedOrder;
    const bool marks = workers() ? rights.ACCESS_PD_WRK_DOC : rights.ACCESS_PD_CLT_DOC;
    const QString table = workers() ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
    // The payment is booked again only when it changed on the card: a card
    // saved for its number or marks leaves the orders, their versions and
    // the clients' payment notices alone, and so does a card read before a
    // payment was booked elsewhere (the statement, a part payment, another
    // workstation): that payment stays.
    const bool payment = invoice
        && (given.paid != given.loadedPaid || (given.paid != Money() && given.payDate != given.loadedPayDate));
    // Both texts are cut to 20 characters before they are compared, so a difference past the
    // twentieth is not a change. When the payment itself is booked, SetInvoicePaid receives the
    // payment order instead.
    const QString paymentOrder = db::LeftText(given.paymentOrder.trimmed(), 20);
    const bool newPaymentOrder = invoice && !payment && paymentOrder != db::LeftText(given.loadedPaymentOrder.trimmed(), 20);
    // Locked before the document is written, in the order every booking
    // takes them (its orders, then the document).
    if (payment) {
        // Reached when, say, 0 was loaded and 5000 is typed, or when 5000 stays and its date
        // moves; a new date beside a zero sum does not count.
        PaymentBooking(m_ctx, m_side).LockInvoice(given.id);
        // A payment booked elsewhere since the card was read (another
        // workstation, the statement, a part payment) is not undone by a sum
        // typed over the one the card showed; the whole invoice paid is the
        // same whatever was booked meanwhile.
        Query now(db, QStringLiteral("select СуммаДок, СуммаОплач from %1 where ID=:ID").arg(table));
        now.bind(QStringLiteral("ID"), given.id).open();
        // With a document sum of 12000, the card showed 0 and 5000 was booked meanwhile: typing
        // 3000 is refused, typing 12000 goes through. The read has to follow the lock, or the paid
        // sum could change again before the booking.
        if (!now.eof() && now.money(QStringLiteral("СуммаОплач")) != given.loadedPaid
            && given.paid < now.money(QStringLiteral("СуммаДок")))
            throw BookingError(QStringLiteral("Одновременный доступ"),
                               QStringLiteral("Оплата документа <b>изменена другим пользователем</b> после того, как документ был "
                                              "открыт здесь. Одновременное изменение может привести к потере актуальных данных, "
                                              "поэтому <b>документ не сохранен</b>.<br>Откройте документ заново и повторите изменения."));
    }
    Query u(db);
    u.add(QStringLiteral("update %1 set НомерДок=:НомерДок, Постфикс=:Постфикс, ДатаДок=:ДатаДок").arg(table));
    // The placeholders added here and the values bound further down follow the same conditions; a
    // change to one needs the same change to the other.
    if (!workers())
        u.add(QStringLiteral(", ПдрДок=:ПдрДок, TarifMode=:TarifMode"));
    if (!invoice)
        u.add(QStringLiteral(", СуммаОплач=:Ноль, ДатаОплСч=null, PaymentOrder=null"));
    else if (newPaymentOrder)
        u.add(QStringLiteral(", PaymentOrder=:PaymentOrder"));
    if (marks)
        u.add(QStringLiteral(", Sent=:Sent, SentDate=:SentDate, Orig=:Orig, OrigDate=:OrigDate, Scan=:Scan, ScanDate=:ScanDate"));
    u.add(QStringLiteral("where ID=:ID"));
    // For a closed order the stored number, postfix and date are written back over whatever was
    // typed. The stored number of a performer document may be empty, and toInt turns it into 0
    // again.
    u.bind(QStringLiteral("НомерДок"), keepNumber ? stored->number.toInt() : int(number))
        .bind(QStringLiteral("Постфикс"), keepNumber ? stored->postfix : given.postfix)
        .bind(QStringLiteral("ДатаДок"), QDateTime(keepNumber ? stored->date : given.date, QTime(0, 0)))
        .bind(QStringLiteral("ID"), given.id);
    // The tariff option implies the details option: tarif on with details off stores both as on.
    if (!workers())
        u.bind(QStringLiteral("ПдрДок"), dl.GetBool(given.details || given.tarif)).bind(QStringLiteral("TarifMode"), dl.GetBool(given.tarif));
    if (!invoice) {
        u.bind(QStringLiteral("Ноль"), Money());
    } else if (newPaymentOrder) {
        if (paymentOrder.isEmpty())
            u.bindNull(QStringLiteral("PaymentOrder"));
        else
            u.bind(QStringLiteral("PaymentOrder"), paymentOrder);
    }
    if (marks) {
        // A date is stored only beside a set flag; clearing the flag also clears the date, and a
        // flag set without a valid date is stored with null.
        auto mark = [&](const char* flag, const char* column, bool on, const QDate& day) {
            u.bind(QString::fromUtf8(flag), dl.GetBool(on));
            if (on && day.isValid())
                u.bind(QString::fromUtf8(column), QDateTime(day, QTime(0, 0)));
            else
                u.bindNull(QString::fromUtf8(column));
        };
        mark("Sent", "SentDate", given.sent, given.sentDate);
        mark("Orig", "OrigDate", given.orig, given.origDate);
        mark("Scan", "ScanDate", given.scan, given.scanDate);
    }
    u.exec();
    Booking b;
    // The booking comes after the row is written and before the commit, so both stand or fall
    // together. Without a payment the returned Booking stays empty and only the change notice is
    // posted here.
    if (payment)
        b = PaymentBooking(m_ctx, m_side).SetInvoicePaid(given.id, given.paid, given.payDate, given.paymentOrder);
    else
        m_ctx.notices().post({table, given.id, Change::Kind::Changed});
    const QString shown = keepNumber ? DocumentNumberText(stored->number.toLongLong(), stored->postfix)
                                     : DocumentNumberText(number, given.postfix);
    m_ctx.SaveToLog((workers() ? QStringLiteral("Редактирование ПД от исполнителя № ") : QStringLiteral("Редактирование ПД № ")) + shown);
    tx.commit();
    return b;
}

}  // namespace kv

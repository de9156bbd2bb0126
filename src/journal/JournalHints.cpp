/*
 * Builds the HTML hint of one journal cell, querying the database afresh at each call. Hint turns
 * away order 0, lets raw compose the text for the cell's kind, then converts line breaks and adds
 * the font wrapper; an empty text from raw means no hint. Most kinds have their own query in raw,
 * while the two invoice kinds share paymentDocument. Texts read from the tables are escaped as
 * they are put in, so the only markup is what this code adds. The object holds references alone,
 * so the database and the settings must outlive it.
 */
#include "journal/JournalHints.h"

#include "platform/db/Query.h"
#include "shell/ValueHelpers.h"

#include <cmath>

namespace kv {

using db::Query;

namespace {

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

// An invalid date gives an empty string, which lets a caller test for it before adding the words
// around the date.
QString dateOf(const Query& q, const QString& field)
{
    const WallTime t = ReadWallTime(q.value(field));
    return t.isValid() ? t.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A document's number with its postfix; one without a number of its own
// bears its postfix alone.
QString numberOf(const Query& q)
{
    const int n = q.integer(QStringLiteral("НомерДок"));
    return DocumentNumberText(n, q.str(QStringLiteral("Постфикс")));
}

}  // namespace

// Appended straight after each sum, so hiding the currency leaves the bare number.
QString JournalHints::currency() const
{
    return m_settings.EnableOrderHideCurrency ? QString() : m_settings.Currency;
}

// The worker flag switches the table and the order's reference column together: ИспПлатежи goes
// with ИспСчет_ID, Платежи with Счет_ID. The two must stay paired, or the ID would be looked up in
// the wrong table.
QString JournalHints::paymentDocument(bool worker, qint64 orderId) const
{
    const QString table = worker ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
    const QString ref = worker ? QStringLiteral("ИспСчет_ID") : QStringLiteral("Счет_ID");
    Query q(m_db);
    q.add(QStringLiteral("select НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач, PaymentOrder, ДатаОплСч"));
    // Table and column names cannot be bound as parameters, so they are pasted in from the fixed
    // literals above; the order ID is bound. An order without a document makes the subselect null,
    // which matches no row and ends in an empty hint.
    q.add(QStringLiteral("from %1 where ID=(select %2 from Заказы where ID=:ID)").arg(table, ref));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return {};
    QString h = QStringLiteral("<b>Счет № ") + esc(numberOf(q))
                + QStringLiteral(" от ") + dateOf(q, QStringLiteral("ДатаДок")) + QStringLiteral("</b><br><br>")
                + QStringLiteral("<b>Сумма</b>:<br>= ") + MoneyToStr(q.money(QStringLiteral("СуммаДок")))
                + esc(currency()) + QStringLiteral("<br><br>") + QStringLiteral("<b>Оплачено</b>:<br>= ")
                + MoneyToStr(q.money(QStringLiteral("СуммаОплач"))) + esc(currency());
    const QString order = q.str(QStringLiteral("PaymentOrder"));
    // The payment order's block appears only when its text is filled, and its date only when
    // valid, so no " от " is left without a date here.
    if (!order.isEmpty()) {
        h += QStringLiteral("<br><br><b>Платежное поручение</b>:<br>") + esc(order);
        const QString paid = dateOf(q, QStringLiteral("ДатаОплСч"));
        if (!paid.isEmpty())
            h += QStringLiteral(" от ") + paid;
    }
    return h;
}

// Returns the bare fragment, empty for an unknown kind or nothing to tell. Line breaks from the
// data may still be in it; Hint deals with them.
QString JournalHints::raw(int kind, qint64 orderId, const JournalCell& cell) const
{
    switch (kind) {
    case 33:
    case 56:
    case 37:
    case 40: {
        // Only a partly paid sum (green) tells what is paid and what is owed.
        if (cell.color != journal_colors::PartlyPaid)
            return {};
        // The total has two sources: kinds 33 and 56 read it from Оплата, while 37 and 40 take the
        // number already held by the cell. With a total of 1000 and part payments of 300 and 200,
        // the hint shows 500 paid and 500 owed.
        Money total;
        QString table, column;
        if (kind == 33 || kind == 56) {
            Query s(m_db, QStringLiteral("select СуммаКлиенту from Оплата where Заказ_ID=:ID"));
            s.bind(QStringLiteral("ID"), orderId).open();
            total = s.eof() ? Money() : s.money(QStringLiteral("СуммаКлиенту"));
            table = QStringLiteral("ЧастОпл");
            column = QStringLiteral("ЧастОплСум");
        } else {
            total = Money::fromDouble(cell.number);
            table = kind == 37 ? QStringLiteral("ВодЧастОпл") : QStringLiteral("ДспЧастОпл");
            column = kind == 37 ? QStringLiteral("ВодЧастОплСум") : QStringLiteral("ДспЧастОплСум");
        }
        // A sum without "group by" yields one row even when the order has no part payments; S is
        // null then.
        Query p(m_db, QStringLiteral("select sum(%1) as S from %2 where Заказ_ID=:ID").arg(column, table));
        p.bind(QStringLiteral("ID"), orderId).open();
        const Money paid = p.eof() ? Money() : p.money(QStringLiteral("S"));
        return QStringLiteral("<b>Оплачено</b>:<br>= ") + MoneyToStr(paid) + esc(currency())
               + QStringLiteral("<br><br><b>Долг</b>:<br>= ") + MoneyToStr(total - paid) + esc(currency());
    }
    case 52: {
        Query q(m_db, QStringLiteral("select CltDocDate, WrkDocDate, CltSmsDate, WrkSmsDate from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        // Each mark shows its date and time, or "Нет" when the date is invalid or the order's row
        // is not found, so this hint is never empty. The field names must be plain Latin because
        // of fromLatin1.
        auto d = [&](const char* field) -> QString {
            const WallTime t = q.eof() ? WallTime{} : ReadWallTime(q.value(QString::fromLatin1(field)));
            if (!t.isValid())
                return QStringLiteral("Нет");
            return QStringLiteral("<b>") + t.date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ")
                   + t.time.toString(QStringLiteral("hh:mm")) + QStringLiteral("</b>");
        };
        return QStringLiteral("<b>Заявка на E-mail</b><br><br><IMG src=\"idx:1\">  ") + d("CltDocDate")
               + QStringLiteral("<br><IMG src=\"idx:2\">  ") + d("WrkDocDate") + QStringLiteral("<br>")
               + QStringLiteral("<br><b>SMS-уведомление</b><br><br><IMG src=\"idx:3\">  ") + d("CltSmsDate")
               + QStringLiteral("<br><IMG src=\"idx:4\">  ") + d("WrkSmsDate") + QStringLiteral("<br>");
    }
    case 60: {
        Query q(m_db);
        // Positions with an empty ПозИнфо are skipped below; if that leaves no lines, the join is
        // empty and no hint is shown.
        q.add(QStringLiteral("select Наименование, ПозИнфо from Инфо, ИнфоПозиции"));
        q.add(QStringLiteral("where Заказ_ID=:ID"));
        q.add(QStringLiteral("and ИнфоПозиции.ID=Позиция_ID"));
        q.add(QStringLiteral("order by Наименование"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QStringList lines;
        for (; !q.eof(); q.next()) {
            const QString info = q.str(QStringLiteral("ПозИнфо"));
            if (!info.isEmpty())
                lines << QStringLiteral("<b>") + esc(q.str(QStringLiteral("Наименование"))) + QStringLiteral(":</b>  ")
                             + esc(info);
        }
        return lines.join(QStringLiteral("<br>"));
    }
    case 61: {
        Query q(m_db);
        q.add(QStringLiteral("select Исполнитель, Маршрут, ИспСум, Марка, Номер, Водитель, Телефон"));
        // These are inner joins: a stage is listed only when its performer, vehicle and driver
        // rows all exist.
        q.add(QStringLiteral("from Привлечены, Исполнители, Авто, Водители"));
        q.add(QStringLiteral("where Заказ_ID=:ID"));
        q.add(QStringLiteral("and Исполнители.ID=Привлечены.Исполнитель_ID and Авто.ID=Привлечены.Авто_ID"));
        q.add(QStringLiteral("and Водители.ID=Привлечены.Водитель_ID"));
        q.add(QStringLiteral("order by Привлечены.ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QStringList stages;
        for (; !q.eof(); q.next()) {
            QString s = QStringLiteral("<b>") + esc(q.str(QStringLiteral("Исполнитель"))) + QStringLiteral("</b>");
            if (const QString route = q.str(QStringLiteral("Маршрут")); !route.isEmpty())
                s += QStringLiteral(" (") + esc(route) + u')';
            // The number depends on the make, as the phone below depends on the driver's name:
            // without the first, the second is not shown.
            if (const QString make = q.str(QStringLiteral("Марка")); !make.isEmpty())
                s += QStringLiteral("<br><b>") + esc(make) + QStringLiteral("</b> ") + esc(q.str(QStringLiteral("Номер")));
            if (const QString driver = q.str(QStringLiteral("Водитель")); !driver.isEmpty())
                s += QStringLiteral("<br><b>") + esc(driver) + QStringLiteral("</b> — ")
                     + esc(q.str(QStringLiteral("Телефон")));
            s += QStringLiteral("<br><b>= ") + MoneyToStr(q.money(QStringLiteral("ИспСум"))) + esc(currency())
                 + QStringLiteral("</b>");
            stages << s;
        }
        return stages.join(QStringLiteral("<br><br>"));
    }
    case 69: {
        // The act is tried first and the first document found returns, so an order with both shows
        // only its act.
        for (const char* ref : {"Акт_ID", "УПД_ID"}) {
            Query q(m_db);
            q.add(QStringLiteral("select ДатаДок, НомерДок, Постфикс, Sent, SentDate, Orig, OrigDate, Scan, ScanDate"));
            // The reference names are Cyrillic, hence fromUtf8 here rather than the fromLatin1
            // used for the sending marks.
            q.add(QStringLiteral("from Платежи where ID=(select %1 from Заказы where ID=:ID)").arg(QString::fromUtf8(ref)));
            q.bind(QStringLiteral("ID"), orderId).open();
            if (q.eof())
                continue;
            // QByteArray compares the characters; comparing two char pointers would compare
            // addresses.
            const bool act = QByteArray(ref) == "Акт_ID";
            QString h = (act ? QStringLiteral("<b>Акт № ") : QStringLiteral("<b>УПД № "))
                        + esc(numberOf(q))
                        + QStringLiteral(" от ") + dateOf(q, QStringLiteral("ДатаДок")) + QStringLiteral("</b><br>");
            const bool scan = q.boolean(QStringLiteral("Scan")), sent = q.boolean(QStringLiteral("Sent")),
                       orig = q.boolean(QStringLiteral("Orig"));
            // The three marks are independent and each adds its own line. "Нет оригинала" needs
            // all three unset, so a scan alone already suppresses it.
            if (scan)
                h += QStringLiteral("<br>") + dateOf(q, QStringLiteral("ScanDate")) + QStringLiteral(" — Скан-копия");
            if (sent)
                h += QStringLiteral("<br>") + dateOf(q, QStringLiteral("SentDate"))
                     + QStringLiteral(" — Оригинал отправлен");
            if (orig)
                h += QStringLiteral("<br>") + dateOf(q, QStringLiteral("OrigDate")) + QStringLiteral(" — Оригинал получен");
            if (!scan && !sent && !orig)
                h += QStringLiteral("<br>Нет оригинала");
            return h;
        }
        return {};
    }
    case 70: {
        Query q(m_db, QStringLiteral("select Описание from Файлы where Заказ_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QStringList files;
        for (; !q.eof(); q.next())
            files << esc(q.str(QStringLiteral("Описание")));
        return files.join(QStringLiteral("<br>"));
    }
    case 55: return paymentDocument(true, orderId);
    case 46: return paymentDocument(false, orderId);
    default: return {};
    }
}

QString JournalHints::Hint(int kind, qint64 orderId, const JournalCell& cell) const
{
    // Order 0 is answered before any query is run.
    if (orderId == 0)
        return {};
    QString h = raw(kind, orderId, cell);
    // Must be tested before the wrapping, since the font tags alone would make an empty hint look
    // filled.
    if (h.isEmpty())
        return {};
    // The pair goes first, otherwise its carriage return would stay behind: "a\r\nb\nc" becomes
    // "a<br>b<br>c". This comes after raw has escaped the texts, or the new tags would be escaped
    // too.
    h.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    h.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<FONT size=\"10\" face=\"Arial\">") + h + QStringLiteral("</FONT>");
}

}  // namespace kv

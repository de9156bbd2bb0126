/*
 * Turns the names shown in the order page's fields back into row IDs, and builds the payment links
 * and the contact values taken from an earlier order. The ID lookups for those names share one
 * path: empty input gives 0 without a query, a vehicle or trailer label is split into make and
 * number, and the parts go as bound values to the orderdb lookups together with kActive.
 * InvoiceLinksHtml reads the documents itself, each only after the matching right is checked. No
 * state is kept between calls.
 */
#include "order/OrderFieldLinks.h"

#include "order/OrderLookups.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/ValueHelpers.h"

namespace kv {

using db::Query;
using orderdb::Binds;
using orderdb::FindID;

namespace {

const QString kActive = QStringLiteral("Активно");

// An invalid date gives an empty string, so a link for a document without a date ends after "от ".
QString docDate(const QDateTime& d)
{
    return d.isValid() ? d.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

}  // namespace

// "МАЗ 5440 [А123ВС]" gives make "МАЗ 5440" and number "А123ВС". The lookups compare both parts by
// equality, so the blank and the brackets of the label must not stay in them.
VehicleEntry SplitOrderVehicle(const QString& entry)
{
    const qsizetype at = entry.indexOf(QLatin1Char('['));
    if (at < 0)
        return {entry.trimmed(), QString()};
    QString make = entry.left(at);
    // One blank at most is cut, the one the label puts before "["; the make is trimmed fully only
    // when there is no "[" at all.
    if (make.endsWith(QLatin1Char(' ')))
        make.chop(1);
    QString number = entry.mid(at + 1);
    // An entry without the closing "]" keeps its number whole.
    if (number.endsWith(QLatin1Char(']')))
        number.chop(1);
    return {make, number};
}

VehicleEntry SplitOrderTrailer(const QString& label)
{
    QString entry = label;
    // Only the exact two characters "/ " are dropped; a label without them is split like a vehicle
    // entry.
    if (entry.startsWith(QStringLiteral("/ ")))
        entry = entry.mid(2);
    return SplitOrderVehicle(entry);
}

// The client is part of the condition, so a person of the same name at another client is not
// found.
int OrderContactId(db::Database& db, int clientId, const QString& name)
{
    if (clientId <= 0 || name.isEmpty())
        return 0;
    return FindID(db, QStringLiteral("Заказчики"), QStringLiteral("Клиент_ID=:Клиент and ФИО=:Имя"),
                  Binds{{QStringLiteral("Клиент"), clientId}, {QStringLiteral("Имя"), name}}, kActive, false);
}

int OrderAgentId(db::Database& db, int performerId, const QString& name)
{
    if (performerId <= 0 || name.isEmpty())
        return 0;
    return FindID(db, QStringLiteral("ИспКонтакты"), QStringLiteral("Исп_ID=:Исп and ФИО=:Имя"),
                  Binds{{QStringLiteral("Исп"), performerId}, {QStringLiteral("Имя"), name}}, kActive, false);
}

int OrderVehicleId(db::Database& db, int performerId, const QString& entry)
{
    if (entry.isEmpty())
        return 0;
    const VehicleEntry v = SplitOrderVehicle(entry);
    Binds binds{{QStringLiteral("Марка"), v.make}, {QStringLiteral("Номер"), v.number}};
    QString condition = QStringLiteral("Марка=:Марка and Номер=:Номер");
    // The condition and its bound value are added together, so the placeholder is in the text
    // exactly when it has a value.
    if (performerId > 0) {
        condition += QStringLiteral(" and Исполнитель_ID=:Исп");
        binds.append({QStringLiteral("Исп"), performerId});
    }
    return FindID(db, QStringLiteral("Авто"), condition, binds, kActive, false);
}

int OrderDriverId(db::Database& db, const QString& name)
{
    if (name.isEmpty())
        return 0;
    return orderdb::FindByName(db, QStringLiteral("Водители"), QStringLiteral("Водитель"), name, kActive, false);
}

int OrderTrailerId(db::Database& db, const QString& label)
{
    // The test is on the trimmed label, so a label of blanks alone also gives 0 without a query.
    if (label.trimmed().isEmpty())
        return 0;
    const VehicleEntry t = SplitOrderTrailer(label);
    return FindID(db, QStringLiteral("Прицепы"), QStringLiteral("ПрицепМарка=:Марка and ПрицепНомер=:Номер"),
                  Binds{{QStringLiteral("Марка"), t.make}, {QStringLiteral("Номер"), t.number}}, kActive, false);
}

int OrderVehicleTypeId(db::Database& db, const QString& name)
{
    if (name.isEmpty())
        return 0;
    return orderdb::FindByName(db, QStringLiteral("ТС"), QStringLiteral("Наименование"), name, kActive, false);
}

QString InvoiceLinksHtml(AppContext& ctx, int clientDocId, int performerDocId, bool performerJournal)
{
    QString html;
    // Puts blanks before a link only when another already stands there, so whichever links the
    // rights allow, none is led by a gap.
    const auto separate = [&html] {
        if (!html.isEmpty())
            html += QStringLiteral("&nbsp;&nbsp;");
    };
    // A document ID whose row is gone adds no link, as the link is built only from a row that was
    // read.
    if (clientDocId != 0 && ctx.rights().ACCESS_PD_CLT_LOG) {
        Query q(ctx.db(), QStringLiteral("select ДатаДок, НомерДок, Постфикс, Фир_ID from Платежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), clientDocId).open();
        if (!q.eof()) {
            const QString prefix = ctx.caches().Firms.Prefix(q.integer(QStringLiteral("Фир_ID")), 1);
            // An invoice without a number of its own bears its postfix alone.
            const int number = q.integer(QStringLiteral("НомерДок"));
            html += QStringLiteral("<a href=\"1\">Счет <b>№ ") +
                    QString(prefix + DocumentNumberText(number, q.str(QStringLiteral("Постфикс")))).toHtmlEscaped() +
                    QStringLiteral("</b> от ") + docDate(q.dateTime(QStringLiteral("ДатаДок"))) + QStringLiteral("</a>");
        }
    }
    if (performerJournal && performerDocId != 0 && ctx.rights().ACCESS_PD_WRK_LOG) {
        Query q(ctx.db(), QStringLiteral("select ДатаДок, НомерДок, Постфикс from ИспПлатежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), performerDocId).open();
        if (!q.eof()) {
            const QString number = q.str(QStringLiteral("НомерДок"));
            const QString postfix = q.str(QStringLiteral("Постфикс"));
            // The performer's number is read as text, and "0" counts as no number: "0" with
            // postfix "А" shows "А", "15" with "А" shows "15А". The text is escaped because it
            // goes into HTML.
            const bool numbered = !number.isEmpty() && number != QStringLiteral("0");
            separate();
            html += QStringLiteral("<a href=\"2\">Счет Исп <b>№ ") + QString((numbered ? number : QString()) + postfix).toHtmlEscaped() +
                    QStringLiteral("</b> от ") + docDate(q.dateTime(QStringLiteral("ДатаДок"))) + QStringLiteral("</a>");
        }
    }
    // This needs performerDocId to be 0 and the link above needs it not to be, so the result never
    // holds both "0" and "2".
    if (performerDocId == 0 && ctx.rights().ACCESS_PD_WRK) {
        separate();
        html += QStringLiteral("<a href=\"0\">Добавить <b>ПД от Исп</b></a>");
    }
    return html;
}


QStringList DraftContactsFrom(db::Database& db, int orderId)
{
    const QStringList codes = {QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), QStringLiteral("$ПОГРУЗКА_ТЕЛ$"),
                               QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), QStringLiteral("$РАЗГРУЗКА_ТЕЛ$")};
    // Sized to the codes from the start, so values[i] belongs to codes[i] and a code without a row
    // stays an empty string.
    QStringList values(codes.size());
    Query q(db);
    q.add(QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции"));
    q.add(QStringLiteral("where Заказ_ID=:ID and ИнфоПозиции.ID=Позиция_ID order by Инфо.ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    for (; !q.eof(); q.next()) {
        // Rows with other codes give -1 and are passed over. When a code occurs twice, the row
        // with the higher Инфо.ID wins, since the rows come in that order.
        const qsizetype i = codes.indexOf(q.str(QStringLiteral("ИнфоКод")));
        if (i >= 0)
            values[i] = q.str(QStringLiteral("ПозИнфо"));
    }
    return values;
}

// Passes an empty string where the name lookups pass kActive.
int InfoPositionByCode(db::Database& db, const QString& code)
{
    return FindID(db, QStringLiteral("ИнфоПозиции"), QStringLiteral("ИнфоКод=:Код"), Binds{{QStringLiteral("Код"), code}},
                  QString(), false);
}

}  // namespace kv

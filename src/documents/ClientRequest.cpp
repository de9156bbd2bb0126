/*
 * Numbers a client's order, chooses the document template for it and fills that template. A
 * ClientRequestHead is read first and handed to the other functions, which take the order, firm,
 * start date and client from it instead of reading them again. The check and the store share one
 * search and one error, so both refuse a taken number with the same message, but only the store
 * searches inside a transaction. Building the document never writes the number; the caller stores
 * it in a separate step.
 */
#include "documents/ClientRequest.h"

#include "documents/PDUnit.h"
#include "documents/PerformerRequest.h"
#include "documents/RequestTexts.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"

#include <QDir>

namespace kv {

using db::Query;

namespace {

const QString kClientMultimodal = QStringLiteral("ММ_Заявка_Клт");

// Callers pass year and year + 1 as a half-open range: a start of 31 December 23:59 falls in the
// old year, 1 January 00:00 in the new one.
QDateTime crYearStart(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0));
}

// The order holding the number among the firm's orders of the year, 0 none.
int crHolder(db::Database& db, const ClientRequestHead& h, int number, int year)
{
    // Excluding the order's own ID lets it keep the number it already has. With several holders,
    // min(ID) names the oldest ID, so the message is the same on each attempt.
    Query taken(db, QStringLiteral("select min(ID) as O from Заказы where Фирма_ID=:F and НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1 "
                                   "and НомерЗаявки=:N and ID<>:ID"));
    taken.bind(QStringLiteral("F"), h.firmId).bind(QStringLiteral("Y0"), crYearStart(year)).bind(QStringLiteral("Y1"), crYearStart(year + 1));
    taken.bind(QStringLiteral("N"), number).bind(QStringLiteral("ID"), h.orderId).open();
    return taken.isEmpty() ? 0 : taken.integer(QStringLiteral("O"));
}

DocumentError crTaken(int number, int holder, int year)
{
    return DocumentError(QStringLiteral("Заявка от Клиента"),
                         QStringLiteral("Номер заявки <b>%1</b> уже выдан заказу %2 этой фирмы в %3 году.<br>Укажите другой номер.")
                             .arg(number)
                             .arg(holder)
                             .arg(year));
}

}  // namespace

ClientRequestHead ReadClientRequestHead(AppContext& ctx, int orderId)
{
    ClientRequestHead h;
    h.orderId = orderId;
    Query o(ctx.db());
    o.add(QStringLiteral("select Заказы.OrderNum, Заказы.CltNum, Заказы.Создано, Заказы.НачалоЗаказа, Заказы.Фирма_ID, Заказы.Клиент_ID,"));
    o.add(QStringLiteral("Заказы.CltContract, Заказы.НомерЗаявки, Клиенты.Организация"));
    o.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    h.orderNum = o.str(QStringLiteral("OrderNum"));
    h.cltNum = o.str(QStringLiteral("CltNum"));
    const SystemOptions& opt = ctx.options().system;
    // The client's number is shown only if all three conditions hold; an order without one falls
    // back to its own number even when the setting is on.
    h.shownNumber = opt.ClientOrderNumber && !opt.SilentClientOrderNumber && !h.cltNum.isEmpty() ? h.cltNum : h.orderNum;
    h.created = o.isNull(QStringLiteral("Создано")) ? QDateTime() : o.dateTime(QStringLiteral("Создано"));
    h.start = o.isNull(QStringLiteral("НачалоЗаказа")) ? QDateTime() : o.dateTime(QStringLiteral("НачалоЗаказа"));
    h.firmId = o.integer(QStringLiteral("Фирма_ID"));
    h.clientId = o.integer(QStringLiteral("Клиент_ID"));
    h.client = o.str(QStringLiteral("Организация"));
    h.contractKind = std::max(1, o.integer(QStringLiteral("CltContract")));
    h.storedNumber = o.integer(QStringLiteral("НомерЗаявки"));
    Query m(ctx.db(), QStringLiteral("select count(*) as cnt from Привлечены where Заказ_ID=:ID"));
    m.bind(QStringLiteral("ID"), orderId).open();
    h.multimodal = !m.isEmpty() && m.integer(QStringLiteral("cnt")) >= 1;
    return h;
}

int NextClientRequestNumber(AppContext& ctx, int firmId, int year)
{
    Query q(ctx.db(), QStringLiteral("select max(НомерЗаявки) as N from Заказы where Фирма_ID=:F and НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1"));
    q.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("Y0"), crYearStart(year)).bind(QStringLiteral("Y1"), crYearStart(year + 1)).open();
    const int max = q.isEmpty() ? 0 : q.integer(QStringLiteral("N"));
    // Stored values of 0 and -1 are not part of the sequence: a largest value of -1 gives 0 + 1 =
    // 1, while 41 gives 42. Nothing is reserved here, so two callers may be offered the same
    // number until one of them stores it.
    return std::max(max, 0) + 1;
}

int ClientRequestYear(AppContext& ctx, const ClientRequestHead& h)
{
    return h.start.isValid() ? h.start.date().year() : ctx.clock().today().year();
}

void CheckClientRequestNumber(AppContext& ctx, const ClientRequestHead& h, int number, bool numberControl)
{
    // Zero and negative values mean "no number", and any count of orders may share them.
    if (!numberControl || number <= 0)
        return;
    const int year = ClientRequestYear(ctx, h);
    if (const int holder = crHolder(ctx.db(), h, number, year))
        throw crTaken(number, holder, year);
}

void StoreClientRequestNumber(AppContext& ctx, const ClientRequestHead& h, int number, bool numberControl)
{
    if (!numberControl)
        return;
    db::Database& db = ctx.db();
    db::Transaction t(db);
    // Issuers of one firm wait for each other here.
    Query lock(db, QStringLiteral("select ID from Фирмы where ID=:F") + db.dialect().forUpdate());
    // The search below has to come after this statement. Done earlier, two workplaces could both
    // find the number free and then both write it.
    lock.bind(QStringLiteral("F"), h.firmId).open();
    if (number > 0) {
        const int year = ClientRequestYear(ctx, h);
        // A throw here leaves before the update and the commit, so the order keeps its former
        // number.
        if (const int holder = crHolder(db, h, number, year))
            throw crTaken(number, holder, year);
    }
    // Values of 0 and below get here without a search and are stored as they are.
    Query u(db, QStringLiteral("update Заказы set НомерЗаявки=:N where ID=:ID"));
    u.bind(QStringLiteral("N"), number).bind(QStringLiteral("ID"), h.orderId).exec();
    t.commit();
}

QString ClientRequestFileNumber(const ClientRequestHead& h, int number, bool numberControl, bool forMail)
{
    QString n = QString::number(h.orderId);
    if (numberControl && number > 0)
        n = QString::number(number);
    else if (!numberControl && !h.shownNumber.isEmpty())
        n = h.shownNumber;
    // This comes last so that it overrides both branches above, with number control on or off.
    if (forMail && !h.cltNum.isEmpty())
        n = h.cltNum;
    return n;
}

QStringList ClientRequestBlanks(const ClientRequestHead& h, const QString& blank, bool signedBlank)
{
    // Prefixes for the client's folder and the firm's folder; a name without a prefix is the
    // common blank.
    const QString c = QStringLiteral("Клиенты/") + office::BlankLocator::counterpartFolder(h.client) + u'/';
    const QString f = QString::number(h.firmId) + u'/';
    const QString s = QString::fromUtf8(office::BlankLocator::kSigned);
    const QString ext = QStringLiteral(".doc");
    // A blank's name from the settings is one plain file name.
    const QString b = blank.isEmpty() || office::BlankLocator::counterpartFolder(blank) == QString::fromUtf8(office::BlankLocator::kNoFolder)
                          ? BlankKinds::kClientBlank
                          : blank;
    // Only the default blank is swapped for the multimodal one; a blank chosen by name stays in
    // force for such orders too.
    if (h.multimodal && b == BlankKinds::kClientBlank) {
        const QString m = kClientMultimodal;
        if (signedBlank)
            return {c + m + s + ext, c + m + ext, f + m + s + ext, f + m + ext, m + s + ext, m + ext};
        return {c + m + ext, f + m + ext, m + ext};
    }
    // Here the common signed blank is tried before the firm's unsigned one, whereas the multimodal
    // list above tries the firm's unsigned blank first.
    if (signedBlank)
        return {c + b + s + ext, c + b + ext, f + b + s + ext, b + s + ext, f + b + ext, b + ext};
    return {c + b + ext, f + b + ext, b + ext};
}

ClientRequest BuildClientRequest(AppContext& ctx, const ClientRequestHead& h, int number, bool signedBlank, const QString& blank)
{
    const bool control = ctx.options().system.EnableOrderNumberControl;
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    const QString file = blanks.find(ClientRequestBlanks(h, blank, signedBlank));
    ClientRequest r{.document = office::WordDocument::open(file), .blankFile = file};
    RouteSides route;
    // Fills route as well as the values, so it must run before FillRequestBlank, which needs both.
    const QList<QPair<QString, QString>> values = ClientRequestPlaceholders(ctx, h, number, control, &route);
    FillRequestBlank(ctx, r.document, route, values);
    return r;
}

}  // namespace kv

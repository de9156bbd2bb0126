// The line texts of the documents: the template of the party and the kind
// with its placeholders filled for one order.
#include "documents/PDUnit.h"
#include "documents/PaymentPurposes.h"

#include "platform/db/Query.h"
#include "platform/office/TemplateFiller.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"
#include "shell/ValueHelpers.h"

#include <QLocale>

#include <functional>
#include <utility>

namespace kv {

using db::Query;

namespace {

// Used for a document when neither a preset nor the firm supplies any text. The exchange gets an
// empty string in that case instead.
const QString kDefaultLine = QStringLiteral("Транспортные услуги, $ДАТА$");
// Stands in for a paying firm that has no row in Фирмы or an empty SinglePayment. It is filled
// like a stored wording, so its placeholders need the same names.
const QString kDefaultPurpose = QStringLiteral("Оплата за оказанные ТУ по заказу № $ЗАКАЗ$ от $ДАТА$");

// A null or invalid date becomes an empty text, so a missing date leaves its placeholder blank.
QString dayText(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The shortest decimal text with a decimal comma: 2.5 gives "2,5", 3 "3".
QString shortNumber(double v)
{
    // The 'f' format keeps large values out of exponent form: 1000000 stays "1000000".
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    // QString::number writes no group separators, so the point replaced here can only be the
    // decimal one.
    s.replace(u'.', u',');
    return s;
}

// Hours of an order: the minutes (an hour more with forwarding) in hours
// cut to one decimal.
QString hoursText(int minutes, bool freight)
{
    // The minutes are widened to 64 bits before the addition and the multiplication, which could
    // overflow an int. For 100 minutes 1000 / 60 gives 16 tenths, so "1,6"; with forwarding 1600 /
    // 60 gives 26, so "2,6".
    const qint64 tenths = (qint64(minutes) + (freight ? 60 : 0)) * 10 / 60;  // cut toward zero
    // The digits come from the absolute value, because % on a negative number gives a negative
    // remainder. For -90 minutes tenths is -15, the digits give "1,5" and the sign is put back in
    // front.
    const qint64 a = tenths < 0 ? -tenths : tenths;
    QString s = QString::number(a / 10);
    // Whole hours carry no decimal part: 120 minutes are 20 tenths and give "2", not "2,0".
    if (a % 10 != 0)
        s += u',' + QString::number(a % 10);
    return tenths < 0 ? u'-' + s : s;
}

// The localities of an address list: each item cut before its first comma.
QString localities(const QString& list)
{
    // Only a semicolon followed by a blank separates addresses. "Тверь, ул. 1; Клин, ул. 2" gives
    // "Тверь; Клин", while a list with bare semicolons takes the path below and is cut once, at
    // its first comma.
    if (list.contains(QStringLiteral("; "))) {
        QStringList items = list.trimmed().split(QStringLiteral("; "));
        for (QString& item : items) {
            const qsizetype comma = item.indexOf(u',');
            if (comma >= 0)
                item.truncate(comma);
        }
        return items.join(QStringLiteral("; "));
    }
    // A single address without a comma is taken as a locality already and returned whole.
    const qsizetype comma = list.indexOf(u',');
    return comma < 0 ? list : list.left(comma);
}

// An address list without its trailing separators and blanks.
QString trailingCut(QString list)
{
    // The emptiness test must come first, since back() may not be called on an empty string. "A;
    // B; " loses its last blank, then the semicolon, and ends as "A; B".
    while (!list.isEmpty() && (list.back() == u';' || list.back().isSpace()))
        list.chop(1);
    return list;
}

// The lines of a memo text (CR LF or LF); a missing line is "".
QString lineOf(const QString& text, int n)
{
    QString t = text;
    // Dropping the carriage returns first lets one split on LF serve both line endings.
    t.remove(u'\r');
    const QStringList lines = t.split(u'\n');
    // n counts from 0 and must not be negative, as only the upper bound is checked. An empty text
    // still splits into one empty line.
    return n < lines.size() ? lines[n] : QString();
}

// The codes of the order's information positions by their values (the
// newest value first), then every other code as nothing.
void fillInfoCodes(db::Database& db, int orderId, office::TemplateFiller& filler)
{
    // The sequence of set calls relies on the filler keeping the first value given for a name. The
    // newest row therefore wins over older ones, and the blanks set at the end do not wipe out
    // real values. A change to that rule in the filler would break this function and the next.
    Query q(db);
    q.add(QStringLiteral("select Инфо.ПозИнфо, ИнфоПозиции.ИнфоКод from Инфо inner join ИнфоПозиции"));
    q.add(QStringLiteral("on Инфо.Позиция_ID=ИнфоПозиции.ID where Инфо.Заказ_ID=:ID"));
    // Empty values are left out here, so a newer blank entry cannot hide an older filled one.
    q.add(QStringLiteral("and ИнфоПозиции.ИнфоКод is not null and Инфо.ПозИнфо<>'' order by Инфо.ID desc"));
    q.bind(QStringLiteral("ID"), orderId).open();
    for (; !q.eof(); q.next())
        filler.set(q.str(QStringLiteral("ИнфоКод")), q.str(QStringLiteral("ПозИнфо")));
    // Registers the known codes with an empty value, so a placeholder whose information the order
    // lacks is replaced by nothing.
    Query all(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод<>''"));
    for (all.open(); !all.eof(); all.next())
        filler.set(all.str(QStringLiteral("ИнфоКод")), QString());
}

// The same for the codes of the kinds of the order's documents and their
// numbers.
void fillDocumentCodes(db::Database& db, int orderId, office::TemplateFiller& filler)
{
    // If the order has several documents of one kind, the one with the highest ID is set first and
    // its number is used.
    Query q(db);
    q.add(QStringLiteral("select Доставлены.НомерДокумента, ВидыДокументов.ДокКод from Доставлены inner join ВидыДокументов"));
    q.add(QStringLiteral("on Доставлены.ВидДок_ID=ВидыДокументов.ID where Доставлены.Заказ_ID=:ID"));
    q.add(QStringLiteral("and ВидыДокументов.ДокКод is not null and Доставлены.НомерДокумента<>''"));
    q.add(QStringLiteral("order by Доставлены.ID desc"));
    q.bind(QStringLiteral("ID"), orderId).open();
    for (; !q.eof(); q.next())
        filler.set(q.str(QStringLiteral("ДокКод")), q.str(QStringLiteral("НомерДокумента")));
    Query all(db, QStringLiteral("select ДокКод from ВидыДокументов where ДокКод<>''"));
    for (all.open(); !all.eof(); all.next())
        filler.set(all.str(QStringLiteral("ДокКод")), QString());
}

// "<number> от dd.mm.yyyy" of the first contract found, "" without one.
QString contractText(Query& q)
{
    // Opens the query itself, so the caller must have added all the SQL and bound the parameters
    // but not opened it. Which contract counts as first is decided by the caller's "order by".
    q.open();
    if (q.eof())
        return {};
    const QString literal = q.str(QStringLiteral("Literal"));
    // A filled Literal takes the place of Договор. With an empty Literal, Договор "15" and a date
    // of 1 March 2024 the result is "15 от 01.03.2024".
    const QString number = literal.isEmpty() ? q.str(QStringLiteral("Договор")) : literal;
    return number + QStringLiteral(" от ") + dayText(q.dateTime(QStringLiteral("ДатаДоговора")));
}

}  // namespace

// How a line text is made: for a document the engine issues, or for the
// accounting exchange (the order's own parties, see ExchangeServiceString).
struct TPDForm::LineRules {
    // When set, there is no default line, the form's measure fields are not touched, and addresses
    // and order numbers follow their own rules in serviceText.
    bool exchange = false;
    // Either stays 0 when the exchange does not find the order.
    int client = 0, worker = 0;
    // The first firm supplies the template when no preset applies, the second is the one whose
    // contract with the party is quoted. They are equal for an issued document and may differ in
    // the exchange.
    int templateFirm = 0, contractFirm = 0;
};

// Works on the form's current state: Client_ID, Worker_ID and Firm_ID must be set before the call.
// The result goes to ServiceString, and a preset may also change the measure name, its code and
// the quantity.
void TPDForm::GetServiceString(int PDType, const ServiceStringData& order)
{
    LineRules rules;
    rules.client = Client_ID;
    rules.worker = Worker_ID;
    rules.templateFirm = rules.contractFirm = Firm_ID;
    ServiceString = serviceText(PDType, order, rules);
}

// Takes the parties from the stored order instead of the form, and returns the text without
// touching ServiceString or the measure fields. It can therefore run beside a document being
// prepared.
QString TPDForm::ExchangeServiceString(int PDType, const ServiceStringData& order, int templateFirm)
{
    LineRules rules;
    rules.exchange = true;
    rules.templateFirm = templateFirm;
    Query o(m_ctx.db(), QStringLiteral("select Клиент_ID, Исполнитель_ID, Фирма_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), order.OrderID).open();
    // For an order that is not found the party IDs stay 0, and the template is then looked up
    // through templateFirm unless a party row with ID 0 names a preset.
    if (!o.eof()) {
        rules.client = o.integer(QStringLiteral("Клиент_ID"));
        rules.worker = o.integer(QStringLiteral("Исполнитель_ID"));
        rules.contractFirm = o.integer(QStringLiteral("Фирма_ID"));
    }
    return serviceText(PDType, order, rules);
}

// Works in three steps: choose the template, register a value for each placeholder, then fill and
// clean the text. Both callers differ only in the rules they pass, so a new placeholder added here
// serves the documents and the exchange alike.
QString TPDForm::serviceText(int PDType, const ServiceStringData& order, const LineRules& rules)
{
    db::Database& db = m_ctx.db();
    // The type carries two facts: above 9 it is a performer's document, and its last digit is the
    // kind. Type 12 is thus a performer's document of kind 2.
    const bool performer = PDType > 9;
    const int id = order.OrderID;

    // The template: the party's wording preset, else the firm's.
    Query party(db, performer ? QStringLiteral("select Preset_ID from Исполнители where ID=:ID")
                              : QStringLiteral("select Preset_ID from Клиенты where ID=:ID"));
    party.bind(QStringLiteral("ID"), performer ? rules.worker : rules.client).open();
    // A missing party row counts as having no preset, which leads to the firm's template.
    const int preset = party.eof() ? 0 : party.integer(QStringLiteral("Preset_ID"));
    const int kind = PDType % 10;
    const int line = kind == 1 ? 0 : kind == 2 ? 1 : 2;
    QString text;
    bool fromPreset = false;
    if (preset != 0) {
        Query p(db, QStringLiteral("select FromName, CLT_MSG, WRK_MSG from SMS where ID=:ID"));
        p.bind(QStringLiteral("ID"), preset).open();
        if (!p.eof()) {
            // An existing preset settles the source even if its line is empty. The firm's template
            // is then not consulted, and an issued document falls back to the default line.
            fromPreset = true;
            const QString unit = rules.exchange ? QString() : p.str(QStringLiteral("FromName"));
            // The first line of FromName is the measure's name and the second its code. An empty
            // FromName leaves the three fields as they were.
            if (!unit.isEmpty()) {
                CurMeasureName = lineOf(unit, 0);
                CurMeasureCode = lineOf(unit, 1);
                // A dash as the measure's name means that no quantity is stated either, so the
                // quantity becomes a dash too.
                CurQuantity = CurMeasureName == u"—" ? QStringLiteral("—") : QStringLiteral("1");
            }
            text = lineOf(p.str(performer ? QStringLiteral("WRK_MSG") : QStringLiteral("CLT_MSG")), line);
        }
    }
    if (!fromPreset) {
        Query f(db, QStringLiteral("select CLT_PD_1, CLT_PD_2, CLT_PD_3, WRK_PD_1, WRK_PD_2, WRK_PD_3 from Фирмы where ID=:ID"));
        f.bind(QStringLiteral("ID"), rules.templateFirm).open();
        // The columns are numbered from 1 while line counts from 0.
        if (!f.eof())
            text = f.str((performer ? QStringLiteral("WRK_PD_") : QStringLiteral("CLT_PD_")) + QString::number(line + 1));
    }
    if (text.isEmpty() && !rules.exchange)
        text = kDefaultLine;

    // The placeholders, every occurrence, in one pass over the template (a
    // value is never searched again); a value that needs a query is looked
    // up only when its placeholder is there.
    office::TemplateFiller filler;
    // Most of the closures registered below hold references to locals and parameters of this
    // function. That works because the filler is local too and fill runs before the return; the
    // filler must not be kept for later.
    const auto put = [&filler](const char* name, std::function<QString()> value) {
        filler.setLazy(QString::fromUtf8(name), std::move(value));
    };
    // Serves values that need one column of one row. The SQL must have an :ID parameter, which
    // receives the order's ID, and must return the named field; without a row the value is empty.
    const auto orderField = [&db, id](const QString& sql, const char* field) {
        Query q(db, sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.eof() ? QString() : q.str(QString::fromUtf8(field));
    };
    put("$ДАТА$", [&] { return dayText(order.OrderBeginDate); });
    put("$ФИНАЛ$", [&] { return dayText(order.OrderEndDate); });
    // The exchange only loses the separators at the end of the list, whereas an issued document
    // passes the addresses through TrimAddressList.
    put("$ЗАГРУЗКА$", [&] { return rules.exchange ? trailingCut(order.Load) : TrimAddressList(order.Load); });
    put("$РАЗГРУЗКА$", [&] { return rules.exchange ? trailingCut(order.Unload) : TrimAddressList(order.Unload); });
    put("$ОТКУДА$", [&] { return localities(order.Load); });
    put("$КУДА$", [&] { return localities(order.Unload); });
    put("$ТС$", [&] { return order.AutoType; });
    put("$МАРКА$", [&] { return order.AutoName; });
    put("$НОМЕР$", [&] { return order.AutoNumber; });
    put("$ВОДИТЕЛЬ$", [&] { return GetShortName(order.Driver); });
    put("$ФИОВОДИТЕЛЯ$", [&] { return order.Driver; });
    put("$АБЗАЦ$", [] { return QStringLiteral("\n"); });
    // The number shown depends on the reader. For order 512 with CltNum "A-7" and an empty
    // OrderNum, a client's document shows "A-7", or "512" if SilentClientOrderNumber is on; a
    // performer's document and the exchange show "512".
    put("$ЗАКАЗ$", [&] {
        Query q(db, QStringLiteral("select OrderNum, CltNum from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        const QString orderNum = q.eof() ? QString() : q.str(QStringLiteral("OrderNum"));
        const QString cltNum = q.eof() ? QString() : q.str(QStringLiteral("CltNum"));
        if (performer || rules.exchange)
            return orderNum.isEmpty() ? QString::number(id) : orderNum;
        if (!cltNum.isEmpty() && !Options.SilentClientOrderNumber)
            return cltNum;
        return orderNum.isEmpty() ? QString::number(id) : orderNum;
    });
    put("$СОЗДАН$", [&] {
        Query q(db, QStringLiteral("select Создано from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.eof() ? QString() : dayText(q.dateTime(QStringLiteral("Создано")));
    });
    put("$ГРУЗ$", [&] { return order.Gruz; });
    put("$ЧАС$", [&] { return hoursText(order.TotalTime, order.Freight); });
    put("$КМ$", [&] { return shortNumber(order.Mileage); });
    put("$ВЕС$", [&] { return shortNumber(order.Tonnage); });
    put("$ОБЪЕМ$", [&] { return shortNumber(order.Volume); });
    put("$ПРИЦЕП$", [&] {
        return orderField(QStringLiteral("select Прицепы.ПрицепНомер from Прицепы inner join Заказы "
                                         "on Прицепы.ID=Заказы.Прицеп_ID where Заказы.ID=:ID"),
                          "ПрицепНомер");
    });
    // An issued document leaves this blank when the client gave no number, while the exchange
    // falls back to the order's ID.
    put("$КЛТ_N$", [&] {
        const QString cltNum = orderField(QStringLiteral("select CltNum from Заказы where ID=:ID"), "CltNum");
        return cltNum.isEmpty() && rules.exchange ? QString::number(id) : cltNum;
    });
    // Unlike the placeholder above, this one never stays blank: it tries CltNum, then OrderNum,
    // then the ID. Neither the side of the document nor the SilentClientOrderNumber option matters
    // here.
    put("$КЛТ_N_$", [&] {
        Query q(db, QStringLiteral("select CltNum, OrderNum from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        const QString cltNum = q.eof() ? QString() : q.str(QStringLiteral("CltNum"));
        const QString orderNum = q.eof() ? QString() : q.str(QStringLiteral("OrderNum"));
        return !cltNum.isEmpty() ? cltNum : !orderNum.isEmpty() ? orderNum : QString::number(id);
    });
    put("$ГРУЗ_ВЕС$", [&] { return orderField(QStringLiteral("select Вес from Заказы where ID=:ID"), "Вес"); });
    put("$ГРУЗ_МЕСТ$", [&] { return orderField(QStringLiteral("select Мест from Заказы where ID=:ID"), "Мест"); });
    put("$ВУ$", [&] {
        return orderField(QStringLiteral("select Водители.DriverDoc from Водители inner join Заказы "
                                         "on Водители.ID=Заказы.Водитель_ID where Заказы.ID=:ID"),
                          "DriverDoc");
    });
    // The name is registered for performers' documents alone; for a client's document this list
    // gives it no value.
    if (performer)
        put("$ФРМ_КЛТ$", [&] {
            return orderField(QStringLiteral("select Фирмы.Firm from Фирмы inner join Заказы "
                                             "on Фирмы.ID=Заказы.Фирма_ID where Заказы.ID=:ID"),
                              "Firm");
        });
    // Both branches name their parameter :P, so the condition on the firm and the ordering can be
    // added once for either table. The contract with the lowest ID is quoted.
    put("$ДОГОВОР$", [&] {
        Query q(db);
        if (performer) {
            q.add(QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры where Исп_ID=:P"));
            q.bind(QStringLiteral("P"), rules.worker);
        } else {
            q.add(QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры where Клиент_ID=:P"));
            q.bind(QStringLiteral("P"), rules.client);
        }
        // contractFirm is used and not templateFirm, since in the exchange the wording may come
        // from a firm other than the one on the order.
        q.add(QStringLiteral("and Фирма_ID=:F order by ID")).bind(QStringLiteral("F"), rules.contractFirm);
        return contractText(q);
    });
    // A text without a dollar sign skips the four queries behind the stored codes. The codes are
    // registered after the fixed names, so under the filler's first-value rule a stored code
    // cannot replace a built-in placeholder.
    if (text.contains(u'$')) {
        fillInfoCodes(db, id, filler);
        fillDocumentCodes(db, id, filler);
    }
    text = filler.fill(text);
    // These two control characters are removed after the filling, so they disappear whether they
    // came from the template or from a value.
    text.remove(QChar(127));
    text.remove(QChar(16));
    return text;
}

// A batch of one order. If the batch has no entry for it, value() gives an empty string.
QString TPDForm::GetPaymentPurpose(int OrderID)
{
    return GetPaymentPurposes(m_ctx, {OrderID}).value(OrderID);
}

// Goes through the orders twice: the first pass finds which invoices and codes the wordings need,
// the second builds the texts from the data read in between. This keeps the number of queries from
// growing with the orders, apart from the contracts. Orders that the query does not return have no
// entry in the result.
QHash<int, QString> GetPaymentPurposes(AppContext& ctx, const QList<int>& OrderIDs)
{
    QHash<int, QString> out;
    // Without IDs there is nothing to put into the "in" list of the query below.
    if (OrderIDs.isEmpty())
        return out;
    db::Database& db = ctx.db();
    Query o(db);
    o.add(QStringLiteral("select Заказы.ID as OrderID, Заказы.OrderNum, Заказы.Создано, Заказы.НачалоЗаказа,"));
    o.add(QStringLiteral("Заказы.ОкончаниеЗаказа, Заказы.Исполнитель_ID, Заказы.Загрузка, Заказы.Разгрузка,"));
    o.add(QStringLiteral("ТС.Наименование, Авто.Марка, Авто.Номер, Прицепы.ПрицепНомер, Водители.Водитель,"));
    o.add(QStringLiteral("Водители.DriverDoc, Заказы.Груз, Заказы.Вес, Заказы.ОбщееВремя, Заказы.Экспедирование,"));
    o.add(QStringLiteral("Оплата.Пробег, Оплата.Тоннаж, Оплата.Кубометры, Заказы.ИспСчет_ID, Заказы.ФирмаИсп_ID"));
    // This inner join leaves out orders without a row in Оплата. The vehicle type, car, trailer
    // and driver are joined with left joins, so an order lacking them still gets its text with
    // those values blank.
    o.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    o.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    o.add(QStringLiteral("left join Прицепы on Прицепы.ID=Заказы.Прицеп_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    o.add(QStringLiteral("where Заказы.ID in (%1)").arg(o.bindList(QStringLiteral("Заказ"), OrderIDs)));
    o.open();
    if (o.eof())
        return out;

    // The paying firms' wordings, the invoices and the additional
    // information the wordings name, each read once for every order.
    QHash<int, QString> wordings;
    Query f(db, QStringLiteral("select ID, SinglePayment from Фирмы"));
    for (f.open(); !f.eof(); f.next())
        wordings.insert(f.integer(QStringLiteral("ID")), f.str(QStringLiteral("SinglePayment")));
    // Both passes must choose the wording through this function; otherwise the first could fail to
    // collect an invoice or a code that the second needs.
    const auto wordingOf = [&](int firm) {
        const QString text = wordings.value(firm);
        return text.isEmpty() ? kDefaultPurpose : text;
    };
    QList<int> invoiceIds, withCodes;
    for (; !o.eof(); o.next()) {
        const QString text = wordingOf(o.integer(QStringLiteral("ФирмаИсп_ID")));
        if (text.contains(QStringLiteral("$СЧЕТ$")))
            invoiceIds << o.integer(QStringLiteral("ИспСчет_ID"));
        if (text.contains(u'$'))
            withCodes << o.integer(QStringLiteral("OrderID"));
    }
    QHash<int, QString> invoices;
    // Skips the query when no wording mentions an invoice, which also avoids an empty "in" list.
    if (!invoiceIds.isEmpty()) {
        Query s(db);
        s.add(QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок from ИспПлатежи where ID in (%1)")
                  .arg(s.bindList(QStringLiteral("Счет"), invoiceIds)));
        for (s.open(); !s.eof(); s.next())
            invoices.insert(s.integer(QStringLiteral("ID")),
                            DocumentNumberText(s.integer(QStringLiteral("НомерДок")), s.str(QStringLiteral("Постфикс"))) + QStringLiteral(" от ") + dayText(s.dateTime(QStringLiteral("ДатаДок"))));
    }
    // The order's own codes, the latest first; then every code, blank.
    QHash<int, QList<QPair<QString, QString>>> infos;
    // Stays empty when no wording has a dollar sign, as the codes are then not needed.
    QStringList infoCodes;
    if (!withCodes.isEmpty()) {
        Query q(db);
        q.add(QStringLiteral("select Инфо.Заказ_ID, Инфо.ПозИнфо, ИнфоПозиции.ИнфоКод from Инфо inner join ИнфоПозиции"));
        q.add(QStringLiteral("on Инфо.Позиция_ID=ИнфоПозиции.ID where Инфо.Заказ_ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), withCodes)));
        q.add(QStringLiteral("and ИнфоПозиции.ИнфоКод is not null and Инфо.ПозИнфо<>'' order by Инфо.ID desc"));
        // Rows are appended as they are read, so each order's list keeps the newest entry first,
        // as the filler needs.
        for (q.open(); !q.eof(); q.next())
            infos[q.integer(QStringLiteral("Заказ_ID"))] << qMakePair(q.str(QStringLiteral("ИнфоКод")), q.str(QStringLiteral("ПозИнфо")));
        Query all(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод<>''"));
        for (all.open(); !all.eof(); all.next())
            infoCodes << all.str(QStringLiteral("ИнфоКод"));
    }
    // The contracts of a performer with a firm, read when a wording names
    // one.
    QHash<QPair<int, int>, QString> contracts;

    // The first pass left the query at its end, so it is rewound here instead of being run again.
    for (o.first(); !o.eof(); o.next()) {
        const int OrderID = o.integer(QStringLiteral("OrderID"));
        const int payer = o.integer(QStringLiteral("ФирмаИсп_ID"));
        const QString text = wordingOf(payer);
        const QString orderNum = o.str(QStringLiteral("OrderNum"));
        const QString driver = o.str(QStringLiteral("Водитель"));
        // These values are computed whether or not the wording uses them, because they all come
        // from the joined row already read and cost no further query.
        const QList<QPair<QString, QString>> values = {
            {QStringLiteral("$ЗАКАЗ$"), orderNum.isEmpty() ? QString::number(OrderID) : orderNum},
            {QStringLiteral("$СОЗДАН$"), dayText(o.dateTime(QStringLiteral("Создано")))},
            {QStringLiteral("$ДАТА$"), dayText(o.dateTime(QStringLiteral("НачалоЗаказа")))},
            {QStringLiteral("$ФИНАЛ$"), dayText(o.dateTime(QStringLiteral("ОкончаниеЗаказа")))},
            {QStringLiteral("$ЗАГРУЗКА$"), o.str(QStringLiteral("Загрузка"))},
            {QStringLiteral("$РАЗГРУЗКА$"), o.str(QStringLiteral("Разгрузка"))},
            {QStringLiteral("$ТС$"), o.str(QStringLiteral("Наименование"))},
            {QStringLiteral("$МАРКА$"), o.str(QStringLiteral("Марка"))},
            {QStringLiteral("$НОМЕР$"), o.str(QStringLiteral("Номер"))},
            {QStringLiteral("$ПРИЦЕП$"), o.str(QStringLiteral("ПрицепНомер"))},
            {QStringLiteral("$ВОДИТЕЛЬ$"), GetShortName(driver)},
            {QStringLiteral("$ФИОВОДИТЕЛЯ$"), driver},
            {QStringLiteral("$ОТКУДА$"), localities(o.str(QStringLiteral("Загрузка")))},
            {QStringLiteral("$КУДА$"), localities(o.str(QStringLiteral("Разгрузка")))},
            {QStringLiteral("$ГРУЗ$"), o.str(QStringLiteral("Груз"))},
            {QStringLiteral("$ГРУЗ_ВЕС$"), o.str(QStringLiteral("Вес"))},
            {QStringLiteral("$ЧАС$"), hoursText(o.integer(QStringLiteral("ОбщееВремя")), o.boolean(QStringLiteral("Экспедирование")))},
            {QStringLiteral("$КМ$"), shortNumber(o.number(QStringLiteral("Пробег")))},
            {QStringLiteral("$ВУ$"), o.str(QStringLiteral("DriverDoc"))},
            {QStringLiteral("$ВЕС$"), shortNumber(o.number(QStringLiteral("Тоннаж")))},
            {QStringLiteral("$ОБЪЕМ$"), shortNumber(o.number(QStringLiteral("Кубометры")))},
        };
        // Every value first, then the template filled in one pass: a value
        // is never searched for placeholders.
        office::TemplateFiller filler;
        for (const auto& [name, value] : values)
            filler.set(name, value);
        filler.set(QStringLiteral("$АБЗАЦ$"), QStringLiteral("\n"));
        // An order whose invoice was not found gets an empty text for both forms of the
        // placeholder. In the form "№ $СЧЕТ$" the sign is part of the name, so it vanishes too and
        // does not stand alone in the purpose.
        if (text.contains(QStringLiteral("$СЧЕТ$"))) {
            QStringList found;
            if (const auto it = invoices.constFind(o.integer(QStringLiteral("ИспСчет_ID"))); it != invoices.constEnd())
                found << *it;
            // The stored wordings write "№ $СЧЕТ$" themselves: no second "№".
            filler.set(QStringLiteral("№ $СЧЕТ$"), found.isEmpty() ? QString() : QStringLiteral("№ ") + found.join(QStringLiteral(", ")));
            // A wording with the bare placeholder receives the sign with the value: "счет $СЧЕТ$"
            // becomes "счет № 15 от 01.03.2024".
            QStringList numbered;
            for (const QString& i : found)
                numbered << QStringLiteral("№ ") + i;
            filler.set(QStringLiteral("$СЧЕТ$"), numbered.join(QStringLiteral(", ")));
        }
        const int performer = o.integer(QStringLiteral("Исполнитель_ID"));
        // The performer and the payer are captured by value, while the cache is shared by
        // reference across the orders. Orders with the same pair thus cost one contract query at
        // most.
        filler.setLazy(QStringLiteral("$ДОГОВОР$"), [&db, &contracts, performer, payer] {
            const QPair<int, int> key(performer, payer);
            if (const auto it = contracts.constFind(key); it != contracts.constEnd())
                return *it;
            Query c(db);
            c.add(QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры"));
            c.add(QStringLiteral("where Исп_ID=:P and Фирма_ID=:F order by ID"));
            c.bind(QStringLiteral("P"), performer).bind(QStringLiteral("F"), payer);
            // A pair without a contract is stored as an empty string, so its absence is remembered
            // as well and not queried again.
            return *contracts.insert(key, contractText(c));
        });
        // This is the same test that filled withCodes, so the codes of such an order have been
        // read by now.
        if (text.contains(u'$')) {
            for (const auto& [code, value] : infos.value(OrderID))
                filler.set(code, value);
            for (const QString& code : infoCodes)
                filler.set(code, QString());
        }
        out.insert(OrderID, filler.fill(text));
    }
    return out;
}

namespace {

// Looks for an act among the orders billed by the invoice, then for a transfer document, and
// describes the first one found. kind receives 3 or 4 accordingly and 0 if there is neither; it
// may be null. The table and column names are spliced into the SQL and must be fixed names from
// the code, while the invoice ID is bound.
QString invoiceActs(db::Database& db, const QString& table, const QString& actColumn, const QString& transferColumn,
                    const QString& invoiceColumn, int invoiceId, int* kind)
{
    if (kind)
        *kind = 0;
    // The order of the pairs is the order of preference: the transfer column is queried only if no
    // act was found.
    for (const auto& [column, found] : {std::pair{actColumn, 3}, std::pair{transferColumn, 4}}) {
        Query q(db);
        q.add(QStringLiteral("select НомерДок, Постфикс, ДатаДок from %1 where ID in").arg(table));
        // Several orders on one invoice may lead to different documents; the one with the lowest
        // ID is returned.
        q.add(QStringLiteral("(select %1 from Заказы where %2=:ID) order by ID").arg(column, invoiceColumn));
        q.bind(QStringLiteral("ID"), invoiceId).open();
        if (!q.eof()) {
            if (kind)
                *kind = found;
            return DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс"))) + QStringLiteral(" от ")
                   + dayText(q.dateTime(QStringLiteral("ДатаДок")));
        }
    }
    return {};
}

}  // namespace

// The client side: documents in Платежи, reached through the client columns of the orders.
QString TPDForm::GetClientInvoiceActs(int InvoiceID, int* kind)
{
    return invoiceActs(m_ctx.db(), QStringLiteral("Платежи"), QStringLiteral("Акт_ID"), QStringLiteral("УПД_ID"),
                       QStringLiteral("Счет_ID"), InvoiceID, kind);
}

// The same search on the performer side, with ИспПлатежи and the performer columns of the orders.
QString TPDForm::GetWorkerInvoiceActs(int InvoiceID, int* kind)
{
    return invoiceActs(m_ctx.db(), QStringLiteral("ИспПлатежи"), QStringLiteral("ИспАкт_ID"),
                       QStringLiteral("ИспУПД_ID"), QStringLiteral("ИспСчет_ID"), InvoiceID, kind);
}

}  // namespace kv

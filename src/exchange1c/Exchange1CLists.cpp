// Settings, marks, the unload lists and the contract look-ups of the
// accounting exchange.
#include "exchange1c/Exchange1C.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kv::exchange1c {

using db::Query;

namespace {

// The ini section that LoadSettings and SaveSetting share. Marks and firm prefixes lie in other
// sections of the same file, so a setting's key cannot clash with them.
const QString kSection = QStringLiteral("Обмен");

// An invalid date, such as a missing document date, becomes empty text, so a cell stays blank.
// FindContractType also compares dates in this text form, so a change of format changes what it
// matches.
QString day(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Builds the shown number from the current row. The query must have selected both НомерДок and
// Постфикс and must stand on a row, so callers test eof() first.
QString number(const Query& q)
{
    const int n = q.integer(QStringLiteral("НомерДок"));
    const QString postfix = q.str(QStringLiteral("Постфикс"));
    return DocumentNumberText(n, postfix);
}

// The counterparty row of a query over Клиенты or Исполнители.
ListRow counterpartyRow(const Query& q, const QStringList& columns, const QString& keyColumn)
{
    ListRow r;
    // Cell 0 is left empty here. Field i goes to cell i + 1, and the record's ID goes to cell 17,
    // where the callers pick it up as the key of the mark.
    r.cells.resize(18);
    for (int i = 0; i < CounterpartyFieldCount; ++i) {
        // INN and KPP have no columns of their own: both are cut out of the one key column after
        // the loop, so their entries in columns are not read.
        if (i == C_INN || i == C_KPP)
            continue;
        r.cells[i + 1] = q.str(columns[i]);
    }
    // The key holds INN and KPP joined by a slash: "123/456" fills the cells with "123" and "456".
    // A key without a slash is all INN, and the KPP cell then gets "0", unlike SplitKey, which
    // leaves that part empty.
    const QString key = q.str(keyColumn);
    const qsizetype slash = key.indexOf(u'/');
    r.cells[C_INN + 1] = slash < 0 ? key : key.left(slash);
    r.cells[C_KPP + 1] = slash < 0 ? QStringLiteral("0") : key.mid(slash + 1, 255);
    r.cells[17] = QString::number(q.integer(QStringLiteral("ID")));
    return r;
}

// The performer document of an order's column: number and date.
QPair<QString, QString> workerDocument(db::Database& db, int orderId, const QString& column)
{
    // The order's column holds the ID of a document in ИспПлатежи, and the inner select follows
    // it. A column name cannot be bound as a value, so it is put into the text; callers pass fixed
    // names. An order with no such document gives two empty strings, which fillOrderDocuments
    // takes as the sign to look further.
    Query q(db);
    q.add(QStringLiteral("select НомерДок, Постфикс, ДатаДок from ИспПлатежи where ID in"));
    q.add(QStringLiteral("(select %1 from Заказы where ID=:ID)").arg(column));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return {};
    return {number(q), day(q.dateTime(QStringLiteral("ДатаДок")))};
}

// Columns 7 to 10, 12 and 13 of a purchase row from its order.
void fillOrderDocuments(db::Database& db, int orderId, ListRow& r)
{
    auto vat = workerDocument(db, orderId, QStringLiteral("ИспСФ_ID"));
    auto act = workerDocument(db, orderId, QStringLiteral("ИспАкт_ID"));
    // The document under ИспУПД_ID stands in for whichever of the two is missing, and for both if
    // neither exists, so cells 7 and 9 may show the same number. Number and date are replaced as a
    // pair and never mixed from two documents. The extra query runs only when there is a gap to
    // fill.
    if (vat.first.isEmpty() || act.first.isEmpty()) {
        const auto upd = workerDocument(db, orderId, QStringLiteral("ИспУПД_ID"));
        if (vat.first.isEmpty())
            vat = upd;
        if (act.first.isEmpty())
            act = upd;
    }
    const auto invoice = workerDocument(db, orderId, QStringLiteral("ИспСчет_ID"));
    r.cells[7] = vat.first;
    r.cells[8] = vat.second;
    r.cells[9] = act.first;
    r.cells[10] = act.second;
    r.cells[12] = invoice.first;
    r.cells[13] = invoice.second;
}

// The kind of delivered documents whose name holds the text; -1 none.
int deliveredKind(db::Database& db, const QString& like)
{
    // The text may stand anywhere in ВидДока, since it is wrapped in % signs. If several active
    // kinds match, the lowest ID wins.
    Query q(db, QStringLiteral("select ID from ВидыДокументов where ВидДока like :L and Активно=:A order by ID"));
    q.bind(QStringLiteral("L"), QStringLiteral("%") + like + QStringLiteral("%")).bind(QStringLiteral("A"), true).open();
    return q.eof() ? -1 : q.integer(QStringLiteral("ID"));
}

// Fills a number cell and the date cell after it from Доставлены, for an order whose own documents
// left the number empty. A number already found is kept, and a kind of -1 from deliveredKind
// switches the step off.
void deliveredFallback(db::Database& db, int kind, int orderId, const QDateTime& end, ListRow& r, int column)
{
    if (kind < 0 || !r.cells[column].isEmpty())
        return;
    // The row with the lowest ID decides alone: if its number is empty, both cells stay as they
    // were and later rows are not tried.
    Query q(db, QStringLiteral("select НомерДокумента, Доставлен, ДатаДоставки from Доставлены "
                               "where ВидДок_ID=:K and Заказ_ID=:O order by ID"));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("O"), orderId).open();
    if (q.eof() || q.str(QStringLiteral("НомерДокумента")).isEmpty())
        return;
    r.cells[column] = q.str(QStringLiteral("НомерДокумента"));
    // The delivery date counts only when the row is flagged Доставлен; otherwise the order's end
    // date stands in for it.
    r.cells[column + 1] = day(q.boolean(QStringLiteral("Доставлен")) ? q.dateTime(QStringLiteral("ДатаДоставки")) : end);
}

}  // namespace

// Puts the file into the user's documents folder, or into the home folder when the system names no
// documents folder. It only builds the path; nothing is created or checked.
QString DefaultExchangePath(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

// Keeps -1 and a zero rate apart in the text: -1 gives "0", 0 gives "0%", and other values are
// written as they are, 20 as "20". Purchase rows built from orders use the same "0" for a
// performer marked ИспБезНДС.
QString TaxText(int tax)
{
    if (tax == -1)
        return QStringLiteral("0");
    if (tax == 0)
        return QStringLiteral("0%");
    return QString::number(tax);
}

// The reverse of TextOfKind, by exact, case-sensitive match; 0 means an unknown text. The numbers
// are the values stored in ПлатДок, so the two functions must change together.
int KindOfText(const QString& text)
{
    if (text == u"Счет")
        return 1;
    if (text == u"Сч-ф")
        return 2;
    if (text == u"Акт")
        return 3;
    if (text == u"УПД")
        return 4;
    return 0;
}

// Gives empty text for a number outside 1 to 4, so a document of another kind is still listed,
// with a blank kind cell.
QString TextOfKind(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Сч-ф");
    case 3: return QStringLiteral("Акт");
    case 4: return QStringLiteral("УПД");
    default: return {};
    }
}

// Cuts at the first slash: "123/456" gives "123" and "456", while "123" gives "123" and an empty
// second part. The second part is limited to 255 characters.
QPair<QString, QString> SplitKey(const QString& key)
{
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0)
        return {key, QString()};
    return {key.left(slash), key.mid(slash + 1, 255)};
}

Exchange1C::Exchange1C(AppContext& ctx) : m_ctx(ctx) {}

// The parts are joined with no separator added, so WorkDir has to end with one. Settings, prefixes
// and marks all go through this path.
QString Exchange1C::IniPath() const
{
    return m_ctx.env().WorkDir + QStringLiteral("ПД.ini");
}

// Reads the ini file anew on each call. A path missing there falls back to its default file name
// in the DefaultExchangePath folder, so the exchange has paths to offer before anything is saved.
ExchangeSettings Exchange1C::LoadSettings() const
{
    const IniFile ini(IniPath());
    ExchangeSettings s;
    const auto path = [&ini](const char* key, const char* file) {
        return ini.readString(kSection, QString::fromUtf8(key), DefaultExchangePath(QString::fromUtf8(file)));
    };
    s.cltLoad = path("ЗагрузкаКлт", "1C_CLT_KV.xml");
    s.docLoad = path("ЗагрузкаДок", "1C_DOC_KV.xml");
    s.wrkLoad = path("ЗагрузкаИсп", "1C_WRK_KV.xml");
    s.cltUnload = path("ВыгрузкаКлт", "KV_CLT_1C.xml");
    s.docUnload = path("ВыгрузкаДок", "KV_DOC_1C.xml");
    s.wrkUnload = path("ВыгрузкаИсп", "KV_WRK_1C.xml");
    s.buyUnload = path("ВыгрузкаПзк", "KV_BUY_1C.xml");
    s.description = ini.readBool(kSection, QStringLiteral("Описание"), true);
    s.createOrders = ini.readBool(kSection, QStringLiteral("СоздатьЗаказы"), false);
    return s;
}

// The key must be spelled exactly as LoadSettings reads it, or the saved value is not found again.
void Exchange1C::SaveSetting(const QString& key, const QString& value) const
{
    IniFile(IniPath()).writeString(kSection, key, value);
}

// The section of a firm's prefix: its name without the blanks a name typed
// in the firm's card may keep at its ends, which a section name cannot hold.
QString Exchange1C::Prefix(const QString& firm) const
{
    // A blank firm name would make a nameless section, so it gives an empty prefix without
    // touching the file.
    if (firm.trimmed().isEmpty())
        return {};
    return IniFile(IniPath()).readString(firm.trimmed(), QStringLiteral("Префикс"));
}

// Trims the name just as Prefix does, so both reach the same section; a blank name saves nothing.
void Exchange1C::SavePrefix(const QString& firm, const QString& prefix) const
{
    if (!firm.trimmed().isEmpty())
        IniFile(IniPath()).writeString(firm.trimmed(), QStringLiteral("Префикс"), prefix);
}

// The mark is the presence of the key, whatever its value. The list methods make the same test on
// an IniFile they keep open for the whole list, rather than opening the file for each row.
bool Exchange1C::IsMarked(const QString& section, const QString& key) const
{
    return IniFile(IniPath()).valueExists(section, key);
}

// Returns 0 when no active firm has this name; of several with the same name, the lowest ID is
// taken.
int Exchange1C::FirmId(const QString& firm) const
{
    Query q(m_ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:F and Active=:A order by ID"));
    q.bind(QStringLiteral("F"), firm).bind(QStringLiteral("A"), true).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Lists the active clients, narrowed by the session's UserCond and by the filter, with the name of
// each client's group. The left join keeps clients that have no group.
QList<ListRow> Exchange1C::Clients(const SqlCondition& filter) const
{
    Query q(m_ctx.db());
    QVariantMap values{{QStringLiteral("A"), true}};
    q.add(QStringLiteral("select Клиенты.*, Группы.Наименование as ГруппаИмя from Клиенты"));
    q.add(QStringLiteral("left join Группы on Группы.ID=Клиенты.Группа_ID where Клиенты.Активно=:A"));
    // UserCond is added as it stands, so it must bring its own leading "and" and name its tables
    // in a way that suits this query. The same text also goes into the query of documentRows.
    if (!m_ctx.session().UserCond.isEmpty())
        q.add(m_ctx.session().UserCond);
    // The brackets keep an "or" inside the filter from bypassing the conditions before it. render
    // also takes the values map, so it has to run before the loop that binds the map's entries;
    // the name A is already used there.
    if (!filter.isEmpty())
        q.add(QStringLiteral("and (") + filter.render(values) + u')');
    q.add(QStringLiteral("order by Клиенты.Организация, Клиенты.ID"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    // The order follows the counterparty field indexes, which counterpartyRow uses to pick a
    // column. The two empty entries hold the places of INN and KPP; removing them would shift
    // every later column.
    const QStringList columns = {QStringLiteral("Организация"), QStringLiteral("ПолноеНаим"), QStringLiteral("ГруппаИмя"),
                                 {}, {}, QStringLiteral("ОГРН"), QStringLiteral("ОКПО"), QStringLiteral("Адрес"),
                                 QStringLiteral("ФактАдрес"), QStringLiteral("ПочтАдрес"), QStringLiteral("КлтТел"),
                                 QStringLiteral("EMAIL"), QStringLiteral("РС"), QStringLiteral("Банк"),
                                 QStringLiteral("КС"), QStringLiteral("БИК")};
    const IniFile ini(IniPath());
    QList<ListRow> rows;
    for (; !q.eof(); q.next()) {
        ListRow r = counterpartyRow(q, columns, QStringLiteral("ИННКПП"));
        // Cell 17 holds the ID written by counterpartyRow, and that text is the key of the mark in
        // the client section.
        r.exported = ini.valueExists(QStringLiteral("Клиенты"), r.cells[17]);
        rows << r;
    }
    return rows;
}

// Works as Clients does, over performers and their categories, but without UserCond. The result
// has the same cell layout, because both go through counterpartyRow.
QList<ListRow> Exchange1C::Workers(const SqlCondition& filter) const
{
    Query q(m_ctx.db());
    QVariantMap values{{QStringLiteral("A"), true}};
    q.add(QStringLiteral("select Исполнители.*, Категории.Наименование as ГруппаИмя from Исполнители"));
    q.add(QStringLiteral("left join Категории on Категории.ID=Исполнители.Категория_ID where Исполнители.Активно=:A"));
    if (!filter.isEmpty())
        q.add(QStringLiteral("and (") + filter.render(values) + u')');
    q.add(QStringLiteral("order by Исполнители.Исполнитель, Исполнители.ID"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    // Must keep the same order as the list in Clients, with the same two empty places, as one
    // function reads both.
    const QStringList columns = {QStringLiteral("Исполнитель"), QStringLiteral("ИспПолнНаим"), QStringLiteral("ГруппаИмя"),
                                 {}, {}, QStringLiteral("ИспОГРН"), QStringLiteral("ИспОКПО"), QStringLiteral("ИспАдрес"),
                                 QStringLiteral("ИспФактАдрес"), QStringLiteral("ИспПочтАдрес"), QStringLiteral("ИспТел"),
                                 QStringLiteral("ИспEMAIL"), QStringLiteral("ИспРС"), QStringLiteral("ИспБанк"),
                                 QStringLiteral("ИспКС"), QStringLiteral("ИспБИК")};
    const IniFile ini(IniPath());
    QList<ListRow> rows;
    for (; !q.eof(); q.next()) {
        ListRow r = counterpartyRow(q, columns, QStringLiteral("ИспИННКПП"));
        r.exported = ini.valueExists(QStringLiteral("Исполнители"), r.cells[17]);
        rows << r;
    }
    return rows;
}

// Both dates are included in the period. No ID list is passed, so the firm, the dates and UserCond
// do the choosing.
QList<ListRow> Exchange1C::Documents(int firmId, const QDate& from, const QDate& to) const
{
    return documentRows(firmId, QPair<QDate, QDate>(from, to), nullptr);
}

// The period and the ID list are independent limits: either may be absent, and if both are given a
// document must meet both. The firm and UserCond apply in any case, so an ID from another firm
// brings no row.
QList<ListRow> Exchange1C::documentRows(int firmId, const std::optional<QPair<QDate, QDate>>& period,
                                        const QList<int>* ids) const
{
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Платежи.ID, Платежи.ДатаДок, Платежи.ПлатДок, Платежи.НомерДок, Платежи.Постфикс,"));
    q.add(QStringLiteral("Клиенты.Организация as Название, Платежи.Плательщик_ID, Клиенты.ИННКПП, Платежи.Налог, Платежи.СуммаДок"));
    q.add(QStringLiteral("from Платежи inner join Клиенты on Клиенты.ID=Платежи.Клиент_ID"));
    q.add(QStringLiteral("where Платежи.Фир_ID=:F"));
    // The upper bound is midnight after the last day, and it is excluded. For a period ending
    // 31.03 the test is "before 01.04 00:00", so a document dated 31.03 at 18:30 is still taken.
    if (period)
        q.add(QStringLiteral("and Платежи.ДатаДок>=:B and Платежи.ДатаДок<:E"))
            .bind(QStringLiteral("B"), QDateTime(period->first, QTime(0, 0)))
            .bind(QStringLiteral("E"), QDateTime(period->second.addDays(1), QTime(0, 0)));
    if (ids)
        q.add(QStringLiteral("and Платежи.ID in (%1)").arg(q.bindList(QStringLiteral("ID"), *ids)));
    if (!m_ctx.session().UserCond.isEmpty())
        q.add(m_ctx.session().UserCond);
    q.add(QStringLiteral("order by Платежи.ДатаДок, Платежи.ПлатДок, Платежи.ID"));
    q.bind(QStringLiteral("F"), firmId).open();
    const IniFile ini(IniPath());
    QList<ListRow> rows;
    for (; !q.eof(); q.next()) {
        ListRow r;
        // Cell 0 is left empty, and cell 6 carries the ID that the mark is looked up by.
        r.cells.resize(9);
        r.cells[1] = day(q.dateTime(QStringLiteral("ДатаДок")));
        r.cells[2] = number(q);
        r.cells[3] = TextOfKind(q.integer(QStringLiteral("ПлатДок")));
        r.cells[4] = q.str(QStringLiteral("Название"));
        r.cells[5] = MoneyText(q.money(QStringLiteral("СуммаДок")));
        r.cells[6] = QString::number(q.integer(QStringLiteral("ID")));
        r.cells[7] = TaxText(q.integer(QStringLiteral("Налог")));
        r.cells[8] = q.str(QStringLiteral("ИННКПП"));
        // When another client pays, that client's name and INN/KPP key replace those of the
        // document's client. If the payer's record is not found, the client's own values stay. The
        // sum, the tax and the mark are not affected.
        if (const int payer = q.integer(QStringLiteral("Плательщик_ID")); payer != 0) {
            Query p(db, QStringLiteral("select Организация, ИННКПП from Клиенты where ID=:ID"));
            p.bind(QStringLiteral("ID"), payer).open();
            if (!p.eof()) {
                r.cells[4] = p.str(QStringLiteral("Организация"));
                r.cells[8] = p.str(QStringLiteral("ИННКПП"));
            }
        }
        r.exported = ini.valueExists(QStringLiteral("ПД"), r.cells[6]);
        rows << r;
    }
    return rows;
}

// The number column changes its meaning with the mode: it shows the order number for orders and
// the document number for the rest.
QString Exchange1C::PurchaseNumberHeader(PurchaseMode mode)
{
    switch (mode) {
    case Invoices: return QStringLiteral("№ счета");
    case VatInvoices: return QStringLiteral("№ сч-ф");
    case Acts: return QStringLiteral("№ акта");
    case Transfers: return QStringLiteral("№ УПД");
    default: return QStringLiteral("№ заказа");
    }
}

// Both dates are included. What they are compared with depends on the mode: the order's end date
// for AllOrders, otherwise the document's date or, with byOrigDate, OrigDate.
QList<ListRow> Exchange1C::Purchases(int firmId, const QDate& from, const QDate& to, PurchaseMode mode,
                                     bool byOrigDate) const
{
    return purchaseRows(firmId, QPair<QDate, QDate>(from, to), mode, byOrigDate, nullptr);
}

// Has two sources with one 14-cell layout: AllOrders makes a row per order, the other modes make a
// row per performer document of one kind. firmId and ids follow the source, so ids are order IDs
// in the first case and document IDs in the second. byOrigDate has no effect on AllOrders.
QList<ListRow> Exchange1C::purchaseRows(int firmId, const std::optional<QPair<QDate, QDate>>& period, PurchaseMode mode,
                                        bool byOrigDate, const QList<int>* ids) const
{
    db::Database& db = m_ctx.db();
    const IniFile ini(IniPath());
    // Without a period both ends stay invalid; they are bound only where the matching condition is
    // added. The end is again the midnight after the last day.
    const QDateTime b = period ? QDateTime(period->first, QTime(0, 0)) : QDateTime();
    const QDateTime e = period ? QDateTime(period->second.addDays(1), QTime(0, 0)) : QDateTime();
    QList<ListRow> rows;
    if (mode == AllOrders) {
        // The kinds are looked up once, before the loop, since they are the same for all the
        // orders.
        const int vatKind = deliveredKind(db, QStringLiteral("СЧ-Ф от исп"));
        const int actKind = deliveredKind(db, QStringLiteral("АКТ от исп"));
        Query q(db);
        q.add(QStringLiteral("select Заказы.ID, Заказы.OrderNum, Заказы.ОкончаниеЗаказа, Исполнители.Исполнитель,"));
        q.add(QStringLiteral("Оплата.СуммаИсполнителю, Исполнители.ИспИННКПП, Исполнители.ИспБезНДС"));
        // The inner joins leave out an order that has no Оплата row or no performer.
        q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("inner join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
        q.add(QStringLiteral("where Заказы.Клиент_ID>0"));
        if (period)
            q.add(QStringLiteral("and Заказы.ОкончаниеЗаказа>=:B and Заказы.ОкончаниеЗаказа<:E"))
                .bind(QStringLiteral("B"), b)
                .bind(QStringLiteral("E"), e);
        if (ids)
            q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("ID"), *ids)));
        q.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:F order by Заказы.ОкончаниеЗаказа, Заказы.ID"));
        q.bind(QStringLiteral("F"), firmId).open();
        for (; !q.eof(); q.next()) {
            ListRow r;
            r.cells.resize(14);
            const int id = q.integer(QStringLiteral("ID"));
            const QDateTime end = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
            r.cells[1] = day(end);
            const QString orderNum = q.str(QStringLiteral("OrderNum"));
            // An order without a number of its own is shown by its ID.
            r.cells[2] = orderNum.isEmpty() ? QString::number(id) : orderNum;
            r.cells[3] = q.str(QStringLiteral("Исполнитель"));
            r.cells[4] = MoneyText(q.money(QStringLiteral("СуммаИсполнителю")));
            r.cells[5] = q.str(QStringLiteral("ИспИННКПП"));
            // Orders carry no rate here, so it is derived: "0" for a performer marked ИспБезНДС,
            // otherwise by the end date. An order ending 31.12.2018 gets "18", one ending
            // 01.01.2019 gets "20".
            r.cells[6] = q.boolean(QStringLiteral("ИспБезНДС")) ? QStringLiteral("0")
                         : end.date() >= QDate(2019, 1, 1)     ? QStringLiteral("20")
                                                               : QStringLiteral("18");
            r.cells[11] = QString::number(id);
            // The order of these calls matters: deliveredFallback fills a number cell only if it
            // is still empty, so the order's own documents must be written first. Columns 7 and 9
            // are the number cells; the date goes into the next one.
            fillOrderDocuments(db, id, r);
            deliveredFallback(db, vatKind, id, end, r, 7);
            deliveredFallback(db, actKind, id, end, r, 9);
            // Orders and documents have separate mark sections, because cell 11 holds an order ID
            // here and a document ID below, and the two may be equal.
            r.exported = ini.valueExists(QStringLiteral("ПоступлениеЗаказ"), r.cells[11]);
            rows << r;
        }
        return rows;
    }
    // Ties the values of PurchaseMode to the stored document kinds: the mode less one must be 1 to
    // 4. It is bound against ПлатДок and also indexes orderColumns, so reordering the enum would
    // select the wrong documents.
    const int kind = int(mode) - 1;
    // One column serves the period filter and the sorting, and the row's date cell follows the
    // same choice, so the list is sorted by the date it shows.
    const QString dateColumn = byOrigDate ? QStringLiteral("ИспПлатежи.OrigDate") : QStringLiteral("ИспПлатежи.ДатаДок");
    Query q(db);
    q.add(QStringLiteral("select ИспПлатежи.ID, ИспПлатежи.ДатаДок, ИспПлатежи.НомерДок, ИспПлатежи.Постфикс,"));
    q.add(QStringLiteral("Исполнители.Исполнитель, Исполнители.ИспИННКПП, ИспПлатежи.Налог, ИспПлатежи.СуммаДок, ИспПлатежи.OrigDate"));
    q.add(QStringLiteral("from ИспПлатежи inner join Исполнители on Исполнители.ID=ИспПлатежи.Исполнитель_ID"));
    q.add(QStringLiteral("where ИспПлатежи.ПлатДок=:K and ИспПлатежи.Фир_ID=:F"));
    // With byOrigDate only documents flagged Orig are listed, even when no period is given.
    if (byOrigDate)
        q.add(QStringLiteral("and ИспПлатежи.Orig=:Y")).bind(QStringLiteral("Y"), true);
    if (period)
        q.add(QStringLiteral("and %1>=:B and %1<:E").arg(dateColumn)).bind(QStringLiteral("B"), b).bind(QStringLiteral("E"), e);
    if (ids)
        q.add(QStringLiteral("and ИспПлатежи.ID in (%1)").arg(q.bindList(QStringLiteral("ID"), *ids)));
    q.add(QStringLiteral("order by %1, ИспПлатежи.ID").arg(dateColumn));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("F"), firmId);
    q.open();
    // In the order of the document kinds 1 to 4, as in TextOfKind; kind 2, for example, is
    // searched through ИспСФ_ID.
    static const QStringList orderColumns = {QStringLiteral("ИспСчет_ID"), QStringLiteral("ИспСФ_ID"),
                                             QStringLiteral("ИспАкт_ID"), QStringLiteral("ИспУПД_ID")};
    for (; !q.eof(); q.next()) {
        ListRow r;
        r.cells.resize(14);
        const int id = q.integer(QStringLiteral("ID"));
        r.cells[1] = day(q.dateTime(byOrigDate ? QStringLiteral("OrigDate") : QStringLiteral("ДатаДок")));
        r.cells[2] = number(q);
        r.cells[3] = q.str(QStringLiteral("Исполнитель"));
        r.cells[4] = MoneyText(q.money(QStringLiteral("СуммаДок")));
        r.cells[5] = q.str(QStringLiteral("ИспИННКПП"));
        r.cells[6] = TaxText(q.integer(QStringLiteral("Налог")));
        r.cells[11] = QString::number(id);
        // Goes back from the document to the first order that refers to it, and that order
        // supplies the related documents. If no order does, cells 7 to 10, 12 and 13 stay empty
        // and the row is still listed.
        Query o(db, QStringLiteral("select ID from Заказы where %1=:D order by ID").arg(orderColumns[kind - 1]));
        o.bind(QStringLiteral("D"), id).open();
        if (!o.eof())
            fillOrderDocuments(db, o.integer(QStringLiteral("ID")), r);
        r.exported = ini.valueExists(QStringLiteral("ПоступлениеПД"), r.cells[11]);
        rows << r;
    }
    return rows;
}

// Finds the contract by the document's client, firm and contract type, taking the lowest ID if
// several fit. A missing document or contract gives an empty Contract, not an error.
Exchange1C::Contract Exchange1C::DocContract(int documentId) const
{
    db::Database& db = m_ctx.db();
    Query d(db, QStringLiteral("select Клиент_ID, Фир_ID, ContractType from Платежи where ID=:ID"));
    d.bind(QStringLiteral("ID"), documentId).open();
    if (d.eof())
        return {};
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры "
                               "where Клиент_ID=:C and Тип=:T and Фирма_ID=:F order by ID"));
    c.bind(QStringLiteral("C"), d.integer(QStringLiteral("Клиент_ID")))
        .bind(QStringLiteral("T"), d.integer(QStringLiteral("ContractType")))
        .bind(QStringLiteral("F"), d.integer(QStringLiteral("Фир_ID")))
        .open();
    if (c.eof())
        return {};
    // Literal, when filled in, takes the place of the Договор number; FindContractType accepts
    // either form when it reads a contract back.
    const QString literal = c.str(QStringLiteral("Literal"));
    return {literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal, day(c.dateTime(QStringLiteral("ДатаДоговора")))};
}

// The performer's side of DocContract: performer and firm come from the order, and the type is
// fixed at 1. An order ID of 0 means no order and gives an empty Contract without a query.
Exchange1C::Contract Exchange1C::PurchaseContract(int orderId) const
{
    if (orderId == 0)
        return {};
    db::Database& db = m_ctx.db();
    Query o(db, QStringLiteral("select Исполнитель_ID, Фирма_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.eof())
        return {};
    Query c(db, QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры "
                               "where Исп_ID=:W and Тип=1 and Фирма_ID=:F order by ID"));
    c.bind(QStringLiteral("W"), o.integer(QStringLiteral("Исполнитель_ID")))
        .bind(QStringLiteral("F"), o.integer(QStringLiteral("Фирма_ID")))
        .open();
    if (c.eof())
        return {};
    const QString literal = c.str(QStringLiteral("Literal"));
    return {literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal, day(c.dateTime(QStringLiteral("ДатаДоговора")))};
}

// Turns a contract's number and date back into its type, for one firm and client. Without a match
// the type is 1, so a caller cannot tell a default from a real type 1.
int Exchange1C::FindContractType(int firmId, int clientId, const Contract& contract) const
{
    Query c(m_ctx.db(), QStringLiteral("select Тип, Договор, Literal, ДатаДоговора from Договоры "
                                       "where Фирма_ID=:F and Клиент_ID=:C order by ID"));
    c.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("C"), clientId).open();
    int type = 1;
    // Dates are compared as day text, so the time of day is ignored and an empty date matches a
    // contract without one. The loop does not stop at a match: if several fit, the one with the
    // highest ID gives the type.
    for (; !c.eof(); c.next())
        if (day(c.dateTime(QStringLiteral("ДатаДоговора"))) == contract.date
            && (c.str(QStringLiteral("Договор")) == contract.number || c.str(QStringLiteral("Literal")) == contract.number))
            type = c.integer(QStringLiteral("Тип"));
    return type;
}

// Turns a missing file, a file that will not open and an ExchangeFileError into one ExchangeError
// with a title and HTML text, so callers have a single type to catch for these cases.
ExchangeFile Exchange1C::ReadFile(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.exists())
        throw ExchangeError(QStringLiteral("Ошибка"), QStringLiteral("<b>Не найден</b> обменный <b>XML-файл</b>."));
    // The system's error text is plain and is escaped before it joins the markup; the text from
    // html() further down is added as markup already.
    if (!f.open(QIODevice::ReadOnly))
        throw ExchangeError(QStringLiteral("Ошибка"),
                            QStringLiteral("Обменный файл <b>не открывается</b>: %1").arg(f.errorString().toHtmlEscaped()));
    try {
        // Read and taken apart on a worker: the window goes on painting.
        const QByteArray bytes = f.readAll();
        ExchangeFile file;
        // The lambda works on the locals bytes and file by reference, so RunWaiting must not
        // return before it has finished. The bytes are already in memory by then; the worker's
        // part is ReadExchangeBytes.
        net::RunWaiting([&] { file = ReadExchangeBytes(bytes); });
        return file;
    } catch (const ExchangeFileError& e) {
        throw ExchangeError(QStringLiteral("Ошибка"),
                            QStringLiteral("<b>Обменный файл не загружен.</b><br>") + e.html());
    }
}

}  // namespace kv::exchange1c

// The exports of the accounting exchange: counterparties, client payment
// documents and purchases, each written whole before its marks.
#include "exchange1c/Exchange1C.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/OrderVersions.h"
#include "shell/ValueHelpers.h"

#include <QHash>
#include <QSaveFile>

#include <functional>

namespace kv::exchange1c {

using db::Query;

namespace {

const QString kError = QStringLiteral("Ошибка");

// Indexed by document kind minus one, so the order must follow the kinds KindOfText returns: kind
// 3 takes index 2, Акт_ID. The names are columns of Заказы that hold the ID of the bound document,
// and they go into the SQL below as text.
const QStringList kDocumentColumns = {QStringLiteral("Счет_ID"), QStringLiteral("СФ_ID"), QStringLiteral("Акт_ID"),
                                      QStringLiteral("УПД_ID")};
// Indexed by PurchaseMode minus one. The first entry is qualified because detailedLines joins
// several tables that each have an ID column; a bare ID would be ambiguous there.
const QStringList kPurchaseColumns = {QStringLiteral("Заказы.ID"), QStringLiteral("ИспСчет_ID"), QStringLiteral("ИспСФ_ID"),
                                      QStringLiteral("ИспАкт_ID"), QStringLiteral("ИспУПД_ID")};

// QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
// failure leaves an earlier file at the path as it was. The exception also keeps the caller from
// reaching its marks.
void save(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    // The order matters: commit is reached only after a complete write. A short write or the error
    // result -1 differs from the size and ends in the same message.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ExchangeError(QStringLiteral("Ошибка экспорта"),
                            QStringLiteral("<b>Нет доступа</b> для сохранения файла.<br>Укажите <b>другой путь</b> "
                                           "сохранения файла (папку, в которую разрешена запись)."));
}

// Called before the settings are saved, so a blank path changes nothing in the ini file. The text
// in what completes the message and has to be in the genitive.
void requireRows(const QString& path, const QString& what, const QList<ListRow>& rows, bool anyRows)
{
    Q_UNUSED(rows);
    if (path.trimmed().isEmpty())
        throw ExchangeError(kError, QStringLiteral("<b>Не указан файл</b> для сохранения %1.").arg(what));
    if (!anyRows)
        throw ExchangeError(kError, QStringLiteral("<b>Нет данных</b> для выгрузки."));
}

// The key of a mark is the record's ID taken from the given column, its value "1". All marks of an
// export go to the ini file in one call.
void mark(IniFile& ini, const QString& section, const QList<ListRow>& rows, int column)
{
    QList<QPair<QString, QString>> values;
    for (const ListRow& r : rows)
        values.append({r.cells.value(column), QStringLiteral("1")});
    if (!values.isEmpty())
        ini.writeStrings(section, values);
}

// What is the same in every line of one export; read once per export and passed down.
struct FirmLines {
    QString serviceTitle, unit, count;
};

// Reads the firm's title for the side asked for, with a standard title when the firm has none or
// is not found (firm ID 0).
FirmLines firmLines(db::Database& db, int firmId, bool workers)
{
    Query f(db, QStringLiteral("select ServiceTitle, WorkerServiceTitle, MeasureName from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), firmId).open();
    FirmLines l;
    l.serviceTitle = f.eof() ? QString() : f.str(workers ? QStringLiteral("WorkerServiceTitle") : QStringLiteral("ServiceTitle"));
    if (l.serviceTitle.isEmpty())
        l.serviceTitle = workers ? QStringLiteral("Аренда транспорта") : QStringLiteral("Транспортные услуги");
    l.unit = f.eof() ? QString() : f.str(QStringLiteral("MeasureName"));
    // A line stands for one whole service, hence the count "1". The dash as the firm's unit means
    // no measure, and then the count stays empty too.
    l.count = l.unit == u"—" ? QString() : QStringLiteral("1");
    return l;
}

// The detailed lines of the orders of a condition: every order of it, its
// vehicle, driver and vehicle type when it has them.
QList<ExchangeLine> detailedLines(AppContext& ctx, const QString& condition, int id, int templateKind, int firmId,
                                  const FirmLines& fl, const QString& tax, const QString& orderBy, bool workers)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.Загрузка, Заказы.Разгрузка,"));
    // Both sides get the alias Сумма, so the loop below reads one column name whichever side is
    // exported.
    q.add(workers ? QStringLiteral("Оплата.СуммаИсполнителю as Сумма,") : QStringLiteral("Оплата.СуммаКлиенту as Сумма,"));
    q.add(QStringLiteral("Заказы.Груз, Заказы.Экспедирование, Заказы.ОбщееВремя, Оплата.Пробег as КМ, Оплата.Тоннаж, Оплата.Кубометры,"));
    q.add(QStringLiteral("Авто.Марка, Авто.Номер, Водители.Водитель, ТС.Наименование"));
    // An order without its Оплата row gives no line, since there is no sum to write. Vehicle type,
    // vehicle and driver are left joins: an order lacking them still gives its line, with those
    // texts empty.
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    // The condition is a column name put in as text, which is why callers take it from the fixed
    // lists above; only the ID is bound.
    q.add(QStringLiteral("where %1=:ID").arg(condition));
    // Purchases, and a personal sort option outside 1 to 4, come with an empty order; sorting by
    // ID keeps the lines in the same sequence from one export to the next.
    q.add(orderBy.isEmpty() ? QStringLiteral("order by Заказы.ID") : orderBy);
    q.bind(QStringLiteral("ID"), id).open();
    // The payment document form is created only for its ExchangeServiceString, which composes the
    // description of each line; one instance serves all orders of the call.
    TPDForm pd(ctx);
    QList<ExchangeLine> lines;
    for (; !q.eof(); q.next()) {
        ServiceStringData o;
        o.OrderBeginDate = q.dateTime(QStringLiteral("НачалоЗаказа"));
        o.OrderEndDate = q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
        o.Load = q.str(QStringLiteral("Загрузка"));
        o.Unload = q.str(QStringLiteral("Разгрузка"));
        o.AutoType = q.str(QStringLiteral("Наименование"));
        o.AutoName = q.str(QStringLiteral("Марка"));
        o.AutoNumber = q.str(QStringLiteral("Номер"));
        o.Driver = q.str(QStringLiteral("Водитель"));
        o.OrderID = q.integer(QStringLiteral("ID"));
        o.Gruz = q.str(QStringLiteral("Груз"));
        o.Freight = q.boolean(QStringLiteral("Экспедирование"));
        o.TotalTime = q.integer(QStringLiteral("ОбщееВремя"));
        o.Mileage = q.number(QStringLiteral("КМ"));
        o.Tonnage = q.number(QStringLiteral("Тоннаж"));
        o.Volume = q.number(QStringLiteral("Кубометры"));
        ExchangeLine l;
        l.service = fl.serviceTitle;
        l.description = pd.ExchangeServiceString(templateKind, o, firmId);
        l.unit = fl.unit;
        l.count = fl.count;
        // With a count of one the price equals the sum: an order of 300,00 gets 300,00 in both.
        l.price = l.sum = MoneyText(q.money(QStringLiteral("Сумма")));
        l.tax = tax;
        lines << l;
    }
    return lines;
}

// The single line used when no detail is wanted or none was found. The sum is the document's total
// as text, unchanged, so line and total cannot differ.
ExchangeLine summaryLine(const FirmLines& fl, const QString& sum, const QString& tax)
{
    ExchangeLine l;
    l.service = l.description = fl.serviceTitle;
    l.unit = fl.unit;
    l.count = fl.count;
    l.price = l.sum = sum;
    l.tax = tax;
    return l;
}

// The listed rows as they are stored now, read in one statement by the IDs
// of their key column, in the list's order: a row whose record is gone
// meanwhile is left out.
QList<ListRow> asStoredNow(const QList<ListRow>& listed, int keyColumn,
                           const std::function<QList<ListRow>(const QList<int>&)>& read)
{
    QList<int> ids;
    for (const ListRow& r : listed)
        ids << r.cells.value(keyColumn).toInt();
    // Keyed by the ID as text, which works because the rows read anew have the same column layout
    // as the listed ones.
    QHash<QString, ListRow> now;
    for (const ListRow& r : read(ids))
        now.insert(r.cells.value(keyColumn), r);
    QList<ListRow> rows;
    // Walking the listed rows keeps their order whatever order the query returned. Listed 5, 9, 7
    // with 9 deleted and the query giving 7, 5 results in 5, 7.
    for (const ListRow& r : listed)
        if (const auto it = now.constFind(r.cells.value(keyColumn)); it != now.cend())
            rows << *it;
    return rows;
}

}  // namespace

// Each export calls this first, before any setting, file or mark is touched.
void Exchange1C::requireRight() const
{
    if (!m_ctx.rights().ACCESS_1C)
        throw ExchangeError(kError, QStringLiteral("<b>Нет прав</b> на обмен данными с 1С."));
}

// The ID as the second key settles ties, for example orders starting at the same moment. The empty
// default makes detailedLines fall back to the ID alone.
QString Exchange1C::OrderLinesPriority() const
{
    switch (m_ctx.options().personal.OrderPriority) {
    case 1: return QStringLiteral("order by Заказы.ID");
    case 2: return QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID");
    case 3: return QStringLiteral("order by Заказы.ОкончаниеЗаказа, Заказы.ID");
    case 4: return QStringLiteral("order by Заказы.Создано, Заказы.ID");
    default: return {};
    }
}

// The name comes from the creator of the order with the lowest ID. The inner join skips orders
// whose creator has no user row: if order 12 has none, the creator of order 15 is taken. Empty
// when no order qualifies.
QString Exchange1C::responsible(const QString& condition, int id) const
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Пользователи.ФИО from Заказы inner join Пользователи on Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("where %1=:ID order by Заказы.ID").arg(condition));
    q.bind(QStringLiteral("ID"), id).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ФИО"));
}

// Touches only orders that are still open, so exporting a document again neither logs nor
// announces its closed orders a second time. Callers run it inside their transaction.
void Exchange1C::closeOrders(const QString& condition, int id) const
{
    db::Database& db = m_ctx.db();
    Query q(db, QStringLiteral("select Заказы.ID, Заказы.CloseOrder from Заказы where %1=:ID").arg(condition));
    q.bind(QStringLiteral("ID"), id).open();
    QList<int> closed;
    QStringList audit;
    for (; !q.eof(); q.next())
        if (!q.boolean(QStringLiteral("CloseOrder"))) {
            closed << q.integer(QStringLiteral("ID"));
            audit << QStringLiteral("Заказ № %1 - Запрещено редактирование").arg(closed.last());
        }
    // Without this an empty list would produce "in ()", which is not valid SQL on common
    // databases.
    if (closed.isEmpty())
        return;
    Query u(db);
    u.add(QStringLiteral("update Заказы set CloseOrder=:C where ID in (%1)").arg(u.bindList(QStringLiteral("O"), closed)));
    u.bind(QStringLiteral("C"), true).exec();
    OrdersChanged(m_ctx, closed);
    SaveToLog(db, m_ctx.session(), audit);
}

int Exchange1C::ExportCounterparties(bool workers, const QList<ListRow>& listed, const QString& path) const
{
    requireRight();
    const QString key = workers ? QStringLiteral("ВыгрузкаИсп") : QStringLiteral("ВыгрузкаКлт");
    if (path.trimmed().isEmpty())
        throw ExchangeError(kError, QStringLiteral("<b>Не указан файл</b> для сохранения %1.")
                                        .arg(workers ? QStringLiteral("исполнителей") : QStringLiteral("клиентов")));
    // Saved ahead of the writing, so the chosen path is kept even when the file cannot be written.
    SaveSetting(key, path);
    // The counterparties as they are now, in the list's order: one deleted
    // meanwhile is left out.
    const QList<ListRow> rows = asStoredNow(listed, 17, [&](const QList<int>& ids) {
        // Clients and Workers list active records only, so a counterparty deactivated since the
        // list was loaded drops out like a deleted one.
        const SqlCondition cond = SqlCondition::in(workers ? QStringLiteral("Исполнители.ID") : QStringLiteral("Клиенты.ID"),
                                                   QStringLiteral("ID"), QList<qlonglong>(ids.cbegin(), ids.cend()));
        return workers ? Workers(cond) : Clients(cond);
    });
    QList<Counterparty> list;
    for (const ListRow& r : rows) {
        Counterparty c;
        // Cell 0 is unused in the list layout, so field i sits in cell i + 1; cell 17, after the
        // last field, is the ID.
        for (int i = 0; i < CounterpartyFieldCount; ++i)
            c[i] = r.cells.value(i + 1);
        list << c;
    }
    save(path, WriteCounterparties(list));
    IniFile ini(IniPath());
    // Marks go to the rows actually written, not to the listed ones: a counterparty left out stays
    // unmarked.
    mark(ini, workers ? QStringLiteral("Исполнители") : QStringLiteral("Клиенты"), rows, 17);
    SaveToLog(m_ctx.db(), m_ctx.session(),
              (workers ? QStringLiteral("1С-обмен: Выгрузка исполнителей (") : QStringLiteral("1С-обмен: Выгрузка клиентов ("))
                  + QString::number(list.size()) + u')');
    return int(list.size());
}

int Exchange1C::ExportDocuments(const QString& firm, const QString& prefix, bool detailed, const QList<ListRow>& listed,
                                const QString& path) const
{
    requireRight();
    db::Database& db = m_ctx.db();
    const int firmId = FirmId(firm);
    const FirmLines fl = firmLines(db, firmId, false);
    requireRows(path, QStringLiteral("документов"), listed, true);
    SaveSetting(QStringLiteral("ВыгрузкаДок"), path);
    SaveSetting(QStringLiteral("Описание"), detailed ? QStringLiteral("1") : QStringLiteral("0"));
    SavePrefix(firm, prefix);
    // The documents as they are now, not as the list was loaded: another
    // workstation may have renumbered, recounted or deleted one meanwhile.
    const QList<ListRow> rows = asStoredNow(listed, 6, [&](const QList<int>& ids) {
        // No period is given, so a document whose date was moved out of the list's period
        // meanwhile is still found by its ID.
        return documentRows(firmId, std::nullopt, &ids);
    });
    const bool doubled = m_ctx.options().system.UPDDoubleDocument;
    const QString orderBy = OrderLinesPriority();

    QList<ExchangeDocument> docs;
    int count = 0;
    for (const ListRow& r : rows) {
        const int id = r.cells.value(6).toInt();
        // Zero is a text that names no document kind. It has to be skipped before the lookup
        // below, where it would give index -1.
        const int kind = KindOfText(r.cells.value(3));
        if (kind == 0)
            continue;
        const QString condition = kDocumentColumns[kind - 1];
        ExchangeDocument d;
        d.kind = kind;
        // The prefix is part of the number in the file only: "А-" and 12 give "А-12", while the
        // stored number stays 12.
        d.number = prefix + r.cells.value(2);
        d.date = r.cells.value(1);
        const auto [inn, kpp] = SplitKey(r.cells.value(8));
        d.payerInn = inn;
        d.payerKpp = kpp;
        const Contract c = DocContract(id);
        d.contractNumber = c.number;
        d.contractDate = c.date;
        d.payer = r.cells.value(4);
        d.total = r.cells.value(5);
        d.responsible = responsible(condition, id);
        // Acts and transfer documents also name the invoice their orders are bound to. Where no
        // order has an invoice, the query is empty and byInvoice stays empty.
        if (kind == 3 || kind == 4) {
            Query i(db);
            i.add(QStringLiteral("select НомерДок, Постфикс from Платежи where ID in"));
            i.add(QStringLiteral("(select Счет_ID from Заказы where %1=:ID)").arg(condition));
            i.bind(QStringLiteral("ID"), id).open();
            if (!i.eof()) {
                const int n = i.integer(QStringLiteral("НомерДок"));
                d.byInvoice = DocumentNumberText(n, i.str(QStringLiteral("Постфикс")));
            }
        }
        const QString tax = r.cells.value(7);
        // The result can be empty even here, when no order is bound to the document or none has a
        // payment row; the summary line then takes over.
        if (detailed)
            d.lines = detailedLines(m_ctx, condition, id, kind, firmId, fl, tax, orderBy, false);
        if (d.lines.isEmpty())  // one line of the document's total: the lines always add up to it
            d.lines << summaryLine(fl, d.total, tax);
        // Counts the elements of the file, not the documents, since one document may yield
        // several. The same doubled flag goes to WriteDocuments, so both follow the same option.
        count += int(DocumentElements(kind, doubled, tax).size());
        docs << d;
    }
    save(path, WriteDocuments(docs, doubled));

    IniFile ini(IniPath());
    mark(ini, QStringLiteral("ПД"), rows, 6);
    // Closing comes after the file and marks because a rollback could not take the file back. One
    // transaction covers the orders of all documents.
    if (m_ctx.options().system.UnloadBlockOrder) {
        db::Transaction t(db);
        for (const ListRow& r : rows)
            if (const int kind = KindOfText(r.cells.value(3)); kind != 0)
                closeOrders(kDocumentColumns[kind - 1], r.cells.value(6).toInt());
        t.commit();
    }
    SaveToLog(db, m_ctx.session(), QStringLiteral("1С-обмен: Выгрузка документов (%1)").arg(count));
    return count;
}

int Exchange1C::ExportPurchases(const QString& firm, const QString& prefix, bool detailed, PurchaseMode mode,
                                const QList<ListRow>& listed, const QString& path, bool byOrigDate) const
{
    requireRight();
    db::Database& db = m_ctx.db();
    const int firmId = FirmId(firm);
    const FirmLines fl = firmLines(db, firmId, true);
    // Selects the description template passed to ExchangeServiceString. Purchases use 11 to 13,
    // apart from the document kinds 1 to 4 that ExportDocuments passes; acts and transfer
    // documents share 13.
    const int templateKind = mode == AllOrders || mode == Invoices ? 11 : mode == VatInvoices ? 12 : 13;
    // For AllOrders this is Заказы.ID, so the ID in cell 11 is the order itself; in the other
    // modes it is the performer's document, which may cover several orders.
    const QString condition = kPurchaseColumns[int(mode) - 1];
    requireRows(path, QStringLiteral("перевозок"), listed, true);
    SaveSetting(QStringLiteral("ВыгрузкаПзк"), path);
    SaveSetting(QStringLiteral("Описание"), detailed ? QStringLiteral("1") : QStringLiteral("0"));
    SavePrefix(firm, prefix);
    // As for documents: the purchases as they are now.
    const QList<ListRow> rows = asStoredNow(listed, 11, [&](const QList<int>& ids) {
        // The original date applies to performer documents only, so the flag is forced off when
        // plain orders are exported.
        return purchaseRows(firmId, std::nullopt, mode, mode != AllOrders && byOrigDate, &ids);
    });

    QList<ExchangePurchase> list;
    for (const ListRow& r : rows) {
        const int id = r.cells.value(11).toInt();
        ExchangePurchase p;
        p.number = prefix + r.cells.value(2);
        p.date = r.cells.value(1);
        const auto [inn, kpp] = SplitKey(r.cells.value(5));
        p.supplierInn = inn;
        p.supplierKpp = kpp;
        p.supplier = r.cells.value(3);
        p.total = r.cells.value(4);
        p.responsible = responsible(condition, id);
        // The number decides for each of the three documents: a date without a number is not
        // written.
        if (!r.cells.value(7).isEmpty()) {
            p.vatInvoiceNumber = r.cells.value(7);
            p.vatInvoiceDate = r.cells.value(8);
        }
        if (!r.cells.value(9).isEmpty()) {
            p.actNumber = r.cells.value(9);
            p.actDate = r.cells.value(10);
        }
        if (!r.cells.value(12).isEmpty()) {
            p.invoiceNumber = r.cells.value(12);
            p.invoiceDate = r.cells.value(13);
        }
        // The contract is looked up through an order. In AllOrders mode the row's ID is one
        // already; otherwise the lowest order ID bound to the document stands for it, or 0 when
        // none is bound.
        int order = id;
        if (mode != AllOrders) {
            Query o(db, QStringLiteral("select Заказы.ID from Заказы where %1=:ID order by Заказы.ID").arg(condition));
            o.bind(QStringLiteral("ID"), id).open();
            order = o.eof() ? 0 : o.integer(QStringLiteral("ID"));
        }
        const Contract c = PurchaseContract(order);
        p.contractNumber = c.number;
        p.contractDate = c.date;
        const QString tax = r.cells.value(6);
        // The empty order sorts the lines by order ID; the user's journal sort is applied to
        // client documents only.
        if (detailed)
            p.lines = detailedLines(m_ctx, condition, id, templateKind, firmId, fl, tax, {}, true);
        if (p.lines.isEmpty())
            p.lines << summaryLine(fl, p.total, tax);
        list << p;
    }
    save(path, WritePurchases(list));

    IniFile ini(IniPath());
    // Two sections, because cell 11 holds order IDs in one mode and document IDs in the others:
    // order 25 and document 25 would otherwise share a mark.
    mark(ini, mode == AllOrders ? QStringLiteral("ПоступлениеЗаказ") : QStringLiteral("ПоступлениеПД"), rows, 11);
    // Every row has the same condition here, since the mode is one for the whole export, so no
    // kind has to be worked out per row as for client documents.
    if (m_ctx.options().system.UnloadBlockOrder) {
        db::Transaction t(db);
        for (const ListRow& r : rows)
            closeOrders(condition, r.cells.value(11).toInt());
        t.commit();
    }
    SaveToLog(db, m_ctx.session(), QStringLiteral("1С-обмен: Выгрузка перевозок (%1)").arg(list.size()));
    return int(list.size());
}

}  // namespace kv::exchange1c

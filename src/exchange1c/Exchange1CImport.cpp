// The imports of the accounting exchange: counterparties added or updated,
// client payment documents entered and bound to the client's orders (made
// for them when asked). One transaction per file.
#include "exchange1c/Exchange1C.h"

#include "clients/Clients.h"
#include "documents/PDUnit.h"
#include "finance/PaymentBooking.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/OrderVersions.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kv::exchange1c {

using db::LeftText;
using db::Query;
using db::TextColumnLength;

namespace {

// A value cut to what the import keeps and the column holds.
QString fit(const QString& table, const QString& column, const QString& value, int kept)
{
    const int room = TextColumnLength(table, column);
    const int n = room > 0 ? std::min(room, kept) : kept;
    // Empty, never null: an empty name finds its row like any other.
    const QString cut = LeftText(value.trimmed(), n);
    return cut.isNull() ? QString::fromLatin1("") : cut;
}

struct Columns {
    QString table, name, fullName, key, phone, mail, ogrn, okpo, address, fact, post, account, bank, cor, bik;
};

const Columns& columnsOf(bool workers)
{
    static const Columns clients = {QStringLiteral("Клиенты"), QStringLiteral("Организация"), QStringLiteral("ПолноеНаим"),
                                    QStringLiteral("ИННКПП"), QStringLiteral("КлтТел"), QStringLiteral("EMAIL"),
                                    QStringLiteral("ОГРН"), QStringLiteral("ОКПО"), QStringLiteral("Адрес"),
                                    QStringLiteral("ФактАдрес"), QStringLiteral("ПочтАдрес"), QStringLiteral("РС"),
                                    QStringLiteral("Банк"), QStringLiteral("КС"), QStringLiteral("БИК")};
    static const Columns performers = {QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"),
                                       QStringLiteral("ИспПолнНаим"), QStringLiteral("ИспИННКПП"), QStringLiteral("ИспТел"),
                                       QStringLiteral("ИспEMAIL"), QStringLiteral("ИспОГРН"), QStringLiteral("ИспОКПО"),
                                       QStringLiteral("ИспАдрес"), QStringLiteral("ИспФактАдрес"),
                                       QStringLiteral("ИспПочтАдрес"), QStringLiteral("ИспРС"), QStringLiteral("ИспБанк"),
                                       QStringLiteral("ИспКС"), QStringLiteral("ИспБИК")};
    return workers ? performers : clients;
}

// The last day the money counted in an invoice's paid sum came: the paid
// days of its paid orders and the days of the part payments of the others;
// none when it has no such day.
std::optional<QDate> lastPaidDay(db::Database& db, int invoice)
{
    const db::Dialect& d = db.dialect();
    Query paid(db);
    paid.add(QStringLiteral("select max(Оплата.ОплКлтДата) as День from Заказы, Оплата"));
    paid.add(QStringLiteral("where Заказы.Счет_ID=:Счет and Оплата.Заказ_ID=Заказы.ID and Оплата.ОплатаКлиента=:Да"));
    paid.bind(QStringLiteral("Счет"), invoice).bind(QStringLiteral("Да"), d.GetBool(true)).open();
    Query parts(db);
    parts.add(QStringLiteral("select max(ЧастОпл.ЧастОплДата) as День from ЧастОпл, Заказы, Оплата"));
    parts.add(QStringLiteral("where ЧастОпл.Заказ_ID=Заказы.ID and Оплата.Заказ_ID=Заказы.ID and Заказы.Счет_ID=:Счет"));
    parts.add(QStringLiteral("and (Оплата.ОплатаКлиента=:Нет or Оплата.ОплатаКлиента is null)"));
    parts.bind(QStringLiteral("Счет"), invoice).bind(QStringLiteral("Нет"), d.GetBool(false)).open();
    const QDate a = paid.dateTime(QStringLiteral("День")).date();
    const QDate b = parts.dateTime(QStringLiteral("День")).date();
    const QDate last = !a.isValid() ? b : !b.isValid() ? a : std::max(a, b);
    return last.isValid() ? std::optional<QDate>(last) : std::nullopt;
}

// The first active counterparty with the key, else with the name (an
// empty key or name matches nothing), within the scope condition when one
// is given; 0 when none.
int findCounterparty(db::Database& db, const Columns& c, const QString& key, const QString& name,
                     const QString& scope = {})
{
    if (!key.isEmpty()) {
        Query q(db, QStringLiteral("select ID from %1 where %2=:K and Активно=:A %3 order by ID").arg(c.table, c.key, scope));
        q.bind(QStringLiteral("K"), key).bind(QStringLiteral("A"), true).open();
        if (!q.eof())
            return q.integer(QStringLiteral("ID"));
    }
    if (!name.isEmpty()) {
        Query q(db, QStringLiteral("select ID from %1 where %2=:N and Активно=:A %3 order by ID").arg(c.table, c.name, scope));
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), true).open();
        if (!q.eof())
            return q.integer(QStringLiteral("ID"));
    }
    return 0;
}

QString keyOf(const Counterparty& row)
{
    const QString inn = row[C_INN].trimmed(), kpp = row[C_KPP].trimmed();
    return kpp.isEmpty() ? inn : inn + u'/' + kpp;
}

struct Candidate {
    int id = 0;
    Money sum;
    QDate begin, end;
};

bool sameMonth(const QDate& a, const QDate& b)
{
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

const QStringList kFreeColumns = {QStringLiteral("Счет_ID"), QStringLiteral("СФ_ID"), QStringLiteral("Акт_ID"),
                                  QStringLiteral("УПД_ID")};

QString documentName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Счет-фактура");
    case 3: return QStringLiteral("Акт");
    default: return QStringLiteral("УПД");
    }
}

}  // namespace

CounterpartyImport Exchange1C::ImportCounterparties(bool workers, const QList<Counterparty>& rows, bool update) const
{
    requireRight();
    db::Database& db = m_ctx.db();
    const Columns& c = columnsOf(workers);
    CounterpartyImport result;
    QList<Change> changes;
    db::Transaction t(db);
    for (const Counterparty& row : rows) {
        const QString name = fit(c.table, c.name, row[C_Name], 50);
        const QString key = fit(c.table, c.key, keyOf(row), 50);
        const int found = findCounterparty(db, c, key, name);
        if (found != 0 && !update)
            continue;
        // A client the user may not see is neither rewritten nor made twice.
        if (found != 0 && !workers && !ClientStore(m_ctx).InScope(found))
            continue;
        QList<QPair<QString, QString>> values = {
            {c.name, name},
            {c.fullName, fit(c.table, c.fullName, row[C_Fullname], 255)},
            {c.phone, fit(c.table, c.phone, row[C_Phone], 50)},
            {c.mail, fit(c.table, c.mail, row[C_Mail], 255)},
            {c.key, key},
            {c.ogrn, fit(c.table, c.ogrn, row[C_OGRN], 255)},
            {c.okpo, fit(c.table, c.okpo, row[C_OKPO], 255)},
            {c.address, fit(c.table, c.address, row[C_Address], 255)},
            {c.fact, fit(c.table, c.fact, row[C_FactAddress], 255)},
            {c.post, fit(c.table, c.post, row[C_PostAddress], 255)},
            {c.account, fit(c.table, c.account, row[C_BankAccount], 225)},
            {c.bank, fit(c.table, c.bank, row[C_BankName], 225)},
            {c.cor, fit(c.table, c.cor, row[C_CorAccount], 225)},
            {c.bik, fit(c.table, c.bik, row[C_BIK], 225)},
        };
        Query q(db);
        if (found == 0) {
            QStringList cols, marks;
            for (qsizetype i = 0; i < values.size(); ++i) {
                cols << values[i].first;
                marks << QStringLiteral(":P%1").arg(i);
                q.bind(QStringLiteral("P%1").arg(i), values[i].second);
            }
            if (!workers) {
                const QString group = fit(QStringLiteral("Группы"), QStringLiteral("Наименование"), row[C_Group], 255);
                Query g(db, QStringLiteral("select ID from Группы where Наименование=:N order by ID"));
                g.bind(QStringLiteral("N"), group).open();
                int groupId = 0;
                if (!g.eof()) {
                    groupId = g.integer(QStringLiteral("ID"));
                } else {
                    Query ins(db, QStringLiteral("insert into Группы (Наименование) values (:N)"));
                    ins.bind(QStringLiteral("N"), group).exec();
                    groupId = int(ins.lastInsertId());
                    changes << Change{QStringLiteral("Группы"), groupId, Change::Kind::Created};
                }
                cols << QStringLiteral("Группа_ID");
                marks << QStringLiteral(":G");
                q.bind(QStringLiteral("G"), groupId);
            }
            q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(c.table, cols.join(u','), marks.join(u',')));
            q.exec();
            changes << Change{c.table, int(q.lastInsertId()), Change::Kind::Created};
            SaveToLog(db, m_ctx.session(),
                      (workers ? QStringLiteral("1С-обмен: Импорт исполнителя ") : QStringLiteral("1С-обмен: Импорт клиента "))
                          + name);
            ++result.added;
        } else {
            QStringList sets;
            for (qsizetype i = 0; i < values.size(); ++i) {
                sets << QStringLiteral("%1=:P%2").arg(values[i].first).arg(i);
                q.bind(QStringLiteral("P%1").arg(i), values[i].second);
            }
            q.sql(QStringLiteral("update %1 set %2 where ID=:ID").arg(c.table, sets.join(u',')));
            q.bind(QStringLiteral("ID"), found).exec();
            changes << Change{c.table, found, Change::Kind::Changed};
            SaveToLog(db, m_ctx.session(),
                      (workers ? QStringLiteral("1С-обмен: Обновление исполнителя ")
                               : QStringLiteral("1С-обмен: Обновление клиента "))
                          + name);
            ++result.updated;
        }
    }
    for (const Change& ch : changes)
        m_ctx.notices().post(ch);
    t.commit();
    return result;
}

int Exchange1C::createOrder(int firmId, int clientId, Money amount, const QDate& day) const
{
    db::Database& db = m_ctx.db();
    Query c(db, QStringLiteral("select ID from Заказчики where Клиент_ID=:C and Активно=:A order by ID"));
    c.bind(QStringLiteral("C"), clientId).bind(QStringLiteral("A"), true).open();
    int contact = 0;
    if (!c.eof()) {
        contact = c.integer(QStringLiteral("ID"));
    } else {
        Query i(db, QStringLiteral("insert into Заказчики (Клиент_ID, ФИО) values (:C, :F)"));
        i.bind(QStringLiteral("C"), clientId).bind(QStringLiteral("F"), QStringLiteral("Контактное лицо")).exec();
        contact = int(i.lastInsertId());
    }
    Query v(db, QStringLiteral("select ID from ТС where Активно=:A order by ID"));
    v.bind(QStringLiteral("A"), true).open();
    Query s(db, QStringLiteral("select ID from Источники where Умолчание=:D and Active=:A order by ID"));
    s.bind(QStringLiteral("D"), true).bind(QStringLiteral("A"), true).open();
    if (v.eof() || s.eof())
        return 0;
    const QDateTime when(day, QTime(0, 0));
    Query o(db);
    o.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа,"));
    o.add(QStringLiteral("Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, Прицеп_ID, Водитель_ID,"));
    o.add(QStringLiteral("ОбщееВремя, ДопПодача, Источник_ID, Создано, Creator_ID, Фирма_ID, ФирмаИсп_ID,"));
    o.add(QStringLiteral("Счет_ID, СФ_ID, Акт_ID, УПД_ID)"));
    o.add(QStringLiteral("values (:C, :K, :T, :B, :E, 1, 1, 1, 1, 1, 0, 0, :S, :Now, :U, :F, :F2, 0, 0, 0, 0)"));
    o.bind(QStringLiteral("C"), clientId)
        .bind(QStringLiteral("K"), contact)
        .bind(QStringLiteral("T"), v.integer(QStringLiteral("ID")))
        .bind(QStringLiteral("B"), when)
        .bind(QStringLiteral("E"), when)
        .bind(QStringLiteral("S"), s.integer(QStringLiteral("ID")))
        .bind(QStringLiteral("Now"), m_ctx.clock().now())
        .bind(QStringLiteral("U"), m_ctx.session().UserID)
        .bind(QStringLiteral("F"), firmId)
        .bind(QStringLiteral("F2"), firmId)
        .exec();
    const int id = int(o.lastInsertId());
    // Not paid yet: the paid marks have no default, and an empty one would
    // hide the order from whatever asks for the unpaid ones.
    Query p(db, QStringLiteral("insert into Оплата (Заказ_ID, Сумма, СуммаКлиенту, СуммаПрибыли, Нал, WrkNal,"
                               " ОплатаКлиента, ОплатаИсполнителю, ОплатаДиспетчеру)"
                               " values (:O, :S1, :S2, :S3, 1, 1, :Нет, :Нет, :Нет)"));
    p.bind(QStringLiteral("O"), id)
        .bind(QStringLiteral("S1"), amount)
        .bind(QStringLiteral("S2"), amount)
        .bind(QStringLiteral("S3"), amount)
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .exec();
    SaveToLog(db, m_ctx.session(), QStringLiteral("Импорт заказа № %1").arg(id));
    m_ctx.notices().post({QStringLiteral("Заказы"), id, Change::Kind::Created});
    return id;
}

DocumentImport Exchange1C::ImportDocuments(const QString& firm, const QList<ReadDocument>& docs, bool createOrders) const
{
    requireRight();
    db::Database& db = m_ctx.db();
    const int firmId = FirmId(firm);
    DocumentImport result;
    QList<int> invoices;
    // What another workstation stores while this run waits for a client
    // (below) is seen once the wait is over.
    db::Transaction t(db, db::Isolation::ReadCommitted);
    // The firms' numbering first, as a document issued on another workstation
    // holds it before its orders: one given the number of a document of the
    // file meanwhile is waited for and then found, and the file's document
    // is refused as a number taken.
    LockNumbering(db);
    // The clients: by their key, then by their name, among the user's
    // clients. Each is locked to the end of the run (by ID, so that two
    // runs never wait for each other crosswise) before its documents are
    // looked for: a file imported on another workstation at the same moment
    // waits here, then finds the documents this run entered as existing and
    // leaves their orders bound to them.
    QList<int> clients;
    for (const ReadDocument& d : docs)
        clients << findCounterparty(db, columnsOf(false), d.payerKey, d.payer.trimmed(), m_ctx.session().UserCond);
    {
        QList<int> ids(clients.cbegin(), clients.cend());
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        ids.removeAll(0);
        // Their free orders first, by ID, as a payment spread and an order's
        // save take an order before its client: a spread of one of these
        // clients at the same moment is waited for (or waits) instead of
        // the two waiting for each other crosswise.
        QStringList freeOf;
        for (const ReadDocument& d : docs)
            if (d.kind >= 1 && d.kind <= kFreeColumns.size()) {
                const QString cond = QStringLiteral("Заказы.%1=0").arg(kFreeColumns[d.kind - 1]);
                if (!freeOf.contains(cond))
                    freeOf << cond;
            }
        if (!ids.isEmpty() && !freeOf.isEmpty()) {
            Query lock(db);
            lock.add(QStringLiteral("select Заказы.ID from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
            lock.add(QStringLiteral("where (%1) and Оплата.СуммаКлиенту<>0").arg(freeOf.join(QStringLiteral(" or "))));
            lock.add(QStringLiteral("and Заказы.Клиент_ID in (%1) and Заказы.Фирма_ID=:F order by Заказы.ID")
                         .arg(lock.bindList(QStringLiteral("C"), ids))
                     + db.dialect().forUpdate());
            lock.bind(QStringLiteral("F"), firmId).open();
        }
        if (!ids.isEmpty()) {
            Query lock(db);
            lock.add(QStringLiteral("select ID from Клиенты where ID in (%1) order by ID")
                         .arg(lock.bindList(QStringLiteral("C"), ids))
                     + db.dialect().forUpdate());
            lock.open();
        }
    }
    for (qsizetype i = 0; i < docs.size(); ++i) {
        const ReadDocument& d = docs[i];
        const int kind = d.kind;
        const QString free = kFreeColumns[kind - 1];
        const QDate date = QDate::fromString(d.date, QStringLiteral("dd.MM.yyyy"));
        Money total;
        ParseMoney(d.total, &total);

        const int client = clients[i];
        if (client == 0)
            continue;

        // A document of the kind, number and year the firm has already.
        bool numeric = false;
        const int number = d.number.toInt(&numeric);
        {
            Query dup(db);
            dup.add(QStringLiteral("select ID from Платежи where ПлатДок=:K and Фир_ID=:F and ДатаДок>=:B and ДатаДок<:E"));
            if (numeric)
                dup.add(QStringLiteral("and НомерДок=:N")).bind(QStringLiteral("N"), number);
            else
                dup.add(QStringLiteral("and НомерДок=0 and Постфикс=:P")).bind(QStringLiteral("P"), LeftText(d.number, 20));
            dup.bind(QStringLiteral("K"), kind)
                .bind(QStringLiteral("F"), firmId)
                .bind(QStringLiteral("B"), QDateTime(QDate(date.year(), 1, 1), QTime(0, 0)))
                .bind(QStringLiteral("E"), QDateTime(QDate(date.year() + 1, 1, 1), QTime(0, 0)))
                .open();
            if (!dup.eof()) {
                result.duplicates << QStringLiteral("<b>%1 № %2</b> уже существует.").arg(documentName(kind), d.number.toHtmlEscaped());
                continue;
            }
        }

        // The client's free orders of the firm with a sum, by start, locked
        // as they are read: an order being bound to a document on another
        // workstation at this moment is waited for, then left to it.
        QList<Candidate> candidates;
        {
            Query c(db);
            c.add(QStringLiteral("select Заказы.ID, Оплата.СуммаКлиенту, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа"));
            c.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
            c.add(QStringLiteral("where Заказы.%1=0 and Оплата.СуммаКлиенту<>0").arg(free));
            c.add(QStringLiteral("and Заказы.Клиент_ID=:C and Заказы.Фирма_ID=:F order by Заказы.НачалоЗаказа, Заказы.ID")
                  + db.dialect().forUpdate());
            c.bind(QStringLiteral("C"), client).bind(QStringLiteral("F"), firmId).open();
            for (; !c.eof(); c.next())
                candidates << Candidate{c.integer(QStringLiteral("ID")), c.money(QStringLiteral("СуммаКлиенту")),
                                        c.dateTime(QStringLiteral("НачалоЗаказа")).date(),
                                        c.dateTime(QStringLiteral("ОкончаниеЗаказа")).date()};
        }
        QList<std::optional<Money>> lines;  // nullopt once matched
        for (const QString& s : d.sums) {
            Money m;
            lines << (ParseMoney(s, &m) ? std::optional<Money>(m) : std::optional<Money>(Money()));
        }
        const auto fits = [&date](const Candidate& c) { return sameMonth(c.begin, date) || sameMonth(c.end, date); };
        QList<int> use;
        // Pass 1: each line by an order of its sum in the document's month.
        for (const Candidate& c : candidates)
            for (auto& l : lines)
                if (l && *l == c.sum && fits(c) && !use.contains(c.id)) {
                    use << c.id;
                    l.reset();
                }
        const auto unmatched = [&lines] {
            return std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.has_value(); });
        };
        // Passes 2 and 3: the whole total by one order, of the month, then of any time.
        if (use.isEmpty()) {
            for (int pass = 2; pass <= 3 && use.isEmpty(); ++pass)
                for (const Candidate& c : candidates)
                    if (c.sum == total && (pass == 3 || fits(c)))
                        use = {c.id};
            if (!use.isEmpty())
                for (auto& l : lines)
                    l.reset();
        }
        // Orders made for the lines still without one, when asked.
        if (createOrders && unmatched() > 0) {
            QList<int> made;
            for (auto& l : lines)
                if (l) {
                    const int id = createOrder(firmId, client, *l, date);
                    if (id == 0)
                        break;
                    made << id;
                    l.reset();
                }
            use << made;  // none is made without a vehicle type and a source: the document is refused
        }
        if (unmatched() > 0) {
            result.refused << QStringLiteral("<b>%1 № %2</b> от %3 — <b>%4%5</b>")
                                  .arg(TextOfKind(kind), d.number.toHtmlEscaped(), d.date.toHtmlEscaped(),
                                       MoneyText(total), m_ctx.caches().Currency.toHtmlEscaped());
            continue;
        }

        // The document, its contract and its orders.
        const int tax = d.tax.isEmpty() || d.tax == u"0" ? -1 : d.tax == u"0%" ? 0 : d.tax.toInt();
        const int contractType = FindContractType(firmId, client, {d.contractNumber, d.contractDate});
        Query ins(db);
        ins.add(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Плательщик_ID, НомерДок, Постфикс, ДатаДок,"));
        ins.add(QStringLiteral("СуммаДок, ПдрДок, Налог, Фир_ID, ContractType)"));
        ins.add(QStringLiteral("values (:K, :C, 0, :N, :P, :D, :S, :Y, :T, :F, :CT)"));
        // A number that is no whole number is kept whole as the postfix.
        ins.bind(QStringLiteral("K"), kind)
            .bind(QStringLiteral("C"), client)
            .bind(QStringLiteral("N"), numeric ? number : 0)
            .bind(QStringLiteral("P"), numeric ? QString::fromLatin1("") : LeftText(d.number, 20))
            .bind(QStringLiteral("D"), QDateTime(date, QTime(0, 0)))
            .bind(QStringLiteral("S"), total)
            .bind(QStringLiteral("Y"), true)
            .bind(QStringLiteral("T"), tax)
            .bind(QStringLiteral("F"), firmId)
            .bind(QStringLiteral("CT"), contractType)
            .exec();
        const int doc = int(ins.lastInsertId());
        SaveToLog(db, m_ctx.session(), QStringLiteral("1С-обмен: Создание %1 %2").arg(TextOfKind(kind), d.number));
        m_ctx.notices().post({QStringLiteral("Платежи"), doc, Change::Kind::Created});
        if (!use.isEmpty()) {
            Query u(db);
            u.add(QStringLiteral("update Заказы set %1=:D where ID in (%2)").arg(free, u.bindList(QStringLiteral("O"), use)));
            u.bind(QStringLiteral("D"), doc).exec();
            OrdersChanged(m_ctx, use);
            result.orders << use;
        }
        if (kind == 1)
            invoices << doc;
        ++result.added;
    }
    // The paid sums of the new invoices from the orders they bound, paid on
    // the last day their money came (not on the import's day).
    for (int invoice : invoices)
        PaymentBooking(m_ctx, BookSide::Client).RecountInvoices({invoice}, lastPaidDay(db, invoice), std::nullopt);
    t.commit();
    return result;
}

}  // namespace kv::exchange1c

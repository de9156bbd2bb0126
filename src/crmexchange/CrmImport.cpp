// The import of the lists into the database ("Получить").
#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmExchange.h"
#include "crmexchange/CrmProtocol.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

#include <QDate>

#include <cmath>

namespace kv::crmexchange {

using db::Query;

namespace {

QString is(const char* utf8) { return QString::fromUtf8(utf8); }

// One column to be written. The type decides how Writer::same() compares the value with the stored
// one and how bound() hands it to the database.
struct Col {
    QString name;
    QVariant value;  // null: NULL
    enum Type { Text, Number, Date, Bool, Passport } type = Text;
};

// A text as the column holds it: whole when it fits, else cut to the
// column's size (never shorter).
QString fit(const QString& table, const QString& column, const QString& value)
{
    // A room of 0 or less means that no limit is known, and the text is left whole.
    const int room = db::TextColumnLength(table, column);
    const QString t = room > 0 ? db::LeftText(value, room) : value;
    // A null QString would be bound as NULL; this turns it into an empty text, so text columns get
    // '' for an empty cell.
    return t.isNull() ? QString::fromLatin1("") : t;
}

// The cut is made here and not at the time of writing, so that comparisons see the text as the
// column can hold it. Otherwise an overlong value would differ from the stored one at each import
// and be rewritten every time.
Col text(const QString& table, const QString& column, const QString& value)
{
    return {column, fit(table, column, value), Col::Text};
}

// Leaves the import by throwing: ImportLists() is unwound before its commit. Callers pass the
// column name as the title, so the message names list, column and offending text.
[[noreturn]] void badCell(const QString& list, const QString& title, const QString& value, const char* what)
{
    throw CrmError(QStringLiteral("Ошибка"),
                   QStringLiteral("Список <b>%1</b>, «%2»: <b>%3</b> — %4. Ничего не сохранено.")
                       .arg(list.toHtmlEscaped(), title.toHtmlEscaped(), value.toHtmlEscaped(), QString::fromUtf8(what)),
                   false);
}

// A number of the list (decimal comma): empty or "-" is 0, written as NULL.
Col number(const QString& column, const QString& cell, const QString& list)
{
    // "12,5" gives 12.5; an empty cell, "-" and "0" all give NULL; "abc" stops the import.
    const QString t = cell.trimmed();
    if (t.isEmpty() || t == u"-")
        return {column, QVariant(), Col::Number};
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        badCell(list, column, cell, "не число");
    // Zero and nothing are the same for these columns; same() likewise takes a stored 0 and a
    // stored NULL as equal to this NULL.
    return {column, v == 0 ? QVariant() : QVariant(v), Col::Number};
}

// Stricter than number(): "-" and "2,5" are refused, and a 0 is kept as 0, with NULL for the empty
// cell alone.
Col whole(const QString& column, const QString& cell, const QString& list)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return {column, QVariant(), Col::Number};
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        badCell(list, column, cell, "не целое число");
    return {column, v, Col::Number};
}

Col date(const QString& column, const QString& cell, const QString& list)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return {column, QVariant(), Col::Date};
    const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        badCell(list, column, cell, "не дата");
    // Midnight is a filler, as the list has no time of day; same() compares the dates without it.
    return {column, QDateTime(d, QTime(0, 0)), Col::Date};
}

// Exactly "1" is true. Everything else, the empty cell included, is false and never NULL.
Col flag(const QString& column, const QString& cell)
{
    return {column, cell == u"1", Col::Bool};
}

// Both phones joined by a line feed, or the one given; NULL for none.
QVariant contactPhone(const QString& main, const QString& extra)
{
    if (!main.isEmpty() && !extra.isEmpty())
        return QString(main + u'\n' + extra);
    if (!main.isEmpty())
        return main;
    if (!extra.isEmpty())
        return extra;
    return QVariant();
}

Col phoneCol(const QString& table, const QString& main, const QString& extra)
{
    const QVariant v = contactPhone(main, extra);
    // NULL must go around fit(), which would make an empty text of it. The cut applies to the
    // joined text, so a short column loses the end of the second phone first.
    return {QStringLiteral("Телефон"), v.isNull() ? v : QVariant(fit(table, QStringLiteral("Телефон"), v.toString())), Col::Text};
}

QString driverPhone(const QString& main, const QString& extra)
{
    return !main.isEmpty() && !extra.isEmpty() ? main + u'\n' + extra : main;
}

// Both go into one column: "123" and "45" become "123/45", while "123" alone stays as it is.
QString innKpp(const QString& inn, const QString& kpp)
{
    if (!inn.isEmpty() && !kpp.isEmpty())
        return inn + u'/' + kpp;
    return inn;
}

// Columns 9 to 13 of the drivers' list, the same ones the export sends as the passport fields.
PassportParts partsOf(const QStringList& r)
{
    PassportParts p;
    p.series = r[9];
    p.number = r[10];
    p.issuer = r[11];
    p.date = r[12];
    p.code = r[13];
    return p;
}

// The stored passport is one text, so it is split before comparing. Differences in spacing do not
// count, and a passport that was merely typed with other spaces is not rewritten.
bool samePassport(const QString& stored, const PassportParts& p)
{
    const PassportParts a = SplitPassport(stored);
    return CollapseSpaces(a.series) == CollapseSpaces(p.series) && CollapseSpaces(a.number) == CollapseSpaces(p.number)
           && a.issuer.trimmed() == p.issuer.trimmed() && a.date.trimmed() == p.date.trimmed()
           && a.code.trimmed() == p.code.trimmed();
}

// Of the columns of a local row, those whose list value is not the one the
// row had when the list was loaded, that is the CRM's values. The others
// keep what the database holds now: another workstation may have changed
// them since the list was loaded.
QList<Col> crmChanged(const QList<Col>& now, const QList<Col>& then)
{
    QList<Col> out;
    // The two lists are paired by position, which works because one function makes both from the
    // same columns. Values are compared after conversion: "5" and "5,0" are both the number 5 and
    // count as unchanged.
    for (int i = 0; i < now.size(); ++i)
        if (i >= then.size() || now[i].name != then[i].name || now[i].value != then[i].value)
            out << now[i];
    return out;
}

// The database side of the import. It works on the connection of the context, the one on which
// ImportLists() holds its transaction, and posts a notice for every row it inserts or changes.
// Table and column names go into the SQL as text and come from constants in the code; values from
// the lists are bound.
class Writer {
public:
    Writer(AppContext& ctx) : m_ctx(ctx), m_db(ctx.db()) {}

    // Truth values are written differently by different databases, so the dialect supplies the
    // form; other types are passed as they are.
    QVariant bound(const Col& c) const
    {
        if (c.type == Col::Bool)
            return m_db.dialect().GetBool(c.value.toBool());
        return c.value;
    }

    qlonglong insert(const QString& table, const QList<Col>& cols)
    {
        QStringList names, marks;
        Query q(m_db);
        for (int i = 0; i < cols.size(); ++i) {
            names << cols[i].name;
            // Placeholders are numbered by position, giving for two columns: insert into T (A,B)
            // values (:P0,:P1). The second loop must bind in the same order.
            marks << QStringLiteral(":P%1").arg(i);
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), marks.join(u',')));
        for (int i = 0; i < cols.size(); ++i)
            q.bind(QStringLiteral("P%1").arg(i), bound(cols[i]));
        q.exec();
        m_ctx.notices().post({table, int(q.lastInsertId()), Change::Kind::Created});
        return q.lastInsertId();
    }

    // Writes the columns whose value differs from the stored one in the rows
    // the condition picks; whether anything was written.
    bool update(const QString& table, const QString& keyColumn, const QVariant& key, const QList<Col>& cols)
    {
        // The stored rows are read first, so that unchanged ones cause neither a write nor a
        // notice. With RBS_ID as the key there may be several rows or none; no row means nothing
        // written and false.
        Query read(m_db);
        read.sql(QStringLiteral("select * from %1 where %2=:K order by ID").arg(table, keyColumn));
        read.bind(QStringLiteral("K"), key).open();
        bool any = false;
        for (; !read.eof(); read.next()) {
            QList<Col> changed;
            // The second of two sieves. crmChanged() has already dropped what the CRM did not
            // change; this one drops what the database holds already.
            for (const Col& c : cols)
                if (!same(read, c))
                    changed << c;
            if (changed.isEmpty())
                continue;
            QStringList sets;
            for (int i = 0; i < changed.size(); ++i)
                sets << QStringLiteral("%1=:P%2").arg(changed[i].name).arg(i);
            // Written by the row's own ID, whatever column picked it, because the set of changed
            // columns can differ from row to row.
            Query q(m_db, QStringLiteral("update %1 set %2 where ID=:ID").arg(table, sets.join(u',')));
            for (int i = 0; i < changed.size(); ++i)
                q.bind(QStringLiteral("P%1").arg(i), bound(changed[i]));
            const int id = read.integer(QStringLiteral("ID"));
            q.bind(QStringLiteral("ID"), id).exec();
            m_ctx.notices().post({table, id, Change::Kind::Changed});
            // One true for any number of rows, so the caller logs and counts a list row once.
            any = true;
        }
        return any;
    }

    // The ID of a row (any, active or not) carrying the link; 0 when none.
    int linked(const QString& table, const QString& remoteId)
    {
        bool ok = false;
        const int id = remoteId.trimmed().toInt(&ok);
        // Text that is no whole number, or 0, is not taken for a link and matches no row.
        if (!ok || id == 0)
            return 0;
        Query q(m_db, QStringLiteral("select ID from %1 where RBS_ID=:R order by ID").arg(table));
        q.bind(QStringLiteral("R"), id).open();
        return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
    }

    // The statement must select a column called ID and do its own ordering; 0 stands for no row.
    int first(const QString& sql, const QList<QPair<QString, QVariant>>& binds = {})
    {
        Query q(m_db, sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.open();
        return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
    }

    db::Database& db() { return m_db; }

private:
    // Decides whether a write can be spared, by the rules of each type.
    bool same(const Query& q, const Col& c) const
    {
        const QVariant stored = q.value(c.name);
        switch (c.type) {
        case Col::Text:
            // For text a NULL to be written equals a stored empty text. The reverse does not hold:
            // an empty text over a stored NULL counts as a difference.
            if (c.value.isNull())
                return stored.isNull() || stored.toString().isEmpty();
            return !stored.isNull() && stored.toString() == c.value.toString();
        case Col::Passport: return false;
        case Col::Number:
            if (c.value.isNull())
                return stored.isNull() || stored.toDouble() == 0;
            // A small tolerance, since a decimal such as 0.1 need not come back from the database
            // bit for bit.
            return !stored.isNull() && std::abs(stored.toDouble() - c.value.toDouble()) < 1e-9;
        case Col::Date:
            // A stored value that cannot be read as a date counts as no date.
            if (c.value.isNull())
                return stored.isNull() || !q.dateTime(c.name).isValid();
            return q.dateTime(c.name).date() == c.value.toDateTime().date();
        case Col::Bool: return q.boolean(c.name) == c.value.toBool();
        }
        return false;
    }

    AppContext& m_ctx;
    db::Database& m_db;
};

// One import run over a working copy of the lists, with a method for each kind of record. They
// share the Writer, the counts and the lists: clients() puts new IDs into its rows and contacts()
// finds its owners by them. Any method may throw to abandon the whole run. ImportLists() fills the
// fields by position, so their order matters.
struct Run {
    AppContext& ctx;
    CrmLists& lists;
    const CrmSettings& opt;
    const std::function<bool()>& step;
    Writer w;
    ImportResult result;
    // Set by ImportLists() before clients() runs and given to new clients alone.
    int defaultGroup = 0;

    void next()
    {
        // Stopping is done by an exception, which leaves ImportLists() before the commit and so
        // undoes the rows already written. An absent `step` never stops.
        if (step && !step())
            throw CrmError(QStringLiteral("Получение остановлено"),
                           QStringLiteral("Получение данных <b>остановлено</b>. Ничего не сохранено."), false);
    }
    void logged(const QString& action, bool added)
    {
        ctx.SaveToLog(action);
        ++(added ? result.added : result.updated);
    }
    // With neither a local nor a remote id there is no row to rewrite and nothing to link a new
    // one by.
    static bool blank(const QStringList& r) { return r[0].isEmpty() && r[1].isEmpty(); }

    // A row the run made holds what was stored: as if loaded so.
    void made(ListId id, const QStringList& r) { lists[id].loaded.insert(r[0], r); }

    // The columns an update of the local row writes (see crmChanged).
    QList<Col> changed(ListId id, const QStringList& r, const std::function<QList<Col>(const QStringList&)>& cols) const
    {
        // The row and its loaded copy pass through the same conversion, so cutting and number
        // formats cannot show up as changes.
        const QList<Col> now = cols(r);
        const auto then = lists[id].loaded.constFind(r[0]);
        // With nothing to compare against, all columns are offered, and Writer::update() still
        // leaves out those equal to the stored ones.
        if (then == lists[id].loaded.cend())
            return now;
        return crmChanged(now, cols(*then));
    }

    void clients()
    {
        const QString T = is("Клиенты");
        for (QStringList& r : lists[ListId::Clients].rows) {
            next();
            if (blank(r))
                continue;
            // Kept as a function of a row, not a plain list, because changed() needs it twice: for
            // the row now and for the row as loaded.
            const auto colsOf = [&T](const QStringList& x) {
                return QList<Col>{text(T, is("Организация"), x[2]), text(T, is("Адрес"), x[3]),
                                  text(T, is("КлтТел"), x[4]), text(T, is("EMAIL"), x[5])};
            };
            const QList<Col> common = colsOf(r);
            if (r[0].isEmpty()) {
                // One row per CRM company: not a second client, and not a
                // client for a company the program keeps as a performer.
                if (w.linked(T, r[1]) || w.linked(is("Исполнители"), r[1]))
                    continue;
                // A new client takes its full name from the same column as the short one;
                // requisites may replace it later in details().
                QList<Col> cols = common;
                cols << text(T, is("ПолноеНаим"), r[2]) << Col{is("RBS_ID"), r[1].toInt(), Col::Number}
                     << Col{is("Группа_ID"), defaultGroup, Col::Number};
                // The ID goes into the list at once, for contacts() looks for owners that have
                // one.
                r[0] = QString::number(w.insert(T, cols));
                made(ListId::Clients, r);
                logged(is("Импорт Клиента из РБС ") + r[2], true);
            } else if (opt.updateData && w.update(T, is("ID"), r[0].toInt(), changed(ListId::Clients, r, colsOf))) {
                logged(is("Обновление Клиента из РБС ") + r[2], false);
            }
        }
    }

    void contacts(bool workers)
    {
        const QString T = workers ? is("ИспКонтакты") : is("Заказчики");
        const CrmList& owners = lists[ListId::Clients];
        for (QStringList& r : lists[workers ? ListId::WorkerContacts : ListId::Contacts].rows) {
            next();
            if (blank(r))
                continue;
            const auto colsOf = [&T](const QStringList& x) {
                return QList<Col>{text(T, is("ФИО"), x[4]), phoneCol(T, x[5], x[6]), text(T, is("ContactMail"), x[7]),
                                  text(T, is("Skype"), x[8]), text(T, is("ICQ"), x[9])};
            };
            const QList<Col> common = colsOf(r);
            if (r[0].isEmpty()) {
                // New contacts are made for clients alone; those of performers can be updated but
                // never inserted.
                if (workers || w.linked(T, r[1]))
                    continue;
                QString owner;
                // Column 3 of the contact is the remote id of its company. With "340" there, the
                // client row with 340 in column 1 and 12 in column 0 makes 12 the owner. A client
                // without a local row, such as a company kept as a performer, is no match.
                for (const QStringList& o : owners.rows)
                    if (!r[3].isEmpty() && o[1] == r[3] && !o[0].isEmpty()) {
                        owner = o[0];
                        break;
                    }
                // A contact is not stored without its client; it is passed over and not counted.
                if (owner.isEmpty())
                    continue;
                QList<Col> cols = common;
                cols << Col{is("Клиент_ID"), owner.toInt(), Col::Number} << Col{is("RBS_ID"), r[1].toInt(), Col::Number};
                r[0] = QString::number(w.insert(T, cols));
                // Set before made(), so that the loaded copy has the owner too; the export looks
                // up the owner by this column.
                r[2] = owner;
                made(ListId::Contacts, r);
                logged(is("Импорт заказчика из РБС ") + r[4], true);
            } else if (opt.updateData
                       && w.update(T, is("ID"), r[0].toInt(),
                                   changed(workers ? ListId::WorkerContacts : ListId::Contacts, r, colsOf))) {
                logged((workers ? is("Обновление контакта Исп из РБС ") : is("Обновление заказчика из РБС ")) + r[4], false);
            }
        }
    }

    void details(bool workers)
    {
        const QString T = workers ? is("Исполнители") : is("Клиенты");
        // The performers' table has the same columns under a prefix: "ОКПО" becomes "ИспОКПО". The
        // full name does not follow this pattern and is spelled out below.
        const QString p = workers ? is("Исп") : QString();
        for (const QStringList& r : lists[workers ? ListId::WorkerDetails : ListId::ClientDetails].rows) {
            next();
            // Requisites are an update of the company's row, never a row of their own. So they are
            // written under the tick alone, even for a client added a moment ago.
            if (r[1].isEmpty() || !opt.updateData)
                continue;
            const auto colsOf = [&T, &p, workers](const QStringList& x) {
                return QList<Col>{text(T, workers ? is("ИспПолнНаим") : is("ПолноеНаим"), x[3]),
                                  text(T, p + is("ИННКПП"), innKpp(x[4], x[5])), text(T, p + is("ОГРН"), x[6]),
                                  text(T, p + is("ОКПО"), x[7]), text(T, p + is("Адрес"), x[8]),
                                  text(T, p + is("ФактАдрес"), x[9]), text(T, p + is("ПочтАдрес"), x[10]),
                                  text(T, p + is("ВЛице"), x[11]), text(T, p + is("НаОсновании"), x[12]),
                                  text(T, p + is("Подпись"), x[13])};
            };
            // The key is the company's remote id from column 1, which also reaches clients
            // inserted earlier in this run.
            if (w.update(T, is("RBS_ID"), r[1].toInt(),
                         changed(workers ? ListId::WorkerDetails : ListId::ClientDetails, r, colsOf)))
                logged((workers ? is("Обновление Исполнителя из РБС ") : is("Обновление Клиента из РБС ")) + r[3], false);
        }
    }

    void transport()
    {
        const QString T = is("Авто");
        // The caption goes into the messages of badCell(), so that the user knows which list holds
        // the wrong cell.
        const QString L = PageCaption(ListId::Transport);
        for (QStringList& r : lists[ListId::Transport].rows) {
            next();
            if (blank(r))
                continue;
            const auto colsOf = [&T, &L](const QStringList& x) {
                return QList<Col>{text(T, is("Марка"), x[2]), text(T, is("Номер"), x[3]),
                                  number(is("Длина"), x[5], L), number(is("Ширина"), x[6], L),
                                  number(is("Высота"), x[7], L), number(is("ГП"), x[9], L),
                                  whole(is("КЕ"), x[10], L), date(is("San"), x[11], L),
                                  text(T, is("MadeYear"), x[16]), text(T, is("DiagCard"), x[12]),
                                  date(is("DiagDate"), x[13], L), flag(is("Tach"), x[14]), flag(is("Navi"), x[15])};
            };
            // Worked out before the choice between insert and update: a bad number or date in a
            // row stops the import even when that row would not be written.
            const QList<Col> common = colsOf(r);
            if (r[0].isEmpty()) {
                if (w.linked(T, r[1]))
                    continue;
                // The vehicle type is matched by name among the active ones; failing that, the
                // first active one is taken, and 0 if there is none. This happens for new rows
                // only, since the type is not among the columns of an update.
                int type = w.first(is("select ID from ТС where Активно=:A and Наименование=:N order by ID"),
                                   {{is("A"), w.db().dialect().GetBool(true)}, {is("N"), r[4]}});
                if (type == 0)
                    type = w.first(is("select ID from ТС where Активно=:A order by ID"),
                                   {{is("A"), w.db().dialect().GetBool(true)}});
                QList<Col> cols = common;
                cols << Col{is("Исполнитель_ID"), -1, Col::Number} << Col{is("ТипТС_ID"), type, Col::Number}
                     << Col{is("RBS_ID"), r[1].toInt(), Col::Number};
                r[0] = QString::number(w.insert(T, cols));
                made(ListId::Transport, r);
                logged(is("Импорт транспорта из РБС ") + r[3], true);
            } else if (opt.updateData && w.update(T, is("ID"), r[0].toInt(), changed(ListId::Transport, r, colsOf))) {
                logged(is("Обновление транспорта из РБС ") + r[3], false);
            }
        }
    }

    void drivers()
    {
        const QString T = is("Водители");
        for (QStringList& r : lists[ListId::Drivers].rows) {
            next();
            if (blank(r))
                continue;
            const auto colsOf = [&T](const QStringList& x) {
                return QList<Col>{text(T, is("Водитель"), x[2]), text(T, is("Телефон"), driverPhone(x[3], x[4])),
                                  text(T, is("DriverDoc"), x[6]), text(T, is("Прописка"), x[14]), text(T, is("ИНН"), x[5]),
                                  text(T, is("DriveCat"), x[7]), text(T, is("DriveCatInfo"), x[8])};
            };
            const QList<Col> common = colsOf(r);
            const PassportParts parts = partsOf(r);
            // Kept apart from colsOf, because it is one text made of five cells and is compared by
            // its parts, not as a whole.
            const Col passport{is("Паспорт"), JoinPassport(parts), Col::Text};
            if (r[0].isEmpty()) {
                if (w.linked(T, r[1]))
                    continue;
                QList<Col> cols = common;
                cols << passport << Col{is("Авто_ID"), -1, Col::Number} << Col{is("RBS_ID"), r[1].toInt(), Col::Number};
                r[0] = QString::number(w.insert(T, cols));
                made(ListId::Drivers, r);
                logged(is("Импорт водителя из РБС ") + r[2], true);
            } else if (opt.updateData) {
                // The passport text is rewritten only when the CRM changed
                // its parts and they differ from the stored ones.
                QList<Col> cols = changed(ListId::Drivers, r, colsOf);
                const auto then = lists[ListId::Drivers].loaded.constFind(r[0]);
                // Tells whether the CRM changed the passport since the list was loaded. If not,
                // the stored one stays, even if another workstation has rewritten it meanwhile.
                const bool fromCrm = then == lists[ListId::Drivers].loaded.cend()
                                     || JoinPassport(partsOf(*then)) != JoinPassport(parts);
                Query q(w.db(), is("select Паспорт from Водители where ID=:ID"));
                q.bind(is("ID"), r[0].toInt()).open();
                // If the row has vanished the query is at its end and nothing is added; a stored
                // passport with the same parts keeps its own spelling.
                if (fromCrm && !q.eof() && !samePassport(q.str(is("Паспорт")), parts))
                    cols << passport;
                if (w.update(T, is("ID"), r[0].toInt(), cols))
                    logged(is("Обновление водителя из РБС ") + r[2], false);
            }
        }
    }

    void workers()
    {
        const QString T = is("Исполнители");
        for (const QStringList& r : lists[ListId::Workers].rows) {
            next();
            // Performers are never created here: a row without a local ID is left to the user.
            if (r[0].isEmpty() || !opt.updateData)
                continue;
            const auto colsOf = [&T](const QStringList& x) {
                return QList<Col>{text(T, is("Исполнитель"), x[2]), text(T, is("ИспАдрес"), x[3]),
                                  text(T, is("ИспТел"), x[4]), text(T, is("ИспEMAIL"), x[5])};
            };
            if (w.update(T, is("ID"), r[0].toInt(), changed(ListId::Workers, r, colsOf)))
                logged(is("Обновление исполнителя из РБС ") + r[2], false);
        }
    }

    void users()
    {
        const QString T = is("Пользователи");
        for (QStringList& r : lists[ListId::Users].rows) {
            next();
            if (blank(r))
                continue;
            if (r[0].isEmpty()) {
                if (w.linked(T, r[1]))
                    continue;
                // No login or password of the import's making: the account
                // waits, inactive, for the administrator.
                const qlonglong id = w.insert(T, {text(T, is("ФИО"), r[2]), Col{is("Логин"), is(""), Col::Text},
                                                  Col{is("Пароль"), is(""), Col::Text}, Col{is("Status_ID"), 3, Col::Number},
                                                  Col{is("RBS_ID"), r[1].toInt(), Col::Number},
                                                  Col{is("Active"), false, Col::Bool}});
                Q_UNUSED(id);
                logged(is("Импорт сотрудника из РБС ") + r[2], true);
            } else if (opt.updateData
                       && w.update(T, is("ID"), r[0].toInt(), changed(ListId::Users, r, [&T](const QStringList& x) {
                              return QList<Col>{text(T, is("ФИО"), x[2])};
                          }))) {
                logged(is("Обновление сотрудника из РБС ") + r[2], false);
            }
        }
    }
};

}  // namespace

// Throws instead of returning a flag; both runs call it before anything else, so no caller can go
// on by ignoring the answer.
void RequireExchangeRight(AppContext& ctx)
{
    if (!ctx.rights().ACCESS_CONTROL_USER)
        throw CrmError(QStringLiteral("Нет доступа"),
                       QStringLiteral("Обмен с системой <b>РосБизнесСофт</b> доступен только с правом "
                                      "<b>«Учетные записи пользователей»</b>."),
                       false);
}

ImportResult ImportLists(AppContext& ctx, CrmLists& lists, const CrmSettings& s, const std::function<bool()>& step)
{
    RequireExchangeRight(ctx);
    // The run works on a copy. If it throws, the caller's lists are untouched and hold no IDs of
    // rows that were never stored.
    CrmLists work = lists;
    // Opened before the first statement of the run and committed after the last; leaving by an
    // exception in between skips the commit.
    db::Transaction t(ctx.db());
    Run run{ctx, work, s, step, Writer(ctx), {}, 0};
    // The group marked as default, or else the one with the lowest ID; with no groups at all it
    // stays 0.
    run.defaultGroup = run.w.first(QStringLiteral("select ID from Группы where Умолчание=:T order by ID"),
                                   {{QStringLiteral("T"), ctx.dialect().GetBool(true)}});
    if (run.defaultGroup == 0)
        run.defaultGroup = run.w.first(QStringLiteral("select ID from Группы order by ID"));
    // Clients go first, because their contacts need the new local IDs and their requisites need
    // the rows linked by RBS_ID.
    run.clients();
    run.contacts(false);
    run.details(false);
    run.transport();
    run.drivers();
    run.workers();
    run.contacts(true);
    run.details(true);
    run.users();
    t.commit();
    // Handed over after the commit, so that the lists show new IDs only once the rows are really
    // stored.
    lists = std::move(work);
    return run.result;
}

}  // namespace kv::crmexchange

/*
 * Copies orders from another database file of the program into the current one. The constructor
 * opens the file read-only, and Run walks its orders in one transaction, skipping those already
 * here and those with a negative client ID. For the rest the Copier rebuilds the references: an ID
 * of the file means nothing here, so the record is looked up by name or number and copied when
 * absent. The order, its money row and its child rows are then inserted under the new IDs.
 * Stopping through the progress callback leaves before the commit.
 */
#include "imports/OfficeImport.h"

#include "imports/ImportWriter.h"
#include "order/OrderNumbering.h"
#include "platform/db/Database.h"
#include "platform/db/DateText.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Clock.h"
#include "shell/OrderVersions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <optional>

namespace kv::imports {

using db::Query;

namespace {

// Numbers the connections. Qt keeps them by name for the whole process, and adding a name in use
// would replace the earlier connection.
QAtomicInt g_connections;

// How a copied column's value is read from the file.
enum Kind { Text, Integer, Number, Flag, Date, Measure, AsRead };
// The name is used on both sides, as the key in the file's row and as the column of the insert, so
// it must be the same in both databases.
struct Col {
    const char* name;
    Kind kind;
};

using Row = QVariantMap;

// A measure of the file (a length, a capacity, a count that may be
// unknown) as this database stores it: empty when the file holds none or
// a text that is no number, the number as read otherwise.
QVariant MeasureValue(const QVariant& v)
{
    if (v.isNull())
        return {};
    // A value that is already numeric passes as it is.
    if (v.typeId() != QMetaType::QString)
        return v;
    bool ok = false;
    // Text is parsed with a decimal point whatever the system language: "2.45" gives 2.45, while
    // "нет" gives an empty value.
    const double number = v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
}

// A date and time of the file as this database stores it; empty when the
// file holds none, an empty text or a text that is no date (both databases
// then keep the column empty alike).
QVariant DateValue(const QVariant& v)
{
    if (v.isNull())
        return {};
    QDate date;
    QTime time;
    if (!db::parseDateTimeFields(v.toString(), &date, &time) || !date.isValid())
        return {};
    // A date without a time of day is stored as midnight.
    return db::canonicalDateTime(date, time.isValid() ? time : QTime(0, 0));
}

// The columns copied of each table (the owner and reference columns are
// given apart).
const QList<Col> kClients = {{"Организация", Text}, {"ПолноеНаим", Text}, {"КлтТел", Text}, {"КлтФакс", Text}, {"EMAIL", Text},
                             {"Контакты", Text}, {"ИННКПП", Text}, {"ОГРН", Text}, {"ОКАТО", Text}, {"ОКПО", Text}, {"Адрес", Text},
                             {"ФактАдрес", Text}, {"ПочтАдрес", Text}, {"РС", Text}, {"Банк", Text}, {"КС", Text}, {"БИК", Text},
                             {"ВЛице", Text}, {"НаОсновании", Text}, {"Подпись", Text}, {"Детально", Flag}, {"БезНДС", Flag},
                             {"PayType", Integer}};
// Used for the contacts of clients and of performers alike; the owner column differs and is passed
// separately.
const QList<Col> kContacts = {{"ФИО", Text}, {"Телефон", Text}, {"ContactMail", Text}, {"Skype", Text}, {"ICQ", Text}};
// Serves the contract tables of both clients and performers. Owner, firm and user are left out
// because contract() supplies them.
const QList<Col> kContracts = {{"Договор", Integer}, {"ДатаДоговора", Date}, {"Тип", Integer}, {"Sent", Flag}, {"SentDate", Date},
                               {"Orig", Flag}, {"OrigDate", Date}, {"Literal", Text}, {"Expiration", Date}, {"Scan", Flag},
                               {"ScanDate", Date}};
// Joined to the columns of both the vehicle types and the tariffs, so a change here affects both
// inserts.
const QList<Col> kRates = {{"Аренда", Number}, {"Пробег", Number}, {"СтавкаИсполнителя", Number}, {"ПробегИсполнителя", Number},
                           {"Тонна", Number}, {"Куб", Number}, {"ТоннаИсполнителя", Number}, {"КубИсполнителя", Number}};
const QList<Col> kPerformers = {{"Исполнитель", Text}, {"ИспПолнНаим", Text}, {"Наш", Flag}, {"Нал", Flag}, {"ИспТел", Text},
                                {"ИспФакс", Text}, {"ИспEMAIL", Text}, {"Примечание", Text}, {"ИспИННКПП", Text}, {"ИспБезНДС", Flag},
                                {"ИспОГРН", Text}, {"ИспОКАТО", Text}, {"ИспОКПО", Text}, {"ИспАдрес", Text}, {"ИспФактАдрес", Text},
                                {"ИспПочтАдрес", Text}, {"ИспРС", Text}, {"ИспБанк", Text}, {"ИспКС", Text}, {"ИспБИК", Text},
                                {"ИспВЛице", Text}, {"ИспНаОсновании", Text}, {"ИспПодпись", Text}, {"PayType", Integer}};
// The sizes are Measure, not Number, so that an unknown length stays empty instead of turning into
// 0.
const QList<Col> kVehicles = {{"Марка", Text}, {"Номер", Text}, {"Описание", Text}, {"Стоянка", Text}, {"Длина", Measure},
                              {"Ширина", Measure}, {"Высота", Measure}, {"ГП", Measure}, {"КЕ", Measure}, {"San", Date},
                              {"MadeYear", AsRead}, {"DiagCard", AsRead}, {"DiagDate", Date}, {"Tach", Flag}, {"Navi", Flag}};
const QList<Col> kTrailers = {{"ПрицепМарка", Text}, {"ПрицепНомер", Text}, {"Стоянка", Text}, {"Длина", Measure}, {"Ширина", Measure},
                              {"Высота", Measure}, {"ГП", Measure}, {"КЕ", Measure}, {"San", Date}};
const QList<Col> kDrivers = {{"Водитель", Text}, {"Телефон", Text}, {"Паспорт", Text}, {"Процент", Integer}, {"DriverDoc", Text},
                             {"Med", Date}, {"Прописка", Text}, {"ИНН", Text}, {"ДР", Date}, {"ПМЖ", Text}, {"DriveCat", Text},
                             {"DriveCatInfo", Text}};

}  // namespace

// One run's copying: reads of the file, look-ups and inserts here.
class OfficeImport::Copier {
public:
    // m_file is a SQLite dialect whatever database the program runs on: flags are read the file's
    // way and written in this database's way.
    Copier(AppContext& ctx, QSqlDatabase& source) : m_ctx(ctx), m_db(ctx.db()), m_source(source), m_file(db::Backend::SQLite) {}

    // The file's row of the table by ID; nullopt when there is none.
    std::optional<Row> source(const QString& table, const QVariant& id)
    {
        // The table name goes into the SQL text itself, so it must be one of the code's own
        // constants; the ID is bound.
        const QList<Row> rows = sourceRows(QStringLiteral("select * from %1 where ID=?").arg(table), {id});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    }
    QList<Row> sourceRows(const QString& sql, const QVariantList& values)
    {
        // The question marks are filled in the order of the values. The result is read out
        // completely, so no statement on the file stays open while the caller runs further
        // queries.
        QSqlQuery q(m_source);
        q.setForwardOnly(true);
        // A table that the file lacks already fails here; OrderCount relies on this to recognise a
        // foreign file.
        if (!q.prepare(sql))
            throw db::DbError(q.lastError().text());
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw db::DbError(q.lastError().text());
        QList<Row> rows;
        while (q.next()) {
            const QSqlRecord r = q.record();
            Row row;
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i), r.value(i));
            rows << row;
        }
        return rows;
    }

    // A value of the file's row as this database stores it.
    QVariant value(const QString& table, const Row& row, const Col& c) const
    {
        const QString name = QString::fromUtf8(c.name);
        // A column absent from the file's row gives a null value, which the switch treats like a
        // stored null: empty text, 0 or an empty date, depending on the kind.
        const QVariant v = row.value(name);
        switch (c.kind) {
        case Text: return detail::Fit(table, name, v.toString(), 0, true);
        case Integer: return v.isNull() ? 0 : v.toLongLong();
        case Number: return v.isNull() ? 0.0 : v.toDouble();
        // Two steps because the databases may write a flag differently: first to a plain bool,
        // then to this database's form.
        case Flag: return m_db.dialect().GetBool(m_file.GetBoolValue(v));
        case Date: return DateValue(v);
        case Measure: return MeasureValue(v);
        case AsRead: return v.isNull() ? QVariant() : v;
        }
        return {};
    }

    // The first row here whose columns hold the values (among the active
    // rows when so asked); 0 when none.
    int find(const QString& table, const QList<std::pair<QString, QVariant>>& where, bool activeOnly)
    {
        Query q(m_db);
        QStringList conds;
        // Placeholders are numbered by position. A contact look-up becomes "Клиент_ID=:w0 and
        // ФИО=:w1 and Активно=:Yes". At least one condition must be given, or the "where" would be
        // left without a body.
        for (int i = 0; i < where.size(); ++i) {
            conds << QStringLiteral("%1=:w%2").arg(where[i].first).arg(i);
            q.bind(QStringLiteral("w%1").arg(i), where[i].second);
        }
        if (activeOnly) {
            conds << QStringLiteral("Активно=:Yes");
            q.bind(QStringLiteral("Yes"), m_db.dialect().GetBool(true));
        }
        // Ordering by ID makes the choice among duplicates stable: the oldest ID is used.
        q.sql(QStringLiteral("select ID from %1 where %2 order by ID").arg(table, conds.join(QStringLiteral(" and "))));
        q.open();
        return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
    }

    // Inserts the file's row with the columns, plus the values given; the
    // new ID.
    int copy(const QString& table, const Row& row, const QList<Col>& cols, const QList<std::pair<QString, QVariant>>& given = {})
    {
        // Names and values grow in step, so position i in one belongs to position i in the other.
        // A column must not appear both in the given values and in the list, as it would then
        // stand twice in the insert.
        QStringList names, params;
        QVariantList values;
        for (const auto& [name, v] : given)
            names << name, values << v;
        // Listed columns pass through value(); the given ones above are bound untouched and must
        // already be in this database's form.
        for (const Col& c : cols)
            names << QString::fromUtf8(c.name), values << value(table, row, c);
        for (int i = 0; i < names.size(); ++i)
            params << QStringLiteral(":v%1").arg(i);
        Query q(m_db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), params.join(u',')));
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral("v%1").arg(i), values[i]);
        q.exec();
        return int(q.lastInsertId());
    }

    // A reference resolved: found by its match, or copied; missing when the
    // file has no such row.
    int resolve(const QString& table, const QVariant& sourceId, const QStringList& match, const QList<std::pair<QString, QVariant>>& owners,
                bool activeOnly, const QList<Col>& cols, int missing, const QList<std::pair<QString, QVariant>>& given = {})
    {
        // The fallback differs by table: 0 for most references, 1 for performers, their contacts,
        // vehicles and drivers.
        const std::optional<Row> row = source(table, sourceId);
        if (!row)
            return missing;
        // The owner is part of the match, so a contact of the same name under another client is
        // not taken.
        QList<std::pair<QString, QVariant>> where = owners;
        // The name is put through the same Fit as on storing. A text that was cut to its column
        // would otherwise miss its own copy and be inserted again for the next order.
        for (const QString& m : match)
            where.append({m, detail::Fit(table, m, row->value(m).toString(), 0, true)});
        // A record found here is used as it stands; the file's other fields do not overwrite it.
        if (const int found = find(table, where, activeOnly))
            return found;
        QList<std::pair<QString, QVariant>> values = owners;
        // The extra values count on insertion alone and are no part of the match: a vehicle is
        // found by its number even if its type differs.
        values.append(given);
        return copy(table, *row, cols, values);
    }

    // A firm here of the file's firm's name; 0 when none.
    int firm(const QVariant& sourceId)
    {
        // Firms are matched by name and never copied; an unknown firm leaves 0 in the order.
        if (sourceId.toInt() == 0)
            return 0;
        const std::optional<Row> row = source(QStringLiteral("Фирмы"), sourceId);
        return row ? find(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), row->value(QStringLiteral("Firm")).toString()}}, false) : 0;
    }

    // The first contract of the owner in the file, copied unless the owner
    // here has its number.
    void contract(const QString& table, const QString& ownerColumn, const QVariant& sourceOwner, int owner)
    {
        const QList<Row> rows = sourceRows(QStringLiteral("select * from %1 where %2=? order by ID").arg(table, ownerColumn), {sourceOwner});
        if (rows.isEmpty())
            return;
        const Row& c = rows.first();
        // Number and owner together identify a contract, so the next order of the same client does
        // not add it again.
        if (find(table, {{QStringLiteral("Договор"), c.value(QStringLiteral("Договор")).toLongLong()}, {ownerColumn, owner}}, false))
            return;
        // The firm is translated to this database, and the user is set to 0 because the file's
        // user ID has no meaning here.
        copy(table, c, kContracts, {{ownerColumn, owner}, {QStringLiteral("Фирма_ID"), firm(c.value(QStringLiteral("Фирма_ID")))}, {QStringLiteral("User_ID"), 0}});
    }

    int copyOrder(const Row& o, bool manualNumbers, bool separateNumbers);

private:
    AppContext& m_ctx;
    db::Database& m_db;
    QSqlDatabase& m_source;
    db::Dialect m_file;
};

// Builds one order and returns its new ID. The steps depend on each other: the client comes before
// its contact, the vehicle type before tariff and vehicle, the performer before its contact and
// vehicle, the vehicle before its driver. Each ID obtained is the owner in the next look-up, so
// changing the order would attach records to the wrong owner. The column values gather in v and
// are inserted once all references are known.
int OfficeImport::Copier::copyOrder(const Row& o, bool manualNumbers, bool separateNumbers)
{
    const QVariant sourceId = o.value(QStringLiteral("ID"));
    auto at = [&](const char* c) { return o.value(QString::fromUtf8(c)); };
    // ID 1 is the reserved "none" row on the performer's side; it is carried over unchanged and
    // not looked up.
    auto kept = [&](const char* c) { return at(c).toInt() == 1; };
    const QString t = QStringLiteral("Заказы");
    QList<std::pair<QString, QVariant>> v;

    // The client, its group resolved first, its contact and first contract.
    int client = 0;
    if (std::optional<Row> c = source(QStringLiteral("Клиенты"), at("Клиент_ID"))) {
        // Just active clients are considered. If the name exists only among inactive ones, a new
        // client is created.
        client = find(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), value(QStringLiteral("Клиенты"), *c, {"Организация", Text})}}, true);
        if (client == 0) {
            // The group matters only for a client about to be copied; one already here keeps its
            // own group.
            const int group = resolve(QStringLiteral("Группы"), c->value(QStringLiteral("Группа_ID")), {QStringLiteral("Наименование")}, {}, false,
                                      {{"Наименование", Text}}, 0);
            client = copy(QStringLiteral("Клиенты"), *c, kClients, {{QStringLiteral("Группа_ID"), group}});
        }
    }
    v.append({QStringLiteral("Клиент_ID"), client});
    // The contact is sought under the client's ID here, whether that client was found or just
    // copied.
    v.append({QStringLiteral("Заказчик_ID"), resolve(QStringLiteral("Заказчики"), at("Заказчик_ID"), {QStringLiteral("ФИО")},
                                                      {{QStringLiteral("Клиент_ID"), client}}, true, kContacts, 0)});
    contract(QStringLiteral("Договоры"), QStringLiteral("Клиент_ID"), at("Клиент_ID"), client);
    // A type that has to be copied brings its rates along; one found by name keeps the rates set
    // here.
    const int type = resolve(QStringLiteral("ТС"), at("ТипТС_ID"), {QStringLiteral("Наименование")}, {}, true,
                             QList<Col>{{"Наименование", Text}, {"ВремяПодачи", Integer}, {"Минимал", Integer}} + kRates, 0);
    v.append({QStringLiteral("ТипТС_ID"), type});
    // This flag decides which table Тариф_ID refers to: Тарифы for city orders, ФиксТарифы for
    // intercity ones.
    const bool intercity = m_file.GetBoolValue(at("Межгород"));
    // A city tariff belongs to a vehicle type, so the same name under another type is a different
    // tariff. The fixed tariffs below are matched by name alone.
    if (!intercity)
        v.append({QStringLiteral("Тариф_ID"), resolve(QStringLiteral("Тарифы"), at("Тариф_ID"), {QStringLiteral("Тариф")}, {{QStringLiteral("ТипТС_ID"), type}},
                                                     true, QList<Col>{{"Тариф", Text}} + kRates + QList<Col>{{"Активно", Flag}}, 0)});
    else
        v.append({QStringLiteral("Тариф_ID"),
                  resolve(QStringLiteral("ФиксТарифы"), at("Тариф_ID"), {QStringLiteral("ФиксТариф")}, {}, true,
                          {{"ФиксТариф", Text}, {"КлнФиксЦена", Number}, {"ИспФиксЦена", Number}, {"НормВремя", Integer}, {"Активно", Flag}}, 0)});

    // The performer's side: 1 is none and stays 1.
    const int performer = kept("Исполнитель_ID") ? 1
                                                 : resolve(QStringLiteral("Исполнители"), at("Исполнитель_ID"), {QStringLiteral("Исполнитель")}, {}, true,
                                                           kPerformers, 1);
    v.append({QStringLiteral("Исполнитель_ID"), performer});
    v.append({QStringLiteral("ИспКонтакт_ID"), kept("ИспКонтакт_ID") ? 1
                                                                       : resolve(QStringLiteral("ИспКонтакты"), at("ИспКонтакт_ID"), {QStringLiteral("ФИО")},
                                                                                 {{QStringLiteral("Исп_ID"), performer}}, true, kContacts, 1)});
    contract(QStringLiteral("ИспДоговоры"), QStringLiteral("Исп_ID"), at("Исполнитель_ID"), performer);
    // Matched by number among this performer's active vehicles. The type is passed as an extra
    // value, so it is set on a new vehicle and does not hinder finding an existing one.
    const int vehicle = kept("Автомобиль_ID") ? 1
                                              : resolve(QStringLiteral("Авто"), at("Автомобиль_ID"), {QStringLiteral("Номер")},
                                                        {{QStringLiteral("Исполнитель_ID"), performer}}, true, kVehicles, 1,
                                                        {{QStringLiteral("ТипТС_ID"), type}});
    v.append({QStringLiteral("Автомобиль_ID"), vehicle});
    // A trailer has no owner here, so brand and number together identify it. When the file has no
    // such row the result is 0, not 1 as for the vehicle.
    v.append({QStringLiteral("Прицеп_ID"), kept("Прицеп_ID") ? 1
                                                              : resolve(QStringLiteral("Прицепы"), at("Прицеп_ID"),
                                                                        {QStringLiteral("ПрицепМарка"), QStringLiteral("ПрицепНомер")}, {}, true, kTrailers, 0)});
    // The driver belongs to the vehicle resolved above: the same name under another vehicle is
    // copied as a new driver.
    v.append({QStringLiteral("Водитель_ID"), kept("Водитель_ID") ? 1
                                                                  : resolve(QStringLiteral("Водители"), at("Водитель_ID"), {QStringLiteral("Водитель")},
                                                                            {{QStringLiteral("Авто_ID"), vehicle}}, true, kDrivers, 1)});
    const QList<Col> named = {{"Наименование", Text}};
    v.append({QStringLiteral("Источник_ID"), resolve(QStringLiteral("Источники"), at("Источник_ID"), {QStringLiteral("Наименование")}, {}, false, named, 0)});
    // Without a source the column is left out of the insert altogether, so the table's own default
    // applies; the dispatcher below is handled the same way.
    if (at("Источник_ID").toInt() != 0)
        v.append({QStringLiteral("Реклама_ID"), resolve(QStringLiteral("Реклама"), at("Реклама_ID"), {QStringLiteral("Наименование")}, {}, false, named, 0)});
    if (at("Диспетчер_ID").toInt() != 0)
        v.append({QStringLiteral("Диспетчер_ID"), resolve(QStringLiteral("Диспетчеры"), at("Диспетчер_ID"), {QStringLiteral("ФИО")}, {}, false,
                                                           {{"ФИО", Text}, {"Нал", Flag}, {"Контакты", Text}}, 0)});
    // A user of the other office comes over without a password and
    // inactive: it signs in here only once an administrator allows it.
    int creator = 0;
    // The match is by login. Someone who already has an account here is linked to it, and the
    // password and active flag of that account stay as they are.
    if (at("Creator_ID").toInt() != 0)
        creator = resolve(QStringLiteral("Пользователи"), at("Creator_ID"), {QStringLiteral("Логин")}, {}, false, {{"ФИО", Text}, {"Логин", Text}, {"Цвет", Text}}, 0,
                          {{QStringLiteral("Пароль"), QString()}, {QStringLiteral("Active"), m_db.dialect().GetBool(false)}});
    v.append({QStringLiteral("Creator_ID"), creator});

    // The order's own columns.
    const QDateTime start = db::parseDateTime(at("НачалоЗаказа"));
    for (const Col& c : QList<Col>{{"НачалоЗаказа", Date}, {"ОкончаниеЗаказа", Date}, {"ОбщееВремя", Integer}, {"ДопПодача", Integer},
                                   {"Загрузка", Text}, {"Разгрузка", Text}, {"Межгород", Flag}, {"Экспедирование", Flag}, {"Груз", Text},
                                   {"Мест", Text}, {"Вес", Text}, {"Объем", Text}, {"Комплектация", Text}, {"Условия", Text},
                                   {"ТипЗагр", Text}, {"ТипВыгр", Text}, {"Заметки", Text}, {"Создано", Date}, {"CltNum", Text},
                                   {"StartTimeTo", Date}, {"EndTimeTo", Date}})
        v.append({QString::fromUtf8(c.name), value(t, o, c)});
    // Kept in a variable because it also selects the number series below when firms are numbered
    // separately.
    const int orderFirm = firm(at("Фирма_ID"));
    v.append({QStringLiteral("Фирма_ID"), orderFirm});
    v.append({QStringLiteral("ФирмаИсп_ID"), firm(at("ФирмаИсп_ID"))});
    // With manual numbering an empty number is replaced by the next one, and a given number is
    // reported to the numbering. Without manual numbering the file's text goes over as it is, even
    // when empty.
    QString number = at("OrderNum").toString().trimmed();
    // The year comes from the order's start, or from today when that date does not read. An order
    // starting in 2024 takes a 2024 number even if imported later. Series 0 is shared by all
    // firms.
    if (number.isEmpty() && manualNumbers)
        number = TakeNextOrderNumber(m_db, (start.isValid() ? start : m_ctx.clock().now()).date().year(), separateNumbers ? orderFirm : 0);
    else if (!number.isEmpty() && manualNumbers)
        NoteOrderNumber(m_db, (start.isValid() ? start : m_ctx.clock().now()).date().year(), separateNumbers ? orderFirm : 0, number);
    v.append({QStringLiteral("OrderNum"), detail::Fit(t, QStringLiteral("OrderNum"), number)});
    // The column list is empty because everything, converted columns included, is already in v.
    const int id = copy(t, o, {}, v);

    // The money row; a date whose mark is off stays empty.
    const QList<Row> money = sourceRows(QStringLiteral("select * from Оплата where Заказ_ID=? order by ID"), {sourceId});
    // Gives an empty row when the file has no money for this order.
    const Row m = money.value(0);
    QList<std::pair<QString, QVariant>> pay{{QStringLiteral("Заказ_ID"), id}};
    // Pairs of a date column and the flag column that makes the date valid.
    const std::pair<const char*, const char*> marked[] = {{"ОплКлтДата", "ОплатаКлиента"}, {"КлтДокДата", "КлтДокПол"}, {"ОплИспДата", "ОплатаИсполнителю"},
                                                          {"ИспДокДата", "ИспДокПол"}, {"ОплДспДата", "ОплатаДиспетчеру"}, {"КлтСрокДата", "КлтСрок"},
                                                          {"ИспСрокДата", "ИспСрок"}};
    if (!money.isEmpty()) {
        // The flags of the pairs above are copied here as well, so mark and date arrive together.
        for (const Col& c : QList<Col>{{"Сумма", Number}, {"Пробег", Number}, {"Километраж", Number}, {"ИспКилометраж", Number}, {"Тоннаж", Number},
                                       {"ТоннажСумма", Number}, {"ИспТоннажСумма", Number}, {"Кубометры", Number}, {"КубометрыСумма", Number},
                                       {"ИспКубометрыСумма", Number}, {"СуммаКлиенту", Number}, {"ОплатаКлиента", Flag}, {"КлтДокПол", Flag},
                                       {"КлтДокИнфо", Text}, {"СуммаИсполнителю", Number}, {"ОплатаИсполнителю", Flag}, {"ИспДокПол", Flag},
                                       {"ИспДокИнфо", Text}, {"СуммаДиспетчеру", Number}, {"ОплатаДиспетчеру", Flag}, {"СуммаПрибыли", Number},
                                       {"Нал", Integer}, {"NalToWorker", Flag}, {"FixWorkerMoney", Flag}, {"КлтСрок", Flag}, {"ИспСрок", Flag},
                                       {"WrkNal", Integer}, {"Валюта_ID", Integer}, {"ВалютаКлт", Number}, {"ВалютаИсп", Number}})
            pay.append({QString::fromUtf8(c.name), value(QStringLiteral("Оплата"), m, c)});
        // For example, with ОплатаКлиента off, a date left in ОплКлтДата is not taken over and the
        // column becomes empty.
        for (const auto& [date, flag] : marked)
            pay.append({QString::fromUtf8(date), m_file.GetBoolValue(m.value(QString::fromUtf8(flag))) ? DateValue(m.value(QString::fromUtf8(date)))
                                                                                                       : QVariant()});
    }
    // Outside the condition, so an order without money in the file still gets a row, holding just
    // its order ID.
    copy(QStringLiteral("Оплата"), m, {}, pay);

    // The child rows under the new order.
    for (const Row& r : sourceRows(QStringLiteral("select * from Инфо where Заказ_ID=? order by ID"), {sourceId}))
        copy(QStringLiteral("Инфо"), r, {{"Позиция_ID", Integer}, {"ПозИнфо", Text}}, {{QStringLiteral("Заказ_ID"), id}});
    // As with the other child rows, the order ID is replaced by the new one, while Расход_ID goes
    // over as the number the file holds, without a look-up by name.
    for (const Row& r : sourceRows(QStringLiteral("select * from Расходные where Заказ_ID=? order by ID"), {sourceId}))
        copy(QStringLiteral("Расходные"), r, {{"Расход_ID", Integer}, {"Расходные", Number}, {"Исп_Расходные", Number}, {"ВклСчет", Flag}},
             {{QStringLiteral("Заказ_ID"), id}});
    for (const Row& r : sourceRows(QStringLiteral("select * from Доставлены where Заказ_ID=? order by ID"), {sourceId}))
        copy(QStringLiteral("Доставлены"), r,
             {{"ВидДок_ID", Integer}, {"НомерДокумента", Text}, {"Комментарий", Text}, {"Доставлен", Flag}, {"ДатаДоставки", Date}},
             {{QStringLiteral("Заказ_ID"), id}});
    return id;
}

OfficeImport::OfficeImport(AppContext& ctx, const QString& path) : m_ctx(ctx)
{
    // Tested first, so that a wrong path gives a clear message instead of a driver error.
    if (!QFileInfo(path).isFile())
        throw db::DbError(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    m_name = QStringLiteral("kv_office_import_%1").arg(g_connections.fetchAndAddRelaxed(1));
    m_source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // Built as an encoded URL, because a "?" or "#" in a folder name would otherwise end the path
    // and be read as part of the parameters.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=ro"));
    m_source.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    // The URI option is what makes SQLite understand the "file:" name with mode=ro. A file locked
    // by another program is waited for up to 5000 ms.
    m_source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_source.open())
        throw db::DbError(QStringLiteral("Файл <b>не открыт</b> как база данных: %1").arg(m_source.lastError().text()));
}

// The order is required by Qt: the member handle has to be let go before removeDatabase, which
// otherwise warns that the connection is still in use.
OfficeImport::~OfficeImport()
{
    m_source.close();
    m_source = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// Doubles as the test that the file is one of the program's. SQLite can open a file that is no
// database without complaint and fail at the first query, so that error is replaced here by a
// message the user understands.
int OfficeImport::OrderCount()
{
    Copier c(m_ctx, m_source);
    try {
        return c.sourceRows(QStringLiteral("select count(*) as cnt from Заказы"), {}).value(0).value(QStringLiteral("cnt")).toInt();
    } catch (const db::DbError&) {
        throw db::DbError(QStringLiteral("Файл <b>не является базой данных</b> программы."));
    }
}

namespace {

// An order is recognised by its creation time, brought to one text form to the second, because the
// two databases may store the same moment differently.
QString Identity(const QVariant& created)
{
    return db::parseDateTime(created).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace

OfficeImport::Result OfficeImport::Run(bool manualNumbers, bool separateNumbers, const ImportProgress& progress)
{
    Result result;
    db::Database& db = m_ctx.db();
    Copier c(m_ctx, m_source);
    // Covers the whole run, so orders, copied clients and log lines are committed together at the
    // end or not at all.
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    // What this database holds, read once; not extended during the run.
    QSet<QString> held;
    {
        // Since the set is not extended, two orders in the file created in the same second are
        // both copied; only those here before the run count as present.
        Query q(db, QStringLiteral("select Создано from Заказы"));
        for (q.open(); !q.eof(); q.next())
            held.insert(Identity(q.value(QStringLiteral("Создано"))));
    }
    // File order matters: new IDs and any automatic numbers are given out in the sequence of the
    // old IDs.
    const QList<Row> orders = c.sourceRows(QStringLiteral("select * from Заказы order by ID"), {});
    QStringList log;
    for (int k = 0; k < orders.size(); ++k) {
        const Row& o = orders[k];
        // Tested before the negative client ID, so an order that is both is counted as present.
        if (held.contains(Identity(o.value(QStringLiteral("Создано")))))
            ++result.present;
        else if (o.value(QStringLiteral("Клиент_ID")).toInt() < 0)
            ++result.trashed;
        else {
            const int id = c.copyOrder(o, manualNumbers, separateNumbers);
            result.ids << id;
            log << QStringLiteral("Импорт заказа %1").arg(id);
            ++result.copied;
        }
        // Called after each order, skipped ones included, with the count done and the total: (1,
        // 50) to (50, 50). A false answer after the last order still gives up the whole run.
        if (progress && !progress(k + 1, int(orders.size()))) {
            // The commit is not reached on this path, so the IDs and counts gathered so far are
            // cleared and the stopped mark alone is returned.
            result = Result{};
            result.stopped = true;
            return result;
        }
    }
    if (!result.ids.isEmpty())
        OrdersChanged(m_ctx, result.ids);
    // Written before the commit, through the same database, so the log does not name orders that
    // were not kept.
    SaveToLog(db, m_ctx.session(), log);
    tx.commit();
    return result;
}

}  // namespace kv::imports

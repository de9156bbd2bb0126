#include "imports/OrderImport.h"

#include "imports/ImportColumns.h"
#include "order/OrderNumbering.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/OrderVersions.h"
#include "shell/PayTypes.h"

namespace kv::imports::detail {

using db::Query;

OrderImporter::OrderImporter(AppContext& ctx, const ImportOptions& options) : m_ctx(ctx), m_options(options) {}

int OrderImporter::firm(const QString& name) const
{
    return FindId(m_ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Yes order by ID"),
                  {{"Firm", name}, {"Yes", m_ctx.dialect().GetBool(true)}});
}

// A row found by one column among the active rows, else made by the insert
// (whose own parameters are Value and those given) and read back by its ID.
int OrderImporter::named(const QString& table, const QString& column, const QString& value, const QString& insert,
                         std::initializer_list<std::pair<const char*, QVariant>> extra)
{
    db::Database& db = m_ctx.db();
    const int found = FindId(db, QStringLiteral("select ID from %1 where %2=:Value and Активно=:Yes order by ID").arg(table, column),
                             {{"Value", value}, {"Yes", m_ctx.dialect().GetBool(true)}});
    if (found != 0)
        return found;
    Query q(db, insert);
    q.bind(QStringLiteral("Value"), value);
    for (const auto& [name, v] : extra)
        q.bind(QString::fromUtf8(name), v);
    q.exec();
    return int(q.lastInsertId());
}

int OrderImporter::client(const QString& cell, int& payType)
{
    db::Database& db = m_ctx.db();
    const QString name = Fit(QStringLiteral("Клиенты"), QStringLiteral("Организация"), cell.trimmed(), 200);
    Query q(db, QStringLiteral("select ID, PayType from Клиенты where Организация=:Name and Активно=:Yes order by ID"));
    q.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Yes"), m_ctx.dialect().GetBool(true)).open();
    if (!q.eof()) {
        payType = q.integer(QStringLiteral("PayType"));
        return q.integer(QStringLiteral("ID"));
    }
    payType = 1;
    Query i(db, QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, PayType) values (:Name, :Full, 1)"));
    i.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Full"), Fit(QStringLiteral("Клиенты"), QStringLiteral("ПолноеНаим"), cell, 255)).exec();
    return int(i.lastInsertId());
}

// The named contact of the client, else its first active contact, else a
// new one of the name.
int OrderImporter::contact(int client, const QString& cell)
{
    db::Database& db = m_ctx.db();
    const QVariant yes = m_ctx.dialect().GetBool(true);
    const QString name = Fit(QStringLiteral("Заказчики"), QStringLiteral("ФИО"), cell.trimmed(), 60);
    int id = FindId(db, QStringLiteral("select ID from Заказчики where ФИО=:Name and Клиент_ID=:Client and Активно=:Yes order by ID"),
                    {{"Name", name}, {"Client", client}, {"Yes", yes}});
    if (id == 0)
        id = FindId(db, QStringLiteral("select ID from Заказчики where Клиент_ID=:Client and Активно=:Yes order by ID"), {{"Client", client}, {"Yes", yes}});
    if (id != 0)
        return id;
    Query i(db, QStringLiteral("insert into Заказчики (Клиент_ID, ФИО) values (:Client, :Name)"));
    i.bind(QStringLiteral("Client"), client).bind(QStringLiteral("Name"), name).exec();
    return int(i.lastInsertId());
}

int OrderImporter::performer(const QString& cell, int& payType)
{
    db::Database& db = m_ctx.db();
    const QString name = Fit(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), cell.trimmed(), 200);
    Query q(db, QStringLiteral("select ID, PayType from Исполнители where Исполнитель=:Name and Активно=:Yes order by ID"));
    q.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Yes"), m_ctx.dialect().GetBool(true)).open();
    if (!q.eof()) {
        payType = q.integer(QStringLiteral("PayType"));
        return q.integer(QStringLiteral("ID"));
    }
    payType = 1;
    Query i(db, QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, PayType) values (:Name, :Full, 1)"));
    i.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Full"), Fit(QStringLiteral("Исполнители"), QStringLiteral("ИспПолнНаим"), cell, 255)).exec();
    return int(i.lastInsertId());
}

namespace {

// A pay type named as in the lists ("с НДС", "наличными"...), compared
// without regard to case; nullopt for any other text.
std::optional<int> NamedPayType(const QString& text)
{
    const QStringList& names = PayTypeNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return GetPayTypeForBase(i);
    return std::nullopt;
}

}  // namespace

bool OrderImporter::Import(RowReader& r, QList<int>& ids, QStringList& log)
{
    db::Database& db = m_ctx.db();
    const db::Dialect& dialect = m_ctx.dialect();
    const QVariant yes = dialect.GetBool(true);
    if (!m_started) {
        m_started = true;
        m_firm = m_performerFirm = m_options.firmName.isEmpty() ? 0 : firm(m_options.firmName);
    }
    // Every typed cell read first: a row that does not read writes nothing.
    const QDate today = m_ctx.clock().today();
    const std::optional<QDateTime> start = r.dateTime(4), end = r.dateTime(5);
    const std::optional<double> sum = r.number(25), performerSum = r.number(30), dispatcherSum = r.number(35), bonus = r.number(37),
                                distance = r.number(43);
    struct Mark {
        int code;
        const char* flag;
        const char* date;
        std::optional<QDate> value;
    };
    Mark marks[] = {{27, "КлтСрок", "КлтСрокДата", {}},     {28, "ОплатаКлиента", "ОплКлтДата", {}},
                    {29, "КлтДокПол", "КлтДокДата", {}},    {32, "ИспСрок", "ИспСрокДата", {}},
                    {33, "ОплатаИсполнителю", "ОплИспДата", {}}, {34, "ИспДокПол", "ИспДокДата", {}},
                    {36, "ОплатаДиспетчеру", "ОплДспДата", {}}, {38, "BonusPayment", "BonusPayDate", {}}};
    for (Mark& m : marks)
        m.value = r.date(m.code);
    if (!r.fault().isEmpty())
        return false;

    if (r.has(41))
        m_firm = m_performerFirm = firm(r.text(41));
    if (r.has(42))
        m_performerFirm = firm(r.text(42));
    int clientPay = 1;
    const int clientId = client(r.text(1), clientPay);
    const int contactId = contact(clientId, r.text(2));
    int type = FindId(db, QStringLiteral("select ID from ТС where Наименование=:Name and Активно=:Yes order by ID"), {{"Name", r.text(3)}, {"Yes", yes}});
    if (type == 0)
        type = FindId(db, QStringLiteral("select ID from ТС where Активно=:Yes order by ID"), {{"Yes", yes}});
    const QDateTime startAt = start.value_or(QDateTime(today, QTime(0, 0)));
    const QDateTime endAt = end.value_or(QDateTime(today, QTime(0, 0)));

    // A row without a performer pays its performer nothing by a kind of
    // its own: the stored "с НДС", as a new performer.
    int performerPay = 1;
    int performerId = 1, performerContact = 1, vehicle = 1, trailer = 1, driver = 1;
    if (!r.text(8).trimmed().isEmpty()) {
        performerId = performer(r.text(8), performerPay);
        if (!r.text(9).trimmed().isEmpty()) {
            const QString name = Fit(QStringLiteral("ИспКонтакты"), QStringLiteral("ФИО"), r.text(9).trimmed(), 60);
            performerContact = FindId(db, QStringLiteral("select ID from ИспКонтакты where Исп_ID=:P and ФИО=:Name and Активно=:Yes order by ID"),
                                      {{"P", performerId}, {"Name", name}, {"Yes", yes}});
            if (performerContact == 0) {
                Query i(db, QStringLiteral("insert into ИспКонтакты (Исп_ID, ФИО) values (:P, :Name)"));
                i.bind(QStringLiteral("P"), performerId).bind(QStringLiteral("Name"), name).exec();
                performerContact = int(i.lastInsertId());
            }
        }
    }
    if (const QString n = Fit(QStringLiteral("Авто"), QStringLiteral("Номер"), r.text(10).trimmed(), 30); !n.isEmpty())
        vehicle = named(QStringLiteral("Авто"), QStringLiteral("Номер"), n, QStringLiteral("insert into Авто (Марка, Номер, ТипТС_ID) values (:Value, :Value2, 1)"),
                        {{"Value2", n}});
    if (const QString n = Fit(QStringLiteral("Прицепы"), QStringLiteral("ПрицепНомер"), r.text(11).trimmed(), 30); !n.isEmpty())
        trailer = named(QStringLiteral("Прицепы"), QStringLiteral("ПрицепНомер"), n,
                        QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер) values (:Value, :Value2)"), {{"Value2", n}});
    if (const QString n = Fit(QStringLiteral("Водители"), QStringLiteral("Водитель"), r.text(12).trimmed(), 60); !n.isEmpty())
        driver = named(QStringLiteral("Водители"), QStringLiteral("Водитель"), n, QStringLiteral("insert into Водители (Водитель) values (:Value)"));

    const QVariant active = yes;
    int source = FindId(db, QStringLiteral("select ID from Источники where Наименование=:Name and Active=:Yes order by ID"), {{"Name", r.text(22)}, {"Yes", active}});
    if (source == 0)
        source = FindId(db, QStringLiteral("select ID from Источники where Умолчание=:Yes and Active=:Yes order by ID"), {{"Yes", active}});
    if (source == 0)
        source = FindId(db, QStringLiteral("select ID from Источники where Active=:Yes order by ID"), {{"Yes", active}});
    const int advert = r.text(23).isEmpty() ? 0 : FindId(db, QStringLiteral("select ID from Реклама where Наименование=:Name order by ID"), {{"Name", r.text(23)}});
    const int dispatcher = r.text(24).isEmpty() ? 0 : FindId(db, QStringLiteral("select ID from Диспетчеры where ФИО=:Name order by ID"), {{"Name", r.text(24)}});
    if (const std::optional<int> p = NamedPayType(r.text(26)))
        clientPay = *p;
    if (const std::optional<int> p = NamedPayType(r.text(31)))
        performerPay = *p;
    int creator = m_ctx.session().UserID;
    if (!r.text(40).trimmed().isEmpty())
        if (const int user = FindId(db, QStringLiteral("select ID from Пользователи where ФИО=:Name and Active=:Yes order by ID"), {{"Name", r.text(40).trimmed()}, {"Yes", active}}))
            creator = user;

    // The number of the year the order starts in, by the one numbering.
    QString number;
    if (m_options.manualNumbers)
        number = TakeNextOrderNumber(db, startAt.date().year(), m_options.separateNumbers ? m_firm : 0);

    Query o(db);
    o.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа, ОбщееВремя, ДопПодача, Тариф_ID,"));
    o.add(QStringLiteral("Загрузка, Разгрузка, Межгород, Экспедирование, Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, Прицеп_ID, Водитель_ID,"));
    o.add(QStringLiteral("Источник_ID, Реклама_ID, Диспетчер_ID, Груз, Мест, Вес, Объем, Комплектация, Условия, ТипЗагр, ТипВыгр, Заметки,"));
    o.add(QStringLiteral("Создано, Creator_ID, Фирма_ID, ФирмаИсп_ID, CltNum, OrderNum) values (:Client, :Contact, :Type, :Start, :End, :Minutes, 0, 0,"));
    o.add(QStringLiteral(":Load, :Unload, :No, :No, :Performer, :PContact, :Vehicle, :Trailer, :Driver, :Source, :Advert, :Dispatcher,"));
    o.add(QStringLiteral(":Cargo, :Places, :Weight, :Volume, :Kit, :Terms, :LoadKind, :UnloadKind, :Notes, :Created, :Creator, :Firm, :PFirm, :CltNum, :Number)"));
    const QString t = QStringLiteral("Заказы");
    o.bind(QStringLiteral("Client"), clientId).bind(QStringLiteral("Contact"), contactId).bind(QStringLiteral("Type"), type);
    o.bind(QStringLiteral("Start"), startAt).bind(QStringLiteral("End"), endAt);
    o.bind(QStringLiteral("Minutes"), int(std::llabs(startAt.secsTo(endAt)) / 60));
    o.bind(QStringLiteral("Load"), Fit(t, QStringLiteral("Загрузка"), r.text(6), 0, true));
    o.bind(QStringLiteral("Unload"), Fit(t, QStringLiteral("Разгрузка"), r.text(7), 0, true));
    o.bind(QStringLiteral("No"), dialect.GetBool(false));
    o.bind(QStringLiteral("Performer"), performerId).bind(QStringLiteral("PContact"), performerContact).bind(QStringLiteral("Vehicle"), vehicle);
    o.bind(QStringLiteral("Trailer"), trailer).bind(QStringLiteral("Driver"), driver).bind(QStringLiteral("Source"), source);
    o.bind(QStringLiteral("Advert"), advert).bind(QStringLiteral("Dispatcher"), dispatcher);
    o.bind(QStringLiteral("Cargo"), Fit(t, QStringLiteral("Груз"), r.text(13), 255));
    o.bind(QStringLiteral("Places"), Fit(t, QStringLiteral("Мест"), r.text(14), 10));
    o.bind(QStringLiteral("Weight"), Fit(t, QStringLiteral("Вес"), r.text(15), 10));
    o.bind(QStringLiteral("Volume"), Fit(t, QStringLiteral("Объем"), r.text(16), 10));
    o.bind(QStringLiteral("Kit"), Fit(t, QStringLiteral("Комплектация"), r.text(17), 100));
    o.bind(QStringLiteral("Terms"), Fit(t, QStringLiteral("Условия"), r.text(18), 255));
    o.bind(QStringLiteral("LoadKind"), Fit(t, QStringLiteral("ТипЗагр"), r.text(19), 60));
    o.bind(QStringLiteral("UnloadKind"), Fit(t, QStringLiteral("ТипВыгр"), r.text(20), 60));
    o.bind(QStringLiteral("Notes"), Fit(t, QStringLiteral("Заметки"), r.text(21), 0, true));
    o.bind(QStringLiteral("Created"), m_ctx.clock().now()).bind(QStringLiteral("Creator"), creator);
    o.bind(QStringLiteral("Firm"), m_firm).bind(QStringLiteral("PFirm"), m_performerFirm);
    o.bind(QStringLiteral("CltNum"), Fit(t, QStringLiteral("CltNum"), r.text(39)));
    o.bind(QStringLiteral("Number"), Fit(t, QStringLiteral("OrderNum"), number)).exec();
    const int orderId = int(o.lastInsertId());

    const Money orderSum = Money::fromDouble(sum.value_or(0)), toPerformer = Money::fromDouble(performerSum.value_or(0)),
                toDispatcher = Money::fromDouble(dispatcherSum.value_or(0)), bonusSum = Money::fromDouble(bonus.value_or(0));
    QStringList columns{QStringLiteral("Заказ_ID"), QStringLiteral("Пробег"), QStringLiteral("Нал"), QStringLiteral("WrkNal"), QStringLiteral("Сумма"),
                        QStringLiteral("СуммаКлиенту"), QStringLiteral("СуммаИсполнителю"), QStringLiteral("СуммаДиспетчеру"), QStringLiteral("BonusSum"),
                        QStringLiteral("СуммаПрибыли")};
    QVariantList values{orderId, distance.value_or(0), clientPay, performerPay, QVariant::fromValue(orderSum), QVariant::fromValue(orderSum),
                        QVariant::fromValue(toPerformer), QVariant::fromValue(toDispatcher), QVariant::fromValue(bonusSum),
                        QVariant::fromValue(orderSum - toPerformer - toDispatcher - bonusSum)};
    for (const Mark& m : marks) {
        columns << QString::fromUtf8(m.flag) << QString::fromUtf8(m.date);
        values << dialect.GetBool(m.value.has_value()) << (m.value ? QVariant(QDateTime(*m.value, QTime(0, 0))) : QVariant());
    }
    QStringList params;
    for (int i = 0; i < columns.size(); ++i)
        params << QStringLiteral(":v%1").arg(i);
    Query pay(db, QStringLiteral("insert into Оплата (%1) values (%2)").arg(columns.join(u','), params.join(u',')));
    for (int i = 0; i < values.size(); ++i)
        pay.bind(QStringLiteral("v%1").arg(i), values[i]);
    pay.exec();

    ids << orderId;
    log << QStringLiteral("Импорт заказа № %1").arg(orderId);
    return true;
}

void OrderImporter::Finish(const QList<int>& ids)
{
    if (!ids.isEmpty())
        OrdersChanged(m_ctx, ids);
}

}  // namespace kv::imports::detail

/*
 * Builds the twelve tables of the CRM exchange, each a list of text rows whose cells are addressed
 * by column number. For each list RefreshLists calls LoadLocal to read the database, posts a
 * request for the matching remote structure if there is one, lets MergeRemote put the answer into
 * the rows and then sorts them. Column 0 holds the local ID and column 1 the CRM link; an empty
 * link means not linked, and an empty ID marks a row that came from the CRM alone. The title,
 * field and column tables depend on each other by position and must change together.
 */
#include "crmexchange/CrmLists.h"

#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmProtocol.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace kv::crmexchange {

using db::Query;

namespace {

QString ls(const char* utf8) { return QString::fromUtf8(utf8); }

// Also builds the remote field names, so the order of the arguments matters: other tables refer to
// these entries by index.
QStringList titlesOf(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* t : list)
        out << QString::fromUtf8(t);
    return out;
}

// Up to 15 significant digits without trailing zeros and with a decimal comma: 13.60 becomes
// "13,6". A null gives empty text rather than "0", which VehicleVolume treats as a missing
// dimension.
QString numberText(const Query& q, const QString& field)
{
    if (q.isNull(field))
        return {};
    return QString::number(q.number(field), 'g', 15).replace(u'.', u',');
}

QString moneyText(const Query& q, const QString& field)
{
    return q.money(field).toDecimalString().replace(u'.', u',');
}

// The format is read as Latin-1, so it can hold only pattern letters and plain punctuation. A date
// that is not valid gives empty text.
QString dateText(const Query& q, const QString& field, const char* format)
{
    const QDateTime d = q.dateTime(field);
    return d.isValid() ? d.toString(QString::fromLatin1(format)) : QString();
}

// A stored 0 becomes empty text, so MergeRemote can recognise an unlinked row by an empty column 1
// alone.
QString linkText(const Query& q)
{
    const qlonglong v = q.int64(QStringLiteral("RBS_ID"));
    return v != 0 ? QString::number(v) : QString();
}

QString cut255(const QString& t) { return db::LeftText(t, 255); }

// Pending events are handled here, so slots may run in the middle of LoadLocal while its query is
// still open. The test lets the code also run where no application object exists.
void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The sort column of a list the CRM lists; -1 for the others.
int sortColumn(ListId id)
{
    switch (id) {
    case ListId::Contacts:
    // The person's name stands in column 4 here, behind the two owner columns 2 and 3.
    case ListId::WorkerContacts: return 4;
    case ListId::ClientDetails:
    // Column 3 is the full name; column 2, the owner, is left empty by both LoadLocal and
    // MergeRemote.
    case ListId::WorkerDetails: return 3;
    case ListId::Firms:
    case ListId::Orders:
    case ListId::Invoices: return -1;
    default: return 2;
    }
}

// Tells whether a CRM record with no linked local row becomes a new row. Clients and Workers read
// the same remote structure, as do the two contact lists, so an unlinked record is added only on
// the client side. The details lists return from MergeRemote before this is asked.
bool addsRemote(ListId id)
{
    return id == ListId::Clients || id == ListId::Contacts || id == ListId::Transport || id == ListId::Drivers
           || id == ListId::Users;
}

// The list column of each remote field (-1: not shown), in RemoteFields order.
QList<int> remoteColumns(ListId id)
{
    switch (id) {
    case ListId::Clients:
    case ListId::Workers: return {1, 2, 3, 4, 5};
    case ListId::Contacts:
    case ListId::WorkerContacts: return {1, 3, 4, 5, 6, 7, 8, 9};
    case ListId::ClientDetails:
    // The record's own id goes to the last column, 14, because column 1 of these lists already
    // holds the link of the client or worker that owns the details.
    case ListId::WorkerDetails: return {14, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // One entry for each of the 17 remote fields: field 7, tonnage, goes to column 9. Fields 9 and
    // 13 are requested but not shown. Column 8 has no field, since the volume is computed from
    // columns 5 to 7.
    case ListId::Transport: return {1, 2, 3, 4, 5, 6, 7, 9, 10, -1, 11, 14, 15, -1, 13, 12, 16};
    case ListId::Drivers: return {1, 2, 5, 3, 4, 6, 7, 8, 9, 10, 11, 13, 12, 14};
    case ListId::Users: return {1, 2};
    default: return {};
    }
}

// The record's value as the list shows it.
QString shown(ListId id, int column, const QString& value)
{
    if (id == ListId::Transport) {
        if (column >= 5 && column <= 7)
            return QString(value).replace(u'.', u',');
        if ((column == 9 || column == 10 || column == 16) && value == u"0")
            return {};
        if (column == 11 || column == 13)
            return RBSDateToText(value);
    }
    if (id == ListId::Drivers && column == 12)
        return RBSDateToText(value);
    return value;
}

// Creates every cell at once, so the callers can assign by index. The width must come from the
// list's titles, or an index such as r[14] would fall outside the row.
QStringList emptyRow(int columns)
{
    QStringList r;
    for (int i = 0; i < columns; ++i)
        r << QString();
    return r;
}

}  // namespace

// Exact comparison, first match wins, -1 if there is none. Searching for empty text finds the
// first row whose cell is empty, so a caller looking for a link has to rule out an empty one
// itself.
int CrmList::find(int column, const QString& text) const
{
    for (int r = 0; r < rows.size(); ++r)
        if (column < rows[r].size() && rows[r][column] == text)
            return r;
    return -1;
}

// The names are picked by the numeric value of the id, so they must stay in the order of ListId.
// PageCaption and LoadCaption rely on the same order; a list added or moved has to be added or
// moved in all three.
QString GridName(ListId id)
{
    static const char* names[] = {"ClientGrid", "ContactGrid", "FirmGrid", "WorkerGrid", "WorkerContactGrid",
                                  "WorkerFirmGrid", "TransportGrid", "DriverGrid", "UserGrid", "OrgGrid",
                                  "OrderGrid", "InvoiceGrid"};
    return QString::fromLatin1(names[int(id)]);
}

QString PageCaption(ListId id)
{
    static const char* captions[] = {"Клиенты", "Контакты Клт", "Реквизиты Клт", "Исполнители", "Контакты Исп",
                                     "Реквизиты Исп", "Транспорт", "Водители", "Сотрудники", "Фирмы", "Заказы", "Счета"};
    return QString::fromUtf8(captions[int(id)]);
}

// The number of titles sets the row width in LoadLocal and MergeRemote, and the positions are the
// column numbers used by LoadLocal, remoteColumns, shown and sortColumn. Inserting a title in the
// middle shifts all of these.
QStringList ColumnTitles(ListId id)
{
    switch (id) {
    case ListId::Clients:
    case ListId::Workers: return titlesOf({"ID", "RBS_ID", "Наименование", "Адрес", "Телефон", "E-mail"});
    case ListId::Contacts:
    case ListId::WorkerContacts:
        return titlesOf({"ID", "RBS_ID", id == ListId::Contacts ? "Клиент_ID" : "Исп_ID", "Owner", "ФИО", "Телефон",
                         "Доп. телефон", "E-mail", "Skype", "ICQ"});
    case ListId::ClientDetails:
    case ListId::WorkerDetails:
        // Here the second column is the link of the owning client or worker, and the record's own
        // link is the last column.
        return titlesOf({"ID", id == ListId::ClientDetails ? "RBS_CLT_ID" : "RBS_WRK_ID", "Owner", "Полное наименование",
                         "ИНН", "КПП", "ОГРН", "ОКПО", "Юридический адрес", "Фактический адрес", "Почтовый адрес",
                         "В лице", "Основание", "ФИО подписанта", "RBS_ID"});
    case ListId::Transport:
        return titlesOf({"ID", "RBS_ID", "Марка а/м", "Номер а/м", "Тип транспорта", "Длина", "Ширина", "Высота",
                         "Объем", "Тоннаж", "Количество паллет", "Сан.обработка", "Диагностическая карта",
                         "Срок действия ДК", "Тахограф", "ГЛОНАСС", "Год выпуска"});
    case ListId::Drivers:
        return titlesOf({"ID", "RBS_ID", "Водитель", "Телефон", "Доп. телефон", "ИНН", "ВУ", "Категория ВУ",
                         "Дата выдачи и окончания", "Серия", "Номер", "Кем выдан", "Дата выдачи",
                         "Код подразделения", "Адрес прописки"});
    case ListId::Users: return titlesOf({"ID", "RBS_ID", "ФИО"});
    case ListId::Firms:
        return titlesOf({"ID", "RBS_ID", "Фирма", "Полное наименование", "НДС", "ИНН", "КПП", "ОГРН", "ОКПО",
                         "Юридический адрес", "Фактический адрес", "Почтовый адрес", "Телефон", "Директор",
                         "На основании", "В лице", "Бухгалтер", "р/с", "Услуга"});
    case ListId::Orders:
        return titlesOf({"ID", "RBS_ID", "№ заказа", "Дата создания", "Менеджер", "Источник", "Тип транспорта",
                         "Дата начала", "Дата окончания", "Загрузка", "Выгрузка", "Клиент", "Контакт Клт",
                         "Исполнитель", "Контакт Исп", "Транспорт", "Водитель", "Сумма Клт", "Сумма Исп", "Прибыль"});
    case ListId::Invoices:
        return titlesOf({"ID", "RBS_ID", "№ документа", "Дата", "Фирма", "Клиент", "Сумма", "Оплачено", "п/п",
                         "Дата оплаты"});
    }
    return {};
}

// An empty result means the list exists only locally: RefreshLists then sends no request and
// neither merges nor sorts. This holds for firms, orders and invoices.
QString RemoteStructure(ListId id)
{
    switch (id) {
    case ListId::Clients:
    case ListId::Workers: return QStringLiteral("references.companies");
    case ListId::Contacts:
    case ListId::WorkerContacts: return QStringLiteral("references.contacts");
    case ListId::ClientDetails:
    case ListId::WorkerDetails: return QStringLiteral("references.companies_details");
    case ListId::Transport: return QStringLiteral("references.transports");
    case ListId::Drivers: return QStringLiteral("references.drivers");
    case ListId::Users: return QStringLiteral("references.employees");
    default: return {};
    }
}

// The order is shared with remoteColumns, entry by entry. MergeRemote also counts on "id" being
// first, and on "owner" being second for contacts and details.
QStringList RemoteFields(ListId id)
{
    switch (id) {
    case ListId::Clients:
    case ListId::Workers: return titlesOf({"id", "name", "address", "phone", "email"});
    case ListId::Contacts:
    case ListId::WorkerContacts: return titlesOf({"id", "owner", "name", "phone", "mobile", "email", "skype", "icq"});
    case ListId::ClientDetails:
    case ListId::WorkerDetails:
        return titlesOf({"id", "owner", "name", "inn", "kpp", "ogrn", "okpo", "address_jur", "address_fact",
                         "address_post", "client_fio_rp", "client_ustav", "podpis_fio_short"});
    case ListId::Transport:
        return titlesOf({"id", "model", "gos_number", "type", "length", "width", "height", "tonnage", "number_pallets",
                         "sanitation", "date_sanitation", "tachograph", "glonass", "diagnostic_card",
                         "date_diagnostic_card", "diagnostic_card_text", "year"});
    case ListId::Drivers:
        return titlesOf({"id", "name", "inn", "phone", "phone_add", "driver_license", "driver_category", "driver_date",
                         "passport_series", "passport_number", "passport_issue", "passport_code", "passport_date",
                         "passport_address"});
    case ListId::Users: return titlesOf({"id", "name"});
    default: return {};
    }
}

QString LoadCaption(ListId id)
{
    static const char* what[] = {"клиентов", "контактных лиц", "реквизитов клиентов", "исполнителей",
                                 "контактных лиц", "реквизитов исполнителей", "транспорта", "водителей",
                                 "сотрудников", "фирм", "заказов", "счетов"};
    return QStringLiteral("Обмен с РосБизнесСофт — Загрузка ") + QString::fromUtf8(what[int(id)]);
}

// A phone cell may hold several lines: "111\n222\n333" gives "111" here and "222\n333" from
// PhoneExtra. Without a line break the whole text is the main phone and the extra one is empty.
QString PhoneMain(const QString& phone)
{
    const qsizetype n = phone.indexOf(u'\n');
    return n < 0 ? phone : phone.left(n);
}

QString PhoneExtra(const QString& phone)
{
    const qsizetype n = phone.indexOf(u'\n');
    return n < 0 ? QString() : cut255(phone.mid(n + 1));
}

// Splits at the first slash: "123/456" gives "123" here and "456" from KppOf. Text without a slash
// counts wholly as the first part, and KppOf then returns empty text.
QString InnOf(const QString& innKpp)
{
    const qsizetype n = innKpp.indexOf(u'/');
    return n < 0 ? innKpp : innKpp.left(n);
}

QString KppOf(const QString& innKpp)
{
    const qsizetype n = innKpp.indexOf(u'/');
    return n < 0 ? QString() : cut255(innKpp.mid(n + 1));
}

// Expects four lines: series and number, date, issuer, code. For "45 09  123456" the first double
// space separates series "45 09" from number "123456", so a single space inside the series does no
// harm. Lines that are not there give empty parts.
PassportParts SplitPassport(const QString& passport)
{
    QString text = passport;
    // The pair goes first; replacing the lone carriage return before it would turn each "\r\n"
    // into two line breaks and shift the date, issuer and code down.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    PassportParts p;
    const QString first = lines.value(0);
    const qsizetype gap = first.indexOf(QStringLiteral("  "));
    if (gap < 0) {
        // Without a double space nothing marks where a series ends, so the whole line is kept as
        // the number.
        p.number = first;
    } else {
        p.series = first.left(gap);
        p.number = first.mid(gap + 2, 20);
    }
    p.date = lines.value(1);
    p.issuer = lines.value(2);
    p.code = lines.value(3);
    return p;
}

// Writes the line order that SplitPassport reads. Empty parts still get their line break, which
// keeps the later parts on their own lines. With no series, trimming removes the leading double
// space and the number stands alone, as SplitPassport expects.
QString JoinPassport(const PassportParts& p)
{
    const QString first = QString(CollapseSpaces(p.series) + QStringLiteral("  ") + CollapseSpaces(p.number)).trimmed();
    return first + u'\n' + p.date.trimmed() + u'\n' + p.issuer.trimmed() + u'\n' + p.code.trimmed() + u'\n';
}

// Accepts a decimal comma or point and answers with a comma: "13,6", "2,45" and "2,7" give 89.964,
// shown as "89,96". An empty dimension makes the result "0,00", while text that is not a number
// makes it empty.
QString VehicleVolume(const QString& length, const QString& width, const QString& height)
{
    double product = 1;
    for (const QString& v : {length, width, height}) {
        const QString t = v.trimmed();
        if (t.isEmpty()) {
            product = 0;
            // Goes on rather than returning, so that a later dimension that is not a number still
            // yields empty text; otherwise the zero survives the remaining factors.
            continue;
        }
        bool ok = false;
        const double d = QString(t).replace(u',', u'.').toDouble(&ok);
        if (!ok)
            return {};
        product *= d;
    }
    return QString::asprintf("%.2f", product).replace(u'.', u',');
}

// Reads one list from the database in two steps chosen by id: the first switch builds the query,
// the second fills the cells of each record. Every query must supply ID and RBS_ID, which are read
// for all lists, and each cell index must match ColumnTitles.
CrmList LoadLocal(AppContext& ctx, ListId id)
{
    CrmList list;
    list.titles = ColumnTitles(id);
    const int columns = int(list.titles.size());
    db::Database& d = ctx.db();
    Query q(d);
    switch (id) {
    case ListId::Clients:
    case ListId::ClientDetails:
        // Clients and their details are two views of the same records. UserCond is appended
        // straight after a complete condition, so it has to bring its own leading "and".
        q.add(ls("select * from Клиенты where Активно=:A ") + ctx.session().UserCond);
        q.add(ls("order by Организация"));
        break;
    case ListId::Contacts:
        // Only the contacts of the clients the user may see, as the clients.
        q.add(ls("select * from Заказчики where Активно=:A"));
        // The "1=1" gives UserCond a condition to attach to, as in the client query. With a blank
        // UserCond the restriction is dropped altogether, so contacts are then listed whatever
        // their Клиент_ID.
        if (!ctx.session().UserCond.trimmed().isEmpty())
            q.add(ls("and Клиент_ID in (select Клиенты.ID from Клиенты where 1=1 ") + ctx.session().UserCond + u')');
        q.add(ls("order by ФИО, ID"));
        break;
    case ListId::Workers:
    case ListId::WorkerDetails: q.add(ls("select * from Исполнители where Активно=:A order by Исполнитель, ID")); break;
    case ListId::WorkerContacts: q.add(ls("select * from ИспКонтакты where Активно=:A and Исп_ID>0 order by ФИО, ID")); break;
    case ListId::Transport:
        // An inner join: a vehicle whose ТипТС_ID matches no ТС record does not appear in the
        // list.
        q.add(ls("select Авто.*, ТС.Наименование as ТипНаим from Авто, ТС where Авто.Активно=:A and ТС.ID=Авто.ТипТС_ID"));
        q.add(ls("order by Авто.ID"));
        break;
    case ListId::Drivers: q.add(ls("select * from Водители where Активно=:A order by ID")); break;
    case ListId::Users: q.add(ls("select * from Пользователи where Active=:A order by ФИО, ID")); break;
    case ListId::Firms: q.add(ls("select * from Фирмы where Active=:A order by Firm, ID")); break;
    case ListId::Orders:
        // The joins are inner ones: an order appears only if it has a payment record, a source and
        // a vehicle type, and it would appear twice with two payment records. Finished orders and
        // those without a client are left out.
        q.add(ls("select Заказы.ID, НачалоЗаказа, ОкончаниеЗаказа, Создано, OrderNum, Creator_ID, Загрузка, Разгрузка,"));
        q.add(ls("Клиент_ID, Заказчик_ID, Исполнитель_ID, ИспКонтакт_ID, Автомобиль_ID, Водитель_ID, RBS_ID,"));
        q.add(ls("Сумма, СуммаИсполнителю, СуммаПрибыли, Источники.Наименование as Источник, ТС.Наименование as Тип"));
        q.add(ls("from Заказы, Оплата, Источники, ТС where Оплата.Заказ_ID=Заказы.ID"));
        q.add(ls("and Источники.ID=Заказы.Источник_ID and ТС.ID=Заказы.ТипТС_ID and Done=:D and Клиент_ID>0"));
        q.add(ls("order by Заказы.ID"));
        q.bind(QStringLiteral("D"), false);
        break;
    case ListId::Invoices:
        q.add(ls("select ID, ДатаДок, НомерДок, Постфикс, Клиент_ID, СуммаДок, СуммаОплач, PaymentOrder, ДатаОплСч, Фир_ID, RBS_ID"));
        q.add(ls("from Платежи where ПлатДок=1 order by ID"));
        break;
    }
    // The order and invoice queries have no :A parameter, so the binding depends on the text built
    // above.
    if (q.text().contains(u":A"))
        q.bind(QStringLiteral("A"), true);
    q.open();
    for (; !q.eof(); q.next()) {
        processEvents();
        QStringList r = emptyRow(columns);
        // For the details lists these two cells are the ID and link of the client or worker
        // itself, which is how MergeRemote later finds the row by owner.
        r[0] = q.str(QStringLiteral("ID"));
        r[1] = linkText(q);
        switch (id) {
        case ListId::Clients:
            r[2] = q.str(ls("Организация"));
            r[3] = q.str(ls("Адрес"));
            r[4] = q.str(ls("КлтТел"));
            r[5] = q.str(ls("EMAIL"));
            break;
        case ListId::Workers:
            r[2] = q.str(ls("Исполнитель"));
            r[3] = q.str(ls("ИспАдрес"));
            r[4] = q.str(ls("ИспТел"));
            r[5] = q.str(ls("ИспEMAIL"));
            break;
        case ListId::Contacts:
        case ListId::WorkerContacts: {
            // Column 2 is the local owner's ID. Column 3, the owner's id in the CRM, stays empty
            // for local rows.
            r[2] = q.str(id == ListId::Contacts ? ls("Клиент_ID") : ls("Исп_ID"));
            r[4] = q.str(ls("ФИО"));
            const QString phone = q.str(ls("Телефон"));
            r[5] = PhoneMain(phone);
            r[6] = PhoneExtra(phone);
            r[7] = q.str(ls("ContactMail"));
            r[8] = q.str(ls("Skype"));
            r[9] = q.str(ls("ICQ"));
            break;
        }
        case ListId::ClientDetails:
        case ListId::WorkerDetails: {
            // The worker's fields carry the same names as the client's with this prefix. The full
            // name is the exception, with a different stem in each table, so it is chosen
            // separately.
            const QString p = id == ListId::WorkerDetails ? ls("Исп") : QString();
            const bool w = id == ListId::WorkerDetails;
            r[3] = q.str(w ? ls("ИспПолнНаим") : ls("ПолноеНаим"));
            const QString innKpp = q.str(p + ls("ИННКПП"));
            r[4] = InnOf(innKpp);
            r[5] = KppOf(innKpp);
            r[6] = q.str(p + ls("ОГРН"));
            r[7] = q.str(p + ls("ОКПО"));
            r[8] = q.str(p + ls("Адрес"));
            r[9] = q.str(p + ls("ФактАдрес"));
            r[10] = q.str(p + ls("ПочтАдрес"));
            r[11] = q.str(p + ls("ВЛице"));
            r[12] = q.str(p + ls("НаОсновании"));
            r[13] = q.str(p + ls("Подпись"));
            break;
        }
        case ListId::Transport:
            r[2] = q.str(ls("Марка"));
            r[3] = q.str(ls("Номер"));
            r[4] = q.str(ls("ТипНаим"));
            r[5] = numberText(q, ls("Длина"));
            r[6] = numberText(q, ls("Ширина"));
            r[7] = numberText(q, ls("Высота"));
            // Computed from the texts just placed in columns 5 to 7, so it has to follow them.
            r[8] = VehicleVolume(r[5], r[6], r[7]);
            r[9] = numberText(q, ls("ГП"));
            r[10] = q.str(ls("КЕ"));
            r[11] = dateText(q, ls("San"), "dd.MM.yyyy");
            r[12] = q.str(ls("DiagCard"));
            r[13] = dateText(q, ls("DiagDate"), "dd.MM.yyyy");
            r[14] = q.boolean(ls("Tach")) ? QStringLiteral("1") : QString();
            r[15] = q.boolean(ls("Navi")) ? QStringLiteral("1") : QString();
            r[16] = q.str(ls("MadeYear"));
            break;
        case ListId::Drivers: {
            r[2] = q.str(ls("Водитель"));
            const QString phone = q.str(ls("Телефон"));
            r[3] = PhoneMain(phone);
            r[4] = PhoneExtra(phone);
            r[5] = q.str(ls("ИНН"));
            r[6] = q.str(ls("DriverDoc"));
            r[7] = q.str(ls("DriveCat"));
            r[8] = q.str(ls("DriveCatInfo"));
            const PassportParts p = SplitPassport(q.str(ls("Паспорт")));
            r[9] = p.series;
            r[10] = p.number;
            r[11] = p.issuer;
            r[12] = p.date;
            r[13] = p.code;
            r[14] = q.str(ls("Прописка"));
            break;
        }
        case ListId::Users: r[2] = q.str(ls("ФИО")); break;
        case ListId::Firms: {
            r[2] = q.str(ls("Firm"));
            r[3] = q.str(ls("FirmFullName"));
            // The rate is not read from the database: a firm is either flagged WithoutNDS and
            // shows 0, or shows the fixed 20.
            r[4] = q.boolean(ls("WithoutNDS")) ? QStringLiteral("0") : QStringLiteral("20");
            const QString innKpp = q.str(ls("INNKPP"));
            r[5] = InnOf(innKpp);
            r[6] = KppOf(innKpp);
            r[7] = q.str(ls("OGRN"));
            r[8] = q.str(ls("OKPO"));
            r[9] = q.str(ls("Address"));
            r[10] = q.str(ls("FaktAddress"));
            r[11] = q.str(ls("PostAddress"));
            r[12] = q.str(ls("Phone"));
            r[13] = q.str(ls("DirMark"));
            r[14] = q.str(ls("ClientBasis"));
            r[15] = q.str(ls("ClientDirector"));
            r[16] = q.str(ls("BuhMark"));
            r[17] = q.str(ls("BankAccount"));
            const QString service = q.str(ls("ServiceTitle"));
            r[18] = service.isEmpty() ? ls("Транспортные услуги") : service;
            break;
        }
        case ListId::Orders: {
            const QString num = q.str(ls("OrderNum"));
            // An order without a number of its own is shown under its ID.
            r[2] = num.isEmpty() ? r[0] : num;
            r[3] = dateText(q, ls("Создано"), "dd.MM.yyyy hh:mm");
            // This cell and columns 11 to 16 hold local IDs, not names, although the titles read
            // like names. The firm and client cells of an invoice do the same.
            r[4] = q.str(ls("Creator_ID"));
            r[5] = q.str(ls("Источник"));
            r[6] = q.str(ls("Тип"));
            r[7] = dateText(q, ls("НачалоЗаказа"), "dd.MM.yyyy hh:mm");
            r[8] = dateText(q, ls("ОкончаниеЗаказа"), "dd.MM.yyyy hh:mm");
            r[9] = q.str(ls("Загрузка"));
            r[10] = q.str(ls("Разгрузка"));
            r[11] = q.str(ls("Клиент_ID"));
            r[12] = q.str(ls("Заказчик_ID"));
            r[13] = q.str(ls("Исполнитель_ID"));
            r[14] = q.str(ls("ИспКонтакт_ID"));
            r[15] = q.str(ls("Автомобиль_ID"));
            r[16] = q.str(ls("Водитель_ID"));
            r[17] = moneyText(q, ls("Сумма"));
            r[18] = moneyText(q, ls("СуммаИсполнителю"));
            r[19] = moneyText(q, ls("СуммаПрибыли"));
            break;
        }
        case ListId::Invoices: {
            // The number as printed: with its postfix, the postfix alone
            // for a document without a number of its own.
            const int n = q.integer(ls("НомерДок"));
            r[2] = DocumentNumberText(n, q.str(ls("Постфикс")));
            r[3] = dateText(q, ls("ДатаДок"), "dd.MM.yyyy");
            r[4] = q.str(ls("Фир_ID"));
            r[5] = q.str(ls("Клиент_ID"));
            r[6] = moneyText(q, ls("СуммаДок"));
            r[7] = moneyText(q, ls("СуммаОплач"));
            r[8] = q.str(ls("PaymentOrder"));
            r[9] = dateText(q, ls("ДатаОплСч"), "dd.MM.yyyy");
            break;
        }
        }
        if (id == ListId::ClientDetails || id == ListId::WorkerDetails)
            r[14].clear();
        // Keeps the row as the database gave it, under its local ID, while MergeRemote may
        // overwrite the copy in rows.
        list.loaded.insert(r[0], r);
        list.rows.append(r);
    }
    return list;
}

// Puts the CRM records into the rows of LoadLocal. Details are matched by owner, the other lists
// by the record's own id. Linked rows take the remote values only under crmPriority; unlinked
// records become new rows where addsRemote allows it.
void MergeRemote(ListId id, CrmList& list, const QList<QStringList>& records, const CrmSettings& s)
{
    const QList<int> columns = remoteColumns(id);
    const int width = int(list.titles.size());
    const bool contacts = id == ListId::Contacts || id == ListId::WorkerContacts;
    if (id == ListId::ClientDetails || id == ListId::WorkerDetails) {
        for (const QStringList& rec : records) {
            const int row = list.find(1, rec.value(1));
            // The empty test is needed because find would match an empty owner with the first
            // unlinked row. Only the first row with the link is filled, and a later record of the
            // same owner overwrites an earlier one.
            if (rec.value(1).isEmpty() || row < 0)
                continue;
            QStringList& r = list.rows[row];
            // The link is stored whatever the priority; only the values below depend on it.
            r[14] = rec.value(0);
            if (s.crmPriority())
                for (int i = 2; i < columns.size(); ++i)
                    r[columns[i]] = rec.value(i);
        }
        return;
    }
    // The links the local rows carry.
    QSet<QString> linked;
    for (const QStringList& r : list.rows)
        if (!r[0].isEmpty() && !r[1].isEmpty())
            linked.insert(r[1]);
    for (const QStringList& rec : records) {
        const QString remoteId = rec.value(0).trimmed();
        // An id the link column cannot hold (no whole number, 0, past the
        // column) could never be found again: a record made of it would be
        // made anew by every later import.
        bool whole = false;
        // toInt gives 0 for text such as "12.5" and for "3000000000", which is past the int range,
        // so both are skipped like a plain "0".
        if (remoteId.toInt(&whole) == 0 || !whole)
            continue;
        // An owner of 0 means the contact belongs to no company.
        if (contacts && rec.value(1) == u"0")
            continue;
        if (!linked.contains(remoteId)) {
            // The search catches an id that comes twice in one answer: the first record has
            // already been appended, but is not in linked.
            if (!addsRemote(id) || list.find(1, remoteId) >= 0)
                continue;
            // Column 0 stays empty, which tells this row from one that has a local record.
            QStringList r = emptyRow(width);
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i] >= 0)
                    r[columns[i]] = shown(id, columns[i], rec.value(i));
            if (id == ListId::Transport)
                r[8] = VehicleVolume(r[5], r[6], r[7]);
            list.rows.append(r);
            continue;
        }
        if (!s.crmPriority())
            continue;
        // Goes through all rows instead of stopping at the first, since several local records may
        // carry the same link.
        for (QStringList& r : list.rows) {
            if (r[1] != remoteId || r[0].isEmpty())
                continue;
            for (int i = 1; i < columns.size(); ++i)
                if (columns[i] >= 2 && !(contacts && columns[i] == 3))
                    r[columns[i]] = shown(id, columns[i], rec.value(i));
            // The dimensions may have just been replaced, so the volume from LoadLocal no longer
            // fits them.
            if (id == ListId::Transport)
                r[8] = VehicleVolume(r[5], r[6], r[7]);
        }
    }
}

void SortList(ListId id, CrmList& list)
{
    const int c = sortColumn(id);
    if (c < 0)
        return;
    // Compares by the rules of the current locale. Rows with equal names keep their order: local
    // ones as the query sorted them, then the appended ones.
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [c](const QStringList& a, const QStringList& b) { return a[c].localeAwareCompare(b[c]) < 0; });
}

// Works through the lists in ListId order and stores each only when it is finished. If an
// exception escapes, the lists done so far are already replaced, while the current and later ones
// keep their former content.
void RefreshLists(AppContext& ctx, CrmConnection& connection, const CrmSettings& s, CrmLists& lists,
                  const RefreshHooks& hooks)
{
    for (int i = 0; i < kListCount; ++i) {
        const ListId id = ListId(i);
        if (hooks.step)
            hooks.step(id);
        CrmList list = LoadLocal(ctx, id);
        const QString structure = RemoteStructure(id);
        if (!structure.isEmpty()) {
            const QStringList fields = RemoteFields(id);
            QByteArray answer;
            bool listed = true;
            try {
                answer = connection.Post(ListRequest(structure, fields), false);
            } catch (const CrmError& e) {
                // An error without a status ends the whole refresh. One with a status concerns
                // this list alone: it is reported, and the local rows are stored unmerged, in the
                // order of the query.
                if (!e.status())
                    throw;
                listed = false;
                if (hooks.told)
                    hooks.told(e.title(), e.html());
            }
            if (listed) {
                const ListAnswer a = ReadListAnswer(answer, fields);
                MergeRemote(id, list, a.records, s);
                // The records that could be read are merged even from a broken answer; the notice
                // comes on top. The answer is escaped so that its markup shows as text, and cut to
                // 4000 bytes, which may split the last character. Both arguments go into one arg
                // call, so a "%2" inside the reason is not taken for a placeholder.
                if (a.broken && hooks.told)
                    hooks.told(QString(), QStringLiteral("Ответ системы <b>РосБизнесСофт</b> прочитан не весь (%1):<br>%2")
                                              .arg(a.why.toHtmlEscaped(),
                                                   QString::fromUtf8(answer.left(4000)).toHtmlEscaped()));
                SortList(id, list);
            }
        }
        lists[id] = std::move(list);
    }
}

}  // namespace kv::crmexchange

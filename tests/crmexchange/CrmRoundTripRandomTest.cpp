// Seeded random round trips through a CRM of the test's own making on
// 127.0.0.1: local records exported and checked field by field against a
// mapping written here, then imported back into rows of their own and
// compared again; a second run adds nothing; changes on either side travel
// as the box and the priority say. KV_CRM_SEED and KV_CRM_STEPS override the
// seed and the number of rounds.
#include "FakeCrm.h"

#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmExchange.h"
#include "crmexchange/CrmLists.h"
#include "documents/DocumentsFixture.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <random>

using namespace kv;
using namespace kv::crmexchange;
using db::Query;
using kv::test::CrmRecord;
using kv::test::FakeCrm;

namespace {

// Turns UTF-8 bytes into a QString at run time, so table and column names can come from loops over
// const char* arrays, where QStringLiteral would need a literal on the spot. With the parentheses
// this is a function call, not the u8 string prefix of the language.
QString u8(const char* s) { return QString::fromUtf8(s); }

// The CRM: records by structure, ids given in order; dates it is sent as
// dd.mm.yyyy it lists as yyyy-mm-dd.
struct Model {
    // Keyed by structure name, such as "references.companies". Within a structure the records keep
    // the order they were appended in, and a list request returns them in that order.
    QHash<QString, QList<CrmRecord>> records;
    // One counter serves all structures, so an id names one record in the whole model. The test
    // also draws from it when it puts records in by hand, which keeps those ids clear of later
    // adds.
    int nextId = 7000;
    // An add is counted only once it is about to be stored, so one answered with a fault does not
    // count. An edit is counted on arrival, even when no record matches it.
    int adds = 0, edits = 0;
    // A fault to answer with: the n-th add (counted from 1) of a structure.
    QString faultStructure;
    // The value -1 switches faults off: the count beside it only goes up from 0 and so never meets
    // a negative number.
    int faultAt = -1;
    int faultKind = 0;  // 0 cut short, 1 error status, 2 no id, 3 broken XML
    // Counts adds of faultStructure alone and is not reset here. The test sets it to 0 each time
    // it arms a fault, or faultAt would be measured from the previous run.
    int seenOfFault = 0;

    // Names the fields whose dates change form on the way in. The plain "date" of an order is not
    // among them, so it is stored as sent, with its time, and compared in that form later.
    static bool dateField(const QString& n)
    {
        return n == u"date_sanitation" || n == u"date_diagnostic_card" || n == u"passport_date";
    }

    // Plays the CRM for one request by its type, changing records as it goes. For "auth" it
    // returns nullopt, which leaves that request to FakeCrm; a type it does not know ends in
    // status 400.
    std::optional<test::FakeAnswer> answer(const test::CrmRequest& q)
    {
        if (q.type == u"auth")
            return std::nullopt;
        if (q.type == u"list") {
            XmlElement action;
            action.name = QStringLiteral("action");
            // An unknown structure yields an empty list here, so the answer is a well-formed
            // response with an action that has no items, as a CRM without such records would send.
            for (const CrmRecord& r : records.value(q.structure)) {
                XmlElement item;
                item.name = QStringLiteral("item");
                XmlElement fields;
                fields.name = QStringLiteral("fields");
                // Only the fields that were asked for are listed, and the values in the request
                // are ignored. A field the record lacks comes back empty, because value() gives a
                // default for a missing key.
                for (const auto& [n, _] : q.fields)
                    fields.children << XmlElement::field(n, r.value(n));
                item.children << fields;
                action.children << item;
            }
            XmlElement root;
            root.name = QStringLiteral("response");
            root.children << action;
            return FakeCrm::xml(WriteXml(root));
        }
        if (q.type == u"add") {
            // The order of the two conditions matters: the counter moves only when the structure
            // matches. A faulted add returns from inside this block, before anything is stored and
            // before an id is used up.
            if (q.structure == faultStructure && ++seenOfFault == faultAt) {
                switch (faultKind) {
                // The XML itself is whole and even carries an id, so only the CutShort mode of the
                // transfer makes this a failure. The caller must not take 1234 for a link.
                case 0: {
                    test::FakeAnswer a = FakeCrm::xml("<response><action><id>1234</id></action></response>");
                    a.mode = test::FakeAnswer::Mode::CutShort;
                    return a;
                }
                case 1: return FakeCrm::xml("busy", 503);
                case 2: return FakeCrm::xml("<response><action><error>нет</error></action></response>");
                default: return FakeCrm::xml("<response><action><id>12");
                }
            }
            ++adds;
            CrmRecord r;
            for (const auto& [n, v] : q.fields) {
                QString value = v;
                // 05.03.2024 is stored as 2024-03-05. Text that does not parse as a date is stored
                // as empty rather than kept as it came.
                if (dateField(n)) {
                    const QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
                    value = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
                }
                r.insert(n, value);
            }
            const int id = nextId++;
            // Set after the sent fields, so the id given by the model wins over a field of the
            // same name in the request.
            r.insert(QStringLiteral("id"), QString::number(id));
            records[q.structure].append(r);
            return FakeCrm::xml("<response><action><id>" + QByteArray::number(id) + "</id></action></response>");
        }
        if (q.type == u"edit") {
            ++edits;
            // The non-const operator[] gives references into the stored list, which is what makes
            // the edit last; records.value() would hand out a copy. Only the first match is
            // changed, and fields that are not sent keep their values. Payment orders are found by
            // the invoice they belong to, the rest by their own id.
            for (CrmRecord& r : records[q.structure])
                if (q.structure == u"documents.payment_orders"
                        ? r.value(QStringLiteral("order")) == q.attribute(QStringLiteral("order"))
                        : r.value(QStringLiteral("id")) == q.attribute(QStringLiteral("id"))) {
                    for (const auto& [n, v] : q.fields) {
                        QString value = v;
                        if (dateField(n)) {
                            const QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
                            value = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
                        }
                        r.insert(n, value);
                    }
                    return FakeCrm::xml("<response><action><structure><status>1</status></structure></action></response>");
                }
            // No record matched, so the structure comes back without the status element that a
            // successful edit carries.
            return FakeCrm::xml("<response><action><structure></structure></action></response>");
        }
        return FakeCrm::xml("", 400);
    }
};

}  // namespace

// Joins a local database, a FakeCrm server and the Model behind it. The usual order of calls is
// refresh() to fill lists from the CRM, then send() to export or ImportLists() to import; both
// work from what lists holds at that moment.
class CrmRoundTrip : public test::DocumentsTest {
protected:
    // The base SetUp runs first, since the lines below work on the context and database it
    // prepares.
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ctx.rights().ACCESS_CONTROL_USER = true;
        ctx.setSecretStore(secrets);
        ctx.setMessages(messages);
        fillFirm();
        // RBS_ID holds the CRM id of a local row throughout this test, and 0 means the row has no
        // record in the CRM yet. The firm starts active and unlinked.
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}, {QStringLiteral("RBS_ID"), 0}});
        connection.Url = crm.url();
        connection.Authorization = {{}, crm.login, crm.password};
        settings.url = crm.url();
        // The lambda captures this and reads the model member anew for each request. Assigning a
        // fresh Model later therefore resets the CRM without setting the script again.
        crm.setScript([this](const test::CrmRequest& q) { return model.answer(q); });
    }
    // Logs in and reads the lists afresh, so changes made in model become visible to the program
    // only after this call. Messages are gathered in told as "title|text". A failed ASSERT here
    // returns from refresh() only, and the calling test carries on.
    void refresh()
    {
        ASSERT_FALSE(connection.Authorize());
        RefreshLists(ctx, connection, settings, lists,
                     {{}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    }
    // Exports against the lists as they stand and does not read them again. Messages join those of
    // refresh() in told, so one check for emptiness covers both.
    ExportResult send()
    {
        return ExportLists(ctx, connection, lists, settings,
                           {{}, {}, [this](const QString& t, const QString& h) { told << t + u'|' + h; }});
    }

    // Random texts: Cyrillic, quotes, ampersands, markup, double spaces,
    // letters outside the basic plane, sometimes empty, sometimes long.
    QString text(int maxLen)
    {
        static const char* pieces[] = {"ООО", "Ромашка", "ё", "'", "\"", "&", "&amp;", "<b>", ">", "  ", " ", "Щ",
                                       "№", "«", "»", "—", "😀", "x", "7", "ИП", "д. 5", ";", "%", "_", "\\"};
        // One text in six is empty and one in six runs to at least 300 characters, long enough to
        // overrun shorter columns. The rest aim at 1 to 20 characters.
        const int mode = int(rng() % 6);
        if (mode == 0)
            return {};
        const int len = mode == 5 ? 300 : int(rng() % 20) + 1;
        QString t;
        // Length is measured with db::TextLength, the database's way of counting, not with
        // QString::size(), which counts a letter outside the basic plane as two. The loop may
        // overshoot: with len 3, a first piece of "Ромашка" already gives 7.
        while (db::TextLength(t) < len)
            t += QString::fromUtf8(pieces[rng() % (sizeof pieces / sizeof *pieces)]);
        // A maxLen of 0 means no cut at all. Callers use that to send the program texts longer
        // than its columns. None of the pieces holds a line break, so such a text stays on one
        // line of a passport.
        return maxLen > 0 ? db::LeftText(t, maxLen) : t;
    }
    // Gives the text as the column would hold it, cut to the column's declared length. A length of
    // 0 or less means there is no limit to apply, and the text stays whole.
    QString fit(const QString& table, const QString& column, const QString& t)
    {
        const int n = db::TextColumnLength(table, column);
        return n > 0 ? db::LeftText(t, n) : t;
    }
    // The number goes in front so that it survives the cut to the column: 2 and "ООО" give
    // "2-ООО", and an empty text still gives "2-". The random text must be the last arg(), since
    // it may contain "%7" or the like, which a later arg() would take for a placeholder.
    QString name(const QString& table, const QString& column, int n)
    {
        // Names are unique and not empty.
        QString t = text(0).trimmed();
        return fit(table, column, QStringLiteral("%1-%2").arg(n).arg(t));
    }
    // Covers the shapes that the split into two CRM fields has to handle: empty, one line, two
    // lines, an empty first line with a second, and three lines, where the last two belong
    // together in the additional phone.
    QString phone()
    {
        switch (rng() % 5) {
        case 0: return {};
        case 1: return QStringLiteral("+7 %1").arg(rng() % 1000000);
        case 2: return QStringLiteral("%1\n%2").arg(rng() % 1000).arg(rng() % 1000);
        case 3: return QStringLiteral("\n%1").arg(rng() % 1000);
        default: return QStringLiteral("%1\n%2\n%3").arg(rng() % 100).arg(rng() % 100).arg(rng() % 100);
        }
    }
    QString str(const QString& sql, const QString& col)
    {
        Query q(db(), sql);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.str(col);
    }

    // The single source of chance, seeded again at the start of each round. Adding, dropping or
    // moving a draw changes the values drawn after it, so a seed that once showed a failure may
    // then show something else.
    std::mt19937 rng;
    std::shared_ptr<test::MemorySecretStore> secrets = std::make_shared<test::MemorySecretStore>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    FakeCrm crm;
    Model model;
    CrmConnection connection;
    CrmSettings settings;
    CrmLists lists;
    // Messages shown by refresh() and send(). The steps that must succeed end with a check that it
    // is empty; the fault steps at the end require the opposite.
    QStringList told;
};

namespace {

// The splitting rules, as written here.
QString mainPhone(const QString& p) { const auto n = p.indexOf(u'\n'); return n < 0 ? p : p.left(n); }
// Takes all that follows the first line break, further breaks included, cut to 255 characters:
// "1\n2\n3" has the main phone "1" and the additional phone "2\n3".
QString extraPhone(const QString& p) { const auto n = p.indexOf(u'\n'); return n < 0 ? QString() : db::LeftText(p.mid(n + 1), 255); }
// What a contact's phone looks like after export and import. With both parts present they are
// joined again; with one, that one is kept alone, so "\n555" comes back as "555". Drivers follow
// another rule, spelled out where they are checked.
QString contactPhoneBack(const QString& p)
{
    const QString a = mainPhone(p), b = extraPhone(p);
    if (!a.isEmpty() && !b.isEmpty())
        return a + u'\n' + b;
    return a.isEmpty() ? b : a;
}
// Writes an amount in kopecks as roubles with a point and two digits: 1005 becomes "10.05".
QString kopecks(qint64 k)
{
    // The sign is set aside before dividing, because integer division turns -5 / 100 into 0 and
    // the minus would be lost. This way -5 gives "-0.05".
    const QString sign = k < 0 ? QStringLiteral("-") : QString();
    k = qAbs(k);
    return sign + QString::number(k / 100) + u'.' + QStringLiteral("%1").arg(k % 100, 2, 10, QChar(u'0'));
}

}  // namespace

// One round runs through export, a repeated export, import into fresh rows, changes from both
// sides, records born in the CRM, and faults. The stages build on each other's rows and links, so
// they cannot be reordered or run singly.
TEST_P(CrmRoundTrip, ExportedRecordsComeBackAsTheyWent)
{
    // A variable that is set but is not a number reads as 0. For the seed that is just another
    // seed; for the steps it means that no round is run.
    const unsigned seed0 = qEnvironmentVariableIsSet("KV_CRM_SEED") ? qEnvironmentVariableIntValue("KV_CRM_SEED") : 1;
    const int steps = qEnvironmentVariableIsSet("KV_CRM_STEPS") ? qEnvironmentVariableIntValue("KV_CRM_STEPS") : 1;
    for (int step = 0; step < steps; ++step) {
        // Round n uses the first seed plus n, and SCOPED_TRACE prints it with a failure. Setting
        // KV_CRM_SEED to that number makes the first round draw the same random values.
        const unsigned seed = seed0 + unsigned(step);
        SCOPED_TRACE(seed);
        rng.seed(seed);
        // A new Model gives out ids from 7000 again, so a link left over from the last round would
        // point at some other record. Hence the rows go, and the user and firm rows that stay get
        // RBS_ID 0.
        if (step > 0) {
            for (const char* t : {"Клиенты", "Заказчики", "Исполнители", "ИспКонтакты", "Авто", "Водители", "Платежи"})
                Query(db(), QStringLiteral("delete from %1").arg(u8(t))).exec();
            Query(db(), QStringLiteral("delete from Пользователи where ID>1")).exec();
            Query(db(), QStringLiteral("delete from Заказы")).exec();
            Query(db(), QStringLiteral("delete from Оплата")).exec();
            Query(db(), QStringLiteral("update Пользователи set RBS_ID=0")).exec();
            Query(db(), QStringLiteral("update Фирмы set RBS_ID=0")).exec();
            model = Model{};
            lists = CrmLists{};
        }
        told.clear();
        // Back to the plain case, without updating and with mode 0, because the later stages of a
        // round leave other values behind.
        settings.updateData = false;
        settings.mode = 0;

        // ---- Local records.
        const int type = insert(u8("ТС"), {{u8("Наименование"), name(u8("ТС"), u8("Наименование"), 1000 + step)}, {u8("Активно"), yes()}});
        const int source = insert(u8("Источники"), {{u8("Наименование"), u8("Сайт")}});
        QList<int> clients, contacts, workers, wcontacts, vehicles, drivers, users, orders, invoices;
        // Gives 2 to 5 clients, so there is always more than one to confuse with another.
        const int nClients = 2 + int(rng() % 4);
        for (int i = 0; i < nClients; ++i) {
            const QString T = u8("Клиенты");
            // Half of the values carry a second part after a slash: "48213/77" must reach the CRM
            // as inn 48213 and kpp 77, while "48213" alone must leave kpp empty.
            const QString inn = QString::number(rng() % 100000) + (rng() % 2 ? QStringLiteral("/") + QString::number(rng() % 1000) : QString());
            clients << insert(T, {{u8("Организация"), name(T, u8("Организация"), i)},
                                  {u8("ПолноеНаим"), text(255)},
                                  {u8("Адрес"), text(255)},
                                  {u8("КлтТел"), text(50)},
                                  {u8("EMAIL"), text(255)},
                                  {u8("ИННКПП"), inn},
                                  {u8("ОГРН"), text(50)},
                                  {u8("ОКПО"), text(50)},
                                  {u8("ФактАдрес"), text(255)},
                                  {u8("ПочтАдрес"), text(255)},
                                  {u8("ВЛице"), text(255)},
                                  {u8("НаОсновании"), text(255)},
                                  {u8("Подпись"), text(50)},
                                  {u8("Группа_ID"), 0},
                                  {u8("RBS_ID"), 0},
                                  {u8("Активно"), yes()}});
            // Each client gets 0 to 2 contacts. Their names are numbered by the size of the whole
            // list, not by k, which keeps them distinct across clients.
            for (int k = int(rng() % 3); k > 0; --k)
                contacts << insert(u8("Заказчики"), {{u8("Клиент_ID"), clients.last()},
                                                      {u8("ФИО"), name(u8("Заказчики"), u8("ФИО"), contacts.size())},
                                                      {u8("Телефон"), phone()},
                                                      {u8("ContactMail"), text(100)},
                                                      {u8("Skype"), text(25)},
                                                      {u8("ICQ"), text(25)},
                                                      {u8("RBS_ID"), 0},
                                                      {u8("Активно"), yes()}});
        }
        // Performers are numbered from 100 and clients from 0, so their names cannot coincide in
        // the CRM, where both are stored as companies.
        for (int i = 0; i < 2; ++i) {
            const QString T = u8("Исполнители");
            workers << insert(T, {{u8("Исполнитель"), name(T, u8("Исполнитель"), 100 + i)},
                                  {u8("ИспАдрес"), text(255)},
                                  {u8("ИспТел"), text(50)},
                                  {u8("ИспEMAIL"), text(255)},
                                  {u8("ИспПолнНаим"), text(255)},
                                  {u8("RBS_ID"), 0},
                                  {u8("Активно"), yes()}});
            wcontacts << insert(u8("ИспКонтакты"), {{u8("Исп_ID"), workers.last()},
                                                     {u8("ФИО"), name(u8("ИспКонтакты"), u8("ФИО"), i)},
                                                     {u8("Телефон"), fit(u8("ИспКонтакты"), u8("Телефон"), phone())},
                                                     {u8("RBS_ID"), 0},
                                                     {u8("Активно"), yes()}});
        }
        for (int i = 0; i < 3; ++i) {
            const QString T = u8("Авто");
            // A quarter of the measures are NULL, the rest run from 0.1 to 10.0 in tenths. Zero is
            // left out on purpose of the comparison: the import reads a 0 from the CRM as NULL, so
            // it could not come back as it went.
            const auto dim = [&]() -> QVariant { return rng() % 4 == 0 ? QVariant() : QVariant(double(rng() % 100 + 1) / 10.0); };
            // Days stop at 28 so that each drawn month has them. KE may be 0 as well as NULL; both
            // go out as "0" and are treated as one value when they return.
            vehicles << insert(T, {{u8("Марка"), text(30)},
                                   {u8("Номер"), name(T, u8("Номер"), i)},
                                   {u8("ТипТС_ID"), type},
                                   {u8("Исполнитель_ID"), workers[0]},
                                   {u8("Длина"), dim()},
                                   {u8("Ширина"), dim()},
                                   {u8("Высота"), dim()},
                                   {u8("ГП"), dim()},
                                   {u8("КЕ"), rng() % 3 == 0 ? QVariant() : QVariant(int(rng() % 40))},
                                   {u8("San"), rng() % 2 ? QVariant() : at(2020 + int(rng() % 5), 1 + int(rng() % 12), 1 + int(rng() % 28))},
                                   {u8("DiagCard"), text(21)},
                                   {u8("DiagDate"), rng() % 2 ? QVariant() : at(2024, 1 + int(rng() % 12), 1 + int(rng() % 28))},
                                   {u8("Tach"), rng() % 2 ? yes() : no()},
                                   {u8("Navi"), rng() % 2 ? yes() : no()},
                                   {u8("MadeYear"), rng() % 3 ? QString::number(1990 + rng() % 30) : QString()},
                                   {u8("RBS_ID"), 0},
                                   {u8("Активно"), yes()}});
        }
        for (int i = 0; i < 3; ++i) {
            const QString T = u8("Водители");
            // Three kinds of passport: a full one of four lines, a bare number, and none. In the
            // full one two spaces separate series from number, as in "4510  123456", and the later
            // parsing depends on that gap.
            QString passport;
            const QString series = QString::number(1000 + rng() % 9000);
            const QString number = QString::number(100000 + rng() % 900000);
            switch (rng() % 3) {
            // The day runs from 10 to 27 and the month from 01 to 09, so the literal 0 before the
            // month always makes a valid two-digit date such as 15.03.2010.
            case 0: passport = series + u8("  ") + number + u8("\r\n") + QStringLiteral("%1.0%2.2010").arg(10 + rng() % 18).arg(1 + rng() % 9)
                               + u8("\r\n") + text(60).trimmed() + u8("\r\n") + u8("770-001"); break;
            case 1: passport = number; break;
            default: passport = QString(); break;
            }
            drivers << insert(T, {{u8("Водитель"), name(T, u8("Водитель"), i)},
                                  {u8("Телефон"), phone()},
                                  {u8("ИНН"), QString::number(rng() % 1000000)},
                                  {u8("DriverDoc"), text(50)},
                                  {u8("DriveCat"), text(16)},
                                  {u8("DriveCatInfo"), text(40)},
                                  {u8("Паспорт"), passport},
                                  {u8("Прописка"), text(255)},
                                  {u8("Авто_ID"), -1},
                                  {u8("RBS_ID"), 0},
                                  {u8("Активно"), yes()}});
        }
        // The login includes the round number as well as the index, which keeps it distinct from
        // those of other rounds.
        for (int i = 0; i < 2; ++i)
            users << insert(u8("Пользователи"), {{u8("ФИО"), name(u8("Пользователи"), u8("ФИО"), i)},
                                                  {u8("Логин"), QStringLiteral("u%1_%2").arg(step).arg(i)},
                                                  {u8("Status_ID"), 1},
                                                  {u8("Active"), yes()}});
        for (int i = 0; i < 3; ++i) {
            OrderPlan plan;
            plan.client = clients[rng() % clients.size()];
            plan.vehicleType = type;
            orders << addOrder(plan);
            // An order may only name a contact of its own client. The loop keeps the last one that
            // fits, and 0 remains when the client has none, so the export also meets orders
            // without a contact.
            int contact = 0;
            for (int c : contacts)
                if (str(QStringLiteral("select Клиент_ID from Заказчики where ID=%1").arg(c), u8("Клиент_ID")).toInt() == plan.client)
                    contact = c;
            update(u8("Заказы"), orders.last(), {{u8("Источник_ID"), source}, {u8("Заказчик_ID"), contact},
                                                  {u8("Creator_ID"), users[rng() % users.size()]},
                                                  {u8("Исполнитель_ID"), workers[0]}, {u8("ИспКонтакт_ID"), wcontacts[0]},
                                                  {u8("Автомобиль_ID"), vehicles[0]}, {u8("Водитель_ID"), drivers[0]},
                                                  {u8("OrderNum"), rng() % 2 ? QString() : QStringLiteral("A-%1").arg(i)},
                                                  {u8("Загрузка"), text(200)}, {u8("Разгрузка"), text(200)},
                                                  {u8("Done"), no()}});
            // Amounts are in kopecks. The first starts at -1000 so that negative sums turn up now
            // and then, and the profit a - b goes below zero whenever b is larger.
            const qint64 a = qint64(rng() % 10000000) - 1000, b = qint64(rng() % 1000000);
            Query q(db(), u8("update Оплата set Сумма=:A, СуммаИсполнителю=:B, СуммаПрибыли=:C where Заказ_ID=:ID"));
            q.bind(u8("A"), money(a)).bind(u8("B"), money(b)).bind(u8("C"), money(a - b)).bind(u8("ID"), orders.last()).exec();
        }
        for (int i = 0; i < 3; ++i) {
            const qint64 sum = qint64(rng() % 10000000);
            const bool paid = rng() % 2;
            // Covers the odd cases of an invoice: firm 99, which is not firm 1 and has no link of
            // its own to send; document number 0; and a payment one kopeck short of the total. The
            // payment date is NULL exactly when the invoice was drawn as unpaid.
            invoices << insert(u8("Платежи"), {{u8("ПлатДок"), 1}, {u8("Клиент_ID"), clients[rng() % clients.size()]},
                                                {u8("Фир_ID"), rng() % 3 ? 1 : 99}, {u8("НомерДок"), int(rng() % 100)},
                                                {u8("Постфикс"), rng() % 2 ? QString() : u8("/К")},
                                                {u8("ДатаДок"), at(2023, 3, 1 + int(rng() % 28))},
                                                {u8("СуммаДок"), money(sum)},
                                                {u8("СуммаОплач"), money(paid ? sum - qint64(rng() % 2) : 0)},
                                                {u8("PaymentOrder"), rng() % 2 ? QString() : QStringLiteral("п%1").arg(i)},
                                                {u8("ДатаОплСч"), paid ? at(2023, 4, 2) : QVariant()}});
        }

        // ---- Export: every add compared with the mapping written here.
        refresh();
        ASSERT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        crm.clear();
        const ExportResult sent = send();
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        EXPECT_FALSE(sent.stopped);
        const auto link = [&](const char* table, int id) {
            return id == 0 ? QString() : str(QStringLiteral("select RBS_ID from %1 where ID=%2").arg(u8(table)).arg(id), u8("RBS_ID"));
        };
        // Reports a missing record and returns an empty one, so the remaining fields are still
        // compared. An ASSERT cannot stand here, because it returns without a value and the lambda
        // has to return a record.
        const auto recordOf = [&](const char* structure, const QString& id) -> CrmRecord {
            for (const CrmRecord& r : model.records.value(QString::fromLatin1(structure)))
                if (r.value(QStringLiteral("id")) == id)
                    return r;
            ADD_FAILURE() << structure << " " << id.toStdString() << " not in the CRM";
            return {};
        };
        // Requisites are a record of their own in the CRM that names its company in "owner". This
        // finds their id by the company's id, or gives an empty text when there are none.
        const auto detailsOf = [&](const QString& owner) {
            for (const CrmRecord& r : model.records.value(QStringLiteral("references.companies_details")))
                if (r.value(QStringLiteral("owner")) == owner)
                    return r.value(QStringLiteral("id"));
            return QString();
        };
        // A client row is spread over two CRM records, the company and its requisites. The address
        // goes to both, as "address" and as "address_jur".
        for (int c : clients) {
            Query q(db(), QStringLiteral("select * from Клиенты where ID=%1").arg(c));
            q.open();
            const QString id = q.str(u8("RBS_ID"));
            // Fatal, because without a link there is no record to compare and the checks below
            // would say nothing useful.
            ASSERT_NE(id.toInt(), 0);
            const CrmRecord r = recordOf("references.companies", id);
            EXPECT_EQ(r.value(u8("name")), q.str(u8("Организация")));
            EXPECT_EQ(r.value(u8("address")), q.str(u8("Адрес")));
            EXPECT_EQ(r.value(u8("phone")), q.str(u8("КлтТел")));
            EXPECT_EQ(r.value(u8("email")), q.str(u8("EMAIL")));
            const QString det = detailsOf(id);
            ASSERT_FALSE(det.isEmpty()) << "requisites of " << c;
            const CrmRecord d = recordOf("references.companies_details", det);
            const QString innKpp = q.str(u8("ИННКПП"));
            EXPECT_EQ(d.value(u8("name")), q.str(u8("ПолноеНаим")));
            EXPECT_EQ(d.value(u8("inn")), innKpp.section(u'/', 0, 0));
            // Everything after the first slash is the kpp. Without the slash the field must be
            // empty and must not repeat the inn.
            EXPECT_EQ(d.value(u8("kpp")), innKpp.contains(u'/') ? innKpp.section(u'/', 1) : QString());
            EXPECT_EQ(d.value(u8("ogrn")), q.str(u8("ОГРН")));
            EXPECT_EQ(d.value(u8("address_jur")), q.str(u8("Адрес")));
            EXPECT_EQ(d.value(u8("address_post")), q.str(u8("ПочтАдрес")));
            EXPECT_EQ(d.value(u8("client_fio_rp")), q.str(u8("ВЛице")));
            EXPECT_EQ(d.value(u8("podpis_fio_short")), q.str(u8("Подпись")));
        }
        for (int c : contacts) {
            Query q(db(), QStringLiteral("select * from Заказчики where ID=%1").arg(c));
            q.open();
            const CrmRecord r = recordOf("references.contacts", q.str(u8("RBS_ID")));
            EXPECT_EQ(r.value(u8("owner")), link("Клиенты", q.integer(u8("Клиент_ID"))));
            EXPECT_EQ(r.value(u8("name")), q.str(u8("ФИО")));
            EXPECT_EQ(r.value(u8("phone")), mainPhone(q.str(u8("Телефон"))));
            EXPECT_EQ(r.value(u8("mobile")), extraPhone(q.str(u8("Телефон"))));
            EXPECT_EQ(r.value(u8("email")), q.str(u8("ContactMail")));
            EXPECT_EQ(r.value(u8("skype")), q.str(u8("Skype")));
            EXPECT_EQ(r.value(u8("icq")), q.str(u8("ICQ")));
        }
        for (int v : vehicles) {
            Query q(db(), QStringLiteral("select * from Авто where ID=%1").arg(v));
            q.open();
            const CrmRecord r = recordOf("references.transports", q.str(u8("RBS_ID")));
            // Rounds to tenths before printing, so a value stored as 0.69999 reads "0.7" and 2.0
            // reads "2". NULL becomes an empty text, not "0".
            const auto num = [&](const char* c) {
                return q.isNull(u8(c)) ? QString() : QString::number(qRound(q.number(u8(c)) * 10) / 10.0);
            };
            EXPECT_EQ(r.value(u8("name")), q.str(u8("Марка")) + u' ' + q.str(u8("Номер")));
            EXPECT_EQ(r.value(u8("gos_number")), q.str(u8("Номер")));
            EXPECT_EQ(r.value(u8("length")), num("Длина"));
            EXPECT_EQ(r.value(u8("height")), num("Высота"));
            EXPECT_EQ(r.value(u8("tonnage")), num("ГП"));
            // Unlike the measures above, a NULL here is sent as "0".
            EXPECT_EQ(r.value(u8("number_pallets")), q.isNull(u8("КЕ")) ? u8("0") : q.str(u8("КЕ")));
            const QDateTime san = q.dateTime(u8("San"));
            // The flag has no column of its own: it is derived from whether the date is present.
            EXPECT_EQ(r.value(u8("sanitation")), san.isValid() ? u8("1") : QString());
            EXPECT_EQ(r.value(u8("date_sanitation")), san.isValid() ? san.date().toString(u8("yyyy-MM-dd")) : QString());
            EXPECT_EQ(r.value(u8("tachograph")), q.boolean(u8("Tach")) ? u8("1") : QString());
            EXPECT_EQ(r.value(u8("year")), q.str(u8("MadeYear")));
            // The type travels by its name, not by an id, and the import has to find the local
            // type again by that name.
            EXPECT_EQ(r.value(u8("type")), str(QStringLiteral("select Наименование from ТС where ID=%1").arg(type), u8("Наименование")));
        }
        for (int d : drivers) {
            Query q(db(), QStringLiteral("select * from Водители where ID=%1").arg(d));
            q.open();
            const CrmRecord r = recordOf("references.drivers", q.str(u8("RBS_ID")));
            QString p = q.str(u8("Паспорт"));
            // Line ends are reduced to one character so that split() leaves no stray carriage
            // return at the end of a part.
            p.replace(u8("\r\n"), u8("\n"));
            const QStringList lines = p.split(u'\n');
            const QString first = lines.value(0);
            // In "4510  123456" the gap is at 4, so the series is "4510" and the number starts at
            // 6. Without a double space the whole line is the number and the series is empty.
            const auto gap = first.indexOf(u8("  "));
            EXPECT_EQ(r.value(u8("passport_series")), gap < 0 ? QString() : first.left(gap));
            EXPECT_EQ(r.value(u8("passport_number")), gap < 0 ? first : first.mid(gap + 2, 20));
            // value() gives an empty text for a line that is not there, so a passport of a single
            // line needs no case of its own here or below.
            EXPECT_EQ(r.value(u8("passport_issue")), lines.value(2));
            EXPECT_EQ(r.value(u8("passport_code")), lines.value(3));
            const QDate pd = QDate::fromString(lines.value(1), u8("dd.MM.yyyy"));
            EXPECT_EQ(r.value(u8("passport_date")), pd.isValid() ? pd.toString(u8("yyyy-MM-dd")) : QString());
            EXPECT_EQ(r.value(u8("phone")), mainPhone(q.str(u8("Телефон"))));
            EXPECT_EQ(r.value(u8("phone_add")), extraPhone(q.str(u8("Телефон"))));
            EXPECT_EQ(r.value(u8("driver_date")), q.str(u8("DriveCatInfo")));
            EXPECT_EQ(r.value(u8("passport_address")), q.str(u8("Прописка")));
        }
        for (int o : orders) {
            Query q(db(), QStringLiteral("select * from Заказы, Оплата where Заказы.ID=%1 and Заказ_ID=Заказы.ID").arg(o));
            q.open();
            const CrmRecord r = recordOf("documents.accounts", q.str(u8("RBS_ID")));
            const QString client = link("Клиенты", q.integer(u8("Клиент_ID")));
            // An order without a number of its own goes under its local ID, so the CRM field is
            // never empty.
            EXPECT_EQ(r.value(u8("number")), q.str(u8("OrderNum")).isEmpty() ? QString::number(o) : q.str(u8("OrderNum")));
            EXPECT_EQ(r.value(u8("owner")), client);
            EXPECT_EQ(r.value(u8("company_detail")), detailsOf(client));
            EXPECT_EQ(r.value(u8("responsible")), link("Пользователи", q.integer(u8("Creator_ID"))));
            const QString contact = link("Заказчики", q.integer(u8("Заказчик_ID")));
            // A contact of 0 already gives an empty text through link(). The extra case covers an
            // id whose row is gone, which must also be sent as no contact.
            EXPECT_EQ(r.value(u8("contact")), contact == u"<none>" ? QString() : contact);
            EXPECT_EQ(r.value(u8("executor")), link("Исполнители", q.integer(u8("Исполнитель_ID"))));
            EXPECT_EQ(r.value(u8("contact_executor")), link("ИспКонтакты", q.integer(u8("ИспКонтакт_ID"))));
            EXPECT_EQ(r.value(u8("transport")), link("Авто", q.integer(u8("Автомобиль_ID"))));
            EXPECT_EQ(r.value(u8("driver")), link("Водители", q.integer(u8("Водитель_ID"))));
            EXPECT_EQ(r.value(u8("total")), kopecks(q.money(u8("Сумма")).kopecks()));
            EXPECT_EQ(r.value(u8("total_executor")), kopecks(q.money(u8("СуммаИсполнителю")).kopecks()));
            EXPECT_EQ(r.value(u8("profit")), kopecks(q.money(u8("СуммаПрибыли")).kopecks()));
            EXPECT_EQ(r.value(u8("loading")), q.str(u8("Загрузка")));
            // This date keeps its time and the form it was sent in, since the model converts only
            // the fields named in dateField().
            EXPECT_EQ(r.value(u8("date")), q.dateTime(u8("Создано")).toString(u8("dd.MM.yyyy hh:mm")));
        }
        int payments = 0;
        for (int i : invoices) {
            Query q(db(), QStringLiteral("select * from Платежи where ID=%1").arg(i));
            q.open();
            const QString id = q.str(u8("RBS_ID"));
            const CrmRecord r = recordOf("documents.orders", id);
            // A document number of 0 counts as none: 12 with "/К" gives "12/К", 0 with "/К" gives
            // "/К", and 0 without a suffix gives an empty text.
            const QString number = (q.integer(u8("НомерДок")) ? q.str(u8("НомерДок")) : QString()) + q.str(u8("Постфикс"));
            EXPECT_EQ(r.value(u8("number")), number);
            EXPECT_EQ(r.value(u8("total")), kopecks(q.money(u8("СуммаДок")).kopecks()));
            EXPECT_EQ(r.value(u8("payment_sum")), kopecks(q.money(u8("СуммаОплач")).kopecks()));
            // Firm 1 goes by its link. An invoice of firm 99 is expected to fall back to the
            // organization "1".
            EXPECT_EQ(r.value(u8("organization")), q.integer(u8("Фир_ID")) == 1 ? link("Фирмы", 1) : u8("1"));
            EXPECT_EQ(r.value(u8("owner")), link("Клиенты", q.integer(u8("Клиент_ID"))));
            // Each invoice must bring exactly one documents.invoice record along, paid or not.
            int waybills = 0;
            for (const CrmRecord& w : model.records.value(u8("documents.invoice")))
                waybills += w.value(u8("order")) == id ? 1 : 0;
            EXPECT_EQ(waybills, 1);
            // A payment needs both a positive sum and a date. An invoice drawn as paid with a sum
            // of 0 has the date but not the sum, so no payment order may exist for it.
            const bool paid = q.money(u8("СуммаОплач")).kopecks() > 0 && !q.isNull(u8("ДатаОплСч"));
            for (const CrmRecord& p : model.records.value(u8("documents.payment_orders")))
                if (p.value(u8("order")) == id) {
                    ++payments;
                    EXPECT_TRUE(paid);
                    EXPECT_EQ(p.value(u8("total")), kopecks(q.money(u8("СуммаОплач")).kopecks()));
                    EXPECT_EQ(p.value(u8("purpose")), u8("Оплата по счету № ") + number);
                    EXPECT_EQ(p.value(u8("number")), q.str(u8("PaymentOrder")).isEmpty() ? number : q.str(u8("PaymentOrder")));
                }
        }
        // The loop counted only payment orders that belong to one of these invoices. Equal numbers
        // show that the CRM holds none with a wrong or empty "order".
        EXPECT_EQ(payments, int(model.records.value(u8("documents.payment_orders")).size()));

        // A second run sends no add, and without the box no edit.
        const int adds = model.adds;
        // Sent first on the lists the export itself has just used, then on lists read anew from
        // the CRM. New records must be recognised in both, or the same row would be added twice.
        send();
        refresh();
        send();
        EXPECT_EQ(model.adds, adds);
        EXPECT_EQ(model.edits, 0);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();

        // ---- Import back into rows of their own: the originals leave.
        QHash<QString, int> originals;  // "table:rbs" -> original ID
        // Only these tables are unlinked. The performers and their contacts keep their RBS_ID, and
        // the count of imported clients below relies on their companies not being taken for
        // clients.
        for (const char* t : {"Клиенты", "Заказчики", "Авто", "Водители"}) {
            Query q(db(), QStringLiteral("select ID, RBS_ID from %1").arg(u8(t)));
            for (q.open(); !q.eof(); q.next())
                originals.insert(u8(t) + u':' + q.str(u8("RBS_ID")), q.integer(u8("ID")));
            // Runs after the links have been noted in originals, since it wipes them. The old rows
            // stay as the standard to compare with, but inactive and unlinked they can no longer
            // be matched, so the import has to make new ones.
            Query off(db(), QStringLiteral("update %1 set Активно=:F, RBS_ID=0").arg(u8(t)));
            off.bind(u8("F"), no()).exec();
        }
        // Users are handled apart because their flag is called Active, and because only the users
        // of this round are unlinked. User 1 keeps its link and must not be imported again.
        for (int u : users) {
            Query q(db(), QStringLiteral("select RBS_ID from Пользователи where ID=%1").arg(u));
            q.open();
            originals.insert(u8("Пользователи:") + q.str(u8("RBS_ID")), u);
            update(u8("Пользователи"), u, {{u8("Active"), no()}, {u8("RBS_ID"), 0}});
        }
        refresh();
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        // The import gets no connection, only the lists, which is why they had to be read again
        // just before. The count below must equal the rows unlinked above, kind by kind.
        const ImportResult got = ImportLists(ctx, lists, settings);
        EXPECT_EQ(got.added, int(clients.size() + contacts.size() + vehicles.size() + drivers.size() + users.size()));
        // Maps the CRM id on a new row to the old row it came from. An unknown key gives 0, which
        // no row has as its ID, so the ASSERTs below can test for it.
        const auto original = [&](const char* table, const QString& rbs) { return originals.value(u8(table) + u':' + rbs); };
        // Clients: one per company of a client, none for the performers'.
        {
            Query q(db(), u8("select * from Клиенты where Активно=:A"));
            q.bind(u8("A"), yes());
            int n = 0;
            for (q.open(); !q.eof(); q.next(), ++n) {
                const int o = original("Клиенты", q.str(u8("RBS_ID")));
                ASSERT_NE(o, 0) << "a client of no original: " << q.str(u8("Организация")).toStdString();
                Query b(db(), QStringLiteral("select * from Клиенты where ID=%1").arg(o));
                b.open();
                EXPECT_EQ(q.str(u8("Организация")), b.str(u8("Организация")));
                // Compared with the short name of the original on purpose: with updateData off, a
                // new client takes the company name for both columns. The full name sits in the
                // requisites and is checked later, with updateData on.
                EXPECT_EQ(q.str(u8("ПолноеНаим")), b.str(u8("Организация")));
                EXPECT_EQ(q.str(u8("Адрес")), b.str(u8("Адрес")));
                EXPECT_EQ(q.str(u8("КлтТел")), b.str(u8("КлтТел")));
                EXPECT_EQ(q.str(u8("EMAIL")), b.str(u8("EMAIL")));
            }
            EXPECT_EQ(n, clients.size());
        }
        {
            Query q(db(), u8("select * from Заказчики where Активно=:A"));
            q.bind(u8("A"), yes());
            int n = 0;
            for (q.open(); !q.eof(); q.next(), ++n) {
                const int o = original("Заказчики", q.str(u8("RBS_ID")));
                ASSERT_NE(o, 0);
                Query b(db(), QStringLiteral("select Заказчики.*, Клиенты.RBS_ID as Ссылка from Заказчики, Клиенты where Заказчики.ID=%1 and Клиенты.ID=Клиент_ID").arg(o));
                b.open();
                EXPECT_EQ(q.str(u8("ФИО")), b.str(u8("ФИО")));
                // The phone went out as two fields, so the value to expect is the rejoined one and
                // not the original text.
                EXPECT_EQ(q.str(u8("Телефон")), contactPhoneBack(b.str(u8("Телефон"))));
                EXPECT_EQ(q.str(u8("ContactMail")), b.str(u8("ContactMail")));
                EXPECT_EQ(q.str(u8("Skype")), b.str(u8("Skype")));
                EXPECT_EQ(q.str(u8("ICQ")), b.str(u8("ICQ")));
                // The contact now belongs to the newly made client, whose ID differs from the old
                // one. The owners are therefore compared by name, which both rows share.
                const int owner = q.integer(u8("Клиент_ID"));
                EXPECT_EQ(str(QStringLiteral("select Организация from Клиенты where ID=%1").arg(owner), u8("Организация")),
                          str(QStringLiteral("select Организация from Клиенты where ID=%1").arg(b.integer(u8("Клиент_ID"))), u8("Организация")));
            }
            EXPECT_EQ(n, contacts.size());
        }
        {
            Query q(db(), u8("select * from Авто where Активно=:A"));
            q.bind(u8("A"), yes());
            int n = 0;
            for (q.open(); !q.eof(); q.next(), ++n) {
                const int o = original("Авто", q.str(u8("RBS_ID")));
                ASSERT_NE(o, 0);
                Query b(db(), QStringLiteral("select * from Авто where ID=%1").arg(o));
                b.open();
                for (const char* c : {"Марка", "Номер", "DiagCard", "MadeYear"})
                    EXPECT_EQ(q.str(u8(c)), b.str(u8(c))) << c;
                for (const char* c : {"Длина", "Ширина", "Высота", "ГП"}) {
                    // NULL has to survive the trip as NULL. Comparing the numbers alone could miss
                    // a NULL that came back as 0.
                    EXPECT_EQ(q.isNull(u8(c)), b.isNull(u8(c))) << c;
                    EXPECT_NEAR(q.number(u8(c)), b.number(u8(c)), 1e-9) << c;
                }
                // NULL and 0 were both sent as "0", so they cannot be told apart on return, and
                // both must come back empty.
                EXPECT_EQ(q.str(u8("КЕ")), b.isNull(u8("КЕ")) || b.integer(u8("КЕ")) == 0 ? QString() : b.str(u8("КЕ"))) << "КЕ";
                EXPECT_EQ(q.dateTime(u8("San")).date(), b.dateTime(u8("San")).date());
                EXPECT_EQ(q.dateTime(u8("DiagDate")).date(), b.dateTime(u8("DiagDate")).date());
                EXPECT_EQ(q.boolean(u8("Tach")), b.boolean(u8("Tach")));
                EXPECT_EQ(q.boolean(u8("Navi")), b.boolean(u8("Navi")));
                // The name of the type must lead back to the very row it was exported from, not to
                // another type or a duplicate. On failure both names are printed.
                EXPECT_EQ(q.integer(u8("ТипТС_ID")), type)
                    << str(QStringLiteral("select Наименование from ТС where ID=%1").arg(type), u8("Наименование")).toStdString() << "|"
                    << str(QStringLiteral("select Наименование from ТС where ID=%1").arg(q.integer(u8("ТипТС_ID"))), u8("Наименование")).toStdString();
                // The link to the performer is not restored: all the originals had one, yet the
                // new rows are expected to hold -1.
                EXPECT_EQ(q.integer(u8("Исполнитель_ID")), -1);
            }
            EXPECT_EQ(n, vehicles.size());
        }
        {
            Query q(db(), u8("select * from Водители where Активно=:A"));
            q.bind(u8("A"), yes());
            int n = 0;
            for (q.open(); !q.eof(); q.next(), ++n) {
                const int o = original("Водители", q.str(u8("RBS_ID")));
                ASSERT_NE(o, 0);
                Query b(db(), QStringLiteral("select * from Водители where ID=%1").arg(o));
                b.open();
                for (const char* c : {"Водитель", "ИНН", "DriverDoc", "DriveCat", "DriveCatInfo", "Прописка"})
                    EXPECT_EQ(q.str(u8(c)), b.str(u8(c))) << c;
                const QString bp = b.str(u8("Телефон"));
                // A driver's additional phone is kept only beside a main one. So "\n555" comes
                // back empty here, where the same text of a contact comes back as "555".
                const QString back = !mainPhone(bp).isEmpty() && !extraPhone(bp).isEmpty() ? mainPhone(bp) + u'\n' + extraPhone(bp) : mainPhone(bp);
                EXPECT_EQ(q.str(u8("Телефон")), back);
                // The passport: four lines of series and number, date, issuer, code.
                QString p = b.str(u8("Паспорт"));
                p.replace(u8("\r\n"), u8("\n"));
                const QStringList l = p.split(u'\n');
                const QString first = l.value(0);
                const auto gap = first.indexOf(u8("  "));
                const QString series = gap < 0 ? QString() : first.left(gap).simplified();
                const QString number = (gap < 0 ? first : first.mid(gap + 2, 20)).simplified();
                // The import writes four lines, each ended by a line break, even when parts are
                // missing: a bare "123456" becomes "123456" and four breaks, and no passport at
                // all becomes four breaks. The trim removes the two separating spaces when the
                // series or the number is empty.
                const QString expect = QString(series + u8("  ") + number).trimmed() + u'\n' + l.value(1).trimmed() + u'\n'
                                       + l.value(2).trimmed() + u'\n' + l.value(3).trimmed() + u'\n';
                EXPECT_EQ(q.str(u8("Паспорт")), expect);
            }
            EXPECT_EQ(n, drivers.size());
        }
        {
            // The originals of this round had their links cleared, so apart from user 1, who is
            // left out, only imported users remain.
            Query q(db(), u8("select * from Пользователи where RBS_ID<>0 and ID<>1"));
            int n = 0;
            for (q.open(); !q.eof(); q.next(), ++n) {
                const int o = original("Пользователи", q.str(u8("RBS_ID")));
                ASSERT_NE(o, 0);
                EXPECT_EQ(q.str(u8("ФИО")), str(QStringLiteral("select ФИО from Пользователи where ID=%1").arg(o), u8("ФИО")));
                // People brought in from the CRM must not be able to work at once: they arrive
                // inactive and with status 3, although the originals were active with status 1.
                EXPECT_FALSE(q.boolean(u8("Active")));
                EXPECT_EQ(q.integer(u8("Status_ID")), 3);
            }
            EXPECT_EQ(n, users.size());
        }
        // Nothing twice: neither on the same lists nor after a refresh.
        EXPECT_EQ(ImportLists(ctx, lists, settings).added, 0);
        refresh();
        EXPECT_EQ(ImportLists(ctx, lists, settings).added, 0);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();

        // ---- Changes in the CRM: taken with the box and its priority only.
        QHash<QString, QString> renamed;  // rbs -> new name
        for (CrmRecord& r : model.records[u8("references.companies")])
            if (rng() % 2) {
                // The random part alone may reach 300 characters, so the new name can be longer
                // than the local column. The comparison below therefore cuts it in the same way.
                const QString n = QStringLiteral("Новое имя %1 «%2»").arg(r.value(u8("id")), text(300));
                r.insert(u8("name"), n);
                renamed.insert(r.value(u8("id")), n);
            }
        // Mode 0 must come first. It leaves the local names alone, which the EXPECT_NE can only
        // show while they are still the old ones; after mode 1 they would already match the CRM.
        for (int mode : {0, 1}) {
            settings.updateData = true;
            settings.mode = mode;
            refresh();
            ImportLists(ctx, lists, settings);
            Query q(db(), u8("select RBS_ID, Организация from Клиенты where Активно=:A"));
            q.bind(u8("A"), yes());
            for (q.open(); !q.eof(); q.next()) {
                const QString id = q.str(u8("RBS_ID"));
                if (!renamed.contains(id))
                    continue;
                if (mode == 1)
                    EXPECT_EQ(q.str(u8("Организация")), fit(u8("Клиенты"), u8("Организация"), renamed.value(id)));
                else
                    EXPECT_NE(q.str(u8("Организация")), fit(u8("Клиенты"), u8("Организация"), renamed.value(id)));
            }
        }
        // And the program's own changes go to the CRM as edits.
        settings.mode = 0;
        // Changes every client row, inactive ones too. updateData is still on from the loop above,
        // so with mode 0 the new phone goes out as an edit. The ampersand and the quotation marks
        // have to pass through XML unharmed.
        Query(db(), u8("update Клиенты set КлтТел='+7 (999) 000-00-00 & «ещё»'")).exec();
        refresh();
        send();
        for (const CrmRecord& r : model.records.value(u8("references.companies"))) {
            // The structure also holds the companies of the performers, whose phones were not
            // changed. Only records linked to an active client are compared.
            bool isClient = false;
            Query q(db(), QStringLiteral("select ID from Клиенты where Активно=:A and RBS_ID=%1").arg(r.value(u8("id")).toInt()));
            q.bind(u8("A"), yes()).open();
            isClient = !q.eof();
            if (isClient) {
                EXPECT_EQ(r.value(u8("phone")), u8("+7 (999) 000-00-00 & «ещё»"));
            }
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();

        // ---- Every kind changed in the CRM, taken with its priority.
        {
            settings.updateData = true;
            settings.mode = 1;
            // Half of the records are touched, and in those about half of the named fields. The
            // texts are not cut to any column, so the import has to shorten them itself.
            const auto change = [&](const char* structure, const QStringList& fields) {
                QList<CrmRecord>& list = model.records[u8(structure)];
                for (CrmRecord& r : list)
                    if (rng() % 2)
                        for (const QString& f : fields)
                            if (rng() % 2)
                                r.insert(f, text(0));
            };
            change("references.contacts", {u8("name"), u8("phone"), u8("mobile"), u8("email"), u8("skype"), u8("icq")});
            change("references.companies_details", {u8("name"), u8("inn"), u8("kpp"), u8("ogrn"), u8("okpo"), u8("address_fact"),
                                                     u8("address_post"), u8("client_fio_rp"), u8("client_ustav"), u8("podpis_fio_short")});
            change("references.drivers", {u8("name"), u8("phone"), u8("phone_add"), u8("inn"), u8("driver_license"), u8("driver_category"),
                                           u8("driver_date"), u8("passport_series"), u8("passport_number"), u8("passport_issue"),
                                           u8("passport_code"), u8("passport_address")});
            change("references.transports", {u8("model"), u8("gos_number"), u8("diagnostic_card_text"), u8("year")});
            // These fields must stay readable as numbers, dates or flags, so they get values of
            // their own instead of random text.
            for (CrmRecord& r : model.records[u8("references.transports")])
                if (rng() % 2) {
                    // The second number is put after the point as it is: 7 and 5 give "7.5", 7 and
                    // 25 give "7.25". Two zeros give "0.0", which the import must turn into NULL.
                    r.insert(u8("length"), QStringLiteral("%1.%2").arg(rng() % 20).arg(rng() % 100));
                    r.insert(u8("tonnage"), rng() % 3 ? QStringLiteral("%1.5").arg(rng() % 20) : u8("0"));
                    r.insert(u8("number_pallets"), rng() % 3 ? QString::number(rng() % 40) : u8("0"));
                    r.insert(u8("date_sanitation"), rng() % 2 ? u8("2022-02-28") : QString());
                    // Only "1" counts as yes. "true" is sent to show that it is read as no.
                    r.insert(u8("tachograph"), rng() % 2 ? u8("1") : u8("true"));
                }
            // Names the local tables keep unique stay unique.
            int n = 0;
            // The counter runs on through contacts, drivers and vehicles, and the prefix is put on
            // after the random changes. It stands in front, so two names still differ after being
            // cut to the column, and an emptied name is no longer empty.
            for (const char* s : {"references.contacts", "references.drivers"})
                for (CrmRecord& r : model.records[u8(s)])
                    r.insert(u8("name"), QStringLiteral("%1 ").arg(++n) + r.value(u8("name")));
            for (CrmRecord& r : model.records[u8("references.transports")])
                r.insert(u8("gos_number"), QStringLiteral("%1 ").arg(++n) + r.value(u8("gos_number")));
            refresh();
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            // A CrmError that left the test body would skip the remaining checks. Caught here, it
            // is reported with its text and the comparison goes on.
            try {
                ImportLists(ctx, lists, settings);
            } catch (const CrmError& e) {
                ADD_FAILURE() << e.html().toStdString();
            }
            // Like recordOf above, but a missing record is not reported by itself; it gives an
            // empty one.
            const auto rec = [&](const char* s, const QString& id) {
                for (const CrmRecord& r : model.records.value(u8(s)))
                    if (r.value(u8("id")) == id)
                        return r;
                return CrmRecord{};
            };
            // The condition picks the rows that came from the import, since the originals are
            // inactive and have no link. The IDs are collected before use, so the checks can open
            // queries of their own.
            const auto activeRows = [&](const char* table) {
                QList<int> out;
                Query q(db(), QStringLiteral("select ID from %1 where Активно=:A and RBS_ID<>0").arg(u8(table)));
                q.bind(u8("A"), yes());
                for (q.open(); !q.eof(); q.next())
                    out << q.integer(u8("ID"));
                return out;
            };
            for (int id : activeRows("Заказчики")) {
                Query q(db(), QStringLiteral("select * from Заказчики where ID=%1").arg(id));
                q.open();
                const CrmRecord r = rec("references.contacts", q.str(u8("RBS_ID")));
                const QString T = u8("Заказчики");
                EXPECT_EQ(q.str(u8("ФИО")), fit(T, u8("ФИО"), r.value(u8("name"))));
                const QString a = r.value(u8("phone")), b = r.value(u8("mobile"));
                // Joined first and cut afterwards, so the limit of the column applies to both
                // phones together with the line break between them.
                EXPECT_EQ(q.str(u8("Телефон")), fit(T, u8("Телефон"), !a.isEmpty() && !b.isEmpty() ? a + u'\n' + b : a.isEmpty() ? b : a));
                EXPECT_EQ(q.str(u8("ContactMail")), fit(T, u8("ContactMail"), r.value(u8("email"))));
                EXPECT_EQ(q.str(u8("Skype")), fit(T, u8("Skype"), r.value(u8("skype"))));
                EXPECT_EQ(q.str(u8("ICQ")), fit(T, u8("ICQ"), r.value(u8("icq"))));
            }
            for (int id : activeRows("Клиенты")) {
                Query q(db(), QStringLiteral("select * from Клиенты where ID=%1").arg(id));
                q.open();
                CrmRecord d;
                for (const CrmRecord& r : model.records.value(u8("references.companies_details")))
                    if (r.value(u8("owner")) == q.str(u8("RBS_ID")))
                        d = r;
                // Without requisites there is nothing in the CRM to compare the columns below
                // with.
                if (d.isEmpty())
                    continue;
                const QString T = u8("Клиенты");
                EXPECT_EQ(q.str(u8("ПолноеНаим")), fit(T, u8("ПолноеНаим"), d.value(u8("name"))));
                const QString inn = d.value(u8("inn")), kpp = d.value(u8("kpp"));
                // The slash appears only with both parts: "123" and "77" give "123/77". A kpp
                // without an inn is dropped, and the column is then empty.
                EXPECT_EQ(q.str(u8("ИННКПП")), fit(T, u8("ИННКПП"), !inn.isEmpty() && !kpp.isEmpty() ? inn + u'/' + kpp : inn));
                for (const auto& [col, f] : QList<QPair<const char*, const char*>>{{"ОГРН", "ogrn"}, {"ОКПО", "okpo"}, {"ФактАдрес", "address_fact"},
                                                                                  {"ПочтАдрес", "address_post"}, {"ВЛице", "client_fio_rp"},
                                                                                  {"НаОсновании", "client_ustav"}, {"Подпись", "podpis_fio_short"}})
                    EXPECT_EQ(q.str(u8(col)), fit(T, u8(col), d.value(u8(f)))) << col;
            }
            for (int id : activeRows("Водители")) {
                Query q(db(), QStringLiteral("select * from Водители where ID=%1").arg(id));
                q.open();
                const CrmRecord r = rec("references.drivers", q.str(u8("RBS_ID")));
                const QString T = u8("Водители");
                for (const auto& [col, f] : QList<QPair<const char*, const char*>>{{"Водитель", "name"}, {"ИНН", "inn"}, {"DriverDoc", "driver_license"},
                                                                                  {"DriveCat", "driver_category"}, {"DriveCatInfo", "driver_date"},
                                                                                  {"Прописка", "passport_address"}})
                    EXPECT_EQ(q.str(u8(col)), fit(T, u8(col), r.value(u8(f)))) << col;
                const QString a = r.value(u8("phone")), b = r.value(u8("phone_add"));
                // Again the rule for drivers: with an empty main phone the additional one is not
                // taken over, unlike the contact above.
                EXPECT_EQ(q.str(u8("Телефон")), fit(T, u8("Телефон"), !a.isEmpty() && !b.isEmpty() ? a + u'\n' + b : a));
                // The CRM lists this date as yyyy-mm-dd and the local passport holds it as
                // dd.mm.yyyy. An absent or unreadable date leaves its line empty but keeps the
                // line break, so the issuer stays on the third line.
                const QDate pd = QDate::fromString(r.value(u8("passport_date")), u8("yyyy-MM-dd"));
                const QString expect = QString(r.value(u8("passport_series")).simplified() + u8("  ") + r.value(u8("passport_number")).simplified()).trimmed()
                                       + u'\n' + (pd.isValid() ? pd.toString(u8("dd.MM.yyyy")) : QString()) + u'\n'
                                       + r.value(u8("passport_issue")).trimmed() + u'\n' + r.value(u8("passport_code")).trimmed() + u'\n';
                QString stored = q.str(u8("Паспорт"));
                stored.replace(u8("\r\n"), u8("\n"));
                // The number is the 20 characters after the double space.
                const QString first = expect.section(u'\n', 0, 0);
                const auto gap = first.indexOf(u8("  "));
                // simplified() leaves single spaces inside the parts, so the first double space is
                // the separator. The texts are compared only when no separator remains or the
                // number fits in 20 characters; a longer number is not compared.
                if (gap < 0 || first.size() - gap - 2 <= 20) {
                    EXPECT_EQ(stored, expect);
                }
            }
            for (int id : activeRows("Авто")) {
                Query q(db(), QStringLiteral("select * from Авто where ID=%1").arg(id));
                q.open();
                const CrmRecord r = rec("references.transports", q.str(u8("RBS_ID")));
                const QString T = u8("Авто");
                EXPECT_EQ(q.str(u8("Марка")), fit(T, u8("Марка"), r.value(u8("model"))));
                EXPECT_EQ(q.str(u8("Номер")), fit(T, u8("Номер"), r.value(u8("gos_number"))));
                EXPECT_EQ(q.str(u8("DiagCard")), fit(T, u8("DiagCard"), r.value(u8("diagnostic_card_text"))));
                // The CRM's "0" stands for no year and must not be stored as the text "0".
                const QString year = r.value(u8("year")) == u"0" ? QString() : r.value(u8("year"));
                EXPECT_EQ(q.str(u8("MadeYear")), fit(T, u8("MadeYear"), year));
                const double len = r.value(u8("length")).toDouble();
                EXPECT_NEAR(q.number(u8("Длина")), len, 1e-9);
                // Zero, an empty text and text that is no number all read as 0 here, and the local
                // column must then be NULL.
                EXPECT_EQ(q.isNull(u8("Длина")), len == 0);
                const double t = r.value(u8("tonnage")).toDouble();
                EXPECT_EQ(q.isNull(u8("ГП")), t == 0);
                EXPECT_NEAR(q.number(u8("ГП")), t, 1e-9);
                const QString ke = r.value(u8("number_pallets"));
                EXPECT_EQ(q.isNull(u8("КЕ")) ? QString() : q.str(u8("КЕ")), ke == u"0" ? QString() : ke);
                EXPECT_EQ(q.dateTime(u8("San")).date(), QDate::fromString(r.value(u8("date_sanitation")), u8("yyyy-MM-dd")));
                // "true" from the CRM is expected to be read as no.
                EXPECT_EQ(q.boolean(u8("Tach")), r.value(u8("tachograph")) == u"1");
            }
            // The program's own values go back as edits: the CRM holds them after.
            settings.mode = 0;
            refresh();
            // Taken before the export because the counter has been running since the start of the
            // round; only its growth shows that this send() produced edits.
            const int editsBefore = model.edits;
            send();
            EXPECT_GT(model.edits, editsBefore);
            for (int id : activeRows("Заказчики")) {
                Query q(db(), QStringLiteral("select * from Заказчики where ID=%1").arg(id));
                q.open();
                const CrmRecord r = rec("references.contacts", q.str(u8("RBS_ID")));
                // After the edit the CRM holds the local form of the values. A contact that had
                // only a mobile "555" now has "555" as its phone and an empty mobile, because the
                // import had stored it as the single line.
                EXPECT_EQ(r.value(u8("name")), q.str(u8("ФИО")));
                EXPECT_EQ(r.value(u8("phone")), mainPhone(q.str(u8("Телефон"))));
                EXPECT_EQ(r.value(u8("mobile")), extraPhone(q.str(u8("Телефон"))));
            }
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        }

        // ---- Records the CRM made itself, long texts and all: made once.
        {
            // New records have to be made whatever the settings for existing ones are, so both are
            // drawn at random.
            settings.updateData = rng() % 2;
            settings.mode = int(rng() % 2);
            QStringList companyIds;
            for (int i = 0; i < 3; ++i) {
                const QString id = QString::number(model.nextId++);
                companyIds << id;
                // Put straight into the model, past its add handling: the adds counter does not
                // move, and no date is converted.
                model.records[u8("references.companies")].append(
                    {{u8("id"), id}, {u8("name"), QStringLiteral("CRM-%1-%2 ").arg(step).arg(i) + text(0)},
                     {u8("address"), text(0)}, {u8("phone"), text(0)}, {u8("email"), text(0)}});
            }
            QStringList contactIds;
            for (int i = 0; i < 4; ++i) {
                const QString id = QString::number(model.nextId++);
                contactIds << id;
                // The owner is one of the companies created just above. Both arrive in the same
                // import, so the client must exist by the time the contact is linked to it.
                model.records[u8("references.contacts")].append(
                    {{u8("id"), id}, {u8("owner"), companyIds[rng() % companyIds.size()]},
                     {u8("name"), QStringLiteral("К-%1-%2 ").arg(step).arg(i) + text(0)}, {u8("phone"), text(0)},
                     {u8("mobile"), text(0)}, {u8("email"), text(0)}, {u8("skype"), text(0)}, {u8("icq"), text(0)}});
            }
            const QString vehicle = QString::number(model.nextId++);
            // One vehicle with the awkward values together: a type unknown locally, an empty
            // height, zeros that mean nothing is given, and a date with a time attached.
            model.records[u8("references.transports")].append(
                {{u8("id"), vehicle}, {u8("model"), text(0)}, {u8("gos_number"), QStringLiteral("Т-%1 ").arg(step) + text(0)},
                 {u8("type"), u8("нет такого типа")}, {u8("length"), u8("2.5")}, {u8("width"), u8("2")}, {u8("height"), u8("")},
                 {u8("tonnage"), u8("0")}, {u8("number_pallets"), u8("0")}, {u8("year"), u8("0")},
                 {u8("date_diagnostic_card"), u8("2024-02-29T10:00:00")}, {u8("diagnostic_card_text"), text(0)}});
            const QString driver = QString::number(model.nextId++);
            // Surplus spaces in both passport parts, month 13 in the date, and an additional phone
            // without a main one. The result of each is checked below.
            model.records[u8("references.drivers")].append(
                {{u8("id"), driver}, {u8("name"), QStringLiteral("В-%1 ").arg(step) + text(0)}, {u8("phone"), u8("")},
                 {u8("phone_add"), u8("555")}, {u8("passport_series"), u8(" 45   10 ")}, {u8("passport_number"), u8(" 123  456 ")},
                 {u8("passport_date"), u8("2001-13-01")}, {u8("passport_issue"), text(0)}, {u8("passport_code"), text(0)}});
            refresh();
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            try {
                ImportLists(ctx, lists, settings);
            } catch (const CrmError& e) {
                ADD_FAILURE() << e.html().toStdString();
            }
            for (const CrmRecord& r : model.records.value(u8("references.companies"))) {
                if (!companyIds.contains(r.value(u8("id"))))
                    continue;
                Query q(db(), QStringLiteral("select * from Клиенты where RBS_ID=%1").arg(r.value(u8("id"))));
                q.open();
                // Exactly one row per CRM id: zero would mean the record was passed over, two that
                // it was made twice.
                ASSERT_EQ(q.recordCount(), 1);
                const QString T = u8("Клиенты");
                EXPECT_EQ(q.str(u8("Организация")), fit(T, u8("Организация"), r.value(u8("name"))));
                // These companies have no requisites record, so the full name has to come from the
                // company name whatever updateData is.
                EXPECT_EQ(q.str(u8("ПолноеНаим")), fit(T, u8("ПолноеНаим"), r.value(u8("name"))));
                EXPECT_EQ(q.str(u8("Адрес")), fit(T, u8("Адрес"), r.value(u8("address"))));
                EXPECT_EQ(q.str(u8("КлтТел")), fit(T, u8("КлтТел"), r.value(u8("phone"))));
                EXPECT_EQ(q.str(u8("EMAIL")), fit(T, u8("EMAIL"), r.value(u8("email"))));
            }
            for (const CrmRecord& r : model.records.value(u8("references.contacts"))) {
                if (!contactIds.contains(r.value(u8("id"))))
                    continue;
                Query q(db(), QStringLiteral("select Заказчики.*, Клиенты.RBS_ID as Ссылка from Заказчики, Клиенты where Заказчики.RBS_ID=%1 and Клиенты.ID=Клиент_ID").arg(r.value(u8("id"))));
                q.open();
                ASSERT_EQ(q.recordCount(), 1);
                const QString T = u8("Заказчики");
                EXPECT_EQ(q.str(u8("Ссылка")), r.value(u8("owner")));
                EXPECT_EQ(q.str(u8("ФИО")), fit(T, u8("ФИО"), r.value(u8("name"))));
                const QString a = r.value(u8("phone")), b = r.value(u8("mobile"));
                // With neither phone given the column must be NULL, not an empty text. str() may
                // hide that difference, so it is tested directly.
                if (a.isEmpty() && b.isEmpty())
                    EXPECT_TRUE(q.isNull(u8("Телефон")));
                else
                    EXPECT_EQ(q.str(u8("Телефон")), fit(T, u8("Телефон"), !a.isEmpty() && !b.isEmpty() ? a + u'\n' + b : a.isEmpty() ? b : a));
                EXPECT_EQ(q.str(u8("Skype")), fit(T, u8("Skype"), r.value(u8("skype"))));
            }
            {
                Query q(db(), QStringLiteral("select * from Авто where RBS_ID=%1").arg(vehicle));
                q.open();
                ASSERT_EQ(q.recordCount(), 1);
                // A type that is not found by name falls back to the active type with the lowest
                // ID.
                Query t(db(), u8("select ID from ТС where Активно=:A order by ID"));
                t.bind(u8("A"), yes()).open();
                EXPECT_EQ(q.integer(u8("ТипТС_ID")), t.integer(u8("ID")));
                EXPECT_DOUBLE_EQ(q.number(u8("Длина")), 2.5);
                EXPECT_TRUE(q.isNull(u8("Высота")));
                EXPECT_TRUE(q.isNull(u8("ГП")));
                EXPECT_TRUE(q.isNull(u8("КЕ")) || q.integer(u8("КЕ")) == 0);
                EXPECT_EQ(q.str(u8("MadeYear")), QString());
                // Only the date part of "2024-02-29T10:00:00" counts, and the leap day must be
                // accepted.
                EXPECT_EQ(q.dateTime(u8("DiagDate")).date(), QDate(2024, 2, 29));
                EXPECT_EQ(q.integer(u8("Исполнитель_ID")), -1);
            }
            {
                Query q(db(), QStringLiteral("select * from Водители where RBS_ID=%1").arg(driver));
                q.open();
                ASSERT_EQ(q.recordCount(), 1);
                // The driver has only phone_add "555", which is dropped without a main phone.
                EXPECT_EQ(q.str(u8("Телефон")), QString());
                QString p = q.str(u8("Паспорт"));
                // " 45   10 " becomes "45 10" and " 123  456 " becomes "123 456", joined by two
                // spaces. Month 13 is no date, so the second line is empty, hence two breaks in a
                // row. The issuer and the code are random, so only the start is compared.
                EXPECT_TRUE(p.startsWith(u8("45 10  123 456\n\n"))) << p.toStdString();
                EXPECT_EQ(q.integer(u8("Авто_ID")), -1);
            }
            // Counts all rows of the four tables, inactive ones included, so a duplicate shows up
            // even if the import did not report it as added.
            const int before = count(u8("select count(*) from Клиенты")) + count(u8("select count(*) from Заказчики"))
                               + count(u8("select count(*) from Авто")) + count(u8("select count(*) from Водители"));
            EXPECT_EQ(ImportLists(ctx, lists, settings).added, 0);
            refresh();
            EXPECT_EQ(ImportLists(ctx, lists, settings).added, 0);
            EXPECT_EQ(count(u8("select count(*) from Клиенты")) + count(u8("select count(*) from Заказчики"))
                          + count(u8("select count(*) from Авто")) + count(u8("select count(*) from Водители")),
                      before);
        }

        // ---- Faults on an add: told, nothing half stored, the run after
        // them goes on (no answer) or stops (an error status).
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(kind);
            // Each kind of fault gets a client of its own, active and unlinked, so that the export
            // has a company to add.
            const int c = insert(u8("Клиенты"), {{u8("Организация"), QStringLiteral("Сбой %1-%2").arg(step).arg(kind)},
                                                  {u8("Группа_ID"), 0}, {u8("RBS_ID"), 0}, {u8("Активно"), yes()}});
            settings.updateData = false;
            // The lists are read before the fault is armed. From here on, only the first add of a
            // company is answered badly.
            refresh();
            model.faultStructure = u8("references.companies");
            model.faultAt = 1;
            model.faultKind = kind;
            model.seenOfFault = 0;
            told.clear();
            ExportResult r;
            // A failure may reach the test as a message through the callback or as a CrmError.
            // Both are brought into told in the same "title|text" form, so the checks below need
            // not know which way it took.
            try {
                r = send();
            } catch (const CrmError& e) {
                told << e.title() + u'|' + e.html();
                r.stopped = true;
            }
            // Disarmed at once, before any check can leave the test, so later adds are answered
            // normally again.
            model.faultAt = -1;
            ASSERT_FALSE(told.isEmpty());
            // In some of these faults the HTTP status itself is a success. Quoting "200 OK" to the
            // user as the reason would explain nothing.
            EXPECT_FALSE(told.join(u'\n').contains(u8("200 OK"))) << told.join(u'\n').toStdString();
            // The row must remain unlinked whatever the answer looked like, including the one cut
            // short, whose body held the id 1234.
            EXPECT_EQ(cell(u8("Клиенты"), u8("RBS_ID"), c).toInt(), 0);
            // An answer without an id is a refusal by the CRM and is told as a failure to create
            // the client, while broken XML below is told as a failed request. For the other two
            // kinds only some message is required.
            if (kind == 2) {
                EXPECT_TRUE(told.first().startsWith(u8("Ошибка создания клиента|")));
            }
            if (kind == 3) {
                EXPECT_TRUE(told.first().startsWith(u8("Ошибка запроса|")));
            }
            // The client is still unlinked, so left active it would be added in the next pass and
            // take the fault meant for that pass's own client.
            update(u8("Клиенты"), c, {{u8("Активно"), no()}});
        }
    }
}

// A TEST_P body runs only through an instantiation, so without this line the round trip above
// would not be run at all.
KV_INSTANTIATE_DB_TEST(CrmRoundTrip);

// Random orders, clients, performers and drivers whose texts mix letter
// case, Ё and Е, blanks, quotes, wildcards and phones; random conditions of
// the filter window, quick filters and searches; the orders found compared
// with a plain matching over all rows: "=" ignores letter case, Ё against Е
// and trailing blanks, "contains" ignores letter case and Ё against Е, the
// user's wildcards are taken literally. KV_RND_SEED and KV_RND_STEPS
// override the seed and the number of draws.
#include "FilterFixture.h"
#include "SampleOrders.h"
#include "journal/JournalSearches.h"
#include "journal/OrdersFilter.h"
#include "journal/OrdersQuery.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "shell/Session.h"
#include "support/TestDatabase.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

using namespace kv;
using kv::test::DbTest;

namespace {

using FF = FilterField;

// An unset variable, or one that is no unsigned decimal number such as "-5" or "abc", gives the
// fallback. "0" does parse, so a step count of 0 runs the loop zero times and compares nothing.
quint32 rndEnvNumber(const char* name, quint32 fallback)
{
    bool ok = false;
    const quint32 v = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? v : fallback;
}

// Upper case comes first, so that ё has already become Ё when the single replacement turns it into
// Е: "ёлка" gives "ЁЛКА", then "ЕЛКА". The helpers below fold both sides with it, which makes the
// outcome independent of the side that holds the Ё.
QString rndFold(const QString& s)
{
    QString u = s.toUpper();
    u.replace(QChar(0x0401), QChar(0x0415));
    return u;
}

// Removes U+0020 at the end alone; leading blanks and inner double blanks stay significant.
QString rstripBlanks(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// The model of "=". A missing text equals nothing, not even an empty typed one, while a stored ""
// or "  " does equal a typed "". A leading blank makes texts differ: " ип" is not "ИП", but "ип  "
// is.
bool sameText(const std::optional<QString>& stored, const QString& typed)
{
    if (!stored)
        return false;
    return rstripBlanks(rndFold(*stored)) == rstripBlanks(rndFold(typed));
}

// The model of "contains". Blanks are not stripped here, so a typed "ип " needs a blank after the
// letters in the stored text. An empty typed text is found in any stored text except a missing
// one.
bool containsText(const std::optional<QString>& stored, const QString& typed)
{
    if (!stored)
        return false;
    return rndFold(*stored).contains(rndFold(typed));
}

// A row of clients, performers or drivers. Orders refer to it by its position in the list, not by
// `id`, so the lists must keep their order once orders have been drawn.
struct Named {
    qint64 id = 0;
    QString name;
    bool active = true;
};

// The in-memory twin of an order and its payment and invoice rows. The expected results are
// computed from this alone, so a value written to the database in build() must be the same as the
// one kept here.
struct RndOrder {
    qint64 id = 0;
    int client = 0;   // index into clients
    int worker = 0;   // index into workers
    int driver = 0;   // index into drivers
    // Positions in the same workers and drivers lists as above; -1 means that nobody was attracted
    // on that side.
    int attractedWorker = -1, attractedDriver = -1;
    // nullopt stands for NULL in the column and is kept apart from an empty text, because
    // sameText() and containsText() treat the two differently.
    std::optional<QString> gruz, load, unload, complect, mass, vol, cltNum, orderNum;
    // Both sums are in kopecks, so that range checks compare whole numbers: 150050 is 1500.50.
    qint64 sum = 0, workerSum = 0;
    QDateTime start, created;
    bool clientPaid = false;
    QDateTime paidAt;
    std::optional<bool> docs;  // КлтДокПол, null when never written
    QDateTime docsAt;
    QString postfix;           // the client invoice's postfix; the invoice is numbered 20 + id % 3
    bool postfixNull = false;
    qint64 invoiceNumber = 0;
};

// Many entries are variants of one another in letter case or Ё and Е, so that unrelated rows often
// match after folding. The others hold characters with a meaning in SQL or in patterns, such as
// quotes, %, _, \, * and comment marks, which have to be matched as plain text.
const char* const kFragments[] = {
    "Мебель", "мебель", "МЕБЕЛЬ", "Ёлка", "елка", "ЁЛКА", "Семёнов", "семенов", "СЕМЕНОВ", "O'Neil", "o'neil",
    "100%", "%", "a_b", "_", "C:\\путь", "\\", "*", "?", "\"Кавычки\"", "«Ромашка»", "+7 (495) 123-45-67",
    "8-495-1234567", "84951234567", "495 123 45 67", "15/2", "15-М", "15-м", "--", "/*", ";", "!", "ООО", "ооо",
    "Ё", "ё", "е", "Е", "ИП", "ип", "a'b", "''", "x", "X", "Ж/Д", "ж/д",
};

// All draws come from one generator, so an added, removed or moved call changes all the data and
// conditions drawn after it for the same seed.
class Rnd {
public:
    explicit Rnd(quint32 seed) : m_g(seed) {}
    // Gives 0 to n - 1, and 0 without touching the generator when n is zero or negative.
    int below(int n) { return n <= 0 ? 0 : int(m_g.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }

    QString fragment() { return QString::fromUtf8(kFragments[below(int(std::size(kFragments)))]); }
    // Joins one to maxFragments fragments with a single or, one time in five, a double blank.
    // Blanks at the start and the end are added separately, since "=" must notice the former and
    // overlook the latter.
    QString text(int maxFragments = 3)
    {
        QString t;
        const int n = 1 + below(maxFragments);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                t += chance(20) ? QStringLiteral("  ") : QStringLiteral(" ");
            t += fragment();
        }
        if (chance(15))
            t.prepend(u' ');
        if (chance(15))
            t += chance(50) ? QStringLiteral(" ") : QStringLiteral("  ");
        return t;
    }
    // A text as a user might type it for a stored one: other letter case,
    // Ё for Е, trailing blanks, a part of it.
    QString typedFor(const QString& stored, bool part)
    {
        QString t = stored;
        // A part is never empty: with six characters and from = 4, the length is 1 + below(2), so
        // one or two characters. An empty stored text is skipped because it has no position to
        // start from.
        if (part && !t.isEmpty()) {
            const int from = below(int(t.size()));
            t = t.mid(from, 1 + below(int(t.size()) - from));
        }
        for (QChar& c : t) {
            if (chance(30))
                c = c.isUpper() ? c.toLower() : c.toUpper();
            // Runs after the case change, on the character as it is now, and swaps within one
            // letter case in either direction. Neither change affects what rndFold() returns, so
            // the typed text still has to match the stored one.
            if (chance(30)) {
                if (c == QChar(0x0415)) c = QChar(0x0401);
                else if (c == QChar(0x0401)) c = QChar(0x0415);
                else if (c == QChar(0x0435)) c = QChar(0x0451);
                else if (c == QChar(0x0451)) c = QChar(0x0435);
            }
        }
        if (chance(20))
            t += u' ';
        // Unlike the trailing blank above, a leading one usually turns an expected "=" match into
        // a miss, which gives the comparison negative cases close to the positive ones.
        if (chance(10))
            t.prepend(u' ');
        return t;
    }
    // One draw in ten gives no text, one in ten gives an empty text or two blanks, the rest a text
    // cut to maxLength. The cut may fall inside a fragment or just after a blank.
    std::optional<QString> maybeText(int maxFragments = 3, int maxLength = 60)
    {
        const int r = below(10);
        if (r == 0)
            return std::nullopt;
        if (r == 1)
            return QString(r == 1 && chance(50) ? QStringLiteral("") : QStringLiteral("  "));
        return text(maxFragments).left(maxLength);
    }
    // Five days, four hours and the values 0 or 59 for minutes and seconds leave 80 possible
    // moments. With so few, range ends often coincide with stored moments, and midnight and
    // 23:59:59 come up as the edges of a day.
    QDateTime moment()
    {
        static const int hours[] = {0, 9, 12, 23};
        const QDate d(2024, 3, 1 + below(5));
        QTime t(hours[below(4)], below(2) ? 0 : 59, below(2) ? 0 : 59);
        return QDateTime(d, t);
    }
    // Half of the values come from a short list with zero, negatives and the neighbours 150049 and
    // 150050, so that equal sums and off-by-one bounds occur. The other half is spread over
    // -200000 to 200000.
    qint64 kopecks()
    {
        static const qint64 some[] = {0, 1, -1, 99, 100, 150050, 150049, -150050, 10000};
        return chance(50) ? some[below(int(std::size(some)))] : qint64(below(400001)) - 200000;
    }

private:
    QRandomGenerator m_g;
};

// The map's keys are the placeholder names without the colon, so they must agree with those in the
// statement. The returned ID is that of the row just inserted and is read from the same query
// object.
qlonglong rndInsertRow(db::Database& db, const QString& sql, const QVariantMap& values)
{
    db::Query q(db, sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.lastInsertId();
}

// A missing text becomes an invalid QVariant instead of an empty string, so the column can receive
// NULL.
QVariant rndOpt(const std::optional<QString>& v)
{
    return v ? QVariant(*v) : QVariant();
}

}  // namespace

// Keeps the random rows twice, in the database and in these lists. A test calls build() first;
// expected() then answers from the lists what the database should answer from the tables.
class RandomFilterDb : public DbTest {
protected:
    Rnd* rnd = nullptr;
    QList<Named> clients, workers, drivers;
    QList<RndOrder> orders;

    // Names go in before the orders, because orders need their IDs. The sample rows stay in the
    // tables but are not entered in `orders`, so a condition that returned one of them would fail
    // the comparison.
    void build(Rnd& r)
    {
        test::addSampleOrders(db());
        // The sample orders leave the journal's statement: their clients go.
        db().exec(QStringLiteral("update Клиенты set Активно=0"));
        db().exec(QStringLiteral("update Заказы set Клиент_ID=-1"));
        // Inserts n rows and returns them in insertion order with their new IDs. The statement
        // passed in must use the placeholders :N and :A.
        auto named = [&](const QString& sql, int n) {
            QList<Named> out;
            for (int i = 0; i < n; ++i) {
                Named x;
                x.name = r.text(2).left(50);
                if (x.name.trimmed().isEmpty())
                    x.name = QStringLiteral("Имя %1").arg(i);
                // About one name in seven is inactive. The predicates in the tests demand an
                // active name, so these rows show whether a condition leaves inactive ones out.
                x.active = !r.chance(15);
                x.id = rndInsertRow(db(), sql, {{QStringLiteral("N"), x.name}, {QStringLiteral("A"), x.active}});
                out << x;
            }
            return out;
        };
        clients = named(QStringLiteral("insert into Клиенты (Организация, Активно, Manager_ID) values (:N, :A, -1)"), 10);
        for (const Named& c : clients)
            rndInsertRow(db(), QStringLiteral("insert into Заказчики (Клиент_ID, ФИО) values (:K, 'Контакт')"),
                      {{QStringLiteral("K"), c.id}});
        workers = named(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:N, :A)"), 8);
        drivers = named(QStringLiteral("insert into Водители (Водитель, Активно) values (:N, :A)"), 8);
        for (int i = 0; i < 40; ++i) {
            RndOrder o;
            o.client = r.below(int(clients.size()));
            o.worker = r.below(int(workers.size()));
            o.driver = r.below(int(drivers.size()));
            if (r.chance(20))
                o.attractedWorker = r.below(int(workers.size()));
            if (r.chance(20))
                o.attractedDriver = r.below(int(drivers.size()));
            o.gruz = r.maybeText();
            o.load = r.maybeText();
            o.unload = r.maybeText();
            o.complect = r.maybeText();
            // One fragment cut to ten characters, as for the volume and the two numbers below; the
            // longer texts above take up to three fragments and sixty characters.
            o.mass = r.maybeText(1, 10);
            o.vol = r.maybeText(1, 10);
            o.cltNum = r.maybeText(1, 10);
            // The order card keeps its own number trimmed.
            o.orderNum = r.maybeText(1, 10);
            if (o.orderNum)
                o.orderNum = o.orderNum->trimmed();
            o.sum = r.kopecks();
            o.workerSum = r.kopecks();
            o.start = r.moment();
            o.created = r.moment();
            o.clientPaid = r.chance(50);
            o.paidAt = r.moment();
            // Three equally likely states: 0 leaves the flag NULL, 1 writes false, 2 writes true.
            const int d = r.below(3);
            o.docs = d == 0 ? std::nullopt : std::optional<bool>(d == 2);
            o.docsAt = r.moment();
            // The non-empty postfixes form pairs that become equal after folding, such as "-Ё" and
            // "-е", so one typed postfix should find the invoices of both spellings.
            static const char* const postfixes[] = {"", "/М", "/м", "-Ё", "-е", "А", "а"};
            o.postfix = QString::fromUtf8(postfixes[r.below(7)]);
            // NULL replaces an empty postfix about half the time. `postfix` itself stays "", and
            // the flag alone remembers what was written.
            o.postfixNull = o.postfix.isEmpty() && r.chance(50);
            db::Query q(db());
            q.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа,"));
            q.add(QStringLiteral("Исполнитель_ID, Автомобиль_ID, Водитель_ID, Источник_ID, Creator_ID, Фирма_ID,"));
            q.add(QStringLiteral("ИспКонтакт_ID, Done, Груз, Создано, Загрузка, Разгрузка, Комплектация, Вес, Объем, CltNum, OrderNum)"));
            q.add(QStringLiteral("values (:C, :K, 1, :S, :E, :W, 1, :D, 1, 2, 1, 1, :Done, :G, :T, :L, :U, :CO, :M, :V, :CN, :ON)"));
            q.bind(QStringLiteral("C"), clients[o.client].id)
                .bind(QStringLiteral("K"), clients[o.client].id)
                .bind(QStringLiteral("S"), o.start)
                .bind(QStringLiteral("E"), o.start.addSecs(3600))
                .bind(QStringLiteral("W"), workers[o.worker].id)
                .bind(QStringLiteral("D"), drivers[o.driver].id)
                .bind(QStringLiteral("Done"), false)
                .bind(QStringLiteral("G"), rndOpt(o.gruz))
                .bind(QStringLiteral("T"), o.created)
                .bind(QStringLiteral("L"), rndOpt(o.load))
                .bind(QStringLiteral("U"), rndOpt(o.unload))
                .bind(QStringLiteral("CO"), rndOpt(o.complect))
                .bind(QStringLiteral("M"), rndOpt(o.mass))
                .bind(QStringLiteral("V"), rndOpt(o.vol))
                .bind(QStringLiteral("CN"), rndOpt(o.cltNum))
                .bind(QStringLiteral("ON"), rndOpt(o.orderNum))
                .exec();
            // Has to be read before the rows below, since the payment and the attracted row refer
            // to the order by it and the invoice number is derived from it.
            o.id = q.lastInsertId();
            db::Query p(db(), QStringLiteral("insert into Оплата (Заказ_ID, Сумма, СуммаИсполнителю, ОплатаКлиента, "
                                             "ОплКлтДата, КлтДокПол, КлтДокДата) values (:Z, :S, :W, :P, :PD, :F, :FD)"));
            p.bind(QStringLiteral("Z"), o.id)
                .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(o.sum)))
                .bind(QStringLiteral("W"), QVariant::fromValue(Money::fromKopecks(o.workerSum)))
                .bind(QStringLiteral("P"), o.clientPaid)
                .bind(QStringLiteral("PD"), o.paidAt)
                .bind(QStringLiteral("F"), o.docs ? QVariant(*o.docs) : QVariant())
                .bind(QStringLiteral("FD"), o.docsAt)
                .exec();
            // A row is written as soon as one side is attracted; the other side then gets 0
            // instead of an ID.
            if (o.attractedWorker >= 0 || o.attractedDriver >= 0)
                rndInsertRow(db(), QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Водитель_ID) values (:Z, :W, :D)"),
                          {{QStringLiteral("Z"), o.id},
                           {QStringLiteral("W"), o.attractedWorker >= 0 ? workers[o.attractedWorker].id : 0},
                           {QStringLiteral("D"), o.attractedDriver >= 0 ? drivers[o.attractedDriver].id : 0}});
            // Order 47 gets 20 + 47 % 3 = 22. With just the numbers 20, 21 and 22 for forty
            // orders, many invoices share a number and the postfix has to tell them apart.
            o.invoiceNumber = 20 + o.id % 3;
            const qlonglong inv = rndInsertRow(
                db(), QStringLiteral("insert into Платежи (ПлатДок, НомерДок, Постфикс, ДатаДок) values (1, :N, :P, :D)"),
                {{QStringLiteral("N"), o.invoiceNumber},
                 {QStringLiteral("P"), o.postfixNull ? QVariant() : QVariant(o.postfix)},
                 {QStringLiteral("D"), o.created}});
            // The link is written last: the invoice needs the order's ID for its number, and the
            // order needs the invoice's ID.
            db().exec(QStringLiteral("update Заказы set Счет_ID=%1 where ID=%2").arg(inv).arg(o.id));
            orders << o;
        }
    }

    // Returns IDs in insertion order. The tests compare whole lists, so ordersWhere() has to
    // deliver the same order, not merely the same set.
    QList<qint64> expected(const std::function<bool(const RndOrder&)>& keep) const
    {
        QList<qint64> out;
        for (const RndOrder& o : orders)
            if (keep(o))
                out << o.id;
        return out;
    }

    // A text drawn for a condition: typed for a stored one, a part of it, or another.
    QString draw(Rnd& r, const std::optional<QString>& stored, bool part)
    {
        if (stored && r.chance(75))
            return r.typedFor(*stored, part);
        return r.chance(50) ? r.fragment() : r.text(2);
    }
};
KV_INSTANTIATE_DB_TEST(RandomFilterDb);

// A step draws one or two conditions and enters each twice: in the filter `f`, which the builder
// turns into SQL, and in the predicate `keep`, which is applied to the lists. Both must find the
// same orders. When adding a kind, change both sides and extend `what`, which is shown on failure.
TEST_P(RandomFilterDb, ConditionsFindWhatTheyName)
{
    const quint32 seed = rndEnvNumber("KV_RND_SEED", 2025);
    const int steps = int(rndEnvNumber("KV_RND_STEPS", 300));
    Rnd r(seed);
    build(r);
    OrdersFilterBuilder builder(db(), QDateTime(QDate(2024, 3, 3), QTime(12, 0)), false);

    // Ties a filter field to the member that holds its text. Mass and volume are compared with "="
    // alone, and the complectation with "contains" alone; for the other three the mode is drawn.
    struct TextField {
        FF field;
        std::optional<QString> RndOrder::*member;
        bool canContain;
        bool alwaysContains;
    };
    const TextField textFields[] = {
        {FF::Gruz, &RndOrder::gruz, true, false},       {FF::Load, &RndOrder::load, true, false},
        {FF::Unload, &RndOrder::unload, true, false},   {FF::Complect, &RndOrder::complect, true, true},
        {FF::GruzMass, &RndOrder::mass, false, false},  {FF::GruzVol, &RndOrder::vol, false, false},
    };
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
        OrdersFilter f;
        std::function<bool(const RndOrder&)> keep = [](const RndOrder&) { return true; };
        // Joins a further condition with AND. The previous predicate is copied into the new one
        // before `keep` is overwritten. Predicates run after the switch has ended, so the ones
        // passed in must hold copies of the drawn values, not references.
        auto also = [&](std::function<bool(const RndOrder&)> k) {
            keep = [prev = keep, k](const RndOrder& o) { return prev(o) && k(o); };
        };
        QString what;
        const int conditions = 1 + r.below(2);
        std::set<int> kinds;
        for (int c = 0; c < conditions; ++c) {
            // Values are mostly taken from an existing order, since wholly random ones would leave
            // most results empty and prove little.
            const RndOrder& sample = orders[r.below(int(orders.size()))];
            const int kind = r.below(8);
            // One field of the window holds one condition: another kind, or none.
            if (!kinds.insert(kind).second)
                continue;
            switch (kind) {
            case 0: {
                const TextField& t = textFields[r.below(int(std::size(textFields)))];
                const bool contains = t.alwaysContains || (t.canContain && r.chance(50));
                const QString typed = draw(r, sample.*(t.member), contains);
                f[t.field] = {.on = true, .text = typed, .contains = contains};
                const auto m = t.member;
                also([=](const RndOrder& o) { return contains ? containsText(o.*m, typed) : sameText(o.*m, typed); });
                what += QStringLiteral(" text %1 %2 '%3'").arg(int(t.field)).arg(contains).arg(typed);
                break;
            }
            case 1: {
                const bool contains = r.chance(50);
                const QString typed = draw(r, clients[sample.client].name, contains);
                f[FF::Client] = {.on = true, .text = typed, .contains = contains};
                // A local copy, so that the predicate carries its own list of names.
                const QList<Named> cs = clients;
                also([=](const RndOrder& o) {
                    const Named& n = cs[o.client];
                    return n.active && (contains ? containsText(n.name, typed) : sameText(n.name, typed));
                });
                what += QStringLiteral(" client %1 '%2'").arg(contains).arg(typed);
                break;
            }
            case 2: {
                const bool contains = r.chance(50);
                const bool driver = r.chance(50);
                const QList<Named>& list = driver ? drivers : workers;
                const QString typed = draw(r, list[driver ? sample.driver : sample.worker].name, contains);
                f[driver ? FF::Driver : FF::Worker] = {.on = true, .text = typed, .contains = contains};
                const QList<Named> ns = list;
                // The performer or driver counts whether he is the order's own or the attracted
                // one. An index of -1 is rejected before the list is accessed.
                also([=](const RndOrder& o) {
                    auto hit = [&](int i) {
                        if (i < 0)
                            return false;
                        const Named& n = ns[i];
                        return n.active && (contains ? containsText(n.name, typed) : sameText(n.name, typed));
                    };
                    return driver ? hit(o.driver) || hit(o.attractedDriver) : hit(o.worker) || hit(o.attractedWorker);
                });
                what += QStringLiteral(" %1 %2 '%3'").arg(driver ? "driver" : "worker").arg(contains).arg(typed);
                break;
            }
            case 3: {
                const bool workerSide = r.chance(50);
                qint64 a = r.kopecks(), b = r.kopecks();
                // Equal ends ask for one exact sum: with a = b = 150050 an order of 150050 kopecks
                // is found and one of 150049 is not. This checks that both ends are inclusive.
                if (r.chance(30))
                    a = b = workerSide ? sample.workerSum : sample.sum;
                if (a > b)
                    std::swap(a, b);
                f[workerSide ? FF::WorkerSumm : FF::Summ] = {.on = true, .sumFrom = Money::fromKopecks(a), .sumTo = Money::fromKopecks(b)};
                also([=](const RndOrder& o) {
                    const qint64 v = workerSide ? o.workerSum : o.sum;
                    return v >= a && v <= b;
                });
                what += QStringLiteral(" sum %1 %2..%3").arg(workerSide).arg(a).arg(b);
                break;
            }
            case 4: {
                const bool created = r.chance(50);
                QDateTime a = r.moment(), b = r.moment();
                // Here the time of day counts, to the second, and both ends belong to the range.
                // Equal ends must still find the sample order.
                if (r.chance(30))
                    a = b = created ? sample.created : sample.start;
                if (a > b)
                    std::swap(a, b);
                f[created ? FF::OrderCreate : FF::OrderStart] = {.on = true, .from = a, .to = b};
                also([=](const RndOrder& o) {
                    const QDateTime v = created ? o.created : o.start;
                    return v >= a && v <= b;
                });
                what += QStringLiteral(" moments %1 %2..%3").arg(created).arg(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
                break;
            }
            case 5: {
                QDate a = r.moment().date(), b = r.moment().date();
                if (a > b)
                    std::swap(a, b);
                const bool docs = r.chance(50);
                const int entry = r.below(3) - (docs ? 0 : 1);  // -1 none for the payment
                if (docs) {
                    // Draws 0 and 2 both become entry 0, so documents received are asked for twice
                    // as often as entry 1. The 5:00 is there to be ignored: the predicate compares
                    // dates alone.
                    f[FF::ClientDocuments] = {.on = true, .entry = entry == 2 ? 0 : entry, .from = QDateTime(a, QTime(5, 0)),
                                              .to = QDateTime(b, QTime(5, 0))};
                    const int e = entry == 2 ? 0 : entry;
                    also([=](const RndOrder& o) {
                        // Entry 1 asks for documents not received. NULL counts as not received,
                        // and the two dates play no part.
                        if (e == 1)
                            return !o.docs.value_or(false);
                        return o.docs.value_or(false) && o.docsAt.date() >= a && o.docsAt.date() <= b;
                    });
                    what += QStringLiteral(" docs %1 %2..%3").arg(e).arg(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
                } else {
                    // The hours are set against the range on purpose of the comparison by days:
                    // with a = b = 3 March the filter runs from 23:00 to 01:00 of one day, yet a
                    // payment at 09:00 that day must be found. An unpaid order is left out even if
                    // its date fits.
                    f[FF::ClientPaymentDate] = {.on = true, .from = QDateTime(a, QTime(23, 0)), .to = QDateTime(b, QTime(1, 0))};
                    also([=](const RndOrder& o) {
                        return o.clientPaid && o.paidAt.date() >= a && o.paidAt.date() <= b;
                    });
                    what += QStringLiteral(" paid %1..%2").arg(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
                }
                break;
            }
            case 6: {
                const int e = r.below(2);
                f[FF::ClientPayment] = {.on = true, .entry = e};
                also([=](const RndOrder& o) { return e == 0 ? o.clientPaid : !o.clientPaid; });
                what += QStringLiteral(" payment %1").arg(e);
                break;
            }
            case 7: {
                // The client invoice: its number and postfix.
                const QString number = r.chance(80) ? QString::number(sample.invoiceNumber) : QStringLiteral(" 21 ");
                // A NULL postfix is typed as an empty text, perhaps with a blank added. The
                // predicate treats NULL like an empty postfix, so blanks or nothing find both, and
                // no invoice with a real postfix.
                const QString postfix = r.chance(70) ? r.typedFor(sample.postfixNull ? QString() : sample.postfix, false)
                                                     : QString();
                f[FF::PD] = {.on = true, .entry = 0, .text2 = number, .text3 = postfix};
                // The blanks around " 21 " must not matter: it is compared as the number 21.
                const qint64 n = number.trimmed().toLongLong();
                also([=](const RndOrder& o) {
                    return o.invoiceNumber == n
                           && (o.postfixNull ? rstripBlanks(postfix).isEmpty() : sameText(o.postfix, postfix));
                });
                what += QStringLiteral(" invoice '%1' '%2'").arg(number, postfix);
                break;
            }
            }
        }
        SCOPED_TRACE(what.toStdString());
        // A filter that the check objects to is not turned into a query; the step then ends
        // without a comparison.
        if (OrdersFilterProblem(f))
            continue;
        EXPECT_EQ(test::ordersWhere(db(), builder.group(f)), expected(keep));
    }
}

// Builds its own data from the next seed, so its rows and draws differ from those of the test
// above. Each step checks one quick filter, document search or keyword against expected().
TEST_P(RandomFilterDb, QuickFiltersAndSearchesFindWhatTheyName)
{
    const quint32 seed = rndEnvNumber("KV_RND_SEED", 2025);
    const int steps = int(rndEnvNumber("KV_RND_STEPS", 300));
    Rnd r(seed + 1);
    build(r);
    // Pairs a kind number passed to QuickFilterCondition() with the order text which that kind is
    // expected to compare.
    struct Column {
        int kind;
        std::optional<QString> RndOrder::*member;
    };
    const Column columns[] = {{12, &RndOrder::gruz}, {15, &RndOrder::mass}, {14, &RndOrder::vol}, {16, &RndOrder::complect}};
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
        const RndOrder& sample = orders[r.below(int(orders.size()))];
        switch (r.below(5)) {
        case 0: {
            const Column& c = columns[r.below(int(std::size(columns)))];
            // A missing text is passed as an empty one. The orders expected are then those with an
            // empty or blank text, and the sample itself, holding NULL, is not among them.
            const QString v = (sample.*(c.member)).value_or(QString());
            SCOPED_TRACE(QStringLiteral("quick %1 '%2'").arg(c.kind).arg(v).toStdString());
            const auto cond = QuickFilterCondition(c.kind, v, sample.id, 0);
            ASSERT_TRUE(cond);
            const auto m = c.member;
            EXPECT_EQ(test::ordersWhere(db(), *cond), expected([&](const RndOrder& o) { return sameText(o.*m, v); }));
            break;
        }
        case 1: {
            const bool driver = r.chance(50);
            const Named& n = driver ? drivers[sample.driver] : workers[sample.worker];
            const QString v = n.name;
            SCOPED_TRACE(QStringLiteral("quick %1 '%2'").arg(driver).arg(v).toStdString());
            const auto cond = QuickFilterCondition(driver ? 27 : 20, v, sample.id, 0);
            ASSERT_TRUE(cond);
            const QList<Named> ns = driver ? drivers : workers;
            // Unlike the window's condition, this one looks at the order's own performer or driver
            // and not at the attracted one. For an inactive sample name nothing is expected unless
            // an active namesake has orders.
            EXPECT_EQ(test::ordersWhere(db(), *cond), expected([&](const RndOrder& o) {
                          const Named& x = ns[driver ? o.driver : o.worker];
                          return x.active && sameText(x.name, v);
                      }));
            break;
        }
        case 2: {
            // "Клт №": the first order whose number is the text.
            const QString t = r.typedFor(sample.cltNum.value_or(QString()), false);
            SCOPED_TRACE(QStringLiteral("client number '%1'").arg(t).toStdString());
            const QList<qint64> found = SearchOrdersByDocument(db(), DocumentArea::ClientNumber, t);
            // All matches are collected and cut to the first: mid(0, 1) gives a list of one ID, or
            // an empty list when nothing matches, which is also what the search should return.
            QList<qint64> all = expected([&](const RndOrder& o) { return sameText(o.cltNum, t); });
            // Sample orders have no CltNum written.
            EXPECT_EQ(found, all.mid(0, 1));
            break;
        }
        case 3: {
            // "№ заказа": by the own number, or by the ID of an order without one.
            const QString t = r.chance(50) ? r.typedFor(sample.orderNum.value_or(QString()), false)
                                           : QString::number(sample.id);
            SCOPED_TRACE(QStringLiteral("order number '%1'").arg(t).toStdString());
            const QList<qint64> found = SearchOrdersByDocument(db(), DocumentArea::OrderNumber, t);
            const qint64 n = LeadingNumber(t);
            // The ID counts just for orders whose own number is missing or blank. An order
            // numbered "15/2" is therefore not expected by its ID, but by that text in any
            // spelling sameText() accepts.
            QList<qint64> all = expected([&](const RndOrder& o) {
                return (o.id == n && rstripBlanks(o.orderNum.value_or(QString())).isEmpty()) || sameText(o.orderNum, t);
            });
            // A hit with an ID up to 7 is taken for a sample order, which `orders` does not list,
            // so there is nothing to compare it with.
            if (found.isEmpty() || found.first() > 7) {  // the sample orders hold no own number
                EXPECT_EQ(found, all.mid(0, 1));
            }
            break;
        }
        case 4: {
            // Keyword suggestions: the clients, performers and drivers that contain the word.
            QString k;
            // Drawn again until the word has at least two characters, since a part of a name can
            // be a single one.
            do {
                k = draw(r, clients[sample.client].name, true);
            } while (k.size() < 2);
            SCOPED_TRACE(QStringLiteral("keyword '%1'").arg(k).toStdString());
            Session session;
            const QList<KeywordSuggestion> s = KeywordSuggestions(db(), session, k, {}, {});
            // Sets, because neither the order of suggestions nor namesakes within a list matter
            // here. Suggestions of other kinds are left out by their title.
            std::set<QString> got, want;
            for (const KeywordSuggestion& x : s)
                if (x.title.startsWith(QStringLiteral("Клиент — ")) || x.title.startsWith(QStringLiteral("Исполнитель — "))
                    || x.title.startsWith(QStringLiteral("Водитель — ")))
                    got.insert(x.title);
            // The prefixes must agree with those tested above, since whole titles are compared.
            auto add = [&](const QList<Named>& list, const QString& prefix) {
                for (const Named& n : list)
                    if (n.active && containsText(n.name, k))
                        want.insert(prefix + n.name);
            };
            add(clients, QStringLiteral("Клиент — "));
            add(workers, QStringLiteral("Исполнитель — "));
            add(drivers, QStringLiteral("Водитель — "));
            // Below the limit the list is complete and both sets must be equal. At the limit some
            // names may have been cut off, so the check is one-sided: whatever was suggested must
            // be expected.
            if (s.size() < kKeywordSuggestionLimit) {
                EXPECT_EQ(got, want);
            } else {
                for (const QString& g : got)
                    EXPECT_TRUE(want.count(g)) << g.toStdString();
            }
            break;
        }
        }
    }
}

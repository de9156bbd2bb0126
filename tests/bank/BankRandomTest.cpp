// Random bank exchange: payment orders written and read back (by the
// program's reader and by a reader of this test), and random statements
// booked on a random set of client invoices, checked against a model of
// this test. Seeds and steps: BANK_SEED, BANK_STEPS.
#include "documents/DocumentsFixture.h"

#include "bank/BankExchange.h"
#include "bank/StatementImport.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>
#include <random>

using namespace kv;
using namespace kv::bank;
using db::Query;

namespace {

// An unset or non-numeric BANK_SEED gives 0. The tests build a step's seed as base * 100003 +
// step, so base 0 runs seeds 0, 1, 2 and base 1 starts at 100003: neighbouring bases do not
// overlap below 100003 steps.
unsigned seedBase() { return unsigned(qEnvironmentVariableIntValue("BANK_SEED")); }
int steps(int dflt) { return qEnvironmentVariableIsSet("BANK_STEPS") ? qEnvironmentVariableIntValue("BANK_STEPS") : dflt; }

// One generator serves a whole step, so a step is a fixed sequence of draws: a draw added or moved
// changes what the later draws of that seed yield. How the distribution maps numbers is left to
// the standard library, so a seed repeats a run only with the same library.
struct Rng {
    std::mt19937 g;
    explicit Rng(unsigned s) : g(s) {}
    int in(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); }
    bool chance(int percent) { return in(1, 100) <= percent; }
    // The list must not be empty, since in(0, -1) has no valid range. The reference points into
    // the list and lasts no longer than the element does.
    template <class T> const T& pick(const QList<T>& l) { return l[in(0, int(l.size()) - 1)]; }
};

// ---- Own code page: ASCII, А..я, Ё, ё, № -------------------------------------------------------
QString cp1251(const QByteArray& b, bool* ok)
{
    QString s;
    for (char ch : b) {
        // Taken as unsigned, because bytes from 0x80 up may be negative as char and would pass for
        // ASCII. 0xC0 is then "А" (0x410) and 0xFF is "я" (0x44F). The flag is only ever cleared
        // here, so the caller sets it true once and can run many lines through it.
        const unsigned char c = uchar(ch);
        if (c < 0x80)
            s += QChar(c);
        else if (c >= 0xC0)
            s += QChar(char16_t(0x410 + (c - 0xC0)));
        else if (c == 0xA8)
            s += QChar(char16_t(0x401));
        else if (c == 0xB8)
            s += QChar(char16_t(0x451));
        else if (c == 0xB9)
            s += QChar(char16_t(0x2116));
        else {
            *ok = false;
            s += u'?';
        }
    }
    return s;
}

// The length is drawn from 0 up, so empty text is among the results. Commas come on top of it:
// with maxLen 60 a text can reach 120 characters. They matter for bank names, which the writer
// splits at the first comma.
QString randomText(Rng& r, int maxLen, bool commas = true)
{
    static const QString alphabet = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                                   "abcXYZ0123456789 \"'-./№()«»");
    QString s;
    const int n = r.in(0, maxLen);
    for (int i = 0; i < n; ++i) {
        QChar c = alphabet.at(r.in(0, int(alphabet.size()) - 1));
        if (c == u'«' || c == u'»')
            c = u'"';  // not in the test's own table
        s += c;
        if (commas && r.chance(5))
            s += u',';
    }
    return s;
}

// A value as the reader takes it: the line trimmed, at most 255 characters
// after the key, trimmed.
QString readValue(const QString& v)
{
    // The order of steps counts. Leading blanks are still there at the cut, so 3 blanks followed
    // by 300 letters yield 252 letters, and a blank that the cut leaves at the end goes with the
    // last trim.
    QString line = v;
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line.left(255).trimmed();
}

QString digitsOnly(const QString& s)
{
    QString o;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            o += c;
    return o;
}

QString sumPoint(std::int64_t k)
{
    // The sign is taken off first, because -50 / 100 is 0 and would lose it. The kopecks then have
    // three cases: 150000 gives "1500.00", 150050 gives "1500.5" and 150005 gives "1500.05".
    const bool neg = k < 0;
    const std::int64_t a = neg ? -k : k;
    QString s = (neg ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.';
    const int f = int(a % 100);
    if (f == 0)
        return s + QStringLiteral("00");
    if (f % 10 == 0)
        return s + QString::number(f / 10);
    return s + QString::number(f).rightJustified(2, u'0');
}

PaymentParty randomParty(Rng& r)
{
    PaymentParty p;
    p.account = randomText(r, 25);
    p.inn = QString::number(r.in(100000, 999999)) + QString::number(r.in(1000, 9999));
    // About 30 parties in 100 have no KPP, 7 have two blanks, the others nine digits. The blanks
    // tell a plain test for empty from one that trims: a payer's blank KPP is expected as "0".
    p.kpp = r.chance(30) ? QString() : (r.chance(10) ? QStringLiteral("  ") : QString::number(r.in(100000000, 999999999)));
    p.shortName = randomText(r, 30);
    p.fullName = randomText(r, 80);
    p.bankName = randomText(r, 60);
    p.bik = randomText(r, 12);
    p.corrAccount = randomText(r, 25);
    return p;
}

}  // namespace

// ---- (1) Payment orders: written, read back -------------------------------------------------------

TEST(BankRandom, PaymentOrdersReadBackByBothReaders)
{
    const int n = steps(300);
    for (int step = 0; step < n; ++step) {
        const unsigned seed = seedBase() * 100003u + unsigned(step);
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        Rng r(seed);
        PaymentOrderFile f;
        f.created = QDate(2023, 1, 1).addDays(r.in(0, 900));
        f.createdTime = QTime(r.in(0, 23), r.in(0, 59), r.in(0, 59));
        f.periodFrom = f.created.addDays(-r.in(0, 40));
        f.periodTo = f.created.addDays(r.in(0, 40));
        f.payer = randomParty(r);
        const int count = r.in(0, 6);
        for (int i = 0; i < count; ++i) {
            PaymentOrderRecord o;
            o.number = QString::number(r.in(1, 99999));
            o.date = f.created.addDays(r.in(0, 5));
            // About 30% are whole sums; of the others half get a factor of 10, so that the
            // one-digit form of the kopecks turns up often. The conversion to int64 comes before
            // the multiplication, as 2000000000 * 10 does not fit an int.
            o.amount = Money::fromKopecks(r.chance(30) ? std::int64_t(r.in(1, 99999)) * 100
                                                       : std::int64_t(r.in(1, 2000000000)) * (r.chance(50) ? 10 : 1));
            o.recipient = randomParty(r);
            // About one purpose in five is drawn up to 300 characters and may pass the reader's
            // limit of 255: written in full, it must come back cut as readValue cuts it.
            o.purpose = randomText(r, r.chance(20) ? 300 : 120);
            f.orders << o;
        }
        bool lossless = false;
        const QByteArray bytes = ExchangeFileBytes(PaymentOrderLines(f), &lossless);
        ASSERT_TRUE(lossless);
        ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        // Lines: CR LF each, no other line break.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        // The last line feed leaves an empty piece after it, which is removed. The remaining
        // pieces must end in CR and hold no other, so a lone CR or LF inside a value would fail
        // here.
        QList<QByteArray> raw = bytes.split('\n');
        raw.removeLast();
        bool ok = true;
        QStringList lines;
        for (QByteArray l : raw) {
            ASSERT_TRUE(l.endsWith('\r'));
            l.chop(1);
            ASSERT_FALSE(l.contains('\r'));
            lines << cp1251(l, &ok);
        }
        ASSERT_TRUE(ok);
        const QString dmy = QStringLiteral("dd.MM.yyyy");
        // The expected lines are put together without the writer's functions, and their order is
        // part of the check. The time stands at index 6 and is used again below. Its hour has no
        // leading zero, while minutes and seconds have two digits, as in 9:05:07.
        QStringList want = {QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.03"),
                            QStringLiteral("Кодировка=Windows"), QStringLiteral("Отправитель=Kalvaro"),
                            QStringLiteral("Получатель=Банк Клиент Онлайн"),
                            QStringLiteral("ДатаСоздания=") + f.created.toString(dmy),
                            QStringLiteral("ВремяСоздания=") + QStringLiteral("%1:%2:%3")
                                                                    .arg(f.createdTime.hour())
                                                                    .arg(f.createdTime.minute(), 2, 10, QChar(u'0'))
                                                                    .arg(f.createdTime.second(), 2, 10, QChar(u'0')),
                            QStringLiteral("ДатаНачала=") + f.periodFrom.toString(dmy),
                            QStringLiteral("ДатаКонца=") + f.periodTo.toString(dmy), QStringLiteral("РасчСчет=") + f.payer.account,
                            QStringLiteral("Документ=Платежное поручение")};
        // Without a comma the whole name is part 1 and part 2 stays empty. With several, the first
        // one splits: "A, B, C" gives "A" and "B, C". Only part 2 is cut to 255.
        auto bank = [](const QString& name, int part) {
            const qsizetype c = name.indexOf(u',');
            if (c < 0)
                return part == 1 ? name.trimmed() : QString();
            return part == 1 ? name.left(c).trimmed() : name.mid(c + 1).trimmed().left(255);
        };
        const PaymentParty& p = f.payer;
        for (const PaymentOrderRecord& o : f.orders) {
            const PaymentParty& t = o.recipient;
            // The two parties are not written alike. The payer has the short name in
            // "Плательщик1=" and a blank KPP as 0; the recipient has the full name in
            // "Получатель1=" and the KPP as it is, blanks included. The purpose goes out twice,
            // whole, under the plain key and the "1" key, and is expected back once.
            want << QStringLiteral("СекцияДокумент=Платежное поручение") << QStringLiteral("Номер=") + o.number
                 << QStringLiteral("Дата=") + o.date.toString(dmy) << QStringLiteral("Сумма=") + sumPoint(o.amount.kopecks())
                 << QStringLiteral("ПлательщикСчет=") + digitsOnly(p.account)
                 << QStringLiteral("Плательщик=ИНН ") + p.inn + u' ' + p.shortName << QStringLiteral("ПлательщикИНН=") + p.inn
                 << QStringLiteral("Плательщик1=") + p.shortName << QStringLiteral("ПлательщикРасчСчет=") + digitsOnly(p.account)
                 << QStringLiteral("ПлательщикБанк1=") + bank(p.bankName, 1) << QStringLiteral("ПлательщикБанк2=") + bank(p.bankName, 2)
                 << QStringLiteral("ПлательщикБИК=") + digitsOnly(p.bik) << QStringLiteral("ПлательщикКорсчет=") + digitsOnly(p.corrAccount)
                 << QStringLiteral("ПолучательСчет=") + digitsOnly(t.account)
                 << QStringLiteral("Получатель=ИНН ") + t.inn + u' ' + t.shortName << QStringLiteral("ПолучательИНН=") + t.inn
                 << QStringLiteral("ПолучательКПП=") + t.kpp << QStringLiteral("Получатель1=") + t.fullName
                 << QStringLiteral("ПолучательРасчСчет=") + digitsOnly(t.account)
                 << QStringLiteral("ПолучательБанк1=") + bank(t.bankName, 1) << QStringLiteral("ПолучательБанк2=") + bank(t.bankName, 2)
                 << QStringLiteral("ПолучательБИК=") + digitsOnly(t.bik) << QStringLiteral("ПолучательКорсчет=") + digitsOnly(t.corrAccount)
                 << QStringLiteral("ВидПлатежа=Электронно") << QStringLiteral("ВидОплаты=01")
                 << QStringLiteral("ПлательщикКПП=") + (p.kpp.trimmed().isEmpty() ? QStringLiteral("0") : p.kpp)
                 << QStringLiteral("Очередность=5") << QStringLiteral("НазначениеПлатежа=") + o.purpose
                 << QStringLiteral("НазначениеПлатежа1=") + o.purpose << QStringLiteral("КонецДокумента");
        }
        want << QStringLiteral("КонецФайла");
        ASSERT_EQ(lines.size(), want.size());
        for (int i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], want[i]) << "line " << i + 1;

        // The program's reader, both sides.
        for (Side side : {Side::Worker, Side::Client}) {
            const Statement st = ReadStatement(bytes, side);
            ASSERT_TRUE(st.isStatement);
            EXPECT_EQ(st.createdDate, f.created.toString(dmy));
            EXPECT_EQ(st.createdTime, want[6].mid(14));
            ASSERT_EQ(st.rows.size(), f.orders.size());
            for (int i = 0; i < f.orders.size(); ++i) {
                const PaymentOrderRecord& o = f.orders[i];
                const StatementRow& row = st.rows[i];
                EXPECT_EQ(row.number, o.number);
                EXPECT_EQ(row.date, o.date.toString(dmy));
                EXPECT_TRUE(row.amountIsNumber);
                EXPECT_EQ(row.amount, o.amount);
                EXPECT_EQ(row.purpose, readValue(o.purpose));
                // The name comes from the "1" key, which stands after the combined "ИНН ..." line.
                // An empty name is thus expected back as empty, not as the text of that earlier
                // line.
                if (side == Side::Worker) {
                    EXPECT_EQ(row.inn, o.recipient.inn);
                    EXPECT_EQ(row.name, readValue(o.recipient.fullName));
                } else {
                    EXPECT_EQ(row.inn, p.inn);
                    EXPECT_EQ(row.name, readValue(p.shortName));
                }
            }
        }
    }
}

// ---- (2) Statements booked on random client invoices ---------------------------------------------

namespace {

// Sums are in kopecks. A negative number marks an invoice of the other kind, which the model must
// not choose; its order list is empty. paid may start above zero, as an invoice can be paid in
// part or in full before the statement, while paidOn stays null until this run books something on
// it.
struct MInvoice {
    int id = 0, client = 0, number = 0;
    std::int64_t sum = 0, paid = 0;
    QDate paidOn;
    QString po;
    QList<int> orders;             // by begin, then ID
    QList<std::int64_t> parts;     // КлтЧастПлат sums
    QList<QDate> partDays;
};

struct MOrder {
    int id = 0;
    std::int64_t sum = 0;
    bool paid = false;
    QDate paidOn;
    std::int64_t own = 0;  // the invoice's part payment on it (ЧастОпл)
    QDate ownDay;
};

struct MClient {
    int id = 0;
    QString name, full, inn;
    bool active = true;
};

QString quoteless(QString s) { return s.remove(u'"').trimmed(); }

// Two empty strings are not the same here: a payment without an INN must not match a client whose
// INN is missing.
bool sameCi(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether the purpose holds the number as a number of its own.
bool names(const QString& purpose, int number)
{
    // Whole digit runs are compared as text, so 5 is not found in "15" or "05". A run tied by a
    // dot to another digit is taken as part of a date or sum, and one before "%" as a rate. In
    // "сч.12 от 10.03.2023" the 12 counts, as the dot before it follows a letter; 10, 03 and 2023
    // do not.
    const QString n = QString::number(number);
    for (qsizetype i = 0; i < purpose.size();) {
        if (!purpose.at(i).isDigit()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < purpose.size() && purpose.at(j).isDigit())
            ++j;
        const QString run = purpose.mid(i, j - i);
        const bool dotBefore = i >= 2 && purpose.at(i - 1) == u'.' && purpose.at(i - 2).isDigit();
        const bool dotAfter = j + 1 < purpose.size() && purpose.at(j) == u'.' && purpose.at(j + 1).isDigit();
        const bool percent = j < purpose.size() && purpose.at(j) == u'%';
        if (run == n && !dotBefore && !dotAfter && !percent)
            return true;
        i = j;
    }
    return false;
}

}  // namespace

// The tables of a side.
struct Names {
    // namesOf fills these by position. They are all strings, so two swapped entries still compile
    // and send a query to the wrong table or column. payer is neither: it is the start of the
    // side's statement keys, as in "ПлательщикИНН=".
    QString docs, who, whoTable, name, full, innKpp, parts, partKey, flag, flagDate, orderParts, orderPartSum, orderPartDate,
        link, orderSum, payer;
};

const Names& namesOf(bool worker)
{
    static const Names client{QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), QStringLiteral("Клиенты"),
                              QStringLiteral("Организация"), QStringLiteral("ПолноеНаим"), QStringLiteral("ИННКПП"),
                              QStringLiteral("КлтЧастПлат"), QStringLiteral("Счет_ID"), QStringLiteral("ОплатаКлиента"),
                              QStringLiteral("ОплКлтДата"), QStringLiteral("ЧастОпл"), QStringLiteral("ЧастОплСум"),
                              QStringLiteral("ЧастОплДата"), QStringLiteral("Счет_ID"), QStringLiteral("СуммаКлиенту"),
                              QStringLiteral("Плательщик")};
    static const Names performer{QStringLiteral("ИспПлатежи"), QStringLiteral("Исполнитель_ID"), QStringLiteral("Исполнители"),
                                 QStringLiteral("Исполнитель"), QStringLiteral("ИспПолнНаим"), QStringLiteral("ИспИННКПП"),
                                 QStringLiteral("ИспЧастПлат"), QStringLiteral("ИспСчет_ID"), QStringLiteral("ОплатаИсполнителю"),
                                 QStringLiteral("ОплИспДата"), QStringLiteral("ВодЧастОпл"), QStringLiteral("ВодЧастОплСум"),
                                 QStringLiteral("ВодЧастОплДата"), QStringLiteral("ИспСчет_ID"), QStringLiteral("СуммаИсполнителю"),
                                 QStringLiteral("Получатель")};
    return worker ? performer : client;
}

class BankRandomImport : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        Rights& r = ctx.rights();
        r.ACCESS_1C = r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_WRK_EDIT = true;
    }

    // Everything the booking touches, as text.
    QString snapshot()
    {
        // Rows are sorted by ID, in Оплата by order, so equal data gives equal text. Only the
        // tables of the current side are read: worker must not change between two snapshots that
        // are compared.
        QStringList out;
        auto dump = [&](const QString& sql) {
            Query q(db(), sql);
            q.open();
            const QStringList f = q.fieldNames();
            for (; !q.eof(); q.next()) {
                QStringList v;
                for (const QString& c : f)
                    v << q.value(c).toString();
                out << v.join(u'|');
            }
        };
        const Names& t = namesOf(worker);
        dump(QStringLiteral("select ID, СуммаОплач, ДатаОплСч, PaymentOrder from %1 order by ID").arg(t.docs));
        dump(QStringLiteral("select %1, ЧастОплСум, ЧастОплДата, Comment from %2 order by ID").arg(t.partKey, t.parts));
        dump(QStringLiteral("select Заказ_ID, %1, %2 from Оплата order by Заказ_ID").arg(t.flag, t.flagDate));
        dump(QStringLiteral("select Заказ_ID, %1, %2 from %3 order by ID").arg(t.orderPartSum, t.orderPartDate, t.orderParts));
        return out.join(u'\n');
    }

    void runSeed(unsigned seed);
    // Chooses the tables, the statement's keys and the reader's side. It has to be set before
    // runSeed, which uses it from its first lines on.
    bool worker = false;
};

// Fills the database and a model with the same clients, invoices and orders, builds a statement,
// and works out in the model what the import should propose. The proposed rows are compared, some
// are then altered in both places, the booking is run in both, and results, leftovers and tables
// are compared. Last, the payments already booked are offered again from the same file and must
// change nothing. A failed check may end it early, so the caller asks HasFailure().
void BankRandomImport::runSeed(unsigned seed)
{
    Rng r(seed);
    const Names& t = namesOf(worker);
    // The fixture in one transaction: quick on a file database.
    std::optional<db::Transaction> fixture(std::in_place, db());
    // Clients.
    QList<MClient> clients;
    QSet<QString> usedInns;
    const int nClients = r.in(2, 5);
    static const QStringList bases = {QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма"),
                                      QStringLiteral("Дельта"), QStringLiteral("Омега"), QStringLiteral("Север")};
    for (int i = 0; i < nClients; ++i) {
        MClient c;
        // bases[i] uses each word at most once, so the clients' names differ even without the
        // number. That needs no more clients than words, now 5 against 6.
        const QString base = bases[i] + (r.chance(50) ? QStringLiteral("-") + QString::number(r.in(1, 9)) : QString());
        c.name = r.chance(50) ? QStringLiteral("ООО \"%1\"").arg(base) : QStringLiteral("ИП %1").arg(base);
        c.full = QStringLiteral("Общество %1").arg(base);
        do
            c.inn = QString::number(r.in(1000000, 9999999)) + QString::number(r.in(100, 999));
        while (usedInns.contains(c.inn));
        usedInns << c.inn;
        if (r.chance(10))
            c.inn.clear();
        c.active = !r.chance(10);
        // About half the INNs are stored with "/770101001" behind them, while the model keeps the
        // bare INN: the import has to match on the part before the slash.
        QVariantMap values{{t.name, c.name},
                           {t.full, c.full},
                           {t.innKpp, c.inn.isEmpty() ? QString() : c.inn + (r.chance(50) ? QStringLiteral("/770101001") : QString())},
                           {QStringLiteral("Активно"), c.active ? yes() : no()}};
        if (!worker)
            values.insert(QStringLiteral("Код"), 0);
        c.id = insert(t.whoTable, values);
        clients << c;
    }
    // Invoices and their orders.
    QMap<int, MInvoice> invoices;
    QMap<int, MOrder> orders;
    // Keeps the invoices in the order they were created. They all get the same date below, so this
    // is the order the model uses for oldest first.
    QList<int> invoiceOrder;
    QSet<int> usedNumbers;
    static const QList<std::int64_t> commonSums = {10000, 25050, 100000, 33333};
    for (const MClient& c : clients) {
        const int n = r.in(0, 4);
        for (int k = 0; k < n; ++k) {
            MInvoice inv;
            inv.client = c.id;
            do
                inv.number = r.in(1, 400);
            while (usedNumbers.contains(inv.number));
            usedNumbers << inv.number;
            const int nOrders = r.in(1, 3);
            QList<std::int64_t> sums;
            if (nOrders == 1 && r.chance(50))
                sums << r.pick(commonSums);
            else
                for (int o = 0; o < nOrders; ++o)
                    sums << std::int64_t(r.in(1, 3000)) * (r.chance(50) ? 100 : 1);
            for (auto s : sums)
                inv.sum += s;
            const int kind = r.chance(10) ? 3 : 1;
            if (r.chance(20))
                inv.paid = r.chance(30) ? inv.sum : r.in(1, int(inv.sum - 1 > 0 ? inv.sum - 1 : 1));
            inv.id = insert(t.docs, {{QStringLiteral("ПлатДок"), kind},
                                                        {t.who, c.id},
                                                        {QStringLiteral("Фир_ID"), 1},
                                                        {QStringLiteral("НомерДок"), inv.number},
                                                        {QStringLiteral("Постфикс"), QString()},
                                                        {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                        {QStringLiteral("СуммаДок"), money(inv.sum)},
                                                        {QStringLiteral("СуммаОплач"), money(inv.paid)},
                                                        {QStringLiteral("Налог"), 20}});
            QList<std::pair<QDateTime, int>> byBegin;
            for (auto s : sums) {
                OrderPlan plan;
                plan.client = c.id;
                plan.kopecks = s;
                plan.begin = QDateTime(QDate(2023, 3, r.in(1, 9)), QTime(r.in(8, 12), 0));
                const int o = addOrder(plan);
                update(QStringLiteral("Заказы"), o, {{t.link, kind == 1 ? inv.id : 0}});
                if (worker) {
                    Query u(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S, ОплатаИсполнителю=:N where Заказ_ID=:ID"));
                    u.bind(QStringLiteral("S"), money(s)).bind(QStringLiteral("N"), no()).bind(QStringLiteral("ID"), o).exec();
                }
                MOrder mo;
                mo.id = o;
                mo.sum = s;
                orders.insert(o, mo);
                byBegin.append({plan.begin, o});
            }
            // Pairs sort by begin and then by ID, which settles orders that start at the same hour
            // of the same day. Payments are spread over the orders in this sequence.
            std::sort(byBegin.begin(), byBegin.end());
            for (auto& b : byBegin)
                inv.orders << b.second;
            // The number is only negated, so a payment can still name this invoice in its purpose,
            // through abs() below, and the import must pass it over all the same.
            if (kind != 1) {
                inv.orders.clear();
                inv.number = -inv.number;  // never chosen
            }
            invoices.insert(inv.id, inv);
            invoiceOrder << inv.id;
        }
    }

    fixture->commit();
    fixture.reset();

    // The statement.
    struct Pay {
        QString inn, name, number, date, writtenOff, amount, purpose;
        int client = 0;  // the client meant (0: nobody)
    };
    QList<Pay> pays;
    const int nPays = r.in(1, 8);
    int nextPo = r.in(1, 900);
    for (int i = 0; i < nPays; ++i) {
        if (!pays.isEmpty() && r.chance(15)) {
            pays << pays[r.in(0, int(pays.size()) - 1)];  // the same payment twice
            continue;
        }
        Pay p;
        p.number = QString::number(nextPo++);
        p.date = QDate(2023, 3, r.in(15, 19)).toString(QStringLiteral("dd.MM.yyyy"));
        if (r.chance(15))
            p.writtenOff = QDate(2023, 3, r.in(15, 19)).toString(QStringLiteral("dd.MM.yyyy"));
        const int who = r.in(0, 99);
        if (who < 10) {
            p.inn = QStringLiteral("7701234567");  // our own account
            p.name = QStringLiteral("ООО Вектор");
        } else if (who < 20) {
            p.inn = QStringLiteral("1231231231");
            p.name = QStringLiteral("Неизвестный плательщик");
        } else {
            const MClient& c = r.pick(clients);
            p.client = c.id;
            // Four ways to name the client: 0 by the stored INN; 1 by a wrong or missing INN and a
            // name with "ИНН ..." in front, which equals no client's name; 2 by the name in
            // another case, with or without quotes; 3 by the full name. The client may also be
            // inactive, or have no INN for way 0, and then the model finds nobody.
            const int how = r.in(0, 3);
            p.inn = how == 0 ? c.inn : (r.chance(50) ? QString() : QStringLiteral("999") + QString::number(r.in(1000000, 9999999)));
            p.name = how <= 1 ? QStringLiteral("ИНН %1 %2").arg(c.inn, c.name)
                              : how == 2 ? (r.chance(50) ? c.name.toUpper() : quoteless(c.name).toLower())
                                         : c.full;
        }
        // Amount: an invoice's sum, what it lacks, two invoices, or any.
        QList<int> own;
        for (int id : invoiceOrder)
            if (invoices[id].client == p.client)
                own << id;
        std::int64_t amount = std::int64_t(r.in(1, 500000));
        int named = 0;
        if (!own.isEmpty() && r.chance(75)) {
            const MInvoice& a = invoices[r.pick(own)];
            // The amount is the whole sum, what is still lacking, two sums together (perhaps of
            // the same invoice twice), or half. The lower bound of 1 is needed because a fully
            // paid invoice lacks 0 and half of one kopeck is 0.
            const int k = r.in(0, 3);
            amount = k == 0 ? a.sum : k == 1 ? std::max<std::int64_t>(1, a.sum - a.paid) : k == 2 ? a.sum + invoices[r.pick(own)].sum : std::max<std::int64_t>(1, a.sum / 2);
            named = std::abs(a.number);
        } else if (r.chance(30))
            amount = r.pick(commonSums);
        p.amount = sumPoint(amount);
        if (r.chance(20))
            p.amount.replace(u'.', u',');
        const int form = r.in(0, 5);
        const QString n = QString::number(named ? named : r.in(1, 400));
        // Forms 0 to 2 name the number as an invoice, form 1 right after "сч.". In form 3 it
        // stands before "%" and in form 4 inside a date, where it must not count; form 5 has none.
        // So with 12, neither "НДС 12%" nor "от 5.12.2023" may point to invoice 12.
        p.purpose = form == 0   ? QStringLiteral("Оплата по счету № %1 от 10.03.2023 за транспортные услуги, НДС 20%").arg(n)
                    : form == 1 ? QStringLiteral("Оплата сч.%1 от %2.03.2023").arg(n).arg(r.in(1, 31))
                    : form == 2 ? QStringLiteral("По счетам №%1, %2 сумма %3").arg(n).arg(r.in(1, 400)).arg(p.amount)
                    : form == 3 ? QStringLiteral("Оплата за услуги, в т.ч. НДС %1%").arg(n)
                    : form == 4 ? QStringLiteral("Оплата от %1.%2.2023").arg(r.in(1, 28)).arg(n)
                                : QStringLiteral("Оплата по договору");
        pays << p;
    }
    QStringList l = {QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.03"),
                     QStringLiteral("Кодировка=Windows"),
                     QStringLiteral("ДатаСоздания=20.03.2023"), QStringLiteral("ВремяСоздания=9:%1:00").arg(r.in(10, 59))};
    for (const Pay& p : pays) {
        l << QStringLiteral("СекцияДокумент=Платежное поручение") << QStringLiteral("Номер=") + p.number
          << QStringLiteral("Дата=") + p.date << QStringLiteral("Сумма=") + p.amount
          << t.payer + QStringLiteral("ИНН=") + p.inn << t.payer + QStringLiteral("=") + p.name
          << QStringLiteral("ДатаСписано=") + p.writtenOff << QStringLiteral("НазначениеПлатежа=") + p.purpose
          << QStringLiteral("КонецДокумента");
    }
    l << QStringLiteral("КонецФайла");
    const QByteArray file = toWindows1251(QString(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    // ---- The model -----------------------------------------------------------------------------------
    struct MRow {
        Pay pay;
        QString day;
        std::int64_t amount = 0;
        int client = 0;
        QList<int> chosen;
    };
    QList<MRow> want;
    for (const Pay& p : pays) {
        if (p.inn == QStringLiteral("7701234567"))
            continue;
        MRow m;
        m.pay = p;
        m.day = p.writtenOff.isEmpty() ? p.date : p.writtenOff;
        QString a = p.amount;
        a.replace(u',', u'.');
        const qsizetype dot = a.indexOf(u'.');
        // There is always a separator to find, as sumPoint writes one. The added 0 fills up a
        // single digit: "250.5" gives 250 * 100 + 50, while "1.05" takes 05 from "050".
        m.amount = a.left(dot).toLongLong() * 100 + QString(a.mid(dot + 1) + QStringLiteral("0")).left(2).toLongLong();
        // The payer.
        const QString inn = p.inn.trimmed();
        // Three full passes in order of weight: INN, short name, full name. An INN match on the
        // last client therefore beats a name match on the first. Within a pass the first hit
        // stays, since later clients find m.client set.
        for (const MClient& c : clients)
            if (c.active && !m.client && sameCi(c.inn, inn))
                m.client = c.id;
        // Names in the order the program lists them (by name): the fixture's
        // names are distinct, so the order does not matter.
        for (const MClient& c : clients)
            if (c.active && !m.client && sameCi(quoteless(c.name), quoteless(p.name)))
                m.client = c.id;
        for (const MClient& c : clients)
            if (c.active && !m.client && sameCi(quoteless(c.full), quoteless(p.name)))
                m.client = c.id;
        if (m.client) {
            QList<const MInvoice*> unpaid;
            for (int id : invoiceOrder) {
                const MInvoice& inv = invoices[id];
                if (inv.client == m.client && inv.number > 0 && inv.sum > inv.paid)
                    unpaid << &inv;
            }
            // Invoices are chosen in three tries: one whose sum equals the payment and whose
            // number the purpose names, then the first with that sum, then the oldest in turn
            // until what they lack covers the payment. The first two compare the full sum, not
            // what is still unpaid. With 200 and 250 lacking and a payment of 300, the third try
            // takes both.
            for (const MInvoice* inv : unpaid)
                if (inv->sum == m.amount && names(p.purpose, inv->number)) {
                    m.chosen = {inv->id};
                    break;
                }
            if (m.chosen.isEmpty())
                for (const MInvoice* inv : unpaid)
                    if (inv->sum == m.amount) {
                        m.chosen = {inv->id};
                        break;
                    }
            if (m.chosen.isEmpty()) {
                std::int64_t total = 0;
                for (const MInvoice* inv : unpaid) {
                    if (total >= m.amount)
                        break;
                    m.chosen << inv->id;
                    total += inv->sum - inv->paid;
                }
            }
        }
        want << m;
    }

    const Side side = worker ? Side::Worker : Side::Client;
    StatementImport imp(ctx, side, 1);
    imp.LoadLists();
    const Statement st = ReadStatement(file, side);
    ASSERT_TRUE(st.isStatement);
    QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), want.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("row %1: %2 %3 %4").arg(i).arg(want[i].pay.name, want[i].pay.amount, want[i].pay.purpose).toStdString());
        EXPECT_EQ(rows[i].counterparty, want[i].client);
        QStringList ids;
        for (int id : want[i].chosen)
            ids << QString::number(id);
        EXPECT_EQ(rows[i].invoiceIds, ids.join(u','));
        // A row whose payer is unknown stays ticked though it has no invoices; with a known payer
        // the tick depends on whether invoices were found.
        EXPECT_EQ(rows[i].on, want[i].client ? !ids.isEmpty() : true);
        EXPECT_EQ(rows[i].amount.kopecks(), want[i].amount);
        EXPECT_EQ(rows[i].date, want[i].day);
    }
    if (HasFailure())
        return;
    // Sometimes the user unticks a row, or picks the invoices by hand (of
    // the payer's unpaid ones, as the picker lists them: oldest first).
    for (int i = 0; i < rows.size(); ++i) {
        // Clearing the model's choice has the same effect there as the missing tick: the payment
        // is neither booked nor counted as left over.
        if (rows[i].on && r.chance(10)) {
            rows[i].on = false;
            want[i].chosen.clear();
        } else if (want[i].client && r.chance(20)) {
            QList<int> unpaid;
            for (int id : invoiceOrder)
                if (invoices[id].client == want[i].client && invoices[id].number > 0 && invoices[id].sum > invoices[id].paid
                    && r.chance(50))
                    unpaid << id;
            if (unpaid.isEmpty())
                continue;
            QStringList ids, numbers;
            for (int id : unpaid) {
                ids << QString::number(id);
                numbers << QString::number(invoices[id].number);
            }
            rows[i].invoiceIds = ids.join(u',');
            rows[i].invoiceNumbers = numbers.join(QStringLiteral(", "));
            rows[i].on = true;
            want[i].chosen = unpaid;
        }
    }

    // Booking in the model.
    QList<QString> results, unbooked;
    QSet<QString> booked;  // client|po|day of the payments booked
    for (MRow& m : want) {
        if (m.chosen.isEmpty() || !m.client)
            continue;
        const QDate day = QDate::fromString(m.day, QStringLiteral("dd.MM.yyyy"));
        const QDate issued = QDate::fromString(m.pay.date, QStringLiteral("dd.MM.yyyy"));
        const QString key = QStringLiteral("%1|%2|").arg(m.client).arg(m.pay.number);
        // A payment counts as booked already if its client and number were booked on either its
        // written-off or its issue date. What is stored is the written-off date, or the issue date
        // if there is none. This stops the second copy of a repeated payment.
        if (booked.contains(key + day.toString()) || booked.contains(key + issued.toString()))
            continue;
        std::int64_t left = m.amount;
        for (int id : m.chosen) {
            if (left <= 0)
                break;
            MInvoice& inv = invoices[id];
            // Worked out anew, because the invoices were chosen before any booking and an earlier
            // payment may have filled this one.
            const std::int64_t due = inv.sum - inv.paid;
            if (due <= 0)
                continue;
            const std::int64_t used = std::min(left, due);
            // A part is recorded unless one payment covers the invoice's whole sum. The payment
            // that closes a partly paid invoice is a part as well: with a sum of 1000 and 400
            // paid, the 600 used differs from 1000.
            if (used != inv.sum) {
                inv.parts << used;
                inv.partDays << day;
            }
            inv.paid += used;
            inv.paidOn = day;
            inv.po = m.pay.number;
            left -= used;
            // Spread over the orders.
            std::int64_t rest = inv.paid;
            const bool full = inv.paid >= inv.sum;
            // Starts from everything paid on the invoice, not from the latest amount. With orders
            // of 100, 300 and 200 and 450 paid, the first two are paid and the third holds 50. The
            // first order that does not fit takes all that is left, so one after it gets 0 even if
            // it is smaller. Once the invoice is full, its orders are all marked paid.
            for (int oid : inv.orders) {
                MOrder& o = orders[oid];
                if (full || o.sum <= rest) {
                    if (!full)
                        rest -= o.sum;
                    o.paid = true;
                    o.paidOn = day;
                    o.own = 0;
                } else {
                    o.paid = false;
                    o.paidOn = QDate();
                    o.own = rest;
                    o.ownDay = day;
                    rest = 0;
                }
            }
            results << QStringLiteral("%1 %2 %3").arg(inv.number).arg(inv.paid).arg(m.day);
        }
        if (left > 0)
            unbooked << QStringLiteral("%1 %2").arg(m.pay.number).arg(left);
        if (left != m.amount)
            booked << key + day.toString();
    }

    const QList<ImportResult> got = imp.Book(rows, st, nullptr);
    QStringList gotResults, gotUnbooked;
    for (const ImportResult& g : got)
        gotResults << QStringLiteral("%1 %2 %3").arg(g.number).arg(g.paid.kopecks()).arg(g.date);
    for (const UnbookedRest& u : imp.Unbooked())
        gotUnbooked << QStringLiteral("%1 %2").arg(u.paymentOrder).arg(u.amount.kopecks());
    EXPECT_EQ(gotResults, QStringList(results));
    EXPECT_EQ(gotUnbooked, QStringList(unbooked));

    // The database against the model.
    for (const MInvoice& inv : invoices) {
        SCOPED_TRACE(QStringLiteral("invoice %1").arg(inv.number).toStdString());
        Query q(db(), QStringLiteral("select СуммаОплач, ДатаОплСч, PaymentOrder from %1 where ID=:ID").arg(t.docs));
        q.bind(QStringLiteral("ID"), inv.id).open();
        EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")).kopecks(), inv.paid);
        // Valid only when this run booked a payment. For an invoice paid beforehand the fixture
        // sets no payment date, so just the sum is compared.
        if (inv.paidOn.isValid()) {
            EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), inv.paidOn);
            EXPECT_EQ(q.str(QStringLiteral("PaymentOrder")), inv.po);
        }
        Query p(db(), QStringLiteral("select ЧастОплСум, ЧастОплДата from %1 where %2=:ID order by ID").arg(t.parts, t.partKey));
        p.bind(QStringLiteral("ID"), inv.id).open();
        QList<std::int64_t> parts;
        QList<QDate> days;
        for (; !p.eof(); p.next()) {
            parts << p.money(QStringLiteral("ЧастОплСум")).kopecks();
            days << p.dateTime(QStringLiteral("ЧастОплДата")).date();
        }
        EXPECT_EQ(parts, inv.parts);
        EXPECT_EQ(days, inv.partDays);
        for (int oid : inv.orders) {
            const MOrder& o = orders[oid];
            // When the invoice received nothing in this run, the model says nothing about its
            // orders. When it did, an order with nothing on it is still checked: flag off, no date
            // and no part row.
            if (o.paid == false && o.own == 0 && !o.paidOn.isValid() && inv.paidOn.isNull())
                continue;  // never touched
            SCOPED_TRACE(QStringLiteral("order %1").arg(oid).toStdString());
            Query f(db(), QStringLiteral("select %1 as Флаг, %2 as Дата from Оплата where Заказ_ID=:ID").arg(t.flag, t.flagDate));
            f.bind(QStringLiteral("ID"), oid).open();
            EXPECT_EQ(f.boolean(QStringLiteral("Флаг")), o.paid);
            EXPECT_EQ(f.dateTime(QStringLiteral("Дата")).date(), o.paidOn);
            Query c(db(), QStringLiteral("select %1 as Сумма, %2 as Дата from %3 where Заказ_ID=:ID order by ID")
                              .arg(t.orderPartSum, t.orderPartDate, t.orderParts));
            c.bind(QStringLiteral("ID"), oid).open();
            QList<std::int64_t> own;
            for (; !c.eof(); c.next()) {
                own << c.money(QStringLiteral("Сумма")).kopecks();
                EXPECT_EQ(c.dateTime(QStringLiteral("Дата")).date(), o.ownDay);
            }
            EXPECT_EQ(own, o.own ? QList<std::int64_t>{o.own} : QList<std::int64_t>{});
        }
    }

    // The same file again: no payment booked is booked twice, whether only
    // the new ones are shown or all of them (those booked nowhere may be).
    const QString before = snapshot();
    EXPECT_TRUE(imp.AlreadyImported(st));
    if (qEnvironmentVariableIsSet("BANK_NO_REIMPORT"))
        return;
    for (bool onlyNew : {true, false}) {
        // A new object, so that nothing the first one keeps in memory can hide a repeat: what is
        // already booked has to be found without it.
        StatementImport again(ctx, side, 1);
        again.LoadLists();
        QList<ImportRow> rows2, shown = again.Rows(st, false, onlyNew, true);
        for (const ImportRow& r2 : shown) {
            // The row's date is the written-off one where given, which is also what the model
            // stored, so the keys agree. Rows the model did not book are left out, as booking them
            // now could be right.
            const QString key = QStringLiteral("%1|%2|").arg(r2.counterparty).arg(r2.paymentOrder)
                                + QDate::fromString(r2.date, QStringLiteral("dd.MM.yyyy")).toString();
            if (booked.contains(key)) {
                EXPECT_FALSE(onlyNew) << "shown as new: " << key.toStdString();
                rows2 << r2;
            }
        }
        EXPECT_TRUE(again.Book(rows2, st, nullptr).isEmpty());
        EXPECT_EQ(snapshot(), before) << (onlyNew ? "only new" : "all");
    }
}

TEST_P(BankRandomImport, StatementsBookWhatTheModelSays)
{
    const int n = steps(10);
    for (int step = 0; step < n; ++step) {
        // The side follows the step, not the seed, and 100003 is odd: with base 1, seed 100003 is
        // step 0 and runs the client side. To repeat a failure, keep BANK_SEED and run up to the
        // same step.
        const unsigned seed = seedBase() * 100003u + unsigned(step);
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        // gtest has already called SetUp for step 0 and calls TearDown after the last one, so the
        // fixture is rebuilt by hand only between steps. Data left from an earlier step would be
        // unknown to the new model.
        if (step > 0) {
            TearDown();
            SetUp();
        }
        // Clients' payments, or payments to performers.
        worker = step % 2 == 1;
        runSeed(seed);
        if (HasFailure())
            break;
    }
}

KV_INSTANTIATE_DB_TEST(BankRandomImport);

// Seeded random workbooks written as clients, performers, vehicles and
// drivers, on both databases, compared with an expectation
// worked out here row by row: which rows make a record, which are passed
// over, each stored value. KV_IMPORT_SEED (first seed), KV_IMPORT_SEEDS
// (how many) and KV_IMPORT_ROWS (rows a workbook) tune the run.
#include "imports/ImportColumns.h"
#include "imports/SheetImport.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Clock.h"
#include "support/ContextDbTest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

using namespace kv;
using namespace kv::imports;

namespace {

int Env(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

// The one source of chance in a run. Every draw moves the generator on, so a draw added, removed
// or moved changes the data that a given seed makes from there on.
struct Rng {
    std::mt19937_64 g;
    // Gives 0 to n - 1; n must be above 0. The unsigned remainder keeps the index from being
    // negative.
    int pick(int n) { return int(g() % quint64(n)); }
    bool chance(int pct) { return pick(100) < pct; }
    template <typename T>
    const T& of(const QList<T>& l) { return l.at(pick(int(l.size()))); }
};

// Names compare as the databases compare them: without regard to case, Ё
// as Е, trailing blanks ignored.
QString Fold(const QString& s)
{
    // Lower case comes first, so replacing the small ё also covers Ё: "ЁЖ  " becomes "еж". Leading
    // blanks stay, so callers trim a name first where they must not count.
    QString t = s.toLower();
    t.replace(QChar(0x0451), QChar(0x0435));
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

// A cell in a line of its own: line breaks become blanks.
QString OneLine(const QString& s)
{
    QString t = s;
    t.replace(u'\n', u' ').replace(u'\t', u' ');
    return t;
}

// n is the import's own limit, with 0 for none, and the column's length applies too when it is
// above 0; the smaller wins. With n = 255 and a column of 50 the first 50 characters stay. multi
// keeps line breaks.
QString Cut(const QString& table, const QString& column, const QString& text, int n, bool multi = false)
{
    const int room = db::TextColumnLength(table, column);
    int limit = n;
    if (room > 0 && (limit == 0 || room < limit))
        limit = room;
    const QString t = multi ? text : OneLine(text);
    return limit > 0 ? t.left(limit) : t;
}

const QStringList kWords = {"ООО", "Ёлка", "Елка", "«Альфа»", "O'Брайен", "\"Бета\"", "ИП", "Иванов", "иванов", "Сервис",
                            "Транс", "Груз", "Север", "ЁЖ", "еж", "Логистик", "Ромашка"};

QString Words(Rng& r, int n)
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << r.of(kWords);
    return w.join(u' ');
}

QString LongText(Rng& r, int n)
{
    QString t;
    while (t.size() < n)
        t += r.of(kWords) + u' ';
    return t.left(n);
}

// A free text of a cell: empty, short, with a line break, long.
QString FreeText(Rng& r)
{
    // A long text has 260 to 319 characters, past the 255 of the widest limit given to Cut, so it
    // shows whether the import cuts. Three of the eight draws give one to three words.
    switch (r.pick(8)) {
    case 0: return {};
    case 1: return LongText(r, 260 + r.pick(60));
    case 2: return Words(r, 2) + u'\n' + Words(r, 1);
    case 3: return QStringLiteral("  ") + Words(r, 1) + QStringLiteral("  ");
    case 4: return QString::number(r.pick(100000));
    default: return Words(r, 1 + r.pick(3));
    }
}

// Written with the project's workbook: a text, or a number or date cell
// when the value is one.
using Cell = office::Value;

QByteArray Book(const QList<QList<Cell>>& rows)
{
    // Sheet, row and column numbers start at 1. A cell with no value is not written at all, while
    // an empty text is; the tests then pass the bytes through ReadWorkbookData.
    office::Workbook book = office::Workbook::create();
    office::Sheet& s = book.sheet(1);
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c)
            if (!std::holds_alternative<std::monostate>(rows[i][c]))
                s.set(i + 1, c + 1, rows[i][c]);
    return book.toData();
}

// How a number typed in a Russian sheet reads: digits, a decimal comma,
// blanks between groups; anything else does not read.
std::optional<double> MyNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u' ').remove(QChar(0x00A0));
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    return t.toDouble();
}

std::optional<QDate> MyDate(const QString& text)
{
    // A midnight time after the date is accepted. "5.3.1985" reads as 5 March, "1985-03-05" does
    // not match, and "31.02.1980" matches but is refused by isValid.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})( 0?0:00(:00)?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

}  // namespace

class ImportRandomTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; then the context gets a fixed clock, so that values taken
        // from it do not change between runs.
        ContextDbTest::SetUp();
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 5))));
    }
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }
    int insert(const QString& table, const QVariantMap& values)
    {
        // The map goes through its keys in one fixed order, so columns and markers pair up. Names
        // are put into the SQL text and must come from the test itself; values are bound.
        QStringList names, params;
        for (auto it = values.begin(); it != values.end(); ++it)
            names << it.key(), params << ":" + it.key();
        db::Query q(db(), QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), params.join(',')));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    // Reads the result whole, each row keyed by the field name, so a query must give an expression
    // an alias, such as M or N, to be found by.
    QList<QVariantMap> rows(const QString& sql)
    {
        db::Query q(db(), sql);
        QList<QVariantMap> out;
        for (q.open(); !q.eof(); q.next()) {
            QVariantMap m;
            const QStringList& f = q.fieldNames();
            for (int i = 0; i < f.size(); ++i)
                m.insert(f[i], q.value(i));
            out << m;
        }
        return out;
    }
    // On an empty table max gives NULL, which reads as 0, so a later "ID>0" still works.
    int maxId(const QString& table) { return rows(QStringLiteral("select max(ID) as M from %1").arg(table)).value(0).value("M").toInt(); }
};
KV_INSTANTIATE_DB_TEST(ImportRandomTest);

namespace {

// Half the draws give a name as it is, the others in capitals or with blanks after or before it.
// Each spelling must count as the same record, which takes both trimming and Fold.
struct Names {
    QList<QString> pool;
    QString pick(Rng& r)
    {
        QString n = r.of(pool);
        switch (r.pick(6)) {
        case 0: return n.toUpper();
        case 1: return n + QStringLiteral("  ");
        case 2: return QStringLiteral(" ") + n;
        default: return n;
        }
    }
};

// The layout of a run: the built-in one, or a template of the required
// codes and some others in a random order, a code now and then twice.
SheetLayout RandomLayout(Rng& r, int mode)
{
    if (r.chance(40))
        return SheetLayout::Default(mode);
    QList<int> codes = RequiredCodes(mode);
    for (int c : ModeCodes(mode))
        if (!codes.contains(c) && r.chance(55))
            codes << c;
    std::shuffle(codes.begin(), codes.end(), r.g);
    // The repeated code goes at the end, after the shuffle, so it stands behind its first column,
    // the one whose value counts.
    if (r.chance(20))
        codes << r.of(codes);
    return SheetLayout::Template(mode, codes);
}

// The cells of a row under the layout, from the value of each code; the
// first column carrying a code gets its value, a later one noise.
QList<Cell> Place(Rng& r, const SheetLayout& layout, const QHash<int, Cell>& values)
{
    QList<Cell> row;
    QSet<int> done;
    for (int code : layout.codes) {
        // The noise in a repeated column shows up as a wrong stored value if the import reads the
        // later column.
        if (done.contains(code)) {
            row << Cell(Words(r, 1));
            continue;
        }
        done.insert(code);
        row << values.value(code, Cell());
    }
    return row;
}

QString Shown(const Cell& c)
{
    if (const auto* s = std::get_if<QString>(&c))
        return *s;
    if (const auto* d = std::get_if<double>(&c)) {
        // Ten decimals, then the trailing zeros and a bare point go: 12.5 becomes "12,5". The test
        // for a point stops the loop at 100, whose own zeros must stay.
        QString t = QString::number(*d, 'f', 10);
        while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
            t.chop(1);
        return t.replace(u'.', u',');
    }
    if (const auto* dt = std::get_if<QDateTime>(&c))
        return dt->date().toString(QStringLiteral("dd.MM.yyyy"));
    return {};
}

}  // namespace

// Clients and performers: each row made once by its name among the active
// rows, passed over otherwise; every value as the row gives it.
TEST_P(ImportRandomTest, ClientsAndPerformers)
{
    // The seeds of a run share one database, so records of an earlier seed are still there for the
    // next; names and expected counts allow for this.
    const int seed0 = Env("KV_IMPORT_SEED", 1), seeds = Env("KV_IMPORT_SEEDS", 6), rowsPer = Env("KV_IMPORT_ROWS", 25);
    for (int seed = seed0; seed < seed0 + seeds; ++seed) {
        SCOPED_TRACE(seed);
        Rng r{std::mt19937_64(quint64(seed))};
        const bool clients = r.chance(50);
        const int mode = clients ? ClientsMode : PerformersMode;
        // Codes are counted from the base: the name at 0, the full name at 1, the category at 2,
        // plain columns at 3 to 20 and the pay type at 21.
        const int base = clients ? 100 : 200;
        const QString table = clients ? "Клиенты" : "Исполнители";
        const QString nameCol = clients ? "Организация" : "Исполнитель";
        const QString groupTable = clients ? "Группы" : "Категории";
        // These columns stand in the order of codes base + 3 to base + 20, and cut below runs in
        // step with them, so a change in one needs the same in the other.
        const QStringList plain = clients ? QStringList{"КлтТел", "КлтФакс", "EMAIL", "Контакты", "ИННКПП", "ОГРН", "ОКАТО", "ОКПО", "ВЛице",
                                                        "НаОсновании", "Подпись", "Адрес", "ФактАдрес", "ПочтАдрес", "РС", "КС", "БИК", "Банк"}
                                          : QStringList{"ИспТел", "ИспФакс", "ИспEMAIL", "Примечание", "ИспИННКПП", "ИспОГРН", "ИспОКАТО",
                                                        "ИспОКПО", "ИспВЛице", "ИспНаОсновании", "ИспПодпись", "ИспАдрес", "ИспФактАдрес",
                                                        "ИспПочтАдрес", "ИспРС", "ИспКС", "ИспБИК", "ИспБанк"};
        // 0 leaves only the column's own length. Its place, k = 6, is also the one field that
        // keeps line breaks.
        const int cut[] = {50, 50, 100, 0, 50, 255, 255, 255, 255, 255, 50, 255, 255, 255, 255, 255, 255, 255};

        // Categories: one by name, one default (made per seed with a new name).
        const QString gName = QStringLiteral("Кат%1 Ёж").arg(seed);
        const int g1 = insert(groupTable, {{"Наименование", gName}});
        int gDefault = 0;
        {
            // An earlier seed may have left a default category, and the one with the lowest ID is
            // then expected. If there is none and none is made, gDefault stays 0, which a NULL in
            // the record also matches through toInt.
            const QList<QVariantMap> d = rows(QStringLiteral("select ID from %1 where Умолчание=%2 order by ID").arg(groupTable, server() ? "1" : "True"));
            if (!d.isEmpty())
                gDefault = d.first().value("ID").toInt();
            else if (r.chance(60))
                gDefault = insert(groupTable, {{"Наименование", QStringLiteral("Умолч%1").arg(seed)}, {"Умолчание", yes()}});
        }
        // Names already here: active ones (a row of one passes over), an
        // inactive one (does not).
        Names names;
        for (int i = 0; i < 6; ++i)
            names.pool << QStringLiteral("%1 %2 %3").arg(Words(r, 1)).arg(seed).arg(i);
        // This name is longer than the 200 characters kept, so the seed at its end is cut off. The
        // comparison must therefore use the stored text, not the cell's.
        names.pool << LongText(r, 230) + QString::number(seed);
        QSet<QString> active;
        for (const QVariantMap& m : rows(QStringLiteral("select %1 as N from %2 where Активно=%3").arg(nameCol, table, server() ? "1" : "True")))
            active.insert(Fold(m.value("N").toString()));
        for (int i = 0; i < 2; ++i) {
            const QString n = names.pool[i];
            const bool on = i == 0;
            insert(table, {{nameCol, n}, {"Активно", on ? yes() : no()}});
            if (on)
                active.insert(Fold(n));
        }
        const SheetLayout layout = RandomLayout(r, mode);
        QList<QList<Cell>> sheet;
        if (r.chance(50))
            sheet << [&] {
                QList<Cell> h;
                for (const QString& t : layout.titles())
                    h << Cell(t);
                return h;
            }();
        struct Want {
            QHash<QString, QVariant> values;
        };
        QList<Want> want;
        int present = 0;
        const int n = 1 + r.pick(rowsPer);
        // Each row is written to the sheet and judged at once, so want follows the order of the
        // rows and later that of the new IDs.
        for (int i = 0; i < n; ++i) {
            QHash<int, Cell> v;
            QString name = r.chance(8) ? QString() : names.pick(r);
            v[base] = name;
            v[base + 1] = r.chance(40) ? QString() : FreeText(r);
            v[base + 2] = r.of(QList<QString>{gName, gName.toUpper(), QString(), "Нет такой"});
            for (int k = 3; k <= 20; ++k)
                v[base + k] = r.chance(30) ? QString() : FreeText(r);
            if (r.chance(15))
                v[base + 7] = Cell(double(7700000000 + r.pick(1000)));
            v[base + 21] = r.of(QList<QString>{"без НДС", "с НДС", "c НДС", "наличными", "карта", "", "20% НДС"});
            QList<Cell> row = Place(r, layout, v);
            if (!layout.fromTemplate) {
                // The pay type in a 22nd column the layout does not show.
                if (r.chance(50))
                    row << v[base + 21];
                else
                    v[base + 21] = QString();
            }
            sheet << row;
            // Row 1 must hold data for the sheet to count.
            if (sheet.size() == 1 && (Shown(row.value(0)).isEmpty())) {
                // The row is drawn again and i stepped back, so the sheet still gets n of them.
                // The generator has moved on, so the next try differs.
                sheet.removeLast();
                --i;
                continue;
            }
            // My expectation.
            auto cell = [&](int code) { return layout.column(code) >= 0 ? Shown(v.value(code)) : QString(); };
            // With the built-in layout an empty first cell means no record and no count. Under a
            // template the row goes on, and an empty name is treated as any other: the first makes
            // a record, the next is already present.
            if (!layout.fromTemplate && Shown(row.value(0)).isEmpty())
                continue;
            // Trimming comes before the cut, so a leading blank neither takes up room nor makes
            // the name a different one for Fold.
            const QString stored = Cut(table, nameCol, cell(base).trimmed(), 200);
            if (active.contains(Fold(stored))) {
                ++present;
                continue;
            }
            // Added at once, so a second row of the same name in this sheet counts as present.
            active.insert(Fold(stored));
            Want w;
            w.values[nameCol] = stored;
            QString full = Cut(table, clients ? "ПолноеНаим" : "ИспПолнНаим", cell(base + 1), 255);
            if (full.isEmpty())
                full = Cut(table, clients ? "ПолноеНаим" : "ИспПолнНаим", stored, 255);
            w.values[clients ? "ПолноеНаим" : "ИспПолнНаим"] = full;
            w.values[clients ? "Группа_ID" : "Категория_ID"] = Fold(cell(base + 2)) == Fold(gName) && !cell(base + 2).isEmpty() ? g1 : gDefault;
            for (int k = 3; k <= 20; ++k)
                w.values[plain[k - 3]] = Cut(table, plain[k - 3], cell(base + k), cut[k - 3], k == 6);
            // The expectation uses the project's own PayTypeFromText, so what is compared here is
            // which cell reaches it.
            w.values["PayType"] = PayTypeFromText(layout.fromTemplate ? cell(base + 21) : Shown(v[base + 21]));
            want << w;
        }
        // Read after the test's own inserts and just before the import, so ID>before selects the
        // import's records alone.
        const int before = maxId(table);
        const SheetRows read = DataRows(ReadWorkbookData(Book(sheet)), layout);
        const ImportResult res = ImportRows(ctx, layout, read, {});
        if (qEnvironmentVariableIsSet("KV_IMPORT_VERBOSE"))
            std::cerr << "seed " << seed << (clients ? " clients" : " performers") << " template " << layout.fromTemplate << " rows " << read.size()
                      << " made " << want.size() << " present " << present << "\n";
        EXPECT_EQ(res.imported, want.size());
        EXPECT_EQ(res.present, present);
        EXPECT_TRUE(res.bad.isEmpty());
        const QList<QVariantMap> got = rows(QStringLiteral("select * from %1 where ID>%2 order by ID").arg(table).arg(before));
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i)
            for (auto it = want[i].values.begin(); it != want[i].values.end(); ++it) {
                const QVariant g = got[i].value(it.key());
                // Numbers are compared by toInt and the rest as text, so a NULL passes for 0 or
                // for an empty text.
                if (it.value().typeId() == QMetaType::Int)
                    EXPECT_EQ(g.toInt(), it.value().toInt()) << i << " " << it.key().toStdString();
                else
                    EXPECT_EQ(g.toString(), it.value().toString()) << i << " " << it.key().toStdString();
            }
        // A second run makes nothing.
        const ImportResult again = ImportRows(ctx, layout, read, {});
        // The names of the first run are active in the table now; the highest ID shows that no
        // record was added behind the count.
        EXPECT_EQ(again.imported, 0);
        EXPECT_EQ(maxId(table), before + int(want.size()));
    }
}

// Vehicles and drivers: made once by number or name among the active rows;
// a size, count or date that does not read refuses its row alone.
TEST_P(ImportRandomTest, VehiclesAndDrivers)
{
    const int seed0 = Env("KV_IMPORT_SEED", 1), seeds = Env("KV_IMPORT_SEEDS", 6), rowsPer = Env("KV_IMPORT_ROWS", 25);
    for (int seed = seed0; seed < seed0 + seeds; ++seed) {
        SCOPED_TRACE(seed);
        Rng r{std::mt19937_64(quint64(seed) * 7919)};
        const bool vehicles = r.chance(50);
        const int mode = vehicles ? VehiclesMode : DriversMode;
        const QString table = vehicles ? "Авто" : "Водители";
        const QString keyCol = vehicles ? "Номер" : "Водитель";
        const int keyCode = vehicles ? 301 : 400;
        // Types here: an active one by name, an inactive one.
        const QString tName = QStringLiteral("Тип %1").arg(seed);
        insert("ТС", {{"Наименование", tName}});
        // An inactive type must not be found by name: a row naming it makes a new active type of
        // the same name.
        insert("ТС", {{"Наименование", QString(tName + " старый")}, {"Активно", no()}});
        QHash<QString, int> types;  // folded name -> ID (active)
        for (const QVariantMap& m : rows(QStringLiteral("select ID, Наименование from ТС where Активно=%1 order by ID").arg(server() ? "1" : "True")))
            if (!types.contains(Fold(m.value("Наименование").toString())))
                types.insert(Fold(m.value("Наименование").toString()), m.value("ID").toInt());
        const int firstType = rows(QStringLiteral("select min(ID) as M from ТС where Активно=%1").arg(server() ? "1" : "True")).value(0).value("M").toInt();
        Names names;
        for (int i = 0; i < 6; ++i)
            names.pool << (vehicles ? QStringLiteral("А%1%2ВС%3").arg(seed).arg(i).arg(r.pick(99)) : QStringLiteral("%1 %2-%3").arg(Words(r, 1)).arg(seed).arg(i));
        QSet<QString> active;
        for (const QVariantMap& m : rows(QStringLiteral("select %1 as N from %2 where Активно=%3").arg(keyCol, table, server() ? "1" : "True")))
            active.insert(Fold(m.value("N").toString()));
        // No Активно is given, so the record is active by the column's default and its name is
        // added to active by hand.
        insert(table, {{keyCol, names.pool[0]}});
        active.insert(Fold(names.pool[0]));
        insert(table, {{keyCol, names.pool[1]}, {"Активно", no()}});

        const SheetLayout layout = RandomLayout(r, mode);
        QList<QList<Cell>> sheet;
        QList<QHash<QString, QVariant>> want;
        int present = 0, bad = 0, made = 0;
        const int n = 1 + r.pick(rowsPer);
        // Now and then a size that does not read: a dot, a unit.
        auto numberCell = [&]() -> Cell {
            // Most cells are empty or good, since one bad cell refuses the row. In the 6 of 100
            // that go on, "3.5" and "7 м" do not read, while "1 250" does.
            if (!r.chance(6))
                return r.chance(30) ? Cell() : (r.chance(50) ? Cell(double(r.pick(2000)) / 100) : Cell(QStringLiteral("%1,%2").arg(r.pick(20)).arg(r.pick(10))));
            switch (r.pick(7)) {
            case 0: return Cell();
            case 1: return Cell(double(r.pick(2000)) / 100);
            case 2: return Cell(QStringLiteral("%1,%2").arg(r.pick(20)).arg(r.pick(10)));
            case 3: return Cell(QStringLiteral("%1.%2").arg(r.pick(20)).arg(1 + r.pick(9)));
            case 4: return Cell(QStringLiteral("%1 м").arg(r.pick(20)));
            case 5: return Cell(QStringLiteral("1 %1").arg(100 + r.pick(900)));
            default: return Cell(QString::number(r.pick(30)));
            }
        };
        for (int i = 0; i < n; ++i) {
            QHash<int, Cell> v;
            for (int c : ModeCodes(mode))
                v[c] = r.chance(30) ? QString() : FreeText(r);
            v[keyCode] = r.chance(6) ? QString() : names.pick(r);
            if (vehicles) {
                v[300] = r.chance(6) ? QString() : Words(r, 1);
                // The three "Новый" names come up again in later rows, so that a type made for one
                // row must be used for the next.
                v[302] = r.of(QList<QString>{tName, tName.toLower(), QString(), QStringLiteral("Новый %1").arg(r.pick(3)), tName + " старый"});
                for (int c = 303; c <= 306; ++c)
                    v[c] = numberCell();
                // 3000000000 is a whole number but past 2147483647, so it refuses the row, as does
                // a fraction such as "4,5" from numberCell.
                v[307] = r.chance(3) ? Cell(QStringLiteral("3000000000")) : (r.chance(50) ? Cell(double(r.pick(40))) : numberCell());
            } else {
                v[401] = r.chance(20) ? QString() : QStringLiteral("+7 9%1").arg(r.pick(1000000));
                v[402] = r.chance(50) ? QString() : QStringLiteral("+7 8%1").arg(r.pick(1000000));
                // Days stop at 28, so any month gives a valid date. All the choices are drawn
                // before one is picked, so the draws do not depend on which.
                v[409] = r.of(QList<Cell>{Cell(), Cell(QDateTime(QDate(1970 + r.pick(40), 1 + r.pick(12), 1 + r.pick(28)), QTime(0, 0))),
                                          r.chance(30) ? Cell(QStringLiteral("31.02.1980")) : Cell(), Cell(QStringLiteral("5.3.1985")), r.chance(30) ? Cell(QStringLiteral("1985-03-05")) : Cell(),
                                          Cell(QStringLiteral("05.03.1985 00:00"))});
                v[407] = r.of(QList<Cell>{Cell(), Cell(QStringLiteral("01.02.2010")), Cell(QDateTime(QDate(2011, 3, 4), QTime(0, 0)))});
            }
            QList<Cell> row = Place(r, layout, v);
            sheet << row;
            if (sheet.size() == 1 && (Shown(row.value(0)).isEmpty() || (!layout.fromTemplate && Shown(row.value(1)).isEmpty()))) {
                sheet.removeLast();
                --i;
                continue;
            }
        }
        // A first row that reads as a heading is dropped.
        const SheetRows read = DataRows(ReadWorkbookData(Book(sheet)), layout);
        ASSERT_FALSE(read.isEmpty());
        // The expectation is worked out only after the reading, as random text may pass for a
        // heading; the rows dropped are taken to be the first ones of the sheet.
        const int offset = int(sheet.size() - read.size());
        for (int i = offset; i < sheet.size(); ++i) {
            const QList<Cell>& row = sheet[i];
            auto cell = [&](int code) { return layout.column(code) >= 0 ? Shown(row.value(layout.column(code))) : QString(); };
            if (!layout.fromTemplate && (Shown(row.value(0)).isEmpty() || Shown(row.value(1)).isEmpty()))
                continue;
            QHash<QString, QVariant> w;
            bool fault = false;
            if (vehicles) {
                QList<QVariant> nums;
                for (int c = 303; c <= 306; ++c) {
                    const QString t = cell(c).trimmed();
                    const std::optional<double> d = MyNumber(t);
                    if (!t.isEmpty() && !d)
                        fault = true;
                    // An empty cell gives a null value, and the record must then hold NULL, not 0.
                    nums << (d ? QVariant(*d) : QVariant());
                }
                const QString p = cell(307).trimmed();
                QVariant pallets;
                if (!p.isEmpty()) {
                    QString q = p;
                    q.remove(u' ');
                    bool ok = false;
                    // 64 bits let a count past the 32-bit limit parse and be refused by the
                    // comparison. "1 250" loses its blank and reads as 1250.
                    const qint64 k = q.toLongLong(&ok);
                    if (!ok || k > 2147483647)
                        fault = true;
                    else
                        pallets = k;
                }
                // Faults are judged before presence: a bad row with a known number counts as
                // refused, not present. It adds neither its number nor its type, so a later good
                // row can still make the record.
                if (fault) {
                    ++bad;
                    continue;
                }
                const QString number = Cut(table, "Номер", cell(301).trimmed(), 30);
                // The number is looked for both trimmed and as it stands. They differ with a
                // leading blank, which Fold keeps, and either match passes the row over.
                if (active.contains(Fold(number)) || active.contains(Fold(Cut(table, "Номер", cell(301), 30)))) {
                    ++present;
                    continue;
                }
                active.insert(Fold(number));
                const QString tn = Cut("ТС", "Наименование", cell(302).trimmed(), 0);
                int type;
                if (tn.isEmpty())
                    type = firstType;
                else if (types.contains(Fold(tn)))
                    type = types[Fold(tn)];
                else {
                    // The new ID is not known yet, so -1 marks the type and later rows of that
                    // name expect the same mark; the check then compares names.
                    type = -1;  // made by the run
                    types.insert(Fold(tn), -1);
                }
                w["Номер"] = number;
                w["Марка"] = Cut(table, "Марка", cell(300).trimmed(), 30);
                w["Стоянка"] = Cut(table, "Стоянка", cell(308), 100);
                w["Длина"] = nums[0], w["Ширина"] = nums[1], w["Высота"] = nums[2], w["ГП"] = nums[3];
                w["КЕ"] = pallets;
                w["Исполнитель_ID"] = -1;
                w["type"] = type;
                w["typeName"] = tn;
            } else {
                const QString b = cell(409).trimmed();
                const std::optional<QDate> born = MyDate(b);
                // As with vehicles, an unreadable value comes before presence, and the driver's
                // name stays free for a later row.
                if (!b.isEmpty() && !born) {
                    ++bad;
                    continue;
                }
                const QString name = Cut(table, "Водитель", cell(400).trimmed(), 60);
                if (active.contains(Fold(name)) || active.contains(Fold(Cut(table, "Водитель", cell(400), 60)))) {
                    ++present;
                    continue;
                }
                active.insert(Fold(name));
                const QString ph = cell(401).left(25), ex = cell(402).left(25);
                w["Водитель"] = name;
                // Each phone is cut to 25 before they are joined. The second is kept only when the
                // first is there; with the first empty the field is empty.
                w["Телефон"] = !ph.isEmpty() && !ex.isEmpty() ? ph + "\n" + ex : ph;
                const QString first = QString(OneLine(cell(404)).left(10) + "  " + OneLine(cell(405)).left(20)).trimmed();
                // Four lines, each closed by a line break even when empty, with code 407 ahead of
                // 406. With no document values at all the text is four line breaks.
                w["Паспорт"] = QString(first + "\r\n" + OneLine(cell(407)).left(10).trimmed() + "\r\n" + OneLine(cell(406)).left(255).trimmed() + "\r\n" +
                               OneLine(cell(408)).left(20).trimmed() + QStringLiteral("\r\n"));
                w["DriverDoc"] = Cut(table, "DriverDoc", cell(403), 50);
                w["ИНН"] = Cut(table, "ИНН", cell(410), 14);
                w["Прописка"] = Cut(table, "Прописка", cell(411), 255);
                w["ПМЖ"] = Cut(table, "ПМЖ", cell(412), 255);
                w["ДР"] = born ? QVariant(*born) : QVariant();
                w["Авто_ID"] = -1;
            }
            ++made;
            want << w;
        }
        const int before = maxId(table);
        const ImportResult res = ImportRows(ctx, layout, read, {});
        if (qEnvironmentVariableIsSet("KV_IMPORT_VERBOSE"))
            std::cerr << "seed " << seed << (vehicles ? " vehicles" : " drivers") << " template " << layout.fromTemplate << " rows " << read.size()
                      << " made " << made << " present " << present << " refused " << bad << "\n";
        EXPECT_EQ(res.imported, made);
        EXPECT_EQ(res.present, present);
        EXPECT_EQ(res.bad.size(), bad);
        const QList<QVariantMap> got = rows(QStringLiteral("select * from %1 where ID>%2 order by ID").arg(table).arg(before));
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i)
            for (auto it = want[i].begin(); it != want[i].end(); ++it) {
                if (it.key() == "typeName")
                    continue;
                const QVariant g = got[i].value(it.key());
                if (it.key() == "type") {
                    if (it.value().toInt() == -1) {
                        const int madeType = got[i].value("ТипТС_ID").toInt();
                        EXPECT_EQ(Fold(rows(QStringLiteral("select Наименование from ТС where ID=%1").arg(madeType)).value(0).value("Наименование").toString()),
                                  Fold(want[i]["typeName"].toString()));
                    } else
                        EXPECT_EQ(got[i].value("ТипТС_ID").toInt(), it.value().toInt()) << i;
                } else if (it.value().isNull())
                    EXPECT_TRUE(g.isNull()) << i << " " << it.key().toStdString() << " " << g.toString().toStdString();
                else if (it.value().typeId() == QMetaType::Double)
                    EXPECT_DOUBLE_EQ(g.toDouble(), it.value().toDouble()) << i << " " << it.key().toStdString();
                else if (it.value().typeId() == QMetaType::QDate)
                    EXPECT_EQ(g.toDateTime().date(), it.value().toDate()) << i;
                else
                    EXPECT_EQ(g.toString(), it.value().toString()) << i << " " << it.key().toStdString();
            }
        // One active type of each name.
        QHash<QString, int> perType;
        // Counts over the whole table, so a type made twice, by two rows or by two seeds, gives 2
        // and fails.
        for (const QVariantMap& x : rows(QStringLiteral("select Наименование from ТС where Активно=%1").arg(server() ? "1" : "True")))
            ++perType[Fold(x.value("Наименование").toString())];
        for (auto it = perType.begin(); it != perType.end(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        const ImportResult again = ImportRows(ctx, layout, read, {});
        // Refused rows are refused again, so only the count of records made must be 0.
        EXPECT_EQ(again.imported, 0);
    }
}

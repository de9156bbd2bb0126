/*
 * Writes the data rows of a workbook as database records, inside one transaction. ImportRows
 * passes over the rows that hold too little for the mode and hands the others to the writer of
 * that mode; orders go to an OrderImporter that lives as long as the run. Cell faults gather in
 * the row's reader and come back as bad rows, while counts, keys, log lines and remembered
 * look-ups gather in one Run. Waiting orders are finished before the log is saved, and the log
 * before the commit. ResultMessage then words the outcome for the user.
 */
#include "imports/SheetImport.h"

#include "imports/ImportColumns.h"
#include "imports/ImportWriter.h"
#include "imports/OrderImport.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Clock.h"

#include <QHash>

#include <limits>

namespace kv::imports {

using db::Query;

namespace detail {

// Gives the ID of the first row the statement returns, or 0 when it returns none. Callers take 0
// as "not there", and where several rows may match they add "order by ID", so that the lowest key
// wins.
int FindId(db::Database& db, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    Query q(db, sql);
    for (const auto& [name, value] : values)
        q.bind(QString::fromUtf8(name), value);
    q.open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// The smaller of two limits cuts the text: the caller's n and the length of the column. An n of 0
// means the caller sets none, and a room of 0 sets none either. With n = 200 and a column of 150
// the text is cut to 150; with n = 0 only the column counts.
QString Fit(const QString& table, const QString& column, const QString& text, int n, bool multiLine)
{
    // Cleaned before it is cut, so that characters which are dropped anyway do not use up the
    // room.
    QString t = db::WithoutControlCharacters(text, multiLine);
    const int room = db::TextColumnLength(table, column);
    int limit = n;
    if (room > 0 && (limit == 0 || room < limit))
        limit = room;
    if (limit > 0)
        t = db::LeftText(t, limit);
    // An empty cell is an empty text, not none: stored as none, a name
    // would never be found again by the look-ups.
    if (t.isNull())
        t = QStringLiteral("");
    return t;
}

// Only the first fault of a row is kept, so the reason shown names the first typed cell that
// failed in the order the writer reads them. The cell's own text is quoted up to 40 characters.
void RowReader::note(int code, const QString& what)
{
    // The three texts go into one arg call, which fills all places at once. Chained calls would
    // take a "%2" inside a cell's text for a place of their own.
    if (m_fault.isEmpty())
        m_fault = QStringLiteral("в столбце «%1» %2 «%3»").arg(GetColumnTitle(code), what, text(code).left(40));
}

// No value comes back in two cases: an empty cell, which is no fault, and an unreadable one, which
// is noted. A caller can tell them apart only by fault(), and has to ask it before writing
// anything.
std::optional<double> RowReader::number(int code)
{
    const QString t = text(code).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const std::optional<double> v = ReadNumber(t);
    if (!v)
        note(code, QStringLiteral("не число:"));
    return v;
}

std::optional<qint64> RowReader::integer(int code)
{
    const QString t = text(code).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Read as 64 bits first, so that a number too large for the column can be told from text that
    // is no number. 3000000000 fits a qint64 but exceeds 2147483647, and so gets the fault about
    // limits.
    const std::optional<qint64> v = ReadInteger(t);
    if (!v)
        note(code, QStringLiteral("не целое число:"));
    // The whole numbers read go into integer columns: one past them is the
    // row's fault alike on both databases (the server would refuse the run).
    else if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
        note(code, QStringLiteral("число вне допустимых пределов:"));
        return std::nullopt;
    }
    return v;
}

// As with number(), an empty cell gives no date and no fault, so a missing date does not keep the
// row out.
std::optional<QDate> RowReader::date(int code)
{
    const QString t = text(code).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const std::optional<QDate> v = ReadDate(t);
    if (!v)
        note(code, QStringLiteral("не дата:"));
    return v;
}

std::optional<QDateTime> RowReader::dateTime(int code)
{
    const QString t = text(code).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> v = ReadDateTime(t);
    if (!v)
        note(code, QStringLiteral("не дата и время:"));
    return v;
}

}  // namespace detail

using detail::FindId;
using detail::Fit;
using detail::RowReader;

namespace {

// Keeps a blank cell apart from a typed 0: without a value the QVariant stays invalid instead of
// holding 0.
QVariant OrNull(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Clients (base 100) and performers (base 200): one writer, the columns
// differ.
struct PartnerColumns {
    const char* table;
    const char* name;
    const char* fullName;
    const char* group;
    // Runs in step with kPartnerCut: entry k - 3 of both belongs to the cell with code base + k.
    // Both column sets and the cuts hold 18 entries; one added, dropped or moved in a single list
    // would put texts into the wrong columns or read past the end.
    QList<const char*> plain;  // k = 3..20
};

const PartnerColumns& ClientColumns()
{
    static const PartnerColumns c{"Клиенты", "Организация", "ПолноеНаим", "Группа_ID",
                                  {"КлтТел", "КлтФакс", "EMAIL", "Контакты", "ИННКПП", "ОГРН", "ОКАТО", "ОКПО", "ВЛице",
                                   "НаОсновании", "Подпись", "Адрес", "ФактАдрес", "ПочтАдрес", "РС", "КС", "БИК", "Банк"}};
    return c;
}

const PartnerColumns& PerformerColumns()
{
    static const PartnerColumns c{"Исполнители", "Исполнитель", "ИспПолнНаим", "Категория_ID",
                                  {"ИспТел", "ИспФакс", "ИспEMAIL", "Примечание", "ИспИННКПП", "ИспОГРН", "ИспОКАТО",
                                   "ИспОКПО", "ИспВЛице", "ИспНаОсновании", "ИспПодпись", "ИспАдрес", "ИспФактАдрес",
                                   "ИспПочтАдрес", "ИспРС", "ИспКС", "ИспБИК", "ИспБанк"}};
    return c;
}

// The characters each partner text takes, k = 3..20.
constexpr int kPartnerCut[] = {50, 50, 100, 0, 50, 255, 255, 255, 255, 255, 50, 255, 255, 255, 255, 255, 255, 255};

// What the writers of one run share. ImportRows fills it by position, so a field added or moved
// here has to be added or moved there as well.
struct Run {
    AppContext& ctx;
    const SheetLayout& layout;
    const ImportOptions& options;
    ImportResult result;
    QStringList log;
    // The categories and vehicle types by the names asked for: each looked
    // up (or made) once per run.
    QHash<QString, int> groups, types;
    // 0 until an active type has been found for a row without a type cell.
    int firstType = 0;
};

// A client or performer; false when one of the name is there already.
bool ImportPartner(Run& run, const QStringList& row)
{
    db::Database& db = run.ctx.db();
    const bool clients = run.layout.mode == ClientsMode;
    const int base = clients ? 100 : 200;
    const PartnerColumns& c = clients ? ClientColumns() : PerformerColumns();
    const QString table = QString::fromUtf8(c.table);
    // A reader of its own, made from the bare row, because the pay type may have to be taken from
    // the row by position. Only texts are read through it, so a partner row has no cell faults.
    RowReader r(row, run.layout);
    const QString name = Fit(table, QString::fromUtf8(c.name), r.text(base).trimmed(), 200);
    QString full = Fit(table, QString::fromUtf8(c.fullName), r.text(base + 1), 255);
    // The name is fitted a second time because the full name goes to another column, whose length
    // may be smaller.
    if (full.isEmpty())
        full = Fit(table, QString::fromUtf8(c.fullName), name, 255);
    // The category: by name, else the default one, else none.
    const QString groupTable = clients ? QStringLiteral("Группы") : QStringLiteral("Категории");
    const QString groupName = r.text(base + 2);
    // Looked up with constFind because 0 is an answer too: a name with neither a category of its
    // own nor a default one is remembered as 0 and not asked for again.
    auto known = run.groups.constFind(groupName);
    if (known == run.groups.constEnd()) {
        int id = FindId(db, QStringLiteral("select ID from %1 where Наименование=:Name order by ID").arg(groupTable), {{"Name", groupName}});
        if (id == 0)
            id = FindId(db, QStringLiteral("select ID from %1 where Умолчание=:Yes order by ID").arg(groupTable), {{"Yes", db.dialect().GetBool(true)}});
        known = run.groups.insert(groupName, id);
    }
    const int group = *known;
    // Only active partners count as present. One that is switched off does not hold the row back,
    // and a new record of the same name is written beside it.
    if (FindId(db, QStringLiteral("select ID from %1 where %2=:Name and Активно=:Yes").arg(table, QString::fromUtf8(c.name)),
               {{"Name", name}, {"Yes", db.dialect().GetBool(true)}}) != 0)
        return false;
    // Under the built-in layout the pay type stands in a 22nd column the
    // layout does not show.
    const QString payText = run.layout.fromTemplate ? r.text(base + 21) : (row.size() > 21 ? row.at(21) : QString());
    // The order of this list is the order of the put calls below, since column number i takes the
    // value bound as p followed by i. A performer has 22 columns, p0 to p21; a client has two
    // more, up to p23.
    QStringList columns{QString::fromUtf8(c.name), QString::fromUtf8(c.fullName), QString::fromUtf8(c.group)};
    for (const char* p : c.plain)
        columns << QString::fromUtf8(p);
    columns << QStringLiteral("PayType");
    if (clients)
        columns << QStringLiteral("Детально") << QStringLiteral("Manager_ID");
    QStringList params;
    for (int i = 0; i < columns.size(); ++i)
        params << QStringLiteral(":p%1").arg(i);
    Query q(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), params.join(u',')));
    int i = 0;
    // Each call binds the next placeholder, so a call left out or moved shifts every value after
    // it.
    auto put = [&](const QVariant& v) { q.bind(QStringLiteral("p%1").arg(i++), v); };
    put(name);
    put(full);
    put(group);
    // For k = 5 this takes cell 105 of a client, column EMAIL and a cut of 100. k = 6 is the one
    // text that may keep its line breaks; its cut is 0, so the column's length alone limits it.
    for (int k = 3; k <= 20; ++k) {
        const QString column = QString::fromUtf8(c.plain[k - 3]);
        put(Fit(table, column, r.text(base + k), kPartnerCut[k - 3], k == 6));
    }
    put(PayTypeFromText(payText));
    if (clients) {
        // The two columns only clients have, in the order they were added above. The manager is
        // the user who runs the import.
        put(db.dialect().GetBool(true));
        put(run.ctx.session().UserID);
    }
    q.exec();
    run.result.ids << int(q.lastInsertId());
    run.log << (clients ? QStringLiteral("Импорт клиента ") : QStringLiteral("Импорт исполнителя ")) + name;
    return true;
}

// False has two meanings here: a cell fault, which the caller finds in the reader, or a vehicle
// that is there already, which is counted before returning.
bool ImportVehicle(Run& run, RowReader& r)
{
    db::Database& db = run.ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    // Make and number without the blanks around them, as the orders import
    // looks a vehicle up.
    const QString make = Fit(QStringLiteral("Авто"), QStringLiteral("Марка"), r.text(300).trimmed(), 30);
    const QString number = Fit(QStringLiteral("Авто"), QStringLiteral("Номер"), r.text(301).trimmed(), 30);
    // All typed cells are read before the first statement, so a row with a bad number leaves
    // nothing behind, not even a new vehicle type.
    const std::optional<double> length = r.number(303), width = r.number(304), height = r.number(305), tonnage = r.number(306);
    const std::optional<qint64> pallets = r.integer(307);
    if (!r.fault().isEmpty())
        return false;
    // The type: by name, else made (a type cell given), else the first
    // active type. Made only for a vehicle that is written.
    const QString typeName = Fit(QStringLiteral("ТС"), QStringLiteral("Наименование"), r.text(302).trimmed());
    // A vehicle stored earlier with the number as typed is there too.
    const QString typed = Fit(QStringLiteral("Авто"), QStringLiteral("Номер"), r.text(301), 30);
    if (FindId(db, QStringLiteral("select ID from Авто where (Номер=:Number or Номер=:Typed) and Активно=:Yes"),
               {{"Number", number}, {"Typed", typed}, {"Yes", yes}})
        != 0) {
        ++run.result.present;
        return false;
    }
    int type = 0;
    if (!typeName.isEmpty()) {
        // Gives 0 for a name not yet met, the same "none" as FindId, so the three ways to a type
        // follow one another: remembered, found, made.
        type = run.types.value(typeName);
        if (type == 0)
            type = FindId(db, QStringLiteral("select ID from ТС where Наименование=:Name and Активно=:Yes order by ID"), {{"Name", typeName}, {"Yes", yes}});
        if (type == 0) {
            // Made within the run's transaction, so a stopped run takes the new type back together
            // with the vehicles.
            Query t(db, QStringLiteral("insert into ТС (Наименование) values (:Name)"));
            t.bind(QStringLiteral("Name"), typeName).exec();
            type = int(t.lastInsertId());
        }
        // Remembered under the fitted name, the form in which it was looked up and stored. Two
        // cells that differ only past the cut share one type.
        run.types.insert(typeName, type);
    } else {
        // Not remembered while there is none: a type the run makes later
        // becomes the first.
        if (run.firstType == 0)
            run.firstType = FindId(db, QStringLiteral("select ID from ТС where Активно=:Yes order by ID"), {{"Yes", yes}});
        // Stays 0 when there is no active type at all; the vehicle is written all the same.
        type = run.firstType;
    }
    Query q(db);
    q.add(QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Стоянка, Длина, Ширина, Высота, ГП, КЕ)"));
    q.add(QStringLiteral("values (-1, :Make, :Number, :Type, :Place, :L, :W, :H, :T, :P)"));
    q.bind(QStringLiteral("Make"), make).bind(QStringLiteral("Number"), number).bind(QStringLiteral("Type"), type);
    q.bind(QStringLiteral("Place"), Fit(QStringLiteral("Авто"), QStringLiteral("Стоянка"), r.text(308), 100));
    q.bind(QStringLiteral("L"), OrNull(length)).bind(QStringLiteral("W"), OrNull(width)).bind(QStringLiteral("H"), OrNull(height));
    q.bind(QStringLiteral("T"), OrNull(tonnage)).bind(QStringLiteral("P"), pallets ? QVariant(*pallets) : QVariant()).exec();
    run.result.ids << int(q.lastInsertId());
    run.log << QStringLiteral("Импорт транспорта ") + r.text(300) + u' ' + r.text(301);
    return true;
}

// The passport text the driver card keeps: four lines, each ended by CR LF.
QString PassportText(const RowReader& r)
{
    // With "12" and "345" in the two cells the line is "12  345". The trim takes the two blanks
    // away when either cell is empty.
    const QString first = QString(r.text(404).left(10) + QStringLiteral("  ") + r.text(405).left(20)).trimmed();
    const QStringList lines{first, r.text(407).left(10).trimmed(), r.text(406).left(255).trimmed(), r.text(408).left(20).trimmed()};
    QString out;
    // The lines are told apart by position, so an empty one still gets its CR LF. Each is cleaned
    // as a single line first, so that a break inside a cell cannot push the later ones down.
    for (const QString& l : lines)
        out += db::WithoutControlCharacters(l, false) + QStringLiteral("\r\n");
    return out;
}

// False means a bad birth date, left in the reader, or a driver already there, counted here as for
// vehicles.
bool ImportDriver(Run& run, RowReader& r)
{
    db::Database& db = run.ctx.db();
    // The name without the blanks around it, as the orders import looks a
    // driver up.
    const QString name = Fit(QStringLiteral("Водители"), QStringLiteral("Водитель"), r.text(400).trimmed(), 60);
    const std::optional<QDate> born = r.date(409);
    if (!r.fault().isEmpty())
        return false;
    // A driver stored earlier with the name as typed is there too.
    const QString typed = Fit(QStringLiteral("Водители"), QStringLiteral("Водитель"), r.text(400), 60);
    if (FindId(db, QStringLiteral("select ID from Водители where (Водитель=:Name or Водитель=:Typed) and Активно=:Yes"),
               {{"Name", name}, {"Typed", typed}, {"Yes", db.dialect().GetBool(true)}})
        != 0) {
        ++run.result.present;
        return false;
    }
    const QString phone = r.text(401).left(25), extra = r.text(402).left(25);
    const QString phones = !phone.isEmpty() && !extra.isEmpty() ? phone + u'\n' + extra : phone;
    Query q(db);
    q.add(QStringLiteral("insert into Водители (Авто_ID, Водитель, Телефон, Паспорт, DriverDoc, ДР, ИНН, Прописка, ПМЖ)"));
    q.add(QStringLiteral("values (-1, :Name, :Phone, :Passport, :Doc, :Born, :Inn, :Reg, :Live)"));
    // The phones and the passport are joined with line breaks, so both are fitted as multi-line
    // texts. Without that flag the breaks would be treated as control characters.
    q.bind(QStringLiteral("Name"), name).bind(QStringLiteral("Phone"), Fit(QStringLiteral("Водители"), QStringLiteral("Телефон"), phones, 0, true));
    q.bind(QStringLiteral("Passport"), Fit(QStringLiteral("Водители"), QStringLiteral("Паспорт"), PassportText(r), 0, true));
    q.bind(QStringLiteral("Doc"), Fit(QStringLiteral("Водители"), QStringLiteral("DriverDoc"), r.text(403), 50));
    q.bind(QStringLiteral("Born"), born ? QVariant(QDateTime(*born, QTime(0, 0))) : QVariant());
    q.bind(QStringLiteral("Inn"), Fit(QStringLiteral("Водители"), QStringLiteral("ИНН"), r.text(410), 14));
    q.bind(QStringLiteral("Reg"), Fit(QStringLiteral("Водители"), QStringLiteral("Прописка"), r.text(411), 255));
    q.bind(QStringLiteral("Live"), Fit(QStringLiteral("Водители"), QStringLiteral("ПМЖ"), r.text(412), 255)).exec();
    run.result.ids << int(q.lastInsertId());
    run.log << QStringLiteral("Импорт водителя ") + r.text(400);
    return true;
}

bool Skipped(const SheetLayout& layout, const QStringList& row)
{
    if (layout.fromTemplate)
        return false;
    const bool firstEmpty = row.value(0).isEmpty();
    if (layout.mode == VehiclesMode || layout.mode == DriversMode)
        return firstEmpty || row.value(1).isEmpty();
    return firstEmpty;
}

}  // namespace

ImportResult ImportRows(AppContext& ctx, const SheetLayout& layout, const SheetRows& rows, const ImportOptions& options,
                        const ImportProgress& progress)
{
    Run run{ctx, layout, options, {}, {}, {}, {}, 0};
    db::Database& db = ctx.db();
    // Opened before any writer runs and left by commit alone: an early return or an exception from
    // a statement undoes the whole run.
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    detail::OrderImporter orders(ctx, options);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        if (!Skipped(layout, row)) {
            // A new reader for each row, so a fault never carries over to the next one.
            RowReader r(row, layout);
            bool written = false;
            switch (layout.mode) {
            case OrdersMode: written = orders.Import(r, run.result.ids, run.log); break;
            case ClientsMode:
            case PerformersMode:
                // A partner row fails for one reason only, a name already there, so it can be
                // counted here. Vehicles and drivers count it themselves, because their false may
                // also mean a bad cell.
                written = ImportPartner(run, row);
                if (!written)
                    ++run.result.present;
                break;
            case VehiclesMode: written = ImportVehicle(run, r); break;
            case DriversMode: written = ImportDriver(run, r); break;
            default: break;
            }
            // A row neither written nor at fault was there already and has been counted. An
            // accepted order counts at once, even while it still waits to be written.
            if (written)
                ++run.result.imported;
            else if (!r.fault().isEmpty())
                run.result.bad << BadRow{i + 1, r.fault()};
        }
        // Asked after passed-over rows too, so done always reaches the total. A false after the
        // very last row still undoes everything. The counts and keys gathered so far stay in the
        // result, so stopped has to be looked at before them.
        if (progress && !progress(i + 1, int(rows.size()))) {
            run.result.stopped = true;
            return run.result;  // the transaction is rolled back
        }
    }
    // Has to come before the log is saved, because it adds the keys and log lines of the last
    // waiting orders.
    if (layout.mode == OrdersMode)
        orders.Finish(run.result.ids, run.log);
    // Saved before the commit, so that the log entries and the records they tell of are stored
    // together.
    SaveToLog(db, ctx.session(), run.log);
    tx.commit();
    return run.result;
}

QString ResultMessage(int mode, const ImportResult& result)
{
    // Tested first, because a stopped run still carries the count of rows that were undone.
    if (result.stopped)
        return QStringLiteral("Импорт остановлен: <b>ничего не записано</b>.");
    const QString what = mode == OrdersMode ? QStringLiteral("заказов") : GetModeName(mode);
    QString text = QStringLiteral("Импортировано %1:  <b>%2</b>").arg(what).arg(result.imported);
    // At most 20 reasons are listed: with 23 bad rows the text shows 20 and ends with "и еще 3".
    if (!result.bad.isEmpty()) {
        text += QStringLiteral("<br>Не импортированы строки (%1):").arg(result.bad.size());
        const int shown = std::min<int>(result.bad.size(), 20);
        // The reason quotes what stands in the cell, so it is escaped before it joins the HTML
        // text. It is also the last arg, so a "%1" inside it is not filled.
        for (int i = 0; i < shown; ++i)
            text += QStringLiteral("<br>строка %1: %2").arg(result.bad[i].row).arg(result.bad[i].reason.toHtmlEscaped());
        if (result.bad.size() > shown)
            text += QStringLiteral("<br>и еще %1.").arg(result.bad.size() - shown);
    }
    return text;
}

}  // namespace kv::imports

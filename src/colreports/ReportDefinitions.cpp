/*
 * Stores named column layouts in two tables: a row of Отчеты holds the kind (Тип), the name and
 * the owner, and the rows of ОтчетНабор that point to it by Отчет_ID hold one value per numbered
 * position. The column sets, constructor definitions and import templates share both tables and
 * are told apart by Тип. A save runs in one transaction: it settles the name and the header row
 * first, because the positions need its ID, then deletes the old positions and inserts the new
 * ones. A load goes the other way, turning names such as ColType3 back into list indexes and
 * keeping the first row of a repeated name. An ID of 0 stands for "not stored" throughout.
 */
#include "colreports/ReportDefinitions.h"

#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <stdexcept>

namespace kv::colreport {

using db::Query;

int ColumnSet::shownCount() const
{
    return int(shown.count(true));
}

// The index is 0-based, while the stored names count from 1: with codes 4, 2, 7 the code 7 gives
// 2, which is stored as ColType3. A code that is not in the set gives -1.
int ColumnSet::positionOf(int code) const
{
    return int(codes.indexOf(code));
}

// Position p holds code p and is shown, so n = 3 gives the codes 1, 2, 3. Both lists get the same
// length, which Load and write rely on when they index them by one position.
ColumnSet DefaultColumnSet(int n)
{
    ColumnSet s;
    for (int p = 1; p <= n; ++p) {
        s.codes << p;
        s.shown << true;
    }
    return s;
}

ColumnSets::ColumnSets(db::Database& db, int kind, int userId) : m_db(db), m_kind(kind), m_userId(userId) {}

// The user's own sets and the public ones of this kind. The last-run set lies in the same table
// under the reserved name kLastReport and is left out here, as LoadLast and SaveLast handle it.
QStringList ColumnSets::List() const
{
    Query q(m_db);
    q.add(QStringLiteral("select Отчет from Отчеты where (User_ID=:User_ID or User_ID=:Public) and Тип=:Тип"));
    q.add(QStringLiteral("and Отчет<>:Last order by Отчет"));
    q.bind(QStringLiteral("User_ID"), m_userId).bind(QStringLiteral("Public"), kPublicOwner).bind(QStringLiteral("Тип"), m_kind);
    q.bind(QStringLiteral("Last"), QString::fromUtf8(kLastReport)).open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.str(QStringLiteral("Отчет"));
    return names;
}

// Looks only among the user's own and the public sets; if several match, the lowest ID wins.
// Returns 0 when there is none.
int ColumnSets::Find(const QString& name) const
{
    Query q(m_db);
    q.add(QStringLiteral("select ID from Отчеты where Отчет=:Отчет and (User_ID=:User_ID or User_ID=:Public) and Тип=:Тип"));
    q.add(QStringLiteral("order by ID"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("User_ID"), m_userId).bind(QStringLiteral("Public"), kPublicOwner);
    q.bind(QStringLiteral("Тип"), m_kind).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Wider than Find: it counts the sets of all users of this kind. A name can therefore be taken
// although Find returns 0 for it, when another user owns the set.
bool ColumnSets::NameTaken(const QString& name) const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where Отчет=:Отчет and Тип=:Тип"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("Тип"), m_kind).open();
    return !q.eof();
}

// Returns the new set's ID, or 0 with nothing written when the name is taken. The check, the
// header row and the positions share one transaction, so a set is not committed without its
// columns.
int ColumnSets::Create(const QString& name, bool isPublic, const ColumnSet& set)
{
    db::Transaction t(m_db);
    if (NameTaken(name))
        return 0;
    Query q(m_db, QStringLiteral("insert into Отчеты (Тип, Отчет, User_ID) values (:Тип, :Отчет, :User_ID)"));
    q.bind(QStringLiteral("Тип"), m_kind).bind(QStringLiteral("Отчет"), name);
    q.bind(QStringLiteral("User_ID"), isPublic ? kPublicOwner : m_userId).exec();
    const int id = int(q.lastInsertId());
    write(id, set);
    t.commit();
    return id;
}

// Lays the stored rows over what the caller passes in, so `set` must already have its full size,
// for instance from DefaultColumnSet: the size bounds both the positions and the codes. A position
// with no stored row keeps the caller's value. With 54 positions, ColType55 is skipped, and
// ColType3 holding 60 leaves codes[2] as it was.
void ColumnSets::Load(int id, ColumnSet& set) const
{
    Query q(m_db, QStringLiteral("select Параметр, Значение from ОтчетНабор where Отчет_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), id).open();
    // Codes and shown flags are tracked apart, since each position has one row of either sort.
    QList<bool> codeSeen(set.size(), false), showSeen(set.size(), false);
    for (; !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Параметр"));
        const int value = q.integer(QStringLiteral("Значение"));
        // Both prefixes are seven characters long, which is why one mid(7) below cuts the number
        // out of either name.
        const bool isCode = name.startsWith(QStringLiteral("ColType"));
        if (!isCode && !name.startsWith(QStringLiteral("ColShow")))
            continue;
        bool ok = false;
        const int p = name.mid(7).toInt(&ok);
        if (!ok || p < 1 || p > set.size())
            continue;
        // The first row of a name counts.
        if (isCode && !codeSeen[p - 1]) {
            // Marked before the value is checked: a first row with a code out of range still uses
            // up the position, and a later duplicate does not replace it.
            codeSeen[p - 1] = true;
            if (value >= 1 && value <= set.size())
                set.codes[p - 1] = value;
        } else if (!isCode && !showSeen[p - 1]) {
            showSeen[p - 1] = true;
            // Only exactly 1 means shown, matching the 1 or 0 that write stores; any other number
            // hides the column.
            set.shown[p - 1] = value == 1;
        }
    }
}

// Matches the user's own row only, not a public one, so one user's last run does not show up for
// another.
int ColumnSets::lastId() const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where User_ID=:User_ID and Отчет=:Last and Тип=:Тип order by ID"));
    q.bind(QStringLiteral("User_ID"), m_userId).bind(QStringLiteral("Last"), QString::fromUtf8(kLastReport));
    q.bind(QStringLiteral("Тип"), m_kind).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Returns false and leaves `set` untouched when the user has no last-run set of this kind, so the
// caller's defaults stay in force.
bool ColumnSets::LoadLast(ColumnSet& set) const
{
    const int id = lastId();
    if (id == 0)
        return false;
    Load(id, set);
    return true;
}

// Reuses the row of the previous run if there is one and inserts it the first time. The lookup
// stands inside the transaction together with the write that depends on it.
void ColumnSets::SaveLast(const ColumnSet& set)
{
    db::Transaction t(m_db);
    int id = lastId();
    if (id == 0) {
        Query q(m_db, QStringLiteral("insert into Отчеты (Тип, Отчет, User_ID) values (:Тип, :Отчет, :User_ID)"));
        q.bind(QStringLiteral("Тип"), m_kind).bind(QStringLiteral("Отчет"), QString::fromUtf8(kLastReport));
        q.bind(QStringLiteral("User_ID"), m_userId).exec();
        id = int(q.lastInsertId());
    }
    write(id, set);
    t.commit();
}

// Resolves the name as Find does, and returns false with nothing deleted if it finds no set.
bool ColumnSets::Delete(const QString& name)
{
    db::Transaction t(m_db);
    const int id = Find(name);
    if (id == 0)
        return false;
    // The positions go before the header row they refer to.
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    Query(m_db, QStringLiteral("delete from Отчеты where ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    t.commit();
    return true;
}

// The whole set replaces the stored positions.
void ColumnSets::write(int id, const ColumnSet& set)
{
    // Needed even when the new set has as many positions: rows left behind would come first by ID,
    // and Load keeps the first row of a name, so the old values would win. This method opens no
    // transaction; Create and SaveLast hold one around it.
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    Query q(m_db, QStringLiteral("insert into ОтчетНабор (Отчет_ID, Параметр, Значение) values (:Отчет_ID, :Параметр, :Значение)"));
    // One query is executed again for each row with all three parameters bound anew. A set of 3
    // columns gives 6 rows: ColType1 to ColType3, then ColShow1 to ColShow3.
    auto put = [&](const QString& name, int value) {
        q.bind(QStringLiteral("Отчет_ID"), id).bind(QStringLiteral("Параметр"), name).bind(QStringLiteral("Значение"), value).exec();
    };
    for (int p = 1; p <= set.size(); ++p)
        put(QStringLiteral("ColType%1").arg(p), set.codes[p - 1]);
    for (int p = 1; p <= set.size(); ++p)
        put(QStringLiteral("ColShow%1").arg(p), set.shown[p - 1] ? 1 : 0);
}

ConstructorDefinitions::ConstructorDefinitions(db::Database& db, int userId) : m_db(db), m_userId(userId) {}

// Definitions are not filtered by owner: each user gets those of all users.
QList<std::pair<int, QString>> ConstructorDefinitions::List() const
{
    Query q(m_db, QStringLiteral("select ID, Отчет from Отчеты where Тип=:Тип order by Отчет"));
    q.bind(QStringLiteral("Тип"), int(ConstructorKind)).open();
    QList<std::pair<int, QString>> out;
    for (; !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Отчет"))});
    return out;
}

// `exceptId` leaves out the definition being saved, so it can keep its own name; 0 is passed for a
// new one.
bool ConstructorDefinitions::NameTaken(const QString& name, int exceptId) const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where Отчет=:Отчет and Тип=:Тип and ID<>:ID"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("Тип"), int(ConstructorKind)).bind(QStringLiteral("ID"), exceptId).open();
    return !q.eof();
}

// The kind is part of the condition, so the ID of a column set or an import template gives
// nullopt.
std::optional<ConstructorDefinition> ConstructorDefinitions::Load(int id) const
{
    Query h(m_db, QStringLiteral("select ID, Отчет, TemplateFile, FirstRow, ShowName, ShowSign, ShowTitle from Отчеты where ID=:ID and Тип=:Тип"));
    h.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Тип"), int(ConstructorKind)).open();
    if (h.eof())
        return std::nullopt;
    ConstructorDefinition d;
    d.id = id;
    d.name = h.str(QStringLiteral("Отчет"));
    d.templateFile = h.str(QStringLiteral("TemplateFile"));
    // Rows count from 1; a stored 0 or negative number becomes 1, as Save also ensures.
    d.firstRow = std::max(1, h.integer(QStringLiteral("FirstRow")));
    d.showName = h.boolean(QStringLiteral("ShowName"));
    d.showSign = h.boolean(QStringLiteral("ShowSign"));
    d.showTitle = h.boolean(QStringLiteral("ShowTitle"));
    // The count of the rows is the count of the positions.
    Query q(m_db, QStringLiteral("select Параметр, Значение from ОтчетНабор where Отчет_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), id).open();
    // The count takes in all rows of the definition and is capped. Rows ColType1, ColType2 and
    // ColType5 give a count of 3: ColType5 lies beyond it and is dropped, and the third position
    // keeps the 0 set below.
    const int count = std::min(q.recordCount(), kMaxConstructorColumns);
    d.codes = QList<int>(count, 0);
    QList<bool> seen(count, false);
    for (; !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Параметр"));
        if (!name.startsWith(QStringLiteral("ColType")))
            continue;
        bool ok = false;
        const int p = name.mid(7).toInt(&ok);
        if (ok && p >= 1 && p <= count && !seen[p - 1]) {
            seen[p - 1] = true;
            d.codes[p - 1] = q.integer(QStringLiteral("Значение"));
        }
    }
    return d;
}

// Refuses path separators, a colon, an apostrophe and a leading "..", so the name cannot lead into
// another folder or drive. "a..b.xls" passes, "..b.xls" does not, and an empty name passes.
bool ConstructorDefinitions::PlainTemplateName(const QString& name)
{
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u'\'') && !name.contains(u':') && name != QStringLiteral("..") &&
           !name.startsWith(QStringLiteral(".."));
}

// Updates `d.id`, so the caller's object afterwards refers to the stored row. Returns false when
// the name is taken; `d.id` may by then be 0 if the definition was found deleted, and a retry
// under another name inserts it. Both argument checks throw before the transaction begins.
bool ConstructorDefinitions::Save(ConstructorDefinition& d)
{
    if (d.codes.size() > kMaxConstructorColumns)
        throw std::invalid_argument("too many columns");
    if (!PlainTemplateName(d.templateFile))
        throw std::invalid_argument("the blank name is not a plain file name");
    const db::Dialect& dialect = m_db.dialect();
    db::Transaction t(m_db);
    // A definition deleted elsewhere while it was being changed is stored
    // again as a new one: what was set up is not lost to an update of
    // nothing, nor its columns written for no definition. Its row is held
    // from here on, so a deletion still running elsewhere is waited for and
    // read as done.
    if (d.id != 0) {
        Query gone(m_db, QStringLiteral("select ID from Отчеты where ID=:ID and Тип=:Тип") + dialect.forUpdate());
        gone.bind(QStringLiteral("ID"), d.id).bind(QStringLiteral("Тип"), int(ConstructorKind)).open();
        if (gone.eof())
            d.id = 0;
    }
    // Must follow the check above: only then is it settled whether `d.id` is to be left out or is
    // 0.
    if (NameTaken(d.name, d.id))
        return false;
    Query q(m_db);
    if (d.id == 0) {
        q.add(QStringLiteral("insert into Отчеты (Тип, Отчет, User_ID, TemplateFile, FirstRow, ShowName, ShowSign, ShowTitle)"));
        q.add(QStringLiteral("values (:Тип, :Отчет, :User_ID, :TemplateFile, :FirstRow, :ShowName, :ShowSign, :ShowTitle)"));
        // The owner is bound for a new row only; an update keeps the User_ID of whoever created
        // the definition.
        q.bind(QStringLiteral("Тип"), int(ConstructorKind)).bind(QStringLiteral("User_ID"), m_userId);
    } else {
        q.add(QStringLiteral("update Отчеты set Отчет=:Отчет, TemplateFile=:TemplateFile, FirstRow=:FirstRow, ShowName=:ShowName,"));
        q.add(QStringLiteral("ShowSign=:ShowSign, ShowTitle=:ShowTitle where ID=:ID"));
        q.bind(QStringLiteral("ID"), d.id);
    }
    // These parameters occur in both statements; the ones that differ were bound in the branches
    // above.
    q.bind(QStringLiteral("Отчет"), d.name).bind(QStringLiteral("TemplateFile"), d.templateFile);
    q.bind(QStringLiteral("FirstRow"), std::max(1, d.firstRow));
    q.bind(QStringLiteral("ShowName"), dialect.GetBool(d.showName)).bind(QStringLiteral("ShowSign"), dialect.GetBool(d.showSign));
    q.bind(QStringLiteral("ShowTitle"), dialect.GetBool(d.showTitle)).exec();
    // The positions below refer to this ID, so a new definition must have it before they are
    // written.
    if (d.id == 0)
        d.id = int(q.lastInsertId());
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), d.id).exec();
    Query put(m_db, QStringLiteral("insert into ОтчетНабор (Отчет_ID, Параметр, Значение) values (:Отчет_ID, :Параметр, :Значение)"));
    for (int p = 1; p <= d.codes.size(); ++p)
        put.bind(QStringLiteral("Отчет_ID"), d.id).bind(QStringLiteral("Параметр"), QStringLiteral("ColType%1").arg(p)).bind(QStringLiteral("Значение"), d.codes[p - 1]).exec();
    t.commit();
    return true;
}

// The select reads nothing; it is there for the row lock. Since Save locks the same row before it
// touches the positions, the two take turns. An ID with no row deletes nothing and raises no error
// here.
void ConstructorDefinitions::Delete(int id)
{
    db::Transaction t(m_db);
    // The definition's row first, as a save takes it, then its positions.
    Query(m_db, QStringLiteral("select ID from Отчеты where ID=:ID") + m_db.dialect().forUpdate()).bind(QStringLiteral("ID"), id).open();
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    Query(m_db, QStringLiteral("delete from Отчеты where ID=:ID and Тип=:Тип")).bind(QStringLiteral("ID"), id).bind(QStringLiteral("Тип"), int(ConstructorKind)).exec();
    t.commit();
}


ImportTemplates::ImportTemplates(db::Database& db, int userId) : m_db(db), m_userId(userId) {}

// `mode` is the value of Тип itself, so each import mode has its own list, shared by all users.
QList<std::pair<int, QString>> ImportTemplates::List(int mode) const
{
    Query q(m_db, QStringLiteral("select ID, Отчет from Отчеты where Тип=:Тип order by Отчет"));
    q.bind(QStringLiteral("Тип"), mode).open();
    QList<std::pair<int, QString>> out;
    for (; !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Отчет"))});
    return out;
}

int ImportTemplates::Find(int mode, const QString& name) const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where Отчет=:Отчет and Тип=:Тип order by ID"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("Тип"), mode).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Names need to be unique within one mode only; the same name may exist in another.
bool ImportTemplates::NameTaken(int mode, const QString& name, int exceptId) const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where Отчет=:Отчет and Тип=:Тип and ID<>:ID"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("Тип"), mode).bind(QStringLiteral("ID"), exceptId).open();
    return !q.eof();
}

// Takes the row whatever its kind and reports that kind as the template's mode, so a caller
// expecting a certain mode has to compare it.
std::optional<ImportTemplate> ImportTemplates::Load(int id) const
{
    Query h(m_db, QStringLiteral("select ID, Тип, Отчет from Отчеты where ID=:ID"));
    h.bind(QStringLiteral("ID"), id).open();
    if (h.eof())
        return std::nullopt;
    ImportTemplate t;
    t.id = id;
    t.mode = h.integer(QStringLiteral("Тип"));
    t.name = h.str(QStringLiteral("Отчет"));
    Query q(m_db, QStringLiteral("select Параметр, Значение from ОтчетНабор where Отчет_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), id).open();
    const int count = std::min(q.recordCount(), kMaxImportColumns);
    // Positions with no ColType row of their own stay 0.
    t.codes = QList<int>(count, 0);
    QList<bool> seen(count, false);
    for (; !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Параметр"));
        if (!name.startsWith(QStringLiteral("ColType")))
            continue;
        bool ok = false;
        const int p = name.mid(7).toInt(&ok);
        if (ok && p >= 1 && p <= count && !seen[p - 1]) {
            seen[p - 1] = true;
            t.codes[p - 1] = q.integer(QStringLiteral("Значение"));
        }
    }
    return t;
}

// Works like the save of a constructor definition, including the update of `t.id`, but an empty
// column list is refused here as well.
bool ImportTemplates::Save(ImportTemplate& t)
{
    if (t.codes.isEmpty() || t.codes.size() > kMaxImportColumns)
        throw std::invalid_argument("an import template holds 1 to 100 columns");
    db::Transaction tx(m_db);
    // A template deleted elsewhere meanwhile is stored again as a new one
    // (its row held from here on, as a definition's).
    if (t.id != 0) {
        // The mode is compared too: a template whose `mode` was changed since it was loaded is not
        // found, so it is stored as a new one and the old row stays.
        Query gone(m_db, QStringLiteral("select ID from Отчеты where ID=:ID and Тип=:Тип") + m_db.dialect().forUpdate());
        gone.bind(QStringLiteral("ID"), t.id).bind(QStringLiteral("Тип"), t.mode).open();
        if (gone.eof())
            t.id = 0;
    }
    if (NameTaken(t.mode, t.name, t.id))
        return false;
    if (t.id == 0) {
        Query q(m_db, QStringLiteral("insert into Отчеты (Тип, Отчет, User_ID) values (:Тип, :Отчет, :User_ID)"));
        q.bind(QStringLiteral("Тип"), t.mode).bind(QStringLiteral("Отчет"), t.name).bind(QStringLiteral("User_ID"), m_userId).exec();
        t.id = int(q.lastInsertId());
    } else {
        // Only the name can differ here: the mode was matched above, and the owner stays the one
        // who created the template.
        Query q(m_db, QStringLiteral("update Отчеты set Отчет=:Отчет where ID=:ID"));
        q.bind(QStringLiteral("Отчет"), t.name).bind(QStringLiteral("ID"), t.id).exec();
    }
    // The old positions are removed whole, so a template cut from 5 columns to 3 keeps no ColType4
    // or ColType5 that would raise the count in Load.
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), t.id).exec();
    Query put(m_db, QStringLiteral("insert into ОтчетНабор (Отчет_ID, Параметр, Значение) values (:Отчет_ID, :Параметр, :Значение)"));
    for (int p = 1; p <= t.codes.size(); ++p)
        put.bind(QStringLiteral("Отчет_ID"), t.id).bind(QStringLiteral("Параметр"), QStringLiteral("ColType%1").arg(p)).bind(QStringLiteral("Значение"), t.codes[p - 1]).exec();
    tx.commit();
    return true;
}

// The lock, both deletes and the commit form one step, so a save waiting for this row finds it
// gone and stores its template under a new ID.
void ImportTemplates::Delete(int id)
{
    db::Transaction tx(m_db);
    // The template's row first, as a save takes it, then its positions.
    Query(m_db, QStringLiteral("select ID from Отчеты where ID=:ID") + m_db.dialect().forUpdate()).bind(QStringLiteral("ID"), id).open();
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    Query(m_db, QStringLiteral("delete from Отчеты where ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    tx.commit();
}

}  // namespace kv::colreport

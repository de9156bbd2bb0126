#include "colreports/ReportDefinitions.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kv::colreport {

using db::Query;

int ColumnSet::shownCount() const
{
    return int(shown.count(true));
}

int ColumnSet::positionOf(int code) const
{
    return int(codes.indexOf(code));
}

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

int ColumnSets::Find(const QString& name) const
{
    Query q(m_db);
    q.add(QStringLiteral("select ID from Отчеты where Отчет=:Отчет and (User_ID=:User_ID or User_ID=:Public) and Тип=:Тип"));
    q.add(QStringLiteral("order by ID"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("User_ID"), m_userId).bind(QStringLiteral("Public"), kPublicOwner);
    q.bind(QStringLiteral("Тип"), m_kind).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

bool ColumnSets::NameTaken(const QString& name) const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where Отчет=:Отчет and Тип=:Тип"));
    q.bind(QStringLiteral("Отчет"), name).bind(QStringLiteral("Тип"), m_kind).open();
    return !q.eof();
}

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

void ColumnSets::Load(int id, ColumnSet& set) const
{
    Query q(m_db, QStringLiteral("select Параметр, Значение from ОтчетНабор where Отчет_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), id).open();
    QList<bool> codeSeen(set.size(), false), showSeen(set.size(), false);
    for (; !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Параметр"));
        const int value = q.integer(QStringLiteral("Значение"));
        const bool isCode = name.startsWith(QStringLiteral("ColType"));
        if (!isCode && !name.startsWith(QStringLiteral("ColShow")))
            continue;
        bool ok = false;
        const int p = name.mid(7).toInt(&ok);
        if (!ok || p < 1 || p > set.size())
            continue;
        // The first row of a name counts.
        if (isCode && !codeSeen[p - 1]) {
            codeSeen[p - 1] = true;
            if (value >= 1 && value <= set.size())
                set.codes[p - 1] = value;
        } else if (!isCode && !showSeen[p - 1]) {
            showSeen[p - 1] = true;
            set.shown[p - 1] = value == 1;
        }
    }
}

int ColumnSets::lastId() const
{
    Query q(m_db, QStringLiteral("select ID from Отчеты where User_ID=:User_ID and Отчет=:Last and Тип=:Тип order by ID"));
    q.bind(QStringLiteral("User_ID"), m_userId).bind(QStringLiteral("Last"), QString::fromUtf8(kLastReport));
    q.bind(QStringLiteral("Тип"), m_kind).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

bool ColumnSets::LoadLast(ColumnSet& set) const
{
    const int id = lastId();
    if (id == 0)
        return false;
    Load(id, set);
    return true;
}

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

bool ColumnSets::Delete(const QString& name)
{
    db::Transaction t(m_db);
    const int id = Find(name);
    if (id == 0)
        return false;
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    Query(m_db, QStringLiteral("delete from Отчеты where ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    t.commit();
    return true;
}

// The whole set replaces the stored positions.
void ColumnSets::write(int id, const ColumnSet& set)
{
    Query(m_db, QStringLiteral("delete from ОтчетНабор where Отчет_ID=:ID")).bind(QStringLiteral("ID"), id).exec();
    Query q(m_db, QStringLiteral("insert into ОтчетНабор (Отчет_ID, Параметр, Значение) values (:Отчет_ID, :Параметр, :Значение)"));
    auto put = [&](const QString& name, int value) {
        q.bind(QStringLiteral("Отчет_ID"), id).bind(QStringLiteral("Параметр"), name).bind(QStringLiteral("Значение"), value).exec();
    };
    for (int p = 1; p <= set.size(); ++p)
        put(QStringLiteral("ColType%1").arg(p), set.codes[p - 1]);
    for (int p = 1; p <= set.size(); ++p)
        put(QStringLiteral("ColShow%1").arg(p), set.shown[p - 1] ? 1 : 0);
}

}  // namespace kv::colreport

#include "platform/db/SqlCondition.h"

#include "platform/db/Query.h"

namespace kv {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A marker name: letters, digits and "_", not starting with a digit.
QString markerName(const QString& hint)
{
    QString n;
    for (const QChar c : hint)
        n += isNameChar(c) ? c : u'_';
    if (n.isEmpty() || !(n[0].isLetter() || n[0] == u'_'))
        n.prepend(u'p');
    return n;
}

// Names are told apart without regard to case, as the query binds them.
bool isTaken(const QVariantMap& values, const QString& name)
{
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it) {
        if (it->compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString freeName(const QVariantMap& values, const QString& hint)
{
    const QString base = markerName(hint);
    QString name = base;
    for (int i = 2; isTaken(values, name); ++i)
        name = base + u'_' + QString::number(i);
    return name;
}

bool isWholeNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

}  // namespace

void BoundSql::applyTo(db::Query& q) const
{
    q.sql(text);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
}

SqlCondition SqlCondition::text(const QString& sql)
{
    return SqlCondition().add(sql);
}

SqlCondition SqlCondition::compare(const QString& column, const QString& op, const QString& name,
                                   const QVariant& value)
{
    return SqlCondition().add(column + op).addValue(name, value);
}

SqlCondition SqlCondition::equals(const QString& column, const QString& name, const QVariant& value)
{
    return compare(column, QStringLiteral("="), name, value);
}

SqlCondition SqlCondition::contains(const QString& column, const QString& name, const QString& part)
{
    return compare(column, QStringLiteral(" like "), name, QString(u'%' + part + u'%'));
}

namespace {

// The text with the wildcards of "like" made literal for "escape '!'".
QString literalLike(const QString& text)
{
    QString p;
    p.reserve(text.size() + 2);
    for (const QChar ch : text) {
        if (ch == u'%' || ch == u'_' || ch == u'!')
            p += u'!';
        p += ch;
    }
    return p;
}

}  // namespace

SqlCondition SqlCondition::containsText(const QString& column, const QString& name, const QString& text)
{
    // "!" escapes on both databases; the server's default escape, the
    // backslash, is then an ordinary character as well.
    return compare(column, QStringLiteral(" like "), name, QString(u'%' + literalLike(text) + u'%'))
        .add(QStringLiteral(" escape '!'"));
}

SqlCondition SqlCondition::startsWithText(const QString& column, const QString& name, const QString& text)
{
    return compare(column, QStringLiteral(" like "), name, QString(literalLike(text) + u'%'))
        .add(QStringLiteral(" escape '!'"));
}

SqlCondition SqlCondition::in(const QString& column, const QString& name, const QList<qlonglong>& ids)
{
    if (ids.isEmpty())
        return text(QStringLiteral("1=0"));
    SqlCondition c;
    c.add(column + QStringLiteral(" in ("));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            c.add(QStringLiteral(","));
        c.addValue(name, ids[i]);
    }
    return c.add(QStringLiteral(")"));
}

SqlCondition SqlCondition::joined(const QList<SqlCondition>& parts, const QString& separator)
{
    QList<SqlCondition> present;
    for (const SqlCondition& p : parts) {
        if (!p.isEmpty())
            present << p;
    }
    if (present.size() == 1)
        return present.front();
    SqlCondition c;
    for (const SqlCondition& p : present) {
        if (!c.isEmpty())
            c.add(separator);
        c.add(QStringLiteral("(")).add(p).add(QStringLiteral(")"));
    }
    return c;
}

SqlCondition SqlCondition::allOf(const QList<SqlCondition>& parts)
{
    return joined(parts, QStringLiteral(" and "));
}

SqlCondition SqlCondition::anyOf(const QList<SqlCondition>& parts)
{
    return joined(parts, QStringLiteral(" or "));
}

SqlCondition& SqlCondition::add(const QString& sql)
{
    if (!sql.isEmpty())
        m_parts.append({sql, {}, false});
    return *this;
}

SqlCondition& SqlCondition::addValue(const QString& name, const QVariant& value)
{
    m_parts.append({name, value, true});
    return *this;
}

SqlCondition& SqlCondition::add(const SqlCondition& other)
{
    m_parts.append(other.m_parts);
    return *this;
}

QString SqlCondition::render(QVariantMap& values) const
{
    QString out;
    bool afterMarker = false;
    for (const Part& p : m_parts) {
        if (p.isValue) {
            // A marker needs a boundary before it to be read as one.
            if (!out.isEmpty() && (isNameChar(out.back()) || out.back() == u':'))
                out += u' ';
            const QString name = freeName(values, p.text);
            values.insert(name, p.value);
            out += u':' + name;
            afterMarker = true;
        } else {
            // ... and after it, or the text would lengthen its name.
            if (afterMarker && isNameChar(p.text.front()))
                out += u' ';
            out += p.text;
            afterMarker = false;
        }
    }
    return out;
}

BoundSql SqlCondition::render() const
{
    BoundSql b;
    b.text = render(b.values);
    return b;
}

QString SqlCondition::textWithWholeNumbers() const
{
    QString out;
    for (const Part& p : m_parts) {
        if (!p.isValue) {
            out += p.text;
        } else {
            Q_ASSERT(isWholeNumber(p.value));
            out += isWholeNumber(p.value) ? QString::number(p.value.toLongLong()) : QStringLiteral("null");
        }
    }
    return out;
}

}  // namespace kv

#include "platform/db/SqlCondition.h"

#include "platform/db/Query.h"

#include <QHash>
#include <QSet>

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

// The names a statement's markers take: told apart without regard to case,
// as the query binds them; a name taken gets the first free number after it
// ("Заказ", "Заказ_2", ...). Each name is found once, however many values
// share a hint (a list of thousands of IDs).
class MarkerNames {
public:
    explicit MarkerNames(const QVariantMap& values)
    {
        for (auto it = values.keyBegin(); it != values.keyEnd(); ++it)
            m_taken.insert(it->toCaseFolded());
    }
    QString take(const QString& hint)
    {
        const QString base = markerName(hint);
        // The numbers below this one are taken already.
        int& next = m_next[base.toCaseFolded()];
        next = qMax(next, 1);
        for (;; ++next) {
            const QString name = next == 1 ? base : base + u'_' + QString::number(next);
            const QString key = name.toCaseFolded();
            if (!m_taken.contains(key)) {
                m_taken.insert(key);
                ++next;
                return name;
            }
        }
    }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_next;
};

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
    // One list value: the query binds it as lists of any size are bound.
    QVariantList list;
    list.reserve(ids.size());
    for (const qlonglong id : ids)
        list.append(id);
    SqlCondition c;
    c.add(column + QStringLiteral(" in ("));
    c.addValue(name, QVariant(list));
    return c.add(QStringLiteral(")"));
}

SqlCondition SqlCondition::inKeys(const QString& column, const QList<qlonglong>& ids)
{
    if (ids.isEmpty())
        return text(QStringLiteral("1=0"));
    QString t = column + QStringLiteral(" in (");
    t.reserve(t.size() + ids.size() * 8);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            t += u',';
        t += QString::number(ids[i]);
    }
    t += u')';
    return text(t);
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
    MarkerNames names(values);
    QString out;
    bool afterMarker = false;
    for (const Part& p : m_parts) {
        if (p.isValue) {
            // A marker needs a boundary before it to be read as one.
            if (!out.isEmpty() && (isNameChar(out.back()) || out.back() == u':'))
                out += u' ';
            const QString name = names.take(p.text);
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
        } else if (p.value.typeId() == QMetaType::QVariantList) {
            QStringList numbers;
            for (const QVariant& v : p.value.toList()) {
                Q_ASSERT(isWholeNumber(v));
                numbers << (isWholeNumber(v) ? QString::number(v.toLongLong()) : QStringLiteral("null"));
            }
            out += numbers.isEmpty() ? QStringLiteral("null") : numbers.join(u',');
        } else {
            Q_ASSERT(isWholeNumber(p.value));
            out += isWholeNumber(p.value) ? QString::number(p.value.toLongLong()) : QStringLiteral("null");
        }
    }
    return out;
}

}  // namespace kv

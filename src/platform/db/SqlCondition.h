// A condition of a statement whose values are bound, never written into the
// text: the text carries a named marker (":Груз") for each value, and the
// values travel beside it, as kv::db::Query binds them.
//
//   SqlCondition c = SqlCondition::allOf({
//       SqlCondition::compare("Сумма", ">=", "СуммаОт", 1500.5),
//       SqlCondition::contains("Груз", "Груз", typed)});
//   BoundSql b = c.render();   // "(Сумма>=:СуммаОт) and (Груз like :Груз)"
//
// The name given with a value is only a hint: rendering makes every marker
// of a statement unique (":Груз", ":Груз_2"), so conditions made apart can be
// put together without clashing.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kv {

namespace db {
class Query;
}

// A statement or a fragment: a text with ":name" markers and the value of
// each name.
struct BoundSql {
    QString text;
    QVariantMap values;

    // Sets the query's text and binds every value.
    void applyTo(db::Query& q) const;
};

class SqlCondition {
public:
    SqlCondition() = default;  // no condition

    // A condition without values, written as it is.
    static SqlCondition text(const QString& sql);
    // column op :name
    static SqlCondition compare(const QString& column, const QString& op, const QString& name,
                                const QVariant& value);
    static SqlCondition equals(const QString& column, const QString& name, const QVariant& value);
    // column like :name, the value being "%" + part + "%"; % and _ inside the
    // part are wildcards too.
    static SqlCondition contains(const QString& column, const QString& name, const QString& part);
    // column like :name escape '!', matching the text anywhere (or at the
    // start) as it is typed: %, _ and ! inside it are ordinary characters.
    static SqlCondition containsText(const QString& column, const QString& name, const QString& text);
    static SqlCondition startsWithText(const QString& column, const QString& name, const QString& text);
    // column in (:name), the IDs bound as one list (Query::bindList): a
    // list of any size; an empty list matches nothing.
    static SqlCondition in(const QString& column, const QString& name, const QList<qlonglong>& ids);
    // column in (1,2,...) with the numbers written in: for keys the program
    // read from the database itself (the orders of a list, the rows they
    // refer to), which are whole numbers and nothing else, in lists long
    // enough for the markers to cost more than the statement.
    static SqlCondition inKeys(const QString& column, const QList<qlonglong>& ids);
    // Every part, each in parentheses and joined by " and " (" or "); empty
    // parts are left out, and a single part stands as it is.
    static SqlCondition allOf(const QList<SqlCondition>& parts);
    static SqlCondition anyOf(const QList<SqlCondition>& parts);

    // Building by hand: text, a value's marker, another condition.
    SqlCondition& add(const QString& sql);
    SqlCondition& addValue(const QString& name, const QVariant& value);
    SqlCondition& add(const SqlCondition& other);

    bool isEmpty() const { return m_parts.isEmpty(); }

    // The text with its markers; the values go into `values`, each under a
    // name not yet used there.
    QString render(QVariantMap& values) const;
    BoundSql render() const;

    // The text with each value written in. Only for conditions whose values
    // are all whole numbers (the IDs of the data scope), whose text some
    // readers keep.
    QString textWithWholeNumbers() const;

private:
    static SqlCondition joined(const QList<SqlCondition>& parts, const QString& separator);

    struct Part {
        QString text;  // the text, or the name of a value
        QVariant value;
        bool isValue = false;
    };
    QList<Part> m_parts;
};

}  // namespace kv

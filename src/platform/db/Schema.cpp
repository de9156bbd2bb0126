/*
 * Turns the schema notation into a SchemaDef in one pass over the lines. Unindented lines open a
 * table or row block, and indented lines fill the last table or row opened, so the order of lines
 * carries the meaning. Column lines hand their type part to parseType, which reports failure by a
 * message that parse turns into a DbError with the line number. The look-ups serve the parser's
 * own checks: a table must be declared above its rows, and the first error ends the parse.
 */
#include "platform/db/Schema.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>

namespace kv::db {

// On false, out may be partly filled, and on true the fields whose words are absent keep their old
// values, so pass a fresh ColumnDef. error is written only on failure.
bool ColumnDef::parseType(const QString& typeText, ColumnDef* out, QString* error)
{
    // Cut off before the split into words, because an expression holds spaces of its own: "integer
    // computed a + b" leaves "integer" to parse and stores "a + b" with its case kept.
    static const QRegularExpression computedRe(QStringLiteral(R"(\scomputed\s)"), QRegularExpression::CaseInsensitiveOption);
    QString text = typeText;
    if (const auto m = computedRe.match(text); m.hasMatch()) {
        out->computed = text.mid(m.capturedEnd()).trimmed();
        text = text.left(m.capturedStart());
        if (out->computed.isEmpty()) {
            *error = QStringLiteral("не указано выражение");
            return false;
        }
    }
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        *error = QStringLiteral("не указан тип");
        return false;
    }
    // Matched against a single word, so "text(50)" gives length 50 while "text (50)" is an unknown
    // type.
    static const QRegularExpression textRe(QStringLiteral(R"(^text\((\d+)\)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString type = words[0].toLower();
    if (type == u"counter") out->kind = ColumnKind::Counter;
    else if (type == u"integer") out->kind = ColumnKind::Integer;
    else if (type == u"double") out->kind = ColumnKind::Double;
    else if (type == u"datetime") out->kind = ColumnKind::DateTime;
    else if (type == u"flag") out->kind = ColumnKind::Flag;
    else if (type == u"byte") out->kind = ColumnKind::Byte;
    else if (type == u"memo") out->kind = ColumnKind::Memo;
    else if (type == u"money") out->kind = ColumnKind::Money;
    else if (type == u"blob") out->kind = ColumnKind::Blob;
    else if (auto m = textRe.match(type); m.hasMatch()) {
        out->kind = ColumnKind::Text;
        out->length = m.captured(1).toInt();
    } else {
        *error = QStringLiteral("неизвестный тип \"%1\"").arg(words[0]);
        return false;
    }
    // "default" and "server" also consume the word after them: in "text(50) default on key", "on"
    // becomes the default and the loop resumes at "key". As the last word, either one is refused
    // as unknown.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString w = words[i].toLower();
        if (w == u"key") {
            out->key = true;
        } else if (w == u"unique") {
            out->unique = true;
        } else if (w == u"default" && i + 1 < words.size()) {
            out->defaultValue = words[++i].toLower();
        } else if (w == u"server" && i + 1 < words.size()) {
            out->serverType = words[++i].toLower();
        } else {
            *error = QStringLiteral("непонятное слово \"%1\"").arg(words[i]);
            return false;
        }
    }
    return true;
}

// Ignores case, so "Id" and "ID" are one column. The pointer goes into the list and holds only
// until the list changes.
const ColumnDef* TableDef::column(const QString& name) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Unlike columns, table names are compared with case.
const TableDef* SchemaDef::table(const QString& name) const
{
    for (const TableDef& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

SchemaDef SchemaDef::parse(const QString& text)
{
    SchemaDef schema;
    enum class Block { None, Table, Row } block = Block::None;
    const QStringList lines = text.split(u'\n');
    for (qsizetype ln = 0; ln < lines.size(); ++ln) {
        const QString raw = lines[ln];
        const QString line = raw.trimmed();
        // Throws, so the code after a failed check can rely on what was checked.
        auto fail = [&](const QString& why) {
            throw DbError(QStringLiteral("Описание схемы, строка %1: %2").arg(QString::number(ln + 1), why));
        };
        // Skipped before indentation is looked at, so an unindented comment does not close the
        // block.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Taken from raw, since trimming has removed the indentation from line.
        const bool indented = raw.startsWith(u' ') || raw.startsWith(u'\t');
        if (!indented) {
            const qsizetype sp = line.indexOf(u' ');
            const QString word = sp < 0 ? line : line.left(sp);
            const QString name = sp < 0 ? QString() : line.mid(sp + 1).trimmed();
            if (name.isEmpty())
                fail(QStringLiteral("нет имени таблицы"));
            if (word == u"table") {
                if (schema.table(name))
                    fail(QStringLiteral("таблица %1 описана дважды").arg(name));
                schema.tables.append(TableDef{name, {}});
                block = Block::Table;
            } else if (word == u"row") {
                if (!schema.table(name))
                    fail(QStringLiteral("строка для неописанной таблицы %1").arg(name));
                schema.rows.append(RowDef{name, {}});
                block = Block::Row;
            } else {
                fail(QStringLiteral("ожидается table или row"));
            }
            continue;
        }
        if (block == Block::Table) {
            const qsizetype sp = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
            if (sp < 0)
                fail(QStringLiteral("нет типа столбца"));
            ColumnDef col;
            col.name = line.left(sp);
            QString error;
            if (!ColumnDef::parseType(line.mid(sp + 1), &col, &error))
                fail(error);
            TableDef& t = schema.tables.last();
            if (t.column(col.name))
                fail(QStringLiteral("столбец %1 описан дважды").arg(col.name));
            t.columns.append(col);
        } else if (block == Block::Row) {
            const qsizetype eq = line.indexOf(u'=');
            // Covers both a missing "=" (-1) and an empty column name (0). Later "=" signs belong
            // to the value: "A = b=c" gives "b=c".
            if (eq <= 0)
                fail(QStringLiteral("ожидается Столбец = значение"));
            const QString col = line.left(eq).trimmed();
            QString value = line.mid(eq + 1).trimmed();
            RowDef& r = schema.rows.last();
            // The table is found here without a null check because its row header was accepted
            // only after the same look-up succeeded.
            if (!schema.table(r.table)->column(col))
                fail(QStringLiteral("в таблице %1 нет столбца %2").arg(r.table, col));
            r.values.append({col, value});
        } else {
            fail(QStringLiteral("строка вне описания таблицы"));
        }
    }
    return schema;
}

}  // namespace kv::db

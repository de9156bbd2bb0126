/*
 * Keeps the lengths of text columns by lower-cased table and column name, and measures, cuts and
 * cleans text. The function given to SetTextColumnsSource runs at the first SchemaTextColumns call
 * that finds no cached table; its result is then shared until a source is set again. One mutex
 * guards both the function and that result.
 */
#include "platform/db/TextColumns.h"

#include "platform/db/Schema.h"

#include <QStringView>

#include <memory>
#include <mutex>

namespace kv::db {

void TextColumns::set(const QString& table, const QString& column, int length)
{
    const QString t = table.toLower();
    if (length > 0) {
        m_lengths[t].insert(column.toLower(), length);
        return;
    }
    const auto it = m_lengths.find(t);
    if (it == m_lengths.end())
        return;
    it->remove(column.toLower());
    // A table without columns left is dropped too, so that isEmpty() is true again once the last
    // length is gone.
    if (it->isEmpty())
        m_lengths.erase(it);
}

int TextColumns::length(const QString& table, const QString& column) const
{
    const auto it = m_lengths.constFind(table.toLower());
    return it == m_lengths.constEnd() ? 0 : it->value(column.toLower(), 0);
}

TextColumns TextColumns::FromTables(const QList<TableDef>& tables)
{
    TextColumns out;
    for (const TableDef& t : tables) {
        for (const ColumnDef& c : t.columns) {
            // A text column of length 0 leaves no entry, as set() takes 0 for removal.
            if (c.kind == ColumnKind::Text)
                out.set(t.name, c.name, c.length);
        }
    }
    return out;
}

namespace {

struct Source {
    std::mutex mutex;
    std::function<TextColumns()> make;
    std::shared_ptr<const TextColumns> columns;
};

Source& source()
{
    static Source s;
    return s;
}

}  // namespace

void SetTextColumnsSource(std::function<TextColumns()> make)
{
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    s.make = std::move(make);
    // The next SchemaTextColumns call builds the table anew; callers still holding the old one
    // keep it alive through their own pointer.
    s.columns.reset();
}

std::shared_ptr<const TextColumns> SchemaTextColumns()
{
    static const auto none = std::make_shared<const TextColumns>();
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    // The function runs with the mutex held, so it must not call SchemaTextColumns,
    // TextColumnLength or SetTextColumnsSource itself: the lock is not recursive.
    if (!s.columns && s.make)
        s.columns = std::make_shared<const TextColumns>(s.make());
    return s.columns ? s.columns : none;
}

int TextColumnLength(const QString& table, const QString& column)
{
    return SchemaTextColumns()->length(table, column);
}

qsizetype TextLength(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair is stepped over as one character, a lone surrogate counts as one by itself: "a",
        // a pair and "b" are 4 units but 3 characters.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString LeftText(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    // A text never has more characters than units, so it fits without counting.
    if (n >= text.size())
        return text;
    // The first n characters: n units and one more for each pair in them.
    qsizetype units = 0;
    // For "a", a pair, "b" and n = 2, units goes 0, 1, 3, and left(3) keeps the pair whole.
    for (qsizetype chars = 0; chars < n && units < text.size(); ++chars) {
        if (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate())
            units += 2;
        else
            ++units;
    }
    return text.left(units);
}

namespace {

// What becomes of a character: itself, a line feed, a blank, or nothing (0).
char16_t cleaned(char16_t c, bool multiLine)
{
    // Surrogates pass here, as each unit is judged alone; pairing is not checked.
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF)
        return c;
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return multiLine ? c : u' ';
    if (c == 0x0B || c == 0x0C)
        return multiLine ? u'\n' : u' ';
    return 0;
}

}  // namespace

bool HasControlCharacters(QStringView text, bool multiLine)
{
    // NUL is dropped too: its "cleaned" value (nothing) equals its code.
    for (const QChar c : text)
        if (c.unicode() == 0 || cleaned(c.unicode(), multiLine) != c.unicode())
            return true;
    return false;
}

QString WithoutControlCharacters(const QString& text, bool multiLine)
{
    // Clean text is returned as it is, without building a copy character by character.
    if (!HasControlCharacters(text, multiLine))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (const char16_t d = cleaned(c.unicode(), multiLine))
            out += QChar(d);
    return out;
}

TextTooLong::TextTooLong(const QString& table, const QString& column, int limit, const QString& sql)
    : DbError(QStringLiteral("Текст поля \"%1\" (таблица \"%2\") длиннее %3 знаков: он не будет сохранён.")
                  .arg(column, table)
                  .arg(limit),
              sql),
      m_table(table), m_column(column), m_limit(limit)
{
}

QString TextTooLong::html() const
{
    // The column name is escaped because it goes into markup.
    return QStringLiteral("Текст поля <b>«%1»</b> длиннее <b>%2 знаков</b> и не может быть сохранён.")
        .arg(m_column.toHtmlEscaped())
        .arg(m_limit);
}

IllFormedText::IllFormedText(const QString& sql)
    : DbError(QStringLiteral("Текст содержит недопустимые знаки (неполные пары UTF-16): он не будет сохранён."), sql)
{
}

QString IllFormedText::html() const
{
    return QStringLiteral("Текст содержит <b>недопустимые знаки</b> и не может быть сохранён.");
}

}  // namespace kv::db

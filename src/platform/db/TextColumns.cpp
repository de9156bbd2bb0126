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
    s.columns.reset();
}

std::shared_ptr<const TextColumns> SchemaTextColumns()
{
    static const auto none = std::make_shared<const TextColumns>();
    Source& s = source();
    const std::lock_guard lock(s.mutex);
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
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString LeftText(const QString& text, qsizetype n)
{
    if (n >= text.size())
        return text;
    if (n <= 0)
        return {};
    if (text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    return text.left(n);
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

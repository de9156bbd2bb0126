#include "platform/db/SqlText.h"

#include <optional>

namespace kv::db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A run of text the statement's own markers never look into: a quoted string
// or identifier, or a comment.
struct Skipped {
    qsizetype end = -1;  // index after the run; -1 when none starts here
    bool comment = false;
};

Skipped skipLiteral(const QString& sql, qsizetype i, bool server)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    auto quoted = [&](QChar close, bool doubling, bool backslash) {
        qsizetype j = i + 1;
        while (j < n) {
            const QChar d = sql[j];
            if (backslash && d == u'\\' && j + 1 < n) {
                j += 2;
                continue;
            }
            ++j;
            if (d == close) {
                if (doubling && j < n && sql[j] == close) {
                    ++j;
                    continue;
                }
                break;
            }
        }
        return Skipped{j, false};
    };
    auto toLineEnd = [&] {
        const qsizetype end = sql.indexOf(u'\n', i);
        return Skipped{end < 0 ? n : end, true};
    };
    if (c == u'\'' || c == u'"')
        return quoted(c, true, server);
    if (c == u'`')
        return quoted(u'`', true, false);
    if (c == u'[')
        return quoted(u']', false, false);
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        // The server wants a blank or a control character after the dashes:
        // it reads "1--2" as one minus minus two.
        if (!server || i + 2 >= n || sql[i + 2].unicode() <= 0x20 || sql[i + 2].unicode() == 0x7F)
            return toLineEnd();
        return {};
    }
    if (c == u'#' && server)
        return toLineEnd();
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return Skipped{end < 0 ? n : end + 2, true};
    }
    return {};
}

}  // namespace

PositionalSql toPositional(const QString& sql, bool server)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (const Skipped s = skipLiteral(sql, i, server); s.end >= 0) {
            out.sql += QStringView(sql).mid(i, s.end - i);
            i = s.end;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && (i == 0 || (!isNameChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.marks << out.sql.size();
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

namespace {

// A statement as words: names (quotes taken off), parameters (":" and the
// name), punctuation; string literals and numbers as "'" and "0";
// comments left out.
struct Token {
    enum Kind { Name, Parameter, Literal, Punct } kind;
    QString text;
    qsizetype chars = -1;  // of a string literal: the characters of its value
};

// The characters of a string literal's value (quotes off, a doubled quote
// one character; on the server a backslash and the next one character too),
// a pair of surrogates counting one.
qsizetype literalChars(QStringView quoted, bool server)
{
    qsizetype n = 0;
    const QChar close = quoted.front();
    for (qsizetype j = 1; j + 1 < quoted.size(); ++j) {
        const QChar c = quoted[j];
        if ((c == close && quoted[j + 1] == close && j + 2 < quoted.size()) || (server && c == u'\\'))
            ++j;
        else if (c.isHighSurrogate() && j + 2 < quoted.size() && quoted[j + 1].isLowSurrogate())
            ++j;
        ++n;
    }
    return n;
}

QList<Token> tokens(const QString& sql, bool server)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (const Skipped s = skipLiteral(sql, i, server); s.end >= 0) {
            if (!s.comment) {
                if (c == u'\'')
                    out << Token{Token::Literal, QStringLiteral("'"), literalChars(QStringView(sql).mid(i, s.end - i), server)};
                else  // a quoted name
                    out << Token{Token::Name, sql.mid(i + 1, s.end - i - 2)};
            }
            i = s.end;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out << Token{Token::Parameter, sql.mid(i + 1, j - i - 1)};
            i = j;
        } else if (isNameChar(c)) {
            qsizetype j = i;
            while (j < n && (isNameChar(sql[j]) || sql[j] == u'$'))
                ++j;
            const QString word = sql.mid(i, j - i);
            out << Token{word.front().isDigit() ? Token::Literal : Token::Name, word};
            i = j;
        } else {
            out << Token{Token::Punct, QString(c)};
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, char16_t c)
{
    return t.kind == Token::Punct && t.text.size() == 1 && t.text[0] == c;
}

// A name, possibly qualified ("T.C", "db.T"): its last part; the index after
// it in *at. Nothing when no name stands at *at.
std::optional<QString> qualifiedName(const QList<Token>& t, qsizetype* at)
{
    qsizetype i = *at;
    // An empty quoted name ("" or ``) names nothing.
    if (i >= t.size() || t[i].kind != Token::Name || t[i].text.isEmpty())
        return std::nullopt;
    QString name = t[i++].text;
    while (i + 1 < t.size() && isPunct(t[i], u'.') && t[i + 1].kind == Token::Name && !t[i + 1].text.isEmpty()) {
        name = t[i + 1].text;
        i += 2;
    }
    *at = i;
    return name;
}

// The parts of a parenthesised list that starts at *at ("(" there), split at
// its own commas; *at moves past its ")". Nothing when it is not closed.
std::optional<QList<QList<Token>>> parenthesised(const QList<Token>& t, qsizetype* at)
{
    qsizetype i = *at;
    if (i >= t.size() || !isPunct(t[i], u'('))
        return std::nullopt;
    QList<QList<Token>> parts(1);
    int depth = 0;
    for (++i; i < t.size(); ++i) {
        if (isPunct(t[i], u'(')) {
            ++depth;
        } else if (isPunct(t[i], u')')) {
            if (depth == 0) {
                *at = i + 1;
                return parts;
            }
            --depth;
        } else if (depth == 0 && isPunct(t[i], u',')) {
            parts.append(QList<Token>());
            continue;
        }
        parts.last() << t[i];
    }
    return std::nullopt;
}

// What a value written to the column is made of: one parameter (a pair),
// or on the file database parameters and string literals joined by "||",
// in parentheses or not.
void addValue(WrittenColumns& w, const QString& column, QList<Token> v, bool server)
{
    if (column.isEmpty() || v.isEmpty())
        return;
    if (v.size() == 1 && v[0].kind == Token::Parameter) {
        w.parameters.append({v[0].text, column});
        return;
    }
    if (server)
        return;  // "||" is no joining there
    while (v.size() >= 2 && isPunct(v.front(), u'(') && isPunct(v.back(), u')')) {
        // Only parentheses that hold the whole value come off.
        int depth = 0;
        bool whole = true;
        for (qsizetype k = 0; k + 1 < v.size(); ++k) {
            if (isPunct(v[k], u'('))
                ++depth;
            else if (isPunct(v[k], u')') && --depth == 0)
                whole = false;
        }
        if (!whole)
            break;
        v = v.mid(1, v.size() - 2);
    }
    WrittenText text{column, {}, 0};
    qsizetype k = 0;
    while (true) {
        if (k >= v.size())
            return;
        if (v[k].kind == Token::Parameter)
            text.parameters << v[k].text;
        else if (v[k].kind == Token::Literal && v[k].chars >= 0)
            text.literalChars += v[k].chars;
        else
            return;
        ++k;
        if (k == v.size())
            break;
        if (k + 2 > v.size() || !isPunct(v[k], u'|') || !isPunct(v[k + 1], u'|'))
            return;
        k += 2;
    }
    if (!text.parameters.isEmpty())
        w.joined.append(text);
}

// The values of a select list ("select :A, 'x' || :B from ..."), split at
// its own commas, up to the first word that ends the list.
QList<QList<Token>> selectList(const QList<Token>& t, qsizetype i)
{
    QList<QList<Token>> parts(1);
    int depth = 0;
    if (i < t.size() && (isWord(t[i], "distinct") || isWord(t[i], "all")))
        ++i;
    for (; i < t.size(); ++i) {
        if (isPunct(t[i], u'(')) {
            ++depth;
        } else if (isPunct(t[i], u')')) {
            if (--depth < 0)
                break;
        } else if (depth == 0) {
            if (isPunct(t[i], u';'))
                break;
            bool end = false;
            for (const char* word : {"from", "where", "group", "having", "order", "limit", "union", "except",
                                     "intersect", "window", "on"})
                end = end || isWord(t[i], word);
            if (end)
                break;
            if (isPunct(t[i], u',')) {
                parts.append(QList<Token>());
                continue;
            }
        }
        parts.last() << t[i];
    }
    return parts;
}

WrittenColumns insertColumns(const QList<Token>& t, qsizetype i, bool server)
{
    WrittenColumns w;
    // insert [or replace | ignore] into T (cols) values (...)[, (...)]
    // insert [or replace | ignore] into T (cols) select ...
    while (i < t.size() && !isWord(t[i], "into"))
        ++i;
    ++i;
    const std::optional<QString> table = qualifiedName(t, &i);
    const auto columns = table ? parenthesised(t, &i) : std::nullopt;
    if (!columns || i >= t.size() || !(isWord(t[i], "values") || isWord(t[i], "value") || isWord(t[i], "select")))
        return w;
    QStringList names;
    for (const QList<Token>& c : *columns) {
        qsizetype at = 0;
        const std::optional<QString> name = qualifiedName(c, &at);
        names << (name && at == c.size() ? *name : QString());
    }
    w.table = *table;
    if (isWord(t[i], "select")) {
        const QList<QList<Token>> values = selectList(t, i + 1);
        for (qsizetype k = 0; k < values.size() && k < names.size(); ++k)
            addValue(w, names[k], values[k], server);
        return w;
    }
    ++i;
    while (true) {
        const auto row = parenthesised(t, &i);
        if (!row)
            break;
        for (qsizetype k = 0; k < row->size() && k < names.size(); ++k)
            addValue(w, names[k], row->at(k), server);
        if (i < t.size() && isPunct(t[i], u','))
            ++i;
        else
            break;
    }
    return w;
}

WrittenColumns updateColumns(const QList<Token>& t, qsizetype i, bool server)
{
    WrittenColumns w;
    // update T set A=:A, B=expr [where ...]
    const std::optional<QString> table = qualifiedName(t, &i);
    if (!table || i >= t.size() || !isWord(t[i], "set"))
        return w;
    w.table = *table;
    ++i;
    QList<Token> assignment;
    int depth = 0;
    const auto finish = [&] {
        qsizetype at = 0;
        const std::optional<QString> column = qualifiedName(assignment, &at);
        if (column && at + 1 < assignment.size() && isPunct(assignment[at], u'='))
            addValue(w, *column, assignment.mid(at + 1), server);
        assignment.clear();
    };
    for (; i < t.size(); ++i) {
        if (depth == 0
            && (isWord(t[i], "where") || isWord(t[i], "order") || isWord(t[i], "limit") || isPunct(t[i], u';')))
            break;
        if (isPunct(t[i], u'('))
            ++depth;
        else if (isPunct(t[i], u')'))
            --depth;
        if (depth == 0 && isPunct(t[i], u',')) {
            finish();
            continue;
        }
        assignment << t[i];
    }
    finish();
    return w;
}

}  // namespace

WrittenColumns writtenColumns(const QString& sql, bool server)
{
    const QList<Token> t = tokens(sql, server);
    if (t.isEmpty())
        return {};
    if (isWord(t[0], "insert") || isWord(t[0], "replace"))
        return insertColumns(t, 1, server);
    if (isWord(t[0], "update"))
        return updateColumns(t, 1, server);
    return {};
}

QStringList splitStatements(const QString& script, bool server)
{
    QStringList out;
    QString current;
    auto flush = [&] {
        const QString t = current.trimmed();
        if (!t.isEmpty())
            out << t;
        current.clear();
    };
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        if (const Skipped s = skipLiteral(script, i, server); s.end >= 0) {
            // On the server dashes before a comment ("1--/**/2" is one minus
            // minus two) would become a comment themselves with a blank
            // after them: there the comment stays.
            if (s.comment && !(server && current.endsWith(QStringLiteral("--"))))
                current += u' ';
            else
                current += QStringView(script).mid(i, s.end - i);
            i = s.end;
        } else if (script[i] == u';') {
            flush();
            ++i;
        } else {
            current += script[i++];
        }
    }
    flush();
    return out;
}

}  // namespace kv::db

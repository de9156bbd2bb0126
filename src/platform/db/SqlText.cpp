#include "platform/db/SqlText.h"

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
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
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

#include "platform/db/SqlText.h"

namespace kv::db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

PositionalSql toPositional(const QString& sql, bool backslashEscapes)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;

    // Copies a quoted run that starts at i and ends at the closing quote.
    auto copyQuoted = [&](QChar close, bool doubling, bool backslash) {
        out.sql += sql[i++];
        while (i < n) {
            const QChar c = sql[i];
            if (backslash && c == u'\\' && i + 1 < n) {
                out.sql += c;
                out.sql += sql[i + 1];
                i += 2;
                continue;
            }
            out.sql += c;
            ++i;
            if (c == close) {
                if (doubling && i < n && sql[i] == close) {
                    out.sql += sql[i++];
                    continue;
                }
                return;
            }
        }
    };

    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            copyQuoted(c, true, backslashEscapes);
        } else if (c == u'`') {
            copyQuoted(u'`', true, false);
        } else if (c == u'[') {
            copyQuoted(u']', false, false);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.sql += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += sql.mid(i, stop - i);
            i = stop;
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

QStringList splitStatements(const QString& script, bool backslashEscapes)
{
    QStringList out;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto copyUntil = [&](QChar close, bool doubling, bool backslash) {
        current += script[i++];
        while (i < n) {
            const QChar c = script[i];
            if (backslash && c == u'\\' && i + 1 < n) {
                current += c;
                current += script[i + 1];
                i += 2;
                continue;
            }
            current += c;
            ++i;
            if (c == close) {
                if (doubling && i < n && script[i] == close) {
                    current += script[i++];
                    continue;
                }
                return;
            }
        }
    };
    auto flush = [&] {
        const QString t = current.trimmed();
        if (!t.isEmpty())
            out << t;
        current.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            copyUntil(c, true, backslashEscapes);
        } else if (c == u'`') {
            copyUntil(u'`', true, false);
        } else if (c == u'[') {
            copyUntil(u']', false, false);
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u';') {
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    flush();
    return out;
}

}  // namespace kv::db

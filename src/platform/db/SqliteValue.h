// Small helpers for the SQLite functions of the file database: reading
// arguments and setting results.
#pragma once

#include <QString>

#include <sqlite3.h>

namespace kv::db::sqlitevalue {

inline QString textArg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    return p ? QString::fromUtf8(p, n) : QString();
}

inline void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

inline bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

}  // namespace kv::db::sqlitevalue

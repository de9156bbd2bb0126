// Fuzzes the collation CI of the file database, its like and its upper/lower:
// the input is split into two strings (valid UTF-8 or not) and the answers
// must keep to what a comparison promises. Any failure aborts.
//
// The first byte chooses where the rest is split. The target needs
// src/platform/db/SqliteCollation.cpp (or the platform library), Qt Core and
// SQLite; by hand:
//   clang++ -std=c++20 -fsanitize=fuzzer,address,undefined -Isrc $(pkg-config --cflags Qt6Core)
//     -fPIC tests/fuzz/collation_fuzz.cpp src/platform/db/SqliteCollation.cpp
//     $(pkg-config --libs Qt6Core sqlite3) -o collation_fuzz
#include "platform/db/SqliteFunctions.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace kv::db;

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

void check(bool ok, const char* what, std::string_view a, std::string_view b)
{
    if (ok)
        return;
    std::fprintf(stderr, "collation_fuzz: %s\n  a = %s\n  b = %s\n", what,
                 QByteArray(a.data(), qsizetype(a.size())).toHex(' ').constData(),
                 QByteArray(b.data(), qsizetype(b.size())).toHex(' ').constData());
    std::abort();
}

std::string escaped(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        if (c == '!' || c == '%' || c == '_')
            out += '!';
        out += c;
    }
    return out;
}

bool validUtf8(std::string_view s)
{
    const QByteArray bytes(s.data(), qsizetype(s.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// One connection with the file database's functions, for upper and lower.
sqlite3_stmt* caseStatement()
{
    static sqlite3_stmt* st = [] {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        QString error;
        if (!registerSqliteCollation(db, &error))
            std::abort();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "select upper(?1), lower(?1)", -1, &s, nullptr) != SQLITE_OK)
            std::abort();
        return s;
    }();
    return st;
}

void checkPair(std::string_view a, std::string_view b)
{
    const int ab = compareCaseInsensitiveUtf8(a, b);
    const int ba = compareCaseInsensitiveUtf8(b, a);
    check(sign(ab) == -sign(ba), "compare is not antisymmetric", a, b);
    check(compareCaseInsensitiveUtf8(a, a) == 0, "a string differs from itself", a, a);

    const int decoded = compareCaseInsensitiveDecoded(a, b);
    check(sign(decoded) == sign(ab), "the collation and its decoding path differ", a, b);
    if (const std::optional<int> fast = compareCaseInsensitiveAscii(a, b))
        check(sign(*fast) == sign(decoded), "the ASCII path and the decoding path differ", a, b);

    const std::string pattern = escaped(a);
    check(likeCaseInsensitiveUtf8(pattern, a, U'!'), "a string escaped does not match itself", a, b);
    // like has no padding: a match means the same characters by weight.
    if (likeCaseInsensitiveUtf8(pattern, b, U'!'))
        check(ab == 0, "like matches a string that compares unequal", a, b);
    likeCaseInsensitiveUtf8(a, b, std::nullopt);  // any pattern at all: no crash
    likeCaseInsensitiveUtf8(a, b, U'%');

    if (validUtf8(a) && validUtf8(b)) {
        const QString qa = QString::fromUtf8(a.data(), qsizetype(a.size()));
        const QString qb = QString::fromUtf8(b.data(), qsizetype(b.size()));
        check(sign(compareCaseInsensitive(qa, qb)) == sign(ab), "UTF-16 and UTF-8 comparisons differ", a, b);
        check(likeCaseInsensitive(qa, qb, u'!') == likeCaseInsensitiveUtf8(a, b, U'!'),
              "UTF-16 and UTF-8 like differ", a, b);
    }

    // upper and lower on any bytes; on valid text upper keeps the weight.
    sqlite3_stmt* st = caseStatement();
    sqlite3_bind_text(st, 1, a.data(), int(a.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW && validUtf8(a)) {
        const auto* up = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string_view upper(up ? up : "", std::size_t(sqlite3_column_bytes(st, 0)));
        check(compareCaseInsensitiveUtf8(upper, a) == 0, "upper changes the weight", a, upper);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.empty() ? 0 : data[0] % (rest.size() + 1);
    checkPair(rest.substr(0, split), rest.substr(split));
    return 0;
}

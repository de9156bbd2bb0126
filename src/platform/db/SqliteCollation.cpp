#include "platform/db/SqliteFunctions.h"

#include "platform/db/SqliteValue.h"

#include <sqlite3.h>

#include <optional>

namespace kv::db {

namespace {

using namespace sqlitevalue;

// The weight of one character: upper case, Ё as Е, Latin letters without
// their marks (é as E, ß as S), as the server's general_ci collation.
char16_t fold(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        if (u >= 'a' && u <= 'z')
            return char16_t(u - 32);
        return u;
    }
    if (u == 0x0401 || u == 0x0451)  // Ё ё
        return 0x0415;               // Е
    if (u >= 0x0400 && u <= 0x04FF)
        return QChar(u).toUpper().unicode();
    if (u == 0x00DF)  // ß
        return 'S';
    if (u >= 0x00C0 && u <= 0x024F) {
        const QString d = QString(QChar(u)).normalized(QString::NormalizationForm_D);
        return d.at(0).toUpper().unicode();
    }
    return QChar(u).toUpper().unicode();
}

qsizetype trimmedLength(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return n;
}

// Plain ASCII on both sides (codes, numbers, Latin names) needs no decoding:
// the same weights, byte by byte.
std::optional<int> compareAscii(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80)
            return std::nullopt;
        const unsigned char x = (a[i] >= 'a' && a[i] <= 'z') ? a[i] - 32 : a[i];
        const unsigned char y = (b[i] >= 'a' && b[i] <= 'z') ? b[i] - 32 : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (int i = n; i < na; ++i)
        if (a[i] >= 0x80)
            return std::nullopt;
    for (int i = n; i < nb; ++i)
        if (b[i] >= 0x80)
            return std::nullopt;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int collationCI(void*, int n1, const void* p1, int n2, const void* p2)
{
    if (const auto r = compareAscii(static_cast<const unsigned char*>(p1), n1,
                                    static_cast<const unsigned char*>(p2), n2))
        return *r;
    const QString a = QString::fromUtf8(static_cast<const char*>(p1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(p2), n2);
    return compareCaseInsensitive(a, b);
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e.at(0);
    }
    sqlite3_result_int(ctx, likeCaseInsensitive(textArg(argv[0]), textArg(argv[1]), esc) ? 1 : 0);
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(argv[0]).toLower());
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(argv[0]).toUpper());
}

}  // namespace

int compareCaseInsensitive(const QString& a, const QString& b)
{
    const qsizetype na = trimmedLength(a);
    const qsizetype nb = trimmedLength(b);
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a.at(i));
        const char16_t y = fold(b.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

bool likeCaseInsensitive(const QString& pattern, const QString& text, QChar escape)
{
    // Iterative matcher with backtracking on the last '%'.
    qsizetype p = 0, t = 0, starP = -1, starT = -1;
    const qsizetype np = pattern.size(), nt = text.size();
    while (t < nt) {
        if (p < np) {
            QChar pc = pattern[p];
            bool literal = false;
            if (!escape.isNull() && pc == escape && p + 1 < np) {
                pc = pattern[p + 1];
                literal = true;
            }
            if (!literal && pc == u'%') {
                starP = ++p;
                starT = t;
                continue;
            }
            if ((!literal && pc == u'_') || fold(pc) == fold(text[t])) {
                p += literal ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < np && pattern[p] == u'%')
        ++p;
    return p == np;
}

bool registerSqliteCollation(sqlite3* db, QString* error)
{
    auto fail = [&](const char* what) {
        *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    };
    if (sqlite3_create_collation(db, "CI", SQLITE_UTF8, nullptr, collationCI) != SQLITE_OK)
        return fail("collation CI");
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn functions[] = {
        {"like", 2, fnLike}, {"like", 3, fnLike},   {"lower", 1, fnLower},
        {"upper", 1, fnUpper}, {"lcase", 1, fnLower}, {"ucase", 1, fnUpper},
    };
    for (const Fn& f : functions) {
        if (sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.fn,
                                       nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return fail(f.name);
    }
    return true;
}

}  // namespace kv::db

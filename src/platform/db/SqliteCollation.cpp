/*
 * Gives a SQLite connection the collation CI and versions of LIKE, lower and upper that go by
 * character tables instead of SQLite's own ASCII rules. The run tables are unfolded at compile
 * time into constant page maps. Readers turn UTF-8 or UTF-16 into code points, and two templates,
 * one for ordering and one for LIKE, walk a pair of readers and compare weights. UTF-8 ordering
 * first tries a byte loop that gives up at the first non-ASCII byte it meets and then starts again
 * with decoding, so both paths must order text alike.
 */
#include "platform/db/SqliteFunctions.h"

#include "platform/db/SqliteValue.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::db {

namespace {

using namespace sqlitevalue;

// For each i below count, the run maps first + i * stride to value + i * step. Sums are cut to 16
// bits, so a step of 0xFFFF counts down: value 0x41 at i = 2 gives 0x2003F, kept as 0x3F.
struct CollationRun {
    char16_t first;
    char16_t count;
    char16_t stride;
    char16_t value;
    char16_t step;
};

#include "platform/db/SqliteCollationTable.inc"

// A map of the Basic Multilingual Plane onto itself, kept by pages of 256
// code points: a page that no run touches maps to itself and takes no room.
template <std::size_t Pages>
struct PagedMap {
    // Otherwise the index in pages plus one; a byte therefore allows at most 255 stored pages.
    std::array<std::uint8_t, 256> slot{};  // 0: the page maps to itself
    std::array<std::array<char16_t, 256>, Pages> pages{};

    constexpr char16_t operator()(char16_t c) const
    {
        const unsigned s = slot[c >> 8];
        return s ? pages[s - 1][c & 0xFF] : c;
    }
};

template <std::size_t N>
constexpr std::size_t pagesTouched(const CollationRun (&runs)[N])
{
    // Counts the distinct high bytes among the mapped code points; the result sizes PagedMap, so
    // it must be computed from the same runs that buildMap gets.
    std::array<bool, 256> touched{};
    for (const CollationRun& r : runs)
        for (unsigned i = 0; i < r.count; ++i)
            touched[(r.first + i * r.stride) >> 8] = true;
    std::size_t n = 0;
    for (bool t : touched)
        n += t ? 1 : 0;
    return n;
}

template <std::size_t Pages, std::size_t N>
constexpr PagedMap<Pages> buildMap(const CollationRun (&runs)[N])
{
    PagedMap<Pages> m;
    std::size_t used = 0;
    for (const CollationRun& r : runs) {
        for (unsigned i = 0; i < r.count; ++i) {
            const unsigned c = r.first + i * r.stride;
            const unsigned page = c >> 8;
            // The first run to touch a page fills it with the identity, so that code points
            // between the runs still map to themselves.
            if (m.slot[page] == 0) {
                m.slot[page] = std::uint8_t(++used);
                for (unsigned j = 0; j < 256; ++j)
                    m.pages[used - 1][j] = char16_t(page << 8 | j);
            }
            // Where two runs name the same code point, the later one wins.
            m.pages[m.slot[page] - 1][c & 0xFF] = char16_t(r.value + i * r.step);
        }
    }
    return m;
}

constexpr auto kWeight = buildMap<pagesTouched(kWeightRuns)>(kWeightRuns);
constexpr auto kUpper = buildMap<pagesTouched(kUpperRuns)>(kUpperRuns);
constexpr auto kLower = buildMap<pagesTouched(kLowerRuns)>(kLowerRuns);

constexpr char32_t kReplacement = 0xFFFD;
// compareReaders treats this weight as padding, so the weight table has to leave the space at its
// own code.
constexpr char16_t kPadWeight = u' ';

// The weight of one character. The server weighs every character beyond the
// Basic Multilingual Plane (emoji and the like) as the replacement character.
inline char16_t weightOf(char32_t c)
{
    // Without the range check the cast would cut U+1F600 to 0xF600, an unrelated character. As it
    // is, any two emoji weigh the same.
    return c <= 0xFFFF ? kWeight(char16_t(c)) : char16_t(kReplacement);
}

inline bool continuation(unsigned char b, unsigned char lo = 0x80, unsigned char hi = 0xBF)
{
    return b >= lo && b <= hi;
}

// Reads the characters of UTF-8 text; a byte that does not begin a
// well-formed sequence reads as one replacement character.
struct Utf8Reader {
    // Only two borrowed pointers: the text must outlive the reader, and a copy is a cheap
    // bookmark, which likeReaders relies on. The constructor computes end from p, so p must stay
    // declared first.
    const unsigned char* p;
    const unsigned char* end;

    explicit Utf8Reader(std::string_view s)
        : p(reinterpret_cast<const unsigned char*>(s.data())), end(p + s.size())
    {
    }
    bool atEnd() const { return p == end; }
    // Must not be called at the end, since the first byte is read unchecked. From there left
    // counts the bytes after the lead byte.
    char32_t next()
    {
        const unsigned char b = *p++;
        if (b < 0x80)
            return b;
        const std::ptrdiff_t left = end - p;
        // C0 and C1 are left out because they could only begin overlong forms. D0 96 gives 0x10 <<
        // 6 | 0x16, which is U+0416.
        if (b >= 0xC2 && b <= 0xDF && left >= 1 && continuation(p[0])) {
            const char32_t c = char32_t(b & 0x1F) << 6 | (p[0] & 0x3F);
            p += 1;
            return c;
        }
        if (b >= 0xE0 && b <= 0xEF && left >= 2) {
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate.
            const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
            if (continuation(p[0], lo, hi) && continuation(p[1])) {
                const char32_t c = char32_t(b & 0x0F) << 12 | char32_t(p[0] & 0x3F) << 6 | (p[1] & 0x3F);
                p += 2;
                return c;
            }
        }
        if (b >= 0xF0 && b <= 0xF4 && left >= 3) {
            // The same for four bytes: F0 needs at least 90 to reach U+10000, and F4 at most 8F to
            // stay within U+10FFFF.
            const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
            if (continuation(p[0], lo, hi) && continuation(p[1]) && continuation(p[2])) {
                const char32_t c = char32_t(b & 0x07) << 18 | char32_t(p[0] & 0x3F) << 12
                    | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
                p += 3;
                return c;
            }
        }
        // Only the first byte has been consumed, so a cut-off E2 82 reads as two replacement
        // characters and reading resumes at the next byte.
        return kReplacement;
    }
};

// Reads the characters of UTF-16 text; a lone surrogate reads as the
// replacement character.
struct Utf16Reader {
    const char16_t* p;
    const char16_t* end;

    explicit Utf16Reader(const QString& s)
        : p(reinterpret_cast<const char16_t*>(s.utf16())), end(p + s.size())
    {
    }
    bool atEnd() const { return p == end; }
    char32_t next()
    {
        const char16_t u = *p++;
        if (u < 0xD800 || u > 0xDFFF)
            return u;
        // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200), which is U+1F600. The second unit is
        // consumed only when it completes the pair.
        if (u <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF)
            return 0x10000 + (char32_t(u - 0xD800) << 10 | (*p++ - 0xDC00));
        return kReplacement;
    }
};

// Character by character by weight; when one side runs out, it is padded
// with spaces, as the server pads: trailing spaces do not count, but a
// character that weighs less than the space (a tab, a control character)
// makes the longer side the smaller one.
template <class Reader>
int compareReaders(Reader a, Reader b)
{
    while (!a.atEnd() && !b.atEnd()) {
        const char16_t x = weightOf(a.next());
        const char16_t y = weightOf(b.next());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The answer if the rest outweighs the spaces. For "a" against "a" and a tab, sign is -1, but
    // the tab weighs less than a space, so the result is 1. When both sides have ended, rest is
    // empty and they are equal.
    const int sign = a.atEnd() ? -1 : 1;
    Reader& rest = a.atEnd() ? b : a;
    while (!rest.atEnd()) {
        const char16_t w = weightOf(rest.next());
        if (w != kPadWeight)
            return w < kPadWeight ? -sign : sign;
    }
    return 0;
}

// Above U+10FFFF, so no reader returns it and the escape test in likeReaders cannot succeed by
// accident.
constexpr char32_t kNoEscape = 0xFFFFFFFF;

// The server's LIKE: % and _ stand for any characters and any one character
// (emoji included); other characters match by weight, with no padding; the
// escape character makes the next one literal (as the last character it
// stands for itself). Iterative, backtracking to the last '%'.
template <class Reader>
bool likeReaders(Reader pattern, Reader text, char32_t escape)
{
    bool star = false;
    Reader starPattern = pattern;
    Reader starText = text;
    while (!text.atEnd()) {
        if (!pattern.atEnd()) {
            // Work on copies: pattern and text move only once the character has matched.
            Reader p = pattern;
            char32_t pc = p.next();
            bool literal = false;
            if (pc == escape && !p.atEnd()) {
                pc = p.next();
                literal = true;
            }
            if (!literal && pc == U'%') {
                // The '%' takes nothing at first. Its place replaces that of an earlier '%', which
                // never needs another try because what followed it matched as early as possible.
                pattern = p;
                star = true;
                starPattern = p;
                starText = text;
                continue;
            }
            Reader t = text;
            const char32_t tc = t.next();
            if ((!literal && pc == U'_') || weightOf(pc) == weightOf(tc)) {
                pattern = p;
                text = t;
                continue;
            }
        }
        if (!star)
            return false;
        // Let the last '%' swallow one more character and retry what follows it. With "%ab" on
        // "aab", b fails against the second a, the '%' takes the first a, and "ab" then matches.
        pattern = starPattern;
        starText.next();
        text = starText;
    }
    // The text is used up, so what remains of the pattern may only be '%' signs.
    while (!pattern.atEnd()) {
        Reader p = pattern;
        if (p.next() != U'%')
            break;
        pattern = p;
    }
    return pattern.atEnd();
}

template <std::size_t Pages>
QString mapCase(QString s, const PagedMap<Pages>& map)
{
    // One character to one character; surrogates (characters beyond the
    // Basic Multilingual Plane) stay as they are, as on the server.
    for (QChar& c : s)
        c = QChar(map(c.unicode()));
    return s;
}

std::string_view textView(sqlite3_value* v)
{
    // The order matters: sqlite3_value_text may convert the value, and sqlite3_value_bytes then
    // gives the length of that converted text. The view borrows SQLite's buffer and must not be
    // kept beyond the call. NULL gives an empty view.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// Indexes on CI columns are stored in this order, so a change to the weights or the padding calls
// for a REINDEX of existing databases.
int collationCI(void*, int n1, const void* p1, int n2, const void* p2)
{
    return compareCaseInsensitiveUtf8(std::string_view(static_cast<const char*>(p1), std::size_t(n1)),
                                      std::string_view(static_cast<const char*>(p2), std::size_t(n2)));
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // SQLite passes "X LIKE Y" as like(Y, X), so the pattern comes first.
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t esc = kNoEscape;
    if (argc == 3) {
        Utf8Reader e(textView(argv[2]));
        if (!e.atEnd())
            esc = e.next();
        // An empty or NULL escape leaves esc unset and ends here, as does one with characters left
        // over after the first.
        if (esc == kNoEscape || !e.atEnd()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const bool match = likeCaseInsensitiveUtf8(textView(argv[0]), textView(argv[1]),
                                               esc == kNoEscape ? std::nullopt : std::optional(esc));
    sqlite3_result_int(ctx, match ? 1 : 0);
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, mapCase(textArg(argv[0]), kLower));
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, mapCase(textArg(argv[0]), kUpper));
}

inline unsigned char foldAscii(unsigned char c)
{
    // Folding goes up, not down, which decides the order against the signs between Z and a: "a"
    // sorts before "_" as 0x41 against 0x5F. The weight table has to agree.
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

std::optional<int> compareCaseInsensitiveAscii(std::string_view a, std::string_view b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Either byte being non-ASCII sets the top bit. A difference found earlier has already
        // settled the order, so "a" against "bж" never needs decoding.
        if ((x[i] | y[i]) >= 0x80)
            return std::nullopt;
        if (x[i] != y[i]) {
            const unsigned char fx = foldAscii(x[i]);
            const unsigned char fy = foldAscii(y[i]);
            if (fx != fy)
                return fx < fy ? -1 : 1;
        }
    }
    // The longer side against the spaces that pad the shorter one.
    const int sign = a.size() > n ? 1 : -1;
    const auto* rest = a.size() > n ? x : y;
    const std::size_t size = std::max(a.size(), b.size());
    for (std::size_t i = n; i < size; ++i) {
        if (rest[i] >= 0x80)
            return std::nullopt;
        // No folding is needed, since letters of both cases lie above the space.
        if (rest[i] != ' ')
            return rest[i] < ' ' ? -sign : sign;
    }
    return 0;
}

int compareCaseInsensitiveDecoded(std::string_view a, std::string_view b)
{
    return compareReaders(Utf8Reader(a), Utf8Reader(b));
}

int compareCaseInsensitiveUtf8(std::string_view a, std::string_view b)
{
    if (const auto r = compareCaseInsensitiveAscii(a, b))
        return *r;
    return compareCaseInsensitiveDecoded(a, b);
}

int compareCaseInsensitive(const QString& a, const QString& b)
{
    return compareReaders(Utf16Reader(a), Utf16Reader(b));
}

bool likeCaseInsensitiveUtf8(std::string_view pattern, std::string_view text, std::optional<char32_t> escape)
{
    return likeReaders(Utf8Reader(pattern), Utf8Reader(text), escape.value_or(kNoEscape));
}

bool likeCaseInsensitive(const QString& pattern, const QString& text, QChar escape)
{
    // A null QChar means no escape. The escape is one UTF-16 unit, so it cannot be a character
    // beyond the Basic Multilingual Plane.
    return likeReaders(Utf16Reader(pattern), Utf16Reader(text), escape.isNull() ? kNoEscape : escape.unicode());
}

bool registerSqliteCollation(sqlite3* db, QString* error)
{
    // Reads the message at once, before another call on the connection can replace it; error must
    // not be null.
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
    // Registration holds for this connection only, and a failure leaves the earlier entries in
    // place. Replacing like() changes the LIKE operator itself; both argument counts are needed,
    // or LIKE with ESCAPE would keep SQLite's own matching.
    for (const Fn& f : functions) {
        if (sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.fn,
                                       nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return fail(f.name);
    }
    return true;
}

}  // namespace kv::db

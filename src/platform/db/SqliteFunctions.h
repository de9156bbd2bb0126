// What the file database (SQLite) adds to every connection, so that it
// answers like the server and like the statements written for the file side:
//
// - text compares without regard to case, Cyrillic included, exactly as the
//   server's utf8mb4_general_ci does (Ё equals Е, é equals E, trailing spaces
//   are ignored, a trailing tab sorts below them): the collation CI of every
//   text column, and like; lower/upper map one character to one, as the
//   server's do;
// - sum()/total() add integers and two-decimal amounts exactly in kopecks
//   (money sums are kopeck-exact) and other reals with compensation; sum() of
//   integers alone is an integer or the error "integer overflow";
// - the date and helper functions that file-side statements use: Now, Date,
//   Format, DateValue, CDate, Year, Month, Day, Hour, Minute, Second, Weekday,
//   DateAdd, DateDiff, DateSerial, Nz, Val, CStr, CInt, CLng, CDbl, Int, Len,
//   Mid, UCase, LCase, InStr. They answer as Jet's do; where Jet raises an
//   error (a number that does not fit, a date outside the years 100..9999) so
//   do they. Dates are wall-clock values: nothing passes through the
//   machine's time zone. Len, Mid and InStr count Unicode code points, as
//   SQLite's length() does.
#pragma once

struct sqlite3;

#include <QString>

#include <optional>
#include <string_view>

namespace kv::db {

// Registers the collation and the functions on one open connection.
// Returns false with a message when SQLite refuses.
bool registerSqliteFunctions(sqlite3* db, QString* error);
// Only the collation CI and the text functions over it (like, lower, upper,
// lcase, ucase); part of registerSqliteFunctions.
bool registerSqliteCollation(sqlite3* db, QString* error);

// The comparison behind the collation CI: <0, 0, >0.
int compareCaseInsensitive(const QString& a, const QString& b);
// The collation CI itself, on UTF-8 text as SQLite hands it over: plain ASCII
// is compared byte by byte, anything else decoded (a byte that starts no
// well-formed character counts as the replacement character U+FFFD).
int compareCaseInsensitiveUtf8(std::string_view a, std::string_view b);
// Its two paths apart, which must agree: the ASCII one (no answer when either
// side has a byte above 0x7F) and the decoding one.
std::optional<int> compareCaseInsensitiveAscii(std::string_view a, std::string_view b);
int compareCaseInsensitiveDecoded(std::string_view a, std::string_view b);
// The "like" of the file database: % and _, case-insensitive as above, no
// padding; the escape character makes the next one literal.
bool likeCaseInsensitive(const QString& pattern, const QString& text, QChar escape = QChar());
bool likeCaseInsensitiveUtf8(std::string_view pattern, std::string_view text,
                             std::optional<char32_t> escape = std::nullopt);

// Jet-style Format of a date/time or number ("dd.mm.yyyy  hh:nn", "0.00");
// names of months and weekdays are Russian.
QString jetFormat(const QString& value, const QString& format);

}  // namespace kv::db

// Russian plural forms of a word after a number: "1 день", "2 дня",
// "5 дней". The one rule of the program for every count it writes out.
#pragma once

#include <QString>

namespace kv {

// The form of the word for n: one for 1, 21, 31… (but not 11), few for 2–4,
// 22–24… (but not 12–14), many for the rest (0, 5–20, 25–30…). A negative n
// takes the form of its magnitude.
const QString& Plural(long long n, const QString& one, const QString& few, const QString& many);

// "n word" with the word in its form: PluralCount(3, "день", "дня", "дней")
// gives "3 дня".
QString PluralCount(long long n, const QString& one, const QString& few, const QString& many);

}  // namespace kv

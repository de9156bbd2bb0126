// The Russian word form after a number: "1 заказ", "3 заказа", "5 заказов".
#pragma once

#include <QString>

namespace kv {

// The form of the word for n: one for 1, 21, 31 ... (not 11), few for 2-4,
// 22-24 ... (not 12-14), many for the rest (0, 5-20, 25-30 ...). Negative n
// take the form of their absolute value.
QString Plural(qint64 n, const QString& one, const QString& few, const QString& many);

// The number, a blank and the word in its form: "21 заказ".
QString CountWithWord(qint64 n, const QString& one, const QString& few, const QString& many);

}  // namespace kv

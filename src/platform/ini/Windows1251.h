// windows-1251, the ANSI code page of a Russian Windows, in which the files
// of older installations are written. Qt converts it through ICU when it was
// built with ICU; otherwise the table here does.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kv {

QString fromWindows1251(QByteArrayView bytes);
// *ok (when given) becomes false when the text holds a character that the
// code page lacks; such a character is replaced by a question mark.
QByteArray toWindows1251(QStringView text, bool* ok = nullptr);

// A text file that people write by hand (a language file, a signature):
// UTF-8 or UTF-16 after their mark, UTF-8 when it reads as such, else
// windows-1251, as older installations wrote them.
QString DecodeLegacyText(QByteArrayView bytes);

namespace detail {
// The table alone, whatever Qt offers (for the tests).
QString fromWindows1251Table(QByteArrayView bytes);
QByteArray toWindows1251Table(QStringView text, bool* ok);
}  // namespace detail

}  // namespace kv
